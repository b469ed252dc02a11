#pragma once
// The reads of the two follow-up windows: the booked and the carried-out follow-ups with their
// patient and operator names, the patient a booking is for, the note a booking starts with,
// the duplicate rule and the window of days the due list covers. Values reach the statements
// only as parameters.

#include "data/fb/DataSet.h"

#include <QDate>

class TMyDataModule;

class TMenZhenSuiFangChaXun {
public:
    explicit TMenZhenSuiFangChaXun(TMyDataModule &dm) : m_dm(dm) {}

    // Every booked follow-up, newest number first.
    fb::DataSet JiHua();
    // Booked follow-ups planned from `from` to `to`, both days included, by day then name.
    fb::DataSet DaiSuiFang(const QDate &from, const QDate &to);
    // Carried-out follow-ups done from `from` to `to`, both days included, by day then name.
    fb::DataSet YiSuiFang(const QDate &from, const QDate &to);
    // The patient's record columns (AAC001 ... LXDH); no row when there is none.
    fb::DataSet BingRen(qint64 aac001);
    // The chief complaint of the patient's latest log when that visit was yesterday or today by
    // the server's date; empty otherwise.
    QString ZuiJinZhuSu(qint64 aac001);
    // Whether the patient already has a follow-up (booked or carried out) planned for the day.
    bool ChongFu(qint64 aac001, const QDate &day);
    // The operators who may carry out a follow-up: not locked, with their department and the
    // chooser's text MINGCHENG, by department then name.
    fb::DataSet YiSheng();
    // The due list's window: the date parts of `serverNow` - n days and + n days.
    static void DaiSuiFangFanWei(const QDateTime &serverNow, int n, QDate &from, QDate &to);

private:
    TMyDataModule &m_dm;
};
