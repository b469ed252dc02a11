/*
 * Shows the scan model as a window: a grid of document lines on the left, and the current line
 * with its codes and the scan box on the right. The model holds the current line and every code,
 * and the widgets only mirror it. Enter in the scan box, a double-click on a code or a new grid
 * row changes the model first, then showCurrent redraws from it. The caller's list is written on
 * one path, confirmation; leaving any other way goes through reject, which may ask first.
 */
#include "UYaoPinZhuiSuMaCaiJiDlg.h"

#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UFormParts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds the database lookups from the list as the caller passed it, so that batches named by its
// keys are not counted as stock elsewhere. MyDataModule() is dereferenced here, so the data module
// must be set before the dialog is created.
TYaoPinZhuiSuMaCaiJiDlg::TYaoPinZhuiSuMaCaiJiDlg(QWidget *Owner, const TmyUserSecurityData &usd,
                                                 bool bShiFouRuKuCaiJi, TZhuiSuMaCaiJiList &lst,
                                                 const QString &init_weiyijiluhao)
    : TYaoPinZhuiSuMaCaiJiDlg(Owner, usd, bShiFouRuKuCaiJi, lst, init_weiyijiluhao,
                              TZhuiSuMaCaiJiMoXing::ShuJuKuChaZhao(*MyDataModule(), lst))
{
}

// The model works on its own lines, while m_pList and m_pUSD are references: the caller's list and
// user data must outlive the dialog. buildUi comes first because showLines and showCurrent write
// into the widgets it creates.
TYaoPinZhuiSuMaCaiJiDlg::TYaoPinZhuiSuMaCaiJiDlg(QWidget *Owner, const TmyUserSecurityData &usd,
                                                 bool bShiFouRuKuCaiJi, TZhuiSuMaCaiJiList &lst,
                                                 const QString &init_weiyijiluhao,
                                                 TZhuiSuMaCaiJiMoXing::ChaZhao chaZhao)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_moXing(bShiFouRuKuCaiJi, lst, init_weiyijiluhao, std::move(chaZhao)),
      m_pUSD(usd), m_pList(lst)
{
    setWindowTitle(QStringLiteral("药品追溯码和药械耗材UDI码采集"));
    buildUi();
    showLines();
    showCurrent();
    // The right column is fixed at 360 pixels, so one line leaves the grid under 420 pixels of the
    // 780, and several lines leave it under 620 of the 980.
    resize(lst.size() <= 1 ? 780 : 980, 600);
    Edit_SaoMaQu->setFocus();
}

void TYaoPinZhuiSuMaCaiJiDlg::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *left = new QGroupBox(QStringLiteral("1.本批待采集追溯码或UDI码品目列表"), this);
    auto *lv = new QVBoxLayout(left);
    Grid = new QTableWidget(0, 9, left);
    Grid->setHorizontalHeaderLabels({QStringLiteral("产品批号"), QStringLiteral("已采码数量"), QStringLiteral("项目名称"),
                                     QStringLiteral("规格"), QStringLiteral("数量"), QStringLiteral("单位"),
                                     QStringLiteral("剂型"), QStringLiteral("生产单位地址"), QStringLiteral("目录ID")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    lv->addWidget(Grid);
    body->addWidget(left, 1);

    auto *right = new QGroupBox(QStringLiteral("2.当前采集追溯码品目名称"), this);
    right->setFixedWidth(360);
    auto *rv = new QVBoxLayout(right);
    auto *form = new QFormLayout;
    Edit_MC = readOnly(right);
    Edit_GG = readOnly(right);
    Edit_DW = readOnly(right);
    Edit_SCDWDZ = readOnly(right);
    Edit_YiCaiJi = readOnly(right);
    Edit_SL = readOnly(right);
    Edit_PiHao = readOnly(right);
    Edit_JX = readOnly(right);
    form->addRow(QStringLiteral("名称"), Edit_MC);
    form->addRow(QStringLiteral("规格"), Edit_GG);
    form->addRow(QStringLiteral("单位"), Edit_DW);
    form->addRow(QStringLiteral("生产单位地址"), Edit_SCDWDZ);
    form->addRow(QStringLiteral("已采集追溯码数量"), Edit_YiCaiJi);
    form->addRow(QStringLiteral("数量"), Edit_SL);
    form->addRow(QStringLiteral("产品批号"), Edit_PiHao);
    form->addRow(QStringLiteral("剂型"), Edit_JX);
    rv->addLayout(form);
    auto *warn = new QLabel(QStringLiteral("<b>切勿将商品条码当作追溯码扫描</b>"), right);
    warn->setStyleSheet(QStringLiteral("color:#c00000;"));
    rv->addWidget(warn);
    rv->addWidget(new QLabel(QStringLiteral("3.扫码采集区"), right));
    Edit_SaoMaQu = new QLineEdit(right);
    Edit_SaoMaQu->setPlaceholderText(QStringLiteral("扫码采集区..."));
    // Only the first 200 characters of a longer text stay in the box, and that is what the model
    // gets.
    Edit_SaoMaQu->setMaxLength(200);
    rv->addWidget(Edit_SaoMaQu);
    ListBox_ZhuiSuMaLieBiao = new QListWidget(right);
    rv->addWidget(ListBox_ZhuiSuMaLieBiao, 1);
    body->addWidget(right);
    root->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button2 = new QPushButton(QStringLiteral("确定"), this);
    Button_QuXiao = new QPushButton(QStringLiteral("取消"), this);
    // Enter belongs to the scanner: no button takes it
    for (QPushButton *b : {Button2, Button_QuXiao}) {
        // Push buttons in a dialog are auto-default from the start, so the Enter that ends a scan
        // could otherwise also press one of them.
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    connect(Edit_SaoMaQu, &QLineEdit::returnPressed, this, &TYaoPinZhuiSuMaCaiJiDlg::Edit_SaoMaQuEnter);
    connect(ListBox_ZhuiSuMaLieBiao, &QListWidget::itemDoubleClicked, this, &TYaoPinZhuiSuMaCaiJiDlg::ShanChuMa);
    // Reacts to a row chosen in the grid. Row -1 means the grid has no current cell, and a move
    // between columns of the current line needs no redraw.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row < 0 || row == m_moXing.DangQian())
            return;
        m_moXing.SheDangQian(row);
        showCurrent();
    });
    connect(Button2, &QPushButton::clicked, this, &TYaoPinZhuiSuMaCaiJiDlg::Button2Click);
    // Connected to the overriding reject, so this button asks the same question as Esc and the
    // close box.
    connect(Button_QuXiao, &QPushButton::clicked, this, &TYaoPinZhuiSuMaCaiJiDlg::reject);
}

// Fills the whole grid from the model. The order of `cells` must match the header labels in
// buildUi, and column 1 must remain the code count because showCurrent updates it by that number.
void TYaoPinZhuiSuMaCaiJiDlg::showLines()
{
    Grid->setRowCount(m_moXing.HangShu());
    for (int r = 0; r < m_moXing.HangShu(); ++r) {
        const _ZhuiSuMa_CaiJiJieDian &l = m_moXing.Hang(r);
        const QStringList cells{l.CHANPINPIHAO, QString::number(m_moXing.MaShu(r)), l.MC, l.GG,
                                QString::number(l.SL), l.DW, l.JX, l.SCDWDZ, QString::number(l.MLSN)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *it = new QTableWidgetItem(cells[c]);
            // The numeric columns, which are code count, quantity and catalogue ID, are aligned
            // right.
            if (c == 1 || c == 4 || c == 8)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, c, it);
        }
    }
    Grid->resizeColumnsToContents();
}

// Redraws the right column, the code list and the grid's count for the model's current line. With
// no current line (-1) it leaves the fields and the list empty.
void TYaoPinZhuiSuMaCaiJiDlg::showCurrent()
{
    const int row = m_moXing.DangQian();
    ListBox_ZhuiSuMaLieBiao->clear();
    if (row < 0) {
        for (QLineEdit *e : {Edit_MC, Edit_GG, Edit_DW, Edit_SCDWDZ, Edit_YiCaiJi, Edit_SL, Edit_PiHao, Edit_JX})
            e->clear();
        return;
    }
    const _ZhuiSuMa_CaiJiJieDian &l = m_moXing.Hang(row);
    Edit_MC->setText(l.MC);
    Edit_GG->setText(l.GG);
    Edit_DW->setText(l.DW);
    Edit_SCDWDZ->setText(l.SCDWDZ);
    Edit_YiCaiJi->setText(QString::number(m_moXing.MaShu(row)));
    Edit_SL->setText(QString::number(l.SL));
    Edit_PiHao->setText(l.CHANPINPIHAO);
    Edit_JX->setText(l.JX);
    for (const QString &code : m_moXing.MaLieBiao(row)) {
        // List rows follow the order of the model's codes, so a row number here is also the code's
        // index in the model; ShanChuMa and the duplicate case depend on that. The visible text
        // carries a hint, so the bare code is kept under UserRole.
        auto *it = new QListWidgetItem(code + QStringLiteral("  双击删除"), ListBox_ZhuiSuMaLieBiao);
        it->setData(Qt::UserRole, code);
    }
    if (Grid->currentRow() != row) {
        // The model has already moved to this line, for example after a scan in issue mode, so the
        // grid's change must not be reported back as a choice of the user.
        const QSignalBlocker block(Grid);
        Grid->setCurrentCell(row, 0);
    }
    if (Grid->item(row, 1))
        Grid->item(row, 1)->setText(QString::number(m_moXing.MaShu(row)));
}

// Passes the scan to the model and shows the outcome. An accepted code empties the box; a refused
// one stays there selected, so the next scan overwrites it instead of being appended.
void TYaoPinZhuiSuMaCaiJiDlg::Edit_SaoMaQuEnter()
{
    const TZhuiSuMaCaiJiMoXing::JieGuo j = m_moXing.SaoRu(Edit_SaoMaQu->text());
    switch (j.zhuangTai) {
    case TZhuiSuMaCaiJiMoXing::ZhuangTai::HuLue:
        return;
    case TZhuiSuMaCaiJiMoXing::ZhuangTai::JieShou:
        showCurrent();
        Edit_SaoMaQu->clear();
        Edit_SaoMaQu->setFocus();
        // the operator sees at a glance which line took the code
        TzqkFunPack::AppendGlowEffect(Edit_MC, 1);
        return;
    case TZhuiSuMaCaiJiMoXing::ZhuangTai::ChongFu:
        TzqkFunPack::MessageBox_Error(j.wenBen);
        if (j.hang != m_moXing.DangQian()) {
            m_moXing.SheDangQian(j.hang);
            showCurrent();
        }
        ListBox_ZhuiSuMaLieBiao->setCurrentRow(j.weiZhi);
        ListBox_ZhuiSuMaLieBiao->scrollToItem(ListBox_ZhuiSuMaLieBiao->currentItem());
        Edit_SaoMaQu->selectAll();
        Edit_SaoMaQu->setFocus();
        return;
    case TZhuiSuMaCaiJiMoXing::ZhuangTai::ManLe:
    case TZhuiSuMaCaiJiMoXing::ZhuangTai::ZaiKu:
        TzqkFunPack::MessageBox_Error(j.wenBen);
        Edit_SaoMaQu->selectAll();
        Edit_SaoMaQu->setFocus();
        return;
    }
}

void TYaoPinZhuiSuMaCaiJiDlg::ShanChuMa(QListWidgetItem *item)
{
    // Taken before anything else because showCurrent clears the list, which deletes `item`.
    const int index = ListBox_ZhuiSuMaLieBiao->row(item);
    const QString question = m_moXing.ShanChuWenTi(index);
    if (question.isEmpty() || TzqkFunPack::MessageBox_Confirm(question) != TzqkFunPack::mrYes)
        return;
    m_moXing.ShanChu(index);
    showCurrent();
    Edit_SaoMaQu->clear();
    Edit_SaoMaQu->setFocus();
}

void TYaoPinZhuiSuMaCaiJiDlg::Button2Click()
{
    // QueDing returns false when there are no lines; the dialog then stays open and the caller's
    // list is unchanged.
    if (m_moXing.QueDing(m_pList))
        SetModalResult(mrOk);
}

// The base class closes the dialog only when nothing new would be lost or the user answers yes;
// any other answer keeps it open with the codes intact.
void TYaoPinZhuiSuMaCaiJiDlg::reject()
{
    const QString question = m_moXing.GuanBiWenTi();
    if (!question.isEmpty() && TzqkFunPack::MessageBox_Confirm(question) != TzqkFunPack::mrYes)
        return;
    GLO_ChuangKou_DuiHuaKuang::reject();
}
