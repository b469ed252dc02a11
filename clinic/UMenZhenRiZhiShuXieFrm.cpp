/*
 * Puts the log editor frame into a window with a title, buttons and a bar of patient details.
 * Saving, pushing and printing all pass through save(), which lets the frame store the log, keeps
 * the number it returns and announces the log to other windows. What follows depends on that
 * result: the window closes or the print starts only after a successful save. The popup of past
 * visits is built on first use and kept for later clicks.
 */
#include "UMenZhenRiZhiShuXieFrm.h"
#include "UFrame_MenZhenRiZhi_ShuXie.h"
#include "UJiWangZhenLiao.h"

#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "printing/UFrame_PRN.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

// The patient record is copied into the window, so the caller's may go away. The user data is kept
// as a pointer and must outlive the window.
TMenZhenRiZhiShuXieFrm::TMenZhenRiZhiShuXieFrm(QWidget *Owner, const TmyUserSecurityData *usd,
                                               const TPatientData &pd, qint64 menzhenjilusn, bool IsZhongYi)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_ShiFouZhongYi(IsZhongYi), m_CurrentPatientData(pd),
      m_menzhenjilusn(menzhenjilusn)
{
    setObjectName(QStringLiteral("TMenZhenRiZhiShuXieFrm"));
    setWindowTitle(QStringLiteral("门诊日志书写窗口"));
    resize(1060, 660);
    auto *col = new QVBoxLayout(this);
    auto *title = new QLabel(IsZhongYi ? QStringLiteral("中医门诊日志") : QStringLiteral("西医门诊日志"), this);
    title->setObjectName(QStringLiteral("Label_BiaoTi"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    col->addWidget(title);

    m_frame = new TFrame_MenZhenRiZhi_ShuXie(IsZhongYi, this);
    col->addWidget(m_frame, 1);

    auto *buttons = new QHBoxLayout;
    // Adds each button to the row in the order of the calls, so the order of the lines below is
    // the order on screen. The stretch between them pushes the later buttons to the right edge.
    auto button = [this, buttons](const QString &caption, const QString &tip) {
        auto *b = new QPushButton(caption, this);
        b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *fuJian = button(QStringLiteral("看附件图"), QStringLiteral("查看当前人员历次导入的附件图片"));
    Button_JiWang = button(QStringLiteral("查既往诊疗"), QString());
    buttons->addStretch(1);
    QPushButton *push = button(QStringLiteral("推送待办"), QString());
    QPushButton *print = button(QStringLiteral("打印"), QStringLiteral("自动存盘,开始打印"));
    QPushButton *save = button(QStringLiteral("存盘返回"), QString());
    QPushButton *cancel = button(QStringLiteral("取消"), QString());
    save->setDefault(true);
    col->addLayout(buttons);
    col->addWidget(buildStatusBar());

    // The clicked signal carries a checked flag. Connected directly, it would arrive as the push
    // argument, so the lambdas state the value for each button.
    connect(save, &QPushButton::clicked, this, [this] { CunPanFanHui(false); });
    connect(push, &QPushButton::clicked, this, [this] { CunPanFanHui(true); });
    connect(print, &QPushButton::clicked, this, &TMenZhenRiZhiShuXieFrm::DaYin);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(fuJian, &QPushButton::clicked, this, [this] {
        TMyDataModule::ShowTuPianChaKanFrm(m_pUSD, QImage(), QString(), m_CurrentPatientData.aac001.asInt64());
    });
    connect(Button_JiWang, &QPushButton::clicked, this, &TMenZhenRiZhiShuXieFrm::ChaJiWangZhenLiao);

    const QString age = m_CurrentPatientData.csrq.isEmpty()
                            ? QString()
                            : TzqkFunPack_Text::zqkConvertBirthdayToAge(m_CurrentPatientData.csrq.asDateTime().date());
    // The call of arg with four texts replaces all places in one pass, so a name or address that
    // contains "%1" is not taken for a place to fill.
    setWindowTitle(QStringLiteral("门诊日志--%1(%2,%3)%4")
                       .arg(m_CurrentPatientData.aac003.asString().trimmed(),
                            m_CurrentPatientData.xb.asString().trimmed(), age,
                            m_CurrentPatientData.lxdz_txdz.asString().trimmed()));
    // Without user data the frame is never attached, and the form stays as it was built.
    if (m_pUSD)
        m_frame->AttachToData(*m_pUSD, m_CurrentPatientData, m_menzhenjilusn);
    // Sent last, when the window has its final title and content. The destructor sends the
    // matching close message, so the two must stay paired.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TMenZhenRiZhiShuXieFrm::~TMenZhenRiZhiShuXieFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Each call makes a new window, even for the same log. The window frees itself on closing, so the
// returned pointer must not be used after that.
TMenZhenRiZhiShuXieFrm *TMenZhenRiZhiShuXieFrm::Open(const TmyUserSecurityData *usd, const TPatientData &pd,
                                                     qint64 menzhenjilusn, bool IsZhongYi)
{
    auto *w = new TMenZhenRiZhiShuXieFrm(ZhuChuangKou(), usd, pd, menzhenjilusn, IsZhongYi);
    w->show();
    return w;
}

QWidget *TMenZhenRiZhiShuXieFrm::buildStatusBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const TPatientData &pd = m_CurrentPatientData;
    const QString age =
        pd.csrq.isEmpty() ? QString() : TzqkFunPack_Text::zqkConvertBirthdayToAge(pd.csrq.asDateTime().date());
    const QList<QPair<QString, QString>> items{{QStringLiteral("姓名"), pd.aac003.asString().trimmed()},
                                               {QStringLiteral("性别"), pd.xb.asString().trimmed()},
                                               {QStringLiteral("年龄"), age},
                                               {QStringLiteral("通讯地址"), pd.lxdz_txdz.asString().trimmed()},
                                               {QStringLiteral("既往史"), pd.PastIllness.asString().trimmed()},
                                               {QStringLiteral("过敏史"), pd.AllergyDrug.asString().trimmed()}};
    for (const auto &i : items) {
        auto *l = new QLabel(i.first + QStringLiteral(": ") + i.second, bar);
        l->setFrameShape(QFrame::StyledPanel);
        // The address gets two shares of the spare width and the other five items one each, thus
        // two sevenths of it.
        row->addWidget(l, i.first == QStringLiteral("通讯地址") ? 2 : 1);
    }
    return bar;
}

// Returns true only when the log is stored. A failure shows the frame's reason and leaves the
// stored number as it was.
bool TMenZhenRiZhiShuXieFrm::save(bool push)
{
    QString err;
    const qint64 sn = m_frame->SaveToDB(push, err);
    if (sn < 1) {
        TzqkFunPack::MessageBox_Error(err);
        return false;
    }
    // A new log gets its number here; DaYin and the message to the other windows need it.
    m_menzhenjilusn = sn;
    TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message::FaSongXiaoXi(this, m_CurrentPatientData.aac001.asInt64(), sn);
    return true;
}

void TMenZhenRiZhiShuXieFrm::CunPanFanHui(bool push)
{
    // A refused save leaves the window open with everything that was typed.
    if (save(push))
        close();
}

void TMenZhenRiZhiShuXieFrm::DaYin()
{
    // The print call gets the log's number and the patient record but not the editor's text, so
    // the log has to be stored first.
    if (!save(false))
        return;
    // The print frame lives only for this call: the pointer deletes it on return, although this
    // window is its parent.
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("门诊登记日志")));
    if (!prn)
        return;
    prn->hide();
    prn->DaYinShuJu(m_pUSD, m_menzhenjilusn, {TValue::fromRecord(m_CurrentPatientData)});
}

// A menu holds only actions, so the panel is wrapped in a widget action, which takes ownership of
// it. Panel_JiWang is set here as well, and ChaJiWangZhenLiao relies on that.
QMenu *TMenZhenRiZhiShuXieFrm::buildPastPopup()
{
    auto *menu = new QMenu(this);
    Panel_JiWang = new TJiWangZhenLiaoPanel(menu);
    Panel_JiWang->setMinimumSize(820, 420);
    Panel_JiWang->Tabs_JiWang->setCurrentIndex(1);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(Panel_JiWang);
    menu->addAction(action);
    return menu;
}

void TMenZhenRiZhiShuXieFrm::ChaJiWangZhenLiao()
{
    // Panel_JiWang is null until the popup has been built, so this must come before Load. If Load
    // returns false, no popup appears.
    if (!Popup_JiWangZhenLiao)
        Popup_JiWangZhenLiao = buildPastPopup();
    // the lists are read once: later clicks show them as first read
    if (!Panel_JiWang->Load(m_CurrentPatientData.aac001.asInt64(), m_pUSD ? m_pUSD->UserSN : -1))
        return;
    Popup_JiWangZhenLiao->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_JiWang));
}
