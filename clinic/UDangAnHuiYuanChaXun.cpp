/*
 * Reads patient lists and membership types from the database. For a patient list, PatientSearch
 * first writes the search condition and fills the bound parameters; the condition then goes into
 * the statement and the same parameters go along with it. The age column is added to the rows
 * afterwards.
 */
#include "UDangAnHuiYuanChaXun.h"

#include "data/PatientSearch.h"
#include "data/UDataAccess.h"

fb::DataSet TDangAnHuiYuanChaXun::FengCunDangAn(const QString &text)
{
    fb::Params p;
    // The condition follows an AND, so it has to be complete even when nothing was typed.
    const QString where = PatientSearch::containsCondition(text, false, p);
    // The operators' table is joined twice, for the sealer and the creator. The left joins keep
    // patients whose operator is not found, with '' as the name.
    return PatientSearch::withAgeColumn(dataaccess::query(m_dm,
        QStringLiteral("SELECT P.AAC001, P.AAC002, P.AAC003, P.XB, P.CSRQ, P.LXDZ_TXDZ, P.ISLOCKED, P.LOCKUSERSN,"
                       " P.JSM, P.BM1, P.BM2, P.CREATEDATE, COALESCE(L.USERNAME, '') AS FENGCUNZHE,"
                       " COALESCE(C.USERNAME, '') AS JIANDANGZHE"
                       " FROM G_JCXXB P"
                       " LEFT JOIN G_AE01_A1 L ON L.USERSN = P.LOCKUSERSN"
                       " LEFT JOIN G_AE01_A1 C ON C.USERSN = P.CREATEUSERSN"
                       " WHERE P.ISLOCKED = TRUE AND %1 ORDER BY P.AAC003, P.AAC001")
            .arg(where),
        p));
}

fb::DataSet TDangAnHuiYuanChaXun::HuiYuan(const QString &text, int cap)
{
    fb::Params p;
    const QString where = PatientSearch::containsCondition(text, false, p);
    // A cap of 200 gives "FIRST 200 ", a cap of -1 gives no limit at all.
    const QString first = cap >= 0 ? QStringLiteral("FIRST %1 ").arg(cap) : QString();
    // Both texts go into one arg call, so a percent sign with a digit inside the condition is not
    // taken for a placeholder. The inner join drops memberships without a patient row.
    return PatientSearch::withAgeColumn(dataaccess::query(m_dm,
        QStringLiteral("SELECT %1COALESCE(T.HUIYUANLEIXINGMINGCHENG, '') AS HUIYUANLEIXINGMINGCHENG,"
                       " P.AAC001, P.AAC002, P.AAC003, P.XB, P.CSRQ, P.LXDZ_TXDZ, P.JSM, P.BM1, P.BM2, P.LXDH,"
                       " P.CARD_HYK, M.HUIYUANZHUANGTAI, M.DENGJISHIJIAN, M.DENGJIRENSN,"
                       " COALESCE(U.USERNAME, '') AS DENGJIRENXINGMING, M.HUIYUANLEIXINGHAO, M.DANGQIANJIFEN,"
                       " M.DANGQIANJIFENKAISHISHIJIAN, M.BEIZHUXINXI, M.SHANGCILEIJIJIFEN"
                       " FROM G_JCXXB_A3 M"
                       " JOIN G_JCXXB P ON P.AAC001 = M.AAC001"
                       " LEFT JOIN G_JCXXB_A3C1 T ON T.HUIYUANLEIXINGHAO = M.HUIYUANLEIXINGHAO"
                       " LEFT JOIN G_AE01_A1 U ON U.USERSN = M.DENGJIRENSN"
                       " WHERE P.ISLOCKED = FALSE AND %2 ORDER BY M.HUIYUANZHUANGTAI DESC, M.AAC001")
            .arg(first, where),
        p));
}

QStringList TDangAnHuiYuanChaXun::LeiXingMingCheng()
{
    const fb::DataSet ds = dataaccess::query(m_dm, QStringLiteral("SELECT HUIYUANLEIXINGMINGCHENG FROM G_JCXXB_A3C1"
                                                     " WHERE SHIYONGBIAOZHI = TRUE ORDER BY HUIYUANLEIXINGHAO"));
    QStringList names;
    for (int r = 0; r < ds.rowCount(); ++r)
        names << ds.value(r, 0).toString().trimmed();
    return names;
}

// Unlike the list of names, this does not ask for SHIYONGBIAOZHI, so a type no longer in use is
// found too. Of several types with the same name the lowest number wins.
QString TDangAnHuiYuanChaXun::LeiXingHao(const QString &name)
{
    const fb::DataSet ds =
        dataaccess::query(m_dm, QStringLiteral("SELECT FIRST 1 HUIYUANLEIXINGHAO FROM G_JCXXB_A3C1"
                                  " WHERE HUIYUANLEIXINGMINGCHENG = CAST(:MC AS VARCHAR(50)) ORDER BY HUIYUANLEIXINGHAO"),
                   fb::Params{{"MC", name}});
    return ds.rowCount() ? ds.value(0, 0).toString().trimmed() : QString();
}
