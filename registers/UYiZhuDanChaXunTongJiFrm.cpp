/*
 * Queries outpatient orders in three ways: the orders themselves, their single lines, and totals
 * per item. The window turns a tab's widgets into a TYiZhuTiaoJian; the static query class turns
 * that into SQL by filling the markers !TIAOJIAN1, !TIAOJIAN2 and !XIANZHI in fixed texts. Orders
 * and lines are streamed up to a row cap, then a second statement with the same conditions counts
 * and sums on the server, so the totals also cover rows beyond the cap. The item summary runs as
 * one query and has no total line. Lines marked SHIFOUZIBEI are left out of the sums.
 */
#include "UYiZhuDanChaXunTongJiFrm.h"

#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Marker names as the SQL texts use them, without the leading "!". The order list has only
// TIAOJIAN2, the line and item queries only TIAOJIAN1, and the order totals have both, so a
// condition must go to the marker that stands in its text, with the table alias valid there.
const QString kInner = QStringLiteral("TIAOJIAN1");
const QString kOuter = QStringLiteral("TIAOJIAN2");
// Ends both total lines, because the sums are built from the prices in the order lines and not
// from what was actually charged.
const QString kNote = QStringLiteral("（收费处可以恢复原价或另行优惠收费,实际收费价以收费单为准）");

// Pairs of result field and heading. The field names have to match the column names or aliases of
// DanJuWenBen; a renamed alias there needs the same change here.
const TLieDingYi kDanJu = {{"YIZHUSHIJIAN", "医嘱时间"}, {"YIZHUJILUSN", "医嘱单号"}, {"SHOUFEIBIAOZHI", "收费"},
                           {"USERNAME", "医嘱者"},       {"AAC001", "个人编号"},     {"XB", "性别"},
                           {"AAC003", "姓名"},           {"JINE_K1", "优惠前"},      {"JINE_K2", "优惠后"},
                           {"LINCHUANGZHENDUAN", "临床诊断"}, {"ICDBIANMA", "疾病ICD编码"}, {"YONGYAOYIZHU", "用药医嘱"},
                           {"LXDZ_TXDZ", "联系地址"}};
const TLieDingYi kMingXi = {{"YIZHUSHIJIAN", "医嘱时间"}, {"YIZHUJILUSN", "医嘱单号"}, {"SHOUFEIBIAOZHI", "收费"},
                            {"AAC001", "个人编号"},       {"AAC003", "姓名"},         {"XB", "性别"},
                            {"USERNAME", "医嘱者"},       {"SHIFOUZIBEI", "自备"},    {"MC", "名称"},
                            {"GG", "规格"},               {"SL", "总用量"},           {"DW", "单位"},
                            {"JINE_K1", "优惠前小计"},    {"JINE_K2", "优惠后小计"},  {"YBLB", "医保"},
                            {"YPSFJY", "基药"},           {"YONGFA", "用法"}};
// The fields are the aliases of HuiZongWenBen. MLSN is selected there as the grouping key but gets
// no heading here.
const TLieDingYi kHuiZong = {{"LB_3MDLB", "大类别"}, {"MC", "项目名称"}, {"GG", "规格"},         {"DW", "单位"},
                             {"KDCS", "开单次数"},   {"PJJG", "平均价格"}, {"HJSL", "合计数量"}, {"HJJE", "合计金额"}};
const TLieDingYi kDanJuMingXi = {{"SHIFOUZIBEI", "自备"}, {"FENLEI", "分类"}, {"MLSN", "目录ID"}, {"MC", "名称"},
                                 {"GG", "规格"},          {"DW", "单位"},     {"DANJIA_K2", "单价"}, {"YONGLIANG", "用量"},
                                 {"PINDU", "频度"},       {"TIANSHU", "天数"}, {"YONGFA", "用法"}};
// The head of the detail panel is handed the order page and not the detail query, so these fields
// must be among the columns of DanJuWenBen.
const TLieDingYi kMianBanTou = {{"USERNAME", "医嘱医生"}, {"AAC003", "病人姓名"}, {"YIZHUJILUSN", "医嘱单号"},
                                {"YIZHUSHIJIAN", "医嘱时间"}, {"JINE_K2", "合计金额"}};

// Turns the charge choice into a condition on the given alias: 1 takes charged orders, 2 uncharged
// ones, anything else adds nothing. These numbers are the positions of the entries in the window's
// combo box. Example: choice 2 with alias M gives " AND M.SHOUFEIBIAOZHI = False ".
QString shoufei(int choice, const QString &alias)
{
    if (choice == 1)
        return QStringLiteral(" AND %1.SHOUFEIBIAOZHI = True ").arg(alias);
    if (choice == 2)
        return QStringLiteral(" AND %1.SHOUFEIBIAOZHI = False ").arg(alias);
    return QString();
}

// Conditions shared by the line list, its totals and the item summary. It relies on all three
// texts calling the orders M and the lines N. Patient, doctor and charge flag belong to the order;
// item and YPSFJY belong to the line.
void mingXiTiaoJian(TChaXunYuJu &q, const TYiZhuTiaoJian &t, const QString &macro)
{
    q.TianJiaId(QStringLiteral("M.BINGRENSN"), t.bingren, macro);
    q.TianJiaId(QStringLiteral("M.YIZHUZHESN"), t.yisheng, macro);
    q.TianJiaId(QStringLiteral("N.MLSN"), t.xiangmu, macro);
    if (t.shoufei)
        q.TianJia(shoufei(t.shoufei, QStringLiteral("M")), macro);
    // The flag is a boolean column and stands as a condition by itself. A null flag satisfies
    // neither form, so such a line appears only when no choice is made.
    if (t.jiyao == 1)
        q.TianJia(QStringLiteral(" AND N.YPSFJY "), macro);
    else if (t.jiyao == 2)
        q.TianJia(QStringLiteral(" AND ( NOT N.YPSFJY ) "), macro);
}

// Sets the decimals on the grid's model by field name, so it changes how amounts are shown and not
// the values that are summed.
void showMoney(TChaXunYe &page, const QStringList &fields, int decimals)
{
    for (const QString &f : fields)
        page.Grid.model->setDecimals(f, decimals);
}
} // namespace

// ---- the queries

QString TYiZhuDanChaXunTongJi::DanJuWenBen()
{
    // The orders along IX_G_YIZHU_A1_YZSJ_SN_D (the latest first, cut by !XIANZHI), so no sort
    // ever holds a long text and the first rows come before the rest of the range is read;
    // each order's sums over its own counted lines by IX_G_YIZHU_A2_YZ (null when it has
    // none), its patient and doctor by key. Left joins keep the order as the driving stream.
    return QStringLiteral(
        "SELECT (SELECT SUM(B.YONGLIANG * B.PINDU * B.TIANSHU * B.DANJIA_K1) FROM G_YIZHU_A2 B"
        " WHERE B.YIZHUJILUSN = M.YIZHUJILUSN AND (NOT B.SHIFOUZIBEI)) AS JINE_K1,"
        " (SELECT SUM(B.YONGLIANG * B.PINDU * B.TIANSHU * B.DANJIA_K2) FROM G_YIZHU_A2 B"
        " WHERE B.YIZHUJILUSN = M.YIZHUJILUSN AND (NOT B.SHIFOUZIBEI)) AS JINE_K2,"
        " M.YIZHUSHIJIAN, M.YONGYAOYIZHU, M.LINCHUANGZHENDUAN, M.SHOUFEIBIAOZHI,"
        " M.YIZHUZHESN, M.YIZHUJILUSN, M.ICDBIANMA, C.AAC001, C.AAC002, C.AAC003, C.XB, C.CSRQ, C.LXDZ_TXDZ,"
        " D.USERNAME"
        " FROM G_YIZHU_A1 M"
        " LEFT JOIN G_JCXXB C ON M.BINGRENSN = C.AAC001"
        " LEFT JOIN G_AE01_A1 D ON M.YIZHUZHESN = D.USERSN"
        " WHERE (NOT M.SHIFOUDAIBAN) AND M.YIZHUSHIJIAN >= :SQLDt1 AND M.YIZHUSHIJIAN <= :SQLDt2 !TIAOJIAN2"
        " !XIANZHI");
}

// One row with the number of orders and both sums. The count is a subquery of its own because the
// join yields one row per line: an order with three lines would count three times. That is why the
// text needs two markers and two pairs of date parameters, which must always be given the same
// conditions.
QString TYiZhuDanChaXunTongJi::DanJuHeJiWenBen()
{
    // the list's sums of every order are those of the lines its inner conditions take; the
    // left join reads the orders of the range first and their lines by key, so a short range
    // never scans every line of the years kept, whatever the statistics say
    return QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM G_YIZHU_A1 M WHERE (NOT M.SHIFOUDAIBAN)"
        " AND M.YIZHUSHIJIAN >= :SQLDt3 AND M.YIZHUSHIJIAN <= :SQLDt4 !TIAOJIAN2) AS N,"
        " COALESCE(SUM(B.YONGLIANG * B.PINDU * B.TIANSHU * B.DANJIA_K1), 0) AS K1,"
        " COALESCE(SUM(B.YONGLIANG * B.PINDU * B.TIANSHU * B.DANJIA_K2), 0) AS K2"
        " FROM G_YIZHU_A1 A LEFT JOIN G_YIZHU_A2 B ON B.YIZHUJILUSN = A.YIZHUJILUSN AND (NOT B.SHIFOUZIBEI)"
        " WHERE (NOT A.SHIFOUDAIBAN)"
        " AND A.YIZHUSHIJIAN >= :SQLDt1 AND A.YIZHUSHIJIAN <= :SQLDt2 !TIAOJIAN1");
}

// The quantity of a line is YONGLIANG * PINDU * TIANSHU: 2 at a time, 3 times, for 5 days gives SL
// 30, and at a price of 0.5 the amount is 15. The inner ORDER BY decides which lines survive the
// cut; the outer one is needed again because a join promises no order. Lines marked SHIFOUZIBEI
// are listed here with their amounts, although the totals leave them out.
QString TYiZhuDanChaXunTongJi::MingXiWenBen()
{
    // The lines of the latest orders: the orders along IX_G_YIZHU_A1_YZSJ_SN_D (the order's key
    // "+ 0" keeps them leading), cut at MingXiShangXian lines before anything is sorted; only
    // the lines kept are joined to names and put in line order within their order.
    return QStringLiteral(
        "SELECT X.YIZHUSHIJIAN, X.SHOUFEIBIAOZHI, X.YIZHUZHESN, X.YIZHUJILUSN, C.AAC001, C.AAC002, C.AAC003, C.XB,"
        " C.CSRQ, C.LXDZ_TXDZ, D.USERNAME, X.MINGXIJILUSN, X.SHIFOUZIBEI, X.DW, X.MC, X.GG, X.YPSFJY, X.YBLB,"
        " X.YONGFA, X.SL, X.JINE_K2, X.JINE_K1 FROM ("
        "SELECT M.YIZHUSHIJIAN, M.SHOUFEIBIAOZHI, M.YIZHUZHESN, M.YIZHUJILUSN, M.BINGRENSN, N.MINGXIJILUSN,"
        " N.SHIFOUZIBEI, N.DW, N.MC, N.GG, N.YPSFJY, N.YBLB, N.YONGFA, N.YONGLIANG * N.PINDU * N.TIANSHU AS SL,"
        " N.YONGLIANG * N.PINDU * N.TIANSHU * N.DANJIA_K2 AS JINE_K2,"
        " N.YONGLIANG * N.PINDU * N.TIANSHU * N.DANJIA_K1 AS JINE_K1"
        " FROM G_YIZHU_A1 M INNER JOIN G_YIZHU_A2 N ON N.YIZHUJILUSN = M.YIZHUJILUSN + 0"
        " WHERE (NOT M.SHIFOUDAIBAN) AND M.YIZHUSHIJIAN >= :SQLDt1 AND M.YIZHUSHIJIAN <= :SQLDt2 !TIAOJIAN1"
        " ORDER BY M.YIZHUSHIJIAN DESC, M.YIZHUJILUSN DESC FETCH FIRST %1 ROWS ONLY) X"
        " LEFT JOIN G_JCXXB C ON C.AAC001 = X.BINGRENSN"
        " LEFT JOIN G_AE01_A1 D ON D.USERSN = X.YIZHUZHESN"
        " ORDER BY X.YIZHUSHIJIAN DESC, X.YIZHUJILUSN DESC, X.MINGXIJILUSN")
        .arg(MingXiShangXian);
}

// N counts every line the list would show and serves to detect a cut list; ZIJI counts only lines
// not marked SHIFOUZIBEI, as COUNT skips the NULL that IIF gives for the others. With 12 lines, 2
// of them marked, N is 12 and ZIJI is 10. COALESCE turns the null sum of an empty range into 0.
QString TYiZhuDanChaXunTongJi::MingXiHeJiWenBen()
{
    return QStringLiteral(
        "SELECT COUNT(*) AS N, COUNT(IIF(N.SHIFOUZIBEI, NULL, 1)) AS ZIJI,"
        " COALESCE(SUM(IIF(N.SHIFOUZIBEI, 0, N.YONGLIANG * N.PINDU * N.TIANSHU)), 0) AS SL,"
        " COALESCE(SUM(IIF(N.SHIFOUZIBEI, 0, N.YONGLIANG * N.PINDU * N.TIANSHU * N.DANJIA_K1)), 0) AS K1,"
        " COALESCE(SUM(IIF(N.SHIFOUZIBEI, 0, N.YONGLIANG * N.PINDU * N.TIANSHU * N.DANJIA_K2)), 0) AS K2"
        " FROM G_YIZHU_A1 M INNER JOIN G_YIZHU_A2 N ON N.YIZHUJILUSN = M.YIZHUJILUSN + 0"
        " WHERE (NOT M.SHIFOUDAIBAN) AND M.YIZHUSHIJIAN >= :SQLDt1 AND M.YIZHUSHIJIAN <= :SQLDt2 !TIAOJIAN1");
}

// One row per catalogue item. Only MLSN is grouped, so the descriptive columns go through MAX; if
// lines of one item carry different names, the greatest is shown. KDCS counts lines, so an item
// standing twice in one order counts twice. PJJG is the plain mean of the line prices, not
// weighted by quantity: one piece at 10 and nine at 20 give 15. The left join keeps items that
// have no catalogue row.
QString TYiZhuDanChaXunTongJi::HuiZongWenBen()
{
    return QStringLiteral(
        "SELECT MAX(K.LB_3MDLB) AS LB_3MDLB, MAX(N.DW) AS DW, MAX(N.MC) AS MC, MAX(N.GG) AS GG,"
        " SUM(N.YONGLIANG * N.PINDU * N.TIANSHU) AS HJSL,"
        " SUM(N.YONGLIANG * N.PINDU * N.TIANSHU * N.DANJIA_K2) AS HJJE,"
        " AVG(N.DANJIA_K2) AS PJJG, COUNT(*) AS KDCS, N.MLSN"
        " FROM G_YIZHU_A1 M INNER JOIN G_YIZHU_A2 N ON M.YIZHUJILUSN = N.YIZHUJILUSN"
        " LEFT JOIN G_3MMX K ON N.MLSN = K.MLSN"
        " WHERE (NOT M.SHIFOUDAIBAN) AND (NOT N.SHIFOUZIBEI)"
        " AND M.YIZHUSHIJIAN >= :SQLDt1 AND M.YIZHUSHIJIAN <= :SQLDt2 !TIAOJIAN1 GROUP BY N.MLSN");
}

// Conditions for DanJuHeJiWenBen, where the orders are called A in the summing part and M in the
// counting part. Each condition is therefore added twice; adding a new one to a single marker
// would make the count and the sums speak of different orders.
void TYiZhuDanChaXunTongJi::DanJuTiaoJian(TChaXunYuJu &q, const TYiZhuTiaoJian &t)
{
    q.ChongZhi();
    q.TianJiaId(QStringLiteral("A.BINGRENSN"), t.bingren, kInner);
    q.TianJiaId(QStringLiteral("M.BINGRENSN"), t.bingren, kOuter);
    q.TianJiaId(QStringLiteral("A.YIZHUZHESN"), t.yisheng, kInner);
    q.TianJiaId(QStringLiteral("M.YIZHUZHESN"), t.yisheng, kOuter);
    // Zero means all orders, so neither marker gets a charge condition.
    if (t.shoufei) {
        q.TianJia(shoufei(t.shoufei, QStringLiteral("A")), kInner);
        q.TianJia(shoufei(t.shoufei, QStringLiteral("M")), kOuter);
    }
    q.SheRiQi(t.from, t.to);
    // The counting subquery has its own parameter names, SQLDt3 and SQLDt4, and must receive the
    // same period as the outer statement.
    q.SheRiQi(t.from, t.to, QStringLiteral("SQLDt3"), QStringLiteral("SQLDt4"));
}

// The same choices as DanJuTiaoJian, but for the list text, which knows only alias M, the marker
// TIAOJIAN2 and one pair of dates. The two methods must stay in step, or the total line would
// describe other orders than the list.
void TYiZhuDanChaXunTongJi::DanJuLieBiaoTiaoJian(TChaXunYuJu &q, const TYiZhuTiaoJian &t)
{
    q.ChongZhi();
    q.TianJiaId(QStringLiteral("M.BINGRENSN"), t.bingren, kOuter);
    q.TianJiaId(QStringLiteral("M.YIZHUZHESN"), t.yisheng, kOuter);
    if (t.shoufei)
        q.TianJia(shoufei(t.shoufei, QStringLiteral("M")), kOuter);
    q.SheRiQi(t.from, t.to);
}

// Completes the list text: conditions first, then sort and row cap in the marker XIANZHI. The
// order number as second key gives orders of the same time a fixed sequence, so the cut is well
// defined.
void TYiZhuDanChaXunTongJi::GouZaoDanJu(TChaXunYuJu &q, const TYiZhuTiaoJian &t)
{
    DanJuLieBiaoTiaoJian(q, t);
    // the order IX_G_YIZHU_A1_YZSJ_SN_D gives
    q.TianJia(QStringLiteral(" ORDER BY M.YIZHUSHIJIAN DESC, M.YIZHUJILUSN DESC FETCH FIRST %1 ROWS ONLY")
                  .arg(DanJuShangXian),
              QStringLiteral("XIANZHI"));
}

// Used for the line list and for its totals alike, since both texts share aliases, marker and date
// parameters. This is what keeps the two on the same set of lines.
void TYiZhuDanChaXunTongJi::GouZaoMingXi(TChaXunYuJu &q, const TYiZhuTiaoJian &t)
{
    q.ChongZhi();
    mingXiTiaoJian(q, t, kInner);
    q.SheRiQi(t.from, t.to);
}

// The item summary takes the same conditions as the line list but has no row cap.
void TYiZhuDanChaXunTongJi::GouZaoHuiZong(TChaXunYuJu &q, const TYiZhuTiaoJian &t)
{
    q.ChongZhi();
    mingXiTiaoJian(q, t, kInner);
    // Sorts by position in the select list: 1 is LB_3MDLB, 3 is MC. Inserting or moving a column
    // at the front of HuiZongWenBen changes the sort without an error. It is added without a
    // marker name, as the text has none for it and the clause must follow GROUP BY.
    q.TianJia(QStringLiteral(" ORDER BY 1 ASC, 3 ASC"));
    q.SheRiQi(t.from, t.to);
}

// Runs the order list at once and returns its rows as a data set, at most DanJuShangXian of them.
fb::DataSet TYiZhuDanChaXunTongJi::DanJu(TMyDataModule &dm, const TYiZhuTiaoJian &t)
{
    TChaXunYuJu q(DanJuWenBen());
    GouZaoDanJu(q, t);
    return q.ZhiXing(dm);
}

// The same query as DanJu, but only prepared: the caller gets the statement and owns it, which
// lets the page fetch the rows in steps.
std::unique_ptr<fb::Statement> TYiZhuDanChaXunTongJi::DanJuLieBiao(TMyDataModule &dm, const TYiZhuTiaoJian &t)
{
    TChaXunYuJu q(DanJuWenBen());
    GouZaoDanJu(q, t);
    return q.prepare(dm);
}

fb::DataSet TYiZhuDanChaXunTongJi::MingXi(TMyDataModule &dm, const TYiZhuTiaoJian &t)
{
    TChaXunYuJu q(MingXiWenBen());
    GouZaoMingXi(q, t);
    return q.ZhiXing(dm);
}

// The counterpart of MingXi for streaming, with the same text and conditions; ownership of the
// prepared statement passes to the caller.
std::unique_ptr<fb::Statement> TYiZhuDanChaXunTongJi::MingXiLieBiao(TMyDataModule &dm, const TYiZhuTiaoJian &t)
{
    TChaXunYuJu q(MingXiWenBen());
    GouZaoMingXi(q, t);
    return q.prepare(dm);
}

fb::DataSet TYiZhuDanChaXunTongJi::HuiZong(TMyDataModule &dm, const TYiZhuTiaoJian &t)
{
    TChaXunYuJu q(HuiZongWenBen());
    GouZaoHuiZong(q, t);
    return q.ZhiXing(dm);
}

// The lines of one order for the detail panel, lines marked SHIFOUZIBEI included. Sorting by
// FENLEI, then FENZUDADANHAO, then ZUNEIPAIXUHAO keeps the members of a group next to each other
// and in their order within it.
fb::DataSet TYiZhuDanChaXunTongJi::DanJuMingXi(TMyDataModule &dm, qint64 yizhujilusn)
{
    return dataaccess::query(dm, QStringLiteral("SELECT YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU,"
                                   " TIANSHU, YONGFA, DANJIA_K2, FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI"
                                   " FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :SQLYIZHUJILUSN"
                                   " ORDER BY FENLEI, FENZUDADANHAO, ZUNEIPAIXUHAO"),
                    {{QStringLiteral("SQLYIZHUJILUSN"), yizhujilusn}});
}

// Total line computed from rows already at hand. It covers just those rows, so for a list cut at
// the cap it is smaller than the total the server gives.
QString TYiZhuDanChaXunTongJi::DanJuZongJi(const fb::DataSet &ds)
{
    return DanJuZongJiWenBen(ds.rowCount(), ChaXunGongJu::HeJi(ds, QStringLiteral("JINE_K1")),
                             ChaXunGongJu::HeJi(ds, QStringLiteral("JINE_K2")));
}

// Wording shared by the local and the server total. The discount is derived here as k1 - k2: sums
// of 100 and 80 give a discount of 20. The three amounts are put in by one arg call, so an
// inserted text is not searched for place markers.
QString TYiZhuDanChaXunTongJi::DanJuZongJiWenBen(qint64 n, const Decimal &k1, const Decimal &k2)
{
    return QStringLiteral("总计 %1 张医嘱单,优惠前合计%2元, 优惠后合计%3元, 优惠金额%4元")
               .arg(n)
               .arg(moneyText(k1), moneyText(k2), moneyText(k1 - k2)) +
           kNote;
}

// Total line for all orders that meet the conditions, whatever the list shows. Row 0 can be read
// without a test because an aggregate without GROUP BY returns one row even for an empty range.
QString TYiZhuDanChaXunTongJi::DanJuZongJi(TMyDataModule &dm, const TYiZhuTiaoJian &t)
{
    TChaXunYuJu q(DanJuHeJiWenBen());
    DanJuTiaoJian(q, t);
    const fb::DataSet s = q.ZhiXing(dm);
    // Column 0 is N, so the count has to stay first in DanJuHeJiWenBen; the sums are read by name.
    const qint64 n = s.value(0, 0).toLongLong();
    QString text = DanJuZongJiWenBen(n, s.tvalue(0, QStringLiteral("K1")).asDecimal(),
                                     s.tvalue(0, QStringLiteral("K2")).asDecimal());
    // Exactly DanJuShangXian orders still fit in the list, so the hint appears only from one more
    // on.
    if (n > DanJuShangXian)
        text += QStringLiteral("（列表只列出最近的 %1 张,请缩小查询范围）").arg(DanJuShangXian);
    return text;
}

// Total line from rows at hand. Count, quantity and amounts pass through the same test, so all
// four leave out lines marked SHIFOUZIBEI.
QString TYiZhuDanChaXunTongJi::MingXiZongJi(const fb::DataSet &ds)
{
    const int zibei = ds.fieldIndex(QStringLiteral("SHIFOUZIBEI"));
    // A data set without the SHIFOUZIBEI column gives index -1; every row then counts. A null flag
    // is read as false and counts too.
    const auto own = [&ds, zibei](int r) { return zibei < 0 || !ds.value(r, zibei).toBool(); };
    int count = 0;
    for (int r = 0; r < ds.rowCount(); ++r)
        count += own(r) ? 1 : 0;
    return MingXiZongJiWenBen(count, ChaXunGongJu::HeJiZhengShu(ds, QStringLiteral("SL"), own),
                              ChaXunGongJu::HeJi(ds, QStringLiteral("JINE_K1"), own),
                              ChaXunGongJu::HeJi(ds, QStringLiteral("JINE_K2"), own));
}

// Like the order version, with the total quantity added; n and sl must already exclude the lines
// marked SHIFOUZIBEI, because the text says so.
QString TYiZhuDanChaXunTongJi::MingXiZongJiWenBen(qint64 n, qint64 sl, const Decimal &k1, const Decimal &k2)
{
    return QStringLiteral("(不含自备)总计 %1 项,合计使用数量%2,优惠前合计%3元, 优惠后合计%4元, 优惠金额%5元")
               .arg(n)
               .arg(sl)
               .arg(moneyText(k1), moneyText(k2), moneyText(k1 - k2)) +
           kNote;
}

// Server total for the line list, built with the very conditions of the list.
QString TYiZhuDanChaXunTongJi::MingXiZongJi(TMyDataModule &dm, const TYiZhuTiaoJian &t)
{
    TChaXunYuJu q(MingXiHeJiWenBen());
    GouZaoMingXi(q, t);
    const fb::DataSet s = q.ZhiXing(dm);
    // The text reports ZIJI and not N, in line with its wording; the sums in the statement skip
    // the same lines.
    QString text = MingXiZongJiWenBen(s.value(0, QStringLiteral("ZIJI")).toLongLong(),
                                      s.value(0, QStringLiteral("SL")).toLongLong(),
                                      s.tvalue(0, QStringLiteral("K1")).asDecimal(),
                                      s.tvalue(0, QStringLiteral("K2")).asDecimal());
    // Here N is the right number: lines marked SHIFOUZIBEI also take up rows of the list and so
    // count towards the cap.
    if (s.value(0, QStringLiteral("N")).toLongLong() > MingXiShangXian)
        text += QStringLiteral("（列表只列出最近的 %1 条,请缩小查询范围）").arg(MingXiShangXian);
    return text;
}

// ---- the window

TYiZhuDanChaXunTongJiFrm::TYiZhuDanChaXunTongJiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("门诊处方医嘱查询统计"), QStringLiteral("处方医嘱查询统计"))
{
    Tabs = new QTabWidget(this);
    ZhuBuJu()->addWidget(Tabs, 1);
    // The doctors are read once and shared by the three tabs. If the read fails the set stays
    // empty, and the window still opens and can query without a doctor filter.
    fb::DataSet doctors;
    try {
        doctors = ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(), ChaXunGongJu::CaoZuoYuanGeShi::MingKuoHaoId);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e)); // the combos offer "(全部)" only
    }
    // The order of the three calls is the order of the tabs. The flag true adds the item and
    // YPSFJY filters, which make sense only where single lines are queried.
    buildTab(DanJuYe, QStringLiteral("处方医嘱单统计"), QStringLiteral("执行统计"), QStringLiteral("StringGrid_TJ"),
             QStringLiteral("AAC003"), false, doctors);
    buildTab(MingXiYe, QStringLiteral("处方医嘱项目明细查询"), QStringLiteral("执行查询"),
             QStringLiteral("StringGrid_MX"), QStringLiteral("MC"), true, doctors);
    buildTab(HuiZongYe, QStringLiteral("处方医嘱项目汇总统计"), QStringLiteral("执行汇总"),
             QStringLiteral("StringGrid_MXHZ"), QStringLiteral("MC"), true, doctors);
    HuiZongYe.page.Label_ZongJi->clear(); // the item summary has no summary text
    showMoney(DanJuYe.page, {QStringLiteral("JINE_K1"), QStringLiteral("JINE_K2")}, 2);
    showMoney(MingXiYe.page, {QStringLiteral("JINE_K1"), QStringLiteral("JINE_K2")}, 2);
    showMoney(HuiZongYe.page, {QStringLiteral("HJJE")}, 2);
    // The average price gets three decimals where the amounts get two, as a mean often does not
    // come out even.
    showMoney(HuiZongYe.page, {QStringLiteral("PJJG")}, 3);

    Button3 = new QPushButton(QStringLiteral("显示医嘱单明细"), DanJuYe.page.page);
    DanJuYe.page.bar->insertWidget(2, Button3);
    // The panel asks for the details by row. The callback takes the order number from the page's
    // current data at that moment, so it follows each new query without being set again.
    MingXiMianBan = new TMingXiMianBan(DanJuYe.page.page, DanJuYe.page, kMianBanTou, kDanJuMingXi, [this](int row) {
        return TYiZhuDanChaXunTongJi::DanJuMingXi(
            *MyDataModule(), DanJuYe.page.ShuJu().value(row, QStringLiteral("YIZHUJILUSN")).toLongLong());
    });
    DanJuYe.page.layout->addWidget(MingXiMianBan);
    // Button and double click share one slot, so either can undo what the other did to the panel.
    connect(Button3, &QPushButton::clicked, MingXiMianBan, &TMingXiMianBan::QieHuan);
    connect(DanJuYe.page.Grid.view, &QAbstractItemView::doubleClicked, MingXiMianBan, &TMingXiMianBan::QieHuan);

    Button_ShuJuKeShiHua = new QPushButton(QStringLiteral("数据可视化"), HuiZongYe.page.page);
    Button_ShuJuKeShiHua->setToolTip(QStringLiteral("将当前查询结果以图表方式显示(限Windows系统)"));
    HuiZongYe.page.bar->insertWidget(2, Button_ShuJuKeShiHua);

    connect(DanJuYe.page.Button_ChaXun, &QPushButton::clicked, this, &TYiZhuDanChaXunTongJiFrm::Button_TongJiClick);
    connect(MingXiYe.page.Button_ChaXun, &QPushButton::clicked, this, &TYiZhuDanChaXunTongJiFrm::Button1Click);
    connect(HuiZongYe.page.Button_ChaXun, &QPushButton::clicked, this, &TYiZhuDanChaXunTongJiFrm::Button4Click);
    connect(Button_ShuJuKeShiHua, &QPushButton::clicked, this, &TYiZhuDanChaXunTongJiFrm::Button_ShuJuKeShiHuaClick);
    WanCheng();
}

// Builds one tab and stores its widgets in ye. The item button's lambda keeps a reference to ye,
// so the caller must pass an object that lives as long as the window, not a local one.
void TYiZhuDanChaXunTongJiFrm::buildTab(TYe &ye, const QString &title, const QString &run, const QString &grid,
                                        const QString &filterColumn, bool items, const fb::DataSet &doctors)
{
    auto *w = new QWidget(Tabs);
    auto *v = new QVBoxLayout(w);
    ye.page.build(w, v, &m_pUSD, QStringLiteral("医嘱起始日期"), QStringLiteral("医嘱截止日期"), run, grid,
                  filterColumn);
    // The positions carry meaning: 0, 1 and 2 go unchanged into the criteria, where 1 asks for
    // true and 2 for false. A new entry or another order here needs matching changes in shoufei()
    // and mingXiTiaoJian().
    const QStringList yesNo = {QStringLiteral("(全部)"), QStringLiteral("是"), QStringLiteral("否")};
    ye.bingren = ye.page.TianJiaXuanZe(QStringLiteral("指定病人"), QStringLiteral("(全部)"), 1);
    ye.yisheng = ye.page.TianJiaXuanXiang(QStringLiteral("指定开单医生"), {}, 1);
    ChaXunGongJu::TianCaoZuoYuan(ye.yisheng, doctors);
    ye.shoufei = ye.page.TianJiaXuanXiang(items ? QStringLiteral("指定收费标志") : QStringLiteral("医嘱收费标志"), yesNo, 1);
    if (items) {
        ye.xiangmu = ye.page.TianJiaXuanZe(QStringLiteral("指定项目"), QStringLiteral("(全部)"), 1);
        ye.jiyao = ye.page.TianJiaXuanXiang(QStringLiteral("指定基药"), yesNo, 1);
        connect(ye.xiangmu->Button, &QPushButton::clicked, this, [this, &ye] { ye.xiangmu->XuanXiangMu(&m_pUSD); });
    }
    TXuanZeBianJi *patient = ye.bingren;
    // a cancelled pick leaves "(无)": no patient filter
    connect(patient->Button, &QPushButton::clicked, this,
            [this, patient] { patient->XuanBingRen(&m_pUSD, QStringLiteral("(无)")); });
    Tabs->addTab(w, title);
}

// Reads a tab's widgets into a value of its own, so a query and its later total work on the same
// criteria even if the operator changes the fields in between.
TYiZhuTiaoJian TYiZhuDanChaXunTongJiFrm::tiaoJian(const TYe &ye) const
{
    TYiZhuTiaoJian t;
    t.from = ye.page.DateEdit_Dt1->date();
    t.to = ye.page.DateEdit_Dt2->date();
    t.bingren = ye.bingren->Tag;
    t.yisheng = ChaXunGongJu::XuanZhongId(ye.yisheng);
    // A combo box without a selection has index -1, which becomes 0 and so means no restriction.
    t.shoufei = qMax(0, ye.shoufei->currentIndex());
    // The order tab has no item and YPSFJY widgets, hence the null tests; the two criteria then
    // keep the defaults of the structure.
    if (ye.xiangmu)
        t.xiangmu = ye.xiangmu->Tag;
    if (ye.jiyao)
        t.jiyao = qMax(0, ye.jiyao->currentIndex());
    return t;
}

// Streams the order list and asks for the totals only if Stream reports success. The criteria are
// captured by value for the total, which may be computed after this method has returned.
void TYiZhuDanChaXunTongJiFrm::Button_TongJiClick()
{
    const TYiZhuTiaoJian t = tiaoJian(DanJuYe);
    TMyDataModule &dm = *MyDataModule();
    // the first screen at once, the rest in the background; the count and sums of every order
    // come from the server after it
    if (DanJuYe.page.Stream([&] { return TYiZhuDanChaXunTongJi::DanJuLieBiao(dm, t); }, kDanJu,
                            TYiZhuDanChaXunTongJi::DanJuShangXian))
        DanJuYe.page.Summarize([&dm, t] { return TYiZhuDanChaXunTongJi::DanJuZongJi(dm, t); });
}

void TYiZhuDanChaXunTongJiFrm::Button1Click()
{
    const TYiZhuTiaoJian t = tiaoJian(MingXiYe);
    TMyDataModule &dm = *MyDataModule();
    // as the order list: the first screen at once, the count and sums from the server after it
    if (MingXiYe.page.Stream([&] { return TYiZhuDanChaXunTongJi::MingXiLieBiao(dm, t); }, kMingXi,
                             TYiZhuDanChaXunTongJi::MingXiShangXian))
        MingXiYe.page.Summarize([&dm, t] { return TYiZhuDanChaXunTongJi::MingXiZongJi(dm, t); });
}

// The summary is loaded whole, without a cap and without a total, since the grouping already
// reduces it to one row per item.
void TYiZhuDanChaXunTongJiFrm::Button4Click()
{
    const TYiZhuTiaoJian t = tiaoJian(HuiZongYe);
    HuiZongYe.page.ZhiXing([&] { return TYiZhuDanChaXunTongJi::HuiZong(*MyDataModule(), t); }, kHuiZong);
}

// Charts the rows of the last summary and runs no query itself, so changed filters take effect
// only after the summary has been run again. MC supplies the names and HJJE the values.
void TYiZhuDanChaXunTongJiFrm::Button_ShuJuKeShiHuaClick()
{
    ChaXunGongJu::ShuJuKeShiHua(&m_pUSD, HuiZongYe.page.ShuJu(), QStringLiteral("柱状图"), windowTitle(),
                                QStringLiteral("MC"), QStringLiteral("HJJE"));
}
