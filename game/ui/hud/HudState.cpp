#include "game/ui/hud/HudState.h"

#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/ui/hud/StanceButton.h"
#include "game/ui/widgets/FlashJoystick.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <algorithm>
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
constexpr int kMoveJoystick = 0;
constexpr int kPauseButton = 2;
constexpr int kSlowMotionButton = 12;
constexpr int kTextHintPanel = 14;
constexpr int kZoomInButton = 16;
constexpr int kZoomOutButton = 17;
constexpr int kStanceButton = 13;
constexpr int kSprintButton = 15;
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

void HudState::SetCrouching(bool crouch, bool animate)
{
    m_crouching = crouch;
    if (auto* stance = dynamic_cast<StanceButton*>(GetButton(kStanceButton)))
        stance->SetCrouching(crouch, animate);
}

bool HudState::IsCrouching() const
{
    if (auto* stance = dynamic_cast<StanceButton*>(GetButton(kStanceButton)))
        return stance->IsCrouching();
    return m_crouching;
}

void HudState::ReleaseSprintButton()
{
    FlashEventableObject* sprint = GetButton(kSprintButton);
    if (sprint && sprint->GetState() == FlashEventableObject::STATE_PRESSED)
        sprint->SetState(FlashEventableObject::STATE_NORMAL);
}

void HudState::ResetMoveJoystick()
{
    if (auto* stick = dynamic_cast<FlashJoystick*>(GetButton(kMoveJoystick)))
        stick->ReturnToInitPos();
}

void HudState::UpdateSniperAndJumpButtonsMP()
{
    if (!MpManager::Singleton || !MpManager::Singleton->IsMultiplayerGame() || m_hidden)
        return;
    for (int id : {kZoomInButton, kZoomOutButton})
        if (FlashEventableObject* zoom = GetButton(id))
            zoom->SetState(m_sniperMode ? FlashEventableObject::STATE_NORMAL
                                        : FlashEventableObject::STATE_HIDDEN);
}

int HudState::IndexOf(int eventId) const
{
    int index = 0;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget && widget->GetEventId() == eventId)
            return index;
        ++index;
    }
    return -1;
}

void HudState::AddHiddenByHideAll(int eventId)
{
    const int index = IndexOf(eventId);
    if (index >= 0 &&
        std::find(m_hiddenWidgets.begin(), m_hiddenWidgets.end(), index) == m_hiddenWidgets.end())
        m_hiddenWidgets.push_back(index);
}

void HudState::AddRadarTarget(CGameObject* enemy)
{
    if (enemy && std::find(m_radarTargets.begin(), m_radarTargets.end(), enemy) == m_radarTargets.end())
        m_radarTargets.push_back(enemy);
}

void HudState::RemoveRadarTarget(CGameObject* enemy)
{
    m_radarTargets.erase(std::remove(m_radarTargets.begin(), m_radarTargets.end(), enemy),
                         m_radarTargets.end());
}
} // namespace Menus
