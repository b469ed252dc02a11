/*
 * Manages one Firebird attachment and the transaction its calls share, with savepoints as the
 * nested levels. A call made while the gate is active passes itself to runGated, and the repeated
 * call does the work. An error that means a broken connection only sets a mark; the next call
 * outside a transaction closes, opens again with the saved parameters and runs the revive
 * callback. A statement executed with no transaction open can get one of its own through beginWork
 * and endWork.
 */
#include "FbConnection.h"
#include "FbInternal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Firebird;

namespace fb {

using detail::master;
using detail::Status;

QString ConnectParams::target() const
{
    if (mode == Mode::Embedded)
        return database;
    // Host db, port 3051 and path /data/a.fdb give db/3051:/data/a.fdb; without a port the slash
    // is left out too.
    QString t = host;
    if (!port.isEmpty())
        t += QLatin1Char('/') + port;
    return t + QLatin1Char(':') + database;
}

void setEmbeddedLockFolder(const QString &folder)
{
    // A value already in the environment wins, also one set by an earlier call here, so the first
    // folder stays in force.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(QDir(folder).absolutePath()));
}

QString defaultEmbeddedLockFolder()
{
    return QDir::temp().filePath(QStringLiteral("clinic-fblock"));
}

namespace {

// Builds the attachment parameters; the provider is pinned so that an embedded path never
// ends up on a server of the machine, and a server path never opens a local file.
IXpbBuilder *makeDpb(Status &st, const ConnectParams &p, bool create)
{
    IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(&st.w, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st.w, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st.w, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertString(&st.w, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st.w, isc_dpb_sql_dialect, 3);
    dpb->insertString(&st.w, isc_dpb_config,
                      p.mode == ConnectParams::Mode::Embedded ? "Providers=Engine12" : "Providers=Remote");
    if (p.mode == ConnectParams::Mode::Remote)
        dpb->insertInt(&st.w, isc_dpb_connect_timeout, std::max(1, p.connectTimeoutSeconds));
    if (create) {
        dpb->insertInt(&st.w, isc_dpb_page_size, 16384);
        dpb->insertString(&st.w, isc_dpb_set_db_charset, "UTF8");
    }
    // The caller owns the builder and must dispose of it once the attach call has read its buffer.
    return dpb;
}

void checkParams(const ConnectParams &p)
{
    if (p.database.isEmpty())
        throw Error(QStringLiteral("未设置数据库文件路径"));
    // A relative path would depend on the working directory of the process.
    if (p.mode == ConnectParams::Mode::Embedded && QFileInfo(p.database).isRelative())
        throw Error(QStringLiteral("嵌入式数据库必须使用绝对路径: %1").arg(p.database));
    if (p.mode == ConnectParams::Mode::Remote && p.host.isEmpty())
        throw Error(QStringLiteral("未设置数据库服务器地址"));
}

QString timeoutText(const ConnectParams &p)
{
    // Uses the same lower bound of one second as the wait itself, so the message names the limit
    // that was applied.
    return QStringLiteral("连接数据库服务器 %1 超时(%2 秒内没有响应)")
        .arg(p.port.isEmpty() ? p.host : p.host + QLatin1Char('/') + p.port)
        .arg(std::max(1, p.connectTimeoutSeconds));
}

// The client library opens its TCP connection without a time-out of its own: when the
// server's packets are dropped it waits out the kernel's retries (over two minutes). Reach the
// port ourselves first, within the time-out; a refusal or an unknown host is left to the
// client library to report in its own words.
void probeServer(const ConnectParams &p)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray host = p.host.toUtf8();
    // 3050 is Firebird's standard port.
    const QByteArray service = p.port.isEmpty() ? QByteArrayLiteral("3050") : p.port.toUtf8();
    if (getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0)
        return;
    QElapsedTimer clock;
    clock.start();
    // One limit covers all addresses of the host: with 10 seconds, a first address refused after 1
    // leaves 9 for the next.
    const qint64 limitMs = qint64(std::max(1, p.connectTimeoutSeconds)) * 1000;
    bool reached = false, timedOut = false;
    for (addrinfo *ai = found; ai && !reached && !timedOut; ai = ai->ai_next) {
        // Non-blocking, so connect returns at once with EINPROGRESS and the wait can be bounded by
        // poll; close-on-exec keeps the socket out of programs started meanwhile.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            reached = true;
        } else if (errno == EINPROGRESS) {
            pollfd pfd{fd, POLLOUT, 0};
            int r = 0;
            do {
                const qint64 left = limitMs - clock.elapsed();
                // Waits in slices of at most 100 ms, so that a cancelled call is noticed soon and
                // not only at the end of the limit.
                r = left > 0 ? ::poll(&pfd, 1, int(std::min<qint64>(left, 100))) : 0;
            } while ((r == 0 && clock.elapsed() < limitMs && !detail::currentCallCancelled()) || (r < 0 && errno == EINTR));
            if (r > 0) {
                // A refused connection makes the socket writable as well; only SO_ERROR tells the
                // two apart. After a refusal neither flag is set, and the loop goes on to the next
                // address.
                int err = 0;
                socklen_t len = sizeof err;
                reached = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            } else {
                timedOut = true;
            }
        }
        ::close(fd);
    }
    // Freed ahead of the two throws below, which would otherwise skip it.
    freeaddrinfo(found);
    // Asked before timedOut, because a wait broken off by a cancel sets that flag too.
    if (detail::currentCallCancelled())
        throw Error(QStringLiteral("连接数据库服务器 %1 时被取消").arg(p.host), isc_cancelled);
    if (timedOut)
        throw Error(timeoutText(p), isc_network_error);
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    // An exception leaving a destructor would end the program.
    try {
        close();
    } catch (...) {
    }
}

void Connection::open(const ConnectParams &params)
{
    // The inner call must find the gate inactive to get past this test; the other gated methods
    // follow the same pattern.
    if (detail::gateActive()) {
        runGated([&] { open(params); });
        return;
    }
    // The old attachment goes first, so when the checks, the probe or the attach throw, the
    // connection is left closed.
    close();
    checkParams(params);
    const bool remote = params.mode == ConnectParams::Mode::Remote;
    if (remote)
        probeServer(params);
    QElapsedTimer clock;
    clock.start();
    Status st;
    IXpbBuilder *dpb = nullptr;
    IProvider *prov = master()->getDispatcher();
    try {
        dpb = makeDpb(st, params, false);
        m_attachment = prov->attachDatabase(&st.w, params.target().toUtf8().constData(),
                                            dpb->getBufferLength(&st.w), dpb->getBuffer(&st.w));
        dpb->dispose();
        prov->release();
    } catch (const FbException &e) {
        // Still null when makeDpb itself threw.
        if (dpb)
            dpb->dispose();
        prov->release();
        // With a limit of 10 seconds, a remote failure after 9.9 seconds or more is told as a
        // time-out, with the client's own text on the line below.
        Error error = detail::toError(e);
        // a server that takes the connection and then stays silent is given up on by the
        // client after the time-out as "connection rejected": say what happened
        if (remote && clock.elapsed() >= qint64(std::max(1, params.connectTimeoutSeconds)) * 1000 - 100)
            throw Error(timeoutText(params) + QLatin1Char('\n') + error.message(), isc_network_error);
        throw error;
    }
    // Saved only after a successful attach; reviveIfLost opens again with these.
    m_params = params;
    m_lost = false;
    ++m_openCount;
}

void Connection::fail(const FbException &e)
{
    // Does not return: startRaw relies on this, having no return value after its call.
    const Error error = detail::toError(e);
    noteError(error);
    throw error;
}

void Connection::noteError(const std::exception &e)
{
    // Only marks the loss. Without an attachment, as after a failed open, there is nothing to
    // mark.
    if (m_attachment && classifyError(e) == ErrorKind::Connection)
        m_lost = true;
}

void Connection::reviveIfLost()
{
    // Inside a transaction a new attachment would silently lose the caller's earlier changes, so
    // the error has to reach the caller first. m_reviving keeps a callback that runs statements
    // from starting a second revival.
    if (!m_lost || m_depth > 0 || m_reviving || m_callInFlight)
        return;
    // Resets the flag also when open throws; m_lost is then still set, so the next call tries
    // again.
    struct Reviving {
        bool &flag;
        ~Reviving() { flag = false; }
    } reviving{m_reviving = true};
    const ConnectParams params = m_params;
    close(); // the dead attachment and every statement prepared on it
    open(params);
    if (m_onRevived)
        m_onRevived();
}

void Connection::createDatabase(const ConnectParams &params)
{
    checkParams(params);
    // A remote path lies on the server, where this file test cannot look.
    if (params.mode == ConnectParams::Mode::Embedded && QFileInfo::exists(params.database))
        throw Error(QStringLiteral("数据库文件已存在,不会覆盖: %1").arg(params.database));
    Status st;
    IXpbBuilder *dpb = nullptr;
    IProvider *prov = master()->getDispatcher();
    try {
        dpb = makeDpb(st, params, true);
        IAttachment *att = prov->createDatabase(&st.w, params.target().toUtf8().constData(),
                                                dpb->getBufferLength(&st.w), dpb->getBuffer(&st.w));
        // The new database is only created here; this object's own attachment is not touched, and
        // open must follow to use it.
        att->detach(&st.w);
        dpb->dispose();
        prov->release();
    } catch (const FbException &e) {
        if (dpb)
            dpb->dispose();
        prov->release();
        detail::rethrow(e);
    }
}

void Connection::close()
{
    if (detail::gateActive() && m_attachment) {
        runGated([&] { close(); });
        return;
    }
    // These statements belong to the connection itself, so they are destroyed before the loop
    // walks the registered ones.
    m_savepointStatements.clear();
    // Callers own these objects through unique_ptr, so they are told to release, not deleted, and
    // this happens while the attachment still exists.
    for (Statement *s : m_statements)
        s->release();
    m_statements.clear();
    if (!m_attachment)
        return;
    Status st;
    if (m_transaction) {
        try {
            m_transaction->rollback(&st.w);
        } catch (const FbException &) {
            // A successful rollback gives up the interface by itself; after a failed one it must
            // be released by hand. The detach below works the same way.
            m_transaction->release();
        }
        m_transaction = nullptr;
        m_depth = 0;
    }
    try {
        m_attachment->detach(&st.w);
    } catch (const FbException &) {
        m_attachment->release(); // the server is gone; drop our side anyway
    }
    m_attachment = nullptr;
}

void Connection::unregisterStatement(Statement *s)
{
    // Does nothing for a statement no longer listed, as after close has emptied the list.
    m_statements.erase(std::remove(m_statements.begin(), m_statements.end(), s), m_statements.end());
}

ITransaction *Connection::startRaw(bool readOnly)
{
    if (!m_attachment)
        throw Error(QStringLiteral("数据库未连接"));
    Status st;
    IXpbBuilder *tpb = nullptr;
    try {
        tpb = master()->getUtilInterface()->getXpbBuilder(&st.w, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&st.w, readOnly ? isc_tpb_read : isc_tpb_write);
        // Read committed with record versions: a reader gets the last committed version instead of
        // waiting for a writer. Conflicting writes wait for the other transaction, but no longer
        // than the lock time-out, which is at least one second.
        tpb->insertTag(&st.w, isc_tpb_read_committed);
        tpb->insertTag(&st.w, isc_tpb_rec_version);
        tpb->insertTag(&st.w, isc_tpb_wait);
        tpb->insertInt(&st.w, isc_tpb_lock_timeout, std::max(1, m_params.lockTimeoutSeconds));
        ITransaction *t = m_attachment->startTransaction(&st.w, tpb->getBufferLength(&st.w), tpb->getBuffer(&st.w));
        tpb->dispose();
        return t;
    } catch (const FbException &e) {
        if (tpb)
            tpb->dispose();
        fail(e);
    }
}

static QString savepointName(int depth)
{
    // Named by level, so the same few texts come back and the statement cache stays small.
    return QStringLiteral("CLINIC_SP_%1").arg(depth);
}

void Connection::startTransaction()
{
    if (m_depth == 0)
        reviveIfLost();
    if (detail::gateActive()) {
        runGated([&] { startTransaction(); });
        return;
    }
    if (m_depth == 0) {
        m_transaction = startRaw(false);
        m_depth = 1;
        return;
    }
    // The first level is the real transaction, the second is CLINIC_SP_2. The depth grows only
    // after the server accepted the savepoint, so a failure leaves the level unchanged.
    savepointCommand(QStringLiteral("SAVEPOINT ") + savepointName(m_depth + 1));
    ++m_depth;
}

void Connection::commit()
{
    if (detail::gateActive() && m_depth > 0) {
        runGated([&] { commit(); });
        return;
    }
    if (m_depth == 0)
        throw Error(QStringLiteral("没有可提交的事务"));
    if (m_depth > 1) {
        // Nothing is made permanent here; the changes pass to the level outside and last only if
        // level 1 commits.
        savepointCommand(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(m_depth));
        --m_depth;
        return;
    }
    Status st;
    try {
        m_transaction->commit(&st.w);
        m_transaction = nullptr;
        m_depth = 0;
    } catch (const FbException &e) {
        fail(e); // still open: the caller rolls back
    }
}

void Connection::rollback()
{
    if (detail::gateActive() && m_depth > 0) {
        runGated([&] { rollback(); });
        return;
    }
    // Unlike commit, this is no error, so cleanup code can call it without asking whether a
    // transaction is open.
    if (m_depth == 0)
        return;
    if (m_depth > 1) {
        // Taken before the depth drops: from depth 3 it is CLINIC_SP_3 that is undone, and level 2
        // stays open.
        const QString sp = savepointName(m_depth);
        --m_depth; // leave the level even if the server refuses, the outer rollback cleans up
        savepointCommand(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
        // Rolling back to a savepoint undoes the work but keeps the savepoint, so it is released
        // separately.
        savepointCommand(QStringLiteral("RELEASE SAVEPOINT ") + sp);
        return;
    }
    Status st;
    ITransaction *t = m_transaction;
    // Cleared before the server is asked, so the connection has no transaction left even when the
    // rollback fails.
    m_transaction = nullptr;
    m_depth = 0;
    try {
        t->rollback(&st.w);
    } catch (const FbException &e) {
        t->release();
        const Error error = detail::toError(e);
        noteError(error);
        // the server dropped the transaction together with the connection
        if (m_lost)
            return;
        throw error;
    }
}

ITransaction *Connection::beginWork(bool &automatic)
{
    // Within an explicit transaction the work joins it. Otherwise m_transaction is set while
    // m_depth stays 0, so an automatic transaction never counts as a level.
    if (m_depth > 0) {
        automatic = false;
        return m_transaction;
    }
    automatic = true;
    m_transaction = startRaw(false);
    return m_transaction;
}

void Connection::endWork(bool automatic, bool ok)
{
    // An explicit transaction is left to its owner, even when the statement failed.
    if (!automatic || !m_transaction)
        return;
    ITransaction *t = m_transaction;
    m_transaction = nullptr;
    Status st;
    try {
        if (ok)
            t->commit(&st.w);
        else
            t->rollback(&st.w);
    } catch (const FbException &e) {
        // A failed commit leaves the transaction active; it is rolled back, and released if that
        // fails too.
        try {
            t->rollback(&st.w);
        } catch (const FbException &) {
            t->release();
        }
        // With ok false the caller is already about to report the statement's own error, so a
        // failing rollback is not thrown over it.
        if (ok)
            fail(e);
    }
}

void Connection::savepointCommand(const QString &sql)
{
    // Prepared on first use and kept by its text; close empties the cache, since the statements
    // belong to that attachment.
    auto it = m_savepointStatements.find(sql);
    if (it == m_savepointStatements.end())
        it = m_savepointStatements.emplace(sql, prepare(sql)).first;
    it->second->execute();
}

void Connection::executeImmediate(const QString &sql)
{
    reviveIfLost();
    if (detail::gateActive()) {
        runGated([&] { executeImmediate(sql); });
        return;
    }
    if (!m_attachment)
        throw Error(QStringLiteral("数据库未连接"));
    bool automatic = false;
    ITransaction *t = beginWork(automatic);
    Status st;
    try {
        // Length 0 means that the text ends at its null byte; the null arguments stand for no
        // parameters and no result row.
        m_attachment->execute(&st.w, t, 0, sql.toUtf8().constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    } catch (const FbException &e) {
        // Must come before fail, which throws and would leave the automatic transaction open.
        endWork(automatic, false);
        fail(e);
    }
    endWork(automatic, true);
}

std::unique_ptr<Statement> Connection::prepare(const QString &sql)
{
    reviveIfLost();
    if (detail::gateActive()) {
        std::unique_ptr<Statement> r;
        runGated([&] { r = prepare(sql); });
        return r;
    }
    if (!m_attachment)
        throw Error(QStringLiteral("数据库未连接"));
    return std::unique_ptr<Statement>(new Statement(this, sql));
}

std::unique_ptr<Statement> Connection::prepareAsWritten(const QString &sql)
{
    reviveIfLost();
    if (detail::gateActive()) {
        std::unique_ptr<Statement> r;
        runGated([&] { r = prepareAsWritten(sql); });
        return r;
    }
    if (!m_attachment)
        throw Error(QStringLiteral("数据库未连接"));
    return std::unique_ptr<Statement>(new Statement(this, sql, false));
}

DataSet Connection::query(const QString &sql, const Params &params)
{
    reviveIfLost();
    // Passed on as a whole, so preparing, binding and reading run within one runGated call.
    if (detail::gateActive()) {
        DataSet r;
        runGated([&] { r = query(sql, params); });
        return r;
    }
    auto s = prepare(sql);
    s->setParams(params);
    return s->executeQuery();
}

qint64 Connection::execute(const QString &sql, const Params &params)
{
    reviveIfLost();
    if (detail::gateActive()) {
        qint64 r;
        runGated([&] { r = execute(sql, params); });
        return r;
    }
    // The statement lives for this call only; a loop over many rows prepares once by holding a
    // Statement from prepare.
    auto s = prepare(sql);
    s->setParams(params);
    return s->execute();
}

} // namespace fb
