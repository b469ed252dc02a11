#pragma once
// Seeing a workstation wait for a row another transaction holds: its statement keeps running on
// the server until the holder ends.
#include "data/fb/FbConnection.h"

#include <QString>
#include <QTest>
#include <functional>

namespace testsupport {

// The server's number of the connection's attachment (as the monitoring tables name it).
inline qint64 attachmentId(fb::Connection &c)
{
    return c.query(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).value(0, 0).toLongLong();
}

// Waits, with events running, until attachment `attachment` runs a statement whose text contains
// `sqlPart` (choose a write or locking read of the held row: it cannot end while the holder's
// transaction is open), in a transaction other than `otherThan` when that is given (to see a
// new attempt). `observer` is a connection of its own outside any transaction, so each look
// reads the monitoring tables anew. Returns the waiting statement's transaction number; 0 when
// `over` became true first (the waiting side finished) or after `timeoutMs`.
inline qint64 waitUntilBlocked(fb::Connection &observer, qint64 attachment, const QString &sqlPart,
                               const std::function<bool()> &over = {}, qint64 otherThan = 0, int timeoutMs = 60000)
{
    auto look = observer.prepare(QStringLiteral("SELECT MAX(MON$TRANSACTION_ID) FROM MON$STATEMENTS "
                                                "WHERE MON$ATTACHMENT_ID = :A AND MON$STATE = 1 "
                                                "AND MON$SQL_TEXT CONTAINING :SQL AND MON$TRANSACTION_ID <> :NOT"));
    look->setParam(QStringLiteral("A"), attachment);
    look->setParam(QStringLiteral("SQL"), sqlPart);
    look->setParam(QStringLiteral("NOT"), otherThan);
    qint64 transaction = 0;
    const bool ended = QTest::qWaitFor(
        [&] {
            transaction = look->executeQuery().value(0, 0).toLongLong();
            return transaction > 0 || (over && over());
        },
        timeoutMs);
    return ended ? transaction : 0;
}

} // namespace testsupport
