/*
 * Runs the read queries behind a report form and returns their results as datasets, or as plain
 * text for the institution's name. The list extends a SELECT supplied by the caller and then
 * computes an age column in memory, while the full row uses the SELECT derived from the column
 * table. The data module is held by reference and must outlive this object.
 */
#include "UBaoGaoBiaoDanChaXun.h"
#include "widgets/UChaXunChuangKouJiLei.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

TBaoGaoBiaoDanChaXun::TBaoGaoBiaoDanChaXun(TMyDataModule &dm, const QString &table, const TBaoGaoLieBiao &lie,
                                           const QString &liebiaoSelect)
    : m_dm(dm), m_table(table), m_lie(lie), m_SQLString_ChaXun(liebiaoSelect)
{
}

fb::DataSet TBaoGaoBiaoDanChaXun::LieBiao(const QDate &from, const QDate &to, qint64 bingrensn) const
{
    TChaXunYuJu q(m_SQLString_ChaXun);
    // The patient condition belongs to the WHERE clause, so it has to be added before ORDER BY.
    // Both fragments rely on the base SELECT using the alias A.
    q.TianJiaId(QStringLiteral("A.BINGRENSN"), bingrensn);
    q.TianJia(QStringLiteral(" ORDER BY A.LIUSHUISN DESC"));
    q.SheRiQi(from, to, QStringLiteral("SQLDT1"), QStringLiteral("SQLDT2"));
    fb::DataSet ds = q.ZhiXing(m_dm);
    const int csrq = ds.fieldIndex(QStringLiteral("CSRQ"));
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("NIANLING"), [&](int r) {
        // Without a CSRQ column or a birth date the age stays blank instead of being computed from
        // an invalid date.
        return csrq < 0 || ds.isNull(r, csrq)
                   ? QString()
                   : TzqkFunPack_Text::zqkConvertBirthdayToAge(ds.value(r, csrq).toDateTime().date());
    });
    return ds;
}

fb::DataSet TBaoGaoBiaoDanChaXun::QuanHang(qint64 liushuisn) const
{
    return dataaccess::query(m_dm, TBaoGaoBianMa::QuanHangSelect(m_table, m_lie), {{QStringLiteral("LIUSHUISN"), liushuisn}});
}

// The ordering makes FIRST 1 predictable: with several rows, the one with the lowest LIUSHUISN
// supplies the name.
QString TBaoGaoBiaoDanChaXun::JiGouMingCheng() const
{
    return dataaccess::lookupSingleton(m_dm,
                                       QStringLiteral("SELECT FIRST 1 JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN"),
                                       QStringLiteral("VARCHAR"))
        .asString()
        .trimmed();
}

fb::DataSet TBaoGaoBiaoDanChaXun::MuLuXiang(qint64 mlsn) const
{
    return dataaccess::query(m_dm, QStringLiteral("SELECT MLSN, MC, PZWH, SCDWDZ, YPCFYF1, JX FROM G_3MMX WHERE MLSN = :MLSN"),
                      {{QStringLiteral("MLSN"), mlsn}});
}
