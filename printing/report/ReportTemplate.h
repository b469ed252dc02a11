#pragma once
// Report templates: our own declarative XML document. A template is a page set-up and a list
// of bands (report title, page header, column header, master data over F_B, detail data over
// F_C, their footers, summary, page footer) holding text, picture, line and rectangle objects.
// Templates carry no script. Every document read from outside is checked before use: size,
// well-formedness, only known elements and attributes, numbers within range.

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>
#include <stdexcept>

namespace report {

// Any failure of the report layer; the text is shown to the person as it stands.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Font of every text whose template names none. It must draw each character a clinic prints
// (WenQuanYi Micro Hei, for one, holds an empty glyph for "℃" and Qt does not fall back).
inline QString defaultFontFamily() { return QStringLiteral("WenQuanYi Zen Hei"); }

// Largest template document accepted (bytes).
constexpr qint64 MaxTemplateBytes = 1024 * 1024;

// The document as a tree of elements: what the designer edits and the file format stores.
struct Node {
    QString tag;
    QVector<QPair<QString, QString>> attrs;
    QString text;
    QVector<Node> children;

    QString attr(const QString &name, const QString &def = QString()) const;
    bool hasAttr(const QString &name) const;
    void setAttr(const QString &name, const QString &value);
    void removeAttr(const QString &name);
};

// The attributes each element may carry (the designer offers them as properties).
QStringList knownAttributes(const QString &tag);
// The element kinds a band may hold.
QStringList objectTags();
// The band kinds, in the order they are printed.
QStringList bandTypes();

Node parseXml(const QByteArray &bytes);
QByteArray writeXml(const Node &root);

enum class BandType { ReportTitle, PageHeader, ColumnHeader, MasterData, MasterFooter, DetailData, DetailFooter, Summary, PageFooter };
enum class ObjectKind { Text, Picture, Line, Rect };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct FontSpec {
    QString family;
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec &o) const
    {
        return family == o.family && size == o.size && bold == o.bold && italic == o.italic;
    }
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    double x = 0, y = 0, width = 0, height = 0; // mm within the band; a line runs (x,y)-(x+width,y+height)
    QString text;     // text objects: literals and [F_A."alias"] references
    QString format;   // display format of the references ("#0.00", "yyyy-MM-dd")
    QString field;    // picture objects: F_A."alias" of a blob field
    FontSpec font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool border = false;
    bool stretch = false;
    bool wordwrap = true;
    double lineWidth = 0.2; // mm
    double padding = 0;     // mm between a text and its box, left and right (half of it above and below)
};

// Inner padding of a text that names none: a bordered cell keeps its text off the lines.
constexpr double DefaultCellPadding = 0.8;

struct Band {
    BandType type = BandType::MasterData;
    double height = 0;
    QString dataset; // data bands: F_B or F_C
    bool split = false;
    QVector<ReportObject> objects;
};

struct Template {
    QString name;
    double pageWidth = 210, pageHeight = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QVector<Band> bands;
    const Band *band(BandType t) const;
};

// Typed template from a checked tree; throws ReportError.
Template compile(const Node &root);
// parseXml + compile.
Template loadTemplate(const QByteArray &bytes);
// Is this a template we can use? `error` gets the reason when not.
bool checkTemplate(const QByteArray &bytes, QString *error = nullptr);
// A new report: A4 portrait, 10 mm margins, no bands.
Node newReportNode();

} // namespace report
