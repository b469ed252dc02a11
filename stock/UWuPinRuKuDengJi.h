#pragma once
// The goods receipt being assembled (进货入库单): one line per batch with its prices, batch
// number, dates and trace codes. It checks a line as typed, keeps the totals, hands the lines
// to the trace-code capture and back, and saves the whole document - batches, stock, catalogue
// prices and trace codes - in one transaction. Once saved it takes no more changes.

#include "UYaoPinZhuiSuMaCaiJi.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "data/fb/DataSet.h"

#include <QDateTime>

class TMyDataModule;
class TmyUserSecurityData;

class TWuPinRuKuDan {
public:
    struct Hang {
        qint64 MINGXIJILUSN = -1; // the batch id, drawn when the line is added
        qint64 MLSN = -1;
        QString MC, GG, DW, LB_3MDLB, JX, SCDWDZ;
        qint64 RUKUSHULIANG = 0;
        Decimal DJ_JJ, DJ_SJ;
        Decimal DJ_JJ_before, DJ_SJ_before; // the catalogue copy's prices when the line was added
        QString CHANPINPIHAO;
        QDate SHENGCHANRIQI, YOUXIAORIQI;
        QString ZHUISUMA_BASE64;
        int ZHUISUMA_SL = 0;
        Decimal XJ_JJ() const { return DJ_JJ * Decimal::fromInt(RUKUSHULIANG); }
    };
    // A line's values as typed.
    struct ShuRu {
        QString jj, sj, sl, scrq, yxrq;
    };
    struct ZhiBiao {
        Decimal jj, sj;
        qint64 sl = 0;
        QDate scrq, yxrq;
    };
    struct JieGuo {
        QString ziDuan; // "JJ", "SJ", "SL", "SCRQ" or "YXRQ"; empty when accepted
        QString wenBen;
        bool ok() const { return ziDuan.isEmpty(); }
    };
    static const QString YiCunPanWenBen;  // every change once saved
    static const QString QingJianSuoWenBen; // no item chosen, or a price or quantity not accepted
    static const QString RiQiCuoWuWenBen;
    static const QStringList &RuKuLeiXing(); // the receipt types this window books

    static JieGuo JiaoYan(const ShuRu &in, ZhiBiao &out);
    // The reminder when the item has a line already (a second batch is allowed); empty otherwise.
    QString ChongFuTiShi(qint64 mlsn, const QString &mc) const;
    void TianJia(const Hang &h);
    void XiuGai(int row, const ZhiBiao &v, const QString &pihao);
    void TiChu(int row);
    const QList<Hang> &Hangs() const { return m_hangs; }
    QString HeJiWenBen() const;

    // Every line for the trace-code capture, keyed by its batch id; and the answer taken back.
    TZhuiSuMaCaiJiList CaiJiLieBiao() const;
    void JieShouCaiJi(const TZhuiSuMaCaiJiList &lst);

    QList<_PinMuRuKuMingXiRec> Records() const;
    QList<_ZhuiSuMaRuKuMingXiRec> CodeRecords() const;

    bool YiCunPan() const { return m_danjuhao > 0; }
    qint64 DanJuHao() const { return m_danjuhao; }
    // Draws the document number and writes everything in one transaction. False leaves the
    // document editable (the number drawn is not reused); the reason is the data module's.
    bool CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 gonghuoshangsn, const QString &leixing,
                const QDateTime &rukushijian);

    // The catalogue copy of the item search: items not withdrawn, of the four stock classes.
    static fb::DataSet PinMu(TMyDataModule &dm);
    // An item's last 20 receipts, newest first.
    static fb::DataSet JiWangRuKu(TMyDataModule &dm, qint64 mlsn);

private:
    QList<Hang> m_hangs;
    qint64 m_danjuhao = -1;
};
