#pragma once
// The goods receipt ("进货入库单"): the receipt head with its purchase total, one line per batch received.

#include "UFrame_PRN_KuCunDanJu.h"

class TFrame_PRN_RUKUDAN : public TFrame_PRN_KuCunDanJu {
    Q_OBJECT
public:
    using TFrame_PRN_KuCunDanJu::TFrame_PRN_KuCunDanJu;

    // Prints the document `dayin_danjuhao` (RUKUDANJUHAO of G_KC_R1); no extras.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;

protected:
    QString DaYinLeiBie() const override;
    const QVector<TZiDuan> &TouZiDuan() const override;
    const QVector<TZiDuan> &MingXiZiDuan() const override;
    void SheJiMoNiZhi() override;
};
