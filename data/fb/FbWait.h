#pragma once
// Waiting for the database without freezing the caller's thread.
//
// A thread that installs a Waiter (the program's GUI thread does) no longer makes its
// database calls itself: each call of the layer (attach, prepare, execute and fetch, commit,
// rollback, blob transfers, detach) runs on a thread of its connection's own while the caller
// hands the wait to the Waiter, which may keep the windows painted and offer to cancel.
// Threads without a Waiter (tools, tests, workers) call the database directly.

#include <functional>
#include <memory>

namespace fb {

namespace detail {
struct CallState;
}

// A database call running on its connection's thread.
class PendingCall {
public:
    explicit PendingCall(std::shared_ptr<detail::CallState> state) : m_state(std::move(state)) {}

    bool isDone() const;
    // Blocks the calling thread up to `ms` milliseconds; true when the call is done.
    bool waitFor(int ms) const;
    // `notify` runs once the call is done (on the database thread, so it should only post
    // something to the waiting thread), at once when it is done already; nullptr removes it.
    void onDone(std::function<void()> notify);

    // Asks the server to stop the call. A server that does not answer (stopped, asleep,
    // unreachable) cannot stop it: the connection is then cut after a short grace, the call
    // fails with it and the connection is lost. The call fails with isc_cancelled.
    void cancel();
    bool cancelRequested() const;

private:
    std::shared_ptr<detail::CallState> m_state;
};

class Waiter {
public:
    virtual ~Waiter() = default;
    // Returns once call.isDone(). Called only for calls that did not end at once.
    virtual void wait(PendingCall &call) = 0;
};

// Installs `waiter` for the calling thread (nullptr: its calls run directly again).
void setWaiter(Waiter *waiter);
Waiter *currentWaiter();

// How long a cancelled call may take to stop before its connection is cut.
void setCancelGraceMs(int ms);

namespace detail {
extern thread_local Waiter *t_waiter;
inline bool gateActive()
{
    return t_waiter != nullptr;
}
// On a connection's database thread: whether the running call has been cancelled.
bool currentCallCancelled();
} // namespace detail

} // namespace fb
