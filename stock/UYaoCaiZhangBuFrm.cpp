/*
 * Builds four query windows over the stock ledgers, where a click on a button becomes a call to
 * TYaoCaiZhangBu and the result goes into a grid. The query handlers share one path: clear the
 * filter inside the grid, query within a try block, show the error text and stop on an exception,
 * then set formats where needed and pick the columns from the tables below. The combined window
 * also opens the single-item window for a double-clicked row, handing over the item and the period
 * of the rows on show. The user's rights are held by reference, so that object must outlive the
 * windows.
 */
#include "UYaoCaiZhangBuFrm.h"

#include "widgets/UPinMuGuoLv.h"
#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using Columns = QVector<QPair<QString, QString>>;

// Each pair is a dataset field name and its heading. The field names must match the columns the
// query returns, so a rename in the SQL has to be repeated here.
const Columns kHuiZong = {{"LB_3MDLB", "大类别"},  {"YPSFJY", "基药"},  {"SCDWDZ", "生产单位"},
                          {"MLSN", "目录ID"},      {"MC", "名称"},      {"GG", "规格"},
                          {"ZONGRUKUSHULIANG", "总入库量"}, {"DW", "单位"}, {"JX", "剂型"},
                          {"RUKUJINE", "入库金额"}, {"JJ_MIN", "最低进价"}, {"JJ_MAX", "最高进价"},
                          {"YBLB", "医保类别"}};
// The quantity, average and value fields bear the names of the ZongHeHang members and run in the
// order opening, received, issued, closing, so one row reads from left to right as the course of
// the period.
const Columns kZongHe = {{"MLSN", "目录ID"},           {"LB_3MDLB", "大类别"},        {"MC", "名称"},
                         {"GG", "规格"},               {"JX", "剂型"},                {"DW", "单位"},
                         {"QICHU_SL", "期初数量"},     {"QICHU_JJ_AVG", "期初平均进价"}, {"QICHU_JJ_JINE", "期初进价余额"},
                         {"QIJIAN_R_SL", "当期入库"},  {"QIJIAN_R_JJ_AVG", "当期进价"}, {"QIJIAN_R_JINE", "当期进货额"},
                         {"QIJIAN_C_SL", "当期出库"},  {"QIJIAN_C_SJ_AVG", "当期售价"}, {"QIJIAN_C_JINE", "当期售货额"},
                         {"QIMO_SL", "期末数量"},      {"QIMO_JJ_AVG", "期末平均进价"}, {"QIMO_JJ_JINE", "期末进价余额"},
                         {"SCDWDZ", "生产单位"},       {"YBLB", "医保"},              {"YPSFJY", "基药"},
                         {"YPSFCFY", "处方药"},        {"YBJKBM", "医保目录编码"}};
// Receipts and issues share this one column set: customer and supplier both have a column, and
// LEIXING tells which kind of movement a row is.
const Columns kMingXi = {{"MLSN", "目录ID"},      {"LB_3MDLB", "大类别"},  {"MC", "名称"},
                         {"GG", "规格"},          {"JX", "剂型"},          {"RIQI", "交易时间"},
                         {"LEIXING", "交易类型"}, {"SL", "数量"},          {"DJ", "单价"},
                         {"DW", "单位"},          {"KEHUMINGCHENG", "客户名"}, {"GONGHUOSHANG", "供货商"},
                         {"CAOZUOYUAN", "操作员"}, {"SCDWDZ", "生产单位"}, {"YOUXIAORIQI", "有效日期"},
                         {"DANJUHAO", "单据号"},  {"YBLB", "医保"},        {"YPSFJY", "基药"},
                         {"YPSFCFY", "处方药"}};
const Columns kRuKuMa = {{"RUKUDANJUHAO", "入库单号"}, {"RUKUSHIJIAN", "入库时间"}, {"RUKUDANLEIXING", "入库类型"},
                         {"MINGXIJILUSN", "入库流水号"}, {"MLSN", "目录ID"},      {"MC", "名称"},
                         {"GG", "规格"},                {"DW", "单位"},          {"ZHUISUMA", "追溯码"},
                         {"RUKUSHULIANG", "入库量"},    {"SHIFOUSHIYONG", "追溯码使用"}, {"CHANPINPIHAO", "批号"},
                         {"USERNAME", "操作员"},        {"MINGCHENG", "供货商"}, {"SCDWDZ", "生产单位地址"},
                         {"JX", "剂型"},                {"PZWH", "批准文号"},    {"YBJKBM", "医保目录编码"}};
// Patient number, name and sex appear on the issue side only; the receipt table above has the
// supplier and the batch number instead.
const Columns kChuKuMa = {{"CHUKUDANJUHAO", "出库单号"}, {"HUAJIASHIJIAN", "出库时间"}, {"CHUKUDANLEIXING", "出库类型"},
                          {"BINGRENSN", "病人ID"},       {"XM", "病人姓名"},         {"XB", "性别"},
                          {"MINGXIJILUSN", "出库流水号"}, {"MLSN", "目录ID"},       {"MC", "名称"},
                          {"GG", "规格"},                {"DW", "单位"},            {"ZHUISUMA", "追溯码"},
                          {"SHIFOUCHAILING", "追溯码拆零"}, {"SL", "出库量"},       {"USERNAME", "操作员"},
                          {"SCDWDZ", "生产单位地址"},    {"JX", "剂型"},            {"YBJKBM", "医保目录编码"}};

// The parent owns the box. Filling an empty box makes its first entry the current one, so the
// callers put "(全部)" first and start without a filter.
QComboBox *combo(QWidget *parent, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    return c;
}
QStringList daLeiBie()
{
    return {QStringLiteral("(全部)"), QStringLiteral("西药"), QStringLiteral("草药"), QStringLiteral("成药"),
            QStringLiteral("卫材")};
}
// Index 0 is the "(全部)" entry and -1 means nothing is selected; both give an empty string, which
// stands for no filter. With the category list, index 2 gives "草药". A list used with this function
// must therefore keep its catch-all entry in first place.
QString chosen(const QComboBox *c) { return c->currentIndex() > 0 ? c->currentText() : QString(); }

// The bottom row every window has: the export button and "退出".
void bottomRow(QWidget *w, QVBoxLayout *root, const TmyUserSecurityData *usd, QTableView *grid, QLabel *label)
{
    auto *bottom = new QHBoxLayout;
    // Either the label or a blank stretch takes the spare width, which keeps the two buttons at
    // the right edge in both cases.
    if (label)
        bottom->addWidget(label, 1);
    else
        bottom->addStretch();
    bottom->addWidget(CreateDaoChuExcelButton(w, usd, grid));
    auto *exit = new QPushButton(QStringLiteral("退出"), w);
    QObject::connect(exit, &QPushButton::clicked, w, &QWidget::close);
    bottom->addWidget(exit);
    root->addLayout(bottom);
}
} // namespace

// ---- 入库汇总统计 ----

TWuPinRuKuHuiZongFrm::TWuPinRuKuHuiZongFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("入库汇总统计"));
    // Closing destroys the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_riqi.build(this, bar, QStringLiteral("入库日期"));
    ComboBox_DaLeiBie = combo(this, daLeiBie());
    ComboBox_LeiXing = combo(this, {QStringLiteral("(全部)"), QStringLiteral("普通进货入库"), QStringLiteral("调拨入库"),
                                    QStringLiteral("实物盘盈补上账"), QStringLiteral("供货商赠送入库")});
    PinMu = new TPinMuGuoLv(this, &m_pUSD, true);
    PinMu->setMinimumWidth(160);
    Edit_GongHuoShang = new QLineEdit(QStringLiteral("(全部)"), this);
    // Read-only because the text only mirrors m_gongHuoShang. Typed text would not change the
    // number the query uses; XuanGongHuoShang sets the two together.
    Edit_GongHuoShang->setReadOnly(true);
    auto *supplier = new QPushButton(QStringLiteral("快选"), this);
    Button_TongJi = new QPushButton(QStringLiteral("执行统计"), this);
    bar->addWidget(new QLabel(QStringLiteral("大类别"), this));
    bar->addWidget(ComboBox_DaLeiBie);
    bar->addWidget(new QLabel(QStringLiteral("入库类型"), this));
    bar->addWidget(ComboBox_LeiXing);
    bar->addWidget(new QLabel(QStringLiteral("品目"), this));
    bar->addWidget(PinMu);
    bar->addWidget(new QLabel(QStringLiteral("供货商"), this));
    bar->addWidget(Edit_GongHuoShang);
    bar->addWidget(supplier);
    bar->addWidget(Button_TongJi);
    bar->addStretch();
    root->addLayout(bar);
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    Label_HeJi = new QLabel(this);
    bottomRow(this, root, &m_pUSD, m_list.view, Label_HeJi);
    // QComboBox sends activated only when the user makes a choice, so the setCurrentIndex(0) in
    // the next handler does not lead back into this one.
    connect(ComboBox_DaLeiBie, &QComboBox::activated, this, [this] { PinMu->QuanBu(); });
    connect(PinMu, &TPinMuGuoLv::XuanDingPinMu, this, [this] {
        // Picking an item puts the category back to "(全部)", so the item is not combined with a
        // category chosen earlier, which could leave the result empty. The blocker keeps the box
        // silent during that change.
        const QSignalBlocker block(ComboBox_DaLeiBie);
        ComboBox_DaLeiBie->setCurrentIndex(0);
    });
    connect(supplier, &QPushButton::clicked, this, &TWuPinRuKuHuiZongFrm::XuanGongHuoShang);
    connect(Button_TongJi, &QPushButton::clicked, this, &TWuPinRuKuHuiZongFrm::Button_TongJiClick);
    resize(1300, 660);
    // Sent last, when the controls are in place. The destructor sends the matching
    // cSuoLueTu_GuanBi, so the two messages have to stay paired.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

// Sent from the destructor body, where the members and the widget base still exist and the pointer
// can still be used by the receiver.
TWuPinRuKuHuiZongFrm::~TWuPinRuKuHuiZongFrm() { TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi); }

void TWuPinRuKuHuiZongFrm::XuanGongHuoShang()
{
    TzqkParam ps;
    // Any result other than 1 also drops a supplier picked before: the number returns to -1 and
    // the text to "(全部)", so this button is also the way to remove the filter.
    if (TMyDataModule::ShowGongHuoShangXuanZeFrm(&m_pUSD, ps) == 1) {
        m_gongHuoShang = ps.val1.asInt64();
        Edit_GongHuoShang->setText(ps.val2.asString().trimmed());
    } else {
        m_gongHuoShang = -1;
        Edit_GongHuoShang->setText(QStringLiteral("(全部)"));
    }
}

void TWuPinRuKuHuiZongFrm::Button_TongJiClick()
{
    TYaoCaiZhangBu::HuiZongGuoLv g;
    g.from = m_riqi.from();
    g.to = m_riqi.to();
    g.mlsn = PinMu->MLSN();
    g.daLeiBie = chosen(ComboBox_DaLeiBie);
    g.leiXing = chosen(ComboBox_LeiXing);
    g.gongHuoShang = m_gongHuoShang;
    // Filter text left from the last result would hide rows of the new one, while the total below
    // would still count them.
    m_list.filter->clear();
    try {
        // The query runs before setDataSet is entered, so if it throws, the earlier rows and their
        // total stay on show.
        m_list.model->setDataSet(TYaoCaiZhangBu::RuKuHuiZong(*MyDataModule(), g));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    m_list.model->setDecimals(QStringLiteral("RUKUJINE"), 2);
    for (const char *f : {"JJ_MIN", "JJ_MAX"})
        m_list.model->setDecimals(QLatin1String(f), 3);
    m_list.showColumns(kHuiZong);
    // The total is taken from the whole dataset and not from the filtered view, so text typed into
    // the filter later does not change the label.
    const fb::DataSet &ds = m_list.model->dataSet();
    Decimal sum;
    for (int r = 0; r < ds.rowCount(); ++r)
        sum += ds.tvalue(r, QStringLiteral("RUKUJINE")).asDecimal();
    // The sum is written with two decimals and padded on the left to at least 8 characters. Rows
    // of 10.10, 20.20 and 0.05 add up to 30.35, which gets three leading spaces.
    Label_HeJi->setText(QStringLiteral("共 %1 项 合计进价金额 %2 元").arg(ds.rowCount()).arg(sum.toString(2), 8));
}

// ---- 药材入库出库及存量综合查询 ----

TYaoCaiRuKuChuKuZongHeChaXunFrm::TYaoCaiRuKuChuKuZongHeChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("药材入库出库及存量综合查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_riqi.build(this, bar, QStringLiteral("查询期间"));
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    root->addLayout(bar);
    root->addWidget(new QLabel(QStringLiteral("综合查询结果:(双击查明细)"), this));
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选(名称或拼音码)"));
    bottomRow(this, root, &m_pUSD, m_list.view, nullptr);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYaoCaiRuKuChuKuZongHeChaXunFrm::Button_ChaXunClick);
    // The handler ignores the index the signal carries and asks the list for its current row,
    // because MingXi needs a row of the source data and the view may be filtered.
    connect(m_list.view, &QTableView::doubleClicked, this, [this] { MingXi(m_list.currentRow()); });
    resize(1340, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYaoCaiRuKuChuKuZongHeChaXunFrm::~TYaoCaiRuKuChuKuZongHeChaXunFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYaoCaiRuKuChuKuZongHeChaXunFrm::Button_ChaXunClick()
{
    m_list.filter->clear();
    // years of receipts and issues are summed in a few steps; the person sees them pass
    QProgressDialog progress(QStringLiteral("正在汇总入库和出库数据..."), QString(), 0, 100, this);
    // The dialog blocks input to this window while the sums run. Its empty button text means there
    // is no cancel button, so the query runs to its end or to an exception.
    progress.setWindowModality(Qt::WindowModal);
    // A query expected to finish within 300 ms does not bring up the dialog at all.
    progress.setMinimumDuration(300);
    QList<TYaoCaiZhangBu::ZongHeHang> rows;
    try {
        rows = TYaoCaiZhangBu::ZongHe(*MyDataModule(), m_riqi.from(), m_riqi.to(), [&](int p) {
            progress.setValue(p);
            // The query runs in the GUI thread, so events are handled here to let the dialog
            // repaint. User input is held back; otherwise a click could start another query or
            // close the window in the middle of this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Stored only after the query has succeeded, so the period belongs to the rows on show. After
    // a failure the old rows and the old period remain together.
    m_from = m_riqi.from();
    m_to = m_riqi.to();
    m_list.model->setDataSet(TYaoCaiZhangBu::ZongHeShuJu(rows));
    m_list.showColumns(kZongHe);
}

QWidget *TYaoCaiRuKuChuKuZongHeChaXunFrm::MingXi(int sourceRow)
{
    // A negative row means there is no row to open, for example when the grid is empty.
    if (sourceRow < 0)
        return nullptr;
    // The right is checked at this point, before the window is created; the constructor of the
    // single-item window does not check it.
    if (!m_pUSD.HasRight(Right::ItemMovementQuery)) {
        TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(Right::ItemMovementQuery));
        return nullptr;
    }
    // The fallback is this window's own parent and not this window itself, since a child would be
    // destroyed along with it.
    QWidget *owner = ZhuChuangKou() ? ZhuChuangKou() : parentWidget();
    // Takes the stored period and not the date fields, which may have been edited since. If
    // January was queried and the fields now say February, the ledger still opens for January and
    // agrees with the row that was double-clicked.
    auto *w = new TYaoCaiRuKuChuKuMingXiChaXunFrm(owner, m_list.text(sourceRow, "MLSN").toLongLong(),
                                                  m_list.text(sourceRow, "MC"), m_from, m_to, m_pUSD);
    w->show();
    return w;
}

// ---- 单个药材入库出库明细查询 ----

TYaoCaiRuKuChuKuMingXiChaXunFrm::TYaoCaiRuKuChuKuMingXiChaXunFrm(QWidget *Owner, qint64 mlsn, const QString &mc,
                                                                 const QDate &dt1, const QDate &dt2,
                                                                 const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("单个药材入库出库明细查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_riqi.build(this, bar, QStringLiteral("查询期间"));
    PinMu = new TPinMuGuoLv(this, &m_pUSD, true);
    PinMu->BaoHanTingYong(true);
    PinMu->setMinimumWidth(220);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    bar->addWidget(new QLabel(QStringLiteral("品目"), this));
    bar->addWidget(PinMu);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    root->addLayout(bar);
    Label_JieYu = new QLabel(this);
    root->addWidget(Label_JieYu);
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    bottomRow(this, root, &m_pUSD, m_list.view, nullptr);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYaoCaiRuKuChuKuMingXiChaXunFrm::Button_ChaXunClick);
    // Later pages are read while the grid scrolls, long after Button_ChaXunClick has returned, so
    // its try block cannot catch their errors. This signal is how they reach the user.
    connect(m_list.model, &fb::DataSetModel::fetchFailed, this,
            [](const QString &message) { TzqkFunPack::MessageBox_Error(message); });
    resize(1340, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
    // The item and both dates must be in the controls before the call, because Button_ChaXunClick
    // reads them back from there. With mlsn of 0 or less the window opens empty and waits for a
    // choice.
    if (mlsn > 0) {
        PinMu->SheZhi(mlsn, mc);
        m_riqi.DateEdit1->setDate(dt1);
        m_riqi.DateEdit2->setDate(dt2);
        Button_ChaXunClick();
    }
}

TYaoCaiRuKuChuKuMingXiChaXunFrm::~TYaoCaiRuKuChuKuMingXiChaXunFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYaoCaiRuKuChuKuMingXiChaXunFrm::Button_ChaXunClick()
{
    // This ledger covers exactly one item, so without one the query is not started, and the rows
    // and label on show are left as they are.
    if (PinMu->MLSN() <= 0) {
        TzqkFunPack::BaloonPopup(this, PinMu, QStringLiteral("必须先指定一个品目才能开始查询"), TPlacement::Bottom);
        TzqkFunPack::AppendGlowEffect(PinMu->Edit);
        return;
    }
    m_list.filter->clear();
    TMyDataModule &dm = *MyDataModule();
    try {
        // a long history is fetched a page at a time as the grid scrolls
        m_list.model->setCursor(TYaoCaiZhangBu::MingXi(dm, PinMu->MLSN(), m_riqi.from(), m_riqi.to()));
        // The balance comes from a query of its own over the same item and dates. It cannot be
        // added up from the grid, which may hold only the first page at this moment.
        Label_JieYu->setText(TYaoCaiZhangBu::MingXiJieYu(dm, PinMu->MLSN(), m_riqi.from(), m_riqi.to()));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    m_list.model->setDateTimeFormat(QStringLiteral("RIQI"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_list.model->setDecimals(QStringLiteral("DJ"), 3);
    m_list.showColumns(kMingXi);
}

// ---- 药品追溯码和药械耗材UDI码痕迹查询 ----

TPinMuZhuiSuMaHenJiChaXunFrm::TPinMuZhuiSuMaHenJiChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("药品追溯码和药械耗材UDI码痕迹查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    const QString titles[2] = {QStringLiteral("入库采集追溯信息查询"), QStringLiteral("出库采集追溯信息查询")};
    // Index 0 is the receipt page and 1 the issue page in all the member arrays and in titles; the
    // two query methods rely on this numbering.
    for (int i = 0; i < 2; ++i) {
        auto *page = new QWidget(Tabs);
        auto *v = new QVBoxLayout(page);
        auto *bar = new QHBoxLayout;
        m_riqi[i].build(page, bar, i == 0 ? QStringLiteral("入库日期") : QStringLiteral("出库日期"));
        PinMu[i] = new TPinMuGuoLv(page, &m_pUSD, true);
        PinMu[i]->setMinimumWidth(160);
        Edit_ZhuiSuMa[i] = new QLineEdit(page);
        Edit_ZhuiSuMa[i]->setPlaceholderText(QStringLiteral("指定追溯码(完整)"));
        Edit_ZhuiSuMa[i]->setMaxLength(200);
        bar->addWidget(new QLabel(QStringLiteral("品目"), page));
        bar->addWidget(PinMu[i]);
        bar->addWidget(Edit_ZhuiSuMa[i]);
        // The customer field exists on the issue page only, so Edit_KeHu is null until the second
        // pass and belongs to ChaXunChuKu alone.
        if (i == 1) {
            Edit_KeHu = new QLineEdit(page);
            Edit_KeHu->setPlaceholderText(QStringLiteral("指定客户全名"));
            Edit_KeHu->setMaxLength(50);
            bar->addWidget(Edit_KeHu);
        }
        auto *go = new QPushButton(QStringLiteral("执行查询"), page);
        bar->addWidget(go);
        bar->addStretch();
        v->addLayout(bar);
        m_list[i].build(page, v);
        m_list[i].filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
        bottomRow(page, v, &m_pUSD, m_list[i].view, nullptr);
        // Both methods have the same signature, so one conditional expression can choose the slot
        // for the page being built.
        connect(go, &QPushButton::clicked, this,
                i == 0 ? &TPinMuZhuiSuMaHenJiChaXunFrm::ChaXunRuKu : &TPinMuZhuiSuMaHenJiChaXunFrm::ChaXunChuKu);
        Tabs->addTab(page, titles[i]);
    }
    root->addWidget(Tabs, 1);
    resize(1340, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TPinMuZhuiSuMaHenJiChaXunFrm::~TPinMuZhuiSuMaHenJiChaXunFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TPinMuZhuiSuMaHenJiChaXunFrm::ChaXunRuKu()
{
    // Works on the controls at index 0 alone; the result and filter of the issue page stay
    // untouched.
    m_list[0].filter->clear();
    try {
        // An empty code field is passed on as it is and means no filter by code.
        m_list[0].model->setDataSet(TYaoCaiZhangBu::RuKuZhuiSuMa(*MyDataModule(), m_riqi[0].from(), m_riqi[0].to(),
                                                                 PinMu[0]->MLSN(), Edit_ZhuiSuMa[0]->text()));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    m_list[0].model->setDateTimeFormat(QStringLiteral("RUKUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_list[0].showColumns(kRuKuMa);
}

void TPinMuZhuiSuMaHenJiChaXunFrm::ChaXunChuKu()
{
    m_list[1].filter->clear();
    try {
        // Customer and code narrow the result together when both are filled in; either may stay
        // empty.
        m_list[1].model->setDataSet(TYaoCaiZhangBu::ChuKuZhuiSuMa(*MyDataModule(), m_riqi[1].from(), m_riqi[1].to(),
                                                                  PinMu[1]->MLSN(), Edit_ZhuiSuMa[1]->text(),
                                                                  Edit_KeHu->text()));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // The time field has another name here than on the receipt page, so the format has to be set
    // under that name.
    m_list[1].model->setDateTimeFormat(QStringLiteral("HUAJIASHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_list[1].showColumns(kChuKuMa);
}
