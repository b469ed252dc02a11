#pragma once
// Slows down guessing at the sign-in: after a few failed sign-ins of one operator in a row,
// each further attempt for that operator waits a growing time (capped). A success clears the
// operator's count. Kept for the run of the program on this workstation.

#include <QHash>
#include <functional>

class TSignInThrottle {
public:
    // Failures in a row that cost nothing (typing slips), the first wait and the longest.
    static constexpr int FreeFailures = 2;
    static constexpr int FirstWaitSeconds = 2;
    static constexpr int LongestWaitSeconds = 30;

    TSignInThrottle();

    // Whole seconds (rounded up) until the operator may try again; 0 when now.
    int SecondsToWait(qint64 usersn) const;
    // A failed attempt: the wait it starts, in seconds.
    int RecordFailure(qint64 usersn);
    void RecordSuccess(qint64 usersn);
    // The wait after the given number of failures in a row.
    static int WaitAfterFailures(int failures);

    // Milliseconds of a steady clock; tests set their own.
    void SetClock(std::function<qint64()> clock);

private:
    struct State {
        int failures = 0;
        qint64 openAt = 0; // clock time from which a new attempt is allowed
    };
    QHash<qint64, State> m_states;
    std::function<qint64()> m_clock;
};

// The workstation's throttle, shared by every sign-in window of the run.
TSignInThrottle &SignInThrottle();
