#pragma once
// A tagged value: either empty or exactly one typed value. Parameter blocks, patient snapshots
// and partial writes carry their fields as TValue so that "not given" (empty) is told apart
// from zero or the empty text. An empty value reads as 0, "", 0.0, false, an invalid date-time
// or Decimal 0, so callers that do not care may treat absent and zero alike.

#include "Decimal.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <stdexcept>

// Reading a value as a record of a type it does not hold.
class TValueCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TValue {
public:
    enum class Kind { Empty, Integer, Int64, Double, DateTime, String, Boolean, Object, Decimal, Record };

    TValue() = default;
    TValue(int v);
    TValue(long v);
    TValue(qint64 v);
    TValue(double v);
    TValue(bool v);
    TValue(const QString &v);
    TValue(const char *utf8);
    TValue(const QDateTime &v);
    TValue(const Decimal &v);
    // An object reference is never owned by the value; a null reference is the empty value.
    TValue(QObject *v);

    static TValue Empty() { return TValue(); }
    // A copy of a value of a type of its own (a patient snapshot, the rows of a query, a
    // picture), for the extras of a print and the like.
    template <class T>
    static TValue fromRecord(const T &v) { return TValue(Kind::Record, QVariant::fromValue(v)); }
    // A null or invalid variant gives the empty value; types without a kind of their own are
    // taken as text when Qt can convert them, else as empty.
    static TValue fromVariant(const QVariant &v);
    // Empty gives an invalid QVariant.
    QVariant toVariant() const { return m_value; }

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isKind(Kind k) const { return m_kind == k; }

    // Each reader converts where it makes sense; `ok` is false when the value cannot be read
    // as the asked kind (the result is then the kind's zero). The empty value reads as the
    // kind's zero with ok = true. Non-integral numbers read as integers are rounded half away
    // from zero.
    int asInteger(bool *ok = nullptr) const;
    qint64 asInt64(bool *ok = nullptr) const;
    double asDouble(bool *ok = nullptr) const;
    QString asString(bool *ok = nullptr) const;
    bool asBoolean(bool *ok = nullptr) const;
    QDateTime asDateTime(bool *ok = nullptr) const;
    // Exact for integers, Decimal and decimal text; a floating-point number goes through its
    // shortest text, so 12.5 gives 12.5 (never use doubles for money in the first place).
    Decimal asDecimal(bool *ok = nullptr) const;
    QObject *asObject() const;
    template <class T>
    T *asObject() const { return qobject_cast<T *>(asObject()); }
    // Whether the value holds a record of type T.
    template <class T>
    bool holdsRecord() const { return m_kind == Kind::Record && m_value.metaType() == QMetaType::fromType<T>(); }
    // The record of type T; the empty value gives T's empty value; any other value throws
    // TValueCastError.
    template <class T>
    T asRecord() const
    {
        if (m_kind == Kind::Empty)
            return T();
        if (!holdsRecord<T>())
            throw TValueCastError(QStringLiteral("无效的类型转换:需要%1,实际是%2")
                                      .arg(QString::fromLatin1(QMetaType::fromType<T>().name()), kindName(m_kind))
                                      .toStdString());
        return m_value.value<T>();
    }

    // Same kind and same value (Decimal compares by value, so 12.50 equals 12.5; records by
    // their type's own comparison, when it has one).
    bool operator==(const TValue &o) const;
    bool operator!=(const TValue &o) const { return !(*this == o); }

    static QString kindName(Kind k);

private:
    TValue(Kind k, QVariant v) : m_kind(k), m_value(std::move(v)) {}

    Kind m_kind = Kind::Empty;
    QVariant m_value;
};

Q_DECLARE_METATYPE(TValue)
