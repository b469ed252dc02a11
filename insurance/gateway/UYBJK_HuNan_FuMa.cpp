// Online catalogue queries (1304, 1312, 1318, 1319), the platform's record of the
// institution's code matchings (1317), and the upload (3301) and revocation (3302) of matchings.
#include "UYBJK_HuNan_FuMa.h"
#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using namespace ybjk_jiexi;

namespace {

// ---- request writers, one per field kind (see UYBJK_HuNan_FuMa.h)

QString dateOrEmpty(const QDate &d)
{
    // An invalid QDate stands for "no date given" in the request records. It goes out as empty
    // text, so a filter left blank is still present under its key.
    return d.isValid() ? TYiBaoJiXianBan::_DateToStr_1(d) : QString();
}

// Puts 1899-12-30, day zero of the OLE automation calendar, in place of a missing date. An unset
// query_date therefore goes out as "1899-12-30" in 1317, which lists it as DA, but as "" in 1318,
// which lists it as DE.
QString dateAlways(const QDate &d)
{
    return TYiBaoJiXianBan::_DateToStr_1(d.isValid() ? d : QDate(1899, 12, 30));
}

QString dateTimeOrEmpty(const QDateTime &t)
{
    return t.isValid() ? TYiBaoJiXianBan::_DateTimeToStr_1(t) : QString();
}

// Drops the time of day: 2024-03-05 14:30:00 is sent as "2024-03-05". The begndate and enddate of
// 1318 and 1319 take this route, although their records hold a QDateTime.
QString dateOfTimeOrEmpty(const QDateTime &t)
{
    return t.isValid() ? TYiBaoJiXianBan::_DateToStr_1(t.date()) : QString();
}

// The member name is turned into the JSON key by the # operator, so renaming a record member in
// the header also renames the field on the wire.
#define W_T(n) d.add(QStringLiteral(#n), r.n);
#define W_I(n) d.add(QStringLiteral(#n), TYbJson::integer(r.n));
#define W_DE(n) d.add(QStringLiteral(#n), dateOrEmpty(r.n));
#define W_DA(n) d.add(QStringLiteral(#n), dateAlways(r.n));
#define W_TE(n) d.add(QStringLiteral(#n), dateTimeOrEmpty(r.n));
// Unlike W_DA, nothing is substituted here for an invalid time; its text is whatever
// _DateTimeToStr_1 makes of it.
#define W_TA(n) d.add(QStringLiteral(#n), TYiBaoJiXianBan::_DateTimeToStr_1(r.n));
#define W_TDE(n) d.add(QStringLiteral(#n), dateOfTimeOrEmpty(r.n));
// Expands to one dataOf overload per record type. The list receives the writers by position, in
// the order T, I, DE, DA, TE, TA, TDE, so swapping two of them would still compile but change how
// dates are written. No semicolon follows the list because each W_ macro brings its own. T(rid)
// I(page_num), for example, becomes two add calls, the second through TYbJson::integer.
#define YBJK_WRITER(rec, list)                                                                                    \
    TYbJson dataOf(const rec &r)                                                                                  \
    {                                                                                                             \
        TYbJson d = TYbJson::object();                                                                            \
        list(W_T, W_I, W_DE, W_DA, W_TE, W_TA, W_TDE) return d;                                                   \
    }
YBJK_WRITER(_Rec_1304In, YBJK_1304IN)
YBJK_WRITER(_Rec_1312In, YBJK_1312IN)
YBJK_WRITER(_Rec_1317In, YBJK_1317IN)
YBJK_WRITER(_Rec_1318In, YBJK_1318IN)
YBJK_WRITER(_Rec_1319In, YBJK_1319IN)
#undef YBJK_WRITER
#undef W_T
#undef W_I
#undef W_DE
#undef W_DA
#undef W_TE
#undef W_TA
#undef W_TDE

// ---- answer readers, one per field kind

int strictInt(const TYbJson &o, const char *name)
{
    // toInt reports failure for empty text, "null", "12.0" or a number beyond the range of int,
    // and each of these throws. In 1304 this guards min_pac_cnt: one bad value there fails the
    // parse, while "12" gives 12.
    const QString t = text(o, name);
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        throw TYbJsonError(QStringLiteral("节点 %1 的值 %2 不是整数").arg(QString::fromLatin1(name), t));
    return v;
}

#define R_T(n) r.n = text(o, #n);
#define R_ND(n) r.n = nullableDate(o, #n);
#define R_SD(n) r.n = date(o, #n);
#define R_SI(n) r.n = strictInt(o, #n);
#define R_NDT(n) r.n = nullableDateTime(o, #n);
#define R_F(n) r.n = number(o, #n);
// Produces one readRow overload per row type, which readData picks by its Row parameter. The
// reader order T, ND, SD, SI, NDT, F must stay the same as in YBJK_FM_OUT_STRUCT, since both are
// matched to the list by position. Members are read in list order and the first one that throws
// ends the row.
#define YBJK_READER(rec, list)                                                                                    \
    void readRow(const TYbJson &o, rec &r) { list(R_T, R_ND, R_SD, R_SI, R_NDT, R_F) }
YBJK_READER(_Rec_1304Out_listitem, YBJK_1304OUT)
YBJK_READER(_Rec_1312Out_listitem, YBJK_1312OUT)
YBJK_READER(_Rec_1317Out_item, YBJK_1317OUT)
YBJK_READER(_Rec_1318Out_listitem, YBJK_1318OUT)
YBJK_READER(_Rec_1319Out_listitem, YBJK_1319OUT)
#undef YBJK_READER
#undef R_T
#undef R_ND
#undef R_SD
#undef R_SI
#undef R_NDT
#undef R_F

// Steps shared by every query answer once the head (if any) is read: "output"."data" must be
// there; a null "data" leaves the list as it was; otherwise the list becomes the rows. Rows read
// before a failing one stay in the list.
template <typename Row>
void readData(const TYbJson &answer, QList<Row> &list)
{
    const TYbJson &data = HuoQuJieDian(&objectOf(answer, "output"), QStringLiteral("data"));
    // Must come before the array test, which would otherwise reject a null "data" as malformed.
    // Letter case and surrounding blanks do not matter.
    if (data.textForm().trimmed().toUpper() == QLatin1String("NULL"))
        return;
    if (!data.isArray())
        throw TYbJsonError(QStringLiteral("节点 data 不是JSON数组"));
    // Emptied only after both tests above, so an answer whose "data" is no array leaves the
    // caller's earlier rows alone. An empty array passes the tests and gives an empty list.
    list.clear();
    for (const TYbJson &e : data.elements()) {
        // A new row per element keeps values of the previous row from carrying over.
        Row r;
        readRow(item(e), r);
        list.append(r);
    }
}

// The four catalogue queries answer without a head worth reading: a refusal arrives without
// "output" and fails the parse, whose text then carries the platform's err_msg.
template <typename Row>
bool parseWithoutHead(const QString &infno, const QString &json_string, _Rec_Output_Head &head, QList<Row> &list,
                      QString &errormsg)
{
    // Cleared first, so that text left by an earlier call does not survive a successful parse.
    errormsg.clear();
    try {
        QString why;
        const auto json = TYbJson::parse(json_string, &why);
        // Valid JSON that is not an object, such as a bare array, is refused with the same message
        // as text that does not parse.
        if (!json || !json->isObject())
            throw TYbJsonError(QStringLiteral("无法识别的JSON格式数据"));
        // The head is reset and its infcode set to 0 by hand, not taken from the answer. This
        // happens before the rows are read, so infcode is also 0 when readData then throws.
        // Callers have to go by the return value, not by the head.
        head = _Rec_Output_Head();
        head.infcode = 0;
        readData(*json, list);
        return true;
    } catch (const TYbJsonError &e) {
        errormsg = THuNanYB::JieXiShiBaiWenBen(infno, e.text(), json_string);
        return false;
    }
}

} // namespace

// The number is pasted into the method and record names and also turned into the infno text: 1304
// gives JSON_1304_InputMakeString, _Rec_1304In and "1304". The record's fields end up under
// "input"."data", and the overload of dataOf is chosen by the record type.
#define YBJK_QUERY_BUILDER(n)                                                                                      \
    QString THuNanYB::JSON_##n##_InputMakeString(const _Rec_##n##In &rec, const QString &msgid,                    \
                                                 const QString &insuplc_admdvs, const QString &inf_time)           \
    {                                                                                                              \
        TYbJson input = TYbJson::object();                                                                         \
        input.add(QStringLiteral("data"), dataOf(rec));                                                            \
        TYbJson h = GouZaoBaoWenTou(QStringLiteral(#n), msgid, insuplc_admdvs, inf_time);                          \
        h.add(QStringLiteral("input"), input);                                                                     \
        return h.toJson();                                                                                         \
    }
YBJK_QUERY_BUILDER(1304)
YBJK_QUERY_BUILDER(1312)
YBJK_QUERY_BUILDER(1317)
YBJK_QUERY_BUILDER(1318)
YBJK_QUERY_BUILDER(1319)
#undef YBJK_QUERY_BUILDER

bool THuNanYB::JSON_1304_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                     QList<_Rec_1304Out_listitem> &_rec_list, QString &errormsg)
{
    // The number passed here serves only the failure text; the row type of the list decides which
    // fields are read.
    return parseWithoutHead(QStringLiteral("1304"), json_string, _rec_out_head, _rec_list, errormsg);
}

bool THuNanYB::JSON_1312_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                     QList<_Rec_1312Out_listitem> &_rec_list, QString &errormsg)
{
    return parseWithoutHead(QStringLiteral("1312"), json_string, _rec_out_head, _rec_list, errormsg);
}

bool THuNanYB::JSON_1318_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                     QList<_Rec_1318Out_listitem> &_rec_list, QString &errormsg)
{
    return parseWithoutHead(QStringLiteral("1318"), json_string, _rec_out_head, _rec_list, errormsg);
}

bool THuNanYB::JSON_1319_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                     QList<_Rec_1319Out_listitem> &_rec_list, QString &errormsg)
{
    return parseWithoutHead(QStringLiteral("1319"), json_string, _rec_out_head, _rec_list, errormsg);
}

bool THuNanYB::JSON_1317_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                     QList<_Rec_1317Out_item> &_rec_list, QString &errormsg)
{
    // Unlike the four catalogue queries, 1317 goes through JieXiShuChu, which is given the head to
    // fill, so the platform's own infcode matters here. The callback adds the list rules of
    // readData.
    errormsg.clear();
    return JieXiShuChu(QStringLiteral("1317"), json_string, _rec_out_head, errormsg,
                       [&](const TYbJson &a) { readData(a, _rec_list); });
}

// Builds an upload of code matchings, either for one MLSN when mlsn is above 0 or for one page of
// those still unsent. affect_mlsn_list returns the MLSN of each row in the message, in the same
// order. If nothing qualifies, the message is still built with an empty "data" array, so an empty
// list is the sign that there is nothing to send.
QString THuNanYB::JSON_3301_InputMakeString(qint64 mlsn, int page_no, QList<qint64> &affect_mlsn_list,
                                            const QString &msgid, const QString &begindate, const QString &enddate,
                                            const QString &inf_time)
{
    affect_mlsn_list.clear();
    // Page numbers start at 1; page 0 would make the row offset negative. The test also applies
    // when a single mlsn is asked for. The result is then an empty string with an empty list.
    if (page_no <= 0)
        return QString();
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("3301"), msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);

    // A row of G_3MMX_A3 without a partner in G_3MMX is filtered out despite the LEFT JOIN,
    // because NOT of a null ISLOCKED is not true.
    QString sql = QStringLiteral(
        "SELECT A.MLSN, B.MC, A.LIST_TYPE_VALUE, A.GUOJIA_FUMA, B.PZWH, B.JX, B.DW, B.GG, B.SCDWDZ "
        "FROM G_3MMX_A3 A LEFT JOIN G_3MMX B ON A.MLSN = B.MLSN "
        "WHERE (NOT B.ISLOCKED) AND (NOT A.YBJK_FUMA_SHIFOUSHANGCHUAN)");
    fb::Params params;
    if (mlsn > 0) {
        sql += QStringLiteral(" AND A.MLSN = :MLSN");
        params.insert(QStringLiteral("MLSN"), mlsn);
    } else {
        const int pageSize = HuoQu3301MaxItemCount();
        // Paging needs the fixed order by MLSN, or rows could repeat or be missed between pages.
        // The offset counts only rows not yet flagged as uploaded: once the rows of page 1 are
        // flagged, the next unsent ones are found at page 1 again.
        sql += QStringLiteral(" ORDER BY A.MLSN OFFSET :SKIP ROWS FETCH NEXT :TAKE ROWS ONLY");
        // With a page size of 50, page 3 skips 100 rows. The size is widened to qint64 before
        // multiplying, so a high page number does not overflow int.
        params.insert(QStringLiteral("SKIP"), qint64(pageSize) * (page_no - 1));
        params.insert(QStringLiteral("TAKE"), pageSize);
    }
    const fb::DataSet ds = dataaccess::query(*MyDataModule(), sql, params);

    TYbJson list = TYbJson::array();
    for (int r = 0; r < ds.rowCount(); ++r) {
        // Columns are read by position, so the SELECT list and the indexes below have to change
        // together.
        auto col = [&](int c) { return ds.value(r, c).toString().trimmed(); };
        affect_mlsn_list.append(ds.value(r, 0).toLongLong());
        TYbJson d = TYbJson::object();
        d.add(QStringLiteral("fixmedins_hilist_id"), col(0));
        d.add(QStringLiteral("fixmedins_hilist_name"), col(1));
        d.add(QStringLiteral("list_type"), col(2));
        d.add(QStringLiteral("med_list_codg"), col(3));
        d.add(QStringLiteral("begndate"), begindate);
        d.add(QStringLiteral("enddate"), enddate);
        d.add(QStringLiteral("aprvno"), col(4));
        d.add(QStringLiteral("dosform"), col(5));
        d.add(QStringLiteral("exct_cont"), QString());
        d.add(QStringLiteral("item_cont"), QString());
        d.add(QStringLiteral("prcunt"), col(6));
        d.add(QStringLiteral("spec"), col(7));
        d.add(QStringLiteral("pacspec"), QString());
        d.add(QStringLiteral("memo"), QString());
        d.add(QStringLiteral("scdz"), col(8));
        // The manufacturer column SCDWDZ fills both scdz and prdr_name.
        d.add(QStringLiteral("prdr_name"), col(8));
        list.append(d);
    }
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), list);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

QString THuNanYB::JSON_3302_InputMakeString(const QString &fixmedins_hilist_id, const QString &list_type,
                                            const QString &med_list_codg, const QString &msgid,
                                            const QString &inf_time)
{
    // A revocation names one matching, so "data" is a single object here and not an array as in
    // 3301.
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("fixmedins_code"), PeiZhi().YBJK_JIGOUBIANMA);
    data.add(QStringLiteral("fixmedins_hilist_id"), fixmedins_hilist_id);
    data.add(QStringLiteral("list_type"), list_type);
    data.add(QStringLiteral("med_list_codg"), med_list_codg);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("3302"), msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

// No body reader is passed, as just the head is wanted. A true result means that the answer could
// be read; whether the platform accepted the upload is told by infcode in the head.
bool THuNanYB::JSON_3301_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("3301"), json_string, _rec_out_head, errormsg, nullptr);
}

bool THuNanYB::JSON_3302_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("3302"), json_string, _rec_out_head, errormsg, nullptr);
}
