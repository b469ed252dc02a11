#pragma once
// The examination and test request ("检查检验申请单"): the order header (dated and numbered
// "医嘱日期", "医嘱号"), payment codes, signature, the history summary, the requested items and
// their amount. Extra values: [0] history summary, [1] requested items, [2] the amount.

#include "UFrame_PRN.h"

class TFrame_PRN_JianChaJianYanDan : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_JianChaJianYanDan(QWidget *owner = nullptr);

    // Prints the order `dayin_danjuhao` (YIZHUJILUSN); false when there is no such order.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
