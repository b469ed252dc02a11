#pragma once
// The prescription ("处方单"): one order with its body text laid out section by section
// (single and grouped drugs, herbs, treatments), the money subtotals of the order and one
// subtotal row per catalogue category. The body text is also what other windows quote.

#include "UFrame_PRN.h"
#include "core/Decimal.h"
#include "core/UGlobalDefine.h"

#include <functional>



class TFrame_PRN_YiZhu : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_YiZhu(QWidget *owner = nullptr);

    // Prints the order `dayin_danjuhao`; ext_val[0] is the section set as an integer of
    // TChuFangDaYinNeiRong bits (an empty value: no section; another kind raises).
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

    // The body text of an order; `amount` gets the sum of the sections built (lines not
    // self-supplied). Empty for an order without lines. Reads only.
    static QString HuoQuYiZhuChuFangYaoPinNeiRong(const TmyUserSecurityData *usd, qint64 yizhujilusn,
                                                  bool jieweikongbaibiaozhi, TChuFangDaYinNeiRong dayinneirong,
                                                  Decimal &amount);

    // The layout itself, from the order's lines (columns as the order-line query gives them)
    // and the rules; `width` measures a text as printed (the caller's font).
    using Measure = std::function<double(const QString &)>;
    static QString BuJu(const fb::DataSet &lines, const _TXiTongGuiZeCanShuRecord &rules, bool jieweikongbaibiaozhi,
                        TChuFangDaYinNeiRong dayinneirong, Decimal &amount, const Measure &width);
    // The measure of the application's font.
    static Measure DefaultMeasure();

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
