// The charge-bill print frame: a bill written the way charging writes it prints with the
// built-in template; the payer shares add up to the total spelled in capitals, every line
// counts in exactly one insurance subtotal, classes are listed by name and lines in bill
// order, and missing dates or birth dates print empty rather than a made-up day or age.
#include "core/UMessageBoxRecorder.h"
#include "core/UzqkFunPack_Text.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "printing/UFRDataModule.h"
#include "printing/UFrame_PRN.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/PrintCapture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString pdfText(const report::PreparedReport &r)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        return QStringLiteral("<pdftotext is not installed>");
    QTemporaryDir dir;
    const QString file = dir.filePath("bill.pdf");
    report::exportPdf(r, file);
    // a folder to keep the pages in for looking at them
    if (!qEnvironmentVariableIsEmpty("CHARGE_BILL_PDF_DIR"))
        QFile::copy(file, qEnvironmentVariable("CHARGE_BILL_PDF_DIR") + QStringLiteral("/bill.pdf"));
    QProcess p;
    p.start(pdftotext, {file, "-"});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

Decimal dec(const QVariant &v)
{
    return TValue::fromVariant(v).asDecimal();
}

Decimal D(const char *s)
{
    return Decimal::of(s);
}

} // namespace

class TestChargeBillFrame : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<TFRDataModule> fr;
    std::unique_ptr<TMessageBoxRecorder> boxes;
    TmyUserSecurityData usd;
    testsupport::PrintCapture capture;

    std::unique_ptr<TFrame_PRN> frame()
    {
        return std::unique_ptr<TFrame_PRN>(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("门诊收费单")));
    }
    void item(qint64 mlsn, const char *lb, const char *mc, qint64 lbsn = 1)
    {
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, GG, DW, JX, SCDWDZ, YBJKBM, KCSL) VALUES (:MLSN, :LB, "
                    ":LBSN, :MC, '0.25g*24粒', '盒', '胶囊剂', '湖南九典制药', 'XJ01CAA040', 0)",
                    {{"MLSN", mlsn}, {"LB", QString::fromUtf8(lb)}, {"MC", QString::fromUtf8(mc)}, {"LBSN", lbsn}});
    }
    struct Line {
        qint64 mlsn;
        qint64 sl;
        const char *price;
        bool jiyao;
        QVariant yblb; // an invalid QVariant stores NULL
    };
    // Writes bill `djh` through the data module, then stores the lines' insurance class as
    // given (the write stores text; a NULL class comes from older data).
    void bill(qint64 djh, qint64 patient, const char *outside, const char *personal, const QList<Line> &lines)
    {
        _TShouFeiDanJuTempRec h;
        h.SHOUFEIDANJUHAO = djh;
        h.SHOUFEIDANPICIHAO = djh;
        h.SHOUFEIYUANSN = 7;
        h.BINGRENSN = patient;
        h.XM = QStringLiteral(" 王小红 ");
        h.XB = QStringLiteral("女");
        h.FUKUAN_A1 = D(outside).isZero() ? QStringLiteral("无第三方支付") : QStringLiteral("城镇职工基本医疗保险");
        h.FUKUAN_A2 = QStringLiteral("微信");
        h.XJ_A1K1 = h.XJ_A1K2 = D(outside);
        h.XJ_A2K1 = h.XJ_A2K2 = h.XJ_A2K3 = D(personal);
        h.YISHENGSN = 2;
        h.KESHISN = 3;
        h.YAOPINCAILIAOCHUKU = QStringLiteral("仅收费不出库");
        h.SHOUFEIFANGSHI = QStringLiteral("机动收费");
        TShouFeiDanJuMingXiList mx;
        qint64 id = djh * 100;
        for (const Line &l : lines) {
            _TShouFeiDanJuMingXiTempRec r;
            r.SHOUFEIDANJUHAO = djh;
            r.MINGXIJILUSN = ++id;
            r.MLSN = l.mlsn;
            r.MC = QStringLiteral("项目%1").arg(l.mlsn);
            r.GG = QStringLiteral("1次");
            r.DW = QStringLiteral("次");
            r.SL = l.sl;
            r.DJ_K1 = r.DJ_K2 = D(l.price);
            r.YPSFJY = l.jiyao;
            mx << r;
        }
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(h, mx, -1, 0, -1));
        id = djh * 100;
        for (const Line &l : lines)
            dm->Execute("UPDATE G_AE23_A2 SET YBLB = :Y WHERE MINGXIJILUSN = :ID", {{"Y", l.yblb}, {"ID", ++id}});
    }

private slots:
    void initTestCase()
    {
        usd.UserSN = 7;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        usd.XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA = QStringLiteral("0731-88886666");
        RegisterAllPrintFrames();
    }
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        fr = std::make_unique<TFRDataModule>();
        boxes = std::make_unique<TMessageBoxRecorder>();
        capture.clear();
        dm->Execute("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME) VALUES (3, '中医内科')");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, ISOPERATORROLE) VALUES (2, '李医生', TRUE)");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, ISOPERATORROLE) VALUES (7, '赵收费', TRUE)");
        dm->Execute("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (1, '抗生素类')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, CARD_SBK, AAC002) VALUES (42, '王小红', '女', "
                    "DATE '1990-05-20', 'SBK4300001', '430102199005201234')");
        item(1001, "西药", "阿莫西林胶囊");
        item(1002, "成药", "六味地黄丸");
        item(1003, "诊疗", "针灸");
        item(1004, "草药", "当归");
    }
    void cleanup()
    {
        boxes.reset();
        fr.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void categoryHasItsFrame()
    {
        auto f = frame();
        QVERIFY(f);
        QCOMPARE(QString::fromLatin1(f->metaObject()->className()), QString("TFrame_PRN_ShouFeiDan"));
    }

    // 30.00 from the insurer and 15.35 from the patient: 45.35 in figures and in capitals, on
    // paper as well.
    void outsideShareAddsUpToTheTotal()
    {
        bill(5001, 42, "30.00", "15.35",
             {{1001, 2, "12.5", true, "甲类"}, {1003, 1, "20.35", false, "乙类"}});
        auto f = frame();
        QVERIFY(f->DaYinShuJu(&usd, 5001, {}));
        const fb::DataSet &a = f->FR_MT_A;
        QCOMPARE(dec(a.value(0, "SANFANG_JINE")) + dec(a.value(0, "GEREN_JINE")), dec(a.value(0, "ZONGJINE_XIAOXIE")));
        QCOMPARE(dec(a.value(0, "ZONGJINE_XIAOXIE")), D("45.35"));
        QCOMPARE(a.value(0, "ZONGJINE_DAXIE").toString(), QStringLiteral("肆拾伍圆叁角伍分"));
        QCOMPARE(a.value(0, "BINGRENXINGMING").toString(), QStringLiteral("王小红")); // trimmed
        QCOMPARE(a.value(0, "BINGRENBIANHAO").toLongLong(), 42LL);
        QCOMPARE(a.value(0, "SANFANG_FUKUANFANGSSHI").toString(), QStringLiteral("城镇职工基本医疗保险"));
        QCOMPARE(a.value(0, "YISHENGXINGMING").toString(), QStringLiteral("李医生"));
        QCOMPARE(a.value(0, "SHOUFEIYUANXINGMING").toString(), QStringLiteral("赵收费"));
        QCOMPARE(a.value(0, "KESHIMINGCHENG").toString(), QStringLiteral("中医内科"));
        QCOMPARE(a.value(0, "SHEBAOKAHAO").toString(), QStringLiteral("SBK4300001"));
        QCOMPARE(a.value(0, "AAC002").toString(), QStringLiteral("430102199005201234"));
        QCOMPARE(a.value(0, "JIGOUDIANHUA").toString(), QStringLiteral("0731-88886666"));
        QCOMPARE(a.value(0, "SHOUFEIDANJUHAO").toLongLong(), 5001LL);
        const QDate today = dm->DBExecProc_GetDBServerDateTime().date();
        QCOMPARE(a.value(0, "SHOUFEIRIQI").toString(), today.toString("yyyy-MM-dd"));
        QCOMPARE(a.value(0, "BINGRENNIANLING").toString(),
                 TzqkFunPack_Text::zqkConvertBirthdayToAgeByDate(QDate(1990, 5, 20), today));
        QCOMPARE(FRDataModule()->F_A().aliases.size(), 36);
        QCOMPARE(FRDataModule()->F_C().aliases.size(), 14);

        QCOMPARE(capture.printed.size(), 1);
        QVERIFY2(capture.printed.first().warnings.isEmpty(), qPrintable(capture.printed.first().warnings.join('\n')));
        const QString text = pdfText(capture.printed.first());
        for (const char *t : {"门诊收费单", "王小红", "45.35", "肆拾伍圆叁角伍分", "项目1001", "25.00", "20.35",
                                 "李医生", "中医内科"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + QStringLiteral(" not in: ") + text));
        QCOMPARE(boxes->count(), 0);
    }

    // Subtotals over a mixed bill. A line whose insurance class is NULL counts as neither class
    // A nor B, so the three insurance subtotals always add up to the lines' sum; a line whose
    // catalogue item is gone counts in no drug subtotal and forms a class of its own with an
    // empty name, listed first.
    void subtotals()
    {
        bill(5002, 42, "0", "93.10",
             {{1003, 1, "30", false, "乙类"},       // treatment, class B
              {1001, 2, "12.5", true, "甲类"},      // essential western drug, class A
              {1002, 3, "4.2", false, QVariant()},  // non-essential patent drug, NULL class
              {1004, 10, "1.1", true, ""},          // essential herb, empty class
              {1999, 1, "12.5", true, "甲类"}});    // item deleted since
        auto f = frame();
        QVERIFY(f->DaYinShuJu(&usd, 5002, {}));
        const fb::DataSet &a = f->FR_MT_A;
        QCOMPARE(dec(a.value(0, "YaoPinJiYaoXiaoJi")), D("36"));     // 25 + 11
        QCOMPARE(dec(a.value(0, "YaoPinFeiJiYaoXiaoJi")), D("12.6")); // 3 x 4.2
        QCOMPARE(dec(a.value(0, "YiBaoJiaLeiXiaoJi")), D("37.5"));
        QCOMPARE(dec(a.value(0, "YiBaoYiLeiXiaoJi")), D("30"));
        QCOMPARE(dec(a.value(0, "YiBaoFeiJiaYiLeiXiaoJi")), D("23.6")); // NULL and empty class
        QCOMPARE(dec(a.value(0, "YiBaoJiaLeiXiaoJi")) + dec(a.value(0, "YiBaoYiLeiXiaoJi")) +
                     dec(a.value(0, "YiBaoFeiJiaYiLeiXiaoJi")),
                 D("91.1"));

        const fb::DataSet &b = f->FR_MT_B;
        QStringList classes;
        for (int r = 0; r < b.rowCount(); ++r)
            classes << b.value(r, "LB_3MDLB").toString();
        QStringList sorted = classes;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(classes, sorted);
        QCOMPARE(classes.size(), 5);
        QCOMPARE(classes.first(), QString());
        QCOMPARE(dec(b.value(0, "LB_3MDLB_XJ_K2")), D("12.5"));

        const fb::DataSet &c = f->FR_MT_C;
        QCOMPARE(c.rowCount(), 5);
        QCOMPARE(c.value(0, "MLSN").toLongLong(), 1003LL); // bill order
        QCOMPARE(c.value(1, "LBMC").toString(), QStringLiteral("抗生素类"));
        QCOMPARE(c.value(1, "YPSFJY").toString(), QStringLiteral("基药"));
        QCOMPARE(c.value(2, "YPSFJY").toString(), QStringLiteral("非基药"));
        QCOMPARE(dec(c.value(2, "XJ_K2")), D("12.6"));
        QCOMPARE(c.value(1, "YBJKBM").toString(), QStringLiteral("XJ01CAA040"));
        QCOMPARE(c.value(4, "LB_3MDLB").toString(), QString());
        QCOMPARE(c.value(4, "SCDWDZ").toString(), QString());
    }

    // A counter sale to someone who is no registered patient, written without a charge time:
    // name and sex come from the bill; no age and no date are made up.
    void noPatientNoDates()
    {
        bill(5003, 0, "0", "0", {{1003, 1, "0", false, "乙类"}});
        dm->Execute("UPDATE G_AE23_A1 SET SHOUFEISHIJIAN = NULL WHERE SHOUFEIDANJUHAO = 5003");
        auto f = frame();
        QVERIFY(f->DaYinShuJu(&usd, 5003, {}));
        const fb::DataSet &a = f->FR_MT_A;
        QCOMPARE(a.value(0, "BINGRENXINGMING").toString(), QStringLiteral("王小红"));
        QCOMPARE(a.value(0, "BINGRENXINGBIE").toString(), QStringLiteral("女"));
        QCOMPARE(a.value(0, "BINGRENNIANLING").toString(), QString());
        QCOMPARE(a.value(0, "SHOUFEIRIQI").toString(), QString());
        QCOMPARE(a.value(0, "SHEBAOKAHAO").toString(), QString());
        QCOMPARE(dec(a.value(0, "ZONGJINE_XIAOXIE")), D("0"));
        QCOMPARE(a.value(0, "ZONGJINE_DAXIE").toString(), QStringLiteral("零圆整"));
        const QString text = pdfText(capture.printed.first());
        QVERIFY2(!text.contains("1899") && !text.contains("1900"), qPrintable(text));

        // a registered patient without a birth date has no age either, also on the day
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (43, '李四', '男')");
        bill(5004, 43, "0", "1", {{1003, 1, "1", false, "乙类"}});
        auto f2 = frame();
        QVERIFY(f2->DaYinShuJu(&usd, 5004, {}));
        QCOMPARE(f2->FR_MT_A.value(0, "BINGRENNIANLING").toString(), QString());
        QCOMPARE(capture.printed.size(), 2);
    }

    void missingBillPrintsNothing()
    {
        QVERIFY(!frame()->DaYinShuJu(&usd, 9999, {}));
        QCOMPARE(capture.printed.size(), 0);
        QCOMPARE(boxes->count(), 0);
    }

    // Without the report engine's module (a start that failed to make it) a print is refused
    // with a message instead of ending the program.
    void noReportModuleIsToldNotCrashed()
    {
        bill(5006, 42, "0", "25", {{1001, 2, "12.5", true, "甲类"}});
        fr.reset();
        QVERIFY(!FRDataModule());
        QVERIFY(!frame()->DaYinShuJu(&usd, 5006, {}));
        QCOMPARE(capture.printed.size(), 0);
        QVERIFY2(boxes->lastText().contains(QStringLiteral("打印模块没有启动")), qPrintable(boxes->lastText()));
    }

    // Printing twice gives the same data but for the print date.
    void reprintIsIdentical()
    {
        bill(5005, 42, "0", "25", {{1001, 2, "12.5", true, "甲类"}});
        auto f1 = frame();
        QVERIFY(f1->DaYinShuJu(&usd, 5005, {}));
        auto f2 = frame();
        QVERIFY(f2->DaYinShuJu(&usd, 5005, {}));
        for (const fb::DataSet *t : {&f1->FR_MT_B, &f1->FR_MT_C}) {
            const fb::DataSet &u = t == &f1->FR_MT_B ? f2->FR_MT_B : f2->FR_MT_C;
            QCOMPARE(t->rowCount(), u.rowCount());
            for (int r = 0; r < t->rowCount(); ++r)
                QCOMPARE(t->row(r), u.row(r));
        }
        const int printDate = f1->FR_MT_A.fieldIndex("DAYINRIQI");
        for (int col = 0; col < f1->FR_MT_A.fieldCount(); ++col)
            if (col != printDate)
                QCOMPARE(f1->FR_MT_A.value(0, col), f2->FR_MT_A.value(0, col));
    }
};

QTEST_MAIN(TestChargeBillFrame)
#include "tst_chargebill_frame.moc"
