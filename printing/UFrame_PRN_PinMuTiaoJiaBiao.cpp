/*
 * Prints a price change from one joined query that returns the document head repeated beside each
 * re-priced item. DaYinShuJu builds the head from the first row and passes the same data set on as
 * the lines, leaving the filling and printing to TianChongBingDaYin.
 */
#include "UFrame_PRN_PinMuTiaoJiaBiao.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using F = fb::FieldType;

QString TFrame_PRN_PinMuTiaoJiaBiao::DaYinLeiBie() const
{
    return QStringLiteral("药材调价单");
}

const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_PinMuTiaoJiaBiao::TouZiDuan() const
{
    static const QVector<TZiDuan> fields{
        {"TIAOJIADANJUHAO", F::BigInt, 0, "TIAOJIADANJUHAO=调价单据号"},
        {"TIAOJIASHIJIAN", F::Timestamp, 0, "TIAOJIASHIJIAN=调价时间"},
        {"TIAOJIACAOZUOYUAN", F::String, 50, "TIAOJIACAOZUOYUAN=调价操作员"},
        {"BEIZHUXINXI", F::String, 100, "BEIZHUXINXI=调价单备注"},
    };
    return fields;
}

const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_PinMuTiaoJiaBiao::MingXiZiDuan() const
{
    // LB_3MDLB, JX and SCDWDZ come from G_3MMX through a LEFT JOIN, so an item missing there still
    // prints, with these left empty. MINGXIJILUSN, which also sets the line order, has no alias
    // and is not bound.
    static const QVector<TZiDuan> fields{
        {"MLSN", F::BigInt, 0, "MLSN=目录ID"},
        {"LB_3MDLB", F::String, 50, "LB_3MDLB=大类别"},
        {"MC", F::String, 100, "MC=名称"},
        {"GG", F::String, 50, "GG=规格"},
        {"DW", F::String, 50, "DW=单位"},
        {"JX", F::String, 50, "JX=剂型"},
        {"SCDWDZ", F::String, 50, "SCDWDZ=生产单位地址"},
        {"DJ1", F::Decimal, 0, "DJ1=调价前单价"},
        {"DJ2", F::Decimal, 0, "DJ2=调价后单价"},
        {"BZXX", F::String, 100, "BZXX=项目备注"},
        {"MINGXIJILUSN", F::BigInt, 0, nullptr},
    };
    return fields;
}

bool TFrame_PRN_PinMuTiaoJiaBiao::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao,
                                             const QList<TValue> &)
{
    // head and lines in one read: a document without lines counts as not found
    const fb::DataSet ds = dataaccess::query(*MyDataModule(),
        QStringLiteral("SELECT A.TIAOJIADANJUHAO, A.TIAOJIASHIJIAN, U.USERNAME AS TIAOJIACAOZUOYUAN, "
                       "A.BEIZHUXINXI AS DANJUBEIZHU, B.MLSN, M.LB_3MDLB, B.MC, B.GG, B.DW, M.JX, M.SCDWDZ, B.DJ1, B.DJ2, "
                       "B.BZXX, B.MINGXIJILUSN FROM G_KC_T1 A "
                       "INNER JOIN G_KC_T2 B ON B.TIAOJIADANJUHAO = A.TIAOJIADANJUHAO "
                       "LEFT JOIN G_AE01_A1 U ON U.USERSN = A.CAOZUOYUANSN LEFT JOIN G_3MMX M ON M.MLSN = B.MLSN "
                       "WHERE A.TIAOJIADANJUHAO = :TIAOJIADANJUHAO ORDER BY B.MINGXIJILUSN"),
        {{"TIAOJIADANJUHAO", dayin_danjuhao}});
    if (ds.isEmpty())
        return false;
    QHash<QString, QVariant> head = DuHang(ds, 0, TouZiDuan());
    // The line remark is selected as BZXX, so the result has no BEIZHUXINXI column. The document
    // remark arrives as DANJUBEIZHU and is put under the head's field name here, trimmed.
    head.insert(QStringLiteral("BEIZHUXINXI"), ds.value(0, QStringLiteral("DANJUBEIZHU")).toString().trimmed());
    return TianChongBingDaYin(usd, head, ds);
}
