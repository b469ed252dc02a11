// clinicdb: creates, inspects and upgrades a clinic database.
//   clinicdb create PATH                          embedded file (absolute or relative path)
//   clinicdb create --name NAME ...               the clinic's name (the institution name of the
//                                                 installation, shown and printed by the program)
//   clinicdb create --host H [--port P] [--user U] PATH
//                                                 on a Firebird server; the password is read
//                                                 from the environment variable CLINICDB_PASSWORD
//   clinicdb rename --name NAME [--host ...] PATH gives an installed database the clinic's name
//                                                 (the program itself never changes it)
//   clinicdb status [--host ...] PATH             the schema revision and what an upgrade would do
//   clinicdb upgrade [--yes] [--host ...] PATH    brings the database to the program's revision
//                                                 after a verified backup beside it; asks first
//                                                 unless --yes
//   clinicdb metadata [--host ...] PATH           the database's metadata, one line per object
#include "ClinicDatabase.h"
#include "SchemaMetadata.h"
#include "SchemaUpgrade.h"
#include "tools/UpgradeBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <unistd.h>

// Returns 2, so that main can end with "return usage()". A malformed command line thus exits
// differently from a failed operation, which exits with 1.
static int usage()
{
    std::fprintf(stderr, "usage: clinicdb create [--name NAME] [--host HOST [--port PORT] [--user USER]] PATH\n"
                         "       clinicdb rename --name NAME [--host HOST [--port PORT] [--user USER]] PATH\n"
                         "       clinicdb status [--host HOST [--port PORT] [--user USER]] PATH\n"
                         "       clinicdb upgrade [--yes] [--host HOST [--port PORT] [--user USER]] PATH\n"
                         "       clinicdb metadata [--host HOST [--port PORT] [--user USER]] PATH\n"
                         "       (server password in the environment variable CLINICDB_PASSWORD)\n");
    return 2;
}

// Flushes after each line: stdout is buffered when it goes to a pipe or file, and without the
// flush the lines would appear out of order with the progress written to stderr.
static void print(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Tells three cases apart by the two revisions. With from 3 and to 2 the database is newer and the
// text stops there; with 2 and 2 nothing is needed; with 0 and 2 the actions follow, and 0 itself
// is shown as "not recorded".
static void printPlan(const clinicdb::UpgradePlan &plan)
{
    print(QStringLiteral("数据库修订号: %1").arg(plan.from == 0 ? QStringLiteral("未记录(早期版本)") : QString::number(plan.from)));
    print(QStringLiteral("本程序修订号: %1").arg(plan.to));
    if (plan.newer()) {
        print(QStringLiteral("数据库版本比本程序新,请先升级本程序"));
        return;
    }
    if (!plan.needed()) {
        print(QStringLiteral("数据库是最新的,不需要升级"));
        return;
    }
    print(QStringLiteral("升级将要:"));
    for (const QString &a : plan.actions)
        print(QStringLiteral("  ") + a);
    // A refused plan still lists its actions first, so the operator sees both what was intended
    // and which rows or differences stand in the way.
    if (plan.refused())
        print(QStringLiteral("\n不能升级:\n") + plan.refusalText());
}

static bool askYes(const clinicdb::UpgradePlan &plan, const QString &database)
{
    print(QStringLiteral("数据库 %1 将从%2升级到修订号%3,升级前先在数据库旁边做一个备份。")
              .arg(database, plan.from == 0 ? QStringLiteral("早期版本(未记录修订号)") : QStringLiteral("修订号%1").arg(plan.from))
              .arg(plan.to));
    for (const QString &a : plan.actions)
        print(QStringLiteral("  ") + a);
    // The prompt has no line break, so it must be flushed by hand before readLine blocks.
    std::printf("%s", qPrintable(QStringLiteral("是否升级? (y/N) ")));
    std::fflush(stdout);
    QTextStream in(stdin);
    // At the end of input readLine gives a null string, which matches neither word: an unattended
    // run without --yes declines. Case and surrounding blanks do not matter, so " YES " is
    // accepted.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

// Exit codes: 0 for success, 1 for an error or an upgrade that leaves the database unusable for
// the program, 2 for wrong usage. Each command but create returns from its own branch; create is
// what remains at the end.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    const QStringList commands{"create", "upgrade", "status", "metadata", "rename"};
    if (!commands.contains(command))
        return usage();
    fb::ConnectParams p;
    QString name;
    bool yes = false;
    // Runs only while at least two arguments are left, so the last one stays for PATH and taking a
    // value never hits an empty list. "--host H a.fdb" leaves a.fdb, while "--host a.fdb" leaves
    // nothing and ends in usage.
    while (args.size() > 1 && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        // A flag without a value has to be handled before the next argument is taken as one. With
        // another command --yes falls through and is rejected as unknown.
        if (opt == QLatin1String("--yes") && command == QLatin1String("upgrade")) {
            yes = true;
            continue;
        }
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
    // The host alone selects the mode. An embedded path is made absolute against the current
    // folder; a server path is passed as typed, because it names a file on the server and cannot
    // be resolved here.
    if (p.host.isEmpty()) {
        p.mode = fb::ConnectParams::Mode::Embedded;
        p.database = QFileInfo(args.first()).absoluteFilePath();
    } else {
        p.mode = fb::ConnectParams::Mode::Remote;
        p.database = args.first();
        p.password = qEnvironmentVariable("CLINICDB_PASSWORD");
    }
    // the catch-up compares with a scratch database of this engine, also for a server
    fb::setEmbeddedLockFolder(fb::defaultEmbeddedLockFolder());
    try {
        // Here the name is mandatory and a blank one is a usage error, whereas create passes a
        // missing name on as an empty string.
        if (command == QLatin1String("rename")) {
            if (name.trimmed().isEmpty())
                return usage();
            fb::Connection conn;
            conn.open(p);
            const QString was = clinicdb::renameClinic(conn, name);
            print(QStringLiteral("renamed %1: %2 -> %3").arg(p.database, was, name.trimmed()));
            return 0;
        }
        if (command == QLatin1String("status") || command == QLatin1String("metadata")) {
            // Reports a mistyped path before anything is opened. For a server the file cannot be
            // looked up from here, so the check is left out.
            if (p.mode == fb::ConnectParams::Mode::Embedded && !QFileInfo::exists(p.database))
                throw fb::Error(QStringLiteral("数据库文件不存在: %1").arg(p.database));
            fb::Connection conn;
            conn.open(p);
            if (command == QLatin1String("metadata")) {
                for (const QString &line : clinicdb::readMetadata(conn).lines(true))
                    print(line);
            } else {
                const clinicdb::RevisionState state = clinicdb::readRevision(conn);
                // Printed before the plan, because the plan is then read from a database that may
                // be half-way through an upgrade. This command restores nothing itself.
                if (state.interrupted)
                    print(QStringLiteral("上次升级被中断,升级时将先用升级前的备份还原: %1").arg(state.interruptedBackup));
                printPlan(clinicdb::planUpgrade(conn));
            }
            return 0;
        }
        if (command == QLatin1String("upgrade")) {
            if (p.mode == fb::ConnectParams::Mode::Embedded && !QFileInfo::exists(p.database))
                throw fb::Error(QStringLiteral("数据库文件不存在: %1").arg(p.database));
            clinicdb::UpgradeHooks hooks;
            upgradebackup::Install(hooks);
            // Assigned after Install, so these hooks hold whatever it may have set. With --yes the
            // question is skipped entirely and stdin is not read.
            hooks.confirm = [yes](const clinicdb::UpgradePlan &plan, const QString &database) {
                return yes || askYes(plan, database);
            };
            int lastShown = -1;
            // Prints once per whole percent: with 400 statements, 0 to 3 done are all 0% and give
            // one line, and 4 done gives the next. Without a total every message is printed, and
            // lastShown returns to -1 so that the next percentage shows again.
            hooks.progress = [&lastShown](const QString &what, int done, int total) {
                const int percent = total > 0 ? done * 100 / total : -1;
                if (total <= 0 || percent != lastShown)
                    std::fprintf(stderr, "%s%s\n", total > 0 ? qPrintable(QStringLiteral("[%1%] ").arg(percent)) : "",
                                 qPrintable(what));
                lastShown = percent;
            };
            // tests stop the command here as a power cut would
            const int killAt = qEnvironmentVariableIntValue("CLINICDB_TEST_KILL_AT_STATEMENT");
            // An unset or non-numeric variable reads as 0 and installs no hook. The hook's number
            // is compared plus one, so the value 1 stops at statement number 0. SIGKILL cannot be
            // caught, hence no handler or destructor runs and no restore takes place.
            if (killAt > 0)
                hooks.beforeStatement = [killAt](int n, const QString &) {
                    if (n + 1 == killAt)
                        ::kill(::getpid(), SIGKILL);
                };
            const clinicdb::UpgradeResult r = clinicdb::upgradeDatabase(p, hooks);
            if (!r.message.isEmpty())
                print(r.message);
            if (r.outcome == clinicdb::UpgradeResult::Outcome::Current)
                print(QStringLiteral("数据库是最新的,不需要升级: %1").arg(p.database));
            // Only Current and Upgraded count as success; an upgrade the operator declined also
            // exits with 1, so a script can rely on the code.
            return r.usable() ? 0 : 1;
        }
        // Script names go to stderr, which leaves the closing "created" line as the only output on
        // stdout.
        clinicdb::createClinicDatabase(p, [](const QString &script) {
            std::fprintf(stderr, "running %s\n", qPrintable(script));
        }, name);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "clinicdb: %s\n", e.what());
        return 1;
    }
    std::printf("created %s\n", qPrintable(p.database));
    return 0;
}
