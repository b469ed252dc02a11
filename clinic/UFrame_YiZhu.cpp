/*
 * Shows the outpatient orders of one patient in an upper grid and the lines of the selected order
 * below it, and offers the commands on that order. AttachToData takes the user and patient and
 * calls ShuaXin, which loads the list and selects a row; a change of row runs showLines, which
 * loads the lines and binds the print-and-charge panel to the same order. Commands on an order
 * read it through currentRow, and those subject to rules also pass through allowed before they
 * act. A broadcast refresh message for the shown patient leads to ShuaXin too.
 */
#include "UFrame_YiZhu.h"
#include "UYiZhuShuXieFrm.h"

#include "core/UGloMessage.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "widgets/UCheckColumnModel.h"
#include "data/UMainDataModule.h"
#include "links/URenGongZhiNengHuiHuaFrm.h"
#include "printing/UFrame_PRN.h"
#include "printing/UYiZhuDanDaYinFrm.h"
#include "printing/UFrame_PRN_YiZhu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The column order matters: configureGrid shows as many leading columns as kOrderColumns has
// entries, here nine, and hides the rest. YIZHUZHESN and YONGYAOYIZHU therefore stand last. The
// LEFT JOINs keep orders that have no matching user or charge document, and the second sort key
// gives orders of the same time a fixed sequence.
const QString kOrdersSql = QStringLiteral(
    "SELECT A.SHIFOUDAIBAN, A.SHOUFEIBIAOZHI, C.YAOPINCAILIAOCHUKU, A.YIZHUSHIJIAN, B.USERNAME AS YIZHUZHE,"
    " A.YONGYAOLEIXING, A.YIZHUJILUSN, A.LINCHUANGZHENDUAN, A.ICDBIANMA, A.YIZHUZHESN, A.YONGYAOYIZHU"
    " FROM G_YIZHU_A1 A LEFT JOIN G_AE01_A1 B ON A.YIZHUZHESN = B.USERSN"
    " LEFT JOIN G_AE23_A1 C ON C.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO"
    " WHERE A.BINGRENSN = :BINGRENSN ORDER BY A.YIZHUSHIJIAN DESC, A.YIZHUJILUSN DESC");

// The first twelve columns are shown and the last five, from MINGXIJILUSN on, stay hidden. A new
// visible column has to go before MINGXIJILUSN, and at the same position into kLineColumns.
const QString kLinesSql = QStringLiteral(
    "SELECT FENLEI, SHIFOUZIBEI, MC, YONGLIANG, DW, GG, DANJIA_K2, PINDU, TIANSHU, YONGFA, CAOYAOPAOZHI,"
    " LINCHUANGYONGLIANG, MINGXIJILUSN, MLSN, YIZHUJILUSN, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN"
    " FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N ORDER BY FENLEI, FENZUDADANHAO, ZUNEIPAIXUHAO");

// Captions are assigned by field name, but visibility follows from the number of entries, so this
// list must name the leading columns of kOrdersSql without a gap.
const QList<QPair<QString, QString>> kOrderColumns{
    {QStringLiteral("SHIFOUDAIBAN"), QStringLiteral("待办")},
    {QStringLiteral("SHOUFEIBIAOZHI"), QStringLiteral("收费")},
    {QStringLiteral("YAOPINCAILIAOCHUKU"), QStringLiteral("出库")},
    {QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("医嘱时间")},
    {QStringLiteral("YIZHUZHE"), QStringLiteral("医嘱者")},
    {QStringLiteral("YONGYAOLEIXING"), QStringLiteral("处方类型")},
    {QStringLiteral("YIZHUJILUSN"), QStringLiteral("医嘱单号")},
    {QStringLiteral("LINCHUANGZHENDUAN"), QStringLiteral("临床诊断")},
    {QStringLiteral("ICDBIANMA"), QStringLiteral("疾病ICD编码")}};

// Must match the leading columns of kLinesSql in the same way as the list above matches its own
// query.
const QList<QPair<QString, QString>> kLineColumns{
    {QStringLiteral("FENLEI"), QStringLiteral("分类")},     {QStringLiteral("SHIFOUZIBEI"), QStringLiteral("自备")},
    {QStringLiteral("MC"), QStringLiteral("名称")},         {QStringLiteral("YONGLIANG"), QStringLiteral("用量")},
    {QStringLiteral("DW"), QStringLiteral("单位")},         {QStringLiteral("GG"), QStringLiteral("规格")},
    {QStringLiteral("DANJIA_K2"), QStringLiteral("单价")},  {QStringLiteral("PINDU"), QStringLiteral("频度")},
    {QStringLiteral("TIANSHU"), QStringLiteral("天(副)数")}, {QStringLiteral("YONGFA"), QStringLiteral("用法")},
    {QStringLiteral("CAOYAOPAOZHI"), QStringLiteral("炮制")}, {QStringLiteral("LINCHUANGYONGLIANG"), QStringLiteral("临床用量")}};

QTableView *makeGrid(QWidget *parent, TCheckColumnModel *model, const QString &name)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    // Makes the grid emit customContextMenuRequested, which the constructor connects to the
    // management menu; with the default policy that signal would not come.
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    g->setMinimumHeight(60);
    TGridColumns::KeepFitted(g);
    return g;
}

} // namespace

TFrame_YiZhu::TFrame_YiZhu(QWidget *parent) : TFrame_BingRen(parent)
{
    setObjectName(QStringLiteral("Frame_YiZhu"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    // the caption above the buttons: beside them the frame needs more than half the workbench
    col->addWidget(new QLabel(QStringLiteral("当前人员历次门诊处方医嘱:"), this));
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    Button_KaiYiZhu = new QPushButton(QStringLiteral("开处方医嘱"), this);
    Button_KaiYiZhu->setObjectName(QStringLiteral("Button_KaiYiZhu"));
    Button_YiZhuGuanLi = new QPushButton(QStringLiteral("处方医嘱管护"), this);
    Button_YiZhuGuanLi->setObjectName(QStringLiteral("Button_YiZhuGuanLi"));
    auto *refresh = new QPushButton(QStringLiteral("刷新"), this);
    refresh->setToolTip(QStringLiteral("点击刷新处方医嘱列表"));
    top->addWidget(Button_KaiYiZhu);
    top->addWidget(Button_YiZhuGuanLi);
    top->addWidget(refresh);
    col->addLayout(top);

    // Created hidden. showLines binds it to the selected order in advance, so showing it later
    // needs no further loading call here.
    Frame_YiZhuDaYinJiShouFei1 = new TFrame_YiZhuDaYinJiShouFei(this);
    Frame_YiZhuDaYinJiShouFei1->hide();
    col->addWidget(Frame_YiZhuDaYinJiShouFei1);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_model = new TCheckColumnModel(this);
    m_model->setDateTimeFormat(QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_lines = new TCheckColumnModel(this);
    StringGrid_YZ = makeGrid(split, m_model, QStringLiteral("StringGrid_YZ"));
    StringGrid_YZMX = makeGrid(split, m_lines, QStringLiteral("StringGrid_YZMX"));
    split->addWidget(StringGrid_YZ);
    split->addWidget(StringGrid_YZMX);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    col->addWidget(split, 1);

    PopupMenu_GuanHu = buildGuanHuMenu();
    PopupMenu_KaiYiZhu = new QMenu(this);
    PopupMenu_KaiYiZhu->addAction(QStringLiteral("直接新开处方医嘱"), this, &TFrame_YiZhu::XinKai);
    PopupMenu_KaiYiZhu->addAction(QStringLiteral("原价套用当前医嘱新开医嘱(已下架品目不套用)"), this,
                                  [this] { KeLong(true); });
    PopupMenu_KaiYiZhu->addAction(QStringLiteral("最新价套用当前医嘱新开医嘱(已下架品目不套用)"), this,
                                  [this] { KeLong(false); });
    // The panel is closed before the menu opens, so a command starts from the plain list view.
    connect(Button_KaiYiZhu, &QPushButton::clicked, this, [this] {
        DaYinJiShouFei(false);
        PopupMenu_KaiYiZhu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_KaiYiZhu));
    });
    connect(Button_YiZhuGuanLi, &QPushButton::clicked, this, [this] {
        DaYinJiShouFei(false);
        PopupMenu_GuanHu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_YiZhuGuanLi));
    });
    connect(refresh, &QPushButton::clicked, this, [this] { ShuaXin(); });
    // Both grids open the same menu, and its commands work on the order selected in the upper grid
    // even when the click was on a line in the lower one. The click position is relative to the
    // viewport, not to the grid with its header, hence the mapping through viewport().
    for (QTableView *g : {StringGrid_YZ, StringGrid_YZMX})
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint &p) { PopupMenu_GuanHu->popup(g->viewport()->mapToGlobal(p)); });
    // A double click toggles the print-and-charge panel for the selected order.
    connect(StringGrid_YZ, &QTableView::doubleClicked, this,
            [this] { DaYinJiShouFei(!Frame_YiZhuDaYinJiShouFei1->isVisible()); });

    // The lambda captures this, so the returned listener is kept for the destructor to
    // unsubscribe.
    m_ShuXinLieBiao_Listener =
        TMessageManager::DefaultManager().SubscribeToMessage<TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message>(
            [this](QObject *, const TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message &m) {
                // Messages about other patients are ignored. The order number in the message
                // becomes the row to select; a number of 0 or less keeps the present selection.
                if (!m_pd.aac001.isEmpty() && m.m_BingRenSN == m_pd.aac001.asInt64())
                    ShuaXin(m.m_YiZhuJiLuSN);
            });
}

TFrame_YiZhu::~TFrame_YiZhu()
{
    // Without this a later refresh message would call into a destroyed frame.
    TMessageManager::DefaultManager().Unsubscribe(m_ShuXinLieBiao_Listener);
}

QMenu *TFrame_YiZhu::buildGuanHuMenu()
{
    // One menu serves both the management button and the right click in the grids, so an action
    // added here appears in both places.
    auto *m = new QMenu(this);
    m->addAction(QStringLiteral("刷新处方医嘱列表"), this, [this] { ShuaXin(); });
    m->addSeparator();
    m->addAction(QStringLiteral("查看当前处方医嘱"), this, &TFrame_YiZhu::ChaKan);
    m->addAction(QStringLiteral("将当前处方医嘱推送待办"), this, &TFrame_YiZhu::TuiSongDaiBan);
    m->addAction(QStringLiteral("修改处方医嘱(仅未收费)"), this, &TFrame_YiZhu::XiuGai);
    m->addAction(QStringLiteral("删除处方医嘱(仅未收费)"), this, &TFrame_YiZhu::ShanChu);
    m->addSeparator();
    m->addAction(QStringLiteral("打印及收费"), this, [this] { DaYinJiShouFei(true); });
    m->addSeparator();
    m->addAction(QStringLiteral("将当前处方医嘱包含的草药收藏为我的中药验方"), this, &TFrame_YiZhu::ShouCangYanFang);
    m->addAction(QStringLiteral("将当前处方医嘱整单收藏为我医嘱"), this, &TFrame_YiZhu::ShouCangZhengDan);
    m->addSeparator();
    QMenu *ai = m->addMenu(QStringLiteral("人工智能(AI)助手"));
    ai->setObjectName(QStringLiteral("PopupMenu_AI"));
    // Combines two section flags, so the last two questions cover both kinds of medicine, while
    // the first is asked about Chinese herbs alone.
    const TChuFangDaYinNeiRong yaoPin = TChuFangDaYinNeiRong(eDaYinNeiRong_XiYaoChengYao) | eDaYinNeiRong_ZhongYao;
    const QList<std::tuple<QString, TChuFangDaYinNeiRong, QString>> questions{
        {QStringLiteral("征询这副中药的配伍禁忌"), TChuFangDaYinNeiRong(eDaYinNeiRong_ZhongYao),
         QStringLiteral("请问这副中药配伍需要注意什么配伍禁忌?")},
        {QStringLiteral("征询这副处方用药期间注意事项"), yaoPin, QStringLiteral("请问这副处方用药期间病人需注意什么?")},
        {QStringLiteral("征询这副处方用药不良反应"), yaoPin, QStringLiteral("请问这副处方用药期间注意什么不良反应?")}};
    // The init captures copy the section flags and the question into each action. The list is
    // local to this method, so references to its entries would dangle by the time an item is
    // clicked.
    for (const auto &[item, sections, question] : questions)
        ai->addAction(item, this, [this, s = sections, q = question] { AIWenTi(s, q); });
    return m;
}

// Collects the text of the requested sections of the selected order and hands it to the chat
// window with the diagnosis and the question. Without a user or a selected order it does nothing.
void TFrame_YiZhu::AIWenTi(TChuFangDaYinNeiRong sections, const QString &question)
{
    TYiZhuLieBiaoHang r;
    if (!m_pUSD || !currentRow(r))
        return;
    QString text;
    try {
        // The call requires an amount argument; its value is not used here.
        Decimal amount;
        text = TFrame_PRN_YiZhu::HuoQuYiZhuChuFangYaoPinNeiRong(m_pUSD, r.sn, false, sections, amount);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    if (text.trimmed().isEmpty()) // nothing of the kind asked about in this order
        return;
    // the chat window tells what happened; the result is not needed here
    TRenGongZhiNengHuiHuaFrm::TiWen_YiZhu(*m_pUSD, m_pd, question, r.zhenDuan, text);
}

// The base class must take the user and patient before ShuaXin, because the query reads m_pd. The
// selection left from the previous patient does no harm: if its number is not in the new list, the
// first row is selected.
void TFrame_YiZhu::AttachToData(TmyUserSecurityData &usd, const TPatientData &pd)
{
    DaYinJiShouFei(false);
    TFrame_BingRen::AttachToData(usd, pd);
    ShuaXin();
}

int TFrame_YiZhu::RowCount() const
{
    return m_model->rowCount();
}

int TFrame_YiZhu::LineCount() const
{
    return m_lines->rowCount();
}

// Searches the loaded list only and does not query. When the number is absent it returns false and
// leaves the selection as it was, which ShuaXin uses to fall back to the first row.
bool TFrame_YiZhu::SelectOrder(qint64 sn)
{
    const fb::DataSet &ds = m_model->dataSet();
    for (int i = 0; i < ds.rowCount(); ++i)
        if (ds.value(i, QStringLiteral("YIZHUJILUSN")).toLongLong() == sn) {
            // on the first column, so that the list does not scroll sideways past "待办"
            StringGrid_YZ->setCurrentIndex(m_model->index(i, 0));
            StringGrid_YZ->selectRow(i);
            return true;
        }
    return false;
}

// Returns -1 when no row is current. ShuaXin and DaYinJiShouFei both rely on a negative number
// meaning "no order".
qint64 TFrame_YiZhu::CurrentOrder() const
{
    TYiZhuLieBiaoHang r;
    return currentRow(r) ? r.sn : -1;
}

// Hides by position and captions by name. With nine entries in `shown` and eleven fields in the
// order query, columns 0 to 8 are visible and 9 and 10 hidden. The cast holds because makeGrid
// gives each grid a TCheckColumnModel.
void TFrame_YiZhu::configureGrid(QTableView *grid, const QList<QPair<QString, QString>> &shown)
{
    auto *model = static_cast<TCheckColumnModel *>(grid->model());
    const fb::DataSet &ds = model->dataSet();
    for (int c = 0; c < ds.fieldCount(); ++c)
        grid->setColumnHidden(c, c >= shown.size());
    for (const auto &f : shown)
        model->setHeader(f.first, f.second);
}

void TFrame_YiZhu::ShuaXin(qint64 selectSn)
{
    // The current number has to be read before the data set is replaced, since afterwards the row
    // index would point into the new rows.
    if (selectSn <= 0)
        selectSn = CurrentOrder();
    // Without a patient both grids are emptied, so no orders of an earlier patient remain in view.
    if (m_pd.aac001.isEmpty()) {
        m_model->setDataSet(fb::DataSet());
        m_lines->setDataSet(fb::DataSet());
        return;
    }
    try {
        m_model->setDataSet(
            MyDataModule()->Query(kOrdersSql, {{QStringLiteral("BINGRENSN"), m_pd.aac001.asInt64()}}));
    } catch (const std::exception &e) {
        // If the query throws, the model has not been touched yet and the previous list stays on
        // screen.
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    configureGrid(StringGrid_YZ, kOrderColumns);
    // This runs on each refresh. Without UniqueConnection the connections would pile up, and after
    // five refreshes one change of row would load the lines five times.
    connect(StringGrid_YZ->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrame_YiZhu::showLines, Qt::UniqueConnection);
    const fb::DataSet &ds = m_model->dataSet();
    // Falls back to the first row, the newest order because of the descending sort, when nothing
    // was selected or the wanted order is gone. For example, after order 12 is deleted,
    // SelectOrder(12) fails and the top row is taken.
    if (!(selectSn > 0 && SelectOrder(selectSn)) && ds.rowCount() > 0)
        SelectOrder(ds.value(0, QStringLiteral("YIZHUJILUSN")).toLongLong());
    // Called directly as well, because a refresh that ends on the same row, or on an empty list,
    // may cause no change signal, and the lines would then be out of date.
    showLines();
}

void TFrame_YiZhu::showLines()
{
    DaYinJiShouFei(false);
    // Passes no user and the number -1 before anything can fail, so that an early return below
    // does not leave the panel bound to the previously selected order.
    Frame_YiZhuDaYinJiShouFei1->AttachToData(nullptr, m_pd, -1);
    TYiZhuLieBiaoHang r;
    if (!currentRow(r)) {
        m_lines->setDataSet(fb::DataSet());
        return;
    }
    try {
        m_lines->setDataSet(MyDataModule()->Query(kLinesSql, {{QStringLiteral("N"), r.sn}}));
    } catch (const std::exception &e) {
        // Lines of another order must not stand under the one now selected, so a failed query
        // empties the lower grid.
        m_lines->setDataSet(fb::DataSet());
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    configureGrid(StringGrid_YZMX, kLineColumns);
    // ready for when the doctor asks for it
    Frame_YiZhuDaYinJiShouFei1->AttachToData(m_pUSD, m_pd, r.sn);
}

// Fills r from the loaded list, without a query, so its flags are as old as the last refresh. The
// range check covers both no selection (row -1) and an index beyond the present rows; r is
// untouched when it returns false.
bool TFrame_YiZhu::currentRow(TYiZhuLieBiaoHang &r) const
{
    const int row = StringGrid_YZ->currentIndex().row();
    const fb::DataSet &ds = m_model->dataSet();
    if (row < 0 || row >= ds.rowCount())
        return false;
    auto v = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)); };
    r.sn = v("YIZHUJILUSN").toLongLong();
    // A missing author becomes -1; a plain toLongLong would turn a null into 0, which could pass
    // for a user number.
    r.yiZhuZheSN = v("YIZHUZHESN").isValid() && !v("YIZHUZHESN").isNull() ? v("YIZHUZHESN").toLongLong() : -1;
    r.yiZhuZhe = v("YIZHUZHE").toString().trimmed();
    r.yiZhuShiJian = v("YIZHUSHIJIAN").toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    r.zhenDuan = v("LINCHUANGZHENDUAN").toString().trimmed();
    r.shouFei = v("SHOUFEIBIAOZHI").toBool();
    r.daiBan = v("SHIFOUDAIBAN").toBool();
    return true;
}

// Charged and pushed as they are now: a cashier or another workstation may have moved on.
bool TFrame_YiZhu::readFreshState(TYiZhuLieBiaoHang &r) const
{
    // Replaces only the two flags in r and keeps the other values from the list. It needs r.sn, so
    // currentRow must come first. Each failure shows its own message, so callers just return on
    // false.
    try {
        const fb::DataSet ds =
            MyDataModule()->Query(QStringLiteral("SELECT SHOUFEIBIAOZHI, SHIFOUDAIBAN FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"),
                                  {{QStringLiteral("N"), r.sn}});
        if (ds.rowCount() == 0) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("该门诊医嘱已不存在,请刷新处方医嘱列表!"));
            return false;
        }
        // Read by position: 0 and 1 follow the order of the two columns in the SELECT above.
        r.shouFei = ds.value(0, 0).toBool();
        r.daiBan = ds.value(0, 1).toBool();
        return true;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return false;
    }
}

// Puts the command to the rules together with whether a patient is present and the row, which may
// be null. A refusal with a reason is shown, one without stays silent. Since a missing user gives
// false, callers may dereference m_pUSD after a true result.
bool TFrame_YiZhu::allowed(TYiZhuMingLing mingling, const TYiZhuLieBiaoHang *row) const
{
    if (!m_pUSD)
        return false;
    const TYiZhuPanDing p = TYiZhuLieBiaoGuiZe(*m_pUSD).PanDing(mingling, !m_pd.aac001.isEmpty(), row);
    if (!p.yunXu && !p.juJue.isEmpty())
        TzqkFunPack::MessageBox_Error(p.juJue);
    return p.yunXu;
}

void TFrame_YiZhu::XinKai()
{
    // A new order needs no selected row, so the rules get null; the -1 passed to the writer below
    // stands for "no order yet".
    if (!allowed(TYiZhuMingLing::XinKai, nullptr))
        return;
    TYiZhuShuXieFrm::Open(nullptr, *m_pUSD, m_pd, -1, false);
}

// Copies the selected order under a new number, at the original prices if yuanJia is true and at
// the latest otherwise, then opens the copy for editing. A missing selection is passed on as null
// instead of returning at once, so that the rules can give their reason.
void TFrame_YiZhu::KeLong(bool yuanJia)
{
    TYiZhuLieBiaoHang r;
    const bool has = currentRow(r);
    if (!allowed(TYiZhuMingLing::KeLong, has ? &r : nullptr))
        return;
    TMyDataModule *dm = MyDataModule();
    qint64 sn = -1;
    QString why;
    try {
        sn = dm->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_MZYZ_SN"));
        // only a real new number and a copy that went through count as success
        if (sn >= 1 && !dm->MenZhenYiZhu_KeLong(*m_pUSD, r.sn, sn, m_pd.aac001.asInt64(), yuanJia)) {
            why = dm->LastErrorText();
            sn = -1;
        }
    } catch (const std::exception &e) {
        why = TMyDataModule::UserErrorText(e);
        sn = -1;
    }
    if (sn < 1) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("套用当前医嘱新开医嘱失败!") +
                                      (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + why));
        return;
    }
    // The list is refreshed first, with the copy selected, so that it already matches the order
    // the writer opens.
    ShuaXin(sn);
    TYiZhuShuXieFrm::Open(nullptr, *m_pUSD, m_pd, sn, false);
}

// Viewing asks no rules and reads no fresh state. The final true is what sets this call apart from
// the one in XiuGai.
void TFrame_YiZhu::ChaKan()
{
    TYiZhuLieBiaoHang r;
    if (!m_pUSD || m_pd.aac001.isEmpty() || !currentRow(r))
        return;
    TYiZhuShuXieFrm::Open(nullptr, *m_pUSD, m_pd, r.sn, true);
}

void TFrame_YiZhu::TuiSongDaiBan()
{
    TYiZhuLieBiaoHang r;
    // The sequence of tests matters: currentRow supplies the number, readFreshState updates the
    // flags by it, and only then do the rules judge them.
    if (!currentRow(r) || !m_pUSD || !readFreshState(r) || !allowed(TYiZhuMingLing::TuiSong, &r))
        return;
    if (TzqkFunPack::MessageBox_Confirm(TYiZhuLieBiaoGuiZe::TuiSongWenTi(r)) != TzqkFunPack::mrYes)
        return;
    // The flag is set first, and the to-do entry is added only when that succeeds. If someone else
    // pushed the order while the question was open, this returns false and no second entry is
    // made.
    if (MyDataModule()->MenZhenYiZhu_SheZhiDaiBanZhuangTai(*m_pUSD, r.sn)) {
        MyDataModule()->DaiBan_TuiSong(r.sn, m_pUSD->UserSN, m_pUSD->UserSN, QStringLiteral("门诊医嘱"),
                                       QStringLiteral("医嘱书写"), QString());
        ShuaXin(r.sn);
    } else {
        TzqkFunPack::MessageBox_Error(QStringLiteral("该门诊医嘱已推送待办,请不要重复推送!"));
    }
}

void TFrame_YiZhu::XiuGai()
{
    TYiZhuLieBiaoHang r;
    // As in TuiSongDaiBan, the rules must come last, so that an order charged since the last
    // refresh is judged by its present state.
    if (m_pd.aac001.isEmpty() || !currentRow(r) || !m_pUSD || !readFreshState(r) ||
        !allowed(TYiZhuMingLing::XiuGai, &r))
        return;
    TYiZhuShuXieFrm::Open(nullptr, *m_pUSD, m_pd, r.sn, false);
}

void TFrame_YiZhu::ShanChu()
{
    TYiZhuLieBiaoHang r;
    if (!currentRow(r) || !allowed(TYiZhuMingLing::ShanChu, &r))
        return;
    TzqkParam answer;
    // Cancelling here or at the confirmation below leaves the order alone. The remark is optional,
    // so an empty one goes through.
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(), QStringLiteral("输入删除备注信息(可选)"),
                                answer) != TzqkFunPack::mrOk)
        return;
    const QString remark = answer.val1.asString().trimmed();
    if (TzqkFunPack::MessageBox_Confirm(TYiZhuLieBiaoGuiZe::ShanChuWenTi(r)) != TzqkFunPack::mrYes)
        return;
    try {
        MyDataModule()->MenZhenYiZhu_ShanChu(*m_pUSD, r.sn, remark);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Runs after a failure too, so the list shows what the database really holds. After a
    // successful deletion the old number is no longer found and the first row is selected.
    ShuaXin();
}

// Hiding always works; showing needs a selected order and otherwise changes nothing.
void TFrame_YiZhu::DaYinJiShouFei(bool show)
{
    if (show && CurrentOrder() < 0)
        return;
    // isVisibleTo tells whether the panel itself is switched on even while this frame is hidden,
    // where isVisible would say false. So the signal is sent only on a real change from hidden to
    // shown, not on a repeated call.
    const bool was = Frame_YiZhuDaYinJiShouFei1->isVisibleTo(this);
    Frame_YiZhuDaYinJiShouFei1->setVisible(show);
    if (show && !was)
        emit DaYinJiShouFeiShown();
}

void TFrame_YiZhu::DaYinChuFang()
{
    // Works on the order that showLines last bound to the panel, whether or not the panel is
    // visible.
    Frame_YiZhuDaYinJiShouFei1->DaYinChuFang(false);
}

void TFrame_YiZhu::DaYinYiZhuDan(TYiZhuDanLeiXing kind, int right)
{
    Frame_YiZhuDaYinJiShouFei1->DaYinYiZhuDan(kind, right);
}

bool TFrame_YiZhu::askNameAndCategory(const QString &caption, const QStringList &prompts, const QString &emptyText,
                                      QString &name, QString &category) const
{
    // Starts as cancelled, so if the dialog closes without calling back, that counts as a cancel.
    // The callback writes to local variables by reference and therefore has to run before
    // InputQuery_Multi returns.
    int result = TzqkFunPack::mrCancel;
    TzqkFunPack::InputQuery_Multi(caption, prompts, {QString(), QString()},
                                  [&](int mr, const QStringList &values) {
                                      result = mr;
                                      // value() gives an empty string for a missing entry. A name
                                      // of blanks only is trimmed to empty and refused below,
                                      // while the category may stay empty.
                                      name = values.value(0).trimmed();
                                      category = values.value(1).trimmed();
                                  });
    if (result != TzqkFunPack::mrOk)
        return false;
    if (name.isEmpty()) {
        TzqkFunPack::MessageBox_Error(emptyText);
        return false;
    }
    return true;
}

// Saves the herbs of the order as a personal recipe in two steps: the recipe is created first
// because the import needs its number, then the herbs are copied into it. If none were copied, the
// recipe is deleted again.
void TFrame_YiZhu::ShouCangYanFang()
{
    TYiZhuLieBiaoHang r;
    QString name, category;
    if (!currentRow(r) || !m_pUSD ||
        !askNameAndCategory(QStringLiteral("输入验方名称和自动分类"),
                            {QStringLiteral("验方名称(必录)"), QStringLiteral("验方大类(可选)")},
                            QStringLiteral("必须输入验方的名称"), name, category))
        return;
    TMyDataModule *dm = MyDataModule();
    const qint64 sn = dm->YanFangChangYongYiZhu_YanFang_ZengJia(*m_pUSD, category, QString(), QString(), name,
                                                               TzqkFunPack::zqkGetHZPinYin(name), QString(), QString());
    if (sn < 1) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
        return;
    }
    // Only a result above 0 counts as success; an order without herbs gives no positive result and
    // goes on to the deletion below.
    if (dm->YanFangChangYongYiZhu_YanFang_DaoRuYiZhuCaoYao(*m_pUSD, sn, r.sn) > 0) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
        return;
    }
    // no herbs: the empty recipe made a moment ago goes again
    dm->YanFangChangYongYiZhu_YanFang_ShanChu(*m_pUSD, sn);
    TzqkFunPack::MessageBox_Error(QStringLiteral("你选择的医嘱处方不包含草药方剂，无法复制为验方方剂!"));
}

void TFrame_YiZhu::ShouCangZhengDan()
{
    TYiZhuLieBiaoHang r;
    QString name, category;
    if (!currentRow(r) || !m_pUSD ||
        !askNameAndCategory(QStringLiteral("输入收藏的整单医嘱名称和大类分类"),
                            {QStringLiteral("整单医嘱名称(必录)"), QStringLiteral("医嘱大类分类(可选)")},
                            QStringLiteral("必须输入收藏的整单医嘱名称"), name, category))
        return;
    // A single call stores the whole order under the given name, so unlike ShouCangYanFang there
    // is no half-made entry to remove when it returns less than 1.
    const qint64 sn = MyDataModule()->YanFangChangYongYiZhu_ZhengDanYiZhu_ZengJia(
        *m_pUSD, r.sn, name, category, QString(), QString(), TzqkFunPack::zqkGetHZPinYin(name));
    if (sn < 1)
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    else
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}
