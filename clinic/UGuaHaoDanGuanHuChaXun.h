#pragma once
// The three lists of the ticket desk: open tickets, accepted tickets of an acceptance-time
// range, refunded tickets of a refund-time range. Each row carries the ticket, the patient's
// name and sex, the booked doctor and department, the fee item and the queue label BH
// (prefix of the booked doctor or department, time slot, priority, queue number).

#include "data/fb/DataSet.h"

#include <QDateTime>

class TMyDataModule;

class TGuaHaoDanGuanHuChaXun {
public:
    explicit TGuaHaoDanGuanHuChaXun(TMyDataModule &dm) : m_dm(dm) {}

    fb::DataSet WeiJieZhen();
    // Both ranges take whole days: from the start of the first to the end of the last.
    fb::DataSet YiJieZhen(const QDate &from, const QDate &to);
    fb::DataSet YiTuiHao(const QDate &from, const QDate &to);

private:
    TMyDataModule &m_dm;
};
