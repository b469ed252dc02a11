#include "UWuPinChuKuChaXun.h"

#include "UKuCunChaXun.h"
#include "core/TValue.h"
#include "core/UzqkFunPack_Text.h"
#include "data/LineSums.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"

namespace TWuPinChuKuChaXun {

const QString CheXiaoChengGong = QStringLiteral("出库单撤销成功,使用库存量已对应恢复");
const QString CheXiaoShiBai = QStringLiteral("出库单撤销失败,库存保持不变");

namespace {
fb::Params dateRange(const QDate &from, const QDate &to)
{
    return {{"SQLDt1", TzqkFunPack_Text::BeginOfDay(from)}, {"SQLDt2", TzqkFunPack_Text::EndOfDay(to)}};
}

void addCondition(QString &sql, fb::Params &p, const QString &condition, const char *name, const QVariant &value)
{
    sql += condition;
    p.insert(QLatin1String(name), value);
}

// Item and type on the issue lines and headers (alias A, B).
// The item on the lines (B) and the document type where it is kept: on the documents, or on the
// day sums beside the item.
void lineConditions(QString &sql, fb::Params &p, const GuoLv &g, const QString &typeColumn)
{
    if (g.mlsn > 0)
        addCondition(sql, p, QStringLiteral(" AND B.MLSN = :MLSN"), "MLSN", g.mlsn);
    if (!g.leiXing.isEmpty())
        addCondition(sql, p, QStringLiteral(" AND %1 = :LX").arg(typeColumn), "LX", g.leiXing);
}

// The flag as stored on `alias` (a row whose flag is not set counts as "否").
QString jiYaoCondition(JiYao j, const QString &alias)
{
    switch (j) {
    case JiYao::Shi:
        return QStringLiteral(" AND %1.YPSFJY IS TRUE").arg(alias);
    case JiYao::Fou:
        return QStringLiteral(" AND %1.YPSFJY IS NOT TRUE").arg(alias);
    default:
        return QString();
    }
}
} // namespace

const QStringList &ChuKuLeiXing()
{
    static const QStringList types{QStringLiteral("前台划价销售"), QStringLiteral("医嘱划价出库"),
                                   QStringLiteral("供货商退货"),   QStringLiteral("实物报损"),
                                   QStringLiteral("调拨出库"),     QStringLiteral("实物盘亏补下账")};
    return types;
}

namespace {
// The issue lines of the ledger's conditions: FROM and WHERE over the documents A and lines B.
// "+ 0" keeps the documents' key index out of the join, so the documents of the range lead and
// their lines follow by index: without index statistics the optimiser would otherwise read
// every issue line ever made first.
QString mingXiFanWei(const GuoLv &g, fb::Params &p)
{
    QString sql = QStringLiteral(" FROM G_KC_C1 A JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO + 0");
    if (!g.daLeiBie.isEmpty())
        sql += QStringLiteral(" JOIN G_3MMX D ON D.MLSN = B.MLSN");
    sql += QStringLiteral(" WHERE A.HUAJIASHIJIAN BETWEEN :SQLDt1 AND :SQLDt2");
    p = dateRange(g.from, g.to);
    lineConditions(sql, p, g, QStringLiteral("A.CHUKUDANLEIXING"));
    if (!g.daLeiBie.isEmpty())
        addCondition(sql, p, QStringLiteral(" AND D.LB_3MDLB = :LB"), "LB", g.daLeiBie);
    sql += jiYaoCondition(g.jiYao, QStringLiteral("B"));
    return sql;
}
} // namespace

QString MingXiWenBen(const GuoLv &g, fb::Params &p)
{
    // Newest first: a person looks for the latest issues. The lines of the latest documents
    // come in the order of the descending index on the issue time up to the cap, so the first
    // screen never waits for the range to be read; only the keys of the lines kept are sorted
    // by document and line, and the shown columns are joined to them after, keeping their
    // order as the driving stream of the outer joins.
    const QString kept = QStringLiteral("SELECT B.MINGXIJILUSN AS SN, A.HUAJIASHIJIAN AS T, A.CHUKUDANJUHAO AS DJH") +
                         mingXiFanWei(g, p) +
                         QStringLiteral(" ORDER BY A.HUAJIASHIJIAN DESC FETCH FIRST %1 ROWS ONLY").arg(kShangXian);
    return QStringLiteral(
               "SELECT A.CHUKUDANJUHAO, A.HUAJIASHIJIAN, A.CHUKUDANLEIXING, A.XM, A.XB, D.LB_3MDLB, D.SCDWDZ, "
               "B.MINGXIJILUSN, B.MLSN, B.MC, B.GG, D.JX, B.DW, B.SL, B.SJ, CAST(B.SL * B.SJ AS NUMERIC(18,2)) AS XJ, "
               "D.PZWH, E.SHENGCHANRIQI, E.YOUXIAORIQI, E.CHANPINPIHAO, D.YBJKBM, C.USERNAME, A.CHUKUPICIHAO, "
               "A.CAOZUOYUANSN, A.BINGRENSN, B.JJ, B.YPSFJY FROM (SELECT K0.SN FROM (") +
           kept +
           QStringLiteral(") K0 ORDER BY K0.T DESC, K0.DJH DESC, K0.SN) K LEFT JOIN G_KC_C2 B ON B.MINGXIJILUSN = K.SN "
                          "LEFT JOIN G_KC_C1 A ON A.CHUKUDANJUHAO = B.CHUKUDANJUHAO "
                          "LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN LEFT JOIN G_3MMX D ON D.MLSN = B.MLSN "
                          "LEFT JOIN G_KC_R2 E ON E.MINGXIJILUSN = B.RUKU_MINGXIJILUSN");
}

fb::DataSet MingXi(TMyDataModule &dm, const GuoLv &g)
{
    fb::Params p;
    const QString sql = MingXiWenBen(g, p);
    return dm.Query(sql, p);
}

std::unique_ptr<fb::Statement> MingXiLieBiao(TMyDataModule &dm, const GuoLv &g)
{
    fb::Params p;
    auto s = dm.FDConnection_MainFireBird().prepare(MingXiWenBen(g, p));
    s->setParams(p);
    return s;
}

qint64 MingXiShu(TMyDataModule &dm, const GuoLv &g)
{
    fb::Params p;
    const QString sql = QStringLiteral("SELECT COUNT(*)") + mingXiFanWei(g, p);
    return dm.Query(sql, p).value(0, 0).toLongLong();
}

QString MingXiTiShi(qint64 count)
{
    return count > kShangXian ? QStringLiteral("只列出最近的 %1 条明细,请缩小查询范围").arg(kShangXian)
                              : QStringLiteral("共 %1 条明细").arg(count);
}

fb::DataSet HuiZong(TMyDataModule &dm, const GuoLv &g)
{
    // From the lines' kept sums (per month, and per day at the range's ends; one row per item
    // and type, a line without an item under -1): whole days, and the item and type are kept
    // there, so a year reads about twelve rows per item, not its lines.
    fb::Params p = dateRange(g.from, g.to);
    QString condition;
    lineConditions(condition, p, g, QStringLiteral("B.CHUKUDANLEIXING"));
    QString sql =
        QStringLiteral(
            "SELECT X.MLSN, X.MC, X.GG, X.DW, X.ZONGSHULIANG, X.MIN_SJ, X.MAX_SJ, X.CHUKUHEJIJINE, X.XIAOSHOULIRUN, "
            "C.LB_3MDLB, C.YPSFJY, C.YBLB, C.SCDWDZ, C.JX FROM (SELECT NULLIF(B.MLSN, -1) AS MLSN, MAX(B.MC_MAX) AS MC, "
            "MAX(B.GG_MAX) AS GG, MAX(B.DW_MAX) AS DW, SUM(B.SL) AS ZONGSHULIANG, MIN(B.SJ_MIN) AS MIN_SJ, "
            "MAX(B.SJ_MAX) AS MAX_SJ, SUM(B.SJJE) AS CHUKUHEJIJINE, SUM(B.LRJE) AS XIAOSHOULIRUN FROM %1 "
            "GROUP BY B.MLSN) X LEFT JOIN G_3MMX C ON C.MLSN = X.MLSN WHERE TRUE")
            .arg(linesums::over(linesums::kIssues,
                                QStringLiteral("B.MLSN, B.SL, B.SJ_MIN, B.SJ_MAX, B.SJJE, B.LRJE, B.MC_MAX, B.GG_MAX, B.DW_MAX"),
                                linesums::dayOf(QStringLiteral(":SQLDt1")), linesums::dayOf(QStringLiteral(":SQLDt2")),
                                condition));
    if (!g.daLeiBie.isEmpty())
        addCondition(sql, p, QStringLiteral(" AND C.LB_3MDLB = :LB"), "LB", g.daLeiBie);
    sql += jiYaoCondition(g.jiYao, QStringLiteral("C"));
    sql += QStringLiteral(" ORDER BY C.LB_3MDLB, X.MC, X.MLSN");
    return dm.Query(sql, p);
}

QString HuiZongHeJi(const fb::DataSet &ds)
{
    using TKuCunChaXun::HeJi;
    return QStringLiteral("共 %1 项 合计售价金额 %2 元,利润%3元")
        .arg(ds.rowCount())
        .arg(moneyText(HeJi(ds, QStringLiteral("CHUKUHEJIJINE"))), moneyText(HeJi(ds, QStringLiteral("XIAOSHOULIRUN"))));
}

fb::DataSet YiCheXiao(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 chexiaozhe)
{
    QString sql = QStringLiteral(
        "SELECT E.USERNAME AS CHEXIAOZHEMINGCHENG, A.CHEXIAOSHIJIAN, A.CHUKUDANJUHAO, A.HUAJIASHIJIAN, "
        "A.CHUKUDANLEIXING, A.XM, A.XB, D.LB_3MDLB, D.SCDWDZ, B.MLSN, B.MC, B.GG, D.JX, B.DW, B.SL, B.SJ, "
        "CAST(B.SL * B.SJ AS NUMERIC(18,2)) AS XJ, C.USERNAME, A.CHEXIAOBEIZHUXINXI, A.CHEXIAOZHESN "
        "FROM G_KC_C1T2 A JOIN G_KC_C2T2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO "
        "LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN LEFT JOIN G_3MMX D ON D.MLSN = B.MLSN "
        "LEFT JOIN G_AE01_A1 E ON E.USERSN = A.CHEXIAOZHESN WHERE A.CHEXIAOSHIJIAN BETWEEN :SQLDt1 AND :SQLDt2");
    fb::Params p = dateRange(from, to);
    if (chexiaozhe > 0)
        addCondition(sql, p, QStringLiteral(" AND A.CHEXIAOZHESN = :CZ"), "CZ", chexiaozhe);
    sql += QStringLiteral(" ORDER BY A.CHEXIAOSHIJIAN DESC, A.CHUKUDANJUHAO, B.MINGXIJILUSN");
    return dm.Query(sql, p);
}

fb::DataSet CheXiaoZhe(TMyDataModule &dm)
{
    return dm.Query(QStringLiteral(
        "SELECT A.USERSN, TRIM(A.USERNAME) || ' (' || CAST(A.USERSN AS VARCHAR(18)) || ')  [' || "
        "COALESCE(TRIM(B.DEPTNAME), '') || ']' AS MC_A0 FROM G_AE01_A1 A LEFT JOIN G_AE02_A1 B ON B.DEPTSN = A.DEPTSN "
        "WHERE A.ISLOCKED IS NOT TRUE ORDER BY B.DEPTNAME, A.USERNAME"));
}

ZhaiYao DanJuZhaiYao(TMyDataModule &dm, qint64 chukudanjuhao)
{
    const fb::DataSet ds = dm.Query(
        QStringLiteral("SELECT COUNT(B.MINGXIJILUSN), MAX(A.HUAJIASHIJIAN), MAX(A.CHUKUDANLEIXING), "
                       "SUM(B.SL * B.SJ) FROM G_KC_C1 A JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO "
                       "WHERE A.CHUKUDANJUHAO = :DJH"),
        {{"DJH", chukudanjuhao}});
    ZhaiYao z;
    if (ds.rowCount() != 1 || ds.value(0, 0).toLongLong() == 0)
        return z;
    z.found = true;
    z.hangShu = int(ds.value(0, 0).toLongLong());
    z.shiJian = ds.value(0, 1).toDateTime();
    z.leiXing = ds.value(0, 2).toString().trimmed();
    z.jinE = TValue::fromVariant(ds.value(0, 3)).asDecimal();
    return z;
}

QString CheXiaoQueRen(qint64 chukudanjuhao, const ZhaiYao &z)
{
    return QStringLiteral("确认要撤销该出库单吗?\r\n\r\n出库单据号：%1\r\n\r\n出库日期:%2\r\n出库类型:%3\r\n"
                          "该出库单包括 %4 个出库条目,合计金额 %5 元\r\n\r\n将一并撤销出库.")
        .arg(chukudanjuhao)
        .arg(z.shiJian.toString(QStringLiteral("yyyy-MM-dd")), z.leiXing)
        .arg(z.hangShu)
        .arg(moneyText(z.jinE));
}

} // namespace TWuPinChuKuChaXun
