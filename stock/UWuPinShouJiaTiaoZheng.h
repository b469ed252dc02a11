#pragma once
// The price-change document (调价单) being assembled: one line per item with the price before
// and after. It refuses an item twice, a price below 0 and a price equal to the current one (0
// is a valid new price), and once saved it takes no more changes. Also the query of the
// price-change lines of a period.

#include "data/UMainDataModule_Records_Stock.h"
#include "data/fb/DataSet.h"

#include <QDate>

class TMyDataModule;

class TWuPinShouJiaTiaoZheng {
public:
    struct Hang : _PinMuShouJiaTiaoZhengRec {
        QString LB_3MDLB;
    };
    struct JieGuo {
        QString ziDuan; // "BUTTON", "MC" or "JIAGE"; empty when accepted
        QString wenBen;
        bool ok() const { return ziDuan.isEmpty(); }
    };
    static const QString YiCunPanWenBen; // the refusal of every change once saved

    // Checks a new line: the item (with its current sale price) and the typed new price. On
    // success `xinJia` holds the new price.
    JieGuo JiaoYan(qint64 mlsn, const QString &mc, const Decimal &dangQianJia, const QString &xinJiaText,
                   Decimal &xinJia) const;
    // Adds a checked line; the lines stay ordered by major category and name.
    void TianJia(const Hang &h);
    JieGuo TiChu(int row);
    const QList<Hang> &Hangs() const { return m_hangs; }
    QList<_PinMuShouJiaTiaoZhengRec> Records() const;

    bool YiCunPan() const { return m_danjuhao > 0; }
    qint64 DanJuHao() const { return m_danjuhao; }
    void SetDanJuHao(qint64 djh) { m_danjuhao = djh; }

    // Price-change lines of documents written between the two days (whole days), of one item
    // (-1: all) or one major category (empty: all), newest first.
    static fb::DataSet ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn,
                              const QString &daLeiBie);

private:
    QList<Hang> m_hangs;
    qint64 m_danjuhao = -1;
};
