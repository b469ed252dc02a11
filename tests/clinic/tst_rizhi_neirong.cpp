// The read-only text of an outpatient log in its three variants.
#include "clinic/UMenZhenRiZhiNeiRong.h"

#include <QtTest>

namespace {

// A Western log whose texts carry blanks on purpose, so that the expected texts below show where
// they are cut. The weight and the auxiliary examination are not set: the first leaves no trace,
// the second still gets its heading.
TMenZhenRiZhiHang xiYi()
{
    TMenZhenRiZhiHang r;
    r.MENZHENJILUSN = 42;
    r.MENZHENLEIXING = QStringLiteral("普通门诊 ");
    r.CHUZHENFUZHEN = QStringLiteral("初诊");
    r.SHUXIEZHE = QStringLiteral(" 李医生 ");
    r.FABINGSHIJIAN = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    r.MENZHENSHIJIAN = QDateTime(QDate(2026, 3, 2), QTime(9, 5));
    r.TIWEN = 36.8;
    r.XUEYA1 = 120;
    r.XUEYA2 = 80;
    r.XUETANG = 5.6;
    r.ZHUSHU = QStringLiteral("  头痛三天 ");
    // The history is the one text that keeps its leading blanks and loses only the trailing ones,
    // as an indented first line would need.
    r.BINGSHI = QStringLiteral("  无外伤史  ");
    r.TIGEJIANCHA = QStringLiteral("神清");
    r.MENZHENZHENDUAN = QStringLiteral("紧张性头痛");
    r.MENZHENCHULI = QStringLiteral("休息");
    r.MENZHENYIZHU = QStringLiteral(" 多饮水 ");
    return r;
}

// Starts with a line break because the sections follow the line of vital signs. An empty section
// keeps its heading, as 【辅助检查】 shows.
const QString kXiYiSections = QStringLiteral("\r\n【主诉】:头痛三天\r\n【病史】:  无外伤史\r\n【体格检查】:神清"
                                             "\r\n【辅助检查】:\r\n【门诊诊断】:紧张性头痛\r\n【门诊处理】:休息"
                                             "\r\n【门诊医嘱】:多饮水");

} // namespace

class TestRiZhiNeiRong : public QObject {
    Q_OBJECT
private slots:
    void variants_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("expected");
        // The list variant has the time of onset and two decimals for blood sugar (5.60). The past
        // log below leaves out the onset and writes 5.6, so the two cannot share one expected
        // text.
        QTest::newRow("list") << int(TMenZhenRiZhiBianTi::LieBiao)
                              << QStringLiteral("门诊流水ID:42    门诊类型:普通门诊    初/复诊:初诊\r\n"
                                                "门诊医师:李医生    发病时间:2026-03-01    就诊时间:2026-03-02 09:05\r\n"
                                                "【体温】:36.8°C  【血压】:120/80mmHg  【血糖】:5.60mmol/L") +
                                     kXiYiSections;
        QTest::newRow("past log") << int(TMenZhenRiZhiBianTi::JiWangRiZhi)
                                  << QStringLiteral("门诊流水ID:42    门诊类型:普通门诊    初/复诊:初诊\r\n"
                                                    "门诊医师:李医生    就诊时间:2026-03-02 09:05\r\n"
                                                    "【体温】:36.8°C  【血压】:120/80mmHg  【血糖】:5.6mmol/L") +
                                         kXiYiSections;
        // The preview has no header and no vital signs; mid(2) drops the leading CR and LF, so the
        // text begins with the first section.
        QTest::newRow("template preview") << int(TMenZhenRiZhiBianTi::MuBanYuLan) << kXiYiSections.mid(2);
    }
    void variants()
    {
        QFETCH(int, variant);
        QFETCH(QString, expected);
        QCOMPARE(HuoQuMenZhenRiZhiNeiRong(xiYi(), TMenZhenRiZhiBianTi(variant)), expected);
    }

    // In these rows -1 means not measured, while 0 is a real value and is shown.
    void vitalLine_data()
    {
        QTest::addColumn<double>("tiwen");
        QTest::addColumn<double>("xueya1");
        QTest::addColumn<double>("xueya2");
        QTest::addColumn<double>("tizhong");
        QTest::addColumn<QString>("line");
        QTest::newRow("none measured") << -1.0 << -1.0 << -1.0 << -1.0 << QString();
        // The two leading blanks are expected: they belong to the item itself and stay even when
        // nothing stands before it. The temperature, which comes first, has none.
        QTest::newRow("only weight") << -1.0 << -1.0 << -1.0 << 61.5 << QStringLiteral("  【体重】:61.5Kg");
        QTest::newRow("measured zero stays") << 0.0 << -1.0 << -1.0 << -1.0 << QStringLiteral("【体温】:0.0°C");
        // a pressure with only one value measured is not shown
        QTest::newRow("half a pressure") << -1.0 << 120.0 << -1.0 << -1.0 << QString();
        QTest::newRow("pressure of zero") << -1.0 << 0.0 << 0.0 << -1.0 << QStringLiteral("  【血压】:0/0mmHg");
    }
    void vitalLine()
    {
        QFETCH(double, tiwen);
        QFETCH(double, xueya1);
        QFETCH(double, xueya2);
        QFETCH(double, tizhong);
        QFETCH(QString, line);
        TMenZhenRiZhiHang r = xiYi();
        r.TIWEN = tiwen;
        r.XUEYA1 = xueya1;
        r.XUEYA2 = xueya2;
        // Blood sugar is switched off here because the 5.6 of the sample log would otherwise
        // appear in every expected line.
        r.XUETANG = -1;
        r.TIZHONG = tizhong;
        const QStringList lines = HuoQuMenZhenRiZhiNeiRong(r, TMenZhenRiZhiBianTi::LieBiao).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.at(2), line);
        QCOMPARE(lines.at(3), QStringLiteral("【主诉】:头痛三天"));
    }

    // A missing value takes its label with it: without a time of onset the header goes straight on
    // to the visit. The treatment result, absent from the sample log, is added at the end when
    // filled, and trimmed.
    void headerLeavesOutWhatIsMissing()
    {
        TMenZhenRiZhiHang r = xiYi();
        r.FABINGSHIJIAN = QDateTime();
        r.ZHILIAOXIAOGUO = QStringLiteral(" 好转 ");
        QCOMPARE(HuoQuMenZhenRiZhiNeiRong(r, TMenZhenRiZhiBianTi::LieBiao).split(QStringLiteral("\r\n")).at(1),
                 QStringLiteral("门诊医师:李医生    就诊时间:2026-03-02 09:05    治疗效果:好转"));
    }

    // SHIFOUZHONGYI alone switches the headings. The field TIGEJIANCHA then appears as 【望闻诊切】, and
    // 【辨证分析】 comes in between diagnosis and treatment, which makes eight sections instead of
    // seven.
    void chineseLogHasEightSections()
    {
        TMenZhenRiZhiHang r = xiYi();
        r.SHIFOUZHONGYI = true;
        r.TIGEJIANCHA = QStringLiteral("舌红苔黄");
        r.BIANZHENGFENXI = QStringLiteral("肝阳上亢 ");
        r.MENZHENZHENDUAN = QStringLiteral("头痛");
        r.MENZHENCHULI = QStringLiteral("平肝潜阳");
        QCOMPARE(HuoQuMenZhenRiZhiNeiRong(r, TMenZhenRiZhiBianTi::MuBanYuLan),
                 QStringLiteral("【主诉】:头痛三天\r\n【病史】:  无外伤史\r\n【望闻诊切】:舌红苔黄\r\n【辅助检查】:"
                                "\r\n【中医诊断】:头痛\r\n【辨证分析】:肝阳上亢\r\n【中医治法】:平肝潜阳"
                                "\r\n【门诊医嘱】:多饮水"));
    }

    // Row 0 of an empty data set does not exist; the result is an empty text, not headings without
    // content.
    void rowsOfAList()
    {
        fb::DataSet rows;
        QCOMPARE(HuoQuMenZhenRiZhiNeiRong(rows, 0, TMenZhenRiZhiBianTi::LieBiao), QString());
    }
};

// The texts are built without widgets, so this test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRiZhiNeiRong)
#include "tst_rizhi_neirong.moc"
