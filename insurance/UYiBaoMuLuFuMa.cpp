/*
 * Keeps the clinic's item matchings in step with the insurance platform. The queries read the
 * local matching table, and the upload, revocation and record walk each build a request stamped
 * with the database server's time, send it through m_yb and parse the answer. A platform step
 * fails in one of three ways: the call fails, the answer cannot be parsed, or its head carries a
 * nonzero infcode. Local data is changed only after the platform has accepted, so the order of the
 * two steps matters.
 */
#include "UYiBaoMuLuFuMa.h"

#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_YiBaoFuMa.h"

namespace {

// Ends inside the WHERE clause so that LieBiao can append either an AND condition or just the
// ordering. A matching whose item is missing from G_3MMX drops out despite the LEFT JOIN, since
// NOT NULL is not true; one whose operator is missing stays, with an empty USERNAME.
const QString kLieBiaoSql = QStringLiteral(
    "SELECT A.MLSN, A.CAOZUOYUANSN, A.BEIZHUXINXI, A.DUIMASHIJIAN, A.GUOJIA_FUMA, A.SHENGJI_FUMA, "
    "A.SHIZHOU_FUMA, A.YBJK_FUMA_SHIFOUSHANGCHUAN, B.YBJK_KUCUN_SHIFOUSHANGCHUAN, B.LB_3MDLB, B.MC, B.GG, "
    "B.DW, B.JX, B.SCDWDZ, A.LIST_TYPE_LABEL, A.LIST_TYPE_VALUE, C.USERNAME "
    "FROM G_3MMX_A3 A LEFT JOIN G_3MMX B ON A.MLSN = B.MLSN LEFT JOIN G_AE01_A1 C ON A.CAOZUOYUANSN = C.USERSN "
    "WHERE NOT B.ISLOCKED");

// One catalogue table and the column holding its validity flag; fixed here, never from input.
struct MuLuYouXiao {
    const char *table;
    const char *flag;
};
// The flag sits in a different column from table to table, so each pair must be kept together.
// Table and column names cannot be bound as SQL parameters, which is why TingYongFuMa puts them
// into the text.
const MuLuYouXiao kMuLu[] = {{"G_BA01_B1301", "F079"}, {"G_BA01_B1302", "F014"},
                             {"G_BA01_B1305", "F007"}, {"G_BA01_B1306", "F068"},
                             {"G_BA01_B1320_HUNAN", "F029"}, {"G_BA01_B1321_HUNAN", "F029"}};

const QString k3301Cuo = QStringLiteral("【医保接口】调用3301上传目录对码信息返回错误，接口返回的错误信息是:\r\n");
const QString k3302Cuo = QStringLiteral("【医保接口】调用3302 目录对照撤销返回错误，接口返回的错误信息是:\r\n");
const QString k1317Cuo = QStringLiteral("【医保接口】调用1317 机构目录匹配查询返回错误，接口返回的错误信息是:\r\n");

} // namespace

// The time comes from the database server, so message ids and request times do not depend on the
// workstation's clock.
QDateTime TYiBaoMuLuFuMa::fuWuQiShiJian()
{
    return m_dm.DBExecProc_GetDBServerDateTime();
}

fb::DataSet TYiBaoMuLuFuMa::LieBiao(const QString &typed)
{
    // The text is cut to 10 characters before it is cleaned, so the cleaned text can be shorter,
    // even empty, and then the latest matchings are listed.
    const QString t = TzqkFunPack::CleanSearchText(typed.left(SouSuoZuiDaChangDu));
    if (t.isEmpty())
        return m_dm.Query(kLieBiaoSql + QStringLiteral(" ORDER BY A.DUIMASHIJIAN DESC FETCH FIRST 200 ROWS ONLY"));
    // The brackets around the three LIKE conditions are needed: without them the OR would let
    // withdrawn items through. All three share the parameter T, and both sides are in upper case,
    // so the search ignores case.
    const QString sql = kLieBiaoSql + QStringLiteral(" AND (") + TzqkFunPack::LikeCondition("UPPER(B.MC)", "T")
        + QStringLiteral(" OR ") + TzqkFunPack::LikeCondition("UPPER(B.JSM)", "T") + QStringLiteral(" OR ")
        + TzqkFunPack::LikeCondition("UPPER(A.GUOJIA_FUMA)", "T")
        + QStringLiteral(") ORDER BY B.MC ASC FETCH FIRST 200 ROWS ONLY");
    return m_dm.Query(sql, {{QStringLiteral("T"), TzqkFunPack::LikeContainsPattern(t.toUpper())}});
}

fb::DataSet TYiBaoMuLuFuMa::PinMuLieBiao()
{
    return m_dm.Query(QStringLiteral(
        "SELECT B.LBMC, A.MLSN, A.MC, A.GG, A.DW, A.DJ_JJ, A.DJ_SJ, A.YBLB, A.JSM, A.LB_3MDLB, A.SCDWDZ, "
        "A.YPSFCFY, A.YPSFJY, A.BZXX, A.YPCFYF1, A.YPCFYF2, A.KCSL "
        "FROM G_3MMX A LEFT JOIN G_3MLB B ON A.LBSN = B.LBSN WHERE (NOT A.ISLOCKED) ORDER BY A.LB_3MDLB, A.MC, A.GG"));
}

// DanGeShangChuan and CheXiao read these columns by index: 0 is the national code, 1 the list type
// value and 3 the uploaded flag. Changing the order here means changing it there.
fb::DataSet TYiBaoMuLuFuMa::DangQianFuMa(qint64 mlsn)
{
    return m_dm.Query(
        QStringLiteral("SELECT GUOJIA_FUMA, LIST_TYPE_VALUE, LIST_TYPE_LABEL, YBJK_FUMA_SHIFOUSHANGCHUAN "
                       "FROM G_3MMX_A3 WHERE MLSN = :MLSN"),
        {{QStringLiteral("MLSN"), mlsn}});
}

fb::DataSet TYiBaoMuLuFuMa::TingYongFuMa()
{
    QString sql = QStringLiteral("SELECT A.GUOJIA_FUMA, M.MLSN, M.MC, M.GG, M.DW, M.JX, M.SCDWDZ, A.DUIMASHIJIAN "
                                 "FROM G_3MMX_A3 A INNER JOIN G_3MMX M ON A.MLSN = M.MLSN WHERE ");
    fb::Params p;
    int i = 0;
    // One EXISTS per catalogue, joined by OR, gives each matching a single row even when several
    // catalogues hold its code. The parameters are numbered from 1, so the first test uses
    // VALI_FLAG1 and has no OR before it.
    for (const MuLuYouXiao &m : kMuLu) {
        const QString param = QStringLiteral("VALI_FLAG%1").arg(++i);
        if (i > 1)
            sql += QStringLiteral(" OR ");
        sql += QStringLiteral("EXISTS (SELECT 1 FROM %1 X WHERE X.MED_LIST_CODG = A.GUOJIA_FUMA AND X.%2 = :%3)")
                   .arg(QLatin1String(m.table), QLatin1String(m.flag), param);
        p.insert(param, QStringLiteral("0"));
    }
    return m_dm.Query(sql + QStringLiteral(" ORDER BY M.MC"), p);
}

// Only three big categories are restricted; an item of any other category passes. For example, 西药
// with list type "102" is refused while 草药 with "102" is allowed, and "103" and "104" suit both.
QString TYiBaoMuLuFuMa::LeiBieJianCha(const QString &mingcheng, const QString &dalei, const QString &list_type)
{
    const QString d = dalei.trimmed();
    if (d == QStringLiteral("西药") || d == QStringLiteral("成药")) {
        if (!QStringList{"101", "103", "104"}.contains(list_type))
            return QStringLiteral("当前项目 [%1] 大类别是 [%2],其对照的医保目录类别只能是西药中成药或自制剂或民族药,"
                                  "不能对应其他的医保目录类别!")
                .arg(mingcheng, d);
    } else if (d == QStringLiteral("草药")) {
        if (!QStringList{"102", "103", "104", "106"}.contains(list_type))
            return QStringLiteral("当前项目 [%1] 大类别是 [%2],其对照的医保目录类别只能是草药、颗粒或自制剂或民族药,"
                                  "不能对应其他的医保目录类别!")
                .arg(mingcheng, d);
    }
    return QString();
}

// On a false return `sent` may already hold the items of the request, so callers must test the
// result before they mark anything as uploaded.
bool TYiBaoMuLuFuMa::ShangChuan_3301(qint64 mlsn, QString &errormsg, QList<qint64> &sent)
{
    errormsg.clear();
    const QDateTime t = fuWuQiShiJian();
    const QString msgid = m_yb.Create_msgid(false, t);
    // Any mlsn that is not positive becomes 0, which asks for the batch instead of a single item.
    const QString request = m_yb.JSON_3301_InputMakeString(mlsn > 0 ? mlsn : 0, 1, sent, msgid,
                                                           TYiBaoJiXianBan::_DateToStr_1(t.date()),
                                                           QStringLiteral("2099-12-31"),
                                                           TYiBaoJiXianBan::_DateTimeToStr_1(t));
    // With nothing to send the platform is not called, and errormsg stays empty.
    if (sent.isEmpty())
        return true;
    QString answer;
    if (m_yb.Call_InterfaceService(request, answer, errormsg) != 0)
        return false;
    _Rec_Output_Head head;
    if (!m_yb.JSON_3301_Output(answer, head, errormsg))
        return false;
    if (head.infcode == 0)
        return true;
    errormsg = k3301Cuo + head.err_msg;
    return false;
}

TYiBaoMuLuFuMa::JieGuo TYiBaoMuLuFuMa::DanGeShangChuan(const TmyUserSecurityData &usd, qint64 mlsn, QString &msg)
{
    const fb::DataSet cur = DangQianFuMa(mlsn);
    // An item without a matching gives no row, so the row count is tested before the flag is read.
    if (cur.rowCount() == 1 && cur.value(0, 3).toBool()) {
        msg = QStringLiteral("这个赋码对照数据已经上传，不可重复上传!");
        return JieGuo::ShiBai;
    }
    QList<qint64> sent;
    if (!ShangChuan_3301(mlsn, msg, sent))
        return JieGuo::ShiBai;
    // The platform has already accepted the matchings at this point, so a failure here concerns
    // the local flags alone.
    if (!SanDaMulu_YiBaoFuMaBiaoJiShangChuan(m_dm, usd, sent)) {
        msg = m_dm.FailureMessage();
        return JieGuo::ShiBai;
    }
    msg = QStringLiteral("单个赋码对照上传成功!");
    return JieGuo::ChengGong;
}

TYiBaoMuLuFuMa::JieGuo TYiBaoMuLuFuMa::PiLiangShangChuan(const TmyUserSecurityData &usd, QString &msg)
{
    QList<qint64> sent;
    if (!ShangChuan_3301(-1, msg, sent))
        return JieGuo::ShiBai;
    if (!SanDaMulu_YiBaoFuMaBiaoJiShangChuan(m_dm, usd, sent)) {
        msg = m_dm.FailureMessage();
        return JieGuo::ShiBai;
    }
    // A full batch may have left more behind, so the caller is told to call again. If the pending
    // matchings fill exactly one batch, the next call sends nothing and ends with ChengGong. The
    // flags are set before JiXu is returned, so that call sees them updated.
    if (sent.size() >= m_yb.HuoQu3301MaxItemCount()) {
        msg.clear();
        return JieGuo::JiXu;
    }
    msg = QStringLiteral("三大目录对码信息上传成功!");
    return JieGuo::ChengGong;
}

TYiBaoMuLuFuMa::JieGuo TYiBaoMuLuFuMa::CheXiao(const TmyUserSecurityData &usd, qint64 mlsn, QString &msg)
{
    const fb::DataSet cur = DangQianFuMa(mlsn);
    // A matching that was never uploaded, or does not exist, skips the platform and goes straight
    // to the local cancellation.
    const bool uploaded = cur.rowCount() == 1 && cur.value(0, 3).toBool();
    if (uploaded) {
        const QDateTime t = fuWuQiShiJian();
        const QString request = m_yb.JSON_3302_InputMakeString(
            QString::number(mlsn), cur.value(0, 1).toString().trimmed(), cur.value(0, 0).toString().trimmed(),
            m_yb.Create_msgid(false, t), TYiBaoJiXianBan::_DateTimeToStr_1(t));
        QString answer;
        if (m_yb.Call_InterfaceService(request, answer, msg) != 0)
            return JieGuo::ShiBai;
        _Rec_Output_Head head;
        if (!m_yb.JSON_3302_Output(answer, head, msg))
            return JieGuo::ShiBai;
        if (head.infcode != 0) {
            msg = k3302Cuo + head.err_msg;
            return JieGuo::ShiBai;
        }
    }
    if (!m_dm.SanDaMulu_YiBaoFuMaXinXiCeXiao(usd, mlsn)) {
        // The two texts differ because after an uploaded matching was revoked only the local half
        // is left to do, and the user has to know that.
        msg = uploaded ? QStringLiteral("医保端已撤销这个品目的对照赋码，但本地撤销失败，请重新撤销本地赋码:\r\n")
                             + m_dm.LastErrorText()
                       : m_dm.FailureMessage();
        return JieGuo::ShiBai;
    }
    msg = QStringLiteral("单个撤销赋码对照成功!");
    return JieGuo::ChengGong;
}

// `in` is taken by value because its page fields are overwritten here. New rows are appended, so
// `rows` should start empty if the caller wants this query's result alone.
bool TYiBaoMuLuFuMa::ChaXun1317(_Rec_1317In in, QList<_Rec_1317Out_item> &rows, QString &errormsg, int page_size)
{
    in.page_size = page_size;
    const QString area = TYiBaoJiXianBan::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA;
    for (int page = 1;; ++page) {
        in.page_num = page;
        // Each page is a request of its own, with a new time and message id.
        const QDateTime t = fuWuQiShiJian();
        const QString request =
            m_yb.JSON_1317_InputMakeString(in, m_yb.Create_msgid(false, t), area, TYiBaoJiXianBan::_DateTimeToStr_1(t));
        QString answer;
        if (m_yb.Call_InterfaceService(request, answer, errormsg) != 0)
            return false;
        _Rec_Output_Head head;
        QList<_Rec_1317Out_item> got;
        if (!m_yb.JSON_1317_OutputToRec(answer, head, got, errormsg))
            return false;
        if (head.infcode != 0) {
            errormsg = k1317Cuo + head.err_msg;
            return false;
        }
        for (_Rec_1317Out_item &r : got) {
            r.memo = r.memo.left(200);
            r.exct_cont = r.exct_cont.left(200);
            rows.append(r);
        }
        // With 2500 records and pages of 1000 the third page brings 500 and ends the walk; with
        // 2000 an empty third page does. page_size must be above 0, since no page can be shorter
        // than 0 rows and the loop would not end this way.
        if (got.size() < page_size)
            return true;
    }
}
