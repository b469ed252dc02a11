/*
 * Builds the catalogue statements as text plus named parameters, and runs them through one shared
 * call. The lists with item rows share one SELECT, so their rows have the same columns and the
 * window can read any of them alike. Typed text reaches the server as a bound value and is not
 * pasted into the SQL.
 */
#include "UF3MLGuanLiChaXun.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

namespace {
// Both joins are LEFT, so an item without a sub-category or barcode row still appears, with those
// columns null.
const char *const kSelect =
    "SELECT A.MLSN, A.ISLOCKED, A.LB_3MDLB, C.LBMC, A.MC, A.MC_K1, A.JX, A.GG, A.DW, A.JSM, A.YBLB, A.DJ_JJ, A.DJ_SJ, "
    "A.YPSLBJ, A.YBJKBM, A.SCDWDZ, A.PZWH, A.YPCFYF1, A.YPCFYF2, A.MRYL, A.YPSFCFY, A.YPSFJY, A.YPSFJK, "
    "A.BAIFANGWEIZHI, B.TIAOXINGMA, B.SHULIANG AS SAOMASHULIANG, A.BZXX, A.LBSN, A.SHIFOUXITONGGUANLI, A.KCSL, "
    "A.R_LASTMODIFYTIME FROM G_3MMX A LEFT JOIN G_3MLB C ON C.LBSN = A.LBSN "
    "LEFT JOIN G_3MMX_A2 B ON B.MLSN = A.MLSN";
}

TF3MLGuanLiChaXun::Sql TF3MLGuanLiChaXun::LieBiao(FanWei fanwei, const QString &typed)
{
    Sql s;
    s.text = QString::fromLatin1(kSelect) + QStringLiteral(" WHERE ");
    switch (fanwei) {
    case FanWei::WeiXiaJia:
        s.text += QStringLiteral("NOT A.ISLOCKED");
        break;
    case FanWei::YiXiaJia:
        s.text += QStringLiteral("A.ISLOCKED");
        break;
    case FanWei::QuanBu:
        // TRUE keeps the WHERE complete, so the search condition can be appended with AND whatever
        // the range. With nothing typed, this range ends as WHERE TRUE ORDER BY A.MC.
        s.text += QStringLiteral("TRUE");
        break;
    }
    const QString text = TzqkFunPack_Text::CleanSearchText(typed).toUpper();
    if (!text.isEmpty()) {
        s.text += QStringLiteral(" AND (%1 OR %2 OR %3)")
                      .arg(TzqkFunPack_Text::LikeCondition(QStringLiteral("UPPER(A.MC)"), QStringLiteral("T")),
                           TzqkFunPack_Text::LikeCondition(QStringLiteral("UPPER(A.JSM)"), QStringLiteral("T")),
                           TzqkFunPack_Text::LikeCondition(QStringLiteral("B.TIAOXINGMA"), QStringLiteral("T")));
        // One bound value serves the three conditions, since each was built on the same parameter
        // name T.
        s.params.insert(QStringLiteral("T"), TzqkFunPack_Text::LikeContainsPattern(text));
    }
    s.text += QStringLiteral(" ORDER BY A.MC FETCH FIRST 300 ROWS ONLY");
    return s;
}

TF3MLGuanLiChaXun::Sql TF3MLGuanLiChaXun::KaiChuang()
{
    return {QString::fromLatin1(kSelect) + QStringLiteral(" FETCH FIRST 200 ROWS ONLY"), {}};
}

TF3MLGuanLiChaXun::Sql TF3MLGuanLiChaXun::QuanBu()
{
    return {QString::fromLatin1(kSelect), {}};
}

TF3MLGuanLiChaXun::Sql TF3MLGuanLiChaXun::ChangJia()
{
    return {QStringLiteral("SELECT DISTINCT TRIM(SCDWDZ) AS SCDWDZ FROM G_3MMX WHERE TRIM(COALESCE(SCDWDZ, '')) <> '' "
                           "ORDER BY 1"),
            {}};
}

// Passing -1 leaves no item out, which suits an item not saved yet.
TF3MLGuanLiChaXun::Sql TF3MLGuanLiChaXun::ChongFuTiaoMa(const QString &tiaoxingma, qint64 mlsn)
{
    return {QStringLiteral("SELECT A.MC, A.DW, A.JX, A.GG, A.SCDWDZ, B.TIAOXINGMA FROM G_3MMX A "
                           "INNER JOIN G_3MMX_A2 B ON B.MLSN = A.MLSN WHERE NOT A.ISLOCKED AND B.TIAOXINGMA = :TM "
                           "AND B.MLSN <> :MLSN"),
            {{"TM", tiaoxingma.trimmed()}, {"MLSN", mlsn}}};
}

fb::DataSet TF3MLGuanLiChaXun::run(TMyDataModule &dm, const Sql &sql)
{
    return dataaccess::query(dm, sql.text, sql.params);
}
