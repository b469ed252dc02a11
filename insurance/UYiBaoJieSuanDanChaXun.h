#pragma once
// What the settlement query window asks of the clinic database, without a screen: the
// settlement rows for a set of conditions (every typed value a bound parameter), the totals
// line, the local name filter, the insured areas seen in the last three years, the uploaded
// lines of a settlement and the text of the reversal and cancellation confirmations.

#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"

#include <QDate>
#include <QString>

struct TJieSuanDanTiaoJian {
    QDate d1, d2;             // settlement days, both inclusive
    QString certno;           // the card holder's certificate number; empty: any
    QString insutype;         // insurance type code; empty: any
    QString med_type;         // medical type code; empty: any
    enum ShiFou { QuanBu = 0, Shi = 1, Fou = 2 };
    ShiFou chexiao = Fou;     // cancelled
    ShiFou chongzheng = Fou;  // reversed
    QString insuplc_admdvs;   // insured area; empty: any
    enum FanWei { BuXianZhi = 0, DiShiTongChou = 1, ShengNeiYiDi = 2, KuaShengYiDi = 3 };
    FanWei fanwei = BuXianZhi;
    QString benDiQuHua;       // the clinic's own area code (the scope needs more than 3 characters)
};

class TYiBaoJieSuanDanChaXun {
public:
    struct Sql {
        QString text;
        fb::Params params;
    };
    // The statement of a query: all columns of G_BA02_A2207A, newest settlement first.
    static Sql GouZaoChaXun(const TJieSuanDanTiaoJian &t);
    static fb::DataSet ChaXun(const TJieSuanDanTiaoJian &t);
    // "本次查询共计%d 笔单据,总医疗费 %6.2f元。…" over all rows, exact sums.
    static QString HeJiWenBen(const fb::DataSet &ds);
    // The local filter: the patient's or the card holder's name contains `t` (trimmed; empty
    // matches every row).
    static bool PiPei(const fb::DataSet &ds, int row, const QString &t);
    // Distinct trimmed insured areas of settlements of the last 1095 days, ascending.
    static QStringList CanBaoDiQuLieBiao();
    // The fee lines the clinic uploaded for a settlement.
    static fb::DataSet ShangChuanMingXi(const QString &setl_id);
    // The confirmation of a reversal or cancellation: `lead` followed by the settlement lines.
    static QString QueRenWenBen(const QString &lead, const fb::DataSet &ds, int row);
    // The policy items (100001) as the information box shows them.
    struct ZhengCeXiang {
        QString polItemCode, polItemName, selfPayProp, fundPayProp;
        QString selfPayAmt, fundPayAmt, polItemPaySum; // "#0.00"
    };
    static QString ZhengCeWenBen(const QList<ZhengCeXiang> &items);
};
