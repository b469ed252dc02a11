/*
 * Turns scanned barcodes into sale lines held in m_lines. ChaTiaoMa finds the catalogue items
 * behind a code; TianJia takes one row of that answer and either raises an existing line or
 * appends a new one with its prices settled. The totals are worked out from m_lines on each call,
 * so a change to the lines needs no sum updated.
 */
#include "UTiaoMaSaoMiao.h"

#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charging.h"

fb::DataSet TTiaoMaSaoMiaoLieBiao::ChaTiaoMa(TMyDataModule &dm, const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return {};
    // IS NOT TRUE keeps items whose ISLOCKED is null, and the LEFT JOIN keeps items without a
    // category row.
    return dm.Query(QStringLiteral(
                        "SELECT C.LBMC, B.MLSN, B.MC, B.JX, B.GG, B.DW, B.DJ_JJ, B.DJ_SJ, B.YBLB, B.JSM, B.LB_3MDLB, "
                        "B.SCDWDZ, B.YPSFCFY, B.YPSFJY, B.KCSL, P.SHULIANG AS SAOMIAOSHULIANG, P.TIAOXINGMA "
                        "FROM G_3MMX_A2 P INNER JOIN G_3MMX B ON B.MLSN = P.MLSN LEFT JOIN G_3MLB C ON C.LBSN = B.LBSN "
                        "WHERE B.ISLOCKED IS NOT TRUE AND P.TIAOXINGMA = :SQLTIAOXINGMA ORDER BY B.MLSN"),
                    {{"SQLTIAOXINGMA", c}});
}

int TTiaoMaSaoMiaoLieBiao::TianJia(TMyDataModule &dm, const fb::DataSet &items, int row)
{
    const qint64 mlsn = items.value(row, "MLSN").toLongLong();
    const qint64 count = items.value(row, "SAOMIAOSHULIANG").toLongLong();
    // The first line with this MLSN absorbs the count: 24 plus a scan of 12 gives 36. Returning
    // here skips the price lookup below.
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].MLSN == mlsn) {
            m_lines[i].SL += count;
            return i;
        }
    }
    auto text = [&](const char *name) { return items.value(row, QLatin1String(name)).toString().trimmed(); };
    _TSaoMiaoJieGuoRec r;
    r.MLSN = mlsn;
    r.SL = count;
    r.MC = text("MC");
    r.GG = text("GG");
    r.DW = text("DW");
    r.LB_3MDLB = text("LB_3MDLB");
    r.LBMC = text("LBMC");
    r.YBLB = text("YBLB");
    r.YPSFJY = items.value(row, "YPSFJY").toBool();
    r.JJ = items.tvalue(row, "DJ_JJ").asDecimal();
    r.SJ_K1 = items.tvalue(row, "DJ_SJ").asDecimal();
    // a special price of 0 (or none in force, -1) is no special price
    const Decimal tejia = dm.SanDaMulu_TeJiaHuoQuJinE(mlsn);
    r.SHIFOUTEJIA = tejia > Decimal();
    r.SJ_K2 = r.SHIFOUTEJIA ? tejia : r.SJ_K1;
    m_lines << r;
    return int(m_lines.size()) - 1;
}

void TTiaoMaSaoMiaoLieBiao::ShanChu(int index)
{
    // An index outside the list is ignored; after a removal the later lines move down by one.
    if (index >= 0 && index < m_lines.size())
        m_lines.removeAt(index);
}

Decimal TTiaoMaSaoMiaoLieBiao::XiaoJi(const _TSaoMiaoJieGuoRec &line)
{
    return line.SJ_K2 * Decimal::fromInt(line.SL);
}

qint64 TTiaoMaSaoMiaoLieBiao::HeJiShuLiang() const
{
    qint64 n = 0;
    for (const _TSaoMiaoJieGuoRec &l : m_lines)
        n += l.SL;
    return n;
}

Decimal TTiaoMaSaoMiaoLieBiao::HeJiJinE() const
{
    Decimal total;
    // The running total goes through the helper line by line, so a plain sum of XiaoJi is no
    // substitute.
    for (const _TSaoMiaoJieGuoRec &l : m_lines)
        total = ShouFeiHeJi_JiaYiHang(total, l.SL, l.SJ_K2);
    return total;
}
