/*
 * Runs the window that uploads stock data to the insurance platform and withdraws it again.
 * buildUi creates one page per list, and listPage registers its grid, model, filter and date
 * fields in m_lists, where lie() finds them by id. open() fills a list from m_luoJi and remembers
 * the query, so reload() can repeat it after an action. Button handlers translate the visible row
 * into a row of the data set, let m_luoJi do the work, and then reload and show its message.
 * Uploads first call JieSuan to settle reports left open by earlier runs.
 */
#include "UYiBaoJinXiaoCunShuJuShangChuanFrm.h"

#include "core/UGloMessage.h"
#include "core/UGridColumns.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/fb/DataSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kChuShiShuoMing = QStringLiteral(
    "将本系统已经医保对照赋码的药品、耗材初始库存上传给医保。每个品目只能传一次初始数据,若有误,可撤回，纠正后再上传."
    "建议首次使用进销存数据上传前，做一次盘存，库存正确后，正式上传医保。上传库存初始日期可设置为盘存正确后的次日,"
    "今后不再变动.");
const QString kPanCunShuoMing = QStringLiteral(
    "药品耗材完成贯标赋码，并且进行了初始库存上传之后。可将最近一次盘点结果上传(限制31天之内)到医保，"
    "并且盘点时刻记载的库存追溯码也将一并上传医保。\n"
    "一般常规操作了上传出库数据、入库数据，及错误上传撤销纠正等步骤，不需要进行当前库存上传操作，可按医保监管要求定期上传。");

// Fields shown as times and dates in the lists.
const QStringList kShiJianLie = {"SHANGCHUANSHIJIAN", "RUKUSHIJIAN",   "HUAJIASHIJIAN", "PANDIANSHIJIAN",
                                 "PURC_RETN_STOIN_TIME", "INV_CHG_TIME", "SEL_RETN_TIME"};
// open() shows these quantities without decimals and the prices in kJiaLie with three; a field in
// neither of them nor in kShiJianLie gets no format there.
const QStringList kLiangLie = {"INV_CNT", "CNT", "PURC_RETN_CNT", "SEL_RETN_CNT"};
const QStringList kJiaLie = {"JJ", "SJ", "PRIC", "FINL_TRNS_PRIC"};

} // namespace

// ---------------------------------------------------------------- local filter

void TYiBaoJinXiaoCunGuoLv::setColumns(int containsColumn, int equalsColumn)
{
    // A negative number switches that column off. Column numbers belong to one data set, so open()
    // sets them again after each load.
    m_contains = containsColumn;
    m_equals = equalsColumn;
    invalidateFilter();
}

void TYiBaoJinXiaoCunGuoLv::setText(const QString &text)
{
    m_text = text.trimmed();
    invalidateFilter();
}

// Accepts a row if the first column contains the text, ignoring case, or if the second equals it
// exactly. Typing "li" thus finds a name such as "Aspirin Lilly" but no second-column value "Li".
// Without any text all rows pass; with text and both columns negative none does.
bool TYiBaoJinXiaoCunGuoLv::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    if (m_text.isEmpty())
        return true;
    auto cell = [&](int c) { return sourceModel()->index(row, c, parent).data(Qt::DisplayRole).toString().trimmed(); };
    if (m_contains >= 0 && cell(m_contains).contains(m_text, Qt::CaseInsensitive))
        return true;
    return m_equals >= 0 && cell(m_equals) == m_text;
}

// ---------------------------------------------------------------- window

TYiBaoJinXiaoCunShuJuShangChuanFrm::TYiBaoJinXiaoCunShuJuShangChuanFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_luoJi(*MyDataModule(), m_YiBaoJieKou, usd)
{
    setWindowTitle(QStringLiteral("本机构-进销存数据上传医保"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Must come before open(), which looks the list up in m_lists. It stands outside the try, so
    // the window is complete even if the configuration or the first query fails.
    buildUi();
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        const QDateTime start = m_YiBaoJieKou.PeiZhi().YBJK_KUCUN_QISHIRIQI;
        // Without a configured start the zero date is shown, the same one loadWaiting then queries
        // with.
        Edit_KuCun_QiShiRiQi->setText(start.isValid() ? start.toString(QStringLiteral("yyyy-MM-dd"))
                                                      : QStringLiteral("1899-12-30"));
        open(LieBiao::ChuShi_1, QDate());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // The last page comes to the front, although the list filled above is on the first one.
    PageControl1->setCurrentIndex(PageControl1->count() - 1);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoJinXiaoCunShuJuShangChuanFrm::~TYiBaoJinXiaoCunShuJuShangChuanFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// The object name lets the button be found by name. The window is only the first parent: once the
// button is placed in a page's layout, Qt moves it to that page.
QPushButton *TYiBaoJinXiaoCunShuJuShangChuanFrm::button(const QString &caption, const char *name,
                                                         void (TYiBaoJinXiaoCunShuJuShangChuanFrm::*slot)())
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, slot);
    return b;
}

QWidget *TYiBaoJinXiaoCunShuJuShangChuanFrm::innerTabs(const QList<QPair<QString, QWidget *>> &pages)
{
    auto *t = new QTabWidget(this);
    for (const auto &p : pages)
        t->addTab(p.second, p.first);
    return t;
}

// Builds one page, from top to bottom the optional note, the bar with date fields, buttons and
// filter, and the grid, and registers its parts under `id`. Call it once per id, since lie()
// returns the first match. With `datePair` false, d1 and d2 are not created, so loadReported must
// not be used for such a list.
QWidget *TYiBaoJinXiaoCunShuJuShangChuanFrm::listPage(LieBiao id, const QString &note, const QList<QWidget *> &buttons,
                                                      bool datePair)
{
    auto *page = new QWidget(this);
    auto *lay = new QVBoxLayout(page);
    if (!note.isEmpty()) {
        auto *n = new QLabel(note, page);
        n->setWordWrap(true);
        n->setStyleSheet(QStringLiteral("color: #8a3b00; padding: 2px 4px;"));
        lay->addWidget(n);
    }
    Lie l;
    l.id = id;
    auto *bar = new QHBoxLayout;
    if (datePair) {
        l.d1 = new QDateEdit(TzqkFunPack::Today(), page);
        l.d2 = new QDateEdit(TzqkFunPack::Today(), page);
        for (QDateEdit *d : {l.d1, l.d2}) {
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setCalendarPopup(true);
        }
        TzqkFunPack::CreateContextMenu_ForDateRangePair(page, l.d1, l.d2);
        bar->addWidget(new QLabel(QStringLiteral("上传起始日期"), page));
        bar->addWidget(l.d1);
        bar->addWidget(new QLabel(QStringLiteral("上传截至日期"), page));
        bar->addWidget(l.d2);
    }
    for (QWidget *b : buttons)
        bar->addWidget(b);
    bar->addStretch();
    l.filter = new QLineEdit(page);
    l.filter->setPlaceholderText(QStringLiteral("在表内筛选"));
    l.filter->setClearButtonEnabled(true);
    l.filter->setFixedWidth(220);
    bar->addWidget(l.filter);
    lay->addLayout(bar);

    l.grid = new QTableView(page);
    l.model = new fb::DataSetModel(page);
    // The grid shows the filtering proxy and not the model, so a grid row number must go through
    // sourceRow before it is used on the data set.
    l.proxy = new TYiBaoJinXiaoCunGuoLv(page);
    l.proxy->setSourceModel(l.model);
    l.grid->setModel(l.proxy);
    l.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    l.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    l.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l.grid->verticalHeader()->setDefaultSectionSize(24);
    l.grid->verticalHeader()->hide();
    l.grid->setAlternatingRowColors(true);
    TGridColumns::KeepFitted(l.grid);
    lay->addWidget(l.grid, 1);
    const LieBiao lid = id;
    // Captures the id and not `l`, which is a local copied into m_lists below and gone when the
    // user types. After filtering, the first remaining row becomes current, so that the buttons
    // act on a row the user can see.
    connect(l.filter, &QLineEdit::textChanged, this, [this, lid](const QString &t) {
        lie(lid).proxy->setText(t);
        if (lie(lid).proxy->rowCount() > 0)
            setCurrentVisibleRow(lid, 0);
    });
    m_lists.append(l);
    return page;
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *band = new QLabel(QStringLiteral("本机构-进销存数据上传医保"), this);
    band->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; padding: 4px 8px;"));
    top->addWidget(band);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("上传库存初始日期:"), this));
    Edit_KuCun_QiShiRiQi = new QLineEdit(this);
    Edit_KuCun_QiShiRiQi->setObjectName(QStringLiteral("Edit_KuCun_QiShiRiQi"));
    Edit_KuCun_QiShiRiQi->setReadOnly(true);
    Edit_KuCun_QiShiRiQi->setFixedWidth(110);
    top->addWidget(Edit_KuCun_QiShiRiQi);
    root->addLayout(top);

    // Created ahead of the tabs because its small panel goes into the bar of the receipts page,
    // between the query and upload buttons. The mode's code is kept as item data, which
    // ShangChuanRuKuMingXi reads.
    ComboBox_prod_purc_type = new QComboBox(this);
    ComboBox_prod_purc_type->setObjectName(QStringLiteral("ComboBox_prod_purc_type"));
    for (const auto &m : TYiBaoJinXiaoCun::JinHuoCaiGouMoShi())
        ComboBox_prod_purc_type->addItem(m.first, m.second);
    // The last mode is preselected.
    ComboBox_prod_purc_type->setCurrentIndex(ComboBox_prod_purc_type->count() - 1);
    auto *moShi = new QWidget(this);
    auto *moShiLay = new QHBoxLayout(moShi);
    moShiLay->setContentsMargins(12, 0, 0, 0);
    moShiLay->addWidget(new QLabel(QStringLiteral("进货采购模式"), moShi));
    moShiLay->addWidget(ComboBox_prod_purc_type);

    using F = TYiBaoJinXiaoCunShuJuShangChuanFrm;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Pages inside the braces are built from left to right, so ChuShi_1 is the first entry in
    // m_lists and the one lie() falls back to.
    PageControl1->addTab(
        innerTabs({{QStringLiteral("上传已对照赋码品目初始库存"),
                    listPage(LieBiao::ChuShi_1, kChuShiShuoMing,
                             {button(QStringLiteral("初始库存上传医保"), "Button_ChuShi_1_ShangChuan",
                                     &F::Button_ChuShi_1_ShangChuanClick)},
                             false)},
                   {QStringLiteral("撤回已上传的初始库存"),
                    listPage(LieBiao::ChuShi_2, QString(),
                             {button(QStringLiteral("提已上传数据"), "Button_ChuShi_YiShangChuan_TiShuJu",
                                     &F::Button_ChuShi_YiShangChuan_TiShuJuClick),
                              button(QStringLiteral("从医保撤回"), "Button_ChuShi_2_CheHui",
                                     &F::Button_ChuShi_2_CheHuiClick)},
                             true)}}),
        QStringLiteral("上传及撤回品目初始库存"));
    PageControl1->addTab(listPage(LieBiao::RuKuMingXi, QString(),
                                  {button(QStringLiteral("查询本机入库明细"), "Button_RUKUMINGX_ChaXun",
                                          &F::Button_RUKUMINGX_ChaXunClick),
                                   moShi,
                                   button(QStringLiteral("单条上传医保"), "Button_RuKuMingXi_DanTiaoShangChuan",
                                          &F::Button_RuKuMingXi_DanTiaoShangChuanClick),
                                   button(QStringLiteral("批量上传(30条)"), "Button_RuKuMingXi_PiLiangShangChuan",
                                          &F::Button_RuKuMingXi_PiLiangShangChuanClick)},
                                  false),
                         QStringLiteral("上传入库数据"));
    PageControl1->addTab(
        innerTabs({{QStringLiteral("撤回上传的供货商进货入库"),
                    listPage(LieBiao::RUKU_3503, QString(),
                             {button(QStringLiteral("提已上传数据"), "Button_RUKU_3503_TiQu", &F::Button_RUKU_3503_TiQuClick),
                              button(QStringLiteral("从医保撤回"), "Button_RUKU_3503_CheHui",
                                     &F::Button_RUKU_3503_CheHuiClick)},
                             true)},
                   {QStringLiteral("撤回上传的调拨入库、盘盈入库"),
                    listPage(LieBiao::RUKU_QiTa_3502, QString(),
                             {button(QStringLiteral("提已上传数据"), "Button_RUKU_QiTa_3502_TiQu",
                                     &F::Button_RUKU_QiTa_3502_TiQuClick),
                              button(QStringLiteral("从医保撤回"), "Button_RUKU_QiTa_3502_CheHui",
                                     &F::Button_RUKU_QiTa_3502_CheHuiClick)},
                             true)}}),
        QStringLiteral("撤回已上传的入库数据"));
    PageControl1->addTab(listPage(LieBiao::ChuKuMingXi, QString(),
                                  {button(QStringLiteral("提取本机出库明细"), "Button_CHUKUMINGX_ChaXun",
                                          &F::Button_CHUKUMINGX_ChaXunClick),
                                   button(QStringLiteral("单条上传医保"), "Button_ChuKuMingXi_DanGeShangChuan",
                                          &F::Button_ChuKuMingXi_DanGeShangChuanClick),
                                   button(QStringLiteral("批量上传(30条)"), "Button_ChuKuMingXi_PiLiangShangChuan",
                                          &F::Button_ChuKuMingXi_PiLiangShangChuanClick)},
                                  false),
                         QStringLiteral("上传出库数据"));
    PageControl1->addTab(
        innerTabs({{QStringLiteral("撤回已上传的划价销售出库"),
                    listPage(LieBiao::ChuKu_3505, QString(),
                             {button(QStringLiteral("提已上传数据"), "Button_ChuKu_3503_TiQu", &F::Button_ChuKu_3503_TiQuClick),
                              button(QStringLiteral("从医保撤回"), "Button_ChuKu_3505_CheHui",
                                     &F::Button_ChuKu_3505_CheHuiClick)},
                             true)},
                   {QStringLiteral("撤回已上传的退货给供货商记录"),
                    listPage(LieBiao::ChuKu_3504, QString(),
                             {button(QStringLiteral("提已上传数据"), "Button_ChuKu_3504_TiQu", &F::Button_ChuKu_3504_TiQuClick),
                              button(QStringLiteral("从医保撤回"), "Button_ChuKu_3504_CheHui",
                                     &F::Button_ChuKu_3504_CheHuiClick)},
                             true)},
                   {QStringLiteral("撤回已上传的调拨、盘亏、报损出库"),
                    listPage(LieBiao::ChuKu_QiTa_3502, QString(),
                             {button(QStringLiteral("提已上传数据"), "Button_ChuKu_QiTa_3502_TiQu",
                                     &F::Button_ChuKu_QiTa_3502_TiQuClick),
                              button(QStringLiteral("从医保撤回"), "Button_ChuKu_QiTa_3502_CheHui",
                                     &F::Button_ChuKu_QiTa_3502_CheHuiClick)},
                             true)}}),
        QStringLiteral("撤回已上传的出库数据"));
    PageControl1->addTab(
        innerTabs({{QStringLiteral("上传当前盘存最新库存"),
                    listPage(LieBiao::PanCun_3501_T1, kPanCunShuoMing,
                             {button(QStringLiteral("提取最近盘点明细"), "Button_PanCun_3501_T1_TiQuXInXi",
                                     &F::Button_PanCun_3501_T1_TiQuXInXiClick),
                              button(QStringLiteral("当前库存(盘存)上传"), "Button_PanCun_3501_T1_ShangChuan",
                                     &F::Button_PanCun_3501_T1_ShangChuanClick)},
                             false)},
                   {QStringLiteral("撤回已上传的盘存最新库存"),
                    listPage(LieBiao::PanCun_3501_T2, QString(),
                             {button(QStringLiteral("提已上传数据"), "Button_PanCun_3501_T2_TiQu",
                                     &F::Button_PanCun_3501_T2_TiQuClick),
                              button(QStringLiteral("从医保撤回"), "Button_PanCun_3501_T2_CheHui",
                                     &F::Button_PanCun_3501_T2_CheHuiClick)},
                             true)}}),
        QStringLiteral("当前库存(盘存)上传"));
    root->addWidget(PageControl1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("Button_Exit"));
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(quit);
    root->addLayout(bottom);
    resize(1340, 700);
}

// ---------------------------------------------------------------- lists

TYiBaoJinXiaoCunShuJuShangChuanFrm::Lie &TYiBaoJinXiaoCunShuJuShangChuanFrm::lie(LieBiao id)
{
    // Returns a reference into m_lists, so it must not be kept across a call to listPage, which
    // appends. An id without a page silently gets the first list, and the list must not be empty.
    for (Lie &l : m_lists)
        if (l.id == id)
            return l;
    return m_lists.first();
}

const fb::DataSet &TYiBaoJinXiaoCunShuJuShangChuanFrm::dataSet(LieBiao id)
{
    return lie(id).model->dataSet();
}

int TYiBaoJinXiaoCunShuJuShangChuanFrm::visibleRows(LieBiao id)
{
    // Counts rows after filtering, and gives 0 until open() has succeeded once for this list,
    // whatever the model holds.
    return lie(id).open ? lie(id).proxy->rowCount() : 0;
}

int TYiBaoJinXiaoCunShuJuShangChuanFrm::sourceRow(LieBiao id, int visibleRow)
{
    // Translates through the proxy: if the filter hides the first three rows, visible row 0 is
    // data set row 3. A visible row outside the range gives -1.
    Lie &l = lie(id);
    return l.proxy->mapToSource(l.proxy->index(visibleRow, 0)).row();
}

int TYiBaoJinXiaoCunShuJuShangChuanFrm::currentVisibleRow(LieBiao id)
{
    const QModelIndex i = lie(id).grid->currentIndex();
    // With no current cell the first row stands in, so the buttons work without a click in the
    // grid; -1 means there is nothing to act on.
    return i.isValid() ? i.row() : (visibleRows(id) > 0 ? 0 : -1);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::setCurrentVisibleRow(LieBiao id, int r)
{
    Lie &l = lie(id);
    // A row out of range is ignored, so callers may pass -1 or the result for an empty list.
    if (r >= 0 && r < l.proxy->rowCount())
        l.grid->setCurrentIndex(l.proxy->index(r, 0));
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::open(LieBiao id, const QDate &d1, const QDate &d2, qint64 danju)
{
    Lie &l = lie(id);
    // Stored before the query runs, so a reload after a failed query repeats the new request and
    // not the one before. reload() expects exactly these three values in this order.
    m_lastParams[int(id)] = {d1, d2, danju};
    // May throw; nothing in the grid or filter has changed by then, so the old rows stay visible.
    fb::DataSet ds = m_luoJi.ChaXun(id, d1, d2, danju);
    // Clearing the field would otherwise fire textChanged and move the current row in the old
    // data. The proxy is therefore told directly, and a new load starts unfiltered.
    l.filter->blockSignals(true);
    l.filter->clear();
    l.filter->blockSignals(false);
    l.proxy->setText(QString());
    l.model->setDataSet(ds);
    const fb::DataSet &shown = l.model->dataSet();
    // All columns are hidden first, then the ones the list defines are shown, so fields without a
    // definition, such as keys, stay out of sight but can still be read from the data set.
    for (int c = 0; c < shown.fieldCount(); ++c)
        l.grid->setColumnHidden(c, true);
    int pos = 0;
    for (const auto &col : TYiBaoJinXiaoCun::LieBiaoLie(id)) {
        const int c = shown.fieldIndex(col.field);
        // A defined field that the query did not return is passed over and takes no position.
        if (c < 0)
            continue;
        l.model->setHeader(col.field, col.caption);
        if (kShiJianLie.contains(col.field))
            l.model->setDateTimeFormat(col.field, QStringLiteral("yyyy-MM-dd HH:mm"));
        if (kLiangLie.contains(col.field))
            l.model->setDecimals(col.field, 0);
        if (kJiaLie.contains(col.field))
            l.model->setDecimals(col.field, 3);
        l.grid->setColumnHidden(c, false);
        // moveSection wants visual positions, and earlier moves have shifted them, hence the
        // lookup for each column. If the list defines field 4 and then field 1, field 4 goes to
        // position 0 and field 1 to position 1.
        l.grid->horizontalHeader()->moveSection(l.grid->horizontalHeader()->visualIndex(c), pos++);
    }
    // An unknown field gives a negative number, which the filter takes as no column. The exact
    // match on the second column is used for the issue lines alone.
    const int nameColumn = shown.fieldIndex(TYiBaoJinXiaoCun::ShaiXuanLie(id));
    l.proxy->setColumns(nameColumn, id == LieBiao::ChuKuMingXi ? shown.fieldIndex(QStringLiteral("YISHENGXINGMING")) : -1);
    l.open = true;
    setCurrentVisibleRow(id, 0);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::reload(LieBiao id)
{
    // A list that was never opened has no stored values, and reloading it does nothing.
    const QList<QVariant> p = m_lastParams.value(int(id));
    if (p.size() != 3)
        return;
    const int keep = currentVisibleRow(id);
    try {
        open(id, p[0].toDate(), p[1].toDate(), p[2].toLongLong());
        // Keeps the position, not the record: with row 4 current out of 5 and one line gone,
        // qMin(4, 3) selects row 3, the new last one. An emptied list gives -1, which is ignored.
        // As open() clears the filter, the position then counts in the full list.
        setCurrentVisibleRow(id, qMin(keep, visibleRows(id) - 1));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

// For the lists of data already sent: the range comes from the page's own date fields, so the list
// must have been built with a date pair.
void TYiBaoJinXiaoCunShuJuShangChuanFrm::loadReported(LieBiao id)
{
    try {
        open(id, lie(id).d1->date(), lie(id).d2->date());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

// For receipt and issue lines not yet sent: they are asked for from the configured start onwards,
// with the zero date if none is set. No end date is passed.
void TYiBaoJinXiaoCunShuJuShangChuanFrm::loadWaiting(LieBiao id)
{
    try {
        const QDateTime start = m_YiBaoJieKou.PeiZhi().YBJK_KUCUN_QISHIRIQI;
        open(id, start.isValid() ? start.date() : QDate(1899, 12, 30));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuShi_YiShangChuan_TiShuJuClick() { loadReported(LieBiao::ChuShi_2); }
void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_RUKU_3503_TiQuClick() { loadReported(LieBiao::RUKU_3503); }
void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_RUKU_QiTa_3502_TiQuClick() { loadReported(LieBiao::RUKU_QiTa_3502); }
// The name carries 3503, but the list filled is ChuKu_3505, on whose page the button sits.
void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKu_3503_TiQuClick() { loadReported(LieBiao::ChuKu_3505); }
void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKu_3504_TiQuClick() { loadReported(LieBiao::ChuKu_3504); }
void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKu_QiTa_3502_TiQuClick() { loadReported(LieBiao::ChuKu_QiTa_3502); }
void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_PanCun_3501_T2_TiQuClick() { loadReported(LieBiao::PanCun_3501_T2); }
void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_RUKUMINGX_ChaXunClick() { loadWaiting(LieBiao::RuKuMingXi); }
void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_CHUKUMINGX_ChaXunClick() { loadWaiting(LieBiao::ChuKuMingXi); }

// ---------------------------------------------------------------- loop and confirmation

bool TYiBaoJinXiaoCunShuJuShangChuanFrm::confirm(const QString &question)
{
    return TzqkFunPack::MessageBox_Confirm(question) == TzqkFunPack::mrYes;
}

// Uploads up to `maxcount` visible rows through `handle`, which receives data set rows, and
// returns the count reported by XunHuan. The list must not be reloaded while this runs, as row
// numbers and the caller's data set reference belong to the loaded data. `errormsg` ends up with
// the settlement's message followed by the loop's; for an empty list it is empty and nothing is
// settled.
int TYiBaoJinXiaoCunShuJuShangChuanFrm::runLoop(LieBiao id, int maxcount, bool bFromCurrentRow,
                                                const TYiBaoJinXiaoCun::HangChuLi &handle, QString &errormsg)
{
    errormsg.clear();
    if (visibleRows(id) == 0)
        return 0;
    // reports that earlier runs left without a record are settled before anything new goes
    const QString open = m_luoJi.JieSuan();
    QProgressDialog box(QStringLiteral("正在上传医保..."), QStringLiteral("停止"), 0, maxcount, this);
    box.setWindowTitle(windowTitle());
    box.setWindowModality(Qt::WindowModal);
    // A batch shows the dialog at once; a single upload only if it takes longer than about 800 ms.
    box.setMinimumDuration(maxcount > 1 ? 0 : 800);
    // By default the dialog resets and hides itself on reaching its maximum, which here would
    // happen at the last upload, before the loop has ended.
    box.setAutoClose(false);
    box.setAutoReset(false);
    int current = currentVisibleRow(id);
    const int count = TYiBaoJinXiaoCun::XunHuan(
        visibleRows(id), current, maxcount, bFromCurrentRow,
        [&](int r, QString &e) {
            // The grid follows the loop, so the user sees which line is being sent.
            setCurrentVisibleRow(id, r);
            return handle(sourceRow(id, r), e);
        },
        errormsg,
        [&](int handled, int counted) {
            // The bar measures uploaded lines, not handled ones: with 12 handled and 9 uploaded it
            // stands at 9 of `maxcount`, while the label gives both numbers.
            box.setValue(counted);
            box.setLabelText(QStringLiteral("正在上传医保: 已处理 %1 条, 已上传 %2 条").arg(handled).arg(counted));
            // Lets the label repaint and a click on the stop button arrive before wasCanceled is
            // read; returning false asks the loop to stop.
            QApplication::processEvents();
            return !box.wasCanceled();
        });
    box.close();
    setCurrentVisibleRow(id, current);
    errormsg = lianJie(open, errormsg);
    return count;
}

// ---------------------------------------------------------------- receipts

int TYiBaoJinXiaoCunShuJuShangChuanFrm::ShangChuanRuKuMingXi(int maxcount, bool bFromCurrentRow, QString &errormsg)
{
    // Read once before the loop, so all lines of a batch go out with the same purchase mode. `ds`
    // refers to the model's own data set, which stays in place until the handler reloads.
    const QString mode = ComboBox_prod_purc_type->currentData().toString();
    const fb::DataSet &ds = dataSet(LieBiao::RuKuMingXi);
    return runLoop(LieBiao::RuKuMingXi, maxcount, bFromCurrentRow,
                   [&](int row, QString &e) { return m_luoJi.ShangChuanRuKuHang(ds, row, mode, e); }, errormsg);
}

namespace {

// Lists time, name, quantity with unit, maker and supplier of the receipt line for the
// confirmation. Each value is inserted into its own piece of text, so a percent sign in a name is
// not mistaken for a placeholder of a later value.
QString ruKuWenTi(const fb::DataSet &ds, int row, const QString &head)
{
    auto t = [&](const char *n) { return ds.value(row, QString::fromLatin1(n)).toString().trimmed(); };
    return head + QStringLiteral("\r\n入库时间:%1").arg(ds.value(row, QStringLiteral("RUKUSHIJIAN")).toDateTime().toString(
                      QStringLiteral("yyyy-MM-dd HH:mm"))) +
           QStringLiteral("\r\n名称:%1").arg(t("MC")) + QStringLiteral("\r\n数量:%1   (%2)").arg(t("RUKUSHULIANG"), t("DW")) +
           QStringLiteral("\r\n厂家:%1").arg(t("SCDWDZ")) + QStringLiteral("\r\n供货商:%1").arg(t("GONGHUOSHANGMINGCHENG"));
}

} // namespace

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_RuKuMingXi_DanTiaoShangChuanClick()
{
    if (visibleRows(LieBiao::RuKuMingXi) == 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("没有等待上传的入库数据,请先查询本机入库明细!"));
        return;
    }
    // The emptiness check above guarantees a current row, so this is never -1.
    const int row = sourceRow(LieBiao::RuKuMingXi, currentVisibleRow(LieBiao::RuKuMingXi));
    if (!confirm(ruKuWenTi(dataSet(LieBiao::RuKuMingXi), row,
                           QStringLiteral("确认要将该品目的本次入库明细数据上传医保吗?"))))
        return;
    QString e;
    // A limit of 1 starting at the current row sends the line that was confirmed. The returned
    // count is not used; the outcome is read from the message.
    ShangChuanRuKuMingXi(1, true, e);
    if (!e.isEmpty())
        TzqkFunPack::MessageBox_Error(e);
    reload(LieBiao::RuKuMingXi);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_RuKuMingXi_PiLiangShangChuanClick()
{
    if (visibleRows(LieBiao::RuKuMingXi) == 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("没有等待上传的入库数据,请先查询本机入库明细!"));
        return;
    }
    const int row = sourceRow(LieBiao::RuKuMingXi, currentVisibleRow(LieBiao::RuKuMingXi));
    if (!confirm(ruKuWenTi(dataSet(LieBiao::RuKuMingXi), row,
                           QStringLiteral("确认要将该品目的本次入库明细数据批量上传30条到医保吗?"))))
        return;
    QString e;
    // Up to 30 lines, without starting from the current row.
    ShangChuanRuKuMingXi(30, false, e);
    if (!e.isEmpty())
        TzqkFunPack::MessageBox_Error(e);
    // Reloaded whether or not there was an error, because lines sent before an error or a stop
    // have changed their state.
    reload(LieBiao::RuKuMingXi);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_RUKU_3503_CheHuiClick()
{
    // -1 if nothing is visible. The withdrawal is called even then, and its message is shown, but
    // the list is not reloaded. `confirm` is handed over so that the question can be asked from
    // inside that call.
    const int row = selectedRow(LieBiao::RUKU_3503);
    const QString msg = m_luoJi.CheHuiCaiGou(dataSet(LieBiao::RUKU_3503), row, &confirm);
    if (!msg.isEmpty())
        TzqkFunPack::MessageBox_Error(msg);
    if (row >= 0)
        reload(LieBiao::RUKU_3503);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_RUKU_QiTa_3502_CheHuiClick()
{
    const int row = selectedRow(LieBiao::RUKU_QiTa_3502);
    const QString msg = m_luoJi.CheHuiQiTaRuKu(dataSet(LieBiao::RUKU_QiTa_3502), row, &confirm);
    if (!msg.isEmpty())
        TzqkFunPack::MessageBox_Error(msg);
    if (row >= 0)
        reload(LieBiao::RUKU_QiTa_3502);
}

// ---------------------------------------------------------------- initial stock and counts

int TYiBaoJinXiaoCunShuJuShangChuanFrm::selectedRow(LieBiao id)
{
    // Combines filter and selection into the data set row the m_luoJi calls expect. Valid only
    // until the list is loaded again.
    return visibleRows(id) ? sourceRow(id, currentVisibleRow(id)) : -1;
}

QString TYiBaoJinXiaoCunShuJuShangChuanFrm::lianJie(const QString &a, const QString &b)
{
    // The line break goes in only between two texts; with one of them empty the other comes back
    // unchanged.
    if (a.isEmpty() || b.isEmpty())
        return a + b;
    return a + QStringLiteral("\r\n") + b;
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::tiShi(const QString &msg)
{
    if (!msg.isEmpty())
        TzqkFunPack::MessageBox_Error(msg);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuShi_1_ShangChuanClick()
{
    const int row = selectedRow(LieBiao::ChuShi_1);
    // reports an earlier run left without a record are settled before this one goes
    const QString open = row >= 0 ? m_luoJi.JieSuan() : QString();
    // `row` was taken before the settlement and still fits, because the list is not reloaded in
    // between. The reporting start is passed along from the configuration.
    const QString own = m_luoJi.ShangChuanChuShiKuCun(dataSet(LieBiao::ChuShi_1), row,
                                                      m_YiBaoJieKou.PeiZhi().YBJK_KUCUN_QISHIRIQI, &confirm);
    if (row >= 0)
        reload(LieBiao::ChuShi_1);
    // Shown after the reload, so the grid behind the box already has the new state; a settlement
    // message comes first, the upload's own second.
    tiShi(lianJie(open, own));
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuShi_2_CheHuiClick()
{
    const int row = selectedRow(LieBiao::ChuShi_2);
    // Remembered before the withdrawal, because the reload below replaces the row it is read from.
    const qint64 mlsn = row >= 0 ? dataSet(LieBiao::ChuShi_2).value(row, QStringLiteral("MLSN")).toLongLong() : -1;
    const QString msg = m_luoJi.CheHuiChuShiKuCun(dataSet(LieBiao::ChuShi_2), row, &confirm);
    if (row >= 0) {
        // the item waits again: show it where it can be reported anew
        reload(LieBiao::ChuShi_1);
        const fb::DataSet &items = dataSet(LieBiao::ChuShi_1);
        // Searches by visible row but reads by data set row, hence sourceRow. The match only
        // becomes current in its list; the tab in front does not change. If the item is not in the
        // list, the selection stays as the reload left it.
        for (int r = 0; r < visibleRows(LieBiao::ChuShi_1); ++r)
            if (items.value(sourceRow(LieBiao::ChuShi_1, r), QStringLiteral("MLSN")).toLongLong() == mlsn)
                setCurrentVisibleRow(LieBiao::ChuShi_1, r);
        reload(LieBiao::ChuShi_2);
    }
    tiShi(msg);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_PanCun_3501_T1_TiQuXInXiClick()
{
    try {
        qint64 danju = 0;
        // Returns a text if there is no count to offer and otherwise leaves the document number in
        // `danju`.
        const QString refusal = m_luoJi.ZuiJinPanDian(danju);
        if (!refusal.isEmpty()) {
            tiShi(refusal);
            return;
        }
        // The document number limits this list, and the dates stay empty. Since open() stores the
        // number, the reload after an upload asks for the same count again and does not look for a
        // newer one.
        open(LieBiao::PanCun_3501_T1, QDate(), QDate(), danju);
        if (visibleRows(LieBiao::PanCun_3501_T1) == 0)
            tiShi(QStringLiteral("没有提取到盘点数据,可能最近盘点单据已经上传医保,或者初始库存尚未上传医保!"));
    } catch (const std::exception &e) {
        tiShi(dataaccess::userErrorText(e));
    }
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_PanCun_3501_T1_ShangChuanClick()
{
    // Settlement, upload, reload and message follow the same order as for the initial stock. With
    // nothing visible the settlement is skipped and the upload is called with -1.
    const int row = selectedRow(LieBiao::PanCun_3501_T1);
    // reports an earlier run left without a record are settled before this one goes
    const QString open = row >= 0 ? m_luoJi.JieSuan() : QString();
    const QString own = m_luoJi.ShangChuanPanCun(dataSet(LieBiao::PanCun_3501_T1), row);
    if (row >= 0)
        reload(LieBiao::PanCun_3501_T1);
    tiShi(lianJie(open, own));
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_PanCun_3501_T2_CheHuiClick()
{
    const int row = selectedRow(LieBiao::PanCun_3501_T2);
    const QString msg = m_luoJi.CheHuiPanCun(dataSet(LieBiao::PanCun_3501_T2), row, &confirm);
    // Reloads after a refusal as well, with the same date range as before, since the dates come
    // from the stored query and not from the date fields.
    if (row >= 0)
        reload(LieBiao::PanCun_3501_T2);
    tiShi(msg);
}
