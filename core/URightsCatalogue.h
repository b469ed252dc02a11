#pragma once
// The program's catalogue of rights: every right number an action or window tests, with its
// name. Written to the rights table when an administrator assigns rights.

#include <QString>
#include <QVector>

struct TQuanXianMuLuXiang {
    int QUANXIANSN;
    QString QUANXIANMINGCHENG;
};

// In catalogue order (123 rights).
const QVector<TQuanXianMuLuXiang> &QuanXianMuLu();
// The name of a right number, empty when the catalogue has no such number.
QString QuanXianMingCheng(int quanxiansn);
