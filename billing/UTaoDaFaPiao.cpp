/*
 * Prints a charged bill onto preprinted invoice forms by placing texts at fixed positions.
 * TaoDaFaPiao has zhunBei load the bill, the settings and the chosen form; daYin then sets up the
 * printer, reads its resolution and has TaoDaFaPiaoBuJu lay out the sheets before painting them.
 * The layout is plain calculation: form positions in millimetres are shifted, scaled and turned
 * into pixels without touching the printer. A form is known by its key, which selects its list
 * entry, its row area and its head, and these must agree.
 */
#include "UTaoDaFaPiao.h"

#include "core/UIniCfgDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "printing/UFrame_PRN.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <climits>
#include <cmath>

// Stands for no form chosen. It has an entry in the style list, so a lookup finds it and zhunBei
// has to refuse it separately.
const QString TaoDaFaPiaoKongYangShi = QStringLiteral("{9E91A9E4-1BB8-4F95-9058-2ABBAB51D7B2}");

namespace {

// A form key has to be known to the style list, to hangQuYu and to the choice of head in
// TaoDaFaPiaoBuJu. A key missing from hangQuYu gives no sheets; one known there but without its
// own branch in the layout falls through to huangShanTou.
const QString kHuangShan = QStringLiteral("{21C4F89D-9CE5-4BA0-8E81-DD6E3994901F}");
const QString kGuiZhou = QStringLiteral("{D7AB7B56-DB56-4466-A54F-3CB5D83F780C}");
const QString kHeBei = QStringLiteral("{BF383053-F76B-4659-8B88-02F81EC75252}");
const QString kLiaoNing = QStringLiteral("{CFC3E053-C908-409D-8B33-C3A117064A99}");
const QString kJiangSu = QStringLiteral("{28AAD250-FF5D-401F-B6B5-0DF11F186B68}");
const QString kHuNan = QStringLiteral("{819E277C-76DB-40DF-8AFE-38094E308A6C}");

struct Dian {
    int x, y;
};

// The four forms laid out alike: head, footer and three row columns.
struct GeShi {
    // The layouts below are filled by position, so adding or moving a field here means changing
    // all four.
    Dian jiGou, danJuHao, xm, xb, fuKuanA1, cardSbk, riQi, shouFeiYuan, zje, daXie;
    int hangY;                   // first row
    int hangMcX, hangSlX, hangXjX; // row columns
    int hangDiY;                 // rows end above this line: the footer starts there
};

// Null means the form is not one of these four, and callers branch on that. The layouts are
// static, so the pointer stays valid.
const GeShi *siShengGeShi(const QString &guid)
{
    // Reads as ten points, then first row 37, columns 10, 55 and 67, and row bottom 105. In all
    // four layouts the bottom equals the height at which the total is printed.
    static const GeShi guiZhou{{30, 115}, {25, 20},  {15, 25},  {55, 25}, {70, 25}, {140, 25}, {130, 115},
                               {90, 115}, {102, 105}, {25, 105}, 37,      10,       55,        67,         105};
    static const GeShi heBei{{55, 115},  {135, 20}, {30, 25}, {65, 25}, {95, 25}, {150, 25}, {160, 115},
                             {120, 115}, {110, 90}, {40, 90}, 30,       25,       65,        80,         90};
    static const GeShi liaoNing{{45, 113},  {35, 20},   {30, 25}, {65, 25}, {80, 25}, {150, 25}, {140, 113},
                                {105, 113}, {130, 100}, {35, 100}, 35,      25,       60,        80,         100};
    static const GeShi jiangSu{{45, 115},  {40, 26},   {30, 30}, {65, 30}, {85, 30}, {150, 30}, {145, 115},
                               {100, 115}, {130, 105}, {35, 105}, 40,      25,       75,        80,         105};
    if (guid == kGuiZhou)
        return &guiZhou;
    if (guid == kHeBei)
        return &heBei;
    if (guid == kLiaoNing)
        return &liaoNing;
    if (guid == kJiangSu)
        return &jiangSu;
    return nullptr;
}

// First row and row-area bottom of a style (mm from the form's top).
bool hangQuYu(const QString &guid, int &first, int &bottom)
{
    if (const GeShi *g = siShengGeShi(guid)) {
        first = g->hangY;
        bottom = g->hangDiY;
        return true;
    }
    if (guid == kHuangShan) {
        first = 24;
        bottom = 104; // the right-hand total
        return true;
    }
    if (guid == kHuNan) {
        first = 38;
        bottom = 70; // the total
        return true;
    }
    // For an unknown form first and bottom are left as they were, so callers must test the result
    // before using them.
    return false;
}

QString jinE(const Decimal &d)
{
    return d.toString(2);
}

QString riQi(const QDateTime &t, const char *format)
{
    return t.isValid() ? t.toString(QLatin1String(format)) : QString();
}

// Builds the sheets: every item at its form position, shifted, scaled and turned into pixels.
class ZhangBuilder {
public:
    // Keeps a reference to the settings, so they must outlive the builder; the resolution is
    // copied.
    ZhangBuilder(const _TaoDaFaPiaoCanShu &cs, const QPoint &dpi) : m_cs(cs), m_dpi(dpi) {}
    void add(TaoDaZhang &zhang, const QString &text, int x, int y) const
    {
        if (text.isEmpty())
            return;
        TaoDaWenBen w;
        w.text = text;
        // The shift is added before scaling and is scaled with the position. With a shift of 2, x
        // = 30 and 110 percent, 32 becomes 35.2 and is cut to 35 mm; at 300 dpi that is pixel 413.
        // Positions are whole millimetres, so a small change of scale may leave some items where
        // they were.
        w.xMM = m_cs.SuoFangX(m_cs.pianYiX + x);
        w.yMM = m_cs.SuoFangY(m_cs.pianYiY + y);
        w.px = QPoint(TaoDaFaPiaoHuiZhi::_MMToPixel(m_dpi, w.xMM, true),
                      TaoDaFaPiaoHuiZhi::_MMToPixel(m_dpi, w.yMM, false));
        zhang << w;
    }
    void add(TaoDaZhang &zhang, const QString &text, Dian d) const { add(zhang, text, d.x, d.y); }

private:
    const _TaoDaFaPiaoCanShu &m_cs;
    QPoint m_dpi;
};

// Runs for each sheet, so the amounts printed here are those of the whole bill, not of the rows on
// that sheet. Details the bill lacks are empty texts, which the builder drops.
void siShengTou(const GeShi &g, const QString &guid, const TaoDaFaPiaoShuJu &b, const ZhangBuilder &z, TaoDaZhang &s)
{
    z.add(s, b.jiGouMingCheng, g.jiGou);
    z.add(s, QString::number(b.shouFeiDanJuHao), g.danJuHao);
    z.add(s, b.xm, g.xm);
    z.add(s, b.xb, g.xb);
    z.add(s, b.fuKuanA1, g.fuKuanA1);
    z.add(s, b.cardSbk, g.cardSbk);
    z.add(s, riQi(b.shouFeiShiJian, "yyyy  MM  dd"), g.riQi);
    z.add(s, b.shouFeiYuan, g.shouFeiYuan);
    z.add(s, jinE(b.zje), g.zje);
    z.add(s, TzqkFunPack_Text::MoneySmallToBig(b.zje), g.daXie);
    if (guid != kJiangSu)
        return;
    // the three counterfoils on the right
    static const int ys[3][6] = {{12, 16, 24, 28, 35, 40}, {55, 60, 64, 67, 73, 82}, {102, 105, 107, 110, 115, 120}};
    // Each row of ys holds the heights of one counterfoil in the order of the calls below: name,
    // patient number, fee text, amount, date, cashier.
    for (const auto &y : ys) {
        z.add(s, b.xm, 210, y[0]);
        z.add(s, b.bingRenSN >= 0 ? QString::number(b.bingRenSN) : QString(), 215, y[1]);
        z.add(s, QStringLiteral("门诊费"), 210, y[2]);
        z.add(s, jinE(b.zje), 210, y[3]);
        z.add(s, riQi(b.shouFeiShiJian, "yyyy-MM-dd"), 210, y[4]);
        z.add(s, b.shouFeiYuan, 210, y[5]);
    }
}

void huangShanTou(const TaoDaFaPiaoShuJu &b, const ZhangBuilder &z, TaoDaZhang &s)
{
    z.add(s, b.xm, 25, 24);
    z.add(s, riQi(b.shouFeiShiJian, "yyyy-MM-dd"), 60, 24);
    z.add(s, b.shouFeiYuan, 30, 104);
    z.add(s, jinE(b.zje), 70, 94);
    z.add(s, jinE(b.zje), 105, 104);
    z.add(s, TzqkFunPack_Text::MoneySmallToBig(b.zje), 35, 99);
    struct LeiBie {
        const char *lb;
        Dian at;
    };
    static const LeiBie leiBie[] = {{"西药", {35, 39}}, {"诊疗", {70, 39}}, {"成药", {35, 46}}, {"草药", {35, 53}},
                                    {"卫材", {35, 69}}, {"检验", {35, 76}}, {"检查", {35, 88}}};
    // Starts at the bill total and loses each category that has its own place. With a total of
    // 100, 西药 60 and 诊疗 25, those two are printed and 15 remain for the shared place below. A
    // difference between the bill total and the sum of its lines ends up in this remainder too.
    Decimal rest = b.zje;
    for (const LeiBie &l : leiBie) {
        const Decimal v = b.LeiBieJinE(QString::fromUtf8(l.lb));
        rest -= v;
        if (v > Decimal())
            z.add(s, jinE(v), l.at);
    }
    // registration, services, others and any other category print only inside the rest
    if (rest > Decimal())
        z.add(s, jinE(rest), 70, 58);
}

void huNanTou(const TaoDaFaPiaoShuJu &b, const ZhangBuilder &z, TaoDaZhang &s)
{
    z.add(s, b.jiGouMingCheng, 20, 20);
    z.add(s, QString::number(b.shouFeiDanJuHao), 75, 30);
    z.add(s, b.xm, 30, 30);
    z.add(s, riQi(b.shouFeiShiJian, "yyyy  MM  dd"), 23, 83);
    z.add(s, b.shouFeiYuan, 70, 83);
    z.add(s, jinE(b.zje), 40, 70);
    z.add(s, TzqkFunPack_Text::MoneySmallToBig(b.zje), 40, 76);
}

} // namespace

// Built on first use and kept for the life of the program, so the pointers TaoDaFaPiaoYangShi
// returns into it stay valid.
const QList<_TaoDaFaPiaoYangShi> &TaoDaFaPiaoYangShiLieBiao()
{
    static const QList<_TaoDaFaPiaoYangShi> list{
        {TaoDaFaPiaoKongYangShi, QStringLiteral("1无门诊发票套打格式"), QStringLiteral("0000"), 100, 90, true,
         QStringLiteral("请选择一个你诊疗机构本地对应的门诊机打发票样式")},
        {kHuangShan, QStringLiteral("安徽黄山市门诊医药费收费发票"), QStringLiteral("134102062202"), 202, 115, true,
         QStringLiteral("黄山市医疗卫生单位门诊医药费收费发票")},
        {kGuiZhou, QStringLiteral("贵州省医疗门诊收费票据"), QString(), 190, 128, true,
         QStringLiteral("贵州省医疗门诊收费票据")},
        {kHeBei, QStringLiteral("河北省医疗门诊收费票据"), QString(), 210, 125, true,
         QStringLiteral("河北省医疗门诊收费票据")},
        {kLiaoNing, QStringLiteral("辽宁省医疗门诊收费票据"), QString(), 210, 125, true,
         QStringLiteral("辽宁省医疗门诊收费票据")},
        {kJiangSu, QStringLiteral("江苏省医疗门诊收费票据(右侧3张付联)"), QString(), 240, 125, true,
         QStringLiteral("江苏省医疗门诊收费票据")},
        {kHuNan, QStringLiteral("湖南通用机打发票(医疗门诊)"), QStringLiteral("143001913250"), 120, 93, true,
         QStringLiteral("湖南通用机打发票(医疗门诊)")},
    };
    return list;
}

const _TaoDaFaPiaoYangShi *TaoDaFaPiaoYangShi(const QString &guid)
{
    for (const _TaoDaFaPiaoYangShi &y : TaoDaFaPiaoYangShiLieBiao())
        if (y.fapiao_yangshi == guid)
            return &y;
    return nullptr;
}

_TaoDaFaPiaoCanShu _TaoDaFaPiaoCanShu::Du(TIniCfgDataModule &ini)
{
    namespace K = TaoDaFaPiaoJian;
    auto i = [&ini](int key) { return ini.ReadParamEntryInteger(key).asInteger(); };
    auto d = [&ini](int key) { return ini.ReadParamEntryDouble(key).asDouble(); };
    _TaoDaFaPiaoCanShu cs;
    cs.zhiKuan = i(K::ZhiKuan);
    cs.zhiGao = i(K::ZhiGao);
    cs.sheZhiZhiZhang = i(K::SheZhiZhiZhang) == 1;
    cs.pianYiX = i(K::PianYiX);
    cs.pianYiY = i(K::PianYiY);
    cs.ziGao = d(K::ZiGao);
    cs.cuTi = i(K::CuTi) == 1;
    // The alpha bits are forced on because daYin builds the pen with fromRgba: a stored 0 would
    // otherwise be fully transparent, not black.
    cs.yanSe = QRgb(quint32(i(K::YanSe)) | 0xFF000000u);
    cs.hangJu = i(K::HangJu);
    cs.fenBianLvX = i(K::FenBianLvX);
    cs.fenBianLvY = i(K::FenBianLvY);
    cs.suoFangX = d(K::SuoFangX);
    cs.suoFangY = d(K::SuoFangY);
    return cs;
}

int _TaoDaFaPiaoCanShu::SuoFangX(int value) const
{
    // suoFangX is a percentage, 100 leaving the value as it is. The fraction is cut toward zero:
    // 35 at 95 percent is 33.25 and gives 33, and -35 gives -33.
    return int(std::trunc(value * suoFangX / 100.0));
}

int _TaoDaFaPiaoCanShu::SuoFangY(int value) const
{
    return int(std::trunc(value * suoFangY / 100.0));
}

// Gives zero for a category the bill does not have, so callers can subtract the result unchecked.
// The comparison is exact, which works because Du trims the names in its statement.
Decimal TaoDaFaPiaoShuJu::LeiBieJinE(const QString &lb) const
{
    for (const auto &p : leiBie)
        if (p.first == lb)
            return p.second;
    return Decimal();
}

// Builds the bill in a local copy and assigns it at the end, so out is unchanged when the bill
// does not exist or a query throws.
bool TaoDaFaPiaoShuJu::Du(TMyDataModule &dm, qint64 shoufeidanjuhao, TaoDaFaPiaoShuJu &out)
{
    const fb::Params key{{"SHOUFEIDANJUHAO", shoufeidanjuhao}};
    // The left joins keep a bill whose patient or cashier record is missing; those texts are then
    // empty. Each part of the total has its own COALESCE because one null part would make the
    // whole sum null.
    const fb::DataSet head = dataaccess::query(dm,
        QStringLiteral("SELECT A.XM, A.XB, A.SHOUFEISHIJIAN, A.BINGRENSN, A.FUKUAN_A1, "
                       "COALESCE(A.XJ_A1K2, 0) + COALESCE(A.XJ_A2K2, 0) AS ZJE, B.CARD_SBK, "
                       "E.USERNAME AS SHOUFEIYUANMINGCHENG FROM G_AE23_A1 A LEFT JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001 "
                       "LEFT JOIN G_AE01_A1 E ON A.SHOUFEIYUANSN = E.USERSN WHERE A.SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
        key);
    if (head.isEmpty())
        return false;
    TaoDaFaPiaoShuJu b;
    auto text = [&head](const char *name) { return head.value(0, QLatin1String(name)).toString().trimmed(); };
    b.shouFeiDanJuHao = shoufeidanjuhao;
    b.jiGouMingCheng = dataaccess::lookupSingleton(dm,
                             QStringLiteral("SELECT FIRST 1 JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN"),
                             QStringLiteral("VARCHAR"))
                           .asString()
                           .trimmed();
    b.xm = text("XM");
    b.xb = text("XB");
    b.fuKuanA1 = text("FUKUAN_A1");
    b.cardSbk = text("CARD_SBK");
    b.shouFeiYuan = text("SHOUFEIYUANMINGCHENG");
    // -1 marks a bill without a patient number; siShengTou then leaves that place on the
    // counterfoils blank.
    b.bingRenSN = head.value(0, "BINGRENSN").isValid() ? head.value(0, "BINGRENSN").toLongLong() : -1;
    b.shouFeiShiJian = head.value(0, "SHOUFEISHIJIAN").toDateTime();
    b.zje = head.tvalue(0, "ZJE").asDecimal();

    // lines whose catalogue item is gone form a category with an empty name
    const fb::DataSet lb = dataaccess::query(dm,
        QStringLiteral("SELECT COALESCE(TRIM(B.LB_3MDLB), '') AS LB_3MDLB, COALESCE(SUM(A.SL * A.DJ_K2), 0) AS XJ "
                       "FROM G_AE23_A2 A LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN "
                       "WHERE A.SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO GROUP BY 1 ORDER BY 1"),
        key);
    for (int r = 0; r < lb.rowCount(); ++r)
        b.leiBie.append({lb.value(r, "LB_3MDLB").toString(), lb.tvalue(r, "XJ").asDecimal()});

    const fb::DataSet lines = dataaccess::query(dm,
        QStringLiteral("SELECT A.MC, A.GG, A.DW, A.SL, A.SL * A.DJ_K2 AS XJ_K2 FROM G_AE23_A2 A "
                       "WHERE A.SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO ORDER BY A.MINGXIJILUSN"),
        key);
    for (int r = 0; r < lines.rowCount(); ++r) {
        Hang h;
        h.mc = lines.value(r, "MC").toString().trimmed();
        h.gg = lines.value(r, "GG").toString().trimmed();
        h.dw = lines.value(r, "DW").toString().trimmed();
        h.sl = lines.value(r, "SL").toLongLong();
        h.xj = lines.tvalue(r, "XJ_K2").asDecimal();
        b.hang << h;
    }
    out = b;
    return true;
}

// Counts how many row distances fit between the first row and the bottom. With an area from 37 to
// 105 and 5 mm spacing, 68 / 5 gives 13 rows, the last at 97. Zero is returned only for an unknown
// form.
int TaoDaFaPiaoMeiZhangHangShu(const QString &guid, int hangJu)
{
    int first = 0, bottom = 0;
    if (!hangQuYu(guid, first, bottom))
        return 0;
    // without a line distance every row would print on the first one: no sheet limit then
    if (hangJu <= 0)
        return INT_MAX;
    // At least one row, even if the spacing exceeds the area, because TaoDaFaPiaoBuJu divides by
    // this count.
    return qMax(1, (bottom - first) / hangJu);
}

QList<TaoDaZhang> TaoDaFaPiaoBuJu(const QString &guid, const TaoDaFaPiaoShuJu &bill, const _TaoDaFaPiaoCanShu &cs,
                                  const QPoint &dpi)
{
    int first = 0, bottom = 0;
    if (!hangQuYu(guid, first, bottom))
        return {};
    const ZhangBuilder z(cs, dpi);
    const GeShi *g = siShengGeShi(guid);
    const bool huNan = guid == kHuNan;
    const int rows = huNan ? int(bill.leiBie.size()) : int(bill.hang.size());
    const int perSheet = TaoDaFaPiaoMeiZhangHangShu(guid, cs.hangJu);
    // Rounds up: at 13 rows a sheet, 13 rows need one sheet and 14 give 13 / 13 + 1 = 2. A bill
    // without rows still gets one sheet, with the head alone.
    const int sheets = rows <= perSheet ? 1 : (rows - 1) / perSheet + 1;

    QList<TaoDaZhang> out;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        TaoDaZhang s;
        // a continuation sheet is a full copy of the form with the next rows
        if (g)
            siShengTou(*g, guid, bill, z, s);
        else if (huNan)
            huNanTou(bill, z, s);
        else
            huangShanTou(bill, z, s);
        // With the unlimited count INT_MAX there is only sheet 0, so from + perSheet does not
        // overflow.
        const int from = sheet * perSheet;
        const int to = qMin(rows, from + perSheet);
        for (int r = from; r < to; ++r) {
            const int y = first + (r - from) * cs.hangJu;
            if (huNan) {
                z.add(s, bill.leiBie[r].first, 25, y);
                z.add(s, jinE(bill.leiBie[r].second), 60, y);
                continue;
            }
            const TaoDaFaPiaoShuJu::Hang &h = bill.hang[r];
            const QString item = h.mc + QLatin1Char('[') + h.gg + QLatin1Char(']');
            if (g) {
                z.add(s, item, g->hangMcX, y);
                z.add(s, QString::number(h.sl), g->hangSlX, y);
                z.add(s, jinE(h.xj), g->hangXjX, y);
            } else {
                z.add(s, item, 100, y);
                z.add(s, QString::number(h.sl) + QLatin1Char('(') + h.dw + QLatin1Char(')'), 140, y);
                z.add(s, jinE(h.xj), 170, y);
            }
        }
        out << s;
    }
    return out;
}

// ---------------------------------------------------------------- the painter back end

int TaoDaFaPiaoHuiZhi::_MMToPixel(const QPoint &dpi, int mm, bool bWidth)
{
    return int(std::trunc(mm / 25.4 * (bWidth ? dpi.x() : dpi.y())));
}

int TaoDaFaPiaoHuiZhi::_CalcFontSize(const QPoint &dpi, double mmHeight)
{
    // Rounded, and at least 1 because a font's pixel size must be positive. A height of 3.5 mm at
    // 600 dpi is 82.7 and gives 83.
    return qMax(1, int(std::lround(mmHeight / 25.4 * dpi.y())));
}

void TaoDaFaPiaoHuiZhi::_TextOut(QPainter &painter, const QPoint &px, const QString &text)
{
    // The box is measured with the painter's current font, so the font must be set first. It is as
    // wide as the text, so long text is neither wrapped nor cut and can run into the next column.
    const QFontMetrics fm(painter.font());
    const QRect r(px, QSize(fm.horizontalAdvance(text) + 1, fm.height()));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// Both sides must be non-zero to define a custom size; if either is 0 the page becomes A4
// landscape. ExactMatch stops Qt from replacing a custom size with a standard one close to it.
bool TaoDaFaPiaoHuiZhi::_SetPaperSize(QPrinter &printer, int mmWidth, int mmHeight)
{
    bool ok;
    if (mmWidth != 0 && mmHeight != 0)
        ok = printer.setPageSize(QPageSize(QSizeF(mmWidth, mmHeight), QPageSize::Millimeter,
                                           QStringLiteral("机打发票"), QPageSize::ExactMatch));
    else
        ok = printer.setPageSize(QPageSize(QPageSize::A4)) && printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPaperSource(QPrinter::Manual);
    return ok;
}

QPoint TaoDaFaPiaoHuiZhi::_GetPrinterPixels(const QPrinter &printer)
{
    return QPoint(printer.logicalDpiX(), printer.logicalDpiY());
}

namespace {

// The bill, the settings and the chosen style; false when there is nothing to print (told
// when the cause is the person's to mend).
bool zhunBei(qint64 shoufeidanjuhao, TaoDaFaPiaoShuJu &bill, _TaoDaFaPiaoCanShu &cs, QString &guid)
{
    if (!TaoDaFaPiaoShuJu::Du(*MyDataModule(), shoufeidanjuhao, bill))
        return false;
    if (IniCfgDataModule) {
        cs = _TaoDaFaPiaoCanShu::Du(*IniCfgDataModule);
        guid = IniCfgDataModule->ReadParamEntryString(TaoDaFaPiaoJian::YangShi).asString().trimmed();
    }
    if (guid.isEmpty() || guid == TaoDaFaPiaoKongYangShi) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("请先在机打发票套打设置里面选择个一个发票格式，然后才能套打发票"));
        return false;
    }
    // A key that is stored but not in the style list ends here without a message.
    return TaoDaFaPiaoYangShi(guid) != nullptr;
}

bool daYin(QPrinter &printer, const TaoDaFaPiaoShuJu &bill, const _TaoDaFaPiaoCanShu &cs, const QString &guid)
{
    using namespace TaoDaFaPiaoHuiZhi;
    // Has to come before the dpi is read, since the layout turns millimetres into pixels with that
    // figure.
    if (cs.fenBianLvX > 0)
        printer.setResolution(cs.fenBianLvX);
    const QPoint dpi = _GetPrinterPixels(printer);
    if (dpi.x() <= 0 || dpi.y() <= 0) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("无法获取打印机 %1 驱动提供的分辨率支持,打印停止").arg(printer.printerName()));
        return false;
    }
    // Page size and full page are set before the painter begins, because the first page is opened
    // with the settings that hold then. With the switch off, the printer keeps its own paper.
    if (cs.sheZhiZhiZhang)
        _SetPaperSize(printer, cs.zhiKuan, cs.zhiGao);
    // positions count from the paper's corner, as on the form
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("蓝杉启衡daro系统"));
    const QList<TaoDaZhang> sheets = TaoDaFaPiaoBuJu(guid, bill, cs, dpi);
    QPainter painter;
    if (!painter.begin(&printer)) {
        TzqkFunPack::MessageBox_Error(DaYinYinQingCuoWu(QStringLiteral("打印机 %1 无法开始打印").arg(printer.printerName())));
        return false;
    }
    // begin resets the painter, so font and pen are set after it. The size is given in pixels,
    // worked out from the same dpi as the positions.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(_CalcFontSize(dpi, cs.ziGao));
    font.setBold(cs.cuTi);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(cs.yanSe));
    for (int i = 0; i < sheets.size(); ++i) {
        // begin has already opened the first page, so a new one is requested only from the second
        // sheet on. If that fails, the job is aborted and the remaining sheets are not painted.
        if (i > 0 && !printer.newPage()) {
            printer.abort();
            TzqkFunPack::MessageBox_Error(DaYinYinQingCuoWu(QStringLiteral("无法开始新的一页")));
            return false;
        }
        for (const TaoDaWenBen &w : sheets[i])
            _TextOut(painter, w.px, w.text);
    }
    return painter.end();
}

} // namespace

// Prints on the caller's printer without a dialog; that object keeps the resolution, page settings
// and document name daYin gives it. The && keeps printing from starting when preparation failed.
bool TaoDaFaPiao(const TmyUserSecurityData &, qint64 shoufeidanjuhao, QPrinter &printer)
{
    TaoDaFaPiaoShuJu bill;
    _TaoDaFaPiaoCanShu cs;
    QString guid;
    return zhunBei(shoufeidanjuhao, bill, cs, guid) && daYin(printer, bill, cs, guid);
}

bool TaoDaFaPiao(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao)
{
    TaoDaFaPiaoShuJu bill;
    _TaoDaFaPiaoCanShu cs;
    QString guid;
    // Preparation comes before the printer dialog, so nobody picks a printer for a bill that
    // cannot be printed.
    if (!zhunBei(shoufeidanjuhao, bill, cs, guid))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // Without the dialog the job goes to the default printer. Cancelling returns false as a failed
    // print does, so the caller cannot tell the two apart.
    if (usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE) {
        QPrintDialog dlg(&printer, QApplication::activeWindow());
        if (dlg.exec() != QDialog::Accepted)
            return false;
    }
    return daYin(printer, bill, cs, guid);
}
