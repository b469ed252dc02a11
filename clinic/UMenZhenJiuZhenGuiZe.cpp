/*
 * Builds the query for one day's registration queue, turns a result row into a plain record, and
 * judges from that record and the user's rights whether a ticket may be accepted, given back or
 * called. PaiDui joins the text of PaiDuiSQL with the values of PaiDuiCanShu; the two are tied by
 * parameter names and must change together. The checks read no database and answer with a refusal
 * text, where an empty string is permission. The old-patient lists come from m_search and pass
 * through the same age-column step.
 */
#include "UMenZhenJiuZhenGuiZe.h"

#include "core/UmyUserSecurityData.h"
#include "data/UDataAccess.h"

const QString TMenZhenJiuZhenGuiZe::MeiYouDangAn = QStringLiteral("没有提取到病人档案信息!");
const QString TMenZhenJiuZhenGuiZe::YiJieZhen =
    QStringLiteral("这个挂号单已经接诊,不能重复接诊,你只能打开档案查阅处理!");
const QString TMenZhenJiuZhenGuiZe::BuShiNi = QStringLiteral("这个挂号单预约不是不是你,不能接诊!");
const QString TMenZhenJiuZhenGuiZe::WeiJieZhen = QStringLiteral("这个挂号单尚未接诊，不用退号给病人!");
const QString TMenZhenJiuZhenGuiZe::BuShiNiJieZhen = QStringLiteral("这个挂号单不是你接诊的,不能退给病人!");
const QString TMenZhenJiuZhenGuiZe::TuiHaoCuoWu = QStringLiteral("挂号单退病人错误!");
const QString TMenZhenJiuZhenGuiZe::MeiYouPaiXuHao = QStringLiteral("这个挂号单没有排序号,不能呼叫!");
const QString TMenZhenJiuZhenGuiZe::XinRenCuoWu = QStringLiteral("新病人必须输入姓名,性别(男,女)才能存盘");
const QString TMenZhenJiuZhenGuiZe::MeiYouBingRen =
    QStringLiteral("当前没有打开的病人病案,请先调取老病人档案或者新建病案再操作!");

// A row outside the result yields the default record, with ids of -1 and shifoujiezhen false.
TJiuZhenPaiDuiHang TJiuZhenPaiDuiHang::FromRow(const fb::DataSet &rows, int row)
{
    TJiuZhenPaiDuiHang h;
    if (row < 0 || row >= rows.rowCount())
        return h;
    // A NULL id becomes -1; plain toLongLong would turn it into 0.
    auto id = [&](const char *f) {
        const QVariant v = rows.value(row, QLatin1String(f));
        return v.isValid() && !v.isNull() ? v.toLongLong() : qint64(-1);
    };
    h.danjuhao = id("DANJUHAO");
    h.bingrensn = id("BINGRENSN");
    h.yuyueyishengsn = id("YUYUEYISHENGSN");
    h.jiezhenyishengsn = id("JIEZHENYISHENGSN");
    h.shifoujiezhen = rows.value(row, QStringLiteral("SHIFOUJIEZHEN")).toBool();
    h.xingming = rows.value(row, QStringLiteral("AAC003")).toString().trimmed();
    h.xingbie = rows.value(row, QStringLiteral("XB")).toString().trimmed();
    // A NULL label reads as an empty string, which HuJiaoJianCha refuses to call.
    h.bh = rows.value(row, QStringLiteral("BH")).toString().trimmed();
    return h;
}

QString TMenZhenJiuZhenGuiZe::PaiDuiSQL()
{
    // Both halves name the same columns; the doctor's and the department's names and prefixes
    // come from the outer select. A ticket booked for nobody has no prefix of its own: it is
    // labelled by priority and number alone, so it can still be called and shown.
    const QString columns = QStringLiteral(
        "T.DANJUHAO, T.YUYUESHIJIAN, T.YUYUEYISHENGSN, T.YUYUEKESHISN, T.BINGRENSN, T.JIUZHENSHUNXUHAO,"
        " CAST(T.JIUZHENYOUXIANJIBIE AS VARCHAR(10)) AS JIUZHENYOUXIANJIBIE, T.YUYUEBEIZHU, T.JIUZHENSHIJIANDUAN");
    // LEFT cuts only the prefix to five characters: prefix ABCDEFG, priority 1 and number 12 give
    // ABCDE112. A department's prefix wins over the doctor's when both are booked. UNION ALL
    // matches columns by position, so both halves must keep the same order; the casts give the
    // open half its missing columns. One arg call fills both %1 places.
    return QStringLiteral(
               "SELECT Q.*, P.AAC003, P.XB,"
               " COALESCE(U.USERNAME, '(科室所有)') AS YUYUEYISHENGXINGMING,"
               " COALESCE(D.DEPTNAME, CASE WHEN U.USERNAME IS NULL THEN '(所有)' END) AS YUYUEKESHIMINGCHENG,"
               " LEFT(CASE WHEN Q.YUYUEKESHISN <= 0 AND Q.YUYUEYISHENGSN <= 0 THEN ''"
               " WHEN Q.YUYUEKESHISN <= 0 THEN U.GUAHAODANQIANZHUI ELSE D.GUAHAODANQIANZHUI END, 5)"
               " || Q.JIUZHENYOUXIANJIBIE || Q.JIUZHENSHUNXUHAO AS BH"
               " FROM ("
               "SELECT FALSE AS SHIFOUJIEZHEN, %1, CAST(-1 AS BIGINT) AS JIEZHENYISHENGSN,"
               " CAST(NULL AS TIMESTAMP) AS JIEZHENSHIJIAN FROM G_GUAHAO_A1 T"
               " WHERE T.YUYUESHIJIAN = :SQLYUYUESHIJIAN1 AND (T.YUYUEYISHENGSN = :SQLYUYUEYISHENGSN"
               " OR T.YUYUEKESHISN = :SQLYUYUEKESHISN OR (T.YUYUEKESHISN = -1 AND T.YUYUEYISHENGSN = -1))"
               " UNION ALL "
               "SELECT TRUE AS SHIFOUJIEZHEN, %1, T.JIEZHENYISHENGSN, T.JIEZHENSHIJIAN FROM G_GUAHAO_A2 T"
               " WHERE NOT T.SHIFOUTUIHAO AND T.JIEZHENYISHENGSN = :SQLJIEZHENYISHENGSN"
               " AND T.YUYUESHIJIAN = :SQLYUYUESHIJIAN2 AND CAST(:SQLXIANZHIYIZHEN AS BOOLEAN)"
               ") Q"
               " LEFT JOIN G_JCXXB P ON P.AAC001 = Q.BINGRENSN"
               " LEFT JOIN G_AE01_A1 U ON U.USERSN = Q.YUYUEYISHENGSN"
               " LEFT JOIN G_AE02_A1 D ON D.DEPTSN = Q.YUYUEKESHISN"
               " ORDER BY Q.YUYUEYISHENGSN DESC, Q.YUYUEKESHISN DESC, Q.YUYUESHIJIAN, Q.JIUZHENSHIJIANDUAN,"
               " Q.JIUZHENYOUXIANJIBIE, Q.JIUZHENSHUNXUHAO")
        .arg(columns);
}

// The day and the user's number are each bound under two names, because each half of the union has
// its own placeholder.
fb::Params TMenZhenJiuZhenGuiZe::PaiDuiCanShu(const TmyUserSecurityData &usd, const QDate &day, bool showAccepted)
{
    // the booked day is a DATE column; the day is compared as a date
    return {{QStringLiteral("SQLYUYUESHIJIAN1"), day},
            {QStringLiteral("SQLYUYUESHIJIAN2"), day},
            {QStringLiteral("SQLYUYUEYISHENGSN"), usd.UserSN},
            {QStringLiteral("SQLJIEZHENYISHENGSN"), usd.UserSN},
            {QStringLiteral("SQLYUYUEKESHISN"), usd.UserDeptSN},
            {QStringLiteral("SQLXIANZHIYIZHEN"), showAccepted}};
}

fb::DataSet TMenZhenJiuZhenGuiZe::PaiDui(const QDate &day, bool showAccepted)
{
    return dataaccess::query(m_dm, PaiDuiSQL(), PaiDuiCanShu(m_usd, day, showAccepted));
}

// The server's clock decides what today is, so a wrong clock on a workstation cannot shift the
// queue. An offset of 5 is held at 2.
QDate TMenZhenJiuZhenGuiZe::RiQi(int offset)
{
    return dataaccess::serverNow(m_dm).date().addDays(qBound(-2, offset, 2));
}

fb::DataSet TMenZhenJiuZhenGuiZe::LaoBingRenKaiShi()
{
    return PatientSearch::withAgeColumn(m_search.lastSeen(false, kLaoBingRenKaiShi));
}

// The scan flag is tested before the empty text, so an empty scan does not fall back to the
// patients seen last.
fb::DataSet TMenZhenJiuZhenGuiZe::LaoBingRen(const QString &text, bool scan)
{
    if (scan)
        return PatientSearch::withAgeColumn(m_search.scan(text, false));
    if (text.isEmpty())
        return PatientSearch::withAgeColumn(m_search.lastSeen(false, kLaoBingRenShangXian));
    return PatientSearch::withAgeColumn(m_search.contains(text, false, kLaoBingRenShangXian));
}

// A ticket booked for doctor 7 is refused to doctor 9, while one with -1 is open to each doctor
// with the right. The department is not compared here; the queue query has already filtered by it.
QString TMenZhenJiuZhenGuiZe::JieZhenJianCha(const TJiuZhenPaiDuiHang &row) const
{
    if (!m_usd.HasRight(Right::AcceptTicket))
        return m_usd.NoPermitWarning(Right::AcceptTicket);
    if (row.shifoujiezhen)
        return YiJieZhen;
    if (row.yuyueyishengsn > 0 && row.yuyueyishengsn != m_usd.UserSN)
        return BuShiNi;
    return QString();
}

// What counts is who accepted the ticket, not who was booked. The state is tested first because
// open tickets carry -1 as accepting doctor and would otherwise get the wrong text.
QString TMenZhenJiuZhenGuiZe::TuiHaoJianCha(const TJiuZhenPaiDuiHang &row) const
{
    if (!m_usd.HasRight(Right::AcceptTicket))
        return m_usd.NoPermitWarning(Right::AcceptTicket);
    if (!row.shifoujiezhen)
        return WeiJieZhen;
    if (row.jiezhenyishengsn != m_usd.UserSN)
        return BuShiNiJieZhen;
    return QString();
}

// shifoujiezhen is not looked at, so a ticket already accepted can be called again.
QString TMenZhenJiuZhenGuiZe::HuJiaoJianCha(const TJiuZhenPaiDuiHang &row) const
{
    if (!m_usd.HasRight(Right::AcceptTicket))
        return m_usd.NoPermitWarning(Right::AcceptTicket);
    if (row.yuyueyishengsn > 0 && row.yuyueyishengsn != m_usd.UserSN)
        return BuShiNi;
    if (row.bh.isEmpty())
        return MeiYouPaiXuHao;
    return QString();
}

// Part of the answer is enough: 男性 gives 男.
QString TMenZhenJiuZhenGuiZe::XinRenXingBie(const QString &answer)
{
    if (answer.contains(QStringLiteral("男")))
        return QStringLiteral("男");
    if (answer.contains(QStringLiteral("女")))
        return QStringLiteral("女");
    return QString();
}
