#pragma once
// "门诊随访执行处理": the follow-ups due around today, recording one as done (by whom, when,
// how, with what result), and the list of done ones, where a recorded execution can be undone.

#include "UMenZhenSuiFangChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TmyUserSecurityData;

class TMenZhenSuiFangZhiXingFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TMenZhenSuiFangZhiXingFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TMenZhenSuiFangZhiXingFrm() override;

    void Button_TiYuYueBiaoClick();   // "提预约表"
    void Button_ZhiXingDengJiClick(); // records the selected due follow-up as done
    void Button_TiZhiXingBiaoClick(); // "提取执行表"
    void Button_CheXiaoZhiXingClick(); // "撤销回访执行"
    void ShowTab(int tab);             // 0 due list, 1 done list
    bool IsDueListLoaded() const { return m_dueLoaded; }
    QDate DueFrom() const { return m_dueFrom; }
    QDate DueTo() const { return m_dueTo; }

    TFilteredGrid m_daisuifang;
    TFilteredGrid m_yisuifang;
    QStackedWidget *Tabs = nullptr;
    QPushButton *Button_Tab[2] = {};
    QSpinBox *NumberBox_TianShu = nullptr;
    QPushButton *Button_TiYuYueBiao = nullptr;
    QDateEdit *DateEdit_ZhiXingRiQi = nullptr;
    QComboBox *ComboBox_YiSheng = nullptr;
    QComboBox *ComboBox_FangShi = nullptr;
    QComboBox *ComboBox_JieGuo = nullptr;
    QPushButton *Button_ZhiXingDengJi = nullptr;
    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QPushButton *Button_TiZhiXingBiao = nullptr;
    QPushButton *Button_CheXiaoZhiXing = nullptr;
    QPushButton *Button_DaoChu = nullptr;

    static const QStringList &SuiFangJieGuo();

private:
    void buildUi();
    void loadDoctors();
    TmyUserSecurityData &m_pUSD;
    TMenZhenSuiFangChaXun m_query;
    bool m_dueLoaded = false;
    QDate m_dueFrom, m_dueTo;
};
