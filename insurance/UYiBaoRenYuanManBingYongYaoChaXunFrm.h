#pragma once
// "医保端-人员慢特病用药记录查询": after the card read, lists the chronic-disease medication
// records the platform holds for the person in a period (5205), asked in the clinic's own
// area. A second enquiry adds its rows to those shown; the next card read empties the list.

#include "UYiBaoRenYuanChaXunJiLei.h"

class QDateEdit;
class QTableView;

class TYiBaoRenYuanManBingYongYaoChaXunFrm : public TYiBaoRenYuanChaXunJiLei {
    Q_OBJECT
public:
    TYiBaoRenYuanManBingYongYaoChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick();

    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    TFilteredGrid m_grid;
    fb::DataSet FDMT_ManBingYongYao;

protected:
    void QingKongBiao() override;

private:
    void xianShi();
};
