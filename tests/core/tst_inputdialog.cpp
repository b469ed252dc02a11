/*
 * Drives TGloInputDlg through its real widgets and checks what a confirmed or cancelled dialog
 * leaves behind. Most tests open it non-modally through openDialog, fill an editor, press a button
 * or key, then read the dialog result and param.val1, where the confirmed value arrives. Enter and
 * Escape in Edit_String are ignored for a short time after showing, so tests that expect those
 * keys to work there call passKeyGuard first. The last test takes the modal route through
 * TzqkFunPack, where a DialogAnswer must be in place before the blocking call.
 */
#include "core/UGloInputDlg.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UzqkFunPack.h"
#include "tests/support/DialogAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <functional>
#include <memory>

// Lets the enum travel through the typed columns of the data tables. The macro specialises a Qt
// template, so it has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(TUsualInputFrmType)

namespace {

using Fill = std::function<void(TGloInputDlg &)>;

// Shows the dialog without exec(), so the test keeps control while it is open. The dialog writes
// its answer through param on confirmation, so param must outlive it; the tests declare param
// first, which makes it the last of the two to be destroyed.
std::unique_ptr<TGloInputDlg> openDialog(TUsualInputFrmType type, const TValue &ini, const TValue &extra,
                                         TzqkParam *param, const QString &prompt = QStringLiteral("提示文字"))
{
    // There is no parent widget, so the returned unique_ptr is the sole owner.
    auto dlg = std::make_unique<TGloInputDlg>(nullptr, type, ini, extra, prompt, param);
    dlg->show();
    (void)QTest::qWaitForWindowExposed(dlg.get());
    return dlg;
}

// Lets the opening guard pass, by the dialog's own clock, so that Enter and Escape in the edit
// count; false if it never did.
bool passKeyGuard(const TGloInputDlg &dlg)
{
    // qWaitFor keeps processing events while it polls, and gives up after 30 seconds. The
    // comparison is strict: an elapsed time equal to KeyGuardMs does not yet count as passed.
    return QTest::qWaitFor([&dlg] { return dlg.m_StartTimeTick.elapsed() > TGloInputDlg::KeyGuardMs; }, 30000);
}

// Finds the balloon's label by object name, at any depth below container. With no balloon the
// result is an empty string, so comparing it with an expected message fails cleanly instead of
// dereferencing null.
QString balloonText(QWidget *container)
{
    auto *label = container->findChild<QLabel *>(QString::fromLatin1(TzqkFunPack::BalloonTextTag));
    return label ? label->text() : QString();
}

} // namespace

// QtTest runs the private slots as tests and pairs each X_data slot with X, which then runs once
// per row. A renamed test therefore needs its _data slot renamed with it.
class TestInputDialog : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and again before every data row, so each one
    // starts with the today provider reset.
    void init() { TzqkFunPack::SetTodayProvider({}); }

    void valueOfEachKind_data();
    void valueOfEachKind();
    void initialValueShown_data();
    void initialValueShown();
    void invalidNumberKeepsDialogOpen_data();
    void invalidNumberKeepsDialogOpen();
    void upDownAndWheelStepNumbers_data();
    void upDownAndWheelStepNumbers();
    void enterIgnoredRightAfterOpening();
    void escapeCancelsAndLeavesParamAlone();
    void integerEditFiltersTypedCharacters();
    void doInputBoxRunsModally();
};

// Each row gives the constructor arguments, an action on the open dialog and the value expected in
// param.val1. For a list, ini holds the items, one per line, and extra the index to preselect.
void TestInputDialog::valueOfEachKind_data()
{
    QTest::addColumn<TUsualInputFrmType>("type");
    QTest::addColumn<TValue>("ini");
    QTest::addColumn<TValue>("extra");
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<TValue>("expected");

    QTest::newRow("text kept untrimmed") << eIT_Text << TValue() << TValue()
        << Fill([](TGloInputDlg &d) { d.Edit_String->setText(QStringLiteral("  退号 备注 ")); })
        << TValue(QStringLiteral("  退号 备注 "));
    QTest::newRow("date at midnight") << eIT_Date << TValue() << TValue()
        << Fill([](TGloInputDlg &d) { d.DateEdit_Date->setDate(QDate(2024, 2, 29)); })
        << TValue(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // A date-time needs some date, so a time alone comes back on the fixed day 1899-12-30 and not
    // on today's date.
    QTest::newRow("time on the zero day") << eIT_Time << TValue() << TValue()
        << Fill([](TGloInputDlg &d) { d.TimeEdit_Time->setTime(QTime(8, 45)); })
        << TValue(QDateTime(QDate(1899, 12, 30), QTime(8, 45)));
    QTest::newRow("date joined with time") << eIT_DateTime << TValue() << TValue()
        << Fill([](TGloInputDlg &d) {
               d.DateEdit_DateTime->setDate(QDate(2025, 1, 1));
               d.TimeEdit_DateTime->setTime(QTime(23, 59));
           })
        << TValue(QDateTime(QDate(2025, 1, 1), QTime(23, 59)));
    QTest::newRow("negative integer") << eIT_Integer << TValue(20) << TValue()
        << Fill([](TGloInputDlg &d) { d.Edit_String->setText(QStringLiteral("-15")); })
        << TValue(-15);
    // The text 0.10 must equal the decimal 0.1. A detour through a binary double would not be
    // exact, as 0.1 has no finite binary form.
    QTest::newRow("float is exact") << eIT_Float << TValue() << TValue()
        << Fill([](TGloInputDlg &d) { d.Edit_String->setText(QStringLiteral("0.10")); })
        << TValue(Decimal::of("0.1"));
    QTest::newRow("float with trailing point") << eIT_Float << TValue() << TValue()
        << Fill([](TGloInputDlg &d) { d.Edit_String->setText(QStringLiteral("12.")); })
        << TValue(Decimal::of("12"));
    // The answer is the zero-based index, not the item text: picking the third line gives 2,
    // replacing the preselected 0.
    QTest::newRow("list index") << eIT_SingleList << TValue(QStringLiteral("现金\n银行卡\n微信\n")) << TValue(0)
        << Fill([](TGloInputDlg &d) { d.ComboBox_SingleList->setCurrentIndex(2); })
        << TValue(2);
    // Index 5 does not exist among three items, so nothing is selected and confirming yields -1,
    // the combo box's value for no selection. The items are also separated by CR LF here, unlike
    // the row above.
    QTest::newRow("list out-of-range preselection gives -1") << eIT_SingleList
        << TValue(QStringLiteral("a\r\nb\r\nc")) << TValue(5) << Fill([](TGloInputDlg &) {}) << TValue(-1);
    QTest::newRow("boolean no") << eIT_Boolean << TValue() << TValue()
        << Fill([](TGloInputDlg &d) { d.RadioButton_Boolean_False->setChecked(true); })
        << TValue(false);
    QTest::newRow("boolean empty preselects yes") << eIT_Boolean << TValue() << TValue()
        << Fill([](TGloInputDlg &) {}) << TValue(true);
}

void TestInputDialog::valueOfEachKind()
{
    QFETCH(TUsualInputFrmType, type);
    QFETCH(TValue, ini);
    QFETCH(TValue, extra);
    QFETCH(Fill, fill);
    QFETCH(TValue, expected);

    TzqkParam param;
    // A marker value: confirming may write val1 but has to leave val2 as the caller set it.
    param.val2 = TValue(QStringLiteral("untouched"));
    auto dlg = openDialog(type, ini, extra, &param);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("数据输入"));
    QCOMPARE(dlg->size(), QSize(650, 210));
    QVERIFY(dlg->ValueControl()->isVisible());
    fill(*dlg);
    // The button is clicked straight after opening, with no passKeyGuard, since the guard concerns
    // keys in the edit.
    QTest::mouseClick(dlg->Button_OK, Qt::LeftButton);

    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    // The kind is compared on its own, so a result that merely compares equal but has the wrong
    // kind is still caught.
    QCOMPARE(param.val1.kind(), expected.kind());
    QCOMPARE(param.val1, expected);
    QCOMPARE(param.val2.asString(), QStringLiteral("untouched"));
}

void TestInputDialog::initialValueShown_data()
{
    QTest::addColumn<TUsualInputFrmType>("type");
    QTest::addColumn<TValue>("ini");
    QTest::addColumn<QString>("shown");

    QTest::newRow("integer") << eIT_Integer << TValue(20) << QStringLiteral("20");
    QTest::newRow("float from decimal") << eIT_Float << TValue(Decimal::of("123.40")) << QStringLiteral("123.4");
    QTest::newRow("float empty") << eIT_Float << TValue() << QStringLiteral("0");
    QTest::newRow("text") << eIT_Text << TValue(QStringLiteral("甲乙")) << QStringLiteral("甲乙");
    QTest::newRow("date") << eIT_Date << TValue(QDateTime(QDate(1988, 7, 6), QTime(9, 0))) << QStringLiteral("1988-07-06");
    QTest::newRow("time") << eIT_Time << TValue(QDateTime(QDate(2020, 1, 1), QTime(7, 5))) << QStringLiteral("07:05");
}

void TestInputDialog::initialValueShown()
{
    QFETCH(TUsualInputFrmType, type);
    QFETCH(TValue, ini);
    QFETCH(QString, shown);

    TzqkParam param;
    auto dlg = openDialog(type, ini, TValue(), &param, QStringLiteral("输入年龄"));
    QString text;
    if (type == eIT_Date)
        text = dlg->DateEdit_Date->text();
    else if (type == eIT_Time)
        text = dlg->TimeEdit_Time->text();
    else {
        text = dlg->Edit_String->text();
        // The whole initial text is selected and the edit has focus, so the first character typed
        // replaces the old value.
        QCOMPARE(dlg->Edit_String->selectedText(), text);
        QCOMPARE(QApplication::focusWidget(), dlg->Edit_String);
    }
    QCOMPARE(text, shown);
    // the prompt replaces the label text of the visible panel
    QVERIFY(!dlg->findChildren<QLabel *>().isEmpty());
    // findChildren also returns labels on hidden panels, so a label counts only if it is visible
    // as well as carrying the prompt.
    bool promptShown = false;
    for (QLabel *l : dlg->findChildren<QLabel *>())
        promptShown = promptShown || (l->isVisible() && l->text() == QStringLiteral("输入年龄"));
    QVERIFY(promptShown);
}

void TestInputDialog::invalidNumberKeepsDialogOpen_data()
{
    QTest::addColumn<TUsualInputFrmType>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    const QString noInteger = QStringLiteral("请输入一个有效的整数");
    const QString noNumber = QStringLiteral("请输入一个有效的数字");
    QTest::newRow("pasted letters") << eIT_Integer << QStringLiteral("abc") << noInteger;
    QTest::newRow("empty") << eIT_Integer << QString() << noInteger;
    QTest::newRow("minus inside") << eIT_Integer << QStringLiteral("1-2") << noInteger;
    // 99999999999 consists of digits only but exceeds 2147483647, the largest 32-bit int, so it
    // must be refused like text that is no number.
    QTest::newRow("beyond int") << eIT_Integer << QStringLiteral("99999999999") << noInteger;
    QTest::newRow("decimal in integer") << eIT_Integer << QStringLiteral("1.5") << noInteger;
    QTest::newRow("two points") << eIT_Float << QStringLiteral("1.2.3") << noNumber;
    QTest::newRow("minus alone") << eIT_Float << QStringLiteral("-") << noNumber;
}

void TestInputDialog::invalidNumberKeepsDialogOpen()
{
    QFETCH(TUsualInputFrmType, type);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    // Has to exist before the click, so that it captures the balloon the refused value raises.
    TMessageBoxRecorder recorder;
    TzqkParam param;
    auto dlg = openDialog(type, TValue(), TValue(), &param);
    dlg->Edit_String->setText(typed); // as a paste would leave it
    QTest::mouseClick(dlg->Button_OK, Qt::LeftButton);

    QVERIFY(dlg->isVisible());
    // QDialog::Rejected is 0 too, so this value alone would not tell an open dialog from a
    // cancelled one; the visibility check before it does.
    QCOMPARE(dlg->result(), 0);
    QVERIFY(param.val1.isEmpty());
    QCOMPARE(balloonText(dlg.get()), message);
    QCOMPARE(recorder.lastBalloon(), message);
    // The balloon must point at the offending edit. The message comparison above returns early
    // when nothing was recorded, so last() is not reached on an empty list.
    QCOMPARE(recorder.balloons.last().control.data(), static_cast<QWidget *>(dlg->Edit_String));
    // The complaint is a balloon alone; no message box may be raised along with it.
    QCOMPARE(recorder.count(), 0);
}

void TestInputDialog::upDownAndWheelStepNumbers_data()
{
    QTest::addColumn<TUsualInputFrmType>("type");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key"); // 0 = wheel up, 1 = wheel down
    QTest::addColumn<QString>("after");

    QTest::newRow("float up truncates first") << eIT_Float << QStringLiteral("12.75") << int(Qt::Key_Up) << QStringLiteral("13");
    QTest::newRow("negative float up") << eIT_Float << QStringLiteral("-2.5") << int(Qt::Key_Up) << QStringLiteral("-1");
    QTest::newRow("integer down below zero") << eIT_Integer << QStringLiteral("0") << int(Qt::Key_Down) << QStringLiteral("-1");
    QTest::newRow("not a number left alone") << eIT_Integer << QStringLiteral("abc") << int(Qt::Key_Up) << QStringLiteral("abc");
    QTest::newRow("wheel up") << eIT_Integer << QStringLiteral("7") << 0 << QStringLiteral("8");
    QTest::newRow("wheel down") << eIT_Float << QStringLiteral("7.9") << 1 << QStringLiteral("6");
    QTest::newRow("text kind does not step") << eIT_Text << QStringLiteral("12") << int(Qt::Key_Up) << QStringLiteral("12");
}

void TestInputDialog::upDownAndWheelStepNumbers()
{
    QFETCH(TUsualInputFrmType, type);
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, after);

    TzqkParam param;
    auto dlg = openDialog(type, TValue(), TValue(), &param);
    dlg->Edit_String->setText(start);
    if (key == 0 || key == 1) {
        const QPoint c = dlg->Edit_String->rect().center();
        // An angle delta of 120 is one notch of an ordinary wheel, positive when turned away from
        // the user, so each row makes exactly one step.
        QWheelEvent wheel(c, dlg->Edit_String->mapToGlobal(c), QPoint(), QPoint(0, key == 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers synchronously and does not take ownership, so the event can live on
        // the stack.
        QApplication::sendEvent(dlg->Edit_String, &wheel);
    } else {
        QTest::keyClick(dlg->Edit_String, Qt::Key(key));
    }
    QCOMPARE(dlg->Edit_String->text(), after);
    QVERIFY(dlg->isVisible());
}

// Checks both sides of the guard on one dialog: the same Return key is ignored just after showing
// and accepted once the guard has run out.
void TestInputDialog::enterIgnoredRightAfterOpening()
{
    TzqkParam param;
    // made well before it appears, as on a busy machine: the guard counts from the showing
    TGloInputDlg dlg(nullptr, eIT_Integer, TValue(5), TValue(), QStringLiteral("提示文字"), &param);
    // Lets the guard time run out before the dialog is shown. If the clock were not restarted on
    // showing, the Return below would be accepted.
    QVERIFY(passKeyGuard(dlg));
    dlg.show();
    // Both keys go out directly after show(), before the wait for exposure, as that wait could
    // itself outlast the guard.
    QTest::keyClick(dlg.Edit_String, Qt::Key_Return);
    QTest::keyClick(dlg.Edit_String, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    QVERIFY(param.val1.isEmpty());
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QVERIFY(passKeyGuard(dlg));
    QTest::keyClick(dlg.Edit_String, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(param.val1, TValue(5));
}

// Each block opens its own dialog and destroys it at the closing brace, with param shared by them
// all. The list and date editors get Escape at once; the text edit gets it after passKeyGuard, as
// it would otherwise ignore the key.
void TestInputDialog::escapeCancelsAndLeavesParamAlone()
{
    TzqkParam param;
    param.val1 = TValue(QStringLiteral("before"));
    {
        auto dlg = openDialog(eIT_SingleList, TValue(QStringLiteral("a\nb")), TValue(1), &param);
        QTest::keyClick(dlg->ComboBox_SingleList, Qt::Key_Escape);
        QCOMPARE(GLO_ChuangKou_DuiHuaKuang::toModalResult(dlg->result()), TzqkFunPack::mrCancel);
    }
    {
        auto dlg = openDialog(eIT_Date, TValue(), TValue(), &param);
        QTest::keyClick(dlg->DateEdit_Date, Qt::Key_Escape);
        QCOMPARE(GLO_ChuangKou_DuiHuaKuang::toModalResult(dlg->result()), TzqkFunPack::mrCancel);
    }
    {
        auto dlg = openDialog(eIT_Text, TValue(QStringLiteral("x")), TValue(), &param);
        QVERIFY(passKeyGuard(*dlg));
        QTest::keyClick(dlg->Edit_String, Qt::Key_Escape);
        QVERIFY(!dlg->isVisible());
    }
    {
        // Enter in the list confirms at once (no guard there)
        auto dlg = openDialog(eIT_SingleList, TValue(QStringLiteral("a\nb")), TValue(1), &param);
        QTest::keyClick(dlg->ComboBox_SingleList, Qt::Key_Return);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // The preselected index 1 is confirmed unchanged and replaces the text that val1 held
        // until now.
        QCOMPARE(param.val1, TValue(1));
        return;
    }
}

// keyClicks sends one key event per character, so each passes the edit's filter, which setText
// would bypass. From "-1a2.b3" the integer edit keeps "-123", dropping the point; the float edit
// keeps the point but refuses the e, so "4x.5e" gives "4.5".
void TestInputDialog::integerEditFiltersTypedCharacters()
{
    TzqkParam param;
    auto dlg = openDialog(eIT_Integer, TValue(), TValue(), &param);
    dlg->Edit_String->clear();
    QTest::keyClicks(dlg->Edit_String, QStringLiteral("-1a2.b3"));
    QCOMPARE(dlg->Edit_String->text(), QStringLiteral("-123"));

    auto fdlg = openDialog(eIT_Float, TValue(), TValue(), &param);
    // Clearing first matters because an empty float value is shown as 0.
    fdlg->Edit_String->clear();
    QTest::keyClicks(fdlg->Edit_String, QStringLiteral("4x.5e"));
    QCOMPARE(fdlg->Edit_String->text(), QStringLiteral("4.5"));
}

void TestInputDialog::doInputBoxRunsModally()
{
    // A precondition: with no interceptor installed, the calls below are left to open the real
    // dialog for DialogAnswer to work on.
    QVERIFY(TzqkFunPack::DialogInterceptor() == nullptr);
    GlobalZqkParam().EmptyValue();
    // Set up before DoInputBox, which does not return until the dialog has closed; the lambda
    // fills in and confirms the dialog while that call is blocked.
    testsupport::DialogAnswer<TGloInputDlg> typed([](TGloInputDlg *dlg) {
        dlg->Edit_String->setText(QStringLiteral("42"));
        dlg->Button_OK->click();
    });
    TzqkParam own;
    // The answer arrives in the caller's own param: 42 as typed, not the initial 1.
    QCOMPARE(TzqkFunPack::DoInputBox(eIT_Integer, TValue(1), TValue(), QStringLiteral("数量"), own), TzqkFunPack::mrOk);
    QCOMPARE(own.val1, TValue(42));

    // the callback form: the caller's mailbox stays as it was
    GlobalZqkParam().val1 = TValue(QStringLiteral("keep"));
    testsupport::DialogAnswer<TGloInputDlg> cancelled([](TGloInputDlg *dlg) {
        dlg->Button_Cancle->click();
    });
    // Neither -1 nor "unset" is an expected outcome, so the checks below also prove that the
    // callback ran. It captures these locals by reference and has to be called before
    // DoInputBoxCallBack returns; on cancel it receives mrCancel and an empty value.
    int seenResult = -1;
    TValue seenValue(QStringLiteral("unset"));
    TzqkFunPack::DoInputBoxCallBack(eIT_Text, TValue(), TValue(), QString(),
                                    [&](int mr, const TValue &v) {
                                        seenResult = mr;
                                        seenValue = v;
                                    });
    QCOMPARE(seenResult, TzqkFunPack::mrCancel);
    QVERIFY(seenValue.isEmpty());
    QCOMPARE(GlobalZqkParam().val1.asString(), QStringLiteral("keep"));
}

// Supplies main() with a QApplication, which widgets require. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestInputDialog)
#include "tst_inputdialog.moc"
