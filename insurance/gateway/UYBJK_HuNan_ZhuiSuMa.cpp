// The two trace-code enquiries: codes of goods received (3512) and of goods sold (3513).
#include "UYBJK_HuNan_ZhuiSuMa.h"
#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"

using namespace ybjk_jiexi;

namespace {

// An empty begndate therefore still goes out, as "1899-12-30", and the member is not left out of
// the request.
QString dateAlways(const QDate &d)
{
    return TYiBaoJiXianBan::_DateToStr_1(d.isValid() ? d : QDate(1899, 12, 30));
}

// #n turns the member name into the JSON key, so renaming a record member also renames it on the
// wire. Both macros rely on the names d and r used inside dataOf.
#define W_T(n) d.add(QStringLiteral(#n), r.n);
#define W_D(n) d.add(QStringLiteral(#n), dateAlways(r.n));
TYbJson dataOf(const _Rec_3512_In &r)
{
    TYbJson d = TYbJson::object();
    YBJK_3512IN(W_T, W_D)
    return d;
}
TYbJson dataOf(const _Rec_3513_In &r)
{
    TYbJson d = TYbJson::object();
    YBJK_3513IN(W_T, W_D)
    return d;
}
#undef W_T
#undef W_D

#define R_T(n) r.n = text(o, #n);
#define R_NDT(n) r.n = nullableDateTime(o, #n);
// The record type picks the overload, which is how the one readOutput template serves both
// enquiries. The 3512 list has no date-time member, so R_NDT goes unused there.
void readRow(const TYbJson &o, _Rec_3512_Out &r) { YBJK_3512OUT(R_T, R_NDT) }
void readRow(const TYbJson &o, _Rec_3513_Out &r) { YBJK_3513OUT(R_T, R_NDT) }
#undef R_T
#undef R_NDT

// "output" is the array itself. The caller's list is emptied first; rows read before a failing
// one stay in it.
template <typename Row>
void readOutput(const TYbJson &answer, QList<Row> &list)
{
    const TYbJson &out = HuoQuJieDian(&answer, QStringLiteral("output"));
    if (!out.isArray())
        throw TYbJsonError(QStringLiteral("节点 output 不是JSON数组"));
    // Cleared only after the array check, so an answer whose output is no array leaves the
    // caller's earlier rows in place. An empty array gives an empty list and no error.
    list.clear();
    for (const TYbJson &e : out.elements()) {
        // A fresh record for each element, appended once all its members are read, so no half-read
        // row reaches the list.
        Row r;
        readRow(item(e), r);
        list.append(r);
    }
}

} // namespace

QString THuNanYB::JSON_3512_InputMakeString(const _Rec_3512_In &_rec3512in, const QString &msgid,
                                            const QString &inf_time)
{
    // The record sits two levels down, as "input": {"data": {...}}, beside the head members.
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), dataOf(_rec3512in));
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("3512"), msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

QString THuNanYB::JSON_3513_InputMakeString(const _Rec_3513_In &_rec3513in, const QString &msgid,
                                            const QString &inf_time)
{
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), dataOf(_rec3513in));
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("3513"), msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_3512_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec_3512_Out> &_rec3512_list, QString &errormsg)
{
    // Cleared up front so that text left from an earlier call is not taken for this one's. The
    // rows are read by the callback handed to JieXiShuChu, which writes straight into the caller's
    // list.
    errormsg.clear();
    return JieXiShuChu(QStringLiteral("3512"), json_string, _rec_out_head, errormsg,
                       [&](const TYbJson &a) { readOutput(a, _rec3512_list); });
}

bool THuNanYB::JSON_3513_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec_3513_Out> &_rec3513_list, QString &errormsg)
{
    errormsg.clear();
    return JieXiShuChu(QStringLiteral("3513"), json_string, _rec_out_head, errormsg,
                       [&](const TYbJson &a) { readOutput(a, _rec3513_list); });
}
