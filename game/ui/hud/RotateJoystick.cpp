/*
 * Turns finger drags and gyroscope readings into look events on the global event manager.
 * AttachMoveEvent keeps one record per finger in m_moveEvents and raises the movement since that
 * finger's last position, until DettachMoveEvent drops the record. Gyroscope readings take a
 * separate path through onEvent, which filters them into m_gyro before passing them on.
 */
#include "game/ui/hud/RotateJoystick.h"

#include "game/objects/EvAcceleration.h"
#include "game/objects/EvStickMove.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/TouchRect.h"

#include <cmath>

RotateJoystick::RotateJoystick() : m_bounds(0, 0, UI_GetScreenWidth(), UI_GetScreenHeight())
{
    m_eventId = EVENT_ID;
    m_kind = KIND_ROTATE_JOYSTICK;
}

bool RotateJoystick::IsPointIn(int x, int y) const
{
    return TouchRect::Contains(m_bounds, x, y);
}

vitrel::core::position2d<int> RotateJoystick::GetPos() const
{
    return vitrel::core::position2d<int>(UI_GetScreenWidth() / 2, UI_GetScreenHeight() / 2);
}

// A finger anchored at (100, 50) and then seen at (107, 48) raises (14, -4). Its record then moves
// to (107, 48), so the next call measures only the new movement.
void RotateJoystick::AttachMoveEvent(int touchId, int x, int y)
{
    bool found = false;
    for (SimpleEvent& event : m_moveEvents)
    {
        if (event.touchId != touchId)
            continue;
        found = true;
        // A finger held still raises a zero move: the view's smoothing then eases off.
        const int dx = static_cast<int>(2.0 * static_cast<double>(x - event.x));
        const int dy = static_cast<int>(2.0 * static_cast<double>(y - event.y));
        RaiseMoveEvent(dx, dy);
        event.x = x;
        event.y = y;
    }
    // The first contact of a finger only anchors it.
    if (!found)
        m_moveEvents.push_back(SimpleEvent{touchId, x, y});
}

// Without this, a later touch with the same id would be measured from the old finger's last
// position and make the view jump.
void RotateJoystick::DettachMoveEvent(int touchId)
{
    m_moveEvents.remove_if([touchId](const SimpleEvent& event) { return event.touchId == touchId; });
}

void RotateJoystick::RaiseMoveEvent(int dx, int dy)
{
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseSync(
            EvStickMove(EvStickMove::ID_LOOK, static_cast<float>(dx), static_cast<float>(dy)));
}

void RotateJoystick::onEvent(float x, float y, float z, float m0, float m1, float m2)
{
    const float readings[3] = {x, y, z};
    // Each axis is compared with its stored value, not with the previous reading, so slow drift
    // still gets through: from a stored 0.10, a reading of 0.11 is ignored but 0.13 replaces it.
    for (int i = 0; i < 3; ++i)
    {
        // Small changes are sensor noise: the stored value stays.
        if (std::fabs(static_cast<double>(readings[i]) - static_cast<double>(m_gyro[i])) > GYRO_THRESHOLD)
            m_gyro[i] = readings[i];
    }
    FlashManager* manager = FlashManager::GetInstance();
    FlashEventManager* events = manager ? manager->GetEvManager() : nullptr;
    // The stored values are already updated by now, so they stay current even while another widget
    // holds the id and nothing is raised.
    if (!events || events->GetObject(EVENT_ID) != this)
        return;
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseAsync(
            EvAcceleration(EvAcceleration::ID_LOOK, m_gyro[0], m_gyro[1], m_gyro[2], m0, m1, m2));
}
