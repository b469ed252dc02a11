// The 3D navigation frame: the view rules, the stored view, the notice panel's counts on a
// fresh database, the texts, the menus, the plain panel under the offscreen platform, and
// picking in the real scene under the X display of the test run.
#include "app/UMain3DFrame.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "tests/support/AppFixture.h"
#include "tests/support/SignedIn.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(Qt::MouseButtons)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {
// The expected lines for a database with nothing to report, in the order the panel shows them. The
// amount is right-aligned in nine characters, so 0.00 has five blanks before it and 70.75 in
// countsWithRows() has four.
const QStringList ZeroLines{
    QStringLiteral("有 0 个进货批次将在 30日内到期(过期)"),
    QStringLiteral("有 0 个品种库存量不足"),
    QStringLiteral("有 0 个品种正在执行特价"),
    QStringLiteral("有 0 张收费单累计欠费     0.00元"),
    QStringLiteral("今日有 0 张挂号单待诊"),
    QStringLiteral("近 3 日有 0 个随访预约需要办理"),
};

// What the main window gives the frame on a 1366x768 screen.
const QSize MainWindowFrameSize(1348, 495);

// No value here is a default (0 for rotation and position, 1 for scale), so a field wrongly reset,
// or wrongly left alone by a load, shows up in compareView().
TMain3DView someView()
{
    TMain3DView v;
    v.RotationX = 10;
    v.RotationY = 20;
    v.PositionX = 1;
    v.PositionY = 2;
    v.Scale = 2;
    return v;
}

// A failed QCOMPARE returns from this helper but not from its caller: the test is marked failed
// and the caller's next lines still run. On doubles QCOMPARE allows a tiny relative difference,
// which products such as 0.95 * 0.95 * 0.95 need.
void compareView(const TMain3DView &got, const TMain3DView &want)
{
    QCOMPARE(got.RotationX, want.RotationX);
    QCOMPARE(got.RotationY, want.RotationY);
    QCOMPARE(got.PositionX, want.PositionX);
    QCOMPARE(got.PositionY, want.PositionY);
    QCOMPARE(got.Scale, want.Scale);
}

// Separators are written as a dash so that one list comparison covers both the order of the items
// and where the separators stand.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return texts;
}
} // namespace

// QObject must stay the first base, as moc requires. Qt Test runs the private slots as tests,
// except init(), cleanup() and those ending in _data; the helpers above that section are not run
// by themselves.
class TestMain3DFrame : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    QHash<QString, QAction *> actions; // stand-ins of the main window's actions

    // Each action is made at the first request and kept, so asking again for a name gives the same
    // pointer. The name doubles as the text, which lets menuTexts() be compared with action names.
    // The test object owns the actions, so they outlive the frames made inside the tests.
    QAction *action(const QString &name)
    {
        if (!actions.contains(name)) {
            auto *a = new QAction(name, this);
            a->setObjectName(name);
            actions.insert(name, a);
        }
        return actions.value(name);
    }

    // The institution's phone is filled in for each operator, because the frame falls back to it
    // when the operator's own phone is blank; phone() depends on that.
    TmyUserSecurityData operatorNamed(const QString &name, const QString &phone = QString())
    {
        TmyUserSecurityData usd;
        usd.UserName = name;
        usd.UserTelNo = phone;
        usd.XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA = QStringLiteral("0731-88886666");
        return usd;
    }

    void exec(const QString &sql, const fb::Params &params = {}) { dm->Execute(sql, params); }

    // The scene under the X display: pick every clickable object, open the reception desk's
    // menu by a click, zoom by the wheel.
    void pickInRealScene()
    {
        TFrame_Main3D frame;
        // the scene is built once the frame has drawn, not while the main window is made
        QVERIFY(!frame.Is3DActive());
        frame.resize(MainWindowFrameSize);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // The scene appears only after drawing, which needs the event loop, so the state is polled
        // for up to 30 seconds instead of being read once.
        QTRY_VERIFY2_WITH_TIMEOUT(frame.Is3DActive(), "the 3D scene should draw under the X display", 30000);
        frame.AttachActions([this](const QString &n) { return action(n); });
        TmyUserSecurityData usd = operatorNamed(QStringLiteral("王医生"));
        frame.AttachToData(usd);

        QQuickWidget *view = frame.QuickWidget();
        QPoint desk;
        // The comma expression asks for the position again at each poll and then checks that
        // picking at that point gives the desk back. Once it succeeds, desk holds a point known to
        // hit the object, and the clicks and the wheel event below reuse it.
        QTRY_VERIFY_WITH_TIMEOUT((desk = frame.ObjectPosition("Text3D_DaoYiTai"),
                                  frame.PickObject(desk) == QLatin1String("Text3D_DaoYiTai")),
                                 30000);
        // The same round trip for the other objects, from name to point and back to name. One try
        // is enough here, as the scene has already answered for the desk.
        for (const QString &name : {QStringLiteral("Cube_GuaHaoShouFei"), QStringLiteral("Text3D1"),
                                    QStringLiteral("Text3D_ZuoZhenYiSheng"), QStringLiteral("Memo_TiShi")})
            QCOMPARE(frame.PickObject(frame.ObjectPosition(name)), name);
        // the six counts read on a 1366x768 screen: screen-sized letters, inside the view
        QQuickItem *notice = view->rootObject()->findChild<QQuickItem *>("Text_TiShi");
        QVERIFY(notice);
        // The text in the scene is split by a bare line feed, while TiShiText() joins the same
        // lines with a carriage return and line feed.
        QCOMPARE(notice->property("text").toString().split('\n'), ZeroLines);
        QVERIFY2(notice->property("font").value<QFont>().pixelSize() >= 14,
                 qPrintable(QString::number(notice->property("font").value<QFont>().pixelSize())));
        // The rectangle is mapped into the root item, so the position and scale of the items in
        // between are counted in. The scale check further down rules out that the notice's own
        // scale makes its letters smaller than the font's pixel size says.
        const QRectF shown = notice->mapRectToItem(view->rootObject(), notice->boundingRect());
        QVERIFY(QRectF(0, 0, view->width(), view->height()).contains(shown));
        QCOMPARE(notice->scale(), 1.0);
        // the bare floor in front of the desk opens nothing
        QVERIFY(frame.PickObject(QPoint(5, view->height() - 5)).isEmpty());

        QMenu *menu = frame.PopupMenu("PopupMenu_3D_DaoYiTai");
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, desk);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menuTexts(menu), QStringList({"Action_GuaHaoDengJi", "—", "Action_MenZhenJiuZhen", "—",
                                               "Action_MenZhenSuiFangYuYue", "—", "Action_MenZhenSuiFangZhiXing"}));
        // The menu has to be hidden before the next click: an open popup takes the mouse input,
        // and the check after the Ctrl click expects the menu not to be visible.
        menu->close();
        QTRY_VERIFY(!menu->isVisible());

        // with Ctrl the press does not open a menu: the press is handled as it is delivered, and
        // a menu opened from it would announce itself before the click returns
        QSignalSpy opened(menu, &QMenu::aboutToShow);
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, desk);
        // Delivers what the click may have queued, so a menu opened by a posted call would also
        // reach the spy before the count is read.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(opened.count(), 0);
        QVERIFY(!menu->isVisible());
        // the same press without Ctrl would have opened it
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, desk);
        // The count is read without waiting. That it is already 1 shows the menu is announced
        // within the click, and this is what gives the count of 0 after the Ctrl click its
        // meaning.
        QCOMPARE(opened.count(), 1);
        menu->close();
        QTRY_VERIFY(!menu->isVisible());

        // An angle step of -120 is one notch out. No view is stored at this point, so the scale
        // starts at 1 and becomes 1 * 0.95 = 0.95. sendEvent() delivers at once, so the scale can
        // be read on the next line, while the picture follows later and is polled for.
        QWheelEvent wheel(QPointF(desk), QPointF(view->mapToGlobal(desk)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QCOMPARE(frame.ViewLogic().View().Scale, 0.95);
        // the model moved: the desk shows somewhere else now
        QTRY_VERIFY(frame.ObjectPosition("Text3D_DaoYiTai") != desk);
    }

private slots:
    // The picture cube turns where it is seen and while the program is in use, not for nobody
    // all day long.
    void cubeTurnsOnlyForSomeone_data()
    {
        QTest::addColumn<bool>("shown");
        // The column type must match the streamed value exactly, which is why the rows wrap their
        // numbers in qint64.
        QTest::addColumn<qint64>("msSinceInput");
        QTest::addColumn<bool>("turns");
        QTest::newRow("in use") << true << qint64(10000) << true;
        // Together with the next row this fixes the limit: 240000 ms since the last input still
        // turns the cube, exactly 300000 ms does not.
        QTest::newRow("last key four minutes ago") << true << qint64(4 * 60 * 1000) << true;
        QTest::newRow("left alone five minutes") << true << qint64(5 * 60 * 1000) << false;
        QTest::newRow("minimized while in use") << false << qint64(10000) << false;
        // -1 means that no input time is known. It needs a rule of its own, since a bare "less
        // than five minutes" would take -1 for very recent input.
        QTest::newRow("no input yet recorded") << true << qint64(-1) << false;
    }
    void cubeTurnsOnlyForSomeone()
    {
        QFETCH(bool, shown);
        QFETCH(qint64, msSinceInput);
        QFETCH(bool, turns);
        QCOMPARE(TFrame_Main3D::CubeMayTurn(shown, msSinceInput), turns);
    }
    void init()
    {
        openApp();
    }
    // Qt Test calls this after a failed or skipped test as well, so the next test does not find
    // the application still open.
    void cleanup()
    {
        closeApp();
    }

    // ---- view rules ----

    void mouseMove_data()
    {
        QTest::addColumn<QPointF>("prev");
        QTest::addColumn<QPointF>("pos");
        // Qt::MouseButtons and Qt::KeyboardModifiers can serve as column types because of the
        // Q_DECLARE_METATYPE lines at the top.
        QTest::addColumn<Qt::MouseButtons>("buttons");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<double>("dRotX");
        QTest::addColumn<double>("dRotY");
        QTest::addColumn<double>("dPosX");
        QTest::addColumn<double>("dPosY");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QPointF>("prevAfter");

        const Qt::MouseButtons L = Qt::LeftButton, R = Qt::RightButton, LR = Qt::LeftButton | Qt::RightButton;
        const Qt::MouseButtons none = Qt::NoButton;
        const Qt::KeyboardModifiers C = Qt::ControlModifier, N = Qt::NoModifier, S = Qt::ShiftModifier;
        const QPointF p0(100, 100);
        // A null QPointF stands for "no previous point". Ctrl and the right button are held, yet
        // nothing turns, because there is nothing to measure from; the move just stores (120, 130)
        // for the next one.
        QTest::newRow("first move only records") << QPointF() << QPointF(120, 130) << R << C << 0. << 0. << 0. << 0.
                                                 << false << QPointF(120, 130);
        // The step is fixed and does not grow with the distance: 20 across and 30 down both turn
        // by 1. Moving down changes RotationX and moving across changes RotationY, each by the
        // sign of its own difference.
        QTest::newRow("ctrl+right, right and down") << p0 << QPointF(120, 130) << R << C << 1. << 1. << 0. << 0.
                                                    << false << QPointF(120, 130);
        QTest::newRow("ctrl+right, left and up") << p0 << QPointF(90, 80) << R << C << -1. << -1. << 0. << 0. << false
                                                 << QPointF(90, 80);
        QTest::newRow("ctrl+right, across only") << p0 << QPointF(150, 100) << R << C << 0. << 1. << 0. << 0. << false
                                                 << QPointF(150, 100);
        QTest::newRow("ctrl+right, still") << p0 << p0 << R << C << 0. << 0. << 0. << 0. << false << p0;
        // With the left button the step is 0.3 on each axis that moved. One pixel is enough here,
        // and 40 pixels down in the third of these rows give the same 0.3.
        QTest::newRow("ctrl+left, right and down") << p0 << QPointF(101, 101) << L << C << 0. << 0. << 0.3 << 0.3
                                                   << false << QPointF(101, 101);
        QTest::newRow("ctrl+left, left and up") << p0 << QPointF(99, 99) << L << C << 0. << 0. << -0.3 << -0.3 << false
                                                << QPointF(99, 99);
        QTest::newRow("ctrl+left, down only") << p0 << QPointF(100, 140) << L << C << 0. << 0. << 0. << 0.3 << false
                                              << QPointF(100, 140);
        // The reset keeps the previous point at (100, 100) instead of taking the new position,
        // unlike the other rows in which the mouse moved.
        QTest::newRow("both buttons+ctrl reset, point kept") << p0 << QPointF(140, 140) << LR << C << 0. << 0. << 0.
                                                             << 0. << true << p0;
        // From here on the view must stay as it is, but the point is still recorded. Otherwise the
        // first move after Ctrl goes down would be measured from an old place and could turn the
        // view the wrong way.
        QTest::newRow("right without ctrl") << p0 << QPointF(140, 140) << R << N << 0. << 0. << 0. << 0. << false
                                            << QPointF(140, 140);
        QTest::newRow("left without ctrl") << p0 << QPointF(140, 140) << L << N << 0. << 0. << 0. << 0. << false
                                           << QPointF(140, 140);
        QTest::newRow("both buttons without ctrl") << p0 << QPointF(140, 140) << LR << N << 0. << 0. << 0. << 0.
                                                   << false << QPointF(140, 140);
        QTest::newRow("right with shift") << p0 << QPointF(140, 140) << R << S << 0. << 0. << 0. << 0. << false
                                          << QPointF(140, 140);
        QTest::newRow("ctrl, no button") << p0 << QPointF(140, 140) << none << C << 0. << 0. << 0. << 0. << false
                                         << QPointF(140, 140);
    }
    void mouseMove()
    {
        QFETCH(QPointF, prev);
        QFETCH(QPointF, pos);
        QFETCH(Qt::MouseButtons, buttons);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(double, dRotX);
        QFETCH(double, dRotY);
        QFETCH(double, dPosX);
        QFETCH(double, dPosY);
        QFETCH(bool, reset);
        QFETCH(QPointF, prevAfter);

        TMain3DViewLogic logic;
        logic.SetView(someView());
        // Setting the previous point directly lets each row test a single move; without it the
        // first call would just record its point.
        logic.m_MouseMovePrevPoint = prev;
        const bool changed = logic.MouseMove(pos, buttons, mods);
        TMain3DView want = someView();
        // A reset gives the default view whatever the view was before, so the expected value
        // starts afresh instead of adding differences to someView().
        if (reset) {
            want = TMain3DView();
        } else {
            want.RotationX += dRotX;
            want.RotationY += dRotY;
            want.PositionX += dPosX;
            want.PositionY += dPosY;
        }
        compareView(logic.View(), want);
        // MouseMove() must report true exactly when the view changed. The row "ctrl+right, still"
        // therefore expects false although the keys for turning are held.
        QCOMPARE(changed, reset || dRotX != 0 || dRotY != 0 || dPosX != 0 || dPosY != 0);
        QCOMPARE(logic.m_MouseMovePrevPoint, prevAfter);
    }

    void wheel_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<double>("scale");
        QTest::newRow("one notch out") << 1.0 << QList<int>{-120} << 0.95;
        QTest::newRow("one notch in") << 1.0 << QList<int>{120} << 1.05;
        // Only the sign of the delta counts: -15 is an eighth of a notch but still gives the full
        // step, 2.0 * 0.95 = 1.9.
        QTest::newRow("fine step counts as a notch") << 2.0 << QList<int>{-15} << 1.9;
        QTest::newRow("three out") << 1.0 << QList<int>{-120, -120, -120} << 0.95 * 0.95 * 0.95;
        // Out and in do not cancel: 0.95 * 1.05 = 0.9975, so the scale does not come back to 1.
        QTest::newRow("out then in") << 1.0 << QList<int>{-120, 120} << 0.95 * 1.05;
        QTest::newRow("no step, no change") << 1.5 << QList<int>{0} << 1.5;
    }
    void wheel()
    {
        QFETCH(double, start);
        QFETCH(QList<int>, deltas);
        QFETCH(double, scale);
        TMain3DViewLogic logic;
        TMain3DView v = someView();
        v.Scale = start;
        logic.SetView(v);
        for (int d : deltas)
            logic.Wheel(d);
        // v is reused as the expected view. Just its scale is replaced, so a wheel step that also
        // moved or turned the model would fail the comparison.
        v.Scale = scale;
        compareView(logic.View(), v); // scale on every axis is the one value; nothing else moves
    }

    void storedScale_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("read");
        QTest::newRow("absent") << false << 0. << 1.;
        QTest::newRow("0.01") << true << 0.01 << 1.;
        // The minimum itself is accepted: 0.0499 is read as 1, while 0.05 in the next row is read
        // as it stands.
        QTest::newRow("just below 0.05") << true << 0.0499 << 1.;
        QTest::newRow("0.05") << true << 0.05 << 0.05;
        QTest::newRow("2.5") << true << 2.5 << 2.5;
    }
    void storedScale()
    {
        QFETCH(bool, present);
        QFETCH(double, stored);
        QFETCH(double, read);
        // In the "absent" row nothing is written and the 0 in its stored column is not used, so
        // Load() meets a missing entry and not a stored zero.
        if (present)
            ini->WriteParamEntryDouble(TMain3DViewLogic::KeyScale, stored);
        TMain3DViewLogic logic;
        // Load() has to overwrite each field. Starting from a view with rotation 10 and 20 shows
        // that missing entries are read as 0 and do not leave the old values in place.
        logic.SetView(someView());
        logic.Load(*ini);
        TMain3DView want; // absent rotation and position read 0
        want.Scale = read;
        compareView(logic.View(), want);
    }

    void savedScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("written");
        // Save() raises a small scale to 0.05, the smallest value Load() accepts. Written as 0.03,
        // it would come back as 1 and the model would jump from tiny to full size.
        QTest::newRow("below the minimum") << 0.03 << 0.05;
        QTest::newRow("far below") << 0.0001 << 0.05;
        QTest::newRow("the minimum") << 0.05 << 0.05;
        QTest::newRow("larger") << 1.7 << 1.7;
    }
    void savedScale()
    {
        QFETCH(double, scale);
        QFETCH(double, written);
        TMain3DViewLogic logic;
        TMain3DView v = someView();
        v.Scale = scale;
        logic.SetView(v);
        logic.Save(*ini);
        // Reading by entry number, not through Load(), fixes which entry holds which value. If
        // Save() and Load() both changed their numbers alike, a round trip would still pass, but
        // views already stored would be lost.
        QCOMPARE(ini->ReadParamEntryDouble(301).asDouble(), 10.0);
        QCOMPARE(ini->ReadParamEntryDouble(302).asDouble(), 20.0);
        QCOMPARE(ini->ReadParamEntryDouble(303).asDouble(), 1.0);
        QCOMPARE(ini->ReadParamEntryDouble(304).asDouble(), 2.0);
        QCOMPARE(ini->ReadParamEntryDouble(305).asDouble(), written);
    }

    // The frame keeps the view across a restart: first start at scale 1, a few notches out
    // come back; zooming far out comes back at the minimum, not at 1.
    void viewSurvivesRestart()
    {
        TmyUserSecurityData usd = operatorNamed(QStringLiteral("王医生"));
        {
            // The inner block destroys the frame before the next one is made, so the view can
            // reach the second frame only through the stored settings.
            TFrame_Main3D frame;
            frame.AttachToData(usd);
            compareView(frame.ViewLogic().View(), TMain3DView());
            for (int i = 0; i < 3; ++i)
                frame.ViewLogic().Wheel(-120);
            // Without a previous point the move would be recorded and nothing turned. From (10,
            // 10) to (20, 20) with Ctrl and the right button both rotations go from 0 to 1, as
            // want expects below.
            frame.ViewLogic().m_MouseMovePrevPoint = QPointF(10, 10);
            frame.ViewLogic().MouseMove(QPointF(20, 20), Qt::RightButton, Qt::ControlModifier);
            frame.SaveDataToConFig();
        }
        TMain3DView want;
        want.RotationX = 1;
        want.RotationY = 1;
        want.Scale = 0.95 * 0.95 * 0.95;
        {
            TFrame_Main3D frame;
            frame.AttachToData(usd);
            compareView(frame.ViewLogic().View(), want);
            // The scale starts at 0.95 to the third power, about 0.857. After 80 more notches it
            // is about 0.014, which shows that Wheel() itself has no lower limit and that the
            // minimum is applied on saving.
            for (int i = 0; i < 80; ++i)
                frame.ViewLogic().Wheel(-120);
            QVERIFY(frame.ViewLogic().View().Scale < TMain3DViewLogic::MinScale);
            frame.SaveDataToConFig();
        }
        TFrame_Main3D frame;
        frame.AttachToData(usd);
        // The saved scale was raised to 0.05, and Load() accepts that. The rotation of 1 and 1
        // must have come through the second save unchanged.
        want.Scale = 0.05;
        compareView(frame.ViewLogic().View(), want);
    }

    // ---- notice panel ----

    // At sign-in the main window shows before the counts are read (they read every owing bill
    // kept); they arrive once the frame has drawn.
    void countsOnceTheFrameHasDrawn()
    {
        TmyUserSecurityData usd = operatorNamed(QStringLiteral("王医生"));
        TFrame_Main3D frame;
        frame.AttachToData(usd);
        auto *memo = frame.findChild<QPlainTextEdit *>("Memo_TiShi");
        QVERIFY(memo);
        // AttachToData() on a frame not yet shown leaves the counts unread, so the text is still
        // empty here.
        QVERIFY(frame.TiShiText().isEmpty());
        frame.resize(900, 600);
        frame.show();
        // Showing the frame starts the count, and the event loop has to run for it, hence the
        // polling. The memo gives its lines with a bare line feed, TiShiText() with a carriage
        // return and line feed.
        QTRY_COMPARE(memo->toPlainText().split('\n'), ZeroLines);
        QCOMPARE(frame.TiShiText(), ZeroLines.join("\r\n"));
    }

    void countsOnFreshDatabase()
    {
        QCOMPARE(TFrame_Main3D::TiShiXinXi(*dm), ZeroLines.join("\r\n"));
    }

    void countsWithRows()
    {
        // batches: expired a week ago, expiring in 30 days (both count); in 31 days, used up,
        // no expiry date (none of these count)
        const char *batches[][2] = {{"5", "-7"}, {"5", "30"}, {"5", "31"}, {"0", "-7"}, {"3", nullptr}};
        qint64 id = 1;
        // A null offset makes DATEADD return null, which is how the last batch gets no expiry
        // date. The offsets are added to the server's CURRENT_DATE, so the rows do not depend on
        // the clock of this process.
        for (const auto &b : batches)
            exec(QStringLiteral("INSERT INTO G_KC_R2 (MINGXIJILUSN, SHENGYUSHULIANG, YOUXIAORIQI) VALUES (:ID, :Q, "
                                "DATEADD(CAST(:D AS INTEGER) DAY TO CURRENT_DATE))"),
                 {{"ID", id++}, {"Q", QString::fromLatin1(b[0]).toInt()},
                  {"D", b[1] ? QVariant(QString::fromLatin1(b[1]).toInt()) : QVariant()}});

        // items: low (kind, mark, stock, locked); counts when not locked, mark > 0, mark >= stock,
        // and of a stocked kind
        struct Item {
            const char *kind;
            int mark, stock;
            bool locked;
        } items[] = {{"西药", 10, 5, false}, {"草药", 10, 10, false}, {"卫材", 10, 11, false},
                     {"成药", 10, 0, true},   {"诊疗", 10, 0, false},  {"成药", 0, 0, false}};
        // Items 1 and 2 count: stock 5 under a mark of 10, and stock 10 equal to it. Each of the
        // other four breaks just one rule, in order: stock above the mark, locked, a kind that is
        // not stocked, a mark of 0. A rule that got lost would therefore raise the count from 2.
        qint64 mlsn = 1;
        for (const Item &it : items)
            exec(QStringLiteral("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, YPSLBJ, KCSL, ISLOCKED) "
                                "VALUES (:M, :LB, 'x', :BJ, :KC, :L)"),
                 {{"M", mlsn++}, {"LB", QString::fromUtf8(it.kind)}, {"BJ", it.mark}, {"KC", it.stock},
                  {"L", it.locked}});

        // special prices: running now; ended yesterday; starting tomorrow
        const int spans[][2] = {{-1, 1}, {-3, -1}, {1, 3}};
        // The row number also serves as MLSN, so the three prices belong to items 1 to 3 inserted
        // above.
        id = 1;
        for (const auto &s : spans)
            exec(QStringLiteral("INSERT INTO G_3MMX_A4B1 (MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN) VALUES "
                                "(:ID, :ID, DATEADD(CAST(:A AS INTEGER) DAY TO CURRENT_TIMESTAMP), "
                                "DATEADD(CAST(:B AS INTEGER) DAY TO CURRENT_TIMESTAMP))"),
                 {{"ID", id++}, {"A", s[0]}, {"B", s[1]}});

        // bills: owing 50.50; settled (paid plus insurance); owing 20.25
        const char *bills[][3] = {{"100.50", "50.00", "0"}, {"80.00", "70.00", "10.00"}, {"30.25", "0", "10.00"}};
        // What is owed is the total less both payments: 100.50 - 50.00 - 0 = 50.50, 80.00 - 70.00
        // - 10.00 = 0 and 30.25 - 0 - 10.00 = 20.25. That makes two bills and 70.75 in all. The
        // amounts are made from text as Decimal, so no binary rounding gets into the sum.
        id = 1;
        for (const auto &b : bills)
            exec(QStringLiteral("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, XJ_A2K2, XJ_A2K3, XJ_A2K4) "
                                "VALUES (:ID, :K2, :K3, :K4)"),
                 {{"ID", id++}, {"K2", QVariant::fromValue(Decimal::of(b[0]))},
                  {"K3", QVariant::fromValue(Decimal::of(b[1]))}, {"K4", QVariant::fromValue(Decimal::of(b[2]))}});

        // registrations: today, yesterday
        id = 1;
        for (int day : {0, -1})
            exec(QStringLiteral("INSERT INTO G_GUAHAO_A1 (DANJUHAO, BINGRENSN, YUYUESHIJIAN) "
                                "VALUES (:ID, 1, DATEADD(CAST(:D AS INTEGER) DAY TO CURRENT_DATE))"),
                 {{"ID", id++}, {"D", day}});

        // follow-ups: three days either side count, four do not
        id = 1;
        // The span takes in both ends: -3, 0 and 3 count, -4 and 4 do not, which gives 3. A
        // follow-up whose day has passed still counts while it is within the three days.
        for (int day : {-4, -3, 0, 3, 4})
            exec(QStringLiteral("INSERT INTO G_SF_A1 (SUIFANGJILUHAO, BINGRENSN, YUYUERIQI) "
                                "VALUES (:ID, 1, DATEADD(CAST(:D AS INTEGER) DAY TO CURRENT_DATE))"),
                 {{"ID", id++}, {"D", day}});

        const QStringList want{
            QStringLiteral("有 2 个进货批次将在 30日内到期(过期)"),
            QStringLiteral("有 2 个品种库存量不足"),
            QStringLiteral("有 1 个品种正在执行特价"),
            QStringLiteral("有 2 张收费单累计欠费    70.75元"),
            QStringLiteral("今日有 1 张挂号单待诊"),
            QStringLiteral("近 3 日有 3 个随访预约需要办理"),
        };
        QCOMPARE(TFrame_Main3D::TiShiXinXi(*dm).split("\r\n"), want);
    }

    // ---- texts ----

    void phone_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("shown");
        QTest::newRow("own phone, trimmed") << " 13800001111 " << "13800001111";
        QTest::newRow("no phone") << "" << "0731-88886666";
        // Blanks are trimmed before the phone is tested for being empty; otherwise three blanks
        // would be shown in place of the institution's number.
        QTest::newRow("blanks only") << "   " << "0731-88886666";
    }
    void phone()
    {
        QFETCH(QString, own);
        QFETCH(QString, shown);
        TmyUserSecurityData usd = operatorNamed(QStringLiteral("王医生"), own);
        TFrame_Main3D frame;
        frame.AttachToData(usd);
        QCOMPARE(frame.LianXiDianHua(), shown);
        QCOMPARE(frame.findChild<QLabel *>("Text3D_LianXiDianHua")->text(), shown);
    }

    void institutionNameFromDatabase()
    {
        // The update has no condition, so it renames each row of G_AC01. The blanks around the
        // name are there to show that the frame trims it.
        exec(QStringLiteral("UPDATE G_AC01 SET JIGOUMINGCHENG = :N"), {{"N", QStringLiteral("  东山社区诊所 ")}});
        TmyUserSecurityData usd = operatorNamed(QStringLiteral("王医生"));
        TFrame_Main3D frame;
        frame.AttachToData(usd);
        QCOMPARE(frame.JiGouMingCheng(), QStringLiteral("东山社区诊所"));
        QCOMPARE(frame.ZuoZhenYiSheng(), QStringLiteral("王医生"));
    }

    // ---- menus ----

    void menusFromActions()
    {
        TFrame_Main3D frame;
        // a window without one of the actions: that item is left out, no empty entry
        frame.AttachActions([this](const QString &n) { return n == "Action_DangQianKuCunChaXun" ? nullptr : action(n); });
        // The missing action leaves no doubled, leading or trailing separator behind: four items
        // remain, with three separators between them.
        QCOMPARE(menuTexts(frame.PopupMenu("PopupMenu_3D_XinXiTiShi")),
                 QStringList({"Action_WuPinRuKuHuiZongTongJi", "—", "Action_WuPinChuKuHuiZongTongJi", "—",
                              "Action_ShouFeiDanJuChaXun", "—", "Action_YiZhuChaXunTongJi"}));
        // Goes through each menu and compares its items with the names the frame lists for it,
        // less the one withheld. Separators are dropped here because the check above already
        // covers where they stand.
        for (const QString &m : TFrame_Main3D::PopupMenuNames()) {
            QStringList want;
            for (const QString &a : TFrame_Main3D::PopupActionNames(m))
                if (a != "Action_DangQianKuCunChaXun")
                    want << a;
            QStringList got = menuTexts(frame.PopupMenu(m));
            got.removeAll(QStringLiteral("—"));
            QCOMPARE(got, want);
        }
        // refilling replaces the items
        frame.SetPopupActions("PopupMenu_3D_JinRiZuoZhen", {action("Action_ChuLiDaiBan")});
        QCOMPARE(menuTexts(frame.PopupMenu("PopupMenu_3D_JinRiZuoZhen")), QStringList{"Action_ChuLiDaiBan"});
    }

    // ---- without 3D ----

    void offscreenShowsPlainPanel()
    {
        // The checks below hold for this platform alone; under an X display the frame would build
        // the scene instead.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        TFrame_Main3D frame;
        frame.AttachActions([this](const QString &n) { return action(n); });
        QImage portrait(40, 50, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled to make the later comparison of the
        // portrait meaningful.
        portrait.fill(Qt::red);
        TmyUserSecurityData usd = operatorNamed(QStringLiteral("王医生"));
        usd.UserPicture = portrait;
        frame.resize(900, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.AttachToData(usd);

        QVERIFY(!frame.Is3DActive());
        QVERIFY(frame.PickObject(QPoint(100, 100)).isEmpty());
        // Without a scene no object has a place, and (-1, -1) says so, being a point outside the
        // widget.
        QCOMPARE(frame.ObjectPosition("Text3D_DaoYiTai"), QPoint(-1, -1));
        QCOMPARE(frame.PortraitImage(), portrait);
        QVERIFY(frame.Timer1->isActive());
        QCOMPARE(frame.Timer1->interval(), 30000);
        auto *memo = frame.findChild<QPlainTextEdit *>("Memo_TiShi");
        QVERIFY(memo && memo->isVisible() && memo->isReadOnly());
        // No polling is needed here: the frame was already on screen when AttachToData() was
        // called, so the counts are there when it returns. countsOnceTheFrameHasDrawn() covers the
        // other order.
        QCOMPARE(memo->toPlainText().split('\n'), ZeroLines);

        // the four objects are buttons with the same menus
        for (const QString &m : TFrame_Main3D::PopupMenuNames()) {
            // PopupMenuFor() leads from an object to its menu. This lambda goes the other way by
            // trying the four object names until one gives menu m.
            const QString object = [&] {
                for (const char *o : {"Text3D_DaoYiTai", "Cube_GuaHaoShouFei", "Text3D1", "Text3D_ZuoZhenYiSheng"})
                    if (TFrame_Main3D::PopupMenuFor(QLatin1String(o)) == m)
                        return QString::fromLatin1(o);
                return QString();
            }();
            auto *button = frame.findChild<QToolButton *>(object);
            QVERIFY2(button && button->isVisible(), qPrintable(object));
            // The button must hold the very QMenu that PopupMenu() returns, not a copy, so that
            // refilling the menu through SetPopupActions() also changes what the button opens.
            QCOMPARE(button->menu(), frame.PopupMenu(m));
            QVERIFY(!frame.PopupMenu(m)->isEmpty());
        }
        QCOMPARE(frame.findChild<QToolButton *>("Text3D_ZuoZhenYiSheng")->text(), QStringLiteral("王医生"));

        // a double-click on the notices recounts them
        exec(QStringLiteral("INSERT INTO G_GUAHAO_A1 (DANJUHAO, BINGRENSN, YUYUESHIJIAN) VALUES (1, 1, CURRENT_DATE)"));
        // A text edit gets its mouse events through its viewport, so the double-click is sent
        // there. The recount runs within the event, which is why the new text is checked without
        // waiting.
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
        QVERIFY(memo->toPlainText().contains(QStringLiteral("今日有 1 张挂号单待诊")));
        QCOMPARE(frame.TiShiText(), memo->toPlainText().split('\n').join("\r\n"));
    }

    // Booking, accepting, refunding and giving back a ticket on this workstation recount the
    // waiting tickets on the board: only today's open ones count.
    void waitingTicketsFollowTicketChanges()
    {
        // The tickets below carry the same number 1 in BINGRENSN, so they have a person to refer
        // to.
        exec(QStringLiteral("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')"));
        TFrame_Main3D frame;
        TmyUserSecurityData usd = operatorNamed(QStringLiteral("王医生"));
        frame.resize(900, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.AttachToData(usd);
        frame.AttachToData(usd); // a second sign-in must not recount twice per change
        auto *memo = frame.findChild<QPlainTextEdit *>("Memo_TiShi");
        QVERIFY(memo);
        // The number is matched together with the words around it, so looking for 1 does not also
        // accept 11.
        const auto waiting = [memo](int n) {
            return memo->toPlainText().contains(QStringLiteral("今日有 %1 张挂号单待诊").arg(n));
        };
        QVERIFY(waiting(0));

        const TmyUserSecurityData desk = testsupport::signedIn(7);
        // The date is taken from the database server, so that "today" means the same day for the
        // tickets made here as for the server.
        const QDateTime today = dm->DBExecProc_GetDBServerDateTime();
        const auto ticket = [&](int dayOffset) {
            _TGuaHaoDanDengJiRec r;
            // A valid date with an invalid QTime gives midnight of that day.
            r.YUYUESHIJIAN = QDateTime(today.date().addDays(dayOffset), QTime());
            r.BINGRENSN = 1;
            r.JIUZHENYOUXIANJIBIE = QStringLiteral("A");
            r.JIUZHENSHIJIANDUAN = QStringLiteral("上午");
            return r;
        };
        QSignalSpy changes(dm.get(), &TMyDataModule::GuaHaoDanChanged);

        QVERIFY(dm->GuaHaoDan_DengJi(201, desk, ticket(0)));
        QTRY_VERIFY_WITH_TIMEOUT(waiting(1), 10000);
        QVERIFY(dm->GuaHaoDan_DengJi(202, desk, ticket(0)));
        QTRY_VERIFY_WITH_TIMEOUT(waiting(2), 10000);
        // tomorrow's ticket does not wait today
        QVERIFY(dm->GuaHaoDan_DengJi(203, desk, ticket(1)));
        // Three bookings, three signals: the ticket for tomorrow is announced too, though it
        // leaves the waiting count at 2. The signals are counted without waiting because they are
        // sent before the booking call returns; the text on the board gets up to ten seconds to
        // follow.
        QCOMPARE(changes.count(), 3);
        // Accepting ticket 201 takes the count from 2 to 1, refunding 202 takes it to 0, and
        // taking back the acceptance of 201 makes that ticket wait again, so it returns to 1. With
        // these three the signals add up to 6.
        QVERIFY(dm->GuaHaoDan_QueRenJieZhen(201, desk));
        QTRY_VERIFY_WITH_TIMEOUT(waiting(1), 10000);
        QVERIFY(dm->GuaHaoDan_TuiHaoTuiFei(202, desk, QStringLiteral("病人走了")));
        QTRY_VERIFY_WITH_TIMEOUT(waiting(0), 10000);
        QVERIFY(dm->GuaHaoDan_CheXiaoJieZhen(201, desk));
        QTRY_VERIFY_WITH_TIMEOUT(waiting(1), 10000);
        QCOMPARE(changes.count(), 6);

        // a refused operation changes nothing and sends nothing
        QVERIFY(!dm->GuaHaoDan_QueRenJieZhen(202, desk));
        // Ticket 202 was refunded above, so it can no longer be accepted. The call returns false,
        // and the signal count must stay at 6.
        QCOMPARE(changes.count(), 6);
        QCOMPARE(frame.TiShiText(), memo->toPlainText().split('\n').join("\r\n"));
    }

    // A charge bill saved or revoked here recounts the bills in arrears on the board.
    void billsInArrearsFollowCharges()
    {
        TFrame_Main3D frame;
        TmyUserSecurityData usd = operatorNamed(QStringLiteral("王医生"));
        frame.resize(900, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.AttachToData(usd);
        auto *memo = frame.findChild<QPlainTextEdit *>("Memo_TiShi");
        QVERIFY(memo);
        // The first count has to be on the board before the bill is inserted. Otherwise that count
        // could already include the bill, and the test would pass without the signal doing
        // anything.
        QTRY_VERIFY_WITH_TIMEOUT(memo->toPlainText().contains(QStringLiteral("有 0 张收费单累计欠费")), 10000);
        // a bill of 14.00 of which 10.00 was paid, as the counter stores it
        exec(QStringLiteral("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIDANPICIHAO, XJ_A2K2, XJ_A2K3, XJ_A2K4) "
                            "VALUES (900, 899, 14, 10, 0)"));
        // The bill was written by plain SQL, which sends no signal, so the test sends it itself.
        // The bill owes 14 - 10 - 0 = 4, and the count goes from 0 to 1.
        emit dm->ShouFeiDanChanged();
        QTRY_VERIFY_WITH_TIMEOUT(memo->toPlainText().contains(QStringLiteral("有 1 张收费单累计欠费")), 10000);
    }

    // A counting failure on double-click is shown, not thrown out of the event handler.
    void doubleClickErrorShown()
    {
        TFrame_Main3D frame;
        TmyUserSecurityData usd = operatorNamed(QStringLiteral("王医生"));
        frame.AttachToData(usd);
        frame.show();
        // The connection is cut after AttachToData(), which reads the institution's name from the
        // database. The recount started by the double-click then has no connection to work with.
        dm->Disconnect();
        TMessageBoxRecorder boxes;
        QTest::mouseDClick(frame.findChild<QPlainTextEdit *>("Memo_TiShi")->viewport(), Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
    }

    // ---- the real scene ----

    // Runs in a child process on the X display of the test run (Xvfb with Mesa), since this
    // process is tied to the offscreen platform.
    void pickReceptionDeskUnderXvfb()
    {
        // This is the branch the child process takes. Testing the platform first also keeps the
        // child from starting a child of its own.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            pickInRealScene();
            return;
        }
        const QByteArray display = qgetenv("CLINIC_TEST_DISPLAY");
        if (display.isEmpty())
            QSKIP("no X display for this run (CLINIC_TEST_DISPLAY is not set)");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt chooses its platform when the application object is made, so the variables must be in
        // the child's environment before it starts; setting them in this process would come too
        // late.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromLocal8Bit(display));
        child.setProcessEnvironment(env);
        // Both output channels are read as one, so the text shown on failure also holds what the
        // child wrote to its error channel.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The function name as argument makes the child run this one test and none of the others.
        child.start(QCoreApplication::applicationFilePath(), {"pickReceptionDeskUnderXvfb"});
        QVERIFY(child.waitForFinished(180000));
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        // The exit code is the number of failed tests, so a skipped test would also give 0. The
        // PASS line proves that the test really ran to its end in the child.
        QVERIFY2(out.contains("PASS   : TestMain3DFrame::pickReceptionDeskUnderXvfb()"), out.constData());
    }
};

// Creates the QApplication that the widgets need and runs the tests; the child process enters here
// as well, with the test's name as its argument.
QTEST_MAIN(TestMain3DFrame)
#include "tst_main3dframe.moc"
