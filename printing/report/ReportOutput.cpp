#include "ReportOutput.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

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
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Rect:
            painter.drawRect(r);
            break;
        case ObjectKind::Picture: {
            QImage img = QImage::fromData(item.picture);
            if (!img.isNull()) {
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
            const double lh = u(item.lineHeight);
            const double total = lh * item.lines.size();
            double y = r.top();
            if (item.valign == VAlign::Center)
                y += (r.height() - total) / 2;
            else if (item.valign == VAlign::Bottom)
                y += r.height() - total;
            const int h = item.halign == HAlign::Center ? Qt::AlignHCenter
                : item.halign == HAlign::Right          ? Qt::AlignRight
                                                        : Qt::AlignLeft;
            for (const QString &line : item.lines) {
                painter.drawText(QRectF(r.left(), y, r.width(), lh), h | Qt::AlignVCenter | Qt::TextDontClip, line);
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
    QImage img(qMax(1, qRound(page.width * pxPerMm)), qMax(1, qRound(page.height * pxPerMm)), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(pxPerMm * 1000));
    img.setDotsPerMeterY(qRound(pxPerMm * 1000));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, pxPerMm);
    return img;
}

void exportPdf(const PreparedReport &report, const QString &fileName)
{
    if (report.pages.isEmpty())
        throw ReportError(QStringLiteral("没有可导出的页面"));
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("clinic"));
    const auto pageSize = [](const PreparedPage &pg) {
        return QPageSize(QSizeF(pg.width, pg.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    writer.setPageSize(pageSize(report.pages.first()));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("无法写入文件%1").arg(fileName));
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSize(report.pages[i]));
            writer.newPage();
        }
        paintPage(painter, report.pages[i], writer.resolution() / 25.4);
    }
    painter.end();
}

QStringList exportJpeg(const PreparedReport &report, const QString &fileName, double dpi)
{
    QStringList files;
    const QFileInfo fi(fileName);
    const QString base = fi.path() + '/' + fi.completeBaseName();
    for (int i = 0; i < report.pages.size(); ++i) {
        const QString name = report.pages.size() == 1 ? base + ".jpg" : QStringLiteral("%1_%2.jpg").arg(base).arg(i + 1);
        if (!pageImage(report.pages[i], dpi).save(name, "JPEG", 90))
            throw ReportError(QStringLiteral("无法写入文件%1").arg(name));
        files << name;
    }
    return files;
}

QString installedPrinterOrDefault(const QString &printerName)
{
    const QString name = printerName.trimmed();
    if (name.isEmpty())
        return QString();
    return QPrinterInfo::availablePrinterNames().contains(name) ? name : QString();
}

void printOn(QPrinter &printer, const PreparedReport &report)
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
        painter.translate(paper.left() - area.left(), paper.top() - area.top());
        paintPage(painter, pg, printer.resolution() / 25.4);
        painter.restore();
    }
    if (painter.isActive())
        painter.end();
}

bool printReport(const PreparedReport &report, const QString &printerName, bool showPrinterDialog, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    const QString name = installedPrinterOrDefault(printerName);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    printer.setFullPage(false);
    if (showPrinterDialog) {
        QPrintDialog dlg(&printer, parent);
        if (dlg.exec() != QDialog::Accepted)
            return false;
    }
    printOn(printer, report);
    return true;
}

} // namespace report
