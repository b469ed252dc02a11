#pragma once
// Dispensing a charge bill by its scanned trace codes, as one data-module operation, and the
// batch allocation it runs. Kept in a header of its own (and not in UMainDataModule.h) because
// only the dispensing window and its tests call it.

#include "core/UmyUserSecurityData.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TMyDataModule;

namespace SaoMaFaYao {

// One scanned code and the bill line it was scanned into.
struct SaoMa {
    QString ZHUISUMA;
    qint64 SHOUFEI_MINGXIJILUSN = -1;
};

// One item of the bill to allocate: the bill's lines of the item merged, their codes in line
// order.
struct PinMu {
    qint64 MLSN = -1;
    qint64 SL = 0; // charged quantity in the smallest unit
    QString DW;
    QList<SaoMa> codes;
};

// A batch of the item with its remaining quantity, as read.
struct RuKuMingXi {
    qint64 MLSN = -1;
    qint64 MINGXIJILUSN = -1; // the batch id
    qint64 SHENGYUSHULIANG = 0;
};

// A code captured at receipt or stock-take on a batch that still has stock.
struct ZhuiSuMaKuCun {
    QString ZHUISUMA;
    qint64 RUKU_MINGXIJILUSN = -1;
    qint64 MLSN = -1;
};

// One deduction: units taken from one batch, with the code that took them (empty for units
// without a code) and the bill line of that code (-1 without one).
struct KouJian {
    qint64 MLSN = -1;
    qint64 RUKU_MINGXIJILUSN = -1;
    qint64 SHULIANG = 0;
    QString ZHUISUMA;
    qint64 SHOUFEI_MINGXIJILUSN = -1;

    bool operator==(const KouJian &o) const
    {
        return MLSN == o.MLSN && RUKU_MINGXIJILUSN == o.RUKU_MINGXIJILUSN && SHULIANG == o.SHULIANG &&
               ZHUISUMA == o.ZHUISUMA && SHOUFEI_MINGXIJILUSN == o.SHOUFEI_MINGXIJILUSN;
    }
};

struct FenPeiJieGuo {
    bool ok = false;
    QList<KouJian> kouJian; // empty when the item failed
    QString cuoWu;          // why it failed
};

// Allocates one item. A scanned code captured on a batch of the item that has stock left takes
// that batch; every other code, and then the quantity without codes, takes the batches in the
// order given. One code stands for one unit and is used once. The item fails when its codes
// outnumber its quantity, a code is given twice, or the batches do not hold the quantity (a
// code no batch could take is named). `piCi` is the candidate list of every item; the item's
// batches are decreased by what it took, and left as they were when it fails.
FenPeiJieGuo FenPei(const PinMu &pinMu, QList<RuKuMingXi> &piCi, const QList<ZhuiSuMaKuCun> &caiJi);

// What the window hands over for one bill line: the codes scanned into it and whether they are
// split packs.
struct HangSaoMa {
    qint64 SHOUFEI_MINGXIJILUSN = -1;
    QStringList ZHUISUMA;
    bool SHIFOUCHAILING = false;
};

enum class ShiBai { Wu, ShouFeiDan, KuCunBuZu, YiChuKu, ChuKuShiBai };

struct JieGuo {
    qint64 CHUKUDANJUHAO = -1; // the issue document, on success
    ShiBai shiBai = ShiBai::Wu;
    QString cuoWu;                       // the message to show on failure
    QMap<qint64, QString> kuCunFanKui;   // stock feedback per item (MLSN) after a failure
};

inline const QString YiChuKuWenBen =
    QStringLiteral("这个收费单的药材已经做了出库操作，不能重复发药出库,本次存盘失败!");
inline const QString BuCunZaiWenBen = QStringLiteral("你选择的收费单不存在,或这个收费单已经出库");
inline const QString ChuKuShiBaiWenBen = QStringLiteral("出库存盘失败,可能存在库存不足的项目!");

} // namespace SaoMaFaYao

// Dispenses a bill saved "仅收费不出库" in one transaction: claims the bill (the claim an extra
// issue of the bill takes too), merges its lines per item, allocates batches to the scanned codes
// and the rest, issues them on one document linked to the bill, and records every code against
// its issue line and its bill line. Everything commits together or nothing does; the refusal
// and the stock feedback are in `jieguo`.
bool ShouFeiDan_SaoMaFaYao(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                           const QList<SaoMaFaYao::HangSaoMa> &hangs, SaoMaFaYao::JieGuo &jieguo);
