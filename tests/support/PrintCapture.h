#pragma once
// Catches what a test makes the program print or design: while it lives, every printed or
// previewed document is kept (read its text with pdfText) and every opened designer counted,
// and nothing reaches a printer or a designer window.

#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"

#include <QList>
#include <QStringList>

namespace testsupport {

class PrintCapture {
public:
    QList<report::PreparedReport> printed;
    // Of each printed document: how it went out (printed, previewed …) and the printer it
    // named; of each output, a design's too, the template it was made from.
    QList<TfrxReport::Output> outputs;
    QStringList printerNames;
    QList<QByteArray> templates;
    int designed = 0;
    // False: every output fails, as when the printer refuses the job.
    bool delivers = true;

    PrintCapture()
    {
        TfrxReport::SetOutputHook([this](TfrxReport::Output how, const TfrxReport &rep, const report::PreparedReport &r) {
            templates << rep.Document();
            if (how == TfrxReport::Output::Design) {
                ++designed;
            } else {
                printed << r;
                outputs << how;
                printerNames << rep.PrinterName;
            }
            return delivers;
        });
    }
    ~PrintCapture() { TfrxReport::SetOutputHook({}); }
    PrintCapture(const PrintCapture &) = delete;
    PrintCapture &operator=(const PrintCapture &) = delete;

    void clear()
    {
        printed.clear();
        outputs.clear();
        templates.clear();
        printerNames.clear();
        designed = 0;
    }
};

} // namespace testsupport
