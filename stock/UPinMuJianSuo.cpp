/*
 * Search field with a drop-down list over a copy of the rows its loader returns. Typed text or a
 * scanned code sets the proxy's filter, the list opens, and the first row becomes current; Enter
 * or a double-click then hides the list and emits XuanDingLe, after which the owner can read the
 * row through ZhiDuan. The copy is loaded at the first search and kept until ChongXinJiaZai clears
 * m_loaded. The list is moved onto the window when first shown, so the event filter watches both
 * the field and that window.
 */
#include "UPinMuJianSuo.h"

#include "core/UGridColumns.h"
#include "core/USouSuoKuang.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSet>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Rows whose name or search code contains the text, in any case; or, after a scan, the rows
// of the items found.
class NameOrCodeFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Typing ends a filter by scanned items: the two modes exclude each other, and each setter
    // clears what the other one left.
    void setText(const QString &t)
    {
        m_text = t.trimmed().toUpper();
        m_items.clear();
        m_byItem = false;
        invalidateFilter();
    }
    void setItems(const QList<qint64> &items)
    {
        m_text.clear();
        m_items = QSet<qint64>(items.cbegin(), items.cend());
        m_byItem = true;
        invalidateFilter();
    }

protected:
    // row counts in the source model, so it indexes the data set directly. The cast relies on the
    // source being a fb::DataSetModel, as the TCheckColumnModel set in the constructor is. The
    // text was put in upper case by setText, so \"ab\" finds a name holding \"Tab\".
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        const auto &ds = static_cast<const fb::DataSetModel *>(sourceModel())->dataSet();
        if (m_byItem)
            return m_items.contains(ds.value(row, QStringLiteral("MLSN")).toLongLong());
        if (m_text.isEmpty())
            return true;
        return ds.value(row, QStringLiteral("MC")).toString().toUpper().contains(m_text) ||
               ds.value(row, QStringLiteral("JSM")).toString().toUpper().contains(m_text);
    }

private:
    QString m_text;
    QSet<qint64> m_items;
    bool m_byItem = false;
};
} // namespace

TPinMuJianSuo::TPinMuJianSuo(QWidget *parent, Loader loader, const QVector<QPair<QString, QString>> &columns)
    : QWidget(parent), m_loader(std::move(loader)), m_columns(columns)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    Edit = new QLineEdit(this);
    Edit->setPlaceholderText(QStringLiteral("输入拼音等智能检索"));
    Edit->installEventFilter(this);
    m_model = new TCheckColumnModel(this);
    m_proxy = new NameOrCodeFilter(this);
    m_proxy->setSourceModel(m_model);
    List = new QTableView(this);
    List->setModel(m_proxy);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->verticalHeader()->hide();
    List->hide();
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(Edit, 1);
    v->addLayout(m_row);
    // the list opens over what lies under the field, so the window keeps its size and its
    // totals below stay on screen
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(List, &QTableView::doubleClicked, this, [this] { XuanDing(); });
    // textEdited fires for the user's typing only, so a setText on the field by the program
    // neither loads the copy nor opens the list.
    connect(Edit, &QLineEdit::textEdited, this, [this](const QString &typed) {
        if (!SaoMaMoShi())
            ShaiXuan(typed);
    });
}

// May be called again: the lookup is replaced, while the check box is made and connected once.
void TPinMuJianSuo::SheSaoMa(TiaoMaChaZhao lookup)
{
    m_tiaoMa = std::move(lookup);
    if (CheckBox_SaoMa)
        return;
    CheckBox_SaoMa = new QCheckBox(QStringLiteral("扫码"), this);
    // Without focus of its own, the box leaves the cursor in the field, where the scanner's keys
    // must arrive.
    CheckBox_SaoMa->setFocusPolicy(Qt::NoFocus);
    m_row->addWidget(CheckBox_SaoMa);
    connect(CheckBox_SaoMa, &QCheckBox::toggled, this, &TPinMuJianSuo::saoMaQieHuan);
}

bool TPinMuJianSuo::SaoMaMoShi() const
{
    return CheckBox_SaoMa && CheckBox_SaoMa->isChecked();
}

void TPinMuJianSuo::saoMaQieHuan(bool on)
{
    Edit->setPlaceholderText(on ? TSouSuoKuang::ScanPrompt : TSouSuoKuang::SearchPrompt);
    // The old text is selected so that the next scan or key replaces it instead of being appended.
    Edit->selectAll();
    Edit->setFocus();
}

void TPinMuJianSuo::SaoMa(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty() || !m_tiaoMa)
        return;
    QList<qint64> items;
    try {
        items = m_tiaoMa(c);
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    if (items.isEmpty())
        return;
    if (!m_loaded)
        load();
    // The copy must be loaded first, since the filter compares the items found with the MLSN of
    // its rows.
    static_cast<NameOrCodeFilter *>(m_proxy)->setItems(items);
    showList();
    if (HangShu() > 0)
        List->setCurrentIndex(m_proxy->index(0, List->horizontalHeader()->logicalIndex(0)));
    emit DangQianBianHua();
    // The list was opened above, so XuanDing takes the row here; on a hidden list it would only
    // open it. An item with several rows, such as several batches, stays open for a choice.
    if (HangShu() == 1)
        XuanDing();
}

QList<qint64> TPinMuJianSuo::TiaoMaPinMu(TMyDataModule &dm, const QString &code)
{
    // DISTINCT gives an item once even if the code is stored for it twice. IS NOT TRUE also lets
    // through items whose ISLOCKED is null.
    const fb::DataSet ds = dataaccess::query(dm, QStringLiteral("SELECT DISTINCT P.MLSN FROM G_3MMX_A2 P JOIN G_3MMX A ON A.MLSN = "
                                                   "P.MLSN WHERE A.ISLOCKED IS NOT TRUE AND P.TIAOXINGMA = :CODE"),
                                    {{"CODE", code.trimmed()}});
    QList<qint64> items;
    for (int r = 0; r < ds.rowCount(); ++r)
        items << ds.value(r, 0).toLongLong();
    return items;
}

void TPinMuJianSuo::load()
{
    // a failed read is shown and tried again at the next key, never thrown out of the window
    fb::DataSet read;
    try {
        read = m_loader();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    m_model->setDataSet(read);
    const fb::DataSet &ds = m_model->dataSet();
    for (int c = 0; c < ds.fieldCount(); ++c)
        List->setColumnHidden(c, true);
    for (int i = 0; i < m_columns.size(); ++i) {
        const int c = ds.fieldIndex(m_columns[i].first);
        if (c < 0)
            continue;
        m_model->setHeader(m_columns[i].first, m_columns[i].second);
        List->setColumnHidden(c, false);
        // Earlier moves shift the sections, so the present position is asked for each time. With
        // field 5 wanted first, section 5 goes to position 0 and the former 0 to 4 become 1 to 5.
        List->horizontalHeader()->moveSection(List->horizontalHeader()->visualIndex(c), i);
    }
    for (const char *f : {"DJ_JJ", "DJ_SJ", "RUKU_JJ"})
        m_model->setDecimals(QLatin1String(f), 3);
    TGridColumns::Fit(List, TGridColumns::DefaultMaxContentWidth);
    m_loaded = true;
    // load runs again after ChongXinJiaZai; the unique connection keeps one row change from being
    // signalled twice.
    connect(List->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TPinMuJianSuo::DangQianBianHua, Qt::UniqueConnection);
}

int TPinMuJianSuo::HangShu() const
{
    return m_proxy->rowCount();
}

bool TPinMuJianSuo::YouDangQian() const
{
    return m_loaded && List->currentIndex().isValid();
}

QVariant TPinMuJianSuo::ZhiDuan(const QString &field) const
{
    if (!YouDangQian())
        return {};
    // The grid's row is a position among the filtered rows: row 0 there may be row 17 of the data
    // set, so it is mapped back first.
    const int row = m_proxy->mapToSource(List->currentIndex()).row();
    return m_model->dataSet().value(row, field);
}

void TPinMuJianSuo::ShaiXuan(const QString &typed)
{
    if (!m_loaded)
        load();
    static_cast<NameOrCodeFilter *>(m_proxy)->setText(typed);
    showList();
    // Columns were reordered by load, so the cell is chosen by the header's first position, not by
    // column 0, which may be hidden.
    if (HangShu() > 0)
        List->setCurrentIndex(m_proxy->index(0, List->horizontalHeader()->logicalIndex(0)));
    // Sent explicitly because the selection model stays silent when the same row remains current
    // after filtering.
    emit DangQianBianHua();
}

// Enter acts by state: without a loaded copy it searches for the field's text, with a closed list
// it only opens it, and with an open list it takes the current row. An open list without rows
// stays open.
void TPinMuJianSuo::XuanDing()
{
    if (!m_loaded) {
        ShaiXuan(Edit->text());
        return;
    }
    if (List->isHidden()) {
        showList();
        return;
    }
    if (HangShu() == 0)
        return;
    List->hide();
    emit XuanDingLe();
}

void TPinMuJianSuo::move(int step)
{
    if (List->isHidden() || HangShu() == 0)
        return;
    // Stops at both ends: in 10 rows, Down on row 9 gives 10 and is held at 9. With no current row
    // (-1), Down gives row 0.
    const int row = qBound(0, List->currentIndex().row() + step, HangShu() - 1);
    List->setCurrentIndex(m_proxy->index(row, List->currentIndex().column() < 0 ? 0 : List->currentIndex().column()));
}

// m_floating is a QPointer, so it is null if the window destroyed the list first, and the list is
// not deleted twice.
TPinMuJianSuo::~TPinMuJianSuo()
{
    // the list lives on the window while it floats; it goes with the field
    if (m_floating)
        delete m_floating.data();
}

void TPinMuJianSuo::showList()
{
    QWidget *host = window();
    // Done at showing time, when the field already has its window. setParent hides the list, so
    // show must follow; raise puts it above the window's other widgets.
    if (host != this && List->parentWidget() != host) {
        List->setParent(host);
        m_floating = List;
        host->installEventFilter(this);
    }
    placeList();
    List->show();
    List->raise();
}

// Under the field, as wide as the field and as tall as the window allows; above it when the room
// below is too small for a few rows.
void TPinMuJianSuo::placeList()
{
    QWidget *host = List->parentWidget();
    if (host == this)
        return;
    constexpr int kWanted = 260, kLeast = 140;
    const QPoint top = Edit->mapTo(host, QPoint(0, 0));
    const int below = host->height() - (top.y() + Edit->height()) - 4;
    const int above = top.y() - 4;
    // At least 360 wide, but cut at the window's right edge: a field 200 wide at x 900 in a window
    // of 1200 gets 300.
    const int width = qMin(qMax(this->width(), 360), host->width() - top.x());
    // With a window 600 high and a field 24 high at y 500, below is 72 and above 496, so the list
    // goes above with height 260. At y 100, below is 472 and it opens underneath.
    if (below >= qMin(kWanted, kLeast) || below >= above)
        List->setGeometry(top.x(), top.y() + Edit->height(), width, qMin(kWanted, qMax(below, 60)));
    else {
        const int h = qMin(kWanted, above);
        List->setGeometry(top.x(), top.y() - h, width, h);
    }
}

bool TPinMuJianSuo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == List->parentWidget() && watched != this) {
        if (event->type() == QEvent::Resize && List->isVisible())
            placeList();
        return QWidget::eventFilter(watched, event);
    }
    if (watched != Edit)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            move(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return true; // acted on when released; the window's default button stays out of it
    } else if (event->type() == QEvent::KeyRelease) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Holding Enter sends repeated releases; skipping them keeps one long press from opening
        // the list and taking a row at once.
        if (ke->isAutoRepeat())
            return false;
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (SaoMaMoShi())
                SaoMa(Edit->text());
            else
                XuanDing();
            return true;
        case Qt::Key_Escape:
            List->hide();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
            return true;
        default:
            return false; // the text change narrows the list (also for an input method's text)
        }
    }
    return QWidget::eventFilter(watched, event);
}
