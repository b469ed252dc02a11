// Messages of the outpatient settlement: registration (2201) and its cancel (2202), the visit's
// diagnoses (2203), fee lines (2204) and their cancel (2205), pre-settlement (2206),
// settlement (2207), cancel of a settlement (2208), the reversal (2601) and the settlement's
// fee details as the platform holds them (5204).
#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using namespace ybjk_jiexi;

namespace {

// Amounts are handed to the JSON layer as Decimal, with no step through double here that could
// change the last digit.
TYbJson num(const Decimal &d)
{
    return TYbJson::fromDecimal(d);
}

// Empty, null or "NULL" reads as 0; anything else must be a number.
Decimal nullableNumber(const TYbJson &o, const char *name)
{
    // The default of 0 means that a caller cannot tell a blank amount from a real zero. Fields
    // read this way are those whose absence must not fail the answer.
    return TYiBaoJiXianBan::_GetNullableDoubleNodeVal(text(o, name), Decimal::fromInt(0));
}

// Last step of the request builders in this file: makes the head for infno and hangs the finished
// body under "input". Builders with a single "data" node wrap it with dataInput first, while 2203
// and 2204 pass an input with nodes of their own.
QString request(THuNanYB &yb, const char *infno, const QString &msgid, const QString &area, const QString &inf_time,
                const TYbJson &input)
{
    TYbJson h = yb.GouZaoBaoWenTou(QString::fromLatin1(infno), msgid, area, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

TYbJson dataInput(const TYbJson &data)
{
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    return input;
}

// The setlinfo of 2206 and 2207 (2207 reads its setl_id after mdtrt_id).
void readSetlInfo(const TYbJson &s, _Rec_2206_Out &r, QString *setl_id)
{
    // Fills the fields that pre-settlement and settlement have in common. JSON_2207_Output passes
    // a _Rec_2207_Out as r, so that type has to remain derived from _Rec_2206_Out. A reader that
    // throws leaves r half filled, which is why both callers pass a local record.
    r.mdtrt_id = text(s, "mdtrt_id");
    // Null for 2206, which has no settlement number yet; the key is then not looked up.
    if (setl_id)
        *setl_id = text(s, "setl_id");
    r.psn_no = text(s, "psn_no");
    r.psn_name = text(s, "psn_name");
    r.psn_cert_type = text(s, "psn_cert_type");
    r.certno = text(s, "certno");
    r.gend = text(s, "gend");
    r.naty = text(s, "naty");
    r.brdy = nullableDate(s, "brdy");
    // A blank age gives 0, so 0 can mean a newborn as well as an age that was not sent.
    r.age = nullableNumber(s, "age");
    r.insutype = text(s, "insutype");
    r.psn_type = text(s, "psn_type");
    r.cvlserv_flag = text(s, "cvlserv_flag");
    r.setl_time = dateTime(s, "setl_time");
    r.mdtrt_cert_type = text(s, "mdtrt_cert_type");
    r.med_type = text(s, "med_type");
    r.medfee_sumamt = number(s, "medfee_sumamt");
    r.fulamt_ownpay_amt = number(s, "fulamt_ownpay_amt");
    r.overlmt_selfpay = number(s, "overlmt_selfpay");
    r.preselfpay_amt = number(s, "preselfpay_amt");
    r.inscp_scp_amt = number(s, "inscp_scp_amt");
    // The one tolerant amount among the money fields of setlinfo: blank counts as 0 here, while in
    // 2208 the same field has to be a number.
    r.act_pay_dedc = nullableNumber(s, "act_pay_dedc");
    // Pairs each target member with its key, so one loop can read them all with the strict reader.
    // Two amounts with mixed-up keys would compile and read without complaint, so member and text
    // have to be kept alike when a line is added.
    const std::pair<Decimal *, const char *> amounts[] = {
        {&r.hifp_pay, "hifp_pay"},         {&r.pool_prop_selfpay, "pool_prop_selfpay"},
        {&r.cvlserv_pay, "cvlserv_pay"},   {&r.hifes_pay, "hifes_pay"},
        {&r.hifmi_pay, "hifmi_pay"},       {&r.hifob_pay, "hifob_pay"},
        {&r.maf_pay, "maf_pay"},           {&r.oth_pay, "oth_pay"},
        {&r.fund_pay_sumamt, "fund_pay_sumamt"}, {&r.psn_part_amt, "psn_part_amt"},
        {&r.acct_pay, "acct_pay"},         {&r.psn_cash_pay, "psn_cash_pay"},
        {&r.hosp_part_amt, "hosp_part_amt"}, {&r.balc, "balc"},
        {&r.acct_mulaid_pay, "acct_mulaid_pay"}};
    // A blank or non-numeric value throws and fails the whole answer: an empty psn_cash_pay is
    // refused, where an empty act_pay_dedc above would have counted as 0. A settlement is thus not
    // taken over with an amount silently set to zero.
    for (const auto &m : amounts)
        *m.first = number(s, m.second);
    r.medins_setl_id = text(s, "medins_setl_id");
    r.clr_optins = text(s, "clr_optins");
    r.clr_way = text(s, "clr_way");
    r.clr_type = text(s, "clr_type");
    r.hifdm_pay = number(s, "hifdm_pay");
    r.exp_content = text(s, "exp_content");
}

// Reads the split of the payment by fund, shared by 2206, 2207 and 2208. Rows are added one at a
// time, so a failing row leaves the ones before it in the list.
void readSetlDetail(const TYbJson &out, QList<_Rec_2206_Out_setldetail> &list)
{
    const TYbJson &arr = HuoQuJieDian(&out, QStringLiteral("setldetail"));
    // A null setldetail is refused here, unlike a null "data" in the catalogue queries. A
    // settlement without fund rows has to send an empty array, which gives an empty list.
    if (!arr.isArray())
        throw TYbJsonError(QStringLiteral("节点 setldetail 不是JSON数组"));
    // Done after the type test, so the caller's former rows are replaced only when there is an
    // array to replace them with.
    list.clear();
    for (const TYbJson &e : arr.elements()) {
        const TYbJson &o = item(e);
        _Rec_2206_Out_setldetail d;
        d.fund_pay_type = text(o, "fund_pay_type");
        d.inscp_scp_amt = number(o, "inscp_scp_amt");
        // A fund without a payment limit may leave this blank, which is stored as 0; the two
        // amounts around it have to be numbers.
        d.crt_payb_lmt_amt = nullableNumber(o, "crt_payb_lmt_amt");
        d.fund_payamt = number(o, "fund_payamt");
        d.fund_pay_type_name = text(o, "fund_pay_type_name");
        d.setl_proc_info = text(o, "setl_proc_info");
        list.append(d);
    }
}

} // namespace

// The one place where a total is brought to whole cents. 2206 and 2207 both send medfee_sumamt
// through it, so the same sum gives the same figure in pre-settlement and settlement.
Decimal THuNanYB::JinE_QuZhengDaoFen(const Decimal &x)
{
    return x.roundedToCents();
}

// Builds the registration of a visit. The fields are copied one by one, with begntime formatted as
// date and time, and no check is made here that any of them is filled.
QString THuNanYB::JSON_2201_InputMakeString(const _Rec_2201In &r, const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("psn_no"), r.psn_no);
    d.add(QStringLiteral("insutype"), r.insutype);
    d.add(QStringLiteral("begntime"), _DateTimeToStr_1(r.begntime));
    d.add(QStringLiteral("mdtrt_cert_type"), r.mdtrt_cert_type);
    d.add(QStringLiteral("mdtrt_cert_no"), r.mdtrt_cert_no);
    d.add(QStringLiteral("ipt_otp_no"), r.ipt_otp_no);
    d.add(QStringLiteral("atddr_no"), r.atddr_no);
    d.add(QStringLiteral("dr_name"), r.dr_name);
    d.add(QStringLiteral("dept_code"), r.dept_code);
    d.add(QStringLiteral("dept_name"), r.dept_name);
    d.add(QStringLiteral("caty"), r.caty);
    d.add(QStringLiteral("exp_content"), r.exp_content);
    return request(*this, "2201", msgid, insuplc_admdvs, inf_time, dataInput(d));
}

bool THuNanYB::JSON_2201_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                _Rec_2201Out &_rec2201out, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("2201"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        // The registration result is a single object under "output"."data", not a list.
        const TYbJson &d = objectOf(objectOf(a, "output"), "data");
        _Rec_2201Out r;
        r.mdtrt_id = text(d, "mdtrt_id");
        r.psn_no = text(d, "psn_no");
        r.ipt_otp_no = text(d, "ipt_otp_no");
        r.exp_content = text(d, "exp_content");
        // Copied out after the last field has been read, so an answer that fails halfway leaves
        // the caller's record as it was.
        _rec2201out = r;
    });
}

// Cancels a registration. It is identified by psn_no, mdtrt_id and ipt_otp_no, the same three
// values that the answer to 2201 carries.
QString THuNanYB::JSON_2202_InputMakeString(const _Rec_2202In &r, const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("psn_no"), r.psn_no);
    d.add(QStringLiteral("mdtrt_id"), r.mdtrt_id);
    d.add(QStringLiteral("ipt_otp_no"), r.ipt_otp_no);
    d.add(QStringLiteral("exp_content"), r.exp_content);
    return request(*this, "2202", msgid, insuplc_admdvs, inf_time, dataInput(d));
}

// Sends the visit and its diagnoses in one message: "mdtrtinfo" holds one object and "diseinfo" an
// array, both directly under "input" without a "data" level. An empty list gives an empty array.
QString THuNanYB::JSON_2203_InputMakeString(const _Rec_2203In &r, const QList<_Rec_2203In_diseinfo> &list,
                                            const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson m = TYbJson::object();
    m.add(QStringLiteral("mdtrt_id"), r.mdtrt_id);
    m.add(QStringLiteral("psn_no"), r.psn_no);
    m.add(QStringLiteral("med_type"), r.med_type);
    m.add(QStringLiteral("begntime"), _DateTimeToStr_1(r.begntime));
    m.add(QStringLiteral("main_cond_dscr"), r.main_cond_dscr);
    m.add(QStringLiteral("dise_codg"), r.dise_codg);
    m.add(QStringLiteral("dise_name"), r.dise_name);
    m.add(QStringLiteral("birctrl_type"), r.birctrl_type);
    // Both an invalid date and 1899-12-30, the zero date, count as not given and go out as empty
    // text; 2024-05-01 goes out as "2024-05-01". Without the second test, a date stored as zero
    // would reach the platform as a real day in 1899.
    m.add(QStringLiteral("birctrl_matn_date"),
          r.birctrl_matn_date.isValid() && r.birctrl_matn_date != QDate(1899, 12, 30)
              ? _DateToStr_1(r.birctrl_matn_date)
              : QString());
    m.add(QStringLiteral("exp_content"), r.exp_content);
    TYbJson arr = TYbJson::array();
    for (const _Rec_2203In_diseinfo &e : list) {
        TYbJson o = TYbJson::object();
        o.add(QStringLiteral("diag_type"), e.diag_type);
        // The sequence number is taken from the entry and not from its place in the list, so the
        // caller has to number the diagnoses.
        o.add(QStringLiteral("diag_srt_no"), TYbJson::integer(e.diag_srt_no));
        o.add(QStringLiteral("diag_code"), e.diag_code);
        o.add(QStringLiteral("diag_name"), e.diag_name);
        o.add(QStringLiteral("diag_dept"), e.diag_dept);
        o.add(QStringLiteral("dise_dor_no"), e.dise_dor_no);
        o.add(QStringLiteral("dise_dor_name"), e.dise_dor_name);
        o.add(QStringLiteral("diag_time"), _DateTimeToStr_1(e.diag_time));
        o.add(QStringLiteral("vali_flag"), e.vali_flag);
        arr.append(o);
    }
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("mdtrtinfo"), m);
    input.add(QStringLiteral("diseinfo"), arr);
    return request(*this, "2203", msgid, insuplc_admdvs, inf_time, input);
}

bool THuNanYB::JSON_2203_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("2203"), json_string, _rec_out_head, errormsg, nullptr);
}

// Uploads fee lines as an array "feedetail" directly under "input". Visit, person and batch number
// are repeated in each line and not stated once for the message, so the caller has to fill them in
// every entry.
QString THuNanYB::JSON_2204_InputMakeString(const QList<_Rec_2204In_listitem> &list, const QString &msgid,
                                            const QString &insuplc_admdvs, const QString &inf_time)
{
    TYbJson arr = TYbJson::array();
    for (const _Rec_2204In_listitem &e : list) {
        TYbJson o = TYbJson::object();
        o.add(QStringLiteral("feedetl_sn"), e.feedetl_sn);
        o.add(QStringLiteral("mdtrt_id"), e.mdtrt_id);
        o.add(QStringLiteral("psn_no"), e.psn_no);
        o.add(QStringLiteral("chrg_bchno"), e.chrg_bchno);
        o.add(QStringLiteral("dise_codg"), e.dise_codg);
        o.add(QStringLiteral("rxno"), e.rxno);
        o.add(QStringLiteral("rx_circ_flag"), e.rx_circ_flag);
        o.add(QStringLiteral("fee_ocur_time"), _DateTimeToStr_1(e.fee_ocur_time));
        o.add(QStringLiteral("med_list_codg"), e.med_list_codg);
        o.add(QStringLiteral("medins_list_codg"), e.medins_list_codg);
        // The line amount and the price are sent with the digits they have; rounding to cents is
        // applied in this file to the total in 2206 and 2207, not to single lines.
        o.add(QStringLiteral("det_item_fee_sumamt"), num(e.det_item_fee_sumamt));
        // Quantities go out as whole numbers, although 5204 reads cnt back as a decimal. A
        // fraction cannot be expressed in this request.
        o.add(QStringLiteral("cnt"), TYbJson::integer(e.cnt));
        o.add(QStringLiteral("pric"), num(e.pric));
        o.add(QStringLiteral("sin_dos_dscr"), e.sin_dos_dscr);
        o.add(QStringLiteral("used_frqu_dscr"), e.used_frqu_dscr);
        o.add(QStringLiteral("prd_days"), TYbJson::integer(e.prd_days));
        // The remaining text fields are listed as key and pointer, so one loop can add them in
        // this order. The pointers refer to members of e and hold for the current pass only.
        const std::pair<const char *, const QString *> rest[] = {
            {"medc_way_dscr", &e.medc_way_dscr},     {"bilg_dept_codg", &e.bilg_dept_codg},
            {"bilg_dept_name", &e.bilg_dept_name},   {"bilg_dr_codg", &e.bilg_dr_codg},
            {"bilg_dr_name", &e.bilg_dr_name},       {"acord_dept_codg", &e.acord_dept_codg},
            {"acord_dept_name", &e.acord_dept_name}, {"orders_dr_code", &e.orders_dr_code},
            {"orders_dr_name", &e.orders_dr_name},   {"hosp_appr_flag", &e.hosp_appr_flag},
            {"tcmdrug_used_way", &e.tcmdrug_used_way}, {"etip_flag", &e.etip_flag},
            {"etip_hosp_code", &e.etip_hosp_code},   {"dscg_tkdrug_flag", &e.dscg_tkdrug_flag},
            {"matn_fee_flag", &e.matn_fee_flag},     {"comb_no", &e.comb_no},
            {"exp_content", &e.exp_content}};
        for (const auto &m : rest)
            o.add(QString::fromLatin1(m.first), *m.second);
        arr.append(o);
    }
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("feedetail"), arr);
    return request(*this, "2204", msgid, insuplc_admdvs, inf_time, input);
}

bool THuNanYB::JSON_2204_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("2204"), json_string, _rec_out_head, errormsg, nullptr);
}

// Cancels uploaded fee lines by batch: chrg_bchno is the number that the lines of 2204 carry, and
// no single feedetl_sn is named.
QString THuNanYB::JSON_2205_InputMakeString(const _Rec_2205In &r, const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("mdtrt_id"), r.mdtrt_id);
    d.add(QStringLiteral("chrg_bchno"), r.chrg_bchno);
    d.add(QStringLiteral("psn_no"), r.psn_no);
    d.add(QStringLiteral("exp_content"), r.exp_content);
    return request(*this, "2205", msgid, insuplc_admdvs, inf_time, dataInput(d));
}

// Asks the platform to work out the payment without settling it. The batch number ties the request
// to fee lines, and medfee_sumamt states the total for them.
QString THuNanYB::JSON_2206_InputMakeString(const _Rec_2206_In &r, const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("psn_no"), r.psn_no);
    d.add(QStringLiteral("mdtrt_cert_type"), r.mdtrt_cert_type);
    d.add(QStringLiteral("mdtrt_cert_no"), r.mdtrt_cert_no);
    d.add(QStringLiteral("med_type"), r.med_type);
    // Rounded here and again in 2207, so that callers can pass the unrounded sum to both and still
    // state the same total.
    d.add(QStringLiteral("medfee_sumamt"), num(JinE_QuZhengDaoFen(r.medfee_sumamt)));
    d.add(QStringLiteral("psn_setlway"), r.psn_setlway);
    d.add(QStringLiteral("mdtrt_id"), r.mdtrt_id);
    d.add(QStringLiteral("chrg_bchno"), r.chrg_bchno);
    d.add(QStringLiteral("acct_used_flag"), r.acct_used_flag);
    d.add(QStringLiteral("insutype"), r.insutype);
    d.add(QStringLiteral("exp_content"), r.exp_content);
    d.add(QStringLiteral("pub_hosp_rfom_flag"), r.pub_hosp_rfom_flag);
    return request(*this, "2206", msgid, insuplc_admdvs, inf_time, dataInput(d));
}

bool THuNanYB::JSON_2206_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, _Rec_2206_Out &_rec_2206,
                                QList<_Rec_2206_Out_setldetail> &_list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("2206"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &out = objectOf(a, "output");
        // Filled locally, so an error in setlinfo does not disturb the caller's record.
        _Rec_2206_Out r;
        readSetlInfo(objectOf(out, "setlinfo"), r, nullptr);
        // Handed over before the fund rows are read. If setldetail then fails, the record is
        // already new while the list may be old or incomplete, so the two may be used only after a
        // true result.
        _rec_2206 = r;
        readSetlDetail(out, _list);
    });
}

// Builds the real settlement. It repeats the fields of 2206 and adds the invoice number, four
// partial amounts and two tracing counts.
QString THuNanYB::JSON_2207_InputMakeString(const _Rec_2207_In &r, const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("psn_no"), r.psn_no);
    d.add(QStringLiteral("mdtrt_cert_type"), r.mdtrt_cert_type);
    d.add(QStringLiteral("mdtrt_cert_no"), r.mdtrt_cert_no);
    d.add(QStringLiteral("med_type"), r.med_type);
    d.add(QStringLiteral("medfee_sumamt"), num(JinE_QuZhengDaoFen(r.medfee_sumamt)));
    d.add(QStringLiteral("psn_setlway"), r.psn_setlway);
    d.add(QStringLiteral("mdtrt_id"), r.mdtrt_id);
    d.add(QStringLiteral("chrg_bchno"), r.chrg_bchno);
    d.add(QStringLiteral("insutype"), r.insutype);
    d.add(QStringLiteral("acct_used_flag"), r.acct_used_flag);
    d.add(QStringLiteral("invono"), r.invono);
    // These four amounts have the same names as fields in the answer to 2206. They are sent as
    // given; rounding is applied to the total alone.
    d.add(QStringLiteral("fulamt_ownpay_amt"), num(r.fulamt_ownpay_amt));
    d.add(QStringLiteral("overlmt_selfpay"), num(r.overlmt_selfpay));
    d.add(QStringLiteral("preselfpay_amt"), num(r.preselfpay_amt));
    d.add(QStringLiteral("inscp_scp_amt"), num(r.inscp_scp_amt));
    d.add(QStringLiteral("exp_content"), r.exp_content);
    d.add(QStringLiteral("pub_hosp_rfom_flag"), r.pub_hosp_rfom_flag);
    // A negative count means "not known" and is sent as JSON null, while 0 is a real count: -1
    // gives null, 0 gives 0 and 3 gives 3. A caller without a count therefore has to pass a
    // negative number, not 0.
    d.add(QStringLiteral("minpacunt_drug_trac_cnt"),
          r.minpacunt_drug_trac_cnt < 0 ? TYbJson::null() : TYbJson::integer(r.minpacunt_drug_trac_cnt));
    // Follows the same rule as the count before it.
    d.add(QStringLiteral("mcs_trac_cnt"), r.mcs_trac_cnt < 0 ? TYbJson::null() : TYbJson::integer(r.mcs_trac_cnt));
    return request(*this, "2207", msgid, insuplc_admdvs, inf_time, dataInput(d));
}

bool THuNanYB::JSON_2207_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, _Rec_2207_Out &_rec_2207,
                                QList<_Rec_2207_Out_setldetail> &_list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("2207"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &out = objectOf(a, "output");
        _Rec_2207_Out r;
        const TYbJson &s = objectOf(out, "setlinfo");
        // The pointer makes readSetlInfo fetch the settlement number as well, which 2206 leaves
        // out.
        readSetlInfo(s, r, &r.setl_id);
        // without them the settlement can be neither recorded nor cancelled later: reversed at once
        for (const char *key : {"setl_id", "mdtrt_id", "psn_no"})
            keyText(s, key);
        // Assigned after the three key fields have been checked, so an answer that lacks one of
        // them leaves the caller's record unchanged. The fund rows follow, and an error there
        // comes after the record has been handed over.
        _rec_2207 = r;
        readSetlDetail(out, _list);
    });
}

// Cancels a settlement by setl_id, mdtrt_id and psn_no, the same three values that the reader of
// 2207 insists on. No amount is sent.
QString THuNanYB::JSON_2208_InputMakeString(const _Rec_2208_In &r, const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("setl_id"), r.setl_id);
    d.add(QStringLiteral("mdtrt_id"), r.mdtrt_id);
    d.add(QStringLiteral("psn_no"), r.psn_no);
    d.add(QStringLiteral("exp_content"), r.exp_content);
    return request(*this, "2208", msgid, insuplc_admdvs, inf_time, dataInput(d));
}

bool THuNanYB::JSON_2208_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, _Rec_2208_Out &_rec_2208,
                                QList<_Rec_2208_Out_setldetail> &_list, QString &errormsg)
{
    // Does not use readSetlInfo: the cancel answer has no personal data, and some of its fields
    // follow other rules on blanks.
    return JieXiShuChu(QStringLiteral("2208"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &out = objectOf(a, "output");
        const TYbJson &s = objectOf(out, "setlinfo");
        _Rec_2208_Out r;
        r.mdtrt_id = text(s, "mdtrt_id");
        r.setl_id = text(s, "setl_id");
        r.clr_optins = text(s, "clr_optins");
        r.setl_time = dateTime(s, "setl_time");
        // Amounts that have to be present as numbers. act_pay_dedc is among them, although 2206
        // and 2207 accept it blank.
        const std::pair<Decimal *, const char *> first[] = {
            {&r.medfee_sumamt, "medfee_sumamt"},   {&r.fulamt_ownpay_amt, "fulamt_ownpay_amt"},
            {&r.overlmt_selfpay, "overlmt_selfpay"}, {&r.preselfpay_amt, "preselfpay_amt"},
            {&r.inscp_scp_amt, "inscp_scp_amt"},   {&r.act_pay_dedc, "act_pay_dedc"},
            {&r.hifp_pay, "hifp_pay"},             {&r.pool_prop_selfpay, "pool_prop_selfpay"},
            {&r.cvlserv_pay, "cvlserv_pay"},       {&r.hifes_pay, "hifes_pay"},
            {&r.hifmi_pay, "hifmi_pay"},           {&r.hifob_pay, "hifob_pay"},
            {&r.maf_pay, "maf_pay"},               {&r.oth_pay, "oth_pay"},
            {&r.fund_pay_sumamt, "fund_pay_sumamt"}};
        for (const auto &m : first)
            *m.first = number(s, m.second);
        // Blank counts as 0 here and for hosp_part_amt below, while the answers to 2206 and 2207
        // must give both as numbers. Moving either field into the table above would make a cancel
        // with a blank value unreadable.
        r.psn_part_amt = nullableNumber(s, "psn_part_amt");
        r.acct_pay = number(s, "acct_pay");
        r.balc = number(s, "balc");
        r.acct_mulaid_pay = number(s, "acct_mulaid_pay");
        r.hosp_part_amt = nullableNumber(s, "hosp_part_amt");
        r.medins_setl_id = text(s, "medins_setl_id");
        r.psn_cash_pay = number(s, "psn_cash_pay");
        r.hifdm_pay = number(s, "hifdm_pay");
        // The caller's record changes once all amounts have been read; the fund rows come last, as
        // in 2206 and 2207.
        _rec_2208 = r;
        readSetlDetail(out, _list);
    });
}

// Builds the reversal of an earlier message. omsgid and oinfno name the message to be undone,
// whereas msgid is the number of the reversal itself; mixing them up would point the platform at
// the wrong message.
QString THuNanYB::JSON_2601_InputMakeString(const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time, const QString &psn_no, const QString &omsgid,
                                            const QString &oinfno)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("psn_no"), psn_no);
    d.add(QStringLiteral("omsgid"), omsgid);
    d.add(QStringLiteral("oinfno"), oinfno);
    return request(*this, "2601", msgid, insuplc_admdvs, inf_time, dataInput(d));
}

bool THuNanYB::JSON_2601_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("2601"), json_string, _rec_out_head, errormsg, nullptr);
}

// Sends a reversal and judges its result: returns 0 only if the call went through, the answer
// could be read and infcode is 0, otherwise -1 with errormsg set for the user. A result of -1 does
// not prove that the original transaction still stands, since the answer to a reversal that was
// carried out can also be lost on the way.
int THuNanYB::ChongZhengJiaoYi(const QString &insuplc_admdvs, const QString &psn_no, const QString &omsgid,
                               const QString &oinfno, QString &errormsg)
{
    errormsg.clear();
    QString answer;
    try {
        // One reading of the database clock serves both the message number and inf_time, so the
        // two cannot differ by a second.
        const QDateTime t = dataaccess::serverNow(*MyDataModule());
        const QString req = JSON_2601_InputMakeString(Create_msgid(false, t), insuplc_admdvs, _DateTimeToStr_1(t),
                                                      psn_no, omsgid, oinfno);
        QString transportError;
        // A non-zero result means that there is no answer to parse, so the method stops before
        // JSON_2601_Output sees an empty or partial text.
        if (Call_InterfaceService(req, answer, transportError) != 0) {
            errormsg = QStringLiteral("【医保接口】接口调用失败!");
            return -1;
        }
    } catch (const std::exception &) {
        // no database clock or a head that cannot be signed: nothing was sent
        errormsg = QStringLiteral("【医保接口】接口调用失败!");
        return -1;
    }
    _Rec_Output_Head head;
    // An answer that cannot be read counts as a failed reversal; errormsg is passed on for the
    // parser to fill.
    if (!JSON_2601_Output(answer, head, errormsg))
        return -1;
    // A readable answer can still be a refusal. The platform's own text is then appended, so the
    // user sees the reason.
    if (head.infcode != 0) {
        errormsg = QStringLiteral("【医保接口】调用2601冲正错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return -1;
    }
    // Success leaves no text behind, even if one of the steps above wrote some.
    errormsg.clear();
    return 0;
}

// Asks for the fee details of one settlement, identified by person, settlement and visit. The
// answer is read by JSON_5204_Output.
QString THuNanYB::JSON_5204_InputMakeString(const QString &psn_no, const QString &setl_id, const QString &mdtrt_id,
                                            const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("psn_no"), psn_no);
    d.add(QStringLiteral("setl_id"), setl_id);
    d.add(QStringLiteral("mdtrt_id"), mdtrt_id);
    return request(*this, "5204", msgid, insuplc_admdvs, inf_time, dataInput(d));
}

bool THuNanYB::JSON_5204_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec5204Out_item> &_list_5204out, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("5204"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &out = HuoQuJieDian(&a, QStringLiteral("output"));
        // Here "output" is itself the array, with no "data" or other node in between, which is why
        // it is fetched directly and not as an object.
        if (!out.isArray())
            throw TYbJsonError(QStringLiteral("节点 output 不是JSON数组"));
        for (const TYbJson &e : out.elements()) {
            const TYbJson &o = item(e);
            // One record per fee line, appended to the caller's list without clearing it. The
            // caller has to start with an empty list or accept that old lines stay in front.
            _Rec5204Out_item i;
            i.mdtrt_id = text(o, "mdtrt_id");
            i.setl_id = text(o, "setl_id");
            i.feedetl_sn = text(o, "feedetl_sn");
            i.rx_drord_no = text(o, "rx_drord_no");
            i.med_type = text(o, "med_type");
            i.fee_ocur_time = nullableDateTime(o, "fee_ocur_time");
            // The figures of a fee line are read tolerantly, blank as 0, unlike the totals of a
            // settlement. A zero price can therefore also mean that none was sent, but text that
            // is no number still fails the answer.
            i.cnt = nullableNumber(o, "cnt");
            i.pric = nullableNumber(o, "pric");
            i.sin_dos_dscr = text(o, "sin_dos_dscr");
            i.used_frqu_dscr = text(o, "used_frqu_dscr");
            i.prd_days = nullableNumber(o, "prd_days");
            i.medc_way_dscr = text(o, "medc_way_dscr");
            // Lists target and key side by side for the loop below. The pointers lead into i, so
            // they hold for this pass only.
            const std::pair<Decimal *, const char *> amounts[] = {
                {&i.det_item_fee_sumamt, "det_item_fee_sumamt"}, {&i.pric_uplmt_amt, "pric_uplmt_amt"},
                {&i.selfpay_prop, "selfpay_prop"},               {&i.fulamt_ownpay_amt, "fulamt_ownpay_amt"},
                {&i.overlmt_amt, "overlmt_amt"},                 {&i.preselfpay_amt, "preselfpay_amt"},
                {&i.inscp_scp_amt, "inscp_scp_amt"}};
            for (const auto &m : amounts)
                *m.first = nullableNumber(o, m.second);
            // The same pairing for plain text, which is taken over without any check of its
            // content. A wrong pairing would not be noticed by the compiler, because all targets
            // have the same type.
            const std::pair<QString *, const char *> texts[] = {
                {&i.chrgitm_lv, "chrgitm_lv"},           {&i.hilist_code, "hilist_code"},
                {&i.hilist_name, "hilist_name"},         {&i.list_type, "list_type"},
                {&i.med_list_codg, "med_list_codg"},     {&i.medins_list_codg, "medins_list_codg"},
                {&i.medins_list_name, "medins_list_name"}, {&i.med_chrgitm_type, "med_chrgitm_type"},
                {&i.prodname, "prodname"},               {&i.spec, "spec"},
                {&i.dosform_name, "dosform_name"},       {&i.bilg_dept_codg, "bilg_dept_codg"},
                {&i.bilg_dept_name, "bilg_dept_name"},   {&i.bilg_dr_codg, "bilg_dr_codg"},
                {&i.bilg_dr_name, "bilg_dr_name"},       {&i.acord_dept_codg, "acord_dept_codg"},
                {&i.acord_dept_name, "acord_dept_name"}, {&i.orders_dr_code, "orders_dr_code"},
                {&i.orders_dr_name, "orders_dr_name"},   {&i.lmt_used_flag, "lmt_used_flag"},
                {&i.hosp_prep_flag, "hosp_prep_flag"},   {&i.hosp_appr_flag, "hosp_appr_flag"},
                {&i.tcmdrug_used_way, "tcmdrug_used_way"}, {&i.prodplac_type, "prodplac_type"},
                {&i.bas_medn_flag, "bas_medn_flag"},     {&i.hi_nego_drug_flag, "hi_nego_drug_flag"},
                {&i.chld_medc_flag, "chld_medc_flag"},   {&i.etip_flag, "etip_flag"},
                {&i.etip_hosp_code, "etip_hosp_code"},   {&i.dscg_tkdrug_flag, "dscg_tkdrug_flag"},
                {&i.list_sp_item_flag, "list_sp_item_flag"}, {&i.matn_fee_flag, "matn_fee_flag"},
                {&i.drt_reim_flag, "drt_reim_flag"},     {&i.memo, "memo"},
                {&i.opter_id, "opter_id"},               {&i.opter_name, "opter_name"}};
            for (const auto &m : texts)
                *m.first = text(o, m.second);
            i.opt_time = nullableDateTime(o, "opt_time");
            // Has to stay behind the last read: the tables write into i and not into the list, so
            // a line appended earlier could miss values. A line that fails to read is not added,
            // but the ones before it remain.
            _list_5204out.append(i);
        }
    });
}
