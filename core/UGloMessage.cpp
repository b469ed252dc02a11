/*
 * Carries messages between windows through one shared, synchronous hub. Each FaSongXiaoXi builds
 * its message on the heap and hands it to the owning SendMessage, which forwards to the
 * by-reference overload. That overload matches the message's runtime class against the
 * subscription map and calls the listeners before it returns. Subscribing, unsubscribing and
 * delivering share m_entries without a lock, so they must stay on one thread.
 */
#include "UGloMessage.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

namespace {

void assertGuiThread()
{
    // Without an application object there is no GUI thread to compare with, so the check passes.
    // Builds with QT_NO_DEBUG leave it out.
    Q_ASSERT_X(!QCoreApplication::instance()
                   || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "TMessageManager", "messages are sent and subscribed on the GUI thread only");
}

} // namespace

TMessageBase::~TMessageBase() = default;

TMessageManager &TMessageManager::DefaultManager()
{
    static TMessageManager manager;
    return manager;
}

int TMessageManager::SubscribeToMessage(std::type_index messageClass, TListener listener)
{
    assertGuiThread();
    // Ids run 1, 2, 3 and are not reused after Unsubscribe, so a stale id cannot remove a later
    // subscription.
    const int id = m_nextId++;
    m_entries.emplace(id, Entry{messageClass, std::make_shared<TListener>(std::move(listener))});
    return id;
}

void TMessageManager::Unsubscribe(int id)
{
    assertGuiThread();
    m_entries.erase(id);
}

void TMessageManager::SendMessage(QObject *sender, std::unique_ptr<TMessageBase> msg)
{
    // A null message is dropped and no listener runs.
    if (msg)
        SendMessage(sender, *msg);
    // msg is freed here, after delivery, even when a listener throws
}

void TMessageManager::SendMessage(QObject *sender, const TMessageBase &msg)
{
    assertGuiThread();
    // typeid on a polymorphic reference yields the dynamic class, so a listener subscribed to
    // Tzqk_Message does not receive a TUserWM_DengLu_Message.
    const std::type_index cls(typeid(msg));
    // Listeners may subscribe or unsubscribe while we deliver: walk a snapshot of the ids
    // and hold each listener by a shared reference, so one that removes itself stays alive
    // until its call returns.
    std::vector<int> ids;
    for (const auto &[id, entry] : m_entries)
        if (entry.messageClass == cls)
            ids.push_back(id);
    for (int id : ids) {
        // Looked up again because an earlier listener may have erased it: with ids 1, 2, 3, if 1
        // unsubscribes 2, the find fails and 3 runs next.
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            continue;
        const std::shared_ptr<TListener> listener = it->second.listener;
        // Calling an empty std::function would throw and end the loop, leaving later listeners
        // without the message.
        if (*listener)
            (*listener)(sender, msg);
    }
}

int TMessageManager::SubscriberCount(std::type_index messageClass) const
{
    int n = 0;
    for (const auto &[id, entry] : m_entries)
        if (entry.messageClass == messageClass)
            ++n;
    return n;
}

Tzqk_Message::~Tzqk_Message() = default;

TUserWM_DengLu_Message::TUserWM_DengLu_Message(int msgmemo) : m_msgmemo(msgmemo) {}
TUserWM_DengLu_Message::~TUserWM_DengLu_Message() = default;

void TUserWM_DengLu_Message::FaSongXiaoXi(QObject *SenderObj, int msgmemo)
{
    TMessageManager::DefaultManager().SendMessage(
        SenderObj, std::make_unique<TUserWM_DengLu_Message>(msgmemo));
}

// frm is borrowed: destroying the message leaves the window alone.
TUserWM_ZhuChuangKou_SuoLueTu::TUserWM_ZhuChuangKou_SuoLueTu(int bianhao, QWidget *frm)
    : m_BianHao(bianhao), m_frm(frm)
{
}
TUserWM_ZhuChuangKou_SuoLueTu::~TUserWM_ZhuChuangKou_SuoLueTu() = default;

void TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(QWidget *SenderFrm, int xiaoxibianhao)
{
    TMessageManager::DefaultManager().SendMessage(
        SenderFrm, std::make_unique<TUserWM_ZhuChuangKou_SuoLueTu>(xiaoxibianhao, SenderFrm));
}

TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message::TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message(
    qint64 bingrensn, qint64 menzhenjilusn)
    : m_BingRenSN(bingrensn), m_MenZhenJiLuSN(menzhenjilusn)
{
}
TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message::~TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message() = default;

void TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message::FaSongXiaoXi(QObject *SenderObj, qint64 bingrensn,
                                                              qint64 menzhenjilusn)
{
    TMessageManager::DefaultManager().SendMessage(
        SenderObj, std::make_unique<TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message>(bingrensn, menzhenjilusn));
}

TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message::TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message(
    qint64 bingrensn, qint64 yizhujilusn)
    : m_BingRenSN(bingrensn), m_YiZhuJiLuSN(yizhujilusn)
{
}
TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message::~TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message() = default;

void TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message::FaSongXiaoXi(QObject *SenderObj, qint64 bingrensn,
                                                              qint64 yizhujilusn)
{
    // Both numbers are qint64, so the compiler will not catch a swap; the patient comes first.
    TMessageManager::DefaultManager().SendMessage(
        SenderObj, std::make_unique<TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message>(bingrensn, yizhujilusn));
}
