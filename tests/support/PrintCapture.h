#pragma once
// Catches what a test makes the program print or design: while it lives, every printed or
// previewed document is kept (read its text with pdfText) and every opened designer counted,
// and nothing reaches a printer or a designer window.

#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"

#include <QList>

namespace testsupport {

class PrintCapture {
public:
    QList<report::PreparedReport> printed;
    int designed = 0;

    PrintCapture()
    {
        TfrxReport::SetOutputHook([this](TfrxReport::Output how, const TfrxReport &, const report::PreparedReport &r) {
            if (how == TfrxReport::Output::Design)
                ++designed;
            else
                printed << r;
            return true;
        });
    }
    ~PrintCapture() { TfrxReport::SetOutputHook({}); }
    PrintCapture(const PrintCapture &) = delete;
    PrintCapture &operator=(const PrintCapture &) = delete;

    void clear()
    {
        printed.clear();
        designed = 0;
    }
};

} // namespace testsupport
