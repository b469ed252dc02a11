#include "UYiBaoJieSuanDanWeiHu.h"
#include "UYiBaoDuiZhangShuJu.h"

namespace {

const QString kYiChongZheng = QStringLiteral("该单据已经冲正，医保端清空了该单据信息，无需撤销操作!");

QString changedMeanwhile()
{
    return QStringLiteral("该结算单已被其他操作员冲正或撤销，本次未做任何修改，请重新查询!");
}

// The settlement's bill becomes a cash bill: the outside payer's share moves to the patient,
// who has paid the whole total. The bill itself stays. Only a bill still carrying this
// settlement is touched: a bill settled again since keeps its newer split.
void resetBill(TMyDataModule &dm, const QString &setl_id)
{
    const fb::DataSet row = dm.Query(
        QStringLiteral("SELECT SHOUFEIDANJUHAO, MEDFEE_SUMAMT FROM G_BA02_A2207A WHERE SETL_ID = :S"), {{"S", setl_id}});
    if (row.isEmpty())
        return;
    // XJ_A2K1 comes first: it adds the outside payer's share as it was before this update
    dm.Execute(QStringLiteral("UPDATE G_AE23_A1 SET XJ_A2K1 = COALESCE(XJ_A1K1, 0) + COALESCE(XJ_A2K1, 0), "
                              "YBJK_PSN_NO = NULL, YBJK_SETL_ID = NULL, YBJK_PSN_CERT_TYPE = NULL, YBJK_CERTNO = NULL, "
                              "YBJK_PSN_NAME = NULL, YBJK_MDTRT_ID = NULL, FUKUAN_A1 = '无第三方支付', XJ_A1K1 = 0, "
                              "XJ_A1K2 = 0, XJ_A2K2 = :TOTAL, XJ_A2K3 = :TOTAL "
                              "WHERE SHOUFEIDANJUHAO = :B AND (YBJK_SETL_ID IS NULL OR YBJK_SETL_ID = :S)"),
               {{"TOTAL", row.value(0, 1)}, {"B", row.value(0, 0)}, {"S", setl_id}});
}

// A settlement inside a clearing application that is not revoked, or inside a reconciliation
// whose payment is registered, is not reversed: the fund has counted it, only a cancellation
// ("医保撤单退费") is deducted later. Both the window's pre-check and the operation go through
// here.
QString qingSuanJuJue(TMyDataModule &dm, const QString &setl_id)
{
    QString why;
    return YiBaoJieSuan_YiRuQingSuan(dm, setl_id, why) ? why : QString();
}

} // namespace

TJieSuanDanZhuangTai YiBaoJieSuanDan_ZhuangTai(TMyDataModule &dm, const QString &setl_id)
{
    const fb::DataSet ds =
        dm.Query(QStringLiteral("SELECT CHONGZHENG_SHIFOUCHONGZHENG, SHIFOUCHEXIAO FROM G_BA02_A2207A WHERE SETL_ID = :S"),
                 {{"S", setl_id.trimmed()}});
    if (ds.isEmpty())
        return TJieSuanDanZhuangTai::BuCunZai;
    if (ds.value(0, 0).toBool())
        return TJieSuanDanZhuangTai::YiChongZheng;
    if (ds.value(0, 1).toBool())
        return TJieSuanDanZhuangTai::YiCheXiao;
    return TJieSuanDanZhuangTai::ZhengChang;
}

QString YiBaoJieSuanDan_ChongZhengJuJue(TMyDataModule &dm, const QString &setl_id)
{
    switch (YiBaoJieSuanDan_ZhuangTai(dm, setl_id)) {
    case TJieSuanDanZhuangTai::BuCunZai:
        return QStringLiteral("没有找到该结算单，请重新查询!");
    case TJieSuanDanZhuangTai::YiChongZheng:
        return kYiChongZheng;
    case TJieSuanDanZhuangTai::YiCheXiao:
        return QStringLiteral("该单据已经撤销，不能进行冲正!");
    case TJieSuanDanZhuangTai::ZhengChang:
        break;
    }
    return qingSuanJuJue(dm, setl_id.trimmed());
}

QString YiBaoJieSuanDan_CheXiaoJuJue(TMyDataModule &dm, const QString &setl_id)
{
    switch (YiBaoJieSuanDan_ZhuangTai(dm, setl_id)) {
    case TJieSuanDanZhuangTai::BuCunZai:
        return QStringLiteral("没有找到该结算单，请重新查询!");
    case TJieSuanDanZhuangTai::YiChongZheng:
        return kYiChongZheng;
    case TJieSuanDanZhuangTai::YiCheXiao:
        return QStringLiteral("该单据已经撤销，不能多次撤销!");
    case TJieSuanDanZhuangTai::ZhengChang:
        break;
    }
    return QString();
}

bool YiBaoJieSuanDan_ChongZheng(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &setl_id,
                                QString &error)
{
    error.clear();
    const QString s = setl_id.trimmed();
    const qint64 usersn = usd.UserSN;
    return dm.RunOperation(
        [&] {
            dm.RequireRight(usd, Right::InsuranceSettlementReversal);
            const QString why = qingSuanJuJue(dm, s);
            if (!why.isEmpty())
                throw OperationError(why);
            const qint64 n = dm.Execute(
                QStringLiteral("UPDATE G_BA02_A2207A SET CHONGZHENG_SHIFOUCHONGZHENG = TRUE, "
                               "CHONGZHENG_CHONGZHENGSHIJIAN = FUN_NOW(), CHONGZHENG_CHONGZHENGZHESN = :U, "
                               "R_LASTMODIFYTIME = FUN_NOW() WHERE SETL_ID = :S AND "
                               "CHONGZHENG_SHIFOUCHONGZHENG IS NOT TRUE AND SHIFOUCHEXIAO IS NOT TRUE"),
                {{"U", usersn}, {"S", s}});
            TMyDataModule::ExpectRows(n, 1, changedMeanwhile());
            resetBill(dm, s);
        },
        &error);
}

bool YiBaoJieSuanDan_CheXiao(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &setl_id,
                             const QString &chexiao_setl_id, QString &error)
{
    error.clear();
    const QString s = setl_id.trimmed();
    return dm.RunOperation(
        [&] {
            dm.RequireRight(usd, Right::InsuranceSettlementReversal);
            const qint64 n = dm.Execute(
                QStringLiteral("UPDATE G_BA02_A2207A SET SHIFOUCHEXIAO = TRUE, CHEXIAOSHIJIAN = FUN_NOW(), "
                               "CHEXIAO_SETL_ID = :C, R_LASTMODIFYTIME = FUN_NOW() WHERE SETL_ID = :S AND "
                               "SHIFOUCHEXIAO IS NOT TRUE AND CHONGZHENG_SHIFOUCHONGZHENG IS NOT TRUE"),
                {{"C", chexiao_setl_id.trimmed()}, {"S", s}});
            TMyDataModule::ExpectRows(n, 1, changedMeanwhile());
            resetBill(dm, s);
        },
        &error);
}
