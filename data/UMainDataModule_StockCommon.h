#pragma once
// Small helpers shared by the stock operations of the data module (not part of its interface).

#include "core/Decimal.h"
#include "core/TValue.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_ShouFeiCommon.h"
#include "data/fb/FbError.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <ibase.h>

namespace stockops {

// The catalogue classes that carry stock, in the order their issue documents are numbered.
inline const QStringList &stockClasses()
{
    static const QStringList classes{QStringLiteral("西药"), QStringLiteral("草药"), QStringLiteral("成药"),
                                     QStringLiteral("卫材")};
    return classes;
}
inline int stockClassIndex(const QString &lb) { return stockClasses().indexOf(lb.trimmed()); }

inline QVariant dec(const Decimal &d) { return QVariant::fromValue(d); }
inline Decimal decOf(const QVariant &v) { return TValue::fromVariant(v).asDecimal(); }
// A null date binds as NULL.
inline QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }
inline QVariant textOrNull(const QString &s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// TValue arguments: empty binds as NULL.
inline QVariant tvInt(const TValue &v) { return v.isEmpty() ? QVariant() : QVariant(v.asInt64()); }
inline QVariant tvText(const TValue &v) { return v.isEmpty() ? QVariant() : QVariant(v.asString().trimmed()); }
inline QVariant tvDateTime(const TValue &v) { return v.isEmpty() ? QVariant() : QVariant(v.asDateTime()); }
inline QVariant tvDate(const TValue &v) { return v.isEmpty() ? QVariant() : QVariant(v.asDateTime().date()); }
inline QVariant tvDecimal(const TValue &v) { return v.isEmpty() ? QVariant() : dec(v.asDecimal()); }

// IN lists are padded to a few fixed lengths (with -1, or a value that matches nothing), so the
// prepared statements stay few.
inline int paddedLength(int n)
{
    int len = 8;
    while (len < n)
        len *= 2;
    return len;
}

inline QString inList(const QString &prefix, int len)
{
    QStringList names;
    names.reserve(len);
    for (int i = 0; i < len; ++i)
        names << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return names.join(QLatin1Char(','));
}

template <typename T>
void bindInList(fb::Params &p, const QString &prefix, const QList<T> &values, int len, const T &padding)
{
    for (int i = 0; i < len; ++i)
        p.insert(prefix + QString::number(i), i < values.size() ? values.at(i) : padding);
}
inline void bindInList(fb::Params &p, const QString &prefix, const QList<qint64> &ids, int len)
{
    bindInList<qint64>(p, prefix, ids, len, qint64(-1));
}

// Thrown inside an operation to roll it back without it being a database error (check-only
// runs, shortages); its text is what the caller reads as the reason.
struct RollbackOnly : OperationError {
    explicit RollbackOnly(const QString &text) : OperationError(text) {}
};

// Waits at a busy item that ran out on this thread. Counted rather than told by the error
// alone: a nested operation (the issue inside the cashier's save) turns the error into its
// failure value, and the outermost operation must still know why it failed.
inline int &itemQueueTimeouts()
{
    static thread_local int count = 0;
    return count;
}

// Takes the catalogue rows of the items an operation is about to change, in item order, before
// it writes anything else. Every writer of an item's stock count, batches or catalogue row takes
// them first, so workstations busy on the same items queue here and then find the batches and
// counts as the one before them left them, instead of colliding halfway through (which failed
// the whole operation or skipped a batch out of expiry order). One statement takes a block of
// items: it walks the primary key in item order and locks each row as it reaches it, so the
// order is the same as one row at a time, without a round trip per item. A row we waited for
// and that the other workstation changed raises an update conflict once it commits; the
// statement is undone (letting go of the rows it took) and the next try takes them again. A
// wait that runs out fails the attempt and is counted, for runStockOperation to queue again
// from the start.
inline void lockCatalogueItems(TMyDataModule &dm, QList<qint64> mlsns)
{
    constexpr int kTries = 50;
    constexpr int kBlock = 256; // well inside the engine's limit on IN lists
    std::sort(mlsns.begin(), mlsns.end());
    mlsns.erase(std::unique(mlsns.begin(), mlsns.end()), mlsns.end());
    for (qsizetype from = 0; from < mlsns.size(); from += kBlock) {
        const QList<qint64> block = mlsns.mid(from, kBlock);
        const int len = paddedLength(int(block.size()));
        fb::Params p;
        bindInList(p, QStringLiteral("M"), block, len);
        const QString sql = QStringLiteral("SELECT MLSN FROM G_3MMX WHERE MLSN IN (%1) ORDER BY MLSN WITH LOCK")
                                .arg(inList(QStringLiteral("M"), len));
        for (int attempt = 1;; ++attempt) {
            try {
                dm.Query(sql, p);
                break;
            } catch (const fb::Error &e) {
                // a holder that outlasts the lock time-out (the engine tells it as a read
                // conflict of this locking read, or as a deadlock) fails the attempt: waiting
                // again here would keep holding what this transaction took already
                if (e.isLockConflict() && e.gdsCode() != isc_update_conflict)
                    ++itemQueueTimeouts();
                if (e.gdsCode() != isc_update_conflict || attempt >= kTries)
                    throw;
            }
        }
    }
}

// One run of an operation; `conflict` tells whether it failed only because another
// workstation held or changed a row it needs (the callers' reason to run it again).
inline bool runNotingLockConflict(TMyDataModule &dm, const std::function<void()> &body, QString *error,
                                  bool &conflict)
{
    conflict = false;
    return dm.RunOperation(
        [&] {
            try {
                body();
            } catch (const fb::Error &e) {
                conflict = e.isLockConflict();
                throw;
            }
        },
        error);
}

// Runs a stock operation. On its own (the outermost operation) it is run again from the start
// when it failed only because another workstation held or changed a row it needs. Busy items
// queue workstations at their catalogue rows, and under load the queue can outlast the lock
// time-out although nobody is stuck: a wait at an item row that ran out is queued again more
// times than other conflicts, so a busy afternoon never ends a bill for want of patience. The
// rollback first lets go of everything the attempt held, so a retry never waits for a
// workstation that waits for us. Inside an outer operation the failure is the outer
// operation's. `body` must be safe to repeat.
inline bool runStockOperation(TMyDataModule &dm, const std::function<void()> &body, QString *error = nullptr)
{
    if (dm.FDConnection_MainFireBird().inTransaction())
        return dm.RunOperation(body, error);
    constexpr int kConflictTries = 3;
    constexpr int kQueueTries = 12;
    int conflicts = 0;
    for (int attempt = 1;; ++attempt) {
        const int queuedBefore = itemQueueTimeouts();
        bool conflict = false;
        const bool ok = runNotingLockConflict(dm, body, error, conflict);
        const bool queued = itemQueueTimeouts() != queuedBefore;
        if (queued)
            conflict = false;
        if (ok || (!queued && !conflict) || attempt >= kQueueTries)
            return ok;
        if (conflict && ++conflicts >= kConflictTries)
            return false;
    }
}

} // namespace stockops
