// The users' record-content presets: added with the placeholder text, changed and deleted only
// by their owner.
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

// Checks that a preset starts as a private placeholder and that only the user who added it can
// change or delete it. Each test run gets its own database from init, adds presets as owner, acts
// on them as owner or other, and reads the stored row back through the module's Query. A refused
// call is expected both to return false and to leave the row as it was.
class TestDmPresets : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    // Two users who differ only in the number set by init, so a different outcome can come only
    // from ownership.
    TmyUserSecurityData owner, other;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        owner.UserSN = 10;
        other.UserSN = 20;
    }
    void cleanup()
    {
        // The module closes first, while its database still exists.
        dm.reset();
        db.reset();
    }

    void addsAPrivatePlaceholder()
    {
        // The same subject is added twice on purpose: presets need not be unique, and each gets a
        // higher number than the one before.
        const qint64 a = dm->BingLiNeiRongYuShe_ZengJia(owner, QStringLiteral("西医诊断"));
        const qint64 b = dm->BingLiNeiRongYuShe_ZengJia(owner, QStringLiteral("西医诊断"));
        QVERIFY(a > 0);
        QVERIFY(b > a);
        const fb::DataSet ds = dm->Query("SELECT USERSN, GONGXIANG, DINGZHIKEMU, NEIRONG, R_GUID, R_LASTMODIFYTIME"
                                         " FROM G_GERENDINGZHI_A1 WHERE LIUSHUISN = :N",
                                         {{"N", a}});
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.value(0, "USERSN").toLongLong(), qint64(10));
        QCOMPARE(ds.value(0, "GONGXIANG").toBool(), false);
        QCOMPARE(ds.value(0, "DINGZHIKEMU").toString(), QStringLiteral("西医诊断"));
        QCOMPARE(ds.value(0, "NEIRONG").toString(), QStringLiteral("输入内容供以后快捷选择使用"));
        const QString guid = ds.value(0, "R_GUID").toString();
        // A GUID in braces has 38 characters: 32 hexadecimal digits, 4 hyphens and 2 braces.
        QVERIFY2(guid.startsWith('{') && guid.endsWith('}') && guid.size() == 38, qPrintable(guid));
        QVERIFY(ds.value(0, "R_LASTMODIFYTIME").toDateTime().isValid());
    }

    void onlyTheOwnerChangesOrDeletes_data()
    {
        QTest::addColumn<bool>("byOwner");
        QTest::newRow("owner") << true;
        QTest::newRow("another user") << false;
    }
    void onlyTheOwnerChangesOrDeletes()
    {
        QFETCH(bool, byOwner);
        const qint64 sn = dm->BingLiNeiRongYuShe_ZengJia(owner, QStringLiteral("门诊医嘱"));
        const TmyUserSecurityData &who = byOwner ? owner : other;
        // The expected result of the call is byOwner itself, and the checks below use the same
        // flag to choose between new and old contents.
        QCOMPARE(dm->BingLiNeiRongYuShe_XiuGai(who, sn, true, QStringLiteral(" 常用 "), QStringLiteral("饮食"),
                                               QString(), QStringLiteral("  清淡饮食  ")),
                 byOwner);
        const fb::DataSet ds = dm->Query("SELECT GONGXIANG, DALEI, ZHONGLEI, XIAOLEI, NEIRONG FROM G_GERENDINGZHI_A1"
                                         " WHERE LIUSHUISN = :N",
                                         {{"N", sn}});
        QCOMPARE(ds.value(0, "GONGXIANG").toBool(), byOwner);
        // The owner's text arrives trimmed. After the other user's attempt the placeholder must
        // still be there.
        QCOMPARE(ds.value(0, "NEIRONG").toString(),
                 byOwner ? QStringLiteral("清淡饮食") : QStringLiteral("输入内容供以后快捷选择使用"));
        if (byOwner)
            QCOMPARE(ds.value(0, "DALEI").toString(), QStringLiteral("常用"));
        // Comes last because the owner's deletion really removes the row. For the other user it
        // returns false and the count stays 1.
        QCOMPARE(dm->BingLiNeiRongYuShe_ShanChu(who, sn), byOwner);
        QCOMPARE(dm->Query("SELECT COUNT(*) FROM G_GERENDINGZHI_A1 WHERE LIUSHUISN = :N", {{"N", sn}}).value(0, 0)
                     .toLongLong(),
                 byOwner ? qint64(0) : qint64(1));
    }

    void aDeletedPresetIsNotWrittenAgain()
    {
        const qint64 sn = dm->BingLiNeiRongYuShe_ZengJia(owner, QStringLiteral("门诊医嘱"));
        QVERIFY(dm->BingLiNeiRongYuShe_ShanChu(owner, sn));
        // The change must fail on a missing row rather than insert it again with the new text.
        QVERIFY(!dm->BingLiNeiRongYuShe_XiuGai(owner, sn, false, QString(), QString(), QString(), QStringLiteral("x")));
        QVERIFY(!dm->BingLiNeiRongYuShe_ShanChu(owner, sn));
    }
};

// Starts the tests with the application object that fits the Qt modules linked in.
QTEST_MAIN(TestDmPresets)
#include "tst_dm_presets.moc"
