#pragma once
// The report module: the one report object every print uses (`frxReport1`) and the three
// report datasets F_A, F_B, F_C through which templates see a frame's tables. Created at
// start-up before the main window; one instance for the run.

#include "printing/report/ReportEngine.h"

#include <QObject>
#include <functional>

class QWidget;

// The report object: keeps the last loaded template until the next print or design.
class TfrxReport {
public:
    enum class Output { Preview, Print, Design };

    void Clear();
    // Throws report::ReportError for a malformed or oversized template.
    void LoadFromStream(const QByteArray &ms);
    bool IsLoaded() const { return m_loaded; }
    const QByteArray &Document() const { return m_bytes; }
    // Prepares afresh with the data bound now; throws report::ReportError (ReportCancelled
    // when `progress` cancels).
    report::PreparedReport PrepareReport(const QDateTime &now, const report::Progress &progress = {});

    QString PrinterName; // empty or not installed: the default printer
    bool ShowPrinterDialog = true;

    // Shows the modal preview (printing from there uses the settings above); true when the
    // pages were printed from it.
    bool ShowPreparedReport(const report::PreparedReport &prepared, QWidget *parent = nullptr);
    // Prints at once; false when the printer dialog was cancelled. Throws report::ReportError.
    bool Print(const report::PreparedReport &prepared, QWidget *parent = nullptr, const report::Progress &progress = {});
    // Opens the loaded template in the designer, modally.
    bool DesignReport(QWidget *parent = nullptr);

    // Tests: previews, prints and designs go to `hook` instead of a window or a printer.
    using OutputHook = std::function<bool(Output, const TfrxReport &, const report::PreparedReport &)>;
    static void SetOutputHook(OutputHook hook);

private:
    friend class TFRDataModule;
    const report::ReportDataset *m_datasets = nullptr;
    report::Template m_template;
    QByteArray m_bytes;
    bool m_loaded = false;
};

class TFRDataModule : public QObject {
    Q_OBJECT
public:
    explicit TFRDataModule(QObject *owner = nullptr);
    ~TFRDataModule() override;

    TfrxReport frxReport1;
    // F_A, F_B, F_C in this order; report-side names "F_A", "F_B", "F_C".
    report::ReportDataset Datasets[3];
    report::ReportDataset &F_A() { return Datasets[0]; }
    report::ReportDataset &F_B() { return Datasets[1]; }
    report::ReportDataset &F_C() { return Datasets[2]; }
    // Unbinds all three datasets and clears their alias lists.
    void UnbindAll();
};

TFRDataModule *FRDataModule();
