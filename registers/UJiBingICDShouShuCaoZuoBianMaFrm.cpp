/*
 * Shows five coding tables (diseases, operations and three of Chinese medicine) as searchable
 * pages, one per tab. BianMaBiao() describes the queries, and the constructor pairs them by
 * position with the tab texts, creates the pages, opens each one and puts the cursor in the first
 * search box.
 */
#include "UJiBingICDShouShuCaoZuoBianMaFrm.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The three search columns and the sort column refer to the selected table, so each needs a PINYIN
// column. The names go into the SQL as they are and must be fixed identifiers, never user input.
TZhiShiBiaoChaXun biao(const char *table, const char *columns, const char *code, const char *name)
{
    TZhiShiBiaoChaXun q;
    q.jiChu = QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(columns), QLatin1String(table));
    q.souSuoLie = {QLatin1String(name), QStringLiteral("PINYIN"), QLatin1String(code)};
    q.paiXuLie = QLatin1String(name);
    return q;
}
} // namespace

// The order must match tabs[] in the constructor; a swapped entry would put one table's rows under
// another's headings.
QVector<TZhiShiBiaoChaXun> TJiBingICDShouShuCaoZuoBianMaFrm::BianMaBiao()
{
    return {
        biao("G_AC04_A1", "ICD10BIANMA, MINGCHENG, PINYIN, MINGXIJILUSN, YBJKBM, SHIFOUXITONGGUANLI", "ICD10BIANMA",
             "MINGCHENG"),
        biao("G_AC04_A2", "BIANMA, MINGCHENG, PINYIN, MINGXIJILUSN, YBJKBM, SHIFOUXITONGGUANLI", "BIANMA", "MINGCHENG"),
        biao("G_AC04_A9_B1", "MINGXIJILUSN, PINYIN, JIBINGBIANMA, JIBINGMINGCHENG, SHIFOUXITONGGUANLI", "JIBINGBIANMA",
             "JIBINGMINGCHENG"),
        biao("G_AC04_A9_B2", "MINGXIJILUSN, PINYIN, ZHENGHOUBIANMA, ZHENGHOUMINGCHENG, SHIFOUXITONGGUANLI",
             "ZHENGHOUBIANMA", "ZHENGHOUMINGCHENG"),
        biao("G_AC04_A9_B3", "MINGXIJILUSN, PINYIN, ZHIFABIANMA, ZHIFAMINGCHENG, SHIFOUXITONGGUANLI", "ZHIFABIANMA",
             "ZHIFAMINGCHENG"),
    };
}

TJiBingICDShouShuCaoZuoBianMaFrm::TJiBingICDShouShuCaoZuoBianMaFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("疾病ICD编码和手术操作编码管护"))
{
    PageControl = new QTabWidget(this);
    ZhuBuJu()->addWidget(PageControl, 1);
    const QVector<TZhiShiBiaoChaXun> tables = BianMaBiao();
    const QString tiShi = QStringLiteral("输入后按回车键检索");
    struct Tab {
        // Address of the member that receives the page, so that the loop can set Tab_ICD and the
        // others.
        TZhiShiBiaoYe **page;
        const char *tab;
        const char *label;
        QVector<QPair<QString, QString>> lie;
        const char *name;
    };
    const Tab tabs[] = {
        {&Tab_ICD, "疾病ICD编码", "疾病ICD编码表:", {{"ICD10BIANMA", "疾病ICD编码"}, {"MINGCHENG", "疾病名称"}},
         "Edit_Query_ICD"},
        {&Tab_ShouShuCaoZuo, "手术操作代码", "手术操作编码表:", {{"BIANMA", "编码"}, {"MINGCHENG", "手术操作名称"}},
         "Edit_Query_ShouShuCaoZuo"},
        {&Tab_ZhongYiJiBing, "中医疾病编码", "中医疾病编码表:",
         {{"JIBINGBIANMA", "疾病编码"}, {"JIBINGMINGCHENG", "疾病名称"}}, "Edit_Query_ZhongYiJiBing"},
        {&Tab_ZhongYiZhengHou, "中医证候编码", "中医证候编码表:",
         {{"ZHENGHOUBIANMA", "证候编码"}, {"ZHENGHOUMINGCHENG", "证候名称"}}, "Edit_Query_ZhongYiZhengHou"},
        {&Tab_ZhongYiZhiFa, "中医治法编码", "中医治法编码表:",
         {{"ZHIFABIANMA", "治法编码"}, {"ZHIFAMINGCHENG", "治法名称"}}, "Edit_Query_ZhongYiZhiFa"},
    };
    // The same i picks the query and the tab, so a sixth table needs an entry in both lists, a
    // higher bound and a place in the loop that calls DaKai().
    for (int i = 0; i < 5; ++i) {
        auto *page = new TZhiShiBiaoYe(PageControl, tables[i], QString::fromUtf8(tabs[i].label), tabs[i].lie, tiShi, 10);
        page->Edit_Query->setObjectName(QLatin1String(tabs[i].name));
        *tabs[i].page = page;
        PageControl->addTab(page, QString::fromUtf8(tabs[i].tab));
    }
    for (TZhiShiBiaoYe *page : {Tab_ICD, Tab_ShouShuCaoZuo, Tab_ZhongYiJiBing, Tab_ZhongYiZhengHou, Tab_ZhongYiZhiFa})
        page->DaKai();
    Tab_ICD->Edit_Query->setFocus();
    WanCheng();
}
