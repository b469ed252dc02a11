/*
 * Runs the window around one order, from editing through saving to printing and charging. The
 * constructor builds the widgets, looks up the patient's membership code and hands it to the order
 * frame, then takes the mode and order number back from that frame. The buttons share
 * m_IfBrowseMode and m_YiZHuJiLuSN: the first decides whether a save is needed, the second tells
 * the charge panel which order to load. Saves go through saveAndNotify, which also announces the
 * stored order. Going on to charging turns the window read-only, and no step here turns it back.
 */
#include "clinic/UYiZhuShuXieFrm.h"

#include "clinic/UFrame_YiZhuDaYinJiShouFei.h"
#include "clinic/UFrame_YiZhuShuXie.h"
#include "clinic/UJiWangZhenLiao.h"
#include "core/UGloMessage.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TYiZhuShuXieFrm::TYiZhuShuXieFrm(QWidget *Owner, const TmyUserSecurityData &usd, const TPatientData &pd,
                                 qint64 yizhujilusn, bool liulanmoshi)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_CurrentPatientData(pd), m_YiZHuJiLuSN(yizhujilusn),
      m_IfBrowseMode(liulanmoshi)
{
    setWindowTitle(QStringLiteral("门诊处方医嘱"));
    // Must come before the rest, which uses Label_HuiYuan, the order frame and the buttons. It
    // reads the patient from m_CurrentPatientData, which the initializer list has already filled.
    buildUi();
    const QString name = pd.aac003.asString().trimmed();
    const QString sex = pd.xb.asString().trimmed();
    // An empty birthday gives an empty age instead of being converted as a date.
    const QString age = pd.csrq.isEmpty() ? QString() : TzqkFunPack::zqkConvertBirthdayToAge(pd.csrq.asDateTime().date());
    setWindowTitle(QStringLiteral("开医嘱--%1(%2,%3)%4").arg(name, sex, age, pd.lxdz_txdz.asString().trimmed()));
    // Starts as the non-member code, so a lookup that throws before setting it still leaves a
    // usable value for AttachToData. The error is shown and the window opens all the same.
    QString code = TFrame_YiZhuShuXie::FeiHuiYuan;
    try {
        QString typeName;
        Decimal ratio;
        MyDataModule()->HuiYuan_HuoQuGeRenXinXi(pd.aac001.asInt64(), typeName, code, ratio);
        // A blank code and the non-member code both show the non-member text; only another code
        // shows the type name.
        Label_HuiYuan->setText(code.trimmed().isEmpty() || code == TFrame_YiZhuShuXie::FeiHuiYuan
                                   ? TFrame_YiZhuShuXie::FeiHuiYuan
                                   : typeName);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    Frame_YiZhuShuXie1->AttachToData(usd, pd, yizhujilusn, liulanmoshi, code);
    // a charged order opens read-only whatever was asked
    m_IfBrowseMode = Frame_YiZhuShuXie1->IsBrowseMode();
    // Read back from the frame so that charging and the refresh message use the order number the
    // frame works with.
    m_YiZHuJiLuSN = Frame_YiZhuShuXie1->YiZhuJiLuSN();
    Button_SaveAndExit->setVisible(!m_IfBrowseMode);
    Button_PushBacklog->setVisible(!m_IfBrowseMode);
    // Sent once the window is built and loaded; the destructor sends the matching closing message.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiZhuShuXieFrm::~TYiZhuShuXieFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

TYiZhuShuXieFrm *TYiZhuShuXieFrm::Open(QWidget *Owner, const TmyUserSecurityData &usd, const TPatientData &pd,
                                       qint64 yizhujilusn, bool liulanmoshi)
{
    // show does not block, so the caller gets the pointer while the window is open and can open
    // further windows beside it.
    auto *w = new TYiZhuShuXieFrm(Owner, usd, pd, yizhujilusn, liulanmoshi);
    w->show();
    w->raise();
    return w;
}

void TYiZhuShuXieFrm::buildUi()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    Frame_YiZhuShuXie1 = new TFrame_YiZhuShuXie(this);
    // The stretch of 1 gives the order frame the spare height; the charge panel and the status bar
    // have none.
    col->addWidget(Frame_YiZhuShuXie1, 1);

    // the order's print-and-charge panel, shown once the order is stored and read-only
    Frame_YiZhuDaYinJiShouFei1 = new TFrame_YiZhuDaYinJiShouFei(this);
    Frame_YiZhuDaYinJiShouFei1->hide();
    col->addWidget(Frame_YiZhuDaYinJiShouFei1);

    // status bar: the patient
    auto *status = new QHBoxLayout;
    const TPatientData &pd = m_CurrentPatientData;
    // Returns the label so that a caller can keep it, as is done for Label_HuiYuan; the window
    // owns every label as its parent.
    auto add = [&](const QString &caption, const QString &value, bool red = false) {
        auto *l = new QLabel(caption + value, this);
        if (red)
            l->setStyleSheet(QStringLiteral("color:red;"));
        status->addWidget(l);
        return l;
    };
    add(QStringLiteral("姓名:"), pd.aac003.asString().trimmed());
    add(QStringLiteral("性别:"), pd.xb.asString().trimmed());
    add(QStringLiteral("年龄:"),
        pd.csrq.isEmpty() ? QString() : TzqkFunPack::zqkConvertBirthdayToAge(pd.csrq.asDateTime().date()));
    add(QStringLiteral("地址:"), pd.lxdz_txdz.asString().trimmed());
    add(QStringLiteral("既往史:"), pd.PastIllness.asString().trimmed(), true);
    add(QStringLiteral("过敏史:"), pd.AllergyDrug.asString().trimmed(), true);
    // Only a starting text: the constructor replaces it after the membership lookup succeeds.
    Label_HuiYuan = add(QString(), TFrame_YiZhuShuXie::FeiHuiYuan);
    status->addStretch(1);
    Button_JiWangZhenLiao = new QPushButton(QStringLiteral("查既往诊疗"), this);
    Button_DaYinJiShouFei = new QPushButton(QStringLiteral("打印及收费"), this);
    Button_DaYinJiShouFei->setToolTip(QStringLiteral("自动存盘，并进入收费和打印界面"));
    Button_PushBacklog = new QPushButton(QStringLiteral("推送待办"), this);
    Button_SaveAndExit = new QPushButton(QStringLiteral("存盘并返回"), this);
    Button_Cancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *b : {Button_JiWangZhenLiao, Button_DaYinJiShouFei, Button_PushBacklog, Button_SaveAndExit,
                           Button_Cancel})
        status->addWidget(b);
    col->addLayout(status);

    // the patient's past orders and logs, over the right half of the window
    Popup_JiWangZhenLiao = new QFrame(this);
    Popup_JiWangZhenLiao->setFrameShape(QFrame::StyledPanel);
    // The popup lies over other widgets, so it has to paint its own background or they would show
    // through. It is in no layout; Button_JiWangZhenLiaoClick places it.
    Popup_JiWangZhenLiao->setAutoFillBackground(true);
    auto *jl = new QVBoxLayout(Popup_JiWangZhenLiao);
    Panel_JiWang = new TJiWangZhenLiaoPanel(Popup_JiWangZhenLiao);
    jl->addWidget(Panel_JiWang, 1);
    auto *closePast = new QPushButton(QStringLiteral("关闭显示"), Popup_JiWangZhenLiao);
    jl->addWidget(closePast, 0, Qt::AlignRight);
    Popup_JiWangZhenLiao->hide();
    connect(closePast, &QPushButton::clicked, Popup_JiWangZhenLiao, &QWidget::hide);

    resize(1180, 640);
    connect(Button_SaveAndExit, &QPushButton::clicked, this, &TYiZhuShuXieFrm::Button_SaveAndExitClick);
    connect(Button_PushBacklog, &QPushButton::clicked, this, &TYiZhuShuXieFrm::Button_PushBacklogClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &TYiZhuShuXieFrm::Button_CancelClick);
    connect(Button_DaYinJiShouFei, &QPushButton::clicked, this, &TYiZhuShuXieFrm::Button_DaYinJiShouFeiClick);
    connect(Button_JiWangZhenLiao, &QPushButton::clicked, this, &TYiZhuShuXieFrm::Button_JiWangZhenLiaoClick);
}

bool TYiZhuShuXieFrm::saveAndNotify(bool push)
{
    // The frame reports success through this flag, separately from the order number it returns.
    // The number is stored before the message goes out, because the message carries it.
    bool saved = false;
    m_YiZHuJiLuSN = Frame_YiZhuShuXie1->SaveMemTableToDB(push, &saved);
    if (saved)
        TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message::FaSongXiaoXi(this, m_CurrentPatientData.aac001.asInt64(),
                                                                 m_YiZHuJiLuSN);
    return saved;
}

// A failed save keeps the window open with the doctor's order: "操作失败!" has been shown and
// nothing typed is lost.
void TYiZhuShuXieFrm::Button_SaveAndExitClick()
{
    // In browse mode the left side is already true, so nothing is saved and the window just
    // closes.
    if (m_IfBrowseMode || saveAndNotify(false))
        close();
}

void TYiZhuShuXieFrm::Button_PushBacklogClick()
{
    // Same path as saving and leaving, except that true asks the frame to push the order as well.
    if (m_IfBrowseMode || saveAndNotify(true))
        close();
}

void TYiZhuShuXieFrm::Button_CancelClick() { close(); }

void TYiZhuShuXieFrm::Button_DaYinJiShouFeiClick()
{
    // A second click only hides the panel. The order frame stays disabled and the save buttons
    // stay hidden.
    if (Frame_YiZhuDaYinJiShouFei1->isVisible()) {
        Frame_YiZhuDaYinJiShouFei1->hide();
        return;
    }
    if (!m_IfBrowseMode) {
        // only a stored order goes on to printing and charging
        if (!saveAndNotify(false))
            return;
        // Set only after a successful save, so the next click skips this block and does not store
        // the order again. A failed save has returned above with the order still editable.
        m_IfBrowseMode = true;
        Frame_YiZhuShuXie1->SetBrowseMode(true);
    }
    // Disabling the frame blocks all input to it while the order is being charged, also for an
    // order opened in browse mode.
    Frame_YiZhuShuXie1->setEnabled(false);
    Button_SaveAndExit->hide();
    Button_PushBacklog->hide();
    // Needs the number of a stored order, so it comes after the save; the panel is filled before
    // it is shown.
    Frame_YiZhuDaYinJiShouFei1->AttachToData(&m_pUSD, m_CurrentPatientData, m_YiZHuJiLuSN);
    Frame_YiZhuDaYinJiShouFei1->show();
}

void TYiZhuShuXieFrm::Button_JiWangZhenLiaoClick()
{
    if (Popup_JiWangZhenLiao->isVisible()) {
        Popup_JiWangZhenLiao->hide();
        return;
    }
    // Loads again on each opening, so the history is current. If loading fails the popup stays
    // closed.
    if (!Panel_JiWang->Load(m_CurrentPatientData.aac001.asInt64(), m_pUSD.UserSN))
        return;
    // Worked out from the window's present size: at 1180 by 640 the popup starts at x 570, y 60
    // and is 590 wide and 520 high, which leaves 20 pixels free on the right.
    Popup_JiWangZhenLiao->setGeometry(width() / 2 - 20, 60, width() / 2, height() - 120);
    // Puts the popup above its sibling widgets, which could otherwise cover it.
    Popup_JiWangZhenLiao->raise();
    Popup_JiWangZhenLiao->show();
}
