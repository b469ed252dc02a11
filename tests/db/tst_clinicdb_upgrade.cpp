// A database made before the list and sign-in indexes existed (an earlier build, no revision
// recorded) gets the ones it lacks, from the program and from the clinicdb command, and a
// second run changes nothing.
#include "db/SchemaUpgrade.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QtTest>

class TestClinicDbUpgrade : public QObject {
    Q_OBJECT

    static const QStringList &dropped()
    {
        static const QStringList names{"IX_G_MR_A1_MZSJ_SN", "IX_G_AE23_A1_QIANFEI"};
        return names;
    }
    static bool exists(fb::Connection &c, const QString &index)
    {
        return c.query(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :N"), {{"N", index}})
                   .value(0, 0)
                   .toLongLong() > 0;
    }
    // An older database: the template without two of the indexes and without a revision.
    static void makeOlder(fb::Connection &c)
    {
        for (const QString &n : dropped())
            c.executeImmediate(QStringLiteral("DROP INDEX %1").arg(n));
        c.executeImmediate(QStringLiteral("DROP TABLE DB_SCHEMA_UPGRADE"));
        c.executeImmediate(QStringLiteral("DROP TABLE DB_SCHEMA_REVISION"));
        // nor what the numbered steps added later
        testsupport::undoNumberedSteps(c);
    }
    static QStringList indexActions(const clinicdb::UpgradePlan &plan)
    {
        return plan.actions.filter(QStringLiteral("索引"));
    }

private slots:
    void plansOnlyWhatIsMissing()
    {
        testsupport::TestDatabase db;
        auto conn = db.connect();
        makeOlder(*conn);
        const clinicdb::UpgradePlan plan = clinicdb::planUpgrade(*conn);
        QCOMPARE(plan.from, 0);
        QVERIFY(!plan.refused());
        QCOMPARE(indexActions(plan), QStringList({QStringLiteral("数据表 G_MR_A1 增加索引 IX_G_MR_A1_MZSJ_SN"),
                                                  QStringLiteral("数据表 G_AE23_A1 增加索引 IX_G_AE23_A1_QIANFEI")}));
    }

    // An index of an earlier build that this one no longer makes goes; a column of another
    // type cannot be mended: the upgrade refuses, names it and writes nothing.
    void dropsStaleIndexesAndRefusesOtherTypes()
    {
        testsupport::TestDatabase db;
        {
            auto conn = db.connect();
            makeOlder(*conn);
            conn->executeImmediate(QStringLiteral("CREATE UNIQUE INDEX IX_G_3MLB_EARLIER ON G_3MLB (LBMC, LBSN)"));
            conn->executeImmediate(QStringLiteral("ALTER TABLE G_3MLB ALTER LBMC TYPE VARCHAR(60)"));
            const clinicdb::UpgradePlan plan = clinicdb::planUpgrade(*conn);
            QVERIFY(plan.actions.contains(QStringLiteral("删除本程序不再使用的索引 IX_G_3MLB_EARLIER")));
            QCOMPARE(plan.refusals.size(), 1);
            QVERIFY2(plan.refusals.first().contains(QStringLiteral("G_3MLB")) && plan.refusals.first().contains("LBMC")
                         && plan.refusals.first().contains("VARCHAR(60)") && plan.refusals.first().contains("VARCHAR(50)"),
                     qPrintable(plan.refusals.first()));
        }
        clinicdb::UpgradeHooks hooks;
        bool asked = false;
        hooks.confirm = [&](const clinicdb::UpgradePlan &, const QString &) { return asked = true; };
        const clinicdb::UpgradeResult r = clinicdb::upgradeDatabase(db.params(), hooks);
        QCOMPARE(r.outcome, clinicdb::UpgradeResult::Outcome::Refused);
        QVERIFY(!asked);
        QVERIFY(r.message.contains(QStringLiteral("VARCHAR(60)")));
        QFile::remove(r.listingFile);
        auto conn = db.connect();
        QCOMPARE(clinicdb::readRevision(*conn).revision, 0);
        QVERIFY(exists(*conn, QStringLiteral("IX_G_3MLB_EARLIER")));
        QVERIFY(!exists(*conn, dropped().first()));
    }

    void commandUpgradesAFile()
    {
        testsupport::TestDatabase db;
        {
            auto conn = db.connect();
            makeOlder(*conn);
        }
        QProcess p;
        p.start(QStringLiteral(CLINICDB), {"upgrade", "--yes", db.path()});
        QVERIFY(p.waitForFinished(300000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
        auto conn = db.connect();
        for (const QString &n : dropped())
            QVERIFY(exists(*conn, n));
        // the owed-amount index is on the expression the notice board counts by
        const QString expr = conn->query(QStringLiteral("SELECT RDB$EXPRESSION_SOURCE FROM RDB$INDICES "
                                                        "WHERE RDB$INDEX_NAME = 'IX_G_AE23_A1_QIANFEI'"))
                                 .value(0, 0)
                                 .toString();
        QVERIFY2(expr.contains(QStringLiteral("XJ_A2K2 - XJ_A2K3 - XJ_A2K4")), qPrintable(expr));
        const clinicdb::UpgradePlan again = clinicdb::planUpgrade(*conn);
        QVERIFY(!again.needed());
        for (const QString &f : QDir(QFileInfo(db.path()).absolutePath()).entryList({QFileInfo(db.path()).completeBaseName() + "_*.qhfdk"}))
            QFile::remove(QFileInfo(db.path()).absoluteDir().filePath(f));
    }
};

QTEST_MAIN(TestClinicDbUpgrade)
#include "tst_clinicdb_upgrade.moc"
