#include "SingleInstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

QString TSingleInstanceGuard::DefaultLockFolder()
{
    // the user's own runtime folder (private to the user): the shared temp folder would let
    // one user's copy, or anybody's file there, block every other user of the machine
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QString TSingleInstanceGuard::DefaultLockFileName()
{
    return QStringLiteral("%1-%2.lock").arg(QString::fromLatin1(LockName)).arg(::getuid());
}

TSingleInstanceGuard::TSingleInstanceGuard(const QString &lockFolder)
{
    const QString folder = lockFolder.isEmpty() ? DefaultLockFolder() : lockFolder;
    m_path = QDir(folder).filePath(DefaultLockFileName());
    m_lock = std::make_unique<QLockFile>(m_path);
    // never take over a live holder's lock because of its age; a dead holder's lock is
    // still recognised as stale and taken over
    m_lock->setStaleLockTime(0);
}

TSingleInstanceGuard::~TSingleInstanceGuard()
{
    Release();
}

QString TSingleInstanceGuard::AlreadyRunningText()
{
    return QString::fromUtf8(kAlreadyRunningMessage).replace(QStringLiteral("%s"), QString::fromUtf8(kApplicationTitle));
}

bool TSingleInstanceGuard::TryAcquire(QString *errorText, int waitMilliseconds)
{
    if (m_held)
        return true;
    m_held = m_lock->tryLock(waitMilliseconds);
    if (!m_held && errorText) {
        switch (m_lock->error()) {
        case QLockFile::LockFailedError:
        case QLockFile::NoError:
            *errorText = AlreadyRunningText();
            break;
        case QLockFile::PermissionError:
            *errorText = QStringLiteral("无法创建单实例锁文件 %1: 没有权限").arg(QDir::toNativeSeparators(m_path));
            break;
        case QLockFile::UnknownError:
            *errorText = QStringLiteral("无法创建单实例锁文件 %1").arg(QDir::toNativeSeparators(m_path));
            break;
        }
    }
    return m_held;
}

void TSingleInstanceGuard::Release()
{
    if (!m_held)
        return;
    m_lock->unlock();
    m_held = false;
}
