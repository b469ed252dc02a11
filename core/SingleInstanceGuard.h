#pragma once
// One running copy per user: a lock file in the user's runtime folder named after the
// program's lock name and the user, tried for three seconds. Only the copy that took the lock
// releases it, once, at exit.

#include <QLockFile>
#include <QString>

#include <memory>

// The application's title, shown in captions and in the refusal message.
inline constexpr char kApplicationTitle[] = "蓝杉启衡daro系统";
// Refusal text; %s is the application's title.
inline constexpr char kAlreadyRunningMessage[] =
    "%s 已经运行,不能重复启动。\r\n\r\n你可以在任务栏切换显示正在运行中的本程序!";

class TSingleInstanceGuard {
public:
    static constexpr const char *LockName = "qingshan_qhmzgh";
    static constexpr int WaitMilliseconds = 3000;

    // `lockFolder` defaults to DefaultLockFolder().
    explicit TSingleInstanceGuard(const QString &lockFolder = QString());
    // The user's runtime folder, private to the user (the temp folder when there is none).
    static QString DefaultLockFolder();
    // The lock name and the user's id: two users never share a lock even in one folder.
    static QString DefaultLockFileName();
    ~TSingleInstanceGuard(); // releases the lock when this copy holds it
    TSingleInstanceGuard(const TSingleInstanceGuard &) = delete;
    TSingleInstanceGuard &operator=(const TSingleInstanceGuard &) = delete;

    // Waits up to WaitMilliseconds for the lock. On refusal `errorText` gets the message to
    // show: the "already running" text, or the reason the lock file could not be made.
    bool TryAcquire(QString *errorText = nullptr, int waitMilliseconds = WaitMilliseconds);
    bool IsHeld() const { return m_held; }
    // Releases the lock if this copy holds it; later calls do nothing.
    void Release();

    QString lockFilePath() const { return m_path; }
    static QString AlreadyRunningText();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
