#pragma once
// Drawing prepared pages: on any paint device, into a PDF file (fonts embedded), into JPEG
// files (one per page) and on a printer.

#include "ReportEngine.h"

#include <QImage>

#include <QElapsedTimer>
#include <memory>

class QPainter;
class QPrinter;
class QProgressDialog;

namespace report {

// Draws one page with the painter's origin at the paper's top-left corner, `pxPerMm`
// device pixels to the millimetre.
void paintPage(QPainter &painter, const PreparedPage &page, double pxPerMm);
// The page as a picture at the given resolution, white paper.
QImage pageImage(const PreparedPage &page, double dpi);

// Throw ReportError when the file cannot be written, ReportCancelled (and no file) when the
// progress cancels.
void exportPdf(const PreparedReport &report, const QString &fileName, const Progress &progress = {});
// One file per page: "name.jpg" for a single page, "name_1.jpg", "name_2.jpg" ... otherwise.
// Returns the files written.
QStringList exportJpeg(const PreparedReport &report, const QString &fileName, double dpi = 150);

// The printer's name when it is installed, else the empty name (the default printer).
QString installedPrinterOrDefault(const QString &printerName);
// Prints on the named printer (empty or not installed: the default printer), after the
// printer dialog when asked. False when the dialog was cancelled.
bool printReport(const PreparedReport &report, const QString &printerName, bool showPrinterDialog,
                 QWidget *parent = nullptr, const Progress &progress = {});
// Draws all pages on a printer already set up; ReportCancelled when the progress cancels.
void printOn(QPrinter &printer, const PreparedReport &report, const Progress &progress = {});

// The window of long report work: shown only when the work lasts more than half a second,
// with the share done and a 取消 button that cancels through progress().
class ProgressWindow {
public:
    ProgressWindow(QWidget *parent, const QString &label);
    ~ProgressWindow();
    Progress progress();
    bool wasCanceled() const;

    // null until the work first reports
    QProgressDialog *dialog() const;

private:
    QWidget *m_parent;
    QString m_label;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceEvents;
};

} // namespace report
