#pragma once
// The view of the 3D navigation frame without a screen: the turn, shift and zoom of the model
// by mouse and wheel, the reset, and how the view is kept in the local settings.

#include <QPointF>
#include <Qt>

class TIniCfgDataModule;

// The model root's rotation (degrees), position and uniform scale.
struct TMain3DView {
    double RotationX = 0;
    double RotationY = 0;
    double PositionX = 0;
    double PositionY = 0;
    double Scale = 1;

    bool operator==(const TMain3DView &o) const
    {
        return RotationX == o.RotationX && RotationY == o.RotationY && PositionX == o.PositionX &&
               PositionY == o.PositionY && Scale == o.Scale;
    }
};

class TMain3DViewLogic {
public:
    // Local setting keys of the stored view.
    static constexpr int KeyRotationX = 301;
    static constexpr int KeyRotationY = 302;
    static constexpr int KeyPositionX = 303;
    static constexpr int KeyPositionY = 304;
    static constexpr int KeyScale = 305;
    // Smallest scale kept; a smaller stored scale reads as 1, a smaller one is stored as this.
    static constexpr double MinScale = 0.05;

    const TMain3DView &View() const { return m_view; }
    void SetView(const TMain3DView &v) { m_view = v; }

    // The last mouse position seen over the view; (0, 0) means none yet.
    QPointF m_MouseMovePrevPoint;

    // A mouse move with the buttons and keys held; true when the view changed.
    bool MouseMove(const QPointF &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // One wheel step: negative zooms out (x 0.95), positive zooms in (x 1.05). A zero step
    // (touchpad phase events carry none) changes nothing. True when the view changed.
    bool Wheel(int delta);
    // Scale 1, rotation 0, position 0.
    void Reset() { m_view = TMain3DView(); }

    // Reads the stored view; absent values read 0 and a scale below the minimum reads 1.
    void Load(TIniCfgDataModule &ini);
    // Stores the view; a scale below the minimum is stored as the minimum.
    void Save(TIniCfgDataModule &ini) const;

    static double ScaleFromStored(double stored) { return stored < MinScale ? 1.0 : stored; }
    static double ScaleToStore(double scale) { return scale < MinScale ? MinScale : scale; }

private:
    TMain3DView m_view;
};
