#pragma once
// "医保端-人员慢特病备案查询": after the card read, shows the chronic and special disease
// registrations the platform holds for the person (5301) as text.

#include "UYiBaoRenYuanChaXunJiLei.h"

class QPlainTextEdit;

class TYiBaoRenYuanManBingBeiAnChaXunFrm : public TYiBaoRenYuanChaXunJiLei {
    Q_OBJECT
public:
    TYiBaoRenYuanManBingBeiAnChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick();

    QPushButton *Button_ChaXun = nullptr;
    QPlainTextEdit *Memo_JieGuo = nullptr;

protected:
    void QingKongJieGuo() override;
};
