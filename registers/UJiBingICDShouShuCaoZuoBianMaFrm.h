#pragma once
// Browser of the coding tables that come with the database: ICD-10 diseases, procedures and the
// three Chinese-medicine tables. One tab each; 200 rows on opening, Enter in a tab's box searches
// code, name and search code (at most 300 rows, by name). The window only reads.

#include "widgets/UChaXunChuangKouJiLei.h"
#include "widgets/UZhiShiBiaoYe.h"

class QTabWidget;

class TJiBingICDShouShuCaoZuoBianMaFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TJiBingICDShouShuCaoZuoBianMaFrm(QWidget *Owner, TmyUserSecurityData &usd);

    // The five tables in tab order.
    static QVector<TZhiShiBiaoChaXun> BianMaBiao();

    QTabWidget *PageControl = nullptr;
    TZhiShiBiaoYe *Tab_ICD = nullptr;
    TZhiShiBiaoYe *Tab_ShouShuCaoZuo = nullptr;
    TZhiShiBiaoYe *Tab_ZhongYiJiBing = nullptr;
    TZhiShiBiaoYe *Tab_ZhongYiZhengHou = nullptr;
    TZhiShiBiaoYe *Tab_ZhongYiZhiFa = nullptr;
};
