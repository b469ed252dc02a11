// The stand-in gateway's enquiry answers: the person enquiries of the counter (2001, 5205,
// 5301, 5302) and the institution lookups (1201, 5101, 5102) with as many elements as a test
// asks for.
#include "FakeYiBaoGateway.h"

namespace testsupport {

namespace {

// Empty when any level of the message is missing, so an element that echoes the request then
// carries an empty text.
QString dataMember(const FakeYiBaoGateway::Call &c, const char *name)
{
    const TYbJson *in = c.input();
    const TYbJson *data = in ? in->find(QStringLiteral("data")) : nullptr;
    const TYbJson *v = data ? data->find(QString::fromLatin1(name)) : nullptr;
    return v ? v->textForm() : QString();
}

// The i-th of two alternatives, cycling for longer lists.
QString pick(int i, const QString &first, const QString &second)
{
    // Indexes 0, 2, 4 take the first text and 1, 3, 5 the second, so a list of two shows each
    // alternative once.
    return i % 2 == 0 ? first : second;
}

// A text, or JSON null for the second alternative when `second` is empty.
TYbJson pickOrNull(int i, const QString &first, const QString &second = QString())
{
    // With the default second text every odd element gets null. The enddate members use this to
    // produce a record without an end beside one that has an end.
    const QString v = pick(i, first, second);
    return v.isEmpty() ? TYbJson::null() : TYbJson::string(v);
}

// The person number is echoed from the request. Even elements describe a treatment with the flag
// "1" and an end date, odd ones the flag "0" and no end, so two elements cover both cases.
TYbJson element2001(const FakeYiBaoGateway::Call &c, int i)
{
    TYbJson o = TYbJson::object();
    o.add("psn_no", dataMember(c, "psn_no"))
        .add("trt_chk_type", pick(i, "01", "02"))
        .add("fund_pay_type", pick(i, "310100", "390100"))
        .add("trt_enjymnt_flag", pick(i, "1", "0"))
        .add("begndate", pick(i, "2026-01-01 00:00:00", "2026-02-01 08:00:00"))
        .add("enddate", pickOrNull(i, "2026-12-31 00:00:00"))
        .add("trt_chk_rslt", pick(i, "1", "0"))
        .add("exp_content", "");
    return o;
}

// Only the serial numbers depend on the index itself, F001 and RX1, then F002 and RX2; the rest
// alternates. Since the times alternate as well, a longer list repeats the same two moments. The
// quantities mix whole and decimal numbers, 2 and 1.5, to exercise both forms.
TYbJson element5205(const FakeYiBaoGateway::Call &c, int i)
{
    TYbJson o = TYbJson::object();
    // the second record happened first: the window lists by time
    o.add("feedetl_sn", QStringLiteral("F%1").arg(i + 1, 3, 10, QChar(u'0')))
        .add("rx_drord_no", QStringLiteral("RX%1").arg(i + 1))
        .add("fixmedins_code", pick(i, "H43010500001", "H43010200002"))
        .add("fixmedins_name", pick(i, QStringLiteral("青禾中医门诊部"), QStringLiteral("芙蓉区人民医院")))
        .add("psn_no", dataMember(c, "psn_no"))
        .add("med_type", pick(i, "14", "11"))
        .add("fee_ocur_time", pick(i, "2026-11-02 10:20:30", "2026-10-15 09:05:00"))
        .add("cnt", TYbJson::numberText(pick(i, "2", "1.5")))
        .add("pric", TYbJson::numberText(pick(i, "12.5", "3.25")))
        .add("chrgitm_lv", pick(i, "01", "02"))
        .add("hilist_code", pick(i, "XJ01CAA040A001010100000", "XC10AAA030A001010100000"))
        .add("hilist_name", pick(i, QStringLiteral("阿莫西林"), QStringLiteral("辛伐他汀")))
        .add("list_type", pick(i, "101", "102"))
        .add("med_list_codg", pick(i, "ML1", "ML2"))
        .add("medins_list_codg", pick(i, "1001", "1002"))
        .add("medins_list_name", pick(i, QStringLiteral("阿莫西林胶囊"), QStringLiteral("辛伐他汀片")))
        .add("med_chrgitm_type", pick(i, "09", "10"))
        .add("prodname", pick(i, QStringLiteral("阿莫西林胶囊"), QStringLiteral("辛伐他汀片")))
        .add("spec", pick(i, QStringLiteral("0.25g*24粒"), QStringLiteral("20mg*7片")))
        .add("dosform_name", pick(i, QStringLiteral("胶囊剂"), QStringLiteral("片剂")));
    // These members are the same for every record, so a test cannot tell records apart by them.
    for (const char *m : {"lmt_used_flag", "hosp_prep_flag", "hosp_appr_flag", "tcmdrug_used_way", "prodplac_type",
                          "bas_medn_flag", "hi_nego_drug_flag", "chld_medc_flag", "etip_flag", "etip_hosp_code",
                          "dscg_tkdrug_flag", "list_sp_item_flag", "matn_fee_flag"})
        o.add(QString::fromLatin1(m), "0");
    return o;
}

// The start comes once as a bare date and once with a time, so a reader has to accept both forms.
// The request is not consulted, which is why this builder takes no call.
TYbJson element5301(int i)
{
    TYbJson o = TYbJson::object();
    o.add("opsp_dise_code", pick(i, "M03900", "M07800"))
        .add("opsp_dise_name", pick(i, QStringLiteral("高血压"), QStringLiteral("糖尿病")))
        .add("begndate", pick(i, "2025-01-01", "2025-06-01 00:00:00"))
        .add("enddate", pickOrNull(i, "2027-12-31"));
    return o;
}

// The sort number falls as the index rises, 9, 8, 7, so a client that shows the rows in the order
// received fails a test of the ranking. Past ten elements it turns negative. memoLength sizes the
// memo of the odd elements only, to try out long texts; 0 leaves it empty.
TYbJson element5302(const FakeYiBaoGateway::Call &c, int i, int memoLength)
{
    TYbJson o = TYbJson::object();
    o.add("psn_no", dataMember(c, "psn_no"))
        .add("insutype", pick(i, "310", "390"))
        .add("fix_srt_no", QString::number(9 - i)) // ranked backwards
        .add("fixmedins_code", pick(i, "H43010500001", "H43010200002"))
        .add("fixmedins_name", pick(i, QStringLiteral("青禾中医门诊部"), QStringLiteral("芙蓉区人民医院")))
        .add("begndate", pick(i, "2026-01-01", "2025-01-01"))
        .add("enddate", pickOrNull(i, "2026-12-31"))
        .add("memo", pick(i, QStringLiteral("首选定点"), QString(memoLength, QChar(u'备'))));
    return o;
}

// This request carries its members under "medinsinfo" and not under "data", so dataMember would
// find nothing. The type asked for is echoed, or "1" when none was named.
TYbJson element1201(const FakeYiBaoGateway::Call &c, int i)
{
    const TYbJson *in = c.input();
    const TYbJson *info = in ? in->find(QStringLiteral("medinsinfo")) : nullptr;
    const TYbJson *type = info ? info->find(QStringLiteral("fixmedins_type")) : nullptr;
    TYbJson o = TYbJson::object();
    o.add("fixmedins_code", pick(i, "H43010500001", "H43010200002"))
        .add("fixmedins_name", pick(i, QStringLiteral("青禾中医门诊部"), QStringLiteral("芙蓉区人民医院")))
        .add("uscc", pick(i, "52430105MJ0000001X", "12430102MB0000002Y"))
        .add("fixmedins_type", type ? type->textForm() : QStringLiteral("1"))
        .add("hosp_lv", pick(i, "11", "99"));
    return o;
}

// The department code is the index plus one and so stays unique, while the names repeat from the
// third element on. Odd elements have an empty bed count where even ones have "1", and some
// members are null, so a reader meets a number in text form, an empty text and a null.
TYbJson element5101(int i)
{
    TYbJson o = TYbJson::object();
    o.add("hosp_dept_codg", QString::number(i + 1))
        .add("hosp_dept_name", pick(i, QStringLiteral("中医科"), QStringLiteral("针灸推拿科")))
        .add("begntime", pick(i, "2025-01-01 00:00:00", "2025-03-01 08:30:00"))
        .add("endtime", TYbJson::null())
        .add("itro", pick(i, QStringLiteral("中医科"), QStringLiteral("针灸推拿科")))
        .add("dept_resper_name", pick(i, QStringLiteral("李医生"), QStringLiteral("王医生")))
        .add("dept_resper_tel", pick(i, "0731-8888001", "0731-8888002"))
        .add("dept_med_serv_scp", "")
        .add("caty", pick(i, "A50", "A51"))
        .add("dept_estbdat", "2025-01-01 00:00:00")
        .add("aprv_bed_cnt", pick(i, "1", ""))
        .add("hi_crtf_bed_cnt", "0")
        .add("poolarea_no", "430105")
        .add("dr_psncnt", "1")
        .add("phar_psncnt", "1")
        .add("nurs_psncnt", "1")
        .add("tecn_psncnt", TYbJson::null())
        .add("memo", "");
    return o;
}

// The staff type is echoed from the request, so the answer fits whichever type was asked for. The
// odd element has no end date but a reason for the change, the even one the reverse.
TYbJson element5102(const FakeYiBaoGateway::Call &c, int i)
{
    TYbJson o = TYbJson::object();
    o.add("psn_cert_type", "01")
        .add("certno", pick(i, "430105198001010011", "430105198502020022"))
        .add("prac_psn_no", pick(i, "P001", "P002"))
        .add("prac_psn_code", pick(i, "D430105001", "D430105002"))
        .add("prac_psn_name", pick(i, QStringLiteral("李医生"), QStringLiteral("王医生")))
        .add("prac_psn_type", dataMember(c, "prac_psn_type"))
        .add("prac_psn_cert", pick(i, "ZG001", "ZG002"))
        .add("prac_cert_no", pick(i, "ZY001", "ZY002"))
        .add("hi_dr_flag", pick(i, "1", "0"))
        .add("begntime", pick(i, "2020-01-01 00:00:00", "2021-06-01 00:00:00"))
        .add("endtime", pickOrNull(i, "2030-12-31 00:00:00"))
        .add("chg_rea", pick(i, "", QStringLiteral("新注册")));
    return o;
}

// The member of "output" the transaction's list travels in.
const char *listName(const QString &infno)
{
    if (infno == QLatin1String("2001"))
        return "trtinfo";
    if (infno == QLatin1String("5302"))
        return "psnfixmedin";
    if (infno == QLatin1String("1201"))
        return "medinsinfo";
    // The name shared by 5205, 5301, 5101 and 5102. A new transaction whose list travels under
    // another name needs a branch above, as well as one in setEnquiryElements.
    return "feedetail";
}

} // namespace

// The count and memo length are copied into the handler, so changing them takes another call of
// this method. A count of 0 still answers with the list member, holding an empty array. memoLength
// matters to 5302 alone.
void FakeYiBaoGateway::setEnquiryElements(const QString &infno, int count, int memoLength)
{
    setHandler(infno, [infno, count, memoLength](const Call &c) {
        TYbJson list = TYbJson::array();
        // The last branch also takes any transaction number not named here and answers it with
        // 5102 elements, so a new enquiry must get a branch of its own.
        for (int i = 0; i < count; ++i) {
            if (infno == QLatin1String("2001"))
                list.append(element2001(c, i));
            else if (infno == QLatin1String("5205"))
                list.append(element5205(c, i));
            else if (infno == QLatin1String("5301"))
                list.append(element5301(i));
            else if (infno == QLatin1String("5302"))
                list.append(element5302(c, i, memoLength));
            else if (infno == QLatin1String("1201"))
                list.append(element1201(c, i));
            else if (infno == QLatin1String("5101"))
                list.append(element5101(i));
            else
                list.append(element5102(c, i));
        }
        Answer a;
        a.output.add(QString::fromLatin1(listName(infno)), list);
        return a;
    });
}

void FakeYiBaoGateway::installEnquiryHandlers()
{
    // Two elements are the fewest that show both alternatives of each member. The person enquiries
    // are not installed here; a test that needs them calls setEnquiryElements itself.
    for (const char *infno : {"1201", "5101", "5102"})
        setEnquiryElements(QString::fromLatin1(infno), 2);
}

} // namespace testsupport
