/*
 * Window for scanning trace codes into one bill and issuing its stock. A bill number comes from
 * the constructor or the selection dialog, ZaiRuShouFeiDan loads it into m_dan, and Enter in the
 * scan field adds codes to its lines. The widgets are only a view: each change goes to m_dan
 * first, then showLines redraws the grid and selectRow or showCurrent refreshes the side panel.
 * Grid rows and m_dan.Hangs() share the same index. m_CurrentShouFeiDanJuHao is -1 while no bill
 * can be worked on, and the scan, split and issue handlers then do nothing.
 */
#include "UShouFeiDanSaoMaFaYaoFrm.h"

#include "UMenZhenShouFeiDanXuanZeDlg.h"
#include "core/UGloMessage.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "widgets/UFormParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Column order of the grid; the header labels in buildUi are listed in the same order, and cCount
// gives the number of columns, so a new column needs an entry in both places.
enum Col { cChaiLing, cMC, cGG, cYiSaoMa, cSL, cDW, cDJ, cXJ, cMLSN, cLB, cSCDWDZ, cFanKui, cCount };

QTableWidgetItem *cell(const QString &text, bool right = false)
{
    auto *i = new QTableWidgetItem(text);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}
} // namespace

TShouFeiDanSaoMaFaYaoFrm::TShouFeiDanSaoMaFaYaoFrm(QWidget *Owner, qint64 chushi_danjuhao,
                                                   const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("收费单扫追溯码发药出库"));
    // Closing deletes the window, so it has to be created with new and no pointer to it may be
    // used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    // The chooser is a replaceable callable; this default offers bills that were charged without
    // issue. Button1Click takes an empty callable or a result of 0 or less as no choice.
    XuanZeShouFeiDan = [this] {
        return TMenZhenShouFeiDanXuanZeDlg::XuanZe(this, &m_pUSD, ShouFeiText::JinShouFeiBuChuKu);
    };
    buildUi();
    // Draws the empty state first, so the fields have their no-bill texts even when no initial
    // number is given.
    showHeader();
    showLines();
    if (chushi_danjuhao > 0)
        ZaiRuShouFeiDan(chushi_danjuhao);
    Button1->setFocus();
}

TShouFeiDanSaoMaFaYaoFrm::~TShouFeiDanSaoMaFaYaoFrm() = default;

void TShouFeiDanSaoMaFaYaoFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *head = new QGroupBox(QStringLiteral("收费单"), this);
    auto *hf = new QFormLayout(head);
    Edit_DanJuMingXi_ShouFeiDanJuHao = readOnly(head);
    Edit_DanJuMingXi_ShouFeiShiJian = readOnly(head);
    Edit_DanJuMingXi_XM = readOnly(head);
    Edit_DanJuMingXi_GeRenYingFu = readOnly(head);
    Edit_DanJuMingXi_GeRenYingFu->setAlignment(Qt::AlignRight);
    Edit_DanJuMingXi_ShouFeiFangShi = readOnly(head);
    hf->addRow(QStringLiteral("收费单号"), Edit_DanJuMingXi_ShouFeiDanJuHao);
    hf->addRow(QStringLiteral("收费时间"), Edit_DanJuMingXi_ShouFeiShiJian);
    hf->addRow(QStringLiteral("病人姓名"), Edit_DanJuMingXi_XM);
    hf->addRow(QStringLiteral("个人应付"), Edit_DanJuMingXi_GeRenYingFu);
    hf->addRow(QStringLiteral("收费方式"), Edit_DanJuMingXi_ShouFeiFangShi);
    head->setFixedWidth(320);
    top->addWidget(head);
    auto *guide = new QLabel(TShouFeiDanSaoMaFaYaoDan::ZhiYinWenBen, this);
    guide->setWordWrap(true);
    // a wrapping label gives up its width to its neighbours; keep room for its lines
    guide->setMinimumWidth(420);
    top->addWidget(guide, 1);
    auto *buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("1.选择收费单(尚未出库)"), this);
    Button2 = new QPushButton(QStringLiteral("3.采集完毕发药出库"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button1, Button2, Button_Exit})
        buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons);
    root->addLayout(top);

    auto *body = new QHBoxLayout;
    StringGrid_DanJuMingXi = new QTableWidget(0, cCount, this);
    StringGrid_DanJuMingXi->setHorizontalHeaderLabels(
        {QStringLiteral("拆零"), QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("已扫码个数"),
         QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("小计"),
         QStringLiteral("目录ID"), QStringLiteral("大类别"), QStringLiteral("生产厂家"), QStringLiteral("库存反馈")});
    StringGrid_DanJuMingXi->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_DanJuMingXi->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid_DanJuMingXi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_DanJuMingXi->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(StringGrid_DanJuMingXi, 1);

    auto *scan = new QGroupBox(QStringLiteral("当前采集追溯码出库品目"), this);
    scan->setFixedWidth(360);
    auto *sv = new QVBoxLayout(scan);
    auto *sf = new QFormLayout;
    Edit_MC = readOnly(scan);
    Edit_GG = readOnly(scan);
    Edit_DW = readOnly(scan);
    Edit_SCDWDZ = readOnly(scan);
    Edit_SL = readOnly(scan);
    Edit_ZHUISUMA_SL = readOnly(scan);
    sf->addRow(QStringLiteral("名称"), Edit_MC);
    sf->addRow(QStringLiteral("规格"), Edit_GG);
    sf->addRow(QStringLiteral("单位"), Edit_DW);
    sf->addRow(QStringLiteral("生产单位地址"), Edit_SCDWDZ);
    sf->addRow(QStringLiteral("数量"), Edit_SL);
    sf->addRow(QStringLiteral("追溯码扫码个数"), Edit_ZHUISUMA_SL);
    sv->addLayout(sf);
    CheckBox_ChaiLing = new QCheckBox(QStringLiteral("追溯码拆零"), scan);
    sv->addWidget(CheckBox_ChaiLing);
    sv->addWidget(new QLabel(QStringLiteral("2.扫码采集区"), scan));
    Edit_SaoMaQu = new QLineEdit(scan);
    Edit_SaoMaQu->setPlaceholderText(QStringLiteral("扫码采集区..."));
    Edit_SaoMaQu->setClearButtonEnabled(true);
    Edit_SaoMaQu->setMaxLength(200);
    // Enter is caught in eventFilter, which runs before the line edit handles the key itself.
    Edit_SaoMaQu->installEventFilter(this);
    sv->addWidget(Edit_SaoMaQu);
    auto *warn = new QLabel(QStringLiteral("切勿将商品条码当作追溯码扫描"), scan);
    warn->setStyleSheet(QStringLiteral("font-weight: bold; color: #c00000;"));
    sv->addWidget(warn);
    Label_ZhuiSuMa_WeiCaiJiTiShi = new QLabel(QStringLiteral("(该追溯码未作入库采集)"), scan);
    Label_ZhuiSuMa_WeiCaiJiTiShi->hide();
    sv->addWidget(Label_ZhuiSuMa_WeiCaiJiTiShi);
    ListBox_ZhuiSuMaLieBiao = new QListWidget(scan);
    sv->addWidget(ListBox_ZhuiSuMaLieBiao, 1);
    body->addWidget(scan);
    root->addLayout(body, 1);

    connect(Button1, &QPushButton::clicked, this, &TShouFeiDanSaoMaFaYaoFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TShouFeiDanSaoMaFaYaoFrm::Button2Click);
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    // Covers selection by mouse and keyboard. Redraws in showLines block this signal, so code that
    // redraws must refresh the panel itself.
    connect(StringGrid_DanJuMingXi, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
    connect(StringGrid_DanJuMingXi, &QTableWidget::cellDoubleClicked, this,
            &TShouFeiDanSaoMaFaYaoFrm::StringGrid_DanJuMingXiCellDblClick);
    connect(ListBox_ZhuiSuMaLieBiao, &QListWidget::itemDoubleClicked, this,
            &TShouFeiDanSaoMaFaYaoFrm::ListBox_ZhuiSuMaLieBiaoDblClick);
    // Uses clicked, not toggled: showCurrent calls setChecked on this box, and toggled would then
    // fire and write back into the bill on a mere row change.
    connect(CheckBox_ChaiLing, &QCheckBox::clicked, this, [this](bool on) {
        const int row = currentRow();
        m_dan.SheChaiLing(row, on);
        showLines();
        selectRow(row);
    });
}

bool TShouFeiDanSaoMaFaYaoFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit_SaoMaQu && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit_SaoMaQuEnter();
            // Returning true consumes the key, so Enter ends the scan here and is not passed on to
            // the line edit.
            return true;
        }
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

int TShouFeiDanSaoMaFaYaoFrm::currentRow() const
{
    // Checks against the bill and not the grid, because the grid can still hold old rows between a
    // change of m_dan and the next showLines. Callers may index Hangs() with any result other than
    // -1.
    const int row = StringGrid_DanJuMingXi->currentRow();
    return row >= 0 && row < m_dan.Hangs().size() ? row : -1;
}

void TShouFeiDanSaoMaFaYaoFrm::selectRow(int row)
{
    // Row -1 leaves the grid's current cell alone and only refreshes the panel.
    if (row >= 0 && row < StringGrid_DanJuMingXi->rowCount())
        StringGrid_DanJuMingXi->setCurrentCell(row, cMC);
    // Called directly because setCurrentCell emits nothing when the cell is already current, as
    // after adding a code to the selected line; the count and code list would otherwise stay old.
    showCurrent();
}

void TShouFeiDanSaoMaFaYaoFrm::showHeader()
{
    const TShouFeiDanSaoMaFaYaoDan::Tou &t = m_dan.TouXinXi();
    // Without a bill the number field shows -1, the time a colon and the amount 0.0.
    const bool loaded = t.SHOUFEIDANJUHAO > 0;
    Edit_DanJuMingXi_ShouFeiDanJuHao->setText(QString::number(t.SHOUFEIDANJUHAO));
    Edit_DanJuMingXi_ShouFeiShiJian->setText(loaded ? t.SHOUFEISHIJIAN.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                                    : QStringLiteral(":"));
    Edit_DanJuMingXi_XM->setText(t.XM);
    Edit_DanJuMingXi_GeRenYingFu->setText(loaded ? t.XJ_A2K2.toString(2) : QStringLiteral("0.0"));
    Edit_DanJuMingXi_ShouFeiFangShi->setText(t.SHOUFEIFANGSHI);
}

void TShouFeiDanSaoMaFaYaoFrm::showLines()
{
    const QList<TShouFeiDanSaoMaFaYaoDan::Hang> &hangs = m_dan.Hangs();
    // Shrinking the row count can move the current cell and would run showCurrent in the middle of
    // the rebuild. The blocker lasts to the end of the method.
    QSignalBlocker block(StringGrid_DanJuMingXi);
    StringGrid_DanJuMingXi->setRowCount(int(hangs.size()));
    for (int r = 0; r < hangs.size(); ++r) {
        const TShouFeiDanSaoMaFaYaoDan::Hang &h = hangs.at(r);
        auto *split = cell(QString());
        // Without the user-checkable flag a click cannot flip the box in the cell alone; the state
        // still shows, and it changes only through m_dan by the side check box or a double click.
        split->setFlags(split->flags() & ~Qt::ItemIsUserCheckable);
        split->setCheckState(h.SHIFOUCHAILING ? Qt::Checked : Qt::Unchecked);
        StringGrid_DanJuMingXi->setItem(r, cChaiLing, split);
        StringGrid_DanJuMingXi->setItem(r, cMC, cell(h.MC));
        StringGrid_DanJuMingXi->setItem(r, cGG, cell(h.GG));
        StringGrid_DanJuMingXi->setItem(r, cYiSaoMa, cell(QString::number(h.ZHUISUMA.size()), true));
        StringGrid_DanJuMingXi->setItem(r, cSL, cell(QString::number(h.SL), true));
        StringGrid_DanJuMingXi->setItem(r, cDW, cell(h.DW));
        StringGrid_DanJuMingXi->setItem(r, cDJ, cell(h.DJ_K2.toString(2), true));
        StringGrid_DanJuMingXi->setItem(r, cXJ, cell(h.XJJE.toString(2), true));
        StringGrid_DanJuMingXi->setItem(r, cMLSN, cell(QString::number(h.MLSN), true));
        StringGrid_DanJuMingXi->setItem(r, cLB, cell(h.LB_3MDLB));
        StringGrid_DanJuMingXi->setItem(r, cSCDWDZ, cell(h.SCDWDZ));
        StringGrid_DanJuMingXi->setItem(r, cFanKui, cell(h.RE_CHUKUSHIBAIYUANYIN));
    }
    StringGrid_DanJuMingXi->resizeColumnsToContents();
}

void TShouFeiDanSaoMaFaYaoFrm::showCurrent()
{
    const int row = currentRow();
    ListBox_ZhuiSuMaLieBiao->clear();
    // Reached with an empty bill or no selected line; the panel is emptied so that it does not
    // show a line that is gone.
    if (row < 0) {
        for (QLineEdit *e : {Edit_MC, Edit_GG, Edit_DW, Edit_SCDWDZ, Edit_SL, Edit_ZHUISUMA_SL})
            e->clear();
        CheckBox_ChaiLing->setChecked(false);
        return;
    }
    const TShouFeiDanSaoMaFaYaoDan::Hang &h = m_dan.Hangs().at(row);
    Edit_MC->setText(h.MC);
    Edit_GG->setText(h.GG);
    Edit_DW->setText(h.DW);
    Edit_SCDWDZ->setText(h.SCDWDZ);
    Edit_SL->setText(QString::number(h.SL));
    Edit_ZHUISUMA_SL->setText(QString::number(h.ZHUISUMA.size()));
    CheckBox_ChaiLing->setChecked(h.SHIFOUCHAILING);
    for (const QString &code : h.ZHUISUMA) {
        auto *item = new QListWidgetItem(code + QStringLiteral("  双击删除"), ListBox_ZhuiSuMaLieBiao);
        // The visible text carries the delete hint, so the bare code is kept in UserRole; deletion
        // needs it, as ShanChu compares the whole string.
        item->setData(Qt::UserRole, code);
    }
}

void TShouFeiDanSaoMaFaYaoFrm::flashName()
{
    // shows which line took the code
    Edit_MC->setStyleSheet(QStringLiteral("background: #ffd700; font-weight: bold;"));
    // Edit_MC is the timer's context object, so the reset is dropped if the window is closed
    // within the 400 ms.
    QTimer::singleShot(400, Edit_MC, [e = Edit_MC] { e->setStyleSheet(QString()); });
}

void TShouFeiDanSaoMaFaYaoFrm::Button1Click()
{
    const qint64 djh = XuanZeShouFeiDan ? XuanZeShouFeiDan() : -1;
    // A cancelled choice keeps the present bill and its scanned codes.
    if (djh <= 0)
        return;
    ZaiRuShouFeiDan(djh);
    Edit_SaoMaQu->clear();
    Edit_SaoMaQu->setFocus();
}

void TShouFeiDanSaoMaFaYaoFrm::ZaiRuShouFeiDan(qint64 djh)
{
    QString refusal;
    // A database exception becomes a refusal text and takes the same path as a refused bill.
    try {
        refusal = m_dan.ZaiRu(*MyDataModule(), djh);
    } catch (const std::exception &e) {
        refusal = dataaccess::userErrorText(e);
    }
    if (!m_dan.YouShouFeiDan())
        m_dan.QingKong(); // a refused bill leaves no bill loaded, not the previous one
    // Set only when lines were really loaded. A bill without lines gives no refusal text, yet
    // still ends here with -1.
    m_CurrentShouFeiDanJuHao = m_dan.YouShouFeiDan() ? djh : -1;
    showHeader();
    showLines();
    selectRow(m_dan.Hangs().isEmpty() ? -1 : 0);
    // The message comes last, so the window behind it already shows the new state.
    if (!refusal.isEmpty())
        TzqkFunPack::MessageBox_Error(refusal);
}

void TShouFeiDanSaoMaFaYaoFrm::Edit_SaoMaQuEnter()
{
    if (m_CurrentShouFeiDanJuHao <= 0 || m_dan.Hangs().isEmpty())
        return;
    // The selected line must accept scans before the code is even looked up, including when the
    // lookup would then move to another line.
    int row = currentRow();
    QString refusal = m_dan.KeSaoMa(row);
    if (!refusal.isEmpty())
        return TzqkFunPack::MessageBox_Error(refusal);
    const QString code = Edit_SaoMaQu->text().trimmed();
    if (code.isEmpty())
        return;
    std::optional<qint64> item;
    // A failed lookup ends the scan before anything changes, and the code stays in the field for
    // another try.
    try {
        item = TShouFeiDanSaoMaFaYaoDan::CaiJiPinMu(*MyDataModule(), code);
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // The hint is shown whenever the lookup yields no single item; the scan goes on with the
    // selected line.
    Label_ZhuiSuMa_WeiCaiJiTiShi->setVisible(!item);
    // A captured code finds its own line: with row 0 selected and a code captured for the item on
    // row 2, the code goes to row 2. If the item is not on the bill, the selected row stays the
    // target.
    if (item && m_dan.DiYiHang(*item) >= 0) {
        row = m_dan.DiYiHang(*item);
        selectRow(row);
    }
    // The target row may have changed since KeSaoMa was asked, so TianJia checks it again along
    // with duplicates and the quantity limit.
    refusal = m_dan.TianJia(row, code);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        // Selecting the rejected text lets the next scan overwrite it instead of being appended.
        Edit_SaoMaQu->selectAll();
        Edit_SaoMaQu->setFocus();
        return;
    }
    showLines();
    selectRow(row);
    Edit_SaoMaQu->clear();
    Edit_SaoMaQu->setFocus();
    // Runs after selectRow, so the highlighted name is that of the line which took the code.
    flashName();
}

void TShouFeiDanSaoMaFaYaoFrm::ListBox_ZhuiSuMaLieBiaoDblClick()
{
    const int row = currentRow();
    QListWidgetItem *item = ListBox_ZhuiSuMaLieBiao->currentItem();
    // The row is needed as well as the item, because ShanChu removes the code from that line only.
    if (row < 0 || !item)
        return;
    const QString code = item->data(Qt::UserRole).toString();
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认删除品目 %1 的追溯码 %2 吗?")
                                            .arg(m_dan.Hangs().at(row).MC, code)) != TzqkFunPack::mrYes)
        return;
    m_dan.ShanChu(row, code);
    showLines();
    selectRow(row);
    Edit_SaoMaQu->clear();
    Edit_SaoMaQu->setFocus();
}

void TShouFeiDanSaoMaFaYaoFrm::StringGrid_DanJuMingXiCellDblClick()
{
    // The row is saved before the redraw and selected again afterwards, which also brings the side
    // check box in step with the toggled value.
    const int row = currentRow();
    if (m_CurrentShouFeiDanJuHao <= 0 || row < 0)
        return;
    m_dan.QieHuanChaiLing(row);
    showLines();
    selectRow(row);
}

void TShouFeiDanSaoMaFaYaoFrm::Button2Click()
{
    if (m_CurrentShouFeiDanJuHao <= 0 || m_dan.Hangs().isEmpty())
        return;
    // Only stock lines without a single code are listed. A line of quantity 5 with 2 codes is not,
    // so it raises no question here.
    const QString unscanned = m_dan.WeiSaoMaQingDan();
    if (!unscanned.isEmpty() &&
        TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("这张收费单以下药材项目未扫追溯码,确认继续发药出库吗?\r\n\r\n%1").arg(unscanned)) !=
            TzqkFunPack::mrYes)
        return;
    const int row = currentRow();
    SaoMaFaYao::JieGuo r;
    // Codes are passed by charge line, while the feedback returns by item; SheFanKui maps it back
    // to the first line of each item.
    if (!ShouFeiDan_SaoMaFaYao(*MyDataModule(), m_pUSD, m_CurrentShouFeiDanJuHao, m_dan.SaoMaQingDan(), r)) {
        // the bill stays loaded with its codes, so the pharmacist can retry
        m_dan.SheFanKui(r.kuCunFanKui);
        showLines();
        selectRow(row);
        // The general issue-failure text is shown as information, since the details stand in the
        // feedback column; any other failure or text appears as an error.
        if (r.shiBai == SaoMaFaYao::ShiBai::ChuKuShiBai && r.cuoWu == SaoMaFaYao::ChuKuShiBaiWenBen)
            TzqkFunPack::MessageBox_Information(r.cuoWu);
        else
            TzqkFunPack::MessageBox_Error(r.cuoWu);
        return;
    }
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    // the header keeps showing the dispensed bill until the next one is loaded
    m_dan.QingKong();
    // Resetting the number along with the bill makes a second click on the issue button return at
    // once.
    m_CurrentShouFeiDanJuHao = -1;
    showLines();
    // Needed because showLines blocks the grid's signals; with no lines left this empties the
    // panel and its code list.
    showCurrent();
}
