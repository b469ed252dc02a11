/*
 * Runs the entry window for one goods receipt: items are searched, typed in as lines, corrected,
 * given trace codes, saved and printed. The lines live in m_doc, and the grid is only a picture of
 * them, so each handler that changes m_doc calls showLines afterwards. Typed text passes through
 * checkLine before it becomes a line or an edit, while codes travel as a copied list through CaiJi
 * and are taken back only if the dialog was accepted. Saving needs at least one line and a
 * supplier; after it the handlers that would change the document refuse or do nothing, and
 * printing becomes possible.
 */
#include "UWuPinRuKuDengJiFrm.h"

#include "UF3MLGuanLiFrm.h"
#include "UKuCunDanJuDaYin.h"
#include "UPinMuJianSuo.h"
#include "UYaoPinZhuiSuMaCaiJiDlg.h"
#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "widgets/UFormParts.h"
#include "widgets/UPopupMenus.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Pairs of field name and column caption for the item search. The field names must match the
// columns of the data set PinMu returns, since ZhiDuan reads the same names when a line is built.
const QVector<QPair<QString, QString>> kPinMu = {
    {"LB_3MDLB", "大类"},     {"MLSN", "目录ID"},   {"MC", "项目名称"},       {"JX", "剂型"},
    {"GG", "规格"},           {"KCSL", "库存量"},   {"DW", "单位"},           {"DJ_JJ", "最近进价"},
    {"DJ_SJ", "当前售价"},    {"SCDWDZ", "生产单位地址"}, {"YBLB", "医保类"}, {"YPSFJY", "基药"},
    {"YPSFCFY", "处方药"}};

// Makes an input field; a null pattern means free text. QLineEdit emits returnPressed only while
// its validator accepts the text, so a pattern that rejects the empty string would stop Enter from
// moving past a blank field. The patterns used below all match an empty string.
QLineEdit *edit(QWidget *parent, const char *pattern, const QString &prompt = QString())
{
    auto *e = new QLineEdit(parent);
    if (pattern)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(pattern)), e));
    e->setPlaceholderText(prompt);
    return e;
}
} // namespace

// usd is kept as a reference, so it must outlive the window. buildUi has to run before the date is
// set and showLines is called, because both use the widgets it creates.
TWuPinRuKuDengJiFrm::TWuPinRuKuDengJiFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("品目进货登记"));
    // Qt deletes the window once a close is accepted, so it must be created with new, and a
    // pointer to it is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The dialog works directly on lst, so callers pass a local copy and use it only when this
    // returns true, that is, when the dialog ended with mrOk.
    CaiJi = [this](TZhuiSuMaCaiJiList &lst, const QString &key) {
        TYaoPinZhuiSuMaCaiJiDlg dlg(this, m_pUSD, true, lst, key);
        return dlg.ShowModal() == GLO_ChuangKou_DuiHuaKuang::mrOk;
    };
    buildUi();
    // the receipt is dated by the server's clock, not this workstation's
    QDateTime now = QDateTime::currentDateTime();
    try {
        now = MyDataModule()->DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &) {
        // no server time: the workstation's clock, visible and editable in the field
    }
    // Only the date is displayed, but the field holds a date with a time, and Button_CunPanClick
    // passes that whole value on as the receipt time.
    DateEdit_JinHuoRiQi->setDateTime(now);
    showLines();
    JianSuo->Edit->setFocus();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TWuPinRuKuDengJiFrm::~TWuPinRuKuDengJiFrm()
{
    // Sent from the destructor rather than from closeEvent, because a close can still be refused
    // there while the window stays open. It pairs with the cSuoLueTu_DaKai message at the end of
    // the constructor.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Runs once, from the constructor. The other methods use the widget pointers without a null check,
// so each widget they touch has to be created here. The widgets have Qt parents and are destroyed
// with the window.
void TWuPinRuKuDengJiFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    // document header
    auto *head = new QHBoxLayout;
    ComboBox_RuKuDanLeiXing = new QComboBox(this);
    ComboBox_RuKuDanLeiXing->addItems(TWuPinRuKuDan::RuKuLeiXing());
    // Read-only, so a supplier can't be typed: the name shown here changes together with
    // m_gongHuoShang in SheGongHuoShang. The starting text matches the initial id of -1.
    Edit_GongHuoShang = readOnly(this);
    Edit_GongHuoShang->setPlaceholderText(QStringLiteral("必选供货商"));
    Edit_GongHuoShang->setText(QStringLiteral("(无)"));
    Edit_GongHuoShang->setMinimumWidth(220);
    Button_KuaiXuan = new QPushButton(QStringLiteral("快选"), this);
    DateEdit_JinHuoRiQi = new QDateTimeEdit(this);
    DateEdit_JinHuoRiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_JinHuoRiQi->setCalendarPopup(true);
    head->addWidget(new QLabel(QStringLiteral("本单入库类型"), this));
    head->addWidget(ComboBox_RuKuDanLeiXing);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("本单供货商"), this));
    head->addWidget(Edit_GongHuoShang);
    head->addWidget(Button_KuaiXuan);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("进货日期"), this));
    head->addWidget(DateEdit_JinHuoRiQi);
    head->addStretch();
    Button_TiChu = new QPushButton(QStringLiteral("剔除品目"), this);
    Button_CunPan = new QPushButton(QStringLiteral("本单存盘"), this);
    Button_DaYin = new QPushButton(QStringLiteral("打进货单"), this);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button_TiChu, Button_CunPan, Button_DaYin, exit})
        head->addWidget(b);
    root->addLayout(head);

    auto *body = new QHBoxLayout;
    // entry of one line
    auto *entry = new QGroupBox(QStringLiteral("入库品目登记"), this);
    entry->setFixedWidth(380);
    auto *ev = new QVBoxLayout(entry);
    auto *search = new QHBoxLayout;
    // The data set comes through a function rather than as a value, so that the search can fetch
    // the catalogue again when ChongXinJiaZai is called after catalogue work.
    JianSuo = new TPinMuJianSuo(entry, [] { return TWuPinRuKuDan::PinMu(*MyDataModule()); }, kPinMu);
    JianSuo->Edit->setPlaceholderText(QStringLiteral("输入拼音检索"));
    JianSuo->SheSaoMa([](const QString &code) { return TPinMuJianSuo::TiaoMaPinMu(*MyDataModule(), code); });
    search->addWidget(JianSuo, 1);
    Button_MuLu = new QPushButton(QStringLiteral("目录管理"), entry);
    search->addWidget(Button_MuLu);
    ev->addLayout(search);
    auto *form = new QFormLayout;
    Edit_MC = readOnly(entry);
    Edit_GG = readOnly(entry);
    Edit_DW = readOnly(entry);
    Edit_SCDWDZ = readOnly(entry);
    // Digits with at most one point: 12.5 can be typed, -1 or 1,5 cannot. The validator limits
    // only what is typed; whether the value is acceptable is decided by JiaoYan when the line is
    // added.
    Edit_DJ_JJ = edit(entry, "[0-9]*\\.?[0-9]*");
    Edit_DJ_SJ = edit(entry, "[0-9]*\\.?[0-9]*");
    Edit_SL = edit(entry, "[0-9]*");
    Edit_ChanPinPiHao = edit(entry, nullptr);
    Edit_ChanPinPiHao->setMaxLength(100);
    // Digits only, at most eight, as in 20200501. The panel's date fields further down take ten
    // characters including dashes, because GridDblClick fills them in the form 2020-05-01.
    Edit_SCRQ = edit(entry, "[0-9]{0,8}", QStringLiteral("形如20200501"));
    Edit_YXRQ = edit(entry, "[0-9]{0,8}", QStringLiteral("形如20201230"));
    Edit_ZhuiSuMa = readOnly(entry);
    Edit_ZhuiSuMa->setPlaceholderText(QStringLiteral("(选填)双击采集"));
    // QLineEdit has no double-click signal, so eventFilter catches the event for this field.
    Edit_ZhuiSuMa->installEventFilter(this);
    for (QLineEdit *e : {Edit_DJ_JJ, Edit_DJ_SJ, Edit_SL})
        e->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("品目名称"), Edit_MC);
    form->addRow(QStringLiteral("规格"), Edit_GG);
    form->addRow(QStringLiteral("单位"), Edit_DW);
    form->addRow(QStringLiteral("生产单位"), Edit_SCDWDZ);
    form->addRow(QStringLiteral("进货价"), Edit_DJ_JJ);
    form->addRow(QStringLiteral("销售价"), Edit_DJ_SJ);
    form->addRow(QStringLiteral("进货量"), Edit_SL);
    form->addRow(QStringLiteral("产品批号"), Edit_ChanPinPiHao);
    form->addRow(QStringLiteral("生产日期"), Edit_SCRQ);
    form->addRow(QStringLiteral("有效日期"), Edit_YXRQ);
    form->addRow(QStringLiteral("双击采集追溯码"), Edit_ZhuiSuMa);
    ev->addLayout(form);
    auto *entryButtons = new QHBoxLayout;
    Button_NaRu = new QPushButton(QStringLiteral("纳入登记"), entry);
    Button_JiWang = new QPushButton(QStringLiteral("既往入库"), entry);
    // A checkable button changes state before clicked is emitted, so Button_JiWangRuKuClick reads
    // the new state: checked means show the history, unchecked means hide it.
    Button_JiWang->setCheckable(true);
    entryButtons->addWidget(Button_NaRu, 1);
    entryButtons->addWidget(Button_JiWang);
    ev->addLayout(entryButtons);
    ev->addStretch();
    body->addWidget(entry);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("本单入库品目表(双击修改)："), this));
    // The 15 columns, their captions and the cell list in showLines share one order. The
    // right-aligned columns are picked by index there, so a column added or moved has to be
    // changed in all of these places.
    Grid = new QTableWidget(0, 15, this);
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("大类别"), QStringLiteral("目录ID"), QStringLiteral("品目名称"), QStringLiteral("规格"),
         QStringLiteral("追溯码数量"), QStringLiteral("进货量"), QStringLiteral("单位"), QStringLiteral("进价"),
         QStringLiteral("进价小计"), QStringLiteral("售价"), QStringLiteral("生产日期"), QStringLiteral("有效日期"),
         QStringLiteral("批号"), QStringLiteral("剂型"), QStringLiteral("生产单位地址")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because the handlers take currentRow as the index into m_doc.Hangs().
    // Grid row n must stay line n of the document, so the grid can't be sorted without breaking
    // removal and editing.
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right->addWidget(Grid, 1);

    // the line-editing panel, shown by a double-click on a line
    Panel_XiuGai = new QGroupBox(QStringLiteral("存盘前修改当前入库品目信息"), this);
    auto *pg = new QGridLayout(Panel_XiuGai);
    XG_MC = readOnly(Panel_XiuGai);
    XG_JJ = edit(Panel_XiuGai, "[0-9]*\\.?[0-9]*");
    XG_SJ = edit(Panel_XiuGai, "[0-9]*\\.?[0-9]*");
    XG_SL = edit(Panel_XiuGai, "[0-9]*");
    XG_SCRQ = edit(Panel_XiuGai, "[0-9-]{0,10}", QStringLiteral("形如20200501"));
    XG_YXRQ = edit(Panel_XiuGai, "[0-9-]{0,10}", QStringLiteral("形如20201230"));
    XG_PiHao = edit(Panel_XiuGai, nullptr);
    const QList<QPair<QString, QLineEdit *>> cells{
        {QStringLiteral("名称"), XG_MC},         {QStringLiteral("进货价"), XG_JJ},
        {QStringLiteral("销售价"), XG_SJ},       {QStringLiteral("进货量"), XG_SL},
        {QStringLiteral("生产日期"), XG_SCRQ},   {QStringLiteral("有效日期"), XG_YXRQ},
        {QStringLiteral("产品批号"), XG_PiHao}};
    // Four label and field pairs to a grid row. For i = 5, the expiry date, 5 / 4 gives row 1 and
    // (5 % 4) * 2 gives column 2 for the label, with the field in column 3.
    for (int i = 0; i < cells.size(); ++i) {
        pg->addWidget(new QLabel(cells[i].first, Panel_XiuGai), i / 4, (i % 4) * 2);
        pg->addWidget(cells[i].second, i / 4, (i % 4) * 2 + 1);
    }
    Button_QueRenXiuGai = new QPushButton(QStringLiteral("确认修改"), Panel_XiuGai);
    Button_XiuGaiCaiJi = new QPushButton(QStringLiteral("采集追溯码"), Panel_XiuGai);
    auto *close = new QPushButton(QStringLiteral("关闭修改"), Panel_XiuGai);
    auto *pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(Button_XiuGaiCaiJi);
    pb->addWidget(Button_QueRenXiuGai);
    pb->addWidget(close);
    // Seven pairs fill rows 0 and 1, so the buttons take row 2 across all eight columns. More than
    // eight pairs would run into this row.
    pg->addLayout(pb, 2, 0, 1, 8);
    Panel_XiuGai->hide();
    right->addWidget(Panel_XiuGai);

    Panel_JiWang = new QGroupBox(QStringLiteral("既往入库(最近20次)"), this);
    auto *jv = new QVBoxLayout(Panel_JiWang);
    // These 11 columns follow the field order of the JiWangRuKu query, since the cells are filled
    // and formatted by position.
    Grid_JiWang = new QTableWidget(0, 11, Panel_JiWang);
    Grid_JiWang->setHorizontalHeaderLabels(
        {QStringLiteral("入库时间"), QStringLiteral("供货商"), QStringLiteral("名称"), QStringLiteral("规格"),
         QStringLiteral("单位"), QStringLiteral("进货量"), QStringLiteral("进价"), QStringLiteral("售价"),
         QStringLiteral("入库类型"), QStringLiteral("生产日期"), QStringLiteral("有效日期")});
    Grid_JiWang->setEditTriggers(QAbstractItemView::NoEditTriggers);
    jv->addWidget(Grid_JiWang);
    auto *hide = new QPushButton(QStringLiteral("关闭显示"), Panel_JiWang);
    jv->addWidget(hide, 0, Qt::AlignRight);
    Panel_JiWang->hide();
    right->addWidget(Panel_JiWang);

    Label_HeJi = new QLabel(this);
    right->addWidget(Label_HeJi);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    auto *print = new QMenu(this);
    print->addAction(QStringLiteral("打印当前入库单"), this, &TWuPinRuKuDengJiFrm::DaYinDangQian);
    print->addAction(QStringLiteral("设计我的入库单打印格式模板"), this, &TWuPinRuKuDengJiFrm::SheJiMuBan);
    connect(Button_DaYin, &QPushButton::clicked, this,
            [this, print] { print->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_DaYin)); });
    connect(Button_KuaiXuan, &QPushButton::clicked, this, &TWuPinRuKuDengJiFrm::fillSupplierMenu);
    connect(JianSuo, &TPinMuJianSuo::DangQianBianHua, this, &TWuPinRuKuDengJiFrm::showCurrentItem);
    // Choosing an item starts a new line: codes captured for the item before it are dropped so
    // they can't end up on this one, and the catalogue prices are offered as a start with three
    // decimals. The signal connected just above refreshes only the descriptive fields and leaves
    // prices and codes alone.
    connect(JianSuo, &TPinMuJianSuo::XuanDingLe, this, [this] {
        showCurrentItem();
        m_codes.clear();
        Edit_ZhuiSuMa->clear();
        auto price = [this](const char *f) {
            return TValue::fromVariant(JianSuo->ZhiDuan(QLatin1String(f))).asDecimal().toString(3);
        };
        Edit_DJ_JJ->setText(price("DJ_JJ"));
        Edit_DJ_SJ->setText(price("DJ_SJ"));
        Edit_DJ_JJ->setFocus();
        Edit_DJ_JJ->selectAll();
    });
    // Enter moves on to the next field, its text selected
    const QList<QWidget *> chain{Edit_DJ_JJ, Edit_DJ_SJ, Edit_SL, Edit_ChanPinPiHao, Edit_SCRQ, Edit_YXRQ, Button_NaRu};
    // The loop stops one short of the end, so the cast to QLineEdit is applied only to input
    // fields; the button is the last entry and only ever a target. Seven entries give six
    // connections. A new entry before the last must also be a QLineEdit.
    for (int i = 0; i + 1 < chain.size(); ++i)
        connect(static_cast<QLineEdit *>(chain[i]), &QLineEdit::returnPressed, this, [next = chain[i + 1]] {
            next->setFocus();
            if (auto *e = qobject_cast<QLineEdit *>(next))
                e->selectAll();
        });
    // The same Enter chain for the editing panel, again with its button last. The order differs
    // from the entry form: the batch number comes after the dates here.
    const QList<QWidget *> chain2{XG_JJ, XG_SJ, XG_SL, XG_SCRQ, XG_YXRQ, XG_PiHao, Button_QueRenXiuGai};
    for (int i = 0; i + 1 < chain2.size(); ++i)
        connect(static_cast<QLineEdit *>(chain2[i]), &QLineEdit::returnPressed, this, [next = chain2[i + 1]] {
            next->setFocus();
            if (auto *e = qobject_cast<QLineEdit *>(next))
                e->selectAll();
        });
    connect(Button_NaRu, &QPushButton::clicked, this, &TWuPinRuKuDengJiFrm::Button_NaRuClick);
    connect(Button_TiChu, &QPushButton::clicked, this, &TWuPinRuKuDengJiFrm::Button_TiChuClick);
    connect(Button_CunPan, &QPushButton::clicked, this, &TWuPinRuKuDengJiFrm::Button_CunPanClick);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &TWuPinRuKuDengJiFrm::GridDblClick);
    connect(Button_QueRenXiuGai, &QPushButton::clicked, this, &TWuPinRuKuDengJiFrm::Button_QueRenXiuGaiClick);
    connect(Button_XiuGaiCaiJi, &QPushButton::clicked, this, &TWuPinRuKuDengJiFrm::Button_XiuGaiCaiJiClick);
    connect(close, &QPushButton::clicked, Panel_XiuGai, &QWidget::hide);
    connect(Button_JiWang, &QPushButton::clicked, this, &TWuPinRuKuDengJiFrm::Button_JiWangRuKuClick);
    // The button is unchecked as well, otherwise its next click would uncheck it and hide a panel
    // that is already hidden instead of showing the history.
    connect(hide, &QPushButton::clicked, this, [this] {
        Panel_JiWang->hide();
        Button_JiWang->setChecked(false);
    });
    // The catalogue dialog is modal, so the reload runs after it has closed and the search sees
    // what was changed there. Lines already added keep the names and prices copied into them.
    connect(Button_MuLu, &QPushButton::clicked, this, [this] {
        if (!m_pUSD.HasRight(Right::Catalogue))
            return TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(Right::Catalogue));
        TF3MLGuanLiFrm dlg(this, m_pUSD);
        dlg.ShowModal();
        JianSuo->ChongXinJiaZai();
    });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1340, 700);
}

bool TWuPinRuKuDengJiFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the double-click, so the field doesn't also handle it as text
    // selection. All other events go on to the base class.
    if (watched == Edit_ZhuiSuMa && event->type() == QEvent::MouseButtonDblClick) {
        Edit_ZhuiSuMaDblClick();
        return true;
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

void TWuPinRuKuDengJiFrm::showCurrentItem()
{
    auto t = [this](const char *f) { return JianSuo->ZhiDuan(QLatin1String(f)).toString().trimmed(); };
    Edit_MC->setText(t("MC"));
    Edit_GG->setText(t("GG"));
    Edit_DW->setText(t("DW"));
    Edit_SCDWDZ->setText(t("SCDWDZ"));
}

// Rebuilds the grid and the totals from m_doc. setItem deletes the item it replaces, so refilling
// existing rows leaks nothing.
void TWuPinRuKuDengJiFrm::showLines()
{
    const auto &lines = m_doc.Hangs();
    Grid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const TWuPinRuKuDan::Hang &h = lines[r];
        const QStringList cells{h.LB_3MDLB,
                                QString::number(h.MLSN),
                                h.MC,
                                h.GG,
                                QString::number(h.ZHUISUMA_SL),
                                QString::number(h.RUKUSHULIANG),
                                h.DW,
                                h.DJ_JJ.toString(3),
                                h.XJ_JJ().toString(2),
                                h.DJ_SJ.toString(3),
                                h.SHENGCHANRIQI.toString(QStringLiteral("yyyy-MM-dd")),
                                h.YOUXIAORIQI.toString(QStringLiteral("yyyy-MM-dd")),
                                h.CHANPINPIHAO,
                                h.JX,
                                h.SCDWDZ};
        for (int c = 0; c < cells.size(); ++c) {
            auto *it = new QTableWidgetItem(cells[c]);
            // Right-aligns the item id, code count, quantity, purchase price, subtotal and sale
            // price: columns 1, 4, 5, 7, 8 and 9. Column 6 is the unit, which is text.
            if (c == 1 || (c >= 4 && c <= 9 && c != 6))
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, c, it);
        }
    }
    Grid->resizeColumnsToContents();
    Label_HeJi->setText(m_doc.HeJiWenBen());
}

// Shows why an action was turned down, next to the widget concerned, and puts the focus there. It
// returns void so that handlers can leave with return refused(...). The widget must not be null.
void TWuPinRuKuDengJiFrm::refused(QWidget *at, const QString &text)
{
    TzqkFunPack::BaloonPopup(this, at, text);
    TzqkFunPack::AppendGlowEffect(at);
    at->setFocus();
}

// Has JiaoYan check the typed values and, on refusal, looks up the field to point at by the
// returned name. The map must have an entry for each of the five names JieGuo lists: a missing one
// would yield a null widget and refused would dereference it. v should be used only after true.
bool TWuPinRuKuDengJiFrm::checkLine(const TWuPinRuKuDan::ShuRu &in, TWuPinRuKuDan::ZhiBiao &v,
                                    const QMap<QString, QLineEdit *> &at)
{
    const TWuPinRuKuDan::JieGuo r = TWuPinRuKuDan::JiaoYan(in, v);
    if (r.ok())
        return true;
    refused(at.value(r.ziDuan), r.wenBen);
    return false;
}

// Turns the entry form into a document line. The checks that can refuse come first and the batch
// id is drawn last, so a refused line uses up no sequence value and leaves the typed text in
// place.
void TWuPinRuKuDengJiFrm::Button_NaRuClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_NaRu, TWuPinRuKuDan::YiCunPanWenBen);
    if (!JianSuo->YouDangQian() || Edit_MC->text().isEmpty())
        return refused(JianSuo->Edit, TWuPinRuKuDan::QingJianSuoWenBen);
    auto f = [this](const char *n) { return JianSuo->ZhiDuan(QLatin1String(n)); };
    const qint64 mlsn = f("MLSN").toLongLong();
    const QString mc = f("MC").toString().trimmed();
    // Only a reminder: after the message the line is still added, because the same item may arrive
    // in several batches.
    const QString again = m_doc.ChongFuTiShi(mlsn, mc);
    if (!again.isEmpty())
        TzqkFunPack::MessageBox_Information(again);
    TWuPinRuKuDan::ZhiBiao v;
    // The texts are matched to ShuRu by position: purchase price, sale price, quantity, production
    // date, expiry date. Swapping two would compile and check the wrong field.
    if (!checkLine({Edit_DJ_JJ->text(), Edit_DJ_SJ->text(), Edit_SL->text(), Edit_SCRQ->text(), Edit_YXRQ->text()},
                   v,
                   {{"JJ", Edit_DJ_JJ}, {"SJ", Edit_DJ_SJ}, {"SL", Edit_SL}, {"SCRQ", Edit_SCRQ},
                    {"YXRQ", Edit_YXRQ}}))
        return;
    TWuPinRuKuDan::Hang h;
    try {
        // The id is needed now and not just at saving, because the trace-code capture uses it to
        // tell the lines apart. If the database call fails, nothing has been added and the user
        // can try again.
        h.MINGXIJILUSN = MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    h.MLSN = mlsn;
    h.MC = mc;
    h.GG = f("GG").toString().trimmed();
    h.DW = f("DW").toString().trimmed();
    h.LB_3MDLB = f("LB_3MDLB").toString().trimmed();
    h.JX = f("JX").toString().trimmed();
    h.SCDWDZ = f("SCDWDZ").toString().trimmed();
    h.RUKUSHULIANG = v.sl;
    h.DJ_JJ = v.jj;
    h.DJ_SJ = v.sj;
    // Taken from the catalogue copy, not from the input fields. With 12.5 in the catalogue and 13
    // typed, DJ_JJ becomes 13 while DJ_JJ_before stays 12.5.
    h.DJ_JJ_before = TValue::fromVariant(f("DJ_JJ")).asDecimal();
    h.DJ_SJ_before = TValue::fromVariant(f("DJ_SJ")).asDecimal();
    h.CHANPINPIHAO = Edit_ChanPinPiHao->text().trimmed();
    h.SHENGCHANRIQI = v.scrq;
    h.YOUXIAORIQI = v.yxrq;
    h.ZHUISUMA_BASE64 = m_codes;
    QStringList codes;
    // Only the count is wanted; the decoded list is thrown away. A negative result is stored as 0,
    // so the grid never shows a negative number of codes.
    h.ZHUISUMA_SL = std::max(0, TzqkFunPack_Text::_Base64StrToStrArr(m_codes, codes));
    m_doc.TianJia(h);
    showLines();
    // Quantity, batch number and codes belong to the line just added and are cleared. Prices and
    // dates stay, so a further batch of the same item needs less typing. Selecting the search text
    // lets the next search overwrite it.
    Edit_SL->clear();
    Edit_ChanPinPiHao->clear();
    m_codes.clear();
    Edit_ZhuiSuMa->clear();
    JianSuo->Edit->selectAll();
    JianSuo->Edit->setFocus();
}

// Captures codes for a line that isn't in the document yet. It gets the temporary key -1, which
// can't be confused with the lines added by Button_NaRuClick, as those carry ids from the
// sequence. The dialog works on a local list, so cancelling changes neither m_codes nor the
// document.
void TWuPinRuKuDengJiFrm::Edit_ZhuiSuMaDblClick()
{
    if (m_doc.YiCunPan())
        return refused(Edit_ZhuiSuMa, TWuPinRuKuDan::YiCunPanWenBen);
    if (!JianSuo->YouDangQian() || Edit_MC->text().isEmpty())
        return refused(JianSuo->Edit, TWuPinRuKuDan::QingJianSuoWenBen);
    auto f = [this](const char *n) { return JianSuo->ZhiDuan(QLatin1String(n)); };
    _ZhuiSuMa_CaiJiJieDian l;
    l.WeiYiJiLuHao = QStringLiteral("-1");
    l.MLSN = f("MLSN").toLongLong();
    l.MC = f("MC").toString().trimmed();
    l.GG = f("GG").toString().trimmed();
    l.DW = f("DW").toString().trimmed();
    l.SCDWDZ = f("SCDWDZ").toString().trimmed();
    l.JX = f("JX").toString().trimmed();
    // An empty or zero quantity is passed as 1, so capture can start before a quantity is typed:
    // an empty field converts to 0 and gives 1, while 20 gives 20.
    l.SL = Edit_SL->text().toLongLong() > 0 ? Edit_SL->text().toLongLong() : 1;
    l.CHANPINPIHAO = Edit_ChanPinPiHao->text().trimmed();
    l.ZHUISUMA_BASE64 = m_codes;
    // codes already on the document's other lines count as taken
    TZhuiSuMaCaiJiList all = m_doc.CaiJiLieBiao();
    all.prepend(l);
    if (!CaiJi(all, QStringLiteral("-1")))
        return;
    // The typed line's entry is found by its key rather than by its place at the front, so the
    // result doesn't depend on the order the list comes back in.
    for (const _ZhuiSuMa_CaiJiJieDian &r : all)
        if (r.WeiYiJiLuHao == QLatin1String("-1"))
            m_codes = r.ZHUISUMA_BASE64;
    m_doc.JieShouCaiJi(all); // the other lines keep or lose what was changed there too
    QStringList codes;
    // The field shows how many codes there are; the codes themselves are in m_codes, which
    // Button_NaRuClick reads. The two have to be set and cleared together.
    Edit_ZhuiSuMa->setText(QString::number(std::max(0, TzqkFunPack_Text::_Base64StrToStrArr(m_codes, codes))));
    showLines();
}

void TWuPinRuKuDengJiFrm::Button_TiChuClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_TiChu, TWuPinRuKuDan::YiCunPanWenBen);
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_doc.Hangs().size())
        return;
    // This reference points into the document's list, so it may be used only until TiChu changes
    // that list.
    const TWuPinRuKuDan::Hang &h = m_doc.Hangs().at(row);
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认剔除该入库品目吗?\r\n名称: %1\r\n规格: %2\r\n单位: %3\r\n进货数量: %4")
                .arg(h.MC, h.GG, h.DW)
                .arg(h.RUKUSHULIANG)) != TzqkFunPack::mrYes)
        return;
    m_doc.TiChu(row);
    // Later lines move up by one: after row 1 is removed, the former row 2 is row 1. An open panel
    // would still show the removed line's values while currentRow refers to another line.
    Panel_XiuGai->hide();
    showLines();
}

void TWuPinRuKuDengJiFrm::GridDblClick()
{
    if (m_doc.YiCunPan())
        return refused(Grid, TWuPinRuKuDan::YiCunPanWenBen);
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_doc.Hangs().size())
        return;
    // A double-click while the panel is open closes it and drops whatever was typed there; another
    // double-click fills it afresh from the line.
    if (Panel_XiuGai->isVisible())
        return Panel_XiuGai->hide();
    const TWuPinRuKuDan::Hang &h = m_doc.Hangs().at(row);
    XG_MC->setText(QStringLiteral("%1  %2  %3").arg(h.MC, h.GG, h.DW));
    XG_JJ->setText(h.DJ_JJ.toString(3));
    XG_SJ->setText(h.DJ_SJ.toString(3));
    XG_SL->setText(QString::number(h.RUKUSHULIANG));
    XG_SCRQ->setText(h.SHENGCHANRIQI.toString(QStringLiteral("yyyy-MM-dd")));
    XG_YXRQ->setText(h.YOUXIAORIQI.toString(QStringLiteral("yyyy-MM-dd")));
    XG_PiHao->setText(h.CHANPINPIHAO);
    Panel_XiuGai->show();
    XG_JJ->setFocus();
}

// Checks the panel's values with the same rules as a new line and writes them into the selected
// one. If a value is refused, the panel stays open and the line is unchanged.
void TWuPinRuKuDengJiFrm::Button_QueRenXiuGaiClick()
{
    const int row = Grid->currentRow();
    if (m_doc.YiCunPan() || row < 0 || row >= m_doc.Hangs().size())
        return;
    TWuPinRuKuDan::ZhiBiao v;
    if (!checkLine({XG_JJ->text(), XG_SJ->text(), XG_SL->text(), XG_SCRQ->text(), XG_YXRQ->text()}, v,
                   {{"JJ", XG_JJ}, {"SJ", XG_SJ}, {"SL", XG_SL}, {"SCRQ", XG_SCRQ}, {"YXRQ", XG_YXRQ}}))
        return;
    m_doc.XiuGai(row, v, XG_PiHao->text());
    showLines();
    // Selects the edited row again after the redraw, so the user still sees which line was
    // changed.
    Grid->selectRow(row);
    Panel_XiuGai->hide();
}

void TWuPinRuKuDengJiFrm::Button_XiuGaiCaiJiClick()
{
    const int row = Grid->currentRow();
    if (m_doc.YiCunPan() || row < 0 || row >= m_doc.Hangs().size())
        return;
    TZhuiSuMaCaiJiList lst = m_doc.CaiJiLieBiao();
    // The whole document goes to the dialog, and the batch id of the selected line, as text, tells
    // it where to start. Codes changed on other lines are taken back too, but only if the dialog
    // was accepted.
    if (!CaiJi(lst, QString::number(m_doc.Hangs().at(row).MINGXIJILUSN)))
        return;
    m_doc.JieShouCaiJi(lst);
    showLines();
    Grid->selectRow(row);
}

void TWuPinRuKuDengJiFrm::Button_JiWangRuKuClick()
{
    // Reached by switching the button off, or by switching it on with no item chosen. Either way
    // the button and the panel both end up off, so they agree.
    if (!Button_JiWang->isChecked() || !JianSuo->YouDangQian()) {
        Button_JiWang->setChecked(false);
        Panel_JiWang->hide();
        return;
    }
    fb::DataSet ds;
    try {
        ds = TWuPinRuKuDan::JiWangRuKu(*MyDataModule(), JianSuo->ZhiDuan(QStringLiteral("MLSN")).toLongLong());
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    Grid_JiWang->setRowCount(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r)
        for (int c = 0; c < ds.fieldCount() && c < 11; ++c) {
            // Formatted by position: 0 is the receipt time, 6 and 7 are prices with three
            // decimals, 9 and 10 are dates, and the rest is plain trimmed text. A missing date
            // gives an invalid QDate, whose text is empty.
            QString text = ds.value(r, c).toString().trimmed();
            if (c == 0)
                text = ds.value(r, c).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            else if (c == 6 || c == 7)
                text = TValue::fromVariant(ds.value(r, c)).asDecimal().toString(3);
            else if (c >= 9)
                text = ds.value(r, c).toDate().toString(QStringLiteral("yyyy-MM-dd"));
            Grid_JiWang->setItem(r, c, new QTableWidgetItem(text));
        }
    Grid_JiWang->resizeColumnsToContents();
    Panel_JiWang->show();
}

// Sets the supplier id and its displayed name together, for both the quick menu and the search
// dialog. An id of 0 or less means no supplier, and Button_CunPanClick refuses to save with it.
void TWuPinRuKuDengJiFrm::SheGongHuoShang(qint64 sn, const QString &mc)
{
    m_gongHuoShang = sn;
    Edit_GongHuoShang->setText(sn > 0 ? mc.trimmed() : QStringLiteral("(无)"));
}

void TWuPinRuKuDengJiFrm::XuanGongHuoShang()
{
    TzqkParam ps;
    // A result of 1 means a supplier was picked, with the id in val1 and the name in val2. With
    // any other result the earlier choice stays.
    if (TMyDataModule::ShowGongHuoShangXuanZeFrm(&m_pUSD, ps) == 1)
        SheGongHuoShang(ps.val1.asInt64(), ps.val2.asString());
}

// Queries and builds the menu anew on each click, so newly added or locked suppliers show up
// correctly; the menu deletes itself on closing. If the query fails, the error is shown and the
// menu still opens with the search entry.
void TWuPinRuKuDengJiFrm::fillSupplierMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    try {
        const fb::DataSet ds = MyDataModule()->Query(QStringLiteral(
            "SELECT GONGHUOSHANGSN, MINGCHENG FROM G_GONGHUOSHANG WHERE NOT ISLOCKED ORDER BY GONGHUOSHANGSN"));
        CreatePopupMenuByABCOrder(
            menu, nullptr, &ds,
            [this](QAction *a) { SheGongHuoShang(a->property("Tag").toLongLong(), a->text()); }, {},
            QStringLiteral("选供货商"), QString(), QString(), QStringLiteral("GONGHUOSHANGSN"), QString(), QString(),
            QString(), QStringLiteral("MINGCHENG"), 0, false);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("检索供货商"), this, &TWuPinRuKuDengJiFrm::XuanGongHuoShang);
    menu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Edit_GongHuoShang));
}

// An empty document is left without a message, while a missing supplier is pointed out at its
// field. Saving starts only after the user has confirmed the line count and receipt type.
void TWuPinRuKuDengJiFrm::Button_CunPanClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_CunPan, QStringLiteral("本单已经存盘,不能重复存盘,你可以打印入库单"));
    if (m_doc.Hangs().isEmpty())
        return;
    if (m_gongHuoShang <= 0)
        return refused(Edit_GongHuoShang, QStringLiteral("必须选择一个供货商,作为本单的供货商"));
    const QString leixing = ComboBox_RuKuDanLeiXing->currentText();
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认存盘吗?\r\n\r\n本单共  %1 条品目\r\n\r\n本单存盘入库类型: %2")
                                            .arg(m_doc.Hangs().size())
                                            .arg(leixing)) != TzqkFunPack::mrYes)
        return;
    // The same data module object is used for saving and for FailureMessage, because the reason
    // for a failed save is kept there.
    TMyDataModule &dm = *MyDataModule();
    if (!m_doc.CunPan(dm, m_pUSD, m_gongHuoShang, leixing, DateEdit_JinHuoRiQi->dateTime()))
        return TzqkFunPack::MessageBox_Error(dm.FailureMessage());
    Panel_XiuGai->hide();
    // The header values are now part of the saved receipt, so they are locked. The list type is
    // spelled out because the three pointers have different types and a plain braced list wouldn't
    // compile.
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox_RuKuDanLeiXing, Button_KuaiXuan, DateEdit_JinHuoRiQi})
        w->setEnabled(false);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TWuPinRuKuDengJiFrm::DaYinDangQian()
{
    // The receipt is printed by its document number, which exists only after a successful save.
    if (!m_doc.YiCunPan())
        return TzqkFunPack::MessageBox_Error(QStringLiteral("当前进货入库单还未存盘,请存盘后再打印!"));
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, QStringLiteral("进货入库单"), m_doc.DanJuHao());
}

void TWuPinRuKuDengJiFrm::SheJiMuBan()
{
    // Uses the same document title as DaYinDangQian, so the two must be changed together. It needs
    // no saved receipt, as no document number is passed.
    KuCunDanJuDaYin::SheJi(this, &m_pUSD, QStringLiteral("进货入库单"));
}

void TWuPinRuKuDengJiFrm::closeEvent(QCloseEvent *e)
{
    // Asks only when there are lines that haven't been saved; an empty or saved document closes at
    // once. Ignoring the event keeps the window open, and with it the lines, since
    // WA_DeleteOnClose acts only on an accepted close.
    if (!m_doc.YiCunPan() && !m_doc.Hangs().isEmpty() &&
        TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?")) != TzqkFunPack::mrYes) {
        e->ignore();
        return;
    }
    GLO_ChuangKou_DuoKaiChuangKou::closeEvent(e);
}
