#pragma once
// The backup a schema upgrade makes before its first step, and its restore when a step fails:
// the program's own verified backup (read back, digest checked, attached), beside the
// database, so that it is listed in "数据备份与还原" of that folder like any other.

#include "db/SchemaUpgrade.h"

#include <QString>
#include <functional>

namespace upgradebackup {

// The backup's path, or empty with the reason. `progress` as in a backup of the window.
QString Backup(const QString &dbFile, const clinicdb::BackupFacts &facts, QString &reason,
               const std::function<bool(qint64 done, qint64 total)> &progress = {});
bool Restore(const QString &dbFile, const QString &backupFile, QString &reason);

// The two above as an upgrade's hooks.
void Install(clinicdb::UpgradeHooks &hooks, const std::function<bool(qint64 done, qint64 total)> &progress = {});

} // namespace upgradebackup
