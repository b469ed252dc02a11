#pragma once
// The bill being dispensed by scanning: its header, its lines with the codes scanned into them,
// and the rules of scanning (only stock lines, one code once, no more codes than the charged
// quantity). The dispensing window shows it; the data module issues it.

#include "core/Decimal.h"
#include "data/UMainDataModule_SaoMaFaYao.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TMyDataModule;

class TShouFeiDanSaoMaFaYaoDan {
public:
    struct Tou {
        qint64 SHOUFEIDANJUHAO = -1;
        QDateTime SHOUFEISHIJIAN;
        QString XM;
        qint64 BINGRENSN = -1;
        Decimal XJ_A2K2;
        QString SHOUFEIFANGSHI;
    };
    struct Hang {
        qint64 SHOUFEI_MINGXIJILUSN = -1;
        qint64 MLSN = -1;
        QString MC, GG, DW, SCDWDZ, LB_3MDLB;
        qint64 SL = 0;
        Decimal DJ_K2;
        Decimal XJJE;
        QStringList ZHUISUMA; // the most recently scanned first
        bool SHIFOUCHAILING = false;
        QString RE_CHUKUSHIBAIYUANYIN;
        bool ShiKuCunHang() const; // a line of a stock category
    };

    static const QString ZhiYinWenBen;   // the guidance beside the header
    static const QString WuYaoCaiWenBen; // a bill without stock lines

    // Reads bill `djh` if it still waits for its issue; the refusal to show, empty on success.
    // Whatever was loaded before is gone. A bill without lines loads nothing and says nothing
    // (an empty text with no bill loaded).
    QString ZaiRu(TMyDataModule &dm, qint64 djh);
    void QingKong();

    bool YouShouFeiDan() const { return m_tou.SHOUFEIDANJUHAO > 0 && !m_hangs.isEmpty(); }
    const Tou &TouXinXi() const { return m_tou; }
    const QList<Hang> &Hangs() const { return m_hangs; }

    // The item a code was captured on at receipt or stock-take, when exactly one code row
    // has it.
    static std::optional<qint64> CaiJiPinMu(TMyDataModule &dm, const QString &code);
    // The first line of the item, or -1.
    int DiYiHang(qint64 mlsn) const;
    // Whether `row` may take a scan at all (a stock line); the refusal otherwise.
    QString KeSaoMa(int row) const;
    // Puts `code` first on line `row`; the refusal to show, empty when it was taken.
    QString TianJia(int row, const QString &code);
    void ShanChu(int row, const QString &code);
    void QieHuanChaiLing(int row);
    void SheChaiLing(int row, bool on);

    // The stock lines without any code, for the confirmation before dispensing.
    QString WeiSaoMaQingDan() const;
    QList<SaoMaFaYao::HangSaoMa> SaoMaQingDan() const;
    // After a failed dispensing: the feedback of each item on its first line.
    void SheFanKui(const QMap<qint64, QString> &byItem);

private:
    Tou m_tou;
    QList<Hang> m_hangs;
};
