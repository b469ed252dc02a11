/*
 * Supplies the order writer with its presets, recipes, common items and the patient's history,
 * each method running one SELECT through dataaccess::query on dm. The preset, recipe and common
 * item lists show shared rows plus those of usersn, while the patient reads go by the patient's
 * number alone. Keys from one read feed another: a LIUSHUISN from YanFang fits YanFangXinXi, and a
 * YIZHUJILUSN from JiWangYiZhu fits JiWangYiZhuMingXi.
 */
#include "clinic/UYiZhuShuXieChaXun.h"

#include "data/UDataAccess.h"

fb::DataSet TYiZhuShuXieChaXun::YuShe(const QString &kemu) const
{
    // The parentheses around the OR matter: without them the DINGZHIKEMU test would apply to the
    // user's own rows only, and shared presets of every kind would come back.
    return dataaccess::query(dm, QStringLiteral("SELECT LIUSHUISN, DALEI, ZHONGLEI, XIAOLEI, NEIRONG FROM G_GERENDINGZHI_A1"
                                   " WHERE (GONGXIANG OR USERSN = :U) AND DINGZHIKEMU = :KEMU"
                                   " ORDER BY DALEI DESC, ZHONGLEI DESC, XIAOLEI DESC"),
                    {{QStringLiteral("U"), usersn}, {QStringLiteral("KEMU"), kemu}});
}

fb::DataSet TYiZhuShuXieChaXun::YanFang(bool zhongyao) const
{
    // Both subselects take the first line by ZUNEIPAIXUHAO, so their ORDER BY must stay the same
    // for dose and unit to come from one line. A recipe without lines is still listed, with both
    // values null.
    return dataaccess::query(dm,
        QStringLiteral("SELECT H.LIUSHUISN, H.YIZHUFENLEI, H.DALEI, H.ZHONGLEI, H.XIAOLEI, H.MINGCHENG, H.YONGFA,"
                       " (SELECT FIRST 1 B.YONGLIANG FROM G_GERENDINGZHI_A2_B2 B WHERE B.LIUSHUISN = H.LIUSHUISN"
                       "   ORDER BY B.ZUNEIPAIXUHAO) AS YONGLIANG,"
                       " (SELECT FIRST 1 B.DW FROM G_GERENDINGZHI_A2_B2 B WHERE B.LIUSHUISN = H.LIUSHUISN"
                       "   ORDER BY B.ZUNEIPAIXUHAO) AS DW"
                       " FROM G_GERENDINGZHI_A2_B1 H WHERE H.SHIFOUZHONGYAO = :ZY AND (H.GONGXIANG OR H.USERSN = :U)"
                       " ORDER BY H.YIZHUFENLEI, H.DALEI, H.ZHONGLEI, H.XIAOLEI, H.MINGCHENG"),
        {{QStringLiteral("U"), usersn}, {QStringLiteral("ZY"), zhongyao}});
}

fb::DataSet TYiZhuShuXieChaXun::YanFangXinXi(qint64 liushuisn) const
{
    return dataaccess::query(dm, QStringLiteral("SELECT MINGCHENG, YONGFA, BZXX, ZHUYISHIXIANG, SHIYONGZHENDUAN"
                                   " FROM G_GERENDINGZHI_A2_B1 WHERE LIUSHUISN = :SN"),
                    {{QStringLiteral("SN"), liushuisn}});
}

fb::DataSet TYiZhuShuXieChaXun::JinRiZhenDuan(qint64 bingrensn) const
{
    // Casting both sides to DATE drops the time of day, so a log of 08:15 still matches at 17:40
    // on the same day. Of several logs the highest MENZHENJILUSN wins; with none today the result
    // is empty.
    return dataaccess::query(dm, QStringLiteral("SELECT FIRST 1 MENZHENZHENDUAN, ICDBIANMA FROM G_MR_A1 WHERE BINGRENSN = :BR"
                                   " AND CAST(MENZHENSHIJIAN AS DATE) = CAST(FUN_NOW() AS DATE)"
                                   " ORDER BY MENZHENJILUSN DESC"),
                    {{QStringLiteral("BR"), bingrensn}});
}

fb::DataSet TYiZhuShuXieChaXun::JiWangYiZhu(qint64 bingrensn) const
{
    // The left join keeps an order whose writer has no user row; its USERNAME is then null.
    return dataaccess::query(dm, QStringLiteral("SELECT A.YIZHUSHIJIAN, U.USERNAME, A.LINCHUANGZHENDUAN, A.YIZHUJILUSN"
                                   " FROM G_YIZHU_A1 A LEFT JOIN G_AE01_A1 U ON U.USERSN = A.YIZHUZHESN"
                                   " WHERE A.BINGRENSN = :BR AND NOT A.SHIFOUDAIBAN ORDER BY A.YIZHUSHIJIAN DESC"),
                    {{QStringLiteral("BR"), bingrensn}});
}

fb::DataSet TYiZhuShuXieChaXun::JiWangYiZhuMingXi(qint64 yizhujilusn) const
{
    // This sort keeps lines of the same FENLEI and FENZUDADANHAO together, in their order within
    // the group.
    return dataaccess::query(dm, QStringLiteral("SELECT MC, YONGLIANG, DW, GG, DANJIA_K2, PINDU, TIANSHU, YONGFA FROM G_YIZHU_A2"
                                   " WHERE YIZHUJILUSN = :N ORDER BY FENLEI, FENZUDADANHAO, ZUNEIPAIXUHAO"),
                    {{QStringLiteral("N"), yizhujilusn}});
}

fb::DataSet TYiZhuShuXieChaXun::JiWangRiZhi(qint64 bingrensn) const
{
    // A.* passes on every column of the log, so a column added to the table arrives here too. The
    // ELSE branch also catches a null flag, which therefore reads as 西.
    return dataaccess::query(dm, QStringLiteral("SELECT A.*, CASE WHEN A.SHIFOUZHONGYI THEN '中' ELSE '西' END AS LEI,"
                                   " B.USERNAME AS SHUXIEZHE FROM G_MR_A1 A LEFT JOIN G_AE01_A1 B"
                                   " ON A.SHUXIEZHESN = B.USERSN WHERE A.BINGRENSN = :BR"
                                   " ORDER BY A.MENZHENSHIJIAN DESC"),
                    {{QStringLiteral("BR"), bingrensn}});
}

fb::DataSet TYiZhuShuXieChaXun::XiaoLeiBie() const
{
    return dataaccess::query(dm, QStringLiteral("SELECT LBSN, LBMC FROM G_3MLB ORDER BY LBMC ASC"));
}

fb::DataSet TYiZhuShuXieChaXun::ChangYongYiZhu() const
{
    // Each part goes through COALESCE because joining a null with || would make the whole text
    // null. Name 甲, dose 2, unit 片 and usage 口服 give "甲[2片]-- (口服)"; an item without lines shows
    // empty brackets. The join picks a single line by its MINGXIJILUSN, so an item with several
    // lines is still listed once.
    return dataaccess::query(dm,
        QStringLiteral("SELECT H.LIUSHUISN, H.YIZHUFENLEI, H.DALEI,"
                       " COALESCE(TRIM(H.MINGCHENG), '') || '[' || COALESCE(CAST(L.YONGLIANG AS VARCHAR(12)), '')"
                       " || COALESCE(TRIM(L.DW), '') || ']-- (' || COALESCE(TRIM(H.YONGFA), '') || ')' AS NEIRONG"
                       " FROM G_GERENDINGZHI_A2_B1 H LEFT JOIN G_GERENDINGZHI_A2_B2 L ON L.MINGXIJILUSN ="
                       "  (SELECT FIRST 1 B.MINGXIJILUSN FROM G_GERENDINGZHI_A2_B2 B WHERE B.LIUSHUISN = H.LIUSHUISN"
                       "   ORDER BY B.ZUNEIPAIXUHAO)"
                       " WHERE NOT H.SHIFOUZHONGYAO AND (H.GONGXIANG OR H.USERSN = :U)"
                       " ORDER BY H.YIZHUFENLEI, H.DALEI, H.MINGCHENG"),
        {{QStringLiteral("U"), usersn}});
}
