#pragma once
// "门诊处方医嘱": the window in which one order of one patient is written, changed, viewed,
// printed and charged. It hosts the order writer frame and the order's print-and-charge panel,
// shows the patient and the patient's past orders, and saves through the frame.

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UGlobalDefine.h"

class QFrame;
class QLabel;
class QPushButton;
class TFrame_YiZhuDaYinJiShouFei;
class TFrame_YiZhuShuXie;
class TJiWangZhenLiaoPanel;
class TmyUserSecurityData;

class TYiZhuShuXieFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiZhuShuXieFrm(QWidget *Owner, const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizhujilusn,
                    bool liulanmoshi);
    ~TYiZhuShuXieFrm() override;

    // Opens the window for a patient (over the main window when Owner is null).
    static TYiZhuShuXieFrm *Open(QWidget *Owner, const TmyUserSecurityData &usd, const TPatientData &pd,
                                 qint64 yizhujilusn, bool liulanmoshi);

    void Button_SaveAndExitClick();
    void Button_PushBacklogClick();
    void Button_CancelClick();
    // Saves an editable order first; from then on the window is read-only, prints and charges.
    void Button_DaYinJiShouFeiClick();
    void Button_JiWangZhenLiaoClick();

    TFrame_YiZhuShuXie *Frame_YiZhuShuXie1 = nullptr;
    QPushButton *Button_SaveAndExit = nullptr;
    QPushButton *Button_PushBacklog = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QPushButton *Button_DaYinJiShouFei = nullptr;
    QPushButton *Button_JiWangZhenLiao = nullptr;
    QLabel *Label_HuiYuan = nullptr;
    TFrame_YiZhuDaYinJiShouFei *Frame_YiZhuDaYinJiShouFei1 = nullptr; // shown by "打印及收费"
    TJiWangZhenLiaoPanel *Panel_JiWang = nullptr;

private:
    void buildUi();
    // Saves and tells the order lists; false when the save failed (the window stays open).
    bool saveAndNotify(bool push);

    const TmyUserSecurityData &m_pUSD;
    TPatientData m_CurrentPatientData;
    qint64 m_YiZHuJiLuSN = -1;
    bool m_IfBrowseMode = false;
    QFrame *Popup_JiWangZhenLiao = nullptr;
};
