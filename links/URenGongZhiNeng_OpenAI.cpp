/*
 * Fetches the model list with one GET and turns the answer into display text.
 */
#include "URenGongZhiNeng_OpenAI.h"

bool TOpenAI_FuZhuQi::KeYongMoXingLieBiao(QString &outString) const
{
    QString text;
    const QString address = Conf_ModelsQueryURL.trimmed().isEmpty() ? QString::fromLatin1(MoRenMoXingDiZhi)
                                                                     : Conf_ModelsQueryURL.trimmed();
    const bool ok = HttpGetJSON(address, text);
    // The text is built even after a failed request, so callers must go by the return value.
    outString = MoXingLieBiaoWenBen(text, QStringLiteral("以下信息由OpenAI官方按照你的APIKey返回的可用模型列表"), true);
    return ok;
}
