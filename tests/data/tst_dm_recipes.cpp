// Proven recipes, common order items and favourite whole orders.
#include "data/UMainDataModule.h"
#include "tests/support/DatabaseClock.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

// Checks proven recipes, common order items and favourite whole orders, each kept as a header row
// with line rows below it. init fills a small herb catalogue and one order, number 50, which the
// import and favourite tests copy from. The tests call the module as user 10 and compare the
// stored headers and lines, using recipeLines to see a recipe's content and order at a glance.
// Each test counts on the rows it made itself, so the steps within one must keep their order.
class TestRecipes : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd;

    // Reads row 0 without looking whether there is one, so use it only for queries that always
    // return a row, such as COUNT(*).
    qint64 count(const QString &sql, const fb::Params &p = {}) { return dm->Query(sql, p).value(0, 0).toLongLong(); }
    // The texts given here are what later checks expect to find unchanged, such as 内科 and BZYQT in
    // partialChange.
    qint64 newRecipe()
    {
        return dm->YanFangChangYongYiZhu_YanFang_ZengJia(usd, "内科", "补益", "补气", "补中益气汤", "BZYQT", "气虚",
                                                        "孕妇慎用");
    }
    // the recipe's lines as "MLSN:YONGLIANG:CAOYAOPAOZHI" in their order
    QStringList recipeLines(qint64 sn)
    {
        // The sort makes the position of a herb part of the comparison. A NULL note and an empty
        // one both print as nothing after the second colon.
        const fb::DataSet ds = dm->Query("SELECT MLSN, YONGLIANG, CAOYAOPAOZHI FROM G_GERENDINGZHI_A2_B2"
                                         " WHERE LIUSHUISN = :S ORDER BY ZUNEIPAIXUHAO",
                                         {{"S", sn}});
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << QStringLiteral("%1:%2:%3").arg(ds.value(r, 0).toString(), ds.value(r, 1).toString(),
                                                  ds.value(r, 2).toString());
        return out;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        usd.UserSN = 10;
        usd.UserDeptSN = 3;
        // Three unlocked herbs, numbers 1 to 3. Number 9, the drug in the order below, is
        // deliberately absent from these inserts, and 777 is later used as an unknown herb.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES (1, '草药', '当归', '片', 'g', 0.6, FALSE)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES (2, '草药', '黄芪', '片', 'g', 1.2, FALSE)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES (3, '草药', '甘草', '片', 'g', 0.3, FALSE)");
        // an order with two herbs (one brought by the patient) and a drug
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN) VALUES (50, 1)");
        // Line ids and in-group positions run in different orders: 901 is second and 902 first.
        // Copying by id instead of by ZUNEIPAIXUHAO would therefore be noticed.
        const char *insLine = "INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG,"
                              " PINDU, TIANSHU, FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, CAOYAOPAOZHI, DANJIA_K1,"
                              " DANJIA_K2) VALUES (50, :ID, :MLSN, :MC, '片', 'g', :FL, :YL, 1, 7, 5, :PX, :ZB, :PZ,"
                              " 0.6, 0.55)";
        dm->Execute(insLine, {{"ID", 901}, {"MLSN", 2}, {"MC", "黄芪"}, {"FL", "草药"}, {"YL", 30}, {"PX", 2},
                              {"ZB", false}, {"PZ", "蜜炙"}});
        dm->Execute(insLine, {{"ID", 902}, {"MLSN", 3}, {"MC", "甘草"}, {"FL", "草药"}, {"YL", 6}, {"PX", 1},
                              {"ZB", true}, {"PZ", ""}});
        // A drug rather than a herb: the herb import has to pass over this line, while the
        // favourite has to copy it.
        dm->Execute(insLine, {{"ID", 903}, {"MLSN", 9}, {"MC", "阿莫西林"}, {"FL", "单药"}, {"YL", 1}, {"PX", 3},
                              {"ZB", false}, {"PZ", QVariant()}});
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    void recipeHerbs()
    {
        const qint64 sn = newRecipe();
        QVERIFY(sn > 0);
        const fb::DataSet h = dm->Query("SELECT USERSN, GONGXIANG, SHIFOUZHONGYAO, YIZHUFENLEI, YONGFA, BZXX, MINGCHENG,"
                                        " ZHUYISHIXIANG FROM G_GERENDINGZHI_A2_B1 WHERE LIUSHUISN = :S",
                                        {{"S", sn}});
        // The header takes its owner from the signed-in user, starts unshared and is marked as
        // herbal. Usage and note are not among the arguments and stay NULL.
        QCOMPARE(h.value(0, "USERSN").toLongLong(), 10);
        QCOMPARE(h.value(0, "GONGXIANG").toBool(), false);
        QCOMPARE(h.value(0, "SHIFOUZHONGYAO").toBool(), true);
        QCOMPARE(h.value(0, "YIZHUFENLEI").toString(), QStringLiteral("草药"));
        QVERIFY(h.isNull(0, h.fieldIndex("YONGFA")));
        QVERIFY(h.isNull(0, h.fieldIndex("BZXX")));
        QCOMPARE(h.value(0, "ZHUYISHIXIANG").toString(), QStringLiteral("孕妇慎用"));

        QVERIFY(dm->YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(usd, sn, 1, 10, "酒洗"));
        QVERIFY(dm->YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(usd, sn, 2, 30, ""));
        // The extra parentheses keep the comma inside the braces from being read as another macro
        // argument.
        QCOMPARE(recipeLines(sn), (QStringList{"1:10:酒洗", "2:30:"}));
        // the same herb again replaces its dose and note and moves it to the end
        QVERIFY(dm->YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(usd, sn, 1, 12, "炒"));
        QCOMPARE(recipeLines(sn), (QStringList{"2:30:", "1:12:炒"}));
        // Only the herb's number was passed, so the name 当归 must have been taken from the
        // catalogue.
        QCOMPARE(dm->Query("SELECT MC FROM G_GERENDINGZHI_A2_B2 WHERE MLSN = 1").value(0, 0).toString(),
                 QStringLiteral("当归"));

        // a herb withdrawn from the catalogue is refused and the recipe keeps its line
        dm->Execute("UPDATE G_3MMX SET ISLOCKED = TRUE WHERE MLSN = 1");
        // Adding a herb again replaces its old line, so a refusal has to leave that line in place.
        // Herb 1 must keep dose 12 and its note rather than vanish or turn into 99.
        QVERIFY(!dm->YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(usd, sn, 1, 99, "x"));
        QVERIFY(!dm->YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(usd, sn, 777, 1, "x")); // not in the catalogue
        QVERIFY(!dm->YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(usd, 999, 2, 1, "x"));  // no such recipe
        QCOMPARE(recipeLines(sn), (QStringList{"2:30:", "1:12:炒"}));

        const qint64 line = dm->Query("SELECT MINGXIJILUSN FROM G_GERENDINGZHI_A2_B2 WHERE MLSN = 2").value(0, 0).toLongLong();
        const qint64 other = newRecipe();
        // Deleting needs a recipe and a line that belong together. The valid line id of the first
        // recipe must not be removed through the second one.
        QVERIFY(!dm->YanFangChangYongYiZhu_YanFang_ShanChuCaoYao(usd, other, line)); // not that recipe's line
        QVERIFY(dm->YanFangChangYongYiZhu_YanFang_ShanChuCaoYao(usd, sn, line));
        QVERIFY(!dm->YanFangChangYongYiZhu_YanFang_ShanChuCaoYao(usd, sn, line));
        QCOMPARE(recipeLines(sn), (QStringList{"1:12:炒"}));

        QVERIFY(dm->YanFangChangYongYiZhu_YanFang_ShanChu(usd, sn));
        QVERIFY(!dm->YanFangChangYongYiZhu_YanFang_ShanChu(usd, sn));
        // Deleting a recipe takes its lines along. The one header left is the second recipe, which
        // never had lines.
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B2"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B1"), 1);
    }

    void importOrderHerbs()
    {
        const qint64 sn = newRecipe();
        // The recipe already has herb 2, which is also in the order, and herb 1, which is not.
        // This shows replacing and keeping in one import.
        QVERIFY(dm->YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(usd, sn, 2, 10, "生"));
        QVERIFY(dm->YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(usd, sn, 1, 8, ""));
        // both herbal lines come over, in the order's in-group order; the old 黄芪 line goes
        QCOMPARE(dm->YanFangChangYongYiZhu_YanFang_DaoRuYiZhuCaoYao(usd, sn, 50), qint64(2));
        // Herb 1 stays in front with its dose of 8. The imported lines follow, 3 before 2 as in
        // the order, and herb 2 now has the order's dose and note, 30 and 蜜炙, instead of 10 and 生.
        QCOMPARE(recipeLines(sn), (QStringList{"1:8:", "3:6:", "2:30:蜜炙"}));

        // an order without herbs changes nothing
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN) VALUES (51, 1)");
        // Remembers the recipe's change time, to show that an import that finds no herbs does not
        // even touch the header.
        const QDateTime stamp = dm->Query("SELECT R_LASTMODIFYTIME FROM G_GERENDINGZHI_A2_B1 WHERE LIUSHUISN = :S",
                                          {{"S", sn}}).value(0, 0).toDateTime();
        QCOMPARE(dm->YanFangChangYongYiZhu_YanFang_DaoRuYiZhuCaoYao(usd, sn, 51), qint64(0));
        QCOMPARE(dm->Query("SELECT R_LASTMODIFYTIME FROM G_GERENDINGZHI_A2_B1 WHERE LIUSHUISN = :S", {{"S", sn}})
                     .value(0, 0).toDateTime(),
                 stamp);
        // A missing recipe gives -1, which keeps it apart from the 0 for an order without herbs.
        QCOMPARE(dm->YanFangChangYongYiZhu_YanFang_DaoRuYiZhuCaoYao(usd, 999, 50), qint64(-1));
    }

    void partialChange_data()
    {
        QTest::addColumn<TValue>("name");
        QTest::addColumn<TValue>("shared");
        QTest::addColumn<TValue>("note");
        QTest::addColumn<QString>("expectName");
        QTest::addColumn<bool>("expectShared");
        QTest::addColumn<QString>("expectNote"); // "<null>" for NULL
        // Each row gives some of the three values and leaves the others out. The marker "<null>"
        // is needed because NULL and an empty text would both read as an empty string.
        QTest::newRow("nothing given") << TValue() << TValue() << TValue() << "补中益气汤" << false << "<null>";
        QTest::newRow("name only, untrimmed") << TValue(" 新名 ") << TValue() << TValue() << " 新名 " << false
                                              << "<null>";
        // The empty note is a given value and must replace the NULL, whereas TValue() would leave
        // the NULL alone.
        QTest::newRow("shared and an empty note") << TValue() << TValue(true) << TValue("") << "补中益气汤" << true
                                                  << "";
    }
    void partialChange()
    {
        QFETCH(TValue, name);
        QFETCH(TValue, shared);
        QFETCH(TValue, note);
        QFETCH(QString, expectName);
        QFETCH(bool, expectShared);
        QFETCH(QString, expectNote);
        const qint64 sn = newRecipe();
        // the change must be stamped later than the creation: wait until the database clock
        // has moved past it
        const QDateTime created = dm->Query("SELECT JIANLIRIQI FROM G_GERENDINGZHI_A2_B1 WHERE LIUSHUISN = :S",
                                            {{"S", sn}})
                                      .value(0, 0)
                                      .toDateTime();
        QVERIFY(testsupport::waitForDatabaseClockPast(*dm, created));
        const TValue none;
        // Everything passed as none must survive, which the checks on 内科 and BZYQT confirm. A
        // given name is stored with its spaces; nothing is trimmed here.
        QVERIFY(dm->YanFangChangYongYiZhu_YanFang_XiuGai(usd, sn, name, none, none, none, none, shared, note, none, none,
                                                        none));
        const fb::DataSet h = dm->Query("SELECT MINGCHENG, GONGXIANG, BZXX, DALEI, JSM, R_LASTMODIFYTIME, JIANLIRIQI"
                                        " FROM G_GERENDINGZHI_A2_B1 WHERE LIUSHUISN = :S",
                                        {{"S", sn}});
        QCOMPARE(h.value(0, 0).toString(), expectName);
        QCOMPARE(h.value(0, 1).toBool(), expectShared);
        QCOMPARE(h.isNull(0, 2) ? QStringLiteral("<null>") : h.value(0, 2).toString(), expectNote);
        QCOMPARE(h.value(0, 3).toString(), QStringLiteral("内科"));
        QCOMPARE(h.value(0, 4).toString(), QStringLiteral("BZYQT"));
        // Holds even when nothing was given: the header gets a new change time on every successful
        // call.
        QVERIFY(h.value(0, 5).toDateTime() > h.value(0, 6).toDateTime());

        QVERIFY(dm->YanFangChangYongYiZhu_ZhengDanYiZhu_ZengJia(usd, 50, "fav", "", "", "", "") > 0);
        // The new favourite is the only one in the table, so the first row is the right one.
        const qint64 fav = dm->Query("SELECT YIZHUJILUSN FROM G_GERENDINGZHI_A4_B1").value(0, 0).toLongLong();
        QVERIFY(dm->YanFangChangYongYiZhu_ZhengDanYiZhu_XiuGai(usd, fav, name, none, none, none, shared, note));
        const fb::DataSet f = dm->Query("SELECT MINGCHENG, GONGXIANG, BZXX FROM G_GERENDINGZHI_A4_B1");
        // The favourite follows the same partial-change rule, but its name before the change is
        // "fav". When no name was given that must remain, not the recipe name expected above.
        QCOMPARE(f.value(0, 0).toString(), name.isEmpty() ? QStringLiteral("fav") : expectName);
        QCOMPARE(f.value(0, 1).toBool(), expectShared);
        QCOMPARE(f.isNull(0, 2) ? QStringLiteral("<null>") : f.value(0, 2).toString(), expectNote);

        // a row that is gone
        QVERIFY(!dm->YanFangChangYongYiZhu_YanFang_XiuGai(usd, 999, name, none, none, none, none, shared, note, none,
                                                         none, none));
        QVERIFY(!dm->YanFangChangYongYiZhu_ZhengDanYiZhu_XiuGai(usd, 999, name, none, none, none, shared, note));
    }

    void commonOrderItemReturnsItsLine()
    {
        // Draws five numbers from one sequence only. If line and header happened to carry the same
        // number, returning the wrong one would go unnoticed.
        for (int i = 0; i < 5; ++i) // so that the line id and the header number differ
            dm->DBExecProc_GetSequenceValue("SEQ_KB02");
        const qint64 lineId = dm->YanFangChangYongYiZhu_ZengJiaChangYongYiZhu(usd, "阿莫西林胶囊", "抗感染", "单药",
                                                                              "口服", "AMXL", "阿莫西林", "0.25g", "盒",
                                                                              9, 2);
        QVERIFY(lineId > 0);
        const fb::DataSet l = dm->Query("SELECT LIUSHUISN, MLSN, YONGLIANG, CAOYAOPAOZHI FROM G_GERENDINGZHI_A2_B2"
                                        " WHERE MINGXIJILUSN = :I",
                                        {{"I", lineId}});
        QCOMPARE(l.rowCount(), 1);
        // The caller gets the id of the line, so the header has to be found through it. Deleting
        // further down takes the header's number, not the returned one.
        const qint64 header = l.value(0, 0).toLongLong();
        QVERIFY(header != lineId);
        QCOMPARE(l.value(0, 1).toLongLong(), 9);
        QCOMPARE(l.value(0, 2).toInt(), 2);
        // A drug has no preparation note, and the two finer categories are not set either; all of
        // these are NULL rather than empty text.
        QVERIFY(l.isNull(0, 3));
        const fb::DataSet h = dm->Query("SELECT SHIFOUZHONGYAO, YIZHUFENLEI, ZHONGLEI, XIAOLEI, YONGFA"
                                        " FROM G_GERENDINGZHI_A2_B1 WHERE LIUSHUISN = :S",
                                        {{"S", header}});
        QCOMPARE(h.value(0, 0).toBool(), false);
        QCOMPARE(h.value(0, 1).toString(), QStringLiteral("单药"));
        QVERIFY(h.isNull(0, 2) && h.isNull(0, 3));
        QCOMPARE(h.value(0, 4).toString(), QStringLiteral("口服"));
        QVERIFY(dm->YanFangChangYongYiZhu_ShanChuChangYongYiZhu(usd, header));
        QVERIFY(!dm->YanFangChangYongYiZhu_ShanChuChangYongYiZhu(usd, header));
        // Deleting the header also removes its line.
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B2"), 0);
    }

    void favouriteCopiesTheWholeOrder()
    {
        // Unlike a later change, creating a favourite trims its texts, as the next checks show.
        // The note is not an argument and stays NULL.
        const qint64 sn = dm->YanFangChangYongYiZhu_ZhengDanYiZhu_ZengJia(usd, 50, " 感冒方 ", " 内科 ", "", "", " GMF ");
        QVERIFY(sn > 0);
        const fb::DataSet h = dm->Query("SELECT MINGCHENG, DALEI, JSM, GONGXIANG, BZXX, USERSN FROM G_GERENDINGZHI_A4_B1");
        QCOMPARE(h.value(0, 0).toString(), QStringLiteral("感冒方"));
        QCOMPARE(h.value(0, 1).toString(), QStringLiteral("内科"));
        QCOMPARE(h.value(0, 2).toString(), QStringLiteral("GMF"));
        QCOMPARE(h.value(0, 3).toBool(), false);
        QVERIFY(h.isNull(0, 4));
        QCOMPARE(h.value(0, 5).toLongLong(), 10);
        const fb::DataSet l = dm->Query("SELECT MLSN, DANJIA_K1, DANJIA_K2, FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI,"
                                        " MINGXIJILUSN FROM G_GERENDINGZHI_A4_B2 ORDER BY ZUNEIPAIXUHAO");
        // All three lines of order 50 are copied, the drug as well as the herbs. Sorted by
        // position, row 0 is herb 3 and row 1 is herb 2.
        QCOMPARE(l.rowCount(), 3);
        QCOMPARE(l.value(0, "MLSN").toLongLong(), 3);
        QCOMPARE(l.value(0, "SHIFOUZIBEI").toBool(), true);
        // Compared as decimals, so 0.6 and 0.55 must come across exactly and without swapping the
        // two price columns.
        QCOMPARE(l.value(1, "DANJIA_K1").value<Decimal>(), Decimal::of("0.6"));
        QCOMPARE(l.value(1, "DANJIA_K2").value<Decimal>(), Decimal::of("0.55"));
        QCOMPARE(l.value(1, "FENZUDADANHAO").toLongLong(), 5);
        QCOMPARE(l.value(1, "ZUNEIPAIXUHAO").toLongLong(), 2);
        QVERIFY(l.value(1, "MINGXIJILUSN").toLongLong() != 901);

        // Order 999 does not exist, yet a favourite with a header and no lines is created, so
        // callers cannot take a positive number as proof that lines were copied.
        QVERIFY(dm->YanFangChangYongYiZhu_ZhengDanYiZhu_ZengJia(usd, 999, "空", "", "", "", "") > 0); // no lines
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A4_B1"), 2);

        QVERIFY(dm->YanFangChangYongYiZhu_ZhengDanYiZhu_ShanChu(usd, sn));
        QVERIFY(!dm->YanFangChangYongYiZhu_ZhengDanYiZhu_ShanChu(usd, sn));
        // The first favourite's three lines go with it. The header that remains is the one without
        // lines.
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A4_B2"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A4_B1"), 1);
    }
};

// No test here needs a window, so a core application is enough; the moc output for the class above
// is included after it.
QTEST_GUILESS_MAIN(TestRecipes)
#include "tst_dm_recipes.moc"
