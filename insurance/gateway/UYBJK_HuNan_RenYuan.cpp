// Messages about one insured person: basic information and enrolments (1101), entitlement
// check (2001), chronic-disease medication records (5205), cumulative amounts (5206), chronic
// and special disease registrations (5301) and designated institutions (5302).
#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"

using namespace ybjk_jiexi;

namespace {

// Text for a date-time that may go out blank. Both forms of "no date" give an empty string: a null
// or invalid QDateTime, and any time on 1899-12-30, the day a zero Delphi TDateTime falls on. So
// 1899-12-30 00:00:00 gives "", while 2024-03-01 08:00:00 is formatted by _DateTimeToStr_1.
QString dateTimeOrEmpty(const QDateTime &dt)
{
    // The validity test has to stay: a null date also differs from 1899-12-30, so the second test
    // alone would let it through to be formatted.
    return dt.isValid() && dt.date() != QDate(1899, 12, 30) ? TYiBaoJiXianBan::_DateTimeToStr_1(dt) : QString();
}

// output.<name> that may be JSON null or the text "null": nothing when so, else the array.
const TYbJson *nullableListOf(const TYbJson &answer, const char *name)
{
    // The result is a borrowed pointer that the caller does not own; use it only while `answer` is
    // alive, as the parsers below do inside their callbacks.
    const TYbJson &v = HuoQuJieDian(&objectOf(answer, "output"), QString::fromLatin1(name));
    // Trimming and upper-casing make null, "Null" and " NULL " equal here. This test must come
    // before the array test, which would otherwise turn a null into an error.
    if (v.textForm().trimmed().toUpper() == QLatin1String("NULL"))
        return nullptr;
    // Any other value that is not an array, such as an object or ordinary text, is an error, so a
    // changed answer layout is not mistaken for an empty result. An empty array passes and gives
    // no elements.
    if (!v.isArray())
        throw TYbJsonError(QStringLiteral("节点 %1 不是JSON数组").arg(QString::fromLatin1(name)));
    return &v;
}

} // namespace

// Builds the request from the inside out: the fields go into `data`, `data` into `input`, and
// `input` into the head from GouZaoBaoWenTou, which is turned into text last. Each object is
// complete before it is added to the next, so the result does not depend on whether add copies its
// argument. Keep that order in the other request builders too.
QString THuNanYB::JSON_1101_InputMakeString(const _Rec_1101In &r, const QString &msgid,
                                            const QString &insuplc_admdvs, const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("mdtrt_cert_type"), r.mdtrt_cert_type);
    data.add(QStringLiteral("mdtrt_cert_no"), r.mdtrt_cert_no);
    data.add(QStringLiteral("card_sn"), r.card_sn);
    data.add(QStringLiteral("begntime"), dateTimeOrEmpty(r.begntime));
    data.add(QStringLiteral("psn_cert_type"), r.psn_cert_type);
    data.add(QStringLiteral("certno"), r.certno);
    data.add(QStringLiteral("psn_name"), r.psn_name);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("1101"), msgid, insuplc_admdvs, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

// JieXiShuChu gets the raw answer, the head and the error text, and its result is returned
// unchanged; this method supplies the callback that copies the fields out of the parsed answer.
// The callback holds references to the caller's record and list, so it must not be kept beyond
// this call. Enrolments are added after whatever the list already holds; pass an empty list to get
// this answer alone.
bool THuNanYB::JSON_1101_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                     _Rec_1101Out_baseinfo &_rec_baseinfo,
                                     QList<_Rec_1101Out_insuinfo_listitem> &_rec_insuinfo_list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("1101"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &out = objectOf(a, "output");
        const TYbJson &b = objectOf(out, "baseinfo");
        // Filled as a local record and assigned in one go, so a read that throws midway leaves the
        // caller's record as it was.
        _Rec_1101Out_baseinfo base;
        base.psn_cert_type = text(b, "psn_cert_type");
        base.certno = text(b, "certno");
        base.psn_no = text(b, "psn_no");
        base.psn_name = text(b, "psn_name");
        base.gend = text(b, "gend");
        base.naty = text(b, "naty");
        base.brdy = date(b, "brdy");
        base.age = number(b, "age");
        base.exp_content = text(b, "exp_content");
        _rec_baseinfo = base;
        // The base information has already been handed over here. A throw in this loop leaves it
        // set, along with the enrolments appended so far, so use the records only when the method
        // reports success.
        for (const TYbJson &e : listOf(a, "insuinfo").elements()) {
            const TYbJson &o = item(e);
            _Rec_1101Out_insuinfo_listitem i;
            i.balc = number(o, "balc");
            i.insutype = text(o, "insutype");
            i.psn_type = text(o, "psn_type");
            i.psn_insu_stas = text(o, "psn_insu_stas");
            i.psn_insu_date = date(o, "psn_insu_date");
            i.cvlserv_flag = text(o, "cvlserv_flag");
            i.paus_insu_date = date(o, "paus_insu_date");
            i.insuplc_admdvs = text(o, "insuplc_admdvs");
            i.emp_name = text(o, "emp_name");
            _rec_insuinfo_list.append(i);
        }
    });
}

QString THuNanYB::JSON_2001_InputMakeString(const _Rec_2001_In &r, const QString &msgid,
                                            const QString &insuplc_admdvs, const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("psn_no"), r.psn_no);
    data.add(QStringLiteral("insutype"), r.insutype);
    data.add(QStringLiteral("fixmedins_code"), PeiZhi().YBJK_JIGOUBIANMA);
    data.add(QStringLiteral("med_type"), r.med_type);
    // Start and end treat a missing date differently: a null start is still written, as the zero
    // date-time, while a null end goes out as an empty string.
    data.add(QStringLiteral("begntime"), _DateTimeToStr_1(r.begntime));
    data.add(QStringLiteral("endtime"), dateTimeOrEmpty(r.endtime));
    data.add(QStringLiteral("dise_codg"), r.dise_codg);
    data.add(QStringLiteral("dise_name"), r.dise_name);
    data.add(QStringLiteral("oprn_oprt_code"), r.oprn_oprt_code);
    data.add(QStringLiteral("oprn_oprt_name"), r.oprn_oprt_name);
    data.add(QStringLiteral("matn_type"), r.matn_type);
    data.add(QStringLiteral("birctrl_type"), r.birctrl_type);
    data.add(QStringLiteral("exp_content"), r.exp_content);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("2001"), msgid, insuplc_admdvs, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

// Appends one record per `trtinfo` element, in answer order. Nothing is filtered: trt_enjymnt_flag
// and trt_chk_rslt are handed on as text, so the caller has to look at them and not just at
// whether a record came back.
bool THuNanYB::JSON_2001_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                     QList<_Rec_2001_Out_item> &_rec_list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("2001"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        for (const TYbJson &e : listOf(a, "trtinfo").elements()) {
            const TYbJson &o = item(e);
            _Rec_2001_Out_item i;
            i.psn_no = text(o, "psn_no");
            i.trt_chk_type = text(o, "trt_chk_type");
            i.fund_pay_type = text(o, "fund_pay_type");
            i.trt_enjymnt_flag = text(o, "trt_enjymnt_flag");
            i.begndate = dateTime(o, "begndate");
            // The end has its own reader because it may be null, in contrast to the start above.
            i.enddate = nullableDateTime(o, "enddate");
            i.trt_chk_rslt = text(o, "trt_chk_rslt");
            i.exp_content = text(o, "exp_content");
            _rec_list.append(i);
        }
    });
}

QString THuNanYB::JSON_5205_InputMakeString(const QDateTime &begntime, const QDateTime &endtime,
                                            const QString &psn_no, const QString &msgid, const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("psn_no"), psn_no);
    // Same rule as in 2001: the start is always written, and only the end may go out empty.
    data.add(QStringLiteral("begntime"), _DateTimeToStr_1(begntime));
    data.add(QStringLiteral("endtime"), dateTimeOrEmpty(endtime));
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    // asked for in the clinic's own area whatever area the person belongs to
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("5205"), msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

// Fills the 33 members of each record in two steps: the nine up to `pric` one by one, since they
// include a date-time and two decimals, then the remaining 24, which are plain texts, through a
// table.
bool THuNanYB::JSON_5205_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec_5205_Out_item> &_list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("5205"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        for (const TYbJson &e : listOf(a, "feedetail").elements()) {
            const TYbJson &o = item(e);
            _Rec_5205_Out_item i;
            i.feedetl_sn = text(o, "feedetl_sn");
            i.rx_drord_no = text(o, "rx_drord_no");
            i.fixmedins_code = text(o, "fixmedins_code");
            i.fixmedins_name = text(o, "fixmedins_name");
            i.psn_no = text(o, "psn_no");
            i.med_type = text(o, "med_type");
            i.fee_ocur_time = dateTime(o, "fee_ocur_time");
            i.cnt = number(o, "cnt");
            i.pric = number(o, "pric");
            // Pairs a pointer to a member of `i` with its JSON name. The pointers belong to this
            // pass's record, so the table has to be built inside the loop and cannot be made
            // static. A text member added to the struct needs a pair here as well; without one it
            // compiles but stays empty.
            const std::pair<QString *, const char *> rest[] = {
                {&i.chrgitm_lv, "chrgitm_lv"},           {&i.hilist_code, "hilist_code"},
                {&i.hilist_name, "hilist_name"},         {&i.list_type, "list_type"},
                {&i.med_list_codg, "med_list_codg"},     {&i.medins_list_codg, "medins_list_codg"},
                {&i.medins_list_name, "medins_list_name"}, {&i.med_chrgitm_type, "med_chrgitm_type"},
                {&i.prodname, "prodname"},               {&i.spec, "spec"},
                {&i.dosform_name, "dosform_name"},       {&i.lmt_used_flag, "lmt_used_flag"},
                {&i.hosp_prep_flag, "hosp_prep_flag"},   {&i.hosp_appr_flag, "hosp_appr_flag"},
                {&i.tcmdrug_used_way, "tcmdrug_used_way"}, {&i.prodplac_type, "prodplac_type"},
                {&i.bas_medn_flag, "bas_medn_flag"},     {&i.hi_nego_drug_flag, "hi_nego_drug_flag"},
                {&i.chld_medc_flag, "chld_medc_flag"},   {&i.etip_flag, "etip_flag"},
                {&i.etip_hosp_code, "etip_hosp_code"},   {&i.dscg_tkdrug_flag, "dscg_tkdrug_flag"},
                {&i.list_sp_item_flag, "list_sp_item_flag"}, {&i.matn_fee_flag, "matn_fee_flag"}};
            for (const auto &m : rest)
                *m.first = text(o, m.second);
            // append stores a copy, so the pointers in `rest` are not needed once the record is in
            // the list.
            _list.append(i);
        }
    });
}

// `cum_ym` is forwarded as given, with no check of its format, so the caller must already have it
// in the platform's form.
QString THuNanYB::JSON_5206_InputMakeString(const QString &psn_no, const QString &cum_ym, const QString &msgid,
                                            const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("psn_no"), psn_no);
    data.add(QStringLiteral("cum_ym"), cum_ym);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    // As with 5205, the configured area of the clinic goes into the head, which is why this method
    // has no area parameter.
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("5206"), msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

// Appends one record per `cuminfo` element. Year and month stay text, and only `cum` is converted,
// to an exact decimal, so totals can be compared without rounding.
bool THuNanYB::JSON_5206_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec5206Out_item> &_list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("5206"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        for (const TYbJson &e : listOf(a, "cuminfo").elements()) {
            const TYbJson &o = item(e);
            _Rec5206Out_item i;
            i.insutype = text(o, "insutype");
            i.year = text(o, "year");
            i.cum_ym = text(o, "cum_ym");
            i.cum_type_code = text(o, "cum_type_code");
            i.cum = number(o, "cum");
            _list.append(i);
        }
    });
}

// The person number is the only search field. Unlike 5205 and 5206, the area in the head comes
// from the caller.
QString THuNanYB::JSON_5301_InputMakeString(const QString &psn_no, const QString &msgid,
                                            const QString &insuplc_admdvs, const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("psn_no"), psn_no);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("5301"), msgid, insuplc_admdvs, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_5301_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec_5301_Out_item> &_list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("5301"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        // A null list ends the callback normally with nothing appended, so a person without
        // registrations does not cause a parsing error. A value that is neither null nor an array
        // throws in nullableListOf.
        const TYbJson *list = nullableListOf(a, "feedetail");
        if (!list)
            return;
        for (const TYbJson &e : list->elements()) {
            const TYbJson &o = item(e);
            _Rec_5301_Out_item i;
            i.opsp_dise_code = text(o, "opsp_dise_code");
            i.opsp_dise_name = text(o, "opsp_dise_name");
            // Blanks around the text are removed before conversion, so " 2024-01-01 " is converted
            // as "2024-01-01". The end date goes through the nullable reader instead.
            i.begndate = TYiBaoJiXianBan::_StrToDate_1(text(o, "begndate").trimmed());
            i.enddate = nullableDate(o, "enddate");
            _list.append(i);
        }
    });
}

// `biz_appy_type` is passed on unchecked, and the area in the head is the caller's, as in 5301.
QString THuNanYB::JSON_5302_InputMakeString(const QString &psn_no, const QString &biz_appy_type,
                                            const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("psn_no"), psn_no);
    data.add(QStringLiteral("biz_appy_type"), biz_appy_type);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("5302"), msgid, insuplc_admdvs, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_5302_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec5302_Out_item> &_list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("5302"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        // Handled like the 5301 list: null means no institutions and leaves the caller's list
        // unchanged.
        const TYbJson *list = nullableListOf(a, "psnfixmedin");
        if (!list)
            return;
        for (const TYbJson &e : list->elements()) {
            const TYbJson &o = item(e);
            _Rec5302_Out_item i;
            i.psn_no = text(o, "psn_no");
            i.insutype = text(o, "insutype");
            i.fix_srt_no = text(o, "fix_srt_no");
            i.fixmedins_code = text(o, "fixmedins_code");
            i.fixmedins_name = text(o, "fixmedins_name");
            // Both dates may be null here, whereas 5301 allows that only for the end, so check
            // each before using it.
            i.begndate = nullableDate(o, "begndate");
            i.enddate = nullableDate(o, "enddate");
            i.memo = text(o, "memo");
            _list.append(i);
        }
    });
}
