// The file work of backup and restore, usable without a window.
#include "UBackupFileHeadBlock.h"
#include "UShuJuBeiFenYuHuiFuFrm.h"
#include "data/fb/FbConnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QString kCancelled = QStringLiteral("操作已取消,数据库未做任何改动");
// The scratch file of a restore, beside the database so that the last step is one rename.
const QString kRestoreScratch = QStringLiteral("zqkbacktemp0.tmp");
// The scratch copy a backup is checked with, in the backup's folder.
const QString kVerifyScratchPattern = QStringLiteral("zqkverify_*.tmp");
const QString kPartSuffix = QStringLiteral(".part");
const QString kDamaged = QStringLiteral("备份文件已损坏(内容与备份时记录的校验码不符),无法用这个文件还原,数据库未做任何改动");
const QString kUnverified = QStringLiteral("这个备份文件由旧版本程序生成,没有记录校验码,无法确认备份内容完整无损");
const QString kNotAnswered = QStringLiteral("没有还原,数据库未做任何改动");
const QString kClinicQuery = QStringLiteral("SELECT FIRST 1 R_GUID, JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN");
// Backups carry the whole patient database: only their owner reads them.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// How long the engine may take to let go of a file it was asked to close.
constexpr int kHoldWaitMs = 2000;

bool fail(const TBeiFenCaoZuo &op, const QString &why)
{
    if (op.reason)
        *op.reason = why;
    return false;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1);
}

// Holds a database file exclusively, as the embedded engine does while it has it attached:
// while held, no engine (of this program or another) can attach it.
class ExclusiveHold {
public:
    ~ExclusiveHold() { release(); }
    bool acquire(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        QElapsedTimer clock;
        clock.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || clock.elapsed() > kHoldWaitMs) {
                release();
                return false;
            }
            QThread::msleep(50);
        }
        return true;
    }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing drops the lock
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Creates `f` anew, readable by its owner only from the first byte on (an older file of the
// name is removed first: opening it would keep its mode).
bool createPrivate(QFile &f)
{
    QFile::remove(f.fileName());
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly);
}

bool syncToDisk(QFile &f)
{
    return f.flush() && ::fsync(f.handle()) == 0;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies `length` bytes from the current position of `src` to `dst` in chunks, reporting
// `base + copied` of `total` after each, and adding them to `hash`. Fails on a short read or
// write, and on cancel.
bool copyBytes(QFile &src, QFile &dst, qint64 length, qint64 base, qint64 total, const TBeiFenCaoZuo &op,
               QCryptographicHash &hash)
{
    const qint64 chunk = std::max<qint64>(4096, op.chunkSize);
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 copied = 0;
    while (copied < length) {
        const qint64 want = std::min(chunk, length - copied);
        const qint64 got = src.read(buffer.data(), want);
        if (got != want)
            return fail(op, QStringLiteral("读取文件出错: %1\r\n%2").arg(src.fileName(), src.errorString()));
        hash.addData(QByteArrayView(buffer.constData(), got));
        const qint64 put = TShuJuBeiFenYuHuiFuFrm::ChunkWriter()(dst, buffer.constData(), got);
        if (put != got)
            return fail(op, QStringLiteral("写入文件出错(磁盘已满或无写入权限): %1\r\n%2")
                                .arg(dst.fileName(), dst.errorString()));
        copied += got;
        if (op.progress && !op.progress(base + copied, total))
            return fail(op, kCancelled);
    }
    return true;
}

bool enoughSpace(const QString &folder, qint64 needed, const TBeiFenCaoZuo &op)
{
    QStorageInfo disk(folder);
    disk.refresh();
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < needed)
        return fail(op, QStringLiteral("磁盘空间不足: 需要 %1 MB,可用 %2 MB\r\n%3")
                            .arg(megabytes(needed), megabytes(disk.bytesAvailable()), folder));
    return true;
}

fb::ConnectParams embeddedParams(const QString &path)
{
    fb::setEmbeddedLockFolder(fb::defaultEmbeddedLockFolder());
    fb::ConnectParams p;
    p.mode = fb::ConnectParams::Mode::Embedded;
    p.database = QFileInfo(path).absoluteFilePath();
    return p;
}

// Attaches a database file with the embedded engine and reads from it, and the clinic it
// belongs to when `clinic` is given.
bool databaseOpens(const QString &path, const TBeiFenCaoZuo &op, TBackupClinic *clinic = nullptr)
{
    try {
        fb::Connection c;
        c.open(embeddedParams(path));
        c.query(QStringLiteral("SELECT MON$ODS_MAJOR FROM MON$DATABASE"));
        const fb::DataSet n = c.query(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
        // a database without the clinic's table is still a database: its backup names no clinic
        if (clinic) {
            try {
                *clinic = TShuJuBeiFenYuHuiFuFrm::ClinicOf(c);
            } catch (const std::exception &) {
                *clinic = TBackupClinic();
            }
        }
        c.close();
        if (n.rowCount() != 1 || n.value(0, 0).toLongLong() <= 0)
            return fail(op, QStringLiteral("备份中的数据库没有数据表"));
        return true;
    } catch (const std::exception &e) {
        return fail(op, QStringLiteral("备份中的数据库无法打开: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Writes the database copy held by a backup file into `target` (created anew), synced to disk,
// checking the length and digest the header records as it goes. The target is removed again
// on any failure.
bool extractDatabase(const QString &backupfile, const QString &target, const TBeiFenCaoZuo &op,
                     qint64 base = 0, qint64 total = -1)
{
    QFile src(backupfile);
    if (!src.open(QIODevice::ReadOnly))
        return fail(op, QStringLiteral("无法读取备份文件: %1\r\n%2").arg(backupfile, src.errorString()));
    TBackupFileHeadBlock head;
    head.MsgGlobalBuffer = src.read(TBackupFileHeadBlock::BlockSize);
    if (!head.GetObjectFromBuffer())
        return fail(op, QStringLiteral("数据备份文件错误,无法用这个文件还原"));
    const qint64 length = src.size() - TBackupFileHeadBlock::BlockSize;
    if (length <= 0 || !src.seek(TBackupFileHeadBlock::BlockSize))
        return fail(op, QStringLiteral("备份文件不完整: %1").arg(backupfile));
    // a cut or lengthened file is refused before anything is written
    if (head.m_bYouJiaoYan && length != head.m_nCopyLength)
        return fail(op, QStringLiteral("备份文件不完整(长度为 %1 字节,备份时为 %2 字节),无法用这个文件还原,数据库未做任何改动")
                            .arg(length)
                            .arg(head.m_nCopyLength));
    QFile dst(target);
    if (!createPrivate(dst))
        return fail(op, QStringLiteral("无法创建文件: %1\r\n%2").arg(target, dst.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool ok = copyBytes(src, dst, length, base, total < 0 ? length : total, op, hash)
        && (syncToDisk(dst) || fail(op, QStringLiteral("写入文件出错: %1\r\n%2").arg(target, dst.errorString())));
    dst.close();
    if (ok && QFileInfo(target).size() != length)
        ok = fail(op, QStringLiteral("写入的文件大小不对: %1").arg(target));
    if (ok && head.m_bYouJiaoYan && hash.result() != head.m_CopySha256)
        ok = fail(op, kDamaged);
    if (!ok) {
        QFile::remove(target);
        return false;
    }
    if (!head.m_bYouJiaoYan && op.warning)
        *op.warning = kUnverified;
    return true;
}

// The clinic of the database file a restore would replace; an unreadable one is told so.
TBackupClinic clinicOfFile(const QString &path)
{
    TBackupClinic clinic;
    try {
        fb::Connection c;
        c.open(embeddedParams(path));
        clinic = TShuJuBeiFenYuHuiFuFrm::ClinicOf(c);
        c.close();
    } catch (const std::exception &) {
        clinic.readable = false;
    }
    return clinic;
}

QString clinicText(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("(未记录诊所名称)") : name.trimmed();
}

// Writes a changed header over the first block of a backup file, synced to disk.
bool rewriteHead(const QString &file, const TBackupFileHeadBlock &head, const TBeiFenCaoZuo &op)
{
    QFile f(file);
    const bool ok = f.open(QIODevice::ReadWrite)
        && TShuJuBeiFenYuHuiFuFrm::ChunkWriter()(f, head.MsgGlobalBuffer.constData(), TBackupFileHeadBlock::BlockSize)
            == TBackupFileHeadBlock::BlockSize
        && syncToDisk(f);
    return ok || fail(op, QStringLiteral("写入备份文件出错: %1\r\n%2").arg(file, f.errorString()));
}

// Whether some program holds `path` locked (a backup still writing it, an engine attached).
bool heldByOthers(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

QString versionText(int v1, int v2)
{
    return QStringLiteral("%1.%2").arg(v1).arg(v2);
}
} // namespace

TShuJuBeiFenYuHuiFuFrm::TChunkWriter &TShuJuBeiFenYuHuiFuFrm::ChunkWriter()
{
    static TChunkWriter writer = [](QFileDevice &file, const char *data, qint64 size) {
        return file.write(data, size);
    };
    return writer;
}

int TShuJuBeiFenYuHuiFuFrm::QingLiCanLiuWenJian(const QString &folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    const QDir dir(folder);
    const QStringList patterns{QStringLiteral("*.") + QLatin1String(Extension) + kPartSuffix, kVerifyScratchPattern,
                               kRestoreScratch};
    int removed = 0;
    for (const QFileInfo &fi : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!heldByOthers(fi.absoluteFilePath()) && QFile::remove(fi.absoluteFilePath()))
            ++removed;
    return removed;
}

bool TShuJuBeiFenYuHuiFuFrm::ReadBackupHead(const QString &filename, TBackupFileHeadBlock &head, qint64 &filebytesize)
{
    QFile f(filename);
    if (!QFileInfo(filename).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    // a header without a database behind it is no backup
    if (f.size() <= TBackupFileHeadBlock::BlockSize)
        return false;
    head.MsgGlobalBuffer = f.read(TBackupFileHeadBlock::BlockSize);
    if (!head.GetObjectFromBuffer())
        return false;
    filebytesize = f.size();
    return true;
}

bool TShuJuBeiFenYuHuiFuFrm::ReadBackupFileInfo(const QString &filename, QString &username, QString &osver,
                                                QString &fbver, QString &fbodsv1, QString &fbodsv2, qint64 &usersn,
                                                int &ver1, int &ver2, QDateTime &dt, QString &pwd, bool &pwdvalid,
                                                qint64 &filebytesize)
{
    TBackupFileHeadBlock head;
    qint64 size = 0;
    if (!ReadBackupHead(filename, head, size))
        return false;
    username = head.m_strUserName;
    osver = head.m_OSVersion;
    fbver = head.m_FireBirdVersion;
    fbodsv1 = head.m_FireBirdODS_V1;
    fbodsv2 = head.m_FireBirdODS_V2;
    usersn = head.m_nUserSN;
    ver1 = head.m_nVersion1;
    ver2 = head.m_nVersion2;
    dt = head.m_dDateTime;
    pwd = head.m_strPassword;
    pwdvalid = head.m_bNeedPassword;
    filebytesize = size;
    return true;
}

TBackupClinic TShuJuBeiFenYuHuiFuFrm::ClinicOf(fb::Connection &connection)
{
    TBackupClinic clinic;
    const fb::DataSet ds = connection.query(kClinicQuery);
    if (ds.rowCount() == 1) {
        clinic.guid = ds.value(0, 0).toString().trimmed();
        clinic.name = ds.value(0, 1).toString().trimmed();
    }
    return clinic;
}

QString TShuJuBeiFenYuHuiFuFrm::RestoreQuestion(const TBackupFileHeadBlock &head, const TBackupClinic &current)
{
    const QString ours = current.readable ? clinicText(current.name) : QStringLiteral("(当前数据库无法读取)");
    const QString ask = QStringLiteral("\r\n\r\n还原后当前数据库的全部数据将被这个备份替换。确实要用这个备份文件还原吗?");
    if (!head.m_bYouJiaoYan)
        return kUnverified + QStringLiteral(",也没有记录所属诊所,无法确认它是本诊所的备份。\r\n\r\n当前数据库所属诊所: ")
            + ours + ask;
    if (head.m_strClinicGuid.isEmpty())
        return QStringLiteral("这个备份文件没有记录所属诊所,无法确认它是本诊所的备份。\r\n\r\n当前数据库所属诊所: ")
            + ours + ask;
    if (current.readable && !current.guid.isEmpty() && current.guid == head.m_strClinicGuid)
        return QString();
    QString text = QStringLiteral("这个备份文件不是当前数据库的备份,可能是其他诊所的数据!\r\n\r\n备份文件所属诊所: %1\r\n"
                                  "当前数据库所属诊所: %2")
                       .arg(clinicText(head.m_strClinicName), ours);
    if (current.readable && clinicText(head.m_strClinicName) == ours)
        text += QStringLiteral("\r\n(两者名称相同,但不是同一个数据库)");
    return text + ask;
}

bool TShuJuBeiFenYuHuiFuFrm::BackupDBToDiskFile(const QString &username, const QString &dbfullfilename,
                                                const QString &backupfullfilename, const QString &pwd,
                                                const QString &osver, const QString &fbver, const QString &fbodsv1,
                                                const QString &fbodsv2, qint64 usersn, int ver1, int ver2,
                                                const TBeiFenCaoZuo &op)
{
    const QFileInfo db(dbfullfilename);
    if (!db.isFile())
        return fail(op, QStringLiteral("数据库文件不存在: %1").arg(dbfullfilename));
    TBackupFileHeadBlock head;
    head.m_strUserName = username;
    head.m_nUserSN = usersn;
    head.m_nVersion1 = quint16(ver1);
    head.m_nVersion2 = quint16(ver2);
    head.m_strPassword = BackupPassword::Field(pwd);
    head.m_bNeedPassword = !head.m_strPassword.isEmpty();
    head.m_dDateTime = QDateTime::currentDateTime();
    head.m_OSVersion = osver;
    head.m_FireBirdVersion = fbver;
    head.m_FireBirdODS_V1 = fbodsv1;
    head.m_FireBirdODS_V2 = fbodsv2;
    // the digest is known once the copy is made; its room is taken now
    head.m_bYouJiaoYan = true;
    head.m_nCopyLength = db.size();
    head.m_CopySha256 = QByteArray(TBackupFileHeadBlock::DigestSize, '\0');
    if (!head.PutObjectToBuffer())
        return fail(op, QStringLiteral("备份文件头信息过长"));

    ExclusiveHold hold;
    if (!hold.acquire(dbfullfilename))
        return fail(op, QStringLiteral("数据库文件正被使用,无法备份(其他电脑或程序应先退出): %1").arg(dbfullfilename));
    QFile src(dbfullfilename);
    if (!src.open(QIODevice::ReadOnly))
        return fail(op, QStringLiteral("无法读取数据库文件: %1\r\n%2").arg(dbfullfilename, src.errorString()));
    const qint64 dbSize = src.size();
    const QString folder = QFileInfo(backupfullfilename).absolutePath();
    // the backup, and for its check a scratch copy of the database
    if (!enoughSpace(folder, TBackupFileHeadBlock::BlockSize + dbSize * (op.verify ? 2 : 1), op))
        return false;

    // written under another name and put in place only once checked: a failed backup leaves
    // no file, and an older backup of the same name stays until the new one is good
    const QString part = backupfullfilename + kPartSuffix;
    QFile dst(part);
    if (!createPrivate(dst))
        return fail(op, QStringLiteral("无法创建备份文件: %1\r\n%2").arg(part, dst.errorString()));
    // held while it is written and checked: opening the dialog elsewhere does not clear it away
    ExclusiveHold partHold;
    partHold.acquire(part);
    const qint64 total = dbSize * (op.verify ? 2 : 1);
    const auto writeHead = [&] {
        return ChunkWriter()(dst, head.MsgGlobalBuffer.constData(), TBackupFileHeadBlock::BlockSize)
                == TBackupFileHeadBlock::BlockSize
            || fail(op, QStringLiteral("写入备份文件出错: %1\r\n%2").arg(part, dst.errorString()));
    };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool ok = writeHead() && copyBytes(src, dst, dbSize, 0, total, op, hash);
    if (ok) {
        head.m_nCopyLength = dbSize;
        head.m_CopySha256 = hash.result();
        ok = (head.PutObjectToBuffer() || fail(op, QStringLiteral("备份文件头信息过长")))
            && (dst.seek(0) || fail(op, QStringLiteral("写入备份文件出错: %1\r\n%2").arg(part, dst.errorString())))
            && writeHead();
    }
    ok = ok && (syncToDisk(dst) || fail(op, QStringLiteral("写入备份文件出错: %1\r\n%2").arg(part, dst.errorString())));
    dst.close();
    src.close();
    hold.release();
    if (ok && QFileInfo(part).size() != dbSize + TBackupFileHeadBlock::BlockSize)
        ok = fail(op, QStringLiteral("备份文件大小不对: %1").arg(part));

    if (ok && op.verify) {
        const QString scratch = QDir(folder).filePath(QString(kVerifyScratchPattern)
                                                          .replace(QLatin1Char('*'), QUuid::createUuid().toString(QUuid::Id128).left(8)));
        QString why;
        TBeiFenCaoZuo check = op;
        check.reason = &why;
        TBackupClinic clinic;
        if (!(extractDatabase(part, scratch, check, dbSize, total) && databaseOpens(scratch, check, &clinic)))
            ok = fail(op, why == kCancelled ? why : QStringLiteral("备份文件校验失败: %1").arg(why));
        QFile::remove(scratch);
        // the clinic as the copy itself names it; the digest covers the copy only
        if (ok && !clinic.guid.isEmpty()) {
            head.m_strClinicGuid = clinic.guid;
            head.m_strClinicName = clinic.name;
            ok = (head.PutObjectToBuffer() || fail(op, QStringLiteral("备份文件头信息过长"))) && rewriteHead(part, head, op);
        }
        TBackupFileHeadBlock back;
        qint64 size = 0;
        if (ok
            && (!ReadBackupHead(part, back, size) || back.m_nVersion1 != head.m_nVersion1
                || back.m_nVersion2 != head.m_nVersion2 || back.m_strPassword != head.m_strPassword
                || back.m_CopySha256 != head.m_CopySha256 || back.m_strClinicGuid != head.m_strClinicGuid))
            ok = fail(op, QStringLiteral("备份文件校验失败: 文件头读不回"));
    }
    if (ok && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(backupfullfilename).constData()) != 0)
        ok = fail(op, QStringLiteral("无法保存备份文件: %1").arg(backupfullfilename));
    if (!ok) {
        QFile::remove(part);
        return false;
    }
    syncFolder(folder);
    return true;
}

bool TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(const QString &dbfullfilename, const QString &backupfullfilename,
                                                 const QString &pwd, int ver1, int ver2, const TBeiFenCaoZuo &op)
{
    TBackupFileHeadBlock head;
    qint64 size = 0;
    if (!ReadBackupHead(backupfullfilename, head, size))
        return fail(op, QStringLiteral("数据备份文件错误,无法用这个文件还原"));
    const int v1 = head.m_nVersion1, v2 = head.m_nVersion2;
    if (v1 != ver1 || v2 != ver2)
        return fail(op, QStringLiteral("数据备份文件版本同当前版本不一致,无法用这个文件还原\r\n备份数据版本: %1\r\n程序版本:%2")
                            .arg(versionText(v1, v2), versionText(ver1, ver2)));
    if (head.m_bNeedPassword && !BackupPassword::Matches(pwd, head.m_strPassword))
        return fail(op, QStringLiteral("输入密码错误,无法还原这个备份数据"));
    // another clinic's backup, or one too old to say, needs a yes before anything is replaced
    if (QFileInfo(dbfullfilename).isFile()) {
        const QString question = RestoreQuestion(head, op.current ? *op.current : clinicOfFile(dbfullfilename));
        if (!question.isEmpty() && !(op.confirm && op.confirm(question)))
            return fail(op, kNotAnswered);
    }

    const QFileInfo db(dbfullfilename);
    const QString folder = db.absolutePath();
    if (!QFileInfo(folder).isDir())
        return fail(op, QStringLiteral("数据库文件夹不存在: %1").arg(folder));
    const qint64 length = size - TBackupFileHeadBlock::BlockSize;
    if (!enoughSpace(folder, length, op))
        return false;

    // no engine may attach the database from here to the rename
    ExclusiveHold hold;
    if (db.exists() && !hold.acquire(dbfullfilename))
        return fail(op, QStringLiteral("数据库文件正被使用,无法还原(其他电脑或程序应先退出): %1").arg(dbfullfilename));
    const QString scratch = QDir(folder).filePath(kRestoreScratch);
    if (!extractDatabase(backupfullfilename, scratch, op))
        return false;
    if (op.verify && !databaseOpens(scratch, op)) {
        QFile::remove(scratch);
        return false;
    }
    if (db.exists())
        QFile::setPermissions(scratch, QFile::permissions(dbfullfilename));
    // one step: whoever looks sees the old database or the restored one, never a mix
    if (std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(dbfullfilename).constData()) != 0) {
        QFile::remove(scratch);
        return fail(op, QStringLiteral("无法替换数据库文件: %1").arg(dbfullfilename));
    }
    syncFolder(folder);
    return true;
}
