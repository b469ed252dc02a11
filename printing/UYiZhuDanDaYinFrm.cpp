/*
 * Dialog that lists a patient's orders, shows the chosen order's lines as groups that can be
 * ticked and reordered, and prints them. A row change in the grid runs orderChanged, which loads
 * the lines into m_model and redraws the tree from it. The model holds the group order and ticks,
 * while the tree is only a view whose top-level positions equal the model's group indexes. Ticks
 * are therefore copied back before a move or a print. Printing takes the combined result from the
 * model and passes it to the print object of the model's category.
 */
#include "UYiZhuDanDaYinFrm.h"
#include "UFrame_PRN.h"
#include "UFrame_PRN_ShuYeDan.h"

#include "core/UGridColumns.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "widgets/UCheckColumnModel.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_ClinicalCommon.h"
#include "widgets/UFormParts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The left join keeps orders whose prescriber has no user row. NOT SHIFOUDAIBAN also drops rows
// where that column is null. YIZHUJILUSN settles the order of rows with equal times.
const QString kOrdersSql = QStringLiteral(
    "SELECT A.SHOUFEIBIAOZHI, A.YIZHUSHIJIAN, B.USERNAME, A.LINCHUANGZHENDUAN, A.YIZHUJILUSN, A.YONGYAOLEIXING,"
    " A.BINGRENSN, A.YIZHUZHESN, A.YONGYAOYIZHU, A.SHIFOUDAIBAN, A.JC_SHENQINGDAN_BINGSHIZHAIYAO"
    " FROM G_YIZHU_A1 A LEFT JOIN G_AE01_A1 B ON A.YIZHUZHESN = B.USERSN"
    " WHERE NOT A.SHIFOUDAIBAN AND A.BINGRENSN = :SQLBINGRENSN ORDER BY A.YIZHUSHIJIAN DESC, A.YIZHUJILUSN DESC");

// Must match the leading columns of kOrdersSql in the same sequence, because the constructor hides
// columns by position: the query gives 11 and 6 are listed here, so indexes 6 to 10 are hidden.
const QList<QPair<QString, QString>> kOrderColumns{{QStringLiteral("SHOUFEIBIAOZHI"), QStringLiteral("收费")},
                                                   {QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("开具时间")},
                                                   {QStringLiteral("USERNAME"), QStringLiteral("医嘱者")},
                                                   {QStringLiteral("LINCHUANGZHENDUAN"), QStringLiteral("临床诊断")},
                                                   {QStringLiteral("YIZHUJILUSN"), QStringLiteral("医嘱单号")},
                                                   {QStringLiteral("YONGYAOLEIXING"), QStringLiteral("处方类型")}};

} // namespace

TYiZhuDanDaYinFrm::TYiZhuDanDaYinFrm(TYiZhuDanLeiXing leiXing, QWidget *Owner, const TmyUserSecurityData &usd,
                                     const TPatientData &pd, qint64 chushijiluhao, bool bXianShiYiZhuLieBiao)
    : GLO_ChuangKou_DuiHuaKuang(Owner),
      m_model(leiXing, usd.XiTongGuiZeCanShuRec.GLO_DAYIN_DANWEI_KUOHAO_ZUO,
              usd.XiTongGuiZeCanShuRec.GLO_DAYIN_DANWEI_KUOHAO_YOU),
      m_pUSD(usd), m_CurrentPatientData(pd)
{
    setWindowTitle(m_model.BiaoTi());
    resize(1100, 640);
    auto *split = new QSplitter(Qt::Horizontal, this);

    m_orders = new TCheckColumnModel(this);
    m_orders->setDateTimeFormat(QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    Grid_YZ = new QTableView(split);
    Grid_YZ->setObjectName(QStringLiteral("Grid_YZ"));
    Grid_YZ->setModel(m_orders);
    Grid_YZ->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_YZ->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_YZ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_YZ->verticalHeader()->hide();
    TGridColumns::KeepFitted(Grid_YZ);

    auto *right = new QWidget(split);
    auto *col = new QVBoxLayout(right);
    auto *patient = new QLabel(right);
    patient->setObjectName(QStringLiteral("Label_BingRen"));
    patient->setWordWrap(true);
    // A missing birth date leaves the age blank instead of computing one from an empty value.
    if (!pd.aac001.isEmpty())
        patient->setText(QStringLiteral("姓名: %1   性别: %2   年龄: %3\n地址: %4\n既往病史: %5   过敏史: %6")
                             .arg(pd.aac003.asString().trimmed(), pd.xb.asString().trimmed(),
                                  pd.csrq.isEmpty() ? QString()
                                                    : TzqkFunPack::zqkConvertBirthdayToAge(pd.csrq.asDateTime().date()),
                                  pd.lxdz_txdz.asString().trimmed(), pd.PastIllness.asString().trimmed(),
                                  pd.AllergyDrug.asString().trimmed()));
    col->addWidget(patient);
    auto *form = new QFormLayout;
    Edit_KaiJuShiJian = readOnly(right, Qt::NoFocus);
    Edit_YiZhuZhe = readOnly(right, Qt::NoFocus);
    Edit_ZhenDuan = readOnly(right, Qt::NoFocus);
    form->addRow(QStringLiteral("开具时间:"), Edit_KaiJuShiJian);
    form->addRow(QStringLiteral("医嘱者:"), Edit_YiZhuZhe);
    form->addRow(QStringLiteral("临床诊断:"), Edit_ZhenDuan);
    col->addLayout(form);
    // Only this kind of order has the history summary, so the other methods test
    // Memo_BingShiZhaiYao before they use it.
    if (leiXing == TYiZhuDanLeiXing::JianChaJianYan) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("病史摘要:"), right));
        auto *link = new QPushButton(QStringLiteral("(提门诊日志)"), right);
        link->setObjectName(QStringLiteral("Label7"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        connect(link, &QPushButton::clicked, this, &TYiZhuDanDaYinFrm::TiMenZhenRiZhi);
        row->addWidget(link);
        row->addStretch(1);
        col->addLayout(row);
        Memo_BingShiZhaiYao = new QPlainTextEdit(right);
        Memo_BingShiZhaiYao->setObjectName(QStringLiteral("Memo_BingShiZhaiYao"));
        Memo_BingShiZhaiYao->setMaximumHeight(90);
        col->addWidget(Memo_BingShiZhaiYao);
    }
    col->addWidget(new QLabel(m_model.TiShi(), right));
    TreeView_FenZu = new QTreeWidget(right);
    TreeView_FenZu->setObjectName(QStringLiteral("TreeView_FenZu"));
    TreeView_FenZu->setHeaderHidden(true);
    col->addWidget(TreeView_FenZu, 1);
    auto *buttons = new QHBoxLayout;
    auto *print = new QPushButton(QStringLiteral("打印"), right);
    auto *design = new QPushButton(QStringLiteral("设计打印样式"), right);
    auto *quit = new QPushButton(QStringLiteral("退出"), right);
    buttons->addStretch(1);
    // With autoDefault off, pressing Enter in the dialog does not set off one of these three
    // buttons.
    for (QPushButton *b : {print, design, quit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    // Both panes are already children of the splitter; adding them in this order fixes the list at
    // index 0 and the details at index 1, which the stretch factors and setSizes rely on.
    split->addWidget(Grid_YZ);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(split);
    // The list is collapsed and disabled but still loaded, since its current row decides which
    // order is shown and printed.
    if (!bXianShiYiZhuLieBiao) {
        split->setSizes({0, 1});
        Grid_YZ->setEnabled(false);
    }

    PopupMenu_TiaoZhengZuShunXu = new QMenu(this);
    PopupMenu_TiaoZhengZuShunXu->addAction(QStringLiteral("本组向前移动打印顺序"), this,
                                           [this] { XiangQianYiDongDaYinShunXu(1); });
    PopupMenu_TiaoZhengZuShunXu->addAction(QStringLiteral("本组向后移动打印顺序"), this,
                                           [this] { XiangQianYiDongDaYinShunXu(-1); });
    // Only group nodes open the menu. Its actions work on the tree's current item, which the
    // double click has just set.
    connect(TreeView_FenZu, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && !item->parent())
            PopupMenu_TiaoZhengZuShunXu->popup(QCursor::pos());
    });
    // rebuildTree blocks this signal, so only changes made outside a rebuild arrive here.
    connect(TreeView_FenZu, &QTreeWidget::itemChanged, this, [this] { syncTicks(); });
    connect(print, &QPushButton::clicked, this, &TYiZhuDanDaYinFrm::Button_DaYinClick);
    connect(design, &QPushButton::clicked, this, &TYiZhuDanDaYinFrm::Button_DaYinSheJiClick);
    connect(quit, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });

    // Without a patient the window stays empty: no query runs and the row-change signal is never
    // connected.
    if (pd.aac001.isEmpty())
        return;
    try {
        m_orders->setDataSet(MyDataModule()->Query(kOrdersSql, {{QStringLiteral("SQLBINGRENSN"), pd.aac001.asInt64()}}));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    const fb::DataSet &ds = m_orders->dataSet();
    for (int c = 0; c < ds.fieldCount(); ++c)
        Grid_YZ->setColumnHidden(c, c >= kOrderColumns.size());
    for (const auto &c : kOrderColumns)
        m_orders->setHeader(c.first, c.second);
    // Connected after the data is set, so that loading the list does not itself start
    // orderChanged.
    connect(Grid_YZ->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TYiZhuDanDaYinFrm::orderChanged);
    // An initial order that is not in the list falls back to the first row, as sorted by time
    // descending.
    if (!SelectOrder(chushijiluhao) && ds.rowCount() > 0)
        SelectOrder(ds.value(0, QStringLiteral("YIZHUJILUSN")).toLongLong());
    // Covers the empty list too, where no row change is signalled and the fields and tree must
    // still be brought to their empty state.
    orderChanged();
}

// Gives -1 when no row is current, which Button_DaYinClick takes as nothing to print.
qint64 TYiZhuDanDaYinFrm::CurrentOrder() const
{
    const int row = Grid_YZ->currentIndex().row();
    const fb::DataSet &ds = m_orders->dataSet();
    return row >= 0 && row < ds.rowCount() ? ds.value(row, QStringLiteral("YIZHUJILUSN")).toLongLong() : -1;
}

// Making the row current triggers orderChanged once the signal is connected. If the number is not
// found, the current row stays as it was.
bool TYiZhuDanDaYinFrm::SelectOrder(qint64 sn)
{
    const fb::DataSet &ds = m_orders->dataSet();
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, QStringLiteral("YIZHUJILUSN")).toLongLong() == sn) {
            Grid_YZ->setCurrentIndex(m_orders->index(r, 1));
            return true;
        }
    return false;
}

// The model is emptied first, so with no valid row, or after a failed query, the tree does not go
// on showing groups of the previous order.
void TYiZhuDanDaYinFrm::orderChanged()
{
    const int row = Grid_YZ->currentIndex().row();
    const fb::DataSet &ds = m_orders->dataSet();
    m_model.QingKong();
    Edit_KaiJuShiJian->clear();
    Edit_YiZhuZhe->clear();
    Edit_ZhenDuan->clear();
    if (row < 0 || row >= ds.rowCount()) {
        rebuildTree();
        return;
    }
    Edit_KaiJuShiJian->setText(
        ds.value(row, QStringLiteral("YIZHUSHIJIAN")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    Edit_YiZhuZhe->setText(ds.value(row, QStringLiteral("USERNAME")).toString().trimmed());
    Edit_ZhenDuan->setText(ds.value(row, QStringLiteral("LINCHUANGZHENDUAN")).toString().trimmed());
    if (Memo_BingShiZhaiYao)
        Memo_BingShiZhaiYao->setPlainText(
            clinicalops::trimEnd(ds.value(row, QStringLiteral("JC_SHENQINGDAN_BINGSHIZHAIYAO")).toString()));
    try {
        m_model.SheZhiMingXi(MyDataModule()->Query(TYiZhuDanDaYinModel::MingXiSql(m_model.LeiXing()),
                                                   {{QStringLiteral("SQLYIZHUJILUSN"), CurrentOrder()}}));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    rebuildTree();
}

// Draws the tree from the model, one top-level node per group in model order. That position is the
// index syncTicks and YiDong work with, so no other top-level nodes may be added.
void TYiZhuDanDaYinFrm::rebuildTree(int selectIndex)
{
    // A node joins the tree before its check state is set, and setFlags already emits itemChanged.
    // Unblocked, syncTicks would read the new node as unticked and write that into the model
    // before gouXuan is read.
    const QSignalBlocker block(TreeView_FenZu);
    TreeView_FenZu->clear();
    const QList<TYiZhuDanFenZu> &groups = m_model.FenZu();
    for (int i = 0; i < groups.size(); ++i) {
        const TYiZhuDanFenZu &z = groups[i];
        auto *node = new QTreeWidgetItem(TreeView_FenZu, {m_model.ZuBiaoTi(z)});
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        node->setCheckState(0, z.gouXuan ? Qt::Checked : Qt::Unchecked);
        node->setData(0, Qt::UserRole, z.fenZu);
        for (const TYiZhuDanHang &h : z.hang) {
            auto *line = new QTreeWidgetItem(node, {m_model.HangWenBen(h)});
            line->setFlags(Qt::NoItemFlags); // lines are neither ticked nor moved
            line->setData(0, Qt::UserRole, h.mingXiSN);
        }
        node->setExpanded(true);
    }
    // Keeps a moved group current, so that it can be moved again at once; an index outside the
    // list selects nothing.
    if (selectIndex >= 0 && selectIndex < TreeView_FenZu->topLevelItemCount())
        TreeView_FenZu->setCurrentItem(TreeView_FenZu->topLevelItem(selectIndex));
}

// Copies the ticks of all groups by position, which holds only while tree and model have the same
// order.
void TYiZhuDanDaYinFrm::syncTicks()
{
    for (int i = 0; i < TreeView_FenZu->topLevelItemCount(); ++i)
        m_model.SheZhiGouXuan(i, TreeView_FenZu->topLevelItem(i)->checkState(0) == Qt::Checked);
}

// Does nothing without a current group. The menu passes 1 for forward and -1 for backward.
void TYiZhuDanDaYinFrm::XiangQianYiDongDaYinShunXu(int tag)
{
    QTreeWidgetItem *item = TreeView_FenZu->currentItem();
    if (!item || item->parent())
        return;
    // Ticks go to the model before the move, because rebuildTree redraws them from there.
    syncTicks();
    // A negative result means no move, and the tree is left alone; otherwise it is the group's new
    // index.
    const int moved = m_model.YiDong(TreeView_FenZu->indexOfTopLevelItem(item), tag);
    if (moved >= 0)
        rebuildTree(moved);
}

void TYiZhuDanDaYinFrm::Button_DaYinClick()
{
    const qint64 sn = CurrentOrder();
    if (sn < 0)
        return;
    // Must come before ZuHeDaYin, so that the printout is combined from the ticks on screen.
    syncTicks();
    QString summary;
    if (Memo_BingShiZhaiYao) {
        // The same trimmed text is saved to the order and later passed to the print.
        summary = clinicalops::trimEnd(Memo_BingShiZhaiYao->toPlainText());
        // a failed save does not stop the print, which carries the text as typed
        MyDataModule()->MenZhenYiZhu_GengXinJianChaHuaYan_BingShiZhaiYao(m_pUSD, sn, summary);
    }
    const TYiZhuDanDaYinModel::ZuHe z = m_model.ZuHeDaYin();
    // The print object has this window as its parent, yet the unique_ptr deletes it on leaving the
    // method; Qt then detaches it from the parent, so it is not deleted twice.
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, m_model.DaYinLeiBie()));
    if (!prn)
        return;
    prn->hide();
    QList<TValue> extras;
    switch (m_model.LeiXing()) {
    case TYiZhuDanLeiXing::ShuYe: {
        // The cast relies on DaYinLeiBie naming the infusion sheet's category whenever the model
        // is of kind ShuYe.
        auto *shuYe = static_cast<TFrame_PRN_ShuYeDan *>(prn.get());
        // Prepares the group table and so has to run before the first row is appended.
        shuYe->ChuShiHuaFenZu();
        for (const TShuYeFenZuHang &h : z.shuYeHang) {
            const int r = shuYe->FR_MT_B.appendRow();
            // Longer texts are cut, here to 500 characters and the usage below to 50: a group text
            // of 620 loses its last 120.
            shuYe->FR_MT_B.setValue(r, QStringLiteral("FenZuNeiRong"), h.neiRong.left(500));
            shuYe->FR_MT_B.setValue(r, QStringLiteral("FenZuShunXuHao"), h.shunXuHao);
            shuYe->FR_MT_B.setValue(r, QStringLiteral("FenZuYongFa"), h.yongFa.left(50));
            shuYe->FR_MT_B.setValue(r, QStringLiteral("FenZuTianShu"), h.tianShu);
        }
        extras = {TValue(z.wenBen)};
        break;
    }
    case TYiZhuDanLeiXing::ZhiLiao:
        // Positions are a contract with TFrame_PRN_YiZhuZhiLiaoDan::DaYinShuJu, which reads the
        // text from index 0 and the amount from index 1.
        extras = {TValue(z.wenBen), TValue(z.jinE)};
        break;
    case TYiZhuDanLeiXing::JianChaJianYan:
        // The summary comes first here, which moves the text to index 1 and the amount to index 2.
        extras = {TValue(summary), TValue(z.wenBen), TValue(z.jinE)};
        break;
    }
    prn->DaYinShuJu(&m_pUSD, sn, extras);
}

// Needs no selected order, since the category alone decides which print object opens its designer.
void TYiZhuDanDaYinFrm::Button_DaYinSheJiClick()
{
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, m_model.DaYinLeiBie()));
    if (!prn)
        return;
    prn->hide();
    prn->SheJiDaYinMuBan(&m_pUSD);
}

// Passes the patient in val1 and, when the chooser is confirmed, takes val5 and val8 back as two
// parts joined by a line break. They replace whatever was typed in the memo; this window saves the
// result only when Button_DaYinClick runs.
void TYiZhuDanDaYinFrm::TiMenZhenRiZhi()
{
    if (!Memo_BingShiZhaiYao || m_CurrentPatientData.aac001.isEmpty())
        return;
    TzqkParam ps;
    ps.val1 = m_CurrentPatientData.aac001;
    ps.val2 = TValue(qint64(-1));
    if (TMyDataModule::ShowMenZhenRiZhiXuanZeFrm(&m_pUSD, ps) == mrOk)
        Memo_BingShiZhaiYao->setPlainText(ps.val5.asString() + QStringLiteral("\r\n") + ps.val8.asString());
}
