// Reconciliation with the fund and clearing, against the stand-in fund: the messages' texts,
// the period totals and the detail file on a month of standing, cancelled and reversed
// settlements around the month's edges, the stored reconciliation (replaced while open, refused
// once paid, one left when two workstations store the period at once), clearing applications
// with the duplicate refused and revocation, the payment registration, the lock on reversal,
// and the detail exchange with its result file.
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_DuiZhang.h"
#include "insurance/UYiBaoDuiZhangShuJu.h"
#include "insurance/UYiBaoJieSuanDanWeiHu.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway_DuiZhang.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"
#include "DuiZhangFixture.h"

#include <QTemporaryDir>
#include "tests/support/SignedIn.h"

#include <QtTest>
#include <atomic>
#include <thread>

using testsupport::FakeYiBaoGateway;
using testsupport::FundSettlement;
using namespace yibaoduizhang;
using namespace duizhangfixture;

namespace {

// The tail %3 sits right before the closing brace, so whatever fills it has to bring its own
// leading comma. With an empty tail the answer has no "output" member at all, which differs from
// an empty one.
const QString kAnswerHead = QStringLiteral(
    "{\"infcode\":%1,\"inf_refmsgid\":\"R1\",\"refmsg_time\":\"20261218100000000\","
    "\"respond_time\":\"20261218100000001\",\"err_msg\":\"%2\"%3}");

// Builds the text of a platform answer. The code fills %1 first, then the message and the tail go
// in together in one arg call, so a percent mark inside the message is not taken for a
// placeholder. Nothing is escaped: err must hold no quotes, and output must already be JSON. For
// example answer(0, "{}") ends in "err_msg":"","output":{}}.
QString answer(int infcode, const QString &output = QString(), const QString &err = QString())
{
    return kAnswerHead.arg(infcode).arg(err, output.isEmpty() ? QString() : QStringLiteral(",\"output\":") + output);
}

// The result is a reference into the request, so the request must outlive it. This is why the
// tests keep the list from callsOf in a named local before they take "sent" from it. The request
// must have input.data, since both finds are dereferenced at once.
const TYbJson &dataOf(const TYbJson &request)
{
    return *request.find("input")->find("data");
}

} // namespace

class TestYbjkDuiZhang : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT
    std::shared_ptr<testsupport::FundLedger> fund;

    // Meant for SELECT COUNT(*) texts, which return one row even when the table is empty.
    int count(const QString &sql) { return dm->Query(sql).value(0, 0).toInt(); }
    // The transaction numbers in the order they were sent. 9001 is left out so that an expected
    // list names only the steps of the exchange under test.
    QStringList journal() const
    {
        QStringList l;
        for (const auto &c : gw->journal())
            if (c.infno != "9001")
                l << c.infno;
        return l;
    }
    // Reconciles December 2026 for insurance type 310, clearing type 11 and agency 430102. The
    // four decimals and n go in unset and are dropped afterwards; the totals that were sent are
    // read from the gateway's journal instead. The outcome comes back in error, which is empty on
    // success, while rslt is the fund's verdict and is a separate matter.
    void reconcile(QString &error, QString *rslt = nullptr)
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        Decimal m, f, a, c;
        int n = 0;
        QString r, d;
        yb.DuiZongZhang(QDateTime(QDate(2026, 12, 1), QTime()), QDateTime(QDate(2026, 12, 31), QTime()), "310", "11",
                        "430102", m, f, a, c, testsupport::signedIn(1), n, r, d, error);
        if (rslt)
            *rslt = r;
    }
    // The returned message is filled on success and on refusal alike, so callers tell the two
    // apart by evt, which is empty when the application was not made.
    QString apply(QString &evt)
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString msg;
        yb.QingSuanShenQing(testsupport::signedIn(1), QDate(2026, 12, 1), QDate(2026, 12, 31), "11", "310", "202612", "430102", evt, msg);
        return msg;
    }

private slots:
    // The order matters: openGateway provides gw and dm, the ledger is attached to gw, and the
    // settlements are inserted through dm. The fund starts with settlements that match the
    // clinic's, so a reconciliation agrees unless the test changes one side.
    void init()
    {
        openGateway();
        fund = testsupport::enableReconciliation(*gw);
        fund->settlements = fundOfClinic();
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        insertSettlements(*dm);
    }
    // The violations are read while gw is still open, and they fail a test even if its own checks
    // passed. The timeout is a static setting that outlives the fixture, so the default is put
    // back for whatever runs next.
    void cleanup()
    {
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        fund.reset();
        closeGateway();
    }

    // Compares whole "data" texts, so member order and number format count as well as the values.
    // The transactions differ here: 3201 sends amounts as strings with two decimals, while 3202
    // sends them as bare JSON numbers.
    void requestTexts()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // The amounts are chosen to show the padding: 1234.5 becomes "1234.50", zero "0.00" and -3
        // "-3.00". The count stays a bare number, and the empty last argument is still sent as an
        // empty refd_setl_flag.
        const auto r3201 = TYbJson::parse(yb.JSON_3201_InputMakeString("M1", "", "2026-12-18 10:00:00", "310", "11",
                                                                       "430102", "2026-12-01", "2026-12-31",
                                                                       Decimal::of("1234.5"), Decimal::fromInt(0),
                                                                       Decimal::of("-3"), 7, ""));
        QVERIFY(r3201);
        QCOMPARE(r3201->find("insuplc_admdvs")->textForm(), QString());
        QCOMPARE(dataOf(*r3201).toJson(),
                 QStringLiteral("{\"insutype\":\"310\",\"clr_type\":\"11\",\"setl_optins\":\"430102\","
                                "\"stmt_begndate\":\"2026-12-01\",\"stmt_enddate\":\"2026-12-31\",\"medfee_sumamt\":"
                                "\"1234.50\",\"fund_pay_sumamt\":\"0.00\",\"acct_pay\":\"-3.00\",\"fixmedins_setl_cnt\":7,"
                                "\"refd_setl_flag\":\"\"}"));

        // refd_setl_flag is not set here and is expected as an empty string, not left out. Whole
        // amounts keep one decimal as numbers, so 60 is sent as 60.0 and 0 as 0.0, while 112.34 is
        // sent as it is.
        _Rec_3202_In in;
        in.setl_optins = "430102";
        in.file_qury_no = "F1";
        in.stmt_begndate = QDate(2026, 12, 1);
        in.stmt_enddate = QDate(2026, 12, 31);
        in.medfee_sumamt = Decimal::of("112.34");
        in.fund_pay_sumamt = Decimal::of("60");
        in.cash_payamt = Decimal::of("0");
        in.fixmedins_setl_cnt = 4;
        in.clr_type = "11";
        const auto r3202 = TYbJson::parse(yb.JSON_3202_InputMakeString(in, "M2", "430102", "2026-12-18 10:00:00"));
        QCOMPARE(dataOf(*r3202).toJson(),
                 QStringLiteral("{\"setl_optins\":\"430102\",\"file_qury_no\":\"F1\",\"stmt_begndate\":\"2026-12-01\","
                                "\"stmt_enddate\":\"2026-12-31\",\"medfee_sumamt\":112.34,\"fund_pay_sumamt\":60.0,"
                                "\"cash_payamt\":0.0,\"fixmedins_setl_cnt\":4,\"clr_type\":\"11\",\"refd_setl_flag\":\"\"}"));

        _Rec_3203_In c;
        c.clr_type = "11";
        c.clr_way = "1";
        c.setlym = "202612";
        c.psntime = 4;
        c.medfee_sumamt = Decimal::of("112.34");
        c.begndate = QDate(2026, 12, 1);
        c.enddate = QDate(2026, 12, 31);
        const auto r3203 = TYbJson::parse(yb.JSON_3203_InputMakeString("M3", "2026-12-18 10:00:00", c));
        QCOMPARE(r3203->find("insuplc_admdvs")->textForm(), THuNanYB::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA);
        // Without this check the comparison above would also pass if both sides were empty.
        QVERIFY(!THuNanYB::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA.isEmpty());
        // toJson shows the number without quotes, so a count sent as a string would fail here;
        // textForm would not tell the two apart.
        QCOMPARE(dataOf(*r3203).find("psntime")->toJson(), QStringLiteral("4"));
        QCOMPARE(dataOf(*r3203).find("begndate")->textForm(), QStringLiteral("2026-12-01"));
        QCOMPARE(dataOf(*r3203).find("enddate")->textForm(), QStringLiteral("2026-12-31"));
        const auto r3204 = TYbJson::parse(yb.JSON_3204_InputMakeString("M4", "2026-12-18 10:00:00", "EVT9"));
        QCOMPARE(dataOf(*r3204).toJson(), QStringLiteral("{\"clr_appy_evt_id\":\"EVT9\"}"));
        QCOMPARE(r3204->find("insuplc_admdvs")->textForm(), THuNanYB::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA);
    }

    // A parser's return value says whether the answer could be read, not whether the platform
    // accepted the request. An answer with infcode -1 and no output is read successfully, and the
    // caller has to look at h.infcode. With infcode 0 the expected object must be there.
    void answerParsers()
    {
        THuNanYB yb;
        _Rec_Output_Head h;
        _Rec_3201_Out o;
        QString e, a, b;
        QVERIFY(yb.JSON_3201_Output(answer(0, "{\"stmtinfo\":{\"setl_optins\":\"430102\",\"stmt_rslt\":\"0\","
                                              "\"stmt_rslt_dscr\":\"平\"}}"),
                                    h, o, e));
        QCOMPARE(o.stmt_rslt_dscr, QStringLiteral("平"));
        QVERIFY(!yb.JSON_3201_Output(answer(0, "{}"), h, o, e));
        QVERIFY2(e.contains("stmtinfo") && e.startsWith("【HIS】本地解析医保接口 3201"), qPrintable(e));
        // "result" is present but is an array instead of an object, which counts as unreadable
        // just like a missing one.
        QVERIFY(!yb.JSON_3203_Output(answer(0, "{\"result\":[]}"), h, a, e));
        QVERIFY(e.contains("3203"));
        QVERIFY(yb.JSON_3203_Output(answer(0, "{\"result\":{\"clr_appy_evt_id\":\"EVT7\"}}"), h, a, e));
        QCOMPARE(a, QStringLiteral("EVT7"));
        QVERIFY(yb.JSON_3202_Output(answer(0, "{\"fileinfo\":{\"file_qury_no\":\"Q\",\"filename\":\"f.zip\"}}"), h, a,
                                    b, e));
        QCOMPARE(a + b, QStringLiteral("Qf.zip"));
        // 3204 returns nothing that is used, so the shape of its output is not checked and even an
        // array passes.
        QVERIFY(yb.JSON_3204_Output(answer(0, "[1,2]"), h, e));
        // a refusal without "output" reads its head only, for every transaction
        QVERIFY(yb.JSON_3201_Output(answer(-1, QString(), "拒绝"), h, o, e));
        QCOMPARE(h.infcode, -1);
        QVERIFY(yb.JSON_3202_Output(answer(-1), h, a, b, e));
        QVERIFY(yb.JSON_3203_Output(answer(-1), h, a, e));
        QVERIFY(yb.JSON_3204_Output(answer(-1), h, e));
    }

    // The rows follow from a few settlements. S1 is 100.00 with 60.00 fund, 10.00 account and
    // 30.00 cash; S8 is 12.34, all cash; S2 and its cancellation C2 are 50.00 and -50.00. For type
    // 310 that makes 100.00 + 12.34 = 112.34 and a count of 4. S4, of another type, adds 33.33
    // with 11.11, 2.22 and 20.00, giving 145.67 and 5 when the type is left empty.
    void periodTotals_data()
    {
        QTest::addColumn<QDate>("d1");
        QTest::addColumn<QDate>("d2");
        QTest::addColumn<QString>("insutype");
        QTest::addColumn<QString>("totals"); // medical fees, fund, account, cash, count
        QTest::newRow("month of one type") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << "310"
                                           << "112.34 60.00 10.00 42.34 4";
        QTest::newRow("month of every type") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << ""
                                             << "145.67 71.11 12.22 62.34 5";
        // Both bounds are the same date, so the end date has to cover its whole day: S8 and S4 are
        // both settled on the 31st, 12.34 + 33.33 = 45.67.
        QTest::newRow("last day to its last second") << QDate(2026, 12, 31) << QDate(2026, 12, 31) << ""
                                                     << "45.67 11.11 2.22 32.34 2";
        QTest::newRow("first day from midnight") << QDate(2026, 12, 1) << QDate(2026, 12, 1) << "310"
                                                 << "100.00 60.00 10.00 30.00 1";
        // The cancellation is a record of its own with negative amounts. 50.00 and -50.00 cancel
        // out, but both records are counted, so a zero total does not mean a zero count.
        QTest::newRow("cancelled nets to zero, counts twice") << QDate(2026, 12, 10) << QDate(2026, 12, 10) << "310"
                                                               << "0.00 0.00 0.00 0.00 2";
        // Unlike a cancelled settlement, a reversed one drops out completely, from the count too.
        QTest::newRow("reversed leaves nothing") << QDate(2026, 12, 15) << QDate(2026, 12, 15) << "310"
                                                 << "0.00 0.00 0.00 0.00 0";
        QTest::newRow("empty period") << QDate(2026, 10, 1) << QDate(2026, 10, 31) << "" << "0.00 0.00 0.00 0.00 0";
    }
    void periodTotals()
    {
        QFETCH(QDate, d1);
        QFETCH(QDate, d2);
        QFETCH(QString, insutype);
        QFETCH(QString, totals);
        // QiJianJieSuan selects the period's settlements and HeJi adds them up. The detail file is
        // built from the same selection, which keeps the totals and the file's lines in step.
        const TYiBaoQiJianHeJi h = HeJi(QiJianJieSuan(*dm, d1, d2, insutype, "11", "430102"));
        QCOMPARE(QStringList({h.medfee_sumamt.toString(2), h.fund_pay_sumamt.toString(2), h.acct_pay.toString(2),
                              h.psn_cash_pay.toString(2), QString::number(h.fixmedins_setl_cnt)})
                     .join(' '),
                 totals);
    }

    // Each line has seven tab-separated fields and ends in CR LF, with amounts at two decimals.
    // The last field is 1 on both halves of a cancelled pair, S2 and C2, and 0 on a standing
    // settlement.
    void detailFile_data()
    {
        QTest::addColumn<QDate>("d1");
        QTest::addColumn<QDate>("d2");
        QTest::addColumn<QByteArray>("bytes");
        // The literal is split after the byte order mark because a hex escape takes in all hex
        // digits that follow, and the "0" would be read as part of \xBF. This first line of zeros
        // is expected even when the period holds no settlement.
        const QByteArray head("\xEF\xBB\xBF" "0\t0\t0\t0\t0\t0\t0\r\n");
        QTest::newRow("standing and cancelled") << QDate(2026, 12, 1) << QDate(2026, 12, 10)
                                                << head + "S1\tMD1\tP1\t100.00\t60.00\t10.00\t0\r\n"
                                                          "S2\tMD2\tP2\t50.00\t20.00\t5.00\t1\r\n"
                                                          "C2\tMD2\tP2\t-50.00\t-20.00\t-5.00\t1\r\n";
        // S8 comes before S4, so the order is that of settlement time and not of the id. S8 has no
        // fund or account amount, and these are written as 0.00.
        QTest::newRow("every type, null as zero, in time order")
            << QDate(2026, 12, 31) << QDate(2026, 12, 31)
            << head + "S8\tMD8\tP8\t12.34\t0.00\t0.00\t0\r\nS4\tMD4\tP4\t33.33\t11.11\t2.22\t0\r\n";
        QTest::newRow("reversed left out") << QDate(2026, 12, 15) << QDate(2026, 12, 15) << head;
        QTest::newRow("empty period") << QDate(2026, 10, 1) << QDate(2026, 10, 31) << head;
    }
    void detailFile()
    {
        QFETCH(QDate, d1);
        QFETCH(QDate, d2);
        QFETCH(QByteArray, bytes);
        QCOMPARE(MingXiWenJian(QiJianJieSuan(*dm, d1, d2, QString(), "11", "430102")), bytes);
    }

    // A line needs at least six tabs, since the number of fields is the number of tabs plus one.
    // The third field is the settlement id, which resultLines checks as S1.
    void resultLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error");
        QTest::newRow("six tabs: seven fields, the last empty") << QByteArray("P1\tMD1\tS1\tM1\t0\t0\t\r\n") << 1 << "";
        // The second line has no line end at all and must still be read, which is why two rows are
        // expected.
        QTest::newRow("extra fields ignored, BOM, LF only")
            << QByteArray("\xEF\xBB\xBFP1\tMD1\tS1\tM1\t0\t0\tx\ty\nP2\tMD2\tS2\tM2\t1\t0\tz") << 2 << "";
        QTest::newRow("blank line skipped") << QByteArray("P1\tMD1\tS1\tM1\t0\t0\t\r\n  \r\n\r\nP2\tMD2\tS2\tM2\t0\t0\t\r\n")
                                            << 2 << "";
        // The second line has five tabs and so six fields. The row before it is kept, the good
        // third line is not read, and the message counts lines from 1 and quotes the bad line.
        QTest::newRow("five tabs stop the reading")
            << QByteArray("P1\tMD1\tS1\tM1\t0\t0\t\r\nP2\tMD2\tS2\tM2\t0\t0\r\nP3\tMD3\tS3\tM3\t0\t0\t\r\n") << 1
            << "3202 交易下载的文件经TAB分割后不是规定的 7 列(解析得到6列)，解析失败。发生错误的第 2 行原文:\r\n"
               "P2\tMD2\tS2\tM2\t0\t0";
        QTest::newRow("empty text") << QByteArray() << 0 << "";
    }
    void resultLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, rows);
        QFETCH(QString, error);
        QList<TYiBaoDuiMingXiJieGuoHang> got;
        QString e;
        // The return value and the message must agree: false goes with a message, true with an
        // empty one. An empty text is a success with no rows, so the caller cannot take zero rows
        // for a failure.
        QCOMPARE(JieXiJieGuo(text, got, e), error.isEmpty());
        QCOMPARE(got.size(), rows);
        QCOMPARE(e, error);
        if (rows)
            QCOMPARE(got.first().setl_id, QStringLiteral("S1"));
    }

    // Storing an open period again replaces the earlier reconciliation under a new number; it does
    // not update the row in place. The detail rows in G_BK02_3202 must go with it, or they would
    // be left pointing at a number that no longer exists.
    void reconciliationStoredOncePerOpenPeriod()
    {
        QString error, rslt;
        reconcile(error, &rslt);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rslt, QStringLiteral("0")); // the fund agrees
        const QList<FakeYiBaoGateway::Call> calls3201 = gw->callsOf("3201");
        const TYbJson &sent = dataOf(calls3201.last().request);
        QCOMPARE(sent.find("medfee_sumamt")->textForm(), QStringLiteral("112.34"));
        QCOMPARE(sent.find("fixmedins_setl_cnt")->toJson(), QStringLiteral("4"));
        fb::DataSet r = dm->Query("SELECT ZONGZHANGDANJUHAO, MEDFEE_SUMAMT, FUND_PAY_SUMAMT, ACCT_PAY, CASH_PAYAMT, "
                                  "FIXMEDINS_SETL_CNT, STMT_BEGNDATE, STMT_ENDDATE, SHIFOUYIQINGSUAN FROM G_BK02_3201");
        QCOMPARE(r.rowCount(), 1);
        const qint64 first = r.value(0, 0).toLongLong();
        QCOMPARE(r.value(0, 1).value<Decimal>().toString(2), QStringLiteral("112.34"));
        QCOMPARE(r.value(0, 4).value<Decimal>().toString(2), QStringLiteral("42.34"));
        QCOMPARE(r.value(0, 5).toInt(), 4);
        QCOMPARE(r.value(0, "STMT_ENDDATE").toDate(), QDate(2026, 12, 31));
        QCOMPARE(count("SELECT COUNT(*) FROM G_BK02_3202"), 2); // S1 and S8: not cancelled, not reversed

        reconcile(error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        r = dm->Query("SELECT ZONGZHANGDANJUHAO FROM G_BK02_3201");
        QCOMPARE(r.rowCount(), 1);
        const qint64 second = r.value(0, 0).toLongLong();
        QVERIFY(second > first);
        // This count and the next one work together: two details under the new number, and two in
        // the whole table, prove that the first reconciliation's details were removed.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM G_BK02_3202 WHERE ZONGZHANGDANJUHAO = %1").arg(second)), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM G_BK02_3202"), 2);

        // after the payment the period is locked: asked all the same, nothing stored
        QVERIFY(YiBaoDuiZhang_HuiKuanDengJi(*dm, testsupport::signedIn(1), second, QDate(2027, 1, 20), Decimal::of("70"), Decimal::fromInt(0),
                                            QStringLiteral(" 无扣款 "), error));
        reconcile(error);
        QCOMPARE(error, YiBaoDuiZhang_YiHuiKuanTiShi());
        // Two stored reconciliations and the refused one make three requests. The payment lock is
        // therefore applied when storing, not before asking the fund.
        QCOMPARE(gw->callsOf("3201").size(), 3);
        QCOMPARE(dm->Query("SELECT ZONGZHANGDANJUHAO FROM G_BK02_3201").value(0, 0).toLongLong(), second);
        QCOMPARE(count("SELECT COUNT(*) FROM G_BK02_3202"), 2);
    }

    // The fault hits the first 3201 only, so the second reconcile gets a normal answer. A refused
    // request leaves no row, whereas a verdict of "1" is a result and not an error: error stays
    // empty and the row is stored.
    void reconciliationRefusedStoresNothing()
    {
        gw->addFault("3201", 1, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        QString error;
        reconcile(error);
        QVERIFY2(error.startsWith("【医保接口】调用3201 进行对总账返回错误，接口返回的错误信息是:\r\n"), qPrintable(error));
        QCOMPARE(count("SELECT COUNT(*) FROM G_BK02_3201"), 0);
        // totals that do not agree are stored all the same, with the fund's verdict shown
        fund->settlements.removeFirst();
        QString rslt;
        reconcile(error, &rslt);
        QVERIFY(error.isEmpty());
        QCOMPARE(rslt, QStringLiteral("1"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_BK02_3201"), 1);
    }

    // Besides the refusal, this fixes how the values are stored: the payment day as midnight of
    // that date, and the remark without its surrounding blanks.
    void paymentRegistration()
    {
        QString error;
        reconcile(error);
        const qint64 no = dm->Query("SELECT ZONGZHANGDANJUHAO FROM G_BK02_3201").value(0, 0).toLongLong();
        // a payment without deduction is registered; the second registration is refused
        QVERIFY2(YiBaoDuiZhang_HuiKuanDengJi(*dm, testsupport::signedIn(1), no, QDate(2027, 1, 20), Decimal::of("70.5"), Decimal::fromInt(0),
                                             QStringLiteral(" 备注 "), error),
                 qPrintable(error));
        const fb::DataSet r = dm->Query("SELECT SHIFOUYIQINGSUAN, QINGSUANHUIKUANSHIJIAN, QINGSUANHUIKUANJINE, "
                                        "QINGSUANKOUKUANJINE, QINGSUANKOUKUANBEIZHU FROM G_BK02_3201");
        QVERIFY(r.value(0, 0).toBool());
        QCOMPARE(r.value(0, 1).toDateTime(), QDateTime(QDate(2027, 1, 20), QTime(0, 0)));
        QCOMPARE(r.value(0, 2).value<Decimal>().toString(2), QStringLiteral("70.50"));
        QCOMPARE(r.value(0, 3).value<Decimal>().toString(2), QStringLiteral("0.00"));
        QCOMPARE(r.value(0, 4).toString(), QStringLiteral("备注"));
        QVERIFY(!YiBaoDuiZhang_HuiKuanDengJi(*dm, testsupport::signedIn(1), no, QDate(2027, 1, 21), Decimal::of("1"), Decimal::of("2"),
                                             QString(), error));
        QCOMPARE(error, QStringLiteral("操作失败!"));
        // The refused call passed 1 and 2 as amounts, so 70.50 still standing shows that it
        // changed nothing.
        QCOMPARE(dm->Query("SELECT QINGSUANHUIKUANJINE FROM G_BK02_3201").value(0, 0).value<Decimal>().toString(2),
                 QStringLiteral("70.50"));
    }

    // Takes one application through its life: submitted, refused as a duplicate, revoked,
    // submitted again. evt still holds EVT1 when the duplicate is tried, so its being empty
    // afterwards shows that a refusal clears it.
    void clearingApplication()
    {
        QString evt;
        QString msg = apply(evt);
        QCOMPARE(evt, QStringLiteral("EVT1"));
        QCOMPARE(msg, QStringLiteral("调用3203交易 清算申请提交成功,返回的机构清算申请事件ID是:EVT1"));
        const QList<FakeYiBaoGateway::Call> calls3203 = gw->callsOf("3203");
        const TYbJson &sent = dataOf(calls3203.last().request);
        QCOMPARE(sent.find("psntime")->toJson(), QStringLiteral("4"));
        QCOMPARE(sent.find("clr_way")->textForm(), QStringLiteral("1"));
        QCOMPARE(sent.find("med_sumfee")->textForm(), sent.find("fund_appy_sum")->textForm());
        fb::DataSet r = dm->Query("SELECT CLR_YM, CLR_CNT, MEDFEE_SUMAMT, OPTINS_PAY_SUMAMT, CASH_PAYAMT, BEGNTIME, "
                                  "ENDTIME, CLR_APPY_EVT_ID, SHIFOUCHEXIAO, CHEXIAOZHESN, MINGXIJILUSN "
                                  "FROM G_BA02_QINGSUANSHENQING");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("202612"));
        QCOMPARE(r.value(0, 1).toInt(), 4);
        // 60.00 from the fund and 10.00 from the account. Cash is kept in its own column and is
        // not part of this sum.
        QCOMPARE(r.value(0, 3).value<Decimal>().toString(2), QStringLiteral("70.00")); // fund + account
        QCOMPARE(r.value(0, 4).value<Decimal>().toString(2), QStringLiteral("42.34"));
        // The end is stored as midnight at the start of the last day, although settlements later
        // that day belong to the period. Code that compares against ENDTIME has to allow for the
        // whole day.
        QCOMPARE(r.value(0, 6).toDateTime(), QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        // -1 stands for no revoking operator yet; the revocation below replaces it with 7.
        QCOMPARE(r.value(0, 9).toLongLong(), -1);

        // the same month, types and agency: refused before anything is sent
        msg = apply(evt);
        QVERIFY(evt.isEmpty());
        QCOMPARE(msg, YiBaoQingSuan_ChongFuTiShi());
        QCOMPARE(gw->callsOf("3203").size(), 1);

        // revoked at the platform and here, the month can be applied for again
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString error;
        // Revoking takes two calls, first at the platform and then in the clinic's table. The
        // platform call does not mark the local row, as the next call still reports a change. The
        // platform goes first because it may refuse, as it does for EVT2 below, and then the local
        // application must stay in force.
        QVERIFY2(yb.QingSuanShenQingCheXiao("EVT1", error), qPrintable(error));
        bool changed = false;
        const qint64 id = r.value(0, 10).toLongLong();
        QVERIFY(YiBaoQingSuan_CheXiao(*dm, testsupport::signedIn(7), id, changed, error));
        QVERIFY(changed);
        // Revoking again returns true, since it is not an error; only changed tells the caller
        // that nothing was done. The operator therefore stays 7 and does not become 8.
        QVERIFY(YiBaoQingSuan_CheXiao(*dm, testsupport::signedIn(8), id, changed, error));
        QVERIFY(!changed); // revoked once; the second leaves the first revocation
        QCOMPARE(dm->Query("SELECT CHEXIAOZHESN FROM G_BA02_QINGSUANSHENQING").value(0, 0).toLongLong(), 7);
        apply(evt);
        QCOMPARE(evt, QStringLiteral("EVT2"));

        // an event the fund accepted cannot be revoked
        fund->accepted.insert("EVT2");
        QVERIFY(!yb.QingSuanShenQingCheXiao("EVT2", error));
        QCOMPARE(error, QStringLiteral("【医保接口】调用3204清算申请撤销返回错误，接口返回的错误信息是:\r\n"
                                       "清算申请已受理,不能撤销"));
    }

    void clearingRefusedStoresNothing()
    {
        gw->addFault("3203", 1, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        QString evt;
        const QString msg = apply(evt);
        QVERIFY(evt.isEmpty());
        QVERIFY2(msg.startsWith("【医保接口】调用3203 提交清算申请返回错误，接口返回的错误信息是:\r\n"), qPrintable(msg));
        QCOMPARE(count("SELECT COUNT(*) FROM G_BA02_QINGSUANSHENQING"), 0);
    }

    // YiBaoJieSuan_YiRuQingSuan returns true when the settlement is locked and puts the reason in
    // why. The lock follows from a standing application or a paid reconciliation whose period,
    // insurance type, clearing type and agency cover the settlement, so it ends by itself when the
    // application is revoked.
    void settlementsInClearingAreLocked()
    {
        QString why;
        QVERIFY(!YiBaoJieSuan_YiRuQingSuan(*dm, "S1", why));
        QString evt;
        apply(evt);
        QVERIFY(YiBaoJieSuan_YiRuQingSuan(*dm, "S8", why)); // the last minute of the month
        QVERIFY2(why.contains("医保撤单退费") && why.contains("EVT1"), qPrintable(why));
        // the settlement query window's reversal goes through the same refusal, before and inside
        QCOMPARE(YiBaoJieSuanDan_ChongZhengJuJue(*dm, "S8"), why);
        {
            QString rerror;
            QVERIFY(!YiBaoJieSuanDan_ChongZheng(*dm, testsupport::signedIn(1), "S8", rerror));
            QCOMPARE(rerror, why);
            // COALESCE reads a null flag as not reversed, so the check holds whether the column
            // was never set or is false.
            QVERIFY(!dm->Query("SELECT COALESCE(CHONGZHENG_SHIFOUCHONGZHENG, FALSE) FROM G_BA02_A2207A WHERE SETL_ID = 'S8'")
                         .value(0, 0).toBool());
        }
        QVERIFY(!YiBaoJieSuan_YiRuQingSuan(*dm, "S5", why)); // next month
        QVERIFY(!YiBaoJieSuan_YiRuQingSuan(*dm, "S4", why)); // another insurance type
        bool changed = false;
        QString error;
        YiBaoQingSuan_CheXiao(*dm, testsupport::signedIn(1),
                              dm->Query("SELECT MINGXIJILUSN FROM G_BA02_QINGSUANSHENQING").value(0, 0).toLongLong(),
                              changed, error);
        QVERIFY(!YiBaoJieSuan_YiRuQingSuan(*dm, "S1", why));
        // an open reconciliation does not lock; a paid one does
        reconcile(error);
        QVERIFY(!YiBaoJieSuan_YiRuQingSuan(*dm, "S1", why));
        QVERIFY(YiBaoDuiZhang_HuiKuanDengJi(*dm, testsupport::signedIn(1), dm->Query("SELECT ZONGZHANGDANJUHAO FROM G_BK02_3201").value(0, 0).toLongLong(),
                                            QDate(2027, 1, 20), Decimal::of("70"), Decimal::of("1"), QString(), error));
        QVERIFY(YiBaoJieSuan_YiRuQingSuan(*dm, "S1", why));
        QVERIFY2(why.contains("医保撤单退费"), qPrintable(why));
    }

    // Follows the exchange end to end: the clinic's file is uploaded, the fund compares it with
    // its own settlements, and the result is downloaded, parsed and completed for display. The
    // exchange takes no insurance type, so it covers all types, with five records and 145.67 and
    // not the 112.34 of type 310.
    void detailReconciliation()
    {
        // the fund also holds a settlement the clinic does not
        FundSettlement x;
        x.setl_id = "FX";
        x.mdtrt_id = "MDX";
        x.psn_no = "PX";
        x.psn_name = QStringLiteral("外院病人");
        x.certno = "430105199001010011";
        x.setl_time = QDateTime(QDate(2026, 12, 5), QTime(9, 30));
        x.medfee = Decimal::of("66.60");
        fund->settlements << x;
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        TYiBaoQiJianHeJi h;
        QList<TYiBaoDuiMingXiJieGuoHang> rows;
        QString error;
        QVERIFY2(yb.DuiMingXiZhang(QDate(2026, 12, 1), QDate(2026, 12, 31), "11", "430102", h, rows, error),
                 qPrintable(error));
        // The order is fixed by the data: 9101 uploads the file and yields its number UP1, 3202
        // refers to that number, and 9102 fetches the result that 3202 names.
        QCOMPARE(journal(), QStringList({"9101", "3202", "9102"}));
        QCOMPARE(fund->lastUploadText(), MingXiWenJian(QiJianJieSuan(*dm, QDate(2026, 12, 1), QDate(2026, 12, 31),
                                                                     QString(), "11", "430102")));
        const QList<FakeYiBaoGateway::Call> calls3202 = gw->callsOf("3202");
        const TYbJson &sent = dataOf(calls3202.last().request);
        QCOMPARE(sent.find("file_qury_no")->textForm(), QStringLiteral("UP1"));
        QCOMPARE(sent.find("fixmedins_setl_cnt")->toJson(), QStringLiteral("5"));
        QCOMPARE(sent.find("medfee_sumamt")->toJson(), QStringLiteral("145.67"));
        QCOMPARE(gw->callsOf("3202").last().head("insuplc_admdvs"), THuNanYB::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA);
        QStringList ids;
        for (const auto &r : rows)
            ids << r.setl_id;
        // S4 stands before S8 here although the uploaded file has them the other way round, so
        // rows must be matched by settlement id and not by position.
        QCOMPARE(ids, QStringList({"S1", "S2", "C2", "S4", "S8", "FX"}));

        QStringList errors;
        // BuQuanJieGuo fills each row from the clinic's own settlements and asks the platform with
        // 5203 for the rest. A failed query is collected in errors and does not stop the run: C2
        // fails and keeps a placeholder name, and FX after it is still filled in.
        const QList<TYiBaoDuiMingXiXianShiHang> shown =
            BuQuanJieGuo(yb, *dm, QDate(2026, 12, 1), QDate(2026, 12, 31), rows, errors);
        // one 5203 per settlement the clinic does not hold: the cancellation's id and FX
        QStringList asked;
        for (const auto &c : gw->callsOf("5203"))
            asked << dataOf(c.request).find("setl_id")->textForm();
        QCOMPARE(asked, QStringList({"C2", "FX"}));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith("【医保接口】调用5203获取个人结算信息返回错误，接口返回的错误信息是:\r\n"));
        QCOMPARE(shown.at(0).psn_name, QStringLiteral("病人1"));
        QCOMPARE(shown.at(0).medfee_sumamt.toString(2), QStringLiteral("100.00"));
        QCOMPARE(shown.at(2).psn_name, QStringLiteral("本机软件无"));
        QCOMPARE(shown.at(5).psn_name, QStringLiteral("外院病人"));
        QCOMPARE(shown.at(5).medfee_sumamt.toString(2), QStringLiteral("66.60"));
        QCOMPARE(shown.at(5).setl_time, x.setl_time);
        // RecNumber counts from 1, so the row at index 5 has number 6.
        QCOMPARE(shown.at(5).RecNumber, 6);
    }

    void detailResultFaults_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("start");
        // The second line has four tabs and so five fields. The good line before it is still
        // handed over, which is why one row is expected although the call fails.
        QTest::newRow("short line") << FakeYiBaoGateway::zipText("P1\tMD1\tS1\tM1\t0\t0\t\r\nP2\tMD2\tS2\tM2\t0\r\n",
                                                                 "r.txt")
                                    << 1 << "3202 交易下载的文件经TAB分割后不是规定的 7 列(解析得到5列)";
        QTest::newRow("not a zip") << QByteArray("<html>busy</html>") << 0
                                   << "【HIS】对下载的医保局返回的对账明细结果Zip文件解压缩失败,错误信息是:";
        QTest::newRow("entry name with a path is never used")
            << FakeYiBaoGateway::zipText("P1\tMD1\tS1\tM1\t0\t0\t\r\n", "../../etc/evil.txt") << 1 << "";
    }
    void detailResultFaults()
    {
        QFETCH(QByteArray, result);
        QFETCH(int, rows);
        QFETCH(QString, start);
        // From here the fund hands out the given bytes instead of a result worked out from its
        // settlements.
        fund->useResult = true;
        fund->result = result;
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        TYiBaoQiJianHeJi h;
        QList<TYiBaoDuiMingXiJieGuoHang> got;
        QString error;
        QCOMPARE(yb.DuiMingXiZhang(QDate(2026, 12, 1), QDate(2026, 12, 31), "11", "430102", h, got, error),
                 start.isEmpty());
        // Only the start of the message is compared, since it goes on with text that differs from
        // case to case, such as the unzip error or the quoted line.
        QVERIFY2(start.isEmpty() ? error.isEmpty() : error.startsWith(start), qPrintable(error));
        QCOMPARE(got.size(), rows);
    }

    // Needs a real server, because two connections have to block each other on the same row. A
    // third connection observes, as A is inside its transaction and B is stuck in its insert.
    void twoWorkstationsStoreOnePeriod()
    {
        testsupport::ServerDatabase srv;
        if (!srv.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        TMyDataModule a, b;
        a.Connect(srv.params());
        // B waits as long as it takes, so it is still waiting when A commits
        fb::ConnectParams patient = srv.params();
        patient.lockTimeoutSeconds = 600;
        b.Connect(patient);
        const qint64 attachmentB = testsupport::attachmentId(b.FDConnection_MainFireBird());
        auto observer = srv.connect();
        insertSettlements(a);
        const TYiBaoDuiZhangQiJian q{"310", "11", "430102", QDate(2026, 12, 1), QDate(2026, 12, 31)};
        const TYiBaoQiJianHeJi h = HeJi(QiJianJieSuan(a, q.d1, q.d2, q.insutype, q.clr_type, q.setl_optins));
        qint64 noA = 0, noB = 0;
        bool okB = false;
        QString errA, errB;
        std::thread other;
        // Read by the main thread while B is still running, so it has to be atomic. okB, noB and
        // errB are plain variables and may be read only after the join.
        std::atomic<bool> doneB{false};
        bool waited = false;
        // A stores and holds its transaction open until B, storing the same period, waits for
        // A's row of the period
        QVERIFY(a.RunOperation([&] {
            if (!YiBaoDuiZhang_CunChu(a, testsupport::signedIn(1), q, h, noA, errA))
                throw OperationError(errA);
            // B is started only after A has stored its row, so B is the one that has to wait. It
            // must not be joined inside this operation: A would not commit until B had finished,
            // and B cannot finish until A commits.
            other = std::thread([&] {
                okB = YiBaoDuiZhang_CunChu(b, testsupport::signedIn(2), q, h, noB, errB);
                doneB = true;
            });
            // The wait also ends if B finishes early. B being done means that it never had to wait
            // for A, so waited is then false.
            waited = testsupport::waitUntilBlocked(*observer, attachmentB, QStringLiteral("INSERT INTO G_BK02_3201"),
                                                   [&] { return doneB.load(); })
                && !doneB;
        }));
        // A has committed by now, so B can go on. The join comes before the checks because a
        // failing check leaves the function, and destroying a thread that is still joinable ends
        // the program.
        other.join();
        QVERIFY2(waited, "B did not wait for A's row of the period");
        QVERIFY2(okB, qPrintable(errB));
        const fb::DataSet r = a.Query("SELECT ZONGZHANGDANJUHAO, CAOZUOYUANSN FROM G_BK02_3201");
        QCOMPARE(r.rowCount(), 1);
        // The row that remains is B's: once A has committed, B finds an open reconciliation for
        // the period and replaces it, details included.
        QCOMPARE(r.value(0, 0).toLongLong(), noB);
        QCOMPARE(a.Query("SELECT COUNT(*) FROM G_BK02_3202 WHERE ZONGZHANGDANJUHAO = :Z", {{"Z", noB}}).value(0, 0).toInt(),
                 2);
        QCOMPARE(a.Query("SELECT COUNT(*) FROM G_BK02_3202").value(0, 0).toInt(), 2);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class, for the slots to be found.
QTEST_MAIN(TestYbjkDuiZhang)
#include "tst_ybjk_duizhang.moc"
