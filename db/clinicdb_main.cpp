// clinicdb: creates a clinic database.
//   clinicdb create PATH                          embedded file (absolute or relative path)
//   clinicdb create --name NAME ...               the clinic's name (the institution name of the
//                                                 installation, shown and printed by the program)
//   clinicdb create --host H [--port P] [--user U] PATH
//                                                 on a Firebird server; the password is read
//                                                 from the environment variable CLINICDB_PASSWORD
//   clinicdb rename --name NAME [--host H [--port P] [--user U]] PATH
//                                                 gives an installed database the clinic's name
//                                                 (the program itself never changes it)
//   clinicdb upgrade [--host H [--port P] [--user U]] PATH
//                                                 adds to a database made by an earlier build the
//                                                 indexes it lacks
#include "ClinicDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

static int usage()
{
    std::fprintf(stderr, "usage: clinicdb create [--name NAME] [--host HOST [--port PORT] [--user USER]] PATH\n"
                         "       clinicdb rename --name NAME [--host HOST [--port PORT] [--user USER]] PATH\n"
                         "       clinicdb upgrade [--host HOST [--port PORT] [--user USER]] PATH\n"
                         "       (server password in the environment variable CLINICDB_PASSWORD)\n");
    return 2;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command != QLatin1String("create") && command != QLatin1String("upgrade") && command != QLatin1String("rename"))
        return usage();
    fb::ConnectParams p;
    QString name;
    while (args.size() > 1 && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        const QString val = args.takeFirst();
        if (opt == QLatin1String("--host"))
            p.host = val;
        else if (opt == QLatin1String("--port"))
            p.port = val;
        else if (opt == QLatin1String("--user"))
            p.user = val;
        else if (opt == QLatin1String("--name") && command != QLatin1String("upgrade"))
            name = val;
        else
            return usage();
    }
    if (args.size() != 1)
        return usage();
    if (p.host.isEmpty()) {
        p.mode = fb::ConnectParams::Mode::Embedded;
        p.database = QFileInfo(args.first()).absoluteFilePath();
        fb::setEmbeddedLockFolder(fb::defaultEmbeddedLockFolder());
    } else {
        p.mode = fb::ConnectParams::Mode::Remote;
        p.database = args.first();
        p.password = qEnvironmentVariable("CLINICDB_PASSWORD");
    }
    if (command == QLatin1String("rename")) {
        if (name.trimmed().isEmpty())
            return usage();
        try {
            fb::Connection conn;
            conn.open(p);
            const QString was = clinicdb::renameClinic(conn, name);
            std::printf("renamed %s: %s -> %s\n", qPrintable(p.database), qPrintable(was), qPrintable(name.trimmed()));
        } catch (const fb::Error &e) {
            std::fprintf(stderr, "clinicdb: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("upgrade")) {
        try {
            fb::Connection conn;
            conn.open(p);
            const QStringList added = clinicdb::addMissingIndexes(conn);
            std::printf("upgraded %s: %s\n", qPrintable(p.database),
                        added.isEmpty() ? "nothing to add" : qPrintable(added.join(QLatin1String(", "))));
        } catch (const fb::Error &e) {
            std::fprintf(stderr, "clinicdb: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    try {
        clinicdb::createClinicDatabase(p, [](const QString &script) {
            std::fprintf(stderr, "running %s\n", qPrintable(script));
        }, name);
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "clinicdb: %s\n", e.what());
        return 1;
    }
    std::printf("created %s\n", qPrintable(p.database));
    return 0;
}
