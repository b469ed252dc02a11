/*
 * Turns one row of a log or template query into a single block of text. FromRow copies the columns
 * into a plain record, using defaults for those the query lacks, and HuoQuMenZhenRiZhiNeiRong
 * joins labelled sections from that record, with a header and vital signs in front unless a
 * template is previewed. The small readers at the top make this tolerance of absent columns
 * possible, so logs and templates share one path.
 */
#include "UMenZhenRiZhiNeiRong.h"

#include "core/Decimal.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// An absent column gives an empty text instead of a failed read, which lets a template row without
// header columns pass through FromRow.
QString text(const fb::DataSet &rows, int row, const QString &name)
{
    return rows.fieldIndex(name) < 0 ? QString() : rows.value(row, name).toString();
}

// Gives -1 for an absent column or an invalid value. A measured 0 stays 0, and headerAndVitals
// relies on that difference.
double number(const fb::DataSet &rows, int row, const QString &name)
{
    if (rows.fieldIndex(name) < 0)
        return -1;
    const QVariant v = rows.value(row, name);
    if (!v.isValid())
        return -1;
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toDouble();
    return v.toDouble();
}

QDateTime when(const fb::DataSet &rows, int row, const QString &name)
{
    return rows.fieldIndex(name) < 0 ? QDateTime() : rows.value(row, name).toDateTime();
}

QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// Builds two header lines and one line of vital signs. The last line has no line break, because
// the caller puts one before each section that follows.
QString headerAndVitals(const TMenZhenRiZhiHang &r, TMenZhenRiZhiBianTi bianti)
{
    const QString gap4 = QStringLiteral("    ");
    const QString gap2 = QStringLiteral("  ");
    QString s = QStringLiteral("门诊流水ID:") + QString::number(r.MENZHENJILUSN) + gap4 + QStringLiteral("门诊类型:") +
                r.MENZHENLEIXING.trimmed() + gap4 + QStringLiteral("初/复诊:") + r.CHUZHENFUZHEN.trimmed() + kCrLf;
    s += QStringLiteral("门诊医师:") + r.SHUXIEZHE.trimmed();
    if (bianti == TMenZhenRiZhiBianTi::LieBiao && r.FABINGSHIJIAN.isValid())
        s += gap4 + QStringLiteral("发病时间:") + r.FABINGSHIJIAN.toString(QStringLiteral("yyyy-MM-dd"));
    if (r.MENZHENSHIJIAN.isValid())
        s += gap4 + QStringLiteral("就诊时间:") + r.MENZHENSHIJIAN.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!r.ZHILIAOXIAOGUO.trimmed().isEmpty())
        s += gap4 + QStringLiteral("治疗效果:") + r.ZHILIAOXIAOGUO.trimmed();
    s += kCrLf;
    if (r.TIWEN >= 0)
        s += QStringLiteral("【体温】:") + fixed(r.TIWEN, 1) + QStringLiteral("°C");
    // a pressure is one reading: half of it measured is no pressure to show
    if (r.XUEYA1 >= 0 && r.XUEYA2 >= 0)
        s += gap2 + QStringLiteral("【血压】:") + fixed(r.XUEYA1, 0) + QLatin1Char('/') + fixed(r.XUEYA2, 0) +
             QStringLiteral("mmHg");
    // A sugar of 5.6 reads 5.60 in the log list and 5.6 in the past-log popups.
    if (r.XUETANG >= 0)
        s += gap2 + QStringLiteral("【血糖】:") + fixed(r.XUETANG, bianti == TMenZhenRiZhiBianTi::LieBiao ? 2 : 1) +
             QStringLiteral("mmol/L");
    if (r.TIZHONG >= 0)
        s += gap2 + QStringLiteral("【体重】:") + fixed(r.TIZHONG, 1) + QStringLiteral("Kg");
    return s;
}

} // namespace

QString QuWeiKongGe(const QString &s)
{
    // isSpace also matches tabs, CR and LF, so trailing empty lines go too, and a text of blanks
    // only becomes empty. For example, two blanks, "a", a blank and CR LF shrink to two blanks and
    // "a".
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The row must exist; the overload taking a data set checks that first. Texts are copied
// untrimmed, and whoever uses the record trims them.
TMenZhenRiZhiHang TMenZhenRiZhiHang::FromRow(const fb::DataSet &rows, int row)
{
    TMenZhenRiZhiHang r;
    // Read directly as a 64-bit integer and not through number(), since a double is exact only up
    // to 2^53. Without the column the default -1 stays.
    if (rows.fieldIndex(QStringLiteral("MENZHENJILUSN")) >= 0)
        r.MENZHENJILUSN = rows.value(row, QStringLiteral("MENZHENJILUSN")).toLongLong();
    r.MENZHENLEIXING = text(rows, row, QStringLiteral("MENZHENLEIXING"));
    r.CHUZHENFUZHEN = text(rows, row, QStringLiteral("CHUZHENFUZHEN"));
    r.SHUXIEZHE = text(rows, row, QStringLiteral("SHUXIEZHE"));
    r.FABINGSHIJIAN = when(rows, row, QStringLiteral("FABINGSHIJIAN"));
    r.MENZHENSHIJIAN = when(rows, row, QStringLiteral("MENZHENSHIJIAN"));
    r.ZHILIAOXIAOGUO = text(rows, row, QStringLiteral("ZHILIAOXIAOGUO"));
    r.TIWEN = number(rows, row, QStringLiteral("TIWEN"));
    r.XUEYA1 = number(rows, row, QStringLiteral("XUEYA1"));
    r.XUEYA2 = number(rows, row, QStringLiteral("XUEYA2"));
    r.XUETANG = number(rows, row, QStringLiteral("XUETANG"));
    r.TIZHONG = number(rows, row, QStringLiteral("TIZHONG"));
    r.SHIFOUZHONGYI = rows.fieldIndex(QStringLiteral("SHIFOUZHONGYI")) >= 0 &&
                      rows.value(row, QStringLiteral("SHIFOUZHONGYI")).toBool();
    r.ZHUSHU = text(rows, row, QStringLiteral("ZHUSHU"));
    r.BINGSHI = text(rows, row, QStringLiteral("BINGSHI"));
    r.TIGEJIANCHA = text(rows, row, QStringLiteral("TIGEJIANCHA"));
    r.FUZHUJIANCHA = text(rows, row, QStringLiteral("FUZHUJIANCHA"));
    r.MENZHENZHENDUAN = text(rows, row, QStringLiteral("MENZHENZHENDUAN"));
    r.BIANZHENGFENXI = text(rows, row, QStringLiteral("BIANZHENGFENXI"));
    r.MENZHENCHULI = text(rows, row, QStringLiteral("MENZHENCHULI"));
    r.MENZHENYIZHU = text(rows, row, QStringLiteral("MENZHENYIZHU"));
    return r;
}

// Collects the sections as pairs of label and text, then joins them. A Chinese-medicine log has
// eight sections and a Western one seven, and two of the shared sections change their label with
// the kind. A section without text still shows its label, so the layout stays the same from log to
// log.
QString HuoQuMenZhenRiZhiNeiRong(const TMenZhenRiZhiHang &r, TMenZhenRiZhiBianTi bianti)
{
    QList<QPair<QString, QString>> sections{
        {QStringLiteral("【主诉】:"), r.ZHUSHU.trimmed()},
        {QStringLiteral("【病史】:"), QuWeiKongGe(r.BINGSHI)},
        {r.SHIFOUZHONGYI ? QStringLiteral("【望闻诊切】:") : QStringLiteral("【体格检查】:"), QuWeiKongGe(r.TIGEJIANCHA)},
        {QStringLiteral("【辅助检查】:"), QuWeiKongGe(r.FUZHUJIANCHA)},
        {r.SHIFOUZHONGYI ? QStringLiteral("【中医诊断】:") : QStringLiteral("【门诊诊断】:"),
         QuWeiKongGe(r.MENZHENZHENDUAN)}};
    if (r.SHIFOUZHONGYI) {
        sections.append({QStringLiteral("【辨证分析】:"), QuWeiKongGe(r.BIANZHENGFENXI)});
        sections.append({QStringLiteral("【中医治法】:"), QuWeiKongGe(r.MENZHENCHULI)});
    } else {
        sections.append({QStringLiteral("【门诊处理】:"), QuWeiKongGe(r.MENZHENCHULI)});
    }
    sections.append({QStringLiteral("【门诊医嘱】:"), r.MENZHENYIZHU.trimmed()});

    const bool preview = bianti == TMenZhenRiZhiBianTi::MuBanYuLan;
    QString s = preview ? QString() : headerAndVitals(r, bianti);
    for (int i = 0; i < sections.size(); ++i) {
        // A line break goes before each section, which also separates the first one from the vital
        // signs. A preview has nothing in front, so its first section gets none and the text does
        // not open with an empty line.
        if (!(preview && i == 0))
            s += kCrLf;
        s += sections.at(i).first + sections.at(i).second;
    }
    return s;
}

QString HuoQuMenZhenRiZhiNeiRong(const fb::DataSet &rows, int row, TMenZhenRiZhiBianTi bianti)
{
    // Covers an empty list and a current row of -1, so callers may pass the row on unchecked.
    if (row < 0 || row >= rows.rowCount())
        return QString();
    return HuoQuMenZhenRiZhiNeiRong(TMenZhenRiZhiHang::FromRow(rows, row), bianti);
}
