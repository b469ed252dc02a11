// A doctor's order presets: proven recipes and common order items (headers in
// G_GERENDINGZHI_A2_B1, lines in G_GERENDINGZHI_A2_B2) and favourite whole orders
// (G_GERENDINGZHI_A4_B1 / _A4_B2). Callers only offer the user's own rows for change.
#include "UMainDataModule.h"
#include "UMainDataModule_ClinicalCommon.h"

#include <utility>
#include <vector>

using namespace clinicalops;

namespace {

// Maintains a doctor's presets as header and line rows: recipes and common items share one pair of
// tables, and whole orders have another. Creating a preset draws its id from a sequence and
// returns an id, or -1 on failure. Changes to a header go through partialUpdate, which writes only
// the values that were given. Changes to recipe lines also touch the header's modification time in
// the same operation, which at the same time proves that the recipe exists.
const QString kHerbal = QStringLiteral("草药");

// One column of a partial change: an empty value leaves the column as it is.
struct PartialColumn {
    // The name is pasted into the SQL text rather than bound, so it has to be a fixed literal and
    // not user input.
    const char *column;
    // A reference, so the list of columns may be used only while the caller's values are alive;
    // partialUpdate copies what it needs into the parameters before it returns.
    const TValue &value;
    // Decides how the value is bound: as a boolean for flag columns such as GONGXIANG, otherwise
    // as text.
    bool isBoolean = false;
};

// "UPDATE <table> SET R_LASTMODIFYTIME = FUN_NOW()[, COL = :P1 ...] WHERE <keyColumn> = :SN";
// table and column names come from the fixed lists of the callers.
std::pair<QString, fb::Params> partialUpdate(const char *table, const char *keyColumn, qint64 sn,
                                             const std::vector<PartialColumn> &columns)
{
    QString sql = QStringLiteral("UPDATE %1 SET R_LASTMODIFYTIME = FUN_NOW()").arg(QLatin1String(table));
    fb::Params params{{QStringLiteral("SN"), sn}};
    int i = 0;
    for (const PartialColumn &c : columns) {
        // Counts skipped columns too, so a parameter's number is its position in the list. With
        // MINGCHENG given, DALEI empty and ZHONGLEI given, the statement uses :P1 and :P3, and
        // each name stays unique.
        ++i;
        if (c.value.isEmpty())
            continue;
        const QString name = QStringLiteral("P%1").arg(i);
        sql += QStringLiteral(", %1 = :%2").arg(QLatin1String(c.column), name);
        // Name and value are added in the same pass as the SQL part, so the statement has no
        // parameter without a value. Text is bound as given, without trimming.
        params.insert(name, c.isBoolean ? QVariant(c.value.asBoolean()) : QVariant(c.value.asString()));
    }
    // If all values were empty, the statement is still valid and merely renews the modification
    // time.
    sql += QStringLiteral(" WHERE %1 = :SN").arg(QLatin1String(keyColumn));
    return {sql, params};
}

} // namespace

// Creates the header of a herbal recipe, not shared and without lines; herbs are added afterwards
// one by one or taken over from an order. SHIFOUZHONGYAO is TRUE and YIZHUFENLEI is the herbal
// class, which sets it apart from the common items kept in the same table.
qint64 TMyDataModule::YanFangChangYongYiZhu_YanFang_ZengJia(const TmyUserSecurityData &usd, const QString &dalei,
                                                            const QString &zhonglei, const QString &xiaolei,
                                                            const QString &mc, const QString &jsm,
                                                            const QString &shiyongzhenduan, const QString &zhuyishixiang)
{
    qint64 sn = -1;
    const bool ok = RunOperation([&] {
        // Drawn before the insert so that the same number can be stored and handed back to the
        // caller.
        sn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A2_B1 (LIUSHUISN, USERSN, GONGXIANG, DALEI, ZHONGLEI,"
                                          " XIAOLEI, MINGCHENG, YONGFA, SHIFOUZHONGYAO, JIANLIRIQI, JSM, YIZHUFENLEI,"
                                          " BZXX, ZHUYISHIXIANG, SHIYONGZHENDUAN, R_GUID, R_LASTMODIFYTIME)"
                                          " VALUES (:SN, :U, FALSE, :DL, :ZL, :XL, :MC, NULL, TRUE, FUN_NOW(), :JSM, :FL,"
                                          " NULL, :ZYSX, :SYZD, FUN_GENUUID_D(), FUN_NOW())"),
                           {{QStringLiteral("SN"), sn},
                            {QStringLiteral("U"), usd.UserSN},
                            {QStringLiteral("DL"), dalei},
                            {QStringLiteral("ZL"), zhonglei},
                            {QStringLiteral("XL"), xiaolei},
                            {QStringLiteral("MC"), mc},
                            {QStringLiteral("JSM"), jsm},
                            {QStringLiteral("FL"), kHerbal},
                            {QStringLiteral("ZYSX"), zhuyishixiang},
                            {QStringLiteral("SYZD"), shiyongzhenduan}}),
                   1);
    });
    // A number may already have been drawn when the insert fails, so sn alone does not tell
    // success; the result of the operation decides.
    return ok ? sn : -1;
}

// Changes the header of a recipe in part. The user is not looked at here, so whose row sn names is
// up to the caller.
bool TMyDataModule::YanFangChangYongYiZhu_YanFang_XiuGai(const TmyUserSecurityData &, qint64 sn, const TValue &mc,
                                                         const TValue &dalei, const TValue &zhonglei,
                                                         const TValue &xiaolei, const TValue &yongfa,
                                                         const TValue &shifougongxiang, const TValue &bzxx,
                                                         const TValue &shiyongzhenduan, const TValue &zhuyishixiang,
                                                         const TValue &jsm)
{
    const auto [sql, params] = partialUpdate("G_GERENDINGZHI_A2_B1", "LIUSHUISN", sn,
                                             {{"MINGCHENG", mc},
                                              {"DALEI", dalei},
                                              {"ZHONGLEI", zhonglei},
                                              {"XIAOLEI", xiaolei},
                                              {"YONGFA", yongfa},
                                              {"GONGXIANG", shifougongxiang, true},
                                              {"BZXX", bzxx},
                                              {"SHIYONGZHENDUAN", shiyongzhenduan},
                                              {"ZHUYISHIXIANG", zhuyishixiang},
                                              {"JSM", jsm}});
    // The lambda takes copies under the same names because C++ before C++20 does not let a lambda
    // capture structured bindings directly. ExpectRows turns an unknown sn into a failure instead
    // of a silent success.
    return RunOperation([&, sql = sql, params = params] { ExpectRows(Execute(sql, params), 1); });
}

// Deletes the lines and then the header. Only the header's row count is checked, so a recipe
// without herbs can be deleted, while an unknown id fails. It serves common items as well, since
// they use the same tables.
bool TMyDataModule::YanFangChangYongYiZhu_YanFang_ShanChu(const TmyUserSecurityData &, qint64 sn)
{
    const fb::Params key{{QStringLiteral("SN"), sn}};
    return RunOperation([&] {
        APPExeDelUpdSQLWithouParam(QStringLiteral("DELETE FROM G_GERENDINGZHI_A2_B2 WHERE LIUSHUISN = :SN"), key);
        ExpectRows(APPExeDelUpdSQLWithouParam(QStringLiteral("DELETE FROM G_GERENDINGZHI_A2_B1 WHERE LIUSHUISN = :SN"), key),
                   1);
    });
}

// Puts a herb into a recipe, replacing the line it may already have for that item. Adding an item
// with 10 and later with 15 therefore leaves one line with 15. Name, specification and unit are
// taken from the catalogue, so the caller passes just the item id, quantity and preparation.
bool TMyDataModule::YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(const TmyUserSecurityData &, qint64 yanfangsn,
                                                                qint64 mlsn, int yongliang, const QString &paozhi)
{
    return RunOperation([&] {
        const fb::Params line{{QStringLiteral("SN"), yanfangsn}, {QStringLiteral("MLSN"), mlsn}};
        // Removing no line is fine here: it means that the herb is new to the recipe. The removal
        // comes before the insert, or it would take the new line as well.
        Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_A2_B2 WHERE LIUSHUISN = :SN AND MLSN = :MLSN"), line);
        // A withdrawn or unknown item inserts nothing; the operation then fails and the
        // recipe keeps the line it had.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A2_B2 (LIUSHUISN, MINGXIJILUSN, MLSN, MC, GG, DW,"
                                          " YONGLIANG, ZUNEIPAIXUHAO, CAOYAOPAOZHI, R_GUID, R_LASTMODIFYTIME)"
                                          " SELECT :SN, NEXT VALUE FOR SEQ_KB02, MLSN, MC, GG, DW, :YL,"
                                          " NEXT VALUE FOR SEQ_KB02, :PZ, FUN_GENUUID_D(), FUN_NOW()"
                                          " FROM G_3MMX WHERE MLSN = :MLSN AND NOT COALESCE(ISLOCKED, FALSE)"),
                           {{QStringLiteral("SN"), yanfangsn},
                            {QStringLiteral("MLSN"), mlsn},
                            {QStringLiteral("YL"), yongliang},
                            {QStringLiteral("PZ"), paozhi}}),
                   1);
        // Besides renewing the time, this checks the recipe itself. With an unknown yanfangsn no
        // header row matches, and the line just inserted is undone rather than left without a
        // header.
        ExpectRows(Execute(QStringLiteral("UPDATE G_GERENDINGZHI_A2_B1 SET R_LASTMODIFYTIME = FUN_NOW()"
                                          " WHERE LIUSHUISN = :SN"),
                           {{QStringLiteral("SN"), yanfangsn}}),
                   1);
    });
}

// Removes a line by its own id, not by item, and demands exactly one match; a line that is already
// gone makes the call fail.
bool TMyDataModule::YanFangChangYongYiZhu_YanFang_ShanChuCaoYao(const TmyUserSecurityData &, qint64 yanfangsn,
                                                                qint64 mingxijilusn)
{
    return RunOperation([&] {
        // only a line of this recipe: the recipe touched below is the one that changes
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_A2_B2 WHERE MINGXIJILUSN = :ID AND LIUSHUISN = :SN"),
                           {{QStringLiteral("ID"), mingxijilusn}, {QStringLiteral("SN"), yanfangsn}}),
                   1);
        // Renews the header's time so that a change in the lines also shows on the recipe.
        ExpectRows(Execute(QStringLiteral("UPDATE G_GERENDINGZHI_A2_B1 SET R_LASTMODIFYTIME = FUN_NOW()"
                                          " WHERE LIUSHUISN = :SN"),
                           {{QStringLiteral("SN"), yanfangsn}}),
                   1);
    });
}

// Takes the herbal lines of an order into an existing recipe. Returns how many such lines the
// order has, 0 if it has none and -1 on failure. Herbs the recipe already holds are replaced by
// the order's version and its other herbs stay. A recipe with A and B and an order with B and C
// give A, B as ordered, and C, with a result of 2.
qint64 TMyDataModule::YanFangChangYongYiZhu_YanFang_DaoRuYiZhuCaoYao(const TmyUserSecurityData &, qint64 yanfangsn,
                                                                     qint64 yizhuliushuisn)
{
    qint64 count = 0;
    // These two values select the order's herbal lines in the count, the deletion and the insert
    // alike, so all three speak of the same rows.
    const fb::Params order{{QStringLiteral("YZ"), yizhuliushuisn}, {QStringLiteral("CY"), kHerbal}};
    const bool ok = RunOperation([&] {
        count = Query(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :YZ AND FENLEI = :CY"), order)
                    .value(0, 0)
                    .toLongLong();
        // Leaves the operation normally, without an error, so the caller receives 0. The recipe is
        // not touched, not even its modification time.
        if (count <= 0)
            return;
        // Placed first so that an unknown recipe fails before any line is removed or added.
        ExpectRows(Execute(QStringLiteral("UPDATE G_GERENDINGZHI_A2_B1 SET R_LASTMODIFYTIME = FUN_NOW()"
                                          " WHERE LIUSHUISN = :SN"),
                           {{QStringLiteral("SN"), yanfangsn}}),
                   1);
        fb::Params p = order;
        p.insert(QStringLiteral("SN"), yanfangsn);
        // Must run before the insert, which adds lines for the very items named in this subquery.
        Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_A2_B2 WHERE LIUSHUISN = :SN AND MLSN IN"
                               " (SELECT MLSN FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :YZ AND FENLEI = :CY)"),
                p);
        // The inner select puts the order's lines into their sequence before numbers are drawn, so
        // the new ZUNEIPAIXUHAO values follow the order's arrangement. The order's own position
        // numbers are not copied, as they could collide with those of herbs already in the recipe.
        // Name, specification and unit come from the order line here, not from the catalogue.
        Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A2_B2 (LIUSHUISN, MINGXIJILUSN, MLSN, MC, GG, DW, YONGLIANG,"
                               " ZUNEIPAIXUHAO, CAOYAOPAOZHI, R_GUID, R_LASTMODIFYTIME)"
                               " SELECT :SN, NEXT VALUE FOR SEQ_KB02, MLSN, MC, GG, DW, YONGLIANG,"
                               " NEXT VALUE FOR SEQ_KB02, CAOYAOPAOZHI, FUN_GENUUID_D(), FUN_NOW()"
                               " FROM (SELECT * FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :YZ AND FENLEI = :CY"
                               "       ORDER BY ZUNEIPAIXUHAO ASC, MINGXIJILUSN ASC)"),
                p);
    });
    return ok ? count : -1;
}

// Creates a common order item: a header and its single line, stored together. SHIFOUZHONGYAO is
// FALSE, and the name shown for the preset (yizhumingcheng) is kept on the header, apart from the
// item's own name mc on the line.
qint64 TMyDataModule::YanFangChangYongYiZhu_ZengJiaChangYongYiZhu(const TmyUserSecurityData &usd,
                                                                   const QString &yizhumingcheng, const QString &dalei,
                                                                   const QString &yizhufenlei, const QString &yongfa,
                                                                   const QString &jsm, const QString &mc,
                                                                   const QString &gg, const QString &dw, qint64 mlsn,
                                                                   int yl)
{
    qint64 lineId = -1;
    const bool ok = RunOperation([&] {
        const qint64 sn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        // Drawn separately, not inside the insert as elsewhere, because the line's id is what this
        // method returns.
        lineId = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A2_B1 (LIUSHUISN, USERSN, GONGXIANG, DALEI, ZHONGLEI,"
                                          " XIAOLEI, MINGCHENG, YONGFA, SHIFOUZHONGYAO, JIANLIRIQI, JSM, YIZHUFENLEI, BZXX,"
                                          " R_GUID, R_LASTMODIFYTIME)"
                                          " VALUES (:SN, :U, FALSE, :DL, NULL, NULL, :MC, :YF, FALSE, FUN_NOW(), :JSM,"
                                          " :FL, NULL, FUN_GENUUID_D(), FUN_NOW())"),
                           {{QStringLiteral("SN"), sn},
                            {QStringLiteral("U"), usd.UserSN},
                            {QStringLiteral("DL"), dalei},
                            {QStringLiteral("MC"), yizhumingcheng},
                            {QStringLiteral("YF"), yongfa},
                            {QStringLiteral("JSM"), jsm},
                            {QStringLiteral("FL"), yizhufenlei}}),
                   1);
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A2_B2 (LIUSHUISN, MINGXIJILUSN, MLSN, MC, GG, DW,"
                                          " YONGLIANG, ZUNEIPAIXUHAO, CAOYAOPAOZHI, R_GUID, R_LASTMODIFYTIME)"
                                          " VALUES (:SN, :ID, :MLSN, :MC, :GG, :DW, :YL, NEXT VALUE FOR SEQ_KB02, NULL,"
                                          " FUN_GENUUID_D(), FUN_NOW())"),
                           {{QStringLiteral("SN"), sn},
                            {QStringLiteral("ID"), lineId},
                            {QStringLiteral("MLSN"), mlsn},
                            {QStringLiteral("MC"), mc},
                            {QStringLiteral("GG"), gg},
                            {QStringLiteral("DW"), dw},
                            {QStringLiteral("YL"), yl}}),
                   1);
    });
    // Returns the id of the line, not of the header. Deleting or changing the preset takes the
    // header's LIUSHUISN, so this value does not fit there.
    return ok ? lineId : -1;
}

bool TMyDataModule::YanFangChangYongYiZhu_ShanChuChangYongYiZhu(const TmyUserSecurityData &usd, qint64 sn)
{
    // A common item is a header with a line in the same two tables, so the recipe deletion removes
    // it completely.
    return YanFangChangYongYiZhu_YanFang_ShanChu(usd, sn);
}

// Saves a whole order as a favourite by copying its lines; the source order is only read. All
// classes of lines are taken, unlike the import into a recipe, which is limited to herbs. Returns
// the favourite's id, or -1 on failure.
qint64 TMyDataModule::YanFangChangYongYiZhu_ZhengDanYiZhu_ZengJia(const TmyUserSecurityData &usd,
                                                                   qint64 yuanyizhujilusn,
                                                                   const QString &yizhumingcheng, const QString &dalei,
                                                                   const QString &zhonglei, const QString &xiaolei,
                                                                   const QString &jsm)
{
    qint64 sn = -1;
    const bool ok = RunOperation([&] {
        sn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        // The favourite gets a YIZHUJILUSN of its own. It shares that column name with the source
        // order, whose id is used below just to select the lines to copy.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A4_B1 (YIZHUJILUSN, USERSN, GONGXIANG, MINGCHENG,"
                                          " JIANLIRIQI, JSM, DALEI, ZHONGLEI, XIAOLEI, BZXX, R_GUID, R_LASTMODIFYTIME)"
                                          " VALUES (:SN, :U, FALSE, :MC, FUN_NOW(), :JSM, :DL, :ZL, :XL, NULL,"
                                          " FUN_GENUUID_D(), FUN_NOW())"),
                           {{QStringLiteral("SN"), sn},
                            {QStringLiteral("U"), usd.UserSN},
                            {QStringLiteral("MC"), yizhumingcheng.trimmed()},
                            {QStringLiteral("JSM"), jsm.trimmed()},
                            {QStringLiteral("DL"), dalei.trimmed()},
                            {QStringLiteral("ZL"), zhonglei.trimmed()},
                            {QStringLiteral("XL"), xiaolei.trimmed()}}),
                   1);
        // the lines as they were ordered: group numbers, in-group order, prices and flags
        Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A4_B2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI,"
                               " YONGLIANG, PINDU, TIANSHU, LINCHUANGYONGLIANG, YONGFA, FENZUDADANHAO, ZUNEIPAIXUHAO,"
                               " SHIFOUZIBEI, CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN, YPSFJY, YBLB, DANJIA_K1,"
                               " DANJIA_K2, R_GUID, R_LASTMODIFYTIME)"
                               " SELECT :SN, NEXT VALUE FOR SEQ_KB02, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU,"
                               " TIANSHU, LINCHUANGYONGLIANG, YONGFA, FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI,"
                               " CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN, YPSFJY, YBLB, DANJIA_K1, DANJIA_K2,"
                               " FUN_GENUUID_D(), FUN_NOW()"
                               " FROM (SELECT * FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :YZ"
                               "       ORDER BY ZUNEIPAIXUHAO ASC, MINGXIJILUSN ASC)"),
                {{QStringLiteral("SN"), sn}, {QStringLiteral("YZ"), yuanyizhujilusn}});
    });
    return ok ? sn : -1;
}

// Changes a favourite's header in part by the same rule as for recipes: empty values stay as
// stored. JSM is not among the columns here, so it keeps the value given at creation.
bool TMyDataModule::YanFangChangYongYiZhu_ZhengDanYiZhu_XiuGai(const TmyUserSecurityData &, qint64 sn, const TValue &mc,
                                                               const TValue &dalei, const TValue &zhonglei,
                                                               const TValue &xiaolei, const TValue &shifougongxiang,
                                                               const TValue &bzxx)
{
    const auto [sql, params] = partialUpdate("G_GERENDINGZHI_A4_B1", "YIZHUJILUSN", sn,
                                             {{"MINGCHENG", mc},
                                              {"DALEI", dalei},
                                              {"ZHONGLEI", zhonglei},
                                              {"XIAOLEI", xiaolei},
                                              {"GONGXIANG", shifougongxiang, true},
                                              {"BZXX", bzxx}});
    return RunOperation([&, sql = sql, params = params] { ExpectRows(Execute(sql, params), 1); });
}

// Deletes the header first and requires that it existed, so an unknown id fails before the lines
// are touched. The number of lines is not checked, and both deletions belong to one operation.
bool TMyDataModule::YanFangChangYongYiZhu_ZhengDanYiZhu_ShanChu(const TmyUserSecurityData &, qint64 jilusn)
{
    const fb::Params key{{QStringLiteral("SN"), jilusn}};
    return RunOperation([&] {
        ExpectRows(APPExeDelUpdSQLWithouParam(QStringLiteral("DELETE FROM G_GERENDINGZHI_A4_B1 WHERE YIZHUJILUSN = :SN"),
                                              key),
                   1);
        APPExeDelUpdSQLWithouParam(QStringLiteral("DELETE FROM G_GERENDINGZHI_A4_B2 WHERE YIZHUJILUSN = :SN"), key);
    });
}
