// The settlement statement against the stand-in gateway: the statement of a standing and of
// a cancelled settlement, nothing for an unknown one; the fee subtotals by level (every
// level other than A and B adds up in C) and by fee type; the certificate number masked when
// the switch is on; the policy band with and without items; and failures of 1201, 5202 and
// 100001 that still print.
#include "JieSuanDanFixture.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "insurance/UFrame_PRN_YBJK_JieSuanDan.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/PrintCapture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using namespace jiesuandanfixture;

namespace {

// Exports the prepared report to a PDF in a temporary folder, lets the external pdftotext tool
// turn it into text and returns that text without whitespace. Callers search the result for a
// value, which shows that the value reached the page and not just the data set.
QString pdfText(const report::PreparedReport &r)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // Without the tool the text is this note. A check that looks for a value then fails, and where
    // the text is passed as the failure message the reason can be read there.
    if (pdftotext.isEmpty())
        return QStringLiteral("<pdftotext is not installed>");
    // The folder and its PDF vanish when the function returns, so a page that is to be looked at
    // later has to be copied out first. QFile::copy does not overwrite: a statement.pdf left from
    // an earlier run stays as it is.
    QTemporaryDir dir;
    const QString file = dir.filePath("statement.pdf");
    report::exportPdf(r, file);
    if (!qEnvironmentVariableIsEmpty("STATEMENT_PDF_DIR")) // to look at the page
        QFile::copy(file, qEnvironmentVariable("STATEMENT_PDF_DIR") + QStringLiteral("/statement.pdf"));
    QProcess p;
    // The "-" in place of an output file sends the text to standard output, where it is read once
    // the process has ended.
    p.start(pdftotext, {file, "-"});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The layout can put spaces or line breaks inside a value, so all whitespace goes. A text
    // searched for in the result must therefore contain none itself.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Brings amounts to one form for comparing: two decimals, so 20 becomes "20.00", and the word
// "null" for a missing value. That keeps "no amount" apart from an amount of zero, which gives
// "0.00".
QString dec(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QStringLiteral("null") : TValue::fromVariant(v).asDecimal().toString(2);
}

// Wraps a complete JSON body as an answer that the gateway hands out as it stands.
FakeYiBaoGateway::Answer raw(const QByteArray &json)
{
    FakeYiBaoGateway::Answer a;
    a.isFile = true; // 100001 answers without the common head
    a.file = json;
    return a;
}

} // namespace

// Each test starts from the same state: init() opens the gateway and inserts one settlement, S1,
// with its dictionary entries and default answers, and cleanup() takes it all down again. A test
// adds only the fee details, handlers or faults it is about, then prints and looks at the frame's
// data sets, the captured report and the calls the gateway received.
class TestYbjkJieSuanDan : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT
    std::unique_ptr<TFRDataModule> fr;
    // Records message boxes during a test; a count of 0 is how the tests prove that printing
    // stayed silent.
    std::unique_ptr<TMessageBoxRecorder> boxes;
    TmyUserSecurityData usd;
    testsupport::PrintCapture capture;

    // The frame is asked for by its title and handled through the base class. The caller owns it,
    // and as a local of the test it is gone before cleanup() resets the modules.
    std::unique_ptr<TFrame_PRN> frame()
    {
        return std::unique_ptr<TFrame_PRN>(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("医保门诊结算单")));
    }
    // Adds one valid dictionary entry, by which a code is printed as its label: INSUTYPE 310 comes
    // out as 职工基本医疗保险. The label is UTF-8, while type and value are plain Latin-1 codes.
    void dictionary(int id, const char *type, const char *value, const char *label)
    {
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                  "VALUES (:ID, :T, :V, :L, 1, '1')",
                  {{"ID", id}, {"T", QString::fromLatin1(type)}, {"V", QString::fromLatin1(value)},
                   {"L", QString::fromUtf8(label)}});
    }
    // Sets the answer to 100001 to a list of count items, numbered from 1; a later call replaces
    // the earlier answer. Count is captured by value because the handler runs after this function
    // has returned. With 0 the answer is still a success, with an empty data array.
    void policyItems(int count)
    {
        gw->setHandler("100001", [count](const FakeYiBaoGateway::Call &) {
            QByteArray items;
            // The first arg() fills %1 with the separating comma, the second puts the number into
            // each %2, so item 2 is ZC02 with the name 政策项2. The percent signs in "10%" and "90%"
            // survive because no digit follows them.
            for (int i = 1; i <= count; ++i)
                items += QStringLiteral("%1{\"setlId\":\"S1\",\"mdtrtId\":\"MD-S1\",\"psnNo\":\"P1\",\"polItemCode\":\"ZC0%2\","
                                        "\"polItemName\":\"政策项%2\",\"selfPayAmt\":1.5,\"selfPayProp\":\"10%\","
                                        "\"fundPayAmt\":13.5,\"fundPayProp\":\"90%\",\"polItemPaySum\":15}")
                             .arg(i > 1 ? "," : "")
                             .arg(i)
                             .toUtf8();
            return raw("{\"code\":0,\"message\":\"成功\",\"data\":[" + items + "]}");
        });
    }

private slots:
    void initTestCase()
    {
        usd.UserSN = 1;
        // Preview and printer choice are switched off for the whole run, since nobody is there to
        // answer a dialog.
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        ZhuCeYiBaoDaYinKuangJia();
    }
    void init()
    {
        // Comes first: the handlers and inserts below need the gw and dm that the fixture
        // provides.
        openGateway();
        THuNanYB::SheZhiChaoShiHaoMiao(3000);
        // This cache is static and outlives a test. Emptied here and in cleanup(), it cannot
        // supply institution data that a test expects to be missing, as
        // enquiryFailuresStillPrint() does.
        THuNanYB::QingKongDingDianJiGouHuanCun();
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // The switch sits in shared configuration and certificateNumber() changes it, so each test
        // starts again with the number in full.
        TYiBaoJiXianBan::PeiZhi().YBJK_DAYIN_MOHUZHENGJIANHAO = false;
        fr = std::make_unique<TFRDataModule>();
        boxes = std::make_unique<TMessageBoxRecorder>();
        capture.clear();
        // The dictionary cache is static too; it is emptied so that lookups see the entries
        // inserted next.
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        dictionary(1, "INSUTYPE", "310", "职工基本医疗保险");
        dictionary(2, "MED_CHRGITM_TYPE", "01", "床位费");
        dictionary(3, "MED_CHRGITM_TYPE", "09", "西药费");
        dictionary(4, "FIXMEDINS_TYPE", "1", "定点医疗机构");
        dictionary(5, "HOSP_LV", "11", "三级甲等");
        dictionary(6, "GEND", "1", "男");
        // The default answer to 5202 holds two diagnoses that differ only in their name. Flags and
        // serial numbers are equal, so only the position in the list can decide which one is
        // printed.
        gw->setHandler("5202", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            TYbJson list = TYbJson::array();
            for (const char *name : {"急性上呼吸道感染", "咳嗽"}) {
                TYbJson d = TYbJson::object();
                for (const char *k : {"diag_info_id", "mdtrt_id", "psn_no", "inout_diag_type", "diag_type",
                                      "maindiag_flag", "diag_srt_no", "adm_cond", "dise_dor_no", "opter_id"})
                    d.add(k, "1");
                d.add("diag_code", "J06.900").add("diag_name", QString::fromUtf8(name)).add("diag_dept", "内科");
                d.add("dise_dor_name", "王医生").add("diag_time", "2026-12-17 09:00:00").add("opter_name", "赵收费");
                d.add("opt_time", "2026-12-17 09:00:00");
                list.append(d);
            }
            a.output.add("diseinfo", list);
            return a;
        });
        policyItems(2);
        insertSettlement(*dm, Settlement());
        // The source of the ZGMZTC_ fields, tied to the settlement by receipt number 77. Its
        // amounts differ from the settlement's own, 812.40 against 45.50, so a mix-up of the two
        // would show.
        dbExecute("INSERT INTO G_BA02_A2207A_A1 (SHOUFEIDANJUHAO, SETL_ID, CNT, MEDFEE_SUMAMT, ACT_PAY_DEDC, HIFP_PAY, "
                  "ACCT_PAY, PSN_CASH_PAY) VALUES (77, 'S1', 3, 812.40, 0, 402.10, 51, 359.30)");
    }
    // Qt Test runs this after a failed test as well, so the timeout and the cache are restored for
    // the next one in either case.
    void cleanup()
    {
        boxes.reset();
        fr.reset();
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        THuNanYB::QingKongDingDianJiGouHuanCun();
        closeGateway();
    }

    void standingSettlementPrintsItsStatement()
    {
        // The details go in with type 09 before 01, yet the fee type text is expected to start
        // with 01: its order does not follow the order of insertion.
        insertFeeDetail(*dm, 1, "S1", "01", "09", "25.50");
        insertFeeDetail(*dm, 2, "S1", "02", "01", "20");
        auto f = frame();
        QVERIFY(f);
        QVERIFY(f->DaYinShuJu(&usd, -1, {TValue(QStringLiteral("S1")), TValue(false)}));
        QCOMPARE(capture.printed.size(), 1);
        const fb::DataSet &a = f->FR_MT_A;
        QCOMPARE(a.value(0, "SETL_ID").toString(), QStringLiteral("S1"));
        QCOMPARE(a.value(0, "SHOUFEIDANJUHAO").toLongLong(), 77LL);
        QCOMPARE(a.value(0, "INSUTYPE").toString(), QStringLiteral("职工基本医疗保险"));
        QCOMPARE(a.value(0, "GEND").toString(), QStringLiteral("男"));
        QCOMPARE(a.value(0, "MED_TYPE").toString(), QStringLiteral("MED_TYPE|11")); // not in the dictionary
        QCOMPARE(a.value(0, "CERTNO").toString(), QStringLiteral("430105198005060012"));
        QCOMPARE(dec(a.value(0, "MEDFEE_SUMAMT")), QStringLiteral("45.50"));
        QCOMPARE(a.value(0, "fixmedins_type").toString(), QStringLiteral("定点医疗机构"));
        QCOMPARE(a.value(0, "hosp_lv").toString(), QStringLiteral("三级甲等"));
        QCOMPARE(a.value(0, "MenZhenZhenDuanMingCheng").toString(), QStringLiteral("急性上呼吸道感染")); // the first
        QCOMPARE(a.value(0, "KAIDANYISHENGMINGCHENG").toString(), QStringLiteral("王医生"));
        QCOMPARE(a.value(0, "SHOUFEIYUANMINGCHENG").toString(), QStringLiteral("赵收费"));
        QCOMPARE(a.value(0, "KeShiMingCheng").toString(), QStringLiteral("内科"));
        // Each fee type gives its label, the amount with two decimals and four trailing spaces,
        // the last one included.
        QCOMPARE(a.value(0, "med_chrgitm_type").toString(), QStringLiteral("床位费20.00    西药费25.50    "));
        QCOMPARE(a.value(0, "ZGMZTC_CNT").toInt(), 3);
        QCOMPARE(dec(a.value(0, "ZGMZTC_HIFP_PAY")), QStringLiteral("402.10"));
        QVERIFY(a.value(0, "DAYINSHIJIAN").toDateTime().isValid());
        QCOMPARE(f->FR_MT_B.rowCount(), 2);
        QCOMPARE(f->FR_MT_B.value(1, "polItemName").toString(), QStringLiteral("政策项2"));
        // what was asked, for whom, in which area
        QCOMPARE(gw->callsOf("5202").value(0).head("insuplc_admdvs"), QStringLiteral("430102"));
        QCOMPARE(gw->callsOf("5202").value(0).input()->find("data")->find("mdtrt_id")->textForm(), QStringLiteral("MD-S1"));
        // The request spells the key setl_Id, whereas the items in the answer carry setlId.
        QCOMPARE(gw->callsOf("100001").value(0).input()->find("data")->find("setl_Id")->textForm(), QStringLiteral("S1"));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        const QString text = pdfText(capture.printed.first());
        QVERIFY2(text.contains(QStringLiteral("张三")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("45.50")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("政策项2")), qPrintable(text));
        QCOMPARE(boxes->count(), 0);
    }

    void feeSubtotals_data()
    {
        QTest::addColumn<QStringList>("details"); // level:type:amount
        QTest::addColumn<QStringList>("abc");
        // Traced: A gets 10.00, B gets 5.25, and C gets 2.00 + 1.50 + 0.25 = 3.75 from levels 03
        // and 04. The fee type plays no part in the split.
        QTest::newRow("levels 01 to 04: the others add up in C")
            << QStringList{"01:09:10.00", "02:09:5.25", "03:01:2.00", "04:01:1.50", "03:09:0.25"}
            << QStringList{"10.00", "5.25", "3.75"};
        // A level without details stays null instead of becoming 0.00; A is 12.50 + 3 = 15.50
        // across two fee types.
        QTest::newRow("level 01 only") << QStringList{"01:09:12.50", "01:01:3"}
                                       << QStringList{"15.50", "null", "null"};
        QTest::newRow("no details") << QStringList{} << QStringList{"null", "null", "null"};
    }
    void feeSubtotals()
    {
        QFETCH(QStringList, details);
        QFETCH(QStringList, abc);
        int id = 0;
        for (const QString &d : details) {
            const QStringList p = d.split(':');
            insertFeeDetail(*dm, ++id, "S1", qPrintable(p[0]), qPrintable(p[1]), qPrintable(p[2]));
        }
        // If the sums were not limited to S1, this row would show in each case: C would be 103.75
        // in the first and 100.00 instead of null in the others.
        insertFeeDetail(*dm, 99, "S2", "03", "01", "100"); // another settlement's
        auto f = frame();
        QVERIFY(f->DaYinShuJu(&usd, -1, {TValue(QStringLiteral("S1")), TValue(false)}));
        const fb::DataSet &a = f->FR_MT_A;
        // The inner parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{dec(a.value(0, "chrgitm_lv_A")), dec(a.value(0, "chrgitm_lv_B")),
                              dec(a.value(0, "chrgitm_lv_C"))}),
                 abc);
    }

    // Calls the static summary directly, without a frame or a print, so a wrong text can be told
    // apart from a fault in filling the data set.
    void feeTypeText()
    {
        insertFeeDetail(*dm, 1, "S1", "01", "01", "12.5");
        insertFeeDetail(*dm, 2, "S1", "01", "09", "3");
        const auto x = TFrame_PRN_YBJK_JieSuanDan::TongJi_5204(QStringLiteral("S1"));
        QCOMPARE(x.keMu, QStringLiteral("床位费12.50    西药费3.00    "));
    }

    void certificateNumber_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<QString>("printedNo");
        // The mask keeps the first six and the last four characters and puts one asterisk for each
        // of the eight between, so the length stays 18.
        QTest::newRow("masked") << true << QStringLiteral("430105********0012");
        QTest::newRow("in full") << false << QStringLiteral("430105198005060012");
    }
    void certificateNumber()
    {
        QFETCH(bool, masked);
        QFETCH(QString, printedNo);
        // Has to be set before DaYinShuJu() fills the data set, as the number is already masked
        // there and not just on the page.
        TYiBaoJiXianBan::PeiZhi().YBJK_DAYIN_MOHUZHENGJIANHAO = masked;
        auto f = frame();
        QVERIFY(f->DaYinShuJu(&usd, -1, {TValue(QStringLiteral("S1")), TValue(false)}));
        QCOMPARE(f->FR_MT_A.value(0, "CERTNO").toString(), printedNo);
        QVERIFY(pdfText(capture.printed.first()).contains(printedNo));
    }

    // The statement of a cancelled settlement is asked for with the cancellation's id; the
    // platform's policy items are asked for that id as well.
    void cancelledUnknownAndStanding_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("cancelledFlag");
        QTest::addColumn<bool>("prints");
        QTest::newRow("standing") << "S1" << false << true;
        QTest::newRow("cancelled, by its cancellation id") << "C1" << true << true;
        QTest::newRow("cancellation id taken for a settlement id") << "C1" << false << false;
        QTest::newRow("settlement id taken for a cancellation id") << "S1" << true << false;
        QTest::newRow("unknown") << "X9" << false << false;
    }
    void cancelledUnknownAndStanding()
    {
        QFETCH(QString, id);
        QFETCH(bool, cancelledFlag);
        QFETCH(bool, prints);
        // Applies to every row of the table, the one named "standing" included: S1 is still found
        // by its own id after the cancellation. The flag chooses which id is compared, so S1 with
        // the flag set, or C1 without it, finds nothing.
        dbExecute("UPDATE G_BA02_A2207A SET SHIFOUCHEXIAO = TRUE, CHEXIAO_SETL_ID = 'C1' WHERE SETL_ID = 'S1'");
        THuNanYB yb;
        // The result is -1 whether or not a statement is printed, so only the capture can tell the
        // two apart.
        QCOMPARE(yb.MenZhen_JieSuanDanDaYin("P1", id, "MD-S1", cancelledFlag, usd), -1);
        QCOMPARE(capture.printed.size(), prints ? 1 : 0);
        QCOMPARE(boxes->count(), 0);
        if (!prints) {
            QVERIFY(gw->journal().isEmpty()); // nothing asked for a statement that is not printed
            return;
        }
        QVERIFY(pdfText(capture.printed.first()).contains(QStringLiteral("张三")));
        QCOMPARE(gw->callsOf("100001").value(0).input()->find("data")->find("setl_Id")->textForm(), id);
    }

    void policyBand_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("rows");
        QTest::newRow("two items") << 2 << 2;
        QTest::newRow("no item: one empty row") << 0 << 1;
        // The -1 is no count but the mark by which policyBand() picks the refusing answer.
        QTest::newRow("refused: one empty row") << -1 << 1;
    }
    void policyBand()
    {
        QFETCH(int, items);
        QFETCH(int, rows);
        // Either branch replaces the two-item answer that init() has set.
        if (items >= 0)
            policyItems(items);
        else
            gw->setHandler("100001", [](const FakeYiBaoGateway::Call &) {
                return raw("{\"code\":-1,\"message\":\"失败\",\"data\":null}");
            });
        auto f = frame();
        QVERIFY(f->DaYinShuJu(&usd, -1, {TValue(QStringLiteral("S1")), TValue(false)}));
        QCOMPARE(f->FR_MT_B.rowCount(), rows);
        // An empty list and a refusal end alike: one row with an empty name and an amount of 0.00,
        // not null. The band thus never has fewer than one row.
        if (items <= 0) {
            QCOMPARE(f->FR_MT_B.value(0, "polItemName").toString(), QString());
            QCOMPARE(dec(f->FR_MT_B.value(0, "polItemPaySum")), QStringLiteral("0.00"));
        }
    }

    // The platform is away: the statement still prints from the local record, silently.
    void enquiryFailuresStillPrint()
    {
        // One failing enquiry for each of the three sources; the checks below show what each
        // leaves blank, while the name still comes from the local record.
        for (const char *infno : {"1201", "5202", "100001"})
            gw->addFault(QString::fromLatin1(infno), 1, FakeYiBaoGateway::Fault::Http500);
        auto f = frame();
        QVERIFY(f->DaYinShuJu(&usd, -1, {TValue(QStringLiteral("S1")), TValue(false)}));
        QCOMPARE(capture.printed.size(), 1);
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(f->FR_MT_A.value(0, "fixmedins_type").toString(), QString());
        QCOMPARE(f->FR_MT_A.value(0, "MenZhenZhenDuanMingCheng").toString(), QString());
        QCOMPARE(f->FR_MT_B.rowCount(), 1);
        QCOMPARE(f->FR_MT_A.value(0, "PSN_NAME").toString(), QStringLiteral("张三"));
    }

    // The template designer gets placeholder rows instead of a real settlement: receipt number -1
    // and not the 77 of S1, which is in the database at that time, and one row in the policy band.
    void designerGetsDummyRows()
    {
        auto f = frame();
        QVERIFY(f->SheJiDaYinMuBan(&usd));
        QCOMPARE(f->FR_MT_A.value(0, "SHOUFEIDANJUHAO").toLongLong(), -1LL);
        QCOMPARE(f->FR_MT_B.rowCount(), 1);
    }
};

// Supplies main() with an application object and runs the private slots. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestYbjkJieSuanDan)
#include "tst_ybjk_jiesuandan.moc"
