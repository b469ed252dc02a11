/*
 * Edits the program's business rules, institution data, QR pictures, workstation settings and
 * membership types in one tabbed dialog, and can clear the stock. The build functions create the
 * controls, then fillControls() copies the rules record held by m_usd into them. Rule edits stay
 * in the controls until done() calls FormClose(), which writes them to the database and then
 * replaces the record in memory. Pictures, membership types and stock clearing do not wait for
 * closing: their buttons call the data module at once. The small TXiTongGuiZeCanShu functions hold
 * the bracket, code and query logic that needs no window.
 */
#include "UXiTongGuiZeCanShuFrm.h"
#include "core/UTuPianGeShi.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Rules.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The two rights texts go into the combo box in this order, and fillControls() and
// controlsToRecord() treat index 0 as off and index 1 as on. Swapping them would invert the stored
// switch.
const QString kRightsOff = QStringLiteral("关闭权限控制,  每个人都可以进行所有操作");
const QString kRightsOn = QStringLiteral("打开权限控制,  每个人只能按分配权限操作");
const QString kPictureTitle = QStringLiteral("选择一张图片(Jpg,PNG格式)");
const QString kLocalOnly = QStringLiteral("(该项只对本机有效)");
// The chosen text itself is stored, not its index. After a change of wording here, values stored
// earlier are no longer found and fillControls() falls back to the first entry.
const QStringList kStockModes{QStringLiteral("同步出库"), QStringLiteral("仅收费不出库")};
// The position is the picture number used throughout: the same order must hold in ErWeiMaZiDuan(),
// in the SELECT of loadPictures() and in TRulesPicture, to which the number is cast.
const char *const kPictureNames[4] = {"医疗服务二维码图", "微信支付二维码图", "支付宝支付二维码图", "其他支付二维码图"};
// Side of the square preview label in pixels; showPicture() scales to 4 less, so the picture fits
// inside the frame.
constexpr int kPictureSide = 150;
} // namespace

// ---------------------------------------------------------------- number box

TZhengShuKuang::TZhengShuKuang(int minimum, int maximum, QWidget *parent) : QDoubleSpinBox(parent)
{
    // Fractions can be typed, but the rules are read through ZhengShu(), which drops them.
    setDecimals(2);
    setRange(minimum, maximum);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAlignment(Qt::AlignRight);
    setMinimumWidth(80);
    setMaximumWidth(110);
}

int TZhengShuKuang::ZhengShu() const
{
    return static_cast<int>(value()); // cut, not rounded: 7.8 days are 7 days
}

// Shows whole values without decimals and others with two: 7 appears as "7", 7.5 as "7.50". The C
// locale keeps the decimal point a dot on every workstation.
QString TZhengShuKuang::textFromValue(double value) const
{
    return QLocale::c().toString(value, 'f', value == static_cast<int>(value) ? 0 : decimals());
}

// ---------------------------------------------------------------- plain rules

const QStringList &TXiTongGuiZeCanShu::KuoHaoXiang()
{
    // Entry 0 is empty and stands for no brackets. Every other entry must be exactly two
    // characters, left sign then right sign, because KuoHaoFenJie() splits by position and
    // KuoHaoSuoYin() searches for the two joined.
    static const QStringList items{QString(), QStringLiteral("()"), QStringLiteral("[]"), QStringLiteral("{}"),
                                   QStringLiteral("<>"), QStringLiteral("**"), QStringLiteral("%%"),
                                   QStringLiteral("##"), QStringLiteral("@@"), QStringLiteral("$$")};
    return items;
}

// Turns a stored pair into its index in KuoHaoXiang(): "[" and "]" join to "[]" and give 2. Two
// empty or blank signs trim to the empty entry 0, and a pair that is not in the list also gives 0.
int TXiTongGuiZeCanShu::KuoHaoSuoYin(const QString &zuo, const QString &you)
{
    const int i = KuoHaoXiang().indexOf((zuo + you).trimmed());
    return i < 0 ? 0 : i;
}

// The reverse of KuoHaoSuoYin(): "()" gives "(" and ")". A text shorter than two characters, such
// as the empty entry, clears both signs, so a pair is never left half set.
void TXiTongGuiZeCanShu::KuoHaoFenJie(const QString &text, QString &zuo, QString &you)
{
    if (text.size() < 2) {
        zuo.clear();
        you.clear();
        return;
    }
    zuo = text.mid(0, 1);
    you = text.mid(1, 1);
}

// Compares as text, not as numbers: for code 457, " 457 " matches after trimming but "0457" does
// not. An empty entry can never match, since a number always has at least one digit.
bool TXiTongGuiZeCanShu::QueRenMaXiangFu(const QString &typed, int code)
{
    return typed.trimmed() == QString::number(code);
}

// The member count is a subquery for each type, so a type nobody has joined still gets a row, with
// 0. Only members whose G_JCXXB record has ISLOCKED = FALSE are counted. Database errors are left
// to the caller, which catches them.
fb::DataSet TXiTongGuiZeCanShu::HuiYuanLeiXingLieBiao()
{
    return MyDataModule()->Query(QStringLiteral(
        "SELECT A.HUIYUANLEIXINGHAO, A.SHIYONGBIAOZHI, A.HUIYUANLEIXINGMINGCHENG, A.SHOUFEIBILI, "
        "(SELECT COUNT(*) FROM G_JCXXB_A3 B JOIN G_JCXXB C ON B.AAC001 = C.AAC001 "
        "WHERE B.HUIYUANLEIXINGHAO = A.HUIYUANLEIXINGHAO AND C.ISLOCKED = FALSE) AS JIARURENSHU "
        "FROM G_JCXXB_A3C1 A ORDER BY A.HUIYUANLEIXINGHAO ASC"));
}

// Database field of each picture, indexed by picture number; for example 1 is the WeChat payment
// code, as in kPictureNames.
const std::array<const char *, 4> &TXiTongGuiZeCanShu::ErWeiMaZiDuan()
{
    static const std::array<const char *, 4> fields{"FUWUERWEIMA", "SHOUKUANERWEIMA_WEIXIN", "SHOUKUANERWEIMA_ZHIFUBAO",
                                                    "SHOUKUANERWEIMA_QITA"};
    return fields;
}

// ---------------------------------------------------------------- dialog

TXiTongGuiZeCanShuFrm::TFileChooser &TXiTongGuiZeCanShuFrm::FileChooser()
{
    // One chooser is shared by the whole process and handed out by reference, so assigning to
    // FileChooser() replaces the file dialog for later choices as well. A chooser must return an
    // empty string for a cancelled choice, because both callers test for that. The default filter
    // also admits all files, so the callers still have to check that the file is a picture.
    static TFileChooser chooser = [](QWidget *parent, const QString &title) {
        return QFileDialog::getOpenFileName(parent, title,
                                            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                            QStringLiteral("图片 (*.jpg *.jpeg *.png);;所有文件 (*)"));
    };
    return chooser;
}

// The tabs must be built first: fillControls(), loadPictures() and OpenHuiYuanLeiXing() write
// straight into widgets that the build functions create. Each of the three reports its own
// database error, so the dialog still opens with whatever could be read.
TXiTongGuiZeCanShuFrm::TXiTongGuiZeCanShuFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_usd(usd)
{
    setWindowTitle(QStringLiteral("业务规则及参数配置"));
    auto *root = new QVBoxLayout(this);
    TabControl = new QTabWidget(this);
    TabControl->addTab(buildRulesTab(), QStringLiteral("业务规则"));
    TabControl->addTab(buildInstitutionTab(), QStringLiteral("医疗机构信息"));
    TabControl->addTab(buildPicturesTab(), QStringLiteral("二维码图片"));
    TabControl->addTab(buildWorkstationTab(), QStringLiteral("本机设置"));
    TabControl->addTab(buildMembershipTab(), QStringLiteral("会员类型"));
    TabControl->addTab(buildClearingTab(), QStringLiteral("库存数据清零"));
    root->addWidget(TabControl, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), this);
    Button_TuiChu->setMinimumWidth(100);
    // Keeps Enter in an input field from pressing this button, which would store the rules and
    // close the dialog.
    Button_TuiChu->setAutoDefault(false);
    // Goes through the overridden done(), so the button saves in the same way as the other ways
    // out.
    connect(Button_TuiChu, &QPushButton::clicked, this, [this] { done(mrOk); });
    bottom->addWidget(Button_TuiChu);
    root->addLayout(bottom);
    resize(860, 640);

    fillControls();
    loadPictures();
    OpenHuiYuanLeiXing();
    ComboBox_QuanXianKongZhi->setFocus();
}

TXiTongGuiZeCanShuFrm::~TXiTongGuiZeCanShuFrm() = default;

// Creates the controls without values; fillControls() sets them later. The helper lambdas take the
// member pointer by reference, so one call both creates the widget and assigns the member.
QWidget *TXiTongGuiZeCanShuFrm::buildRulesTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);

    auto *rights = new QGroupBox(QStringLiteral("软件功能模块操作人员分工权限控制"), page);
    auto *rv = new QVBoxLayout(rights);
    ComboBox_QuanXianKongZhi = new QComboBox(rights);
    ComboBox_QuanXianKongZhi->addItems({kRightsOff, kRightsOn});
    rv->addWidget(ComboBox_QuanXianKongZhi);
    v->addWidget(rights);

    auto *days = new QGroupBox(QStringLiteral("单据撤销和修改的期限"), page);
    auto *dg = new QGridLayout(days);
    auto dayRow = [&](int row, TZhengShuKuang *&box, const QString &after) {
        // The range applies to stored values too, not just to typing: see fillControls().
        box = new TZhengShuKuang(1, 365, days);
        dg->addWidget(new QLabel(QStringLiteral("仅限"), days), row, 0);
        dg->addWidget(box, row, 1);
        dg->addWidget(new QLabel(after, days), row, 2);
    };
    dayRow(0, NumberBox_ShouFeiDan, QStringLiteral("天内的收费单可被撤销收费 或 修改维护"));
    dayRow(1, NumberBox_ChuKuDan, QStringLiteral("天内的出库单可被撤销出库"));
    dayRow(2, NumberBox_RuKuDan, QStringLiteral("天内的入库单可被撤销入库 或 修改维护"));
    dayRow(3, NumberBox_PanDian, QStringLiteral("天内的盘点单可被撤销盘点"));
    dayRow(4, NumberBox_MenZhenRiZhi, QStringLiteral("天内的审签的门诊日志可以撤销审签"));
    dg->setColumnStretch(2, 1);
    v->addWidget(days);

    auto *print = new QGroupBox(QStringLiteral("处方打印"), page);
    auto *pg = new QGridLayout(print);
    NumberBox_CaoYaoHangShu = new TZhengShuKuang(1, 30, print);
    pg->addWidget(new QLabel(QStringLiteral("草药处方每行打印"), print), 0, 0);
    pg->addWidget(NumberBox_CaoYaoHangShu, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("味草药"), print), 0, 2);
    NumberBox_CaoYaoDuiQi = new TZhengShuKuang(3, 12, print);
    pg->addWidget(new QLabel(QStringLiteral("草药处方打印每列按"), print), 1, 0);
    pg->addWidget(NumberBox_CaoYaoDuiQi, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("个汉字草药名进行竖对齐"), print), 1, 2);
    // Rows 0 and 1 hold the number boxes. Each sw() call takes the next row, so the five switches
    // fill rows 2 to 6 and the bracket choice lands on row 7; a switch added before it moves it
    // down by itself.
    int row = 2;
    auto sw = [&](QCheckBox *&box, const QString &text) {
        box = new QCheckBox(text, print);
        pg->addWidget(box, row++, 0, 1, 3);
    };
    sw(Switch_CaoYaoBaiFang, QStringLiteral("草药每味药打印摆放位置以便取药"));
    sw(Switch_DanYaoBaiFang, QStringLiteral("单药每味药打印摆放位置以便取药"));
    sw(Switch_JieWeiKongBai, QStringLiteral("处方打印结尾添加 \"处方结尾,以下空白\" 字样"));
    sw(Switch_BieMing, QStringLiteral("处方打印时药品名优先使用别名(若有)"));
    sw(Switch_XinPaiBan, QStringLiteral("液体组处方打印采用新排版"));
    pg->addWidget(new QLabel(QStringLiteral("打印处方,治疗单等药品的单位,使用前面符号括起来"), print), row, 0, 1, 2);
    ComboBox_KuoHao = new QComboBox(print);
    // Filled straight from KuoHaoXiang(), so an index from KuoHaoSuoYin() fits this box without
    // conversion. The first, blank item means that units are printed without brackets.
    ComboBox_KuoHao->addItems(TXiTongGuiZeCanShu::KuoHaoXiang());
    ComboBox_KuoHao->setMinimumWidth(80);
    pg->addWidget(ComboBox_KuoHao, row, 2, Qt::AlignLeft);
    pg->setColumnStretch(2, 1);
    v->addWidget(print);
    v->addStretch(1);
    return page;
}

QWidget *TXiTongGuiZeCanShuFrm::buildInstitutionTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    // A maxLength of 0 or less leaves the field at Qt's own limit. The limit is counted in
    // characters, not bytes, and also cuts text set by code.
    auto edit = [&](QLineEdit *&e, const QString &caption, int maxLength) {
        e = new QLineEdit(page);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        form->addRow(caption, e);
    };
    // the name belongs to the installation's database: shown, never edited here
    Edit_JiGouMingCheng = new QLineEdit(page);
    Edit_JiGouMingCheng->setReadOnly(true);
    // Takes the field out of the Tab order, as there is nothing to type in it.
    Edit_JiGouMingCheng->setFocusPolicy(Qt::NoFocus);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(Edit_JiGouMingCheng, 1);
    auto *nameNote = new QLabel(QStringLiteral("(安装时设定,此处不能修改)"), page);
    // Disabled only to draw the note in grey.
    nameNote->setEnabled(false);
    nameRow->addWidget(nameNote);
    form->addRow(QStringLiteral("医疗机构名称"), nameRow);
    edit(Edit_JiGouDiZhi, QStringLiteral("医疗机构地址"), 200);
    edit(Edit_JiGouDianHua, QStringLiteral("医疗机构电话"), 50);
    edit(Edit_JiGouXinYongDaiMa, QStringLiteral("机构信用代码"), 50);
    edit(Edit_JiGouZhiYeXuKeZheng, QStringLiteral("执业许可证号码"), 50);
    v->addLayout(form);
    auto *hint = new QLabel(QStringLiteral("以上信息可打印到挂号单、收费单、处方等单据上."), page);
    hint->setWordWrap(true);
    v->addWidget(hint);
    v->addStretch(1);
    return page;
}

// Builds four identical boxes in a 2 by 2 grid. The loop index is the picture number and links the
// title, label and buttons of a box to the database field.
QWidget *TXiTongGuiZeCanShuFrm::buildPicturesTab()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    for (int i = 0; i < 4; ++i) {
        // kPictureNames holds plain char strings, so they have to be decoded as UTF-8 to show the
        // Chinese text.
        auto *box = new QGroupBox(QString::fromUtf8(kPictureNames[i]), page);
        auto *bv = new QVBoxLayout(box);
        Image_ErWeiMa[i] = new QLabel(box);
        // The fixed size keeps the layout still when a picture is set or cleared.
        Image_ErWeiMa[i]->setFixedSize(kPictureSide, kPictureSide);
        Image_ErWeiMa[i]->setAlignment(Qt::AlignCenter);
        Image_ErWeiMa[i]->setFrameShape(QFrame::StyledPanel);
        bv->addWidget(Image_ErWeiMa[i], 0, Qt::AlignHCenter);
        auto *hint = new QLabel(QStringLiteral("可选择打印到挂号单 收费单 资料卡上"), box);
        hint->setAlignment(Qt::AlignCenter);
        bv->addWidget(hint);
        auto *buttons = new QHBoxLayout;
        Button_DaoRu[i] = new QPushButton(QStringLiteral("导入二维码"), box);
        Button_QingChu[i] = new QPushButton(QStringLiteral("清除"), box);
        // The index is captured by value; the loop variable is gone by the time the button is
        // clicked.
        connect(Button_DaoRu[i], &QPushButton::clicked, this, [this, i] { DaoRuErWeiMa(i); });
        connect(Button_QingChu[i], &QPushButton::clicked, this, [this, i] { QingChuErWeiMa(i); });
        buttons->addStretch(1);
        buttons->addWidget(Button_DaoRu[i]);
        buttons->addWidget(Button_QingChu[i]);
        buttons->addStretch(1);
        bv->addLayout(buttons);
        // Two boxes per row: picture 2 goes to row 1, column 0.
        g->addWidget(box, i / 2, i % 2);
    }
    return page;
}

// These controls map to the LOCAL_ fields of the rules record. They are written by the same call
// on closing as the shared rules, not when they are changed.
QWidget *TXiTongGuiZeCanShuFrm::buildWorkstationTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *note = new QLabel(QStringLiteral("以下各项只对本机有效,不影响其他电脑."), page);
    v->addWidget(note);
    auto sw = [&](QCheckBox *&box, const QString &text) {
        box = new QCheckBox(text + QStringLiteral("  ") + kLocalOnly, page);
        v->addWidget(box);
    };
    sw(Switch_YuLan, QStringLiteral("打印前是否需要预览效果"));
    sw(Switch_DaYinJi, QStringLiteral("打印前是否显示打印机选择对话框"));
    sw(Switch_3D, QStringLiteral("主界面是否开启3D导航模型"));

    auto *bg = new QGroupBox(QStringLiteral("选择主界面背景图片  ") + kLocalOnly, page);
    auto *bh = new QHBoxLayout(bg);
    Edit_BeiJingTuPian = new QLineEdit(bg);
    // The path can be set only by the button, so a path entered here has been read as a picture
    // first.
    Edit_BeiJingTuPian->setReadOnly(true);
    Edit_BeiJingTuPian->setPlaceholderText(QStringLiteral("(无背景图片)"));
    CornerButton11 = new QPushButton(QStringLiteral("快选"), bg);
    connect(CornerButton11, &QPushButton::clicked, this, &TXiTongGuiZeCanShuFrm::CornerButton11Click);
    bh->addWidget(Edit_BeiJingTuPian, 1);
    bh->addWidget(CornerButton11);
    v->addWidget(bg);

    auto *mode = new QGroupBox(QStringLiteral("收费时默认药材出库处置方式  ") + kLocalOnly, page);
    auto *mh = new QHBoxLayout(mode);
    ComboBox_ChuKuFangShi = new QComboBox(mode);
    ComboBox_ChuKuFangShi->addItems(kStockModes);
    mh->addWidget(ComboBox_ChuKuFangShi);
    mh->addStretch(1);
    v->addWidget(mode);
    v->addStretch(1);
    return page;
}

QWidget *TXiTongGuiZeCanShuFrm::buildMembershipTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    // The five columns are filled by number in OpenHuiYuanLeiXing(); a change of order here must
    // be made there too.
    StringGrid_HuiYuan = new QTableWidget(0, 5, page);
    StringGrid_HuiYuan->setHorizontalHeaderLabels({QStringLiteral("排序号"), QStringLiteral("使用标志"),
                                                   QStringLiteral("会员类型显示名称"), QStringLiteral("会员价比例"),
                                                   QStringLiteral("加入人数")});
    StringGrid_HuiYuan->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_HuiYuan->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are for display only; changes go through the three buttons below, which call the data
    // module.
    StringGrid_HuiYuan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_HuiYuan->verticalHeader()->hide();
    StringGrid_HuiYuan->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the line above, which sets the mode of every column and would otherwise undo the
    // stretch of the name column.
    StringGrid_HuiYuan->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    v->addWidget(StringGrid_HuiYuan, 1);
    auto *buttons = new QHBoxLayout;
    Button8 = new QPushButton(QStringLiteral("使用/关闭"), page);
    Button9 = new QPushButton(QStringLiteral("修改显示名称"), page);
    Button10 = new QPushButton(QStringLiteral("改会员价比例"), page);
    connect(Button8, &QPushButton::clicked, this, &TXiTongGuiZeCanShuFrm::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TXiTongGuiZeCanShuFrm::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &TXiTongGuiZeCanShuFrm::Button10Click);
    for (QPushButton *b : {Button8, Button9, Button10})
        buttons->addWidget(b);
    buttons->addStretch(1);
    v->addLayout(buttons);
    auto *text = new QLabel(QStringLiteral("被关闭的会员类型，新加入的会员不能再选择该类型会员，原来已经加入的会员仍继续有效。\n"
                                           "会员价比例是会员按原价的百分之几收费；只有收费员收费时选择使用会员优惠，才按会员价收费。"),
                            page);
    text->setWordWrap(true);
    v->addWidget(text);
    return page;
}

// Only shows the warning and the button; the conditions named in the text are checked in
// Button12Click().
QWidget *TXiTongGuiZeCanShuFrm::buildClearingTab()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *text = new QLabel(QStringLiteral("清空所有药材库存(库存量归0,只保留药材名称,单位,规格等基础信息，其它入库，出库，养护，调价，盘点，"
                                           "追溯码等信息全部清空)"),
                            page);
    text->setWordWrap(true);
    v->addWidget(text);
    auto *warn = new QLabel(QStringLiteral("清空后不能恢复,请先备份数据.需要\"库存数据清空\"权限,并输入随机确认码;"
                                           "尚有\"仅收费不出库\"的收费单未发药时不能清空."),
                            page);
    warn->setWordWrap(true);
    v->addWidget(warn);
    auto *h = new QHBoxLayout;
    Button12 = new QPushButton(QStringLiteral("确认清零"), page);
    Button12->setMinimumWidth(120);
    connect(Button12, &QPushButton::clicked, this, &TXiTongGuiZeCanShuFrm::Button12Click);
    h->addWidget(Button12);
    h->addStretch(1);
    v->addLayout(h);
    v->addStretch(1);
    return page;
}

// Copies the rules record into the controls; controlsToRecord() is the way back. A new rule needs
// a line in both: without the one here, closing the dialog would overwrite the stored rule with
// the control's initial value.
void TXiTongGuiZeCanShuFrm::fillControls()
{
    const auto &rec = m_usd.XiTongGuiZeCanShuRec;
    // indexOf gives -1 for an empty or unknown text; the first mode is then shown, and it is also
    // what gets stored on closing.
    const int mode = kStockModes.indexOf(rec.LOCAL_ShouFeiDanMoRenChuKuFangShi.trimmed());
    ComboBox_ChuKuFangShi->setCurrentIndex(mode < 0 ? 0 : mode);
    // The institution name is not part of the rules record, so it is read from the table. If that
    // fails, the error is shown, the field stays empty and the remaining controls are still
    // filled.
    try {
        Edit_JiGouMingCheng->setText(
            MyDataModule()
                ->DBExecProc_LookupSingleton(QStringLiteral("SELECT FIRST 1 JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN"),
                                             QStringLiteral("VARCHAR"))
                .asString()
                .trimmed());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    Edit_JiGouDiZhi->setText(rec.GLO_JIGOUDIZHI);
    Edit_JiGouDianHua->setText(rec.GLO_JIGOUDIANHUA);
    Edit_JiGouXinYongDaiMa->setText(rec.GLO_JIGOUXINYONGDAIMA);
    Edit_JiGouZhiYeXuKeZheng->setText(rec.GLO_JIGOUZHIYEXUKEZHENGHAOMA);
    ComboBox_QuanXianKongZhi->setCurrentIndex(rec.GLO_QIYONGQUANXIANKONGZHI ? 1 : 0);
    Edit_BeiJingTuPian->setText(rec.LOCAL_BEIJINGTUPIANLUJING);
    Switch_CaoYaoBaiFang->setChecked(rec.GLO_CAOYAOCHUFANG_BAIFANGWEIZHI);
    Switch_DanYaoBaiFang->setChecked(rec.GLO_DANYAOCHUFANG_BAIFANGWEIZHI);
    Switch_JieWeiKongBai->setChecked(rec.GLO_CHUFANGJIEWEITISHIKONGBAI);
    Switch_BieMing->setChecked(rec.GLO_CHUFANGSHIYONGBIEMING);
    Switch_XinPaiBan->setChecked(rec.GLO_ZUYAOCHUFANG_XINPAIBAN);
    Switch_YuLan->setChecked(rec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN);
    Switch_DaYinJi->setChecked(rec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE);
    Switch_3D->setChecked(rec.LOCAL_ZHUJIEMIAN3DDAOHANG);
    // setValue() pulls a value outside the box's range to the nearest limit. A stored 0 shows as 1
    // and 400 as 365, and closing the dialog stores the shown number.
    NumberBox_ShouFeiDan->setValue(rec.GLO_TS_CHEXIAOSHOUFEIDAN);
    NumberBox_ChuKuDan->setValue(rec.GLO_TS_CHEXIAOCHUKUDAN);
    NumberBox_RuKuDan->setValue(rec.GLO_TS_CHEXIAORUKUDAN);
    NumberBox_PanDian->setValue(rec.GLO_TS_CHEXIAOPANDIAN);
    NumberBox_MenZhenRiZhi->setValue(rec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN);
    NumberBox_CaoYaoHangShu->setValue(rec.GLO_CAOYAOCHUFANG_HANGSHULIANG);
    NumberBox_CaoYaoDuiQi->setValue(rec.GLO_CAOYAOCHUFANG_DUIQIHANZISHU);
    ComboBox_KuoHao->setCurrentIndex(
        TXiTongGuiZeCanShu::KuoHaoSuoYin(rec.GLO_DAYIN_DANWEI_KUOHAO_ZUO, rec.GLO_DAYIN_DANWEI_KUOHAO_YOU));
}

// Overwrites only the fields that have a control here. The caller must pass a copy of the current
// record, otherwise its other fields would be stored with default values. The institution name is
// left out because it is read-only.
void TXiTongGuiZeCanShuFrm::controlsToRecord(TmyUserSecurityData::_TXiTongGuiZeCanShuRecord &rec) const
{
    rec.GLO_QIYONGQUANXIANKONGZHI = ComboBox_QuanXianKongZhi->currentIndex() == 1;
    rec.GLO_JIGOUDIZHI = Edit_JiGouDiZhi->text().trimmed();
    rec.GLO_JIGOUDIANHUA = Edit_JiGouDianHua->text().trimmed();
    rec.GLO_JIGOUXINYONGDAIMA = Edit_JiGouXinYongDaiMa->text().trimmed();
    rec.GLO_JIGOUZHIYEXUKEZHENGHAOMA = Edit_JiGouZhiYeXuKeZheng->text().trimmed();
    rec.GLO_TS_CHEXIAOSHOUFEIDAN = NumberBox_ShouFeiDan->ZhengShu();
    rec.GLO_TS_CHEXIAOCHUKUDAN = NumberBox_ChuKuDan->ZhengShu();
    rec.GLO_TS_CHEXIAORUKUDAN = NumberBox_RuKuDan->ZhengShu();
    rec.GLO_TS_CHEXIAOPANDIAN = NumberBox_PanDian->ZhengShu();
    rec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN = NumberBox_MenZhenRiZhi->ZhengShu();
    rec.GLO_CAOYAOCHUFANG_HANGSHULIANG = NumberBox_CaoYaoHangShu->ZhengShu();
    rec.GLO_CAOYAOCHUFANG_DUIQIHANZISHU = NumberBox_CaoYaoDuiQi->ZhengShu();
    rec.GLO_CAOYAOCHUFANG_BAIFANGWEIZHI = Switch_CaoYaoBaiFang->isChecked();
    rec.GLO_DANYAOCHUFANG_BAIFANGWEIZHI = Switch_DanYaoBaiFang->isChecked();
    rec.GLO_CHUFANGJIEWEITISHIKONGBAI = Switch_JieWeiKongBai->isChecked();
    rec.GLO_CHUFANGSHIYONGBIEMING = Switch_BieMing->isChecked();
    rec.GLO_ZUYAOCHUFANG_XINPAIBAN = Switch_XinPaiBan->isChecked();
    // The blank item clears both signs; "<>" is stored as "<" on the left and ">" on the right.
    TXiTongGuiZeCanShu::KuoHaoFenJie(ComboBox_KuoHao->currentText(), rec.GLO_DAYIN_DANWEI_KUOHAO_ZUO,
                                     rec.GLO_DAYIN_DANWEI_KUOHAO_YOU);
    rec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = Switch_YuLan->isChecked();
    rec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = Switch_DaYinJi->isChecked();
    rec.LOCAL_ZHUJIEMIAN3DDAOHANG = Switch_3D->isChecked();
    rec.LOCAL_BEIJINGTUPIANLUJING = Edit_BeiJingTuPian->text().trimmed();
    rec.LOCAL_ShouFeiDanMoRenChuKuFangShi = ComboBox_ChuKuFangShi->currentText();
}

// Returns true when the dialog may close. The edits go into a copy of the record, so a failed
// write leaves m_usd untouched and the running program keeps working with the rules the database
// holds.
bool TXiTongGuiZeCanShuFrm::FormClose()
{
    TmyUserSecurityData::_TXiTongGuiZeCanShuRecord rec = m_usd.XiTongGuiZeCanShuRec;
    controlsToRecord(rec);
    try {
        // Receives the edited copy, since m_usd still holds the old rules at this point.
        MyDataModule()->DuXieGuiZeCanShuPeiZhi(m_usd, false, rec);
    } catch (const std::exception &e) {
        // the rules in use stay those stored; the person decides whether the edits are kept open
        const int answer = TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("业务规则存盘失败!\r\n%1\r\n\r\n选择 是 ，放弃本次修改并关闭窗口\r\n选择 否 ，返回窗口稍后再试")
                .arg(TMyDataModule::UserErrorText(e)));
        // After a failure m_stored means "may close", not "was saved": Yes sets it and drops the
        // edits, No leaves it false so that done() keeps the window open and the next attempt
        // saves again.
        m_stored = answer == TzqkFunPack::mrYes;
        return m_stored;
    }
    // Only after the write has succeeded do the new rules take effect in memory.
    m_usd.XiTongGuiZeCanShuRec = rec;
    m_stored = true;
    return true;
}

// m_stored keeps a repeated call from saving or asking again once FormClose() has agreed. The
// result r is passed on unchanged, so it does not tell the caller whether the rules were stored.
void TXiTongGuiZeCanShuFrm::done(int r)
{
    // every way out (退出, the close box, Esc) stores the rules; there is no cancel
    if (!m_stored && !FormClose())
        return;
    GLO_ChuangKou_DuiHuaKuang::done(r);
}

// ---------------------------------------------------------------- pictures

void TXiTongGuiZeCanShuFrm::loadPictures()
{
    // Declared outside the try block because the loop below reads it. After a query error the
    // function returns and the four labels stay empty.
    fb::DataSet ds;
    try {
        // The column order decides which label a picture goes to, as the loop uses the column
        // number as the picture number.
        ds = MyDataModule()->Query(
            QStringLiteral("SELECT FUWUERWEIMA,SHOUKUANERWEIMA_WEIXIN,SHOUKUANERWEIMA_ZHIFUBAO,SHOUKUANERWEIMA_QITA "
                           "FROM G_AC01_A1 FETCH FIRST 1 ROWS ONLY "));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // An empty table skips the loop, and a NULL field leaves its label blank. Bytes that Qt cannot
    // decode give a null image, which showPicture() treats as no picture.
    for (int i = 0; i < 4 && !ds.isEmpty(); ++i)
        if (!ds.isNull(0, i))
            showPicture(i, QImage::fromData(ds.value(0, i).toByteArray()));
}

// Changes only the window and m_pictures; writing to the database is left to the caller. A null
// image clears the label. The preview keeps its proportions within 146 by 146 pixels, so a 300 by
// 600 picture is drawn as 73 by 146.
void TXiTongGuiZeCanShuFrm::showPicture(int which, const QImage &img)
{
    // The full-size image is kept, because the label holds only the reduced copy.
    m_pictures[which] = img;
    if (img.isNull())
        Image_ErWeiMa[which]->clear();
    else
        Image_ErWeiMa[which]->setPixmap(QPixmap::fromImage(
            img.scaled(kPictureSide - 4, kPictureSide - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Gives the picture at full size, or a null image when there is none. The number must be 0 to 3;
// it is not checked.
QImage TXiTongGuiZeCanShuFrm::ErWeiMaTuPian(int which) const
{
    return m_pictures[which];
}

// Imports one picture and stores it at once, independently of the rules that are saved on closing.
// A cancelled choice or a file that cannot be read as a picture changes nothing.
void TXiTongGuiZeCanShuFrm::DaoRuErWeiMa(int which)
{
    const QString path = FileChooser()(this, kPictureTitle);
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QImage img;
    // Delivers both forms needed below: the decoded image for the preview and the raw bytes for
    // the database.
    if (!TuPianWenJian_DuQu(path, bytes, img))
        return;
    showPicture(which, img);
    // the file's own bytes, unchanged, so the printed code is exactly what was imported
    if (!SaveRulesPicture(*MyDataModule(), m_usd, TRulesPicture(which), &bytes))
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
}

void TXiTongGuiZeCanShuFrm::QingChuErWeiMa(int which)
{
    showPicture(which, QImage());
    // The null pointer takes the place of the bytes passed on import, so the call carries no
    // picture.
    if (!SaveRulesPicture(*MyDataModule(), m_usd, TRulesPicture(which), nullptr))
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
}

void TXiTongGuiZeCanShuFrm::CornerButton11Click()
{
    // Changes only the path in the field; it reaches the rules record and storage when the dialog
    // closes.
    const QString path = FileChooser()(this, kPictureTitle);
    if (path.isEmpty()) {
        Edit_BeiJingTuPian->clear(); // cancelling the choice means no background picture
        return;
    }
    // The file is read just to make sure it is a picture; the contents are dropped and only the
    // path is kept. If reading fails, the previous path stays. The absolute form keeps the path
    // valid whatever the current directory is.
    QByteArray bytes;
    QImage img;
    if (TuPianWenJian_DuQu(path, bytes, img))
        Edit_BeiJingTuPian->setText(QFileInfo(path).absoluteFilePath());
}

// ---------------------------------------------------------------- membership types

void TXiTongGuiZeCanShuFrm::OpenHuiYuanLeiXing()
{
    // Loads the types and rebuilds the grid so that grid row r is always row r of m_huiyuan; the
    // buttons rely on this when they read the selected type.
    try {
        m_huiyuan = TXiTongGuiZeCanShu::HuiYuanLeiXingLieBiao();
    } catch (const std::exception &e) {
        // Drops the old rows, so that after an error the grid becomes empty instead of showing
        // data that may be out of date.
        m_huiyuan = fb::DataSet();
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    StringGrid_HuiYuan->setRowCount(m_huiyuan.rowCount());
    for (int r = 0; r < m_huiyuan.rowCount(); ++r) {
        // Returns the item so the caller can add to it, as column 1 does with its tick. The grid
        // takes ownership and deletes the item that was in the cell before.
        auto cell = [&](int col, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            auto *item = new QTableWidgetItem(text);
            item->setTextAlignment(align);
            // Without ItemIsUserCheckable the tick in column 1 is visible but cannot be clicked;
            // the state changes only through Button8Click().
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            StringGrid_HuiYuan->setItem(r, col, item);
            return item;
        };
        cell(0, m_huiyuan.tvalue(r, "HUIYUANLEIXINGHAO").asString().trimmed());
        cell(1, QString())->setCheckState(m_huiyuan.tvalue(r, "SHIYONGBIAOZHI").asBoolean() ? Qt::Checked
                                                                                              : Qt::Unchecked);
        cell(2, m_huiyuan.tvalue(r, "HUIYUANLEIXINGMINGCHENG").asString().trimmed());
        // The figure is padded on the left to eight characters before the percent sign.
        cell(3, QStringLiteral("%1 %").arg(m_huiyuan.tvalue(r, "SHOUFEIBILI").asDecimal().toString(2), 8),
             Qt::AlignRight | Qt::AlignVCenter);
        cell(4, QString::number(m_huiyuan.tvalue(r, "JIARURENSHU").asInt64()), Qt::AlignRight | Qt::AlignVCenter);
    }
    // Selects the first row only when there is no current one, so a reload does not move the
    // selection.
    if (m_huiyuan.rowCount() > 0 && StringGrid_HuiYuan->currentRow() < 0)
        StringGrid_HuiYuan->selectRow(0);
}

// Selects the row of the given type and returns true; if the type is not in the list, the
// selection stays as it was and the result is false. Both sides are trimmed, so padding blanks
// from the database do not prevent a match.
bool TXiTongGuiZeCanShuFrm::LocateHuiYuanLeiXing(const QString &leixinghao)
{
    for (int r = 0; r < m_huiyuan.rowCount(); ++r)
        if (m_huiyuan.tvalue(r, "HUIYUANLEIXINGHAO").asString().trimmed() == leixinghao.trimmed()) {
            StringGrid_HuiYuan->selectRow(r);
            return true;
        }
    return false;
}

// Gives a row that is valid in both the grid and m_huiyuan, or -1 when nothing is selected; the
// three buttons do nothing on -1.
int TXiTongGuiZeCanShuFrm::currentHuiYuanRow() const
{
    const int r = StringGrid_HuiYuan->currentRow();
    return r >= 0 && r < m_huiyuan.rowCount() ? r : -1;
}

// Shared last step of the three buttons. Each passes the one value it changes and an empty
// TValue() for the other two.
void TXiTongGuiZeCanShuFrm::changeHuiYuan(const QString &leixinghao, const TValue &shiyong, const TValue &mingcheng,
                                          const TValue &bili)
{
    if (!MyDataModule()->HuiYuanGuiZe_XiuGai(m_usd, leixinghao, shiyong, mingcheng, bili))
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    // Reloads after a failure as well, so the grid shows what the database holds. The row is then
    // found again by type number, since row positions may have changed.
    OpenHuiYuanLeiXing();
    LocateHuiYuanLeiXing(leixinghao);
}

void TXiTongGuiZeCanShuFrm::Button8Click()
{
    const int r = currentHuiYuanRow();
    if (r < 0)
        return;
    // Copied out before the change, because changeHuiYuan() replaces m_huiyuan while it still
    // needs the number.
    const QString lxh = m_huiyuan.tvalue(r, "HUIYUANLEIXINGHAO").asString().trimmed();
    const QString mc = m_huiyuan.tvalue(r, "HUIYUANLEIXINGMINGCHENG").asString().trimmed();
    const int answer = TzqkFunPack::MessageBox_Confirm(
        QStringLiteral("请选择 使用 或者 关闭  <%1> 类型\r\n\r\n选择 否 ，关闭该会员类型，新增会员不能再选择该类型,"
                       "原属该类型会员继续有效\r\n\r\n选择 是 ，启用该会员类型，新增会员可以选择该类型")
            .arg(mc));
    // Sets the state outright instead of toggling it: Yes passes true and No passes false,
    // whatever the type's state was before.
    changeHuiYuan(lxh, TValue(answer == TzqkFunPack::mrYes), TValue(), TValue());
}

void TXiTongGuiZeCanShuFrm::Button9Click()
{
    const int r = currentHuiYuanRow();
    if (r < 0)
        return;
    const QString lxh = m_huiyuan.tvalue(r, "HUIYUANLEIXINGHAO").asString().trimmed();
    TzqkParam p;
    // Opens with the current name as the starting value. Cancelling, or a name that is blank after
    // trimming, leaves the type unchanged without a message.
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(m_huiyuan.tvalue(r, "HUIYUANLEIXINGMINGCHENG").asString().trimmed()),
                                TValue(), QStringLiteral("输入这个类型的会员显示名称，各类会员名不能重复"), p)
        != TzqkFunPack::mrOk)
        return;
    const QString mc = p.val1.asString().trimmed();
    if (mc.isEmpty())
        return;
    changeHuiYuan(lxh, TValue(), TValue(mc), TValue());
}

void TXiTongGuiZeCanShuFrm::Button10Click()
{
    const int r = currentHuiYuanRow();
    if (r < 0)
        return;
    const QString lxh = m_huiyuan.tvalue(r, "HUIYUANLEIXINGHAO").asString().trimmed();
    const QString mc = m_huiyuan.tvalue(r, "HUIYUANLEIXINGMINGCHENG").asString().trimmed();
    TzqkParam p;
    // The ratio is a percentage of the original price: with 80, an item of 100.00 costs a member
    // 80.00. Values above 100 are allowed, up to 500.
    if (TzqkFunPack::DoInputBox(eIT_Float, TValue(m_huiyuan.tvalue(r, "SHOUFEIBILI").asDecimal()), TValue(),
                                QStringLiteral("输入<%1>类型的会员收费执行原价比例(0.01-500)之间").arg(mc), p)
        != TzqkFunPack::mrOk)
        return;
    bool ok = false;
    const Decimal bili = p.val1.asDecimal(&ok);
    // Both tests are needed: ok reports whether the input could be converted, the second whether
    // the number lies in the permitted range. Nothing is sent to the data module if either fails.
    if (!ok || !TMyDataModule::HuiYuanShouFeiBiLi_HeFa(bili)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("输入收费比例错误,应该介于0.01-500之间"));
        return;
    }
    changeHuiYuan(lxh, TValue(), TValue(), TValue(bili));
}

// ---------------------------------------------------------------- stock clearing

void TXiTongGuiZeCanShuFrm::Button12Click()
{
    // Clearing passes three gates in order: the operator's right, no unfinished documents, and the
    // typed code. Each gate ends the function, so the data is not touched until all have been
    // passed.
    if (!m_usd.HasRight(Right::StockClear)) {
        TzqkFunPack::MessageBox_Error(m_usd.NoPermitWarning(Right::StockClear));
        return;
    }
    // refused before the code is asked: nobody types a code only to be told it cannot run
    try {
        // An empty text means that nothing stands in the way; otherwise the text is itself the
        // message for the operator. A failed query also stops here, because the condition could
        // not be checked.
        const QString open = MyDataModule()->YaoCaiKuCun_WeiWanChengDanJu();
        if (!open.isEmpty()) {
            TzqkFunPack::MessageBox_Error(open);
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // The upper bound is exclusive, so the code runs from 100 to 998 and always has three digits.
    // Each click draws a new one, so a code from an earlier attempt is of no use.
    const int code = QRandomGenerator::global()->bounded(100, 999);
    QString typed;
    // The callback copies the single input into typed; value(0) gives an empty string if the list
    // is empty, and that fails the comparison below.
    const int mr = TzqkFunPack::InputQuery_Multi(QStringLiteral("为避免误操作，请输入随机确认码以确认清空操作"),
                                                 {QStringLiteral("输入 %1 以确认清空操作").arg(code)}, {QString()},
                                                 [&](int, const QStringList &values) { typed = values.value(0); });
    if (mr != TzqkFunPack::mrOk)
        return;
    // A wrong code ends the operation without a second try; the operator has to press the button
    // again and gets a new code.
    if (!TXiTongGuiZeCanShu::QueRenMaXiangFu(typed, code)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("输入的随机确认码不一致,停止清空操作"));
        return;
    }
    if (MyDataModule()->YaoCaiKuCun_QingKong(m_usd))
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    else
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
}
