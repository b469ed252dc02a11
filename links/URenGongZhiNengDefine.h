#pragma once
// The AI assistant's providers, its chat list and the request routines they share.
//
// One provider object holds the configuration of one chat service (read from the local
// settings, API key sealed there) and lives for one operation. A chat question is single-turn:
// the provider builds the request body, appends a record to g_AI_Chat_List and hands the
// exchange to a worker thread, which holds the list's lock for the whole exchange and stores
// the answer (or the failure text) in the record of its own send. The GUI thread only ever
// tries the lock, so a slow service never freezes a window.
//
// Nothing here writes a question, an answer or a key to a log or a file.

#include "URenGongZhiNengHttp.h"
#include "core/UGlo_Object.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// One question and its answer.
struct _AI_Chat_Item {
    bool IsDisplayed = false;
    bool IsFinished = false;
    QString AI_Vendor;
    QString AI_Vendor_Name;
    QDateTime SendTime;
    QDateTime ResponseTime; // invalid until the answer is stored
    QString SendString;
    QString ResponseString;
    quint64 SendId = 0; // the send that appended it; its worker answers only this record
};

// The process-wide conversation: records in sending order and the one lock guarding them.
struct TAIChatList {
    QMutex Lock;
    QList<_AI_Chat_Item> Items;
};
// Lives from program start to program end (never freed, so a worker still waiting for a slow
// service at exit never touches a destroyed list).
extern TAIChatList &g_AI_Chat_List;

// The ordered list of providers: key and display name.
using TAIFuWuShangLieBiao = QList<QPair<QString, QString>>;

class TRenGongZhiNeng_FuZhuQi : public GLO_Object_JiLei {
public:
    QString Conf_BaseURL;
    QString Conf_APIKey;
    QString Conf_MaxToken;
    QString Conf_Model;
    QString Conf_Temperature;
    QString Conf_OrganID;
    QString Conf_BalanceQueryURL;
    QString Conf_ModelsQueryURL;

    // Local setting holding a PEM file of further certificate authorities the AI services'
    // certificates may be signed by (a clinic's own proxy, the tests' CA).
    static constexpr int KeyCAFile = 601;
    // The provider key of the workstation's default provider.
    static constexpr int KeyMoRenFuWuShang = 600;

    ~TRenGongZhiNeng_FuZhuQi() override;

    virtual QString BiaoShi() const = 0;   // the provider key
    virtual QString MingCheng() const = 0; // its display name

    // Reads this provider's settings (trimmed; the API key unsealed) / writes them.
    virtual void DuQuPeiZhi();
    virtual void BaoCunPeiZhi();
    // Synchronous test: asks `inString` at the chat address; `outString` = the question, CR LF
    // and the parsed answer (or the failure text). The chat list is not used.
    virtual bool FuWuCeShi(const QString &inString, QString &outString);
    // Queues one question for a worker thread. False (and nothing changed) while a worker holds
    // the chat list.
    virtual bool FaSongHuiHuaXiaoXi(const QString &content);

    // Exact key match (case matters, no trimming); null for any other text.
    static std::unique_ptr<TRenGongZhiNeng_FuZhuQi> GouZaoAIDuiXiang(const QString &changshangbiaoshi);
    // Empties `_dict` and fills the four providers in the order DeepSeek, OpenAI, Doubao, TongYong.
    static void KeYongFuWuShangLieBiao(TAIFuWuShangLieBiao *_dict);

    // The answer in a chat reply: the first "assistant" message's content and CR LF; the text
    // unchanged when it is not such a reply (failure texts and error bodies pass through).
    static QString JieXiHuiFuJSON(const QString &text);
    // The request body of one question (UTF-8 compact JSON, members in the service's order).
    virtual QByteArray ShengChengQingQiuJSON(const QString &question) const;
    // The text a status gives, empty for none.
    QString HTTPZhuangTaiShuoMing(int code, const QString &statusText) const { return ZhuangTaiGouZi()(code, statusText); }
    // The same as a function a worker can keep after the provider is freed.
    virtual std::function<QString(int, const QString &)> ZhuangTaiGouZi() const;
    // The POST and GET of the services, with their result and out text.
    bool HttpPostJSON(const QString &address, const QByteArray &body, QString &outText) const;
    bool HttpGetJSON(const QString &address, QString &outText) const;

    // Max tokens and temperature as sent: 2048 and 1 for texts that are not numbers.
    static int MaxTokenZhi(const QString &text);
    static QString TemperatureZhi(const QString &text);

    // The model-list text made from a GET's out text: the headline, "object" and every model of
    // "data" (with its "permission" when `withPermission`); the out text unchanged when it is
    // not such a list.
    static QString MoXingLieBiaoWenBen(const QString &getText, const QString &headline, bool withPermission);
    // A JSON value as text: strings as they are, numbers and Booleans written out, the rest empty.
    static QString JsonZhiWenBen(const QJsonValue &v);

    // The chat address used: Conf_BaseURL, or the provider's default.
    QString LiaoTianDiZhi() const;

    // A flag the GUI sets to give up a synchronous test or query.
    void SheZhiQuXiao(const std::atomic_bool *flag) { m_QuXiao = flag; }

    // Waits up to `ms` for every chat worker to end; true when none is left. For the end of the
    // program and for tests.
    static bool DengDaiXianChengJieShu(int ms);
    // Called by every worker before it takes the list's lock; tests use it to hold workers back.
    static std::function<void()> &XianChengKaiShiGouZi();

protected:
    struct PeiZhiJian { // settings keys of one provider, 0 where it has no such field
        int baseUrl, apiKey, model, maxToken, temperature, balanceUrl, organId, modelsUrl;
    };
    virtual PeiZhiJian PeiZhiJianBiao() const = 0;
    virtual QString MoRenLiaoTianDiZhi() const = 0;
    virtual bool FaSongZuZhiBiaoShi() const { return false; } // "OpenAI-Organization" header

    // The common list of request members up to "temperature"/"top_p" and the messages.
    QByteArray TongYongQingQiuJSON(const QString &question) const;
    static QByteArray JsonText(const QString &s);
    static QByteArray XiaoXiLieBiao(const QString &question);

private:
    QSslConfiguration anQuan(QSsl::SslProtocol protocol) const;
    const std::atomic_bool *m_QuXiao = nullptr;
};
