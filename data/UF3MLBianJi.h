#pragma once
// The rules of the catalogue window's two panels, without a screen: what a save refuses and
// where, what happens to the barcode, and the four stock categories.

#include "data/UMainDataModule_Records_Catalogue.h"

#include "core/Decimal.h"

#include <QString>
#include <QStringList>

namespace TF3MLBianJi {

// The ten major categories in the order of the lists; the first four carry stock.
const QStringList &DaLeiBie();
bool ShiKuCunLeiBie(const QString &lb);
const QStringList &YiBaoLeiBie();

// A price typed in an entry field: digits and one point only; -1 when it is anything else.
Decimal ShuRuJiaGe(const QString &text);

// What a panel holds when "存盘" is pressed.
struct ShuRu {
    bool fuWu = false;   // the service panel (no barcode)
    QString mc, dw;
    QString tiaoxingma;  // as typed
    int saomashuliang = 1;
};
// The refused field and its text; ziDuan is empty when the input may be saved.
struct JieGuo {
    QString ziDuan; // "MC", "DW" or "SAOMA"
    QString wenBen;
    bool ok() const { return ziDuan.isEmpty(); }
};
JieGuo JiaoYan(const ShuRu &in);

// What the save does with the barcode: the barcode and quantity the item had when opened
// against what the panel holds now.
_T3MLTiaoMaRec TiaoMaJueDing(const QString &yuanTiaoMa, int yuanShuLiang, const QString &tiaoma, int shuliang);

} // namespace TF3MLBianJi
