// Dates, ages, resident ID numbers, capital amounts, pinyin search codes and search text.
#include "UzqkFunPack_Text.h"

#include "AnsiCodec.h"

#include <QTime>
#include <mutex>

// ---------------------------------------------------------------- dates and ages

QDateTime TzqkFunPack_Text::SkipDateTimeToBeginOfDay(const QDateTime &dt)
{
    QDateTime r = dt;
    r.setTime(QTime(0, 0, 0, 0));
    return r;
}

QDateTime TzqkFunPack_Text::SkipDateTimeToEndOfDay(const QDateTime &dt)
{
    // Works on a copy, so only the clock time changes. QTime resolves milliseconds, which makes
    // 23:59:59.999 the last instant of the day and lets a range ending here be compared with <=.
    QDateTime r = dt;
    r.setTime(QTime(23, 59, 59, 999));
    return r;
}

QDateTime TzqkFunPack_Text::BeginOfDay(const QDate &d)
{
    return SkipDateTimeToBeginOfDay(QDateTime(d, QTime(0, 0)));
}

QDateTime TzqkFunPack_Text::EndOfDay(const QDate &d)
{
    return SkipDateTimeToEndOfDay(QDateTime(d, QTime(0, 0)));
}

QDateTime TzqkFunPack_Text::MixDateWithTimeToNewDateTime(const QDateTime &dt, const QDateTime &tm)
{
    // Starting from dt keeps its date and time zone; only the clock time of tm is used, and its
    // date is ignored.
    QDateTime r = dt;
    r.setTime(tm.time());
    return r;
}

bool TzqkFunPack_Text::CombineDateStrAndTTimeToTDateTime(const QString &dtstr, const QDateTime &dt,
                                                         QDateTime &dtResult)
{
    if (dtstr.size() != 8)
        return false;
    bool ok = false;
    // Only the flag of this parse matters. It rejects signs and blanks inside the text that the
    // separate parses below would accept: "2024+105" fails here, though its month piece "+1" would
    // read as 1.
    dtstr.toInt(&ok);
    if (!ok)
        return false;
    const int y = dtstr.left(4).toInt(&ok);
    if (!ok || y < 1900 || y > 2100)
        return false;
    const int m = dtstr.mid(4, 2).toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return false;
    const int d = dtstr.mid(6, 2).toInt(&ok);
    if (!ok || d < 1 || d > 31)
        return false;
    // The ranges above still let through days their month lacks, such as 20230230; QDate rejects
    // those.
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    dtResult = QDateTime(date, dt.time(), dt.timeSpec());
    return true;
}

int TzqkFunPack_Text::MyContainDays(const QDate &dt1, const QDate &dt2)
{
    // Adding 1 counts both end days: 1 January to 3 January is 2 days apart and gives 3, and the
    // same date twice gives 1. The absolute value makes the order of the arguments irrelevant.
    return int(qAbs(dt1.daysTo(dt2))) + 1;
}

int TzqkFunPack_Text::MyContainDays(const QDateTime &dt1, const QDateTime &dt2)
{
    return MyContainDays(dt1.date(), dt2.date());
}

int TzqkFunPack_Text::YueTianShu(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return QDate::isLeapYear(year) ? 29 : 28;
    default:
        return 0;
    }
}

QString TzqkFunPack_Text::zqkConvertBirthdayToAge(const QDate &dtBirthday)
{
    return zqkConvertBirthdayToAgeByDate(dtBirthday, QDate::currentDate());
}

// Joins years and months and leaves out a zero month: (3, 4) gives "3岁4月", (3, 0) gives "3岁".
static QString ageText(int years, int months)
{
    QString s = QString::number(years) + QStringLiteral("岁");
    if (months > 0)
        s += QString::number(months) + QStringLiteral("月");
    return s;
}

// Babies: walk the days after birth, completing a month on the birth day-of-month, or on
// the last day of a shorter month.
static QString babyAgeText(const QDate &birth, const QDate &end)
{
    const int d1 = birth.day();
    // Year times 12 plus month gives each calendar month its own consecutive number, also across
    // New Year: 2023-12 is 24288 and 2024-01 is 24289.
    const int birthKey = birth.year() * 12 + birth.month();
    int lastCompletedKey = -1;
    int years = 0, months = 0, days = 0;
    // The caller has ensured birth < end and sends only spans too short for its year and month
    // rules, so this day-by-day walk takes at most 365 steps.
    for (QDate day = birth.addDays(1); day <= end; day = day.addDays(1)) {
        const int key = day.year() * 12 + day.month();
        const int monthLen = TzqkFunPack_Text::YueTianShu(day.year(), day.month());
        // Born 2023-01-31 and seen on 2023-03-02: February has 28 days, so the 28th completes
        // month 1, then 1 and 2 March count as days, giving "1月2天".
        bool complete = day.day() == d1;
        if (!complete && day.day() == monthLen && monthLen < d1 && key != birthKey && key != lastCompletedKey)
            complete = true;
        if (complete) {
            lastCompletedKey = key;
            // days holds only the remainder since the last completed month, so it restarts with
            // each one.
            days = 0;
            if (++months == 12) {
                ++years;
                months = 0;
            }
        } else {
            ++days;
        }
    }
    if (years > 0)
        return ageText(years, months);
    if (days == 0)
        return QString::number(months) + QStringLiteral("月");
    if (months == 0)
        return QString::number(days) + QStringLiteral("天");
    return QString::number(months) + QStringLiteral("月") + QString::number(days) + QStringLiteral("天");
}

QString TzqkFunPack_Text::zqkConvertBirthdayToAgeByDate(const QDate &dtBirthday, const QDate &enddate)
{
    if (!dtBirthday.isValid() || !enddate.isValid() || dtBirthday > enddate)
        return QString();
    // Needs its own answer: babyAgeText would walk no days at all and return "0月".
    if (dtBirthday == enddate)
        return QStringLiteral("0岁");
    // From here to the baby case only years and months are compared. The day of the month plays no
    // part: born 2000-06-30, a person counts as 18 from 2018-06-01.
    const int p = enddate.year() - dtBirthday.year();
    const int m1 = dtBirthday.month(), m2 = enddate.month();
    if (p >= 18) {
        if (m2 >= m1)
            return ageText(p, 0);
        // Adults get no months, but someone whose 18th birthday month is still to come this year
        // is 17 and keeps them: born 2000-09, seen 2018-03, gives 3 - 9 + 12 = 6, so "17岁6月".
        if (p - 1 == 17)
            return ageText(17, m2 - m1 + 12);
        return ageText(p - 1, 0);
    }
    if (p >= 2) {
        if (m2 > m1)
            return ageText(p, m2 - m1);
        if (m2 == m1)
            return ageText(p, 0);
        // The birth month has not come round yet, so one year is borrowed as 12 months: 2020-10 to
        // 2023-03 has p = 3 and gives 2 years and 3 - 10 + 12 = 5 months.
        return ageText(p - 1, m2 - m1 + 12);
    }
    // What falls through to babyAgeText is a birth in the same calendar year, or in the previous
    // one with the birth month not yet reached.
    if (p == 1 && m2 >= m1)
        return ageText(1, m2 - m1);
    return babyAgeText(dtBirthday, enddate);
}

// ---------------------------------------------------------------- resident ID numbers

static bool allDigits(QStringView s)
{
    // Compares with ASCII digits instead of using QChar::isDigit, which also accepts other
    // scripts' digits; idCheckChar subtracts '0' and needs the ASCII ones. An empty text counts as
    // not numeric.
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

// Check character of the first 17 digits (national standard, ISO 7064 MOD 11-2).
static QChar idCheckChar(QStringView first17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char table[] = "10X98765432";
    // The caller must have checked that all 17 characters are digits. The weighted sum's remainder
    // by 11 indexes the table: remainder 0 gives '1', 1 gives '0' and 2 gives 'X'.
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (first17[i].unicode() - '0') * weights[i];
    return QLatin1Char(table[sum % 11]);
}

QString TzqkFunPack_Text::IDConvert15To18(const QString &sfzh15)
{
    const QString s = sfzh15.trimmed();
    if (s.size() != 15)
        return QString();
    // The short form has a two-digit year after the six region digits, so "19" goes in at position
    // 6: 6 + 2 + 9 gives the 17 digits the check character is computed from. The birth date is not
    // checked here; IDVerifyOK does that.
    const QString first17 = s.left(6) + QStringLiteral("19") + s.mid(6);
    if (!allDigits(first17))
        return QString();
    return first17 + idCheckChar(first17);
}

QString TzqkFunPack_Text::IDVerifyOK(const QString &sfzh)
{
    // Upper-casing first lets a typed small "x" pass as the check character.
    const QString s = sfzh.toUpper().trimmed();
    const int n = s.size();
    if (n != 15 && n != 18)
        return QStringLiteral("身份证号不是15或者18位");
    const QChar last = s.at(n - 1);
    // Only the last place of an 18-character number may hold X; a 15-character number must be
    // digits throughout.
    const bool lastOk = (last >= QLatin1Char('0') && last <= QLatin1Char('9')) || (n == 18 && last == QLatin1Char('X'));
    if (!allDigits(QStringView(s).left(n - 1)) || !lastOk)
        return QStringLiteral("身份证号包含无效字符");
    // Comes after the digit test because idCheckChar does arithmetic on the characters. The
    // 15-character form carries no check character, so only its date is tested further.
    if (n == 18 && idCheckChar(QStringView(s).left(17)) != last)
        return QStringLiteral("身份证号不符合逻辑校验规则");
    int y, m, d;
    if (n == 15) {
        y = 1900 + s.mid(6, 2).toInt();
        m = s.mid(8, 2).toInt();
        d = s.mid(10, 2).toInt();
    } else {
        y = s.mid(6, 4).toInt();
        m = s.mid(10, 2).toInt();
        d = s.mid(12, 2).toInt();
    }
    // Also catches impossible days such as 30 February, which a matching check character does not
    // rule out.
    if (!QDate::isValid(y, m, d))
        return QStringLiteral("身份证号出生日期错误");
    return QStringLiteral("OK");
}

// ---------------------------------------------------------------- capital amounts

QString TzqkFunPack_Text::MoneySmallToBig(const Decimal &mfloat)
{
    static const QString digits[10] = {QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"),
                                       QStringLiteral("叁"), QStringLiteral("肆"), QStringLiteral("伍"),
                                       QStringLiteral("陆"), QStringLiteral("柒"), QStringLiteral("捌"),
                                       QStringLiteral("玖")};
    // index = position counted from the right, starting at 1
    static const QString units[13] = {QString(), QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                      QStringLiteral("仟"), QStringLiteral("万"), QStringLiteral("拾"),
                                      QStringLiteral("佰"), QStringLiteral("仟"), QStringLiteral("亿"),
                                      QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    // No bill comes near 13 integer digits; checked before rounding to cents, which the
    // largest amounts would not survive.
    constexpr qint64 FirstTooLarge = 1000000000000LL;
    const qint64 whole = mfloat.truncated(0).units();
    if (whole >= FirstTooLarge || whole <= -FirstTooLarge)
        return QString();
    // Rounding can add a digit: 999999999999.999 passes the test above but becomes
    // 1000000000000.00. That is why the length is tested again below, which also keeps pos within
    // the units table.
    Decimal cents = mfloat.rounded(2);
    if (cents.isNegative())
        cents = -cents;
    const QString text = cents.toString(); // "#0.00"
    if (text == QLatin1String("0.00"))
        return QStringLiteral("零圆整");
    const int dot = text.indexOf(QLatin1Char('.'));
    const QString intPart = text.left(dot);
    const QString frac = text.mid(dot + 1);
    const int n = intPart.size();
    if (n > 12)
        return QString();

    QString out;
    // Below one yuan nothing is written for the integer part, not even "圆": 0.50 becomes "伍角".
    if (intPart != QLatin1String("0")) {
        // A run of zeros is only remembered, and written as a single "零" when another non-zero
        // digit follows. 1005 gives "壹仟零伍圆整", while the zeros at the end of 1000 vanish.
        bool zeroPending = false;
        for (int i = 0; i < n; ++i) {
            const int pos = n - i;
            const int digit = intPart.at(i).unicode() - '0';
            if (digit != 0) {
                if (zeroPending)
                    out += digits[0];
                zeroPending = false;
                out += digits[digit] + units[pos];
                continue;
            }
            zeroPending = true;
            // Positions 5 and 9 carry "万" and "亿", which must appear even when their own digit is
            // zero. 100000 has a 1 at position 6, so "万" is still written: "壹拾万圆整". In 100000000
            // positions 5 to 8 are all zero, so "万" is left out: "壹亿圆整".
            if (pos == 5 || pos == 9) {
                // the group's own unit, when a higher digit of the group was written
                bool groupHasDigit = false;
                for (int p = pos + 1; p <= qMin(pos + 3, n); ++p)
                    if (intPart.at(n - p) != QLatin1Char('0'))
                        groupHasDigit = true;
                if (groupHasDigit)
                    out += units[pos];
            }
        }
        out += QStringLiteral("圆");
    }
    if (frac == QLatin1String("00"))
        return out + QStringLiteral("整");
    const int jiao = frac.at(0).unicode() - '0';
    const int fen = frac.at(1).unicode() - '0';
    // A zero jiao is spoken only between yuan and fen: 1.05 gives "壹圆零伍分", but 0.05 gives just
    // "伍分".
    if (jiao == 0) {
        if (intPart != QLatin1String("0"))
            out += digits[0];
    } else {
        out += digits[jiao] + QStringLiteral("角");
    }
    if (fen != 0)
        out += digits[fen] + QStringLiteral("分");
    return out;
}

// ---------------------------------------------------------------- GBK

QByteArray TzqkFunPack_Text::_StrToAnsiBytes(const QString &s)
{
    return TAnsiCodec::ForThisThread().encode(s);
}

QString TzqkFunPack_Text::_AnsiBytesToStr(const QByteArray &bytes)
{
    return TAnsiCodec::ForThisThread().decode(bytes);
}

// ---------------------------------------------------------------- pinyin codes

namespace {
// Guards g_lookup, since a std::function must not be copied while another thread assigns it.
std::mutex g_lookupMutex;
TzqkFunPack_Text::HanZiPinYinLookup g_lookup;

// Initial letter of a GB2312 level-1 character by its code, 0 outside level 1.
char level1Initial(int code)
{
    // last is the highest code of each letter, inclusive. The list must stay in ascending order
    // because the first entry that reaches the code wins: 45300 is above 45252 and not above
    // 45760, so it gives 'B'.
    struct Range { int last; char letter; };
    static const Range ranges[] = {
        {45252, 'A'}, {45760, 'B'}, {46317, 'C'}, {46825, 'D'}, {47009, 'E'}, {47296, 'F'},
        {47613, 'G'}, {48118, 'H'}, {49061, 'J'}, {49323, 'K'}, {49895, 'L'}, {50370, 'M'},
        {50613, 'N'}, {50621, 'O'}, {50905, 'P'}, {51386, 'Q'}, {51445, 'R'}, {52217, 'S'},
        {52697, 'T'}, {52979, 'W'}, {53688, 'X'}, {54480, 'Y'}, {55289, 'Z'}};
    if (code < 45217 || code > 55289)
        return 0;
    for (const Range &r : ranges)
        if (code <= r.last)
            return r.letter;
    return 0;
}
} // namespace

void TzqkFunPack_Text::SetHanZiPinYinLookup(HanZiPinYinLookup lookup)
{
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    g_lookup = std::move(lookup);
}

QString TzqkFunPack_Text::zqkGetHZPinYin(const QString &AHzStr)
{
    // The lookup is copied under the lock but called after its release, so a slow lookup blocks
    // nobody and one that calls SetHanZiPinYinLookup cannot deadlock.
    HanZiPinYinLookup lookup;
    {
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        lookup = g_lookup;
    }
    return zqkGetHZPinYin(AHzStr, lookup);
}

QString TzqkFunPack_Text::zqkGetHZPinYin(const QString &AHzStr, const HanZiPinYinLookup &lookup)
{
    // Works on GBK bytes because level1Initial sorts by GBK code. "张3" gives "Z3": the character's
    // code 54725 lies in the last range, and the digit is kept.
    TAnsiCodec &codec = TAnsiCodec::ForThisThread();
    const QByteArray in = codec.encode(AHzStr);
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(in.at(i));
        if (TAnsiCodec::CharBytes(b) == 1) {
            // single bytes: ASCII letters and digits stay, the rest (the euro sign too) go
            if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
                out.append(char(b));
            continue;
        }
        if (i + 1 >= in.size())
            break; // a lone lead byte at the end
        const unsigned char b2 = static_cast<unsigned char>(in.at(i + 1));
        // Steps over the second byte, which in GBK may equal an ASCII letter and would otherwise
        // be copied as one.
        ++i;
        if (const char letter = level1Initial(b * 256 + b2)) {
            out.append(letter);
            continue;
        }
        const QByteArray pair = QByteArray(1, char(b)) + char(b2);
        const QString hanzi = codec.decode(pair);
        // An empty std::function throws when called, so without a lookup the pinyin is simply
        // empty.
        const QString pinyin = lookup ? lookup(hanzi).trimmed() : QString();
        const QChar first = pinyin.isEmpty() ? QChar() : pinyin.at(0);
        // Letters outside ASCII, such as an accented "ā", would not survive the cast to char. A
        // null QChar is no letter, so an empty pinyin ends in the else branch too.
        if (first.unicode() < 0x80 && first.isLetter())
            out.append(char(first.toUpper().unicode())); // search codes are upper case
        else
            out.append(pair); // no pinyin known: the character stands for itself
    }
    return codec.decode(out);
}

QString TzqkFunPack_Text::CleanSearchText(const QString &typed)
{
    // The second trim removes blanks left behind by a deleted word: "drop abc" becomes " abc" and
    // then "abc".
    return DeleteSQLKeyWords(typed.trimmed()).trimmed();
}

QString TzqkFunPack_Text::LikeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // "50%_a" becomes "50\%\_a". A typed escape character is doubled, or it would take away
        // the meaning of the character after it.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == LikeEscapeChar)
            out += LikeEscapeChar;
        out += c;
    }
    return out;
}

QString TzqkFunPack_Text::LikeContainsPattern(const QString &text)
{
    // The outer wildcards are added after escaping, so only they stay wildcards. An empty text
    // gives "%%", which matches every non-null value.
    return QLatin1Char('%') + LikeEscaped(text) + QLatin1Char('%');
}

QString TzqkFunPack_Text::LikeStartsWithPattern(const QString &text)
{
    return LikeEscaped(text) + QLatin1Char('%');
}

// expr and param become part of the statement itself, so they must come from the program, never
// from typed text. The three-argument arg() fills the places in one pass, so a "%2" inside expr
// stays as it is.
QString TzqkFunPack_Text::LikeCondition(const QString &expr, const QString &param)
{
    // A bare parameter takes the column's length, so a typed text longer than the column
    // would fail the statement instead of matching nothing: give it the longest text instead.
    return QStringLiteral("%1 LIKE CAST(:%2 AS VARCHAR(8191)) ESCAPE '%3'").arg(expr, param, QString(LikeEscapeChar));
}

QString TzqkFunPack_Text::DeleteSQLKeyWords(const QString &sqlstr)
{
    static const char *const words[] = {"SELECT", "DELETE", "ALTER", "UPDATE", "INSERT",
                                        "DROP", "CREATE", "EXECUTE", "ROLLBACK", "COMMIT"};
    QString s = sqlstr.trimmed();
    // Matches anywhere, not only at word boundaries, and in any letter case: "Updated" becomes
    // "d".
    for (const char *w : words)
        s.remove(QLatin1String(w), Qt::CaseInsensitive);
    return s;
}
