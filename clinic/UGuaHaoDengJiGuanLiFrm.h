#pragma once
// "个人信息登记及挂号": the reception desk. Creates a patient or changes one loaded from the
// patient chooser, and in the same save can book a ticket for a doctor or a department; the
// last booked ticket can then be printed. Its rules live in TGuaHaoDengJiCunPan.

#include "UGuaHaoDengJiCunPan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UzqkFunPack.h"

#include <QImage>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

class TGuaHaoDengJiGuanLiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TGuaHaoDengJiGuanLiFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TGuaHaoDengJiGuanLiFrm() override;

    void Button_DiaoDangClick();   // "老病人挂号调档"
    void Button_CunPanClick();     // "存盘"
    void Button_DaYinClick();      // "打挂号单"
    // Loads a patient into the desk (what the chooser's choice does).
    void DiaoDang(qint64 aac001);
    // The photo from a picture file (content must be JPG or PNG), from a camera picture, removed.
    bool DaoRuTouXiang(const QString &path);
    void SheZhiTouXiang(const QImage &img);
    void ShanChuTouXiang();

    // The state the Part keeps on control tags.
    qint64 m_bingrenTag = -1;  // the loaded patient; below 1 = new patient
    int m_touxiangTag = 0;     // 1 = photo changed since loading
    qint64 m_dayinTag = -1;    // the ticket booked by the last save, -1 when none

    QLineEdit *Edit_XingMing = nullptr;
    QComboBox *ComboBox_XingBie = nullptr;
    QLineEdit *Edit_ShenFenZheng = nullptr;
    QPushButton *Button_JiaoYan = nullptr;
    QLineEdit *Edit_ChuShengRiQi = nullptr;
    QLabel *Label_NianLing = nullptr;
    QLineEdit *Edit_HuJiDiZhi = nullptr;
    QLineEdit *Edit_TongXunDiZhi = nullptr;
    QLineEdit *Edit_LianXiDianHua = nullptr;
    QLineEdit *Edit_SheBaoKa = nullptr;
    QLineEdit *Edit_HuiYuanKa = nullptr;
    QLineEdit *Edit_JianKangWenTi = nullptr;
    QLineEdit *Edit_JianSuoMa = nullptr;
    QLineEdit *Edit_ZiDingMa1 = nullptr;
    QLineEdit *Edit_ZiDingMa2 = nullptr;
    QComboBox *ComboBox_MinZu = nullptr;
    QLineEdit *Edit_TiZhong = nullptr;
    QLineEdit *Edit_ShenGao = nullptr;
    QComboBox *ComboBox_ABO = nullptr;
    QComboBox *ComboBox_RH = nullptr;
    QComboBox *ComboBox_HuiYuan = nullptr;
    QString m_huiyuanYuanYou; // the member tag the chooser was filled with
    QLabel *Image_TouXiang = nullptr;
    QImage m_touxiang;

    QWidget *Panel_GuaHao = nullptr;
    QCheckBox *Switch_TongBuGuaHao = nullptr;
    QLabel *Label_TongBuGuaHao = nullptr;
    QCheckBox *CheckBox_FuKuan = nullptr;
    QComboBox *ComboBox_FeiXiang = nullptr;
    QComboBox *ComboBox_MuBiao = nullptr;
    QDateEdit *DateEdit_YuYue = nullptr;
    QComboBox *ComboBox_ShiJianDuan = nullptr;
    QComboBox *ComboBox_YouXianJi = nullptr;
    QLineEdit *Edit_BeiZhu = nullptr;

    QPushButton *Button_DiaoDang = nullptr;
    QPushButton *Button_CunPan = nullptr;
    QPushButton *Button_DaYin = nullptr;
    QPushButton *Button_TuiChu = nullptr;
    QMenu *Menu_TouXiang = nullptr;
    QMenu *Menu_ChuShengRiQi = nullptr;
    QMenu *Menu_DiZhi = nullptr;
    // The address preset menu of an address box, filled afresh (what its drop-down opens).
    QMenu *DiZhiYuSheCaiDan(QLineEdit *address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QWidget *withAddressPresets(QLineEdit *address);
    void ResetGuaHaoInputs();
    void ShowHuiYuanLeiXing(qint64 aac001);
    void fillLists();
    void onMuBiaoChanged();
    void onTongBuChanged();
    void onShenFenZhengEdited();
    void JiaoYanClick();
    void refuseAt(QWidget *ctl, const QString &msg, TPlacement where);
    TDengJiShuRu collect() const;
    void clearPatientSection();

    TmyUserSecurityData &m_pUSD;
    TGuaHaoDengJiCunPan m_desk;
    QList<TGuaHaoFeiXiang> m_feixiang;
    QList<TGuaHaoMuBiao> m_mubiao;
};
