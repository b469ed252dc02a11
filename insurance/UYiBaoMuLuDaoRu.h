#pragma once
// The catalogue file import: one catalogue file (downloaded, or copied from the insurance
// bureau) into the catalogue's table, insert or update by catalogue code, in one transaction.
//
// The import runs on a database connection of its own, opened like the program's: its
// transaction is never the shared connection's, so nothing another window writes meanwhile
// (the import lets the window repaint every 1000 lines) joins it or is rolled back with it.
// Only one import or download runs at a time in the program (TYiBaoMuLuMang).

#include "UYiBaoMuLu.h"

#include <QByteArray>
#include <QIODevice>
#include <functional>
#include <memory>

namespace fb {
class Connection;
}
class TmyUserSecurityData;

struct TYiBaoMuLuDaoRuJieGuo {
    int rows = 0;          // lines stored
    // The highest version among the stored lines that the registry may move to: when a line
    // could not be stored, only versions below it count (the registry never passes a row that
    // is not in the table); when reading stopped at a short line, none.
    QString maxVersion;
    int failed = 0;        // lines that could not be stored (not counted in rows)
    int firstFailedLineNo = 0;
    QString firstFailedLine;
    QString firstFailedError;
    QString shortLineText; // reading stopped at a line with too few fields: what to show
    bool cancelled = false; // the person cancelled: nothing of the file was kept
    QString error;         // the file could not be read or written: nothing of it was kept

    bool clean() const { return failed == 0 && shortLineText.isEmpty() && !cancelled && error.isEmpty(); }
    // The message for what went wrong (empty when clean or cancelled).
    QString problemText(const QString &infno) const;
};

class TYiBaoMuLuDaoRu {
public:
    // Called every 1000 lines with the lines read so far; false cancels the import.
    using Progress = std::function<bool(int lines)>;
    static constexpr int ProgressStep = 1000;

    // Reads `in` from its current position to its end into `conn` (a transaction of its own
    // there). `conn` must have no transaction open. Imported by `usd` under the catalogue
    // download right: without it `error` says so and nothing is read or written.
    static TYiBaoMuLuDaoRuJieGuo DaoRu(const TmyUserSecurityData &usd, const TYiBaoMuLu &mulu, QIODevice &in,
                                        fb::Connection &conn, const Progress &progress = {});
    // The same on a new connection to the program's database.
    static TYiBaoMuLuDaoRuJieGuo DaoRu(const TmyUserSecurityData &usd, const TYiBaoMuLu &mulu, QIODevice &in,
                                        const Progress &progress = {});

    // The text shown for a line with too few fields.
    static QString DuanHangWenBen(const QString &infno, int minFields, int found, int lineNo, const QString &line);
    // Trimmed as the file's values are: blanks and control characters at both ends.
    static QString XiuJian(QStringView s);
};

// The first entry of a zip archive held in memory, read as a stream: nothing is unpacked
// beyond what the reader asks for, and never more than `maxBytes` (the read then fails).
class TZipDiYiGeWenJian : public QIODevice {
public:
    // The archive's bytes are shared, not copied.
    explicit TZipDiYiGeWenJian(const QByteArray &archive, qint64 maxBytes);
    ~TZipDiYiGeWenJian() override;
    // False with the reason when the archive cannot be opened or holds no entry.
    bool open(QString &errormsg);
    bool isSequential() const override { return true; }
    QString lastError() const { return m_error; }

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_error;
    qint64 m_max = 0;
    qint64 m_read = 0;
};

// The largest catalogue text unpacked from one download.
inline constexpr qint64 YiBaoMuLuZuiDaJieYaZiJie = qint64(2) << 30;
