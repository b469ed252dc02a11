/*
 * Shows the catalogue as a list between two editing panels, services on the left and stock goods
 * on the right, and adds, changes, deletes, clones and exports items. Every list goes through
 * fill(), and editing reads its values back from the loaded rows, not from a new query. Each panel
 * keeps its own item number, sub-category number and read time, where -1 as item number means a
 * new item. Both panels store through save(), which reloads the list and finds the item again.
 * Items marked as managed by the system are turned away before editing, saving or deletion.
 */
#include "UF3MLGuanLiFrm.h"

#include "data/UF3MLBianJi.h"
#include "core/UGlobalDefine.h"
#include "core/USouSuoKuang.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
using Columns = QVector<QPair<QString, QString>>;
// Field names paired with the headings shown, in display order. LBSN, SHIFOUXITONGGUANLI, KCSL and
// R_LASTMODIFYTIME are selected but not listed here; the first, second and last of these are still
// read from the data set by the editing code, so they must stay in the SELECT.
const Columns kColumns = {
    {"MLSN", "目录ID"},        {"ISLOCKED", "下架"},         {"LB_3MDLB", "大类别"},      {"LBMC", "小类别"},
    {"MC", "名称"},            {"MC_K1", "別名"},            {"JX", "剂型"},              {"GG", "规格"},
    {"DW", "单位"},            {"JSM", "检索码"},            {"YBLB", "医保类别"},        {"DJ_JJ", "进价"},
    {"DJ_SJ", "售价"},         {"YPSLBJ", "库存低量提醒"},   {"YBJKBM", "医保编码"},      {"SCDWDZ", "厂家产地"},
    {"PZWH", "批准文号"},      {"YPCFYF1", "处方用法1"},     {"YPCFYF2", "处方用法2"},    {"MRYL", "默认用量"},
    {"YPSFCFY", "处方药"},     {"YPSFJY", "基药"},           {"YPSFJK", "进口"},          {"BAIFANGWEIZHI", "摆放位置"},
    {"TIAOXINGMA", "商品条码"}, {"SAOMASHULIANG", "单次扫码数量"}, {"BZXX", "备注信息"}};

// The empty first entry matters: a new item sets index 0 to start without a value.
const QStringList kJiXing{"", "饮片", "软胶囊剂", "硬胶囊剂", "注射剂", "片剂", "糖浆剂", "气雾剂", "喷雾剂", "颗粒剂",
                          "冲剂", "合剂", "膏药", "胶剂", "膜剂", "锭剂", "酒剂", "丸剂", "散剂", "栓剂", "酊剂",
                          "滴丸", "丹剂", "其他"};
const QStringList kPiZhunWenHao{"国药准字H", "国药准字Z", "国药准字B", "国药准字S", "国药准字T", "国药准字F", "国药准字J"};

// Three decimals here match the three that fill() sets for the price columns, so a price reads the
// same in list and panel. The range also rules out negative prices.
QDoubleSpinBox *priceBox(QWidget *parent, const QString &hint)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setDecimals(3);
    b->setRange(0, 10000);
    b->setAlignment(Qt::AlignRight);
    b->setToolTip(hint);
    return b;
}

QSpinBox *intBox(QWidget *parent, int lo, int hi, int step = 1)
{
    auto *b = new QSpinBox(parent);
    b->setRange(lo, hi);
    b->setSingleStep(step);
    b->setAlignment(Qt::AlignRight);
    return b;
}

// The box's value as the person reads it: exact, never through a binary fraction.
Decimal priceOf(const QDoubleSpinBox *b)
{
    // cleanText() is the shown number without prefix or suffix, and commas are dropped as group
    // separators: 1,234.500 is parsed as 1234.500. Text that cannot be parsed gives a default
    // Decimal.
    return Decimal::parse(b->cleanText().remove(QLatin1Char(','))).value_or(Decimal());
}

// The double serves the display alone, because the spin box takes nothing else. On saving,
// priceOf() reads the shown text, so a stored 12.5 appears as 12.500 and comes back as exactly
// that.
void setPrice(QDoubleSpinBox *b, const QVariant &v)
{
    b->setValue(TValue::fromVariant(v).asDecimal().toDouble());
}

// Makes an edit that turns typing into capitals. textEdited is sent for the person's edits and not
// for setText(), so the handler does not call itself, and text set by code keeps its case.
QLineEdit *upperEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        // setText() moves the cursor to the end, so the position is kept and put back; otherwise
        // typing in the middle of a word would jump to its end.
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    return e;
}
// An editing panel beside the list: its fields scroll inside the panel, the buttons under them
// stay in view, so that the window keeps its height on a 1366x768 screen.
QVBoxLayout *scrolledFields(QGroupBox *panel, QLayout *buttons)
{
    auto *box = new QVBoxLayout(panel);
    auto *scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The panels have a fixed width, so their fields scroll up and down only.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *fields = new QWidget(scroll);
    auto *outer = new QVBoxLayout(fields);
    outer->setContentsMargins(0, 0, 0, 0);
    // The layout must already be on the widget when the scroll area takes it, or the fields may
    // not show. The area owns the widget from here on; callers add their rows to the returned
    // layout afterwards.
    scroll->setWidget(fields);
    box->addWidget(scroll, 1);
    box->addLayout(buttons);
    return outer;
}
} // namespace

// The widgets must exist before fill() and the focus call use them. The opening list comes from
// KaiChuang(), not from ShuaXin(), so it is the short unsorted one although the range stands on
// all items.
TF3MLGuanLiFrm::TF3MLGuanLiFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("三大目录数据管护"));
    buildUi();
    fill(TF3MLGuanLiChaXun::run(*MyDataModule(), TF3MLGuanLiChaXun::KaiChuang()));
    SouSuo->Edit()->setFocus();
}

// Builds the search bar, then the body from left to right: service panel, list, drug panel. Both
// panels start hidden, so the list has the whole width until one is opened.
void TF3MLGuanLiFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    SouSuo = new TSouSuoKuang(this);
    SouSuo->Edit()->setPlaceholderText(TSouSuoKuang::PlainPrompt);
    SouSuo->setMinimumWidth(220);
    bar->addWidget(new QLabel(QStringLiteral("智能检索"), this));
    bar->addWidget(SouSuo);
    auto *range = new QGroupBox(QStringLiteral("显示范围"), this);
    auto *rangeLayout = new QHBoxLayout(range);
    // The group gives one signal for the three buttons. The index in Radio_FanWei is what
    // ShuaXin() tests, so the order of the texts below must stay the same as there: 0 not
    // withdrawn, 1 withdrawn, 2 all.
    auto *group = new QButtonGroup(this);
    const char *ranges[3] = {"未下架", "已下架", "全部"};
    for (int i = 0; i < 3; ++i) {
        Radio_FanWei[i] = new QRadioButton(QString::fromUtf8(ranges[i]), range);
        group->addButton(Radio_FanWei[i], i);
        rangeLayout->addWidget(Radio_FanWei[i]);
    }
    // Setting the button from code does not send idClicked, so no search runs while the window is
    // being built.
    Radio_FanWei[2]->setChecked(true);
    bar->addWidget(range);
    Button_TianJiaYaoPin = new QPushButton(QStringLiteral("添加药品或材料"), this);
    Button_TianJiaFuWu = new QPushButton(QStringLiteral("添加诊疗或服务"), this);
    Button_XiuGai = new QPushButton(QStringLiteral("修改当前项"), this);
    Button_ShanChu = new QPushButton(QStringLiteral("删除当前"), this);
    for (QPushButton *b : {Button_TianJiaYaoPin, Button_TianJiaFuWu, Button_XiuGai, Button_ShanChu})
        bar->addWidget(b);
    Button_DaoChu = new QPushButton(QStringLiteral("导出Excel表"), this);
    bar->addWidget(Button_DaoChu);
    bar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(exit);
    root->addLayout(bar);

    auto *body = new QHBoxLayout;
    body->addWidget(buildFeePanel());
    auto *listBox = new QVBoxLayout;
    m_list.build(this, listBox);
    m_list.filter->hide(); // the search box above narrows this list
    m_list.view->setObjectName(QStringLiteral("Grid_Dict"));
    m_list.view->setSortingEnabled(true);
    body->addLayout(listBox, 1);
    body->addWidget(buildDrugPanel());
    root->addLayout(body, 1);

    // A search and a change of range lead to the same slot, which reads both controls itself; the
    // arguments of the signals are not needed.
    connect(SouSuo, &TSouSuoKuang::Search, this, &TF3MLGuanLiFrm::ShuaXin);
    connect(group, &QButtonGroup::idClicked, this, &TF3MLGuanLiFrm::ShuaXin);
    connect(Button_TianJiaYaoPin, &QPushButton::clicked, this, &TF3MLGuanLiFrm::Button_TianJiaYaoPinClick);
    connect(Button_TianJiaFuWu, &QPushButton::clicked, this, &TF3MLGuanLiFrm::Button_TianJiaFuWuClick);
    connect(Button_XiuGai, &QPushButton::clicked, this, &TF3MLGuanLiFrm::Button_XiuGaiClick);
    // A double click takes the same way as the button, with the same refusal of system items.
    connect(m_list.view, &QTableView::doubleClicked, this, &TF3MLGuanLiFrm::Button_XiuGaiClick);
    connect(Button_ShanChu, &QPushButton::clicked, this, &TF3MLGuanLiFrm::Button_ShanChuClick);
    // The popup is given the list's view, so the list is filled before the popup opens. The range
    // and search text are not applied, and the full catalogue stays on screen until the next
    // search or range change.
    connect(Button_DaoChu, &QPushButton::clicked, this, [this] {
        // the whole catalogue goes out, not only the rows on screen
        fill(TF3MLGuanLiChaXun::run(*MyDataModule(), TF3MLGuanLiChaXun::QuanBu()));
        ShowShuJuDaoChuPopup(Button_DaoChu, &m_pUSD, m_list.view);
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(1320, 700);
}

// Builds the panel for goods kept in stock: the main fields on top, the less used ones on three
// tabs, and the buttons below the scrolling part. Its values are set by the add, edit and clone
// handlers, never here, apart from the entries of the boxes.
QWidget *TF3MLGuanLiFrm::buildDrugPanel()
{
    MultiView_DrugItem = new QGroupBox(QStringLiteral("基本品目信息"), this);
    auto *buttons = new QHBoxLayout;
    // The button row is handed over while still empty; the panel's layout owns it, and the buttons
    // are added at the end of this method.
    auto *outer = scrolledFields(MultiView_DrugItem, buttons);
    auto *form = new QFormLayout;
    ComboBox_DaLeiBie = new QComboBox(MultiView_DrugItem);
    ComboBox_DaLeiBie->addItems(TF3MLBianJi::DaLeiBie());
    form->addRow(QStringLiteral("大  类  别"), ComboBox_DaLeiBie);
    auto *note = new QLabel(QStringLiteral("只有西药，草药，成药，卫材四个大类别下的项目才能进行库存进货出库管理"));
    note->setWordWrap(true);
    form->addRow(note);
    Edit_MC = new QLineEdit(MultiView_DrugItem);
    Edit_MC->setPlaceholderText(QStringLiteral("必填"));
    form->addRow(QStringLiteral("品目名称"), Edit_MC);
    Edit_MC_K1 = upperEdit(MultiView_DrugItem);
    form->addRow(QStringLiteral("別  名"), Edit_MC_K1);
    ComboBox_JX = new QComboBox(MultiView_DrugItem);
    // Editable, because a stored value or one cloned from the insurance catalogue may not be among
    // the entries; setEditText() can then still show it.
    ComboBox_JX->setEditable(true);
    ComboBox_JX->addItems(kJiXing);
    form->addRow(QStringLiteral("剂  型"), ComboBox_JX);
    Edit_GG = new QLineEdit(MultiView_DrugItem);
    Edit_GG->setPlaceholderText(QStringLiteral("最小单位规格"));
    form->addRow(QStringLiteral("规       格"), Edit_GG);
    Edit_DW = new QLineEdit(MultiView_DrugItem);
    Edit_DW->setPlaceholderText(QStringLiteral("必填(最小可售单位)"));
    Edit_DW->setToolTip(QStringLiteral("录入可销售或开处方的最小单位(一个追溯码)"));
    form->addRow(QStringLiteral("单       位"), Edit_DW);
    Edit_JSM = upperEdit(MultiView_DrugItem);
    form->addRow(QStringLiteral("检索码"), Edit_JSM);
    auto *lbRow = new QHBoxLayout;
    Edit_XiaoLeiBie = new QLineEdit(MultiView_DrugItem);
    // Read-only, since the text merely shows a choice. The number that is saved lives in m_lbsn,
    // and typing here would let the two drift apart.
    Edit_XiaoLeiBie->setReadOnly(true);
    auto *choose = new QPushButton(QStringLiteral("选"), MultiView_DrugItem);
    choose->setFixedWidth(32);
    lbRow->addWidget(Edit_XiaoLeiBie);
    lbRow->addWidget(choose);
    form->addRow(QStringLiteral("小类别"), lbRow);
    SpinBox_JJ = priceBox(MultiView_DrugItem, QStringLiteral("最小单位进价"));
    SpinBox_SJ = priceBox(MultiView_DrugItem, QStringLiteral("最小单位售价"));
    auto *prices = new QHBoxLayout;
    prices->addWidget(SpinBox_JJ);
    prices->addWidget(new QLabel(QStringLiteral("销售价")));
    prices->addWidget(SpinBox_SJ);
    form->addRow(QStringLiteral("进  货  价"), prices);
    // The range goes down to -1 because zero and negative values both mean that the reminder is
    // off; the arrows move by 10.
    SpinBox_YPSLBJ = intBox(MultiView_DrugItem, -1, 5000, 10);
    SpinBox_YPSLBJ->setToolTip(QStringLiteral("0或负数关闭库存不足提醒功能"));
    form->addRow(QStringLiteral("库存低量提醒"), SpinBox_YPSLBJ);
    Edit_SCDWDZ = new QLineEdit(MultiView_DrugItem);
    // The completer starts with an empty string list that reloadManufacturers() fills. That method
    // casts the model back to QStringListModel, so another model type here needs a change there
    // too.
    auto *completer = new QCompleter(new QStringListModel(this), this);
    // Matching anywhere in the name lets a person find a manufacturer by a word from its middle,
    // not only by how it begins.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    Edit_SCDWDZ->setCompleter(completer);
    form->addRow(QStringLiteral("产地厂家"), Edit_SCDWDZ);
    ComboBox_PZWH = new QComboBox(MultiView_DrugItem);
    ComboBox_PZWH->setEditable(true);
    ComboBox_PZWH->addItems(kPiZhunWenHao);
    form->addRow(QStringLiteral("批准文号"), ComboBox_PZWH);
    auto *flags = new QHBoxLayout;
    CheckBox_ISLOCKED = new QCheckBox(QStringLiteral("是否下架"), MultiView_DrugItem);
    CheckBox_ISLOCKED->setToolTip(QStringLiteral("下架的品目，开处方医嘱、划价收费不再显示"));
    CheckBox_YPSFCFY = new QCheckBox(QStringLiteral("处方药"), MultiView_DrugItem);
    CheckBox_YPSFJY = new QCheckBox(QStringLiteral("基药"), MultiView_DrugItem);
    for (QCheckBox *c : {CheckBox_ISLOCKED, CheckBox_YPSFCFY, CheckBox_YPSFJY})
        flags->addWidget(c);
    Button_KeLong = new QPushButton(QStringLiteral("克隆医保目录"), MultiView_DrugItem);
    // the national catalogue picker belongs to the insurance area; without it there is no clone
    Button_KeLong->setEnabled(bool(TYiBaoXuanZeLaunchers::instance().sanDaMuLu));
    connect(Button_KeLong, &QPushButton::clicked, this, &TF3MLGuanLiFrm::Button_KeLongClick);
    flags->addWidget(Button_KeLong);
    form->addRow(flags);
    outer->addLayout(form);

    auto *tabs = new QTabWidget(MultiView_DrugItem);
    // The tab pages are made without a parent; addTab() makes the tab widget their owner.
    auto *t1 = new QWidget;
    auto *f1 = new QFormLayout(t1);
    Edit_BAIFANGWEIZHI = new QLineEdit(t1);
    Edit_YPCFYF1 = new QLineEdit(t1);
    Edit_YPCFYF2 = new QLineEdit(t1);
    // The smallest default quantity is 1, the same value a new item starts with.
    SpinBox_MRYL = intBox(t1, 1, 10000);
    SpinBox_MRYL->setToolTip(QStringLiteral("开处方医嘱和收费时自动默认该数量"));
    f1->addRow(QStringLiteral("摆放位置"), Edit_BAIFANGWEIZHI);
    f1->addRow(QStringLiteral("处方用法1"), Edit_YPCFYF1);
    f1->addRow(QStringLiteral("处方用法2"), Edit_YPCFYF2);
    f1->addRow(QStringLiteral("默认用量"), SpinBox_MRYL);
    tabs->addTab(t1, QStringLiteral("处方扩展1"));
    auto *t2 = new QWidget;
    auto *f2 = new QFormLayout(t2);
    Edit_TiaoMa = new QLineEdit(t2);
    Edit_TiaoMa->setPlaceholderText(QStringLiteral("先输入条形码,再输入扫描对应数量"));
    SpinBox_SaoMa = intBox(t2, 1, 500);
    f2->addRow(QStringLiteral("品目条码"), Edit_TiaoMa);
    f2->addRow(QStringLiteral("输入每枪扫描对应数量"), SpinBox_SaoMa);
    tabs->addTab(t2, QStringLiteral("条码扩展2"));
    auto *t3 = new QWidget;
    auto *f3 = new QFormLayout(t3);
    ComboBox_YBLB = new QComboBox(t3);
    ComboBox_YBLB->addItems(TF3MLBianJi::YiBaoLeiBie());
    CheckBox_YPSFJK = new QCheckBox(QStringLiteral("是否进口"), t3);
    Edit_BZXX = new QLineEdit(t3);
    f3->addRow(QStringLiteral("医保类别"), ComboBox_YBLB);
    f3->addRow(CheckBox_YPSFJK);
    f3->addRow(QStringLiteral("备注信息"), Edit_BZXX);
    tabs->addTab(t3, QStringLiteral("其他扩展3"));
    outer->addWidget(tabs);
    outer->addStretch();

    Button_YaoPinCunPan = new QPushButton(QStringLiteral("存盘"), MultiView_DrugItem);
    auto *close = new QPushButton(QStringLiteral("关闭"), MultiView_DrugItem);
    buttons->addStretch();
    buttons->addWidget(Button_YaoPinCunPan);
    buttons->addWidget(close);

    // Every edit of the name by hand writes the search code anew, replacing one typed before, so a
    // special code has to be entered after the name. Loading an item uses setText(), which sends
    // no textEdited, and so its stored code is kept.
    connect(Edit_MC, &QLineEdit::textEdited, this,
            [this](const QString &t) { Edit_JSM->setText(TzqkFunPack_Text::zqkGetHZPinYin(t.trimmed())); });
    // The dialog writes the name into the edit and the number into m_lbsn together; the save uses
    // the number.
    connect(choose, &QPushButton::clicked, this, [this] { XuanXiaoLeiBie(Edit_XiaoLeiBie, &m_lbsn); });
    connect(Button_YaoPinCunPan, &QPushButton::clicked, this, &TF3MLGuanLiFrm::Button_YaoPinCunPanClick);
    // Closing hides the panel and resets nothing. The fields are set again when an item is added
    // or opened.
    connect(close, &QPushButton::clicked, MultiView_DrugItem, &QWidget::hide);
    MultiView_DrugItem->setFixedWidth(400);
    MultiView_DrugItem->hide();
    return MultiView_DrugItem;
}

// The smaller twin of the drug panel, for services and fees. It has no purchase price, stock,
// manufacturer or barcode fields, and keeps its state in the m_fw fields, so both panels can be
// open on different items at once.
QWidget *TF3MLGuanLiFrm::buildFeePanel()
{
    MultiView_FeeItem = new QGroupBox(QStringLiteral("诊疗服务收费项目"), this);
    auto *buttons = new QHBoxLayout;
    auto *outer = scrolledFields(MultiView_FeeItem, buttons);
    auto *form = new QFormLayout;
    ComboBox_FwDaLeiBie = new QComboBox(MultiView_FeeItem);
    // The full list of major categories is offered here too, so Button_TianJiaFuWuClick() moves a
    // new item off a stock category.
    ComboBox_FwDaLeiBie->addItems(TF3MLBianJi::DaLeiBie());
    form->addRow(QStringLiteral("大  类  别"), ComboBox_FwDaLeiBie);
    auto *note = new QLabel(QStringLiteral("只有大类别为  挂号 的项目才能在挂号时候自动识别"));
    note->setWordWrap(true);
    form->addRow(note);
    Edit_FwMC = new QLineEdit(MultiView_FeeItem);
    Edit_FwMC->setPlaceholderText(QStringLiteral("必填"));
    form->addRow(QStringLiteral("费用名称"), Edit_FwMC);
    Edit_FwGG = new QLineEdit(MultiView_FeeItem);
    form->addRow(QStringLiteral("规       格"), Edit_FwGG);
    Edit_FwDW = new QLineEdit(MultiView_FeeItem);
    Edit_FwDW->setPlaceholderText(QStringLiteral("必填"));
    Edit_FwDW->setToolTip(QStringLiteral("录入可销售或开处方的最小单位"));
    form->addRow(QStringLiteral("单       位"), Edit_FwDW);
    Edit_FwJSM = upperEdit(MultiView_FeeItem);
    form->addRow(QStringLiteral("检  索  码"), Edit_FwJSM);
    auto *lbRow = new QHBoxLayout;
    Edit_FwXiaoLeiBie = new QLineEdit(MultiView_FeeItem);
    // Read-only for the same reason as in the drug panel: the number saved is m_fwLbsn, set by the
    // chooser.
    Edit_FwXiaoLeiBie->setReadOnly(true);
    auto *choose = new QPushButton(QStringLiteral("选"), MultiView_FeeItem);
    choose->setFixedWidth(32);
    lbRow->addWidget(Edit_FwXiaoLeiBie);
    lbRow->addWidget(choose);
    form->addRow(QStringLiteral("小  类  别"), lbRow);
    SpinBox_FwSJ = priceBox(MultiView_FeeItem, QString());
    form->addRow(QStringLiteral("价      格"), SpinBox_FwSJ);
    SpinBox_FwMRYL = intBox(MultiView_FeeItem, 1, 10000);
    SpinBox_FwMRYL->setToolTip(QStringLiteral("开处方医嘱和收费时自动默认该数量"));
    form->addRow(QStringLiteral("默认用量"), SpinBox_FwMRYL);
    ComboBox_FwYBLB = new QComboBox(MultiView_FeeItem);
    ComboBox_FwYBLB->addItems(TF3MLBianJi::YiBaoLeiBie());
    form->addRow(QStringLiteral("医保类别"), ComboBox_FwYBLB);
    CheckBox_FwISLOCKED = new QCheckBox(QStringLiteral("是否下架"), MultiView_FeeItem);
    CheckBox_FwISLOCKED->setToolTip(QStringLiteral("下架的品目，开处方医嘱、划价收费不再显示"));
    form->addRow(CheckBox_FwISLOCKED);
    Edit_FwBZXX = new QLineEdit(MultiView_FeeItem);
    form->addRow(QStringLiteral("备注信息"), Edit_FwBZXX);
    outer->addLayout(form);
    outer->addStretch();
    Button_FwCunPan = new QPushButton(QStringLiteral("存盘"), MultiView_FeeItem);
    auto *close = new QPushButton(QStringLiteral("关闭"), MultiView_FeeItem);
    buttons->addStretch();
    buttons->addWidget(Button_FwCunPan);
    buttons->addWidget(close);

    // As in the drug panel, typing the name replaces the search code, while loading an item leaves
    // the stored code alone.
    connect(Edit_FwMC, &QLineEdit::textEdited, this,
            [this](const QString &t) { Edit_FwJSM->setText(TzqkFunPack_Text::zqkGetHZPinYin(t.trimmed())); });
    connect(choose, &QPushButton::clicked, this, [this] { XuanXiaoLeiBie(Edit_FwXiaoLeiBie, &m_fwLbsn); });
    connect(Button_FwCunPan, &QPushButton::clicked, this, &TF3MLGuanLiFrm::Button_FuWuCunPanClick);
    connect(close, &QPushButton::clicked, MultiView_FeeItem, &QWidget::hide);
    MultiView_FeeItem->setFixedWidth(330);
    MultiView_FeeItem->hide();
    return MultiView_FeeItem;
}

// The one way rows get into the list, for the opening list, searches and the export. The data set
// put into the model here is also what rowOf(), refuseSystemItem() and the edit handler read, so a
// statement used with it must deliver the columns they ask for.
void TF3MLGuanLiFrm::fill(const fb::DataSet &ds)
{
    m_list.model->setDataSet(ds);
    for (const char *f : {"DJ_JJ", "DJ_SJ"})
        m_list.model->setDecimals(QLatin1String(f), 3);
    m_list.showColumns(kColumns);
}

// Runs the search for the chosen range and text. An empty box is no error: choosing all items then
// shows up to 300 by name, which differs from the unsorted 200 of the opening list.
void TF3MLGuanLiFrm::ShuaXin()
{
    const auto fanwei = Radio_FanWei[0]->isChecked()   ? TF3MLGuanLiChaXun::FanWei::WeiXiaJia
                        : Radio_FanWei[1]->isChecked() ? TF3MLGuanLiChaXun::FanWei::YiXiaJia
                                                       : TF3MLGuanLiChaXun::FanWei::QuanBu;
    fill(TF3MLGuanLiChaXun::run(*MyDataModule(), TF3MLGuanLiChaXun::LieBiao(fanwei, SouSuo->Edit()->text())));
}

// Called whenever an item is added or opened for editing, so a manufacturer saved a moment ago is
// already offered. The statement delivers trimmed, distinct names in order, so nothing is cleaned
// here.
void TF3MLGuanLiFrm::reloadManufacturers()
{
    const fb::DataSet ds = TF3MLGuanLiChaXun::run(*MyDataModule(), TF3MLGuanLiChaXun::ChangJia());
    QStringList names;
    for (int r = 0; r < ds.rowCount(); ++r)
        names << ds.value(r, 0).toString();
    static_cast<QStringListModel *>(Edit_SCDWDZ->completer()->model())->setStringList(names);
}

// Copies an entry of the insurance catalogue into the drug panel. It picks the entry, reads its
// details, then sets the fields; nothing is stored until the person presses save. The item number,
// prices and categories stay as they were, so cloning into an open item changes that item and does
// not make a new one.
void TF3MLGuanLiFrm::Button_KeLongClick()
{
    // An existing item may be one of the system's, so it is checked; a new one has no row to look
    // at.
    if (m_mlsn > 0) {
        const int row = rowOf(m_mlsn);
        if (row >= 0 && refuseSystemItem(row))
            return;
    }
    TzqkParam ps;
    // A result other than 1 ends the clone with the form untouched. Otherwise ps.val1 carries the
    // key of the chosen entry to the query below.
    if (TYiBaoXuanZeLaunchers::run(TYiBaoXuanZeLaunchers::instance().sanDaMuLu, this, &m_pUSD, ps) != 1)
        return;
    // Declared outside the try block because the fields are filled from it afterwards. A failed
    // query shows its message and leaves the form as it was.
    fb::DataSet ds;
    try {
        ds = YiBaoMuLuKeLongXinXi(*MyDataModule(), ps.val1.asString());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    if (ds.rowCount() == 0)
        return;
    auto text = [&](const char *f) { return ds.value(0, QString::fromLatin1(f)).toString().trimmed(); };
    // TONGYONGMING is preferred. When it is empty or holds the word NULL as text, in any case,
    // SHANGPINMING is taken: a stored "null" would otherwise become the item's name.
    QString name = text("TONGYONGMING");
    if (name.isEmpty() || name.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        name = text("SHANGPINMING");
    Edit_MC->setText(name);
    // Setting the name by code does not send textEdited, so the search code has to be worked out
    // here.
    Edit_JSM->setText(TzqkFunPack_Text::zqkGetHZPinYin(name));
    Edit_DW->setText(text("DANWEI"));
    Edit_GG->setText(text("GUIGE"));
    ComboBox_JX->setEditText(text("JIXING"));
    Edit_SCDWDZ->setText(text("QIYE"));
    ComboBox_PZWH->setEditText(text("PIZHUN"));
    TzqkFunPack::MessageBox_Information(
        QStringLiteral("已将医保目录药品信息克隆填写到表格,请核查修订大类别，规格，等信息!"));
}

// Finds the item in the loaded rows, not in the database, and gives -1 when the current list does
// not hold it. A refill of the list may move the item, so the row number should be asked for anew
// after each fill.
int TF3MLGuanLiFrm::rowOf(qint64 mlsn) const
{
    const fb::DataSet &ds = m_list.model->dataSet();
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, QStringLiteral("MLSN")).toLongLong() == mlsn)
            return r;
    return -1;
}

// Returns true when the item must not be touched, and has then already told the person, so callers
// simply return. The row must be valid: callers test it for being below 0 first.
bool TF3MLGuanLiFrm::refuseSystemItem(int row)
{
    if (!m_list.model->dataSet().value(row, QStringLiteral("SHIFOUXITONGGUANLI")).toBool())
        return false;
    TzqkFunPack::MessageBox_Error(QStringLiteral("<%1> 是系统内置管理项目,不允许修改!").arg(m_list.text(row, "MC")));
    return true;
}

// Points out the field that failed a check with a balloon, a glow and the focus, so the person can
// type the correction at once.
void TF3MLGuanLiFrm::refused(QWidget *at, const QString &text)
{
    TzqkFunPack::BaloonPopup(this, at, text);
    TzqkFunPack::AppendGlowEffect(at);
    at->setFocus();
}

// Opens the drug panel for a new item. The whole state of a former item has to go, not just the
// visible texts: what stayed in the numbers or the barcode memory would be saved with the new one.
void TF3MLGuanLiFrm::Button_TianJiaYaoPinClick()
{
    for (QLineEdit *e : {Edit_MC, Edit_MC_K1, Edit_GG, Edit_DW, Edit_JSM, Edit_XiaoLeiBie, Edit_SCDWDZ,
                         Edit_BAIFANGWEIZHI, Edit_YPCFYF1, Edit_YPCFYF2, Edit_TiaoMa, Edit_BZXX})
        e->clear();
    ComboBox_JX->setCurrentIndex(0);
    // The box holds prefixes of approval numbers, and its first entry would otherwise stand as if
    // it had been entered.
    ComboBox_PZWH->setEditText(QString());
    ComboBox_YBLB->setCurrentIndex(0);
    // With -1, save() draws a new number and the duplicate check leaves no item out. The read time
    // is emptied too, as nothing was read.
    m_mlsn = -1;
    m_lbsn = -1;
    m_duQu = QDateTime();
    SpinBox_JJ->setValue(0);
    SpinBox_SJ->setValue(0);
    SpinBox_YPSLBJ->setValue(0);
    CheckBox_YPSFCFY->setChecked(true);
    for (QCheckBox *c : {CheckBox_YPSFJY, CheckBox_ISLOCKED, CheckBox_YPSFJK})
        c->setChecked(false);
    SpinBox_MRYL->setValue(1);
    // The remembered code and count describe what is stored, here no code and a count of 1. On
    // saving they go to TiaoMaJueDing() beside the values in the boxes.
    m_yuanTiaoMa.clear();
    SpinBox_SaoMa->setValue(1);
    m_yuanShuLiang = 1;
    reloadManufacturers();
    MultiView_DrugItem->show();
    TzqkFunPack::ControlSwitch3DEffect(MultiView_DrugItem, QStringLiteral("X"), 2);
    Edit_MC->setFocus();
}

// Opens the service panel for a new item. As in the drug panel, -1 marks the item as new and the
// empty read time says that no row was read.
void TF3MLGuanLiFrm::Button_TianJiaFuWuClick()
{
    for (QLineEdit *e : {Edit_FwMC, Edit_FwGG, Edit_FwDW, Edit_FwJSM, Edit_FwXiaoLeiBie, Edit_FwBZXX})
        e->clear();
    m_fwMlsn = -1;
    m_fwLbsn = -1;
    m_fwDuQu = QDateTime();
    SpinBox_FwSJ->setValue(0);
    SpinBox_FwMRYL->setValue(1);
    CheckBox_FwISLOCKED->setChecked(false);
    // A service must not start in a stock category: Button_XiuGaiClick() picks the panel by
    // category, so such an item would open in the drug panel next time. Any other category left
    // from before is kept.
    if (TF3MLBianJi::ShiKuCunLeiBie(ComboBox_FwDaLeiBie->currentText()))
        ComboBox_FwDaLeiBie->setCurrentText(QStringLiteral("诊疗"));
    MultiView_FeeItem->show();
    TzqkFunPack::ControlSwitch3DEffect(MultiView_FeeItem, QStringLiteral("Y"), 2);
    Edit_FwMC->setFocus();
}

// Loads the current row into the panel that suits its major category: stock categories go to the
// drug panel, all others to the service panel. The values are those of the last fill, and the
// row's read time is kept with them for the save.
void TF3MLGuanLiFrm::Button_XiuGaiClick()
{
    const int row = currentRow();
    // The order counts: without a current row the first test ends the method, so
    // refuseSystemItem() is not given a negative row.
    if (row < 0 || refuseSystemItem(row))
        return;
    const fb::DataSet &ds = m_list.model->dataSet();
    auto text = [&](const char *f) { return m_list.text(row, f); };
    auto num = [&](const char *f) { return ds.value(row, QLatin1String(f)).toInt(); };
    auto flag = [&](const char *f) { return ds.value(row, QLatin1String(f)).toBool(); };
    const qint64 mlsn = ds.value(row, QStringLiteral("MLSN")).toLongLong();
    const qint64 lbsn = ds.value(row, QStringLiteral("LBSN")).toLongLong();
    // The change time of the row as it was loaded. It is not shown, but goes back with the save,
    // so it has to belong to the same read as the values in the fields.
    const QDateTime readAt = ds.value(row, QStringLiteral("R_LASTMODIFYTIME")).toDateTime();
    reloadManufacturers();
    if (TF3MLBianJi::ShiKuCunLeiBie(text("LB_3MDLB"))) {
        m_mlsn = mlsn;
        // An item without a sub-category gives 0 here when the column is null, and that becomes
        // -1, the mark for none that a new item has as well.
        m_lbsn = lbsn < 1 ? -1 : lbsn;
        m_duQu = readAt;
        ComboBox_DaLeiBie->setCurrentText(text("LB_3MDLB"));
        Edit_MC->setText(text("MC"));
        Edit_MC_K1->setText(text("MC_K1"));
        // setEditText() and not setCurrentText() by index: the stored text is shown even when the
        // list of entries does not contain it.
        ComboBox_JX->setEditText(text("JX"));
        Edit_GG->setText(text("GG"));
        Edit_DW->setText(text("DW"));
        Edit_JSM->setText(text("JSM"));
        Edit_XiaoLeiBie->setText(text("LBMC"));
        setPrice(SpinBox_JJ, ds.value(row, QStringLiteral("DJ_JJ")));
        setPrice(SpinBox_SJ, ds.value(row, QStringLiteral("DJ_SJ")));
        SpinBox_YPSLBJ->setValue(num("YPSLBJ"));
        Edit_SCDWDZ->setText(text("SCDWDZ"));
        ComboBox_PZWH->setEditText(text("PZWH"));
        CheckBox_ISLOCKED->setChecked(flag("ISLOCKED"));
        CheckBox_YPSFCFY->setChecked(flag("YPSFCFY"));
        CheckBox_YPSFJY->setChecked(flag("YPSFJY"));
        CheckBox_YPSFJK->setChecked(flag("YPSFJK"));
        Edit_BAIFANGWEIZHI->setText(text("BAIFANGWEIZHI"));
        Edit_YPCFYF1->setText(text("YPCFYF1"));
        Edit_YPCFYF2->setText(text("YPCFYF2"));
        SpinBox_MRYL->setValue(num("MRYL"));
        ComboBox_YBLB->setCurrentText(text("YBLB"));
        Edit_BZXX->setText(text("BZXX"));
        m_yuanTiaoMa = text("TIAOXINGMA");
        // An item without a barcode row has null here through the LEFT JOIN. It counts as 1, like
        // a new item; num() would give 0, which is below the range of the box and would differ
        // from what the box then shows.
        m_yuanShuLiang = ds.isNull(row, ds.fieldIndex(QStringLiteral("SAOMASHULIANG"))) ? 1 : num("SAOMASHULIANG");
        Edit_TiaoMa->setText(m_yuanTiaoMa);
        SpinBox_SaoMa->setValue(m_yuanShuLiang);
        MultiView_DrugItem->show();
        Edit_MC->setFocus();
        // Ends the drug branch; the lines below would otherwise load the same item into the
        // service panel too.
        return;
    }
    // The service panel takes fewer fields and its own numbers, so an item open in the drug panel
    // is not disturbed.
    m_fwMlsn = mlsn;
    m_fwLbsn = lbsn < 1 ? -1 : lbsn;
    m_fwDuQu = readAt;
    ComboBox_FwDaLeiBie->setCurrentText(text("LB_3MDLB"));
    Edit_FwMC->setText(text("MC"));
    Edit_FwGG->setText(text("GG"));
    Edit_FwDW->setText(text("DW"));
    Edit_FwJSM->setText(text("JSM"));
    Edit_FwXiaoLeiBie->setText(text("LBMC"));
    setPrice(SpinBox_FwSJ, ds.value(row, QStringLiteral("DJ_SJ")));
    Edit_FwBZXX->setText(text("BZXX"));
    CheckBox_FwISLOCKED->setChecked(flag("ISLOCKED"));
    ComboBox_FwYBLB->setCurrentText(text("YBLB"));
    SpinBox_FwMRYL->setValue(num("MRYL"));
    MultiView_FeeItem->show();
    Edit_FwMC->setFocus();
}

// Stores an item for either panel and returns whether that worked; on failure the message has been
// shown and the caller leaves its panel as it is. It works on a copy of the record, so a number
// drawn here does not reach the caller.
bool TF3MLGuanLiFrm::save(const _T3MLRec &given, const QDateTime &readAt, const _T3MLTiaoMaRec &tiaoma)
{
    TMyDataModule &dm = *MyDataModule();
    _T3MLRec rec = given;
    // A new item gets its number before the save, because the list must be searched for it
    // afterwards. If the save then fails, the panel still holds -1 and the next try draws another
    // number.
    if (rec.MLSN <= 0) {
        try {
            rec.MLSN = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_3MMXSN"));
        } catch (const std::exception &e) {
            TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
            return false;
        }
    }
    // a failed save keeps the panel open with what was typed
    if (!dm.SanDaMulu_PinMuCunPan(m_pUSD, rec, readAt, tiaoma)) {
        // The reason is taken from the data module right after the failed call, before anything
        // else uses the module.
        TzqkFunPack::MessageBox_Error(dm.FailureMessage());
        return false;
    }
    // Reload first, then locate: the new or changed item is not in the old rows as it is now
    // stored. The reload uses the range and search text of the moment.
    ShuaXin();
    m_list.locate(QStringLiteral("MLSN"), rec.MLSN);
    return true;
}

// Saves the drug panel in steps: the item is still in the list and not a system one, the entries
// pass the check, a repeated barcode is reported, the person confirms, the record is filled and
// stored. Each step that fails returns with the panel open and the entries kept.
void TF3MLGuanLiFrm::Button_YaoPinCunPanClick()
{
    if (m_mlsn > 0) {
        const int row = rowOf(m_mlsn);
        // An open item must be among the loaded rows, since its system mark is read from there. If
        // a search has since taken it out of the list, the save stops here.
        if (row < 0) {
            TzqkFunPack::BaloonPopup(this, Edit_MC, QStringLiteral("操作失败!"));
            return;
        }
        if (refuseSystemItem(row))
            return;
    }
    // The check names the failing field in ziDuan and gives the message in wenBen. The first value
    // tells the panels apart: false here, true for services.
    const TF3MLBianJi::JieGuo check =
        TF3MLBianJi::JiaoYan({false, Edit_MC->text(), Edit_DW->text(), Edit_TiaoMa->text(), SpinBox_SaoMa->value()});
    if (check.ziDuan == QLatin1String("MC"))
        return refused(Edit_MC, check.wenBen);
    if (check.ziDuan == QLatin1String("DW"))
        return refused(Edit_DW, check.wenBen);
    // This fault is shown in a message box and does not move the focus; the barcode fields lie on
    // the second tab, which may not be the one in view.
    if (check.ziDuan == QLatin1String("SAOMA"))
        return TzqkFunPack::MessageBox_Error(check.wenBen);
    const QString code = Edit_TiaoMa->text().trimmed();
    if (!code.isEmpty()) {
        // The item itself is left out by its number, or its own stored code would be reported each
        // time it is saved. For a new item the number is -1, so every item counts.
        const fb::DataSet dup = TF3MLGuanLiChaXun::run(*MyDataModule(), TF3MLGuanLiChaXun::ChongFuTiaoMa(code, m_mlsn));
        if (!dup.isEmpty()) {
            // Columns are read by position, in the order ChongFuTiaoMa() selects them: 0 is the
            // name and 5 the barcode. A change of that SELECT must be followed here. With several
            // matches the first one is shown.
            auto t = [&](int c) { return dup.value(0, c).toString().trimmed(); };
            // a warning only: two packs of one drug may share a code
            TzqkFunPack::MessageBox_Information(
                QStringLiteral("输入的条码有重复!\r\n\r\n已有品目名称:%1  单位:%2  剂型:%3\r\n\r\n规格:%4\r\n\r\n生产单位地址:%5"
                               "\r\n\r\n重复的条码:%6")
                    .arg(t(0), t(1), t(2), t(3), t(4), t(5)));
        }
    }
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("保存项目吗?")) != TzqkFunPack::mrYes)
        return;
    _T3MLRec rec;
    // Still -1 for a new item; save() replaces it in its own copy.
    rec.MLSN = m_mlsn;
    rec.LB_3MDLB = ComboBox_DaLeiBie->currentText();
    rec.LBSN = m_lbsn;
    rec.MC = Edit_MC->text().trimmed();
    rec.MC_K1 = Edit_MC_K1->text().trimmed();
    rec.GG = Edit_GG->text().trimmed();
    rec.DW = Edit_DW->text().trimmed();
    rec.SCDWDZ = Edit_SCDWDZ->text().trimmed();
    rec.PZWH = ComboBox_PZWH->currentText().trimmed();
    rec.YPCFYF1 = Edit_YPCFYF1->text().trimmed();
    rec.YPCFYF2 = Edit_YPCFYF2->text().trimmed();
    rec.JX = ComboBox_JX->currentText().trimmed();
    rec.BAIFANGWEIZHI = Edit_BAIFANGWEIZHI->text().trimmed();
    rec.JSM = Edit_JSM->text();
    rec.BZXX = Edit_BZXX->text();
    // Prices are taken from the shown text, not from value(), so that no binary fraction gets into
    // the amount.
    rec.DJ_JJ = priceOf(SpinBox_JJ);
    rec.DJ_SJ = priceOf(SpinBox_SJ);
    rec.YBLB = ComboBox_YBLB->currentText();
    rec.YPSLBJ = SpinBox_YPSLBJ->value();
    rec.MRYL = SpinBox_MRYL->value();
    rec.ISLOCKED = CheckBox_ISLOCKED->isChecked();
    rec.YPSFCFY = CheckBox_YPSFCFY->isChecked();
    rec.YPSFJY = CheckBox_YPSFJY->isChecked();
    rec.YPSFJK = CheckBox_YPSFJK->isChecked();
    // Items managed by the system were refused above, so whatever gets this far is an ordinary
    // item.
    rec.SHIFOUXITONGGUANLI = false;
    // The stored code and count go in beside the present entries, so the barcode record passed on
    // is decided from both the old and the new state.
    if (!save(rec, m_duQu,
              TF3MLBianJi::TiaoMaJueDing(m_yuanTiaoMa, m_yuanShuLiang, Edit_TiaoMa->text(), SpinBox_SaoMa->value())))
        return;
    // Reached after a successful save alone. With the number back at -1, the hidden panel no
    // longer points at the saved item.
    MultiView_DrugItem->hide();
    Edit_MC->clear();
    m_mlsn = -1;
}

// The same steps as for drugs, on the service panel's own fields and numbers, but without a
// barcode check.
void TF3MLGuanLiFrm::Button_FuWuCunPanClick()
{
    if (m_fwMlsn > 0) {
        const int row = rowOf(m_fwMlsn);
        if (row < 0) {
            TzqkFunPack::BaloonPopup(this, Edit_FwMC, QStringLiteral("操作失败!"));
            return;
        }
        if (refuseSystemItem(row))
            return;
    }
    // The panel has no barcode fields, so an empty code and a count of 1 stand in for them.
    const TF3MLBianJi::JieGuo check = TF3MLBianJi::JiaoYan({true, Edit_FwMC->text(), Edit_FwDW->text(), QString(), 1});
    if (check.ziDuan == QLatin1String("MC"))
        return refused(Edit_FwMC, check.wenBen);
    if (check.ziDuan == QLatin1String("DW"))
        return refused(Edit_FwDW, check.wenBen);
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("保存项目吗?")) != TzqkFunPack::mrYes)
        return;
    _T3MLRec rec; // the drug-only fields stay empty
    rec.MLSN = m_fwMlsn;
    rec.LB_3MDLB = ComboBox_FwDaLeiBie->currentText();
    rec.LBSN = m_fwLbsn;
    rec.MC = Edit_FwMC->text().trimmed();
    rec.GG = Edit_FwGG->text().trimmed();
    rec.DW = Edit_FwDW->text().trimmed();
    rec.DJ_SJ = priceOf(SpinBox_FwSJ);
    rec.YBLB = ComboBox_FwYBLB->currentText();
    rec.JSM = Edit_FwJSM->text();
    rec.BZXX = Edit_FwBZXX->text();
    rec.ISLOCKED = CheckBox_FwISLOCKED->isChecked();
    rec.MRYL = SpinBox_FwMRYL->value();
    // With 0 the low-stock reminder is off, as the drug panel's hint says; a service has no stock
    // to run low.
    rec.YPSLBJ = 0;
    // The empty braces pass a default barcode record, since this panel has nothing to say about
    // barcodes.
    if (!save(rec, m_fwDuQu, {}))
        return;
    MultiView_FeeItem->hide();
    Edit_FwMC->clear();
    m_fwMlsn = -1;
}

// Deletes the current item after a confirmation that names it in full. The list is reloaded only
// when the deletion succeeded, so after a refusal the row stays where it was.
void TF3MLGuanLiFrm::Button_ShanChuClick()
{
    const int row = currentRow();
    if (row < 0 || refuseSystemItem(row))
        return;
    // The number is read before the question is asked, so the item deleted is the one named in the
    // text.
    const qint64 mlsn = m_list.model->dataSet().value(row, QStringLiteral("MLSN")).toLongLong();
    // The text states the conditions for deleting, but they are not tested here; a deletion that
    // is not carried out comes back as false. The texts are put in with one arg() call, so a
    // percent sign in an item's name is not taken for a placeholder.
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认删除项目吗?\r\n\r\n目录ID:%1  名称:%2 单位:%3  规格:%4  生产单位地址:%5\r\n\r\n\r\n"
                           "仅限这个品目没有任何进货、销售、划价、调价、盘点、开处方、收藏验方、配置条码、医保贯标等"
                           "使用痕迹，才能被删除!")
                .arg(mlsn)
                .arg(m_list.text(row, "MC"), m_list.text(row, "DW"), m_list.text(row, "GG"),
                     m_list.text(row, "SCDWDZ"))) != TzqkFunPack::mrYes)
        return;
    if (MyDataModule()->SanDaMulu_JiChuXinXiShanChu(m_pUSD, mlsn)) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
        ShuaXin();
    } else {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    }
}

// Lets the person choose a sub-category and also add or rename one by the right-click menu. The
// two pointers belong to the calling panel: the edit receives the name, and the tag receives the
// number. A double click writes both; closing the dialog any other way leaves them unchanged.
void TF3MLGuanLiFrm::XuanXiaoLeiBie(QLineEdit *target, qint64 *tag)
{
    TMyDataModule &dm = *MyDataModule();
    // The dialog lives on the stack and the handlers below capture locals by reference. That holds
    // because exec() does not return until the dialog is closed, so they must not be used with a
    // dialog that is merely shown.
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("小类别"));
    auto *v = new QVBoxLayout(&dlg);
    auto *list = new QListWidget(&dlg);
    list->setToolTip(QStringLiteral("双击选择类别,右键菜单自定义类别"));
    // Without this policy the list does not send customContextMenuRequested, and the menu below
    // would never open.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(list);
    // Reads all sub-categories again and selects the one with the given number. With -1, as for a
    // new item, no entry matches.
    auto reload = [&](qint64 select) {
        list->clear();
        const fb::DataSet ds = dm.Query(QStringLiteral("SELECT LBSN, LBMC, SHIFOUXITONGGUANLI FROM G_3MLB"));
        for (int r = 0; r < ds.rowCount(); ++r) {
            auto *it = new QListWidgetItem(ds.value(r, 1).toString().trimmed(), list);
            // Each entry carries its number under UserRole and its system mark under the next
            // role. Renaming and choosing rely on these and do not query again.
            it->setData(Qt::UserRole, ds.value(r, 0).toLongLong());
            it->setData(Qt::UserRole + 1, ds.value(r, 2).toBool());
            if (ds.value(r, 0).toLongLong() == select)
                list->setCurrentItem(it);
        }
    };
    // a name is taken when another sub-category (not `self`) already has it
    auto taken = [&](const QString &name, qint64 self) {
        // A new name passes -1 and so is compared with all sub-categories; a rename passes its own
        // number, so leaving the name as it is does not count as a clash.
        return dm.DBExecProc_LookupSingleton(QStringLiteral("SELECT COUNT(*) FROM G_3MLB WHERE LBMC = :N AND LBSN <> :S"),
                                             QStringLiteral("INTEGER"), {{"N", name}, {"S", self}})
                   .asInt64() > 0;
    };
    connect(list, &QListWidget::customContextMenuRequested, &dlg, [&](const QPoint &pos) {
        QMenu menu(QStringLiteral("品目小类别管理"), list);
        menu.addAction(QStringLiteral("增加新的小类别"), [&] {
            TzqkParam &ps = GlobalZqkParam();
            // The parameter object is shared across the program, so it is emptied first; a value
            // left by an earlier use could otherwise be read as the answer.
            ps.EmptyValue();
            if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(QString()),
                                        QStringLiteral("输入新的小类别名称"), ps) != TzqkFunPack::mrOk)
                return;
            const QString name = ps.val1.asString().trimmed();
            if (name.isEmpty())
                return;
            if (taken(name, -1))
                return TzqkFunPack::MessageBox_Error(QStringLiteral("输入的小类别名称和已有的重名了,输入无效!"));
            const qint64 lbsn = dm.SanDaMuluXiaoLeiBie_ZengJia(m_pUSD, name, false);
            // A number above 0 means the sub-category was added, and the reload selects it. It
            // still has to be double-clicked to be taken over into the panel.
            if (lbsn > 0)
                reload(lbsn);
        });
        menu.addAction(QStringLiteral("修改当前小类别名称"), [&] {
            QListWidgetItem *it = list->currentItem();
            if (!it)
                return;
            // The mark comes from the entry itself, so a system sub-category is refused before the
            // person is asked for a name.
            if (it->data(Qt::UserRole + 1).toBool())
                return TzqkFunPack::MessageBox_Error(
                    QStringLiteral("<%1> 是系统内置管理项目,不允许修改!").arg(it->text()));
            TzqkParam &ps = GlobalZqkParam();
            ps.EmptyValue();
            if (TzqkFunPack::DoInputBox(eIT_Text, TValue(it->text()), TValue(QString()),
                                        QStringLiteral("输入修改后的小类别名称"), ps) != TzqkFunPack::mrOk)
                return;
            const QString name = ps.val1.asString().trimmed();
            const qint64 lbsn = it->data(Qt::UserRole).toLongLong();
            // An empty name gets a message here, whereas adding with an empty name just ends.
            if (name.isEmpty())
                return TzqkFunPack::MessageBox_Error(QStringLiteral("输入的小类别名称无效!"));
            if (taken(name, lbsn))
                return TzqkFunPack::MessageBox_Error(QStringLiteral("输入的小类别名称和已有的重名了,输入无效!"));
            // Reloading with the same number keeps the renamed entry selected.
            if (dm.SanDaMuluXiaoLeiBie_XiuGai(m_pUSD, lbsn, name, false))
                reload(lbsn);
        });
        // The position of this signal counts from the list's viewport, not from its frame, so the
        // viewport has to translate it to the screen.
        menu.exec(list->viewport()->mapToGlobal(pos));
    });
    connect(list, &QListWidget::itemDoubleClicked, &dlg, [&](QListWidgetItem *it) {
        // Name and number are written together, before the dialog closes, so the panel never shows
        // one sub-category while holding the number of another.
        target->setText(it->text());
        *tag = it->data(Qt::UserRole).toLongLong();
        dlg.accept();
    });
    // The first load selects the sub-category the item has now, so the person sees where it
    // stands.
    reload(*tag);
    dlg.resize(260, 360);
    dlg.exec();
}
