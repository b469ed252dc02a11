/*
 * Converts between Gregorian and lunar dates by counting days from a fixed anchor day, with year
 * and month lengths unpacked from one 16-bit word per lunar year. The sixty-step names take
 * another path: LunarGanZhiIndexes turns a date and the computed solar terms into running indexes,
 * which GanZhiText and ZodiacAnimalText reduce to table positions. StatusBarLunarText joins the
 * results of both paths. The functions keep no state, so they need no order of calls.
 */
#include "UGlozqkCalendar.h"

#include <QTime>
#include <cmath>

namespace {

// Published lunar month lengths and leap months, one word per year 1900-2100, then 2101.
// A leap month has 30 days when the next year's low four bits are all set.
const quint16 YearTable[] = {
    0x4BD8, 0x4AE0, 0xA570, 0x54D5, 0xD260, 0xD950, 0x5554, 0x56AF, 0x9AD0, 0x55D2,  // 1900
    0x4AE0, 0xA5B6, 0xA4D0, 0xD250, 0xD255, 0xB54F, 0xD6A0, 0xADA2, 0x95B0, 0x4977,  // 1910
    0x497F, 0xA4B0, 0xB4B5, 0x6A50, 0x6D40, 0xAB54, 0x2B6F, 0x9570, 0x52F2, 0x4970,  // 1920
    0x6566, 0xD4A0, 0xEA50, 0x6A95, 0x5ADF, 0x2B60, 0x86E3, 0x92EF, 0xC8D7, 0xC95F,  // 1930
    0xD4A0, 0xD8A6, 0xB55F, 0x56A0, 0xA5B4, 0x25DF, 0x92D0, 0xD2B2, 0xA950, 0xB557,  // 1940
    0x6CA0, 0xB550, 0x5355, 0x4DAF, 0xA5B0, 0x4573, 0x52BF, 0xA9A8, 0xE950, 0x6AA0,  // 1950
    0xAEA6, 0xAB50, 0x4B60, 0xAAE4, 0xA570, 0x5260, 0xF263, 0xD950, 0x5B57, 0x56A0,  // 1960
    0x96D0, 0x4DD5, 0x4AD0, 0xA4D0, 0xD4D4, 0xD250, 0xD558, 0xB540, 0xB6A0, 0x95A6,  // 1970
    0x95BF, 0x49B0, 0xA974, 0xA4B0, 0xB27A, 0x6A50, 0x6D40, 0xAF46, 0xAB60, 0x9570,  // 1980
    0x4AF5, 0x4970, 0x64B0, 0x74A3, 0xEA50, 0x6B58, 0x5AC0, 0xAB60, 0x96D5, 0x92E0,  // 1990
    0xC960, 0xD954, 0xD4A0, 0xDA50, 0x7552, 0x56A0, 0xABB7, 0x25D0, 0x92D0, 0xCAB5,  // 2000
    0xA950, 0xB4A0, 0xBAA4, 0xAD50, 0x55D9, 0x4BA0, 0xA5B0, 0x5176, 0x52BF, 0xA930,  // 2010
    0x7954, 0x6AA0, 0xAD50, 0x5B52, 0x4B60, 0xA6E6, 0xA4E0, 0xD260, 0xEA65, 0xD530,  // 2020
    0x5AA0, 0x76A3, 0x96D0, 0x4AFB, 0x4AD0, 0xA4D0, 0xD0B6, 0xD25F, 0xD520, 0xDD45,  // 2030
    0xB5A0, 0x56D0, 0x55B2, 0x49B0, 0xA577, 0xA4B0, 0xAA50, 0xB255, 0x6D2F, 0xADA0,  // 2040
    0x4B63, 0x937F, 0x49F8, 0x4970, 0x64B0, 0x68A6, 0xEA5F, 0x6B20, 0xA6C4, 0xAAEF,  // 2050
    0x92E0, 0xD2E3, 0xC960, 0xD557, 0xD4A0, 0xDA50, 0x5D55, 0x56A0, 0xA6D0, 0x55D4,  // 2060
    0x52D0, 0xA9B8, 0xA950, 0xB4A0, 0xB6A6, 0xAD50, 0x55A0, 0xABA4, 0xA5B0, 0x52B0,  // 2070
    0xB273, 0x6930, 0x7337, 0x6AA0, 0xAD50, 0x4B55, 0x4B6F, 0xA570, 0x54E4, 0xD260,  // 2080
    0xE968, 0xD520, 0xDAA0, 0x6AA6, 0x56DF, 0x4AE0, 0xA9D4, 0xA4D0, 0xD150, 0xF252,  // 2090
    0xD520,  // 2100
    0x0000,  // 2101
};
static_assert(sizeof(YearTable) / sizeof(YearTable[0]) == 202, "one word per year 1900-2101");

// Minutes from the start of the tropical year to each of the 24 solar terms.
const int TermMinutes[24] = {0,      21208,  42467,  63836,  85337,  107014, 128867, 150921,
                             173149, 195551, 218072, 240693, 263343, 285989, 308563, 331033,
                             353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758};

const char16_t *const Stems[10] = {u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸"};
const char16_t *const Branches[12] = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                      u"午", u"未", u"申", u"酉", u"戌", u"亥"};
const char16_t *const Animals[12] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                     u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
const char16_t *const Digits[11] = {u"零", u"一", u"二", u"三", u"四", u"五",
                                    u"六", u"七", u"八", u"九", u"十"};

// d must be 0 to 10, since the table is read without a check.
QString digitText(int d) { return QString::fromUtf16(Digits[d]); }

// C++ gives % the sign of the dividend, so years before 1864 would yield negative positions;
// wrap(-1, 10) returns 9.
int wrap(int i, int n) { return ((i % n) + n) % n; }

// SolarToLunar counts forward from this day, LunarToSolar both ways from LunarBase2000. The two
// agree only if the LunarYearDays of 1900 to 1999 add up to the distance between these dates.
const QDate LunarEpoch(1900, 1, 31);  // 正月初一 of 1900
const QDate LunarBase2000(2000, 2, 5); // 正月初一 of 2000

} // namespace

quint16 TGlozqkCalendar::LunarYearInfo(int year)
{
    if (year < FirstYear || year > LastYear + 1)
        return 0;
    return YearTable[year - FirstYear];
}

int TGlozqkCalendar::LunarLeapMonth(int year)
{
    // The low bits serve two years: 1 to 12 name this year's leap month, while 15 means none here
    // and describes the year before.
    const int m = LunarYearInfo(year) & 0xF;
    return m == 0xF ? 0 : m;
}

int TGlozqkCalendar::LunarLeapMonthDays(int year)
{
    if (LunarLeapMonth(year) == 0)
        return 0;
    // 2017 holds 0x5176, leap month 6, and 2018 holds 0x52BF, whose low bits are 15, so that leap
    // month has 30 days.
    return (LunarYearInfo(year + 1) & 0xF) == 0xF ? 30 : 29;
}

int TGlozqkCalendar::LunarMonthDays(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return (LunarYearInfo(year) & (0x8000 >> (month - 1))) ? 30 : 29;
}

int TGlozqkCalendar::LunarYearDays(int year)
{
    if (year < FirstYear || year > LastYear)
        return 0;
    // Twelve months of 29 days, plus one for each long month. For 2017 six bits are set, giving
    // 354, and the leap month makes it 384.
    int days = 348;
    for (int m = 1; m <= 12; ++m)
        if (LunarYearInfo(year) & (0x8000 >> (m - 1)))
            ++days;
    return days + LunarLeapMonthDays(year);
}

bool TGlozqkCalendar::IsValidLunarDate(int year, int month, int day, bool leap)
{
    // Narrower than the table: lunar years 1900 and 2100 are refused here, although SolarToLunar
    // can return them.
    if (year < 1901 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 30)
        return false;
    if (!leap)
        return day <= LunarMonthDays(year, month);
    return LunarLeapMonth(year) == month && day <= LunarLeapMonthDays(year);
}

QDate TGlozqkCalendar::LunarToSolar(int year, int month, int day, bool leap)
{
    if (!IsValidLunarDate(year, month, day, leap))
        return QDate(1, 1, 1);
    const int leapMonth = LunarLeapMonth(year);
    qint64 d = 0;
    for (int m = 1; m < month; ++m) {
        d += LunarMonthDays(year, m);
        if (m == leapMonth)
            d += LunarLeapMonthDays(year);
    }
    d += day - 1;
    if (leap && month == leapMonth)
        d += LunarMonthDays(year, month); // the leap month follows its ordinary month
    // So far d is an offset inside the lunar year; whole years now shift it from LunarBase2000.
    // The first day of lunar 2001 has offset 0 plus the 354 days of 2000, giving 2001-01-24.
    if (year > 2000)
        for (int y = 2000; y < year; ++y)
            d += LunarYearDays(y);
    else
        for (int y = year; y < 2000; ++y)
            d -= LunarYearDays(y);
    return LunarBase2000.addDays(d);
}

bool TGlozqkCalendar::SolarToLunar(const QDate &date, int &year, int &month, int &day, bool &leap)
{
    // The out parameters stay unwritten on failure, so the result must be tested before they are
    // used.
    if (!date.isValid() || date < LunarEpoch || date > QDate(LastYear, 12, 31))
        return false;
    qint64 n = LunarEpoch.daysTo(date);
    int y = FirstYear;
    // Stops at n == 0, because that date is the first day of lunar year y. Otherwise the last
    // subtraction overshoots below zero and is undone afterwards.
    while (n > 0 && y <= LastYear) {
        n -= LunarYearDays(y);
        ++y;
    }
    if (n < 0) {
        --y;
        n += LunarYearDays(y);
    }
    const int leapMonth = LunarLeapMonth(y);
    bool inLeap = false;
    int m = 1, last = 0;
    // Subtracts month lengths until n is negative; last is then the length of the month holding
    // the date. 2017-07-23 is 176 days into its lunar year and the first six months take exactly
    // 176, so the 30-day leap month brings n from 0 to -30: day -30 + 30 + 1 = 1 of leap month 6.
    for (; m <= 12; ++m) {
        last = LunarMonthDays(y, m);
        n -= last;
        if (n >= 0 && m == leapMonth) {
            last = LunarLeapMonthDays(y);
            n -= last;
            if (n < 0) {
                inLeap = true;
                break;
            }
        }
        if (n < 0)
            break;
    }
    year = y;
    month = qMin(m, 12);
    day = int(n) + last + 1;
    leap = inLeap;
    return true;
}

QString TGlozqkCalendar::SolarToLunarText(bool withYear, bool withMonth, bool withDay, const QDate &date)
{
    int y, m, d;
    bool leap;
    if (!SolarToLunar(date, y, m, d, leap))
        return QString();
    QString s;
    if (withYear)
        s += LunarYearText(y);
    if (withMonth)
        s += LunarMonthText(m, leap);
    if (withDay)
        s += LunarDayText(d);
    return s;
}

QString TGlozqkCalendar::LunarYearText(int year)
{
    QString s;
    const QString digits = QString::number(year).rightJustified(4, QLatin1Char('0'));
    for (const QChar c : digits)
        if (c.isDigit())
            s += digitText(c.unicode() - '0');
    return s + QStringLiteral("年");
}

QString TGlozqkCalendar::LunarMonthText(int month, bool leap)
{
    QString s;
    if (month == 1)
        s = QStringLiteral("正");
    else if (month >= 2 && month <= 10)
        s = digitText(month);
    else if (month == 11)
        s = QStringLiteral("十一");
    else if (month == 12)
        s = QStringLiteral("腊");
    else
        return QString();
    return (leap ? QStringLiteral("闰") : QString()) + s + QStringLiteral("月");
}

QString TGlozqkCalendar::LunarDayText(int day)
{
    // Ten, twenty and thirty close their groups: 10 is 初十, 15 is 十五, 20 is 二十, 23 is 廿三.
    if (day >= 1 && day <= 10)
        return QStringLiteral("初") + digitText(day);
    if (day >= 11 && day <= 19)
        return QStringLiteral("十") + digitText(day - 10);
    if (day == 20)
        return QStringLiteral("二十");
    if (day >= 21 && day <= 29)
        return QStringLiteral("廿") + digitText(day - 20);
    if (day == 30)
        return QStringLiteral("三十");
    return QString();
}

QDateTime TGlozqkCalendar::SolarTermDate(int year, int term)
{
    if (term < 0 || term > 23)
        return QDateTime();
    // Treats years as equally long and adds the term's minutes. Term 2 of 1900 lies 42467 minutes,
    // or 29 days 11:47, after 1900-01-06 02:05, which gives 1900-02-04 13:52.
    const qint64 ms = std::llround((year - 1900) * 31556925974.7 + TermMinutes[term] * 60000.0);
    // Worked out in UTC so no time-zone rule moves it, then handed back as wall-clock time.
    const QDateTime t = QDateTime(QDate(1900, 1, 6), QTime(2, 5, 0), Qt::UTC).addMSecs(ms);
    return QDateTime(t.date(), t.time());
}

void TGlozqkCalendar::LunarGanZhiIndexes(const QDateTime &dt, int &yearIndex, int &monthIndex, int &dayIndex)
{
    const QDate date = dt.date();
    const int y = date.year(), m = date.month();
    // The cyclic year changes at the moment of term 2, not at lunar new year, so on that day the
    // time of day decides.
    const QDateTime spring = SolarTermDate(y, 2);
    const bool beforeSpring = m == 1 || (m == 2 && (date < spring.date()
                                                    || (date == spring.date() && dt.time() < spring.time())));
    // 1864 has index 0, 甲子. 2000 gives 136, whose remainders 6 by ten and 4 by twelve are 庚辰;
    // before spring it is still 135.
    yearIndex = beforeSpring ? y - 1865 : y - 1864;
    monthIndex = 12 * y + m - 22789;
    // Term 2 * m - 2 is the first term of month m, and the cyclic month advances from midnight of
    // its day: January 2000 goes from 1212 to 1213, 丁丑.
    if (date >= SolarTermDate(y, 2 * m - 2).date())
        ++monthIndex;
    // 1900-01-01 has index 10, 甲戌, and the index grows by one at midnight.
    dayIndex = int(QDate(1900, 1, 1).daysTo(date)) + 10;
}

QString TGlozqkCalendar::GanZhiText(int index)
{
    // Both cycles advance together and repeat after 60 steps, so a running index needs no
    // reduction first: 161 gives 1 and 5, 乙巳.
    return QString::fromUtf16(Stems[wrap(index, 10)]) + QString::fromUtf16(Branches[wrap(index, 12)]);
}

QString TGlozqkCalendar::ZodiacAnimalText(int index)
{
    return QString::fromUtf16(Animals[wrap(index, 12)]);
}

QString TGlozqkCalendar::GanZhiDateText(bool yearGanZhi, bool animal, bool monthGanZhi, const QDateTime &dt,
                                        bool withNian, bool dayGanZhi)
{
    int yi, mi, di;
    LunarGanZhiIndexes(dt, yi, mi, di);
    QString s;
    if (yearGanZhi) {
        s += GanZhiText(yi);
        if (animal)
            s += QStringLiteral("(") + ZodiacAnimalText(yi) + QStringLiteral(")");
    } else if (animal) {
        s += ZodiacAnimalText(yi);
    }
    if (withNian)
        s += QStringLiteral("年");
    if (monthGanZhi)
        s += GanZhiText(mi) + QStringLiteral("月");
    if (dayGanZhi)
        s += GanZhiText(di) + QStringLiteral("日");
    return s;
}

QString TGlozqkCalendar::StatusBarLunarText(const QDateTime &dt)
{
    // The year name changes at the beginning of spring, while month and day follow the lunar
    // calendar. Outside the lunar range the second part is empty and the year part remains.
    return GanZhiDateText(true, true, false, dt, true, false) + SolarToLunarText(false, true, true, dt.date());
}
