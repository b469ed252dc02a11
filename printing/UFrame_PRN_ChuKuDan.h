#pragma once
// The goods issue ("出库单"): the issue head with its sale total in figures and capitals, one line per batch taken.

#include "UFrame_PRN_KuCunDanJu.h"

class TFrame_PRN_ChuKuDan : public TFrame_PRN_KuCunDanJu {
    Q_OBJECT
public:
    using TFrame_PRN_KuCunDanJu::TFrame_PRN_KuCunDanJu;

    // Prints the document `dayin_danjuhao` (CHUKUDANJUHAO of G_KC_C1); no extras.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;

protected:
    QString DaYinLeiBie() const override;
    const QVector<TZiDuan> &TouZiDuan() const override;
    const QVector<TZiDuan> &MingXiZiDuan() const override;
};
