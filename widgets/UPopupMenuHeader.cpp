/*
 * Draws a title band for a menu in one of two looks, both driven by an endless back-and-forth
 * animation. The plain look puts the title in a label and animates its colour; the 3D look has no
 * label and paints the lettering itself, with m_sway shifting it sideways on each repaint. The
 * constructor only prepares the animation, and the show and hide events start and stop it. An
 * optional button at the right end narrows the painted area and widens the size hint.
 */
#include "UPopupMenuHeader.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QToolButton>
#include <QVariantAnimation>

namespace {
// A forward run and its mirror, repeated for ever: the "looping and reversing" animation.
QSequentialAnimationGroup *pingPong(QObject *owner, const QVariant &from, const QVariant &to, int ms,
                                    const QEasingCurve &curve, int startDelay,
                                    const std::function<void(const QVariant &)> &apply)
{
    auto *group = new QSequentialAnimationGroup(owner);
    // The endless loop sits in an inner group so that the pause in the outer one is played once
    // per start. With a 200 ms delay and 1500 ms runs, the value goes forward until 1700 ms, back
    // until 3200 ms, then forward again without a pause.
    auto *cycle = new QSequentialAnimationGroup(group);
    for (int i = 0; i < 2; ++i) {
        auto *a = new QVariantAnimation(cycle);
        a->setStartValue(i == 0 ? from : to);
        a->setEndValue(i == 0 ? to : from);
        a->setDuration(ms);
        a->setEasingCurve(curve);
        QObject::connect(a, &QVariantAnimation::valueChanged, owner, apply);
        cycle->addAnimation(a);
    }
    cycle->setLoopCount(-1);
    if (startDelay > 0)
        group->addPause(startDelay);
    group->addAnimation(cycle);
    return group;
}
} // namespace

TPopupMenuHeader::TPopupMenuHeader(const QString &title, bool use3d, QWidget *parent)
    : QWidget(parent), m_title(title), m_use3d(use3d), m_colour(QColor::fromRgba(TitleColour))
{
    setObjectName(QStringLiteral("PopupMenuHeader"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 2, 2, 3);
    lay->setSpacing(2);
    if (!use3d) {
        m_label = new QLabel(title, this);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = m_label->font();
        f.setBold(true);
        m_label->setFont(f);
        // light lettering on a light band: the shadow keeps it readable
        auto *shadow = new QGraphicsDropShadowEffect(m_label);
        shadow->setOffset(0.5, 0.5);
        shadow->setBlurRadius(2);
        shadow->setColor(QColor(0x55, 0x44, 0x22));
        m_label->setGraphicsEffect(shadow);
        lay->addWidget(m_label, 1);
        const auto apply = [this](const QVariant &v) {
            m_colour = v.value<QColor>();
            QPalette pal = m_label->palette();
            pal.setColor(QPalette::WindowText, m_colour);
            m_label->setPalette(pal);
        };
        // Sets the first colour by hand, as the animation reports no value until it has been
        // started and its delay has passed.
        apply(QColor::fromRgba(TitleColour));
        m_animation = pingPong(this, QColor::fromRgba(TitleColour), QColor::fromRgba(TitleColourTo), 1500,
                               QEasingCurve::Linear, 200, apply);
    } else {
        lay->addStretch(1);
        m_animation = pingPong(this, -1.0, 1.0, 5000, QEasingCurve::InOutBack, 0, [this](const QVariant &v) {
            m_sway = v.toDouble();
            update();
        });
    }
}

// The header holds one button at most. A further call returns the existing one and ignores its
// arguments, the new handler included.
QToolButton *TPopupMenuHeader::AddConfigButton(const QString &caption, const QString &tagString, int tag,
                                               std::function<void(QToolButton *)> onClick)
{
    if (m_button)
        return m_button;
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("ConfigButton"));
    m_button->setText(caption);
    m_button->setFixedWidth(35);
    m_button->setProperty("TagString", tagString);
    m_button->setProperty("Tag", tag);
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #b8a078; border-radius: 3px;"
                                           " background: #fff8ec; } QToolButton:hover { background: #ffe4b5; }"));
    static_cast<QHBoxLayout *>(layout())->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this, onClick = std::move(onClick)] {
        // the editor it opens is modal: the menus close first, as after any choice
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (onClick)
            onClick(m_button);
    });
    return m_button;
}

// Measures in bold because both looks draw the title in bold. A title 100 pixels wide needs 140,
// or 179 with the button; a font height of 18 gives 26 in the plain look and 32 in 3D.
QSize TPopupMenuHeader::sizeHint() const
{
    QFont f = font();
    f.setBold(true);
    const QFontMetrics fm(f);
    const int buttonWidth = m_button ? 35 + 4 : 0;
    const int height = m_use3d ? std::max(30, fm.height() + 14) : std::max(24, fm.height() + 8);
    return {fm.horizontalAdvance(m_title) + 40 + buttonWidth, height};
}

QRect TPopupMenuHeader::bandRect() const
{
    return rect();
}

void TPopupMenuHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect band = bandRect();
    p.fillRect(band, QColor::fromRgba(BandColour));
    if (m_use3d) {
        // With a button the black box ends 39 pixels before the right edge: 2 for the layout
        // margin, 35 for the button and 2 as a gap.
        QRect view = band.adjusted(2, 2, -2 - (m_button ? 37 : 0), -3);
        p.fillRect(view, Qt::black);
        paint3DTitle(p, view);
    }
    QPen pen(QColor(0x8b, 0x73, 0x55));
    pen.setStyle(Qt::DashDotDotLine);
    p.setPen(pen);
    p.drawLine(band.bottomLeft(), band.bottomRight());
}

void TPopupMenuHeader::paint3DTitle(QPainter &p, const QRect &r) const
{
    p.save();
    p.setClipRect(r);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(std::max(12, r.height() - 10));
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(m_title);
    // Sway shifts the centred title by a twelfth of the width. At 240 pixels, -1 to 1 means 20
    // left to 20 right; the easing curve overshoots these ends a little, and the clip keeps the
    // lettering inside the box.
    const double x = r.center().x() - w / 2.0 + m_sway * std::max(4, r.width() / 12);
    // addText places text by its baseline, not its top. An ascent of 14 and a descent of 4 put the
    // baseline 5 below the centre, which centres the letters.
    const double y = r.center().y() + (fm.ascent() - fm.descent()) / 2.0;
    QPainterPath path;
    path.addText(QPointF(x, y), f, m_title);
    const QColor face = QColor::fromRgba(LetteringColour);
    // the extrusion: copies stepping back and away from the light, each a little darker
    const int depth = 4;
    const double dx = -0.6 - 0.5 * m_sway;
    // Runs from the farthest copy to the nearest so that each covers part of the one behind.
    // Without sway, copy 4 lies 2.4 left and 2.8 down with a darkening factor of 260, and copy 1
    // has 185.
    for (int i = depth; i >= 1; --i) {
        p.fillPath(path.translated(dx * i, 0.7 * i), face.darker(160 + 25 * i));
    }
    // lit face, brighter towards the light on the left
    QLinearGradient light(r.topLeft(), r.bottomRight());
    light.setColorAt(0, face.lighter(230));
    light.setColorAt(1, face.lighter(130));
    p.fillPath(path, light);
    p.restore();
}

// The endless animation would keep its timer busy behind a closed menu, so it runs only while the
// header is shown. After a stop, start begins again from the first value.
void TPopupMenuHeader::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_animation)
        m_animation->start();
}

void TPopupMenuHeader::hideEvent(QHideEvent *e)
{
    if (m_animation)
        m_animation->stop();
    QWidget::hideEvent(e);
}
