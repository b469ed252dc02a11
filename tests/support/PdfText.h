#pragma once
// The text of a printed document as a reader finds it in its PDF: the prepared pages are
// exported to a PDF file and read back with pdftotext, white space removed. `keep` names a
// file to keep the PDF in (to look at it); empty writes a temporary one.

#include "printing/report/ReportOutput.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {

inline QString pdfText(const report::PreparedReport &r, const QString &keep = QString())
{
    QTemporaryDir dir;
    const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("printed.pdf")) : keep;
    report::exportPdf(r, file);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QStringLiteral("<pdftotext is not installed>");
    QProcess p;
    p.start(pdftotext, {file, QStringLiteral("-")});
    p.waitForFinished(120000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace testsupport
