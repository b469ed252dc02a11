#pragma once
// Messages between windows that must not know each other, and the synchronous
// publish/subscribe hub that carries them. GUI thread only: a send returns after every
// subscribed listener has run.

#include <QObject>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

// Base of everything the hub carries. Listeners are chosen by the message's exact class.
class TMessageBase {
public:
    virtual ~TMessageBase();
};

class TMessageManager {
public:
    using TListener = std::function<void(QObject *sender, const TMessageBase &msg)>;

    TMessageManager() = default;
    TMessageManager(const TMessageManager &) = delete;
    TMessageManager &operator=(const TMessageManager &) = delete;

    // The manager every window uses.
    static TMessageManager &DefaultManager();

    // Returns the subscription id to give to Unsubscribe.
    int SubscribeToMessage(std::type_index messageClass, TListener listener);
    // Typed form: the listener gets the message already cast to its class.
    template <class M>
    int SubscribeToMessage(const std::function<void(QObject *, const M &)> &listener)
    {
        return SubscribeToMessage(typeid(M), [listener](QObject *sender, const TMessageBase &msg) {
            listener(sender, static_cast<const M &>(msg));
        });
    }
    // Unknown or already removed ids are ignored. Safe inside a listener: a listener removed
    // during a delivery is not called for the rest of it.
    void Unsubscribe(int id);

    // Delivers to every subscriber of the message's class in subscription order, then frees
    // the message. Listeners subscribed during the delivery get only later messages.
    void SendMessage(QObject *sender, std::unique_ptr<TMessageBase> msg);
    // Same, for a message the caller keeps.
    void SendMessage(QObject *sender, const TMessageBase &msg);

    int SubscriberCount(std::type_index messageClass) const;

private:
    struct Entry {
        std::type_index messageClass;
        std::shared_ptr<TListener> listener;
    };
    std::map<int, Entry> m_entries; // ids grow, so key order is subscription order
    int m_nextId = 1;
};

// Codes of TUserWM_ZhuChuangKou_SuoLueTu::m_BianHao.
constexpr int cSuoLueTu_DaKai = 1;   // the window was opened
constexpr int cSuoLueTu_GengXin = 2; // its content changed
constexpr int cSuoLueTu_GuanBi = 3;  // it is closing

class Tzqk_Message : public TMessageBase {
public:
    ~Tzqk_Message() override;

protected:
    Tzqk_Message() = default;
};

// Asks the main window to run the sign-in (at its creation and on log-out).
class TUserWM_DengLu_Message : public Tzqk_Message {
public:
    explicit TUserWM_DengLu_Message(int msgmemo);
    ~TUserWM_DengLu_Message() override;
    static void FaSongXiaoXi(QObject *SenderObj, int msgmemo);

    int m_msgmemo;
};

// A module window reports to the main window's thumbnail strip.
class TUserWM_ZhuChuangKou_SuoLueTu : public Tzqk_Message {
public:
    TUserWM_ZhuChuangKou_SuoLueTu(int bianhao, QWidget *frm);
    ~TUserWM_ZhuChuangKou_SuoLueTu() override;
    // The window is both the sender and the message's window.
    static void FaSongXiaoXi(QWidget *SenderFrm, int xiaoxibianhao);

    int m_BianHao;
    QWidget *m_frm;
};

// An outpatient log of a patient was saved, printed or pushed: log lists of that patient reload.
class TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message : public Tzqk_Message {
public:
    TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message(qint64 bingrensn, qint64 menzhenjilusn);
    ~TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message() override;
    static void FaSongXiaoXi(QObject *SenderObj, qint64 bingrensn, qint64 menzhenjilusn);

    qint64 m_BingRenSN;
    qint64 m_MenZhenJiLuSN;
};

// An order of a patient was saved or charged: order lists of that patient refresh.
class TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message : public Tzqk_Message {
public:
    TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message(qint64 bingrensn, qint64 yizhujilusn);
    ~TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message() override;
    static void FaSongXiaoXi(QObject *SenderObj, qint64 bingrensn, qint64 yizhujilusn);

    qint64 m_BingRenSN;
    qint64 m_YiZhuJiLuSN;
};
