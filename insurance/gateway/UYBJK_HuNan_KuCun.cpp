// Inventory reports (3501 to 3506) and their withdrawal (3507): one request builder per
// transaction from its record, and the head-only answer readers.
#include "UYBJK_HuNan_KuCun.h"
#include "UYBJK_HuNan.h"

namespace {

QString dateAlways(const QDate &d)
{
    return TYiBaoJiXianBan::_DateToStr_1(d.isValid() ? d : QDate(1899, 12, 30));
}

QString dateTimeAlways(const QDateTime &t)
{
    return TYiBaoJiXianBan::_DateTimeToStr_1(t.isValid() ? t : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

// #n turns the member name into the JSON key, so renaming a record member also renames the key on
// the wire. W_N(inv_cnt), for example, becomes d.add(QStringLiteral("inv_cnt"),
// TYbJson::fromDecimal(r.inv_cnt)). The four macros lean on the local names d and r that
// YBJK_WRITER sets up.
#define W_T(n) d.add(QStringLiteral(#n), r.n);
#define W_D(n) d.add(QStringLiteral(#n), dateAlways(r.n));
#define W_DT(n) d.add(QStringLiteral(#n), dateTimeAlways(r.n));
#define W_N(n) d.add(QStringLiteral(#n), TYbJson::fromDecimal(r.n));
// The field lists take their macros by position as T, D, DT, N, so the writers must be passed in
// that order, the same one the header uses to declare the struct members. Each list entry expands
// to a complete statement, which is why nothing stands between the list and the return.
#define YBJK_WRITER(rec, list)                                                                                    \
    TYbJson infoOf(const rec &r)                                                                                  \
    {                                                                                                             \
        TYbJson d = TYbJson::object();                                                                            \
        list(W_T, W_D, W_DT, W_N) return d;                                                                       \
    }
// Each line defines one overload of infoOf, and the record type picks it. A new record needs its
// line here before a builder can call infoOf on it.
YBJK_WRITER(_Rec_3501_In, YBJK_3501IN)
YBJK_WRITER(_Rec_3502_In, YBJK_3502IN)
YBJK_WRITER(_Rec_3503_In, YBJK_3503IN)
YBJK_WRITER(_Rec_3504_In, YBJK_3504IN)
YBJK_WRITER(_Rec_3505_In, YBJK_3505IN)
YBJK_WRITER(_Rec_3506_In, YBJK_3506IN)
#undef YBJK_WRITER
#undef W_T
#undef W_D
#undef W_DT
#undef W_N

// "drugtracinfo": one object per code in list order; a line without codes sends the one
// placeholder code the platform takes for "no trace code".
TYbJson traceCodes(const QStringList &codes)
{
    TYbJson a = TYbJson::array();
    // The array never goes out empty: no codes give one object holding the placeholder, and two
    // codes give two objects. A code listed twice is sent twice, since nothing is merged here.
    const QStringList sent = codes.isEmpty() ? QStringList{QString::fromLatin1(YBJK_ZHUISUMA_KONG)} : codes;
    for (const QString &c : sent) {
        TYbJson o = TYbJson::object();
        o.add(QStringLiteral("drug_trac_codg"), c);
        a.append(o);
    }
    return a;
}

} // namespace

// All seven builders end here. The body is put under input.<member>, beside the head fields made
// by GouZaoBaoWenTou, so outside the body the transactions differ only in infno and member name.
// For 3501 the record's fields end up at input.invinfo.
QString THuNanYB::KuCunBaoWen(const QString &infno, const QString &member, const TYbJson &body,
                              const QString &msgid, const QString &inf_time)
{
    TYbJson input = TYbJson::object();
    input.add(member, body);
    TYbJson h = GouZaoBaoWenTou(infno, msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

QString THuNanYB::JSON_3501_InputMakeString(const _Rec_3501_In &_rec3501, const QStringList &zhuisuma_list,
                                            const QString &msgid, const QString &inf_time)
{
    TYbJson info = infoOf(_rec3501);
    // The codes are not part of the field list, so they are added by hand once infoOf has written
    // the record's own fields.
    info.add(QStringLiteral("drugtracinfo"), traceCodes(zhuisuma_list));
    return KuCunBaoWen(QStringLiteral("3501"), QStringLiteral("invinfo"), info, msgid, inf_time);
}

QString THuNanYB::JSON_3502_InputMakeString(const _Rec_3502_In &_rec3502, const QStringList &zhuisuma_list,
                                            const QString &msgid, const QString &inf_time)
{
    TYbJson info = infoOf(_rec3502);
    info.add(QStringLiteral("drugtracinfo"), traceCodes(zhuisuma_list));
    return KuCunBaoWen(QStringLiteral("3502"), QStringLiteral("invinfo"), info, msgid, inf_time);
}

// A purchase has no trace code parameter, so the record alone forms the body. 3504 uses the same
// member name, purcinfo, but its own record and field list.
QString THuNanYB::JSON_3503_InputMakeString(const _Rec_3503_In &_rec3503, const QString &msgid,
                                            const QString &inf_time)
{
    return KuCunBaoWen(QStringLiteral("3503"), QStringLiteral("purcinfo"), infoOf(_rec3503), msgid, inf_time);
}

QString THuNanYB::JSON_3504_InputMakeString(const _Rec_3504_In &_rec3504, const QString &msgid,
                                            const QString &inf_time)
{
    return KuCunBaoWen(QStringLiteral("3504"), QStringLiteral("purcinfo"), infoOf(_rec3504), msgid, inf_time);
}

QString THuNanYB::JSON_3505_InputMakeString(const _Rec_3505_In &_rec3505, const QStringList &zhuisuma_list,
                                            const QString &msgid, const QString &inf_time)
{
    // A sale without trace codes is sent as "not traced", whatever the record says.
    _Rec_3505_In r = _rec3505;
    // The flag is changed on a copy because the caller's record is const, and it must be changed
    // before infoOf reads it. With no codes, a record holding trdn_flag "0" goes out as "1"
    // together with the placeholder code; with one code it goes out as "0".
    if (zhuisuma_list.isEmpty())
        r.trdn_flag = QStringLiteral("1");
    TYbJson info = infoOf(r);
    info.add(QStringLiteral("drugtracinfo"), traceCodes(zhuisuma_list));
    return KuCunBaoWen(QStringLiteral("3505"), QStringLiteral("selinfo"), info, msgid, inf_time);
}

// Unlike the sale, a sale return takes no code list, and its trdn_flag is sent just as the caller
// set it.
QString THuNanYB::JSON_3506_InputMakeString(const _Rec_3506_In &_rec3506, const QString &msgid,
                                            const QString &inf_time)
{
    return KuCunBaoWen(QStringLiteral("3506"), QStringLiteral("selinfo"), infoOf(_rec3506), msgid, inf_time);
}

QString THuNanYB::JSON_3507_InputMakeString(const QString &fixmedins_bchno, const QString &inv_data_type,
                                            const QString &msgid, const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("fixmedins_bchno"), fixmedins_bchno);
    data.add(QStringLiteral("inv_data_type"), inv_data_type);
    return KuCunBaoWen(QStringLiteral("3507"), QStringLiteral("data"), data, msgid, inf_time);
}

// The number is pasted into the method name and also passed as text to JieXiShuChu. The nullptr
// stands where other transactions pass a reader for the answer's body, so the head is all the
// caller gets. A true result does not yet mean acceptance: as the sign-in does, the caller has to
// look at infcode in the head.
#define YBJK_KUCUN_OUTPUT(n)                                                                                       \
    bool THuNanYB::JSON_##n##_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,                 \
                                     QString &errormsg)                                                            \
    {                                                                                                              \
        errormsg.clear();                                                                                          \
        return JieXiShuChu(QStringLiteral(#n), json_string, _rec_out_head, errormsg, nullptr);                     \
    }
YBJK_KUCUN_OUTPUT(3501)
YBJK_KUCUN_OUTPUT(3502)
YBJK_KUCUN_OUTPUT(3503)
YBJK_KUCUN_OUTPUT(3504)
YBJK_KUCUN_OUTPUT(3505)
YBJK_KUCUN_OUTPUT(3506)
YBJK_KUCUN_OUTPUT(3507)
#undef YBJK_KUCUN_OUTPUT
