#pragma once
// Writes of the inventory upload to the insurance platform (the upload window and its tests
// only): claiming a stock row through the outbox, recording an accepted report, settling
// reports whose outcome was not recorded, and the local half of a withdrawal. Kept out of
// UMainDataModule.h because only that window calls them.
//
// The road of one report: YiBaoKuCun_ZhanYong claims the stock row under its row lock and
// writes the outbox row (state 'P') in one committed transaction; the message goes out; an
// accepted report is recorded by YiBaoKuCun_JiLu (log row, stock flag and outbox 'D' in one
// transaction, or outbox 'A' when that fails); a refused one is marked 'R'; a report without
// a readable answer stays 'P'. The next run settles 'A' and 'P' rows first.

#include "core/UmyUserSecurityData.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QVariant>

class TMyDataModule;

// What an accepted report is recorded with.
struct TYbKcJiLu {
    QString table;                           // G_BA01_K3501 .. G_BA01_K3505
    qint64 sn = 0;                           // its MINGXIJILUSN, taken before the report is sent
    QList<QPair<QString, QVariant>> columns; // every other column written
    // The stock row marked reported: "G_KC_R2", "G_KC_C2" (flag and batch number), "G_3MMX"
    // (flag only) or empty (a count line or a companion marks nothing).
    QString biaoJiBiao;
    qint64 biaoJiSn = 0;
    QString biaoJiBchno;

    QString toJson() const;
    static TYbKcJiLu fromJson(const QString &json);
};

// One outbox row.
struct TYbKcFaSong {
    qint64 id = 0;
    QString infno, msgid, bchno, dataType;
    QString yuanBiao; // G_3MMX, G_KC_R2, G_KC_C2 or G_KC_P2
    qint64 yuanSn = 0;
    bool companion = false;
    qint64 mlsn = 0;
    QString name;
    QString zhuangTai; // P, A, D, R, W, X
    QString gongZuoZhan;
    QDateTime faSongShiJian;
    TYbKcJiLu jiLu;
};

enum class TYbKcZhanYong {
    ZhanYong,     // claimed: the outbox row is written, the report may go
    YiShangChuan, // the row is reported, or another workstation holds or is reporting it
    ShiBai,       // database error (LastErrorText)
};

// Every write here is made by `usd` under the inventory upload right.

// Claims the stock row of the primary report `f` (f.id is filled): under the row's lock, the
// row must not be reported and must have no unsettled report; then the outbox row is written
// and committed.
TYbKcZhanYong YiBaoKuCun_ZhanYong(TMyDataModule &dm, const TmyUserSecurityData &usd, TYbKcFaSong &f);
// Writes the outbox row of a companion report (its primary holds the line).
bool YiBaoKuCun_XieFaSong(TMyDataModule &dm, const TmyUserSecurityData &usd, TYbKcFaSong &f);
// After an accepted report: the log row, the stock flag and outbox 'D' in one transaction.
// False with the database's reason in `error` when that fails; the outbox row is then marked
// 'A' (in a transaction of its own), so the next run records it.
bool YiBaoKuCun_JiLu(TMyDataModule &dm, const TmyUserSecurityData &usd, const TYbKcFaSong &f, QString &error);
// Marks an outbox row 'R' (refused), 'W' (withdrawn by `msgid`) or 'X' (nothing held).
bool YiBaoKuCun_BiaoJiFaSong(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 id, const QString &zhuangTai,
                             const QString &msgid = QString());
// The outbox rows that wait to be settled ('P' or 'A'): those of `gongZuoZhan`, and those of
// other workstations sent before `olderThan`.
QList<TYbKcFaSong> YiBaoKuCun_DaiJieSuan(TMyDataModule &dm, const QString &gongZuoZhan, const QDateTime &olderThan);
// The unsettled outbox rows of one batch number and transaction.
QList<TYbKcFaSong> YiBaoKuCun_WeiJieSuanPiCi(TMyDataModule &dm, const QString &bchno, const QString &infno);

// The local half of a withdrawal, in one transaction.
struct TYbKcCheHui {
    // stock rows whose reported flag (and batch number) go back to NULL: "G_KC_R2", "G_KC_R2_A2"
    // (by the receipt line it archives), "G_KC_C2", "G_KC_C2T2", "G_3MMX"
    QList<QPair<QString, qint64>> qingChu;
    // log rows marked withdrawn: table, MINGXIJILUSN and the msgid of the 3507 that took it
    struct RiZhi {
        QString table;
        qint64 sn = 0;
        QString msgid;
    };
    QList<RiZhi> riZhi;
    // outbox rows the same 3507 settled
    QList<QPair<qint64, QString>> faSong;
};
// False with the database's message in `error` (everything rolled back).
bool YiBaoKuCun_CheHui(TMyDataModule &dm, const TmyUserSecurityData &usd, const TYbKcCheHui &c, QString &error);
