#pragma once
// The infusion sheet ("输液单"): the order header, the doctor's signature and the groups the
// caller composed -- all of them as one text in FR_MT_A, one row per group in FR_MT_B, which
// the caller fills between creating the frame and printing (an empty FR_MT_B prints no group
// rows). Extra values: [0] the text of all printed groups.

#include "UFrame_PRN.h"

class TFrame_PRN_ShuYeDan : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_ShuYeDan(QWidget *owner = nullptr);

    // Prints the order `dayin_danjuhao` (YIZHUJILUSN); false when there is no such order.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;
    // Empties FR_MT_B (its four group fields) for the caller to fill before printing.
    void ChuShiHuaFenZu();

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
