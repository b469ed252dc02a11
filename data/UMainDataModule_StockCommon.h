#pragma once
// Small helpers shared by the stock operations of the data module (not part of its interface).

#include "core/Decimal.h"
#include "core/TValue.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_ShouFeiCommon.h"
#include "data/fb/FbError.h"
#include "data/fb/DecimalParam.h"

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

using fb::dec;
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

// Takes the catalogue rows of the items an operation is about to change, in item order, before
// it writes anything else. Every writer of an item's stock count, batches or catalogue row takes
// them first, so workstations busy on the same items queue here and then find the batches and
// counts as the one before them left them, instead of colliding halfway through (which failed
// the whole operation or skipped a batch out of expiry order). One statement takes a block of
// items: it walks the primary key in item order and locks each row as it reaches it, so the
// order is the same as one row at a time, without a round trip per item. A row we waited for
// and that the other workstation changed raises an update conflict once it commits, and a
// holder that outlasts the lock time-out a lock conflict; either fails the attempt as a wait in
// the item queue (ItemQueueError), which the outermost operation's RetryPolicy::itemQueue()
// runs again from the start: waiting again here would keep holding what this transaction took
// already. The operation must therefore run under that policy.
inline void lockCatalogueItems(TMyDataModule &dm, QList<qint64> mlsns)
{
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
        try {
            dm.Query(sql, p);
        } catch (const fb::Error &e) {
            if (e.isLockConflict())
                throw ItemQueueError(e);
            throw;
        }
    }
}

} // namespace stockops
