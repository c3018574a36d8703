/*
 * Runs the HUD while it holds the menu focus. Gaining focus registers the widgets, files the
 * movable ones into the customisable slots and refreshes what should be visible; each update then
 * redraws the readouts and steps the child displays, and losing focus empties the event manager
 * again. Order matters for the stored layout, because positions are matched to slots by index and
 * so can be applied only after the slots are filled. The first focus applies that layout, and a
 * later update applies it again when the shell reports reloaded controls.
 */
#include "game/ui/hud/HudState.h"

#include "game/combat/CBulletTime.h"
#include "game/level/CLevel.h"
#include "game/objects/IShopServices.h"
#include "game/level/LevelShellServices.h"
#include "game/ui/hud/CrosshairManager.h"
#include "game/ui/hud/MPNotifier.h"
#include "game/ui/hud/PickableNotifier.h"
#include "game/ui/hud/RotateJoystick.h"
#include "game/ui/hud/SlomoButton.h"
#include "game/ui/hud/WeaponSwitcher.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashJoystick.h"

#include <algorithm>
#include <string>

namespace Menus
{
namespace
{
/// The game-state kind of the mission-failed screen.
constexpr int kMissionFailedKind = 38;
/// The base alpha of the movement stick and the radar for their next fade.
constexpr float kFadeAlpha = 0.75f;

// The ids accepted here decide what GotFocus files into the set list. Adding or removing one can
// change the number of slots, and SetLoadedInterfacePositions then rejects a stored list of the
// old length as a whole.
bool IsCustomisable(int eventId)
{
    switch (eventId)
    {
    case HudState::ID_FIRE:
    case HudState::ID_MELEE:
    case HudState::ID_SLOW_MOTION:
    case HudState::ID_STANCE:
    case HudState::ID_SPRINT:
    case HudState::ID_ZOOM_IN:
    case HudState::ID_ZOOM_OUT:
        return true;
    default:
        return false;
    }
}

// The shell's hook is optional; with a null function pointer the call does nothing.
void EnableGyroscope(bool on)
{
    if (void (*enable)(bool) = LEVEL_GetShellServices().enableGyroscope)
        enable(on);
}

// A shell without this hook counts as having the option off.
bool GyroscopeOption()
{
    bool (*option)() = LEVEL_GetShellServices().getGyroscopeOption;
    return option && option();
}
} // namespace

void HudState::SetLoadedInterfacePositions()
{
    CLevel* level = CLevel::GetLevel();
    if (!level)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    const std::vector<vitrel::core::position2d<int>>& positions = level->GetInterfacePositions();
    // Copied: moving a button may refile the customisable list.
    const std::vector<FlashEventableObject*> slots = manager->GetSetList();
    // With different lengths the pairing by index has no meaning, so no button is moved at all.
    if (positions.size() != slots.size())
        return;
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        const vitrel::core::position2d<int>& pair = positions[i];
        // A zero in either coordinate counts as no stored position: (0, 300) is skipped just like
        // (0, 0), and that button keeps its place.
        if (pair.X == 0 || pair.Y == 0 || !slots[i])
            continue;
        manager->SetCustomButtonPosition(pair.X, pair.Y, slots[i]->GetEventId());
    }
}

void HudState::GotFocus()
{
    m_minigameTouchId = -1;
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("btn_maimmenu_igm", false, false);

    // The base registered every widget already; a second registration would make the event
    // manager update each widget twice a frame, so only the filing into the customisable slots
    // is done here.
    FlashEventManager* events = manager->GetEvManager();
    for (FlashEventableObject* widget : m_widgets)
    {
        if (!widget)
            continue;
        if (events)
        {
            // Only a widget absent from the manager's list is added, which lets this loop run on
            // every focus gain.
            const std::list<FlashEventableObject*>& registered = events->GetObjects();
            if (std::find(registered.begin(), registered.end(), widget) == registered.end())
                events->Add(widget);
        }
        if (IsCustomisable(widget->GetEventId()))
            manager->AddSavedBtnToSetList(widget, false);
    }

    if (LEVEL_GetTopStateKind() != kMissionFailedKind)
        manager->SetButtonVisible(ID_PAUSE, true);

    // Has to follow the loop above: with the slots still unfiled, the size test in
    // SetLoadedInterfacePositions would discard the stored layout. Clearing the flag keeps later
    // focus gains from repeating the work.
    if (m_firstFocus)
    {
        m_firstFocus = false;
        UI_LoadInterfaceData();
        SetLoadedInterfacePositions();
        manager->SetJoystickPosition(true);
    }

    if (m_moveJoystick)
        m_moveJoystick->ReturnToInitPos();
    if (m_slomoButton)
        m_slomoButton->ResetDrag();

    // Read once, so that the shell and the look control are given the same answer.
    const bool gyroscope = GyroscopeOption();
    EnableGyroscope(gyroscope);
    if (m_lookControl)
        m_lookControl->UseGyroscope(gyroscope);

    m_widgetAchievements.SetVisible(true);
    m_achievementsAnimation.SetVisible(false);
    if (events)
        events->SetMenuBehavior(FlashEventManager::BEHAVIOR_CONTROLS);

    // Achievements still queued when focus returns are shown again. This must come after the
    // animation clip was hidden above, or that call would undo it; the earned sound is played
    // again too.
    if (!m_achievementQueue.empty())
    {
        for (FlashCharacter* clip : {&m_widgetAchievements, &m_achievementsAnimation, &m_txtAchievementName,
                                     &m_txtAchievementDescription})
            clip->SetVisible(true);
        SetAchievementIndicatorValues();
    }

    if (events)
        events->SetHandler(this);
    UpdateSniperAndJumpButtonsMP();

    m_clips[CLIP_FPS].SetVisible(CLevel::s_bDebugInfo);
    m_clips[CLIP_SUBTITLES_KOREAN].SetVisible(false);
}

void HudState::LostFocus()
{
    MenuState::LostFocus();
    // Dropping the request keeps Update from opening the in-game menu as soon as the HUD regains
    // focus.
    m_pauseRequested = false;
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
    {
        events->RemoveAllObjects();
        events->SetHandler(nullptr);
    }
}

void HudState::Update()
{
    if (UI_TakeReLoadControl())
    {
        UI_LoadInterfaceData();
        SetLoadedInterfacePositions();
    }

    MenuState::Update();

    DrawBulletsAndGrenades();
    DrawArmors();

    // The timed pop-ups follow the bullet-time clock when it exists and otherwise the plain frame
    // step.
    const int dt = CBulletTime::Singleton ? CBulletTime::Singleton->GetTimeDelta() : UI_GetFrameStep();
    UpdateAchievementsIndicator(dt);
    UpdateCoinsEarnedIndicator(dt);
    UpdateHideCheckpoint(dt);

    m_radar->Update();
    m_mpNotifier->Update();
    m_crosshair->Update();
    m_pickableNotifier->Update();

    m_radar->SetAlpha(kFadeAlpha);
    if (m_moveJoystick)
        m_moveJoystick->SetAlpha(kFadeAlpha);

    // Opening the menu waits for the pause button's animation to finish; if there is no button, it
    // opens at once. The flag stays set here, and LostFocus clears it.
    if (m_pauseRequested)
    {
        auto* pause = static_cast<FlashButton*>(WidgetAt(m_pauseButtonIndex));
        if (!pause || !pause->AnimationPlaying())
            if (CLevel* level = CLevel::GetLevel())
                level->OpenIngameMenu();
    }

    IShopServices* shop = IShopServices::Get();
    if (shop && shop->TakeResumeFlag())
        if (WeaponSwitcher* switcher = GetWeaponSwitcher())
            switcher->InterpolateTo(switcher->FindIndexAfterRelease());

    if (CLevel::s_bDebugInfo)
    {
        const FlashManager* manager = FlashManager::GetInstance();
        const std::string line = manager->m_debugLine[0] + "\n" + manager->m_debugLine[1];
        m_clips[CLIP_FPS].SetText(line.c_str(), false);
    }
}
} // namespace Menus
