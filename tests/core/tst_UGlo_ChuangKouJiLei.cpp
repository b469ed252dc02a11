/*
 * Checks the window base classes: telling window kinds apart, reusing or multiplying module
 * windows, and the results and lifetime of dialogs. Closed windows are deleted later, through the
 * event queue, so the tests call freeClosedWindows() and then see from a QPointer whether the
 * object is gone. The single-instance tests share a static counter and a static holder, so each
 * resets the counter first and closes its last window at the end.
 */
#include "core/UGlo_ChuangKouJiLei.h"
#include "tests/support/DialogAnswer.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// The counter shows whether open() built a window or reused one, and m_tag shows which call's
// arguments built it.
class TTestModuleFrm : public GLO_ChuangKou_DuoKaiChuangKou {
public:
    static int created;
    static SingleInstanceWindow<TTestModuleFrm> instance;
    explicit TTestModuleFrm(QWidget *owner, int tag) : GLO_ChuangKou_DuoKaiChuangKou(owner), m_tag(tag)
    {
        ++created;
    }
    int m_tag;
};
int TTestModuleFrm::created = 0;
SingleInstanceWindow<TTestModuleFrm> TTestModuleFrm::instance;

class TTestDlg : public GLO_ChuangKou_DuiHuaKuang {
public:
    using GLO_ChuangKou_DuiHuaKuang::GLO_ChuangKou_DuiHuaKuang;
    QString m_output = QStringLiteral("picked");
};

// Deferred deletions normally wait for the event loop, to which these tests do not return. This
// carries out the pending ones now, for whatever object they were posted to.
void freeClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestChuangKouJiLei : public QObject {
    Q_OBJECT
private slots:
    void windowKindOfTellsKindsApart();
    void singleInstanceWindowIsReused();
    void closingWindowIsNotReused();
    void createAnewGivesSeparateWindows();
    void modalResults_data();
    void modalResults();
    void modalDialogIsFreedAfterResultIsRead();
    void dialogWithCallbackFreesItself();
};

void TestChuangKouJiLei::windowKindOfTellsKindsApart()
{
    GLO_ChuangKou_ZhuChuangKou mainWin;
    // Made with new and left to their owner: mainWin deletes its children when it goes out of
    // scope.
    auto *module = new GLO_ChuangKou_DuoKaiChuangKou(&mainWin);
    auto *dlg = new GLO_ChuangKou_DuiHuaKuang(&mainWin);
    QWidget plain;
    QCOMPARE(windowKindOf(&mainWin), WindowKind::MainWindow);
    QCOMPARE(windowKindOf(module), WindowKind::ModuleWindow);
    QCOMPARE(windowKindOf(dlg), WindowKind::Dialog);
    QCOMPARE(windowKindOf(&plain), WindowKind::NotOurs);
    QCOMPARE(windowKindOf(nullptr), WindowKind::NotOurs);
    // a module window owned by the main window is still a window of its own
    QVERIFY(module->isWindow());
}

void TestChuangKouJiLei::singleInstanceWindowIsReused()
{
    GLO_ChuangKou_ZhuChuangKou mainWin;
    TTestModuleFrm::created = 0;
    TTestModuleFrm *first = TTestModuleFrm::instance.open(&mainWin, 1);
    first->showMinimized();
    // No second window is built, so tag 2 goes unused, and the minimized window is restored and
    // shown.
    TTestModuleFrm *again = TTestModuleFrm::instance.open(&mainWin, 2);
    QCOMPARE(again, first);
    QCOMPARE(TTestModuleFrm::created, 1);
    QVERIFY(again->isVisible());
    QVERIFY(!again->isMinimized());

    // Taken before closing, since a QPointer turns null when its object is deleted, while first
    // would be left dangling.
    QPointer<TTestModuleFrm> old = first;
    QVERIFY(first->close());
    freeClosedWindows();
    QVERIFY(old.isNull()); // closing frees it; no hidden instance stays behind
    QVERIFY(!TTestModuleFrm::instance.isOpen());

    TTestModuleFrm *fresh = TTestModuleFrm::instance.open(&mainWin, 3);
    QCOMPARE(TTestModuleFrm::created, 2);
    QCOMPARE(fresh->m_tag, 3);
    QVERIFY(fresh->isVisible());
    fresh->close();
    freeClosedWindows();
}

void TestChuangKouJiLei::closingWindowIsNotReused()
{
    // reopened before the closed window is actually freed: must not hand out the doomed one
    GLO_ChuangKou_ZhuChuangKou mainWin;
    TTestModuleFrm::created = 0;
    TTestModuleFrm *first = TTestModuleFrm::instance.open(&mainWin, 1);
    QPointer<TTestModuleFrm> old = first;
    first->close();
    TTestModuleFrm *second = TTestModuleFrm::instance.open(&mainWin, 2);
    QCOMPARE(TTestModuleFrm::created, 2);
    QCOMPARE(second->m_tag, 2);
    // The first window is deleted only now, after the holder has moved on to the second. Its end
    // must not clear the holder, as current() shows below.
    freeClosedWindows();
    QVERIFY(old.isNull());
    QCOMPARE(TTestModuleFrm::instance.current(), second);
    second->close();
    freeClosedWindows();
}

void TestChuangKouJiLei::createAnewGivesSeparateWindows()
{
    GLO_ChuangKou_ZhuChuangKou mainWin;
    // Bypasses the single-instance holder, so two calls give two windows, and closing one leaves
    // the other alone.
    QPointer<TTestModuleFrm> a = openNewModuleWindow<TTestModuleFrm>(&mainWin, 1);
    QPointer<TTestModuleFrm> b = openNewModuleWindow<TTestModuleFrm>(&mainWin, 2);
    QVERIFY(a && b && a != b);
    QVERIFY(a->isVisible() && b->isVisible());
    a->close();
    freeClosedWindows();
    QVERIFY(a.isNull());
    QVERIFY(b);
}

void TestChuangKouJiLei::modalResults_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("ok") << "ok" << int(GLO_ChuangKou_DuiHuaKuang::mrOk);
    QTest::newRow("cancel") << "cancel" << int(GLO_ChuangKou_DuiHuaKuang::mrCancel);
    QTest::newRow("title bar close") << "close" << int(GLO_ChuangKou_DuiHuaKuang::mrCancel);
    QTest::newRow("qt accept") << "accept" << 1;
    // QDialog's own code for reject() is 0, but ShowModal() must return 2 here.
    QTest::newRow("qt reject") << "reject" << 2;
    QTest::newRow("custom result") << "custom" << 7;
}

void TestChuangKouJiLei::modalResults()
{
    QFETCH(QString, how);
    QFETCH(int, expected);
    GLO_ChuangKou_DuiHuaKuang dlg;
    // Set up before ShowModal(), which does not return until the dialog is closed; the answer has
    // to come from inside that call.
    testsupport::DialogAnswer<GLO_ChuangKou_DuiHuaKuang> answer([&](GLO_ChuangKou_DuiHuaKuang *shown) {
        if (how == u"ok")
            shown->SetModalResult(GLO_ChuangKou_DuiHuaKuang::mrOk);
        else if (how == u"cancel")
            shown->SetModalResult(GLO_ChuangKou_DuiHuaKuang::mrCancel);
        else if (how == u"close")
            shown->close();
        else if (how == u"accept")
            shown->accept();
        else if (how == u"reject")
            shown->reject();
        else
            shown->SetModalResult(7);
    });
    QCOMPARE(dlg.ShowModal(), expected);
}

void TestChuangKouJiLei::modalDialogIsFreedAfterResultIsRead()
{
    QPointer<TTestDlg> seen;
    QString output;
    testsupport::DialogAnswer<TTestDlg> answer([](TTestDlg *d) { d->SetModalResult(GLO_ChuangKou_DuiHuaKuang::mrOk); });
    // The callback gets the dialog while it still exists, so whatever the caller needs must be
    // copied out there, as m_output is.
    const int mr = execModalDialog<TTestDlg>(
        [&](TTestDlg &dlg, int result) {
            seen = &dlg;
            QCOMPARE(result, 1);
            output = dlg.m_output;
        },
        nullptr);
    QCOMPARE(mr, 1);
    QCOMPARE(output, QStringLiteral("picked"));
    // Already null without freeClosedWindows(): the dialog is gone by the time the call returns.
    QVERIFY(seen.isNull());
}

void TestChuangKouJiLei::dialogWithCallbackFreesItself()
{
    QPointer<TTestDlg> dlg = new TTestDlg;
    int result = -1;
    // Returns at once with the dialog on screen, unlike ShowModal(), so the test itself can close
    // it.
    dlg->ShowModalWithCallback([&](int mr) { result = mr; });
    QVERIFY(dlg->isVisible());
    dlg->close();
    // The callback has run by the time close() returns, before the dialog is deleted. The start
    // value -1 shows that it ran at all.
    QCOMPARE(result, int(GLO_ChuangKou_DuiHuaKuang::mrCancel));
    freeClosedWindows();
    QVERIFY(dlg.isNull());
}

QTEST_MAIN(TestChuangKouJiLei)
#include "tst_UGlo_ChuangKouJiLei.moc"
