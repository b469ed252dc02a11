#pragma once
// The log writing window: one outpatient log of one patient, written or changed in the
// Western or the Chinese-medicine form, saved, pushed to the backlog or printed. Several may be
// open at once; each frees itself when closed.

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UGlobalDefine.h"

class QLabel;
class QMenu;
class QPushButton;
class TFrame_MenZhenRiZhi_ShuXie;
class TJiWangZhenLiaoPanel;
class TmyUserSecurityData;

class TMenZhenRiZhiShuXieFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TMenZhenRiZhiShuXieFrm(QWidget *Owner, const TmyUserSecurityData *usd, const TPatientData &pd,
                           qint64 menzhenjilusn, bool IsZhongYi);
    ~TMenZhenRiZhiShuXieFrm() override;

    // Opens a writing window as the callers do: parented to the main window, modeless.
    static TMenZhenRiZhiShuXieFrm *Open(const TmyUserSecurityData *usd, const TPatientData &pd, qint64 menzhenjilusn,
                                        bool IsZhongYi);

    TFrame_MenZhenRiZhi_ShuXie *Frame() const { return m_frame; }
    qint64 MenZhenJiLuSN() const { return m_menzhenjilusn; }

    // The button actions.
    void CunPanFanHui(bool push);
    void DaYin();
    void ChaJiWangZhenLiao();

private:
    bool save(bool push);
    QWidget *buildStatusBar();
    QMenu *buildPastPopup();

    const TmyUserSecurityData *m_pUSD;
    const bool m_ShiFouZhongYi;
    TPatientData m_CurrentPatientData;
    qint64 m_menzhenjilusn;
    TFrame_MenZhenRiZhi_ShuXie *m_frame = nullptr;
    QPushButton *Button_JiWang = nullptr;
    QMenu *Popup_JiWangZhenLiao = nullptr;
    TJiWangZhenLiaoPanel *Panel_JiWang = nullptr;
};
