// Outpatient orders: headers in G_YIZHU_A1, lines in G_YIZHU_A2, deleted orders archived in
// G_YIZHU_A1T2 / G_YIZHU_A2T2. Charging marks a header SHOUFEIBIAOZHI; a charged order is
// never overwritten, pushed or deleted, and every such write repeats that guard itself.
#include "UMainDataModule.h"
#include "UMainDataModule_ClinicalCommon.h"

using namespace clinicalops;

namespace {

const QString kHerbal = QStringLiteral("草药");

const QString kLineColumns = QStringLiteral(
    "YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU, LINCHUANGYONGLIANG, YONGFA,"
    " FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN, YPSFJY, YBLB,"
    " DANJIA_K1, DANJIA_K2, PEIYAO_KELI_XUHAO, R_GUID, R_LASTMODIFYTIME");

const QString kHeaderColumns = QStringLiteral(
    "YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, YONGYAOYIZHU, LINCHUANGZHENDUAN, ICDBIANMA, YONGYAOLEIXING,"
    " SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, SHIFOUDAIBAN, JC_SHENQINGDAN_BINGSHIZHAIYAO, KESHISN, PEIYAO_KELI_YONGFA,"
    " PEIYAO_KELI_FUSHU, PEIYAO_KELI_DAISHU, PEIYAO_KELI_DANJIJIAGE, PEIYAO_KELI_XIANGMUSHULIANG, R_GUID,"
    " R_LASTMODIFYTIME");

const QString kChargedText = QStringLiteral("当前门诊医嘱已经收费，不能删除。如果需要删除，请先退费后再删除!");

} // namespace

bool TMyDataModule::MenZhenYiZhu_ZengJiaHuoFuGai(const TmyUserSecurityData &usd, qint64 yizhujilusn, qint64 yizhuzhesn,
                                                 qint64 bingrensn, const QDateTime &yizhushijian,
                                                 const QString &yongyaoyizhu, const QString &linchuangzhenduan,
                                                 const QString &icdbianma, const QString &yongyaoleixing,
                                                 bool SHIFOUDAIBAN, const TYiZhuMingXiList &shujubiao)
{
    const fb::Params key{{QStringLiteral("N"), yizhujilusn}};
    return RunOperation([&] {
        // a deleted order's number is never written again
        if (Query(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1T2 WHERE YIZHUJILUSN = :N"), key).value(0, 0).toLongLong()
            >= 1)
            throw OperationError(QStringLiteral("该门诊医嘱已删除,不能再存盘"));
        const bool exists =
            Query(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"), key).value(0, 0).toLongLong() > 0;
        if (exists) {
            // charged meanwhile at the cashier: no row changes and the save fails
            ExpectRows(Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET YIZHUZHESN = :YS, YIZHUSHIJIAN = :SJ,"
                                              " YONGYAOYIZHU = :YYYZ, LINCHUANGZHENDUAN = :ZD, YONGYAOLEIXING = :LX,"
                                              " SHIFOUDAIBAN = :DB, ICDBIANMA = :ICD, KESHISN = :KS,"
                                              " R_LASTMODIFYTIME = FUN_NOW()"
                                              " WHERE YIZHUJILUSN = :N AND NOT SHOUFEIBIAOZHI"),
                               {{QStringLiteral("N"), yizhujilusn},
                                {QStringLiteral("YS"), yizhuzhesn},
                                {QStringLiteral("SJ"), dateTimeOrNull(yizhushijian)},
                                {QStringLiteral("YYYZ"), trimEnd(yongyaoyizhu)},
                                {QStringLiteral("ZD"), linchuangzhenduan.trimmed()},
                                {QStringLiteral("LX"), yongyaoleixing},
                                {QStringLiteral("DB"), SHIFOUDAIBAN},
                                {QStringLiteral("ICD"), icdbianma.trimmed()},
                                {QStringLiteral("KS"), usd.UserDeptSN}}),
                       1);
            Execute(QStringLiteral("DELETE FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N"), key);
        } else {
            ExpectRows(Execute(QStringLiteral("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN,"
                                              " YONGYAOYIZHU, LINCHUANGZHENDUAN, YONGYAOLEIXING, ICDBIANMA, SHIFOUDAIBAN,"
                                              " SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, JC_SHENQINGDAN_BINGSHIZHAIYAO, KESHISN,"
                                              " R_GUID, R_LASTMODIFYTIME)"
                                              " VALUES (:N, :BR, :YS, :SJ, :YYYZ, :ZD, :LX, :ICD, :DB, FALSE, -1, NULL,"
                                              " :KS, FUN_GENUUID_D(), FUN_NOW())"),
                               {{QStringLiteral("N"), yizhujilusn},
                                {QStringLiteral("BR"), bingrensn},
                                {QStringLiteral("YS"), yizhuzhesn},
                                {QStringLiteral("SJ"), dateTimeOrNull(yizhushijian)},
                                {QStringLiteral("YYYZ"), yongyaoyizhu.trimmed()},
                                {QStringLiteral("ZD"), linchuangzhenduan.trimmed()},
                                {QStringLiteral("LX"), yongyaoleixing.trimmed()},
                                {QStringLiteral("ICD"), icdbianma.trimmed()},
                                {QStringLiteral("DB"), SHIFOUDAIBAN},
                                {QStringLiteral("KS"), usd.UserDeptSN}}),
                       1);
        }

        for (const _YiZhuMingXiRec &l : shujubiao) {
            Execute(QStringLiteral("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI,"
                                   " YONGLIANG, PINDU, TIANSHU, LINCHUANGYONGLIANG, YONGFA, FENZUDADANHAO, ZUNEIPAIXUHAO,"
                                   " SHIFOUZIBEI, CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN, YPSFJY, YBLB,"
                                   " DANJIA_K1, DANJIA_K2, R_GUID, R_LASTMODIFYTIME)"
                                   " VALUES (:N, :ID, :MLSN, :MC, :GG, :DW, :FL, :YL, :PD, :TS, :LCYL, :YF, :FZ, :PX,"
                                   " :ZB, :PZ, :ZDAN, :ZDLX, :JY, :YBLB, :K1, :K2, FUN_GENUUID_D(), FUN_NOW())"),
                    {{QStringLiteral("N"), yizhujilusn},
                     {QStringLiteral("ID"), l.MINGXIJILUSN},
                     {QStringLiteral("MLSN"), l.MLSN},
                     {QStringLiteral("MC"), l.MC.trimmed()},
                     {QStringLiteral("GG"), l.GG.trimmed()},
                     {QStringLiteral("DW"), l.DW.trimmed()},
                     {QStringLiteral("FL"), l.FENLEI.trimmed()},
                     {QStringLiteral("YL"), l.YONGLIANG},
                     {QStringLiteral("PD"), l.PINDU},
                     {QStringLiteral("TS"), l.TIANSHU},
                     {QStringLiteral("LCYL"), l.LINCHUANGYONGLIANG.trimmed()},
                     {QStringLiteral("YF"), l.YONGFA.trimmed()},
                     {QStringLiteral("FZ"), l.FENZUDADANHAO},
                     {QStringLiteral("PX"), l.ZUNEIPAIXUHAO},
                     {QStringLiteral("ZB"), l.SHIFOUZIBEI},
                     {QStringLiteral("PZ"), l.CAOYAOPAOZHI.trimmed()},
                     {QStringLiteral("ZDAN"), l.SHIFOUZHENGDAN},
                     {QStringLiteral("ZDLX"), l.ZHENGDANLEIXINGSN},
                     {QStringLiteral("JY"), l.YPSFJY},
                     {QStringLiteral("YBLB"), l.YBLB.trimmed()},
                     {QStringLiteral("K1"), dec(l.DANJIA_K1)},
                     {QStringLiteral("K2"), dec(l.DANJIA_K2)}});
        }

        MenZhenYiZhu_GengXinKeLiPeiYaoXinXi(usd, yizhujilusn);
        Execute(QStringLiteral("UPDATE G_JCXXB SET ZUIJINJIUZHENSHIJIAN = FUN_NOW() WHERE AAC001 = :BR"),
                {{QStringLiteral("BR"), bingrensn}});
    });
}

void TMyDataModule::MenZhenYiZhu_GengXinKeLiPeiYaoXinXi(const TmyUserSecurityData &, qint64 yizhujilusn)
{
    // Its own savepoint inside the caller's transaction: a failure here undoes only the
    // granule data, never the order save around it.
    RunOperation([&] {
        const fb::Params key{{QStringLiteral("N"), yizhujilusn}, {QStringLiteral("CY"), kHerbal}};
        Execute(QStringLiteral("UPDATE G_YIZHU_A2 SET PEIYAO_KELI_XUHAO = NULL WHERE YIZHUJILUSN = :N AND FENLEI = :CY"),
                key);
        const fb::DataSet herbs = Query(QStringLiteral("SELECT MINGXIJILUSN, YONGLIANG, PINDU, TIANSHU, YONGFA, DANJIA_K2"
                                                       " FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N AND FENLEI = :CY"
                                                       " AND NOT SHIFOUZIBEI ORDER BY ZUNEIPAIXUHAO ASC, MINGXIJILUSN ASC"),
                                        key);
        Decimal dosePrice;
        QVariant days;
        QVariant usage;
        for (int i = 0; i < herbs.rowCount(); ++i) {
            Execute(QStringLiteral("UPDATE G_YIZHU_A2 SET PEIYAO_KELI_XUHAO = :XH WHERE MINGXIJILUSN = :ID"
                                   " AND NOT SHIFOUZIBEI"),
                    {{QStringLiteral("XH"), i + 1}, {QStringLiteral("ID"), herbs.value(i, 0)}});
            const Decimal price = TValue::fromVariant(herbs.value(i, 5)).asDecimal();
            const qint64 perDose = herbs.value(i, 2).toLongLong() * herbs.value(i, 1).toLongLong();
            dosePrice += price * Decimal::fromInt(perDose);
            days = herbs.value(i, 3);
            usage = herbs.value(i, 4);
        }
        if (herbs.rowCount() > 0)
            Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET PEIYAO_KELI_YONGFA = :YF, PEIYAO_KELI_FUSHU = :FS,"
                                   " PEIYAO_KELI_DAISHU = 1, PEIYAO_KELI_DANJIJIAGE = :DJ,"
                                   " PEIYAO_KELI_XIANGMUSHULIANG = :SL WHERE YIZHUJILUSN = :N"),
                    {{QStringLiteral("YF"), usage},
                     {QStringLiteral("FS"), days},
                     {QStringLiteral("DJ"), dec(dosePrice)},
                     {QStringLiteral("SL"), herbs.rowCount()},
                     {QStringLiteral("N"), yizhujilusn}});
        else
            Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET PEIYAO_KELI_YONGFA = NULL, PEIYAO_KELI_FUSHU = NULL,"
                                   " PEIYAO_KELI_DAISHU = NULL, PEIYAO_KELI_DANJIJIAGE = NULL,"
                                   " PEIYAO_KELI_XIANGMUSHULIANG = NULL WHERE YIZHUJILUSN = :N"),
                    {{QStringLiteral("N"), yizhujilusn}});
    });
}

bool TMyDataModule::MenZhenYiZhu_KeLong(const TmyUserSecurityData &usd, qint64 old_yizhujilusn, qint64 new_yizhujilusn,
                                        qint64 bingrensn, bool shifouyuanjia)
{
    return RunOperation([&] {
        // Lines of withdrawn items are left out. The copies draw their new ids in the source
        // lines' order, so they keep their order within the order.
        Execute(QStringLiteral("INSERT INTO G_YIZHU_A2 (") + kLineColumns +
                    QStringLiteral(") SELECT :NEW, NEXT VALUE FOR SEQ_KB02, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU,"
                                   " TIANSHU, LINCHUANGYONGLIANG, YONGFA, FENZUDADANHAO, NEXT VALUE FOR SEQ_KB02,"
                                   " SHIFOUZIBEI, CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN, YPSFJY, YBLB,"
                                   " DANJIA_K1, DANJIA_K2, PEIYAO_KELI_XUHAO, FUN_GENUUID_D(), FUN_NOW()"
                                   " FROM (SELECT A.MLSN, A.MC, A.GG, A.DW, A.FENLEI, A.YONGLIANG, A.PINDU, A.TIANSHU,"
                                   "   A.LINCHUANGYONGLIANG, A.YONGFA, A.FENZUDADANHAO, A.SHIFOUZIBEI, A.CAOYAOPAOZHI,"
                                   "   A.SHIFOUZHENGDAN, A.ZHENGDANLEIXINGSN, COALESCE(M.YPSFJY, FALSE) AS YPSFJY, M.YBLB,"
                                   "   CASE WHEN CAST(:YJ AS BOOLEAN) THEN A.DANJIA_K1 ELSE M.DJ_SJ END AS DANJIA_K1,"
                                   "   CASE WHEN CAST(:YJ AS BOOLEAN) THEN A.DANJIA_K2 ELSE M.DJ_SJ END AS DANJIA_K2,"
                                   "   A.PEIYAO_KELI_XUHAO"
                                   "   FROM G_YIZHU_A2 A JOIN G_3MMX M ON M.MLSN = A.MLSN"
                                   "   WHERE A.YIZHUJILUSN = :OLD AND NOT COALESCE(M.ISLOCKED, FALSE)"
                                   "   ORDER BY A.ZUNEIPAIXUHAO, A.MINGXIJILUSN)"),
                {{QStringLiteral("NEW"), new_yizhujilusn},
                 {QStringLiteral("OLD"), old_yizhujilusn},
                 {QStringLiteral("YJ"), shifouyuanjia}});
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_YIZHU_A1 (") + kHeaderColumns +
                               QStringLiteral(") SELECT :NEW, BINGRENSN, :U, FUN_NOW(), YONGYAOYIZHU, LINCHUANGZHENDUAN,"
                                              " ICDBIANMA, YONGYAOLEIXING, FALSE, -1, FALSE,"
                                              " JC_SHENQINGDAN_BINGSHIZHAIYAO, KESHISN, PEIYAO_KELI_YONGFA,"
                                              " PEIYAO_KELI_FUSHU, PEIYAO_KELI_DAISHU, PEIYAO_KELI_DANJIJIAGE,"
                                              " PEIYAO_KELI_XIANGMUSHULIANG, FUN_GENUUID_D(), FUN_NOW()"
                                              " FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :OLD"),
                           {{QStringLiteral("NEW"), new_yizhujilusn},
                            {QStringLiteral("OLD"), old_yizhujilusn},
                            {QStringLiteral("U"), usd.UserSN}}),
                   1);
        Execute(QStringLiteral("UPDATE G_JCXXB SET ZUIJINJIUZHENSHIJIAN = FUN_NOW() WHERE AAC001 = :BR"),
                {{QStringLiteral("BR"), bingrensn}});
    });
}

bool TMyDataModule::MenZhenYiZhu_ShanChu(const TmyUserSecurityData &usd, qint64 yizhujilusn,
                                         const QString &shanchubeizhuxinxi)
{
    const fb::Params key{{QStringLiteral("N"), yizhujilusn}};
    QString error;
    const bool ok = RunOperation(
        [&] {
            QString copy = kHeaderColumns;
            copy.replace(QStringLiteral("R_LASTMODIFYTIME"), QStringLiteral("FUN_NOW()"));
            Execute(QStringLiteral("INSERT INTO G_YIZHU_A1T2 (") + kHeaderColumns +
                        QStringLiteral(", CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAOBEIZHUXINXI) SELECT ") + copy +
                        QStringLiteral(", FUN_NOW(), :U, :BZ FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"
                                       " AND NOT SHOUFEIBIAOZHI"),
                    {{QStringLiteral("N"), yizhujilusn},
                     {QStringLiteral("U"), usd.UserSN},
                     {QStringLiteral("BZ"), shanchubeizhuxinxi}});
            Execute(QStringLiteral("INSERT INTO G_YIZHU_A2T2 (") + kLineColumns + QStringLiteral(") SELECT ") +
                        kLineColumns + QStringLiteral(" FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N"),
                    key);
            ExpectRows(APPExeDelUpdSQLWithouParam(
                           QStringLiteral("DELETE FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N AND NOT SHOUFEIBIAOZHI"), key),
                       1, kChargedText);
            Execute(QStringLiteral("DELETE FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N"), key);
            const fb::DataSet items =
                Query(QStringLiteral("SELECT DANJUHAO FROM G_DAIBAN_A1 WHERE LEIXING = :LX AND GUANLIANDANJUHAO = :N"),
                      {{QStringLiteral("LX"), QStringLiteral("门诊医嘱")}, {QStringLiteral("N"), yizhujilusn}});
            for (int i = 0; i < items.rowCount(); ++i)
                if (!DaiBan_CheXiao(items.value(i, 0).toLongLong(), usd))
                    throw OperationError(QStringLiteral("Error Message"));
        },
        &error);
    // the order list shows the reason, so a failure travels as an error, never as false
    if (!ok)
        throw OperationError(error);
    return true;
}

bool TMyDataModule::MenZhenYiZhu_SheZhiDaiBanZhuangTai(const TmyUserSecurityData &usd, qint64 yizhujilusn)
{
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET SHIFOUDAIBAN = TRUE, R_LASTMODIFYTIME = FUN_NOW()"
                                          " WHERE YIZHUJILUSN = :N AND NOT SHOUFEIBIAOZHI AND NOT SHIFOUDAIBAN"
                                          " AND YIZHUZHESN = :U"),
                           {{QStringLiteral("N"), yizhujilusn}, {QStringLiteral("U"), usd.UserSN}}),
                   1);
    });
}

bool TMyDataModule::MenZhenYiZhu_GengXinJianChaHuaYan_BingShiZhaiYao(const TmyUserSecurityData &, qint64 yizhujilusn,
                                                                     const QString &bingshizhaiyao)
{
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET JC_SHENQINGDAN_BINGSHIZHAIYAO = :ZY,"
                                          " R_LASTMODIFYTIME = FUN_NOW() WHERE YIZHUJILUSN = :N"),
                           {{QStringLiteral("ZY"), trimEnd(bingshizhaiyao)}, {QStringLiteral("N"), yizhujilusn}}),
                   1);
    });
}
