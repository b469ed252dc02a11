// Catalogue writes: sub-categories, items and their deletion guard, barcodes, insurance code
// matches with their history, special prices and the bulk search codes.
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Catalogue.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QtTest>

// Exercises the catalogue writes against a new database per test and reads the tables back with
// plain SQL, so a method's own answer is checked against what was stored. Most tests first create
// an item through newItem, since barcodes, insurance matches and special prices hang on an item's
// MLSN. Matches and special prices share one pattern: the current row sits in one table, and
// replacing or ending it moves it to a history table with the operator who did so. The signed-in
// operator is shared by the tests, and some change its number midway to show whose number is
// recorded.
class TestDmCatalogue : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after the database and so destroyed before it, the same order that cleanup follows.
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd = testsupport::withEveryRight();

    // Gives the first column of the first row. An invalid QVariant means either no row or a NULL
    // in that column, and the tests use isValid() to check for NULL.
    QVariant one(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->FDConnection_MainFireBird().query(sql, p);
        return ds.rowCount() ? ds.value(0, 0) : QVariant();
    }
    // Also used to read a single number, not only COUNT(*). No row and NULL both turn into 0, so a
    // 0 alone does not prove that the row exists.
    qint64 count(const QString &sql, const fb::Params &p = {}) { return one(sql, p).toLongLong(); }
    void exec(const QString &sql, const fb::Params &p = {}) { dm->FDConnection_MainFireBird().execute(sql, p); }

    // A complete, valid record that tests alter in one or two fields. Stock and insurance code are
    // not set here, which matters for the update test.
    _T3MLRec item(qint64 mlsn)
    {
        _T3MLRec r;
        r.MLSN = mlsn;
        r.LB_3MDLB = QStringLiteral("西药");
        r.LBSN = 1;
        r.MC = QStringLiteral("阿莫西林胶囊");
        r.GG = QStringLiteral("0.25g*24粒");
        r.DW = QStringLiteral("盒");
        r.DJ_JJ = Decimal::of("12.3456");
        r.DJ_SJ = Decimal::of("18.5");
        r.YBLB = QStringLiteral("甲类");
        r.MRYL = 2;
        return r;
    }
    // Creates the item through the method under test, with a number from the sequence, so several
    // calls in one test give separate items.
    qint64 newItem()
    {
        const qint64 mlsn = dm->DBExecProc_GetSequenceValue("SEQ_G_3MMXSN");
        // QVERIFY returns without a value and cannot be used in a function that returns one, so a
        // failed write ends the run here.
        if (!dm->SanDaMulu_JiChuXinXiZengJiaHuoXiuGai(usd, item(mlsn)))
            qFatal("item not written");
        return mlsn;
    }
    // A special price registered directly, with its times relative to the server's clock.
    void specialPrice(qint64 id, qint64 mlsn, int startHours, int endHours, const char *price)
    {
        // The offsets are added on the server, so a price counts as running or expired by the same
        // clock the module's queries use. Firebird needs the casts to know the type of the bare
        // parameters.
        exec("INSERT INTO G_3MMX_A4B1 (MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN, TEJIA, YUANJIA) VALUES "
             "(:ID, :MLSN, DATEADD(CAST(:S AS INTEGER) HOUR TO CURRENT_TIMESTAMP), DATEADD(CAST(:E AS INTEGER) HOUR TO CURRENT_TIMESTAMP), :P, 20)",
             {{"ID", id}, {"MLSN", mlsn}, {"S", startHours}, {"E", endHours}, {"P", QVariant::fromValue(Decimal::of(price))}});
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // Set anew each time, because some tests switch to operator 8 or 9 and the object outlives
        // them.
        usd.UserSN = 7;
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    // Names are trimmed on adding and on changing. Adding returns the new number, or -1 when
    // refused; changing returns false when no row has the given number.
    void subCategories()
    {
        const qint64 lbsn = dm->SanDaMuluXiaoLeiBie_ZengJia(usd, QStringLiteral("  抗生素 "), false);
        QVERIFY(lbsn >= 1);
        QCOMPARE(one("SELECT LBMC FROM G_3MLB WHERE LBSN = :L", {{"L", lbsn}}).toString(), QStringLiteral("抗生素"));
        QVERIFY(dm->SanDaMuluXiaoLeiBie_XiuGai(usd, lbsn, QStringLiteral(" 抗菌药 "), true));
        QCOMPARE(one("SELECT LBMC FROM G_3MLB WHERE LBSN = :L", {{"L", lbsn}}).toString(), QStringLiteral("抗菌药"));
        QCOMPARE(one("SELECT SHIFOUXITONGGUANLI FROM G_3MLB WHERE LBSN = :L", {{"L", lbsn}}).toBool(), true);
        // A number 1000 above the one just issued has no row in this new database.
        QVERIFY(!dm->SanDaMuluXiaoLeiBie_XiuGai(usd, lbsn + 1000, QStringLiteral("无此类"), false));
        // the name is unique: a second category of the same name is refused
        QCOMPARE(dm->SanDaMuluXiaoLeiBie_ZengJia(usd, QStringLiteral("抗菌药"), false), qint64(-1));
    }

    // One method both inserts and updates, decided by whether the MLSN already exists. An update
    // must not touch stock or insurance code, which are kept by other operations.
    void itemInsertThenUpdateKeepsStockAndInsuranceCode()
    {
        const qint64 mlsn = newItem();
        // All four decimals must survive; storing money with two would give 12.35.
        QCOMPARE(one("SELECT DJ_JJ FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).value<Decimal>(), Decimal::of("12.3456"));
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}), qint64(0));
        QVERIFY(!one("SELECT YBJKBM FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).isValid());

        // Gives the item stock and a code behind the method's back, so that an update writing its
        // own blanks or zeros would show.
        exec("UPDATE G_3MMX SET KCSL = 40, YBJKBM = 'XA01' WHERE MLSN = :M", {{"M", mlsn}});
        _T3MLRec r = item(mlsn);
        r.MC = QStringLiteral("阿莫西林胶囊(新)");
        r.DJ_SJ = Decimal::of("19.9999");
        r.ISLOCKED = true;
        QVERIFY(dm->SanDaMulu_JiChuXinXiZengJiaHuoXiuGai(usd, r));
        // Still one row: the second call changed the item instead of adding another.
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}), qint64(1));
        QCOMPARE(one("SELECT MC FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).toString(), r.MC);
        QCOMPARE(one("SELECT DJ_SJ FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).value<Decimal>(), Decimal::of("19.9999"));
        QCOMPARE(one("SELECT ISLOCKED FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).toBool(), true);
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}), qint64(40));
        QCOMPARE(one("SELECT YBJKBM FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).toString(), QStringLiteral("XA01"));
    }

    // Each row plants one reason to keep the item, so a guard that forgets a single table fails
    // exactly one row. Archived order and charge lines count as use just as current ones do.
    void deleteGuard_data()
    {
        QTest::addColumn<QString>("fixture"); // SQL naming the item :M, or empty
        QTest::addColumn<bool>("deleted");
        QTest::newRow("unused item") << QString() << true;
        QTest::newRow("kept by the system") << "UPDATE G_3MMX SET SHIFOUXITONGGUANLI = TRUE WHERE MLSN = :M" << false;
        QTest::newRow("only in an archived order line")
            << "INSERT INTO G_YIZHU_A2T2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, R_GUID, R_LASTMODIFYTIME) "
               "VALUES (1, 1, :M, 'g', CURRENT_TIMESTAMP)"
            << false;
        QTest::newRow("in a receipt batch") << "INSERT INTO G_KC_R2 (MINGXIJILUSN, MLSN) VALUES (1, :M)" << false;
        QTest::newRow("in an archived charge line")
            << "INSERT INTO G_AE23_A2T2 (MINGXIJILUSN, MLSN) VALUES (1, :M)" << false;
        QTest::newRow("has a barcode") << "INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA) VALUES (:M, '6901')" << false;
        QTest::newRow("has an insurance match") << "INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA) VALUES (:M, 'X')" << false;
    }
    void deleteGuard()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, deleted);
        const qint64 mlsn = newItem();
        if (!fixture.isEmpty())
            exec(fixture, {{"M", mlsn}});
        // The answer and the table are checked together: a refusal has to leave the item in place,
        // and a success has to remove it.
        QCOMPARE(dm->SanDaMulu_JiChuXinXiShanChu(usd, mlsn), deleted);
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}), qint64(deleted ? 0 : 1));
    }

    // A code needs at least two characters and a scan at least a quantity of 1. The last row has a
    // code of good length, so only its quantity can cause the refusal.
    void barcodeRefusesBadInput_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("perScan");
        QTest::newRow("one character") << "6" << 1;
        QTest::newRow("blanks only") << "   " << 1;
        QTest::newRow("per-scan quantity 0") << "6901234" << 0;
    }
    void barcodeRefusesBadInput()
    {
        QFETCH(QString, code);
        QFETCH(int, perScan);
        const qint64 mlsn = newItem();
        QVERIFY(!dm->SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(usd, mlsn, perScan, code));
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A2"), qint64(0));
    }

    // An item has one barcode row: the second call replaces 6901 with 6902 and the quantity 1 with
    // 10. Deleting goes by the item's number, not by the code.
    void barcodeAddChangeDelete()
    {
        const qint64 mlsn = newItem();
        QVERIFY(dm->SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(usd, mlsn, 1, QStringLiteral(" 6901 ")));
        QVERIFY(dm->SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(usd, mlsn, 10, QStringLiteral("6902")));
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A2 WHERE MLSN = :M", {{"M", mlsn}}), qint64(1));
        QCOMPARE(one("SELECT TIAOXINGMA FROM G_3MMX_A2 WHERE MLSN = :M", {{"M", mlsn}}).toString(), QStringLiteral("6902"));
        QCOMPARE(count("SELECT SHULIANG FROM G_3MMX_A2 WHERE MLSN = :M", {{"M", mlsn}}), qint64(10));

        QVERIFY(dm->SanDaMulu_TiaoXingMaShanChu(usd, mlsn));
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A2"), qint64(0));
        QVERIFY(!dm->SanDaMulu_TiaoXingMaShanChu(usd, mlsn)); // nothing left to delete
    }

    // The item must exist before it can get a barcode; a failure leaves no row and sets the
    // general error text.
    void barcodeForUnknownItemFails()
    {
        QVERIFY(!dm->SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(usd, 999999, 1, QStringLiteral("6901")));
        QCOMPARE(dm->LastErrorText(), QStringLiteral("操作失败!"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A2"), qint64(0));
    }

    // Operator 7 registers XA01, operator 8 replaces it with XA02 and then cancels. The current
    // table goes from one row to none, while the history grows to one and then two. The code is
    // also held in the item's YBJKBM, which has to follow each step.
    void insuranceMatchKeepsHistory()
    {
        const qint64 mlsn = newItem();
        QVERIFY(dm->SanDaMulu_YiBaoFuMaXinXiDengJi(usd, mlsn, QStringLiteral(" XA01 "), QStringLiteral("S1"),
                                                   QStringLiteral("101"), QStringLiteral("西药中成药"),
                                                   QStringLiteral(" J1 "), QStringLiteral("首次")));
        usd.UserSN = 8;
        QVERIFY(dm->SanDaMulu_YiBaoFuMaXinXiDengJi(usd, mlsn, QStringLiteral("XA02"), QString(), QStringLiteral("101"),
                                                   QStringLiteral("西药中成药"), QString(), QString()));
        QCOMPARE(one("SELECT YBJKBM FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).toString(), QStringLiteral("XA02"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A3 WHERE MLSN = :M", {{"M", mlsn}}), qint64(1));
        QCOMPARE(one("SELECT CAOZUOYUANSN FROM G_3MMX_A3 WHERE MLSN = :M", {{"M", mlsn}}).toLongLong(), qint64(8));
        // A new match starts as not uploaded.
        QCOMPARE(one("SELECT YBJK_FUMA_SHIFOUSHANGCHUAN FROM G_3MMX_A3 WHERE MLSN = :M", {{"M", mlsn}}).toBool(), false);
        // the first match is in the history, ended by the second operator; its texts as stored
        const fb::DataSet h = dm->FDConnection_MainFireBird().query(
            "SELECT GUOJIA_FUMA, JIWEI_FUMA, CAOZUOYUANSN, ZUOFEIZHESN, ZUOFEISHIJIAN FROM G_3MMX_A3B2 WHERE MLSN = :M",
            {{"M", mlsn}});
        QCOMPARE(h.rowCount(), 1);
        QCOMPARE(h.value(0, 0).toString(), QStringLiteral("XA01"));
        QCOMPARE(h.value(0, 1).toString(), QStringLiteral(" J1 "));
        // The history keeps both operators: 7, who registered the match, and 8, who ended it.
        QCOMPARE(h.value(0, 2).toLongLong(), qint64(7));
        QCOMPARE(h.value(0, 3).toLongLong(), qint64(8));
        QVERIFY(h.value(0, 4).toDateTime().isValid());

        QVERIFY(dm->SanDaMulu_YiBaoFuMaXinXiCeXiao(usd, mlsn));
        // Cancelling sets the item's code back to NULL, so it reads as unmatched again.
        QVERIFY(!one("SELECT YBJKBM FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).isValid());
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A3"), qint64(0));
        // The cancelled XA02 joins XA01, so the history keeps ended matches whether they were
        // replaced or cancelled.
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A3B2 WHERE MLSN = :M", {{"M", mlsn}}), qint64(2));
        QVERIFY(dm->SanDaMulu_YiBaoFuMaXinXiCeXiao(usd, mlsn)); // an item without a match: nothing to cancel
    }

    // An existing item without a match can be cancelled with success, but an unknown item is an
    // error in both methods.
    void insuranceMatchOfUnknownItemFails()
    {
        QVERIFY(!dm->SanDaMulu_YiBaoFuMaXinXiDengJi(usd, 999999, "XA01", "", "101", "西药", "", ""));
        QVERIFY(!dm->SanDaMulu_YiBaoFuMaXinXiCeXiao(usd, 999999));
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A3"), qint64(0));
    }

    // The price must be above 0 and the end must not lie before the start. Equal times pass and
    // one second earlier fails, which marks the exact limit.
    void specialPriceInput_data()
    {
        QTest::addColumn<int>("endOffsetSecs"); // end = start + offset
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("start equals end") << 0 << "9.9" << true;
        QTest::newRow("price 0 is refused") << 3600 << "0" << false;
        QTest::newRow("negative price") << 3600 << "-0.01" << false;
        QTest::newRow("start after end") << -1 << "9.9" << false;
    }
    void specialPriceInput()
    {
        QFETCH(int, endOffsetSecs);
        QFETCH(QString, price);
        QFETCH(bool, accepted);
        const qint64 mlsn = newItem();
        const QDateTime start(QDate(2030, 1, 1), QTime(8, 0));
        // Dereferencing the parsed price needs valid number text, so a new row must hold one. 500
        // is the record number that the caller supplies for the new price.
        QCOMPARE(dm->SanDaMulu_TeJiaZengJia(usd, 500, mlsn, start, start.addSecs(endOffsetSecs), Decimal::of("18.5"),
                                            *Decimal::parse(price), QStringLiteral(" 节日 ")),
                 accepted);
        // A refused registration must leave no row behind.
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A4B1"), qint64(accepted ? 1 : 0));
        if (accepted) {
            QCOMPARE(one("SELECT TEJIA FROM G_3MMX_A4B1").value<Decimal>(), *Decimal::parse(price));
            QCOMPARE(one("SELECT BEIZHUXINXI FROM G_3MMX_A4B1").toString(), QStringLiteral("节日"));
        }
    }

    // An item has one current special price. Registering 502 moves 501 to the history with
    // operator 9, who made the change, even though operator 7 had registered it.
    void specialPriceReplacesTheFormerOne()
    {
        const qint64 mlsn = newItem();
        const QDateTime s(QDate(2030, 1, 1), QTime(0, 0));
        QVERIFY(dm->SanDaMulu_TeJiaZengJia(usd, 501, mlsn, s, s.addDays(10), Decimal::of("18.5"), Decimal::of("15"), ""));
        usd.UserSN = 9;
        QVERIFY(dm->SanDaMulu_TeJiaZengJia(usd, 502, mlsn, s, s.addDays(20), Decimal::of("18.5"), Decimal::of("12"), ""));
        QCOMPARE(count("SELECT MINGXIJILUSN FROM G_3MMX_A4B1 WHERE MLSN = :M", {{"M", mlsn}}), qint64(502));
        QCOMPARE(count("SELECT BIANGENGRENSN FROM G_3MMX_A4B2 WHERE MINGXIJILUSN = 501"), qint64(9));
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A4B2"), qint64(1));
        // an unknown item gets no special price
        QVERIFY(!dm->SanDaMulu_TeJiaZengJia(usd, 503, 999999, s, s, Decimal::of("1"), Decimal::of("1"), ""));
    }

    // A record number stops that one price, while -1 and 0 move the expired ones. 604 is still
    // running and so can only leave by being stopped by number; 601 ended a day ago and is moved
    // by the clean-up; 602 and 603 stay.
    void stoppingSpecialPrices()
    {
        const qint64 expired = newItem(), current = newItem(), future = newItem(), stopped = newItem();
        specialPrice(601, expired, -48, -24, "1");
        specialPrice(602, current, -1, 1, "2");
        specialPrice(603, future, 24, 48, "3");
        specialPrice(604, stopped, -1, 1, "4");

        QVERIFY(dm->SanDaMulu_TeJiaTingZhi(usd, 604));
        // Stopping needs a current row, so a repeated stop reports false and adds no second
        // history row.
        QVERIFY(!dm->SanDaMulu_TeJiaTingZhi(usd, 604)); // already stopped

        // the clean-up on opening the window moves only the expired one; the future one stays
        QVERIFY(dm->SanDaMulu_TeJiaTingZhi(usd, -1));
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A4B1 WHERE MINGXIJILUSN IN (602, 603)"), qint64(2));
        // Together with the line above, a total of two shows that nothing except 602 and 603 is
        // left.
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A4B1"), qint64(2));
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX_A4B2 WHERE MINGXIJILUSN IN (601, 604) AND BIANGENGRENSN = 7 "
                       "AND BIANGENGSHIJIAN IS NOT NULL"),
                 qint64(2));
        QVERIFY(dm->SanDaMulu_TeJiaTingZhi(usd, 0)); // nothing expired: still done
    }

    // Returns the price only while the server's time lies within its period, and -1 otherwise. A
    // caller must test for -1 before using the amount as money.
    void specialPriceInForce()
    {
        const qint64 current = newItem(), future = newItem(), none = newItem();
        specialPrice(701, current, -1, 1, "7.25");
        // Starts an hour from now: registered, but not yet in force.
        specialPrice(702, future, 1, 2, "3");
        QCOMPARE(dm->SanDaMulu_TeJiaHuoQuJinE(current), Decimal::of("7.25"));
        QCOMPARE(dm->SanDaMulu_TeJiaHuoQuJinE(future), Decimal::fromInt(-1));
        QCOMPARE(dm->SanDaMulu_TeJiaHuoQuJinE(none), Decimal::fromInt(-1));
        // a row of 0 written before registration refused it is no special price
        const qint64 zero = newItem();
        // Written with plain SQL because SanDaMulu_TeJiaZengJia refuses a price of 0. The period
        // spans a day either side of now, so only the price can rule the row out.
        dm->Execute("INSERT INTO G_3MMX_A4B1 (MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN, DENGJIRENSN, "
                    "DENGJISHIJIAN, YUANJIA, TEJIA) VALUES (703, :M, DATEADD(-1 DAY TO FUN_NOW()), "
                    "DATEADD(1 DAY TO FUN_NOW()), 1, FUN_NOW(), 5, 0)",
                    {{"M", zero}});
        QCOMPARE(dm->SanDaMulu_TeJiaHuoQuJinE(zero), Decimal::fromInt(-1));
    }

    void bulkSearchCodes_data()
    {
        QTest::addColumn<bool>("regenerateAll");
        QTest::newRow("only missing codes") << false;
        QTest::newRow("every code") << true;
    }
    // Fills the search codes of items and of people in G_JCXXB in one call. Without regenerateAll,
    // codes that are already present stay as they are.
    void bulkSearchCodes()
    {
        QFETCH(bool, regenerateAll);
        const qint64 withCode = newItem(), withoutCode = newItem();
        exec("UPDATE G_3MMX SET JSM = 'OLD' WHERE MLSN = :M", {{"M", withCode}});
        // A code made only of blanks must count as missing, and the blanks around the name must
        // not end up in the new code.
        exec("UPDATE G_3MMX SET JSM = '  ', MC = ' abc ' WHERE MLSN = :M", {{"M", withoutCode}});
        exec("INSERT INTO G_JCXXB (AAC001, AAC003, R_GUID, R_LASTMODIFYTIME) VALUES (1, 'ouyangxiaomingzhang', 'g', "
             "CURRENT_TIMESTAMP)");
        exec("INSERT INTO G_JCXXB (AAC001, AAC003, JSM, R_GUID, R_LASTMODIFYTIME) VALUES (2, 'li', 'KEEP', 'g2', "
             "CURRENT_TIMESTAMP)");
        // a stand-in for the pinyin initials: upper case of the text it is given
        const auto code = [](const QString &s) { return s.toUpper(); };
        // The method gets the code maker as a function, so the test decides what a code looks
        // like. The two flags set to true have both tables handled.
        dm->PiLiangDaoRu_ShengChengJianSuoMa(usd, true, true, regenerateAll, code);

        QCOMPARE(one("SELECT JSM FROM G_3MMX WHERE MLSN = :M", {{"M", withoutCode}}).toString(), QStringLiteral("ABC"));
        // Upper-casing leaves the Chinese characters as they are, so a regenerated code equals the
        // item's name.
        QCOMPARE(one("SELECT JSM FROM G_3MMX WHERE MLSN = :M", {{"M", withCode}}).toString(),
                 regenerateAll ? QStringLiteral("阿莫西林胶囊") : QStringLiteral("OLD"));
        QCOMPARE(one("SELECT JSM FROM G_JCXXB WHERE AAC001 = 1").toString(), QStringLiteral("OUYANGXIAO")); // first 10
        // This person has a code from the start and so shows the difference between the modes: li
        // becomes LI, or KEEP stays.
        QCOMPARE(one("SELECT JSM FROM G_JCXXB WHERE AAC001 = 2").toString(),
                 regenerateAll ? QStringLiteral("LI") : QStringLiteral("KEEP"));
    }
};

QTEST_GUILESS_MAIN(TestDmCatalogue)
#include "tst_dm_catalogue.moc"
