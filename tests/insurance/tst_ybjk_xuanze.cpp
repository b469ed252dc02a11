// The insurance pickers over the downloaded national data: what each query finds for typed text
// (quotes, % and _ match themselves, command words are dropped, withdrawn rows never show), and
// the values each dialog hands back in the parameter block.
#include "core/UGlobalDefine.h"
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "data/fb/DataSetModel.h"
#include "insurance/UYiBaoXuanZe.h"
#include "insurance/UYiBaoXuanZeDlg.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QLabel>
#include <QtTest>

// Runs the pickers' SQL builders and dialogs over one database that initTestCase() fills once and
// the tests share. The query tests let a builder fill the parameter map, run the statement with it
// and compare codes or row counts. The dialog tests type, search and choose, then read the
// TzqkParam block the dialog was given. Qt Test runs the slots in the order they are declared, and
// the last one deletes the diagnosis rows, so a test that needs them has to stand before it.
class TestYbjkXuanZe : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db, so it is destroyed first and the connection goes before the database
    // under it. cleanupTestCase() keeps the same order.
    std::unique_ptr<TMyDataModule> dm;
    int n = 0;

    // Builds an insert from two lists that must be equally long: columns F007 and F010 give the
    // marks :N, :C, :V0, :V1. Names are written into the text because SQL takes parameters for
    // values alone. The counter n runs on across the tables, so no record number repeats.
    void row(const QString &table, const QString &code, const QStringList &columns, const QStringList &values)
    {
        QString cols = "MINGXIJILUSN, MED_LIST_CODG", marks = ":N, :C";
        fb::Params p{{"N", ++n}, {"C", code}};
        for (int i = 0; i < columns.size(); ++i) {
            cols += ", " + columns[i];
            marks += QStringLiteral(", :V%1").arg(i);
            p.insert(QStringLiteral("V%1").arg(i), values[i]);
        }
        dm->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks), p);
    }
    // Fetches the rows and counts them, so a limit inside the statement shows in the result.
    int count(const QString &sql, const fb::Params &p) { return dm->Query(sql, p).rowCount(); }

private slots:
    void initTestCase()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // Set before the tests run, since the dialogs are given no data module of their own.
        SetMyDataModule(dm.get());
        // one valid and one withdrawn row in each of the six catalogues
        row("G_BA01_B1301", "XA01", {"F079", "F002", "F004", "F054", "F062", "F080"},
            {"1", QStringLiteral("阿莫仙"), QStringLiteral("阿莫西林胶囊"), QStringLiteral("华北制药"), "H1", "W1"});
        // The name contains 阿莫 as XA01's does, so the flag alone keeps this row out of a search
        // for it. The flag sits in a different column from catalogue to catalogue, such as F079
        // here and F014 in the next.
        row("G_BA01_B1301", "XA02", {"F079", "F004"}, {"0", QStringLiteral("阿莫西林片")});
        row("G_BA01_B1302", "T001", {"F014", "F020", "F024"}, {"1", QStringLiteral("甘草50%"), QStringLiteral("某饮片厂")});
        row("G_BA01_B1302", "T002", {"F014", "F020"}, {"0", QStringLiteral("甘草")});
        row("G_BA01_B1305", "S001", {"F007", "F010"}, {"1", QStringLiteral("针灸A_B")});
        row("G_BA01_B1305", "S002", {"F007", "F010"}, {"0", QStringLiteral("针灸AXB")});
        row("G_BA01_B1306", "C001", {"F068", "F005"}, {"1", QStringLiteral("O'Neil 棉签")});
        row("G_BA01_B1306", "C002", {"F068", "F005"}, {"0", QStringLiteral("棉签")});
        row("G_BA01_B1320_HUNAN", "K001", {"F029", "F003"}, {"1", QStringLiteral("黄芪颗粒")});
        row("G_BA01_B1320_HUNAN", "K002", {"F029", "F003"}, {"0", QStringLiteral("黄芪")});
        row("G_BA01_B1321_HUNAN", "N001", {"F029", "F007"}, {"1", QStringLiteral("推拿")});
        row("G_BA01_B1321_HUNAN", "N002", {"F029", "F007"}, {"0", QStringLiteral("推拿旧")});
        // diagnoses
        row("G_BA01_B1307", "D1", {"F011", "F012"}, {"J00", QStringLiteral("急性鼻咽炎[感冒]")});
        // Both diagnosis tables hold a name with 感冒, so a search that reads just one of them finds
        // one row in place of two.
        row("G_BA01_B1314", "D2", {"F006", "F007"}, {"A01.01", QStringLiteral("感冒病")});
        // dictionary: 205 med types
        for (int i = 1; i <= 205; ++i)
            dm->Execute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                        "VALUES (:N, 'MED_TYPE', :V, :L, :S, ' 1 ')",
                        {{"N", i}, {"V", QString::number(1000 + i)}, {"L", QStringLiteral("类型%1").arg(i)},
                         {"S", 206 - i}});
        // chronic diseases: 205 rows
        for (int i = 1; i <= 205; ++i)
            row("G_BA01_B1309", QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')), {"F002", "F015", "F004", "F006"},
                {QStringLiteral("慢性病"), i == 7 ? QStringLiteral("高血压病") : QStringLiteral("慢病%1").arg(i), "430100",
                 "1"});
    }
    void cleanupTestCase()
    {
        // Cleared first, so the global pointer does not outlive the object it points to.
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void catalogueQuery_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QStringList>("codes");
        // Six rows, one from each catalogue. The withdrawn partner of each is missing.
        QTest::newRow("empty lists every valid row") << "" << "" << QStringList{"XA01", "T001", "S001", "C001", "K001", "N001"};
        QTest::newRow("generic name") << QStringLiteral("阿莫") << "" << QStringList{"XA01"};
        QTest::newRow("trade name") << QStringLiteral("阿莫仙") << "" << QStringList{"XA01"};
        QTest::newRow("approval number") << "H1" << "" << QStringList{"XA01"};
        QTest::newRow("exact national code") << "N001" << "" << QStringList{"N001"};
        // An exact code does not get round the flag: XA02 exists but is withdrawn.
        QTest::newRow("withdrawn code not found") << "XA02" << "" << QStringList{};
        QTest::newRow("percent matches itself") << "50%" << "" << QStringList{"T001"};
        QTest::newRow("underscore matches itself") << "A_B" << "" << QStringList{"S001"};
        QTest::newRow("a quote") << "O'Neil" << "" << QStringList{"C001"};
        // Once the word is dropped the search text is empty, so the result is the same six rows as
        // for no text.
        QTest::newRow("command words dropped") << "select" << "" << QStringList{"XA01", "T001", "S001", "C001", "K001", "N001"};
        QTest::newRow("maker") << "" << QStringLiteral("饮片") << QStringList{"T001"};
        // Both conditions must hold for the same row. XA01 fits the name and T001 the maker, so
        // nothing is left.
        QTest::newRow("name and maker") << QStringLiteral("阿莫") << QStringLiteral("饮片") << QStringList{};
    }
    void catalogueQuery()
    {
        QFETCH(QString, name);
        QFETCH(QString, maker);
        QFETCH(QStringList, codes);
        fb::Params p;
        const fb::DataSet ds = dm->Query(YiBaoXuanZe::SanDaMuLuSql(name, maker, p), p);
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << ds.value(r, "MED_LIST_CODG").toString();
        // Both lists are sorted, as the test is about which rows are found and not about their
        // order.
        got.sort();
        codes.sort();
        QCOMPARE(got, codes);
    }

    void otherQueries_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("diagnoses: all") << "jibing" << "" << 2;
        QTest::newRow("diagnoses: name in both") << "jibing" << QStringLiteral("感冒") << 2;
        QTest::newRow("diagnoses: code") << "jibing" << "J00" << 1;
        // The brackets are ordinary characters here, so D1 is found by them and D2, which has
        // none, is not.
        QTest::newRow("diagnoses: bracket is text") << "jibing" << QStringLiteral("[感冒]") << 1;
        QTest::newRow("dictionary: type in lower case, first 200") << "zidian" << "" << 200;
        // Fragments match: 类型20 itself and 类型200 to 类型205 make seven.
        QTest::newRow("dictionary: label") << "zidian" << QStringLiteral("类型20") << 7;
        QTest::newRow("dictionary: value") << "zidian" << "1205" << 1;
        // No label or value contains an underscore. Taken as a wildcard it would match them all.
        QTest::newRow("dictionary: underscore") << "zidian" << "_" << 0;
        QTest::newRow("chronic: first 200") << "mantebing" << "" << 200;
        // M00200 to M00205 contain the fragment, which makes six.
        QTest::newRow("chronic: code fragment") << "mantebing" << "M0020" << 6;
        QTest::newRow("chronic: name fragment") << "mantebing" << QStringLiteral("高血压") << 1;
        QTest::newRow("chronic: percent") << "mantebing" << "%" << 0;
    }
    void otherQueries()
    {
        QFETCH(QString, which);
        QFETCH(QString, typed);
        QFETCH(int, rows);
        fb::Params p;
        // The dictionary type is passed in lower case while the rows hold MED_TYPE, so the builder
        // has to bridge the difference.
        const QString sql = which == "jibing"   ? YiBaoXuanZe::JiBingSql(typed, p)
                            : which == "zidian" ? YiBaoXuanZe::ZiDianSql("med_type", typed, p)
                                                : YiBaoXuanZe::ManTeBingSql(typed, p);
        QCOMPARE(count(sql, p), rows);
    }

    void dialogsReturn()
    {
        {
            TzqkParam ps;
            ps.val1 = TValue(QStringLiteral("untouched"));
            TYiBaoSanDaMuLuXuanZeDlg dlg(nullptr, nullptr, ps);
            dlg.DoSelectOK(); // nothing searched yet: stays open, block untouched
            QCOMPARE(dlg.result(), 0);
            QCOMPARE(ps.val1.asString(), QStringLiteral("untouched"));
            dlg.Edit_MingCheng->setText(QStringLiteral("阿莫"));
            QTest::mouseClick(dlg.Button_ChaXun, Qt::LeftButton);
            // The withdrawn 阿莫西林片 is not listed, so the single row is XA01 and DoSelectOK() has
            // one candidate.
            QCOMPARE(dlg.rowCount(), 1);
            dlg.DoSelectOK();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(ps.val1.asString(), QStringLiteral("XA01"));
            QCOMPARE(ps.val2.asString(), QStringLiteral("阿莫西林胶囊"));
            QCOMPARE(ps.val3.asString(), QStringLiteral("W1"));
        }
        {
            TzqkParam ps;
            TYiBaoJiBingXuanZeDlg dlg(nullptr, nullptr, ps);
            // This picker lists its rows on opening, unlike the catalogue picker above, which
            // waits for a search.
            QCOMPARE(dlg.rowCount(), 2);
            dlg.Edit_Query->setText("A01");
            QTest::mouseClick(dlg.Button_ChaXun, Qt::LeftButton);
            dlg.DoSelectOK();
            QCOMPARE(ps.val1.asString(), QStringLiteral("D2"));
            QCOMPARE(ps.val2.asString(), QStringLiteral("感冒病"));
            QCOMPARE(ps.val3.asString(), QStringLiteral("A01.01"));
            // True marks a row from G_BA01_B1314. The J00 row below comes from G_BA01_B1307 and
            // gives false.
            QCOMPARE(ps.val4.asBoolean(), true);
            // A fresh block, so the false below cannot be a leftover of the first choice.
            TzqkParam ps2;
            TYiBaoJiBingXuanZeDlg dlg2(nullptr, nullptr, ps2);
            dlg2.Edit_Query->setText("J00");
            QTest::mouseClick(dlg2.Button_ChaXun, Qt::LeftButton);
            dlg2.DoSelectOK();
            QCOMPARE(ps2.val4.asBoolean(), false);
        }
        {
            TzqkParam ps;
            // The first value works both ways: it brings the dictionary type in and takes the
            // chosen label out.
            ps.val1 = TValue(QStringLiteral("med_type"));
            TYiBaoZiDianXuanZeDlg dlg(nullptr, nullptr, ps);
            QCOMPARE(dlg.rowCount(), 200);
            dlg.Edit_Query->setText("1203");
            // The chosen row fits the typed text although the search button was not clicked.
            QTest::keyClick(dlg.Edit_Query, Qt::Key_Return); // Enter chooses
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(ps.val1.asString(), QStringLiteral("类型203"));
            QCOMPARE(ps.val2.asString(), QStringLiteral("1203"));
            // The sort was stored as 206 - i, and 206 - 203 is 3.
            QCOMPARE(ps.val3.asInt64(), qint64(3));
            // Stored with spaces on both sides and handed back without them.
            QCOMPARE(ps.val4.asString(), QStringLiteral("1"));
        }
        {
            TzqkParam ps;
            // A value set beforehand shows whether an Enter on an empty list writes to the block.
            ps.val2 = TValue(QStringLiteral("kept"));
            TYiBaoMenZhenManTeBingXuanZeDlg dlg(nullptr, nullptr, ps);
            dlg.Edit_Query->setText("nothing-like-this");
            QTest::keyClick(dlg.Edit_Query, Qt::Key_Return); // empty list: stays open
            QCOMPARE(dlg.result(), 0);
            QCOMPARE(ps.val2.asString(), QStringLiteral("kept"));
            dlg.Edit_Query->setText(QStringLiteral("高血压"));
            QTest::keyClick(dlg.Edit_Query, Qt::Key_Return);
            QCOMPARE(ps.val1.asString(), QStringLiteral("M00007"));
            QCOMPARE(ps.val2.asString(), QStringLiteral("高血压病"));
            QCOMPARE(ps.val3.asInt64(), qint64(1)); // a number, not text
            QCOMPARE(ps.val4.asString(), QStringLiteral("430100"));
        }
    }

    // Last, as it empties the diagnosis catalogues: the chooser of a new database says where the
    // codes come from; with codes, or with a search text that finds none, it says nothing.
    void emptyDiagnosisCatalogueSaysWhereCodesComeFrom()
    {
        {
            TzqkParam ps;
            TYiBaoJiBingXuanZeDlg dlg(nullptr, nullptr, ps);
            QVERIFY(dlg.rowCount() > 0);
            // isHidden() tells whether the label was hidden on purpose. The dialog is not shown,
            // so isVisible() would be false in either case.
            QVERIFY(dlg.Label_KongMuLuTiShi->isHidden());
        }
        // Both tables have to be emptied, because the list is drawn from the two together.
        dm->Execute("DELETE FROM G_BA01_B1307");
        dm->Execute("DELETE FROM G_BA01_B1314");
        TzqkParam ps;
        TYiBaoJiBingXuanZeDlg dlg(nullptr, nullptr, ps);
        QCOMPARE(dlg.rowCount(), 0);
        QVERIFY(!dlg.Label_KongMuLuTiShi->isHidden());
        QCOMPARE(dlg.Label_KongMuLuTiShi->text(), TYiBaoJiBingXuanZeDlg::KongMuLuTiShi);
        QVERIFY(TYiBaoJiBingXuanZeDlg::KongMuLuTiShi.contains(QStringLiteral("医保端-医保目录下载管护")));
        QVERIFY(TYiBaoJiBingXuanZeDlg::KongMuLuTiShi.contains(QStringLiteral("疾病与诊断目录")));
        dlg.Edit_Query->setText(QStringLiteral("J00"));
        QTest::mouseClick(dlg.Button_ChaXun, Qt::LeftButton);
        // The catalogue is still empty here. A typed text is enough to take the hint away, as the
        // empty list may then be due to the search.
        QVERIFY(dlg.Label_KongMuLuTiShi->isHidden());
    }
};

QTEST_MAIN(TestYbjkXuanZe)
#include "tst_ybjk_xuanze.moc"
