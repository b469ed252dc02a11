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

// Work folder of this test run (under the build tree), created on demand.
QString workDir();

} // namespace testsupport
