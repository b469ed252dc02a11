/*
 * Computes the stock movement of items over a range of days, lists the single receipts and issues,
 * sums up receipts and looks up the codes recorded with either. Stock at the start is not read
 * from a stored balance: it is what was received before the first day less what was issued before
 * it. The same four grouped sums feed the report of all items and the one-line text for a single
 * item, so their quantities agree for the same days.
 */
#include "UYaoCaiZhangBu.h"

#include "core/UzqkFunPack_Text.h"
#include "data/LineSums.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"

namespace {

// Rows MLSN, SL, price sum, price count, amount.
TYaoCaiZhangBu::HeJiBiao heJi(const fb::DataSet &ds)
{
    // Columns are read by position, so kRuKu and chuKu must both select item, quantity, price sum,
    // price count and amount in this order. Both group by item, so no key comes twice.
    TYaoCaiZhangBu::HeJiBiao t;
    for (int r = 0; r < ds.rowCount(); ++r) {
        TYaoCaiZhangBu::HeJi h;
        h.sl = ds.value(r, 1).toLongLong();
        h.jiaGeHe = TValue::fromVariant(ds.value(r, 2)).asDecimal();
        h.jiaGeShu = ds.value(r, 3).toLongLong();
        h.jinE = TValue::fromVariant(ds.value(r, 4)).asDecimal();
        t.insert(ds.value(r, 0).toLongLong(), h);
    }
    return t;
}

// Receipts (before D1 or within [D1, D2]) grouped by item; the bounds use the documents' time
// indexes. "+ 0" keeps the documents' key index out of the join, so the documents of the range
// lead and their lines follow by index: without index statistics the optimiser would otherwise
// walk every line ever written in item order to group them.
const char *const kRuKu = "SELECT B.MLSN, SUM(B.RUKUSHULIANG), SUM(B.JJ), COUNT(B.JJ), SUM(B.RUKUSHULIANG * B.JJ) "
                          "FROM G_KC_R1 A JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO + 0 WHERE %1 "
                          "GROUP BY B.MLSN";
// Issues, far more lines than receipts, from their kept sums (whole days): every year before
// the period reads about twelve rows per item and type instead of every line. The days run
// from :R1 (none: from the first) to :R2, with `condition` on the item.
QString chuKu(bool from, const QString &condition = QString())
{
    return QStringLiteral("SELECT B.MLSN, SUM(B.SL), SUM(B.SJ_HE), SUM(B.SJ_SHU), SUM(B.SJJE) FROM %1 GROUP BY B.MLSN")
        .arg(linesums::over(linesums::kIssues, QStringLiteral("B.MLSN, B.SL, B.SJ_HE, B.SJ_SHU, B.SJJE"),
                            from ? QStringLiteral("CAST(:R1 AS DATE)") : QString(), QStringLiteral("CAST(:R2 AS DATE)"),
                            condition));
}

// The receipts and issues before the period and within it, grouped by item: of every item, or
// of `mlsn` alone when it is above 0. `step` hears the progress (0 to 80).
struct PeriodSums {
    // An item without movement is missing from the table concerned; readers use value(), which
    // then gives a default HeJi.
    TYaoCaiZhangBu::HeJiBiao ruKuQianQi, chuKuQianQi, ruKuQiJian, chuKuQiJian;
};
// Runs four queries, receipts and issues for the time before `from` and for the period itself.
// Receipts are bounded by time and issues by whole days, and the two pairs of bounds have to cover
// the same days, or the opening and closing stock would not balance.
PeriodSums periodSums(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn,
                      const std::function<void(int)> &step)
{
    const QString item = mlsn > 0 ? QStringLiteral(" AND B.MLSN = :MLSN") : QString();
    fb::Params d1{{"D1", TzqkFunPack_Text::BeginOfDay(from)}};
    fb::Params d12{{"D1", TzqkFunPack_Text::BeginOfDay(from)}, {"D2", TzqkFunPack_Text::EndOfDay(to)}};
    // The last day before the period, matching "< :D1" for receipts. With `from` on 1 March,
    // receipts count up to midnight and issues through the last day of February, so 1 March falls
    // into the period alone.
    fb::Params r1{{"R2", from.addDays(-1)}};
    fb::Params r12{{"R1", from}, {"R2", to}};
    // The parameter is bound exactly when `item` puts :MLSN into the SQL text; the two conditions
    // must change together.
    if (mlsn > 0)
        for (fb::Params *p : {&d1, &d12, &r1, &r12})
            p->insert(QStringLiteral("MLSN"), mlsn);
    // `item` begins with " AND", so it can follow a time condition but cannot stand first.
    const auto ruKu = [&](const char *cond) { return QString::fromLatin1(kRuKu).arg(QLatin1String(cond) + item); };
    PeriodSums s;
    step(0);
    s.ruKuQianQi = heJi(dm.Query(ruKu("A.RUKUSHIJIAN < :D1"), d1));
    step(20);
    s.chuKuQianQi = heJi(dm.Query(chuKu(false, item), r1));
    step(40);
    s.ruKuQiJian = heJi(dm.Query(ruKu("A.RUKUSHIJIAN >= :D1 AND A.RUKUSHIJIAN <= :D2"), d12));
    step(60);
    s.chuKuQiJian = heJi(dm.Query(chuKu(true, item), r12));
    step(80);
    return s;
}
} // namespace

// Pure calculation without the database: the rows follow the order of `items`, and sums of an item
// not in that list are left out.
QList<TYaoCaiZhangBu::ZongHeHang> TYaoCaiZhangBu::ZongHe(const QList<PinMu> &items, const HeJiBiao &ruKuQianQi,
                                                        const HeJiBiao &chuKuQianQi, const HeJiBiao &ruKuQiJian,
                                                        const HeJiBiao &chuKuQiJian)
{
    QList<ZongHeHang> rows;
    for (const PinMu &pm : items) {
        const HeJi rq = ruKuQianQi.value(pm.MLSN), cq = chuKuQianQi.value(pm.MLSN);
        const HeJi rj = ruKuQiJian.value(pm.MLSN), cj = chuKuQiJian.value(pm.MLSN);
        // For example, 100 received and 30 issued before the period give an opening stock of 70.
        const qint64 opening = rq.sl - cq.sl;
        // Drops items with no stock and no movement. The price counts keep an item whose
        // quantities cancel out: receipts of 10 and -10 sum to 0, but two prices were counted, so
        // the row stays.
        if (opening == 0 && rj.sl == 0 && cj.sl == 0 && rj.jiaGeShu == 0 && cj.jiaGeShu == 0)
            continue;
        ZongHeHang z;
        z.pm = pm;
        z.QICHU_SL = opening;
        z.QICHU_JJ_AVG = rq.pingJun();
        // The opening amount is valued, not summed: 70 units at an average receipt price of 2.5
        // give 175.00. The period's receipt and issue amounts below are the real line totals
        // instead.
        z.QICHU_JJ_JINE = (z.QICHU_JJ_AVG * Decimal::fromInt(opening)).rounded(2);
        z.QIJIAN_R_SL = rj.sl;
        z.QIJIAN_R_JJ_AVG = rj.pingJun();
        z.QIJIAN_R_JINE = rj.jinE.rounded(2);
        z.QIJIAN_C_SL = cj.sl;
        z.QIJIAN_C_SJ_AVG = cj.pingJun();
        z.QIJIAN_C_JINE = cj.jinE.rounded(2);
        // Continuing the example, 70 in stock, 50 received and 20 issued leave 100.
        z.QIMO_SL = opening + rj.sl - cj.sl;
        // Closing stock is valued at the period's average receipt price: at 3.0 those 100 units
        // give 300.00. When that average is zero, as with no receipts, the opening average is
        // used: 70 less 20 issued leaves 50, and at 2.5 that is 125.00.
        z.QIMO_JJ_AVG = rj.pingJun().isZero() ? z.QICHU_JJ_AVG : rj.pingJun();
        z.QIMO_JJ_JINE = (z.QIMO_JJ_AVG * Decimal::fromInt(z.QIMO_SL)).rounded(2);
        rows << z;
    }
    return rows;
}

// Loads the sums and the item list, then leaves the arithmetic to the other overload. Progress
// goes from 0 to 80 during the sums and to 100 once the rows are ready.
QList<TYaoCaiZhangBu::ZongHeHang> TYaoCaiZhangBu::ZongHe(TMyDataModule &dm, const QDate &from, const QDate &to,
                                                        const std::function<void(int)> &progress)
{
    // `progress` may be empty, and calling an empty std::function throws, so it is tested on each
    // step.
    auto step = [&](int p) {
        if (progress)
            progress(p);
    };
    const PeriodSums sums = periodSums(dm, from, to, 0, step);
    // This order becomes the order of the report. MLSN as the last key keeps items of equal
    // category and name in a steady sequence.
    const fb::DataSet ds = dm.Query(QStringLiteral(
        "SELECT MLSN, LB_3MDLB, MC, GG, DW, JX, JSM, YBLB, SCDWDZ, YBJKBM, YPSFJY, YPSFCFY FROM G_3MMX "
        "ORDER BY LB_3MDLB, MC, MLSN"));
    QList<PinMu> items;
    items.reserve(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r) {
        PinMu p;
        // Reads by column number, so a column inserted into the SELECT shifts the indexes below.
        auto t = [&](int c) { return ds.value(r, c).toString().trimmed(); };
        p.MLSN = ds.value(r, 0).toLongLong();
        p.LB_3MDLB = t(1);
        p.MC = t(2);
        p.GG = t(3);
        p.DW = t(4);
        p.JX = t(5);
        p.JSM = t(6);
        p.YBLB = t(7);
        p.SCDWDZ = t(8);
        p.YBJKBM = t(9);
        p.YPSFJY = ds.value(r, 10).toBool();
        p.YPSFCFY = ds.value(r, 11).toBool();
        items << p;
    }
    QList<ZongHeHang> rows = ZongHe(items, sums.ruKuQianQi, sums.chuKuQianQi, sums.ruKuQiJian, sums.chuKuQiJian);
    step(100);
    return rows;
}

// Turns the calculated rows into an in-memory data set, so they can be used like a query result.
// The fields are added in the same order as the values in appendRow; a field added to one list
// needs its place in the other.
fb::DataSet TYaoCaiZhangBu::ZongHeShuJu(const QList<ZongHeHang> &rows)
{
    fb::DataSet ds;
    auto field = [&](const char *name, fb::FieldType type, int scale = 0) {
        fb::Field f;
        f.name = QLatin1String(name);
        f.type = type;
        f.scale = scale;
        ds.addField(f);
    };
    using T = fb::FieldType;
    for (const char *s : {"MLSN"})
        field(s, T::BigInt);
    // The two yes/no flags are text fields here because they are written as 是 or 否.
    for (const char *s : {"LB_3MDLB", "MC", "GG", "DW", "JX", "JSM", "YBLB", "YPSFJY", "YPSFCFY", "SCDWDZ", "YBJKBM"})
        field(s, T::String);
    field("QICHU_SL", T::BigInt);
    field("QICHU_JJ_AVG", T::Decimal, 3);
    field("QICHU_JJ_JINE", T::Decimal, 2);
    field("QIJIAN_R_SL", T::BigInt);
    field("QIJIAN_R_JJ_AVG", T::Decimal, 3);
    field("QIJIAN_R_JINE", T::Decimal, 2);
    field("QIJIAN_C_SL", T::BigInt);
    field("QIJIAN_C_SJ_AVG", T::Decimal, 3);
    field("QIJIAN_C_JINE", T::Decimal, 2);
    field("QIMO_SL", T::BigInt);
    field("QIMO_JJ_AVG", T::Decimal, 3);
    field("QIMO_JJ_JINE", T::Decimal, 2);
    const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
    // Rounds to the scale declared for the field: three places for average prices, two for
    // amounts.
    auto dec = [](const Decimal &d, int places) { return QVariant::fromValue(d.rounded(places)); };
    for (const ZongHeHang &z : rows)
        ds.appendRow({z.pm.MLSN, z.pm.LB_3MDLB, z.pm.MC, z.pm.GG, z.pm.DW, z.pm.JX, z.pm.JSM, z.pm.YBLB,
                      z.pm.YPSFJY ? yes : no, z.pm.YPSFCFY ? yes : no, z.pm.SCDWDZ, z.pm.YBJKBM, z.QICHU_SL,
                      dec(z.QICHU_JJ_AVG, 3), dec(z.QICHU_JJ_JINE, 2), z.QIJIAN_R_SL, dec(z.QIJIAN_R_JJ_AVG, 3),
                      dec(z.QIJIAN_R_JINE, 2), z.QIJIAN_C_SL, dec(z.QIJIAN_C_SJ_AVG, 3), dec(z.QIJIAN_C_JINE, 2),
                      z.QIMO_SL, dec(z.QIMO_JJ_AVG, 3), dec(z.QIMO_JJ_JINE, 2)});
    return ds;
}

// Returns a prepared statement with its parameters set, owned by the caller; no rows are fetched
// here. Issues carry a negative quantity, so a receipt of 50 and an issue of 20 appear as 50 and
// -20 in one SL column. The supplier of an issue is found through the receipt line it was taken
// from. The casts give both halves of the union the same column types.
std::unique_ptr<fb::Statement> TYaoCaiZhangBu::MingXi(TMyDataModule &dm, qint64 mlsn, const QDate &from,
                                                      const QDate &to)
{
    // receipts and issues of the item, newest first; fetched page by page as the grid scrolls
    auto s = dm.FDConnection_MainFireBird().prepare(QStringLiteral(
        "SELECT X.*, M.LB_3MDLB, M.YBLB, M.YPSFJY, M.YPSFCFY, M.JX, M.SCDWDZ FROM ("
        "SELECT B.MLSN, B.MC, B.GG, B.DW, D.MINGCHENG AS GongHuoShang, CAST(NULL AS VARCHAR(50)) AS KeHuMingCheng, "
        "A.RUKUSHIJIAN AS RiQi, C.USERNAME AS CaoZuoYuan, A.RUKUDANLEIXING AS LeiXing, "
        "CAST(B.RUKUSHULIANG AS BIGINT) AS SL, CAST(B.JJ AS NUMERIC(18,4)) AS DJ, B.YOUXIAORIQI AS YouXiaoRiQi, "
        "A.RUKUDANJUHAO AS DanJuHao FROM G_KC_R1 A JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO "
        "LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN LEFT JOIN G_GONGHUOSHANG D ON D.GONGHUOSHANGSN = "
        "A.GONGHUOSHANGSN WHERE B.MLSN = :MLSN AND A.RUKUSHIJIAN >= :D1 AND A.RUKUSHIJIAN <= :D2 "
        "UNION ALL "
        "SELECT B.MLSN, B.MC, B.GG, B.DW, G.MINGCHENG, A.XM, A.HUAJIASHIJIAN, C.USERNAME, A.CHUKUDANLEIXING, "
        "CAST(-B.SL AS BIGINT), CAST(B.SJ AS NUMERIC(18,4)), R.YOUXIAORIQI, A.CHUKUDANJUHAO "
        "FROM G_KC_C1 A JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO "
        "LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN LEFT JOIN G_KC_R2 R ON R.MINGXIJILUSN = "
        "B.RUKU_MINGXIJILUSN LEFT JOIN G_KC_R1 F ON F.RUKUDANJUHAO = R.RUKUDANJUHAO LEFT JOIN G_GONGHUOSHANG G ON "
        "G.GONGHUOSHANGSN = F.GONGHUOSHANGSN WHERE B.MLSN = :MLSN AND A.HUAJIASHIJIAN >= :D1 AND "
        "A.HUAJIASHIJIAN <= :D2) X LEFT JOIN G_3MMX M ON M.MLSN = X.MLSN ORDER BY X.RiQi DESC, X.DanJuHao DESC"));
    // :MLSN, :D1 and :D2 occur in both halves of the union, and one value for each name serves
    // both.
    s->setParam(QStringLiteral("MLSN"), mlsn);
    s->setParam(QStringLiteral("D1"), TzqkFunPack_Text::BeginOfDay(from));
    s->setParam(QStringLiteral("D2"), TzqkFunPack_Text::EndOfDay(to));
    return s;
}

// Gives opening stock, receipts, issues and closing stock of one item as a sentence. `mlsn` must
// be above 0: periodSums takes 0 as a request for all items, and the lookups by `mlsn` below would
// then miss.
QString TYaoCaiZhangBu::MingXiJieYu(TMyDataModule &dm, qint64 mlsn, const QDate &from, const QDate &to)
{
    const fb::DataSet unit = dm.Query(QStringLiteral("SELECT DW FROM G_3MMX WHERE MLSN = :MLSN"), {{"MLSN", mlsn}});
    // An unknown item gives an empty unit, and the text is still built.
    const QString dw = unit.isEmpty() ? QString() : unit.value(0, 0).toString().trimmed();
    // periodSums calls `step` without testing it, so a function that does nothing is passed.
    const PeriodSums sums = periodSums(dm, from, to, mlsn, [](int) {});
    const HeJi rq = sums.ruKuQianQi.value(mlsn), cq = sums.chuKuQianQi.value(mlsn);
    const HeJi rj = sums.ruKuQiJian.value(mlsn), cj = sums.chuKuQiJian.value(mlsn);
    const qint64 opening = rq.sl - cq.sl;
    // Each arg call fills all places with the lowest number left, so the unit given once for %2
    // appears four times. The calls must therefore stay in the order of the numbers.
    return QStringLiteral("期初数量 %1 (%2);期间入库 %3(%2),小计%4元;期间出库%5(%2),小计%6元;期末余量%7(%2)")
        .arg(opening)
        .arg(dw)
        .arg(rj.sl)
        .arg(moneyText(rj.jinE))
        .arg(cj.sl)
        .arg(moneyText(cj.jinE))
        .arg(opening + rj.sl - cj.sl);
}

// One row per item with total quantity, highest and lowest price and amount. Filters left empty,
// or at 0 and below for the numbers, add no condition. The values are bound as parameters, so no
// filter text becomes part of the SQL.
fb::DataSet TYaoCaiZhangBu::RuKuHuiZong(TMyDataModule &dm, const HuiZongGuoLv &g)
{
    // Conditions on the receipt or its lines go into the inner query, so they decide what is
    // summed.
    QString inner = QStringLiteral("A.RUKUSHIJIAN >= :D1 AND A.RUKUSHIJIAN <= :D2");
    fb::Params p{{"D1", TzqkFunPack_Text::BeginOfDay(g.from)}, {"D2", TzqkFunPack_Text::EndOfDay(g.to)}};
    if (g.mlsn > 0) {
        inner += QStringLiteral(" AND B.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), g.mlsn);
    }
    if (!g.leiXing.isEmpty()) {
        inner += QStringLiteral(" AND A.RUKUDANLEIXING = :LX");
        p.insert(QStringLiteral("LX"), g.leiXing);
    }
    if (g.gongHuoShang > 0) {
        inner += QStringLiteral(" AND A.GONGHUOSHANGSN = :GHS");
        p.insert(QStringLiteral("GHS"), g.gongHuoShang);
    }
    // The category belongs to the item table, which is joined after the grouping, so its filter
    // sits outside. It also drops items that have no row in that table.
    QString outer;
    if (!g.daLeiBie.isEmpty()) {
        outer = QStringLiteral(" WHERE C.LB_3MDLB = :LB");
        p.insert(QStringLiteral("LB"), g.daLeiBie);
    }
    // Name, specification and unit come from the receipt lines, where they may differ for one
    // item; MAX picks one of each so that the item still makes a single row. The amount is rounded
    // after summing, not line by line.
    return dm.Query(
        QStringLiteral("SELECT C.LB_3MDLB, IIF(C.YPSFJY, '是', '否') AS YPSFJY, C.YBLB, C.SCDWDZ, C.JX, X.* FROM ("
                       "SELECT B.MLSN, MAX(B.MC) AS MC, MAX(B.GG) AS GG, MAX(B.DW) AS DW, "
                       "SUM(B.RUKUSHULIANG) AS ZONGRUKUSHULIANG, MAX(B.JJ) AS JJ_MAX, MIN(B.JJ) AS JJ_MIN, "
                       "CAST(SUM(B.RUKUSHULIANG * B.JJ) AS NUMERIC(18,2)) AS RUKUJINE FROM G_KC_R1 A "
                       "JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO WHERE %1 GROUP BY B.MLSN) X "
                       "LEFT JOIN G_3MMX C ON C.MLSN = X.MLSN%2 ORDER BY C.LB_3MDLB, X.MC")
            .arg(inner, outer),
        p);
}

// Gives one row per code, newest receipt first. The line quantity repeats on each of them: a line
// of 10 with ten codes yields ten rows showing 10, so that column must not be added up.
fb::DataSet TYaoCaiZhangBu::RuKuZhuiSuMa(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn,
                                         const QString &code)
{
    // The test on F.ZHUISUMA removes receipt lines without a code, although the table is left
    // joined.
    QString sql = QStringLiteral(
        "SELECT A.RUKUDANJUHAO, A.RUKUSHIJIAN, A.RUKUDANLEIXING, B.MINGXIJILUSN, B.MLSN, B.MC, B.GG, B.DW, "
        "F.ZHUISUMA, B.RUKUSHULIANG, IIF(F.SHIFOUSHIYONG, '是', '否') AS SHIFOUSHIYONG, B.CHANPINPIHAO, "
        "C.USERNAME, D.MINGCHENG, E.SCDWDZ, E.JX, E.PZWH, E.YBJKBM FROM G_KC_R1 A "
        "JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN "
        "LEFT JOIN G_GONGHUOSHANG D ON D.GONGHUOSHANGSN = A.GONGHUOSHANGSN LEFT JOIN G_3MMX E ON E.MLSN = B.MLSN "
        "LEFT JOIN G_KC_R3 F ON F.RUKU_MINGXIJILUSN = B.MINGXIJILUSN WHERE F.ZHUISUMA IS NOT NULL "
        "AND A.RUKUSHIJIAN >= :D1 AND A.RUKUSHIJIAN <= :D2");
    fb::Params p{{"D1", TzqkFunPack_Text::BeginOfDay(from)}, {"D2", TzqkFunPack_Text::EndOfDay(to)}};
    if (mlsn > 0) {
        sql += QStringLiteral(" AND B.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), mlsn);
    }
    // A blank code means no filter; otherwise the trimmed code must match in full.
    if (!code.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND F.ZHUISUMA = :ZSM");
        p.insert(QStringLiteral("ZSM"), code.trimmed());
    }
    sql += QStringLiteral(" ORDER BY A.RUKUSHIJIAN DESC, B.MINGXIJILUSN DESC");
    return dm.Query(sql, p);
}

// The counterpart for issues, with a further filter on the customer's name. Here too the line
// quantity B.SL repeats for each code of a line.
fb::DataSet TYaoCaiZhangBu::ChuKuZhuiSuMa(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn,
                                          const QString &code, const QString &customer)
{
    // The condition on F.SHIFOUCHUKUDAN holds when the flag is true, so issue lines without a code
    // row, where it is null, drop out as well.
    QString sql = QStringLiteral(
        "SELECT A.CHUKUDANJUHAO, A.HUAJIASHIJIAN, A.CHUKUDANLEIXING, A.BINGRENSN, A.XM, A.XB, B.MINGXIJILUSN, "
        "B.MLSN, B.MC, B.GG, B.DW, F.ZHUISUMA, IIF(F.SHIFOUCHAILING, '是', '否') AS SHIFOUCHAILING, B.SL, "
        "C.USERNAME, E.SCDWDZ, E.JX, E.YBJKBM FROM G_KC_C1 A JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO "
        "LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN LEFT JOIN G_3MMX E ON E.MLSN = B.MLSN "
        "LEFT JOIN G_KC_C3 F ON F.CHUKU_MINGXIJILUSN = B.MINGXIJILUSN WHERE F.SHIFOUCHUKUDAN "
        "AND A.HUAJIASHIJIAN >= :D1 AND A.HUAJIASHIJIAN <= :D2");
    fb::Params p{{"D1", TzqkFunPack_Text::BeginOfDay(from)}, {"D2", TzqkFunPack_Text::EndOfDay(to)}};
    if (mlsn > 0) {
        sql += QStringLiteral(" AND B.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), mlsn);
    }
    if (!code.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND F.ZHUISUMA = :ZSM");
        p.insert(QStringLiteral("ZSM"), code.trimmed());
    }
    // The name must equal the stored one after trimming; part of a name finds nothing.
    if (!customer.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND A.XM = :XM");
        p.insert(QStringLiteral("XM"), customer.trimmed());
    }
    sql += QStringLiteral(" ORDER BY A.HUAJIASHIJIAN DESC, B.MINGXIJILUSN DESC");
    return dm.Query(sql, p);
}
