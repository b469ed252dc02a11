#pragma once
// The stock-take ("库存盘点表"): the stock-take head and one line per counted batch with its gain or loss.

#include "UFrame_PRN_KuCunDanJu.h"

class TFrame_PRN_PanDianDan : public TFrame_PRN_KuCunDanJu {
    Q_OBJECT
public:
    using TFrame_PRN_KuCunDanJu::TFrame_PRN_KuCunDanJu;

    // Prints the document `dayin_danjuhao` (PANDIANDANJUHAO of G_KC_P1); no extras.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;

protected:
    QString DaYinLeiBie() const override;
    const QVector<TZiDuan> &TouZiDuan() const override;
    const QVector<TZiDuan> &MingXiZiDuan() const override;
};
