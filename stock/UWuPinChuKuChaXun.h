#pragma once
// The reads of the issue windows, without a screen: the issue ledger (one row per issue line),
// the summary per item, the cancelled documents, and what the cancellation of a document asks
// and answers. Every filter value is a bound parameter; conditions come from this fixed list.

#include "core/Decimal.h"
#include "data/fb/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <memory>

class TMyDataModule;
namespace fb {
class Statement;
}

namespace TWuPinChuKuChaXun {

enum class JiYao { QuanBu, Shi, Fou };

// Issue documents dated within the whole days [from, to]; -1 / empty = all.
struct GuoLv {
    QDate from, to;
    qint64 mlsn = -1;
    QString daLeiBie;
    QString leiXing;
    JiYao jiYao = JiYao::QuanBu;
};

// The issue types of the type filter, after "(全部)".
const QStringList &ChuKuLeiXing();

// The ledger shows at most this many lines, the latest first.
constexpr int kShangXian = 20000;
// The ledger: one row per issue line, the latest issue time and document first, the lines of a
// document by line, at most kShangXian.
// The essential-drug filter tests the flag stored on the issue line.
fb::DataSet MingXi(TMyDataModule &dm, const GuoLv &g);
// Its statement, with the values it binds into `p`.
QString MingXiWenBen(const GuoLv &g, fb::Params &p);
// The same as an open cursor for a grid that streams its rows.
std::unique_ptr<fb::Statement> MingXiLieBiao(TMyDataModule &dm, const GuoLv &g);
// How many lines the ledger's conditions select in all, counted by the server.
qint64 MingXiShu(TMyDataModule &dm, const GuoLv &g);
// The note under the ledger from that count: the count, or that the range is to be narrowed.
QString MingXiTiShi(qint64 count);
// Issued quantity, amount and expected profit per item, by category then name. The essential-
// drug and category filters test the catalogue item as it is now.
fb::DataSet HuiZong(TMyDataModule &dm, const GuoLv &g);
// "共 %d 项 合计售价金额 %8.2f 元,利润%8.2f元" over the summary's rows.
QString HuiZongHeJi(const fb::DataSet &ds);

// Documents cancelled within the whole days [from, to], latest first; by one canceller (> 0).
fb::DataSet YiCheXiao(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 chexiaozhe);
// The operators not locked (USERSN, MC_A0 "name (id)  [department]"), by department then name.
fb::DataSet CheXiaoZhe(TMyDataModule &dm);

// What the operator confirms before a document is cancelled.
struct ZhaiYao {
    bool found = false;
    int hangShu = 0;
    QDateTime shiJian; // the latest issue time of its lines' header
    QString leiXing;
    Decimal jinE;      // Σ quantity × sale price
};
ZhaiYao DanJuZhaiYao(TMyDataModule &dm, qint64 chukudanjuhao);
QString CheXiaoQueRen(qint64 chukudanjuhao, const ZhaiYao &z);
extern const QString CheXiaoChengGong; // "出库单撤销成功,使用库存量已对应恢复"
extern const QString CheXiaoShiBai;    // "出库单撤销失败,库存保持不变"

} // namespace TWuPinChuKuChaXun
