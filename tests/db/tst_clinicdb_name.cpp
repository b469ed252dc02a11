// The clinic's name is given when its database is created (or later by the installer with
// `clinicdb rename`), and the program shows it from there; a name too long for the column is
// refused before anything is made.
#include "db/ClinicDatabase.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestClinicDbName : public QObject {
    Q_OBJECT
    QTemporaryDir m_made;

    // One database made by the command without a name, for the cases to copy.
    QString unnamedDatabase()
    {
        const QString path = m_made.filePath("UNNAMED.FDB");
        if (!QFile::exists(path)) {
            QProcess p;
            p.start(QStringLiteral(CLINICDB), {"create", path});
            p.waitForFinished(300000);
        }
        return path;
    }

private slots:
    void nameWrittenIntoTheRulesRow_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trimmed") << "  长青社区卫生服务站 " << "长青社区卫生服务站";
        QTest::newRow("quote kept as text") << "O'Neil's 诊所" << "O'Neil's 诊所";
        QTest::newRow("blank keeps the placeholder") << "   " << "(未设置诊所名称)";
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

    // The installer names a database made without a name; a blank or too long name changes
    // nothing.
    void installerRenamesTheClinic_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("named") << " 长青社区卫生服务站 " << true << "长青社区卫生服务站";
        QTest::newRow("blank") << "  " << false << "(未设置诊所名称)";
        QTest::newRow("too long") << QString(101, QChar(0x533B)) << false << "(未设置诊所名称)";
    }
    void installerRenamesTheClinic()
    {
        QFETCH(QString, given);
        QFETCH(bool, renamed);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("NAMED.FDB");
        QVERIFY(QFile::copy(unnamedDatabase(), path)); // as `clinicdb create` made it, without a name
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess p;
        p.start(QStringLiteral(CLINICDB), {"rename", "--name", given, path});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode() == 0, renamed);
        if (renamed)
            QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("(未设置诊所名称) -> ") + stored));
        fb::ConnectParams params;
        params.mode = fb::ConnectParams::Mode::Embedded;
        params.database = path;
        fb::setEmbeddedLockFolder(fb::defaultEmbeddedLockFolder());
        fb::Connection conn;
        conn.open(params);
        QCOMPARE(conn.query(QStringLiteral("SELECT JIGOUMINGCHENG FROM G_AC01")).value(0, 0).toString(), stored);
    }
};

QTEST_MAIN(TestClinicDbName)
#include "tst_clinicdb_name.moc"
