#pragma once
// Times the database stamps (FUN_NOW(), in milliseconds) differ only once its clock has moved on.
#include <QDateTime>
#include <QString>
#include <QTest>

namespace testsupport {

// Waits, with events running, until the clock of the database behind `db` (anything with
// Query(), such as TMyDataModule) reads later than `t`; false if it never did.
template <class Db>
bool waitForDatabaseClockPast(Db &db, const QDateTime &t, int timeoutMs = 30000)
{
    return QTest::qWaitFor(
        [&] { return db.Query(QStringLiteral("SELECT FUN_NOW() FROM RDB$DATABASE")).value(0, 0).toDateTime() > t; },
        timeoutMs);
}

} // namespace testsupport
