/*
 * Prints a goods receipt from three reads with the same key: the head, the total over the lines,
 * and the lines themselves. Because the head is read on its own, a receipt without lines is still
 * found and prints, unlike a query that joins head and lines. DaYinShuJu merges the total into the
 * head values and leaves the filling and printing to TianChongBingDaYin; design mode uses a dummy
 * receipt number instead.
 */
#include "UFrame_PRN_RUKUDAN.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using F = fb::FieldType;

QString TFrame_PRN_RUKUDAN::DaYinLeiBie() const
{
    return QStringLiteral("进货入库单");
}

const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_RUKUDAN::TouZiDuan() const
{
    // RUKUZONGJINE is not a column of the head query; DaYinShuJu computes it and inserts it under
    // this name.
    static const QVector<TZiDuan> fields{
        {"RUKUDANJUHAO", F::BigInt, 0, "RUKUDANJUHAO=进货单据号"},
        {"RUKULEIXING", F::String, 50, "RUKULEIXING=进货类型"},
        {"RUKUSHIJIAN", F::Timestamp, 0, "RUKUSHIJIAN=进货时间"},
        {"RUKUYUAN", F::String, 50, "RUKUYUAN=进货操作员"},
        {"RUKUZONGJINE", F::Decimal, 0, "RUKUZONGJINE=进货总金额"},
        {"GONGHUOSHANGMINGCHENG", F::String, 100, "GONGHUOSHANGMINGCHENG=供货商名称"},
        {"DENGJISHIJIAN", F::Timestamp, 0, "DENGJISHIJIAN=登记时间"},
    };
    return fields;
}

const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_RUKUDAN::MingXiZiDuan() const
{
    static const QVector<TZiDuan> fields{
        {"MLSN", F::BigInt, 0, "MLSN=目录ID"},
        {"LB_3MDLB", F::String, 50, "LB_3MDLB=大类别"},
        {"MC", F::String, 100, "MC=名称"},
        {"GG", F::String, 50, "GG=规格"},
        {"DW", F::String, 50, "DW=单位"},
        {"JX", F::String, 50, "JX=剂型"},
        {"RUKUSHULIANG", F::BigInt, 0, "RUKUSHULIANG=进货数量"},
        {"DJ_JJ", F::Decimal, 0, "DJ_JJ=进货价"},
        {"DJ_SJ", F::Decimal, 0, "DJ_SJ=销售价"},
        {"CHANPINPIHAO", F::String, 100, "CHANPINPIHAO=批号"},
        {"SHENGCHANRIQI", F::Date, 0, "SHENGCHANRIQI=生产日期"},
        {"YOUXIAORIQI", F::Date, 0, "YOUXIAORIQI=有效期"},
        {"SCDWDZ", F::String, 50, "SCDWDZ=生产单位地址"},
        {"YBJKBM", F::String, 255, "YBJKBM=医保目录编码"},
    };
    return fields;
}

bool TFrame_PRN_RUKUDAN::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &)
{
    TMyDataModule &dm = *MyDataModule();
    const fb::Params key{{"RUKUDANJUHAO", dayin_danjuhao}};
    const fb::DataSet head = dataaccess::query(dm,
        QStringLiteral("SELECT A.RUKUDANJUHAO, A.RUKUDANLEIXING AS RUKULEIXING, A.RUKUSHIJIAN, U.USERNAME AS RUKUYUAN, "
                       "G.MINGCHENG AS GONGHUOSHANGMINGCHENG, A.DENGJISHIJIAN FROM G_KC_R1 A "
                       "LEFT JOIN G_AE01_A1 U ON U.USERSN = A.CAOZUOYUANSN "
                       "LEFT JOIN G_GONGHUOSHANG G ON G.GONGHUOSHANGSN = A.GONGHUOSHANGSN "
                       "WHERE A.RUKUDANJUHAO = :RUKUDANJUHAO"),
        key);
    if (head.isEmpty())
        return false;
    // The total is added after this read so that it takes its place under RUKUZONGJINE. It sums
    // purchase price times quantity: 10 at 2.50 and 4 at 5.00 give 45.00.
    QHash<QString, QVariant> values = DuHang(head, 0, TouZiDuan());
    // an empty receipt sums to nothing: it prints as 0
    values.insert(QStringLiteral("RUKUZONGJINE"),
                  QVariant::fromValue(dataaccess::lookupSingleton(dm,
                                            QStringLiteral("SELECT COALESCE(SUM(JJ * RUKUSHULIANG), 0) FROM G_KC_R2 "
                                                           "WHERE RUKUDANJUHAO = :RUKUDANJUHAO"),
                                            QStringLiteral("DECIMAL"), key)
                                        .asDecimal()));
    // JJ and SJ are renamed to match the names in MingXiZiDuan. The LEFT JOIN keeps a line whose
    // item is missing from G_3MMX, so the printed lines still account for the whole total.
    const fb::DataSet lines = dataaccess::query(dm,
        QStringLiteral("SELECT B.MLSN, M.LB_3MDLB, B.MC, B.GG, B.DW, M.JX, B.RUKUSHULIANG, B.JJ AS DJ_JJ, B.SJ AS DJ_SJ, "
                       "B.CHANPINPIHAO, B.SHENGCHANRIQI, B.YOUXIAORIQI, M.SCDWDZ, M.YBJKBM FROM G_KC_R2 B "
                       "LEFT JOIN G_3MMX M ON M.MLSN = B.MLSN WHERE B.RUKUDANJUHAO = :RUKUDANJUHAO "
                       "ORDER BY B.MINGXIJILUSN"),
        key);
    return TianChongBingDaYin(usd, values, lines);
}

void TFrame_PRN_RUKUDAN::SheJiMoNiZhi()
{
    // Row 0 exists by now, since SheJiDaYinMuBan appends it before calling this method.
    FR_MT_A.setValue(0, "RUKUDANJUHAO", qint64(-1));
}
