#pragma once
// The modal preview of a prepared report: page navigation, zoom, full screen, print, and
// export to PDF and JPEG. No editing.

#include "ReportEngine.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QSpinBox;

namespace report {

// Sizes a report window to `wanted`, or less where its screen is smaller (a 1366×768 screen
// leaves about 1366×728 above the task bar).
void fitToScreen(QWidget *w, const QSize &wanted);

class TReportPreviewDlg : public QDialog {
    Q_OBJECT
public:
    TReportPreviewDlg(const PreparedReport &report, const QString &printerName, bool showPrinterDialog,
                      QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    void gotoPage(int page);
    void setZoom(double zoom);
    // Both return false when nothing was written (cancelled, or an error after its message).
    bool exportPdfTo(const QString &fileName);
    bool exportJpegTo(const QString &fileName);
    bool printed() const { return m_printed; }

private:
    void render();
    void onPrint();

    PreparedReport m_report;
    QString m_printer;
    bool m_showPrinterDialog;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_printed = false;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace report
