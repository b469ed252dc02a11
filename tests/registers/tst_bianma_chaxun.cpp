// The code browser: the search of a code table (code, name or search code contains the cleaned
// text, taken as data), its caps (200 rows unordered on opening, 300 by name on a search) and the
// window from its action.
#include "registers/UJiBingICDShouShuCaoZuoBianMaFrm.h"
#include "tests/registers/ChaXunFixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

// Checks the search twice: directly on the TZhiShiBiaoChaXun entries from BianMaBiao(), and
// through the window's line edit and grids. init() opens the program and seeds six G_AC04_A1 rows
// before each test and each data row, while tests that need G_AC04_A2 rows add them with
// procedures(). Results are read through column() as ordered lists, so a wrong sort fails as
// surely as a wrong match.
class TestBianMaChaXun : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    void icd(qint64 sn, const QString &code, const QString &name, const QString &pinyin)
    {
        dbExecute("INSERT INTO G_AC04_A1 (MINGXIJILUSN, ICD10BIANMA, MINGCHENG, PINYIN) VALUES (:S, :C, :N, :P)",
                  {{"S", sn}, {"C", code}, {"N", name}, {"P", pinyin}});
    }
    // `n` procedures numbered from 1 whose names sort the other way round.
    void procedures(int n)
    {
        // The inserts share one transaction, so they become permanent together at the commit
        // below.
        dbConnection().startTransaction();
        // With n = 350, row 1 is named 操作0349 and row 350 操作0000. The padding to four digits keeps
        // text order equal to number order.
        for (int i = 1; i <= n; ++i)
            dbExecute("INSERT INTO G_AC04_A2 (MINGXIJILUSN, BIANMA, MINGCHENG, PINYIN) VALUES (:I, :C, :N, 'CZ')",
                      {{"I", i}, {"C", QStringLiteral("S%1").arg(i)},
                       {"N", QStringLiteral("操作%1").arg(n - i, 4, 10, QLatin1Char('0'))}});
        dbConnection().commit();
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openProgram();
        icd(1, "A01.000", "伤寒", "SH");
        icd(2, "A01.100", "副伤寒甲", "FSHJ");
        icd(3, "B20.900", "艾滋病%型", "AZB");
        icd(4, "C01.000", "O'Neil综合征", "ONZHZ");
        icd(5, "D01.000", "结肠原位癌", "JCYWA");
        icd(6, "E01.000", "伤A01寒后", "SHH"); // the text inside a name
    }
    void cleanup() { closeProgram(); }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        // Two rows match by code and row 6 by its name. Row 6 comes first because 伤A01寒后 sorts
        // before 伤寒.
        QTest::newRow("code, name or search code, by name") << "A01" << QStringList{"E01.000", "A01.000", "A01.100"};
        QTest::newRow("trimmed") << "  A01  " << QStringList{"E01.000", "A01.000", "A01.100"};
        QTest::newRow("search code") << "JCY" << QStringList{"D01.000"};
        QTest::newRow("percent is data") << "%" << QStringList{"B20.900"};
        // No seeded row holds an underscore. Read as a LIKE wildcard it would match all six rows
        // instead of none.
        QTest::newRow("underscore is data") << "_" << QStringList{};
        QTest::newRow("quote is data") << "O'N" << QStringList{"C01.000"};
        // The expected list is the one for empty text, so nothing of the word may be left to
        // search for.
        QTest::newRow("a command word alone lists all") << "drop" << QStringList{"C01.000", "E01.000", "A01.000", "A01.100", "D01.000", "B20.900"};
        QTest::newRow("empty lists all by name") << "" << QStringList{"C01.000", "E01.000", "A01.000", "A01.100", "D01.000", "B20.900"};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        const TZhiShiBiaoChaXun icdTable = TJiBingICDShouShuCaoZuoBianMaFrm::BianMaBiao().at(0);
        QCOMPARE(column(icdTable.souSuo(*dm, typed), "ICD10BIANMA"), codes);
    }

    void capsOnOpeningAndSearch()
    {
        // 350 rows exceed both caps, so each cap is really reached.
        procedures(350);
        const TZhiShiBiaoChaXun q = TJiBingICDShouShuCaoZuoBianMaFrm::BianMaBiao().at(1);
        QCOMPARE(q.kaiShi(*dm).rowCount(), 200);
        const fb::DataSet all = q.souSuo(*dm, QString());
        QCOMPARE(all.rowCount(), 300);
        // The sort must come before the cut. Cutting rows 1 to 300 first and sorting afterwards
        // would start at 操作0050.
        QCOMPARE(all.value(0, "MINGCHENG").toString(), QStringLiteral("操作0000"));
        QCOMPARE(all.value(299, "MINGCHENG").toString(), QStringLiteral("操作0299"));
        // Every procedure has the search code CZ, so all 350 match and the cap still applies to a
        // non-empty text.
        QCOMPARE(q.souSuo(*dm, QStringLiteral("CZ")).rowCount(), 300);
    }

    void windowFromItsAction()
    {
        procedures(3);
        auto *w = open<TJiBingICDShouShuCaoZuoBianMaFrm>("Action_JiBingICDShouShuCaoZuoBianMa", 10363);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("疾病ICD编码和手术操作编码管护"));
        QCOMPARE(w->PageControl->count(), 5);
        QCOMPARE(w->PageControl->tabText(2), QStringLiteral("中医疾病编码"));
        // Six rows come from init() and three from procedures(3), all below the opening cap.
        // Nothing is inserted for the third table checked here.
        QCOMPARE(w->Tab_ICD->ShuJu().rowCount(), 6);
        QCOMPARE(w->Tab_ShouShuCaoZuo->ShuJu().rowCount(), 3);
        QCOMPARE(w->Tab_ZhongYiZhiFa->ShuJu().rowCount(), 0);

        QLineEdit *box = w->findChild<QLineEdit *>("Edit_Query_ICD");
        QVERIFY(box);
        QTest::keyClicks(box, QStringLiteral("A01.000ABCDEF"));
        QCOMPARE(box->text(), QStringLiteral("A01.000ABC")); // ten characters at most
        box->clear();
        QTest::keyClicks(box, QStringLiteral("A01"));
        QCOMPARE(w->Tab_ICD->ShuJu().rowCount(), 6); // typing alone does not search
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(column(w->Tab_ICD->ShuJu(), "ICD10BIANMA"), (QStringList{"E01.000", "A01.000", "A01.100"}));
        // only code and name are shown
        int shown = 0;
        // Hidden columns stay in the model, so they have to be counted through the view.
        for (int c = 0; c < w->Tab_ICD->Grid->model()->columnCount(); ++c)
            shown += w->Tab_ICD->Grid->isColumnHidden(c) ? 0 : 1;
        QCOMPARE(shown, 2);
        w->close();
    }
};

QTEST_MAIN(TestBianMaChaXun)
#include "tst_bianma_chaxun.moc"
