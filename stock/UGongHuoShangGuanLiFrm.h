#pragma once
// "供货商信息管护": the suppliers goods are received from and returned to. A supplier is added
// by its name (unique, never changed); the other fields of the current row are edited beside
// the list and saved with "编辑存盘". Disabling a supplier hides it from the supplier picker.

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TmyUserSecurityData;

class TGongHuoShangGuanLiFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TGongHuoShangGuanLiFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void ShuaXin();
    void Button_ZengJiaClick(); // "增加供货商"
    void Button_CunPanClick();  // "编辑存盘"

    TFilteredGrid m_list;
    QPushButton *Button_ZengJia = nullptr, *Button_CunPan = nullptr;
    // the editable fields, by column name
    QHash<QString, QLineEdit *> Edits;
    QCheckBox *CheckBox_ISLOCKED = nullptr;

private:
    void showRow();
    const TmyUserSecurityData &m_pUSD;
};
