#pragma once
// The drug maintenance register ("药品养护登记表"): time and operator, one line per inspected item.

#include "UFrame_PRN_KuCunDanJu.h"

class TFrame_PRN_YaoPinYangHu : public TFrame_PRN_KuCunDanJu {
    Q_OBJECT
public:
    using TFrame_PRN_KuCunDanJu::TFrame_PRN_KuCunDanJu;

    // Prints the document `dayin_danjuhao` (YANGHUDANJUHAO of G_KCYH_A1); no extras.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;

protected:
    QString DaYinLeiBie() const override;
    const QVector<TZiDuan> &TouZiDuan() const override;
    const QVector<TZiDuan> &MingXiZiDuan() const override;
    void SheJiMoNiZhi() override;
};
