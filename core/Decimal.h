#pragma once
// Exact decimal numbers for money, prices and quantities: a 64-bit integer of units and a
// decimal scale (value = units / 10^scale). Never goes through binary floating point.

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

class Decimal {
public:
    enum class Rounding { HalfAwayFromZero, Truncate };
    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;
    static Decimal fromScaled(qint64 units, int scale);
    static Decimal fromInt(qint64 value) { return fromScaled(value, 0); }
    // Accepts "[+-]digits[.digits]" with surrounding blanks; nothing else (no exponent, no
    // thousands separators). Returns nullopt on bad text or when the value does not fit.
    static std::optional<Decimal> parse(QStringView text);
    // For literals in code and tests; throws std::invalid_argument on bad text.
    static Decimal of(const char *text);

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    int sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }

    // Same value with another scale; throws std::overflow_error when it does not fit.
    Decimal rescaled(int newScale, Rounding rounding = Rounding::HalfAwayFromZero) const;
    Decimal rounded(int decimals) const { return rescaled(decimals, Rounding::HalfAwayFromZero); }
    Decimal truncated(int decimals) const { return rescaled(decimals, Rounding::Truncate); }
    // Money in cents, half away from zero: a refund of -1.005 is -1.01 as a charge of 1.005 is
    // 1.01. The one rounding of the amounts the program charges, books and sends.
    Decimal roundedToCents() const { return rounded(2); }
    // Drops trailing zeros of the fraction (1.2500 -> 1.25).
    Decimal normalized() const;

    // All digits of the scale ("12.3400").
    QString toString() const;
    // Rounded half away from zero to the given number of decimals ("#0.00" is toString(2)).
    QString toString(int decimals) const { return rounded(decimals).toString(); }
    // Only for display or charts; never for sums.
    double toDouble() const;
    // Integer part, cut toward zero.
    qint64 toInt64() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    // Scale of the product is the sum of the scales, reduced (with rounding) to MaxScale.
    Decimal operator*(const Decimal &o) const;
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    Decimal &operator*=(const Decimal &o) { return *this = *this * o; }
    // Quotient at the given scale; throws std::domain_error on division by zero.
    Decimal divided(const Decimal &divisor, int scale, Rounding rounding = Rounding::HalfAwayFromZero) const;

    int compare(const Decimal &o) const;
    bool operator==(const Decimal &o) const { return compare(o) == 0; }
    bool operator!=(const Decimal &o) const { return compare(o) != 0; }
    bool operator<(const Decimal &o) const { return compare(o) < 0; }
    bool operator<=(const Decimal &o) const { return compare(o) <= 0; }
    bool operator>(const Decimal &o) const { return compare(o) > 0; }
    bool operator>=(const Decimal &o) const { return compare(o) >= 0; }

private:
    constexpr Decimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}
    static Decimal fromWide(__int128 units, int scale);

    qint64 m_units = 0;
    int m_scale = 0;
};

// An amount as printf's "%<width>.2f" writes it: two decimals, rounded half away from zero,
// right-aligned in `width` places; the money text of messages and totals lines.
QString moneyText(const Decimal &d, int width = 8);

Q_DECLARE_METATYPE(Decimal)
