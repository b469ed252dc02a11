/*
 * Modal pickers for insurance catalogue items, diagnoses, dictionary entries and chronic diseases,
 * all built on one base dialog. A derived dialog adds its search fields to the base's search bar,
 * names its columns with setColumns and passes a statement from YiBaoXuanZe to open, which loads
 * and lays out the grid. Choosing a row runs through DoSelectOK, which has the derived writeRow
 * copy the row into the caller's TzqkParam and then closes with mrOk. The grid looks at the data
 * through a filter proxy, so view rows and data rows can differ; currentRow does the translation.
 * At the end the dialogs are registered as launchers.
 */
#include "UYiBaoXuanZeDlg.h"

#include "UYiBaoXuanZe.h"
#include "core/UGridColumns.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "data/fb/DataSetModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The local filter of the catalogue picker: rows containing the text in one of the columns,
// compared in code (case-insensitive).
class ShaiXuanModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Field names to search, not column numbers, so fields whose grid column is hidden can be
    // searched as well.
    QStringList columns;
    // Empty lets every row through. Only the catalogue picker sets it, so the proxy filters
    // nothing in the other dialogs. Changing it has no effect on the view until the proxy is
    // invalidated.
    QString text;

protected:
    // `row` is a row of the source model and can index the data set directly. The parent is
    // ignored because the data is a flat table. The cast below requires that the source is an
    // fb::DataSetModel, which the base constructor sets.
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        if (text.isEmpty())
            return true;
        const auto *m = static_cast<const fb::DataSetModel *>(sourceModel());
        for (const QString &c : columns)
            if (m->dataSet().value(row, c).toString().contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    }
};

// Text of one field without surrounding blanks, so that padding in the stored value does not reach
// the caller's parameters.
QString trimmedText(const fb::DataSet &ds, int row, const char *field)
{
    return ds.value(row, QString::fromLatin1(field)).toString().trimmed();
}

} // namespace

// ---------------------------------------------------------------- common shape

TYiBaoXuanZeDlgJiLei::TYiBaoXuanZeDlgJiLei(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps,
                                           const QString &title)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd), m_param(ps)
{
    setWindowTitle(title);
    auto *root = new QVBoxLayout(this);
    searchBar = new QWidget(this);
    // The layout installs itself on searchBar and is owned by it. Derived constructors cast
    // searchBar->layout() to QHBoxLayout, so this type must not change without them.
    new QHBoxLayout(searchBar);
    searchBar->layout()->setContentsMargins(0, 0, 0, 0);
    root->addWidget(searchBar);
    Grid = new QTableView(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    m_model = new fb::DataSetModel(Grid);
    // Created as a ShaiXuanModel for all the pickers; the catalogue picker casts m_proxy back to
    // that type, so another class here would break it.
    m_proxy = new ShaiXuanModel(Grid);
    m_proxy->setSourceModel(m_model);
    Grid->setModel(m_proxy);
    TGridColumns::KeepFitted(Grid);
    connect(Grid, &QTableView::doubleClicked, this, &TYiBaoXuanZeDlgJiLei::DoSelectOK);
    root->addWidget(Grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_OK = new QPushButton(QStringLiteral("确定"), this);
    Button_Cancel = new QPushButton(QStringLiteral("退出"), this);
    // In a QDialog a push button is auto-default, and Enter in a search field could then press it
    // and close the dialog while the user only meant to search.
    Button_OK->setAutoDefault(false);
    Button_Cancel->setAutoDefault(false);
    connect(Button_OK, &QPushButton::clicked, this, &TYiBaoXuanZeDlgJiLei::DoSelectOK);
    // Leaves without calling writeRow, so the caller's parameters stay as they were.
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    root->addLayout(buttons);
    resize(1000, 600);
}

// Counts the rows left after the local filter, not the rows the query returned.
int TYiBaoXuanZeDlgJiLei::rowCount() const
{
    return m_proxy->rowCount();
}

// Returns a row of the data set, as writeRow needs it, or -1 if the grid shows nothing. With no
// current cell the first visible row counts: if the filter leaves data rows 4 and 9, view row 0
// maps to 4.
int TYiBaoXuanZeDlgJiLei::currentRow() const
{
    QModelIndex i = Grid->currentIndex();
    if (!i.isValid() && m_proxy->rowCount() > 0)
        i = m_proxy->index(0, 0);
    return i.isValid() ? m_proxy->mapToSource(i).row() : -1;
}

// Shared end of double click, the OK button and the Enter key. Without a row it does nothing and
// the dialog stays open. The values are written before the modal result is set, so they are in
// place when the caller sees mrOk.
void TYiBaoXuanZeDlgJiLei::DoSelectOK()
{
    const int row = currentRow();
    if (row < 0)
        return;
    writeRow(row);
    SetModalResult(mrOk);
}

// Only stores the list; open applies it. It must therefore be called before the first open, which
// some constructors trigger themselves.
void TYiBaoXuanZeDlgJiLei::setColumns(const QVector<QPair<QString, QString>> &columns)
{
    m_columns = columns;
}

// Runs the statement, replaces the grid's rows and lays out the columns anew, since each load may
// bring other fields. On failure the grid is emptied, so that no rows of an earlier search can be
// picked as if they matched.
void TYiBaoXuanZeDlgJiLei::open(const QString &sql, const fb::Params &params)
{
    try {
        m_model->setDataSet(dataaccess::query(*MyDataModule(), sql, params));
    } catch (const std::exception &e) {
        m_model->setDataSet(fb::DataSet());
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    const fb::DataSet &ds = m_model->dataSet();
    // Hide everything first, then show only the listed fields. Fields that are fetched but not
    // listed stay available to writeRow and the filter.
    for (int c = 0; c < ds.fieldCount(); ++c)
        Grid->setColumnHidden(c, true);
    int pos = 0;
    for (const auto &col : m_columns) {
        // A listed field that the result lacks is skipped without using up a position, so no gap
        // appears.
        const int c = ds.fieldIndex(col.first);
        if (c < 0)
            continue;
        m_model->setHeader(col.first, col.second);
        Grid->setColumnHidden(c, false);
        // Earlier moves shift the sections, so the present visual position has to be looked up. On
        // the first load of the diagnosis picker, field 1 (JIBING_ID) stands at visual position 3
        // after DAIMA and MINGCHENG were moved to 0 and 1; it then goes from 3 to 2.
        Grid->horizontalHeader()->moveSection(Grid->horizontalHeader()->visualIndex(c), pos++);
    }
    // Makes the first row current, so Enter or OK right after a search takes the top hit. The
    // field index also serves as view column because the proxy filters rows and leaves columns
    // alone.
    if (m_proxy->rowCount() > 0)
        Grid->setCurrentIndex(m_proxy->index(0, ds.fieldIndex(m_columns.value(0).first)));
}

// ---------------------------------------------------------------- national catalogues

TYiBaoSanDaMuLuXuanZeDlg::TYiBaoSanDaMuLuXuanZeDlg(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TYiBaoXuanZeDlgJiLei(Owner, usd, ps, QStringLiteral("医保三大目录选择"))
{
    auto *bar = static_cast<QHBoxLayout *>(searchBar->layout());
    Edit_MingCheng = new QLineEdit(searchBar);
    Edit_MingCheng->setPlaceholderText(QStringLiteral("通用名、商品名、注册名、批准文号或医保目录编码"));
    Edit_QiYe = new QLineEdit(searchBar);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), searchBar);
    Edit_ShaiXuan = new QLineEdit(searchBar);
    Edit_ShaiXuan->setClearButtonEnabled(true);
    bar->addWidget(new QLabel(QStringLiteral("名称:"), searchBar));
    bar->addWidget(Edit_MingCheng, 2);
    bar->addWidget(new QLabel(QStringLiteral("生产企业:"), searchBar));
    bar->addWidget(Edit_QiYe, 1);
    bar->addWidget(Button_ChaXun);
    bar->addWidget(new QLabel(QStringLiteral("在上表查询结果中筛选:"), searchBar));
    bar->addWidget(Edit_ShaiXuan, 1);
    // The button and Enter in either search field run the database query; typing in the last field
    // only narrows the rows already loaded.
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoSanDaMuLuXuanZeDlg::Button_ChaXunClick);
    connect(Edit_MingCheng, &QLineEdit::returnPressed, this, &TYiBaoSanDaMuLuXuanZeDlg::Button_ChaXunClick);
    connect(Edit_QiYe, &QLineEdit::returnPressed, this, &TYiBaoSanDaMuLuXuanZeDlg::Button_ChaXunClick);
    connect(Edit_ShaiXuan, &QLineEdit::textChanged, this, &TYiBaoSanDaMuLuXuanZeDlg::Edit_ShaiXuanChangeTracking);
    // "GUIGE" can be filtered here although the database search does not cover it.
    static_cast<ShaiXuanModel *>(m_proxy)->columns = {"TONGYONGMING", "SHANGPINMING", "MED_LIST_CODG",
                                                      "SHENGCHANQIYEMINGCHNEG", "ZHUCEMING", "PIZHUNWENHAO", "GUIGE"};
    setColumns({{"MED_LIST_CODG", "医保目录编码"}, {"TONGYONGMING", "通用名"}, {"SHANGPINMING", "商品名"},
                {"ZHUCEMING", "注册名"}, {"JIXING", "剂型"}, {"GUIGE", "规格"}, {"BAOZHUANG", "包装"},
                {"SHENGCHANQIYEMINGCHNEG", "生产企业"}, {"PIZHUNWENHAO", "批准文号"}, {"JIAYIBING", "甲乙丙类"},
                {"WEIYIJILUHAO", "唯一记录号"}});
    // No query is run on opening, unlike in the other pickers; the list stays empty until the user
    // searches.
    Edit_MingCheng->setFocus();
}

void TYiBaoSanDaMuLuXuanZeDlg::Button_ChaXunClick()
{
    // Clearing the field fires textChanged if it held text, which resets the proxy's filter. Done
    // before the load, so an old filter cannot hide rows of the new result.
    Edit_ShaiXuan->clear();
    fb::Params p;
    const QString sql = YiBaoXuanZe::SanDaMuLuSql(Edit_MingCheng->text(), Edit_QiYe->text(), p);
    open(sql, p);
}

void TYiBaoSanDaMuLuXuanZeDlg::Edit_ShaiXuanChangeTracking()
{
    // Assigning the member does not notify the proxy; invalidate makes it test the rows again.
    // Trimming means that blanks alone filter nothing.
    static_cast<ShaiXuanModel *>(m_proxy)->text = Edit_ShaiXuan->text().trimmed();
    m_proxy->invalidate();
}

// Hands back the national code, the generic name and the unique record number, in that order.
void TYiBaoSanDaMuLuXuanZeDlg::writeRow(int row)
{
    const fb::DataSet &ds = m_model->dataSet();
    m_param.val1 = TValue(trimmedText(ds, row, "MED_LIST_CODG"));
    m_param.val2 = TValue(trimmedText(ds, row, "TONGYONGMING"));
    m_param.val3 = TValue(trimmedText(ds, row, "WEIYIJILUHAO"));
}

// ---------------------------------------------------------------- diagnoses

TYiBaoJiBingXuanZeDlg::TYiBaoJiBingXuanZeDlg(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TYiBaoXuanZeDlgJiLei(Owner, usd, ps, QStringLiteral("医保疾病诊断代码选择"))
{
    auto *bar = static_cast<QHBoxLayout *>(searchBar->layout());
    Edit_Query = new QLineEdit(searchBar);
    Edit_Query->setPlaceholderText(QStringLiteral("诊断代码或名称"));
    Button_ChaXun = new QPushButton(QStringLiteral("开始查询"), searchBar);
    bar->addWidget(Edit_Query, 1);
    bar->addWidget(Button_ChaXun);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoJiBingXuanZeDlg::Button_ChaXunClick);
    connect(Edit_Query, &QLineEdit::returnPressed, this, &TYiBaoJiBingXuanZeDlg::Button_ChaXunClick);
    setColumns({{"DAIMA", "诊断代码"}, {"MINGCHENG", "诊断名称"}, {"JIBING_ID", "疾病ID"}, {"SHIFOUZHONGYI", "中医"}});
    // The hint has to exist before the first query below, because Button_ChaXunClick sets its
    // visibility each time.
    Label_KongMuLuTiShi = new QLabel(KongMuLuTiShi, this);
    Label_KongMuLuTiShi->setWordWrap(true);
    Label_KongMuLuTiShi->setStyleSheet(QStringLiteral("color: #C04000;"));
    Label_KongMuLuTiShi->hide();
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, Label_KongMuLuTiShi); // above the list
    // Searches with an empty text at once, so the list is filled on opening, or the hint shows
    // that there is nothing to pick from.
    Button_ChaXunClick();
    Edit_Query->setFocus();
}

const QString TYiBaoJiBingXuanZeDlg::KongMuLuTiShi = QStringLiteral(
    "疾病诊断代码库还是空的。疾病诊断代码来自医保目录下载：在主菜单\"医保端-医保目录下载管护\"中下载"
    "\"疾病与诊断目录\"和\"中医疾病目录\"后即可在此选择(需本机构已开通医保接口)。");

// The hint is judged after open, as rowCount needs the new rows. An empty result for a typed text
// leaves it hidden, since then the text may simply match nothing.
void TYiBaoJiBingXuanZeDlg::Button_ChaXunClick()
{
    fb::Params p;
    const QString sql = YiBaoXuanZe::JiBingSql(Edit_Query->text(), p);
    open(sql, p);
    // nothing found without a search text: the catalogues were never downloaded
    Label_KongMuLuTiShi->setVisible(rowCount() == 0 && Edit_Query->text().trimmed().isEmpty());
}

// val1 is the catalogue's own id and val3 the diagnosis code, two different fields. val4 is true
// for a row of the Chinese-medicine catalogue, taken from the constant that JiBingSql puts into
// each branch.
void TYiBaoJiBingXuanZeDlg::writeRow(int row)
{
    const fb::DataSet &ds = m_model->dataSet();
    m_param.val1 = TValue(trimmedText(ds, row, "JIBING_ID"));
    m_param.val2 = TValue(trimmedText(ds, row, "MINGCHENG"));
    m_param.val3 = TValue(trimmedText(ds, row, "DAIMA"));
    m_param.val4 = TValue(ds.value(row, QStringLiteral("SHIFOUZHONGYI")).toBool());
}

// ---------------------------------------------------------------- dictionary

TYiBaoZiDianXuanZeDlg::TYiBaoZiDianXuanZeDlg(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TYiBaoXuanZeDlgJiLei(Owner, usd, ps, QStringLiteral("选择医保字典")), m_type(ps.val1.asString())
{
    auto *bar = static_cast<QHBoxLayout *>(searchBar->layout());
    Edit_Query = new QLineEdit(searchBar);
    Edit_Query->setPlaceholderText(QStringLiteral("标签或键值"));
    // The filter sits on both the search field and the grid, so Enter picks a row wherever the
    // focus is.
    Edit_Query->installEventFilter(this);
    bar->addWidget(new QLabel(QStringLiteral("字典类型: %1").arg(m_type), searchBar));
    bar->addWidget(Edit_Query, 1);
    connect(Edit_Query, &QLineEdit::textChanged, this, &TYiBaoZiDianXuanZeDlg::Edit_QueryChangeTracking);
    Grid->installEventFilter(this);
    setColumns({{"F_LABEL", "字典标签"}, {"F_VALUE", "字典键值"}, {"F_SORT", "序号"}, {"F_VALI_FLAG", "有效标志"}});
    resize(640, 520);
    // Loads the type's entries before the dialog is shown; setColumns has already run, as open
    // needs its list.
    Edit_QueryChangeTracking();
    Edit_Query->setFocus();
}

// Runs for each change of the text, so every keystroke is a new query. The 200-row limit in
// ZiDianSql keeps the result small.
void TYiBaoZiDianXuanZeDlg::Edit_QueryChangeTracking()
{
    fb::Params p;
    const QString sql = YiBaoXuanZe::ZiDianSql(m_type, Edit_Query->text(), p);
    open(sql, p);
}

// Enter takes the current row, and since open makes the first hit current, typing and pressing
// Enter is enough. Down moves from the search field into the list. Returning true stops the key
// there, so it reaches neither the widget nor a default button; other keys go on to the base
// class.
bool TYiBaoZiDianXuanZeDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DoSelectOK();
            return true;
        }
        if (watched == Edit_Query && key == Qt::Key_Down) {
            Grid->setFocus();
            return true;
        }
    }
    return TYiBaoXuanZeDlgJiLei::eventFilter(watched, event);
}

// val1 brought the dictionary type in and now carries the label out, which is why the constructor
// keeps the type in m_type. Label comes first and value second here, whereas the other pickers put
// a code or id into val1.
void TYiBaoZiDianXuanZeDlg::writeRow(int row)
{
    const fb::DataSet &ds = m_model->dataSet();
    m_param.val1 = TValue(trimmedText(ds, row, "F_LABEL"));
    m_param.val2 = TValue(trimmedText(ds, row, "F_VALUE"));
    // A value that is not a number becomes 0.
    m_param.val3 = TValue(int(ds.value(row, QStringLiteral("F_SORT")).toInt()));
    m_param.val4 = TValue(trimmedText(ds, row, "F_VALI_FLAG"));
}

// ---------------------------------------------------------------- chronic and special diseases

TYiBaoMenZhenManTeBingXuanZeDlg::TYiBaoMenZhenManTeBingXuanZeDlg(QWidget *Owner, const TmyUserSecurityData *usd,
                                                                 TzqkParam &ps)
    : TYiBaoXuanZeDlgJiLei(Owner, usd, ps, QStringLiteral("选择医保门诊慢特病"))
{
    auto *bar = static_cast<QHBoxLayout *>(searchBar->layout());
    Edit_Query = new QLineEdit(searchBar);
    Edit_Query->setPlaceholderText(QStringLiteral("智能检索"));
    Edit_Query->setToolTip(QStringLiteral("上下键选择,回车键确认,ESC键放弃"));
    Edit_Query->setClearButtonEnabled(true);
    Edit_Query->installEventFilter(this);
    Grid->installEventFilter(this);
    bar->addWidget(new QLabel(QStringLiteral("病种列表："), searchBar));
    bar->addWidget(Edit_Query, 1);
    connect(Edit_Query, &QLineEdit::textChanged, this, &TYiBaoMenZhenManTeBingXuanZeDlg::Edit_QueryChangeTracking);
    setColumns({{"OPSP_DISE_COD", "门慢门特病种目录代码"}, {"F002", "大类名称"}, {"F015", "门慢门特病种名称"},
                {"F004", "医保区划"}, {"F006", "有效标志"}, {"F011", "病种内涵"}});
    // First load with an empty text, after the columns are set, so the list can be browsed without
    // typing.
    Edit_QueryChangeTracking();
    Edit_Query->setFocus();
}

// Queries again on each change of the text; the search covers the code and F015, the disease name.
void TYiBaoMenZhenManTeBingXuanZeDlg::Edit_QueryChangeTracking()
{
    fb::Params p;
    const QString sql = YiBaoXuanZe::ManTeBingSql(Edit_Query->text(), p);
    open(sql, p);
}

// Same keys as in the dictionary picker: Enter confirms from the field or the list, Down enters
// the list, anything else is passed on.
bool TYiBaoMenZhenManTeBingXuanZeDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DoSelectOK();
            return true;
        }
        if (watched == Edit_Query && key == Qt::Key_Down) {
            Grid->setFocus();
            return true;
        }
    }
    return TYiBaoXuanZeDlgJiLei::eventFilter(watched, event);
}

// OPSP_DISE_COD is the alias given in ManTeBingSql, so both must change together. val3 is an
// integer: "1" becomes 1, while an empty or non-numeric F006 becomes 0.
void TYiBaoMenZhenManTeBingXuanZeDlg::writeRow(int row)
{
    const fb::DataSet &ds = m_model->dataSet();
    m_param.val1 = TValue(trimmedText(ds, row, "OPSP_DISE_COD"));
    m_param.val2 = TValue(trimmedText(ds, row, "F015"));
    m_param.val3 = TValue(trimmedText(ds, row, "F006").toInt());
    m_param.val4 = TValue(trimmedText(ds, row, "F004"));
}

// ---------------------------------------------------------------- launchers

namespace {
// Makes a function that shows one kind of picker. The dialog lives on the stack only for the call;
// the choice survives in `ps`, which belongs to the caller. The modal result is returned, and `ps`
// holds a new choice only when that is mrOk.
template <typename Dlg>
TYiBaoXuanZeLaunchers::Picker launcher()
{
    return [](QWidget *owner, const TmyUserSecurityData *usd, TzqkParam &ps) {
        Dlg dlg(owner, usd, ps);
        return dlg.ShowModal();
    };
}
} // namespace

// Has to run before one of these four launchers is used. Running it again just assigns equivalent
// functions. A new picker needs its own slot in TYiBaoXuanZeLaunchers and a line here.
void InstallYiBaoXuanZeLaunchers()
{
    TYiBaoXuanZeLaunchers &l = TYiBaoXuanZeLaunchers::instance();
    l.sanDaMuLu = launcher<TYiBaoSanDaMuLuXuanZeDlg>();
    l.jiBing = launcher<TYiBaoJiBingXuanZeDlg>();
    l.ziDian = launcher<TYiBaoZiDianXuanZeDlg>();
    l.manTeBing = launcher<TYiBaoMenZhenManTeBingXuanZeDlg>();
}
