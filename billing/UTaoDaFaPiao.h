#pragma once
// Invoice overprint: a saved charge bill drawn at fixed millimetre positions straight onto the
// province's pre-printed machine invoice (机打发票), without a report template. Which form and
// how the print is adjusted to the printer are settings of this workstation (local settings
// 400-410, 420-422), chosen in the style window (UJiDaFaPiaoTaoDaGeShiFrm.h).
//
// Entry for the charging window and the bill query:
//   TaoDaFaPiao(usd, shoufeidanjuhao);   // true when printed; every refusal is told
//
// The work is split so that tests can check positions without a printer:
//   TaoDaFaPiaoShuJu  the bill as the forms print it (read once);
//   TaoDaFaPiaoBuJu   the layout compiler: style + settings + bill + resolution -> sheets of
//                     texts at device pixels; rows beyond the form's row area go onto a
//                     continuation sheet, never off the paper;
//   TaoDaFaPiaoHuiZhi the painter back end on a QPrinter.

#include "core/Decimal.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QString>

class QPainter;
class QPrinter;
class TIniCfgDataModule;
class TMyDataModule;
class TmyUserSecurityData;

// One invoice style.
struct _TaoDaFaPiaoYangShi {
    QString fapiao_yangshi; // GUID, stored in key 400
    QString mingcheng;
    QString fapiaodaima;    // invoice code of the form, empty when none is fixed
    int kuandu = 0;         // form width, mm
    int gaodu = 0;          // form height, mm
    bool shifoukeyong = true;
    QString beizhuxinxi;
};

// The seven styles in their fixed order; the first is the placeholder for "no style".
const QList<_TaoDaFaPiaoYangShi> &TaoDaFaPiaoYangShiLieBiao();
extern const QString TaoDaFaPiaoKongYangShi; // the placeholder's GUID
// The style of a GUID, null when it is none of the list.
const _TaoDaFaPiaoYangShi *TaoDaFaPiaoYangShi(const QString &guid);

// Local settings keys of the overprint.
namespace TaoDaFaPiaoJian {
constexpr int YangShi = 400;       // style GUID
constexpr int SheZhiZhiZhang = 401; // 1 = set the paper size to the form's
constexpr int ZhiKuan = 402;       // paper width, mm
constexpr int ZhiGao = 403;        // paper height, mm
constexpr int PianYiX = 404;       // horizontal shift, mm (negative = left)
constexpr int PianYiY = 405;       // vertical shift, mm (negative = up)
constexpr int FenBianLvX = 406;    // printer resolution to request, dpi
constexpr int FenBianLvY = 407;
constexpr int ZiGao = 408;         // text height, mm (float)
constexpr int CuTi = 409;          // 1 = bold
constexpr int YanSe = 410;         // text colour, ARGB
constexpr int HangJu = 420;        // distance between two rows of the item list, mm
constexpr int SuoFangX = 421;      // horizontal scale of all distances, percent (float)
constexpr int SuoFangY = 422;      // vertical scale, percent (float)
} // namespace TaoDaFaPiaoJian

// The layout settings, as read from the local settings (an absent key reads as 0).
struct _TaoDaFaPiaoCanShu {
    int zhiKuan = 0;
    int zhiGao = 0;
    bool sheZhiZhiZhang = false;
    int pianYiX = 0;
    int pianYiY = 0;
    double ziGao = 0;
    bool cuTi = false;
    QRgb yanSe = 0xFF000000u; // alpha always FF
    int hangJu = 0;
    int fenBianLvX = 0;
    int fenBianLvY = 0;
    double suoFangX = 0;
    double suoFangY = 0;

    static _TaoDaFaPiaoCanShu Du(TIniCfgDataModule &ini);
    // Trunc(value x scale / 100), the position in mm of a shifted distance.
    int SuoFangX(int value) const;
    int SuoFangY(int value) const;
};

// The bill as the invoice forms print it.
struct TaoDaFaPiaoShuJu {
    qint64 shouFeiDanJuHao = -1;
    QString jiGouMingCheng;
    QString xm, xb, fuKuanA1, cardSbk, shouFeiYuan;
    qint64 bingRenSN = -1;
    QDateTime shouFeiShiJian; // invalid when the bill has none: printed empty
    Decimal zje;              // bill total: outside payer's plus patient's payable share
    // amount per main category ("西药", "成药", …); a category the bill lacks is absent
    QList<QPair<QString, Decimal>> leiBie;
    struct Hang {
        QString mc, gg, dw;
        qint64 sl = 0;
        Decimal xj; // quantity x charged price
    };
    QList<Hang> hang; // in line order

    Decimal LeiBieJinE(const QString &lb) const;
    // False when there is no such bill.
    static bool Du(TMyDataModule &dm, qint64 shoufeidanjuhao, TaoDaFaPiaoShuJu &out);
};

// One text of a sheet: its position in mm from the form's corner after shift and scale, and in
// device pixels at the resolution the layout was made for.
struct TaoDaWenBen {
    QString text;
    int xMM = 0;
    int yMM = 0;
    QPoint px;
    bool operator==(const TaoDaWenBen &o) const
    {
        return text == o.text && xMM == o.xMM && yMM == o.yMM && px == o.px;
    }
};
using TaoDaZhang = QList<TaoDaWenBen>; // one sheet

// The sheets of a bill in a style; empty for the placeholder or an unknown GUID. Rows that do
// not fit between the style's first row and its row-area bottom continue on another sheet,
// which repeats the form's other items.
QList<TaoDaZhang> TaoDaFaPiaoBuJu(const QString &guid, const TaoDaFaPiaoShuJu &bill, const _TaoDaFaPiaoCanShu &cs,
                                  const QPoint &dpi);
// How many item rows one sheet of the style holds at the given line distance.
int TaoDaFaPiaoMeiZhangHangShu(const QString &guid, int hangJu);

// Direct printing helpers.
namespace TaoDaFaPiaoHuiZhi {
// Millimetres to device pixels, cut toward zero (30 mm at 300 dpi is pixel 354).
int _MMToPixel(const QPoint &dpi, int mm, bool bWidth);
// A text height in mm as a pixel size at the vertical resolution (at least 1 pixel).
int _CalcFontSize(const QPoint &dpi, double mmHeight);
void _TextOut(QPainter &painter, const QPoint &px, const QString &text);
// A paper of the given size fed by hand; A4 landscape when either size is 0.
bool _SetPaperSize(QPrinter &printer, int mmWidth, int mmHeight);
// The resolution in use (0 x 0 when the printer reports none).
QPoint _GetPrinterPixels(const QPrinter &printer);
} // namespace TaoDaFaPiaoHuiZhi

// Prints the bill on `printer` with the workstation's settings (no printer dialog). False, after
// telling why, when no style is chosen, the printer gives no resolution or printing fails;
// false without a message when there is no such bill.
bool TaoDaFaPiao(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao, QPrinter &printer);
// The same on the default printer, after the printer dialog when the workstation asks for it
// (cancelled: false, nothing printed).
bool TaoDaFaPiao(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao);
