#pragma once
// Reconciliation with the fund and clearing: the records of 3201-3204, the period totals, the
// detail file sent with 3202 and the reader of the result file the platform answers.
//
// A period is read from G_BA02_A2207A by settlement time, from the start of its first day to
// the end of its last day; reversed settlements (2601) never took effect and are left out. A
// cancelled settlement (2208) stays in with its cancellation: it counts twice and nets to zero.

#include "core/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class TMyDataModule;

struct _Rec_3201_Out {
    QString setl_optins;
    QString stmt_rslt;
    QString stmt_rslt_dscr;
};

struct _Rec_3202_In {
    QString setl_optins;
    QString file_qury_no;
    QDate stmt_begndate;
    QDate stmt_enddate;
    Decimal medfee_sumamt;
    Decimal fund_pay_sumamt;
    Decimal cash_payamt;
    int fixmedins_setl_cnt = 0;
    QString clr_type;
    QString refd_setl_flag;
};

struct _Rec_3203_In {
    QString clr_type;
    QString clr_way;
    QString setlym;
    int psntime = 0;
    Decimal medfee_sumamt;
    Decimal med_sumfee;
    Decimal fund_appy_sum;
    Decimal cash_payamt;
    Decimal acct_pay;
    QDate begndate;
    QDate enddate;
};

// One settlement of a period as the totals and the detail file need it.
struct TYiBaoDuiZhangJieSuan {
    bool shifouchexiao = false;
    QString setl_id, mdtrt_id, psn_no, chexiao_setl_id, insutype;
    Decimal medfee_sumamt, fund_pay_sumamt, acct_pay, psn_cash_pay;
};

// What a period adds up to: exact sums, a cancelled settlement adding nothing and counting 2.
struct TYiBaoQiJianHeJi {
    Decimal medfee_sumamt, fund_pay_sumamt, acct_pay, psn_cash_pay;
    int fixmedins_setl_cnt = 0;
};

// One line of the platform's detail result, its seven fields trimmed.
struct TYiBaoDuiMingXiJieGuoHang {
    QString psn_no, mdtrt_id, setl_id, msgid, stmt_rslt, refd_setl_flag, memo;
};

// A result line as the detail grid shows it, completed from the clinic's own settlement or,
// for one the clinic does not hold, from the platform (5203).
struct TYiBaoDuiMingXiXianShiHang {
    TYiBaoDuiMingXiJieGuoHang h;
    int RecNumber = 0;
    QString certno, psn_name, stmt_rslt_label, refd_setl_flag_label;
    Decimal medfee_sumamt;
    QDateTime setl_time;
};

class THuNanYB;

namespace yibaoduizhang {

// The period: start of the first day, end of the last day (the last millisecond of it).
QDateTime QiJianKaiShi(const QDate &d1);
QDateTime QiJianJieShu(const QDate &d2);
// Both days in the same calendar month.
bool TongYiYueDu(const QDate &d1, const QDate &d2);

// The settlements of the period for the clearing type and agency, and the insurance type when
// not empty, in settlement time order. Reversed ones are left out. Errors propagate.
QList<TYiBaoDuiZhangJieSuan> QiJianJieSuan(TMyDataModule &dm, const QDate &d1, const QDate &d2,
                                           const QString &insutype, const QString &clr_type,
                                           const QString &clr_optins);
TYiBaoQiJianHeJi HeJi(const QList<TYiBaoDuiZhangJieSuan> &list);

// The detail file "a3202.txt": UTF-8 with byte-order mark, CR LF after every line, the line of
// seven zeros first, then a line per settlement and one more per cancellation (negated amounts).
QByteArray MingXiWenJian(const QList<TYiBaoDuiZhangJieSuan> &list);

// Reads the result text line by line; blank lines are skipped. A line of fewer than seven TAB
// fields stops the reading with the error text (the rows before it stay in `rows`).
bool JieXiJieGuo(const QByteArray &utf8, QList<TYiBaoDuiMingXiJieGuoHang> &rows, QString &error);

// Completes the result lines: a settlement of the period (any types; reversed ones left out)
// found by its id gives name, certificate, time and amount; any other is asked of the platform
// by 5203. Each failing 5203 adds its text to `errors` and leaves "本机软件无" on its row.
// Database errors propagate. The two steps below, one after the other.
QList<TYiBaoDuiMingXiXianShiHang> BuQuanJieGuo(THuNanYB &yb, TMyDataModule &dm, const QDate &d1, const QDate &d2,
                                               const QList<TYiBaoDuiMingXiJieGuoHang> &rows, QStringList &errors);
// The first step, on the clinic's own data only (one statement): the result lines completed from
// the settlements of the period; a line the clinic does not hold shows "本机软件无" and its
// index goes into `unknown`, for the platform to complete. Database errors propagate.
QList<TYiBaoDuiMingXiXianShiHang> PiPeiJieGuo(TMyDataModule &dm, const QDate &d1, const QDate &d2,
                                              const QList<TYiBaoDuiMingXiJieGuoHang> &rows, QList<int> &unknown);
// The second step for one such line: asks the platform (5203, its message time `t`) and fills
// the line from the answer. A failure returns its text and leaves the line as it was.
QString BuQuanWeiZhiHang(THuNanYB &yb, TYiBaoDuiMingXiXianShiHang &line, const QDateTime &t);

// Largest archive the detail result may be and the largest text it may unpack to.
constexpr qint64 JieGuoZuiDaZiJie = 64LL * 1024 * 1024;

} // namespace yibaoduizhang
