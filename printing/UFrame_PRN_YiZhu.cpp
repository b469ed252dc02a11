/*
 * Turns a stored order into one laid-out text with its amounts and prints it. DaYinShuJu fills the
 * head row, gets the text from HuoQuYiZhuChuFangYaoPinNeiRong and adds subtotals from SQL. That
 * method loads the lines and calls BuJu, which converts them to Hang records and joins the
 * sections picked by flags. Columns are aligned with spaces, so the layout depends on the text
 * widths the Measure function reports. Amounts arise in C++ and in SQL alike; both round the unit
 * price to 3 places and leave out self-supplied lines, and a change to one must be made in the
 * other.
 */
#include "UFrame_PRN_YiZhu.h"
#include "UYiZhuDanDaYinModel.h"

#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QApplication>
#include <QFontMetricsF>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Kept apart from jinE so that the table layout and the final TianZhi call can join the lists as
// they need them.
const QVector<TFrame_PRN::TZiDuan> &bianMa()
{
    static const QVector<TFrame_PRN::TZiDuan> f{{"BM1", fb::FieldType::String, 50, "BM1=自定码1"},
                                                {"BM2", fb::FieldType::String, 50, "BM2=自定码2"}};
    return f;
}

// The amount columns and the text column, filled together at the end of DaYinShuJu. The text
// column holds 8000, against 50 for the capitals.
const QVector<TFrame_PRN::TZiDuan> &jinE()
{
    static const QVector<TFrame_PRN::TZiDuan> f{
        {"ZONGJINE_DAXIE", fb::FieldType::String, 50, "ZONGJINE_DAXIE=总金额_大写"},
        {"ZONGJINE_XIAOXIE", fb::FieldType::Decimal, 0, "ZONGJINE_XIAOXIE=总金额_小写"},
        {"YAOPINNEIRONG_SUOYOU", fb::FieldType::String, 8000, "YAOPINNEIRONG_SUOYOU=药品内容"},
        {"YaoPinZongJinE", fb::FieldType::Decimal, 0, "YaoPinZongJinE=药品费总额"},
        {"YaoPinJiYaoXiaoJi", fb::FieldType::Decimal, 0, "YaoPinJiYaoXiaoJi=基药药品小计"},
        {"YaoPinFeiJiYaoXiaoJi", fb::FieldType::Decimal, 0, "YaoPinFeiJiYaoXiaoJi=非基药药品小计"},
        {"YiBaoJiaLeiXiaoJi", fb::FieldType::Decimal, 0, "YiBaoJiaLeiXiaoJi=医保甲类小计"},
        {"YiBaoYiLeiXiaoJi", fb::FieldType::Decimal, 0, "YiBaoYiLeiXiaoJi=医保乙类小计"},
        {"YiBaoFeiJiaYiLeiXiaoJi", fb::FieldType::Decimal, 0, "YiBaoFeiJiaYiLeiXiaoJi=医保非甲乙类小计"},
    };
    return f;
}

const QVector<TFrame_PRN::TZiDuan> &qianMing()
{
    static const QVector<TFrame_PRN::TZiDuan> f{{"QIANMINGTUPIAN", fb::FieldType::Blob, 0, "QIANMINGTUPIAN=医生签名图片"}};
    return f;
}

// One line of the order as the layout reads it.
struct Hang {
    // Read from FENZUDADANHAO. zuYao and zhenLiao print groups with a number above zero.
    qint64 group = 0;
    QString name; // alias rule applied
    // zhenLiao prints this one even when the alias rule is on; the drug sections print name.
    QString mc;   // the written name
    QString gg;
    QString unit;
    QString fenlei;
    // Read from YONGLIANG, PINDU and TIANSHU. Their product is the quantity charged: 2, 3 and 5
    // give 30.
    qint64 yl = 0, pd = 0, ts = 0;
    // When not blank, it replaces the quantity and unit in the grouped drug and treatment texts.
    // It has no effect on amounts.
    QString lcyl;
    QString yongfa;
    // Kept as stored and rounded in amount(): 1.2345 becomes 1.235, and 30 units then cost 37.05.
    Decimal k2;
    // A marked line is still printed, with kMark behind it, but adds nothing to the amounts.
    bool zibei = false;
    QString paozhi;
    QString shelf;
    // the order writer's rule: the unit price to 3 places, half away from zero, then exact
    Decimal amount() const { return Decimal::fromInt(yl * pd * ts) * k2.rounded(3); }
};

const QString kMark = QStringLiteral("[自备]");

// Copies the rows in query order, which groupsOf relies on, and applies the rules for aliases and
// unit brackets once so the section builders need not know them.
QVector<Hang> readLines(const fb::DataSet &ds, const _TXiTongGuiZeCanShuRecord &rules)
{
    QVector<Hang> out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        Hang h;
        h.group = ds.value(r, "FENZUDADANHAO").toLongLong();
        h.mc = ds.value(r, "MC").toString().trimmed();
        const QString alias = ds.value(r, "MC_K1").toString().trimmed();
        // The alias is used only if the rule is on and the catalogue has one; otherwise the
        // written name stays, also when the catalogue item is gone.
        h.name = rules.GLO_CHUFANGSHIYONGBIEMING && !alias.isEmpty() ? alias : h.mc;
        h.gg = ds.value(r, "GG").toString().trimmed();
        h.unit = rules.GLO_DAYIN_DANWEI_KUOHAO_ZUO + ds.value(r, "DW").toString().trimmed() +
                 rules.GLO_DAYIN_DANWEI_KUOHAO_YOU;
        h.fenlei = ds.value(r, "FENLEI").toString().trimmed();
        h.yl = ds.value(r, "YONGLIANG").toLongLong();
        h.pd = ds.value(r, "PINDU").toLongLong();
        h.ts = ds.value(r, "TIANSHU").toLongLong();
        h.lcyl = ds.value(r, "LINCHUANGYONGLIANG").toString();
        h.yongfa = ds.value(r, "YONGFA").toString().trimmed();
        h.k2 = ds.tvalue(r, "DANJIA_K2").asDecimal();
        h.zibei = ds.value(r, "SHIFOUZIBEI").toBool();
        h.paozhi = ds.value(r, "CAOYAOPAOZHI").toString().trimmed();
        h.shelf = ds.value(r, "BAIFANGWEIZHI").toString().trimmed();
        out.append(h);
    }
    return out;
}

// Lines of one kind gathered into groups by their group number, in the order met.
QVector<QVector<Hang>> groupsOf(const QVector<Hang> &lines, const QString &fenlei)
{
    QVector<QVector<Hang>> out;
    // Needed because last starts at 0, which could be a real group number; without the flag a
    // first group 0 would never be opened and out.last() would run on an empty list.
    bool first = true;
    qint64 last = 0;
    for (const Hang &h : lines) {
        if (h.fenlei != fenlei)
            continue;
        // Compares with the previous line of the same kind only, so lines of a group must be
        // adjacent: 1, 1, 2 gives two groups, but 1, 2, 1 would give three. The ORDER BY in
        // kLinesSql ensures this.
        if (first || h.group != last)
            out.append(QVector<Hang>());
        out.last().append(h);
        last = h.group;
        first = false;
    }
    return out;
}

// Zero or less gives an empty text, and a fraction is cut off.
QString spaces(double n) { return n > 0 ? QString(int(n), QLatin1Char(' ')) : QString(); }

// Fill spaces for a text of width w in a group whose widest text is W: the nearest whole
// number of spaces, halves to even.
int fill(double W, double w, double sw) { return int(std::nearbyint((W - w) / sw)); }

// Adds the exact line amounts of the given kinds without rounding the sum.
Decimal sectionAmount(const QVector<Hang> &lines, const QStringList &kinds)
{
    Decimal a;
    for (const Hang &h : lines)
        if (kinds.contains(h.fenlei) && !h.zibei)
            a += h.amount();
    return a;
}

// Writes two text lines per single drug: name, specification and total quantity, then the usage.
// The quantity is the full product, so 1 taken 3 times daily for 5 days prints as x 15. Shelf
// positions appear only if the rule allows it and one is stored.
QString danYao(const QVector<Hang> &lines, const _TXiTongGuiZeCanShuRecord &rules)
{
    QString s;
    for (const Hang &h : lines) {
        if (h.fenlei != QStringLiteral("单药"))
            continue;
        s += kCrLf + h.name + QStringLiteral("  ") + h.gg + QStringLiteral(" x ") + QString::number(h.yl * h.pd * h.ts) +
             QLatin1Char(' ') + h.unit;
        if (h.zibei)
            s += kMark;
        if (rules.GLO_DANYAOCHUFANG_BAIFANGWEIZHI && !h.shelf.isEmpty())
            s += QLatin1Char('<') + h.shelf + QLatin1Char('>');
        s += kCrLf + QStringLiteral("    用法:") + h.yongfa;
    }
    return s.trimmed();
}

// Takes usage, frequency and days from the first line and lets them stand for the whole group,
// which must not be empty.
QString usage(const QVector<Hang> &g)
{
    return QStringLiteral("用法:%1 每日%2次 x %3天").arg(g.first().yongfa).arg(g.first().pd).arg(g.first().ts);
}

// Lays out grouped drugs in one of two ways, chosen by GLO_ZUYAOCHUFANG_XINPAIBAN. Both measure
// the texts of a group first and pad them to the widest, so alignment holds within a group, not
// across groups.
QString zuYao(const QVector<Hang> &lines, const _TXiTongGuiZeCanShuRecord &rules, const TFrame_PRN_YiZhu::Measure &w,
              double sw)
{
    QString s;
    QChar letter = QLatin1Char('A');
    for (const QVector<Hang> &g : groupsOf(lines, QStringLiteral("组药"))) {
        if (g.first().group <= 0)
            continue;
        QStringList texts;
        if (!rules.GLO_ZUYAOCHUFANG_XINPAIBAN) {
            for (const Hang &h : g) {
                QString t = h.name + QStringLiteral(" (") + h.gg +
                            (!h.lcyl.trimmed().isEmpty() ? QStringLiteral(")  ") + h.lcyl
                                                         : QStringLiteral(") x ") + QString::number(h.yl) +
                                                               QLatin1Char(' ') + h.unit);
                if (h.zibei)
                    t += kMark;
                texts << t;
            }
            // Starts below any real width, so the first text measured sets it.
            double W = -1;
            for (const QString &t : texts)
                W = qMax(W, w(t));
            // Pads before adding the bar so that the bars line up. With a widest text of 100, a
            // text of 70 and a space of 8, 3.75 rounds to 4 spaces.
            for (QString &t : texts)
                t += spaces(fill(W, w(t), sw)) + QStringLiteral(" |");
            // Puts the usage beside the middle line, as behind a bracket: index 1 of three lines,
            // index 2 of four, and 0 for a single line.
            texts[int(texts.size()) / 2] += usage(g);
        } else {
            // The name parts are measured on their own first, because the dose printed behind them
            // should start at a common position.
            QStringList mcs;
            for (const Hang &h : g)
                mcs << h.name + QStringLiteral(" (") + h.gg + QStringLiteral(")  ") + (h.zibei ? kMark : QString());
            double W = -1;
            for (const QString &t : mcs)
                W = qMax(W, w(t));
            for (int i = 0; i < g.size(); ++i) {
                const Hang &h = g[i];
                // Builds the label from group letter and position, such as A1 and A2 for the first
                // group and B1 for the next.
                texts << QString(letter) + QString::number(i + 1) + QStringLiteral("-   ") + mcs[i] +
                             spaces(fill(W, w(mcs[i]), sw)) +
                             (!h.lcyl.trimmed().isEmpty() ? h.lcyl
                                                          : QStringLiteral(" x ") + QString::number(h.yl) + h.unit);
            }
            texts << QString(11, QLatin1Char(' ')) + usage(g);
            // Moves on after a printed group only; skipped groups leave the loop body earlier, so
            // no letter is missed out.
            letter = QChar(letter.unicode() + 1);
        }
        for (const QString &t : texts)
            s += t + kCrLf;
        s += kCrLf;
    }
    return s;
}

// Writes the herbs side by side in padded columns and closes with one line for the number of doses
// and the usage.
QString caoYao(const QVector<Hang> &lines, const _TXiTongGuiZeCanShuRecord &rules, const TFrame_PRN_YiZhu::Measure &w,
               double sw)
{
    // At least 1, since the value is used as a divisor in the line-break test.
    const int perLine = qMax(1, rules.GLO_CAOYAOCHUFANG_HANGSHULIANG);
    // The column width is that of a sample: the configured number of wide Chinese characters plus
    // a typical quantity and unit.
    const double colW = w(QString(qMax(1, rules.GLO_CAOYAOCHUFANG_DUIQIHANZISHU), QChar(0x6B63)) + QStringLiteral(" 88单位 "));
    QString s;
    int i = 0;
    const Hang *last = nullptr;
    for (const Hang &h : lines) {
        if (h.fenlei != QStringLiteral("草药"))
            continue;
        // Counts herbs alone, not all lines. With three per line the break comes before the fourth
        // and the seventh.
        if (i > 0 && i % perLine == 0)
            s += kCrLf;
        QString t = h.name + QStringLiteral("  ") + QString::number(h.yl) + QLatin1Char(' ') + h.unit;
        if (h.zibei)
            t += kMark;
        if (!h.paozhi.isEmpty())
            t += QLatin1Char('{') + h.paozhi + QLatin1Char('}');
        if (rules.GLO_CAOYAOCHUFANG_BAIFANGWEIZHI && !h.shelf.isEmpty())
            t += QLatin1Char('<') + h.shelf + QLatin1Char('>');
        // The number of spaces is cut, not rounded, so padding does not pass the column: 25 left
        // over at 8 per space gives 3. An entry wider than the column gets none and pushes the
        // next one to the right.
        const double n = (colW - w(t)) / sw;
        if (n > 0)
            t += spaces(std::trunc(n));
        s += t;
        last = &h;
        ++i;
    }
    // Doses and usage are taken from the last herb and speak for all of them. Without herbs
    // nothing is written and the result is empty.
    if (last)
        s += kCrLf + QStringLiteral("中药共取 %1 副  %2").arg(last->ts).arg(last->yongfa);
    return s.trimmed();
}

// Writes a numbered heading per treatment group, then its lines. The number rises only for groups
// that are printed, so it has no gaps.
QString zhenLiao(const QVector<Hang> &lines)
{
    QString s;
    int n = 0;
    for (const QVector<Hang> &g : groupsOf(lines, QStringLiteral("诊疗"))) {
        if (g.first().group <= 0)
            continue;
        s += TYiZhuDanDaYinModel::ZuBiaoTiWenBen(++n, g.first().yongfa, int(g.first().ts), false) + kCrLf;
        for (const Hang &h : g) {
            QString t = h.mc + (!h.lcyl.trimmed().isEmpty()
                                    ? QLatin1Char('(') + h.lcyl + QLatin1Char(')')
                                    : QStringLiteral("  x ") + QString::number(h.yl) + QLatin1Char(' ') + h.unit);
            if (h.zibei)
                t += kMark;
            s += t + kCrLf;
        }
        s += kCrLf;
    }
    return s;
}

// The sort brings equal group numbers of a kind together and puts the lines of a group in their
// stored order. The left join keeps lines whose catalogue item is gone, without alias and shelf
// position.
const char *const kLinesSql =
    "SELECT A.YIZHUJILUSN, A.MINGXIJILUSN, A.FENZUDADANHAO, A.MLSN, A.MC, B.MC_K1, A.GG, A.DW, A.FENLEI, A.YONGLIANG,"
    " A.PINDU, A.TIANSHU, A.LINCHUANGYONGLIANG, A.YONGFA, A.DANJIA_K2, A.ZUNEIPAIXUHAO, A.SHIFOUZIBEI,"
    " A.CAOYAOPAOZHI, B.BAIFANGWEIZHI FROM G_YIZHU_A2 A LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN"
    " WHERE A.YIZHUJILUSN = :N ORDER BY A.FENLEI, A.FENZUDADANHAO, A.ZUNEIPAIXUHAO";

} // namespace

TFrame_PRN_YiZhu::TFrame_PRN_YiZhu(QWidget *owner) : TFrame_PRN(owner) {}

QString TFrame_PRN_YiZhu::DaYinLeiBie() const { return QStringLiteral("处方单"); }

// Measures with the application font and keeps its own copy of the metrics in the returned
// function. BuJu receives the function as an argument, so the layout itself does not depend on
// this font.
TFrame_PRN_YiZhu::Measure TFrame_PRN_YiZhu::DefaultMeasure()
{
    return [fm = QFontMetricsF(QApplication::font())](const QString &t) { return fm.horizontalAdvance(t); };
}

// Builds the text and sets amount to the sum of the selected sections, not of the whole order. It
// works on the data set alone and reads no database. Without lines it returns an empty text and a
// zero amount.
QString TFrame_PRN_YiZhu::BuJu(const fb::DataSet &ds, const _TXiTongGuiZeCanShuRecord &rules, bool jieweikongbaibiaozhi,
                               TChuFangDaYinNeiRong dayinneirong, Decimal &amount, const Measure &width)
{
    amount = Decimal();
    const QVector<Hang> lines = readLines(ds, rules);
    if (lines.isEmpty())
        return QString();
    double sw = width(QStringLiteral(" "));
    // A width of zero or less would break the divisions that work out the padding, so a fixed
    // value stands in.
    if (sw <= 0)
        sw = 10;
    QString text;
    if (dayinneirong & eDaYinNeiRong_XiYaoChengYao) {
        text = danYao(lines, rules) + kCrLf + kCrLf + zuYao(lines, rules, width, sw).trimmed();
        amount += sectionAmount(lines, {QStringLiteral("单药"), QStringLiteral("组药")});
    }
    if (dayinneirong & eDaYinNeiRong_ZhongYao) {
        // Trimming first removes the line ends the previous section left, so one blank line
        // separates the two.
        text = text.trimmed() + kCrLf + kCrLf + caoYao(lines, rules, width, sw);
        amount += sectionAmount(lines, {QStringLiteral("草药")});
    }
    if (dayinneirong & eDaYinNeiRong_ZhenLiao) {
        text = text.trimmed() + kCrLf + kCrLf + zhenLiao(lines);
        amount += sectionAmount(lines, {QStringLiteral("诊疗")});
    }
    // The end mark needs the caller's request as well as the rule.
    if (jieweikongbaibiaozhi && rules.GLO_CHUFANGJIEWEITISHIKONGBAI)
        text = text.trimmed() + kCrLf + QStringLiteral("----（处方正文结尾,以下空白）----");
    return text;
}

// Loads the lines and lays them out with the default font. A null usd is allowed and means default
// rules.
QString TFrame_PRN_YiZhu::HuoQuYiZhuChuFangYaoPinNeiRong(const TmyUserSecurityData *usd, qint64 yizhujilusn,
                                                         bool jieweikongbaibiaozhi, TChuFangDaYinNeiRong dayinneirong,
                                                         Decimal &amount)
{
    amount = Decimal();
    const fb::DataSet ds = dataaccess::query(*MyDataModule(), QString::fromUtf8(kLinesSql), {{"N", yizhujilusn}});
    const _TXiTongGuiZeCanShuRecord rules = usd ? usd->XiTongGuiZeCanShuRec : _TXiTongGuiZeCanShuRecord();
    return BuJu(ds, rules, jieweikongbaibiaozhi, dayinneirong, amount, DefaultMeasure());
}

// The list of code fields is split: its first entry follows the institution block, the others come
// after the amounts. BangDingShuJuJi splits the aliases at the same point, and the two must stay
// alike.
void TFrame_PRN_YiZhu::ChongJianBiaoGe()
{
    const auto codes = ErWeiMaZiDuan();
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + codes.mid(0, 1) + YiZhuTouZiDuan() + ZiDuanLieBiao(bianMa()) +
                               ZiDuanLieBiao(jinE()) + codes.mid(1) + ZiDuanLieBiao(qianMing()));
    ChongJianBiao(FR_MT_B, {{"LB_3MDLB", fb::FieldType::String}, {"LB_3MDLB_XJ_K2", fb::FieldType::Decimal}});
}

void TFrame_PRN_YiZhu::BangDingShuJuJi()
{
    const QStringList codes = ErWeiMaBieMing();
    BangDing(JiGouBieMing() + codes.mid(0, 1) + YiZhuTouBieMing() + BieMingLieBiao(bianMa()) + BieMingLieBiao(jinE()) +
                 codes.mid(1) + BieMingLieBiao(qianMing()),
             {QStringLiteral("LB_3MDLB=大类别名称"), QStringLiteral("LB_3MDLB_XJ_K2=大类别小计金额")}, {}, true);
}

// Fills the head row, then the text and amounts, then the class rows, and prints. An unknown order
// returns false before any of the order's lines are read.
bool TFrame_PRN_YiZhu::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val)
{
    // The first extra holds the section flags. An empty value counts as 0, which has no flag set,
    // so no section is printed.
    const TValue &sections = CanShu(ext_val, 0);
    const auto neirong = TChuFangDaYinNeiRong::fromInt(sections.isEmpty() ? 0 : sections.asInteger());
    TMyDataModule &dm = *MyDataModule();

    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    TianZhiFuErWeiMa();
    if (!TianYiZhuTou(dayin_danjuhao))
        return false;
    const fb::DataSet head = dataaccess::query(dm, QStringLiteral("SELECT A.YIZHUZHESN, B.BM1, B.BM2 FROM G_YIZHU_A1 A"
                                                     " JOIN G_JCXXB B ON B.AAC001 = A.BINGRENSN WHERE A.YIZHUJILUSN = :N"),
                                      {{"N", dayin_danjuhao}});
    TianQianMingTuPian(head.value(0, "YIZHUZHESN").toLongLong());

    Decimal amount;
    // Also sets amount, which covers the printed sections; the SQL subtotals below do not look at
    // the section flags.
    const QString body = HuoQuYiZhuChuFangYaoPinNeiRong(usd, dayin_danjuhao, true, neirong, amount);

    // every subtotal over the lines that are not self-supplied, exact
    const fb::Params key{{"N", dayin_danjuhao}};
    // Runs the common sum with one more condition. It applies the same price rule as
    // Hang::amount(), multiplying whole quantities as BIGINT by the unit price rounded to 3
    // places.
    auto sum = [&](const QString &where) {
        return dataaccess::query(dm, QStringLiteral("SELECT SUM(CAST(A.YONGLIANG * A.PINDU * A.TIANSHU AS BIGINT) * ROUND(A.DANJIA_K2, 3)) AS S"
                                       " FROM G_YIZHU_A2 A LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN"
                                       " WHERE A.YIZHUJILUSN = :N AND NOT A.SHIFOUZIBEI AND ") +
                            where,
                        key)
            .tvalue(0, QStringLiteral("S"))
            .asDecimal();
    };
    const QString drugs = QStringLiteral("B.LB_3MDLB IN ('西药', '草药', '成药')");
    const Decimal jiYao = sum(drugs + QStringLiteral(" AND A.YPSFJY"));
    const Decimal feiJiYao = sum(drugs + QStringLiteral(" AND NOT A.YPSFJY"));
    const Decimal jia = sum(QStringLiteral("A.YBLB = '甲类'"));
    const Decimal yi = sum(QStringLiteral("A.YBLB = '乙类'"));
    const Decimal qita = sum(QStringLiteral("A.YBLB NOT IN ('甲类', '乙类')"));
    // Added from unrounded parts and rounded once when stored: three parts of 0.004 give 0.012 and
    // print as 0.01, where rounding them first would give 0.00.
    const Decimal total = jia + yi + qita;
    TianZhi(FR_MT_A, 0, bianMa() + jinE(),
            {{"BM1", head.value(0, "BM1").toString().trimmed()},
             {"BM2", head.value(0, "BM2").toString().trimmed()},
             {"YAOPINNEIRONG_SUOYOU", body},
             {"YaoPinZongJinE", QVariant::fromValue(amount)},
             {"YaoPinJiYaoXiaoJi", QVariant::fromValue(jiYao.rounded(2))},
             {"YaoPinFeiJiYaoXiaoJi", QVariant::fromValue(feiJiYao.rounded(2))},
             {"YiBaoJiaLeiXiaoJi", QVariant::fromValue(jia.rounded(2))},
             {"YiBaoYiLeiXiaoJi", QVariant::fromValue(yi.rounded(2))},
             {"YiBaoFeiJiaYiLeiXiaoJi", QVariant::fromValue(qita.rounded(2))},
             {"ZONGJINE_XIAOXIE", QVariant::fromValue(total.rounded(2))},
             {"ZONGJINE_DAXIE", TzqkFunPack::MoneySmallToBig(total)}});

    // One group per major class over the lines that are not self-supplied. Lines without a
    // catalogue item share one group with a null name, which prints empty.
    const fb::DataSet cats =
        dataaccess::query(dm, QStringLiteral("SELECT B.LB_3MDLB, SUM(CAST(A.YONGLIANG * A.PINDU * A.TIANSHU AS BIGINT) * ROUND(A.DANJIA_K2, 3))"
                                " AS XJ FROM G_YIZHU_A2 A LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN"
                                " WHERE A.YIZHUJILUSN = :N AND NOT A.SHIFOUZIBEI GROUP BY B.LB_3MDLB"),
                 key);
    Decimal all;
    for (int r = 0; r < cats.rowCount(); ++r) {
        const Decimal xj = cats.tvalue(r, QStringLiteral("XJ")).asDecimal();
        FR_MT_B.appendRow({cats.value(r, 0).toString(), QVariant::fromValue(xj.rounded(2))});
        // Sums the exact values, so the total can differ by a cent from the rows above it: two
        // classes of 1.004 print as 1.00 each, and the total as 2.01.
        all += xj;
    }
    // Added after the loop, so the total row is there even for an order without any class rows.
    FR_MT_B.appendRow({QStringLiteral("总计"), QVariant::fromValue(all.rounded(2))});
    return YunXingDaYin(usd);
}

// Shows the designer one head row with the institution's name; FR_MT_B has its columns but no
// rows.
bool TFrame_PRN_YiZhu::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr);
    return YunXingSheJi(usd);
}
