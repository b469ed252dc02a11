#include "ClinicDatabase.h"
#include "data/fb/ScriptRunner.h"

#include <QDir>
#include <QFile>

namespace clinicdb {

QStringList scriptOrder()
{
    QStringList order;
    QDir schema(QStringLiteral(":/db/schema"));
    const QStringList files = schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        order << schema.filePath(f);
    for (const char *name : {":/db/procedures.sql", ":/db/seed.sql"})
        if (QFile::exists(QString::fromLatin1(name)))
            order << QString::fromLatin1(name);
    return order;
}

void createClinicDatabase(const fb::ConnectParams &params, const std::function<void(const QString &)> &log)
{
    fb::Connection::createDatabase(params);
    try {
        fb::Connection conn;
        conn.open(params);
        fb::ScriptRunner runner(conn);
        for (const QString &path : scriptOrder()) {
            if (log)
                log(path);
            runner.runFile(path);
        }
        conn.close();
    } catch (...) {
        if (params.mode == fb::ConnectParams::Mode::Embedded)
            QFile::remove(params.database);
        throw;
    }
}

} // namespace clinicdb
