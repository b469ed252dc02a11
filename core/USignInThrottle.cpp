/*
 * Counts failed sign-ins per operator and turns the count into a time before which no new attempt
 * should start. Nothing here blocks: the caller asks SecondsToWait() first, then reports the
 * outcome with RecordFailure() or RecordSuccess().
 */
#include "USignInThrottle.h"

#include <QElapsedTimer>

namespace {
qint64 steadyMsecs()
{
    // Started at the first call; a steady clock does not jump when the system time is changed.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
} // namespace

TSignInThrottle::TSignInThrottle() : m_clock(steadyMsecs) {}

void TSignInThrottle::SetClock(std::function<qint64()> clock)
{
    m_clock = clock ? std::move(clock) : std::function<qint64()>(steadyMsecs);
}

int TSignInThrottle::WaitAfterFailures(int failures)
{
    if (failures <= FreeFailures)
        return 0;
    int wait = FirstWaitSeconds;
    // Failures 3, 4, 5 and 6 give 2, 4, 8 and 16 seconds; the seventh reaches 32 and is cut to 30.
    // Stopping at the cap also keeps a large count from overflowing.
    for (int i = FreeFailures + 1; i < failures && wait < LongestWaitSeconds; ++i)
        wait *= 2;
    return qMin(wait, LongestWaitSeconds);
}

int TSignInThrottle::SecondsToWait(qint64 usersn) const
{
    const auto it = m_states.constFind(usersn);
    if (it == m_states.cend())
        return 0;
    const qint64 left = it->openAt - m_clock();
    // Rounded up, so 1 ms left still reads as 1 second.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

int TSignInThrottle::RecordFailure(qint64 usersn)
{
    State &s = m_states[usersn];
    ++s.failures;
    const int wait = WaitAfterFailures(s.failures);
    s.openAt = m_clock() + qint64(wait) * 1000;
    return wait;
}

void TSignInThrottle::RecordSuccess(qint64 usersn)
{
    m_states.remove(usersn);
}

TSignInThrottle &SignInThrottle()
{
    static TSignInThrottle throttle;
    return throttle;
}
