#pragma once
// The wait for a slow database call on the GUI thread. The call runs on its connection's
// thread while the windows keep painting and timers keep running (what the person types or
// clicks waits for the call); after a few seconds a modal notice says the program is waiting
// for the server and offers to cancel the call.

#include "data/fb/FbWait.h"

#include <QPointer>
#include <QString>

class QDialog;

class TDBWaitNotice : public fb::Waiter {
public:
    static constexpr int DefaultDelayMs = 3000;
    explicit TDBWaitNotice(int delayMs = DefaultDelayMs) : m_delayMs(delayMs) {}

    void wait(fb::PendingCall &call) override;
    void setDelayMs(int ms) { m_delayMs = ms; }

    // The notice while it is shown (object name "DBWaitNotice", its button "Button_Cancel").
    QDialog *notice() const { return m_notice; }
    static QString Text();

private:
    int m_delayMs;
    QPointer<QDialog> m_notice;
};
