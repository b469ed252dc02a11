/*
 * Edits one outpatient order: the doctor searches the catalogue, adds items, adjusts doses,
 * grouping and prices, then saves. Lines live in m_model and the row widgets are rebuilt from it,
 * while edits in a row go straight back to the model by line or group number. AttachToData comes
 * first, as it supplies user, patient and order number. Structural and price changes pass through
 * afterStructureChange, which rebuilds rows, restores scrolling and refreshes totals. A read-only
 * flag in the model blocks searching, editing and saving. Templates, diagnoses and usage texts
 * come from menus filled when they open.
 */
#include "clinic/UFrame_YiZhuShuXie.h"
#include "widgets/T3MLResultModel.h"

#include "clinic/UYiZhuShuXieChaXun.h"
#include "core/UIniCfgDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "core/UGridColumns.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "data/fb/DataSetModel.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "widgets/UCataloguePopup.h"
#include "widgets/UPopupMenus.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>

#include <algorithm>

// Marks a patient without a member type. AttachToData puts it in place of a blank type, and the
// member price command compares against it, so the text must not be used as a real type.
const QString TFrame_YiZhuShuXie::FeiHuiYuan = QStringLiteral("(非会员)");

namespace {

// The constructor reads the local setting under this number and the check box's handler writes it,
// so both must keep using the one constant.
constexpr int kLocalSettingOnlyInStock = 40;
const char *const kLineMime = "application/x-clinic-yizhu-mingxi";
// newGroupChosen compares the combo's text with this same string, so item and test cannot drift
// apart when the wording changes.
const QString kNewGroup = QStringLiteral("新录入项目作为新的分组");

// A name label: drag it onto another line's name to reorder or merge.
class TMingChengLabel : public QLabel {
public:
    TMingChengLabel(const QString &text, qint64 id, TYiZhuShuXieModel &model,
                    std::function<void(qint64, qint64)> onDrop, QWidget *parent)
        : QLabel(text, parent), m_id(id), m_model(model), m_onDrop(std::move(onDrop))
    {
        setAcceptDrops(true);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Remembers where the button went down, so that mouseMoveEvent can measure the distance
        // from there.
        m_press = e->position().toPoint();
        QLabel::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // Only a left-button move beyond the platform's drag distance starts a drag; without the
        // threshold a slightly shaky click would become one.
        if (!(e->buttons() & Qt::LeftButton) ||
            (e->position().toPoint() - m_press).manhattanLength() < QApplication::startDragDistance())
            return;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        // The line's number travels as decimal text, which dragEnterEvent and dropEvent turn back
        // with toLongLong.
        mime->setData(kLineMime, QByteArray::number(m_id));
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        // only a label of this window, of a line the target's kind accepts
        auto *src = qobject_cast<QWidget *>(e->source());
        // source() is null for a drag coming from another application, and the window test turns
        // away a second order window whose line numbers this model does not hold.
        if (src && src->window() == window() && e->mimeData()->hasFormat(kLineMime) &&
            m_model.CanDrop(e->mimeData()->data(kLineMime).toLongLong(), m_id))
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent *e) override
    {
        // The number is read now, because the event and its data are gone by the time the queued
        // call runs. That call holds copies of the callback and both ids and is bound to the
        // window, so it does not need this label.
        const qint64 dragged = e->mimeData()->data(kLineMime).toLongLong();
        e->acceptProposedAction();
        // the rebuild destroys this label: finish the event first
        QMetaObject::invokeMethod(
            parentWidget()->window(), [f = m_onDrop, dragged, id = m_id] { f(dragged, id); }, Qt::QueuedConnection);
    }

private:
    qint64 m_id;
    TYiZhuShuXieModel &m_model;
    std::function<void(qint64, qint64)> m_onDrop;
    QPoint m_press;
};

QToolButton *linkButton(const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

// The value is clamped before it is shown, so a stored 0 in a 1 to 8 box appears as 1. The callers
// connect their handlers only afterwards, so building a row triggers none of them.
QSpinBox *numberBox(int lo, int hi, int value, const QString &hint, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setRange(lo, hi);
    s->setValue(qBound(lo, value, hi));
    s->setToolTip(hint);
    s->setAlignment(Qt::AlignRight);
    s->setFixedWidth(64);
    return s;
}

// Being editable, the box shows `current` even when it is not among the items, so an order's own
// wording survives a change of the presets.
QComboBox *editableCombo(const QStringList &items, const QString &current, QWidget *parent, int width = 150)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentText(current);
    c->setMinimumWidth(width);
    return c;
}

} // namespace

// ---------------------------------------------------------------- creation

TFrame_YiZhuShuXie::TFrame_YiZhuShuXie(QWidget *Owner)
    : QWidget(Owner), m_model([] { return MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02")); })
{
    m_HuiYuanLeiXingHao = FeiHuiYuan;
    // buildUi must come first: buildXiaoLeiBie puts its boxes into the grid made there, and the
    // later steps use its check box and time fields.
    buildUi();
    buildMenus();
    buildXiaoLeiBie();
    // Blocks the toggled handler while the stored value is shown; otherwise opening the window
    // would write the setting straight back.
    const QSignalBlocker quiet(CheckBox_ZhiXianShiYouKuCunYaoCai);
    if (IniCfgDataModule)
        CheckBox_ZhiXianShiYouKuCunYaoCai->setChecked(
            IniCfgDataModule->ReadParamEntryInteger(kLocalSettingOnlyInStock).asInteger() != 0);
    // The database server's clock gives the default order time, not the workstation's. loadHeader
    // replaces it when a stored order has a valid time of its own.
    try {
        const QDateTime now = MyDataModule()->DBExecProc_GetDBServerDateTime();
        DateEdit_YiZhuShiJian_RiQi->setDate(now.date());
        TimeEdit_YiZHuShiJian_ShiJian->setTime(now.time());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

TFrame_YiZhuShuXie::~TFrame_YiZhuShuXie() = default;

void TFrame_YiZhuShuXie::buildUi()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    col->addWidget(buildTitle());
    Label_JieGuo = new QLabel(QStringLiteral("已开医嘱:"), this);
    Label_JieGuo->setStyleSheet(QStringLiteral("color:#1f4e9c;"));
    col->addWidget(Label_JieGuo);
    VertScrollBox1 = new QScrollArea(this);
    VertScrollBox1->setWidgetResizable(true);
    FlowLayout_YiZhuMingXi = new QWidget;
    // A placeholder that keeps the scroll area filled until BuildRectanglesFromMemTable puts in
    // the first real rows.
    new QVBoxLayout(FlowLayout_YiZhuMingXi);
    VertScrollBox1->setWidget(FlowLayout_YiZhuMingXi);
    col->addWidget(VertScrollBox1, 1);

    // the catalogue popup floats over the rows, under the search box
    m_resultModel = new T3MLResultModel(m_3ml, m_filtered, this);
    // The model shows the catalogue m_3ml through m_filtered, a list of indexes into it. Whoever
    // changes that list must call reset() on the model afterwards.
    const CataloguePopup popup = makeCataloguePopup(this, m_resultModel);
    Popup_3ML = popup.frame;
    StringGrid_3MLJianSuo = popup.grid;
    auto *pl = popup.layout;
    // every column as wide as its caption and the found items need, so no price is cut
    TGridColumns::KeepFitted(StringGrid_3MLJianSuo);
    // Sorting goes through sortResults, so column and direction are remembered and refilter can
    // apply them to the next search.
    m_resultModel->sorter = [this](int column, Qt::SortOrder order) { sortResults(column, order); };
    StringGrid_3MLJianSuo->horizontalHeader()->setSectionsClickable(true);
    StringGrid_3MLJianSuo->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 shows no sort arrow, matching the catalogue order in which the results first
    // appear.
    StringGrid_3MLJianSuo->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(StringGrid_3MLJianSuo->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { TzqkFunPack::OrderByFieldOnGridTitleClick(StringGrid_3MLJianSuo, c); });
    // the sub-category boxes: a click narrows the results to the checked sub-categories
    auto *bar = new QHBoxLayout;
    CheckBox_XiaoLeiBieShaiXuan = new QCheckBox(QStringLiteral("显示小类别筛选药品"), Popup_3ML);
    CheckBox_XiaoLeiBieShaiXuan->setChecked(true);
    // The controls in the popup take no focus, so the cursor stays in the search box and the arrow
    // and Enter keys go on working after a click on them.
    CheckBox_XiaoLeiBieShaiXuan->setFocusPolicy(Qt::NoFocus);
    auto *cancelBoxes = new QToolButton(Popup_3ML);
    cancelBoxes->setText(QStringLiteral("取消筛选"));
    cancelBoxes->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(CheckBox_XiaoLeiBieShaiXuan);
    bar->addStretch(1);
    bar->addWidget(cancelBoxes);
    pl->addLayout(bar);
    auto *bottom = new QScrollArea(Popup_3ML);
    bottom->setWidgetResizable(true);
    bottom->setFrameShape(QFrame::NoFrame);
    bottom->setFocusPolicy(Qt::NoFocus);
    GridLayout_3MMX_ZIDING_LB = new QWidget;
    auto *boxes = new QGridLayout(GridLayout_3MMX_ZIDING_LB);
    boxes->setContentsMargins(2, 2, 2, 2);
    boxes->setSpacing(0);
    boxes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bottom->setWidget(GridLayout_3MMX_ZIDING_LB);
    // Three rows of 25 pixel boxes; showXiaoLeiBie animates back to this same 75.
    bottom->setFixedHeight(75);
    Rectangle_3ML_Bottom = bottom;
    pl->addWidget(Rectangle_3ML_Bottom);
    // A double click takes the same path as Enter in the search box; the click has already made
    // the row current.
    connect(StringGrid_3MLJianSuo, &QTableView::doubleClicked, this, [this] { AppendCatalogItemToMemTable(); });
    connect(CheckBox_XiaoLeiBieShaiXuan, &QCheckBox::toggled, this, &TFrame_YiZhuShuXie::showXiaoLeiBie);
    connect(cancelBoxes, &QToolButton::clicked, this, &TFrame_YiZhuShuXie::CornerButton_QuXiaoXiaoLeiShaiXuanClick);

    // the common order items the doctor may apply with a double click
    CalloutRectangle_ChangYongYiZhu = new QFrame(this);
    CalloutRectangle_ChangYongYiZhu->setFrameShape(QFrame::StyledPanel);
    CalloutRectangle_ChangYongYiZhu->setAutoFillBackground(true);
    auto *cyl = new QVBoxLayout(CalloutRectangle_ChangYongYiZhu);
    auto *cyt = new QHBoxLayout;
    cyt->addWidget(new QLabel(QStringLiteral("我的常用医嘱条目(双击套用)"), CalloutRectangle_ChangYongYiZhu), 1);
    auto *closeCommon = new QPushButton(QStringLiteral("关闭显示"), CalloutRectangle_ChangYongYiZhu);
    cyt->addWidget(closeCommon);
    cyl->addLayout(cyt);
    m_changYong = new fb::DataSetModel(this);
    StringGrid_ChangYongYiZhu = new QTableView(CalloutRectangle_ChangYongYiZhu);
    StringGrid_ChangYongYiZhu->setModel(m_changYong);
    StringGrid_ChangYongYiZhu->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_ChangYongYiZhu->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid_ChangYongYiZhu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_ChangYongYiZhu->verticalHeader()->hide();
    StringGrid_ChangYongYiZhu->horizontalHeader()->setStretchLastSection(true);
    cyl->addWidget(StringGrid_ChangYongYiZhu);
    CalloutRectangle_ChangYongYiZhu->resize(560, 300);
    CalloutRectangle_ChangYongYiZhu->hide();
    connect(closeCommon, &QPushButton::clicked, this, &TFrame_YiZhuShuXie::MenuItem_ChangYongYiZhuClick);
    // The number comes from a column that is hidden in the grid but still present in the data set.
    connect(StringGrid_ChangYongYiZhu, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            ApplyYanFangOrChangYongYiZhu(m_changYong->dataSet().value(i.row(), "LIUSHUISN").toLongLong());
    });

    // the usage advice callout
    CalloutRectangle_YongYaoYiZhu = new QFrame(this);
    CalloutRectangle_YongYaoYiZhu->setFrameShape(QFrame::StyledPanel);
    CalloutRectangle_YongYaoYiZhu->setAutoFillBackground(true);
    auto *cl = new QVBoxLayout(CalloutRectangle_YongYaoYiZhu);
    auto *ct = new QHBoxLayout;
    ct->addWidget(new QLabel(QStringLiteral("本单用药医嘱(注意事项)"), CalloutRectangle_YongYaoYiZhu), 1);
    auto *quick = new QPushButton(QStringLiteral("快选"), CalloutRectangle_YongYaoYiZhu);
    auto *closeAdvice = new QPushButton(QStringLiteral("关闭显示"), CalloutRectangle_YongYaoYiZhu);
    ct->addWidget(quick);
    ct->addWidget(closeAdvice);
    cl->addLayout(ct);
    Memo_YongYaoYiZhu = new QPlainTextEdit(CalloutRectangle_YongYaoYiZhu);
    cl->addWidget(Memo_YongYaoYiZhu);
    CalloutRectangle_YongYaoYiZhu->resize(420, 200);
    CalloutRectangle_YongYaoYiZhu->hide();
    connect(closeAdvice, &QPushButton::clicked, CalloutRectangle_YongYaoYiZhu, &QWidget::hide);
    connect(quick, &QPushButton::clicked, this, [this, quick] {
        if (!m_pUSD)
            return;
        QMenu menu(this);
        // The data set is handed over by address and stays alive until exec() returns, as does the
        // menu itself. Reading it on each click picks up presets changed in the meantime.
        const fb::DataSet ds = TYiZhuShuXieChaXun{*MyDataModule(), m_pUSD->UserSN}.YuShe(QStringLiteral("用药医嘱"));
        CreateBingLiNeiRongYuShePopupMenu(
            &menu, nullptr, &ds,
            [this](QAction *a) { Memo_YongYaoYiZhu->appendPlainText(QStringLiteral("  ") + a->text()); },
            QStringLiteral("用药医嘱"), m_CurrentPatientData.aac003.asString().trimmed(), m_pUSD);
        menu.exec(quick->mapToGlobal(QPoint(0, quick->height())));
    });

    // the recipe information callout
    CalloutRectangle_YanFangXinXi = new QFrame(this);
    CalloutRectangle_YanFangXinXi->setFrameShape(QFrame::StyledPanel);
    CalloutRectangle_YanFangXinXi->setAutoFillBackground(true);
    auto *yl = new QVBoxLayout(CalloutRectangle_YanFangXinXi);
    yl->addWidget(new QLabel(QStringLiteral("本次选用验方的信息"), CalloutRectangle_YanFangXinXi));
    Edit_YanFangXinXi_MIngCheng = new QLineEdit(CalloutRectangle_YanFangXinXi);
    Edit_YanFangXinXi_MIngCheng->setReadOnly(true);
    yl->addWidget(Edit_YanFangXinXi_MIngCheng);
    Memo_YanFangXinXi_ShuoMing = new QPlainTextEdit(CalloutRectangle_YanFangXinXi);
    Memo_YanFangXinXi_ShuoMing->setReadOnly(true);
    yl->addWidget(Memo_YanFangXinXi_ShuoMing);
    auto *closeInfo = new QPushButton(QStringLiteral("关闭显示"), CalloutRectangle_YanFangXinXi);
    yl->addWidget(closeInfo, 0, Qt::AlignRight);
    CalloutRectangle_YanFangXinXi->resize(380, 220);
    CalloutRectangle_YanFangXinXi->hide();
    connect(closeInfo, &QPushButton::clicked, CalloutRectangle_YanFangXinXi, &QWidget::hide);
}

QWidget *TFrame_YiZhuShuXie::buildTitle()
{
    Layout_Title = new QWidget(this);
    auto *g = new QVBoxLayout(Layout_Title);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(3);

    auto *row1 = new QHBoxLayout;
    // The button ids are the positions in the list below. checkedKind and SetKind translate ids
    // with lists of their own, so all three must keep the same kinds in the same order.
    m_kinds = new QButtonGroup(this);
    // the radio buttons in the doctor's order: single drugs, herbs, grouped drugs, treatments, ...
    const QStringList order = {"单药", "草药", "组药", "诊疗", "检查", "检验"};
    for (int i = 0; i < order.size(); ++i) {
        auto *r = new QRadioButton(order[i], Layout_Title);
        m_kinds->addButton(r, i);
        row1->addWidget(r);
    }
    m_kinds->button(0)->setChecked(true);
    row1->addSpacing(12);
    row1->addWidget(new QLabel(QStringLiteral("检索录入医嘱项目"), Layout_Title));
    Edit_3MLJianSuo = new QLineEdit(Layout_Title);
    Edit_3MLJianSuo->setPlaceholderText(QStringLiteral("输入完按回车键选择"));
    Edit_3MLJianSuo->setMinimumWidth(220);
    // Sends the box's key presses through eventFilter, which handles Up, Down, Enter and Escape
    // for the popup.
    Edit_3MLJianSuo->installEventFilter(this);
    row1->addWidget(Edit_3MLJianSuo, 1);
    ComboBox_ZuYao_ZhenLiao = new QComboBox(Layout_Title);
    // Item 0, appending to the last group, is the default to which AppendCatalogItemToMemTable
    // returns after each added item.
    ComboBox_ZuYao_ZhenLiao->addItems({QStringLiteral("新录入项目追加到上一组"), kNewGroup});
    ComboBox_ZuYao_ZhenLiao->hide();
    row1->addWidget(ComboBox_ZuYao_ZhenLiao);
    CheckBox_ZhiXianShiYouKuCunYaoCai = new QCheckBox(QStringLiteral("药品、卫材等只显示有库存量的品目"), Layout_Title);
    row1->addWidget(CheckBox_ZhiXianShiYouKuCunYaoCai);
    g->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("临床诊断"), Layout_Title));
    Edit_LinChuangZhenDuan = new QLineEdit(Layout_Title);
    Edit_LinChuangZhenDuan->setPlaceholderText(QStringLiteral("选填"));
    Edit_LinChuangZhenDuan->setMaxLength(500);
    row2->addWidget(Edit_LinChuangZhenDuan, 1);
    auto *diag = new QToolButton(Layout_Title);
    diag->setText(QStringLiteral("▼"));
    diag->setToolTip(QStringLiteral("选择一个预设的诊断"));
    row2->addWidget(diag);
    row2->addWidget(new QLabel(QStringLiteral("处方类型"), Layout_Title));
    ComboBox_YongYaoLeiXing = new QComboBox(Layout_Title);
    ComboBox_YongYaoLeiXing->addItems({"普通处方", "急诊处方", "儿科处方", "毒麻处方", "精二处方"});
    row2->addWidget(ComboBox_YongYaoLeiXing);
    row2->addWidget(new QLabel(QStringLiteral("医嘱时间"), Layout_Title));
    DateEdit_YiZhuShiJian_RiQi = new QDateEdit(Layout_Title);
    DateEdit_YiZhuShiJian_RiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_YiZhuShiJian_RiQi->setCalendarPopup(true);
    TimeEdit_YiZHuShiJian_ShiJian = new QTimeEdit(Layout_Title);
    TimeEdit_YiZHuShiJian_ShiJian->setDisplayFormat(QStringLiteral("HH:mm"));
    row2->addWidget(DateEdit_YiZhuShiJian_RiQi);
    row2->addWidget(TimeEdit_YiZHuShiJian_ShiJian);
    Button_DiaoYanFang = new QPushButton(QStringLiteral("套用处方"), Layout_Title);
    Button_DiaoYanFang->setToolTip(QStringLiteral("调用验方和常用医嘱"));
    Button_YongYaoYiZhu = new QPushButton(QStringLiteral("用药医嘱"), Layout_Title);
    Button_YongYaoYiZhu->setToolTip(QStringLiteral("告知用药注意事项"));
    Button_JianChaKuCun = new QPushButton(QStringLiteral("检视库存余量"), Layout_Title);
    Button_JianChaKuCun->setToolTip(QStringLiteral("检查医嘱开具的药材是否有足够的库存量"));
    Button_HeJia = new QPushButton(QStringLiteral("核价"), Layout_Title);
    Button_HeJia->setToolTip(QStringLiteral("对医嘱总计价格进行调整"));
    for (QPushButton *b : {Button_DiaoYanFang, Button_YongYaoYiZhu, Button_JianChaKuCun, Button_HeJia})
        row2->addWidget(b);
    g->addLayout(row2);

    // The popup closes because its results were filtered for the previous kind. The group choice
    // appears for the four kinds whose lines may be gathered in chosen groups; single drugs and
    // herbs do not offer it.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int) {
        showPopup(false);
        const QString k = checkedKind();
        ComboBox_ZuYao_ZhenLiao->setVisible(k == "组药" || k == "诊疗" || k == "检查" || k == "检验");
    });
    // textEdited fires for typing only, not for setText. SearchCatalogue therefore has to refilter
    // and open the popup itself.
    connect(Edit_3MLJianSuo, &QLineEdit::textEdited, this, [this] {
        refilter();
        showPopup(true);
    });
    connect(CheckBox_ZhiXianShiYouKuCunYaoCai, &QCheckBox::toggled, this, [this](bool on) {
        // Only marks the loaded catalogue as outdated; the next refilter fetches it again with the
        // new stock condition.
        m_b3MLAlreadyLoaded = false;
        CheckBox_ZhiXianShiYouKuCunYaoCai->setStyleSheet(on ? QStringLiteral("color:#7FFF00;") : QString());
        if (IniCfgDataModule) {
            IniCfgDataModule->WriteParamEntryInteger(kLocalSettingOnlyInStock, on ? 1 : 0);
            IniCfgDataModule->FlushAndClose();
        }
    });
    connect(Button_JianChaKuCun, &QPushButton::clicked, this, &TFrame_YiZhuShuXie::Button_JianChaKuCunClick);
    connect(Button_HeJia, &QPushButton::clicked, this, &TFrame_YiZhuShuXie::Button_HeJiaClick);
    connect(Button_DiaoYanFang, &QPushButton::clicked, this, &TFrame_YiZhuShuXie::openTemplateMenu);
    connect(Button_YongYaoYiZhu, &QPushButton::clicked, this, [this] {
        // The button toggles the callout. Its place is worked out on each click, so it follows a
        // resized window, and raise() keeps it above the rows.
        CalloutRectangle_YongYaoYiZhu->setVisible(!CalloutRectangle_YongYaoYiZhu->isVisible());
        CalloutRectangle_YongYaoYiZhu->move(width() - CalloutRectangle_YongYaoYiZhu->width() - 8,
                                            Layout_Title->height() + 4);
        CalloutRectangle_YongYaoYiZhu->raise();
    });
    connect(diag, &QToolButton::clicked, this, [this, diag] { openDiagnosisMenu(diag); });
    return Layout_Title;
}

void TFrame_YiZhuShuXie::buildMenus()
{
    PopupMenu_JiaGeTiaoZheng = new QMenu(this);
    auto *sliderBox = new QWidget(PopupMenu_JiaGeTiaoZheng);
    auto *sl = new QVBoxLayout(sliderBox);
    sl->addWidget(new QLabel(QStringLiteral("当前医嘱价格调整比例（包括自备项目）"), sliderBox));
    auto *sr = new QHBoxLayout;
    TrackBar_PiLiangKouBiLi = new QSlider(Qt::Horizontal, sliderBox);
    // Percent of the list price, from 1 to 200. The start value of 100 is set before the signal is
    // connected, so building the menu reprices nothing.
    TrackBar_PiLiangKouBiLi->setRange(1, 200);
    TrackBar_PiLiangKouBiLi->setValue(100);
    Label_PiLiangZheKouBiLi = new QLabel(QStringLiteral("原价 100%"), sliderBox);
    sr->addWidget(TrackBar_PiLiangKouBiLi, 1);
    sr->addWidget(Label_PiLiangZheKouBiLi);
    sl->addLayout(sr);
    auto *wa = new QWidgetAction(PopupMenu_JiaGeTiaoZheng);
    wa->setDefaultWidget(sliderBox);
    PopupMenu_JiaGeTiaoZheng->addAction(wa);
    PopupMenu_JiaGeTiaoZheng->addAction(QStringLiteral("直接输入优惠后的整单收费总金额(不计自备)"), this,
                                        &TFrame_YiZhuShuXie::MenuItem_TiaoJia_ShuRuZongJinEClick);
    PopupMenu_JiaGeTiaoZheng->addAction(QStringLiteral("所有项目恢复原价"), this,
                                        &TFrame_YiZhuShuXie::MenuItem_HuiFuYuanJiaClick);
    // Kept in a member because AttachToData writes the patient's member ratio into the caption.
    MenuItem_TiaoJia_ZhiXingHuiYuanJia = PopupMenu_JiaGeTiaoZheng->addAction(
        QStringLiteral("执行会员价"), this, &TFrame_YiZhuShuXie::MenuItem_TiaoJia_ZhiXingHuiYuanJiaClick);
    connect(TrackBar_PiLiangKouBiLi, &QSlider::valueChanged, this,
            &TFrame_YiZhuShuXie::TrackBar_PiLiangKouBiLiTracking);
}

// ---------------------------------------------------------------- attaching

void TFrame_YiZhuShuXie::AttachToData(const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizujilusn,
                                      bool liulanmoshi, const QString &huiyuanleixinghao)
{
    // Only the address is kept, so the caller's user data must outlive this widget's use of it.
    m_pUSD = &usd;
    m_CurrentPatientData = pd;
    // Blank member types become FeiHuiYuan, which leaves the tests further down a single value to
    // compare with.
    m_HuiYuanLeiXingHao = huiyuanleixinghao.trimmed().isEmpty() ? FeiHuiYuan : huiyuanleixinghao.trimmed();
    TMyDataModule &dm = *MyDataModule();
    try {
        // The ratio is read only for members. MenuItem_TiaoJia_ZhiXingHuiYuanJiaClick makes the
        // same comparison before using it, so a stale ratio from an earlier member is not applied.
        if (m_HuiYuanLeiXingHao != FeiHuiYuan) {
            QString name, code;
            Decimal ratio;
            dm.HuiYuan_HuoQuGeRenXinXi(pd.aac001.asInt64(), name, code, ratio);
            m_huiYuanBiLi = ratio;
            // The ratio is padded to eight characters, so one of five characters, such as 95.00,
            // gets three leading spaces.
            MenuItem_TiaoJia_ZhiXingHuiYuanJia->setText(
                QStringLiteral("执行会员价 --%1 %").arg(ratio.toString(2).rightJustified(8, QLatin1Char(' '))));
        }
        // Column 6 of the results is shown only to users with the right to see purchase prices; it
        // is set again on each attach because the user may differ.
        StringGrid_3MLJianSuo->setColumnHidden(6, !usd.HasRight(Right::OrderShowPurchasePrice));
        CalloutRectangle_YongYaoYiZhu->hide();
        ComboBox_ZuYao_ZhenLiao->hide();
        // The caller's wish for viewing is only ever tightened: a charged order turns it on, and
        // nothing turns it off.
        bool ro = liulanmoshi;
        if (yizujilusn > 0 && dm.MenZhenYiZhu_YiShouFei(yizujilusn))
            ro = true; // a charged order can only be viewed
        // A new order draws its number from the sequence at once, so lines and save use the final
        // number from the beginning. A number drawn for an order that is never saved stays unused.
        if (yizujilusn < 1) {
            m_model.StartNew(dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_MZYZ_SN")));
        } else {
            m_model.SetYiZhuJiLuSN(yizujilusn);
            m_model.LoadLines(dm.MenZhenYiZhu_DuQuMingXi(false, yizujilusn, false, false, false, true), false);
            loadHeader(yizujilusn);
        }
        // Comes after loading, which works on the model regardless of the mode, and before the
        // rows are built, because they take their enabled state and hidden links from it.
        SetBrowseMode(ro);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        // After a failed load the order may be incomplete. Read-only mode makes SaveMemTableToDB
        // return early, so such a state cannot overwrite the stored order.
        SetBrowseMode(true);
    }
    // Outside the try block, so that after a failure too the rows and the totals show what the
    // model really holds.
    BuildRectanglesFromMemTable();
    ScanRectangleDataToMemTable();
}

// The model's flag is what the editing commands test; disabling the widgets only makes it visible.
// Some links in the rows are hidden while the rows are built, so a change of mode has to be
// followed by a rebuild.
void TFrame_YiZhuShuXie::SetBrowseMode(bool ro)
{
    m_model.SetReadOnly(ro);
    Layout_Title->setEnabled(!ro);
    FlowLayout_YiZhuMingXi->setEnabled(!ro);
    TrackBar_PiLiangKouBiLi->setEnabled(!ro && m_pUSD && m_pUSD->HasRight(Right::OrderAdjustPrice));
    if (ro)
        showPopup(false);
}

void TFrame_YiZhuShuXie::loadHeader(qint64 yizujilusn)
{
    const fb::DataSet h = MyDataModule()->MenZhenYiZhu_DuQuTouXinXi(yizujilusn);
    // An order without a header row leaves the fields as they are instead of blanking them.
    if (h.rowCount() == 0)
        return;
    // findText gives -1 for a type that is not in the list, and the combo then shows no selection.
    // SaveMemTableToDB handles that case.
    ComboBox_YongYaoLeiXing->setCurrentIndex(
        ComboBox_YongYaoLeiXing->findText(h.value(0, "YONGYAOLEIXING").toString().trimmed()));
    Edit_LinChuangZhenDuan->setText(h.value(0, "LINCHUANGZHENDUAN").toString().trimmed());
    // The diagnosis code travels as a property of the text field. Code that sets the text must set
    // or clear the property as well, or the order is saved with a code that belongs to another
    // diagnosis.
    Edit_LinChuangZhenDuan->setProperty("TagString", h.value(0, "ICDBIANMA").toString().trimmed());
    Memo_YongYaoYiZhu->setPlainText(h.value(0, "YONGYAOYIZHU").toString().trimmed());
    const QDateTime t = h.value(0, "YIZHUSHIJIAN").toDateTime();
    // Without a valid stored time the fields keep the server time the constructor put there.
    if (t.isValid()) {
        DateEdit_YiZhuShiJian_RiQi->setDate(t.date());
        TimeEdit_YiZHuShiJian_ShiJian->setTime(t.time());
    }
}

// ---------------------------------------------------------------- saving

qint64 TFrame_YiZhuShuXie::SaveMemTableToDB(bool bPushToBacklog, bool *saved)
{
    // Set before the first return, so a read-only order or a missing user is reported as not
    // saved.
    if (saved)
        *saved = false;
    // The returned number is the same whether or not anything was written; callers that need to
    // know must pass `saved`.
    if (m_model.IsReadOnly() || !m_pUSD)
        return m_model.YiZhuJiLuSN();
    // Normalises the lines before ToSaveList reads them below, so what is stored agrees with the
    // totals on screen.
    ScanRectangleDataToMemTable();
    // a stored type none of the five items keeps nothing: the first item is taken
    const QString leixing = ComboBox_YongYaoLeiXing->currentIndex() < 0 ? ComboBox_YongYaoLeiXing->itemText(0)
                                                                        : ComboBox_YongYaoLeiXing->currentText();
    const QString zhaiyao = QStringLiteral("姓名:") + m_CurrentPatientData.aac003.asString().trimmed() +
                            QStringLiteral("  性别:") + m_CurrentPatientData.xb.asString().trimmed() +
                            QStringLiteral("  医嘱书写");
    // Only trailing white space is cut. The quick-pick menu indents its lines with two spaces, and
    // trimming both ends would remove that from the first line alone.
    QString yongyaoyizhu = Memo_YongYaoYiZhu->toPlainText();
    while (!yongyaoyizhu.isEmpty() && yongyaoyizhu.back().isSpace())
        yongyaoyizhu.chop(1);
    TMyDataModule &dm = *MyDataModule();
    // Date and time come from two fields. Each is wrapped in a full date-time, the midnight and
    // 2000-01-01 parts being mere fillers, and the two are merged into one moment for the order.
    const bool ok = dm.MenZhenYiZhu_CunPan(
        *m_pUSD, m_model.YiZhuJiLuSN(), m_CurrentPatientData.aac001.asInt64(),
        TzqkFunPack::MixDateWithTimeToNewDateTime(QDateTime(DateEdit_YiZhuShiJian_RiQi->date(), QTime(0, 0)),
                                                  QDateTime(QDate(2000, 1, 1), TimeEdit_YiZHuShiJian_ShiJian->time())),
        yongyaoyizhu, Edit_LinChuangZhenDuan->text().trimmed(), Edit_LinChuangZhenDuan->property("TagString").toString(),
        leixing, bPushToBacklog, zhaiyao, m_model.ToSaveList());
    // A refused save is reported here, and the model keeps its lines, so the doctor can correct
    // and save again.
    if (!ok)
        TzqkFunPack::MessageBox_Error(dm.FailureMessage());
    if (saved)
        *saved = ok;
    return m_model.YiZhuJiLuSN();
}

// ---------------------------------------------------------------- catalogue search

QString TFrame_YiZhuShuXie::checkedKind() const
{
    // With no button checked the id is -1, and value() then returns an empty string instead of
    // failing.
    static const QStringList order = {"单药", "草药", "组药", "诊疗", "检查", "检验"};
    return order.value(m_kinds->checkedId());
}

void TFrame_YiZhuShuXie::SetKind(const QString &kind)
{
    static const QStringList order = {"单药", "草药", "组药", "诊疗", "检查", "检验"};
    // An unknown kind gives index -1, for which the group has no button, so the call changes
    // nothing.
    if (QAbstractButton *b = m_kinds->button(int(order.indexOf(kind)))) {
        b->setChecked(true);
        // setChecked does not raise idClicked, so it is emitted by hand; otherwise the popup would
        // stay open and the group choice would not follow the new kind.
        emit m_kinds->idClicked(m_kinds->id(b));
    }
}

bool TFrame_YiZhuShuXie::newGroupChosen() const { return ComboBox_ZuYao_ZhenLiao->currentText() == kNewGroup; }

void TFrame_YiZhuShuXie::load3ML()
{
    // The catalogue is read on the first search, not when the window opens, and not at all for a
    // read-only order.
    if (m_b3MLAlreadyLoaded || m_model.IsReadOnly())
        return;
    try {
        m_3ml.Load(MyDataModule()->MenZhenYiZhu_DuQuMuLu(CheckBox_ZhiXianShiYouKuCunYaoCai->isChecked()));
        // Set only after loading succeeded, so a failed read is tried again by the next search.
        m_b3MLAlreadyLoaded = true;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// Rebuilds the result list from kind, checked sub-categories and search text. It does not open the
// popup; callers do that, which lets sorting and filtering stay independent of visibility.
void TFrame_YiZhuShuXie::refilter()
{
    load3ML();
    // An empty set means that no sub-category box is checked, which is the normal state when the
    // window opens.
    QSet<qint64> checked;
    for (QCheckBox *b : std::as_const(m_xiaoLeiBie))
        if (b->isChecked())
            checked.insert(b->property("Tag").toLongLong());
    m_filtered = TYiZhuShuXieModel::FilterSnapshot(m_3ml, checkedKind(), checked, Edit_3MLJianSuo->text());
    // Filtering makes a new index list, so a sort chosen earlier has to be applied again. The
    // index lists are sorted; the catalogue itself keeps its order.
    if (m_sortColumn >= 0)
        m_3ml.Sort(m_filtered, m_sortColumn, m_sortAscending);
    m_resultModel->reset();
    // The first hit is preselected, so Enter can take it without an arrow key.
    if (!m_filtered.isEmpty())
        StringGrid_3MLJianSuo->selectRow(0);
}

void TFrame_YiZhuShuXie::sortResults(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortAscending = order == Qt::AscendingOrder;
    // A negative column means no sorting. The entries are catalogue indexes, so sorting them in
    // ascending order restores the catalogue order without reading anything again.
    if (column >= 0)
        m_3ml.Sort(m_filtered, column, m_sortAscending);
    else
        std::sort(m_filtered.begin(), m_filtered.end());
    m_resultModel->reset();
    if (!m_filtered.isEmpty())
        StringGrid_3MLJianSuo->selectRow(0);
}

void TFrame_YiZhuShuXie::buildXiaoLeiBie()
{
    fb::DataSet ds;
    try {
        // The constructor runs this before a user is attached, hence -1 in place of the user's
        // number.
        ds = TYiZhuShuXieChaXun{*MyDataModule(), -1}.XiaoLeiBie();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        // Without the boxes the search still works; refilter then passes an empty set of
        // sub-categories.
        return;
    }
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(14);
    for (int r = 0; r < ds.rowCount(); ++r) {
        auto *b = new QCheckBox(ds.value(r, "LBMC").toString().trimmed(), GridLayout_3MMX_ZIDING_LB);
        // refilter reads the sub-category's number back from this property.
        b->setProperty("Tag", ds.value(r, "LBSN").toLongLong());
        b->setFont(bold);
        // layoutXiaoLeiBie counts on exactly this size of 110 by 25 when it works out columns and
        // height.
        b->setFixedSize(110, 25);
        b->setFocusPolicy(Qt::NoFocus);
        // The handler runs for each change of the box, so several boxes can be checked one after
        // another while the list narrows or widens at once.
        connect(b, &QCheckBox::toggled, this, [this, b](bool on) {
            // a checked box glows, so the doctor sees which sub-categories narrow the list
            b->setStyleSheet(on ? QStringLiteral("background:#ffe58a;") : QString());
            refilter();
            showPopup(true);
        });
        m_xiaoLeiBie.append(b);
    }
    layoutXiaoLeiBie();
}

void TFrame_YiZhuShuXie::layoutXiaoLeiBie()
{
    auto *g = static_cast<QGridLayout *>(GridLayout_3MMX_ZIDING_LB->layout());
    const QMargins m = g->contentsMargins();
    const int inner = Rectangle_3ML_Bottom->width() - m.left() - m.right() - 20;
    // For a 1000 pixel area with margins of 2, inner is 976 and 976 / 110 gives 8 boxes a line.
    // qMax keeps at least one, so a very narrow area cannot cause a division by zero below.
    const int perLine = qMax(1, inner / 110);
    // The boxes are taken out before being placed again, since their cells change with the number
    // per line.
    for (QCheckBox *b : std::as_const(m_xiaoLeiBie))
        g->removeWidget(b);
    for (int i = 0; i < m_xiaoLeiBie.size(); ++i)
        g->addWidget(m_xiaoLeiBie.at(i), i / perLine, i % perLine);
    // Rounds up: 20 boxes at 8 a line give 27 / 8 = 3 lines, so the content becomes 75 pixels high
    // plus margins. The minimum height makes the scroll area scroll instead of squeezing the rows.
    const int lines = (int(m_xiaoLeiBie.size()) + perLine - 1) / perLine;
    GridLayout_3MMX_ZIDING_LB->setMinimumHeight(lines * 25 + m.top() + m.bottom());
}

void TFrame_YiZhuShuXie::showXiaoLeiBie(bool show)
{
    auto *a = new QPropertyAnimation(Rectangle_3ML_Bottom, "maximumHeight", Rectangle_3ML_Bottom);
    a->setDuration(200);
    // The current height is taken before the limits are released, so a click in the middle of an
    // animation continues from where the area stands.
    a->setStartValue(Rectangle_3ML_Bottom->height());
    a->setEndValue(show ? 75 : 0);
    // setFixedHeight set both limits to 75. The minimum has to go to 0, or the area could not
    // shrink while the animation lowers the maximum.
    Rectangle_3ML_Bottom->setMinimumHeight(0);
    Rectangle_3ML_Bottom->setMaximumHeight(QWIDGETSIZE_MAX);
    Rectangle_3ML_Bottom->setEnabled(show);
    // The animation deletes itself when it ends, so repeated toggling leaves none behind.
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void TFrame_YiZhuShuXie::CornerButton_QuXiaoXiaoLeiShaiXuanClick()
{
    for (QCheckBox *b : std::as_const(m_xiaoLeiBie)) {
        // With the signals on, each cleared box would refilter the list and reopen the popup.
        // Blocking them also skips the handler that resets the colour, so the style is cleared by
        // hand and one refilter follows the loop.
        const QSignalBlocker quiet(b);
        b->setChecked(false);
        b->setStyleSheet(QString());
    }
    refilter();
    showPopup(true);
}

void TFrame_YiZhuShuXie::MenuItem_ChangYongYiZhuClick()
{
    // The same command opens and closes the list. Closing drops the data, and opening reads it
    // afresh, so entries added in between appear.
    if (CalloutRectangle_ChangYongYiZhu->isVisible()) {
        CalloutRectangle_ChangYongYiZhu->hide();
        m_changYong->setDataSet(fb::DataSet());
        return;
    }
    if (!m_pUSD)
        return;
    try {
        m_changYong->setDataSet(TYiZhuShuXieChaXun{*MyDataModule(), m_pUSD->UserSN}.ChangYongYiZhu());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    const fb::DataSet &ds = m_changYong->dataSet();
    // All columns are hidden first and three shown again, so the record number stays available to
    // the double click without being seen.
    for (int c = 0; c < ds.fieldCount(); ++c)
        StringGrid_ChangYongYiZhu->setColumnHidden(c, true);
    for (const auto &[field, caption] : {std::pair<const char *, const char *>{"YIZHUFENLEI", "分类"},
                                         {"DALEI", "大类"},
                                         {"NEIRONG", "常用医嘱内容"}}) {
        m_changYong->setHeader(QString::fromLatin1(field), QString::fromUtf8(caption));
        StringGrid_ChangYongYiZhu->setColumnHidden(ds.fieldIndex(QString::fromLatin1(field)), false);
    }
    // Placed on each opening at the right edge below the title; qMax keeps the left edge on screen
    // when the frame is narrower than the callout.
    CalloutRectangle_ChangYongYiZhu->move(qMax(0, width() - CalloutRectangle_ChangYongYiZhu->width() - 8),
                                          Layout_Title->height() + 4);
    CalloutRectangle_ChangYongYiZhu->raise();
    CalloutRectangle_ChangYongYiZhu->show();
}

// For calls from code, since setText does not raise the signal that typing does.
void TFrame_YiZhuShuXie::SearchCatalogue(const QString &text)
{
    Edit_3MLJianSuo->setText(text);
    refilter();
    showPopup(true);
}

bool TFrame_YiZhuShuXie::IsCataloguePopupShown() const { return Popup_3ML->isVisible(); }

void TFrame_YiZhuShuXie::showPopup(bool show)
{
    // For a read-only order even a request to show hides the popup, so callers need not test the
    // mode.
    if (!show || m_model.IsReadOnly()) {
        Popup_3ML->hide();
        return;
    }
    placeCataloguePopup(Popup_3ML, Edit_3MLJianSuo, this, 1000, 460, 200);
    // Needs the popup's new width, so it follows the placing; the number of boxes on a line
    // depends on it.
    layoutXiaoLeiBie();
    Popup_3ML->raise();
    Popup_3ML->show();
}

void TFrame_YiZhuShuXie::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A visible popup is placed again, because its position and size depend on the frame.
    if (Popup_3ML->isVisible())
        showPopup(true);
}

// Watches the search box and the quantity boxes of the lines; returning true swallows the event.
// The frequency and day boxes in the group headers do not have this filter, so a plain wheel turn
// changes those.
bool TFrame_YiZhuShuXie::eventFilter(QObject *o, QEvent *e)
{
    // a line's quantity changes with the wheel only while Ctrl is held: scrolling the list
    // must never change a dose by accident
    if (e->type() == QEvent::Wheel && qobject_cast<QSpinBox *>(o))
        return static_cast<QWheelEvent *>(e)->modifiers() != Qt::ControlModifier;
    // a typed minus would be dropped silently and "-5" read as 5: say so instead
    if (e->type() == QEvent::KeyPress && qobject_cast<QSpinBox *>(o)
        && static_cast<QKeyEvent *>(e)->text() == QStringLiteral("-")) {
        TzqkFunPack::BaloonPopup(this, static_cast<QWidget *>(o), kYongLiangBuNengWeiFu);
        return true;
    }
    if (o == Edit_3MLJianSuo && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (Popup_3ML->isVisible())
                stepCataloguePopup(StringGrid_3MLJianSuo, int(m_filtered.size()), k->key() == Qt::Key_Down);
            // Swallowed even while the popup is hidden, so the two keys have no other effect in
            // the search box.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter has two roles: with results on show it adds the selected item, otherwise it
            // searches and opens the popup. A second Enter then takes the first hit.
            if (Popup_3ML->isVisible() && !m_filtered.isEmpty()) {
                AppendCatalogItemToMemTable();
                // The old search text is selected, so the next item can be typed straight over it.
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
            break;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFrame_YiZhuShuXie::AppendCatalogItemToMemTable()
{
    if (m_model.IsReadOnly() || m_filtered.isEmpty())
        return;
    // With no current row the index is -1, and the first result is taken instead.
    const int row = qMax(0, StringGrid_3MLJianSuo->currentIndex().row());
    // A copy, so the item stays the chosen one while the message and input boxes below are open.
    const T3MLItem item = m_3ml.at(m_filtered.value(row));
    const QString kind = checkedKind();
    showPopup(false);
    qint64 existing = -1;
    // Asked before the quantity, so the doctor does not type a number for an item that is refused
    // anyway. `existing` receives the line already there, which is then highlighted.
    const QString dup = m_model.DuplicateRefusal(item, kind, &existing);
    if (!dup.isEmpty()) {
        TzqkFunPack::MessageBox_Error(dup);
        FocusMingXiRectangle(existing);
        return;
    }
    TzqkParam p;
    // The catalogue's usual quantity is offered, but at least 1: an item with 0 there starts at 1.
    if (TzqkFunPack::DoInputBox(eIT_Integer, TValue(qMax(item.MRYL, 1)), TValue(),
                                TYiZhuShuXieModel::QuantityPrompt(item.LB_3MDLB, kind, item.MC, item.DW),
                                p) != TzqkFunPack::mrOk)
        return;
    const int quantity = int(p.val1.asInt64());
    const QString refusal = TYiZhuShuXieModel::QuantityRefusal(quantity, item.MC);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    // The special price is looked up only after the quantity is accepted, so cancelled entries
    // cost no query.
    const Decimal special = MyDataModule()->SanDaMulu_TeJiaHuoQuJinE(item.MLSN);
    const qint64 id = m_model.AppendItem(item, kind, quantity, special, newGroupChosen());
    // The choice of a new group holds for one item. It is reset after AppendItem has read it, so
    // that the next item joins the group just started.
    ComboBox_ZuYao_ZhenLiao->setCurrentIndex(0);
    afterStructureChange(id);
    // afterStructureChange restores the former scroll position, so the jump to the new line at the
    // bottom has to come after it.
    VertScrollBox1->verticalScrollBar()->setValue(VertScrollBox1->verticalScrollBar()->maximum());
}

// ---------------------------------------------------------------- rows

void TFrame_YiZhuShuXie::afterStructureChange(qint64 focus)
{
    // Replacing the rows resets the scroll area, so the position is kept across the rebuild.
    // Without this the list would jump while the doctor adjusts a line in the middle.
    const int scroll = VertScrollBox1->verticalScrollBar()->value();
    BuildRectanglesFromMemTable();
    VertScrollBox1->verticalScrollBar()->setValue(scroll);
    ScanRectangleDataToMemTable();
    // Callers pass -1, or a line number that may be gone, when nothing needs highlighting; the
    // rebuilt rows then carry no frame.
    if (focus > 0)
        FocusMingXiRectangle(focus);
}

// Reads nothing from the widgets, because their handlers have already written each change to the
// model. It normalises the lines there and shows the totals, falling back to the bare heading when
// there are none.
QString TFrame_YiZhuShuXie::ScanRectangleDataToMemTable()
{
    m_model.Normalize();
    const QString t = m_model.TotalsText();
    Label_JieGuo->setText(t.isEmpty() ? QStringLiteral("已开医嘱:") : t);
    return t;
}

void TFrame_YiZhuShuXie::BuildRectanglesFromMemTable()
{
    // the old rows go only after the current event: a row's own handler may have asked for this
    QWidget *old = VertScrollBox1->takeWidget();
    // takeWidget hands ownership back to the caller, so the old rows must be deleted here. They
    // are hidden at once, as deletion waits for the event loop.
    if (old) {
        old->hide();
        old->deleteLater();
    }
    FlowLayout_YiZhuMingXi = new QWidget;
    FlowLayout_YiZhuMingXi->setEnabled(!m_model.IsReadOnly());
    auto *col = new QVBoxLayout(FlowLayout_YiZhuMingXi);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(1);
    // A new group begins where the group number differs from the line before, so lines of one
    // group must be adjacent in the model. Numbers 5, 5, 7 give two separators. `first` covers a
    // first group whose number is 0, equal to the starting value.
    qint64 group = 0;
    bool first = true;
    for (const TYiZhuHang &l : m_model.Lines()) {
        if (first || l.FENZUDADANHAO != group) {
            auto *sep = new QFrame(FlowLayout_YiZhuMingXi);
            sep->setFrameShape(QFrame::HLine);
            sep->setProperty("TagString", QStringLiteral("FenGeTiao"));
            col->addWidget(sep);
            // Single drugs carry their usage in their own row, so their groups get a separator but
            // no header.
            if (l.FENLEI != QStringLiteral("单药"))
                addGroupHeader(col, l);
            group = l.FENZUDADANHAO;
            first = false;
        }
        addLineRow(col, l);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    col->addStretch(1);
    VertScrollBox1->setWidget(FlowLayout_YiZhuMingXi);
}

void TFrame_YiZhuShuXie::addGroupHeader(QVBoxLayout *col, const TYiZhuHang &l)
{
    auto *row = new QWidget(FlowLayout_YiZhuMingXi);
    row->setFixedHeight(30);
    row->setProperty("Tag", l.FENZUDADANHAO);
    row->setStyleSheet(QStringLiteral("background:#eef3fa;"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(6, 1, 6, 1);
    // The handlers keep the number, not the reference `l`, because the model's lines may move or
    // vanish while this header still exists.
    const qint64 g = l.FENZUDADANHAO;
    QString caption;
    QStringList choices;
    // Names the preset list to read. It stays empty for the examination and laboratory kinds,
    // which use the fixed choices below.
    QString kemu;
    if (l.FENLEI == "组药") {
        caption = "本组用法";
        kemu = "组药用法";
    } else if (l.FENLEI == "草药") {
        caption = "中药用法";
        kemu = "草药用法";
    } else if (l.FENLEI == "诊疗") {
        caption = "诊疗单医嘱说明";
        kemu = "诊疗用法";
    } else if (l.FENLEI == "检查") {
        caption = "检查单医嘱说明";
        choices = QStringList{"", "门诊检查", "", "次日空腹检查", "清晨中段小便检查", "清晨空腹静脉血抽检",
                              "指尖血检测", "心电图检查", "血常规检查", "尿常规检查", "胸部X片检查", "腹部X片检查"};
    } else {
        caption = "检验单医嘱说明";
        choices = QStringList{"", "门诊检查", "", "次日空腹检查", "清晨中段小便检查", "指尖血检测",
                              "清晨空腹静脉血检验"};
    }
    // Without a user there are no presets to read, but the order's own usage still shows, as the
    // combo is editable.
    if (!kemu.isEmpty() && m_pUSD) {
        const fb::DataSet ds = TYiZhuShuXieChaXun{*MyDataModule(), m_pUSD->UserSN}.YuShe(kemu);
        for (int r = 0; r < ds.rowCount(); ++r)
            choices << ds.value(r, "NEIRONG").toString().trimmed();
    }
    h->addWidget(new QLabel(caption, row));
    auto *usage = editableCombo(choices, l.YONGFA, row, 200);
    h->addWidget(usage);
    // A null pointer means that the kind has no such box; herbs and treatments lack the frequency,
    // examinations and laboratory tests lack both.
    QSpinBox *pindu = nullptr;
    QSpinBox *tianshu = nullptr;
    if (l.FENLEI == "组药") {
        h->addWidget(new QLabel(QStringLiteral("每日"), row));
        pindu = numberBox(1, 8, l.PINDU, QStringLiteral("按键盘上下键或滚动鼠标滚轮,自动增减次数"), row);
        h->addWidget(pindu);
        h->addWidget(new QLabel(QStringLiteral("次    共用"), row));
        tianshu = numberBox(1, 30, l.TIANSHU, QStringLiteral("按键盘上下键或滚动鼠标滚轮,自动增减天数"), row);
        h->addWidget(tianshu);
        h->addWidget(new QLabel(QStringLiteral("天"), row));
    } else if (l.FENLEI == "草药") {
        h->addWidget(new QLabel(QStringLiteral("共取"), row));
        tianshu = numberBox(1, 90, l.TIANSHU, QStringLiteral("按键盘上下键或滚动鼠标滚轮,自动增减副数"), row);
        h->addWidget(tianshu);
        h->addWidget(new QLabel(QStringLiteral("副"), row));
    } else if (l.FENLEI == "诊疗") {
        h->addWidget(new QLabel(QStringLiteral("共用"), row));
        tianshu = numberBox(1, 30, l.TIANSHU, QStringLiteral("按键盘上下键或滚动鼠标滚轮,自动增减用量"), row);
        h->addWidget(tianshu);
        h->addWidget(new QLabel(QStringLiteral("次"), row));
    }
    h->addStretch(1);
    auto *del = linkButton(QStringLiteral("删除本组"), QString(), row);
    h->addWidget(del);
    col->addWidget(row);
    // Any change writes all three values of the group. A missing box counts as 1, so herbs for 7
    // packets store usage, 1 and 7, and an examination stores usage, 1 and 1.
    auto apply = [this, g, usage, pindu, tianshu] {
        m_model.SetGroupValues(g, usage->currentText(), pindu ? pindu->value() : 1, tianshu ? tianshu->value() : 1);
        ScanRectangleDataToMemTable();
    };
    connect(usage, &QComboBox::currentTextChanged, this, apply);
    if (pindu)
        connect(pindu, &QSpinBox::valueChanged, this, apply);
    if (tianshu)
        connect(tianshu, &QSpinBox::valueChanged, this, apply);
    // This button lies inside the rows that its own click replaces, which works because the old
    // rows are deleted only later.
    connect(del, &QToolButton::clicked, this, [this, g] { OnShanChuFenZu(g); });
}

void TFrame_YiZhuShuXie::addLineRow(QVBoxLayout *col, const TYiZhuHang &l)
{
    auto *row = new QWidget(FlowLayout_YiZhuMingXi);
    row->setFixedHeight(30);
    row->setProperty("Tag", l.MINGXIJILUSN);
    // The name marks a widget as a line row. FocusMingXiRectangle uses it as the style selector
    // and placeYanFangInfo to recognise dose boxes, so the prefix must stay the same in all three
    // places.
    row->setObjectName(QStringLiteral("MingXi_%1").arg(l.MINGXIJILUSN));
    auto *h = new QHBoxLayout(row);
    // Lines with a group header above them are indented; single drugs start at the edge.
    h->setContentsMargins(l.FENLEI == "单药" ? 6 : 28, 1, 6, 1);
    // As in the group header, handlers capture the line's number and look the line up again, since
    // the reference may not outlive the next change of the model.
    const qint64 id = l.MINGXIJILUSN;
    const QString name = l.MC.trimmed();
    static const QHash<QString, QString> dragHints = {
        {"单药", "拖曳到其它单项药名称上,可交换两者的先后顺序"},
        {"草药", "拖曳到其它中药名称上,可交换两者的先后顺序"},
        {"组药", "拖曳到其他组药名称上,可以把药品合并到其他药品所在组,以及交换二者先后顺序"},
        {"诊疗", "拖曳到其他诊疗名称上,可以把该项目合并到其所在组,以及交换二者先后顺序"},
        {"检查", "拖曳到其他检查名称上,可以把该项目合并到其所在组,以及交换二者先后顺序"},
        {"检验", "拖曳到其他检查名称上,可以把该项目合并到其所在组,以及交换二者先后顺序"}};
    auto *label = new TMingChengLabel(name + QStringLiteral("    (") + l.GG.trimmed() + QStringLiteral(")"), id,
                                      m_model, [this](qint64 a, qint64 b) { DropLine(a, b); }, row);
    label->setToolTip(dragHints.value(l.FENLEI));
    label->setMinimumWidth(260);
    h->addWidget(label, 1);
    if (l.FENLEI == "单药")
        h->addWidget(new QLabel(QStringLiteral("X"), row));
    else if (l.FENLEI == "诊疗")
        h->addWidget(new QLabel(QStringLiteral("每次"), row));
    auto *qty = numberBox(1, 5000, l.YONGLIANG,
                          QStringLiteral("按键盘上下键 或 按住键盘Ctrl键同时滚动鼠标滚轮,自动增减用量"), row);
    // Installs the filter that lets the wheel act only with Ctrl and that answers a typed minus
    // with a hint.
    qty->installEventFilter(this);
    h->addWidget(qty);
    h->addWidget(new QLabel(l.DW.trimmed(), row));
    // Stays null for examination and laboratory lines, which have no text of their own in the row.
    QWidget *editor = nullptr;
    if (l.FENLEI == "单药") {
        h->addWidget(new QLabel(QStringLiteral("Sig:"), row));
        QStringList usages;
        // The item's own two usages come before the user's presets, and blank ones are left out so
        // the list has no empty entries at its top.
        for (const QString &u : {l.QT_YONGFA1, l.QT_YONGFA2})
            if (!u.trimmed().isEmpty())
                usages << u.trimmed();
        if (m_pUSD) {
            const fb::DataSet ds = TYiZhuShuXieChaXun{*MyDataModule(), m_pUSD->UserSN}.YuShe(QStringLiteral("单药用法"));
            for (int r = 0; r < ds.rowCount(); ++r)
                usages << ds.value(r, "NEIRONG").toString().trimmed();
        }
        editor = editableCombo(usages, l.YONGFA, row);
    } else if (l.FENLEI == "组药") {
        h->addWidget(new QLabel(QStringLiteral("临床用量"), row));
        auto *e = new QLineEdit(l.LINCHUANGYONGLIANG, row);
        e->setMaxLength(20);
        e->setFixedWidth(120);
        editor = e;
    } else if (l.FENLEI == "草药") {
        editor = editableCombo({"", "碾碎", "先煎", "后下", "包煎", "烊化", "冲服", "吞服", "打碎", "另包", "另煎"},
                               l.CAOYAOPAOZHI, row, 90);
    } else if (l.FENLEI == "诊疗") {
        h->addWidget(new QLabel(QStringLiteral("临床用量"), row));
        editor = editableCombo({"半支", "半瓶", "半根"}, l.LINCHUANGYONGLIANG, row, 90);
    }
    if (editor)
        h->addWidget(editor);
    auto *zibei = new QCheckBox(QStringLiteral("自备"), row);
    zibei->setChecked(l.SHIFOUZIBEI);
    zibei->setToolTip(QStringLiteral("设置病人自备 <%1> ,不计收费").arg(name));
    zibei->setStyleSheet(l.SHIFOUZIBEI ? QStringLiteral("color:#FF0000;") : QStringLiteral("color:#0000FF;"));
    h->addWidget(zibei);
    auto *del = linkButton(QStringLiteral("删"), QStringLiteral("删除 <%1> 项目").arg(name), row);
    h->addWidget(del);
    // Splitting makes sense only for kinds whose lines share a group, so single drugs and herbs
    // get no such link.
    if (l.FENLEI != "单药" && l.FENLEI != "草药") {
        auto *split = linkButton(QStringLiteral("拆"), QStringLiteral("将 <%1> 从当前组拆分出去,组建新的分组").arg(name), row);
        h->addWidget(split);
        connect(split, &QToolButton::clicked, this, [this, id] { OnChaiSanXiangMuClick(id); });
    }
    // The tooltip shows both prices, DANJIA_K1 as the unit price and DANJIA_K2 as the price in
    // force, so an adjustment can be seen without opening a dialog.
    auto *price = linkButton(QStringLiteral("价"),
                             QStringLiteral(" <%1> 单价 %2,执行价%3")
                                 .arg(name, l.DANJIA_K1.toString(3).rightJustified(8, QLatin1Char(' ')),
                                      l.DANJIA_K2.toString(3).rightJustified(8, QLatin1Char(' '))),
                             row);
    h->addWidget(price);
    // For the other kinds the links stay visible; the whole row container is disabled for a
    // read-only order in any case.
    if (m_model.IsReadOnly() && (l.FENLEI == "单药" || l.FENLEI == "草药")) {
        del->hide();
        price->hide();
    }
    col->addWidget(row);

    // The quantity feeds the totals, so the heading is refreshed at each step. The row is not
    // rebuilt, so the box keeps focus and cursor while a number is being typed.
    connect(qty, &QSpinBox::valueChanged, this, [this, id](int v) {
        m_model.SetQuantity(id, v);
        ScanRectangleDataToMemTable();
    });
    // Whichever editor the kind has, only id and text are passed on, and the model picks the field
    // by the line. No totals are refreshed, because a usage or preparation text carries no amount.
    if (auto *c = qobject_cast<QComboBox *>(editor))
        connect(c, &QComboBox::currentTextChanged, this, [this, id](const QString &t) { m_model.SetLineText(id, t); });
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        connect(e, &QLineEdit::textChanged, this, [this, id](const QString &t) { m_model.SetLineText(id, t); });
    // A self-supplied item is not charged, so the totals change with the box. The colour is set
    // here by hand, as the row is not rebuilt.
    connect(zibei, &QCheckBox::toggled, this, [this, id, zibei](bool on) {
        zibei->setStyleSheet(on ? QStringLiteral("color:#FF0000;") : QStringLiteral("color:#0000FF;"));
        m_model.SetSelfSupplied(id, on);
        ScanRectangleDataToMemTable();
        FocusMingXiRectangle(id);
    });
    connect(del, &QToolButton::clicked, this, [this, id] { OnShanChuXiangMu(id); });
    connect(price, &QToolButton::clicked, this, [this, id] { OnTiaoJiaMingXiJiLuClick(id); });
}

void TFrame_YiZhuShuXie::FocusMingXiRectangle(qint64 id)
{
    // Remembered for the price commands, which rebuild the rows and highlight the same line again.
    m_focused = id;
    // Only direct children are visited: the separators and group headers among them fail the name
    // test, and the widgets inside a row are not touched.
    for (QWidget *w : FlowLayout_YiZhuMingXi->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->objectName().startsWith(QLatin1String("MingXi_")))
            continue;
        const bool on = w->property("Tag").toLongLong() == id;
        // The selector by object name limits the border to the row itself; a plain border rule
        // would also frame the labels and boxes within it. Other rows get their dashed line back,
        // so only one stays highlighted.
        w->setStyleSheet(on ? QStringLiteral("#%1{border:2px solid #0000FF;}").arg(w->objectName())
                            : QStringLiteral("#%1{border-bottom:1px dashed black;}").arg(w->objectName()));
        if (on)
            VertScrollBox1->ensureWidgetVisible(w);
    }
}

void TFrame_YiZhuShuXie::OnShanChuXiangMu(qint64 id)
{
    // The second test covers a line that has already gone from the model.
    if (m_model.IsReadOnly() || !m_model.Line(id))
        return;
    // Highlighted before the question, so the doctor sees which line is meant.
    FocusMingXiRectangle(id);
    if (TzqkFunPack::MessageBox_Confirm(m_model.DeleteQuestion(id)) != TzqkFunPack::mrYes)
        return;
    // The question was built from the line above, so the deletion has to wait until it is
    // answered.
    m_model.DeleteLine(id);
    afterStructureChange(-1);
}

void TFrame_YiZhuShuXie::OnShanChuFenZu(qint64 group)
{
    if (m_model.IsReadOnly())
        return;
    // One question covers the whole group; no line is removed unless it is answered with yes.
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("将删除这个分组的所有项目,确认删除吗?")) != TzqkFunPack::mrYes)
        return;
    m_model.DeleteGroup(group);
    afterStructureChange(-1);
}

void TFrame_YiZhuShuXie::OnChaiSanXiangMuClick(qint64 id)
{
    if (m_model.IsReadOnly())
        return;
    // Split does the work itself and returns a text only when it refuses, in which case the rows
    // on screen remain valid.
    const QString refusal = m_model.Split(id);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    afterStructureChange(id);
}

void TFrame_YiZhuShuXie::DropLine(qint64 dragged, qint64 target)
{
    // Drop reports whether it did anything, so a drop without effect does not rebuild the rows.
    // The dragged line keeps its number and is highlighted in its new place.
    if (!m_model.IsReadOnly() && m_model.Drop(dragged, target))
        afterStructureChange(dragged);
}

// ---------------------------------------------------------------- prices

bool TFrame_YiZhuShuXie::checkRight(int right, int refusalRight) const
{
    if (m_pUSD && m_pUSD->HasRight(right))
        return true;
    // A nonzero refusalRight suppresses the message; the answer is false either way. Without a
    // user the box has no text to show.
    if (refusalRight == 0)
        TzqkFunPack::MessageBox_Error(m_pUSD ? m_pUSD->NoPermitWarning(right) : QString());
    return false;
}

void TFrame_YiZhuShuXie::Button_HeJiaClick()
{
    // Refreshes the totals first, so the amount stands in the heading while the doctor decides on
    // a new price.
    ScanRectangleDataToMemTable();
    VertScrollBox1->verticalScrollBar()->setValue(0);
    // A read-only order gets the refreshed totals but not the price menu.
    if (m_model.IsReadOnly())
        return;
    PopupMenu_JiaGeTiaoZheng->popup(Button_HeJia->mapToGlobal(QPoint(0, Button_HeJia->height())));
}

void TFrame_YiZhuShuXie::TrackBar_PiLiangKouBiLiTracking(int value)
{
    // The label follows the slider even when the order is empty or the change is refused below.
    Label_PiLiangZheKouBiLi->setText(QStringLiteral("原价") + QString::number(value) + QStringLiteral("%"));
    if (m_model.IsReadOnly() || m_model.Lines().isEmpty() || !checkRight(Right::OrderAdjustPrice))
        return;
    // valueChanged fires at each step of a drag, so prices and rows are worked out anew while the
    // slider moves.
    m_model.ApplySlider(value);
    afterStructureChange(m_focused);
}

void TFrame_YiZhuShuXie::MenuItem_TiaoJia_ShuRuZongJinEClick()
{
    if (m_model.IsReadOnly() || m_model.Lines().isEmpty() || !checkRight(Right::OrderAdjustPrice))
        return;
    // Reasons that rule out a target total are shown before the doctor is asked for an amount.
    const QString pre = m_model.TargetTotalPrecheck();
    if (!pre.isEmpty()) {
        TzqkFunPack::MessageBox_Error(pre);
        return;
    }
    Decimal S, B;
    // S and B are filled by reference, and their sum, rounded to two decimals, is offered as the
    // starting amount: 80.255 + 20 would be offered with two decimals, not three.
    m_model.TargetBasis(S, B);
    TzqkParam p;
    if (TzqkFunPack::DoInputBox(eIT_Float, TValue((S + B).rounded(2)), TValue(),
                                QStringLiteral("请直接输入优惠后的总金额(不计自备)"), p) != TzqkFunPack::mrOk)
        return;
    // An empty text means that the new total has been applied; otherwise the message is shown and
    // the rows are left as they were.
    const QString refusal = m_model.ApplyTargetTotal(p.val1.asDecimal());
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    afterStructureChange(m_focused);
}

void TFrame_YiZhuShuXie::MenuItem_HuiFuYuanJiaClick()
{
    if (m_model.IsReadOnly() || m_model.Lines().isEmpty())
        return;
    // Either of the two price rights is enough to go back to list prices. The checkRight call
    // inside only serves to show the refusal, as its result is known to be false.
    if (!(m_pUSD && (m_pUSD->HasRight(Right::OrderMemberPrice) || m_pUSD->HasRight(Right::OrderAdjustPrice)))) {
        checkRight(Right::OrderAdjustPrice);
        return;
    }
    m_model.RestoreListPrices();
    afterStructureChange(m_focused);
}

void TFrame_YiZhuShuXie::MenuItem_TiaoJia_ZhiXingHuiYuanJiaClick()
{
    if (m_model.IsReadOnly() || m_model.Lines().isEmpty() || !checkRight(Right::OrderMemberPrice))
        return;
    // A patient without a member type is passed over without a message; no ratio has been read for
    // one.
    if (m_HuiYuanLeiXingHao == FeiHuiYuan)
        return;
    // Uses the ratio read when the order was attached, so a change to the membership since then is
    // not seen.
    m_model.ApplyMemberRatio(m_huiYuanBiLi);
    afterStructureChange(m_focused);
}

void TFrame_YiZhuShuXie::OnTiaoJiaMingXiJiLuClick(qint64 id)
{
    if (m_model.IsReadOnly() || !checkRight(Right::OrderAdjustPrice))
        return;
    // Points into the model's lines. It is used only until the input box closes and must not be
    // kept past SetLinePrice or a rebuild.
    const TYiZhuHang *l = m_model.Line(id);
    if (!l)
        return;
    FocusMingXiRectangle(id);
    // Lines whose price may not be set are refused before the input box opens, with the line
    // already highlighted.
    const QString refusal = m_model.LinePriceRefusal(id);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    TzqkParam p;
    if (TzqkFunPack::DoInputBox(eIT_Float, TValue(l->DANJIA_K1), TValue(),
                                QStringLiteral("输入 %1 新的价格,必须大于或等于0").arg(l->MC.trimmed()), p) !=
        TzqkFunPack::mrOk)
        return;
    // Checks the typed price and stores it in one step; a returned text means that the price was
    // not accepted.
    const QString bad = m_model.SetLinePrice(id, p.val1.asDecimal());
    if (!bad.isEmpty()) {
        TzqkFunPack::MessageBox_Error(bad);
        return;
    }
    afterStructureChange(id);
}

// ---------------------------------------------------------------- stock check

void TFrame_YiZhuShuXie::Button_JianChaKuCunClick()
{
    if (!m_pUSD)
        return;
    ScanRectangleDataToMemTable();
    // Collects what the order would take from stock. The check is a question only, and it also
    // works for a read-only order.
    TWuPinChuKuDict d = m_model.StockRequest();
    QString text = QStringLiteral("OK");
    try {
        // An order that needs nothing from stock skips the query and keeps the prepared "OK".
        if (!d.isEmpty())
            text = MyDataModule()->WuPinChuKu_KuCunBuZuJianShi(*m_pUSD, d);
    } catch (const std::exception &e) {
        // A database error takes the place of the answer, so the one message box below serves the
        // shortage list, the good result and the failure.
        text = TMyDataModule::UserErrorText(e);
    }
    // an order without stock lines is simply in stock
    TzqkFunPack::MessageBox_Information(text.trimmed().isEmpty() ? QStringLiteral("OK") : text);
}

// ---------------------------------------------------------------- templates and presets

void TFrame_YiZhuShuXie::TaoYongYiZhu(qint64 yizhujilusn, bool dangqianjiage)
{
    if (m_model.IsReadOnly())
        return;
    try {
        // The order's own number is saved before loading and set again afterwards. The copied
        // lines thus belong to the order in hand and a save does not touch the order they came
        // from.
        const qint64 sn = m_model.YiZhuJiLuSN();
        // The same price choice goes to the reading and to the loading; the two must agree, or
        // lines read at old prices would be treated as current ones.
        m_model.LoadLines(MyDataModule()->MenZhenYiZhu_DuQuMingXi(false, yizhujilusn, true, true, dangqianjiage, false),
                          dangqianjiage);
        m_model.SetYiZhuJiLuSN(sn);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Runs after a failure too, so the rows match whatever the model holds then.
    afterStructureChange(-1);
}

// Works like TaoYongYiZhu, but the first argument of the read selects the favourite whole orders,
// and current prices are fixed instead of chosen.
void TFrame_YiZhuShuXie::TaoYongZhengDan(qint64 zhengdansn)
{
    if (m_model.IsReadOnly())
        return;
    try {
        const qint64 sn = m_model.YiZhuJiLuSN();
        m_model.LoadLines(MyDataModule()->MenZhenYiZhu_DuQuMingXi(true, zhengdansn, true, true, true, false), true);
        m_model.SetYiZhuJiLuSN(sn);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    afterStructureChange(-1);
}

void TFrame_YiZhuShuXie::ApplyYanFangOrChangYongYiZhu(qint64 liushuisn)
{
    if (m_model.IsReadOnly())
        return;
    try {
        TMyDataModule &dm = *MyDataModule();
        // The template's lines are added to the order, and each special price is looked up through
        // the callback while the call runs. The callback holds `dm` by reference, so it must not
        // be kept beyond it.
        const qint64 last = m_model.ApplyTemplate(
            dm.YanFangChangYongYiZhu_DuQuMingXi(liushuisn),
            [&dm](qint64 mlsn) { return dm.SanDaMulu_TeJiaHuoQuJinE(mlsn); }, newGroupChosen());
        // A negative number means that no line was added, so there is nothing to rebuild or
        // highlight.
        if (last < 0)
            return;
        afterStructureChange(last);
        // The new lines are at the end; this has to follow the rebuild, which returns to the
        // former position.
        VertScrollBox1->verticalScrollBar()->setValue(VertScrollBox1->verticalScrollBar()->maximum());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TFrame_YiZhuShuXie::ShowYanFangInfo(qint64 liushuisn)
{
    // Cleared first, so that a recipe without a record, or a failed read, does not leave the
    // previous recipe's text in the callout.
    Edit_YanFangXinXi_MIngCheng->clear();
    Memo_YanFangXinXi_ShuoMing->clear();
    try {
        const fb::DataSet ds = TYiZhuShuXieChaXun{*MyDataModule(), m_pUSD ? m_pUSD->UserSN : -1}.YanFangXinXi(liushuisn);
        if (ds.rowCount() > 0) {
            Edit_YanFangXinXi_MIngCheng->setText(ds.value(0, "MINGCHENG").toString().trimmed());
            // Four fields in a fixed order, joined even when blank, so each text keeps its place.
            QStringList parts;
            for (const char *f : {"SHIYONGZHENDUAN", "YONGFA", "ZHUYISHIXIANG", "BZXX"})
                parts << ds.value(0, QString::fromLatin1(f)).toString().trimmed();
            Memo_YanFangXinXi_ShuoMing->setPlainText(parts.join(QStringLiteral("\r\n")));
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    placeYanFangInfo();
}

// Looks for a spot where the callout hides no visible dose box of a line. Boxes in the group
// headers are not considered and may be covered.
void TFrame_YiZhuShuXie::placeYanFangInfo()
{
    QFrame *c = CalloutRectangle_YanFangXinXi;
    // the rows of the lines just added are measured where they will stand
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<QRect> doses;
    // The visible part of the list in this frame's coordinates. Cutting each box with it removes
    // those scrolled out of view, which the callout cannot hide.
    const QRect view(VertScrollBox1->viewport()->mapTo(this, QPoint(0, 0)), VertScrollBox1->viewport()->size());
    if (QWidget *rows = VertScrollBox1->widget())
        for (QSpinBox *box : rows->findChildren<QSpinBox *>())
            if (box->isVisibleTo(rows) && box->parentWidget()->objectName().startsWith(QLatin1String("MingXi_"))) {
                const QRect r = QRect(box->mapTo(this, QPoint(0, 0)), box->size()) & view;
                if (!r.isEmpty())
                    doses << r.adjusted(-2, -2, 2, 2);
            }
    const int top = Layout_Title->height() + 4;
    // the top right first, as before, then down the right side, then the left side
    for (int x : {width() - c->width() - 8, 8}) {
        // Tries a place every 6 pixels downwards. With a height of 500, a callout of 220 and top
        // 64, y runs from 64 to 274, because 280 + 220 would pass 496. The y == top test lets the
        // first place be tried even when the callout is too tall.
        for (int y = top; y + c->height() <= height() - 4 || y == top; y += 6) {
            const QRect at(QPoint(qMax(0, x), y), c->size());
            // With no dose box in view the list is empty, none_of is true at once, and the first
            // place at the top right is taken.
            if (std::none_of(doses.cbegin(), doses.cend(), [&at](const QRect &d) { return d.intersects(at); })) {
                c->move(at.topLeft());
                c->raise();
                c->show();
                return;
            }
        }
    }
    // Both sides are full: the callout is hidden, since seeing the doses matters more than the
    // recipe's text.
    c->hide();
}

void TFrame_YiZhuShuXie::openTemplateMenu()
{
    if (m_model.IsReadOnly() || !m_pUSD)
        return;
    QMenu menu(this);
    // Turns a dialog's outcome into one number, the chosen record for result 1 and otherwise -1.
    // The callers then need a single test for cancelling and for an empty choice.
    auto chosen = [](int result, const TzqkParam &ps) { return result == 1 ? ps.val1.asInt64() : qint64(-1); };
    // This item and the next open the same selection dialog; they differ only in the flag that
    // takes current or original prices.
    menu.addAction(QStringLiteral("按最新价套用病人已开处方  (已下架品目不套用)"), this, [this, chosen] {
        TzqkParam ps;
        const qint64 sn = chosen(TMyDataModule::ShowYiZhuXuanZeFrm(m_pUSD, -1, ps, false), ps);
        if (sn > 0)
            TaoYongYiZhu(sn, true);
    });
    menu.addAction(QStringLiteral("按原价套用病人已开处方  (已下架品目不套用)"), this, [this, chosen] {
        TzqkParam ps;
        const qint64 sn = chosen(TMyDataModule::ShowYiZhuXuanZeFrm(m_pUSD, -1, ps, false), ps);
        if (sn > 0)
            TaoYongYiZhu(sn, false);
    });
    menu.addAction(QStringLiteral("套用我收藏的整单医嘱  (按最新价,已下架品目不套用)"), this, [this, chosen] {
        TzqkParam ps;
        const qint64 sn = chosen(TMyDataModule::ShowZhengDanYiZhuXuanZeFrm(m_pUSD, ps), ps);
        if (sn > 0)
            TaoYongZhengDan(sn);
    });
    menu.addAction(QStringLiteral("套用中药经验方"), this, [this, chosen] {
        TzqkParam ps;
        const qint64 sn = chosen(TMyDataModule::ShowYanFangXuanZeFrm(m_pUSD, ps), ps);
        if (sn > 0) {
            // The lines go in first, because ShowYanFangInfo measures the new rows to find a place
            // for its callout.
            ApplyYanFangOrChangYongYiZhu(sn);
            ShowYanFangInfo(sn);
        }
    });
    // Added here for its position in the menu and filled further down, once the recipes have been
    // read.
    QMenu *byCategory = menu.addMenu(QStringLiteral("按分类选择中药经验方"));
    menu.addAction(QStringLiteral("套用我的常用医嘱条目"), this, &TFrame_YiZhuShuXie::MenuItem_ChangYongYiZhuClick);
    try {
        const TYiZhuShuXieChaXun q{*MyDataModule(), m_pUSD->UserSN};
        // Passed on by address and kept alive until the menu closes at the end of this method's
        // try block or later use of its actions, which carry the recipe number themselves.
        const fb::DataSet recipes = q.YanFang(true);
        CreatePopupMenuByABCOrder(
            byCategory, nullptr, &recipes,
            [this](QAction *a) {
                const qint64 sn = a->property("Tag").toLongLong();
                ApplyYanFangOrChangYongYiZhu(sn);
                ShowYanFangInfo(sn);
            },
            {}, QString(), QString(), QString(), QStringLiteral("LIUSHUISN"), QStringLiteral("DALEI"),
            QStringLiteral("ZHONGLEI"), QStringLiteral("XIAOLEI"), QStringLiteral("MINGCHENG"), 0, true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        // If the recipes cannot be read, the menu is not opened at all, not even with its other
        // items.
        return;
    }
    menu.exec(Button_DiaoYanFang->mapToGlobal(QPoint(0, Button_DiaoYanFang->height())));
}

void TFrame_YiZhuShuXie::openDiagnosisMenu(QAbstractButton *at)
{
    // Both are needed below: the presets are read for the user, and a read-only order must not get
    // a new diagnosis.
    if (m_model.IsReadOnly() || !m_pUSD)
        return;
    QMenu menu(this);
    const qint64 aac001 = m_CurrentPatientData.aac001.asInt64();
    menu.addAction(QStringLiteral("提取今日门诊日志诊断(若有)"), this, [this, aac001] {
        const fb::DataSet ds = TYiZhuShuXieChaXun{*MyDataModule(), m_pUSD->UserSN}.JinRiZhenDuan(aac001);
        // With no diagnosis in today's log the field keeps what it has.
        if (ds.rowCount() == 0)
            return;
        Edit_LinChuangZhenDuan->setText(ds.value(0, 0).toString().trimmed());
        // Text and code are replaced together, taken from the same record.
        Edit_LinChuangZhenDuan->setProperty("TagString", ds.value(0, 1).toString().trimmed());
    });
    menu.addAction(QStringLiteral("国际疾病统一编码选择"), this, [this] {
        QString name, code;
        if (XuanZeYiBaoZhenDuan(this, m_pUSD, name, code) == 1) {
            Edit_LinChuangZhenDuan->setText(name);
            Edit_LinChuangZhenDuan->setProperty("TagString", code);
        } else {
            // Leaving the selection without a result empties the text and the code, so this item
            // also serves to remove a diagnosis.
            Edit_LinChuangZhenDuan->clear();
            Edit_LinChuangZhenDuan->setProperty("TagString", QString());
        }
    });
    const QString title = m_CurrentPatientData.aac003.asString().trimmed();
    for (const auto &[caption, kemu] : {std::pair<QString, QString>{"预设选择--西医临床诊断", "西医诊断"},
                                        std::pair<QString, QString>{"预设选择--中医临床诊断", "中医诊断"}}) {
        QMenu *sub = menu.addMenu(caption);
        const fb::DataSet ds = TYiZhuShuXieChaXun{*MyDataModule(), m_pUSD->UserSN}.YuShe(kemu);
        CreateBingLiNeiRongYuShePopupMenu(
            sub, nullptr, &ds,
            [this](QAction *a) {
                Edit_LinChuangZhenDuan->setText(a->text());
                // A preset text has no code, so the old one is cleared; otherwise the order would
                // be saved with the code of the diagnosis chosen before.
                Edit_LinChuangZhenDuan->setProperty("TagString", QString());
            },
            kemu, title, m_pUSD);
    }
    // Opens below the button and blocks until a choice is made, which keeps the local menu alive
    // while its handlers run.
    menu.exec(at->mapToGlobal(QPoint(0, at->height())));
}
