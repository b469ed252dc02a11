// Stock issue by batch, receipts and their corrections, issue revocation, price changes,
// clearing, drug maintenance and trace codes, each on a fresh embedded database.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/support/TestDatabase.h"
#include "tst_dm_stock_fixture.h"

#include <QtTest>

using namespace stocktest;

namespace {
// The operator number that shows up again in header and log rows, such as CAOZUOYUANSN and
// CHEXIAOZHESN, so assertions compare those columns with it.
constexpr qint64 kUser = 7;
// Shared by all tests and const for that reason: a test that needs a right or another rule setting
// copies it into a local and changes the copy, which keeps one test from affecting the next.
const TmyUserSecurityData kUsd = signedInAs(kUser);
constexpr qint64 kItem = 1001;
// A default-constructed value handed over wherever an optional argument is left out. In an issue
// it ends as a NULL column (XB in documentsPerClass); in a batch correction it means "leave this
// field as it is", and the log then holds NULL for it.
const TValue none;

// "4@2026-03-01,10@-,7" : remaining quantities with expiry dates ("-" or nothing = undated).
struct BatchSpec {
    // In stock tests this is both what the batch received and what it still has, because addBatch
    // is given one quantity.
    qint64 qty;
    // A null QDate stands for an undated batch, which expiry-first allocation takes only after the
    // dated ones.
    QDate expiry;
};
// Turns "4@2026-03-01,10@-" into {4, 1 March 2026} and {10, null date}. The position in the text
// is the batch index that the expected takes refer to, so the order of entries in a spec matters.
QList<BatchSpec> parseBatches(const QString &spec)
{
    QList<BatchSpec> out;
    // Skipping empty parts makes an empty spec an empty list, which is what the "no batch at all"
    // row needs; without it the split would give one empty part and a batch of quantity 0.
    for (const QString &part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char('@'));
        // A part without "@" has only one field, so the size is checked before the date is read.
        out.append({f.at(0).toLongLong(),
                    f.size() > 1 && f.at(1) != QLatin1String("-") ? QDate::fromString(f.at(1), Qt::ISODate) : QDate()});
    }
    return out;
}
// "0:4,1:4" : batch index and quantity, in the order the batches are taken.
QList<QPair<int, qint64>> parseTakes(const QString &spec)
{
    // "2:1,1:2,0:2" becomes (2,1), (1,2), (0,2). The list is compared position by position with
    // the issue lines, so its order is part of the expectation. An empty spec gives an empty list,
    // used for the rows that must be refused.
    QList<QPair<int, qint64>> out;
    for (const QString &part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append({part.section(QLatin1Char(':'), 0, 0).toInt(), part.section(QLatin1Char(':'), 1, 1).toLongLong()});
    return out;
}

// Builds the wire form of a code list that ZhuiSuMa_RuKuFuGaiDengJi takes: every code in Base64,
// joined with "|". {"A", "B"} becomes "QQ==|Qg==". The separator is not in the Base64 alphabet, so
// it cannot be confused with code text, and blanks around or inside a code survive until the
// operation itself trims them.
QByteArray b64list(const QStringList &codes)
{
    QStringList parts;
    for (const QString &c : codes)
        parts << QString::fromLatin1(c.toUtf8().toBase64());
    return parts.join(QLatin1Char('|')).toUtf8();
}

// A receipt line that is valid as it stands, so a refusal test needs to spoil just one field. The
// four prices come as text to give exact decimals; the before and now pairs decide whether the
// catalogue price is updated and whether a price change document is written.
_PinMuRuKuMingXiRec receiptLine(qint64 id, qint64 mlsn, qint64 qty, const char *jjBefore, const char *jjNow,
                                const char *sjBefore, const char *sjNow)
{
    _PinMuRuKuMingXiRec r;
    r.MINGXIJILUSN = id;
    r.MLSN = mlsn;
    // The blanks here and around the batch number are deliberate: receiptPrices expects both texts
    // to be stored trimmed.
    r.MC = QStringLiteral(" 阿莫西林 ");
    r.GG = QStringLiteral("0.25g*24");
    r.DW = QStringLiteral("盒");
    r.RUKUSHULIANG = qty;
    // Must equal the received quantity. A new batch with any other remainder is refused, as
    // receiptRefusals shows with 6, 11 and 0 against 10.
    r.SHENGYUSHULIANG = qty;
    r.JJ_before = Decimal::of(jjBefore);
    r.JJ_now = Decimal::of(jjNow);
    r.SJ_before = Decimal::of(sjBefore);
    r.SJ_now = Decimal::of(sjNow);
    r.CHANPINPIHAO = QStringLiteral(" P2025 ");
    // Only the expiry date is set. The production date stays unset, and receiptPrices checks that
    // it reaches the table as NULL.
    r.YOUXIAORIQI = QDate(2027, 6, 30);
    return r;
}
} // namespace

// Each private slot is a test run by Qt Test; a slot with a matching _data slot runs once per row.
// init and cleanup surround every such run, so rows of one table never see each other's stock, and
// whole-table counts and fixed ids such as 5001 can be used without clearing up.
class TestDmStock : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db, so that even without cleanup the module is destroyed before the database
    // it is connected to.
    std::unique_ptr<TMyDataModule> dm;

    // Counts the whole table without a filter, which is meaningful only because the database is
    // new for each run. The name is put into the text because a table name cannot be a bound
    // parameter.
    qint64 rows(const QString &table) { return count(*dm, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }
    void verifyInvariant()
    {
        // The fixture returns a description of what is out of balance, or an empty text. QVERIFY2
        // leaves only this helper on failure: the failure is recorded, but the calling test goes
        // on with its next statement.
        const QString v = stockInvariantViolations(*dm);
        QVERIFY2(v.isEmpty(), qPrintable(v));
    }
    // Issues `qty` of kItem from one batch per id and returns the issue document number.
    qint64 issueFrom(qint64 batch, qint64 qty)
    {
        // The request is keyed by batch id and also carries that id in RUKU_MINGXIJILUSN, as
        // WuPinChuKu_DengJi_2 is called throughout these tests. The result is -1 when the issue is
        // refused, so callers that depend on it check for a positive number.
        TWuPinChuKuDict d;
        _TWuPinChuKuTempRec r = request(kItem, qty);
        r.RUKU_MINGXIJILUSN = batch;
        d.insert(batch, r);
        if (!dm->WuPinChuKu_DengJi_2(kUsd, d, QStringLiteral("实物报损"), none, none, none, none, none, true))
            return -1;
        // Read through first(), not d[batch]: after success the dictionary is keyed by the new
        // issue line ids, and operator[] with the batch id would quietly insert an empty record.
        return d.first().FH_ChuKuDanJuHao;
    }

private slots:
    void init()
    {
        // The order is fixed: the database has to exist before its connection parameters can be
        // asked for.
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
    }
    void cleanup()
    {
        // The reverse of init: the module goes first, so its connection is not left open on a
        // database object that is already gone.
        dm.reset();
        db.reset();
    }

    // ---- automatic allocation ----

    void allocation_data()
    {
        // Each row fills either takes or shortText. An empty shortText is what tells the test that
        // the issue must succeed.
        QTest::addColumn<QString>("batches");
        QTest::addColumn<bool>("expiryFirst");
        QTest::addColumn<QList<qint64>>("wanted"); // lines of the same item
        QTest::addColumn<QString>("takes");        // empty when short
        QTest::addColumn<QString>("shortText");

        // Both lines ask for the same item, so 5 + 3 = 8 is planned as one need: the batch of 4 is
        // emptied first, then 4 come from the batch of 10. The result has a line per batch taken,
        // not per line requested.
        QTest::newRow("two lines 5+3 from 4 and 10") << "4,10" << false << QList<qint64>{5, 3} << "0:4,1:4" << "";
        // 8 wanted against 4 + 2 = 6 gives the shortage of 2 in the text. Seen alone, the first
        // line of 5 could have been met, so the check has to work on the sum.
        QTest::newRow("5+3 with only 6 in stock") << "4,2" << false << QList<qint64>{5, 3} << "" << "库存少 2 < 盒 >";
        // Batch 1 holds less, so it gives its 4 first and batch 0 the other 4, although batch 0
        // has the lower id.
        QTest::newRow("smallest remainder first") << "10,4" << false << QList<qint64>{8} << "1:4,0:4" << "";
        // Batch 0 expires a year earlier, yet batch 1 gives its 5 first because it holds less; the
        // dates play no part when expiryFirst is false.
        QTest::newRow("expiry ignored when not asked") << "10@2026-01-01,5@2027-01-01" << false << QList<qint64>{7}
                                                       << "1:5,0:2" << "";
        QTest::newRow("nearest expiry first") << "10@2026-06-01,5@2026-03-01" << true << QList<qint64>{7}
                                              << "1:5,0:2" << "";
        // By remainder alone the undated batch of 3 would come first. With expiry first the dated
        // batch covers all 4 and the undated one is not touched.
        QTest::newRow("undated after dated") << "3@-,10@2027-01-01" << true << QList<qint64>{4} << "1:4" << "";
        // 5 units come as 1 from the 2026 batch, 2 from the 2027 batch and the last 2 from the
        // undated 3.
        QTest::newRow("undated used when dated run out") << "3@-,2@2027-01-01,1@2026-01-01" << true
                                                         << QList<qint64>{5} << "2:1,1:2,0:2" << "";
        // With the dates tied, the remainder decides: 2, then 6, then 1 out of the 9 makes up the
        // 9 wanted.
        QTest::newRow("equal expiry: smallest remainder") << "6@2026-05-01,2@2026-05-01,9@2026-05-01" << true
                                                          << QList<qint64>{9} << "1:2,0:6,2:1" << "";
        // The boundary between success and shortage: 10 from 4 + 6 is allowed and leaves both at
        // zero, while 11 in the next row is refused for a single unit.
        QTest::newRow("exact fit empties every batch") << "4,6" << false << QList<qint64>{10} << "0:4,1:6" << "";
        QTest::newRow("short by one unit") << "4,6" << false << QList<qint64>{11} << "" << "库存少 1 < 盒 >";
        QTest::newRow("no batch at all") << "" << true << QList<qint64>{3} << "" << "库存少 3 < 盒 >";
        // A batch with nothing left must not yield a line of quantity 0, so the only take expected
        // is 3 from batch 1.
        QTest::newRow("empty batch skipped") << "0,5" << false << QList<qint64>{3} << "1:3" << "";
    }
    void allocation()
    {
        QFETCH(QString, batches);
        QFETCH(bool, expiryFirst);
        QFETCH(QList<qint64>, wanted);
        QFETCH(QString, takes);
        QFETCH(QString, shortText);

        addItem(*dm, kItem);
        const QList<BatchSpec> specs = parseBatches(batches);
        qint64 stock = 0;
        for (int i = 0; i < specs.size(); ++i) {
            // Ids run from 5001 in spec order, which is how a batch index in takes maps back to a
            // batch: index 1 is 5002.
            addBatch(*dm, 5001 + i, kItem, specs[i].qty, specs[i].expiry);
            stock += specs[i].qty;
        }
        TWuPinChuKuDict request_;
        qint64 total = 0;
        for (int i = 0; i < wanted.size(); ++i) {
            // Keys are just line numbers from 1. They do not survive the call: the operation
            // rekeys the dictionary by issue line on success and by item on shortage.
            request_.insert(i + 1, request(kItem, wanted[i]));
            total += wanted[i];
        }
        const QList<QPair<int, qint64>> expected = parseTakes(takes);

        // the check-only run plans the same batches and writes nothing
        for (const bool checkOnly : {true, false}) {
            // A fresh copy for each run, because the call replaces the contents of the dictionary
            // and the second run needs the original request.
            TWuPinChuKuDict d = request_;
            const bool ok = dm->WuPinChuKu_DengJi_1(kUsd, d, QStringLiteral("前台划价销售"), checkOnly, expiryFirst,
                                                    none, none, none, none, none, true);
            QCOMPARE(ok, shortText.isEmpty());
            if (ok) {
                // Split by batch: a request of 8 served from two batches comes back as two
                // entries.
                QCOMPARE(d.size(), expected.size());
                int i = 0;
                for (const _TWuPinChuKuTempRec &r : std::as_const(d)) { // by line id = order taken
                    QCOMPARE(r.RUKU_MINGXIJILUSN, 5001 + expected[i].first);
                    QCOMPARE(r.SL, expected[i].second);
                    QCOMPARE(r.JJ, Decimal::of("1.2345"));
                    QVERIFY(r.FH_IsEnough);
                    QCOMPARE(r.FH_CuoWuXinXi, QStringLiteral("OK"));
                    // The document and batch-of-documents numbers are filled in even by the
                    // check-only run, although no header row exists for them.
                    QVERIFY(r.FH_ChuKuDanJuHao > 0 && r.FH_ChuKuPiCiHao > 0);
                    ++i;
                }
            } else {
                // On shortage the lines of an item are merged into one entry under the item id.
                // For 5 + 3 with 6 in stock that is key 1001 with SL = 8, and the text says how
                // much is missing.
                QCOMPARE(d.size(), 1);
                QCOMPARE(d.firstKey(), kItem);
                QVERIFY(!d.first().FH_IsEnough);
                QCOMPARE(d.first().FH_CuoWuXinXi, shortText);
                QCOMPARE(d.first().SL, total);
            }
            // A check and a refused issue must leave the same picture: no issue rows, the
            // catalogue total and each batch as they were set up.
            if (checkOnly || !ok) {
                QCOMPARE(rows("G_KC_C2"), 0);
                QCOMPARE(rows("G_KC_C1"), 0);
                QCOMPARE(kcsl(*dm, kItem), stock);
                for (int b = 0; b < specs.size(); ++b)
                    QCOMPARE(remaining(*dm, 5001 + b), specs[b].qty);
            }
        }
        // Reached after the real run, so the total has gone down once, not twice. Every batch
        // taken has its own G_KC_C2 row, under one G_KC_C1 header because the last argument asks
        // for a single document.
        if (shortText.isEmpty()) {
            QCOMPARE(kcsl(*dm, kItem), stock - total);
            QCOMPARE(rows("G_KC_C2"), expected.size());
            QCOMPARE(rows("G_KC_C1"), 1);
        }
        verifyInvariant();
    }

    // A shortage does not stop at the first item found: 5 against 2 is short by 3, 3 against 1 is
    // short by 2, and 4 against 9 is enough. The sufficient item must still not be issued, since
    // the request succeeds or fails as a whole.
    void shortItemsAreAllReportedAndNothingIsWritten()
    {
        addItem(*dm, 1001);
        addItem(*dm, 1002);
        addItem(*dm, 1003, QStringLiteral("卫材"), QStringLiteral("支"));
        addBatch(*dm, 5001, 1001, 2);
        addBatch(*dm, 5002, 1002, 9);
        addBatch(*dm, 5003, 1003, 1);
        TWuPinChuKuDict d{{1, request(1001, 5)}, {2, request(1002, 4)}, {3, request(1003, 3, "卫材", "支")}};
        QVERIFY(!dm->WuPinChuKu_DengJi_1(kUsd, d, QStringLiteral("前台划价销售"), false, true, none, none, none, none,
                                         none, true));
        // All three items are present, now under item ids in place of the line numbers 1, 2 and 3,
        // and the caller can tell the short ones by FH_IsEnough.
        QCOMPARE(d.keys(), (QList<qint64>{1001, 1002, 1003}));
        QCOMPARE(d[1001].FH_CuoWuXinXi, QStringLiteral("库存少 3 < 盒 >"));
        QVERIFY(d[1002].FH_IsEnough); // enough, kept as given
        QCOMPARE(d[1003].FH_CuoWuXinXi, QStringLiteral("库存少 2 < 支 >"));
        QCOMPARE(remaining(*dm, 5002), 9);
        QCOMPARE(rows("G_KC_C2"), 0);
        verifyInvariant();

        // Built again because the refused call above has rewritten d. This operation returns text
        // in place of a flag: a line for each short item, each starting with a line break, and
        // nothing about item 1002.
        TWuPinChuKuDict check{{1, request(1001, 5)}, {2, request(1002, 4)}, {3, request(1003, 3, "卫材", "支")}};
        QCOMPARE(dm->WuPinChuKu_KuCunBuZuJianShi(kUsd, check),
                 QStringLiteral("\r\n[西药]  物品1001(10片)  5  <盒>  库存少 3 < 盒 >"
                                "\r\n[卫材]  物品1003(10片)  3  <支>  库存少 2 < 支 >"));
        // Asking for exactly the 9 in stock is not a shortage. The remainder of 9 checked
        // afterwards shows that the query only looks.
        TWuPinChuKuDict enough{{1, request(1002, 9)}};
        QCOMPARE(dm->WuPinChuKu_KuCunBuZuJianShi(kUsd, enough), QStringLiteral("OK"));
        QCOMPARE(remaining(*dm, 5002), 9);
    }

    // An issue needs at least one line that is kept in stock. An empty request and one of
    // treatments and examinations are both refused by the registering call, and the latter leaves
    // its dictionary as the caller passed it, still under the keys 1 and 2.
    void requestsWithoutStockLines()
    {
        TWuPinChuKuDict empty;
        QVERIFY(!dm->WuPinChuKu_DengJi_1(kUsd, empty, "前台划价销售", false, true, none, none, none, none, none, true));
        TWuPinChuKuDict treatments{{1, request(3001, 1, "治疗")}, {2, request(3002, 2, "检查")}};
        const TWuPinChuKuDict before = treatments;
        QVERIFY(!dm->WuPinChuKu_DengJi_1(kUsd, treatments, "前台划价销售", false, true, none, none, none, none, none,
                                         true));
        QCOMPARE(treatments.keys(), before.keys());
        QCOMPARE(treatments[2].SL, qint64(2));
        // nothing to issue is nothing short
        QCOMPARE(dm->WuPinChuKu_KuCunBuZuJianShi(kUsd, treatments), QStringLiteral("OK"));
    }

    // A plain test of "remainder is at least the quantity" would let -3 through, and subtracting
    // it would raise the stock to 13. It is reported like a shortage, under the item id.
    void negativeQuantityIsRefused()
    {
        addItem(*dm, kItem);
        addBatch(*dm, 5001, kItem, 10);
        TWuPinChuKuDict d{{1, request(kItem, -3)}};
        QVERIFY(!dm->WuPinChuKu_DengJi_1(kUsd, d, "前台划价销售", false, true, none, none, none, none, none, true));
        QVERIFY(!d[kItem].FH_IsEnough);
        QCOMPARE(remaining(*dm, 5001), 10);
        verifyInvariant();
    }

    // The two item classes in the request give two headers when allInOne is false and one when it
    // is true.
    void documentsPerClass_data()
    {
        QTest::addColumn<bool>("allInOne");
        QTest::newRow("one document per class") << false;
        QTest::newRow("all in one") << true;
    }
    void documentsPerClass()
    {
        QFETCH(bool, allInOne);
        addItem(*dm, 1001);
        addItem(*dm, 1002, QStringLiteral("卫材"), QStringLiteral("支"));
        addBatch(*dm, 5001, 1001, 10);
        addBatch(*dm, 5002, 1002, 10);
        // Three lines go in, but the treatment is not a stock item and drops out without spoiling
        // the issue, so two result entries are expected.
        TWuPinChuKuDict d{{1, request(1001, 2)}, {2, request(1002, 3, "卫材", "支")}, {3, request(3001, 1, "治疗")}};
        const QDateTime when(QDate(2026, 2, 3), QTime(9, 30));
        // The document type and the patient name have blanks around them and are expected back
        // trimmed. The argument after the name is left out and corresponds to XB.
        QVERIFY(dm->WuPinChuKu_DengJi_1(kUsd, d, QStringLiteral(" 医嘱划价出库 "), false, true, TValue(qint64(77)),
                                        TValue(QStringLiteral(" 张三 ")), none, TValue(qint64(kUser)), TValue(when),
                                        allInOne));
        QCOMPARE(d.size(), 2);
        const fb::DataSet h = dm->Query(QStringLiteral(
            "SELECT CHUKUDANJUHAO, CHUKUPICIHAO, CHUKUDANLEIXING, SHIFOUPEISONG, PEISONGYUANSN, PEISONGSHIJIAN, "
            "BINGRENSN, XM, XB, SHOUFEIDANJUHAO, CAOZUOYUANSN FROM G_KC_C1 ORDER BY CHUKUDANJUHAO"));
        // Splitting by class changes only the number of headers; the loop below expects the same
        // patient, delivery and operator values in each of them.
        QCOMPARE(h.rowCount(), allInOne ? 1 : 2);
        for (int r = 0; r < h.rowCount(); ++r) {
            // The documents of one issue have different CHUKUDANJUHAO values but share one
            // CHUKUPICIHAO, which ties them together.
            QCOMPARE(h.value(r, 1).toLongLong(), d.first().FH_ChuKuPiCiHao);
            QCOMPARE(h.value(r, 2).toString(), QStringLiteral("医嘱划价出库"));
            QCOMPARE(h.value(r, 3).toBool(), true);
            QCOMPARE(h.value(r, 4).toLongLong(), kUser);
            QCOMPARE(h.value(r, 5).toDateTime(), when);
            QCOMPARE(h.value(r, 6).toLongLong(), qint64(77));
            QCOMPARE(h.value(r, 7).toString(), QStringLiteral("张三"));
            QVERIFY(h.isNull(r, 8)); // empty value, NULL column
            // -1 marks an issue that is not linked to a charge document; it is a stored value, not
            // NULL.
            QCOMPARE(h.value(r, 9).toLongLong(), qint64(-1));
            QCOMPARE(h.value(r, 10).toLongLong(), kUser);
        }
        QList<qint64> docs;
        for (const auto &r : std::as_const(d))
            docs << r.FH_ChuKuDanJuHao;
        // The header count alone would not show that the result lines point to the right document.
        // The caller's copy and the stored lines are both checked, here and in the next line.
        QCOMPARE(docs[0] == docs[1], allInOne);
        QCOMPARE(count(*dm, "SELECT COUNT(DISTINCT CHUKUDANJUHAO) FROM G_KC_C2"), qint64(allInOne ? 1 : 2));
        verifyInvariant();
    }

    // With expiryFirst false the batch of 4 is the first choice for a request of 3, but another
    // transaction holds its row. The issue has to give that batch up and take all 3 from the batch
    // of 10 without failing.
    void staleBatchIsSkippedAndNextBatchSupplies()
    {
        addItem(*dm, kItem);
        addBatch(*dm, 5001, kItem, 4);
        addBatch(*dm, 5002, kItem, 10);
        fb::ConnectParams p = db->params();
        // The module connects again with a short lock wait, so the update that meets the locked
        // row gives up after a second and the test does not hang on it.
        p.lockTimeoutSeconds = 1;
        dm->Connect(p);
        // another workstation is in the middle of taking 3 from the smaller batch
        auto other = db->connect();
        other->startTransaction();
        // Left uncommitted on purpose: the open transaction is what keeps the row locked while the
        // module tries to issue.
        other->execute(QStringLiteral("UPDATE G_KC_R2 SET SHENGYUSHULIANG = 1 WHERE MINGXIJILUSN = 5001"));

        TWuPinChuKuDict d{{1, request(kItem, 3)}};
        QVERIFY(dm->WuPinChuKu_DengJi_1(kUsd, d, "前台划价销售", false, false, none, none, none, none, none, true));
        // One line only: nothing was taken from the locked batch, and the issue is not divided
        // between the two.
        QCOMPARE(d.size(), 1);
        QCOMPARE(d.first().RUKU_MINGXIJILUSN, qint64(5002));
        // Undone before the remainders are read. Batch 5001 is then back at its 4, and batch 5002
        // has 10 - 3 = 7.
        other->rollback();
        QCOMPARE(remaining(*dm, 5001), qint64(4));
        QCOMPARE(remaining(*dm, 5002), qint64(7));
        verifyInvariant();
    }

    // An issue called inside RunOperation joins the caller's transaction at a level of its own.
    // The first half shows that its failure stays inside that level, the second that its success
    // still depends on the caller.
    void nestedInCallersTransaction()
    {
        addItem(*dm, kItem);
        addBatch(*dm, 5001, kItem, 5);
        // a shortage undoes only the issue's own level; the caller's work stands
        QVERIFY(dm->RunOperation([&] {
            dm->Execute("UPDATE G_3MMX SET BZXX = 'caller' WHERE MLSN = 1001");
            TWuPinChuKuDict d{{1, request(kItem, 6)}};
            // 6 wanted from 5 in stock, so the issue is refused. The lambda then ends normally,
            // and RunOperation must report success and keep the update to G_3MMX.
            QVERIFY(!dm->WuPinChuKu_DengJi_1(kUsd, d, "前台划价销售", false, true, none, none, none, none, none,
                                             true));
        }));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_3MMX WHERE BZXX = 'caller'"), qint64(1));
        QCOMPARE(remaining(*dm, 5001), qint64(5));
        // the caller's rollback undoes an issue that succeeded inside it
        QVERIFY(!dm->RunOperation([&] {
            TWuPinChuKuDict d{{1, request(kItem, 2)}};
            // Throws only if the issue succeeded. If the issue were refused, no exception would be
            // raised, RunOperation would return true and the surrounding QVERIFY would fail, so
            // the test cannot pass without a real issue to undo.
            if (dm->WuPinChuKu_DengJi_1(kUsd, d, "前台划价销售", false, true, none, none, none, none, none, true))
                throw OperationError("caller fails later");
        }));
        QCOMPARE(remaining(*dm, 5001), qint64(5));
        QCOMPARE(rows("G_KC_C2"), 0);
        verifyInvariant();
    }

    // ---- named batches ----

    void namedBatches()
    {
        // WuPinChuKu_DengJi_2 takes from the batch that each line names and does not turn to other
        // batches. The first request mixes a short batch, a sufficient one and one that does not
        // exist; the second can be met in full.
        addItem(*dm, 1001);
        addItem(*dm, 1002);
        addBatch(*dm, 5001, 1001, 7);
        addBatch(*dm, 5002, 1002, 20);
        TWuPinChuKuDict d;
        d.insert(5001, request(1001, 10));
        d[5001].RUKU_MINGXIJILUSN = 5001;
        d.insert(5002, request(1002, 5));
        d[5002].RUKU_MINGXIJILUSN = 5002;
        d.insert(5999, request(1002, 1)); // no such batch
        d[5999].RUKU_MINGXIJILUSN = 5999;
        QVERIFY(!dm->WuPinChuKu_DengJi_2(kUsd, d, "供货商退货", none, none, none, none, none, true));
        // On refusal the entries keep their batch ids as keys, unlike automatic allocation, which
        // regroups them by item.
        QCOMPARE(d.keys(), (QList<qint64>{5001, 5002, 5999}));
        QCOMPARE(d[5001].FH_CuoWuXinXi, QStringLiteral("库存少 3 < 盒 >"));
        // A batch that does not exist counts as one with nothing left, so the shortage is the full
        // quantity of 1. Batch 5001 lacks 10 - 7 = 3.
        QCOMPARE(d[5999].FH_CuoWuXinXi, QStringLiteral("库存少 1 < 盒 >"));
        QVERIFY(d[5002].FH_IsEnough);
        QCOMPARE(remaining(*dm, 5002), qint64(20)); // rolled back with the rest
        QCOMPARE(rows("G_KC_C2"), 0);

        // 7 from batch 5001 empties it exactly, and 5 of 20 leaves item 1002 with 15. One document
        // per class is asked for here, but both items belong to the same class, so there is one
        // header.
        TWuPinChuKuDict ok;
        ok.insert(5001, request(1001, 7));
        ok[5001].RUKU_MINGXIJILUSN = 5001;
        ok.insert(5002, request(1002, 5));
        ok[5002].RUKU_MINGXIJILUSN = 5002;
        QVERIFY(dm->WuPinChuKu_DengJi_2(kUsd, ok, "供货商退货", none, none, none, none, none, false));
        QCOMPARE(ok.size(), 2);
        // each result under the id of its own issue line
        for (auto it = ok.cbegin(); it != ok.cend(); ++it)
            QCOMPARE(count(*dm, "SELECT RUKU_MINGXIJILUSN FROM G_KC_C2 WHERE MINGXIJILUSN = :SN", {{"SN", it.key()}}),
                     it->RUKU_MINGXIJILUSN);
        QCOMPARE(remaining(*dm, 5001), qint64(0));
        QCOMPARE(kcsl(*dm, 1002), qint64(15));
        QCOMPARE(rows("G_KC_C1"), 1); // one class used
        verifyInvariant();
    }

    // ---- revocation ----

    void revocationGivesStockBack()
    {
        // Item 1001 needs 5 and has batches of 2 and 10, so it gives two issue lines (2 + 3); item
        // 1002 adds one of 4. Revocation therefore has to restore three separate batches.
        addItem(*dm, 1001);
        addItem(*dm, 1002);
        addBatch(*dm, 5001, 1001, 2);
        addBatch(*dm, 5002, 1001, 10);
        addBatch(*dm, 5003, 1002, 10);
        TWuPinChuKuDict d{{1, request(1001, 5)}, {2, request(1002, 4)}};
        QVERIFY(dm->WuPinChuKu_DengJi_1(kUsd, d, "前台划价销售", false, true, none, none, none, none, none, true));
        QCOMPARE(d.size(), 3);
        const qint64 doc = d.first().FH_ChuKuDanJuHao;
        // Attaches a trace code to the first issue line, so that the revocation also has a code
        // row to remove and a used flag to clear.
        ZhuiSuMa_issue(doc, d.firstKey(), 1001, QStringLiteral("X1"));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R3 WHERE SHIFOUSHIYONG"), qint64(1));

        QVERIFY(dm->WuPinChuKu_CheXiao(kUsd, doc, QStringLiteral(" 撤销收费单据对应撤销出库单 ")));
        // Each batch gets back what was taken from it: 2 to the first and 3 to the second, which
        // makes 12 for the item again.
        QCOMPARE(remaining(*dm, 5001), qint64(2));
        QCOMPARE(remaining(*dm, 5002), qint64(10));
        QCOMPARE(kcsl(*dm, 1001), qint64(12));
        QCOMPARE(kcsl(*dm, 1002), qint64(10));
        QCOMPARE(rows("G_KC_C1"), 0);
        QCOMPARE(rows("G_KC_C2"), 0);
        // The issue is moved, not just deleted: its one header and three lines leave G_KC_C1 and
        // G_KC_C2 and are found in the T2 tables.
        QCOMPARE(rows("G_KC_C1T2"), 1);
        QCOMPARE(rows("G_KC_C2T2"), 3);
        QCOMPARE(rows("G_KC_C3"), 0);
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R3 WHERE SHIFOUSHIYONG OR SHIFOUCHAILING"), qint64(0));
        const fb::DataSet a = dm->Query("SELECT CHEXIAOZHESN, CHEXIAOBEIZHUXINXI, SHOUFEIDANJUHAO FROM G_KC_C1T2");
        QCOMPARE(a.value(0, 0).toLongLong(), kUser);
        // The revocation remark is kept with its blanks, unlike the document type of an issue,
        // which is trimmed.
        QCOMPARE(a.value(0, 1).toString(), QStringLiteral(" 撤销收费单据对应撤销出库单 "));
        QCOMPARE(a.value(0, 2).toLongLong(), qint64(-1));
        QVERIFY(!dm->WuPinChuKu_CheXiao(kUsd, doc, QString())); // second time: nothing left
        verifyInvariant();
    }

    // 7 units empty batch 5001 and take 2 from batch 5002. When the second batch is gone its share
    // cannot be given back, so the whole revocation must fail: batch 5001 stays at 0 and the issue
    // rows stay where they are, with no archive header.
    void revocationWithDeletedBatchChangesNothing()
    {
        addItem(*dm, kItem);
        addBatch(*dm, 5001, kItem, 5);
        addBatch(*dm, 5002, kItem, 5);
        TWuPinChuKuDict d{{1, request(kItem, 7)}};
        QVERIFY(dm->WuPinChuKu_DengJi_1(kUsd, d, "前台划价销售", false, true, none, none, none, none, none, true));
        const qint64 doc = d.first().FH_ChuKuDanJuHao;
        dm->Execute("DELETE FROM G_KC_R2 WHERE MINGXIJILUSN = 5002");
        QVERIFY(!dm->WuPinChuKu_CheXiao(kUsd, doc, QString()));
        QCOMPARE(remaining(*dm, 5001), qint64(0));
        QCOMPARE(rows("G_KC_C2"), 2);
        QCOMPARE(rows("G_KC_C1T2"), 0);
    }

    // ---- receipts ----

    void receiptPrices_data()
    {
        QTest::addColumn<QString>("jjBefore");
        QTest::addColumn<QString>("jjNow");
        QTest::addColumn<QString>("sjBefore");
        QTest::addColumn<QString>("sjNow");
        // The expected catalogue prices follow the "now" prices of the line. priceDocs is 1 only
        // in the rows where the sale price changes in value.
        QTest::addColumn<QString>("catalogueJJ"); // after the receipt
        QTest::addColumn<QString>("catalogueSJ");
        QTest::addColumn<int>("priceDocs");
        QTest::newRow("same prices") << "1.5" << "1.5" << "2.5" << "2.5" << "1.5" << "2.5" << 0;
        // 1.5 and 1.5000 are the same price written with another scale. The comparison has to be
        // by value, or each receipt with such a pair would produce a needless price change
        // document.
        QTest::newRow("same value, other scale") << "1.5" << "1.5000" << "2.50" << "2.5" << "1.5" << "2.5" << 0;
        // A new purchase price goes straight into the catalogue. It gets no price change document;
        // those are written for the sale price.
        QTest::newRow("purchase price follows") << "1.5" << "1.6123" << "2.5" << "2.5" << "1.6123" << "2.5" << 0;
        QTest::newRow("sale price change document") << "1.5" << "1.5" << "2.5" << "0.3" << "1.5" << "0.3" << 1;
        // A difference of 0.0001 is enough, so prices must not be rounded to fewer places before
        // they are compared.
        QTest::newRow("smallest difference counts") << "1.5" << "1.5001" << "2.5" << "2.5001" << "1.5001" << "2.5001"
                                                    << 1;
    }
    void receiptPrices()
    {
        QFETCH(QString, jjBefore);
        QFETCH(QString, jjNow);
        QFETCH(QString, sjBefore);
        QFETCH(QString, sjNow);
        QFETCH(QString, catalogueJJ);
        QFETCH(QString, catalogueSJ);
        QFETCH(int, priceDocs);
        addItem(*dm, kItem);
        const QList<_PinMuRuKuMingXiRec> lines{receiptLine(6001, kItem, 30, qPrintable(jjBefore), qPrintable(jjNow),
                                                           qPrintable(sjBefore), qPrintable(sjNow))};
        QVERIFY(dm->WuPinRuKu_DengJi(kUsd, 800, 3, QStringLiteral(" 普通进货入库 "),
                                     QDateTime(QDate(2026, 1, 5), QTime(8, 0)), lines));
        const fb::DataSet m = dm->Query("SELECT DJ_JJ, DJ_SJ, KCSL FROM G_3MMX WHERE MLSN = 1001");
        // Read through tvalue and compared as Decimal, so the four-place prices are checked
        // exactly and the scale of the stored column does not matter.
        QCOMPARE(m.tvalue(0, "DJ_JJ").asDecimal(), Decimal::of(qPrintable(catalogueJJ)));
        QCOMPARE(m.tvalue(0, "DJ_SJ").asDecimal(), Decimal::of(qPrintable(catalogueSJ)));
        QCOMPARE(m.value(0, 2).toLongLong(), qint64(30));
        QCOMPARE(rows("G_KC_T1"), priceDocs);
        if (priceDocs) {
            // The join also proves that the line belongs to the header. DJ1 holds the old sale
            // price, so the document records what the price was before the receipt.
            const fb::DataSet t = dm->Query("SELECT T1.BEIZHUXINXI, T2.BZXX, T2.DJ1, T2.DJ2 FROM G_KC_T1 T1 "
                                            "JOIN G_KC_T2 T2 ON T2.TIAOJIADANJUHAO = T1.TIAOJIADANJUHAO");
            QCOMPARE(t.value(0, 0).toString(), QStringLiteral("物品入库同步调价"));
            QCOMPARE(t.value(0, 1).toString(), QStringLiteral("物品入库同步调价"));
            QCOMPARE(t.tvalue(0, "DJ1").asDecimal(), Decimal::of(qPrintable(sjBefore)));
        }
        const fb::DataSet b = dm->Query("SELECT MC, CHANPINPIHAO, SHENGYUSHULIANG, YOUXIAORIQI, SHENGCHANRIQI "
                                        "FROM G_KC_R2 WHERE MINGXIJILUSN = 6001");
        QCOMPARE(b.value(0, 0).toString(), QStringLiteral("阿莫西林"));
        QCOMPARE(b.value(0, 1).toString(), QStringLiteral("P2025"));
        QCOMPARE(b.value(0, 2).toLongLong(), qint64(30));
        QCOMPARE(b.value(0, 3).toDate(), QDate(2027, 6, 30));
        // A date that was never set must arrive as NULL, not as some placeholder date.
        QVERIFY(b.isNull(0, 4));
        QCOMPARE(dm->Query("SELECT RUKUDANLEIXING FROM G_KC_R1").value(0, 0).toString(), QStringLiteral("普通进货入库"));
        verifyInvariant();
    }

    // Both lines state 2.5 as the old price, and they bring 3 and then 3.2. Each line counts as a
    // change and gets its own document, the last line decides the catalogue price, and the
    // quantities add up to 30 + 12 = 42.
    void receiptOfTwoLinesOfOneItem()
    {
        addItem(*dm, kItem);
        const QList<_PinMuRuKuMingXiRec> lines{receiptLine(6001, kItem, 30, "1.5", "1.5", "2.5", "3"),
                                               receiptLine(6002, kItem, 12, "1.5", "1.5", "2.5", "3.2")};
        QVERIFY(dm->WuPinRuKu_DengJi(kUsd, 800, 3, "普通进货入库", QDateTime(QDate(2026, 1, 5), QTime(8, 0)), lines));
        QCOMPARE(kcsl(*dm, kItem), qint64(42));
        QCOMPARE(rows("G_KC_T1"), 2);
        QCOMPARE(dm->Query("SELECT DJ_SJ FROM G_3MMX WHERE MLSN = 1001").tvalue(0, "DJ_SJ").asDecimal(),
                 Decimal::of("3.2"));
        verifyInvariant();
    }

    void receiptRefusals()
    {
        addItem(*dm, kItem);
        // A receipt needs at least one line, and in the next case a line needs a quantity above
        // zero.
        QVERIFY(!dm->WuPinRuKu_DengJi(kUsd, 800, 3, "普通进货入库", QDateTime::currentDateTime(), {}));
        auto zero = receiptLine(6001, kItem, 0, "1", "1", "1", "1");
        QVERIFY(!dm->WuPinRuKu_DengJi(kUsd, 800, 3, "普通进货入库", QDateTime::currentDateTime(), {zero}));
        // a duplicate batch id rolls the whole receipt back
        auto a = receiptLine(6001, kItem, 5, "1", "1", "1", "1");
        // The first copy of the line is valid and the second has the same id 6001. The header and
        // the first line must disappear too, which the empty G_KC_R1 and the stock of 0 at the end
        // confirm.
        QVERIFY(!dm->WuPinRuKu_DengJi(kUsd, 800, 3, "普通进货入库", QDateTime::currentDateTime(), {a, a}));
        // a batch being received has given nothing yet: its remainder is what it brought
        for (const qint64 left : {qint64(6), qint64(11), qint64(0)}) {
            auto partly = receiptLine(6002, kItem, 10, "1", "1", "1", "1");
            partly.SHENGYUSHULIANG = left;
            // Line a is valid alone, so the refusal can come only from the second line: a
            // remainder of 6, 11 or 0 where 10 were received.
            QVERIFY(!dm->WuPinRuKu_DengJi(kUsd, 800, 3, "普通进货入库", QDateTime::currentDateTime(), {a, partly}));
        }
        QCOMPARE(rows("G_KC_R1"), 0);
        QCOMPARE(kcsl(*dm, kItem), qint64(0));
        verifyInvariant();
    }

    // Every row starts from 100 received and 40 issued, so 60 are left. An accepted correction
    // keeps the 40 issued and gives left = newQty - 40, which must not fall below zero.
    void quantityCorrection_data()
    {
        QTest::addColumn<qint64>("newQty");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("left");
        // 30 would mean that more left the batch than ever came in. The batch keeps its old
        // figures of 100 and 60.
        QTest::newRow("below what was issued") << qint64(30) << false << qint64(100) << qint64(60);
        QTest::newRow("down to above issued") << qint64(50) << true << qint64(50) << qint64(10);
        // The lowest quantity allowed: all that was received has been issued, and the batch stays
        // with a remainder of 0.
        QTest::newRow("down to exactly issued") << qint64(40) << true << qint64(40) << qint64(0);
        QTest::newRow("up") << qint64(120) << true << qint64(120) << qint64(80);
        // Writing the same value is not a correction: the call returns false and leaves no log
        // row.
        QTest::newRow("unchanged") << qint64(100) << false << qint64(100) << qint64(60);
        // Zero is refused as a quantity. Removing a batch is a separate request, made with the
        // boolean argument that batchDeletion sets to true.
        QTest::newRow("zero") << qint64(0) << false << qint64(100) << qint64(60);
    }
    void quantityCorrection()
    {
        QFETCH(qint64, newQty);
        QFETCH(bool, ok);
        QFETCH(qint64, received);
        QFETCH(qint64, left);
        addItem(*dm, kItem);
        addBatch(*dm, 5001, kItem, 100);
        // The 40 units are issued through the real operation, so the batch, the issue lines and
        // the catalogue total agree before the correction starts.
        QVERIFY(issueFrom(5001, 40) > 0);
        QCOMPARE(dm->WuPinRuKu_JiuZhengRuKuMingXiJiLu(kUsd, 900, 5001, false, TValue(newQty), none, none, none, none,
                                                      none, QStringLiteral(" 点错了 ")),
                 ok);
        const fb::DataSet b = dm->Query("SELECT RUKUSHULIANG, SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 5001");
        QCOMPARE(b.value(0, 0).toLongLong(), received);
        QCOMPARE(b.value(0, 1).toLongLong(), left);
        // The catalogue total has to move by the same difference as the batch remainder; they are
        // equal here because the item has only this batch.
        QCOMPARE(kcsl(*dm, kItem), left);
        QCOMPARE(rows("G_KC_R2_A2"), ok ? 1 : 0);
        if (ok) {
            // Columns ending in _1 hold the value before the correction and those ending in _2 the
            // value after it. JJ_2 is NULL because no new price was given.
            const fb::DataSet log = dm->Query("SELECT RUKUSHULIANG_1, RUKUSHULIANG_2, XIUGAIBEIZHUXINXI, JJ_2, "
                                              "CAOZUOYUANSN, RUKUDANJUHAO_1 FROM G_KC_R2_A2");
            QCOMPARE(log.value(0, 0).toLongLong(), qint64(100));
            QCOMPARE(log.value(0, 1).toLongLong(), newQty);
            QCOMPARE(log.value(0, 2).toString(), QStringLiteral(" 点错了 ")); // untrimmed
            QVERIFY(log.isNull(0, 3));
            QCOMPARE(log.value(0, 4).toLongLong(), kUser);
            QCOMPARE(log.value(0, 5).toLongLong(), qint64(900));
        }
        verifyInvariant();
    }

    void otherCorrections()
    {
        addItem(*dm, kItem);
        addBatch(*dm, 5001, kItem, 100);
        addBatch(*dm, 5002, kItem, 10);
        // only the receipt time: the document changes, the batch does not
        const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
        // The receipt time belongs to the document row in G_KC_R1, so a correction of that alone
        // must reach the header and still be logged like a batch change.
        QVERIFY(dm->WuPinRuKu_JiuZhengRuKuMingXiJiLu(kUsd, 900, 5001, false, none, none, none, none, none, TValue(t),
                                                     QString()));
        QCOMPARE(dm->Query("SELECT RUKUSHIJIAN FROM G_KC_R1 WHERE RUKUDANJUHAO = 900").value(0, 0).toDateTime(), t);
        QCOMPARE(rows("G_KC_R2_A2"), 1);
        QCOMPARE(dm->Query("SELECT RUKUSHIJIAN_2 FROM G_KC_R2_A2").value(0, 0).toDateTime(), t);
        // price, batch number and dates
        QVERIFY(dm->WuPinRuKu_JiuZhengRuKuMingXiJiLu(
            kUsd, 900, 5001, false, none, TValue(Decimal::of("0.1")), TValue(QStringLiteral(" B-7 ")),
            TValue(QDateTime(QDate(2025, 1, 1), QTime())), TValue(QDateTime(QDate(2028, 1, 1), QTime())), none, "x"));
        // The batch number comes back without its blanks, and the two date-times come back as
        // plain dates.
        const fb::DataSet b =
            dm->Query("SELECT JJ, CHANPINPIHAO, SHENGCHANRIQI, YOUXIAORIQI FROM G_KC_R2 WHERE MINGXIJILUSN = 5001");
        QCOMPARE(b.tvalue(0, "JJ").asDecimal(), Decimal::of("0.1"));
        QCOMPARE(b.value(0, 1).toString(), QStringLiteral("B-7"));
        QCOMPARE(b.value(0, 2).toDate(), QDate(2025, 1, 1));
        QCOMPARE(b.value(0, 3).toDate(), QDate(2028, 1, 1));
        // a batch that does not exist is not "corrected"
        QVERIFY(!dm->WuPinRuKu_JiuZhengRuKuMingXiJiLu(kUsd, 900, 5999, false, none, TValue(Decimal::of("1")), none,
                                                      none, none, none, QString()));
        // Two log rows for the two accepted corrections; the attempt on batch 5999 has added none.
        QCOMPARE(rows("G_KC_R2_A2"), 2);
        verifyInvariant();
    }

    void batchDeletion()
    {
        addItem(*dm, kItem);
        // The two batches belong to different receipts, 900 and 901, so removing the second one
        // must also remove its receipt while the other receipt stays.
        addBatch(*dm, 5001, kItem, 10, QDate(), 900);
        addBatch(*dm, 5002, kItem, 6, QDate(), 901);
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5002, kItem, QString::fromUtf8(b64list({"A", "B"}))}}));
        const qint64 doc = issueFrom(5002, 1);
        QVERIFY(doc > 0);
        // Refused because 1 of the 6 units is issued: deleting the batch would leave an issue line
        // pointing to nothing. The refused attempt is not logged either.
        QVERIFY(!dm->WuPinRuKu_JiuZhengRuKuMingXiJiLu(kUsd, 901, 5002, true, none, none, none, none, none, none, ""));
        QCOMPARE(rows("G_KC_R2_A2"), 0);
        // Revoking the issue brings the batch back to its full 6, and from then on the same
        // deletion is accepted.
        QVERIFY(dm->WuPinChuKu_CheXiao(kUsd, doc, QString()));
        QVERIFY(dm->WuPinRuKu_JiuZhengRuKuMingXiJiLu(kUsd, 901, 5002, true, none, none, none, none, none, none,
                                                     QStringLiteral("录错")));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R2 WHERE MINGXIJILUSN = 5002"), qint64(0));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANJUHAO = 901"), qint64(0)); // its last batch
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANJUHAO = 900"), qint64(1));
        // The codes A and B captured for the batch go with it; otherwise they would still count as
        // packs in stock.
        QCOMPARE(rows("G_KC_R3"), 0);
        QCOMPARE(kcsl(*dm, kItem), qint64(10));
        // A deletion is logged as a correction to quantity 0, so the log still tells that the
        // batch existed.
        QCOMPARE(count(*dm, "SELECT RUKUSHULIANG_2 FROM G_KC_R2_A2"), qint64(0));
        verifyInvariant();
    }

    // ---- price changes, clearing, maintenance ----

    void priceChange()
    {
        addItem(*dm, kItem);
        // The remark of two blanks is expected back as an empty text. The prices 2.5 and 3.1 are
        // the old and new sale price; the old one is kept as DJ1 and the new one goes into the
        // catalogue.
        _PinMuShouJiaTiaoZhengRec l{7001, kItem, "物品", "g", "盒", Decimal::of("2.5"), Decimal::of("3.1"), "  "};
        QVERIFY(!dm->WuPinShouJiaTiaoZheng_DengJi(kUsd, 810, "调价", {}));
        QVERIFY(dm->WuPinShouJiaTiaoZheng_DengJi(kUsd, 810, QStringLiteral(" 调价 "), {l}));
        QCOMPARE(dm->Query("SELECT DJ_SJ FROM G_3MMX WHERE MLSN = 1001").tvalue(0, "DJ_SJ").asDecimal(),
                 Decimal::of("3.1"));
        const fb::DataSet t = dm->Query("SELECT DJ1, BZXX FROM G_KC_T2");
        QCOMPARE(t.tvalue(0, "DJ1").asDecimal(), Decimal::of("2.5"));
        QCOMPARE(t.value(0, 1).toString(), QString());
        QCOMPARE(dm->Query("SELECT BEIZHUXINXI FROM G_KC_T1").value(0, 0).toString(), QStringLiteral("调价"));
    }

    // Puts rows into receipts, codes, issues, the issue archive and maintenance before clearing,
    // so the check for empty tables has something to prove in each of these areas.
    void clearingStock()
    {
        addItem(*dm, kItem);
        addBatch(*dm, 5001, kItem, 10);
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5001, kItem, QString::fromUtf8(b64list({"A"}))}}));
        const qint64 doc = issueFrom(5001, 2);
        QVERIFY(dm->ZhuiSuMa_ChuKuDengJi(kUsd, {{true, 1, doc, -1, -1, kItem, "A", false}}));
        // Moves the first issue into the archive tables. The issue after it stays live, so
        // archived and current rows are both present when the stock is cleared.
        QVERIFY(dm->WuPinChuKu_CheXiao(kUsd, doc, ""));
        issueFrom(5001, 1);
        QVERIFY(dm->YaoPinYangHu_DengJi(kUsd, 820, {_YaoPinYangHuMingXiRec{7101, "a", "b", "c", "d", "e", "f", "g",
                                                                           "h", Decimal::of("20.5"),
                                                                           Decimal::of("55"), kItem}}));
        // clearing needs right 10061 (rights control is on for a bare operator record)
        TmyUserSecurityData keeper = kUsd;
        // The right is added to a copy, so kUsd stays without it for the other tests.
        keeper.AppendRightItem(10061, {10061, QStringLiteral("库存数据清空"), true});
        QVERIFY(dm->YaoCaiKuCun_QingKong(keeper));
        for (const char *t : {"G_KC_C3", "G_KC_C2", "G_KC_C2T2", "G_KC_C1", "G_KC_C1T2", "G_KC_R3", "G_KC_R2",
                              "G_KC_R2_A2", "G_KC_R1", "G_KC_T2", "G_KC_T1", "G_KC_P1", "G_KC_P2", "G_KC_P3",
                              "G_KCYH_A2", "G_KCYH_A1", "G_KCYH_A2T2", "G_KCYH_A1T2", "G_KC_KFJC"})
            QVERIFY2(rows(QLatin1String(t)) == 0, t);
        QCOMPARE(kcsl(*dm, kItem), qint64(0));
        // Clearing removes movements and batches but not the catalogue: the item stays, with its
        // stock at 0.
        QCOMPARE(rows("G_3MMX"), 1);
    }

    void maintenanceLines()
    {
        // The name has blanks around it to show trimming; the checks on MC expect "a", both in the
        // live line and in the archive.
        const _YaoPinYangHuMingXiRec l1{7101, " a ", "b", "c", "d", "e", "f", "g", "h", Decimal::of("20.5"),
                                        Decimal::of("55"), kItem};
        _YaoPinYangHuMingXiRec l2 = l1;
        l2.MINGXIJILUHAO = 7102;
        QVERIFY(!dm->YaoPinYangHu_DengJi(kUsd, 820, {}));
        QVERIFY(dm->YaoPinYangHu_DengJi(kUsd, 820, {l1, l2}));
        _YaoPinYangHuMingXiRec other = l1;
        other.MINGXIJILUHAO = 7201;
        QVERIFY(dm->YaoPinYangHu_DengJi(kUsd, 821, {other}));
        QVERIFY(!dm->YaoPinYangHu_DengJi(kUsd, 820, {l1})); // number taken
        QCOMPARE(dm->Query("SELECT MC FROM G_KCYH_A2 WHERE MINGXIJILUHAO = 7101").value(0, 0).toString(), "a");
        // removal needs right 10390
        TmyUserSecurityData bare = kUsd;
        bare.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        // Without the right nothing is removed, and the error text has to carry the
        // operator-facing warning for right 10390, not just a general failure.
        QVERIFY(!dm->YaoPinYangHu_ShanChuMingXi(bare, 820, 7101));
        QVERIFY(dm->LastErrorText().contains(bare.NoPermitWarning(10390)));
        TmyUserSecurityData keeper = bare;
        keeper.AppendRightItem(10390, {10390, QStringLiteral("药品养护查询"), true});
        QVERIFY(!dm->YaoPinYangHu_ShanChuMingXi(keeper, 820, 7201)); // a line of another document
        QVERIFY2(dm->YaoPinYangHu_ShanChuMingXi(keeper, 820, 7101), qPrintable(dm->LastErrorText()));
        // One of the two lines is gone and 7102 is left, so the header stays live and is not yet
        // in the archive. It follows only when the last line is removed below.
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KCYH_A1 WHERE YANGHUDANJUHAO = 820"), qint64(1));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KCYH_A1T2"), qint64(0));
        QVERIFY(dm->YaoPinYangHu_ShanChuMingXi(keeper, 820, 7102));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KCYH_A1 WHERE YANGHUDANJUHAO = 820"), qint64(0));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KCYH_A1 WHERE YANGHUDANJUHAO = 821"), qint64(1));
        // both lines and then their header are kept in the archive, with who removed them
        QCOMPARE(count(*dm, QStringLiteral("SELECT COUNT(*) FROM G_KCYH_A2T2 WHERE YANGHUDANJUHAO = 820 AND MC = 'a' "
                                           "AND WENDU = 20.5 AND CHEXIAOZHESN = %1 AND CHEXIAOSHIJIAN IS NOT NULL")
                                .arg(kUsd.UserSN)),
                 qint64(2));
        QCOMPARE(count(*dm, QStringLiteral("SELECT COUNT(*) FROM G_KCYH_A1T2 WHERE YANGHUDANJUHAO = 820 "
                                           "AND CHEXIAOZHESN = %1").arg(kUsd.UserSN)),
                 qint64(1));
    }

    // ---- trace codes ----

    void receiptCodeList_data()
    {
        QTest::addColumn<bool>("removeUsed");
        QTest::addColumn<QStringList>("after"); // code:used:split, sorted
        // The batch starts with A, C and U, of which A and U are used, and is then given A and B.
        // C is unused and not in the new list, so it goes; B is added; A keeps its used flag. U is
        // used but no longer listed, and removeUsed alone decides whether it stays.
        QTest::newRow("used code kept") << false << QStringList{"A:1:0", "B:0:0", "U:1:0"};
        QTest::newRow("used code removed") << true << QStringList{"A:1:0", "B:0:0"};
    }
    void receiptCodeList()
    {
        QFETCH(bool, removeUsed);
        QFETCH(QStringList, after);
        addItem(*dm, kItem);
        addBatch(*dm, 5001, kItem, 10);
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5001, kItem, QString::fromUtf8(b64list({"A", "C", "U"}))}}));
        // The flag is set directly, so the test needs no issue documents to get used codes.
        dm->Execute("UPDATE G_KC_R3 SET SHIFOUSHIYONG = TRUE WHERE ZHUISUMA IN ('A', 'U')");
        // A is listed twice and B once more with blanks. After trimming, the duplicates must fold
        // into one row per code.
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, removeUsed,
                                             {{5001, kItem, QString::fromUtf8(b64list({"A", "B", "A", " B "}))}}));
        const fb::DataSet ds = dm->Query(
            "SELECT ZHUISUMA, SHIFOUSHIYONG, SHIFOUCHAILING FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = 5001 ORDER BY 1");
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << QStringLiteral("%1:%2:%3").arg(ds.value(r, 0).toString()).arg(int(ds.value(r, 1).toBool()))
                       .arg(int(ds.value(r, 2).toBool()));
        QCOMPARE(got, after);
        // an empty list removes the codes not used
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5001, kItem, QString()}}));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R3 WHERE NOT SHIFOUSHIYONG"), qint64(0));
        // a damaged list changes nothing
        QVERIFY(!dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, true, {{5001, kItem, QStringLiteral("QQ==|*not base64*")}}));
        QVERIFY(count(*dm, "SELECT COUNT(*) FROM G_KC_R3") > 0);
        // Withdrawing the capture for a batch removes its codes whether used or not, as A is still
        // marked used here. An empty list of batches is refused.
        QVERIFY(dm->ZhuiSuMa_CheXiaoRuKuDengJi(kUsd, {5001}));
        QCOMPARE(rows("G_KC_R3"), 0);
        QVERIFY(!dm->ZhuiSuMa_CheXiaoRuKuDengJi(kUsd, {}));
    }

    void issuedCodeFlags_data()
    {
        // steps: "i<doc>" issues the code with document <doc>, "r<doc>" revokes that document's codes
        QTest::addColumn<QString>("steps");
        // "used" means that some issue still holds the code, "split" that more than one issue has
        // drawn on the same pack.
        QTest::addColumn<bool>("used");
        QTest::addColumn<bool>("split");
        QTest::newRow("first issue: used") << "i1" << true << false;
        QTest::newRow("second issue: split") << "i1 i2" << true << true;
        // Document 1 still holds the code, so revoking document 2 must not release it. The split
        // flag stays as well and is cleared only when the last issue goes.
        QTest::newRow("one of two revoked: stays") << "i1 i2 r2" << true << true;
        QTest::newRow("both revoked: released") << "i1 i2 r2 r1" << false << false;
        QTest::newRow("only issue revoked: released") << "i1 r1" << false << false;
        // The revocation wipes the history for the flags: the next issue counts as a first one and
        // does not mark the pack as split.
        QTest::newRow("revoke then issue again") << "i1 r1 i2" << true << false;
    }
    void issuedCodeFlags()
    {
        QFETCH(QString, steps);
        QFETCH(bool, used);
        QFETCH(bool, split);
        addItem(*dm, kItem);
        addBatch(*dm, 5001, kItem, 10);
        // captured with stray blanks at both ends: stored trimmed, so issue and revocation find it
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5001, kItem, QString::fromUtf8(b64list({" 8300 1 "}))}}));
        for (const QString &s : steps.split(' ')) {
            // "i2" gives document 2, and the issue line id is made from it as 20, so the two
            // documents never share a line id.
            const qint64 doc = s.mid(1).toLongLong();
            if (s.startsWith('i'))
                QVERIFY(dm->ZhuiSuMa_ChuKuDengJi(kUsd, {{true, doc * 10, doc, -1, -1, kItem, " 8300 1\t", false}}));
            else
                QVERIFY(dm->ZhuiSuMa_CheXiaoChuKuDengJi(kUsd, doc));
        }
        const fb::DataSet ds = dm->Query("SELECT ZHUISUMA, SHIFOUSHIYONG, SHIFOUCHAILING FROM G_KC_R3");
        QCOMPARE(ds.value(0, 0).toString(), QStringLiteral("8300 1"));
        QCOMPARE(ds.value(0, 1).toBool(), used);
        QCOMPARE(ds.value(0, 2).toBool(), split);
    }

    // A pack is in stock once, whoever writes: the operation names the batch that holds the
    // code, the database refuses a second in-stock row written directly, and once the pack is
    // issued the code may be received again; revoking that issue then does not put the pack in
    // stock a second time.
    void codeInStockOnce()
    {
        addItem(*dm, kItem);
        addItem(*dm, 1002);
        addBatch(*dm, 5001, kItem, 10);
        addBatch(*dm, 5002, 1002, 10);
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5001, kItem, QString::fromUtf8(b64list({"C1"}))}}));
        // C2 is free and stands before C1 in the list, yet it must not be stored: one code already
        // in stock refuses the whole call, as the count of 0 for batch 5002 shows.
        QVERIFY(!dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5002, 1002, QString::fromUtf8(b64list({"C2", "C1"}))}}));
        QCOMPARE(dm->LastErrorText(),
                 QStringLiteral("追溯码 C1 已在库存中: 品目 x 批号  (入库明细记录号 5001),一物一码不允许重复入库"));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = 5002"), qint64(0));
        bool refused = false;
        try {
            // Goes past the module's own check on purpose, so only a rule in the database itself
            // can refuse the row. The error is caught here because Execute throws it and the test
            // would otherwise end.
            dm->Execute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA) VALUES (1, 5002, 1002, 'C1')");
        } catch (const fb::Error &) {
            refused = true;
        }
        QVERIFY(refused);

        // Issuing C1 marks the row of batch 5001 as used, which frees the code for the receipt
        // into batch 5002 that follows.
        QVERIFY(dm->ZhuiSuMa_ChuKuDengJi(kUsd, {{true, 10, 1, -1, -1, kItem, "C1", false}}));
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5002, 1002, QString::fromUtf8(b64list({"C1"}))}}));
        QVERIFY(dm->ZhuiSuMa_CheXiaoChuKuDengJi(kUsd, 1));
        // Two rows carry C1 by now. If the revocation cleared the flag on the old row as usual,
        // both would be in stock, so only the row of batch 5002 may be unused.
        const fb::DataSet ds = dm->Query("SELECT RUKU_MINGXIJILUSN FROM G_KC_R3 WHERE ZHUISUMA = 'C1' AND NOT SHIFOUSHIYONG");
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.value(0, 0).toLongLong(), qint64(5002));
    }

    // One document's codes together: a pack issued before is split, one in stock is used, one
    // scanned twice is used and split, one never received leaves only its issue row, and each
    // code text marks the pack of its own item only. Long lists go through in blocks.
    void issuedCodesOfOneDocument_data()
    {
        QTest::addColumn<int>("more"); // further packs in stock issued with them
        QTest::newRow("a few codes") << 0;
        // 70 further codes make the document 77 rows long, which sends it through more than one
        // block; the flags and counts must come out the same as with the short list.
        QTest::newRow("more codes than one statement takes") << 70;
    }
    void issuedCodesOfOneDocument()
    {
        QFETCH(int, more);
        addItem(*dm, kItem);
        addItem(*dm, 1002);
        addBatch(*dm, 5001, kItem, 10);
        addBatch(*dm, 5002, 1002, 10);
        addBatch(*dm, 5003, kItem, 100);
        QStringList extra;
        for (int i = 0; i < more; ++i)
            extra << QStringLiteral("E%1").arg(i);
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5001, kItem, QString::fromUtf8(b64list({"A", "B"}))},
                                                           {5003, kItem, QString::fromUtf8(b64list(QStringList{"C", "D"} + extra))}}));
        // Document 1 takes A and B first, so when document 2 scans them again they count as packs
        // issued before.
        QVERIFY(dm->ZhuiSuMa_ChuKuDengJi(kUsd, {{true, 10, 1, -1, -1, kItem, "A", false},
                                                {true, 10, 1, -1, -1, kItem, "B", false}}));
        // A is in stock again, now as a pack of another item
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5002, 1002, QString::fromUtf8(b64list({"A"}))}}));

        QList<_ZhuiSuMaChuKuMingXiRec> doc;
        // C is scanned once; D twice, the second time with blanks; Z was never received. Only the
        // row for B carries the split mark from the caller, which is stored on the issue row and
        // is separate from the flag worked out for the pack.
        for (const QString &c : QStringList{"A", "B", "C", "D", "Z", " D "} + extra)
            doc.append({true, 20, 2, 30, 3, kItem, c, c == "B"});
        // The same text A, but for item 1002: it must mark the pack in batch 5002 and leave the
        // one in batch 5001 to the scan of item 1001.
        doc.append({true, 21, 2, 31, 3, 1002, "A", false});
        QVERIFY(dm->ZhuiSuMa_ChuKuDengJi(kUsd, doc));

        // The extra codes are left out here and counted separately below, so the expected list is
        // the same for both data rows.
        const fb::DataSet ds = dm->Query("SELECT RUKU_MINGXIJILUSN, ZHUISUMA, SHIFOUSHIYONG, SHIFOUCHAILING FROM G_KC_R3 "
                                         "WHERE ZHUISUMA NOT STARTING WITH 'E' ORDER BY 1, 2");
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << QStringLiteral("%1:%2:%3:%4").arg(ds.value(r, 0).toString(), ds.value(r, 1).toString())
                       .arg(int(ds.value(r, 2).toBool())).arg(int(ds.value(r, 3).toBool()));
        // A and B of batch 5001 are on their second issue and D was scanned twice, so these three
        // are split. C and the A of batch 5002 were taken once and are only used.
        QCOMPARE(got, (QStringList{"5001:A:1:1", "5001:B:1:1", "5002:A:1:0", "5003:C:1:0", "5003:D:1:1"}));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R3 WHERE ZHUISUMA STARTING WITH 'E' AND SHIFOUSHIYONG "
                            "AND NOT SHIFOUCHAILING"),
                 qint64(more));
        // every scanned row recorded once with its own fields, trimmed
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_C3 WHERE CHUKU_DANJUHAO = 2"), qint64(doc.size()));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_C3 WHERE CHUKU_DANJUHAO = 2 AND ZHUISUMA = 'D' AND MLSN = 1001 "
                            "AND CHUKU_MINGXIJILUSN = 20 AND SHOUFEI_MINGXIJILUSN = 30 AND SHOUFEI_DANJUHAO = 3"),
                 qint64(2));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_C3 WHERE CHUKU_DANJUHAO = 2 AND SHIFOUCHAILING"), qint64(1));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_C3 WHERE ZHUISUMA = 'A' AND MLSN = 1002 AND CHUKU_MINGXIJILUSN = 21 "
                            "AND SHOUFEI_MINGXIJILUSN = 31"),
                 qint64(1));
        // revoking the document puts back what it took, and only that
        QVERIFY(dm->ZhuiSuMa_CheXiaoChuKuDengJi(kUsd, 2));
        // C, D and the A of batch 5002 return to stock together with the extra codes, hence 3 +
        // more. A and B of batch 5001 stay used because document 1 still holds them.
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R3 WHERE NOT SHIFOUSHIYONG"), qint64(3 + more));
        QCOMPARE(count(*dm, "SELECT COUNT(*) FROM G_KC_R3 WHERE SHIFOUSHIYONG AND RUKU_MINGXIJILUSN = 5001"), qint64(2));
    }

    // A receipt of several lines: a code another line of the same receipt holds in stock is
    // refused like one of an earlier receipt, naming that line's batch, and nothing is written.
    void codeInStockWithinOneReceipt()
    {
        addItem(*dm, kItem);
        addItem(*dm, 1002);
        addBatch(*dm, 5001, kItem, 10);
        addBatch(*dm, 5002, 1002, 10);
        // The second line lists K2 with a leading blank, so the comparison between lines has to
        // use the trimmed text. K1 and K3 are free, but they are not stored either.
        QVERIFY(!dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5001, kItem, QString::fromUtf8(b64list({"K1", "K2"}))},
                                                            {5002, 1002, QString::fromUtf8(b64list({"K3", " K2"}))}}));
        QCOMPARE(dm->LastErrorText(),
                 QStringLiteral("追溯码 K2 已在库存中: 品目 x 批号  (入库明细记录号 5001),一物一码不允许重复入库"));
        QCOMPARE(rows("G_KC_R3"), 0);
    }

    void codeNeverReceivedIsStillRecorded()
    {
        addItem(*dm, kItem);
        // No G_KC_R3 row exists for the code, so there is no pack to mark. The scan is still kept
        // in G_KC_C3, with the caller's split mark and the -1 for a missing charge document.
        QVERIFY(dm->ZhuiSuMa_ChuKuDengJi(kUsd, {{true, 10, 1, -1, -1, kItem, "Z9", true}}));
        QCOMPARE(rows("G_KC_C3"), 1);
        QCOMPARE(rows("G_KC_R3"), 0);
        const fb::DataSet ds = dm->Query("SELECT SHIFOUCHAILING, SHOUFEI_DANJUHAO, CHUKU_MINGXIJILUSN FROM G_KC_C3");
        QCOMPARE(ds.value(0, 0).toBool(), true);
        QCOMPARE(ds.value(0, 1).toLongLong(), qint64(-1));
        QCOMPARE(ds.value(0, 2).toLongLong(), qint64(10));
        QVERIFY(!dm->ZhuiSuMa_ChuKuDengJi(kUsd, {}));
        // A code of blanks only is empty after trimming and is refused, just like a call without
        // any rows.
        QVERIFY(!dm->ZhuiSuMa_ChuKuDengJi(kUsd, {{true, 10, 1, -1, -1, kItem, "   ", false}}));
    }

private:
    // Captures a code for a batch and issues it in one go. The batch is fixed at 5001, so mlsn
    // must be the item of that batch. It stands outside the private slots because Qt Test would
    // otherwise try to run it as a test.
    void ZhuiSuMa_issue(qint64 doc, qint64 line, qint64 mlsn, const QString &code)
    {
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false,
                                             {{5001, mlsn, QString::fromLatin1(code.toUtf8().toBase64())}}));
        QVERIFY(dm->ZhuiSuMa_ChuKuDengJi(kUsd, {{true, line, doc, -1, -1, mlsn, code, false}}));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDmStock)
#include "tst_dm_stock.moc"
