/*
 * Turns prepared pages into an image, a PDF, JPEG files or a print job. Drawing goes through
 * paintPage, and each output only works out its own device pixels per millimetre and its page
 * breaks. The PDF and print loops report the share done after each page and stop with
 * ReportCancelled when the answer is false. ProgressWindow supplies such a callback, backed by a
 * dialog that exists only once work has reported.
 */
#include "ReportOutput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

// The painter is scaled so that rects, pens and fonts are all given in 0.01 mm units. At 600 dpi
// pxPerMm is about 23.62, so 10 mm becomes 1000 units and lands on about 236 pixels. The caller's
// transform, pen and font come back unchanged through save and restore.
void paintPage(QPainter &painter, const PreparedPage &page, double pxPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pxPerMm / UnitsPerMm, pxPerMm / UnitsPerMm);
    auto u = [](double mm) { return mm * UnitsPerMm; };
    for (const PreparedItem &item : page.items) {
        const QRectF r(u(item.rect.x()), u(item.rect.y()), u(item.rect.width()), u(item.rect.height()));
        QPen pen(Qt::black);
        pen.setWidthF(u(item.lineWidth));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (item.kind) {
        case ObjectKind::Line:
            // The rect's diagonal is the line, so a rect of zero height gives a horizontal rule
            // and one of zero width a vertical one.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Rect:
            painter.drawRect(r);
            break;
        case ObjectKind::Picture: {
            QImage img = QImage::fromData(item.picture);
            if (!img.isNull()) {
                // The picture keeps its proportions and sits at the top left: 400x200 pixels in a
                // 20x20 mm rect are drawn 20x10 mm, with the lower half left empty. Bytes that
                // don't decode draw nothing but the border.
                const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(r.topLeft(), s), img);
            }
            if (item.border)
                painter.drawRect(r);
            break;
        }
        case ObjectKind::Text: {
            if (item.border)
                painter.drawRect(r);
            painter.setFont(layoutFont(item.font));
            // the text keeps its padding off the box (and off the neighbouring cell's text)
            const double pad = u(item.padding);
            const QRectF inner = r.adjusted(pad, pad / 2, -pad, -pad / 2);
            const double lh = u(item.lineHeight);
            // The block height may exceed the inner box. Three lines of 4 mm in 10 mm then start 1
            // mm above it when centred, and bottom alignment lets them grow upwards.
            const double total = lh * item.lines.size();
            double y = inner.top();
            if (item.valign == VAlign::Center)
                y += (inner.height() - total) / 2;
            else if (item.valign == VAlign::Bottom)
                y += inner.height() - total;
            const int h = item.halign == HAlign::Center ? Qt::AlignHCenter
                : item.halign == HAlign::Right          ? Qt::AlignRight
                                                        : Qt::AlignLeft;
            for (const QString &line : item.lines) {
                // No wrap flag is passed, so the line breaks stay exactly as prepared.
                // TextDontClip lets a line wider than the box run over instead of being cut.
                painter.drawText(QRectF(inner.left(), y, inner.width(), lh), h | Qt::AlignVCenter | Qt::TextDontClip, line);
                y += lh;
            }
            break;
        }
        }
    }
    painter.restore();
}

QImage pageImage(const PreparedPage &page, double dpi)
{
    const double pxPerMm = dpi / 25.4;
    // A4 at 96 dpi gives 794x1123 pixels. The lower bound of 1 keeps the image valid for a tiny
    // page or resolution.
    QImage img(qMax(1, qRound(page.width * pxPerMm)), qMax(1, qRound(page.height * pxPerMm)), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(pxPerMm * 1000));
    img.setDotsPerMeterY(qRound(pxPerMm * 1000));
    // A new QImage holds undefined pixels, so the paper must be filled before anything is painted.
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, pxPerMm);
    return img;
}

void exportPdf(const PreparedReport &report, const QString &fileName, const Progress &progress)
{
    // Checked before the writer is made, so that an empty report touches no file.
    if (report.pages.isEmpty())
        throw ReportError(QStringLiteral("没有可导出的页面"));
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("clinic"));
    const auto pageSize = [](const PreparedPage &pg) {
        return QPageSize(QSizeF(pg.width, pg.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    writer.setPageSize(pageSize(report.pages.first()));
    // Without margins the painter's origin is the paper's corner, which paintPage expects.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("无法写入文件%1").arg(fileName));
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // A page's size has to be set before newPage starts it; the first page got its size
            // before begin for the same reason.
            writer.setPageSize(pageSize(report.pages[i]));
            writer.newPage();
        }
        paintPage(painter, report.pages[i], writer.resolution() / 25.4);
        if (progress && !progress(double(i + 1) / report.pages.size())) {
            // Painting ends before the file is removed, because the writer is still producing it
            // until then. An answer of false after the last page also discards the document.
            painter.end();
            QFile::remove(fileName); // a cancelled export leaves no half document
            throw ReportCancelled();
        }
    }
    painter.end();
}

QStringList exportJpeg(const PreparedReport &report, const QString &fileName, double dpi)
{
    QStringList files;
    const QFileInfo fi(fileName);
    // Only the last suffix is dropped: "out/bill.jpg" gives the base "out/bill", and the page
    // number goes between it and ".jpg".
    const QString base = fi.path() + '/' + fi.completeBaseName();
    for (int i = 0; i < report.pages.size(); ++i) {
        const QString name = report.pages.size() == 1 ? base + ".jpg" : QStringLiteral("%1_%2.jpg").arg(base).arg(i + 1);
        if (!pageImage(report.pages[i], dpi).save(name, "JPEG", 90))
            throw ReportError(QStringLiteral("无法写入文件%1").arg(name));
        files << name;
    }
    return files;
}

// The name must match an installed one exactly once surrounding blanks are trimmed.
QString installedPrinterOrDefault(const QString &printerName)
{
    const QString name = printerName.trimmed();
    if (name.isEmpty())
        return QString();
    return QPrinterInfo::availablePrinterNames().contains(name) ? name : QString();
}

// The painter begins inside the loop because the first page's size must be set before that. A
// report with no pages therefore never starts a job, and the final isActive check skips the end.
void printOn(QPrinter &printer, const PreparedReport &report, const Progress &progress)
{
    QPainter painter;
    for (int i = 0; i < report.pages.size(); ++i) {
        const PreparedPage &pg = report.pages[i];
        const QPageSize size(QSizeF(pg.width, pg.height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
        if (i == 0) {
            printer.setPageSize(size);
            if (!painter.begin(&printer))
                throw ReportError(QStringLiteral("打印机无法开始打印"));
        } else {
            printer.setPageSize(size);
            printer.newPage();
        }
        // the paper's corner, not the printable area's, is the origin of our millimetres
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF area = printer.pageRect(QPrinter::DevicePixel);
        painter.save();
        // The painter's origin is the printable area's corner. If that lies 100 pixels inside the
        // paper, the shift is -100, and an item at 10 mm stays 10 mm from the paper's edge. The
        // surrounding save and restore keep the shift from adding up over the pages.
        painter.translate(paper.left() - area.left(), paper.top() - area.top());
        paintPage(painter, pg, printer.resolution() / 25.4);
        painter.restore();
        if (progress && !progress(double(i + 1) / report.pages.size())) {
            printer.abort(); // the pages sent so far are withdrawn where the system can
            throw ReportCancelled();
        }
    }
    if (painter.isActive())
        painter.end();
}

bool printReport(const PreparedReport &report, const QString &printerName, bool showPrinterDialog, QWidget *parent,
                 const Progress &progress)
{
    QPrinter printer(QPrinter::HighResolution);
    const QString name = installedPrinterOrDefault(printerName);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    printer.setFullPage(false);
    if (showPrinterDialog) {
        // The dialog edits this same printer object, so a choice made there replaces the name set
        // above. Declining returns before any page is drawn or progress reported.
        QPrintDialog dlg(&printer, parent);
        if (dlg.exec() != QDialog::Accepted)
            return false;
    }
    printOn(printer, report, progress);
    return true;
}

} // namespace report

namespace report {

ProgressWindow::ProgressWindow(QWidget *parent, const QString &label) : m_parent(parent), m_label(label) {}

// Defined here, where QProgressDialog is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
ProgressWindow::~ProgressWindow() = default;

// The returned function holds a pointer to this window, so the window must outlive the work that
// calls it. It creates widgets and handles events, so it belongs on the GUI thread.
Progress ProgressWindow::progress()
{
    return [this](double done) {
        if (!m_dialog) {
            // made at the first report of work, so that a printer dialog shown before the
            // work starts is never covered by it
            m_dialog = std::make_unique<QProgressDialog>(m_label, QStringLiteral("取消"), 0, 1000, m_parent);
            m_dialog->setWindowTitle(QStringLiteral("请稍候"));
            // Events are handled in the middle of the work; modality keeps the user from operating
            // the parent window meanwhile.
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(500); // short work shows nothing
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            m_dialog->setValue(0);
        }
        // the work asks often; a person notices nothing under a twentieth of a second
        if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < 50)
            return !m_dialog->wasCanceled();
        m_sinceEvents.start();
        // A share of 0.25 shows as 250 of 1000. Finished work stops at 999, so the dialog never
        // reaches its maximum.
        m_dialog->setValue(qBound(0, int(done * 1000), 999));
        QApplication::processEvents(); // the cancel button and the window stay alive
        return !m_dialog->wasCanceled();
    };
}

bool ProgressWindow::wasCanceled() const
{
    return m_dialog && m_dialog->wasCanceled();
}

// The dialog stays owned by this object.
QProgressDialog *ProgressWindow::dialog() const
{
    return m_dialog.get();
}

} // namespace report
