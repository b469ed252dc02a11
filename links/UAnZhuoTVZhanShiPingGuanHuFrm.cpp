/*
 * Lets an operator maintain what the Android TV display shows: its mode and settings, a list of
 * scrolling texts, a list of pictures and an app upgrade package. Reads go through m_neiRong,
 * writes through MyDataModule(). The settings stay in the widgets until Button_SaveClick() sends
 * them together, while texts, pictures and the package are written as soon as their buttons are
 * pressed. After a text or picture is added or removed, its grid is loaded again. Selecting a grid
 * row fills the memo or the picture box, and preview() shows the chosen text size and colours in
 * the memo.
 */
#include "UAnZhuoTVZhanShiPingGuanHuFrm.h"

#include "core/UGloMessage.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kChengGong = QStringLiteral("操作成功!");
const QString kShiBai = QStringLiteral("操作失败!");
constexpr int kMaxWenZi = 300; // the longest scrolling text the display stores

// The range is set before the value because a new QSpinBox runs from 0 to 99 and would cut a start
// value of 120 to 99. Values loaded later are held to the range too: a stored 200 in a box of 8 to
// 128 shows as 128, and the next save sends 128.
QSpinBox *numberBox(QWidget *parent, int lo, int hi, int value)
{
    auto *b = new QSpinBox(parent);
    b->setRange(lo, hi);
    b->setValue(value);
    return b;
}
} // namespace

// ---------------------------------------------------------------- colour box

TYanSeKuang::TYanSeKuang(QWidget *parent) : QWidget(parent), m_button(new QPushButton(this))
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_button);
    m_button->setMinimumWidth(110);
    connect(m_button, &QPushButton::clicked, this, [this] {
        // The dialog returns an invalid colour when it is cancelled, and the old colour then
        // stays.
        const QColor c = QColorDialog::getColor(m_colour, this, QStringLiteral("选择颜色"));
        if (c.isValid())
            setColour(c);
    });
    // Gives the button its first text and style. A colourChanged emitted here reaches no one,
    // since the window connects to the box after it is constructed.
    setColour(Qt::black);
}

// Alpha is forced to 255 before the comparison, so two colours that differ in alpha alone count as
// the same and emit nothing. The signal comes last, when colour() and the button already have the
// new state, because preview() reads the colour from inside the signal.
void TYanSeKuang::setColour(const QColor &c)
{
    QColor opaque = c;
    opaque.setAlpha(255);
    const bool changed = opaque != m_colour;
    m_colour = opaque;
    m_button->setText(opaque.name(QColor::HexRgb).toUpper());
    // Picks a caption that stays readable on the colour, using HSL lightness, the middle between
    // the strongest and the weakest channel. White gives 255 and a black caption; #000080 gives 64
    // and a white one.
    m_button->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                                .arg(opaque.name(), opaque.lightness() > 128 ? QStringLiteral("black")
                                                                               : QStringLiteral("white")));
    if (changed)
        emit colourChanged();
}

// ---------------------------------------------------------------- window

TAnZhuoTVZhanShiPingGuanHuFrm::TFileChooser &TAnZhuoTVZhanShiPingGuanHuFrm::FileChooser()
{
    // Kept in a function static and handed out by reference, so the dialog can be replaced by a
    // function that returns a path directly. An empty string means that nothing was chosen.
    static TFileChooser chooser = [](QWidget *parent, const QString &title, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    };
    return chooser;
}

// The data module must exist before this window, because the initialiser list dereferences it.
// buildUi() comes first, as the three loading steps fill its widgets. It has also made the
// connections by then, so loadSettings() already drives the preview and the page switch.
TAnZhuoTVZhanShiPingGuanHuFrm::TAnZhuoTVZhanShiPingGuanHuFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_neiRong(*MyDataModule())
{
    setWindowTitle(QStringLiteral("安卓智能电视机顶盒展示屏内容管护"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    loadSettings();
    openWenZi();
    openTuPian();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TAnZhuoTVZhanShiPingGuanHuFrm::~TAnZhuoTVZhanShiPingGuanHuFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// The widgets are made first and the signals connected last. The start values given to the number
// and colour boxes thus cannot call preview() while Memo_ZhanShiPing_WenZi does not exist yet.
void TAnZhuoTVZhanShiPingGuanHuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);

    // display mode and the page of its settings
    auto *modes = new QHBoxLayout;
    RadioButton_ZhanShiPing_GuaHaoPaiDui = new QRadioButton(QStringLiteral("展示屏用于显示挂号排队"), this);
    RadioButton_ZhanShiPing_WenZi = new QRadioButton(QStringLiteral("展示屏用于显示滚动文字"), this);
    RadioButton_ZhanShiPing_TuPian = new QRadioButton(QStringLiteral("展示屏用于显示滚动图片"), this);
    auto *modeGroup = new QButtonGroup(this);
    for (QRadioButton *r : {RadioButton_ZhanShiPing_GuaHaoPaiDui, RadioButton_ZhanShiPing_WenZi, RadioButton_ZhanShiPing_TuPian}) {
        modeGroup->addButton(r);
        modes->addWidget(r);
    }
    modes->addStretch();
    root->addLayout(modes);

    // The pages are added in the order of the mode buttons: 0 queue, 1 text, 2 pictures. The
    // toggled handlers further down address them by these indexes, so a page inserted between them
    // means changing the handlers.
    TabControl = new QTabWidget(this);
    root->addWidget(TabControl, 1);

    // queue page
    auto *queue = new QWidget(TabControl);
    auto *qf = new QFormLayout(queue);
    Edit_ZhanShiPing_JIaoHao_1 = new QLineEdit(queue);
    Edit_ZhanShiPing_JIaoHao_1->setMaxLength(50);
    Edit_ZhanShiPing_JIaoHao_2 = new QLineEdit(queue);
    Edit_ZhanShiPing_JIaoHao_2->setMaxLength(50);
    qf->addRow(QStringLiteral("挂号排队表格抬头显示的宣传告知文字:"), Edit_ZhanShiPing_JIaoHao_1);
    qf->addRow(QStringLiteral("挂号排队表格结尾显示的宣传告知文字:"), Edit_ZhanShiPing_JIaoHao_2);
    auto *names = new QHBoxLayout;
    RadioButton_XianShi = new QRadioButton(QStringLiteral("显示病人完整姓名"), queue);
    RadioButton_MoHu = new QRadioButton(QStringLiteral("显示病人模糊姓名"), queue);
    // A second group keeps the choice of name display independent of the display mode.
    auto *nameGroup = new QButtonGroup(this);
    nameGroup->addButton(RadioButton_XianShi);
    nameGroup->addButton(RadioButton_MoHu);
    names->addWidget(RadioButton_XianShi);
    names->addWidget(RadioButton_MoHu);
    names->addStretch();
    qf->addRow(QStringLiteral("病人姓名:"), names);
    auto *font = new QHBoxLayout;
    NumberBox_JiaoHao_ZiHao = numberBox(queue, 8, 128, 16);
    ComboColorBox_JiaoHao_YanSe = new TYanSeKuang(queue);
    NumberBox_JiaoHao_ZuiJinHuJiaoTiXingShuLiang = numberBox(queue, 0, 20, 16);
    font->addWidget(NumberBox_JiaoHao_ZiHao);
    font->addWidget(new QLabel(QStringLiteral("文字颜色:"), queue));
    font->addWidget(ComboColorBox_JiaoHao_YanSe);
    font->addWidget(new QLabel(QStringLiteral("最近呼叫提醒数量(0为不显示):"), queue));
    font->addWidget(NumberBox_JiaoHao_ZuiJinHuJiaoTiXingShuLiang);
    font->addStretch();
    qf->addRow(QStringLiteral("排队列表字号:"), font);
    auto *cols = new QGridLayout;
    CheckBox_XingMing = new QCheckBox(QStringLiteral("显示病人姓名栏目"), queue);
    CheckBox_YiShengKeShi = new QCheckBox(QStringLiteral("显示医生科室栏目"), queue);
    CheckBox_ZhenDuanShi = new QCheckBox(QStringLiteral("显示诊断室栏目"), queue);
    CheckBox_TouXiang = new QCheckBox(QStringLiteral("显示病人卡通头像"), queue);
    CheckBox_DiSeJiaoTi = new QCheckBox(QStringLiteral("相邻两行颜色交替"), queue);
    const QList<QCheckBox *> boxes{CheckBox_XingMing, CheckBox_YiShengKeShi, CheckBox_ZhenDuanShi, CheckBox_TouXiang,
                                   CheckBox_DiSeJiaoTi};
    // Three boxes to a row: index 2 goes to row 0, column 2, and index 4 to row 1, column 1.
    for (int i = 0; i < boxes.size(); ++i)
        cols->addWidget(boxes[i], i / 3, i % 3);
    qf->addRow(QStringLiteral("排队表格:"), cols);
    TabControl->addTab(queue, QStringLiteral("挂号排队"));

    // scrolling text page
    auto *text = new QWidget(TabControl);
    auto *tv = new QHBoxLayout(text);
    auto *textList = new QVBoxLayout;
    // Despite its name this is a grid object with a view and a model, not a query. It has to be
    // built before its selection model is connected at the end of this method.
    FDQuery_WenZi.build(text, textList);
    tv->addLayout(textList, 2);
    auto *textRight = new QVBoxLayout;
    auto *textLook = new QHBoxLayout;
    NumberBox_ZhanShiPing_WenZi_ZiHao = numberBox(text, 8, 128, 16);
    ComboColorBox_ZhanShiPing_WenZi_YanSe1 = new TYanSeKuang(text);
    ComboColorBox_ZhanShiPing_WenZi_YanSe2 = new TYanSeKuang(text);
    textLook->addWidget(new QLabel(QStringLiteral("字号:"), text));
    textLook->addWidget(NumberBox_ZhanShiPing_WenZi_ZiHao);
    textLook->addWidget(new QLabel(QStringLiteral("背景颜色:"), text));
    textLook->addWidget(ComboColorBox_ZhanShiPing_WenZi_YanSe1);
    textLook->addWidget(new QLabel(QStringLiteral("文字颜色:"), text));
    textLook->addWidget(ComboColorBox_ZhanShiPing_WenZi_YanSe2);
    textLook->addStretch();
    textRight->addLayout(textLook);
    textRight->addWidget(new QLabel(QStringLiteral("屏幕滚动显示文字内容(少于200字)"), text));
    // Serves two purposes: it shows the text of the selected row and takes the text for a new one.
    // Button_JiaRuWenZi sends its content as a new entry whichever row is selected.
    Memo_ZhanShiPing_WenZi = new QPlainTextEdit(text);
    textRight->addWidget(Memo_ZhanShiPing_WenZi, 1);
    auto *textButtons = new QHBoxLayout;
    Button_JiaRuWenZi = new QPushButton(QStringLiteral("加入文字"), text);
    Button_TiChuWenZi = new QPushButton(QStringLiteral("剔除文字"), text);
    textButtons->addStretch();
    textButtons->addWidget(Button_JiaRuWenZi);
    textButtons->addWidget(Button_TiChuWenZi);
    textRight->addLayout(textButtons);
    tv->addLayout(textRight, 3);
    TabControl->addTab(text, QStringLiteral("滚动文字"));

    // pictures page
    auto *pics = new QWidget(TabControl);
    auto *pv = new QHBoxLayout(pics);
    auto *picList = new QVBoxLayout;
    FDQuery_TuPian.build(pics, picList);
    auto *picButtons = new QHBoxLayout;
    Button_ZhanShiPing_JiaRuTuPian = new QPushButton(QStringLiteral("加入图片"), pics);
    Button_ZhanShiPing_TiChuTuPian = new QPushButton(QStringLiteral("剔除图片"), pics);
    picButtons->addWidget(Button_ZhanShiPing_JiaRuTuPian);
    picButtons->addWidget(Button_ZhanShiPing_TiChuTuPian);
    picButtons->addStretch();
    picList->addLayout(picButtons);
    pv->addLayout(picList, 2);
    Image_TuPian = new QLabel(pics);
    Image_TuPian->setAlignment(Qt::AlignCenter);
    // Pictures are scaled to the label's current size, so the minimum also keeps that target from
    // shrinking to nothing.
    Image_TuPian->setMinimumSize(360, 240);
    Image_TuPian->setFrameShape(QFrame::StyledPanel);
    pv->addWidget(Image_TuPian, 3);
    TabControl->addTab(pics, QStringLiteral("滚动图片"));

    // margins and the upgrade package
    auto *bottom = new QHBoxLayout;
    auto *margins = new QGroupBox(QStringLiteral("电视显示边距"), this);
    margins->setToolTip(QStringLiteral("留空白用于解决电视机显像偏移过多，导致显示出界看不见内容"));
    auto *mf = new QHBoxLayout(margins);
    NumberBox_ZuoKongBai = numberBox(margins, 0, 150, 16);
    NumberBox_YouKongBai = numberBox(margins, 0, 150, 16);
    mf->addWidget(new QLabel(QStringLiteral("电视左边留空"), margins));
    mf->addWidget(NumberBox_ZuoKongBai);
    mf->addWidget(new QLabel(QStringLiteral("电视右边留空"), margins));
    mf->addWidget(NumberBox_YouKongBai);
    bottom->addWidget(margins);
    auto *pkg = new QGroupBox(QStringLiteral("展示屏APP升级包"), this);
    auto *pf = new QHBoxLayout(pkg);
    // A path can be typed as well as chosen, which is why Button1Click() trims it.
    Edit_APPFile = new QLineEdit(pkg);
    Edit_APPFile->setPlaceholderText(QStringLiteral("安卓软件包(APK或AAB)"));
    CornerButton11 = new QPushButton(QStringLiteral("选取"), pkg);
    Button1 = new QPushButton(QStringLiteral("上传升级包"), pkg);
    Button1->setToolTip(QStringLiteral("上传成功后，需要安卓段主动下载升级"));
    Button2 = new QPushButton(QStringLiteral("清除已上传"), pkg);
    Button2->setToolTip(QStringLiteral("清除已上传升级包"));
    pf->addWidget(Edit_APPFile, 1);
    pf->addWidget(CornerButton11);
    pf->addWidget(Button1);
    pf->addWidget(Button2);
    bottom->addWidget(pkg, 1);
    root->addLayout(bottom);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    Button_Save = new QPushButton(QStringLiteral("存盘发送"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    actions->addWidget(Button_Save);
    actions->addWidget(Button_Exit);
    root->addLayout(actions);

    // Uses toggled, not clicked, so that setChecked() in loadSettings() switches the page too. A
    // change of mode toggles two buttons, one off and one on, and the test lets just the second
    // act. The link runs one way: opening another tab by hand does not change the mode that is
    // saved.
    connect(RadioButton_ZhanShiPing_GuaHaoPaiDui, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TzqkFunPack::SwitchToTabWithTransition(TabControl, TabControl->widget(0));
    });
    connect(RadioButton_ZhanShiPing_WenZi, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TzqkFunPack::SwitchToTabWithTransition(TabControl, TabControl->widget(1));
    });
    connect(RadioButton_ZhanShiPing_TuPian, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TzqkFunPack::SwitchToTabWithTransition(TabControl, TabControl->widget(2));
    });
    connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
    connect(Button_JiaRuWenZi, &QPushButton::clicked, this, [this] { Button_JiaRuWenZiClick(); });
    connect(Button_TiChuWenZi, &QPushButton::clicked, this, [this] { Button_TiChuWenZiClick(); });
    connect(Button_ZhanShiPing_JiaRuTuPian, &QPushButton::clicked, this, [this] { Button_ZhanShiPing_JiaRuTuPianClick(); });
    connect(Button_ZhanShiPing_TiChuTuPian, &QPushButton::clicked, this, [this] { Button_ZhanShiPing_TiChuTuPianClick(); });
    connect(CornerButton11, &QPushButton::clicked, this, [this] { CornerButton11Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button_Exit, &QPushButton::clicked, this, [this] { Button_ExitClick(); });
    // preview() reads the text page's size and its two colours. A change in one of the other boxes
    // just sets the same font and palette again.
    for (QSpinBox *b : {NumberBox_JiaoHao_ZiHao, NumberBox_JiaoHao_ZuiJinHuJiaoTiXingShuLiang,
                        NumberBox_ZhanShiPing_WenZi_ZiHao, NumberBox_ZuoKongBai, NumberBox_YouKongBai})
        connect(b, &QSpinBox::valueChanged, this, [this] { preview(); });
    connect(ComboColorBox_ZhanShiPing_WenZi_YanSe2, &TYanSeKuang::colourChanged, this, [this] { preview(); });
    connect(ComboColorBox_ZhanShiPing_WenZi_YanSe1, &TYanSeKuang::colourChanged, this, [this] { preview(); });
    connect(ComboColorBox_JiaoHao_YanSe, &TYanSeKuang::colourChanged, this, [this] { preview(); });
    // Bound to the selection model the view has now. Giving the view another model with setModel()
    // would create a new selection model and leave this connection on the old one; openWenZi() and
    // openTuPian() keep the model and change its data set.
    connect(FDQuery_WenZi.view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelectedWenZi(); });
    connect(FDQuery_TuPian.view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelectedTuPian(); });
    resize(1100, 680);
}

// Called once, from the constructor, when the radio buttons are still unchecked. Setting the
// number and colour boxes runs preview() whenever a value really changes.
void TAnZhuoTVZhanShiPingGuanHuFrm::loadSettings()
{
    const TTvZhanShiPingSheZhi s = m_neiRong.Load();
    NumberBox_JiaoHao_ZiHao->setValue(s.jiaohao_zihao);
    NumberBox_JiaoHao_ZuiJinHuJiaoTiXingShuLiang->setValue(s.jiaohao_zuijinshuliang);
    NumberBox_ZhanShiPing_WenZi_ZiHao->setValue(s.wenzi_zihao);
    NumberBox_ZuoKongBai->setValue(s.zuokongbai);
    NumberBox_YouKongBai->setValue(s.youkongbai);
    Edit_ZhanShiPing_JIaoHao_1->setText(s.jiaohao_1);
    Edit_ZhanShiPing_JIaoHao_2->setText(s.jiaohao_2);
    // The stored word is compared literally. A word that matches neither button leaves both
    // unchecked, and Button_SaveClick() then sends "显示".
    RadioButton_XianShi->setChecked(s.jiaohao_xm == QLatin1String("显示"));
    RadioButton_MoHu->setChecked(s.jiaohao_xm == QLatin1String("模糊"));
    CheckBox_XingMing->setChecked(s.xingming);
    CheckBox_YiShengKeShi->setChecked(s.yishengkeshi);
    CheckBox_ZhenDuanShi->setChecked(s.zhenduanshi);
    CheckBox_TouXiang->setChecked(s.touxiang);
    CheckBox_DiSeJiaoTi->setChecked(s.disejiaoti);
    ComboColorBox_JiaoHao_YanSe->setColour(TTvZhanShiPingNeiRong::OpaqueColor(s.jiaohao_yanse));
    ComboColorBox_ZhanShiPing_WenZi_YanSe1->setColour(TTvZhanShiPingNeiRong::OpaqueColor(s.wenzi_yanse1));
    ComboColorBox_ZhanShiPing_WenZi_YanSe2->setColour(TTvZhanShiPingNeiRong::OpaqueColor(s.wenzi_yanse2));
    // Checking the matching button opens its page through the toggled handler. With an unknown
    // mode no button is checked, the first page stays open, and a save sends "宣传文字".
    RadioButton_ZhanShiPing_GuaHaoPaiDui->setChecked(s.fangshi == QLatin1String("排队叫号"));
    RadioButton_ZhanShiPing_WenZi->setChecked(s.fangshi == QLatin1String("宣传文字"));
    RadioButton_ZhanShiPing_TuPian->setChecked(s.fangshi == QLatin1String("宣传图片"));
}

// Loads the list afresh. A positive `select` is the MINGXIJILUSN of the row to move to, as after
// an insert; a call without an argument looks for no row.
void TAnZhuoTVZhanShiPingGuanHuFrm::openWenZi(qint64 select)
{
    FDQuery_WenZi.model->setDataSet(m_neiRong.WenZi());
    FDQuery_WenZi.model->setDateTimeFormat(QStringLiteral("R_LASTMODIFYTIME"), QStringLiteral("yyyy-MM-dd HH:mm"));
    // The grid is given two columns to show. The key and the text itself are read from the model's
    // data set by selectedKey() and showSelectedWenZi(), so the query must go on delivering them.
    FDQuery_WenZi.showColumns({{"SHUNXUHAO", "顺序号"}, {"R_LASTMODIFYTIME", "加入时间"}});
    if (select > 0)
        FDQuery_WenZi.locate(QStringLiteral("MINGXIJILUSN"), select);
}

void TAnZhuoTVZhanShiPingGuanHuFrm::openTuPian(qint64 select)
{
    FDQuery_TuPian.model->setDataSet(m_neiRong.TuPian());
    FDQuery_TuPian.model->setDateTimeFormat(QStringLiteral("R_LASTMODIFYTIME"), QStringLiteral("yyyy-MM-dd HH:mm"));
    FDQuery_TuPian.showColumns({{"SHUNXUHAO", "顺序号"}, {"R_LASTMODIFYTIME", "加入时间"}});
    if (select > 0)
        FDQuery_TuPian.locate(QStringLiteral("MINGXIJILUSN"), select);
    // Called directly instead of relying on the selection signal, so that a removed picture does
    // not stay in view when no row is current after the reload.
    showSelectedTuPian();
}

void TAnZhuoTVZhanShiPingGuanHuFrm::showSelectedWenZi()
{
    // With no current row the memo is left as it is, which keeps text being typed through a
    // reload. Selecting a row replaces that text.
    const int r = FDQuery_WenZi.currentRow();
    if (r >= 0)
        Memo_ZhanShiPing_WenZi->setPlainText(FDQuery_WenZi.model->dataSet().value(r, "ZHANSHIPING_WENZI").toString());
}

void TAnZhuoTVZhanShiPingGuanHuFrm::showSelectedTuPian()
{
    const int r = FDQuery_TuPian.currentRow();
    // The pixmap stays null in three cases: no current row, an empty picture field, and bytes Qt
    // cannot decode. They share the placeholder below.
    QPixmap pm;
    if (r >= 0)
        pm.loadFromData(FDQuery_TuPian.model->dataSet().value(r, "ZHANSHIPING_TUPIAN").toByteArray());
    if (pm.isNull()) {
        // The text has to come second, because a QLabel holds either a pixmap or a text and
        // setting one clears the other.
        Image_TuPian->setPixmap(QPixmap());
        Image_TuPian->setText(QStringLiteral("(未选择图片)"));
        return;
    }
    // Fits the whole picture into the label without distortion: 1600 x 1200 in a label of 360 x
    // 240 becomes 320 x 240. Smaller pictures are enlarged. The scaling is done once per call, so
    // a resized window keeps the old size until the picture is shown again.
    Image_TuPian->setPixmap(pm.scaled(Image_TuPian->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TAnZhuoTVZhanShiPingGuanHuFrm::preview()
{
    // Font and palette are changed on copies and set back, so the memo keeps its font family and
    // its other palette colours.
    QFont f = Memo_ZhanShiPing_WenZi->font();
    f.setPointSize(NumberBox_ZhanShiPing_WenZi_ZiHao->value());
    Memo_ZhanShiPing_WenZi->setFont(f);
    QPalette p = Memo_ZhanShiPing_WenZi->palette();
    p.setColor(QPalette::Text, ComboColorBox_ZhanShiPing_WenZi_YanSe2->colour());
    // on the TV's background, or white text would vanish on a white memo
    p.setColor(QPalette::Base, ComboColorBox_ZhanShiPing_WenZi_YanSe1->colour());
    Memo_ZhanShiPing_WenZi->setPalette(p);
}

qint64 TAnZhuoTVZhanShiPingGuanHuFrm::selectedKey(const TFilteredGrid &grid) const
{
    // The row number is used directly on the model's data set, so currentRow() must return a data
    // set row and not a position in a filtered view. The result -1 stands for "no row"; both
    // remove handlers test for it.
    const int r = grid.currentRow();
    return r < 0 ? -1 : grid.model->dataSet().value(r, "MINGXIJILUSN").toLongLong();
}

void TAnZhuoTVZhanShiPingGuanHuFrm::Button_SaveClick()
{
    // Text mode is the starting value and needs no test of its own; it is also what gets sent when
    // no mode button is checked.
    QString fangshi = QStringLiteral("宣传文字");
    if (RadioButton_ZhanShiPing_GuaHaoPaiDui->isChecked())
        fangshi = QStringLiteral("排队叫号");
    else if (RadioButton_ZhanShiPing_TuPian->isChecked())
        fangshi = QStringLiteral("宣传图片");
    const QString xm = RadioButton_MoHu->isChecked() ? QStringLiteral("模糊") : QStringLiteral("显示");
    // Sends the settings of all pages, whatever the mode; the memo's text is not among them. Many
    // neighbouring arguments share a type, so the compiler will not notice two of them swapped.
    // Colours go as 0xAARRGGBB, with FF for alpha because TYanSeKuang keeps them opaque: pure red
    // is 0xFFFF0000. Of the text page's two colours the background comes first.
    MyDataModule()->TVZhanShiPingGuiZe_BaoCun(
        m_pUSD, fangshi, Edit_ZhanShiPing_JIaoHao_1->text(), Edit_ZhanShiPing_JIaoHao_2->text(), xm,
        NumberBox_JiaoHao_ZiHao->value(), ComboColorBox_JiaoHao_YanSe->colour().rgba(),
        NumberBox_JiaoHao_ZuiJinHuJiaoTiXingShuLiang->value(), CheckBox_XingMing->isChecked(),
        CheckBox_YiShengKeShi->isChecked(), CheckBox_ZhenDuanShi->isChecked(), CheckBox_TouXiang->isChecked(),
        CheckBox_DiSeJiaoTi->isChecked(), NumberBox_ZhanShiPing_WenZi_ZiHao->value(),
        ComboColorBox_ZhanShiPing_WenZi_YanSe1->colour().rgba(), ComboColorBox_ZhanShiPing_WenZi_YanSe2->colour().rgba(),
        NumberBox_ZuoKongBai->value(), NumberBox_YouKongBai->value());
    reportWrite();
}

void TAnZhuoTVZhanShiPingGuanHuFrm::Button_JiaRuWenZiClick()
{
    const QString text = Memo_ZhanShiPing_WenZi->toPlainText();
    if (text.trimmed().isEmpty()) {
        TzqkFunPack::BaloonPopup(this, Memo_ZhanShiPing_WenZi, QStringLiteral("请先输入要滚动显示的文字"));
        return;
    }
    // size() counts UTF-16 units: 300 pass and 301 are refused, and a character outside the basic
    // plane, such as an emoji, counts as two.
    if (text.trimmed().size() > kMaxWenZi) {
        TzqkFunPack::BaloonPopup(this, Memo_ZhanShiPing_WenZi,
                                 QStringLiteral("滚动显示文字不能超过%1个字").arg(kMaxWenZi));
        return;
    }
    const qint64 id = MyDataModule()->TVZhanShiPingGuiZe_ShangChuanZhanShiWenZi(m_pUSD, text);
    // A positive result is the new row's key. The reload moves to that row, which takes the place
    // of a success message. On failure the memo still holds the text for another try.
    if (id > 0) {
        openWenZi(id);
        return;
    }
    TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
}

void TAnZhuoTVZhanShiPingGuanHuFrm::Button_TiChuWenZiClick()
{
    // An empty list is ignored silently, while a filled list without a selected row gets a hint.
    if (FDQuery_WenZi.model->rowCount() == 0)
        return;
    const qint64 id = selectedKey(FDQuery_WenZi);
    if (id < 0) {
        TzqkFunPack::BaloonPopup(this, FDQuery_WenZi.view, QStringLiteral("请先选择要剔除的文字"));
        return;
    }
    const bool ok = MyDataModule()->TVZhanShiPingGuiZe_ShanChuZhanShiWenZi(m_pUSD, id);
    if (ok)
        TzqkFunPack::MessageBox_Information(kChengGong);
    else
        TzqkFunPack::MessageBox_Error(kShiBai);
    // Reloads after a failure as well, so the grid shows what is stored now.
    openWenZi();
}

void TAnZhuoTVZhanShiPingGuanHuFrm::Button_ZhanShiPing_JiaRuTuPianClick()
{
    const QString path =
        FileChooser()(this, QStringLiteral("选择一张图片(Jpg,PNG格式)"), QStringLiteral("JPEG,PNG图像 (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    // The dialog's filter only narrows the choice; this check decides. It returns the refusal to
    // show, or an empty string, in which case `bytes` is what gets uploaded.
    const QString refusal = TTvZhanShiPingNeiRong::CheckPicture(path, bytes);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    const qint64 id = MyDataModule()->TVZhanShiPingGuiZe_ShangChuanZhanShiTuPian(m_pUSD, bytes);
    // The same rule as for texts: a key below 1 means that nothing was stored, and the list is not
    // reloaded.
    if (id < 1) {
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
        return;
    }
    // Done before the message, so the new picture is already selected when success is reported.
    openTuPian(id);
    TzqkFunPack::MessageBox_Information(kChengGong);
}

void TAnZhuoTVZhanShiPingGuanHuFrm::Button_ZhanShiPing_TiChuTuPianClick()
{
    if (FDQuery_TuPian.model->rowCount() == 0)
        return;
    const qint64 id = selectedKey(FDQuery_TuPian);
    if (id < 0) {
        TzqkFunPack::BaloonPopup(this, FDQuery_TuPian.view, QStringLiteral("请先选择要剔除的图片"));
        return;
    }
    // Unlike the upload, this call answers with a plain bool, so a failure gets the general
    // message and not FailureMessage().
    const bool ok = MyDataModule()->TVZhanShiPingGuiZe_ShanChuZhanShiTuPian(m_pUSD, id);
    if (ok)
        TzqkFunPack::MessageBox_Information(kChengGong);
    else
        TzqkFunPack::MessageBox_Error(kShiBai);
    // Also refreshes the picture box, through showSelectedTuPian().
    openTuPian();
}

void TAnZhuoTVZhanShiPingGuanHuFrm::CornerButton11Click()
{
    // Only fills in the path; the file is first used by Button1Click().
    Edit_APPFile->setText(FileChooser()(this, QStringLiteral("选择安卓APP升级包"), QStringLiteral("安卓软件包 (*.apk *.aab *.APK *.AAB)")));
}

void TAnZhuoTVZhanShiPingGuanHuFrm::Button1Click()
{
    QByteArray compressed;
    // Follows the same pattern as CheckPicture(): a text means refusal and ends the upload before
    // the database is touched; an empty one means `compressed` is ready.
    const QString refusal = TTvZhanShiPingNeiRong::PreparePackage(Edit_APPFile->text().trimmed(), compressed);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    // The address of a local variable is passed, so the callee may use the package during the call
    // but must not keep the pointer.
    MyDataModule()->TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(m_pUSD, &compressed);
    reportWrite();
}

void TAnZhuoTVZhanShiPingGuanHuFrm::Button2Click()
{
    // The upload call with nullptr in place of a package clears the one stored before.
    MyDataModule()->TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(m_pUSD, nullptr);
    reportWrite();
}

// Call it straight after the write, before another data module operation can replace the error
// text. The handlers for texts and pictures do not need it, because their calls return a key or a
// bool.
void TAnZhuoTVZhanShiPingGuanHuFrm::reportWrite()
{
    // the settings and package writes tell their outcome through the operation's error text
    if (MyDataModule()->LastErrorText().isEmpty())
        TzqkFunPack::MessageBox_Information(kChengGong);
    else
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
}

void TAnZhuoTVZhanShiPingGuanHuFrm::Button_ExitClick()
{
    // Nothing is sent here: changed settings reach the database through Button_Save alone.
    close();
}
