/*
 * Shows a window with four tabs, each of which queries one kind of catalogue data from the
 * insurance interface: 1304, 1312, 1318 and 1319. The message number is the key throughout: it
 * finds the tab, its columns, its request and the parser of its answer. The constructor creates
 * the tab entries first, then their widgets, and last loads the interface settings and the flag
 * dictionary that the queries and combo boxes need. A query collects the conditions, sends the
 * request, turns the answer's records into maps of field name to text, and fills the grid from
 * these.
 */
#include "UYiBaoJu_YiBaoMuLuChaXun.h"

#include "insurance/gateway/UYBJK_HuNan_FuMa.h"
#include "core/UGloMessage.h"
#include "core/UGridColumns.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// The start value of the date field and the value that clearing restores. Despite its name it
// serves 1319 as well as 1318.
const QDate kUpdtTime1318(2021, 1, 1);
const QString kAll = QStringLiteral("(全部)");

// An answer row as field name -> shown text, from the record's field list.
QString shown(const QString &s) { return s; }
// The overloads let one macro handle fields of different types, as the compiler picks the version
// by the field's type. An invalid date becomes an empty cell.
QString shown(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }
QString shown(int n) { return QString::number(n); }
QString shown(const Decimal &d) { return d.toString(); }
// The map key is the field's own name turned into text: for a field ver this inserts "ver" with
// shown(r.ver). The second half of each column pair in the constructor must be spelled the same
// way, or its cells stay empty.
#define M_F(n) m.insert(QStringLiteral(#n), shown(r.n));
// Writes a toMap for one record type from the record's field list. M_F goes into all six slots of
// the list macro, so every field is treated alike. M_F ends in its own semicolon, which is why
// none stands before the return.
#define YBJK_MAP(rec, list)                                                                                         \
    QVariantMap toMap(const rec &r)                                                                                 \
    {                                                                                                               \
        QVariantMap m;                                                                                              \
        list(M_F, M_F, M_F, M_F, M_F, M_F) return m;                                                                \
    }
YBJK_MAP(_Rec_1304Out_listitem, YBJK_1304OUT)
YBJK_MAP(_Rec_1312Out_listitem, YBJK_1312OUT)
YBJK_MAP(_Rec_1318Out_listitem, YBJK_1318OUT)
YBJK_MAP(_Rec_1319Out_listitem, YBJK_1319OUT)
#undef YBJK_MAP
#undef M_F

template <typename Row>
QList<QVariantMap> maps(const QList<Row> &rows)
{
    // The row type selects the matching toMap overload. The order of the rows is kept, so any
    // sorting has to happen before this.
    QList<QVariantMap> out;
    for (const Row &r : rows)
        out << toMap(r);
    return out;
}

// These prefixes are for an answer that arrived and was readable but reports an error of its own.
// Failures in the call or in parsing show their own text without a prefix.
const QString kCuoWu1304 = QStringLiteral("【医保接口】调用1304查询民族药品目录查询返回错误，接口返回的错误信息是:\r\n");
const QString kCuoWu1312 = QStringLiteral("【医保接口】调用1312查询医保目录信息返回错误，接口返回的错误信息是:\r\n");
const QString kCuoWu1318 = QStringLiteral("【医保接口】调用1318医保目录限价信息查询返回错误，接口返回的错误信息是:\r\n");
const QString kCuoWu1319 =
    QStringLiteral("【医保接口】调用1319医保目录先自付比例信息查询返回错误，接口返回的错误信息是:\r\n");

} // namespace

TYiBaoJu_YiBaoMuLuChaXun::TYiBaoJu_YiBaoMuLuChaXun(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保端-医保目录查询"));
    // The window deletes itself when closed, so it has to be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *band = new QLabel(QStringLiteral("医保端-医保目录查询"), this);
    band->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; padding: 4px 8px;"));
    root->addWidget(band);
    TabControl1 = new QTabWidget(this);
    root->addWidget(TabControl1, 1);
    // All four entries are appended before any of them is handed out by reference, because
    // appending can move the list's elements and leave earlier references dangling.
    for (const char *n : {"1304", "1312", "1318", "1319"}) {
        Tab t;
        t.infno = QString::fromLatin1(n);
        m_tabs.append(t);
    }
    // The order of the input captions is a contract with ChaXun, which reads the inputs by
    // position: here v[0] is the code, v[1] the generic name, v[2] the trade name and v[3] the
    // herb name. Swapping two captions would send the text under the wrong field.
    buildTab(tab("1304"), QStringLiteral("民族药品目录查询"),
             {QStringLiteral("医保目录编码"), QStringLiteral("药品通用名"), QStringLiteral("药品商品名"),
              QStringLiteral("中草药名称")},
             {{"医疗目录编码", "med_list_codg"}, {"药品商品名", "drug_prodname"}, {"通用名编号", "genname_codg"},
              {"药品通用名", "drug_genname"}, {"民族药种类", "ethdrug_type"}, {"化学名称", "chemname"},
              {"别名", "alis"}, {"剂型", "dosform"}, {"每次用量", "each_dos"}, {"使用频次", "used_frqu"},
              {"国家药品编号", "nat_drug_no"}, {"用法", "used_mtd"}, {"给药途径", "rute"}, {"功能主治", "efcc_atd"},
              {"最小计价单位", "min_prcunt"}, {"五笔", "wubi"}, {"拼音", "pinyin"}, {"有效标志", "vali_flag"},
              {"唯一记录号", "rid"}, {"数据更新时间", "updt_time"}, {"版本号", "ver"}});
    // By position again: code, name, then the wubi and pinyin shortcuts.
    buildTab(tab("1312"), QStringLiteral("医保目录信息查询"),
             {QStringLiteral("医保目录编码"), QStringLiteral("医保目录名称"), QStringLiteral("五笔助记码"),
              QStringLiteral("拼音助记码")},
             {{"医保目录编码", "hilist_code"}, {"医保目录名称", "hilist_name"}, {"医保区划", "insu_admdvs"},
              {"医疗收费项目类别", "med_chrgitm_type"}, {"收费项目等级", "chrgitm_lv"},
              {"限制使用标志", "lmt_used_flag"}, {"目录类别", "list_type"}, {"医疗使用标志", "med_use_flag"},
              {"限复方使用类型", "lmt_cpnd_type"}, {"五笔助记码", "wubi"}, {"拼音助记码", "pinyin"},
              {"有效标志", "vali_flag"}, {"唯一记录号", "rid"}, {"更新时间", "updt_time"},
              {"统筹区", "poolarea_no"}, {"备注", "memo"}});
    // This tab and the next have a single text input, so for them ChaXun may read v[0] only.
    buildTab(tab("1318"), QStringLiteral("医保目录限价信息查询"), {QStringLiteral("医保目录编码")},
             {{"医保目录编码", "hilist_code"}, {"医保目录限价类型", "hilist_lmtpric_type"},
              {"医保目录超限处理方式", "overlmt_dspo_way"}, {"参保机构医保区划", "insu_admdvs"},
              {"医保目录定价上限金额", "hilist_pric_uplmt_amt"}, {"有效标志", "vali_flag"}, {"唯一记录号", "rid"},
              {"表名", "tabname"}, {"统筹区", "poolarea_no"}});
    buildTab(tab("1319"), QStringLiteral("医保目录先自付比例信息查询"), {QStringLiteral("医保目录编码")},
             {{"医保目录编码", "hilist_code"}, {"医保目录自付比例人员类别", "selfpay_prop_psn_type"},
              {"目录自付比例类别", "selfpay_prop_type"}, {"参保机构医保区划", "insu_admdvs"},
              {"自付比例", "selfpay_prop"}, {"有效标志", "vali_flag"}, {"唯一记录号", "rid"},
              {"更新时间", "updt_time"}, {"表名", "tabname"}, {"统筹区", "poolarea_no"}});
    // This comes after the tabs because it fills their combo boxes. If loading fails, the window
    // still opens, with a message and with only the "all" choice in the boxes.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        const QList<_Rec_ZiDianBiao> flags = TYiBaoJiXianBan::HuoQuYiBaoZiDianLieBiao(QStringLiteral("vali_flag"), true);
        // The visible text joins label and value, but the value alone is stored as item data, and
        // that is what a query sends.
        for (Tab &t : m_tabs)
            for (const _Rec_ZiDianBiao &e : flags)
                t.ComboBox_vali_flag->addItem(e.f_lable + QStringLiteral("  ") + e.f_value, e.f_value);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    resize(1300, 700);
    tab("1304").edits.first()->setFocus();
    // Announces the window as open; the destructor sends the matching closing message, so the two
    // must stay paired.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoJu_YiBaoMuLuChaXun::~TYiBaoJu_YiBaoMuLuChaXun()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Finds a tab by its message number and falls back to the first one. It needs m_tabs to be filled,
// since front() on an empty list is undefined.
TYiBaoJu_YiBaoMuLuChaXun::Tab &TYiBaoJu_YiBaoMuLuChaXun::tab(const QString &infno)
{
    for (Tab &t : m_tabs)
        if (t.infno == infno)
            return t;
    return m_tabs.front();
}

// Builds one tab: the conditions in a single row, the buttons and the result grid. It stores the
// widgets in t, where querying, filling and clearing find them.
void TYiBaoJu_YiBaoMuLuChaXun::buildTab(Tab &t, const QString &title, const QStringList &editCaptions,
                                        const QList<QPair<QString, QString>> &columns)
{
    // Kept so that fill can place values in the same column order as the headers set below.
    m_columns[t.infno] = columns;
    t.page = new QWidget(TabControl1);
    auto *lay = new QVBoxLayout(t.page);
    auto *box = new QGroupBox(QStringLiteral("查询组合条件(至少录入一个查询条件)"), t.page);
    auto *grid = new QGridLayout(box);
    int col = 0;
    for (const QString &caption : editCaptions) {
        auto *e = new QLineEdit(box);
        // The number is the count of inputs added so far, so the names run Edit_1304_0,
        // Edit_1304_1 and so on.
        e->setObjectName(QStringLiteral("Edit_%1_%2").arg(t.infno).arg(t.edits.size()));
        // The handlers keep the message number and not a reference to the tab, and look the tab up
        // each time they run.
        connect(e, &QLineEdit::returnPressed, this, [this, infno = t.infno] { ChaXun(infno); });
        grid->addWidget(new QLabel(caption + QStringLiteral(":"), box), 0, col++);
        grid->addWidget(e, 0, col++);
        t.edits << e;
    }
    // Only these two queries let the user choose the update date. For the other tabs
    // DateEdit_updt_time is not created, so code that uses it must check the tab or the pointer
    // first.
    if (t.infno == QLatin1String("1318") || t.infno == QLatin1String("1319")) {
        t.DateEdit_updt_time = new QDateEdit(kUpdtTime1318, box);
        t.DateEdit_updt_time->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        t.DateEdit_updt_time->setCalendarPopup(true);
        grid->addWidget(new QLabel(QStringLiteral("更新时间:"), box), 0, col++);
        grid->addWidget(t.DateEdit_updt_time, 0, col++);
    }
    t.ComboBox_vali_flag = new QComboBox(box);
    // "All" carries empty data, so the request then names no flag. It has to stay at index 0,
    // which clearing selects.
    t.ComboBox_vali_flag->addItem(kAll, QString());
    t.ComboBox_vali_flag->setMinimumWidth(120);
    grid->addWidget(new QLabel(QStringLiteral("有效标志:"), box), 0, col++);
    grid->addWidget(t.ComboBox_vali_flag, 0, col++);
    t.Button_ChaXun = new QPushButton(QStringLiteral("医保查询"), box);
    t.Button_QingKongTiaoJian = new QPushButton(QStringLiteral("清空查询"), box);
    grid->addWidget(t.Button_ChaXun, 0, col++);
    grid->addWidget(t.Button_QingKongTiaoJian, 0, col++);
    connect(t.Button_ChaXun, &QPushButton::clicked, this, [this, infno = t.infno] { ChaXun(infno); });
    connect(t.Button_QingKongTiaoJian, &QPushButton::clicked, this,
            [this, infno = t.infno] { QingKongTiaoJian(infno); });
    lay->addWidget(box);
    lay->addWidget(new QLabel(QStringLiteral("查询结果:"), t.page));
    t.Grid = new QTableView(t.page);
    t.model = new QStandardItemModel(0, int(columns.size()), t.Grid);
    QStringList headers;
    for (const auto &c : columns)
        headers << c.first;
    t.model->setHorizontalHeaderLabels(headers);
    t.Grid->setModel(t.model);
    t.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t.Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    t.Grid->verticalHeader()->hide();
    TGridColumns::KeepFitted(t.Grid);
    lay->addWidget(t.Grid, 1);
    TabControl1->addTab(t.page, title);
}

void TYiBaoJu_YiBaoMuLuChaXun::fill(Tab &t, const QList<QVariantMap> &rows)
{
    // Removing the rows keeps the header captions; clear() on the model would drop them too.
    t.model->removeRows(0, t.model->rowCount());
    const auto &columns = m_columns.value(t.infno);
    for (const QVariantMap &m : rows) {
        QList<QStandardItem *> items;
        for (const auto &c : columns) {
            auto *item = new QStandardItem(m.value(c.second).toString());
            // The two amount and ratio columns are lined up on the right. The cells still hold
            // text, not numbers.
            if (c.second == QLatin1String("hilist_pric_uplmt_amt") || c.second == QLatin1String("selfpay_prop"))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        t.model->appendRow(items);
    }
    if (t.model->rowCount() > 0)
        t.Grid->setCurrentIndex(t.model->index(0, 0));
}

// Runs the query of one tab from its inputs to its grid. The result is shown only if the call, the
// parsing and the answer's own status all succeed; everything else ends in one error message.
void TYiBaoJu_YiBaoMuLuChaXun::ChaXun(const QString &infno)
{
    Tab &t = tab(infno);
    QStringList v;
    bool any = false;
    for (QLineEdit *e : t.edits) {
        v << e->text().trimmed();
        any = any || !v.last().isEmpty();
    }
    // Only the text inputs count as conditions. A chosen flag or date alone does not start a
    // query.
    if (!any) {
        const bool codeOnly = infno == QLatin1String("1318") || infno == QLatin1String("1319");
        TzqkFunPack::MessageBox_Error(codeOnly ? QStringLiteral("必须输入查询条件!")
                                               : QStringLiteral("至少输入一个条件才能开始查询!"));
        return;
    }
    const QString vali = t.ComboBox_vali_flag->currentData().toString();
    const QString area = TYiBaoJiXianBan::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA;
    QString errormsg, answer;
    _Rec_Output_Head head;
    QList<QVariantMap> rows;
    bool ok = false;
    try {
        // The message id and the time in the request come from one reading of the server's clock,
        // so they agree with each other and do not depend on this computer's clock.
        const QDateTime now = dataaccess::serverNow(*MyDataModule());
        const QString msgid = m_YiBaoJieKou.Create_msgid(false, now);
        const QString inf_time = TYiBaoJiXianBan::_DateTimeToStr_1(now);
        // 1304 and 1312 have no date field, so they send this fixed date as their update time.
        const QDateTime updt2019(QDate(2019, 1, 1), QTime(0, 0));
        QString request, prefix;
        if (infno == QLatin1String("1304")) {
            _Rec_1304In r;
            r.med_list_codg = v[0];
            r.drug_genname = v[1];
            r.drug_prodname = v[2];
            r.tcmherb_name = v[3];
            r.vali_flag = vali;
            r.updt_time = updt2019;
            // One page of 100 rows is requested and no further one, so a broad condition shows at
            // most the first 100 matches. The other three requests do the same.
            r.page_num = 1;
            r.page_size = 100;
            request = m_YiBaoJieKou.JSON_1304_InputMakeString(r, msgid, area, inf_time);
            prefix = kCuoWu1304;
        } else if (infno == QLatin1String("1312")) {
            _Rec_1312In r;
            r.hilist_code = v[0];
            r.insu_admdvs = area;
            r.hilist_name = v[1];
            r.wubi = v[2];
            r.pinyin = v[3];
            r.vali_flag = vali;
            r.updt_time = updt2019;
            r.page_num = 1;
            r.page_size = 100;
            request = m_YiBaoJieKou.JSON_1312_InputMakeString(r, msgid, area, inf_time);
            prefix = kCuoWu1312;
        } else if (infno == QLatin1String("1318")) {
            _Rec_1318In r;
            r.hilist_code = v[0];
            r.vali_flag = vali;
            r.updt_time = t.DateEdit_updt_time->date();
            r.page_num = 1;
            r.page_size = 100;
            request = m_YiBaoJieKou.JSON_1318_InputMakeString(r, msgid, area, inf_time);
            prefix = kCuoWu1318;
        } else {
            _Rec_1319In r;
            r.hilist_code = v[0];
            r.vali_flag = vali;
            r.updt_time = t.DateEdit_updt_time->date();
            r.page_num = 1;
            r.page_size = 100;
            request = m_YiBaoJieKou.JSON_1319_InputMakeString(r, msgid, area, inf_time);
            prefix = kCuoWu1319;
        }
        // Zero means that an answer came back. Otherwise ok stays false and the text the call left
        // in errormsg is shown below.
        if (m_YiBaoJieKou.Call_InterfaceService(request, answer, errormsg) == 0) {
            if (infno == QLatin1String("1304")) {
                QList<_Rec_1304Out_listitem> l;
                ok = m_YiBaoJieKou.JSON_1304_OutputToRec(answer, head, l, errormsg);
                // Sorted by generic name; the stable sort keeps the interface's order among equal
                // names.
                std::stable_sort(l.begin(), l.end(), [](const auto &a, const auto &b) { return a.drug_genname < b.drug_genname; });
                rows = maps(l);
            } else if (infno == QLatin1String("1312")) {
                QList<_Rec_1312Out_listitem> l;
                ok = m_YiBaoJieKou.JSON_1312_OutputToRec(answer, head, l, errormsg);
                // The tie compares the name first and the code only for equal names, so entries
                // sharing a name appear in code order. The 1318 and 1319 answers are left in the
                // order received.
                std::stable_sort(l.begin(), l.end(), [](const auto &a, const auto &b) {
                    return std::tie(a.hilist_name, a.hilist_code) < std::tie(b.hilist_name, b.hilist_code);
                });
                rows = maps(l);
            } else if (infno == QLatin1String("1318")) {
                QList<_Rec_1318Out_listitem> l;
                ok = m_YiBaoJieKou.JSON_1318_OutputToRec(answer, head, l, errormsg);
                rows = maps(l);
            } else {
                QList<_Rec_1319Out_listitem> l;
                ok = m_YiBaoJieKou.JSON_1319_OutputToRec(answer, head, l, errormsg);
                rows = maps(l);
            }
            // A readable answer can still be a refusal. A non-zero infcode turns it into a
            // failure, with the prefix of the query that was sent.
            if (ok && head.infcode != 0) {
                ok = false;
                errormsg = prefix + head.err_msg;
            }
        }
    } catch (const std::exception &e) {
        errormsg = dataaccess::userErrorText(e);
        ok = false;
    }
    // Returning before fill leaves the previous result in the grid when a query fails.
    if (!ok) {
        TzqkFunPack::MessageBox_Error(errormsg);
        return;
    }
    fill(t, rows);
}

// Puts a tab back to its starting state: results gone, inputs empty, flag on "all" and, where
// there is one, the date back to 2021-01-01. It sends no query.
void TYiBaoJu_YiBaoMuLuChaXun::QingKongTiaoJian(const QString &infno)
{
    Tab &t = tab(infno);
    t.model->removeRows(0, t.model->rowCount());
    for (QLineEdit *e : t.edits)
        e->clear();
    t.ComboBox_vali_flag->setCurrentIndex(0);
    if (t.DateEdit_updt_time)
        t.DateEdit_updt_time->setDate(kUpdtTime1318);
}
