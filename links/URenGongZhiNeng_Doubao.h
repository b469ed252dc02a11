/*
 * Supplies the names, configuration keys and default chat address that the shared base class asks
 * for through its virtual methods; all other behaviour is inherited unchanged.
 */
#pragma once
// The Doubao models of the Volcano Ark service.
#include "URenGongZhiNengDefine.h"

class TDoubao_FuZhuQi : public TRenGongZhiNeng_FuZhuQi {
public:
    QString BiaoShi() const override { return QStringLiteral("Doubao"); }
    QString MingCheng() const override { return QStringLiteral("豆包-火山方舟"); }

    static constexpr const char *MoRenDiZhi = "https://ark.cn-beijing.volces.com/api/v3/chat/completions";

protected:
    PeiZhiJian PeiZhiJianBiao() const override { return {650, 651, 652, 654, 655, 0, 0, 0}; }
    QString MoRenLiaoTianDiZhi() const override { return QString::fromLatin1(MoRenDiZhi); }
};
