/*
 * Reads registration slips for three lists: waiting, seen and cancelled. All three share one
 * SELECT, to which each adds its own columns, joins and filter. The waiting list takes the whole
 * of G_GUAHAO_A1, while the other two split G_GUAHAO_A2 by its cancellation flag and take a day
 * range.
 */
#include "UGuaHaoDanGuanHuChaXun.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

namespace {
// Extra columns must start with a comma and extra joins with a space, because both are appended
// directly to the text before them. LEFT JOINs keep a slip whose patient, doctor, department or
// item row is not found.
QString select(const QString &table, const QString &extraColumns, const QString &extraJoins)
{
    // BH joins prefix, time slot, priority and sequence number. Each part is coalesced, since one
    // NULL would make the whole number NULL. With department 0, doctor prefix "A", slot "1", no
    // priority and sequence "07" it gives "A107"; a department above 0 supplies its own prefix
    // instead.
    return QStringLiteral(
               "SELECT T.DANJUHAO, T.YUYUESHIJIAN, T.YUYUEYISHENGSN, T.YUYUEBEIZHU, T.DAYINCISHU, T.ZUIHOUDAYINSHIJIAN,"
               " T.YUYUEKESHISN, T.BINGRENSN, T.JIUZHENSHUNXUHAO, T.JIUZHENYOUXIANJIBIE, T.YINGSHOUJINE, T.CAOZUOSHIJIAN,"
               " T.JIUZHENSHIJIANDUAN, P.AAC003, P.XB,"
               " COALESCE(U.USERNAME, '') AS YUYUEYISHENGXINGMING, COALESCE(D.DEPTNAME, '') AS YUYUEKESHIMINGCHENG,"
               " M.MC,"
               " COALESCE(CASE WHEN T.YUYUEKESHISN <= 0 THEN U.GUAHAODANQIANZHUI ELSE D.GUAHAODANQIANZHUI END, '')"
               " || COALESCE(T.JIUZHENSHIJIANDUAN, '') || COALESCE(T.JIUZHENYOUXIANJIBIE, '')"
               " || COALESCE(T.JIUZHENSHUNXUHAO, '') AS BH%2"
               " FROM %1 T"
               " LEFT JOIN G_JCXXB P ON P.AAC001 = T.BINGRENSN"
               " LEFT JOIN G_AE01_A1 U ON U.USERSN = T.YUYUEYISHENGSN"
               " LEFT JOIN G_AE02_A1 D ON D.DEPTSN = T.YUYUEKESHISN"
               " LEFT JOIN G_3MMX M ON M.MLSN = T.SHOUFEIXIANGMU_3MLSN%3")
        .arg(table, extraColumns, extraJoins);
}

// Widens the bounds to whole days, as BETWEEN with a midnight upper bound would lose nearly all of
// the last day. The keys must match :DT1 and :DT2 in the queries.
fb::Params range(const QDate &from, const QDate &to)
{
    return {{"DT1", TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(from, QTime(0, 0)))},
            {"DT2", TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(to, QTime(0, 0)))}};
}
} // namespace

fb::DataSet TGuaHaoDanGuanHuChaXun::WeiJieZhen()
{
    return dataaccess::query(m_dm, select(QStringLiteral("G_GUAHAO_A1"), QString(), QString()) +
                      QStringLiteral(" ORDER BY T.DANJUHAO DESC"));
}

fb::DataSet TGuaHaoDanGuanHuChaXun::YiJieZhen(const QDate &from, const QDate &to)
{
    // The range applies to the time the patient was seen, not the time booked.
    return dataaccess::query(m_dm, select(QStringLiteral("G_GUAHAO_A2"),
                             QStringLiteral(", T.JIEZHENYISHENGSN, T.JIEZHENSHIJIAN,"
                                            " COALESCE(J.USERNAME, '') AS JIEZHENYISHENGXINGMING"),
                             QStringLiteral(" LEFT JOIN G_AE01_A1 J ON J.USERSN = T.JIEZHENYISHENGSN")) +
                          QStringLiteral(" WHERE NOT T.SHIFOUTUIHAO AND T.JIEZHENSHIJIAN BETWEEN :DT1 AND :DT2"
                                         " ORDER BY T.DANJUHAO DESC"),
                      range(from, to));
}

fb::DataSet TGuaHaoDanGuanHuChaXun::YiTuiHao(const QDate &from, const QDate &to)
{
    // Here the range applies to the cancellation time.
    return dataaccess::query(m_dm, select(QStringLiteral("G_GUAHAO_A2"),
                             QStringLiteral(", T.TUIHAOSHIJIAN, COALESCE(R.USERNAME, '') AS TUIHAOZHEXINGMING,"
                                            " T.TUIHAOBEIZHUXINXI"),
                             QStringLiteral(" LEFT JOIN G_AE01_A1 R ON R.USERSN = T.TUIHAOZHESN")) +
                          QStringLiteral(" WHERE T.SHIFOUTUIHAO AND T.TUIHAOSHIJIAN BETWEEN :DT1 AND :DT2"),
                      range(from, to));
}
