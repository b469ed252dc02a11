// The chat list protocol: one exchange at a time under the list's lock, each worker answering
// the record of its own send, and a lock that is always released.
#include "core/UIniCfgDataModule.h"
#include "links/URenGongZhiNengDefine.h"
#include "tests/support/FakeAIService.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeAIService;

namespace {

// Builds the general provider without a model, token or temperature setting, since these tests
// look only at the list. The key is a recognisable text, so timeoutReleasesTheLock can search an
// answer for it.
std::unique_ptr<TRenGongZhiNeng_FuZhuQi> provider(const QString &url)
{
    auto p = TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(QStringLiteral("TongYong"));
    p->Conf_BaseURL = url;
    p->Conf_APIKey = QStringLiteral("sk-list");
    return p;
}

// Returns a copy taken under the lock, so the assertions run on records that no worker can change.
// It blocks while an exchange holds the lock, so the tests wait for the workers first.
QList<_AI_Chat_Item> snapshot()
{
    QMutexLocker l(&g_AI_Chat_List.Lock);
    return g_AI_Chat_List.Items;
}

// Probes the lock without waiting. A successful tryLock has to be undone at once, or the probe
// itself would leave the list busy for the next send.
bool listBusy()
{
    if (!g_AI_Chat_List.Lock.tryLock())
        return true;
    g_AI_Chat_List.Lock.unlock();
    return false;
}

} // namespace

class TestAIChatList : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<TIniCfgDataModule> m_ini;
    std::unique_ptr<FakeAIService> m_ai;

private slots:
    void initTestCase()
    {
        m_ini = std::make_unique<TIniCfgDataModule>(nullptr, m_dir.path(), m_dir.path());
        IniCfgDataModule = m_ini.get();
        m_ai = std::make_unique<FakeAIService>();
        m_ai->trust(*m_ini);
        m_ai->setHandler(QStringLiteral("/chat"), FakeAIService::echo());
    }
    void cleanupTestCase()
    {
        // The global pointer is cleared before the module it points to is destroyed, so it is not
        // left dangling.
        m_ai.reset();
        IniCfgDataModule = nullptr;
        m_ini.reset();
    }
    void cleanup()
    {
        // Workers have to end before the shared state is reset, because they still use the list
        // and its lock.
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        // The gated tests install a hook that refers to a semaphore on their own stack. It must be
        // gone before another test sends, or that worker would touch a dead object.
        TRenGongZhiNeng_FuZhuQi::XianChengKaiShiGouZi() = nullptr;
        TAIHttpShiXian::readMs() = 50000;
        QMutexLocker l(&g_AI_Chat_List.Lock);
        g_AI_Chat_List.Items.clear();
    }

    void sendIsAnswered()
    {
        auto p = provider(m_ai->url(QStringLiteral("/chat")));
        QVERIFY(p->FaSongHuiHuaXiaoXi(QStringLiteral("咳嗽怎么办")));
        p.reset(); // the worker does not need the provider
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        const auto items = snapshot();
        QCOMPARE(items.size(), 1);
        QVERIFY(items[0].IsFinished);
        QVERIFY(!items[0].IsDisplayed);
        QCOMPARE(items[0].AI_Vendor, QStringLiteral("TongYong"));
        QCOMPARE(items[0].AI_Vendor_Name, QStringLiteral("通用-AI兼容大模型"));
        QCOMPARE(items[0].SendString, QStringLiteral("咳嗽怎么办"));
        // The echo handler answers with the question behind a prefix, and the reply parser adds
        // the CR LF.
        QCOMPARE(items[0].ResponseString, QStringLiteral("答:咳嗽怎么办\r\n"));
        QVERIFY(items[0].ResponseTime >= items[0].SendTime);
    }

    void sendWhileBusyIsRefused()
    {
        FakeAIService::Answer slow = FakeAIService::chatReply(QStringLiteral("慢"));
        // The delay keeps the first worker inside its exchange, and so holding the lock, while the
        // second send is tried.
        slow.delayMs = 800;
        m_ai->setAnswer(QStringLiteral("/slow"), slow);
        auto p = provider(m_ai->url(QStringLiteral("/slow")));
        QVERIFY(p->FaSongHuiHuaXiaoXi(QStringLiteral("第一问")));
        QTRY_COMPARE(m_ai->requestsTo(QStringLiteral("/slow")).size(), 1); // the worker is in the exchange
        QVERIFY(listBusy());
        // Counted once the first request has arrived, so an equal count at the end means that the
        // second question caused no request.
        const int before = m_ai->journal().size();
        QVERIFY(!p->FaSongHuiHuaXiaoXi(QStringLiteral("第二问")));
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        const auto items = snapshot();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].SendString, QStringLiteral("第一问"));
        QCOMPARE(m_ai->journal().size(), before); // the refused send reached nobody
    }

    void backToBackSendsAnswerTheirOwnRecords()
    {
        // The gate holds each worker at its start, before it takes the lock. All three records are
        // therefore queued first; without it, a running exchange could make the second or third
        // send fail.
        QSemaphore gate;
        TRenGongZhiNeng_FuZhuQi::XianChengKaiShiGouZi() = [&gate] { gate.acquire(); };
        auto p = provider(m_ai->url(QStringLiteral("/chat")));
        const QStringList questions{QStringLiteral("问甲"), QStringLiteral("问乙"), QStringLiteral("问丙")};
        for (const QString &q : questions)
            QVERIFY(p->FaSongHuiHuaXiaoXi(q));
        // One permit for each of the three waiting workers; with fewer, the wait below would run
        // out.
        gate.release(3);
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        const auto items = snapshot();
        QCOMPARE(items.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(items[i].SendString, questions[i]);
            QVERIFY(items[i].IsFinished);
            // Workers may pass the gate in any order, so each answer is compared with the question
            // in its own record.
            QCOMPARE(items[i].ResponseString, QStringLiteral("答:") + questions[i] + QStringLiteral("\r\n"));
        }
    }

    void listEmptiedBeforeTheWorkerMakesNoRequest()
    {
        QSemaphore gate;
        TRenGongZhiNeng_FuZhuQi::XianChengKaiShiGouZi() = [&gate] { gate.acquire(); };
        auto p = provider(m_ai->url(QStringLiteral("/chat")));
        const int before = m_ai->journal().size();
        QVERIFY(p->FaSongHuiHuaXiaoXi(QStringLiteral("被清空的问题")));
        {
            // The record is removed while its worker still waits at the gate, so the worker finds
            // nothing to answer once it is released.
            QMutexLocker l(&g_AI_Chat_List.Lock);
            g_AI_Chat_List.Items.clear();
        }
        gate.release();
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        QCOMPARE(m_ai->journal().size(), before);
        QVERIFY(snapshot().isEmpty());
        QVERIFY(!listBusy());
    }

    void timeoutReleasesTheLock()
    {
        // The read wait of 500 ms ends long before the 5000 ms delay of the answer, so the
        // time-out decides the result.
        TAIHttpShiXian::readMs() = 500;
        FakeAIService::Answer never = FakeAIService::chatReply(QStringLiteral("太迟"));
        never.delayMs = 5000;
        m_ai->setAnswer(QStringLiteral("/never"), never);
        auto p = provider(m_ai->url(QStringLiteral("/never")));
        QVERIFY(p->FaSongHuiHuaXiaoXi(QStringLiteral("等不到")));
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        auto items = snapshot();
        QCOMPARE(items.size(), 1);
        QVERIFY(items[0].IsFinished);
        QVERIFY2(items[0].ResponseString.contains(QStringLiteral("超时")), qPrintable(items[0].ResponseString));
        QVERIFY(!items[0].ResponseString.contains(QStringLiteral("sk-list")));
        // A second send succeeds only if the time-out released the lock. The failed record stays
        // in the list, so the new one is at index 1.
        auto q = provider(m_ai->url(QStringLiteral("/chat")));
        QVERIFY(q->FaSongHuiHuaXiaoXi(QStringLiteral("再问")));
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        items = snapshot();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1].ResponseString, QStringLiteral("答:再问\r\n"));
    }

    void failureBecomesTheAnswer()
    {
        FakeAIService::Answer denied;
        denied.status = 401;
        denied.reason = "Unauthorized";
        denied.body = "{\"error\":\"key\"}";
        m_ai->setAnswer(QStringLiteral("/denied"), denied);
        auto p = provider(m_ai->url(QStringLiteral("/denied")));
        QVERIFY(p->FaSongHuiHuaXiaoXi(QStringLiteral("钥匙错了")));
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        const auto items = snapshot();
        QCOMPARE(items.size(), 1);
        QVERIFY(items[0].IsFinished);
        // The general provider turns a 401 into the status line alone, without the JSON body, and
        // the record still counts as finished.
        QCOMPARE(items[0].ResponseString, QStringLiteral("HTTP/1.1 401 Unauthorized"));
        QVERIFY(!listBusy());
    }
};

QTEST_MAIN(TestAIChatList)
#include "tst_ai_chatlist.moc"
