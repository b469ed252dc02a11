#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <stdexcept>

namespace testsupport {

QString workDir()
{
    QString dir = qEnvironmentVariable("CLINIC_TEST_WORK_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("clinic-tests"));
    QDir().mkpath(dir);
    return dir;
}

static void prepareEngine()
{
    static bool done = false;
    if (!done) {
        fb::setEmbeddedLockFolder(QDir(workDir()).filePath(QStringLiteral("fblock")));
        done = true;
    }
}

static QString templatePath()
{
    const QString t = qEnvironmentVariable("CLINIC_TEST_TEMPLATE_DB");
    if (t.isEmpty() || !QFile::exists(t))
        throw std::runtime_error("no template database: run the clinicdb_template test first");
    return t;
}

static QString uniqueName(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("t_%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

TestDatabase::TestDatabase()
{
    prepareEngine();
    m_path = uniqueName(workDir());
    if (!QFile::copy(templatePath(), m_path))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TestDatabase::~TestDatabase()
{
    QFile::remove(m_path);
}

fb::ConnectParams TestDatabase::params() const
{
    fb::ConnectParams p;
    p.mode = fb::ConnectParams::Mode::Embedded;
    p.database = m_path;
    p.lockTimeoutSeconds = 3;
    return p;
}

std::unique_ptr<fb::Connection> TestDatabase::connect() const
{
    auto c = std::make_unique<fb::Connection>();
    c->open(params());
    return c;
}

std::optional<fb::ConnectParams> ServerDatabase::configured()
{
    if (qEnvironmentVariableIsEmpty("CLINIC_TEST_FB_HOST") || qEnvironmentVariableIsEmpty("CLINIC_TEST_FB_DIR"))
        return std::nullopt;
    fb::ConnectParams p;
    p.mode = fb::ConnectParams::Mode::Remote;
    p.host = qEnvironmentVariable("CLINIC_TEST_FB_HOST");
    p.port = qEnvironmentVariable("CLINIC_TEST_FB_PORT");
    p.user = qEnvironmentVariable("CLINIC_TEST_FB_USER");
    p.password = qEnvironmentVariable("CLINIC_TEST_FB_PASSWORD");
    p.lockTimeoutSeconds = 2;
    return p;
}

ServerDatabase::ServerDatabase()
{
    auto p = configured();
    if (!p)
        return;
    m_file = uniqueName(qEnvironmentVariable("CLINIC_TEST_FB_DIR"));
    if (!QFile::copy(templatePath(), m_file))
        throw std::runtime_error("cannot copy the template database to the server folder");
    m_params = *p;
    m_params.database = m_file;
    m_available = true;
}

ServerDatabase::~ServerDatabase()
{
    if (!m_file.isEmpty())
        QFile::remove(m_file);
}

std::unique_ptr<fb::Connection> ServerDatabase::connect() const
{
    auto c = std::make_unique<fb::Connection>();
    c->open(m_params);
    return c;
}

} // namespace testsupport
