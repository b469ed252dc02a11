/*
 * Holds one value as a kind tag plus a QVariant and converts it on request to numbers, text,
 * booleans, dates or objects. Constructors and fromVariant choose the kind, and the accessors
 * switch on it to pick a conversion. Those with an ok flag set it to false and return a neutral
 * value such as zero when the kind or content cannot be converted. An Empty value counts as a
 * successful conversion to that same neutral value, so only the flag tells a failure from a real
 * zero.
 */
#include "TValue.h"

#include <QLocale>
#include <QMetaType>
#include <cmath>
#include <limits>

namespace {

// Lets every accessor report its outcome without testing whether the caller passed a flag.
void setOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

// Rounds a finite double half away from zero to a 64-bit integer; false when out of range.
bool roundToInt64(double d, qint64 &out)
{
    // NaN and infinities have no integer form, and casting them would be undefined behaviour.
    if (!std::isfinite(d))
        return false;
    // Halves go away from zero, 2.5 to 3 and -2.5 to -3, the same rule Decimal uses by default.
    const double r = std::round(d);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        return false;
    out = static_cast<qint64>(r);
    return true;
}

bool decimalToInt64(const Decimal &d, qint64 &out)
{
    // Rounding to scale 0 makes the units the integer itself: 2.5 gives 3. A Decimal exception
    // becomes a plain false, so the accessors report through their flag.
    try {
        out = d.rounded(0).units();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

std::optional<Decimal> doubleToDecimal(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    // The shortest digits that identify the double turn 0.1 into exactly 0.1, not its long binary
    // expansion. Format 'f' is needed because Decimal::parse rejects exponents.
    if (auto r = Decimal::parse(QString::number(d, 'f', QLocale::FloatingPointShortest)))
        return r;
    // more fraction digits than a Decimal holds: keep the finest scale
    return Decimal::parse(QString::number(d, 'f', Decimal::MaxScale));
}

// Both patterns serve reading in parseDateTime and writing in asString, so a change affects both
// directions.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDateTimeFormatMs = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Each later format is tried only while no valid result exists. If none matches, the invalid
    // date time returned is the sign of failure.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, kDateTimeFormatMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, kDateTimeFormat);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        // A bare date means the first moment of that day in local time, which need not be midnight
        // where clocks change.
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

} // namespace

// An int keeps a kind of its own, while long and qint64 share Int64. The kinds matter to
// operator==, which does not compare across them.
TValue::TValue(int v) : m_kind(Kind::Integer), m_value(v) {}
TValue::TValue(long v) : m_kind(Kind::Int64), m_value(static_cast<qlonglong>(v)) {}
TValue::TValue(qint64 v) : m_kind(Kind::Int64), m_value(static_cast<qlonglong>(v)) {}
TValue::TValue(double v) : m_kind(Kind::Double), m_value(v) {}
TValue::TValue(bool v) : m_kind(Kind::Boolean), m_value(v) {}
TValue::TValue(const QString &v) : m_kind(Kind::String), m_value(v) {}
// Without this overload a string literal would choose the bool constructor, because pointer to
// bool is a built-in conversion and beats the one to QString.
TValue::TValue(const char *utf8) : m_kind(Kind::String), m_value(QString::fromUtf8(utf8)) {}
TValue::TValue(const QDateTime &v) : m_kind(Kind::DateTime), m_value(v) {}
TValue::TValue(const Decimal &v) : m_kind(Kind::Decimal), m_value(QVariant::fromValue(v)) {}
TValue::TValue(QObject *v)
{
    // A null pointer keeps the default kind and never becomes an Object; asBoolean relies on this
    // when it answers true for every Object. The variant stores a bare pointer and does not keep
    // the object alive.
    if (v) {
        m_kind = Kind::Object;
        m_value = QVariant::fromValue(v);
    }
}

TValue TValue::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return TValue();
    const QMetaType type = v.metaType();
    // Registered types get their ids at run time, so they cannot be case labels and are tested
    // before the switch.
    if (type == QMetaType::fromType<Decimal>())
        return TValue(v.value<Decimal>());
    // Unwraps a TValue held in a variant instead of nesting it.
    if (type == QMetaType::fromType<TValue>())
        return v.value<TValue>();
    // Pointers to classes derived from QObject are all kept as plain QObject pointers.
    if (type.flags().testFlag(QMetaType::PointerToQObject))
        return TValue(v.value<QObject *>());
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return TValue(v.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
        // UInt belongs here and not with the int group, since it reaches 4294967295, beyond an
        // int.
        return TValue(static_cast<qint64>(v.toLongLong()));
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u <= static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return TValue(static_cast<qint64>(u));
        // Above 9223372036854775807 the number is kept as text, which preserves its digits where a
        // signed cast would turn it negative.
        return TValue(v.toString());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return TValue(v.toDouble());
    case QMetaType::Bool:
        return TValue(v.toBool());
    case QMetaType::QString:
    case QMetaType::QChar:
        return TValue(v.toString());
    case QMetaType::QByteArray:
        return TValue(QString::fromUtf8(v.toByteArray()));
    case QMetaType::QDateTime:
        return TValue(v.toDateTime());
    case QMetaType::QDate:
        return TValue(v.toDate().startOfDay());
    default:
        break;
    }
    // Other types survive only as the text Qt can make of them; without such a text the result is
    // a default value.
    if (v.canConvert<QString>())
        return TValue(v.toString());
    return TValue();
}

qint64 TValue::asInt64(bool *ok) const
{
    // Success is assumed first. A case that succeeds returns directly, and one that fails breaks
    // out to the common failure exit at the end; the other accessors follow the same pattern.
    setOk(ok, true);
    qint64 out = 0;
    switch (m_kind) {
    case Kind::Empty:
        return 0;
    case Kind::Integer:
    case Kind::Int64:
        return m_value.toLongLong();
    case Kind::Boolean:
        return m_value.toBool() ? 1 : 0;
    case Kind::Double:
        if (roundToInt64(m_value.toDouble(), out))
            return out;
        break;
    case Kind::Decimal:
        if (decimalToInt64(m_value.value<Decimal>(), out))
            return out;
        break;
    case Kind::String: {
        const QString t = m_value.toString().trimmed();
        bool parsed = false;
        // Whole numbers are tried first; text with a fraction then goes through Decimal and is
        // rounded, so "12.50" gives 13. Empty text and exponents such as "1e3" fail both ways.
        out = t.toLongLong(&parsed);
        if (parsed)
            return out;
        if (auto d = Decimal::parse(t); d && decimalToInt64(*d, out))
            return out;
        break;
    }
    case Kind::DateTime:
    case Kind::Object:
    case Kind::Record:
        break;
    }
    setOk(ok, false);
    return 0;
}

int TValue::asInteger(bool *ok) const
{
    // A local flag is used so that the range check works even when the caller passes no flag.
    // 2147483648 yields 0 and a failure, not a wrapped number.
    bool good = false;
    const qint64 v = asInt64(&good);
    if (good && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        setOk(ok, true);
        return static_cast<int>(v);
    }
    setOk(ok, false);
    return 0;
}

double TValue::asDouble(bool *ok) const
{
    setOk(ok, true);
    switch (m_kind) {
    case Kind::Empty:
        return 0.0;
    case Kind::Integer:
    case Kind::Int64:
        // Integers beyond 2^53 may lose their last digits here.
        return static_cast<double>(m_value.toLongLong());
    case Kind::Double:
        return m_value.toDouble();
    case Kind::Boolean:
        return m_value.toBool() ? 1.0 : 0.0;
    case Kind::Decimal:
        return m_value.value<Decimal>().toDouble();
    case Kind::String: {
        bool parsed = false;
        // Unlike the integer and decimal accessors, this accepts exponent text such as "1e3".
        // Empty text fails.
        const double d = m_value.toString().trimmed().toDouble(&parsed);
        if (parsed)
            return d;
        break;
    }
    case Kind::DateTime:
    case Kind::Object:
    case Kind::Record:
        break;
    }
    setOk(ok, false);
    return 0.0;
}

QString TValue::asString(bool *ok) const
{
    setOk(ok, true);
    switch (m_kind) {
    case Kind::Empty:
        return QString();
    case Kind::Integer:
    case Kind::Int64:
        return QString::number(m_value.toLongLong());
    case Kind::Double:
        // Shortest text that reads back as the same double; very large or small values may come
        // out in exponent form.
        return QString::number(m_value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case Kind::Boolean:
        return m_value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Decimal:
        return m_value.value<Decimal>().toString();
    case Kind::String:
        return m_value.toString();
    case Kind::DateTime: {
        const QDateTime dt = m_value.toDateTime();
        // An invalid date time gives an empty string but still counts as success.
        if (!dt.isValid())
            return QString();
        // Milliseconds are written only when they are not zero.
        return dt.toString(dt.time().msec() ? kDateTimeFormatMs : kDateTimeFormat);
    }
    case Kind::Object:
    case Kind::Record:
        break;
    }
    setOk(ok, false);
    return QString();
}

bool TValue::asBoolean(bool *ok) const
{
    setOk(ok, true);
    switch (m_kind) {
    case Kind::Empty:
        return false;
    case Kind::Boolean:
        return m_value.toBool();
    case Kind::Integer:
    case Kind::Int64:
        return m_value.toLongLong() != 0;
    case Kind::Double:
        return m_value.toDouble() != 0.0;
    case Kind::Decimal:
        return !m_value.value<Decimal>().isZero();
    case Kind::String: {
        // Case and outer blanks are ignored, and empty text is a valid false. Other text fails, so
        // "2" is an error although the Integer 2 is true.
        const QString t = m_value.toString().trimmed().toLower();
        if (t == u"true" || t == u"1")
            return true;
        if (t.isEmpty() || t == u"false" || t == u"0")
            return false;
        break;
    }
    case Kind::Object:
        return true;
    case Kind::DateTime:
    case Kind::Record:
        break;
    }
    setOk(ok, false);
    return false;
}

QDateTime TValue::asDateTime(bool *ok) const
{
    setOk(ok, true);
    switch (m_kind) {
    case Kind::Empty:
        // Empty succeeds with an invalid QDateTime, so a caller that needs a real date must check
        // its validity as well as the flag.
        return QDateTime();
    case Kind::DateTime:
        return m_value.toDateTime();
    case Kind::String: {
        const QDateTime dt = parseDateTime(m_value.toString());
        if (dt.isValid())
            return dt;
        break;
    }
    // Numbers are not taken as dates, so they fail like the remaining kinds.
    default:
        break;
    }
    setOk(ok, false);
    return QDateTime();
}

Decimal TValue::asDecimal(bool *ok) const
{
    setOk(ok, true);
    switch (m_kind) {
    case Kind::Empty:
        return Decimal();
    case Kind::Decimal:
        return m_value.value<Decimal>();
    case Kind::Integer:
    case Kind::Int64:
        return Decimal::fromInt(m_value.toLongLong());
    case Kind::Boolean:
        return Decimal::fromInt(m_value.toBool() ? 1 : 0);
    case Kind::Double:
        // Fails for NaN, infinities and magnitudes too large for Decimal. A tiny value such as
        // 1e-20 becomes zero at scale 18.
        if (auto d = doubleToDecimal(m_value.toDouble()))
            return *d;
        break;
    case Kind::String:
        // Exact, with the scale as written: "1.50" keeps two decimals.
        if (auto d = Decimal::parse(m_value.toString()))
            return *d;
        break;
    case Kind::DateTime:
    case Kind::Object:
    case Kind::Record:
        break;
    }
    setOk(ok, false);
    return Decimal();
}

QObject *TValue::asObject() const
{
    // There is no flag here: a null result means the value is of another kind, or that the stored
    // pointer is null.
    return m_kind == Kind::Object ? m_value.value<QObject *>() : nullptr;
}

bool TValue::operator==(const TValue &o) const
{
    // No conversion takes place between kinds, so Integer 1 and Int64 1 are unequal.
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Empty:
        return true;
    case Kind::Integer:
    case Kind::Int64:
        return m_value.toLongLong() == o.m_value.toLongLong();
    case Kind::Double:
        return m_value.toDouble() == o.m_value.toDouble();
    case Kind::Boolean:
        return m_value.toBool() == o.m_value.toBool();
    case Kind::Decimal:
        // Decimals compare by value, so 1.5 equals 1.50 although their texts differ.
        return m_value.value<Decimal>() == o.m_value.value<Decimal>();
    case Kind::String:
        return m_value.toString() == o.m_value.toString();
    case Kind::DateTime:
        return m_value.toDateTime() == o.m_value.toDateTime();
    case Kind::Object:
        // Identity of the pointers, not the contents of the objects.
        return asObject() == o.asObject();
    case Kind::Record:
        return m_value == o.m_value;
    }
    return false;
}

QString TValue::kindName(Kind k)
{
    switch (k) {
    case Kind::Empty: return QStringLiteral("Empty");
    case Kind::Integer: return QStringLiteral("Integer");
    case Kind::Int64: return QStringLiteral("Int64");
    case Kind::Double: return QStringLiteral("Double");
    case Kind::DateTime: return QStringLiteral("DateTime");
    case Kind::String: return QStringLiteral("String");
    case Kind::Boolean: return QStringLiteral("Boolean");
    case Kind::Object: return QStringLiteral("Object");
    case Kind::Decimal: return QStringLiteral("Decimal");
    case Kind::Record: return QStringLiteral("Record");
    }
    // Reached only for a number outside the listed kinds; the result is then a null string.
    return QString();
}
