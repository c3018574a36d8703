/*
 * Connects the names of the multiplayer screens to functions that create them.
 * MP_RegisterMenuStates hands each name and its maker to the menu system, and a screen object is
 * built only when its maker is called. Code such as LocalGameMenu then opens a screen by its name
 * alone, without including its class. A further screen needs its header, a maker and a
 * registration here.
 */
#include "game/mp/screens/MpMenuStates.h"

#include "game/mp/screens/CreateGameMenu.h"
#include "game/mp/screens/JoinGameMenu.h"
#include "game/mp/screens/JoinGameMenuBT.h"
#include "game/mp/screens/LeaderBoardMenu.h"
#include "game/mp/screens/LocalGameMenu.h"
#include "game/mp/screens/MpChangeNick.h"
#include "game/mp/screens/MpCreateAdvancedMenu.h"
#include "game/mp/screens/MultiplayerMenu.h"
#include "game/mp/screens/OnlineAdvancedMenu.h"
#include "game/mp/screens/OnlineConnectToServer.h"
#include "game/mp/screens/OnlineGameMenu.h"
#include "game/mp/screens/OnlineInviteFriendsMenu.h"
#include "game/mp/screens/OnlineJoinFriendsMenu.h"
#include "game/mp/screens/OnlineLoggingInScrn.h"
#include "game/mp/screens/OnlineLogin.h"
#include "game/mp/screens/OnlineServerList.h"
#include "game/mp/screens/SummaryScreen.h"
#include "game/ui/menus/MenuStateMakers.h"

namespace
{
// The makers share one signature without arguments, so their addresses can be registered alike.
// Each call returns a new object and keeps no pointer to it, so the caller has to take charge of
// it.
MenuState* MakeMultiplayerMenu()
{
    return new Menus::MultiplayerMenu();
}

MenuState* MakeOnlineLogin()
{
    return new Menus::OnlineLogin();
}

MenuState* MakeOnlineGameMenu()
{
    return new Menus::OnlineGameMenu();
}

MenuState* MakeOnlineServerList()
{
    return new Menus::OnlineServerList();
}

MenuState* MakeLocalGameMenu()
{
    return new Menus::LocalGameMenu();
}

MenuState* MakeCreateGameMenu()
{
    return new Menus::CreateGameMenu();
}

MenuState* MakeJoinGameMenu()
{
    return new Menus::JoinGameMenu();
}

MenuState* MakeJoinGameMenuBT()
{
    return new Menus::JoinGameMenuBT();
}

MenuState* MakeLeaderBoardMenu()
{
    return new Menus::LeaderBoardMenu();
}

MenuState* MakeMpCreateAdvancedMenu()
{
    return new Menus::MpCreateAdvancedMenu();
}

MenuState* MakeOnlineAdvancedMenu()
{
    return new Menus::OnlineAdvancedMenu();
}

MenuState* MakeOnlineJoinFriendsMenu()
{
    return new Menus::OnlineJoinFriendsMenu();
}

MenuState* MakeOnlineConnectToServer()
{
    return new Menus::OnlineConnectToServer();
}

MenuState* MakeOnlineLoggingInScrn()
{
    return new Menus::OnlineLoggingInScrn();
}

MenuState* MakeMpChangeNick()
{
    return new Menus::MpChangeNick();
}

MenuState* MakeOnlineInviteFriendsMenu()
{
    return new Menus::OnlineInviteFriendsMenu();
}

MenuState* MakeSummaryScreen()
{
    return new Menus::SummaryScreen();
}
} // namespace

// Has to run before any of these names is pushed, since the names are tied to their makers here.
void MP_RegisterMenuStates()
{
    UI_RegisterMenuStateMaker("MultiplayerMenu", &MakeMultiplayerMenu);
    UI_RegisterMenuStateMaker("OnlineLogin", &MakeOnlineLogin);
    UI_RegisterMenuStateMaker("OnlineGameMenu", &MakeOnlineGameMenu);
    UI_RegisterMenuStateMaker("OnlineServerList", &MakeOnlineServerList);
    // The strings must match those given to PushMenu exactly; a misspelt one still compiles.
    UI_RegisterMenuStateMaker("LocalGameMenu", &MakeLocalGameMenu);
    UI_RegisterMenuStateMaker("CreateGameMenu", &MakeCreateGameMenu);
    // Both join screens are registered, because LocalGameMenu picks one by the match's transport
    // only when the player taps join.
    UI_RegisterMenuStateMaker("JoinGameMenu", &MakeJoinGameMenu);
    UI_RegisterMenuStateMaker("JoinGameMenuBT", &MakeJoinGameMenuBT);
    UI_RegisterMenuStateMaker("LeaderBoardMenu", &MakeLeaderBoardMenu);
    // The name differs from the class name here: it is the one the MpCreateAdvancedMenu
    // constructor passes to MenuState.
    UI_RegisterMenuStateMaker("MpCreateGameAdvanced", &MakeMpCreateAdvancedMenu);
    UI_RegisterMenuStateMaker("OnlineAdvancedMenu", &MakeOnlineAdvancedMenu);
    UI_RegisterMenuStateMaker("OnlineJoinFriendsMenu", &MakeOnlineJoinFriendsMenu);
    UI_RegisterMenuStateMaker("OnlineConnectToServer", &MakeOnlineConnectToServer);
    UI_RegisterMenuStateMaker("OnlineLoggingInScrn", &MakeOnlineLoggingInScrn);
    UI_RegisterMenuStateMaker("MpChangeNick", &MakeMpChangeNick);
    UI_RegisterMenuStateMaker("OnlineInviteFriendsMenu", &MakeOnlineInviteFriendsMenu);
    // This name too differs from its class, so a search for SummaryScreen alone can miss code that
    // opens the screen by name.
    UI_RegisterMenuStateMaker("IgmSummaryScreen", &MakeSummaryScreen);
}
