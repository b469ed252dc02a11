/*
 * Shows the stored overprint settings in a modal form and writes them back on Save. The
 * constructor builds the controls before loading, because loading needs the boxes and their ranges
 * to exist. Picking another invoice style copies its paper size into the width and height boxes,
 * where it can be corrected by hand. Save writes the controls to the keys the load reads and
 * closes with mrOk, while a standard exception from a write keeps the window open. The colour
 * travels as a 32-bit value with alpha forced to FF, so lookup and storage agree.
 */
#include "UJiDaFaPiaoTaoDaGeShiFrm.h"
#include "UTaoDaFaPiao.h"

#include "core/UIniCfgDataModule.h"
#include "core/UzqkFunPack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace K = TaoDaFaPiaoJian;

namespace {

// The range set here doubles as the validity test for stored values, since setOr compares against
// minimum() and maximum(). Changing a range also changes which stored numbers fall back to the
// usual one.
QSpinBox *intBox(QWidget *parent, const char *name, int min, int max, const QString &suffix)
{
    auto *b = new QSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(min, max);
    b->setSuffix(QLatin1Char(' ') + suffix);
    b->setAlignment(Qt::AlignRight);
    return b;
}

// One decimal is kept, so a stored 3.47 shows as 3.5 and is saved back as 3.5.
QDoubleSpinBox *floatBox(QWidget *parent, const char *name, double min, double max, double step, const QString &suffix)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(min, max);
    b->setDecimals(1);
    b->setSingleStep(step);
    b->setSuffix(QLatin1Char(' ') + suffix);
    b->setAlignment(Qt::AlignRight);
    return b;
}

// A stored value outside the box's range (a workstation that never saved this window reads 0)
// shows the usual value instead of the range's edge: a 50 % scale or 2 mm rows would misprint.
void setOr(QSpinBox *b, int v, int usual)
{
    b->setValue(v >= b->minimum() && v <= b->maximum() ? v : usual);
}

// The test runs on the stored number before the box rounds it. A font height of 0 lies below the
// minimum 0.2 and becomes 3.5; NaN fails the comparison and also gets the usual value.
void setOr(QDoubleSpinBox *b, double v, double usual)
{
    b->setValue(v >= b->minimum() && v <= b->maximum() ? v : usual);
}

// Every entry carries alpha FF, because SheYanSe forces that alpha before it searches and would
// not find an entry with another one.
const QList<QPair<QString, QRgb>> &yanSeLieBiao()
{
    static const QList<QPair<QString, QRgb>> list{
        {QStringLiteral("黑色"), 0xFF000000u}, {QStringLiteral("深蓝"), 0xFF000080u}, {QStringLiteral("蓝色"), 0xFF0000FFu},
        {QStringLiteral("深红"), 0xFF800000u}, {QStringLiteral("红色"), 0xFFFF0000u}, {QStringLiteral("深绿"), 0xFF008000u},
        {QStringLiteral("灰色"), 0xFF808080u}};
    return list;
}

} // namespace

// m_ini can still be null when the program has no settings object, so each later use tests it
// first.
TJiDaFaPiaoTaoDaGeShiFrm::TJiDaFaPiaoTaoDaGeShiFrm(QWidget *Owner, TIniCfgDataModule *ini)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_ini(ini ? ini : IniCfgDataModule)
{
    buildUi();
    FormCreate();
}

bool TJiDaFaPiaoTaoDaGeShiFrm::SheZhi(QWidget *owner)
{
    return execModalDialog<TJiDaFaPiaoTaoDaGeShiFrm>({}, owner, nullptr) == mrOk;
}

void TJiDaFaPiaoTaoDaGeShiFrm::buildUi()
{
    setWindowTitle(QStringLiteral("机打发票套打格式设置"));
    auto *top = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("机打发票套打需要实际的样式票专门定制开发。本窗口格式设置只影响本台电脑套打发票，"
                                           "其他联网电脑套打发票需要分别设置。"),
                            this);
    note->setWordWrap(true);
    top->addWidget(note);

    auto *form = new QFormLayout;
    ComboBox_YangShiJiHe = new QComboBox(this);
    ComboBox_YangShiJiHe->setObjectName(QStringLiteral("ComboBox_YangShiJiHe"));
    ComboBox_YangShiJiHe->setToolTip(
        QStringLiteral("选择一个发票样式用于套打发票。如果没有你们本地发票样式，联系开发者定制开发。"));
    ComboBox_YangShiJiHe->setMaxVisibleItems(12);
    form->addRow(QStringLiteral("选择机打发票样式"), ComboBox_YangShiJiHe);

    CheckBox_Paper_NoScale =
        new QCheckBox(QStringLiteral("不设置发票宽度和高度，单张进纸让打印机自动识别"), this);
    CheckBox_Paper_NoScale->setObjectName(QStringLiteral("CheckBox_Paper_NoScale"));
    form->addRow(QString(), CheckBox_Paper_NoScale);
    const QString mm = QStringLiteral("毫米");
    NumberBox_Paper_Width = intBox(this, "NumberBox_Paper_Width", 30, 500, mm);
    NumberBox_Paper_Heigth = intBox(this, "NumberBox_Paper_Heigth", 30, 500, mm);
    form->addRow(QStringLiteral("机打发票宽度"), NumberBox_Paper_Width);
    form->addRow(QStringLiteral("机打发票高度"), NumberBox_Paper_Heigth);
    NumberBox_X_Offset = intBox(this, "NumberBox_X_Offset", -50, 50, mm);
    NumberBox_X_Offset->setToolTip(QStringLiteral("负数则打印向左水平移动，正数打印向右水平移动"));
    NumberBox_Y_Offset = intBox(this, "NumberBox_Y_Offset", -50, 50, mm);
    NumberBox_Y_Offset->setToolTip(QStringLiteral("负数则打印向上垂直移动，正数打印向下垂直移动"));
    form->addRow(QStringLiteral("打印位置左右移动"), NumberBox_X_Offset);
    form->addRow(QStringLiteral("打印位置上下移动"), NumberBox_Y_Offset);
    const QString dpiHint = QStringLiteral("分辨率越高，字迹越清晰。需要在打印机硬件支持的范围。");
    NumberBox_X_DPI = intBox(this, "NumberBox_X_DPI", 80, 2400, QStringLiteral("像素(DPI)"));
    NumberBox_Y_DPI = intBox(this, "NumberBox_Y_DPI", 80, 2400, QStringLiteral("像素(DPI)"));
    NumberBox_X_DPI->setToolTip(dpiHint);
    NumberBox_Y_DPI->setToolTip(dpiHint);
    form->addRow(QStringLiteral("打印机水平分辨率"), NumberBox_X_DPI);
    form->addRow(QStringLiteral("打印机垂直分辨率"), NumberBox_Y_DPI);
    NumberBox_FontHeigth = floatBox(this, "NumberBox_FontHeigth", 0.2, 30, 0.1, mm);
    form->addRow(QStringLiteral("打印文字字体高度"), NumberBox_FontHeigth);
    Switch_FontBold = new QCheckBox(this);
    Switch_FontBold->setObjectName(QStringLiteral("Switch_FontBold"));
    form->addRow(QStringLiteral("打印文字使用粗体"), Switch_FontBold);
    ComboColorBox_FontColor = new QComboBox(this);
    ComboColorBox_FontColor->setObjectName(QStringLiteral("ComboColorBox_FontColor"));
    // The colour is held as uint item data, the type SheYanSe passes to findData and YanSe reads
    // back with toUInt.
    for (const auto &c : yanSeLieBiao()) {
        QPixmap swatch(14, 14);
        swatch.fill(QColor::fromRgba(c.second));
        ComboColorBox_FontColor->addItem(QIcon(swatch), c.first, uint(c.second));
    }
    form->addRow(QStringLiteral("打印文字使用颜色"), ComboColorBox_FontColor);
    // The minimum of 2 keeps an unset 0 outside the range, which is what makes FormCreate show 5
    // instead.
    NumberBox_MemoLineHeigth = intBox(this, "NumberBox_MemoLineHeigth", 2, 30, mm);
    form->addRow(QStringLiteral("费用明细每行高度"), NumberBox_MemoLineHeigth);
    auto *zoomNote = new QLabel(QStringLiteral("设置打印横向和纵向按百分比放大或缩小的距离(100%为不缩放)"), this);
    zoomNote->setWordWrap(true);
    form->addRow(zoomNote);
    NumberBox_X_ZoomPercent = floatBox(this, "NumberBox_X_ZoomPercent", 50, 200, 0.5, QStringLiteral("%"));
    NumberBox_Y_ZoomPercent = floatBox(this, "NumberBox_Y_ZoomPercent", 50, 200, 0.5, QStringLiteral("%"));
    form->addRow(QStringLiteral("横向缩放距离比例"), NumberBox_X_ZoomPercent);
    form->addRow(QStringLiteral("纵向缩放距离比例"), NumberBox_Y_ZoomPercent);
    top->addLayout(form);
    top->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button_Exit = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button_Exit);
    top->addLayout(buttons);
    // Closing after Save is left to Button1Click, because a failed write must not end the dialog;
    // Cancel ends it without touching the settings.
    connect(Button1, &QPushButton::clicked, this, &TJiDaFaPiaoTaoDaGeShiFrm::Button1Click);
    connect(Button_Exit, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    resize(620, 640);
}

void TJiDaFaPiaoTaoDaGeShiFrm::FormCreate()
{
    // Without a settings object both readers give 0, the same as a key that was never saved, so
    // the window still opens with the usual values.
    auto i = [this](int key) { return m_ini ? m_ini->ReadParamEntryInteger(key).asInteger() : 0; };
    auto d = [this](int key) { return m_ini ? m_ini->ReadParamEntryDouble(key).asDouble() : 0.0; };
    // The box is worded as a negative, so the stored flag is inverted: 0 means the paper size is
    // not set and ticks the box. A workstation without the setting therefore starts ticked.
    // Button1Click has to invert it the same way.
    CheckBox_Paper_NoScale->setChecked(i(K::SheZhiZhiZhang) == 0);
    setOr(NumberBox_Paper_Width, i(K::ZhiKuan), 100);
    setOr(NumberBox_Paper_Heigth, i(K::ZhiGao), 90);
    setOr(NumberBox_X_Offset, i(K::PianYiX), 0);
    setOr(NumberBox_Y_Offset, i(K::PianYiY), 0);
    setOr(NumberBox_X_DPI, i(K::FenBianLvX), 300);
    setOr(NumberBox_Y_DPI, i(K::FenBianLvY), 300);
    setOr(NumberBox_FontHeigth, d(K::ZiGao), 3.5);
    Switch_FontBold->setChecked(i(K::CuTi) == 1);
    // The colour is stored as a signed integer, so the cast to quint32 restores its bits before
    // alpha is added: -16776961 becomes 0xFF0000FF, blue. An unset 0 becomes 0xFF000000, the black
    // entry.
    SheYanSe(QRgb(quint32(i(K::YanSe)) | 0xFF000000u));
    setOr(NumberBox_MemoLineHeigth, i(K::HangJu), 5);
    setOr(NumberBox_X_ZoomPercent, d(K::SuoFangX), 100);
    setOr(NumberBox_Y_ZoomPercent, d(K::SuoFangY), 100);

    const QString chosen = m_ini ? m_ini->ReadParamEntryString(K::YangShi).asString().trimmed() : QString();
    // These are pointers into the style list, not copies, so that list has to stay alive until the
    // combo box is filled.
    QList<const _TaoDaFaPiaoYangShi *> styles;
    for (const _TaoDaFaPiaoYangShi &y : TaoDaFaPiaoYangShiLieBiao())
        if (y.shifoukeyong)
            styles << &y;
    // The caption is also the sort key, so the order matches what is read on screen. A style named
    // A of 210 by 140 reads "A( 210 x 140 )".
    auto text = [](const _TaoDaFaPiaoYangShi *y) {
        return y->mingcheng + QStringLiteral("( ") + QString::number(y->kuandu) + QStringLiteral(" x ") +
               QString::number(y->gaodu) + QStringLiteral(" )");
    };
    // by character codes, so the placeholder "1无…" comes first
    std::sort(styles.begin(), styles.end(), [&](auto *a, auto *b) { return text(a) < text(b); });
    for (const _TaoDaFaPiaoYangShi *y : styles) {
        // The style code, not the caption, identifies the item: it is what gets saved, searched
        // for on opening and passed to the style lookup.
        ComboBox_YangShiJiHe->addItem(text(y), y->fapiao_yangshi);
        ComboBox_YangShiJiHe->setItemData(ComboBox_YangShiJiHe->count() - 1, y->beizhuxinxi, Qt::ToolTipRole);
    }
    // opening only shows the stored sizes: the handler is attached after the selection
    const int at = ComboBox_YangShiJiHe->findData(chosen);
    // When the stored code matches no listed style, findData gives -1 and the first style is
    // shown; saving then stores that one. With no usable style at all the index stays -1.
    ComboBox_YangShiJiHe->setCurrentIndex(at >= 0 ? at : 0);
    connect(ComboBox_YangShiJiHe, &QComboBox::currentIndexChanged, this,
            &TJiDaFaPiaoTaoDaGeShiFrm::ComboBox_YangShiJiHeChange);
}

void TJiDaFaPiaoTaoDaGeShiFrm::ComboBox_YangShiJiHeChange()
{
    // A code with no matching style leaves both sizes as they are. For a known style its numbers
    // replace what was typed, and the boxes clamp them to 30..500, so a height of 25 would become
    // 30.
    if (const _TaoDaFaPiaoYangShi *y = TaoDaFaPiaoYangShi(ComboBox_YangShiJiHe->currentData().toString())) {
        NumberBox_Paper_Width->setValue(y->kuandu);
        NumberBox_Paper_Heigth->setValue(y->gaodu);
    }
}

QRgb TJiDaFaPiaoTaoDaGeShiFrm::YanSe() const
{
    // With nothing selected, currentData() is invalid and toUInt() gives 0, so the result is
    // opaque black.
    return QRgb(ComboColorBox_FontColor->currentData().toUInt() | 0xFF000000u);
}

void TJiDaFaPiaoTaoDaGeShiFrm::SheYanSe(QRgb argb)
{
    int at = ComboColorBox_FontColor->findData(uint(argb | 0xFF000000u));
    if (at < 0) { // a colour stored by hand or by an older version stays choosable
        QPixmap swatch(14, 14);
        swatch.fill(QColor::fromRgba(argb | 0xFF000000u));
        // name() leaves out the alpha, so 0xFF12AB34 is captioned #12AB34. The entry exists in
        // this window's combo box alone; if the colour is saved, the next opening adds it again
        // from the stored value.
        ComboColorBox_FontColor->addItem(QIcon(swatch), QColor::fromRgba(argb).name().toUpper(),
                                         uint(argb | 0xFF000000u));
        at = ComboColorBox_FontColor->count() - 1;
    }
    ComboColorBox_FontColor->setCurrentIndex(at);
}

void TJiDaFaPiaoTaoDaGeShiFrm::Button1Click()
{
    if (m_ini) {
        try {
            // The writes and the flush share one try block, so mrOk is reached after all of them
            // have returned. A throw part-way skips the remaining keys.
            m_ini->WriteParamEntryInteger(K::SheZhiZhiZhang, CheckBox_Paper_NoScale->isChecked() ? 0 : 1);
            m_ini->WriteParamEntryInteger(K::ZhiKuan, NumberBox_Paper_Width->value());
            m_ini->WriteParamEntryInteger(K::ZhiGao, NumberBox_Paper_Heigth->value());
            m_ini->WriteParamEntryInteger(K::PianYiX, NumberBox_X_Offset->value());
            m_ini->WriteParamEntryInteger(K::PianYiY, NumberBox_Y_Offset->value());
            m_ini->WriteParamEntryInteger(K::FenBianLvX, NumberBox_X_DPI->value());
            m_ini->WriteParamEntryInteger(K::FenBianLvY, NumberBox_Y_DPI->value());
            m_ini->WriteParamEntryInteger(K::HangJu, NumberBox_MemoLineHeigth->value());
            m_ini->WriteParamEntryDouble(K::ZiGao, NumberBox_FontHeigth->value());
            m_ini->WriteParamEntryDouble(K::SuoFangX, NumberBox_X_ZoomPercent->value());
            m_ini->WriteParamEntryDouble(K::SuoFangY, NumberBox_Y_ZoomPercent->value());
            m_ini->WriteParamEntryInteger(K::YanSe, int(YanSe()));
            m_ini->WriteParamEntryInteger(K::CuTi, Switch_FontBold->isChecked() ? 1 : 0);
            // With no style listed the index is -1, and the stored style is left alone instead of
            // being overwritten with an empty text.
            if (ComboBox_YangShiJiHe->currentIndex() >= 0)
                m_ini->WriteParamEntryString(K::YangShi, ComboBox_YangShiJiHe->currentData().toString());
            m_ini->FlushAndClose();
        } catch (const std::exception &e) {
            // the window stays open with what was typed
            TzqkFunPack::MessageBox_Error(QStringLiteral("机打发票套打格式保存失败:") + QString::fromUtf8(e.what()));
            return;
        }
    }
    SetModalResult(mrOk);
}
