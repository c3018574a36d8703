/*
 * Turns touch events on HUD widgets into game actions. HandleEvent diverts the device's back and
 * menu keys to the pause request and passes a copy of any other event to RouteWidgetEvent, which
 * picks the action by event id. A press is told by the first-press flag, a move by phase 1 and a
 * release by phase 2; since one event can be both press and release, the release has its own test
 * after the press branch. Fire, sprint and the text hint also feed HandleRotateScreenEvent, so the
 * finger that holds them can turn the view as well.
 */
#include "game/ui/hud/HudState.h"

#include "engine/core/position2d.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/PickupManager.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/EvSlowMotion.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/hud/HudRadar.h"
#include "game/ui/hud/RotateJoystick.h"
#include "game/ui/hud/SlomoButton.h"
#include "game/ui/hud/WeaponSwitcher.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "game/ui/widgets/FlashJoystick.h"

namespace Menus
{
namespace
{
/// Game events of the fire button.
constexpr unsigned kEventFirePressed = 22;
constexpr unsigned kEventFireReleased = 23;
/// The game camera's death view, during which the look area is ignored.
constexpr int kDeathCameraState = 3;
/// A slow-motion drag this far from the press point (squared pixels) is a dive.
constexpr int kDiveDistanceSquared = 625;

PlayerComponent* LevelPlayer()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetPlayerComponent() : nullptr;
}

PickupManager* LevelPickups()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetPickupManager() : nullptr;
}

// Without an event manager the event is dropped, so callers need no check of their own.
void Raise(const IEvent& event)
{
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseSync(event);
}

// Counts as not alive when there is no level or no player yet.
bool IsPlayerAlive()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    return player && !player->IsDead();
}

bool IsFirstPress(const SEventInfo& event)
{
    return event.m_bFirstPress;
}

bool IsRelease(const SEventInfo& event)
{
    return event.m_phase == 2;
}
} // namespace

void HudState::HandleRotateScreenEvent(const SEventInfo& event)
{
    CLevel* level = CLevel::GetLevel();
    CGameCamera* camera = level ? level->GetGameCamera() : nullptr;
    if (camera && camera->GetCameraState() == kDeathCameraState)
        return;
    if (IsFirstPress(event))
    {
        // The look control starts from the press point, and later moves hand it the current point
        // under the same touch id. A finger that has already moved within its first event
        // therefore still starts where it went down.
        if (m_lookControl)
            m_lookControl->AttachMoveEvent(event.m_touchId, event.m_startX, event.m_startY);
        if (PickupManager* pickups = LevelPickups())
            pickups->OnScreenPress(event.m_startX, event.m_startY);
    }
    else if (event.m_phase == 1)
    {
        if (m_lookControl)
            m_lookControl->AttachMoveEvent(event.m_touchId, event.m_x, event.m_y);
    }
    // A tap shorter than a frame comes as one event that is both the first press and the release.
    if (IsRelease(event))
    {
        if (m_lookControl)
            m_lookControl->DettachMoveEvent(event.m_touchId);
        if (PickupManager* pickups = LevelPickups())
            pickups->OnScreenRelease(event.m_x, event.m_y);
    }
}

// Shared by the pause button and the device keys. It only sets a flag and does not pause by
// itself. A hidden or disabled pause button blocks the keys too, and a dead player can pause only
// in a multiplayer game.
void HudState::RequestPause()
{
    FlashEventableObject* pause = WidgetAt(m_pauseButtonIndex);
    if (!pause || pause->GetState() == FlashEventableObject::STATE_HIDDEN ||
        pause->GetState() == FlashEventableObject::STATE_DISABLED)
        return;
    if (IsPlayerAlive() || MpManager::InMultiplayerGame())
        m_pauseRequested = true;
}

void HudState::HandleEvent(const SEventInfo& event)
{
    if (event.m_eventId == ID_KEY_BACK || event.m_eventId == ID_KEY_MENU)
    {
        // The device keys come as releases queued by the application, not from the button.
        RequestPause();
        return;
    }
    // Routing may rewrite the phase, as a slow-motion dive does, so it works on a copy and the
    // caller's event stays as it was.
    SEventInfo routed = event;
    RouteWidgetEvent(routed);
}

void HudState::RouteWidgetEvent(SEventInfo& event)
{
    // Both offsets run from the press point, not from the previous event: pressed at (100, 200)
    // and now at (130, 190) gives dx 30 and dy -10.
    const int dx = event.m_x - event.m_startX;
    const int dy = event.m_y - event.m_startY;
    PlayerComponent* player = LevelPlayer();
    FlashManager* manager = FlashManager::GetInstance();

    switch (event.m_eventId)
    {
    case ID_MOVE_STICK:
        if (!m_moveJoystick)
            return;
        if (IsFirstPress(event))
        {
            m_moveJoystick->FadeIn();
            // The stick is placed where the finger went down, then moved to the current point, so
            // a first event that already contains movement deflects it at once.
            m_moveJoystick->SetPos(event.m_startX, event.m_startY);
            m_radar->FadeIn();
            m_moveJoystick->Move(event.m_x, event.m_y);
        }
        else if (event.m_phase == 1)
            m_moveJoystick->Move(event.m_x, event.m_y);
        if (IsRelease(event))
        {
            // During the crane game the stick stays where the finger left it.
            CMinigameControls* minigame = CMinigameControls::Singleton;
            if (!minigame || !minigame->started() || minigame->GetKind() != CMinigameControls::kKindCrane)
            {
                m_moveJoystick->FadeOut();
                m_moveJoystick->ReturnToInitPos();
                m_radar->FadeOut();
            }
        }
        return;

    case ID_FIRE:
        // The look area gets the event first, so dragging on the fire button also aims. The fire
        // events do not depend on it and are raised even while the death view ignores looking.
        HandleRotateScreenEvent(event);
        if (IsFirstPress(event))
            Raise(EvGeneric(kEventFirePressed));
        if (IsRelease(event))
            Raise(EvGeneric(kEventFireReleased));
        return;

    case ID_PAUSE:
        if (IsRelease(event))
        {
            FlashEventableObject* pause = WidgetAt(m_pauseButtonIndex);
            // The release must still be over the button, so sliding off it before lifting the
            // finger cancels the pause.
            if (pause && pause->IsPointIn(event.m_x, event.m_y))
                RequestPause();
        }
        return;

    case ID_WEAPON_SWITCHER:
        if (WeaponSwitcher* switcher = GetWeaponSwitcher())
        {
            // A press passes the absolute point, while moves and the release pass the distance
            // from the press.
            if (IsFirstPress(event))
                switcher->ProcessTouch(event.m_x, event.m_y);
            else if (event.m_phase == 1)
                switcher->ProcessMove(dx, dy);
            if (IsRelease(event))
                switcher->ProcessRelease(dx, dy);
        }
        return;

    case ID_LOOK:
        HandleRotateScreenEvent(event);
        return;

    case ID_MINIGAME_AREA:
    {
        CMinigameControls* minigame = CMinigameControls::Singleton;
        // A new finger takes the minigame over: the earlier touch is first cleared with an up
        // state at (-1, -1), then the new id is stored. Later events of the former finger no
        // longer match the id and are ignored.
        if (IsFirstPress(event))
        {
            if (minigame)
                minigame->updateTouch(false, vitrel::core::position2d<int>(-1, -1), false);
            m_minigameTouchId = event.m_touchId;
        }
        if (event.m_touchId == m_minigameTouchId && minigame)
            minigame->updateTouch(!IsRelease(event), vitrel::core::position2d<int>(event.m_x, event.m_y),
                                  event.m_bFirstPress);
        return;
    }

    case ID_SKIP:
        if (IsRelease(event) && manager->IsButtonVisible(ID_SKIP))
        {
            FlashEventableObject* skip = GetButton(ID_SKIP);
            if (skip && skip->IsPointIn(event.m_x, event.m_y))
            {
                if (CLevel* level = CLevel::GetLevel())
                    level->SkipCinematic();
                if (ISoundServices* sounds = ISoundServices::Get())
                    sounds->Play("sfx_menu_confirm", vitrel::core::vector3d<float>(0, 0, 0), 0, false);
            }
        }
        return;

    case ID_MELEE:
        if (IsRelease(event) && player)
            player->MeleeAttack();
        return;

    case ID_SLOW_MOTION:
        // In interact mode the button does nothing but interact, on release; no slow-motion event
        // is raised.
        if (m_slomoInteract)
        {
            if (IsRelease(event) && player)
                player->Interact();
            return;
        }
        if (IsFirstPress(event))
            Raise(EvSlowMotion(true, 0, 0));
        else if (event.m_phase == 1)
        {
            if (m_slomoButton)
                m_slomoButton->Drag(dx, dy);
            // Squared lengths avoid a root; the limit is 25 pixels. A drag of (20, 15) gives 400 +
            // 225 = 625 and dives, while (24, 0) gives 576 and only moves the button.
            if (dx * dx + dy * dy >= kDiveDistanceSquared)
            {
                // The dive event carries the drag offset as its direction, and the button is reset
                // straight away, without waiting for the finger to lift.
                Raise(EvSlowMotion(false, dx, dy));
                if (m_slomoButton)
                {
                    m_slomoButton->ResetDrag();
                    m_slomoButton->SetState(FlashEventableObject::STATE_RELEASED);
                }
                // The touch counts as released: its live event ends with this pass.
                event.m_phase = 2;
                if (FlashEventManager* events = manager->GetEvManager())
                    events->ReleaseEvent(event);
            }
        }
        // Also reached right after a dive, because the phase was set to released above.
        if (IsRelease(event) && m_slomoButton)
            m_slomoButton->ResetDrag();
        return;

    case ID_STANCE:
        if (IsRelease(event))
        {
            if (player && player->IsWatchingCinematic())
                return;
            FlashEventableObject* stance = GetButton(ID_STANCE);
            if (stance && stance->IsPointIn(event.m_x, event.m_y))
                ToggleCrouching();
        }
        return;

    case ID_TEXT_HINT:
        HandleRotateScreenEvent(event);
        // Any release hides the hint, wherever the finger lifts.
        if (IsRelease(event))
            HideTextHint();
        return;

    case ID_SPRINT:
    {
        FlashEventableObject* sprint = GetButton(ID_SPRINT);
        FlashEventableObject* zoomIn = GetButton(ID_ZOOM_IN);
        if (!sprint || sprint->GetState() == FlashEventableObject::STATE_HIDDEN)
            return;
        // Sprint and zoom-in exclude each other: sprint is ignored while zoom-in is pressed or
        // released, and zoom-in below needs sprint to be hidden or normal.
        if (zoomIn && (zoomIn->GetState() == FlashEventableObject::STATE_PRESSED ||
                       zoomIn->GetState() == FlashEventableObject::STATE_RELEASED))
            return;
        HandleRotateScreenEvent(event);
        // Sprinting starts only from the player's normal state, but the release below ends it in
        // any state, so the border and the sprint cannot outlast the touch through a state change.
        if (player && player->state == PlayerComponent::PLAYER_STATE_NORMAL && IsFirstPress(event))
        {
            manager->SetVisible("sprint_border", true, false);
            player->SetSprinting(true, false);
        }
        if (IsRelease(event))
        {
            manager->SetVisible("sprint_border", false, false);
            if (player)
                player->SetSprinting(false, false);
            // Back to normal, which is also what allows zoom-in again.
            sprint->SetState(FlashEventableObject::STATE_NORMAL);
        }
        return;
    }

    case ID_ZOOM_IN:
        if (event.m_phase == 0)
        {
            FlashEventableObject* sprint = GetButton(ID_SPRINT);
            // A missing sprint button counts as hidden and so does not block the zoom.
            const int state = sprint ? sprint->GetState() : FlashEventableObject::STATE_HIDDEN;
            if (state == FlashEventableObject::STATE_HIDDEN || state == FlashEventableObject::STATE_NORMAL)
                SniperZoomIn();
        }
        return;

    case ID_ZOOM_OUT:
        if (IsRelease(event))
            SniperZoomOut();
        return;

    default:
        // The quick-tap buttons are read by their minigame itself.
        return;
    }
}
} // namespace Menus
