/*
 * Reads what the follow-up windows show and check, and writes nothing. The three follow-up lists
 * share the column texts kBooking and kPatientColumns, so a statement using them must name its
 * tables A, P and K1. Left joins keep a follow-up in the result even when its patient or operator
 * row is missing. Rows with patient columns pass through PatientSearch::withAgeColumn before they
 * are returned.
 */
#include "UMenZhenSuiFangChaXun.h"

#include "data/PatientSearch.h"
#include "data/UDataAccess.h"

namespace {
const QString kPatientColumns = QStringLiteral("P.AAC001, P.AAC002, P.AAC003, P.XB, P.CSRQ, P.LXDZ_TXDZ, P.LXDH, P.JSM");
const QString kBooking = QStringLiteral(
    "A.SUIFANGJILUHAO, A.BINGRENSN, A.YUYUERIQI, A.SUIFANGFANGSHI_K1, A.SIUFANGYUANYIN, A.YUYUEBEIZHU, A.USERSN_K1,"
    " K1.USERNAME AS YUYUEDENGJIREN");
} // namespace

fb::DataSet TMenZhenSuiFangChaXun::JiHua()
{
    return PatientSearch::withAgeColumn(dataaccess::query(m_dm,
        QStringLiteral("SELECT %1, %2 FROM G_SF_A1 A LEFT JOIN G_JCXXB P ON P.AAC001 = A.BINGRENSN"
                       " LEFT JOIN G_AE01_A1 K1 ON K1.USERSN = A.USERSN_K1 ORDER BY A.SUIFANGJILUHAO DESC")
            .arg(kBooking, kPatientColumns)));
}

fb::DataSet TMenZhenSuiFangChaXun::DaiSuiFang(const QDate &from, const QDate &to)
{
    return PatientSearch::withAgeColumn(dataaccess::query(m_dm,
        QStringLiteral("SELECT %1, %2 FROM G_SF_A1 A LEFT JOIN G_JCXXB P ON P.AAC001 = A.BINGRENSN"
                       " LEFT JOIN G_AE01_A1 K1 ON K1.USERSN = A.USERSN_K1"
                       " WHERE A.YUYUERIQI >= :SQLDt1 AND A.YUYUERIQI <= :SQLDt2 ORDER BY A.YUYUERIQI, P.AAC003")
            .arg(kBooking, kPatientColumns),
        {{"SQLDt1", from}, {"SQLDt2", to}}));
}

fb::DataSet TMenZhenSuiFangChaXun::YiSuiFang(const QDate &from, const QDate &to)
{
    // G_SF_A2 has the booking columns as well, so kBooking serves here too. The operator table is
    // joined three times because a row holds three operator numbers, USERSN_K1, USERSN_K2 and
    // SUIFANGZHESN, and each needs its own name.
    return PatientSearch::withAgeColumn(dataaccess::query(m_dm,
        QStringLiteral("SELECT %1, %2, A.SUIFANGRIQI, A.SUIFANGCHULIJIEGUO, A.SUIFANGZHESN, A.SUIFANGFANGSHI_K2,"
                       " A.USERSN_K2, Z.USERNAME AS SUIFANGYISHENG, K2.USERNAME AS ZHIXINGDENGJIREN"
                       " FROM G_SF_A2 A LEFT JOIN G_JCXXB P ON P.AAC001 = A.BINGRENSN"
                       " LEFT JOIN G_AE01_A1 K1 ON K1.USERSN = A.USERSN_K1"
                       " LEFT JOIN G_AE01_A1 K2 ON K2.USERSN = A.USERSN_K2"
                       " LEFT JOIN G_AE01_A1 Z ON Z.USERSN = A.SUIFANGZHESN"
                       " WHERE A.SUIFANGRIQI >= :SQLDt1 AND A.SUIFANGRIQI <= :SQLDt2 ORDER BY A.SUIFANGRIQI, P.AAC003")
            .arg(kBooking, kPatientColumns),
        {{"SQLDt1", from}, {"SQLDt2", to}}));
}

fb::DataSet TMenZhenSuiFangChaXun::BingRen(qint64 aac001)
{
    return PatientSearch::withAgeColumn(
        dataaccess::query(m_dm, QStringLiteral("SELECT %1 FROM G_JCXXB P WHERE P.AAC001 = :AAC001").arg(kPatientColumns),
                   {{"AAC001", aac001}}));
}

QString TMenZhenSuiFangChaXun::ZuiJinZhuSu(qint64 aac001)
{
    // With the server's date on the 10th, the visit must lie from the 9th at 00:00 up to, but not
    // including, the 11th at 00:00. Of several logs in that span the one with the highest number
    // is taken.
    const TValue v = dataaccess::lookupSingleton(m_dm,
        QStringLiteral("SELECT FIRST 1 ZHUSHU FROM G_MR_A1 WHERE BINGRENSN = :BR"
                       " AND MENZHENSHIJIAN >= DATEADD(DAY, -1, CAST(FUN_NOW() AS DATE))"
                       " AND MENZHENSHIJIAN < DATEADD(DAY, 1, CAST(FUN_NOW() AS DATE))"
                       " ORDER BY MENZHENJILUSN DESC"),
        QStringLiteral("VARCHAR"), {{"BR", aac001}});
    return v.isEmpty() ? QString() : v.asString();
}

bool TMenZhenSuiFangChaXun::ChongFu(qint64 aac001, const QDate &day)
{
    for (const QString &table : {QStringLiteral("G_SF_A1"), QStringLiteral("G_SF_A2")}) {
        // A table name cannot be a statement parameter, so it is put in as text from the fixed
        // pair above. COUNT(*) gives one row even without a match, so value(0, 0) needs no test
        // for an empty result.
        const fb::DataSet ds = dataaccess::query(m_dm,
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BINGRENSN = :BR AND YUYUERIQI = :RQ").arg(table),
            {{"BR", aac001}, {"RQ", day}});
        if (ds.value(0, 0).toLongLong() > 0)
            return true;
    }
    return false;
}

fb::DataSet TMenZhenSuiFangChaXun::YiSheng()
{
    // Joining text with NULL gives NULL, so COALESCE keeps MINGCHENG filled for an operator
    // without a department; it then ends in []. A NULL in ISLOCKED counts as not locked.
    return dataaccess::query(m_dm, QStringLiteral(
        "SELECT U.USERSN, U.USERNAME, D.DEPTNAME,"
        " TRIM(U.USERNAME) || ' (' || U.USERSN || ')  [' || COALESCE(TRIM(D.DEPTNAME), '') || ']' AS MINGCHENG"
        " FROM G_AE01_A1 U LEFT JOIN G_AE02_A1 D ON D.DEPTSN = U.DEPTSN"
        " WHERE NOT COALESCE(U.ISLOCKED, FALSE) ORDER BY D.DEPTNAME, U.USERNAME"));
}

void TMenZhenSuiFangChaXun::DaiSuiFangFanWei(const QDateTime &serverNow, int n, QDate &from, QDate &to)
{
    // With n = 3 on the 10th the window runs from the 7th to the 13th, seven days in all.
    from = serverNow.addDays(-n).date();
    to = serverNow.addDays(n).date();
}
