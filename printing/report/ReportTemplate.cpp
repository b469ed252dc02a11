/*
 * Turns template XML into a checked Template, and Node trees back into XML. parseXml checks
 * structure (size, element placement, attribute names, stray text) and yields a Node tree; compile
 * checks the values and produces typed bands and objects; loadTemplate runs one after the other.
 * Both stages report a problem by throwing ReportError through fail, which checkTemplate turns
 * into a bool and a message. The parser, compile and the lists given to the designer share two
 * name tables, so a new attribute or band type has to be entered there first.
 */
#include "ReportTemplate.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

// Counts the whole document, including report, page and bands; element 5001 is refused.
constexpr int MaxElements = 5000;
constexpr int MaxDepth = 3;      // report > band > object
constexpr double MaxMm = 2000.0; // no paper is larger

// Serves as the whitelist for both elements and attributes: parseXml refuses a tag that is no key
// here and an attribute missing from its tag's list. An attribute that compileObject reads but
// this table lacks could never arrive from a file.
const QHash<QString, QStringList> &attributeTable()
{
    static const QHash<QString, QStringList> table{
        {"report", {"name", "font"}},
        {"page", {"width", "height", "left", "top", "right", "bottom"}},
        {"band", {"type", "height", "dataset", "split"}},
        {"text", {"x", "y", "width", "height", "font", "size", "bold", "italic", "align", "valign", "border",
                  "stretch", "wordwrap", "format", "padding"}},
        {"picture", {"x", "y", "width", "height", "field", "border"}},
        {"line", {"x", "y", "width", "height", "linewidth"}},
        {"rect", {"x", "y", "width", "height", "linewidth"}},
    };
    return table;
}

// A vector rather than a hash because bandTypes() hands out the names in this order. compile
// matches the names exactly, including case.
const QVector<QPair<QString, BandType>> &bandTypeNames()
{
    static const QVector<QPair<QString, BandType>> names{
        {"reportTitle", BandType::ReportTitle}, {"pageHeader", BandType::PageHeader},
        {"columnHeader", BandType::ColumnHeader}, {"masterData", BandType::MasterData},
        {"masterFooter", BandType::MasterFooter}, {"detailData", BandType::DetailData},
        {"detailFooter", BandType::DetailFooter}, {"summary", BandType::Summary},
        {"pageFooter", BandType::PageFooter}};
    return names;
}

// Gives the line the reader has reached, which is the end of the token just read, so a start tag
// spread over several lines is reported at its last one.
QString where(const QXmlStreamReader &r)
{
    return QStringLiteral("第%1行: ").arg(r.lineNumber());
}

// Being noreturn, it lets boolean() end in a call to it without a return value.
[[noreturn]] void fail(const QString &text)
{
    throw ReportError(QStringLiteral("样式模板格式错误, ") + text);
}

// A missing attribute yields `def` unchecked, but one that is present must parse and lie within
// lo..hi, both included. An empty value is therefore an error, not the default: for a font size (1
// to 200, default 10) no attribute gives 10, while "0" and "" both fail. The decimal sign is a
// point in every locale.
double number(const Node &n, const QString &name, double def, double lo = 0, double hi = MaxMm)
{
    if (!n.hasAttr(name))
        return def;
    bool ok = false;
    const double v = n.attr(name).trimmed().toDouble(&ok);
    if (!ok || !(v >= lo && v <= hi))
        fail(QStringLiteral("<%1>的属性%2的值\"%3\"无效").arg(n.tag, name, n.attr(name)));
    return v;
}

bool boolean(const Node &n, const QString &name, bool def)
{
    if (!n.hasAttr(name))
        return def;
    const QString v = n.attr(name).trimmed().toLower();
    if (v == "true" || v == "1")
        return true;
    if (v == "false" || v == "0")
        return false;
    fail(QStringLiteral("<%1>的属性%2的值\"%3\"无效").arg(n.tag, name, n.attr(name)));
}

} // namespace

// The default stands in only for a missing attribute; one present with an empty value returns the
// empty text.
QString Node::attr(const QString &name, const QString &def) const
{
    for (const auto &a : attrs)
        if (a.first == name)
            return a.second;
    return def;
}

bool Node::hasAttr(const QString &name) const
{
    for (const auto &a : attrs)
        if (a.first == name)
            return true;
    return false;
}

// Replaces a value in place, so an edited attribute keeps its position when the tree is written
// out.
void Node::setAttr(const QString &name, const QString &value)
{
    for (auto &a : attrs)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attrs.append({name, value});
}

void Node::removeAttr(const QString &name)
{
    // Runs backwards so that removing an entry doesn't shift those still to be visited.
    for (int i = attrs.size() - 1; i >= 0; --i)
        if (attrs[i].first == name)
            attrs.removeAt(i);
}

QStringList knownAttributes(const QString &tag)
{
    return attributeTable().value(tag);
}

QStringList objectTags()
{
    return {"text", "picture", "line", "rect"};
}

QStringList bandTypes()
{
    QStringList l;
    for (const auto &p : bandTypeNames())
        l << p.first;
    return l;
}

Node parseXml(const QByteArray &bytes)
{
    // Tested before any parsing, so an oversized document costs no parsing work.
    if (bytes.size() > MaxTemplateBytes)
        fail(QStringLiteral("模板文件超过%1KB的大小限制").arg(MaxTemplateBytes / 1024));
    if (bytes.trimmed().isEmpty())
        fail(QStringLiteral("模板内容为空"));
    QXmlStreamReader r(bytes);
    // Holds the elements still open, outermost first. A node is copied into its parent only when
    // its end tag arrives, by which time its own children are complete.
    QVector<Node> stack;
    Node root;
    bool haveRoot = false;
    int elements = 0;
    while (!r.atEnd()) {
        const auto tok = r.readNext();
        // Refusing the DTD rules out self-declared entities and their expansion. The predefined
        // ones such as &amp; still work, as the reader delivers them as ordinary characters.
        if (tok == QXmlStreamReader::DTD || tok == QXmlStreamReader::EntityReference)
            fail(where(r) + QStringLiteral("模板中不允许文档类型定义或实体"));
        if (tok == QXmlStreamReader::StartElement) {
            const QString tag = r.name().toString();
            if (!attributeTable().contains(tag))
                fail(where(r) + QStringLiteral("未知元素<%1>").arg(tag));
            // The number of open elements is the nesting level: report at 0, page or band at 1,
            // objects at 2. An object directly inside a page is refused because its parent must be
            // a band.
            const int depth = stack.size();
            const bool placeOk = (depth == 0 && tag == "report") ||
                (depth == 1 && (tag == "page" || tag == "band")) || (depth == 2 && objectTags().contains(tag) &&
                                                                     stack.last().tag == "band");
            if (!placeOk || depth >= MaxDepth || (depth == 0 && haveRoot))
                fail(where(r) + QStringLiteral("元素<%1>的位置不对").arg(tag));
            if (++elements > MaxElements)
                fail(QStringLiteral("模板中的元素超过%1个").arg(MaxElements));
            Node n;
            n.tag = tag;
            const QStringList allowed = attributeTable().value(tag);
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QString name = a.name().toString();
                if (!allowed.contains(name))
                    fail(where(r) + QStringLiteral("元素<%1>不认识属性%2").arg(tag, name));
                n.attrs.append({name, a.value().toString()});
            }
            stack.append(n);
        } else if (tok == QXmlStreamReader::Characters && !stack.isEmpty()) {
            // Appended, since the reader may deliver one text in several pieces. Elsewhere only
            // whitespace passes, which lets indented files load.
            if (stack.last().tag == "text")
                stack.last().text += r.text();
            else if (!r.isWhitespace())
                fail(where(r) + QStringLiteral("元素<%1>中不能有文字").arg(stack.last().tag));
        } else if (tok == QXmlStreamReader::EndElement) {
            // The stack can't be empty here: the reader reports an end tag only for a matching
            // start tag, and each accepted start tag was pushed.
            Node n = stack.takeLast();
            if (stack.isEmpty()) {
                root = n;
                haveRoot = true;
            } else {
                stack.last().children.append(n);
            }
        }
    }
    // A syntax error or a truncated document ends the loop like a normal end, so it has to be
    // asked for afterwards.
    if (r.hasError())
        fail(where(r) + QStringLiteral("不是格式正确的模板文档(%1)").arg(r.errorString()));
    if (!haveRoot)
        fail(QStringLiteral("缺少<report>元素"));
    return root;
}

// Writes the tree as given, without checking names or values; those are tested when the result is
// parsed again.
static void writeNode(QXmlStreamWriter &w, const Node &n)
{
    w.writeStartElement(n.tag);
    for (const auto &a : n.attrs)
        w.writeAttribute(a.first, a.second);
    if (!n.text.isEmpty())
        w.writeCharacters(n.text);
    for (const Node &c : n.children)
        writeNode(w, c);
    w.writeEndElement();
}

QByteArray writeXml(const Node &root)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The added indentation falls between elements, where parseXml ignores whitespace, so it does
    // not alter the content of text objects.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    writeNode(w, root);
    w.writeEndDocument();
    return out;
}

// The pointer refers into `bands` and is valid only until that vector changes.
const Band *Template::band(BandType t) const
{
    for (const Band &b : bands)
        if (b.type == t)
            return &b;
    return nullptr;
}

// One routine serves all four kinds. Attributes that a kind can't carry were refused by parseXml,
// so they are simply absent here and take their defaults.
static ReportObject compileObject(const Node &n, const QString &defaultFont)
{
    ReportObject o;
    o.kind = n.tag == "text" ? ObjectKind::Text
        : n.tag == "picture" ? ObjectKind::Picture
        : n.tag == "line"    ? ObjectKind::Line
                             : ObjectKind::Rect;
    o.x = number(n, "x", 0);
    o.y = number(n, "y", 0);
    o.width = number(n, "width", 0);
    o.height = number(n, "height", 0);
    o.text = n.text;
    o.format = n.attr("format");
    o.field = n.attr("field").trimmed();
    o.font.family = n.attr("font", defaultFont);
    o.font.size = number(n, "size", 10, 1, 200);
    o.font.bold = boolean(n, "bold", false);
    o.font.italic = boolean(n, "italic", false);
    // Compared exactly, unlike the booleans, which are trimmed and lowercased: "Center" is
    // refused.
    const QString a = n.attr("align", "left");
    if (a != "left" && a != "center" && a != "right")
        fail(QStringLiteral("<%1>的属性align的值\"%2\"无效").arg(n.tag, a));
    o.halign = a == "center" ? HAlign::Center : a == "right" ? HAlign::Right : HAlign::Left;
    const QString v = n.attr("valign", "top");
    if (v != "top" && v != "center" && v != "bottom")
        fail(QStringLiteral("<%1>的属性valign的值\"%2\"无效").arg(n.tag, v));
    o.valign = v == "center" ? VAlign::Center : v == "bottom" ? VAlign::Bottom : VAlign::Top;
    o.border = boolean(n, "border", false);
    o.stretch = boolean(n, "stretch", false);
    o.wordwrap = boolean(n, "wordwrap", true);
    o.lineWidth = number(n, "linewidth", 0.2, 0, 10);
    // Needs o.border, so it must follow the line that sets it. A bordered text without the
    // attribute gets 0.8 mm, an unbordered one 0; an explicit padding="0" stays 0 even with a
    // border.
    o.padding = number(n, "padding", o.border ? DefaultCellPadding : 0, 0, 20);
    return o;
}

// The page element is optional: without it the Template defaults of 210×297 mm with 10 mm margins
// stand. Object and band positions are not compared with the page size here.
Template compile(const Node &root)
{
    if (root.tag != "report")
        fail(QStringLiteral("缺少<report>元素"));
    Template t;
    t.name = root.attr("name");
    const QString defaultFont = root.attr("font", defaultFontFamily());
    for (const Node &c : root.children) {
        if (c.tag == "page") {
            t.pageWidth = number(c, "width", 210, 20);
            t.pageHeight = number(c, "height", 297, 20);
            t.marginLeft = number(c, "left", 10, 0, 200);
            t.marginTop = number(c, "top", 10, 0, 200);
            t.marginRight = number(c, "right", 10, 0, 200);
            t.marginBottom = number(c, "bottom", 10, 0, 200);
            continue;
        }
        Band b;
        const QString type = c.attr("type");
        bool found = false;
        for (const auto &p : bandTypeNames())
            if (p.first == type) {
                b.type = p.second;
                found = true;
            }
        if (!found)
            fail(QStringLiteral("未知的区域类型\"%1\"").arg(type));
        // Looks only at bands already appended, so the second of a kind fails. This uniqueness is
        // what lets Template::band() return the first match.
        if (t.band(b.type))
            fail(QStringLiteral("区域类型\"%1\"重复").arg(type));
        b.height = number(c, "height", 0);
        b.split = boolean(c, "split", false);
        // The default applies to every band, title and footers included: F_C for detail data, F_B
        // for the rest. F_A is accepted when named.
        b.dataset = c.attr("dataset", b.type == BandType::DetailData ? "F_C" : "F_B");
        if (b.dataset != "F_A" && b.dataset != "F_B" && b.dataset != "F_C")
            fail(QStringLiteral("数据区域只能使用F_A,F_B,F_C数据集"));
        for (const Node &o : c.children)
            b.objects.append(compileObject(o, defaultFont));
        t.bands.append(b);
    }
    // Checked after the loop because the page element may follow the bands. Equality fails too, as
    // it leaves no printable area: width 20 with the default margins gives 10 + 10 >= 20.
    if (t.marginLeft + t.marginRight >= t.pageWidth || t.marginTop + t.marginBottom >= t.pageHeight)
        fail(QStringLiteral("页边距超出了纸张大小"));
    return t;
}

Template loadTemplate(const QByteArray &bytes)
{
    return compile(parseXml(bytes));
}

// Does a full load and discards the result, so it accepts exactly what loadTemplate accepts.
// `error` is left untouched on success, and exceptions other than ReportError pass through.
bool checkTemplate(const QByteArray &bytes, QString *error)
{
    try {
        loadTemplate(bytes);
        return true;
    } catch (const ReportError &e) {
        if (error)
            *error = e.text();
        return false;
    }
}

Node newReportNode()
{
    Node root;
    root.tag = "report";
    root.setAttr("name", QStringLiteral("新报表"));
    Node page;
    page.tag = "page";
    page.attrs = {{"width", "210"}, {"height", "297"}, {"left", "10"}, {"top", "10"}, {"right", "10"}, {"bottom", "10"}};
    root.children.append(page);
    return root;
}

} // namespace report
