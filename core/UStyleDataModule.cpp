/*
 * Holds the application's skins and applies one as the style sheet of the whole application. The
 * constructor loads the five sheets and draws the two portraits, then applies the green sheet;
 * QieHuanPiFu() later switches between the loaded texts. Skin 1 is the exception: it has no sheet
 * and adjusts the platform's selection colour instead. The latest module constructed is reachable
 * through StyleDataModule() until it is destroyed.
 */
#include "UStyleDataModule.h"

#include "UIniCfgDataModule.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

static TStyleDataModule *g_styleDataModule = nullptr;

// The sheets are compiled into the core library; a static library needs them registered once.
static void initSkinResources()
{
    Q_INIT_RESOURCE(clinic_skins);
}

TStyleDataModule::TStyleDataModule(QObject *owner) : QObject(owner)
{
    initSkinResources();
    StyleBook_Main_MetroGreen = loadSheet(QStringLiteral("MetroGreen.qss"));
    StyleBook_Main_GrayBlack = loadSheet(QStringLiteral("GrayBlack.qss"));
    StyleBook_Main_MetroBlack = loadSheet(QStringLiteral("MetroBlack.qss"));
    StyleBook_Main_NeroBlack = loadSheet(QStringLiteral("NeroBlack.qss"));
    StyleBook_Main_White = loadSheet(QStringLiteral("White.qss"));
    // The order matters: DefaultPortrait() takes index 0 for male and 1 for the other.
    m_ImageList_Person = {DrawPortrait(true), DrawPortrait(false)};

    // the look the windows have until a skin is chosen
    StyleBook_Main = StyleBook_Main_MetroGreen;
    if (qApp)
        qApp->setStyleSheet(StyleBook_Main);

    // Set last, so StyleDataModule() does not hand out a module whose sheets are still being
    // loaded.
    g_styleDataModule = this;
}

TStyleDataModule::~TStyleDataModule()
{
    // A newer module may have taken the place; destroying the older one must not clear it.
    if (g_styleDataModule == this)
        g_styleDataModule = nullptr;
}

QString TStyleDataModule::loadSheet(const QString &name)
{
    initSkinResources();
    QFile f(QStringLiteral(":/skins/") + name);
    // An unreadable sheet gives an empty text, which as an application sheet means the platform's
    // look.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString TStyleDataModule::SkinStyleSheet(int xuhao)
{
    switch (xuhao) {
    case 0: return loadSheet(QStringLiteral("MetroGreen.qss"));
    case 2: return loadSheet(QStringLiteral("GrayBlack.qss"));
    case 3: return loadSheet(QStringLiteral("MetroBlack.qss"));
    case 4: return loadSheet(QStringLiteral("NeroBlack.qss"));
    case 5: return loadSheet(QStringLiteral("White.qss"));
    // Skin 1 also ends here, so an empty result does not tell the platform look from an unknown
    // number.
    default: return QString();
    }
}

QString TStyleDataModule::SkinCaption(int xuhao)
{
    switch (xuhao) {
    case 0: return QStringLiteral("界面风格-绿色大字体");
    case 1: return QStringLiteral("界面风格-系统外观");
    case 2: return QStringLiteral("界面风格-暗灰");
    case 3: return QStringLiteral("界面风格-黑色大字体");
    case 4: return QStringLiteral("界面风格-黑色小字体");
    case 5: return QStringLiteral("界面风格-白色");
    default: return QString();
    }
}

// Switches the running application to a skin by number. An unknown number returns before anything
// is changed, whereas skin 1 goes on with a null source and so clears the sheet.
void TStyleDataModule::QieHuanPiFu(int xuhao)
{
    const QString *source = nullptr;
    switch (xuhao) {
    case 0: source = &StyleBook_Main_MetroGreen; break;
    case 1: deepenPlatformHighlight(); break; // the platform's own look: no sheet at all
    case 2: source = &StyleBook_Main_GrayBlack; break;
    case 3: source = &StyleBook_Main_MetroBlack; break;
    case 4: source = &StyleBook_Main_NeroBlack; break;
    case 5: source = &StyleBook_Main_White; break;
    default: return; // a number written by another tool: keep the look we have
    }
    StyleBook_Main = source ? *source : QString();
    // setting the application's sheet restyles every open window at once
    if (qApp)
        qApp->setStyleSheet(StyleBook_Main);
}

// The contrast formula of the WCAG guidelines: relative luminance of both colours, the lighter
// over the darker, each raised by 0.05. Black and white give 1.05 / 0.05 = 21, equal colours give
// 1, and the order of the arguments does not matter.
double TStyleDataModule::ContrastRatio(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void TStyleDataModule::deepenPlatformHighlight()
{
    // the platform's palette stays, except a selection colour too pale for the text on it
    // (Qt's own blue carries white text at 3.6:1)
    QPalette p = QApplication::palette();
    const QColor text = p.color(QPalette::Active, QPalette::HighlightedText);
    QColor back = p.color(QPalette::Active, QPalette::Highlight);
    // Each round moves the selection colour about 10 percent away from the text, darker under
    // light text and lighter under dark text, until the ratio reaches 4.5. The limit of 20 rounds
    // ends the loop even where a step no longer changes the colour.
    for (int i = 0; i < 20 && ContrastRatio(back, text) < 4.5; ++i)
        back = text.lightness() > 127 ? back.darker(110) : back.lighter(110);
    // A palette that already has enough contrast is not set again. This also makes choosing skin 1
    // a second time harmless, since the deepened colour then passes at once.
    if (back == p.color(QPalette::Active, QPalette::Highlight))
        return;
    // The disabled group keeps its platform colour.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::Highlight, back);
    QApplication::setPalette(p);
}

// Reads the stored skin number without checking its range; QieHuanPiFu() ignores numbers it does
// not know. Without a settings object the answer is 0, the green skin.
int TStyleDataModule::SkinSetting(TIniCfgDataModule *ini)
{
    if (!ini)
        return 0;
    try {
        return ini->ReadParamEntryInteger(SkinSettingKey).asInteger();
    } catch (const std::exception &) {
        return 0; // an unreadable settings file leaves the default look
    }
}

QString TStyleDataModule::StyleBook_GlobalHintUseSpecial()
{
    // the skins colour every widget's background; the balloon paints its own
    return QStringLiteral(
        "QWidget#__GlobalHintSpecailPopup_, QWidget#__GlobalHintSpecailCalrect_ { background: transparent; }"
        "QLabel#__GlobalHintSpecailText_ { color: #FFD700; background: transparent; font-size: 16px; }");
}

QString TStyleDataModule::StyleBook_GlobalTPopupUseOnly()
{
    return QStringLiteral(
        "QMenu { background: #FFFFFF; color: #202020; border: 1px solid #A0A0A0; }"
        "QMenu::item:selected { background: #3C8DBC; color: #FFFFFF; }"
        "QMenu::item:disabled { color: #909090; }");
}

QPixmap TStyleDataModule::DefaultPortrait(const QString &sex) const
{
    // Any text other than 男, an empty one included, gets the second portrait.
    const int index = sex.trimmed() == QStringLiteral("男") ? 0 : 1;
    return index < m_ImageList_Person.size() ? m_ImageList_Person.at(index) : QPixmap();
}

// Paints a 64 by 64 portrait from back to front: disc, long hair for the female one, shoulders,
// face, then the hair on top. Each shape covers part of the one before, so the order of the calls
// shapes the picture.
QPixmap TStyleDataModule::DrawPortrait(bool male)
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor back = male ? QColor(0x4A, 0x90, 0xC2) : QColor(0xE0, 0x7A, 0x9E);
    const QColor skin(0xF5, 0xD0, 0xA9);
    const QColor hair = male ? QColor(0x33, 0x2B, 0x24) : QColor(0x5A, 0x3A, 0x22);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawEllipse(QRectF(1, 1, 62, 62));

    QPainterPath clip;
    clip.addEllipse(QRectF(1, 1, 62, 62));
    // The shoulders reach down to y = 78, below the pixmap; the clip cuts them along the disc's
    // edge.
    p.setClipPath(clip);
    if (!male) {
        p.setBrush(hair); // long hair behind the head and shoulders
        p.drawRoundedRect(QRectF(17, 14, 30, 36), 12, 12);
    }
    p.setBrush(male ? QColor(0x2F, 0x4F, 0x6F) : QColor(0xB0, 0x45, 0x6A));
    p.drawEllipse(QRectF(10, 44, 44, 34)); // shoulders
    p.setBrush(skin);
    p.drawEllipse(QRectF(21, 15, 22, 25)); // face
    p.setBrush(hair);
    // Qt counts angles in sixteenths of a degree, so 180 * 16 from 0 is the upper half of the
    // ellipse.
    p.drawChord(QRectF(20, 12, 24, 20), 0, 180 * 16); // hair on top
    return pm;
}

// Null before a module is constructed and after the current one is destroyed.
TStyleDataModule *StyleDataModule()
{
    return g_styleDataModule;
}
