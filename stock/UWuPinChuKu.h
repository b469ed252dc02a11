#pragma once
// The goods issue being assembled (出库单 of a supplier return, write-off or transfer): one line
// per receipt batch the operator chose, with its quantity and trace codes. It checks a line
// against the batch as listed, keeps the totals, hands the lines to the trace-code capture and
// back, and saves the whole document - the named batches decremented and the codes recorded -
// in one transaction. Once saved it takes no more changes; a failed save leaves every line (and
// its codes) in place with its outcome, so the operator corrects the short lines and saves again.

#include "UYaoPinZhuiSuMaCaiJi.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "data/fb/DataSet.h"

#include <QVariant>
#include <functional>

class TMyDataModule;
class TmyUserSecurityData;

class TWuPinChuKuDan {
public:
    // One row of the batch list: a receipt batch with stock left.
    struct PiCi {
        qint64 RUKU_MINGXIJILUSN = -1; // the batch
        qint64 MLSN = -1;
        QString MC, GG, DW, JX, LB_3MDLB, YBLB, SCDWDZ, CHANPINPIHAO;
        qint64 SHENGYUSHULIANG = 0; // as listed; the save checks it again as stored
        Decimal RUKU_JJ, DJ_SJ;
        bool YPSFJY = false;
        // From a row of PiCiLieBiao, through a field getter.
        static PiCi Cong(const std::function<QVariant(const QString &field)> &f);
    };
    struct Hang {
        qint64 CHUKUDANJUHAO = -1; // the document after a successful save
        qint64 MINGXIJILUSN = -1;  // drawn when the line is added; the issue line id once saved
        qint64 MLSN = -1;
        QString MC, GG, DW, LB_3MDLB, YBLB, JX, SCDWDZ;
        qint64 SL = 0;
        Decimal SJ, JJ;
        bool YPSFJY = false;
        qint64 CHUKUPICIHAO = -1;
        QString RE_CHUKUSHIBAIYUANYIN; // "OK" or the shortage after a save
        qint64 RUKU_MINGXIJILUSN = -1;
        QString ZHUISUMA_BASE64;
        int ZHUISUMA_SL = 0;
    };
    // Where a refusal is shown.
    enum class ZiDuan { Wu, AnNiu /* the button pressed */, JianSuo, MingCheng, ShuLiang };
    struct JieGuo {
        ZiDuan ziDuan = ZiDuan::Wu;
        QString wenBen;
        bool ok() const { return ziDuan == ZiDuan::Wu; }
    };

    static const QString YiCunPanWenBen;     // every change once saved
    static const QString QingJianSuoWenBen;  // no batch chosen, or no quantity
    static const QString KuCunBuZuWenBen;    // more than the batch holds
    static const QString ChongFuCunPanWenBen;
    static const QString WeiCunPanDaYinWenBen;
    static const QString CunPanShiBaiWenBen;
    static const QString TuiChuWenTi;
    static const QStringList &ChuKuLeiXing(); // the issue types this window books, the first chosen

    // The quantity typed: a whole number, `otherwise` when it is none.
    static qint64 ShuLiang(const QString &text, qint64 otherwise);
    // The checks of "纳入登记" for the chosen batch (null: none chosen) and the typed quantity.
    JieGuo JiaoYan(const PiCi *p, const QString &slText, qint64 &sl) const;
    // Appends a checked line; `codes` is the list-encoded trace codes captured for it.
    void TianJia(const PiCi &p, qint64 sl, const QString &codes, qint64 lineId);
    void TiChu(int row);
    QString TiChuWenTi(int row) const;
    const QList<Hang> &Hangs() const { return m_hangs; }
    QString HeJiWenBen() const;

    // The capture of the line being entered: it first, then the document's lines (so a code
    // already on one of them is refused); and its codes taken back.
    TZhuiSuMaCaiJiList XinHangCaiJi(const PiCi &p, qint64 sl, const QString &codes) const;
    static QString XinHangMa(const TZhuiSuMaCaiJiList &lst);
    // Every line for the capture, keyed by its line id; and the answer taken back.
    TZhuiSuMaCaiJiList CaiJiLieBiao() const;
    void JieShouCaiJi(const TZhuiSuMaCaiJiList &lst);

    QString CunPanWenTi(const QString &leixing) const;
    bool YiCunPan() const { return m_danjuhao > 0; }
    qint64 DanJuHao() const { return m_danjuhao; }
    // Issues every line from its batch and records its codes, in one transaction. True: the lines
    // are the issue lines now, each "OK". False: nothing is stored; the lines stay, each with its
    // outcome ("OK" or the shortage text) when the stock was short.
    bool CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &leixing, const QString &kehu);
    // Whether the last failed save found a short line (else it failed for another reason).
    bool YouKuCunBuZu() const;

    // Receipt batches with stock of items not withdrawn, of the four stock classes.
    static fb::DataSet PiCiLieBiao(TMyDataModule &dm);

private:
    QList<Hang> m_hangs;
    qint64 m_danjuhao = -1;
};
