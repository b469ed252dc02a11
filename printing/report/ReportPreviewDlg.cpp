/*
 * Shows a prepared report one page at a time as an image in a scroll area, with buttons to print
 * and export it. Page and zoom changes are first brought into range and then go through render(),
 * which refreshes both the label and the picture. Printing and exporting use the whole report,
 * independent of the page and zoom shown. Report errors end in a message box, while a cancelled
 * run ends quietly.
 */
#include "ReportPreviewDlg.h"
#include "ReportOutput.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace report {

// Each side is limited separately: with 1366x728 available, a wanted 1000x720 becomes 1000x688.
void fitToScreen(QWidget *w, const QSize &wanted)
{
    QSize size = wanted;
    if (const QScreen *screen = w->screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 40)); // the frame and title bar
    w->resize(size);
}

TReportPreviewDlg::TReportPreviewDlg(const PreparedReport &report, const QString &printerName, bool showPrinterDialog,
                                     QWidget *parent)
    : QDialog(parent), m_report(report), m_printer(printerName), m_showPrinterDialog(showPrinterDialog)
{
    setWindowTitle(QStringLiteral("打印预览"));
    fitToScreen(this, QSize(1000, 720));
    auto *bar = new QHBoxLayout;
    // Buttons line up in the order of these calls, which is why the page label is added between
    // two of them.
    auto button = [&](const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("打印"), [this] { onPrint(); });
    button(QStringLiteral("导出PDF"), [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"), QString(), QStringLiteral("PDF文件 (*.pdf)"));
        if (!f.isEmpty())
            exportPdfTo(f);
    });
    button(QStringLiteral("导出JPEG"), [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("导出JPEG"), QString(), QStringLiteral("JPEG图片 (*.jpg)"));
        if (!f.isEmpty())
            exportJpegTo(f);
    });
    button(QStringLiteral("放大"), [this] { setZoom(m_zoom * 1.25); });
    button(QStringLiteral("缩小"), [this] { setZoom(m_zoom / 1.25); });
    button(QStringLiteral("全屏"), [this] { isFullScreen() ? showNormal() : showFullScreen(); });
    button(QStringLiteral("首页"), [this] { gotoPage(0); });
    button(QStringLiteral("上页"), [this] { gotoPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    button(QStringLiteral("下页"), [this] { gotoPage(m_page + 1); });
    button(QStringLiteral("末页"), [this] { gotoPage(m_report.pages.size() - 1); });
    bar->addStretch();
    button(QStringLiteral("关闭"), [this] { reject(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_canvas = new QLabel;
    // The scroll area takes ownership of the label, hence no parent above.
    m_scroll->setWidget(m_canvas);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(m_scroll, 1);
    // Comes last because render() uses the page label and the canvas.
    render();
}

void TReportPreviewDlg::gotoPage(int page)
{
    if (m_report.pages.isEmpty())
        return;
    // Stepping past either end stays on the end page: of 5 pages, index 5 becomes 4 and -1 becomes
    // 0. The check above keeps the upper bound from falling to -1.
    m_page = qBound(0, page, m_report.pages.size() - 1);
    render();
}

void TReportPreviewDlg::setZoom(double zoom)
{
    // Six steps up from 1 give about 3.81 and the seventh stops at 4; one step down from there
    // gives 3.2.
    m_zoom = qBound(0.25, zoom, 4.0);
    render();
}

void TReportPreviewDlg::render()
{
    m_pageLabel->setText(QStringLiteral("第%1页/共%2页").arg(m_report.pages.isEmpty() ? 0 : m_page + 1).arg(m_report.pages.size()));
    if (m_report.pages.isEmpty())
        return;
    // The page is drawn anew at the zoomed resolution instead of stretching a picture, so text
    // stays sharp. Zoom 1.25 means 120 dpi.
    m_canvas->setPixmap(QPixmap::fromImage(pageImage(m_report.pages[m_page], 96 * m_zoom)));
    // The scroll area doesn't resize its widget, so the label must take the new picture's size
    // itself.
    m_canvas->adjustSize();
}

bool TReportPreviewDlg::exportPdfTo(const QString &fileName)
{
    try {
        ProgressWindow wait(this, QStringLiteral("正在导出PDF..."));
        exportPdf(m_report, fileName.endsWith(".pdf", Qt::CaseInsensitive) ? fileName : fileName + ".pdf", wait.progress());
        // ReportCancelled derives from ReportError and has to be caught first, or cancelling would
        // show an error box.
        return true;
    } catch (const ReportCancelled &) {
        return false;
    } catch (const ReportError &e) {
        QMessageBox::critical(this, windowTitle(), e.text());
        return false;
    }
}

bool TReportPreviewDlg::exportJpegTo(const QString &fileName)
{
    try {
        // Uses the default 150 dpi and runs without a progress window.
        exportJpeg(m_report, fileName);
        return true;
    } catch (const ReportError &e) {
        QMessageBox::critical(this, windowTitle(), e.text());
        return false;
    }
}

void TReportPreviewDlg::onPrint()
{
    try {
        ProgressWindow wait(this, QStringLiteral("正在打印..."));
        // The call stands left of the || so that it runs on every click; the other way round, one
        // successful print would block later ones. A declined dialog leaves an earlier success
        // standing.
        m_printed = printReport(m_report, m_printer, m_showPrinterDialog, this, wait.progress()) || m_printed;
    } catch (const ReportCancelled &) {
    } catch (const ReportError &e) {
        QMessageBox::critical(this, windowTitle(), e.text());
    }
}

} // namespace report
