/*
 * Switches the HUD between its modes: sniper rifle ready, zoomed in or out, crouching, and hidden
 * as a whole. EnableSniperMode stores its result in m_sniperMode, which SniperZoomOut and ShowAll
 * read to decide whether the zoom buttons may come back. HideAll records widget positions in
 * m_hiddenWidgets and ShowAll restores and clears them, so the two calls belong together. In
 * multiplayer a separate update sets the same buttons from the weapon in hand instead of from
 * m_sniperMode.
 */
#include "game/ui/hud/HudState.h"

#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CActorsCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/hud/CrosshairManager.h"
#include "game/ui/hud/PickableNotifier.h"
#include "game/ui/hud/StanceButton.h"
#include "game/ui/hud/UIHint.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashEventableObject.h"

namespace Menus
{
namespace
{
/// The weapon type of sniper rifles.
constexpr int kSniperWeaponType = 5;
/// The UI hint shown while the slow-motion button interacts.
constexpr int kInteractHint = 5;
/// The level and checkpoint where the sprint button stays hidden after a zoom.
constexpr const char* kNoSprintLevel = "di_mission.lvc";
constexpr int kNoSprintSpawnPoint = 7009;

// Gives the two tests below a null-checked way to the player; without a level both answer false.
PlayerComponent* LevelPlayer()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetPlayerComponent() : nullptr;
}

bool IsWatchingCinematic()
{
    PlayerComponent* player = LevelPlayer();
    return player && player->IsWatchingCinematic();
}

bool IsSprinting()
{
    PlayerComponent* player = LevelPlayer();
    return player && player->IsSprinting();
}

// The IsPlaying test keeps repeated zoom calls from starting a sound over one that is still
// running.
void PlayOnce(const char* sound)
{
    ISoundServices* sounds = ISoundServices::Get();
    if (sounds && !sounds->IsPlaying(sound))
        sounds->Play(sound, vitrel::core::vector3d<float>(0, 0, 0), 0, false);
}

// Changes the level's zoom state and the scope overlay in one place, so that the two stay in step
// while a level exists.
void ShowScope(bool show)
{
    if (CLevel* level = CLevel::GetLevel())
        level->SetSniperZoom(show);
    FlashManager::GetInstance()->SetVisible("scope", show, false);
}
} // namespace

void HudState::EnableSniperMode(bool on)
{
    // A call made during a cinematic is dropped, not postponed: m_sniperMode keeps its old value
    // too.
    if (IsWatchingCinematic())
        return;
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetButtonVisible(ID_ZOOM_IN, on && !IsSprinting());
    manager->SetButtonVisible(ID_ZOOM_OUT, false);
    if (!g_sceneManager || !g_sceneManager->isCinematicCameraActive())
        manager->SetButtonVisible(ID_SLOW_MOTION, !on);
    m_crosshair->ShowCrosshair(!on);
    ShowScope(false);
    if (CLevel* level = CLevel::GetLevel())
    {
        CWeaponManager* weapons = level->GetWeaponManager();
        const bool current = weapons && weapons->CurrentWeaponIsSniper();
        const bool next = weapons && weapons->NextWeaponIsSniper();
        // Overrides the slow-motion visibility set above. Switching from a rifle to a sniper
        // weapon with `on` still false would have shown the button, and this hides it; so does
        // sprinting with a sniper weapon in hand. It also applies while the cinematic camera is
        // active.
        if ((next && !current) || (IsSprinting() && current))
            manager->SetButtonVisible(ID_SLOW_MOTION, false);
    }
    m_sniperMode = on;
}

void HudState::SniperZoomIn()
{
    CLevel* level = CLevel::GetLevel();
    // The player's model stays hidden for as long as the zoom lasts, and SniperZoomOut is the call
    // that shows it again.
    if (level && level->GetPlayer())
        level->GetPlayer()->SetVisible(false);
    if (CGameCamera* camera = level ? level->GetGameCamera() : nullptr)
        camera->SetFovInterpolation(m_sniperZoomFov, FOV_SPEED);
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetButtonVisible(ID_ZOOM_IN, false);
    manager->SetButtonVisible(ID_ZOOM_OUT, true);
    manager->SetButtonVisible(ID_SPRINT, false);
    ShowScope(true);
    PlayOnce("sfx_dsr1_zoom_in");
}

void HudState::SniperZoomOut()
{
    CLevel* level = CLevel::GetLevel();
    if (level && level->GetPlayer())
        level->GetPlayer()->SetVisible(true);
    // Must run before ShowScope(false) below ends the level's zoom. Calling this method when not
    // zoomed is therefore silent but still resets the camera and the buttons.
    if (level && level->IsSniperZoomed())
        PlayOnce("sfx_dsr1_zoom_out");
    if (CGameCamera* camera = level ? level->GetGameCamera() : nullptr)
        camera->SetFovInterpolation(CGameCamera::FOV, FOV_SPEED);
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetButtonVisible(ID_ZOOM_IN, m_sniperMode);
    manager->SetButtonVisible(ID_ZOOM_OUT, false);
    // Both the level and the spawn point have to match; the same level entered at another point
    // gets its sprint button back.
    const bool noSprint = level && level->GetFileName() == kNoSprintLevel &&
                          level->GetPlayerStartSpawnPointId() == kNoSprintSpawnPoint;
    manager->SetButtonVisible(ID_SPRINT, !noSprint);
    ShowScope(false);
}

void HudState::UpdateSniperAndJumpButtonsMP()
{
    if (!MpManager::Singleton || !MpManager::Singleton->IsMultiplayerGame())
        return;
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr;
    CWeaponComponent* weapon = weapons ? weapons->GetCurrentWeaponComponent() : nullptr;
    // Without a living player and a weapon the buttons stay as they are. A non-null player also
    // implies a non-null level, which is why the level is used below without another test.
    if (!player || player->IsDead() || !weapon)
        return;
    const bool sniper = weapon->GetWeaponType() == kSniperWeaponType;
    const bool zoomed = level->IsSniperZoomed();
    // A sniper rifle hides slow motion and shows exactly one zoom button, chosen by the zoom
    // state; with another weapon slow motion is shown and both zoom buttons are hidden.
    if (FlashEventableObject* slomo = GetButton(ID_SLOW_MOTION))
        slomo->SetVisible(!sniper);
    if (FlashEventableObject* zoomIn = GetButton(ID_ZOOM_IN))
        zoomIn->SetVisible(sniper && !zoomed);
    if (FlashEventableObject* zoomOut = GetButton(ID_ZOOM_OUT))
        zoomOut->SetVisible(sniper && zoomed);
}

void HudState::SetCrouching(bool crouching, bool animate)
{
    // Repeated calls with the same stance end here, so the button and the collision component are
    // told only about changes.
    if (crouching == m_crouching)
        return;
    m_crouching = crouching;
    // The cast relies on the ID_STANCE widget being a StanceButton. A cinematic suppresses the
    // animation but not the change of stance.
    if (auto* stance = static_cast<StanceButton*>(GetButton(ID_STANCE)))
        stance->SetCrouching(crouching, animate && !IsWatchingCinematic());
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    if (player)
        if (auto* collision =
                static_cast<CActorsCollisionComponent*>(player->GetComponent(CActorsCollisionComponent::Id)))
            collision->SetCrouching(crouching);
}

void HudState::SlomoButtonShouldInteract(bool interact)
{
    m_slomoInteract = interact;
    m_uiHints->ShowUIHint(kInteractHint, interact);
}

void HudState::HideAll()
{
    HideQuickHint();
    m_hidden = true;
    m_pickableNotifier->Enable(false);
    int index = 0;
    for (FlashEventableObject* widget : m_widgets)
    {
        if (widget)
        {
            const int id = widget->GetEventId();
            // The pause button and the text hint are recorded without being hidden, so ShowAll
            // sets them to normal whatever their state was. Other widgets are recorded only if
            // they were showing, which keeps ShowAll from revealing one that was hidden
            // beforehand.
            if (id == ID_PAUSE || id == ID_TEXT_HINT)
                m_hiddenWidgets.push_back(index);
            else if (widget->GetState() != FlashEventableObject::STATE_HIDDEN)
            {
                widget->SetState(FlashEventableObject::STATE_HIDDEN);
                m_hiddenWidgets.push_back(index);
            }
        }
        // Null entries are counted as well, so that the recorded numbers remain positions in
        // m_widgets.
        ++index;
    }
    m_uiHints->HideAll();
    m_radar->HideAll();
}

void HudState::ShowAll()
{
    m_hidden = false;
    m_pickableNotifier->Enable(true);
    for (int index : m_hiddenWidgets)
    {
        FlashEventableObject* widget = WidgetAt(index);
        if (!widget)
            continue;
        const int id = widget->GetEventId();
        // Sniper mode may have changed while the HUD was hidden, so the zoom and slow-motion
        // buttons are filtered by the present mode. A skipped button also leaves the list when it
        // is cleared below, and some later call has to show it.
        if ((id == ID_ZOOM_IN || id == ID_ZOOM_OUT) && !m_sniperMode)
            continue;
        if (id == ID_SLOW_MOTION && m_sniperMode)
            continue;
        widget->SetState(FlashEventableObject::STATE_NORMAL);
    }
    m_radar->ShowAll();
    m_hiddenWidgets.clear();
    // Comes after the loop because the loop has just set the text hint to its normal state.
    HideTextHint();
}
} // namespace Menus
