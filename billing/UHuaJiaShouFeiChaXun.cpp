/*
 * Answers the charging window's questions about doctors, orders, diagnoses and bills by reading
 * through the data module it was built with. The object keeps no results between calls, so a
 * temporary made for one question is enough. Absent data comes back as a found flag left false, a
 * false return or -1, so callers test that before using the values. Database errors are not caught
 * here; the window wraps its calls in try blocks.
 */
#include "UHuaJiaShouFeiChaXun.h"

#include "data/UMainDataModule.h"

QVector<TYiShengXiang> THuaJiaShouFeiChaXun::YiSheng() const
{
    // The LEFT JOIN keeps a doctor whose department is missing, and COALESCE makes a null ISLOCKED
    // count as unlocked.
    const fb::DataSet ds = m_dm.Query(QStringLiteral(
        "SELECT A.USERSN, A.USERNAME, A.DEPTSN, B.DEPTNAME FROM G_AE01_A1 A LEFT JOIN G_AE02_A1 B "
        "ON B.DEPTSN = A.DEPTSN WHERE A.ISDOCTORROLE AND NOT COALESCE(A.ISLOCKED, FALSE) "
        "ORDER BY B.DEPTNAME, A.USERNAME"));
    QVector<TYiShengXiang> out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        TYiShengXiang y;
        y.USERSN = ds.value(r, "USERSN").toLongLong();
        // -1 stands for no department, because toLongLong() on a null would give 0.
        y.DEPTSN = ds.value(r, "DEPTSN").isValid() ? ds.value(r, "DEPTSN").toLongLong() : -1;
        y.text = QStringLiteral("%1 (%2)  [%3]")
                     .arg(ds.value(r, "USERNAME").toString().trimmed())
                     .arg(y.USERSN)
                     .arg(ds.value(r, "DEPTNAME").toString().trimmed());
        out << y;
    }
    return out;
}

TYiZhuTou THuaJiaShouFeiChaXun::YiZhuTou(qint64 yizhujilusn) const
{
    const fb::DataSet ds = m_dm.Query(
        QStringLiteral("SELECT A.YIZHUZHESN, B.DEPTSN, B.USERNAME, A.LINCHUANGZHENDUAN, A.ICDBIANMA, A.YIZHUSHIJIAN "
                       "FROM G_YIZHU_A1 A LEFT JOIN G_AE01_A1 B ON B.USERSN = A.YIZHUZHESN "
                       "WHERE A.YIZHUJILUSN = :SN"),
        {{"SN", yizhujilusn}});
    TYiZhuTou t;
    // With no row the defaults go back: found false and both numbers -1.
    if (ds.rowCount() != 1)
        return t;
    t.found = true;
    t.YIZHUZHESN = ds.value(0, "YIZHUZHESN").isValid() ? ds.value(0, "YIZHUZHESN").toLongLong() : -1;
    t.DEPTSN = ds.value(0, "DEPTSN").isValid() ? ds.value(0, "DEPTSN").toLongLong() : -1;
    t.YIZHUZHE = ds.value(0, "USERNAME").toString().trimmed();
    t.LINCHUANGZHENDUAN = ds.value(0, "LINCHUANGZHENDUAN").toString().trimmed();
    t.ICDBIANMA = ds.value(0, "ICDBIANMA").toString().trimmed();
    t.YIZHUSHIJIAN = ds.value(0, "YIZHUSHIJIAN").toDateTime();
    return t;
}

bool THuaJiaShouFeiChaXun::JinRiZhenDuan(qint64 bingrensn, QString &zhenduan, QString &icd) const
{
    // FUN_NOW() takes today from the server, so a wrong clock on the desk does not matter; of
    // several logs the highest MENZHENJILUSN wins.
    const fb::DataSet ds = m_dm.Query(
        QStringLiteral("SELECT FIRST 1 ICDBIANMA, MENZHENZHENDUAN FROM G_MR_A1 WHERE BINGRENSN = :B "
                       "AND CAST(MENZHENSHIJIAN AS DATE) = CAST(FUN_NOW() AS DATE) ORDER BY MENZHENJILUSN DESC"),
        {{"B", bingrensn}});
    // The caller's zhenduan and icd are left as they were when this returns false.
    if (ds.rowCount() != 1)
        return false;
    zhenduan = ds.value(0, "MENZHENZHENDUAN").toString().trimmed();
    icd = ds.value(0, "ICDBIANMA").toString().trimmed();
    return true;
}

bool THuaJiaShouFeiChaXun::KeShouFei(qint64 yizhujilusn) const
{
    // NOT applied to a null flag gives null, so an order with either flag unset is not counted and
    // cannot be charged.
    return m_dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE NOT SHOUFEIBIAOZHI AND NOT SHIFOUDAIBAN "
                                     "AND YIZHUJILUSN = :SN"),
                      {{"SN", yizhujilusn}})
               .value(0, 0)
               .toLongLong() == 1;
}

qint64 THuaJiaShouFeiChaXun::ShouFeiDanYiZhu(qint64 shoufeidanjuhao) const
{
    const TValue sn = m_dm.DBExecProc_LookupSingleton(
        QStringLiteral("SELECT YIZHUJILUSN FROM G_YIZHU_A1 WHERE SHOUFEIDANJUHAO = :DJH"), QStringLiteral("INTEGER"),
        {{"DJH", shoufeidanjuhao}});
    return sn.isEmpty() ? -1 : sn.asInt64();
}

TYiZhuShouFeiDan THuaJiaShouFeiChaXun::ShouFeiDan(qint64 yizhujilusn) const
{
    // The inner join needs the bill row as well as the charged flag. Each part of ZJE may be null
    // and then counts as 0: 80.00 and null give 80.00.
    const fb::DataSet ds = m_dm.Query(
        QStringLiteral("SELECT B.SHOUFEIDANJUHAO, B.XM, B.SHOUFEISHIJIAN, "
                       "COALESCE(B.XJ_A1K2, 0) + COALESCE(B.XJ_A2K2, 0) AS ZJE FROM G_YIZHU_A1 A "
                       "JOIN G_AE23_A1 B ON B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO "
                       "WHERE A.SHOUFEIBIAOZHI AND A.YIZHUJILUSN = :SN"),
        {{"SN", yizhujilusn}});
    TYiZhuShouFeiDan d;
    if (ds.rowCount() < 1)
        return d;
    d.found = true;
    d.SHOUFEIDANJUHAO = ds.value(0, "SHOUFEIDANJUHAO").toLongLong();
    d.XM = ds.value(0, "XM").toString().trimmed();
    d.SHOUFEISHIJIAN = ds.value(0, "SHOUFEISHIJIAN").toDateTime();
    d.ZJE = ds.tvalue(0, "ZJE").asDecimal();
    return d;
}

qint64 THuaJiaShouFeiChaXun::YiBaoJieSuanShu(qint64 shoufeidanjuhao) const
{
    // A null in either flag means not reversed, so that settlement is counted.
    return m_dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_BA02_A2207A WHERE NOT COALESCE(SHIFOUCHEXIAO, FALSE) "
                                     "AND NOT COALESCE(CHONGZHENG_SHIFOUCHONGZHENG, FALSE) "
                                     "AND SHOUFEIDANJUHAO = :H"),
                      {{"H", shoufeidanjuhao}})
        .value(0, 0)
        .toLongLong();
}

fb::DataSet THuaJiaShouFeiChaXun::YiZhuMingXi(qint64 yizhujilusn) const
{
    return m_dm.MenZhenYiZhu_DuQuMingXi(false, yizhujilusn, false, false, false, true);
}
