// Upgrades of a clinic database. A database made from the kept schema of an earlier build (or of
// an earlier revision), with rows in every table, upgrades to the metadata of a fresh database
// with every row kept; data that breaks a new key is listed and nothing changes; a step that
// fails or a killed upgrade leave no half-upgraded database in use; another workstation on the
// server blocks the upgrade; a database newer than the program is refused.
#include "data/PatientSearch.h"
#include "data/UMainDataModule.h"
#include "data/fb/ScriptRunner.h"
#include "db/SchemaMetadata.h"
#include "db/SchemaUpgrade.h"
#include "tests/support/TestDatabase.h"
#include "tools/UpgradeBackup.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using clinicdb::UpgradeResult;
using Outcome = UpgradeResult::Outcome;

namespace {

// Scratch databases on a memory file system when there is one: a schema is hundreds of commits.
QString scratchRoot()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : testsupport::workDir();
}

QString fixturePath(const QString &name)
{
    return QStringLiteral(FIXTURES_DIR "/") + name;
}

// The revision a fixture was taken at, from its first line ("-- revision: N ...").
int fixtureRevision(const QString &text)
{
    static const QRegularExpression first(QStringLiteral("^-- revision: (\\d+)"));
    return first.match(text).captured(1).toInt();
}

fb::ConnectParams embedded(const QString &path)
{
    fb::ConnectParams p;
    p.mode = fb::ConnectParams::Mode::Embedded;
    p.database = path;
    return p;
}

// Makes a database from a kept schema (isql's extract; its session settings left out).
void makeFromFixture(const fb::ConnectParams &params, const QString &fixture)
{
    QFile f(fixturePath(fixture));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QString script;
    for (const QString &line : text.split(u'\n'))
        if (!line.startsWith(QLatin1String("SET SQL DIALECT")) && !line.startsWith(QLatin1String("SET AUTODDL")))
            script += line + u'\n';
    fb::Connection::createDatabase(params);
    fb::Connection c;
    c.open(params);
    fb::ScriptRunner(c).run(script, fixture);
    const int revision = fixtureRevision(text);
    if (revision > 0)
        c.execute(QStringLiteral("INSERT INTO DB_SCHEMA_REVISION (REVISION, REACHED_BY) VALUES (:R, 'create')"),
                  {{"R", revision}});
}

QStringList idsOf(const fb::DataSet &ds)
{
    QStringList ids;
    for (int r = 0; r < ds.rowCount(); ++r)
        ids << ds.value(r, QStringLiteral("AAC001")).toString();
    return ids;
}

// A literal of the column's type for row `r`, distinct per row (keys above the seed rows).
QString literal(const clinicdb::ColumnInfo &c, const QString &column, int r)
{
    static const QRegularExpression sized(QStringLiteral("^(VAR)?CHAR\\((\\d+)\\)"));
    const QString t = c.type;
    if (t.startsWith(QLatin1String("SMALLINT")))
        return QString::number(30000 + r);
    if (t.startsWith(QLatin1String("INTEGER")) || t.startsWith(QLatin1String("BIGINT")))
        return QString::number(900000 + r);
    if (t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL")))
        return QStringLiteral("%1.25").arg(r);
    if (t == QLatin1String("DATE"))
        return QStringLiteral("DATE '2026-03-0%1'").arg(r);
    if (t == QLatin1String("TIMESTAMP"))
        return QStringLiteral("TIMESTAMP '2026-03-0%1 10:11:12'").arg(r);
    if (t == QLatin1String("TIME"))
        return QStringLiteral("TIME '10:11:1%1'").arg(r);
    if (t == QLatin1String("BOOLEAN"))
        return QStringLiteral("FALSE");
    if (t.startsWith(QLatin1String("DOUBLE")) || t.startsWith(QLatin1String("FLOAT")))
        return QStringLiteral("%1.5").arg(r);
    QString text = QStringLiteral("%1值%2").arg(r).arg(column);
    const auto m = sized.match(t);
    if (m.hasMatch())
        text = text.left(m.captured(2).toInt());
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Three rows in every table but the revision record, in the old database's own columns; a
// table the triggers of those before it filled already (the lines' day and month sums) keeps
// their rows.
void fillEveryTable(fb::Connection &c)
{
    const clinicdb::SchemaMetadata m = clinicdb::readMetadata(c);
    for (auto t = m.tables.cbegin(); t != m.tables.cend(); ++t) {
        if (t.key().startsWith(QLatin1String("DB_SCHEMA_")))
            continue;
        if ((t.key().endsWith(QLatin1String("_RI_MX")) || t.key().endsWith(QLatin1String("_YUE_MX")))
            && c.query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.key())).value(0, 0).toLongLong() > 0)
            continue;
        for (int r = 1; r <= 3; ++r) {
            QStringList names, values;
            for (auto col = t->cbegin(); col != t->cend(); ++col) {
                if (!col->computedSource.isEmpty())
                    continue;
                names << col.key();
                values << literal(*col, col.key(), r);
            }
            c.executeImmediate(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(t.key(), names.join(QLatin1String(", ")), values.join(QLatin1String(", "))));
        }
    }
    // the data version the program signs in with (a backup records it)
    c.executeImmediate(QStringLiteral("UPDATE G_AC01 SET V1 = 0, V2 = 983"));
}

// Per table: the row count and a digest of the rows (in any order) over the given columns.
struct TableRows {
    qint64 count = 0;
    QByteArray digest;
    bool operator==(const TableRows &o) const { return count == o.count && digest == o.digest; }
};

QMap<QString, TableRows> rowsOf(fb::Connection &c, const QMap<QString, QStringList> &columns)
{
    QMap<QString, TableRows> out;
    for (auto t = columns.cbegin(); t != columns.cend(); ++t) {
        const fb::DataSet d =
            c.query(QStringLiteral("SELECT %1 FROM %2").arg(t->join(QLatin1String(", ")), t.key()));
        QList<QByteArray> hashes;
        for (int r = 0; r < d.rowCount(); ++r) {
            QCryptographicHash h(QCryptographicHash::Sha256);
            for (int col = 0; col < d.fieldCount(); ++col) {
                const QVariant v = d.value(r, col);
                h.addData(v.isValid() ? (v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex() : v.toString().toUtf8())
                                      : QByteArray("\x01NULL"));
                h.addData(QByteArray("\x02"));
            }
            hashes << h.result();
        }
        std::sort(hashes.begin(), hashes.end());
        QCryptographicHash all(QCryptographicHash::Sha256);
        for (const QByteArray &b : hashes)
            all.addData(b);
        out[t.key()] = {d.rowCount(), all.result()};
    }
    return out;
}

QMap<QString, QStringList> columnsOf(const clinicdb::SchemaMetadata &m)
{
    QMap<QString, QStringList> out;
    for (auto t = m.tables.cbegin(); t != m.tables.cend(); ++t)
        for (auto c = t->cbegin(); c != t->cend(); ++c)
            if (c->computedSource.isEmpty())
                out[t.key()] << c.key();
    return out;
}

QStringList metadataLines(const fb::ConnectParams &params)
{
    fb::Connection c;
    c.open(params);
    return clinicdb::readMetadata(c).lines();
}

QStringList freshMetadata()
{
    static const QStringList lines = [] {
        testsupport::TestDatabase fresh;
        return metadataLines(fresh.params());
    }();
    return lines;
}

clinicdb::UpgradeHooks yesHooks()
{
    clinicdb::UpgradeHooks h;
    upgradebackup::Install(h);
    h.confirm = [](const clinicdb::UpgradePlan &, const QString &) { return true; };
    return h;
}

// What a database holds, to show that an upgrade left it as it was.
struct State {
    QStringList metadata;
    QMap<QString, QStringList> columns;
    QMap<QString, TableRows> rows;
    QMap<QString, qint64> generators;
};

// The rows over the given columns (those of the database before its upgrade), or its own.
State stateOf(const fb::ConnectParams &params, const QMap<QString, QStringList> &over = {})
{
    fb::Connection c;
    c.open(params);
    const clinicdb::SchemaMetadata m = clinicdb::readMetadata(c);
    const QMap<QString, QStringList> columns = over.isEmpty() ? columnsOf(m) : over;
    return {m.lines(), columns, rowsOf(c, columns), m.generators};
}

QString differences(const QStringList &a, const QStringList &b)
{
    return clinicdb::metadataDifferences(a, b).mid(0, 30).join(u'\n');
}

QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.qhfdk")}, QDir::Files);
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // Each fixture's filled database, made once (hundreds of statements) and copied for each case.
    std::unique_ptr<QTemporaryDir> filledDir;
    QHash<QString, QString> filledFiles;

    QString dbPath() const { return dir->filePath(QStringLiteral("RIVU_DATA.FDB")); }

    // A database of the fixture's build with three rows in each table, of this case's own.
    fb::ConnectParams filledOld(const QString &fixture = QStringLiteral("schema_cd21b43.sql"))
    {
        const fb::ConnectParams p = embedded(dbPath());
        if (!filledFiles.contains(fixture)) {
            if (!filledDir)
                filledDir = std::make_unique<QTemporaryDir>(scratchRoot() + QStringLiteral("/clinic_filled_XXXXXX"));
            const QString made = filledDir->filePath(QFileInfo(fixture).completeBaseName() + QStringLiteral(".FDB"));
            const fb::ConnectParams m = embedded(made);
            QFile::remove(made); // left by a case that failed while filling it
            makeFromFixture(m, fixture);
            if (QTest::currentTestFailed())
                return p;
            {
                fb::Connection c;
                c.open(m);
                fillEveryTable(c);
            }
            filledFiles.insert(fixture, made);
        }
        if (!QTest::qVerify(QFile::copy(filledFiles.value(fixture), dbPath()), "copy of the filled database", "",
                            __FILE__, __LINE__))
            return p;
        QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
        return p;
    }

    // Two rows of one trace code in stock in two batches of two receipts.
    static void duplicateTraceCode(fb::Connection &c)
    {
        c.executeImmediate(QStringLiteral("INSERT INTO G_3MMX (MLSN, MC) VALUES (71, '阿莫西林胶囊')"));
        for (int b = 1; b <= 2; ++b) {
            c.executeImmediate(QStringLiteral("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, CHANPINPIHAO) "
                                              "VALUES (%1, %2, 71, 'PH%1')").arg(7100 + b).arg(8100 + b));
            c.executeImmediate(QStringLiteral("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, "
                                              "SHIFOUSHIYONG) VALUES (%1, %2, 71, '81234567890123456789', FALSE)")
                                   .arg(7200 + b)
                                   .arg(7100 + b));
        }
    }

private slots:
    void init()
    {
        fb::setEmbeddedLockFolder(fb::defaultEmbeddedLockFolder());
        dir = std::make_unique<QTemporaryDir>(scratchRoot() + QStringLiteral("/clinic_upgrade_XXXXXX"));
        QVERIFY(dir->isValid());
    }
    void cleanup() { dir.reset(); }
    void cleanupTestCase() { filledDir.reset(); }

    // Adding a column, index, procedure ... in the create scripts without a step of its own
    // (or in a step without the scripts) makes the revision-1 row fail.
    void upgradedEqualsFresh_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("earlier build cd21b43") << QStringLiteral("schema_cd21b43.sql");
        QTest::newRow("revision 1") << QStringLiteral("schema_revision1.sql");
        QTest::newRow("revision 2") << QStringLiteral("schema_revision2.sql");
        QTest::newRow("revision 3") << QStringLiteral("schema_revision3.sql");
        QTest::newRow("revision 4") << QStringLiteral("schema_revision4.sql");
        QTest::newRow("revision 5, current") << QStringLiteral("schema_revision5.sql");
    }
    void upgradedEqualsFresh()
    {
        QFETCH(QString, fixture);
        const fb::ConnectParams p = filledOld(fixture);
        const State before = stateOf(p);
        const UpgradeResult r = clinicdb::upgradeDatabase(p, yesHooks());
        QVERIFY2(r.usable(), qPrintable(r.message));
        const State after = stateOf(p, before.columns);
        QVERIFY2(after.metadata == freshMetadata(), qPrintable(differences(after.metadata, freshMetadata())));
        for (auto t = before.rows.cbegin(); t != before.rows.cend(); ++t) {
            if (t.key().startsWith(QLatin1String("DB_SCHEMA_")))
                continue; // the upgrade's own record
            // a trigger's rows come on top of the three (the patients' search terms)
            QVERIFY2(t->count >= 3 || !t.key().startsWith(QLatin1String("G_")), qPrintable(t.key()));
            QVERIFY2(after.rows.value(t.key()) == *t, qPrintable(t.key()));
        }
        for (auto g = before.generators.cbegin(); g != before.generators.cend(); ++g)
            QCOMPARE(after.generators.value(g.key()), *g);
        fb::Connection c;
        c.open(p);
        QCOMPARE(clinicdb::readRevision(c).revision, clinicdb::programRevision());
        QVERIFY(!clinicdb::readRevision(c).interrupted);
    }

    // Patients written before the upgrade (their terms made by the old triggers) are found after
    // it as the plain query finds them, and a rename after it reaches every term.
    void patientSearchAfterUpgrade()
    {
        const fb::ConnectParams p = embedded(dbPath());
        makeFromFixture(p, QStringLiteral("schema_revision2.sql"));
        {
            fb::Connection c;
            c.open(p);
            const char *const rows[][4] = {{"王伟", "WW", "430102198501010011", "13852700001"},
                                           {"李伟强", "LWQ", "430102199001010022", "13900001985"},
                                           {"张芳", "ZF", "110101198512120033", "13752711111"},
                                           {"伟华", "WH", "", "15100001111"}};
            int id = 0;
            for (const auto &r : rows)
                c.execute(QStringLiteral("INSERT INTO G_JCXXB (AAC001, AAC003, JSM, AAC002, LXDH, R_GUID, R_LASTMODIFYTIME) "
                                         "VALUES (:ID, :N, :J, NULLIF(:S, ''), :D, :G, CURRENT_TIMESTAMP)"),
                          {{"ID", ++id},
                           {"N", QString::fromUtf8(r[0])},
                           {"J", QString::fromUtf8(r[1])},
                           {"S", QString::fromUtf8(r[2])},
                           {"D", QString::fromUtf8(r[3])},
                           {"G", QStringLiteral("guid-%1").arg(id)}});
        }
        const UpgradeResult r = clinicdb::upgradeDatabase(p, yesHooks());
        QVERIFY2(r.usable(), qPrintable(r.message));
        TMyDataModule dm;
        dm.Connect(p);
        auto unnamedTerms = [&] {
            return dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_JCXXB_JSC S JOIN G_JCXXB P ON P.AAC001 = S.AAC001 "
                                           "WHERE S.AAC003 IS DISTINCT FROM P.AAC003"))
                .value(0, 0)
                .toLongLong();
        };
        QCOMPARE(unnamedTerms(), 0);
        PatientSearch search(dm);
        auto same = [&] {
            for (const QString &text : {QStringLiteral("伟"), QStringLiteral("527"), QStringLiteral("1985"),
                                        QStringLiteral("w"), QStringLiteral("0000"), QStringLiteral("19850101")})
                QCOMPARE(idsOf(search.contains(text, true)), idsOf(search.plainContains(text, true)));
        };
        same();
        dm.FDConnection_MainFireBird().execute(QStringLiteral("UPDATE G_JCXXB SET AAC003 = '安伟' WHERE AAC001 = 4"));
        QCOMPARE(unnamedTerms(), 0);
        same();
    }

    void duplicatedTraceCodesAreListedThenUpgraded()
    {
        const fb::ConnectParams p = filledOld();
        {
            fb::Connection c;
            c.open(p);
            duplicateTraceCode(c);
        }
        const State before = stateOf(p);
        UpgradeResult r = clinicdb::upgradeDatabase(p, yesHooks());
        QCOMPARE(r.outcome, Outcome::Refused);
        for (const QString &shown : {QStringLiteral("81234567890123456789"), QStringLiteral("阿莫西林胶囊"),
                                     QStringLiteral("7101"), QStringLiteral("7102"), QStringLiteral("PH7101"),
                                     QStringLiteral("8101"), QStringLiteral("8102"), QStringLiteral("追溯码")})
            QVERIFY2(r.message.contains(shown), qPrintable(shown + u'\n' + r.message));
        QVERIFY(!r.listingFile.isEmpty());
        QCOMPARE(QFileInfo(r.listingFile).absolutePath(), QFileInfo(dbPath()).absolutePath());
        QFile listing(r.listingFile);
        QVERIFY(listing.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(listing.readAll());
        QVERIFY(text.contains(QStringLiteral("81234567890123456789")) && text.contains(QStringLiteral("8102")));
        const State unchanged = stateOf(p);
        QCOMPARE(unchanged.metadata, before.metadata);
        QVERIFY(unchanged.rows == before.rows);
        QVERIFY(backupsIn(dir->path()).isEmpty());

        // corrected in the receipt: the second batch's pack carries its own code
        {
            fb::Connection c;
            c.open(p);
            c.executeImmediate(QStringLiteral("UPDATE G_KC_R3 SET ZHUISUMA = '81234567890123456790' WHERE MINGXIJILUSN = 7202"));
        }
        r = clinicdb::upgradeDatabase(p, yesHooks());
        QVERIFY2(r.outcome == Outcome::Upgraded, qPrintable(r.message));
        QCOMPARE(metadataLines(p), freshMetadata());
    }

    // A statement part-way through the steps fails: the earlier ones were committed, the
    // backup puts the database back.
    void failingStepLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::newRow("first statement") << 0;
        QTest::newRow("after the indexes") << 7;
        QTest::newRow("after a step filled a new column") << 9;
        QTest::newRow("among the procedures") << 18;
    }
    void failingStepLeavesTheDatabaseAsItWas()
    {
        QFETCH(int, failAt);
        const fb::ConnectParams p = filledOld();
        const State before = stateOf(p);
        clinicdb::UpgradeHooks h = yesHooks();
        h.beforeStatement = [failAt](int n, const QString &) {
            if (n == failAt)
                throw fb::Error(QStringLiteral("磁盘已满"));
        };
        const UpgradeResult r = clinicdb::upgradeDatabase(p, h);
        QVERIFY2(r.outcome == Outcome::Failed, qPrintable(r.message));
        QVERIFY(r.message.contains(QStringLiteral("磁盘已满")) && r.message.contains(QStringLiteral("恢复原样")));
        const State after = stateOf(p);
        QVERIFY2(after.metadata == before.metadata, qPrintable(differences(after.metadata, before.metadata)));
        QVERIFY(after.rows == before.rows);
        fb::Connection c;
        c.open(p);
        QCOMPARE(clinicdb::readRevision(c).revision, 0);
    }

    // Killed during the steps: the database opens, is not taken as current, and is restored
    // from the upgrade's backup and upgraded at the next start.
    void killedUpgradeIsRestoredBeforeUse()
    {
        const fb::ConnectParams p = filledOld();
        const State before = stateOf(p);
        QProcess cmd;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CLINICDB_TEST_KILL_AT_STATEMENT"), QStringLiteral("4"));
        cmd.setProcessEnvironment(env);
        cmd.start(QStringLiteral(CLINICDB), {"upgrade", "--yes", dbPath()});
        QVERIFY(cmd.waitForFinished(300000));
        QCOMPARE(cmd.exitStatus(), QProcess::CrashExit);
        {
            fb::Connection c;
            c.open(p);
            const clinicdb::RevisionState s = clinicdb::readRevision(c);
            QVERIFY(s.interrupted);
            QVERIFY(s.revision < clinicdb::programRevision());
            QVERIFY(QFileInfo(s.interruptedBackup).isFile());
            // half-upgraded: some of the new indexes are there already
            QVERIFY(clinicdb::readMetadata(c).lines() != before.metadata);
        }
        // the program's start: a no leaves it as it is, never in use
        clinicdb::UpgradeHooks no = yesHooks();
        no.confirm = [](const clinicdb::UpgradePlan &, const QString &) { return false; };
        QCOMPARE(clinicdb::upgradeDatabase(p, no).outcome, Outcome::Declined);
        const UpgradeResult r = clinicdb::upgradeDatabase(p, yesHooks());
        QVERIFY2(r.outcome == Outcome::Upgraded, qPrintable(r.message));
        const State after = stateOf(p, before.columns);
        QVERIFY2(after.metadata == freshMetadata(), qPrintable(differences(after.metadata, freshMetadata())));
        for (auto t = before.rows.cbegin(); t != before.rows.cend(); ++t)
            QVERIFY2(after.rows.value(t.key()) == *t || t.key().startsWith(QLatin1String("DB_SCHEMA_")), qPrintable(t.key()));
    }

    void operatorsNoWritesNothing()
    {
        const fb::ConnectParams p = filledOld();
        const State before = stateOf(p);
        clinicdb::UpgradeHooks h = yesHooks();
        QString named;
        h.confirm = [&](const clinicdb::UpgradePlan &plan, const QString &database) {
            named = QStringLiteral("%1 %2 %3").arg(plan.from).arg(plan.to).arg(database);
            return false;
        };
        QCOMPARE(clinicdb::upgradeDatabase(p, h).outcome, Outcome::Declined);
        QCOMPARE(named, QStringLiteral("0 %1 %2").arg(clinicdb::programRevision()).arg(dbPath()));
        QCOMPARE(stateOf(p).metadata, before.metadata);
        QVERIFY(backupsIn(dir->path()).isEmpty());
    }

    void newerDatabaseIsRefused()
    {
        testsupport::TestDatabase db;
        {
            auto c = db.connect();
            c->execute(QStringLiteral("INSERT INTO DB_SCHEMA_REVISION (REVISION, REACHED_BY) VALUES (:R, 'upgrade')"),
                       {{"R", clinicdb::programRevision() + 1}});
        }
        const State before = stateOf(db.params());
        const UpgradeResult r = clinicdb::upgradeDatabase(db.params(), yesHooks());
        QCOMPARE(r.outcome, Outcome::Refused);
        QVERIFY2(r.message.contains(QStringLiteral("数据库版本比本程序新,请先升级本程序")), qPrintable(r.message));
        QVERIFY(!r.usable());
        QCOMPARE(stateOf(db.params()).metadata, before.metadata);
        QVERIFY(backupsIn(QFileInfo(db.path()).absolutePath()).filter(QFileInfo(db.path()).completeBaseName()).isEmpty());
    }

    void freshDatabaseIsCurrent()
    {
        testsupport::TestDatabase db;
        const UpgradeResult r = clinicdb::upgradeDatabase(db.params(), yesHooks());
        QCOMPARE(r.outcome, Outcome::Current);
    }

    // Another workstation attached on the server: refused and named; alone, it upgrades.
    void otherWorkstationOnTheServerBlocks()
    {
        testsupport::ServerDatabase srv;
        if (!srv.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        {
            auto c = srv.connect();
            c->executeImmediate(QStringLiteral("DELETE FROM DB_SCHEMA_REVISION"));
            c->executeImmediate(QStringLiteral("DROP INDEX IX_G_KC_C1_HJSJ_DJH"));
            // an earlier build had nothing of the later steps either
            testsupport::undoNumberedSteps(*c);
        }
        auto other = srv.connect();
        const QString otherAddress =
            other->query(QStringLiteral("SELECT TRIM(MON$REMOTE_ADDRESS) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
                .value(0, 0)
                .toString();
        UpgradeResult r = clinicdb::upgradeDatabase(srv.params(), yesHooks());
        QCOMPARE(r.outcome, Outcome::Refused);
        QVERIFY2(r.message.contains(QStringLiteral("正在使用")) && r.message.contains(otherAddress), qPrintable(r.message));
        {
            auto c = srv.connect();
            QCOMPARE(clinicdb::readRevision(*c).revision, 0);
        }
        other.reset();
        r = clinicdb::upgradeDatabase(srv.params(), yesHooks());
        QVERIFY2(r.outcome == Outcome::Upgraded, qPrintable(r.message));
        QFile::remove(r.backupFile);
        QCOMPARE(metadataLines(srv.params()), freshMetadata());
    }

    void commandPrintsStatusAndUpgrades()
    {
        filledOld();
        QProcess status;
        status.start(QStringLiteral(CLINICDB), {"status", dbPath()});
        QVERIFY(status.waitForFinished(300000));
        QCOMPARE(status.exitCode(), 0);
        const QString out = QString::fromUtf8(status.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("UQ_G_KC_R3_ZAIKU_ZHUISUMA")) && out.contains(QStringLiteral("IX_G_AE23_A1_QIANFEI")),
                 qPrintable(out));
        QProcess up;
        up.start(QStringLiteral(CLINICDB), {"upgrade", dbPath()});
        QVERIFY(up.waitForStarted());
        up.write("y\n");
        up.closeWriteChannel();
        QVERIFY(up.waitForFinished(300000));
        QVERIFY2(up.exitCode() == 0, up.readAllStandardOutput().constData());
        QCOMPARE(metadataLines(embedded(dbPath())), freshMetadata());
        QCOMPARE(backupsIn(dir->path()).size(), 1);
    }

    // Not a test of its own: run by ctest with CLINIC_UPGRADED_TEMPLATE set, it leaves a
    // database of the earlier build, seeded as that build did and upgraded, for the stock tests.
    void writeUpgradedTemplate()
    {
        const QString target = qEnvironmentVariable("CLINIC_UPGRADED_TEMPLATE");
        if (target.isEmpty())
            QSKIP("CLINIC_UPGRADED_TEMPLATE not set");
        const fb::ConnectParams p = embedded(dbPath());
        makeFromFixture(p, QStringLiteral("schema_cd21b43.sql"));
        {
            fb::Connection c;
            c.open(p);
            fb::ScriptRunner(c).runFile(QStringLiteral(":/db/seed.sql"));
        }
        const UpgradeResult r = clinicdb::upgradeDatabase(p, yesHooks());
        QVERIFY2(r.outcome == Outcome::Upgraded, qPrintable(r.message));
        QFile::remove(target);
        QVERIFY(QFile::copy(dbPath(), target));
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
};

QTEST_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
