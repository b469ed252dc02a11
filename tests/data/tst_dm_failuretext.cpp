// What a person is told when the database fails under an operation: a lost server says so
// whatever step noticed it, the first draw of a number after a server restart rides it out,
// and a database file that cannot be written says so and where it is.
#include "data/UMainDataModule.h"
#include "data/fb/FbError.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <firebird/Interface.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kConnection = QStringLiteral("无法连接数据库服务器");
const QString kSave = QStringLiteral("UPDATE G_AC01 SET JIGOUMINGCHENG = JIGOUMINGCHENG");

// Makes a file read-only even for the superuser (who writes past the mode bits): immutable.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// No English of the engine's in what a person reads.
bool plainChinese(const QString &text)
{
    for (const char *english : {"network", "Error reading", "Unable", "connection", "Write AE23"})
        if (text.contains(QLatin1String(english), Qt::CaseInsensitive))
            return false;
    return true;
}
} // namespace

class TestDmFailureText : public QObject {
    Q_OBJECT

private slots:
    // A step of an operation that finds the server gone, followed by the operation's own
    // guard ("the write failed"): the person is told of the server, not of the guard.
    void aLostServerUnderANestedStepIsToldAsSuch()
    {
        testsupport::TestDatabase db;
        TMyDataModule dm;
        dm.Connect(db.params());
        QString error;
        const bool ok = dm.RunOperation(
            [&] {
                const bool nested = dm.RunOperation([] {
                    throw fb::Error(QStringLiteral("Error reading data from the connection."), isc_net_read_err,
                                    {isc_network_error, isc_net_read_err});
                });
                if (!nested)
                    throw OperationError(QStringLiteral("Write AE23_A1/A2 Error"));
            },
            &error);
        QVERIFY(!ok);
        QVERIFY2(error.startsWith(kConnection), qPrintable(error));
        QVERIFY2(plainChinese(error), qPrintable(error));
        QVERIFY2(dm.LastErrorText().startsWith(kConnection), qPrintable(dm.LastErrorText()));
    }

    // The server killed under a signed-in program: the operation that meets it and the one
    // that starts while it is away both tell the person in Chinese.
    void aKilledServerIsToldInChinese()
    {
        testsupport::PrivateServer server;
        if (!server.isRunning())
            QSKIP("no Firebird server can run in this run");
        fb::ConnectParams params = server.params();
        params.connectTimeoutSeconds = 5;
        TMyDataModule dm;
        dm.Connect(params);
        QVERIFY(dm.RunOperation([&] { dm.Execute(kSave); }));
        server.kill();
        for (int i = 0; i < 2; ++i) {
            QString error;
            QVERIFY(!dm.RunOperation([&] { dm.Execute(kSave); }, &error));
            QVERIFY2(error.startsWith(kConnection), qPrintable(error));
            QVERIFY2(plainChinese(error), qPrintable(error));
            QVERIFY2(plainChinese(dm.LastErrorText()), qPrintable(dm.LastErrorText()));
        }
    }

    // A number drawn outside an operation right after the server came back gets the one
    // retry on a new connection that operations get.
    void theFirstDrawAfterARestartSucceeds()
    {
        testsupport::PrivateServer server;
        if (!server.isRunning())
            QSKIP("no Firebird server can run in this run");
        // the private server's own connect time-out: a server just started again may take
        // seconds to answer on a busy machine
        TMyDataModule dm;
        dm.Connect(server.params());
        const qint64 first = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        server.kill();
        server.restart();
        // back means answering a new connection: a server just started on a busy machine may
        // listen before it lets one in
        const auto answers = [&] {
            try {
                fb::Connection probe;
                probe.open(server.params());
                return true;
            } catch (const std::exception &) {
                return false;
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(answers(), 60000);
        qint64 next = 0;
        try {
            next = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        } catch (const std::exception &e) {
            QFAIL(qPrintable(TMyDataModule::UserErrorText(e)));
        }
        QVERIFY(next > first);
        QVERIFY(!dm.FDConnection_MainFireBird().isLost());
    }

    // A database file that cannot be written: the person is told that, and where it is.
    void aReadOnlyDatabaseFileSaysSo()
    {
        testsupport::TestDatabase db;
        const bool root = ::geteuid() == 0;
        if (root ? !setImmutable(db.path(), true) : ::chmod(QFile::encodeName(db.path()).constData(), 0444) != 0)
            QSKIP("this file system cannot make the database file read-only");
        TMyDataModule dm;
        QString error;
        bool ok = false;
        try {
            dm.Connect(db.params());
            ok = dm.RunOperation([&] { dm.Execute(kSave); }, &error);
        } catch (const std::exception &e) {
            error = TMyDataModule::UserErrorText(e);
        }
        if (root)
            setImmutable(db.path(), false);
        ::chmod(QFile::encodeName(db.path()).constData(), 0644);
        QVERIFY(!ok);
        QVERIFY2(error.contains(QStringLiteral("数据库文件不能写入")), qPrintable(error));
        QVERIFY2(error.contains(QFileInfo(db.path()).absoluteFilePath()), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("请重试")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestDmFailureText)
#include "tst_dm_failuretext.moc"
