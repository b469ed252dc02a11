#pragma once
// The stock-take document being counted (库存盘点): one line per counted receipt batch with its
// book and counted quantity and its trace codes as found. Lines are entered one by one or
// generated for every batch with stock ("相符" until counted otherwise); saving books the
// differences. Once saved it takes no more changes.

#include "UYaoPinZhuiSuMaCaiJi.h"
#include "data/UMainDataModule_KuCunPanDian.h"
#include "data/fb/DataSet.h"

#include <functional>

class TMyDataModule;
class TmyUserSecurityData;

class TKuCunPanDianDan {
public:
    using Hang = _KuCunPanDianMingXiRec;

    static const QString YiCunPanWenBen;    // any change once saved
    static const QString QingJianSuoWenBen; // no batch chosen
    static const QString ShuLiangCuoWuWenBen;
    static const QString DouWeiLingWenBen;
    // The batch-list ranges, in the order of the window's radio buttons.
    enum class FanWei { YouYuLiang, Jin1Nian, Jin3Nian, Jin5Nian };

    // A count as typed, against the batch's book: the refusal, empty when accepted (`shiji` set).
    static QString JiaoYanShuLiang(const QString &typed, qint64 zhangmian, qint64 &shiji);
    // The line of a batch-list or generation row (columns of PiCiLieBiao), counted `shiji`.
    static Hang HangOfRow(const fb::DataSet &ds, int row, qint64 shiji);
    // The same from a getter of the row's fields (the search box's current row).
    static Hang HangOf(const std::function<QVariant(const QString &field)> &f, qint64 shiji);

    int HangOfBatch(qint64 batch) const; // -1 when the batch has no line
    static QString ChongFuWenTi(const QString &mc);
    // Adds a line in its place (item, then batch); its gain or loss follows from its counts.
    // A line of the same batch is replaced.
    void TianJia(Hang h);
    QString TiChuWenTi(int row) const;
    void TiChu(int row);
    // Every batch with stock as one "相符" line, codes as found, line ids from `firstId` on; the
    // lines so far are discarded.
    void PiLiangShengCheng(const fb::DataSet &batches, const QHash<qint64, QStringList> &codes, qint64 firstId);
    const QList<Hang> &Hangs() const { return m_hangs; }

    struct TongJi {
        int zong = 0, xiangFu = 0, panYing = 0, panKui = 0;
    };
    TongJi Tongji() const;
    QString CunPanWenTi() const;

    // Every line for the trace-code capture, keyed by line id; and the answer taken back.
    TZhuiSuMaCaiJiList CaiJiLieBiao() const;
    void JieShouCaiJi(const TZhuiSuMaCaiJiList &lst);

    bool YiCunPan() const { return m_danjuhao > 0; }
    qint64 DanJuHao() const { return m_danjuhao; }
    // Saves in one transaction (see KuCunPanDian_CunPan). False leaves the document editable,
    // with `error` the reason.
    bool CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &beizhu, QString &error,
                const std::function<bool(int done)> &progress = {});

    // ---- reads
    // The batch list of the search box: batches of unlocked stock items, never those a gain made.
    static fb::DataSet PiCiLieBiao(TMyDataModule &dm, FanWei fanwei);
    // Every batch with stock (same columns), for batch generation.
    static fb::DataSet ShengChengPiCi(TMyDataModule &dm);
    // The codes not yet issued of every batch with stock, by batch, in the order they were stored.
    static QHash<qint64, QStringList> WeiChuKuMa(TMyDataModule &dm);
    // The codes not yet issued of one batch, and its remaining quantity and item stock now.
    static QStringList PiCiMa(TMyDataModule &dm, qint64 batch);
    static bool DangQianKuCun(TMyDataModule &dm, qint64 batch, qint64 &zhangmian, qint64 &zongkucun);

private:
    QList<Hang> m_hangs;
    qint64 m_danjuhao = -1;
};
