#pragma once
// "个人欠费管护": the bills with personal arrears, a repayment of part or all of a bill's arrears
// (right 10650, by any personal method, from the prepayment account in the repayment's own
// transaction), the write-off of the whole remaining arrears (right 10660), and the lists of
// repayments and write-offs. The queries and their totals (computed in the database) live in
// TGeRenQianFeiChaXun.

#include "core/Decimal.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UChaXunChuangKouJiLei.h"

class TMyDataModule;
class QComboBox;
class QTabWidget;

class TGeRenQianFeiChaXun {
public:
    enum class Ye { QianFei, HuiKuan, HeXiao };
    struct GuoLv {
        QDate from, to;
        qint64 bingrensn = -1;
        qint64 caozuoyuan = -1; // the bill's cashier, or the repayment's or write-off's operator
        qint64 yisheng = -1;    // the ordering doctor (arrears list only)
    };
    struct HeJi {
        qint64 shu = 0;
        Decimal jine;         // arrears, repaid or written off
        qint64 tianshu = 0;   // whole days from charge to repayment, summed (repayments only)
        qint64 pingJunTianShu() const { return shu > 0 ? tianshu / shu : 0; }
    };

    explicit TGeRenQianFeiChaXun(TMyDataModule &dm) : m_dm(dm) {}

    // The page's statement: the base text, the chosen filters and the dates, values bound.
    static TChaXunYuJu YuJu(Ye ye, const GuoLv &g);
    fb::DataSet LieBiao(Ye ye, const GuoLv &g) const;
    HeJi ZongJi(Ye ye, const GuoLv &g) const;
    // The total line of a page.
    static QString ZongJiWenBen(Ye ye, const HeJi &h);
    static const TLieDingYi &Lie(Ye ye);

private:
    TMyDataModule &m_dm;
};

class TGeRenQianFeiGuanLiFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TGeRenQianFeiGuanLiFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void ChaXun(TGeRenQianFeiChaXun::Ye ye); // "执行查询" of a page
    void Button_HuiKuanClick();              // "单据欠费回款"
    void Button_HeXiaoClick();               // "单据欠费核销"

    QTabWidget *Tabs = nullptr;
    TChaXunYe YeMian[3];
    TXuanZeBianJi *BingRen[3] = {};
    QComboBox *CaoZuoYuan[3] = {};
    QComboBox *ComboBox_YiSheng = nullptr;
    QPushButton *Button_HuiKuan = nullptr, *Button_HeXiao = nullptr, *Button_TuiChu = nullptr;

private:
    void buildPage(TGeRenQianFeiChaXun::Ye ye, const fb::DataSet &ops);
    TGeRenQianFeiChaXun::GuoLv guoLv(TGeRenQianFeiChaXun::Ye ye) const;
    // The current bill of the arrears list, -1 when the list is empty or closed.
    int currentBill() const;

    const TmyUserSecurityData &m_pUSD;
    bool m_open[3] = {false, false, false};
};
