/*
 * Runs the hub menu and turns button presses into screens, web pages, questions or the start of a
 * level. The default constructor builds the buttons from a table, and focus changes walk m_buttons
 * to replay or hide them. HandleEvent holds events back until the buttons are ready and then acts
 * on phase 2 by event id. A derived screen reuses all this with its own name and widget and
 * changes it through IsFirstTime and OnNewGame. Continue closes the menus and starts the saved
 * level.
 */
#include "game/ui/mainmenu/MainMenuState.h"

#include "engine/os/Printer.h"
#include "game/combat/CArmorManager.h"
#include "game/level/LevelInfo.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"

namespace Menus
{

namespace
{

const int kHubWidget = 1;

// Ids sent by the buttons and switched on in HandleEvent. EVENT_DEVICE_BACK belongs to no button
// of the table below.
enum EHubEvent
{
    EVENT_NEW_GAME = 228,
    EVENT_CONTINUE = 234,
    EVENT_LEVELS = 235,
    EVENT_MULTIPLAYER = 236,
    EVENT_OPTIONS = 237,
    EVENT_MORE_GAMES = 238,
    EVENT_INFO = 239,
    EVENT_ONLINE_SERVICE = 243,
    EVENT_DEVICE_BACK = 442
};

const int kConfirmNewGameOverSave = 27;
const int kConfirmNewGame = 28;
const int kConfirmQuit = 30;

/// One main-menu button: clip, event, label clip and string, letter spacing, touch zone clip.
struct SHubButton
{
    const char* clip;
    int eventId;
    // Null for a button without a label, in which case labelId is -1.
    const char* labelClip;
    int labelId;
    bool letterSpacing;
    // Null when the button gets no separate touch zone.
    const char* zone;
};

const SHubButton kButtons[] = {
    {"btn_info", EVENT_INFO, "txt_i", 1348, false, nullptr},
    {"btn_qvlive", EVENT_ONLINE_SERVICE, nullptr, -1, false, nullptr},
    {"btn_lok_levels", EVENT_LEVELS, "txt_levels", 120, false, "levels_hitzone"},
    {"btn_lok_options", EVENT_OPTIONS, "txt_options", 778, false, "options_hitzone"},
    {"btn_lok_newgame", EVENT_NEW_GAME, "txt_newgame", 798, true, "newgame_hitzone"},
    {"btn_lok_multiplayer", EVENT_MULTIPLAYER, "txt_multiplayer_main", 797, true, "multiplayer_hitzone"},
    {"btn_lok_continue", EVENT_CONTINUE, "txt_continue", 796, false, "continue_hitzone"},
};

// Our own pages of the online service, by language group.
const char* const kServicePages[] = {
    "https://play.quillori.example/en/", // EN and every language without a page of its own
    "https://play.quillori.example/fr/", "https://play.quillori.example/de/",
    "https://play.quillori.example/it/", "https://play.quillori.example/es/",
    "https://play.quillori.example/ja/", "https://play.quillori.example/ko/",
    "https://play.quillori.example/zh/",
};
const char* const kServicePageBR = "https://play.quillori.example/pt-br/";
const char* const kServicePageRU = "https://social.quillori.example/ru/";

} // namespace

// The other constructor registers the widget first, and the table is read only here. A derived
// screen that calls the other one directly therefore starts without buttons and adds its own with
// AddButton.
MainMenuState::MainMenuState() : MainMenuState("MainMenu", kHubWidget)
{
    for (const SHubButton& b : kButtons)
    {
        FlashButton* button = AddButton(b.clip, b.eventId, b.labelClip, b.labelId, b.letterSpacing);
        if (b.zone)
            SetAlternativeTouchZone(button, b.zone);
    }
}

MainMenuState::MainMenuState(const char* name, int widgetId) : MenuState(name)
{
    m_widgetIds.push_back(widgetId);
}

FlashButton* MainMenuState::AddButton(const char* clip, int eventId, const char* labelClip, int labelId,
                                      bool letterSpacing)
{
    auto* button = new FlashButton(clip, eventId, labelClip, labelId, letterSpacing, false);
    // Both lists hold the same pointer, so the button must be freed through one of them only.
    m_widgets.push_back(button);
    m_buttons.push_back(button);
    return button;
}

const char* MainMenuState::OnlineServiceAddress(int language)
{
    // These two languages have pages outside the table and are picked out before the range test.
    if (language == ELANG_BR)
        return kServicePageBR;
    if (language == ELANG_RU)
        return kServicePageRU;
    // The language number is used as the index, so the table must keep the order of the language
    // numbers, with French at 1 and the last page at ELANG_CN.
    if (language >= ELANG_FR && language <= ELANG_CN)
        return kServicePages[language];
    return kServicePages[0];
}

// The part of gaining focus that leaves the saved state and the pause sound alone, so a derived
// screen can use it without them.
void MainMenuState::GotFocusCommon()
{
    MenuState::GotFocus();
    HideGlobalButtons();
    // Passing through the disabled state replays the buttons' "disabled" and "activated" frames.
    for (FlashButton* button : m_buttons)
    {
        button->SetState(FlashEventableObject::STATE_DISABLED);
        button->SetState(FlashEventableObject::STATE_NORMAL);
    }
    FlashManager::GetInstance()->GetEvManager()->SetHandler(this);
}

void MainMenuState::GotFocus()
{
    GotFocusCommon();
    SavedState().SetMainMenuClipVisible(true);
    StopMenuSound("sfx_pause");
}

void MainMenuState::LostFocus()
{
    MenuState::LostFocus();
    // Hidden buttons come back through the two state changes in GotFocusCommon.
    for (FlashButton* button : m_buttons)
        button->SetState(FlashEventableObject::STATE_HIDDEN);
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void MainMenuState::OnNewGame()
{
    PlayMenuSound("sfx_menu_confirm");
    // Nothing is started or erased here: the player is only asked, and the question differs when a
    // save exists.
    MainMenuConfirm::Open(ExistsSave() ? kConfirmNewGameOverSave : kConfirmNewGame);
    SavedState().SetMenuReturnTarget(0);
}

void MainMenuState::HandleEvent(const SEventInfo& event)
{
    // An event for which this returns true goes no further, the device's back key included.
    if (WaitAllButtonsReady(event))
        return;
    if (event.m_phase != 2)
        return;
    FlashManager* manager = FlashManager::GetInstance();
    switch (event.m_eventId)
    {
    case EVENT_INFO:
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("MainMenuInfo");
        break;
    case EVENT_ONLINE_SERVICE:
        OpenWebPageOrSay(OnlineServiceAddress(GetGameLanguage()));
        break;
    case EVENT_LEVELS:
        // Without a saved campaign there are no levels to choose, so the button does nothing and
        // makes no sound. EVENT_CONTINUE is held back by the same test.
        if (IsFirstTime())
            break;
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("LevelsMenu");
        SavedState().SetMenuReturnTarget(0);
        break;
    case EVENT_OPTIONS:
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("OptionsMenu");
        break;
    case EVENT_NEW_GAME:
        OnNewGame();
        break;
    case EVENT_MULTIPLAYER:
        // The multiplayer menu chooses between the online login and the local game menu.
        PlayMenuSound("sfx_menu_confirm");
        manager->PushMenu("MultiplayerMenu");
        break;
    case EVENT_CONTINUE:
        if (!IsFirstTime())
            Continue();
        break;
    case EVENT_MORE_GAMES:
        UI_ShowPromotion();
        break;
    case EVENT_DEVICE_BACK:
        PlayMenuSound("sfx_menu_confirm");
        MainMenuConfirm::Open(kConfirmQuit);
        break;
    default:
        break;
    }
}

void MainMenuState::Continue()
{
    // Held in a local reference because it is still needed after the level start, when members may
    // no longer be used.
    IShopServices& saved = SavedState();
    const int level = saved.GetCurrentLevel();
    const SLevelInfo* info = GetLevelInfoSP(level);
    // The level is looked up before anything is closed, so an unknown number leaves the menu open
    // and usable.
    if (!info)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "MainMenu: the saved campaign's level %d is not a campaign level; "
                                  "nothing is continued",
                                  level);
        return;
    }
    PlayMenuSound("sfx_menu_confirm_level");
    // Called while this object surely exists, so the event manager no longer points to it as
    // handler once the screens are popped.
    LostFocus();
    FlashManager::GetInstance()->PopAll();
    // Leaving the menus may delete this screen: nothing of it is used from here on.
    UI_StartLevel(info->fileName);
    // The armour manager may be absent, and the level then starts without this step.
    if (CArmorManager* armour = saved.GetArmorManager())
        armour->ActivateArmor(true);
    saved.SetMenuReturnTarget(0);
}

} // namespace Menus
