// "Contains" and "starts with" searches of typed text: a typed %, _, backslash or quote matches
// only itself and never changes the statement, whatever the text's length.
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using F = TzqkFunPack_Text;

// The six rows are inserted once and then only read, so the tests need no order among themselves.
// patterns() checks the built text alone; matchesOnlyAsTyped() runs the same helpers through a
// real query, where a wrong escape shows up as an extra or missing row.
class TestDmLike : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Connected to db, so it is declared after it and destroyed before it.
    std::unique_ptr<TMyDataModule> dm;

    // The condition becomes part of the statement text, while the pattern is bound as T, so the
    // condition has to refer to :T. Sorting fixes the row order that the expected lists are
    // written in.
    QStringList names(const QString &condition, const QString &pattern)
    {
        const fb::DataSet ds =
            dm->Query(QStringLiteral("SELECT MINGCHENG FROM G_GONGHUOSHANG WHERE ") + condition
                          + QStringLiteral(" ORDER BY MINGCHENG"),
                      {{"T", pattern}});
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, 0).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        dm->Execute("DELETE FROM G_GONGHUOSHANG");
        // A1B药业 differs from A_B药业 only at the underscore: an unescaped _ would find both.
        for (const QString &n : {QStringLiteral("50%折扣药业"), QStringLiteral("A_B药业"), QStringLiteral("A1B药业"),
                                 QStringLiteral("路径\\C公司"), QStringLiteral("O'Brien医药"), QStringLiteral("普通药业")})
            dm->Execute("INSERT INTO G_GONGHUOSHANG (MINGCHENG) VALUES (:N)", {{"N", n}});
    }
    void cleanupTestCase()
    {
        dm.reset();
        db.reset();
    }

    void patterns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("startsWith");
        QTest::newRow("plain") << "药业" << "%药业%" << "药业%";
        QTest::newRow("percent") << "50%" << "%50\\%%" << "50\\%%";
        QTest::newRow("underscore") << "A_B" << "%A\\_B%" << "A\\_B%";
        // A lone typed backslash is doubled; left single, it would escape the closing % and the
        // pattern would look for a percent sign.
        QTest::newRow("escape character") << "\\" << "%\\\\%" << "\\\\%";
        QTest::newRow("quote untouched") << "O'B" << "%O'B%" << "O'B%";
        QTest::newRow("empty") << "" << "%%" << "%";
    }
    void patterns()
    {
        QFETCH(QString, text);
        QFETCH(QString, contains);
        QFETCH(QString, startsWith);
        QCOMPARE(F::LikeContainsPattern(text), contains);
        QCOMPARE(F::LikeStartsWithPattern(text), startsWith);
        // The cast gives the parameter its own length; without it Firebird takes the type from the
        // compared column, and longer text would fail instead of finding nothing.
        QCOMPARE(F::LikeCondition("UPPER(A.JSM)", "T"), QStringLiteral("UPPER(A.JSM) LIKE CAST(:T AS VARCHAR(8191)) ESCAPE '\\'"));
    }

    void matchesOnlyAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<QStringList>("startsWith");
        QTest::newRow("percent matches itself") << "%" << QStringList{"50%折扣药业"} << QStringList{};
        QTest::newRow("underscore is no wildcard")
            << "A_B" << QStringList{"A_B药业"} << QStringList{"A_B药业"};
        QTest::newRow("backslash") << "\\C" << QStringList{"路径\\C公司"} << QStringList{};
        QTest::newRow("quote") << "'" << QStringList{"O'Brien医药"} << QStringList{};
        // Expected lists follow the database's sort order: digits, then Latin letters with 1
        // before _, then Chinese.
        QTest::newRow("infix") << "药" << QStringList{"50%折扣药业", "A1B药业", "A_B药业", "O'Brien医药", "普通药业"}
                               << QStringList{};
        QTest::newRow("prefix") << "A" << QStringList{"A1B药业", "A_B药业"} << QStringList{"A1B药业", "A_B药业"};
        QTest::newRow("empty lists everything")
            << "" << QStringList{"50%折扣药业", "A1B药业", "A_B药业", "O'Brien医药", "普通药业", "路径\\C公司"}
            << QStringList{"50%折扣药业", "A1B药业", "A_B药业", "O'Brien医药", "普通药业", "路径\\C公司"};
        // 3000 characters plus the two wildcards make 3002, within the 8191 of the cast, so the
        // query runs and finds nothing.
        QTest::newRow("longer than the column") << QString(3000, QChar(u'药')) << QStringList{} << QStringList{};
        QTest::newRow("SQL text stays a value") << "') OR 1=1 --" << QStringList{} << QStringList{};
    }
    void matchesOnlyAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, startsWith);
        QCOMPARE(names(F::LikeCondition("MINGCHENG", "T"), F::LikeContainsPattern(text)), contains);
        QCOMPARE(names(F::LikeCondition("MINGCHENG", "T"), F::LikeStartsWithPattern(text)), startsWith);
    }
};

QTEST_GUILESS_MAIN(TestDmLike)
#include "tst_dm_like.moc"
