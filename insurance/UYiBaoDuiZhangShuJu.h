#pragma once
// The clinic's stored accounts with the fund: reconciliations (G_BK02_3201 with the settlements
// of each in G_BK02_3202), the fund's payment, clearing applications (G_BA02_QINGSUANSHENQING)
// and the lock they put on the settlements they cover. Operations on the data module, kept out
// of UMainDataModule.h because only the insurance windows call them. Each write runs in one
// transaction and returns false with the text to show.

#include "core/Decimal.h"

#include <QDate>
#include <QString>

class TMyDataModule;
class TmyUserSecurityData;
struct TYiBaoQiJianHeJi;

struct TYiBaoDuiZhangQiJian {
    QString insutype, clr_type, setl_optins;
    QDate d1, d2;
};

// Stores the reconciliation of a period: the open one of the same period (and its settlement
// rows) is replaced, all in one transaction; the settlement rows are the period's settlements
// that are neither cancelled nor reversed. A paid period is refused ("【HIS】该期间的清算类型已经
// 清算回款,不能记录重复对账数据！") and nothing is stored. Two workstations storing the same period
// at once leave one reconciliation: the one that loses the race replaces the other's. Stored
// by `usd` under the reconciliation right.
bool YiBaoDuiZhang_CunChu(TMyDataModule &dm, const TmyUserSecurityData &usd, const TYiBaoDuiZhangQiJian &q,
                          const TYiBaoQiJianHeJi &heji, qint64 &zongzhangdanjuhao, QString &error);
QString YiBaoDuiZhang_YiHuiKuanTiShi();

// The fund's payment of a reconciliation, once, by `usd` under the repayment right: false with
// "操作失败!" when it is paid already (another workstation registered it first) or the row is gone.
bool YiBaoDuiZhang_HuiKuanDengJi(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 zongzhangdanjuhao,
                                 const QDate &riqi, const Decimal &jine, const Decimal &koukuan,
                                 const QString &beizhu, QString &error);

struct TYiBaoQingSuanShenQing {
    QDate d1, d2;
    QString clr_type, clr_options, insutype, clr_ym, clr_appy_evt_id;
    int clr_cnt = 0;
    Decimal medfee_sumamt, fund_pay_sumamt, acct_pay, cash_payamt;
};

// Whether the month already has an application not revoked for these types and agency.
bool YiBaoQingSuan_YouHuoDongShenQing(TMyDataModule &dm, const QString &clr_ym, const QString &clr_type,
                                      const QString &insutype, const QString &clr_options);
QString YiBaoQingSuan_ChongFuTiShi();
// Records an application the platform accepted (OPTINS_PAY_SUMAMT = fund + personal account),
// applied for by `usd` under the reconciliation right.
bool YiBaoQingSuan_JiLu(TMyDataModule &dm, const TmyUserSecurityData &usd, const TYiBaoQingSuanShenQing &a,
                        QString &error);
// Marks an application revoked by `usd` (under the withdrawal right), only while it is active;
// `changed` tells whether it was (a row revoked meanwhile elsewhere is left as that workstation
// wrote it).
bool YiBaoQingSuan_CheXiao(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 mingxijilusn, bool &changed,
                           QString &error);

// A settlement inside an active clearing application, or inside a reconciliation whose payment
// is registered, belongs to the fund's accounts: it is no longer reversed locally. True with
// the refusal in `why` then. Errors propagate.
bool YiBaoJieSuan_YiRuQingSuan(TMyDataModule &dm, const QString &setl_id, QString &why);
