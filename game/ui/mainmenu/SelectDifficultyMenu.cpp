/*
 * Lets the player pick a difficulty and turns the choice into a fresh campaign. Focus shows the
 * widget, its title and the hardcore button if unlocked, then routes events here; losing focus
 * undoes the registration. A released difficulty button closes the screen and passes its event id,
 * reduced to an index, to the start routine. That routine checks that the first level can be
 * played before it changes the saved difficulty or deletes the checkpoint.
 */
#include "game/ui/mainmenu/SelectDifficultyMenu.h"

#include "engine/os/Printer.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/IShopServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

namespace Menus
{

namespace
{

const int kDifficultyWidget = 27;

// The four difficulty ids must stay consecutive and in rising order, because HandleEvent subtracts
// EVENT_EASY to get the difficulty.
enum EDifficultyEvent
{
    EVENT_BACK = 227,
    EVENT_EASY = 230,
    EVENT_MEDIUM = 231,
    EVENT_HARD = 232,
    EVENT_HARDCORE = 233,
    EVENT_DEVICE_BACK = 442
};

} // namespace

SelectDifficultyMenu::SelectDifficultyMenu()
    : MenuState("SelectDifficultyMenu"), m_title("btn_difficulty_title", false),
      m_titleText("txt_difficulty_title", false)
{
    m_widgetIds.push_back(kDifficultyWidget);
    m_widgets.push_back(new FlashButton("btn_easy", EVENT_EASY, "txt_easy", 1057, false, false));
    m_widgets.push_back(new FlashButton("btn_medium", EVENT_MEDIUM, "txt_medium", 1058, false, false));
    m_widgets.push_back(new FlashButton("btn_hard", EVENT_HARD, "txt_hard", 1059, false, false));
    // The same object is also in m_widgets; this extra pointer only lets GotFocus change its
    // visibility.
    m_hardcore = new FlashButton("btn_hardcore", EVENT_HARDCORE, "txt_hardcore", 1260, false, false);
    m_widgets.push_back(m_hardcore);
    m_widgets.push_back(new FlashButton("btn_back", EVENT_BACK, "txt_back", 86, false, false));
}

void SelectDifficultyMenu::GotFocus()
{
    MenuState::GotFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetDifficulty", true, false);
    // Read on every focus, so an unlock gained since the last visit shows up without rebuilding
    // the screen.
    m_hardcore->SetVisible(SavedState().IsHardcoreUnlocked());
    m_title.SetVisible(true);
    char text[kMenuTextSize];
    CopyWidgetString(text, sizeof text, 1055, true);
    m_titleText.SetText(text, false);
    m_titleText.SetVisible(true);
    manager->GetEvManager()->SetHandler(this);
}

void SelectDifficultyMenu::LostFocus()
{
    MenuState::LostFocus();
    FlashManager* manager = FlashManager::GetInstance();
    manager->SetVisible("widgetDifficulty", false, false);
    FlashEventManager* events = manager->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
}

void SelectDifficultyMenu::HandleEvent(const SEventInfo& event)
{
    // Phase 2 is the release; presses (0) and moves (1) are ignored, so a choice is made when the
    // finger lifts.
    if (event.m_phase != 2)
        return;
    switch (event.m_eventId)
    {
    case EVENT_BACK:
    case EVENT_DEVICE_BACK:
        PlayMenuSound("sfx_menu_back");
        FlashManager::GetInstance()->PopMenu();
        break;
    case EVENT_EASY:
    case EVENT_MEDIUM:
    case EVENT_HARD:
    case EVENT_HARDCORE:
        PlayMenuSound("sfx_menu_confirm_level");
        FlashManager::GetInstance()->PopMenu();
        // Medium gives 231 - 230 = 1 and hardcore 233 - 230 = 3.
        StartNewGame(event.m_eventId - EVENT_EASY);
        break;
    default:
        break;
    }
}

void SelectDifficultyMenu::StartNewGame(int difficulty)
{
    IShopServices& saved = SavedState();
    FlashManager* manager = FlashManager::GetInstance();
    if (!saved.IsLevelUnlocked(0))
    {
        manager->PopMenu();
        return;
    }
    // Looked up before anything is changed: when it is null, the saved difficulty and the
    // checkpoint are left as they were.
    const SLevelInfo* first = GetLevelInfoSP(0);
    if (!first)
    {
        vitrel::os::Printer::log("SelectDifficultyMenu: no first campaign level; no new game",
                                 vitrel::ELL_ERROR);
        return;
    }
    // Set before the level starts, since starting it writes the saved progress.
    saved.SetDifficulty(difficulty);
    // Drops the widgets and the handler while this object still exists; the event manager must not
    // keep a pointer to a screen that the loading may destroy.
    LostFocus();
    LEVEL_DeleteSaveGame();
    // The saved progress restarts at level 0, zone group 0 (written), the achievements start
    // tracking the level, the best armour goes on, and the level's loading replaces the menus and
    // game states. This screen may be gone afterwards.
    LEVEL_StartSinglePlayerLevel(0, first->fileName);
}

} // namespace Menus
