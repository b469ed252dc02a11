/*
 * Runs database calls on a thread owned by the connection while the calling thread waits and can
 * cancel them. `Connection::runGated` posts a job in a shared `CallState`, waits briefly, then
 * hands a `PendingCall` to the waiter registered for the calling thread. The database thread
 * stores any exception, marks the state done under its mutex and wakes those waiting. Cancelling
 * first asks the server to stop and, after a grace period, cuts the connection. The job is only
 * borrowed, so `runGated` must not leave before the state is done.
 */
#include "FbWait.h"
#include "FbConnection.h"
#include "FbInternal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

using namespace Firebird;

namespace fb {

namespace detail {

thread_local Waiter *t_waiter = nullptr;

namespace {
thread_local CallState *t_current = nullptr; // the call running on this database thread
std::atomic<int> g_cancelGraceMs{1500};
// Most calls end within this; waiting for them without an event loop keeps them cheap.
constexpr int QuickCallMs = 30;
} // namespace

struct CallState {
    std::mutex m;
    std::condition_variable cv;
    const std::function<void()> *job = nullptr; // lives on the caller's stack until done
    std::exception_ptr error;
    bool done = false;
    bool aborted = false;
    std::function<void()> notify;
    // Atomic because the running job and `cancelRequested` read it without taking `m`.
    std::atomic<bool> cancelled{false};
    IAttachment *attachment = nullptr; // valid while the call is not done

    // Called with `m` held: `done` can't be set meanwhile, so the attachment stays valid during
    // the request.
    void send(int kind)
    {
        if (!attachment)
            return;
        CheckStatusWrapper st(master()->getStatus());
        attachment->cancelOperation(&st, kind);
        st.dispose();
    }
};

bool currentCallCancelled()
{
    return t_current && t_current->cancelled.load();
}

// One thread per connection that runs its calls one at a time.
class DbThread {
public:
    DbThread() : m_thread([this] { loop(); }) {}
    ~DbThread()
    {
        {
            std::lock_guard<std::mutex> l(m_m);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    // There is a single slot, not a queue; `m_callInFlight` in `runGated` keeps a second call from
    // overwriting it.
    void post(std::shared_ptr<CallState> s)
    {
        {
            std::lock_guard<std::mutex> l(m_m);
            m_next = std::move(s);
        }
        m_cv.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::shared_ptr<CallState> s;
            {
                std::unique_lock<std::mutex> l(m_m);
                m_cv.wait(l, [this] { return m_stop || m_next; });
                // Stop takes effect only when the slot is empty, so a job already posted still
                // runs before the destructor's join returns.
                if (!m_next)
                    return;
                s = std::move(m_next);
            }
            t_current = s.get();
            try {
                (*s->job)();
            } catch (...) {
                s->error = std::current_exception();
            }
            t_current = nullptr;
            std::lock_guard<std::mutex> l(s->m);
            s->done = true;
            // Once the lock is released the caller may return and destroy the job, so the pointer
            // is dropped here.
            s->job = nullptr;
            // Runs with `m` held, so the callback must not call `isDone`, `waitFor`, `onDone` or
            // `cancel`, which would lock it again.
            if (s->notify)
                s->notify();
            s->cv.notify_all();
        }
    }

    std::mutex m_m;
    std::condition_variable m_cv;
    std::shared_ptr<CallState> m_next;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the members above exist
};

void DbThreadDeleter::operator()(DbThread *t) const
{
    delete t;
}

} // namespace detail

using detail::CallState;

bool PendingCall::isDone() const
{
    std::lock_guard<std::mutex> l(m_state->m);
    return m_state->done;
}

// A negative `ms` waits without limit; otherwise the result is false if the call is still running
// at the timeout.
bool PendingCall::waitFor(int ms) const
{
    std::unique_lock<std::mutex> l(m_state->m);
    auto done = [this] { return m_state->done; };
    if (ms < 0) {
        m_state->cv.wait(l, done);
        return true;
    }
    return m_state->cv.wait_for(l, std::chrono::milliseconds(ms), done);
}

void PendingCall::onDone(std::function<void()> notify)
{
    std::lock_guard<std::mutex> l(m_state->m);
    m_state->notify = std::move(notify);
    // The call may have ended before the callback was set; notifying here keeps that completion
    // from being missed.
    if (m_state->done && m_state->notify)
        m_state->notify();
}

void PendingCall::cancel()
{
    std::shared_ptr<CallState> s = m_state;
    {
        std::lock_guard<std::mutex> l(s->m);
        // `exchange` lets only the first cancel through, so repeated requests start no second
        // grace timer.
        if (s->done || s->cancelled.exchange(true))
            return;
        s->send(fb_cancel_raise);
    }
    // a server that is stopped or asleep never reads the request: cut the connection, which
    // ends the call's wait on it at once
    const int grace = detail::g_cancelGraceMs.load();
    // The copied `shared_ptr` keeps the state alive for this detached thread even after the caller
    // has gone.
    std::thread([s, grace] {
        std::unique_lock<std::mutex> l(s->m);
        if (s->cv.wait_for(l, std::chrono::milliseconds(grace), [&] { return s->done; }))
            return;
        s->aborted = s->attachment != nullptr;
        s->send(fb_cancel_abort);
    }).detach();
}

bool PendingCall::cancelRequested() const
{
    return m_state->cancelled.load();
}

void setWaiter(Waiter *waiter)
{
    detail::t_waiter = waiter;
}

Waiter *currentWaiter()
{
    return detail::t_waiter;
}

void setCancelGraceMs(int ms)
{
    // Negative values become 0, so -5 means the connection is cut without a grace period if the
    // call is still running.
    detail::g_cancelGraceMs = std::max(0, ms);
}

static Error cancelledError(const QString &detail, bool connectionCut)
{
    QString text = QStringLiteral("数据库操作已取消");
    if (connectionCut)
        text += QStringLiteral("，数据库服务器没有响应，与它的连接已断开");
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    return Error(text, isc_cancelled);
}

void Connection::runGated(const std::function<void()> &job)
{
    Waiter *waiter = detail::t_waiter;
    if (m_callInFlight)
        throw Error(QStringLiteral("数据库正忙：上一个数据库操作还没有完成，请稍后再试"), isc_async_active);
    if (!m_dbThread)
        m_dbThread.reset(new detail::DbThread);
    auto state = std::make_shared<CallState>();
    state->job = &job;
    state->attachment = m_attachment;
    m_callInFlight = true;
    // Clears the flag on every exit, including the throws below.
    struct InFlight {
        bool &flag;
        ~InFlight() { flag = false; }
    } inFlight{m_callInFlight};
    m_dbThread->post(state);
    PendingCall call(state);
    // A 10 ms call ends here and never reaches the waiter; a 200 ms one does.
    if (!call.waitFor(detail::QuickCallMs)) {
        waiter->wait(call);
        // Taking the lock here also ensures no callback is still running once the waiter's own
        // state goes away.
        call.onDone(nullptr);
        // The waiter may return early, but the job and what it refers to must outlive the run.
        call.waitFor(-1);
    }
    // A cancel that came too late to make the job fail leaves it a normal success.
    if (!state->error)
        return;
    if (state->aborted)
        m_lost = true;
    try {
        std::rethrow_exception(state->error);
    } catch (const std::exception &e) {
        noteError(e); // a server that went away: the next call opens the connection again
    } catch (...) {
    }
    // Only an `Error` is reworded as a cancellation, keeping its message as detail; other
    // exception types reach the caller unchanged.
    if (state->cancelled) {
        try {
            std::rethrow_exception(state->error);
        } catch (const Error &e) {
            throw cancelledError(e.message(), state->aborted);
        }
    }
    std::rethrow_exception(state->error);
}

} // namespace fb
