/*
 * Shows the crosshair as four clips that share one position and colour, and runs a fixed pool of
 * hit markers. The stored type and shown flag together decide which clips are visible, so a change
 * to either goes through ShowCrosshair. Hits take a marker from the pool in ShowHitIndicator, and
 * Update has to keep running for the markers to count down and hide.
 */
#include "game/ui/hud/CrosshairManager.h"

#include "game/ui/menus/UiShellServices.h"

#include <cstdio>

CrosshairManager::CrosshairManager()
    : m_pointer("pointer", false), m_pointerAim("pointer_aim", false),
      m_pointerInactive("pointer_inactive", false), m_pointerHeadshot("pointer_headshot", false)
{
    m_hitIndicators.reserve(kHitIndicators);
    for (int i = 1; i <= kHitIndicators; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "pointer_multi%d", i);
        m_hitIndicators.emplace_back(name);
    }
}

CrosshairManager::~CrosshairManager() = default;

void CrosshairManager::ShowCrosshair(bool show)
{
    m_shown = show;
    const bool any = show && m_type != CROSSHAIR_NONE;
    // The base pointer stays up beside the special clips: CROSSHAIR_AIM shows it together with
    // m_pointerAim, CROSSHAIR_PLAIN shows it alone.
    m_pointer.SetVisible(any);
    m_pointerAim.SetVisible(any && m_type == CROSSHAIR_AIM);
    m_pointerInactive.SetVisible(any && m_type == CROSSHAIR_INACTIVE);
    m_pointerHeadshot.SetVisible(any && m_type == CROSSHAIR_HEADSHOT);
}

void CrosshairManager::SetCrosshairType(ECrosshairType type)
{
    m_type = type;
    // Passing the stored flag back lets the type change while hidden without showing anything.
    ShowCrosshair(m_shown);
}

void CrosshairManager::SetCrosshairPosition(int x, int y)
{
    m_pointer.SetPosition(x, y);
    m_pointerAim.SetPosition(x, y);
    m_pointerInactive.SetPosition(x, y);
    m_pointerHeadshot.SetPosition(x, y);
}

void CrosshairManager::SetCrosshairScale(float s)
{
    m_pointerAim.SetScaleAndRotation(s, s, 0.0f);
    m_pointerHeadshot.SetScaleAndRotation(s, s, 0.0f);
}

void CrosshairManager::SetCrosshairColorTransform(unsigned multiply, unsigned add)
{
    m_pointer.SetColorTransform(multiply, add);
    m_pointerAim.SetColorTransform(multiply, add);
    m_pointerInactive.SetColorTransform(multiply, add);
    m_pointerHeadshot.SetColorTransform(multiply, add);
}

void CrosshairManager::ShowHitIndicator(const vitrel::core::vector3d<float>& position)
{
    HitIndicator* chosen = nullptr;
    for (HitIndicator& indicator : m_hitIndicators)
    {
        // A free marker ends the search at once, so a running one is restarted only when all are
        // busy.
        if (!indicator.IsActive())
        {
            chosen = &indicator;
            break;
        }
        // Strictly less: of equal times the earlier record is kept.
        if (chosen == nullptr || indicator.GetTimeLeft() < chosen->GetTimeLeft())
            chosen = &indicator;
    }
    if (chosen != nullptr)
        chosen->Start(position);
}

void CrosshairManager::Update()
{
    const int dt = UI_GetFrameStep();
    for (HitIndicator& indicator : m_hitIndicators)
        indicator.Update(dt);
}
