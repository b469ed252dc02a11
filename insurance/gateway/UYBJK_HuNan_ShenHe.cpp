// Messages of the platform's detail audit: 3101 and 3102 (one layout, two transaction numbers)
// and the feedback 3103 on how the institution handled the warnings.
#include "UYBJK_HuNan.h"
#include "UYBJK_HuNan_ShenHe.h"
#include "UYBJK_JieXi.h"

using namespace ybjk_jiexi;

namespace {

// The field writers. #n turns the member name into the JSON name, so S(gend) becomes
// o.add(QStringLiteral("gend"), r.gend); renaming a struct member therefore renames it on the
// wire. They expect variables called `o` and `r` where they are expanded.
#define W_S(n) o.add(QStringLiteral(#n), r.n);
#define W_N(n) o.add(QStringLiteral(#n), TYbJson::fromDecimal(r.n));
#define W_D(n) o.add(QStringLiteral(#n), TYiBaoJiXianBan::_DateToStr_1(r.n));
#define W_DT(n) o.add(QStringLiteral(#n), TYiBaoJiXianBan::_DateTimeToStr_1(r.n));
// Defines one write() overload per record by running the record's field list with the four writers
// above. A field added to the list in the header thus appears in the struct and in the request
// together, in list order.
#define YBJK_SH_WRITER(rec, list)                                                                                 \
    void write(TYbJson &o, const rec &r)                                                                         \
    {                                                                                                             \
        list(W_S, W_N, W_D, W_DT)                                                                                 \
    }
// No semicolons, since each line expands to a whole function. The 3102 records are aliases of
// these types and need no writers of their own.
YBJK_SH_WRITER(_Rec_3101In_patient_dtos, YBJK_3101IN_PATIENT)
YBJK_SH_WRITER(_Rec_3101In_fsi_encounter_dtos, YBJK_3101IN_ENCOUNTER)
YBJK_SH_WRITER(_Rec_3101IN_fsi_diagnose_dtos_item, YBJK_3101IN_DIAGNOSE)
YBJK_SH_WRITER(_Rec3101In_fsi_order_dtos_item, YBJK_3101IN_ORDER)
#undef YBJK_SH_WRITER
#undef W_S
#undef W_N
#undef W_D
#undef W_DT

template <typename Rec> TYbJson objectOfRecord(const Rec &r)
{
    // The overload of write() is chosen by the record type. The writers must stay above this
    // template: they sit in an unnamed namespace, so one declared further down would not be found.
    TYbJson o = TYbJson::object();
    write(o, r);
    return o;
}

// Keeps the list order. An empty list gives an empty array, so the member is still sent.
template <typename Rec> TYbJson arrayOf(const QList<Rec> &list)
{
    TYbJson a = TYbJson::array();
    for (const Rec &r : list)
        a.append(objectOfRecord(r));
    return a;
}

// Shared by 3101 and 3102, which differ only in `infno`. The nesting is data, patient_dtos,
// fsi_encounter_dtos, then the diagnosis and order arrays. Despite their plural names, patient and
// encounter are single objects. Children are added before their parent is placed in the next
// level.
QString auditRequest(THuNanYB &yb, const QString &infno, const _Rec_3101In_patient_dtos &patient,
                     const _Rec_3101In_fsi_encounter_dtos &encounter,
                     const QList<_Rec_3101IN_fsi_diagnose_dtos_item> &diagnoses,
                     const QList<_Rec3101In_fsi_order_dtos_item> &orders, const QString &trig_scen,
                     const QString &msgid, const QString &insuplc_admdvs, const QString &inf_time)
{
    TYbJson enc = objectOfRecord(encounter);
    // No operations are taken as input, so this member goes out as an empty array.
    enc.add(QStringLiteral("fsi_operation_dtos"), TYbJson::array());
    enc.add(QStringLiteral("fsi_diagnose_dtos"), arrayOf(diagnoses));
    enc.add(QStringLiteral("fsi_order_dtos"), arrayOf(orders));
    TYbJson pat = objectOfRecord(patient);
    pat.add(QStringLiteral("fsi_encounter_dtos"), enc);
    TYbJson data = TYbJson::object();
    // Sent as an empty object, not an array; the caller cannot name rules.
    data.add(QStringLiteral("rule_ids"), TYbJson::object());
    data.add(QStringLiteral("trig_scen"), trig_scen);
    data.add(QStringLiteral("patient_dtos"), pat);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    // The only use of `yb`: this is a free function and needs the object to build the head.
    TYbJson h = yb.GouZaoBaoWenTou(infno, msgid, insuplc_admdvs, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

// Counterparts of the writers, again relying on variables named `o` and `r`. R_N takes the text
// first and falls back to 0, so an empty vola_amt becomes 0 while "12.50" stays exactly 12.50.
#define R_S(n) r.n = text(o, #n);
#define R_N(n) r.n = TYiBaoJiXianBan::_GetNullableDoubleNodeVal(text(o, #n), Decimal::fromInt(0));
void read(const TYbJson &o, _Rec3101Out_result &r)
{
    YBJK_3101OUT_RESULT(R_S, R_N)
}
#undef R_S
#undef R_N

// The violations of an accepted answer, appended in answer order.
std::function<void(const TYbJson &)> readResults(QList<_Rec3101Out_result> &list)
{
    // The callback refers to the caller's list and does not copy it, so it must not outlive that
    // list. Both users pass it straight to JieXiShuChu.
    return [&list](const TYbJson &a) {
        const TYbJson &result = listOf(a, "result");
        for (const TYbJson &e : result.elements()) {
            _Rec3101Out_result r;
            read(item(e), r);
            list.append(r);
        }
    };
}

} // namespace

QString THuNanYB::JSON_3101_InputMakeString(const _Rec_3101In_patient_dtos &_rec_patient_dtos,
                                            const _Rec_3101In_fsi_encounter_dtos &_rec_fsi_encounter_dtos,
                                            const QList<_Rec_3101IN_fsi_diagnose_dtos_item> &_list_fsi_diagnose_dtos,
                                            const QList<_Rec3101In_fsi_order_dtos_item> &_list_fsi_order_dtos,
                                            const QString &trig_scen, const QString &msgid,
                                            const QString &insuplc_admdvs, const QString &inf_time)
{
    return auditRequest(*this, QStringLiteral("3101"), _rec_patient_dtos, _rec_fsi_encounter_dtos,
                        _list_fsi_diagnose_dtos, _list_fsi_order_dtos, trig_scen, msgid, insuplc_admdvs, inf_time);
}

// Can hand its arguments to the same builder because the 3102 record names are aliases of the 3101
// ones. Giving 3102 structs of its own would require a separate builder.
QString THuNanYB::JSON_3102_InputMakeString(const _Rec_3102In_patient_dtos &_rec_patient_dtos,
                                            const _Rec_3102In_fsi_encounter_dtos &_rec_fsi_encounter_dtos,
                                            const QList<_Rec_3102IN_fsi_diagnose_dtos_item> &_list_fsi_diagnose_dtos,
                                            const QList<_Rec3102In_fsi_order_dtos_item> &_list_fsi_order_dtos,
                                            const QString &trig_scen, const QString &msgid,
                                            const QString &insuplc_admdvs, const QString &inf_time)
{
    return auditRequest(*this, QStringLiteral("3102"), _rec_patient_dtos, _rec_fsi_encounter_dtos,
                        _list_fsi_diagnose_dtos, _list_fsi_order_dtos, trig_scen, msgid, insuplc_admdvs, inf_time);
}

bool THuNanYB::JSON_3101_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec3101Out_result> &_list_rec3101OutResult, QString &errormsg)
{
    // Cleared first so that no value from an earlier answer remains if parsing stops before the
    // head is filled. The result list is not cleared; new violations go after the existing ones.
    _rec_out_head = _Rec_Output_Head();
    return JieXiShuChu(QStringLiteral("3101"), json_string, _rec_out_head, errormsg,
                       readResults(_list_rec3101OutResult));
}

bool THuNanYB::JSON_3102_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec3102Out_result> &_list_rec3102OutResult, QString &errormsg)
{
    // Same reset as for 3101, needed when a caller reuses one head for several answers.
    _rec_out_head = _Rec_Output_Head();
    return JieXiShuChu(QStringLiteral("3102"), json_string, _rec_out_head, errormsg,
                       readResults(_list_rec3102OutResult));
}

// Sends the handling of several warnings in one request, all under a single `warn_type`, so
// warnings of different types need separate calls. An empty list still produces a request, with
// `warns` as an empty array.
QString THuNanYB::JSON_3103_InputMakeString(const QString &warn_type, const QList<_Rec3103In_warns_item> &_list,
                                            const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson warns = TYbJson::array();
    for (const _Rec3103In_warns_item &w : _list) {
        TYbJson o = TYbJson::object();
        // Ties the reply to its violation: the value is the `jr_id` received from 3101 or 3102.
        o.add(QStringLiteral("warn_rslt_id"), w.warn_rslt_id);
        o.add(QStringLiteral("dspo_way"), w.dspo_way);
        o.add(QStringLiteral("dspo_way_rea"), w.dspo_way_rea);
        warns.append(o);
    }
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("warn_type"), warn_type);
    data.add(QStringLiteral("warns"), warns);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("3103"), msgid, insuplc_admdvs, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}
