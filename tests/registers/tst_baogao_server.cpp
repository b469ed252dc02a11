// Two workstations on the loopback Firebird server open one stored report card; the later save
// of the two is refused and the earlier content stays.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_GongWeiBaoGao.h"
#include "tests/support/DatabaseClock.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QtTest>

class TestBaoGaoServer : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ServerDatabase> srv;
    const TmyUserSecurityData usd = testsupport::signedIn(1);

    static _GongWeiBaoGaoRec card(const QString &remark)
    {
        _GongWeiBaoGaoRec r;
        r.ZiDuan = {{"USERSN", qint64(1)},
                    {"TIANKARIQI", QDateTime(QDate(2026, 3, 1), QTime(10, 0))},
                    {"BINGRENSN", qint64(5)},
                    {"BINGRENXINGMING", QStringLiteral("王五")},
                    {"JB_B_MAZHEN", true},
                    {"BEIZHUXINXI", remark}};
        return r;
    }

private slots:
    void init()
    {
        srv = std::make_unique<testsupport::ServerDatabase>();
        if (!srv->isAvailable())
            QSKIP("no loopback Firebird server in this run");
    }
    void cleanup() { srv.reset(); }

    void laterSaveOfOneReportIsRefused()
    {
        TMyDataModule a, b;
        a.Connect(srv->params());
        b.Connect(srv->params());
        _GongWeiBaoGaoRec stored = card(QStringLiteral("初稿"));
        QVERIFY(a.GongWeiBaoGao_BaoCun(usd, "G_CRBBGK", stored));
        // both workstations have the card open as stored
        _GongWeiBaoGaoRec atA = stored, atB = stored;
        // the card's version is the server's time of the save: A's save gets a new one only
        // once that clock has moved past the stored version
        QVERIFY(testsupport::waitForDatabaseClockPast(a, stored.R_LASTMODIFYTIME));
        atA.ZiDuan.last().second = QStringLiteral("甲站修改");
        QVERIFY(a.GongWeiBaoGao_BaoCun(usd, "G_CRBBGK", atA));
        QCOMPARE(atA.LIUSHUISN, stored.LIUSHUISN);
        QVERIFY(atA.R_LASTMODIFYTIME > stored.R_LASTMODIFYTIME);
        atB.ZiDuan.last().second = QStringLiteral("乙站修改");
        QVERIFY(!b.GongWeiBaoGao_BaoCun(usd, "G_CRBBGK", atB));
        QCOMPARE(b.LastErrorText(), TMyDataModule::GongWeiBaoGao_YiBianGengText);
        QCOMPARE(atB.R_LASTMODIFYTIME, stored.R_LASTMODIFYTIME); // B's form keeps its version
        const fb::DataSet row = b.Query("SELECT BEIZHUXINXI, R_LASTMODIFYTIME, JB_B_MAZHEN FROM G_CRBBGK");
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.value(0, 0).toString(), QStringLiteral("甲站修改"));
        QCOMPARE(row.value(0, 1).toDateTime(), atA.R_LASTMODIFYTIME);
        QCOMPARE(row.value(0, 2).toBool(), true);
        // B reopens the card and saves over the current version
        atB.R_LASTMODIFYTIME = atA.R_LASTMODIFYTIME;
        QVERIFY(b.GongWeiBaoGao_BaoCun(usd, "G_CRBBGK", atB));
        QCOMPARE(b.Query("SELECT BEIZHUXINXI FROM G_CRBBGK").value(0, 0).toString(), QStringLiteral("乙站修改"));
    }

    // A save that waits on the other workstation's unfinished save fails instead of
    // overwriting it.
    void saveDuringTheOthersUncommittedSaveFails()
    {
        TMyDataModule a, b;
        a.Connect(srv->params());
        b.Connect(srv->params());
        _GongWeiBaoGaoRec stored = card(QStringLiteral("初稿"));
        QVERIFY(a.GongWeiBaoGao_BaoCun(usd, "G_CRBBGK", stored));
        _GongWeiBaoGaoRec atB = stored;
        atB.ZiDuan.last().second = QStringLiteral("乙站修改");
        fb::ConnectParams quick = srv->params();
        quick.lockTimeoutSeconds = 1;
        b.Disconnect();
        b.Connect(quick);
        bool bSaved = true;
        QVERIFY(a.RunOperation([&] {
            _GongWeiBaoGaoRec atA = stored;
            atA.ZiDuan.last().second = QStringLiteral("甲站修改");
            QVERIFY(a.GongWeiBaoGao_BaoCun(usd, "G_CRBBGK", atA)); // a savepoint in A's open transaction
            bSaved = b.GongWeiBaoGao_BaoCun(usd, "G_CRBBGK", atB);
        }));
        QVERIFY(!bSaved);
        QCOMPARE(a.Query("SELECT BEIZHUXINXI FROM G_CRBBGK").value(0, 0).toString(), QStringLiteral("甲站修改"));
    }
};

QTEST_MAIN(TestBaoGaoServer)
#include "tst_baogao_server.moc"
