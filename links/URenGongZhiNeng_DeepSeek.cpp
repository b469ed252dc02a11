/*
 * Supplies the DeepSeek side of a provider: the chat request body, the wording of status codes,
 * and the model list and balance queries. Both queries choose an address, fetch it with
 * HttpGetJSON and turn the reply into readable text, while the returned bool reports the fetch
 * alone.
 */
#include "URenGongZhiNeng_DeepSeek.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The body is joined by hand, so each helper must deliver finished JSON: JsonText brings its own
// quotes, the temperature goes in as a bare number and XiaoXiLieBiao as a complete value. With
// stream false the answer comes in one piece.
QByteArray TDeepSeek_FuZhuQi::ShengChengQingQiuJSON(const QString &question) const
{
    return "{\"model\":" + JsonText(Conf_Model) + ",\"frequency_penalty\":0,\"max_tokens\":"
        + QByteArray::number(MaxTokenZhi(Conf_MaxToken))
        + ",\"presence_penalty\":0,\"stop\":null,\"stream\":false,\"stream_options\":null,\"temperature\":"
        + TemperatureZhi(Conf_Temperature).toLatin1()
        + ",\"top_p\":1,\"tools\":null,\"tool_choice\":\"none\",\"logprobs\":false,\"top_logprobs\":null,"
          "\"response_format\":{\"type\":\"text\"},\"messages\":"
        + XiaoXiLieBiao(question) + "}";
}

// A code not listed, such as 404, gives a null string.
QString TDeepSeek_FuZhuQi::ZhuangTaiShuoMing(int code)
{
    switch (code) {
    case 400: return QStringLiteral("400 - 格式错误\t原因：请求体格式错误");
    case 401: return QStringLiteral("401 - 认证失败\t原因：API key 错误，认证失败");
    case 402: return QStringLiteral("402 - 余额不足\t原因：账号余额不足");
    case 422: return QStringLiteral("422 - 参数错误\t原因：请求体参数错误");
    case 429: return QStringLiteral("429 - 请求速率达到上限\t原因：请求速率（TPM 或 RPM）达到上限");
    case 500: return QStringLiteral("500 - 服务器故障\t原因：服务器内部故障");
    case 503: return QStringLiteral("503 - 服务器繁忙\t原因：服务器负载过高");
    default: return QString();
    }
}

// The lambda captures nothing, so it may outlive this object.
std::function<QString(int, const QString &)> TDeepSeek_FuZhuQi::ZhuangTaiGouZi() const
{
    return [](int code, const QString &) { return ZhuangTaiShuoMing(code); };
}

// A blank address falls back to the default. The text is filled in on failure too, so the caller
// has something to show.
bool TDeepSeek_FuZhuQi::KeYongMoXingLieBiao(QString &outString) const
{
    QString text;
    const QString address = Conf_ModelsQueryURL.trimmed().isEmpty() ? QString::fromLatin1(MoRenMoXingDiZhi)
                                                                     : Conf_ModelsQueryURL.trimmed();
    const bool ok = HttpGetJSON(address, text);
    outString = MoXingLieBiaoWenBen(text, QStringLiteral("以下信息由DeepSeek官方按照你的APIKey返回的可用模型列表"), false);
    return ok;
}

// Gives either the full readable text or the reply unchanged, never a part. If the second of two
// entries lacks granted_balance, the first, already formatted, is dropped as well. An empty
// balance_infos leaves only the heading and the yes or no.
QString TDeepSeek_FuZhuQi::YuEWenBen(const QString &getText)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(getText.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return getText;
    const QJsonObject o = doc.object();
    const QJsonValue available = o.value(QLatin1String("is_available"));
    const QJsonValue infos = o.value(QLatin1String("balance_infos"));
    if (!available.isBool() || !infos.isArray())
        return getText;
    QString out = QStringLiteral("以下信息由DeepSeek官方按照你的APIKey返回的余额查询结果\r\n\r\n当前账户是否有余额可供 API 调用:")
        + (available.toBool() ? QStringLiteral("是") : QStringLiteral("否"));
    int n = 0;
    for (const QJsonValue &v : infos.toArray()) {
        // An element that is not an object becomes an empty one and fails the member check below.
        const QJsonObject b = v.toObject();
        for (const char *member : {"currency", "total_balance", "granted_balance", "topped_up_balance"})
            if (!b.contains(QLatin1String(member)))
                return getText;
        out += QStringLiteral("\r\n\r\n----%1----").arg(++n);
        out += QStringLiteral("\r\n币种:") + JsonZhiWenBen(b.value(QLatin1String("currency")));
        out += QStringLiteral("\r\n总的可用余额:") + JsonZhiWenBen(b.value(QLatin1String("total_balance")));
        out += QStringLiteral("\r\n未过期的赠送金额:") + JsonZhiWenBen(b.value(QLatin1String("granted_balance")));
        out += QStringLiteral("\r\n充值余额:") + JsonZhiWenBen(b.value(QLatin1String("topped_up_balance")));
    }
    return out;
}

bool TDeepSeek_FuZhuQi::YuEChaXun(QString &outString) const
{
    QString text;
    const QString address = Conf_BalanceQueryURL.trimmed().isEmpty() ? QString::fromLatin1(MoRenYuEDiZhi)
                                                                      : Conf_BalanceQueryURL.trimmed();
    const bool ok = HttpGetJSON(address, text);
    // An error reply in another shape passes through as received.
    outString = YuEWenBen(text);
    return ok;
}
