#pragma once
// Any other service with a compatible chat interface, at the address the operator types (there
// is no default address).
#include "URenGongZhiNengDefine.h"

class TTongYong_FuZhuQi : public TRenGongZhiNeng_FuZhuQi {
public:
    QString BiaoShi() const override { return QStringLiteral("TongYong"); }
    QString MingCheng() const override { return QStringLiteral("通用-AI兼容大模型"); }

protected:
    PeiZhiJian PeiZhiJianBiao() const override { return {670, 671, 672, 674, 675, 0, 0, 0}; }
    QString MoRenLiaoTianDiZhi() const override { return QString(); }
};
