// The clinic's name is given once, when its database is created, and the program shows it
// from there; a name too long for the column is refused before anything is made.
#include "db/ClinicDatabase.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestClinicDbName : public QObject {
    Q_OBJECT

private slots:
    void nameWrittenIntoTheRulesRow_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trimmed") << "  长青社区卫生服务站 " << "长青社区卫生服务站";
        QTest::newRow("quote kept as text") << "O'Neil's 诊所" << "O'Neil's 诊所";
        QTest::newRow("blank keeps the seed") << "   " << "青禾中医门诊部";
    }
    void nameWrittenIntoTheRulesRow()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        testsupport::TestDatabase db;
        auto conn = db.connect();
        clinicdb::setJiGouMingCheng(*conn, given);
        QCOMPARE(conn->query(QStringLiteral("SELECT JIGOUMINGCHENG FROM G_AC01")).value(0, 0).toString(), stored);
    }
    void tooLongNameMakesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("LONG.FDB");
        QProcess p;
        p.start(QStringLiteral(CLINICDB), {"create", "--name", QString(101, QChar(0x533B)), path});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("不能超过100个字")));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestClinicDbName)
#include "tst_clinicdb_name.moc"
