// FlashManager: the menu widgets and menu states of each movie, and the queries on the current
// state.

#include "game/ui/menus/FlashManager.h"

#include "engine/os/Printer.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/ingame/IgmControlsMenu.h"
#include "game/ui/ingame/IgmCustomizeControlssMenu.h"
#include "game/ui/ingame/IgmHelp.h"
#include "game/ui/ingame/IgmOptionsAdvanced.h"
#include "game/ui/ingame/IgmOptionsSound.h"
#include "game/ui/ingame/IgmRestartMenu.h"
#include "game/ui/ingame/InGameMenuState.h"
#include "game/ui/ingame/MpInGameMenu.h"
#include "game/ui/ingame/OptionsMenu.h"
#include "game/ui/mainmenu/LanguageSelectMenu.h"
#include "game/ui/mainmenu/LevelsState.h"
#include "game/ui/mainmenu/MainMenuAdvanced.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/mainmenu/MainMenuControls.h"
#include "game/ui/mainmenu/MainMenuCredits.h"
#include "game/ui/mainmenu/MainMenuFirstTimeIntroState.h"
#include "game/ui/mainmenu/MainMenuFirstTimeState.h"
#include "game/ui/mainmenu/MainMenuFlashScreen.h"
#include "game/ui/mainmenu/MainMenuHelpScrn.h"
#include "game/ui/mainmenu/MainMenuInfo.h"
#include "game/ui/mainmenu/MainMenuIntroState.h"
#include "game/ui/mainmenu/MainMenuSounds.h"
#include "game/ui/mainmenu/MainMenuState.h"
#include "game/ui/mainmenu/OptionsState.h"
#include "game/ui/mainmenu/SelectDifficultyMenu.h"
#include "game/ui/menus/FlashManagerWidgets.h"
#include "game/ui/menus/MenuStateMakers.h"
#include "game/ui/menus/MyMenuFX.h"

// Fills the menus of a movie from fixed tables and tears them down again, with m_internalState
// choosing between the main-menu movie (0) and the in-game movie (1). Widgets are kept by number,
// so their table order matters, while states are made by name and registered with m_menuFX.
// FlashManager owns both through m_widgets and m_states and deletes them in the destroy methods.
// m_internalState must therefore still name the old movie when its states are destroyed. The
// lookups at the end find a state by its registered name and cast it to its class, which ties each
// name to the class made for it in the tables.
MyMenuFX::~MyMenuFX() = default;

namespace
{

using WidgetMaker = MenuWidget* (*)();

// Gives each widget class a plain function of the same type, so that a table can hold them side by
// side. The object comes from new and is deleted by DestroyWidgets through its MenuWidget base.
template <class T>
MenuWidget* makeWidget()
{
    return new T();
}

/// The widgets of the main-menu movie in number order.
const WidgetMaker kMainMenuWidgets[] = {
    &makeWidget<MainMenuIntroWidget>,
    &makeWidget<MainMenuWidget>,
    &makeWidget<OptionsWidget>,
    &makeWidget<LevelsWidget>,
    &makeWidget<MultiplayerWidget>,
    &makeWidget<OnlineLoginWidget>,
    &makeWidget<OnlineGameWidget>,
    &makeWidget<OnlineConnectWidget>,
    &makeWidget<LocalGameWidget>,
    &makeWidget<CreateGameWidget>,
    &makeWidget<JoinGameWidget>,
    &makeWidget<LeaderBoardWidget>,
    &makeWidget<MainMenuFlashScreenWidget>,
    &makeWidget<MpCreateGameAdvancedWidget>,
    &makeWidget<MpOnlineAdvancedWidget>,
    &makeWidget<MainMenuControlsWidget>,
    &makeWidget<MainMenuSoundsWidget>,
    &makeWidget<MpOnlineJoin>,
    &makeWidget<MpOnlineJoinFrWidget>,
    &makeWidget<LanguageSelectWidget>,
    &makeWidget<MainMenuAdvancedWidget>,
    &makeWidget<MainMenuConfirmWidget>,
    &makeWidget<CreditsWidget>,
    &makeWidget<ConnectingToServerWidget>,
    &makeWidget<ServerListWidget>,
    &makeWidget<LoggingInWidget>,
    &makeWidget<InfoWidget>,
    &makeWidget<SelectDifficultyWidget>,
    &makeWidget<JoinBTWidget>,
    &makeWidget<ChangeNickWidget>,
    &makeWidget<MainMenuIntroFirstStartWidget>,
    &makeWidget<MainMenuFirstStartWidget>,
    &makeWidget<MainMenuHelp>,
};

/// The widgets of the in-game movie in number order; null leaves the number unassigned.
const WidgetMaker kInGameWidgets[] = {
    &makeWidget<HudWidget>,
    &makeWidget<InGameMenuWidget>,
    &makeWidget<ConfrimForActionMenuWidget>,
    &makeWidget<IgmOptionsWidget>,
    &makeWidget<IgmRestartWidget>,
    nullptr,
    nullptr,
    &makeWidget<MpIgmWidget>,
    &makeWidget<IgmControlsWidget>,
    &makeWidget<IgmCustomizeControlsWidget>,
    &makeWidget<IgmOptionsSoundWidget>,
    &makeWidget<IgmOptionsAdvancedWidget>,
    &makeWidget<IgmShopMenu>,
    &makeWidget<IgmShopInfo>,
    &makeWidget<IgmShopProtection>,
    &makeWidget<IgmShopSpecials>,
    &makeWidget<IgmAmmonition>,
    &makeWidget<IgmWeaponSelect>,
    &makeWidget<OnlineInviteFriendsWidget>,
    &makeWidget<IgmButtonsSp>,
    &makeWidget<IgmButtonsMp>,
    nullptr,
    &makeWidget<IgmUnlockWidget>,
    &makeWidget<IgmUnlockPistolsWidget>,
    &makeWidget<IgmUnlockShotgunsWidget>,
    &makeWidget<IgmUnlockSmgsWidget>,
    &makeWidget<IgmUnlockAssaultWidget>,
    &makeWidget<IgmUnlockSkillsWidget>,
    &makeWidget<IgmShopAmmoWidget>,
    &makeWidget<IgmShopExplosiveAmmunitionWidget>,
    &makeWidget<IgmSummaryScreenWidget>,
    &makeWidget<IgmHelpWidget>,
    &makeWidget<IgmShopExtendedMagazineWidget>,
};

/// One menu state of a movie: its registered name and, for the classes of this library, its
/// maker; the others come from the makers their own libraries register by name.
struct SStateEntry
{
    // Serves as the key for UI_MakeMenuState when there is no maker, and it appears in the log
    // when no state could be made.
    const char* name;
    // Null sends CreateStates to UI_MakeMenuState with the name, so the library that registers
    // that maker must have done so before the states are created.
    MenuState* (*make)();
};

// Does for states what makeWidget does for widgets; DestroyStates deletes the result.
template <class T>
MenuState* makeState()
{
    return new T();
}

// A name may stand in more than one row, as "JoinGameMenu" and "OnlineServerList" do, and each row
// asks for a state of its own. The order here is the order of creation and of registration.
const SStateEntry kMainMenuStates[] = {
    {"MMIntro", &makeState<Menus::MainMenuIntroState>},
    {"MainMenu", &makeState<Menus::MainMenuState>},
    {"OptionsMenu", &makeState<Menus::OptionsState>},
    {"LevelsMenu", &makeState<Menus::LevelsState>},
    {"MultiplayerMenu", nullptr},
    {"OnlineLogin", nullptr},
    {"OnlineGameMenu", nullptr},
    {"OnlineServerList", nullptr},
    {"LocalGameMenu", nullptr},
    {"CreateGameMenu", nullptr},
    {"JoinGameMenu", nullptr},
    {"JoinGameMenuBT", nullptr},
    {"LeaderBoardMenu", nullptr},
    {"MainMenuFlashScreen", &makeState<Menus::MainMenuFlashScreen>},
    {"MpCreateGameAdvanced", nullptr},
    {"OnlineAdvancedMenu", nullptr},
    {"MainMenuControls", &makeState<Menus::MainMenuControls>},
    {"MainMenuSounds", &makeState<Menus::MainMenuSounds>},
    {"JoinGameMenu", nullptr},
    {"OnlineJoinFriendsMenu", nullptr},
    {"LanguageSelectMenu", &makeState<Menus::LanguageSelectMenu>},
    {"MainMenuAdvanced", &makeState<Menus::MainMenuAdvanced>},
    {"MainMenuConfirm", &makeState<Menus::MainMenuConfirm>},
    {"MainMenuCredits", &makeState<Menus::MainMenuCredits>},
    {"OnlineConnectToServer", nullptr},
    {"OnlineServerList", nullptr},
    {"OnlineLoggingInScrn", nullptr},
    {"MainMenuInfo", &makeState<Menus::MainMenuInfo>},
    {"SelectDifficultyMenu", &makeState<Menus::SelectDifficultyMenu>},
    {"MpChangeNick", nullptr},
    {"MMIntroFirstTime", &makeState<Menus::MainMenuFirstTimeIntroState>},
    {"MainMenuFirstTime", &makeState<Menus::MainMenuFirstTimeState>},
    {"MainMenuHelpScrn", &makeState<Menus::MainMenuHelpScrn>},
};

// The name need not match the class: "IgmOptions" makes an OptionsMenu, and
// "IgmCustomizeControlsMenu" makes an IgmCustomizeControlssMenu. GetHud, ConfrimForActionMenu and
// GetCustomizeControls look up their states by the spelling used here and cast without a check, so
// a name or its class must be changed in both places.
const SStateEntry kInGameStates[] = {
    {"Hud", &makeState<Menus::HudState>},
    {"InGameMenuState", &makeState<Menus::InGameMenuState>},
    {"ConfrimForActionMenuState", &makeState<Menus::ConfrimForActionMenuState>},
    {"IgmOptions", &makeState<Menus::OptionsMenu>},
    {"IgmRestartMenu", &makeState<Menus::IgmRestartMenu>},
    {"MpInGameMenu", &makeState<Menus::MpInGameMenu>},
    {"IgmControlsMenu", &makeState<Menus::IgmControlsMenu>},
    {"IgmCustomizeControlsMenu", &makeState<Menus::IgmCustomizeControlssMenu>},
    {"IgmOptionsSound", &makeState<Menus::IgmOptionsSound>},
    {"IgmAdvancedMenu", &makeState<Menus::IgmOptionsAdvanced>},
    {"IgmShopMenu", nullptr},
    {"IgmShopProtection", nullptr},
    {"IgmShopSpecial", nullptr},
    {"IgmShopAmunitionMenu", nullptr},
    {"IGMWeaponSelectMenu", nullptr},
    {"OnlineInviteFriendsMenu", nullptr},
    {"IgmShopUnlocksMenu", nullptr},
    {"IgmUnlockPistolsMenu", nullptr},
    {"IgmUnlockShotgunsMenu", nullptr},
    {"IgmUnlockSmgsMenu", nullptr},
    {"IgmUnlockAssaultRiflesMenu", nullptr},
    {"IgmUnlockSkillsMenu", nullptr},
    {"IgmShopAmmoMenu", nullptr},
    {"IgmShopExplosiveAmunitionMenu", nullptr},
    {"IgmSummaryScreen", nullptr},
    {"IgmHelp", &makeState<Menus::IgmHelp>},
    {"IgmShopExtendedMagsMenu", nullptr},
};

} // namespace

// A widget's number is its index in m_widgets. The widgets are appended, so the list must be empty
// beforehand, which DestroyWidgets sees to. Any other value of m_internalState creates nothing.
void FlashManager::CreateWidgets()
{
    if (m_internalState == 0)
        for (WidgetMaker make : kMainMenuWidgets)
            m_widgets.push_back(make());
    else if (m_internalState == 1)
        for (WidgetMaker make : kInGameWidgets)
            m_widgets.push_back(make ? make() : nullptr);
}

// Makes the states of the current movie and then registers the new ones under the movie's clip.
// For any other value of m_internalState both table pointers stay null, the loop does not run and
// nothing is registered.
void FlashManager::CreateStates()
{
    const SStateEntry* begin = nullptr;
    const SStateEntry* end = nullptr;
    const char* clip = nullptr;
    if (m_internalState == 0)
    {
        begin = std::begin(kMainMenuStates);
        end = std::end(kMainMenuStates);
        clip = "mc_logo";
    }
    else if (m_internalState == 1)
    {
        begin = std::begin(kInGameStates);
        end = std::end(kInGameStates);
        clip = "HUD_dummy";
    }
    // Marks where the new states begin, so that states already in the list are not registered a
    // second time.
    const std::size_t first = m_states.size();
    for (const SStateEntry* entry = begin; entry != end; ++entry)
    {
        // A maker in the table takes precedence; the name is passed to UI_MakeMenuState only for
        // rows without one.
        MenuState* state = entry->make ? entry->make() : UI_MakeMenuState(entry->name);
        if (!state)
        {
            vitrel::os::Printer::logf(
                vitrel::ELL_ERROR, "FlashManager: no maker for the menu state \"%s\"; left out", entry->name);
            // Unlike a missing widget, a missing state leaves no gap in the list, so an index into
            // m_states need not match the table row. States are to be found by name.
            continue;
        }
        m_states.push_back(state);
    }
    // Without a movie the states are still made and owned, but this call registers none of them.
    if (!m_menuFX)
        return;
    // All new states share one clip, "mc_logo" in the main menu or "HUD_dummy" in the game.
    for (std::size_t i = first; i < m_states.size(); ++i)
        m_menuFX->RegisterState(m_states[i], clip);
}

void FlashManager::DestroyWidgets()
{
    // Empty numbers hold null, and delete on null does nothing, so no test is needed.
    for (MenuWidget* widget : m_widgets)
        delete widget;
    // Besides removing the dangling pointers, this makes the next CreateWidgets start again at
    // number 0.
    m_widgets.clear();
}

// Must run while m_internalState still has the value of the movie being closed. If it were changed
// first, the button list would keep pointers to buttons that are deleted with their states.
void FlashManager::DestroyStates()
{
    // The filed HUD buttons belong to the in-game states: their pointers go with them.
    if (m_internalState == 1)
        m_setList.clear();
    for (MenuState* state : m_states)
        delete state;
    // Emptied at once so that nothing can reach a deleted state through the list, and a second
    // call finds nothing to delete.
    m_states.clear();
}

// Null when there is no movie or no state named "Hud", as in the main menu, whose table has none.
// SetBtnMirrorPositions and SetJoystickPosition then return without moving anything.
Menus::HudState* FlashManager::GetHud()
{
    MenuFX::State* hud = m_menuFX ? m_menuFX->GetState("Hud") : nullptr;
    // The cast goes down in two steps, from the library's state to MenuState and then to HudState.
    // Neither is checked at run time, so the name "Hud" must stay bound to HudState in the in-game
    // table.
    return hud ? static_cast<Menus::HudState*>(static_cast<MenuState*>(hud)) : nullptr;
}

// A null answer passes through the cast as null, so callers must test the result. The same holds
// for the two lookups below.
Menus::ConfrimForActionMenuState* FlashManager::ConfrimForActionMenu()
{
    return static_cast<Menus::ConfrimForActionMenuState*>(CurrentStateNamed("ConfrimForActionMenuState"));
}

// The counterpart in the main-menu movie; its class is a different one, so the two results cannot
// stand in for each other.
Menus::MainMenuConfirm* FlashManager::ConfirmForActionMainMenu()
{
    return static_cast<Menus::MainMenuConfirm*>(CurrentStateNamed("MainMenuConfirm"));
}

Menus::IgmCustomizeControlssMenu* FlashManager::GetCustomizeControls()
{
    // The name is spelled with one "s" before "Menu" and the class with two; the string has to
    // match the table row, not the class.
    return static_cast<Menus::IgmCustomizeControlssMenu*>(CurrentStateNamed("IgmCustomizeControlsMenu"));
}
