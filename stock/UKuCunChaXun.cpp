/*
 * Builds and runs the SQL behind the stock windows and holds the rules and sums that go with it.
 * The reads with filters start from a fixed SELECT, append one AND clause and its bound parameter
 * for each filter that is set, and hand both to dataaccess::query. JinHuoJiHua instead runs three
 * queries and joins their results in memory. Nothing is kept between calls: the data module,
 * filters and dates come in as arguments and a data set goes out.
 */
#include "UKuCunChaXun.h"

#include "core/TValue.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

#include <QHash>

namespace TKuCunChaXun {

namespace {
// Goes into the SQL as text, so a statement that uses it must also bind LB1 to LB4 through
// stockClasses.
const char *const kStockClasses = "(:LB1, :LB2, :LB3, :LB4)";
// The low-stock rule of DiLiang for catalogue rows aliased M: the alert and the purchase plan
// list the same items, and a level never set (0 or less) lists nothing.
const char *const kLowStock = "M.YPSLBJ > 0 AND M.KCSL <= M.YPSLBJ";

// Adds the categories beside whatever p already holds; the numbered names leave :LB free for a
// caller's own category filter.
void stockClasses(fb::Params &p)
{
    p.insert(QStringLiteral("LB1"), QStringLiteral("西药"));
    p.insert(QStringLiteral("LB2"), QStringLiteral("草药"));
    p.insert(QStringLiteral("LB3"), QStringLiteral("成药"));
    p.insert(QStringLiteral("LB4"), QStringLiteral("卫材"));
}

// A null counts as a default Decimal, the value the sums below start from, so an empty price adds
// nothing to a total.
Decimal dec(const QVariant &v)
{
    return v.isNull() ? Decimal() : TValue::fromVariant(v).asDecimal();
}

QDateTime dayStart(const QDateTime &t)
{
    return TzqkFunPack_Text::SkipDateTimeToBeginOfDay(t);
}
} // namespace

// Takes the days left as DaoQi's DATEDIFF gives them: 5 becomes "余5天", -3 becomes "过期3天", and 0
// falls to the second branch as "过期0天".
QString DaoQiWenBen(int shengYuTianShu)
{
    return shengYuTianShu > 0 ? QStringLiteral("余%1天").arg(shengYuTianShu)
                              : QStringLiteral("过期%1天").arg(-shengYuTianShu);
}

// Must stay in step with kLowStock, which puts the same test in SQL. With level 10, stock 10 is
// low and 11 is not; with level 0 even stock 0 is not.
bool DiLiang(qint64 kcsl, qint64 ypslbj)
{
    return ypslbj > 0 && kcsl <= ypslbj;
}

// The column is looked up once, before the loop. An unknown field fails c >= 0, so no row is read
// and the result is the empty sum rather than an error.
Decimal HeJi(const fb::DataSet &ds, const QString &field)
{
    Decimal sum;
    const int c = ds.fieldIndex(field);
    for (int r = 0; c >= 0 && r < ds.rowCount(); ++r)
        sum += dec(ds.value(r, c));
    return sum;
}

// Multiplies within each row before adding: 2.50 × 10 and 3.00 × 4 give 25.00 + 12.00 = 37.00. If
// either column is missing the loop does not run.
Decimal HeJi(const fb::DataSet &ds, const QString &a, const QString &b)
{
    Decimal sum;
    const int ca = ds.fieldIndex(a), cb = ds.fieldIndex(b);
    for (int r = 0; ca >= 0 && cb >= 0 && r < ds.rowCount(); ++r)
        sum += dec(ds.value(r, ca)) * dec(ds.value(r, cb));
    return sum;
}

// G_KC_R2 gives the batch lines and G_KC_R1 the receipt each came in on. The outer joins keep a
// batch whose user, supplier or catalogue row is not found; a category filter drops those without
// a catalogue row, because their category is null.
fb::DataSet MingXi(TMyDataModule &dm, const GuoLv &f)
{
    QString sql = QStringLiteral(
        "SELECT A.RUKUDANJUHAO, A.RUKUSHIJIAN, A.RUKUDANLEIXING, E.LB_3MDLB, E.SCDWDZ, B.MLSN, B.MC, B.GG, E.JX, "
        "B.SHENGYUSHULIANG, B.DW, B.JJ, B.SJ, B.CHANPINPIHAO, B.SHENGCHANRIQI, B.YOUXIAORIQI, E.YBJKBM, "
        "C.USERNAME AS RUKUYUAN, D.MINGCHENG AS GONGHUOSHANG, B.MINGXIJILUSN FROM G_KC_R1 A "
        "INNER JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN "
        "LEFT JOIN G_GONGHUOSHANG D ON D.GONGHUOSHANGSN = A.GONGHUOSHANGSN LEFT JOIN G_3MMX E ON E.MLSN = B.MLSN "
        "WHERE B.SHENGYUSHULIANG > 0");
    fb::Params p;
    // An id of 0 or less adds no clause, which is how the -1 defaults of GuoLv come to mean all.
    if (f.mlsn > 0) {
        sql += QStringLiteral(" AND B.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), f.mlsn);
    }
    if (!f.daLeiBie.isEmpty()) {
        sql += QStringLiteral(" AND E.LB_3MDLB = :LB");
        p.insert(QStringLiteral("LB"), f.daLeiBie);
    }
    if (f.gongHuoShang > 0) {
        sql += QStringLiteral(" AND A.GONGHUOSHANGSN = :GYS");
        p.insert(QStringLiteral("GYS"), f.gongHuoShang);
    }
    sql += QStringLiteral(" ORDER BY B.MC, B.MLSN");
    return dataaccess::query(dm, sql, p);
}

// Sums the batches per item in an inner select, then joins the catalogue to the totals. The
// averages are plain means over the batches, not weighted by quantity: 90 left at 2.00 and 10 at
// 3.00 give a value of 210.00 but an average of 2.50.
fb::DataSet ZongLiang(TMyDataModule &dm, const GuoLv &f)
{
    QString inner = QStringLiteral(
        "SELECT A.MLSN, MAX(A.MC) AS MC, MAX(A.GG) AS GG, MAX(A.DW) AS DW, "
        "SUM(A.SHENGYUSHULIANG) AS SHENGYUSHULIANG, SUM(A.SJ * A.SHENGYUSHULIANG) AS SHENGYUSHOUJIAJINE, "
        "AVG(A.SJ) AS PINGJUNSHOUJIA, SUM(A.JJ * A.SHENGYUSHULIANG) AS SHENGYUJINJIAJINE, AVG(A.JJ) AS PINGJUNJINJIA "
        "FROM G_KC_R2 A INNER JOIN G_KC_R1 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO WHERE A.SHENGYUSHULIANG > 0");
    fb::Params p;
    // The supplier belongs to the receipt, which is gone after the grouping, so this filter has to
    // act inside. The sums then count that supplier's batches only.
    if (f.gongHuoShang > 0) {
        inner += QStringLiteral(" AND B.GONGHUOSHANGSN = :GYS");
        p.insert(QStringLiteral("GYS"), f.gongHuoShang);
    }
    inner += QStringLiteral(" GROUP BY A.MLSN");
    // WHERE TRUE lets each later filter be appended as an AND clause, whichever comes first.
    QString sql = QStringLiteral("SELECT B.LB_3MDLB, B.SCDWDZ, TEMPLIB.MLSN, TEMPLIB.MC, TEMPLIB.GG, B.JX, "
                                 "TEMPLIB.SHENGYUSHULIANG, TEMPLIB.DW, B.DJ_SJ, TEMPLIB.SHENGYUSHOUJIAJINE, "
                                 "TEMPLIB.PINGJUNSHOUJIA, TEMPLIB.SHENGYUJINJIAJINE, TEMPLIB.PINGJUNJINJIA FROM (") +
                  inner + QStringLiteral(") TEMPLIB LEFT JOIN G_3MMX B ON B.MLSN = TEMPLIB.MLSN WHERE TRUE");
    if (f.mlsn > 0) {
        sql += QStringLiteral(" AND TEMPLIB.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), f.mlsn);
    }
    if (!f.daLeiBie.isEmpty()) {
        sql += QStringLiteral(" AND B.LB_3MDLB = :LB");
        p.insert(QStringLiteral("LB"), f.daLeiBie);
    }
    sql += QStringLiteral(" ORDER BY TEMPLIB.MC, TEMPLIB.MLSN");
    return dataaccess::query(dm, sql, p);
}

// The database counts the days left, while DAOQITIANSHU is selected as an empty text column and
// filled in row by row after the query. A batch with a null expiry does not meet the bound and is
// left out.
fb::DataSet DaoQi(TMyDataModule &dm, const QDate &today, int days, qint64 mlsn)
{
    // a plain bound on the expiry column, so its index serves the search
    QString sql = QStringLiteral(
        "SELECT A.RUKUSHIJIAN, E.LB_3MDLB, E.SCDWDZ, B.MLSN, B.MC, B.GG, B.SHENGYUSHULIANG, B.DW, "
        "DATEDIFF(DAY FROM CAST(:TODAY AS DATE) TO B.YOUXIAORIQI) AS SHENGYUTIANSHU, CAST('' AS VARCHAR(20)) AS "
        "DAOQITIANSHU, B.YOUXIAORIQI, B.CHANPINPIHAO, B.SHENGCHANRIQI, D.MINGCHENG AS GONGHUOSHANG, E.JX, "
        "B.MINGXIJILUSN FROM G_KC_R1 A INNER JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO "
        "LEFT JOIN G_GONGHUOSHANG D ON D.GONGHUOSHANGSN = A.GONGHUOSHANGSN LEFT JOIN G_3MMX E ON E.MLSN = B.MLSN "
        "WHERE B.SHENGYUSHULIANG > 0 AND B.YOUXIAORIQI <= :LIMIT");
    // With days = 30 a batch expiring exactly 30 days after today is still listed. There is no
    // lower bound, so expired batches that still have stock stay in.
    fb::Params p{{"TODAY", today}, {"LIMIT", today.addDays(days)}};
    if (mlsn > 0) {
        sql += QStringLiteral(" AND B.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), mlsn);
    }
    sql += QStringLiteral(" ORDER BY B.YOUXIAORIQI, B.MC, B.MINGXIJILUSN");
    fb::DataSet ds = dataaccess::query(dm, sql, p);
    const int c = ds.fieldIndex(QStringLiteral("DAOQITIANSHU"));
    for (int r = 0; r < ds.rowCount(); ++r)
        ds.setValue(r, c, DaoQiWenBen(ds.value(r, QStringLiteral("SHENGYUTIANSHU")).toInt()));
    return ds;
}

// Reads the catalogue's own stock figure KCSL instead of adding up batches as ZongLiang does. A
// null YPSFCFY counts as false, so SHIFOUOTC is then true.
fb::DataSet DiLiangTiXing(TMyDataModule &dm, qint64 mlsn, const QString &daLeiBie)
{
    QString sql = QStringLiteral(
                      "SELECT M.MLSN, M.LB_3MDLB, M.MC, M.JX, M.GG, M.DW, M.KCSL, M.YPSLBJ, M.SCDWDZ, M.PZWH, M.YBLB, "
                      "M.YPSFJY, NOT COALESCE(M.YPSFCFY, FALSE) AS SHIFOUOTC, M.JSM FROM G_3MMX M WHERE NOT M.ISLOCKED "
                      "AND ") +
                  QLatin1String(kLowStock) + QStringLiteral(" AND M.LB_3MDLB IN ") + QLatin1String(kStockClasses);
    fb::Params p;
    stockClasses(p);
    if (mlsn > 0) {
        sql += QStringLiteral(" AND M.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), mlsn);
    }
    // Narrows the fixed category list, not replaces it: a category outside that list finds
    // nothing.
    if (!daLeiBie.isEmpty()) {
        sql += QStringLiteral(" AND M.LB_3MDLB = :LB");
        p.insert(QStringLiteral("LB"), daLeiBie);
    }
    sql += QStringLiteral(" ORDER BY M.LB_3MDLB, M.MC");
    return dataaccess::query(dm, sql, p);
}

// The n1 window decides which items are listed; the n2 window only decides the figures they carry.
// Rows keep the order of the first query.
fb::DataSet JinHuoJiHua(TMyDataModule &dm, const QDateTime &now, int n1, int n2)
{
    const QDateTime to = TzqkFunPack_Text::SkipDateTimeToEndOfDay(now);
    // 720 hours are 30 days, so n1 = 3 goes back 90 days and then to the start of that day. The
    // qint64 keeps the seconds in 64 bits; a 32-bit product would overflow from n1 = 829.
    fb::Params p{{"A1", dayStart(now.addSecs(-qint64(720) * 3600 * n1))}, {"A2", to}};
    stockClasses(p);
    const fb::DataSet items = dataaccess::query(dm,
        QStringLiteral("SELECT M.MLSN, M.MC, M.GG, M.DW, M.KCSL, M.DJ_JJ, M.DJ_SJ, M.LB_3MDLB, M.JX, M.SCDWDZ, "
                       "M.YPSFJY FROM G_3MMX M WHERE NOT M.ISLOCKED AND ") +
            QLatin1String(kLowStock) + QStringLiteral(" AND M.LB_3MDLB IN ") + QLatin1String(kStockClasses) +
            QStringLiteral(" AND (EXISTS (SELECT 1 FROM G_KC_C2 C INNER JOIN G_KC_C1 H ON H.CHUKUDANJUHAO = "
                           "C.CHUKUDANJUHAO WHERE C.MLSN = M.MLSN AND H.HUAJIASHIJIAN BETWEEN :A1 AND :A2) "
                           "OR EXISTS (SELECT 1 FROM G_KC_R2 R INNER JOIN G_KC_R1 H ON H.RUKUDANJUHAO = "
                           "R.RUKUDANJUHAO WHERE R.MLSN = M.MLSN AND H.RUKUSHIJIAN BETWEEN :A1 AND :A2)) "
                           "ORDER BY M.LB_3MDLB, M.MC"),
        p);
    const fb::Params ref{{"B1", dayStart(now.addSecs(-qint64(720) * 3600 * n2))}, {"B2", to}};
    const fb::DataSet receipts = dataaccess::query(dm,
        QStringLiteral("SELECT R.MLSN, MAX(R.JJ), MIN(R.JJ), AVG(R.JJ), SUM(R.RUKUSHULIANG) FROM G_KC_R2 R "
                       "INNER JOIN G_KC_R1 H ON H.RUKUDANJUHAO = R.RUKUDANJUHAO "
                       "WHERE H.RUKUSHIJIAN BETWEEN :B1 AND :B2 GROUP BY R.MLSN"),
        ref);
    const fb::DataSet issues = dataaccess::query(dm,
        QStringLiteral("SELECT C.MLSN, SUM(C.SL) FROM G_KC_C2 C INNER JOIN G_KC_C1 H ON H.CHUKUDANJUHAO = "
                       "C.CHUKUDANJUHAO WHERE H.HUAJIASHIJIAN BETWEEN :B1 AND :B2 GROUP BY C.MLSN"),
        ref);
    // Item id to row number in each result. GROUP BY gives one row per item, so no insert replaces
    // an earlier one.
    QHash<qint64, int> receiptRow, issueRow;
    for (int r = 0; r < receipts.rowCount(); ++r)
        receiptRow.insert(receipts.value(r, 0).toLongLong(), r);
    for (int r = 0; r < issues.rowCount(); ++r)
        issueRow.insert(issues.value(r, 0).toLongLong(), r);

    fb::DataSet plan;
    // The order of these calls is the column order, and appendRow below passes its values by
    // position: a column added or moved here needs the same change there.
    auto field = [&plan](const char *name, fb::FieldType type, int scale = 0) {
        fb::Field f;
        f.name = QLatin1String(name);
        f.type = type;
        f.scale = scale;
        plan.addField(f);
    };
    using F = fb::FieldType;
    field("MLSN", F::BigInt);
    field("MC", F::String);
    field("GG", F::String);
    field("DW", F::String);
    field("SHENGYUSHULIANG", F::BigInt);
    field("DJ_JJ", F::Decimal, 4);
    field("DJ_SJ", F::Decimal, 4);
    field("LB_3MDLB", F::String);
    field("JX", F::String);
    field("SCDWDZ", F::String);
    field("YPSFJY", F::Boolean);
    field("JJ_MAX", F::Decimal, 4);
    field("JJ_MIN", F::Decimal, 4);
    field("JJ_AVG", F::Decimal, 4);
    field("HeJiJinHuoLiang", F::BigInt);
    field("HeJiChuKuLiang", F::BigInt);
    for (int r = 0; r < items.rowCount(); ++r) {
        const qint64 mlsn = items.value(r, 0).toLongLong();
        const auto rr = receiptRow.constFind(mlsn);
        const auto ir = issueRow.constFind(mlsn);
        auto money = [](const QVariant &v) { return QVariant::fromValue(dec(v)); };
        // An item without receipts or issues in the n2 window is still listed, with zeros. With n1
        // = 3 and n2 = 1, an item last received 60 days ago shows receipt prices and quantity 0.
        plan.appendRow({mlsn, items.value(r, 1).toString().trimmed(), items.value(r, 2), items.value(r, 3),
                        items.value(r, 4).toLongLong(), items.value(r, 5), items.value(r, 6),
                        items.value(r, 7).toString().trimmed(), items.value(r, 8), items.value(r, 9).toString().trimmed(),
                        items.value(r, 10).toBool(),
                        rr == receiptRow.constEnd() ? money({}) : money(receipts.value(*rr, 1)),
                        rr == receiptRow.constEnd() ? money({}) : money(receipts.value(*rr, 2)),
                        rr == receiptRow.constEnd() ? money({}) : money(receipts.value(*rr, 3)),
                        rr == receiptRow.constEnd() ? qint64(0) : receipts.value(*rr, 4).toLongLong(),
                        ir == issueRow.constEnd() ? qint64(0) : issues.value(*ir, 1).toLongLong()});
    }
    return plan;
}

} // namespace TKuCunChaXun
