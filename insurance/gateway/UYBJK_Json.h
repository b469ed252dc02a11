#pragma once
// The JSON of the insurance platform. Requests must keep their members in the order they were
// added and write numbers in the platform's text form, which Qt's JSON classes do not (they
// sort keys and hold numbers as double). So requests and answers go through this small value
// type: objects keep member order, numbers keep their decimal text exactly as read or written
// (amounts never pass through binary floating point).

#include "core/Decimal.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

// A required member was missing, or a value could not be read the way a reader needs it.
// The text is shown inside the parse-failure text of the transaction.
class TYbJsonError : public std::runtime_error {
public:
    explicit TYbJsonError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class TYbJson {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    TYbJson() = default; // null
    static TYbJson null() { return TYbJson(); }
    static TYbJson boolean(bool b);
    static TYbJson string(const QString &s);
    static TYbJson integer(qint64 n);
    // General format with at most 15 significant digits; a whole value gets ".0" (35 -> 35.0),
    // more than 15 integer digits or below 0.00001 in exponent form (1E20, 1E-7).
    static TYbJson fromDouble(double v);
    // The same text rules on the exact decimal value.
    static TYbJson fromDecimal(const Decimal &d);
    // A number whose text is already valid JSON number text (as read by the parser).
    static TYbJson numberText(const QString &text);
    static TYbJson array();
    static TYbJson object();

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isObject() const { return m_kind == Kind::Object; }
    bool isArray() const { return m_kind == Kind::Array; }
    bool isString() const { return m_kind == Kind::String; }
    bool isNumber() const { return m_kind == Kind::Number; }

    // The value's text form: a string's characters, a number's digits as written, null as
    // "null", booleans as "true"/"false", objects and arrays as their compact JSON text.
    QString textForm() const;
    // Only for strings and numbers (the text), booleans: their value.
    bool boolValue() const { return m_bool; }

    // Objects: members in order. `add` appends (a name may repeat, as in any JSON text);
    // `set` replaces the first member of that name, or appends.
    TYbJson &add(const QString &name, const TYbJson &value);
    TYbJson &add(const QString &name, const QString &text) { return add(name, string(text)); }
    TYbJson &add(const QString &name, const char *text) { return add(name, string(QString::fromUtf8(text))); }
    TYbJson &set(const QString &name, const TYbJson &value);
    const TYbJson *find(const QString &name) const;
    TYbJson *find(const QString &name);
    bool remove(const QString &name); // the first member of that name
    int size() const; // members or elements
    const QList<QPair<QString, TYbJson>> &members() const;
    QList<QPair<QString, TYbJson>> &members();

    // Arrays.
    TYbJson &append(const TYbJson &value);
    const QList<TYbJson> &elements() const;

    // Compact text: no blanks, members in order, the platform's escapes.
    QString toJson() const;
    QByteArray toUtf8() const { return toJson().toUtf8(); }

    // Parses one JSON text (surrounding white space allowed). Nothing and `error` filled when
    // it is not JSON.
    static std::optional<TYbJson> parse(const QString &text, QString *error = nullptr);

    // The string form of one text value with the platform's escapes (quotes included).
    static QString quote(const QString &s);
    // The platform's number text of a decimal value given as sign, digits and point position.
    static QString numberTextOf(bool negative, QString digits, int pointPos);

private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    QString m_text; // string value or number text
    std::shared_ptr<QList<QPair<QString, TYbJson>>> m_members;
    std::shared_ptr<QList<TYbJson>> m_elements;
    void detach();
    void write(QString &out) const;
};

// The value of a required member: "父节点为空!" when the parent is missing or not an object,
// "解析的JSON文本中不存在名为 %s 的节点" when the member is missing.
const TYbJson &HuoQuJieDian(const TYbJson *parent, const QString &name);
