/*
 * Runs the outpatient visit window: the patient card on the left, working frames on the right and
 * a sliding drawer of registration tickets. m_CurrentPatientData is the centre: OpenPatient reads
 * a record into it for the list, the queue, the family callout and new patients, and
 * ShowCurrentPatient spreads it over the card and six frames. Saving collects the card into a
 * TDengJiShuRu, has m_card store it and shows the record again. Accepting or giving back a ticket
 * passes m_rules before the user is asked. The drawer and the wide right-hand pages exclude each
 * other, so ShowRightTab and ShowGuaHaoDrawer cooperate.
 */
#include "UMenZhenJiuZhenFrm.h"
#include "clinic/UYiZhuShuXieFrm.h"

#include "UBingRenKaPian.h"
#include "UFrame_MenZhenRiZhi.h"
#include "UFrame_YiZhu.h"
#include "UShiPinCaiJiFrm.h"
#include "core/UGloMessage.h"
#include "core/ULineEditWidth.h"
#include "core/USouSuoKuang.h"
#include "core/UTuPianGeShi.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "links/UMediaDataModule.h"
#include "widgets/UPopupMenus.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Columns = QVector<QPair<QString, QString>>;

// Each pair is a field name and its caption, handed to showColumns after the data set is in place.
// A field name must match the query's result, not the caption.
const Columns kQueueColumns = {{"SHIFOUJIEZHEN", "已诊"},      {"YUYUEKESHIMINGCHENG", "预约科室"},
                               {"YUYUEYISHENGXINGMING", "预约医生"}, {"BH", "挂号单排序号"},
                               {"AAC003", "姓名"},             {"XB", "性别"},
                               {"YUYUEBEIZHU", "挂号预约备注"}};
const Columns kPatientColumns = {{"HUIYUANZHUANGTAI", "会员"}, {"AAC003", "姓名"},          {"XB", "性别"},
                                 {"NIANLING", "年龄"},         {"LXDZ_TXDZ", "通讯地址"},    {"JIANKANGWENTI", "健康问题"},
                                 {"CARD_HYK", "会员卡号"},     {"AAC001", "人员ID"},         {"AAC002", "身份证号"},
                                 {"ZUIJINJIUZHENSHIJIAN", "最近就诊"}, {"BM1", "自定编码1"}, {"BM2", "自定编码2"}};

const QStringList kZhiYe = {"工人", "务农", "教师", "医护", "退休", "儿童", "学生",
                            "新业态", "服务业", "技术行业", "职员", "公职人员", "自由职业"};
const QStringList kGuoMin = {"未述过敏药物", "有青霉素过敏史", "有磺胺药物过敏史", "有镇静安眠药物过敏史"};
const QStringList kJiWang = {"未述既往病史", "有腹部手术史", "有胸部手术史", "有头部手术史",
                             "患高血压病",   "患糖尿病",     "患冠心病",     "患痛风"};
const QStringList kGuanXi = {"夫妻", "父子", "父女", "母子", "母女", "祖孙",
                             "兄弟", "姐妹", "同事", "朋友", "亲戚", "其它"};
// The position is the day offset plus 2: entry 0 is offset -2, entry 2 is today and entry 4 is
// offset 2. DayButtonClick and the button ids depend on this order and on there being five
// entries.
const QStringList kDayCaptions = {"前日", "昨日", "今日", "明日", "后日"};

constexpr int kDrawerWidth = 520; // with the card (about 450) and the stacked frames it fits a 1366-pixel screen

using BingRenKaPian::BianJiKuang;
QLineEdit *edit(QWidget *parent, const QString &prompt = QString(), int maxLength = 0)
{
    return BianJiKuang(parent, prompt, maxLength);
}

// A list box of the card: as narrow as a few characters, so that its longest entry does not
// widen the card past the room the queue drawer leaves it; its list opens as wide as the entries.
QComboBox *narrowList(QComboBox *c)
{
    // The box is sized for two characters whatever it holds, while the popup gets its minimum
    // width from the entries present at this moment. Entries added afterwards do not change that
    // minimum, so a fixed list should be filled before the call.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(2);
    c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 24);
    return c;
}

// An editable box whose list is only a suggestion. Index -1 makes it start blank instead of on the
// first entry, and NoInsert keeps typed text from joining the list when Enter is pressed.
QComboBox *presets(QWidget *parent, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setInsertPolicy(QComboBox::NoInsert);
    return narrowList(c);
}

QString text(const QLineEdit *e)
{
    return BingRenKaPian::WenBen(e);
}

// Reads the displayed text, not the selected entry, so free text typed into an editable box is
// returned just like a listed one.
QString text(const QComboBox *c)
{
    return c->currentText().trimmed();
}

// Shows a stored value even when it is not among the suggestions. For an unlisted text findText
// gives -1; setCurrentIndex(-1) blanks an editable box and setEditText then writes the stored
// text, so the two calls must stay in this order. A fixed list can only show no selection in that
// case.
void setPreset(QComboBox *c, const TValue &v)
{
    const QString t = v.asString().trimmed();
    const int at = c->findText(t);
    if (c->isEditable()) {
        c->setCurrentIndex(at);
        c->setEditText(t);
    } else {
        c->setCurrentIndex(at);
    }
}
} // namespace

// Builds the controls first, since everything after it writes into them. The data starts empty,
// which is how the other methods recognise that no patient is open, and the member list is filled
// for "no patient". The window deletes itself on closing, so it has to be created with new.
TMenZhenJiuZhenFrm::TMenZhenJiuZhenFrm(QWidget *Owner, TmyUserSecurityData &usd, qint64 bingrensn)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_rules(*MyDataModule(), usd), m_card(*MyDataModule(), usd, Right::AcceptTicket)
{
    setWindowTitle(QStringLiteral("门诊就诊处理"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    m_CurrentPatientData.EmptyAllValues();
    ShowHuiYuanLeiXing(-1);
    if (bingrensn > 0) {
        const TPatientData pd = MyDataModule()->RenYuan_DuQuDangAn(bingrensn, m_pUSD);
        // A number without a record leaves the window open with a blank card and no message,
        // unlike OpenPatient, which reports it. With a record the card tab comes to the front;
        // otherwise the old-patient list stays there.
        if (!pd.aac001.isEmpty()) {
            m_CurrentPatientData = pd;
            ShowCurrentPatient();
            TabControl_BingRenDangAn->setCurrentIndex(0);
        }
    }
    // A failed list query is reported but does not stop the window from opening; the search box
    // can run a query again later.
    try {
        m_laobingren.model->setDataSet(m_rules.LaoBingRenKaiShi());
        m_laobingren.model->setDateTimeFormat(QStringLiteral("ZUIJINJIUZHENSHIJIAN"), QStringLiteral("yyyy-MM-dd"));
        m_laobingren.showColumns(kPatientColumns);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // A child widget that was never hidden explicitly would appear together with the window when
    // it is first shown.
    CalloutRectangle_JiaTingDangAn->hide();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

// Counterpart of the opening notice sent at the end of the constructor; between the two,
// ShowCurrentPatient sends an update whenever the displayed patient changes.
TMenZhenJiuZhenFrm::~TMenZhenJiuZhenFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// ---------------------------------------------------------------- layout

void TMenZhenJiuZhenFrm::buildUi()
{
    // From left to right: the drawer, the card column and the right panel. Only the right panel
    // has a stretch factor, so it takes the spare width and gives it up again when the drawer
    // opens.
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(buildDrawer());

    // ---- left panel: the card and the old-patient list
    // as narrow as the card allows (its layout says how narrow), so the queue drawer leaves room
    auto *left = new QWidget(this);
    left->setMaximumWidth(540);
    auto *leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    auto *leftButtons = new QHBoxLayout;
    Button_XinRenJiuZhen = new QPushButton(QStringLiteral("新人就诊"), left);
    Button_CunPan = new QPushButton(QStringLiteral("存盘"), left);
    Button_JieGuaHaoDan = new QPushButton(QStringLiteral("接挂号单"), left);
    Button_JieGuaHaoDan->setToolTip(QStringLiteral("打开挂号单列表,接诊挂号病人"));
    leftButtons->addWidget(Button_JieGuaHaoDan);
    Button_XinKaiYiZhu = new QPushButton(QStringLiteral("直接新开处方医嘱"), left);
    Button_XinKaiYiZhu->setToolTip(QStringLiteral("为当前病人开一张新的处方医嘱"));
    leftButtons->addWidget(Button_XinKaiYiZhu);
    leftButtons->addStretch();
    leftButtons->addWidget(Button_XinRenJiuZhen);
    leftButtons->addWidget(Button_CunPan);
    leftCol->addLayout(leftButtons);
    TabControl_BingRenDangAn = new QTabWidget(left);
    TabControl_BingRenDangAn->addTab(buildCard(TabControl_BingRenDangAn), QStringLiteral("当前人员信息"));
    auto *listPage = new QWidget(TabControl_BingRenDangAn);
    auto *listCol = new QVBoxLayout(listPage);
    Edit_JianSuoBingRen = new TSouSuoKuang(listPage, true);
    listCol->addWidget(Edit_JianSuoBingRen);
    m_laobingren.build(listPage, listCol);
    m_laobingren.filter->hide(); // the search box above searches every patient
    Edit_JianSuoBingRen->SetGrid(m_laobingren.view);
    TabControl_BingRenDangAn->addTab(listPage, QStringLiteral("老病人列表"));
    // Starts on the list of old patients, since no patient is open yet; opening one switches to
    // the card tab.
    TabControl_BingRenDangAn->setCurrentIndex(1);
    leftCol->addWidget(TabControl_BingRenDangAn, 1);
    root->addWidget(left);

    // ---- right panel: the hosted frames, one tab per button
    auto *right = new QWidget(this);
    // the queue drawer pushes the frames aside: they give up their width while it is open
    right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *rightCol = new QVBoxLayout(right);
    rightCol->setContentsMargins(0, 0, 0, 0);
    Panel_YouCe = right;
    Layout_YouCeAnNiu = new QGridLayout;
    m_rightButtons = new QButtonGroup(this);
    m_rightButtons->setExclusive(true);
    // The ids 0 to 3 follow the order of the pages added to TabControl1 below: logs with orders,
    // account, attachments, health checks. ShowRightTab uses one number for both button and page,
    // so the buttons, the captions and the pages must be reordered together.
    int id = 0;
    for (QPushButton **b : {&Button_MenZhenDengJi, &Button_LiCiZhangDan, &Button_FuJianTuPian, &Button_JianKangJianCe}) {
        static const QStringList captions = {"门诊登记及医嘱", "处理历次账单", "处理附件图片", "健康监测登记"};
        *b = new QPushButton(captions.at(id), right);
        (*b)->setCheckable(true);
        m_rightButtons->addButton(*b, id++);
    }
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), right);
    // Called once by hand so the buttons are in the grid before anything is measured; afterwards
    // the resize events of the right panel trigger it.
    arrangeRightButtons();
    rightCol->addLayout(Layout_YouCeAnNiu);
    TabControl1 = new QStackedWidget(right);
    auto *logsAndOrders = new QSplitter(Qt::Horizontal, TabControl1);
    Splitter_RiZhiYiZhu = logsAndOrders;
    Frame_MenZhenRiZhi = new TFrame_MenZhenRiZhi(logsAndOrders);
    auto *orders = new TFrame_YiZhu(logsAndOrders);
    Frame_YiZhu = orders;
    // the order's print-and-charge panel needs the room of the queue drawer, as the account does
    connect(orders, &TFrame_YiZhu::DaYinJiShouFeiShown, this, [this] { ShowGuaHaoDrawer(false); });
    logsAndOrders->addWidget(Frame_MenZhenRiZhi);
    logsAndOrders->addWidget(Frame_YiZhu);
    logsAndOrders->setChildrenCollapsible(false);
    // too narrow for both side by side (the queue drawer open), the frames stack instead of
    // squeezing their buttons
    logsAndOrders->installEventFilter(this);
    // on two rows "退出" ends the second, the shorter one
    const int twoRows = qMax(Button_MenZhenDengJi->sizeHint().width() + Button_LiCiZhangDan->sizeHint().width(),
                             Button_FuJianTuPian->sizeHint().width() + Button_JianKangJianCe->sizeHint().width()
                                 + Button_TuiChu->sizeHint().width() + Layout_YouCeAnNiu->horizontalSpacing())
                        + 2 * Layout_YouCeAnNiu->horizontalSpacing() + 16;
    // The floor is the larger of the buttons on two rows and the wider of the two main frames.
    // Because the frames can be stacked, their widths are compared and not added.
    right->setMinimumWidth(qMax(twoRows, qMax(Frame_MenZhenRiZhi->minimumSizeHint().width(),
                                              Frame_YiZhu->minimumSizeHint().width())));
    right->installEventFilter(this);
    TabControl1->addWidget(logsAndOrders);
    Frame_GeRenZhangWu = new TFrame_GeRenZhangWu(TabControl1);
    Frame_FuJianZiLiao = new TFrame_FuJianZiLiao(TabControl1);
    Frame_JianKangJianCe = new TFrame_JianKangJianCe(TabControl1);
    TabControl1->addWidget(Frame_GeRenZhangWu);
    TabControl1->addWidget(Frame_FuJianZiLiao);
    TabControl1->addWidget(Frame_JianKangJianCe);
    rightCol->addWidget(TabControl1, 1);
    // the right side needs the width of the frame it shows, not that of the widest one: the
    // others do not count while hidden
    QList<QSizePolicy::Policy> own;
    // The pages' own policies are saved before any is overwritten, because countShownOnly has to
    // give the right one back when its page is shown again. The list is captured by value and so
    // outlives this method.
    for (int i = 0; i < TabControl1->count(); ++i)
        own << TabControl1->widget(i)->sizePolicy().horizontalPolicy();
    const auto countShownOnly = [this, own](int shown) {
        for (int i = 0; i < TabControl1->count(); ++i) {
            QWidget *page = TabControl1->widget(i);
            QSizePolicy p = page->sizePolicy();
            p.setHorizontalPolicy(i == shown ? own.at(i) : QSizePolicy::Ignored);
            page->setSizePolicy(p);
        }
    };
    connect(TabControl1, &QStackedWidget::currentChanged, this, countShownOnly);
    // The first page became current before the signal was connected, so the rule is applied once
    // by hand.
    countShownOnly(TabControl1->currentIndex());
    root->addWidget(right, 1);
    // Checking a button from code does not emit idClicked, so ShowRightTab does not run here; page
    // 0 is already the current one.
    Button_MenZhenDengJi->setChecked(true);

    // ---- the family callout, floating over the window
    CalloutRectangle_JiaTingDangAn = new QFrame(this);
    CalloutRectangle_JiaTingDangAn->setFrameShape(QFrame::StyledPanel);
    CalloutRectangle_JiaTingDangAn->setAutoFillBackground(true);
    auto *family = new QVBoxLayout(CalloutRectangle_JiaTingDangAn);
    Frame_JiaTingDangAn = new TFrame_JiaTingDangAn(CalloutRectangle_JiaTingDangAn);
    connect(Frame_JiaTingDangAn, &TFrame_JiaTingDangAn::ChengYuanDaKai, this, &TMenZhenJiuZhenFrm::OpenPatient);
    family->addWidget(Frame_JiaTingDangAn, 1);
    auto *closeFamily = new QPushButton(QStringLiteral("关闭显示"), CalloutRectangle_JiaTingDangAn);
    family->addWidget(closeFamily, 0, Qt::AlignRight);
    // The callout belongs to no layout, so its size and place are set by hand. JiaTingDangAnClick
    // repeats 520 by 360 as the end size of its animation, so the numbers must change together.
    CalloutRectangle_JiaTingDangAn->resize(520, 360);
    connect(closeFamily, &QPushButton::clicked, CalloutRectangle_JiaTingDangAn, &QWidget::hide);

    resize(1360, 700);

    connect(Button_XinRenJiuZhen, &QPushButton::clicked, this, &TMenZhenJiuZhenFrm::XinRenJiuZhenClick);
    connect(Button_CunPan, &QPushButton::clicked, this, &TMenZhenJiuZhenFrm::CunPanClick);
    connect(Button_XinKaiYiZhu, &QPushButton::clicked, this, &TMenZhenJiuZhenFrm::XinKaiYiZhuClick);
    connect(Button_JieGuaHaoDan, &QPushButton::clicked, this, [this] { ShowGuaHaoDrawer(!IsGuaHaoDrawerShown()); });
    connect(Button_TuiChu, &QPushButton::clicked, this, &QWidget::close);
    connect(m_rightButtons, &QButtonGroup::idClicked, this, &TMenZhenJiuZhenFrm::ShowRightTab);
    connect(Edit_JianSuoBingRen, &TSouSuoKuang::Search, this, &TMenZhenJiuZhenFrm::SearchLaoBingRen);
    // The view shows rows through a proxy, whereas OpenLaoBingRenRow indexes the underlying data
    // set; without the mapping a filtered or sorted list would open a different patient.
    connect(m_laobingren.view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        OpenLaoBingRenRow(m_laobingren.proxy->mapToSource(i).row());
    });
}

// Builds the card row by row, then the photo column, and wires the signals last. The order
// matters, because the wiring finds its controls by searching the card for children and would miss
// any that were created later.
QWidget *TMenZhenJiuZhenFrm::buildCard(QWidget *parent)
{
    Layout_PatientData = new QWidget(parent);
    // The shadow doubles as the "unsaved" sign: MarkPatientModified recolours it. It is set on the
    // inner widget, so the margin of the outer one leaves it space to be drawn.
    ShadowEffect_PatientData = new QGraphicsDropShadowEffect(Layout_PatientData);
    ShadowEffect_PatientData->setBlurRadius(12);
    ShadowEffect_PatientData->setOffset(0, 0);
    ShadowEffect_PatientData->setColor(QColor::fromRgba(0xFF000000));
    auto *card = new QWidget(Layout_PatientData);
    card->setGraphicsEffect(ShadowEffect_PatientData);
    card->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(Layout_PatientData);
    outer->setContentsMargins(4, 4, 4, 4); // room for the shadow
    outer->addWidget(card);
    auto *g = new QGridLayout(card);
    g->setContentsMargins(6, 6, 6, 6);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(4);
    int row = 0;
    // Each logical column takes two grid columns, caption then control: column 0 uses 0 and 1,
    // column 1 uses 2 and 3. A control put in column 0 with span 3 therefore covers grid columns 1
    // to 3, a full row. The row is captured by reference, so every ++row moves the next call down.
    auto put = [&](int c, const QString &caption, QWidget *w, int span = 1) {
        g->addWidget(new QLabel(caption, card), row, c * 2);
        g->addWidget(w, row, c * 2 + 1, 1, span);
    };
    Menu_DiZhi = new QMenu(this);

    // The card fits the room the queue drawer leaves it (about 450 pixels): the long lists have
    // rows of their own, the photo stands beside the first rows only.
    Edit_XingMing = edit(card, QStringLiteral("必填"), 50);
    ComboBox_XingBie = new QComboBox(card);
    ComboBox_XingBie->addItems({QStringLiteral("男"), QStringLiteral("女")});
    put(0, QStringLiteral("姓      名"), Edit_XingMing);
    put(1, QStringLiteral("性      别"), ComboBox_XingBie);
    ++row;
    Edit_ChuShengRiQi = edit(card, QStringLiteral("形如20200501"), 8);
    Edit_ChuShengRiQi->setToolTip(QStringLiteral("录入出生日期,或下拉菜单录入年龄,选择属相估算年龄"));
    // Lets through partial input of up to eight digits, so the user can type freely. Whether the
    // digits form an acceptable date is decided only on saving.
    Edit_ChuShengRiQi->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), Edit_ChuShengRiQi));
    TLineEditWidth::KeepWideEnoughFor(Edit_ChuShengRiQi, QStringLiteral("20000000"));
    Menu_ChuShengRiQi = new QMenu(this);
    // the date, its menu button and the age on one row across both columns: in one column the
    // button covers the date's last digits
    auto *age = new QWidget(card);
    auto *ageRow = new QHBoxLayout(age);
    ageRow->setContentsMargins(8, 0, 0, 0);
    ageRow->addWidget(new QLabel(QStringLiteral("年齡"), age));
    Label_NianLing = new QLabel(age);
    ageRow->addWidget(Label_NianLing, 1);
    QWidget *birthBox = BingRenKaPian::ChuShengRiQiKuang(this, Edit_ChuShengRiQi, Menu_ChuShengRiQi, age);
    put(0, QStringLiteral("出生日期"), birthBox, 3);
    ++row;
    Edit_TongXunDiZhi = edit(card, QString(), 200);
    put(0, QStringLiteral("通讯地址"), withAddressPresets(Edit_TongXunDiZhi), 3);
    ++row;
    Edit_LianXiDianHua = edit(card, QString(), 50);
    Edit_LianXiDianHua->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9();,\\-+]*")), Edit_LianXiDianHua));
    // a mobile number shows whole in the first column
    TLineEditWidth::KeepWideEnoughFor(Edit_LianXiDianHua, QStringLiteral("13900000000"));
    Edit_JianSuoMa = edit(card, QString(), 50);
    put(0, QStringLiteral("联系电话"), Edit_LianXiDianHua);
    put(1, QStringLiteral("检  索  码 "), Edit_JianSuoMa);
    ++row;
    Edit_ShenFenZheng = edit(card, QString(), 18);
    Button_JiaoYan = new QPushButton(QStringLiteral("校验"), card);
    QWidget *idBox = BingRenKaPian::ShenFenZhengKuang(Edit_ShenFenZheng, Button_JiaoYan);
    put(0, QStringLiteral("身份证号"), idBox, 3);
    ++row;
    // The value is 5 here, after the rows for name, birth date, address, telephone and identity
    // number. The photo cell spans that many rows from the top, and the full-width lists start
    // beneath it.
    const int besidePhoto = row;
    // allergies and past illnesses read whole: a row each
    ComboBox_GuoMinYaoWu = presets(card, kGuoMin);
    ComboBox_JiWangBingShi = presets(card, kJiWang);
    put(0, QStringLiteral("过敏药物"), ComboBox_GuoMinYaoWu, 3);
    ++row;
    put(0, QStringLiteral("既往病史"), ComboBox_JiWangBingShi, 3);
    ++row;
    ComboBox_ZhiYe = presets(card, kZhiYe);
    Edit_GongZuoDanWei = edit(card, QString(), 100);
    put(0, QStringLiteral("职业"), ComboBox_ZhiYe);
    put(1, QStringLiteral("工作单位"), Edit_GongZuoDanWei);
    ++row;
    Edit_LianXiRen = edit(card, QString(), 50);
    ComboBox_GuanXi = presets(card, kGuanXi);
    put(0, QStringLiteral("联  系  人"), Edit_LianXiRen);
    put(1, QStringLiteral("关系"), ComboBox_GuanXi);
    ++row;
    Edit_SheBaoKa = edit(card, QString(), 50);
    Edit_HuiYuanKa = edit(card, QString(), 50);
    Edit_HuiYuanKa->setToolTip(QStringLiteral("支持条码扫码"));
    put(0, QStringLiteral("社保卡号"), Edit_SheBaoKa);
    put(1, QStringLiteral("会员卡号"), Edit_HuiYuanKa);
    ++row;
    Edit_ZiDingMa1 = edit(card, QString(), 50);
    Edit_ZiDingMa1->setToolTip(QStringLiteral("支持条码扫码"));
    Edit_ZiDingMa2 = edit(card, QString(), 50);
    put(0, QStringLiteral("自定码1"), Edit_ZiDingMa1);
    put(1, QStringLiteral("自定码2"), Edit_ZiDingMa2);
    ++row;
    ComboBox_MinZu = new QComboBox(card);
    ComboBox_MinZu->addItems(TGuaHaoDengJiCunPan::MinZuLieBiao());
    narrowList(ComboBox_MinZu);
    ComboBox_HuiYuan = narrowList(new QComboBox(card));
    // the member type in the wider column: "(非会员)" shows whole
    put(0, QStringLiteral("会员类型"), ComboBox_HuiYuan);
    put(1, QStringLiteral("民族"), ComboBox_MinZu);
    ++row;
    // Filters characters only: "65.5" passes, and so does an unfinished "6.". The number itself is
    // read on saving by TiZhongOf and ShenGaoOf.
    const QRegularExpression measure(QStringLiteral("[0-9.\\-]{0,6}"));
    Edit_TiZhong = edit(card, QStringLiteral("单位千克"), 6);
    Edit_TiZhong->setValidator(new QRegularExpressionValidator(measure, Edit_TiZhong));
    Edit_ShenGao = edit(card, QStringLiteral("单位厘米"), 6);
    Edit_ShenGao->setValidator(new QRegularExpressionValidator(measure, Edit_ShenGao));
    TLineEditWidth::KeepPromptWhole(Edit_TiZhong);
    TLineEditWidth::KeepPromptWhole(Edit_ShenGao);
    put(0, QStringLiteral("体重"), Edit_TiZhong);
    put(1, QStringLiteral("身高"), Edit_ShenGao);
    ++row;
    Edit_JianKangWenTi = edit(card, QString(), 200);
    put(0, QStringLiteral("健康问题"), Edit_JianKangWenTi, 3);
    ++row;
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // The empty row after the last one takes all spare height, which keeps the rows above packed
    // together at the top.
    g->setRowStretch(row, 1);

    // the photo and the family button beside the card's first rows
    Image_TouXiang = BingRenKaPian::TouXiangKuang(card, 96, 120);
    Image_TouXiang->setToolTip(QStringLiteral("点击打开头像菜单"));
    // A mouse release on the photo is picked up in eventFilter, which opens Menu_TouXiang there.
    Image_TouXiang->installEventFilter(this);
    Button_JiaTingDang = new QPushButton(QStringLiteral("家庭档"), card);
    auto *side = new QVBoxLayout;
    side->addWidget(Image_TouXiang);
    side->addWidget(Button_JiaTingDang);
    side->addStretch();
    g->addLayout(side, 0, 4, besidePhoto, 1);

    Menu_TouXiang = new QMenu(this);
    Menu_TouXiang->addAction(QStringLiteral("查看头像大图"), this, &TMenZhenJiuZhenFrm::ChaKanTouXiang);
    Menu_TouXiang->addAction(QStringLiteral("连接摄像头采集头像"), this, &TMenZhenJiuZhenFrm::SheXiangTouXiang);
    Menu_TouXiang->addAction(QStringLiteral("导入图片文件作为头像"), this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择要导入的图片文件"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("JPEG或PNG图像 (*.JPG *.JPEG *.PNG *.jpg *.jpeg *.png)"));
        if (!path.isEmpty())
            DaoRuTouXiang(path);
    });
    Menu_TouXiang->addAction(QStringLiteral("删除该头像"), this, &TMenZhenJiuZhenFrm::ShanChuTouXiang);

    connect(Button_JiaTingDang, &QPushButton::clicked, this, &TMenZhenJiuZhenFrm::JiaTingDangAnClick);
    connect(Button_JiaoYan, &QPushButton::clicked, this, [this] {
        if (BingRenKaPian::ShenFenZhengJiaoYan(this, Edit_ShenFenZheng))
            onShenFenZhengEdited();
    });
    // textEdited fires for typing but not for setText, so filling the card from a record does not
    // count as an edit. The age label listens to textChanged instead, because it must also follow
    // dates written by code.
    connect(Edit_XingMing, &QLineEdit::textEdited, this, &TMenZhenJiuZhenFrm::onNameEdited);
    connect(Edit_ShenFenZheng, &QLineEdit::textEdited, this, [this] {
        onShenFenZhengEdited();
        MarkPatientModified(true);
    });
    connect(Edit_ChuShengRiQi, &QLineEdit::textChanged, this,
            [this](const QString &t) { Label_NianLing->setText(TGuaHaoDengJiCunPan::NianLingWenBen(t)); });
    // Without an open patient there is nothing to save, so typing in these fields leaves the
    // shadow black.
    const auto modified = [this] {
        if (!m_CurrentPatientData.aac001.isEmpty())
            MarkPatientModified(true);
    };
    // The search goes down through all levels and so also finds the line edit inside each editable
    // combo box; free text typed there marks the card as well. Name and identity number are left
    // out because they have handlers of their own, which also mark it.
    for (QLineEdit *e : card->findChildren<QLineEdit *>()) {
        if (e != Edit_XingMing && e != Edit_ShenFenZheng)
            connect(e, &QLineEdit::textEdited, this, modified);
        // Enter moves on, as Tab would, with the next edit's text selected
        connect(e, &QLineEdit::returnPressed, this, [this] {
            focusNextChild();
            if (auto *next = qobject_cast<QLineEdit *>(focusWidget()))
                next->selectAll();
        });
    }
    // activated is emitted only for a choice by the user. The setCurrentIndex calls in
    // ShowCurrentPatient do not raise it, so showing a patient does not look like a change.
    for (QComboBox *c : card->findChildren<QComboBox *>())
        connect(c, qOverload<int>(&QComboBox::activated), this, modified);
    return Layout_PatientData;
}

QWidget *TMenZhenJiuZhenFrm::withAddressPresets(QLineEdit *address)
{
    return BingRenKaPian::DiZhiKuang(address, [this, address] {
        // The menu is emptied and refilled from a new query at each opening, so presets added
        // meanwhile appear and old entries do not pile up.
        Menu_DiZhi->clear();
        const fb::DataSet presets = m_card.DiZhiYuShe();
        // the popup is titled with the open patient's name, not the typed one
        CreateBingLiNeiRongYuShePopupMenu(
            Menu_DiZhi, nullptr, &presets,
            [this, address](QAction *item) {
                // setText emits no textEdited, so the handler wired in buildCard stays silent and
                // the change has to be marked here.
                address->setText(item->text());
                if (!m_CurrentPatientData.aac001.isEmpty())
                    MarkPatientModified(true);
            },
            QStringLiteral("人员地址"), m_CurrentPatientData.aac003.asString().trimmed(), &m_pUSD);
        Menu_DiZhi->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(address));
    });
}

// Builds the drawer closed: hidden, with both width limits at zero. ShowGuaHaoDrawer opens it by
// animating the maximum width, and no query for tickets runs until the first opening.
QWidget *TMenZhenJiuZhenFrm::buildDrawer()
{
    MultiView_GuaHaoJieZhen = new QFrame(this);
    MultiView_GuaHaoJieZhen->setFrameShape(QFrame::StyledPanel);
    MultiView_GuaHaoJieZhen->setMaximumWidth(0);
    MultiView_GuaHaoJieZhen->setMinimumWidth(0);
    MultiView_GuaHaoJieZhen->hide();
    auto *col = new QVBoxLayout(MultiView_GuaHaoJieZhen);
    auto *days = new QHBoxLayout;
    auto *dayGroup = new QButtonGroup(this);
    for (int i = 0; i < kDayCaptions.size(); ++i) {
        auto *b = new QPushButton(kDayCaptions.at(i), MultiView_GuaHaoJieZhen);
        b->setCheckable(true);
        b->setToolTip(QStringLiteral("显示%1我可接诊的挂号单").arg(kDayCaptions.at(i)));
        // The id is the position in kDayCaptions; the click handler subtracts 2, so "昨日" with id 1
        // becomes offset -1.
        dayGroup->addButton(b, i);
        m_dayButtons << b;
        days->addWidget(b);
    }
    dayGroup->setExclusive(true);
    col->addLayout(days);
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(new QLabel(QStringLiteral("预约挂号日期"), MultiView_GuaHaoJieZhen));
    Label_GuaHaoDanRiQi = new QLabel(QStringLiteral("--"), MultiView_GuaHaoJieZhen);
    dayRow->addWidget(Label_GuaHaoDanRiQi);
    dayRow->addStretch();
    Switch_XianShiYiJie = new QCheckBox(QStringLiteral("显示已接挂号单"), MultiView_GuaHaoJieZhen);
    Switch_XianShiYiJie->setToolTip(QStringLiteral("显示由我已接诊过的挂号单"));
    dayRow->addWidget(Switch_XianShiYiJie);
    col->addLayout(dayRow);
    col->addWidget(new QLabel(QStringLiteral("挂号单列表:(右键菜单确认接诊处理)"), MultiView_GuaHaoJieZhen));
    m_guahao.build(MultiView_GuaHaoJieZhen, col);
    m_guahao.filter->hide();
    m_guahao.view->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu_GuaHao = new QMenu(this);
    // These entries are created without text and get it from UpdateGuaHaoMenu. The numbers 0, 1
    // and 2 choose the way of calling in HuJiaoClick.
    MenuItem_GuaHao_HuJiaoGuaHao_BenDi = PopupMenu_GuaHao->addAction(QString(), this, [this] { HuJiaoClick(0); });
    MenuItem_GuaHao_HuJiaoGuaHao_BenDiTTS = PopupMenu_GuaHao->addAction(QString(), this, [this] { HuJiaoClick(1); });
    MenuItem_GuaHao_HuJiaoGuaHao_TVAPP = PopupMenu_GuaHao->addAction(QString(), this, [this] { HuJiaoClick(2); });
    PopupMenu_GuaHao->addSeparator();
    MenuItem_GuaHao_QueRenJieZhen = PopupMenu_GuaHao->addAction(QString(), this, &TMenZhenJiuZhenFrm::QueRenJieZhenClick);
    PopupMenu_GuaHao->addSeparator();
    MenuItem_GuaHao_DaKaiDangAn = PopupMenu_GuaHao->addAction(QString(), this, &TMenZhenJiuZhenFrm::DaKaiDangAnClick);
    PopupMenu_GuaHao->addSeparator();
    MenuItem_GuaHao_TuiHaoGeiBingRen =
        PopupMenu_GuaHao->addAction(QStringLiteral("接诊号错误，退号给病人"), this, &TMenZhenJiuZhenFrm::TuiHaoGeiBingRenClick);
    UpdateGuaHaoMenu();

    connect(dayGroup, &QButtonGroup::idClicked, this, [this](int id) { DayButtonClick(id - 2); });
    connect(Switch_XianShiYiJie, &QCheckBox::toggled, this, &TMenZhenJiuZhenFrm::LoadGuaHaoQueue);
    // The entries name the selected ticket and depend on its state, so they are brought up to date
    // just before the menu appears.
    connect(m_guahao.view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateGuaHaoMenu();
        PopupMenu_GuaHao->popup(m_guahao.view->viewport()->mapToGlobal(at));
    });
    // A double click takes the harmless way: it opens the patient's record and leaves the ticket
    // unaccepted.
    connect(m_guahao.view, &QAbstractItemView::doubleClicked, this, &TMenZhenJiuZhenFrm::DaKaiDangAnClick);
    return MultiView_GuaHaoJieZhen;
}

void TMenZhenJiuZhenFrm::resizeEvent(QResizeEvent *event)
{
    GLO_ChuangKou_DuoKaiChuangKou::resizeEvent(event);
    // No layout holds the callout, so it is centred again at each resize: in a window 1360 wide, a
    // callout of 520 goes to x = 420. The lower limit of 0 keeps its top left corner inside a
    // window smaller than the callout.
    if (CalloutRectangle_JiaTingDangAn)
        CalloutRectangle_JiaTingDangAn->move(qMax(0, (width() - CalloutRectangle_JiaTingDangAn->width()) / 2),
                                             qMax(0, (height() - CalloutRectangle_JiaTingDangAn->height()) / 2));
}

// The right-hand buttons on one row, or on two when the queue drawer leaves too little width.
void TMenZhenJiuZhenFrm::arrangeRightButtons()
{
    const QList<QPushButton *> tabs{Button_MenZhenDengJi, Button_LiCiZhangDan, Button_FuJianTuPian, Button_JianKangJianCe};
    // Adds up the quit button and each tab button with one spacing, then asks for 40 pixels more
    // before using a single row. The result is either four buttons per row or two.
    int oneRow = Button_TuiChu->sizeHint().width();
    for (QPushButton *b : tabs)
        oneRow += b->sizeHint().width() + Layout_YouCeAnNiu->horizontalSpacing();
    const int perRow = Panel_YouCe->width() < oneRow + 40 ? 2 : 4;
    // Resize events come in quick succession; the grid is rebuilt only when the number per row
    // really changes. The current arrangement is remembered as a property of the layout.
    if (Layout_YouCeAnNiu->count() && Layout_YouCeAnNiu->property("perRow").toInt() == perRow)
        return;
    Layout_YouCeAnNiu->setProperty("perRow", perRow);
    // Everything is taken out before being added again, as adding a widget does not free the cell
    // it held before.
    for (QPushButton *b : tabs)
        Layout_YouCeAnNiu->removeWidget(b);
    Layout_YouCeAnNiu->removeWidget(Button_TuiChu);
    // With two per row, button 2 goes to row 1, column 0, and the quit button to row 1, column 3.
    // With four, all stand in row 0 and the quit button takes column 5.
    for (int i = 0; i < tabs.size(); ++i)
        Layout_YouCeAnNiu->addWidget(tabs.at(i), i / perRow, i % perRow);
    // One empty column before the quit button stretches and pushes it to the right edge. All six
    // columns are set, so the stretch left by the other arrangement is cleared.
    for (int c = 0; c < 6; ++c)
        Layout_YouCeAnNiu->setColumnStretch(c, c == perRow ? 1 : 0);
    Layout_YouCeAnNiu->addWidget(Button_TuiChu, perRow == 2 ? 1 : 0, perRow + 1);
}

// Watches three widgets: the right panel for its button rows, the splitter for its direction and
// the photo for clicks. The resize events are only observed and go on to the base class, while the
// photo's release is consumed.
bool TMenZhenJiuZhenFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel_YouCe && event->type() == QEvent::Resize)
        arrangeRightButtons();
    if (watched == Splitter_RiZhiYiZhu && event->type() == QEvent::Resize) {
        // Side by side needs both minimum widths plus the handle. With frames of 400 and 450 and a
        // handle of 5, anything below 855 stacks them. The direction is set only when it differs,
        // which avoids needless layout passes during a drag.
        const int sideBySide = Frame_MenZhenRiZhi->minimumSizeHint().width() + Frame_YiZhu->minimumSizeHint().width()
                               + Splitter_RiZhiYiZhu->handleWidth();
        const Qt::Orientation o = Splitter_RiZhiYiZhu->width() < sideBySide ? Qt::Vertical : Qt::Horizontal;
        if (o != Splitter_RiZhiYiZhu->orientation())
            Splitter_RiZhiYiZhu->setOrientation(o);
    }
    if (watched == Image_TouXiang && event->type() == QEvent::MouseButtonRelease) {
        Menu_TouXiang->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the current patient

void TMenZhenJiuZhenFrm::ShowCurrentPatient()
{
    // Writes m_CurrentPatientData into every control and hands it to the frames. It neither reads
    // nor checks the record, so callers must fill the data first. The setters used here do not
    // raise the edit signals, and the card is marked as unmodified at the end.
    const TPatientData &pd = m_CurrentPatientData;
    Edit_XingMing->setText(pd.aac003.asString().trimmed());
    // A sex that is not in the list gives index -1, an empty box, and CunPanClick then refuses to
    // save until one is chosen.
    ComboBox_XingBie->setCurrentIndex(ComboBox_XingBie->findText(pd.xb.asString().trimmed()));
    Edit_ChuShengRiQi->setText(TGuaHaoDengJiCunPan::ChuShengRiQiWenBen(pd.csrq));
    // Set directly as well, since setText emits no textChanged when the new date text equals the
    // old one. The window title further down reads this label, so it must be filled before that.
    Label_NianLing->setText(TGuaHaoDengJiCunPan::NianLingWenBen(Edit_ChuShengRiQi->text()));
    Edit_TongXunDiZhi->setText(pd.lxdz_txdz.asString().trimmed());
    Edit_TongXunDiZhi->setCursorPosition(0); // a long address reads from its start
    Edit_LianXiDianHua->setText(pd.lxdh.asString().trimmed());
    Edit_ShenFenZheng->setText(pd.aac002.asString().trimmed());
    Edit_JianSuoMa->setText(pd.jsm.asString().trimmed());
    setPreset(ComboBox_ZhiYe, pd.Professional);
    Edit_GongZuoDanWei->setText(pd.WorkPlace.asString().trimmed());
    setPreset(ComboBox_GuoMinYaoWu, pd.AllergyDrug);
    setPreset(ComboBox_JiWangBingShi, pd.PastIllness);
    Edit_LianXiRen->setText(pd.ContactPerson.asString().trimmed());
    setPreset(ComboBox_GuanXi, pd.ContactPersonRelation);
    Edit_SheBaoKa->setText(pd.card_sbk.asString().trimmed());
    Edit_HuiYuanKa->setText(pd.card_hyk.asString().trimmed());
    Edit_ZiDingMa1->setText(pd.bm1.asString().trimmed());
    Edit_ZiDingMa2->setText(pd.bm2.asString().trimmed());
    // Here an unknown or empty value falls back to the first entry, because findText's -1 is
    // raised to 0; saving will then store that entry.
    ComboBox_MinZu->setCurrentIndex(qMax(0, ComboBox_MinZu->findText(pd.MinZu.asString().trimmed())));
    Edit_TiZhong->setText(TGuaHaoDengJiCunPan::ShenTiShuJuWenBen(pd.TiZhong));
    Edit_ShenGao->setText(TGuaHaoDengJiCunPan::ShenTiShuJuWenBen(pd.ShenGao));
    Edit_JianKangWenTi->setText(pd.JianKangWenTi.asString().trimmed());

    setWindowTitle(QStringLiteral("%1(%2)%3").arg(pd.aac003.asString(), pd.xb.asString().trimmed(),
                                                   Label_NianLing->text()));
    const qint64 aac001 = pd.aac001.isEmpty() ? -1 : pd.aac001.asInt64();
    ShowHuiYuanLeiXing(aac001);
    // Emptied before the read, so a patient without a photo, or a failed read, shows none and not
    // the previous patient's picture.
    m_touxiang = QImage();
    QByteArray photo;
    if (aac001 > 0 && MyDataModule()->RenYuan_TouXiangDuQu(m_pUSD, aac001, photo) && !photo.isEmpty())
        m_touxiang.loadFromData(photo);
    showPhoto(m_touxiang);

    // All six get the patient at once, the hidden ones included, so switching tabs or opening the
    // family callout needs no further hand-over.
    const std::initializer_list<TFrame_BingRen *> frames = {Frame_MenZhenRiZhi,    Frame_YiZhu,
                                                            Frame_GeRenZhangWu,    Frame_FuJianZiLiao,
                                                            Frame_JianKangJianCe, Frame_JiaTingDangAn};
    for (TFrame_BingRen *f : frames)
        f->AttachToData(m_pUSD, m_CurrentPatientData);
    MarkPatientModified(false);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GengXin);
}

// The flag and the shadow colour change together: opaque blue while there are unsaved entries,
// black otherwise. Setting m_modified elsewhere would make the two disagree.
void TMenZhenJiuZhenFrm::MarkPatientModified(bool flag)
{
    m_modified = flag;
    ShadowEffect_PatientData->setColor(QColor::fromRgba(flag ? 0xFF0000FFu : 0xFF000000u));
}

// Refills the member types, with -1 standing for no patient. The service also reports the current
// type's tag; if that tag is not listed, the first entry is selected. The tag finally shown is
// kept in m_huiyuanYuanYou, so that saving can pass on both the original and the chosen type.
void TMenZhenJiuZhenFrm::ShowHuiYuanLeiXing(qint64 aac001)
{
    QString current;
    const QList<THuiYuanLeiXingXiang> types = m_card.HuiYuanLeiXing(aac001, current);
    ComboBox_HuiYuan->clear();
    for (const THuiYuanLeiXingXiang &t : types)
        ComboBox_HuiYuan->addItem(t.text, t.tag);
    const int at = ComboBox_HuiYuan->findData(current);
    ComboBox_HuiYuan->setCurrentIndex(at < 0 ? 0 : at);
    m_huiyuanYuanYou = ComboBox_HuiYuan->currentData().toString();
}

// The common way to another patient. The record is read before anything changes on screen, and the
// result tells callers whether to go on: the queue handlers close the drawer only on true.
bool TMenZhenJiuZhenFrm::OpenPatient(qint64 aac001)
{
    const TPatientData pd = MyDataModule()->RenYuan_DuQuDangAn(aac001, m_pUSD);
    if (pd.aac001.isEmpty()) {
        TzqkFunPack::MessageBox_Error(TMenZhenJiuZhenGuiZe::MeiYouDangAn);
        // the card keeps its last display, but nothing can be saved into it any more
        m_CurrentPatientData.EmptyAllValues();
        return false;
    }
    // The data must be replaced before ShowCurrentPatient, which reads it. The callout is hidden
    // because it belongs to the patient shown before, and the view returns to the card and the
    // first page.
    m_CurrentPatientData = pd;
    CalloutRectangle_JiaTingDangAn->hide();
    TabControl_BingRenDangAn->setCurrentIndex(0);
    Button_MenZhenDengJi->setChecked(true);
    ShowRightTab(0);
    ShowCurrentPatient();
    return true;
}

// With the queue drawer open only the logs and orders have room beside the card (stacked); the
// account, attachment and health frames and the order's print-and-charge panel need the width
// the drawer takes, so choosing one of them closes the drawer, and opening the drawer goes back
// to the logs and orders.
void TMenZhenJiuZhenFrm::ShowRightTab(int index)
{
    if (index != 0 && IsGuaHaoDrawerShown())
        ShowGuaHaoDrawer(false);
    // A user's click has already checked the button, but calls from code have not; this keeps
    // button and page in step. Checking emits no idClicked, so the method is not entered twice.
    if (QAbstractButton *b = m_rightButtons->button(index))
        b->setChecked(true);
    TabControl1->setCurrentIndex(index);
}

void TMenZhenJiuZhenFrm::OpenLaoBingRenRow(int row)
{
    // Rejects the -1 that an invalid index yields as well as a row beyond the present list.
    if (row < 0 || row >= m_laobingren.model->rowCount())
        return;
    OpenPatient(m_laobingren.model->dataSet().value(row, QStringLiteral("AAC001")).toLongLong());
}

void TMenZhenJiuZhenFrm::SearchLaoBingRen(const QString &text)
{
    const bool scan = Edit_JianSuoBingRen->IsScanMode();
    if (scan && text.isEmpty()) // a scan reads a whole code; an emptied box keeps the list
        return;
    try {
        // Outside scan mode an empty text does run the query. If it throws, the message is shown
        // and the list keeps its former rows, because setDataSet is reached only with a finished
        // result.
        m_laobingren.model->setDataSet(m_rules.LaoBingRen(text, scan));
        m_laobingren.model->setDateTimeFormat(QStringLiteral("ZUIJINJIUZHENSHIJIAN"), QStringLiteral("yyyy-MM-dd"));
        m_laobingren.showColumns(kPatientColumns);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TMenZhenJiuZhenFrm::JiaTingDangAnClick()
{
    if (m_CurrentPatientData.aac001.isEmpty())
        return;
    // The button works as a switch: a visible callout is just closed. On opening, the content is
    // refreshed before the animation starts, so the frame grows with current data.
    if (CalloutRectangle_JiaTingDangAn->isVisible()) {
        CalloutRectangle_JiaTingDangAn->hide();
        return;
    }
    Frame_JiaTingDangAn->ShuaXinXianShi();
    // grows from 0.8 to its full size
    const QRect full(qMax(0, (width() - 520) / 2), qMax(0, (height() - 360) / 2), 520, 360);
    // 416 by 288 is 0.8 of 520 by 360. The offset of 52 and 36 is half of the missing 104 and 72,
    // so the callout grows around a fixed centre.
    const QRect small = QRect(full.topLeft() + QPoint(52, 36), QSize(416, 288));
    CalloutRectangle_JiaTingDangAn->setGeometry(small);
    CalloutRectangle_JiaTingDangAn->show();
    CalloutRectangle_JiaTingDangAn->raise();
    auto *grow = new QPropertyAnimation(CalloutRectangle_JiaTingDangAn, "geometry", CalloutRectangle_JiaTingDangAn);
    grow->setDuration(300);
    grow->setStartValue(small);
    grow->setEndValue(full);
    grow->setEasingCurve(QEasingCurve::InOutQuad);
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---------------------------------------------------------------- the queue

void TMenZhenJiuZhenFrm::ShowGuaHaoDrawer(bool show)
{
    // Compares with the state aimed at, not with the width on screen, so a second request in the
    // same direction during a slide changes nothing.
    if (show == IsGuaHaoDrawerShown())
        return;
    if (show) {
        // Opening first frees the width: back to page 0, then the print-and-charge panel is
        // closed. ShowRightTab closes the drawer only for other pages, so this call does not lead
        // back here.
        ShowRightTab(0);
        static_cast<TFrame_YiZhu *>(Frame_YiZhu)->DaYinJiShouFei(false);
    }
    MultiView_GuaHaoJieZhen->setVisible(true);
    // a slide still under way stops where it is: its end would undo this one
    const QString slideName = QStringLiteral("slide");
    // A slide normally starts from the opposite end. If one was under way it starts from the width
    // reached: an opening stopped at 200 closes from 200 to 0 without a jump.
    int from = show ? 0 : kDrawerWidth;
    if (auto *running = MultiView_GuaHaoJieZhen->findChild<QPropertyAnimation *>(slideName, Qt::FindDirectChildrenOnly)) {
        // A stopped animation is deleted only later by the event loop, so it loses its name to
        // keep the next findChild from returning it. stop() before the end emits no finished, so
        // the old handler cannot hide the drawer or fix its width.
        running->setObjectName(QString());
        running->stop();
        from = MultiView_GuaHaoJieZhen->maximumWidth();
    }
    auto *slide = new QPropertyAnimation(MultiView_GuaHaoJieZhen, "maximumWidth", MultiView_GuaHaoJieZhen);
    slide->setObjectName(slideName);
    slide->setDuration(400);
    slide->setStartValue(from);
    slide->setEndValue(show ? kDrawerWidth : 0);
    // The open drawer has a minimum of the full width, which would hold it open against a
    // shrinking maximum; it has to go before the slide starts.
    MultiView_GuaHaoJieZhen->setMinimumWidth(0);
    // Recorded at the start of the slide, so IsGuaHaoDrawerShown tells where the drawer is
    // heading. Clicks and page changes during the 400 milliseconds are judged by that.
    MultiView_GuaHaoJieZhen->setProperty("shown", show);
    connect(slide, &QPropertyAnimation::finished, this, [this, show] {
        // After opening, the minimum is raised too, so the layout cannot squeeze the drawer. After
        // closing it is hidden, which also removes its spacing from the layout.
        if (show)
            MultiView_GuaHaoJieZhen->setMinimumWidth(kDrawerWidth);
        else
            MultiView_GuaHaoJieZhen->hide();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    // the first opening loads the queue; later ones show it as it was
    if (show && !m_queueLoaded)
        LoadGuaHaoQueue();
}

bool TMenZhenJiuZhenFrm::IsGuaHaoDrawerShown() const
{
    return MultiView_GuaHaoJieZhen->property("shown").toBool();
}

// Usable from code too: the offset is limited to -2 to 2, so 5 becomes 2 and button 4 is checked.
// That bound also keeps the index into m_dayButtons valid.
void TMenZhenJiuZhenFrm::DayButtonClick(int offset)
{
    m_dayOffset = qBound(-2, offset, 2);
    m_dayButtons.at(m_dayOffset + 2)->setChecked(true);
    LoadGuaHaoQueue();
}

// Reads the tickets for the chosen day, with or without those already accepted. m_queueLoaded is
// set only on success, so after a failed first load the next opening of the drawer tries again.
// The date label changes after the rows are in place, so it does not announce a day whose list
// failed to load.
void TMenZhenJiuZhenFrm::LoadGuaHaoQueue()
{
    try {
        m_queueDay = m_rules.RiQi(m_dayOffset);
        m_guahao.model->setDataSet(m_rules.PaiDui(m_queueDay, Switch_XianShiYiJie->isChecked()));
        m_guahao.showColumns(kQueueColumns);
        m_queueLoaded = true;
        Label_GuaHaoDanRiQi->setText(m_queueDay.toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// Returns a copy of the row's values, so callers can keep using them after the list has been
// reloaded. Callers take a danjuhao below 0 as "nothing selected" and stop.
TJiuZhenPaiDuiHang TMenZhenJiuZhenFrm::SelectedQueueRow() const
{
    if (!m_queueLoaded)
        return {};
    return TJiuZhenPaiDuiHang::FromRow(m_guahao.model->dataSet(), m_guahao.currentRow());
}

void TMenZhenJiuZhenFrm::ReloadQueueAt(qint64 danjuhao)
{
    // Reloading replaces the rows, so the ticket is looked up again by its number. If it no longer
    // belongs to the list, for example because accepted tickets are not shown, there is no such
    // row to find.
    LoadGuaHaoQueue();
    m_guahao.locate(QStringLiteral("DANJUHAO"), danjuhao);
}

void TMenZhenJiuZhenFrm::UpdateGuaHaoMenu()
{
    // The plain text is kept apart from the action, because the patient is appended anew at each
    // update; building on the action's current text would add one name after another.
    struct Item {
        QAction *action;
        QString base;
    };
    const QList<Item> items = {
        {MenuItem_GuaHao_HuJiaoGuaHao_BenDi, QStringLiteral("呼叫该号(本机音箱-软件自带男生)")},
        {MenuItem_GuaHao_HuJiaoGuaHao_BenDiTTS, QStringLiteral("呼叫该号(本机音箱-系统语音)")},
        {MenuItem_GuaHao_HuJiaoGuaHao_TVAPP, QStringLiteral("呼叫该号(智能电视)")},
        {MenuItem_GuaHao_QueRenJieZhen, QStringLiteral("确认接诊挂号单")},
        {MenuItem_GuaHao_DaKaiDangAn, QStringLiteral("不接诊,只打开档案")},
        {MenuItem_GuaHao_TuiHaoGeiBingRen, QStringLiteral("接诊号错误,退号给病人")}};
    MenuItem_GuaHao_HuJiaoGuaHao_TVAPP->setEnabled(true);
    const TJiuZhenPaiDuiHang row = SelectedQueueRow();
    for (int i = 0; i < items.size(); ++i) {
        // For ticket 12 an entry reads "确认接诊挂号单 - ", the patient's name, two spaces and 12, so the
        // user sees whom the action concerns.
        if (row.danjuhao > 0)
            items[i].action->setText(items[i].base + QStringLiteral(" - ") + row.xingming + QStringLiteral("  ") + row.bh);
        else if (i < 5) // the give-back item keeps its text of the window's design
            items[i].action->setText(items[i].base);
    }
    // Accepting and giving back exclude each other: an open ticket allows only the first, an
    // accepted one only the second. Without a selection both stay as they were, and the handlers
    // stop by themselves.
    if (row.danjuhao > 0) {
        MenuItem_GuaHao_QueRenJieZhen->setEnabled(!row.shifoujiezhen);
        MenuItem_GuaHao_TuiHaoGeiBingRen->setEnabled(row.shifoujiezhen);
    }
}

// Accepts the selected ticket in fixed steps: rule check, question to the user, database update,
// reload, patient. The rules come first so the user is not asked about something that would be
// refused.
void TMenZhenJiuZhenFrm::QueRenJieZhenClick()
{
    const TJiuZhenPaiDuiHang row = SelectedQueueRow();
    if (row.danjuhao < 0)
        return;
    const QString refusal = m_rules.JieZhenJianCha(row);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认接诊这个挂号单吗?\r\n姓名:%1       性别:%2\r\n挂号单排序号:%3")
                                            .arg(row.xingming, row.xingbie, row.bh)) != TzqkFunPack::mrYes)
        return;
    // The decision lies with the database call, as the list may be out of date by the time the
    // user answers. On failure nothing is reloaded and no patient is opened.
    if (!MyDataModule()->GuaHaoDan_QueRenJieZhen(row.danjuhao, m_pUSD)) {
        // usually another workstation accepted it first
        TzqkFunPack::MessageBox_Error(TMenZhenJiuZhenGuiZe::YiJieZhen);
        return;
    }
    // The list is refreshed before the record is opened, so the ticket shows as accepted even if
    // the record cannot be read. In that case the drawer stays open.
    ReloadQueueAt(row.danjuhao);
    if (OpenPatient(row.bingrensn))
        ShowGuaHaoDrawer(false);
}

// Opens the record only; no rule is checked and the ticket stays as it is, so it can still be
// accepted later.
void TMenZhenJiuZhenFrm::DaKaiDangAnClick()
{
    const TJiuZhenPaiDuiHang row = SelectedQueueRow();
    if (row.danjuhao < 0)
        return;
    if (OpenPatient(row.bingrensn))
        ShowGuaHaoDrawer(false);
}

// The reverse of accepting, with the same order of rule check, question, update and reload. The
// patient currently open stays on the card, as only the ticket changes.
void TMenZhenJiuZhenFrm::TuiHaoGeiBingRenClick()
{
    const TJiuZhenPaiDuiHang row = SelectedQueueRow();
    if (row.danjuhao < 0)
        return;
    const QString refusal = m_rules.TuiHaoJianCha(row);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认将这个已接诊号退给病人吗?之后病人可根据挂号单重新选择就诊.\r\n姓名:%1       性别:%2\r\n挂号单排序号:%3")
                .arg(row.xingming, row.xingbie, row.bh)) != TzqkFunPack::mrYes)
        return;
    if (!MyDataModule()->GuaHaoDan_CheXiaoJieZhen(row.danjuhao, m_pUSD)) {
        const QString why = MyDataModule()->FailureMessage();
        // The general message stands alone when the data module gives no reason; otherwise the
        // reason follows on a line of its own.
        TzqkFunPack::MessageBox_Error(why.isEmpty() ? TMenZhenJiuZhenGuiZe::TuiHaoCuoWu
                                                    : TMenZhenJiuZhenGuiZe::TuiHaoCuoWu + QStringLiteral("\r\n") + why);
        return;
    }
    ReloadQueueAt(row.danjuhao);
}

// All three ways of calling pass the same rule check first. Tag 0 plays the number from the voice
// module, 1 speaks a sentence through text to speech, and any other value sends the call to the
// television app. The ticket itself is not changed.
void TMenZhenJiuZhenFrm::HuJiaoClick(int tag)
{
    const TJiuZhenPaiDuiHang row = SelectedQueueRow();
    if (row.danjuhao < 0)
        return;
    const QString refusal = m_rules.HuJiaoJianCha(row);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    // a voice that is not there does nothing; the call can always be repeated
    TMediaDataModule *voice = MediaDataModule();
    switch (tag) {
    case 0:
        if (voice && voice->YuYinShiFouKeYong())
            voice->ZiMuShuZiFaYin(row.bh, true, true, false, false, false, false);
        break;
    case 1:
        if (voice && voice->TTS_InUse())
            voice->TTS_Speek(QStringLiteral("请,%1号,就诊").arg(row.bh));
        break;
    default:
        TzqkFunPack_Text::TongZhiJiaoHao_TVAPP(&m_pUSD, row.bh, true, true, false, false, false, false);
        break;
    }
}

// ---------------------------------------------------------------- the card

void TMenZhenJiuZhenFrm::refuseAt(QWidget *ctl, const QString &msg)
{
    // Points at the control concerned instead of opening a message box. It returns nothing, which
    // lets CunPanClick refuse and leave in a single return statement.
    TzqkFunPack::BaloonPopup(this, ctl, msg, TPlacement::Right);
    TzqkFunPack::AppendGlowEffect(ctl, 6);
}

// Guard for actions that need an open patient. Besides the message, the new-patient button glows
// to show a way forward.
bool TMenZhenJiuZhenFrm::requirePatient()
{
    if (!m_CurrentPatientData.aac001.isEmpty())
        return true;
    TzqkFunPack::MessageBox_Error(TMenZhenJiuZhenGuiZe::MeiYouBingRen);
    TzqkFunPack::AppendGlowEffect(Button_XinRenJiuZhen, 6);
    return false;
}

// Typing without an open patient brings a hint but is not blocked. Each edit of the name rebuilds
// the search code and so replaces one typed by hand; a name that becomes blank leaves the last
// code standing.
void TMenZhenJiuZhenFrm::onNameEdited(const QString &t)
{
    if (m_CurrentPatientData.aac001.isEmpty()) {
        TzqkFunPack::BaloonPopup(this, Edit_XingMing, TMenZhenJiuZhenGuiZe::MeiYouBingRen, TPlacement::Right);
        TzqkFunPack::AppendGlowEffect(Button_XinRenJiuZhen, 6);
    }
    MarkPatientModified(true);
    if (!t.trimmed().isEmpty())
        Edit_JianSuoMa->setText(TzqkFunPack_Text::zqkGetHZPinYin(t.trimmed()));
}

void TMenZhenJiuZhenFrm::onShenFenZhengEdited()
{
    // Any date this writes into the birth date box reaches the age label through that box's
    // textChanged signal.
    BingRenKaPian::ShenFenZhengTianChong(Edit_ShenFenZheng, Edit_ChuShengRiQi);
}

// Asks for name and sex, creates the record and opens it. The name is proposed from the search
// box, so a search without a hit need not be typed again.
void TMenZhenJiuZhenFrm::XinRenJiuZhenClick()
{
    QStringList answers;
    if (TzqkFunPack::InputQuery_Multi(QStringLiteral("输入"),
                                      {QStringLiteral("输入新病人姓名以创建档案"), QStringLiteral("输入新病人性别以创建档案")},
                                      {Edit_JianSuoBingRen->Edit()->text().trimmed(), QStringLiteral("男 女")},
                                      [&answers](int, const QStringList &values) { answers = values; }) != TzqkFunPack::mrOk)
        return;
    const QString name = answers.value(0).trimmed();
    const QString sex = TMenZhenJiuZhenGuiZe::XinRenXingBie(answers.value(1).trimmed());
    if (name.isEmpty() || sex.isEmpty()) {
        TzqkFunPack::MessageBox_Error(TMenZhenJiuZhenGuiZe::XinRenCuoWu);
        return;
    }
    TPatientData pd;
    pd.EmptyAllValues();
    // The new record has no number yet, so -1 goes in. The real number is the return value, and
    // anything below 1 means that the creation failed.
    pd.aac001 = TValue(qint64(-1));
    pd.aac003 = TValue(name);
    pd.jsm = TValue(TzqkFunPack_Text::zqkGetHZPinYin(name));
    pd.xb = TValue(sex);
    // no birth date until the doctor types it (as at the registration desk): a placeholder
    // would show as a real age on the card and the prescription
    const qint64 aac001 = MyDataModule()->RenYuan_ZengJiaDangAn(pd, m_pUSD, Right::AcceptTicket);
    if (aac001 < 1) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("新病人档案创建失败!\r\n") + MyDataModule()->FailureMessage());
        return;
    }
    // The new patient is opened by reading the record back, as any other would be, so the card
    // shows what was stored. The birth date then glows because it is still missing.
    if (!OpenPatient(aac001))
        return;
    TzqkFunPack::AppendGlowEffect(Edit_ChuShengRiQi, 6);
}

// Checks the patient, name, sex and birth date in turn and leaves at the first refusal, before
// anything is written. Then the card is collected, stored in one call and shown again from the
// database.
void TMenZhenJiuZhenFrm::CunPanClick()
{
    if (!requirePatient())
        return;
    if (text(Edit_XingMing).isEmpty())
        return refuseAt(Edit_XingMing, QStringLiteral("必须输入病人姓名才能存盘!"));
    if (ComboBox_XingBie->currentIndex() < 0)
        return refuseAt(ComboBox_XingBie, QStringLiteral("必须输入病人性别才能存盘!"));
    const QString birthWrong = m_card.ChuShengRiQiJuJue(Edit_ChuShengRiQi->text());
    if (!birthWrong.isEmpty())
        return refuseAt(Edit_ChuShengRiQi, birthWrong);

    // A separate record is filled, so m_CurrentPatientData still holds the stored values if saving
    // fails. It starts empty, and the patient's number travels beside it in aac001.
    TDengJiShuRu in;
    in.aac001 = m_CurrentPatientData.aac001.asInt64();
    TPatientData &pd = in.pd;
    pd.EmptyAllValues();
    pd.aac003 = TValue(text(Edit_XingMing));
    pd.xb = TValue(ComboBox_XingBie->currentText());
    pd.lxdz_txdz = TValue(text(Edit_TongXunDiZhi));
    pd.lxdh = TValue(text(Edit_LianXiDianHua));
    // The last character of an identity number may be the check character X; a typed "x" is stored
    // as "X", so the same number has one spelling.
    pd.aac002 = TValue(text(Edit_ShenFenZheng).toUpper());
    pd.jsm = TValue(text(Edit_JianSuoMa));
    pd.Professional = TValue(text(ComboBox_ZhiYe));
    pd.WorkPlace = TValue(text(Edit_GongZuoDanWei));
    pd.AllergyDrug = TValue(text(ComboBox_GuoMinYaoWu));
    pd.PastIllness = TValue(text(ComboBox_JiWangBingShi));
    pd.ContactPerson = TValue(text(Edit_LianXiRen));
    pd.ContactPersonRelation = TValue(text(ComboBox_GuanXi));
    pd.card_sbk = TValue(text(Edit_SheBaoKa));
    pd.card_hyk = TValue(text(Edit_HuiYuanKa));
    pd.bm1 = TValue(text(Edit_ZiDingMa1));
    pd.bm2 = TValue(text(Edit_ZiDingMa2));
    pd.MinZu = TValue(text(ComboBox_MinZu));
    pd.TiZhong = TValue(TGuaHaoDengJiCunPan::TiZhongOf(Edit_TiZhong->text()));
    pd.ShenGao = TValue(TGuaHaoDengJiCunPan::ShenGaoOf(Edit_ShenGao->text()));
    pd.JianKangWenTi = TValue(text(Edit_JianKangWenTi));
    // a birth date that is empty or no date is left out, so the stored one stays
    const QDate birth = TGuaHaoDengJiCunPan::ChuShengRiQiOf(Edit_ChuShengRiQi->text());
    if (birth.isValid())
        pd.csrq = TValue(QDateTime(birth, QTime(0, 0)));
    // Both the selected tag and the one shown at loading are passed, so m_card can tell a changed
    // member type from an untouched one.
    in.huiyuanXuanZe = ComboBox_HuiYuan->currentData().toString();
    in.huiyuanYuanYou = m_huiyuanYuanYou;

    const TDengJiJieGuo r = m_card.CunPan(in);
    if (r.zhuangtai != TDengJiJieGuo::Zhuangtai::ChengGong) {
        // nothing was stored: the card keeps what was typed
        TzqkFunPack::MessageBox_Error(QStringLiteral("病人档案存盘失败!\r\n") + r.xiaoxi);
        return;
    }
    // Read again so the card shows the values as stored, not as typed. ShowCurrentPatient then
    // also renews the title, the member type and the frames, and turns the shadow black.
    const TPatientData stored = MyDataModule()->RenYuan_DuQuDangAn(in.aac001, m_pUSD);
    if (!stored.aac001.isEmpty())
        m_CurrentPatientData = stored;
    ShowCurrentPatient();
    TzqkFunPack::BaloonPopup(this, Button_CunPan, QStringLiteral("病人档案已存盘"), TPlacement::Bottom);
}

// ---------------------------------------------------------------- the photo

void TMenZhenJiuZhenFrm::showPhoto(const QImage &img)
{
    BingRenKaPian::XianShiTouXiang(Image_TouXiang, img);
}

// The single way to write a photo, used by the camera, the file import and the deletion. A null
// image means "remove" and is passed as a null pointer; any other is encoded as JPEG in memory
// first.
void TMenZhenJiuZhenFrm::storePhoto(const QImage &img)
{
    if (m_CurrentPatientData.aac001.isEmpty())
        return;
    const qint64 aac001 = m_CurrentPatientData.aac001.asInt64();
    bool ok = false;
    if (img.isNull()) {
        ok = MyDataModule()->RenYuan_TouXiangXiuGai(m_pUSD, aac001, nullptr);
    } else {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPG");
        ok = MyDataModule()->RenYuan_TouXiangXiuGai(m_pUSD, aac001, &jpeg);
    }
    if (!ok) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("头像保存失败!\r\n") + MyDataModule()->FailureMessage());
        return;
    }
    // Reached only after the database accepted the change, so after a failure the card still shows
    // the photo that is stored.
    m_touxiang = img;
    showPhoto(img);
}

void TMenZhenJiuZhenFrm::ChaKanTouXiang()
{
    if (!m_CurrentPatientData.aac001.isEmpty() && !m_touxiang.isNull())
        TMyDataModule::ShowTuPianChaKanFrm(&m_pUSD, m_touxiang, m_CurrentPatientData.aac003.asString().trimmed(), -1);
}

void TMenZhenJiuZhenFrm::SheXiangTouXiang()
{
    if (m_CurrentPatientData.aac001.isEmpty())
        return;
    QImage img;
    // The dialog is given img to fill. Only a result of 1 together with a real image is stored, so
    // cancelling or closing without a capture keeps the old photo.
    TShiPinCaiJiFrm camera(this, img);
    if (camera.ShowModal() == 1 && !img.isNull())
        storePhoto(img);
}

// True means that a patient was open and the file could be read as an image. Whether it was stored
// is not part of the result; storePhoto reports that failure itself.
bool TMenZhenJiuZhenFrm::DaoRuTouXiang(const QString &path)
{
    if (m_CurrentPatientData.aac001.isEmpty())
        return false;
    QByteArray bytes;
    QImage img;
    if (!TuPianWenJian_DuQu(path, bytes, img))
        return false;
    storePhoto(img);
    return true;
}

void TMenZhenJiuZhenFrm::ShanChuTouXiang()
{
    if (m_CurrentPatientData.aac001.isEmpty())
        return;
    // A default QImage is null, which storePhoto takes as the order to remove the photo.
    storePhoto(QImage());
}

// Opens the order-writing window for the patient on the card. The patient is checked before the
// user's right to write orders, so without a patient the hint to choose one comes first.
void TMenZhenJiuZhenFrm::XinKaiYiZhuClick()
{
    if (m_CurrentPatientData.aac001.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("请先选择或登记一个病人"));
        return;
    }
    if (!m_pUSD.HasRight(Right::OrderWriting)) {
        TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(Right::OrderWriting));
        return;
    }
    TYiZhuShuXieFrm::Open(parentWidget() ? parentWidget() : this, m_pUSD, m_CurrentPatientData, -1, false);
}
