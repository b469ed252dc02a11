/*
 * Shows the staff list with a side drawer for adding or editing one account, and a separate window
 * for granting rights to it. Edit_NameTag carries the account number from the button that opens
 * the drawer to the save, where a value below 1 means a new account. Saves and rights changes go
 * through the data module, after which the lists are queried again. Before an account is closed or
 * a right withdrawn, TGuanLiYuanBaoHu checks that somebody able to manage staff remains.
 */
#include "UUserManageFrm.h"

#include "core/URightsCatalogue.h"
#include "core/UzqkFunPack.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

namespace {

// Side of the square picture boxes in pixels; it limits the preview, not the picture that is
// saved.
constexpr int PictureSize = 96;

// Counts accounts that are open, may log in and hold the right :Q as granted. A missing any of the
// three does not count as a manager. The %1 is filled with a condition on U.USERSN before the
// query runs, so one text serves both the question about one account and the question about the
// others.
const char *const kManagerSql =
    "SELECT COUNT(*) FROM G_AE01_A1 U WHERE %1 AND U.ISLOCKED = FALSE AND U.ISOPERATORROLE = TRUE "
    "AND EXISTS (SELECT 1 FROM G_AC03_A2 R WHERE R.USERSN = U.USERSN AND R.QUANXIANSN = :Q "
    "AND R.SHIFOUSHOUQUAN = TRUE)";

QString okText() { return QStringLiteral("操作成功!"); }
QString failText() { return QStringLiteral("操作失败!"); }

// A picture box's picture as JPEG in a stream value; the empty value for an empty box.
TValue pictureValue(const QImage &img, QBuffer &buffer)
{
    // The returned value holds just a pointer to the caller's buffer, so the buffer has to live
    // until the value has been used.
    if (img.isNull())
        return TValue();
    buffer.open(QIODevice::ReadWrite);
    img.save(&buffer, "JPG");
    // Writing leaves the position at the end of the buffer; without the rewind a reader would
    // start there and get no bytes.
    buffer.seek(0);
    return TValue(static_cast<QObject *>(&buffer));
}

} // namespace

// ---------------------------------------------------------------- TGuanLiYuanBaoHu

bool TGuanLiYuanBaoHu::ShiGuanLiYuan(qint64 usersn)
{
    // USERSN picks at most the one account asked about, so a count above zero means that it is a
    // working manager at this moment, judged by the stored data and not by what the drawer shows.
    return m_dm
               .DBExecProc_LookupSingleton(QString::fromLatin1(kManagerSql).arg(QStringLiteral("U.USERSN = :U")),
                                           QStringLiteral("INTEGER"), {{"U", usersn}, {"Q", Right::Operators}})
               .asInteger()
        > 0;
}

// Uses the same conditions as ShiGuanLiYuan but leaves out the given account, so the result is how
// many managers would remain without it.
int TGuanLiYuanBaoHu::QiTaGuanLiYuanShu(qint64 usersn)
{
    return m_dm
        .DBExecProc_LookupSingleton(QString::fromLatin1(kManagerSql).arg(QStringLiteral("U.USERSN <> :U")),
                                    QStringLiteral("INTEGER"), {{"U", usersn}, {"Q", Right::Operators}})
        .asInteger();
}

// Answers true when saving these two flags would leave nobody able to manage staff. An open
// account that may log in costs nothing, so that case returns without a query. Example: account 7
// is the sole manager and is to be locked; it counts as a manager and the others number 0, so the
// answer is true. With a second manager the count is 1 and the save may go on.
bool TGuanLiYuanBaoHu::BaoCunHuiSuoSi(qint64 usersn, bool locked, bool loginRole)
{
    if (!locked && loginRole)
        return false;
    return ShiGuanLiYuan(usersn) && QiTaGuanLiYuanShu(usersn) == 0;
}

// Takes no flags, because losing the right ends the manager role whatever the account's other
// settings are. An account that is locked or may not log in is no manager to begin with, so its
// right can be withdrawn.
bool TGuanLiYuanBaoHu::QuXiaoQuanXianHuiSuoSi(qint64 usersn)
{
    return ShiGuanLiYuan(usersn) && QiTaGuanLiYuanShu(usersn) == 0;
}

QString TGuanLiYuanBaoHu::SuoSiTiShi_ZhangHao(const QString &name)
{
    return QStringLiteral("<%1> 是最后一个可以管护员工及权限的有效账号,关闭这个账号或者禁止这个账号登录操作软件,"
                          "将无人能够管理员工及授权,存盘失败.")
        .arg(name);
}

QString TGuanLiYuanBaoHu::SuoSiTiShi_QuanXian(const QString &name)
{
    // Both texts go into one arg call, which fills %1 and %2 in a single pass; a percent sign
    // inside the name is then not taken for a placeholder.
    return QStringLiteral("<%1> 是最后一个拥有 <%2> 授权的有效账号,取消这个授权将无人能够管理员工及授权,不能取消.")
        .arg(name, QuanXianMingCheng(Right::Operators));
}

// ---------------------------------------------------------------- TUserManageFrm

TUserManageFrm::TUserManageFrm(QWidget *AOwner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(AOwner), m_usd(usd)
{
    setWindowTitle(QStringLiteral("员工及权限管护"));
    // The order matters: fillChoices adds items to combo boxes and OpenUserList fills a grid, and
    // both are created in buildUi.
    buildUi();
    resize(1100, 680); // leaves room for the title bar and the desktop panel on a 768-line screen
    fillChoices();
    OpenUserList();
}

TUserManageFrm::~TUserManageFrm() = default;

// Puts the list with its buttons on the left and the hidden drawer on the right, then prepares the
// rights window. The grid must be built before the export button, which is given its view.
void TUserManageFrm::buildUi()
{
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("增加员工"), this);
    Button_XiuGaiXinXi = new QPushButton(QStringLiteral("修改信息"), this);
    Button_FenPeiQuanXian = new QPushButton(QStringLiteral("分配权限"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button1, Button_XiuGaiXinXi, Button_FenPeiQuanXian})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Button_Exit);
    left->addLayout(buttons);
    m_users.build(this, left);
    m_users.view->setObjectName(QStringLiteral("StringGrid_User"));
    CornerButton_ExportToXls = CreateDaoChuExcelButton(this, &m_usd, m_users.view);
    // The row holds three buttons, the stretch and the exit button, five items in all, so 5 - 2 =
    // 3 is the place of the stretch. The export button goes in before it and stays with the left
    // group.
    buttons->insertWidget(buttons->count() - 2, CornerButton_ExportToXls);
    root->addLayout(left, 1);
    root->addWidget(buildDrawer());

    connect(Button1, &QPushButton::clicked, this, &TUserManageFrm::Button1Click);
    connect(Button_XiuGaiXinXi, &QPushButton::clicked, this, &TUserManageFrm::Button_XiuGaiXinXiClick);
    connect(Button_FenPeiQuanXian, &QPushButton::clicked, this, &TUserManageFrm::Button_FenPeiQuanXianClick);
    connect(Button_Exit, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    // A double click on a row does the same as the edit button, which takes the row from the
    // grid's current selection.
    connect(m_users.view, &QTableView::doubleClicked, this, &TUserManageFrm::Button_XiuGaiXinXiClick);

    // the rights of one operator, in a window of their own beside the list
    Popup_Rights = new QDialog(this, Qt::Tool);
    Popup_Rights->setWindowTitle(QStringLiteral("权限分配列表(双击变更授权)"));
    auto *pr = new QVBoxLayout(Popup_Rights);
    auto *caption = new QLabel(QStringLiteral("权限分配列表(双击变更授权)"), Popup_Rights);
    caption->setObjectName(QStringLiteral("Label_RightsCaption"));
    pr->addWidget(caption);
    m_rights.build(Popup_Rights, pr, 480);
    m_rights.view->setObjectName(QStringLiteral("StringGrid_Rights"));
    m_rights.view->horizontalHeader()->setStretchLastSection(true);
    // The index comes from the view and so refers to the proxy's row order. It is mapped back to
    // the source row, because the handler reads the data set directly and would otherwise change
    // another right whenever the two orders differ.
    connect(m_rights.view, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        StringGrid_RightsCellDblClick(m_rights.proxy->mapToSource(i).row());
    });
    Popup_Rights->resize(560, 600);
}

// Creates the editor fields, puts them in a scroll area and returns the drawer hidden; openDrawer
// shows it later. The plain combo boxes for sex, department and registration item start empty and
// get their entries from fillChoices.
QWidget *TUserManageFrm::buildDrawer()
{
    Drawer = new QGroupBox(QStringLiteral("员工信息"), this);
    Drawer->setObjectName(QStringLiteral("Drawer_Editor"));
    auto *form = new QFormLayout;
    // A maxLen of 0 or less would leave Qt's own limit in place. The hint doubles as placeholder
    // and tooltip, so it can still be read once the field has text.
    auto line = [this](int maxLen, const QString &hint) {
        auto *e = new QLineEdit(Drawer);
        if (maxLen > 0)
            e->setMaxLength(maxLen);
        if (!hint.isEmpty()) {
            e->setPlaceholderText(hint);
            e->setToolTip(hint);
        }
        return e;
    };
    auto combo = [this](bool editable, const QStringList &items) {
        auto *c = new QComboBox(Drawer);
        // a long department or item name must not widen the drawer (and the window) with it
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(10);
        c->setEditable(editable);
        c->addItems(items);
        // Qt selects the first item when items are added to an empty box. Without this reset an
        // untouched field would show, and save, the first job title as if it had been chosen.
        if (editable)
            c->setCurrentIndex(-1);
        return c;
    };
    auto check = [this](const QString &text) { return new QCheckBox(text, Drawer); };
    auto pictureBox = [this](const QString &hint) {
        auto *l = new QLabel(Drawer);
        l->setFixedSize(PictureSize, PictureSize);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->setToolTip(hint.isEmpty() ? QStringLiteral("双击选择图片文件") : hint);
        // A QLabel has no double-click signal, so the form watches the label's events and opens
        // the file dialog from eventFilter.
        l->installEventFilter(this);
        return l;
    };

    Edit_Name = line(50, QString());
    PopupBox_Sex = combo(false, {});
    Edit_Password = line(8, QStringLiteral("最长8位密码,不能有空格"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    ImageControl_UserPicture = pictureBox(QString());
    ComboBox_SuoShuKeShi = combo(false, {});
    Edit_TelNO = line(50, QString());
    Edit_IDNO = line(50, QString());
    ComboEdit_ZhiWu = combo(true, {QStringLiteral("卫生室主任"), QStringLiteral("门诊主任"), QStringLiteral("理疗部主任"),
                                   QStringLiteral("药房主任"), QStringLiteral("理疗师"), QStringLiteral("护士"),
                                   QStringLiteral("医师"), QStringLiteral("收费员"), QStringLiteral("专家")});
    ComboEdit_ZhiCheng = combo(true, {QStringLiteral("家庭医生"), QStringLiteral("全科医师"), QStringLiteral("中医师"),
                                      QStringLiteral("医士"), QStringLiteral("医师"), QStringLiteral("主治医师"),
                                      QStringLiteral("副主任医师"), QStringLiteral("主任医师"), QStringLiteral("妇幼医师"),
                                      QStringLiteral("理疗师"), QStringLiteral("药剂师"), QStringLiteral("护士"),
                                      QStringLiteral("护师"), QStringLiteral("主管护师"), QStringLiteral("副主任护师")});
    ComboBox_MoRenGuaHao = combo(false, {});
    ComboBox_MoRenGuaHao->setToolTip(QStringLiteral("预先设置默认挂号，挂号时自动选择，也可手动修改。"));
    ComboEdit_ZhenDuanShi = combo(true, {QStringLiteral("一诊断室"), QStringLiteral("二诊断室"), QStringLiteral("三诊断室"),
                                         QStringLiteral("四诊断室"), QStringLiteral("五诊断室"), QStringLiteral("六诊断室"),
                                         QStringLiteral("七诊断室"), QStringLiteral("八诊断室"), QStringLiteral("九诊断室")});
    Edit_GuaHaoDanQianZhui =
        line(3, QStringLiteral("如需挂号单则必须设置，每个医生必须不同，区分不同医生病人的挂号单顺序号"));
    CheckBox_OperateRole = check(QStringLiteral("许可该人员登录并操作本软件"));
    CheckBox_DoctorRole = check(QStringLiteral("属医生岗位"));
    CheckBox_NurseRole = check(QStringLiteral("属护士岗位"));
    CheckBox_IsLocked = check(QStringLiteral("***关闭该人员账号***"));
    CheckBox_YaoFangRole = check(QStringLiteral("属药房岗位"));
    CheckBox_ShouFeiRole = check(QStringLiteral("属收费岗位"));
    CheckBox_JianChaRole = check(QStringLiteral("属检查岗位"));
    CheckBox_JianYanRole = check(QStringLiteral("属检验岗位"));
    CheckBox_HouQinRole = check(QStringLiteral("属后勤岗位"));
    ImageControl_QianMingTuPian =
        pictureBox(QStringLiteral("上传医生的手写签名图片，可以打印到处方,门诊日志等医生姓名栏目。"));

    form->addRow(QStringLiteral("姓    名"), Edit_Name);
    form->addRow(QStringLiteral("性    别"), PopupBox_Sex);
    form->addRow(QStringLiteral("登录密码"), Edit_Password);
    // the two pictures side by side: one above the other the drawer outgrows a 768-line screen
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(ImageControl_UserPicture);
    pictures->addSpacing(12);
    auto *signature = new QVBoxLayout;
    auto *signatureCaption = new QLabel(QStringLiteral("医生手写签名图片"), Drawer);
    signatureCaption->setBuddy(ImageControl_QianMingTuPian);
    signature->addWidget(signatureCaption);
    signature->addWidget(ImageControl_QianMingTuPian);
    pictures->addLayout(signature);
    pictures->addStretch(1);
    form->addRow(QStringLiteral("人员照片"), pictures);
    form->addRow(QStringLiteral("所属科室"), ComboBox_SuoShuKeShi);
    form->addRow(QStringLiteral("联系电话"), Edit_TelNO);
    form->addRow(QStringLiteral("身份证号"), Edit_IDNO);
    form->addRow(QStringLiteral("人员职务"), ComboEdit_ZhiWu);
    form->addRow(QStringLiteral("人员职称"), ComboEdit_ZhiCheng);
    form->addRow(QStringLiteral("默认挂号"), ComboBox_MoRenGuaHao);
    form->addRow(QStringLiteral("诊  断  室"), ComboEdit_ZhenDuanShi);
    form->addRow(QStringLiteral("挂号前缀"), Edit_GuaHaoDanQianZhui);
    auto *flags = new QGridLayout;
    // This is the order on screen, two per row: the login and lock boxes share the first row, and
    // the ninth box, index 8, stands alone in row 4. It differs from roleBoxes, which serves
    // another purpose.
    const QList<QCheckBox *> boxes = {CheckBox_OperateRole, CheckBox_IsLocked,    CheckBox_DoctorRole,
                                      CheckBox_NurseRole,   CheckBox_YaoFangRole, CheckBox_ShouFeiRole,
                                      CheckBox_JianChaRole, CheckBox_JianYanRole, CheckBox_HouQinRole};
    for (int i = 0; i < boxes.size(); ++i)
        flags->addWidget(boxes[i], i / 2, i % 2);
    form->addRow(flags);

    // the fields scroll when the screen is short; the buttons below them stay in sight
    auto *fields = new QWidget(Drawer);
    fields->setObjectName(QStringLiteral("Drawer_Fields"));
    fields->setLayout(form);
    auto *scroll = new QScrollArea(Drawer);
    scroll->setObjectName(QStringLiteral("Drawer_Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(fields);
    // The horizontal scroll bar is switched off, so fields wider than the area would be cut with
    // no way to reach them. The minimum width therefore covers the fields plus the vertical scroll
    // bar, which takes its space from the same area.
    scroll->setMinimumWidth(fields->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());

    CornerButton_Save = new QPushButton(QStringLiteral("存盘"), Drawer);
    CornerButton_Cancel = new QPushButton(QStringLiteral("关闭"), Drawer);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(CornerButton_Save);
    row->addWidget(CornerButton_Cancel);
    auto *v = new QVBoxLayout(Drawer);
    v->addWidget(scroll, 1);
    v->addLayout(row);
    connect(CornerButton_Save, &QPushButton::clicked, this, &TUserManageFrm::CornerButton_SaveClick);
    // Closing drops what was typed without asking, since closeDrawer also clears the editor.
    connect(CornerButton_Cancel, &QPushButton::clicked, this, &TUserManageFrm::closeDrawer);
    Drawer->hide();
    return Drawer;
}

// The boxes that a new account starts with ticked. CheckBox_IsLocked is left out on purpose:
// Button1Click ticks everything in this list, and with it there a new account would start out
// closed.
QList<QCheckBox *> TUserManageFrm::roleBoxes() const
{
    return {CheckBox_OperateRole, CheckBox_DoctorRole,  CheckBox_NurseRole,   CheckBox_YaoFangRole,
            CheckBox_ShouFeiRole, CheckBox_JianChaRole, CheckBox_JianYanRole, CheckBox_HouQinRole};
}

// Runs once, from the constructor, so departments or registration items changed later appear when
// the form is opened again. Locked entries are not offered.
void TUserManageFrm::fillChoices()
{
    PopupBox_Sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    PopupBox_Sex->setCurrentIndex(0);

    const fb::DataSet dept = MyDataModule()->Query(
        QStringLiteral("SELECT DEPTSN, DEPTNAME, DEPTKIND, ISLOCKED FROM G_AE02_A1 WHERE ISLOCKED = FALSE "
                       "ORDER BY DEPTKIND ASC"));
    // The department number travels as item data. The save reads it back from there and the edit
    // button finds the entry by it, so names may repeat without harm.
    for (int r = 0; r < dept.rowCount(); ++r)
        ComboBox_SuoShuKeShi->addItem(dept.value(r, "DEPTNAME").toString().trimmed(), dept.value(r, "DEPTSN"));
    // With no open department nothing is selected, and the save then passes -1.
    ComboBox_SuoShuKeShi->setCurrentIndex(ComboBox_SuoShuKeShi->count() > 0 ? 0 : -1);

    // This entry is added before the query results, so index 0 exists even when the query returns
    // no rows. Other methods rely on that when they select index 0 as the fallback; its number -1
    // means no item.
    ComboBox_MoRenGuaHao->addItem(QStringLiteral("(无)"), qint64(-1));
    // The label puts the price before the name: a DJ_SJ of 12.5 and the name X give "(12.50) X".
    // The inner cast fixes two decimals.
    const fb::DataSet items = MyDataModule()->Query(
        QStringLiteral("SELECT MLSN, '(' || CAST(CAST(DJ_SJ AS NUMERIC(18,2)) AS VARCHAR(30)) || ') ' || MC AS MC_1, "
                       "DJ_SJ FROM G_3MMX WHERE ISLOCKED = FALSE AND LB_3MDLB = :SQLLB_3MDLB ORDER BY MLSN"),
        {{"SQLLB_3MDLB", QStringLiteral("挂号")}});
    for (int r = 0; r < items.rowCount(); ++r)
        ComboBox_MoRenGuaHao->addItem(items.value(r, "MC_1").toString(), items.value(r, "MLSN"));
    ComboBox_MoRenGuaHao->setCurrentIndex(0);
}

// Reads the whole list again, at start and after each successful save. The left joins keep staff
// whose department or registration item is missing. The pictures are not fetched here; the edit
// button loads them for one account.
void TUserManageFrm::OpenUserList()
{
    // the stored password is not read
    m_users.model->setDataSet(MyDataModule()->Query(QStringLiteral(
        "SELECT A.USERSN, A.ISLOCKED, A.USERNAME, A.USERSEX, A.ZHIWU, A.ZHICHENG, "
        "'(' || CAST(M.DJ_SJ AS VARCHAR(30)) || ') ' || M.MC AS GUAHAOFEI_MC, A.ZHENDUANSHI, A.GUAHAODANQIANZHUI, "
        "B.DEPTNAME, A.ISOPERATORROLE, A.ISDOCTORROLE, A.ISNURSEROLE, A.ISYAOFANGROLE, A.ISSHOUFEIROLE, "
        "A.ISJIANCHAROLE, A.ISJIANYANROLE, A.ISHOUQINROLE, A.IDNO, A.TELNO, A.DEPTSN, A.GUAHAOFEISN "
        "FROM G_AE01_A1 A LEFT JOIN G_AE02_A1 B ON A.DEPTSN = B.DEPTSN "
        "LEFT JOIN G_3MMX M ON A.GUAHAOFEISN = M.MLSN ORDER BY A.USERSN")));
    // DEPTSN and GUAHAOFEISN are queried but not shown. They stay in the data set because the edit
    // button needs them to select the matching combo entries, so they must not be dropped from the
    // query as unused.
    m_users.showColumns({{"USERSN", QStringLiteral("员工ID")},
                         {"ISLOCKED", QStringLiteral("关闭账号")},
                         {"USERNAME", QStringLiteral("姓名")},
                         {"USERSEX", QStringLiteral("性别")},
                         {"ZHIWU", QStringLiteral("职务")},
                         {"ZHICHENG", QStringLiteral("职称")},
                         {"GUAHAOFEI_MC", QStringLiteral("默认挂号")},
                         {"ZHENDUANSHI", QStringLiteral("诊断室")},
                         {"GUAHAODANQIANZHUI", QStringLiteral("挂号单排号前缀")},
                         {"DEPTNAME", QStringLiteral("所在科室")},
                         {"ISOPERATORROLE", QStringLiteral("登录软件")},
                         {"ISDOCTORROLE", QStringLiteral("医生岗")},
                         {"ISNURSEROLE", QStringLiteral("护士岗")},
                         {"ISYAOFANGROLE", QStringLiteral("药房岗")},
                         {"ISSHOUFEIROLE", QStringLiteral("收费岗")},
                         {"ISJIANCHAROLE", QStringLiteral("检查岗")},
                         {"ISJIANYANROLE", QStringLiteral("检验岗")},
                         {"ISHOUQINROLE", QStringLiteral("后勤岗")},
                         {"IDNO", QStringLiteral("身份证号")},
                         {"TELNO", QStringLiteral("联系电话")}});
}

// Returns the full-size picture kept on the label, or a null image when there is none. Taking the
// label's pixmap instead would shrink the stored picture to the preview size with the first save.
QImage TUserManageFrm::picture(QLabel *box) const
{
    return box->property("picture").value<QImage>();
}

// Sets the kept picture and the preview together, so what is shown and what gets saved stay the
// same. A null image empties the box.
void TUserManageFrm::setPicture(QLabel *box, const QImage &img)
{
    box->setProperty("picture", QVariant::fromValue(img));
    if (img.isNull())
        box->clear();
    else
        box->setPixmap(QPixmap::fromImage(img.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// A file that can't be read gives a message and leaves the picture already in the box as it was.
bool TUserManageFrm::LoadPictureFile(QLabel *box, const QString &path)
{
    QImage img;
    if (!img.load(path)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("无法读取图片文件: %1").arg(path));
        return false;
    }
    setPicture(box, img);
    return true;
}

// Handles double clicks on the two picture boxes and leaves the rest to the base class. The test
// on watched also makes the cast to QLabel valid.
bool TUserManageFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == ImageControl_UserPicture || watched == ImageControl_QianMingTuPian)) {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择图片"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp)"));
        // An empty path means the dialog was cancelled. The event counts as handled either way.
        if (!path.isEmpty())
            LoadPictureFile(static_cast<QLabel *>(watched), path);
        return true;
    }
    return GLO_ChuangKou_DuiHuaKuang::eventFilter(watched, event);
}

// Resets the account number, the texts and both pictures. The check boxes and the plain combo
// boxes keep their old state, so whoever opens the drawer has to set them afterwards.
void TUserManageFrm::clearEditor()
{
    Edit_NameTag = -1;
    for (QLineEdit *e : {Edit_Name, Edit_Password, Edit_TelNO, Edit_IDNO, Edit_GuaHaoDanQianZhui})
        e->clear();
    for (QComboBox *c : {ComboEdit_ZhiWu, ComboEdit_ZhiCheng, ComboEdit_ZhenDuanShi}) {
        // Besides dropping the selection, the edit text is emptied explicitly, since in an
        // editable box the text can be something that is not in the list.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    setPicture(ImageControl_UserPicture, QImage());
    setPicture(ImageControl_QianMingTuPian, QImage());
}

void TUserManageFrm::openDrawer()
{
    Drawer->show();
    // The opening effect is skipped while the form itself is not on screen.
    if (isVisible())
        TzqkFunPack::ControlSwitch3DEffect(Drawer, QStringLiteral("Y"), 2);
    Edit_Name->setFocus();
}

// Clearing also removes a typed password and sets Edit_NameTag back to -1, so code that still
// needs the number must run before this.
void TUserManageFrm::closeDrawer()
{
    Drawer->hide();
    clearEditor();
}

// Opens the drawer for a new account: clearEditor leaves Edit_NameTag at -1, which the save reads
// as new. The remaining fields get defaults here, with each role ticked, so the operator unticks
// what does not apply.
void TUserManageFrm::Button1Click()
{
    clearEditor();
    PopupBox_Sex->setCurrentIndex(0);
    ComboBox_SuoShuKeShi->setCurrentIndex(ComboBox_SuoShuKeShi->count() > 0 ? 0 : -1);
    ComboBox_MoRenGuaHao->setCurrentIndex(0);
    CheckBox_IsLocked->setChecked(false);
    for (QCheckBox *b : roleBoxes())
        b->setChecked(true);
    openDrawer();
}

// Fills the drawer from the selected row of the loaded list, without asking the database again
// except for the pictures. The password field stays empty, as the list does not contain the
// password.
void TUserManageFrm::Button_XiuGaiXinXiClick()
{
    const int row = m_users.currentRow();
    if (row < 0) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("请先在列表中选择一个员工。"));
        return;
    }
    const fb::DataSet &ds = m_users.model->dataSet();
    auto text = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)).toString().trimmed(); };
    auto flag = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)).toBool(); };
    // Has to come before the account number is stored, because it sets Edit_NameTag to -1; the
    // other way round the save would add a second account instead of changing this one.
    clearEditor();
    const qint64 usersn = ds.value(row, "USERSN").toLongLong();
    Edit_NameTag = usersn;
    Edit_Name->setText(text("USERNAME"));
    const int sex = PopupBox_Sex->findText(text("USERSEX"));
    // A stored value that is not among the choices falls back to the first one, which a save then
    // writes.
    PopupBox_Sex->setCurrentIndex(sex < 0 ? 0 : sex);
    Edit_TelNO->setText(text("TELNO"));
    Edit_IDNO->setText(text("IDNO"));
    ComboEdit_ZhiWu->setEditText(text("ZHIWU"));
    ComboEdit_ZhiCheng->setEditText(text("ZHICHENG"));
    ComboEdit_ZhenDuanShi->setEditText(text("ZHENDUANSHI"));
    Edit_GuaHaoDanQianZhui->setText(text("GUAHAODANQIANZHUI"));
    CheckBox_IsLocked->setChecked(flag("ISLOCKED"));
    CheckBox_OperateRole->setChecked(flag("ISOPERATORROLE"));
    CheckBox_DoctorRole->setChecked(flag("ISDOCTORROLE"));
    CheckBox_NurseRole->setChecked(flag("ISNURSEROLE"));
    CheckBox_YaoFangRole->setChecked(flag("ISYAOFANGROLE"));
    CheckBox_ShouFeiRole->setChecked(flag("ISSHOUFEIROLE"));
    CheckBox_JianChaRole->setChecked(flag("ISJIANCHAROLE"));
    CheckBox_JianYanRole->setChecked(flag("ISJIANYANROLE"));
    CheckBox_HouQinRole->setChecked(flag("ISHOUQINROLE"));
    // a department or registration item no longer offered shows (and saves) the first one
    const int dept = ComboBox_SuoShuKeShi->findData(ds.value(row, "DEPTSN"));
    ComboBox_SuoShuKeShi->setCurrentIndex(dept < 0 ? (ComboBox_SuoShuKeShi->count() > 0 ? 0 : -1) : dept);
    const int item = ComboBox_MoRenGuaHao->findData(ds.value(row, "GUAHAOFEISN"));
    ComboBox_MoRenGuaHao->setCurrentIndex(item < 0 ? 0 : item);
    // Both pictures are read with the same query text. A column name can't be a bound parameter,
    // so it is put in with arg from the two constants here, while the account number is bound.
    // When nothing is read or the bytes are no image, img stays null and the box is emptied.
    for (const auto &[box, column] : {std::pair{ImageControl_UserPicture, "USERPICTURE"},
                                      std::pair{ImageControl_QianMingTuPian, "QIANMINGTUPIAN"}}) {
        QByteArray bytes;
        QImage img;
        if (MyDataModule()->BLOB_DuShuJu(
                QStringLiteral("SELECT %1 FROM G_AE01_A1 WHERE USERSN = :USERSN").arg(QString::fromLatin1(column)),
                bytes, {{"USERSN", usersn}}))
            img.loadFromData(bytes);
        setPicture(box, img);
    }
    openDrawer();
}

// Works from the cheap checks to the costly ones: the name, the list on screen, the manager check
// in the database, then the question to the operator. Nothing is written before the answer is yes.
// Each early return leaves the drawer open with its contents.
void TUserManageFrm::CornerButton_SaveClick()
{
    const QString name = Edit_Name->text().trimmed();
    if (name.isEmpty()) {
        TzqkFunPack::BaloonPopup(this, Edit_Name, QStringLiteral("必须输入员工的姓名,科室,才能存盘新录入的员工资料！"),
                                 TPlacement::Bottom);
        TzqkFunPack::AppendGlowEffect(Edit_Name);
        Edit_Name->setFocus();
        return;
    }
    const bool locked = CheckBox_IsLocked->isChecked();
    const bool loginRole = CheckBox_OperateRole->isChecked();
    // Shared by both refusals; it highlights the two boxes whose state caused them.
    auto refuse = [this](const QString &msg) {
        TzqkFunPack::MessageBox_Error(msg);
        TzqkFunPack::AppendGlowEffect(CheckBox_IsLocked);
        TzqkFunPack::AppendGlowEffect(CheckBox_OperateRole);
    };
    // With a single account in the list, closing it or taking its login away would leave nobody
    // who can log in. The loaded list is enough to see this, so no query is needed.
    if (m_users.model->rowCount() == 1 && (locked || !loginRole)) {
        refuse(QStringLiteral("你关闭了 <%1> 这个账号,或者禁止这个账号登录操作软件,会导致无法登录使用软件,存盘失败.")
                   .arg(Edit_Name->text()));
        return;
    }
    // Real account numbers start at 1; clearEditor leaves -1 here for a new one.
    const bool isNew = Edit_NameTag < 1;
    try {
        // Asked just for existing accounts, since adding one can't take a manager away. The check
        // runs queries that may throw; the save is then given up, because it is not known whether
        // a manager would remain.
        if (!isNew && TGuanLiYuanBaoHu(*MyDataModule()).BaoCunHuiSuoSi(Edit_NameTag, locked, loginRole)) {
            refuse(TGuanLiYuanBaoHu::SuoSiTiShi_ZhangHao(name));
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(failText() + QStringLiteral("\r\n") + TMyDataModule::UserErrorText(e));
        return;
    }
    const QString ask = isNew ? QStringLiteral("确认增加员工存盘吗\r\n员工姓名: %1")
                              : QStringLiteral("确认修改员工信息存盘吗\r\n员工姓名: %1");
    // Any answer other than yes returns to the open drawer.
    if (TzqkFunPack::MessageBox_Confirm(ask.arg(name)) != TzqkFunPack::mrYes)
        return;

    // Declared at this level and not inside a helper because touxiang and qianming point into
    // these buffers, which must last until the data module call below has finished.
    QBuffer portrait, signature;
    const TValue touxiang = pictureValue(picture(ImageControl_UserPicture), portrait);
    const TValue qianming = pictureValue(picture(ImageControl_QianMingTuPian), signature);
    const QString password = Edit_Password->text().trimmed();
    // Three cases: a typed password is encoded, a new account without one gets the encoding of an
    // empty string, and an existing account without one keeps mima as the empty value. That last
    // case must stay distinct from an encoded empty password, as the stored password was never
    // loaded into the field.
    TValue mima;
    if (!password.isEmpty())
        mima = TmyUserSecurityData::MiMa_BianMa(password);
    else if (isNew)
        mima = TmyUserSecurityData::MiMa_BianMa(QString());
    // A box without a selection has no usable data, so -1 is passed as the number for no
    // department.
    const TValue dept = ComboBox_SuoShuKeShi->currentIndex() >= 0
                            ? TValue(ComboBox_SuoShuKeShi->currentData().toLongLong())
                            : TValue(qint64(-1));
    // Needs no such test, as the box holds at least the entry with -1.
    const TValue guahao = TValue(ComboBox_MoRenGuaHao->currentData().toLongLong());
    const TValue xm(name), xb(PopupBox_Sex->currentText()), tel(Edit_TelNO->text().trimmed()),
        idno(Edit_IDNO->text().trimmed()), zhiwu(ComboEdit_ZhiWu->currentText().trimmed()),
        zhicheng(ComboEdit_ZhiCheng->currentText().trimmed()),
        room(ComboEdit_ZhenDuanShi->currentText().trimmed()), prefix(Edit_GuaHaoDanQianZhui->text().trimmed());
    const TValue fLocked(locked), fNurse(CheckBox_NurseRole->isChecked()), fDoctor(CheckBox_DoctorRole->isChecked()),
        fLogin(loginRole), fYaoFang(CheckBox_YaoFangRole->isChecked()), fShouFei(CheckBox_ShouFeiRole->isChecked()),
        fJianCha(CheckBox_JianChaRole->isChecked()), fJianYan(CheckBox_JianYanRole->isChecked()),
        fHouQin(CheckBox_HouQinRole->isChecked());

    if (isNew) {
        // Returns the number of the new account; anything below 1 is a failure.
        const qint64 usersn = MyDataModule()->CaoZuoYuan_ZengJia(
            m_usd, xm, xb, mima, dept, tel, idno, fLocked, fNurse, fDoctor, fLogin, fYaoFang, fShouFei, fJianCha,
            fJianYan, fHouQin, touxiang, zhiwu, zhicheng, room, guahao, prefix, qianming);
        // a failed save keeps the drawer open with what was typed, to try again
        if (usersn < 1) {
            TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
            return;
        }
        // The list is read again first, because the new row can't be located until the grid
        // contains it.
        OpenUserList();
        LocateUser(usersn);
        TzqkFunPack::MessageBox_Information(okText());
    } else {
        // The values stand in the same order as for a new account, with the account number added
        // after m_usd. Many of them have the same type, so the compiler would not notice two that
        // were swapped.
        if (!MyDataModule()->CaoZuoYuan_XiuGai(m_usd, Edit_NameTag, xm, xb, mima, dept, tel, idno, fLocked, fNurse,
                                               fDoctor, fLogin, fYaoFang, fShouFei, fJianCha, fJianYan, fHouQin,
                                               touxiang, zhiwu, zhicheng, room, guahao, prefix, qianming)) {
            TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
            return;
        }
        TzqkFunPack::MessageBox_Information(okText());
        OpenUserList();
        // Reads Edit_NameTag while it still holds the account; closeDrawer below resets it.
        LocateUser(Edit_NameTag);
    }
    closeDrawer();
}

void TUserManageFrm::Button_FenPeiQuanXianClick()
{
    const int row = m_users.currentRow();
    if (row < 0) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("请先在列表中选择一个员工。"));
        return;
    }
    const fb::DataSet &ds = m_users.model->dataSet();
    // Kept for the window title and for the messages shown when a right is changed.
    m_rightsUserName = ds.value(row, "USERNAME").toString().trimmed();
    try {
        // Both updates run before openRights reads the list, so it shows the rights as they stand
        // afterwards. If one of the three steps throws, the error is shown and the rights window
        // is not brought up.
        MyDataModule()->UpdateSystemRights();
        MyDataModule()->DBExecProc_UpdateUserRights();
        openRights(ds.value(row, "USERSN").toLongLong());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    Popup_Rights->setWindowTitle(QStringLiteral("权限分配列表(双击变更授权) - %1").arg(m_rightsUserName));
    Popup_Rights->show();
    Popup_Rights->raise();
}

// Loads the rights of one account and remembers its number for later double clicks. It also serves
// as the refresh after a change. The left join keeps a right without a catalogue entry in the
// list, though without a name.
void TUserManageFrm::openRights(qint64 usersn)
{
    m_rightsUserSN = usersn;
    m_rights.model->setDataSet(MyDataModule()->Query(
        QStringLiteral("SELECT A.QUANXIANSN, A.USERSN, A.SHIFOUSHOUQUAN, B.QUANXIANMINGCHENG FROM G_AC03_A2 A "
                       "LEFT JOIN G_AC03_A1 B ON A.QUANXIANSN = B.QUANXIANSN WHERE A.USERSN = :SQLUSERSN "
                       "ORDER BY B.XIANSHISHUNXU ASC"),
        {{"SQLUSERSN", usersn}}));
    // QUANXIANSN is not shown but is needed in the data set, both to know which right was clicked
    // and to find the row again after a reload.
    m_rights.showColumns({{"SHIFOUSHOUQUAN", QStringLiteral("授权状态")},
                          {"QUANXIANMINGCHENG", QStringLiteral("功能模块操作权限名称")}});
}

// Switches the right in the given source row to its opposite, after the checks and a confirmation.
// A row outside the data set is ignored.
void TUserManageFrm::StringGrid_RightsCellDblClick(int row)
{
    const fb::DataSet &ds = m_rights.model->dataSet();
    if (row < 0 || row >= ds.rowCount())
        return;
    // The right, its state and its name are copied out here, because openRights gives the model a
    // new data set further down.
    const int right = ds.value(row, "QUANXIANSN").toInt();
    const bool granted = ds.value(row, "SHIFOUSHOUQUAN").toBool();
    // nobody withdraws his own access to this window
    if (right == Right::Operators && m_rightsUserSN == m_usd.UserSN)
        return;
    const QString rightName = ds.value(row, "QUANXIANMINGCHENG").toString().trimmed();
    try {
        // Just the withdrawal of the right to manage staff can lock everybody out, so granting it,
        // or changing any other right, skips the check. Example: if account 7 is the one working
        // manager and this right is shown as granted, the change is refused before the question is
        // asked.
        if (right == Right::Operators && granted
            && TGuanLiYuanBaoHu(*MyDataModule()).QuXiaoQuanXianHuiSuoSi(m_rightsUserSN)) {
            TzqkFunPack::MessageBox_Error(TGuanLiYuanBaoHu::SuoSiTiShi_QuanXian(m_rightsUserName));
            return;
        }
        if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认变更 <%1> 的授权吗\r\n权限: %2\r\n变更为: %3")
                                                .arg(m_rightsUserName, rightName,
                                                     granted ? QStringLiteral("取消授权") : QStringLiteral("授权")))
            != TzqkFunPack::mrYes)
            return;
        // the row must still hold what was shown: another workstation may have changed it
        if (!MyDataModule()->QuanXian_BianGeng(m_usd, m_rightsUserSN, right, !granted))
            TzqkFunPack::MessageBox_Error(MyDataModule()->LastFailureFromDatabase() || !m_usd.HasRight(Right::Operators)
                                              ? MyDataModule()->FailureMessage()
                                              : failText() + QStringLiteral("\r\n该授权已被其他操作员变更,请查看刷新后的列表."));
        // Reloads after a failure as well as after a success, so that the operator sees the
        // current state, including a change made elsewhere. The selection then goes back to the
        // same right, whose row may have moved.
        openRights(m_rightsUserSN);
        m_rights.locate(QStringLiteral("QUANXIANSN"), right);
    } catch (const std::exception &e) {
        // Also catches errors from the reload, so this message can appear after the change itself
        // has gone through.
        TzqkFunPack::MessageBox_Error(failText() + QStringLiteral("\r\n") + TMyDataModule::UserErrorText(e));
    }
}
