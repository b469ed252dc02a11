#include "UShouFeiDanJuChaXun.h"

#include "data/LineSums.h"
#include "data/UDataAccess.h"
#include "widgets/UChaXunChuangKouJiLei.h"

namespace {

using Lei = TShouFeiDanJuChaXun::Lei;

// The conditions of the grouped sums go inside the statement, before its GROUP BY.
const QString kTiaoJian = QStringLiteral("TiaoJian");

// The patient number as the lists show it, "--" for a sale without a patient.
#define PATIENT_SHOWN(col) " CASE WHEN " col " > 0 THEN CAST(" col " AS VARCHAR(20)) ELSE '--' END AS BINGRENSN_XS"

// Newest first, straight from the descending index on (time, bill number), so the first screen
// comes without reading the range.
const char *const kDanJu =
    "SELECT A.SHOUFEIDANJUHAO, A.SHOUFEISHIJIAN, A.BINGRENSN," PATIENT_SHOWN("A.BINGRENSN") ", A.XM, A.XB,"
    " (A.XJ_A1K1 - A.XJ_A1K2 + A.XJ_A2K1 - A.XJ_A2K2) AS YHJE, (A.XJ_A1K2 + A.XJ_A2K2) AS ZJE,"
    " A.FUKUAN_A1, A.XJ_A1K2, A.FUKUAN_A2, A.XJ_A2K2, A.XJ_A2K2 - (A.XJ_A2K3 + A.XJ_A2K4) AS GERENQIANFEIJINE,"
    " A.SHOUFEIFANGSHI, A.YAOPINCAILIAOCHUKU, B.USERNAME AS YISHENGMINGCHENG, D.DEPTNAME,"
    " C.USERNAME AS SHOUFEIYUANMINGCHENG, A.MENZHENZHENDUAN, A.ICDBIANMA, A.YBJK_SETL_ID"
    " FROM G_AE23_A1 A LEFT JOIN G_AE01_A1 B ON A.YISHENGSN = B.USERSN"
    " LEFT JOIN G_AE01_A1 C ON A.SHOUFEIYUANSN = C.USERSN"
    " LEFT JOIN G_AE02_A1 D ON A.KESHISN = D.DEPTSN"
    " WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2";

// The lines of the latest bills: taken in the order of the bills' descending index up to the
// cap, and only the lines kept are joined to names and sorted by line within their bill.
const char *const kMingXi =
    "SELECT X.SHOUFEIDANJUHAO, X.SHOUFEISHIJIAN, X.BINGRENSN," PATIENT_SHOWN("X.BINGRENSN") ", X.XM, X.XB,"
    " C.LB_3MDLB, X.MLSN, X.MC, X.GG, X.DW, X.SL, X.DJ_K2, X.XJJE, X.YHJE, X.SHOUFEIFANGSHI, X.FUKUAN_A2,"
    " E.USERNAME AS YISHENGMINGCHENG, D.DEPTNAME, F.USERNAME AS SHOUFEIYUANMINGCHENG, X.YAOPINCAILIAOCHUKU,"
    " X.MINGXIJILUSN FROM ("
    "SELECT A.SHOUFEIDANJUHAO, A.SHOUFEISHIJIAN, A.BINGRENSN, A.XM, A.XB, B.MLSN, B.MC, B.GG, B.DW, B.SL, B.DJ_K2,"
    " (B.DJ_K2 * B.SL) AS XJJE, ((B.DJ_K1 - B.DJ_K2) * B.SL) AS YHJE, A.SHOUFEIFANGSHI, A.FUKUAN_A2, A.KESHISN,"
    " A.YISHENGSN, A.SHOUFEIYUANSN, A.YAOPINCAILIAOCHUKU, B.MINGXIJILUSN"
    " FROM G_AE23_A1 A JOIN G_AE23_A2 B ON B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO + 0"
    " WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2 !TiaoJian"
    " ORDER BY A.SHOUFEISHIJIAN DESC, A.SHOUFEIDANJUHAO DESC FETCH FIRST !ShangXian ROWS ONLY) X"
    " LEFT JOIN G_3MMX C ON C.MLSN = X.MLSN"
    " LEFT JOIN G_AE02_A1 D ON D.DEPTSN = X.KESHISN"
    " LEFT JOIN G_AE01_A1 E ON E.USERSN = X.YISHENGSN"
    " LEFT JOIN G_AE01_A1 F ON F.USERSN = X.SHOUFEIYUANSN"
    " ORDER BY X.SHOUFEISHIJIAN DESC, X.SHOUFEIDANJUHAO DESC, X.MINGXIJILUSN";

// How many lines the line list's conditions select in all.
const char *const kMingXiShu =
    "SELECT COUNT(*) FROM G_AE23_A1 A JOIN G_AE23_A2 B ON B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO + 0"
    " WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2 !TiaoJian";

// The sums group the lines by item first and look each item up in the catalogue once, not once
// per line. "+ 0" here and in the lists keeps the bills' key index out of the join, so the bills
// of the range lead and their lines follow by index even without index statistics.
#define PER_ITEM(sums)                                                                                        \
    "(SELECT B.MLSN, " sums " FROM G_AE23_A1 A JOIN G_AE23_A2 B ON B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO + 0" \
    " WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2 !TiaoJian GROUP BY B.MLSN) X"

// The same per-item sums from the lines' kept sums (aliased B as the lines are, so the item
// condition reads the same): whole months and the days at the range's ends instead of every
// line, for the sums whose conditions those keep (whole days, the item). A line without an item
// is kept there under -1.
QString perItemKept(const char *sums)
{
    return QStringLiteral("(SELECT NULLIF(B.MLSN, -1) AS MLSN, %1 FROM %2 GROUP BY B.MLSN) X")
        .arg(QString::fromUtf8(sums),
             linesums::over(linesums::kCharges,
                            QStringLiteral("B.MLSN, B.KDCS, B.SL, B.DJ_HE, B.DJ_SHU, B.HJJE, B.MC_MAX, B.GG_MAX, B.DW_MAX"),
                            linesums::dayOf(QStringLiteral(":SQLDt1")), linesums::dayOf(QStringLiteral(":SQLDt2")),
                            QStringLiteral(" !TiaoJian")));
}

#define ITEM_SUMS(from)                                                                                \
    "SELECT C.LB_3MDLB, X.MLSN, X.MC, X.GG, X.DW, X.KDCS, X.PJSJ, X.SL, X.HJJE FROM " from                   \
    " LEFT JOIN G_3MMX C ON C.MLSN = X.MLSN ORDER BY 1, 3"
const char *const kMingXiHuiZong =
    ITEM_SUMS(PER_ITEM("MAX(B.MC) AS MC, MAX(B.GG) AS GG, MAX(B.DW) AS DW, COUNT(*) AS KDCS, AVG(B.DJ_K2) AS PJSJ,"
                       " SUM(B.SL) AS SL, SUM(B.DJ_K2 * B.SL) AS HJJE"));
const char *const kKeptItemSums = "MAX(B.MC_MAX) AS MC, MAX(B.GG_MAX) AS GG, MAX(B.DW_MAX) AS DW, SUM(B.KDCS) AS KDCS,"
                                     " SUM(B.DJ_HE) / NULLIF(SUM(B.DJ_SHU), 0) AS PJSJ, SUM(B.SL) AS SL, SUM(B.HJJE) AS HJJE";

// A line whose item was deleted falls into an empty main class here ...
#define CLASS_SUMS(from) \
    "SELECT C.LB_3MDLB, SUM(X.HJJE) AS HJJE FROM " from " LEFT JOIN G_3MMX C ON C.MLSN = X.MLSN GROUP BY C.LB_3MDLB ORDER BY 1"
const char *const kDaLeiBieHuiZong = CLASS_SUMS(PER_ITEM("SUM(B.DJ_K2 * B.SL) AS HJJE"));

// ... and is left out of the sub-classes, which only items still in the catalogue have.
#define SUBCLASS_SUMS(from)                                                                              \
    "SELECT MAX(D.LBMC) AS LBMC, SUM(X.HJJE) AS HJJE FROM " from " JOIN G_3MMX C ON C.MLSN = X.MLSN"    \
    " LEFT JOIN G_3MLB D ON D.LBSN = C.LBSN GROUP BY D.LBSN ORDER BY 1"
const char *const kXiaoLeiBieHuiZong = SUBCLASS_SUMS(PER_ITEM("SUM(B.DJ_K2 * B.SL) AS HJJE"));

const char *const kZongJi =
    "SELECT COUNT(*) AS ZHANGSHU, COALESCE(SUM(A.XJ_A1K1 - A.XJ_A1K2 + A.XJ_A2K1 - A.XJ_A2K2), 0) AS YHJE,"
    " COALESCE(SUM(A.XJ_A1K2 + A.XJ_A2K2), 0) AS ZJE, COALESCE(SUM(A.XJ_A1K2), 0) AS XJ_A1K2,"
    " COALESCE(SUM(A.XJ_A2K2), 0) AS XJ_A2K2, COALESCE(SUM(A.XJ_A2K2 - (A.XJ_A2K3 + A.XJ_A2K4)), 0) AS QIANFEI"
    " FROM G_AE23_A1 A WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2";

// Which conditions each tab offers.
struct TiaoJianFanWei {
    bool bingren, chuku, shoufeiyuan, yisheng, fukuanA2, fukuanA1, mlsn, jiYao;
};
TiaoJianFanWei fanWei(Lei lei)
{
    switch (lei) {
    case Lei::DanJu:
        return {true, true, true, true, true, true, false, false};
    case Lei::MingXi:
        return {true, false, true, true, false, true, true, true};
    case Lei::MingXiHuiZong:
        return {false, false, true, true, false, false, true, true};
    case Lei::DaLeiBieHuiZong:
    case Lei::XiaoLeiBieHuiZong:
        break;
    }
    return {false, false, true, true, false, false, false, true};
}

// Every statement but the bill list takes its conditions inside, before its ORDER BY or GROUP BY.
bool inside(Lei lei)
{
    return lei != Lei::DanJu;
}

void addPatientColumn(fb::DataSet &ds)
{
    const int col = ds.fieldIndex(QStringLiteral("BINGRENSN"));
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("BINGRENSN_XS"), [&](int r) {
        const qint64 id = ds.value(r, col).toLongLong();
        return id > 0 ? QString::number(id) : QStringLiteral("--");
    });
}

} // namespace

bool TShouFeiDanJuChaXun::CongRiHuiZong(Lei lei, const TShouFeiDanJuTiaoJian &t)
{
    const bool sums = lei == Lei::MingXiHuiZong || lei == Lei::DaLeiBieHuiZong || lei == Lei::XiaoLeiBieHuiZong;
    return sums && t.shoufeiyuan <= 0 && t.yisheng <= 0 && t.jiYao < 0 && t.yiBao < 0;
}

QString TShouFeiDanJuChaXun::JiChuWenBen(Lei lei, const TShouFeiDanJuTiaoJian &t)
{
    if (!CongRiHuiZong(lei, t))
        return JiChuWenBen(lei);
    switch (lei) {
    case Lei::MingXiHuiZong:
        return QStringLiteral(ITEM_SUMS("%1")).arg(perItemKept(kKeptItemSums));
    case Lei::DaLeiBieHuiZong:
        return QStringLiteral(CLASS_SUMS("%1")).arg(perItemKept("SUM(B.HJJE) AS HJJE"));
    default:
        break;
    }
    return QStringLiteral(SUBCLASS_SUMS("%1")).arg(perItemKept("SUM(B.HJJE) AS HJJE"));
}

QString TShouFeiDanJuChaXun::JiChuWenBen(Lei lei)
{
    switch (lei) {
    case Lei::DanJu:
        return QString::fromUtf8(kDanJu);
    case Lei::MingXi:
        return QString::fromUtf8(kMingXi);
    case Lei::MingXiHuiZong:
        return QString::fromUtf8(kMingXiHuiZong);
    case Lei::DaLeiBieHuiZong:
        return QString::fromUtf8(kDaLeiBieHuiZong);
    case Lei::XiaoLeiBieHuiZong:
        break;
    }
    return QString::fromUtf8(kXiaoLeiBieHuiZong);
}

void TShouFeiDanJuChaXun::GouZao(TChaXunYuJu &q, Lei lei, const TShouFeiDanJuTiaoJian &t)
{
    q.ChongZhi();
    const TiaoJianFanWei f = fanWei(lei);
    const QString m = inside(lei) ? kTiaoJian : QString();
    if (f.bingren)
        q.TianJiaId(QStringLiteral("A.BINGRENSN"), t.bingren, m);
    if (f.chuku)
        q.TianJiaWenBen(QStringLiteral("A.YAOPINCAILIAOCHUKU"), t.chuku, m);
    if (f.shoufeiyuan)
        q.TianJiaId(QStringLiteral("A.SHOUFEIYUANSN"), t.shoufeiyuan, m);
    if (f.yisheng)
        q.TianJiaId(QStringLiteral("A.YISHENGSN"), t.yisheng, m);
    if (f.mlsn)
        q.TianJiaId(QStringLiteral("B.MLSN"), t.mlsn, m);
    if (f.fukuanA2)
        q.TianJiaWenBen(QStringLiteral("A.FUKUAN_A2"), t.fukuanA2, m);
    if (f.fukuanA1)
        q.TianJiaWenBen(QStringLiteral("A.FUKUAN_A1"), t.fukuanA1, m);
    // the essential-drug flag of the bill line, as it was when charged
    if (f.jiYao && t.jiYao >= 0)
        q.TianJia(t.jiYao ? QStringLiteral(" AND B.YPSFJY") : QStringLiteral(" AND (NOT B.YPSFJY)"), m);
    if (t.yiBao >= 0)
        q.TianJia(t.yiBao ? QStringLiteral(" AND A.YBJK_SETL_ID IS NOT NULL") : QStringLiteral(" AND A.YBJK_SETL_ID IS NULL"),
                  m);
    q.SheRiQi(t.from, t.to);
}

void TShouFeiDanJuChaXun::GouZaoLieBiao(TChaXunYuJu &q, Lei lei, const TShouFeiDanJuTiaoJian &t)
{
    GouZao(q, lei, t);
    if (lei == Lei::DanJu)
        q.TianJia(QStringLiteral(" ORDER BY A.SHOUFEISHIJIAN DESC, A.SHOUFEIDANJUHAO DESC FETCH FIRST %1 ROWS ONLY")
                      .arg(kShangXian));
    else if (lei == Lei::MingXi)
        q.TianJia(QString::number(kShangXian), QStringLiteral("ShangXian"));
}

fb::DataSet TShouFeiDanJuChaXun::ChaXun(TMyDataModule &dm, Lei lei, const TShouFeiDanJuTiaoJian &t)
{
    TChaXunYuJu q(JiChuWenBen(lei, t));
    GouZaoLieBiao(q, lei, t);
    return q.ZhiXing(dm);
}

std::unique_ptr<fb::Statement> TShouFeiDanJuChaXun::LieBiao(TMyDataModule &dm, Lei lei,
                                                            const TShouFeiDanJuTiaoJian &t)
{
    TChaXunYuJu q(JiChuWenBen(lei, t));
    GouZaoLieBiao(q, lei, t);
    return q.prepare(dm);
}

qint64 TShouFeiDanJuChaXun::MingXiShu(TMyDataModule &dm, const TShouFeiDanJuTiaoJian &t)
{
    TChaXunYuJu q(QString::fromUtf8(kMingXiShu));
    GouZao(q, Lei::MingXi, t);
    return q.ZhiXing(dm).value(0, 0).toLongLong();
}

QString TShouFeiDanJuChaXun::MingXiShuWenBen(qint64 n)
{
    return n > kShangXian ? QStringLiteral("只列出前 %1 条明细,请缩小查询范围").arg(kShangXian)
                          : QStringLiteral("共 %1 条明细").arg(n);
}

TShouFeiDanJuChaXun::HeJi TShouFeiDanJuChaXun::ZongJi(TMyDataModule &dm, const TShouFeiDanJuTiaoJian &t)
{
    TChaXunYuJu q(QString::fromUtf8(kZongJi));
    GouZao(q, Lei::DanJu, t);
    const fb::DataSet ds = q.ZhiXing(dm);
    HeJi h;
    h.zhangShu = ds.value(0, QStringLiteral("ZHANGSHU")).toLongLong();
    h.yhje = ds.tvalue(0, "YHJE").asDecimal();
    h.zje = ds.tvalue(0, "ZJE").asDecimal();
    h.a1k2 = ds.tvalue(0, "XJ_A1K2").asDecimal();
    h.a2k2 = ds.tvalue(0, "XJ_A2K2").asDecimal();
    h.qianFei = ds.tvalue(0, "QIANFEI").asDecimal();
    return h;
}

QString TShouFeiDanJuChaXun::ZongJiWenBen(const HeJi &h)
{
    return QStringLiteral("总计 %1 张收费单,已优惠合计%2元。优惠后应收总金额%3元（其中三方支付%4元，个人支付%5元）。个人欠费%6元")
        .arg(h.zhangShu)
        .arg(moneyText(h.yhje), moneyText(h.zje), moneyText(h.a1k2), moneyText(h.a2k2), moneyText(h.qianFei));
}

fb::DataSet TShouFeiDanJuChaXun::DanJuMingXi(TMyDataModule &dm, qint64 shoufeidanjuhao)
{
    return dataaccess::query(dm, QStringLiteral("SELECT A.MINGXIJILUSN, A.MLSN, A.MC, A.GG, A.DW, A.SL, A.DJ_K2,"
                                   " (A.DJ_K2 * A.SL) AS XJJE, B.LB_3MDLB FROM G_AE23_A2 A"
                                   " LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN"
                                   " WHERE A.SHOUFEIDANJUHAO = :SQLSHOUFEIDANJUHAO ORDER BY A.MINGXIJILUSN"),
                    {{QStringLiteral("SQLSHOUFEIDANJUHAO"), shoufeidanjuhao}});
}

QString TShouFeiDanJuChaXun::JiuCuoJiChuWenBen()
{
    return QStringLiteral(
        "SELECT A.MINGXIJILUSN, A.XIUGAISHIJIAN, B.USERNAME AS JIUCUOZHE, A.SHOUFEIDANJUHAO, A.BINGRENSN, A.XM, A.XB,"
        " A.SHOUFEISHIJIAN_1, A.SHOUFEISHIJIAN_2, A.FUKUAN_A1_1, A.FUKUAN_A1_2, A.FUKUAN_A2_1, A.FUKUAN_A2_2,"
        " C1.USERNAME AS SHOUFEIYUAN_1, C2.USERNAME AS SHOUFEIYUAN_2, D1.USERNAME AS YISHENG_1,"
        " D2.USERNAME AS YISHENG_2, E1.DEPTNAME AS KESHI_1, E2.DEPTNAME AS KESHI_2, A.XIUGAIBEIZHUXINXI"
        " FROM G_AE23_A1_A1 A LEFT JOIN G_AE01_A1 B ON B.USERSN = A.CAOZUOYUANSN"
        " LEFT JOIN G_AE01_A1 C1 ON C1.USERSN = A.SHOUFEIYUANSN_1"
        " LEFT JOIN G_AE01_A1 C2 ON C2.USERSN = A.SHOUFEIYUANSN_2"
        " LEFT JOIN G_AE01_A1 D1 ON D1.USERSN = A.YISHENGSN_1"
        " LEFT JOIN G_AE01_A1 D2 ON D2.USERSN = A.YISHENGSN_2"
        " LEFT JOIN G_AE02_A1 E1 ON E1.DEPTSN = A.KESHISN_1"
        " LEFT JOIN G_AE02_A1 E2 ON E2.DEPTSN = A.KESHISN_2"
        " WHERE A.XIUGAISHIJIAN >= :SQLDt1 AND A.XIUGAISHIJIAN <= :SQLDt2");
}

fb::DataSet TShouFeiDanJuChaXun::JiuCuoJiLu(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 caozuoyuan)
{
    TChaXunYuJu q(JiuCuoJiChuWenBen());
    q.TianJiaId(QStringLiteral("A.CAOZUOYUANSN"), caozuoyuan);
    q.TianJia(QStringLiteral(" ORDER BY A.XIUGAISHIJIAN, A.MINGXIJILUSN"));
    q.SheRiQi(from, to);
    fb::DataSet ds = q.ZhiXing(dm);
    addPatientColumn(ds);
    return ds;
}
