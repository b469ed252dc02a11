#pragma once
// The notice shown while an insurance gateway call runs. The call waits in a local event
// loop (the windows keep painting, what the person types waits); after a moment this notice
// says which transaction the program is waiting for and for how long. A gateway call cannot
// be cancelled halfway: the platform may already have acted on it.

#include "insurance/gateway/UYBJK_HuNan.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QDialog;
class QLabel;

class TYiBaoDengDaiTiShiChuangKou : public TYiBaoDengDaiTiShi {
public:
    static constexpr int DefaultDelayMs = 1000;
    explicit TYiBaoDengDaiTiShiChuangKou(int delayMs = DefaultDelayMs);
    ~TYiBaoDengDaiTiShiChuangKou() override;

    void KaiShi(const QString &infno) override;
    void JieShu() override;

    // The notice while it is shown (object name "YiBaoDengDaiTiShi").
    QDialog *notice() const { return m_dialog; }

private:
    void show();
    int m_delayMs;
    QString m_infno;
    QElapsedTimer m_clock;
    QTimer m_delay;
    QTimer m_tick;
    QPointer<QDialog> m_dialog;
    QPointer<QLabel> m_waited;
};
