#pragma once
// "医保端-人员定点信息查询": after the card read, lists the institutions the person is
// registered with for one kind of business application (5302). A second enquiry adds its rows
// to those shown; the next card read empties the list.

#include "UYiBaoRenYuanChaXunJiLei.h"

class QComboBox;

class TYiBaoRenYuanDingDianXinXiChaXunFrm : public TYiBaoRenYuanChaXunJiLei {
    Q_OBJECT
public:
    TYiBaoRenYuanDingDianXinXiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick();

    QComboBox *ComboBox_biz_appy_type = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    TFilteredGrid m_grid;
    fb::DataSet FDMT_RenYuanDingDianXinXI;

protected:
    void QingKongBiao() override;

private:
    void xianShi();
};
