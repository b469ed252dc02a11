// Print-template rows, grid-export layouts, backlog items and personal notes.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Templates.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QtTest>

namespace {
// Starts from a user holding every right and changes only the identity, so two users made here
// differ in UserSN alone. A refusal in these tests therefore comes from ownership or row state,
// not from a missing right.
TmyUserSecurityData signedInAs(qint64 userSN)
{
    TmyUserSecurityData usd = testsupport::withEveryRight();
    usd.UserSN = userSN;
    return usd;
}
} // namespace

// Each test gets a fresh database and data module from init(), so no row survives into the next
// test and tests may count whole tables. Results are read back with plain SQL through the same
// connection instead of trusting only the return values.
class TestDmTemplates : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db so that implicit destruction also closes the module before the database
    // goes, the same order cleanup() uses.
    std::unique_ptr<TMyDataModule> dm;

    // Reads one integer from the first column of a query. It serves MAX as well as COUNT, as
    // backlogItemsAreArchived() shows.
    qint64 count(const QString &sql, const fb::Params &p = {})
    {
        return dm->DBExecProc_LookupSingleton(sql, "INTEGER", p).asInt64();
    }
    // Counts the preferred templates of one category within package 1. A result of 1 proves that
    // the older preferred row was cleared, and not merely that the new one was set.
    qint64 preferredOf(const QString &fenlei)
    {
        return count("SELECT COUNT(*) FROM G_AC02 WHERE MUBANFENLEI = :F AND KAIFABAO = 1 AND SHIFOUSHOUXUAN", {{"F", fenlei}});
    }
    // Reads one boolean column of a template. The column name is joined into the SQL because a
    // parameter can stand only for a value, not for an identifier; the id is still bound.
    bool flag(qint64 id, const QString &column)
    {
        // column comes from the test's own fixed texts
        return dm->DBExecProc_LookupSingleton("SELECT " + column + " FROM G_AC02 WHERE LIUSHUISN = :ID", "BOOLEAN",
                                              {{"ID", id}})
            .asBoolean();
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        dm->Execute("DELETE FROM G_AC02"); // start without the built-in templates
    }
    void cleanup()
    {
        // The module goes first because it holds a connection to the database that db owns.
        dm.reset();
        db.reset();
    }

    void addStoresTemplateAndKeepsOnePreferred()
    {
        const TmyUserSecurityData usd = signedInAs(1);
        const QByteArray body("<report>内容</report>");
        // The name and printer carry outer blanks on purpose: the reads at the end expect "甲" and
        // "HP", so trimming happens on the way in. The body holds non-ASCII text and must come
        // back byte for byte.
        const qint64 a = dm->DaYinMuBan_ZengJia(usd, "  甲  ", "处方单", " HP ", body, true, false);
        QVERIFY(a > 0);
        const qint64 other = dm->DaYinMuBan_ZengJia(usd, "别类", "挂号单", "", body, true, false);
        // The second preferred template in the same category has to take the flag from a, while
        // the one in the other category keeps its own.
        const qint64 b = dm->DaYinMuBan_ZengJia(usd, "乙", "处方单", "", body, true, true);
        QVERIFY(b > a);
        QCOMPARE(preferredOf("处方单"), 1);
        QVERIFY(flag(b, "SHIFOUSHOUXUAN"));
        QVERIFY(!flag(a, "SHIFOUSHOUXUAN"));
        QVERIFY(flag(other, "SHIFOUSHOUXUAN")); // other categories untouched
        QVERIFY(flag(b, "SHIFOUNEIZHI"));
        QVERIFY(!flag(a, "ISLOCKED"));
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT MUBANMINGCHENG FROM G_AC02 WHERE LIUSHUISN = :ID", "VARCHAR", {{"ID", a}}).asString(), QString("甲"));
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT ZHIDINGDAYINJI FROM G_AC02 WHERE LIUSHUISN = :ID", "VARCHAR", {{"ID", a}}).asString(), QString("HP"));
        QByteArray stored;
        QVERIFY(dm->BLOB_DuShuJu("SELECT MUBANNEIRONG FROM G_AC02 WHERE LIUSHUISN = :ID", stored, {{"ID", a}}));
        QCOMPARE(stored, body);
    }

    void changeMakesPreferredInItsOwnCategory()
    {
        const TmyUserSecurityData usd = signedInAs(1);
        const qint64 t1 = dm->DaYinMuBan_ZengJia(usd, "T1", "出库单", "", "x", true, false);
        const qint64 t2 = dm->DaYinMuBan_ZengJia(usd, "T2", "出库单", "", "x", false, false);
        // The lock is set directly in SQL so that the later check on ISLOCKED shows the change
        // call really wrote false, rather than finding the value already there.
        dm->Execute("UPDATE G_AC02 SET ISLOCKED = TRUE WHERE LIUSHUISN = :ID", {{"ID", t2}});
        // the category text passed does not decide which rows are cleared
        QVERIFY(dm->DaYinMuBan_XiuGai(usd, t2, " T2 ", "挂号单", "P1", true, false, false));
        QVERIFY(flag(t2, "SHIFOUSHOUXUAN"));
        QVERIFY(!flag(t2, "ISLOCKED"));
        QVERIFY(!flag(t1, "SHIFOUSHOUXUAN"));
        // The call passed another category, yet the stored one stays, and t1 in that stored
        // category lost its flag.
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT MUBANFENLEI FROM G_AC02 WHERE LIUSHUISN = :ID", "VARCHAR", {{"ID", t2}}).asString(), QString("出库单"));
        QVERIFY(!dm->DaYinMuBan_XiuGai(usd, 999999, "x", "出库单", "", false, false, false));
        // rows of other packages are neither read nor changed
        dm->Execute("UPDATE G_AC02 SET KAIFABAO = 2 WHERE LIUSHUISN = :ID", {{"ID", t1}});
        // The row still exists but now belongs to package 2, so the change reports false just as
        // it does for an unknown id.
        QVERIFY(!dm->DaYinMuBan_XiuGai(usd, t1, "T1", "出库单", "", false, false, false));
    }

    void deleteRespectsBuiltIn_data()
    {
        // The flag builtIn is how the template is created, allowBuiltIn is what the delete call is
        // told, and deleted is the expected result. Only a built-in template without permission is
        // refused.
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<bool>("allowBuiltIn");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("own template") << false << false << true;
        QTest::newRow("built-in refused") << true << false << false;
        QTest::newRow("built-in allowed") << true << true << true;
    }
    void deleteRespectsBuiltIn()
    {
        QFETCH(bool, builtIn);
        QFETCH(bool, allowBuiltIn);
        QFETCH(bool, deleted);
        const TmyUserSecurityData usd = signedInAs(1);
        const qint64 id = dm->DaYinMuBan_ZengJia(usd, "T", "出库单", "", "x", false, builtIn);
        QCOMPARE(dm->DaYinMuBan_ShanChu(usd, id, allowBuiltIn), deleted);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AC02 WHERE LIUSHUISN = :ID", {{"ID", id}}), deleted ? 0 : 1);
        // No row has this id. Built-in deletion is allowed here, so false can only mean that
        // nothing was found.
        QVERIFY(!dm->DaYinMuBan_ShanChu(usd, id + 1000, true));
    }

    // Saving a layout under a name the same user already has for that window and grid replaces it
    // under a new number. The same name saved by another user is a separate layout and must
    // survive.
    void exportLayoutReplacesSameNameOnly()
    {
        const TmyUserSecurityData me = signedInAs(7), other = signedInAs(8);
        const _BiaoGeDaoChuGeShiList cols{{0, 1, true}, {1, 0, false}};
        // Saved with blanks around the name, yet the later save without them replaces it, so names
        // are matched after trimming.
        const qint64 mine = dm->BiaoGeDaoChuGeShi_BaoCun(me, " 格式 ", "TWin", "Grid", cols);
        const qint64 theirs = dm->BiaoGeDaoChuGeShi_BaoCun(other, "格式", "TWin", "Grid", cols);
        QVERIFY(mine > 0 && theirs > 0);
        const qint64 again = dm->BiaoGeDaoChuGeShi_BaoCun(me, "格式", "TWin", "Grid", {{2, 0, true}});
        QVERIFY(again != mine);
        // The detail rows of the replaced layout must be gone too. The new one has a single column
        // row, while the other user's layout keeps its two.
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A5 WHERE DANJUHAO = :D", {{"D", mine}}), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A5 WHERE DANJUHAO = :D", {{"D", again}}), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A5 WHERE DANJUHAO = :D", {{"D", theirs}}), 2);
        // nothing to save: -1 and nothing deleted
        QCOMPARE(dm->BiaoGeDaoChuGeShi_BaoCun(me, "格式", "TWin", "Grid", {}), -1);
        // A name of blanks only counts as empty and is refused before the existing layout is
        // touched.
        QCOMPARE(dm->BiaoGeDaoChuGeShi_BaoCun(me, " ", "TWin", "Grid", cols), -1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A5 WHERE DANJUHAO = :D", {{"D", again}}), 1);
        // a layout is deleted only by its owner
        QVERIFY(!dm->BiaoGeDaoChuGeShi_ShanChu(other, again));
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A5 WHERE DANJUHAO = :D", {{"D", again}}), 1);
        QVERIFY(dm->BiaoGeDaoChuGeShi_ShanChu(me, again));
        QVERIFY(!dm->BiaoGeDaoChuGeShi_ShanChu(me, again));
    }

    void backlogItemsAreArchived_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("handle");
        QTest::addColumn<bool>("orderCleared");
        // For an order, both handling and withdrawing must clear its pending mark. An unknown kind
        // is still archived but leaves the order row alone.
        QTest::newRow("order handled") << "门诊医嘱" << true << true;
        QTest::newRow("order withdrawn") << "门诊医嘱" << false << true;
        QTest::newRow("unknown kind handled") << "别的" << true << false;
    }
    void backlogItemsAreArchived()
    {
        QFETCH(QString, kind);
        QFETCH(bool, handle);
        QFETCH(bool, orderCleared);
        const TmyUserSecurityData handler = signedInAs(9);
        // The order starts with its pending mark set, so a cleared mark at the end is the work of
        // closing the item.
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, SHIFOUDAIBAN) VALUES (501, 1, TRUE)");
        QVERIFY(dm->DaiBan_TuiSong(501, 1, 2, kind, "摘要", "明细"));
        // The push call returns only success, so the item number is looked up. MAX is enough
        // because this database holds a single item.
        const qint64 djh = count("SELECT MAX(DANJUHAO) FROM G_DAIBAN_A1");
        QVERIFY(handle ? dm->DaiBan_XiangYingChuLi(djh, handler) : dm->DaiBan_CheXiao(djh, handler));
        QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A1"), 0);
        // The archive row tells the two outcomes apart: SHIFOUSHANCHU is false when handled and
        // true when withdrawn. Either way, the first non-null of the two operator columns must be
        // user 9.
        QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A2 WHERE DANJUHAO = :D AND SHIFOUSHANCHU = :S AND "
                       "COALESCE(BANLIZHESN, SHANCHUZHESN) = 9",
                       {{"D", djh}, {"S", !handle}}),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 501 AND SHIFOUDAIBAN"), orderCleared ? 0 : 1);
        // a second close finds no item
        QVERIFY(!dm->DaiBan_CheXiao(djh, handler));
        QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A2"), 1);
    }

    void handlingNeedsALinkedDocument()
    {
        const TmyUserSecurityData usd = signedInAs(1);
        // Inserted by hand with only a number and a kind, so it links to no document. Handling
        // must fail and leave the item in place, while withdrawing it still works.
        dm->Execute("INSERT INTO G_DAIBAN_A1 (DANJUHAO, LEIXING) VALUES (77, '门诊医嘱')");
        QVERIFY(!dm->DaiBan_XiangYingChuLi(77, usd));
        QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A1"), 1);
        QVERIFY(dm->DaiBan_CheXiao(77, usd));
    }

    void personalNotes()
    {
        const TmyUserSecurityData usd = signedInAs(3);
        const QString text = "第一行\n  第二行  ";
        const qint64 id = dm->GeRenBiJi_ZengJia(usd, "标题", text);
        QVERIFY(id > 0);
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT NEIRONG FROM G_GERENDINGZHI_BIJI WHERE LIUSHUISN = :ID", "VARCHAR", {{"ID", id}}).asString().size() > 0, true);
        QVERIFY(dm->GeRenBiJi_XiuGai(usd, id, "新标题", "新"));
        // The title is what ends up in ZHAIYAO, and changing a note overwrites it.
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT ZHAIYAO FROM G_GERENDINGZHI_BIJI WHERE LIUSHUISN = :ID", "VARCHAR", {{"ID", id}}).asString(), QString("新标题"));
        QVERIFY(dm->GeRenBiJi_ShanChu(usd, id));
        QVERIFY(dm->GeRenBiJi_ShanChu(usd, id)); // a missing note is still success
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_BIJI"), 0);
    }
};

// Runs on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestDmTemplates)
#include "tst_dm_templates.moc"
