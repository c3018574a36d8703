/*
 * Keeps one clip over the screen projection of a world point during a countdown in which zero
 * means inactive.
 */
#include "game/ui/hud/HitIndicator.h"

#include "game/level/CLevel.h"

HitIndicator::HitIndicator(const char* clip) : m_clip(clip, false), m_position(0.0f, 0.0f, 0.0f) {}

void HitIndicator::Start(const vitrel::core::vector3d<float>& position)
{
    m_position = position;
    m_timeLeft = kDuration;
    m_clip.SetVisible(true);
    Place();
}

void HitIndicator::Update(int elapsedMs)
{
    if (m_timeLeft == 0)
        return;
    m_timeLeft -= elapsedMs;
    if (m_timeLeft > 0)
    {
        // The marker follows its source as the view turns.
        Place();
        return;
    }
    // An overshoot must end at exactly 0, because IsActive takes a negative rest as active: 13 ms
    // left minus a 16 ms step gives −3.
    m_timeLeft = 0;
    m_clip.SetVisible(false);
}

void HitIndicator::Place()
{
    int x = -1;
    int y = -1;
    CLevel* level = CLevel::GetLevel();
    if (level == nullptr || !level->GetScreenCoordinatesFrom3DPosition(m_position, x, y))
    {
        x = -1;
        y = -1;
    }
    m_clip.SetPosition(x, y);
}
