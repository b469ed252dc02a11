#pragma once
// How an operation meets another workstation that holds or changed a row it needs: the argument
// of TMyDataModule::RunOperation that says how many times it is run from the start. Only the
// outermost operation acts on it: a nested one fails into its caller's transaction (which a
// retry there could not undo), and the caller's policy decides for the whole.

#include "data/fb/FbError.h"

struct RetryPolicy {
    // Why an attempt failed, as far as running it again can help.
    enum class Reason {
        None,
        Conflict,     // a row the attempt needed was held past the lock time-out or changed meanwhile
        QueueTimeout, // it queued at a busy catalogue item and the wait ran out
        QueueMoved,   // it queued at a catalogue item that the one before it changed
    };

    // Runs in all (the first one included) for attempts that failed for each reason; an
    // attempt that failed for any other reason is the operation's failure.
    int conflictRuns = 1;
    int queueTimeoutRuns = 1;
    int queueMovedRuns = 1;

    int runsFor(Reason r) const
    {
        switch (r) {
        case Reason::Conflict:
            return conflictRuns;
        case Reason::QueueTimeout:
            return queueTimeoutRuns;
        case Reason::QueueMoved:
            return queueMovedRuns;
        case Reason::None:
            break;
        }
        return 1;
    }

    // One run: the failure is the caller's to handle.
    static RetryPolicy once() { return {}; }
    // Short holds (an account row, a bill's row): reading the committed state again settles it.
    static RetryPolicy onConflicts() { return {3, 1, 1}; }
    // Every operation that takes catalogue items (stockops::lockCatalogueItems). Workstations
    // busy on the same items queue at their rows, and under load the queue can outlast the lock
    // time-out although nobody is stuck, so a wait that ran out is queued again more times than
    // other conflicts; the one before us changing the item (it booked its stock) only means our
    // turn came, so that is tried again most often of all.
    static RetryPolicy itemQueue() { return {3, 12, 50}; }
};

// A locking read of catalogue items that did not get them (see stockops::lockCatalogueItems):
// the database's error, marked as a wait in the item queue.
class ItemQueueError : public fb::Error {
public:
    explicit ItemQueueError(const fb::Error &e) : fb::Error(e) {}
};
