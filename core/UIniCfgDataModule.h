#pragma once
// The workstation's local settings: a small SQLite file "dbqhen.db3" beside the program with
// one table AA10A1, one row per integer key. A row may carry values of several types side by
// side; each typed operation reads and writes only its own column. This class is the only code
// that touches the file. GUI thread only.
//
// Passwords and API keys are never stored in the clear: they are sealed with AES-256-GCM under
// a random key kept in a key file (mode 0600) in the user's config folder, and stored as
// "enc1:" + base64(nonce | cipher text | tag). A value of such a key found in the clear (written
// by an earlier version) is returned as it is and sealed again at that read. A sealed value that
// cannot be opened (the key file changed or was lost) reads as empty.

#include "TValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class QIODevice;
struct sqlite3;
struct sqlite3_stmt;

// A settings file that cannot be opened or created, or a statement that fails.
class TIniCfgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rendering switches of settings 20, 21 and 22 as this program applies them to Qt.
struct TRenderSettings {
    int renderer = 0;              // setting 20: 0/absent hardware, 1 software, 2 desktop OpenGL
    bool legacyMode = false;       // setting 21: no Qt equivalent; kept for the login window
    bool softwareRendering = false; // setting 20 = 1 or setting 22 nonzero
    bool desktopOpenGL = false;    // setting 20 = 2
    bool multisample3D = true;     // four-sample multisampling of the 3D views (hardware only)
};

class TIniCfgDataModule : public QObject {
    Q_OBJECT
public:
    static constexpr const char *FileName = "dbqhen.db3";
    static constexpr const char *KeyFileName = "dbqhen.key";

    // Setting keys read here at creation.
    static constexpr int KeyRenderer = 20;
    static constexpr int KeyLegacyRenderer = 21;
    static constexpr int KeySoftwareRenderer = 22;

    // Opens (and on first start creates) the settings file in `folder`, by default the
    // program's folder; `keyFolder` holds the key file of sealed values, by default the user's
    // config folder. Reads the rendering switches; Qt's attributes are set only when no
    // QCoreApplication exists yet (see ApplyRenderSettings). Throws TIniCfgError.
    explicit TIniCfgDataModule(QObject *owner = nullptr, const QString &folder = QString(),
                               const QString &keyFolder = QString());
    ~TIniCfgDataModule() override;

    // An absent key (no row, or no value in that column) reads as the empty TValue.
    TValue ReadParamEntryInteger(int paramentry);
    TValue ReadParamEntryString(int paramentry);   // trimmed
    TValue ReadParamEntryDouble(int paramentry);
    TValue ReadParamEntryDateTime(int paramentry); // local time
    // Nothing when the key has no row or the column is empty.
    std::optional<QByteArray> ReadParamEntryBLOB(int paramentry);

    void WriteParamEntryInteger(int paramentry, int value);
    void WriteParamEntryString(int paramentry, const QString &value); // stores the trimmed text
    void WriteParamEntryDouble(int paramentry, double value);
    void WriteParamEntryDateTime(int paramentry, const QDateTime &value); // invalid = no value
    void WriteParamEntryBLOB(int paramentry, const QByteArray &value);
    // Loads the whole stream from position 0.
    void WriteParamEntryBLOB(int paramentry, QIODevice *st);

    // Every write is committed when it returns; nothing is held open between calls, so this
    // only marks the end of a group of writes for callers.
    void FlushAndClose();

    QString filePath() const { return m_filePath; }
    const TRenderSettings &renderSettings() const { return m_render; }

    // Keys whose values are sealed: 205 database password (network mode), 207 password of the
    // embedded database's administrator (installation setting), 58 password of the dispensing
    // machine's database, 611/631/651/671 API keys of the AI providers, 50011 the insurance
    // gateway's secret key, 50018 the key of the insurance configuration row's secrets, 50883
    // the password of the device bridge's account.
    static bool IsProtectedEntry(int paramentry);

    // Call before QApplication is constructed: opens the settings file in `folder` (default:
    // the program's folder), reads settings 20-22 and sets Qt's rendering attributes, which Qt
    // only honours before the application object exists. Mapping, kept simple:
    //   20 = 0 or absent: Qt's default hardware rendering, 3D views multisampled;
    //   20 = 1: software OpenGL (Qt::AA_UseSoftwareOpenGL, and Mesa's LIBGL_ALWAYS_SOFTWARE
    //           unless already set), no multisampling;
    //   20 = 2: desktop OpenGL (Qt::AA_UseDesktopOpenGL), no multisampling;
    //   20 = anything else: Qt's defaults;
    //   21 nonzero: no Qt equivalent, nothing is changed;
    //   22 nonzero: software OpenGL as for 20 = 1 (multisampling follows setting 20).
    // Throws TIniCfgError like the constructor; the caller shows it once QApplication exists.
    static TRenderSettings ApplyRenderSettings(const QString &folder = QString());
    // The mapping above without touching Qt.
    static TRenderSettings RenderSettingsFor(const TValue &s20, const TValue &s21, const TValue &s22);

    // Folder of the program file; works before QCoreApplication exists.
    static QString ProgramFolder();

private:
    enum class Column { Integer, DateTime, String, Double, Blob };
    static const char *columnName(Column c);

    void open(const QString &folder);
    void ensureTable();
    void exec(const char *sql);
    [[noreturn]] void fail(const QString &what) const;
    void writeColumn(int paramentry, Column c, const std::function<int(sqlite3_stmt *, int)> &bind);

    QString keyFilePath() const;
    std::optional<QByteArray> loadKey(bool createWhenMissing);
    QString seal(int paramentry, const QString &plain);
    std::optional<QString> unseal(int paramentry, const QString &stored);

    sqlite3 *m_db = nullptr;
    QString m_filePath;
    QString m_keyFolder;
    std::optional<QByteArray> m_key;
    TRenderSettings m_render;
};

// The one settings store of the running program (null until the start-up creates it).
extern TIniCfgDataModule *IniCfgDataModule;
