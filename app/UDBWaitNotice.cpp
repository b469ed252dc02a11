#include "UDBWaitNotice.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Closing the notice (Esc, the title bar) asks to cancel like the button; it stays up until
// the call has ended.
class TNoticeDialog : public QDialog {
public:
    using QDialog::QDialog;
    std::function<void()> onCancel;
    void reject() override
    {
        if (onCancel)
            onCancel();
    }
};

} // namespace

QString TDBWaitNotice::Text()
{
    return QStringLiteral("正在等待数据库服务器响应…");
}

void TDBWaitNotice::wait(fb::PendingCall &call)
{
    QEventLoop loop;
    call.onDone([&loop] { QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection); });
    // a second way out, should the wake-up be taken by an event loop nested in a timer's slot
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (call.isDone())
            loop.quit();
    });
    poll.start(100);
    QElapsedTimer clock;
    clock.start();
    // armed afresh for what is left on every pass: a timer that fires early (a coarse one may)
    // must not leave the loop running with nothing to end it
    QTimer delay;
    delay.setSingleShot(true);
    delay.setTimerType(Qt::PreciseTimer);
    QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (qint64 left = m_delayMs; !call.isDone() && left > 0; left = m_delayMs - clock.elapsed()) {
        delay.start(int(left));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (call.isDone())
        return;

    TNoticeDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("DBWaitNotice"));
    dlg.setWindowTitle(QStringLiteral("请稍候"));
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dlg.setMinimumWidth(320);
    auto *layout = new QVBoxLayout(&dlg);
    auto *text = new QLabel(Text(), &dlg);
    auto *waited = new QLabel(&dlg);
    auto *cancel = new QPushButton(QStringLiteral("取消"), &dlg);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    layout->addWidget(text);
    layout->addWidget(waited);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    auto showWaited = [&] {
        waited->setText(QStringLiteral("已等待 %1 秒").arg(clock.elapsed() / 1000));
    };
    showWaited();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dlg, showWaited);
    tick.start(1000);
    dlg.onCancel = [&] {
        if (call.cancelRequested())
            return;
        cancel->setEnabled(false);
        text->setText(QStringLiteral("正在取消数据库操作…"));
        call.cancel();
    };
    QObject::connect(cancel, &QPushButton::clicked, &dlg, [&] { dlg.onCancel(); });
    m_notice = &dlg;
    dlg.show();
    while (!call.isDone())
        loop.exec();
    m_notice = nullptr;
    dlg.hide();
}
