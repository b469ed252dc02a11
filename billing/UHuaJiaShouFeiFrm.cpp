/*
 * Runs the charging window, where a bill is put together from catalogue picks, scanned items or
 * one order, then priced, split between payers, saved, and printed or settled with the insurer.
 * m_draft holds the lines and applies the price rules, while the grid and the amount boxes show
 * its state. Line edits therefore end in linesChanged(), which redraws the grid and sets the
 * amounts afresh. Saving gives the draft a bill number, and from then on IsSaved() blocks further
 * editing and opens printing. Counter mode and order mode share the draft; lines that carry an
 * order number can be neither removed nor given another quantity.
 */
#include "UHuaJiaShouFeiFrm.h"
#include "UJiDaFaPiaoTaoDaGeShiFrm.h"
#include "UTaoDaFaPiao.h"
#include "UTiaoMaSaoMiaoFrm.h"

#include "UHuaJiaShouFeiChaXun.h"
#include "UShouFeiCunPan.h"
#include "widgets/T3MLResultModel.h"
#include "core/UGloMessage.h"
#include "core/UIniCfgDataModule.h"
#include "core/ULineEditWidth.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "printing/UFrame_PRN.h"
#include "widgets/UCataloguePopup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Marks "no member": m_memberType holds this text until a lookup finds a membership, and
// ZhiXingHuiYuanJia does nothing while it does.
const QString kFeiHuiYuan = QStringLiteral("(非会员)");
const QString kCoral = QStringLiteral("color:#ff7f50;font-weight:bold;");
const QString kZhengDan = QStringLiteral("总计=三方+个人");

} // namespace

// ---------------------------------------------------------------- lines grid

QVariant TChargeLinesModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The position in this list is the column number used in data(), in the eleven widths of
    // buildUi and in setMode, which hides column 0. Insert a column and those have to move with
    // it.
    static const QStringList h{"基药", "医保", "大类别", "目录ID", "项目名称", "规格", "单位", "数量", "执行价", "小计", "库存反馈"};
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return h.value(section);
    return {};
}

QVariant TChargeLinesModel::data(const QModelIndex &i, int role) const
{
    // The model reads the draft directly, so after lines are removed and before reset() a view may
    // still ask for a row that is gone; it gets an empty value.
    if (!i.isValid() || i.row() >= m_d.size())
        return {};
    const ChargeLine &l = m_d.Lines().at(i.row());
    if (role == Qt::TextAlignmentRole && i.column() >= 7 && i.column() <= 9)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && i.column() == 10 && !l.RE_CHUKUSHIBAIYUANYIN.isEmpty())
        return QColor(Qt::red);
    if (role != Qt::DisplayRole)
        return {};
    switch (i.column()) {
    case 0: return l.YPSFJY ? QStringLiteral("v") : QStringLiteral("-");
    case 1: return l.YBLB;
    case 2: return l.LB_3MDLB;
    case 3: return l.MLSN;
    case 4: return l.SHIFOUTEJIA ? l.MC + QStringLiteral(" [特价]") : l.MC;
    case 5: return l.GG;
    case 6: return l.DW;
    case 7: return l.SL;
    // Prices show three decimals and line totals two, so a price of 1.235 stays readable while its
    // total is shown as money.
    case 8: return l.DJ_K2.toString(3);
    case 9: return l.XJ_K2.toString(2);
    case 10: return l.RE_CHUKUSHIBAIYUANYIN;
    }
    return {};
}

// ---------------------------------------------------------------- creation

THuaJiaShouFeiFrm::THuaJiaShouFeiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    // The steps below depend on their order: buildUi creates the widgets that the settings, the
    // rights and setMode then touch.
    setWindowTitle(QStringLiteral("划价收费"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    {
        // Without the blocker, setChecked would run the toggled handler, which writes the setting
        // straight back to the local configuration. The handler also sets the colour, so that is
        // done by hand below.
        const QSignalBlocker quiet(CheckBox_ZhiXianShiYouKuCun);
        const TValue v = IniCfgDataModule ? IniCfgDataModule->ReadParamEntryInteger(kLocalZhiXianShiYouKuCun) : TValue();
        CheckBox_ZhiXianShiYouKuCun->setChecked(!v.isEmpty() && v.asInt64() != 0);
        CheckBox_ZhiXianShiYouKuCun->setStyleSheet(CheckBox_ZhiXianShiYouKuCun->isChecked() ? kCoral : QString());
    }
    // If the doctors cannot be read the window still opens, with an empty list; Button_SaveClick
    // then returns without saving because no doctor is selected.
    try {
        // The item data is the pair user number, department number. Button_SaveClick reads both by
        // position and YiZhuShouFeiClick matches on the first, so the order of the two must stay.
        for (const TYiShengXiang &y : THuaJiaShouFeiChaXun(*MyDataModule()).YiSheng())
            ComboBox_YiShengXinXi->addItem(y.text, QVariantList{y.USERSN, y.DEPTSN});
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    if (ComboBox_YiShengXinXi->count() > 0)
        ComboBox_YiShengXinXi->setCurrentIndex(0);
    // The handlers of these three controls do not ask for the right themselves, so this disabling
    // is what applies it. The other price buttons stay enabled and check in their handlers.
    const bool tiaoJia = m_pUSD.HasRight(Right::ChargeAdjustPrice);
    TrackBar_DanGeZheKouBiLi->setEnabled(tiaoJia);
    TrackBar_PiLiangKouBiLi->setEnabled(tiaoJia);
    Button_ZhengDanJinE->setEnabled(tiaoJia);
    StringGrid_3MLJianSuo->setColumnHidden(6, !m_pUSD.HasRight(Right::ChargeShowPurchasePrice));
    // Must come before XianShiHuiYuanXinXi, which puts this caption back on the button and adds
    // the member's ratio to it.
    m_memberCaption = Button_HuiYuanJia->text();
    setMode(false);
    XianShiHuiYuanXinXi(-1);
    // Pairs with the cSuoLueTu_GuanBi message sent by the destructor; keep the two together.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

THuaJiaShouFeiFrm::~THuaJiaShouFeiFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void THuaJiaShouFeiFrm::buildUi()
{
    resize(1300, 700);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 6, 8, 6);
    root->setSpacing(6);

    auto *modes = new QHBoxLayout;
    Button_JiDong = new QPushButton(QStringLiteral("机动收费"), this);
    Button_JiDong->setToolTip(QStringLiteral("点击新开票，方式为机动收费"));
    Button_YiZhu = new QPushButton(QStringLiteral("医嘱收费"), this);
    Button_YiZhu->setToolTip(QStringLiteral("点击新开票，方式为医嘱收费"));
    for (QPushButton *b : {Button_JiDong, Button_YiZhu}) {
        b->setMinimumSize(110, 32);
        modes->addWidget(b);
    }
    connect(Button_JiDong, &QPushButton::clicked, this, &THuaJiaShouFeiFrm::JiDongShouFeiClick);
    connect(Button_YiZhu, &QPushButton::clicked, this, &THuaJiaShouFeiFrm::YiZhuShouFeiClick);
    modes->addSpacing(16);
    modes->addWidget(buildPersonPanel(), 1);
    root->addLayout(modes);

    Tabs = new QStackedWidget(this);
    auto *search = new QWidget(Tabs);
    auto *sl = new QHBoxLayout(search);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(new QLabel(QStringLiteral("收费项目检索:"), search));
    Edit_3MLJianSuo = new QLineEdit(search);
    Edit_3MLJianSuo->setPlaceholderText(QStringLiteral("输入后按回车键"));
    Edit_3MLJianSuo->setMinimumWidth(320);
    // The filter is active from here on, although Popup_3ML is built at the end of buildUi;
    // eventFilter therefore tests that pointer before it hides the list on a focus change.
    Edit_3MLJianSuo->installEventFilter(this);
    sl->addWidget(Edit_3MLJianSuo);
    CheckBox_ZhiXianShiYouKuCun = new QCheckBox(QStringLiteral("药品、卫材等只显示有库存量的品目"), search);
    connect(CheckBox_ZhiXianShiYouKuCun, &QCheckBox::toggled, this, [this](bool on) {
        if (IniCfgDataModule) {
            IniCfgDataModule->WriteParamEntryInteger(kLocalZhiXianShiYouKuCun, on ? 1 : 0);
            IniCfgDataModule->FlushAndClose();
        }
        // The stock filter is applied when the catalogue is read, so a changed tick needs a new
        // read; clearing the flag makes load3ML do it at the next search.
        m_b3MLAlreadyLoaded = false;
        CheckBox_ZhiXianShiYouKuCun->setStyleSheet(on ? kCoral : QString());
    });
    sl->addWidget(CheckBox_ZhiXianShiYouKuCun);
    // the barcode scan list belongs to a later part of the program
    Button_SaoMiao = new QPushButton(QStringLiteral("扫描"), search);
    connect(Button_SaoMiao, &QPushButton::clicked, this, &THuaJiaShouFeiFrm::SaoMiaoTiaoMa);
    sl->addWidget(Button_SaoMiao);
    sl->addStretch(1);
    auto *order = new QWidget(Tabs);
    auto *ol = new QHBoxLayout(order);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->addWidget(new QLabel(QStringLiteral("处方医嘱整单收费:"), order));
    Label_YiZhu = new QLabel(order);
    ol->addWidget(Label_YiZhu, 1);
    Tabs->addWidget(search);
    Tabs->addWidget(order);
    Tabs->setFixedHeight(34);
    root->addWidget(Tabs);

    StringGrid_MingXiNeiRong = new QTableView(this);
    m_linesModel = new TChargeLinesModel(m_draft, this);
    StringGrid_MingXiNeiRong->setModel(m_linesModel);
    StringGrid_MingXiNeiRong->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_MingXiNeiRong->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid_MingXiNeiRong->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_MingXiNeiRong->verticalHeader()->setDefaultSectionSize(24);
    StringGrid_MingXiNeiRong->verticalHeader()->hide();
    const int widths[] = {40, 50, 60, 70, 260, 130, 50, 60, 80, 90, 200};
    for (int c = 0; c < 11; ++c)
        StringGrid_MingXiNeiRong->setColumnWidth(c, widths[c]);
    StringGrid_MingXiNeiRong->horizontalHeader()->setStretchLastSection(true);
    StringGrid_MingXiNeiRong->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu_ShouFeiLieBiao = new QMenu(this);
    // The menu is filled again at each request, because its title and the enabled state of its
    // entries depend on the current line and the mode at that moment.
    connect(StringGrid_MingXiNeiRong, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenu_ShouFeiLieBiao->clear();
        const int row = currentRow();
        const QString name = row >= 0 ? m_draft.Lines().at(row).MC.trimmed() : QStringLiteral("...");
        // The first entry is a disabled caption showing which line the entries below will act on.
        PopupMenu_ShouFeiLieBiao->addAction(name)->setEnabled(false);
        PopupMenu_ShouFeiLieBiao->addSeparator();
        const bool counter = !m_orderMode;
        PopupMenu_ShouFeiLieBiao->addAction(QStringLiteral("机动收费-剔除收费项目"), this, &THuaJiaShouFeiFrm::TiChuXiangMu)
            ->setEnabled(counter);
        PopupMenu_ShouFeiLieBiao
            ->addAction(QStringLiteral("机动收费-调整当前项目收费数量"), this, &THuaJiaShouFeiFrm::TiaoZhengShuLiang)
            ->setEnabled(counter);
        PopupMenu_ShouFeiLieBiao->popup(StringGrid_MingXiNeiRong->viewport()->mapToGlobal(p));
    });
    root->addWidget(StringGrid_MingXiNeiRong, 1);
    root->addWidget(buildPricePanel());
    root->addWidget(buildAmountPanel());
    buildCataloguePopup();
}

QWidget *THuaJiaShouFeiFrm::buildPersonPanel()
{
    Layout_BingRenXinXi = new QFrame(this);
    auto *g = new QHBoxLayout(Layout_BingRenXinXi);
    g->setContentsMargins(4, 0, 4, 0);
    g->addWidget(new QLabel(QStringLiteral("姓名:"), Layout_BingRenXinXi));
    Edit_XM = new QLineEdit(Layout_BingRenXinXi);
    Edit_XM->setMaximumWidth(130);
    g->addWidget(Edit_XM);
    auto *pick = new QToolButton(Layout_BingRenXinXi);
    pick->setText(QStringLiteral("…"));
    pick->setToolTip(QStringLiteral("从病人资料库选择人员"));
    connect(pick, &QToolButton::clicked, this, &THuaJiaShouFeiFrm::XuanZeRenYuan);
    g->addWidget(pick);
    // a typed name is a person without a record
    connect(Edit_XM, &QLineEdit::textEdited, this, [this] { m_patient = -1; });
    ComboBox_XB = new QComboBox(Layout_BingRenXinXi);
    ComboBox_XB->addItems({QStringLiteral("男"), QStringLiteral("女")});
    g->addWidget(new QLabel(QStringLiteral("性别:"), Layout_BingRenXinXi));
    g->addWidget(ComboBox_XB);
    g->addWidget(new QLabel(QStringLiteral("开单医生:"), Layout_BingRenXinXi));
    ComboBox_YiShengXinXi = new QComboBox(Layout_BingRenXinXi);
    ComboBox_YiShengXinXi->setMinimumWidth(220);
    g->addWidget(ComboBox_YiShengXinXi);
    g->addWidget(new QLabel(QStringLiteral("诊断:"), Layout_BingRenXinXi));
    Edit_MenZhenZhenDuan = new QLineEdit(Layout_BingRenXinXi);
    Edit_MenZhenZhenDuan->setMinimumWidth(180);
    g->addWidget(Edit_MenZhenZhenDuan, 1);
    auto *icd = new QToolButton(Layout_BingRenXinXi);
    icd->setText(QStringLiteral("…"));
    icd->setToolTip(QStringLiteral("从疾病ICD编码库选择疾病诊断"));
    connect(icd, &QToolButton::clicked, this, &THuaJiaShouFeiFrm::XuanZeZhenDuan);
    g->addWidget(icd);
    Label_HuiYuan = new QLabel(Layout_BingRenXinXi);
    Label_HuiYuan->setStyleSheet(kCoral);
    g->addWidget(Label_HuiYuan);
    return Layout_BingRenXinXi;
}

QWidget *THuaJiaShouFeiFrm::buildPricePanel()
{
    auto *w = new QFrame(this);
    w->setFrameShape(QFrame::StyledPanel);
    // the sliders on one row, the price buttons on the next: on one row they need more than a
    // 1366-pixel screen
    auto *rows = new QVBoxLayout(w);
    rows->setContentsMargins(6, 2, 6, 2);
    rows->setSpacing(2);
    auto *l = new QHBoxLayout;
    rows->addLayout(l);
    // Both widgets are handed back through reference parameters, so the members must be passed
    // directly. The handlers are connected after both calls, and setting the start value of 100
    // therefore triggers no repricing.
    auto slider = [&](const QString &caption, QSlider *&s, QLabel *&label) {
        l->addWidget(new QLabel(caption, w));
        s = new QSlider(Qt::Horizontal, w);
        s->setRange(5, 200);
        s->setValue(100);
        s->setFixedWidth(130);
        l->addWidget(s);
        label = new QLabel(QStringLiteral("原价100%"), w);
        // Room is reserved for the widest caption, since the text changes between 5% and 200%
        // while dragging and would otherwise shift the row.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("原价200%")) + 8);
        l->addWidget(label);
        l->addSpacing(12);
    };
    slider(QStringLiteral("单个调整收费项目折扣比例"), TrackBar_DanGeZheKouBiLi, Label_DanGe);
    slider(QStringLiteral("批量调整收费项目折扣比例"), TrackBar_PiLiangKouBiLi, Label_PiLiang);
    l->addStretch(1);
    // The lambdas capture l by reference, so pointing it at a new layout here sends the buttons
    // made below to the second row.
    l = new QHBoxLayout;
    rows->addLayout(l);
    connect(TrackBar_DanGeZheKouBiLi, &QSlider::valueChanged, this, &THuaJiaShouFeiFrm::DanGeZheKou);
    connect(TrackBar_PiLiangKouBiLi, &QSlider::valueChanged, this, &THuaJiaShouFeiFrm::PiLiangZheKou);
    auto button = [&](const QString &text, void (THuaJiaShouFeiFrm::*slot)()) {
        auto *b = new QPushButton(text, w);
        connect(b, &QPushButton::clicked, this, slot);
        l->addWidget(b);
        return b;
    };
    button(QStringLiteral("单个恢复原价"), &THuaJiaShouFeiFrm::DanGeHuiFuYuanJia);
    button(QStringLiteral("全部恢复原价"), &THuaJiaShouFeiFrm::QuanBuHuiFuYuanJia);
    button(QStringLiteral("输入执行价"), &THuaJiaShouFeiFrm::ShuRuZhiXingJia);
    Button_HuiYuanJia = button(QStringLiteral("执行会员价"), &THuaJiaShouFeiFrm::ZhiXingHuiYuanJia);
    Button_ZhengDanJinE = button(QStringLiteral("直接输入优惠后的整单金额"), &THuaJiaShouFeiFrm::ShuRuZhengDanJinE);
    l->addStretch(1);
    button(QStringLiteral("剔除项目"), &THuaJiaShouFeiFrm::TiChuXiangMu);
    return w;
}

QWidget *THuaJiaShouFeiFrm::buildAmountPanel()
{
    auto *w = new QFrame(this);
    w->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(6, 4, 6, 4);
    auto amountEdit = [&](bool readOnly) {
        auto *e = new QLineEdit(w);
        e->setAlignment(Qt::AlignRight);
        e->setReadOnly(readOnly);
        // The pattern takes digits with at most one point, so "12.5" passes and "-5" cannot be
        // typed. An empty box or a lone "." passes too, which is why the amounts are still checked
        // before saving.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
        return e;
    };
    // each box as wide as its prompt or a five-figure amount needs, in its own font
    auto wholeAmount = [](QLineEdit *e) {
        const QString amount = QStringLiteral("99999.99");
        TLineEditWidth::KeepWideEnoughFor(
            e, e->fontMetrics().horizontalAdvance(e->placeholderText()) > e->fontMetrics().horizontalAdvance(amount)
                   ? e->placeholderText()
                   : amount);
    };
    Edit_JinE_ZongJinE = amountEdit(true);
    Edit_JinE_ZongJinE->setPlaceholderText(kZhengDan);
    QFont big = Edit_JinE_ZongJinE->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Edit_JinE_ZongJinE->setFont(big);
    ComboBox_JinE_SanFangLeiXing = new QComboBox(w);
    ComboBox_JinE_SanFangLeiXing->addItems(ChargeDraft::OutsidePayers());
    Edit_JinE_SanFangYingFu = amountEdit(true);
    Edit_JinE_SanFangYingFu->setPlaceholderText(kZhengDan);
    Edit_JinE_GeRenYingFu = amountEdit(false);
    Edit_JinE_GeRenYingFu->setPlaceholderText(kZhengDan);
    ComboBox_JinE_GeRenFuKuanFangShi = new QComboBox(w);
    ComboBox_JinE_GeRenFuKuanFangShi->addItems(ChargeDraft::PersonalMethods());
    Edit_JinE_GeRenShiFu = amountEdit(false);
    Edit_JinE_GeRenShiFu->setPlaceholderText(QStringLiteral("不足额则欠费"));
    ComboBox_YaoPinWeiCaiChuKu = new QComboBox(w);
    ComboBox_YaoPinWeiCaiChuKu->addItems(ChargeDraft::StockModes());
    const QString mode = m_pUSD.XiTongGuiZeCanShuRec.LOCAL_ShouFeiDanMoRenChuKuFangShi;
    // indexOf gives -1 for a configured mode that is not in the list, and qMax turns that into the
    // first entry.
    ComboBox_YaoPinWeiCaiChuKu->setCurrentIndex(qMax(0, ChargeDraft::StockModes().indexOf(mode)));
    // Connected after the items were added, so filling the list does not run the handler.
    connect(ComboBox_JinE_SanFangLeiXing, &QComboBox::currentIndexChanged, this,
            &THuaJiaShouFeiFrm::SanFangLeiXingChanged);
    // textEdited fires for typing but not for setText. The handler writes into this same box, and
    // with textChanged it would call itself again.
    connect(Edit_JinE_GeRenYingFu, &QLineEdit::textEdited, this, &THuaJiaShouFeiFrm::GeRenYingFuEdited);

    // Runs after the larger font and the placeholders are set, because both go into the measured
    // width.
    for (QLineEdit *e : {Edit_JinE_ZongJinE, Edit_JinE_SanFangYingFu, Edit_JinE_GeRenYingFu, Edit_JinE_GeRenShiFu})
        wholeAmount(e);

    const QList<QPair<QString, QWidget *>> cells{
        {QStringLiteral("总计费用"), Edit_JinE_ZongJinE},
        {QStringLiteral("第三方支付方式"), ComboBox_JinE_SanFangLeiXing},
        {QStringLiteral("其中第三方应付额"), Edit_JinE_SanFangYingFu},
        {QStringLiteral("药品卫材出库"), ComboBox_YaoPinWeiCaiChuKu},
        {QStringLiteral("其中个人应付额"), Edit_JinE_GeRenYingFu},
        {QStringLiteral("个人付款方式"), ComboBox_JinE_GeRenFuKuanFangShi},
        {QStringLiteral("个人实付额"), Edit_JinE_GeRenShiFu}};
    // The first four cells fill row 0 and the rest row 1, each using a caption column and a field
    // column. Cell 5 lands in row 1 with its caption in column 2 and its field in column 3.
    for (int i = 0; i < cells.size(); ++i) {
        const int row = i < 4 ? 0 : 1;
        const int col = (i < 4 ? i : i - 4) * 2;
        g->addWidget(new QLabel(cells[i].first, w), row, col, Qt::AlignRight);
        g->addWidget(cells[i].second, row, col + 1);
    }
    auto *buttons = new QHBoxLayout;
    Button_Save = new QPushButton(QStringLiteral("存盘"), w);
    Button_DaYin = new QPushButton(QStringLiteral("打单"), w);
    Button_YiBaoShuaKa = new QPushButton(QStringLiteral("医保刷卡"), w);
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), w);
    for (QPushButton *b : {Button_Save, Button_DaYin, Button_YiBaoShuaKa, Button_TuiChu}) {
        b->setMinimumSize(90, 34);
        buttons->addWidget(b);
    }
    connect(Button_Save, &QPushButton::clicked, this, &THuaJiaShouFeiFrm::Button_SaveClick);
    connect(Button_YiBaoShuaKa, &QPushButton::clicked, this, &THuaJiaShouFeiFrm::YiBaoShuaKa);
    connect(Button_TuiChu, &QPushButton::clicked, this, &QWidget::close);
    PopupMenu_DaYin = new QMenu(this);
    QAction *print = PopupMenu_DaYin->addAction(QStringLiteral("使用格式模板打印"), this, &THuaJiaShouFeiFrm::DaYinShouFeiDan);
    QAction *design =
        PopupMenu_DaYin->addAction(QStringLiteral("设计我的打印格式模板"), this, &THuaJiaShouFeiFrm::SheJiDaYinMuBan);
    PopupMenu_DaYin->addSeparator();
    PopupMenu_DaYin->addAction(QStringLiteral("机打发票套打"), this, [this] {
        if (!m_draft.IsSaved()) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("单据未存盘不能打印!"));
            return;
        }
        TaoDaFaPiao(m_pUSD, m_draft.BillNumber());
    });
    PopupMenu_DaYin->addAction(QStringLiteral("设置机打发票套打格式"), this, [this] { TJiDaFaPiaoTaoDaGeShiFrm::SheZhi(this); });
    // the dispensing machine's window lives with the device links; it checks its own right
    QAction *herbal = PopupMenu_DaYin->addAction(QStringLiteral("自动化中药调剂传输"), this, [this] {
        if (!m_draft.IsSaved()) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("单据未存盘,不能传输数据到中药调剂系统!"));
            return;
        }
        // the machine takes a prescription, so only a bill charged from an order goes
        qint64 order = -1;
        try {
            order = THuaJiaShouFeiChaXun(*MyDataModule()).ShouFeiDanYiZhu(m_draft.BillNumber());
        } catch (const std::exception &e) {
            TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
            return;
        }
        // ShouFeiDanYiZhu gives -1 when no order points to the bill, which is the case for a
        // counter bill.
        if (order <= 0) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("只有医嘱收费才能传输中药调剂系统,机动划价不支持传输!"));
            return;
        }
        if (const auto &open = TMyDataModule::DialogLaunchers().ziDongHuaZhongYaoTiaoJi)
            open(this, &m_pUSD, order);
    });
    // Decided once, while the window is built: a launcher registered later shows up in windows
    // opened after that.
    herbal->setEnabled(bool(TMyDataModule::DialogLaunchers().ziDongHuaZhongYaoTiaoJi));
    // the charge bill prints once its print frame is in the program
    connect(PopupMenu_DaYin, &QMenu::aboutToShow, this, [this, print, design] {
        // The frame is made just to learn whether one exists for this form; a null result disables
        // both entries. The unique_ptr destroys it when the lambda ends, so nothing piles up under
        // the window as the menu is opened again.
        std::unique_ptr<TFrame_PRN> probe(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("门诊收费单")));
        print->setEnabled(probe != nullptr);
        design->setEnabled(probe != nullptr);
    });
    connect(Button_DaYin, &QPushButton::clicked, this,
            [this] { PopupMenu_DaYin->popup(Button_DaYin->mapToGlobal(QPoint(0, Button_DaYin->height()))); });
    // the buttons under the amounts, at the right: beside them the row is wider than the screen
    buttons->insertStretch(0, 1);
    // The cells above use columns 0 to 7; spanning nine columns takes in column 8 as well, the one
    // given the stretch.
    g->addLayout(buttons, 2, 0, 1, 9);
    g->setColumnStretch(8, 1); // the room left over goes beside the amounts, not into them
    return w;
}

void THuaJiaShouFeiFrm::buildCataloguePopup()
{
    m_resultModel = new T3MLResultModel(m_3ml, m_filtered, this);
    const CataloguePopup popup = makeCataloguePopup(this, m_resultModel);
    Popup_3ML = popup.frame;
    StringGrid_3MLJianSuo = popup.grid;
    // prices show three decimals: their columns hold "00000.000" whole in the grid's font
    const int price = StringGrid_3MLJianSuo->fontMetrics().horizontalAdvance(QStringLiteral("00000.000")) + 16;
    // Entries 6 and 7 are the price columns and grow with the font but stay at least 60 wide.
    // Column 6 is also the one the constructor hides without the purchase-price right.
    const int widths[] = {50, 60, 200, 60, 110, 45, qMax(60, price), qMax(60, price), 55, 160, 45, 40, 50};
    for (int c = 0; c < 13; ++c)
        StringGrid_3MLJianSuo->setColumnWidth(c, widths[c]);
    // The sort rearranges m_filtered, the list of positions in m_3ml, and not the catalogue
    // itself. Row 0 is selected afterwards because Enter takes the current row.
    m_resultModel->sorter = [this](int column, Qt::SortOrder order) {
        m_3ml.Sort(m_filtered, column, order == Qt::AscendingOrder);
        m_resultModel->reset();
        if (!m_filtered.isEmpty())
            StringGrid_3MLJianSuo->selectRow(0);
    };
    StringGrid_3MLJianSuo->horizontalHeader()->setSectionsClickable(true);
    connect(StringGrid_3MLJianSuo->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { TzqkFunPack::OrderByFieldOnGridTitleClick(StringGrid_3MLJianSuo, c); });
    connect(StringGrid_3MLJianSuo, &QTableView::doubleClicked, this, [this] {
        showPopup(false);
        TianJiaShouFeiXiangMu();
    });
}

// ---------------------------------------------------------------- catalogue search

void THuaJiaShouFeiFrm::load3ML()
{
    // The catalogue is read on demand. The flag is cleared by the stock tick box, by focus
    // entering the search box and by a successful save, so the next search after any of these
    // reads it again.
    if (m_b3MLAlreadyLoaded)
        return;
    try {
        m_3ml.Load(MyDataModule()->MenZhenYiZhu_DuQuMuLu(CheckBox_ZhiXianShiYouKuCun->isChecked()));
        m_categories.clear();
        // Collects each category once, in order of first appearance: lines of A, B, A give A, B.
        // refilter passes the whole list on, so the search covers the full catalogue.
        for (int i = 0; i < m_3ml.size(); ++i)
            if (!m_categories.contains(m_3ml.at(i).LB_3MDLB))
                m_categories << m_3ml.at(i).LB_3MDLB;
        // Set after the read has succeeded, so a failed read is tried again at the next search.
        m_b3MLAlreadyLoaded = true;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void THuaJiaShouFeiFrm::refilter()
{
    load3ML();
    // m_filtered holds positions in m_3ml, not items, so it has to be rebuilt whenever the
    // catalogue is loaded again; calling load3ML just before keeps the two in step.
    m_filtered = m_3ml.FilterCategories(m_categories, {}, Edit_3MLJianSuo->text());
    m_resultModel->reset();
    if (!m_filtered.isEmpty())
        StringGrid_3MLJianSuo->selectRow(0);
}

void THuaJiaShouFeiFrm::SouSuo(const QString &text)
{
    Edit_3MLJianSuo->setText(text);
    // setText produces no key event, so the search that eventFilter would start has to be started
    // here.
    refilter();
    showPopup(true);
}

void THuaJiaShouFeiFrm::showPopup(bool show)
{
    if (!show) {
        Popup_3ML->hide();
        return;
    }
    // The place is worked out at each showing, which lets resizeEvent move an open list simply by
    // calling showPopup(true) again.
    placeCataloguePopup(Popup_3ML, Edit_3MLJianSuo, this, 1000, 420);
    Popup_3ML->raise();
    Popup_3ML->show();
}

void THuaJiaShouFeiFrm::resizeEvent(QResizeEvent *e)
{
    GLO_ChuangKou_DuoKaiChuangKou::resizeEvent(e);
    if (Popup_3ML && Popup_3ML->isVisible())
        showPopup(true);
}

// Runs the search box by keyboard. A press does no more than note an Enter or move the selection;
// searching and picking wait for the release, when the box already holds the typed character.
bool THuaJiaShouFeiFrm::eventFilter(QObject *o, QEvent *e)
{
    // the list belongs to the search box: left behind it would lie over the lines and the
    // amounts (the result grid takes no focus, so picking in it keeps the box focused)
    if (o == Edit_3MLJianSuo && e->type() == QEvent::FocusOut && Popup_3ML)
        showPopup(false);
    // stock moves at the other desks meanwhile: the list is read again when the cashier comes
    // back to the search box
    if (o == Edit_3MLJianSuo && e->type() == QEvent::FocusIn)
        m_b3MLAlreadyLoaded = false;
    if (o != Edit_3MLJianSuo || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease))
        return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(o, e);
    const int key = static_cast<QKeyEvent *>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (e->type() == QEvent::KeyPress) {
        // Repeats of a held key are not noted. With the flag cleared on the first release handled,
        // holding Enter down picks or searches once.
        if (enter && !static_cast<QKeyEvent *>(e)->isAutoRepeat())
            m_enterPressedHere = true;
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && Popup_3ML->isVisible()) {
            stepCataloguePopup(StringGrid_3MLJianSuo, int(m_filtered.size()), key == Qt::Key_Down);
            // The arrow is consumed here because the box keeps the focus while the selection moves
            // in the list.
            return true;
        }
        // The press goes on to the box, which must insert the character before the release
        // searches for it.
        return false;
    }
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // the release of an Enter pressed elsewhere (the one that answered the quantity box)
        // lands here when the focus comes back: it must not open the list over the lines
        if (!m_enterPressedHere)
            return true;
        m_enterPressedHere = false;
        // Enter has two meanings: with results showing it takes the selected item, otherwise it
        // starts a search. An open but empty list therefore searches again.
        if (Popup_3ML->isVisible() && !m_filtered.isEmpty()) {
            showPopup(false);
            TianJiaShouFeiXiangMu();
            Edit_3MLJianSuo->selectAll();
            Edit_3MLJianSuo->setFocus();
        } else {
            refilter();
            showPopup(true);
        }
        return true;
    case Qt::Key_Escape:
        showPopup(false);
        return true;
    default:
        // Keys without text, such as Shift or Home, leave the box unchanged and need no search.
        // Backspace and Delete do change it and are named so they are let through whatever text
        // they carry.
        if (static_cast<QKeyEvent *>(e)->text().isEmpty() && key != Qt::Key_Backspace && key != Qt::Key_Delete)
            return false;
        refilter();
        showPopup(true);
        return false;
    }
}

// Each id comes from the database sequence and may throw; the callers ask inside their try blocks.
qint64 THuaJiaShouFeiFrm::nextLineId()
{
    return MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
}

// Takes the selected catalogue row into the draft: it asks for the quantity, checks it, looks up
// the special price and adds the line. A cancel, a refusal or an error before the add leaves the
// bill as it was.
void THuaJiaShouFeiFrm::TianJiaShouFeiXiangMu()
{
    // an item taken (or refused) closes the list, however it was taken
    showPopup(false);
    if (refuseWhenSaved())
        return;
    // The grid row is a position in m_filtered, which in turn gives the position in m_3ml. The
    // range test covers an empty result, where there is no current row.
    const int row = StringGrid_3MLJianSuo->currentIndex().row();
    if (row < 0 || row >= m_filtered.size())
        return;
    const T3MLItem item = m_3ml.at(m_filtered.at(row));
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Integer, TValue(item.MRYL), TValue(),
                                QStringLiteral("输入< %1 > 的收费数量,单位< %2 >").arg(item.MC.trimmed(), item.DW.trimmed()),
                                ps) != TzqkFunPack::mrOk)
        return;
    const qint64 sl = ps.val1.asInt64();
    const QString refusal = ChargeDraft::QuantityRefusal(sl, item.MC.trimmed());
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    try {
        const Decimal special = MyDataModule()->SanDaMulu_TeJiaHuoQuJinE(item.MLSN);
        // The new id is fetched while the arguments are evaluated, so if that throws,
        // AddCounterLine has not been entered.
        m_draft.AddCounterLine(item, nextLineId(), sl, special, true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    linesChanged();
    // linesChanged resets the model and selects the earlier row again, so the new last line has to
    // be selected after it.
    StringGrid_MingXiNeiRong->selectRow(m_draft.size() - 1);
    Edit_3MLJianSuo->selectAll();
    Edit_3MLJianSuo->setFocus();
}

// The barcode scan list edits the whole line table: it gets the current lines and, on OK,
// its returned list replaces them in its order, each line with a new id.
void THuaJiaShouFeiFrm::SaoMiaoTiaoMa()
{
    if (refuseWhenSaved())
        return;
    TSaoMiaoJieGuoList list;
    for (const ChargeLine &l : m_draft.Lines()) {
        _TSaoMiaoJieGuoRec r;
        r.MLSN = l.MLSN;
        r.MC = l.MC.trimmed();
        r.GG = l.GG.trimmed();
        r.DW = l.DW.trimmed();
        r.SL = l.SL;
        r.JJ = l.JJ;
        r.SJ_K1 = l.DJ_K1;
        r.SJ_K2 = l.DJ_K2;
        r.LB_3MDLB = l.LB_3MDLB.trimmed();
        r.YPSFJY = l.YPSFJY;
        r.YBLB = l.YBLB.trimmed();
        r.LBMC = l.LBMC.trimmed();
        r.SHIFOUTEJIA = l.SHIFOUTEJIA;
        list.append(r);
    }
    if (!TTiaoMaSaoMiaoFrm::SaoMiao(this, m_pUSD, list))
        return;
    // The new lines are collected here first and the draft is replaced once each of them has its
    // id, since any of the id requests can fail.
    QVector<ChargeLine> lines;
    try {
        for (const _TSaoMiaoJieGuoRec &r : list) {
            ChargeLine l;
            l.MINGXIJILUSN = nextLineId();
            l.MLSN = r.MLSN;
            l.MC = r.MC;
            l.GG = r.GG;
            l.DW = r.DW;
            l.SL = r.SL;
            l.JJ = r.JJ;
            l.DJ_K1 = r.SJ_K1;
            l.DJ_K2 = r.SJ_K2;
            // The line total is worked out from the returned quantity and price and not taken from
            // the list: 3 at 12.500 give 37.500, shown as 37.50.
            l.XJ_K2 = Decimal::fromInt(r.SL) * r.SJ_K2;
            l.SHIFOUTEJIA = r.SHIFOUTEJIA;
            l.LB_3MDLB = r.LB_3MDLB;
            l.LBMC = r.LBMC;
            l.YPSFJY = r.YPSFJY;
            l.YBLB = r.YBLB;
            lines.append(l);
        }
    } catch (const std::exception &e) {
        // no line id: the bill keeps the lines it had
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    m_draft.Clear();
    for (const ChargeLine &l : lines)
        m_draft.AppendLine(l);
    linesChanged();
}

// ---------------------------------------------------------------- lines and prices

int THuaJiaShouFeiFrm::currentRow() const
{
    const int row = StringGrid_MingXiNeiRong->currentIndex().row();
    if (row >= 0 && row < m_draft.size())
        return row;
    // With nothing selected the first line counts as current, so the single-line actions always
    // have a target while the bill has lines; -1 means it is empty.
    return m_draft.size() > 0 ? 0 : -1;
}

// Returns true when the caller must stop, and has then already shown the message.
bool THuaJiaShouFeiFrm::refuseWhenSaved()
{
    if (!m_draft.IsSaved())
        return false;
    TzqkFunPack::MessageBox_Error(ChargeDraft::kSavedRefusal);
    return true;
}

// Tests one right but may name another in the refusal. The restore buttons use this: they accept
// the member-price right, yet tell a user without it that the price-adjustment right is missing.
bool THuaJiaShouFeiFrm::hasRight(int right, int refusalRight) const
{
    if (m_pUSD.HasRight(right))
        return true;
    TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(refusalRight));
    return false;
}

// To be called after a change to the lines. The row is read before reset(), which loses the
// selection, and selected again if it still exists. The amounts start over from the new total, so
// a split or payment typed earlier is discarded.
void THuaJiaShouFeiFrm::linesChanged()
{
    const int row = StringGrid_MingXiNeiRong->currentIndex().row();
    m_linesModel->reset();
    if (row >= 0 && row < m_draft.size())
        StringGrid_MingXiNeiRong->selectRow(row);
    JiSuanHeJiJinE();
}

void THuaJiaShouFeiFrm::TiChuXiangMu()
{
    if (refuseWhenSaved())
        return;
    const int row = currentRow();
    // Lines from an order belong to it as a whole and stay. The test is needed here because the
    // removal button in the price panel remains enabled in order mode, unlike the menu entry.
    if (row < 0 || m_draft.Lines().at(row).YIZHUJILUSN >= 1)
        return;
    // A reference into the draft, good for the confirmation text; it must not be used after
    // RemoveLine.
    const ChargeLine &l = m_draft.Lines().at(row);
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认剔除该收费项目吗?\r\n名称: %1\r\n规格: %2\r\n单位: %3\r\n数量: %4\r\n小计: %5  元")
                .arg(l.MC, l.GG, l.DW)
                .arg(l.SL)
                .arg(l.XJ_K2.toString(2).rightJustified(6, QLatin1Char(' ')))) != TzqkFunPack::mrYes)
        return;
    m_draft.RemoveLine(row);
    linesChanged();
}

void THuaJiaShouFeiFrm::TiaoZhengShuLiang()
{
    const int row = currentRow();
    if (row < 0 || m_draft.IsSaved() || m_draft.Lines().at(row).YIZHUJILUSN >= 1)
        return;
    // A copy, so the name and unit stay valid whatever happens to the draft while the input box is
    // open.
    const ChargeLine l = m_draft.Lines().at(row);
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Integer, TValue(l.SL), TValue(),
                                QStringLiteral("输入< %1 > 的收费数量,单位< %2 >").arg(l.MC, l.DW), ps) != TzqkFunPack::mrOk)
        return;
    const QString refusal = ChargeDraft::QuantityRefusal(ps.val1.asInt64(), l.MC);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    m_draft.SetQuantity(row, ps.val1.asInt64());
    linesChanged();
}

void THuaJiaShouFeiFrm::DanGeZheKou(int percent)
{
    // The caption follows the slider even when there is no line to reprice.
    Label_DanGe->setText(QStringLiteral("原价%1%").arg(percent));
    if (m_draft.size() == 0 && !m_draft.IsSaved())
        return;
    // ApplyRatio returns an empty text on success and the reason otherwise. The slider reports
    // values while it is dragged, so one drag can bring several calls, each followed by a new
    // total.
    const QString refusal = m_draft.size() ? m_draft.ApplyRatio(currentRow(), percent) : QString();
    if (!refusal.isEmpty())
        TzqkFunPack::MessageBox_Error(refusal);
    else
        linesChanged();
}

void THuaJiaShouFeiFrm::PiLiangZheKou(int percent)
{
    Label_PiLiang->setText(QStringLiteral("原价%1%").arg(percent));
    if (m_draft.size() == 0)
        return;
    // Row -1 addresses the whole bill; RestoreListPrice uses the same convention.
    const QString refusal = m_draft.ApplyRatio(-1, percent);
    if (!refusal.isEmpty())
        TzqkFunPack::MessageBox_Error(refusal);
    else
        linesChanged();
}

void THuaJiaShouFeiFrm::DanGeHuiFuYuanJia()
{
    // Either right is enough. hasRight is reached only when the first is missing, so a user with
    // the adjustment right sees no message.
    if (!m_pUSD.HasRight(Right::ChargeAdjustPrice) && !hasRight(Right::ChargeMemberPrice, Right::ChargeAdjustPrice))
        return;
    if (m_draft.size() == 0)
        return;
    const QString refusal = m_draft.RestoreListPrice(currentRow());
    if (!refusal.isEmpty())
        TzqkFunPack::MessageBox_Error(refusal);
    linesChanged();
}

void THuaJiaShouFeiFrm::QuanBuHuiFuYuanJia()
{
    if (!m_pUSD.HasRight(Right::ChargeAdjustPrice) && !hasRight(Right::ChargeMemberPrice, Right::ChargeAdjustPrice))
        return;
    m_draft.RestoreListPrice(-1);
    linesChanged();
}

void THuaJiaShouFeiFrm::ShuRuZhiXingJia()
{
    // The tests run from left to right and stop at the first that fails, so the user sees at most
    // one message; an empty bill ends quietly.
    if (!hasRight(Right::ChargeAdjustPrice, Right::ChargeAdjustPrice) || refuseWhenSaved() || m_draft.size() == 0)
        return;
    const int row = currentRow();
    // Asked before the input box opens, so nobody types a price for a line that cannot take one.
    // SetTypedPrice then judges the amount itself.
    const QString pre = m_draft.TypedPriceRefusal(row);
    if (!pre.isEmpty()) {
        TzqkFunPack::MessageBox_Error(pre);
        return;
    }
    const ChargeLine l = m_draft.Lines().at(row);
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Float, TValue(l.DJ_K2), TValue(), QStringLiteral("输入< %1 > 的执行价格").arg(l.MC),
                                ps) != TzqkFunPack::mrOk)
        return;
    const QString refusal = m_draft.SetTypedPrice(row, ps.val1.asDecimal());
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    linesChanged();
}

void THuaJiaShouFeiFrm::ZhiXingHuiYuanJia()
{
    if (!hasRight(Right::ChargeMemberPrice, Right::ChargeMemberPrice))
        return;
    // No member, no lines or a saved bill all end without a message.
    if (m_memberType == kFeiHuiYuan || m_draft.size() == 0 || m_draft.IsSaved())
        return;
    m_draft.ApplyMemberRatio(m_memberRatio);
    linesChanged();
}

void THuaJiaShouFeiFrm::ShuRuZhengDanJinE()
{
    if (refuseWhenSaved() || m_draft.size() == 0)
        return;
    // What rules out a whole-bill amount is checked before the prompt; ApplyTargetTotal then
    // decides on the typed figure.
    const QString pre = m_draft.TargetTotalPrecheck();
    if (!pre.isEmpty()) {
        TzqkFunPack::MessageBox_Error(pre);
        return;
    }
    Decimal S, B;
    m_draft.TargetBasis(S, B);
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Float, TValue(S + B), TValue(), QStringLiteral("请直接输入优惠后的整单金额"), ps) !=
        TzqkFunPack::mrOk)
        return;
    const QString refusal = m_draft.ApplyTargetTotal(ps.val1.asDecimal());
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    linesChanged();
}

// ---------------------------------------------------------------- amounts

void THuaJiaShouFeiFrm::JiSuanHeJiJinE()
{
    // All four boxes are emptied first, so a bill without lines shows its placeholders and not an
    // old amount.
    for (QLineEdit *e : {Edit_JinE_ZongJinE, Edit_JinE_SanFangYingFu, Edit_JinE_GeRenYingFu, Edit_JinE_GeRenShiFu})
        e->clear();
    if (m_draft.size() == 0)
        return;
    // The patient is taken to owe and pay the whole until a split is typed: a total of 123.4 puts
    // 123.40 in three boxes. The outside payer's box stays empty, and saving reads that as zero.
    const QString total = m_draft.Total().toString(2);
    Edit_JinE_ZongJinE->setText(total);
    Edit_JinE_GeRenYingFu->setText(total);
    Edit_JinE_GeRenShiFu->setText(total);
}

void THuaJiaShouFeiFrm::personalSplitFromTotal()
{
    Edit_JinE_SanFangYingFu->setText(QStringLiteral("0.00"));
    Edit_JinE_GeRenYingFu->setText(Edit_JinE_ZongJinE->text());
    Edit_JinE_GeRenShiFu->setText(Edit_JinE_ZongJinE->text());
}

void THuaJiaShouFeiFrm::SanFangLeiXingChanged()
{
    // Index 0 means no outside payer, which sends the whole amount back to the patient. Choosing a
    // payer changes no amount; the split comes from typing the patient's share.
    if (ComboBox_JinE_SanFangLeiXing->currentIndex() == 0)
        personalSplitFromTotal();
}

void THuaJiaShouFeiFrm::GeRenYingFuEdited()
{
    // without an outside payer the patient owes the whole total, whatever is typed
    if (ComboBox_JinE_SanFangLeiXing->currentIndex() == 0) {
        personalSplitFromTotal();
        return;
    }
    // An empty or unreadable total counts as zero here.
    const Decimal total = Decimal::parse(Edit_JinE_ZongJinE->text().trimmed()).value_or(Decimal());
    const std::optional<Decimal> outside = ChargeDraft::OutsideFor(total, Edit_JinE_GeRenYingFu->text());
    // When the typed share gives no valid outside part, the box glows and the other two amounts
    // keep their last values.
    if (!outside) {
        TzqkFunPack::AppendGlowEffect(Edit_JinE_GeRenYingFu, 2);
        return;
    }
    Edit_JinE_SanFangYingFu->setText((*outside).toString(2));
    // The payment is proposed as total less outside part, not copied from the typed text: with a
    // total of 100.00 and an outside part of 70.00 it reads 30.00, even if "30" was typed.
    Edit_JinE_GeRenShiFu->setText((total - *outside).toString(2));
}

// Starts by putting back the non-member state at 100 percent, so a failed lookup or a person
// without membership cannot keep the previous member's ratio. Callers pass -1 to get just this
// reset.
void THuaJiaShouFeiFrm::XianShiHuiYuanXinXi(qint64 aac001)
{
    Label_HuiYuan->hide();
    m_memberType = kFeiHuiYuan;
    m_memberRatio = Decimal::fromInt(100);
    Button_HuiYuanJia->setText(m_memberCaption);
    if (aac001 <= 0)
        return;
    QString name, type;
    Decimal ratio;
    try {
        MyDataModule()->HuiYuan_HuoQuGeRenXinXi(aac001, name, type, ratio);
    } catch (const std::exception &) {
        return; // no member price; the bill is still priced at list price
    }
    if (type.isEmpty() || type == kFeiHuiYuan)
        return;
    Label_HuiYuan->setText(name);
    Label_HuiYuan->show();
    m_memberType = type;
    m_memberRatio = ratio;
    // Built from the stored caption, not from the button's current text, so ratios do not pile up.
    // A ratio of 95 becomes "95.00", padded to eight characters.
    Button_HuiYuanJia->setText(m_memberCaption + QStringLiteral(" --%1 %").arg(ratio.toString(2).rightJustified(8)));
}

// ---------------------------------------------------------------- person and modes

bool THuaJiaShouFeiFrm::IsOrderMode() const { return m_orderMode; }

// Clears the record number and the diagnosis code together with the visible texts, since neither
// code shows on screen and both go into the saved bill. Sex and doctor keep their selection.
void THuaJiaShouFeiFrm::clearPerson()
{
    m_patient = -1;
    Edit_XM->clear();
    Edit_MenZhenZhenDuan->clear();
    m_icd.clear();
}

// Changes the look of the window and the mode flag but not the draft; callers empty or fill the
// draft themselves. Disabling the person panel keeps the order's patient, doctor and diagnosis
// from being edited.
void THuaJiaShouFeiFrm::setMode(bool order)
{
    m_orderMode = order;
    Button_JiDong->setStyleSheet(order ? QString() : kCoral);
    Button_YiZhu->setStyleSheet(order ? kCoral : QString());
    StringGrid_MingXiNeiRong->setColumnHidden(0, !order);
    Layout_BingRenXinXi->setEnabled(!order);
    Tabs->setCurrentIndex(order ? 1 : 0);
    showPopup(false);
}

void THuaJiaShouFeiFrm::JiDongShouFeiClick()
{
    // The question is asked for unsaved lines alone; a saved bill is already in the database and
    // leaves the screen without one.
    if (m_draft.size() > 0 && !m_draft.IsSaved() &&
        TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("当前有收费项目未存盘,改变收费模式，未存盘数据会丢失?\r\n\r\n确认吗?")) != TzqkFunPack::mrYes)
        return;
    m_draft.Clear();
    linesChanged();
    clearPerson();
    setMode(false);
    Label_YiZhu->clear();
    TzqkFunPack::AppendGlowEffect(Layout_BingRenXinXi, 2);
    Edit_XM->setFocus();
    XianShiHuiYuanXinXi(-1);
}

void THuaJiaShouFeiFrm::YiZhuShouFeiClick()
{
    auto keep = [] {}; // a refusal leaves the bill and the mode as they were
    if (m_draft.size() > 0 && !m_draft.IsSaved() &&
        TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("本单已有收费项目了,一张医嘱单必须单独一张收费单。\r\n\r\n选择 <是> 则清空尚未存盘的已收费项目，"
                           "以重新选择医嘱单收费\r\n\r\n选择 <否> 放弃本次医嘱选择,保持收费单不变")) != TzqkFunPack::mrYes) {
        keep();
        return;
    }
    TzqkParam ps;
    // On OK the picker hands back the order in val1 and the patient in val3.
    if (TMyDataModule::ShowYiZhuXuanZeFrm(&m_pUSD, -1, ps, true) != TzqkFunPack::mrOk) {
        keep();
        return;
    }
    const qint64 order = ps.val1.asInt64();
    const qint64 patient = ps.val3.asInt64();
    try {
        THuaJiaShouFeiChaXun q(*MyDataModule());
        // The lines, the header and the patient are all read before the draft is cleared, so an
        // error in one of these reads leaves the current bill in place.
        const QVector<ChargeLine> lines = ChargeDraft::GroupOrderLines(q.YiZhuMingXi(order));
        if (lines.isEmpty()) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("你选择的医嘱单没有包含任何可收费项目,无法对该医嘱收费"));
            keep();
            return;
        }
        const TYiZhuTou head = q.YiZhuTou(order);
        const TPatientData pd = MyDataModule()->RenYuan_DuQuDangAn(patient, m_pUSD);
        m_draft.Clear();
        clearPerson();
        m_patient = patient;
        Edit_XM->setText(pd.aac003.asString().trimmed());
        // findText gives -1 for a text that is not in the list, and the first entry is then
        // selected.
        ComboBox_XB->setCurrentIndex(qMax(0, ComboBox_XB->findText(pd.xb.asString().trimmed())));
        Edit_MenZhenZhenDuan->setText(head.LINCHUANGZHENDUAN);
        m_icd = head.ICDBIANMA;
        // An order's writer who is missing from the list, for example because he is locked, leaves
        // the selection where it was. That does no harm to the saved bill, since Button_SaveClick
        // takes an order's doctor from its lines.
        for (int i = 0; i < ComboBox_YiShengXinXi->count(); ++i)
            if (ComboBox_YiShengXinXi->itemData(i).toList().value(0).toLongLong() == head.YIZHUZHESN)
                ComboBox_YiShengXinXi->setCurrentIndex(i);
        for (ChargeLine l : lines) {
            const Decimal special = MyDataModule()->SanDaMulu_TeJiaHuoQuJinE(l.MLSN);
            l.MINGXIJILUSN = nextLineId();
            // The order number on each line is what later marks the bill as an order charge and
            // blocks removing the line or changing its quantity.
            l.YIZHUJILUSN = order;
            l.YISHENGSN = head.YIZHUZHESN;
            l.KESHISN = head.DEPTSN;
            // the order's own prices stay; a special price only keeps the line from discounts
            l.SHIFOUTEJIA = special > Decimal();
            m_draft.AppendLine(l);
        }
        Label_YiZhu->setText(QStringLiteral("医嘱号 %1    医嘱者 %2    %3")
                                 .arg(order)
                                 .arg(head.YIZHUZHE, head.YIZHUSHIJIAN.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        keep();
        return;
    }
    linesChanged();
    setMode(true);
    // Comes after the draft is filled and only updates the member display and ratio; the member
    // price is applied when its button is pressed.
    XianShiHuiYuanXinXi(patient);
}

void THuaJiaShouFeiFrm::XuanZeRenYuan()
{
    // The old person goes before the picker opens, so cancelling leaves the panel empty, while the
    // lines stay on the bill.
    clearPerson();
    XianShiHuiYuanXinXi(-1);
    TzqkParam ps;
    ps.val2 = TValue(false);
    if (TMyDataModule::ShowCaseListBox(this, &m_pUSD, ps) != TzqkFunPack::mrOk)
        return;
    m_patient = ps.val1.asInt64();
    // setText does not emit textEdited, so the record number set just above survives; typing in
    // the box resets it to -1.
    Edit_XM->setText(ps.val2.asString().trimmed());
    ComboBox_XB->setCurrentIndex(qMax(0, ComboBox_XB->findText(ps.val4.asString().trimmed())));
    try {
        QString zd, icd;
        // Fills in the diagnosis when the patient has a log of today; otherwise the box stays
        // empty from clearPerson.
        if (THuaJiaShouFeiChaXun(*MyDataModule()).JinRiZhenDuan(m_patient, zd, icd)) {
            Edit_MenZhenZhenDuan->setText(zd);
            m_icd = icd;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // A newly chosen person starts with an empty bill, and no question is asked about the lines
    // already there.
    m_draft.Clear();
    linesChanged();
    XianShiHuiYuanXinXi(m_patient);
}

void THuaJiaShouFeiFrm::XuanZeZhenDuan()
{
    // Leaving the picker without OK clears the diagnosis and its code, which makes cancelling the
    // way to remove one.
    QString name, code;
    if (XuanZeYiBaoZhenDuan(this, &m_pUSD, name, code) == TzqkFunPack::mrOk) {
        Edit_MenZhenZhenDuan->setText(name);
        m_icd = code;
    } else {
        Edit_MenZhenZhenDuan->clear();
        m_icd.clear();
    }
}

// ---------------------------------------------------------------- saving and printing

void THuaJiaShouFeiFrm::Button_SaveClick()
{
    // a save reached by its key leaves the search box focused: the list must not cover the
    // lines through the confirmation and after it
    showPopup(false);
    if (m_draft.IsSaved()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个单据已存盘了,不能重复存盘"));
        return;
    }
    // Without lines or without a selected doctor the button does nothing and says nothing.
    if (m_draft.size() == 0 || ComboBox_YiShengXinXi->currentIndex() < 0)
        return;
    const bool noOutside = ComboBox_JinE_SanFangLeiXing->currentIndex() == 0;
    // With no outside payer the shares are written again from the draft, so what was left in the
    // boxes cannot reach the bill. The paid amount stays as typed, since paying less is allowed
    // and becomes a debt.
    if (noOutside) {
        Edit_JinE_SanFangYingFu->setText(QStringLiteral("0.0"));
        Edit_JinE_GeRenYingFu->setText(m_draft.Totals().K2.toString(2));
    }
    // An empty box is turned into zero before the check, so leaving the payment blank is read as
    // nothing paid.
    for (QLineEdit *e : {Edit_JinE_SanFangYingFu, Edit_JinE_GeRenYingFu, Edit_JinE_GeRenShiFu})
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("0.0"));
    const ChargeDraft::Check c = m_draft.CheckAmounts(noOutside, Edit_JinE_SanFangYingFu->text(),
                                                      Edit_JinE_GeRenYingFu->text(), Edit_JinE_GeRenShiFu->text());
    if (!c.refusal.isEmpty()) {
        // Check names the offending box by number: 0 is the outside share, 1 the patient's share,
        // and anything else the payment.
        QLineEdit *at = c.field == 0 ? Edit_JinE_SanFangYingFu : c.field == 1 ? Edit_JinE_GeRenYingFu : Edit_JinE_GeRenShiFu;
        TzqkFunPack::BaloonPopup(this, at, c.refusal, TPlacement::Right);
        TzqkFunPack::AppendGlowEffect(at, 2);
        at->setFocus();
        return;
    }
    const QString mode = ComboBox_YaoPinWeiCaiChuKu->currentText();
    // The confirmation is worded from c.amounts, the same values ShouFeiCunPan receives below, so
    // the cashier agrees to exactly what is stored.
    if (TzqkFunPack::MessageBox_Confirm(ChargeDraft::ConfirmText(m_draft.size(), c.amounts, mode)) !=
        TzqkFunPack::mrYes)
        return;

    TShouFeiCunPanShuRu in;
    // -1 for a typed name, which is a person without a record.
    in.BINGRENSN = m_patient;
    in.XM = Edit_XM->text().trimmed();
    in.XB = ComboBox_XB->currentText();
    in.FUKUAN_A1 = ComboBox_JinE_SanFangLeiXing->currentText();
    in.FUKUAN_A2 = ComboBox_JinE_GeRenFuKuanFangShi->currentText();
    const QVariantList doctor = ComboBox_YiShengXinXi->currentData().toList();
    const qint64 order = m_draft.Order();
    // Order lines carry their own doctor and department, and the first line speaks for the bill
    // because the lines come from one order. A counter bill uses the list, with -1 where a number
    // is missing.
    if (order > 0) {
        in.YISHENGSN = m_draft.Lines().first().YISHENGSN;
        in.KESHISN = m_draft.Lines().first().KESHISN;
    } else {
        in.YISHENGSN = doctor.value(0, -1).toLongLong();
        in.KESHISN = doctor.value(1, -1).toLongLong();
    }
    in.YAOPINCAILIAOCHUKU = mode;
    in.SHOUFEIFANGSHI = order > 0 ? QStringLiteral("医嘱收费") : QStringLiteral("机动收费");
    in.MENZHENZHENDUAN = Edit_MenZhenZhenDuan->text().trimmed();
    in.ICDBIANMA = m_icd.trimmed();
    TWuPinChuKuDict shortages;
    QString error;
    const qint64 djh = ShouFeiCunPan(m_pUSD, m_draft, c.amounts, in, order, shortages, error);
    // Done before the result is looked at, so the grid shows the stock feedback after a failure as
    // well as after a success; both branches reset the model to redraw it.
    m_draft.SetFeedback(shortages);
    // A number below 1 means the save failed. The draft gets no number, so the cashier can correct
    // the lines and save again.
    if (djh < 1) {
        m_linesModel->reset();
        TzqkFunPack::MessageBox_Error(QStringLiteral("存盘失败,返回的错误信息:\r\n%1").arg(error));
        return;
    }
    // From here IsSaved() holds, which refuses edits and a second save and allows printing.
    m_draft.SetBillNumber(djh);
    // Saving may have moved stock, so the next search reads the catalogue again.
    m_b3MLAlreadyLoaded = false;
    m_linesModel->reset();
    if (order > 0)
        TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message::FaSongXiaoXi(this, m_patient, order);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void THuaJiaShouFeiFrm::DaYinShouFeiDan()
{
    if (!m_draft.IsSaved()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("单据未存盘不能打印!"));
        return;
    }
    if (m_draft.size() == 0)
        return;
    // Printing is given the bill number and not the draft, so it needs a saved bill.
    ShouFeiDanDaYin(this, m_pUSD, m_draft.BillNumber());
}

void THuaJiaShouFeiFrm::SheJiDaYinMuBan()
{
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("门诊收费单")));
    if (!prn)
        return;
    prn->hide();
    prn->SheJiDaYinMuBan(&m_pUSD);
}

// One static shared by every window. Whoever provides the insurance link fills in the two
// functions through the returned reference; until both are set, YiBaoShuaKa tells the user to save
// as self-paid.
THuaJiaShouFeiFrm::TYiBaoJieSuan &THuaJiaShouFeiFrm::YiBaoJieSuanLauncher()
{
    static TYiBaoJieSuan launcher;
    return launcher;
}

// Saves the bill if needed, has the insurance link check it and then settle it. A failed check
// withdraws the bill at once; a failed settlement leaves the choice to the cashier.
void THuaJiaShouFeiFrm::YiBaoShuaKa()
{
    if (!hasRight(Right::InsuranceSettlement, Right::InsuranceSettlement) || m_draft.size() == 0)
        return;
    const TYiBaoJieSuan &yb = YiBaoJieSuanLauncher();
    if (!yb.jiaoYan || !yb.jieSuan) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("医保接口未启用,不能医保刷卡结算。请按自费收费存盘。"));
        return;
    }
    try {
        // In this mode the bill is charged without issuing the goods, so the stock is compared
        // here and a shortage is put to the cashier before the card is used.
        if (ComboBox_YaoPinWeiCaiChuKu->currentText() == QLatin1String("仅收费不出库")) {
            TWuPinChuKuDict requests = m_draft.IssueRequests();
            const QString shortage = MyDataModule()->WuPinChuKu_KuCunBuZuJianShi(m_pUSD, requests);
            if (shortage.toUpper() != QLatin1String("OK") &&
                TzqkFunPack::MessageBox_Confirm(QStringLiteral("本收费单对应药品库存不足，是否继续医保刷卡操作！\r\n") +
                                                shortage) != TzqkFunPack::mrYes)
                return;
        }
        if (!m_draft.IsSaved()) {
            // The save brings its own checks and confirmation and returns nothing, so IsSaved()
            // afterwards is how a refusal or a cancel is noticed.
            Button_SaveClick();
            if (!m_draft.IsSaved())
                return;
        }
        const qint64 bill = m_draft.BillNumber();
        QString error;
        if (!yb.jiaoYan(bill, error)) {
            QuXiaoCunPan(bill);
            TzqkFunPack::MessageBox_Error(error);
            return;
        }
        // Answering no keeps the bill saved although the settlement did not go through.
        if (!yb.jieSuan(this, m_pUSD, bill) &&
            TzqkFunPack::MessageBox_Confirm(QStringLiteral("医保结算失败,本次收费单取消存盘吗?")) == TzqkFunPack::mrYes)
            QuXiaoCunPan(bill);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// Withdraws the stored bill first and changes the draft after that succeeds. If the withdrawal
// fails, the number stays, so the window goes on showing the bill as saved, as the database has
// it.
void THuaJiaShouFeiFrm::QuXiaoCunPan(qint64 bill)
{
    // the bill goes as if it had never been saved; the lines stay for another way of paying
    if (!MyDataModule()->ShouFeiDan_CheXiaoShouFeiDan(m_pUSD, bill, QStringLiteral("医保刷卡结算未完成,取消存盘"),
                                                      false)) {
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
        return;
    }
    // Without a number the draft counts as unsaved again, so its lines can be changed and saved as
    // a new bill.
    m_draft.SetBillNumber(-1);
    m_linesModel->reset();
}

// Asks when there are unsaved lines. Refusing ignores the event and skips the base class; an
// accepted close destroys the window and its draft, because the constructor set WA_DeleteOnClose.
void THuaJiaShouFeiFrm::closeEvent(QCloseEvent *e)
{
    if (!m_draft.IsSaved() && m_draft.size() > 0 &&
        TzqkFunPack::MessageBox_Confirm(QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?")) !=
            TzqkFunPack::mrYes) {
        e->ignore();
        return;
    }
    GLO_ChuangKou_DuoKaiChuangKou::closeEvent(e);
}
