/*
 * Shows a wait notice for calls that outlast a delay. KaiShi starts the clock and the one-shot
 * delay timer, whose timeout builds or reuses the dialog and starts a one-second tick; JieShu
 * stops both timers and hides the dialog. The timers fire only while an event loop runs.
 */
#include "UYiBaoDengDaiTiShi.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

TYiBaoDengDaiTiShiChuangKou::TYiBaoDengDaiTiShiChuangKou(int delayMs) : m_delayMs(delayMs)
{
    m_delay.setSingleShot(true);
    QObject::connect(&m_delay, &QTimer::timeout, [this] { show(); });
    QObject::connect(&m_tick, &QTimer::timeout, [this] {
        if (m_waited)
            m_waited->setText(QStringLiteral("已等待 %1 秒").arg(m_clock.elapsed() / 1000));
    });
}

TYiBaoDengDaiTiShiChuangKou::~TYiBaoDengDaiTiShiChuangKou()
{
    // Null if the parent window has already destroyed the dialog, so it is not deleted twice.
    delete m_dialog;
}

void TYiBaoDengDaiTiShiChuangKou::KaiShi(const QString &infno)
{
    m_infno = infno;
    m_clock.start();
    if (m_delayMs <= 0)
        show();
    else
        m_delay.start(m_delayMs);
}

void TYiBaoDengDaiTiShiChuangKou::JieShu()
{
    m_delay.stop();
    m_tick.stop();
    if (m_dialog)
        m_dialog->hide();
}

void TYiBaoDengDaiTiShiChuangKou::show()
{
    // Built on first use, and again if the earlier dialog was destroyed with its parent window.
    if (!m_dialog) {
        m_dialog = new QDialog(QApplication::activeWindow());
        m_dialog->setObjectName(QStringLiteral("YiBaoDengDaiTiShi"));
        m_dialog->setWindowTitle(QStringLiteral("请稍候"));
        m_dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        m_dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
        m_dialog->setMinimumWidth(360);
        auto *layout = new QVBoxLayout(m_dialog);
        auto *text = new QLabel(m_dialog);
        text->setObjectName(QStringLiteral("Label_Text"));
        m_waited = new QLabel(m_dialog);
        layout->addWidget(text);
        layout->addWidget(m_waited);
    }
    m_dialog->findChild<QLabel *>(QStringLiteral("Label_Text"))
        ->setText(QStringLiteral("正在等待医保接口响应(交易 %1)…").arg(m_infno));
    // Set here because the first tick comes a second later; whole seconds, so 1999 ms shows as 1.
    m_waited->setText(QStringLiteral("已等待 %1 秒").arg(m_clock.elapsed() / 1000));
    m_dialog->show();
    m_tick.start(1000);
}
