// Lunar calendar: conversions both ways, texts, solar terms and the gan-zhi year, month and day.
#include "core/UGlozqkCalendar.h"

#include <QtTest>

using C = TGlozqkCalendar;

// Each test calls static functions of the calendar class, so no test depends on another's result.
// QtTest finds the private slots through moc. Where a slot has a partner ending in _data, it runs
// that first and then calls the slot once for every row the partner added.
class TestLunar : public QObject {
    Q_OBJECT
private slots:
    void tableRows()
    {
        // The last hexadecimal digit carries the leap month: 0x5554 ends in 4, and 1906 has a leap
        // fourth month.
        QCOMPARE(C::LunarYearInfo(1900), quint16(0x4BD8));
        QCOMPARE(C::LunarYearInfo(1906), quint16(0x5554));
        // A last digit of F has to be read as no leap month, not as month 15, which is why 1907
        // answers 0 further down.
        QCOMPARE(C::LunarYearInfo(1907), quint16(0x56AF));
        QCOMPARE(C::LunarYearInfo(2100), quint16(0xD520));
        // A year past the end of the table answers 0 instead of reading beyond it.
        QCOMPARE(C::LunarYearInfo(2101), quint16(0));
        QCOMPARE(C::LunarLeapMonth(1906), 4);
        QCOMPARE(C::LunarLeapMonthDays(1906), 30); // 1907's low bits are all set
        QCOMPARE(C::LunarLeapMonth(1907), 0);
        QCOMPARE(C::LunarLeapMonthDays(1907), 0);
        // This agrees with the dates used elsewhere: the lunar year 1900 begins on 31 January
        // 1900, and 384 days later is 19 February 1901, where the round trip starts.
        QCOMPARE(C::LunarYearDays(1900), 384);
    }

    // Published dates of the lunar new year.
    void newYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("date");
        const QList<QPair<int, QDate>> rows = {
            {1912, {1912, 2, 18}}, {1920, {1920, 2, 20}}, {1949, {1949, 1, 29}}, {1950, {1950, 2, 17}},
            {1966, {1966, 1, 21}}, {1976, {1976, 1, 31}}, {1984, {1984, 2, 2}},  {1990, {1990, 1, 27}},
            {1999, {1999, 2, 16}}, {2000, {2000, 2, 5}},  {2008, {2008, 2, 7}},  {2010, {2010, 2, 14}},
            {2019, {2019, 2, 5}},  {2020, {2020, 1, 25}}, {2021, {2021, 2, 12}}, {2022, {2022, 2, 1}},
            {2023, {2023, 1, 22}}, {2024, {2024, 2, 10}}, {2025, {2025, 1, 29}}, {2026, {2026, 2, 17}},
            {2027, {2027, 2, 6}},  {2028, {2028, 1, 26}}, {2030, {2030, 2, 3}},  {2033, {2033, 1, 31}},
            {2050, {2050, 1, 23}}, {2099, {2099, 1, 21}}};
        for (const auto &r : rows)
            QTest::newRow(qPrintable(QString::number(r.first))) << r.first << r.second;
    }
    void newYear()
    {
        QFETCH(int, year);
        QFETCH(QDate, date);
        QCOMPARE(C::LunarToSolar(year, 1, 1, false), date);
        // The year is part of this text, so a date placed in the wrong lunar year fails even when
        // month and day are right.
        QCOMPARE(C::SolarToLunarText(true, true, true, date), C::LunarYearText(year) + QStringLiteral("正月初一"));
        // the day before is the last day of the twelfth month of the year before
        const QString eve = C::SolarToLunarText(false, true, true, date.addDays(-1));
        // Both endings are right, because a lunar month has 29 or 30 days. The year is left out of
        // the text, since the eve still belongs to the lunar year before.
        QVERIFY2(eve == QStringLiteral("腊月廿九") || eve == QStringLiteral("腊月三十"), qPrintable(eve));
    }

    // Published leap months: the first day of each.
    void leapMonths_data()
    {
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("text");
        // QtTest stores a plain string literal as a QString, so it fits the QString column and
        // QFETCH can read it back with that type.
        QTest::newRow("1900") << QDate(1900, 9, 24) << 1900 << 8 << "闰八月初一";
        QTest::newRow("1987") << QDate(1987, 7, 26) << 1987 << 6 << "闰六月初一";
        QTest::newRow("2012") << QDate(2012, 5, 21) << 2012 << 4 << "闰四月初一";
        QTest::newRow("2014") << QDate(2014, 10, 24) << 2014 << 9 << "闰九月初一";
        QTest::newRow("2017") << QDate(2017, 7, 23) << 2017 << 6 << "闰六月初一";
        QTest::newRow("2020") << QDate(2020, 5, 23) << 2020 << 4 << "闰四月初一";
        QTest::newRow("2023") << QDate(2023, 3, 22) << 2023 << 2 << "闰二月初一";
        QTest::newRow("2025") << QDate(2025, 7, 25) << 2025 << 6 << "闰六月初一";
        QTest::newRow("2033") << QDate(2033, 12, 22) << 2033 << 11 << "闰十一月初一";
    }
    void leapMonths()
    {
        QFETCH(QDate, firstDay);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, text);
        QCOMPARE(C::LunarLeapMonth(year), month);
        QCOMPARE(C::SolarToLunarText(false, true, true, firstDay), text);
        if (year < 1901)
            return; // lunar to solar covers 1901-2099
        QCOMPARE(C::LunarToSolar(year, month, 1, true), firstDay);
        // the ordinary month of the same number comes just before
        QCOMPARE(C::LunarToSolar(year, month, 1, false).addDays(C::LunarMonthDays(year, month)), firstDay);
    }

    // First days of the lunar months around 1914, where the new moon of the tenth month fell
    // just before midnight (Beijing local mean time) on 1914-11-17.
    void monthStartsAround1914_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<QDate>("firstDay");
        // The gap between neighbouring rows is the length of a month, so one wrong start alters
        // two lengths. The ninth month runs from 19 October to 17 November, 29 days, and the tenth
        // from there to 17 December, 30 days. A start one day later would swap them.
        const struct { int y, m; bool leap; QDate d; } rows[] = {
            {1913, 11, false, {1913, 11, 28}}, {1913, 12, false, {1913, 12, 27}}, {1914, 1, false, {1914, 1, 26}},
            {1914, 2, false, {1914, 2, 25}},   {1914, 3, false, {1914, 3, 27}},   {1914, 4, false, {1914, 4, 25}},
            {1914, 5, false, {1914, 5, 25}},   {1914, 5, true, {1914, 6, 23}},    {1914, 6, false, {1914, 7, 23}},
            {1914, 7, false, {1914, 8, 21}},   {1914, 8, false, {1914, 9, 20}},   {1914, 9, false, {1914, 10, 19}},
            {1914, 10, false, {1914, 11, 17}}, {1914, 11, false, {1914, 12, 17}}, {1914, 12, false, {1915, 1, 15}},
            {1915, 1, false, {1915, 2, 14}},   {1915, 2, false, {1915, 3, 16}}};
        // The L keeps the tags apart where a month number occurs twice: 1914-5 is the ordinary
        // fifth month and 1914-5L the leap one.
        for (const auto &r : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1-%2%3").arg(r.y).arg(r.m).arg(r.leap ? "L" : "")))
                << r.y << r.m << r.leap << r.d;
    }
    void monthStartsAround1914()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, leap);
        QFETCH(QDate, firstDay);
        QCOMPARE(C::LunarToSolar(year, month, 1, leap), firstDay);
        QCOMPARE(C::SolarToLunarText(false, true, true, firstDay),
                 C::LunarMonthText(month, leap) + QStringLiteral("初一"));
    }

    void examples()
    {
        QCOMPARE(C::SolarToLunarText(true, true, true, QDate(1900, 1, 31)), QStringLiteral("一九零零年正月初一"));
        QCOMPARE(C::SolarToLunarText(true, true, true, QDate(2000, 2, 5)), QStringLiteral("二零零零年正月初一"));
        // The table begins on 31 January 1900, so the day before has no lunar date and the text is
        // empty.
        QCOMPARE(C::SolarToLunarText(true, true, true, QDate(1900, 1, 30)), QString());
        QCOMPARE(C::SolarToLunarText(true, true, true, QDate(2101, 1, 1)), QString());
        QCOMPARE(C::LunarToSolar(2000, 1, 1, false), QDate(2000, 2, 5));
        // A failed conversion to solar answers 1 January of year 1. QDate counts that as a valid
        // date, so a caller has to compare with it and can't rely on isValid().
        QCOMPARE(C::LunarToSolar(2021, 4, 1, true), QDate(1, 1, 1)); // 2021 has no leap fourth month
        QCOMPARE(C::LunarToSolar(2100, 1, 1, false), QDate(1, 1, 1));
        // No lunar month has more than 30 days, so day 31 is refused and not carried over into the
        // second month.
        QCOMPARE(C::LunarToSolar(2025, 1, 31, false), QDate(1, 1, 1));
        // 2025 has a leap sixth month, but it only starts on 25 July. On 27 June the ordinary
        // sixth month is running, so the text has no leap mark.
        QCOMPARE(C::StatusBarLunarText(QDateTime(QDate(2025, 6, 27), QTime(9, 0))), QStringLiteral("乙巳(蛇)年六月初三"));
    }

    void texts()
    {
        QCOMPARE(C::LunarYearText(2025), QStringLiteral("二零二五年"));
        QCOMPARE(C::LunarYearText(2000), QStringLiteral("二零零零年"));
        QCOMPARE(C::LunarMonthText(1, false), QStringLiteral("正月"));
        QCOMPARE(C::LunarMonthText(10, false), QStringLiteral("十月"));
        QCOMPARE(C::LunarMonthText(11, true), QStringLiteral("闰十一月"));
        QCOMPARE(C::LunarMonthText(12, false), QStringLiteral("腊月"));
        const QStringList days = {"初一", "初十", "十一", "十九", "二十", "廿一", "廿九", "三十"};
        // These numbers pair with the texts above by index, so both lists must keep the same
        // length and order. They sit where the wording changes: 20 has a form of its own, 21 to 29
        // share another prefix, and 30 differs again.
        const int numbers[] = {1, 10, 11, 19, 20, 21, 29, 30};
        for (int i = 0; i < days.size(); ++i)
            QCOMPARE(C::LunarDayText(numbers[i]), days.at(i));
        QCOMPARE(C::LunarDayText(31), QString());
        QCOMPARE(C::LunarDayText(0), QString());
    }

    // Every day of the table's range converts to lunar and back to the same day.
    void roundTripWholeRange()
    {
        for (QDate d(1901, 2, 19); d <= QDate(2099, 12, 31); d = d.addDays(1)) {
            int y, m, day;
            bool leap;
            // The four variables are set through references. QVERIFY leaves the test when the
            // conversion fails, so they are not read unset.
            QVERIFY(C::SolarToLunar(d, y, m, day, leap));
            if (y < 1901 || y > 2099)
                continue;
            // About 72,600 days pass through here, and a mismatch stops the run with the solar
            // date that caused it.
            if (C::LunarToSolar(y, m, day, leap) != d)
                QFAIL(qPrintable(d.toString(Qt::ISODate)));
        }
    }

    void zodiacYears_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        // In 2025 the lunar new year is 29 January and the beginning of spring 3 February. 20
        // January lies before both and 10 February after both.
        QTest::newRow("before spring 2025") << QDateTime(QDate(2025, 1, 20), QTime(12, 0)) << "甲辰(龙)年";
        QTest::newRow("after spring 2025") << QDateTime(QDate(2025, 2, 10), QTime(12, 0)) << "乙巳(蛇)年";
        QTest::newRow("2024 new year") << QDateTime(QDate(2024, 2, 10), QTime(0, 0)) << "甲辰(龙)年";
        QTest::newRow("2000") << QDateTime(QDate(2000, 6, 1), QTime(0, 0)) << "庚辰(龙)年";
        QTest::newRow("1900") << QDateTime(QDate(1900, 6, 1), QTime(0, 0)) << "庚子(鼠)年";
        QTest::newRow("2100") << QDateTime(QDate(2100, 6, 1), QTime(0, 0)) << "庚申(猴)年";
        QTest::newRow("1 January is the old year") << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << "乙巳(蛇)年";
    }
    void zodiacYears()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(C::GanZhiDateText(true, true, false, when, true, false), text);
    }

    void ganZhiMonthsAndDays()
    {
        const QDateTime d(QDate(2025, 2, 10), QTime(12, 0));
        // With the third flag alone the text is the month, and with the last flag alone it is the
        // day. The second and fifth together, without the first, leave the animal without
        // brackets.
        QCOMPARE(C::GanZhiDateText(false, false, true, d, false, false), QStringLiteral("戊寅月"));
        QCOMPARE(C::GanZhiDateText(false, true, false, d, true, false), QStringLiteral("蛇年"));
        // The empty QTime is invalid, and QDateTime replaces it with midnight because the date is
        // valid.
        QCOMPARE(C::GanZhiDateText(false, false, false, QDateTime(QDate(2000, 1, 1), QTime()), false, true),
                 QStringLiteral("戊午日"));
        QCOMPARE(C::GanZhiText(0), QStringLiteral("甲子"));
        // The index runs from 0 to 59. The stem repeats every 10 and the branch every 12, so 59
        // gives stem 9 and branch 11, the last of each. The animals follow the branch, so 11 is
        // the last of them too.
        QCOMPARE(C::GanZhiText(59), QStringLiteral("癸亥"));
        QCOMPARE(C::ZodiacAnimalText(11), QStringLiteral("猪"));
    }

    void solarTerms()
    {
        QCOMPARE(C::SolarTermDate(2025, 2).date(), QDate(2025, 2, 3)); // beginning of spring
        QCOMPARE(C::SolarTermDate(2024, 2).date(), QDate(2024, 2, 4));
        // The terms are numbered from 0 in early January, two to a month, so number 2 falls in
        // early February and 23 is the last.
        QCOMPARE(C::SolarTermDate(2025, 0).date(), QDate(2025, 1, 5));
        // This is the one term compared to the minute; the others are compared by date.
        QCOMPARE(C::SolarTermDate(1900, 0), QDateTime(QDate(1900, 1, 6), QTime(2, 5)));
        QVERIFY(!C::SolarTermDate(2025, 24).isValid());
    }
};

// The calendar needs no windows, so this main creates a QCoreApplication and the test runs without
// a display.
QTEST_GUILESS_MAIN(TestLunar)
#include "tst_lunar.moc"
