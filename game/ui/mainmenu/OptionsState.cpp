/*
 * Runs the options hub as a small animation-driven sequence. Gaining focus hides the title and
 * buttons, fills the title text and takes over event handling; the per-frame update then reveals
 * the buttons once the widget stops animating. A released button either pushes the screen named in
 * its table row or, for back, starts a fade-out that the update waits for before popping the hub.
 * Two flags carry this between calls: one for buttons still waiting to appear, one for a close in
 * progress.
 */
#include "game/ui/mainmenu/OptionsState.h"

#include "flashrt/edit_text_character.h"
#include "game/objects/GameText.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

namespace
{

constexpr int kOptionsWidget = 2;

constexpr int kEventBack = 227;
// Has no row in kButtons because no button of the hub raises it; HandleEvent treats it like
// kEventBack.
constexpr int kEventDeviceBack = 442;
constexpr int kEventLanguage = 248;
constexpr int kEventControls = 262;
constexpr int kEventSounds = 263;
constexpr int kEventAdvanced = 264;
constexpr int kEventHelp = 265;

constexpr int kTitleStringId = 778;

/// The hub's buttons in creation order; a null zone keeps the clip's own touch rectangle.
struct SHubButton
{
    const char* clip;
    int eventId;
    const char* labelClip;
    int labelId;
    bool letterSpacing;
    const char* zoneClip;
    const char* opens;
};

// Each row drives both the constructor and the lookup in HandleEvent, so a plain new screen needs
// only a row here with its own event id.
const SHubButton kButtons[] = {
    {"btn_lok_mm_language", kEventLanguage, "txt_language", 134, true, "language_hitzone",
     "LanguageSelectMenu"},
    {"btn_lok_mm_controls", kEventControls, "txt_controls", 131, true, "controls_hitzone",
     "MainMenuControls"},
    {"btn_lok_mm_sounds", kEventSounds, "txt_sound", 130, false, "sounds_hitzone", "MainMenuSounds"},
    {"btn_lok_mm_advanced", kEventAdvanced, "txt_advanced", 133, true, "advanced_hitzone",
     "MainMenuAdvanced"},
    {"btn_lok_mm_help", kEventHelp, "txt_help", 137, false, "help_hitzone", "MainMenuHelpScrn"},
    {"btn_back", kEventBack, "txt_back", 86, false, nullptr, nullptr},
};

} // namespace

namespace Menus
{

OptionsState::OptionsState() : MenuState("OptionsMenu")
{
    m_widgetIds.push_back(kOptionsWidget);
    for (const SHubButton& b : kButtons)
    {
        FlashButton* button =
            new FlashButton(b.clip, b.eventId, b.labelClip, b.labelId, b.letterSpacing, false);
        if (b.zoneClip)
            SetAlternativeTouchZone(button, b.zoneClip);
        m_widgets.push_back(button);
    }
}

void OptionsState::ShowTexts(bool show)
{
    FlashManager::GetInstance()->SetVisible("btn_lok_options_title", show, false);
    // The cast is unchecked: it relies on the constructor putting nothing but FlashButton objects
    // into m_widgets.
    for (FlashEventableObject* widget : m_widgets)
        static_cast<FlashButton*>(widget)->SetVisible(show);
}

void OptionsState::GotFocus()
{
    MenuState::GotFocus();
    // Keeps the buttons out of sight during the opening animation. The title clip is hidden too,
    // but comes back below as soon as its text is set.
    ShowTexts(false);
    m_bClosing = false;
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("mc_logo", false, false);
    char title[kMenuTextSize];
    CopyWidgetString(title, sizeof(title), kTitleStringId, false);
    const int language = GetGameLanguage();
    manager->SetText("txt_options_title", title, false, language == ELANG_RU || language == ELANG_JP);
    manager->SetVisible("btn_lok_options_title", true, false);
    // The base registered the buttons; the hub takes the events.
    manager->GetEvManager()->SetHandler(this);
}

void OptionsState::Update()
{
    MenuState::Update();
    FlashManager* manager = FlashManager::GetInstance();
    // Closing is tested first and returns, so the pop happens once the fade-out has ended and the
    // buttons cannot be shown again on that frame.
    if (m_bClosing && !WidgetAnimationPlaying())
    {
        manager->PopMenu(false);
        return;
    }
    if (IsActive() && m_bButtonsPending && !WidgetAnimationPlaying())
    {
        ShowTexts(true);
        m_bButtonsPending = false;
    }
}

void OptionsState::HandleEvent(const SEventInfo& event)
{
    // The base sees every phase, not just releases, so this must stay ahead of the phase test.
    if (WaitAllButtonsReady(event))
        return;
    if (event.m_phase != 2)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    switch (event.m_eventId)
    {
    case kEventBack:
    case kEventDeviceBack:
        // A repeated back during the fade-out is ignored; otherwise it would replay the sound and
        // restart the animation that Update waits for.
        if (m_bClosing)
            return;
        PlayMenuSound("sfx_menu_back");
        ShowTexts(false);
        manager->GotoFrame("widgetOptions", "fade_out", true);
        m_bClosing = true;
        return;
    case kEventLanguage:
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("LanguageSelectMenu", false);
        // The labels are rebuilt in the language chosen there.
        flashrt::edit_text_character::m_SharedCachePool.clear();
        return;
    default:
        break;
    }
    for (const SHubButton& b : kButtons)
    {
        // Back and language have already returned from the switch. Event 263, for example, matches
        // the sounds row and pushes "MainMenuSounds".
        if (b.eventId == event.m_eventId && b.opens && b.eventId != kEventLanguage)
        {
            PlayMenuSound("sfx_menu_confirm");
            manager->PushMenu(b.opens, false);
            return;
        }
    }
}

void OptionsState::LostFocus()
{
    MenuState::LostFocus();
    ShowTexts(false);
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    // Empties the whole registration list, not just this hub's buttons, so the hub must gain focus
    // again before it can receive touches.
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
    // Makes the next focus wait for the opening animation again.
    m_bButtonsPending = true;
}

} // namespace Menus
