/*
 * Runs the query window: choosing a subject opens its fixed SQL in the grid, and commands of the
 * context menu then narrow, sort or total it by the column last selected. Each visible grid column
 * is paired with a slot, the index by which m_TiaoJian keeps that column's condition and sort
 * term. applyColumns() builds the pairing and QingChuTiaoJian() hands the columns over in the same
 * order, so it has to run second. Condition and sort commands change m_TiaoJian and then call
 * ChongJianChaXunSQL(), which builds the SQL anew and reopens the grid. m_QueryOpen guards the
 * commands that need a result.
 */
#include "UWanNengChaXunFrm.h"
#include "widgets/UChaXunChuangKouJiLei.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("万能查询");
// Doubles as a marker: ComboBox_ChaXunKeMuChange() compares the chosen text with it, so no subject
// may bear this name.
const QString kNoSubject = QStringLiteral("(无)");
const QString kSelectFirst = QStringLiteral("请先选中一个栏目，再按该列开始查询!");
// Tells the operator that the conditions were dropped and the whole subject shown;
// ChongJianChaXunSQL() does that before it shows this text.
const QString kRebuildFailed
    = QStringLiteral("建立的查询条件错误,本次查询无效,系统将打开全部资料表!建议取消全部条件重新开始查询.");
// Shared by setResultCount() and the delayed count, so the label reads alike whichever of them
// fills it.
const QString kCountText = QStringLiteral("数据结果:满足查询条件共 %1 条资料");

// Decimals a "#0.00"-style format asks for; -1 when it is no number format.
int formatDecimals(const QString &format)
{
    // Date formats start with a letter and so give -1, which callers take as "set no decimals".
    if (!format.startsWith(QLatin1Char('#')) && !format.startsWith(QLatin1Char('0')))
        return -1;
    const int dot = format.indexOf(QLatin1Char('.'));
    // For "#0.00" the size is 5 and the dot is at 2, so 5 - 2 - 1 gives 2; "#0" has no dot and
    // gives 0.
    return dot < 0 ? 0 : int(format.size() - dot - 1);
}

} // namespace

// Handles the two special cases and leaves every other role and type to the base model. Both
// lookups use the upper-case field name because the setters' keys are upper case as well.
QVariant TWanNengJieGuoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const fb::Field &f = dataSet().field(index.column());
    const QString name = f.name.toUpper();
    // Both tests must hold: a Boolean column whose definition does not ask for a check box is
    // shown by the base model.
    if (f.type == fb::FieldType::Boolean && m_checkBoxes.contains(name)) {
        if (role == Qt::CheckStateRole)
            return dataSet().value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
        // An empty text keeps the base model from writing the value beside the check box.
        if (role == Qt::DisplayRole)
            return QVariant();
    }
    if (role == Qt::DisplayRole && (f.type == fb::FieldType::Integer || f.type == fb::FieldType::BigInt)) {
        const auto it = m_integerDecimals.constFind(name);
        const QVariant v = dataSet().value(index.row(), index.column());
        // With 2 decimals asked for, the integer 5 is shown as 5.00; the digits are added, the
        // value is not scaled. An invalid value falls through to the base model instead of turning
        // into a zero.
        if (it != m_integerDecimals.cend() && v.isValid())
            return Decimal::fromInt(v.toLongLong()).toString(*it);
    }
    return fb::DataSetModel::data(index, role);
}

TWanNengChaXunFrm::TWanNengChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(&usd)
{
    // The window deletes itself once closed, so it has to be created with new and its pointer is
    // not to be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    buildMenu();
    {
        // The first item added to an empty combo box becomes current and emits
        // currentIndexChanged, which buildUi() has already connected. Blocking it keeps the
        // subject change from running while the window is half built.
        const QSignalBlocker quiet(ComboBox_ChaXunKeMu);
        ComboBox_ChaXunKeMu->addItem(kNoSubject);
        for (const TWanNengKeMu &s : WanNengChaXunKeMu())
            ComboBox_ChaXunKeMu->addItem(s.MingCheng);
        ComboBox_ChaXunKeMu->setCurrentIndex(0);
    }
    // setChecked() emits toggled but not triggered, so the two link slots do not run here.
    m_Menu_ConditionLink_And->setChecked(true);
    m_Menu_ConditionLink_Or->setChecked(false);
    setCaption(kTitle);
    // No query is open yet, so this just empties the conditions and gives the labels their
    // starting texts.
    QingChuTiaoJian();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TWanNengChaXunFrm::~TWanNengChaXunFrm()
{
    // The model is a child of the window and is destroyed after this body, so it still exists here
    // and its cursor can be released at a known moment.
    m_Model->closeCursor();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Creates the widgets before the connections at the end. PopupMenu1 is still null at this point;
// the lambda reads it when a menu is requested, by which time buildMenu() has run.
void TWanNengChaXunFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    Label_BiaoTi = new QLabel(kTitle, this);
    QFont big = Label_BiaoTi->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Label_BiaoTi->setFont(big);
    root->addWidget(Label_BiaoTi);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("1.选择查询科目"), this));
    ComboBox_ChaXunKeMu = new QComboBox(this);
    ComboBox_ChaXunKeMu->setObjectName(QStringLiteral("ComboBox_ChaXunKeMu"));
    ComboBox_ChaXunKeMu->setMinimumWidth(260);
    bar->addWidget(ComboBox_ChaXunKeMu);
    bar->addStretch();
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    // In a dialog, Enter would otherwise press an auto-default button, and this one closes the
    // window.
    Button_Exit->setAutoDefault(false);
    bar->addWidget(Button_Exit);
    root->addLayout(bar);

    root->addWidget(new QLabel(QStringLiteral("2.查询结果:(选中一个单元格,再使用右键菜单设置任意查询条件)"), this));
    m_Model = new TWanNengJieGuoModel(this);
    StringGrid_JieGuo = new QTableView(this);
    StringGrid_JieGuo->setObjectName(QStringLiteral("StringGrid_JieGuo"));
    StringGrid_JieGuo->setModel(m_Model);
    StringGrid_JieGuo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The commands act on one column at a time, so a single cell is enough to name it.
    StringGrid_JieGuo->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid_JieGuo->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid_JieGuo->setAlternatingRowColors(true);
    StringGrid_JieGuo->verticalHeader()->setDefaultSectionSize(35);
    StringGrid_JieGuo->horizontalHeader()->setSectionsMovable(false);
    StringGrid_JieGuo->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid_JieGuo->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(StringGrid_JieGuo, 1);

    m_Label_ConditionDescription = new QLabel(this);
    m_Label_ConditionDescription->setWordWrap(true);
    m_Label_ConditionDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_Label_CalcResult = new QLabel(this);
    m_Label_CalcResult->setWordWrap(true);
    m_Label_CalcResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_Label_ResultCount = new QLabel(this);
    root->addWidget(m_Label_ConditionDescription);
    root->addWidget(m_Label_CalcResult);
    root->addWidget(m_Label_ResultCount);

    connect(ComboBox_ChaXunKeMu, &QComboBox::currentIndexChanged, this, &TWanNengChaXunFrm::ComboBox_ChaXunKeMuChange);
    connect(Button_Exit, &QPushButton::clicked, this, &TWanNengChaXunFrm::Button_ExitClick);
    // The position arrives in viewport coordinates, as it does for scroll areas, so the viewport
    // maps it and not the view; otherwise the menu would be off by the header's size.
    connect(StringGrid_JieGuo, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1Popup();
        PopupMenu1->popup(StringGrid_JieGuo->viewport()->mapToGlobal(at));
    });
    // Has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(StringGrid_JieGuo->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // a rebuild resets the grid, and a result may have no cell: the column chosen
                // stays chosen until another is
                if (current.isValid())
                    m_selectedColumn = current.column();
            });
    // A result without rows has no cell to select, so a click on the header is the way to choose a
    // column there.
    connect(StringGrid_JieGuo->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_selectedColumn = column; });
    // Rows are fetched while the grid scrolls, so an error can come long after openQuery() has
    // returned true; it is reported from here.
    connect(m_Model, &fb::DataSetModel::fetchFailed, this, [](const QString &message) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("读取查询结果失败:\r\n") + message);
    });
    resize(1240, 680);
}

// The titles that name "this item" are placeholders: PopupMenu1Popup() puts the selected column's
// label into them before the menu is seen.
void TWanNengChaXunFrm::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The slots take no argument, so the checked flag that triggered carries is dropped.
    auto item = [this](QMenu *menu, const QString &text, void (TWanNengChaXunFrm::*slot)()) {
        QAction *a = menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_Menu_QueryItem = PopupMenu1->addMenu(QStringLiteral("按本项值查询"));
    MenuItem6 = item(m_Menu_QueryItem, QStringLiteral("查询本栏目大于指定值"), &TWanNengChaXunFrm::MenuItem6Click);
    MenuItem7 = item(m_Menu_QueryItem, QStringLiteral("查询本栏目小于指定值"), &TWanNengChaXunFrm::MenuItem7Click);
    MenuItem8 = item(m_Menu_QueryItem, QStringLiteral("查询本栏目介于两个指定值之间"), &TWanNengChaXunFrm::MenuItem8Click);
    MenuItem9 = item(m_Menu_QueryItem, QStringLiteral("查询本栏目等指定值"), &TWanNengChaXunFrm::MenuItem9Click);
    MenuItem10 = item(m_Menu_QueryItem, QStringLiteral("查询本栏目不等于指定值"), &TWanNengChaXunFrm::MenuItem10Click);
    MenuItem11 = item(m_Menu_QueryItem, QStringLiteral("查询本栏目包含指定值"), &TWanNengChaXunFrm::MenuItem11Click);
    m_Menu_CancelQueryItem = item(PopupMenu1, QStringLiteral("取消本项的查询条件"), &TWanNengChaXunFrm::m_Menu_CancelQueryItemClick);
    QMenu *link = PopupMenu1->addMenu(QStringLiteral("多项条件相互关联设置"));
    m_Menu_ConditionLink_And = item(link, QStringLiteral("多项条件用【并且】连接"), &TWanNengChaXunFrm::m_Menu_ConditionLink_AndClick);
    m_Menu_ConditionLink_Or = item(link, QStringLiteral("多项条件用【或者】连接"), &TWanNengChaXunFrm::m_Menu_ConditionLink_OrClick);
    // The two are not in an action group; their click slots keep exactly one of them checked.
    m_Menu_ConditionLink_And->setCheckable(true);
    m_Menu_ConditionLink_Or->setCheckable(true);
    PopupMenu1->addSeparator();
    m_Menu_OrderItem = PopupMenu1->addMenu(QStringLiteral("按本项值排序"));
    MenuItem_OrderByASC = item(m_Menu_OrderItem, QStringLiteral("从小到大排列"), &TWanNengChaXunFrm::MenuItem_OrderByASCClick);
    MenuItem_OrderByDESC = item(m_Menu_OrderItem, QStringLiteral("从大到小排列"), &TWanNengChaXunFrm::MenuItem_OrderByDESCClick);
    m_Menu_CancelOrderItem = item(PopupMenu1, QStringLiteral("取消本项的排序条件"), &TWanNengChaXunFrm::m_Menu_CancelOrderItemClick);
    PopupMenu1->addSeparator();
    m_Menu_CancelAllQuery = item(PopupMenu1, QStringLiteral("清除全部查询条件"), &TWanNengChaXunFrm::m_Menu_CancelAllQueryClick);
    m_Menu_CancelAllOrder = item(PopupMenu1, QStringLiteral("清除全部排序条件"), &TWanNengChaXunFrm::m_Menu_CancelAllOrderClick);
    MenuItem_ClearAllTotal = item(PopupMenu1, QStringLiteral("清除统计结果内容"), &TWanNengChaXunFrm::MenuItem_ClearAllTotalClick);
    PopupMenu1->addSeparator();
    m_Menu_CaculAvg = item(PopupMenu1, QStringLiteral("求本列的平均值"), &TWanNengChaXunFrm::m_Menu_CaculAvgClick);
    m_Menu_CaculSum = item(PopupMenu1, QStringLiteral("求本列的累加值"), &TWanNengChaXunFrm::m_Menu_CaculSumClick);
    m_Menu_CaculMax = item(PopupMenu1, QStringLiteral("求本列的最大值"), &TWanNengChaXunFrm::m_Menu_CaculMaxClick);
    m_Menu_CaculMin = item(PopupMenu1, QStringLiteral("求本列的最小值"), &TWanNengChaXunFrm::m_Menu_CaculMinClick);
    PopupMenu1->addSeparator();
    MenuItem_ExportToExcel = item(PopupMenu1, QStringLiteral("导出当前结果到Excel"), &TWanNengChaXunFrm::MenuItem_ExportToExcelClick);
    // The state is computed from scratch on each call, so it does no harm that the grid's context
    // menu handler has called it just before.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TWanNengChaXunFrm::PopupMenu1Popup);
}

void TWanNengChaXunFrm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
    Label_BiaoTi->setText(caption);
}

// Replaces the result with an empty data set and lowers the flag that commands test. The subject's
// SQL, the conditions and the slot maps stay, so ChongJianChaXunSQL() can open the query again.
void TWanNengChaXunFrm::closeQuery()
{
    m_Model->setDataSet(fb::DataSet());
    m_QueryOpen = false;
}

// The former result is closed first, so after a failure the grid is empty and m_QueryOpen false,
// not showing rows of another query. The rows are not counted here: callers finish the columns and
// labels and then call countLater().
bool TWanNengChaXunFrm::openQuery(const TWanNengChaXunModel::Query &q, QString &error)
{
    closeQuery();
    try {
        fb::Connection &conn = MyDataModule()->FDConnection_MainFireBird();
        m_Model->setCursor(TWanNengChaXunModel::prepare(conn, q));
    } catch (const std::exception &e) {
        // setCursor() may have failed after prepare() succeeded, so the model is emptied once more
        // before the error is reported.
        closeQuery();
        error = TMyDataModule::UserErrorText(e);
        return false;
    }
    m_QueryOpen = true;
    // Kept on success alone, so countLater() counts the very query the grid shows, even if the
    // conditions change afterwards.
    m_CountQuery = q;
    return true;
}

void TWanNengChaXunFrm::setResultCount(qint64 rows)
{
    m_Label_ResultCount->setText(kCountText.arg(rows));
}

void TWanNengChaXunFrm::countLater()
{
    if (!m_QueryOpen) {
        setResultCount(0);
        return;
    }
    // the first page is on the screen already; the count reads the whole result
    ChaXunGongJu::SummarizeLater(
        m_Label_ResultCount,
        [q = m_CountQuery] {
            // The query was captured by copy: by the time this runs, m_CountQuery may already hold
            // a later one.
            return kCountText.arg(TWanNengChaXunModel::count(MyDataModule()->FDConnection_MainFireBird(), q));
        },
        QStringLiteral("数据结果:正在统计…"));
}

// Returns the window to its empty state first and opens the new subject last, so nothing of the
// former subject's SQL, slots or selection can reach the new one.
void TWanNengChaXunFrm::ComboBox_ChaXunKeMuChange()
{
    m_SQLString.clear();
    m_ZiDuanDingYiLieBiao.clear();
    // Comes before QingChuTiaoJian(), which would otherwise see an open query and pass the former
    // subject's columns to m_TiaoJian.
    closeQuery();
    QingChuTiaoJian();
    m_Model->clearFormats();
    // A column number means nothing in another subject; with -1, commands ask the operator to
    // choose a column again.
    m_selectedColumn = -1;
    m_columnOfSlot.clear();
    m_slotOfColumn.clear();
    setCaption(kTitle);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GengXin);
    const QString chosen = ComboBox_ChaXunKeMu->currentText();
    const TWanNengKeMu *subject = WanNengChaXunKeMu(chosen);
    // With no subject chosen, m_SQLString stays empty and m_QueryOpen false, so the query commands
    // return at once.
    if (ComboBox_ChaXunKeMu->currentIndex() < 0 || chosen == kNoSubject || !subject)
        return;
    m_SQLString = subject->SQL;
    m_ZiDuanDingYiLieBiao = subject->ZiDuan;
    DaKaiChaXunKeMu(chosen);
}

// The order matters: applyColumns() needs the opened fields, QingChuTiaoJian() needs the slots
// that it builds, and countLater() has to follow because QingChuTiaoJian() sets the count to 0.
void TWanNengChaXunFrm::DaKaiChaXunKeMu(const QString &caption)
{
    if (m_SQLString.isEmpty() || m_ZiDuanDingYiLieBiao.isEmpty())
        return;
    setCaption(caption);
    QString error;
    // a subject that cannot be opened stays empty without a message
    if (!openQuery(TWanNengChaXunModel().build(m_SQLString), error))
        return;
    applyColumns({});
    SheZhiXianShiGeShi();
    QingChuTiaoJian();
    countLater();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GengXin);
}

bool TWanNengChaXunFrm::ChaZhaoZiDuanDingYi(const QString &name, _TZiDuanDingYi &definition) const
{
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes other arguments.
    return ::ChaZhaoZiDuanDingYi(m_ZiDuanDingYiLieBiao, name, definition);
}

// Keyed by upper-case field name, as applyColumns() looks them up. Hidden columns are left out
// because the view reports their width as 0.
QHash<QString, int> TWanNengChaXunFrm::currentWidths() const
{
    QHash<QString, int> widths;
    const fb::DataSet &ds = m_Model->dataSet();
    for (int c = 0; c < ds.fieldCount(); ++c)
        if (!StringGrid_JieGuo->isColumnHidden(c))
            widths.insert(ds.field(c).name.toUpper(), StringGrid_JieGuo->columnWidth(c));
    return widths;
}

// Pairs grid columns with slots. If fields 0, 1 and 2 are open and field 1 has no definition,
// m_columnOfSlot becomes {0, 2} and m_slotOfColumn {0→0, 2→1}. A rebuild keeps the conditions in
// m_TiaoJian by slot, so they still fit as long as the subject's fields come back in the same
// order.
void TWanNengChaXunFrm::applyColumns(const QHash<QString, int> &widths)
{
    const fb::DataSet &ds = m_Model->dataSet();
    const int charWidth = StringGrid_JieGuo->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int defaultWidth = StringGrid_JieGuo->horizontalHeader()->defaultSectionSize();
    m_columnOfSlot.clear();
    m_slotOfColumn.clear();
    QSet<QString> checkBoxes;
    for (int c = 0; c < ds.fieldCount(); ++c) {
        _TZiDuanDingYi def;
        // a field without a definition gets no column
        if (!ChaZhaoZiDuanDingYi(ds.field(c).name, def)) {
            StringGrid_JieGuo->setColumnHidden(c, true);
            continue;
        }
        // The view remembers hidden columns by position, so a column hidden for the former subject
        // has to be shown again.
        StringGrid_JieGuo->setColumnHidden(c, false);
        m_slotOfColumn.insert(c, int(m_columnOfSlot.size()));
        m_columnOfSlot << c;
        m_Model->setHeader(ds.field(c).name, def.DisplayLabel);
        if (def.bUseCheckBox)
            checkBoxes.insert(ds.field(c).name.toUpper());
        // A width from before the rebuild wins; -1 stands for none. Otherwise a DisplayWidth of 10
        // with digits 7 pixels wide gives 10 * 7 + 12 = 82, and a DisplayWidth below 1 gives the
        // header's default.
        const int kept = widths.value(ds.field(c).name.toUpper(), -1);
        StringGrid_JieGuo->setColumnWidth(c, kept > 0 ? kept
                                                     : def.DisplayWidth < 1 ? defaultWidth
                                                                            : def.DisplayWidth * charWidth + 12);
    }
    // Replaces the whole set, so it is called once after the loop and not per column.
    m_Model->setCheckBoxFields(checkBoxes);
}

// Carries each definition's DisplayFormat over to the model, by the type of the opened field:
// dates take the text as it is, numbers just the count of decimals. A format that does not fit a
// number is skipped and the column keeps its plain display.
void TWanNengChaXunFrm::SheZhiXianShiGeShi()
{
    if (!m_QueryOpen)
        return;
    const fb::DataSet &ds = m_Model->dataSet();
    for (int c = 0; c < ds.fieldCount(); ++c) {
        const fb::Field &f = ds.field(c);
        _TZiDuanDingYi def;
        if (!ChaZhaoZiDuanDingYi(f.name, def) || def.DisplayFormat.isEmpty())
            continue;
        switch (f.type) {
        case fb::FieldType::Date:
        case fb::FieldType::Timestamp:
            m_Model->setDateTimeFormat(f.name, def.DisplayFormat);
            break;
        case fb::FieldType::Decimal:
        case fb::FieldType::Double:
            if (formatDecimals(def.DisplayFormat) >= 0)
                m_Model->setDecimals(f.name, formatDecimals(def.DisplayFormat));
            break;
        case fb::FieldType::Integer:
        case fb::FieldType::BigInt:
            // Integers have a map of their own, which TWanNengJieGuoModel::data() reads.
            if (formatDecimals(def.DisplayFormat) >= 0)
                m_Model->setIntegerDecimals(f.name, formatDecimals(def.DisplayFormat));
            break;
        default:
            break;
        }
    }
}

// Resets the conditions and the three labels in any case; the columns are handed over just when a
// query is open. It leaves the grid alone, so the caller must have opened the bare subject.
void TWanNengChaXunFrm::QingChuTiaoJian()
{
    m_TiaoJian.clear();
    m_Label_ConditionDescription->setText(QStringLiteral("查询条件:"));
    setResultCount(0);
    m_Label_CalcResult->setText(QStringLiteral("统计结果:"));
    if (!m_QueryOpen)
        return;
    QVector<TWanNengChaXunModel::Column> columns;
    const fb::DataSet &ds = m_Model->dataSet();
    // Walks in slot order, so index n in m_TiaoJian is the column m_columnOfSlot[n];
    // selectedSlot() relies on that.
    for (int c : m_columnOfSlot) {
        _TZiDuanDingYi def;
        // The result needs no check: applyColumns() gave a slot only to fields that have a
        // definition.
        ChaZhaoZiDuanDingYi(ds.field(c).name, def);
        columns.push_back({def.FieldName, def.DisplayLabel, ZiDuanZhongLei(ds.field(c))});
    }
    m_TiaoJian.setColumns(columns);
}

// Reopens the grid with the current conditions and sort terms. If the database refuses the query,
// the conditions and sort terms are dropped and the bare subject is opened instead; should that
// fail too, the grid stays empty, the count shows 0 and a second message gives the reason.
void TWanNengChaXunFrm::ChongJianChaXunSQL()
{
    if (m_SQLString.isEmpty())
        return;
    // Read before openQuery(), which replaces the data set that the field names come from.
    const QHash<QString, int> widths = currentWidths();
    const TWanNengChaXunModel::Query q = m_TiaoJian.build(m_SQLString);
    QString description = q.description;
    QString error;
    if (!openQuery(q, error)) {
        // back to the bare subject, with the slots cleared so that the description, the slots
        // and the grid agree and the bad condition does not spoil every later command
        m_TiaoJian.cancelAllConditions();
        m_TiaoJian.cancelAllOrders();
        QString bareError;
        const bool reopened = openQuery(m_TiaoJian.build(m_SQLString), bareError);
        TzqkFunPack::MessageBox_Error(kRebuildFailed);
        if (!reopened)
            TzqkFunPack::MessageBox_Error(bareError);
        description = QStringLiteral("查询条件:");
    }
    if (m_QueryOpen)
        applyColumns(widths);
    // the operator goes on from the column he was at
    if (m_Model->rowCount() > 0 && m_selectedColumn >= 0)
        StringGrid_JieGuo->setCurrentIndex(m_Model->index(0, m_selectedColumn));
    // Formats are set again for the newly opened fields; with no open query this returns at once,
    // and countLater() shows 0.
    SheZhiXianShiGeShi();
    countLater();
    m_Label_ConditionDescription->setText(description);
}

// Gives -1 both when no column was chosen and when the chosen one has no slot; callers treat the
// two alike.
int TWanNengChaXunFrm::selectedSlot() const
{
    return m_slotOfColumn.value(m_selectedColumn, -1);
}

// Disables everything that depends on a column first and enables it again only for a valid slot,
// so the early return leaves no stale command usable. Commands for the whole query, such as
// clearing and export, are not touched.
void TWanNengChaXunFrm::PopupMenu1Popup()
{
    for (QAction *a : {m_Menu_QueryItem->menuAction(), m_Menu_CancelQueryItem, m_Menu_OrderItem->menuAction(),
                       m_Menu_CancelOrderItem, m_Menu_CaculAvg, m_Menu_CaculSum, m_Menu_CaculMax, m_Menu_CaculMin})
        a->setEnabled(false);
    const int slot = selectedSlot();
    if (!m_QueryOpen || slot < 0 || slot >= m_TiaoJian.columnCount())
        return;
    const TWanNengChaXunModel::Column &c = m_TiaoJian.column(slot);
    const QString h = c.DisplayLabel;
    m_Menu_QueryItem->setTitle(QStringLiteral("按 <%1> 栏目查询").arg(h));
    m_Menu_CancelQueryItem->setText(QStringLiteral("取消 <%1> 栏目查询条件").arg(h));
    m_Menu_OrderItem->setTitle(QStringLiteral("按 <%1> 栏目排序").arg(h));
    m_Menu_CancelOrderItem->setText(QStringLiteral("取消 <%1> 栏目排序条件").arg(h));
    m_Menu_CaculAvg->setText(QStringLiteral("计算 <%1> 栏目的平均值").arg(h));
    m_Menu_CaculSum->setText(QStringLiteral("计算 <%1> 栏目的累加值").arg(h));
    m_Menu_CaculMax->setText(QStringLiteral("计算 <%1> 栏目的最大值").arg(h));
    m_Menu_CaculMin->setText(QStringLiteral("计算 <%1> 栏目的最小值").arg(h));
    for (QAction *a : {m_Menu_QueryItem->menuAction(), m_Menu_CancelQueryItem, m_Menu_OrderItem->menuAction(),
                       m_Menu_CancelOrderItem})
        a->setEnabled(true);
    // Totals are offered for numbers alone; tongJi() tests the same two kinds again.
    const bool numeric = c.Kind == TZiDuanZhongLei::Integer || c.Kind == TZiDuanZhongLei::Decimal;
    for (QAction *a : {m_Menu_CaculAvg, m_Menu_CaculSum, m_Menu_CaculMax, m_Menu_CaculMin})
        a->setEnabled(numeric);
}

// Asks for the value, or two for "between", and stores the condition only after the last box is
// confirmed. Cancelling either box leaves the conditions and the grid as they were.
void TWanNengChaXunFrm::tiaoJian(TTiaoJianMingLing cmd)
{
    if (!m_QueryOpen)
        return;
    const int slot = selectedSlot();
    if (slot < 0) {
        TzqkFunPack::MessageBox_Error(kSelectFirst);
        return;
    }
    const TWanNengChaXunModel::Column c = m_TiaoJian.column(slot);
    // A command that does not suit the column's kind stores nothing; the query is run again with
    // the conditions it already had.
    if (!TWanNengChaXunModel::accepts(c.Kind, cmd)) {
        ChongJianChaXunSQL();
        return;
    }
    const TUsualInputFrmType kind = TWanNengChaXunModel::inputKind(c.Kind, cmd);
    const QDate today = TzqkFunPack::Today();
    // "Contains" compares text, so its box starts with the values for text even on a number or
    // date column.
    const TZiDuanZhongLei boxKind = cmd == TTiaoJianMingLing::BaoHan ? TZiDuanZhongLei::Text : c.Kind;
    TzqkParam &ps = GlobalZqkParam();
    // ps refers to an object shared through GlobalZqkParam(), so what an earlier box left in it is
    // cleared first.
    ps.EmptyValue();
    if (TzqkFunPack::DoInputBox(kind, TWanNengChaXunModel::initialValue(boxKind, today),
                                TWanNengChaXunModel::initialExtra(boxKind, today),
                                TWanNengChaXunModel::prompt(cmd, c.DisplayLabel), ps)
        != TzqkFunPack::mrOk)
        return;
    // Copied out now, because the second box clears and refills the same ps.
    const TValue v1 = ps.val1;
    TValue v2;
    if (cmd == TTiaoJianMingLing::JieYu) {
        ps.EmptyValue();
        if (TzqkFunPack::DoInputBox(kind, TWanNengChaXunModel::initialValue(boxKind, today),
                                    TWanNengChaXunModel::initialExtra(boxKind, today),
                                    TWanNengChaXunModel::prompt(cmd, c.DisplayLabel, true), ps)
            != TzqkFunPack::mrOk)
            return;
        v2 = ps.val1;
    }
    // For commands other than "between", v2 is still the default value.
    m_TiaoJian.setCondition(slot, cmd, v1, v2);
    ChongJianChaXunSQL();
}

void TWanNengChaXunFrm::MenuItem6Click() { tiaoJian(TTiaoJianMingLing::DaYu); }
void TWanNengChaXunFrm::MenuItem7Click() { tiaoJian(TTiaoJianMingLing::XiaoYu); }
void TWanNengChaXunFrm::MenuItem8Click() { tiaoJian(TTiaoJianMingLing::JieYu); }
void TWanNengChaXunFrm::MenuItem9Click() { tiaoJian(TTiaoJianMingLing::DengYu); }
void TWanNengChaXunFrm::MenuItem10Click() { tiaoJian(TTiaoJianMingLing::BuDengYu); }
void TWanNengChaXunFrm::MenuItem11Click() { tiaoJian(TTiaoJianMingLing::BaoHan); }

// Sorting goes through the query and not the grid, since the grid holds only the rows fetched so
// far and could not order the rest.
void TWanNengChaXunFrm::paiXu(bool ascending)
{
    if (!m_QueryOpen)
        return;
    const int slot = selectedSlot();
    if (slot < 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("请先选择某栏目，再按该栏目排序!"));
        return;
    }
    m_TiaoJian.setOrder(slot, ascending);
    ChongJianChaXunSQL();
}

void TWanNengChaXunFrm::MenuItem_OrderByASCClick() { paiXu(true); }
void TWanNengChaXunFrm::MenuItem_OrderByDESCClick() { paiXu(false); }

void TWanNengChaXunFrm::m_Menu_CancelQueryItemClick()
{
    if (!m_QueryOpen)
        return;
    const int slot = selectedSlot();
    if (slot < 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("请先选择某栏目，再取消该栏目的查询条件!"));
        return;
    }
    // Removes the condition of this one slot; sort terms have their own cancel command.
    m_TiaoJian.cancelCondition(slot);
    ChongJianChaXunSQL();
}

void TWanNengChaXunFrm::m_Menu_CancelOrderItemClick()
{
    if (!m_QueryOpen)
        return;
    const int slot = selectedSlot();
    if (slot < 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("请先选择某栏目，再取消该栏目的排序条件!"));
        return;
    }
    m_TiaoJian.cancelOrder(slot);
    ChongJianChaXunSQL();
}

// Needs no selected column, unlike the commands for one column; the sort terms stay in force.
void TWanNengChaXunFrm::m_Menu_CancelAllQueryClick()
{
    if (!m_QueryOpen)
        return;
    m_TiaoJian.cancelAllConditions();
    ChongJianChaXunSQL();
}

void TWanNengChaXunFrm::m_Menu_CancelAllOrderClick()
{
    if (!m_QueryOpen)
        return;
    m_TiaoJian.cancelAllOrders();
    ChongJianChaXunSQL();
}

// Clears the text alone; conditions and grid stay, and no open query is needed.
void TWanNengChaXunFrm::MenuItem_ClearAllTotalClick()
{
    m_Label_CalcResult->setText(QStringLiteral("统计结果:"));
}

// Both marks are set by hand because a click has already toggled this one: clicking it while
// checked would leave neither checked. The grid is not reopened here; the link takes effect when a
// query is next built.
void TWanNengChaXunFrm::m_Menu_ConditionLink_AndClick()
{
    m_Menu_ConditionLink_And->setChecked(true);
    m_Menu_ConditionLink_Or->setChecked(false);
    m_TiaoJian.setLinkAnd(true);
}

void TWanNengChaXunFrm::m_Menu_ConditionLink_OrClick()
{
    m_Menu_ConditionLink_And->setChecked(false);
    m_Menu_ConditionLink_Or->setChecked(true);
    m_TiaoJian.setLinkAnd(false);
}

// Lets the database compute the figure over all rows that meet the conditions, not just those the
// grid has fetched. The label is changed only once a value is there.
void TWanNengChaXunFrm::tongJi(TTongJiMingLing cmd)
{
    if (!m_QueryOpen)
        return;
    const int slot = selectedSlot();
    if (slot < 0) {
        TzqkFunPack::MessageBox_Error(kSelectFirst);
        return;
    }
    const TWanNengChaXunModel::Column c = m_TiaoJian.column(slot);
    // The menu disables totals for other kinds, but a direct call has to be stopped as well.
    if (c.Kind != TZiDuanZhongLei::Integer && c.Kind != TZiDuanZhongLei::Decimal)
        return;
    Decimal value;
    try {
        if (!TWanNengChaXunModel::statistic(MyDataModule()->FDConnection_MainFireBird(),
                                            m_TiaoJian.build(m_SQLString), c.FieldName, cmd, value))
            return; // the average of no rows
    } catch (const std::exception &e) {
        // a figure that could not be computed is never shown as a result
        TzqkFunPack::MessageBox_Error(QStringLiteral("统计 [%1] 栏目失败:\r\n%2").arg(c.DisplayLabel, TMyDataModule::UserErrorText(e)));
        return;
    }
    // Appended, so several figures can stand side by side; they stay until
    // MenuItem_ClearAllTotalClick() or a change of subject resets the label.
    m_Label_CalcResult->setText(m_Label_CalcResult->text() + TWanNengChaXunModel::statisticText(cmd, c.DisplayLabel, value));
}

void TWanNengChaXunFrm::m_Menu_CaculAvgClick() { tongJi(TTongJiMingLing::PingJun); }
void TWanNengChaXunFrm::m_Menu_CaculSumClick() { tongJi(TTongJiMingLing::LeiJia); }
void TWanNengChaXunFrm::m_Menu_CaculMaxClick() { tongJi(TTongJiMingLing::ZuiDa); }
void TWanNengChaXunFrm::m_Menu_CaculMinClick() { tongJi(TTongJiMingLing::ZuiXiao); }

// Exports through a popup placed at the subject box. If findChild() finds no export frame, there
// is nothing to detach and the popup is shown directly.
void TWanNengChaXunFrm::MenuItem_ExportToExcelClick()
{
    // detached first, so the column list is rebuilt from the current subject's columns
    if (auto *frame = findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1")))
        frame->AttachToTLinkGridToDataSource(m_pUSD, nullptr);
    ShowShuJuDaoChuPopup(ComboBox_ChaXunKeMu, m_pUSD, StringGrid_JieGuo);
}

void TWanNengChaXunFrm::Button_ExitClick()
{
    // Releases the result before close(), which also schedules the window's deletion.
    closeQuery();
    close();
}
