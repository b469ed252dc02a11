#pragma once
// The DeepSeek chat service: its own longer request body, a status table of its own, and the
// model-list and balance queries.
#include "URenGongZhiNengDefine.h"

class TDeepSeek_FuZhuQi : public TRenGongZhiNeng_FuZhuQi {
public:
    QString BiaoShi() const override { return QStringLiteral("DeepSeek"); }
    QString MingCheng() const override { return QStringLiteral("DeepSeek-深度求索"); }
    QByteArray ShengChengQingQiuJSON(const QString &question) const override;
    std::function<QString(int, const QString &)> ZhuangTaiGouZi() const override;

    bool KeYongMoXingLieBiao(QString &outString) const;
    bool YuEChaXun(QString &outString) const;

    // The balance text made from a GET's out text (unchanged when it is not a balance answer).
    static QString YuEWenBen(const QString &getText);
    static QString ZhuangTaiShuoMing(int code);

    static constexpr const char *MoRenDiZhi = "https://api.deepseek.com/chat/completions";
    static constexpr const char *MoRenMoXingDiZhi = "https://api.deepseek.com/models";
    static constexpr const char *MoRenYuEDiZhi = "https://api.deepseek.com/user/balance";

protected:
    PeiZhiJian PeiZhiJianBiao() const override { return {610, 611, 612, 614, 615, 616, 0, 617}; }
    QString MoRenLiaoTianDiZhi() const override { return QString::fromLatin1(MoRenDiZhi); }
};
