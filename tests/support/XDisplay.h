#pragma once
// What only a real X server shows (a window manager's sizes, input that passes through a window,
// key releases landing where the focus went): a test function runs itself again in a child
// process on the X display of the test run (CLINIC_TEST_DISPLAY, Xvfb), since this process is
// tied to the offscreen platform.
//
//   void clickPassesThroughTheBalloon()
//   {
//       if (!testsupport::onXDisplay())
//           return; // the child process on the X display ran it (or there is none: skipped)
//       ... the test itself, on xcb ...
//   }

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>

namespace testsupport {

inline bool isOnXDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Runs `function` (all its rows) in a child process on the X display and checks that it passed.
inline void runOnXDisplay(const char *function)
{
    const QByteArray display = qgetenv("CLINIC_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("no X display for this run (CLINIC_TEST_DISPLAY is not set)");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    QVERIFY2(child.waitForFinished(840000), "the run on the X display did not end");
    const QByteArray out = child.readAll();
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && out.contains("PASS   : ")
                        && !out.contains("FAIL!  : ");
    if (!passed) // a failure's message is cut short: the whole run goes to the log
        fputs(out.constData(), stderr);
    QVERIFY2(passed, "the run on the X display failed (its output is above)");
}

// True on the X display: go on with the test. Otherwise the current test function has been run
// on the X display in a child process (or skipped), and the caller returns.
inline bool onXDisplay()
{
    if (isOnXDisplay())
        return true;
    runOnXDisplay(QTest::currentTestFunction());
    return false;
}

} // namespace testsupport
