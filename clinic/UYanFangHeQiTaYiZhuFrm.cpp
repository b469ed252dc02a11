/*
 * Maintains three kinds of order templates on three pages: herbal recipes with their herbs, single
 * common order items, and saved whole orders. Each page has a search box and a grid; opening a
 * list runs its query, restores the selected record and, on the two pages with details, fills the
 * editor beside it. Changes go through the data module with the current user's data, after which
 * the affected list is read again, so the grids show what the database holds. Models are created
 * before the pages, and the pages before the lists are opened, because each step uses the previous
 * one.
 */
#include "UYanFangHeQiTaYiZhuFrm.h"
#include "UYanFangHeQiTaYiZhuGuiZe.h"

#include "core/UGlobalDefine.h"
#include "core/UGridColumns.h"
#include "core/USouSuoKuang.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "widgets/UCheckColumnModel.h"
#include "data/UMainDataModule.h"
#include "widgets/UPopupMenus.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using G = TYanFangHeQiTaYiZhuGuiZe;
using Columns = QList<QPair<QString, QString>>;

// Pairs of database field and caption. Their order here is the order on screen, as showColumns
// places them one after another; fields of the query that are not listed stay hidden but can still
// be read by name, as the record keys are.
const Columns kYanFangColumns{{"GONGXIANG", "共享"},   {"MINGCHENG", "中药验方名称"}, {"SHIYONGZHENDUAN", "适用诊断"},
                              {"DALEI", "大类"},        {"ZHONGLEI", "中类"},           {"XIAOLEI", "小类"},
                              {"YONGFA", "用法"},       {"BZXX", "备注信息"},           {"JIANLIRIQI", "建立日期"}};
const Columns kYaoPinColumns{{"ISLOCKED", "下架"}, {"MC", "名称"}, {"GG", "规格"},
                             {"YONGLIANG", "用量"}, {"DW", "单位"}, {"CAOYAOPAOZHI", "炮制"}};
const Columns kChangYongColumns{{"ISLOCKED", "下架"}, {"YIZHUFENLEI", "医嘱分类"}, {"GONGXIANG", "共享"},
                                {"DALEI", "大类"},     {"MC", "名称"},               {"GG", "规格"},
                                {"YONGLIANG", "用量"}, {"DW", "单位"},               {"YONGFA", "用法"},
                                {"JIANLIRIQI", "建立日期"}};
const Columns kZhengDanColumns{{"GONGXIANG", "共享"}, {"DALEI", "大类"}, {"MINGCHENG", "医嘱单收藏名"},
                               {"JIANLIRIQI", "收藏日期"}};
const Columns kMingXiColumns{{"ISLOCKED", "下架"},   {"FENLEI", "分类"},   {"SHIFOUZIBEI", "自备"},
                             {"MC", "名称"},         {"YONGLIANG", "用量"}, {"DW", "单位"},
                             {"GG", "规格"},         {"DANJIA_K2", "单价"}, {"PINDU", "频度"},
                             {"TIANSHU", "天(副)数"}, {"YONGFA", "用法"},  {"CAOYAOPAOZHI", "炮制"},
                             {"LINCHUANGYONGLIANG", "临床用量"}};

// The grids are for selecting one whole row, not for editing; changes are made through the edit
// boxes and buttons. currentRow and currentKey cast a grid's model to TCheckColumnModel, so a grid
// passed to them has to be made with that model type, as here.
QTableView *makeGrid(QWidget *parent, TCheckColumnModel *model, const QString &name)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    TGridColumns::KeepFitted(g);
    return g;
}

// Works from the fields of the data now in the model, so it has to follow each setDataSet.
// Everything is hidden first, then the listed fields are shown again.
void showColumns(QTableView *grid, TCheckColumnModel *model, const Columns &columns)
{
    const fb::DataSet &ds = model->dataSet();
    for (int c = 0; c < ds.fieldCount(); ++c)
        grid->setColumnHidden(c, true);
    QHeaderView *h = grid->horizontalHeader();
    int visual = 0;
    for (const auto &c : columns) {
        // An empty DataSet, as set after a failed query, lacks the field; skipping it leaves the
        // remaining columns without a gap.
        const int col = ds.fieldIndex(c.first);
        if (col < 0)
            continue;
        model->setHeader(c.first, c.second);
        grid->setColumnHidden(col, false);
        // moveSection takes visual positions, and earlier moves shift the later columns, so the
        // present position is looked up each time. If the first listed field is column 7 of the
        // query, it moves to place 0 and the next one to place 1.
        h->moveSection(h->visualIndex(col), visual++);
    }
}

QLineEdit *lineEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The height limit keeps the memos from taking the space of the herb or order grid below them.
QPlainTextEdit *memo(QWidget *parent, const QString &name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setMaximumHeight(64);
    return m;
}

QPushButton *button(QWidget *parent, const QString &text, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

// The order of the steps matters: makeGrid needs the models, and the open methods read the search
// boxes and write to the editors that the page builders create.
TYanFangHeQiTaYiZhuFrm::TYanFangHeQiTaYiZhuFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("验方和常用医嘱配置管护"));
    // Closing destroys the window together with its child models and widgets, so it has to be
    // created with new, and pointers to it are invalid after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1280, 700);
    m_yanFang = new TCheckColumnModel(this);
    m_yanFangYaoPin = new TCheckColumnModel(this);
    m_changYongYao = new TCheckColumnModel(this);
    m_zhengDan = new TCheckColumnModel(this);
    m_zhengDanMingXi = new TCheckColumnModel(this);
    // These three lists display the JIANLIRIQI date; the herb and order detail grids have no such
    // column in their lists.
    for (TCheckColumnModel *m : {m_yanFang, m_changYongYao, m_zhengDan})
        m->setDateTimeFormat(QStringLiteral("JIANLIRIQI"), QStringLiteral("yyyy-MM-dd"));

    auto *col = new QVBoxLayout(this);
    auto *tabs = new QHBoxLayout;
    Pages = new QTabWidget(this);
    // The push buttons built below take over the switching, so the tab bar itself is hidden.
    Pages->tabBar()->hide();
    const QList<QPair<QString, QWidget *>> pages{{QStringLiteral("中药验方配置"), buildYanFangPage()},
                                                 {QStringLiteral("常用医嘱条目配置"), buildChangYongYaoPage()},
                                                 {QStringLiteral("我收藏的整单医嘱"), buildZhengDanPage()}};
    const QStringList titles{QStringLiteral("中药验方"), QStringLiteral("常用医嘱条目"), QStringLiteral("我收藏的整单医嘱")};
    auto *tabButtons = new QWidget(this);
    auto *tabRow = new QHBoxLayout(tabButtons);
    tabRow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < pages.size(); ++i) {
        Pages->addTab(pages[i].second, titles[i]);
        auto *b = new QPushButton(pages[i].first, tabButtons);
        b->setCheckable(true);
        // The first button starts pressed to agree with the first tab, which QTabWidget shows once
        // it has been added.
        b->setChecked(i == 0);
        QWidget *page = pages[i].second;
        // Holds on to the page widget rather than its index, so the target stays right even if
        // tabs are reordered. After the switch the other buttons in the row are released, leaving
        // the clicked one pressed.
        connect(b, &QPushButton::clicked, this, [this, b, page, tabButtons] {
            TzqkFunPack::SwitchToTabWithTransition(Pages, page);
            TzqkFunPack::UnpressedAllOtherButtonsExcept(tabButtons, b);
        });
        tabRow->addWidget(b);
    }
    tabs->addWidget(tabButtons);
    tabs->addStretch(1);
    auto *quit = button(this, QStringLiteral("退出"), QStringLiteral("Button_TuiChu"));
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    tabs->addWidget(quit);
    col->addLayout(tabs);
    col->addWidget(Pages, 1);

    // All three lists are loaded at the start, so switching pages needs no query. The grids have
    // no current row yet, so selectBy falls back to the first row where there is one.
    openYanFang();
    openChangYongYao();
    openZhengDan();
    Search_YanFang->setFocus();
}

// ---- building the pages

QWidget *TYanFangHeQiTaYiZhuFrm::buildYanFangPage()
{
    // On the left the recipe list, on the right the editor of the current recipe with its herbs.
    // The buttons act on the current row of Grid_YanFang, so none of them needs to be told which
    // recipe is meant.
    auto *page = new QWidget(this);
    auto *split = new QSplitter(Qt::Horizontal, page);
    auto *left = new QWidget(split);
    auto *leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    Search_YanFang = new TSouSuoKuang(left, false, TSouSuoKuang::Trigger::TextChange);
    Grid_YanFang = makeGrid(left, m_yanFang, QStringLiteral("Grid_YanFang"));
    // Qt emits customContextMenuRequested only under this policy; without it the handler connected
    // below would not run.
    Grid_YanFang->setContextMenuPolicy(Qt::CustomContextMenu);
    Search_YanFang->SetGrid(Grid_YanFang);
    auto *leftButtons = new QHBoxLayout;
    auto *create = button(left, QStringLiteral("创建验方"), QStringLiteral("Button_ChuangJianYanFang"));
    auto *manage = button(left, QStringLiteral("验方管护"), QStringLiteral("Button_YanFangGuanHu"));
    auto *preview = button(left, QStringLiteral("检视效果"), QStringLiteral("Button_JianShiXiaoGuo"));
    for (QPushButton *b : {create, manage, preview})
        leftButtons->addWidget(b);
    leftButtons->addStretch(1);
    leftCol->addWidget(Search_YanFang);
    leftCol->addWidget(Grid_YanFang, 1);
    leftCol->addLayout(leftButtons);

    auto *right = new QWidget(split);
    auto *form = new QFormLayout;
    Edit_YanFang_MingCheng = lineEdit(right, QStringLiteral("Edit_YanFang_MingCheng"));
    Edit_YanFang_DaLei = lineEdit(right, QStringLiteral("Edit_YanFang_DaLei"));
    Edit_YanFang_ZhongLei = lineEdit(right, QStringLiteral("Edit_YanFang_ZhongLei"));
    Edit_YanFang_XiaoLei = lineEdit(right, QStringLiteral("Edit_YanFang_XiaoLei"));
    Edit_YanFang_YongFa = lineEdit(right, QStringLiteral("Edit_YanFang_YongFa"));
    Edit_YanFang_JSM = lineEdit(right, QStringLiteral("Edit_YanFang_JSM"));
    Check_YanFang_GongXiang = new QCheckBox(QStringLiteral("是否共享"), right);
    Memo_YanFang_BZXX = memo(right, QStringLiteral("Memo_YanFang_BZXX"));
    Memo_YanFang_ShiYongZhenDuan = memo(right, QStringLiteral("Memo_YanFang_ShiYongZhenDuan"));
    Memo_YanFang_ZhuYiShiXiang = memo(right, QStringLiteral("Memo_YanFang_ZhuYiShiXiang"));
    auto *cats = new QHBoxLayout;
    for (QLineEdit *e : {Edit_YanFang_DaLei, Edit_YanFang_ZhongLei, Edit_YanFang_XiaoLei})
        cats->addWidget(e);
    form->addRow(QStringLiteral("验方名称"), Edit_YanFang_MingCheng);
    form->addRow(QStringLiteral("大类/中类/小类"), cats);
    form->addRow(QStringLiteral("验方用法"), Edit_YanFang_YongFa);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(Edit_YanFang_JSM);
    codeRow->addWidget(Check_YanFang_GongXiang);
    form->addRow(QStringLiteral("检索码"), codeRow);
    form->addRow(QStringLiteral("备注信息"), Memo_YanFang_BZXX);
    form->addRow(QStringLiteral("适用诊断"), Memo_YanFang_ShiYongZhenDuan);
    form->addRow(QStringLiteral("注意事项"), Memo_YanFang_ZhuYiShiXiang);
    Grid_YanFangYaoPin = makeGrid(right, m_yanFangYaoPin, QStringLiteral("Grid_YanFangYaoPin"));
    auto *herbButtons = new QHBoxLayout;
    auto *add = button(right, QStringLiteral("加药品"), QStringLiteral("Button_JiaYaoPin"));
    add->setToolTip(QStringLiteral("向验方中添加草药,如有重复则新的覆盖旧的"));
    auto *remove = button(right, QStringLiteral("删药品"), QStringLiteral("Button_ShanYaoPin"));
    auto *copy = button(right, QStringLiteral("复制病人处方"), QStringLiteral("Button_FuZhiBingRenChuFang"));
    copy->setToolTip(QStringLiteral("将病人处方的草药整体添加到验方,如有重复则新的覆盖旧的"));
    auto *save = button(right, QStringLiteral("改动存盘"), QStringLiteral("Button_YanFangCunPan"));
    for (QPushButton *b : {add, remove, copy})
        herbButtons->addWidget(b);
    herbButtons->addStretch(1);
    herbButtons->addWidget(save);
    auto *rightCol = new QVBoxLayout(right);
    rightCol->setContentsMargins(0, 0, 0, 0);
    rightCol->addLayout(form);
    rightCol->addWidget(Grid_YanFangYaoPin, 1);
    rightCol->addLayout(herbButtons);
    split->addWidget(left);
    split->addWidget(right);
    // Extra width is shared 3 to 2 between the list and the editor.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *pageCol = new QVBoxLayout(page);
    pageCol->addWidget(split);

    PopupMenu_YanFang = new QMenu(this);
    // A disabled entry serves as the heading of the menu. The same menu opens from the manage
    // button and from a right click on the grid.
    PopupMenu_YanFang->addAction(QStringLiteral("当前验方管护"))->setEnabled(false);
    PopupMenu_YanFang->addAction(QStringLiteral("删除当前验方"), this, &TYanFangHeQiTaYiZhuFrm::ShanChuYanFang);
    // Called without a key, openYanFang tries to keep the recipe that was current before the
    // search text changed.
    connect(Search_YanFang, &TSouSuoKuang::Search, this, [this] { openYanFang(); });
    connect(create, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::ChuangJianYanFang);
    connect(manage, &QPushButton::clicked, this,
            [this, manage] { PopupMenu_YanFang->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(manage)); });
    // For a scroll area the reported point is relative to the viewport, not to the grid with its
    // header, so it is mapped through the viewport.
    connect(Grid_YanFang, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu_YanFang->popup(Grid_YanFang->viewport()->mapToGlobal(p)); });
    connect(preview, &QPushButton::clicked, this, [this, preview] {
        // Reads the list again before building the menu, so the preview reflects stored recipes.
        // The current search text still applies, so filtered-out recipes are absent from the menu
        // as well.
        openYanFang(currentKey(Grid_YanFang, "LIUSHUISN"));
        auto *menu = new QMenu(this);
        // A new menu is created on each click. Without this attribute the old ones would collect
        // as children of the window until it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const fb::DataSet &ds = m_yanFang->dataSet();
        CreatePopupMenuByABCOrder(menu, nullptr, &ds, {}, {}, QString(), QString(), QString(),
                                                 QStringLiteral("LIUSHUISN"), QStringLiteral("DALEI"),
                                                 QStringLiteral("ZHONGLEI"), QStringLiteral("XIAOLEI"),
                                                 QStringLiteral("MINGCHENG"), 0, false);
        menu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(preview));
    });
    connect(add, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::JiaYaoPin);
    connect(remove, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::ShanYaoPin);
    connect(copy, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::FuZhiBingRenChuFang);
    connect(save, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::YanFangCunPan);
    return page;
}

// One grid with a single entry row below it. This page has no detail editor: an item is added or
// removed as a whole, and selecting a row loads nothing further.
QWidget *TYanFangHeQiTaYiZhuFrm::buildChangYongYaoPage()
{
    auto *page = new QWidget(this);
    auto *pageCol = new QVBoxLayout(page);
    Search_ChangYongYao = new TSouSuoKuang(page, false, TSouSuoKuang::Trigger::TextChange);
    Grid_ChangYongYao = makeGrid(page, m_changYongYao, QStringLiteral("Grid_ChangYongYao"));
    Search_ChangYongYao->SetGrid(Grid_ChangYongYao);
    pageCol->addWidget(Search_ChangYongYao);
    pageCol->addWidget(Grid_ChangYongYao, 1);

    auto *entry = new QHBoxLayout;
    Button_XuanXiangMu = button(page, QStringLiteral("选项目"), QStringLiteral("Button_XuanXiangMu"));
    Edit_MC = lineEdit(page, QStringLiteral("Edit_MC"));
    // The name comes only from XuanXiangMu, which sets it together with m_xiangMuMLSN. If it could
    // be typed over, the name saved could differ from the item it belongs to.
    Edit_MC->setReadOnly(true);
    Edit_MC->setMinimumWidth(200);
    Label_GG = new QLabel(page);
    Label_DW = new QLabel(page);
    Edit_YL = lineEdit(page, QStringLiteral("Edit_YL"));
    // The validator limits what can be typed, but 0 and an empty box are still possible;
    // JiaRuChangYongYiZhu therefore hands the text to a check before saving.
    Edit_YL->setValidator(new QIntValidator(0, 999999, Edit_YL)); // digits only
    Edit_YL->setMaximumWidth(70);
    Edit_YL->setText(QStringLiteral("0"));
    Edit_YF = lineEdit(page, QStringLiteral("Edit_YF"));
    Edit_FL = lineEdit(page, QStringLiteral("Edit_FL"));
    Edit_FL->setMaximumWidth(120);
    auto *add = button(page, QStringLiteral("加入医嘱条目"), QStringLiteral("Button_JiaRuYiZhuTiaoMu"));
    auto *remove = button(page, QStringLiteral("删医嘱条目"), QStringLiteral("Button_ShanYiZhuTiaoMu"));
    entry->addWidget(Button_XuanXiangMu);
    entry->addWidget(Edit_MC, 2);
    entry->addWidget(new QLabel(QStringLiteral("规格:"), page));
    entry->addWidget(Label_GG);
    entry->addWidget(new QLabel(QStringLiteral("用量:"), page));
    entry->addWidget(Edit_YL);
    entry->addWidget(Label_DW);
    entry->addWidget(new QLabel(QStringLiteral("用法:"), page));
    entry->addWidget(Edit_YF, 2);
    entry->addWidget(new QLabel(QStringLiteral("大类:"), page));
    entry->addWidget(Edit_FL);
    entry->addWidget(add);
    entry->addWidget(remove);
    pageCol->addLayout(entry);
    // Return moves on from the dose, the usage and the category
    for (QLineEdit *e : {Edit_YL, Edit_YF, Edit_FL})
        e->installEventFilter(this);

    connect(Search_ChangYongYao, &TSouSuoKuang::Search, this, [this] { openChangYongYao(); });
    connect(Button_XuanXiangMu, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::XuanXiangMu);
    connect(add, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::JiaRuChangYongYiZhu);
    connect(remove, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::ShanChuChangYongYiZhu);
    return page;
}

// A saved whole order can have its name, category, share flag and remarks changed, but not its
// lines. The detail grid therefore has no add or remove buttons, and the save button covers the
// form only.
QWidget *TYanFangHeQiTaYiZhuFrm::buildZhengDanPage()
{
    auto *page = new QWidget(this);
    auto *split = new QSplitter(Qt::Horizontal, page);
    auto *left = new QWidget(split);
    auto *leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    Search_ZhengDan = new TSouSuoKuang(left, false, TSouSuoKuang::Trigger::TextChange);
    Grid_ZhengDan = makeGrid(left, m_zhengDan, QStringLiteral("Grid_ZhengDan"));
    Grid_ZhengDan->setContextMenuPolicy(Qt::CustomContextMenu);
    Search_ZhengDan->SetGrid(Grid_ZhengDan);
    auto *collect = button(left, QStringLiteral("收藏整单医嘱"), QStringLiteral("Button_ShouCangZhengDan"));
    auto *manage = button(left, QStringLiteral("医嘱管护"), QStringLiteral("Button_ZhengDanGuanHu"));
    auto *leftButtons = new QHBoxLayout;
    leftButtons->addWidget(collect);
    leftButtons->addWidget(manage);
    leftButtons->addStretch(1);
    leftCol->addWidget(Search_ZhengDan);
    leftCol->addWidget(Grid_ZhengDan, 1);
    leftCol->addLayout(leftButtons);

    auto *right = new QWidget(split);
    auto *form = new QFormLayout;
    Edit_ZhengDan_MingCheng = lineEdit(right, QStringLiteral("Edit_ZhengDan_MingCheng"));
    Edit_ZhengDan_DaLei = lineEdit(right, QStringLiteral("Edit_ZhengDan_DaLei"));
    Check_ZhengDan_GongXiang = new QCheckBox(QStringLiteral("是否共享"), right);
    Memo_ZhengDan_BZXX = memo(right, QStringLiteral("Memo_ZhengDan_BZXX"));
    form->addRow(QStringLiteral("整单医嘱名称"), Edit_ZhengDan_MingCheng);
    auto *catRow = new QHBoxLayout;
    catRow->addWidget(Edit_ZhengDan_DaLei);
    catRow->addWidget(Check_ZhengDan_GongXiang);
    form->addRow(QStringLiteral("大类别"), catRow);
    form->addRow(QStringLiteral("备注信息"), Memo_ZhengDan_BZXX);
    auto *note = new QLabel(QStringLiteral("收藏的整单医嘱不能修改内容项目。如果这个收藏已不合用,可删除该收藏，"
                                           "重新收藏一个更合适的整单医嘱。"),
                            right);
    note->setWordWrap(true);
    Grid_ZhengDanMingXi = makeGrid(right, m_zhengDanMingXi, QStringLiteral("Grid_ZhengDanMingXi"));
    auto *save = button(right, QStringLiteral("改动存盘"), QStringLiteral("Button_ZhengDanCunPan"));
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    saveRow->addWidget(save);
    auto *rightCol = new QVBoxLayout(right);
    rightCol->setContentsMargins(0, 0, 0, 0);
    rightCol->addLayout(form);
    rightCol->addLayout(saveRow);
    rightCol->addWidget(note);
    rightCol->addWidget(Grid_ZhengDanMingXi, 1);
    split->addWidget(left);
    split->addWidget(right);
    // Here the right side gets the larger share, 3 against 2, as its grid has the most columns.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto *pageCol = new QVBoxLayout(page);
    pageCol->addWidget(split);

    PopupMenu_ZhengDan = new QMenu(this);
    PopupMenu_ZhengDan->addAction(QStringLiteral("当前整单医嘱管护"))->setEnabled(false);
    PopupMenu_ZhengDan->addAction(QStringLiteral("删除当前整单医嘱"), this, &TYanFangHeQiTaYiZhuFrm::ShanChuZhengDan);
    connect(Search_ZhengDan, &TSouSuoKuang::Search, this, [this] { openZhengDan(); });
    connect(collect, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::ShouCangZhengDan);
    connect(manage, &QPushButton::clicked, this,
            [this, manage] { PopupMenu_ZhengDan->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(manage)); });
    connect(Grid_ZhengDan, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu_ZhengDan->popup(Grid_ZhengDan->viewport()->mapToGlobal(p)); });
    connect(save, &QPushButton::clicked, this, &TYanFangHeQiTaYiZhuFrm::ZhengDanCunPan);
    return page;
}

// ---- lists

bool TYanFangHeQiTaYiZhuFrm::load(TCheckColumnModel *model, const TXuanZeChaXun &q)
{
    // Both the query and the replacement of the model's data are covered, so a database error ends
    // in a message instead of leaving the slot as an exception.
    try {
        model->setDataSet(MyDataModule()->Query(q.sql, q.params));
        return true;
    } catch (const std::exception &e) {
        // The old rows are dropped on failure, so nobody edits or deletes by a row that no longer
        // matches the search. Callers that ignore the result carry on with an empty list, which
        // showColumns and currentRow cope with.
        model->setDataSet(fb::DataSet());
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return false;
    }
}

int TYanFangHeQiTaYiZhuFrm::currentRow(QTableView *grid) const
{
    const auto *model = static_cast<const TCheckColumnModel *>(grid->model());
    const int row = grid->currentIndex().row();
    // Checked against the data as well as the index, so callers can use the result in value()
    // directly; -1 means there is no usable row.
    return row >= 0 && row < model->dataSet().rowCount() ? row : -1;
}

qint64 TYanFangHeQiTaYiZhuFrm::currentKey(QTableView *grid, const char *field) const
{
    const int row = currentRow(grid);
    // Without a current row the answer is -1, and callers test for a negative key before they
    // write anything.
    return row < 0 ? -1
                   : static_cast<const TCheckColumnModel *>(grid->model())
                         ->dataSet()
                         .value(row, QString::fromLatin1(field))
                         .toLongLong();
}

namespace {
// Makes the row with the given key current and reports whether it was found. The linear search
// takes the first match; a key of -1, meaning no earlier selection, normally matches nothing and
// leads to the fallback below.
bool selectBy(QTableView *grid, TCheckColumnModel *model, const QString &field, qint64 key)
{
    const fb::DataSet &ds = model->dataSet();
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, field).toLongLong() == key) {
            // Picks the first column that is not hidden, so the current cell is one the user can
            // see. The bound ends the search at the last column even if all are hidden.
            int col = 0;
            while (col < ds.fieldCount() - 1 && grid->isColumnHidden(col))
                ++col;
            grid->setCurrentIndex(model->index(r, col));
            return true;
        }
    // When the key is gone, through deletion or a narrower search, the first row becomes current
    // so the detail side has something to show. An existing current row is left alone, and the
    // result is still false.
    if (ds.rowCount() > 0 && !grid->currentIndex().isValid())
        grid->setCurrentIndex(model->index(0, 0));
    return false;
}
} // namespace

bool TYanFangHeQiTaYiZhuFrm::SelectYanFang(qint64 sn)
{
    return selectBy(Grid_YanFang, m_yanFang, QStringLiteral("LIUSHUISN"), sn);
}

bool TYanFangHeQiTaYiZhuFrm::SelectZhengDan(qint64 sn)
{
    return selectBy(Grid_ZhengDan, m_zhengDan, QStringLiteral("YIZHUJILUSN"), sn);
}

bool TYanFangHeQiTaYiZhuFrm::SelectChangYongYiZhu(qint64 mingxisn)
{
    // The key here is MINGXIJILUSN, the number that JiaRuChangYongYiZhu gets back for a new item.
    // Deleting uses LIUSHUISN instead, so the two must not be swapped.
    return selectBy(Grid_ChangYongYao, m_changYongYao, QStringLiteral("MINGXIJILUSN"), mingxisn);
}

void TYanFangHeQiTaYiZhuFrm::openYanFang(qint64 selectSn)
{
    // The key has to be taken before load, which replaces the data it is read from. A caller
    // passing its own key, such as that of a new recipe, overrides the current selection.
    if (selectSn < 0)
        selectSn = currentKey(Grid_YanFang, "LIUSHUISN");
    load(m_yanFang, G::YanFang(m_pUSD.UserSN, Search_YanFang->SearchText()));
    showColumns(Grid_YanFang, m_yanFang, kYanFangColumns);
    // The list is reopened on each search and after each change; UniqueConnection stops the slot
    // from being attached again and running several times per row change. It works with a member
    // function pointer, not with a lambda.
    connect(Grid_YanFang->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TYanFangHeQiTaYiZhuFrm::showYanFang, Qt::UniqueConnection);
    SelectYanFang(selectSn);
    // Called directly as well, because currentRowChanged is not emitted when the current row stays
    // the same or the list is empty. The editor would otherwise keep old values.
    showYanFang();
}

void TYanFangHeQiTaYiZhuFrm::showYanFang()
{
    // Emptying everything first means that with no current recipe the form is blank. It also
    // discards edits not yet saved when the row changes or the list is reloaded.
    for (QLineEdit *e : {Edit_YanFang_MingCheng, Edit_YanFang_DaLei, Edit_YanFang_ZhongLei, Edit_YanFang_XiaoLei,
                         Edit_YanFang_YongFa, Edit_YanFang_JSM})
        e->clear();
    for (QPlainTextEdit *m : {Memo_YanFang_BZXX, Memo_YanFang_ShiYongZhenDuan, Memo_YanFang_ZhuYiShiXiang})
        m->clear();
    Check_YanFang_GongXiang->setChecked(false);
    const int row = currentRow(Grid_YanFang);
    if (row >= 0) {
        const fb::DataSet &ds = m_yanFang->dataSet();
        // Trims stored text, so blanks around a value do not turn up in the edit boxes.
        auto text = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)).toString().trimmed(); };
        Edit_YanFang_MingCheng->setText(text("MINGCHENG"));
        Edit_YanFang_DaLei->setText(text("DALEI"));
        Edit_YanFang_ZhongLei->setText(text("ZHONGLEI"));
        Edit_YanFang_XiaoLei->setText(text("XIAOLEI"));
        // The usage is shown as stored, without trimming; YanFangCunPan trims it when it is saved.
        Edit_YanFang_YongFa->setText(ds.value(row, QStringLiteral("YONGFA")).toString());
        Edit_YanFang_JSM->setText(text("JSM"));
        Check_YanFang_GongXiang->setChecked(ds.value(row, QStringLiteral("GONGXIANG")).toBool());
        Memo_YanFang_BZXX->setPlainText(text("BZXX"));
        Memo_YanFang_ShiYongZhenDuan->setPlainText(text("SHIYONGZHENDUAN"));
        Memo_YanFang_ZhuYiShiXiang->setPlainText(text("ZHUYISHIXIANG"));
    }
    // Runs without a current recipe too, so that the herbs of the previous one disappear.
    openYanFangYaoPin();
}

void TYanFangHeQiTaYiZhuFrm::openYanFangYaoPin()
{
    const qint64 sn = currentKey(Grid_YanFang, "LIUSHUISN");
    // With no recipe selected the grid is emptied without asking the database.
    if (sn < 0)
        m_yanFangYaoPin->setDataSet(fb::DataSet());
    else
        load(m_yanFangYaoPin, G::YanFangYaoPin(sn));
    showColumns(Grid_YanFangYaoPin, m_yanFangYaoPin, kYaoPinColumns);
}

void TYanFangHeQiTaYiZhuFrm::openChangYongYao(qint64 selectMingXi)
{
    // Same order as in openYanFang: remember the key, reload, then select. No row signal is
    // connected, since this page shows no details for the current item.
    if (selectMingXi < 0)
        selectMingXi = currentKey(Grid_ChangYongYao, "MINGXIJILUSN");
    load(m_changYongYao, G::ChangYongYao(m_pUSD.UserSN, Search_ChangYongYao->SearchText()));
    showColumns(Grid_ChangYongYao, m_changYongYao, kChangYongColumns);
    SelectChangYongYiZhu(selectMingXi);
}

// Follows the steps of openYanFang for the saved orders: the key is kept across the reload, the
// row signal is connected once, and the details are filled explicitly at the end.
void TYanFangHeQiTaYiZhuFrm::openZhengDan(qint64 selectSn)
{
    if (selectSn < 0)
        selectSn = currentKey(Grid_ZhengDan, "YIZHUJILUSN");
    load(m_zhengDan, G::ZhengDanYiZhu(m_pUSD.UserSN, Search_ZhengDan->SearchText()));
    showColumns(Grid_ZhengDan, m_zhengDan, kZhengDanColumns);
    connect(Grid_ZhengDan->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TYanFangHeQiTaYiZhuFrm::showZhengDan, Qt::UniqueConnection);
    SelectZhengDan(selectSn);
    showZhengDan();
}

void TYanFangHeQiTaYiZhuFrm::showZhengDan()
{
    Edit_ZhengDan_MingCheng->clear();
    Edit_ZhengDan_DaLei->clear();
    Memo_ZhengDan_BZXX->clear();
    Check_ZhengDan_GongXiang->setChecked(false);
    const int row = currentRow(Grid_ZhengDan);
    // Clearing the detail model keeps the lines of an earlier order from standing beside an empty
    // form.
    if (row < 0) {
        m_zhengDanMingXi->setDataSet(fb::DataSet());
    } else {
        const fb::DataSet &ds = m_zhengDan->dataSet();
        Edit_ZhengDan_MingCheng->setText(ds.value(row, QStringLiteral("MINGCHENG")).toString().trimmed());
        Edit_ZhengDan_DaLei->setText(ds.value(row, QStringLiteral("DALEI")).toString().trimmed());
        Check_ZhengDan_GongXiang->setChecked(ds.value(row, QStringLiteral("GONGXIANG")).toBool());
        Memo_ZhengDan_BZXX->setPlainText(ds.value(row, QStringLiteral("BZXX")).toString().trimmed());
        // The reference ds stays valid during this call, because load replaces the data of the
        // detail model and not that of the list it is reading from.
        load(m_zhengDanMingXi, G::ZhengDanMingXi(ds.value(row, QStringLiteral("YIZHUJILUSN")).toLongLong()));
    }
    showColumns(Grid_ZhengDanMingXi, m_zhengDanMingXi, kMingXiColumns);
}

// ---- proven recipes

bool TYanFangHeQiTaYiZhuFrm::askNameAndCategory(const QString &caption, const QStringList &prompts,
                                                const QString &emptyText, QString &name, QString &category)
{
    // Starts as cancelled, so a dialog that ends without calling back counts as a refusal. The
    // callback writes to this local by reference, which requires it to run before InputQuery_Multi
    // returns.
    int result = TzqkFunPack::mrCancel;
    TzqkFunPack::InputQuery_Multi(caption, prompts, {QString(), QString()}, [&](int mr, const QStringList &values) {
        result = mr;
        name = values.value(0).trimmed();
        category = values.value(1).trimmed();
    });
    if (result != TzqkFunPack::mrOk)
        return false;
    // Checked after trimming, so a name of blanks is refused too. The category may stay empty.
    // name and category are meant for use only when the result is true, as a cancelled dialog may
    // have filled them.
    if (name.isEmpty()) {
        TzqkFunPack::MessageBox_Error(emptyText);
        return false;
    }
    return true;
}

void TYanFangHeQiTaYiZhuFrm::ChuangJianYanFang()
{
    QString name, category;
    if (!askNameAndCategory(QStringLiteral("输入验方名称和自动分类"),
                            {QStringLiteral("验方名称(必录)"), QStringLiteral("验方大类(可选)")},
                            QStringLiteral("必须输入验方的名称"), name, category))
        return;
    // The typed category goes in as the large one, the middle and small ones stay empty, and the
    // search code is derived from the name. The user can fill in the rest in the editor
    // afterwards.
    const qint64 sn = MyDataModule()->YanFangChangYongYiZhu_YanFang_ZengJia(
        m_pUSD, category, QString(), QString(), name, TzqkFunPack::zqkGetHZPinYin(name), QString(), QString());
    // Selects the new recipe by its key. The active search text still applies: if the new name
    // does not match it, the recipe is not in the list and selectBy uses its fallback.
    if (sn > 0)
        openYanFang(sn);
}

void TYanFangHeQiTaYiZhuFrm::ShanChuYanFang()
{
    const qint64 sn = currentKey(Grid_YanFang, "LIUSHUISN");
    if (sn < 0)
        return;
    // Fetched before the question so that the user sees which recipe is about to go.
    const QString name = m_yanFang->dataSet().value(currentRow(Grid_YanFang), QStringLiteral("MINGCHENG")).toString().trimmed();
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要删除该验方吗?\r\n验方名: %1").arg(name)) !=
        TzqkFunPack::mrYes)
        return;
    if (!MyDataModule()->YanFangChangYongYiZhu_YanFang_ShanChu(m_pUSD, sn))
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    // Reloaded after a failure as well, so the list shows the real state. Once the recipe is
    // deleted its key is no longer found, and selectBy chooses what to show.
    openYanFang();
}

void TYanFangHeQiTaYiZhuFrm::JiaYaoPin()
{
    // The recipe key is taken before the dialogs open. Item, dose and preparation are then asked
    // in turn, and cancelling any of them returns before anything has been written.
    const qint64 sn = currentKey(Grid_YanFang, "LIUSHUISN");
    if (sn < 0)
        return;
    TzqkParam ps;
    // ps carries values both ways: val2 and val3 are set for the chooser, here with the herb
    // category, and val1 holds the chosen item's id when it returns with mrOk.
    ps.val2 = TValue(false);
    ps.val3 = TValue(QStringLiteral("草药"));
    if (TMyDataModule::Show3MXXListBox(this, &m_pUSD, ps) != TzqkFunPack::mrOk)
        return;
    const qint64 mlsn = ps.val1.asInt64();
    TzqkParam dose;
    // 6 is offered as the starting dose. The integer box can still return 0 or a negative number,
    // which the test below refuses.
    if (TzqkFunPack::DoInputBox(eIT_Integer, TValue(6), TValue(), QStringLiteral("输入药品用量"), dose) !=
        TzqkFunPack::mrOk)
        return;
    const int yongliang = int(dose.val1.asInt64());
    if (yongliang <= 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("必须输入药品用量！"));
        return;
    }
    TzqkParam choice;
    // The options are passed as one text with a line for each, the first one preselected. The
    // dialog returns a position in that list, which PaoZhiCunChu turns into the value to store, so
    // both must use the same order.
    if (TzqkFunPack::DoInputBox(eIT_SingleList, TValue(G::PaoZhiXuanXiang().join(QLatin1Char('\n'))), TValue(0),
                                QStringLiteral("选择草药炮制"), choice) != TzqkFunPack::mrOk)
        return;
    if (!MyDataModule()->YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(m_pUSD, sn, mlsn, yongliang,
                                                                     G::PaoZhiCunChu(int(choice.val1.asInt64()))))
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    // Only the herbs are read again. Going through openYanFang would refill the form and lose
    // edits not yet saved there.
    openYanFangYaoPin();
}

void TYanFangHeQiTaYiZhuFrm::ShanYaoPin()
{
    const qint64 sn = currentKey(Grid_YanFang, "LIUSHUISN");
    const int row = currentRow(Grid_YanFangYaoPin);
    // Both are needed: the recipe to change and the herb line in it.
    if (sn < 0 || row < 0)
        return;
    const fb::DataSet &ds = m_yanFangYaoPin->dataSet();
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要剔除该草药吗?\r\n草药名: %1")
                                            .arg(ds.value(row, QStringLiteral("MC")).toString().trimmed())) !=
        TzqkFunPack::mrYes)
        return;
    // The line is identified by its own key, MINGXIJILUSN. It is read from ds here, before the
    // reload below replaces the data that ds refers to.
    MyDataModule()->YanFangChangYongYiZhu_YanFang_ShanChuCaoYao(
        m_pUSD, sn, ds.value(row, QStringLiteral("MINGXIJILUSN")).toLongLong());
    openYanFangYaoPin();
}

void TYanFangHeQiTaYiZhuFrm::FuZhiBingRenChuFang()
{
    const qint64 sn = currentKey(Grid_YanFang, "LIUSHUISN");
    if (sn < 0)
        return;
    TzqkParam ps;
    if (TMyDataModule::ShowYiZhuXuanZeFrm(&m_pUSD, -1, ps, false) != TzqkFunPack::mrOk)
        return;
    // The call returns a number, and a value below 1 is taken to mean that the chosen order had no
    // herbs to copy. The order's id comes from val1 of the chooser.
    if (MyDataModule()->YanFangChangYongYiZhu_YanFang_DaoRuYiZhuCaoYao(m_pUSD, sn, ps.val1.asInt64()) < 1)
        TzqkFunPack::MessageBox_Error(QStringLiteral("你选择的医嘱处方不包含草药方剂，无法复制为验方方剂!"));
    openYanFangYaoPin();
}

void TYanFangHeQiTaYiZhuFrm::YanFangCunPan()
{
    // Saving goes by the key of the current row, while the values come from the edit boxes. The
    // two agree because showYanFang refills the boxes whenever the row changes.
    const qint64 sn = currentKey(Grid_YanFang, "LIUSHUISN");
    if (sn < 0)
        return;
    const QString name = Edit_YanFang_MingCheng->text().trimmed();
    if (name.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("必须输入验方的名称"));
        return;
    }
    // The whole form is written, with an emptied box sent as an empty string. That differs from
    // the blank TValue() in ZhengDanCunPan, which leaves a field alone. The search code is turned
    // to capitals, whatever way it was typed.
    const bool ok = MyDataModule()->YanFangChangYongYiZhu_YanFang_XiuGai(
        m_pUSD, sn, TValue(name), TValue(Edit_YanFang_DaLei->text().trimmed()),
        TValue(Edit_YanFang_ZhongLei->text().trimmed()), TValue(Edit_YanFang_XiaoLei->text().trimmed()),
        TValue(Edit_YanFang_YongFa->text().trimmed()), TValue(Check_YanFang_GongXiang->isChecked()),
        TValue(Memo_YanFang_BZXX->toPlainText().trimmed()), TValue(Memo_YanFang_ShiYongZhenDuan->toPlainText().trimmed()),
        TValue(Memo_YanFang_ZhuYiShiXiang->toPlainText().trimmed()), TValue(Edit_YanFang_JSM->text().trimmed().toUpper()));
    // Returning before the reload keeps the typed values in the form, so the user can try again.
    if (!ok) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
        return;
    }
    // Reloads with the saved key, because a new name or category can change where the recipe
    // stands in the list.
    openYanFang(sn);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

// ---- common order items

void TYanFangHeQiTaYiZhuFrm::XuanXiangMu()
{
    TzqkParam ps;
    ps.val2 = TValue(false);
    ps.val3 = TValue(QString());
    // The previous item is forgotten before the chooser opens. After a cancel or a refusal the id
    // is therefore -1, and JiaRuChangYongYiZhu cannot save an item the user no longer sees.
    m_xiangMuMLSN = -1;
    m_xiangMuDaLei.clear();
    Edit_MC->clear();
    Label_GG->clear();
    Label_DW->clear();
    if (TMyDataModule::Show3MXXListBox(this, &m_pUSD, ps) != TzqkFunPack::mrOk)
        return;
    // The chosen item's category, in val5, decides whether it may be used here. An empty text
    // means it is accepted; otherwise the text is the message for the user.
    const QString refusal = G::XuanXiangJuJue(ps.val5.asString());
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    m_xiangMuMLSN = ps.val1.asInt64();
    m_xiangMuDaLei = ps.val5.asString().trimmed();
    Edit_MC->setText(ps.val2.asString().trimmed());
    Label_GG->setText(ps.val3.asString().trimmed());
    Label_DW->setText(ps.val4.asString().trimmed());
    // Dose and usage of the previous item are not carried over to the new one. Selecting the 0
    // lets the first digit typed replace it.
    Edit_YL->setText(QStringLiteral("0"));
    Edit_YF->clear();
    Edit_YL->setFocus();
    Edit_YL->selectAll();
}

// Points out the rejected field in three ways, with a balloon holding the reason, a red glow and
// the keyboard focus, so the user can correct it at once.
void TYanFangHeQiTaYiZhuFrm::refuseAt(QWidget *field, const QString &msg)
{
    TzqkFunPack::BaloonPopup(this, field, msg);
    TzqkFunPack::AppendGlowEffect(field, 3, Qt::red);
    field->setFocus();
}

void TYanFangHeQiTaYiZhuFrm::JiaRuChangYongYiZhu()
{
    // The check names one field and its message, so the user deals with one problem at a time. The
    // item is judged by m_xiangMuMLSN, not by the name shown, which is why a missing item sends
    // the user to the choose button.
    const G::JianCha c = G::JianChaChangYongYiZhu(m_xiangMuMLSN, Edit_YL->text(), Edit_YF->text());
    switch (c.ziDuan) {
    case G::ZiDuan::XiangMu:
        refuseAt(Button_XuanXiangMu, c.xiaoXi);
        return;
    case G::ZiDuan::YongLiang:
        refuseAt(Edit_YL, c.xiaoXi);
        return;
    case G::ZiDuan::YongFa:
        refuseAt(Edit_YF, c.xiaoXi);
        return;
    case G::ZiDuan::None:
        break;
    }
    const QString name = Edit_MC->text().trimmed();
    // Two classifications go in: the free text from Edit_FL, and the order class that YiZhuFenLei
    // derives from the item's own category. The name is passed twice and also supplies the search
    // code.
    const qint64 line = MyDataModule()->YanFangChangYongYiZhu_ZengJiaChangYongYiZhu(
        m_pUSD, name, Edit_FL->text().trimmed(), G::YiZhuFenLei(m_xiangMuDaLei), Edit_YF->text().trimmed(),
        TzqkFunPack::zqkGetHZPinYin(name), name, Label_GG->text(), Label_DW->text(), m_xiangMuMLSN,
        Edit_YL->text().trimmed().toInt());
    // A key below 1 means nothing was added. The entry row is left filled for another attempt.
    if (line < 1) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
        return;
    }
    // Forgetting the item makes a second click fail the check instead of adding the same item
    // again. The category box is deliberately not cleared here, so it carries over to the next
    // item.
    m_xiangMuMLSN = -1;
    m_xiangMuDaLei.clear();
    Edit_MC->clear();
    Label_GG->clear();
    Label_DW->clear();
    Edit_YF->clear();
    Edit_YL->setText(QStringLiteral("0"));
    // Moves to the item just added by the key returned for it, provided the current search lets it
    // appear.
    openChangYongYao(line);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TYanFangHeQiTaYiZhuFrm::ShanChuChangYongYiZhu()
{
    const int row = currentRow(Grid_ChangYongYao);
    if (row < 0)
        return;
    const fb::DataSet &ds = m_changYongYao->dataSet();
    auto text = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)).toString().trimmed(); };
    // Lists name, dose, unit and usage, since the same item can be stored several times with
    // different doses and the name alone would not tell them apart.
    const QString question =
        QStringLiteral("确认要删除该常用医嘱吗?删除后就不能快捷选择使用了,你还可以重新添加.\r\n\r\n名称: %1\r\n\r\n"
                       "用量: %2  %3\r\n\r\n用法: %4")
            .arg(text("MC"))
            .arg(ds.value(row, QStringLiteral("YONGLIANG")).toInt())
            .arg(text("DW"), text("YONGFA"));
    if (TzqkFunPack::MessageBox_Confirm(question) != TzqkFunPack::mrYes)
        return;
    // Deletion goes by LIUSHUISN, unlike the selection in this grid, which goes by MINGXIJILUSN.
    if (!MyDataModule()->YanFangChangYongYiZhu_ShanChuChangYongYiZhu(
            m_pUSD, ds.value(row, QStringLiteral("LIUSHUISN")).toLongLong()))
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    openChangYongYao();
}

bool TYanFangHeQiTaYiZhuFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key and Enter the one on the number pad; both move on from dose to
        // usage to category and then to the next widget.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit_YL)
                Edit_YF->setFocus();
            else if (watched == Edit_YF)
                Edit_FL->setFocus();
            else if (watched == Edit_FL)
                focusNextChild();
            else
                return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
            // Reports the key as handled, so the edit box and the window do not react to it as
            // well.
            return true;
        }
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

// ---- favourite whole orders

void TYanFangHeQiTaYiZhuFrm::ShouCangZhengDan()
{
    TzqkParam ps;
    // The order is chosen first and named second. Leaving either dialog early means nothing is
    // saved.
    if (TMyDataModule::ShowYiZhuXuanZeFrm(&m_pUSD, -1, ps, false) != TzqkFunPack::mrOk)
        return;
    QString name, category;
    if (!askNameAndCategory(QStringLiteral("输入收藏的整单医嘱名称和大类分类"),
                            {QStringLiteral("整单医嘱名称(必录)"), QStringLiteral("医嘱大类分类(可选)")},
                            QStringLiteral("必须输入收藏的整单医嘱名称"), name, category))
        return;
    // ps still holds the id of the chosen order from the first dialog. The two empty strings leave
    // further texts blank, and the search code is formed from the name.
    const qint64 sn = MyDataModule()->YanFangChangYongYiZhu_ZhengDanYiZhu_ZengJia(
        m_pUSD, ps.val1.asInt64(), name, category, QString(), QString(), TzqkFunPack::zqkGetHZPinYin(name));
    if (sn > 0)
        openZhengDan(sn);
}

void TYanFangHeQiTaYiZhuFrm::ShanChuZhengDan()
{
    const int row = currentRow(Grid_ZhengDan);
    if (row < 0)
        return;
    // ds refers to the list's own data, so the name and the key must be read before openZhengDan
    // reloads it at the end.
    const fb::DataSet &ds = m_zhengDan->dataSet();
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要删除该收藏的整单医嘱吗?\r\n整单医嘱名: %1")
                                            .arg(ds.value(row, QStringLiteral("MINGCHENG")).toString().trimmed())) !=
        TzqkFunPack::mrYes)
        return;
    if (!MyDataModule()->YanFangChangYongYiZhu_ZhengDanYiZhu_ShanChu(
            m_pUSD, ds.value(row, QStringLiteral("YIZHUJILUSN")).toLongLong()))
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    // Runs after success and failure alike, and refreshes the form and the detail grid along with
    // the list.
    openZhengDan();
}

void TYanFangHeQiTaYiZhuFrm::ZhengDanCunPan()
{
    const qint64 sn = currentKey(Grid_ZhengDan, "YIZHUJILUSN");
    if (sn < 0)
        return;
    const QString name = Edit_ZhengDan_MingCheng->text().trimmed();
    // The name is required here as it is on creation; the check comes before the write, so a blank
    // name leaves the stored one in place.
    if (name.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("必须输入收藏的整单医嘱名称"));
        return;
    }
    // the middle and small categories stay as they are
    const bool ok = MyDataModule()->YanFangChangYongYiZhu_ZhengDanYiZhu_XiuGai(
        m_pUSD, sn, TValue(name), TValue(Edit_ZhengDan_DaLei->text().trimmed()), TValue(), TValue(),
        TValue(Check_ZhengDan_GongXiang->isChecked()), TValue(Memo_ZhengDan_BZXX->toPlainText().trimmed()));
    // On failure the form is not reloaded, so the user's changes are still there.
    if (!ok) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
        return;
    }
    // Rereads the list and reselects the saved order, so the form shows the stored, trimmed values
    // before success is reported.
    openZhengDan(sn);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}
