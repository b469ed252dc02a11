/*
 * Does exact decimal arithmetic on a 64-bit count of units and a scale from 0 to 18. Sums,
 * comparisons and rescaling bring units to a common power of ten in 128-bit integers, where the
 * intermediate values fit. Arithmetic results then pass through one range check that narrows them
 * back to 64 bits or throws. Bad text is not an exception in parsing, which returns an empty
 * optional instead.
 */
#include "Decimal.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {

// Exact for n up to 38, the largest power of ten a signed 128-bit integer holds; callers here stay
// at 36 or below.
__int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Divides with the given rounding; the divisor is positive.
__int128 divRound(__int128 value, __int128 divisor, Decimal::Rounding rounding)
{
    // Integer division cuts toward zero and the remainder takes the sign of the value, so Truncate
    // needs no further step.
    __int128 q = value / divisor;
    __int128 rem = value % divisor;
    // Half is tested on the magnitude, so both signs round alike: -1005 / 10 gives -100 remainder
    // -5, and 5 * 2 >= 10 moves it to -101.
    if (rounding == Decimal::Rounding::HalfAwayFromZero && rem != 0) {
        __int128 absRem = rem < 0 ? -rem : rem;
        if (absRem * 2 >= divisor)
            q += value < 0 ? -1 : 1;
    }
    return q;
}

} // namespace

Decimal Decimal::fromScaled(qint64 units, int scale)
{
    if (scale < 0 || scale > MaxScale)
        throw std::invalid_argument("decimal scale out of range");
    return Decimal(units, scale);
}

Decimal Decimal::fromWide(__int128 units, int scale)
{
    // Must run before the cast, which would silently change a larger value. The finer the scale,
    // the smaller the range: at scale 18 the largest magnitude is about 9.22. The scale itself is
    // not checked here.
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        throw std::overflow_error("decimal value out of range");
    return Decimal(static_cast<qint64>(units), scale);
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    int i = 0;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        ++i;
    }
    // The range check after each digit keeps this at about 2^63, so the next multiplication by ten
    // cannot overflow 128 bits.
    __int128 units = 0;
    int scale = 0;
    bool seenPoint = false, seenDigit = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        if (seenPoint) {
            if (scale == MaxScale) {
                // digits beyond the finest scale must be zeros to stay exact
                if (c != u'0')
                    return std::nullopt;
                // A dropped zero changes neither units nor scale.
                continue;
            }
            ++scale;
        }
        units = units * 10 + (c.unicode() - u'0');
        // one more unit on the negative side: the smallest 64-bit value is representable
        if (units > static_cast<__int128>(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0))
            return std::nullopt;
    }
    // Rejects a lone sign or point, while ".5" and "5." pass because one digit on either side is
    // enough.
    if (!seenDigit)
        return std::nullopt;
    // Negates while still 128 bits wide, since 2^63 fits 64 bits only as a negative. Written zeros
    // count toward the scale: "1.50" gives 150 units at scale 2.
    return Decimal(static_cast<qint64>(negative ? -units : units), scale);
}

Decimal Decimal::of(const char *text)
{
    auto d = parse(QString::fromLatin1(text));
    if (!d)
        throw std::invalid_argument(std::string("bad decimal literal: ") + text);
    return *d;
}

Decimal Decimal::rescaled(int newScale, Rounding rounding) const
{
    if (newScale < 0 || newScale > MaxScale)
        throw std::invalid_argument("decimal scale out of range");
    if (newScale == m_scale)
        return *this;
    // Refining is exact but can exceed 64 bits; only the coarsening below has to round.
    if (newScale > m_scale)
        return fromWide(static_cast<__int128>(m_units) * pow10(newScale - m_scale), newScale);
    return fromWide(divRound(m_units, pow10(m_scale - newScale), rounding), newScale);
}

Decimal Decimal::normalized() const
{
    Decimal r = *this;
    // The scale test also ends the loop for zero, which divides by ten forever, and keeps whole
    // numbers such as 100 intact.
    while (r.m_scale > 0 && r.m_units % 10 == 0) {
        r.m_units /= 10;
        --r.m_scale;
    }
    return r;
}

QString Decimal::toString() const
{
    // Widened first because the smallest 64-bit value has no positive counterpart.
    __int128 u = m_units;
    bool negative = u < 0;
    if (negative)
        u = -u;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + static_cast<int>(u % 10)));
        u /= 10;
    } while (u > 0);
    if (m_scale > 0) {
        // Leaves at least one digit before the point: 5 units at scale 3 become "0005", then
        // "0.005".
        while (digits.size() <= m_scale)
            digits.prepend(u'0');
        digits.insert(digits.size() - m_scale, u'.');
    }
    if (negative)
        digits.prepend(u'-');
    return digits;
}

double Decimal::toDouble() const
{
    return static_cast<double>(m_units) / static_cast<double>(pow10(m_scale));
}

qint64 Decimal::toInt64() const
{
    return static_cast<qint64>(m_units / pow10(m_scale));
}

Decimal Decimal::operator-() const
{
    // Negating the smallest 64-bit value throws instead of wrapping.
    return fromWide(-static_cast<__int128>(m_units), m_scale);
}

Decimal Decimal::operator+(const Decimal &o) const
{
    // The result takes the finer scale: 1.5 + 0.25 adds 150 and 25 to give 175 at scale 2.
    int s = std::max(m_scale, o.m_scale);
    __int128 a = static_cast<__int128>(m_units) * pow10(s - m_scale);
    __int128 b = static_cast<__int128>(o.m_units) * pow10(s - o.m_scale);
    return fromWide(a + b, s);
}

Decimal Decimal::operator-(const Decimal &o) const
{
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal &o) const
{
    __int128 p = static_cast<__int128>(m_units) * o.m_units;
    int s = m_scale + o.m_scale;
    if (s > MaxScale) {
        p = divRound(p, pow10(s - MaxScale), Rounding::HalfAwayFromZero);
        s = MaxScale;
    }
    // keep the product representable by dropping fraction digits it does not need
    while ((p > std::numeric_limits<qint64>::max() || p < std::numeric_limits<qint64>::min()) && s > 0 && p % 10 == 0) {
        // Only exact zeros are removed, so this step never rounds.
        p /= 10;
        --s;
    }
    return fromWide(p, s);
}

Decimal Decimal::divided(const Decimal &divisor, int scale, Rounding rounding) const
{
    if (divisor.m_units == 0)
        throw std::domain_error("decimal division by zero");
    if (scale < 0 || scale > MaxScale)
        throw std::invalid_argument("decimal scale out of range");
    // (a/10^sa) / (b/10^sb) at scale s = a * 10^(s + sb - sa) / b
    int shift = scale + divisor.m_scale - m_scale;
    // For 2 / 3 at scale 2 the shift is 2, so 200 / 3 leaves 66 remainder 2 and rounds to 67, that
    // is 0.67.
    __int128 num = m_units;
    __int128 den = divisor.m_units;
    // the widened operands must stay inside 128 bits; such quotients do not fit the result
    // anyway
    const __int128 limit = std::numeric_limits<__int128>::max() / pow10(std::min(std::abs(shift), 36));
    if (shift >= 0) {
        if (num > limit || num < -limit)
            throw std::overflow_error("decimal value out of range");
        num *= pow10(shift);
    } else {
        if (den > limit || den < -limit) // far below half a unit of the result: zero
            return fromWide(0, scale);
        den *= pow10(-shift);
    }
    // divRound needs a positive divisor, so the sign moves to the numerator.
    if (den < 0) {
        den = -den;
        num = -num;
    }
    return fromWide(divRound(num, den, rounding), scale);
}

int Decimal::compare(const Decimal &o) const
{
    // Compares by value, so 1.5 equals 1.50. The aligned units stay in 128 bits, so no scale
    // difference can make this throw.
    int s = std::max(m_scale, o.m_scale);
    __int128 a = static_cast<__int128>(m_units) * pow10(s - m_scale);
    __int128 b = static_cast<__int128>(o.m_units) * pow10(s - o.m_scale);
    return a < b ? -1 : (a > b ? 1 : 0);
}

QString moneyText(const Decimal &d, int width)
{
    // The width is a minimum: longer amounts are written whole, not cut.
    return QStringLiteral("%1").arg(d.toString(2), width);
}
