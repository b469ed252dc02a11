#pragma once
// The column tables of the two report forms, in the order of their tables' columns, and the
// captions of the controls that are generated from tables (disease boxes, drug lines).

#include "UBaoGaoBiaoDanBianMa.h"

// One check box of the infectious-disease card: its column, its control and its caption (the
// running text of the paper card, so it may carry the punctuation that follows the box).
struct TJiBingXiang {
    QString column;
    QString control;
    QString caption;
};

// Infectious-disease report card, G_CRBBGK (89 columns).
const TBaoGaoLieBiao &ChuanRanBingBaoGaoKaLie();
// The 58 disease boxes in column order.
const QVector<TJiBingXiang> &ChuanRanBingJiBingXiang();

// Adverse drug reaction report, G_YPBLFYBGB (98 columns).
const TBaoGaoLieBiao &YaoPinBuLiangFanYingLie();
// The six drug lines ("HY1".."HY3" suspected, "BY1".."BY3" concomitant) and the eight fields of
// each: column suffix, edit suffix, column header.
const QStringList &YaoPinHang();
struct TYaoPinZiDuan {
    QString column;
    QString edit;
    QString caption;
};
const QVector<TYaoPinZiDuan> &YaoPinZiDuan();
// "Edit_HY1_PiZhunWenHao" and the like.
QString YaoPinBianJiKuang(const QString &hang, const TYaoPinZiDuan &f);
