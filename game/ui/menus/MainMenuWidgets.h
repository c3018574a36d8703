/*
 * Ties the clips of the main-menu movie to C++ types, so that each menu widget number has a class
 * of its own. Most of the classes come from a macro and add nothing to MenuWidget but the clip
 * name they hand to its constructor, which looks the clip up and hides it. Two classes go through
 * FadeInOnceWidget instead, whose Show replaces the base version. The numbers exist only in the
 * comments and in the order of creation, so a class added or moved here must keep its place in the
 * manager's list, which screens index by number.
 */
#pragma once

#include "game/ui/menus/MenuWidget.h"

/// A menu widget that plays its "fade_in" animation on its first `Show` only; later calls show the
/// clip without it.
class FadeInOnceWidget : public MenuWidget
{
public:
    // Sets the inherited m_fadeInOnce flag, which Show clears after it has reached a live clip.
    explicit FadeInOnceWidget(const char* clipName);
    void Show() override;
};

/// Declares a menu widget class that only names its clip.
#define DECLARE_NAMED_MENU_WIDGET(ClassName, clipName)                                                       \
    class ClassName : public MenuWidget                                                                      \
    {                                                                                                        \
    public:                                                                                                  \
        ClassName() : MenuWidget(clipName) {}                                                                \
    }

// The widgets of the main-menu movie, by menu widget number.
DECLARE_NAMED_MENU_WIDGET(MainMenuIntroWidget, "widgetIntro"); // 0

/// Number 1: the main menu's own widget.
class MainMenuWidget : public FadeInOnceWidget
{
public:
    // The flag belongs to the object, so a newly created widget fades in once again.
    MainMenuWidget() : FadeInOnceWidget("widgetMM") {}
};

DECLARE_NAMED_MENU_WIDGET(OptionsWidget, "widgetOptions");                   // 2
DECLARE_NAMED_MENU_WIDGET(LevelsWidget, "widgetLevels");                     // 3
DECLARE_NAMED_MENU_WIDGET(MultiplayerWidget, "widgetMulti");                 // 4
DECLARE_NAMED_MENU_WIDGET(OnlineLoginWidget, "widgetLogin");                 // 5
DECLARE_NAMED_MENU_WIDGET(OnlineGameWidget, "widgetOnline");                 // 6
// Names the same clip as number 6. Each of the two objects keeps its own m_visible, so one can
// count as hidden while the other shows the clip.
DECLARE_NAMED_MENU_WIDGET(OnlineConnectWidget, "widgetOnline");              // 7
DECLARE_NAMED_MENU_WIDGET(LocalGameWidget, "widgetLocal");                   // 8
DECLARE_NAMED_MENU_WIDGET(CreateGameWidget, "widgetCreate");                 // 9
DECLARE_NAMED_MENU_WIDGET(JoinGameWidget, "widgetJoin");                     // 10
DECLARE_NAMED_MENU_WIDGET(LeaderBoardWidget, "widgetLeaderboard");           // 11
DECLARE_NAMED_MENU_WIDGET(MainMenuFlashScreenWidget, "widgetSplash");        // 12
DECLARE_NAMED_MENU_WIDGET(MpCreateGameAdvancedWidget, "widgetCustomgame");   // 13
DECLARE_NAMED_MENU_WIDGET(MpOnlineAdvancedWidget, "widgetCustomgameOnline"); // 14
DECLARE_NAMED_MENU_WIDGET(MainMenuControlsWidget, "widgetControls");         // 15
DECLARE_NAMED_MENU_WIDGET(MainMenuSoundsWidget, "widgetSounds");             // 16
DECLARE_NAMED_MENU_WIDGET(MpOnlineJoin, "widgetOnlinematches");              // 17
DECLARE_NAMED_MENU_WIDGET(MpOnlineJoinFrWidget, "widgetInvite");             // 18
DECLARE_NAMED_MENU_WIDGET(LanguageSelectWidget, "widgetLanguages");          // 19
DECLARE_NAMED_MENU_WIDGET(MainMenuAdvancedWidget, "widgetAdvanced");         // 20
DECLARE_NAMED_MENU_WIDGET(MainMenuConfirmWidget, "widgetMessage");           // 21
DECLARE_NAMED_MENU_WIDGET(CreditsWidget, "widgetCredits");                   // 22
DECLARE_NAMED_MENU_WIDGET(ConnectingToServerWidget, "widgetConnecting");     // 23
// Shares its clip name with number 17, again with a separate visible flag for each object.
DECLARE_NAMED_MENU_WIDGET(ServerListWidget, "widgetOnlinematches");          // 24
DECLARE_NAMED_MENU_WIDGET(LoggingInWidget, "widgetLoggingin");               // 25
DECLARE_NAMED_MENU_WIDGET(InfoWidget, "widgetInfo");                         // 26
DECLARE_NAMED_MENU_WIDGET(SelectDifficultyWidget, "widgetDifficulty");       // 27
// Shares the clip name "widgetLoggingin" with number 25.
DECLARE_NAMED_MENU_WIDGET(JoinBTWidget, "widgetLoggingin");                  // 28
DECLARE_NAMED_MENU_WIDGET(ChangeNickWidget, "widgetChangeNick");             // 29
DECLARE_NAMED_MENU_WIDGET(MainMenuIntroFirstStartWidget, "widgetIntro2");    // 30

/// Number 31: the main menu's widget on the first start.
class MainMenuFirstStartWidget : public FadeInOnceWidget
{
public:
    // Uses another clip and another flag than number 1, so showing one of them does not use up the
    // fade-in of the other.
    MainMenuFirstStartWidget() : FadeInOnceWidget("widgetMMfirst") {}
};

DECLARE_NAMED_MENU_WIDGET(MainMenuHelp, "widgetHelp"); // 32
