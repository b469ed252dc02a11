#pragma once
// The treatment sheet ("治疗单"): the order header, payment codes, signature, the treatment
// text the caller composed and its amount in figures and capital numerals. Extra values:
// [0] the treatment text, [1] the amount (exact, stored as passed).

#include "UFrame_PRN.h"

class TFrame_PRN_YiZhuZhiLiaoDan : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_YiZhuZhiLiaoDan(QWidget *owner = nullptr);

    // Prints the order `dayin_danjuhao` (YIZHUJILUSN); false when there is no such order.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
