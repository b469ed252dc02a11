/*
 * Lets an operator put together an issue document from stock batches, save it and print it. The
 * search box supplies the current batch, the quantity and collected codes are entered beside it,
 * and the add button has m_doc check the entry before it becomes a line. m_doc holds the lines,
 * and the grid and total are redrawn from it after each change. m_codes keeps the codes of the
 * entry not yet added, so it is emptied when another batch is chosen or the line is added. Once
 * m_doc.YiCunPan() holds, collecting codes, removing lines and saving again are refused, while
 * printing becomes possible.
 */
#include "UWuPinChuKuFrm.h"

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

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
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
// Printing and template design both pass this value, so a template designed here belongs to the
// same category that printing asks for.
const QString kLeiBie = QStringLiteral("出库单");
// Field name and caption pairs for the search box. showCurrentBatch and PiCi::Cong look fields up
// by name as well, so a renamed field has to be followed there.
const QVector<QPair<QString, QString>> kPiCi = {
    {"LB_3MDLB", "大类"},         {"MLSN", "目录ID"},         {"MC", "项目名称"},
    {"RUKUSHIJIAN", "入库时间"},  {"GONGHUOSHANGMINCHENG", "供货商"}, {"CHANPINPIHAO", "产品批号"},
    {"YOUXIAORIQI", "有效期"},    {"SHENGYUSHULIANG", "本批余量"}, {"DW", "单位"},
    {"GG", "规格"},               {"JX", "剂型"},             {"RUKU_JJ", "进价"},
    {"DJ_SJ", "售价"},            {"SCDWDZ", "生产单位地址"}};
// The order is shared by three places: this list, the header labels in buildUi and the cells in
// ShuaXinZongJi. A new column must go into all of them at the same position, before cCount, which
// sets the grid's width.
enum Col { cJiYao, cYiBao, cDaLei, cMuLu, cMingCheng, cGuiGe, cZhuiSuMa, cJinJia, cChuKuJia, cChuKuLiang, cDanWei,
           cJiXing, cJieGuo, cCount };

// Only the number of decoded codes is wanted, so the strings are dropped. A negative result from
// the decoder is shown as 0.
int codeCount(const QString &encoded)
{
    QStringList codes;
    return std::max(0, TzqkFunPack_Text::_Base64StrToStrArr(encoded, codes));
}
} // namespace

TWuPinChuKuFrm::TWuPinChuKuFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("品目出库登记"));
    // Qt deletes the window once a close is accepted, so it must be created with new, and no
    // caller may keep using its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The dialog edits the caller's list in place and the result is true only for OK. Callers pass
    // a local list and hand it to m_doc only on true, so a cancelled dialog changes no line.
    CaiJi = [this](TZhuiSuMaCaiJiList &lst, const QString &key) {
        TYaoPinZhuiSuMaCaiJiDlg dlg(this, m_pUSD, false, lst, key);
        return dlg.ShowModal() == GLO_ChuangKou_DuiHuaKuang::mrOk;
    };
    buildUi();
    // Needs buildUi to have run, since the search box is created there.
    Edit_3MLJianSuo->Edit->setFocus();
    // Announces the window as opened; the destructor sends the matching closing message, so the
    // two must stay paired.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TWuPinChuKuFrm::~TWuPinChuKuFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TWuPinChuKuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    ComboBox_ChuKuDanLeiXing = new QComboBox(this);
    ComboBox_ChuKuDanLeiXing->addItems(TWuPinChuKuDan::ChuKuLeiXing());
    Edit_KeHuMingCheng = new QLineEdit(this);
    Edit_KeHuMingCheng->setPlaceholderText(QStringLiteral("(选填)"));
    Edit_KeHuMingCheng->setMaxLength(100);
    Edit_KeHuMingCheng->setMinimumWidth(200);
    head->addWidget(new QLabel(QStringLiteral("本单出库类型"), this));
    head->addWidget(ComboBox_ChuKuDanLeiXing);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("客户名称"), this));
    head->addWidget(Edit_KeHuMingCheng);
    head->addStretch();
    Button_TiChuTiaoMu = new QPushButton(QStringLiteral("剔除品目"), this);
    Button_DanJuCunPan = new QPushButton(QStringLiteral("本单存盘"), this);
    Button_DaYinGuanLi = new QPushButton(QStringLiteral("打出库单"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button_TiChuTiaoMu, Button_DanJuCunPan, Button_DaYinGuanLi, Button_Exit})
        head->addWidget(b);
    root->addLayout(head);

    auto *body = new QHBoxLayout;
    auto *entry = new QGroupBox(QStringLiteral("出库品目登记"), this);
    entry->setFixedWidth(400);
    auto *ev = new QVBoxLayout(entry);
    Edit_3MLJianSuo = new TPinMuJianSuo(entry, [] { return TWuPinChuKuDan::PiCiLieBiao(*MyDataModule()); }, kPiCi);
    Edit_3MLJianSuo->Edit->setPlaceholderText(QStringLiteral("输入拼音等检索"));
    Edit_3MLJianSuo->SheSaoMa(
        [](const QString &code) { return TPinMuJianSuo::TiaoMaPinMu(*MyDataModule(), code); });
    ev->addWidget(Edit_3MLJianSuo);
    auto *form = new QFormLayout;
    Edit_MC = readOnly(entry, Qt::ClickFocus);
    Edit_GG = readOnly(entry, Qt::ClickFocus);
    Edit_DW = readOnly(entry, Qt::ClickFocus);
    Edit_SCDWDZ = readOnly(entry, Qt::ClickFocus);
    Edit_SHENGYUSHULIANG = readOnly(entry, Qt::ClickFocus);
    Edit_RUKUSHIJIAN = readOnly(entry, Qt::ClickFocus);
    Edit_GongHuoShang = readOnly(entry, Qt::ClickFocus);
    Edit_CHANPINPIHAO = readOnly(entry, Qt::ClickFocus);
    Edit_YOUXIAORIQI = readOnly(entry, Qt::ClickFocus);
    Edit_SL = new QLineEdit(entry);
    // Up to nine digits without sign or decimal point, so the largest entry is 999999999. An empty
    // box and 0 also match, so Enter still moves on from them and the check is left to JiaoYan.
    Edit_SL->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), Edit_SL));
    Edit_SL->setAlignment(Qt::AlignRight);
    Edit_ZhuiSuMa = readOnly(entry, Qt::ClickFocus);
    // StrongFocus accepts Tab as well as a click, so this box can be reached from the keyboard,
    // unlike the ClickFocus asked for in the line that creates it.
    Edit_ZhuiSuMa->setFocusPolicy(Qt::StrongFocus);
    Edit_ZhuiSuMa->setPlaceholderText(QStringLiteral("(选填)双击采集"));
    Edit_ZhuiSuMa->setToolTip(QStringLiteral("采集的追溯码应当同本批次入库采集对应"));
    // QLineEdit has no double-click signal, so the event is caught in eventFilter.
    Edit_ZhuiSuMa->installEventFilter(this);
    Edit_SHENGYUSHULIANG->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("已选登记出库品目名称"), Edit_MC);
    form->addRow(QStringLiteral("规格"), Edit_GG);
    form->addRow(QStringLiteral("单位"), Edit_DW);
    form->addRow(QStringLiteral("生产单位"), Edit_SCDWDZ);
    form->addRow(QStringLiteral("本批库存余量"), Edit_SHENGYUSHULIANG);
    form->addRow(QStringLiteral("本批入库日期"), Edit_RUKUSHIJIAN);
    form->addRow(QStringLiteral("本批供货商"), Edit_GongHuoShang);
    form->addRow(QStringLiteral("本批批号"), Edit_CHANPINPIHAO);
    form->addRow(QStringLiteral("本批有效期"), Edit_YOUXIAORIQI);
    form->addRow(QStringLiteral("登记出库量"), Edit_SL);
    form->addRow(QStringLiteral("双击采集追溯码"), Edit_ZhuiSuMa);
    ev->addLayout(form);
    Button_NaRuDengJi = new QPushButton(QStringLiteral("纳入登记"), entry);
    ev->addWidget(Button_NaRuDengJi);
    ev->addStretch();
    body->addWidget(entry);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("本单出库品目表(双击采集追溯码)："), this));
    StringGrid = new QTableWidget(0, cCount, this);
    StringGrid->setHorizontalHeaderLabels({QStringLiteral("基药"), QStringLiteral("医保"), QStringLiteral("大类别"),
                                           QStringLiteral("目录ID"), QStringLiteral("品目名称"), QStringLiteral("规格"),
                                           QStringLiteral("追溯码数量"), QStringLiteral("进货价"),
                                           QStringLiteral("出库价"), QStringLiteral("出库量"), QStringLiteral("单位"),
                                           QStringLiteral("剂型"), QStringLiteral("出库结果")});
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->verticalHeader()->setDefaultSectionSize(24);
    right->addWidget(StringGrid, 1);
    Label_ZongJi = new QLabel(QStringLiteral("总计:"), this);
    right->addWidget(Label_ZongJi);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    auto *print = new QMenu(this);
    print->addAction(QStringLiteral("打印当前出库单"), this, &TWuPinChuKuFrm::MenuItem_DaYinChuKuDanClick);
    print->addAction(QStringLiteral("设计我的出库单打印格式模板"), this, &TWuPinChuKuFrm::MenuItem_SheJiMuBanClick);
    connect(Button_DaYinGuanLi, &QPushButton::clicked, this,
            [this, print] { print->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_DaYinGuanLi)); });
    // Moving through the search results only refreshes the shown fields; choosing a batch also
    // resets the quantity and the codes.
    connect(Edit_3MLJianSuo, &TPinMuJianSuo::DangQianBianHua, this, &TWuPinChuKuFrm::showCurrentBatch);
    connect(Edit_3MLJianSuo, &TPinMuJianSuo::XuanDingLe, this, &TWuPinChuKuFrm::XuanDingPiCi);
    // Enter in the quantity and the code box moves on to the next control
    connect(Edit_SL, &QLineEdit::returnPressed, this, [this] {
        Edit_ZhuiSuMa->setFocus();
        Edit_ZhuiSuMa->selectAll();
    });
    connect(Edit_ZhuiSuMa, &QLineEdit::returnPressed, this, [this] { Button_NaRuDengJi->setFocus(); });
    connect(Button_NaRuDengJi, &QPushButton::clicked, this, &TWuPinChuKuFrm::Button_NaRuDengJiClick);
    connect(Button_TiChuTiaoMu, &QPushButton::clicked, this, &TWuPinChuKuFrm::Button_TiChuTiaoMuClick);
    connect(Button_DanJuCunPan, &QPushButton::clicked, this, &TWuPinChuKuFrm::Button_DanJuCunPanClick);
    // The signal's row and column are not taken by the slot, which reads the grid's current row
    // instead.
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, &TWuPinChuKuFrm::StringGridCellDblClick);
    // Goes through closeEvent, so the question about unsaved lines is asked here too.
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1340, 700);
}

// Returning true consumes the double click, so the line edit does not go on to select text with
// it. Other events go to the base class.
bool TWuPinChuKuFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit_ZhuiSuMa && event->type() == QEvent::MouseButtonDblClick) {
        Edit_ZhuiSuMaDblClick();
        return true;
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

// Returns false and leaves p untouched when the search box has no current row. Otherwise
// PiCi::Cong builds the batch, fetching each field by name through the lambda.
bool TWuPinChuKuFrm::currentBatch(TWuPinChuKuDan::PiCi &p) const
{
    if (!Edit_3MLJianSuo->YouDangQian())
        return false;
    p = TWuPinChuKuDan::PiCi::Cong([this](const QString &f) { return Edit_3MLJianSuo->ZhiDuan(f); });
    return true;
}

void TWuPinChuKuFrm::showCurrentBatch()
{
    auto t = [this](const char *f) { return Edit_3MLJianSuo->ZhiDuan(QLatin1String(f)).toString().trimmed(); };
    Edit_MC->setText(t("MC"));
    Edit_GG->setText(t("GG"));
    Edit_DW->setText(t("DW"));
    Edit_SCDWDZ->setText(t("SCDWDZ"));
    Edit_SHENGYUSHULIANG->setText(t("SHENGYUSHULIANG"));
    // Converted to a date first so that the time of day is dropped. A null value gives an invalid
    // date, which Qt turns into empty text.
    Edit_RUKUSHIJIAN->setText(
        Edit_3MLJianSuo->ZhiDuan(QStringLiteral("RUKUSHIJIAN")).toDate().toString(QStringLiteral("yyyy-MM-dd")));
    Edit_GongHuoShang->setText(t("GONGHUOSHANGMINCHENG"));
    Edit_CHANPINPIHAO->setText(t("CHANPINPIHAO"));
    Edit_YOUXIAORIQI->setText(
        Edit_3MLJianSuo->ZhiDuan(QStringLiteral("YOUXIAORIQI")).toDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void TWuPinChuKuFrm::XuanDingPiCi()
{
    showCurrentBatch();
    // The codes were collected for the batch chosen before. Left in place, they would be added to
    // the next line under a different batch.
    m_codes.clear();
    Edit_ZhuiSuMa->clear();
    Edit_SL->clear();
    Edit_SL->setFocus();
}

// Rebuilds the whole grid from m_doc, so row r is always line r; the double click and the removal
// rely on that to turn a row into a line.
void TWuPinChuKuFrm::ShuaXinZongJi()
{
    const int current = StringGrid->currentRow();
    const auto &lines = m_doc.Hangs();
    StringGrid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const TWuPinChuKuDan::Hang &h = lines[r];
        // Must follow the order of Col. The first cell has no text because its value is shown as a
        // check mark.
        const QStringList cells{QString(),
                                h.YBLB,
                                h.LB_3MDLB,
                                QString::number(h.MLSN),
                                h.MC,
                                h.GG,
                                QString::number(h.ZHUISUMA_SL),
                                h.JJ.toString(3),
                                h.SJ.toString(3),
                                QString::number(h.SL),
                                h.DW,
                                h.JX,
                                h.RE_CHUKUSHIBAIYUANYIN};
        for (int c = 0; c < cells.size(); ++c) {
            auto *it = new QTableWidgetItem(cells[c]);
            if (c == cJiYao) {
                // The grid's NoEditTriggers does not stop clicks on a check box; without clearing
                // this flag the operator could toggle a mark that never reaches the document.
                it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
                it->setData(Qt::CheckStateRole, h.YPSFJY ? Qt::Checked : Qt::Unchecked);
            }
            if (c == cMuLu || c == cZhuiSuMa || c == cJinJia || c == cChuKuJia || c == cChuKuLiang)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // An empty result means none is recorded for the line, and "OK" keeps the normal
            // colour; any other text is shown in red.
            if (c == cJieGuo && !h.RE_CHUKUSHIBAIYUANYIN.isEmpty() && h.RE_CHUKUSHIBAIYUANYIN != QLatin1String("OK"))
                it->setForeground(Qt::red);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // redraws do not pile up items.
            StringGrid->setItem(r, c, it);
        }
    }
    StringGrid->resizeColumnsToContents();
    // The selection returns by position, not by line. With five lines, removing row 2 selects the
    // line that moved up into row 2; removing row 4 leaves only rows 0 to 3, so nothing is
    // reselected.
    if (current >= 0 && current < StringGrid->rowCount())
        StringGrid->selectRow(current);
    Label_ZongJi->setText(m_doc.HeJiWenBen());
}

// Returns void so that the slots can refuse and leave in one statement.
void TWuPinChuKuFrm::refused(QWidget *at, const QString &text)
{
    TzqkFunPack::AppendGlowEffect(at);
    TzqkFunPack::BaloonPopup(this, at, text);
}

// Maps the field named by a failed check to the widget where the message appears; a field without
// its own widget here falls back to the given button.
QWidget *TWuPinChuKuFrm::refusalAt(TWuPinChuKuDan::ZiDuan z, QWidget *button) const
{
    switch (z) {
    case TWuPinChuKuDan::ZiDuan::JianSuo:
        return Edit_3MLJianSuo->Edit;
    case TWuPinChuKuDan::ZiDuan::MingCheng:
        return Edit_MC;
    case TWuPinChuKuDan::ZiDuan::ShuLiang:
        return Edit_SL;
    default:
        return button;
    }
}

void TWuPinChuKuFrm::Edit_ZhuiSuMaDblClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_DanJuCunPan, TWuPinChuKuDan::YiCunPanWenBen);
    TWuPinChuKuDan::PiCi p;
    if (!currentBatch(p))
        return refused(Edit_3MLJianSuo->Edit, TWuPinChuKuDan::QingJianSuoWenBen);
    TZhuiSuMaCaiJiList lst = m_doc.XinHangCaiJi(p, TWuPinChuKuDan::ShuLiang(Edit_SL->text(), 1), m_codes);
    // "-1" is the key of the entry still being made, which gets its line number only when it is
    // added. Existing lines are opened by their MINGXIJILUSN.
    if (!CaiJi(lst, QStringLiteral("-1")))
        return;
    m_codes = TWuPinChuKuDan::XinHangMa(lst);
    // The box shows how many codes there are, not the codes: three codes appear as "3", none as an
    // empty box. The encoded text itself stays in m_codes.
    Edit_ZhuiSuMa->setText(m_codes.isEmpty() ? QString() : QString::number(codeCount(m_codes)));
    m_doc.JieShouCaiJi(lst); // a code moved off another line there leaves that line too
    ShuaXinZongJi();
}

void TWuPinChuKuFrm::Button_NaRuDengJiClick()
{
    TWuPinChuKuDan::PiCi p;
    const bool chosen = currentBatch(p);
    qint64 sl = 0;
    // A null pointer tells the check that no batch is current. The quantity comes back through sl,
    // and p and sl are used only after r.ok().
    const TWuPinChuKuDan::JieGuo r = m_doc.JiaoYan(chosen ? &p : nullptr, Edit_SL->text(), sl);
    if (!r.ok()) {
        QWidget *at = refusalAt(r.ziDuan, Button_NaRuDengJi);
        refused(at, r.wenBen);
        if (at == Edit_SL)
            Edit_SL->setFocus();
        return;
    }
    qint64 lineId = -1;
    try {
        // The number is drawn only after the check, so a refused entry uses none up. If the call
        // throws, the slot leaves before touching the document, and the typed entry stays for
        // another try.
        lineId = MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Must come before the clearing below, since it takes the codes from m_codes.
    m_doc.TianJia(p, sl, m_codes, lineId);
    ShuaXinZongJi();
    Edit_SL->clear();
    m_codes.clear();
    Edit_ZhuiSuMa->clear();
    // Selected so that typing the next search replaces the old text.
    Edit_3MLJianSuo->Edit->selectAll();
    Edit_3MLJianSuo->Edit->setFocus();
}

void TWuPinChuKuFrm::StringGridCellDblClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_TiChuTiaoMu, TWuPinChuKuDan::YiCunPanWenBen);
    const int row = StringGrid->currentRow();
    if (m_doc.Hangs().isEmpty() || row < 0 || row >= m_doc.Hangs().size())
        return;
    // The list is asked of the document as a whole; the clicked line is named only by the key. The
    // edited list therefore goes back in one piece and the full grid is redrawn.
    TZhuiSuMaCaiJiList lst = m_doc.CaiJiLieBiao();
    if (!CaiJi(lst, QString::number(m_doc.Hangs().at(row).MINGXIJILUSN)))
        return;
    m_doc.JieShouCaiJi(lst);
    ShuaXinZongJi();
}

void TWuPinChuKuFrm::Button_TiChuTiaoMuClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_TiChuTiaoMu, TWuPinChuKuDan::YiCunPanWenBen);
    // The current row is -1 when nothing is selected, so the range is checked before it is used as
    // a line index.
    const int row = StringGrid->currentRow();
    if (m_doc.Hangs().isEmpty() || row < 0 || row >= m_doc.Hangs().size())
        return;
    if (TzqkFunPack::MessageBox_Confirm(m_doc.TiChuWenTi(row)) != TzqkFunPack::mrYes)
        return;
    m_doc.TiChu(row);
    ShuaXinZongJi();
}

void TWuPinChuKuFrm::Button_DanJuCunPanClick()
{
    if (m_doc.Hangs().isEmpty())
        return;
    if (m_doc.YiCunPan())
        return refused(Button_DanJuCunPan, TWuPinChuKuDan::ChongFuCunPanWenBen);
    // Read once, so the type the operator confirms is the type that is saved.
    const QString leixing = ComboBox_ChuKuDanLeiXing->currentText();
    if (TzqkFunPack::MessageBox_Confirm(m_doc.CunPanWenTi(leixing)) != TzqkFunPack::mrYes)
        return;
    TMyDataModule &dm = *MyDataModule();
    const bool ok = m_doc.CunPan(dm, m_pUSD, leixing, Edit_KeHuMingCheng->text());
    // Redrawn before the outcome is looked at, so that the result column shows what each line
    // carries after a failed save as well.
    ShuaXinZongJi();
    // When YouKuCunBuZu() holds, the document's fixed text is shown; otherwise the message comes
    // from the same dm that CunPan used, so no other call on dm should come in between.
    if (!ok)
        return TzqkFunPack::MessageBox_Information(m_doc.YouKuCunBuZu() ? TWuPinChuKuDan::CunPanShiBaiWenBen
                                                                          : dm.FailureMessage());
    // The two pointers have different types, so the list type is spelled out for the loop to
    // compile. Both inputs were passed to the save and are locked to keep showing what was passed.
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox_ChuKuDanLeiXing, Edit_KeHuMingCheng})
        w->setEnabled(false);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TWuPinChuKuFrm::MenuItem_DaYinChuKuDanClick()
{
    // Printing identifies the document by its number, so it is refused until the document has been
    // saved.
    if (!m_doc.YiCunPan())
        return TzqkFunPack::MessageBox_Error(TWuPinChuKuDan::WeiCunPanDaYinWenBen);
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, kLeiBie, m_doc.DanJuHao());
}

// Works on the template alone, so it needs neither lines nor a saved document.
void TWuPinChuKuFrm::MenuItem_SheJiMuBanClick()
{
    KuCunDanJuDaYin::SheJi(this, &m_pUSD, kLeiBie);
}

void TWuPinChuKuFrm::closeEvent(QCloseEvent *e)
{
    // Asks only when lines were added but not saved; a quantity or codes still in the entry boxes
    // do not count. Any answer but yes ignores the event, which keeps the window open and so also
    // prevents its deletion on close.
    if (!m_doc.YiCunPan() && !m_doc.Hangs().isEmpty() &&
        TzqkFunPack::MessageBox_Confirm(TWuPinChuKuDan::TuiChuWenTi) != TzqkFunPack::mrYes) {
        e->ignore();
        return;
    }
    GLO_ChuangKou_DuoKaiChuangKou::closeEvent(e);
}
