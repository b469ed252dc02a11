#pragma once
// Chinese lunar calendar for the years 1900-2100: conversion between Gregorian and lunar
// dates, lunar date texts, the 24 solar terms and the sexagenary (gan-zhi) year, month and
// day with the zodiac animal.

#include <QDate>
#include <QDateTime>
#include <QString>

class TGlozqkCalendar {
public:
    static constexpr int FirstYear = 1900;
    static constexpr int LastYear = 2100;

    // The year's packed word: bit 0x8000 >> (m - 1) set for a 30-day month m, the low four
    // bits the leap month (0 or 15 = none); 0 outside the table.
    static quint16 LunarYearInfo(int year);
    static int LunarYearDays(int year);
    static int LunarLeapMonth(int year);
    static int LunarLeapMonthDays(int year);
    static int LunarMonthDays(int year, int month);
    static bool IsValidLunarDate(int year, int month, int day, bool leap);
    // 0001-01-01 for an invalid lunar date.
    static QDate LunarToSolar(int year, int month, int day, bool leap);

    // Lunar date of a Gregorian date in the table's range: year, month (1-12), day, leap.
    static bool SolarToLunar(const QDate &date, int &year, int &month, int &day, bool &leap);
    // Empty text outside 1900-01-31 .. 2100-12-31.
    static QString SolarToLunarText(bool withYear, bool withMonth, bool withDay, const QDate &date);
    static QString LunarYearText(int year);
    static QString LunarMonthText(int month, bool leap);
    static QString LunarDayText(int day);

    // Term 0 is the first term of January (小寒); term 2 is the beginning of spring (立春).
    // The result is the term's wall-clock date and time (local time, no time zone applied).
    static QDateTime SolarTermDate(int year, int term);

    static void LunarGanZhiIndexes(const QDateTime &dt, int &yearIndex, int &monthIndex, int &dayIndex);
    static QString GanZhiText(int index);
    static QString ZodiacAnimalText(int index);
    static QString GanZhiDateText(bool yearGanZhi, bool animal, bool monthGanZhi, const QDateTime &dt,
                                  bool withNian, bool dayGanZhi);
    // The status bar's text for a date, e.g. 乙巳(蛇)年六月初三.
    static QString StatusBarLunarText(const QDateTime &dt);
};
