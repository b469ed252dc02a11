/*
 * Lets an operator match the clinic's catalogue items to national codes, send or revoke those
 * matchings at the insurance platform, list matchings whose code has been stopped, and query the
 * platform's own record. The window collects choices, asks for confirmation and shows results,
 * while m_fuMa does the matching work and returns an outcome with a message text. On the first tab
 * an item must be chosen from the search list before it can be registered; upload and revoke act
 * instead on the current row of the matching list. After such an action openList reloads that list
 * and tries to return to the same item. openList and loadItems let exceptions through, so their
 * callers catch them and show the error.
 */
#include "UYiBaoMuLuFuMaFrm.h"

#include "core/UGloMessage.h"
#include "core/UGridColumns.h"
#include "core/ULineEditWidth.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "data/fb/DataSetModel.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "widgets/UFormParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Pairs of field name and caption, used by showColumns. The order here is the order on screen, and
// a field of the result that is not listed stays hidden, though handlers can still read it from
// the data set.
const QVector<QPair<QString, QString>> kFuMaColumns = {
    {"MLSN", "品目ID"},          {"LB_3MDLB", "大类别"},      {"MC", "名称"},
    {"GG", "规格"},              {"DW", "单位"},              {"JX", "剂型"},
    {"SCDWDZ", "生产厂家"},      {"GUOJIA_FUMA", "国家赋码"}, {"LIST_TYPE_LABEL", "目录类别"},
    {"YBJK_FUMA_SHIFOUSHANGCHUAN", "已上传"}, {"YBJK_KUCUN_SHIFOUSHANGCHUAN", "进销存已上传"},
    {"DUIMASHIJIAN", "赋码时间"}, {"USERNAME", "操作员"},     {"BEIZHUXINXI", "备注"}};
// The stopped code comes first here because it is what the operator has to look for and replace.
const QVector<QPair<QString, QString>> kTingYongColumns = {
    {"GUOJIA_FUMA", "已停用的国家赋码"}, {"MLSN", "品目ID"}, {"MC", "名称"}, {"GG", "规格"},
    {"DW", "单位"}, {"JX", "剂型"}, {"SCDWDZ", "生产厂家"}, {"DUIMASHIJIAN", "赋码时间"}};
const QVector<QPair<QString, QString>> kPinMuColumns = {
    {"LB_3MDLB", "大类别"}, {"LBMC", "小类别"}, {"MC", "名称"}, {"GG", "规格"}, {"DW", "单位"},
    {"SCDWDZ", "生产厂家"}, {"JSM", "检索码"}, {"MLSN", "品目ID"}};
// The 1317 result columns, in the order of the grid.
const QStringList k1317Columns = {"medins_list_codg", "medins_list_name", "list_type", "med_list_codg", "aprvno",
                                  "dosform", "exct_cont", "prcunt", "spec", "pacspec", "memo", "vali_flag", "rid",
                                  "updt_time", "crte_time"};
// Parallel to k1317Columns: entry n is the caption of column n, fifteen in both. Adding or moving
// a column means changing both lists and the cell list in Button1317Click.
const QStringList k1317Captions = {"本机构品目ID", "本机构品目名称", "目录类别", "医保目录编码", "批准文号", "剂型",
                                   "除外内容", "计价单位", "规格", "包装规格", "备注", "有效标志", "数据唯一记录号",
                                   "数据更新时间", "数据创建时间"};

// Shared look and behaviour of the grids. Selection is by single row and nothing is editable,
// which suits the handlers: they take the grid's current row as the one item to act on.
void setUpGrid(QTableView *v)
{
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setDefaultSectionSize(24);
    v->verticalHeader()->hide();
    TGridColumns::KeepFitted(v);
}

// Hides every field, then reveals and orders the listed ones. It works from the field names of the
// data set now in the model, so it has to run after setDataSet. A listed name that the result
// lacks is skipped.
void showColumns(fb::DataSetModel *m, QTableView *v, const QVector<QPair<QString, QString>> &columns)
{
    const fb::DataSet &ds = m->dataSet();
    for (int c = 0; c < ds.fieldCount(); ++c)
        v->setColumnHidden(c, true);
    for (const auto &col : columns) {
        m->setHeader(col.first, col.second);
        const int c = ds.fieldIndex(col.first);
        if (c >= 0)
            v->setColumnHidden(c, false);
    }
    // the visual order follows the list
    int pos = 0;
    // pos advances only for fields that exist, so a missing field leaves no gap in the target
    // positions.
    for (const auto &col : columns) {
        const int c = ds.fieldIndex(col.first);
        if (c < 0)
            continue;
        // moveSection works with visual positions, and every move shifts other sections, so the
        // position is looked up afresh each time. With fields MC, GG, MLSN and the list MLSN, MC:
        // MLSN goes from 2 to 0, which pushes MC to 1, where it then stays.
        v->horizontalHeader()->moveSection(v->horizontalHeader()->visualIndex(c), pos++);
    }
}

// Label, two blanks and value, the value as data.
void fillDictionaryCombo(QComboBox *box, const QString &type, bool withAll)
{
    box->clear();
    // The "all" entry carries an empty string as data, so a handler reading currentData gets an
    // empty value for it, just as it would from a box with no entries.
    if (withAll)
        box->addItem(QStringLiteral("(全部)"), QString());
    for (const _Rec_ZiDianBiao &e : TYiBaoJiXianBan::HuoQuYiBaoZiDianLieBiao(type, true))
        box->addItem(e.f_lable + QStringLiteral("  ") + e.f_value, e.f_value);
    // An empty dictionary leaves the box without entries; Button_AppendClick tests for that case
    // and tells the operator to download the dictionary.
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

} // namespace

// ---------------------------------------------------------------- local filter

void TYiBaoFuMaGuoLvModel::setColumns(const QList<int> &columns)
{
    // These are column numbers of the source model, not visual positions in the grid, so moving
    // columns on screen does not change what is searched.
    m_columns = columns;
    invalidateFilter();
}

void TYiBaoFuMaGuoLvModel::setText(const QString &text)
{
    // Trimming here means that text made only of blanks counts as no filter. invalidateFilter then
    // makes the proxy test the rows again.
    m_text = text.trimmed();
    invalidateFilter();
}

bool TYiBaoFuMaGuoLvModel::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    // Without this exit, a model with no search columns set would show no rows even when nothing
    // is typed.
    if (m_text.isEmpty())
        return true;
    for (int c : m_columns) {
        // row is a row of the source model, so the cell must be read from there. The display role
        // gives the text as the user sees it.
        const QString cell = sourceModel()->index(row, c, parent).data(Qt::DisplayRole).toString();
        if (cell.contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    // One matching column is enough to keep a row; it is dropped only after all of them have
    // failed.
    return false;
}

// ---------------------------------------------------------------- window

TYiBaoMuLuFuMaFrm::TYiBaoMuLuFuMaFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_fuMa(*MyDataModule(), m_YiBaoJieKou)
{
    // Members are initialised in their order in the class, not in the order of the list above:
    // m_pUSD and m_YiBaoJieKou come first because m_flow and m_fuMa are built from them. Keep that
    // order when adding members.
    setWindowTitle(QStringLiteral("本机构-三大目录医保对照赋码管护"));
    // Closing the window deletes it, so it must be created with new and the caller must not use
    // its pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // The widgets have to exist before the loading below, which fills combo boxes and grids. It
    // stays outside the try block, so the window is complete even when loading fails.
    buildUi();
    // The order matters: the combo boxes are filled from the dictionary loaded just before. An
    // exception skips the remaining steps, so a failure in the configuration also leaves the boxes
    // and the list empty, but the window still opens.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        fillComboBoxes();
        openList();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    Edit_3MLJianSuo->setFocus();
    // Announces the open window; the destructor sends the matching closing message. It is sent
    // even after a loading error, which keeps the two in pairs.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoMuLuFuMaFrm::~TYiBaoMuLuFuMaFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoMuLuFuMaFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *band = new QLabel(QStringLiteral("本机构-三大目录医保对照赋码管护"), this);
    band->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; padding: 4px 8px;"));
    root->addWidget(band);
    TabControl1 = new QTabWidget(this);
    TabControl1->addTab(buildTab1(), QStringLiteral("本机构--目录对照赋码并上传"));
    TabControl1->addTab(buildTab2(), QStringLiteral("本机构--批量查询已被医保停用的本机构使用的赋码"));
    TabControl1->addTab(buildTab3(), QStringLiteral("医保端--医保记载的本机构赋码匹配列表"));
    root->addWidget(TabControl1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    // Together with WA_DeleteOnClose this button also destroys the window.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(quit);
    root->addLayout(bottom);
    resize(1300, 700);
}

QWidget *TYiBaoMuLuFuMaFrm::buildTab1()
{
    auto *page = new QWidget(this);
    auto *lay = new QVBoxLayout(page);
    auto *form = new QGridLayout;
    Edit_3MLJianSuo = new QLineEdit(page);
    Edit_3MLJianSuo->setObjectName(QStringLiteral("Edit_3MLJianSuo"));
    Edit_3MLJianSuo->setPlaceholderText(QStringLiteral("名称或检索码，回车选定"));
    TLineEditWidth::KeepPromptWhole(Edit_3MLJianSuo);
    // The key handling is in eventFilter, because Enter, Esc and the arrows typed in this box have
    // to act on the list under it.
    Edit_3MLJianSuo->installEventFilter(this);
    // textEdited fires for typing only, so text set by code would not open the list.
    connect(Edit_3MLJianSuo, &QLineEdit::textEdited, this, &TYiBaoMuLuFuMaFrm::Edit_3MLJianSuoChanged);
    Edit_MC = readOnly(page);
    Edit_GG = readOnly(page);
    Edit_DW = readOnly(page);
    Edit_SCDWDZ = readOnly(page);
    form->addWidget(new QLabel(QStringLiteral("检索本软件品目:"), page), 0, 0);
    form->addWidget(Edit_3MLJianSuo, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("名称:"), page), 0, 2);
    form->addWidget(Edit_MC, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("规格:"), page), 0, 4);
    form->addWidget(Edit_GG, 0, 5);
    form->addWidget(new QLabel(QStringLiteral("单位:"), page), 0, 6);
    form->addWidget(Edit_DW, 0, 7);
    form->addWidget(new QLabel(QStringLiteral("厂家:"), page), 0, 8);
    form->addWidget(Edit_SCDWDZ, 0, 9);

    Edit_GuoJiaFuMa = new QLineEdit(page);
    Edit_GuoJiaFuMa->setMaxLength(100);
    Edit_GuoJiaFuMa->setObjectName(QStringLiteral("Edit_GuoJiaFuMa"));
    Button1 = new QPushButton(QStringLiteral("选择医保目录"), page);
    // Tested once, while the window is built: a launcher registered later does not enable the
    // button in a window already open.
    Button1->setEnabled(bool(TYiBaoXuanZeLaunchers::instance().sanDaMuLu));
    connect(Button1, &QPushButton::clicked, this, &TYiBaoMuLuFuMaFrm::Button1Click);
    ComboBox_ListType = new QComboBox(page);
    ComboBox_ListType->setMinimumWidth(160);
    Edit_BeiZhu = new QLineEdit(page);
    Edit_BeiZhu->setMaxLength(200);
    Button_Append = new QPushButton(QStringLiteral("对照赋码登记"), page);
    connect(Button_Append, &QPushButton::clicked, this, &TYiBaoMuLuFuMaFrm::Button_AppendClick);
    // Enter moves on to the next field, so a registration can be keyed in without the mouse.
    for (QLineEdit *e : {Edit_GuoJiaFuMa, Edit_BeiZhu})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    form->addWidget(new QLabel(QStringLiteral("国家赋码:"), page), 1, 0);
    form->addWidget(Edit_GuoJiaFuMa, 1, 1);
    form->addWidget(Button1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("目录类别:"), page), 1, 4);
    form->addWidget(ComboBox_ListType, 1, 5);
    form->addWidget(new QLabel(QStringLiteral("备注:"), page), 1, 6);
    form->addWidget(Edit_BeiZhu, 1, 7, 1, 2);
    form->addWidget(Button_Append, 1, 9);
    form->setColumnStretch(1, 2);
    form->setColumnStretch(3, 2);
    form->setColumnStretch(9, 1);
    lay->addLayout(form);

    Grid_3ML = new QTableView(page);
    Grid_3ML->setObjectName(QStringLiteral("Grid_3ML"));
    // Model and proxy have the grid as parent and are destroyed with it.
    m_3mlModel = new fb::DataSetModel(Grid_3ML);
    // The grid shows the proxy, so its row numbers are those of the filtered list. They must be
    // mapped back before the data set is read, as XuanDingPinMu does.
    m_3mlProxy = new TYiBaoFuMaGuoLvModel(Grid_3ML);
    m_3mlProxy->setSourceModel(m_3mlModel);
    Grid_3ML->setModel(m_3mlProxy);
    setUpGrid(Grid_3ML);
    Grid_3ML->setMaximumHeight(220);
    // Hidden also means "no search going on": eventFilter and XuanDingPinMu test isHidden to
    // decide what a key or a choice does.
    Grid_3ML->hide();
    connect(Grid_3ML, &QTableView::doubleClicked, this, &TYiBaoMuLuFuMaFrm::XuanDingPinMu);
    lay->addWidget(Grid_3ML);

    auto *bar = new QHBoxLayout;
    Button_DanGeShangChuan = new QPushButton(QStringLiteral("单个对照上传"), page);
    Button_MuLuDuiMaPiLiangShangChuan = new QPushButton(QStringLiteral("批量对照上传"), page);
    Button_MuLuDuiMaPiLiangShangChuan->setToolTip(
        QStringLiteral("将未上传医保的对照赋码批量传输到医保局端(没批最多90条)"));
    Button_DanGeCheXiao = new QPushButton(QStringLiteral("单个对照撤销"), page);
    connect(Button_DanGeShangChuan, &QPushButton::clicked, this, &TYiBaoMuLuFuMaFrm::Button_DanGeShangChuanClick);
    connect(Button_MuLuDuiMaPiLiangShangChuan, &QPushButton::clicked, this,
            &TYiBaoMuLuFuMaFrm::Button_MuLuDuiMaPiLiangShangChuanClick);
    connect(Button_DanGeCheXiao, &QPushButton::clicked, this, &TYiBaoMuLuFuMaFrm::Button_DanGeCheXiaoClick);
    bar->addWidget(Button_DanGeShangChuan);
    bar->addWidget(Button_MuLuDuiMaPiLiangShangChuan);
    bar->addWidget(Button_DanGeCheXiao);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("检索赋码:"), page));
    Edit_Query = new QLineEdit(page);
    Edit_Query->setMaxLength(TYiBaoMuLuFuMa::SouSuoZuiDaChangDu);
    Edit_Query->setPlaceholderText(QStringLiteral("名称、检索码或国家赋码"));
    Edit_Query->setFixedWidth(200);
    // Connected to textChanged, so each change of the text loads the list again through m_fuMa.
    connect(Edit_Query, &QLineEdit::textChanged, this, &TYiBaoMuLuFuMaFrm::Edit_QueryChangeTracking);
    bar->addWidget(Edit_Query);
    // The grid is created before the button bar is finished because the export button needs it as
    // an argument.
    Grid_FuMa = new QTableView(page);
    Grid_FuMa->setObjectName(QStringLiteral("Grid_FuMa"));
    m_fuMaModel = new fb::DataSetModel(Grid_FuMa);
    m_fuMaModel->setDateTimeFormat(QStringLiteral("DUIMASHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    // No proxy sits between this model and its grid, so a grid row is also a row of the data set.
    // DangQianFuMaMlsn, openList and the revoke handler rely on that; a sorting or filtering proxy
    // here would make them act on the wrong item.
    Grid_FuMa->setModel(m_fuMaModel);
    setUpGrid(Grid_FuMa);
    bar->addWidget(CreateDaoChuExcelButton(page, &m_pUSD, Grid_FuMa));
    lay->addLayout(bar);
    lay->addWidget(Grid_FuMa, 1);
    return page;
}

QWidget *TYiBaoMuLuFuMaFrm::buildTab2()
{
    auto *page = new QWidget(this);
    auto *lay = new QVBoxLayout(page);
    auto *note = new QLabel(QStringLiteral(
        "1.医保端可能会根据政策调整药品目录编码，部分原来对照赋码的编码，后期可能会被停用。此时，需要找出这些已经被停用的"
        "目录编码，撤销本软件对照赋码的药品，重新对照赋码一个新的有效的目录编码。\r\n2.这里可以批量查询本软件原来已对照"
        "赋码，当前已被停用的目录编码，找到后，需要逐个撤销，重新对照赋码上传。\r\n3.批量查询前，请确保已经下载到医保端"
        "最新的目录编码。"), page);
    note->setWordWrap(true);
    lay->addWidget(note);
    auto *bar = new QHBoxLayout;
    Button_PiLiangChaXunTingYong = new QPushButton(QStringLiteral("开始批量查询"), page);
    connect(Button_PiLiangChaXunTingYong, &QPushButton::clicked, this,
            &TYiBaoMuLuFuMaFrm::Button_PiLiangChaXunTingYongClick);
    bar->addWidget(Button_PiLiangChaXunTingYong);
    bar->addStretch();
    lay->addLayout(bar);
    // Stays empty until the operator starts the query; nothing loads it when the window opens.
    Grid_TingYong = new QTableView(page);
    m_tingYongModel = new fb::DataSetModel(Grid_TingYong);
    m_tingYongModel->setDateTimeFormat(QStringLiteral("DUIMASHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    Grid_TingYong->setModel(m_tingYongModel);
    setUpGrid(Grid_TingYong);
    lay->addWidget(Grid_TingYong, 1);
    return page;
}

QWidget *TYiBaoMuLuFuMaFrm::buildTab3()
{
    auto *page = new QWidget(this);
    auto *lay = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    ComboBox_1317ListType = new QComboBox(page);
    ComboBox_1317ListType->setMinimumWidth(150);
    // Read-only because the text must belong to the number in m_1317Mlsn; both change only through
    // the select button or the reset.
    Edit_1317PinMu = readOnly(page);
    Edit_1317PinMu->setMinimumWidth(160);
    CornerButton_ZhiDing3ML = new QPushButton(QStringLiteral("选择"), page);
    connect(CornerButton_ZhiDing3ML, &QPushButton::clicked, this, &TYiBaoMuLuFuMaFrm::CornerButton_ZhiDing3MLClick);
    Edit_1317FuMa = new QLineEdit(page);
    Edit_1317FuMa->setFixedWidth(200);
    connect(Edit_1317FuMa, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    ComboBox_1317ValiFlag = new QComboBox(page);
    Button1317 = new QPushButton(QStringLiteral("医保查询"), page);
    connect(Button1317, &QPushButton::clicked, this, &TYiBaoMuLuFuMaFrm::Button1317Click);
    bar->addWidget(new QLabel(QStringLiteral("目录类别:"), page));
    bar->addWidget(ComboBox_1317ListType);
    bar->addWidget(new QLabel(QStringLiteral("本机构品目:"), page));
    bar->addWidget(Edit_1317PinMu);
    bar->addWidget(CornerButton_ZhiDing3ML);
    bar->addWidget(new QLabel(QStringLiteral("医保目录编码:"), page));
    bar->addWidget(Edit_1317FuMa);
    bar->addWidget(new QLabel(QStringLiteral("有效标志:"), page));
    bar->addWidget(ComboBox_1317ValiFlag);
    bar->addWidget(Button1317);
    bar->addStretch();
    lay->addLayout(bar);

    auto *bar2 = new QHBoxLayout;
    bar2->addWidget(new QLabel(QStringLiteral("筛选:"), page));
    Edit_1317ShaiXuan = new QLineEdit(page);
    Edit_1317ShaiXuan->setFixedWidth(260);
    Edit_1317ShaiXuan->setClearButtonEnabled(true);
    connect(Edit_1317ShaiXuan, &QLineEdit::textChanged, this, &TYiBaoMuLuFuMaFrm::Edit_1317ShaiXuanChangeTracking);
    bar2->addWidget(Edit_1317ShaiXuan);
    bar2->addStretch();
    Grid_1317 = new QTableView(page);
    // The answer arrives as records and not as a data set, so a plain item model with a fixed
    // number of columns holds it.
    m_1317Model = new QStandardItemModel(0, int(k1317Columns.size()), Grid_1317);
    m_1317Model->setHorizontalHeaderLabels(k1317Captions);
    m_1317Proxy = new TYiBaoFuMaGuoLvModel(Grid_1317);
    m_1317Proxy->setSourceModel(m_1317Model);
    // The searched columns are looked up by name, which gives positions 0, 1, 3, 10 and 4 here, so
    // the filter stays right if k1317Columns is reordered.
    QList<int> searched;
    for (const char *c : {"medins_list_codg", "medins_list_name", "med_list_codg", "memo", "aprvno"})
        searched << int(k1317Columns.indexOf(QString::fromLatin1(c)));
    m_1317Proxy->setColumns(searched);
    Grid_1317->setModel(m_1317Proxy);
    setUpGrid(Grid_1317);
    bar2->addWidget(CreateDaoChuExcelButton(page, &m_pUSD, Grid_1317));
    lay->addLayout(bar2);
    lay->addWidget(Grid_1317, 1);
    // Comes after Edit_1317PinMu has been created, since it writes into that field.
    reset1317PinMu();
    return page;
}

void TYiBaoMuLuFuMaFrm::fillComboBoxes()
{
    // No "all" entry here, because a registration stores one definite type. The two query boxes
    // below offer it.
    fillDictionaryCombo(ComboBox_ListType, QStringLiteral("list_type"), false);
    fillDictionaryCombo(ComboBox_1317ListType, QStringLiteral("list_type"), true);
    fillDictionaryCombo(ComboBox_1317ValiFlag, QStringLiteral("vali_flag"), true);
}

void TYiBaoMuLuFuMaFrm::reset1317PinMu()
{
    // -1 stands for no particular item: Button1317Click sends an item number and name only when
    // the number is above zero.
    m_1317Mlsn = -1;
    Edit_1317PinMu->setText(QStringLiteral("(全部)"));
}

qint64 TYiBaoMuLuFuMaFrm::DangQianFuMaMlsn() const
{
    const QModelIndex i = Grid_FuMa->currentIndex();
    const fb::DataSet &ds = m_fuMaModel->dataSet();
    // Covers a grid without a current row as well as an index beyond the rows of the data set.
    // Callers treat the -1 as "nothing to do" or as "no row to return to".
    if (!i.isValid() || i.row() >= ds.rowCount())
        return -1;
    return ds.value(i.row(), QStringLiteral("MLSN")).toLongLong();
}

void TYiBaoMuLuFuMaFrm::openList(qint64 locate)
{
    // The text in the search field stays in force on every reload, including those after
    // registering, uploading or revoking.
    m_fuMaModel->setDataSet(m_fuMa.LieBiao(Edit_Query->text()));
    showColumns(m_fuMaModel, Grid_FuMa, kFuMaColumns);
    const fb::DataSet &ds = m_fuMaModel->dataSet();
    // Looks for the item by number because its row may have changed with the reload. The default
    // of -1 is meant to match no item and leads to the first row.
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, QStringLiteral("MLSN")).toLongLong() == locate) {
            Grid_FuMa->setCurrentIndex(m_fuMaModel->index(r, ds.fieldIndex(QStringLiteral("MC"))));
            return;
        }
    // Reached when the item is not in the new list, for instance because the search text excludes
    // it. The first row becomes current, and an empty list is left without one.
    if (ds.rowCount() > 0)
        Grid_FuMa->setCurrentIndex(m_fuMaModel->index(0, ds.fieldIndex(QStringLiteral("MC"))));
}

void TYiBaoMuLuFuMaFrm::Edit_QueryChangeTracking()
{
    try {
        // The argument is evaluated before openList replaces the data, so the current item is
        // remembered from the old list and found again in the new one if it still matches.
        openList(DangQianFuMaMlsn());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// ---------------------------------------------------------------- item search

void TYiBaoMuLuFuMaFrm::loadItems()
{
    // The item list is read once per window, at the first search. Items added to the catalogue
    // afterwards appear only in a newly opened window.
    if (m_b3MLAlreadyLoadeded)
        return;
    m_3mlModel->setDataSet(m_fuMa.PinMuLieBiao());
    showColumns(m_3mlModel, Grid_3ML, kPinMuColumns);
    const fb::DataSet &ds = m_3mlModel->dataSet();
    // The field positions are known only once the data set is there, so the searched columns are
    // set here and not in buildTab1.
    m_3mlProxy->setColumns({ds.fieldIndex(QStringLiteral("MC")), ds.fieldIndex(QStringLiteral("JSM"))});
    // Set last, so that a load that throws is tried again at the next keystroke.
    m_b3MLAlreadyLoadeded = true;
}

void TYiBaoMuLuFuMaFrm::Edit_3MLJianSuoChanged()
{
    try {
        loadItems();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // Typing filters the loaded rows in memory; after the first load no further query is needed.
    m_3mlProxy->setText(Edit_3MLJianSuo->text());
    Grid_3ML->show();
    // Making the first hit current lets Enter take it at once, without an arrow key first.
    if (m_3mlProxy->rowCount() > 0)
        Grid_3ML->setCurrentIndex(m_3mlProxy->index(0, m_3mlModel->dataSet().fieldIndex(QStringLiteral("MC"))));
}

// Returning true consumes the key, so the edit box never sees it. Keys not used here go on to the
// base class.
bool TYiBaoMuLuFuMaFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit_3MLJianSuo && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With the list open, Enter takes its current row. With it closed, Enter opens it for
            // the text already in the box, which also works for an empty box and then shows all
            // items.
            if (!Grid_3ML->isHidden())
                XuanDingPinMu();
            else
                Edit_3MLJianSuoChanged();
            return true;
        case Qt::Key_Escape:
            // Esc is consumed only when it has a list to close; otherwise it keeps its usual
            // effect.
            if (!Grid_3ML->isHidden()) {
                Grid_3ML->hide();
                return true;
            }
            break;
        case Qt::Key_Down:
        case Qt::Key_Up:
            // At least one row is required, as the upper bound below would otherwise be -1.
            if (!Grid_3ML->isHidden() && m_3mlProxy->rowCount() > 0) {
                // The bounds stop the movement at both ends: with five rows, Down on row 4 gives 5
                // and is cut back to 4, and Up on row 0 gives -1 and becomes 0.
                const int row = qBound(0, Grid_3ML->currentIndex().row() + (k->key() == Qt::Key_Down ? 1 : -1),
                                       m_3mlProxy->rowCount() - 1);
                Grid_3ML->setCurrentIndex(m_3mlProxy->index(row, Grid_3ML->currentIndex().column()));
                return true;
            }
            break;
        default:
            break;
        }
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

void TYiBaoMuLuFuMaFrm::XuanDingPinMu()
{
    const QModelIndex i = Grid_3ML->currentIndex();
    // Nothing is chosen when the search left no current row, and the earlier choice then stays in
    // force.
    if (Grid_3ML->isHidden() || !i.isValid())
        return;
    // The grid counts filtered rows, the data set all of them. If the filter keeps source rows 3
    // and 8, the second visible row is 1 in the grid and 8 in the data set.
    const int row = m_3mlProxy->mapToSource(i).row();
    const fb::DataSet &ds = m_3mlModel->dataSet();
    m_xuanDingMlsn = ds.value(row, QStringLiteral("MLSN")).toLongLong();
    // Kept for the category check in Button_AppendClick, which compares it with the selected list
    // type.
    m_xuanDingDaLei = ds.value(row, QStringLiteral("LB_3MDLB")).toString().trimmed();
    Edit_MC->setText(ds.value(row, QStringLiteral("MC")).toString().trimmed());
    Edit_GG->setText(ds.value(row, QStringLiteral("GG")).toString().trimmed());
    Edit_DW->setText(ds.value(row, QStringLiteral("DW")).toString().trimmed());
    Edit_SCDWDZ->setText(ds.value(row, QStringLiteral("SCDWDZ")).toString().trimmed());
    try {
        // An item that already has a matching gets its present code filled in. A failure of this
        // lookup is reported, but the item remains chosen.
        const fb::DataSet cur = m_fuMa.DangQianFuMa(m_xuanDingMlsn);
        if (cur.rowCount() == 1)
            Edit_GuoJiaFuMa->setText(cur.value(0, 0).toString().trimmed());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    Grid_3ML->hide();
    Edit_GuoJiaFuMa->setFocus();
    // With the text selected, typing a new code replaces the one shown.
    Edit_GuoJiaFuMa->selectAll();
}

void TYiBaoMuLuFuMaFrm::Button1Click()
{
    TzqkParam ps;
    // The selection window returns 1 for a choice and hands the code back in val1. Any other
    // result empties the code field, including a code typed before.
    if (TYiBaoXuanZeLaunchers::run(TYiBaoXuanZeLaunchers::instance().sanDaMuLu, this, &m_pUSD, ps) == 1)
        Edit_GuoJiaFuMa->setText(ps.val1.asString());
    else
        Edit_GuoJiaFuMa->clear();
}

// ---------------------------------------------------------------- register, upload, revoke

void TYiBaoMuLuFuMaFrm::Button_AppendClick()
{
    // The checks run before anything is stored: item chosen, dictionary present, existing
    // matching, code and type filled in, category allowed. Each failure returns and leaves the
    // input as it is for correction.
    if (m_xuanDingMlsn < 0) {
        TzqkFunPack::AppendGlowEffect(Edit_3MLJianSuo);
        TzqkFunPack::BaloonPopup(this, Edit_3MLJianSuo, QStringLiteral("选择一个目录项目用以医保对码"));
        return;
    }
    if (ComboBox_ListType->count() == 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("没有医保目录类型字典，请先下载字典!"));
        return;
    }
    const QString name = Edit_MC->text().trimmed();
    try {
        // The present matching is read again at this point and not taken from the grid, which may
        // be filtered or out of date.
        const fb::DataSet cur = m_fuMa.DangQianFuMa(m_xuanDingMlsn);
        if (cur.rowCount() == 1) {
            // An uploaded matching may not be overwritten here; it has to be revoked first. One
            // that was only registered can be replaced after a confirmation.
            if (cur.value(0, 3).toBool()) {
                TzqkFunPack::MessageBox_Error(QStringLiteral(
                    "这个目录已经医保赋码，并且已经上传医保,不允许重复赋码.若需要重新赋码，请撤销其原来赋码，重新赋码，再上传医保!"));
                return;
            }
            if (TzqkFunPack::MessageBox_Confirm(
                    QStringLiteral("你配置的项目已经有医保赋码,重复配置,将会覆盖这个项目的上一次赋码信息\r\n重复项目名称: %1 "
                                   "\r\n确认覆盖吗?")
                        .arg(name))
                != TzqkFunPack::mrYes)
                return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    const QString code = Edit_GuoJiaFuMa->text().trimmed();
    const QString value = ComboBox_ListType->currentData().toString();
    if (code.isEmpty() || value.isEmpty()) {
        TzqkFunPack::BaloonPopup(this, Edit_GuoJiaFuMa, QStringLiteral("至少需要录入一个赋码信息才能保存"));
        TzqkFunPack::AppendGlowEffect(Edit_GuoJiaFuMa);
        return;
    }
    // The returned text is the reason for a refusal; an empty one means that the category and the
    // list type go together.
    const QString refusal = TYiBaoMuLuFuMa::LeiBieJianCha(name, m_xuanDingDaLei, value);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    // The dictionary key is the type name, a bar and the value, so a value of 101 is looked up as
    // "list_type|101". The label is stored along with the value.
    const QString label = TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QStringLiteral("list_type|") + value);
    if (!MyDataModule()->SanDaMulu_YiBaoFuMaXinXiDengJi(m_pUSD, m_xuanDingMlsn, code, QString(), value, label,
                                                         QString(), Edit_BeiZhu->text().trimmed())) {
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
        return;
    }
    // The registration has already succeeded here. A failed reload is therefore only reported, and
    // the fields are still cleared for the next item.
    try {
        openList(m_xuanDingMlsn);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // With the code emptied, pressing the button again cannot store the same entry twice: the
    // check for an empty code stops it.
    Edit_BeiZhu->clear();
    Edit_GuoJiaFuMa->clear();
    Edit_3MLJianSuo->setFocus();
}

void TYiBaoMuLuFuMaFrm::Button_DanGeShangChuanClick()
{
    // The number is taken before the upload and used again for the reload, so the same item
    // becomes current afterwards.
    const qint64 mlsn = DangQianFuMaMlsn();
    if (mlsn < 0)
        return;
    QString msg;
    try {
        const auto r = m_fuMa.DanGeShangChuan(m_pUSD, mlsn, msg);
        // Reloaded before the message and for every outcome, so the grid behind the message box
        // already shows the new state.
        openList(mlsn);
        if (r == TYiBaoMuLuFuMa::JieGuo::ChengGong)
            TzqkFunPack::MessageBox_Information(msg);
        else
            TzqkFunPack::MessageBox_Error(msg);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TYiBaoMuLuFuMaFrm::Button_MuLuDuiMaPiLiangShangChuanClick()
{
    QString msg;
    try {
        // Neither the current row nor the search text is passed on: which matchings are sent is
        // decided in m_fuMa, not by what the grid shows.
        const auto r = m_fuMa.PiLiangShangChuan(m_pUSD, msg);
        openList(DangQianFuMaMlsn());
        // Success and failure each have their message; any other outcome passes silently, with the
        // list reloaded.
        if (r == TYiBaoMuLuFuMa::JieGuo::ChengGong)
            TzqkFunPack::MessageBox_Information(msg);
        else if (r == TYiBaoMuLuFuMa::JieGuo::ShiBai)
            TzqkFunPack::MessageBox_Error(msg);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TYiBaoMuLuFuMaFrm::Button_DanGeCheXiaoClick()
{
    const QModelIndex i = Grid_FuMa->currentIndex();
    const fb::DataSet &ds = m_fuMaModel->dataSet();
    if (!i.isValid() || i.row() >= ds.rowCount())
        return;
    const qint64 mlsn = ds.value(i.row(), QStringLiteral("MLSN")).toLongLong();
    // Once stock data for the item has been uploaded, its matching has to stay, so the request
    // ends here before any confirmation. The flag comes from the row as last loaded.
    if (ds.value(i.row(), QStringLiteral("YBJK_KUCUN_SHIFOUSHANGCHUAN")).toBool()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个品目进销存数据已经上传医保,不允许撤销对照赋码!"));
        return;
    }
    // Names the item in the question, since the action depends on the current row alone. Anything
    // but yes leaves the matching untouched.
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认撤销当前品目医保赋码吗?\r\n")
                                        + ds.value(i.row(), QStringLiteral("MC")).toString().trimmed())
        != TzqkFunPack::mrYes)
        return;
    QString msg;
    try {
        const auto r = m_fuMa.CheXiao(m_pUSD, mlsn, msg);
        // If the item has left the list after the revocation, openList makes the first row
        // current.
        openList(mlsn);
        if (r == TYiBaoMuLuFuMa::JieGuo::ChengGong)
            TzqkFunPack::MessageBox_Information(msg);
        else
            TzqkFunPack::MessageBox_Error(msg);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// ---------------------------------------------------------------- stopped codes

void TYiBaoMuLuFuMaFrm::Button_PiLiangChaXunTingYongClick()
{
    try {
        // If the query throws, setDataSet is not reached and the previous result stays in the
        // grid.
        m_tingYongModel->setDataSet(m_fuMa.TingYongFuMa());
        showColumns(m_tingYongModel, Grid_TingYong, kTingYongColumns);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// ---------------------------------------------------------------- the platform's record

void TYiBaoMuLuFuMaFrm::CornerButton_ZhiDing3MLClick()
{
    TzqkParam ps;
    // val2 is used both ways: false goes in, and after a choice it holds the text shown for the
    // item. The chosen number comes back in val1.
    ps.val2 = TValue(false);
    ps.val3 = TValue(QString());
    if (TMyDataModule::Show3MXXListBox(this, &m_pUSD, ps) != TzqkFunPack::mrOk) {
        // Leaving the selection without a choice goes back to all items, so this is also the way
        // to drop an earlier choice.
        reset1317PinMu();
        return;
    }
    const qint64 mlsn = ps.val1.asInt64();
    try {
        const fb::DataSet ds = MyDataModule()->Query(QStringLiteral("SELECT LB_3MDLB FROM G_3MMX WHERE MLSN = :MLSN"),
                                                     {{QStringLiteral("MLSN"), mlsn}});
        // An item that is not found gives an empty category, which the test below rejects like any
        // category outside the four.
        const QString dalei = ds.rowCount() == 1 ? ds.value(0, 0).toString().trimmed() : QString();
        if (!QStringList{"西药", "草药", "成药", "卫材"}.contains(dalei)) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("只能选择  西药,草药,成药,卫材 四个类别项目进行查询!"));
            reset1317PinMu();
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        reset1317PinMu();
        return;
    }
    // Number and text are set together, and only after the category has passed, so the field never
    // shows an item that the query would not use.
    m_1317Mlsn = mlsn;
    Edit_1317PinMu->setText(ps.val2.asString());
}

void TYiBaoMuLuFuMaFrm::Button1317Click()
{
    _Rec_1317In in;
    QString errormsg;
    QList<_Rec_1317Out_item> rows;
    // Emptied before the query, so a failure cannot leave the previous answer looking like the new
    // one.
    m_1317Model->removeRows(0, m_1317Model->rowCount());
    bool ok = false;
    try {
        // The date comes from the database server, so a wrong clock on the workstation does not
        // affect the query.
        in.query_date = MyDataModule()->DBExecProc_GetDBServerDateTime().date();
        in.fixmedins_code = TYiBaoJiXianBan::PeiZhi().YBJK_JIGOUBIANMA;
        // Without a chosen item both fields keep their defaults, and the text "(全部)" is not sent
        // as a name.
        if (m_1317Mlsn > 0) {
            in.medins_list_codg = QString::number(m_1317Mlsn);
            in.medins_list_name = Edit_1317PinMu->text();
        }
        in.list_type = ComboBox_1317ListType->currentData().toString();
        in.med_list_codg = Edit_1317FuMa->text().trimmed();
        in.vali_flag = ComboBox_1317ValiFlag->currentData().toString();
        in.updt_time = QDate(2001, 1, 1);
        ok = m_fuMa.ChaXun1317(in, rows, errormsg);
    } catch (const std::exception &e) {
        // The error is only stored here, so that rows received before it are still shown below and
        // the message comes last.
        errormsg = TMyDataModule::UserErrorText(e);
    }
    for (const _Rec_1317Out_item &r : rows) {
        // A missing or unreadable time becomes an empty cell.
        auto timeText = [](const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(); };
        // The cells must follow the order of k1317Columns, since headings and filter columns go by
        // position. List type and valid flag are shown as dictionary labels in place of their
        // codes.
        const QStringList cells = {r.medins_list_codg, r.medins_list_name,
                                   TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QStringLiteral("list_type|") + r.list_type),
                                   r.med_list_codg, r.aprvno, r.dosform, r.exct_cont, r.prcunt, r.spec, r.pacspec,
                                   r.memo,
                                   TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QStringLiteral("vali_flag|") + r.vali_flag),
                                   r.rid, timeText(r.updt_time), timeText(r.crte_time)};
        QList<QStandardItem *> items;
        for (const QString &c : cells)
            items << new QStandardItem(c);
        // The model takes ownership of the items. A filter text still in the box applies to the
        // new rows at once, because the proxy keeps it between queries.
        m_1317Model->appendRow(items);
    }
    if (!ok)
        TzqkFunPack::MessageBox_Error(errormsg);
}

void TYiBaoMuLuFuMaFrm::Edit_1317ShaiXuanChangeTracking()
{
    // Narrows the rows already received, without a new query to the platform. Clearing the text
    // brings them all back.
    m_1317Proxy->setText(Edit_1317ShaiXuan->text());
}
