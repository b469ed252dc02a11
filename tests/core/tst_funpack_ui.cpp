/*
 * Exercises the helper pack's dialogs, balloon, glow, popup menus and control helpers on real
 * widgets. A dialog call blocks until it is answered, so the answer is prepared beforehand: a
 * DialogAnswer operates the real box, or a TMessageBoxRecorder takes its place, notes the call and
 * answers from a queue. Menu tests build the menu, trigger its actions and read what arrives in
 * the edits. Dates depend on a today provider that is shared static state, so tests that need a
 * certain day set it and cleanup() removes it.
 */
#include "core/UGloInputDlg.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UzqkFunPack.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/XDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Answers the next real message box with `button` once it is up, remembering what it showed.
struct BoxAnswer {
    QString text;
    // Stays NoButton until a box has been seen, so a box that never came up cannot pass for one
    // that defaults to No.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// The lambda keeps the bare pointer, so the BoxAnswer has to live longer than the returned object.
// NoButton as the wanted button means pressing Enter, which tests the box's own default.
testsupport::DialogAnswer<QMessageBox> answerNextBox(BoxAnswer *seen, QMessageBox::StandardButton button)
{
    return testsupport::DialogAnswer<QMessageBox>([seen, button](QMessageBox *box) {
        seen->text = box->text();
        // The box reports its default as a push button. It is turned back into the enum value
        // here, so the test can compare it after the box is gone.
        seen->defaultButton = box->standardButton(box->defaultButton());
        if (button == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Return); // what a hasty person does
        else
            box->button(button)->click();
    });
}

// Separators are left out, so positions in this list differ from those in actions(), and a
// disabled title still counts as an entry.
QList<QAction *> commands(QMenu *menu)
{
    QList<QAction *> out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a;
    return out;
}

} // namespace

class TestFunPackUi : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after each test function and each data row, even a failed one, so a fixed
    // today cannot leak into the next test.
    void cleanup()
    {
        TzqkFunPack::SetTodayProvider({});
    }

    void confirmDefaultsToNoAndCallsBackBeforeReturning_data();
    void confirmDefaultsToNoAndCallsBackBeforeReturning();
    void confirmOrCloseWritesOnlyOnAnAnswer_data();
    void confirmOrCloseWritesOnlyOnAnAnswer();
    void recorderRecordsAndAnswersFromQueues();
    void recordersNestAndRestore();
    void inputQueryMasksAndReturnsValues();

    void balloonReusesOnePopupPerContainer();
    void clickOnTheBalloonWindowReachesTheControl_data();
    void clickOnTheBalloonWindowReachesTheControl();
    void clickOnTheBalloonReachesTheControlOnTheXDisplay();
    void glowRestartsFullDurationAndEnds();

    void dateRangeMenuLayout();
    void dateRanges_data();
    void dateRanges();
    void dateRangeWritesDayBoundsIntoEdits();

    void birthDateMenuLayout();
    void zodiacYears_data();
    void zodiacYears();
    void birthDateFromAge_data();
    void birthDateFromAge();
    void birthDateFromZodiacAndLunar();
    void readOnlyEditIsNeverWritten();

    void gridTitleClickTogglesOrder();
    void helpersOnControls();
};

// The buttons travel as int, and the NoButton row makes answerNextBox press Enter. Deleting needs
// a deliberate Yes, which is why the default matters here.
void TestFunPackUi::confirmDefaultsToNoAndCallsBackBeforeReturning_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("expected");
    QTest::newRow("Enter takes the default No") << int(QMessageBox::NoButton) << TzqkFunPack::mrNo;
    QTest::newRow("Yes clicked") << int(QMessageBox::Yes) << TzqkFunPack::mrYes;
    QTest::newRow("No clicked") << int(QMessageBox::No) << TzqkFunPack::mrNo;
}

void TestFunPackUi::confirmDefaultsToNoAndCallsBackBeforeReturning()
{
    QFETCH(int, button);
    QFETCH(int, expected);
    // A recorder left over from another test would catch the call, and the real box would not
    // appear.
    QVERIFY(TzqkFunPack::DialogInterceptor() == nullptr);

    BoxAnswer seen;
    const auto box = answerNextBox(&seen, QMessageBox::StandardButton(button));
    QStringList order;
    // The callback and the line after the call both write to one list, so their order can be
    // checked: the callback has to run first, with the same value that the call returns.
    const int answer = TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认删除该门诊日志吗?"), [&](int mr) {
        order << QStringLiteral("callback %1").arg(mr);
    });
    order << QStringLiteral("returned");

    QCOMPARE(seen.text, QStringLiteral("确认删除该门诊日志吗?"));
    QCOMPARE(seen.defaultButton, QMessageBox::No);
    QCOMPARE(answer, expected);
    QCOMPARE(order, QStringList({QStringLiteral("callback %1").arg(expected), QStringLiteral("returned")}));
}

// In this box Enter, Esc and the title bar button all mean Cancel, whereas Enter in the plain
// confirm box means No. A caller can thus tell a chosen No from a box that was just dismissed.
void TestFunPackUi::confirmOrCloseWritesOnlyOnAnAnswer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("Yes clicked") << "yes" << TzqkFunPack::mrYes;
    QTest::newRow("No clicked") << "no" << TzqkFunPack::mrNo;
    QTest::newRow("Enter takes the default") << "enter" << TzqkFunPack::mrCancel;
    QTest::newRow("Esc") << "esc" << TzqkFunPack::mrCancel;
    QTest::newRow("closed from the title bar") << "close" << TzqkFunPack::mrCancel;
}

void TestFunPackUi::confirmOrCloseWritesOnlyOnAnAnswer()
{
    QFETCH(QString, how);
    QFETCH(int, expected);
    QString buttons;
    // The button texts are gathered while the box is open, because the box belongs to the helper
    // and may be gone when the call returns.
    testsupport::DialogAnswer<QMessageBox> answer([&](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            buttons += b->text();
        if (how == "yes")
            box->button(QMessageBox::Yes)->click();
        else if (how == "no")
            box->button(QMessageBox::No)->click();
        else if (how == "enter")
            QTest::keyClick(box, Qt::Key_Return);
        else if (how == "esc")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    QCOMPARE(TzqkFunPack::MessageBox_ConfirmOrClose(QStringLiteral("设置该打印模板?")), expected);
    // The labels are searched for within the joined text, so their order and any shortcut letters
    // added to them do not matter.
    QVERIFY(buttons.contains(QStringLiteral("是")) && buttons.contains(QStringLiteral("否")) &&
            buttons.contains(QStringLiteral("取消")));
}

// While the recorder lives, no box appears and the calls return at once. Message boxes, input
// boxes and multi-field queries are kept in separate lists, and confirms and input boxes are
// answered from separate queues.
void TestFunPackUi::recorderRecordsAndAnswersFromQueues()
{
    TMessageBoxRecorder rec;
    TzqkFunPack::MessageBox_Error(QStringLiteral("输入年龄错误"));
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    // Answers are used up in the order in which they were queued.
    rec.queueConfirms({TzqkFunPack::mrYes, TzqkFunPack::mrNo});
    QList<int> answers;
    for (int i = 0; i < 3; ++i) // the third finds the queue empty: the default button, No
        TzqkFunPack::MessageBox_Confirm(QStringLiteral("Q%1").arg(i), [&](int mr) { answers << mr; });
    QCOMPARE(answers, QList<int>({TzqkFunPack::mrYes, TzqkFunPack::mrNo, TzqkFunPack::mrNo}));

    // One error, one information and three confirms make five. The input boxes further down are
    // not part of this list.
    QCOMPARE(rec.count(), 5);
    QCOMPARE(rec.boxes.at(0).kind, TMessageBoxKind::Error);
    QCOMPARE(rec.boxes.at(0).title, QStringLiteral("错误"));
    QCOMPARE(rec.boxes.at(0).text, QStringLiteral("输入年龄错误"));
    QCOMPARE(rec.boxes.at(1).kind, TMessageBoxKind::Information);
    QCOMPARE(rec.boxes.at(2).kind, TMessageBoxKind::Confirm);
    QCOMPARE(rec.boxes.at(2).title, QStringLiteral("确认"));
    QCOMPARE(rec.lastText(), QStringLiteral("Q2"));

    // input boxes: answered from their own queue, Cancel when empty
    rec.queueInput(TzqkFunPack::mrOk, TValue(7));
    TzqkParam p;
    // The queued 7 replaces the proposed 20 in p.val1, the place where the caller finds the
    // entered value.
    QCOMPARE(TzqkFunPack::DoInputBox(eIT_Integer, TValue(20), TValue(), QStringLiteral("输入年龄"), p), TzqkFunPack::mrOk);
    QCOMPARE(p.val1, TValue(7));
    // A marker value shows that Cancel leaves p.val1 as it was, so callers must look at the return
    // value before they use it.
    p.val1 = TValue(QStringLiteral("kept"));
    QCOMPARE(TzqkFunPack::DoInputBox(eIT_Text, TValue(), TValue(), QStringLiteral("备注"), p), TzqkFunPack::mrCancel);
    QCOMPARE(p.val1.asString(), QStringLiteral("kept"));
    QCOMPARE(rec.inputs.size(), 2);
    QCOMPARE(rec.inputs.at(0).type, eIT_Integer);
    QCOMPARE(rec.inputs.at(0).inivalue, TValue(20));
    QCOMPARE(rec.inputs.at(1).prompt, QStringLiteral("备注"));
}

// Recorders behave like a stack: a new one takes over, and its destructor puts the previous one
// back. They must therefore end in the reverse order of their creation, which nested blocks
// guarantee.
void TestFunPackUi::recordersNestAndRestore()
{
    QVERIFY(TzqkFunPack::DialogInterceptor() == nullptr);
    {
        TMessageBoxRecorder outer;
        {
            TMessageBoxRecorder inner;
            TzqkFunPack::MessageBox_Information(QStringLiteral("inner"));
            QCOMPARE(inner.count(), 1);
        }
        TzqkFunPack::MessageBox_Information(QStringLiteral("outer"));
        // The inner message went to the inner recorder alone, so the outer one lists just its own.
        QCOMPARE(outer.texts(), QStringList({QStringLiteral("outer")}));
    }
    QVERIFY(TzqkFunPack::DialogInterceptor() == nullptr);
}

void TestFunPackUi::inputQueryMasksAndReturnsValues()
{
    // the real box: one masked field, one plain
    testsupport::DialogAnswer<QDialog> answer([](QDialog *dlg) {
        const auto edits = dlg->findChildren<QLineEdit *>();
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits.at(0)->echoMode(), QLineEdit::Password);
        QCOMPARE(edits.at(1)->echoMode(), QLineEdit::Normal);
        QCOMPARE(edits.at(1)->text(), QStringLiteral("男 女"));
        edits.at(0)->setText(QStringLiteral("abc123"));
        // The marker in front of the prompt must not be shown, so the first label reads 密码 without
        // it.
        QVERIFY(!dlg->findChild<QLabel *>() || dlg->findChildren<QLabel *>().at(0)->text() == QStringLiteral("密码"));
        dlg->accept();
    });
    QStringList got;
    // A leading character with code 1 makes the field a password field. The second prompt has no
    // such marker and stays readable.
    const int mr = TzqkFunPack::InputQuery_Multi(QStringLiteral("输入"), {QStringLiteral("\x01密码"), QStringLiteral("性别")},
                                                 {QString(), QStringLiteral("男 女")},
                                                 [&](int, const QStringList &v) { got = v; });
    QCOMPARE(mr, TzqkFunPack::mrOk);
    QCOMPARE(got, QStringList({QStringLiteral("abc123"), QStringLiteral("男 女")}));

    // through the recorder: Cancel hands back the initial values
    TMessageBoxRecorder rec;
    // Starts with a value that is no answer used here, so a callback that did not run would be
    // noticed.
    int seen = -1;
    TzqkFunPack::InputQuery_Multi(QStringLiteral("输入模板名称和自定分类"),
                                  {QStringLiteral("模板名称(必录)"), QStringLiteral("大类分类(选填)")}, {},
                                  [&](int r, const QStringList &v) {
                                      seen = r;
                                      got = v;
                                  });
    // The queue is empty, so the answer is Cancel. No initial values were given, yet the list has
    // two empty strings, one for each prompt, so a callback may index it by prompt.
    QCOMPARE(seen, TzqkFunPack::mrCancel);
    QCOMPARE(got, QStringList({QString(), QString()}));
    // The next query gets these values instead of the initial ones, in the order of the prompts.
    rec.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("感冒"), QStringLiteral("内科")});
    TzqkFunPack::InputQuery_Multi(QStringLiteral("输入模板名称和自定分类"),
                                  {QStringLiteral("模板名称(必录)"), QStringLiteral("大类分类(选填)")}, {},
                                  [&](int r, const QStringList &v) {
                                      seen = r;
                                      got = v;
                                  });
    QCOMPARE(seen, TzqkFunPack::mrOk);
    QCOMPARE(got, QStringList({QStringLiteral("感冒"), QStringLiteral("内科")}));
    QCOMPARE(rec.queries.size(), 2);
    QCOMPARE(rec.queries.at(0).caption, QStringLiteral("输入模板名称和自定分类"));
}

// Two calls with the same window must share one popup that changes its text, size and place. The
// rest checks that the balloon does not stand in the way of the controls beneath it.
void TestFunPackUi::balloonReusesOnePopupPerContainer()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    // a button under where the balloon comes, as "导入图片文件" lies under "病人档案已存盘"
    auto *under = new QPushButton(QStringLiteral("导入图片文件"), &window);
    // Placed so that the balloon below the second edit overlaps it, since the click test needs a
    // spot that both cover.
    under->setGeometry(0, 70, 300, 30);
    window.resize(400, 140);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    TzqkFunPack::BaloonPopup(&window, edit, QStringLiteral("第一条"), TPlacement::Right);
    TzqkFunPack::BaloonPopup(&window, other, QStringLiteral("第二条较长的提示文字，需要折行显示才能看全，所以气泡要更高一些"),
                             TPlacement::Bottom);
    // The popup is looked up among the children of the window, so the window owns it and deletes
    // it at the end.
    const auto popups = window.findChildren<QWidget *>(QString::fromLatin1(TzqkFunPack::BalloonPopupTag));
    QCOMPARE(popups.size(), 1);
    QWidget *popup = popups.first();
    QVERIFY(popup->isVisible());
    auto *text = popup->findChild<QLabel *>(QString::fromLatin1(TzqkFunPack::BalloonTextTag));
    QVERIFY(text->text().startsWith(QStringLiteral("第二条")));
    // The width is fixed at 320, and a long text wraps and makes the balloon taller.
    QCOMPARE(popup->width(), 320);
    QVERIFY(popup->height() > 40);
    // below the control it marks
    QCOMPARE(popup->pos(), other->mapToGlobal(QPoint(0, other->height())));
    // it takes no click: one on the balloon goes to the control under it
    QVERIFY(popup->windowFlags().testFlag(Qt::WindowTransparentForInput));

    // the click on the button under it does what it does, and closes the balloon
    const QRect covered = popup->geometry() & QRect(under->mapToGlobal(QPoint()), under->size());
    QVERIFY(!covered.isEmpty());
    int clicks = 0;
    connect(under, &QPushButton::clicked, [&clicks] { ++clicks; });
    // The test click is sent straight to the button, as the window system would do when the
    // balloon lets input through. It must count once and also close the balloon.
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(covered.center()));
    QCOMPARE(clicks, 1);
    QVERIFY(!popup->isVisible());

    // so does a click anywhere else
    TzqkFunPack::BaloonPopup(&window, other, QStringLiteral("第三条"), TPlacement::Bottom);
    QVERIFY(popup->isVisible());
    // This click goes to the first edit, which has nothing to do with the balloon, and still
    // closes it.
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(!popup->isVisible());
}

// Where the platform does not let input through the balloon's window (an X server without
// input shapes), the press and release arrive at the balloon itself: they reach the control
// under it all the same, and the balloon closes.
void TestFunPackUi::clickOnTheBalloonWindowReachesTheControl_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("click") << false;
    QTest::newRow("double-click") << true;
}
namespace {
// Sends the mouse events to the balloon's own window and expects the button beneath to react. Two
// tests share it, one with both kinds of click and one for a real X display.
void clickOnBalloonWindow(bool doubleClick)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *under = new QPushButton(QStringLiteral("写门诊日志"), &window);
    under->setGeometry(0, 30, 300, 30);
    window.resize(400, 140);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(under, &QPushButton::clicked, [&clicks] { ++clicks; });
    TzqkFunPack::BaloonPopup(&window, edit, QStringLiteral("病人档案已存盘"), TPlacement::Bottom);
    QWidget *popup = window.findChild<QWidget *>(QString::fromLatin1(TzqkFunPack::BalloonPopupTag));
    QVERIFY(popup && popup->isVisible());
    // The events go to the native window of the popup, so it has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QRect covered = popup->geometry() & QRect(under->mapToGlobal(QPoint()), under->size());
    QVERIFY(!covered.isEmpty());
    // Takes the middle of the covered part in the balloon's own coordinates, because the event is
    // addressed to the balloon and not to the button.
    const QPoint at = popup->mapFromGlobal(covered.center());
    if (doubleClick)
        QTest::mouseDClick(popup->windowHandle(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, at);
    QVERIFY(!popup->isVisible());
    // A double-click may reach the button as one click or as two, so the test asks for at least
    // one.
    QVERIFY(clicks >= 1);
}
} // namespace

void TestFunPackUi::clickOnTheBalloonWindowReachesTheControl()
{
    QFETCH(bool, doubleClick);
    clickOnBalloonWindow(doubleClick);
}

void TestFunPackUi::clickOnTheBalloonReachesTheControlOnTheXDisplay()
{
    // On other platforms the test returns at once and counts as passed.
    if (!testsupport::onXDisplay())
        return;
    clickOnBalloonWindow(false);
}

// The glow consists of one effect object that has its timer and its animation as children. A
// second request while it glows must reuse that object and start the full time again, not let the
// first timer switch it off early.
void TestFunPackUi::glowRestartsFullDurationAndEnds()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    TzqkFunPack::AppendGlowEffect(nullptr); // nothing happens
    // One second in red, so that the later defaults, gold and 6 seconds, differ in both colour and
    // time.
    TzqkFunPack::AppendGlowEffect(edit, 1, QColor(Qt::red));
    auto *glow = qobject_cast<QGraphicsDropShadowEffect *>(edit->graphicsEffect());
    QVERIFY(glow);
    QCOMPARE(glow->objectName(), QString::fromLatin1(TzqkFunPack::GlowEffectTag));
    QVERIFY(glow->isEnabled());
    // Timer and animation are found by object name below the effect, so renaming or moving them
    // breaks this lookup.
    auto *timer = glow->findChild<QTimer *>(QString::fromLatin1(TzqkFunPack::GlowTimerTag));
    auto *anim = glow->findChild<QSequentialAnimationGroup *>(QString::fromLatin1(TzqkFunPack::GlowAnimationTag));
    QVERIFY(timer && anim);
    QCOMPARE(anim->state(), QAbstractAnimation::Running);

    // well into the first glow (or past it) before it is asked for again
    QTRY_VERIFY_WITH_TIMEOUT(timer->remainingTime() < 500, 30000);
    QElapsedTimer sinceRestart;
    // Started just before the new request, so the measured time covers at least the time the new
    // timer has been running.
    sinceRestart.start();
    TzqkFunPack::AppendGlowEffect(edit); // gold, 6 s, the same effect object
    // The pointer must be the same: a second effect set on the edit would delete the first one,
    // and the pointers taken above would dangle.
    QCOMPARE(edit->graphicsEffect(), glow);
    // Compares red, green and blue without the alpha value.
    QCOMPARE(glow->color().rgb(), QColor::fromRgba(TzqkFunPack::GlowGold).rgb());
    QCOMPARE(timer->interval(), 6000);
    QVERIFY(glow->isEnabled());
    QVERIFY(timer->isActive());
    // the full 6 s counted from the new request, not the under half a second left of the first
    // glow; no events ran since, so it has not fired. Half of it is the bound: a coarse timer may
    // come due early and a busy machine may stall between the two readings.
    const int left = timer->remainingTime();
    // Read after the remaining time, so a pause between the two readings makes the bound looser,
    // not stricter. After 200 ms the timer should show about 5800 left, and 2800 would do.
    const qint64 since = sinceRestart.elapsed();
    QVERIFY2(left >= 6000 / 2 - since,
             qPrintable(QStringLiteral("%1 ms left %2 ms after the request").arg(left).arg(since)));

    // a short glow ends by itself
    TzqkFunPack::AppendGlowEffect(edit, 1);
    // Waits while events are processed, since the timer can fire only when the event loop runs.
    // Three seconds leave room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!glow->isEnabled(), 3000);
    QCOMPARE(anim->state(), QAbstractAnimation::Stopped);
}

// The position of an entry matters here, because another test picks commands by position. A new
// range therefore also means changing the counts and the positions used in that test.
void TestFunPackUi::dateRangeMenuLayout()
{
    QWidget w;
    auto *b = new QDateTimeEdit(&w);
    auto *e = new QDateTimeEdit(&w);
    auto *helper = TzqkFunPack::CreateContextMenu_ForDateRangePair(&w, b, e);
    // The helper is a child of the given widget, so nobody has to delete it.
    QCOMPARE(helper->parent(), &w);
    QMenu *menu = helper->PopupMenu();
    const auto all = menu->actions();
    QCOMPARE(all.size(), 28); // title and 13 commands, each followed by a separator
    QCOMPARE(all.at(0)->text(), QStringLiteral("快捷选择一个时间段"));
    // The title is an entry too, but disabled, so it can be read and not chosen.
    QVERIFY(!all.at(0)->isEnabled());
    for (int i = 1; i < all.size(); i += 2)
        QVERIFY(all.at(i)->isSeparator());
    QStringList names;
    // The first entry is the title and is skipped, which leaves the thirteen ranges in menu order.
    for (QAction *a : commands(menu).mid(1))
        names << a->text();
    QCOMPARE(names, QStringList({"今日", "昨日", "前日", "本周", "上周", "本月", "上月", "本季度", "上季度",
                                 "今年全年", "上年全年", "上年上半年", "上年下半年"}));
    // With this policy Qt does not open the edit's own menu and signals the request instead, which
    // gives the helper the chance to show its menu.
    QCOMPARE(b->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(e->contextMenuPolicy(), Qt::CustomContextMenu);
}

// The tags 0 to 12 follow the order of the menu, from 今日 to 上年下半年. The days are chosen at the
// edges: a Sunday, a Monday, 1 January and 31 December.
void TestFunPackUi::dateRanges_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    const QDate sunday(2024, 3, 10); // a Sunday
    // Weeks run from Monday to Sunday, so Sunday 10 March closes the week that began on 4 March.
    // Code that counts Sunday as the first day would give the wrong week here.
    QTest::newRow("sunday: this week from the Monday before") << sunday << 3 << QDate(2024, 3, 4) << sunday;
    QTest::newRow("sunday: last week") << sunday << 4 << QDate(2024, 2, 26) << QDate(2024, 3, 3);
    QTest::newRow("sunday: today") << sunday << 0 << sunday << sunday;
    // The range covers the whole week, including the days after today, up to Sunday 17 March.
    QTest::newRow("monday: this week") << QDate(2024, 3, 11) << 3 << QDate(2024, 3, 11) << QDate(2024, 3, 17);
    QTest::newRow("leap February") << sunday << 6 << QDate(2024, 2, 1) << QDate(2024, 2, 29);

    const QDate newYear(2025, 1, 1); // a Wednesday
    QTest::newRow("new year: yesterday") << newYear << 1 << QDate(2024, 12, 31) << QDate(2024, 12, 31);
    QTest::newRow("new year: day before yesterday") << newYear << 2 << QDate(2024, 12, 30) << QDate(2024, 12, 30);
    // The week is not cut at the turn of the year: it starts on 30 December 2024 and ends on 5
    // January 2025.
    QTest::newRow("new year: week across the years") << newYear << 3 << QDate(2024, 12, 30) << QDate(2025, 1, 5);
    QTest::newRow("new year: last week") << newYear << 4 << QDate(2024, 12, 23) << QDate(2024, 12, 29);
    QTest::newRow("new year: this month") << newYear << 5 << QDate(2025, 1, 1) << QDate(2025, 1, 31);
    // In January the previous month lies in the previous year, and the same goes for the previous
    // quarter two rows down.
    QTest::newRow("new year: last month is December") << newYear << 6 << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    QTest::newRow("new year: this quarter") << newYear << 7 << QDate(2025, 1, 1) << QDate(2025, 3, 31);
    QTest::newRow("new year: last quarter") << newYear << 8 << QDate(2024, 10, 1) << QDate(2024, 12, 31);
    QTest::newRow("new year: this year") << newYear << 9 << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    QTest::newRow("new year: last year") << newYear << 10 << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("new year: last first half") << newYear << 11 << QDate(2024, 1, 1) << QDate(2024, 6, 30);
    QTest::newRow("new year: last second half") << newYear << 12 << QDate(2024, 7, 1) << QDate(2024, 12, 31);

    const QDate newYearsEve(2024, 12, 31);
    QTest::newRow("year end: this quarter") << newYearsEve << 7 << QDate(2024, 10, 1) << QDate(2024, 12, 31);
    QTest::newRow("year end: last quarter") << newYearsEve << 8 << QDate(2024, 7, 1) << QDate(2024, 9, 30);
    QTest::newRow("year end: last month") << newYearsEve << 6 << QDate(2024, 11, 1) << QDate(2024, 11, 30);
    // A tag without a range gives two null dates, so a caller can recognise that there is nothing
    // to write.
    QTest::newRow("unknown tag") << newYearsEve << 13 << QDate() << QDate();
}

void TestFunPackUi::dateRanges()
{
    QFETCH(QDate, today);
    QFETCH(int, tag);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // Today is passed in, so these rows work without the today provider.
    const auto range = TRiQiFanWeiChaXun_FuZhuQi::RangeOf(tag, today);
    QCOMPARE(range.first, first);
    QCOMPARE(range.second, last);
}

void TestFunPackUi::dateRangeWritesDayBoundsIntoEdits()
{
    TzqkFunPack::SetTodayProvider([] { return QDate(2024, 3, 10); }); // e.g. the server's date
    QWidget w;
    auto *b = new QDateTimeEdit(&w);
    auto *e = new QDateTimeEdit(&w);
    auto *helper = TzqkFunPack::CreateContextMenu_ForDateRangePair(&w, b, e);
    // Position 0 is the title, so position 4 is 本周, whose tag is 3.
    commands(helper->PopupMenu()).at(4)->trigger(); // "本周"
    QCOMPARE(b->dateTime(), QDateTime(QDate(2024, 3, 4), QTime(0, 0, 0, 0)));
    // The second edit gets the last millisecond of the day, so records from the evening of the
    // last day fall within the range.
    QCOMPARE(e->dateTime(), QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 999)));
}

void TestFunPackUi::birthDateMenuLayout()
{
    // Fixes the year for the ages in the menu texts below, which would otherwise change with the
    // calendar.
    TzqkFunPack::SetTodayProvider([] { return QDate(2025, 6, 15); });
    QWidget w;
    auto *edit = new QLineEdit(&w);
    QMenu menu;
    // An entry from before shows that the helper empties the menu it is given and does not add to
    // it. It is missing from the list expected below.
    menu.addAction(QStringLiteral("old entry"));
    auto *helper = TzqkFunPack::CreateContextMenu_CSRQ_12ShengXiaoCuanZe(&w, edit, &menu, QStringLiteral("yyyyMMdd"), 1920, 1, 1);
    QCOMPARE(helper->parent(), &w);

    QStringList shape;
    for (QAction *a : menu.actions())
        shape << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The positions in this list are used by the other birth date tests: 0 asks for the age, 2 for
    // the lunar date. Position 4 is a disabled heading, and the twelve animals follow in groups of
    // four.
    QCOMPARE(shape, QStringList({"直接输入年龄", "-", "输入农历出生日期转换公历日期", "-", "根据生肖推测出生年月", "-",
                                 "鼠年出生", "牛年出生", "虎年出生", "兔年出生", "-", "龙年出生", "蛇年出生",
                                 "马年出生", "羊年出生", "-", "猴年出生", "鸡年出生", "狗年出生", "猪年出生"}));
    QVERIFY(!menu.actions().at(4)->isEnabled());

    const auto items = helper->ZodiacItems();
    QCOMPARE(items[0], helper->m_MenuItem_Shu);
    QCOMPARE(items[11], helper->m_MenuItem_Zhu);
    const auto shu = helper->m_MenuItem_Shu->menu()->actions();
    QCOMPARE(shu.size(), 10);
    // The rat year 1912 lies before the start year 1920 but belongs to the same twelve-year cycle.
    // The age is the plain difference of the years, 2025 less 1912.
    QCOMPARE(shu.first()->text(), QStringLiteral("1912年--113岁"));
    QCOMPARE(shu.first()->data().toInt(), 1912);
    QCOMPARE(shu.at(9)->text(), QStringLiteral("2020年--5岁"));
    const auto zhu = helper->m_MenuItem_Zhu->menu()->actions();
    // The pig years begin with 1923, and the tenth is 2031. That lies after 2025, so the text
    // carries no age.
    QCOMPARE(zhu.last()->text(), QStringLiteral("2031年")); // not born yet: no age
    QCOMPARE(zhu.at(8)->text(), QStringLiteral("2019年--6岁"));
}

// Positions run from 1 for the rat to 12 for the pig. The list begins in the cycle, counted from a
// rat year, that contains the start year: 1920 lies in 1912 to 1923, so the rat gives 1912 and the
// pig 1923.
void TestFunPackUi::zodiacYears_data()
{
    QTest::addColumn<int>("startyear");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("firstYear");

    QTest::newRow("1920 is a monkey year") << 1920 << 9 << 1920;
    QTest::newRow("1920 rat") << 1920 << 1 << 1912;
    QTest::newRow("1920 pig") << 1920 << 12 << 1923;
    QTest::newRow("1960 rat") << 1960 << 1 << 1960;
    // A start year that is itself a rat year opens its own cycle, so the list begins with it and
    // not twelve years earlier.
    QTest::newRow("1948 rat, remainder 0") << 1948 << 1 << 1948;
    // The other edge: 1959 is the last year of the cycle that began in 1948.
    QTest::newRow("1959 pig") << 1959 << 12 << 1959;
    QTest::newRow("2024 dragon") << 2024 << 5 << 2024;
}

void TestFunPackUi::zodiacYears()
{
    QFETCH(int, startyear);
    QFETCH(int, position);
    QFETCH(int, firstYear);
    const QList<int> years = TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::ZodiacYears(startyear, position);
    QCOMPARE(years.size(), 10);
    QCOMPARE(years.first(), firstYear);
    // Ten years at steps of twelve span nine steps, which is 108.
    QCOMPARE(years.last(), firstYear + 108);
    // Also checks the way back: each listed year has to lead to the position it was made for.
    for (int y : years)
        QCOMPARE(TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::ZodiacPosition(y), position);
}

// Ages from 2 to 109 are accepted, and both edges are tested with their neighbours 1 and 110. The
// birth date is today moved back by that number of years.
void TestFunPackUi::birthDateFromAge_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("age");
    QTest::addColumn<QString>("written"); // empty: refused with the error box

    QTest::newRow("age 1 refused") << QDate(2025, 6, 15) << 1 << QString();
    QTest::newRow("age 110 refused") << QDate(2025, 6, 15) << 110 << QString();
    QTest::newRow("negative refused") << QDate(2025, 6, 15) << -5 << QString();
    QTest::newRow("age 2 accepted") << QDate(2025, 6, 15) << 2 << QStringLiteral("20230615");
    QTest::newRow("age 109 accepted") << QDate(2025, 6, 15) << 109 << QStringLiteral("19160615");
    // 2024 less 21 is 2003, which has no 29 February, so the date falls back to the 28th. With 20
    // years it lands in 2004 and keeps the 29th.
    QTest::newRow("29 February into a common year") << QDate(2024, 2, 29) << 21 << QStringLiteral("20030228");
    QTest::newRow("29 February into a leap year") << QDate(2024, 2, 29) << 20 << QStringLiteral("20040229");
}

void TestFunPackUi::birthDateFromAge()
{
    QFETCH(QDate, today);
    QFETCH(int, age);
    QFETCH(QString, written);

    // The provider holds its own copy of the date and stays valid until cleanup() removes it.
    TzqkFunPack::SetTodayProvider([today] { return today; });
    TMessageBoxRecorder rec;
    // Queued before the menu entry is triggered, because the handler asks for the age at once and
    // does not wait.
    rec.queueInput(TzqkFunPack::mrOk, TValue(age));
    QWidget w;
    auto *edit = new QLineEdit(QStringLiteral("before"), &w);
    QMenu menu;
    TzqkFunPack::CreateContextMenu_CSRQ_12ShengXiaoCuanZe(&w, edit, &menu, QStringLiteral("yyyyMMdd"), 1920, 1, 1);
    menu.actions().at(0)->trigger();

    QCOMPARE(rec.inputs.size(), 1);
    QCOMPARE(rec.inputs.at(0).type, eIT_Integer);
    QCOMPARE(rec.inputs.at(0).inivalue, TValue(20));
    QCOMPARE(rec.inputs.at(0).prompt, QStringLiteral("输入年龄"));
    // A refused age shows the error and leaves the old text in place. An accepted one writes the
    // date without any message.
    if (written.isEmpty()) {
        QCOMPARE(rec.texts(), QStringList({QStringLiteral("输入年龄错误")}));
        QCOMPARE(rec.lastKind(), TMessageBoxKind::Error);
        QCOMPARE(edit->text(), QStringLiteral("before"));
    } else {
        QCOMPARE(rec.count(), 0);
        QCOMPARE(edit->text(), written);
    }
}

// Covers the two other ways to fill in the date: a year picked under an animal, completed with the
// default month and day, and a lunar date converted to the solar calendar.
void TestFunPackUi::birthDateFromZodiacAndLunar()
{
    TzqkFunPack::SetTodayProvider([] { return QDate(2025, 6, 15); });
    QWidget w;
    auto *edit = new QLineEdit(&w);
    QMenu menu;
    auto *helper = TzqkFunPack::CreateContextMenu_CSRQ_12ShengXiaoCuanZe(&w, edit, &menu, QStringLiteral("yyyy-MM-dd"), 1920, 2, 29);
    // default 29 February: kept in a leap year, 1 January otherwise
    helper->m_MenuItem_Shu->menu()->actions().at(8)->trigger(); // 2008
    QCOMPARE(edit->text(), QStringLiteral("2008-02-29"));
    helper->m_MenuItem_Niu->menu()->actions().at(8)->trigger(); // 2009
    QCOMPARE(edit->text(), QStringLiteral("2009-01-01"));

    // lunar birth date: asked as a date, converted, written
    TMessageBoxRecorder rec;
    // The year, month and day of this value are meant as a lunar date. The first day of the first
    // lunar month of 2000 was 5 February in the solar calendar.
    rec.queueInput(TzqkFunPack::mrOk, TValue(QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
    menu.actions().at(2)->trigger();
    QCOMPARE(rec.inputs.at(0).type, eIT_Date);
    QCOMPARE(rec.inputs.at(0).prompt, QStringLiteral("输入农历出生日期"));
    // The proposal is the day from the provider, not the clock of the machine.
    QCOMPARE(rec.inputs.at(0).inivalue.asDateTime().date(), QDate(2025, 6, 15));
    QCOMPARE(edit->text(), QStringLiteral("2000-02-05"));
    // a lunar date that does not exist gives 1 January of year 1
    rec.queueInput(TzqkFunPack::mrOk, TValue(QDateTime(QDate(2001, 1, 31), QTime(0, 0))));
    menu.actions().at(2)->trigger();
    QCOMPARE(edit->text(), QStringLiteral("0001-01-01"));
    // cancel leaves the edit alone
    menu.actions().at(2)->trigger();
    QCOMPARE(edit->text(), QStringLiteral("0001-01-01"));
}

void TestFunPackUi::readOnlyEditIsNeverWritten()
{
    TMessageBoxRecorder rec;
    // 30 is an accepted age, so the edit keeps its text only because it is read-only.
    rec.queueInput(TzqkFunPack::mrOk, TValue(30));
    QWidget w;
    auto *edit = new QLineEdit(QStringLiteral("19800101"), &w);
    edit->setReadOnly(true);
    QMenu menu;
    auto *helper = TzqkFunPack::CreateContextMenu_CSRQ_12ShengXiaoCuanZe(&w, edit, &menu, QStringLiteral("yyyyMMdd"), 1920, 1, 1);
    menu.actions().at(0)->trigger();
    // The second way to write is tried as well, since the animal menus do not go through an input
    // box.
    helper->m_MenuItem_Long->menu()->actions().first()->trigger();
    QCOMPARE(edit->text(), QStringLiteral("19800101"));
}

void TestFunPackUi::gridTitleClickTogglesOrder()
{
    QStandardItemModel model(3, 2);
    // The second column holds the original row numbers, and the sort under test is by the first.
    model.setHorizontalHeaderLabels({QStringLiteral("MC"), QStringLiteral("GG")});
    const QStringList names = {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")};
    for (int r = 0; r < 3; ++r) {
        model.setItem(r, 0, new QStandardItem(names.at(r)));
        model.setItem(r, 1, new QStandardItem(QString::number(r)));
    }
    QTableView grid;
    grid.setModel(&model);
    // Reads from the model, not from the view, so the checks show the order of the rows
    // themselves.
    auto column0 = [&] {
        QStringList c;
        for (int r = 0; r < 3; ++r)
            c << model.item(r, 0)->text();
        return c;
    };
    // The first click sorts ascending, and each further click on the same column turns the order
    // around.
    TzqkFunPack::OrderByFieldOnGridTitleClick(&grid, 0);
    QCOMPARE(column0(), QStringList({"a", "b", "c"}));
    TzqkFunPack::OrderByFieldOnGridTitleClick(&grid, 0);
    QCOMPARE(column0(), QStringList({"c", "b", "a"}));
    TzqkFunPack::OrderByFieldOnGridTitleClick(&grid, 0);
    QCOMPARE(column0(), QStringList({"a", "b", "c"}));
    // Column numbers outside the grid must neither fail nor change the order.
    TzqkFunPack::OrderByFieldOnGridTitleClick(&grid, 5); // outside: nothing
    TzqkFunPack::OrderByFieldOnGridTitleClick(&grid, -1);
    QCOMPARE(column0(), QStringList({"a", "b", "c"}));
}

void TestFunPackUi::helpersOnControls()
{
    QWidget window;
    auto *panel = new QWidget(&window);
    auto *a = new QPushButton(panel);
    auto *b = new QPushButton(panel);
    auto *c = new QPushButton(panel);
    // A push button ignores setChecked() until it is checkable, so this has to come first.
    for (QPushButton *btn : {a, b, c})
        btn->setCheckable(true);
    a->setChecked(true);
    // The button c was not checked before, so the call presses the exception as well as releasing
    // the others. Without an exception, all three end up released.
    TzqkFunPack::UnpressedAllOtherButtonsExcept(panel, c);
    QVERIFY(!a->isChecked() && !b->isChecked() && c->isChecked());
    TzqkFunPack::UnpressedAllOtherButtonsExcept(panel);
    QVERIFY(!c->isChecked());

    QCOMPARE(TzqkFunPack::GetControlParentForm(a), &window);
    // The window has no form above it, so it yields a null pointer and not itself. Callers that
    // pass a top-level window must expect that.
    QCOMPARE(TzqkFunPack::GetControlParentForm(&window), nullptr);
    panel->move(10, 20);
    a->setGeometry(5, 6, 40, 30);
    // The menu opens at the lower left corner of the control. The button is 30 high, so that is
    // the point 0, 30 in its own coordinates, given as a screen position.
    QCOMPARE(TzqkFunPack::GetControlPopupMenu_PopupPointF(a), a->mapToGlobal(QPoint(0, 30)));

    // the waiting animation has reached its value when it returns; the flip cleans up after itself
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *fade = new QGraphicsOpacityEffect(&window);
    fade->setOpacity(0.0);
    // The call returns when the animation is over, so the value can be read at once without
    // waiting. The effect is not set on a widget, because only its property is of interest.
    TzqkFunPack::AnimateFloatWait(fade, "opacity", 0.75, 0.05);
    QCOMPARE(fade->opacity(), 0.75);
    // Counted before the flip, so any helper widget that stays behind in the window is noticed
    // afterwards.
    const int childrenBefore = int(window.children().size());
    TzqkFunPack::ControlSwitch3DEffect(panel, QStringLiteral(" x "), 0.1);
    QCOMPARE(int(window.children().size()), childrenBefore);
}

// Unlike the text tests, these need widgets, so the main function creates a QApplication.
QTEST_MAIN(TestFunPackUi)
#include "tst_funpack_ui.moc"
