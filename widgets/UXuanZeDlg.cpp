/*
 * Implements the chooser dialogs: a read-only grid of rows from which one is picked, and a variant
 * that shows the lines of the current row beside it. ShowRows() loads the grid, makes the first
 * row current and reports it through CurrentRowChanged(); confirming passes the current row to
 * WriteChoice() and then closes with mrOk. In the variant, Start() connects the search box to
 * reload(), and every change of row runs showCurrent(), which queries the lines and ends in
 * ShowDetails(). SetColumns() holds the wanted fields and captions, which are applied again to
 * each new set of rows.
 */
#include "UXuanZeDlg.h"
#include "UXuanZeChaXun.h"

#include "core/UGlobalDefine.h"
#include "core/UGridColumns.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/fb/DataSetModel.h"
#include "widgets/UCheckColumnModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QApplication>
#include <QStyledItemDelegate>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// Yes/no columns ("下架", "关闭账号" …) show a check box, as people read them at a glance.
class TCheckBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The field type comes from the DataSetModel itself, so behind a proxy model the cast
        // fails and the cell is painted in the standard way.
        const auto *model = qobject_cast<const fb::DataSetModel *>(index.model());
        if (!model || model->dataSet().field(index.column()).type != fb::FieldType::Boolean) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The item is first drawn without its text, which keeps the selection and alternating row
        // colours; the box then goes on top. Its corner is the cell centre less half the indicator
        // size, so a 16-pixel box starts 8 pixels left of and above the centre.
        QStyleOptionViewItem bg = option;
        initStyleOption(&bg, index);
        bg.text.clear();
        QStyle *style = bg.widget ? bg.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &bg, painter, bg.widget);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled
            | (model->dataSet().value(index.row(), index.column()).toBool() ? QStyle::State_On : QStyle::State_Off);
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight));
        box.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, bg.widget);
    }
};
} // namespace

TXuanZeDlg::TXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : GLO_ChuangKou_DuiHuaKuang(AOwner), m_pUSD(usd), m_param(ps)
{
    resize(900, 520);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Label_Title"));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    m_title->setFont(f);
    m_listCaption = new QLabel(this);
    m_listCaption->setVisible(false);

    m_model = new fb::DataSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setItemDelegate(new TCheckBoxDelegate(m_grid));
    TGridColumns::KeepFitted(m_grid);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            QueDing();
    });

    // Has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would stay on the old one.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { CurrentRowChanged(current.isValid() ? current.row() : -1); });

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_ok->setObjectName(QStringLiteral("Button_OK"));
    m_exit->setObjectName(QStringLiteral("Button_Exit"));
    // Enter is the dialog's own key (see keyPressEvent), never a default button's
    for (QPushButton *b : {m_ok, m_exit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }
    connect(m_ok, &QPushButton::clicked, this, &TXuanZeDlg::QueDing);
    connect(m_exit, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_exit);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(m_title);
    m_layout->addWidget(m_listCaption);
    m_layout->addWidget(m_grid, 1);
    m_layout->addLayout(buttons);
    // Names the widget that fills the list's place in m_layout: the grid at first, the splitter
    // after SetSidePanel().
    m_listArea = m_grid;
    m_grid->setFocus();
}

const fb::DataSet &TXuanZeDlg::Rows() const
{
    return m_model->dataSet();
}

QString TXuanZeDlg::TitleFrom(const TzqkParam &ps, const QString &dflt)
{
    // A caption of blanks alone counts as missing and gives the default.
    const QString caption = ps.val1.asString().trimmed();
    return caption.isEmpty() ? dflt : caption;
}

void TXuanZeDlg::SetTitle(const QString &text)
{
    m_title->setText(text);
}

void TXuanZeDlg::SetListCaption(const QString &text)
{
    m_listCaption->setText(text);
    m_listCaption->setVisible(!text.isEmpty());
}

TSouSuoKuang *TXuanZeDlg::AddSearchBox(bool withScanMode, TSouSuoKuang::Trigger trigger)
{
    // A second call returns the existing box and ignores its arguments, so the first caller
    // decides on scan mode and trigger.
    if (m_search)
        return m_search;
    m_search = new TSouSuoKuang(this, withScanMode, trigger);
    m_search->SetGrid(m_grid);
    // Inserting at m_listArea puts the box above the list both before and after SetSidePanel().
    // The grid itself would no longer be found once it sits in the splitter.
    m_layout->insertWidget(m_layout->indexOf(m_listArea), m_search);
    setTabOrder(m_search, m_grid);
    m_search->setFocus();
    return m_search;
}

void TXuanZeDlg::SetSidePanel(QWidget *panel)
{
    auto *split = new QSplitter(Qt::Horizontal, this);
    // The position is read before the grid is taken out, as indexOf() gives -1 afterwards.
    const int at = m_layout->indexOf(m_listArea);
    m_layout->removeWidget(m_grid);
    split->addWidget(m_grid);
    split->addWidget(panel);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    m_layout->insertWidget(at, split, 1);
    m_listArea = split;
}

void TXuanZeDlg::SetColumns(const QList<QPair<QString, QString>> &columns)
{
    // Kept because ShowRows() needs the list again for later data, so this may be called before or
    // after the first load.
    m_columns = columns;
    for (const auto &c : columns)
        m_model->setHeader(c.first, c.second);
    applyColumns();
}

void TXuanZeDlg::applyColumns()
{
    if (m_columns.isEmpty())
        return;
    const fb::DataSet &ds = m_model->dataSet();
    QHeaderView *h = m_grid->horizontalHeader();
    // Everything is hidden first and the wanted fields are shown again below, so fields the caller
    // did not list stay out of sight. With an empty list the early return leaves all columns as
    // they are.
    for (int col = 0; col < ds.fieldCount(); ++col)
        m_grid->setColumnHidden(col, true);
    int visual = 0;
    for (const auto &c : m_columns) {
        const int col = ds.fieldIndex(c.first);
        if (col < 0)
            continue;
        m_grid->setColumnHidden(col, false);
        // moveSection() takes visual positions, and each move shifts others, so the position is
        // read afresh every time. With fields X, Y, Z and wanted Z, X: Z moves from 2 to 0, which
        // pushes X to 1, where it stays. A field missing from the rows uses up no position.
        h->moveSection(h->visualIndex(col), visual++);
    }
}

bool TXuanZeDlg::ShowQuery(const TXuanZeChaXun &q)
{
    try {
        // A failing query throws before ShowRows() is entered, so the previous rows stay in the
        // grid.
        ShowRows(dataaccess::query(*MyDataModule(), q.sql, q.params));
        return true;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return false;
    }
}

void TXuanZeDlg::ShowRows(fb::DataSet rows)
{
    m_model->setDataSet(std::move(rows));
    // The new rows may have other fields or another field order, so hiding and moving start over.
    applyColumns();
    if (m_model->rowCount() > 0) {
        // Looks for the first logical column that is not hidden. The bound stops at the last
        // column, so the index below is valid even if all are hidden.
        int firstShown = 0;
        while (firstShown < m_model->columnCount() - 1 && m_grid->isColumnHidden(firstShown))
            ++firstShown;
        // Making the row current already reports it through currentRowChanged, and the call below
        // reports it again, so CurrentRowChanged() must cope with the same row twice. An empty
        // result reports -1.
        m_grid->setCurrentIndex(m_model->index(0, firstShown));
    }
    // a reset of the model moves the current row without telling
    CurrentRowChanged(m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1);
}

void TXuanZeDlg::AddBesideGrid(QWidget *w)
{
    // Needs the grid directly in m_layout, so this is an alternative to SetSidePanel(), not an
    // addition. AddSearchBox() belongs before it: afterwards the grid sits in the inner row, where
    // m_layout->indexOf() does not find it.
    const int at = m_layout->indexOf(m_grid);
    m_layout->removeWidget(m_grid);
    auto *row = new QHBoxLayout;
    row->addWidget(m_grid, 3);
    row->addWidget(w, 2);
    m_layout->insertLayout(at, row, 1);
}

// The common end of the OK button, a double click and Enter. Without a current row it does nothing
// and the dialog stays open; otherwise the choice is written before the modal result is set.
void TXuanZeDlg::QueDing()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid())
        return;
    WriteChoice(m_model->dataSet(), current.row());
    SetModalResult(mrOk);
}

void TXuanZeDlg::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button is clicked, so Enter on 退出 cancels instead of choosing. Elsewhere a
        // search box can hold Enter back through EnterChooses(). The key is not passed on to the
        // base class in either case.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else if (!m_search || m_search->EnterChooses())
            QueDing();
        return;
    case Qt::Key_Escape:
        SetModalResult(mrCancel);
        return;
    default:
        GLO_ChuangKou_DuiHuaKuang::keyPressEvent(e);
    }
}

TXuanZeMingXiDlg::TXuanZeMingXiDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps)
{
    resize(1150, 600);
    auto *panel = new QWidget(this);
    m_side = new QVBoxLayout(panel);
    m_side->setContentsMargins(0, 0, 0, 0);
    Label_XiaJiaXiangMu = new QLabel(panel);
    Label_XiaJiaXiangMu->setObjectName(QStringLiteral("Label_XiaJiaXiangMu"));
    Label_XiaJiaXiangMu->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_lines = new TCheckColumnModel(this);
    m_linesGrid = new QTableView(panel);
    m_linesGrid->setObjectName(QStringLiteral("Grid_MingXi"));
    m_linesGrid->setModel(m_lines);
    m_linesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_linesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keeps the keyboard with the search box and the main list; the lines are only for reading.
    m_linesGrid->setFocusPolicy(Qt::NoFocus);
    m_linesGrid->verticalHeader()->hide();
    TGridColumns::KeepFitted(m_linesGrid);
    m_side->addWidget(Label_XiaJiaXiangMu);
    m_side->addWidget(m_linesGrid, 1);
    SetSidePanel(panel);
    connect(Grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TXuanZeMingXiDlg::showCurrent);
    // Covers an empty result: no row becomes current then, so currentRowChanged would not clear
    // the lines of the previous list.
    connect(Model(), &QAbstractItemModel::modelReset, this, &TXuanZeMingXiDlg::showCurrent);
}

const fb::DataSet &TXuanZeMingXiDlg::Lines() const
{
    return m_lines->dataSet();
}

void TXuanZeMingXiDlg::Start(const QList<QPair<QString, QString>> &lineColumns)
{
    // Stored before the first reload, because loading the rows already leads to showCurrent(),
    // which reads it.
    m_lineColumns = lineColumns;
    TSouSuoKuang *box = AddSearchBox(false, TSouSuoKuang::Trigger::TextChange);
    box->setToolTip(TSouSuoKuang::KeyHint);
    connect(box, &TSouSuoKuang::Search, this, &TXuanZeMingXiDlg::reload);
    reload(QString());
}

void TXuanZeMingXiDlg::reload(const QString &typed)
{
    try {
        const TXuanZeChaXun q = ListQuery(typed);
        fb::DataSet rows = dataaccess::query(*MyDataModule(), q.sql, q.params);
        // Runs while the rows are still a local variable, so changes made to them are in place
        // before the model takes them over and the first row is reported.
        PrepareRows(rows);
        ShowRows(std::move(rows));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

void TXuanZeMingXiDlg::showCurrent()
{
    const int row = Grid()->currentIndex().row();
    const fb::DataSet &rows = Rows();
    Label_XiaJiaXiangMu->clear();
    // The row is -1 when nothing is current; the upper bound guards against an index beyond the
    // rows now held. ShowDetails() is still called, with -1, so that details of the previous row
    // can be cleared.
    if (row < 0 || row >= rows.rowCount()) {
        m_lines->setDataSet(fb::DataSet());
        ShowDetails(rows, -1);
        return;
    }
    try {
        const TXuanZeChaXun q = LinesQuery(rows, row);
        m_lines->setDataSet(dataaccess::query(*MyDataModule(), q.sql, q.params));
    } catch (const std::exception &e) {
        // Empties the lines so that those of the previous row do not stand beside the new one. The
        // method then carries on, and ShowDetails() still gets the row.
        m_lines->setDataSet(fb::DataSet());
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    const fb::DataSet &lines = m_lines->dataSet();
    // Relies on LinesQuery() selecting a column named ISLOCKED. Two flagged lines out of five give
    // "本单有 2 个项目已经下架"; with none, the label stays cleared.
    int withdrawn = 0;
    for (int i = 0; i < lines.rowCount(); ++i)
        withdrawn += lines.value(i, QStringLiteral("ISLOCKED")).toBool() ? 1 : 0;
    if (withdrawn > 0)
        Label_XiaJiaXiangMu->setText(QStringLiteral("本单有 %1 个项目已经下架").arg(withdrawn));
    // Same hide, show and move steps as applyColumns(), repeated for each lines query, except that
    // an empty column list hides everything here.
    for (int c = 0; c < lines.fieldCount(); ++c)
        m_linesGrid->setColumnHidden(c, true);
    QHeaderView *h = m_linesGrid->horizontalHeader();
    int visual = 0;
    for (const auto &c : m_lineColumns) {
        const int col = lines.fieldIndex(c.first);
        if (col < 0)
            continue;
        m_lines->setHeader(c.first, c.second);
        m_linesGrid->setColumnHidden(col, false);
        h->moveSection(h->visualIndex(col), visual++);
    }
    ShowDetails(rows, row);
}
