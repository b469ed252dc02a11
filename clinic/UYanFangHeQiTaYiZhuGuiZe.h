#pragma once
// The rules of the recipes and common orders window that need no screen: the lists it shows
// (own presets only, searched with bound patterns), the herb processing choices, the order
// kind of a common item, and the checks before a common item is added.

#include "widgets/UXuanZeChaXun.h"

#include <QStringList>

class TYanFangHeQiTaYiZhuGuiZe {
public:
    // The eleven processing choices of an herb; the first means none.
    static const QStringList &PaoZhiXuanXiang();
    // What is stored for the choice at `index` ("" for none or an index out of range).
    static QString PaoZhiCunChu(int index);

    // The order kind a common item gets from its catalogue's big category.
    static QString YiZhuFenLei(const QString &daLei);
    // The refusal for a catalogue item that cannot be a common item (herbs), else empty.
    static QString XuanXiangJuJue(const QString &daLei);

    // Which field refuses a common item to be added, and why.
    enum class ZiDuan { None, XiangMu, YongLiang, YongFa };
    struct JianCha {
        ZiDuan ziDuan = ZiDuan::None;
        QString xiaoXi;
    };
    // `mlsn` < 1: no item chosen; the dose must be a whole number > 0; the usage not blank.
    static JianCha JianChaChangYongYiZhu(qint64 mlsn, const QString &yongLiang, const QString &yongFa);

    // The three lists of one doctor and the lines beside them.
    static TXuanZeChaXun YanFang(qint64 userSN, const QString &typed = QString());
    static TXuanZeChaXun YanFangYaoPin(qint64 liushuisn);
    static TXuanZeChaXun ChangYongYao(qint64 userSN, const QString &typed = QString());
    static TXuanZeChaXun ZhengDanYiZhu(qint64 userSN, const QString &typed = QString());
    static TXuanZeChaXun ZhengDanMingXi(qint64 yizhujilusn);
};
