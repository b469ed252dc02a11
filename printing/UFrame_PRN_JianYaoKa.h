#pragma once
// The herbal decoction card ("中药煎药卡"): the order header without allergy and history, no
// signature, the days and the bags as passed. Extra values: [0] the patient (a TPatientData,
// required but not read), [1] days, [2] bags.

#include "UFrame_PRN.h"

class TFrame_PRN_JianYaoKa : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_JianYaoKa(QWidget *owner = nullptr);

    // Prints the order `dayin_danjuhao` (YIZHUJILUSN); false when there is no such order.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
