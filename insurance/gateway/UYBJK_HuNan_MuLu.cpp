// The catalogue download family (13xx) and the dictionary download (1901): request builders
// and answer parsers.
#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"

namespace {

// 1305, 1310, 1311 and 1313 carry the row count as a JSON number; the others as text.
bool countIsNumber(const QString &infno)
{
    // This decides which reader JSON_13xx_Output uses for data_cnt: 1305 goes through
    // integerValueOr0, 1301 through nullableInt. A further transaction with a numeric count has to
    // be listed here.
    return infno == QLatin1String("1305") || infno == QLatin1String("1310") || infno == QLatin1String("1311")
        || infno == QLatin1String("1313");
}

// A JSON value taken as an integer; anything that is not one gives 0.
int integerValueOr0(const TYbJson &v)
{
    // Only numbers and strings go on to be parsed; a JSON null, boolean, object or array ends here
    // as 0.
    if (!v.isNumber() && !v.isString())
        return 0;
    bool ok = false;
    const qlonglong n = v.textForm().trimmed().toLongLong(&ok);
    if (ok)
        return int(n);
    // This is reached when the text is not a plain integer. A JSON number with a fraction is cut
    // towards zero, so 12.5 gives 12, while the string "12.5" gives 0 because only real numbers
    // are accepted on this path.
    const double d = v.textForm().trimmed().toDouble(&ok);
    return ok && v.isNumber() ? int(d) : 0;
}

} // namespace

// The region argument of the head is left empty for this family, whereas 1901 below passes the
// configured one.
QString THuNanYB::JSON_13xx_InputMakeString(const QString &infno, const QString &ver, const QString &msgid,
                                            const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("ver"), ver);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(infno, msgid, QString(), inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_13xx_Output(const QString &infno, const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QString &file_qury_no, QString &filename, QDateTime &dld_endtime, int &data_cnt,
                                QString &errormsg)
{
    // The head and the texts are emptied before parsing, so an answer that fails leaves no earlier
    // file number behind. dld_endtime and data_cnt are assigned only inside the reader.
    _rec_out_head = _Rec_Output_Head();
    file_qury_no.clear();
    filename.clear();
    errormsg.clear();
    // The reader first collects every value in locals and assigns them at the end, so a read that
    // throws cannot leave the results half filled.
    return JieXiShuChu(infno, json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &out = ybjk_jiexi::objectOf(a, "output");
        const QString qury = ybjk_jiexi::text(out, "file_qury_no");
        const QString name = ybjk_jiexi::text(out, "filename");
        const QDate end = _StrToDate_1(ybjk_jiexi::text(out, "dld_endtime"));
        const int cnt = countIsNumber(infno) ? integerValueOr0(HuoQuJieDian(&out, QStringLiteral("data_cnt")))
                                             : ybjk_jiexi::nullableInt(out, "data_cnt");
        file_qury_no = qury;
        filename = name;
        // Only the day is kept: a readable date becomes midnight of that day, and an unreadable
        // one gives a null QDateTime rather than a made-up time.
        dld_endtime = end.isValid() ? QDateTime(end, QTime(0, 0)) : QDateTime();
        data_cnt = cnt;
    });
}

// The caller chooses only the type and the date; parent_value is sent empty and Vali_Flag as "1".
// The request spells that key with capitals, while the answer is read from vali_flag.
QString THuNanYB::JSON_1901_InputMakeString(const QString &f_type, const QString &f_date, const QString &msgid,
                                            const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("type"), f_type);
    data.add(QStringLiteral("parent_value"), QString());
    data.add(QStringLiteral("admdvs"), HuoQuZiDianXiaZaiXingZhengQuHua_1901());
    data.add(QStringLiteral("date"), f_date);
    data.add(QStringLiteral("Vali_Flag"), QStringLiteral("1"));
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("1901"), msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_1901_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec_1901Out_listitem> &list, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("1901"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &arr = ybjk_jiexi::listOf(a, "list");
        // The list is emptied inside the reader, after the array has been fetched, so when the
        // reader is not run the caller still has its previous entries.
        list.clear();
        for (const TYbJson &e : arr.elements()) {
            const TYbJson &o = ybjk_jiexi::item(e);
            _Rec_1901Out_listitem r;
            r.f_type = ybjk_jiexi::text(o, "type");
            r.f_label = ybjk_jiexi::text(o, "label");
            r.f_value = ybjk_jiexi::text(o, "value");
            r.f_parent_value = ybjk_jiexi::text(o, "parent_value");
            // The sort value is only copied; the entries stay in the order of the answer.
            r.f_sort = ybjk_jiexi::nullableInt(o, "sort");
            r.f_vali_flag = ybjk_jiexi::text(o, "vali_flag");
            r.f_create_user = ybjk_jiexi::text(o, "create_user");
            r.f_version = ybjk_jiexi::nullableInt(o, "version");
            list.append(r);
        }
    });
}
