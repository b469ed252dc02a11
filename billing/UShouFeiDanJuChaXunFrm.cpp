/*
 * Builds two query windows: one with a tab per Lei value, and one for the log of bill corrections.
 * In the first, buildPage makes each tab's controls, tiaoJian turns them into a
 * TShouFeiDanJuTiaoJian, and TShouFeiDanJuChaXun supplies the statement run with it. Bills and
 * lines are streamed up to a cap and summed up by a second statement, while the three sums are
 * fetched whole. Page and the per-tab control arrays are indexed by int(Lei). The bill tab's menu
 * acts on the current row: the data module makes the change, then the list is queried again.
 */
#include "UShouFeiDanJuChaXunFrm.h"

#include "ChargeDraft.h"
#include "UShouFeiCunPan.h"
#include "UTaoDaFaPiao.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/URiQiFanWei.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Lei = TShouFeiDanJuChaXun::Lei;

// The names must match the columns of the bill statement. BINGRENSN_XS stands in for the raw
// BINGRENSN, so a sale without a patient shows "--". The amounts hang together: with XJ_A1K2 30
// and XJ_A2K2 70, ZJE is 100; if XJ_A2K3 plus XJ_A2K4 is 50, GERENQIANFEIJINE is 20.
const TLieDingYi kDanJu = {{"SHOUFEIDANJUHAO", "收费单据号"},   {"SHOUFEISHIJIAN", "收费时间"},
                           {"BINGRENSN_XS", "人员ID"},          {"XM", "姓名"},
                           {"XB", "性别"},                      {"YHJE", "已优惠额"},
                           {"ZJE", "应收合计"},                 {"FUKUAN_A1", "三方支付"},
                           {"XJ_A1K2", "三方应付额"},           {"FUKUAN_A2", "个人支付"},
                           {"XJ_A2K2", "个人应付额"},           {"GERENQIANFEIJINE", "个人欠费"},
                           {"SHOUFEIFANGSHI", "收费方式"},      {"YAOPINCAILIAOCHUKU", "库存处理"},
                           {"YISHENGMINGCHENG", "开单医生"},    {"DEPTNAME", "开单科室"},
                           {"SHOUFEIYUANMINGCHENG", "收费员"},  {"MENZHENZHENDUAN", "门诊诊断"},
                           {"ICDBIANMA", "疾病ICD编码"}};
// XJJE and YHJE are worked out by the statement for each line: with DJ_K1 12, DJ_K2 10 and SL 3
// they are 30 and 6. MINGXIJILUSN is selected too, but it serves the sort order and has no column
// here.
const TLieDingYi kMingXi = {{"SHOUFEIDANJUHAO", "收费单据号"},  {"SHOUFEISHIJIAN", "收费时间"},
                            {"BINGRENSN_XS", "人员ID"},         {"XM", "姓名"},
                            {"XB", "性别"},                     {"LB_3MDLB", "大类别"},
                            {"MLSN", "目录ID"},                 {"MC", "名称"},
                            {"GG", "规格"},                     {"DW", "单位"},
                            {"SL", "数量"},                     {"DJ_K2", "单价"},
                            {"XJJE", "小计额"},                 {"YHJE", "已优惠"},
                            {"SHOUFEIFANGSHI", "收费方式"},     {"FUKUAN_A2", "个人支付"},
                            {"YISHENGMINGCHENG", "开单医生"},   {"DEPTNAME", "开单科室"},
                            {"SHOUFEIYUANMINGCHENG", "收费员"}, {"YAOPINCAILIAOCHUKU", "库存处理"}};
// PJSJ is the mean of the line prices, not weighted by quantity, so PJSJ times SL need not equal
// HJJE. One line of 1 at 10 and one of 9 at 20 give PJSJ 15, SL 10 and HJJE 190.
const TLieDingYi kMingXiHuiZong = {{"LB_3MDLB", "大类别"}, {"MLSN", "目录ID"},     {"MC", "名称"},
                                   {"GG", "规格"},         {"DW", "单位"},         {"KDCS", "开单次数"},
                                   {"PJSJ", "平均售价"},   {"SL", "合计数量"},     {"HJJE", "合计金额"}};
const TLieDingYi kDaLeiBie = {{"LB_3MDLB", "大类别名称"}, {"HJJE", "合计金额"}};
const TLieDingYi kXiaoLeiBie = {{"LBMC", "小类别名称"}, {"HJJE", "合计金额"}};
// Columns of DanJuMingXi. LB_3MDLB comes from a left join on the catalogue, so a line whose item
// is no longer there still appears, with that cell empty.
const TLieDingYi kDanJuMingXi = {{"MLSN", "目录ID"}, {"LB_3MDLB", "大类别"}, {"MC", "项目名称"}, {"GG", "规格"},
                                 {"DW", "单位"},     {"SL", "数量"},         {"DJ_K2", "单价"},  {"XJJE", "小计"}};
// The head of the line panel. These are fields of the bill statement, not of the statement that
// reads the lines, so a rename there has to be followed here as well.
const TLieDingYi kMingXiTou = {{"SHOUFEISHIJIAN", "收费时间"}, {"SHOUFEIDANJUHAO", "收费单号"}, {"XM", "病人姓名"},
                               {"YAOPINCAILIAOCHUKU", "药材出库"}, {"XJ_A2K2", "个人应付"}};
// The _1 and _2 fields are the values before and after a correction. BINGRENSN_XS is not in the
// log's statement; JiuCuoJiLu adds it to the finished result.
const TLieDingYi kJiuCuo = {{"XIUGAISHIJIAN", "纠错时间"},    {"JIUCUOZHE", "纠错者"},
                            {"SHOUFEIDANJUHAO", "收费单据号"}, {"BINGRENSN_XS", "病人ID"},
                            {"XM", "姓名"},                    {"XB", "性别"},
                            {"SHOUFEISHIJIAN_1", "原收费时间"}, {"SHOUFEISHIJIAN_2", "新收费时间"},
                            {"FUKUAN_A1_1", "原三方支付方式"}, {"FUKUAN_A1_2", "新三方支付方式"},
                            {"FUKUAN_A2_1", "原个人支付方式"}, {"FUKUAN_A2_2", "新个人支付方式"},
                            {"SHOUFEIYUAN_1", "原收费员"},     {"SHOUFEIYUAN_2", "新收费员"},
                            {"YISHENG_1", "原开单医生"},       {"YISHENG_2", "新开单医生"},
                            {"KESHI_1", "原开单科室"},         {"KESHI_2", "新开单科室"},
                            {"XIUGAIBEIZHUXINXI", "修改备注信息"}};

// Has to be the first entry of each condition list, because xuanXiang and shiFou recognise "all"
// by index 0 and not by this text. It also has to be defined before kShiFou, which copies it
// during static initialisation.
const QString kQuanBu = QStringLiteral("(全部)");
const QStringList kShiFou = {kQuanBu, QStringLiteral("是"), QStringLiteral("否")};

// Used by HuiZong for the three sums; the bill and line queries name their tables directly. With
// no default label, a compiler can warn when a new Lei value is not handled.
const TLieDingYi &lieDingYi(Lei lei)
{
    switch (lei) {
    case Lei::DanJu:
        return kDanJu;
    case Lei::MingXi:
        return kMingXi;
    case Lei::MingXiHuiZong:
        return kMingXiHuiZong;
    case Lei::DaLeiBieHuiZong:
        return kDaLeiBie;
    case Lei::XiaoLeiBieHuiZong:
        break;
    }
    return kXiaoLeiBie;
}

// "(全部)" is no condition; otherwise the item's text.
QString xuanXiang(const QComboBox *c)
{
    // A missing list, no selection (index -1) and index 0 all give an empty string, which
    // TShouFeiDanJuTiaoJian takes as "all".
    return c && c->currentIndex() > 0 ? c->currentText() : QString();
}
// "是" 1, "否" 0, "(全部)" -1.
int shiFou(const QComboBox *c)
{
    // The order in kShiFou matters: index 1 gives 1, index 2 gives 0, and index 0 or -1 gives -1.
    // The null test is needed for the bill tab, for which buildPage makes no ComboBox_JiYao
    // although tiaoJian asks for it.
    return c && c->currentIndex() > 0 ? (c->currentIndex() == 1 ? 1 : 0) : -1;
}

// Long operator texts must not widen the condition rows past the screen.
void narrow(QComboBox *c, int chars = 12)
{
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(chars);
}

// Sets the decimals by field name, and buildPage calls it before any query has run. A column
// renamed in a statement therefore needs its name changed here too.
void setMoney(TChaXunYe &p, std::initializer_list<const char *> fields, int decimals = 2)
{
    for (const char *f : fields)
        p.Grid.model->setDecimals(QLatin1String(f), decimals);
}

} // namespace

// The five buildPage calls must come before the wiring below them, which uses the pages, edits and
// buttons they create.
TShouFeiDanJuChaXunFrm::TShouFeiDanJuChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("收费单据查询与纠错维护"))
{
    PageControl = new QTabWidget(this);
    ZhuBuJu()->addWidget(PageControl, 1);
    // Read once and shared by the cashier and doctor lists of all the tabs. If the read fails, the
    // error is shown, ops stays empty and the window still opens; its operator lists are then
    // filled from an empty set.
    fb::DataSet ops;
    try {
        ops = ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(), ChaXunGongJu::CaoZuoYuanGeShi::MingKuoHaoId);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Asked for once, so that all tabs start with the same day even if midnight passes while the
    // window is being built.
    const QDate today = TRiQiFanWei::serverToday();

    // The calls follow the order of Lei. Since addTab appends, this keeps a tab's position equal
    // to its index in Page.
    buildPage(Lei::DanJu, QStringLiteral("收费单据查询"), QStringLiteral("查询当前单据组合条件"),
              QStringLiteral("收费单据查询(双击看明细):"), QStringLiteral("执行查询"), QStringLiteral("XM"), today, ops);
    buildPage(Lei::MingXi, QStringLiteral("收费项目明细查询"), QStringLiteral("查询单据明细数据组合条件"),
              QStringLiteral("收费项目明细查询结果:"), QStringLiteral("执行查询"), QStringLiteral("MC"), today, ops);
    buildPage(Lei::MingXiHuiZong, QStringLiteral("收费项目汇总统计"), QStringLiteral("按收费项目汇总条件"),
              QStringLiteral("收费项目汇总统计:"), QStringLiteral("执行汇总"), QStringLiteral("MC"), today, ops);
    buildPage(Lei::DaLeiBieHuiZong, QStringLiteral("收费大类别汇总"), QStringLiteral("按收费大类别汇总条件"),
              QStringLiteral("收费大类别汇总统计:"), QStringLiteral("执行汇总"), QStringLiteral("LB_3MDLB"), today, ops);
    buildPage(Lei::XiaoLeiBieHuiZong, QStringLiteral("收费小类别汇总"), QStringLiteral("按收费小类别汇总条件"),
              QStringLiteral("收费小类别汇总统计:"), QStringLiteral("执行汇总"), QStringLiteral("LBMC"), today, ops);

    // the bill tab: the maintenance menu, the line panel
    TChaXunYe &dj = page(Lei::DanJu);
    Button_ShouFeiDanGuanHu = new QPushButton(QStringLiteral("收费单管护"), dj.page);
    Button3 = new QPushButton(QStringLiteral("显示收费单明细"), dj.page);
    // Position 2 counts the result label that buildPage put at 0, so another widget inserted in
    // front would shift this button.
    dj.bar->insertWidget(2, Button_ShouFeiDanGuanHu);
    dj.bar->addWidget(Button3);
    PopupMenu_DanJuGuanHu = new QMenu(this);
    dj.Grid.view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dj.Grid.view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu is filled anew at each opening, because whether its entries are enabled depends
        // on the bill that is current at that moment.
        fillMenu();
        // For a scroll area Qt gives this position in viewport coordinates, so it is mapped from
        // the viewport and not from the view; otherwise the menu would be off by the size of the
        // headers.
        PopupMenu_DanJuGuanHu->popup(page(Lei::DanJu).Grid.view->viewport()->mapToGlobal(at));
    });
    connect(Button_ShouFeiDanGuanHu, &QPushButton::clicked, this, [this] {
        fillMenu();
        PopupMenu_DanJuGuanHu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_ShouFeiDanGuanHu));
    });
    // The function given to the panel turns a row of the bill list into its bill number and reads
    // that bill's lines from the database. It looks the page's data up at each call, so it follows
    // a list that has been queried again.
    Rectangle_ShouFeiDanMingXi = new TMingXiMianBan(dj.page, dj, kMingXiTou, kDanJuMingXi, [this](int row) {
        return TShouFeiDanJuChaXun::DanJuMingXi(
            *MyDataModule(), page(Lei::DanJu).ShuJu().value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong());
    });
    Rectangle_ShouFeiDanMingXi->Grid.model->setDecimals(QStringLiteral("DJ_K2"), 2);
    Rectangle_ShouFeiDanMingXi->Grid.model->setDecimals(QStringLiteral("XJJE"), 2);
    dj.layout->addWidget(Rectangle_ShouFeiDanMingXi);
    connect(Button3, &QPushButton::clicked, Rectangle_ShouFeiDanMingXi, &TMingXiMianBan::QieHuan);
    connect(dj.Grid.view, &QAbstractItemView::doubleClicked, Rectangle_ShouFeiDanMingXi, &TMingXiMianBan::QieHuan);

    connect(dj.Button_ChaXun, &QPushButton::clicked, this, &TShouFeiDanJuChaXunFrm::Button_ChaXunClick);
    connect(page(Lei::MingXi).Button_ChaXun, &QPushButton::clicked, this, &TShouFeiDanJuChaXunFrm::Button1Click);
    // Only these three tabs have a chart button; for the other two buildPage makes none, so they
    // can't simply be added to this loop. The lambdas copy lei because the loop variable is gone
    // by the time a button is clicked.
    for (Lei lei : {Lei::MingXiHuiZong, Lei::DaLeiBieHuiZong, Lei::XiaoLeiBieHuiZong}) {
        connect(page(lei).Button_ChaXun, &QPushButton::clicked, this, [this, lei] { HuiZong(lei); });
        connect(Button_ShuJuKeShiHua[int(lei)], &QPushButton::clicked, this, [this, lei] { ShuJuKeShiHua(lei); });
    }
    for (TXuanZeBianJi *e : {Edit_JiaoFeiRen, Edit_MX_JiaoFeiRen})
        connect(e->Button, &QPushButton::clicked, this, [this, e] { e->XuanBingRen(&m_pUSD, QStringLiteral("(无)")); });
    for (TXuanZeBianJi *e : {Edit_MX_XiangMu, Edit_MXHZ_XiangMu})
        connect(e->Button, &QPushButton::clicked, this, [this, e] { e->XuanXiangMu(&m_pUSD); });
    resize(1340, 700);
    WanCheng();
}

// Makes the controls of one tab. The choice of conditions has to agree with fanWei in the query
// class: GouZao drops a condition that fanWei does not offer for the tab, so a control added only
// here would have no effect on the result.
void TShouFeiDanJuChaXunFrm::buildPage(Lei lei, const QString &tab, const QString &box, const QString &result,
                                       const QString &button, const QString &filterColumn, const QDate &today,
                                       const fb::DataSet &ops)
{
    const int i = int(lei);
    auto *w = new QWidget(PageControl);
    auto *v = new QVBoxLayout(w);
    PageControl->addTab(w, tab);
    TChaXunYe &p = Page[i];
    // Indexed by int(lei), so the names must stay in the order of the enum, one for each value.
    static const char *const grids[] = {"StringGrid_ShouFeiDanJu", "StringGrid_MingXi", "StringGrid_MingXiHuiZong",
                                        "StringGrid_DLBHuiZong", "StringGrid_XiaoLeiBieHuiZong"};
    p.build(w, v, &m_pUSD, QStringLiteral("收费起始日期"), QStringLiteral("收费截至日期"), button,
            QLatin1String(grids[i]), filterColumn);
    p.box->setTitle(box);
    p.DateEdit_Dt1->setDate(today);
    p.DateEdit_Dt2->setDate(today);
    p.bar->insertWidget(0, new QLabel(result, w));

    // The list is made empty and then filled by TianCaoZuoYuan, because tiaoJian reads the choice
    // back as an operator id through XuanZhongId and not as text.
    auto operatorCombo = [&](const QString &label) {
        QComboBox *c = p.TianJiaXuanXiang(label, {}, 1);
        ChaXunGongJu::TianCaoZuoYuan(c, ops);
        narrow(c, 14);
        return c;
    };
    const bool bill = lei == Lei::DanJu, lines = lei == Lei::MingXi;
    if (bill)
        Edit_JiaoFeiRen = p.TianJiaXuanZe(QStringLiteral("缴费人"), kQuanBu, 1);
    if (lines)
        Edit_MX_JiaoFeiRen = p.TianJiaXuanZe(QStringLiteral("指定缴费人"), kQuanBu, 1);
    ComboBox_ShouFeiYuan[i] = operatorCombo(bill ? QStringLiteral("收费员") : QStringLiteral("指定单据收费员"));
    ComboBox_YiSheng[i] = operatorCombo(bill ? QStringLiteral("开单医生") : QStringLiteral("指定开单医生"));
    if (lines)
        Edit_MX_XiangMu = p.TianJiaXuanZe(QStringLiteral("指定收费项目"), kQuanBu, 2);
    if (lei == Lei::MingXiHuiZong)
        Edit_MXHZ_XiangMu = p.TianJiaXuanZe(QStringLiteral("指定收费项目"), kQuanBu, 1);
    // The two class tabs have nothing else to put in row 2, so their yes/no lists join the
    // operators in row 1.
    const int row2 = lei == Lei::DaLeiBieHuiZong || lei == Lei::XiaoLeiBieHuiZong ? 1 : 2;
    if (bill) {
        ComboBox_FuKuan_A2 = p.TianJiaXuanXiang(QStringLiteral("指定个人支付方式"),
                                                QStringList{kQuanBu} + ChargeDraft::PersonalMethods(), 2);
        ComboBox_FuKuan_A1 = p.TianJiaXuanXiang(QStringLiteral("指定三方支付方式"),
                                                QStringList{kQuanBu} + ChargeDraft::OutsidePayers(), 2);
        // The chosen text itself becomes the value compared with YAOPINCAILIAOCHUKU, as with the
        // two payment lists above. The entries must therefore be exactly the texts stored with the
        // bills, not mere captions.
        ComboBox_YAOPINCAILIAOCHUKU = p.TianJiaXuanXiang(
            QStringLiteral("药材出库"), {kQuanBu, ShouFeiText::TongBuChuKu, ShouFeiText::JinShouFeiBuChuKu}, 2);
    }
    if (lines)
        ComboBox_MingXi_FuKuan_A1 = p.TianJiaXuanXiang(QStringLiteral("指定三方支付方式"),
                                                       QStringList{kQuanBu} + ChargeDraft::OutsidePayers(), 2);
    // The essential-drug flag belongs to a bill line (B.YPSFJY), and the bill list's statement
    // reads no lines, so the bill tab can't offer it.
    if (!bill)
        ComboBox_JiYao[i] = p.TianJiaXuanXiang(QStringLiteral("指定基药"), kShiFou, row2);
    ComboBox_YiBao[i] = p.TianJiaXuanXiang(QStringLiteral("是否医保"), kShiFou, row2);

    switch (lei) {
    case Lei::DanJu:
        setMoney(p, {"YHJE", "ZJE", "XJ_A1K2", "XJ_A2K2", "GERENQIANFEIJINE"});
        break;
    case Lei::MingXi:
        setMoney(p, {"DJ_K2", "XJJE", "YHJE"});
        break;
    case Lei::MingXiHuiZong:
        setMoney(p, {"HJJE"});
        setMoney(p, {"PJSJ"}, 3);
        break;
    case Lei::DaLeiBieHuiZong:
    case Lei::XiaoLeiBieHuiZong:
        setMoney(p, {"HJJE"});
        p.Edit_JieGuoZhongJianSuo->hide(); // these sums have a few rows only
        break;
    }
    if (lei == Lei::MingXiHuiZong)
        p.Edit_JieGuoZhongJianSuo->setPlaceholderText(QStringLiteral("在汇总结果表内筛选"));
    if (!bill)
        p.Label_ZongJi->clear();
    if (!bill && !lines) {
        Button_ShuJuKeShiHua[i] = new QPushButton(QStringLiteral("数据可视化"), w);
        Button_ShuJuKeShiHua[i]->setToolTip(QStringLiteral("将当前查询结果以图表方式显示"));
        p.bar->insertWidget(p.bar->indexOf(p.Label_ZongJi), Button_ShuJuKeShiHua[i]);
    }
}

// Takes a snapshot of one tab's controls. Conditions the tab lacks keep their defaults, which mean
// "all". The result also decides how a sum is read: a cashier with id 5 makes CongRiHuiZong false
// and the lines themselves are read, while days and an item alone let the kept day sums answer.
TShouFeiDanJuTiaoJian TShouFeiDanJuChaXunFrm::tiaoJian(Lei lei) const
{
    const int i = int(lei);
    const TChaXunYe &p = Page[i];
    TShouFeiDanJuTiaoJian t;
    t.from = p.DateEdit_Dt1->date();
    t.to = p.DateEdit_Dt2->date();
    t.shoufeiyuan = ChaXunGongJu::XuanZhongId(ComboBox_ShouFeiYuan[i]);
    t.yisheng = ChaXunGongJu::XuanZhongId(ComboBox_YiSheng[i]);
    t.yiBao = shiFou(ComboBox_YiBao[i]);
    t.jiYao = shiFou(ComboBox_JiYao[i]);
    // Controls that exist on particular tabs only are read here. For the payer and the item the
    // condition is the edit's Tag, not the text it shows.
    switch (lei) {
    case Lei::DanJu:
        t.bingren = Edit_JiaoFeiRen->Tag;
        t.chuku = xuanXiang(ComboBox_YAOPINCAILIAOCHUKU);
        t.fukuanA2 = xuanXiang(ComboBox_FuKuan_A2);
        t.fukuanA1 = xuanXiang(ComboBox_FuKuan_A1);
        break;
    case Lei::MingXi:
        t.bingren = Edit_MX_JiaoFeiRen->Tag;
        t.mlsn = Edit_MX_XiangMu->Tag;
        t.fukuanA1 = xuanXiang(ComboBox_MingXi_FuKuan_A1);
        break;
    case Lei::MingXiHuiZong:
        t.mlsn = Edit_MXHZ_XiangMu->Tag;
        break;
    case Lei::DaLeiBieHuiZong:
    case Lei::XiaoLeiBieHuiZong:
        break;
    }
    return t;
}

// Lists the newest bills up to kShangXian and lets the database total all bills of the same
// conditions. With 25000 matching bills the grid gets 20000, while the count and the amounts cover
// 25000. If the list can't be started, no totals are asked for.
void TShouFeiDanJuChaXunFrm::Button_ChaXunClick()
{
    TChaXunYe &p = page(Lei::DanJu);
    const TShouFeiDanJuTiaoJian t = tiaoJian(Lei::DanJu);
    TMyDataModule &dm = *MyDataModule();
    if (!p.Stream([&] { return TShouFeiDanJuChaXun::LieBiao(dm, Lei::DanJu, t); }, kDanJu,
                  TShouFeiDanJuChaXun::kShangXian))
        return;
    // t is copied so that the function stays valid even if it runs after this method has returned;
    // dm refers to the data module itself, not to a local object.
    p.Summarize([&dm, t] {
        const TShouFeiDanJuChaXun::HeJi h = TShouFeiDanJuChaXun::ZongJi(dm, t);
        QString text = TShouFeiDanJuChaXun::ZongJiWenBen(h);
        // Strictly greater, because a list of exactly 20000 bills is complete and needs no note.
        if (h.zhangShu > TShouFeiDanJuChaXun::kShangXian)
            text += QStringLiteral("（列表只列出最近的 %1 张）").arg(TShouFeiDanJuChaXun::kShangXian);
        return text;
    });
}

// Works like the bill query, but the summary is only a count, made by a statement without the cap.
// With 20000 lines it states the number; with 20001 it says that only the first 20000 are listed
// and asks for a narrower range.
void TShouFeiDanJuChaXunFrm::Button1Click()
{
    TChaXunYe &p = page(Lei::MingXi);
    const TShouFeiDanJuTiaoJian t = tiaoJian(Lei::MingXi);
    TMyDataModule &dm = *MyDataModule();
    if (!p.Stream([&] { return TShouFeiDanJuChaXun::LieBiao(dm, Lei::MingXi, t); }, kMingXi,
                  TShouFeiDanJuChaXun::kShangXian))
        return;
    p.Summarize([&dm, t] { return TShouFeiDanJuChaXun::MingXiShuWenBen(TShouFeiDanJuChaXun::MingXiShu(dm, t)); });
}

// The sums have no row cap, so the grid holds the whole result and no second statement is needed.
// ChaXun chooses between the kept day sums and the lines themselves according to t.
void TShouFeiDanJuChaXunFrm::HuiZong(Lei lei)
{
    const TShouFeiDanJuTiaoJian t = tiaoJian(lei);
    page(lei).ZhiXing([&] { return TShouFeiDanJuChaXun::ChaXun(*MyDataModule(), lei, t); }, lieDingYi(lei));
}

// Charts the rows the page already holds, without a new query, so conditions changed since the
// last run don't show in it. HJJE is common to the three sums; only the column with the captions
// differs.
void TShouFeiDanJuChaXunFrm::ShuJuKeShiHua(Lei lei)
{
    const QString miaoShu = lei == Lei::MingXiHuiZong   ? QStringLiteral("MC")
                            : lei == Lei::DaLeiBieHuiZong ? QStringLiteral("LB_3MDLB")
                                                          : QStringLiteral("LBMC");
    ChaXunGongJu::ShuJuKeShiHua(&m_pUSD, page(lei).ShuJu(), QStringLiteral("柱状图"), windowTitle(), miaoShu,
                                QStringLiteral("HJJE"));
}

// ---- the maintenance menu

void TShouFeiDanJuChaXunFrm::fillMenu()
{
    // One menu object serves both the button and the right click, so it is emptied first;
    // otherwise each opening would add the entries again.
    QMenu *m = PopupMenu_DanJuGuanHu;
    m->clear();
    // Without a current bill the entries are shown but disabled. The methods behind them still
    // check the number for themselves.
    const bool any = dangQianDanJu() > 0;
    auto add = [&](const QString &text, std::function<void()> f) { m->addAction(text, this, f)->setEnabled(any); };
    add(QStringLiteral("撤销当前收费单"), [this] { CheXiao(); });
    m->addSeparator();
    add(QStringLiteral("补充出库(未出库单)"), [this] { BuChongChuKu(); });
    m->addSeparator();
    const QList<QPair<QString, JiuCuoXiang>> fields{
        {QStringLiteral("纠错当前收费单据的收费日期"), JiuCuoXiang::ShouFeiShiJian},
        {QStringLiteral("纠错当前收费单据的收费员"), JiuCuoXiang::ShouFeiYuan},
        {QStringLiteral("纠错当前收费单据的开单医生"), JiuCuoXiang::YiSheng},
        {QStringLiteral("纠错当前收费单据的开单科室"), JiuCuoXiang::KeShi},
        {QStringLiteral("纠错当前收费单据的个人支付方式"), JiuCuoXiang::GeRenFuKuan},
        {QStringLiteral("纠错当前收费单据的三方支付方式"), JiuCuoXiang::SanFangFuKuan}};
    // The entry's kind is copied into the lambda, since the list it comes from no longer exists
    // when the user picks something.
    for (const auto &f : fields)
        add(f.first, [this, x = f.second] { JiuCuo(x); });
    m->addSeparator();
    add(QStringLiteral("重新使用模板打印当前收费单"), [this] { ChongXinDaYin(); });
    m->addSeparator();
    add(QStringLiteral("重新使用机打发票套打当前收费单"), [this] { ChongXinTaoDa(); });
}

// Gives -1 when no row is current, and 0 when the cell holds no number. Callers therefore test for
// a value above 0, which covers both.
qint64 TShouFeiDanJuChaXunFrm::dangQianDanJu() const
{
    const TChaXunYe &p = Page[int(Lei::DanJu)];
    const int row = p.Grid.currentRow();
    return row < 0 ? -1 : p.ShuJu().value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong();
}

// Runs the bill query with the conditions now set in the controls, then looks for the bill again.
// It may no longer be listed: a corrected charge time, for example, can move it out of the chosen
// days.
void TShouFeiDanJuChaXunFrm::shuaXin(qint64 shoufeidanjuhao)
{
    Button_ChaXunClick();
    page(Lei::DanJu).Grid.locate(QStringLiteral("SHOUFEIDANJUHAO"), QVariant(shoufeidanjuhao));
}

void TShouFeiDanJuChaXunFrm::CheXiao()
{
    const qint64 djh = dangQianDanJu();
    if (djh <= 0)
        return;
    TChaXunYe &p = page(Lei::DanJu);
    const int row = p.Grid.currentRow();
    TMyDataModule &dm = *MyDataModule();
    // Asked before any dialog, so that the user doesn't type a remark for a bill that may not be
    // cancelled. The bill number was read at the start and stays the same through the dialogs that
    // follow.
    const QString refusal = dm.ShouFeiDan_WeiHuJuJueYuanYin(m_pUSD, djh, TMyDataModule::TShouFeiDanWeiHu::CheXiao);
    if (!refusal.isEmpty())
        return TzqkFunPack::MessageBox_Error(refusal);
    // The remark may be left empty; only closing the box without OK ends the operation here.
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(), QStringLiteral("请输入单据撤销备注信息（可选）"),
                                ps) != TzqkFunPack::mrOk)
        return;
    const QString remark = ps.val1.asString().trimmed();
    const fb::DataSet &ds = p.ShuJu();
    // Shown in the confirmation only. An invalid value is shown as a zero amount instead of being
    // converted.
    const QVariant zje = ds.value(row, QStringLiteral("ZJE"));
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认撤销该收费单据吗?\r\n\r\n收费日期: %1\r\n总金额: %2\r\n客户名:%3\r\n\r\n"
                           "撤销后，该单据对应的药品材料出库单(若有)一并撤销，对应医嘱(若有)恢复为未收费状态，"
                           "如果使用预付费支付(若有)则恢复预付费账户，收费单对应的欠费回款和欠费核销记录(若有)也将撤销")
                .arg(ds.value(row, QStringLiteral("SHOUFEISHIJIAN")).toDateTime().toString(QStringLiteral("yyyy-MM-dd")),
                     moneyText(zje.isValid() ? zje.value<Decimal>() : Decimal()), p.Grid.text(row, "XM")))
        != TzqkFunPack::mrYes)
        return;
    if (!dm.ShouFeiDan_CheXiaoShouFeiDan(m_pUSD, djh, remark, true))
        return TzqkFunPack::MessageBox_Error(dm.FailureMessage());
    Button_ChaXunClick();
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TShouFeiDanJuChaXunFrm::BuChongChuKu()
{
    const qint64 djh = dangQianDanJu();
    if (djh <= 0)
        return;
    if (!m_pUSD.HasRight(Right::Charging))
        return TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(Right::Charging));
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认对该单据进行补充出库吗?")) != TzqkFunPack::mrYes)
        return;
    TMyDataModule &dm = *MyDataModule();
    QString error;
    const bool ok = dm.ShouFeiDan_BuChongChuKu(m_pUSD, djh, error);
    // Reloaded whether or not the call succeeded, so the list behind the message shows the bill as
    // it is now stored.
    shuaXin(djh);
    if (!ok)
        return TzqkFunPack::MessageBox_Error(error.isEmpty() ? dm.FailureMessage() : error);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

// Corrects one field of the current bill. It checks for a refusal, asks for the new value in a
// dialog that suits the field, and passes it on; leaving a dialog without a choice returns before
// anything is written.
void TShouFeiDanJuChaXunFrm::JiuCuo(JiuCuoXiang xiang)
{
    const qint64 djh = dangQianDanJu();
    if (djh <= 0)
        return;
    TChaXunYe &p = page(Lei::DanJu);
    const int row = p.Grid.currentRow();
    TMyDataModule &dm = *MyDataModule();
    // A change of doctor or department is checked as a maintenance kind of its own; the other four
    // fields share JiuZheng.
    const bool doctorOrDepartment = xiang == JiuCuoXiang::YiSheng || xiang == JiuCuoXiang::KeShi;
    const QString refusal = dm.ShouFeiDan_WeiHuJuJueYuanYin(
        m_pUSD, djh,
        doctorOrDepartment ? TMyDataModule::TShouFeiDanWeiHu::JiuZhengYiShengKeShi : TMyDataModule::TShouFeiDanWeiHu::JiuZheng);
    if (!refusal.isEmpty())
        return TzqkFunPack::MessageBox_Error(refusal);

    // One slot is set in each call and the rest stay default-constructed. The order is that of the
    // arguments below: 0 charge time, 1 cashier, 2 doctor, 3 department, 4 personal payment, 5
    // outside payer. A value in the wrong slot would correct another field.
    TValue values[6];
    TzqkParam ps;
    switch (xiang) {
    case JiuCuoXiang::ShouFeiShiJian:
        if (TzqkFunPack::DoInputBox(eIT_DateTime, TValue(p.ShuJu().value(row, QStringLiteral("SHOUFEISHIJIAN")).toDateTime()),
                                    TValue(), QStringLiteral("输入纠错后的收费时间"), ps) != TzqkFunPack::mrOk)
            return;
        values[0] = TValue(ps.val1.asDateTime());
        break;
    case JiuCuoXiang::ShouFeiYuan:
    case JiuCuoXiang::YiSheng:
        // ps works in both directions: val1 takes the dialog's title in and brings the chosen id
        // out, so it must be read only after the dialog has returned 1.
        ps.val1 = xiang == JiuCuoXiang::YiSheng ? QStringLiteral("选择纠错后的开单医生") : QStringLiteral("选择纠错后的收费员");
        ps.val2 = false;
        if (TMyDataModule::ShowCaoZuoYuanXuanZeFrm(&m_pUSD, ps) != 1)
            return;
        values[xiang == JiuCuoXiang::YiSheng ? 2 : 1] = TValue(ps.val1.asInt64());
        break;
    case JiuCuoXiang::KeShi:
        ps.val1 = QStringLiteral("选择纠错后的开单科室");
        ps.val2 = false;
        if (TMyDataModule::ShowKeShiXuanZeFrm(&m_pUSD, ps) != 1)
            return;
        values[3] = TValue(ps.val1.asInt64());
        break;
    case JiuCuoXiang::GeRenFuKuan:
    case JiuCuoXiang::SanFangFuKuan: {
        const bool personal = xiang == JiuCuoXiang::GeRenFuKuan;
        // a prepayment deduction is made by charging, never by a correction
        QStringList items = personal ? ChargeDraft::PersonalMethods() : ChargeDraft::OutsidePayers();
        items.removeAll(ShouFeiText::YuFuFeiDiKou);
        // The entries go in as one text joined by line breaks and the choice comes back as an
        // index, so it must be looked up in this same shortened list. With three entries, index 1
        // gives the second.
        if (TzqkFunPack::DoInputBox(eIT_SingleList, TValue(items.join(QLatin1Char('\n'))), TValue(qint64(0)),
                                    personal ? QStringLiteral("选择纠错后的个人支付方式")
                                             : QStringLiteral("选择纠错后的三方支付方式"),
                                    ps) != TzqkFunPack::mrOk)
            return;
        // QStringList::value gives an empty string for an index outside the list, such as -1, and
        // the next test then stops without a correction.
        const QString chosen = items.value(int(ps.val1.asInt64()));
        if (chosen.isEmpty())
            return;
        values[personal ? 4 : 5] = TValue(chosen);
        break;
    }
    }
    const bool ok = dm.ShouFeiDan_JiuZhengDanJuXinXi(m_pUSD, djh, values[0], values[1], values[2], values[3], values[4],
                                                     values[5]);
    // Kept before the reload, which works through the same data module, so that the message shown
    // belongs to the correction and not to the query.
    const QString failure = dm.FailureMessage();
    shuaXin(djh);
    if (ok)
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    else
        TzqkFunPack::MessageBox_Error(failure);
}

void TShouFeiDanJuChaXunFrm::ChongXinDaYin()
{
    const qint64 djh = dangQianDanJu();
    if (djh > 0)
        ShouFeiDanDaYin(this, m_pUSD, djh);
}

void TShouFeiDanJuChaXunFrm::ChongXinTaoDa()
{
    const qint64 djh = dangQianDanJu();
    if (djh > 0)
        TaoDaFaPiao(m_pUSD, djh);
}

// ---- the correction log

TShouFeiDanJiuCuoJIeGuoChaXunFrm::TShouFeiDanJiuCuoJIeGuoChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("收费单纠错结果查询"))
{
    // This window has a single page and no tabs, so the page is built straight into a plain
    // widget, without margins of its own.
    auto *body = new QWidget(this);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    ZhuBuJu()->addWidget(body, 1);
    Page.build(body, v, &m_pUSD, QStringLiteral("纠错起始日期"), QStringLiteral("纠错截至日期"),
               QStringLiteral("执行查询"), QStringLiteral("StringGrid_XiuGaiMingXi"), QStringLiteral("XM"));
    const QDate today = TRiQiFanWei::serverToday();
    Page.DateEdit_Dt1->setDate(today);
    Page.DateEdit_Dt2->setDate(today);
    ComboBox_JiuCuoRen = Page.TianJiaXuanXiang(QStringLiteral("指定纠错人"), {}, 0);
    narrow(ComboBox_JiuCuoRen, 14);
    try {
        ChaXunGongJu::TianCaoZuoYuan(ComboBox_JiuCuoRen, ChaXunGongJu::CaoZuoYuanLieBiao(
                                                             *MyDataModule(), ChaXunGongJu::CaoZuoYuanGeShi::MingKuoHaoId));
    } catch (const std::exception &e) {
        // Filled from an empty set, as the lists of the query window are when their operators
        // can't be read, so the window can still be used.
        ChaXunGongJu::TianCaoZuoYuan(ComboBox_JiuCuoRen, fb::DataSet());
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    Page.Label_ZongJi->clear();
    connect(Page.Button_ChaXun, &QPushButton::clicked, this, &TShouFeiDanJiuCuoJIeGuoChaXunFrm::Button_ChaXunClick);
    WanCheng();
}

// The days refer to the time of the correction, not to the charge time of the bill. The log's
// statement has no row cap, so the row count is the true number of corrections; it is written only
// when the query succeeded.
void TShouFeiDanJiuCuoJIeGuoChaXunFrm::Button_ChaXunClick()
{
    const QDate from = Page.DateEdit_Dt1->date(), to = Page.DateEdit_Dt2->date();
    const qint64 who = ChaXunGongJu::XuanZhongId(ComboBox_JiuCuoRen);
    if (Page.ZhiXing([&] { return TShouFeiDanJuChaXun::JiuCuoJiLu(*MyDataModule(), from, to, who); }, kJiuCuo))
        Page.SheZongJi(QStringLiteral("共 %1 次纠错").arg(Page.ShuJu().rowCount()));
}
