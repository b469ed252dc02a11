#pragma once
// "门诊就诊处理": the doctor's workbench. The doctor takes the next patient from the
// registration queue (a drawer with the day's tickets), or opens an old patient or creates a
// new one, edits the patient card and works in the hosted frames, which always show the
// current patient. The queue, the list and the checks live in TMenZhenJiuZhenGuiZe.

#include "UFrame_BingRen.h"
#include "UFrame_FuJianZiLiao.h"
#include "UFrame_GeRenZhangWu.h"
#include "UFrame_JiaTingDangAn.h"
#include "UFrame_JianKangJianCe.h"
#include "UGuaHaoDengJiCunPan.h"
#include "UMenZhenJiuZhenGuiZe.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UzqkFunPack.h"
#include "widgets/UCheckColumnModel.h"

#include <QImage>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGraphicsDropShadowEffect;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TSouSuoKuang;

class TMenZhenJiuZhenFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TMenZhenJiuZhenFrm(QWidget *Owner, TmyUserSecurityData &usd, qint64 bingrensn);
    ~TMenZhenJiuZhenFrm() override;

    const TPatientData &CurrentPatient() const { return m_CurrentPatientData; }
    bool IsPatientModified() const { return m_modified; }

    // ---- the queue drawer
    void ShowGuaHaoDrawer(bool show);
    bool IsGuaHaoDrawerShown() const;
    // Presses the day button of offset -2 .. +2 (前日 .. 后日) and reloads the queue.
    void DayButtonClick(int offset);
    bool IsQueueLoaded() const { return m_queueLoaded; }
    QDate QueueDay() const { return m_queueDay; }
    // The row actions of the queue's popup menu, on the selected queue row.
    void QueRenJieZhenClick();
    void DaKaiDangAnClick();
    void TuiHaoGeiBingRenClick();
    void HuJiaoClick(int tag); // 0 recorded voice, 1 text-to-speech, 2 TV display
    // Brings the popup's items up to date for the selected row (what opening it does).
    void UpdateGuaHaoMenu();

    // ---- the left panel
    void XinRenJiuZhenClick(); // "新人就诊"
    void CunPanClick();        // "存盘"
    void XinKaiYiZhuClick();   // "直接新开处方医嘱": the order window for the current patient
    // Opens the patient of an old-patient list row (what a double-click does).
    void OpenLaoBingRenRow(int row);
    void JiaTingDangAnClick(); // "家庭档"
    // The photo menu's four items.
    void ChaKanTouXiang();
    void SheXiangTouXiang();
    bool DaoRuTouXiang(const QString &path);
    void ShanChuTouXiang();

    // Controls, named as the card and the panels show them.
    QTabWidget *TabControl_BingRenDangAn = nullptr;
    QPushButton *Button_XinRenJiuZhen = nullptr;
    QPushButton *Button_CunPan = nullptr;
    QPushButton *Button_XinKaiYiZhu = nullptr;
    QPushButton *Button_JieGuaHaoDan = nullptr;
    QWidget *Layout_PatientData = nullptr;
    QLineEdit *Edit_XingMing = nullptr;
    QComboBox *ComboBox_XingBie = nullptr;
    QLineEdit *Edit_ChuShengRiQi = nullptr;
    QLabel *Label_NianLing = nullptr;
    QLineEdit *Edit_TongXunDiZhi = nullptr;
    QLineEdit *Edit_LianXiDianHua = nullptr;
    QLineEdit *Edit_ShenFenZheng = nullptr;
    QPushButton *Button_JiaoYan = nullptr;
    QLineEdit *Edit_JianSuoMa = nullptr;
    QComboBox *ComboBox_ZhiYe = nullptr;
    QLineEdit *Edit_GongZuoDanWei = nullptr;
    QComboBox *ComboBox_GuoMinYaoWu = nullptr;
    QComboBox *ComboBox_JiWangBingShi = nullptr;
    QLineEdit *Edit_LianXiRen = nullptr;
    QComboBox *ComboBox_GuanXi = nullptr;
    QLineEdit *Edit_SheBaoKa = nullptr;
    QLineEdit *Edit_HuiYuanKa = nullptr;
    QLineEdit *Edit_ZiDingMa1 = nullptr;
    QLineEdit *Edit_ZiDingMa2 = nullptr;
    QComboBox *ComboBox_MinZu = nullptr;
    QLineEdit *Edit_TiZhong = nullptr;
    QLineEdit *Edit_ShenGao = nullptr;
    QLineEdit *Edit_JianKangWenTi = nullptr;
    QComboBox *ComboBox_HuiYuan = nullptr;
    QLabel *Image_TouXiang = nullptr;
    QPushButton *Button_JiaTingDang = nullptr;
    QMenu *Menu_TouXiang = nullptr;
    QMenu *Menu_ChuShengRiQi = nullptr;
    QMenu *Menu_DiZhi = nullptr;
    TSouSuoKuang *Edit_JianSuoBingRen = nullptr;
    TFilteredGrid m_laobingren;

    QStackedWidget *TabControl1 = nullptr;
    QPushButton *Button_MenZhenDengJi = nullptr;
    QPushButton *Button_LiCiZhangDan = nullptr;
    QPushButton *Button_FuJianTuPian = nullptr;
    QPushButton *Button_JianKangJianCe = nullptr;
    QPushButton *Button_TuiChu = nullptr;
    TFrame_BingRen *Frame_MenZhenRiZhi = nullptr;
    TFrame_BingRen *Frame_YiZhu = nullptr;
    QSplitter *Splitter_RiZhiYiZhu = nullptr; // the log and order frames, side by side or stacked
    QWidget *Panel_YouCe = nullptr;            // the right-hand side: its buttons and the frames
    QGridLayout *Layout_YouCeAnNiu = nullptr;  // its buttons, on one row or two
    TFrame_GeRenZhangWu *Frame_GeRenZhangWu = nullptr;
    TFrame_FuJianZiLiao *Frame_FuJianZiLiao = nullptr;
    TFrame_JianKangJianCe *Frame_JianKangJianCe = nullptr;
    TFrame_JiaTingDangAn *Frame_JiaTingDangAn = nullptr;

    QFrame *MultiView_GuaHaoJieZhen = nullptr;
    QList<QPushButton *> m_dayButtons; // 前日, 昨日, 今日, 明日, 后日
    QLabel *Label_GuaHaoDanRiQi = nullptr;
    QCheckBox *Switch_XianShiYiJie = nullptr;
    TFilteredGrid m_guahao;
    QMenu *PopupMenu_GuaHao = nullptr;
    QAction *MenuItem_GuaHao_HuJiaoGuaHao_BenDi = nullptr;
    QAction *MenuItem_GuaHao_HuJiaoGuaHao_BenDiTTS = nullptr;
    QAction *MenuItem_GuaHao_HuJiaoGuaHao_TVAPP = nullptr;
    QAction *MenuItem_GuaHao_QueRenJieZhen = nullptr;
    QAction *MenuItem_GuaHao_DaKaiDangAn = nullptr;
    QAction *MenuItem_GuaHao_TuiHaoGeiBingRen = nullptr;

    QFrame *CalloutRectangle_JiaTingDangAn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    void arrangeRightButtons();
    QWidget *buildCard(QWidget *parent);
    QWidget *buildDrawer();
    QWidget *withAddressPresets(QLineEdit *address);
    void ShowCurrentPatient();
    void LoadGuaHaoQueue();
    void MarkPatientModified(bool flag);
    void ShowHuiYuanLeiXing(qint64 aac001);
    void SearchLaoBingRen(const QString &text);
    void ShowRightTab(int index);
    // Reads a patient into the current one; false (with the message) when nothing was found.
    bool OpenPatient(qint64 aac001);
    TJiuZhenPaiDuiHang SelectedQueueRow() const;
    void ReloadQueueAt(qint64 danjuhao);
    void showPhoto(const QImage &img);
    void storePhoto(const QImage &img);
    void refuseAt(QWidget *ctl, const QString &msg);
    void onNameEdited(const QString &t);
    void onShenFenZhengEdited();
    bool requirePatient();

    TmyUserSecurityData &m_pUSD;
    TMenZhenJiuZhenGuiZe m_rules;
    TGuaHaoDengJiCunPan m_card;
    TPatientData m_CurrentPatientData;
    QGraphicsDropShadowEffect *ShadowEffect_PatientData = nullptr;
    QButtonGroup *m_rightButtons = nullptr;
    QImage m_touxiang;
    QString m_huiyuanYuanYou;
    bool m_modified = false;
    bool m_queueLoaded = false;
    int m_dayOffset = 0;
    QDate m_queueDay;
};
