// The patient and family queries: the name search (the same rows as a plain "name contains"
// over every active patient, the text taken as data), fetching as the grid scrolls, the
// header-click sort in the database, ages, and the family search (name contains, family
// number exact) with sealed or missing members left out.
#include "registers/UBingRenJiChuXinXiChaXunFrm.h"
#include "core/UzqkFunPack_Text.h"
#include "tests/registers/ChaXunFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// Checks the patient query and the family query both as bare data calls and through their windows.
// init() seeds seven patients for every test, one of them locked, while families are added only by
// the tests that need them. ids() reduces a result to its keys: sorted where only membership
// matters, in row order where the database sort is under test. The window tests drive buttons,
// keys and the header-click method, then read ShuJu() or the model.
class TestBingRenChaXun : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    QList<qint64> ids(const fb::DataSet &ds, const char *field = "AAC001", bool sorted = true)
    {
        QList<qint64> out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, QLatin1String(field)).toLongLong();
        // Pass sorted = false to check the row order; the default hides it.
        if (sorted)
            std::sort(out.begin(), out.end());
        return out;
    }
    fb::DataSet patients(const QString &typed)
    {
        fb::Params p;
        // Sql() has to run before dbQuery(), because p is handed on with the text that Sql()
        // returned.
        const QString sql = TBingRenJiChuXinXiChaXunLei::Sql(typed, QString(), false, p);
        return dbQuery(sql, p);
    }
    void family(qint64 sn, const QString &number, const QList<qint64> &members)
    {
        // An empty members list leaves a family row with no G_JT_A2 rows, which is itself a case
        // under test.
        dbExecute("INSERT INTO G_JT_A1 (JIATINGSN, JIATINGBIANHAO) VALUES (:S, :B)", {{"S", sn}, {"B", number}});
        for (qint64 m : members)
            dbExecute("INSERT INTO G_JT_A2 (JIATINGSN, BINGRENSN) VALUES (:S, :M)", {{"S", sn}, {"M", m}});
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openProgram();
        const QDate born(1980, 5, 6);
        patient(1, QStringLiteral("张三"), born);
        patient(2, QStringLiteral("李四"), born);
        patient(3, QStringLiteral("张三丰"), born);
        patient(4, QStringLiteral("王%五"), born);
        patient(5, QStringLiteral("O'Brien"), born);
        patient(6, QStringLiteral("张三三"), born);
        // Holds 张三 in the middle of the name, and is born today so that the window can be checked
        // for age 0.
        patient(7, QStringLiteral("欧阳张三"), QDate::currentDate());
        // Patient 6 is locked after being inserted. The name 张三三 would match 张三, so its absence
        // from the expected lists proves the lock is respected.
        dbExecute("UPDATE G_JCXXB SET ISLOCKED = TRUE WHERE AAC001 = 6");
    }
    void cleanup() { closeProgram(); }

    void nameSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("empty box: every active patient") << "" << QList<qint64>{1, 2, 3, 4, 5, 7};
        QTest::newRow("start and middle of names") << "张三" << QList<qint64>{1, 3, 7};
        QTest::newRow("inside a name only") << "三丰" << QList<qint64>{3};
        QTest::newRow("trimmed") << "  李  " << QList<qint64>{2};
        QTest::newRow("percent is data") << "%" << QList<qint64>{4};
        QTest::newRow("quote is data") << "'B" << QList<qint64>{5};
        QTest::newRow("command word alone lists all") << "Select" << QList<qint64>{1, 2, 3, 4, 5, 7};
        // 101 characters must give an empty result, not a database error.
        QTest::newRow("longer than any name") << QString(101, QChar(u'张')) << QList<qint64>{};
        QTest::newRow("no such name") << "赵" << QList<qint64>{};
    }
    void nameSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ids(patients(typed)), expected);
        // the same rows as the plain contains query over every name
        const QString text = TzqkFunPack_Text::CleanSearchText(typed);
        // The reference query cleans the text the same way and binds one contains pattern to P. If
        // Sql() finds names by another route, it still has to return this same set.
        const fb::DataSet plain = dbQuery(
            "SELECT AAC001 FROM G_JCXXB WHERE NOT ISLOCKED AND " + TzqkFunPack_Text::LikeCondition("AAC003", "P"),
            {{"P", TzqkFunPack_Text::LikeContainsPattern(text)}});
        QCOMPARE(ids(plain), expected);
    }

    void familySearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("members");
        // Patient 6 is locked, 99 has no patient record and family AB has no members, which leaves
        // 1, 2 and 3.
        QTest::newRow("empty box: all listed members by number") << "" << QList<qint64>{1, 2, 3};
        QTest::newRow("family number exactly") << "JT01" << QList<qint64>{1, 2};
        QTest::newRow("partial family number finds nothing") << "JT0" << QList<qint64>{};
        QTest::newRow("name contains") << "李" << QList<qint64>{2};
        // Patient 4 has a percent sign in the name but belongs to no family, so nothing is found.
        // As a wildcard the sign would bring back all three listed members.
        QTest::newRow("percent is data") << "%" << QList<qint64>{};
        // O'Brien is in no family either, so the quote must end in an empty result without
        // breaking the statement.
        QTest::newRow("quote is data") << "'" << QList<qint64>{};
    }
    void familySearch()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, members);
        family(10, "JT01", {1, 2});
        family(11, "JT02", {6});     // only a sealed member
        family(12, "JT03", {99});    // a member without a patient record
        family(13, "AB", {});        // no member at all
        family(14, "A9", {3});
        const fb::DataSet ds = TJiaTingDangAnChaXunLei::ChaXun(*dm, typed);
        QCOMPARE(ids(ds, "BINGRENSN"), members);
        // There is one row per member, so JT01 appears twice. A9 was inserted last yet comes
        // first, which shows the sort.
        if (typed.isEmpty()) // by family number
            QCOMPARE(column(ds, "JIATINGBIANHAO"), (QStringList{"A9", "JT01", "JT01"}));
    }

    void patientWindowSortsInTheDatabase()
    {
        auto *w = open<TBingRenJiChuXinXiChaXunFrm>("Action_BingRenDangAnChaXun", 11010);
        QVERIFY(w);
        QCOMPARE(w->ShuJu().rowCount(), 0); // starts empty
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->ShuJu().rowCount(), 6);
        // The header-click method takes a column index, so it is looked up by field name instead
        // of relying on a fixed column order.
        const int idCol = w->ShuJu().fieldIndex("AAC001");
        const int nameCol = w->ShuJu().fieldIndex("AAC003");
        // first click ascending, then descending whatever the column, then ascending again
        w->StringGrid_PatientListHeaderClick(idCol);
        QCOMPARE(ids(w->ShuJu(), "AAC001", false), (QList<qint64>{1, 2, 3, 4, 5, 7}));
        w->StringGrid_PatientListHeaderClick(idCol);
        QCOMPARE(ids(w->ShuJu(), "AAC001", false), (QList<qint64>{7, 5, 4, 3, 2, 1}));
        w->StringGrid_PatientListHeaderClick(nameCol);
        // The names in this order are O'Brien, 张三, 张三丰, 李四, 欧阳张三 and 王%五.
        QCOMPARE(ids(w->ShuJu(), "AAC001", false), (QList<qint64>{5, 1, 3, 2, 7, 4})); // ascending names
        // The fourth click sorts descending although the column changed again. This leaves the id
        // order reversed for the next search to keep.
        w->StringGrid_PatientListHeaderClick(idCol);
        QCOMPARE(ids(w->ShuJu(), "AAC001", false), (QList<qint64>{7, 5, 4, 3, 2, 1}));
        // a new search keeps the order
        w->Edit_ChaXun->setText(QStringLiteral("张三"));
        QTest::keyClick(w->Edit_ChaXun, Qt::Key_Return);
        // Ids 7, 3 and 1 are the unlocked matches for 张三, still descending. Patient 7 is therefore
        // in row 0, which the age check below relies on.
        QCOMPARE(ids(w->ShuJu(), "AAC001", false), (QList<qint64>{7, 3, 1}));
        // a patient born today is 0
        const QModelIndex age = w->Model->index(0, w->ShuJu().fieldIndex("CSRQ"));
        // The column is bound to the birth date field CSRQ, but the model displays an age under
        // its own heading.
        QCOMPARE(w->Model->data(age).toString(), QStringLiteral("0岁"));
        QCOMPARE(w->Model->headerData(age.column(), Qt::Horizontal).toString(), QStringLiteral("年龄"));
        QCOMPARE(w->CornerButton2->text(), QStringLiteral("导出Excel表"));
        w->close();
    }

    void patientWindowFetchesAsTheGridScrolls()
    {
        dbConnection().startTransaction();
        // Adds 450 patients, 100 to 549: two full fetches of 200 and a last one of 50.
        for (int i = 100; i < 550; ++i)
            patient(i, QStringLiteral("测试%1").arg(i), QDate(1990, 1, 1));
        dbConnection().commit();
        auto *w = open<TBingRenJiChuXinXiChaXunFrm>("Action_BingRenDangAnChaXun", 11010);
        QVERIFY(w);
        // None of the seven patients from init() contains 测试, so the counts below are exact.
        w->Edit_ChaXun->setText(QStringLiteral("测试"));
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Model->rowCount(), 200);
        // The empty braces make an invalid QModelIndex, which stands for the root of a flat table.
        QVERIFY(w->Model->canFetchMore({}));
        w->Model->fetchMore({});
        QCOMPARE(w->Model->rowCount(), 400);
        w->Model->fetchMore({});
        QCOMPARE(w->Model->rowCount(), 450);
        // Once all 450 rows are loaded the model must report the end, or a scrolling view would go
        // on asking for more.
        QVERIFY(!w->Model->canFetchMore({}));
        w->close();
    }

    void familyWindowFromItsAction()
    {
        // The window test adds its own family, since init() creates none.
        family(10, "JT01", {1, 2});
        auto *w = open<TJiaTingDangAnChaXunFrm>("Action_JiaTingDangChaXun", 11020);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("家庭档案查询"));
        QTest::keyClicks(w->Edit_ChaXun, QStringLiteral("JT01"));
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        // ids() sorts here, so only the membership is checked and not the order of the two
        // members.
        QCOMPARE(ids(w->ShuJu(), "BINGRENSN"), (QList<qint64>{1, 2}));
        QCOMPARE(w->Model->headerData(w->ShuJu().fieldIndex("JIATINGBIANHAO"), Qt::Horizontal).toString(),
                 QStringLiteral("家庭档案号"));
        w->close();
    }
};

QTEST_MAIN(TestBingRenChaXun)
#include "tst_bingren_chaxun.moc"
