#pragma once
// "场地温湿度监测": the daily temperature and humidity checks of the storage areas. Each check
// is stored at once; a stored check is never deleted but may be cancelled once with a note and
// stays listed. The first tab enters checks, the second lists and cancels them.

#include "widgets/UChaXunChuangKouJiLei.h"
#include "UPiLiangDengJi.h"

#include <optional>

class TMyDataModule;
class QComboBox;
class QDateEdit;
class QTabWidget;

class TChangDiWenShiDuJainCe : public TChaXunChuangKou {
    Q_OBJECT
public:
    TChangDiWenShiDuJainCe(QWidget *Owner, TmyUserSecurityData &usd);

    // A typed reading: empty gives no reading; digits with at most one decimal point (a
    // leading minus sign only where `fuShu`) give the number; anything else is no number and
    // `cuoWu` is set.
    static std::optional<Decimal> DuShu(const QString &typed, bool fuShu, bool *cuoWu = nullptr);
    // The checks of a period; "是"/"否" restrict to cancelled or standing checks, else all.
    static fb::DataSet ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, const QString &cheXiao);

    void Button_NaRuDengJiClick();  // "确认录入"
    void Button_ChaXunClick();
    void Button_RuKuDanGuanHuClick(); // "单个撤销登记"

    QTabWidget *Tabs = nullptr;
    QDateEdit *DateEdit_JianCe = nullptr;
    QComboBox *ComboBox_CaoZuoYuan = nullptr;
    QComboBox *ComboBox_ChangDi = nullptr;
    QLineEdit *Edit_BiaoBianHao = nullptr;
    QLineEdit *Edit_SW_WenDu1 = nullptr, *Edit_SW_ShiDu1 = nullptr, *Edit_SW_WenDu2 = nullptr, *Edit_SW_ShiDu2 = nullptr;
    QLineEdit *Edit_XW_WenDu1 = nullptr, *Edit_XW_ShiDu1 = nullptr, *Edit_XW_WenDu2 = nullptr, *Edit_XW_ShiDu2 = nullptr;
    QComboBox *ComboBox_SW_CuoShi = nullptr, *ComboBox_XW_CuoShi = nullptr;
    QLineEdit *Edit_BZXX = nullptr;
    QPushButton *Button_NaRuDengJi = nullptr;
    TChaXunYe Page;
    QComboBox *ComboBox_ShiFouCheXiao = nullptr;
    QPushButton *Button_RuKuDanGuanHu = nullptr;
};
