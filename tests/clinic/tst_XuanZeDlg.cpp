// The selection dialog all choosers share: which gestures choose, which cancel, that nothing is
// chosen from an empty list, the columns shown, and a failing query told to the person.
#include "widgets/UXuanZeChaXun.h"
#include "widgets/UXuanZeDlg.h"
#include "core/UGlobalDefine.h"
#include "core/UMessageBoxRecorder.h"
#include "data/fb/DataSetModel.h"
#include "tests/support/AppFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {
// Row r gets ID r + 1, so 甲, 乙, 丙 become 1, 2, 3. The field order ID, MC, JSM fixes the column
// numbers 0, 1, 2 that the header checks below rely on.
fb::DataSet names(const QStringList &list)
{
    const auto field = [](const char *name, fb::FieldType type) {
        fb::Field f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        return f;
    };
    fb::DataSet ds({field("ID", fb::FieldType::BigInt), field("MC", fb::FieldType::String),
                    field("JSM", fb::FieldType::String)});
    qint64 id = 1;
    for (const QString &n : list)
        ds.appendRow({id++, n, QStringLiteral("X")});
    return ds;
}

class Dlg : public TXuanZeDlg {
public:
    // The title is taken from ps while the dialog is built, so a test that wants its own title
    // must fill val1 before constructing. With search false no box is added and SearchBox() is
    // null.
    Dlg(TzqkParam &ps, bool search, bool scan) : TXuanZeDlg(nullptr, nullptr, ps)
    {
        SetTitle(TitleFrom(ps, QStringLiteral("选择项目")));
        SetListCaption(QStringLiteral("项目列表："));
        SetColumns({{"MC", QStringLiteral("项目名称")}, {"ID", QStringLiteral("目录ID")}});
        if (search)
            AddSearchBox(scan);
    }
    using TXuanZeDlg::ShowQuery;
    using TXuanZeDlg::ShowRows;
    // Writes through m_param into the block the test passed in, which is how a test tells a choice
    // (ID and MC of the row) from a cancel (val1 untouched).
    void WriteChoice(const fb::DataSet &rows, int row) override
    {
        m_param.val1 = TValue(rows.value(row, "ID").toLongLong());
        m_param.val2 = TValue(rows.value(row, "MC").toString());
    }
};
} // namespace

class TestXuanZeDlg : public QObject, public testsupport::AppFixture {
    Q_OBJECT

    // Shows the dialog and makes the gesture; true when it chose (result 1, dialog closed).
    static void gesture(Dlg &dlg, const QString &how)
    {
        if (how == "确定")
            dlg.OkButton()->click();
        else if (how == "double click") {
            // The click is aimed at the current row, because the double click makes the row under
            // the mouse the choice. On an empty list the current row is -1, so there is no row to
            // hit.
            const QModelIndex idx = dlg.Grid()->model()->index(dlg.Grid()->currentIndex().row(), 0);
            const QPoint at = dlg.Grid()->visualRect(idx).center();
            // the view takes a double click only on the row the press was on
            QTest::mouseClick(dlg.Grid()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(dlg.Grid()->viewport(), Qt::LeftButton, {}, at);
        } else if (how == "Enter in the grid") {
            dlg.Grid()->setFocus();
            QTest::keyClick(dlg.Grid(), Qt::Key_Return);
        } else if (how == "Enter in the search box") {
            dlg.SearchBox()->Edit()->setFocus();
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Return);
        } else if (how == "Esc") {
            QTest::keyClick(dlg.Grid(), Qt::Key_Escape);
        } else if (how == "退出") {
            dlg.ExitButton()->click();
        } else if (how == "Enter on 退出") {
            // Focus is moved to the button first, so this checks that Enter there cancels although
            // a row is current and Enter in the grid would choose it.
            dlg.ExitButton()->setFocus();
            QTest::keyClick(dlg.ExitButton(), Qt::Key_Return);
        }
    }

private slots:
    void initTestCase() { openApp(); }
    void cleanupTestCase() { closeApp(); }

    void gestures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("result"); // -1: the dialog stays open
        // Every choosing gesture is run twice: with three rows it must give result 1, with none it
        // must leave the dialog open.
        for (const char *how : {"确定", "double click", "Enter in the grid", "Enter in the search box"}) {
            QTest::addRow("%s chooses", how) << how << false << 3 << 1;
            QTest::addRow("%s on an empty list", how) << how << false << 0 << -1;
        }
        QTest::newRow("scan mode: Enter in the search box searches only") << "Enter in the search box" << true << 3 << -1;
        QTest::newRow("scan mode: Enter in the grid chooses") << "Enter in the grid" << true << 3 << 1;
        // Cancelling must work whether or not there are rows, so each of these is expected to give
        // 2 in both cases.
        for (const char *how : {"Esc", "退出", "Enter on 退出"}) {
            QTest::addRow("%s cancels", how) << how << false << 3 << 2;
            QTest::addRow("%s cancels an empty list", how) << how << false << 0 << 2;
        }
    }
    void gestures()
    {
        QFETCH(QString, how);
        QFETCH(bool, scan);
        QFETCH(int, rows);
        QFETCH(int, result);
        TzqkParam ps;
        // Serves as a sentinel: the text must still be there after a cancel or an ignored gesture,
        // while a choice replaces it with an ID.
        ps.val1 = TValue(QStringLiteral("前"));
        Dlg dlg(ps, true, scan);
        dlg.SearchBox()->SetScanMode(scan);
        // mid(0, rows) cuts the list to the wanted length: 0 gives an empty dialog, 3 gives all
        // the names.
        dlg.ShowRows(names(QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}.mid(0, rows)));
        dlg.show();
        // Focus and key events need an active window, so the gesture waits for it.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // Row 1 is made current on purpose. ShowRows leaves row 0 current, so an answer of ID 2
        // and 乙 proves that the current row was written and not simply the first.
        if (rows)
            dlg.Grid()->setCurrentIndex(dlg.Model()->index(1, 1));
        gesture(dlg, how);
        if (result < 0) {
            QVERIFY(dlg.isVisible());
            QCOMPARE(ps.val1.asString(), QStringLiteral("前"));
            return;
        }
        QVERIFY(!dlg.isVisible());
        // The Qt result code is translated to the numbers the callers know: 1 for chosen, 2 for
        // cancelled.
        QCOMPARE(GLO_ChuangKou_DuiHuaKuang::toModalResult(dlg.result()), result);
        if (result == 1) {
            QCOMPARE(ps.val1.asInt64(), qint64(2));
            QCOMPARE(ps.val2.asString(), QStringLiteral("乙"));
        } else {
            QCOMPARE(ps.val1.asString(), QStringLiteral("前"));
        }
    }

    void titleColumnsAndFailure()
    {
        // An empty block gives the default title; the same block with val1 set gives that text in
        // the second dialog.
        TzqkParam ps;
        Dlg dflt(ps, false, false);
        QCOMPARE(dflt.TitleLabel()->text(), QStringLiteral("选择项目"));
        QVERIFY(!dflt.SearchBox());
        ps.val1 = TValue(QStringLiteral("选择收费项目"));
        Dlg dlg(ps, false, false);
        QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("选择收费项目"));

        dlg.ShowRows(names({QStringLiteral("甲")}));
        QHeaderView *h = dlg.Grid()->horizontalHeader();
        // MC first, then ID; JSM is not shown
        QCOMPARE(h->logicalIndex(0), 1);
        // logicalIndex takes the position on screen and returns the model column: position 0 shows
        // column 1 (MC), position 1 shows column 0 (ID).
        QCOMPARE(h->logicalIndex(1), 0);
        QVERIFY(dlg.Grid()->isColumnHidden(2));
        QCOMPARE(dlg.Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("项目名称"));
        QCOMPARE(dlg.Grid()->currentIndex().row(), 0);

        // a query that fails is told, and the list stays as it was
        TMessageBoxRecorder boxes;
        // The recorder above must already exist here, as it catches the error box. The false
        // return, the single box and the one row left are checked together.
        QVERIFY(!dlg.ShowQuery({QStringLiteral("SELECT X FROM NO_SUCH_TABLE"), {}}));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QCOMPARE(dlg.Model()->rowCount(), 1);
        // No department has number -99, so this statement succeeds with no rows. That counts as
        // success: it returns true and replaces the old row with an empty list. The aliases supply
        // the column names the dialog shows.
        QVERIFY(dlg.ShowQuery({QStringLiteral("SELECT DEPTSN AS ID, DEPTNAME AS MC FROM G_AE02_A1 WHERE DEPTSN = :N"),
                               {{"N", -99}}}));
        QCOMPARE(dlg.Model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestXuanZeDlg)
#include "tst_XuanZeDlg.moc"
