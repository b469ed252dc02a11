#pragma once
// The header of the quick-pick popup menus: the title on a papaya-whip band with a dash-dot-dot
// bottom line and, when the caller wants one, a small config button on the right.
// Flat: the bold title whose colour swings between blanched almond and green yellow.
// 3D: the title as extruded dark-green lettering on black, swaying slowly from side to side
// (a menu has no place for a 3D scene, so the depth is drawn, not rendered).

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QAbstractAnimation;

class TPopupMenuHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb BandColour = 0xFFFFEFD5;       // papaya whip
    static constexpr QRgb TitleColour = 0xFFFFEBCD;      // blanched almond
    static constexpr QRgb TitleColourTo = 0xFFADFF2F;    // green yellow
    static constexpr QRgb LetteringColour = 0xFF006400;  // dark green

    TPopupMenuHeader(const QString &title, bool use3d, QWidget *parent = nullptr);

    // Adds the config button (width 35); its properties "TagString" and "Tag" carry the
    // caller's values, and a click closes the open menus and calls `onClick` with the button.
    QToolButton *AddConfigButton(const QString &caption, const QString &tagString, int tag,
                                 std::function<void(QToolButton *)> onClick);

    QString Title() const { return m_title; }
    bool Is3D() const { return m_use3d; }
    QToolButton *ConfigButton() const { return m_button; }
    // The running colour or sway animation (for tests; stopped while hidden).
    QAbstractAnimation *Animation() const { return m_animation; }
    QColor CurrentTitleColour() const { return m_colour; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    QRect bandRect() const;
    void paint3DTitle(class QPainter &p, const QRect &r) const;

    QString m_title;
    bool m_use3d;
    QLabel *m_label = nullptr; // flat header only
    QToolButton *m_button = nullptr;
    QAbstractAnimation *m_animation = nullptr;
    QColor m_colour;
    double m_sway = 0; // 3D: horizontal offset of the lettering, -1 .. 1
};
