// The insurance dictionary cache over its table, and the daily sign-in and sign-out against
// the stand-in gateway: when a sign-in is due, what the clinic's row keeps, and the sign-in
// number every request head carries.
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "insurance/UGlobal_CnSM234.h"
#include "insurance/gateway/UYBJK_HangMiWen.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "tests/support/SignedIn.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using Fault = FakeYiBaoGateway::Fault;

// Drives THuNanYB against a fake gateway and a test database, then compares the gateway's journal
// of requests, the sign-in columns of G_AC01_A2 and the static sign-in values of TYiBaoJiXianBan.
// Those static values and the dictionary cache outlive a single THuNanYB object, so init() clears
// them before a test and cleanup() puts the clock, timeout and dictionary back. A sign-in test
// presets the clinic's row, calls JiaZaiJieKouPeiZhi() and then sends, mostly through send1201().
// The dictionary tests fill G_BA01_B1901 first and then ask the cache.
class TestYbjkSignIn : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT

    void exec(const QString &sql, const fb::Params &p = {}) { dm->FDConnection_MainFireBird().execute(sql, p); }
    // The key comes from a sequence, so two rows with the same type and value can stand side by
    // side, as the duplicate case in labels() needs. A row added once the cache is loaded stays
    // unseen until a forced load or an emptied cache.
    void addEntry(const QString &type, const QString &value, const QString &label, int sort, const QString &valid)
    {
        exec("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
             "VALUES (NEXT VALUE FOR SEQ_KB02, :T, :V, :L, :S, :F)",
             {{"T", type}, {"V", value}, {"L", label}, {"S", sort}, {"F", valid}});
    }
    // Keeps the order of the list, so a comparison checks the sorting as well as the filtering.
    QStringList valuesOf(const QList<_Rec_ZiDianBiao> &list)
    {
        QStringList v;
        for (const auto &e : list)
            v << e.f_value;
        return v;
    }
    // The stored sign-in: number and time (empty texts for NULL).
    QPair<QString, QString> storedSignIn()
    {
        // There is no WHERE clause: row 0 is taken as the clinic's row. A pair of empty texts
        // therefore means signed out, and a number with an empty time means a sign-in whose time
        // could not be kept.
        const fb::DataSet ds = dm->Query("SELECT YBJK_LAST_SIGN_NO, YBJK_LAST_SIGN_TIME FROM G_AC01_A2");
        return {ds.isNull(0, 0) ? QString() : ds.value(0, 0).toString(),
                ds.isNull(0, 1) ? QString() : ds.value(0, 1).toDateTime().toString("yyyy-MM-dd HH:mm:ss")};
    }
    // Transaction numbers in journal order. Tests compare the whole list, so a surplus call fails
    // just as a missing or misplaced one does.
    QStringList sent() const
    {
        QStringList infnos;
        for (const auto &c : gw->journal())
            infnos << c.infno;
        return infnos;
    }
    // The enquiry as the institution window sends it: a sign-in it makes is its operator's.
    int send1201(THuNanYB &yb, QString *error = nullptr)
    {
        const TmyUserSecurityData clerk = testsupport::signedInWithRights(1, {Right::InsuranceInstitutionInfo});
        // The scope has to be a named local: it then lasts until the function returns and covers
        // the call below, where an unnamed temporary would end at its own semicolon.
        const THuNanYB::OperatorScope flow(yb, clerk, Right::InsuranceInstitutionInfo);
        // One reading of the database clock serves both the message id and the request time, so
        // the two cannot differ by a tick. The request text is complete before
        // Call_InterfaceService() runs, which is why a sign-in made inside that call must still
        // change the head.
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        const QString request = yb.JSON_1201_InputMakeString("1", QString(), "H43010500001", yb.Create_msgid(false, t),
                                                             "430105", TYiBaoJiXianBan::_DateTimeToStr_1(t));
        QString answer, e;
        const int rc = yb.Call_InterfaceService(request, answer, e);
        if (error)
            *error = e;
        return rc;
    }
    // QVERIFY2 returns from this helper alone, not from the test that called it. The test is
    // marked as failed but runs on, so the callers make this their last statement.
    void noViolations() { QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n'))); }

private slots:
    // Runs before each test function and, for labels(), before each data row.
    void init()
    {
        openGateway();
        QVERIFY(gw->isListening());
        gw->setHandler("1201", [](const FakeYiBaoGateway::Call &) { return FakeYiBaoGateway::Answer(); });
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
        // The accessor hands out the static value itself, so clearing it here removes a number
        // left by an earlier test.
        TYiBaoJiXianBan::DangQian_sign_no().clear();
        TYiBaoJiXianBan::DangQian_sign_time() = QDateTime();
        // With the cache empty, the next lookup loads the rows of the running test.
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
    }
    // Qt Test also runs this after a failed test, so a shifted clock or a short timeout does not
    // reach the next one. The empty function takes away the clock a test has set.
    void cleanup()
    {
        THuNanYB::SheZhiBenJiShiZhong({});
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        closeGateway();
    }

    // ---- dictionary cache

    void labels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("type in lower case") << "insutype|310" << QStringLiteral("职工基本医疗保险");
        QTest::newRow("type in upper case") << "INSUTYPE|310" << QStringLiteral("职工基本医疗保险");
        // The table holds INSUTYPE|A1. The type part is upper-cased and the value part is not, so
        // a1 finds nothing and the key itself comes back.
        QTest::newRow("value keeps its case") << "INSUTYPE|a1" << QStringLiteral("INSUTYPE|a1");
        QTest::newRow("missing shows its normalised key") << "gend|9" << QStringLiteral("GEND|9");
        // Both rows give the key GEND|1. The one with sort 1 wins and the one with sort 2 is
        // ignored.
        QTest::newRow("first of two duplicate rows") << "GEND|1" << QStringLiteral("男");
        // The row is stored as psn_type, so the type has to be normalised on loading too, not just
        // in the key asked for.
        QTest::newRow("type stored in lower case") << "PSN_TYPE|11" << QStringLiteral("在职");
        // The row has type X|Y and value Z, which join to X|Y|Z. A key with two bars is not split
        // into type and value, so it matches as a whole.
        QTest::newRow("three parts looked up unchanged") << "X|Y|Z" << QStringLiteral("三段键");
        QTest::newRow("three parts not upper-cased") << "x|Y|Z" << QStringLiteral("x|Y|Z");
        QTest::newRow("no bar") << "GEND" << QStringLiteral("GEND");
    }
    void labels()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        // The rows go in before the lookup at the end, because that first lookup is what loads the
        // cache.
        addEntry("INSUTYPE", "310", QStringLiteral("职工基本医疗保险"), 1, "1");
        addEntry("INSUTYPE", "A1", QStringLiteral("大写值"), 3, "1");
        addEntry("GEND", "1", QStringLiteral("男"), 1, "1");
        addEntry("GEND", "1", QStringLiteral("男(重复)"), 2, "1");
        addEntry("psn_type", "11", QStringLiteral("在职"), 1, "1");
        addEntry("X|Y", "Z", QStringLiteral("三段键"), 1, "1");
        QCOMPARE(TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(key), label);
    }

    void listsAndReload()
    {
        // Inserted first but with sort 2, so an answer in insertion order would put 390 before 310
        // and fail.
        addEntry("INSUTYPE", "390", QStringLiteral("城乡居民基本医疗保险"), 2, "1");
        addEntry("INSUTYPE", "310", QStringLiteral("职工基本医疗保险"), 1, "1");
        addEntry("INSUTYPE", "340", QStringLiteral("离休人员医疗保障"), 0, "0");
        addEntry("CLR_TYPE", "41", QStringLiteral("门诊慢特病"), 2, "1");
        addEntry("CLR_TYPE", "11", QStringLiteral("普通门诊"), 1, "1");
        addEntry("psn_type", "11", QStringLiteral("在职"), 1, "1");
        // True leaves out entries whose flag is 0. Here 340 drops out, while with false it comes
        // first because its sort is 0.
        QCOMPARE(valuesOf(TYiBaoJiXianBan::HuoQuYiBaoZiDianLieBiao("insutype", true)), QStringList({"310", "390"}));
        QCOMPARE(valuesOf(TYiBaoJiXianBan::HuoQuYiBaoZiDianLieBiao("INSUTYPE", false)),
                 QStringList({"340", "310", "390"}));
        // a type stored in lower case is never listed
        QVERIFY(TYiBaoJiXianBan::HuoQuYiBaoZiDianLieBiao("psn_type", false).isEmpty());
        THuNanYB yb;
        // These two join the valid values with bars in sort order: 310 (sort 1) before 390 (sort
        // 2), and 11 before 41 for CLR_TYPE.
        QCOMPARE(yb.HuoQuMenZhenJiuZhenKeXuanXianZhong(), QStringLiteral("310|390"));
        QCOMPARE(yb.HuoQuMenZhenQingSuanKeXuanLeiBie(), QStringLiteral("11|41"));
        // loaded once: a new row shows only after a forced load
        addEntry("INSUTYPE", "320", QStringLiteral("公务员医疗补助"), 3, "1");
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(false);
        QCOMPARE(TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian("INSUTYPE|320"), QStringLiteral("INSUTYPE|320"));
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        QCOMPARE(TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian("INSUTYPE|320"), QStringLiteral("公务员医疗补助"));
        // The reload reaches the joined list as well: 320 has sort 3 and lands at the end.
        QCOMPARE(yb.HuoQuMenZhenJiuZhenKeXuanXianZhong(), QStringLiteral("310|390|320"));
    }

    // ---- sign-in

    void noSignInYet()
    {
        // An empty number presets a clinic that has not signed in.
        gw->presetSignIn(*dm, QString());
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QVERIFY(yb.JieKou_ShiFouXuYaoQianDao());
        QCOMPARE(send1201(yb), 0);
        // A single enquiry makes two calls, since the due sign-in is sent from within it.
        QCOMPARE(sent(), QStringList({"9001", "1201"}));
        const QString no = gw->currentSignNo();
        QVERIFY(!no.isEmpty());
        // No number existed when 9001 went out, so its head carries an empty one.
        QCOMPARE(gw->journal().at(0).head("sign_no"), QString());
        // the request built before the sign-in goes out with the new number
        QCOMPARE(gw->journal().at(1).head("sign_no"), no);
        QCOMPARE(storedSignIn().first, no);
        // The date part alone is compared, because the time of day depends on when the test runs.
        QCOMPARE(storedSignIn().second.left(10), QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(TYiBaoJiXianBan::DangQian_sign_no(), no);
        QVERIFY(TYiBaoJiXianBan::QianDao_ShuJuKuShiJian().isValid());
        QVERIFY(TYiBaoJiXianBan::QianDao_respond_time().isValid());
        // Ordering by the record number gives the order of writing: the sign-in is logged as a
        // call of its own, ahead of the enquiry that caused it.
        const fb::DataSet log = dm->Query("SELECT INFNO FROM G_BA01_JIEKOUDIAOYONGRIZHI ORDER BY MINGXIJILUSN");
        QCOMPARE(log.rowCount(), 2);
        QCOMPARE(log.value(0, 0).toString(), QStringLiteral("9001"));
        QCOMPARE(log.value(1, 0).toString(), QStringLiteral("1201"));
        // the 9001 request names the operator and the bound addresses
        const TYbJson *in = gw->journal().at(0).input()->find("signIn");
        QCOMPARE(in->find("opter_no")->textForm(), QStringLiteral("OP001"));
        // The values of the two addresses depend on the machine, so their presence is all that is
        // checked.
        QVERIFY(in->find("mac") && in->find("ip"));
        noViolations();
    }

    void yesterdaysSignInIsRenewedOnce()
    {
        // One day back falls on another calendar day at whatever hour the test runs.
        gw->presetSignIn(*dm, "SN-OLD", QDateTime::currentDateTime().addDays(-1));
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QCOMPARE(send1201(yb), 0);
        QCOMPARE(send1201(yb), 0);
        QCOMPARE(sent(), QStringList({"9001", "1201", "1201"}));
        // The renewal itself still goes out under the old number. The first enquiry after it has
        // the new one, and the second finds a sign-in for today and adds no 9001.
        QCOMPARE(gw->journal().at(0).head("sign_no"), QStringLiteral("SN-OLD"));
        QCOMPARE(gw->journal().at(1).head("sign_no"), gw->currentSignNo());
        QCOMPARE(gw->journal().at(2).head("sign_no"), gw->currentSignNo());
        QCOMPARE(storedSignIn().first, gw->currentSignNo());
        noViolations();
    }

    void signTimeOfWrongLengthSignsInAgain()
    {
        gw->presetSignIn(*dm, QString());
        // A bare date has 10 characters, where a full date and time such as 2024-01-31 08:00:00
        // has 19.
        gw->setSignTimeText(QDate::currentDate().toString("yyyy-MM-dd"));
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QCOMPARE(send1201(yb), 0);
        // The number is stored while the time stays NULL. Without a time the sign-in cannot count
        // as today's, so the second enquiry signs in again and four calls result.
        QCOMPARE(storedSignIn(), qMakePair(gw->currentSignNo(), QString()));
        QCOMPARE(send1201(yb), 0);
        QCOMPARE(sent(), QStringList({"9001", "1201", "9001", "1201"}));
        noViolations();
    }

    void signOutThenTransactionSignsInFirst()
    {
        gw->presetSignIn(*dm, "SN-TODAY");
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // Shows that the preset sign-in is good for today, so the 9001 seen later is caused by the
        // sign-out.
        QVERIFY(!yb.JieKou_ShiFouXuYaoQianDao());
        QString error;
        QVERIFY2(yb.JieKou_QianTui(testsupport::signedIn(1), error), qPrintable(error));
        QCOMPARE(gw->journal().at(0).input()->find("signOut")->find("sign_no")->textForm(), QStringLiteral("SN-TODAY"));
        QCOMPARE(storedSignIn(), qMakePair(QString(), QString()));
        QString no;
        QDateTime time;
        // The sign-out has to clear what the interface object reports as well as the row. A number
        // left in either place could be sent with the next request.
        yb.JieKou_HuoQuQianDaoXinXi(no, time);
        QVERIFY(no.isEmpty() && !time.isValid());
        QCOMPARE(send1201(yb), 0);
        QCOMPARE(sent(), QStringList({"9002", "9001", "1201"}));
        noViolations();
    }

    void workstationClockDecidesInSingleMachineMode()
    {
        // The workstation clock decides in embedded mode, so the test means nothing in another
        // mode and stops here.
        QCOMPARE(dm->mode(), TMyDataModule::ConnectMode::Embedded);
        gw->presetSignIn(*dm, "SN-TODAY");
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QVERIFY(!yb.JieKou_ShiFouXuYaoQianDao());
        // The row is untouched. Moving the clock one day on is enough to turn today's sign-in into
        // yesterday's.
        THuNanYB::SheZhiBenJiShiZhong([] { return QDateTime::currentDateTime().addDays(1); });
        QVERIFY(yb.JieKou_ShiFouXuYaoQianDao());
        QCOMPARE(send1201(yb), 0);
        QCOMPARE(sent(), QStringList({"9001", "1201"}));
        noViolations();
    }

    // On a clinic network the server's clock decides what "today" is, whatever the workstation says.
    void serverClockDecidesInNetworkMode()
    {
        testsupport::ServerDatabase sdb;
        if (!sdb.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        TMyDataModule net;
        net.Connect(sdb.params());
        QCOMPARE(net.mode(), TMyDataModule::ConnectMode::Network);
        // The global data module now points at a local object, so it must be set back before this
        // function can return.
        SetMyDataModule(&net);
        gw->configure(net, *ini);
        const QDateTime serverNow = net.DBExecProc_GetDBServerDateTime();
        // If this clock were used, the sign-in preset at server time would look a day old. That
        // makes todayNeeded the telling check, while yesterdayNeeded would be true by either
        // clock.
        THuNanYB::SheZhiBenJiShiZhong([serverNow] { return serverNow.addDays(1); }); // a day ahead
        gw->presetSignIn(net, "SN-TODAY", serverNow);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const bool todayNeeded = yb.JieKou_ShiFouXuYaoQianDao();
        gw->presetSignIn(net, "SN-OLD", serverNow.addDays(-1));
        const bool yesterdayNeeded = yb.JieKou_ShiFouXuYaoQianDao();
        // Set back before the checks below: a failing QVERIFY returns at once and would leave the
        // global pointing at the destroyed net. That is why both answers are kept in variables
        // first.
        SetMyDataModule(dm.get());
        QVERIFY(!todayNeeded);
        QVERIFY(yesterdayNeeded);
    }

    void refusedSignInSendsNothingElse()
    {
        gw->presetSignIn(*dm, QString());
        gw->addFault("9001", 0, Fault::InfcodeMinusOne);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString error;
        // NotSent tells the caller that the transaction itself did not go out, as against an error
        // the platform gave for it. The error text is that of the failed sign-in.
        QCOMPARE(send1201(yb, &error), THuNanYB::NotSent);
        QCOMPARE(error, QStringLiteral("【医保接口】调用9001签到返回错误，接口返回的错误信息是:\r\n模拟的医保平台错误"));
        QCOMPARE(sent(), QStringList({"9001"}));
        QCOMPARE(storedSignIn(), qMakePair(QString(), QString()));
    }

    void signInAnswerMissingItsNumber()
    {
        gw->presetSignIn(*dm, QString());
        // The answer reports success but lacks sign_no, so the failure has to come from reading
        // the answer here and not from the platform.
        gw->addFault("9001", 1, Fault::RemoveMember, "output.signinoutb.sign_no");
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString error;
        QVERIFY(!yb.JieKou_QianDao(testsupport::signedIn(1), Right::InsuranceSignIn, error));
        QVERIFY(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 9001 交易返回的JSON失败")));
        QVERIFY(error.contains(QStringLiteral("不存在名为 sign_no 的节点")));
    }

    void requestSignedAgainWithTheNewNumber()
    {
        QString priv, pub;
        // A fresh key pair is made on each run, and the private half is stored encrypted under its
        // column name.
        QVERIFY(SM2_ShengChengMiYaoDui(priv, pub));
        exec("UPDATE G_AC01_A2 SET YBJK_SM2_VALID = TRUE, YBJK_SM2_PUBLICKEY_HEX = :PUB, "
             "YBJK_SM2_PRIVATEKEY_HEX = :PRIV, YBJK_SM2_USERID = 'H43010500001'",
             {{"PUB", pub}, {"PRIV", *YBJK_HangMiWen::JiaMi("YBJK_SM2_PRIVATEKEY_HEX", priv)}});
        gw->presetSignIn(*dm, QString());
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QCOMPARE(send1201(yb), 0);
        const FakeYiBaoGateway::Call &call = gw->journal().last();
        QCOMPARE(call.head("sign_no"), gw->currentSignNo());
        QCOMPARE(call.head("signtype"), QStringLiteral("SM2"));
        // A copy, so that the head can be altered without touching the journal's record.
        TYbJson head = call.request;
        // The request travels with signtype SM2, but the text that was signed had SM3 in that
        // place. It has to be put back before the text is rebuilt, or the signature cannot match.
        head.set("signtype", TYbJson::string("SM3"));
        // The rebuilt text contains the new sign_no, so a signature made before the sign-in would
        // fail here.
        QVERIFY(SM2_YanQian("H43010500001", TYiBaoJiXianBan::BaoWenTouQianMingWenBen(head, false).toUtf8(), pub,
                            call.head("cainfo")));
        noViolations();
    }
};

// The generated .moc has to be included below because a Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestYbjkSignIn)
#include "tst_ybjk_signin.moc"
