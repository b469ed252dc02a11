#pragma once
// "随访预约计划": staff pick a patient and book a follow-up for a day, with the planned way,
// a reason and a note; the list shows every booked follow-up, a booking can be taken back
// and the list exported.

#include "UMenZhenSuiFangChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TmyUserSecurityData;

class TMenZhenSuiFangYuYueFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TMenZhenSuiFangYuYueFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TMenZhenSuiFangYuYueFrm() override;

    void Button_XuanZeRenYuanClick(); // "选择人员"
    // Loads the patient into the boxes as the chooser would; false when there is none.
    bool LoadPatient(qint64 aac001);
    void Button_YuYueDengJiClick();   // "预约登记"
    void Button_TiChuYuYueClick();    // "剔除预约"
    void ShuaXinLieBiao(qint64 select = -1);
    qint64 CurrentPatient() const { return m_bingrensn; }

    TFilteredGrid m_list;
    QPushButton *Button_XuanZeRenYuan = nullptr;
    QLineEdit *Edit_XingMing = nullptr;
    QLineEdit *Edit_XingBie = nullptr;
    QLineEdit *Edit_NianLing = nullptr;
    QLineEdit *Edit_DiZhi = nullptr;
    QLineEdit *Edit_DianHua = nullptr;
    QDateEdit *DateEdit_YuYueRiQi = nullptr;
    QComboBox *ComboBox_FangShi = nullptr;
    QComboBox *ComboBox_YuanYin = nullptr;
    QLineEdit *Edit_BeiZhu = nullptr;
    QPushButton *Button_YuYueDengJi = nullptr;
    QPushButton *Button_TiChuYuYue = nullptr;
    QPushButton *Button_DaoChu = nullptr;

    static const QStringList &SuiFangFangShi();
    static const QStringList &SuiFangYuanYin();

private:
    void buildUi();
    TmyUserSecurityData &m_pUSD;
    TMenZhenSuiFangChaXun m_query;
    qint64 m_bingrensn = -1;
};
