#pragma once
// Our thin layer over the Firebird 3 OO API: one attachment, transactions that nest as
// savepoints, prepared statements with named parameters, exact decimals.

#include "DataSet.h"
#include "FbError.h"
#include "FbWait.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IMessageMetadata;
class IResultSet;
class FbException;
} // namespace Firebird

namespace fb {

// Named values for ":NAME" parameters (names are matched without regard to case).
using Params = QVariantMap;

struct ConnectParams {
    enum class Mode { Embedded, Remote };
    Mode mode = Mode::Embedded;
    QString database;          // absolute file path (embedded) or path/alias on the server
    QString host;              // remote only
    QString port;              // remote only; empty = the server's default
    QString user = QStringLiteral("SYSDBA");
    QString password;          // the embedded engine trusts the user and ignores it
    int lockTimeoutSeconds = 10;
    // How long reaching a server may take before the attempt is given up (remote only).
    int connectTimeoutSeconds = 10;

    // What the client library is given: "host/port:path" for a server, the path otherwise.
    QString target() const;
};

// The embedded engine keeps its lock files in FIREBIRD_LOCK; the system default may belong
// to the firebird user. Must run before the first attachment of the process; an already set
// variable is kept.
void setEmbeddedLockFolder(const QString &folder);
// The lock folder the program and its tools share on this machine.
QString defaultEmbeddedLockFolder();

class Statement;
namespace detail {
class DbThread;
struct DbThreadDeleter {
    void operator()(DbThread *t) const;
};
} // namespace detail

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const ConnectParams &params);
    // Creates a new UTF8 database; refuses (throws) when it exists already.
    static void createDatabase(const ConnectParams &params);
    void close();
    bool isOpen() const { return m_attachment != nullptr; }
    const ConnectParams &params() const { return m_params; }

    // Read committed, record version, wait with the lock time-out. A start while a
    // transaction is open opens a savepoint; its commit releases it into the outer level and
    // its rollback returns to it.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    int transactionDepth() const { return m_depth; }

    // One-shot helpers. Outside an explicit transaction each call commits on its own.
    DataSet query(const QString &sql, const Params &params = {});
    qint64 execute(const QString &sql, const Params &params = {});
    // Statement without parameters (DDL, SET GENERATOR ...).
    void executeImmediate(const QString &sql);
    std::unique_ptr<Statement> prepare(const QString &sql);
    // The text goes to the server exactly as written, ":NAME" included (procedure bodies of
    // typed maintenance statements); only "?" markers take values, by position.
    std::unique_ptr<Statement> prepareAsWritten(const QString &sql);

    // For statements: the transaction to run in; starts an automatic one when none is open.
    Firebird::ITransaction *beginWork(bool &automatic);
    void endWork(bool automatic, bool ok);
    Firebird::IAttachment *attachment() const { return m_attachment; }

    // A call of this connection is running on its database thread while the caller waits
    // (see FbWait.h); another call from the waiting thread is refused meanwhile.
    bool isBusy() const { return m_callInFlight; }
    // The connection to the server is gone: a cancelled call cut it, or the server went away
    // (restarted, network cut). The next call outside a transaction opens it again.
    bool isLost() const { return m_lost; }
    // Marks the connection lost when `e` says the server side of it is gone.
    void noteError(const std::exception &e);
    // Opens a lost connection again with its own parameters; nothing when it is not lost or a
    // transaction is open. Throws (and stays lost) while the server cannot be reached.
    void reviveIfLost();
    // Grows with every successful open: statements prepared before belong to a gone attachment.
    quint64 openCount() const { return m_openCount; }
    // Called after a lost connection was opened again.
    void setRevivedHandler(std::function<void()> handler) { m_onRevived = std::move(handler); }

private:
    friend class Statement;
    // Runs `job` on the database thread and waits for it through the thread's waiter.
    void runGated(const std::function<void()> &job);
    void registerStatement(Statement *s) { m_statements.push_back(s); }
    void unregisterStatement(Statement *s);
    Firebird::ITransaction *startRaw(bool readOnly);
    // SAVEPOINT, RELEASE and ROLLBACK TO run for every nested operation: prepared once each.
    void savepointCommand(const QString &sql);
    // Throws the database's error, marking the connection lost when the server side is gone.
    [[noreturn]] void fail(const Firebird::FbException &e);

    ConnectParams m_params;
    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_transaction = nullptr;
    int m_depth = 0;
    std::vector<Statement *> m_statements;
    std::map<QString, std::unique_ptr<Statement>> m_savepointStatements;
    bool m_callInFlight = false;
    bool m_lost = false;
    bool m_reviving = false;
    quint64 m_openCount = 0;
    std::function<void()> m_onRevived;
    std::unique_ptr<detail::DbThread, detail::DbThreadDeleter> m_dbThread; // last: joined first
};

// A prepared statement, reusable with new parameter values. Lives no longer than its
// connection (closing the connection frees the server side and makes it unusable).
class Statement {
public:
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Sets every occurrence of the named parameter; throws when the statement has no such name.
    void setParam(const QString &name, const QVariant &value);
    void setParam(int index, const QVariant &value);
    void setParams(const Params &params);
    void clearParams();
    int paramCount() const;
    bool hasParam(const QString &name) const;

    bool isSelect() const;
    // Runs the statement; returns the rows affected. A statement with output (RETURNING,
    // EXECUTE PROCEDURE) leaves its one row in returned().
    qint64 execute();
    // Runs a SELECT and fetches all its rows.
    DataSet executeQuery();
    // Runs a SELECT for fetching its rows in portions (a grid that fetches as it scrolls). The
    // cursor lives in a read-only read-committed transaction of its own, so the connection's
    // other work goes on meanwhile and no snapshot is held; it ends when the last row has been
    // fetched or closeCursor() is called. Returns the fields with no rows; throws on error.
    DataSet openCursor();
    // Appends up to maxRows rows of the open cursor to `into`; returns how many. The cursor
    // closes by itself after its last row.
    int fetchCursor(DataSet &into, int maxRows);
    bool cursorOpen() const;
    void closeCursor();
    const DataSet &returned() const { return m_returned; }

private:
    friend class Connection;
    Statement(Connection *connection, const QString &sql, bool namedParams = true);
    void release();
    struct Impl;
    std::unique_ptr<Impl> d;
    Connection *m_connection;
    DataSet m_returned;
};

// Turns ":NAME" parameters into "?" (outside strings, quoted names and comments) and lists
// the names in order of appearance (upper-cased; a plain "?" gets an empty name).
struct ParsedSql {
    QString sql;
    QStringList names;
    bool singleRowInsert = false; // INSERT ... VALUES without a SELECT
};
ParsedSql parseNamedParams(const QString &sql);

} // namespace fb
