/*
 * Parses, holds and writes JSON text for the message code. Parsing runs a recursive reader that
 * builds a tree of TYbJson values and turns any syntax error into an empty result with a message.
 * Writing walks the same tree and appends to one string. Copies of an array or object share their
 * list until one of them is changed, so each changing method must call detach() before it touches
 * the list. Numbers are kept as text, and those built from a double or a Decimal get that text
 * from numberTextOf.
 */
#include "UYBJK_Json.h"

#include <cmath>
#include <cstdio>

namespace {

// The const members() returns a reference, so a value that is not an object needs a list that
// outlives the call.
const QList<QPair<QString, TYbJson>> &emptyMembers()
{
    static const QList<QPair<QString, TYbJson>> none;
    return none;
}

const QList<TYbJson> &emptyElements()
{
    static const QList<TYbJson> none;
    return none;
}

// Recursive-descent reader over UTF-16 text; numbers keep their text.
class Reader {
public:
    // Keeps a reference to the text, not a copy, so the text must outlive the reader.
    explicit Reader(const QString &t) : s(t) {}
    // The only place where the reader's exceptions are caught; callers see just a value or
    // nullopt. The error pointer may be null.
    std::optional<TYbJson> run(QString *error)
    {
        try {
            skip();
            TYbJson v = value(0);
            skip();
            // A complete value followed by more text is an error, so "{} x" is rejected rather
            // than read as an empty object.
            if (i != s.size())
                fail("多余的字符");
            return v;
        } catch (const TYbJsonError &e) {
            if (error)
                *error = e.text();
            return std::nullopt;
        }
    }

private:
    const QString &s;
    // Index of the next unread UTF-16 unit, shared by all the methods below; it is also the
    // position shown in error messages, counted from 0.
    qsizetype i = 0;
    // Bounds the recursion, so deeply nested input ends in an error instead of exhausting the
    // stack. The outermost value has depth 0.
    static constexpr int MaxDepth = 200;

    // Being noreturn, it lets value() and str() end in a call to it without a return statement.
    [[noreturn]] void fail(const char *what) const
    {
        throw TYbJsonError(QStringLiteral("JSON格式错误(位置%1): %2").arg(i).arg(QString::fromUtf8(what)));
    }
    void skip()
    {
        while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r'))
            ++i;
    }
    // Moves forward only on a full match, so value() can try one word after another from the same
    // position. Near the end mid() returns a shorter string, which cannot match.
    bool literal(const char *word)
    {
        const QString w = QString::fromLatin1(word);
        if (s.mid(i, w.size()) != w)
            return false;
        i += w.size();
        return true;
    }
    // Expects blanks to be skipped already and leaves i just behind the value. The first character
    // is enough to choose the branch.
    TYbJson value(int depth)
    {
        if (depth > MaxDepth)
            fail("嵌套过深");
        if (i >= s.size())
            fail("意外的结尾");
        const QChar c = s[i];
        if (c == u'{')
            return object(depth);
        if (c == u'[')
            return array(depth);
        if (c == u'"')
            return TYbJson::string(str());
        if (literal("true"))
            return TYbJson::boolean(true);
        if (literal("false"))
            return TYbJson::boolean(false);
        if (literal("null"))
            return TYbJson::null();
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return TYbJson::numberText(number());
        fail("无法识别的值");
    }
    TYbJson object(int depth)
    {
        TYbJson o = TYbJson::object();
        ++i;
        skip();
        if (i < s.size() && s[i] == u'}') {
            ++i;
            return o;
        }
        // After a comma the loop demands another name, so a trailing comma as in {"a":1,} fails.
        // Repeated names are all kept, and find() later returns the first.
        for (;;) {
            skip();
            if (i >= s.size() || s[i] != u'"')
                fail("缺少成员名");
            const QString name = str();
            skip();
            if (i >= s.size() || s[i] != u':')
                fail("缺少冒号");
            ++i;
            skip();
            o.add(name, value(depth + 1));
            skip();
            if (i < s.size() && s[i] == u',') {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == u'}') {
                ++i;
                return o;
            }
            fail("缺少逗号或右花括号");
        }
    }
    TYbJson array(int depth)
    {
        TYbJson a = TYbJson::array();
        ++i;
        skip();
        if (i < s.size() && s[i] == u']') {
            ++i;
            return a;
        }
        // A comma must be followed by a value: in [1,] the closing bracket reaches value(), which
        // rejects it.
        for (;;) {
            skip();
            a.append(value(depth + 1));
            skip();
            if (i < s.size() && s[i] == u',') {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == u']') {
                ++i;
                return a;
            }
            fail("缺少逗号或右方括号");
        }
    }
    int hex4()
    {
        if (i + 4 > s.size())
            fail("\\u 转义不完整");
        bool ok = false;
        const int v = s.mid(i, 4).toInt(&ok, 16);
        if (!ok)
            fail("\\u 转义不是十六进制");
        i += 4;
        return v;
    }
    QString str()
    {
        ++i; // opening quote
        QString out;
        while (i < s.size()) {
            const QChar c = s[i++];
            if (c == u'"')
                return out;
            if (c.unicode() < 0x20)
                fail("字符串中有控制字符");
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unterminated
            // string.
            if (i >= s.size())
                break;
            const QChar e = s[i++];
            switch (e.unicode()) {
            case '"': out.append(u'"'); break;
            case '\\': out.append(u'\\'); break;
            case '/': out.append(u'/'); break;
            case 'b': out.append(QChar(0x08)); break;
            case 'f': out.append(QChar(0x0C)); break;
            case 'n': out.append(u'\n'); break;
            case 'r': out.append(u'\r'); break;
            case 't': out.append(u'\t'); break;
            case 'u': out.append(QChar(static_cast<char16_t>(hex4()))); break;
            default: fail("无效的转义");
            }
        }
        fail("字符串没有结束");
    }
    // Checks the form but returns the characters as written, so 1.50 keeps its last zero.
    QString number()
    {
        const qsizetype start = i;
        auto digits = [&] {
            const qsizetype from = i;
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
                ++i;
            return i - from;
        };
        if (s[i] == u'-')
            ++i;
        // A leading zero is taken alone. For 012 the number ends after the 0, and the caller then
        // fails on the 1.
        if (i < s.size() && s[i] == u'0')
            ++i;
        else if (digits() == 0)
            fail("数字格式错误");
        if (i < s.size() && s[i] == u'.') {
            ++i;
            if (digits() == 0)
                fail("数字格式错误");
        }
        if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
            ++i;
            if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
                ++i;
            if (digits() == 0)
                fail("数字格式错误");
        }
        return s.mid(start, i - start);
    }
};

} // namespace

TYbJson TYbJson::boolean(bool b)
{
    TYbJson v;
    v.m_kind = Kind::Bool;
    v.m_bool = b;
    return v;
}

TYbJson TYbJson::string(const QString &s)
{
    TYbJson v;
    v.m_kind = Kind::String;
    v.m_text = s;
    return v;
}

// Written without a decimal point, unlike fromDouble: 35 stays 35 here and becomes 35.0 there.
TYbJson TYbJson::integer(qint64 n)
{
    return numberText(QString::number(n));
}

// The text is not checked, and write() copies it unquoted, so anything but a valid number would
// break the whole message.
TYbJson TYbJson::numberText(const QString &text)
{
    TYbJson v;
    v.m_kind = Kind::Number;
    v.m_text = text;
    return v;
}

// Example: digits 125 give 1.25 with pointPos 1, 12500.0 with pointPos 5 and 0.0125 with pointPos
// -1. Zero never carries a sign.
QString TYbJson::numberTextOf(bool negative, QString digits, int pointPos)
{
    // digits: significant digits without leading zeros; value = 0.digits * 10^pointPos
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    if (digits.isEmpty() || digits == QLatin1String("0"))
        return QStringLiteral("0.0");
    // at most 15 significant digits, rounded half away from zero
    if (digits.size() > 15) {
        const bool up = digits[15] >= u'5';
        digits.truncate(15);
        if (up) {
            // Carries the rounding leftwards through the nines. If every digit was a nine, k ends
            // at -1 and the value gains a place: 9.999999999999995 becomes 1 followed by zeros
            // with pointPos 2, which prints as 10.0.
            int k = 14;
            for (; k >= 0; --k) {
                if (digits[k] == u'9') {
                    digits[k] = u'0';
                } else {
                    digits[k] = QChar(digits[k].unicode() + 1);
                    break;
                }
            }
            if (k < 0) {
                digits.prepend(u'1');
                digits.chop(1);
                ++pointPos;
            }
        }
        while (digits.size() > 1 && digits.endsWith(u'0'))
            digits.chop(1);
    }
    QString out = negative ? QStringLiteral("-") : QString();
    // more than 15 integer digits, or below 0.00001 (pointPos <= -5): exponent form
    if (pointPos > 15 || pointPos < -4) {
        // The value is 0.digits times 10^pointPos, so with one digit before the point the exponent
        // is one less: digits 1 with pointPos -6 give 1E-7.
        out += digits.left(1);
        if (digits.size() > 1)
            out += u'.' + digits.mid(1);
        out += u'E' + QString::number(pointPos - 1);
        return out;
    }
    if (pointPos <= 0) {
        out += QStringLiteral("0.") + QString(-pointPos, u'0') + digits;
    } else if (pointPos >= digits.size()) {
        out += digits + QString(pointPos - digits.size(), u'0') + QStringLiteral(".0");
    } else {
        out += digits.left(pointPos) + u'.' + digits.mid(pointPos);
    }
    return out;
}

TYbJson TYbJson::fromDouble(double v)
{
    // JSON has no text for infinity or NaN, so these are written as 0.0 like zero itself.
    if (!std::isfinite(v) || v == 0.0)
        return numberText(QStringLiteral("0.0"));
    // 17 significant digits of the double, then the 15-digit rule on that text
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(v));
    const QString e = QString::fromLatin1(buf); // d.dddddddddddddddde+XX
    const int ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    digits.remove(u'.');
    // The printed form has one digit before the point while numberTextOf expects none, hence the +
    // 1 below. For 35 the text is 3.5...e+01, so pointPos is 2 and the result 35.0.
    const int exp10 = e.mid(ePos + 1).toInt();
    // round to 15 digits first, so binary noise (0.1 -> 0.1000000000000000055) goes away
    return numberText(numberTextOf(v < 0, digits, exp10 + 1));
}

TYbJson TYbJson::fromDecimal(const Decimal &d)
{
    const Decimal n = d.normalized();
    qint64 units = n.units();
    const bool negative = units < 0;
    // The sign is removed from the text instead of negating the number, which would overflow for
    // the smallest qint64. The scale then places the point: units 125 with scale 1 give pointPos
    // 2, so 12.5.
    QString digits = QString::number(units).remove(u'-');
    const int pointPos = digits.size() - n.scale();
    // strip leading zeros (none for a nonzero integer text)
    return numberText(numberTextOf(negative && units != 0, digits, pointPos));
}

TYbJson TYbJson::array()
{
    TYbJson v;
    v.m_kind = Kind::Array;
    v.m_elements = std::make_shared<QList<TYbJson>>();
    return v;
}

TYbJson TYbJson::object()
{
    TYbJson v;
    v.m_kind = Kind::Object;
    v.m_members = std::make_shared<QList<QPair<QString, TYbJson>>>();
    return v;
}

// Gives this value its own list if another copy still shares it. Only this level is copied; nested
// values go on sharing their lists and detach themselves when they are changed.
void TYbJson::detach()
{
    if (m_members && m_members.use_count() > 1)
        m_members = std::make_shared<QList<QPair<QString, TYbJson>>>(*m_members);
    if (m_elements && m_elements.use_count() > 1)
        m_elements = std::make_shared<QList<TYbJson>>(*m_elements);
}

// The kind is lost here: the string "5" and the number 5 give the same text, as do JSON null and
// the string "null". A reader that must tell them apart has to check the kind as well.
QString TYbJson::textForm() const
{
    switch (m_kind) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Bool: return m_bool ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Number:
    case Kind::String: return m_text;
    case Kind::Array:
    case Kind::Object: return toJson();
    }
    return QString();
}

// A value of another kind is replaced by an empty object first, so its earlier content is lost.
TYbJson &TYbJson::add(const QString &name, const TYbJson &value)
{
    if (m_kind != Kind::Object)
        *this = object();
    detach();
    m_members->append({name, value});
    return *this;
}

// A replaced member keeps its place in the order. The non-const find() has already detached the
// list, so the assignment does not reach other copies.
TYbJson &TYbJson::set(const QString &name, const TYbJson &value)
{
    if (TYbJson *m = find(name)) {
        *m = value;
        return *this;
    }
    return add(name, value);
}

// Returns nullptr both for a missing name and for a value that is not an object. The pointer leads
// into the member list and may dangle once members are added or removed.
const TYbJson *TYbJson::find(const QString &name) const
{
    if (m_kind != Kind::Object)
        return nullptr;
    for (const auto &m : *m_members)
        if (m.first == name)
            return &m.second;
    return nullptr;
}

// Detaches before searching, because the caller may write through the returned pointer.
TYbJson *TYbJson::find(const QString &name)
{
    if (m_kind != Kind::Object)
        return nullptr;
    detach();
    for (auto &m : *m_members)
        if (m.first == name)
            return &m.second;
    return nullptr;
}

// Removes one entry only; if the name was repeated, find() returns the next one afterwards.
bool TYbJson::remove(const QString &name)
{
    if (m_kind != Kind::Object)
        return false;
    detach();
    for (qsizetype k = 0; k < m_members->size(); ++k)
        if (m_members->at(k).first == name) {
            m_members->removeAt(k);
            return true;
        }
    return false;
}

int TYbJson::size() const
{
    if (m_kind == Kind::Object)
        return int(m_members->size());
    if (m_kind == Kind::Array)
        return int(m_elements->size());
    return 0;
}

const QList<QPair<QString, TYbJson>> &TYbJson::members() const
{
    return m_kind == Kind::Object ? *m_members : emptyMembers();
}

// Unlike the const version, this turns a value that is not an object into an empty one, discarding
// what it held.
QList<QPair<QString, TYbJson>> &TYbJson::members()
{
    if (m_kind != Kind::Object)
        *this = object();
    detach();
    return *m_members;
}

// As with add, a value that is not an array is replaced by an empty array first.
TYbJson &TYbJson::append(const TYbJson &value)
{
    if (m_kind != Kind::Array)
        *this = array();
    detach();
    m_elements->append(value);
    return *this;
}

const QList<TYbJson> &TYbJson::elements() const
{
    return m_kind == Kind::Array ? *m_elements : emptyElements();
}

// Escapes only quotes, backslashes and control characters. Slashes and Chinese text pass through
// unchanged, so the result must be sent in an encoding that can hold them.
QString TYbJson::quote(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out.append(u'"');
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"': out.append(QLatin1String("\\\"")); break;
        case '\\': out.append(QLatin1String("\\\\")); break;
        case 0x08: out.append(QLatin1String("\\b")); break;
        case '\t': out.append(QLatin1String("\\t")); break;
        case '\n': out.append(QLatin1String("\\n")); break;
        case 0x0C: out.append(QLatin1String("\\f")); break;
        case '\r': out.append(QLatin1String("\\r")); break;
        default:
            // any other control character would make the text invalid JSON
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u00") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper());
            else
                out.append(c);
        }
    }
    out.append(u'"');
    return out;
}

// Appends to the caller's string, so the whole tree is written into one buffer instead of joining
// a string per level.
void TYbJson::write(QString &out) const
{
    switch (m_kind) {
    case Kind::Null: out += QLatin1String("null"); return;
    case Kind::Bool: out += m_bool ? QLatin1String("true") : QLatin1String("false"); return;
    case Kind::Number: out += m_text; return;
    case Kind::String: out += quote(m_text); return;
    case Kind::Array: {
        out += u'[';
        bool first = true;
        for (const TYbJson &e : *m_elements) {
            if (!first)
                out += u',';
            first = false;
            e.write(out);
        }
        out += u']';
        return;
    }
    case Kind::Object: {
        out += u'{';
        bool first = true;
        for (const auto &m : *m_members) {
            if (!first)
                out += u',';
            first = false;
            out += quote(m.first);
            out += u':';
            m.second.write(out);
        }
        out += u'}';
        return;
    }
    }
}

QString TYbJson::toJson() const
{
    QString out;
    write(out);
    return out;
}

std::optional<TYbJson> TYbJson::parse(const QString &text, QString *error)
{
    Reader r(text);
    return r.run(error);
}

// A member whose value is JSON null counts as present and is returned; only a missing name throws.
// The reference points into the parent, which must stay alive and unchanged while it is used.
const TYbJson &HuoQuJieDian(const TYbJson *parent, const QString &name)
{
    if (!parent || !parent->isObject())
        throw TYbJsonError(QStringLiteral("父节点为空!"));
    const TYbJson *v = parent->find(name);
    if (!v)
        throw TYbJsonError(QStringLiteral("解析的JSON文本中不存在名为 %1 的节点").arg(name));
    return *v;
}
