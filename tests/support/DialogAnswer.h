#pragma once
// Answering a dialog, window or menu a command opens, once it is on screen. A timer set before
// the command fires whenever events next run, which may be before the dialog opens (a progress
// window, a network wait) or inside another dialog; this looks for the expected kind until it
// appears, answers it, and fails the test with a clear message when it never does.
//
//     testsupport::DialogAnswer<QMessageBox> answer([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
//     window.Button_ShanChu->click();   // blocks in the box's event loop; the answer runs inside it
//     QVERIFY(answer.answered());       // or QVERIFY(answer.wait()) when the command does not block
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testsupport {

enum class DialogExpected {
    Shown, // not showing within the time-out fails the test
    Maybe, // answered if it shows while this object lives; the test checks answered() itself
};

template <class T>
class DialogAnswer {
public:
    // Generous on purpose: the suite runs on a loaded two-core machine.
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit DialogAnswer(std::function<void(T *)> answer, DialogExpected expected = DialogExpected::Shown,
                          int timeoutMs = kDefaultTimeoutMs)
        : m_answer(std::move(answer)), m_expected(expected), m_timeoutMs(timeoutMs), m_deadline(timeoutMs)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
        m_poll.start();
    }
    DialogAnswer(const DialogAnswer &) = delete;
    DialogAnswer &operator=(const DialogAnswer &) = delete;
    ~DialogAnswer() { m_poll.stop(); }

    bool answered() const { return m_answered; }

    // Runs events until the dialog was answered or the time-out passed (for commands that show
    // their dialog without blocking, or answer it from a later event).
    bool wait()
    {
        (void)QTest::qWaitFor([this] { return m_answered || !m_poll.isActive(); }, m_timeoutMs + 1000);
        return m_answered;
    }

private:
    // The modal widget on top, an open menu, or else a shown top-level window of the kind.
    static T *shown()
    {
        for (QWidget *w : {QApplication::activeModalWidget(), QApplication::activePopupWidget()})
            if (auto *t = dynamic_cast<T *>(w); t && w->isVisible())
                return t;
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops)
            if (auto *t = dynamic_cast<T *>(w); t && w->isVisible())
                return t;
        return nullptr;
    }

    void look()
    {
        if (T *t = shown()) {
            m_poll.stop(); // before answering: the answer may open the next dialog and wait in it
            m_answered = true;
            QPointer<QWidget> dialog(t);
            m_answer(t);
            // a check that failed inside the answer returned early: never leave the test waiting
            if (QTest::currentTestFailed() && dialog && dialog->isVisible())
                closeWidget(dialog);
            return;
        }
        if (m_expected == DialogExpected::Shown && m_deadline.hasExpired()) {
            m_poll.stop();
            QWidget *other = QApplication::activeModalWidget();
            const QString message =
                QStringLiteral("no %1 was shown within %2 ms%3")
                    .arg(QString::fromLatin1(T::staticMetaObject.className()))
                    .arg(m_timeoutMs)
                    .arg(other ? QStringLiteral(" (the modal widget on top is a %1, \"%2\"; closed)")
                                     .arg(QString::fromLatin1(other->metaObject()->className()), other->windowTitle())
                               : QString());
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
            if (other)
                closeWidget(other); // a wrong dialog must not hang the test
        }
    }

    static void closeWidget(QWidget *w)
    {
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    }

    std::function<void(T *)> m_answer;
    DialogExpected m_expected;
    int m_timeoutMs;
    QDeadlineTimer m_deadline;
    QTimer m_poll;
    bool m_answered = false;
};

} // namespace testsupport
