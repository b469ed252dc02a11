#pragma once
// "挂号单管护": the day's tickets in their three states. Open tickets can be refunded, printed
// again and their print template designed; accepted ones given back to the queue, printed
// again and exported; refunded ones listed.

#include "UGuaHaoDanGuanHuChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QDateEdit;
class QPushButton;
class QStackedWidget;
class TmyUserSecurityData;

class TGuaHaoDanGuanHuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TGuaHaoDanGuanHuFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TGuaHaoDanGuanHuFrm() override;

    void Button_ChaXunClick();           // "查询" of the open list
    void Button_TuiHaoClick();           // "退当前号"
    void Button_ChongDaClick();          // "重打挂号单" of the open list
    void Button_SheJiClick();            // "设计打印样式"
    void Button_JieZhenChaXunClick();    // "执行查询" of the accepted list
    void Button_HuiTuiClick();           // "回退接诊"
    void Button_JieZhenChongDaClick();   // "重打挂号单" of the accepted list
    void Button_TuiHaoChaXunClick();     // "执行查询" of the refunded list
    // Shows one of the three lists (0 open, 1 accepted, 2 refunded).
    void ShowTab(int tab);

    TFilteredGrid m_weijiezhen;
    TFilteredGrid m_yijiezhen;
    TFilteredGrid m_yituihao;
    QStackedWidget *Tabs = nullptr;
    QPushButton *Button_Tab[3] = {};
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *Button_TuiHao = nullptr;
    QPushButton *Button_ChongDa = nullptr;
    QPushButton *Button_SheJi = nullptr;
    QDateEdit *DateEdit_JieZhen1 = nullptr;
    QDateEdit *DateEdit_JieZhen2 = nullptr;
    QPushButton *Button_JieZhenChaXun = nullptr;
    QPushButton *Button_HuiTui = nullptr;
    QPushButton *Button_JieZhenChongDa = nullptr;
    QPushButton *Button_DaoChu = nullptr;
    QDateEdit *DateEdit_TuiHao1 = nullptr;
    QDateEdit *DateEdit_TuiHao2 = nullptr;
    QPushButton *Button_TuiHaoChaXun = nullptr;

private:
    void buildUi();
    void chongDa(const TFilteredGrid &grid);
    TmyUserSecurityData &m_pUSD;
    TGuaHaoDanGuanHuChaXun m_query;
};
