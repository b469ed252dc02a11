#pragma once
// The reads of charging: the doctors a counter bill may name, what an order says about itself,
// the patient's diagnosis of today, and the bill an order was charged on. Values reach the
// statements only as parameters.

#include "data/fb/DataSet.h"

#include <QString>
#include <QVector>

class TMyDataModule;

struct TYiShengXiang {
    qint64 USERSN = -1;
    qint64 DEPTSN = -1;
    QString text; // "name (number)  [department]"
};

// The header values of an order a bill takes over.
struct TYiZhuTou {
    bool found = false;
    qint64 YIZHUZHESN = -1;
    qint64 DEPTSN = -1;
    QString LINCHUANGZHENDUAN;
    QString ICDBIANMA;
    QString YIZHUZHE; // the writer's name
    QDateTime YIZHUSHIJIAN;
};

// The bill an order was charged on.
struct TYiZhuShouFeiDan {
    bool found = false;
    qint64 SHOUFEIDANJUHAO = -1;
    QString XM;
    QDateTime SHOUFEISHIJIAN;
    Decimal ZJE;
};

class THuaJiaShouFeiChaXun {
public:
    explicit THuaJiaShouFeiChaXun(TMyDataModule &dm) : m_dm(dm) {}

    // Unlocked doctors, by department name then user name.
    QVector<TYiShengXiang> YiSheng() const;
    TYiZhuTou YiZhuTou(qint64 yizhujilusn) const;
    // The diagnosis of the patient's latest outpatient log of today (server date), if any.
    bool JinRiZhenDuan(qint64 bingrensn, QString &zhenduan, QString &icd) const;
    // Whether the order can be charged now: not charged and not pushed to the backlog.
    bool KeShouFei(qint64 yizhujilusn) const;
    TYiZhuShouFeiDan ShouFeiDan(qint64 yizhujilusn) const;
    // The order a bill was charged from; -1 for a counter bill.
    qint64 ShouFeiDanYiZhu(qint64 shoufeidanjuhao) const;
    // Unreversed insurance settlements of a bill.
    qint64 YiBaoJieSuanShu(qint64 shoufeidanjuhao) const;
    // The order's lines as charging groups them (self-supplied lines included; the grouping
    // leaves them out).
    fb::DataSet YiZhuMingXi(qint64 yizhujilusn) const;

private:
    TMyDataModule &m_dm;
};
