/*
 * Runs the pause screen of a single-player level. A table of buttons feeds the constructor, and
 * the event id in each row is what HandleEvent later switches on to push another menu, ask for
 * confirmation or resume. GotFocus sets the texts, lets ShowObjective choose the objective line
 * and then takes over the events; LostFocus hides the panel and gives the events up. Resuming also
 * saves the settings, before the game state is popped.
 */
#include "game/ui/ingame/InGameMenuState.h"

#include "engine/os/Printer.h"
#include "game/level/CLevel.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/IShopServices.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

namespace
{
constexpr int kInGameMenuWidget = 1;
constexpr int kIgmButtonsSpWidget = 19;

constexpr int kEventRestart = 21;
constexpr int kEventOptions = 24;
constexpr int kEventMainMenu = 65;
constexpr int kEventResume = 217;
constexpr int kEventShop = 70;
constexpr int kEventBack = 20;
constexpr int kEventDeviceBack = 442;
constexpr int kEventDeviceMenu = 443;

constexpr int kMainMenuLabelId = 779;
constexpr int kObjectiveTitleId = 143;

// One row per button: the clip that is pressed, the event it raises, the clip that carries its
// label and the string id of that label.
struct SPauseButton
{
    const char* clip;
    int eventId;
    const char* labelClip;
    int labelId;
};

const SPauseButton kButtons[] = {
    {"btn_restart", kEventRestart, "txt_restart", 613},
    {"btn_options", kEventOptions, "txt_options", 778},
    {"btn_maimmenu_igm", kEventMainMenu, "txt_mainmenu_igm", kMainMenuLabelId},
    {"btn_resume", kEventResume, "txt_resume", 774},
    {"btn_shop", kEventShop, "txt_shop", 902},
    // Registered like the others; the pause menu hides it and ignores its event.
    {"btn_igmback", kEventBack, "txt_back", 764},
};
} // namespace

namespace Menus
{

InGameMenuState::InGameMenuState() : MenuState("InGameMenuState")
{
    m_widgetIds.push_back(kInGameMenuWidget);
    m_widgetIds.push_back(kIgmButtonsSpWidget);
    for (const SPauseButton& b : kButtons)
        m_widgets.push_back(new FlashButton(b.clip, b.eventId, b.labelClip, b.labelId, false, false));
}

void InGameMenuState::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible("mc_objectivesbg", true, false);
    ui->SetVisible("btn_igmback", false, false);
    // Armory and score have no row in kButtons, so their clips are hidden in case another screen
    // left them showing.
    ui->SetVisible("btn_armory", false, false);
    ui->SetVisible("btn_score", false, false);
    ui->SetVisible("btn_maimmenu", true, false);

    char text[kMenuTextSize];
    // Looked up on each focus rather than once in the constructor, so the text follows the strings
    // in use at that moment.
    CopyWidgetString(text, sizeof(text), kMainMenuLabelId, false);
    ui->SetText("txt_mainmenu_IGM", text, false);
    ui->SetVisible("txt_mainmenu_IGM", true, false);
    CopyWidgetString(text, sizeof(text), kObjectiveTitleId, false);
    ui->SetText("txt_title_objective", text, false);
    ui->SetVisible("txt_title_objective", true, false);

    ShowObjective();

    FlashEventManager* events = ui->GetEvManager();
    events->SetHandler(this);
    events->SetMenuBehavior(FlashEventManager::BEHAVIOR_MENU);
}

// Tries two sources in order: the message id held by the level, then the campaign entry found
// through the level's file name. Each path ends by showing or hiding "txt_objective", so the text
// of an earlier visit cannot linger.
void InGameMenuState::ShowObjective()
{
    FlashManager* ui = FlashManager::GetInstance();
    CLevel* level = CLevel::GetLevel();
    char text[kMenuTextSize];
    // An id of -1 means that no objective is set, and a missing level is folded into the same
    // value. With no level the index below is -1 as well, so the info stays null and the text is
    // hidden.
    const int scriptObjective = level ? level->GetObjectiveMessageId() : -1;
    if (scriptObjective != -1)
    {
        // The script names its objective in the level's own pack; every other text of the screen
        // comes from the main pack.
        UI_UseLevelStrings(true);
        CopyWidgetString(text, sizeof(text), scriptObjective, true);
        // This has to be switched back before another text is looked up, or that text would be
        // read from the level's pack.
        UI_UseLevelStrings(false);
        ui->SetText("txt_objective", text, false);
        ui->SetVisible("txt_objective", true, false);
        return;
    }

    // The index is tested before the table is read, so a failed lookup with a negative index does
    // not reach GetLevelInfoSP.
    const int index = level ? LEVEL_GetLevelIndexSP(level->GetFileName().c_str()) : -1;
    const SLevelInfo* info = index >= 0 ? GetLevelInfoSP(index) : nullptr;
    if (!info)
    {
        // A level that the campaign table does not know has no objective to show.
        vitrel::os::Printer::logf(vitrel::ELL_INFORMATION, "Pause menu: level \"%s\" has no campaign entry",
                                  level ? level->GetFileName().c_str() : "");
        ui->SetVisible("txt_objective", false, false);
        return;
    }
    // A level in the table may still lack an objective: a negative id hides the text and, unlike
    // an unknown level, is not logged.
    if (info->objectiveId < 0)
    {
        ui->SetVisible("txt_objective", false, false);
        return;
    }
    CopyWidgetString(text, sizeof(text), info->objectiveId, true);
    ui->SetText("txt_objective", text, false);
    ui->SetVisible("txt_objective", true, false);
}

void InGameMenuState::Update()
{
    MenuState::Update();
    FlashManager::GetInstance()->SetVisible("btn_mainmenu", true, false);
}

void InGameMenuState::HandleEvent(const SEventInfo& event)
{
    // Events in other phases are dropped, so a press that passes through several phases runs its
    // case at phase 2 alone.
    if (event.m_phase != 2)
        return;
    FlashManager* ui = FlashManager::GetInstance();
    switch (event.m_eventId)
    {
    case kEventRestart:
        ui->PushMenu("IgmRestartMenu", false);
        PlayMenuSound("sfx_menu_confirm");
        break;
    case kEventOptions:
        ui->PushMenu("IgmOptions", false);
        PlayMenuSound("sfx_menu_confirm");
        break;
    case kEventMainMenu:
    // The device's back key does not resume the game; it asks the same quit question as the
    // main-menu button. The device's menu key is the one that resumes.
    case kEventDeviceBack:
        OpenConfirmation(ConfrimForActionMenuState::KIND_QUIT_TO_MAIN_MENU);
        PlayMenuSound("sfx_menu_confirm");
        break;
    case kEventShop:
        PlayMenuSound("sfx_menu_confirm");
        ui->PushMenu("IgmShopMenu", false);
        break;
    case kEventResume:
    case kEventDeviceMenu:
        // Saving here is what keeps the changes made in the option screens.
        if (IShopServices* saved = IShopServices::Get())
        {
            // The flag is set first, so it is already in place when the settings are saved. A
            // failed save is logged and does not keep the player in the menu, and without shop
            // services the game resumes with nothing saved.
            saved->SetResumeFlag();
            if (!saved->SaveSettings())
                vitrel::os::Printer::log("Pause menu: the settings could not be saved", vitrel::ELL_WARNING);
        }
        UI_PopGameState();
        break;
    default:
        break;
    }
}

void InGameMenuState::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* ui = FlashManager::GetInstance();
    // The panel's title and main-menu texts stay: the screen pushed over it decides what it covers.
    for (const char* clip : {"mc_objectivesbg", "btn_options", "btn_restart", "btn_shop", "btn_maimmenu_igm",
                             "btn_resume", "btn_igmback", "txt_objective"})
        ui->SetVisible(clip, false, false);
    FlashEventManager* events = ui->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

} // namespace Menus
