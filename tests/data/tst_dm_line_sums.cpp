// The kept sums of the charge and issue lines, per day and per month, through every kind of write
// the lines and their bills and documents see, whoever writes them (here plain statements, as
// a correction or an import would): added, removed, changed, moved to another day, month,
// item or type, values gone. And the ranges read from them (whole months from the month rows,
// the ends from the days) sum what the lines of the range sum.
#include "data/LineSums.h"
#include "tests/data/LineSumsCheck.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {

// Two months' bills and issue documents, days at both sides of the month's turn: names, prices
// and quantities that differ between lines of an item, a line without an item, values left empty.
const char *const kBase[] = {
    "INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN) VALUES (1, '2026-10-30 10:00:00')",
    "INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN) VALUES (2, '2026-10-31 23:59:59')",
    "INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN) VALUES (3, '2026-11-01 00:00:00')",
    "INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN) VALUES (4, '2026-11-15 09:00:00')",
    "INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K2) "
    "VALUES (11, 1, 1, '阿莫西林', '0.25g', '盒', 2, 3.50)",
    "INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K2) "
    "VALUES (12, 1, 2, '棉签', '50支', '包', 1, 1.00)",
    "INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K2) "
    "VALUES (21, 2, 1, '阿莫西林胶囊', '0.25g', '盒', 1, 3.20)",
    "INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, SL, DJ_K2) VALUES (22, 2, NULL, '挂号费', 1, NULL)",
    "INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K2) "
    "VALUES (31, 3, 1, '阿莫西林', '0.25g', '盒', 3, 3.50)",
    "INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K2) "
    "VALUES (41, 4, 2, '棉签', '50支', '包', NULL, 1.00)",
    "INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (1, '2026-10-30 10:00:00', '前台划价销售')",
    "INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (2, '2026-10-31 23:59:59', '实物报损')",
    "INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (3, '2026-11-01 00:00:00', '前台划价销售')",
    "INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (4, '2026-11-20 08:00:00', NULL)",
    "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, SJ, JJ) "
    "VALUES (11, 1, 1, '阿莫西林', '0.25g', '盒', 2, 3.50, 2.00)",
    "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, SJ, JJ) "
    "VALUES (12, 1, 1, '阿莫西林', '0.25g', '盒', 1, 4.00, 2.00)",
    "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, SJ, JJ) "
    "VALUES (21, 2, 1, '阿莫西林', '0.25g', '盒', 1, 3.00, 2.00)",
    "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, SJ, JJ) "
    "VALUES (31, 3, 2, '棉签', '50支', '包', 1, 1.00, 0.50)",
    "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, SJ, JJ) "
    "VALUES (32, 3, 1, '阿莫西林胶囊', '0.25g', '盒', 2, 3.50, 2.00)",
    "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, SJ, JJ) "
    "VALUES (41, 4, 1, '阿莫西林', '0.25g', '盒', 1, NULL, 2.00)",
};

// Serves the COUNT queries here and the difference queries of checkEqual(), where 0 means no
// difference. A null would also convert to 0, so a query passed in should return a count.
qint64 count(fb::Connection &c, const QString &sql, const fb::Params &p = {})
{
    return c.query(sql, p).value(0, 0).toLongLong();
}

} // namespace

// Each test starts from a new database filled with kBase and never updates the kept sums itself.
// keptThroughEveryWrite() checks the stored sums after plain writes to the bills, documents and
// lines; rangesSumAsTheLines() compares what linesums::over() reads for a span of days with the
// same sums taken straight from the lines.
class TestDmLineSums : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<fb::Connection> c;

    // Each query in kDifferences must give 0. A failed QCOMPARE returns from this helper only, so
    // the caller still goes on to its own checks of the month rows.
    void checkEqual()
    {
        for (const char *check : linesumcheck::kDifferences)
            QCOMPARE(count(*c, QString::fromUtf8(check)), qint64(0));
    }

private slots:
    // QtTest runs this before every data row, so no row sees the writes of another.
    // keptThroughEveryWrite() also calls it directly for its second pass.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        c = db->connect();
        for (const char *sql : kBase)
            c->execute(QString::fromUtf8(sql));
    }
    void cleanup()
    {
        c.reset();
        db.reset();
    }

    void keptThroughEveryWrite_data()
    {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<int>("chargeMonths"); // the month rows left
        QTest::addColumn<int>("issueMonths");
        // A charge month row stands for one month and item, a null item being one of its own:
        // October has items 1, 2 and null, November 1 and 2, which makes 5. Issue rows are split
        // by document type as well: October has item 1 under two types, November items 1 and 2 of
        // one type and item 1 without a type, again 5.
        QTest::newRow("as written") << QStringList() << 5 << 5;
        QTest::newRow("lines added, wider prices and names")
            << QStringList{"INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K2) "
                           "VALUES (13, 1, 1, '阿莫西林颗粒', '0.125g', '袋', 1, 3.60)",
                           "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, SL, SJ, JJ) "
                           "VALUES (13, 1, 1, '阿莫西林', 1, 4.50, 2.00)",
                           "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, SL, SJ, JJ) "
                           "VALUES (14, 1, 1, '阿莫西林', 1, 2.00, 2.00)"}
            << 5 << 5;
        QTest::newRow("the dearest and the largest-named lines removed")
            << QStringList{"DELETE FROM G_KC_C2 WHERE MINGXIJILUSN IN (12, 32)", "DELETE FROM G_AE23_A2 WHERE MINGXIJILUSN = 21"}
            << 5 << 4;
        QTest::newRow("prices and quantities changed")
            << QStringList{"UPDATE G_KC_C2 SET SJ = 1.00 WHERE MINGXIJILUSN = 12",
                           "UPDATE G_AE23_A2 SET SL = 7, DJ_K2 = 0.10 WHERE MINGXIJILUSN = 11",
                           "UPDATE G_AE23_A2 SET MC = '阿莫' WHERE MINGXIJILUSN = 21"}
            << 5 << 5;
        QTest::newRow("values gone")
            << QStringList{"UPDATE G_AE23_A2 SET SL = NULL, DJ_K2 = NULL WHERE MINGXIJILUSN IN (11, 21, 31)",
                           "UPDATE G_KC_C2 SET SJ = NULL, MC = NULL WHERE MLSN = 1",
                           "UPDATE G_KC_C2 SET JJ = NULL WHERE MINGXIJILUSN = 31"}
            << 5 << 5;
        // Bill 2 takes item 1 and the null item to November, bill 4 brings item 2 to October: two
        // charge rows are left in each month. For issues, October keeps only document 2, and
        // document 1 joins item 1 of its type in November, which leaves 1 + 3.
        QTest::newRow("bills and documents moved to the other month")
            << QStringList{"UPDATE G_AE23_A1 SET SHOUFEISHIJIAN = '2026-11-02 09:00:00' WHERE SHOUFEIDANJUHAO = 2",
                           "UPDATE G_AE23_A1 SET SHOUFEISHIJIAN = '2026-10-01 09:00:00' WHERE SHOUFEIDANJUHAO = 4",
                           "UPDATE G_KC_C1 SET HUAJIASHIJIAN = '2026-11-30 23:00:00' WHERE CHUKUDANJUHAO = 1"}
            << 4 << 4;
        QTest::newRow("a line to another item, a document to another type")
            << QStringList{"UPDATE G_AE23_A2 SET MLSN = 2 WHERE MINGXIJILUSN = 31",
                           "UPDATE G_KC_C1 SET CHUKUDANLEIXING = '前台划价销售' WHERE CHUKUDANJUHAO = 2",
                           "UPDATE G_KC_C2 SET MLSN = 2 WHERE MINGXIJILUSN = 41"}
            << 4 << 4;
        // Three ways to go: lines before their bill, a bill or document deleted while its lines
        // still exist, and lines gone with the document left. Only October's 3 charge and 2 issue
        // rows remain.
        QTest::newRow("bills and documents revoked whole")
            << QStringList{"DELETE FROM G_AE23_A2 WHERE SHOUFEIDANJUHAO = 3", "DELETE FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 3",
                           "DELETE FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 4",
                           "DELETE FROM G_KC_C1 WHERE CHUKUDANJUHAO = 3", "DELETE FROM G_KC_C2 WHERE CHUKUDANJUHAO = 4"}
            << 3 << 2;
        // A line has no day until its bill or document exists, so it can enter the sums only with
        // the later insert; each side gains one September row.
        QTest::newRow("lines written before their bill and document")
            << QStringList{"INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, SL, DJ_K2) "
                           "VALUES (51, 5, 3, '体温计', 1, 8.00)",
                           "INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN) VALUES (5, '2026-09-30 12:00:00')",
                           "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, SL, SJ, JJ) "
                           "VALUES (51, 5, 3, '体温计', 1, 8.00, 5.00)",
                           "INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) "
                           "VALUES (5, '2026-09-30 12:00:00', '前台划价销售')"}
            << 6 << 6;
        // Empty groups must not stay behind as rows of zeros.
        QTest::newRow("every line removed")
            << QStringList{"DELETE FROM G_AE23_A2", "DELETE FROM G_KC_C2"} << 0 << 0;
    }
    void keptThroughEveryWrite()
    {
        QFETCH(QStringList, writes);
        QFETCH(int, chargeMonths);
        QFETCH(int, issueMonths);
        // all of a case in one transaction, as an operation writes, and each on its own
        for (const bool together : {true, false}) {
            // The first pass uses the database from init(); the second needs a new one, since the
            // same writes would otherwise land on rows already changed.
            if (!together) {
                cleanup();
                init();
            }
            if (together)
                c->startTransaction();
            for (const QString &sql : writes)
                c->execute(sql);
            if (together)
                c->commit();
            checkEqual();
            QCOMPARE(count(*c, QStringLiteral("SELECT COUNT(*) FROM G_AE23_YUE_MX")), qint64(chargeMonths));
            QCOMPARE(count(*c, QStringLiteral("SELECT COUNT(*) FROM G_KC_C2_YUE_MX")), qint64(issueMonths));
        }
    }

    // What the ranges read from the kept sums add up to, against the lines of the same days.
    void rangesSumAsTheLines_data()
    {
        QTest::addColumn<QDate>("from"); // invalid: from the first day kept
        QTest::addColumn<QDate>("to");
        const auto d = [](int m, int day) { return QDate(2026, m, day); };
        QTest::newRow("one day") << d(10, 31) << d(10, 31);
        QTest::newRow("the month's turn") << d(10, 30) << d(11, 1);
        QTest::newRow("a whole month") << d(11, 1) << d(11, 30);
        QTest::newRow("two whole months") << d(10, 1) << d(11, 30);
        // October 15 to 31 and December 1 to 5 come from the day rows, November from its month
        // rows.
        QTest::newRow("a whole month with days on both sides") << d(10, 15) << d(12, 5);
        QTest::newRow("from a month's first day") << d(11, 1) << d(11, 15);
        QTest::newRow("to a month's last day") << d(10, 31) << d(11, 30);
        QTest::newRow("a year across the new year") << QDate(2025, 12, 20) << d(12, 19);
        // With no rows COUNT(*) gives 0 but SUM gives null, hence the COALESCE around the first
        // sum in the queries below.
        QTest::newRow("nothing: the end before the start") << d(11, 2) << d(11, 1);
        QTest::newRow("from the first day kept to a month's last") << QDate() << d(10, 31);
        QTest::newRow("from the first day kept into a month") << QDate() << d(11, 15);
    }
    void rangesSumAsTheLines()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        fb::Params p{{"T", to}};
        // F is bound only when the statement names it; without a start, f is empty and neither
        // query contains :F.
        if (from.isValid())
            p.insert(QStringLiteral("F"), from);
        const QString f = from.isValid() ? QStringLiteral("CAST(:F AS DATE)") : QString();
        const QString t = QStringLiteral("CAST(:T AS DATE)");
        // the lines' own days, by their time
        const auto range = [&](const char *column) {
            // Half-open, so the whole last day counts whatever the time: up to October 31 includes
            // bill 2 at 23:59:59 but not bill 3 at midnight of November 1.
            return QStringLiteral("%1 >= %2 AND %1 < DATEADD(1 DAY TO CAST(:T AS DATE))")
                .arg(QLatin1String(column), from.isValid() ? f : QStringLiteral("DATE '1900-01-01'"));
        };
        const auto texts = [&](const QString &sql, const fb::Params &values) {
            const fb::DataSet ds = c->query(sql, values);
            QStringList v;
            for (int i = 0; i < ds.fieldCount(); ++i)
                v << ds.value(0, i).toString();
            return v.join(QLatin1Char(' '));
        };
        QCOMPARE(texts(QStringLiteral("SELECT COALESCE(SUM(B.KDCS), 0), SUM(B.SL), SUM(B.HJJE), MAX(B.MC_MAX) FROM ") +
                           linesums::over(linesums::kCharges, QStringLiteral("B.KDCS, B.SL, B.HJJE, B.MC_MAX"), f, t),
                       p),
                 texts(QStringLiteral("SELECT COUNT(*), SUM(B.SL), SUM(B.DJ_K2 * B.SL), MAX(B.MC) FROM G_AE23_A1 A "
                                      "JOIN G_AE23_A2 B ON B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO WHERE ") +
                           range("A.SHOUFEISHIJIAN"),
                       p));
        // one item, its condition in every part
        fb::Params item = p;
        item.insert(QStringLiteral("M"), 1);
        QCOMPARE(texts(QStringLiteral("SELECT COALESCE(SUM(B.HANGSHU), 0), SUM(B.SL), MIN(B.SJ_MIN), MAX(B.SJ_MAX), "
                                      "SUM(B.SJJE) FROM ") +
                           linesums::over(linesums::kIssues, QStringLiteral("B.HANGSHU, B.SL, B.SJ_MIN, B.SJ_MAX, B.SJJE"),
                                          f, t, QStringLiteral(" AND B.MLSN = :M")),
                       item),
                 texts(QStringLiteral("SELECT COUNT(*), SUM(B.SL), MIN(B.SJ), MAX(B.SJ), SUM(B.SL * B.SJ) FROM G_KC_C1 A "
                                      "JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO WHERE B.MLSN = :M "
                                      "AND ") +
                           range("A.HUAJIASHIJIAN"),
                       item));
    }
};

QTEST_GUILESS_MAIN(TestDmLineSums)
#include "tst_dm_line_sums.moc"
