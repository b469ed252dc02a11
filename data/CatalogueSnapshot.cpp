/*
 * Turns a query result into an in-memory list of items and answers searches with positions in that
 * list rather than copies. Load refills the list through append, which prepares the upper-cased
 * keys that FilterCategories compares the typed text with; Sort then reorders the positions it
 * returned. Those positions index m_items, so they must be dropped once Load or Clear has replaced
 * its contents.
 */
#include "data/CatalogueSnapshot.h"

#include "core/TValue.h"

#include <algorithm>

void T3MLSnapshot::append(T3MLItem item)
{
    // Both keys are derived here, whatever the caller put in them, because FilterCategories
    // upper-cases only the typed text.
    item.matchMC = item.MC.toUpper();
    item.matchJSM = item.JSM.toUpper();
    m_items.append(std::move(item));
}

void T3MLSnapshot::Load(const fb::DataSet &ds)
{
    // each column looked up once; one the reading query does not give reads as empty
    struct Column {
        const fb::DataSet &ds;
        int index;
        // The invalid QVariant turns into empty text, 0 or false in the readers below.
        QVariant at(int r) const { return index < 0 ? QVariant() : ds.value(r, index); }
        QString text(int r) const { return at(r).toString().trimmed(); }
        qint64 number(int r) const { return at(r).toLongLong(); }
        Decimal decimal(int r) const { return TValue::fromVariant(at(r)).asDecimal(); }
    };
    auto col = [&ds](const char *name) { return Column{ds, ds.fieldIndex(QLatin1String(name))}; };
    const Column lbmc = col("LBMC"), mlsn = col("MLSN"), mc = col("MC"), jx = col("JX"), gg = col("GG"),
                 dw = col("DW"), djjj = col("DJ_JJ"), djsj = col("DJ_SJ"), yblb = col("YBLB"), jsm = col("JSM"),
                 lb = col("LB_3MDLB"), scdwdz = col("SCDWDZ"), cfy = col("YPSFCFY"), jy = col("YPSFJY"),
                 bzxx = col("BZXX"), yf1 = col("YPCFYF1"), yf2 = col("YPCFYF2"), kcsl = col("KCSL"),
                 mryl = col("MRYL"), lbsn = col("LBSN");
    m_items.clear();
    m_items.reserve(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r) {
        T3MLItem it;
        it.LBMC = lbmc.text(r);
        it.MLSN = mlsn.number(r);
        it.MC = mc.text(r);
        it.JX = jx.text(r);
        it.GG = gg.text(r);
        it.DW = dw.text(r);
        it.DJ_JJ = djjj.decimal(r);
        it.DJ_SJ = djsj.decimal(r);
        it.YBLB = yblb.text(r);
        it.JSM = jsm.text(r);
        it.LB_3MDLB = lb.text(r);
        it.SCDWDZ = scdwdz.text(r);
        it.YPSFCFY = cfy.at(r).toBool();
        it.YPSFJY = jy.at(r).toBool();
        it.BZXX = bzxx.text(r);
        it.YPCFYF1 = yf1.text(r);
        it.YPCFYF2 = yf2.text(r);
        it.KCSL = kcsl.number(r);
        it.MRYL = int(mryl.number(r));
        // An invalid value would read as 0 through number(), so it is mapped to -1, the field's
        // own default for none.
        it.LBSN = lbsn.at(r).isValid() ? lbsn.number(r) : -1;
        append(std::move(it));
    }
}

QVector<int> T3MLSnapshot::FilterCategories(const QStringList &cats, const QSet<qint64> &lbsn, const QString &typed) const
{
    const QString t = typed.trimmed().toUpper();
    QVector<int> out;
    for (int i = 0; i < m_items.size(); ++i) {
        const T3MLItem &it = m_items.at(i);
        // An empty `cats` lets nothing through, unlike an empty `lbsn`, which lifts its
        // restriction.
        if (!cats.contains(it.LB_3MDLB))
            continue;
        if (!lbsn.isEmpty() && !lbsn.contains(it.LBSN))
            continue;
        // With " ab " typed, t is "AB": an item stays if either key holds it, and blank text keeps
        // them all.
        if (!t.isEmpty() && !it.matchMC.contains(t) && !it.matchJSM.contains(t))
            continue;
        out.append(i);
    }
    return out;
}

void T3MLSnapshot::Sort(QVector<int> &rows, int column, bool ascending) const
{
    // -1, 0 or 1 as item a sorts before, with or after item b in that column
    auto cmp = [this, column](int a, int b) -> int {
        const T3MLItem &x = m_items.at(a);
        const T3MLItem &y = m_items.at(b);
        auto three = [](auto l, auto r) { return l < r ? -1 : (r < l ? 1 : 0); };
        switch (column) {
        // Only the sign of the result counts, as QString::compare may return values other than -1,
        // 0 and 1.
        case 0: return QString::compare(x.LB_3MDLB, y.LB_3MDLB);
        case 1: return three(x.MLSN, y.MLSN);
        case 2: return QString::compare(x.MC, y.MC);
        case 3: return QString::compare(x.JX, y.JX);
        case 4: return QString::compare(x.GG, y.GG);
        case 5: return QString::compare(x.DW, y.DW);
        case 6: return x.DJ_JJ.compare(y.DJ_JJ);
        case 7: return x.DJ_SJ.compare(y.DJ_SJ);
        case 8: return three(x.KCSL, y.KCSL);
        case 9: return QString::compare(x.SCDWDZ, y.SCDWDZ);
        case 10: return QString::compare(x.YBLB, y.YBLB);
        case 11: return three(x.YPSFJY, y.YPSFJY);
        case 12: return three(x.YPSFCFY, y.YPSFCFY);
        }
        // An unknown column makes all rows equal, so the index rule below puts them back in
        // snapshot order.
        return 0;
    };
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int c = cmp(a, b);
        if (c != 0)
            return ascending ? c < 0 : c > 0;
        // std::sort is not stable, so ties are settled by index, outside the `ascending` choice:
        // equal rows 7 and 3 come out as 3, 7 in both directions.
        return a < b;
    });
}
