/*
 * Builds a window with two similar tabs and runs one platform enquiry from each. The constructor
 * loads the interface configuration and the dictionaries, then calls buildTab twice, which creates
 * the widgets and stores them in the members of the matching tab. A query click copies the widgets
 * into a condition record through conditions(), and the template chaXun takes it through refusal,
 * enquiry and grid. The gateway object is a member, so both tabs share it.
 */
#include "UYiBaoYiChuanShuZhuiSuMaChaXunFrm.h"

#include "UYiBaoRenYuanChaXun.h"
#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "widgets/UPinMuGuoLv.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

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
#include <functional>

namespace {

// The seven titles pair by position with the cells built in Button_3512_ChaXunClick; a change to
// one list needs the same change in the other.
const QStringList k3512Headers = {"批次流水号",   "医药机构目录编码", "医疗目录编码", "医药机构目录名称",
                                  "药品追溯码",   "有效标志",         "经办机构编号"};
// Eighteen titles, paired by position with the cells of Button_3513_ChaXunClick. The catalogue
// code comes before the institution's own code here, the reverse of the receipt table.
const QStringList k3513Headers = {"批次流水号", "医疗目录编码", "机构目录ID", "机构目录名称", "就诊ID",
                                  "就诊结算类型", "记账流水号", "药品追溯码", "人员编号", "证件类型",
                                  "证件号码", "人员名称", "拆零", "经办人", "经办时间", "经办机构编号",
                                  "数据唯一记录号", "备注信息"};

// Visit ids and certificate numbers are taken at full length; the bound only stops pasted junk.
constexpr int kMaxIdLength = 64;

// An invalid time gives an empty cell.
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Replaces the whole content of the table. The number of columns follows the cells and titles
// passed in, so both must have the same length and order.
void fill(QStandardItemModel *m, const QList<QStringList> &rows, const QStringList &headers)
{
    // clear() drops the titles together with the rows, which is why they are set again straight
    // after it.
    m->clear();
    m->setHorizontalHeaderLabels(headers);
    for (const QStringList &cells : rows) {
        QList<QStandardItem *> items;
        for (const QString &c : cells)
            items << new QStandardItem(c);
        // appendRow gives the model ownership of the items, so nothing is deleted here and the
        // next clear() frees them.
        m->appendRow(items);
    }
}

// One query of the window: the conditions' refusal, else the platform's answer into `table`.
template <class Out>
void chaXun(const QString &refusal, const std::function<bool(QList<Out> &, QString &)> &ask,
            const std::function<QStringList(const Out &)> &row, QStandardItemModel *table, const QStringList &headers)
{
    // The caller has already worked out the refusal, so a text here ends the query before the
    // platform is asked.
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    QList<Out> list;
    QString error;
    // A failed enquiry returns before fill(), so the grid still shows the rows of the last
    // successful one.
    if (!ask(list, error)) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    QList<QStringList> rows;
    for (const Out &r : list)
        rows << row(r);
    // An empty answer is a success too: the grid is left with its titles and no rows, and the
    // success message still appears.
    fill(table, rows, headers);
    TzqkFunPack::MessageBox_Information(QStringLiteral("查询成功!"));
}

} // namespace

TYiBaoYiChuanShuZhuiSuMaChaXunFrm::TYiBaoYiChuanShuZhuiSuMaChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保端-已上传进销存追溯码信息查询"));
    // Closing the window deletes it together with its child widgets, so a pointer to it must not
    // be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    // A failure to load the configuration or the dictionaries is only reported; construction goes
    // on and the window still opens.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    auto *root = new QVBoxLayout(this);
    TabControl1 = new QTabWidget(this);
    // Each call fills the member pointers of one tab. Both must run before anything uses these
    // widgets, such as the setFocus() below, which needs the receipt tab.
    TabControl1->addTab(buildTab(false), QStringLiteral("入库商品追溯信息查询"));
    TabControl1->addTab(buildTab(true), QStringLiteral("商品销售追溯信息查询"));
    root->addWidget(TabControl1);
    resize(1300, 700);
    Edit_3512_drug_trac_codg->setFocus();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoYiChuanShuZhuiSuMaChaXunFrm::~TYiBaoYiChuanShuZhuiSuMaChaXunFrm()
{
    // Pairs with the opening message at the end of the constructor, so the main window is told of
    // each opening and closing.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Creates one page with local pointers and copies them into the 3512 or 3513 members at the end,
// so the layout code exists once. The sales page differs by a third row of conditions, its titles
// and the slot it is wired to.
QWidget *TYiBaoYiChuanShuZhuiSuMaChaXunFrm::buildTab(bool sales)
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("查询组合条件"), page);
    auto *g = new QGridLayout(box);
    const QDate today = QDate::currentDate();
    // Both dates start at today, so an untouched range covers a single day.
    auto dateEdit = [&] {
        auto *e = new QDateEdit(today, box);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    auto lineEdit = [&](int maxLength) {
        auto *e = new QLineEdit(box);
        e->setClearButtonEnabled(true);
        // A limit of zero or less would keep Qt's own default length; the calls below pass 100, 50
        // and kMaxIdLength.
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    auto label = [&](const QString &t) { return new QLabel(t, box); };

    QDateEdit *dt1 = dateEdit();
    QDateEdit *dt2 = dateEdit();
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, dt1, dt2);
    QLineEdit *trac = lineEdit(100);
    auto *item = new TPinMuGuoLv(box, &m_pUSD, true);
    // The hint that one of two fields is required is shown on the receipt tab only, since the
    // sales check also accepts a visit id or a certificate number.
    item->SheZhiWeiXuanWenBen(QString(), sales ? QString() : QStringLiteral("机构药名和医保目录二选一"));
    item->setMinimumWidth(240);
    QLineEdit *code = lineEdit(50);
    if (!sales)
        code->setPlaceholderText(QStringLiteral("机构药名和医保目录二选一"));
    auto *codeButton = new QPushButton(QStringLiteral("选择"), box);
    // The pointer `code` is captured by value because the click comes long after this function has
    // returned; a reference to the local variable would dangle.
    connect(codeButton, &QPushButton::clicked, this, [this, code] { pickNationalCode(code); });

    auto *dates = new QHBoxLayout;
    dates->addWidget(dt1);
    dates->addWidget(label(QStringLiteral("传输截至日期")));
    dates->addWidget(dt2);
    dates->addStretch();
    g->addWidget(label(QStringLiteral("传输起始日期")), 0, 0);
    g->addLayout(dates, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("指定药品追溯码")), 0, 4);
    g->addWidget(trac, 0, 5, 1, 2);
    g->addWidget(label(QStringLiteral("指定本机构药品信息")), 1, 0);
    g->addWidget(item, 1, 1, 1, 3);
    g->addWidget(label(QStringLiteral("指定医保目录编码")), 1, 4);
    g->addWidget(code, 1, 5);
    g->addWidget(codeButton, 1, 6);
    if (sales) {
        // These two go straight into their members, and must exist before the loop below that
        // connects the Enter key.
        Edit_3513_mdtrt_id = lineEdit(kMaxIdLength);
        Edit_3513_certno = lineEdit(kMaxIdLength);
        g->addWidget(label(QStringLiteral("指定就诊ID")), 2, 0);
        g->addWidget(Edit_3513_mdtrt_id, 2, 1, 1, 3);
        g->addWidget(label(QStringLiteral("指定人员证件号")), 2, 4);
        g->addWidget(Edit_3513_certno, 2, 5, 1, 2);
    }
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    auto *query = new QPushButton(QStringLiteral("医保查询"), box);
    query->setDefault(true);
    auto *grid = new QTableView(page);
    // A view does not own its model, so the page is made the parent and frees it.
    auto *model = new QStandardItemModel(page);
    model->setHorizontalHeaderLabels(sales ? k3513Headers : k3512Headers);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *exit = new QPushButton(QStringLiteral("退出"), box);
    auto *bar = new QHBoxLayout;
    bar->addWidget(query);
    // The export button is given the grid, so the grid has to be created before this bar is
    // filled.
    bar->addWidget(CreateDaoChuExcelButton(box, &m_pUSD, grid));
    bar->addStretch();
    bar->addWidget(exit);
    // Row 3 is used on both tabs. On the receipt tab row 2 stays empty and takes no widgets. The
    // span of 7 covers columns 0 to 6, up to the picker button.
    g->addLayout(bar, 3, 0, 1, 7);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    v->addWidget(box);
    v->addWidget(new QLabel(sales ? QStringLiteral("商品销售追溯码查询结果:") : QStringLiteral("入库商品追溯码查询结果:"), page));
    v->addWidget(grid, 1);

    if (sales) {
        DateEdit_3513_Dt1 = dt1;
        DateEdit_3513_Dt2 = dt2;
        Edit_3513_drug_trac_codg = trac;
        Edit_3513_medins_list_codg = item;
        Edit_3513_med_list_codg = code;
        CornerButton3 = codeButton;
        Button_3513_ChaXun = query;
        Grid_3513 = grid;
        FDMemTable_3513 = model;
        connect(query, &QPushButton::clicked, this, &TYiBaoYiChuanShuZhuiSuMaChaXunFrm::Button_3513_ChaXunClick);
        // Enter in a text field runs the same slot as the button. A new text condition has to be
        // added to this list to behave alike.
        for (QLineEdit *e : {trac, code, Edit_3513_mdtrt_id, Edit_3513_certno})
            connect(e, &QLineEdit::returnPressed, this, &TYiBaoYiChuanShuZhuiSuMaChaXunFrm::Button_3513_ChaXunClick);
    } else {
        DateEdit_3512_Dt1 = dt1;
        DateEdit_3512_Dt2 = dt2;
        Edit_3512_drug_trac_codg = trac;
        Edit_3512_medins_list_codg = item;
        Edit_3512_med_list_codg = code;
        CornerButton1 = codeButton;
        Button_3512_ChaXun = query;
        Grid_3512 = grid;
        FDMemTable_3512 = model;
        connect(query, &QPushButton::clicked, this, &TYiBaoYiChuanShuZhuiSuMaChaXunFrm::Button_3512_ChaXunClick);
        for (QLineEdit *e : {trac, code})
            connect(e, &QLineEdit::returnPressed, this, &TYiBaoYiChuanShuZhuiSuMaChaXunFrm::Button_3512_ChaXunClick);
    }
    return page;
}

// Runs the catalogue picker with a local parameter block and puts the chosen code into the edit of
// the tab that asked.
void TYiBaoYiChuanShuZhuiSuMaChaXunFrm::pickNationalCode(QLineEdit *edit)
{
    TzqkParam ps;
    // Only result 1 means a row was chosen. Any other result, such as 2 for leaving the picker,
    // empties the field, including a code typed there before.
    if (TYiBaoXuanZeLaunchers::run(TYiBaoXuanZeLaunchers::instance().sanDaMuLu, this, &m_pUSD, ps) == 1)
        edit->setText(ps.val1.asString());
    else
        edit->clear();
}

// Copies the widgets of one tab into a plain record, so the check and the request work on the same
// values. For the receipt tab mdtrt_id and certno keep their empty defaults. The tab must have
// been built, as the pointers are not tested.
TZhuiSuMaTiaoJian TYiBaoYiChuanShuZhuiSuMaChaXunFrm::conditions(bool sales) const
{
    TZhuiSuMaTiaoJian t;
    if (sales) {
        t.dt1 = DateEdit_3513_Dt1->date();
        t.dt2 = DateEdit_3513_Dt2->date();
        t.mlsn = Edit_3513_medins_list_codg->MLSN();
        t.med_list_codg = Edit_3513_med_list_codg->text();
        t.drug_trac_codg = Edit_3513_drug_trac_codg->text();
        t.mdtrt_id = Edit_3513_mdtrt_id->text();
        t.certno = Edit_3513_certno->text();
    } else {
        t.dt1 = DateEdit_3512_Dt1->date();
        t.dt2 = DateEdit_3512_Dt2->date();
        t.mlsn = Edit_3512_medins_list_codg->MLSN();
        t.med_list_codg = Edit_3512_med_list_codg->text();
        t.drug_trac_codg = Edit_3512_drug_trac_codg->text();
    }
    return t;
}

void TYiBaoYiChuanShuZhuiSuMaChaXunFrm::Button_3512_ChaXunClick()
{
    using namespace TYiBaoChaXunWenBen;
    // The record is taken once and captured by the enquiry callback, so what JianCha3512 approved
    // is exactly what is sent.
    const TZhuiSuMaTiaoJian t = conditions(false);
    chaXun<_Rec_3512_Out>(
        TYiBaoZhuiSuMaChaXun::JianCha3512(t),
        [&](QList<_Rec_3512_Out> &list, QString &e) { return TYiBaoZhuiSuMaChaXun::ChaXun3512(m_YiBaoJieKou, t, list, e); },
        [](const _Rec_3512_Out &r) {
            // Cell order follows k3512Headers. The validity flag goes through BiaoQian together
            // with its field name, while the other cells show the answer's values unchanged.
            return QStringList{r.fixmedinsBchno, r.medinsListCodg, r.medListCodg, r.medinsListName,
                               r.drugTracCodg, BiaoQian("vali_flag", r.valiFlag), r.optinsNo};
        },
        FDMemTable_3512, k3512Headers);
}

void TYiBaoYiChuanShuZhuiSuMaChaXunFrm::Button_3513_ChaXunClick()
{
    using namespace TYiBaoChaXunWenBen;
    // Passing true reads the sales widgets, including the visit id and the certificate number that
    // JianCha3513 also accepts.
    const TZhuiSuMaTiaoJian t = conditions(true);
    chaXun<_Rec_3513_Out>(
        TYiBaoZhuiSuMaChaXun::JianCha3513(t),
        [&](QList<_Rec_3513_Out> &list, QString &e) { return TYiBaoZhuiSuMaChaXun::ChaXun3513(m_YiBaoJieKou, t, list, e); },
        [](const _Rec_3513_Out &r) {
            // Cell order follows k3513Headers, where the item's own code is third and the visit id
            // fifth. Three coded fields pass through BiaoQian with their field names, and timeText
            // leaves the time cell empty when the answer has no valid time.
            return QStringList{r.fixmedinsBchno, r.medListCodg, r.medinsListCodg, r.medinsListName, r.mdtrtId,
                               BiaoQian("mdtrt_setl_type", r.mdtrtSetlType), r.bkkpSn, r.drugTracCodg, r.psnNo,
                               BiaoQian("psn_cert_type", r.psnCertType), r.certno, r.psnName,
                               BiaoQian("trdn_flag", r.trdnFlag), r.opterName, timeText(r.optTime), r.optinsNo,
                               r.rid, r.memo};
        },
        FDMemTable_3513, k3513Headers);
}
