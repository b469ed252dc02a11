// Read-only questions about a settlement: the visit's diagnoses (5202), the settlement as the
// platform holds it (5203) and the provincial policy items applied to it (100001, an answer
// without the common head and with camel-case members).
#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"

using namespace ybjk_jiexi;

namespace {

// Takes the member as text and lets the shared converter turn it into a Decimal, handing over zero
// as the second argument. It serves age, acct_mulaid_pay and the 100001 amounts; the main 5203
// amounts go through number() instead.
Decimal nullableNumber(const TYbJson &o, const char *name)
{
    return TYiBaoJiXianBan::_GetNullableDoubleNodeVal(text(o, name), Decimal::fromInt(0));
}

// Builds the whole request around a flat list of names and values: the common head comes from
// GouZaoBaoWenTou, and the members sit under input.data. For 5202 with mdtrt_id M1 and psn_no P1,
// the head is followed by "input":{"data":{"mdtrt_id":"M1","psn_no":"P1"}}. Values are passed on
// as given, with no check for empty ids.
QString withData(THuNanYB &yb, const char *infno, const QString &msgid, const QString &area, const QString &inf_time,
                 const QList<QPair<QString, QString>> &members)
{
    TYbJson d = TYbJson::object();
    for (const auto &m : members)
        d.add(m.first, m.second);
    // The objects are built from the inside out: data is filled before it goes into input, and
    // input before it goes into the head, so nothing is changed after it has been added to its
    // parent.
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), d);
    TYbJson h = yb.GouZaoBaoWenTou(QString::fromLatin1(infno), msgid, area, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

} // namespace

QString THuNanYB::JSON_5202_InputMakeString(const QString &mdtrt_id, const QString &psn_no, const QString &msgid,
                                            const QString &insuplc_admdvs, const QString &inf_time)
{
    // The area is the caller's insuplc_admdvs here, whereas 5203 and 100001 take theirs from the
    // configuration.
    return withData(*this, "5202", msgid, insuplc_admdvs, inf_time, {{"mdtrt_id", mdtrt_id}, {"psn_no", psn_no}});
}

// JieXiShuChu is given the head, the error text and a callback that reads only what is specific to
// 5202. The callback appends to _list without clearing it, so a caller who wants this answer alone
// must pass an empty list.
bool THuNanYB::JSON_5202_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec_5202_Out_diseinfo_item> &_list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("5202"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        for (const TYbJson &e : listOf(a, "diseinfo").elements()) {
            const TYbJson &o = item(e);
            _Rec_5202_Out_diseinfo_item i;
            // The table holds pointers into this row's i, so it has to be built anew for each
            // element; a static table would go on pointing at the first row.
            const std::pair<QString *, const char *> texts[] = {
                {&i.diag_info_id, "diag_info_id"}, {&i.mdtrt_id, "mdtrt_id"},     {&i.psn_no, "psn_no"},
                {&i.inout_diag_type, "inout_diag_type"}, {&i.diag_type, "diag_type"},
                {&i.maindiag_flag, "maindiag_flag"}, {&i.diag_srt_no, "diag_srt_no"}, {&i.diag_code, "diag_code"},
                {&i.diag_name, "diag_name"},       {&i.adm_cond, "adm_cond"},     {&i.diag_dept, "diag_dept"},
                {&i.dise_dor_no, "dise_dor_no"},   {&i.dise_dor_name, "dise_dor_name"}};
            for (const auto &m : texts)
                *m.first = text(o, m.second);
            i.diag_time = nullableDateTime(o, "diag_time");
            i.opter_id = text(o, "opter_id");
            i.opter_name = text(o, "opter_name");
            i.opt_time = nullableDateTime(o, "opt_time");
            _list.append(i);
        }
    });
}

// All parameters are QString, so swapped ids still compile. The order here is person, settlement,
// visit, while 5202 takes the visit before the person.
QString THuNanYB::JSON_5203_InputMakeString(const QString &psn_no, const QString &setl_id, const QString &mdtrt_id,
                                            const QString &msgid, const QString &inf_time)
{
    return withData(*this, "5203", msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time,
                    {{"psn_no", psn_no}, {"setl_id", setl_id}, {"mdtrt_id", mdtrt_id}});
}

// Fills one settlement record from output.setlinfo. Where two keys feed one field, the find test
// stops an absent second key from overwriting the first: with only insu_optins = A the field stays
// A, and with insu_admdvs = B as well it ends as B.
bool THuNanYB::JSON_5203_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                _Rec_5203_Out_setlinfo &_rec5203outsetlinfo, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("5203"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &s = objectOf(objectOf(a, "output"), "setlinfo");
        // Everything is read into a local record first, so an exception from a reader halfway
        // through leaves the caller's record as it was.
        _Rec_5203_Out_setlinfo r;
        const std::pair<QString *, const char *> first[] = {
            {&r.setl_id, "setl_id"}, {&r.mdtrt_id, "mdtrt_id"}, {&r.psn_no, "psn_no"}, {&r.psn_name, "psn_name"},
            {&r.psn_cert_type, "psn_cert_type"}, {&r.certno, "certno"}, {&r.gend, "gend"}, {&r.naty, "naty"}};
        for (const auto &m : first)
            *m.first = text(s, m.second);
        r.brdy = nullableDate(s, "brdy");
        r.age = nullableNumber(s, "age");
        const std::pair<QString *, const char *> second[] = {
            {&r.insutype, "insutype"},   {&r.psn_type, "psn_type"}, {&r.cvlserv_flag, "cvlserv_flag"},
            {&r.flxempe_flag, "flxempe_flag"}, {&r.nwb_flag, "nwb_flag"}};
        for (const auto &m : second)
            *m.first = text(s, m.second);
        // two optional keys each; the later one wins when both are there
        for (const char *k : {"insu_optins", "insu_admdvs"})
            if (s.find(QString::fromLatin1(k)))
                r.insu_optins = text(s, k);
        r.emp_name = text(s, "emp_name");
        r.pay_loc = text(s, "pay_loc");
        r.fixmedins_code = text(s, "fixmedins_code");
        r.fixmedins_name = text(s, "fixmedins_name");
        r.hosp_lv = text(s, "hosp_lv");
        for (const char *k : {"fixmedins_poolarea", "fix_blng_admdvs"})
            if (s.find(QString::fromLatin1(k)))
                r.fixmedins_poolarea = text(s, k);
        r.lmtpric_hosp_lv = text(s, "lmtpric_hosp_lv");
        r.dedc_hosp_lv = text(s, "dedc_hosp_lv");
        r.begndate = nullableDate(s, "begndate");
        r.enddate = nullableDate(s, "enddate");
        // Read with dateTime, unlike opt_time below and the dates above, which use the nullable
        // readers.
        r.setl_time = dateTime(s, "setl_time");
        const std::pair<QString *, const char *> third[] = {
            {&r.mdtrt_cert_type, "mdtrt_cert_type"}, {&r.med_type, "med_type"}, {&r.clr_type, "clr_type"},
            {&r.clr_way, "clr_way"}, {&r.clr_optins, "clr_optins"}};
        for (const auto &m : third)
            *m.first = text(s, m.second);
        // These amounts share number(); moving one to nullableNumber, as used for acct_mulaid_pay,
        // changes the reader that handles it.
        const std::pair<Decimal *, const char *> amounts[] = {
            {&r.medfee_sumamt, "medfee_sumamt"},   {&r.fulamt_ownpay_amt, "fulamt_ownpay_amt"},
            {&r.overlmt_selfpay, "overlmt_selfpay"}, {&r.preselfpay_amt, "preselfpay_amt"},
            {&r.inscp_scp_amt, "inscp_scp_amt"},   {&r.act_pay_dedc, "act_pay_dedc"},
            {&r.hifp_pay, "hifp_pay"},             {&r.pool_prop_selfpay, "pool_prop_selfpay"},
            {&r.cvlserv_pay, "cvlserv_pay"},       {&r.hifes_pay, "hifes_pay"},
            {&r.hifmi_pay, "hifmi_pay"},           {&r.hifob_pay, "hifob_pay"},
            {&r.maf_pay, "maf_pay"},               {&r.oth_pay, "oth_pay"},
            {&r.fund_pay_sumamt, "fund_pay_sumamt"}, {&r.psn_pay, "psn_pay"},
            {&r.acct_pay, "acct_pay"},             {&r.cash_payamt, "cash_payamt"},
            {&r.balc, "balc"}};
        for (const auto &m : amounts)
            *m.first = number(s, m.second);
        r.acct_mulaid_pay = nullableNumber(s, "acct_mulaid_pay");
        const std::pair<QString *, const char *> rest[] = {
            {&r.medins_setl_id, "medins_setl_id"}, {&r.refd_setl_flag, "refd_setl_flag"}, {&r.year, "year"},
            {&r.dise_codg, "dise_codg"}, {&r.dise_name, "dise_name"}, {&r.invono, "invono"},
            {&r.opter_id, "opter_id"}, {&r.opter_name, "opter_name"}};
        for (const auto &m : rest)
            *m.first = text(s, m.second);
        r.opt_time = nullableDateTime(s, "opt_time");
        // The caller's record is replaced as a whole, and only once every member has been read.
        _rec5203outsetlinfo = r;
    });
}

// The request spells its members psn_No, setl_Id and mdtrt_Id, while the answer uses psnNo, setlId
// and mdtrtId. Neither matches the 5203 spelling, so the names can't be shared between them.
QString THuNanYB::JSON_100001_InputMakeString(const QString &psn_No, const QString &setl_Id, const QString &mdtrt_Id,
                                              const QString &msgid, const QString &inf_time)
{
    return withData(*this, "100001", msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time,
                    {{"psn_No", psn_No}, {"setl_Id", setl_Id}, {"mdtrt_Id", mdtrt_Id}});
}

// Parses the answer itself instead of going through JieXiShuChu, since there is no common head to
// fill. Rows are added to _list as they are read, so its content is a complete answer only when
// true is returned.
bool THuNanYB::JSON_100001_Output(const QString &json_string, QList<_Rec_100001Out_item> &_list, QString &errormsg)
{
    errormsg.clear();
    try {
        const auto json = TYbJson::parse(json_string);
        if (!json || !json->isObject())
            throw TYbJsonError(QStringLiteral("无法识别的JSON格式数据"));
        bool ok = false;
        // toInt gives 0 when it fails, and 0 is also the success code, so ok must be checked
        // first. " 0 " is trimmed and accepted, whereas an empty text or "abc" raises the error
        // below.
        const int code = HuoQuJieDian(&*json, QStringLiteral("code")).textForm().trimmed().toInt(&ok);
        if (!ok)
            throw TYbJsonError(QStringLiteral("节点 code 不是整数"));
        // A refusal by the platform returns directly with a fixed message, leaving _list untouched
        // and bypassing the parse-failure text built in the catch block.
        if (code != 0) {
            errormsg = QStringLiteral("[ 100001 ] 接口交易返回失败!");
            return false;
        }
        const TYbJson &data = HuoQuJieDian(&*json, QStringLiteral("data"));
        // An empty array passes this test and gives true with no rows added.
        if (!data.isArray())
            throw TYbJsonError(QStringLiteral("节点 data 不是JSON数组"));
        for (const TYbJson &e : data.elements()) {
            const TYbJson &o = item(e);
            _Rec_100001Out_item i;
            i.setlId = text(o, "setlId");
            i.mdtrtId = text(o, "mdtrtId");
            i.psnNo = text(o, "psnNo");
            i.polItemCode = text(o, "polItemCode");
            i.polItemName = text(o, "polItemName");
            // The two amounts and the sum become Decimal, but the proportions selfPayProp and
            // fundPayProp stay as text.
            i.selfPayAmt = nullableNumber(o, "selfPayAmt");
            i.selfPayProp = text(o, "selfPayProp");
            i.fundPayAmt = nullableNumber(o, "fundPayAmt");
            i.fundPayProp = text(o, "fundPayProp");
            i.polItemPaySum = nullableNumber(o, "polItemPaySum");
            _list.append(i);
        }
        return true;
    } catch (const TYbJsonError &e) {
        // Only TYbJsonError is turned into a message and false; any other exception type passes
        // through to the caller.
        errormsg = JieXiShiBaiWenBen(QStringLiteral("100001"), e.text(), json_string);
        return false;
    }
}
