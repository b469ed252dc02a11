/*
 * Runs one lookup tab from typed text to selected row. Building the tab queries nothing; DaKai and
 * SouSuo each wrap their query in a lambda and pass it to xianShi, which runs it, loads the result
 * into Model and arranges the columns of Grid. Listeners learn the current row through HangBianHua
 * and can then read that row from ShuJu.
 */
#include "UZhiShiBiaoYe.h"

#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UCheckColumnModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

TZhiShiBiaoYe::TZhiShiBiaoYe(QWidget *parent, TZhiShiBiaoChaXun chaXun, const QString &biaoTi,
                             const QVector<QPair<QString, QString>> &lie, const QString &tiShi, int zuiDaChangDu)
    : QWidget(parent), m_chaXun(std::move(chaXun)), m_lie(lie)
{
    auto *v = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    Label_BiaoTi = new QLabel(biaoTi, this);
    Edit_Query = new QLineEdit(this);
    Edit_Query->setPlaceholderText(tiShi);
    Edit_Query->setToolTip(tiShi);
    Edit_Query->setClearButtonEnabled(true);
    // With 0, the default, QLineEdit keeps its own length limit.
    if (zuiDaChangDu > 0)
        Edit_Query->setMaxLength(zuiDaChangDu);
    Edit_Query->setMinimumWidth(320);
    Edit_Query->installEventFilter(this);
    row->addWidget(Label_BiaoTi);
    row->addWidget(Edit_Query);
    row->addStretch();
    v->addLayout(row);
    Model = new TCheckColumnModel(this);
    Grid = new QTableView(this);
    Grid->setModel(Model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setDefaultSectionSize(24);
    TGridColumns::KeepFitted(Grid);
    v->addWidget(Grid, 1);
    // Must follow setModel, which gives the grid a new selection model; replacing the model later
    // would lose this connection.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { emit HangBianHua(cur.isValid() ? cur.row() : -1); });
}

bool TZhiShiBiaoYe::eventFilter(QObject *watched, QEvent *event)
{
    // only Enter searches: every other key just types
    if (watched == Edit_Query && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            SouSuo();
    }
    // The event is passed on even after a search, so the edit box still handles its keys.
    return QWidget::eventFilter(watched, event);
}

void TZhiShiBiaoYe::DaKai()
{
    // MyDataModule() is called inside the lambda, so an exception from it also lands in xianShi's
    // catch.
    xianShi([this] { return m_chaXun.kaiShi(*MyDataModule()); });
}

void TZhiShiBiaoYe::SouSuo()
{
    const QString typed = Edit_Query->text();
    xianShi([this, typed] { return m_chaXun.souSuo(*MyDataModule(), typed); });
}

const fb::DataSet &TZhiShiBiaoYe::ShuJu() const
{
    // Refers to Model's own data, so its contents change with the next list shown.
    return Model->dataSet();
}

int TZhiShiBiaoYe::DangQianHang() const
{
    const QModelIndex i = Grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TZhiShiBiaoYe::xianShi(const std::function<fb::DataSet()> &query)
{
    fb::DataSet ds;
    try {
        ds = query();
    } catch (const std::exception &e) {
        // the grid stays empty until the next search; the window goes on
        Model->setDataSet(fb::DataSet());
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        emit HangBianHua(-1);
        return;
    }
    Model->setDataSet(std::move(ds));
    // ds has been moved from, so the rows are read back from Model.
    const fb::DataSet &shown = Model->dataSet();
    for (int c = 0; c < shown.fieldCount(); ++c)
        Grid->setColumnHidden(c, true);
    for (int i = 0; i < m_lie.size(); ++i) {
        const int c = shown.fieldIndex(m_lie[i].first);
        if (c < 0)
            continue;
        Model->setHeader(m_lie[i].first, m_lie[i].second);
        Grid->setColumnHidden(c, false);
        // moveSection takes visual positions, hence the lookup. With fields A, B, C and m_lie C,
        // A: C moves from 2 to 0, giving C, A, B, and A already stands at 1.
        Grid->horizontalHeader()->moveSection(Grid->horizontalHeader()->visualIndex(c), i);
    }
    TGridColumns::Fit(Grid);
    // Without rows there is nothing to select, so -1 is sent by hand.
    if (shown.rowCount() > 0)
        Grid->selectRow(0);
    else
        emit HangBianHua(-1);
}
