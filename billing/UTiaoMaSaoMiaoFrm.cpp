/*
 * Runs the modal scan window on a private copy of the caller's lines. Enter in the scan box looks
 * the code up; a single hit goes straight to XuanZeHang, while several hits open Grid_XuanZe,
 * whose chosen row ends in the same method. Each change to m_list is followed by shuaXin, which
 * rebuilds the detail grid and the sums from it. Only the confirm button copies m_list back
 * through the reference m_pList.
 */
#include "UTiaoMaSaoMiaoFrm.h"

#include "core/UGridColumns.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/fb/DataSetModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QTableView *newGrid(QWidget *parent, const char *name)
{
    // Both grids select one whole row at a time and can't be edited, so a row number is all the
    // handlers need from them.
    auto *v = new QTableView(parent);
    v->setObjectName(QLatin1String(name));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setAlternatingRowColors(true);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 8);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

QLineEdit *readOnly(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    // Without focus these fields can't take the scanner's keystrokes away from the scan box.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// m_list starts as a copy while m_pList stays a reference, so the caller's list must outlive the
// dialog. The widgets have to exist before shuaXin fills them; -1 selects no row.
TTiaoMaSaoMiaoFrm::TTiaoMaSaoMiaoFrm(QWidget *Owner, const TmyUserSecurityData &usd, TSaoMiaoJieGuoList &pList)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd), m_pList(pList), m_list(pList)
{
    buildUi();
    shuaXin(-1);
    Edit_TiaoMaLuRu->setFocus();
}

bool TTiaoMaSaoMiaoFrm::SaoMiao(QWidget *owner, const TmyUserSecurityData &usd, TSaoMiaoJieGuoList &list)
{
    return execModalDialog<TTiaoMaSaoMiaoFrm>({}, owner, usd, list) == mrOk;
}

void TTiaoMaSaoMiaoFrm::buildUi()
{
    setWindowTitle(QStringLiteral("商品条码扫描"));
    resize(980, 600);
    auto *top = new QVBoxLayout(this);

    auto *title = new QLabel(QStringLiteral("商品条码扫描"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    top->addWidget(title);

    auto *scanRow = new QHBoxLayout;
    scanRow->addWidget(new QLabel(QStringLiteral("条码录入:"), this));
    Edit_TiaoMaLuRu = new QLineEdit(this);
    Edit_TiaoMaLuRu->setObjectName(QStringLiteral("Edit_TiaoMaLuRu"));
    Edit_TiaoMaLuRu->setPlaceholderText(QStringLiteral("扫描枪扫描后自动按回车键"));
    scanRow->addWidget(Edit_TiaoMaLuRu, 1);
    top->addLayout(scanRow);
    connect(Edit_TiaoMaLuRu, &QLineEdit::returnPressed, this, &TTiaoMaSaoMiaoFrm::Edit_TiaoMaLuRuEnter);

    // the items of a code several items share; shown only while the cashier has to choose
    Grid_XuanZe = newGrid(this, "Grid_XuanZe");
    m_xuanZe = new fb::DataSetModel(this);
    Grid_XuanZe->setModel(m_xuanZe);
    Grid_XuanZe->setMaximumHeight(160);
    Grid_XuanZe->setToolTip(QStringLiteral("这个条码对应多个项目,双击选择要录入的项目"));
    Grid_XuanZe->hide();
    top->addWidget(Grid_XuanZe);
    // a double click or Enter on a row; the list hides once an item is taken, so a double click
    // that also activates the row adds it only once
    const auto take = [this](const QModelIndex &i) {
        if (i.isValid() && !Grid_XuanZe->isHidden())
            XuanZeHang(i.row());
    };
    connect(Grid_XuanZe, &QTableView::doubleClicked, this, take);
    connect(Grid_XuanZe, &QTableView::activated, this, take);

    auto *box = new QGroupBox(QStringLiteral("已扫描录入明细:"), this);
    auto *boxLayout = new QVBoxLayout(box);
    Grid_MingXi = newGrid(box, "Grid_MingXi");
    m_mingXi = new QStandardItemModel(this);
    // The labels follow the order of the cells shuaXin appends, so a column added or moved here
    // must change there too.
    m_mingXi->setHorizontalHeaderLabels({QStringLiteral("基药"), QStringLiteral("医保"), QStringLiteral("大类别"),
                                         QStringLiteral("目录ID"), QStringLiteral("项目名称"), QStringLiteral("规格"),
                                         QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                                         QStringLiteral("小计")});
    Grid_MingXi->setModel(m_mingXi);
    TGridColumns::KeepFitted(Grid_MingXi);
    boxLayout->addWidget(Grid_MingXi);
    top->addWidget(box, 1);

    auto *sums = new QGridLayout;
    Edit_DangQian = readOnly(this, "Edit_DangQian");
    Edit_XiangShu = readOnly(this, "Edit_XiangShu");
    Edit_ShuLiang = readOnly(this, "Edit_ShuLiang");
    Edit_JinE = readOnly(this, "Edit_JinE");
    for (QLineEdit *e : {Edit_XiangShu, Edit_ShuLiang, Edit_JinE})
        e->setAlignment(Qt::AlignRight);
    sums->addWidget(new QLabel(QStringLiteral("当前扫描项目"), this), 0, 0);
    sums->addWidget(Edit_DangQian, 0, 1);
    sums->addWidget(new QLabel(QStringLiteral("已扫描项目"), this), 0, 2);
    sums->addWidget(Edit_XiangShu, 0, 3);
    sums->addWidget(new QLabel(QStringLiteral("合计数量"), this), 0, 4);
    sums->addWidget(Edit_ShuLiang, 0, 5);
    sums->addWidget(new QLabel(QStringLiteral("合计金额"), this), 0, 6);
    sums->addWidget(Edit_JinE, 0, 7);
    sums->setColumnStretch(1, 3);
    sums->setColumnStretch(3, 1);
    sums->setColumnStretch(5, 1);
    sums->setColumnStretch(7, 1);
    top->addLayout(sums);

    auto *buttons = new QHBoxLayout;
    Button_TiChu = new QPushButton(QStringLiteral("剔除项目"), this);
    Button_QueRen = new QPushButton(QStringLiteral("确认"), this);
    Button_FangQi = new QPushButton(QStringLiteral("放弃"), this);
    buttons->addWidget(Button_TiChu);
    buttons->addStretch(1);
    buttons->addWidget(Button_QueRen);
    buttons->addWidget(Button_FangQi);
    top->addLayout(buttons);
    // the scanner's Enter belongs to the scan box, never to a button
    for (QPushButton *b : {Button_TiChu, Button_QueRen, Button_FangQi}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(Button_TiChu, &QPushButton::clicked, this, &TTiaoMaSaoMiaoFrm::Button_TiChuClick);
    connect(Button_QueRen, &QPushButton::clicked, this, &TTiaoMaSaoMiaoFrm::Button_QueRenClick);
    // Closes without touching m_pList, which drops the work done on the copy.
    connect(Button_FangQi, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TTiaoMaSaoMiaoFrm::Edit_TiaoMaLuRuEnter()
{
    const QString code = Edit_TiaoMaLuRu->text().trimmed();
    if (code.isEmpty())
        return;
    fb::DataSet items;
    try {
        items = TTiaoMaSaoMiaoLieBiao::ChaTiaoMa(*MyDataModule(), code);
    } catch (const std::exception &e) {
        // The code stays in the box after a failed lookup, so pressing Enter again repeats it.
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    if (items.isEmpty()) {
        // Hides a choice left open by an earlier code, so its rows can't be taken after this scan.
        Grid_XuanZe->hide();
        Edit_TiaoMaLuRu->clear();
        TzqkFunPack::BaloonPopup(this, Edit_TiaoMaLuRu,
                                 QStringLiteral("扫描的条码 %1 系统没有配置这个条码,需要先配置品目对应条码才能扫描!").arg(code));
        return;
    }
    // The model takes over the rows even for a single hit, because XuanZeHang reads them from
    // there and not from items.
    m_xuanZe->setDataSet(std::move(items));
    if (m_xuanZe->rowCount() == 1) {
        XuanZeHang(0);
        return;
    }
    // several items carry this code: the cashier picks the one in hand
    const fb::DataSet &ds = m_xuanZe->dataSet();
    const QList<QPair<QString, QString>> shown{{"LB_3MDLB", QStringLiteral("大类别")}, {"MLSN", QStringLiteral("目录ID")},
                                               {"MC", QStringLiteral("名称")},       {"GG", QStringLiteral("规格")},
                                               {"DW", QStringLiteral("单位")},       {"DJ_SJ", QStringLiteral("单价")},
                                               {"SCDWDZ", QStringLiteral("生产单位地址")},
                                               {"JX", QStringLiteral("剂型")},       {"TIAOXINGMA", QStringLiteral("条码")}};
    // Hiding affects the view only: TianJia still finds fields such as DJ_JJ and YBLB in the
    // model's data set.
    for (int c = 0; c < ds.fieldCount(); ++c)
        Grid_XuanZe->setColumnHidden(c, true);
    for (int i = 0; i < shown.size(); ++i) {
        const int c = ds.fieldIndex(shown[i].first);
        m_xuanZe->setHeader(shown[i].first, shown[i].second);
        Grid_XuanZe->setColumnHidden(c, false);
        // moveSection counts in visual positions, which shift with every move, so the position is
        // looked up afresh each time. On a fresh header LB_3MDLB moves from 10 to 0, which pushes
        // MLSN from 1 to 2, and the next pass brings it back to 1.
        Grid_XuanZe->horizontalHeader()->moveSection(Grid_XuanZe->horizontalHeader()->visualIndex(c), i);
    }
    TGridColumns::Fit(Grid_XuanZe);
    Grid_XuanZe->show();
    Grid_XuanZe->selectRow(0);
    // With the first row selected and the focus here, the cashier can choose with the arrow keys
    // and Enter.
    Grid_XuanZe->setFocus();
}

// Common end of both scan paths: adds the row to m_list, then readies the box for the next scan.
void TTiaoMaSaoMiaoFrm::XuanZeHang(int row)
{
    const fb::DataSet &items = m_xuanZe->dataSet();
    if (row < 0 || row >= items.rowCount())
        return;
    int at = -1;
    try {
        // The special price lookup can throw, but TianJia appends only after it, so m_list is
        // unchanged on failure. An open choice list stays open for another try.
        at = m_list.TianJia(*MyDataModule(), items, row);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    Grid_XuanZe->hide();
    Edit_DangQian->setText(items.value(row, "MC").toString().trimmed());
    // TianJia's result selects the line just added or raised, which need not be the last one.
    shuaXin(at);
    Edit_TiaoMaLuRu->clear();
    Edit_TiaoMaLuRu->setFocus();
}

void TTiaoMaSaoMiaoFrm::Button_TiChuClick()
{
    // Grid rows and m_list share the same order, so the grid's row number serves directly as the
    // list index.
    const QModelIndex i = Grid_MingXi->currentIndex();
    if (m_list.Lines().isEmpty() || !i.isValid())
        return;
    const _TSaoMiaoJieGuoRec &l = m_list.Lines().at(i.row());
    const QString msg = QStringLiteral("确认剔除该扫描项目吗?\r\n名称: %1\r\n规格: %2\r\n单位: %3\r\n数量: %4\r\n小计: %5  元")
                            .arg(l.MC, l.GG, l.DW)
                            .arg(l.SL)
                            .arg(TTiaoMaSaoMiaoLieBiao::XiaoJi(l).toString(2), 6);
    if (TzqkFunPack::MessageBox_Confirm(msg) != TzqkFunPack::mrYes)
        return;
    // The reference l ends with this call; only the row number is used afterwards.
    m_list.ShanChu(i.row());
    // Selects the line that moved into the gap, or the new last one: removing row 2 of 0 to 2
    // selects 1, and removing the only line gives -1, no selection.
    shuaXin(qMin(i.row(), int(m_list.Lines().size()) - 1));
    Edit_TiaoMaLuRu->setFocus();
}

void TTiaoMaSaoMiaoFrm::Button_QueRenClick()
{
    // The list is written before the dialog closes, so it is complete when SaoMiao returns true.
    m_pList = m_list.Lines();
    SetModalResult(mrOk);
}

void TTiaoMaSaoMiaoFrm::shuaXin(int current)
{
    // removeRows keeps the column labels, which clear() would drop as well.
    m_mingXi->removeRows(0, m_mingXi->rowCount());
    auto cell = [](const QString &text, bool right = false) {
        auto *it = new QStandardItem(text);
        if (right)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return it;
    };
    // The price shown is the charged SJ_K2 with three decimals, and the subtotal is worked out
    // from the same price.
    for (const _TSaoMiaoJieGuoRec &l : m_list.Lines())
        m_mingXi->appendRow({cell(l.YPSFJY ? QStringLiteral("基药") : QString()), cell(l.YBLB), cell(l.LB_3MDLB),
                             cell(QString::number(l.MLSN), true), cell(l.MC), cell(l.GG), cell(l.DW),
                             cell(QString::number(l.SL), true), cell(l.SJ_K2.toString(3), true),
                             cell(TTiaoMaSaoMiaoLieBiao::XiaoJi(l).toString(2), true)});
    if (current >= 0 && current < m_mingXi->rowCount())
        Grid_MingXi->selectRow(current);
    // The first sum counts lines and the second adds their quantities: lines of 3 and 5 units show
    // 2 and 8.
    Edit_XiangShu->setText(QString::number(m_list.Lines().size()));
    Edit_ShuLiang->setText(QString::number(m_list.HeJiShuLiang()));
    // This comes from HeJiJinE's running total, so it can differ from the sum of the subtotals
    // shown in the grid.
    Edit_JinE->setText(m_list.HeJiJinE().toString(2));
}
