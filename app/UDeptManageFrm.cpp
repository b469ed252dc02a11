/*
 * Lists the departments and lets the user add or edit one in a drawer beside the list.
 * Edit_NameTag links the steps: the add button sets it to -1, the edit button sets it to the
 * selected row's DEPTSN, and CornerButton_SaveClick reads it to choose between insert and update.
 * A save checks the name for duplicates, asks for confirmation and writes through the data module.
 * After a successful write the list is queried again and the saved department is found by its
 * number, since its row may have moved.
 */
#include "UDeptManageFrm.h"

#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// buildUi comes first because OpenDeptList fills the grid that buildUi creates.
TDeptManageFrm::TDeptManageFrm(QWidget *AOwner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(AOwner), m_usd(usd)
{
    setWindowTitle(QStringLiteral("科室部门设置管理"));
    buildUi();
    resize(860, 560);
    OpenDeptList();
}

TDeptManageFrm::~TDeptManageFrm() = default;

void TDeptManageFrm::buildUi()
{
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("增加科室"), this);
    Button4 = new QPushButton(QStringLiteral("修改信息"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button4);
    buttons->addStretch();
    buttons->addWidget(Button_Exit);
    left->addLayout(buttons);
    left->addWidget(new QLabel(QStringLiteral("科室列表："), this));
    m_depts.build(this, left);
    m_depts.view->setObjectName(QStringLiteral("StringGrid_Dept"));
    CornerButton_ExportToXls = CreateDaoChuExcelButton(this, &m_usd, m_depts.view);
    // The row holds four items at this point (two buttons, the stretch, exit), so count - 2 is
    // index 2: export lands after the edit button and before the stretch. Adding items above this
    // line shifts that position.
    buttons->insertWidget(buttons->count() - 2, CornerButton_ExportToXls);
    root->addLayout(left, 1);

    Drawer = new QGroupBox(QStringLiteral("科室信息"), this);
    auto *form = new QFormLayout;
    Edit_Name = new QLineEdit(Drawer);
    Edit_Name->setMaxLength(100);
    PopupBox_Kind = new QComboBox(Drawer);
    // The text of an entry is itself what gets stored as DEPTKIND, and Button4Click finds the
    // entry again by that text. Rewording one here cuts it off from the rows already saved under
    // the old wording.
    PopupBox_Kind->addItems({QStringLiteral("临床"), QStringLiteral("财务"), QStringLiteral("药房"),
                             QStringLiteral("检查"), QStringLiteral("化验"), QStringLiteral("后勤")});
    PopupBox_Kind->setCurrentIndex(0);
    CheckBox_IsLocked = new QCheckBox(QStringLiteral("关闭该科室"), Drawer);
    Edit_GuaHaoDanQianZhui = new QLineEdit(Drawer);
    Edit_GuaHaoDanQianZhui->setMaxLength(3);
    const QString hint = QStringLiteral("如需挂号单则必须设置，每个科室必须不同。用于区分不同科室病人的挂号单顺序号");
    Edit_GuaHaoDanQianZhui->setPlaceholderText(hint);
    Edit_GuaHaoDanQianZhui->setToolTip(hint);
    form->addRow(QStringLiteral("名    称"), Edit_Name);
    form->addRow(QStringLiteral("类    别"), PopupBox_Kind);
    form->addRow(QString(), CheckBox_IsLocked);
    form->addRow(QStringLiteral("挂号前缀"), Edit_GuaHaoDanQianZhui);
    CornerButton_Save = new QPushButton(QStringLiteral("存盘"), Drawer);
    CornerButton_Cancel = new QPushButton(QStringLiteral("关闭"), Drawer);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(CornerButton_Save);
    row->addWidget(CornerButton_Cancel);
    auto *v = new QVBoxLayout(Drawer);
    v->addLayout(form);
    v->addLayout(row);
    v->addStretch();
    root->addWidget(Drawer);
    Drawer->hide();

    connect(Button1, &QPushButton::clicked, this, &TDeptManageFrm::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TDeptManageFrm::Button4Click);
    // A double click runs the same handler as the edit button; the index carried by the signal is
    // dropped and the handler asks the grid for its current row.
    connect(m_depts.view, &QTableView::doubleClicked, this, &TDeptManageFrm::Button4Click);
    connect(Button_Exit, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CornerButton_Save, &QPushButton::clicked, this, &TDeptManageFrm::CornerButton_SaveClick);
    // Closing just hides the drawer. The fields and Edit_NameTag keep their values until one of
    // the two opening buttons sets them again.
    connect(CornerButton_Cancel, &QPushButton::clicked, Drawer, &QWidget::hide);
}

// isHidden tells whether the drawer itself was hidden. isVisible would also be false while the
// dialog around it is not on screen.
bool TDeptManageFrm::DrawerOpen() const
{
    return !Drawer->isHidden();
}

void TDeptManageFrm::OpenDeptList()
{
    // False sorts before true, so open departments come first and closed ones gather at the end.
    // R_GUID and R_LASTMODIFYTIME are fetched but are not among the columns shown.
    m_depts.model->setDataSet(MyDataModule()->Query(
        QStringLiteral("SELECT DEPTSN, DEPTNAME, GUAHAODANQIANZHUI, DEPTKIND, ISLOCKED, R_GUID, R_LASTMODIFYTIME "
                       "FROM G_AE02_A1 ORDER BY ISLOCKED ASC, DEPTKIND ASC, DEPTSN ASC")));
    m_depts.showColumns({{"DEPTSN", QStringLiteral("科室ID")},
                         {"DEPTNAME", QStringLiteral("科室名称")},
                         {"GUAHAODANQIANZHUI", QStringLiteral("挂号单排号前缀")},
                         {"DEPTKIND", QStringLiteral("科室类别")},
                         {"ISLOCKED", QStringLiteral("关闭")}});
}

void TDeptManageFrm::Button1Click()
{
    // kind and "关闭" keep their last state
    Edit_Name->clear();
    Edit_GuaHaoDanQianZhui->clear();
    // No department has this number, so the next save takes the insert branch.
    Edit_NameTag = -1;
    Drawer->show();
    Edit_Name->setFocus();
}

void TDeptManageFrm::Button4Click()
{
    const int row = m_depts.currentRow();
    if (row < 0) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("请先在列表中选择一个科室。"));
        return;
    }
    const fb::DataSet &ds = m_depts.model->dataSet();
    Edit_Name->setText(ds.value(row, "DEPTNAME").toString().trimmed());
    Edit_NameTag = ds.value(row, "DEPTSN").toLongLong();
    const int kind = PopupBox_Kind->findText(ds.value(row, "DEPTKIND").toString().trimmed());
    if (kind >= 0)
        PopupBox_Kind->setCurrentIndex(kind);
    CheckBox_IsLocked->setChecked(ds.value(row, "ISLOCKED").toBool());
    Edit_GuaHaoDanQianZhui->setText(ds.value(row, "GUAHAODANQIANZHUI").toString().trimmed());
    Drawer->show();
    Edit_Name->setFocus();
}

// The column is trimmed in SQL but the argument is not, so `name` must arrive trimmed. Leaving out
// `except` lets a department keep its own name: editing number 7 without renaming it counts 0.
int TDeptManageFrm::sameNameCount(const QString &name, qint64 except)
{
    // stored names may carry blanks from older data: compare trimmed
    return MyDataModule()
        ->DBExecProc_LookupSingleton(
            QStringLiteral("SELECT COUNT(*) FROM G_AE02_A1 WHERE TRIM(DEPTNAME) = :DEPTNAME AND DEPTSN <> :DEPTSN"),
            QStringLiteral("INTEGER"), {{"DEPTNAME", name}, {"DEPTSN", except}})
        .asInteger();
}

void TDeptManageFrm::refuseDuplicate(const QString &name)
{
    TzqkFunPack::MessageBox_Error(
        QStringLiteral("输入的科室名称 <%1> 与其他科室名称重复,不允许科室名称同名,不能保存!").arg(name));
    TzqkFunPack::AppendGlowEffect(Edit_Name);
    Edit_Name->setFocus();
}

void TDeptManageFrm::CornerButton_SaveClick()
{
    const QString name = Edit_Name->text().trimmed();
    if (name.isEmpty()) {
        TzqkFunPack::BaloonPopup(this, Edit_Name, QStringLiteral("必须输入科室名称,才能存盘科室资料！"),
                                 TPlacement::Bottom);
        TzqkFunPack::AppendGlowEffect(Edit_Name);
        Edit_Name->setFocus();
        return;
    }
    const QString kind = PopupBox_Kind->currentText();
    const bool locked = CheckBox_IsLocked->isChecked();
    const QString prefix = Edit_GuaHaoDanQianZhui->text().trimmed();
    try {
        // Runs before the confirmation, so nobody is asked to confirm a name that is then refused.
        // A new department passes -1, which leaves no row out of the count.
        if (sameNameCount(name, Edit_NameTag < 1 ? -1 : Edit_NameTag) >= 1) {
            refuseDuplicate(name);
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!\r\n") + TMyDataModule::UserErrorText(e));
        return;
    }
    if (Edit_NameTag < 1) {
        // nothing is lost on No: the drawer stays open with what was typed
        if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认增加科室存盘吗\r\n科室名称: %1").arg(name))
            != TzqkFunPack::mrYes)
            return;
        // The result is the new department's number; a value below 1 means nothing was added, and
        // the reason comes from FailureMessage.
        const qint64 deptsn = MyDataModule()->KeShiBuMen_ZengJia(m_usd, name, kind, locked, prefix);
        if (deptsn < 1) {
            // the drawer stays open with what was typed, to try again
            TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
            return;
        }
        Drawer->hide();
        // The query must be repeated before LocateDept, because the data loaded earlier does not
        // contain the new row.
        OpenDeptList();
        LocateDept(deptsn);
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
        return;
    }
    const qint64 deptsn = Edit_NameTag;
    const int answer = TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认修改科室信息存盘吗\r\n科室名称: %1").arg(name));
    // Unlike the add branch, answering No here closes the drawer and drops the edits.
    if (answer != TzqkFunPack::mrYes) {
        Drawer->hide();
        return;
    }
    if (!MyDataModule()->KeShiBuMen_XiuGai(m_usd, deptsn, TValue(name), TValue(kind), TValue(locked), TValue(prefix))) {
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
        return;
    }
    Drawer->hide();
    // A changed kind or closed flag can move the row in the sort order, so it is found again by
    // number and not by its old position.
    OpenDeptList();
    LocateDept(deptsn);
}
