#include "UBaoGaoBiaoDanChaXun.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"

TBaoGaoBiaoDanChaXun::TBaoGaoBiaoDanChaXun(TMyDataModule &dm, const QString &table, const TBaoGaoLieBiao &lie,
                                           const QString &liebiaoSelect)
    : m_dm(dm), m_table(table), m_lie(lie), m_SQLString_ChaXun(liebiaoSelect)
{
}

fb::DataSet TBaoGaoBiaoDanChaXun::LieBiao(const QDate &from, const QDate &to, qint64 bingrensn) const
{
    QString sql = m_SQLString_ChaXun;
    fb::Params p{{QStringLiteral("SQLDT1"), TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(from, QTime(0, 0)))},
                 {QStringLiteral("SQLDT2"), TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(to, QTime(0, 0)))}};
    if (bingrensn > 0) {
        sql += QStringLiteral(" AND A.BINGRENSN = :BINGRENSN");
        p.insert(QStringLiteral("BINGRENSN"), bingrensn);
    }
    sql += QStringLiteral(" ORDER BY A.LIUSHUISN DESC");
    fb::DataSet ds = m_dm.Query(sql, p);
    fb::Field age;
    age.name = QStringLiteral("NIANLING");
    age.type = fb::FieldType::String;
    const int col = ds.addField(age);
    const int csrq = ds.fieldIndex(QStringLiteral("CSRQ"));
    for (int r = 0; r < ds.rowCount(); ++r)
        if (csrq >= 0 && !ds.isNull(r, csrq))
            ds.setValue(r, col, TzqkFunPack_Text::zqkConvertBirthdayToAge(ds.value(r, csrq).toDateTime().date()));
    return ds;
}

fb::DataSet TBaoGaoBiaoDanChaXun::QuanHang(qint64 liushuisn) const
{
    return m_dm.Query(TBaoGaoBianMa::QuanHangSelect(m_table, m_lie), {{QStringLiteral("LIUSHUISN"), liushuisn}});
}

QString TBaoGaoBiaoDanChaXun::JiGouMingCheng() const
{
    return m_dm
        .DBExecProc_LookupSingleton(QStringLiteral("SELECT FIRST 1 JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN"),
                                    QStringLiteral("VARCHAR"))
        .asString()
        .trimmed();
}

fb::DataSet TBaoGaoBiaoDanChaXun::MuLuXiang(qint64 mlsn) const
{
    return m_dm.Query(QStringLiteral("SELECT MLSN, MC, PZWH, SCDWDZ, YPCFYF1, JX FROM G_3MMX WHERE MLSN = :MLSN"),
                      {{QStringLiteral("MLSN"), mlsn}});
}
