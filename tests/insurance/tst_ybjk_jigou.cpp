// The institution lookups (1201, 5101, 5102): the request each builder makes, and each answer
// through the stand-in gateway, whole or with one member missing, null or of the wrong kind.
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
// answers_data puts a Fault in a column and answers fetches it back, which needs the enum known to
// QVariant. The macro specialises a global Qt template, so it stands before the anonymous
// namespace and names the enum in full.
Q_DECLARE_METATYPE(FakeYiBaoGateway::Fault)

namespace {

// Fixed, because the expected 5101 text in requests_data spells out the same inf_time; changing
// one without the other breaks that row.
const QString kInfTime = QStringLiteral("2026-12-17 09:00:00");

// An infno other than 1201 and 5101 falls through to the 5102 builder, so a further transaction
// needs its own branch both here and in parse.
QString requestOf(THuNanYB &yb, const QString &infno, const QString &msgid)
{
    if (infno == "1201")
        return yb.JSON_1201_InputMakeString("1", QStringLiteral("青禾"), QString(), msgid, "430105", kInfTime);
    if (infno == "5101")
        return yb.JSON_5101_InputMakeString(msgid, kInfTime);
    // The text "ignored" must leave no trace: requests expects 430105 as insuplc_admdvs for 5102
    // too, and an input that holds just the five filters.
    return yb.JSON_5102_InputMakeString("1", QString(), QString(), QString(), QString(), msgid, "ignored", kInfTime);
}

// Parses with the transaction's parser into `records` (one line of text per element).
bool parse(THuNanYB &yb, const QString &infno, const QString &answer, _Rec_Output_Head &head, QStringList &records,
           QString &error)
{
    if (infno == "1201") {
        QList<_Rec_1201_Out_item> l;
        const bool ok = yb.JSON_1201_OutputToRec(answer, head, l, error);
        // Rows are copied without looking at ok, so whatever a parser leaves in the list reaches
        // the caller and can be checked.
        for (const auto &r : l)
            records << QStringList{r.fixmedins_code, r.fixmedins_name, r.uscc, r.fixmedins_type, r.hosp_lv}.join('|');
        return ok;
    }
    if (infno == "5101") {
        QList<_Rec_5101_Out_item> l;
        const bool ok = yb.JSON_5101_Output(answer, head, l, error);
        for (const auto &r : l)
            records << QStringList{r.hosp_dept_codg, r.hosp_dept_name, r.begntime.toString("yyyy-MM-dd HH:mm"),
                                   r.caty, QString::number(r.aprv_bed_cnt), QString::number(r.tecn_psncnt)}
                           .join('|');
        return ok;
    }
    QList<_Rec_5102_Out_item> l;
    const bool ok = yb.JSON_5102_Output(answer, head, l, error);
    // An invalid date prints as empty text, so a record without an end time shows two bars in a
    // row, as in D430105002|1|0|| followed by the reason.
    for (const auto &r : l)
        records << QStringList{r.prac_psn_code, r.prac_psn_type, r.hi_dr_flag, r.endtime.toString("yyyy-MM-dd"),
                               r.chg_rea}
                       .join('|');
    return ok;
}

} // namespace

class TestYbjkJiGou : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT

    QString send(THuNanYB &yb, const QString &infno)
    {
        const QString request = requestOf(yb, infno, yb.Create_msgid(false, dataaccess::serverNow(*dm)));
        QString answer, error;
        // A failed call is only logged. The answer goes back as it stands, and the parser's
        // verdict on it decides the test.
        if (yb.Call_InterfaceService(request, answer, error) != 0)
            qWarning() << error;
        return answer;
    }

private slots:
    void init()
    {
        openGateway();
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
    }
    void cleanup()
    {
        // The timeout belongs to the class and not to one THuNanYB, so without this the 5000 ms of
        // init would outlive the test.
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        closeGateway();
    }

    void requests_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QString>("input");
        QTest::newRow("1201 by name fragment: type and code still sent")
            << "1201"
            << QStringLiteral("{\"medinsinfo\":{\"fixmedins_type\":\"1\",\"fixmedins_name\":\"青禾\",\"fixmedins_code\":\"\"}}");
        QTest::newRow("5101 carries a head copy without signature or sign-in number")
            << "5101"
            << QStringLiteral("{\"data\":{},\"infno\":\"5101\",\"msgid\":\"M1\",\"mdtrtarea_admvs\":\"430105\","
                              "\"insuplc_admdvs\":\"430105\",\"recer_sys_code\":\"HSA\",\"dev_no\":\"\",\"dev_safe_info\":\"\","
                              "\"cainfo\":\"\",\"signtype\":\"\",\"infver\":\"V1.0\",\"opter_type\":\"1\",\"opter\":\"OP001\","
                              "\"opter_name\":\"张经办\",\"inf_time\":\"2026-12-17 09:00:00\",\"fixmedins_code\":\"H43010500001\","
                              "\"fixmedins_name\":\"青禾中医门诊部\",\"sign_no\":\"\"}");
        QTest::newRow("5102 by type only: the other filters empty")
            << "5102"
            << QStringLiteral("{\"data\":{\"prac_psn_type\":\"1\",\"psn_cert_type\":\"\",\"certno\":\"\","
                              "\"prac_psn_name\":\"\",\"prac_psn_code\":\"\"}}");
    }
    void requests()
    {
        QFETCH(QString, infno);
        QFETCH(QString, input);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const auto json = TYbJson::parse(requestOf(yb, infno, "M1"));
        QVERIFY(json);
        QCOMPARE(json->find("infno")->textForm(), infno);
        QCOMPARE(json->find("insuplc_admdvs")->textForm(), QStringLiteral("430105")); // the clinic's own area
        // The index counts from 0: 17 head members come before input, as many as the 5101 copy
        // holds beside its data member.
        QCOMPARE(json->members().at(17).first, QStringLiteral("input"));
        QCOMPARE(json->find("input")->toJson(), input);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("member"); // empty: the whole answer
        QTest::addColumn<QString>("why");    // empty: the answer reads
        QTest::addColumn<QStringList>("records");
        const QString missing = QStringLiteral("解析的JSON文本中不存在名为 %1 的节点");
        const QStringList two1201{QStringLiteral("H43010500001|青禾中医门诊部|52430105MJ0000001X|1|11"),
                                  QStringLiteral("H43010200002|芙蓉区人民医院|12430102MB0000002Y|1|99")};
        // With an empty member no fault is armed, so Fault::Delay is just a filler in the "whole"
        // rows.
        QTest::newRow("1201 whole") << "1201" << Fault::Delay << "" << "" << two1201;
        // Indexes in a path count from 0, so this damages the second of two records. One bad
        // record fails the whole answer, although the first is intact.
        QTest::newRow("1201 uscc missing") << "1201" << Fault::RemoveMember << "output.medinsinfo.1.uscc"
                                           << missing.arg("uscc") << QStringList();
        QTest::newRow("1201 list missing") << "1201" << Fault::RemoveMember << "output.medinsinfo"
                                           << missing.arg("medinsinfo") << QStringList();
        QTest::newRow("1201 list mistyped") << "1201" << Fault::Mistype << "output.medinsinfo" << "medinsinfo"
                                            << QStringList();
        // The first line ends in |1|11; chopped(2) takes off the 11 and "null" takes its place. A
        // null text member is read as that word and is no error.
        QTest::newRow("1201 level null reads as text") << "1201" << Fault::NullMember << "output.medinsinfo.0.hosp_lv"
                                                       << "" << QStringList{two1201[0].chopped(2) + "null", two1201[1]};
        QTest::newRow("5101 whole") << "5101" << Fault::Delay << "" << ""
                                    << QStringList{QStringLiteral("1|中医科|2025-01-01 00:00|A50|1|0"),
                                                   QStringLiteral("2|针灸推拿科|2025-03-01 08:30|A51|0|0")};
        // A null number reads as 0, unlike a null text. The first record goes from A50|1|0 to
        // A50|0|0 and the second is untouched.
        QTest::newRow("5101 bed count null reads as 0")
            << "5101" << Fault::NullMember << "output.feedetail.0.aprv_bed_cnt" << ""
            << QStringList{QStringLiteral("1|中医科|2025-01-01 00:00|A50|0|0"),
                           QStringLiteral("2|针灸推拿科|2025-03-01 08:30|A51|0|0")};
        QTest::newRow("5101 bed count mistyped") << "5101" << Fault::Mistype << "output.feedetail.0.aprv_bed_cnt"
                                                 << "true" << QStringList();
        QTest::newRow("5101 memo missing") << "5101" << Fault::RemoveMember << "output.feedetail.1.memo"
                                           << missing.arg("memo") << QStringList();
        QTest::newRow("5102 whole") << "5102" << Fault::Delay << "" << ""
                                    << QStringList{QStringLiteral("D430105001|1|1|2030-12-31|"),
                                                   QStringLiteral("D430105002|1|0||新注册")};
        // The text NULL in a date member counts as no date: 2030-12-31 disappears from the first
        // record and the answer still reads.
        QTest::newRow("5102 end time as text NULL reads") << "5102" << Fault::NullText << "output.feedetail.0.endtime"
                                                          << "" << QStringList{QStringLiteral("D430105001|1|1||"),
                                                                               QStringLiteral("D430105002|1|0||新注册")};
        // This member is empty in the whole answer and reads well there, so the row separates an
        // empty value, which is accepted, from an absent one, which is not.
        QTest::newRow("5102 change reason missing") << "5102" << Fault::RemoveMember << "output.feedetail.0.chg_rea"
                                                    << missing.arg("chg_rea") << QStringList();
        QTest::newRow("5102 output missing") << "5102" << Fault::RemoveMember << "output" << missing.arg("output")
                                             << QStringList();
    }
    void answers()
    {
        QFETCH(QString, infno);
        QFETCH(Fault, fault);
        QFETCH(QString, member);
        QFETCH(QString, why);
        QFETCH(QStringList, records);
        // The fault is armed before send, for the first call of this transaction, since the
        // gateway applies it while answering.
        if (!member.isEmpty())
            gw->addFault(infno, 1, fault, member);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const QString answer = send(yb, infno);
        _Rec_Output_Head head;
        QStringList read;
        QString error;
        const bool ok = parse(yb, infno, answer, head, read, error);
        // Looked at before the parse result, so that a malformed request is reported as such and
        // not as a puzzling parser error.
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        if (why.isEmpty()) {
            QVERIFY2(ok, qPrintable(error));
            QCOMPARE(head.infcode, 0);
            QCOMPARE(read, records);
            return;
        }
        QVERIFY(!ok);
        // A parse error has three parts checked in turn: a prefix naming the transaction, the
        // reason somewhere inside, and the raw answer at the very end. Code that rewords or
        // reorders the message has to keep that shape.
        QVERIFY2(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 %1 交易返回的JSON失败，错误信息是:\r\n").arg(infno)),
                 qPrintable(error));
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY(error.endsWith(QStringLiteral("医保接口返回的源JSON如下:\r\n") + answer));
    }

    void refusalFillsOnlyTheHead_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::newRow("1201") << "1201";
        QTest::newRow("5101") << "5101";
        QTest::newRow("5102") << "5102";
    }
    void refusalFillsOnlyTheHead()
    {
        QFETCH(QString, infno);
        gw->addFault(infno, 1, Fault::InfcodeMinusOne);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_Output_Head head;
        QStringList read;
        QString error;
        // A refusal is a readable answer, so the parser returns true and leaves the list empty.
        // Callers therefore have to look at head.infcode as well as at the returned bool; here it
        // is -1 and err_msg says why.
        QVERIFY2(parse(yb, infno, send(yb, infno), head, read, error), qPrintable(error));
        QCOMPARE(head.infcode, -1);
        QVERIFY(!head.err_msg.isEmpty());
        QVERIFY(read.isEmpty());
    }
};

QTEST_MAIN(TestYbjkJiGou)
#include "tst_ybjk_jigou.moc"
