#pragma once
// Test databases: a fresh embedded copy of the template database per test case, and copies
// on the loopback Firebird server that scripts/test.sh starts.

#include "data/fb/FbConnection.h"

#include <QString>
#include <memory>
#include <optional>

namespace testsupport {

class TestDatabase {
public:
    // Copies the template into a new file; throws std::runtime_error when there is none.
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &path() const { return m_path; }
    fb::ConnectParams params() const;
    std::unique_ptr<fb::Connection> connect() const;
    // Overwrites the page list of `table` with zeros, as a disk fault would: the database
    // still opens, reading that table fails. No connection to the file may be open.
    void damageTable(const QString &table) const;

private:
    QString m_path;
};

// A copy of the template on the loopback server, or nothing when no server was started for
// this run (the test then skips). The copy is removed with the object.
class ServerDatabase {
public:
    static std::optional<fb::ConnectParams> configured();
    ServerDatabase();
    ~ServerDatabase();
    bool isAvailable() const { return m_available; }
    fb::ConnectParams params() const { return m_params; }
    std::unique_ptr<fb::Connection> connect() const;

private:
    bool m_available = false;
    QString m_file;
    fb::ConnectParams m_params;
};

// A Firebird server of the test's own on loopback (started like the shared one), so a test
// can stop and resume it without disturbing other tests. It holds a copy of the template.
class PrivateServer {
public:
    // Skips nothing by itself: check isRunning(), which is false when no server can run here
    // (no shared server configured for this run either).
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;
    bool isRunning() const { return m_pid > 0; }
    fb::ConnectParams params() const { return m_params; }
    void stop();
    // SIGSTOP / SIGCONT: a server that hangs without closing its connections.
    void pause();
    void resume();
    // SIGKILL: the server dies under its connections, as at a power cut or a crash.
    void kill();
    // Starts the server again on its folder, port and data after kill() or stop().
    void restart();

private:
    QString m_dir;
    qint64 m_pid = 0;
    bool m_paused = false;
    fb::ConnectParams m_params;
};

// Takes out of a database what the numbered upgrade steps added, as a database of an earlier
// build lacked it (tests that fake one): the columns and indexes of the steps, and the search-term
// triggers and procedures that use them (every upgrade makes those again).
void undoNumberedSteps(fb::Connection &c);

// Work folder of this test run (under the build tree), created on demand.
QString workDir();

} // namespace testsupport
