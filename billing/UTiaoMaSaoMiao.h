#pragma once
// The lines of a barcode scan at the counter, without a screen: each scan of a configured
// barcode adds its item, or raises the quantity of the item's line by the barcode's count.
// A new line takes the item's special price when one above 0 is in force, else its sale
// price; a merged line keeps the price it has. The dialog (UTiaoMaSaoMiaoFrm.h) shows this.

#include "core/Decimal.h"
#include "data/fb/DataSet.h"

#include <QList>
#include <QString>

class TMyDataModule;

// One line of the scan list handed between the counter window and the scan dialog. Prices are
// exact decimals: JJ purchase, SJ_K1 list, SJ_K2 charged (the special price when SHIFOUTEJIA).
struct _TSaoMiaoJieGuoRec {
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    QString DW;
    qint64 SL = 0; // smallest units
    Decimal JJ;
    Decimal SJ_K1;
    Decimal SJ_K2;
    QString LB_3MDLB;
    bool YPSFJY = false;
    QString YBLB;
    QString LBMC;
    bool SHIFOUTEJIA = false;
};

using TSaoMiaoJieGuoList = QList<_TSaoMiaoJieGuoRec>;

class TTiaoMaSaoMiaoLieBiao {
public:
    explicit TTiaoMaSaoMiaoLieBiao(const TSaoMiaoJieGuoList &lines = {}) : m_lines(lines) {}

    // The items a scanned code stands for (G_3MMX_A2 joined with the catalogue; items taken
    // off the list are left out): LBMC, MLSN, MC, JX, GG, DW, DJ_JJ, DJ_SJ, YBLB, JSM,
    // LB_3MDLB, SCDWDZ, YPSFCFY, YPSFJY, KCSL, SAOMIAOSHULIANG, TIAOXINGMA. The code is
    // trimmed; an empty code finds nothing.
    static fb::DataSet ChaTiaoMa(TMyDataModule &dm, const QString &code);

    // Adds row `row` of a ChaTiaoMa answer, or merges it into the line of the same item.
    // Returns the index of the line it landed in.
    int TianJia(TMyDataModule &dm, const fb::DataSet &items, int row);
    void ShanChu(int index);

    const TSaoMiaoJieGuoList &Lines() const { return m_lines; }
    // A line's subtotal: quantity x charged price, not rounded.
    static Decimal XiaoJi(const _TSaoMiaoJieGuoRec &line);
    qint64 HeJiShuLiang() const;
    // Cut to cents after every line, as the bill's own total is.
    Decimal HeJiJinE() const;

private:
    TSaoMiaoJieGuoList m_lines;
};
