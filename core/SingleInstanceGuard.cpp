#include "SingleInstanceGuard.h"

#include <QDir>

TSingleInstanceGuard::TSingleInstanceGuard(const QString &lockFolder)
{
    const QString folder = lockFolder.isEmpty() ? QDir::tempPath() : lockFolder;
    m_path = QDir(folder).filePath(QString::fromLatin1(LockName) + QStringLiteral(".lock"));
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
