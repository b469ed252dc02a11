/*
 * Turns mouse moves and wheel steps into changes of the rotation, position and scale in m_view,
 * and copies that view to and from the local settings. Each move is compared with
 * m_MouseMovePrevPoint, so its direction counts and its length does not. Load and Save pass the
 * scale through ScaleFromStored and ScaleToStore, so a stored scale that reads 0 comes back as 1.
 */
#include "UMain3DFrame_View.h"

#include "core/UIniCfgDataModule.h"

namespace {
// +step when the coordinate grew, -step when it shrank, 0 when it stayed.
double stepFor(double now, double before, double step)
{
    if (now > before)
        return step;
    if (now < before)
        return -step;
    return 0;
}
} // namespace

bool TMain3DViewLogic::MouseMove(const QPointF &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // With no earlier point there is no direction yet, so the first move only records where the
    // mouse is.
    if (m_MouseMovePrevPoint.isNull()) {
        m_MouseMovePrevPoint = pos;
        return false;
    }
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool left = buttons.testFlag(Qt::LeftButton);
    const bool right = buttons.testFlag(Qt::RightButton);
    const TMain3DView before = m_view;
    if (ctrl && left && right) {
        // the position is deliberately not recorded after a reset
        Reset();
        return !(before == m_view);
    }
    if (ctrl && right) {
        // The axes cross over: a move from (10, 10) to (25, 8) adds 1 to RotationY and takes 1
        // from RotationX.
        m_view.RotationY += stepFor(pos.x(), m_MouseMovePrevPoint.x(), 1.0);
        m_view.RotationX += stepFor(pos.y(), m_MouseMovePrevPoint.y(), 1.0);
    } else if (ctrl && left) {
        m_view.PositionX += stepFor(pos.x(), m_MouseMovePrevPoint.x(), 0.3);
        m_view.PositionY += stepFor(pos.y(), m_MouseMovePrevPoint.y(), 0.3);
    }
    m_MouseMovePrevPoint = pos;
    return !(before == m_view);
}

bool TMain3DViewLogic::Wheel(int delta)
{
    if (delta == 0)
        return false;
    // The factors multiply, so one step in and one step out leave 1.05 x 0.95 = 0.9975 of the
    // scale, not exactly 1.
    m_view.Scale = m_view.Scale * (delta < 0 ? 0.95 : 1.05);
    return true;
}

void TMain3DViewLogic::Load(TIniCfgDataModule &ini)
{
    m_view.RotationX = ini.ReadParamEntryDouble(KeyRotationX).asDouble();
    m_view.RotationY = ini.ReadParamEntryDouble(KeyRotationY).asDouble();
    m_view.PositionX = ini.ReadParamEntryDouble(KeyPositionX).asDouble();
    m_view.PositionY = ini.ReadParamEntryDouble(KeyPositionY).asDouble();
    m_view.Scale = ScaleFromStored(ini.ReadParamEntryDouble(KeyScale).asDouble());
}

void TMain3DViewLogic::Save(TIniCfgDataModule &ini) const
{
    ini.WriteParamEntryDouble(KeyRotationX, m_view.RotationX);
    ini.WriteParamEntryDouble(KeyRotationY, m_view.RotationY);
    ini.WriteParamEntryDouble(KeyPositionX, m_view.PositionX);
    ini.WriteParamEntryDouble(KeyPositionY, m_view.PositionY);
    ini.WriteParamEntryDouble(KeyScale, ScaleToStore(m_view.Scale));
}
