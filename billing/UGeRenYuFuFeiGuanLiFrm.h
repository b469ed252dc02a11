#pragma once
// "个人预付费管护": prepayment accounts are opened and locked, money is paid in or refunded,
// manual deductions are made, and an operator's own deposits and manual deductions are voided.
// The reads and the amount rules live in TGeRenYuFuFeiChaXun; every write is a data-module
// operation, which checks the lock, the owner and the once-only void again.

#include "core/Decimal.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"
#include "data/fb/DataSet.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TMyDataModule;
class TmyUserSecurityData;
class TzqkParam;

class TGeRenYuFuFeiChaXun {
public:
    explicit TGeRenYuFuFeiChaXun(TMyDataModule &dm) : m_dm(dm) {}

    // The accounts with the patient's data, the opener's name and the balance YUE, ordered by
    // name; a search text (trimmed) keeps those whose ID-card number or name contains it or
    // whose search code contains it upper-cased.
    fb::DataSet ZhangHu(const QString &jianSuo) const;
    // Deposits and deductions of an account, newest first, with the operator's (CAOZUOYUAN) and
    // the voider's (ZUOFEIZHE) names.
    fb::DataSet JiaoFei(qint64 bingrensn) const;
    fb::DataSet KouKuan(qint64 bingrensn) const;
    bool YouZhangHu(qint64 bingrensn) const;

    // The amount typed into "预付金额" in cents: nothing when it is no number or nothing in
    // cents (both are the zero-amount refusal); negative is a refund.
    static std::optional<Decimal> JiaoFeiJinE(const QString &text);
    // The amount typed into "扣款金额" in cents: nothing unless it is above 0 in cents.
    static std::optional<Decimal> KouKuanJinE(const QString &text);
    // The deposit methods: the personal payment methods without "预付费抵扣".
    static QStringList JiaoFeiFangShi();

private:
    TMyDataModule &m_dm;
};

class TGeRenYuFuFeiGuanLiFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TGeRenYuFuFeiGuanLiFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void Button_KaiHuClick();         // "个人建账开户"
    void Button_SuoDingClick();       // "锁定/解锁账户"
    void Button_JiaoRuClick();        // "确认缴入"
    void Button_ZuoFeiJiaoFeiClick(); // "作废缴费"
    void Button_KouKuanClick();       // "确认扣款"
    void Button_ZuoFeiKouKuanClick(); // "作废扣款"
    void SouSuo(const QString &text); // "智能检索"
    // The account list again (the search kept), the current account kept or `select`.
    void ShuaXinZhangHu(qint64 select = -1);

    // The patient picker: returns the modal result, the patient in val1 and the name in val2.
    // Tests replace it.
    std::function<int(TzqkParam &ps)> XuanBingRen;

    TFilteredGrid ZhangHuBiao;
    TFilteredGrid JiaoFeiBiao;
    TFilteredGrid KouKuanBiao;
    QLineEdit *Edit_JianSuo = nullptr;
    QPushButton *Button_KaiHu = nullptr, *Button_SuoDing = nullptr;
    QLineEdit *Edit_XM = nullptr, *Edit_XB = nullptr, *Edit_NianLing = nullptr, *Edit_DiZhi = nullptr,
              *Edit_YuE = nullptr;
    QPushButton *Button_BanLiYuFu = nullptr, *Button_BanLiKouKuan = nullptr;
    QTabWidget *Tab_YeMian = nullptr;
    QWidget *Page_JiaoNa = nullptr, *Page_KouKuan = nullptr;
    QPushButton *Button_ZuoFeiJiaoFei = nullptr, *Button_JiaoRu = nullptr;
    QLineEdit *Edit_YuFuJinE = nullptr, *Edit_YuFuBeiZhu = nullptr;
    QComboBox *ComboBox_FuKuanFangShi = nullptr;
    QPushButton *Button_ZuoFeiKouKuan = nullptr, *Button_KouKuan = nullptr;
    QLineEdit *Edit_KouKuanJinE = nullptr, *Edit_KouKuanBeiZhu = nullptr;
    QComboBox *ComboBox_KouKuanFangShi = nullptr;
    QPushButton *Button_TuiChu = nullptr;

private:
    QWidget *buildLeft();
    QWidget *buildRight();
    QWidget *buildPage(bool jiaoNa);
    void showPage(bool jiaoNa);
    void currentAccountChanged();
    // The current account's row, -1 when none; `suoDing` says so with the lock message.
    int currentAccount() const;
    bool refuseLocked(int row) const;
    qint64 bingRenSN(int row) const;
    QString xingMing(int row) const;
    void reportFailure() const;

    const TmyUserSecurityData &m_pUSD;
    QString m_jianSuo;
};
