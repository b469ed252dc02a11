/*
 * Fills a contact dialog with a 3D view or a plain panel, a picture, two lines of text and a grey
 * line of render switches. The constructor does the loading and has a fallback for a missing
 * picture, a missing text file and a 3D scene that does not load, so the dialog still opens
 * without them. Button1Click later copies what the two text labels show.
 */
#include "ULianXiZuoZhe.h"

#include "core/SingleInstanceGuard.h"
#include "core/UIniCfgDataModule.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QQuick3D>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVBoxLayout>

namespace {
const QString kShortName = QStringLiteral("daro");
const QString kNoContent = QStringLiteral("使用中的问题请联系本机构的系统管理员。");

QString onOff(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

// IniCfgDataModule may be null, and multisampling then counts as off.
bool multisample()
{
    return IniCfgDataModule ? IniCfgDataModule->renderSettings().multisample3D : false;
}
} // namespace

QString TLianXiZuoZheFrm::XuanRanZhuangTai(const TXuanRanKaiGuan &k)
{
    // the second line's first switch has its separator only when OFF, as the label always showed
    return QStringLiteral("Render:DX:") + onOff(k.dx) + QStringLiteral(";DXSoftware:") + onOff(k.dxSoftware) +
           QStringLiteral(";DXInDX9Mode:") + onOff(k.dxInDX9Mode) + QStringLiteral("\r\n") +
           (k.direct2D ? QStringLiteral("Direct2D:ON") : QStringLiteral(";Direct2D:OFF")) +
           QStringLiteral(";GDIPlusClearType:") + onOff(k.gdiPlusClearType) + QStringLiteral(";GPUCanvas:") +
           onOff(k.gpuCanvas);
}

QString TLianXiZuoZheFrm::NeiRongMuLu()
{
    return QDir(TIniCfgDataModule::ProgramFolder()).filePath(QStringLiteral("content"));
}

TLianXiZuoZheFrm::TLianXiZuoZheFrm(QWidget *Owner, bool keYi3D) : GLO_ChuangKou_DuiHuaKuang(Owner)
{
    setWindowTitle(QStringLiteral("联系作者"));
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;

    if (keYi3D) {
        auto *quick = new QQuickWidget(this);
        quick->setFormat(QQuick3D::idealSurfaceFormat(multisample() ? 4 : -1));
        quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
        quick->setSource(QUrl(QStringLiteral("qrc:/qml/LianXiZuoZheCube.qml")));
        // Viewport3D1 is set only for a scene that has loaded and has a root object. Otherwise the
        // widget is deleted and the pointer stays null, which selects the panel below.
        if (quick->status() == QQuickWidget::Ready && quick->rootObject()) {
            quick->rootObject()->setProperty("productName", kShortName);
            quick->rootObject()->setProperty("multisample", multisample());
            Viewport3D1 = quick;
        } else {
            delete quick;
        }
    }
    // Covers both keYi3D being false and a scene that failed to load; after this block Viewport3D1
    // is not null, as the lines below require.
    if (!Viewport3D1) {
        auto *panel = new QLabel(kShortName, this);
        panel->setAlignment(Qt::AlignCenter);
        panel->setStyleSheet(QStringLiteral("background:#2d6cb5;color:white;font-size:28px;font-weight:bold;"));
        Viewport3D1 = panel;
    }
    Viewport3D1->setObjectName(QStringLiteral("Viewport3D1"));
    Viewport3D1->setFixedSize(240, 240);
    top->addWidget(Viewport3D1);

    Label_ErWeiMa = new QLabel(this);
    Label_ErWeiMa->setFixedSize(240, 240);
    Label_ErWeiMa->setAlignment(Qt::AlignCenter);
    const QDir content(NeiRongMuLu());
    QPixmap qr;
    // A missing picture leaves the label blank, but its fixed size keeps the layout unchanged.
    if (qr.load(content.filePath(QStringLiteral("lianxizuozhe.png"))))
        Label_ErWeiMa->setPixmap(qr.scaled(Label_ErWeiMa->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    top->addWidget(Label_ErWeiMa);
    root->addLayout(top);

    QStringList lines;
    QFile f(content.filePath(QStringLiteral("lianxizuozhe.txt")));
    // At most 65,536 bytes are read, and a file that cannot be opened leaves lines empty.
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(f.read(64 * 1024)).split(QLatin1Char('\n'));
    // Trimming comes first because it turns lines of spaces into empty strings, which removeAll
    // then drops: "A", "  ", "B" becomes A and B.
    for (QString &l : lines)
        l = l.trimmed();
    lines.removeAll(QString());
    // value() returns a default when the index is out of range, so an empty list gives kNoContent
    // and a blank second label. Lines after the second are ignored.
    Label_LianXi1 = new QLabel(lines.value(0, kNoContent), this);
    Label_LianXi2 = new QLabel(lines.value(1), this);
    for (QLabel *l : {Label_LianXi1, Label_LianXi2}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        root->addWidget(l);
    }
    Label_Render = new QLabel(XuanRanZhuangTai(TXuanRanKaiGuan()), this);
    Label_Render->setStyleSheet(QStringLiteral("color:gray;"));
    root->addWidget(Label_Render);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("复制信息"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button_Exit);
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TLianXiZuoZheFrm::Button1Click);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TLianXiZuoZheFrm::Button1Click()
{
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(Label_LianXi1->text() + QStringLiteral("\r\n") + Label_LianXi2->text());
}
