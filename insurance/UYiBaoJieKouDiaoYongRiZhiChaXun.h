#pragma once
// The call-log query: the calls of a range of whole days, optionally of one transaction number
// and one msgid (exact, trimmed), newest first. The list carries no texts; the request and
// answer of one row are read when the row is shown, so a month of large messages stays light.

#include "data/fb/DataSet.h"

#include <QDate>
#include <QPair>
#include <QString>

class TMyDataModule;

class TYiBaoJieKouDiaoYongRiZhiChaXun {
public:
    explicit TYiBaoJieKouDiaoYongRiZhiChaXun(TMyDataModule &dm) : m_dm(dm) {}

    // MINGXIJILUSN, DIAOYONGSHIJIAN, INFNO, MSGID.
    fb::DataSet ChaXun(const QDate &dt1, const QDate &dt2, const QString &infno, const QString &msgid);
    // RUCAN and CHUCAN of one row (empty when it is gone).
    QPair<QString, QString> RuCanChuCan(qint64 mingxijilusn);

private:
    TMyDataModule &m_dm;
};
