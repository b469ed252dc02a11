#pragma once
// The reads of a report form window: its list of stored reports over a date range (with the
// patient's age as text), the full row of one report, the institution's name and a catalogue
// item for a drug line. Every value reaches SQL as a bound parameter.

#include "UBaoGaoBiaoDanBianMa.h"

#include <QDate>

class TMyDataModule;

class TBaoGaoBiaoDanChaXun {
public:
    // `liebiaoSelect` is the list's base SELECT: FROM <table> A ... WHERE <date> >= :SQLDT1
    // AND <date> <= :SQLDT2, with the patient's birth date as CSRQ.
    TBaoGaoBiaoDanChaXun(TMyDataModule &dm, const QString &table, const TBaoGaoLieBiao &lie,
                         const QString &liebiaoSelect);

    // Reports whose date lies from the start of `from` to the end of `to`, of one patient
    // when `bingrensn` > 0, newest key first. The field NIANLING holds the age text of CSRQ.
    fb::DataSet LieBiao(const QDate &from, const QDate &to, qint64 bingrensn) const;
    // The stored row with every column of the table, none when it is gone.
    fb::DataSet QuanHang(qint64 liushuisn) const;
    QString JiGouMingCheng() const;
    // MLSN, MC, PZWH, SCDWDZ, YPCFYF1, JX of a catalogue item (no row when it is gone).
    fb::DataSet MuLuXiang(qint64 mlsn) const;

    const QString &table() const { return m_table; }
    const TBaoGaoLieBiao &lie() const { return m_lie; }

private:
    TMyDataModule &m_dm;
    QString m_table;
    TBaoGaoLieBiao m_lie;
    QString m_SQLString_ChaXun;
};
