/*
 * Fills the two tabs of past orders and past logs, each a list above with the detail of its
 * current row below. Load reads both lists once and selects their first rows; that selection, like
 * any later click, fires currentRowChanged, which drives showPastOrder and showPastLog. The log
 * text comes out of the rows already read, while order lines are queried again for each selected
 * order with the user number kept by Load.
 */
#include "clinic/UJiWangZhenLiao.h"

#include "clinic/UMenZhenRiZhiNeiRong.h"
#include "clinic/UYiZhuShuXieChaXun.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/fb/DataSetModel.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shared set-up of the three read-only tables. Whole single rows are selected because the detail
// panes work from one current row, not from a cell.
QTableView *grid(QWidget *parent, fb::DataSetModel *model, const QString &name)
{
    auto *v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

// Shows only the listed fields, in that order, with their captions.
void columns(QTableView *view, fb::DataSetModel *model, const QList<QPair<QString, QString>> &shown)
{
    // Hides every column first, then reveals the wanted ones and moves each to the next visual
    // place. Example: if the first wanted field is model column 4, its section moves from visual
    // place 4 to 0 and the next one goes to 1; the model's own column order is untouched.
    const fb::DataSet &ds = model->dataSet();
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnHidden(c, true);
    int visual = 0;
    for (const auto &f : shown) {
        const int c = ds.fieldIndex(f.first);
        // A field the data set lacks is skipped without using up a visual place, so the following
        // columns close the gap.
        if (c < 0)
            continue;
        model->setHeader(f.first, f.second);
        view->setColumnHidden(c, false);
        view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(c), visual++);
    }
    view->resizeColumnsToContents();
}

} // namespace

TJiWangZhenLiaoPanel::TJiWangZhenLiaoPanel(QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    Tabs_JiWang = new QTabWidget(this);
    col->addWidget(Tabs_JiWang);

    auto *orders = new QSplitter(Qt::Vertical, Tabs_JiWang);
    m_pastOrders = new fb::DataSetModel(this);
    m_pastOrders->setDateTimeFormat(QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    Grid_PastOrders = grid(orders, m_pastOrders, QStringLiteral("Grid_PastOrders"));
    m_pastOrderLines = new fb::DataSetModel(this);
    m_pastOrderLines->setDecimals(QStringLiteral("DANJIA_K2"), 3);
    Grid_PastOrderLines = grid(orders, m_pastOrderLines, QStringLiteral("Grid_PastOrderLines"));
    Tabs_JiWang->addTab(orders, QStringLiteral("查既往处方医嘱"));

    auto *logs = new QSplitter(Qt::Vertical, Tabs_JiWang);
    m_pastLogs = new fb::DataSetModel(this);
    m_pastLogs->setDateTimeFormat(QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    Grid_PastLogs = grid(logs, m_pastLogs, QStringLiteral("Grid_PastLogs"));
    Memo_PastLog = new QPlainTextEdit(logs);
    Memo_PastLog->setObjectName(QStringLiteral("Memo_PastLog"));
    Memo_PastLog->setReadOnly(true);
    Tabs_JiWang->addTab(logs, QStringLiteral("查既往门诊日志"));

    // The selection model exists only once setModel has run inside grid(), and a later setModel
    // would bring a new one, so these connections rely on the models staying in place. Reloads
    // therefore go through setDataSet on the same model.
    connect(Grid_PastLogs->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TJiWangZhenLiaoPanel::showPastLog);
    connect(Grid_PastOrders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TJiWangZhenLiaoPanel::showPastOrder);
}

bool TJiWangZhenLiaoPanel::Load(qint64 bingrensn, qint64 usersn)
{
    if (m_loaded)
        return true;
    // Kept for showPastOrder, which runs long after this call and needs the same user number for
    // its query.
    m_usersn = usersn;
    try {
        const TYiZhuShuXieChaXun q{*MyDataModule(), usersn};
        m_pastOrders->setDataSet(q.JiWangYiZhu(bingrensn));
        m_pastLogs->setDataSet(q.JiWangRiZhi(bingrensn));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return false;
    }
    // Set only after both reads succeeded, so a failed call can be repeated and reads again, while
    // a patient with no past records still counts as loaded.
    m_loaded = true;
    columns(Grid_PastOrders, m_pastOrders,
            {{QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("开具时间")},
             {QStringLiteral("USERNAME"), QStringLiteral("医嘱者")},
             {QStringLiteral("LINCHUANGZHENDUAN"), QStringLiteral("临床诊断")},
             {QStringLiteral("YIZHUJILUSN"), QStringLiteral("医嘱单号")}});
    columns(Grid_PastLogs, m_pastLogs,
            {{QStringLiteral("LEI"), QStringLiteral("类")},
             {QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("就诊时间")},
             {QStringLiteral("SHUXIEZHE"), QStringLiteral("门诊医师")},
             {QStringLiteral("MENZHENZHENDUAN"), QStringLiteral("门诊诊断")},
             {QStringLiteral("MENZHENJILUSN"), QStringLiteral("门诊登记号")},
             {QStringLiteral("ICDBIANMA"), QStringLiteral("疾病ICD编码")}});
    // Selecting a row also makes it current, and that fills the detail pane below. It comes after
    // the columns are arranged; an empty list is left without a selection.
    if (m_pastLogs->rowCount() > 0)
        Grid_PastLogs->selectRow(0);
    if (m_pastOrders->rowCount() > 0)
        Grid_PastOrders->selectRow(0);
    return true;
}

void TJiWangZhenLiaoPanel::showPastLog()
{
    // Cleared first so that the previous log's text cannot remain. The row comes from the view and
    // indexes the data set directly, since no sorting or filtering proxy stands between them.
    Memo_PastLog->clear();
    Memo_PastLog->setPlainText(HuoQuMenZhenRiZhiNeiRong(m_pastLogs->dataSet(), Grid_PastLogs->currentIndex().row(),
                                                        TMenZhenRiZhiBianTi::JiWangRiZhi));
}

void TJiWangZhenLiaoPanel::showPastOrder()
{
    const int row = Grid_PastOrders->currentIndex().row();
    // With no current order the lines are emptied, otherwise those of the order selected before
    // would stay on view.
    if (row < 0) {
        m_pastOrderLines->setDataSet(fb::DataSet());
        return;
    }
    try {
        m_pastOrderLines->setDataSet(TYiZhuShuXieChaXun{*MyDataModule(), m_usersn}.JiWangYiZhuMingXi(
            m_pastOrders->dataSet().value(row, QStringLiteral("YIZHUJILUSN")).toLongLong()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    // Arranged after every load, because the field positions are looked up in the data set just
    // received.
    columns(Grid_PastOrderLines, m_pastOrderLines,
            {{QStringLiteral("MC"), QStringLiteral("名称")},
             {QStringLiteral("YONGLIANG"), QStringLiteral("用量")},
             {QStringLiteral("DW"), QStringLiteral("单位")},
             {QStringLiteral("GG"), QStringLiteral("规格")},
             {QStringLiteral("DANJIA_K2"), QStringLiteral("单价")},
             {QStringLiteral("PINDU"), QStringLiteral("频度")},
             {QStringLiteral("TIANSHU"), QStringLiteral("天(副)数")},
             {QStringLiteral("YONGFA"), QStringLiteral("用法")}});
}
