// The order sheets: how the sheet dialogs group an order's lines (one infusion group per daily
// administration), arrange and compose them, and each sheet printed to PDF through its frame.
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "printing/UFrame_PRN.h"
#include "printing/UYiZhuDanDaYinFrm.h"
#include "printing/UYiZhuDanDaYinModel.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/PrintCapture.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// "FENLEI|group|MC|GG|DW|YONGLIANG|PINDU|TIANSHU|LINCHUANGYONGLIANG|YONGFA|DANJIA_K2|ZIBEI"
fb::DataSet lines(const QStringList &rows)
{
    fb::DataSet ds;
    // The first twelve names follow the order of the parts in the row text; the remaining four are
    // not in the text and are filled in by the loop further down.
    for (const char *f : {"FENLEI", "FENZUDADANHAO", "MC", "GG", "DW", "YONGLIANG", "PINDU", "TIANSHU",
                          "LINCHUANGYONGLIANG", "YONGFA", "DANJIA_K2", "SHIFOUZIBEI", "MINGXIJILUSN", "MLSN",
                          "ZUNEIPAIXUHAO", "CAOYAOPAOZHI"}) {
        fb::Field fld;
        fld.name = QString::fromLatin1(f);
        fld.type = QByteArray(f) == "DANJIA_K2" ? fb::FieldType::Decimal : fb::FieldType::String;
        ds.addField(fld);
    }
    int id = 1;
    for (const QString &r : rows) {
        const QStringList v = r.split('|');
        QVector<QVariant> row;
        for (int i = 0; i < 12; ++i) {
            const QString s = v.value(i);
            // Group, amount, frequency and days become integers, and an empty part turns into 0.
            // The price is parsed as a Decimal, with "0" put in for an empty one, so that parsing
            // always has a number to read.
            if (i == 1 || (i >= 5 && i <= 7))
                row << s.toLongLong();
            else if (i == 10)
                row << QVariant::fromValue(*Decimal::parse(s.isEmpty() ? QStringLiteral("0") : s));
            else if (i == 11)
                row << (s == "1");
            else
                row << s;
        }
        // The running number serves as line id, catalogue id and position within the group, so
        // lines keep the order in which a test lists them. The last column stays empty.
        row << id << id << id << QString();
        ++id;
        ds.appendRow(row);
    }
    return ds;
}

// The headings are made anew from the groups in their present order, so after a move they show the
// new numbering.
QStringList headings(const TYiZhuDanDaYinModel &m)
{
    QStringList out;
    for (const TYiZhuDanFenZu &z : m.FenZu())
        out << m.ZuBiaoTi(z);
    return out;
}

QString pdfText(const report::PreparedReport &r, const QString &keep)
{
    QTemporaryDir dir;
    // With a path in `keep` the PDF stays there for inspection, otherwise it disappears with the
    // temporary directory. The export comes before the search for pdftotext, so the file is kept
    // even where the tool is not installed.
    const QString file = keep.isEmpty() ? dir.filePath("sheet.pdf") : keep;
    report::exportPdf(r, file);
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        return QStringLiteral("<pdftotext is not installed>");
    QProcess p;
    p.start(pdftotext, {file, "-"});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

class TestOrderSheets : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;
    TmyUserSecurityData usd;
    TPatientData patient;

    // Adds one line to order 50. The id doubles as the position within the group, and the one
    // price fills both price columns.
    void line(qint64 id, const QString &kind, qint64 group, const QString &name, int dose, int freq, int days,
              const QString &price, const QString &usage, bool self = false)
    {
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU,"
                    " TIANSHU, YONGFA, FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, DANJIA_K1, DANJIA_K2, R_GUID,"
                    " R_LASTMODIFYTIME) VALUES (50, :ID, 1, :MC, '1支', '支', :K, :Y, :P, :T, :U, :G, :ID, :Z, :D, :D,"
                    " FUN_GENUUID_D(), FUN_NOW())",
                    {{"ID", id}, {"MC", name}, {"K", kind}, {"Y", dose}, {"P", freq}, {"T", days}, {"U", usage},
                     {"G", group}, {"Z", self}, {"D", QVariant::fromValue(*Decimal::parse(price))}});
    }

private slots:
    // ---- composing, without a database

    void infusionMakesOneGroupPerDailyAdministration()
    {
        TYiZhuDanDaYinModel m(TYiZhuDanLeiXing::ShuYe, "[", "]");
        // A group is repeated once for each daily administration. Group 1 with frequency 3 gives
        // three copies of its two lines, group 2 with frequency 0 gives none and group 3 gives
        // one, so the headings run from 1 to 4.
        m.SheZhiMingXi(lines({"组药|1|葡萄糖|250ml|瓶|1|3|2||静滴|5|0", "组药|1|维C|1g|支|2|3|2||静滴|2|0",
                              "组药|2|青霉素|80万|支|1|0|2||肌注|3|0", "组药|3|氯化钠|100ml|瓶|1|1|5|半瓶|静滴|4|1"}));
        QCOMPARE(headings(m), (QStringList{"===== 第 1 组, 用法: 静滴 x 2天 =====", "===== 第 2 组, 用法: 静滴 x 2天 =====",
                                           "===== 第 3 组, 用法: 静滴 x 2天 =====", "===== 第 4 组, 用法: 静滴 x 5天 ====="}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(m.FenZu()[i].hang.size(), 2);
        QCOMPARE(m.HangWenBen(m.FenZu()[0].hang[1]), QStringLiteral("维C(1g)  2(支)"));
        // A clinical dose replaces amount and unit: the line shows {半瓶} instead of 1(瓶). The mark
        // for self-supplied items follows it.
        QCOMPARE(m.HangWenBen(m.FenZu()[3].hang[0]), QStringLiteral("氯化钠(100ml)  {半瓶}[自备]"));

        // one copy unticked: two copies of the group print; no amount on an infusion sheet
        m.SheZhiGouXuan(1, false);
        const auto z = m.ZuHeDaYin();
        // Of four groups one is unticked, leaving three. The numbers are not closed up: the second
        // printed row still carries number 3.
        QCOMPARE(z.shuYeHang.size(), 3);
        QCOMPARE(z.shuYeHang[0].neiRong, QStringLiteral("葡萄糖(250ml)  1(瓶)\r\n维C(1g)  2(支)"));
        QCOMPARE(z.shuYeHang[1].shunXuHao, 3);
        QCOMPARE(z.shuYeHang[2].tianShu, 5);
        // The lines do have prices, yet an infusion sheet reports zero as its amount.
        QCOMPARE(z.jinE, Decimal());
        QVERIFY(z.wenBen.startsWith(QStringLiteral("===== 第 1 组, 用法: 静滴 x 2天 =====\r\n葡萄糖(250ml)  1(瓶)\r\n")));
        QVERIFY(!z.wenBen.contains(QStringLiteral("第 2 组")));
        QVERIFY(z.wenBen.endsWith(QStringLiteral("{半瓶}[自备]")));
    }

    void groupsMoveEarlierAndLater()
    {
        TYiZhuDanDaYinModel m(TYiZhuDanLeiXing::ZhiLiao, "(", ")");
        m.SheZhiMingXi(lines({"诊疗|1|针灸||次|1|1|5||每日一次|30|0", "诊疗|2|推拿||次|2|1|3||隔日|20|0",
                              "诊疗|3|拔罐||次|1|1|1||一次|10|0"}));
        // The first argument is the group's index, the second the direction: 1 is earlier, -1 is
        // later. The result is the new index, or -1 when the group is already at that end.
        QCOMPARE(m.YiDong(0, 1), -1);  // the first cannot go earlier
        QCOMPARE(m.YiDong(2, -1), -1); // the last cannot go later
        QCOMPARE(m.YiDong(2, 1), 1);
        // Headings number the groups by position, so 拔罐, moved from third to second place, becomes
        // group 2 and 推拿 becomes group 3.
        QCOMPARE(headings(m), (QStringList{"===== 第 1 组, 用法: 每日一次,共 5次 =====", "===== 第 2 组, 用法: 一次,共 1次 =====",
                                           "===== 第 3 组, 用法: 隔日,共 3次 ====="}));
        QCOMPARE(m.FenZu()[1].hang[0].mc, QStringLiteral("拔罐"));
        const auto z = m.ZuHeDaYin();
        QVERIFY(z.wenBen.indexOf(QStringLiteral("拔罐")) < z.wenBen.indexOf(QStringLiteral("推拿")));
        // 1x1x5x30 + 2x1x3x20 + 1x1x1x10
        QCOMPARE(z.jinE, Decimal::of("280"));
    }

    void groupHeadingsLeaveOutEmptyParts_data()
    {
        QTest::addColumn<QString>("usage");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("days");
        QTest::addColumn<QString>("heading");
        QTest::newRow("treatment") << "隔日" << 3 << false << "===== 第 2 组, 用法: 隔日,共 3次 =====";
        QTest::newRow("treatment without usage") << "" << 1 << false << "===== 第 2 组,共 1次 =====";
        QTest::newRow("treatment, blank usage") << "  " << 1 << false << "===== 第 2 组,共 1次 =====";
        QTest::newRow("treatment without count") << "隔日" << 0 << false << "===== 第 2 组, 用法: 隔日 =====";
        QTest::newRow("infusion") << "静滴" << 2 << true << "===== 第 2 组, 用法: 静滴 x 2天 =====";
        // Without a usage the multiplication sign goes as well: " x 2天" turns into ", 2天", as
        // there is nothing left to multiply. A usage made up of blanks alone counts as missing.
        QTest::newRow("infusion without usage") << "" << 2 << true << "===== 第 2 组, 2天 =====";
        QTest::newRow("nothing") << "" << 0 << true << "===== 第 2 组 =====";
    }
    void groupHeadingsLeaveOutEmptyParts()
    {
        QFETCH(QString, usage);
        QFETCH(int, count);
        QFETCH(bool, days);
        QFETCH(QString, heading);
        // The text is built by a static function from number, usage, count and the choice between
        // days and times, so it can be checked without any order lines.
        QCOMPARE(TYiZhuDanDaYinModel::ZuBiaoTiWenBen(2, usage, count, days), heading);
    }

    void examRequestTextAndSelfSuppliedAmount()
    {
        TYiZhuDanDaYinModel m(TYiZhuDanLeiXing::JianChaJianYan, "[", "]");
        // The order's group numbers 4 and 5 are replaced by 1 and 2. The clinical dose "x" of the
        // first line does not appear on an exam request, and an empty specification still leaves
        // its pair of brackets.
        m.SheZhiMingXi(lines({"检查|4|胸片|正位|次|1|1|1|x|空腹|80.5|0", "检验|5|血常规||次|1|1|1||抽血|20|1"}));
        const auto z = m.ZuHeDaYin();
        QCOMPARE(z.wenBen, QStringLiteral("===== 第 1 组检查检验, 医嘱: 空腹 =====\r\n胸片(正位)  1[次]\r\n\r\n"
                                          "===== 第 2 组检查检验, 医嘱: 抽血 =====\r\n血常规()  1[次][自备]"));
        // The self-supplied test of 20 is listed but not charged, so the amount is 80.5 and not
        // 100.5.
        QCOMPARE(z.jinE, Decimal::of("80.5"));
        QCOMPARE(m.TiShi(), QStringLiteral("当前医嘱包含的检查检验:(可只勾选需要打印的分组,双击调整顺序)"));
    }

    // ---- printing

    void init()
    {
        // Qt Test calls init before every test function and every data row, so the composing tests
        // above get a database too, though they do not use it.
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        // Registration is repeated for each test here, so registering the same frames again must
        // do no harm.
        RegisterAllPrintFrames();
        usd = TmyUserSecurityData();
        usd.UserSN = 7;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        usd.XiTongGuiZeCanShuRec.GLO_DAYIN_DANWEI_KUOHAO_ZUO = QStringLiteral("(");
        usd.XiTongGuiZeCanShuRec.GLO_DAYIN_DANWEI_KUOHAO_YOU = QStringLiteral(")");
        // No order line contains 青霉素, so when the infusion sheet shows it, it can only be this
        // patient's allergy.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, ALLERGYDRUG) VALUES (1, '张三', '男', '1980-05-01', '青霉素')");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (7, '李医生', 1, FUN_GENUUID_D(), FUN_NOW())");
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, LINCHUANGZHENDUAN,"
                    " YONGYAOYIZHU, SHIFOUDAIBAN, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (50, 1, 7, TIMESTAMP '2026-03-02 09:00:00', '上感', '多喝水', FALSE, FALSE, -1, 'g', FUN_NOW())");
        // Frequency 2 turns this group of two lines into two infusion groups of three days each.
        line(1, "组药", 1, "葡萄糖", 1, 2, 3, "5", "静滴");
        line(2, "组药", 1, "维C", 2, 2, 3, "2", "静滴");
        line(3, "诊疗", 2, "针灸", 1, 1, 5, "30", "每日一次");
        line(4, "检查", 3, "胸片", 1, 1, 1, "80.5", "空腹");
        line(5, "检验", 4, "血常规", 1, 1, 1, "20", "抽血", true);
        patient = TPatientData();
        // Only number and name are filled in, so anything else about the patient on a sheet, such
        // as the allergy, has to be read from the database.
        patient.aac001 = TValue(qint64(1));
        patient.aac003 = TValue(QStringLiteral("张三"));
    }
    void cleanup()
    {
        // The global pointer is reset before the module it refers to is destroyed, and the
        // database is released last.
        fr.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void eachSheetPrintsFromItsDialog_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("amount");
        // The long text is the table with its blanks removed: number 1, the two lines of the
        // group, the usage 静滴, 3 days, and then number 2 with the start of the next group. It
        // proves the order of the columns and that both copies print.
        QTest::newRow("infusion") << int(TYiZhuDanLeiXing::ShuYe) << 2
                                  << QStringList{"输液单", "张三", "青霉素", "1葡萄糖(1支)1(支)维C(1支)2(支)静滴32葡萄糖"} << "";
        // The amount is 1 per time, once a day, for 5 days at 30, which makes 150.
        QTest::newRow("treatment") << int(TYiZhuDanLeiXing::ZhiLiao) << 1
                                   << QStringList{"治疗单", "针灸", "150.00"} << "150";
        QTest::newRow("exam request") << int(TYiZhuDanLeiXing::JianChaJianYan) << 2
                                      << QStringList{"胸片", "血常规", "咳嗽三天", "80.50"} << "80.5";
    }
    void eachSheetPrintsFromItsDialog()
    {
        QFETCH(int, kind);
        QFETCH(int, groups);
        QFETCH(QStringList, shown);
        QFETCH(QString, amount);
        TMessageBoxRecorder boxes;
        TYiZhuDanDaYinFrm dlg(TYiZhuDanLeiXing(kind), nullptr, usd, patient, 50, true);
        QCOMPARE(dlg.CurrentOrder(), 50);
        QCOMPARE(dlg.TreeView_FenZu->topLevelItemCount(), groups);
        // The summary field is null on sheets that do not have one. The blanks typed around the
        // text are for the check on storing below.
        if (dlg.Memo_BingShiZhaiYao)
            dlg.Memo_BingShiZhaiYao->setPlainText(QStringLiteral("  咳嗽三天  "));
        dlg.Button_DaYinClick();
        QCOMPARE(capture.printed.size(), 1);
        // Setting this variable keeps the PDFs. Its value is used as a prefix, to which the
        // sheet's enum number and ".pdf" are added, so the three sheets do not overwrite each
        // other.
        const QString keep = qEnvironmentVariable("CLINIC_KEEP_PDF");
        const QString text = pdfText(capture.printed.first(), keep.isEmpty() ? QString() : keep + QString::number(kind) + ".pdf");
        for (const QString &s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in ") + text));
        if (!amount.isEmpty()) {
            // The amount must also appear in capital numerals. The expected text comes from the
            // same conversion function and loses its blanks, as the page text has.
            QString capital = TzqkFunPack_Text::MoneySmallToBig(*Decimal::parse(amount));
            capital.remove(QRegularExpression(QStringLiteral("\\s")));
            QVERIFY2(text.contains(capital), qPrintable(capital));
        }
        if (TYiZhuDanLeiXing(kind) == TYiZhuDanLeiXing::JianChaJianYan) {
            // the summary is kept with the order as typed, trailing blanks removed
            QCOMPARE(dm->Query("SELECT JC_SHENQINGDAN_BINGSHIZHAIYAO FROM G_YIZHU_A1").value(0, 0).toString(),
                     QStringLiteral("  咳嗽三天"));
            // A second dialog on the same order shows the stored summary, so printing from the
            // first one has written it to the database.
            TYiZhuDanDaYinFrm again(TYiZhuDanLeiXing(kind), nullptr, usd, patient, 50, false);
            QCOMPARE(again.Memo_BingShiZhaiYao->toPlainText(), QStringLiteral("  咳嗽三天"));
        }
    }

    void movingAGroupInTheDialogChangesThePrint()
    {
        TMessageBoxRecorder boxes;
        TShuYeDanDaYinFrm dlg(nullptr, usd, patient, 50, false);
        QCOMPARE(dlg.TreeView_FenZu->topLevelItemCount(), 2);
        // a line node cannot be moved; the second group can go earlier
        dlg.TreeView_FenZu->setCurrentItem(dlg.TreeView_FenZu->topLevelItem(1)->child(0));
        // The selected node is a line below the second group, so the call must leave the order as
        // it was.
        dlg.XiangQianYiDongDaYinShunXu(1);
        QCOMPARE(dlg.Model().FenZu()[0].shunXuHao, 1);
        dlg.TreeView_FenZu->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        dlg.TreeView_FenZu->setCurrentItem(dlg.TreeView_FenZu->topLevelItem(1));
        dlg.XiangQianYiDongDaYinShunXu(1);
        // Both infusion groups have the same lines and the same usage, so the heading alone cannot
        // show that they changed places. The tick marks do: the group unticked in first place is
        // now second, and the selection has followed the moved group.
        QCOMPARE(dlg.TreeView_FenZu->topLevelItem(0)->text(0), QStringLiteral("===== 第 1 组, 用法: 静滴 x 3天 ====="));
        QCOMPARE(dlg.TreeView_FenZu->topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(dlg.TreeView_FenZu->topLevelItem(1)->checkState(0), Qt::Unchecked);
        QCOMPARE(dlg.Model().FenZu()[0].shunXuHao, 1);
        QCOMPARE(dlg.TreeView_FenZu->currentItem(), dlg.TreeView_FenZu->topLevelItem(0));
        // The print must still work after the tree was rebuilt in the new order, with one group
        // left ticked.
        dlg.Button_DaYinClick();
        QCOMPARE(capture.printed.size(), 1);
        QCOMPARE(capture.printed.first().pages.isEmpty(), false);
    }

    void decoctionCardTakesDaysAsGiven()
    {
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("中药煎药卡")));
        QVERIFY(f);
        QVERIFY(f->DaYinShuJu(&usd, 50, {TValue::fromRecord(patient), TValue(0), TValue(3)}));
        // Zero days is taken literally and not replaced by the 5 or 3 days found in the order's
        // lines.
        QCOMPARE(f->FR_MT_A.value(0, "TianShu").toInt(), 0);
        QCOMPARE(f->FR_MT_A.value(0, "DaiShu").toInt(), 3);
        QCOMPARE(f->FR_MT_A.fieldIndex("ALLERGYDRUG"), -1);
        QCOMPARE(f->FR_MT_A.fieldIndex("QIANMINGTUPIAN"), -1);
        // An order that does not exist is refused with false, and the count of prints stays at the
        // one made above.
        QVERIFY(!f->DaYinShuJu(&usd, 999, {TValue::fromRecord(patient), TValue(7), TValue(2)}));
        QCOMPARE(capture.printed.size(), 1);
    }

    void treatmentSheetOfZeroAndMissingOrder()
    {
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("治疗单")));
        // The sheet's text and amount come from the caller, not from the order's lines: the text
        // is trimmed to 无, and an amount of zero is still written out in capitals.
        QVERIFY(f->DaYinShuJu(&usd, 50, {TValue(QStringLiteral("  无  ")), TValue(Decimal())}));
        QCOMPARE(f->FR_MT_A.value(0, "ZHILIAONEIRONG").toString(), QStringLiteral("无"));
        QCOMPARE(f->FR_MT_A.value(0, "ZHILIAODAN_JINE_DAXIE").toString(), TzqkFunPack_Text::MoneySmallToBig(Decimal()));
        QCOMPARE(f->FR_MT_A.fieldIndex("YONGYAOYIZHU"), -1);
        std::unique_ptr<TFrame_PRN> e(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("检查检验申请单")));
        // The parameters have the right types here, so it is the unknown order number alone that
        // makes the request return false.
        QVERIFY(!e->DaYinShuJu(&usd, 999, {TValue(QString()), TValue(QString()), TValue(Decimal())}));
    }
};

// This file has a main function of its own, so it must be built as a separate program from the
// other print tests.
QTEST_MAIN(TestOrderSheets)
#include "tst_order_sheets.moc"
