// The AI providers and their request client: bodies, status texts, reply parsing, the model
// list and balance texts, and what really goes over HTTPS to the fake service.
#include "core/UIniCfgDataModule.h"
#include "links/URenGongZhiNengDefine.h"
#include "links/URenGongZhiNeng_DeepSeek.h"
#include "links/URenGongZhiNeng_OpenAI.h"
#include "links/URenGongZhiNengHttp.h"
#include "tests/support/FakeAIService.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using testsupport::FakeAIService;
using Provider = std::unique_ptr<TRenGongZhiNeng_FuZhuQi>;

namespace {

// Holds quotes and Chinese text, so the expected bodies also pin down JSON escaping and UTF-8
// encoding.
const QString kQ = QStringLiteral("头痛\"三天\"?");

// The exact bytes expected from the OpenAI, Doubao and general providers. The tests compare byte
// for byte, so member order and spacing count too. The numbers are passed as text and inserted
// without quotes, which makes them JSON numbers.
QByteArray commonBody(const char *model, const char *maxTokens, const char *temperature)
{
    return QByteArray("{\"model\":\"") + model + "\",\"frequency_penalty\":0,\"max_tokens\":" + maxTokens
        + ",\"presence_penalty\":0,\"stop\":null,\"stream\":false,\"logit_bias\":null,\"temperature\":" + temperature
        + ",\"top_p\":1,\"messages\":[{\"content\":\"You are a helpful assistant\",\"role\":\"system\"},"
          "{\"content\":\"头痛\\\"三天\\\"?\",\"role\":\"user\"}]}";
}

// The DeepSeek variant has no logit_bias, but adds stream_options, the tool and logprobs members
// and response_format. As in commonBody, the order of the members is part of the expectation.
QByteArray deepSeekBody(const char *model, const char *maxTokens, const char *temperature)
{
    return QByteArray("{\"model\":\"") + model + "\",\"frequency_penalty\":0,\"max_tokens\":" + maxTokens
        + ",\"presence_penalty\":0,\"stop\":null,\"stream\":false,\"stream_options\":null,\"temperature\":"
        + temperature
        + ",\"top_p\":1,\"tools\":null,\"tool_choice\":\"none\",\"logprobs\":false,\"top_logprobs\":null,"
          "\"response_format\":{\"type\":\"text\"},\"messages\":[{\"content\":\"You are a helpful assistant\","
          "\"role\":\"system\"},{\"content\":\"头痛\\\"三天\\\"?\",\"role\":\"user\"}]}";
}

// The key must be one the factory knows, because the result is used without a null check. The
// default API key contains Chinese characters, so the header tests also cover its UTF-8 encoding.
// Token limit and temperature are left unset, which gives 2048 and 1 in the request body.
Provider make(const QString &key, const QString &url, const QString &apiKey = QStringLiteral("sk-测试-key"))
{
    Provider p = TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(key);
    p->Conf_BaseURL = url;
    p->Conf_APIKey = apiKey;
    p->Conf_Model = QStringLiteral("m1");
    return p;
}

// A service on loopback that answers every request with "200 OK" and then a body that does
// not end: as fast as the client takes it, or a few bytes at a time. It stops by itself only
// after `limit` bytes, so a client without limits gets an answer instead of hanging the test.
class StreamingPeer : public QObject {
public:
    enum class Pace { Flood, Trickle };
    StreamingPeer(Pace pace, qint64 limit) : m_pace(pace), m_limit(limit)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes sockets
            // until none is left.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // The socket would otherwise belong to the server; here the peer itself owns it.
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { started(s); });
                // Each time the socket has passed some bytes on, feed tops up its buffer. This is
                // what keeps a flood going without a loop that blocks the event loop.
                connect(s, &QTcpSocket::bytesWritten, this, [this, s] { feed(s); });
                connect(s, &QTcpSocket::disconnected, this, [this] {
                    m_trickle.stop();
                    ++m_closed;
                });
            }
        });
        // Port 0 lets the system choose a free port, which url() then reads back, so parallel test
        // runs do not collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        // With 16 bytes per tick the trickle runs at about 800 bytes a second. A limit of 16 KiB
        // therefore takes 1024 ticks, or roughly 20 seconds.
        m_trickle.setInterval(20);
        // Each tick does one of three things: it stops the timer when the connection is gone,
        // sends the next 16 spaces while the limit is not reached, or closes the connection to end
        // the body.
        connect(&m_trickle, &QTimer::timeout, this, [this] {
            if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
                m_trickle.stop();
            else if (m_sent < m_limit)
                write(m_socket, QByteArray(16, ' '));
            else
                m_socket->disconnectFromHost();
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/chat").arg(m_server.serverPort()); }
    // Counts body bytes handed to the socket, not bytes the client has read. What still waits in
    // buffers is included, so the tests compare it with generous bounds; the response head is not
    // counted.
    qint64 sent() const { return m_sent; }
    // Connections that ended (by either side).
    int closed() const { return m_closed; }

private:
    // Runs on every readyRead, and a request may arrive in several pieces. The input is thrown
    // away each time, but only the first piece starts the answer, because m_socket is set from
    // then on. A second connection gets no answer for the same reason.
    void started(QTcpSocket *s)
    {
        s->readAll();
        if (m_socket)
            return;
        m_socket = s;
        // There is no Content-Length, so the client cannot know the size beforehand and the body
        // ends only when the connection closes. The opened array is followed by spaces alone, so
        // the text never becomes complete JSON.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"choices\":[");
        if (m_pace == Pace::Trickle)
            m_trickle.start();
        else
            feed(s);
    }
    void feed(QTcpSocket *s)
    {
        // Does nothing for a trickle, whose bytes come from the timer, nor for a socket other than
        // the one being answered.
        if (m_pace != Pace::Flood || s != m_socket || s->state() != QAbstractSocket::ConnectedState)
            return;
        // Adds pieces of 64 KiB only while less than 1 MiB waits in the socket. The peer shares
        // the process with the client, so buffering all 256 MiB at once would spoil the memory
        // measurement in anEndlessAnswerIsCut.
        while (s->bytesToWrite() < 1024 * 1024 && m_sent < m_limit)
            write(s, QByteArray(64 * 1024, ' '));
        // Once the limit is reached and the buffer is empty, closing the connection marks the end
        // of the body for the client.
        if (m_sent >= m_limit && s->bytesToWrite() == 0)
            s->disconnectFromHost();
    }
    void write(QTcpSocket *s, const QByteArray &bytes)
    {
        s->write(bytes);
        m_sent += bytes.size();
    }

    Pace m_pace;
    qint64 m_limit;
    QTcpServer m_server;
    QTimer m_trickle;
    // A QPointer becomes null when the socket is deleted, so the timer handler can test it before
    // use.
    QPointer<QTcpSocket> m_socket;
    qint64 m_sent = 0;
    int m_closed = 0;
};

// The peak resident memory of this process so far.
qint64 peakResidentBytes()
{
    // Reads the high-water mark that Linux keeps for the process. Where the file or the line is
    // missing the result is -1, and the caller's check for a positive value then fails the test.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   2048 kB" loses its six-character label and the blanks, the first
    // word 2048 is taken, and times 1024 this gives 2097152 bytes.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace

class TestAIProviders : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<TIniCfgDataModule> m_ini;

private slots:
    void initTestCase()
    {
        m_ini = std::make_unique<TIniCfgDataModule>(nullptr, m_dir.path(), m_dir.path());
        IniCfgDataModule = m_ini.get();
    }
    void cleanupTestCase()
    {
        // The global pointer is cleared before its target is destroyed, so nothing can reach a
        // deleted module through it.
        IniCfgDataModule = nullptr;
        m_ini.reset();
    }

    void factoryAndList()
    {
        // Keys are matched exactly: another case, an empty key or a leading blank gives a null
        // pointer and not some default provider.
        QVERIFY(!TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(QStringLiteral("deepseek")));
        QVERIFY(!TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(QString()));
        QVERIFY(!TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(QStringLiteral(" OpenAI")));
        // The list starts with a foreign entry. A size of 4 afterwards, with DeepSeek in first
        // place, shows that the call replaces the contents and does not append to them.
        TAIFuWuShangLieBiao list{{QStringLiteral("x"), QStringLiteral("y")}};
        TRenGongZhiNeng_FuZhuQi::KeYongFuWuShangLieBiao(&list);
        QCOMPARE(list.size(), 4);
        const QStringList keys{QStringLiteral("DeepSeek"), QStringLiteral("OpenAI"), QStringLiteral("Doubao"),
                               QStringLiteral("TongYong")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(list[i].first, keys[i]);
            // Every listed key must be accepted by the factory, and the object it builds must
            // report the same key and display name as the list.
            const Provider p = TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(keys[i]);
            QVERIFY(p);
            QCOMPARE(p->BiaoShi(), keys[i]);
            QCOMPARE(p->MingCheng(), list[i].second);
        }
        TRenGongZhiNeng_FuZhuQi::KeYongFuWuShangLieBiao(nullptr); // no dictionary: nothing happens
    }

    // Token limit and temperature are free text in the settings. Each falls back on its own when
    // it cannot be read as a number: 2048 for the limit and 1 for the temperature.
    void body_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("maxTokens");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("openai numbers") << "OpenAI" << "gpt" << "1024" << "0.8" << commonBody("gpt", "1024", "0.8");
        QTest::newRow("doubao empty") << "Doubao" << "" << "" << "" << commonBody("", "2048", "1");
        QTest::newRow("general garbage") << "TongYong" << "m" << "abc" << "warm" << commonBody("m", "2048", "1");
        // The limit has to be a whole number, so "12.5" becomes 2048, while the valid temperature
        // "2" in the same row is kept.
        QTest::newRow("general not an integer") << "TongYong" << "m" << "12.5" << "2" << commonBody("m", "2048", "2");
        // Blanks around a number are accepted: " 512 " goes out as 512.
        QTest::newRow("deepseek numbers") << "DeepSeek" << "deepseek-chat" << " 512 " << "1.3"
                                          << deepSeekBody("deepseek-chat", "512", "1.3");
        QTest::newRow("deepseek garbage") << "DeepSeek" << "" << "x" << "" << deepSeekBody("", "2048", "1");
    }
    void body()
    {
        QFETCH(QString, provider);
        QFETCH(QString, model);
        QFETCH(QString, maxTokens);
        QFETCH(QString, temperature);
        QFETCH(QByteArray, expected);
        const Provider p = TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(provider);
        p->Conf_Model = model;
        p->Conf_MaxToken = maxTokens;
        p->Conf_Temperature = temperature;
        const QByteArray body = p->ShengChengQingQiuJSON(kQ);
        QCOMPARE(body, expected);
        // Equal bytes alone would also pass if the expected text itself were malformed, so the
        // body is parsed as JSON too.
        QJsonParseError err;
        QJsonDocument::fromJson(body, &err);
        QCOMPARE(err.error, QJsonParseError::NoError);
    }

    // An empty result means that the status is not treated as an error. The common providers
    // return the passed text for any tested code other than 200, even for 201, while DeepSeek uses
    // its own table of texts.
    void statusHook_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("openai 200") << "OpenAI" << 200 << "";
        QTest::newRow("openai 201") << "OpenAI" << 201 << "传入的状态";
        QTest::newRow("doubao 404") << "Doubao" << 404 << "传入的状态";
        QTest::newRow("general 302") << "TongYong" << 302 << "传入的状态";
        QTest::newRow("deepseek 200") << "DeepSeek" << 200 << "";
        // DeepSeek gives no text for 404, so the caller does not see a failure. getQueries relies
        // on this when a missing model list still returns true.
        QTest::newRow("deepseek 404") << "DeepSeek" << 404 << "";
        QTest::newRow("deepseek 400") << "DeepSeek" << 400 << "400 - 格式错误\t原因：请求体格式错误";
        QTest::newRow("deepseek 401") << "DeepSeek" << 401 << "401 - 认证失败\t原因：API key 错误，认证失败";
        QTest::newRow("deepseek 402") << "DeepSeek" << 402 << "402 - 余额不足\t原因：账号余额不足";
        QTest::newRow("deepseek 422") << "DeepSeek" << 422 << "422 - 参数错误\t原因：请求体参数错误";
        QTest::newRow("deepseek 429") << "DeepSeek" << 429
                                       << "429 - 请求速率达到上限\t原因：请求速率（TPM 或 RPM）达到上限";
        QTest::newRow("deepseek 500") << "DeepSeek" << 500 << "500 - 服务器故障\t原因：服务器内部故障";
        QTest::newRow("deepseek 503") << "DeepSeek" << 503 << "503 - 服务器繁忙\t原因：服务器负载过高";
    }
    void statusHook()
    {
        QFETCH(QString, provider);
        QFETCH(int, code);
        QFETCH(QString, expected);
        const Provider p = TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(provider);
        QCOMPARE(p->HTTPZhuangTaiShuoMing(code, QStringLiteral("传入的状态")), expected);
    }

    // Three kinds of result are covered: the content of the first assistant message plus CR LF, an
    // empty text when the messages are well formed but none is from the assistant, and the
    // unchanged input when the structure does not fit. The last one lets error texts pass through
    // the parser.
    void replyParser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("assistant after user")
            << R"({"choices":[{"message":{"role":"user","content":"q"}},{"message":{"role":"assistant","content":"答"}}]})"
            << "答\r\n";
        // Parsing stops at the first assistant message, so the second one is left out.
        QTest::newRow("two assistants")
            << R"({"choices":[{"message":{"role":"assistant","content":"一"}},{"message":{"role":"assistant","content":"二"}}]})"
            << "一\r\n";
        QTest::newRow("no assistant") << R"({"choices":[{"message":{"role":"user","content":"q"}}]})" << "";
        QTest::newRow("no choices") << R"({"error":"x"})" << R"({"error":"x"})";
        QTest::newRow("choices not an array") << R"({"choices":{}})" << R"({"choices":{}})";
        QTest::newRow("not json") << "HTTP/1.1 401 Unauthorized" << "HTTP/1.1 401 Unauthorized";
        QTest::newRow("json array") << "[1]" << "[1]";
        // A missing member is not the same as a missing assistant: the whole input comes back, so
        // the user still sees what the service sent.
        QTest::newRow("message missing") << R"({"choices":[{"text":"x"}]})" << R"({"choices":[{"text":"x"}]})";
        QTest::newRow("role missing") << R"({"choices":[{"message":{"content":"x"}}]})"
                                      << R"({"choices":[{"message":{"content":"x"}}]})";
        QTest::newRow("content missing") << R"({"choices":[{"message":{"role":"assistant"}}]})"
                                         << R"({"choices":[{"message":{"role":"assistant"}}]})";
    }
    void replyParser()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TRenGongZhiNeng_FuZhuQi::JieXiHuiFuJSON(text), expected);
    }

    // A list that fits becomes a headline, the object type and one numbered block per model. If a
    // required member is missing anywhere, the input is returned as it was, with no headline and
    // no partial list.
    void modelListText_data()
    {
        QTest::addColumn<bool>("openAI");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString ds = QStringLiteral("以下信息由DeepSeek官方按照你的APIKey返回的可用模型列表");
        const QString oa = QStringLiteral("以下信息由OpenAI官方按照你的APIKey返回的可用模型列表");
        QTest::newRow("deepseek two")
            << false
            << R"({"object":"list","data":[{"id":"deepseek-chat","object":"model","owned_by":"deepseek"},{"id":"deepseek-reasoner","object":"model","owned_by":"deepseek"}]})"
            << ds + "\r\n\r\nobject:list\r\n\r\n----1----\r\n模型的标识符:deepseek-chat\r\n对象的类型:model\r\n拥有该模型的组织:deepseek"
                    "\r\n\r\n----2----\r\n模型的标识符:deepseek-reasoner\r\n对象的类型:model\r\n拥有该模型的组织:deepseek";
        // The permission line appears only in the OpenAI form. A string is shown as it is, while
        // an array gives an empty value after the label, as in the second block.
        QTest::newRow("openai permission")
            << true << R"({"object":"list","data":[{"id":"gpt","object":"model","owned_by":"openai","permission":"p1"},{"id":"g2","object":"model","owned_by":"o","permission":[]}]})"
            << oa + "\r\n\r\nobject:list\r\n\r\n----1----\r\n模型的标识符:gpt\r\n对象的类型:model\r\n拥有该模型的组织:openai\r\n许可信息:p1"
                    "\r\n\r\n----2----\r\n模型的标识符:g2\r\n对象的类型:model\r\n拥有该模型的组织:o\r\n许可信息:";
        // With the OpenAI form the permission member is required, so the same entry that DeepSeek
        // would accept is returned as raw text.
        QTest::newRow("openai without permission")
            << true << R"({"object":"list","data":[{"id":"gpt","object":"model","owned_by":"openai"}]})"
            << R"({"object":"list","data":[{"id":"gpt","object":"model","owned_by":"openai"}]})";
        // An empty array is a valid list: the headline and object type remain, and no block
        // follows.
        QTest::newRow("empty data") << false << R"({"object":"list","data":[]})" << ds + "\r\n\r\nobject:list";
        QTest::newRow("no object") << false << R"({"data":[]})" << R"({"data":[]})";
        QTest::newRow("owned_by missing") << false << R"({"object":"list","data":[{"id":"a","object":"model"}]})"
                                          << R"({"object":"list","data":[{"id":"a","object":"model"}]})";
        QTest::newRow("error text") << false << "401 - 认证失败\r\n{}" << "401 - 认证失败\r\n{}";
    }
    void modelListText()
    {
        QFETCH(bool, openAI);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The headline is handed in by the caller, so one function serves both providers; the flag
        // only decides whether the permission member is expected.
        const QString headline = openAI ? QStringLiteral("以下信息由OpenAI官方按照你的APIKey返回的可用模型列表")
                                        : QStringLiteral("以下信息由DeepSeek官方按照你的APIKey返回的可用模型列表");
        QCOMPARE(TRenGongZhiNeng_FuZhuQi::MoXingLieBiaoWenBen(text, headline, openAI), expected);
    }

    // Follows the same rule as the model list: either the complete formatted text, or the input
    // unchanged when a member is missing or has the wrong type.
    void balanceText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("以下信息由DeepSeek官方按照你的APIKey返回的余额查询结果\r\n\r\n当前账户是否有余额可供 API 调用:");
        QTest::newRow("one currency")
            << R"({"is_available":true,"balance_infos":[{"currency":"CNY","total_balance":"110.00","granted_balance":"10.00","topped_up_balance":"100.00"}]})"
            << head + "是\r\n\r\n----1----\r\n币种:CNY\r\n总的可用余额:110.00\r\n未过期的赠送金额:10.00\r\n充值余额:100.00";
        QTest::newRow("no balance") << R"({"is_available":false,"balance_infos":[]})" << head + "否";
        // The string "true" is not a JSON boolean, so it is not taken as a yes and the input comes
        // back unchanged.
        QTest::newRow("availability not boolean") << R"({"is_available":"true","balance_infos":[]})"
                                                  << R"({"is_available":"true","balance_infos":[]})";
        QTest::newRow("infos missing") << R"({"is_available":true})" << R"({"is_available":true})";
        // One incomplete currency entry is enough to give up the formatting of the whole answer.
        QTest::newRow("member missing")
            << R"({"is_available":true,"balance_infos":[{"currency":"CNY"}]})"
            << R"({"is_available":true,"balance_infos":[{"currency":"CNY"}]})";
        QTest::newRow("not json") << "无法连接" << "无法连接";
    }
    void balanceText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TDeepSeek_FuZhuQi::YuEWenBen(text), expected);
    }

    // ---- against the fake service

    void postHeadersAndBody()
    {
        FakeAIService ai;
        // The service uses its own certificate authority, so trust must be called before the first
        // request, or the client refuses the connection as in untrustedCertificateSendsNothing.
        ai.trust(*m_ini);
        ai.setAnswer(QStringLiteral("/v1/chat"), FakeAIService::chatReply(QStringLiteral("你好,我是助手")));
        Provider p = make(QStringLiteral("OpenAI"), ai.url(QStringLiteral("/v1/chat")));
        p->Conf_MaxToken = QStringLiteral("100");
        QString out;
        QVERIFY(p->FuWuCeShi(kQ, out));
        // The result text begins with the question and CR LF, followed by the parsed answer, which
        // ends with its own CR LF.
        QCOMPARE(out, kQ + QStringLiteral("\r\n你好,我是助手\r\n"));
        QCOMPARE(ai.journal().size(), 1);
        const FakeAIService::Request &r = ai.journal().first();
        QCOMPARE(r.method, QByteArray("POST"));
        // Only the token limit was set to 100; the temperature was left unset and goes out as 1.
        QCOMPARE(r.body, commonBody("m1", "100", "1"));
        QCOMPARE(r.header("Authorization"), QStringLiteral("Bearer sk-测试-key").toUtf8());
        QVERIFY(r.hasHeader("OpenAI-Organization")); // sent also when empty
        QCOMPARE(r.header("OpenAI-Organization"), QByteArray());
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json;charset=UTF-8"));
        QCOMPARE(r.header("Accept-Charset"), QByteArray("UTF-8"));
        QCOMPARE(r.header("Accept-Encoding"), QByteArray("UTF-8"));
        QCOMPARE(r.header("Accept-Language"), QByteArray("UTF-8"));
        QCOMPARE(r.header("User-Agent"), QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)"));
        QCOMPARE(r.header("Connection").toLower(), QByteArray("keep-alive"));
        // our headers leave in the order they are listed
        QStringList order;
        for (const auto &h : r.headers)
            order.append(QString::fromLatin1(h.first));
        const QStringList ours{"Authorization", "OpenAI-Organization", "Content-Type", "Accept", "Accept-Charset",
                               "Accept-Encoding", "Accept-Language", "User-Agent"};
        // Positions must strictly increase, while other headers may stand in between. Starting at
        // -1 also catches a missing header, since indexOf returns -1 and that is not greater than
        // the last position.
        int last = -1;
        for (const QString &h : ours) {
            const int at = order.indexOf(h);
            QVERIFY2(at > last, qPrintable(order.join(u',')));
            last = at;
        }

        // the general provider sends no organisation header; DeepSeek its own body
        Provider g = make(QStringLiteral("TongYong"), ai.url(QStringLiteral("/v1/chat")));
        QVERIFY(g->FuWuCeShi(kQ, out));
        QVERIFY(!ai.journal().last().hasHeader("OpenAI-Organization"));
        QCOMPARE(ai.journal().last().body, commonBody("m1", "2048", "1"));
    }

    // Only status 200 counts as success, whatever its body looks like. On failure the answer
    // begins with the status line, and the 201 row shows the body following it after CR LF, unlike
    // the 4xx rows.
    void postOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("answer");
        QTest::newRow("200") << 200 << QByteArray("OK")
                             << QByteArray(R"({"choices":[{"message":{"role":"assistant","content":"好"}}]})") << true
                             << "好\r\n";
        QTest::newRow("401") << 401 << QByteArray("Unauthorized") << QByteArray("{\"error\":\"bad key\"}") << false
                             << "HTTP/1.1 401 Unauthorized";
        QTest::newRow("402") << 402 << QByteArray("Payment Required") << QByteArray("{}") << false
                             << "HTTP/1.1 402 Payment Required";
        QTest::newRow("404") << 404 << QByteArray("Not Found") << QByteArray("nothing") << false
                             << "HTTP/1.1 404 Not Found";
        // A 200 whose body is not JSON is still a success, and the page text reaches the user
        // unchanged through the parser.
        QTest::newRow("not json") << 200 << QByteArray("OK") << QByteArray("<html>维护中</html>") << true
                                  << "<html>维护中</html>";
        QTest::newRow("201 general") << 201 << QByteArray("Created") << QByteArray("{}") << false
                                     << "HTTP/1.1 201 Created\r\n{}";
    }
    void postOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, body);
        QFETCH(bool, result);
        QFETCH(QString, answer);
        FakeAIService ai;
        ai.trust(*m_ini);
        FakeAIService::Answer a;
        a.status = status;
        a.reason = reason;
        a.body = body;
        ai.setAnswer(QStringLiteral("/chat"), a);
        Provider p = make(QStringLiteral("TongYong"), ai.url(QStringLiteral("/chat")));
        QString out;
        QCOMPARE(p->FuWuCeShi(QStringLiteral("问"), out), result);
        QCOMPARE(out, QStringLiteral("问\r\n") + answer);
        // Holds for every row: the API key must not turn up in a text shown to the user.
        QVERIFY(!out.contains(QStringLiteral("sk-测试-key")));
    }

    void postFailuresBeforeAnswer()
    {
        QString out;
        // no address at all: the configuration text, nothing sent
        Provider g = make(QStringLiteral("TongYong"), QString());
        QVERIFY(!g->FuWuCeShi(QStringLiteral("问"), out));
        QCOMPARE(out, QStringLiteral("问\r\n配置错误,无法连接AI服务.请先进入AI服务连接配置,设置好服务商连接地址,APIKey等信息"));

        FakeAIService ai;
        ai.trust(*m_ini);
        ai.setAnswer(QStringLiteral("/chat"), FakeAIService::chatReply(QStringLiteral("x")));
        // an address that is not https is refused before anything is sent
        Provider plain = make(QStringLiteral("TongYong"), ai.url(QStringLiteral("/chat")).replace("https:", "http:"));
        QVERIFY(!plain->FuWuCeShi(QStringLiteral("问"), out));
        QVERIFY2(out.contains(QStringLiteral("https")), qPrintable(out));
        // Counts connections and not requests, so it shows that the address was refused before any
        // contact with the service.
        QCOMPARE(ai.connectionCount(), 0);

        // a time-out: the request is sent, and the answer does not come within this test, so
        // only the read wait running out can end the call
        FakeAIService::Answer slow = FakeAIService::chatReply(QStringLiteral("迟到"));
        slow.delayMs = 10 * 60 * 1000;
        ai.setAnswer(QStringLiteral("/slow"), slow);
        Provider s = make(QStringLiteral("TongYong"), ai.url(QStringLiteral("/slow")));
        // The wait is a global setting shared by all tests. It is put back directly after the call
        // and before the checks, because a failing QVERIFY leaves the function at once.
        const int readMs = TAIHttpShiXian::readMs();
        TAIHttpShiXian::readMs() = 1500;
        const bool answered = s->FuWuCeShi(QStringLiteral("问"), out);
        TAIHttpShiXian::readMs() = readMs;
        QVERIFY(!answered);
        QVERIFY2(out.contains(QStringLiteral("响应超时(1500毫秒)")), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("迟到")));
        // The journal holds the slow request alone, which confirms that the earlier http attempt
        // left no trace and that the timed-out request was not repeated.
        QCOMPARE(ai.journal().size(), 1);
        QCOMPARE(ai.journal().first().path, QStringLiteral("/slow"));
    }

    // A service that never stops sending: the answer is cut at its cap, a slow endless one at
    // the total time, and either way the call ends with a Chinese text and no answer.
    void anEndlessAnswerIsCut()
    {
        // The request client is called directly here, without a provider. The streaming peer
        // speaks plain HTTP, so the https rule has to be switched off for this request.
        TAIHttpQingQiu q;
        q.httpsOnly = false;
        q.body = "{}";
        q.service = QStringLiteral("AI服务");
        {
            // 256 MiB on offer; the answer may hold 4 MiB
            StreamingPeer peer(StreamingPeer::Pace::Flood, 256LL * 1024 * 1024);
            q.url = QUrl(peer.url());
            // The mark never falls during the life of the process, so the difference taken later
            // shows only growth beyond the earlier peak.
            const qint64 peakBefore = peakResidentBytes();
            QVERIFY(peakBefore > 0);
            const TAIHttpDaAn a = AIHttpZhiXing(q);
            QVERIFY2(!a.answered, qPrintable(QStringLiteral("%1 bytes taken").arg(a.body.size())));
            QVERIFY(a.body.isEmpty());
            // The address in the text ends with a port that changes on each run, so only the part
            // before it is compared.
            QVERIFY2(a.error.startsWith(QStringLiteral("AI服务的响应过大(超过4 MB),已停止接收: http://127.0.0.1:")),
                     qPrintable(a.error));
            // the client hung up long before the peer ran out, and never held much
            QTRY_COMPARE_WITH_TIMEOUT(peer.closed(), 1, 30000);
            // The bound is far above the 4 MiB cap because bytes already waiting in socket buffers
            // count as sent. It is still only half of what was on offer, so a client that read
            // everything would fail.
            QVERIFY2(peer.sent() < 128LL * 1024 * 1024, qPrintable(QString::number(peer.sent())));
            const qint64 grown = peakResidentBytes() - peakBefore;
            QVERIFY2(grown < 64LL * 1024 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 bytes").arg(grown)));
        }
        {
            // a few bytes every 20 ms keep the read wait alive; only the total time ends it
            // (the peer ends after 16 KiB, some twenty seconds, if the client does not)
            StreamingPeer peer(StreamingPeer::Pace::Trickle, 16 * 1024);
            q.url = QUrl(peer.url());
            const int totalMs = TAIHttpShiXian::totalMs();
            // In 1500 ms the peer sends about 75 pieces of 16 bytes, some 1200 bytes in all. That
            // is far below both the size cap and the peer's own limit, so neither of them can end
            // the call first.
            TAIHttpShiXian::totalMs() = 1500;
            const TAIHttpDaAn a = AIHttpZhiXing(q);
            // Restored before the checks, so a failing one cannot leave the short limit to later
            // tests.
            TAIHttpShiXian::totalMs() = totalMs;
            QVERIFY(!a.answered);
            QVERIFY(a.body.isEmpty());
            QVERIFY2(a.error.startsWith(QStringLiteral("AI服务响应超过总时限(1500毫秒),已停止接收: http://127.0.0.1:")),
                     qPrintable(a.error));
            QTRY_COMPARE_WITH_TIMEOUT(peer.closed(), 1, 30000);
            // Fewer bytes than the limit means that the client closed the connection, not the peer
            // at the end of its stream.
            QVERIFY2(peer.sent() < 16 * 1024, qPrintable(QString::number(peer.sent())));
        }
    }

    void untrustedCertificateSendsNothing()
    {
        FakeAIService ai;
        // The settings module is shared by all tests, so an authority stored by an earlier one has
        // to be removed here. Tests that need a trusted service call trust themselves.
        m_ini->WriteParamEntryString(TRenGongZhiNeng_FuZhuQi::KeyCAFile, QString()); // its CA is not trusted
        ai.setAnswer(QStringLiteral("/chat"), FakeAIService::chatReply(QStringLiteral("x")));
        Provider p = make(QStringLiteral("TongYong"), ai.url(QStringLiteral("/chat")));
        QString out;
        QVERIFY(!p->FuWuCeShi(QStringLiteral("问"), out));
        QVERIFY2(out.contains(QStringLiteral("证书")), qPrintable(out));
        // The handshake fails before the HTTP request is written, so neither the question nor the
        // key reaches the service.
        QVERIFY(ai.journal().isEmpty());
        QVERIFY(!out.contains(QStringLiteral("sk-测试-key")));
    }

    void redirectToAnotherHostDropsTheKey()
    {
        FakeAIService ai;
        // The second service listens on another loopback address, which makes it a different host
        // for the client although it runs in the same process.
        FakeAIService other(ai, QStringLiteral("127.0.0.2"));
        ai.trust(*m_ini);
        other.setAnswer(QStringLiteral("/chat"), FakeAIService::chatReply(QStringLiteral("别处的回答")));
        ai.setAnswer(QStringLiteral("/same"), FakeAIService::chatReply(QStringLiteral("同一主机")));
        FakeAIService::Answer away;
        // A 307 asks the client to repeat the same method and body at the new address, so a POST
        // must not turn into a GET.
        away.status = 307;
        away.reason = "Temporary Redirect";
        away.location = other.url(QStringLiteral("/chat"));
        ai.setAnswer(QStringLiteral("/away"), away);
        FakeAIService::Answer same = away;
        // A relative target stays on the same host, and there the authorisation header is expected
        // to go along.
        same.location = QStringLiteral("/same");
        ai.setAnswer(QStringLiteral("/here"), same);

        Provider p = make(QStringLiteral("OpenAI"), ai.url(QStringLiteral("/here")));
        // An organisation is set so that both headers that identify the account are present before
        // the redirect and can be seen to disappear at the other host.
        p->Conf_OrganID = QStringLiteral("org-1");
        QString out;
        QVERIFY(p->FuWuCeShi(QStringLiteral("问"), out));
        QCOMPARE(out, QStringLiteral("问\r\n同一主机\r\n"));
        QCOMPARE(ai.requestsTo(QStringLiteral("/same")).size(), 1);
        QCOMPARE(ai.requestsTo(QStringLiteral("/same")).first().header("Authorization"),
                 QStringLiteral("Bearer sk-测试-key").toUtf8());

        p->Conf_BaseURL = ai.url(QStringLiteral("/away"));
        QVERIFY(p->FuWuCeShi(QStringLiteral("问"), out));
        QCOMPARE(out, QStringLiteral("问\r\n别处的回答\r\n"));
        QCOMPARE(other.journal().size(), 1);
        const FakeAIService::Request &r = other.journal().first();
        // The answer from the other host is used, but the headers that identify the account must
        // stay behind.
        QVERIFY(!r.hasHeader("Authorization"));
        QVERIFY(!r.hasHeader("OpenAI-Organization"));
        QCOMPARE(r.body, ai.requestsTo(QStringLiteral("/away")).first().body); // 307 keeps the POST
    }

    void getQueries()
    {
        FakeAIService ai;
        ai.trust(*m_ini);
        FakeAIService::Answer models;
        models.body = R"({"object":"list","data":[{"id":"deepseek-chat","object":"model","owned_by":"deepseek"}]})";
        ai.setAnswer(QStringLiteral("/models"), models);
        TDeepSeek_FuZhuQi ds;
        ds.Conf_APIKey = QStringLiteral("k1");
        ds.Conf_ModelsQueryURL = ai.url(QStringLiteral("/models"));
        QString out;
        QVERIFY(ds.KeYongMoXingLieBiao(out));
        QVERIFY2(out.endsWith(QStringLiteral("模型的标识符:deepseek-chat\r\n对象的类型:model\r\n拥有该模型的组织:deepseek")),
                 qPrintable(out));
        const FakeAIService::Request &r = ai.journal().last();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer k1"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
        // The GET queries use their own header set: Accept has no charset, and the language
        // differs from the one sent with a POST.
        QCOMPARE(r.header("Accept-Language"), QByteArray("us-EN"));
        QVERIFY(!r.hasHeader("OpenAI-Organization"));

        // 404 on the DeepSeek model list: True and the body unchanged
        ds.Conf_ModelsQueryURL = ai.url(QStringLiteral("/nothing"));
        QVERIFY(ds.KeYongMoXingLieBiao(out));
        QCOMPARE(out, QStringLiteral("{\"error\":\"no such path\"}"));

        // 402 on the balance: False, the table text, CR LF, the body
        FakeAIService::Answer broke;
        // A status that is in the DeepSeek table makes the call fail, and the body follows the
        // table text so that the user sees the details from the service.
        broke.status = 402;
        broke.reason = "Payment Required";
        broke.body = "{\"error\":\"余额不足\"}";
        ai.setAnswer(QStringLiteral("/balance"), broke);
        ds.Conf_BalanceQueryURL = ai.url(QStringLiteral("/balance"));
        QVERIFY(!ds.YuEChaXun(out));
        QCOMPARE(out, QStringLiteral("402 - 余额不足\t原因：账号余额不足\r\n{\"error\":\"余额不足\"}"));

        FakeAIService::Answer rich;
        rich.body = R"({"is_available":false,"balance_infos":[]})";
        // Replaces the earlier 402 answer for the same path, so the same object now gets a
        // successful reply. A balance that is not available is still a successful query.
        ai.setAnswer(QStringLiteral("/balance"), rich);
        QVERIFY(ds.YuEChaXun(out));
        QVERIFY(out.endsWith(QStringLiteral("当前账户是否有余额可供 API 调用:否")));

        // OpenAI: the organisation header, an error status gives the reason phrase and the body
        TOpenAI_FuZhuQi oa;
        oa.Conf_APIKey = QStringLiteral("k2");
        oa.Conf_OrganID = QStringLiteral("org-9");
        FakeAIService::Answer denied;
        denied.status = 401;
        denied.reason = "Unauthorized";
        denied.body = "{\"error\":\"key\"}";
        ai.setAnswer(QStringLiteral("/v1/models"), denied);
        oa.Conf_ModelsQueryURL = ai.url(QStringLiteral("/v1/models"));
        QVERIFY(!oa.KeYongMoXingLieBiao(out));
        // A failed model query shows only the reason phrase, while a failed chat request shows the
        // full status line, such as "HTTP/1.1 401 Unauthorized".
        QCOMPARE(out, QStringLiteral("Unauthorized\r\n{\"error\":\"key\"}"));
        QCOMPARE(ai.journal().last().header("OpenAI-Organization"), QByteArray("org-9"));
    }

    // Saves with one object and loads with a fresh one, so each equal value must have come through
    // the settings and not from memory.
    void settingsRoundTripSealsTheKey()
    {
        TDeepSeek_FuZhuQi a;
        a.Conf_BaseURL = QStringLiteral("https://ai.example/chat");
        a.Conf_APIKey = QStringLiteral("sk-绝密-123");
        a.Conf_Model = QStringLiteral("deepseek-chat");
        a.Conf_MaxToken = QStringLiteral("1024");
        a.Conf_Temperature = QStringLiteral("0.8");
        a.Conf_BalanceQueryURL = QStringLiteral("https://ai.example/b");
        a.Conf_ModelsQueryURL = QStringLiteral("https://ai.example/m");
        // Set on purpose although DeepSeek does not store it; the loaded object must come back
        // with an empty value.
        a.Conf_OrganID = QStringLiteral("不保存");
        a.BaoCunPeiZhi();
        TDeepSeek_FuZhuQi b;
        b.DuQuPeiZhi();
        QCOMPARE(b.Conf_BaseURL, a.Conf_BaseURL);
        QCOMPARE(b.Conf_APIKey, a.Conf_APIKey);
        QCOMPARE(b.Conf_Model, a.Conf_Model);
        QCOMPARE(b.Conf_MaxToken, a.Conf_MaxToken);
        QCOMPARE(b.Conf_Temperature, a.Conf_Temperature);
        QCOMPARE(b.Conf_BalanceQueryURL, a.Conf_BalanceQueryURL);
        QCOMPARE(b.Conf_ModelsQueryURL, a.Conf_ModelsQueryURL);
        QCOMPARE(b.Conf_OrganID, QString()); // DeepSeek has no organisation
        // The round trip alone would also pass with a key stored in clear, so the settings file is
        // searched for the key's UTF-8 bytes.
        QFile f(m_ini->filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains(QStringLiteral("sk-绝密-123").toUtf8()));
    }
};

QTEST_MAIN(TestAIProviders)
#include "tst_ai_providers.moc"
