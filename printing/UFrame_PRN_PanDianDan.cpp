/*
 * Prints a stock-take from one joined query whose rows carry the head columns next to those of a
 * counted batch. DaYinShuJu takes the head from the first row, hands the whole result to
 * TianChongBingDaYin as the lines, and adds the one line value that needs computing outside the
 * SQL. The two field lists decide what is picked from the shared rows, so their names have to
 * agree with the column aliases of the query.
 */
#include "UFrame_PRN_PanDianDan.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using F = fb::FieldType;

QString TFrame_PRN_PanDianDan::DaYinLeiBie() const
{
    return QStringLiteral("库存盘点表");
}

const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_PanDianDan::TouZiDuan() const
{
    static const QVector<TZiDuan> fields{
        {"PANDIANDANJUHAO", F::BigInt, 0, "PANDIANDANJUHAO=盘点单据号"},
        {"PANDIANSHIJIAN", F::Timestamp, 0, "PANDIANSHIJIAN=盘点时间"},
        {"CAOZUOYUAN", F::String, 50, "CAOZUOYUAN=盘点操作员"},
        {"BEIZHUXINXI", F::String, 100, "BEIZHUXINXI=单据备注"},
    };
    return fields;
}

const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_PanDianDan::MingXiZiDuan() const
{
    // YPSFJY is the one name here that the query does not return; the callback in DaYinShuJu
    // supplies it. The last two fields have a null alias, so they are filled but left out of the
    // binding.
    static const QVector<TZiDuan> fields{
        {"MINGXIJILUSN", F::BigInt, 0, "MINGXIJILUSN=流水号"},
        {"DJ_JJ", F::Decimal, 0, "DJ_JJ=进价"},
        {"DJ_SJ", F::Decimal, 0, "DJ_SJ=售价"},
        {"MLSN", F::BigInt, 0, "MLSN=目录ID"},
        {"MC", F::String, 100, "MC=名称"},
        {"GG", F::String, 50, "GG=规格"},
        {"DW", F::String, 50, "DW=单位"},
        {"YPSFJY", F::String, 10, "YPSFJY=药品是否基药"},
        {"YBLB", F::String, 10, "YBLB=医保类别"},
        {"SL_ZHANGMIAN", F::BigInt, 0, "SL_ZHANGMIAN=账面数量"},
        {"SL_SHIJI", F::BigInt, 0, "SL_SHIJI=实际数量"},
        {"YINGKUILEIXING", F::String, 50, "YINGKUILEIXING=盈亏"},
        {"YINGKUISHULIANG", F::BigInt, 0, "YINGKUISHULIANG=盈亏数量"},
        {"YINGKUIYUANYIN", F::String, 100, "YINGKUIYUANYIN=盈亏原因"},
        {"JINJIA_YINGKUIJINE", F::Decimal, 0, "JINJIA_YINGKUIJINE=按进价盈亏金额"},
        {"SHOUJIA_YINGKUIJINE", F::Decimal, 0, "SHOUJIA_YINGKUIJINE=按售价盈亏金额"},
        {"BEIZHUXINXI", F::String, 100, "BEIZHUXINXI=品目备注"},
        {"SCDWDZ", F::String, 50, "SCDWDZ=生产单位地址"},
        {"JX", F::String, 50, "JX=剂型"},
        {"CHANPINPIHAO", F::String, 100, "CHANPINPIHAO=产品批号"},
        {"SHENGCHANRIQI", F::Date, 0, "SHENGCHANRIQI=生产日期"},
        {"YOUXIAORIQI", F::Date, 0, "YOUXIAORIQI=有效日期"},
        {"GongHuoShangMingCheng", F::String, 100, "GongHuoShangMingCheng=供货商名称"},
        {"PANDIANDANJUHAO", F::BigInt, 0, nullptr},
        {"LB_3MDLB", F::String, 50, nullptr},
    };
    return fields;
}

// Gain and loss are worked out in the SQL as counted minus book quantity, so a loss is negative.
// With 10 on the books, 8 counted and a DJ_JJ of 2.50, YINGKUISHULIANG is -2 and
// JINJIA_YINGKUIJINE is -5.00. The kind in YINGKUILEIXING is printed as stored, not derived from
// the sign.
bool TFrame_PRN_PanDianDan::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &)
{
    // head and lines in one read: a stock-take without lines counts as not found
    const fb::DataSet ds = dataaccess::query(*MyDataModule(),
        QStringLiteral(
            "SELECT P.PANDIANDANJUHAO, P.PANDIANSHIJIAN, U.USERNAME AS CAOZUOYUAN, P.BEIZHUXINXI AS DANJUBEIZHU, "
            "B.MINGXIJILUSN, B.DJ_JJ, B.DJ_SJ, B.MLSN, B.MC, B.GG, B.DW, M.YPSFJY AS SHIFOUJIYAO, M.YBLB, B.SL_ZHANGMIAN, "
            "B.SL_SHIJI, B.YINGKUILEIXING, CAST(B.SL_SHIJI - B.SL_ZHANGMIAN AS BIGINT) AS YINGKUISHULIANG, "
            "B.YINGKUIYUANYIN, (B.SL_SHIJI - B.SL_ZHANGMIAN) * B.DJ_JJ AS JINJIA_YINGKUIJINE, "
            "(B.SL_SHIJI - B.SL_ZHANGMIAN) * B.DJ_SJ AS SHOUJIA_YINGKUIJINE, B.BEIZHUXINXI, M.SCDWDZ, M.JX, "
            "B.CHANPINPIHAO, B.SHENGCHANRIQI, B.YOUXIAORIQI, G.MINGCHENG AS GONGHUOSHANGMINGCHENG, M.LB_3MDLB "
            "FROM G_KC_P2 B INNER JOIN G_KC_P1 P ON P.PANDIANDANJUHAO = B.PANDIANDANJUHAO "
            "LEFT JOIN G_3MMX M ON M.MLSN = B.MLSN LEFT JOIN G_AE01_A1 U ON U.USERSN = P.CAOZUOYUANSN "
            "LEFT JOIN G_GONGHUOSHANG G ON G.GONGHUOSHANGSN = B.RUKU_GONGHUOSHANGSN "
            "WHERE B.PANDIANDANJUHAO = :PANDIANDANJUHAO ORDER BY B.MINGXIJILUSN"),
        {{"PANDIANDANJUHAO", dayin_danjuhao}});
    if (ds.isEmpty())
        return false;
    // The join repeats the head columns on each line, so row 0 serves as well as another.
    QHash<QString, QVariant> head = DuHang(ds, 0, TouZiDuan());
    // In the result BEIZHUXINXI is the remark of the line, and DuHang has just read it from the
    // first one. The document's own remark comes back as DANJUBEIZHU and has to replace it.
    head.insert(QStringLiteral("BEIZHUXINXI"), ds.value(0, QStringLiteral("DANJUBEIZHU")).toString().trimmed());
    return TianChongBingDaYin(usd, head, ds, [](const fb::DataSet &lines, int r, QHash<QString, QVariant> &v) {
        // An item without a G_3MMX entry has NULL here because of the LEFT JOIN; toBool turns that
        // into false, so it prints as 非基药.
        v.insert(QStringLiteral("YPSFJY"), lines.value(r, QStringLiteral("SHIFOUJIYAO")).toBool() ? QStringLiteral("基药")
                                                                                                : QStringLiteral("非基药"));
    });
}
