// A database made before the list and sign-in indexes existed gets the ones it lacks, from the
// program and from the clinicdb command, and a second run changes nothing.
#include "db/ClinicDatabase.h"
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
    // An older database: the template without two of the indexes.
    static void makeOlder(fb::Connection &c)
    {
        for (const QString &n : dropped())
            c.executeImmediate(QStringLiteral("DROP INDEX %1").arg(n));
    }

private slots:
    void addsOnlyWhatIsMissing()
    {
        testsupport::TestDatabase db;
        auto conn = db.connect();
        makeOlder(*conn);
        QCOMPARE(clinicdb::addMissingIndexes(*conn), dropped());
        for (const QString &n : dropped())
            QVERIFY(exists(*conn, n));
        QVERIFY(clinicdb::addMissingIndexes(*conn).isEmpty());
        // the owed-amount index is on the expression the notice board counts by
        const QString expr = conn->query(QStringLiteral("SELECT RDB$EXPRESSION_SOURCE FROM RDB$INDICES "
                                                        "WHERE RDB$INDEX_NAME = 'IX_G_AE23_A1_QIANFEI'"))
                                 .value(0, 0)
                                 .toString();
        QVERIFY2(expr.contains(QStringLiteral("XJ_A2K2 - XJ_A2K3 - XJ_A2K4")), qPrintable(expr));
    }

    void commandUpgradesAFile()
    {
        testsupport::TestDatabase db;
        {
            auto conn = db.connect();
            makeOlder(*conn);
        }
        QProcess p;
        p.start(QStringLiteral(CLINICDB), {"upgrade", db.path()});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(dropped().join(", ")));
        auto conn = db.connect();
        for (const QString &n : dropped())
            QVERIFY(exists(*conn, n));
    }
};

QTEST_MAIN(TestClinicDbUpgrade)
#include "tst_clinicdb_upgrade.moc"
