#pragma once
// "消毒灭菌登记": the clinic's disinfection and sterilisation work. Entries are collected in a
// batch and stored together on the first tab; the second tab lists stored entries of a period
// and cancels single ones (a cancelled entry is deleted for good).

#include "widgets/UChaXunChuangKouJiLei.h"
#include "UPiLiangDengJi.h"
#include "data/UMainDataModule_Records_Registers.h"

class TMyDataModule;
class QComboBox;
class QDateEdit;
class QTabWidget;
class QTimeEdit;

class TXiaoDuMieJunDengJi : public TChaXunChuangKou {
    Q_OBJECT
public:
    TXiaoDuMieJunDengJi(QWidget *Owner, TmyUserSecurityData &usd);

    static const QStringList &FangShi(); // the methods offered
    static const QStringList &DuiXiang(); // the treated objects offered
    static const QStringList &YinZi();    // the agents offered
    // The query of a period, operator's name as CAOZUOYUANMINGCHENG, by operation time.
    static fb::DataSet ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to);

    void Button_NaRuDengJiClick();
    void Button_ChaXunClick();
    void Button_RuKuDanGuanHuClick(); // "单个撤销登记"

    QTabWidget *Tabs = nullptr;
    QDateEdit *DateEdit_CaoZuo = nullptr;
    QTimeEdit *TimeEdit_CaoZuo = nullptr;
    QComboBox *ComboBox_CaoZuoYuan = nullptr;
    QComboBox *ComboBox_XiaoDuDuiXiang = nullptr;
    QComboBox *ComboBox_XiaoDuFangShi = nullptr;
    QComboBox *ComboBox_XiaoDuYinZi = nullptr;
    QLineEdit *Edit_YinZiNongDu = nullptr;
    QLineEdit *Edit_ChiXuShiJian = nullptr;
    QLineEdit *Edit_BeiZhuXinXi = nullptr;
    TPiLiangDengJi *PiLiang = nullptr;
    TChaXunYe Page;
    QPushButton *Button_RuKuDanGuanHu = nullptr;
    const QList<_XiaoDuMieJunRec> &PiCi() const { return m_batch; }

private:
    void showBatch();
    QList<_XiaoDuMieJunRec> m_batch;
};
