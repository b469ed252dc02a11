/*
 * Runs the window in which a price-change document is put together, stored and printed. Picking an
 * item in the search box fills the read-only fields, registering moves it with its new price into
 * `m_doc`, and the grid is redrawn from there. Storing gives `m_doc` its document number, and from
 * then on the same test on `m_doc` blocks registering, removing and a second save, while it opens
 * the way to printing.
 */
#include "UWuPinShouJiaTiaoZhengFrm.h"

#include "UKuCunDanJuDaYin.h"
#include "UPinMuJianSuo.h"
#include "UTeJiaPinMuGuanHu.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UFormParts.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Field names with their captions for the item search box. The names MLSN, LB_3MDLB, MC, GG, DW,
// SCDWDZ and DJ_SJ are also read back through ZhiDuan when an item is shown or registered, so a
// renamed field has to change there too.
const QVector<QPair<QString, QString>> kPinMu = {
    {"LB_3MDLB", "大类"},   {"MLSN", "目录ID"},   {"MC", "项目名称"},     {"JX", "剂型"},   {"GG", "规格"},
    {"KCSL", "库存量"},     {"DW", "单位"},       {"DJ_JJ", "最近进价"},  {"DJ_SJ", "当前售价"},
    {"YBLB", "医保类别"},   {"SCDWDZ", "生产单位地址"}, {"YPSFJY", "基药"}, {"YPSFCFY", "处方药"}};

} // namespace

TWuPinShouJiaTiaoZhengFrm::TWuPinShouJiaTiaoZhengFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("品目售价调整"));
    // Closing destroys the window and with it `m_doc`, which is why closeEvent asks before unsaved
    // lines are lost.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // Needs buildUi to have run, since JianSuo is null before it.
    JianSuo->Edit->setFocus();
}

void TWuPinShouJiaTiaoZhengFrm::buildUi()
{
    auto *root = new QHBoxLayout(this);
    auto *entry = new QGroupBox(QStringLiteral("调价登记"), this);
    auto *ev = new QVBoxLayout(entry);
    ev->addWidget(new QLabel(QStringLiteral("检索品目"), entry));
    // The items are passed as a function and not as a list, so the search box does the loading.
    JianSuo = new TPinMuJianSuo(entry, [] { return TTeJiaPinMuGuanHu::PinMu(*MyDataModule()); }, kPinMu);
    ev->addWidget(JianSuo);
    auto *form = new QFormLayout;
    Edit_MC = readOnly(entry);
    Edit_GG = readOnly(entry);
    Edit_DW = readOnly(entry);
    Edit_SCDWDZ = readOnly(entry);
    Edit_YuanJia = readOnly(entry);
    Edit_XinJia = new QLineEdit(entry);
    Edit_XinJia->setAlignment(Qt::AlignRight);
    Edit_HangBeiZhu = new QLineEdit(entry);
    Edit_HangBeiZhu->setPlaceholderText(QStringLiteral("选填"));
    Edit_HangBeiZhu->setMaxLength(100);
    form->addRow(QStringLiteral("已选调价品目名称"), Edit_MC);
    form->addRow(QStringLiteral("规格"), Edit_GG);
    form->addRow(QStringLiteral("单位"), Edit_DW);
    form->addRow(QStringLiteral("生产单位"), Edit_SCDWDZ);
    form->addRow(QStringLiteral("原售价"), Edit_YuanJia);
    form->addRow(QStringLiteral("调整后售价"), Edit_XinJia);
    form->addRow(QStringLiteral("品目调价备注"), Edit_HangBeiZhu);
    ev->addLayout(form);
    Button_DengJi = new QPushButton(QStringLiteral("调价登记"), entry);
    ev->addWidget(Button_DengJi);
    ev->addStretch();
    entry->setFixedWidth(440);
    root->addWidget(entry);

    auto *right = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    Button_TiChu = new QPushButton(QStringLiteral("剔除品目"), this);
    Button_CunPan = new QPushButton(QStringLiteral("本单存盘"), this);
    Button_DaYin = new QPushButton(QStringLiteral("打调价单"), this);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button_TiChu, Button_CunPan, Button_DaYin})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(exit);
    right->addLayout(bar);
    auto *note = new QHBoxLayout;
    Edit_DanJuBeiZhu = new QLineEdit(this);
    Edit_DanJuBeiZhu->setPlaceholderText(QStringLiteral("选填"));
    Edit_DanJuBeiZhu->setMaxLength(100);
    note->addWidget(new QLabel(QStringLiteral("本单调价备注"), this));
    note->addWidget(Edit_DanJuBeiZhu, 1);
    right->addLayout(note);
    right->addWidget(new QLabel(QStringLiteral("本单调价品目表："), this));
    Grid = new QTableWidget(0, 8, this);
    // The eight captions fix the column order that showLines fills by position; a new column has
    // to be added in both places.
    Grid->setHorizontalHeaderLabels({QStringLiteral("大类别"), QStringLiteral("目录ID"), QStringLiteral("品目名称"),
                                     QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("原价"),
                                     QStringLiteral("调整后价格"), QStringLiteral("备注信息")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(Grid, 1);
    root->addLayout(right, 1);

    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("打印当前调价单"), this, &TWuPinShouJiaTiaoZhengFrm::DaYinDangQian);
    menu->addAction(QStringLiteral("设计我的调价单打印格式模板"), this, &TWuPinShouJiaTiaoZhengFrm::SheJiMuBan);
    // The menu belongs to the window, so the pointer captured here stays valid for as long as the
    // button can be clicked.
    connect(Button_DaYin, &QPushButton::clicked, this,
            [this, menu] { menu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_DaYin)); });
    connect(JianSuo, &TPinMuJianSuo::DangQianBianHua, this, &TWuPinShouJiaTiaoZhengFrm::showCurrentItem);
    // Choosing an item copies the old price into the new-price box and selects it, so typing
    // replaces it. Left as it is, say 12.500 against 12.500, the line is refused by JiaoYan as
    // unchanged.
    connect(JianSuo, &TPinMuJianSuo::XuanDingLe, this, [this] {
        Edit_XinJia->setText(Edit_YuanJia->text());
        Edit_XinJia->setFocus();
        Edit_XinJia->selectAll();
    });
    // Enter leads from the price to the remark and on to the register button, so a line can be
    // entered without the mouse.
    connect(Edit_XinJia, &QLineEdit::returnPressed, Edit_HangBeiZhu, [this] { Edit_HangBeiZhu->setFocus(); });
    connect(Edit_HangBeiZhu, &QLineEdit::returnPressed, Button_DengJi, [this] { Button_DengJi->setFocus(); });
    connect(Button_DengJi, &QPushButton::clicked, this, &TWuPinShouJiaTiaoZhengFrm::Button_DengJiClick);
    connect(Button_TiChu, &QPushButton::clicked, this, &TWuPinShouJiaTiaoZhengFrm::Button_TiChuClick);
    connect(Button_CunPan, &QPushButton::clicked, this, &TWuPinShouJiaTiaoZhengFrm::Button_CunPanClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1280, 660);
}

void TWuPinShouJiaTiaoZhengFrm::showCurrentItem()
{
    auto t = [this](const char *f) { return JianSuo->ZhiDuan(QLatin1String(f)).toString().trimmed(); };
    Edit_MC->setText(t("MC"));
    Edit_GG->setText(t("GG"));
    Edit_DW->setText(t("DW"));
    Edit_SCDWDZ->setText(t("SCDWDZ"));
    const QVariant price = JianSuo->ZhiDuan(QStringLiteral("DJ_SJ"));
    // An item without a price value shows an empty box, not 0.000. The text has three decimals and
    // is also what gets copied into the new-price box.
    Edit_YuanJia->setText(price.isValid() ? TValue::fromVariant(price).asDecimal().toString(3) : QString());
}

// Redraws the whole grid from `m_doc`, because adding a line can reorder the others. Grid row r is
// therefore line r of the document, which Button_TiChuClick relies on.
void TWuPinShouJiaTiaoZhengFrm::showLines()
{
    const auto &lines = m_doc.Hangs();
    // The rows must exist before setItem is called for them. The grid takes ownership of each item
    // and deletes the one it replaces.
    Grid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const auto &h = lines[r];
        const QStringList cells{h.LB_3MDLB, QString::number(h.MLSN), h.MC, h.GG, h.DW, h.DJ1.toString(3),
                                h.DJ2.toString(3), h.BZXX};
        for (int c = 0; c < cells.size(); ++c) {
            auto *it = new QTableWidgetItem(cells[c]);
            // Columns 5 and 6 are the old and the new price, right-aligned so the decimals line
            // up.
            if (c == 5 || c == 6)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, c, it);
        }
    }
    Grid->resizeColumnsToContents();
}

// Shows the reason in a balloon at the control concerned and highlights that control. It returns
// nothing, so callers can leave with `return refused(...)`.
void TWuPinShouJiaTiaoZhengFrm::refused(QWidget *at, const QString &text)
{
    TzqkFunPack::BaloonPopup(this, at, text);
    TzqkFunPack::AppendGlowEffect(at);
}

// Builds the line from the search box's current item, not from the read-only fields, so the old
// price keeps its stored value instead of the three-decimal text. The line enters `m_doc` after
// the check and after it has received its own key.
void TWuPinShouJiaTiaoZhengFrm::Button_DengJiClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_DengJi, TWuPinShouJiaTiaoZheng::YiCunPanWenBen);
    if (!JianSuo->YouDangQian())
        return refused(JianSuo->Edit, QStringLiteral("请先检索一个品目,再录入调整后价格"));
    TWuPinShouJiaTiaoZheng::Hang h;
    h.MLSN = JianSuo->ZhiDuan(QStringLiteral("MLSN")).toLongLong();
    h.MC = JianSuo->ZhiDuan(QStringLiteral("MC")).toString().trimmed();
    h.GG = JianSuo->ZhiDuan(QStringLiteral("GG")).toString().trimmed();
    h.DW = JianSuo->ZhiDuan(QStringLiteral("DW")).toString().trimmed();
    h.LB_3MDLB = JianSuo->ZhiDuan(QStringLiteral("LB_3MDLB")).toString().trimmed();
    h.DJ1 = TValue::fromVariant(JianSuo->ZhiDuan(QStringLiteral("DJ_SJ"))).asDecimal();
    h.BZXX = Edit_HangBeiZhu->text().trimmed();
    // The accepted price is written straight into `h.DJ2`. A "BUTTON" refusal cannot come back
    // here, because a stored document was turned away at the top.
    const TWuPinShouJiaTiaoZheng::JieGuo r = m_doc.JiaoYan(h.MLSN, h.MC, h.DJ1, Edit_XinJia->text(), h.DJ2);
    if (r.ziDuan == QLatin1String("MC"))
        return refused(Edit_MC, r.wenBen);
    if (r.ziDuan == QLatin1String("JIAGE")) {
        refused(Edit_XinJia, r.wenBen);
        Edit_XinJia->setFocus();
        return;
    }
    try {
        // Drawn after the checks, so a refused line uses up no sequence value. On a database error
        // the line is not added and the typed texts stay for another try.
        h.MINGXIJILUSN = MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    m_doc.TianJia(h);
    showLines();
    Edit_XinJia->clear();
    Edit_HangBeiZhu->clear();
    // Selecting the old search text lets the next item be typed straight over it.
    JianSuo->Edit->selectAll();
    JianSuo->Edit->setFocus();
}

void TWuPinShouJiaTiaoZhengFrm::Button_TiChuClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_TiChu, TWuPinShouJiaTiaoZheng::YiCunPanWenBen);
    const int row = Grid->currentRow();
    if (m_doc.Hangs().isEmpty() || row < 0)
        return;
    // A reference into the document's list: it must not be used after TiChu has removed the line.
    const auto &h = m_doc.Hangs().at(row);
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认剔除该调价品目吗?\r\n名称: %1\r\n规格: %2\r\n单位: %3\r\n调整前价格: %4\r\n调整后价格: %5")
                .arg(h.MC, h.GG, h.DW, h.DJ1.toString(2), h.DJ2.toString(2))) != TzqkFunPack::mrYes)
        return;
    m_doc.TiChu(row);
    showLines();
}

// Stores all lines as one document under a fresh number. An empty document is passed over
// silently, and `m_doc` changes after the database has accepted the save, so a failure leaves the
// lines open for correction or another attempt.
void TWuPinShouJiaTiaoZhengFrm::Button_CunPanClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_CunPan, QStringLiteral("本单已经存盘,不能重复存盘!"));
    if (m_doc.Hangs().isEmpty())
        return;
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认存盘吗?\r\n\r\n本单共  %1 条品目调价,存盘后按新的价格执行")
                                            .arg(m_doc.Hangs().size())) != TzqkFunPack::mrYes)
        return;
    TMyDataModule &dm = *MyDataModule();
    qint64 djh = -1;
    try {
        // Each attempt draws a new number, so a failed save leaves a gap in the numbering.
        djh = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // each line's old price must still be the item's: a price changed meanwhile elsewhere fails
    if (!dm.WuPinShouJiaTiaoZheng_DengJi(m_pUSD, djh, Edit_DanJuBeiZhu->text().trimmed(), m_doc.Records(), true))
        return TzqkFunPack::MessageBox_Error(dm.FailureMessage());
    // This is the switch to the stored state: changes are refused from here on, printing is
    // possible and closing no longer asks.
    m_doc.SetDanJuHao(djh);
    // The document remark went out with the save, so a later edit would not reach the database.
    Edit_DanJuBeiZhu->setEnabled(false);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TWuPinShouJiaTiaoZhengFrm::DaYinDangQian()
{
    // Printing goes by document number, which is -1 until the save has succeeded.
    if (!m_doc.YiCunPan())
        return TzqkFunPack::MessageBox_Error(QStringLiteral("这个调价单尚未存盘，不能打印"));
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, QStringLiteral("药材调价单"), m_doc.DanJuHao());
}

void TWuPinShouJiaTiaoZhengFrm::SheJiMuBan()
{
    KuCunDanJuDaYin::SheJi(this, &m_pUSD, QStringLiteral("药材调价单"));
}

// Asks when there are registered lines and no save yet. Declining ignores the event and returns
// before the base class sees it, so the window stays open with its lines.
void TWuPinShouJiaTiaoZhengFrm::closeEvent(QCloseEvent *e)
{
    if (!m_doc.YiCunPan() && !m_doc.Hangs().isEmpty() &&
        TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?")) != TzqkFunPack::mrYes) {
        e->ignore();
        return;
    }
    GLO_ChuangKou_DuoKaiChuangKou::closeEvent(e);
}
