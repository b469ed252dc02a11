/*
 * Keeps local settings in one SQLite table, a row per integer key and a column per kind of value.
 * Reads give an empty value for a missing row or a NULL, writes insert or update a single column,
 * and failures surface as TIniCfgError. Strings under protected keys pass through seal and unseal,
 * which use a key kept in a separate file and cached in m_key. The constructor opens the database
 * first, then derives the render settings from three entries and applies them if no application
 * object exists yet.
 */
#include "UIniCfgDataModule.h"
#include "UAesGcm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStandardPaths>
#include <QtGlobal>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <memory>

TIniCfgDataModule *IniCfgDataModule = nullptr;

namespace {

// A key file of another size counts as damaged in loadKey.
constexpr int kKeyBytes = 32;
// Tells sealed text from clear text in the same column. With another prefix, values sealed earlier
// would be taken for clear text and sealed a second time.
const QString kSealPrefix = QStringLiteral("enc1:");
const QString kDateTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

struct StmtDeleter {
    // Finalizes on every way out, including a throw from fail; sqlite3_close refuses a connection
    // that still has open statements.
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Sealed values are bound to their key, so a value copied to another key does not open.
QByteArray associatedData(int paramentry)
{
    // Key 58 gives "AA10A1:58". Changing this text would keep values sealed earlier from opening.
    return QByteArrayLiteral("AA10A1:") + QByteArray::number(paramentry);
}

QDateTime parseStoredDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // A format must match the whole text, so the exact forms are tried in turn. The second one
    // fits the datetime() text that ensureTable stores.
    for (const QString &fmt : {kDateTimeText, QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                               QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid())
            return dt;
    }
    // Covers ISO text with a zone: 08:00 marked as UTC becomes 10:00 on a machine at UTC+2.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid())
        return dt.toLocalTime();
    const QDate d = QDate::fromString(t, Qt::ISODate);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

} // namespace

TIniCfgDataModule::TIniCfgDataModule(QObject *owner, const QString &folder, const QString &keyFolder)
    : QObject(owner), m_keyFolder(keyFolder)
{
    try {
        open(folder.isEmpty() ? ProgramFolder() : folder);
        m_render = RenderSettingsFor(ReadParamEntryInteger(KeyRenderer), ReadParamEntryInteger(KeyLegacyRenderer),
                                     ReadParamEntryInteger(KeySoftwareRenderer));
    } catch (...) {
        // no destructor runs for a constructor that throws; sqlite hands out a handle even
        // when the open fails
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
    // Qt reads these attributes when the application object is made, so setting them later would
    // have no effect.
    if (!QCoreApplication::instance()) {
        if (m_render.softwareRendering) {
            QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
            if (!qEnvironmentVariableIsSet("LIBGL_ALWAYS_SOFTWARE"))
                qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        }
        if (m_render.desktopOpenGL)
            QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    }
}

TIniCfgDataModule::~TIniCfgDataModule()
{
    // A short-lived store, like the one in ApplyRenderSettings, must not clear a global pointer
    // that refers to another instance.
    if (IniCfgDataModule == this)
        IniCfgDataModule = nullptr;
    if (m_db)
        sqlite3_close(m_db);
    // Reaches the cached bytes only while no copy from loadKey is still held, because a shared
    // QByteArray detaches before it is written.
    if (m_key)
        m_key->fill('\0');
}

QString TIniCfgDataModule::ProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // before the application object exists Qt cannot say; ask the kernel
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.canonicalFilePath()).absolutePath();
}

TRenderSettings TIniCfgDataModule::RenderSettingsFor(const TValue &s20, const TValue &s21, const TValue &s22)
{
    TRenderSettings r;
    r.renderer = s20.asInteger();
    switch (r.renderer) {
    case 0:
        break;
    case 1:
        r.softwareRendering = true;
        r.multisample3D = false;
        break;
    case 2:
        r.desktopOpenGL = true;
        r.multisample3D = false;
        break;
    default: // unknown renderer: Qt's defaults
        break;
    }
    r.legacyMode = s21.asInteger() != 0;
    // Applied after the switch so that it adds to the chosen renderer: s20 = 2 with s22 = 1 sets
    // both desktopOpenGL and softwareRendering.
    if (s22.asInteger() != 0)
        r.softwareRendering = true;
    return r;
}

TRenderSettings TIniCfgDataModule::ApplyRenderSettings(const QString &folder)
{
    if (QCoreApplication::instance())
        qWarning("TIniCfgDataModule::ApplyRenderSettings called after the application object was made");
    // The constructor does the applying; the database is closed again on return and the settings
    // are handed back as the result.
    TIniCfgDataModule store(nullptr, folder);
    return store.renderSettings();
}

// Decides which string entries are sealed. A key added here has its clear value sealed at the next
// read; a key removed would have its stored sealed text returned as it is, prefix included.
bool TIniCfgDataModule::IsProtectedEntry(int paramentry)
{
    switch (paramentry) {
    case 58:
    case 205:
    case 207:
    case 209: // access code of the back-office console
    case 611:
    case 631:
    case 651:
    case 671:
    case 50883: // password of the device bridge's account
    case 50011: // secret key of the insurance gateway
    case 50018: // key of the insurance configuration row's secrets
        return true;
    default:
        return false;
    }
}

// Column names cannot be bound as SQL parameters, so they are spliced into the statements from
// this list and must match the table made in ensureTable.
const char *TIniCfgDataModule::columnName(Column c)
{
    switch (c) {
    case Column::Integer: return "AAE100";
    case Column::DateTime: return "AAE036";
    case Column::String: return "AAA103";
    case Column::Double: return "AKC264";
    case Column::Blob: return "AAE103";
    }
    return "AAE100";
}

// Does not return, so callers go on without a check of their own.
void TIniCfgDataModule::fail(const QString &what) const
{
    const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    throw TIniCfgError(QStringLiteral("本地配置文件 %1 %2: %3").arg(m_filePath, what, detail).toStdString());
}

void TIniCfgDataModule::open(const QString &folder)
{
    // Set before opening, because fail puts the path into its message.
    m_filePath = QDir(folder).filePath(QString::fromLatin1(FileName));
    const int rc = sqlite3_open_v2(QFile::encodeName(m_filePath).constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("无法打开或创建"));
    // overwritten values (a password re-sealed) must not linger in free pages of the file
    exec("PRAGMA secure_delete = ON");
    ensureTable();
}

void TIniCfgDataModule::exec(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // Copied before sqlite3_free releases the buffer, and freed before the throw so that it
        // does not leak.
        const QString msg = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        throw TIniCfgError(QStringLiteral("本地配置文件 %1 执行失败: %2").arg(m_filePath, msg).toStdString());
    }
}

void TIniCfgDataModule::ensureTable()
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT COUNT(*) FROM sqlite_master WHERE UPPER(type) = 'TABLE' AND UPPER(name) = 'AA10A1'",
                           -1, &raw, nullptr) != SQLITE_OK)
        fail(QStringLiteral("读取失败"));
    Stmt st(raw);
    if (sqlite3_step(st.get()) != SQLITE_ROW)
        fail(QStringLiteral("读取失败"));
    if (sqlite3_column_int(st.get(), 0) > 0)
        return;
    st.reset();
    // Table and first row must appear together: if the insert failed alone, the next start would
    // find the table and return early without the row.
    exec("BEGIN");
    try {
        // SQLite does not enforce the declared sizes, so a sealed text longer than 250 characters
        // still fits and a number is not rounded to four decimals.
        exec("CREATE TABLE [AA10A1] ( [AAA102] INTEGER PRIMARY KEY NOT NULL ,[AAE100] INTEGER,"
             "[AAE036] DATETIME, [AAA103] NVARCHAR(250), [AKC264] DECIMAL(12,4),[AAE103] BLOB) ");
        exec("INSERT INTO AA10A1 (AAA102, AAE100, AAE036) VALUES (1, 1, datetime('now', 'localtime'))");
        exec("COMMIT");
    } catch (...) {
        // Bypasses exec, whose own exception would replace the one being reported.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

namespace {

// Runs "SELECT <column> FROM AA10A1 WHERE AAA102 = ?" and hands the row to `read`, which is not
// called when the key has no row or the column is NULL.
template <class F>
bool readColumnValue(sqlite3 *db, const char *column, int paramentry, F &&read)
{
    const QByteArray sql = QByteArrayLiteral("SELECT ") + column + " FROM AA10A1 WHERE AAA102 = ?1";
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
        return false;
    Stmt st(raw);
    sqlite3_bind_int(st.get(), 1, paramentry);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        // SQLite's text and blob pointers end with the statement, so the callback must copy what
        // it keeps.
        if (sqlite3_column_type(st.get(), 0) != SQLITE_NULL)
            read(st.get());
        return true;
    }
    // A missing row counts as success and leaves the caller's result empty; false is left for SQL
    // errors, which the callers pass to fail.
    return rc == SQLITE_DONE;
}

QString columnText(sqlite3_stmt *st)
{
    // The text is fetched first so that the byte count refers to its UTF-8 form.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    return QString::fromUtf8(p, sqlite3_column_bytes(st, 0));
}

} // namespace

TValue TIniCfgDataModule::ReadParamEntryInteger(int paramentry)
{
    TValue result;
    if (!readColumnValue(m_db, columnName(Column::Integer), paramentry, [&](sqlite3_stmt *st) {
            // A value beyond int keeps its 64 bits: 3000000000 is returned as qint64 instead of
            // being cut.
            const qint64 v = sqlite3_column_int64(st, 0);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                result = TValue(static_cast<int>(v));
            else
                result = TValue(v);
        }))
        fail(QStringLiteral("读取失败"));
    return result;
}

TValue TIniCfgDataModule::ReadParamEntryDouble(int paramentry)
{
    TValue result;
    if (!readColumnValue(m_db, columnName(Column::Double), paramentry,
                         [&](sqlite3_stmt *st) { result = TValue(sqlite3_column_double(st, 0)); }))
        fail(QStringLiteral("读取失败"));
    return result;
}

TValue TIniCfgDataModule::ReadParamEntryDateTime(int paramentry)
{
    TValue result;
    if (!readColumnValue(m_db, columnName(Column::DateTime), paramentry, [&](sqlite3_stmt *st) {
            // Unreadable text gives the same empty result as a missing row.
            const QDateTime dt = parseStoredDateTime(columnText(st));
            if (dt.isValid())
                result = TValue(dt);
        }))
        fail(QStringLiteral("读取失败"));
    return result;
}

TValue TIniCfgDataModule::ReadParamEntryString(int paramentry)
{
    std::optional<QString> stored;
    if (!readColumnValue(m_db, columnName(Column::String), paramentry,
                         [&](sqlite3_stmt *st) { stored = columnText(st).trimmed(); }))
        fail(QStringLiteral("读取失败"));
    // NULL or no row gives an empty value, whereas a stored empty string is returned as an empty
    // string.
    if (!stored)
        return TValue();
    if (!IsProtectedEntry(paramentry) || stored->isEmpty())
        return TValue(*stored);
    if (stored->startsWith(kSealPrefix)) {
        if (auto plain = unseal(paramentry, *stored))
            return TValue(plain->trimmed());
        return TValue(); // never hand out the sealed text
    }
    // left in the clear by an earlier version: seal it now (or at a later read, when the key
    // file cannot be written at the moment)
    try {
        WriteParamEntryString(paramentry, *stored);
    } catch (const TIniCfgError &e) {
        // A failed sealing is just logged, since the value itself was read correctly. The message
        // names the key and not the value.
        qWarning("local setting %d stays unsealed for now: %s", paramentry, e.what());
    }
    return TValue(*stored);
}

std::optional<QByteArray> TIniCfgDataModule::ReadParamEntryBLOB(int paramentry)
{
    std::optional<QByteArray> result;
    if (!readColumnValue(m_db, columnName(Column::Blob), paramentry, [&](sqlite3_stmt *st) {
            // A zero-length blob reads as no value, matching WriteParamEntryBLOB, which stores
            // NULL for empty data.
            const int n = sqlite3_column_bytes(st, 0);
            if (n > 0)
                result = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), n);
        }))
        fail(QStringLiteral("读取失败"));
    return result;
}

void TIniCfgDataModule::writeColumn(int paramentry, Column c,
                                    const std::function<int(sqlite3_stmt *, int)> &bind)
{
    // the column name comes from the fixed list above, never from outside
    const char *col = columnName(c);
    // One key can hold values of several kinds at once, so an existing row has just this column
    // updated; replacing the whole row would lose the others. The conflict clause relies on AAA102
    // being the primary key.
    const QByteArray sql = QByteArrayLiteral("INSERT INTO AA10A1 (AAA102, ") + col
        + ") VALUES (?1, ?2) ON CONFLICT(AAA102) DO UPDATE SET " + col + " = excluded." + col;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
        fail(QStringLiteral("写入失败"));
    Stmt st(raw);
    // The order matters: the statement is stepped only after both values are bound, and bind
    // receives 2 as its parameter index.
    if (sqlite3_bind_int(st.get(), 1, paramentry) != SQLITE_OK || bind(st.get(), 2) != SQLITE_OK
        || sqlite3_step(st.get()) != SQLITE_DONE)
        fail(QStringLiteral("写入失败"));
}

void TIniCfgDataModule::WriteParamEntryInteger(int paramentry, int value)
{
    writeColumn(paramentry, Column::Integer, [value](sqlite3_stmt *st, int i) { return sqlite3_bind_int(st, i, value); });
}

void TIniCfgDataModule::WriteParamEntryString(int paramentry, const QString &value)
{
    // Empty text is stored unsealed, so it can be read back without the key file. Sealing comes
    // before the write, so a failure there throws and leaves the stored value as it was.
    QString text = value.trimmed();
    if (IsProtectedEntry(paramentry) && !text.isEmpty())
        text = seal(paramentry, text);
    const QByteArray utf8 = text.toUtf8();
    writeColumn(paramentry, Column::String, [&utf8](sqlite3_stmt *st, int i) {
        return sqlite3_bind_text(st, i, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    });
}

void TIniCfgDataModule::WriteParamEntryDouble(int paramentry, double value)
{
    writeColumn(paramentry, Column::Double, [value](sqlite3_stmt *st, int i) { return sqlite3_bind_double(st, i, value); });
}

void TIniCfgDataModule::WriteParamEntryDateTime(int paramentry, const QDateTime &value)
{
    // Converted to local time because parseStoredDateTime reads this format as local; 08:00 UTC is
    // stored as 16:00 at UTC+8. An invalid date becomes empty text and then NULL.
    const QByteArray text = value.isValid() ? value.toLocalTime().toString(kDateTimeText).toUtf8() : QByteArray();
    writeColumn(paramentry, Column::DateTime, [&text](sqlite3_stmt *st, int i) {
        if (text.isEmpty())
            return sqlite3_bind_null(st, i);
        return sqlite3_bind_text(st, i, text.constData(), text.size(), SQLITE_TRANSIENT);
    });
}

void TIniCfgDataModule::WriteParamEntryBLOB(int paramentry, const QByteArray &value)
{
    writeColumn(paramentry, Column::Blob, [&value](sqlite3_stmt *st, int i) {
        if (value.isEmpty())
            return sqlite3_bind_null(st, i);
        return sqlite3_bind_blob(st, i, value.constData(), value.size(), SQLITE_TRANSIENT);
    });
}

void TIniCfgDataModule::WriteParamEntryBLOB(int paramentry, QIODevice *st)
{
    QByteArray data;
    // A null device clears the stored blob. Rewinding first stores the whole content wherever the
    // caller left the position; the device stays the caller's.
    if (st) {
        st->seek(0);
        data = st->readAll();
    }
    WriteParamEntryBLOB(paramentry, data);
}

// The connection stays open until the destructor, so reads and writes still work after this call.
void TIniCfgDataModule::FlushAndClose()
{
    // autocommit: every write above is in the file already
}

QString TIniCfgDataModule::keyFilePath() const
{
    QString folder = m_keyFolder;
    // Qt builds this folder from the application's names, so changing them leads to another key
    // file, and values sealed under the old one no longer open.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(QString::fromLatin1(KeyFileName));
}

// seal passes true and may create or replace the key file; unseal passes false, so a read leaves a
// missing or damaged file alone.
std::optional<QByteArray> TIniCfgDataModule::loadKey(bool createWhenMissing)
{
    if (m_key)
        return m_key;
    const QString path = keyFilePath();
    QFile f(path);
    if (f.exists()) {
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray key = f.readAll();
            if (key.size() == kKeyBytes) {
                m_key = key;
                return m_key;
            }
        }
        if (!createWhenMissing)
            return std::nullopt;
        // unreadable or damaged: what it sealed cannot be opened anyway, so start a new key
        qWarning("local settings key file %s is damaged; a new key is made", qPrintable(path));
    } else if (!createWhenMissing) {
        return std::nullopt;
    }

    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1)
        throw TIniCfgError("无法生成本机配置密钥");
    const QString folder = QFileInfo(path).absolutePath();
    // Written beside the final file and then renamed, so the real path does not hold a
    // half-written key, and the rename stays within one file system.
    const QString tmpPath = path + QStringLiteral(".new");
    // NewOnly refuses an existing file, so a leftover from an interrupted run must go first.
    QFile::remove(tmpPath);
    QFile tmp(tmpPath);
    // created owner-only from the start, so the key is never readable by others
    if (!QDir().mkpath(folder)
        || !tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || tmp.write(key) != key.size() || !tmp.flush())
        throw TIniCfgError(QStringLiteral("无法写入本机配置密钥文件 %1").arg(path).toStdString());
    tmp.close();
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmpPath);
        throw TIniCfgError(QStringLiteral("无法写入本机配置密钥文件 %1").arg(path).toStdString());
    }
    // Cached only once the file is in place; otherwise values could be sealed with a key that is
    // gone at the next start.
    m_key = key;
    return m_key;
}

QString TIniCfgDataModule::seal(int paramentry, const QString &plain)
{
    const std::optional<QByteArray> key = loadKey(true);
    std::optional<QByteArray> sealed;
    if (key)
        sealed = AesGcm::encrypt(*key, plain.toUtf8(), associatedData(paramentry));
    // Throws rather than falling back to storing the clear text.
    if (!sealed)
        throw TIniCfgError(QStringLiteral("本机配置项 %1 加密失败").arg(paramentry).toStdString());
    return kSealPrefix + QString::fromLatin1(sealed->toBase64());
}

std::optional<QString> TIniCfgDataModule::unseal(int paramentry, const QString &stored)
{
    const std::optional<QByteArray> key = loadKey(false);
    if (!key)
        return std::nullopt;
    // Strict decoding makes damaged text end here as nullopt. The caller has checked the prefix,
    // which is skipped by its length.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kSealPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const auto plain = AesGcm::decrypt(*key, *decoded, associatedData(paramentry));
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}
