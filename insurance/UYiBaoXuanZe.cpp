/*
 * Builds the SQL text for four pickers and puts the matching values into the caller's parameter
 * set. Each function starts from a fixed statement, appends a search condition only if the cleaned
 * text is not empty, and ends with a row limit. Text and parameters belong together: the caller
 * has to run the returned statement with the same set that was passed in. Table and column names
 * come from constants in the code, while typed text travels only as a parameter value.
 */
#include "UYiBaoXuanZe.h"

#include "core/UzqkFunPack.h"

namespace {

// One branch of the catalogue union: the columns of one table, "" for those it lacks. The
// lists are fixed here, never built from input.
struct MuLuFenZhi {
    const char *table, *valid, *shangpin, *tongyong, *zhuce, *jixing, *guige, *baozhuang, *qiye, *weiyi, *pizhun,
        *jiayi;
};
// Entries follow the member order of the struct, so a shifted value would silently fill the wrong
// output column. In the second row F014 is the validity column, F006 the dosage form, and the
// empty strings after it leave specification and packaging blank. The last two rows name one
// column for both trade and generic name, so both show the same text.
const MuLuFenZhi kFenZhi[] = {
    {"G_BA01_B1301", "F079", "F002", "F004", "F008", "F010", "F014", "F042", "F054", "F080", "F062", "F092"},
    {"G_BA01_B1302", "F014", "F002", "F020", "", "F006", "", "", "F024", "F015", "", ""},
    {"G_BA01_B1305", "F007", "F003", "F010", "", "", "", "", "F004", "F014", "", ""},
    {"G_BA01_B1306", "F068", "F002", "F005", "", "F006", "F008", "", "F060", "F069", "F051", ""},
    {"G_BA01_B1320_HUNAN", "F029", "F003", "F003", "", "", "F006", "F007", "F009", "F030", "F011", ""},
    {"G_BA01_B1321_HUNAN", "F029", "F007", "F007", "", "", "F011", "", "F017", "F014", "", ""},
};

QString column(const char *source, const char *type, const char *alias)
{
    // Tests the first character, so the pointer must not be null. "F006" gives CAST(F006 AS
    // VARCHAR(200)) AS JIXING, and "" gives CAST('' AS VARCHAR(100)) AS GUIGE. The cast gives each
    // output column one type across the whole union.
    const QString expr = *source ? QString::fromLatin1(source) : QStringLiteral("''");
    return QStringLiteral("CAST(%1 AS %2) AS %3").arg(expr, QLatin1String(type), QLatin1String(alias));
}

QString cleaned(const QString &typed)
{
    // Callers test the result and not the raw input, so text that cleaning reduces to nothing adds
    // no condition.
    return TzqkFunPack::CleanSearchText(typed);
}

} // namespace

namespace YiBaoXuanZe {

QString SanDaMuLuSql(const QString &name, const QString &maker, fb::Params &params)
{
    QStringList branches;
    int i = 0;
    for (const MuLuFenZhi &f : kFenZhi) {
        // Each branch has its own marker, VALI_FLAG1 to VALI_FLAG6, bound to "1". The same string
        // serves as parameter key and as marker in the text, so the two cannot drift apart.
        const QString valid = QStringLiteral("VALI_FLAG%1").arg(++i);
        params.insert(valid, QStringLiteral("1"));
        branches << QStringLiteral("SELECT MINGXIJILUSN, CAST(MED_LIST_CODG AS VARCHAR(50)) AS MED_LIST_CODG, ")
                        + QStringList{column(f.shangpin, "VARCHAR(200)", "SHANGPINMING"),
                                      column(f.tongyong, "VARCHAR(200)", "TONGYONGMING"),
                                      column(f.zhuce, "VARCHAR(200)", "ZHUCEMING"),
                                      column(f.jixing, "VARCHAR(200)", "JIXING"),
                                      column(f.guige, "VARCHAR(100)", "GUIGE"),
                                      column(f.baozhuang, "VARCHAR(100)", "BAOZHUANG"),
                                      column(f.qiye, "BLOB SUB_TYPE TEXT", "SHENGCHANQIYEMINGCHNEG"),
                                      column(f.weiyi, "VARCHAR(200)", "WEIYIJILUHAO"),
                                      column(f.pizhun, "VARCHAR(200)", "PIZHUNWENHAO"),
                                      column(f.jiayi, "VARCHAR(200)", "JIAYIBING")}
                              .join(QStringLiteral(", "))
                        + QStringLiteral(" FROM %1 WHERE %2 = :%3").arg(QLatin1String(f.table), QLatin1String(f.valid), valid);
    }
    // The condition 1 > 0 is true for every row; it is there so that the name and maker conditions
    // can each be appended with AND, whether one, both or neither is present.
    QString sql = QStringLiteral("SELECT * FROM (") + branches.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(") TEMPLIB WHERE 1 > 0");
    const QString n = cleaned(name);
    if (!n.isEmpty()) {
        // Two forms of the same text: N is the contains-pattern for the names and the approval
        // number, NQ the plain text for the code. Part of a code therefore finds nothing through
        // the code column. The brackets keep the OR chain together when the maker condition
        // follows.
        params.insert(QStringLiteral("N"), TzqkFunPack::LikeContainsPattern(n));
        params.insert(QStringLiteral("NQ"), n);
        sql += QStringLiteral(" AND (") + TzqkFunPack::LikeCondition("TONGYONGMING", "N") + QStringLiteral(" OR ")
            + TzqkFunPack::LikeCondition("SHANGPINMING", "N") + QStringLiteral(" OR ")
            + TzqkFunPack::LikeCondition("ZHUCEMING", "N") + QStringLiteral(" OR ")
            + TzqkFunPack::LikeCondition("PIZHUNWENHAO", "N") + QStringLiteral(" OR MED_LIST_CODG = :NQ)");
    }
    const QString m = cleaned(maker);
    if (!m.isEmpty()) {
        params.insert(QStringLiteral("M"), TzqkFunPack::LikeContainsPattern(m));
        sql += QStringLiteral(" AND (") + TzqkFunPack::LikeCondition("SHENGCHANQIYEMINGCHNEG", "M") + QStringLiteral(")");
    }
    // Sorting comes before the limit, so a search with more than 5000 hits keeps the first 5000 by
    // generic name and dosage form.
    return sql + QStringLiteral(" ORDER BY TONGYONGMING, JIXING FETCH FIRST 5000 ROWS ONLY");
}

QString JiBingSql(const QString &text, fb::Params &params)
{
    // The constant FALSE or TRUE records which of the two tables a row came from, and the disease
    // picker hands it on to its caller. A union takes its column names from the first SELECT, so
    // the second needs no aliases but must keep the same column order.
    QString sql = QStringLiteral(
        "SELECT * FROM (SELECT FALSE AS SHIFOUZHONGYI, CAST(MED_LIST_CODG AS VARCHAR(50)) AS JIBING_ID, "
        "CAST(F011 AS VARCHAR(100)) AS DAIMA, CAST(F012 AS VARCHAR(200)) AS MINGCHENG FROM G_BA01_B1307 "
        "UNION ALL SELECT TRUE, CAST(MED_LIST_CODG AS VARCHAR(50)), CAST(F006 AS VARCHAR(100)), "
        "CAST(F007 AS VARCHAR(200)) FROM G_BA01_B1314) TEMPLIB");
    const QString q = cleaned(text);
    if (!q.isEmpty()) {
        params.insert(QStringLiteral("Q"), TzqkFunPack::LikeContainsPattern(q));
        sql += QStringLiteral(" WHERE (") + TzqkFunPack::LikeCondition("DAIMA", "Q") + QStringLiteral(" OR ")
            + TzqkFunPack::LikeCondition("MINGCHENG", "Q") + QStringLiteral(")");
    }
    // The limit counts rows after the search condition, so a narrower text can bring up entries
    // that an empty search cut off.
    return sql + QStringLiteral(" FETCH FIRST 1600 ROWS ONLY");
}

QString ZiDianSql(const QString &type, const QString &text, fb::Params &params)
{
    // " insutype " is bound as "INSUTYPE"; only the parameter is changed, so the match relies on
    // upper-case types in the table.
    params.insert(QStringLiteral("T"), type.trimmed().toUpper());
    QString sql = QStringLiteral("SELECT * FROM G_BA01_B1901 WHERE F_TYPE = :T");
    const QString q = cleaned(text);
    if (!q.isEmpty()) {
        params.insert(QStringLiteral("Q"), TzqkFunPack::LikeContainsPattern(q));
        // The brackets are needed because AND binds tighter than OR: without them a match on
        // F_VALUE would let in entries of other dictionary types.
        sql += QStringLiteral(" AND (") + TzqkFunPack::LikeCondition("F_LABEL", "Q") + QStringLiteral(" OR ")
            + TzqkFunPack::LikeCondition("F_VALUE", "Q") + QStringLiteral(")");
    }
    return sql + QStringLiteral(" ORDER BY F_SORT FETCH FIRST 200 ROWS ONLY");
}

QString ManTeBingSql(const QString &text, fb::Params &params)
{
    // The picker reads the code under the alias OPSP_DISE_COD, but the condition below must use
    // the real column name, as WHERE cannot see an alias of the select list.
    QString sql = QStringLiteral("SELECT MED_LIST_CODG AS OPSP_DISE_COD, F002, F015, F004, F006, F011 FROM G_BA01_B1309");
    const QString q = cleaned(text);
    if (!q.isEmpty()) {
        params.insert(QStringLiteral("Q"), TzqkFunPack::LikeContainsPattern(q));
        // This OR stands alone after WHERE and so has no brackets; a further AND condition would
        // need them.
        sql += QStringLiteral(" WHERE ") + TzqkFunPack::LikeCondition("MED_LIST_CODG", "Q") + QStringLiteral(" OR ")
            + TzqkFunPack::LikeCondition("F015", "Q");
    }
    return sql + QStringLiteral(" FETCH FIRST 200 ROWS ONLY");
}

} // namespace YiBaoXuanZe
