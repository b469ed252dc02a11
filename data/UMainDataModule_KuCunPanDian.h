#pragma once
// Stock-take: the save of one counted document (gains booked as receipts, losses as issues,
// trace codes replaced) and the cancellation of one saved line. Kept in a header of its own (and
// not in UMainDataModule.h) because only the stock-take windows call it.

#include "core/Decimal.h"
#include "core/UmyUserSecurityData.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TMyDataModule;

// One counted batch of a stock-take document.
struct _KuCunPanDianMingXiRec {
    qint64 MINGXIJILUSN = -1; // line id, drawn from SEQ_KB02 when the line is made
    qint64 MLSN = -1;
    QString MC, GG, DW, LB_3MDLB, JX, SCDWDZ, YBLB;
    bool YPSFJY = false;
    Decimal DJ_JJ, DJ_SJ;     // the batch's prices
    qint64 SL_ZHANGMIAN = 0;  // the batch's remaining quantity when the line was made
    qint64 SL_SHIJI = 0;      // counted
    qint64 SL_ZONGKUCUN = 0;  // the item's total stock when the line was made
    QString YINGKUILEIXING;   // "盘盈", "盘亏" or "相符"
    QString BEIZHUXINXI, YINGKUIYUANYIN;
    qint64 RUKU_MINGXIJILUSN = -1; // the counted batch
    qint64 RUKU_GONGHUOSHANGSN = -1;
    QString CHANPINPIHAO;
    QDate SHENGCHANRIQI, YOUXIAORIQI;
    // the batch's codes not yet issued when the line was made, and the codes as counted, in the
    // trace-code list encoding, with their counts
    QString ZHUISUMA_BASE64_Before, ZHUISUMA_BASE64_After;
    int ZHUISUMA_SL_Before = 0, ZHUISUMA_SL_After = 0;

    qint64 YINGKUISHULIANG() const { return SL_SHIJI - SL_ZHANGMIAN; }
};

namespace kucunpandian {

extern const QString PanYing;  // "盘盈"
extern const QString PanKui;   // "盘亏"
extern const QString XiangFu;  // "相符"
extern const QString PanYingRuKuLeiXing; // the receipt type of a gain
extern const QString PanKuiChuKuLeiXing; // the issue type of a loss
// The supplier every gain receipt is booked on; the database keeps it as a system row.
constexpr qint64 PanYingGongHuoShangSN = 510100009;

// "盘亏" below the book, "盘盈" above it, "相符" when equal.
QString YingKuiLeiXing(qint64 zhangmian, qint64 shiji);

// What the save does for one line, given the batch's remaining quantity read at save time
// (-1 when the batch no longer exists).
struct JiHua {
    QString juJue;            // non-empty: the save refuses with this text, nothing is booked
    QString leiXing;          // what is booked: 盘盈, 盘亏 or 相符
    qint64 zhangMian = 0;     // book and count stored with the line
    qint64 shiJi = 0;
    qint64 shuLiang = 0;      // received by the gain or issued by the loss
    QStringList xinPiCiMa;    // codes registered on the gain's new batch
    bool tiHuanMa = false;    // the counted batch's codes not yet issued become piCiMa
    QStringList piCiMa;
    QStringList pandianMa;    // the codes recorded as counted with the line
};
// A "相符" line confirms the book: a movement since the line was made (an issue at the counter)
// is real and nothing is booked. A gain or loss was counted against the book the line holds; when
// that book has moved since, the difference is no longer known and the save refuses, naming the
// item, so the count is entered again.
JiHua GuiHua(const _KuCunPanDianMingXiRec &h, qint64 dangQianZhangMian);

// Why saved line `mingxijilusn` may not be cancelled now (right 10420, the day limit counted
// on the server's clock, a line that is gone); empty when it may. Throws on a database error.
QString CheXiaoJuJueYuanYin(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 mingxijilusn);

} // namespace kucunpandian

// Saves one stock-take document in one transaction: header, lines and counted codes; each gain
// received as a new batch on the stock-take supplier, each loss issued from the counted batch,
// the counted batches' trace codes replaced where the count changed them. The batches' book
// figures are read again under the items' locks (see kucunpandian::GuiHua). `progress` (may be
// empty) is called after each line with the lines done; false from it cancels the save. Returns
// the document number, or -1 with `error` set; nothing of a failed save remains.
qint64 KuCunPanDian_CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &beizhuxinxi,
                           const QList<_KuCunPanDianMingXiRec> &hangs, QString &error,
                           const std::function<bool(int done)> &progress = {});

// Cancels one saved line: a gain's receipt batch is deleted with its codes (refused once
// anything was issued from it), a loss's issue is revoked, then the line, its counted codes, and
// the header with its last line, go. One transaction; false with `error` set changes nothing.
bool KuCunPanDian_CheXiaoMingXi(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 mingxijilusn,
                                QString &error);
