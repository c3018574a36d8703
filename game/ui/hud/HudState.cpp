#include "game/ui/hud/HudState.h"

#include "game/level/CLevel.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <iterator>

namespace Menus
{
HudState::HudState() : MenuState("Hud") {}

FlashEventableObject* HudState::GetButton(int eventId) const
{
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget && widget->GetEventId() == eventId)
            return widget;
    }
    return nullptr;
}

namespace
{
constexpr int kPauseButton = 2;
constexpr int kSlowMotionButton = 12;
constexpr int kTextHintPanel = 14;
constexpr int kZoomInButton = 16;
constexpr int kZoomOutButton = 17;
} // namespace

void HudState::HideAll()
{
    m_hidden = true;
    int index = 0;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget)
        {
            const int id = widget->GetEventId();
            if (id == kPauseButton || id == kTextHintPanel)
                m_hiddenWidgets.push_back(index);
            else if (widget->GetState() != FlashEventableObject::STATE_HIDDEN)
            {
                widget->SetState(FlashEventableObject::STATE_HIDDEN);
                m_hiddenWidgets.push_back(index);
            }
        }
        ++index;
    }
    m_radar.HideAll();
}

void HudState::ShowAll()
{
    m_hidden = false;
    for (int index : m_hiddenWidgets)
    {
        if (index < 0 || index >= static_cast<int>(m_widgets.size()))
            continue;
        FlashEventableObject* widget = *std::next(m_widgets.begin(), index);
        if (!widget)
            continue;
        const int id = widget->GetEventId();
        if ((id == kZoomInButton || id == kZoomOutButton) && !m_sniperMode)
            continue;
        if (id == kSlowMotionButton && m_sniperMode)
            continue;
        widget->SetState(FlashEventableObject::STATE_NORMAL);
    }
    m_radar.ShowAll();
    m_hiddenWidgets.clear();
    HideTextHint();
}

void HudState::SniperZoomOut()
{
    if (CLevel* level = CLevel::GetLevel())
        level->SetSniperZoom(false);
}

void HudState::HideTextHint()
{
    FlashEventableObject* panel = GetButton(kTextHintPanel);
    if (panel && panel->GetState() != FlashEventableObject::STATE_HIDDEN)
        panel->SetState(FlashEventableObject::STATE_DISABLED);
}
} // namespace Menus
