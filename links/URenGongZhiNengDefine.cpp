/*
 * Talks to AI services over HTTP: settings, request body, transport, and turning replies into text
 * to show. GouZaoAIDuiXiang picks the object for a vendor; DuQuPeiZhi fills its Conf_ fields, from
 * which requests are built. HttpPostJSON, HttpGetJSON and FuWuCeShi wait for the answer on the
 * calling thread, while FaSongHuiHuaXiaoXi appends a record to g_AI_Chat_List and leaves the
 * request to a worker thread. The worker finds its record by SendId and fills in the answer under
 * the list's lock, which it holds during the whole request.
 */
#include "URenGongZhiNengDefine.h"

#include "URenGongZhiNeng_DeepSeek.h"
#include "URenGongZhiNeng_Doubao.h"
#include "URenGongZhiNeng_OpenAI.h"
#include "URenGongZhiNeng_TongYong.h"
#include "core/UIniCfgDataModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QThread>

#include <cmath>

// Allocated and not deleted here, so the list is not destroyed by static destruction while a
// worker may still be using it at program exit.
TAIChatList &g_AI_Chat_List = *new TAIChatList;

namespace {

const char *const kPeiZhiCuoWu =
    "配置错误,无法连接AI服务.请先进入AI服务连接配置,设置好服务商连接地址,APIKey等信息";
const char *const kPostUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)";

// Source of the SendId values. It is incremented before use, so the first send gets 1 and 0 stays
// free as the unset value of SendContext.
std::atomic<quint64> g_sendCounter{0};
// Workers started and not yet done; DengDaiXianChengJieShu waits for this to reach 0.
std::atomic<int> g_workers{0};

// Header values come from typed settings: a line break would start a header of its own.
QByteArray headerValue(const QString &s)
{
    QByteArray v = s.toUtf8();
    v.replace('\r', QByteArray()).replace('\n', QByteArray()).replace('\0', QByteArray());
    // empty, not null: Qt leaves out a header whose value is null, and an empty organisation
    // is still sent
    return v.isNull() ? QByteArray("") : v;
}

using Header = QPair<QByteArray, QByteArray>;
using StatusHook = std::function<QString(int, const QString &)>;

// What a POST answer gives: result and out text (the rules of the chat request).
bool postResult(const QString &address, const TAIHttpDaAn &a, const StatusHook &hook, QString &out)
{
    // Three kinds of failure give three kinds of text: no address gives the configuration hint, no
    // answer gives the transport error, and a status of 400 or more gives the status line.
    out = QString::fromUtf8(kPeiZhiCuoWu);
    if (address.trimmed().isEmpty())
        return false;
    if (!a.answered) {
        out = a.error;
        return false;
    }
    if (a.status >= 400) { // the error body is dropped: the status line says what happened
        out = a.statusLine();
        return false;
    }
    out = QString::fromUtf8(a.body);
    // The hook judges the statuses below 400; an empty result means success. With the default
    // hook, a 204 gives false and a text made of the status line, a line break and the body.
    const QString t = hook(a.status, a.statusLine());
    if (t.isEmpty())
        return true;
    out = t + QStringLiteral("\r\n") + out;
    return false;
}

// Everything a worker needs, copied out of the vendor object. It is held by a shared pointer that
// the thread's function keeps alive.
struct SendContext {
    QString address;
    TAIHttpQingQiu request;
    StatusHook hook;
    quint64 sendId = 0;
};

void runWorker(const SendContext &ctx)
{
    // Runs on the worker thread before the lock is taken, so a hook that waits does not block
    // users of the list.
    if (auto &hook = TRenGongZhiNeng_FuZhuQi::XianChengKaiShiGouZi())
        hook();
    // Held until the function returns, network time included. That keeps index valid during the
    // request and makes workers run one after another; code that needs the list must expect a long
    // wait or use tryLock.
    QMutexLocker locker(&g_AI_Chat_List.Lock);
    int index = -1;
    for (int i = 0; i < g_AI_Chat_List.Items.size(); ++i)
        if (g_AI_Chat_List.Items[i].SendId == ctx.sendId) {
            index = i;
            break;
        }
    if (index < 0) // the list was emptied meanwhile: nobody waits for this answer
        return;
    QString out;
    // postResult tests the address as well, but by then its argument would already have run the
    // request.
    if (ctx.address.trimmed().isEmpty())
        out = QString::fromUtf8(kPeiZhiCuoWu);
    else
        postResult(ctx.address, AIHttpZhiXing(ctx.request), ctx.hook, out);
    _AI_Chat_Item &rec = g_AI_Chat_List.Items[index];
    rec.IsFinished = true;
    rec.ResponseTime = QDateTime::currentDateTime();
    // Error texts go through the same parser: what is not a JSON object comes back unchanged, so
    // the record shows the message itself.
    rec.ResponseString = TRenGongZhiNeng_FuZhuQi::JieXiHuiFuJSON(out);
}

} // namespace

TRenGongZhiNeng_FuZhuQi::~TRenGongZhiNeng_FuZhuQi() = default;

// One hook for the whole process, without a lock of its own: set it only while no worker is
// starting.
std::function<void()> &TRenGongZhiNeng_FuZhuQi::XianChengKaiShiGouZi()
{
    static std::function<void()> hook;
    return hook;
}

// The match is exact and case-sensitive; an unknown identifier gives null, which the caller must
// check. The identifiers are the same four that KeYongFuWuShangLieBiao lists, so a new vendor has
// to be added in both places.
std::unique_ptr<TRenGongZhiNeng_FuZhuQi> TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(const QString &changshangbiaoshi)
{
    if (changshangbiaoshi == QLatin1String("Doubao"))
        return std::make_unique<TDoubao_FuZhuQi>();
    if (changshangbiaoshi == QLatin1String("DeepSeek"))
        return std::make_unique<TDeepSeek_FuZhuQi>();
    if (changshangbiaoshi == QLatin1String("OpenAI"))
        return std::make_unique<TOpenAI_FuZhuQi>();
    if (changshangbiaoshi == QLatin1String("TongYong"))
        return std::make_unique<TTongYong_FuZhuQi>();
    return nullptr;
}

void TRenGongZhiNeng_FuZhuQi::KeYongFuWuShangLieBiao(TAIFuWuShangLieBiao *_dict)
{
    if (!_dict)
        return;
    // Earlier entries are dropped, so repeated calls do not pile up duplicates.
    _dict->clear();
    _dict->append({QStringLiteral("DeepSeek"), QStringLiteral("DeepSeek-深度求索")});
    _dict->append({QStringLiteral("OpenAI"), QStringLiteral("OpenAI")});
    _dict->append({QStringLiteral("Doubao"), QStringLiteral("豆包-火山方舟")});
    _dict->append({QStringLiteral("TongYong"), QStringLiteral("通用-AI兼容大模型")});
}

// ---- settings

void TRenGongZhiNeng_FuZhuQi::DuQuPeiZhi()
{
    TIniCfgDataModule *ini = IniCfgDataModule;
    if (!ini)
        return;
    const PeiZhiJian k = PeiZhiJianBiao();
    // A key of 0 or less marks a setting this vendor does not have; its field keeps the value it
    // had. Without a settings module nothing is read at all.
    auto read = [&](int key, QString &field) {
        if (key > 0)
            field = ini->ReadParamEntryString(key).asString().trimmed();
    };
    read(k.baseUrl, Conf_BaseURL);
    read(k.apiKey, Conf_APIKey);
    read(k.model, Conf_Model);
    read(k.maxToken, Conf_MaxToken);
    read(k.temperature, Conf_Temperature);
    read(k.balanceUrl, Conf_BalanceQueryURL);
    read(k.organId, Conf_OrganID);
    read(k.modelsUrl, Conf_ModelsQueryURL);
}

void TRenGongZhiNeng_FuZhuQi::BaoCunPeiZhi()
{
    TIniCfgDataModule *ini = IniCfgDataModule;
    if (!ini)
        return;
    const PeiZhiJian k = PeiZhiJianBiao();
    // Skips the same keys as DuQuPeiZhi. Values are written untrimmed; the trimming happens when
    // they are read back.
    auto write = [&](int key, const QString &field) {
        if (key > 0)
            ini->WriteParamEntryString(key, field); // the store seals the API key
    };
    write(k.baseUrl, Conf_BaseURL);
    write(k.apiKey, Conf_APIKey);
    write(k.model, Conf_Model);
    write(k.maxToken, Conf_MaxToken);
    write(k.temperature, Conf_Temperature);
    write(k.balanceUrl, Conf_BalanceQueryURL);
    write(k.organId, Conf_OrganID);
    write(k.modelsUrl, Conf_ModelsQueryURL);
}

// ---- request body

int TRenGongZhiNeng_FuZhuQi::MaxTokenZhi(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // "4096" gives 4096. Blank text, "4k" and a number too large for int, such as 3000000000, give
    // 2048. Zero and negative numbers pass through as typed.
    return ok ? v : 2048;
}

QString TRenGongZhiNeng_FuZhuQi::TemperatureZhi(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The system's notation is tried first, then the C one, so "0,7" typed under a decimal-comma
    // locale and "0.7" both work.
    double v = QLocale::system().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // JSON has no infinity or NaN, and the result is put into the request without quotes, so such
    // input falls back to 1.
    if (!ok || !std::isfinite(v))
        return QStringLiteral("1");
    // QString::number writes a decimal point whatever the locale, as JSON requires.
    return QString::number(v, 'g', 15);
}

QByteArray TRenGongZhiNeng_FuZhuQi::JsonText(const QString &s)
{
    // QJsonDocument takes only an array or object at the top, so the string is wrapped in an array
    // and the two brackets are cut off again. The text a"b becomes ["a\"b"] and then "a\"b", with
    // its quotes and escapes.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

QByteArray TRenGongZhiNeng_FuZhuQi::XiaoXiLieBiao(const QString &question)
{
    return "[{\"content\":\"You are a helpful assistant\",\"role\":\"system\"},{\"content\":" + JsonText(question)
        + ",\"role\":\"user\"}]";
}

QByteArray TRenGongZhiNeng_FuZhuQi::TongYongQingQiuJSON(const QString &question) const
{
    // Assembled as text, so the members keep this order. Strings must go through JsonText, or a
    // quote in the model name or question would break the body; the numbers are safe to splice
    // because both helpers return only valid numbers.
    return "{\"model\":" + JsonText(Conf_Model) + ",\"frequency_penalty\":0,\"max_tokens\":"
        + QByteArray::number(MaxTokenZhi(Conf_MaxToken))
        + ",\"presence_penalty\":0,\"stop\":null,\"stream\":false,\"logit_bias\":null,\"temperature\":"
        + TemperatureZhi(Conf_Temperature).toLatin1() + ",\"top_p\":1,\"messages\":" + XiaoXiLieBiao(question) + "}";
}

// The senders call this one rather than TongYongQingQiuJSON; here it simply gives the common body.
QByteArray TRenGongZhiNeng_FuZhuQi::ShengChengQingQiuJSON(const QString &question) const
{
    return TongYongQingQiuJSON(question);
}

// ---- reply

QString TRenGongZhiNeng_FuZhuQi::JieXiHuiFuJSON(const QString &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // Whatever does not look like a chat reply is returned unchanged, so the user sees an error
    // text or an unexpected answer instead of nothing.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return text;
    const QJsonValue choices = doc.object().value(QLatin1String("choices"));
    if (!choices.isArray())
        return text;
    for (const QJsonValue &el : choices.toArray()) {
        const QJsonValue message = el.toObject().value(QLatin1String("message"));
        if (!message.isObject() || !message.toObject().contains(QLatin1String("role")))
            return text;
        const QJsonObject m = message.toObject();
        // Messages of other roles are passed over and the first assistant message wins: content
        // "Hi" gives "Hi" plus a line break. An empty choices array, or one without an assistant
        // message, ends in an empty string.
        if (m.value(QLatin1String("role")).toString() != QLatin1String("assistant"))
            continue;
        if (!m.contains(QLatin1String("content")))
            return text;
        return m.value(QLatin1String("content")).toString() + QStringLiteral("\r\n");
    }
    return QString();
}

QString TRenGongZhiNeng_FuZhuQi::JsonZhiWenBen(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers below 1e15 are printed as integers, and the bound keeps the cast well
        // inside qint64. So 3.0 gives "3" and 0.5 gives "0.5". Null, arrays and objects fall to
        // the default and give an empty string.
        return (std::floor(d) == d && std::fabs(d) < 1e15) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    default: return QString();
    }
}

// All or nothing: if one entry lacks a required member, the partly built listing is dropped and
// the raw answer returned. An empty data array still gives the headline and the object line.
QString TRenGongZhiNeng_FuZhuQi::MoXingLieBiaoWenBen(const QString &getText, const QString &headline, bool withPermission)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(getText.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return getText;
    const QJsonObject o = doc.object();
    if (!o.contains(QLatin1String("object")) || !o.value(QLatin1String("data")).isArray())
        return getText;
    QString out = headline + QStringLiteral("\r\n\r\nobject:") + JsonZhiWenBen(o.value(QLatin1String("object")));
    int n = 0;
    for (const QJsonValue &v : o.value(QLatin1String("data")).toArray()) {
        const QJsonObject m = v.toObject();
        for (const char *member : {"id", "object", "owned_by"})
            if (!m.contains(QLatin1String(member)))
                return getText;
        if (withPermission && !m.contains(QLatin1String("permission")))
            return getText;
        out += QStringLiteral("\r\n\r\n----%1----").arg(++n);
        out += QStringLiteral("\r\n模型的标识符:") + JsonZhiWenBen(m.value(QLatin1String("id")));
        out += QStringLiteral("\r\n对象的类型:") + JsonZhiWenBen(m.value(QLatin1String("object")));
        out += QStringLiteral("\r\n拥有该模型的组织:") + JsonZhiWenBen(m.value(QLatin1String("owned_by")));
        if (withPermission)
            out += QStringLiteral("\r\n许可信息:") + JsonZhiWenBen(m.value(QLatin1String("permission")));
    }
    return out;
}

// ---- transport

QString TRenGongZhiNeng_FuZhuQi::LiaoTianDiZhi() const
{
    // A blank setting means the vendor's default address, so the senders meet an empty address
    // only if that default is empty too.
    return Conf_BaseURL.trimmed().isEmpty() ? MoRenLiaoTianDiZhi() : Conf_BaseURL.trimmed();
}

QSslConfiguration TRenGongZhiNeng_FuZhuQi::anQuan(QSsl::SslProtocol protocol) const
{
    // Read from the settings for every request, so a changed CA file counts from the next one on.
    // Without a settings module the path is empty.
    const QString caFile = IniCfgDataModule ? IniCfgDataModule->ReadParamEntryString(KeyCAFile).asString() : QString();
    return AIHttpAnQuanPeiZhi(caFile, protocol);
}

namespace {

// A free function that takes all its input as arguments: HttpPostJSON and the chat send share it,
// and the finished request holds no tie to the vendor object.
TAIHttpQingQiu postRequest(const QString &address, const QString &key, bool withOrganisation, const QString &organisation,
                           const QByteArray &body, const QSslConfiguration &tls)
{
    TAIHttpQingQiu q;
    q.post = true;
    q.url = QUrl(address.trimmed());
    q.headers.append(Header("Authorization", "Bearer " + headerValue(key)));
    // Depends on the vendor's choice, not on whether an organisation is filled in: an empty one is
    // still sent as an empty header.
    if (withOrganisation)
        q.headers.append(Header("OpenAI-Organization", headerValue(organisation)));
    q.headers.append(Header("Content-Type", "application/json;charset=UTF-8"));
    q.headers.append(Header("Accept", "application/json;charset=UTF-8"));
    q.headers.append(Header("Accept-Charset", "UTF-8"));
    q.headers.append(Header("Accept-Encoding", "UTF-8"));
    q.headers.append(Header("Accept-Language", "UTF-8"));
    q.headers.append(Header("User-Agent", kPostUserAgent));
    q.headers.append(Header("Connection", "Keep-Alive"));
    q.secretHeaders = {"Authorization", "OpenAI-Organization"};
    q.body = body;
    q.tls = tls;
    return q;
}

} // namespace

bool TRenGongZhiNeng_FuZhuQi::HttpPostJSON(const QString &address, const QByteArray &body, QString &outText) const
{
    outText = QString::fromUtf8(kPeiZhiCuoWu);
    if (address.trimmed().isEmpty())
        return false;
    TAIHttpQingQiu q = postRequest(address, Conf_APIKey, FaSongZuZhiBiaoShi(), Conf_OrganID, body, anQuan(QSsl::TlsV1_2));
    q.cancel = m_QuXiao;
    // Capturing this is fine here because the request has ended before the function returns; the
    // chat send cannot do the same.
    return postResult(address, AIHttpZhiXing(q), [this](int c, const QString &t) { return HTTPZhuangTaiShuoMing(c, t); },
                      outText);
}

bool TRenGongZhiNeng_FuZhuQi::HttpGetJSON(const QString &address, QString &outText) const
{
    outText = QString::fromUtf8(kPeiZhiCuoWu);
    if (address.trimmed().isEmpty())
        return false;
    TAIHttpQingQiu q;
    q.post = false;
    q.url = QUrl(address.trimmed());
    q.headers.append(Header("Content-Type", "application/json;charset=UTF-8"));
    q.headers.append(Header("Accept", "application/json"));
    q.headers.append(Header("Authorization", "Bearer " + headerValue(Conf_APIKey)));
    if (FaSongZuZhiBiaoShi())
        q.headers.append(Header("OpenAI-Organization", headerValue(Conf_OrganID)));
    q.headers.append(Header("Accept-Charset", "UTF-8"));
    q.headers.append(Header("Accept-Encoding", "UTF-8"));
    q.headers.append(Header("Accept-Language", "us-EN"));
    q.secretHeaders = {"Authorization", "OpenAI-Organization"};
    // GET requests accept TLS 1.2 or later, while the POST requests ask for exactly 1.2.
    q.tls = anQuan(QSsl::TlsV1_2OrLater);
    q.cancel = m_QuXiao;
    const TAIHttpDaAn a = AIHttpZhiXing(q);
    if (!a.answered) {
        outText = a.error;
        return false;
    }
    // Unlike a POST, a GET keeps the body of an error answer: with a status the check rejects, the
    // text is the explanation, a line break and then the body.
    outText = QString::fromUtf8(a.body);
    const QString t = HTTPZhuangTaiShuoMing(a.status, a.reason);
    if (t.isEmpty())
        return true;
    outText = t + QStringLiteral("\r\n") + outText;
    return false;
}

bool TRenGongZhiNeng_FuZhuQi::FuWuCeShi(const QString &inString, QString &outString)
{
    QString out;
    const bool ok = HttpPostJSON(LiaoTianDiZhi(), ShengChengQingQiuJSON(inString), out);
    // The question stands on the first line and the reply or error text follows, whether or not
    // the test succeeded.
    outString = inString + QStringLiteral("\r\n") + JieXiHuiFuJSON(out);
    return ok;
}

// ---- the chat send

bool TRenGongZhiNeng_FuZhuQi::FaSongHuiHuaXiaoXi(const QString &content)
{
    auto ctx = std::make_shared<SendContext>();
    ctx->address = LiaoTianDiZhi();
    ctx->sendId = ++g_sendCounter;

    _AI_Chat_Item rec;
    rec.AI_Vendor = BiaoShi();
    rec.AI_Vendor_Name = MingCheng();
    rec.SendTime = QDateTime::currentDateTime();
    rec.SendString = content;
    rec.SendId = ctx->sendId;
    // A worker holds this lock during its request, so waiting here could freeze the caller that
    // long. On false nothing was recorded or sent, and the caller may try again later.
    if (!g_AI_Chat_List.Lock.tryLock())
        return false;
    // The record must be in the list before the thread starts, since a worker that does not find
    // its SendId gives up.
    g_AI_Chat_List.Items.append(rec);
    g_AI_Chat_List.Lock.unlock();

    ctx->request = postRequest(ctx->address, Conf_APIKey, FaSongZuZhiBiaoShi(), Conf_OrganID,
                               ShengChengQingQiuJSON(content), anQuan(QSsl::TlsV1_2));
    // the worker must not use this object: it is freed when the send returns
    ctx->hook = ZhuangTaiGouZi();
    // Counted before the start, so DengDaiXianChengJieShu cannot see 0 for a thread that is just
    // being launched.
    ++g_workers;
    QThread *t = QThread::create([ctx] {
        runWorker(*ctx);
        --g_workers;
    });
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
    return true;
}

std::function<QString(int, const QString &)> TRenGongZhiNeng_FuZhuQi::ZhuangTaiGouZi() const
{
    // Captures nothing, so it stays valid after the vendor object is gone; a replacement must keep
    // to that. Only 200 counts as success, other 2xx codes do not.
    return [](int code, const QString &statusText) { return code == 200 ? QString() : statusText; };
}

bool TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (g_workers.load() > 0 && timer.elapsed() < ms) {
        // Events are processed while waiting, so slots and timers of the calling thread can run
        // inside this call and must not rely on it having finished.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // processEvents does not carry out deferred deletions by itself, so finished thread objects
    // waiting on deleteLater are freed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // True when no worker is left, false when the time ran out first. With ms at 0 it does not
    // wait and only reports.
    return g_workers.load() == 0;
}
