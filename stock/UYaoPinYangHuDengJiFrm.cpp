/*
 * Registers one round of drug maintenance: the operator picks a drug, fills in the readings and
 * findings, and collects lines until the round is saved. The lines and the saved state live in
 * m_doc; the grid is only a picture of them, which showLines redraws after each addition or
 * removal. Button_AppendClick passes the typed values to m_doc.TianJia and shows a refusal at the
 * field it concerns. Saving gives the document its number, which printing needs and which closes
 * the document to removal. Nothing in this class starts a new document, so the next round needs a
 * new window.
 */
#include "UYaoPinYangHuDengJiFrm.h"

#include "UKuCunDanJuDaYin.h"
#include "UPinMuJianSuo.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UFormParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Columns offered by the drug picker, as field and heading. The form itself reads MLSN, MC, GG,
// DW, SCDWDZ and JX from the picker's current row, so the picker's query must supply those
// whatever is listed here.
const QVector<QPair<QString, QString>> kYaoPin = {
    {"LB_3MDLB", "大类"}, {"MLSN", "目录ID"}, {"MC", "名称"},     {"GG", "规格"},     {"DW", "单位"},
    {"KCSL", "库存量"},   {"JX", "剂型"},     {"YBLB", "医保类别"}, {"SCDWDZ", "厂家产地"}, {"YPSFJY", "基药"},
    {"YPSFCFY", "处方药"}};
const QString kDaYinLeiBie = QStringLiteral("药品养护登记表");

// Makes a box with suggested answers that also takes free text. NoInsert keeps typed answers out
// of the list, and the line edit stops at 50 characters. Adding the items makes the first one
// current, so a box starts with its first answer unless the caller resets it.
QComboBox *choices(QWidget *parent, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->lineEdit()->setMaxLength(50);
    return c;
}

// Makes a number box that filters keystrokes: up to three digits, then an optional point with up
// to two more, so 999.99 fits and 1000 does not. The pattern also accepts an empty text, a lone
// point or, with negative set, a lone minus sign, so the caller must still check that the text is
// a number.
QLineEdit *reading(QWidget *parent, bool negative)
{
    auto *e = new QLineEdit(parent);
    // a cold store reads below zero; two decimals at most
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(negative ? QStringLiteral("-?[0-9]{0,3}(\\.[0-9]{0,2})?")
                                    : QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,2})?")),
        e));
    e->setAlignment(Qt::AlignRight);
    return e;
}
} // namespace

// buildUi has to come first, because showLines writes to Grid and the focus goes to the picker's
// edit. usd is held by reference and must outlive the window.
TYaoPinYangHuDengJiFrm::TYaoPinYangHuDengJiFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("药品养护登记"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    showLines();
    JianSuo->Edit->setFocus();
}

void TYaoPinYangHuDengJiFrm::buildUi()
{
    auto *root = new QHBoxLayout(this);
    auto *entry = new QGroupBox(QStringLiteral("养护药品登记"), this);
    entry->setFixedWidth(400);
    auto *ev = new QVBoxLayout(entry);
    ev->addWidget(new QLabel(QStringLiteral("检索品目"), entry));
    // The picker receives a function that reads the drugs rather than the data itself, so
    // Button_AppendClick asks YiJiaZai() before it relies on a current row.
    JianSuo = new TPinMuJianSuo(entry, [] { return TYaoPinYangHuDan::YaoPin(*MyDataModule()); }, kYaoPin);
    JianSuo->Edit->setPlaceholderText(QStringLiteral("输入拼音等智能检索"));
    ev->addWidget(JianSuo);
    auto *form = new QFormLayout;
    // These five boxes only mirror the picker's current drug. Manufacturer and dosage form are for
    // the operator's eyes and are not passed on when the line is added.
    Edit_MC = readOnly(entry);
    Edit_GG = readOnly(entry);
    Edit_DW = readOnly(entry);
    Edit_SCDWDZ = readOnly(entry);
    Edit_JX = readOnly(entry);
    form->addRow(QStringLiteral("已选养护药品"), Edit_MC);
    form->addRow(QStringLiteral("规格"), Edit_GG);
    form->addRow(QStringLiteral("单位"), Edit_DW);
    form->addRow(QStringLiteral("生产单位"), Edit_SCDWDZ);
    form->addRow(QStringLiteral("剂型"), Edit_JX);
    // The empty first entry makes the location start blank, while appearance, packing and storage
    // start at 正常.
    ComboEdit_CunFangWeiZhi = choices(entry, {QString(), QStringLiteral("药柜"), QStringLiteral("冷藏柜"),
                                              QStringLiteral("中药库房"), QStringLiteral("西药库房")});
    Edit_WenDu = reading(entry, true);
    Edit_ShiDu = reading(entry, false);
    ComboEdit_WaiGuanQingKuang = choices(entry, {QStringLiteral("正常"), QStringLiteral("变色"),
                                                 QStringLiteral("有沉淀"), QStringLiteral("异常")});
    ComboEdit_BaoZhuangQingKuang =
        choices(entry, {QStringLiteral("正常"), QStringLiteral("破损"), QStringLiteral("标签不清晰")});
    ComboEdit_ChuCunQingKuang = choices(entry, {QStringLiteral("正常")});
    ComboEdit_YangHuJieLun = choices(entry, {QStringLiteral("正常")});
    // Takes back the default that choices() leaves, so the conclusion starts empty and has to be
    // given on purpose for a drug.
    ComboEdit_YangHuJieLun->setCurrentIndex(-1);
    form->addRow(QStringLiteral("存放位置名称"), ComboEdit_CunFangWeiZhi);
    form->addRow(QStringLiteral("温度(°C)"), Edit_WenDu);
    form->addRow(QStringLiteral("湿度(%)"), Edit_ShiDu);
    form->addRow(QStringLiteral("外观情况"), ComboEdit_WaiGuanQingKuang);
    form->addRow(QStringLiteral("包装情况"), ComboEdit_BaoZhuangQingKuang);
    form->addRow(QStringLiteral("储存情况"), ComboEdit_ChuCunQingKuang);
    form->addRow(QStringLiteral("养护结论"), ComboEdit_YangHuJieLun);
    ev->addLayout(form);
    Button_Append = new QPushButton(QStringLiteral("加入登记表"), entry);
    ev->addWidget(Button_Append);
    ev->addStretch();
    root->addWidget(entry);

    auto *right = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("本次养护登记表:"), this));
    bar->addStretch();
    Button_ShanChu = new QPushButton(QStringLiteral("剔除条目"), this);
    Button_CunPan = new QPushButton(QStringLiteral("本单存盘"), this);
    Button_DaYin = new QPushButton(QStringLiteral("打印登记表"), this);
    Button_Cancle = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button_ShanChu, Button_CunPan, Button_DaYin, Button_Cancle})
        bar->addWidget(b);
    right->addLayout(bar);
    // The ten headings must keep the order of the cells built in showLines, which fills the
    // columns by position.
    Grid = new QTableWidget(0, 10, this);
    Grid->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("单位"),
                                     QStringLiteral("存放位置"), QStringLiteral("温度"), QStringLiteral("湿度"),
                                     QStringLiteral("外观"), QStringLiteral("包装"), QStringLiteral("存储情况"),
                                     QStringLiteral("养护结论")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(Grid, 1);
    root->addLayout(right, 1);

    // Enter in an entry box moves on to the next one
    for (QWidget *w : std::initializer_list<QWidget *>{
             ComboEdit_CunFangWeiZhi->lineEdit(), Edit_WenDu, Edit_ShiDu, ComboEdit_WaiGuanQingKuang->lineEdit(),
             ComboEdit_BaoZhuangQingKuang->lineEdit(), ComboEdit_ChuCunQingKuang->lineEdit(),
             ComboEdit_YangHuJieLun->lineEdit()})
        w->installEventFilter(this);

    // Moving through the picker updates the five boxes at once, before a drug is chosen.
    connect(JianSuo, &TPinMuJianSuo::DangQianBianHua, this, &TYaoPinYangHuDengJiFrm::showCurrentDrug);
    connect(JianSuo, &TPinMuJianSuo::XuanDingLe, this, [this] {
        // Fills the boxes again at the moment of choosing. Edit_MC is emptied after each added
        // line, and without this call, choosing the same drug again could leave it empty and the
        // next addition without a drug.
        showCurrentDrug();
        ComboEdit_CunFangWeiZhi->setFocus();
        ComboEdit_CunFangWeiZhi->lineEdit()->selectAll();
    });
    connect(Button_Append, &QPushButton::clicked, this, &TYaoPinYangHuDengJiFrm::Button_AppendClick);
    connect(Button_ShanChu, &QPushButton::clicked, this, &TYaoPinYangHuDengJiFrm::Button_ShanChuClick);
    connect(Button_CunPan, &QPushButton::clicked, this, &TYaoPinYangHuDengJiFrm::Button_CunPanClick);
    connect(Button_DaYin, &QPushButton::clicked, this, &TYaoPinYangHuDengJiFrm::Button_DaYinClick);
    // Goes through close(), so leaving by this button meets the same question about unsaved lines
    // as closing the window frame.
    connect(Button_Cancle, &QPushButton::clicked, this, &QWidget::close);
    resize(1280, 640);
}

// Handles only Return and Enter on the watched boxes and consumes them; other events go on to the
// base class, so normal typing is not affected.
bool TYaoPinYangHuDengJiFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto *w = qobject_cast<QWidget *>(watched);
            // A line edit inside a combo box is traced to that combo box, because the members hold
            // the combo box. A plain box such as Edit_WenDu stands for itself.
            QWidget *owner = w && qobject_cast<QComboBox *>(w->parentWidget()) ? w->parentWidget() : w;
            if (owner == ComboEdit_YangHuJieLun) {
                Button_AppendClick();
                return true;
            }
            // as Tab would: a combo box's own line edit is not the next control
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // Qt moves the focus in creation order unless told otherwise, so from Edit_WenDu this
            // leads to Edit_ShiDu. The sent Tab passes through this filter again, but it is
            // neither Return nor Enter and so does not loop.
            QApplication::sendEvent(w, &tab);
            // Selects the old reading so that typing replaces it, since the readings stay in place
            // from one drug to the next.
            if (auto *next = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                next->selectAll();
            return true;
        }
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

// With no current row in the picker every box is emptied, so the details of an earlier drug do not
// linger. The trimming is for display; Button_AppendClick takes its values from the picker again.
void TYaoPinYangHuDengJiFrm::showCurrentDrug()
{
    const bool any = JianSuo->YouDangQian();
    auto field = [&](const char *f) { return any ? JianSuo->ZhiDuan(QLatin1String(f)).toString().trimmed() : QString(); };
    Edit_MC->setText(field("MC"));
    Edit_GG->setText(field("GG"));
    Edit_DW->setText(field("DW"));
    Edit_SCDWDZ->setText(field("SCDWDZ"));
    Edit_JX->setText(field("JX"));
}

// Rebuilds the grid from m_doc, keeping grid row r equal to line r of the document.
// Button_ShanChuClick depends on this, because it uses the grid's row as the index of the line, so
// the grid must not be sorted on its own.
void TYaoPinYangHuDengJiFrm::showLines()
{
    const QList<_YaoPinYangHuMingXiRec> &hangs = m_doc.Hangs();
    Grid->setRowCount(int(hangs.size()));
    for (int r = 0; r < hangs.size(); ++r) {
        const _YaoPinYangHuMingXiRec &h = hangs.at(r);
        const QStringList cells{h.MC, h.GG, h.DW, h.CUNFANGWEIZHI, h.WENDU.toString(1), h.SHIDU.toString(1),
                                h.WAIGUAN, h.BAOZHUANG, h.CHUCUNQINGKUANG, h.YANGHUJIELUN};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // Columns 4 and 5 are temperature and humidity, aligned right as numbers. They move if
            // the order of cells changes.
            if (c == 4 || c == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns its items and deletes the one it replaces, so redrawing over existing
            // rows does not leak.
            Grid->setItem(r, c, item);
        }
    }
    Grid->resizeColumnsToContents();
}

// Points the operator to the place of a refusal with a balloon, a glow and the focus. The widget
// must not be null.
void TYaoPinYangHuDengJiFrm::refused(QWidget *at, const QString &text)
{
    TzqkFunPack::BaloonPopup(this, at, text);
    TzqkFunPack::AppendGlowEffect(at);
    at->setFocus();
}

// Collects the entry, lets the document decide, and changes the form only after acceptance, so a
// refused or failed entry can be corrected without typing it again.
void TYaoPinYangHuDengJiFrm::Button_AppendClick()
{
    TYaoPinYangHuDan::ShuRu in;
    // If no drug is taken over, MLSN stays -1, which the document reads as no drug chosen. The
    // test on Edit_MC matters after an addition: it is empty then, so a row still current in the
    // picker is not added a second time by another press.
    if (JianSuo->YiJiaZai() && JianSuo->YouDangQian() && !Edit_MC->text().isEmpty()) {
        in.MLSN = JianSuo->ZhiDuan(QStringLiteral("MLSN")).toLongLong();
        in.MC = JianSuo->ZhiDuan(QStringLiteral("MC")).toString();
        in.GG = JianSuo->ZhiDuan(QStringLiteral("GG")).toString();
        in.DW = JianSuo->ZhiDuan(QStringLiteral("DW")).toString();
    }
    in.CUNFANGWEIZHI = ComboEdit_CunFangWeiZhi->currentText();
    in.WENDU = Edit_WenDu->text();
    in.SHIDU = Edit_ShiDu->text();
    in.WAIGUAN = ComboEdit_WaiGuanQingKuang->currentText();
    in.BAOZHUANG = ComboEdit_BaoZhuangQingKuang->currentText();
    in.CHUCUNQINGKUANG = ComboEdit_ChuCunQingKuang->currentText();
    in.YANGHUJIELUN = ComboEdit_YangHuJieLun->currentText();
    TYaoPinYangHuDan::JieGuo r;
    try {
        // The line number is drawn from SEQ_KB02 through a function, so a refused entry uses up no
        // number. Drawing it goes to the database and can throw.
        r = m_doc.TianJia(in, [] { return MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02")); });
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Links the field names of JieGuo to the widgets. A name not listed here falls back to
    // Button_Append below, so a new kind of refusal is still shown, only less precisely placed.
    const QMap<QString, QWidget *> at{{QStringLiteral("Append"), Button_Append},
                                      {QStringLiteral("JianSuo"), JianSuo->Edit},
                                      {QStringLiteral("MC"), Edit_MC},
                                      {QStringLiteral("WENDU"), Edit_WenDu},
                                      {QStringLiteral("SHIDU"), Edit_ShiDu},
                                      {QStringLiteral("YANGHUJIELUN"), ComboEdit_YangHuJieLun}};
    if (!r.ziDuan.isEmpty())
        return refused(at.value(r.ziDuan, Button_Append), r.wenBen);
    showLines();
    // The document appends, so the new line is the last row; selecting it shows the operator what
    // was added.
    Grid->selectRow(Grid->rowCount() - 1);
    // the other boxes keep their values for the next drug
    ComboEdit_YangHuJieLun->setCurrentIndex(-1);
    ComboEdit_YangHuJieLun->clearEditText();
    JianSuo->Edit->clear();
    // Emptying the name also marks the drug as used up for the check at the start of this method.
    Edit_MC->clear();
    JianSuo->Edit->setFocus();
}

// Removes the selected line from the document. A saved document is refused with a message, while
// an empty one or a missing selection is passed over in silence.
void TYaoPinYangHuDengJiFrm::Button_ShanChuClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_ShanChu, QStringLiteral("当前单据已存盘,不能剔除"));
    const int row = Grid->currentRow();
    if (m_doc.Hangs().isEmpty() || row < 0)
        return;
    // h refers to the line inside the document's list, so it is valid only until TiChu removes
    // that line; the question has to be put together before.
    const _YaoPinYangHuMingXiRec &h = m_doc.Hangs().at(row);
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要剔除该条养护记录吗?\r\n\r\n名称:%1\r\n养护结论:%2")
                                            .arg(h.MC, h.YANGHUJIELUN)) != TzqkFunPack::mrYes)
        return;
    m_doc.TiChu(row);
    showLines();
}

// Saves the round once. The saved state is tested first, so a second press gives the refusal
// instead of a second document. An empty round is ignored without a message.
void TYaoPinYangHuDengJiFrm::Button_CunPanClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_CunPan, TYaoPinYangHuDan::YiCunPanWenBen);
    if (m_doc.Hangs().isEmpty())
        return;
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认本批养护记录存盘吗?\r\n\r\n本批养护数量:%1").arg(m_doc.Hangs().size())) !=
        TzqkFunPack::mrYes)
        return;
    // When saving fails the document stays unsaved with its lines, so the operator can press the
    // button again. On success YiCunPan() turns true, which enables printing and ends the question
    // on closing.
    if (!m_doc.CunPan(*MyDataModule(), m_pUSD))
        return TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

// Prints by document number, and that number is -1 until the document is saved, so an unsaved
// round is passed over.
void TYaoPinYangHuDengJiFrm::Button_DaYinClick()
{
    if (!m_doc.YiCunPan() || m_doc.Hangs().isEmpty())
        return;
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, kDaYinLeiBie, m_doc.DanJuHao());
}

// Asks only when there are lines and they are not saved; values typed but not yet added do not
// count. Ignoring the event keeps the window open, and with it m_doc, which would otherwise be
// deleted with the window.
void TYaoPinYangHuDengJiFrm::closeEvent(QCloseEvent *e)
{
    if (!m_doc.YiCunPan() && !m_doc.Hangs().isEmpty() &&
        TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?")) != TzqkFunPack::mrYes) {
        e->ignore();
        return;
    }
    GLO_ChuangKou_DuoKaiChuangKou::closeEvent(e);
}
