// The search box of the lists: what it searches for and when, scan mode, and which Enter is left
// to the dialog to choose a row.
#include "core/USouSuoKuang.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A window with the box above a grid of three rows, shown and active so focus is real.
struct Window {
    QWidget w;
    TSouSuoKuang *box;
    QTableView *grid;
    QStandardItemModel model{3, 2};

    explicit Window(bool scan, TSouSuoKuang::Trigger trigger = TSouSuoKuang::Trigger::Typing)
    {
        box = new TSouSuoKuang(&w, scan, trigger);
        grid = new QTableView(&w);
        grid->setModel(&model);
        box->SetGrid(grid);
        auto *lay = new QVBoxLayout(&w);
        lay->addWidget(box);
        lay->addWidget(grid);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        box->setFocus();
    }
};
} // namespace

class TestSouSuoKuang : public QObject {
    Q_OBJECT

private slots:
    void promptsAndHint()
    {
        TSouSuoKuang plain(nullptr, false);
        QCOMPARE(plain.Edit()->placeholderText(), QStringLiteral("智能检索"));
        QCOMPARE(plain.Edit()->toolTip(), QStringLiteral("上下键选择,回车键确认,ESC键放弃"));
        QVERIFY(!plain.ScanCheckBox());

        Window win(true);
        QCheckBox *scan = win.box->ScanCheckBox();
        QCOMPARE(scan->text(), QStringLiteral("扫码"));
        QCOMPARE(win.box->Edit()->placeholderText(), QStringLiteral("智能检索区"));
        QTest::keyClicks(win.box->Edit(), "6901");
        win.grid->setFocus();
        scan->click();
        QCOMPARE(win.box->Edit()->placeholderText(), QStringLiteral("扫码区{需回车}"));
        QVERIFY(win.box->Edit()->hasFocus());
        QCOMPARE(win.box->Edit()->selectedText(), QStringLiteral("6901"));
        win.grid->setFocus();
        scan->click();
        QCOMPARE(win.box->Edit()->placeholderText(), QStringLiteral("智能检索区"));
        QVERIFY(win.box->Edit()->hasFocus());
        QCOMPARE(win.box->Edit()->selectedText(), QStringLiteral("6901"));
    }

    void searchModeSearchesAtEveryChange()
    {
        Window win(true);
        QSignalSpy spy(win.box, &TSouSuoKuang::Search);
        QTest::keyClicks(win.box->Edit(), " a'%");
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("a'%"));
        // text an input method commits arrives without key presses
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("张"));
        QCoreApplication::sendEvent(win.box->Edit(), &commit);
        QCOMPARE(spy.count(), 5);
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("a'%张"));
        // keys that change nothing do not query again; Enter is left to the dialog
        QTest::keyClick(win.box->Edit(), Qt::Key_Left);
        QTest::keyClick(win.box->Edit(), Qt::Key_Return);
        QCOMPARE(spy.count(), 5);
        QVERIFY(win.box->EnterChooses());
        // command words are cleaned away
        win.box->Edit()->selectAll();
        QTest::keyClicks(win.box->Edit(), "select");
        QCOMPARE(spy.last().at(0).toString(), QString());
        // the program setting the text does not search here
        win.box->Edit()->setText(QStringLiteral("x"));
        QCOMPARE(spy.last().at(0).toString(), QString());
    }

    void textChangeTriggerFollowsEveryChange()
    {
        Window win(false, TSouSuoKuang::Trigger::TextChange);
        QSignalSpy spy(win.box, &TSouSuoKuang::Search);
        win.box->Edit()->setText(QStringLiteral(" 华润 "));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("华润"));
    }

    void scanModeSearchesOnlyOnEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("searches");
        QTest::newRow("code") << "6901234567892" << 1;
        QTest::newRow("blank") << "   " << 0;
        QTest::newRow("command word only") << "drop" << 0;
    }
    void scanModeSearchesOnlyOnEnter()
    {
        QFETCH(QString, typed);
        QFETCH(int, searches);
        Window win(true);
        win.box->SetScanMode(true);
        QSignalSpy spy(win.box, &TSouSuoKuang::Search);
        QTest::keyClicks(win.box->Edit(), typed);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!win.box->EnterChooses()); // a scan's Enter searches, it never chooses
        QTest::keyClick(win.box->Edit(), Qt::Key_Return);
        QCOMPARE(spy.count(), searches);
        if (searches)
            QCOMPARE(spy.last().at(0).toString(), typed.trimmed());
        // the box keeps the focus with the code selected, ready for the next scan
        QVERIFY(win.box->Edit()->hasFocus());
        QCOMPARE(win.box->Edit()->selectedText(), typed);
        win.grid->setFocus();
        QVERIFY(win.box->EnterChooses());
    }

    void downMovesToTheGrid()
    {
        Window win(false);
        QTest::keyClick(win.box->Edit(), Qt::Key_Down);
        QVERIFY(win.grid->hasFocus());
        QCOMPARE(win.grid->currentIndex().row(), 0);
        win.grid->setCurrentIndex(win.model.index(2, 0));
        win.box->setFocus();
        QTest::keyClick(win.box->Edit(), Qt::Key_Down);
        QCOMPARE(win.grid->currentIndex().row(), 2); // the row chosen before stays
    }
};

QTEST_MAIN(TestSouSuoKuang)
#include "tst_USouSuoKuang.moc"
