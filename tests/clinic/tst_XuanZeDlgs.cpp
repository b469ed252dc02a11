// The common selection dialogs: each one's statement as a table of cases against a fresh
// database, and each dialog run through its launcher, with what reaches the caller's block.
#include "clinic/UCaoZuoYuanXuanZeDlg.h"
#include "clinic/UClinicDialogs.h"
#include "clinic/UF3MLXuanZeDlg.h"
#include "clinic/UGongHuoShangXuanZeDlg.h"
#include "clinic/UKeShiXuanZeDlg.h"
#include "data/UMainDataModule.h"
#include "tests/support/DialogAnswer.h"
#include "widgets/UXuanZeChaXun.h"
#include "core/UGlobalDefine.h"
#include "data/fb/DataSetModel.h"
#include "tests/support/AppFixture.h"
#include "tests/support/SignedIn.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {
using Ids = QList<qint64>;

// Collects one numeric column and sorts it, so the cases compare which rows came back and not the
// order the statement gave them.
Ids sortedIds(const fb::DataSet &ds, const QString &field)
{
    Ids out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, field).toLongLong();
    std::sort(out.begin(), out.end());
    return out;
}

// Runs `act` on the modal chooser once the launcher has shown it.
template <class D>
testsupport::DialogAnswer<D> whenShown(const std::function<void(D &)> &act)
{
    // The launcher blocks until its dialog closes, so the steps are handed over beforehand and the
    // caller keeps the returned object in a local during the call. A failing QVERIFY in here
    // leaves only this lambda, not the test function.
    return testsupport::DialogAnswer<D>([act](D *dlg) {
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        act(*dlg);
    });
}

// Makes `name` (in column `field`) the current row of the dialog's grid.
void pickRow(TXuanZeDlg &dlg, const QString &field, const QVariant &value)
{
    // Looks the row up by value, so a test does not depend on the sort order of the list. When
    // nothing matches, the current row stays as it was and only a warning is printed; the test's
    // later comparisons have to notice.
    const fb::DataSet &rows = dlg.Rows();
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.value(r, field) == value) {
            dlg.Grid()->setCurrentIndex(dlg.Model()->index(r, rows.fieldIndex(field)));
            return;
        }
    qWarning("row not listed");
}
} // namespace

// One database serves the whole class: initTestCase writes the rows and notes the keys in the
// fields, and the tests only query them. A row added there can change the expected lists of many
// cases.
class TestXuanZeDlgs : public QObject, public testsupport::AppFixture {
    Q_OBJECT
    qint64 adminSn = 0, adminDept = 0, closedUser = 0, closedDept = 0;

    void exec(const QString &sql, const fb::Params &p = {}) { dm->Execute(sql, p); }
    // The specification is built from the ID (规格3 for item 3), so a test can tell which item was
    // copied back. The price 12.3456 has more decimals than the grid shows. locked is a QVariant
    // so that NULL can be stored as well as true and false.
    void item(qint64 mlsn, const QString &mc, const QString &jsm, const QString &lb, const QVariant &locked,
              const QString &barcode = QString())
    {
        exec("INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, MC_K1, GG, DW, DJ_JJ, DJ_SJ, YBLB, JSM, ISLOCKED) "
             "VALUES (:ID, :LB, 1, :MC, '别名', '规格' || :ID, '盒', 1, 12.3456, '甲类', :JSM, :L)",
             {{"ID", mlsn}, {"LB", lb}, {"MC", mc}, {"JSM", jsm}, {"L", locked}});
        // Barcodes live in their own table, keyed by the item number; an item without one gets no
        // row there.
        if (!barcode.isEmpty())
            exec("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA) VALUES (:ID, :C)", {{"ID", mlsn}, {"C", barcode}});
    }

private slots:
    void initTestCase()
    {
        openApp();
        InstallClinicDialogs();
        // The catalogue and supplier tables are emptied first, so the expected lists below can
        // name exact numbers and counts.
        exec("DELETE FROM G_3MMX_A2");
        exec("DELETE FROM G_3MMX");
        exec("DELETE FROM G_GONGHUOSHANG");
        exec("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (1, '抗生素')");
        item(1, "阿莫西林胶囊", "AMXLJN", "西药", false, "6901234567892");
        item(2, "挂号费", "GHF", "挂号", false);
        // Withdrawn, and both its name and its code ZJGHF contain what finds item 2 (挂号, GHF).
        // Searches for these give {2} or {2, 3} depending on whether withdrawn items are wanted.
        item(3, "专家挂号费(停)", "ZJGHF", "挂号", true);
        // Holds a quote, a percent sign and an underscore, the characters with a meaning of their
        // own in SQL text or LIKE patterns.
        item(4, "O'Neil药%_A", "ONYA", "西药", false);
        item(5, "维生素C片", "WSSCP", "西药", QVariant()); // flag never set: on the list
        // Withdrawn but with a barcode, which lets the scan cases separate finding an item from
        // offering it. It has a percent sign but no underscore.
        item(6, "50%葡萄糖", "PTT", "西药", true, "6900000000001");
        // Three suppliers in use and one closed. No key is given in the insert, so the tests below
        // identify suppliers by name.
        for (const auto &s : {std::make_tuple("华润医药", "HRYY", false), std::make_tuple("国药控股", "GYKG", false),
                              std::make_tuple("O'Brien 100%", "OB", false), std::make_tuple("停用商", "TYS", true)})
            exec("INSERT INTO G_GONGHUOSHANG (MINGCHENG, JSM, ISLOCKED, DIZHI) VALUES (:M, :J, :L, '长沙')",
                 {{"M", QString::fromUtf8(std::get<0>(s))}, {"J", QString::fromUtf8(std::get<1>(s))},
                  {"L", std::get<2>(s)}});
        // The rest relies on a single user at the start: its number and department become the
        // expected open entries.
        const fb::DataSet admin = dm->Query("SELECT USERSN, DEPTSN FROM G_AE01_A1");
        QCOMPARE(admin.rowCount(), 1);
        adminSn = admin.value(0, 0).toLongLong();
        adminDept = admin.value(0, 1).toLongLong();
        const TmyUserSecurityData usd = testsupport::signedIn(adminSn);
        // The department is created through the data module, which needs a signed-in user and
        // returns the new number; zero or less would mean it was not created.
        closedDept = dm->KeShiBuMen_ZengJia(usd, QStringLiteral("停用科"), QStringLiteral("医技"), true, QString());
        QVERIFY(closedDept > 0);
        // With only one user in the table, adding 100 to its number cannot collide with another.
        closedUser = adminSn + 100;
        exec("INSERT INTO G_AE01_A1 (USERSN, USERNAME, USERSEX, DEPTSN, ISLOCKED, R_GUID, R_LASTMODIFYTIME) "
             "VALUES (:U, '张医生', '女', :D, TRUE, 'g', CURRENT_TIMESTAMP)",
             {{"U", closedUser}, {"D", closedDept}});
    }
    void cleanupTestCase() { closeApp(); }
    // Launchers are static and shared by the tests, so after each test they are reset and
    // installed again.
    void cleanup() { TMyDataModule::DialogLaunchers() = TDialogLaunchers(); InstallClinicDialogs(); }

    // ---- the statements

    void catalogueList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<QString>("category");
        QTest::addColumn<Ids>("expected");
        // Items 3 and 6 are locked and drop out. Item 5 has NULL in the flag and must count as not
        // withdrawn; a plain comparison with FALSE would lose it.
        QTest::newRow("empty: every item on the list") << "" << false << "" << Ids{1, 2, 4, 5};
        QTest::newRow("empty, withdrawn too") << "" << true << "" << Ids{1, 2, 3, 4, 5, 6};
        QTest::newRow("category 挂号") << "" << false << "挂号" << Ids{2};
        QTest::newRow("category 挂号, withdrawn too") << "" << true << "挂号" << Ids{2, 3};
        QTest::newRow("name infix") << "挂号" << true << "" << Ids{2, 3};
        // Item 3's code ZJGHF contains GHF too, but it is withdrawn and not asked for here, so
        // only item 2 is left.
        QTest::newRow("search code in lower case") << "ghf" << false << "" << Ids{2};
        QTest::newRow("search code infix, withdrawn too") << "GHF" << true << "" << Ids{2, 3};
        QTest::newRow("quote") << "'" << false << "" << Ids{4};
        // Taken as a wildcard, the sign would match all six items; as plain text it is found only
        // in the names of 4 and 6.
        QTest::newRow("percent is no wildcard") << "%" << true << "" << Ids{4, 6};
        // Read as a pattern this would match any non-empty text and list 1, 2, 4 and 5. Taken
        // literally, the pair occurs only in item 4.
        QTest::newRow("underscore is no wildcard") << "%_" << false << "" << Ids{4};
        // The command words are removed from the typed text and nothing but blanks remains, so the
        // result equals that of an empty search.
        QTest::newRow("command words only: everything") << " select DROP " << false << "" << Ids{1, 2, 4, 5};
        QTest::newRow("trimmed") << "  阿莫 " << false << "" << Ids{1};
        QTest::newRow("no match") << "无此药" << true << "" << Ids{};
        // If the quote ended the string, OR 1=1 would list all six items. As text it matches no
        // name or code.
        QTest::newRow("injection stays text") << "x' OR 1=1 --" << true << "" << Ids{};
    }
    void catalogueList()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withdrawn);
        QFETCH(QString, category);
        QFETCH(Ids, expected);
        TF3MLXuanZeChaXun q;
        q.includeWithdrawn = withdrawn;
        q.category = category;
        // The statement and its parameters are run directly, without a dialog, so a failing case
        // points at the query and not at the window.
        const TXuanZeChaXun s = q.List(typed);
        QCOMPARE(sortedIds(dm->Query(s.sql, s.params), "MLSN"), expected);
    }

    // Scanning has two steps: the code is looked up to an item number, then that item is listed
    // subject to the filters. The columns found and listed hold the result of each step.
    void catalogueScan_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("found");
        QTest::addColumn<Ids>("listed");
        // The blanks around the code must be dropped before the lookup.
        QTest::newRow("found") << " 6901234567892 " << false << "" << qint64(1) << Ids{1};
        QTest::newRow("not found") << "6909999999999" << false << "" << qint64(-1) << Ids{};
        QTest::newRow("empty") << "  " << false << "" << qint64(-1) << Ids{};
        // The lookup ignores the locked flag and gives 6, but the item statement then filters it
        // out. One row further on, the same code with withdrawn items allowed lists it.
        QTest::newRow("withdrawn item stays hidden") << "6900000000001" << false << "" << qint64(6) << Ids{};
        QTest::newRow("withdrawn item offered") << "6900000000001" << true << "" << qint64(6) << Ids{6};
        // Category works the same way: the lookup finds item 1, and the item statement drops it
        // because it belongs to 西药.
        QTest::newRow("other category") << "6901234567892" << false << "挂号" << qint64(1) << Ids{};
        QTest::newRow("quote in a code") << "69'01" << false << "" << qint64(-1) << Ids{};
    }
    void catalogueScan()
    {
        QFETCH(QString, code);
        QFETCH(bool, withdrawn);
        QFETCH(QString, category);
        QFETCH(qint64, found);
        QFETCH(Ids, listed);
        const qint64 mlsn = TF3MLXuanZeChaXun::LookupBarcode(*dm, code);
        QCOMPARE(mlsn, found);
        // An unknown or empty code gives -1 and there is no item to list, so the second step is
        // left out.
        if (mlsn < 0)
            return;
        TF3MLXuanZeChaXun q;
        q.includeWithdrawn = withdrawn;
        q.category = category;
        const TXuanZeChaXun s = q.Item(mlsn);
        QCOMPARE(sortedIds(dm->Query(s.sql, s.params), "MLSN"), listed);
    }

    void supplierList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty: the ones in use") << "" << QStringList{"O'Brien 100%", "华润医药", "国药控股"};
        QTest::newRow("name") << "医药" << QStringList{"华润医药"};
        QTest::newRow("search code, lower case") << "gy" << QStringList{"国药控股"};
        // The quote and the percent sign are both matched literally in the middle of a name.
        QTest::newRow("quote and percent") << "'Brien 100%" << QStringList{"O'Brien 100%"};
        // Part of the name of the closed supplier; this query is given no option that would bring
        // it in.
        QTest::newRow("closed one never") << "停用" << QStringList{};
        QTest::newRow("command words only") << "delete" << QStringList{"O'Brien 100%", "华润医药", "国药控股"};
    }
    void supplierList()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        const TXuanZeChaXun s = TGongHuoShangXuanZeChaXun().List(typed);
        const fb::DataSet ds = dm->Query(s.sql, s.params);
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << ds.value(r, "MINGCHENG").toString();
        // Both lists are sorted the same way, so the order in which the statement returns
        // suppliers does not matter.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }

    void operatorsAndDepartments_data()
    {
        QTest::addColumn<bool>("closedToo");
        QTest::newRow("open ones") << false;
        QTest::newRow("closed too") << true;
    }
    void operatorsAndDepartments()
    {
        QFETCH(bool, closedToo);
        TCaoZuoYuanXuanZeChaXun ops;
        ops.includeClosed = closedToo;
        const TXuanZeChaXun o = ops.List();
        // The operator list ends up in a dialog, so the password column must not even be part of
        // the statement.
        QVERIFY(!o.sql.contains("USERPASSWORD"));
        // The parentheses around the braced lists are needed: QCOMPARE is a macro, and the
        // preprocessor would split its arguments at a comma inside bare braces.
        QCOMPARE(sortedIds(dm->Query(o.sql, o.params), "USERSN"),
                 closedToo ? (Ids{adminSn, closedUser}) : (Ids{adminSn}));
        TKeShiXuanZeChaXun depts;
        depts.includeClosed = closedToo;
        const TXuanZeChaXun d = depts.List();
        QCOMPARE(sortedIds(dm->Query(d.sql, d.params), "DEPTSN"),
                 closedToo ? (Ids{adminDept, closedDept}) : (Ids{adminDept}));
    }

    // ---- the dialogs through their launchers

    void catalogueChooserThroughItsLauncher()
    {
        // The block is used in both directions. Going in, val1 is the title, val2 asks for
        // withdrawn items too and val3 limits the category; after a choice the same fields hold
        // number, name, specification, unit and category.
        TzqkParam ps;
        ps.val1 = TValue(QStringLiteral("选择挂号项目"));
        ps.val2 = TValue(true);
        ps.val3 = TValue(QStringLiteral("挂号"));
        const auto chooser = whenShown<TF3MLXuanZeDlg>([](TF3MLXuanZeDlg &dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("三大目录选择"));
            QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("选择挂号项目"));
            QCOMPARE(sortedIds(dlg.Rows(), "MLSN"), (Ids{2, 3}));
            // The stored 12.3456 is shown rounded to three decimals, which gives 12.346.
            QCOMPARE(dlg.Model()->displayText(0, dlg.Rows().fieldIndex("DJ_SJ")), QStringLiteral("12.346"));
            // Outside scan mode the list follows the typing. Of the codes GHF and ZJGHF only the
            // second contains zjg, so item 3 remains and Enter chooses it.
            QTest::keyClicks(dlg.SearchBox()->Edit(), "zjg");
            QCOMPARE(sortedIds(dlg.Rows(), "MLSN"), (Ids{3}));
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Return);
        });
        QCOMPARE(TMyDataModule::Show3MXXListBox(nullptr, nullptr, ps), 1);
        QCOMPARE(ps.val1.asInt64(), qint64(3));
        QCOMPARE(ps.val2.asString(), QStringLiteral("专家挂号费(停)"));
        QCOMPARE(ps.val3.asString(), QStringLiteral("规格3"));
        QCOMPARE(ps.val4.asString(), QStringLiteral("盒"));
        QCOMPARE(ps.val5.asString(), QStringLiteral("挂号"));
    }

    void catalogueChooserScans()
    {
        TzqkParam ps;
        // A failed check inside the lambda returns from the lambda alone. The flag is set on its
        // last line, so it shows that all the steps were reached.
        bool checked = false;
        const auto chooser = whenShown<TF3MLXuanZeDlg>([&checked](TF3MLXuanZeDlg &dlg) {
            QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("选择项目"));
            QLineEdit *box = dlg.SearchBox()->Edit();
            // From here on the box is in scan mode: text is acted on at Enter only, and Enter
            // searches instead of choosing.
            dlg.SearchBox()->ScanCheckBox()->click();
            QCOMPARE(box->placeholderText(), QStringLiteral("扫码区{需回车}"));
            const int all = dlg.Rows().rowCount();
            // typing alone does nothing; a code no item carries leaves the list as it was
            QTest::keyClicks(box, "6909999999999");
            QCOMPARE(dlg.Rows().rowCount(), all);
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.Rows().rowCount(), all);
            // a known code lists its item and keeps the focus for the next scan
            QTest::keyClicks(box, "6901234567892");
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(dlg.isVisible());
            QCOMPARE(sortedIds(dlg.Rows(), "MLSN"), (Ids{1}));
            QVERIFY(box->hasFocus());
            QTest::keyClick(box, Qt::Key_Return); // searches again, still no choice
            QVERIFY(dlg.isVisible());
            // Down in the box followed by Enter in the grid is the way to choose by keyboard while
            // scanning.
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(dlg.Grid(), Qt::Key_Return);
            checked = true;
        });
        QCOMPARE(TMyDataModule::Show3MXXListBox(nullptr, nullptr, ps), 1);
        QVERIFY(checked);
        QCOMPARE(ps.val1.asInt64(), qint64(1));
        QCOMPARE(ps.val2.asString(), QStringLiteral("阿莫西林胶囊"));
    }

    void nothingIsChosenFromAnEmptyList()
    {
        TzqkParam ps;
        // Shown as the title on the way in, and checked at the end as proof that a cancelled
        // dialog leaves the block alone.
        ps.val1 = TValue(QStringLiteral("原值"));
        const auto chooser = whenShown<TF3MLXuanZeDlg>([](TF3MLXuanZeDlg &dlg) {
            QTest::keyClicks(dlg.SearchBox()->Edit(), "zzzq");
            QCOMPARE(dlg.Rows().rowCount(), 0);
            // The button and Enter in the box are both tried on the empty list and must leave the
            // dialog open; Esc then closes it with 2.
            dlg.OkButton()->click();
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Return);
            QVERIFY(dlg.isVisible());
            QTest::keyClick(dlg.Grid(), Qt::Key_Escape);
        });
        QCOMPARE(TMyDataModule::Show3MXXListBox(nullptr, nullptr, ps), 2);
        QCOMPARE(ps.val1.asString(), QStringLiteral("原值"));
    }

    void supplierChooserThroughItsLauncher()
    {
        TzqkParam ps;
        const auto chooser = whenShown<TGongHuoShangXuanZeDlg>([](TGongHuoShangXuanZeDlg &dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("供货商选择"));
            QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("选择供货商"));
            QCOMPARE(dlg.Rows().rowCount(), 3);
            // setText replaces the whole text in one change, and the list must follow that just as
            // it follows single keys. HR matches only HRYY.
            dlg.SearchBox()->Edit()->setText(QStringLiteral("HR"));
            QCOMPARE(dlg.Rows().rowCount(), 1);
            const QModelIndex idx = dlg.Model()->index(0, dlg.Rows().fieldIndex("MINGCHENG"));
            const QPoint at = dlg.Grid()->visualRect(idx).center();
            // The press comes before the double click because the view accepts a double click only
            // on the row that was pressed.
            QTest::mouseClick(dlg.Grid()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(dlg.Grid()->viewport(), Qt::LeftButton, {}, at);
        });
        QCOMPARE(TMyDataModule::ShowGongHuoShangXuanZeFrm(nullptr, ps), 1);
        // The supplier number comes from the database and is not known here, so only its sign is
        // checked.
        QVERIFY(ps.val1.asInt64() > 0);
        QCOMPARE(ps.val2.asString(), QStringLiteral("华润医药"));
    }

    void operatorChooserReturnsTheClosedFlag()
    {
        TzqkParam ps;
        // On entry val2 asks for closed operators too; on return the same field carries the chosen
        // name.
        ps.val2 = TValue(true);
        const qint64 user = closedUser;
        const auto chooser = whenShown<TCaoZuoYuanXuanZeDlg>([user](TCaoZuoYuanXuanZeDlg &dlg) {
            QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("选择操作员"));
            QCOMPARE(dlg.Rows().rowCount(), 2);
            pickRow(dlg, "USERSN", user);
            dlg.OkButton()->click();
        });
        QCOMPARE(TMyDataModule::ShowCaoZuoYuanXuanZeFrm(nullptr, ps), 1);
        QCOMPARE(ps.val1.asInt64(), closedUser);
        QCOMPARE(ps.val2.asString(), QStringLiteral("张医生"));
        QCOMPARE(ps.val3.asString(), QStringLiteral("女"));
        // The caller learns from val4 that the chosen operator is closed, which matters because
        // this list can offer such entries.
        QCOMPARE(ps.val4.asBoolean(), true);
        QCOMPARE(ps.val5.asInt64(), closedDept);
    }

    void departmentChooserThroughItsLauncher()
    {
        TzqkParam ps;
        ps.val1 = TValue(QStringLiteral("选择出诊科室"));
        const auto chooser = whenShown<TKeShiXuanZeDlg>([](TKeShiXuanZeDlg &dlg) {
            QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("选择出诊科室"));
            // The closed department exists in the database, but val2 was not set to ask for closed
            // ones, so only the administrator's is listed.
            QCOMPARE(dlg.Rows().rowCount(), 1);
            QTest::keyClick(dlg.Grid(), Qt::Key_Return);
        });
        QCOMPARE(TMyDataModule::ShowKeShiXuanZeFrm(nullptr, ps), 1);
        QCOMPARE(ps.val1.asInt64(), adminDept);
        QCOMPARE(ps.val2.asString(), QStringLiteral("综合门诊"));
        QCOMPARE(ps.val3.asString(), QStringLiteral("临床"));
        QCOMPARE(ps.val4.asBoolean(), false);

        // The block still holds the first answer when the launcher runs again. This run checks
        // only that leaving by the button returns 2.
        const auto again = whenShown<TKeShiXuanZeDlg>([](TKeShiXuanZeDlg &dlg) { dlg.ExitButton()->click(); });
        QCOMPARE(TMyDataModule::ShowKeShiXuanZeFrm(nullptr, ps), 2);
    }
};

QTEST_MAIN(TestXuanZeDlgs)
#include "tst_XuanZeDlgs.moc"
