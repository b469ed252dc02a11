/*
 * Keeps one loaded template and turns it into prepared pages for preview or printing, or opens the
 * template itself in the designer. LoadFromStream has to succeed before PrepareReport, which
 * throws otherwise. Data is reached through a pointer to the module's three datasets, whose tables
 * are bound from outside and not owned here. An installed hook replaces the preview, the printer
 * and the designer alike.
 */
#include "UFRDataModule.h"
#include "printing/report/ReportDesignerDlg.h"
#include "printing/report/ReportOutput.h"
#include "printing/report/ReportPreviewDlg.h"

static TFRDataModule *g_frDataModule = nullptr;

namespace {
TfrxReport::OutputHook &outputHook()
{
    static TfrxReport::OutputHook h;
    return h;
}
} // namespace

void TfrxReport::SetOutputHook(OutputHook hook)
{
    outputHook() = std::move(hook);
}

void TfrxReport::Clear()
{
    m_template = report::Template();
    m_bytes.clear();
    m_loaded = false;
}

void TfrxReport::LoadFromStream(const QByteArray &ms)
{
    // Clearing first and setting m_loaded last means that a template that fails to load leaves the
    // report empty rather than holding the previous one.
    Clear();
    m_template = report::loadTemplate(ms);
    m_bytes = ms;
    m_loaded = true;
}

report::PreparedReport TfrxReport::PrepareReport(const QDateTime &now, const report::Progress &progress)
{
    if (!m_loaded)
        throw report::ReportError(QStringLiteral("没有载入样式模板"));
    // A report that belongs to no module has a null m_datasets, so it gets the same three names
    // with no table behind them.
    static const report::ReportDataset none[3] = {{"F_A", nullptr, {}}, {"F_B", nullptr, {}}, {"F_C", nullptr, {}}};
    return report::prepare(m_template, m_datasets ? m_datasets : none, now, progress);
}

bool TfrxReport::ShowPreparedReport(const report::PreparedReport &prepared, QWidget *parent)
{
    if (outputHook())
        return outputHook()(Output::Preview, *this, prepared);
    report::TReportPreviewDlg dlg(prepared, PrinterName, ShowPrinterDialog, parent);
    dlg.exec();
    return dlg.printed();
}

bool TfrxReport::Print(const report::PreparedReport &prepared, QWidget *parent, const report::Progress &progress)
{
    if (outputHook())
        return outputHook()(Output::Print, *this, prepared);
    return report::printReport(prepared, PrinterName, ShowPrinterDialog, parent, progress);
}

bool TfrxReport::DesignReport(QWidget *parent)
{
    if (outputHook())
        return outputHook()(Output::Design, *this, report::PreparedReport());
    static const report::ReportDataset none[3] = {{"F_A", nullptr, {}}, {"F_B", nullptr, {}}, {"F_C", nullptr, {}}};
    report::TReportDesignerDlg dlg(m_bytes, m_datasets ? m_datasets : none, parent);
    dlg.exec();
    return true;
}

TFRDataModule::TFRDataModule(QObject *owner) : QObject(owner)
{
    Datasets[0].name = QStringLiteral("F_A");
    Datasets[1].name = QStringLiteral("F_B");
    Datasets[2].name = QStringLiteral("F_C");
    frxReport1.m_datasets = Datasets;
    g_frDataModule = this;
}

TFRDataModule::~TFRDataModule()
{
    // A module created later has taken over the global pointer, and destroying the older one must
    // not clear it.
    if (g_frDataModule == this)
        g_frDataModule = nullptr;
}

void TFRDataModule::UnbindAll()
{
    for (report::ReportDataset &d : Datasets) {
        d.table = nullptr;
        d.aliases.clear();
    }
}

TFRDataModule *FRDataModule()
{
    return g_frDataModule;
}
