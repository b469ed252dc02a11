#pragma once
// The registration ticket ("挂号单"): the institution with its payment codes in FR_MT_A, the
// open ticket with its patient, doctor, department, fee item and queue label in FR_MT_B.

#include "UFrame_PRN.h"

class TFrame_PRN_GuaHaoDan : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_GuaHaoDan(QWidget *owner = nullptr);

    // Prints the open ticket `dayin_danjuhao` (DANJUHAO of G_GUAHAO_A1) with its stored print
    // count; no extras. False when no open ticket has that number (an accepted or refunded
    // one is not printed here).
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
