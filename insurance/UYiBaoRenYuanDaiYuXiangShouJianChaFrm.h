#pragma once
// "医保端-医保人员待遇享受检查": after the card read, asks the platform whether the person may
// enjoy the benefits of one insurance type and medical type from a date (2001), optionally
// for one chronic disease, and shows the platform's findings as text.

#include "UYiBaoRenYuanChaXunJiLei.h"

class QComboBox;
class QDateEdit;
class QPlainTextEdit;

class TYiBaoRenYuanDaiYuXiangShouJianChaFrm : public TYiBaoRenYuanChaXunJiLei {
    Q_OBJECT
public:
    TYiBaoRenYuanDaiYuXiangShouJianChaFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick();
    void Button_ManBingClick();

    QDateEdit *DateEdit_Dt1 = nullptr;
    QComboBox *ComboBox_INSUTYPE = nullptr;
    QComboBox *ComboBox_MED_TYPE = nullptr;
    QLineEdit *Edit_ManBing = nullptr;
    QPushButton *Button_ManBing = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPlainTextEdit *Memo_JieGuo = nullptr;

protected:
    void QingKongJieGuo() override;
    bool KeYiDuKa() const override;

private:
    void QingKongManBing();
    QString m_ManBingBianMa; // the chosen chronic disease's code; empty: none
};
