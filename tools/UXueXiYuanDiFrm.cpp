/*
 * Builds the learning window from one static table: an entry of Ye() gives a tab its query, grid
 * columns, detail fields and search hint. The constructor turns the entries into a grid page and a
 * read-only detail panel side by side, then loads the pages. A page reports a row change through
 * HangBianHua, and xianShiMingXi copies that row's fields into the panel of the same tab. The tab
 * index ties everything together: Ye(), Pages and MingXi must stay in the same order and of the
 * same length.
 */
#include "UXueXiYuanDiFrm.h"

#include "core/UGloMessage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Packs a tab's SELECT, searched columns and sort column into one query description. The SQL
// carries neither WHERE nor ORDER BY; the columns for both travel separately.
TZhiShiBiaoChaXun biao(const char *sql, QStringList searched, const char *order)
{
    TZhiShiBiaoChaXun q;
    q.jiChu = QLatin1String(sql);
    q.souSuoLie = std::move(searched);
    q.paiXuLie = QLatin1String(order);
    return q;
}
} // namespace

// Each entry holds, in this order, the tab title, the query, the grid columns, the detail fields
// and the search hint. A field named for the detail panel must also stand in that entry's SELECT,
// because xianShiMingXi looks it up by name in the loaded rows. A new entry becomes a new tab
// without further code.
const QVector<TXueXiYuanDiYe> &TXueXiYuanDiFrm::Ye()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the constructor and for later row changes.
    static const QVector<TXueXiYuanDiYe> ye = {
        {"中药饮片知识",
         biao("SELECT BIANMA, YINPIANMINGCHENG, YAOCAIMINGCHENG, PAOZHIFANGFA, GONGXIAOFENLEI, YAOCAIKEZU, "
              "YONGYAOBUWEI, XINGWEIGUIJING, GONGNENGZHUZHI, YONGFAYONGLIANG, DIQU, LEIBIE, MINGXIJILUSN, BEIZHUXINXI, "
              "PINYIN FROM G_AC04_A5",
              {"YINPIANMINGCHENG", "PINYIN", "GONGNENGZHUZHI"}, "YINPIANMINGCHENG"),
         {{"DIQU", "目录地区"}, {"YINPIANMINGCHENG", "饮片名称"}, {"YAOCAIMINGCHENG", "来源药材"},
          {"GONGXIAOFENLEI", "功效分类"}, {"YAOCAIKEZU", "药材科簇"}, {"YONGYAOBUWEI", "用药部位"},
          {"XINGWEIGUIJING", "性味与归经"}, {"YONGFAYONGLIANG", "用法与用量"}},
         {{"YINPIANMINGCHENG", "饮片名称"}, {"YAOCAIMINGCHENG", "来源药材"}, {"GONGXIAOFENLEI", "功效分类"},
          {"YAOCAIKEZU", "药材科簇"}, {"PAOZHIFANGFA", "炮制方法"}, {"YONGYAOBUWEI", "用药部位"},
          {"XINGWEIGUIJING", "性味归经"}, {"YONGFAYONGLIANG", "用法用量"}, {"GONGNENGZHUZHI", "功能主治"}},
         "输入中药名称,拼音首字母，或功能主治内容检索"},
        {"中医方剂知识",
         biao("SELECT MINGXIJILUSN, PINYIN, FANGJIMINGCHENG, JIBINGMINGCHENG, BIANZHENG, ZHENGZHUANG, ZHIFA, "
              "FANGJIZUCHENG, JIAJIAN, YONGFA FROM G_AC04_A8",
              {"FANGJIMINGCHENG", "PINYIN", "JIBINGMINGCHENG"}, "JIBINGMINGCHENG"),
         {{"JIBINGMINGCHENG", "疾病名称"}, {"FANGJIMINGCHENG", "方剂名称"}, {"BIANZHENG", "辨证"}, {"ZHIFA", "治法"}},
         {{"JIBINGMINGCHENG", "疾病名称"}, {"FANGJIMINGCHENG", "选用方剂"}, {"BIANZHENG", "中医辨证"},
          {"ZHIFA", "中医治法"}, {"ZHENGZHUANG", "症状表征"}, {"FANGJIZUCHENG", "方剂组成"}, {"JIAJIAN", "加减使用"},
          {"YONGFA", "方剂用法"}},
         "输入方剂名称,拼音首字母，或疾病名称检索"},
        {"中医药术语知识",
         biao("SELECT MINGXIJILUSN, PINYIN, CIHUI, JIESHI FROM G_AC04_A7", {"CIHUI", "PINYIN", "JIESHI"}, "CIHUI"),
         {{"CIHUI", "词汇"}, {"JIESHI", "解释"}},
         {{"CIHUI", "术语词汇"}, {"JIESHI", "术语解释"}},
         "输入词汇,拼音首字母，或解释内容检索"},
        {"中成药制剂知识",
         biao("SELECT MINGXIJILUSN, PINYIN, XIYIJIBINGMINGCHENG, ZHONGCHENGZHIJIMINGCHENG, YINYONGLAIYUAN, "
              "ZHIJINEIRONG, GONGXIAO, YONGFAYONGLIANG, LINCHUANGYUNYONG FROM G_AC04_A6",
              {"XIYIJIBINGMINGCHENG", "PINYIN", "ZHONGCHENGZHIJIMINGCHENG"}, "ZHONGCHENGZHIJIMINGCHENG"),
         {{"XIYIJIBINGMINGCHENG", "疾病名称"}, {"ZHONGCHENGZHIJIMINGCHENG", "中成药制剂"}, {"YINYONGLAIYUAN", "来源出处"}},
         {{"XIYIJIBINGMINGCHENG", "疾病名称"}, {"ZHONGCHENGZHIJIMINGCHENG", "成药制剂"}, {"YINYONGLAIYUAN", "来源出处"},
          {"ZHIJINEIRONG", "制剂内容"}, {"GONGXIAO", "制剂功效"}, {"YONGFAYONGLIANG", "用法用量"},
          {"LINCHUANGYUNYONG", "临床运用"}},
         "输入制剂名称,拼音首字母，或疾病名称检索"},
    };
    return ye;
}

TXueXiYuanDiFrm::TXueXiYuanDiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("学习园地"));
    // Closing destroys the window, so it has to be created with new; the destructor then sends the
    // message that matches the one at the end of this constructor.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("学习园地(网络摘录)"), this);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    tf.setBold(true);
    title->setFont(tf);
    top->addWidget(title);
    top->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    top->addWidget(exit);
    root->addLayout(top);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    PageControl = new QTabWidget(this);
    root->addWidget(PageControl, 1);
    const QVector<TXueXiYuanDiYe> &ye = Ye();
    for (int i = 0; i < ye.size(); ++i) {
        auto *split = new QSplitter(Qt::Horizontal, PageControl);
        auto *page = new TZhiShiBiaoYe(split, ye[i].chaXun, QStringLiteral("检索:"), ye[i].lie,
                                       QString::fromUtf8(ye[i].tiShi));
        auto *scroll = new QScrollArea(split);
        scroll->setWidgetResizable(true);
        auto *panel = new QWidget(scroll);
        auto *form = new QFormLayout(panel);
        // Filled in the order of mingXi, because xianShiMingXi pairs box and field by position
        // alone.
        QVector<QPlainTextEdit *> fields;
        for (const auto &f : ye[i].mingXi) {
            auto *e = new QPlainTextEdit(panel);
            e->setReadOnly(true);
            e->setMinimumHeight(48);
            form->addRow(f.second, e);
            fields << e;
        }
        scroll->setWidget(panel);
        // The grid goes in before the detail panel, so the stretch factors below give index 0, the
        // grid, three parts of the spare width and index 1, the panel, two.
        split->addWidget(page);
        split->addWidget(scroll);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        PageControl->addTab(split, QString::fromUtf8(ye[i].tab));
        // Both lists grow by one entry per tab, which keeps their positions equal to the index i
        // captured by the connection below.
        Pages << page;
        MingXi << fields;
        connect(page, &TZhiShiBiaoYe::HangBianHua, this, [this, i](int row) { xianShiMingXi(i, row); });
    }
    auto *footer = new QLabel(QStringLiteral("学习知识来自互联网收集，不代表软件开发者的主张或推荐、建议，请自行甄别参考。"), this);
    root->addWidget(footer);
    resize(1320, 700);
    // Loading waits until every tab is built and connected: a row change reported while a page
    // loads already finds its entries in Pages and MingXi.
    for (TZhiShiBiaoYe *page : Pages)
        page->DaKai();
    Pages.first()->Edit_Query->setFocus();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TXueXiYuanDiFrm::~TXueXiYuanDiFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Shows one row of a tab's data in its detail boxes. On page 2, for example, box 0 receives CIHUI
// and box 1 receives JIESHI of the given row. The row counts within the page's data set, not
// within what the view displays.
void TXueXiYuanDiFrm::xianShiMingXi(int page, int row)
{
    const fb::DataSet &ds = Pages[page]->ShuJu();
    const auto &fields = Ye()[page].mingXi;
    for (int f = 0; f < fields.size(); ++f) {
        // A row of -1 or one past the end, as after a search without hits, empties the boxes so
        // that no text of an earlier row remains.
        const bool has = row >= 0 && row < ds.rowCount();
        MingXi[page][f]->setPlainText(has ? ds.value(row, fields[f].first).toString().trimmed() : QString());
    }
}
