/*
 * Runs the screen that follows a failed mission. It draws the state below it, lays a darkening
 * overlay on top and shrinks the failure text while one timer runs down to 0. Touch events only
 * record a choice and press a button; the per-frame update then waits for that button's animation
 * before it opens the confirmation dialog or pops the state and restarts the level. Create and
 * Release pair the buttons, the touch subscriptions and the shared text cache pool, so they have
 * to be matched.
 */
#include "app/GS_MissionFailed.h"

#include "app/AppPlatform.h"
#include "app/AppTracking.h"
#include "app/Application.h"
#include "app/TouchScreenBase.h"
#include "engine/core/IDevice.h"
#include "engine/video/IVideoDriver.h"
#include "flashrt/edit_text_character.h"
#include "game/combat/CArmorManager.h"
#include "game/level/CLevel.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GlobalEventManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kMainMenuEvent = 437;
constexpr int kRetryEvent = 438;
constexpr int kMainMenuLabel = 779;
constexpr int kRetryLabel = 418;
constexpr int kFailText = 1277;
constexpr int kPauseButton = 2;
constexpr int kConfirmLeaveForMainMenu = 3;
constexpr int kTrackRetry = 2612;
constexpr char kConfirmDialog[] = "ConfrimForActionMenuState";

bool ConfirmDialogShowing()
{
    return FlashManager::GetInstance()->GetCurrentMenuName().find(kConfirmDialog) != std::string::npos;
}

const char* StringText(int id)
{
    const CStrings* strings = UI_GetCurrentStrings();
    const char* text = strings ? strings->GetString(id) : nullptr;
    return text ? text : "";
}

// Both identifiers are attached and detached together, the detaching in reverse order; without an
// event manager nothing happens.
void SubscribeTouches(IEventRecv* receiver, bool on)
{
    GlobalEventManager* events = GlobalEventManager::Singleton;
    if (!events)
        return;
    if (on)
    {
        events->attach(EvTouchScreenPress::ID, receiver);
        events->attach(5, receiver);
    }
    else
    {
        events->detach(5, receiver);
        events->detach(EvTouchScreenPress::ID, receiver);
    }
}

void PlayAtOrigin(const char* label)
{
    if (QoroSoundManager* sound = QoroSoundManager::Singleton)
        sound->Play(label, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
}

// Works in floating point because a falling channel would wrap in unsigned arithmetic: 200 to 100
// at 0.5 gives 150. The result is clamped to 0..255 and its fraction cut off.
std::uint32_t Blend(std::uint32_t from, std::uint32_t to, float f)
{
    const float value = static_cast<float>(from) + f * (static_cast<float>(to) - static_cast<float>(from));
    return static_cast<std::uint32_t>(std::min(255.0f, std::max(0.0f, value)));
}

} // namespace

GS_MissionFailed::GS_MissionFailed() : m_txtFail(new FlashCharacter("txt_fail", false)) {}

GS_MissionFailed::~GS_MissionFailed()
{
    delete m_txtFail;
    // A state deleted without its Release (a refused push) must not leave buttons behind.
    delete m_btnMainMenu;
    delete m_btnRetry;
}

const char* GS_MissionFailed::FailureMusic(const char* levelFile)
{
    // The null test has to come first because strcmp cannot take a null pointer; the name must
    // match in full, case included.
    return levelFile && std::strcmp(levelFile, "us_level_004.lvc") == 0 ? "m_park_failed"
                                                                        : "m_mission_failed";
}

int GS_MissionFailed::Create()
{
    CLevel* level = CLevel::GetLevel();
    if (level)
        level->StopPostEffect(false, -1);
    m_bMainMenuChosen = false;

    PlayAtOrigin(FailureMusic(level ? level->GetFileName().c_str() : ""));
    m_failTimer = kFailTimeMs;
    m_choice = 0;

    FlashManager* ui = FlashManager::GetInstance();
    Menus::HudState* hud = ui->GetHud();
    if (hud)
    {
        hud->HideAll();
        hud->HideTextHint();
    }

    // Frees buttons left by an earlier Create that had no Release in between; on a first run both
    // are null and nothing happens.
    delete m_btnMainMenu;
    delete m_btnRetry;
    m_btnMainMenu =
        new FlashButton("btn_mainmenu_HUD", kMainMenuEvent, "txt_mainmenu_HUD", kMainMenuLabel, false, false);
    m_btnRetry = new FlashButton("btn_retry_HUD", kRetryEvent, "txt_retry_HUD", kRetryLabel, false, false);
    m_btnRetry->FillCache();
    flashrt::edit_text_character::m_SharedCachePool.enable(true);
    m_btnMainMenu->SetVisible(true);
    m_btnRetry->SetVisible(true);

    ui->SetVisible("mission_failed", true, false);
    ui->GotoFrame("mission_failed", 1, true);
    m_txtFail->SetText(StringText(kFailText), false);
    m_txtFail->SetVisible(true);

    SubscribeTouches(this, true);

    ui->SetButtonVisible(kPauseButton, false);
    ui->SetVisible("txt_mainmenu_HUD", true, false);
    ui->SetVisible("txt_retry_HUD", true, false);
    m_bRetryPressed = false;
    m_bMainMenuPressed = false;

    if (hud)
        for (const char* subtitle : {"txt_dialogue", "txt_dialogue_asian", "subtitles_korean"})
            ui->SetVisible(subtitle, false, false);
    return 1;
}

void GS_MissionFailed::Release()
{
    // Touches are detached before the buttons go, so that no press arrives for buttons that are
    // being deleted.
    SubscribeTouches(this, false);
    flashrt::edit_text_character::m_SharedCachePool.clear();
    flashrt::edit_text_character::m_SharedCachePool.enable(false);
    delete m_btnMainMenu;
    m_btnMainMenu = nullptr;
    delete m_btnRetry;
    m_btnRetry = nullptr;
}

void GS_MissionFailed::ResetChoice()
{
    m_choice = 0;
    m_bRetryPressed = false;
    m_bMainMenuPressed = false;
}

void GS_MissionFailed::Resume()
{
    // Puts the first index one past the last in a ring of 512 entries, which leaves nothing to
    // read: last 10 gives first 11, last 511 gives first 0.
    TouchScreenBase::s_touchQueueFirst = (TouchScreenBase::s_touchQueueLast + 1) % 512;
    if (FlashEventManager* events = FlashManager::GetInstance()->GetEvManager())
        events->ClearAllEvents();
    // Without this and the two state changes below, a press made before the screen was covered
    // could still be carried out afterwards.
    ResetChoice();
    if (m_btnMainMenu)
        m_btnMainMenu->SetState(FlashEventableObject::STATE_NORMAL);
    if (m_btnRetry)
        m_btnRetry->SetState(FlashEventableObject::STATE_NORMAL);
}

void GS_MissionFailed::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    if (ConfirmDialogShowing() || event->m_id != EvTouchScreenPress::ID || !m_btnMainMenu || !m_btnRetry)
        return;
    const auto* press = static_cast<const EvTouchScreenPress*>(event);
    if (!press->m_bPressed)
        return;
    if (m_btnMainMenu->IsPointIn(press->m_x, press->m_y))
    {
        // The flag swallows repeated presses on the same button until ResetChoice, so its pressed
        // state is not set again; a press on the other button still replaces the choice.
        if (!m_bMainMenuPressed)
        {
            m_btnMainMenu->SetState(FlashEventableObject::STATE_PRESSED);
            m_choice = 1;
            m_bMainMenuPressed = true;
        }
    }
    else if (m_btnRetry->IsPointIn(press->m_x, press->m_y))
    {
        if (!m_bRetryPressed)
        {
            m_btnRetry->SetState(FlashEventableObject::STATE_PRESSED);
            m_choice = 2;
            m_bRetryPressed = true;
        }
    }
}

void GS_MissionFailed::Update()
{
    if (!m_btnMainMenu || !m_btnRetry)
        return;
    m_btnMainMenu->Update();
    m_btnRetry->Update();

    FlashManager* ui = FlashManager::GetInstance();
    if (m_failTimer <= 0.0f)
    {
        m_failTimer = 0.0f;
    }
    else
    {
        // A 16 ms frame takes 4000 to 3984 and the scale from 5.0 to about 4.985; halfway, at
        // 2000, the scale is 3.15. The update that reaches 0 still places the text, at 1.3, and
        // later ones leave it alone.
        m_failTimer = StepTimer(m_failTimer, Application::GetInstance()->m_frameMs);
        const float scale = TextScale(m_failTimer);
        m_txtFail->SetScaleAndRotation(scale, scale, 0.0f);
        vitrel::core::rect<int> bounds;
        // Measured after scaling, since the size changes with each step: bounds 300 wide on a 1024
        // wide screen put the left edge at 362.
        if (m_txtFail->GetBounds(bounds))
            m_txtFail->SetPosition(g_ScreenW / 2 - bounds.getWidth() / 2,
                                   g_ScreenH / 2 - bounds.getHeight() / 2);
    }

    // Once the main menu has been chosen, both labels are written and shown again on each update
    // without the dialog, so they come back after it closes.
    if (m_bMainMenuChosen && !ConfirmDialogShowing())
    {
        ui->SetText("txt_mainmenu_HUD", StringText(kMainMenuLabel), false);
        ui->SetText("txt_retry_HUD", StringText(kRetryLabel), false);
        ui->SetVisible("txt_mainmenu_HUD", true, false);
        ui->SetVisible("txt_retry_HUD", true, false);
    }

    // The choice is carried out over several updates: when the press animation ends the button is
    // released with a sound, and the action waits until the button is back to normal with no
    // animation playing. The retry branch follows the same steps.
    if (m_choice == 1)
    {
        if (m_btnMainMenu->GetState() == FlashEventableObject::STATE_PRESSED &&
            !m_btnMainMenu->AnimationPlaying())
        {
            PlayAtOrigin("sfx_menu_confirm");
            m_btnMainMenu->SetState(FlashEventableObject::STATE_RELEASED);
        }
        else if (m_btnMainMenu->GetState() == FlashEventableObject::STATE_NORMAL &&
                 !m_btnMainMenu->AnimationPlaying() && ui->GetDepth() > 0 && !ConfirmDialogShowing())
        {
            ui->PushMenu(kConfirmDialog, false);
            if (Menus::ConfrimForActionMenuState* dialog = ui->ConfrimForActionMenu())
            {
                dialog->SetConfirmActionType(kConfirmLeaveForMainMenu);
                dialog->ShowConfirmText();
            }
            // Forgetting the choice keeps the next updates from pushing a second dialog.
            ResetChoice();
        }
        m_bMainMenuChosen = true;
    }
    else if (m_choice == 2)
    {
        if (m_btnRetry->GetState() == FlashEventableObject::STATE_PRESSED && !m_btnRetry->AnimationPlaying())
        {
            PlayAtOrigin("sfx_menu_confirm");
            m_btnRetry->SetState(FlashEventableObject::STATE_RELEASED);
        }
        else if (m_btnRetry->GetState() == FlashEventableObject::STATE_NORMAL &&
                 !m_btnRetry->AnimationPlaying())
        {
            ui->SetVisible("mission_failed", false, false);
            m_txtFail->SetVisible(false);
            m_btnMainMenu->SetVisible(false);
            m_btnRetry->SetVisible(false);
            ResetChoice();
            // Popping deletes this state: nothing of it is touched afterwards.
            Application::GetInstance()->PopState();
            CLevel* level = CLevel::GetLevel();
            CUpgradesManager* upgrades =
                CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
            CArmorManager* armour = upgrades ? upgrades->GetArmorManager() : nullptr;
            // A retry after a failed minigame with armour active gives one of the active type
            // back, so a count of 2 becomes 3. Clearing the flag stops a later retry from adding
            // another for the same failure.
            if (armour && armour->IsArmorActive() && g_bFailedMinigame)
            {
                const int type = armour->GetActiveArmorType();
                armour->SetArmorCount(type, armour->GetArmorCount(type) + 1);
                g_bFailedMinigame = false;
            }
            APP_TrackLevelEvent(kTrackRetry,
                                CGameProgress::Singleton ? CGameProgress::Singleton->m_iCurrentLevel : -1, -1,
                                -1, 2616);
            if (level)
                level->RestartLevel(true);
        }
    }
}

vitrel::video::SColor GS_MissionFailed::OverlayColour() const
{
    // At 2000 ms left both t and f are 0.5, so the default alpha of 0 to 192 stands at 96; the
    // clamp keeps f within 0..1 when the timer is out of range.
    const float t = std::min(1.0f, std::max(0.0f, m_failTimer / kFailTimeMs));
    const float f = 1.0f - t;
    return vitrel::video::SColor(Blend(m_overlayFrom.getRed(), m_overlayTo.getRed(), f),
                                 Blend(m_overlayFrom.getGreen(), m_overlayTo.getGreen(), f),
                                 Blend(m_overlayFrom.getBlue(), m_overlayTo.getBlue(), f),
                                 Blend(m_overlayFrom.getAlpha(), m_overlayTo.getAlpha(), f));
}

void GS_MissionFailed::Render()
{
    // The state below has to be drawn first, as the overlay covers the whole screen; it is drawn
    // even when there is no driver for the overlay.
    if (gxGameState* below = GetParent(0))
        below->Render();
    vitrel::IDevice* device = Application::GetInstance()->GetDevice();
    vitrel::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver)
        return;
    driver->beginScene2D();
    Application::DrawRectangle(OverlayColour(), vitrel::core::rect<int>(0, 0, g_ScreenW, g_ScreenH));
    driver->endScene2D();
}
