/*
 * Makes a backup of the database file in its own folder before a schema upgrade and puts it back
 * if the upgrade asks for that. Install wraps Backup and Restore as the upgrade's two hooks; the
 * file work itself is done by the backup window's static functions. Failures come back as an empty
 * path or false, with the text in the caller's reason.
 */
#include "UpgradeBackup.h"
#include "UBackupFileHeadBlock.h"
#include "UShuJuBeiFenYuHuiFuFrm.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace upgradebackup {

namespace {
// Who a backup header names as its maker when no operator has signed in yet.
const QString kMaker = QStringLiteral("数据库升级");

// Gives the system's name followed by kernel type and version in brackets, for the backup's
// header.
QString osText()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ')
        + QSysInfo::kernelVersion() + QLatin1Char(')');
}
} // namespace

QString Backup(const QString &dbFile, const clinicdb::BackupFacts &facts, QString &reason,
               const std::function<bool(qint64, qint64)> &progress)
{
    const QFileInfo db(dbFile);
    // completeBaseName drops only the last suffix, so clinic.main.fdb yields a name starting with
    // clinic.main. The time down to the second keeps repeated upgrade attempts from sharing a file
    // name.
    const QString name = QStringLiteral("%1_升级前备份_%2.%3")
                             .arg(db.completeBaseName(),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")),
                                  QLatin1String(TShuJuBeiFenYuHuiFuFrm::Extension));
    const QString path = db.absoluteDir().filePath(name);
    // Carries pointers and callbacks into the backup routine; reason belongs to the caller and
    // only has to live through this call.
    TBeiFenCaoZuo op;
    op.reason = &reason;
    op.progress = progress;
    if (!TShuJuBeiFenYuHuiFuFrm::BackupDBToDiskFile(kMaker, db.absoluteFilePath(), path, QString(), osText(),
                                                    facts.engineVersion, facts.odsMajor, facts.odsMinor, -1,
                                                    facts.dataVersion1, facts.dataVersion2, op))
        return QString();
    return path;
}

// Reads the backup's header before touching the database, since the data versions v1 and v2 that
// the restore needs are taken from there.
bool Restore(const QString &dbFile, const QString &backupFile, QString &reason)
{
    QString user, os, engine, ods1, ods2, pwd;
    qint64 usersn = 0, size = 0;
    int v1 = 0, v2 = 0;
    QDateTime at;
    bool needPassword = false;
    // This reader has no parameter for an error text, so the reason is set here.
    if (!TShuJuBeiFenYuHuiFuFrm::ReadBackupFileInfo(backupFile, user, os, engine, ods1, ods2, usersn, v1, v2, at, pwd,
                                                    needPassword, size)) {
        reason = QStringLiteral("数据备份文件错误: %1").arg(backupFile);
        return false;
    }
    // the backup was made of this very database before the upgrade: it is this clinic's, and the
    // database it replaces may be half-upgraded, so it is not opened to ask
    TBackupFileHeadBlock head;
    qint64 headSize = 0;
    TBackupClinic same;
    if (TShuJuBeiFenYuHuiFuFrm::ReadBackupHead(backupFile, head, headSize)) {
        same.guid = head.m_strClinicGuid;
        same.name = head.m_strClinicName;
    }
    TBeiFenCaoZuo op;
    op.reason = &reason;
    // The clinic identity taken from the backup itself stands in as that of the current database.
    op.current = &same;
    return TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(dbFile, backupFile, QString(), v1, v2, op);
}

// The progress callback is copied into the backup hook, so the hooks can outlive the caller's own
// object. The restore hook reports no progress.
void Install(clinicdb::UpgradeHooks &hooks, const std::function<bool(qint64, qint64)> &progress)
{
    hooks.backup = [progress](const QString &dbFile, const clinicdb::BackupFacts &facts, QString &reason) {
        return Backup(dbFile, facts, reason, progress);
    };
    hooks.restore = [](const QString &dbFile, const QString &backupFile, QString &reason) {
        return Restore(dbFile, backupFile, reason);
    };
}

} // namespace upgradebackup
