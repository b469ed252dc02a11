// The detail audit before settlement: the 3101/3102 request and answer layouts and the 3103
// feedback as tables, and one audit run on a saved bill against the stand-in gateway (what is
// sent, the violation text, the feedback, and every refusal in its order and words).
#include "JieSuanFixture.h"
#include "core/UIniCfgDataModule.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_ShenHe.h"
#include "insurance/UYiBaoMingXiShenHe.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using namespace jiesuanfixture;

namespace {

const QString kClinicArea = QStringLiteral("430105"); // the area the fake configures
// Differs from kClinicArea, so a request that mixes up the person's area and the clinic's fails
// the comparisons.
const QString kPersonArea = QStringLiteral("430199");

// Gives the text form of a member, or "<missing>" when the object is null or has no such member.
// An absent member therefore never compares equal to an empty one, which the checks against
// QString() rely on.
QString member(const TYbJson *o, const char *name)
{
    const TYbJson *v = o ? o->find(QString::fromLatin1(name)) : nullptr;
    return v ? v->textForm() : QStringLiteral("<missing>");
}

// Keeps the order in which members() yields the names, so comparing the list checks the sequence
// of the fields as well as their presence.
QStringList names(const TYbJson &o)
{
    QStringList l;
    for (const auto &m : o.members())
        l << m.first;
    return l;
}

// Text that does not parse becomes a default TYbJson, so a broken request shows up in the first
// member comparison that follows.
TYbJson parsed(const QString &text)
{
    return TYbJson::parse(text).value_or(TYbJson());
}

// The request must hold input.data, as both lookups are dereferenced directly. The result refers
// into the request, which has to outlive it.
const TYbJson &dataOf(const TYbJson &request)
{
    return *request.find("input")->find("data");
}

// Builds an answer around raw JSON text. An empty output leaves the "output" member out
// altogether, which is not the same case as an empty object. The error text is filled only when
// infcode is not 0. The output is substituted last, so a percent marker inside it cannot be taken
// by a later arg().
QString answer(const QString &output, int infcode = 0)
{
    return QStringLiteral("{\"infcode\":%1,\"inf_refmsgid\":\"R1\",\"refmsg_time\":\"20261217083000000\","
                          "\"respond_time\":\"20261217083000100\",\"err_msg\":\"%2\"%3}")
        .arg(infcode)
        .arg(infcode == 0 ? QString() : QStringLiteral("规则库维护中"))
        .arg(output.isEmpty() ? QString() : QStringLiteral(",\"output\":") + output);
}

// The amount is placed as a raw JSON token, so the caller supplies any quotes: 8.456 becomes a
// number, null a JSON null, and "\"abc\"" a string.
QString violation(const QString &amount)
{
    return QStringLiteral("{\"jr_id\":\"J1\",\"rule_id\":\"R1\",\"rule_name\":\"限儿童\",\"vola_cont\":\"超限用药\","
                          "\"patn_id\":\"P1\",\"mdtrt_id\":\"M1\",\"vola_amt\":%1,\"vola_amt_stas\":\"1\","
                          "\"sev_deg\":\"2\",\"vola_evid\":\"依据\",\"vola_bhvr_type\":\"3\",\"task_id\":\"T1\"}")
        .arg(amount);
}

// The audit request is checked against these figures: fulamt_ownpay_amt 1.2 has to come out as
// ownpay_amt, and hifp_pay 27.3 as hifp_payamt.
_Rec_2206_Out preSettlement()
{
    _Rec_2206_Out p;
    p.mdtrt_id = QStringLiteral("MD1");
    p.psn_no = QStringLiteral("P1");
    p.psn_name = QStringLiteral("张三");
    p.gend = QStringLiteral("1");
    p.brdy = QDate(1980, 5, 6);
    p.med_type = QStringLiteral("11");
    p.insutype = QStringLiteral("310");
    p.medfee_sumamt = Decimal::of("45.5");
    p.fulamt_ownpay_amt = Decimal::of("1.2");
    p.preselfpay_amt = Decimal::of("2.3");
    p.acct_pay = Decimal::of("4.55");
    p.maf_pay = Decimal::of("0");
    p.hifp_pay = Decimal::of("27.3");
    return p;
}

} // namespace

class TestYbjkShenHe : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT
    std::unique_ptr<THuNanYB> yb;

private slots:
    // Runs before every test and every data row, so each one starts with a new gateway, bill and
    // THuNanYB. The gateway is opened first because insertBill needs the open data module.
    void init()
    {
        openGateway();
        // The timeout is static and outlives the THuNanYB object, which is why cleanup() has to
        // put the default back.
        THuNanYB::SheZhiChaoShiHaoMiao(3000);
        THuNanYB::QingKongDingDianJiGouHuanCun();
        insertBill(*dm);
        // SEV_DEG gets an entry for 1 only. The second violation in
        // twoViolationsAreShownAndFedBack() has degree 2 and therefore appears as SEV_DEG|2
        // instead of a label.
        const struct {
            const char *type, *value, *label;
        } dict[] = {{"VOLA_AMT_STAS", "1", "已计算"}, {"SEV_DEG", "1", "轻度"}, {"VOLA_BHVR_TYPE", "9", "其他"}};
        int n = 0;
        for (const auto &e : dict)
            dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                      "VALUES (:N, :T, :V, :L, :N, '1')",
                      {{"N", ++n}, {"T", e.type}, {"V", e.value}, {"L", QString::fromUtf8(e.label)}});
        // The dictionary cache is static, so it is emptied after the rows are in; labels kept from
        // an earlier test would otherwise be used.
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        yb = std::make_unique<THuNanYB>();
        yb->JiaZaiJieKouPeiZhi();
    }
    // Releases yb while the gateway is still open, then resets the static timeout and both caches
    // so that nothing from this test reaches the next one.
    void cleanup()
    {
        yb.reset();
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        THuNanYB::QingKongDingDianJiGouHuanCun();
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        closeGateway();
    }

    // ---- request layout
    void requestLayout_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::newRow("3101") << "3101";
        QTest::newRow("3102") << "3102";
    }
    // Feeds both makers the same empty records, so one set of expectations holds 3101 and 3102 to
    // a single layout. Empty input shows which members are sent even when there is nothing to put
    // in them.
    void requestLayout()
    {
        QFETCH(QString, infno);
        const _Rec_3101In_patient_dtos patient;
        const _Rec_3101In_fsi_encounter_dtos encounter; // every text empty, every time zero
        const QList<_Rec_3101IN_fsi_diagnose_dtos_item> noDiagnoses;
        const QList<_Rec3101In_fsi_order_dtos_item> noOrders;
        const QString text = infno == "3101"
                                 ? yb->JSON_3101_InputMakeString(patient, encounter, noDiagnoses, noOrders, "6", "M1",
                                                                 kClinicArea, "2026-12-17 08:30:00")
                                 : yb->JSON_3102_InputMakeString(patient, encounter, noDiagnoses, noOrders, "6", "M1",
                                                                 kClinicArea, "2026-12-17 08:30:00");
        const TYbJson req = parsed(text);
        QCOMPARE(member(&req, "infno"), infno);
        QCOMPARE(member(&req, "insuplc_admdvs"), kClinicArea);
        const TYbJson &data = dataOf(req);
        QCOMPARE(names(data), (QStringList{"rule_ids", "trig_scen", "patient_dtos"}));
        // With no rules chosen, rule_ids goes out as an empty object, not as an empty array or
        // null.
        QVERIFY(data.find("rule_ids")->isObject() && data.find("rule_ids")->size() == 0);
        QCOMPARE(member(&data, "trig_scen"), QStringLiteral("6"));
        const TYbJson *pat = data.find("patient_dtos");
        QCOMPARE(names(*pat), (QStringList{"patn_id", "patn_name", "gend", "brdy", "poolarea", "curr_mdtrt_id",
                                           "fsi_encounter_dtos"}));
        const TYbJson *enc = pat->find("fsi_encounter_dtos");
        const QStringList encNames = names(*enc);
        // The encounter has 31 fields of its own at positions 0 to 30, followed by the three lists
        // at 31 to 33. A field added or dropped shifts the lists and fails here.
        QCOMPARE(encNames.size(), 31 + 3);
        QCOMPARE(encNames.mid(31), (QStringList{"fsi_operation_dtos", "fsi_diagnose_dtos", "fsi_order_dtos"}));
        QCOMPARE(encNames.value(0), QStringLiteral("mdtrt_id"));
        QCOMPARE(encNames.value(30), QStringLiteral("out_setl_flag"));
        // An empty text has to be sent as a JSON string; the type is checked separately because
        // textForm() alone might not tell it from another empty value.
        QVERIFY(enc->find("mdtrt_id")->isString());
        QCOMPARE(member(enc, "mdtrt_id"), QString());
        QCOMPARE(member(enc, "adm_date"), QStringLiteral("1899-12-30 00:00:00")); // the zero time is sent
        // Amounts travel as bare JSON numbers, not as quoted text.
        QVERIFY(enc->find("medfee_sumamt")->isNumber());
        // Empty lists are still sent as []. The operations list is not even a parameter of the
        // makers, yet its member has to be there.
        for (const char *list : {"fsi_operation_dtos", "fsi_diagnose_dtos", "fsi_order_dtos"})
            QVERIFY2(enc->find(list)->isArray() && enc->find(list)->size() == 0, list);
    }

    void feedbackLayout()
    {
        // The first entry has no reason and the second has one, so the checks on items[1] show
        // that the reason stays with its own result id.
        const QList<_Rec3103In_warns_item> warns = {{"J1", "2", ""}, {"J2", "2", QStringLiteral("已告知")}};
        const TYbJson req = parsed(yb->JSON_3103_InputMakeString("2", warns, "M1", kClinicArea, "2026-12-17 08:30:00"));
        QCOMPARE(member(&req, "infno"), QStringLiteral("3103"));
        const TYbJson &data = dataOf(req);
        QCOMPARE(names(data), (QStringList{"warn_type", "warns"}));
        const auto &items = data.find("warns")->elements();
        QCOMPARE(items.size(), 2);
        QCOMPARE(names(items[1]), (QStringList{"warn_rslt_id", "dspo_way", "dspo_way_rea"}));
        QCOMPARE(member(&items[1], "warn_rslt_id"), QStringLiteral("J2"));
        QCOMPARE(member(&items[1], "dspo_way_rea"), QStringLiteral("已告知"));
    }

    // ---- answer parsing
    void answerParsing_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("infcode");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("amount");
        // Wraps one violation in a result array, giving the smallest output that counts as a list.
        const QString one = QStringLiteral("{\"result\":[%1]}");
        // The amount 8.456 is compared as text with two places, hence 8.46.
        QTest::newRow("one violation") << "3101" << answer(one.arg(violation("8.456"))) << true << 0 << 1 << "8.46";
        QTest::newRow("none") << "3102" << answer("{\"result\":[]}") << true << 0 << 0 << "";
        // A null amount and an empty string both count as zero and keep the violation in the list,
        // whereas the text "abc" further down makes the whole answer fail.
        QTest::newRow("null amount") << "3101" << answer(one.arg(violation("null"))) << true << 0 << 1 << "0.00";
        QTest::newRow("empty amount") << "3102" << answer(one.arg(violation("\"\""))) << true << 0 << 1 << "0.00";
        // A refusal needs no output: parsing succeeds, the list stays empty and the code is found
        // in the head. With infcode 0 the same absence is a failure, as the "no output" row shows.
        QTest::newRow("refused without output") << "3101" << answer(QString(), 1) << true << 1 << 0 << "";
        // When infcode is 0, result must be an array. Null, absent and object forms are each
        // rejected rather than read as "no violations".
        QTest::newRow("result null") << "3101" << answer("{\"result\":null}") << false << 0 << 0 << "";
        QTest::newRow("result missing") << "3102" << answer("{}") << false << 0 << 0 << "";
        QTest::newRow("result an object") << "3102" << answer("{\"result\":{}}") << false << 0 << 0 << "";
        QTest::newRow("no output") << "3101" << answer(QString()) << false << 0 << 0 << "";
        QString missing = violation("1");
        // Renames the member instead of removing it, so the JSON stays well formed and only the
        // required task_id is absent. The searched text must match violation() exactly, or the row
        // would test an intact element.
        missing.replace(QStringLiteral("\"task_id\":\"T1\""), QStringLiteral("\"task\":\"T1\""));
        QTest::newRow("element without task_id") << "3102" << answer(one.arg(missing)) << false << 0 << 0 << "";
        QTest::newRow("amount not a number") << "3101" << answer(one.arg(violation("\"abc\""))) << false << 0 << 0
                                             << "";
    }
    void answerParsing()
    {
        QFETCH(QString, infno);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, infcode);
        QFETCH(int, count);
        QFETCH(QString, amount);
        _Rec_Output_Head head;
        QList<_Rec3101Out_result> list;
        QString error;
        const bool result = infno == "3101" ? yb->JSON_3101_Output(text, head, list, error)
                                            : yb->JSON_3102_Output(text, head, list, error);
        QCOMPARE(result, ok);
        // A failed parse is judged by its message alone, so the infcode, count and amount columns
        // of those rows are only placeholders.
        if (!ok) {
            QVERIFY2(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 %1 交易返回的JSON失败").arg(infno)),
                     qPrintable(error));
            return;
        }
        // The error text reports parse failures only, so it stays empty for the refused row too,
        // where infcode is 1.
        QVERIFY(error.isEmpty());
        QCOMPARE(head.infcode, infcode);
        QCOMPARE(int(list.size()), count);
        if (count > 0) {
            QCOMPARE(list[0].vola_amt.toString(2), amount);
            QCOMPARE(list[0].jr_id, QStringLiteral("J1"));
            QCOMPARE(list[0].vola_cont, QStringLiteral("超限用药"));
            QCOMPARE(list[0].task_id, QStringLiteral("T1"));
        }
    }

    // ---- one audit run on the saved bill
    void auditRequestFromTheBill()
    {
        // The two numbers set how many violations the fake returns for 3101 and for 3102; zero
        // makes this a clean audit.
        gw->enableAudit(0, 0);
        dbExecute("DELETE FROM G_3MMX_A3 WHERE MLSN = 6"); // the second item has no national code
        // The request head has to carry the clinic's area 430105, while the person's area 430199
        // appears only as poolarea in the patient part.
        gw->expectInsuplcAdmdvs("3101", kClinicArea);
        // Starts with old text, so the empty result afterwards proves that a clean audit clears
        // the caller's string.
        QString text = QStringLiteral("stale");
        QVERIFY(TYiBaoMingXiShenHe::ShenHe(*yb, "3101", kBill, preSettlement(), kPersonArea, text));
        QCOMPARE(text, QString());
        QVERIFY(gw->callsOf("3103").isEmpty());
        // Held in a local because data, pat and enc below all point into its request.
        const auto calls = gw->callsOf("3101");
        QCOMPARE(calls.size(), 1);
        const TYbJson &data = dataOf(calls[0].request);
        QCOMPARE(member(&data, "trig_scen"), QStringLiteral("6"));
        const TYbJson *pat = data.find("patient_dtos");
        QCOMPARE(member(pat, "patn_id"), QStringLiteral("P1"));
        QCOMPARE(member(pat, "brdy"), QStringLiteral("1980-05-06"));
        QCOMPARE(member(pat, "poolarea"), kPersonArea);
        QCOMPARE(member(pat, "curr_mdtrt_id"), QStringLiteral("MD1"));
        const TYbJson *enc = pat->find("fsi_encounter_dtos");
        QCOMPARE(member(enc, "medins_admdvs"), kClinicArea);
        QCOMPARE(member(enc, "medins_name"), QStringLiteral("青禾中医门诊部"));
        QCOMPARE(member(enc, "medins_lv"), QStringLiteral("11")); // from 1201
        QCOMPARE(member(enc, "adm_date"), QStringLiteral("2026-12-17 08:30:00"));
        QCOMPARE(member(enc, "dscg_main_dise_codg"), QStringLiteral("J06.900"));
        QCOMPARE(member(enc, "dr_codg"), QStringLiteral("D430100001"));
        QCOMPARE(member(enc, "adm_dept_codg"), QStringLiteral("K01"));
        QCOMPARE(member(enc, "dscg_dept_name"), QStringLiteral("内科"));
        QCOMPARE(member(enc, "ownpay_amt"), QStringLiteral("1.2"));
        QCOMPARE(member(enc, "hifp_payamt"), QStringLiteral("27.3"));
        // Parsed before comparing, so the number is tested and not the way it is written.
        QCOMPARE(Decimal::parse(member(enc, "setl_totlnum")), std::optional<Decimal>(Decimal::fromInt(1)));
        const auto diagnoses = enc->find("fsi_diagnose_dtos")->elements();
        QCOMPARE(diagnoses.size(), 1);
        QCOMPARE(member(&diagnoses[0], "dise_id"), QStringLiteral("77"));
        QCOMPARE(member(&diagnoses[0], "dise_name"), QStringLiteral("上呼吸道感染"));
        const auto orders = enc->find("fsi_order_dtos")->elements();
        QCOMPARE(orders.size(), 2);
        // 2 × 12.75, sent unrounded
        QCOMPARE(Decimal::parse(member(&orders[0], "cnt")), std::optional<Decimal>(Decimal::fromInt(2)));
        QCOMPARE(Decimal::parse(member(&orders[0], "pric")), std::optional<Decimal>(Decimal::of("12.75")));
        QCOMPARE(Decimal::parse(member(&orders[0], "sumamt")), std::optional<Decimal>(Decimal::of("25.5")));
        QCOMPARE(member(&orders[0], "hilist_code"), QStringLiteral("XN5"));
        QCOMPARE(member(&orders[0], "hosplist_code"), QStringLiteral("5"));
        QCOMPARE(member(&orders[0], "rx_id"), QStringLiteral("77"));
        QCOMPARE(member(&orders[0], "drord_stop_date"), QStringLiteral("1899-12-30 00:00:00"));
        QCOMPARE(member(&orders[0], "drord_dr_name"), QStringLiteral("王医生"));
        // The item without a national code is still sent, with hilist_code present but empty; an
        // absent member would read "<missing>".
        QCOMPARE(member(&orders[1], "hilist_code"), QString());
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void twoViolationsAreShownAndFedBack()
    {
        gw->enableAudit(2, 0);
        gw->expectInsuplcAdmdvs("3103", kClinicArea);
        QString text;
        // Violations make the audit return false, just as a refusal does; the text tells the
        // caller which of the two happened.
        QVERIFY(!TYiBaoMingXiShenHe::ShenHe(*yb, "3101", kBill, preSettlement(), kPersonArea, text));
        const QString banner = QStringLiteral("=============3101明细审核事前分析结果==================");
        // Each violation starts with its own banner, and CRLF separates the blocks with none after
        // the last. Amounts show two places, and no separator stands between an amount and its
        // state. Degree 1 becomes its label 轻度, while degree 2 has no dictionary row and appears
        // as SEV_DEG|2.
        const QString expected =
            banner + QStringLiteral("\r\n参保人ID:P1\r\n违规内容:3101违规内容1\r\n违规金额:12.50违规金额计算状态:已计算"
                                    "\r\n严重程度:轻度违规行为分类:其他\r\n") +
            banner + QStringLiteral("\r\n参保人ID:P1\r\n违规内容:3101违规内容2\r\n违规金额:0.00违规金额计算状态:已计算"
                                    "\r\n严重程度:SEV_DEG|2违规行为分类:其他");
        QCOMPARE(text, expected);
        const auto feedback = gw->callsOf("3103");
        // Both violations go back in a single 3103 request, in the order they were received.
        QCOMPARE(feedback.size(), 1);
        const TYbJson &data = dataOf(feedback[0].request);
        QCOMPARE(member(&data, "warn_type"), QStringLiteral("2"));
        const auto warns = data.find("warns")->elements();
        QCOMPARE(warns.size(), 2);
        QCOMPARE(member(&warns[0], "warn_rslt_id"), QStringLiteral("JR3101-1"));
        QCOMPARE(member(&warns[1], "warn_rslt_id"), QStringLiteral("JR3101-2"));
        QCOMPARE(member(&warns[1], "dspo_way"), QStringLiteral("2"));
        QCOMPARE(member(&warns[1], "dspo_way_rea"), QString());
        // The feedback repeats the inf_time of the audit it belongs to, so one time has to be kept
        // for the whole run.
        QCOMPARE(feedback[0].head("inf_time"), gw->callsOf("3101").value(0).head("inf_time"));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));

        // the feedback's own failure changes nothing
        gw->enableAudit(0, 1);
        // The fault is set for the second 3103 call because the first was already made above;
        // calls are counted over the whole test.
        gw->addFault("3103", 2, FakeYiBaoGateway::Fault::Http500);
        QVERIFY(!TYiBaoMingXiShenHe::ShenHe(*yb, "3102", kBill, preSettlement(), kPersonArea, text));
        QVERIFY(text.startsWith(QStringLiteral("=============3102明细审核事中分析结果==================\r\n")));
        // A call answered with an error still counts, so two shows that the feedback was
        // attempted.
        QCOMPARE(gw->callsOf("3103").size(), 2);
    }

    // The breakIt column names the branch taken in refusals(). Rows with sent = false stop at the
    // bill itself, before anything goes to the gateway.
    void refusals_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::newRow("no bill") << "3101" << "bill" << "收费单不存在，不能办理结算!" << false;
        QTest::newRow("no lines") << "3102" << "lines" << "收费单没有明细内容，不能办理结算!" << false;
        // The wording differs between the two: 3101 has a colon after 失败 and 3102 has none.
        // Refusals are compared in full, so evening them out would fail.
        QTest::newRow("3101 refused") << "3101" << "refuse" << "3101返回失败:规则库维护中" << true;
        QTest::newRow("3102 refused") << "3102" << "refuse" << "3102返回失败规则库维护中" << true;
        QTest::newRow("3101 unanswered") << "3101" << "http500" << "调用3101接口失败:" << true;
        // The tail 【HIS】 is the start of the parser's own error text, which ShenHe appends to its
        // prefix.
        QTest::newRow("3102 unreadable") << "3102" << "nonjson" << "解析3102接口返回失败:【HIS】" << true;
    }
    void refusals()
    {
        QFETCH(QString, infno);
        QFETCH(QString, breakIt);
        QFETCH(QString, text);
        QFETCH(bool, sent);
        // Both audits would report a violation if they got through, so finding no 3103 call at the
        // end means the refusal really ended the run.
        gw->enableAudit(1, 1);
        qint64 bill = kBill;
        if (breakIt == "bill")
            bill = 4242;
        else if (breakIt == "lines")
            dbExecute("DELETE FROM G_AE23_A2");
        else if (breakIt == "refuse")
            gw->setHandler(infno, [](const FakeYiBaoGateway::Call &) {
                // A well-formed answer with a non-zero infcode, unlike the two faults below, which
                // spoil the reply itself.
                FakeYiBaoGateway::Answer a;
                a.infcode = -1;
                a.err_msg = QStringLiteral("规则库维护中");
                return a;
            });
        else if (breakIt == "http500")
            gw->addFault(infno, 1, FakeYiBaoGateway::Fault::Http500);
        else
            gw->addFault(infno, 1, FakeYiBaoGateway::Fault::NonJson);
        QString out;
        QVERIFY(!TYiBaoMingXiShenHe::ShenHe(*yb, infno, bill, preSettlement(), kPersonArea, out));
        QVERIFY2(out.startsWith(text), qPrintable(out));
        // Only a refusal has text known to the last character; the other rows fix just the opening
        // of the message.
        if (breakIt == "refuse")
            QCOMPARE(out, text);
        QCOMPARE(gw->callsOf(infno).size(), sent ? 1 : 0);
        QVERIFY(gw->callsOf("3103").isEmpty());
    }
};

// No widgets are used, so a core application is enough. The moc include has to follow because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestYbjkShenHe)
#include "tst_ybjk_shenhe.moc"
