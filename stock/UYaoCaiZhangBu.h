#pragma once
// The stock ledgers over receipts and issues: the combined ledger (per item: opening quantity,
// receipts, issues and closing quantity of a period, with average prices and values), the
// single-item ledger (every receipt and issue of one item, newest first, with its balance),
// the receipt summary per item and the trace-code history. The combined ledger is computed by
// a pure function from four grouped sums, so it can be checked without a database.

#include "core/Decimal.h"
#include "data/fb/DataSet.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TMyDataModule;
namespace fb {
class Statement;
}

class TYaoCaiZhangBu {
public:
    // Sums of receipt batches (JJ) or issue lines (SJ) of one item.
    struct HeJi {
        qint64 sl = 0;
        Decimal jiaGeHe; // sum of the unit prices, for their plain average
        qint64 jiaGeShu = 0;
        Decimal jinE; // sum of quantity x price
        Decimal pingJun() const
        {
            return jiaGeShu > 0 ? jiaGeHe.divided(Decimal::fromInt(jiaGeShu), 4) : Decimal();
        }
    };
    using HeJiBiao = QHash<qint64, HeJi>;
    struct PinMu {
        qint64 MLSN = -1;
        QString LB_3MDLB, MC, GG, DW, JX, JSM, YBLB, SCDWDZ, YBJKBM;
        bool YPSFJY = false, YPSFCFY = false;
    };
    struct ZongHeHang {
        PinMu pm;
        qint64 QICHU_SL = 0;
        Decimal QICHU_JJ_AVG, QICHU_JJ_JINE;
        qint64 QIJIAN_R_SL = 0;
        Decimal QIJIAN_R_JJ_AVG, QIJIAN_R_JINE;
        qint64 QIJIAN_C_SL = 0;
        Decimal QIJIAN_C_SJ_AVG, QIJIAN_C_JINE;
        qint64 QIMO_SL = 0;
        Decimal QIMO_JJ_AVG, QIMO_JJ_JINE;
    };
    // One row per item that held stock at the start or moved in the period, in the items' order.
    static QList<ZongHeHang> ZongHe(const QList<PinMu> &items, const HeJiBiao &ruKuQianQi, const HeJiBiao &chuKuQianQi,
                                    const HeJiBiao &ruKuQiJian, const HeJiBiao &chuKuQiJian);
    // The same from the database for the whole days [from, to]. Withdrawn items are included:
    // they may still hold stock. `progress` (0..100) is called between the steps.
    static QList<ZongHeHang> ZongHe(TMyDataModule &dm, const QDate &from, const QDate &to,
                                    const std::function<void(int)> &progress = {});
    // The result as a dataset for the grid and the export.
    static fb::DataSet ZongHeShuJu(const QList<ZongHeHang> &rows);

    // The single-item ledger rows of [from, to], newest first, as an open cursor for paged
    // fetching; and its balance label.
    static std::unique_ptr<fb::Statement> MingXi(TMyDataModule &dm, qint64 mlsn, const QDate &from, const QDate &to);
    static QString MingXiJieYu(TMyDataModule &dm, qint64 mlsn, const QDate &from, const QDate &to);

    // Receipts of [from, to] totalled per item.
    struct HuiZongGuoLv {
        QDate from, to;
        qint64 mlsn = -1;
        QString daLeiBie, leiXing;
        qint64 gongHuoShang = -1;
    };
    static fb::DataSet RuKuHuiZong(TMyDataModule &dm, const HuiZongGuoLv &g);

    // Trace codes captured at receipt / recorded at issue in [from, to]; empty filters mean none.
    static fb::DataSet RuKuZhuiSuMa(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn,
                                    const QString &code);
    static fb::DataSet ChuKuZhuiSuMa(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn,
                                     const QString &code, const QString &customer);
};
