#pragma once
// "收入支出汇总一览": what came in over a period (counter payments, prepayment deposits, arrears
// repayments, journal income), what went out (journal expenses, goods bought), the cost of goods
// sold, and the gross profit. THuiZong computes the blocks in the database.
//
// Money paid from a prepayment account is counted once, when it is deposited: a counter payment
// counts only what the bill did not take from the account, so a bill whose method was corrected
// away from "预付费抵扣" after it was paid from the account is not counted a second time.

#include "core/Decimal.h"
#include "widgets/UChaXunChuangKouJiLei.h"

class TMyDataModule;
class QGridLayout;

class TShouRuZhiChuHuiZong {
public:
    // In the order they are computed and shown.
    enum Kuai { ShouRuLiuShui, ZhiChuLiuShui, MenZhenShouFei, YuFuFei, QianFeiHuiKuan, GouRuYaoCai, ShouChuChengBen,
                KuaiShu };
    struct JieGuo {
        fb::DataSet rows[KuaiShu]; // two columns: the group's text and its sum
        Decimal heji[KuaiShu];
        // counter payments + deposits + repayments - cost of goods sold
        Decimal maoLiRun() const
        {
            return heji[MenZhenShouFei] + heji[YuFuFei] + heji[QianFeiHuiKuan] - heji[ShouChuChengBen];
        }
    };

    explicit TShouRuZhiChuHuiZong(TMyDataModule &dm) : m_dm(dm) {}
    // The blocks from the start of `from` to the end of `to`.
    JieGuo HuiZong(const QDate &from, const QDate &to) const;
    // The statement of one block and its values for the days [from, to].
    static QString WenBen(Kuai k);
    static fb::Params CanShu(Kuai k, const QDate &from, const QDate &to);
    static QString BiaoTi(Kuai k);
    static const TLieDingYi &Lie(Kuai k);

private:
    TMyDataModule &m_dm;
};

class TShouRuZhiChuHuiZongFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TShouRuZhiChuHuiZongFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_HuiZongClick(); // "汇总查询"

    QDateEdit *DateEdit_Dt1 = nullptr, *DateEdit_Dt2 = nullptr;
    QPushButton *Button_HuiZong = nullptr;
    TFilteredGrid Grid[TShouRuZhiChuHuiZong::KuaiShu];
    QLabel *Label_HeJi[TShouRuZhiChuHuiZong::KuaiShu] = {};
    QLabel *Label_MaoLiRun = nullptr;
};
