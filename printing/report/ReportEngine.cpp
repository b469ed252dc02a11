/*
 * Lays a compiled template and its datasets out as pages of positioned items, ready to be drawn.
 * Preparer::run opens the first page and sends the bands through placeBand one after another;
 * placeBand fills in the fields, breaks the texts, measures the band and opens a new page when
 * there is no room. The methods share the write position m_y, the current rows in m_row and the
 * pages made so far, so the order of calls decides the result. Page numbers are put in at the end,
 * when the total is known. Positions are in the template's millimetres, while text is measured in
 * finer units, UnitsPerMm to the millimetre.
 */
#include "ReportEngine.h"

#include "core/Decimal.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

namespace report {

// Looks for the alias first and then tries the text as a field name. With the entry "XM=姓名", both
// 姓名 and XM lead to field XM. The first matching entry wins, one with nothing before "=" is passed
// over, and without a table the result is -1.
int ReportDataset::column(const QString &aliasOrField) const
{
    if (!table)
        return -1;
    for (const QString &entry : aliases) {
        const int eq = entry.indexOf('=');
        if (eq > 0 && entry.mid(eq + 1).trimmed() == aliasOrField)
            return table->fieldIndex(entry.left(eq).trimmed());
    }
    return table->fieldIndex(aliasOrField);
}

QFont layoutFont(const FontSpec &spec)
{
    QFont f(spec.family);
    // A point is 1/72 inch and an inch 25.4 mm, so a size of 72 becomes 25.4 mm times UnitsPerMm.
    // The lower bound of 1 is there because Qt accepts only pixel sizes above zero.
    f.setPixelSize(qMax(1, qRound(spec.size * 25.4 / 72.0 * UnitsPerMm)));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    // Hinting fits glyphs to the pixel grid of one resolution. Line breaks are decided with this
    // font, so code that draws or measures the lines should use the same settings to get the same
    // widths.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

namespace {

// "#,##0.00" -> decimals 2, grouping on
QString formatNumber(const Decimal &d, const QString &format)
{
    // Counts the places after the point up to the first other character; "#" counts just like "0",
    // and a format without a point gives 0 decimals.
    const int dot = format.indexOf('.');
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i)
            ++decimals;
    QString s = d.toString(decimals);
    if (format.contains(',')) {
        // The sign is set aside while grouping; otherwise -123456 would become "-,123,456".
        const bool neg = s.startsWith('-');
        if (neg)
            s.remove(0, 1);
        int intEnd = s.indexOf('.');
        if (intEnd < 0)
            intEnd = s.size();
        // Works from right to left so that an inserted comma does not shift the places still to
        // come: 1234567.50 gets one at 4, then at 1, and reads 1,234,567.50. Stopping above 0
        // keeps 123 from becoming ",123".
        for (int i = intEnd - 3; i > 0; i -= 3)
            s.insert(i, ',');
        if (neg)
            s.prepend('-');
    }
    return s;
}

// Tells number patterns such as "0", "#,##0" and "#,##0.00" from date patterns and other text. An
// empty format is not a number format, so the value is then shown in its plain form.
bool isNumberFormat(const QString &format)
{
    static const QRegularExpression re(QStringLiteral("^[#0,]*0?(\\.[0#]+)?$"));
    return !format.isEmpty() && re.match(format).hasMatch();
}

} // namespace

QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid())
        return QString();
    const int type = value.metaType().id();
    // Decimal is tested apart from the switch because its type id is assigned at run time and
    // cannot be a case label.
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = value.value<Decimal>();
        return isNumberFormat(format) ? formatNumber(d, format) : d.toString();
    }
    switch (type) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : format);
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format);
    case QMetaType::QTime:
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("hh:mm:ss") : format);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return isNumberFormat(format) ? formatNumber(Decimal::fromInt(value.toLongLong()), format) : value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        if (isNumberFormat(format)) {
            // through the shortest text, never through binary rounding
            if (auto d = Decimal::parse(QString::number(value.toDouble(), 'g', 15)))
                return formatNumber(*d, format);
        }
        // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 prints as 0.3.
        // A number whose text Decimal cannot parse also ends here, without its format.
        return QString::number(value.toDouble(), 'g', 15);
    // Binary data has no text form; a picture object reads such a field directly in placeBand.
    case QMetaType::QByteArray:
        return QString();
    default:
        return value.toString();
    }
}

namespace {

struct Row {
    int b = 0, c = 0, line = 0; // current rows of F_B and F_C, row number in the band
};

// Serves a single run, since pages, position and progress pile up in its members. It keeps a
// reference to the template and a pointer to the datasets, so both must live until run returns.
class Preparer {
public:
    Preparer(const Template &t, const ReportDataset *ds, const QDateTime &now, const Progress &progress)
        : m_t(t), m_ds(ds), m_now(now), m_progress(progress)
    {
    }

    PreparedReport run();

private:
    // One object of a band with its content worked out, kept while placeBand measures and then
    // places it. It points into the band's object list and must not outlive that call.
    struct Piece {
        const ReportObject *obj;
        QStringList lines; // text: all lines still to place
        double lineHeight = 0;
        QByteArray picture;
    };

    const ReportDataset *dataset(const QString &name) const
    {
        for (int i = 0; i < 3; ++i)
            if (m_ds[i].name == name)
                return &m_ds[i];
        return nullptr;
    }
    // F_A has no current row: its fields are read from row 0 wherever they stand.
    int rowOf(const QString &name) const { return name == "F_B" ? m_row.b : name == "F_C" ? m_row.c : 0; }
    QVariant fieldValue(const QString &dsName, const QString &alias);
    QString evaluate(const QString &text, const QString &format);
    QStringList breakLines(const ReportObject &o, const QString &text, double &lineHeight);
    void breakParagraph(const QString &p, const QFont &font, double width, QStringList &lines);
    void tick(double done);
    static double textHeight(const Piece &p) { return p.lines.size() * p.lineHeight + p.obj->padding; }
    void placeBand(const Band *band);
    void newPage();
    void finishPage();
    void emitPiece(const Piece &p, double bandTop, double yInBand, int lineFrom, int lineCount, double height);
    double contentBottom() const;

    const Template &m_t;
    const ReportDataset *m_ds;
    QDateTime m_now;
    PreparedReport m_out;
    Row m_row;
    // The distance from the top of the page to where the next band goes.
    double m_y = 0;
    double m_pageStartY = 0; // where the body of the current page starts
    // True while title, headers and footer are placed. These bands must not ask for a new page,
    // because newPage places them itself and would call itself without end.
    bool m_inPageFrame = false;
    Progress m_progress;
    double m_share = 0;     // share of the work done before the current data row
    double m_rowShare = 1;  // share of one data row
    double m_done = 0;      // the last share reported
};

// Reports the share of work done and is also the point where the user can stop: a false answer
// throws ReportCancelled, which leaves prepare without a result.
void Preparer::tick(double done)
{
    m_done = qBound(m_done, done, 1.0); // never backwards
    if (m_progress && !m_progress(m_done))
        throw ReportCancelled();
}

QVariant Preparer::fieldValue(const QString &dsName, const QString &alias)
{
    const ReportDataset *d = dataset(dsName);
    const int col = d ? d->column(alias) : -1;
    // An unknown dataset, a missing table and an unknown column end here alike: the field prints
    // empty and is listed once in the warnings, however many rows ask for it. Past this point the
    // dataset and its table are known to exist.
    if (col < 0) {
        const QString w = QStringLiteral("%1.\"%2\"").arg(dsName, alias);
        if (!m_out.warnings.contains(w))
            m_out.warnings << w;
        return QVariant();
    }
    const int row = rowOf(dsName);
    // A row outside the table, such as row 0 of an empty one, gives an empty value and no warning,
    // since the field itself exists.
    if (row < 0 || row >= d->table->rowCount())
        return QVariant();
    return d->table->value(row, col);
}

QString Preparer::evaluate(const QString &text, const QString &format)
{
    // Recognises a field such as [F_B."金额"] and the four fixed marks. Other text in square
    // brackets does not match and is printed as it stands.
    static const QRegularExpression ref(QStringLiteral("\\[(?:(F_[ABC])\\.\"([^\"\\]]+)\"|(PAGE#|TOTALPAGES#|DATE|LINE#))\\]"));
    QString out;
    int last = 0;
    auto it = ref.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        if (!m.captured(1).isEmpty()) {
            // The object's format applies to fields only. The value goes straight to the output
            // and is not searched for references again.
            out += formatValue(fieldValue(m.captured(1), m.captured(2)), format);
        } else if (m.captured(3) == "DATE") {
            out += m_now.date().toString(QStringLiteral("yyyy-MM-dd"));
        } else if (m.captured(3) == "LINE#") {
            out += QString::number(m_row.line);
        } else {
            out += m.captured(0); // page numbers are known only when all pages are made
        }
    }
    out += text.mid(last);
    return out;
}

QStringList Preparer::breakLines(const ReportObject &o, const QString &text, double &lineHeight)
{
    const QFont font = layoutFont(o.font);
    const QFontMetricsF fm(font);
    // The height of one line goes back through the parameter, converted to millimetres like the
    // band positions.
    lineHeight = fm.height() / UnitsPerMm;
    QStringList lines;
    // Padding is taken off on both sides; the minimum of 1 keeps the width positive when an object
    // is narrower than its padding.
    const double width = qMax(1.0, (o.width - 2 * o.padding) * UnitsPerMm);
    // Splitting an empty text still yields one empty line, and blank paragraphs keep theirs, so a
    // text takes up at least one line of height.
    for (const QString &para : text.split('\n')) {
        QString p = para;
        p.remove('\r');
        if (!o.wordwrap || p.isEmpty())
            lines << p;
        else
            breakParagraph(p, font, width, lines);
    }
    return lines;
}

// One layout of a very long paragraph costs far more than its length, so a long paragraph is
// laid out a slice at a time. The last line of a slice may be cut short by the slice's end:
// it is laid out again as the start of the next slice.
void Preparer::breakParagraph(const QString &p, const QFont &font, double width, QStringList &lines)
{
    // Counted in UTF-16 units, as QString does, and not in visible characters.
    constexpr int Slice = 2000;
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int from = 0;
    while (from < p.size()) {
        int len = qMin(Slice, int(p.size()) - from);
        const bool last = from + len >= p.size();
        if (!last && p.at(from + len - 1).isHighSurrogate())
            --len; // never split a character in two
        QTextLayout layout(p.mid(from, len), font);
        layout.setTextOption(opt);
        layout.beginLayout();
        // Start and length of each line, counted from the start of the slice and not of the
        // paragraph.
        QVector<QPair<int, int>> made;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            made.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        // The last line is held back unless the paragraph ends here or the slice made fewer than
        // two lines; holding back a lone line would leave nothing done.
        const int keep = (last || made.size() < 2) ? int(made.size()) : int(made.size()) - 1;
        for (int i = 0; i < keep; ++i)
            lines << p.mid(from + made[i].first, made[i].second);
        // If the held-back line starts at 1980 of a 2000 slice, the next slice begins there, so
        // its words are broken as if the paragraph had not been cut. The step of at least 1
        // guarantees that the loop ends.
        const int next = keep < made.size() ? made[keep].first : len;
        from += qMax(1, next);
        // Reporting after each slice lets the user cancel inside one very long text.
        tick(m_share + m_rowShare * double(from) / p.size());
    }
}

// The body ends where the page footer begins: a page 297 high with a bottom margin of 10 and a
// footer of 8 gives 279. finishPage puts the footer at this same position.
double Preparer::contentBottom() const
{
    const Band *footer = m_t.band(BandType::PageFooter);
    return m_t.pageHeight - m_t.marginBottom - (footer ? footer->height : 0);
}

// Adds one object, or some lines of a text, to the last page, so a page must be open. The item
// gets its own copy of the style, and its x counts from the left margin; lineFrom and lineCount
// matter only for text.
void Preparer::emitPiece(const Piece &p, double bandTop, double yInBand, int lineFrom, int lineCount, double height)
{
    const ReportObject &o = *p.obj;
    PreparedItem item;
    item.kind = o.kind;
    item.rect = QRectF(m_t.marginLeft + o.x, bandTop + yInBand, o.width, height);
    item.font = o.font;
    item.halign = o.halign;
    item.valign = o.valign;
    item.border = o.border;
    item.lineWidth = o.lineWidth;
    item.lineHeight = p.lineHeight;
    item.padding = o.padding;
    if (o.kind == ObjectKind::Text)
        item.lines = p.lines.mid(lineFrom, lineCount);
    if (o.kind == ObjectKind::Picture) {
        if (p.picture.isEmpty())
            return; // a missing picture leaves its place empty
        item.picture = p.picture;
    }
    m_out.pages.last().items.append(item);
}

void Preparer::newPage()
{
    // The old page gets its footer before the new one is appended, because emitPiece writes to
    // whichever page is last.
    if (!m_out.pages.isEmpty())
        finishPage();
    // Checked before appending, so a report may fill exactly MaxPages pages and the next one stops
    // it.
    if (m_out.pages.size() >= MaxPages)
        throw ReportError(QStringLiteral("报表超过%1页,停止生成").arg(MaxPages));
    tick(m_share);
    PreparedPage page;
    page.width = m_t.pageWidth;
    page.height = m_t.pageHeight;
    m_out.pages.append(page);
    m_y = m_t.marginTop;
    m_inPageFrame = true;
    // The report title stands on the first page only, above the page header.
    if (m_out.pages.size() == 1)
        placeBand(m_t.band(BandType::ReportTitle));
    placeBand(m_t.band(BandType::PageHeader));
    placeBand(m_t.band(BandType::ColumnHeader));
    m_inPageFrame = false;
    // Taken after the headers, so it marks where the body starts on this page; on the first page
    // it lies lower by the title. placeBand uses it to tell an empty page from a begun one.
    m_pageStartY = m_y;
}

void Preparer::finishPage()
{
    const Band *footer = m_t.band(BandType::PageFooter);
    if (!footer)
        return;
    const double saveY = m_y;
    // The footer is placed at the very end of the body, where the usual test for room would fail
    // and call newPage again; the flag below bypasses that test.
    m_y = contentBottom();
    m_inPageFrame = true;
    placeBand(footer);
    m_inPageFrame = false;
    m_y = saveY;
}

// Measures the band first and then does one of three things: puts it here whole, repeats the call
// on a new page, or splits its growing texts over several pages. A band missing from the template
// is simply skipped, so callers need not check.
void Preparer::placeBand(const Band *band)
{
    if (!band)
        return;
    // A table row grows to its tallest cell; elsewhere only texts marked stretch grow.
    const bool tableRow = band->type == BandType::MasterData || band->type == BandType::DetailData ||
        band->type == BandType::ColumnHeader;
    auto grows = [tableRow](const ReportObject &o) { return o.kind == ObjectKind::Text && (o.stretch || tableRow); };
    QVector<Piece> pieces;
    double height = band->height;
    bool stretched = false;
    for (const ReportObject &o : band->objects) {
        Piece p{&o, {}, 0, {}};
        if (o.kind == ObjectKind::Text) {
            p.lines = breakLines(o, evaluate(o.text, o.format), p.lineHeight);
            // A text at y 1 with 3 lines of 4 and padding 0.5 needs 13.5, so a band 6 high grows
            // to 13.5. The tallest such text sets the height of the band.
            const double need = o.y + textHeight(p);
            if (grows(o) && need > height + 1e-6) {
                height = need;
                stretched = true;
            }
        } else if (o.kind == ObjectKind::Picture) {
            // A picture names its field without the square brackets used in texts. Without a match
            // or a value the piece stays empty and emitPiece leaves its place blank.
            static const QRegularExpression fieldRef(QStringLiteral("^(F_[ABC])\\.\"([^\"]+)\"$"));
            const auto m = fieldRef.match(o.field);
            if (m.hasMatch()) {
                const QVariant v = fieldValue(m.captured(1), m.captured(2));
                if (v.isValid())
                    p.picture = v.toByteArray();
            }
        }
        pieces.append(p);
    }

    const double pageArea = contentBottom() - m_pageStartY;
    // Only a band that has grown can be split, and then either because the template allows it or
    // because it would not fit even an empty page. Otherwise it moves to the next page in one
    // piece.
    const bool canSplit = stretched && (band->split || height > pageArea);
    const bool freshPage = m_y <= m_pageStartY + 1e-6;
    // A band that fits goes here; a fixed band taller than a page is clipped rather than
    // pushed from page to page for ever.
    if (m_inPageFrame || m_y + height <= contentBottom() + 1e-6 || (freshPage && !canSplit)) {
        // What reaches the band's bottom edge (the row's cells, its rules and frames) grows with
        // it, so that the cells of a row stay one height; a rule along the bottom moves down.
        const double grow = height - band->height;
        for (const Piece &p : pieces) {
            const ReportObject &o = *p.obj;
            double top = o.y, h = o.height;
            // Compares with the height in the template. When a band of 6 grows to 13.5, a cell
            // from 0 to 6 becomes 13.5 high and a flat rule at 6 moves to 13.5, while an object
            // ending at 4 keeps its place. Pictures are left out so they are not distorted.
            const bool atBottom = o.y + o.height >= band->height - 1e-6;
            if (grow > 1e-6 && atBottom && o.kind != ObjectKind::Picture) {
                if (o.kind == ObjectKind::Line && o.height == 0)
                    top += grow;
                else
                    h += grow;
            }
            // A growing text that does not reach the bottom edge still gets the height its lines
            // need.
            if (grows(o))
                h = qMax(h, textHeight(p));
            emitPiece(p, m_y, top, 0, p.lines.size(), h);
        }
        m_y += height;
        return;
    }
    if (!canSplit) {
        // The repeated call measures the band anew with the same data rows. It cannot go on for
        // ever: on a fresh page a band that may not split is placed even if it is too tall.
        newPage();
        placeBand(band);
        return;
    }
    // Split: fixed objects go with the first part; growing texts continue line by line.
    QVector<int> placed(pieces.size(), 0);
    bool first = true;
    for (;;) {
        const double avail = contentBottom() - m_y;
        double used = 0;
        bool remaining = false;
        for (int i = 0; i < pieces.size(); ++i) {
            const Piece &p = pieces[i];
            if (!grows(*p.obj)) {
                if (first) {
                    // Fixed objects keep their template height and are not repeated on the pages
                    // that follow.
                    emitPiece(p, m_y, p.obj->y, 0, p.lines.size(), p.obj->height);
                    used = qMax(used, p.obj->y + p.obj->height);
                }
                continue;
            }
            // On later pages the text goes on from the top of the body, without the offset it had
            // in the band.
            const double top = first ? p.obj->y : 0;
            const double pad = p.obj->padding;
            const int left = p.lines.size() - placed[i];
            if (left <= 0)
                continue;
            // With 20 available, top 1, padding 0.5 and lines of 4, 18.5 / 4 gives 4 whole lines.
            // The tiny addition keeps an exact fit from being rounded down to one line fewer.
            int fit = p.lineHeight > 0 ? int(std::floor((avail - top - pad) / p.lineHeight + 1e-9)) : left;
            fit = qBound(0, fit, left);
            // Without this, a line taller than the body would be put off from page to page until
            // the page limit stopped the report.
            if (fit == 0 && m_y <= m_pageStartY + 1e-6)
                fit = 1; // a line taller than the page still goes somewhere
            if (fit > 0) {
                emitPiece(p, m_y, top, placed[i], fit, fit * p.lineHeight + pad);
                placed[i] += fit;
                used = qMax(used, top + fit * p.lineHeight + pad);
            }
            // One text with lines left is enough for another page; texts already finished are
            // skipped there.
            if (placed[i] < p.lines.size())
                remaining = true;
        }
        first = false;
        if (!remaining) {
            // The last part uses up only what its texts needed, so the next band follows directly
            // below on the same page.
            m_y += used;
            return;
        }
        newPage();
    }
}

PreparedReport Preparer::run()
{
    // Opened before any data is read, so a report without rows still has one page. The current
    // rows are 0 at this point, so fields in the first page's headers show the first row.
    newPage();
    // A missing band, an unknown dataset and a missing table all count as 0 rows, so the loops
    // below never touch a null band.
    auto dataRows = [&](const Band *b) {
        if (!b)
            return 0;
        const ReportDataset *d = dataset(b->dataset);
        return (d && d->table) ? d->table->rowCount() : 0;
    };
    const Band *master = m_t.band(BandType::MasterData);
    const int masterRows = dataRows(master);
    const Band *detail = m_t.band(BandType::DetailData);
    // With 10 master and 4 detail rows, each step counts as 1/17 of the work.
    const int detailRows = dataRows(detail);
    // the share of the work is counted in rows, the bands outside the data as one row each
    m_rowShare = 1.0 / (masterRows + detailRows + 3);
    auto nextRow = [this] {
        m_share += m_rowShare;
        tick(m_share);
    };
    for (int r = 0; r < masterRows; ++r) {
        (master->dataset == "F_C" ? m_row.c : m_row.b) = r;
        // LINE# counts from 1 and starts again for the detail rows.
        m_row.line = r + 1;
        placeBand(master);
        nextRow();
    }
    // The current row stays on the last one after the loop, so fields in this footer, and in
    // headers of pages opened later, read the last row.
    placeBand(m_t.band(BandType::MasterFooter));
    nextRow();
    for (int r = 0; r < detailRows; ++r) {
        (detail->dataset == "F_B" ? m_row.b : m_row.c) = r;
        m_row.line = r + 1;
        placeBand(detail);
        nextRow();
    }
    if (detail)
        placeBand(m_t.band(BandType::DetailFooter));
    placeBand(m_t.band(BandType::Summary));
    // newPage closes only the page before it, so the last page must get its footer here.
    finishPage();

    const QString total = QString::number(m_out.pages.size());
    // Goes over the finished lines of each page, headers and footers included, and replaces the
    // marks that evaluate left in place. It must come after the last finishPage, whose footer may
    // hold such marks.
    for (int i = 0; i < m_out.pages.size(); ++i)
        for (PreparedItem &item : m_out.pages[i].items)
            for (QString &line : item.lines) {
                line.replace(QStringLiteral("[PAGE#]"), QString::number(i + 1));
                line.replace(QStringLiteral("[TOTALPAGES#]"), total);
            }
    return m_out;
}

} // namespace

// Needs three datasets, found by their names and not by their position. The same time serves the
// whole report, so [DATE] does not change between pages. Passes on ReportError when there are too
// many pages and ReportCancelled when the progress function returns false.
PreparedReport prepare(const Template &t, const ReportDataset datasets[3], const QDateTime &now,
                       const Progress &progress)
{
    return Preparer(t, datasets, now, progress).run();
}

QString PreparedReport::describe() const
{
    // Indexed by the value of ObjectKind, so the names must stay in the order of that enum and a
    // new kind needs an entry.
    static const char *kinds[] = {"text", "picture", "line", "rect"};
    QStringList out;
    for (int p = 0; p < pages.size(); ++p)
        for (const PreparedItem &i : pages[p].items) {
            QString s = QStringLiteral("p%1 %2 %3,%4 %5x%6")
                            .arg(p + 1)
                            .arg(QLatin1String(kinds[int(i.kind)]))
                            .arg(i.rect.x(), 0, 'f', 1)
                            .arg(i.rect.y(), 0, 'f', 1)
                            .arg(i.rect.width(), 0, 'f', 1)
                            .arg(i.rect.height(), 0, 'f', 1);
            // Lines are joined by a backslash and an n, not by a real line break, so an item stays
            // on one line, such as "p1 text 10.0,12.5 40.0x6.0 文本".
            if (i.kind == ObjectKind::Text)
                s += ' ' + i.lines.join(QStringLiteral("\\n"));
            out << s;
        }
    return out.join('\n');
}

} // namespace report
