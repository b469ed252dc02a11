// The person messages (1101, 2001, 5205, 5206, 5301, 5302): the request each builder makes
// from its record, and each answer through the stand-in gateway, whole or with one member
// missing, null or of the wrong kind.
#include "core/UIniCfgDataModule.h"
#include "data/UDataAccess.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using Fault = FakeYiBaoGateway::Fault;
// Lets QVariant hold a Fault, which the "fault" column of answerFaults_data and its QFETCH need.
// The macro specialises a template of Qt, so it has to stay at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(FakeYiBaoGateway::Fault)

namespace {

// The expected texts in requests_data spell this moment out as "2026-11-01 08:30:00", so a change
// here has to be made there too.
const QDateTime kBegin(QDate(2026, 11, 1), QTime(8, 30, 0));

// Builds the request of one transaction the way its callers do.
QString requestOf(THuNanYB &yb, const QString &infno, bool withEnd, const QString &msgid = "M1")
{
    // Without an end the QDateTime stays invalid. The expected requests show what the builders
    // make of that: "endtime" is still sent, as an empty string, and is not left out.
    const QDateTime end = withEnd ? QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)) : QDateTime();
    if (infno == "1101") {
        _Rec_1101In r;
        r.mdtrt_cert_type = "02";
        r.mdtrt_cert_no = "430105198005060012";
        r.psn_cert_type = "01";
        r.certno = "430105198005060012";
        r.psn_name = QStringLiteral("张三");
        // 1101 has no end time, so here withEnd decides the begin time instead. That gives the two
        // 1101 rows: false must produce "begntime":"" and true the text of kBegin.
        r.begntime = withEnd ? kBegin : QDateTime();
        return yb.JSON_1101_InputMakeString(r, msgid, "430102", "2026-12-17 09:00:00");
    }
    if (infno == "2001") {
        _Rec_2001_In r;
        r.psn_no = "P1";
        r.insutype = "310";
        // Differs on purpose from the institution expected in the request, H43010500001. If the
        // builder copied this field from the record, the 2001 row would fail.
        r.fixmedins_code = "SOMEONE-ELSE";
        r.med_type = "11";
        r.begntime = kBegin;
        r.endtime = end;
        r.dise_codg = "I10";
        r.dise_name = QStringLiteral("高血压");
        return yb.JSON_2001_InputMakeString(r, msgid, "430102", "2026-12-17 09:00:00");
    }
    // 5205 and 5206 take no area argument, unlike the other builders here, which are handed
    // "430102". Their rows therefore expect 430105, a value this function never passes.
    if (infno == "5205")
        return yb.JSON_5205_InputMakeString(kBegin, end, "P1", msgid, "2026-12-17 09:00:00");
    if (infno == "5206")
        return yb.JSON_5206_InputMakeString("P1", "202612", msgid, "2026-12-17 09:00:00");
    if (infno == "5301")
        return yb.JSON_5301_InputMakeString("P1", msgid, "430102", "2026-12-17 09:00:00");
    // Any number not matched above ends up here as 5302. A new transaction needs its own branch
    // before this line, and another in parse, or its rows would quietly test 5302.
    return yb.JSON_5302_InputMakeString("P1", "1", msgid, "430102", "2026-12-17 09:00:00");
}

// Parses an answer with the transaction's parser; the number of records read.
bool parse(THuNanYB &yb, const QString &infno, const QString &answer, _Rec_Output_Head &head, int &records,
           QString &error)
{
    // 1101 is handled apart because its parser fills two results, the person and the list of
    // enrolments, while the others fill a single list and can share the lambda below.
    if (infno == "1101") {
        _Rec_1101Out_baseinfo b;
        QList<_Rec_1101Out_insuinfo_listitem> l;
        const bool ok = yb.JSON_1101_OutputToRec(answer, head, b, l, error);
        // The person counts as one record once psn_no has been read. A full answer with two
        // enrolments gives 2 + 1 = 3, the number answerFaults expects.
        records = int(l.size()) + (b.psn_no.isEmpty() ? 0 : 1);
        return ok;
    }
    // Takes the parser as a member pointer and an empty list whose type fits that parser's out
    // parameter. The list is the lambda's own copy, so nothing but its size gets out, and that
    // size is set whether or not parsing succeeded.
    auto run = [&](auto parser, auto list) {
        const bool ok = (yb.*parser)(answer, head, list, error);
        records = int(list.size());
        return ok;
    };
    if (infno == "2001")
        return run(&THuNanYB::JSON_2001_OutputToRec, QList<_Rec_2001_Out_item>());
    if (infno == "5205")
        return run(&THuNanYB::JSON_5205_Output, QList<_Rec_5205_Out_item>());
    if (infno == "5206")
        return run(&THuNanYB::JSON_5206_Output, QList<_Rec5206Out_item>());
    if (infno == "5301")
        return run(&THuNanYB::JSON_5301_Output, QList<_Rec_5301_Out_item>());
    return run(&THuNanYB::JSON_5302_Output, QList<_Rec5302_Out_item>());
}

} // namespace

// The fixture supplies the gateway (gw) and the data module (dm). The tests that talk to the
// gateway go the same way: create a THuNanYB, load its configuration with JiaZaiJieKouPeiZhi, send
// a request, then hand the answer text to a parser.
class TestYbjkPerson : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT

    // Sends a request through the whole calling order and returns the answer text.
    QString send(THuNanYB &yb, const QString &infno)
    {
        // The message id is made from the server's time for each request, whereas the requests
        // test keeps the fixed default "M1" and never calls the gateway.
        const QString request =
            requestOf(yb, infno, true, yb.Create_msgid(false, dataaccess::serverNow(*dm)));
        QString answer, error;
        // A non-zero result is logged and the answer is returned all the same, because a test of
        // faulty answers has to see the text and judge it with the parser. QVERIFY would not
        // compile here anyway: it returns without a value.
        if (yb.Call_InterfaceService(request, answer, error) != 0)
            qWarning() << error;
        return answer;
    }

private slots:
    void init()
    {
        openGateway();
        // The timeout is set through the class, not on an object, so it applies to the THuNanYB
        // objects the tests create later and outlasts them. That is why cleanup puts
        // DefaultTimeoutMs back, even after a failed test.
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
    }
    void cleanup()
    {
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        closeGateway();
    }

    void requests_data()
    {
        // "input" holds the exact compact text of the request's input member. Order and empty
        // members count: a field left unset in the record, such as card_sn, is expected as "".
        QTest::addColumn<QString>("infno");
        QTest::addColumn<bool>("withEnd");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("input");
        QTest::newRow("1101 without begin time")
            << "1101" << false << "430102"
            << QStringLiteral("{\"data\":{\"mdtrt_cert_type\":\"02\",\"mdtrt_cert_no\":\"430105198005060012\",\"card_sn\":\"\","
                              "\"begntime\":\"\",\"psn_cert_type\":\"01\",\"certno\":\"430105198005060012\",\"psn_name\":\"张三\"}}");
        QTest::newRow("1101 with begin time")
            << "1101" << true << "430102"
            << QStringLiteral("{\"data\":{\"mdtrt_cert_type\":\"02\",\"mdtrt_cert_no\":\"430105198005060012\",\"card_sn\":\"\","
                              "\"begntime\":\"2026-11-01 08:30:00\",\"psn_cert_type\":\"01\",\"certno\":\"430105198005060012\","
                              "\"psn_name\":\"张三\"}}");
        QTest::newRow("2001 sends the configured institution, no end")
            << "2001" << false << "430102"
            << QStringLiteral("{\"data\":{\"psn_no\":\"P1\",\"insutype\":\"310\",\"fixmedins_code\":\"H43010500001\","
                              "\"med_type\":\"11\",\"begntime\":\"2026-11-01 08:30:00\",\"endtime\":\"\",\"dise_codg\":\"I10\","
                              "\"dise_name\":\"高血压\",\"oprn_oprt_code\":\"\",\"oprn_oprt_name\":\"\",\"matn_type\":\"\","
                              "\"birctrl_type\":\"\",\"exp_content\":\"\"}}");
        QTest::newRow("5205 in the clinic's own area, no end")
            << "5205" << false << "430105"
            << QStringLiteral("{\"data\":{\"psn_no\":\"P1\",\"begntime\":\"2026-11-01 08:30:00\",\"endtime\":\"\"}}");
        QTest::newRow("5205 with end")
            << "5205" << true << "430105"
            << QStringLiteral("{\"data\":{\"psn_no\":\"P1\",\"begntime\":\"2026-11-01 08:30:00\",\"endtime\":\"2026-11-30 23:59:59\"}}");
        QTest::newRow("5206") << "5206" << true << "430105"
                              << QStringLiteral("{\"data\":{\"psn_no\":\"P1\",\"cum_ym\":\"202612\"}}");
        QTest::newRow("5301") << "5301" << true << "430102" << QStringLiteral("{\"data\":{\"psn_no\":\"P1\"}}");
        QTest::newRow("5302") << "5302" << true << "430102"
                              << QStringLiteral("{\"data\":{\"psn_no\":\"P1\",\"biz_appy_type\":\"1\"}}");
    }
    void requests()
    {
        QFETCH(QString, infno);
        QFETCH(bool, withEnd);
        QFETCH(QString, area);
        QFETCH(QString, input);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // The request is parsed back rather than compared whole, so the test can look at chosen
        // head members without fixing the text of the entire head.
        const auto json = TYbJson::parse(requestOf(yb, infno, withEnd));
        QVERIFY(json);
        QCOMPARE(json->find("infno")->textForm(), infno);
        QCOMPARE(json->find("insuplc_admdvs")->textForm(), area);
        // Position matters as well as content: "input" must be the eighteenth member, after
        // seventeen others. Adding or dropping a head member before it breaks this check.
        QCOMPARE(json->members().at(17).first, QStringLiteral("input"));
        QCOMPARE(json->find("input")->toJson(), input);
    }

    void answersRead()
    {
        // One object, one head and one error text serve all six transactions in turn, so this also
        // shows that a parser copes with variables still filled by the previous answer.
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_Output_Head head;
        QString error;
        _Rec_1101Out_baseinfo base;
        QList<_Rec_1101Out_insuinfo_listitem> insu;
        QVERIFY2(yb.JSON_1101_OutputToRec(send(yb, "1101"), head, base, insu, error), qPrintable(error));
        QCOMPARE(head.infcode, 0);
        QCOMPARE(base.psn_name, QStringLiteral("张三"));
        QCOMPARE(base.brdy, QDate(1980, 5, 6));
        // Decimals are compared through their text, which avoids binary rounding and also fixes
        // the form: 46.5, with no padding zeros.
        QCOMPARE(base.age.toString(), QStringLiteral("46.5"));
        QCOMPARE(insu.size(), 2);
        QCOMPARE(insu[1].balc.toString(), QStringLiteral("1523.75"));
        QCOMPARE(insu[1].psn_insu_stas, QStringLiteral("1"));
        QVERIFY(!insu[0].paus_insu_date.isValid()); // null
        QList<_Rec_2001_Out_item> trt;
        QVERIFY2(yb.JSON_2001_OutputToRec(send(yb, "2001"), head, trt, error), qPrintable(error));
        QCOMPARE(trt.size(), 1);
        // A date without a time of day becomes midnight, since this field is a QDateTime. The
        // begndate of 5301 further down is a plain QDate.
        QCOMPARE(trt[0].begndate, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        QVERIFY(!trt[0].enddate.isValid());
        QList<_Rec_5205_Out_item> fees;
        QVERIFY2(yb.JSON_5205_Output(send(yb, "5205"), head, fees, error), qPrintable(error));
        QCOMPARE(fees.size(), 1);
        QCOMPARE(fees[0].pric.toString(), QStringLiteral("12.5"));
        QCOMPARE(fees[0].matn_fee_flag, QStringLiteral("MATN_FEE_FLAG"));
        QList<_Rec5206Out_item> cum;
        QVERIFY2(yb.JSON_5206_Output(send(yb, "5206"), head, cum, error), qPrintable(error));
        // value(0) yields a default-built item when the list is empty, so a lost record shows up
        // as a failed comparison instead of an index out of range.
        QCOMPARE(cum.value(0).cum.toString(), QStringLiteral("1234.56"));
        QCOMPARE(cum.value(0).cum_ym, QStringLiteral("202612"));
        QList<_Rec_5301_Out_item> dise;
        QVERIFY2(yb.JSON_5301_Output(send(yb, "5301"), head, dise, error), qPrintable(error));
        QCOMPARE(dise.value(0).opsp_dise_name, QStringLiteral("高血压"));
        QCOMPARE(dise.value(0).begndate, QDate(2025, 1, 1));
        // a null list reads as no institutions
        QList<_Rec5302_Out_item> fix;
        QVERIFY2(yb.JSON_5302_Output(send(yb, "5302"), head, fix, error), qPrintable(error));
        QVERIFY(fix.isEmpty());
        // Asked once at the end, so it covers the six requests sent above. The joined text names
        // whatever the gateway objected to.
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void answerFaults_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("why"); // empty: the answer reads
        // The message names the last part of the path alone: removing output.baseinfo.psn_no must
        // report "psn_no". Rows for null or mistyped members just look for the member's name in
        // the error.
        const QString missing = QStringLiteral("解析的JSON文本中不存在名为 %1 的节点");
        QTest::newRow("1101 baseinfo member missing") << "1101" << Fault::RemoveMember << "output.baseinfo.psn_no"
                                                      << missing.arg("psn_no");
        // Null is treated by kind. For the numbers tried here (age, balc, cum) it is an error,
        // while a null date or a null list reads as empty. A removed member is an error in all the
        // rows that remove one.
        QTest::newRow("1101 age null") << "1101" << Fault::NullMember << "output.baseinfo.age" << "age";
        // The number in a path picks the list entry, counted from 0, so this spoils the second
        // enrolment. One bad entry makes the whole answer fail, even though the first is sound.
        QTest::newRow("1101 balance null") << "1101" << Fault::NullMember << "output.insuinfo.1.balc" << "balc";
        QTest::newRow("1101 balance mistyped") << "1101" << Fault::Mistype << "output.insuinfo.0.balc" << "balc";
        QTest::newRow("1101 birth date null reads") << "1101" << Fault::NullMember << "output.baseinfo.brdy" << "";
        QTest::newRow("1101 enrolments missing") << "1101" << Fault::RemoveMember << "output.insuinfo"
                                                 << missing.arg("insuinfo");
        QTest::newRow("1101 enrolments mistyped") << "1101" << Fault::Mistype << "output.insuinfo" << "insuinfo";
        QTest::newRow("2001 result missing") << "2001" << Fault::RemoveMember << "output.trtinfo.0.trt_chk_rslt"
                                             << missing.arg("trt_chk_rslt");
        QTest::newRow("2001 head err_msg missing") << "2001" << Fault::RemoveMember << "err_msg"
                                                   << missing.arg("err_msg");
        QTest::newRow("5205 last member missing") << "5205" << Fault::RemoveMember
                                                  << "output.feedetail.0.matn_fee_flag" << missing.arg("matn_fee_flag");
        QTest::newRow("5205 count mistyped") << "5205" << Fault::Mistype << "output.feedetail.0.cnt" << "cnt";
        QTest::newRow("5206 amount null") << "5206" << Fault::NullMember << "output.cuminfo.0.cum" << "cum";
        QTest::newRow("5301 name missing") << "5301" << Fault::RemoveMember << "output.feedetail.0.opsp_dise_name"
                                           << missing.arg("opsp_dise_name");
        QTest::newRow("5301 list null reads") << "5301" << Fault::NullMember << "output.feedetail" << "";
        QTest::newRow("5301 list as text NULL reads") << "5301" << Fault::NullText << "output.feedetail" << "";
        QTest::newRow("5302 list mistyped") << "5302" << Fault::Mistype << "output.psnfixmedin" << "psnfixmedin";
        QTest::newRow("output missing") << "1101" << Fault::RemoveMember << "output" << missing.arg("output");
        // The fault column has no effect in this row. The member text "refusal" makes answerFaults
        // install a handler instead of a fault.
        QTest::newRow("refusal without output reads") << "5206" << Fault::Delay << "refusal" << "";
    }
    void answerFaults()
    {
        QFETCH(QString, infno);
        QFETCH(Fault, fault);
        QFETCH(QString, member);
        QFETCH(QString, why);
        // Either branch has to run before send, since it changes what the gateway will answer.
        if (member == "refusal")
            gw->setHandler(infno, [](const FakeYiBaoGateway::Call &) {
                FakeYiBaoGateway::Answer a; // a refusal carries no output
                a.infcode = -1;
                a.err_msg = QStringLiteral("人员不存在");
                return a;
            });
        else
            gw->addFault(infno, 1, fault, member);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const QString answer = send(yb, infno);
        _Rec_Output_Head head;
        int records = 0;
        QString error;
        const bool ok = parse(yb, infno, answer, head, records, error);
        if (why.isEmpty()) {
            QVERIFY2(ok, qPrintable(error));
            QVERIFY(error.isEmpty());
            // Of the rows that read, the 1101 one with a null birth date keeps its person and two
            // enrolments, 3 records. The null lists and the refusal give 0.
            QCOMPARE(records, head.infcode == 0 && infno == "1101" ? 3 : 0);
            // Proves that the answer really lacked "output" and was still accepted, with infcode
            // -1. The "output missing" row removes the same member from the ordinary 1101 answer
            // and must fail.
            if (member == "refusal")
                QVERIFY(!answer.contains("\"output\""));
            return;
        }
        QVERIFY(!ok);
        // The error is checked in three parts: an opening that names the transaction, the reason
        // somewhere within, and at the end the untouched answer, so that whoever reads the message
        // has the source text at hand.
        QVERIFY2(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 %1 交易返回的JSON失败，错误信息是:\r\n").arg(infno)),
                 qPrintable(error));
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY(error.endsWith(QStringLiteral("医保接口返回的源JSON如下:\r\n") + answer));
    }
};

QTEST_MAIN(TestYbjkPerson)
#include "tst_ybjk_person.moc"
