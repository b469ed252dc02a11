/*
 * Gives the windows common dialogs, input prompts, balloon hints, glow effects, animations and
 * context menus for date fields. Message boxes, multi-field queries and input boxes first look for
 * an installed interceptor; if there is one, it supplies the answer and no dialog opens, otherwise
 * a modal dialog runs over the active window. Balloon and glow objects are found again by object
 * name, so a repeated call reuses them. The date menus take the current day from a replaceable
 * provider, compute their dates in static functions and write the result into the edits they were
 * given.
 */
#include "UzqkFunPack.h"

#include "UGloInputDlg.h"
#include "UGlozqkCalendar.h"
#include "UStyleDataModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Nothing here deletes it, so whoever installs an interceptor must keep it alive until it is
// replaced or reset to null.
TDialogInterceptor *g_interceptor = nullptr;
TzqkFunPack::TTodayProc g_todayProvider;

QWidget *dialogOwner()
{
    return QApplication::activeWindow();
}

// `closable`: a confirmation also offers 取消, and closing the box answers mrCancel.
int showMessageBox(TMessageBoxKind kind, const QString &msg, bool closable = false)
{
    const TMessageBoxRequest request{kind, TzqkFunPack::MessageBoxTitle(kind), msg};
    // The interceptor's number is passed on as it is; the public confirm functions narrow it to
    // the results they promise.
    if (g_interceptor)
        return g_interceptor->messageBox(request);

    QMessageBox box(dialogOwner());
    box.setWindowTitle(request.title);
    box.setText(msg);
    switch (kind) {
    case TMessageBoxKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TMessageBoxKind::Information:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TMessageBoxKind::Confirm: {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        if (closable) {
            // both answers write: Enter, Esc and the close button answer neither
            box.addButton(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
            box.setDefaultButton(QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        }
        // No is the safe answer: Enter without thinking must not start a write
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    }
    const int answer = box.exec();
    if (kind != TMessageBoxKind::Confirm)
        return TzqkFunPack::mrOk;
    if (answer == QMessageBox::Yes)
        return TzqkFunPack::mrYes;
    // In a closable box whatever is neither Yes nor No is a cancel; in a plain one everything
    // except Yes is a No.
    return closable && answer != QMessageBox::No ? TzqkFunPack::mrCancel : TzqkFunPack::mrNo;
}

// ---- balloon hint ----

constexpr int BalloonWidth = 320;
constexpr int BalloonInitialHeight = 100;
constexpr int CalloutLength = 11;
constexpr int CalloutWidth = 22;
constexpr int CalloutOffset = 5;

// The rounded rectangle with its pointer; the pointer sits on `side`.
class TBalloonCallout : public QWidget {
public:
    explicit TBalloonCallout(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QString::fromLatin1(TzqkFunPack::BalloonCalloutTag));
        setAttribute(Qt::WA_TranslucentBackground);
        setContentsMargins(10, 10, 10, 10);
    }

    TPlacement side = TPlacement::Left;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The inset of 1.5 is half the pen width of 3, so the outline is drawn wholly inside the
        // widget.
        QRectF body = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QPolygonF tip;
        // 5 + 8 = 13, so the pointer's base runs from 13 to 35. The rounded corner, radius 6 from
        // an edge at 1.5, ends at 7.5, which leaves the base on a straight stretch.
        const qreal start = CalloutOffset + 8;
        switch (side) {
        case TPlacement::Left:
            // The body gives up 11 pixels on the pointer's side and the pointer fills them: the
            // left edge moves from 1.5 to 12.5 and the tip reaches back to 1.5. The other sides
            // work the same way.
            body.setLeft(body.left() + CalloutLength);
            tip << QPointF(body.left(), start) << QPointF(body.left() - CalloutLength, start + CalloutWidth / 2.0)
                << QPointF(body.left(), start + CalloutWidth);
            break;
        case TPlacement::Right:
            body.setRight(body.right() - CalloutLength);
            tip << QPointF(body.right(), start) << QPointF(body.right() + CalloutLength, start + CalloutWidth / 2.0)
                << QPointF(body.right(), start + CalloutWidth);
            break;
        case TPlacement::Top:
            body.setTop(body.top() + CalloutLength);
            tip << QPointF(start, body.top()) << QPointF(start + CalloutWidth / 2.0, body.top() - CalloutLength)
                << QPointF(start + CalloutWidth, body.top());
            break;
        case TPlacement::Bottom:
            body.setBottom(body.bottom() - CalloutLength);
            tip << QPointF(start, body.bottom()) << QPointF(start + CalloutWidth / 2.0, body.bottom() + CalloutLength)
                << QPointF(start + CalloutWidth, body.bottom());
            break;
        }
        QPainterPath path;
        path.addRoundedRect(body, 6, 6);
        QPainterPath pointer;
        pointer.addPolygon(tip);
        pointer.closeSubpath();
        // Merged into one shape, so that no outline runs across the pointer's base.
        path = path.united(pointer);

        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(0xFFCD853Fu), 3));
        p.setBrush(QColor::fromRgba(0xEC665B79u));
        p.drawPath(path);
    }
};

// The balloon window: a frameless tool window owned by the container, hidden again by a click
// anywhere outside it or when the container's window goes away.
class TBalloonPopup : public QWidget {
public:
    // The container becomes the parent: the popup dies with it, and BaloonPopup can find it again
    // by name among the container's children.
    explicit TBalloonPopup(QWidget *container)
        : QWidget(container, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput),
          m_container(container)
    {
        setObjectName(QString::fromLatin1(TzqkFunPack::BalloonPopupTag));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setStyleSheet(TStyleDataModule::StyleBook_GlobalHintUseSpecial());
        resize(BalloonWidth, BalloonInitialHeight);

        auto *callout = new TBalloonCallout(this);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(callout);

        auto *text = new QLabel(callout);
        text->setObjectName(QString::fromLatin1(TzqkFunPack::BalloonTextTag));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        QFont f = text->font();
        f.setPixelSize(16);
        text->setFont(f);
        auto *inner = new QVBoxLayout(callout);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(text);

        // fades in through an opacity effect: not every platform can make a window translucent
        auto *fade = new QGraphicsOpacityEffect(callout);
        callout->setGraphicsEffect(fade);
        // No start value is set here; BaloonPopup sets it before each run. The popup is the parent
        // so that animation() finds it by name.
        auto *anim = new QPropertyAnimation(fade, "opacity", this);
        anim->setObjectName(QString::fromLatin1(TzqkFunPack::BalloonAnimationTag));
        anim->setDuration(300);
        anim->setEasingCurve(QEasingCurve::Linear);
        anim->setEndValue(1.0);
    }

    // The lookup goes by meta-object, and TBalloonCallout declares none of its own, so it relies
    // on the callout being the popup's first widget child.
    TBalloonCallout *callout() const { return findChild<TBalloonCallout *>(); }
    QLabel *text() const { return findChild<QLabel *>(QString::fromLatin1(TzqkFunPack::BalloonTextTag)); }
    QPropertyAnimation *animation() const
    {
        return findChild<QPropertyAnimation *>(QString::fromLatin1(TzqkFunPack::BalloonAnimationTag));
    }

protected:
    // A click on the balloon reaches the control under it (and closes the balloon): the balloon
    // only tells, it must not take the user's next click. The window asks the platform to let
    // input through; where it does not (an X server without input shapes), the press and its
    // release arrive here and are handed on.
    void mousePressEvent(QMouseEvent *e) override { handOn(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { handOn(e); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { handOn(e); }
    // A press looks up the widget beneath the balloon in the container's window and remembers it
    // with the position; the release is sent to that same widget and clears it. Where no child
    // lies under the cursor, the window itself is the target.
    void handOn(QMouseEvent *e)
    {
        const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        if (press && m_container) {
            QWidget *window = m_container->window();
            QWidget *at = window->childAt(window->mapFromGlobal(e->globalPosition().toPoint()));
            m_pressedUnder = at ? at : window;
            m_pressedAt = e->globalPosition();
        }
        // A copy, because a release clears the member before sending. It turns null if the widget
        // is destroyed in the meantime.
        QPointer<QWidget> target = m_pressedUnder;
        if (!press) {
            m_pressedUnder = nullptr;
            hide(); // after the release, so that the release still comes here
        }
        if (!target)
            return;
        // the release goes where the press went: the balloon closes in between, and the
        // release's own position is then no longer the one the user clicked
        QMouseEvent copy(e->type(), target->mapFromGlobal(m_pressedAt), m_pressedAt, m_pressedAt, e->button(),
                         e->buttons(), e->modifiers());
        // sendEvent runs through the application's event filters, this one included. Without the
        // flag the handed-on press would look like a click outside and hide the balloon before its
        // release arrives.
        m_handingOn = true;
        QApplication::sendEvent(target, &copy);
        m_handingOn = false;
    }
    void showEvent(QShowEvent *e) override
    {
        // Installed on the application to see clicks in all its windows, and only while the
        // balloon shows.
        qApp->installEventFilter(this);
        QWidget::showEvent(e);
    }
    void hideEvent(QHideEvent *e) override
    {
        qApp->removeEventFilter(this);
        QWidget::hideEvent(e);
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Events for objects that are not widgets, such as window handles, pass here too, and the
        // cast drops them. The balloon and its own children do not count as outside.
        if (e->type() == QEvent::MouseButtonPress && !m_handingOn) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w != this && !isAncestorOf(w))
                hide();
        } else if ((e->type() == QEvent::Hide || e->type() == QEvent::Close) && m_container
                   && watched == m_container->window()) {
            hide();
        }
        return false;
    }

private:
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_pressedUnder; // where the press on the balloon was handed
    QPointF m_pressedAt;
    bool m_handingOn = false;
};

// ---- 3D flip ----

// Stands in for the control while it turns: a picture of it, turned around one axis and
// pushed away from the viewer.
class TFlipOverlay : public QWidget {
public:
    TFlipOverlay(QWidget *parent, const QPixmap &shot, Qt::Axis axis)
        : QWidget(parent), m_shot(shot), m_axis(axis)
    {
    }
    qreal angle = 0;
    qreal z = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Hides the real control, which stays in place underneath.
        p.fillRect(rect(), Qt::black);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Shrinks the picture with distance: z 0 gives 1.0, z 500 gives 1000 / 1500, about 0.67.
        const qreal s = 1000.0 / (1000.0 + z);
        QTransform t;
        // The two translations put the origin in the middle, so that turning and scaling happen
        // about the centre rather than the top left corner.
        t.translate(width() / 2.0, height() / 2.0);
        t.rotate(angle, m_axis);
        t.scale(s, s);
        t.translate(-width() / 2.0, -height() / 2.0);
        p.setTransform(t);
        p.setOpacity(0.8);
        p.drawPixmap(rect(), m_shot);
    }

private:
    QPixmap m_shot;
    Qt::Axis m_axis;
};

// Blocks the caller in a local event loop while the interface stays alive. The animation can be
// deleted with its owner during the wait, so its destruction ends the loop as well.
void waitFor(QAbstractAnimation *anim)
{
    QEventLoop loop;
    QObject::connect(anim, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    QObject::connect(anim, &QObject::destroyed, &loop, &QEventLoop::quit);
    QPointer<QAbstractAnimation> guard(anim);
    anim->start();
    // An animation of zero duration finishes inside start(); its quit would come before exec(),
    // and the loop would then never end.
    if (guard && guard->state() == QAbstractAnimation::Running)
        loop.exec();
}

QPropertyAnimation *makeFloatAnimation(QObject *Target, const QByteArray &propertyName,
                                       double newValue, double durationSecs, TAnimationType type,
                                       TInterpolationType interpolation)
{
    auto *anim = new QPropertyAnimation(Target, propertyName, Target);
    anim->setEndValue(newValue);
    anim->setDuration(qMax(0, int(std::lround(durationSecs * 1000))));
    anim->setEasingCurve(TzqkFunPack::EasingCurve(type, interpolation));
    return anim;
}

// Dynamic property on the grid holding its last sort as "name:A" or "name:D".
const char *const kSortStateProperty = "__zqkIndexFieldNames";

} // namespace

// These names are lookup keys: the code that creates an object and the code that finds it must use
// the same constant, or a repeated call would miss the existing one.
const char *const TzqkFunPack::BalloonPopupTag = "__GlobalHintSpecailPopup_";
const char *const TzqkFunPack::BalloonCalloutTag = "__GlobalHintSpecailCalrect_";
const char *const TzqkFunPack::BalloonTextTag = "__GlobalHintSpecailText_";
const char *const TzqkFunPack::BalloonAnimationTag = "__GlobalHintSpecailAnimation_";
const char *const TzqkFunPack::GlowEffectTag = "__GlobalGlowEffectSpecail_";
const char *const TzqkFunPack::GlowAnimationTag = "__GlobalGlowEffectAnimationSpecail_";
const char *const TzqkFunPack::GlowTimerTag = "__GlobalGlowEffectTimerSpecail_";

// ---------------------------------------------------------------- message boxes

QString TzqkFunPack::MessageBoxTitle(TMessageBoxKind kind)
{
    switch (kind) {
    case TMessageBoxKind::Error:
        return QStringLiteral("错误");
    case TMessageBoxKind::Information:
        return QStringLiteral("信息");
    case TMessageBoxKind::Confirm:
        return QStringLiteral("确认");
    }
    return QString();
}

void TzqkFunPack::MessageBox_Error(const QString &msg)
{
    showMessageBox(TMessageBoxKind::Error, msg);
}

void TzqkFunPack::MessageBox_Information(const QString &msg)
{
    showMessageBox(TMessageBoxKind::Information, msg);
}

int TzqkFunPack::MessageBox_Confirm(const QString &msg, const TModalResultProc &callback)
{
    // Whatever is not mrYes, an interceptor's odd answer included, becomes mrNo. The callback runs
    // once the box has closed and before the function returns.
    const int answer = showMessageBox(TMessageBoxKind::Confirm, msg) == mrYes ? mrYes : mrNo;
    if (callback)
        callback(answer);
    return answer;
}

int TzqkFunPack::MessageBox_ConfirmOrClose(const QString &msg)
{
    const int answer = showMessageBox(TMessageBoxKind::Confirm, msg, true);
    // Closing without an answer stays distinct from No, and an unexpected number from an
    // interceptor counts as closing.
    return answer == mrYes || answer == mrNo ? answer : mrCancel;
}

// Asks for one text per prompt in a single dialog and gives the callback both the result and the
// texts. After a cancel the callback still runs, with the initial values.
int TzqkFunPack::InputQuery_Multi(const QString &caption, const QStringList &prompts,
                                  const QStringList &values, const TInputQueryCloseProc &callback)
{
    // one value per prompt, whatever the caller handed in
    QStringList initial = values;
    while (initial.size() < prompts.size())
        initial << QString();
    while (initial.size() > prompts.size())
        initial.removeLast();
    QStringList answer = initial;

    int mr = mrCancel;
    if (g_interceptor) {
        // The interceptor writes into a separate list that may come back with a different length.
        // The loop below fits it to the prompts: for three prompts, a reply of one text gives that
        // text and two empty strings.
        QStringList given = answer;
        mr = g_interceptor->inputQuery(TInputQueryRequest{caption, prompts, answer}, given) == mrOk ? mrOk : mrCancel;
        if (mr == mrOk) {
            for (int i = 0; i < answer.size(); ++i)
                answer[i] = i < given.size() ? given.at(i) : QString();
        }
    } else {
        QDialog dlg(dialogOwner());
        dlg.setWindowTitle(caption);
        auto *form = new QFormLayout;
        QList<QLineEdit *> edits;
        for (int i = 0; i < prompts.size(); ++i) {
            QString prompt = prompts.at(i);
            auto *edit = new QLineEdit(answer.at(i), &dlg);
            // A first character below 32 marks a secret field: it is cut from the label and the
            // typing is masked, so a prompt of character 1 followed by "PIN" shows as "PIN".
            if (!prompt.isEmpty() && prompt.at(0).unicode() < 32) {
                prompt.remove(0, 1);
                edit->setEchoMode(QLineEdit::Password);
            }
            form->addRow(prompt, edit);
            edits << edit;
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确认"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        auto *layout = new QVBoxLayout(&dlg);
        layout->addLayout(form);
        layout->addWidget(buttons);
        dlg.setMinimumWidth(400);
        if (dlg.exec() == QDialog::Accepted) {
            mr = mrOk;
            for (int i = 0; i < edits.size(); ++i)
                answer[i] = edits.at(i)->text();
        }
    }
    if (mr != mrOk)
        answer = initial;
    if (callback)
        callback(mr, answer);
    return mr;
}

// Returns the one installed before, so that a caller can put it back; null brings the real dialogs
// back.
TDialogInterceptor *TzqkFunPack::SetDialogInterceptor(TDialogInterceptor *interceptor)
{
    TDialogInterceptor *previous = g_interceptor;
    g_interceptor = interceptor;
    return previous;
}

TDialogInterceptor *TzqkFunPack::DialogInterceptor()
{
    return g_interceptor;
}

// ---------------------------------------------------------------- field marking

void TzqkFunPack::BaloonPopup(QWidget *Container, QWidget *ctl, const QString &msg, TPlacement cp)
{
    if (!Container || !ctl)
        return;
    // Unlike with the dialogs, the interceptor is only told; the balloon still appears.
    if (g_interceptor)
        g_interceptor->balloon(ctl, msg);

    // Only direct children, so that a popup of a nested container is not taken over.
    auto *popup = Container->findChild<TBalloonPopup *>(QString::fromLatin1(BalloonPopupTag),
                                                        Qt::FindDirectChildrenOnly);
    if (!popup)
        popup = new TBalloonPopup(Container);
    TBalloonCallout *callout = popup->callout();
    QLabel *text = popup->text();

    // the callout points back at the control, with room for the pointer on that side
    QMargins pad = callout->contentsMargins();
    switch (cp) {
    case TPlacement::Left:
        callout->side = TPlacement::Right;
        pad.setRight(20);
        break;
    case TPlacement::Right:
        callout->side = TPlacement::Left;
        pad.setLeft(20);
        break;
    case TPlacement::Bottom:
        callout->side = TPlacement::Top;
        pad.setTop(20);
        break;
    case TPlacement::Top:
        callout->side = TPlacement::Bottom;
        pad.setBottom(20);
        break;
    }
    callout->setContentsMargins(pad);

    // With side margins of 10 and 20 the text gets 290 pixels. The measuring height of 100000 lets
    // it wrap to as many lines as it needs.
    const int textWidth = BalloonWidth - pad.left() - pad.right();
    const QRect measured = QFontMetrics(text->font())
                               .boundingRect(QRect(0, 0, textWidth, 100000),
                                             Qt::TextWordWrap | Qt::AlignLeading, msg);
    // Leaves room beyond the bare text: 40 pixels measured give 40 * 1.8 + 40 = 112.
    const int height = int(measured.height() * 1.8 + 40);
    popup->resize(BalloonWidth, height);

    // Placed only after sizing, because a balloon above the control is moved up by its final
    // height.
    QPoint at;
    switch (cp) {
    case TPlacement::Right:
        at = ctl->mapToGlobal(QPoint(ctl->width(), 0));
        break;
    case TPlacement::Left:
        at = ctl->mapToGlobal(QPoint(0, 0)) - QPoint(BalloonWidth, 0);
        break;
    case TPlacement::Bottom:
        at = ctl->mapToGlobal(QPoint(0, ctl->height()));
        break;
    case TPlacement::Top:
        at = ctl->mapToGlobal(QPoint(0, 0)) - QPoint(0, height);
        break;
    }
    popup->move(at);

    text->setText(msg);
    // Set before show(), or a reused popup would flash at the full opacity its last run ended
    // with.
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(callout->graphicsEffect()))
        fade->setOpacity(0.2);
    popup->show();
    popup->raise();
    QPropertyAnimation *anim = popup->animation();
    // start() does nothing on a running animation, so a call during the fade has to stop it first
    // to begin again at 0.2.
    anim->stop();
    anim->setStartValue(0.2);
    anim->start();
}

// Makes the control pulse in the given colour for some seconds, then switches the effect off
// without removing it. Effect, animation and timer are built on the first call; later calls change
// colour and time and run them again.
void TzqkFunPack::AppendGlowEffect(QWidget *targetctl, int secs, QColor color)
{
    if (!targetctl)
        return;
    // the glow's softness: blur radius of the shadow, kept above 0 because the "back" curve
    // swings a little past both ends
    constexpr qreal softnessLow = 3;
    constexpr qreal softnessHigh = 24;

    // A widget holds one graphics effect at a time. The one made here is recognised by its name
    // and reused; a different one is deleted by Qt when setGraphicsEffect installs the glow.
    auto *glow = qobject_cast<QGraphicsDropShadowEffect *>(targetctl->graphicsEffect());
    QSequentialAnimationGroup *anim = nullptr;
    QTimer *timer = nullptr;
    if (glow && glow->objectName() == QLatin1String(GlowEffectTag)) {
        anim = glow->findChild<QSequentialAnimationGroup *>(QString::fromLatin1(GlowAnimationTag));
        timer = glow->findChild<QTimer *>(QString::fromLatin1(GlowTimerTag));
        glow->setEnabled(false);
        anim->stop();
        timer->stop();
    } else {
        glow = new QGraphicsDropShadowEffect;
        glow->setObjectName(QString::fromLatin1(GlowEffectTag));
        glow->setOffset(0, 0);
        glow->setBlurRadius(softnessLow);
        glow->setEnabled(false);
        targetctl->setGraphicsEffect(glow); // the control owns it from here

        anim = new QSequentialAnimationGroup(glow);
        anim->setObjectName(QString::fromLatin1(GlowAnimationTag));
        // One swell from 3 to 24 and one back, 600 ms each, so a pulse takes 1.2 seconds and
        // repeats until the timer stops it.
        for (const auto &[from, to] : {std::pair{softnessLow, softnessHigh}, std::pair{softnessHigh, softnessLow}}) {
            auto *half = new QPropertyAnimation(glow, "blurRadius", anim);
            half->setStartValue(from);
            half->setEndValue(to);
            half->setDuration(600);
            half->setEasingCurve(QEasingCurve::InOutBack);
            anim->addAnimation(half);
        }
        anim->setLoopCount(-1);

        timer = new QTimer(glow);
        timer->setObjectName(QString::fromLatin1(GlowTimerTag));
        timer->setSingleShot(true);
        // The captured pointers stay valid together: animation and timer are children of the glow,
        // which is also the context of the connection.
        QObject::connect(timer, &QTimer::timeout, glow, [glow, anim, timer] {
            timer->stop();
            anim->stop();
            glow->setEnabled(false);
        });
    }
    color.setAlphaF(color.alphaF() * 0.9);
    glow->setColor(color);
    // Zero or negative seconds give an interval of 0, which ends the glow as soon as the event
    // loop runs the timer.
    timer->setInterval(qMax(0, secs) * 1000);
    glow->setEnabled(true);
    anim->start();
    timer->start();
}

// ---------------------------------------------------------------- input

int TzqkFunPack::DoInputBox(TUsualInputFrmType nType, const TValue &inivalue,
                            const TValue &inivalueextra, const QString &prompt, TzqkParam &returnvalue)
{
    // On this path returnvalue is written only for mrOk; after a cancel it keeps what it held.
    if (g_interceptor) {
        TValue value;
        const int mr = g_interceptor->inputBox(TInputBoxRequest{nType, inivalue, inivalueextra, prompt}, value);
        if (mr != mrOk)
            return mrCancel;
        returnvalue.val1 = value;
        return mrOk;
    }
    // The dialog gets the address of returnvalue, which must therefore outlive the modal run. The
    // owner window can be destroyed during that run and take the dialog with it; the pointer is
    // then null and the delete does nothing.
    QPointer<TGloInputDlg> dlg = new TGloInputDlg(dialogOwner(), nType, inivalue, inivalueextra,
                                                  prompt, &returnvalue);
    const int mr = dlg->ShowModal();
    delete dlg.data();
    return mr == mrOk ? mrOk : mrCancel;
}

void TzqkFunPack::DoInputBoxCallBack(TUsualInputFrmType nType, const TValue &inivalue,
                                     const TValue &inivalueextra, const QString &prompt,
                                     const TUsualInputFrmCloseProc &callback)
{
    // a private block, so that the global mailbox of the caller stays untouched
    TzqkParam own;
    const int mr = DoInputBox(nType, inivalue, inivalueextra, prompt, own);
    if (callback)
        callback(mr, mr == mrOk ? own.val1 : TValue());
}

// ---------------------------------------------------------------- grids, buttons, tabs

void TzqkFunPack::OrderByFieldOnGridTitleClick(QTableView *linker, int col_index)
{
    if (!linker || !linker->model())
        return;
    QAbstractItemModel *model = linker->model();
    if (col_index < 0 || col_index >= model->columnCount())
        return;
    // A model can supply the field name under UserRole; otherwise the visible caption stands in
    // for it.
    QString field = model->headerData(col_index, Qt::Horizontal, Qt::UserRole).toString();
    if (field.isEmpty())
        field = model->headerData(col_index, Qt::Horizontal, Qt::DisplayRole).toString();
    const QString current = linker->property(kSortStateProperty).toString();
    // The last direction alone decides, whichever column it was for: after "Name:A" a click on any
    // column sorts descending, after "Name:D" ascending. The first click finds no state and sorts
    // ascending.
    const bool descending = current.toUpper().contains(QLatin1String(":A"));

    linker->setUpdatesEnabled(false);
    linker->sortByColumn(col_index, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    linker->setProperty(kSortStateProperty, field + (descending ? QStringLiteral(":D") : QStringLiteral(":A")));
    linker->setUpdatesEnabled(true);
}

void TzqkFunPack::UnpressedAllOtherButtonsExcept(QWidget *container, QAbstractButton *exceptbtn)
{
    if (!container)
        return;
    const auto buttons = container->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (QAbstractButton *b : buttons) {
        if (b != exceptbtn && b->isCheckable())
            b->setChecked(false);
    }
    // Pressed explicitly, because a click on a checkable button that was already down has just
    // released it.
    if (exceptbtn && exceptbtn->isCheckable())
        exceptbtn->setChecked(true);
}

void TzqkFunPack::SwitchToTabWithTransition(QTabWidget *tabcontrol, QWidget *tabitem)
{
    if (!tabcontrol || !tabitem)
        return;
    const int target = tabcontrol->indexOf(tabitem);
    const int active = tabcontrol->currentIndex();
    if (target < 0 || target == active)
        return;
    const bool backwards = target < active;
    tabcontrol->setCurrentIndex(target);
    // slide the new page in from the side it comes from
    const QPoint home = tabitem->pos();
    const int w = tabitem->width();
    auto *slide = new QPropertyAnimation(tabitem, "pos", tabitem);
    // A page with a lower index comes from the left, a higher one from the right: at width 800 and
    // home x 0 it starts at -800 or 800.
    slide->setStartValue(home + QPoint(backwards ? -w : w, 0));
    slide->setEndValue(home);
    slide->setDuration(200);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget *TzqkFunPack::GetControlParentForm(QWidget *ctl)
{
    // The search starts at the parent, so a dialog passed in yields the window above it, not
    // itself, and null if there is none.
    for (QWidget *w = ctl ? ctl->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

QPoint TzqkFunPack::GetControlPopupMenu_PopupPointF(QWidget *ctl)
{
    if (!ctl)
        return QPoint();
    return ctl->mapToGlobal(QPoint(0, ctl->height()));
}

// ---------------------------------------------------------------- animations

QEasingCurve TzqkFunPack::EasingCurve(TAnimationType type, TInterpolationType interpolation)
{
    using E = QEasingCurve;
    // In, Out, InOut of each curve
    static const E::Type table[][3] = {
        {E::Linear, E::Linear, E::Linear},
        {E::InQuad, E::OutQuad, E::InOutQuad},
        {E::InCubic, E::OutCubic, E::InOutCubic},
        {E::InQuart, E::OutQuart, E::InOutQuart},
        {E::InQuint, E::OutQuint, E::InOutQuint},
        {E::InSine, E::OutSine, E::InOutSine},
        {E::InExpo, E::OutExpo, E::InOutExpo},
        {E::InCirc, E::OutCirc, E::InOutCirc},
        {E::InElastic, E::OutElastic, E::InOutElastic},
        {E::InBack, E::OutBack, E::InOutBack},
        {E::InBounce, E::OutBounce, E::InOutBounce},
    };
    // The enum values are used as row and column numbers, so the table must keep their order: row
    // 1, column 2 is InOutQuad.
    return QEasingCurve(table[int(interpolation)][int(type)]);
}

void TzqkFunPack::AnimateFloat(QObject *Target, const QByteArray &propertyName, double newValue,
                               double durationSecs, TAnimationType type, TInterpolationType interpolation)
{
    if (!Target)
        return;
    // Returns at once. The animation frees itself when it stops, or goes with its target if that
    // is destroyed first.
    makeFloatAnimation(Target, propertyName, newValue, durationSecs, type, interpolation)
        ->start(QAbstractAnimation::DeleteWhenStopped);
}

void TzqkFunPack::AnimateFloatDelay(QObject *Target, const QByteArray &propertyName, double newValue,
                                    double durationSecs, double delaySecs, TAnimationType type,
                                    TInterpolationType interpolation)
{
    if (!Target)
        return;
    auto *group = new QSequentialAnimationGroup(Target);
    group->addPause(qMax(0, int(std::lround(delaySecs * 1000))));
    QPropertyAnimation *anim = makeFloatAnimation(Target, propertyName, newValue, durationSecs, type, interpolation);
    // The animation leaves the target's ownership for the group's, and the group belongs to the
    // target, so all of it is freed together.
    anim->setParent(nullptr);
    group->addAnimation(anim); // starts from the value the property has after the delay
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void TzqkFunPack::AnimateFloatWait(QObject *Target, const QByteArray &propertyName, double newValue,
                                   double durationSecs, TAnimationType type, TInterpolationType interpolation)
{
    if (!Target)
        return;
    // Guarded because the target owns the animation and can be destroyed during the wait; the
    // delete then acts on null.
    QPointer<QPropertyAnimation> anim =
        makeFloatAnimation(Target, propertyName, newValue, durationSecs, type, interpolation);
    waitFor(anim);
    delete anim.data();
}

void TzqkFunPack::ControlSwitch3DEffect(QWidget *ctl, const QString &coordinate, double durationSecs)
{
    // Turns a picture of the control once around an axis and blocks until that is over. The
    // picture is laid over the control as its sibling, so a control without a parent widget is
    // left alone.
    if (!ctl || !ctl->parentWidget())
        return;
    // Any text but "X", the empty one included, turns around the vertical axis.
    const Qt::Axis axis = coordinate.trimmed().toUpper() == QLatin1String("X") ? Qt::XAxis : Qt::YAxis;
    QPointer<TFlipOverlay> overlay = new TFlipOverlay(ctl->parentWidget(), ctl->grab(), axis);
    overlay->setGeometry(ctl->geometry());
    overlay->raise();
    overlay->show();

    const int ms = qMax(0, int(std::lround(durationSecs * 1000)));
    auto *all = new QParallelAnimationGroup(overlay);
    auto *turn = new QVariantAnimation(all);
    turn->setStartValue(0.0);
    turn->setEndValue(360.0);
    turn->setDuration(ms);
    turn->setEasingCurve(QEasingCurve::InOutBack);
    QObject::connect(turn, &QVariantAnimation::valueChanged, overlay, [o = overlay.data()](const QVariant &v) {
        o->angle = v.toReal();
        o->update();
    });
    auto *depth = new QSequentialAnimationGroup(all);
    // Away to depth 500 in the first half and back in the second, alongside the full turn: for 800
    // ms, 400 each way.
    for (const auto &[from, to] : {std::pair{0.0, 500.0}, std::pair{500.0, 0.0}}) {
        auto *half = new QVariantAnimation(depth);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(ms / 2);
        QObject::connect(half, &QVariantAnimation::valueChanged, overlay, [o = overlay.data()](const QVariant &v) {
            o->z = v.toReal();
            o->update();
        });
        depth->addAnimation(half);
    }
    all->addAnimation(turn);
    all->addAnimation(depth);
    waitFor(all);
    // Takes the animations with it and uncovers the control. If the parent was destroyed during
    // the wait, the pointer is already null.
    delete overlay.data();
}

// ---------------------------------------------------------------- context menus

void TzqkFunPack::SetTodayProvider(TTodayProc provider)
{
    g_todayProvider = std::move(provider);
}

// Asks the installed provider first; without one, or when it gives an invalid date, the
// workstation's clock decides.
QDate TzqkFunPack::Today()
{
    if (g_todayProvider) {
        const QDate d = g_todayProvider();
        if (d.isValid())
            return d;
    }
    return QDate::currentDate();
}

TRiQiFanWeiChaXun_FuZhuQi *TzqkFunPack::CreateContextMenu_ForDateRangePair(QObject *parent,
                                                                          QDateTimeEdit *dt_begin,
                                                                          QDateTimeEdit *dt_end)
{
    return new TRiQiFanWeiChaXun_FuZhuQi(parent, dt_begin, dt_end);
}

TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi *TzqkFunPack::CreateContextMenu_CSRQ_12ShengXiaoCuanZe(
    QObject *parent, QLineEdit *editCtrol, QMenu *popupMenu, const QString &formatString,
    int startyear, int defaultmonth, int defaultday)
{
    return new TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi(parent, editCtrol, popupMenu, formatString,
                                                               startyear, defaultmonth, defaultday);
}

// ---- quick date ranges

TRiQiFanWeiChaXun_FuZhuQi::TRiQiFanWeiChaXun_FuZhuQi(QObject *AOwner, QDateTimeEdit *dt_begin,
                                                     QDateTimeEdit *dt_end)
    : GLO_FmxObject_JiLei(AOwner), m_DateEdit_Begin(dt_begin), m_DateEdit_End(dt_end)
{
    // Has no parent widget, so the destructor must delete it.
    m_PopupMenu = new QMenu;
    QAction *title = m_PopupMenu->addAction(QStringLiteral("快捷选择一个时间段"));
    title->setEnabled(false);
    m_PopupMenu->addSeparator();
    static const char *const captions[] = {"今日", "昨日", "前日", "本周", "上周", "本月", "上月",
                                           "本季度", "上季度", "今年全年", "上年全年", "上年上半年",
                                           "上年下半年"};
    // The position in the list is the case number in RangeOf, so the two must change together:
    // "本周" is index 3 and case 3.
    for (int tag = 0; tag < int(std::size(captions)); ++tag) {
        QAction *a = m_PopupMenu->addAction(QString::fromUtf8(captions[tag]));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { ApplyRange(tag); });
        m_PopupMenu->addSeparator();
    }
    attach(dt_begin);
    attach(dt_end);
}

TRiQiFanWeiChaXun_FuZhuQi::~TRiQiFanWeiChaXun_FuZhuQi()
{
    m_PopupMenu->clear();
    delete m_PopupMenu;
}

void TRiQiFanWeiChaXun_FuZhuQi::attach(QDateTimeEdit *edit)
{
    if (!edit)
        return;
    // Without this policy the edit would not emit the signal used below. The edit is also the
    // sender, so the captured pointer is not used after it is gone.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint &pos) {
        m_PopupMenu->popup(edit->mapToGlobal(pos));
    });
}

// Gives the first and last day, both included, of the range behind a menu entry. It depends on the
// given day alone, not on the clock. An unknown tag gives two invalid dates, on which ApplyRange
// does nothing.
std::pair<QDate, QDate> TRiQiFanWeiChaXun_FuZhuQi::RangeOf(int tag, const QDate &today)
{
    const int y = today.year();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 2 days, a Sunday
    // 6.
    const QDate monday = today.addDays(1 - today.dayOfWeek()); // weeks start on Monday
    const QDate monthFirst(y, today.month(), 1);
    // Integer division finds the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so July.
    const QDate quarterFirst(y, (today.month() - 1) / 3 * 3 + 1, 1);
    switch (tag) {
    case 0:
        return {today, today};
    case 1:
        return {today.addDays(-1), today.addDays(-1)};
    case 2:
        return {today.addDays(-2), today.addDays(-2)};
    case 3:
        return {monday, monday.addDays(6)};
    case 4:
        return {monday.addDays(-7), monday.addDays(-1)};
    case 5:
        return {monthFirst, monthFirst.addMonths(1).addDays(-1)};
    case 6:
        // The day before the first of this month ends the previous one, whatever its length, and
        // the year follows: any day in January 2024 gives 2023-12-01 to 2023-12-31.
        return {monthFirst.addMonths(-1), monthFirst.addDays(-1)};
    case 7:
        return {quarterFirst, quarterFirst.addMonths(3).addDays(-1)};
    case 8:
        return {quarterFirst.addMonths(-3), quarterFirst.addDays(-1)};
    case 9:
        return {QDate(y, 1, 1), QDate(y, 12, 31)};
    case 10:
        return {QDate(y - 1, 1, 1), QDate(y - 1, 12, 31)};
    case 11:
        return {QDate(y - 1, 1, 1), QDate(y - 1, 6, 30)};
    case 12:
        return {QDate(y - 1, 7, 1), QDate(y - 1, 12, 31)};
    default:
        return {QDate(), QDate()};
    }
}

void TRiQiFanWeiChaXun_FuZhuQi::ApplyRange(int tag)
{
    const auto [first, last] = RangeOf(tag, TzqkFunPack::Today());
    if (!first.isValid())
        return;
    // Either edit may be missing; the other is still filled.
    if (m_DateEdit_Begin)
        m_DateEdit_Begin->setDateTime(TzqkFunPack::SkipDateTimeToBeginOfDay(first.startOfDay()));
    if (m_DateEdit_End)
        m_DateEdit_End->setDateTime(TzqkFunPack::SkipDateTimeToEndOfDay(last.startOfDay()));
}

// ---- birth date

namespace {
// The order counts: index i is cycle position i + 1, and the member lists in fill and ZodiacItems
// follow the same sequence.
const char *const kZodiacCaptions[12] = {"鼠年出生", "牛年出生", "虎年出生", "兔年出生",
                                         "龙年出生", "蛇年出生", "马年出生", "羊年出生",
                                         "猴年出生", "鸡年出生", "狗年出生", "猪年出生"};
}

TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi(
    QObject *AOwner, QLineEdit *editCtrol, QMenu *popupMenu, const QString &formatString,
    int startyear, int defaultmonth, int defaultday)
    : GLO_FmxObject_JiLei(AOwner), m_Edit(editCtrol), m_FormatString(formatString),
      m_DefaultMonth(defaultmonth), m_DefaultDay(defaultday)
{
    if (popupMenu)
        fill(popupMenu, startyear);
}

void TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::fill(QMenu *menu, int startyear)
{
    // Removes whatever the menu held before, so a caller's own entries have to be added
    // afterwards.
    menu->clear();
    connect(menu->addAction(QStringLiteral("直接输入年龄")), &QAction::triggered, this, [this] { InputAge(); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("输入农历出生日期转换公历日期")), &QAction::triggered, this,
            [this] { InputLunarDate(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("根据生肖推测出生年月"))->setEnabled(false);
    menu->addSeparator();

    const int currentYear = TzqkFunPack::Today().year();
    QAction **items[12] = {&m_MenuItem_Shu, &m_MenuItem_Niu, &m_MenuItem_Hu, &m_MenuItem_Tu,
                           &m_MenuItem_Long, &m_MenuItem_She, &m_MenuItem_Ma, &m_MenuItem_Yang,
                           &m_MenuItem_Hou, &m_MenuItem_Ji, &m_MenuItem_Gou, &m_MenuItem_Zhu};
    for (int i = 0; i < 12; ++i) {
        // Separates the signs into three groups of four.
        if (i > 0 && i % 4 == 0)
            menu->addSeparator();
        auto *sub = new QMenu(QString::fromUtf8(kZodiacCaptions[i]), menu);
        for (int year : ZodiacYears(startyear, i + 1)) {
            QAction *a = sub->addAction(ZodiacYearText(year, currentYear));
            a->setData(year);
            connect(a, &QAction::triggered, this, [this, year] { ChooseYear(year); });
        }
        *items[i] = menu->addMenu(sub);
    }
}

std::array<QAction *, 12> TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::ZodiacItems() const
{
    return {m_MenuItem_Shu, m_MenuItem_Niu, m_MenuItem_Hu, m_MenuItem_Tu, m_MenuItem_Long, m_MenuItem_She,
            m_MenuItem_Ma, m_MenuItem_Yang, m_MenuItem_Hou, m_MenuItem_Ji, m_MenuItem_Gou, m_MenuItem_Zhu};
}

// Place of a year in the twelve-year cycle, 1 to 12, with 1960 as a first year: 2024 gives 64 % 12
// + 1 = 5, the dragon.
int TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::ZodiacPosition(int year)
{
    if (year >= 1960)
        return (year - 1960) % 12 + 1;
    // Earlier years count backwards, since % on a negative difference would not give a positive
    // remainder: 1959 has rest 1 and gives 12, 1950 has rest 10 and gives 3.
    const int rest = (1960 - year) % 12;
    return rest == 0 ? 1 : 13 - rest;
}

QList<int> TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::ZodiacYears(int startyear, int position)
{
    // Lies in the same cycle as startyear and so can come before it: 1930 has position 7, so
    // position 1 starts at 1930 + 1 - 7 = 1924, and the ten years end with 2032.
    const int first = startyear + position - ZodiacPosition(startyear);
    QList<int> years;
    for (int k = 0; k < 10; ++k)
        years << first + 12 * k;
    return years;
}

QString TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::ZodiacYearText(int year, int currentYear)
{
    // A year still to come has no age and stands alone; otherwise the age is the plain difference,
    // so 1990 seen in 2024 shows 34.
    if (year > currentYear)
        return QStringLiteral("%1年").arg(year);
    return QStringLiteral("%1年--%2岁").arg(year).arg(currentYear - year);
}

// Takes today's month and day in the year that lies age years back. Ages 2 to 109 are accepted;
// others give an invalid date, which InputAge answers with an error message.
QDate TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::BirthDateForAge(int age, const QDate &today)
{
    if (age < 2 || age >= 110)
        return QDate();
    const int year = today.year() - age;
    int day = today.day();
    // 29 February may not exist in the birth year: on 2024-02-29, age 25 gives 1999-02-28, while
    // age 24 keeps 2000-02-29.
    if (today.month() == 2 && day == 29 && !QDate::isLeapYear(year))
        day = 28;
    return QDate(year, today.month(), day);
}

void TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::writeDate(const QDate &d)
{
    // The age, lunar date and year entries all write through here, so a missing or read-only edit
    // is never touched.
    if (m_Edit && !m_Edit->isReadOnly())
        m_Edit->setText(d.toString(m_FormatString));
}

void TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::InputAge()
{
    // Tested before asking, so that nobody answers a prompt whose result could not be written.
    if (!m_Edit || m_Edit->isReadOnly())
        return;
    TzqkParam answer;
    if (TzqkFunPack::DoInputBox(eIT_Integer, TValue(20), TValue(), QStringLiteral("输入年龄"), answer)
        != TzqkFunPack::mrOk)
        return;
    const QDate birth = BirthDateForAge(answer.val1.asInteger(), TzqkFunPack::Today());
    if (!birth.isValid()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("输入年龄错误"));
        return;
    }
    writeDate(birth);
}

void TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::InputLunarDate()
{
    if (!m_Edit || m_Edit->isReadOnly())
        return;
    TzqkParam answer;
    if (TzqkFunPack::DoInputBox(eIT_Date, TValue(TzqkFunPack::Today().startOfDay()), TValue(),
                                QStringLiteral("输入农历出生日期"), answer)
        != TzqkFunPack::mrOk)
        return;
    const QDate lunar = answer.val1.asDateTime().date();
    // read as a lunar date of an ordinary month; one that does not exist gives 0001-01-01
    writeDate(TGlozqkCalendar::LunarToSolar(lunar.year(), lunar.month(), lunar.day(), false));
}

void TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi::ChooseYear(int year)
{
    QDate d(year, m_DefaultMonth, m_DefaultDay);
    // The default day may not exist in the chosen year, such as 29 February in 2023; 1 January of
    // that year is used then.
    if (!d.isValid())
        d = QDate(year, 1, 1);
    writeDate(d);
}

TzqkFunPack &GlobalZqkFunPack()
{
    static TzqkFunPack instance;
    return instance;
}
