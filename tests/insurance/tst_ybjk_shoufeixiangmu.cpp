// The charge-item query of settled bills: both views on a fixture of a standing, a reversed
// and a cancelled settlement, each condition alone and combined, and a fee detail whose
// institution code is not a catalogue id.
#include "ShouFeiXiangMuFixture.h"
#include "data/UMainDataModule.h"
#include "insurance/UYiBaoShouFeiXiangMuMingXiChaXun.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using Q = TYiBaoShouFeiXiangMuMingXiChaXun;

namespace {

// The distinct values of a column, in row order.
QStringList column(const fb::DataSet &ds, const char *name)
{
    QStringList l;
    for (int r = 0; r < ds.rowCount(); ++r) {
        // Trimmed before the duplicate check, so values that differ only in padding count as one.
        const QString v = ds.value(r, QString::fromLatin1(name)).toString().trimmed();
        if (!l.contains(v))
            l << v;
    }
    return l;
}

} // namespace

// The bills are inserted once and shared by all tests, which works because the tests only query
// them. A test that changed rows would disturb the ones after it.
class TestYbjkShouFeiXiangMu : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db, so it is also destroyed first if cleanupTestCase() does not run; its
    // connection must not outlast the database.
    std::unique_ptr<TMyDataModule> dm;

private slots:
    void initTestCase()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // The global pointer does not own the module, so cleanupTestCase() sets it to null before
        // dm is released.
        SetMyDataModule(dm.get());
        shoufeixiangmufixture::insert(*dm);
    }
    void cleanupTestCase()
    {
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    // An mlsn of -1 and an empty text each mean "no condition". The lists name the distinct
    // settlements expected, the counts the rows: on the 17th, S77 and S80 give 4 uploaded lines,
    // but only S77 has fee details, 2 of them.
    void conditions_data()
    {
        QTest::addColumn<QDate>("dt1");
        QTest::addColumn<QDate>("dt2");
        QTest::addColumn<QString>("certno");
        QTest::addColumn<qint64>("mlsn");
        QTest::addColumn<QString>("insutype");
        QTest::addColumn<QString>("medType");
        QTest::addColumn<QStringList>("local");  // settlements of the uploaded lines
        QTest::addColumn<QStringList>("settled"); // settlements of the fee details
        QTest::addColumn<int>("localRows");
        QTest::addColumn<int>("settledRows");
        const QDate d17(2026, 12, 17), d10(2026, 12, 10);
        const QStringList none;
        QTest::newRow("the day: standing only, last second included")
            << d17 << d17 << "" << qint64(-1) << "" << "" << QStringList{"S77", "S80"} << QStringList{"S77"} << 4
            << 2;
        QTest::newRow("the week") << d10 << d17 << "" << qint64(-1) << "" << ""
                                  << QStringList{"S81", "S77", "S80"} << QStringList{"S77", "S81"} << 6 << 3;
        // A reversed range is not an error and is not swapped; it simply finds nothing.
        QTest::newRow("start after end") << d17 << d10 << "" << qint64(-1) << "" << "" << none << none << 0 << 0;
        // The leading blank and the small x must still find the stored certificate, so the input
        // has to be normalised before the comparison.
        QTest::newRow("certificate, check letter typed small")
            << d10 << d17 << " 43010519800506001x " << qint64(-1) << "" << "" << QStringList{"S81", "S77"}
            << QStringList{"S77", "S81"} << 4 << 3;
        QTest::newRow("certificate with a quote") << d10 << d17 << shoufeixiangmufixture::kQuotedCertNo
                                                  << qint64(-1) << "" << "" << QStringList{"S80"} << none << 2 << 0;
        // The whole text has to be compared as one value. Were it pasted into the statement, the
        // OR part would bring back other people's rows instead of none.
        QTest::newRow("certificate unknown") << d10 << d17 << "430105198005060012' OR '1'='1" << qint64(-1) << ""
                                             << "" << none << none << 0 << 0;
        // the detail with a code that is no catalogue id and the one with "05" drop out
        QTest::newRow("item") << d10 << d17 << "" << qint64(5) << "" << "" << QStringList{"S81", "S77", "S80"}
                              << QStringList{"S77"} << 3 << 1;
        QTest::newRow("insurance type") << d10 << d17 << "" << qint64(-1) << "390" << "" << QStringList{"S80"}
                                        << none << 2 << 0;
        QTest::newRow("medical type") << d10 << d17 << "" << qint64(-1) << "" << "11" << QStringList{"S81", "S77"}
                                      << QStringList{"S77", "S81"} << 4 << 3;
        // Item 6 on the 17th leaves one uploaded line of S77 but no fee detail, so the two views
        // can differ for the same conditions.
        QTest::newRow("all combined") << d17 << d17 << "43010519800506001X" << qint64(6) << "310" << "11"
                                      << QStringList{"S77"} << none << 1 << 0;
        // Differs from a matching set only in the insurance type: S77 is 310, so asking for 390
        // empties both views. Conditions narrow together and are never alternatives.
        QTest::newRow("combined, nothing") << d17 << d17 << "43010519800506001X" << qint64(5) << "390" << "11"
                                           << none << none << 0 << 0;
    }
    void conditions()
    {
        QFETCH(QDate, dt1);
        QFETCH(QDate, dt2);
        QFETCH(QString, certno);
        QFETCH(qint64, mlsn);
        QFETCH(QString, insutype);
        QFETCH(QString, medType);
        QFETCH(QStringList, local);
        QFETCH(QStringList, settled);
        QFETCH(int, localRows);
        QFETCH(int, settledRows);
        Q q(*dm);
        const Q::TiaoJian t{dt1, dt2, certno, mlsn, insutype, medType};
        const fb::DataSet a = q.BenDiMingXi(t);
        QCOMPARE(a.rowCount(), localRows);
        // Sorted on both sides because the local view is not ordered by settlement; the settled
        // list below is compared unsorted, as its order is part of the result.
        QStringList localSet = column(a, "SETL_ID");
        QStringList expectedLocal = local;
        localSet.sort();
        expectedLocal.sort();
        QCOMPARE(localSet, expectedLocal);
        const fb::DataSet b = q.YiBaoDuanMingXi(t);
        QCOMPARE(b.rowCount(), settledRows);
        QCOMPARE(column(b, "SETL_ID"), settled); // in settlement order
    }

    void localViewColumns()
    {
        Q q(*dm);
        // Type 390 leaves only S80, so the two rows are its items 5 and 6.
        const fb::DataSet a = q.BenDiMingXi({QDate(2026, 12, 17), QDate(2026, 12, 17), "", -1, "390", ""});
        QCOMPARE(a.rowCount(), 2);
        // category order: 西药 before 诊疗 as the database collates them, item within it
        QCOMPARE(column(a, "MLSN"), (QStringList{"5", "6"}));
        QCOMPARE(a.value(0, "XJJE").value<Decimal>().toString(2), QStringLiteral("25.50")); // 2 × 12.75
        QCOMPARE(a.value(0, "SCDWDZ").toString(), QStringLiteral("湖南制药厂"));
        QCOMPARE(a.value(0, "YISHENGMINGCHENG").toString(), QStringLiteral("王医生"));
        QCOMPARE(a.value(0, "DEPTNAME").toString(), QStringLiteral("内科"));
        QCOMPARE(a.value(0, "CERTNO").toString(), QString::fromLatin1(shoufeixiangmufixture::kQuotedCertNo));
    }

    // A fee detail whose code matches no catalogue item must stay in the result with its catalogue
    // columns empty. Of the three rows only the one coded exactly "5" gets a maker; "05" is not
    // read as 5.
    void feeDetailWithoutCatalogueId()
    {
        Q q(*dm);
        const fb::DataSet b = q.YiBaoDuanMingXi({QDate(2026, 12, 10), QDate(2026, 12, 17), "", -1, "", ""});
        QCOMPARE(b.rowCount(), 3);
        for (int r = 0; r < b.rowCount(); ++r) {
            const QString codg = b.value(r, "MEDINS_LIST_CODG").toString();
            const QString maker = b.value(r, "SCDWDZ").toString();
            QCOMPARE(maker, codg == QLatin1String("5") ? QStringLiteral("湖南制药厂") : QString());
            // The approval column has to be null for unmatched rows, not merely empty text.
            QCOMPARE(b.value(r, "PZWH").isNull(), codg != QLatin1String("5"));
        }
    }
};

QTEST_GUILESS_MAIN(TestYbjkShouFeiXiangMu)
#include "tst_ybjk_shoufeixiangmu.moc"
