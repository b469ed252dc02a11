/*
 * Runs a reception window where a patient is typed in or loaded, checked, saved and optionally
 * booked for a visit, after which the booked ticket can be printed. Input flows from the widgets
 * through collect() into one TDengJiShuRu, which m_desk checks and stores; the result comes back
 * as a status, a message and a ticket number. Three tags carry state between the steps:
 * m_bingrenTag tells a new patient from a loaded one, m_touxiangTag marks a changed photo, and
 * m_dayinTag holds the ticket to print. The fee and target boxes are read by index into m_feixiang
 * and m_mubiao, so box and list must keep the same order.
 */
#include "UGuaHaoDengJiGuanLiFrm.h"

#include "UBingRenKaPian.h"
#include "UShiPinCaiJiFrm.h"
#include "core/UGloMessage.h"
#include "core/UTuPianGeShi.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "printing/UFrame_PRN.h"
#include "widgets/UPopupMenus.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
using BingRenKaPian::BianJiKuang;
QLineEdit *edit(QWidget *parent, const QString &prompt = QString(), int maxLength = 0)
{
    return BianJiKuang(parent, prompt, maxLength);
}
QString text(const QLineEdit *e)
{
    return BingRenKaPian::WenBen(e);
}
} // namespace

// buildUi() has to run first, because the calls after it write to the widgets it creates.
TGuaHaoDengJiGuanLiFrm::TGuaHaoDengJiGuanLiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_desk(*MyDataModule(), usd)
{
    setWindowTitle(QStringLiteral("个人信息登记及挂号"));
    // Closing the window deletes it, so the destructor runs and sends the message that pairs with
    // the one sent at the end of the constructor.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    m_touxiangTag = 0;
    // the birth date starts empty: a default of today would be stored as the birth date of
    // every patient whose date was not asked
    ShowHuiYuanLeiXing(-1);
    fillLists();
    ResetGuaHaoInputs();
    // The switch starts unchecked and has sent no toggled signal, so its label and the panel
    // colour are set by a direct call.
    onTongBuChanged();
    m_dayinTag = -1;
    Edit_XingMing->setFocus();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TGuaHaoDengJiGuanLiFrm::~TGuaHaoDengJiGuanLiFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Creates the widgets in reading order and connects the signals at the end. It loads no list from
// the database; fillLists() and ShowHuiYuanLeiXing() do that afterwards.
void TGuaHaoDengJiGuanLiFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("新人员登记及挂号请直接录入基础信息后存盘.    已建档老病人可调档并修改资料，并挂号存盘. "
                                           "存盘后可打印挂号单"),
                            this);
    hint->setWordWrap(true);
    root->addWidget(hint);

    // ---- the patient section
    Menu_DiZhi = new QMenu(this);
    auto *patient = new QGroupBox(QStringLiteral("人员基础信息"), this);
    auto *g = new QGridLayout(patient);
    int row = 0;
    // A logical column c takes two grid columns, the caption at c * 2 and the widget at c * 2 + 1.
    // With c = 1 the caption lands in column 2 and the widget in column 3, which is why columns 1
    // and 3 get the stretch below and the photo starts at column 4.
    auto put = [&](int r, int c, const QString &caption, QWidget *w, int span = 1) {
        g->addWidget(new QLabel(caption, patient), r, c * 2);
        g->addWidget(w, r, c * 2 + 1, 1, span);
    };
    Edit_XingMing = edit(patient, QStringLiteral("必填"), 50);
    ComboBox_XingBie = new QComboBox(patient);
    ComboBox_XingBie->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // No sex is preselected: collect() then passes an empty text, and onShenFenZhengEdited() can
    // tell that the box is still free to fill.
    ComboBox_XingBie->setCurrentIndex(-1);
    put(row, 0, QStringLiteral("人员姓名"), Edit_XingMing);
    put(row, 1, QStringLiteral("性  别"), ComboBox_XingBie);
    ++row;
    Edit_ShenFenZheng = edit(patient, QStringLiteral("采集身份证号可识别重复人员"), 18);
    Button_JiaoYan = new QPushButton(QStringLiteral("校验"), patient);
    QWidget *idBox = BingRenKaPian::ShenFenZhengKuang(Edit_ShenFenZheng, Button_JiaoYan);
    put(row, 0, QStringLiteral("身份证号"), idBox);
    Edit_ChuShengRiQi = edit(patient, QStringLiteral("形如20200501"), 8);
    Label_NianLing = new QLabel(patient);
    Menu_ChuShengRiQi = new QMenu(this);
    QWidget *birthBox = BingRenKaPian::ChuShengRiQiKuang(this, Edit_ChuShengRiQi, Menu_ChuShengRiQi, Label_NianLing);
    put(row, 1, QStringLiteral("出生日期"), birthBox);
    ++row;
    Edit_HuJiDiZhi = edit(patient, QString(), 200);
    Edit_TongXunDiZhi = edit(patient, QString(), 200);
    put(row, 0, QStringLiteral("户籍地址"), withAddressPresets(Edit_HuJiDiZhi));
    put(row, 1, QStringLiteral("通讯地址"), withAddressPresets(Edit_TongXunDiZhi));
    ++row;
    Edit_LianXiDianHua = edit(patient, QString(), 50);
    // The pattern also accepts an empty text. That matters for the Enter handling below, since
    // returnPressed is not emitted while a validator finds the text unacceptable.
    Edit_LianXiDianHua->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9();,\\-+]*")), Edit_LianXiDianHua));
    Edit_SheBaoKa = edit(patient, QString(), 50);
    put(row, 0, QStringLiteral("联系电话"), Edit_LianXiDianHua);
    put(row, 1, QStringLiteral("社保卡号"), Edit_SheBaoKa);
    ++row;
    Edit_HuiYuanKa = edit(patient, QString(), 50);
    Edit_HuiYuanKa->setToolTip(QStringLiteral("支持条码扫码"));
    Edit_JianKangWenTi = edit(patient, QStringLiteral("病人主要健康问题,便于分类管理"), 200);
    put(row, 0, QStringLiteral("会员卡号"), Edit_HuiYuanKa);
    put(row, 1, QStringLiteral("健康问题"), Edit_JianKangWenTi);
    ++row;
    Edit_JianSuoMa = edit(patient, QStringLiteral("一般可用拼音首字母"), 50);
    Edit_ZiDingMa1 = edit(patient, QString(), 50);
    Edit_ZiDingMa1->setToolTip(QStringLiteral("支持条码扫码"));
    put(row, 0, QStringLiteral("检  索  码 "), Edit_JianSuoMa);
    put(row, 1, QStringLiteral("自定码1"), Edit_ZiDingMa1);
    ++row;
    Edit_ZiDingMa2 = edit(patient, QString(), 50);
    ComboBox_MinZu = new QComboBox(patient);
    ComboBox_MinZu->addItems(TGuaHaoDengJiCunPan::MinZuLieBiao());
    put(row, 0, QStringLiteral("自定码2"), Edit_ZiDingMa2);
    put(row, 1, QStringLiteral("民     族"), ComboBox_MinZu);
    ++row;
    Edit_TiZhong = edit(patient, QStringLiteral("千克"), 10);
    Edit_ShenGao = edit(patient, QStringLiteral("厘米"), 10);
    put(row, 0, QStringLiteral("体重"), Edit_TiZhong);
    put(row, 1, QStringLiteral("身高"), Edit_ShenGao);
    ++row;
    ComboBox_ABO = new QComboBox(patient);
    // The blank first entry is the "nothing recorded" choice; DiaoDang() falls back to index 0 for
    // a stored value that is not in the list. The same holds for ComboBox_RH.
    ComboBox_ABO->addItems({QString(), QStringLiteral("未查"), QStringLiteral("A型"), QStringLiteral("B型"),
                            QStringLiteral("O型"), QStringLiteral("AB型")});
    ComboBox_RH = new QComboBox(patient);
    ComboBox_RH->addItems({QString(), QStringLiteral("未查"), QStringLiteral("阳性"), QStringLiteral("阴性")});
    put(row, 0, QStringLiteral("ABO血型"), ComboBox_ABO);
    put(row, 1, QStringLiteral("RH血型"), ComboBox_RH);
    ++row;
    ComboBox_HuiYuan = new QComboBox(patient);
    put(row, 0, QStringLiteral("会员类型"), ComboBox_HuiYuan);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    Image_TouXiang = BingRenKaPian::TouXiangKuang(patient, 150, 180);
    Image_TouXiang->setToolTip(QStringLiteral("右键菜单采集头像"));
    // A QLabel has no click signal, so eventFilter() watches the label and opens Menu_TouXiang.
    Image_TouXiang->installEventFilter(this);
    g->addWidget(new QLabel(QStringLiteral("头像"), patient), 0, 4);
    g->addWidget(Image_TouXiang, 1, 4, 8, 1, Qt::AlignTop);
    root->addWidget(patient);

    Menu_TouXiang = new QMenu(this);
    Menu_TouXiang->addAction(QStringLiteral("查看头像大图"), this, [this] {
        if (!m_touxiang.isNull())
            TMyDataModule::ShowTuPianChaKanFrm(&m_pUSD, m_touxiang, text(Edit_XingMing), -1);
    });
    Menu_TouXiang->addAction(QStringLiteral("连接摄像头采集头像"), this, [this] {
        // The picture is taken over only when the dialog returns 1; any other result leaves the
        // photo and its changed mark as they were.
        QImage img;
        TShiPinCaiJiFrm camera(this, img);
        if (camera.ShowModal() == 1)
            SheZhiTouXiang(img);
    });
    Menu_TouXiang->addAction(QStringLiteral("导入图片文件作为头像"), this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择要导入的图片文件"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("JPEG或PNG图像 (*.JPG *.JPEG *.PNG *.jpg *.jpeg *.png)"));
        // A cancelled file dialog gives an empty path.
        if (!path.isEmpty())
            DaoRuTouXiang(path);
    });
    Menu_TouXiang->addAction(QStringLiteral("删除该头像"), this, [this] { ShanChuTouXiang(); });

    // ---- the registration section
    auto *bar = new QHBoxLayout;
    Switch_TongBuGuaHao = new QCheckBox(QStringLiteral("同步挂号"), this);
    Label_TongBuGuaHao = new QLabel(this);
    bar->addWidget(Switch_TongBuGuaHao);
    bar->addWidget(Label_TongBuGuaHao);
    bar->addStretch();
    root->addLayout(bar);
    Panel_GuaHao = new QGroupBox(QStringLiteral("挂号信息"), this);
    auto *r = new QGridLayout(Panel_GuaHao);
    CheckBox_FuKuan = new QCheckBox(QStringLiteral("是否付款"), Panel_GuaHao);
    ComboBox_FeiXiang = new QComboBox(Panel_GuaHao);
    ComboBox_FeiXiang->setToolTip(QStringLiteral("必须选择一个挂号类型"));
    ComboBox_MuBiao = new QComboBox(Panel_GuaHao);
    ComboBox_MuBiao->setToolTip(QStringLiteral("选择挂号的预约医生或者科室"));
    DateEdit_YuYue = new QDateEdit(Panel_GuaHao);
    DateEdit_YuYue->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_YuYue->setCalendarPopup(true);
    ComboBox_ShiJianDuan = new QComboBox(Panel_GuaHao);
    ComboBox_ShiJianDuan->addItems({QStringLiteral("全天"), QStringLiteral("上午"), QStringLiteral("下午"),
                                    QStringLiteral("晚间"), QStringLiteral("特约")});
    ComboBox_YouXianJi = new QComboBox(Panel_GuaHao);
    ComboBox_YouXianJi->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Index 1 preselects priority B. ResetGuaHaoInputs() does not touch this box or the
    // time-of-day box, so a choice made there stays for the next patient.
    ComboBox_YouXianJi->setCurrentIndex(1);
    Edit_BeiZhu = edit(Panel_GuaHao, QStringLiteral("选填"), 40);
    r->addWidget(new QLabel(QStringLiteral("挂号类型"), Panel_GuaHao), 0, 0);
    r->addWidget(ComboBox_FeiXiang, 0, 1);
    r->addWidget(new QLabel(QStringLiteral("医生科室"), Panel_GuaHao), 0, 2);
    r->addWidget(ComboBox_MuBiao, 0, 3);
    r->addWidget(CheckBox_FuKuan, 0, 4);
    r->addWidget(new QLabel(QStringLiteral("预约时间"), Panel_GuaHao), 1, 0);
    r->addWidget(DateEdit_YuYue, 1, 1);
    r->addWidget(new QLabel(QStringLiteral("预约时段"), Panel_GuaHao), 1, 2);
    r->addWidget(ComboBox_ShiJianDuan, 1, 3);
    r->addWidget(new QLabel(QStringLiteral("优先级"), Panel_GuaHao), 1, 4);
    r->addWidget(ComboBox_YouXianJi, 1, 5);
    r->addWidget(new QLabel(QStringLiteral("预约备注"), Panel_GuaHao), 2, 0);
    r->addWidget(Edit_BeiZhu, 2, 1, 1, 5);
    r->setColumnStretch(1, 1);
    r->setColumnStretch(3, 1);
    root->addWidget(Panel_GuaHao);

    auto *buttons = new QHBoxLayout;
    Button_DiaoDang = new QPushButton(QStringLiteral("老病人挂号调档"), this);
    Button_CunPan = new QPushButton(QStringLiteral("存盘"), this);
    Button_DaYin = new QPushButton(QStringLiteral("打挂号单"), this);
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(Button_DiaoDang);
    buttons->addStretch();
    buttons->addWidget(Button_CunPan);
    buttons->addWidget(Button_DaYin);
    buttons->addWidget(Button_TuiChu);
    root->addLayout(buttons);
    resize(1000, 640);

    connect(Button_DiaoDang, &QPushButton::clicked, this, &TGuaHaoDengJiGuanLiFrm::Button_DiaoDangClick);
    connect(Button_CunPan, &QPushButton::clicked, this, &TGuaHaoDengJiGuanLiFrm::Button_CunPanClick);
    connect(Button_DaYin, &QPushButton::clicked, this, &TGuaHaoDengJiGuanLiFrm::Button_DaYinClick);
    connect(Button_TuiChu, &QPushButton::clicked, this, &QWidget::close);
    connect(Button_JiaoYan, &QPushButton::clicked, this, &TGuaHaoDengJiGuanLiFrm::JiaoYanClick);
    connect(Switch_TongBuGuaHao, &QCheckBox::toggled, this, &TGuaHaoDengJiGuanLiFrm::onTongBuChanged);
    connect(ComboBox_MuBiao, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TGuaHaoDengJiGuanLiFrm::onMuBiaoChanged);
    // textEdited fires for typing but not for setText(), so loading a patient in DiaoDang() keeps
    // the stored search code instead of deriving a new one from the name. Typing in the name
    // replaces whatever the search code box holds.
    connect(Edit_XingMing, &QLineEdit::textEdited, this,
            [this](const QString &t) { Edit_JianSuoMa->setText(TzqkFunPack_Text::zqkGetHZPinYin(t.trimmed())); });
    // Again textEdited, so that showing a stored ID number does not run the fill-in over the
    // loaded birth date.
    connect(Edit_ShenFenZheng, &QLineEdit::textEdited, this, &TGuaHaoDengJiGuanLiFrm::onShenFenZhengEdited);
    // textChanged is needed here, unlike above: the age label must also follow a birth date that
    // is set by code, as when a patient is loaded, the ID fills it in or the section is cleared.
    connect(Edit_ChuShengRiQi, &QLineEdit::textChanged, this,
            [this](const QString &t) { Label_NianLing->setText(TGuaHaoDengJiCunPan::NianLingWenBen(t)); });
    // Enter moves on, as Tab would
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
}

// The menu is filled when the drop-down is opened, not when the box is built, so it shows the
// presets as they are at that moment.
QWidget *TGuaHaoDengJiGuanLiFrm::withAddressPresets(QLineEdit *address)
{
    return BingRenKaPian::DiZhiKuang(address, [this, address] {
        DiZhiYuSheCaiDan(address)->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(address));
    });
}

// Both address boxes share Menu_DiZhi. It is cleared first because its entries are bound to the
// box they were made for; left-over entries would write into the other address. Choosing a preset
// replaces the whole text of the box.
QMenu *TGuaHaoDengJiGuanLiFrm::DiZhiYuSheCaiDan(QLineEdit *address)
{
    Menu_DiZhi->clear();
    const fb::DataSet presets = m_desk.DiZhiYuShe();
    CreateBingLiNeiRongYuShePopupMenu(
        Menu_DiZhi, nullptr, &presets, [address](QAction *item) { address->setText(item->text()); },
        QStringLiteral("人员地址"), text(Edit_XingMing), &m_pUSD);
    return Menu_DiZhi;
}

// Opens the photo menu at the pointer when a mouse button is released over the photo, whichever
// button it was. Returning true ends the event there; everything else goes on to the base class.
bool TGuaHaoDengJiGuanLiFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image_TouXiang && event->type() == QEvent::MouseButtonRelease) {
        Menu_TouXiang->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

// Fills each box in the order of its list, so a box index is also a list index. collect() and
// onMuBiaoChanged() depend on that: sorting a box or adding an entry to one side alone would book
// the wrong fee or target.
void TGuaHaoDengJiGuanLiFrm::fillLists()
{
    m_feixiang = m_desk.FeiXiangLieBiao();
    m_mubiao = m_desk.MuBiaoLieBiao();
    ComboBox_FeiXiang->clear();
    for (const TGuaHaoFeiXiang &f : m_feixiang)
        ComboBox_FeiXiang->addItem(f.text);
    // Clearing and refilling change the current index, which would run onMuBiaoChanged() in the
    // middle of the rebuild.
    const QSignalBlocker quiet(ComboBox_MuBiao);
    ComboBox_MuBiao->clear();
    for (const TGuaHaoMuBiao &t : m_mubiao)
        ComboBox_MuBiao->addItem(t.text);
}

// Puts the booking inputs back to their start values. It runs at start-up, when the switch goes
// off, after a patient is loaded and after a save, so one patient's booking is not carried to the
// next.
void TGuaHaoDengJiGuanLiFrm::ResetGuaHaoInputs()
{
    CheckBox_FuKuan->setChecked(false);
    // The date comes from the database server, so a wrong clock on this computer does not shift
    // the proposed day.
    DateEdit_YuYue->setDate(MyDataModule()->DBExecProc_GetDBServerDateTime().date());
    ComboBox_FeiXiang->setCurrentIndex(0);
    // The fee type was just set to the first entry; without the blocker the change of target would
    // run onMuBiaoChanged() and choose it a second time.
    const QSignalBlocker quiet(ComboBox_MuBiao);
    ComboBox_MuBiao->setCurrentIndex(0);
    Edit_BeiZhu->clear();
}

// Fills the member types for a patient, with -1 standing for a new one, and selects the tag that
// m_desk reports in current. A tag that is not in the list gives -1 from findData(), and the first
// entry is selected instead.
void TGuaHaoDengJiGuanLiFrm::ShowHuiYuanLeiXing(qint64 aac001)
{
    QString current;
    const QList<THuiYuanLeiXingXiang> types = m_desk.HuiYuanLeiXing(aac001, current);
    ComboBox_HuiYuan->clear();
    for (const THuiYuanLeiXingXiang &t : types)
        ComboBox_HuiYuan->addItem(t.text, t.tag);
    const int at = ComboBox_HuiYuan->findData(current);
    ComboBox_HuiYuan->setCurrentIndex(at < 0 ? 0 : at);
    // Read back from the box rather than copied from current, so a fallback to the first entry
    // counts as the starting value and not as a change made by the user. collect() sends this
    // together with the tag chosen at save time.
    m_huiyuanYuanYou = ComboBox_HuiYuan->currentData().toString();
}

// Chooses the fee type that belongs to the selected target. The search starts at 1 because entry 0
// is the result when nothing matches: with MLSN 5 at index 1 and 7 at index 2, a target fee of 7
// selects index 2, while a fee of 0 or an unknown 9 selects index 0. The user can still pick
// another fee type afterwards.
void TGuaHaoDengJiGuanLiFrm::onMuBiaoChanged()
{
    const qint64 fee = m_mubiao.value(ComboBox_MuBiao->currentIndex()).FeiXiangMLSN;
    int at = 0;
    for (int i = 1; i < m_feixiang.size(); ++i)
        if (fee > 0 && m_feixiang.at(i).MLSN == fee)
            at = i;
    ComboBox_FeiXiang->setCurrentIndex(at);
}

void TGuaHaoDengJiGuanLiFrm::onTongBuChanged()
{
    if (Switch_TongBuGuaHao->isChecked()) {
        Label_TongBuGuaHao->setText(QStringLiteral("同步进行挂号"));
        Label_TongBuGuaHao->setStyleSheet(QStringLiteral("color: #0000FF;"));
        Panel_GuaHao->setWindowOpacity(1.0);
        Panel_GuaHao->setStyleSheet(QString());
    } else {
        // Switching off also discards what was entered for the booking, so switching on again
        // starts from the defaults.
        ResetGuaHaoInputs();
        Label_TongBuGuaHao->setText(QStringLiteral("只登记不挂号"));
        Label_TongBuGuaHao->setStyleSheet(QStringLiteral("color: #9ACD32;"));
        // the section stays usable; its values are simply not used while the switch is off
        Panel_GuaHao->setStyleSheet(QStringLiteral("QGroupBox { color: gray; }"));
    }
}

// The helper gets both boxes and returns the sex as text. That text is used only while no sex is
// selected, so a choice made by hand or loaded from the record is not overwritten by the ID
// number.
void TGuaHaoDengJiGuanLiFrm::onShenFenZhengEdited()
{
    const QString sex = BingRenKaPian::ShenFenZhengTianChong(Edit_ShenFenZheng, Edit_ChuShengRiQi);
    if (!sex.isEmpty() && ComboBox_XingBie->currentIndex() < 0)
        ComboBox_XingBie->setCurrentText(sex);
}

// A passed check runs the same fill-in as typing does; this also covers an ID number that was set
// by code and so sent no textEdited.
void TGuaHaoDengJiGuanLiFrm::JiaoYanClick()
{
    if (BingRenKaPian::ShenFenZhengJiaoYan(this, Edit_ShenFenZheng))
        onShenFenZhengEdited();
}

// Points at the input that stopped a save with a balloon and a glow. It changes no value, so the
// user can correct the entry and save again.
void TGuaHaoDengJiGuanLiFrm::refuseAt(QWidget *ctl, const QString &msg, TPlacement where)
{
    TzqkFunPack::BaloonPopup(this, ctl, msg, where);
    TzqkFunPack::AppendGlowEffect(ctl, 6);
}

void TGuaHaoDengJiGuanLiFrm::Button_DiaoDangClick()
{
    // The parameter object is shared by the whole program, so it is emptied before use to drop
    // values left by an earlier caller. The chooser hands the patient number back in val1, which
    // is read only after a result of 1.
    TzqkParam &ps = GlobalZqkParam();
    ps.EmptyValue();
    ps.val2 = TValue(false);
    if (TMyDataModule::ShowCaseListBox(this, &m_pUSD, ps) != 1)
        return;
    DiaoDang(ps.val1.asInt64());
}

// Replaces the patient section with a stored record and makes the next save a change to that
// record. The ticket in m_dayinTag is left alone, so the last booking can still be printed after
// another patient is loaded.
void TGuaHaoDengJiGuanLiFrm::DiaoDang(qint64 aac001)
{
    const TPatientData pd = MyDataModule()->RenYuan_DuQuDangAn(aac001, m_pUSD);
    // Checked before any widget is touched: if the record is not found, the desk and m_bingrenTag
    // stay as they were.
    if (pd.aac001.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("没有找到该人员档案!"));
        return;
    }
    m_bingrenTag = aac001;
    Edit_XingMing->setText(pd.aac003.asString().trimmed());
    // An unknown sex gives -1 and leaves the box without a selection. The boxes below use qMax(0,
    // ...) instead: "AB型" is found at index 5 of the ABO list, while an unlisted text gives -1 and
    // becomes 0, the blank entry.
    ComboBox_XingBie->setCurrentIndex(ComboBox_XingBie->findText(pd.xb.asString().trimmed()));
    Edit_ShenFenZheng->setText(pd.aac002.asString().trimmed());
    Edit_TongXunDiZhi->setText(pd.lxdz_txdz.asString().trimmed());
    Edit_HuJiDiZhi->setText(pd.lxdz_hjdz.asString().trimmed());
    Edit_LianXiDianHua->setText(pd.lxdh.asString().trimmed());
    Edit_ChuShengRiQi->setText(TGuaHaoDengJiCunPan::ChuShengRiQiWenBen(pd.csrq));
    Edit_ZiDingMa1->setText(pd.bm1.asString().trimmed());
    Edit_ZiDingMa2->setText(pd.bm2.asString().trimmed());
    Edit_SheBaoKa->setText(pd.card_sbk.asString().trimmed());
    Edit_HuiYuanKa->setText(pd.card_hyk.asString().trimmed());
    Edit_JianKangWenTi->setText(pd.JianKangWenTi.asString().trimmed());
    Edit_JianSuoMa->setText(pd.jsm.asString().trimmed());
    ComboBox_MinZu->setCurrentIndex(qMax(0, ComboBox_MinZu->findText(pd.MinZu.asString().trimmed())));
    Edit_TiZhong->setText(TGuaHaoDengJiCunPan::ShenTiShuJuWenBen(pd.TiZhong));
    Edit_ShenGao->setText(TGuaHaoDengJiCunPan::ShenTiShuJuWenBen(pd.ShenGao));
    ComboBox_ABO->setCurrentIndex(qMax(0, ComboBox_ABO->findText(pd.ABOXueXing.asString().trimmed())));
    ComboBox_RH->setCurrentIndex(qMax(0, ComboBox_RH->findText(pd.RHXueXing.asString().trimmed())));
    ShowHuiYuanLeiXing(aac001);
    QByteArray photo;
    // Emptied first, so a patient without a readable photo does not show the one of the patient
    // loaded before.
    m_touxiang = QImage();
    if (MyDataModule()->RenYuan_TouXiangDuQu(m_pUSD, aac001, photo) && !photo.isEmpty())
        m_touxiang.loadFromData(photo);
    BingRenKaPian::XianShiTouXiang(Image_TouXiang, m_touxiang);
    // The photo now matches the stored one, so a save without a further change does not report it
    // as changed.
    m_touxiangTag = 0;
    ResetGuaHaoInputs();
}

// Camera, file import and removal all come through here, the one place that marks the photo as
// changed. Code that assigned m_touxiang directly would show a photo that the save then leaves
// out.
void TGuaHaoDengJiGuanLiFrm::SheZhiTouXiang(const QImage &img)
{
    m_touxiang = img;
    BingRenKaPian::XianShiTouXiang(Image_TouXiang, img);
    m_touxiangTag = 1;
}

// Returns false and keeps the current photo when the file cannot be read as a picture. Only the
// decoded image is kept; collect() encodes it again for storage.
bool TGuaHaoDengJiGuanLiFrm::DaoRuTouXiang(const QString &path)
{
    QByteArray bytes;
    QImage img;
    if (!TuPianWenJian_DuQu(path, bytes, img))
        return false;
    SheZhiTouXiang(img);
    return true;
}

// With no photo there is nothing to remove, and leaving early avoids marking a change. Otherwise a
// null image is set with the mark raised, which collect() turns into "changed" with no picture
// data.
void TGuaHaoDengJiGuanLiFrm::ShanChuTouXiang()
{
    if (m_touxiang.isNull())
        return;
    SheZhiTouXiang(QImage());
}

// Gathers the whole desk into one value without checking or storing anything, so
// Button_CunPanClick() checks and saves exactly the same input.
TDengJiShuRu TGuaHaoDengJiGuanLiFrm::collect() const
{
    TDengJiShuRu in;
    in.aac001 = m_bingrenTag;
    TPatientData &pd = in.pd;
    pd.aac003 = TValue(text(Edit_XingMing));
    pd.xb = TValue(ComboBox_XingBie->currentIndex() < 0 ? QString() : ComboBox_XingBie->currentText());
    // Upper case gives an ID number ending in x the same form as one ending in X, both for storing
    // and for the duplicate search.
    pd.aac002 = TValue(text(Edit_ShenFenZheng).toUpper());
    pd.lxdz_hjdz = TValue(text(Edit_HuJiDiZhi));
    pd.lxdz_txdz = TValue(text(Edit_TongXunDiZhi));
    pd.lxdh = TValue(text(Edit_LianXiDianHua));
    pd.card_sbk = TValue(text(Edit_SheBaoKa));
    pd.card_hyk = TValue(text(Edit_HuiYuanKa));
    pd.JianKangWenTi = TValue(text(Edit_JianKangWenTi));
    pd.jsm = TValue(text(Edit_JianSuoMa));
    pd.bm1 = TValue(text(Edit_ZiDingMa1));
    pd.bm2 = TValue(text(Edit_ZiDingMa2));
    pd.MinZu = TValue(ComboBox_MinZu->currentText().trimmed());
    pd.TiZhong = TValue(TGuaHaoDengJiCunPan::TiZhongOf(Edit_TiZhong->text()));
    pd.ShenGao = TValue(TGuaHaoDengJiCunPan::ShenGaoOf(Edit_ShenGao->text()));
    pd.ABOXueXing = TValue(ComboBox_ABO->currentText().trimmed());
    pd.RHXueXing = TValue(ComboBox_RH->currentText().trimmed());
    // a birth date that is not a date is left out: never stored as today, never overwriting
    const QDate birth = TGuaHaoDengJiCunPan::ChuShengRiQiOf(Edit_ChuShengRiQi->text());
    if (birth.isValid())
        pd.csrq = TValue(QDateTime(birth, QTime(0, 0)));
    in.huiyuanXuanZe = ComboBox_HuiYuan->currentData().toString();
    in.huiyuanYuanYou = m_huiyuanYuanYou;
    in.touxiangGaiBian = m_touxiangTag > 0;
    // Three cases result: not changed, changed with JPEG bytes, and changed with no bytes when the
    // photo was removed. An imported PNG is stored as JPEG too.
    if (in.touxiangGaiBian && !m_touxiang.isNull()) {
        QBuffer buffer(&in.touxiangJpeg);
        buffer.open(QIODevice::WriteOnly);
        m_touxiang.save(&buffer, "JPG");
    }
    // The booking values below are filled in even when the switch is off; this flag tells whether
    // they count.
    in.tongbuGuaHao = Switch_TongBuGuaHao->isChecked();
    in.shifouFuKuan = CheckBox_FuKuan->isChecked();
    // value() returns a default-constructed entry when the box has no selection (index -1), where
    // at() would fail.
    in.feixiang = m_feixiang.value(ComboBox_FeiXiang->currentIndex());
    in.mubiao = m_mubiao.value(ComboBox_MuBiao->currentIndex());
    in.yuyueRiQi = DateEdit_YuYue->date();
    in.shijianduan = ComboBox_ShiJianDuan->currentText();
    in.youxianji = ComboBox_YouXianJi->currentText();
    in.beizhu = text(Edit_BeiZhu);
    return in;
}

// Checks, asks, saves and then clears the desk for the next patient. Each refusal returns before
// CunPan(), so up to there nothing has been stored and the input stays in place.
void TGuaHaoDengJiGuanLiFrm::Button_CunPanClick()
{
    const TDengJiShuRu in = collect();
    // Looks at the typed text, because collect() has already left out a birth date that is not
    // valid and in could no longer show the mistake.
    const QString birthWrong = m_desk.ChuShengRiQiJuJue(Edit_ChuShengRiQi->text());
    if (!birthWrong.isEmpty())
        return refuseAt(Edit_ChuShengRiQi, birthWrong, TPlacement::Right);
    const auto check = TGuaHaoDengJiCunPan::JianCha(in);
    switch (check.kongjian) {
    case TGuaHaoDengJiCunPan::KongJian::XingMing:
        return refuseAt(Edit_XingMing, check.xiaoxi, TPlacement::Right);
    case TGuaHaoDengJiCunPan::KongJian::XingBie:
        return refuseAt(ComboBox_XingBie, check.xiaoxi, TPlacement::Right);
    case TGuaHaoDengJiCunPan::KongJian::FeiXiang:
        return refuseAt(ComboBox_FeiXiang, check.xiaoxi, TPlacement::Bottom);
    case TGuaHaoDengJiCunPan::KongJian::MuBiao:
        return refuseAt(ComboBox_MuBiao, check.xiaoxi, TPlacement::Bottom);
    case TGuaHaoDengJiCunPan::KongJian::Wu:
        break;
    }
    const bool isNew = m_bingrenTag < 1;
    const QString id = in.pd.aac002.asString();
    // A loaded patient passes its own number along with the ID, a new one passes -1. A match only
    // informs the user: the save goes on to the confirmation below, where it can still be called
    // off.
    if (!id.isEmpty() && m_desk.ChongFuShenFenZheng(id, isNew ? -1 : m_bingrenTag) > 0) {
        if (!isNew)
            TzqkFunPack::AppendGlowEffect(Edit_ShenFenZheng, 6);
        TzqkFunPack::MessageBox_Information(
            QStringLiteral("身份证号存在重复,系统已有人员档案使用该身份证号\r\n可能重复的身份证号: %1").arg(id));
    }
    const QString confirm = isNew ? QStringLiteral("确认要创建新人员档案吗?\r\n姓名: %1\r\n性别: %2")
                                  : QStringLiteral("确认要修改存盘该人员档案吗?\r\n姓名: %1\r\n性别: %2");
    if (TzqkFunPack::MessageBox_Confirm(confirm.arg(in.pd.aac003.asString(), in.pd.xb.asString())) != TzqkFunPack::mrYes)
        return;

    const TDengJiJieGuo r = m_desk.CunPan(in);
    if (r.zhuangtai == TDengJiJieGuo::Zhuangtai::DangAnShiBai) {
        // nothing was stored: the desk keeps everything typed
        TzqkFunPack::MessageBox_Error(r.xiaoxi);
        return;
    }
    // From here the save counts as done, even if the booking failed. The print button now refers
    // to this result; a number below 1 makes Button_DaYinClick() refuse. After a failed record
    // save the earlier ticket stays printable.
    m_dayinTag = r.danjuhao;
    // The desk returns to a new patient; otherwise the next person typed in would overwrite the
    // record just saved.
    m_bingrenTag = -1;
    if (r.zhuangtai == TDengJiJieGuo::Zhuangtai::GuaHaoShiBai)
        TzqkFunPack::MessageBox_Error(r.xiaoxi);
    else
        TzqkFunPack::MessageBox_Information(r.xiaoxi);
    clearPatientSection();
    ShowHuiYuanLeiXing(-1);
    ResetGuaHaoInputs();
}

// Empties the personal data and the photo. The member type, the booking inputs and m_bingrenTag
// are left to the caller, which resets them around this call.
void TGuaHaoDengJiGuanLiFrm::clearPatientSection()
{
    for (QLineEdit *e : {Edit_XingMing, Edit_ShenFenZheng, Edit_ChuShengRiQi, Edit_HuJiDiZhi, Edit_TongXunDiZhi,
                         Edit_LianXiDianHua, Edit_SheBaoKa, Edit_HuiYuanKa, Edit_JianKangWenTi, Edit_JianSuoMa,
                         Edit_ZiDingMa1, Edit_ZiDingMa2, Edit_TiZhong, Edit_ShenGao})
        e->clear();
    for (QComboBox *c : {ComboBox_XingBie, ComboBox_MinZu, ComboBox_ABO, ComboBox_RH})
        c->setCurrentIndex(-1);
    m_touxiang = QImage();
    Image_TouXiang->setPixmap(QPixmap());
    m_touxiangTag = 0;
    Edit_XingMing->setFocus();
}

void TGuaHaoDengJiGuanLiFrm::Button_DaYinClick()
{
    if (m_dayinTag < 1) {
        TzqkFunPack::BaloonPopup(this, Switch_TongBuGuaHao, QStringLiteral("最近病人登记没有同步进行挂号,没有可打印的挂号单"),
                                 TPlacement::Bottom);
        TzqkFunPack::AppendGlowEffect(Switch_TongBuGuaHao, 6);
        return;
    }
    // The unique_ptr deletes the frame when the method ends; without it the frame would stay as a
    // child of this window until that closes. A null result means there is no print layout for
    // this document.
    std::unique_ptr<TFrame_PRN> frame(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("挂号单")));
    if (!frame) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有挂号单的打印格式,无法打印!"));
        return;
    }
    frame->hide();
    // the print is counted only once it was sent
    if (frame->DaYinShuJu(&m_pUSD, m_dayinTag, {}))
        MyDataModule()->GuaHaoDan_ZengJiaDaYinCiShu(m_dayinTag, m_pUSD, Right::Registration);
}
