// The outpatient settlement sequence against the stand-in gateway, asserting what was sent
// and what the database holds: pre-settlement and its undoing, settlement with its pending
// reversal row, a lost or unreadable answer reversed at once, a refused reversal worked off
// later, the local recording all or nothing, one settlement per bill whatever the sessions
// (and two workstations on the loopback server), and a process killed between the answer
// and the commit.
#include "JieSuanFixture.h"
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "tests/support/SignedIn.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <thread>

using testsupport::FakeYiBaoGateway;
using Fault = FakeYiBaoGateway::Fault;
using namespace jiesuanfixture;

namespace {

// Runs outpatient settlement from pre-settlement to local recording against a fake gateway and a
// real Firebird database. Session builds and registers the surroundings, preSettle obtains the
// visit and the amounts, and settle passes both on to the 2207 call and the recording. The tests
// then compare three things: the calls in the gateway's journal, the settlements still standing
// there, and the rows in the database. The thread running through them is the pending row in
// G_BA02_A2207A_2601, which marks a settlement whose outcome is not yet secured. The executable
// also serves as its own child process for the crash test.
const QString kArea = QStringLiteral("430102"); // the stand-in's person's enrolment in force
const QString kPsn = FakeYiBaoGateway::Person().psn_no;

// One workstation's surroundings: data module, settings in a temporary directory, and gateway.
// Code under test reaches the first two through globals, so one Session at a time can be in force
// within a process.
struct Session {
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TIniCfgDataModule> ini;
    std::unique_ptr<FakeYiBaoGateway> gw;

    explicit Session(const fb::ConnectParams &params, bool withBill)
    {
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(params);
        SetMyDataModule(dm.get());
        dir = std::make_unique<QTemporaryDir>();
        ini = std::make_unique<TIniCfgDataModule>(nullptr, dir->path(), dir->path());
        // The global is a plain pointer and ini keeps ownership, so the destructor has to clear it
        // before releasing the object.
        IniCfgDataModule = ini.get();
        gw = std::make_unique<FakeYiBaoGateway>();
        gw->configure(*dm, *ini);
        gw->enableSettlement();
        // Three seconds keep the tests with lost answers short. The setting is static and outlives
        // this object, hence the reset to DefaultTimeoutMs in the destructor.
        THuNanYB::SheZhiChaoShiHaoMiao(3000);
        if (withBill)
            insertBill(*dm);
    }
    ~Session()
    {
        // The answer hook is static as well. Left in place, it would fire during the next test's
        // settlement.
        THuNanYB::SheZhiJieSuanDaAnHouGouZi(nullptr);
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        // Teardown runs against the order of construction, and each global is cleared before the
        // object it points to is destroyed.
        gw.reset();
        IniCfgDataModule = nullptr;
        ini.reset();
        dir.reset();
        SetMyDataModule(nullptr);
        dm.reset();
    }
};

// Returns the visit and the amounts through visit and pre, which the later settlement needs; the
// data sets and the detail list are dropped. The fixed arguments must agree with those in
// params(), since both describe the same visit.
bool preSettle(THuNanYB &yb, _Rec_2201Out &visit, _Rec_2206_Out &pre, QString &error, qint64 bill = kBill,
               const QString &area = kArea)
{
    fb::DataSet danJu, mingXi;
    QList<_Rec_2206_Out_setldetail> detail;
    return yb.MenZhen_YuJieSuan(danJu, mingXi, int(bill), kPsn, area, "02", "430105198005060012", "310", "11", "", "",
                                "01", "1", "1", visit, pre, detail, error);
}

// Builds the settlement request from what pre-settlement returned. The bill is fixed to kBill, so
// a visit pre-settled for another bill number cannot be settled through this helper.
TMenZhenJieSuanCanShu params(const _Rec_2201Out &visit, const _Rec_2206_Out &pre)
{
    TMenZhenJieSuanCanShu p;
    p.shoufeidanjuhao = kBill;
    p.usersn = 1;
    p.bingrensn = kPatient;
    // The total comes from the platform's pre-settlement answer, not from the bill.
    p.zje = pre.medfee_sumamt;
    p.psn_no = kPsn;
    p.insuplc_admdvs = kArea;
    p.mdtrt_cert_type = "02";
    p.mdtrt_cert_no = "430105198005060012";
    p.xianzhong = "310";
    p.yiliaoleibie = "11";
    p.gerenjiesuanfangshi = "01";
    p.gerenzhanghushiyongbiaozhi = "1";
    p.yiyuanshenpibiaozhi = "1";
    p.mdtrt_id = visit.mdtrt_id;
    p.ipt_otp_no = visit.ipt_otp_no;
    // The trailing space is deliberate input: happyPath expects the recorded name without it.
    p.xm = QStringLiteral("张三 ");
    p.xb = QStringLiteral("男");
    p.exp_content = THuNanYB::JiuZhenKuoZhanXinXi();
    p.emp_name = QStringLiteral("长沙市芙蓉区卫生院");
    return p;
}

// Lists the call numbers in the order of the journal, so that one comparison covers which calls
// were made, their order, and that there were no others.
QStringList infnos(const FakeYiBaoGateway &gw)
{
    QStringList l;
    for (const auto &c : gw.journal())
        l << c.infno;
    return l;
}

qint64 count(TMyDataModule &dm, const QString &sql)
{
    return dm.Query(sql).value(0, 0).toLongLong();
}

// The child process of the crash test: settles the bill and is killed the moment the
// accepted answer has been read, before anything is committed.
int crashChild(const QString &dbPath)
{
    fb::ConnectParams p;
    p.mode = fb::ConnectParams::Mode::Embedded;
    p.database = dbPath;
    p.lockTimeoutSeconds = 3;
    // The parent has already put the bill into this file, so inserting it again is left out.
    Session s(p, false);
    THuNanYB yb;
    yb.JiaZaiJieKouPeiZhi();
    _Rec_2201Out visit;
    _Rec_2206_Out pre;
    QString error;
    if (!preSettle(yb, visit, pre, error))
        return 2;
    // SIGKILL cannot be caught, so no destructor, rollback or disconnect runs. The database is
    // left as a power failure of the workstation would leave it.
    THuNanYB::SheZhiJieSuanDaAnHouGouZi([] { std::raise(SIGKILL); });
    _Rec_2207_Out out;
    QList<_Rec_2207_Out_setldetail> detail;
    QString msgid, jilu;
    yb.MenZhen_JieSuan(testsupport::signedIn(1), params(visit, pre), out, detail, msgid, error, jilu);
    // An ordinary exit code, here or from the failed pre-settlement above, makes the parent's
    // CrashExit comparison fail, so a child that was not killed is noticed.
    return 4; // not reached
}

} // namespace

class TestYbjkJieSuan : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<Session> s;

    // The result and jilu answer different questions. True means the platform settled; a non-empty
    // jilu then means that the local recording failed. Tests have to look at both before they call
    // a settlement complete.
    bool settle(THuNanYB &yb, const _Rec_2201Out &visit, const _Rec_2206_Out &pre, QString &error, QString &jilu,
                QString *msgid = nullptr)
    {
        _Rec_2207_Out out;
        QList<_Rec_2207_Out_setldetail> detail;
        QString m;
        const bool ok = yb.MenZhen_JieSuan(testsupport::signedIn(1), params(visit, pre), out, detail, m, error, jilu);
        // Handed out on failure too, before the result is looked at.
        if (msgid)
            *msgid = m;
        // The follow-up step runs only when the settlement was both accepted and recorded.
        if (ok && jilu.isEmpty())
            yb.MenZhen_JieSuanHouXu(testsupport::signedIn(1), params(visit, pre), out);
        return ok;
    }
    // A NULL column becomes an empty string here, so isEmpty() covers an unsettled bill.
    QString billSetlId() { return s->dm->Query("SELECT YBJK_SETL_ID FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 77").value(0, 0).toString(); }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        // The session needs the parameters of the database, so it is created second and released
        // first in cleanup().
        s = std::make_unique<Session>(db->params(), true);
    }
    void cleanup()
    {
        s.reset();
        db.reset();
    }

    void happyPath()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QString error, jilu, msgid;
        QVERIFY2(preSettle(yb, visit, pre, error), qPrintable(error));
        QCOMPARE(infnos(*s->gw), (QStringList{"2201", "2203", "2204", "2206"}));
        // The checks on sent calls read the JSON that reached the gateway, so they cover the
        // written form of the numbers as well as their values.
        const auto lines = s->gw->callsOf("2204").value(0).input()->find("feedetail")->elements();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].find("feedetl_sn")->textForm(), QStringLiteral("771"));
        QCOMPARE(lines[1].find("det_item_fee_sumamt")->textForm(), QStringLiteral("20.0"));
        QCOMPARE(s->gw->callsOf("2204").value(0).input()->find("feedetail")->elements()[0].find("rxno")->textForm(),
                 QString()); // no order
        // 45.50 travels as 45.5: the trailing zero is dropped on the wire, while toString(2) below
        // shows both decimals.
        QCOMPARE(s->gw->callsOf("2206").value(0).input()->find("data")->find("medfee_sumamt")->textForm(),
                 QStringLiteral("45.5"));
        QCOMPARE(pre.medfee_sumamt.toString(2), QStringLiteral("45.50"));

        QVERIFY2(settle(yb, visit, pre, error, jilu, &msgid), qPrintable(error));
        QVERIFY2(jilu.isEmpty(), qPrintable(jilu));
        // The message id handed back must be the one in the 2207 header, because a reversal names
        // the settlement by it.
        QCOMPARE(s->gw->callsOf("2207").value(0).head("msgid"), msgid);
        QCOMPARE(s->gw->standingSettlements(), 1);
        TMyDataModule &dm = *s->dm;
        // The bill is split into an insured and a personal share: 27.30 + 4.55 = 31.85 is insured,
        // and 45.50 - 31.85 = 13.65 stays with the patient. The latter replaces the whole amount
        // in XJ_A2K3 too.
        const fb::DataSet bill = dm.Query("SELECT XJ_A1K1, XJ_A1K2, XJ_A2K1, XJ_A2K2, XJ_A2K3, YBJK_SETL_ID, "
                                          "YBJK_MDTRT_ID, YBJK_PSN_NAME FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 77");
        // fund 27.30 + account 4.55 of 45.50
        QCOMPARE(bill.value(0, 0).value<Decimal>().toString(2), QStringLiteral("31.85"));
        QCOMPARE(bill.value(0, 1).value<Decimal>().toString(2), QStringLiteral("31.85"));
        QCOMPARE(bill.value(0, 2).value<Decimal>().toString(2), QStringLiteral("13.65"));
        QCOMPARE(bill.value(0, 3).value<Decimal>().toString(2), QStringLiteral("13.65"));
        QCOMPARE(bill.value(0, 4).value<Decimal>().toString(2), QStringLiteral("13.65"));
        QCOMPARE(bill.value(0, 5).toString(), QStringLiteral("S1"));
        QCOMPARE(bill.value(0, 6).toString(), visit.mdtrt_id);
        const fb::DataSet row = dm.Query("SELECT MSGID, HIFDM_PAY, XM, IPT_OTP_NO, INSUTYPE, EMP_NAME, MEDFEE_SUMAMT "
                                         "FROM G_BA02_A2207A WHERE SETL_ID = 'S1'");
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.value(0, 0).toString(), msgid);
        QCOMPARE(row.value(0, 1).value<Decimal>().toString(2), QStringLiteral("0.50")); // from the answer
        QCOMPARE(row.value(0, 2).toString(), QStringLiteral("张三"));
        QCOMPARE(row.value(0, 3).toString(), QStringLiteral("77"));
        QCOMPARE(count(dm, "SELECT COUNT(*) FROM G_BA02_A2204 WHERE SETL_ID = 'S1'"), 2);
        // Once the settlement is recorded, its pending row is gone. A leftover would make the
        // check treat the bill as unresolved.
        QCOMPARE(count(dm, "SELECT COUNT(*) FROM G_BA02_A2207A_2601"), 0);
        QCOMPARE(count(dm, "SELECT COUNT(*) FROM G_BA02_A5204 WHERE SETL_ID = 'S1'"), 2);
        // year totals of the settled type only (the fake also answers a 390 total)
        const fb::DataSet year = dm.Query("SELECT CNT, MEDFEE_SUMAMT, HIFP_PAY, ACCT_PAY FROM G_BA02_A2207A_A1");
        QCOMPARE(year.rowCount(), 1);
        QCOMPARE(year.value(0, 0).toInt(), 3);
        QCOMPARE(year.value(0, 1).value<Decimal>().toString(2), QStringLiteral("812.40"));
        QCOMPARE(year.value(0, 2).value<Decimal>().toString(2), QStringLiteral("402.10"));
        // The fake gateway collects breaches of its protocol while it answers, so a call that
        // succeeded can still fail the test here.
        QVERIFY2(s->gw->violations().isEmpty(), qPrintable(s->gw->violations().join('\n')));
        // settled: the check refuses it
        QVERIFY(!yb.ShouFeiDanShangChuanQianJiaoYan(77, error));
    }

    // Each row breaks one step of pre-settlement and lists the complete call sequence expected.
    // Whatever was opened is undone backwards: 2205 for the details first, then 2202 for the
    // visit.
    void preSettlementUndone_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::addColumn<int>("fault"); // 0 refused, 1 connection lost
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("errorStart");
        // A refused registration opened no visit, so no undoing call may follow.
        QTest::newRow("2201 refused") << "2201" << 0 << QStringList{"2201"}
                                      << QStringLiteral("【医保接口】调用2201 进行医保挂号返回错误");
        // After a lost connection the caller cannot know what the platform kept. 2205 is therefore
        // sent although the 2204 upload was never reached.
        QTest::newRow("2203 lost") << "2203" << 1 << QStringList{"2201", "2203", "2205", "2202"}
                                   << QStringLiteral("【HIS】");
        QTest::newRow("2204 refused") << "2204" << 0 << QStringList{"2201", "2203", "2204", "2205", "2202"}
                                      << QStringLiteral("【医保接口】调用2204 进行门诊费用明细信息上传返回错误");
        QTest::newRow("2206 refused") << "2206" << 0
                                      << QStringList{"2201", "2203", "2204", "2206", "2205", "2202"}
                                      << QStringLiteral("【医保接口】调用2206 进行门诊预结算返回错误");
    }
    void preSettlementUndone()
    {
        QFETCH(QString, infno);
        QFETCH(int, fault);
        QFETCH(QStringList, sent);
        QFETCH(QString, errorStart);
        // A refusal is an answer with a negative infcode and a text; a lost connection gives no
        // answer at all. The two take different paths in the code under test and yield different
        // messages.
        if (fault == 0)
            s->gw->setHandler(infno, [](const FakeYiBaoGateway::Call &) {
                FakeYiBaoGateway::Answer a;
                a.infcode = -1;
                a.err_msg = QStringLiteral("拒绝");
                return a;
            });
        else
            s->gw->addFault(infno, 1, Fault::DropBefore);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QString error;
        QVERIFY(!preSettle(yb, visit, pre, error));
        QCOMPARE(infnos(*s->gw), sent);
        // Only the start is compared, because the text after it depends on the platform's answer
        // or on the network error.
        QVERIFY2(error.startsWith(errorStart), qPrintable(error));
        QCOMPARE(s->gw->openVisits(), 0);
        if (infno == "2201")
            QVERIFY(visit.mdtrt_id.isEmpty());
    }

    void preSettlementRefusals()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QString error;
        // Bill 99 does not exist. This case and the bill without detail lines below are turned
        // down locally, which the empty journal confirms.
        QVERIFY(!preSettle(yb, visit, pre, error, 99));
        QCOMPARE(error, QStringLiteral("收费单不存在，不能办理结算!"));
        s->dm->Execute("DELETE FROM G_AE23_A2");
        QVERIFY(!preSettle(yb, visit, pre, error));
        QCOMPARE(error, QStringLiteral("收费单没有明细内容，不能办理结算!"));
        QVERIFY(s->gw->journal().isEmpty());
        // the platform takes the area of the person's enrolment in force only
        insertBill(*s->dm, 78);
        // Bill 78 is needed because bill 77 has just lost its detail lines. The area 430199
        // differs from kArea, so this refusal comes from the platform and has to leave no visit
        // open.
        QVERIFY(!preSettle(yb, visit, pre, error, 78, "430199"));
        QVERIFY2(error.endsWith(QStringLiteral("参保地医保区划430199与人员参保信息不符")), qPrintable(error));
        QCOMPARE(s->gw->openVisits(), 0);
        // The undo call below receives an empty visit, without a visit id, so there is nothing to
        // cancel and the journal must not grow.
        const int sent = int(s->gw->journal().size());
        // pre-settling again undoes nothing by itself; the window undoes the first visit
        yb.MenZhen_CheXiaoZuiJinYuJieSuan(77, kArea, _Rec_2201Out());
        QCOMPARE(int(s->gw->journal().size()), sent);
    }

    // The answer is lost after the platform settled: reversed at once, the row marked.
    void lostAnswerReversed()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QString error, jilu, msgid;
        QVERIFY(preSettle(yb, visit, pre, error));
        // DropAfter cuts the connection after the platform has done its work, so a settlement
        // stands there that the caller knows nothing about.
        s->gw->addFault("2207", 1, Fault::DropAfter);
        QVERIFY(!settle(yb, visit, pre, error, jilu));
        QVERIFY2(error.startsWith(QStringLiteral("【HIS】")), qPrintable(error));
        // The id is taken from the journal because settle() failed and the test needs what was
        // really sent.
        const QString m = s->gw->callsOf("2207").value(0).head("msgid");
        QCOMPARE(s->gw->reversalsAsked(), QStringList{m});
        QCOMPARE(s->gw->standingSettlements(), 0);
        const fb::DataSet row = s->dm->Query("SELECT OMSGID, CHONGZHENG_SHIFOUCHONGZHENG, CHONGZHENG_CHONGZHENGZHESN, "
                                             "MEDFEE_SUMAMT FROM G_BA02_A2207A_2601");
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.value(0, 0).toString(), m);
        // A reversed row is marked and kept, not deleted, together with the user who reversed it;
        // 1 is the user signed in by settle().
        QVERIFY(row.value(0, 1).toBool());
        QCOMPARE(row.value(0, 2).toLongLong(), 1);
        QCOMPARE(row.value(0, 3).value<Decimal>().toString(2), QStringLiteral("45.50"));
        QVERIFY(billSetlId().isEmpty());
        // resolved: the bill may be settled again, with a new message id and a new row
        QVERIFY2(yb.ShouFeiDanShangChuanQianJiaoYan(77, error), qPrintable(error));
        QVERIFY2(settle(yb, visit, pre, error, jilu, &msgid), qPrintable(error));
        QVERIFY(msgid != m);
        // The lost settlement had already used up S1, so the second one receives S2. The same
        // visit serves again because the reversal released it.
        QCOMPARE(billSetlId(), QStringLiteral("S2"));
        QCOMPARE(s->gw->standingSettlements(), 1);
    }

    // The reversal is refused too: the row stays unmarked and the bill is refused until the
    // interrupted settlement is reversed.
    void lostAnswerReversalRefused()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QString error, jilu;
        QVERIFY(preSettle(yb, visit, pre, error));
        s->gw->addFault("2207", 1, Fault::DropAfter);
        // Every 2601 is refused from here on, until enableSettlement() is called again further
        // down.
        s->gw->setHandler("2601", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.infcode = -1;
            a.err_msg = QStringLiteral("系统繁忙");
            return a;
        });
        QVERIFY(!settle(yb, visit, pre, error, jilu));
        // The message reports the failed reversal instead of the lost connection, since that is
        // what still has to be dealt with.
        QCOMPARE(error, QStringLiteral("【医保接口】调用2601冲正错误，接口返回的错误信息是:\r\n系统繁忙"));
        QCOMPARE(s->gw->standingSettlements(), 1);
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE NOT CHONGZHENG_SHIFOUCHONGZHENG"), 1);
        QVERIFY(!yb.ShouFeiDanShangChuanQianJiaoYan(77, error));
        QVERIFY(error.endsWith(TYiBaoJiXianBan::DaiChongZhengTiShi()));
        const int sent = s->gw->journal().size();
        // settle() has its own guard and does not rely on the caller having run the check. Without
        // it a second 2207 could go out for a bill that may already be settled.
        QVERIFY(!settle(yb, visit, pre, error, jilu));
        QCOMPARE(error, TYiBaoJiXianBan::DaiChongZhengTiShi());
        QCOMPARE(s->gw->journal().size(), sent); // nothing sent
        // worked off later: the reversal goes through and the row is marked
        s->gw->enableSettlement();
        const QString m = s->gw->callsOf("2207").value(0).head("msgid");
        // Zero means success. This call deals with the platform alone; marking the row is the
        // separate step after it. Marked earlier, a reversal that then failed would release a bill
        // whose settlement still stands.
        QCOMPARE(yb.ChongZhengJiaoYi(kArea, kPsn, m, "2207", error), 0);
        QVERIFY(THuNanYB::MenZhen_XiuGaiYiChongZheng(testsupport::signedIn(7), Right::InsuranceInterruptedReversal, m));
        QCOMPARE(s->gw->standingSettlements(), 0);
        QVERIFY2(yb.ShouFeiDanShangChuanQianJiaoYan(77, error), qPrintable(error));
    }

    // A clear refusal differs from a lost answer: the platform has said that it settled nothing.
    // So the pending row is removed and no reversal is sent.
    void refusedSettlementLeavesNoRow()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QString error, jilu;
        QVERIFY(preSettle(yb, visit, pre, error));
        s->gw->setHandler("2207", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.infcode = -1;
            a.err_msg = QStringLiteral("余额不足");
            return a;
        });
        QVERIFY(!settle(yb, visit, pre, error, jilu));
        QCOMPARE(error, QStringLiteral("【医保接口】调用2207 进行门诊结算返回错误，接口返回的错误信息是:\r\n余额不足"));
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2207A_2601"), 0);
        QVERIFY(s->gw->callsOf("2601").isEmpty());
        QVERIFY(billSetlId().isEmpty());
    }

    void failedSignInSendsNothing()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QString error, jilu;
        QVERIFY(preSettle(yb, visit, pre, error));
        s->gw->presetSignIn(*s->dm, QString()); // the day's sign-in is due
        // The fault hits the sign-in that must precede the settlement. The failure comes before
        // any 2207, so neither a reversal nor a pending row may result.
        s->gw->addFault("9001", 1, Fault::InfcodeMinusOne);
        QVERIFY(!settle(yb, visit, pre, error, jilu));
        QVERIFY(!error.isEmpty());
        QVERIFY(s->gw->callsOf("2207").isEmpty());
        QVERIFY(s->gw->callsOf("2601").isEmpty());
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2207A_2601"), 0);
    }

    // A database failure while recording: nothing of the recording stays, the pending row
    // does, and the bill waits in the interrupted-settlement list instead of being settled
    // twice.
    void recordingFailureKeepsPendingRow()
    {
        // This row occupies settlement id S1. The platform hands out the same id, so the insert
        // made while recording collides and the database raises the error.
        s->dm->Execute("INSERT INTO G_BA02_A2207A (SHOUFEIDANJUHAO, SETL_ID, R_GUID, R_LASTMODIFYTIME) "
                       "VALUES (1, 'S1', 'g', CURRENT_TIMESTAMP)"); // the id the platform will answer
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QString error, jilu;
        QVERIFY(preSettle(yb, visit, pre, error));
        // True in spite of the failed recording, because the platform did accept the settlement;
        // the failure shows in jilu.
        QVERIFY(settle(yb, visit, pre, error, jilu));
        QVERIFY(!jilu.isEmpty());
        QVERIFY(billSetlId().isEmpty());
        // The detail rows must vanish together with the settlement row. A partial recording would
        // show details for a settlement that the bill does not carry.
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2204"), 0);
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE NOT CHONGZHENG_SHIFOUCHONGZHENG"), 1);
        QVERIFY(!yb.ShouFeiDanShangChuanQianJiaoYan(77, error));
    }

    // Two sessions pre-settle the bill; the first settles and records: the second is refused
    // before anything is sent, and the bill keeps the first settlement.
    void secondSessionRefused()
    {
        // Both objects share one database and one gateway and stand for two windows open on the
        // same bill, each with a visit of its own.
        THuNanYB a, b;
        a.JiaZaiJieKouPeiZhi();
        b.JiaZaiJieKouPeiZhi();
        _Rec_2201Out va, vb;
        _Rec_2206_Out pa, pb;
        QString error, jilu;
        QVERIFY2(preSettle(a, va, pa, error), qPrintable(error));
        QVERIFY2(preSettle(b, vb, pb, error), qPrintable(error));
        QVERIFY2(settle(a, va, pa, error, jilu), qPrintable(error));
        QVERIFY2(jilu.isEmpty(), qPrintable(jilu));
        QVERIFY(!settle(b, vb, pb, error, jilu));
        // The bill's stored settlement id stops the second session. Its own pre-settlement
        // succeeded earlier and cannot tell it about the other one.
        QCOMPARE(error, TYiBaoJiXianBan::YiJieSuanTiShi());
        QCOMPARE(s->gw->callsOf("2207").size(), 1);
        QCOMPARE(s->gw->standingSettlements(), 1);
        QCOMPARE(billSetlId(), QStringLiteral("S1"));
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2207A"), 1);
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2207A_2601"), 0);
        // while the first one's pending row stands, the second is refused as well
        s->dm->Execute("UPDATE G_AE23_A1 SET YBJK_SETL_ID = NULL WHERE SHOUFEIDANJUHAO = 77");
        // The settlement id was cleared just before, so this pending row is the only local reason
        // left for a refusal, and the error text must change accordingly.
        QVERIFY(THuNanYB::MenZhen_ZengJiaDaiChongZheng(testsupport::signedIn(1), "OM-A", "张三", "男", kPsn, va.mdtrt_id, "310", "11", kArea, 77, 1,
                                                       kPatient, pa.medfee_sumamt, QDateTime::currentDateTime()));
        QVERIFY(!settle(b, vb, pb, error, jilu));
        QCOMPARE(error, TYiBaoJiXianBan::DaiChongZhengTiShi());
        QCOMPARE(s->gw->callsOf("2207").size(), 1);
        // the platform itself settles a visit once
        s->dm->Execute("DELETE FROM G_BA02_A2207A_2601");
        // With both local marks removed the request does go out, and the platform's own rule of
        // one settlement per visit turns it down.
        QVERIFY(!settle(a, va, pa, error, jilu));
        QVERIFY2(error.endsWith(QStringLiteral("该就诊已办理结算，不能重复结算")), qPrintable(error));
        QCOMPARE(s->gw->standingSettlements(), 1);
    }

    // The recording never replaces a settlement id the bill already carries.
    void recordingKeepsTheBillsSettlement()
    {
        // S0 stands for a settlement recorded in the meantime. The recording is called directly,
        // since the guards in the normal sequence would stop before reaching it.
        s->dm->Execute("UPDATE G_AE23_A1 SET YBJK_SETL_ID = 'S0' WHERE SHOUFEIDANJUHAO = 77");
        _Rec_2201Out visit;
        visit.mdtrt_id = "MD9";
        _Rec_2206_Out pre;
        pre.medfee_sumamt = Decimal::of("45.50");
        _Rec_2207_Out out;
        out.setl_id = "S9";
        out.mdtrt_id = "MD9";
        out.psn_no = kPsn;
        out.medfee_sumamt = pre.medfee_sumamt;
        QString error;
        // The refusal covers the whole recording: S0 stays, and neither a settlement row nor
        // detail rows are left behind.
        QVERIFY(!THuNanYB::MenZhen_JiLuJieSuan(testsupport::signedIn(1), params(visit, pre), out, "M9", error));
        QCOMPARE(billSetlId(), QStringLiteral("S0"));
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2207A"), 0);
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2204"), 0);
    }

    // Two workstations write the pending row of one bill at once: the second waits for the
    // first one's bill row and then finds its pending row; only one 2207 could go out.
    void twoWorkstationsOnePendingRow()
    {
        // Two connections have to be open at the same time, so this test needs a server database
        // instead of the embedded one.
        testsupport::ServerDatabase srv;
        if (!srv.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        TMyDataModule a, b;
        a.Connect(srv.params());
        fb::ConnectParams patient = srv.params();
        // With a short lock timeout B could give up with a lock error before A commits. The test
        // wants B to wait, obtain the row and then see A's pending row.
        patient.lockTimeoutSeconds = 600; // still waiting when A commits
        b.Connect(patient);
        // Read before the thread starts, because the observer uses this id to recognise B's
        // blocked statement.
        const qint64 attachmentB = testsupport::attachmentId(b.FDConnection_MainFireBird());
        auto observer = srv.connect();
        insertBill(a);
        _Rec_2201Out visit;
        visit.mdtrt_id = "MD1";
        _Rec_2206_Out pre;
        pre.medfee_sumamt = Decimal::of("45.50");
        const TMenZhenJieSuanCanShu p = params(visit, pre);
        const QDateTime t = QDateTime::currentDateTime();
        QString refusalA, refusalB;
        // The starting values are those that fail the test: if B never got to run, okB would still
        // be true and the check below would catch it.
        bool okA = false, okB = true, waited = false;
        std::atomic<bool> doneB{false};
        std::thread other;
        // A's hold on the bill row lasts until this operation commits, which happens after the
        // lambda returns. B is therefore started inside it, once A has written its row.
        QVERIFY(a.RunOperation([&] {
            okA = THuNanYB::MenZhen_ZengJiaDaiChongZheng(a, testsupport::signedIn(1), p, "OM-A", t, refusalA);
            other = std::thread([&] {
                okB = THuNanYB::MenZhen_ZengJiaDaiChongZheng(b, testsupport::signedIn(1), p, "OM-B", t, refusalB);
                doneB = true;
            });
            // Waits until the observer sees B blocked in a statement containing WITH LOCK. The
            // callback ends the wait early if B has already finished, which means that it was not
            // held up.
            waited = testsupport::waitUntilBlocked(*observer, attachmentB, QStringLiteral("WITH LOCK"),
                                                   [&] { return doneB.load(); })
                && !doneB;
        }));
        // The join has to come after the commit. Inside the operation A would wait for B while B
        // waits for A's lock, until B's lock timeout ran out.
        other.join();
        QVERIFY2(okA, qPrintable(refusalA));
        QVERIFY2(waited, "B did not wait for A's hold on the bill");
        QVERIFY(!okB);
        QCOMPARE(a.Query("SELECT OMSGID FROM G_BA02_A2207A_2601").rowCount(), 1);
        QCOMPARE(a.Query("SELECT OMSGID FROM G_BA02_A2207A_2601").value(0, 0).toString(), QStringLiteral("OM-A"));
    }

    // An accepted 2207 whose settlement id, visit id or person number is null or the text
    // NULL cannot be recorded or cancelled later: reversed at once, nothing recorded.
    void unreadableKeyReversed_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("fault");
        // Three members with two faults each give six rows. The fault travels as an int because
        // the column is declared that way.
        for (const char *m : {"setl_id", "mdtrt_id", "psn_no"}) {
            QTest::addRow("%s null", m) << QString::fromLatin1(m) << int(Fault::NullMember);
            QTest::addRow("%s NULL text", m) << QString::fromLatin1(m) << int(Fault::NullText);
        }
    }
    void unreadableKeyReversed()
    {
        QFETCH(QString, member);
        QFETCH(int, fault);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QString error, jilu;
        QVERIFY(preSettle(yb, visit, pre, error));
        // The platform settles normally and only the named member of the answer is spoiled, so a
        // settlement really stands and has to be taken back.
        s->gw->addFault("2207", 1, Fault(fault), "output.setlinfo." + member);
        QVERIFY(!settle(yb, visit, pre, error, jilu));
        // The message must name the unreadable member; the general error text would not show which
        // key was missing.
        QVERIFY2(error.contains(member), qPrintable(error));
        const QString m = s->gw->callsOf("2207").value(0).head("msgid");
        QCOMPARE(s->gw->reversalsAsked(), QStringList{m});
        QCOMPARE(s->gw->standingSettlements(), 0);
        QVERIFY(billSetlId().isEmpty());
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2207A"), 0);
        // The pending row stays as a reversed one, as it does after a lost answer, and therefore
        // does not block the bill.
        QCOMPARE(count(*s->dm, "SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE CHONGZHENG_SHIFOUCHONGZHENG"), 1);
        QVERIFY(s->gw->callsOf("5204").isEmpty());
    }

    // The amount sent in 2206 and 2207 is rounded to cents, half away from zero on both sides.
    void amountRounding_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("cents");
        QTest::newRow("half up") << "1.005" << "1.01";
        QTest::newRow("negative half") << "-1.005" << "-1.01";
        // The sign must not decide the direction: -1.004 lies below the half and goes to -1.00,
        // while -1.005 goes away from zero to -1.01.
        QTest::newRow("negative below half") << "-1.004" << "-1.00";
        QTest::newRow("negative above half") << "-1.0051" << "-1.01";
        QTest::newRow("small negative half") << "-0.005" << "-0.01";
        // As a binary double 2.675 is slightly less than its written value and would round to
        // 2.67. Decimal arithmetic keeps the exact half and gives 2.68.
        QTest::newRow("binary trap") << "2.675" << "2.68";
        QTest::newRow("exact") << "45.5" << "45.50";
    }
    void amountRounding()
    {
        QFETCH(QString, x);
        QFETCH(QString, cents);
        QCOMPARE(THuNanYB::JinE_QuZhengDaoFen(*Decimal::parse(x)).toString(2), cents);
    }

    void killedBeforeCommit()
    {
        const QString path = db->path();
        // Closes this process's connection so that the child can open the file. The database
        // object itself stays alive, as it owns the file that is inspected afterwards.
        s.reset(); // the embedded file is the child's now
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same executable again; main() recognises the two arguments and runs
        // crashChild() instead of the tests.
        child.start(QCoreApplication::applicationFilePath(), {"--crash-child", path});
        QVERIFY(child.waitForFinished(60000));
        // Ending by a signal counts as CrashExit. A child that returned 2 or 4 ended normally and
        // fails here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        fb::ConnectParams p = db->params();
        TMyDataModule dm;
        dm.Connect(p);
        SetMyDataModule(&dm);
        // The pending row survives because it was committed before the 2207 was sent. If it shared
        // a transaction with the recording, the kill would erase the only local trace of the
        // settlement.
        QCOMPARE(count(dm, "SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE SHOUFEIDANJUHAO = 77 AND NOT "
                           "CHONGZHENG_SHIFOUCHONGZHENG"),
                 1);
        QCOMPARE(count(dm, "SELECT COUNT(*) FROM G_BA02_A2207A"), 0);
        QCOMPARE(count(dm, "SELECT COUNT(*) FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 77 AND YBJK_SETL_ID IS NULL"), 1);
        TYiBaoJiXianBan jk;
        QString error;
        QVERIFY(!jk.ShouFeiDanShangChuanQianJiaoYan(77, error));
        // The module is a local variable and no Session is left to unregister it, so the global
        // must be cleared before the function returns.
        SetMyDataModule(nullptr);
    }

    // The insured share is hj * ins / total rounded to cents, and the personal share is the
    // remainder. In the first row 120.00 * 70 / 100 = 84.00, which leaves 36.00.
    void split_data()
    {
        QTest::addColumn<QString>("hj");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("ins");
        QTest::addColumn<QString>("a1k1");
        QTest::addColumn<QString>("a2k1");
        QTest::newRow("proportional") << "120.00" << "100.00" << "70.00" << "84.00" << "36.00";
        QTest::newRow("zero total") << "0.00" << "0.00" << "0.00" << "0.00" << "0.00";
        // A total of zero allows no division, so nothing counts as insured and the patient carries
        // the full 12.00.
        QTest::newRow("zero total, bill not zero") << "12.00" << "0.00" << "0.00" << "0.00" << "12.00";
        // rounded apart, 0.005 and 0.005 would both become 0.01 and add up to 0.02
        QTest::newRow("thirds") << "10.00" << "3.00" << "1.00" << "3.33" << "6.67";
        // 0.01 * 1 / 2 = 0.005 rounds up to 0.01, and the remainder is 0.00, not a second 0.01.
        QTest::newRow("both halves up") << "0.01" << "2.00" << "1.00" << "0.01" << "0.00";
        QTest::newRow("half cent exactly") << "20.10" << "2.00" << "1.00" << "10.05" << "10.05";
        QTest::newRow("all insured") << "45.50" << "45.50" << "45.50" << "45.50" << "0.00";
    }
    void split()
    {
        QFETCH(QString, hj);
        QFETCH(QString, total);
        QFETCH(QString, ins);
        QFETCH(QString, a1k1);
        QFETCH(QString, a2k1);
        Decimal x, y;
        THuNanYB::JieSuanFenZhang(*Decimal::parse(hj), *Decimal::parse(total), *Decimal::parse(ins), x, y);
        QCOMPARE(x.toString(2), a1k1);
        QCOMPARE(y.toString(2), a2k1);
        // The rule behind all the rows: the two shares add up to the bill exactly, whatever the
        // rounding does.
        QCOMPARE((x + y).toString(2), Decimal::parse(hj)->toString(2));
    }
};

// Written by hand instead of using a QTest macro, because the crash child has to branch off before
// Qt Test reads the arguments.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both the count and the text must match; all other command lines go on to Qt Test unchanged.
    if (argc == 3 && QByteArray(argv[1]) == "--crash-child")
        return crashChild(QString::fromLocal8Bit(argv[2]));
    TestYbjkJieSuan t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ybjk_jiesuan.moc"
