/*
 * Supplies the shared base class with this service's names, configuration keys and default chat
 * address, switches on FaSongZuZhiBiaoShi, and adds a model query of its own.
 */
#pragma once
// The OpenAI chat service: the organisation header on every request, and the model list.
#include "URenGongZhiNengDefine.h"

class TOpenAI_FuZhuQi : public TRenGongZhiNeng_FuZhuQi {
public:
    QString BiaoShi() const override { return QStringLiteral("OpenAI"); }
    QString MingCheng() const override { return QStringLiteral("OpenAI"); }

    // Returns whether the request succeeded; outString is overwritten either way.
    bool KeYongMoXingLieBiao(QString &outString) const;

    static constexpr const char *MoRenDiZhi = "https://api.openai.com/v1/chat/completions";
    static constexpr const char *MoRenMoXingDiZhi = "https://api.openai.com/v1/models";

protected:
    PeiZhiJian PeiZhiJianBiao() const override { return {630, 631, 632, 634, 635, 0, 636, 637}; }
    QString MoRenLiaoTianDiZhi() const override { return QString::fromLatin1(MoRenDiZhi); }
    bool FaSongZuZhiBiaoShi() const override { return true; }
};
