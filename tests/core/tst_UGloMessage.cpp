/*
 * Checks the message hub: listeners subscribe by message class and get an id, a send runs them
 * inside the sender's own call, and the hub frees the message afterwards. DefaultManager() is
 * shared by all the tests, so their subscriptions are noted in m_ids and cleanup() removes them
 * after each test. Without that, a later send would run listeners whose captured locals are gone.
 */
#include "core/UGloMessage.h"

#include <QTest>
#include <QWidget>

#include <vector>

namespace {

// counts how many messages were freed, to see that the hub disposes of them
struct CountedMessage : Tzqk_Message {
    static int freed;
    // The base destructor must be virtual, as override demands, so that freeing a message through
    // a Tzqk_Message pointer still reaches this counter.
    ~CountedMessage() override { ++freed; }
};
int CountedMessage::freed = 0;

using RiZhi = TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message;
using YiZhu = TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message;

} // namespace

class TestGloMessage : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void deliveryIsSynchronousWithFields();
    void subscribersRunInOrderAndOnlyForTheirClass();
    void unsubscribeStopsDelivery();
    void unsubscribingDuringDeliveryIsSafe();
    void messageWithoutSubscriberIsFreed();
    void thumbnailNoticeCarriesTheWindow();

private:
    // Ids to drop after the current test. Ids that a test has already unsubscribed may stay in,
    // because a second Unsubscribe does nothing.
    std::vector<int> m_ids;
    int subscribe(std::function<void(QObject *, const RiZhi &)> f)
    {
        m_ids.push_back(TMessageManager::DefaultManager().SubscribeToMessage<RiZhi>(f));
        return m_ids.back();
    }
};

// Qt Test calls this after each test function, a failed one included.
void TestGloMessage::cleanup()
{
    for (int id : m_ids)
        TMessageManager::DefaultManager().Unsubscribe(id);
    m_ids.clear();
}

void TestGloMessage::deliveryIsSynchronousWithFields()
{
    QObject *seenSender = nullptr;
    qint64 patient = 0, log = 0;
    subscribe([&](QObject *sender, const RiZhi &m) {
        seenSender = sender;
        patient = m.m_BingRenSN;
        log = m.m_MenZhenJiLuSN;
    });
    // 5000000001 needs more than 32 bits, so a narrowed patient field would show here.
    RiZhi::FaSongXiaoXi(this, 5000000001LL, 77);
    // the listener has run by the time the send returns
    QCOMPARE(seenSender, this);
    QCOMPARE(patient, 5000000001LL);
    QCOMPARE(log, qint64(77));
}

void TestGloMessage::subscribersRunInOrderAndOnlyForTheirClass()
{
    std::vector<int> calls;
    subscribe([&](QObject *, const RiZhi &) { calls.push_back(1); });
    // This listener sits between those of the other class; a 99 among the first results would mean
    // that classes are mixed up.
    m_ids.push_back(TMessageManager::DefaultManager().SubscribeToMessage<YiZhu>(
        [&](QObject *, const YiZhu &) { calls.push_back(99); }));
    subscribe([&](QObject *, const RiZhi &) { calls.push_back(2); });
    subscribe([&](QObject *, const RiZhi &) { calls.push_back(3); });
    RiZhi::FaSongXiaoXi(this, 1, 2);
    QCOMPARE(calls, (std::vector<int>{1, 2, 3}));
    calls.clear();
    YiZhu::FaSongXiaoXi(this, 1, 2);
    QCOMPARE(calls, (std::vector<int>{99}));
}

void TestGloMessage::unsubscribeStopsDelivery()
{
    int a = 0, b = 0;
    const int ida = subscribe([&](QObject *, const RiZhi &) { ++a; });
    subscribe([&](QObject *, const RiZhi &) { ++b; });
    RiZhi::FaSongXiaoXi(this, 1, 1);
    TMessageManager::DefaultManager().Unsubscribe(ida);
    TMessageManager::DefaultManager().Unsubscribe(ida); // twice is harmless
    RiZhi::FaSongXiaoXi(this, 1, 1);
    QCOMPARE(a, 1);
    QCOMPARE(b, 2);
}

void TestGloMessage::unsubscribingDuringDeliveryIsSafe()
{
    int first = 0, second = 0, third = 0;
    // The ids are known only once subscribe() has returned, so the listeners capture these
    // variables by reference and read them at send time.
    int idFirst = 0, idSecond = 0;
    // Captured by value, so the string lives inside the listener. If Unsubscribe destroyed a
    // running listener at once, reading it afterwards would touch freed memory.
    const QString captured = QStringLiteral("state owned by the listener itself");
    QString seen;
    // the first listener removes itself and the one after it while it runs
    idFirst = subscribe([&, captured](QObject *, const RiZhi &) {
        TMessageManager::DefaultManager().Unsubscribe(idFirst);
        TMessageManager::DefaultManager().Unsubscribe(idSecond);
        seen = captured; // its captures must still be alive here
        ++first;
    });
    // Must not run even for the message already on its way, because the first listener removes it
    // before its turn.
    idSecond = subscribe([&](QObject *, const RiZhi &) { ++second; });
    subscribe([&](QObject *, const RiZhi &) {
        ++third;
        // subscribing during delivery is fine too; the newcomer waits for the next message
        subscribe([&](QObject *, const RiZhi &) { third += 100; });
    });
    RiZhi::FaSongXiaoXi(this, 1, 1);
    QCOMPARE(first, 1);
    QCOMPARE(second, 0);
    QCOMPARE(third, 1);
    QCOMPARE(seen, captured);
    RiZhi::FaSongXiaoXi(this, 1, 1);
    QCOMPARE(first, 1);
    // The third listener adds 1 and the newcomer from the first send adds 100: 1 + 1 + 100 = 102.
    // The newcomer added during this second send stays silent, or the sum would be 202.
    QCOMPARE(third, 102);
}

void TestGloMessage::messageWithoutSubscriberIsFreed()
{
    CountedMessage::freed = 0;
    TMessageManager::DefaultManager().SendMessage(this, std::make_unique<CountedMessage>());
    QCOMPARE(CountedMessage::freed, 1);

    int got = 0;
    // Inside the listener the count is still 1, from the earlier message, so the one being
    // delivered is alive while it is read.
    m_ids.push_back(TMessageManager::DefaultManager().SubscribeToMessage<CountedMessage>(
        [&](QObject *, const CountedMessage &) { QCOMPARE(CountedMessage::freed, 1); ++got; }));
    TMessageManager::DefaultManager().SendMessage(this, std::make_unique<CountedMessage>());
    QCOMPARE(got, 1);
    QCOMPARE(CountedMessage::freed, 2); // freed after delivery

    // no order list is open: the refresh notice goes to nobody
    YiZhu::FaSongXiaoXi(this, 1, 1);
}

void TestGloMessage::thumbnailNoticeCarriesTheWindow()
{
    QWidget w;
    QObject *sender = nullptr;
    QWidget *frm = nullptr;
    int code = 0;
    m_ids.push_back(TMessageManager::DefaultManager().SubscribeToMessage<TUserWM_ZhuChuangKou_SuoLueTu>(
        [&](QObject *s, const TUserWM_ZhuChuangKou_SuoLueTu &m) {
            sender = s;
            frm = m.m_frm;
            code = m.m_BianHao;
        }));
    // The one window passed in arrives both as the sender and as m_frm.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(&w, cSuoLueTu_GuanBi);
    QCOMPARE(sender, &w);
    QCOMPARE(frm, &w);
    QCOMPARE(code, 3);

    int memo = 0;
    m_ids.push_back(TMessageManager::DefaultManager().SubscribeToMessage<TUserWM_DengLu_Message>(
        [&](QObject *, const TUserWM_DengLu_Message &m) { memo = m.m_msgmemo; }));
    TUserWM_DengLu_Message::FaSongXiaoXi(this, 1);
    QCOMPARE(memo, 1);
}

// A full QApplication is needed because the thumbnail test creates a QWidget.
QTEST_MAIN(TestGloMessage)
#include "tst_UGloMessage.moc"
