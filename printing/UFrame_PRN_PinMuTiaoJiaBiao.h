#pragma once
// The sale-price change ("药材调价单"): the document head and one line per item re-priced.

#include "UFrame_PRN_KuCunDanJu.h"

class TFrame_PRN_PinMuTiaoJiaBiao : public TFrame_PRN_KuCunDanJu {
    Q_OBJECT
public:
    using TFrame_PRN_KuCunDanJu::TFrame_PRN_KuCunDanJu;

    // Prints the document `dayin_danjuhao` (TIAOJIADANJUHAO of G_KC_T1); no extras.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;

protected:
    QString DaYinLeiBie() const override;
    const QVector<TZiDuan> &TouZiDuan() const override;
    const QVector<TZiDuan> &MingXiZiDuan() const override;
};
