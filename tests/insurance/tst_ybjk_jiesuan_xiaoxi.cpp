// The settlement messages (2201 to 2208, 2601, 5202 to 5204, 100001): the request each builder makes from its
// record, the amounts rounded to cents on exact decimals, and the answers whole or with one
// member missing, null or of the wrong kind.
#include "data/UMainDataModule.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {

const QString kTime = QStringLiteral("2026-12-17 09:00:00");

// Builds the head shared by the answers, without an output member. A caller that needs a whole
// answer adds it; a refusal, with a code other than 0, is used as it stands.
TYbJson head(int infcode = 0)
{
    TYbJson a = TYbJson::object();
    a.add("infcode", TYbJson::integer(infcode));
    a.add("inf_refmsgid", "R1");
    a.add("refmsg_time", "20261217090000123");
    a.add("respond_time", "20261217090000456");
    a.add("err_msg", infcode == 0 ? "" : "拒绝");
    return a;
}

// A whole setlinfo of 2206 (and 2207 with its setl_id) with the amounts as JSON numbers.
TYbJson setlinfo(bool withSetlId)
{
    // Most text members hold their own name in capitals, so a value read into the wrong field can
    // be told apart. Of the amounts only the total is 100.01; the others in the long list are 1.5.
    TYbJson s = TYbJson::object();
    s.add("mdtrt_id", "MD1");
    if (withSetlId)
        s.add("setl_id", "S1");
    for (const char *m : {"psn_no", "psn_name", "psn_cert_type", "certno", "gend", "naty"})
        s.add(m, QString::fromLatin1(m).toUpper());
    s.add("brdy", "1980-05-06");
    s.add("age", TYbJson::numberText("46.5"));
    for (const char *m : {"insutype", "psn_type", "cvlserv_flag"})
        s.add(m, QString::fromLatin1(m).toUpper());
    s.add("setl_time", "2026-12-17 09:00:01");
    s.add("mdtrt_cert_type", "02");
    s.add("med_type", "11");
    for (const char *m : {"medfee_sumamt", "fulamt_ownpay_amt", "overlmt_selfpay", "preselfpay_amt", "inscp_scp_amt",
                          "act_pay_dedc", "hifp_pay", "pool_prop_selfpay", "cvlserv_pay", "hifes_pay", "hifmi_pay",
                          "hifob_pay", "maf_pay", "oth_pay", "fund_pay_sumamt", "psn_part_amt", "acct_pay",
                          "psn_cash_pay", "hosp_part_amt", "balc", "acct_mulaid_pay"})
        s.add(m, TYbJson::numberText(QString::fromLatin1(m) == "medfee_sumamt" ? "100.01" : "1.5"));
    for (const char *m : {"medins_setl_id", "clr_optins", "clr_way", "clr_type"})
        s.add(m, QString::fromLatin1(m).toUpper());
    s.add("hifdm_pay", TYbJson::numberText("0"));
    s.add("exp_content", "");
    return s;
}

// Builds n fund-payment lines numbered from 310200 on. The limit amount is a JSON null on purpose:
// answersWhole expects it to be read as 0.
TYbJson setldetail(int n)
{
    TYbJson arr = TYbJson::array();
    for (int i = 0; i < n; ++i) {
        TYbJson d = TYbJson::object();
        d.add("fund_pay_type", QStringLiteral("31020%1").arg(i));
        d.add("inscp_scp_amt", TYbJson::numberText("10.00"));
        d.add("crt_payb_lmt_amt", TYbJson::null());
        d.add("fund_payamt", TYbJson::numberText("6.25"));
        d.add("fund_pay_type_name", QStringLiteral("统筹"));
        d.add("setl_proc_info", "");
        arr.append(d);
    }
    return arr;
}

// Wraps a setlinfo and two fund-payment lines into a complete answer. For 2208 the argument s is
// replaced by a setlinfo built here, so callers pass an empty value and any change has to be made
// on the finished answer.
QString answerWith(const QString &infno, TYbJson s)
{
    TYbJson a = head();
    TYbJson out = TYbJson::object();
    if (infno == "2208") {
        TYbJson t = TYbJson::object();
        for (const char *m : {"mdtrt_id", "setl_id", "clr_optins"})
            t.add(m, QString::fromLatin1(m).toUpper());
        t.add("setl_time", "2026-12-17 09:00:01");
        for (const char *m : {"medfee_sumamt", "fulamt_ownpay_amt", "overlmt_selfpay", "preselfpay_amt",
                              "inscp_scp_amt", "act_pay_dedc", "hifp_pay", "pool_prop_selfpay", "cvlserv_pay",
                              "hifes_pay", "hifmi_pay", "hifob_pay", "maf_pay", "oth_pay", "fund_pay_sumamt",
                              "psn_part_amt", "acct_pay", "balc", "acct_mulaid_pay", "hosp_part_amt"})
            t.add(m, TYbJson::numberText("2"));
        t.add("medins_setl_id", "");
        // The cash amount is 3 while its neighbours are 2, so reading a neighbouring member by
        // mistake shows up in answersWhole.
        t.add("psn_cash_pay", TYbJson::numberText("3"));
        t.add("hifdm_pay", TYbJson::numberText("0"));
        s = t;
    }
    out.add("setlinfo", s);
    out.add("setldetail", setldetail(2));
    a.add("output", out);
    return a.toJson();
}

// Applies one change to a member of the setlinfo.
TYbJson changed(TYbJson s, const QString &member, const QString &how)
{
    // The words are commands: null in small letters sets a JSON null, NULL in capitals sets the
    // text "NULL". Whatever is not a command is stored as text, so "null " with its trailing blank
    // arrives as text too.
    if (how == "remove")
        s.remove(member);
    else if (how == "null")
        s.set(member, TYbJson::null());
    else if (how == "NULL")
        s.set(member, TYbJson::string("NULL"));
    else if (how == "bool")
        s.set(member, TYbJson::boolean(true));
    else
        s.set(member, TYbJson::string(how));
    return s;
}

} // namespace

// Checks the messages as pure text: requests are built from records and compared, answers are made
// up here and parsed. No gateway takes part. The database and data module are set up once for the
// whole class and shared, while each test makes its own THuNanYB.
class TestYbjkJieSuanXiaoXi : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after the database, so that it is also destroyed before it if the cleanup does not
    // get to run.
    std::unique_ptr<TMyDataModule> dm;

private slots:
    void initTestCase()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // Hands out a plain pointer; the class keeps ownership through dm.
        SetMyDataModule(dm.get());
    }
    void cleanupTestCase()
    {
        // The shared pointer is cleared first so that it does not outlive the module it points to.
        // The module then goes before the database it is connected to.
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    // The expected input is compared as exact text, so member order and the form of numbers count
    // as much as the values. The first column also selects the branch in requests(): a letter
    // after the four digits, as in 2203b, 2204e and 2207z, marks a variant of the same message.
    void requests_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QString>("input");
        QTest::newRow("2201") << "2201"
                              << "{\"data\":{\"psn_no\":\"P1\",\"insutype\":\"310\",\"begntime\":\"2026-12-17 08:30:00\","
                                 "\"mdtrt_cert_type\":\"02\",\"mdtrt_cert_no\":\"C1\",\"ipt_otp_no\":\"77\",\"atddr_no\":\"D1\","
                                 "\"dr_name\":\"王医生\",\"dept_code\":\"K1\",\"dept_name\":\"内科\",\"caty\":\"A03\","
                                 "\"exp_content\":\"\"}}";
        // The record lists the visit before the person, but the message has the person first. The
        // order in the text therefore has to come from the builder and not from the record.
        QTest::newRow("2202 psn_no first") << "2202"
                                           << "{\"data\":{\"psn_no\":\"P1\",\"mdtrt_id\":\"MD1\",\"ipt_otp_no\":\"77\","
                                              "\"exp_content\":\"\"}}";
        // An unset date goes out as an empty text and not as null. The diagnosis number is a JSON
        // number, while the codes around it are texts.
        QTest::newRow("2203 without a birth-control date")
            << "2203"
            << "{\"mdtrtinfo\":{\"mdtrt_id\":\"MD1\",\"psn_no\":\"P1\",\"med_type\":\"11\",\"begntime\":\"2026-12-17 08:30:00\","
               "\"main_cond_dscr\":\"\",\"dise_codg\":\"\",\"dise_name\":\"\",\"birctrl_type\":\"\",\"birctrl_matn_date\":\"\","
               "\"exp_content\":\"\"},\"diseinfo\":[{\"diag_type\":\"1\",\"diag_srt_no\":1,\"diag_code\":\"J06.900\","
               "\"diag_name\":\"上感\",\"diag_dept\":\"内科\",\"dise_dor_no\":\"D1\",\"dise_dor_name\":\"王医生\","
               "\"diag_time\":\"2026-12-17 08:30:00\",\"vali_flag\":\"1\"}]}";
        QTest::newRow("2203 with a date, no diagnosis")
            << "2203b"
            << "{\"mdtrtinfo\":{\"mdtrt_id\":\"MD1\",\"psn_no\":\"P1\",\"med_type\":\"11\",\"begntime\":\"2026-12-17 08:30:00\","
               "\"main_cond_dscr\":\"\",\"dise_codg\":\"\",\"dise_name\":\"\",\"birctrl_type\":\"\",\"birctrl_matn_date\":\"2026-03-04\","
               "\"exp_content\":\"\"},\"diseinfo\":[]}";
        // Amounts lose their trailing zeros: 25.5000 is sent as 25.5 and 12.7500 as 12.75, which
        // also agree with each other, as 2 times 12.75 is 25.5. Text fields that the record leaves
        // unset are still present, as empty texts.
        QTest::newRow("2204 one line")
            << "2204"
            << "{\"feedetail\":[{\"feedetl_sn\":\"11\",\"mdtrt_id\":\"MD1\",\"psn_no\":\"P1\",\"chrg_bchno\":\"77\",\"dise_codg\":\"\","
               "\"rxno\":\"\",\"rx_circ_flag\":\"0\",\"fee_ocur_time\":\"2026-12-17 08:30:00\",\"med_list_codg\":\"XA01\","
               "\"medins_list_codg\":\"5\",\"det_item_fee_sumamt\":25.5,\"cnt\":2,\"pric\":12.75,\"sin_dos_dscr\":\"\","
               "\"used_frqu_dscr\":\"\",\"prd_days\":1,\"medc_way_dscr\":\"\",\"bilg_dept_codg\":\"K1\",\"bilg_dept_name\":\"内科\","
               "\"bilg_dr_codg\":\"D1\",\"bilg_dr_name\":\"王医生\",\"acord_dept_codg\":\"\",\"acord_dept_name\":\"\","
               "\"orders_dr_code\":\"D1\",\"orders_dr_name\":\"王医生\",\"hosp_appr_flag\":\"1\",\"tcmdrug_used_way\":\"1\","
               "\"etip_flag\":\"\",\"etip_hosp_code\":\"\",\"dscg_tkdrug_flag\":\"\",\"matn_fee_flag\":\"\",\"comb_no\":\"\","
               "\"exp_content\":\"\"}]}";
        // With no lines the array is sent empty; the member itself does not disappear.
        QTest::newRow("2204 no lines") << "2204e" << "{\"feedetail\":[]}";
        QTest::newRow("2205") << "2205"
                              << "{\"data\":{\"mdtrt_id\":\"MD1\",\"chrg_bchno\":\"77\",\"psn_no\":\"P1\",\"exp_content\":\"\"}}";
        // The extra content is itself JSON, but it travels as a text, so its quotes are escaped.
        // The total of 12.345 is sent as 12.35, rounded to cents.
        QTest::newRow("2206")
            << "2206"
            << "{\"data\":{\"psn_no\":\"P1\",\"mdtrt_cert_type\":\"02\",\"mdtrt_cert_no\":\"C1\",\"med_type\":\"11\","
               "\"medfee_sumamt\":12.35,\"psn_setlway\":\"01\",\"mdtrt_id\":\"MD1\",\"chrg_bchno\":\"77\",\"acct_used_flag\":\"1\","
               "\"insutype\":\"310\",\"exp_content\":\"{\\\"TRUM_FLAG\\\":\\\"0\\\"}\",\"pub_hosp_rfom_flag\":\"\"}}";
        // The trace counts tell unset from zero: unset goes out as null here, and the next row
        // expects 0. Amounts that were not set are sent as 0.0.
        QTest::newRow("2207 without trace counts")
            << "2207"
            << "{\"data\":{\"psn_no\":\"P1\",\"mdtrt_cert_type\":\"02\",\"mdtrt_cert_no\":\"C1\",\"med_type\":\"11\","
               "\"medfee_sumamt\":12.35,\"psn_setlway\":\"01\",\"mdtrt_id\":\"MD1\",\"chrg_bchno\":\"77\",\"insutype\":\"310\","
               "\"acct_used_flag\":\"1\",\"invono\":\"\",\"fulamt_ownpay_amt\":0.0,\"overlmt_selfpay\":0.0,\"preselfpay_amt\":0.0,"
               "\"inscp_scp_amt\":0.0,\"exp_content\":\"\",\"pub_hosp_rfom_flag\":\"\",\"minpacunt_drug_trac_cnt\":null,"
               "\"mcs_trac_cnt\":null}}";
        QTest::newRow("2207 with zero trace counts")
            << "2207z"
            << "{\"data\":{\"psn_no\":\"P1\",\"mdtrt_cert_type\":\"02\",\"mdtrt_cert_no\":\"C1\",\"med_type\":\"11\","
               "\"medfee_sumamt\":12.35,\"psn_setlway\":\"01\",\"mdtrt_id\":\"MD1\",\"chrg_bchno\":\"77\",\"insutype\":\"310\","
               "\"acct_used_flag\":\"1\",\"invono\":\"\",\"fulamt_ownpay_amt\":0.0,\"overlmt_selfpay\":0.0,\"preselfpay_amt\":0.0,"
               "\"inscp_scp_amt\":0.0,\"exp_content\":\"\",\"pub_hosp_rfom_flag\":\"\",\"minpacunt_drug_trac_cnt\":0,"
               "\"mcs_trac_cnt\":0}}";
        QTest::newRow("2208") << "2208"
                              << "{\"data\":{\"setl_id\":\"S1\",\"mdtrt_id\":\"MD1\",\"psn_no\":\"P1\",\"exp_content\":\"\"}}";
        // M1 is the number of the reversing message itself. OM1 and 2207 name the message to be
        // reversed and are the ones found in the input.
        QTest::newRow("2601") << "2601" << "{\"data\":{\"psn_no\":\"P1\",\"omsgid\":\"OM1\",\"oinfno\":\"2207\"}}";
        QTest::newRow("5204") << "5204" << "{\"data\":{\"psn_no\":\"P1\",\"setl_id\":\"S1\",\"mdtrt_id\":\"MD1\"}}";
    }
    void requests()
    {
        QFETCH(QString, infno);
        QFETCH(QString, input);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const QDateTime t(QDate(2026, 12, 17), QTime(8, 30));
        const QString area = "430102";
        QString req;
        if (infno == "2201") {
            // The record is filled by position, so a field added or moved in its declaration
            // shifts the values here. Most of them are texts, and the compiler would not notice.
            _Rec_2201In r{"P1", "310", t, "02", "C1", "77", "D1", QStringLiteral("王医生"), "K1", QStringLiteral("内科"),
                          "A03", ""};
            req = yb.JSON_2201_InputMakeString(r, "M1", area, kTime);
        } else if (infno == "2202") {
            req = yb.JSON_2202_InputMakeString({"MD1", "P1", "77", ""}, "M1", area, kTime);
        } else if (infno.startsWith("2203")) {
            _Rec_2203In r;
            r.mdtrt_id = "MD1";
            r.psn_no = "P1";
            r.med_type = "11";
            r.begntime = t;
            QList<_Rec_2203In_diseinfo> list;
            // The two variants are opposites: one has a diagnosis and no date, the other a date
            // and no diagnosis. Together they cover both optional parts, present and absent.
            if (infno == "2203")
                list.append({"1", 1, "J06.900", QStringLiteral("上感"), QStringLiteral("内科"), "D1",
                             QStringLiteral("王医生"), t, "1"});
            else
                r.birctrl_matn_date = QDate(2026, 3, 4);
            req = yb.JSON_2203_InputMakeString(r, list, "M1", area, kTime);
        } else if (infno.startsWith("2204")) {
            QList<_Rec_2204In_listitem> list;
            if (infno == "2204") {
                _Rec_2204In_listitem l;
                l.feedetl_sn = "11";
                l.mdtrt_id = "MD1";
                l.psn_no = "P1";
                l.chrg_bchno = "77";
                l.rx_circ_flag = "0";
                l.fee_ocur_time = t;
                l.med_list_codg = "XA01";
                l.medins_list_codg = "5";
                // Four decimals are given on purpose, to show that the builder drops the zeros
                // without changing the value.
                l.det_item_fee_sumamt = Decimal::of("25.5000");
                l.cnt = 2;
                l.pric = Decimal::of("12.7500");
                l.prd_days = 1;
                l.bilg_dept_codg = "K1";
                l.bilg_dept_name = QStringLiteral("内科");
                l.bilg_dr_codg = l.orders_dr_code = "D1";
                l.bilg_dr_name = l.orders_dr_name = QStringLiteral("王医生");
                l.hosp_appr_flag = "1";
                l.tcmdrug_used_way = "1";
                list.append(l);
            }
            req = yb.JSON_2204_InputMakeString(list, "M1", area, kTime);
        } else if (infno == "2205") {
            req = yb.JSON_2205_InputMakeString({"MD1", "77", "P1", ""}, "M1", area, kTime);
        } else if (infno == "2206") {
            _Rec_2206_In r;
            r.psn_no = "P1";
            r.mdtrt_cert_type = "02";
            r.mdtrt_cert_no = "C1";
            r.med_type = "11";
            r.medfee_sumamt = Decimal::of("12.345");
            r.psn_setlway = "01";
            r.mdtrt_id = "MD1";
            r.chrg_bchno = "77";
            r.acct_used_flag = "1";
            r.insutype = "310";
            r.exp_content = "{\"TRUM_FLAG\":\"0\"}";
            req = yb.JSON_2206_InputMakeString(r, "M1", area, kTime);
        } else if (infno.startsWith("2207")) {
            _Rec_2207_In r;
            r.psn_no = "P1";
            r.mdtrt_cert_type = "02";
            r.mdtrt_cert_no = "C1";
            r.med_type = "11";
            r.medfee_sumamt = Decimal::of("12.345");
            r.psn_setlway = "01";
            r.mdtrt_id = "MD1";
            r.chrg_bchno = "77";
            r.insutype = "310";
            r.acct_used_flag = "1";
            // Only this variant sets the counts. In the plain one they keep their initial state,
            // which must go out as null.
            if (infno == "2207z")
                r.minpacunt_drug_trac_cnt = r.mcs_trac_cnt = 0;
            req = yb.JSON_2207_InputMakeString(r, "M1", area, kTime);
        } else if (infno == "2208") {
            req = yb.JSON_2208_InputMakeString({"S1", "MD1", "P1", ""}, "M1", area, kTime);
        } else if (infno == "2601") {
            req = yb.JSON_2601_InputMakeString("M1", area, kTime, "P1", "OM1", "2207");
        } else {
            req = yb.JSON_5204_InputMakeString("P1", "S1", "MD1", "M1", area, kTime);
        }
        const auto json = TYbJson::parse(req);
        QVERIFY(json);
        // The variant letter is cut off, because the message carries the four-digit number alone.
        QCOMPARE(json->find("infno")->textForm(), infno.left(4));
        QCOMPARE(json->find("insuplc_admdvs")->textForm(), area);
        QCOMPARE(json->find("inf_time")->textForm(), kTime);
        // The position is checked as well as the name: input has to be the eighteenth member of
        // the request, after all the head members.
        QCOMPARE(json->members().at(17).first, QStringLiteral("input"));
        // The parsed input is written out again and compared as a whole, so a missing, extra or
        // misplaced member fails the row.
        QCOMPARE(json->find("input")->toJson(), input);
    }

    // The amount sent in 2206 and 2207 is cut to cents after adding half a cent, on the exact
    // value: 1.005 is 1.01 (no binary artefact holds it just below the half cent).
    void roundedToCents_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("sent");
        QTest::newRow("up") << "12.345" << "12.35";
        QTest::newRow("down") << "12.344" << "12.34";
        QTest::newRow("whole") << "10" << "10.0";
        // Traced through the rule, 1.005 plus 0.005 is 1.010, cut to 1.01. The next row gives
        // 1.0099999, which is cut to 1.00 and sent as 1.0.
        QTest::newRow("half cent exactly") << "1.005" << "1.01";
        QTest::newRow("below half cent") << "1.0049999" << "1.0";
        QTest::newRow("four decimals") << "123.4550" << "123.46";
        QTest::newRow("zero") << "0" << "0.0";
    }
    void roundedToCents()
    {
        QFETCH(QString, amount);
        QFETCH(QString, sent);
        THuNanYB yb;
        _Rec_2206_In r6;
        // The result of parse() is used without a check, so the amounts in the table have to be
        // valid decimals.
        r6.medfee_sumamt = *Decimal::parse(amount);
        _Rec_2207_In r7;
        r7.medfee_sumamt = r6.medfee_sumamt;
        // The same amount goes through both builders, since a pre-settlement and a settlement that
        // round differently would send two totals for one bill.
        for (const QString &req : {yb.JSON_2206_InputMakeString(r6, "M1", "", kTime),
                                   yb.JSON_2207_InputMakeString(r7, "M2", "", kTime)}) {
            const auto json = TYbJson::parse(req);
            QVERIFY(json);
            const TYbJson *v = json->find("input")->find("data")->find("medfee_sumamt");
            // The amount must be a JSON number; a quoted text with the same digits would not do.
            QVERIFY(v && v->isNumber());
            QCOMPARE(v->textForm(), sent);
        }
    }

    void answersWhole()
    {
        THuNanYB yb;
        _Rec_Output_Head h;
        QString error;
        // 2201
        TYbJson a = head();
        TYbJson out = TYbJson::object();
        TYbJson d = TYbJson::object();
        d.add("mdtrt_id", "MD9");
        d.add("psn_no", "P1");
        d.add("ipt_otp_no", "77");
        d.add("exp_content", "");
        out.add("data", d);
        a.add("output", out);
        _Rec_2201Out r1;
        QVERIFY2(yb.JSON_2201_Output(a.toJson(), h, r1, error), qPrintable(error));
        QCOMPARE(r1.mdtrt_id, QStringLiteral("MD9"));
        QCOMPARE(r1.ipt_otp_no, QStringLiteral("77"));
        // 2206 and 2207
        _Rec_2206_Out r6;
        QList<_Rec_2206_Out_setldetail> l6;
        // The plain setlinfo has no setl_id here, as a pre-settlement does not yet have a
        // settlement number. The 2207 answer below is built with it.
        QVERIFY2(yb.JSON_2206_Output(answerWith("2206", setlinfo(false)), h, r6, l6, error), qPrintable(error));
        QCOMPARE(r6.medfee_sumamt.toString(), QStringLiteral("100.01"));
        QCOMPARE(r6.brdy, QDate(1980, 5, 6));
        QCOMPARE(r6.setl_time, QDateTime(QDate(2026, 12, 17), QTime(9, 0, 1)));
        QCOMPARE(l6.size(), 2);
        // The second line is read, not the first, so the loop over the fund payments has to have
        // moved on.
        QCOMPARE(l6[1].fund_payamt.toString(), QStringLiteral("6.25"));
        // The answer has null here, which is read as zero and not reported as an error.
        QCOMPARE(l6[1].crt_payb_lmt_amt.toString(), QStringLiteral("0"));
        _Rec_2207_Out r7;
        // The list starts with one entry. After a successful parse it holds 2 lines and not 3, so
        // the parser must empty it before adding.
        QList<_Rec_2207_Out_setldetail> l7{_Rec_2207_Out_setldetail()};
        QVERIFY2(yb.JSON_2207_Output(answerWith("2207", setlinfo(true)), h, r7, l7, error), qPrintable(error));
        QCOMPARE(r7.setl_id, QStringLiteral("S1"));
        QCOMPARE(r7.fund_pay_sumamt.toString(), QStringLiteral("1.5"));
        QCOMPARE(l7.size(), 2); // emptied first
        // 2208
        _Rec_2208_Out r8;
        QList<_Rec_2208_Out_setldetail> l8;
        QVERIFY2(yb.JSON_2208_Output(answerWith("2208", TYbJson()), h, r8, l8, error), qPrintable(error));
        QCOMPARE(r8.psn_cash_pay.toString(), QStringLiteral("3"));
        // The made-up answer puts the member's own name in capitals here, so this value shows that
        // the field was filled from setl_id.
        QCOMPARE(r8.setl_id, QStringLiteral("SETL_ID"));
        // 2203, 2204, 2601 read the head only
        QVERIFY(yb.JSON_2601_Output(head().toJson(), h, error));
        // A refusal is still an answer that could be read: the function returns true, and the
        // refusal is found in infcode and err_msg.
        QVERIFY(yb.JSON_2203_Output(head(-1).toJson(), h, error));
        QCOMPARE(h.infcode, -1);
        QCOMPARE(h.err_msg, QStringLiteral("拒绝"));
    }

    // A refusal fills the head only and leaves the caller's fund-payment list as it was.
    void refusalLeavesList()
    {
        // The return value and the head answer different questions. True with an empty error means
        // that the text was understood; whether the platform accepted is in infcode. The caller's
        // list may still hold earlier lines then, so it must not be read as the result of this
        // call.
        THuNanYB yb;
        _Rec_Output_Head h;
        QString error;
        _Rec_2207_Out r7;
        QList<_Rec_2207_Out_setldetail> l7{_Rec_2207_Out_setldetail()};
        // The head comes without an output member. That would be an error in an accepted answer,
        // but for a refusal the parser must not look for it.
        QVERIFY(yb.JSON_2207_Output(head(-1).toJson(), h, r7, l7, error));
        QCOMPARE(h.infcode, -1);
        QCOMPARE(l7.size(), 1);
        QVERIFY(error.isEmpty());
    }

    void setlinfoMembers_data()
    {
        // Each row changes one member of an otherwise whole answer. A row with ok set and an empty
        // value checks only that the answer is accepted, with setl_time and setldetail getting a
        // check of their own in the test.
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value"); // the field read, when ok
        QTest::newRow("2206 act_pay_dedc NULL text") << "2206" << "act_pay_dedc" << "NULL" << true << "0";
        QTest::newRow("2206 act_pay_dedc null") << "2206" << "act_pay_dedc" << "null" << true << "0";
        // an accepted settlement must not fail on it (a failed parse reverses the settlement)
        QTest::newRow("2207 act_pay_dedc null") << "2207" << "act_pay_dedc" << "null" << true << "0";
        QTest::newRow("2207 act_pay_dedc NULL text") << "2207" << "act_pay_dedc" << "NULL" << true << "0";
        // An amount sent as text is read like a number. The three rows after it draw the line:
        // null, a boolean and a missing member are refused.
        QTest::newRow("2207 amount as text") << "2207" << "fund_pay_sumamt" << "12.5" << true << "12.5";
        QTest::newRow("2207 amount null") << "2207" << "fund_pay_sumamt" << "null" << false << "";
        QTest::newRow("2207 amount mistyped") << "2207" << "fund_pay_sumamt" << "bool" << false << "";
        QTest::newRow("2207 amount missing") << "2207" << "fund_pay_sumamt" << "remove" << false << "";
        QTest::newRow("2207 setl_id missing") << "2207" << "setl_id" << "remove" << false << "";
        // the keys of a settlement: null, "NULL" or blank is no key (the settlement is reversed)
        QTest::newRow("2207 setl_id null") << "2207" << "setl_id" << "null" << false << "";
        QTest::newRow("2207 setl_id NULL text") << "2207" << "setl_id" << "NULL" << false << "";
        // The trailing blank is needed. Without it changed() would set a JSON null, and the
        // small-letter text would go untested.
        QTest::newRow("2207 setl_id null text") << "2207" << "setl_id" << "null " << false << "";
        QTest::newRow("2207 setl_id blank") << "2207" << "setl_id" << " " << false << "";
        QTest::newRow("2207 mdtrt_id null") << "2207" << "mdtrt_id" << "null" << false << "";
        QTest::newRow("2207 mdtrt_id NULL text") << "2207" << "mdtrt_id" << "NULL" << false << "";
        QTest::newRow("2207 psn_no null") << "2207" << "psn_no" << "null" << false << "";
        QTest::newRow("2207 psn_no NULL text") << "2207" << "psn_no" << "NULL" << false << "";
        // The same text that 2207 refuses as a key is accepted in a 2206 answer, where no
        // settlement has been recorded yet.
        QTest::newRow("2206 mdtrt_id NULL text reads") << "2206" << "mdtrt_id" << "NULL" << true << "";
        // A time without seconds does not fail the answer; the field is left without a valid time.
        QTest::newRow("2206 setl_time short") << "2206" << "setl_time" << "2026-12-17 09:00" << true << "";
        QTest::newRow("2206 age NULL") << "2206" << "age" << "NULL" << true << "0";
        QTest::newRow("2206 age not a number") << "2206" << "age" << "abc" << false << "";
        // In a 2208 answer these two amounts may be null or "NULL" and count as 0. The row after
        // them shows that acct_pay has no such exception.
        QTest::newRow("2208 psn_part_amt NULL") << "2208" << "psn_part_amt" << "NULL" << true << "0";
        QTest::newRow("2208 hosp_part_amt null") << "2208" << "hosp_part_amt" << "null" << true << "0";
        QTest::newRow("2208 acct_pay NULL") << "2208" << "acct_pay" << "NULL" << false << "";
        QTest::newRow("setldetail not an array") << "2206" << "setldetail" << "x" << false << "";
        QTest::newRow("setldetail empty") << "2207" << "setldetail" << "[]" << true << "";
    }
    void setlinfoMembers()
    {
        QFETCH(QString, infno);
        QFETCH(QString, member);
        QFETCH(QString, how);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        THuNanYB yb;
        _Rec_Output_Head h;
        QString error;
        QString answer;
        // The fund-payment list stands beside setlinfo and not inside it, so changed() cannot
        // reach it and the answer is put together here.
        if (member == "setldetail") {
            TYbJson a = head();
            TYbJson out = TYbJson::object();
            out.add("setlinfo", setlinfo(infno == "2207"));
            // "[]" stands for a real empty array. Anything else is stored as text, which gives the
            // row where the member is of the wrong kind.
            out.add("setldetail", how == "[]" ? TYbJson::array() : TYbJson::string(how));
            a.add("output", out);
            answer = a.toJson();
        } else if (infno == "2208") {
            auto a = TYbJson::parse(answerWith("2208", TYbJson()));
            // The 2208 setlinfo is built inside answerWith, so the change is made in the parsed
            // answer through a pointer, and the answer is then written out again.
            TYbJson *s = a->find("output")->find("setlinfo");
            *s = changed(*s, member, how);
            answer = a->toJson();
        } else {
            answer = answerWith(infno, changed(setlinfo(infno == "2207"), member, how));
        }
        bool got = false;
        QString field;
        QDateTime setlTime;
        if (infno == "2206") {
            _Rec_2206_Out r;
            QList<_Rec_2206_Out_setldetail> l;
            got = yb.JSON_2206_Output(answer, h, r, l, error);
            // Only the members with an expected value are picked out. The rest leave field empty
            // and have an empty value in the table, so they are not compared.
            field = member == "act_pay_dedc" ? r.act_pay_dedc.toString() : member == "age" ? r.age.toString() : "";
            setlTime = r.setl_time;
        } else if (infno == "2207") {
            _Rec_2207_Out r;
            // The list starts with one entry, so the row with an empty setldetail can show that it
            // is emptied even when no lines follow.
            QList<_Rec_2207_Out_setldetail> l{_Rec_2207_Out_setldetail()};
            got = yb.JSON_2207_Output(answer, h, r, l, error);
            field = member == "act_pay_dedc" ? r.act_pay_dedc.toString()
                    : member == "fund_pay_sumamt" ? r.fund_pay_sumamt.toString()
                    : member == "setldetail" ? QString::number(l.size()) : "";
            // The table leaves the value empty for this row, which would skip the comparison.
            // Setting it here makes the test expect 0 lines, where the entry put in above would
            // give 1.
            if (member == "setldetail")
                value = "0";
        } else {
            _Rec_2208_Out r;
            QList<_Rec_2208_Out_setldetail> l;
            got = yb.JSON_2208_Output(answer, h, r, l, error);
            // Members other than psn_part_amt fall to hosp_part_amt. That does not matter for the
            // acct_pay row, which is expected to fail and returns before the comparison.
            field = member == "psn_part_amt" ? r.psn_part_amt.toString() : r.hosp_part_amt.toString();
        }
        QCOMPARE(got, ok);
        if (!ok) {
            QVERIFY2(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 %1 交易返回的JSON失败").arg(infno)),
                     qPrintable(error));
            // The error must close with the complete answer as received, so that the message is
            // enough to see what the platform sent.
            QVERIFY(error.endsWith(answer));
            return;
        }
        QVERIFY(error.isEmpty());
        // The only time row is the one without seconds, so here a valid time would be the mistake.
        if (member == "setl_time")
            QVERIFY(!setlTime.isValid());
        else if (!value.isEmpty())
            QCOMPARE(field, value);
    }

    void answer5204_data()
    {
        // LINE and NOMEMO are not JSON but signals to the test to build a detail line itself, the
        // second without its memo member. Other texts are parsed and used as the output.
        QTest::addColumn<QString>("output"); // JSON text of "output", empty: missing
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("lines");
        // An empty array is a proper answer without detail lines. An object, a null or a missing
        // output is not, though none of them holds a line either.
        QTest::newRow("empty array") << "[]" << true << 0;
        QTest::newRow("object") << "{}" << false << 0;
        QTest::newRow("null") << "null" << false << 0;
        QTest::newRow("missing") << "" << false << 0;
        QTest::newRow("one line") << "LINE" << true << 1;
        QTest::newRow("line without memo") << "NOMEMO" << false << 0;
    }
    void answer5204()
    {
        QFETCH(QString, output);
        QFETCH(bool, ok);
        QFETCH(int, lines);
        TYbJson a = head();
        if (output == "LINE" || output == "NOMEMO") {
            TYbJson l = TYbJson::object();
            const char *texts[] = {"mdtrt_id", "setl_id", "feedetl_sn", "rx_drord_no", "med_type"};
            for (const char *m : texts)
                l.add(m, "T");
            l.add("fee_ocur_time", "2026-12-17 09:00:00");
            // The count comes as text and the price as a number, so one line covers both forms.
            // The null in prd_days below has to be accepted as well.
            l.add("cnt", "2");
            l.add("pric", TYbJson::numberText("12.5"));
            l.add("sin_dos_dscr", "");
            l.add("used_frqu_dscr", "");
            l.add("prd_days", TYbJson::null());
            l.add("medc_way_dscr", "");
            for (const char *m : {"det_item_fee_sumamt", "pric_uplmt_amt", "selfpay_prop", "fulamt_ownpay_amt",
                                  "overlmt_amt", "preselfpay_amt", "inscp_scp_amt"})
                l.add(m, TYbJson::numberText("1"));
            // These members hold their own name as value. The test reads back drt_reim_flag, which
            // stands near the end, to see that the right member reached the field.
            for (const char *m :
                 {"chrgitm_lv", "hilist_code", "hilist_name", "list_type", "med_list_codg", "medins_list_codg",
                  "medins_list_name", "med_chrgitm_type", "prodname", "spec", "dosform_name", "bilg_dept_codg",
                  "bilg_dept_name", "bilg_dr_codg", "bilg_dr_name", "acord_dept_codg", "acord_dept_name",
                  "orders_dr_code", "orders_dr_name", "lmt_used_flag", "hosp_prep_flag", "hosp_appr_flag",
                  "tcmdrug_used_way", "prodplac_type", "bas_medn_flag", "hi_nego_drug_flag", "chld_medc_flag",
                  "etip_flag", "etip_hosp_code", "dscg_tkdrug_flag", "list_sp_item_flag", "matn_fee_flag",
                  "drt_reim_flag", "memo", "opter_id", "opter_name"})
                if (!(output == "NOMEMO" && QString::fromLatin1(m) == "memo"))
                    l.add(m, QString::fromLatin1(m));
            // A null time must leave the field invalid without failing the line.
            l.add("opt_time", TYbJson::null());
            TYbJson arr = TYbJson::array();
            arr.append(l);
            a.add("output", arr);
        } else if (!output.isEmpty()) {
            a.add("output", *TYbJson::parse(output));
        }
        THuNanYB yb;
        _Rec_Output_Head h;
        QString error;
        QList<_Rec5204Out_item> list;
        // The return value is compared with ok directly, so the rows that must fail are covered
        // here as well, and what follows only looks at the details.
        QCOMPARE(yb.JSON_5204_Output(a.toJson(), h, list, error), ok);
        if (!ok) {
            QVERIFY2(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 5204 交易返回的JSON失败")), qPrintable(error));
            return;
        }
        QCOMPARE(list.size(), lines);
        if (lines) {
            QCOMPARE(list[0].cnt.toString(), QStringLiteral("2"));
            QVERIFY(!list[0].opt_time.isValid());
            QCOMPARE(list[0].fee_ocur_time, QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
            QCOMPARE(list[0].drt_reim_flag, QStringLiteral("drt_reim_flag"));
        }
    }

    void queryRequests()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // Read after the configuration has been loaded, as the expected area of two of the
        // requests comes from it.
        const QString own = TYiBaoJiXianBan::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA;
        const struct {
            QString req, area, input;
        } cases[] = {
            {yb.JSON_5202_InputMakeString("MD1", "P1", "M1", "430102", kTime), "430102",
             "{\"data\":{\"mdtrt_id\":\"MD1\",\"psn_no\":\"P1\"}}"},
            {yb.JSON_5203_InputMakeString("P1", "S1", "MD1", "M2", kTime), own,
             "{\"data\":{\"psn_no\":\"P1\",\"setl_id\":\"S1\",\"mdtrt_id\":\"MD1\"}}"},
            {yb.JSON_100001_InputMakeString("P1", "S1", "MD1", "M3", kTime), own,
             "{\"data\":{\"psn_No\":\"P1\",\"setl_Id\":\"S1\",\"mdtrt_Id\":\"MD1\"}}"}};
        for (const auto &c : cases) {
            const auto json = TYbJson::parse(c.req);
            QVERIFY(json);
            // The area is compared as well as the input, as it is what separates a caller's area
            // from the configured one.
            QCOMPARE(json->find("insuplc_admdvs")->textForm(), c.area);
            QCOMPARE(json->find("input")->toJson(), c.input);
        }
    }

    void answer5203_data()
    {
        // A change is written as member=value, or as a minus sign and the member to leave out. The
        // value null stands for a JSON null; other values are set as text.
        QTest::addColumn<QString>("change"); // member=how
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("insu_optins");
        // The whole answer carries insu_optins with 430102. This change adds insu_admdvs behind
        // it, and the later of the two, 430199, must end up in the field.
        QTest::newRow("both area keys: the later wins") << "insu_admdvs=430199" << true << "430199";
        QTest::newRow("no area key") << "-insu_optins" << true << "";
        // The total has to be an amount, while the mutual-aid payment in the next row may be null
        // and counts as 0.
        QTest::newRow("total null") << "medfee_sumamt=null" << false << "";
        QTest::newRow("mutual aid null") << "acct_mulaid_pay=null" << true << "430102";
        QTest::newRow("short settlement time") << "setl_time=2026-12-17 09:00" << true << "430102";
    }
    void answer5203()
    {
        QFETCH(QString, change);
        QFETCH(bool, ok);
        QFETCH(QString, insu_optins);
        TYbJson s = TYbJson::object();
        const char *texts[] = {"setl_id", "mdtrt_id", "psn_no", "psn_name", "psn_cert_type", "certno", "gend", "naty"};
        for (const char *m : texts)
            s.add(m, "T");
        s.add("brdy", "1980-05-06").add("age", TYbJson::numberText("46"));
        for (const char *m : {"insutype", "psn_type", "cvlserv_flag", "flxempe_flag", "nwb_flag"})
            s.add(m, "T");
        s.add("insu_optins", "430102");
        for (const char *m : {"emp_name", "pay_loc", "fixmedins_code", "fixmedins_name", "hosp_lv", "fixmedins_poolarea",
                              "lmtpric_hosp_lv", "dedc_hosp_lv"})
            s.add(m, "T");
        s.add("begndate", "2026-12-17").add("enddate", "2026-12-17").add("setl_time", "2026-12-17 09:00:01");
        for (const char *m : {"mdtrt_cert_type", "med_type", "clr_type", "clr_way", "clr_optins"})
            s.add(m, "T");
        for (const char *m : {"medfee_sumamt", "fulamt_ownpay_amt", "overlmt_selfpay", "preselfpay_amt", "inscp_scp_amt",
                              "act_pay_dedc", "hifp_pay", "pool_prop_selfpay", "cvlserv_pay", "hifes_pay", "hifmi_pay",
                              "hifob_pay", "maf_pay", "oth_pay", "fund_pay_sumamt", "psn_pay", "acct_pay", "cash_payamt",
                              "balc", "acct_mulaid_pay"})
            s.add(m, TYbJson::numberText("1.25"));
        for (const char *m : {"medins_setl_id", "refd_setl_flag", "year", "dise_codg", "dise_name", "invono", "opter_id",
                              "opter_name"})
            s.add(m, "T");
        s.add("opt_time", TYbJson::null());
        if (change.startsWith('-')) {
            s.remove(change.mid(1));
        } else {
            // The text is split at the first equals sign and the rest is kept whole. From
            // setl_time=2026-12-17 09:00 this gives the member setl_time and the value 2026-12-17
            // 09:00.
            const QString member = change.section('=', 0, 0), value = change.section('=', 1);
            s.set(member, value == "null" ? TYbJson::null() : TYbJson::string(value));
        }
        TYbJson a = head();
        TYbJson out = TYbJson::object();
        // Unlike the answers to 2206 and 2207, this one is complete without a setldetail list.
        out.add("setlinfo", s);
        a.add("output", out);
        THuNanYB yb;
        _Rec_Output_Head h;
        _Rec_5203_Out_setlinfo r;
        QString error;
        QCOMPARE(yb.JSON_5203_Output(a.toJson(), h, r, error), ok);
        if (!ok) {
            QVERIFY(error.contains(QStringLiteral("5203")));
            return;
        }
        QCOMPARE(r.insu_optins, insu_optins);
        if (change.startsWith("acct_mulaid_pay"))
            QCOMPARE(r.acct_mulaid_pay.toString(), QStringLiteral("0"));
        // The short time is accepted but leaves no valid time. In the other accepted rows the
        // total is checked instead, to show that the amounts were read despite the change.
        if (change.startsWith("setl_time"))
            QVERIFY(!r.setl_time.isValid());
        else
            QCOMPARE(r.medfee_sumamt.toString(), QStringLiteral("1.25"));
    }

    void answer100001_data()
    {
        // This answer has a shape of its own: code and data stand at the top, with no infcode, no
        // message head and no output member. That is why the rows are written as complete texts
        // and do not use head().
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty list") << "{\"code\":0,\"data\":[]}" << true << "";
        // The item mixes null, quoted and plain numbers. The null selfPayAmt must be read as 0 and
        // the quoted polItemPaySum as 10.
        QTest::newRow("one item")
            << "{\"code\":0,\"data\":[{\"setlId\":\"S1\",\"mdtrtId\":\"MD1\",\"psnNo\":\"P1\",\"polItemCode\":\"C\","
               "\"polItemName\":\"N\",\"selfPayAmt\":null,\"selfPayProp\":\"0.1\",\"fundPayAmt\":9.5,"
               "\"fundPayProp\":\"0.9\",\"polItemPaySum\":\"10\"}]}"
            << true << "";
        // Here a refusal makes the function return false with an error text. For the settlement
        // messages a refusal returns true and is found in the head.
        QTest::newRow("refused") << "{\"code\":1,\"data\":[]}" << false
                                 << QStringLiteral("[ 100001 ] 接口交易返回失败!");
        QTest::newRow("an array") << "[]" << false << QStringLiteral("无法识别的JSON格式数据");
        QTest::newRow("item without a member")
            << "{\"code\":0,\"data\":[{\"setlId\":\"S1\"}]}" << false << QStringLiteral("【HIS】本地解析医保接口 100001");
    }
    void answer100001()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        THuNanYB yb;
        QList<_Rec_100001Out_item> list;
        QString e;
        QCOMPARE(yb.JSON_100001_Output(answer, list, e), ok);
        QVERIFY2(e.contains(error), qPrintable(e));
        // The last row also contains S1 but has to fail, so ok is needed in the condition as well.
        if (answer.contains("S1") && ok) {
            QCOMPARE(list.size(), 1);
            QCOMPARE(list[0].selfPayAmt.toString(), QStringLiteral("0"));
            QCOMPARE(list[0].polItemPaySum.toString(), QStringLiteral("10"));
        }
    }

    void answer5202()
    {
        TYbJson d = TYbJson::object();
        for (const char *m : {"diag_info_id", "mdtrt_id", "psn_no", "inout_diag_type", "diag_type", "maindiag_flag",
                              "diag_srt_no", "diag_code", "diag_name", "adm_cond", "diag_dept", "dise_dor_no",
                              "dise_dor_name"})
            d.add(m, QString::fromLatin1(m));
        // The blank opt_time is meant to be accepted and read as no valid time, while diag_time is
        // complete.
        d.add("diag_time", "2026-12-17 09:00:00").add("opter_id", "O").add("opter_name", "N").add("opt_time", "");
        TYbJson arr = TYbJson::array();
        arr.append(d);
        TYbJson out = TYbJson::object();
        out.add("diseinfo", arr);
        TYbJson a = head();
        a.add("output", out);
        THuNanYB yb;
        _Rec_Output_Head h;
        QList<_Rec_5202_Out_diseinfo_item> list;
        QString error;
        QVERIFY2(yb.JSON_5202_Output(a.toJson(), h, list, error), qPrintable(error));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].diag_code, QStringLiteral("diag_code"));
        QVERIFY(!list[0].opt_time.isValid());
        // One member is taken out and the answer is built again around the shorter item. A missing
        // member has to fail the whole answer, even though the other members are as before.
        d.remove("dise_dor_name");
        TYbJson arr2 = TYbJson::array();
        arr2.append(d);
        TYbJson out2 = TYbJson::object();
        out2.add("diseinfo", arr2);
        TYbJson b = head();
        b.add("output", out2);
        QVERIFY(!yb.JSON_5202_Output(b.toJson(), h, list, error));
        // The error has to name the message number, so that the failing call can be told from the
        // others.
        QVERIFY(error.contains(QStringLiteral("5202")));
    }
};

// No window is created in these tests, so a core application without the GUI is enough.
QTEST_GUILESS_MAIN(TestYbjkJieSuanXiaoXi)
#include "tst_ybjk_jiesuan_xiaoxi.moc"
