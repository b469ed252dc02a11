// The catalogue file import against a fresh database: how lines, fields, byte-order marks and
// line ends are read, what is stored and cut, which version the registry may move to, and what
// a line that cannot be stored, a short line or a cancel leave behind.
#include "tests/support/SignedIn.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "insurance/UYiBaoMuLu.h"
#include "insurance/UYiBaoMuLuDaoRu.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QtTest>

namespace {

// A catalogue line of `n` fields: the code at `keyPos`, the version at `verPos`, "v<pos>"
// elsewhere; `set` puts further values.
QString line(const TYiBaoMuLu &m, const QString &code, const QString &version, const QMap<int, QString> &set = {})
{
    QStringList f;
    for (int p = 1; p <= m.minFields; ++p)
        f << (p == m.keyPos ? code : p == m.versionPos ? version : QStringLiteral("v%1").arg(p));
    // The extra values are applied last and so override the code, the version or a filler. A
    // position past the end is reached by padding with empty fields: position 18 on a 16-field
    // line adds two fields and then fills the 18th.
    for (auto it = set.cbegin(); it != set.cend(); ++it) {
        while (f.size() < it.key())
            f << QString();
        f[it.key() - 1] = it.value();
    }
    return f.join(u'\t');
}

} // namespace

// Feeds files held in memory to the importer and compares its result record with what the tables
// contain. init() and cleanup() run around each data row too, so every row starts from an empty,
// newly created database and may reuse codes such as A1.
class TestYbjkMuLuDaoRu : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after the database and so destroyed before it, which keeps the order right even if
    // cleanup() did not run.
    std::unique_ptr<TMyDataModule> dm;

    // Wraps the bytes in an open, read-only buffer, since the importer reads from a device. The
    // buffer and its bytes live only until the import returns.
    TYiBaoMuLuDaoRuJieGuo import(const QString &infno, const QByteArray &text,
                                 const TYiBaoMuLuDaoRu::Progress &progress = {})
    {
        QByteArray bytes = text;
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        return TYiBaoMuLuDaoRu::DaoRu(testsupport::signedIn(1), *YiBaoMuLu(infno), buf, progress);
    }
    int count(const QString &table) { return dm->Query("SELECT COUNT(*) FROM " + table).value(0, 0).toInt(); }
    QString field(const QString &table, const QString &code, const QString &col)
    {
        const fb::DataSet ds = dm->Query("SELECT " + col + " FROM " + table + " WHERE MED_LIST_CODG = :C", {{"C", code}});
        return ds.rowCount() ? (ds.isNull(0, 0) ? QStringLiteral("<NULL>") : ds.value(0, 0).toString()) : "<none>";
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // The module is made globally reachable only once it is connected.
        SetMyDataModule(dm.get());
    }
    void cleanup()
    {
        // Taken down in reverse: the global pointer first, so that it never refers to a destroyed
        // module, then the module with its connection, then the database.
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void descriptionsMatchTheTables()
    {
        QCOMPARE(YiBaoMuLuBiao().size(), 15);
        for (const TYiBaoMuLu &m : YiBaoMuLuBiao()) {
            // every column the import writes and the list reads exists
            dm->Query(m.listSql());
            // The code goes to MED_LIST_CODG and not to a numbered column, hence the minus one.
            // For 1305, with 16 fields, that leaves 15 numbered columns plus its extra ones.
            QCOMPARE(dm->Query("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                               "AND RDB$FIELD_NAME STARTING WITH 'F'", {{"T", m.table}}).value(0, 0).toInt(),
                     m.minFields - 1 + int(m.extraColumns.size()));
        }
        QCOMPARE(YiBaoMuLu("1305")->startVersion(), QStringLiteral("V0000"));
        QCOMPARE(YiBaoMuLu("1306")->startVersion(), QStringLiteral("0"));
        // 1304 is a query and has no catalogue description, so the lookup gives null.
        QVERIFY(!YiBaoMuLu("1304"));
    }

    // Each case: the catalogue, the file, then what is stored and answered.
    void importTable_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("maxVersion");
        QTest::addColumn<QStringList>("checks"); // "code|column|expected"
        QTest::addColumn<QString>("problem");    // a piece of the problem text; empty: clean

        const TYiBaoMuLu &m05 = *YiBaoMuLu("1305");
        const TYiBaoMuLu &m01 = *YiBaoMuLu("1301");
        const TYiBaoMuLu &m20 = *YiBaoMuLu("1320");
        const TYiBaoMuLu &m21 = *YiBaoMuLu("1321");
        auto u = [](const QString &s) { return s.toUtf8(); };
        QString l15 = line(m05, "A1", "V1");
        // Removes everything from the last TAB on, which drops the 16th field and its separator.
        // In 1305 that field is the version.
        l15.chop(l15.size() - l15.lastIndexOf(u'\t')); // 15 fields

        // The TAB put back opens a 16th field that is empty. The line is long enough to be stored,
        // but its version is empty, so no highest version is reported.
        QTest::newRow("trailing TAB makes the 16th field") << "1305" << u(l15 + "\t\n") << 1 << QString()
                                                           << QStringList{"A1|F016|"} << QString();
        // The expected value is an empty text; a null would read "<NULL>" and fail.
        QTest::newRow("two TABs give an empty text")
            << "1305" << u(line(m05, "A1", "V1", {{4, ""}}) + "\n") << 1 << "V1" << QStringList{"A1|F004|"} << QString();
        // Had the byte-order mark stayed on the first code, looking up A1 would find nothing. The
        // line holding only a blank and a TAB is skipped as blank and not reported as too short.
        QTest::newRow("blank lines, BOM, CR only")
            << "1305" << QByteArray("\xEF\xBB\xBF") + u(line(m05, "A1", "V1") + "\r \t\r\r" + line(m05, "A2", "V2") + "\r")
            << 2 << "V2" << QStringList{"A1|F002|v2", "A2|F016|V2"} << QString();
        // The higher version stands on the first line, so the highest one must be answered and not
        // the last one read.
        QTest::newRow("CRLF and no end of line at the end")
            << "1305" << u(line(m05, "A1", "V3") + "\r\n" + line(m05, "A2", "V2")) << 2 << "V3"
            << QStringList{"A2|MED_LIST_CODG|A2"} << QString();
        // As text "V10" sorts before "V2", because "1" comes before "2".
        QTest::newRow("versions compare as text") << "1305" << u(line(m05, "A1", "V10") + "\n" + line(m05, "A2", "V2"))
                                                  << 2 << "V2" << QStringList{} << QString();
        // The control character after the x goes together with the blanks. Field 18 lies beyond
        // the 16 that 1305 defines and is dropped without a problem being reported.
        QTest::newRow("values trimmed, more fields ignored")
            << "1305" << u(line(m05, " A1 ", "V1", {{2, "  x\x01 "}, {18, "extra"}})) << 1 << "V1"
            << QStringList{"A1|F002|x"} << QString();
        // A1 and A2 are stored before the short line stops the import, and A3 behind it is never
        // reached. Blank lines do not count, so the short line is number 3 although it stands
        // fourth in the file. The version stays empty, so it gives no ground to move on past the
        // unread rest.
        QTest::newRow("short line after good ones")
            << "1305" << u(line(m05, "A1", "V1") + "\n\n" + line(m05, "A2", "V2") + "\n" + l15 + "\n" + line(m05, "A3", "V3"))
            << 2 << QString() << QStringList{"A2|F002|v2", "A3|F002|<none>"}
            << "1305 交易下载的文件经TAB分割后不是规定的 16 列(解析得到15列)，解析失败。发生错误的第 3 行原文:\r\n" + l15;
        QTest::newRow("short first line") << "1305" << u(l15) << 0 << QString() << QStringList{} << "(解析得到15列)";
        // Both fields carry 150 characters: field 40 is cut to 100 while field 34 keeps its full
        // length, so the cut depends on the column.
        QTest::newRow("field over 100 characters is cut in 1301")
            << "1301" << u(line(m01, "X1", "9", {{40, QString(150, u'药')}, {34, QString(150, u'长')}})) << 1 << "9"
            << QStringList{"X1|F040|" + QString(100, u'药'), "X1|F034|" + QString(150, u'长'), "X1|F093|<NULL>"}
            << QString();
        // A2 fails, yet A3 and A4 are still stored, which gives three rows. The answered version
        // is V3 and not V7: it stays below the failed V5, so a later download that continues after
        // V3 asks for the missing row again.
        QTest::newRow("field too long for its column is not stored")
            << "1305"
            << u(line(m05, "A1", "V1") + "\n" + line(m05, "A2", "V5", {{2, QString(250, u'x')}}) + "\n"
                 + line(m05, "A3", "V3") + "\n" + line(m05, "A4", "V7"))
            << 3 << "V3" << QStringList{"A2|F002|<none>", "A4|F002|v2"} << "有 1 行无法保存到数据库(未计入导入条数)。第一行是第 2 行";
        // With the code in second place, the first field is an ordinary value and must land in
        // F001.
        QTest::newRow("1320 code in field 2") << "1320" << u(line(m20, "K1", "7", {{1, "first"}})) << 1 << "7"
                                              << QStringList{"K1|F001|first"} << QString();
        QTest::newRow("1321 code in field 3") << "1321" << u(line(m21, "S1", "7")) << 1 << "7"
                                              << QStringList{"S1|F002|v2", "S1|F001|v1"} << QString();
        QTest::newRow("empty file") << "1306" << QByteArray() << 0 << QString() << QStringList{} << QString();
        QTest::newRow("blank lines only") << "1306" << QByteArray("\r\n \n\t\r\n") << 0 << QString() << QStringList{}
                                          << QString();
    }
    // Runs one file through the importer and compares the result record first, then the single
    // fields, then the row count of the table.
    void importTable()
    {
        QFETCH(QString, infno);
        QFETCH(QByteArray, file);
        const TYiBaoMuLuDaoRuJieGuo r = import(infno, file);
        QFETCH(QString, problem);
        // An empty piece would be contained in any text, so the rows without a problem are checked
        // through clean() instead.
        if (problem.isEmpty())
            QVERIFY2(r.clean(), qPrintable(r.problemText(infno)));
        else
            QVERIFY2(r.problemText(infno).contains(problem), qPrintable(r.problemText(infno)));
        QTEST(r.rows, "rows");
        QTEST(r.maxVersion, "maxVersion");
        QFETCH(QStringList, checks);
        const QString table = YiBaoMuLu(infno)->table;
        for (const QString &c : checks) {
            // The split keeps an empty last part, so "A1|F016|" asks for an empty text in F016.
            const QStringList p = c.split(u'|');
            QCOMPARE(field(table, p[0], p[1]), p[2]);
        }
        // Holds because each test row starts with an empty table and uses a code once per file.
        QCOMPARE(count(table), r.rows);
        // the shared connection was never part of it
        QVERIFY(!dm->FDConnection_MainFireBird().inTransaction());
    }

    void reimportUpdates()
    {
        const TYiBaoMuLu &m = *YiBaoMuLu("1306");
        QCOMPARE(import("1306", (line(m, "H1", "1") + "\n" + line(m, "H2", "1")).toUtf8()).rows, 2);
        const QString before = field(m.table, "H1", "MINGXIJILUSN");
        // H1 comes again with a higher version and a new name, H2 is left out. The table must
        // still hold two rows: H1 is replaced and H2 is not removed for being absent.
        const TYiBaoMuLuDaoRuJieGuo r = import("1306", line(m, "H1", "2", {{2, "新名称"}}).toUtf8());
        QCOMPARE(r.rows, 1);
        QCOMPARE(r.maxVersion, QStringLiteral("2"));
        QCOMPARE(count(m.table), 2);
        QCOMPARE(field(m.table, "H1", "F002"), QStringLiteral("新名称"));
        QCOMPARE(field(m.table, "H1", "F071"), QStringLiteral("2"));
        // The replaced row carries a new record number, so nothing may rely on that number to find
        // a catalogue entry across imports.
        QVERIFY(field(m.table, "H1", "MINGXIJILUSN") != before);
    }

    void progressAndCancel()
    {
        const TYiBaoMuLu &m = *YiBaoMuLu("1313");
        QByteArray text;
        for (int i = 0; i < 2500; ++i)
            text += (line(m, QStringLiteral("T%1").arg(i), "1") + "\n").toUtf8();
        QList<int> seen;
        TYiBaoMuLuDaoRuJieGuo r = import("1313", text, [&](int n) { seen << n; return true; });
        // Progress is reported after each full thousand; the remaining 500 lines cause no further
        // call.
        QCOMPARE(seen, (QList<int>{1000, 2000}));
        QCOMPARE(r.rows, 2500);
        // The rows of the first import are removed, so that the zero count below speaks only for
        // the cancelled one.
        dm->Execute("DELETE FROM G_BA01_B1313");
        // a cancel keeps nothing of the file
        r = import("1313", text, [&](int n) { return n < 2000; });
        QVERIFY(r.cancelled);
        QCOMPARE(r.rows, 0);
        QVERIFY(r.maxVersion.isEmpty());
        QCOMPARE(count(m.table), 0);
    }

    void zippedFirstEntryAsStream()
    {
        const TYiBaoMuLu &m = *YiBaoMuLu("1309");
        QByteArray zipped, text = (line(m, "M1", "3") + "\n" + line(m, "M2", "4")).toUtf8();
        QBuffer zb(&zipped), tb(&text);
        // Opened for reading and writing, because adding the second entry means working on an
        // archive that already exists.
        zb.open(QIODevice::ReadWrite);
        tb.open(QIODevice::ReadOnly);
        QString e;
        QVERIFY(TzqkFunPack::ZipSingleIntoStream(&zb, &tb, "first.txt", e));
        QByteArray other = "not catalogue";
        QBuffer ob(&other);
        ob.open(QIODevice::ReadOnly);
        // The second entry is no catalogue. Reading on into it would add a line that is too short,
        // so the clean result with two rows shows that only the first entry was used.
        QVERIFY(TzqkFunPack::ZipSingleIntoStream(&zb, &ob, "second.txt", e));
        // The second argument caps the unpacked size in bytes; 1 << 20 is 1,048,576, far above
        // what these two lines need.
        TZipDiYiGeWenJian entry(zipped, 1 << 20);
        QVERIFY2(entry.open(e), qPrintable(e));
        const TYiBaoMuLuDaoRuJieGuo r = TYiBaoMuLuDaoRu::DaoRu(testsupport::signedIn(1), m, entry);
        QVERIFY(r.clean());
        QCOMPARE(r.rows, 2);
        QCOMPARE(r.maxVersion, QStringLiteral("4"));
        // the unpacked size is capped: the import then keeps nothing
        TZipDiYiGeWenJian small(zipped, 10);
        QVERIFY(small.open(e));
        dm->Execute("DELETE FROM G_BA01_B1309");
        const TYiBaoMuLuDaoRuJieGuo capped = TYiBaoMuLuDaoRu::DaoRu(testsupport::signedIn(1), m, small);
        QVERIFY(capped.error.contains(QStringLiteral("超过10字节")));
        QCOMPARE(count(m.table), 0);
        // not an archive
        TZipDiYiGeWenJian bad(QByteArray("{\"infcode\":-1}"), 100);
        QVERIFY(!bad.open(e));
        QCOMPARE(e, QStringLiteral("数据不是有效的Zip数据格式，无法解压缩"));
    }
};

// The importer is tested without a window, so the program runs without a graphical application
// object.
QTEST_GUILESS_MAIN(TestYbjkMuLuDaoRu)
#include "tst_ybjk_mulu_daoru.moc"
