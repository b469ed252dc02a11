// The insurance transport against the stand-in gateway: signed headers and envelope, one
// call-log row per POST, every transport and answer fault, certificates and redirects,
// secrets kept out of logs and texts, and the institution messages round trip.
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "insurance/UGlobal_CnSM234.h"
#include "insurance/gateway/UYBJK_HangMiWen.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using Fault = FakeYiBaoGateway::Fault;
// Registers the enum with Qt's meta-type system so that QTest::addColumn<Fault> and QFETCH(Fault,
// ...) in the fault tests can carry it inside a QVariant. The macro has to stand at global scope,
// outside the unnamed namespace, and ahead of those uses.
Q_DECLARE_METATYPE(FakeYiBaoGateway::Fault)

namespace {

// Builds the medinsinfo value of a 1201 answer with just the institution type left open, so a test
// can tell two answers apart by it. The uscc and hosp_lv written here are the values the lookup
// tests compare with.
TYbJson institution(const char *type)
{
    TYbJson item = TYbJson::object();
    item.add("fixmedins_code", "H43010500001")
        .add("fixmedins_name", QStringLiteral("青禾中医门诊部"))
        .add("uscc", "91430105MA4L000001")
        .add("fixmedins_type", type)
        .add("hosp_lv", "11");
    // The item is wrapped in an array because the parser reads medinsinfo as a list. The fault row
    // for output.medinsinfo.0.uscc also relies on there being an element 0.
    TYbJson list = TYbJson::array();
    list.append(item);
    return list;
}

// Counts the notice calls and what the event loop did meanwhile.
class NoticeRecorder : public TYiBaoDengDaiTiShi {
public:
    // Start and end go into one list, so a test can check their order and pairing as well as their
    // number. A start entry also carries the message number, as in "start 1201".
    QStringList events;
    void KaiShi(const QString &infno) override { events.append("start " + infno); }
    void JieShu() override { events.append("end"); }
};

} // namespace

// Test slots that mostly follow one path: change the database or ini, load the configuration,
// build a request, call the service, then compare the result code, the gateway's journal and the
// call log. The configuration, time-out, institution cache, sign number and notice are reached
// through static members, so they outlive a THuNanYB object. That is why init and cleanup put
// several of them back around each test and each data row.
class TestYbjkGateway : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT

    fb::DataSet log()
    {
        // The tests read these columns by position: 0 is INFNO, 1 MSGID, 2 the request and 3 the
        // answer or error text. Changing the select list shifts all of those checks. The sort
        // gives tests with several calls a fixed row order.
        return dm->FDConnection_MainFireBird().query(
            "SELECT INFNO, MSGID, RUCAN, CHUCAN FROM G_BA01_JIEKOUDIAOYONGRIZHI ORDER BY MINGXIJILUSN");
    }
    // Parameter keys are written without the colon, so the key "P" fills :P in the statement.
    void exec(const QString &sql, const fb::Params &p = {}) { dm->FDConnection_MainFireBird().execute(sql, p); }

    // Sends one 1201 through the whole calling order.
    int send1201(THuNanYB &yb, QString &answer, QString &error)
    {
        // The server time is read once and used both for the message id and for the request's time
        // text, so the two cannot differ by a second within one message.
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        const QString request = yb.JSON_1201_InputMakeString("1", QString(), "H43010500001",
                                                             yb.Create_msgid(false, t), "430105",
                                                             TYiBaoJiXianBan::_DateTimeToStr_1(t));
        // Returns the transport result alone: 0 means an answer body arrived, whatever it says,
        // and the callers parse it themselves. Callers also load the configuration first, because
        // this helper does not.
        return yb.Call_InterfaceService(request, answer, error);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row. If a check in
    // here fails, the test function itself is skipped.
    void init()
    {
        openGateway();
        QVERIFY(gw->isListening());
        // The default 1201 answer is a valid institution of type "1". A test that needs something
        // else replaces the handler or lays a fault over it.
        gw->setHandler("1201", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.output.add("medinsinfo", institution("1"));
            return a;
        });
        // Five seconds leaves room for the local calls, including the one delayed by 300 ms. The
        // fault test lowers it further for its own time-out row.
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
        // The cache is shared between objects, so an entry left by an earlier test would answer a
        // lookup without a POST, and the tests that count 1201 calls would fail.
        THuNanYB::QingKongDingDianJiGouHuanCun();
        // The current sign number is shared too; clearing it keeps a sign-in made for one test out
        // of the next one's messages.
        TYiBaoJiXianBan::DangQian_sign_no().clear();
    }
    void cleanup()
    {
        // The notice may be a recorder living on a test's stack, which is gone by the time cleanup
        // runs. Taking the pointer back here also covers a test that returned early from a failed
        // QCOMPARE.
        THuNanYB::SheZhiDengDaiTiShi(nullptr);
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        closeGateway();
    }

    void configurationLoads()
    {
        // The private key is stored sealed and the SM4 password as plain text with blanks around
        // it. Loading has to cope with both: 00AA comes back unsealed, and the password comes back
        // as it was, without the blanks. The name given to JiaMi is the column the value is stored
        // in.
        exec("UPDATE G_AC01_A2 SET YBJK_SM2_PRIVATEKEY_HEX = :P, YBJK_SM4_PASSWORD = '  plain-old  ', "
             "YBJK_DAYIN_MOHUZHENGJIANHAO = TRUE",
             {{"P", *YBJK_HangMiWen::JiaMi("YBJK_SM2_PRIVATEKEY_HEX", "00AA")}});
        // The blanks around the path are deliberate: the loaded value is compared without them.
        ini->WriteParamEntryString(50013, " /opt/card/libcard.so ");
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const _Rec_JieKouPeiZhi &c = TYiBaoJiXianBan::PeiZhi();
        QCOMPARE(c.YBJK_JIGOUBIANMA, QStringLiteral("H43010500001"));
        QCOMPARE(c.YBJK_JIEKOUDIZHI, gw->baseUrl());
        QCOMPARE(c.YBJK_YIBAOJINGBANRENXINGMING, QStringLiteral("张经办"));
        QCOMPARE(c.YBJK_SM2_PRIVATEKEY_HEX, QStringLiteral("00AA"));
        QCOMPARE(c.YBJK_SM4_PASSWORD, QStringLiteral("plain-old"));
        QVERIFY(c.YBJK_DAYIN_MOHUZHENGJIANHAO);
        QVERIFY(!c.YBJK_SM2_VALID);
        QCOMPARE(c.HuNan_AK, QString::fromUtf8(FakeYiBaoGateway::DefaultAk));
        QCOMPARE(c.HuNan_SK, QString::fromUtf8(FakeYiBaoGateway::DefaultSk));
        QCOMPARE(c.HuNan_DuKA_DLLFullPathName, QStringLiteral("/opt/card/libcard.so"));
        QCOMPARE(c.HuNan_GateWay_CAFile, gw->caFile());

        // the saver writes the local keys back; the secret key stays sealed in the file
        TYiBaoJiXianBan::PeiZhi().HuNan_SK = QStringLiteral("新的密钥");
        // The saver takes its values from the shared configuration, so the key assigned just above
        // is what gets written.
        yb.BaoCunJieKouKuoZhanPeiZhi();
        QCOMPARE(ini->ReadParamEntryString(50011).asString(), QStringLiteral("新的密钥"));
        // Reading the parameter through the ini object gives the clear key back, which would hide
        // how it is stored. The raw file is therefore searched for the key's UTF-8 bytes.
        QFile f(ini->filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains(QStringLiteral("新的密钥").toUtf8()));
    }

    void medicalTypesEnabledAtTheClinic()
    {
        THuNanYB yb;
        // With no rows added yet, the list is an empty string and not an error.
        QCOMPARE(yb.HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie(), QString());
        // Type 14 goes in first and with a trailing blank, yet "11|14" is expected. The result is
        // thus ordered by value rather than by insertion, and each value is trimmed before
        // joining.
        exec("INSERT INTO G_BA02_USED_med_type (F_VALUE, F_LABEL, R_GUID, R_LASTMODIFYTIME) "
             "VALUES ('14 ', '门诊慢特病', 'g-14', CURRENT_TIMESTAMP)");
        exec("INSERT INTO G_BA02_USED_med_type (F_VALUE, F_LABEL, R_GUID, R_LASTMODIFYTIME) "
             "VALUES ('11', '普通门诊', 'g-11', CURRENT_TIMESTAMP)");
        QCOMPARE(yb.HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie(), QStringLiteral("11|14"));
    }

    void msgidSuffix_data()
    {
        QTest::addColumn<int>("restart");
        QTest::addColumn<QString>("suffix");
        // The restart number is one below the number the next draw yields: 6 gives 7, used as it
        // is, and 98764 gives 98765, cut to its last four digits, 8765.
        QTest::newRow("7 is not padded") << 6 << "7";
        QTest::newRow("98765 keeps the last four") << 98764 << "8765";
    }
    void msgidSuffix()
    {
        QFETCH(int, restart);
        QFETCH(QString, suffix);
        // The number is put into the statement text because this is DDL, which takes no bound
        // parameters.
        exec(QStringLiteral("ALTER SEQUENCE SEQ_G_YBJK_MSGID_SUFFIX_4CHARS RESTART WITH %1").arg(restart));
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const QDateTime t(QDate(2025, 1, 2), QTime(3, 4, 5));
        // An id is the 12-character institution code, then 14 digits of date and time, then the
        // suffix. For the first row that is H43010500001, 20250102030405 and 7.
        QCOMPARE(yb.Create_msgid(false, t), "H43010500001" + QStringLiteral("20250102030405") + suffix);
        // With true, the time comes from the server and the invalid QDateTime passed in is not
        // used. The exact time is unknown here, so just the length is compared; the next numbers,
        // 8 and 98766, give suffixes as long as the first ones.
        const QString fromServer = yb.Create_msgid(true, QDateTime());
        QCOMPARE(fromServer.size(), QStringLiteral("H43010500001").size() + 14 + suffix.size());
    }

    void institutionLookupSendsOnce()
    {
        // Sets the insuplc_admdvs value the gateway should find in 1201 messages. A mismatch shows
        // up in violations(), which is checked further down.
        gw->expectInsuplcAdmdvs("1201", "430105");
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString uscc, type, lv;
        QVERIFY(yb.HuoQuDingDianJiGouXinXi(uscc, type, lv));
        QCOMPARE(uscc, QStringLiteral("91430105MA4L000001"));
        QCOMPARE(type, QStringLiteral("1"));
        QCOMPARE(lv, QStringLiteral("11"));
        // A second object that has not loaded the configuration itself still gets its result.
        // Together with the single gateway call counted below, this shows the cache belongs to the
        // class and not to the object.
        THuNanYB other;
        QVERIFY(other.HuoQuDingDianJiGouXinXi(uscc, type, lv));
        QCOMPARE(lv, QStringLiteral("11"));
        QCOMPARE(gw->callsOf("1201").size(), 1);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        const FakeYiBaoGateway::Call &call = gw->journal().first();
        const TYbJson &info = *call.input()->find("medinsinfo");
        // Comparing the JSON text fixes the order of the members as well as their values, and
        // shows that the empty name is sent rather than left out.
        QCOMPARE(info.toJson(), QStringLiteral("{\"fixmedins_type\":\"1\",\"fixmedins_name\":\"\",\"fixmedins_code\":\"H43010500001\"}"));
        // one call-log row holding exactly what was sent and received
        const fb::DataSet rows = log();
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, 0).toString(), QStringLiteral("1201"));
        QCOMPARE(rows.value(0, 1).toString(), call.head("msgid"));
        // The logged request is turned back into UTF-8 and compared with the raw body, so even a
        // change of spacing or member order between sending and logging would fail.
        QCOMPARE(rows.value(0, 2).toString().toUtf8(), call.body);
        QVERIFY(rows.value(0, 3).toString().contains("91430105MA4L000001"));
    }

    void institutionLookupAsksAgainAfterEmptyType()
    {
        int calls = 0;
        // The first answer has an empty type and later ones have type "2", so the value that comes
        // back tells which answer a lookup used.
        gw->setHandler("1201", [&](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.output.add("medinsinfo", institution(++calls == 1 ? "" : "2"));
            return a;
        });
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString uscc, type, lv;
        // An answer with an empty type still counts as a successful lookup, but it is not kept:
        // the second lookup sends another 1201 and gets type "2".
        QVERIFY(yb.HuoQuDingDianJiGouXinXi(uscc, type, lv));
        QCOMPARE(type, QString());
        QVERIFY(yb.HuoQuDingDianJiGouXinXi(uscc, type, lv));
        QCOMPARE(type, QStringLiteral("2"));
        QCOMPARE(gw->callsOf("1201").size(), 2);
    }

    void faults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("member");
        // Splits the rows in two. With -1 the transport or the HTTP status failed and there is no
        // answer text; with 0 a body arrived and the parser is what has to reject it.
        QTest::addColumn<int>("callResult");
        QTest::addColumn<QString>("detail"); // in the call's or the parser's error text
        QTest::newRow("dropped before the effect") << Fault::DropBefore << "" << -1 << "";
        QTest::newRow("dropped after the effect") << Fault::DropAfter << "" << -1 << "";
        QTest::newRow("delayed past the time-out") << Fault::Delay << "" << -1 << "等待医保接口响应超时";
        QTest::newRow("HTTP 500") << Fault::Http500 << "" << -1 << "医保接口返回HTTP状态 500";
        QTest::newRow("redirect") << Fault::Redirect << "" << -1 << "医保接口返回HTTP状态 302，未跟随转向";
        QTest::newRow("not JSON") << Fault::NonJson << "" << 0 << "无法识别的JSON格式数据";
        QTest::newRow("a JSON array") << Fault::JsonArray << "" << 0 << "不是对象";
        QTest::newRow("err_msg removed") << Fault::RemoveMember << "err_msg" << 0
                                         << "解析的JSON文本中不存在名为 err_msg 的节点";
        QTest::newRow("output removed") << Fault::RemoveMember << "output" << 0
                                        << "解析的JSON文本中不存在名为 output 的节点";
        // The member is a dotted path into the answer, where a number picks a list element; here
        // it is uscc of the first institution.
        QTest::newRow("list member removed") << Fault::RemoveMember << "output.medinsinfo.0.uscc" << 0
                                             << "解析的JSON文本中不存在名为 uscc 的节点";
        QTest::newRow("infcode null") << Fault::NullMember << "infcode" << 0 << "infcode";
        QTest::newRow("infcode mistyped") << Fault::Mistype << "infcode" << 0 << "infcode";
        QTest::newRow("list mistyped") << Fault::Mistype << "output.medinsinfo" << 0 << "medinsinfo";
        QTest::newRow("list null") << Fault::NullMember << "output.medinsinfo" << 0 << "medinsinfo";
        QTest::newRow("list NULL text") << Fault::NullText << "output.medinsinfo" << 0 << "medinsinfo";
    }
    void faults()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, member);
        QFETCH(int, callResult);
        QFETCH(QString, detail);
        // The time-out must stay below the 6000 ms delay passed to addFault on the next line, or
        // the delayed row would receive its answer.
        THuNanYB::SheZhiChaoShiHaoMiao(1500);
        gw->addFault("1201", 1, fault, member, 6000);
        // A second gateway on another loopback address serves as the redirect target. It can
        // answer, so its connection count of 0 further down shows that the redirect was not
        // followed.
        FakeYiBaoGateway elsewhere(QString::fromUtf8(FakeYiBaoGateway::DefaultAk),
                                   QString::fromUtf8(FakeYiBaoGateway::DefaultSk), "127.0.0.2");
        gw->setRedirectUrl(elsewhere.baseUrl() + "/1201");
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString answer, error;
        QCOMPARE(send1201(yb, answer, error), callResult);
        if (callResult == 0) {
            _Rec_Output_Head head;
            QList<_Rec_1201_Out_item> list;
            // The call succeeded, so the failure has to come from the parser. It overwrites error
            // with a text that names message 1201 and ends with the complete source answer.
            QVERIFY(!yb.JSON_1201_OutputToRec(answer, head, list, error));
            QVERIFY(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 1201 交易返回的JSON失败，错误信息是:\r\n")));
            QVERIFY(error.endsWith("医保接口返回的源JSON如下:\r\n" + answer));
        } else {
            QVERIFY(answer.isEmpty());
            QVERIFY(error.startsWith(THuNanYB::ChuanShuCuoWuQianZhui()));
        }
        QVERIFY2(error.contains(detail), qPrintable(error));
        const fb::DataSet rows = log();
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, 0).toString(), QStringLiteral("1201"));
        // The log keeps what arrived even if it cannot be parsed. The error text takes its place
        // when there was no usable answer.
        QCOMPARE(rows.value(0, 3).toString(), callResult == 0 ? answer : error);
        // sent once, never again (a lost answer is not retried), and never to the other host
        QCOMPARE(gw->callsOf("1201").size(), 1);
        QCOMPARE(elsewhere.connectionCount(), 0);
        // The journal counts a call once it has been received, while handledCount counts those
        // whose effect took place. A connection dropped before the effect thus gives one call and
        // none handled; dropped after it, one of each.
        QCOMPARE(gw->handledCount(), fault == Fault::DropBefore ? 0 : 1);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void refusedConnection()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // Closed after the configuration is loaded, so the address is still a well-formed one and
        // the failure comes from connecting to a port where nothing listens.
        gw->close();
        QString answer, error;
        QCOMPARE(send1201(yb, answer, error), THuNanYB::NoAnswer);
        QVERIFY(error.startsWith(THuNanYB::ChuanShuCuoWuQianZhui()));
        // A call that reached no gateway still leaves its row, with the error text in the answer
        // column.
        QCOMPARE(log().rowCount(), 1);
        QCOMPARE(log().value(0, 3).toString(), error);
    }

    void platformRefusal()
    {
        gw->addFault("1201", 1, Fault::InfcodeMinusOne);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString answer, error;
        // A refusal by the platform is a complete answer. The call returns 0 and the parser
        // returns true, so callers have to look at head.infcode to notice it.
        QCOMPARE(send1201(yb, answer, error), 0);
        _Rec_Output_Head head;
        QList<_Rec_1201_Out_item> list;
        QVERIFY(yb.JSON_1201_OutputToRec(answer, head, list, error));
        QCOMPARE(head.infcode, -1);
        QCOMPARE(head.err_msg, QStringLiteral("模拟的医保平台错误"));
        QVERIFY(list.isEmpty());
        QString uscc, type, lv;
        // The number counts 1201 calls within this test: send1201 above was the first, so the
        // lookup's own POST is the second. The lookup turns infcode -1 into false.
        gw->addFault("1201", 2, Fault::InfcodeMinusOne);
        QVERIFY(!yb.HuoQuDingDianJiGouXinXi(uscc, type, lv));
    }

    void certificates_data()
    {
        QTest::addColumn<QString>("certHost");
        QTest::addColumn<bool>("trusted");
        // Each row spoils one thing. Here the authority setting is left as configured and just the
        // host name in the certificate is wrong; the other row changes the authority setting
        // instead.
        QTest::newRow("certificate for another host") << "other.invalid" << true;
        QTest::newRow("untrusted authority") << "" << false;
    }
    void certificates()
    {
        QFETCH(QString, certHost);
        QFETCH(bool, trusted);
        FakeYiBaoGateway wrong(QString::fromUtf8(FakeYiBaoGateway::DefaultAk),
                               QString::fromUtf8(FakeYiBaoGateway::DefaultSk), "127.0.0.1", certHost);
        // Points the database and ini at this second gateway, so it has to come before the
        // configuration is loaded. Parameter 50017 is overwritten after it, since a later
        // configure works on the same ini.
        wrong.configure(*dm, *ini);
        if (!trusted)
            ini->WriteParamEntryString(50017, QString());
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString answer, error;
        QCOMPARE(send1201(yb, answer, error), -1);
        QVERIFY(error.startsWith(THuNanYB::ChuanShuCuoWuQianZhui()));
        // the person is told it is the certificate, and where its authority is set
        QVERIFY2(error.contains(QStringLiteral("证书")) && error.contains(QStringLiteral("50017")), qPrintable(error.simplified()));
        QVERIFY2(!error.contains(QStringLiteral("应答不完整")), qPrintable(error));
        // The TLS handshake fails before an HTTP request is sent, so the gateway has nothing in
        // its journal and the message content never left this side.
        QVERIFY(wrong.journal().isEmpty());
        QCOMPARE(log().rowCount(), 1);
    }

    // An answer is taken up to a size no message answer reaches; the call log keeps a bounded
    // excerpt of what came.
    void answerSizeIsBounded_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("taken");
        // The first size is 307200 characters, accepted in full by the caller but too long for the
        // log. The second is 9437184 bytes.
        QTest::newRow("a large answer is taken, its log cut") << 300 * 1024 << true;
        QTest::newRow("beyond the cap it is refused") << 9 * 1024 * 1024 << false; // no answer is that large
    }
    void answerSizeIsBounded()
    {
        QFETCH(int, bytes);
        QFETCH(bool, taken);
        gw->setHandler("1201", [bytes](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            TYbJson item = TYbJson::object();
            item.add("memo", QString(bytes, u'x'));
            TYbJson list = TYbJson::array();
            list.append(item);
            a.output.add("medinsinfo", list);
            return a;
        });
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString answer, error;
        QCOMPARE(send1201(yb, answer, error), taken ? 0 : -1);
        // The answer is longer than the memo text alone because the envelope around it counts too.
        if (taken)
            QVERIFY(answer.size() > bytes);
        else
            QVERIFY2(error.contains(QStringLiteral("应答过大")), qPrintable(error));
        const fb::DataSet rows = log();
        QCOMPARE(rows.rowCount(), 1);
        const QString logged = rows.value(0, 3).toString();
        // The extra 100 characters leave room for the note added after the excerpt, which gives
        // the full length of the answer.
        QVERIFY(logged.size() <= THuNanYB::RiZhiZuiDaZiFu + 100);
        if (taken) {
            QVERIFY(logged.startsWith(answer.left(1000)));
            QVERIFY2(logged.contains(QStringLiteral("共%1个字符").arg(answer.size())), qPrintable(logged.right(100)));
        }
        // A text below the limit comes back unchanged, with no note added.
        QCOMPARE(THuNanYB::RiZhiZhaiLu(QStringLiteral("短")), QStringLiteral("短"));
    }

    void plainHttpAddressIsRefused()
    {
        // Just the scheme is changed, so host and port still lead to a listening gateway. The
        // refusal must therefore come from checking the address, as the connection count of 0
        // confirms.
        exec("UPDATE G_AC01_A2 SET YBJK_JIEKOUDIZHI = :U",
             {{"U", gw->baseUrl().replace("https://", "http://")}});
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString answer, error;
        // NotSent tells the caller that nothing left this side, unlike NoAnswer, where the
        // platform may or may not have acted. The attempt is still logged.
        QCOMPARE(send1201(yb, answer, error), THuNanYB::NotSent);
        QVERIFY(error.contains(QStringLiteral("不是有效的 https 地址")));
        QCOMPARE(gw->connectionCount(), 0);
        QCOMPARE(log().rowCount(), 1);
    }

    void secretsNeverReachLogOrTexts()
    {
        QString priv, pub;
        QVERIFY(SM2_ShengChengMiYaoDui(priv, pub));
        // Switches signing on with a real key pair and stores both secrets sealed, so the test
        // uses them in clear form inside the process and can then search the output for them.
        exec("UPDATE G_AC01_A2 SET YBJK_SM2_VALID = TRUE, YBJK_SM2_PUBLICKEY_HEX = :PUB, "
             "YBJK_SM2_PRIVATEKEY_HEX = :PRIV, YBJK_SM2_USERID = 'H43010500001', YBJK_SM4_PASSWORD = :SM4",
             {{"PUB", pub},
              {"PRIV", *YBJK_HangMiWen::JiaMi("YBJK_SM2_PRIVATEKEY_HEX", priv)},
              {"SM4", *YBJK_HangMiWen::JiaMi("YBJK_SM4_PASSWORD", "sm4-口令")}});
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString answer, error, texts;
        QCOMPARE(send1201(yb, answer, error), 0);
        texts += answer + error;
        // The second call fails with HTTP 500, so the texts collected for the search include an
        // error message and its log row as well as a normal answer.
        gw->addFault("1201", 2, Fault::Http500);
        QCOMPARE(send1201(yb, answer, error), -1);
        texts += answer + error;
        // the signed head reached the gateway and verifies
        const FakeYiBaoGateway::Call &call = gw->journal().first();
        QCOMPARE(call.head("signtype"), QStringLiteral("SM2"));
        // Rebuilds the text that was signed. The sent head says SM2, but the signature in cainfo
        // covers the head without input and with signtype set to SM3, so both changes are needed
        // before verifying. The id passed to SM2_YanQian must equal the configured
        // YBJK_SM2_USERID.
        TYbJson head = call.request;
        head.remove("input");
        head.set("signtype", TYbJson::string("SM3"));
        QVERIFY(SM2_YanQian("H43010500001", TYiBaoJiXianBan::BaoWenTouQianMingWenBen(head, false).toUtf8(), pub,
                            call.head("cainfo")));
        const fb::DataSet rows = log();
        QCOMPARE(rows.rowCount(), 2);
        for (int r = 0; r < rows.rowCount(); ++r)
            texts += rows.value(r, 2).toString() + rows.value(r, 3).toString();
        for (const QString &secret : {QString::fromUtf8(FakeYiBaoGateway::DefaultSk), priv, priv.toLower(),
                                      QStringLiteral("sm4-口令")})
            QVERIFY2(!texts.contains(secret, Qt::CaseInsensitive), qPrintable(secret));
        // The collected texts come from this side of the connection. The bodies the gateway
        // received are searched separately, because the secret key should not travel inside a
        // message either.
        for (const FakeYiBaoGateway::Call &c : gw->journal())
            QVERIFY(!c.body.contains(QString::fromUtf8(FakeYiBaoGateway::DefaultSk).toUtf8()));
    }

    void unsignableHeadIsNotSent()
    {
        QString priv, pub, priv2, pub2;
        QVERIFY(SM2_ShengChengMiYaoDui(priv, pub));
        QVERIFY(SM2_ShengChengMiYaoDui(priv2, pub2));
        // The public key is taken from the second pair and the private key from the first, so a
        // signature made with one cannot be verified with the other. The mismatch has to be found
        // before a connection is opened.
        exec("UPDATE G_AC01_A2 SET YBJK_SM2_VALID = TRUE, YBJK_SM2_PUBLICKEY_HEX = :PUB, YBJK_SM2_PRIVATEKEY_HEX = :PRIV",
             {{"PUB", pub2}, {"PRIV", *YBJK_HangMiWen::JiaMi("YBJK_SM2_PRIVATEKEY_HEX", priv)}});
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString answer, error;
        QCOMPARE(send1201(yb, answer, error), THuNanYB::NotSent);
        QVERIFY(error.contains(QStringLiteral("SM2签名失败")));
        QCOMPARE(gw->connectionCount(), 0);
    }

    void waitsInLocalLoopAndRefusesASecondCall()
    {
        NoticeRecorder notice;
        THuNanYB::SheZhiDengDaiTiShi(&notice);
        gw->addFault("1201", 1, Fault::Delay, QString(), 300);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // Starts at 1, so the later comparison also shows that the timer really fired and the
        // second call was tried.
        int second = 1;
        QString secondError;
        // The timer fires 50 ms into a call the gateway holds for 300 ms. It can run there because
        // the first call waits in an event loop on the same thread, which is also how a second
        // click could start another call.
        QTimer::singleShot(50, [&] {
            QString a;
            second = send1201(yb, a, secondError);
        });
        QString answer, error;
        QCOMPARE(send1201(yb, answer, error), 0);
        QCOMPARE(second, THuNanYB::NotSent);
        QVERIFY(secondError.contains(QStringLiteral("另一笔医保接口交易正在进行")));
        // One start and one end: the refused second call must not show the notice again, nor take
        // it away while the first call is still waiting.
        QCOMPARE(notice.events, (QStringList{"start 1201", "end"}));
        QCOMPARE(gw->callsOf("1201").size(), 1);
    }

    void download9102()
    {
        gw->setHandler("9102", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.isFile = true;
            // The length is given explicitly because the data holds a zero byte, where a plain C
            // string would end. The byte 0xff is not valid UTF-8, so passing the file through a
            // text conversion would change it.
            a.file = QByteArray("PK\x03\x04\x00\xff", 6);
            return a;
        });
        gw->expectInsuplcAdmdvs("9102", "");
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        const QString request = yb.JSON_9102_InputMakeString("FQ1", "", "V1", yb.Create_msgid(false, t),
                                                             TYiBaoJiXianBan::_DateTimeToStr_1(t));
        // Filled beforehand to show that a download replaces the buffer's content and does not
        // append to it.
        QByteArray ms("old");
        QString error;
        QCOMPARE(yb.Call_InterfaceService9102(request, ms, error), 0);
        QCOMPARE(ms, QByteArray("PK\x03\x04\x00\xff", 6));
        // The log gets a short OK in place of the file's bytes.
        QCOMPARE(log().value(0, 3).toString(), QStringLiteral("OK"));
        const FakeYiBaoGateway::Call &call = gw->journal().first();
        // The name "plc" is not among the arguments given above; the request builder supplies it.
        QCOMPARE(call.input()->find("fsDownloadIn")->find("filename")->textForm(), QStringLiteral("plc"));
        bool acceptsOctets = false;
        // Header names are compared without regard to case, as HTTP requires, while the value has
        // to match exactly.
        for (const auto &h : call.headers)
            acceptsOctets |= h.first.compare("Accept", Qt::CaseInsensitive) == 0 && h.second == "application/octet-stream";
        QVERIFY(acceptsOctets);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void departmentsAndPractitioners()
    {
        gw->expectInsuplcAdmdvs("5101", "430105");
        gw->expectInsuplcAdmdvs("5102", "430105");
        gw->presetSignIn(*dm, QStringLiteral("S-1"));
        gw->setHandler("5101", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            TYbJson d = TYbJson::object();
            // One department mixes the forms a value may arrive in: JSON null, empty text, the
            // text NULL, a number, a number written as text, and a date with and without a time
            // part.
            d.add("hosp_dept_codg", "01").add("hosp_dept_name", QStringLiteral("中医科"))
                .add("begntime", "2024-01-05").add("endtime", TYbJson::null()).add("itro", "")
                .add("dept_resper_name", QStringLiteral("李")).add("dept_resper_tel", "0731").add("dept_med_serv_scp", "")
                .add("caty", "A50").add("dept_estbdat", "2020-02-03 00:00:00").add("aprv_bed_cnt", TYbJson::null())
                .add("hi_crtf_bed_cnt", "").add("poolarea_no", "430105").add("dr_psncnt", TYbJson::integer(3))
                .add("phar_psncnt", "2").add("nurs_psncnt", "NULL").add("tecn_psncnt", TYbJson::integer(0)).add("memo", "");
            TYbJson list = TYbJson::array();
            list.append(d);
            a.output.add("feedetail", list);
            return a;
        });
        gw->setHandler("5102", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            TYbJson p = TYbJson::object();
            // Each member's value is its own name in capitals, so a parser that fills the wrong
            // field would be noticed.
            for (const char *m : {"psn_cert_type", "certno", "prac_psn_no", "prac_psn_code", "prac_psn_name",
                                  "prac_psn_type", "prac_psn_cert", "prac_cert_no", "hi_dr_flag"})
                p.add(m, QString::fromLatin1(m).toUpper());
            p.add("begntime", "2023-03-04 05:06:07").add("endtime", "null").add("chg_rea", "");
            TYbJson list = TYbJson::array();
            list.append(p);
            a.output.add("feedetail", list);
            return a;
        });
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        const QString now = TYiBaoJiXianBan::_DateTimeToStr_1(t);

        QString answer, error;
        QCOMPARE(yb.Call_InterfaceService(yb.JSON_5101_InputMakeString(yb.Create_msgid(false, t), now), answer, error), 0);
        _Rec_Output_Head head;
        QList<_Rec_5101_Out_item> depts;
        depts.append(_Rec_5101_Out_item()); // parsers append, never clear
        QVERIFY2(yb.JSON_5101_Output(answer, head, depts, error), qPrintable(error));
        QCOMPARE(depts.size(), 2);
        const _Rec_5101_Out_item &d = depts[1];
        QCOMPARE(d.hosp_dept_name, QStringLiteral("中医科"));
        QCOMPARE(d.begntime, QDateTime()); // no time part
        QCOMPARE(d.dept_estbdat, QDateTime(QDate(2020, 2, 3), QTime(0, 0)));
        // Counts that are null, empty or the text NULL become 0 without failing the parse, while
        // the number 3 and the text "2" both become integers.
        QCOMPARE(d.aprv_bed_cnt, 0);
        QCOMPARE(d.hi_crtf_bed_cnt, 0);
        QCOMPARE(d.dr_psncnt, 3);
        QCOMPARE(d.phar_psncnt, 2);
        QCOMPARE(d.nurs_psncnt, 0);
        const TYbJson &in5101 = *gw->journal().last().input();
        // The 5101 input is unusual: next to an empty data object it holds members such as
        // sign_no, signtype and insuplc_admdvs, 18 in all, with data first.
        QCOMPARE(in5101.size(), 18);
        QCOMPARE(in5101.members().first().first, QStringLiteral("data"));
        QCOMPARE(in5101.find("data")->toJson(), QStringLiteral("{}"));
        QCOMPARE(in5101.find("sign_no")->textForm(), QString());
        QCOMPARE(in5101.find("signtype")->textForm(), QString());
        QCOMPARE(in5101.find("insuplc_admdvs")->textForm(), QStringLiteral("430105"));

        // The argument "ignored" must not turn up in the input, which is compared in full below
        // and holds nothing but data with its five search fields.
        QCOMPARE(yb.Call_InterfaceService(yb.JSON_5102_InputMakeString("1", "", "", "", "", yb.Create_msgid(false, t),
                                                                       "ignored", now),
                                          answer, error),
                 0);
        QList<_Rec_5102_Out_item> people;
        QVERIFY2(yb.JSON_5102_Output(answer, head, people, error), qPrintable(error));
        QCOMPARE(people.size(), 1);
        QCOMPARE(people[0].prac_psn_name, QStringLiteral("PRAC_PSN_NAME"));
        QCOMPARE(people[0].begntime, QDateTime(QDate(2023, 3, 4), QTime(5, 6, 7)));
        // The text "null" in a date field gives an invalid QDateTime, as a missing date does, and
        // the parse still succeeds.
        QCOMPARE(people[0].endtime, QDateTime());
        QCOMPARE(gw->journal().last().input()->toJson(),
                 QStringLiteral("{\"data\":{\"prac_psn_type\":\"1\",\"psn_cert_type\":\"\",\"certno\":\"\","
                                "\"prac_psn_name\":\"\",\"prac_psn_code\":\"\"}}"));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        QCOMPARE(log().rowCount(), 2);
    }

    void departmentUploadAndRevocation_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<int>("sent");
        // The last column is the number of departments expected in the message. Either flag alone
        // is enough to keep the department out.
        QTest::newRow("open, not uploaded") << false << false << 1;
        QTest::newRow("closed") << true << false << 0;
        QTest::newRow("already uploaded") << false << true << 0;
    }
    void departmentUploadAndRevocation()
    {
        QFETCH(bool, locked);
        QFETCH(bool, uploaded);
        QFETCH(int, sent);
        // Name and category are stored with blanks around them; the uploaded JSON below has them
        // trimmed.
        exec("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, ISLOCKED, YBJK_SHIFOUSHANGCHUAN, YBJK_CATY_VALUE, R_GUID, "
             "R_LASTMODIFYTIME) VALUES (9001, '  针灸科 ', :L, :U, ' A50.01 ', 'g-9001', CURRENT_TIMESTAMP)",
             {{"L", locked}, {"U", uploaded}});
        // The logged-in user's name and telephone are what the upload sends as dept_resper_name
        // and dept_resper_tel.
        THuNanYB::SheZhiDengLuYongHu(QStringLiteral("王收费"), QStringLiteral("0731-8888"));
        gw->expectInsuplcAdmdvs("3401A", "430105");
        gw->expectInsuplcAdmdvs("3403", "430105");
        // One handler answers both messages with an empty success, since neither parser needs
        // output.
        gw->setScenario([](const FakeYiBaoGateway::Call &) { return FakeYiBaoGateway::Answer(); });
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        const QString now = TYiBaoJiXianBan::_DateTimeToStr_1(t);
        QString answer, error;
        QCOMPARE(yb.Call_InterfaceService(yb.JSON_3401A_InputMakeString(9001, yb.Create_msgid(false, t),
                                                                        "2024-01-01 00:00:00", now),
                                          answer, error),
                 0);
        _Rec_Output_Head head;
        QVERIFY2(yb.JSON_3401A_Output(answer, head, error), qPrintable(error));
        QCOMPARE(head.infcode, 0);
        const TYbJson &depts = *gw->journal().last().input()->find("deptinfo");
        QVERIFY(depts.isArray());
        // A department that is closed or already uploaded does not stop the call: the message is
        // still sent, with an empty deptinfo array.
        QCOMPARE(depts.size(), sent);
        if (sent) {
            // Shows what the builder fills in by itself: itro repeats the name, dept_estbdat
            // repeats the start time, poolarea_no is the configured region, and the staff counts
            // and approved beds are 1.
            QCOMPARE(depts.elements().first().toJson(),
                     QStringLiteral("{\"hosp_dept_codg\":\"9001\",\"caty\":\"A50.01\",\"hosp_dept_name\":\"针灸科\","
                                    "\"begntime\":\"2024-01-01 00:00:00\",\"endtime\":\"\",\"itro\":\"针灸科\","
                                    "\"dept_resper_name\":\"王收费\",\"dept_resper_tel\":\"0731-8888\","
                                    "\"dept_med_serv_scp\":\"\",\"dept_estbdat\":\"2024-01-01 00:00:00\","
                                    "\"aprv_bed_cnt\":1,\"hi_crtf_bed_cnt\":0,\"poolarea_no\":\"430105\","
                                    "\"dr_psncnt\":1,\"phar_psncnt\":1,\"nurs_psncnt\":1,\"tecn_psncnt\":1,\"memo\":\"\"}"));
        }
        // Unlike the upload, the revocation takes its start time as a QDateTime and formats it
        // itself, so 8:00 on 1 January 2024 is sent as "2024-01-01 08:00:00".
        QCOMPARE(yb.Call_InterfaceService(yb.JSON_3403_InputMakeString(QDateTime(QDate(2024, 1, 1), QTime(8, 0)), "9001",
                                                                       QStringLiteral("针灸科"),
                                                                       yb.Create_msgid(false, t), "ignored", now),
                                          answer, error),
                 0);
        QVERIFY2(yb.JSON_3403_Output(answer, head, error), qPrintable(error));
        QCOMPARE(gw->journal().last().input()->toJson(),
                 QStringLiteral("{\"data\":{\"hosp_dept_codg\":\"9001\",\"hosp_dept_name\":\"针灸科\","
                                "\"begntime\":\"2024-01-01 08:00:00\"}}"));
        // an answer without output is fine for these two
        QVERIFY(yb.JSON_3403_Output("{\"infcode\":0,\"inf_refmsgid\":\"\",\"refmsg_time\":\"\",\"respond_time\":\"\","
                                    "\"err_msg\":\"\"}",
                                    head, error));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        // One row each for the upload and the revocation; the last parse worked on a literal and
        // sent nothing.
        QCOMPARE(log().rowCount(), 2);
    }
};

QTEST_MAIN(TestYbjkGateway)
#include "tst_ybjk_gateway.moc"
