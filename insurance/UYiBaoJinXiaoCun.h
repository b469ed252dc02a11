#pragma once
// The rules of the inventory upload window, testable without a screen: the movement kinds and
// what each is reported as, message ids and batch numbers, trace codes, the senders of one
// message, the upload loop, the outbox that keeps a report from going twice, and the receipt,
// initial-stock and stock-count reports with their withdrawals. The issue reports live in
// UYiBaoJinXiaoCun_ChuKu.cpp.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_KuCun.h"
#include "data/UMainDataModule_YiBaoJinXiaoCun.h"
#include "data/fb/DataSet.h"

#include <functional>

class TMyDataModule;

class TYiBaoJinXiaoCun {
public:
    // What a receipt or issue kind is reported as.
    struct LeiXing {
        const char *kind;     // the movement kind as stored on the document
        bool ruKu;            // receipt (true) or issue
        const char *first;    // transaction of the first message: "3503", "3504", "3505" or "3502"
        bool companion;       // a 3502 follows the first message
        const char *chgType;  // inv_chg_type of the 3502
        const char *geayFlag; // prod_geay_flag of a purchase ("" otherwise)
    };
    // The kinds reported; any other kind is passed over. A supplier return ("供货商退货") takes
    // its change type from the kind of the receipt it returns (`sourceKind`).
    static const QList<LeiXing> &LeiXingBiao();
    static const LeiXing *ChaLeiXing(const QString &kind, bool ruKu, const QString &sourceKind = QString());
    // inv_data_type a 3507 names a report of `infno` by: "1" 3501, "2" 3502, "3" 3503/3504,
    // "4" 3505.
    static QString ShuJuLeiXing(const QString &infno);
    // The refusal prefix of a transaction's answer.
    static QString CuoWuQianZhui(const QString &infno);

    // `gongZuoZhan` names this workstation in the outbox (the host name by default); `usd` is
    // the operator who reports (kept as a copy).
    TYiBaoJinXiaoCun(TMyDataModule &dm, THuNanYB &yb, const TmyUserSecurityData &usd,
                     const QString &gongZuoZhan = QString());

    // ---- message id, time and batch number (all from the database server)
    struct XiaoXi {
        QDateTime t;
        QString msgid, inf_time;
    };
    XiaoXi XinXiaoXi();
    QString XinPiCiHao();

    // ---- the senders: one message each, true when the platform accepted it
    bool ShangChuan_3501(const _Rec_3501_In &r, const QStringList &zhuisuma_list, const QString &msgid,
                         const QString &inf_time, QString &errormsg);
    bool ShangChuan_3502(const _Rec_3502_In &r, const QStringList &zhuisuma_list, const QString &msgid,
                         const QString &inf_time, QString &errormsg);
    bool ShangChuan_3503(const _Rec_3503_In &r, const QString &msgid, const QString &inf_time, QString &errormsg);
    bool ShangChuan_3504(const _Rec_3504_In &r, const QString &msgid, const QString &inf_time, QString &errormsg);
    bool ShangChuan_3505(const _Rec_3505_In &r, const QStringList &zhuisuma_list, const QString &msgid,
                         const QString &inf_time, QString &errormsg);
    bool ShanChu_3507(const QString &fixmedins_bchno, const QString &inv_data_type, const QString &msgid,
                      const QString &inf_time, QString &errormsg);

    // ---- trace codes: of a receipt line (`bRuKu`) or an issue line; an item's codes not yet
    // issued; the codes recorded at a count line
    void HuoQuZhuiSuMa(bool bRuKu, qint64 mingxijilusn, QStringList &list);
    QStringList WeiChuKuZhuiSuMa(qint64 mlsn);
    QStringList PanDianZhuiSuMa(qint64 pandianMingxijilusn);

    // ---- one report through the outbox
    enum class BaoGaoJieGuo {
        JieShou,   // accepted and recorded
        WeiJiLu,   // accepted, the local record failed (the next run writes it)
        JuJue,     // refused or not sent (nothing at the platform)
        WeiZhi,    // no readable answer: the next run settles it
        YiShangChuan, // refused before sending: reported already, or being reported elsewhere
    };
    // Sends the report `f` (its record in f.jiLu) with the request `build` makes once the row
    // is claimed. A primary report claims its stock row first; a companion only writes its
    // outbox row. `errormsg` is the sender's or the database's text.
    BaoGaoJieGuo BaoGao(TYbKcFaSong &f, bool primary, const std::function<bool(QString &)> &send,
                        QString &errormsg);

    // Settles what earlier runs left open: accepted reports not recorded are recorded; reports
    // without an answer are withdrawn by batch (a refused withdrawal means the platform holds
    // nothing). This workstation's rows at once, other workstations' after the gateway's
    // time-out. Returns the texts of what could not be settled (empty when all went).
    QString JieSuan();

    // ---- the upload loop
    enum class HangJieGuo { JiShu, TiaoGuo, ShiBai };
    using HangChuLi = std::function<HangJieGuo(int row, QString &errormsg)>;
    // Called before each row with the rows handled so far; false stops the run.
    using JinDu = std::function<bool(int handled, int counted)>;
    // Handles rows from the first (or from `current`) until `maxcount` rows counted or the list
    // ends; a single upload (maxcount 1, from the current row) handles one row whatever its
    // outcome. `current` ends on the last row handled. Returns the rows counted; `errormsg`
    // is the last refusal or failure of the run.
    static int XunHuan(int rowCount, int &current, int maxcount, bool bFromCurrentRow, const HangChuLi &handle,
                       QString &errormsg, const JinDu &progress = {});

    // One line of an upload loop: the primary report `f` (request sent by `send`), then, once
    // it was accepted, `companion` (when given; it returns its own failure text). Counted when
    // the platform took the primary, even if its local record failed. `yiShangChuan` is the
    // text for a line reported already, `juJue` the prefix of a refusal or unknown answer.
    HangJieGuo BaoGaoHang(TYbKcFaSong &f, const std::function<bool(QString &)> &send, const QString &yiShangChuan,
                          const QString &juJue, const std::function<QString()> &companion, QString &errormsg);

    // ---- receipts
    // The purchase mode tags of "进货采购模式", in the combo's order (the last, "9", preset).
    static const QList<QPair<QString, QString>> &JinHuoCaiGouMoShi();
    // Reports the receipt line in row `row` of the receipt waiting list.
    HangJieGuo ShangChuanRuKuHang(const fb::DataSet &ds, int row, const QString &prod_purc_type, QString &errormsg);
    // Withdraws the purchase of log row `k3503` (row of the reported purchases), the returns
    // reported against it and their companions. `confirm` is asked the question; false ends.
    // Returns the text to show (empty: nothing).
    QString CheHuiCaiGou(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm);
    QString CheHuiQiTaRuKu(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm);

    // ---- issues (UYiBaoJinXiaoCun_ChuKu.cpp)
    // Reports the issue line in row `row` of the issue waiting list: a sale as 3505, a return
    // to the supplier as 3504 under its receipt's batch, each followed by its companion 3502;
    // a transfer out, loss or scrapping as a lone 3502. Counted when the first message went.
    HangJieGuo ShangChuanChuKuHang(const fb::DataSet &ds, int row, QString &errormsg);
    // Withdraw the report in row `row` of the reported sales, supplier returns or other issues.
    // A return's withdrawal takes back, as the platform does, the purchase it returns and every
    // return of that purchase, each with its companion.
    QString CheHuiXiaoShou(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm);
    QString CheHuiTuiHuo(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm);
    QString CheHuiQiTaChuKu(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm);

    // ---- initial stock and stock counts
    // The initial stock of an item: the cut-off D (the start date's day when it is later than
    // the day of the first receipt, else the first receipt's time) and what was received and
    // issued before the start of D's day. `youJinHuo` false when the item was never received.
    struct ChuShiKuCun {
        bool youJinHuo = false;
        QDateTime D;
        qint64 received = 0, issued = 0;
        qint64 kuCun() const { return received - issued; }
    };
    ChuShiKuCun JiSuanChuShiKuCun(qint64 mlsn, const QDateTime &qiShiRiQi);
    // Reports the initial stock of the item in row `row` of the items waiting (3501, then its
    // companion 3502 "106"). Returns the text to show (empty: nothing).
    QString ShangChuanChuShiKuCun(const fb::DataSet &ds, int row, const QDateTime &qiShiRiQi,
                                  const std::function<bool(const QString &)> &confirm);
    QString CheHuiChuShiKuCun(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm);
    // The latest stock count, when it is at most 30 days old by the server's date: its number in
    // `danju`; otherwise the refusal.
    QString ZuiJinPanDian(qint64 &danju);
    QString ShangChuanPanCun(const fb::DataSet &ds, int row);
    QString CheHuiPanCun(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm);

    // ---- the window's lists (read-only queries with bound values)
    enum class LieBiao {
        ChuShi_1,          // items waiting for initial stock
        ChuShi_2,          // reported initial stock (upload time in range)
        RuKuMingXi,        // receipt lines waiting (from the start date on)
        RUKU_3503,         // reported purchases
        RUKU_QiTa_3502,    // reported transfers in and stock gains
        ChuKuMingXi,       // issue lines waiting
        ChuKu_3505,        // reported sales
        ChuKu_3504,        // reported supplier returns
        ChuKu_QiTa_3502,   // reported transfers out, losses and scrapping
        PanCun_3501_T1,    // lines of the latest count not reported
        PanCun_3501_T2,    // reported count lines
    };
    struct LieDingYi {
        QString field, caption;
    };
    static QList<LieDingYi> LieBiaoLie(LieBiao l);
    // The column the local filter box searches (name), and for the issue list the doctor's
    // name matched exactly.
    static QString ShaiXuanLie(LieBiao l);
    // Runs list `l`: waiting lists from the start of `d1`'s day, reported lists with the upload
    // time from the start of `d1`'s day to the end of `d2`'s, the count lines of count `danju`.
    fb::DataSet ChaXun(LieBiao l, const QDate &d1, const QDate &d2 = QDate(), qint64 danju = 0);

    TMyDataModule &dm() { return m_dm; }
    THuNanYB &yb() { return m_yb; }
    qint64 userSn() const { return m_userSn; }

    // ---- helpers shared with the issue side
    // A companion's active log row of the primary (transaction `infno`, log row `sn`): its
    // MINGXIJILUSN and batch number; 0 and empty when there is none.
    QPair<qint64, QString> HuoDongGuanLianDan(const QString &infno, qint64 sn);
    // Withdraws a companion by its own 3507 ("2"); true when accepted. `m2` is that 3507's msgid.
    bool CheHuiGuanLianDan(const QString &bchno, QString &m2, QString &errormsg);
    // A fresh log-row number (seq_kb02).
    qint64 XinRiZhiHao();

private:
    // A report of `infno` about stock row yuanBiao/yuanSn under batch `bchno`, logged in `table`
    // under a fresh log-row number; `biaoJi` marks the stock row reported with that batch.
    TYbKcFaSong XinBaoGao(const QString &infno, const QString &yuanBiao, qint64 yuanSn, qint64 mlsn,
                          const QString &name, const XiaoXi &x, const QString &bchno, const QString &table,
                          bool biaoJi);
    // The log columns of a stock change (G_BA01_K3502) of receipt or issue line `line`.
    QList<QPair<QString, QVariant>> BianGengLie(const _Rec_3502_In &c, const XiaoXi &x, bool ruKu, qint64 danju,
                                                qint64 line, const QString &kind, qint64 mlsn, bool linked) const;
    // Sends `c`, the companion stock change of the accepted primary report `f`, logged with
    // `columns` plus its link to `f` (batch, transaction, log row). Empty when accepted and
    // recorded; else `weiJiLu` (accepted, not recorded) or `juJue` followed by the reason.
    QString FaGuanLianDan(const TYbKcFaSong &f, const _Rec_3502_In &c, const XiaoXi &x,
                          QList<QPair<QString, QVariant>> columns, const std::function<QStringList()> &codes,
                          const QString &weiJiLu, const QString &juJue);
    // Withdraws the active companion of log row `sn` of `infno` by its own 3507; added to `c`
    // when accepted, else its refusal to `notes`.
    void GuanLianDanCheHui(const QString &infno, qint64 sn, TYbKcCheHui &c, QStringList &notes);
    // The local half of a 3507 (m1) that took back purchase batch `b`: the purchase, every
    // return reported under it, their stock rows, companions and unsettled outbox rows.
    void CaiGouPiCiCheHui(const QString &b, const QString &m1, TYbKcCheHui &c, QStringList &notes);
    // The withdrawal frame: the report in row `row` of a reported list (its log table
    // d.table) is withdrawn when it is still active and the operator says yes to `question`:
    // one 3507 of its batch and d.dataType, then the local half `local` fills (given the log
    // row, the batch and that 3507's msgid) is written in one transaction. Returns the text to
    // show: a refusal, or what `local` noted.
    struct CheHuiDingYi {
        QString table, dataType, meiYou, yiCheHui, benDiCuo;
    };
    using CheHuiBenDi = std::function<QString(qint64 logSn, const QString &b, const QString &m1, TYbKcCheHui &c)>;
    QString CheHui(const fb::DataSet &ds, int row, const CheHuiDingYi &d, const std::function<QString()> &question,
                   const std::function<bool(const QString &)> &confirm, const CheHuiBenDi &local);
    // Withdraws a reported purchase or (`tuiHuo`) a return of one: one 3507 takes back the batch.
    QString CheHuiCaiGouPiCi(const fb::DataSet &ds, int row, bool tuiHuo,
                             const std::function<bool(const QString &)> &confirm);
    // Withdraws a lone stock change of a receipt (`ruKu`) or an issue line.
    QString CheHuiDan3502(const fb::DataSet &ds, int row, bool ruKu, const std::function<bool(const QString &)> &confirm);

    // accepted; refused by the platform; no readable answer (it may be there); stopped before
    // it left the workstation (certainly not there)
    enum class FaSong { JieShou, JuJue, WeiZhi, NotSent };
    FaSong faSong(const QString &infno, const QString &request, QString &errormsg);
    bool send(const QString &infno, const QString &request, QString &errormsg);
    FaSong m_lastSend = FaSong::JuJue;
    TMyDataModule &m_dm;
    THuNanYB &m_yb;
    TmyUserSecurityData m_usd;
    qint64 m_userSn;
    QString m_gongZuoZhan;
};
