/*
 * Queries settled charge items in the local database, either as the clinic billed them or as the
 * platform returned them. Both queries share one builder, chaXun, which completes the chosen
 * SELECT with the settlement columns, the standing conditions, the optional filters and the sort
 * order. The settlement table has the alias G in both, and the shared text depends on that. Two
 * further methods name the coded columns of each result.
 */
#include "UYiBaoShouFeiXiangMuMingXiChaXun.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

namespace {

// The trailing blank matters: this text replaces %1 directly in front of FROM.
const char *kSettlementColumns =
    "G.MDTRT_ID, G.INSUTYPE, G.SETL_TIME, G.SETL_ID, G.CERTNO, G.PSN_NO, G.PSN_NAME, G.MED_TYPE ";

// Keeps settlements neither reversed nor withdrawn. In SQL a null flag makes the NOT condition
// unknown, so such a row is left out as well.
const char *kStanding = "WHERE (NOT G.CHONGZHENG_SHIFOUCHONGZHENG) AND (NOT G.SHIFOUCHEXIAO) "
                        "AND G.SETL_TIME >= :SQLDt1 AND G.SETL_TIME <= :SQLDt2";

// Inner joins limit the result to bills that have items and a settlement, while the left joins
// keep an item whose doctor, cashier, department or catalogue entry is not found. XJJE is price
// times quantity: 2.50 times 4 gives 10.00.
const char *kBenDi =
    "SELECT A.SHOUFEIDANJUHAO, A.SHOUFEISHIJIAN, A.BINGRENSN, A.XM, A.XB, A.FUKUAN_A2, A.SHOUFEIFANGSHI, "
    "A.YAOPINCAILIAOCHUKU, B.MLSN, B.MC, B.GG, B.DW, B.SL, B.DJ_K2, (B.DJ_K2 * B.SL) AS XJJE, "
    "C.USERNAME AS YISHENGMINGCHENG, D.USERNAME AS SHOUFEIYUANMINGCHENG, E.DEPTNAME, F.LB_3MDLB, F.JX, F.SCDWDZ, "
    "F.PZWH, %1"
    "FROM G_AE23_A1 A INNER JOIN G_AE23_A2 B ON B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO "
    "LEFT JOIN G_AE01_A1 C ON C.USERSN = A.YISHENGSN LEFT JOIN G_AE01_A1 D ON D.USERSN = A.SHOUFEIYUANSN "
    "LEFT JOIN G_AE02_A1 E ON E.DEPTSN = A.KESHISN LEFT JOIN G_3MMX F ON F.MLSN = B.MLSN "
    "INNER JOIN G_BA02_A2207A G ON G.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO ";

// The platform hands back the institution code we sent (the catalogue id as text), but it is
// text: only a plain decimal number without leading zeros can name a catalogue id, anything
// else matches no item (and is never cast, so it cannot fail the query).
const char *kYiBaoDuan =
    "SELECT A.CNT, A.PRIC, A.DET_ITEM_FEE_SUMAMT, A.PRIC_UPLMT_AMT, A.SELFPAY_PROP, A.FULAMT_OWNPAY_AMT, "
    "A.OVERLMT_AMT, A.PRESELFPAY_AMT, A.INSCP_SCP_AMT, A.CHRGITM_LV, A.HILIST_CODE, A.HILIST_NAME, A.LIST_TYPE, "
    "A.MEDINS_LIST_CODG, A.MEDINS_LIST_NAME, A.PRODNAME, A.SPEC, A.DOSFORM_NAME, A.BILG_DEPT_NAME, "
    "A.BILG_DR_NAME, A.LMT_USED_FLAG, A.HOSP_PREP_FLAG, A.HOSP_APPR_FLAG, A.TCMDRUG_USED_WAY, A.PRODPLAC_TYPE, "
    "A.BAS_MEDN_FLAG, A.HI_NEGO_DRUG_FLAG, A.CHLD_MEDC_FLAG, A.ETIP_FLAG, A.DSCG_TKDRUG_FLAG, "
    "A.LIST_SP_ITEM_FLAG, A.MATN_FEE_FLAG, A.DRT_REIM_FLAG, F.SCDWDZ, F.PZWH, %1"
    "FROM G_BA02_A5204 A INNER JOIN G_BA02_A2207A G ON G.SETL_ID = A.SETL_ID "
    "LEFT JOIN G_3MMX F ON F.MLSN = IIF(A.MEDINS_LIST_CODG SIMILAR TO '[1-9][0-9]{0,17}', "
    "CAST(A.MEDINS_LIST_CODG AS BIGINT), NULL) ";

} // namespace

// Filter values travel as bound parameters. Only itemColumn and order are written into the SQL
// text, and both callers here pass fixed literals.
fb::DataSet TYiBaoShouFeiXiangMuMingXiChaXun::chaXun(QString sql, const TiaoJian &t, const char *itemColumn,
                                                     const char *order)
{
    sql = sql.arg(QString::fromLatin1(kSettlementColumns)) + QString::fromLatin1(kStanding);
    // Both limits are inclusive and widened to whole days, so equal dates still cover that entire
    // day.
    fb::Params p{{"SQLDt1", TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(t.dt1, QTime(0, 0)))},
                 {"SQLDt2", TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(t.dt2, QTime(0, 0)))}};
    // A blank or all-space number means no filter on the person.
    const QString certno = t.certno.trimmed();
    if (!certno.isEmpty()) {
        // an ID number's check letter may be typed either way
        sql += QStringLiteral(" AND UPPER(G.CERTNO) = :CERTNO");
        p.insert(QStringLiteral("CERTNO"), certno.toUpper());
    }
    // Zero or a negative id means every item. The column differs by query: for id 1203 the local
    // one adds AND B.MLSN = :MLSN.
    if (t.mlsn > 0) {
        sql += QStringLiteral(" AND %1 = :MLSN").arg(QString::fromLatin1(itemColumn));
        p.insert(QStringLiteral("MLSN"), t.mlsn);
    }
    if (!t.insutype.isEmpty()) {
        sql += QStringLiteral(" AND G.INSUTYPE = :INSUTYPE");
        p.insert(QStringLiteral("INSUTYPE"), t.insutype);
    }
    if (!t.med_type.isEmpty()) {
        sql += QStringLiteral(" AND G.MED_TYPE = :MED_TYPE");
        p.insert(QStringLiteral("MED_TYPE"), t.med_type);
    }
    // Has to come last, after the optional conditions have extended the WHERE clause.
    sql += QStringLiteral(" ORDER BY ") + QString::fromLatin1(order);
    return dataaccess::query(m_dm, sql, p);
}

fb::DataSet TYiBaoShouFeiXiangMuMingXiChaXun::BenDiMingXi(const TiaoJian &t)
{
    return chaXun(QString::fromLatin1(kBenDi), t, "B.MLSN",
                  "F.LB_3MDLB, B.MLSN, A.SHOUFEIFANGSHI, A.SHOUFEIDANJUHAO, B.MINGXIJILUSN");
}

// The item filter tests the joined catalogue id, so with a filter set, rows without a catalogue
// match disappear; without one they stay with empty catalogue columns. Code 1203 matches id 1203,
// but 01203 matches none. The pattern allows at most 18 digits, which fits a BIGINT.
fb::DataSet TYiBaoShouFeiXiangMuMingXiChaXun::YiBaoDuanMingXi(const TiaoJian &t)
{
    return chaXun(QString::fromLatin1(kYiBaoDuan), t, "F.MLSN", "A.SETL_ID, A.MINGXIJILUSN");
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList &TYiBaoShouFeiXiangMuMingXiChaXun::DaiMaLie_BenDi()
{
    static const QStringList l{QStringLiteral("INSUTYPE"), QStringLiteral("MED_TYPE")};
    return l;
}

// Each name here is a column of the platform-side SELECT; a coded column added there needs its
// name added here too.
const QStringList &TYiBaoShouFeiXiangMuMingXiChaXun::DaiMaLie_YiBaoDuan()
{
    static const QStringList l{
        QStringLiteral("INSUTYPE"),         QStringLiteral("MED_TYPE"),          QStringLiteral("CHRGITM_LV"),
        QStringLiteral("LIST_TYPE"),        QStringLiteral("LMT_USED_FLAG"),     QStringLiteral("HOSP_PREP_FLAG"),
        QStringLiteral("HOSP_APPR_FLAG"),   QStringLiteral("TCMDRUG_USED_WAY"),  QStringLiteral("PRODPLAC_TYPE"),
        QStringLiteral("BAS_MEDN_FLAG"),    QStringLiteral("HI_NEGO_DRUG_FLAG"), QStringLiteral("CHLD_MEDC_FLAG"),
        QStringLiteral("ETIP_FLAG"),        QStringLiteral("DSCG_TKDRUG_FLAG"),  QStringLiteral("LIST_SP_ITEM_FLAG"),
        QStringLiteral("MATN_FEE_FLAG"),    QStringLiteral("DRT_REIM_FLAG")};
    return l;
}
