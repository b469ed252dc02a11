#pragma once
// Preparing a template with its data into pages. Data reaches a template only through the
// three datasets F_A, F_B and F_C; each carries a list of aliases "FIELD=中文名" so that a
// template names fields by their captions: [F_A."机构名称"]. Besides field references a text
// may hold [PAGE#], [TOTALPAGES#], [DATE] and [LINE#] (row number in its data band).

#include "ReportTemplate.h"
#include "data/fb/DataSet.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <functional>

namespace report {

struct ReportDataset {
    QString name;                        // "F_A", "F_B", "F_C"
    const fb::DataSet *table = nullptr;  // not owned; null = not bound
    QStringList aliases;                 // "FIELD=别名"
    // Column of an alias (or of a field name), -1 when unknown.
    int column(const QString &aliasOrField) const;
};

struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;          // mm from the paper's top-left corner
    QStringList lines;    // text objects: the lines as broken, in print order
    FontSpec font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool border = false;
    double lineWidth = 0.2;
    double lineHeight = 0; // mm per text line
    double padding = 0;    // mm kept free inside the rect left and right, half of it above and below
    QByteArray picture;    // picture objects: the image bytes
};

struct PreparedPage {
    double width = 210, height = 297;
    QVector<PreparedItem> items;
};

struct PreparedReport {
    QVector<PreparedPage> pages;
    QStringList warnings; // references the data does not answer (unknown alias, unbound dataset)
    // One line per item: "p<page> text <x>,<y> <w>x<h> <text>" with mm to one decimal; for
    // comparing prepared pages without drawing them.
    QString describe() const;
};

// Most pages one report may produce.
constexpr int MaxPages = 5000;

// Font of a text item in the layout units (0.01 mm) that measuring and drawing share.
QFont layoutFont(const FontSpec &spec);
constexpr double UnitsPerMm = 100.0;

// Formats one value with a display format: numbers with "#0.00"-style formats, date-times
// with Qt date formats; no format gives the plain text.
QString formatValue(const QVariant &value, const QString &format);

// Long work reports the share done (0..1) now and then; answering false cancels it.
using Progress = std::function<bool(double done)>;

// Thrown when the person cancelled through the progress.
class ReportCancelled : public ReportError {
public:
    ReportCancelled() : ReportError(QStringLiteral("已取消")) {}
};

// Throws ReportError (too many pages) or ReportCancelled.
PreparedReport prepare(const Template &t, const ReportDataset datasets[3], const QDateTime &now,
                       const Progress &progress = {});

} // namespace report
