#pragma once
// The reads of the charge-bill query window and of its correction log: the bill list, the line
// list and the three sums of the lines over a range of charge days, each with the conditions its
// tab offers; the bill list's totals summed by the database over the same conditions (not over
// the rows a grid happens to hold); the lines of one bill; and the logged header corrections.
// Every chosen value is a bound parameter; the statement text comes from this file only.

#include "core/Decimal.h"
#include "data/fb/DataSet.h"

#include <QDate>
#include <QString>
#include <memory>

namespace fb {
class Statement;
}

class TChaXunYuJu;
class TMyDataModule;

// The conditions of one run; a tab fills only those it shows, the rest stay "all".
struct TShouFeiDanJuTiaoJian {
    QDate from, to;          // whole charge days
    qint64 bingren = -1;     // payer
    qint64 shoufeiyuan = -1; // cashier
    qint64 yisheng = -1;     // ordering doctor
    qint64 mlsn = -1;        // catalogue item
    QString chuku;           // stock mode; empty: all
    QString fukuanA2;        // personal payment method; empty: all
    QString fukuanA1;        // outside payer's payment method; empty: all
    int jiYao = -1;          // essential drug: 1 yes, 0 no, -1 all
    int yiBao = -1;          // settled with medical insurance: 1 yes, 0 no, -1 all
};

class TShouFeiDanJuChaXun {
public:
    enum class Lei { DanJu, MingXi, MingXiHuiZong, DaLeiBieHuiZong, XiaoLeiBieHuiZong };
    // The bill and line lists show at most this many rows, the latest first for bills; the
    // totals still cover every bill of the conditions.
    static constexpr int kShangXian = 20000;

    // The statement over the lines.
    static QString JiChuWenBen(Lei lei);
    // The statement a run uses: the three sums read the lines' day sums when the conditions are
    // only the days and the item (the day sums keep no cashier, doctor, flag or settlement).
    static QString JiChuWenBen(Lei lei, const TShouFeiDanJuTiaoJian &t);
    static bool CongRiHuiZong(Lei lei, const TShouFeiDanJuTiaoJian &t);
    // Starts `q` again from its base text and adds the conditions `lei` offers, in the
    // window's order, and the date pair.
    static void GouZao(TChaXunYuJu &q, Lei lei, const TShouFeiDanJuTiaoJian &t);
    // GouZao, then the order and cap of the bill and line lists.
    static void GouZaoLieBiao(TChaXunYuJu &q, Lei lei, const TShouFeiDanJuTiaoJian &t);
    // The result of one tab, in its order: bills and lines newest first (lines by line number
    // within their bill). The bill and line lists carry BINGRENSN_XS, the patient number or
    // "--" for a sale without a patient.
    static fb::DataSet ChaXun(TMyDataModule &dm, Lei lei, const TShouFeiDanJuTiaoJian &t);
    // The same statement prepared for a grid that streams it.
    static std::unique_ptr<fb::Statement> LieBiao(TMyDataModule &dm, Lei lei, const TShouFeiDanJuTiaoJian &t);
    // How many lines the line list's conditions select, and the line tab's summary of it.
    static qint64 MingXiShu(TMyDataModule &dm, const TShouFeiDanJuTiaoJian &t);
    static QString MingXiShuWenBen(qint64 n);

    struct HeJi {
        qint64 zhangShu = 0;
        Decimal yhje, zje, a1k2, a2k2, qianFei;
    };
    // The totals of every bill the bill list's conditions select.
    static HeJi ZongJi(TMyDataModule &dm, const TShouFeiDanJuTiaoJian &t);
    static QString ZongJiWenBen(const HeJi &h);

    // The lines of one bill, by line number.
    static fb::DataSet DanJuMingXi(TMyDataModule &dm, qint64 shoufeidanjuhao);

    // Logged corrections of whole days [from, to] of one corrector (-1: all), oldest first.
    static QString JiuCuoJiChuWenBen();
    static fb::DataSet JiuCuoJiLu(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 caozuoyuan);
};
