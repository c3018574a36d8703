/*
 * Checks how the Flash manager fills and empties its widget and menu-state registries as
 * SetInternalState moves it between the in-game movie (1), the main-menu movie (0) and no movie
 * (2). A test first writes movies into the fixture's folder, since entering a state loads them
 * from there, and then inspects the manager. Recording states write their construction, creation
 * and deletion to a shared journal, and their destructors add a snapshot of the manager to a
 * second list. Comparing both with the two name tables below proves the order of work as well as
 * the final counts.
 */
#include "tests/game/ui/menus/FlashManagerTestSupport.h"

#include "game/ui/hud/HudState.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/ingame/IgmCustomizeControlssMenu.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/MenuWidget.h"
#include "tests/engine/video/LogCapture.h"

#include <algorithm>
#include <cstring>

namespace manager_test
{
namespace
{

// Gives the name of the clip a widget drives. A null widget or one without a clip gives an empty
// string, so an EXPECT_EQ on the name fails with a readable message and the test does not crash.
std::string clipName(MenuWidget* widget)
{
    return widget && widget->GetCharacter() ? widget->GetCharacter()->get_name().c_str() : "";
}

// Expected main-menu states in registration order. Two names are in it twice, counting from 0:
// OnlineServerList at 7 and 25, JoinGameMenu at 10 and 18. The repeats are deliberate: they count
// towards the 33 registered states, while a lookup by name reaches only the first of each pair.
const char* const kMainMenuStateNames[33] = {"MMIntro",
                                             "MainMenu",
                                             "OptionsMenu",
                                             "LevelsMenu",
                                             "MultiplayerMenu",
                                             "OnlineLogin",
                                             "OnlineGameMenu",
                                             "OnlineServerList",
                                             "LocalGameMenu",
                                             "CreateGameMenu",
                                             "JoinGameMenu",
                                             "JoinGameMenuBT",
                                             "LeaderBoardMenu",
                                             "MainMenuFlashScreen",
                                             "MpCreateGameAdvanced",
                                             "OnlineAdvancedMenu",
                                             "MainMenuControls",
                                             "MainMenuSounds",
                                             "JoinGameMenu",
                                             "OnlineJoinFriendsMenu",
                                             "LanguageSelectMenu",
                                             "MainMenuAdvanced",
                                             "MainMenuConfirm",
                                             "MainMenuCredits",
                                             "OnlineConnectToServer",
                                             "OnlineServerList",
                                             "OnlineLoggingInScrn",
                                             "MainMenuInfo",
                                             "SelectDifficultyMenu",
                                             "MpChangeNick",
                                             "MMIntroFirstTime",
                                             "MainMenuFirstTime",
                                             "MainMenuHelpScrn"};

// Expected in-game states in registration order, without repeats. Sixteen of the 27 come through
// makers and so leave journal lines; the other eleven, such as Hud and IgmOptions, can be checked
// only through the manager.
const char* const kInGameStateNames[27] = {"Hud",
                                           "InGameMenuState",
                                           "ConfrimForActionMenuState",
                                           "IgmOptions",
                                           "IgmRestartMenu",
                                           "MpInGameMenu",
                                           "IgmControlsMenu",
                                           "IgmCustomizeControlsMenu",
                                           "IgmOptionsSound",
                                           "IgmAdvancedMenu",
                                           "IgmShopMenu",
                                           "IgmShopProtection",
                                           "IgmShopSpecial",
                                           "IgmShopAmunitionMenu",
                                           "IGMWeaponSelectMenu",
                                           "OnlineInviteFriendsMenu",
                                           "IgmShopUnlocksMenu",
                                           "IgmUnlockPistolsMenu",
                                           "IgmUnlockShotgunsMenu",
                                           "IgmUnlockSmgsMenu",
                                           "IgmUnlockAssaultRiflesMenu",
                                           "IgmUnlockSkillsMenu",
                                           "IgmShopAmmoMenu",
                                           "IgmShopExplosiveAmunitionMenu",
                                           "IgmSummaryScreen",
                                           "IgmHelp",
                                           "IgmShopExtendedMagsMenu"};

/// The journal's entries that begin with `prefix`, without it.
std::vector<std::string> entries(const std::string& prefix)
{
    // Keeps journal order, so a caller can compare the result with a table to check sequence as
    // well as content. With the prefix "new ", the line "new IgmShopMenu" gives "IgmShopMenu"; the
    // trailing space in the prefix keeps the name clean.
    std::vector<std::string> out;
    for (const std::string& line : journal())
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

/// The names of `table` that come through makers, in table order.
template <std::size_t N>
std::vector<std::string> makerNamesOf(const char* const (&table)[N])
{
    // The outer loop runs over the table, so the result follows the table's order and not that of
    // makerStateNames(). A name repeated in the table is repeated in the result: the main-menu
    // table gives 17 entries from 15 different maker names, the in-game table 16.
    std::vector<std::string> out;
    for (const char* name : table)
        for (const char* maker : makerStateNames())
            if (std::strcmp(name, maker) == 0)
                out.push_back(name);
    return out;
}

// Adds nothing to ManagerFixture; it gives these tests a suite name of their own.
class FlashManagerRegistryTest : public ManagerFixture
{
};

TEST_F(FlashManagerRegistryTest, TheInGameMovieHasItsThirtyThreeNumbersAndTwentySevenStatesOnHudDummy)
{
    SaveBothMovies();
    // The movie must already be saved, because entering the state loads it and looks up the
    // widgets' clips at once.
    manager->SetInternalState(1);
    ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);

    EXPECT_EQ(manager->GetWidgetsCount(), 33);
    // Both ends of the range: -1 and 33 lie just outside the valid numbers 0 to 32 and must answer
    // null.
    EXPECT_EQ(manager->GetWidget(-1), nullptr);
    EXPECT_EQ(manager->GetWidget(33), nullptr);
    // These numbers lie inside the range but have no widget in the in-game movie, so the count of
    // 33 includes empty places and callers have to expect null.
    for (int unassigned : {5, 6, 21})
        EXPECT_EQ(manager->GetWidget(unassigned), nullptr) << unassigned;
    EXPECT_EQ(clipName(manager->GetWidget(0)), "widgetHUD");
    EXPECT_EQ(clipName(manager->GetWidget(29)), "widetExplosiveammunition");
    EXPECT_EQ(clipName(manager->GetWidget(32)), "widgetExtendetmags");

    EXPECT_EQ(manager->GetMenuFX()->GetRegisteredCount(), 27);
    for (const char* name : kInGameStateNames)
    {
        MenuState* state = State(name);
        ASSERT_NE(state, nullptr) << name;
        ASSERT_NE(state->GetClip(), nullptr) << name;
        EXPECT_STREQ(state->GetClip()->get_name().c_str(), "HUD_dummy") << name;
    }
    EXPECT_EQ(manager->GetHud(), static_cast<Menus::HudState*>(State("Hud")));
    // Every state is created before the first is registered, and registration keeps table order.
    int lastNew = -1;
    // Starts one past the last index so that std::min can lower it to the first "create " line. In
    // a passing run sixteen "new " lines fill 0 to 15 and sixteen "create " lines follow, giving
    // lastNew 15 and firstCreate 16. Without a "create " line the check below would still pass;
    // the comparison with makerNamesOf after it catches that case.
    int firstCreate = static_cast<int>(journal().size());
    for (int i = 0; i < static_cast<int>(journal().size()); ++i)
    {
        // rfind with start position 0 can match only at the beginning of the line, which makes it
        // a prefix test.
        if (journal()[i].rfind("new ", 0) == 0)
            lastNew = i;
        else if (journal()[i].rfind("create ", 0) == 0)
            firstCreate = std::min(firstCreate, i);
    }
    EXPECT_LT(lastNew, firstCreate);
    // Only maker-made states write to the journal, so the expected list is the table cut down to
    // those names.
    EXPECT_EQ(entries("create "), makerNamesOf(kInGameStateNames));
    // Every widget clip starts hidden.
    for (int number = 0; number < manager->GetWidgetsCount(); ++number)
    {
        MenuWidget* widget = manager->GetWidget(number);
        // The null test comes first because the unassigned numbers 5, 6 and 21 are part of this
        // loop.
        EXPECT_TRUE(widget == nullptr || !widget->GetCharacter()->get_visible()) << number;
    }
}

TEST_F(FlashManagerRegistryTest, TheMainMenuMovieRegistersThirtyThreeStatesOnMcLogoAndFindsTheFirstOfTwins)
{
    SaveBothMovies();
    manager->SetInternalState(0);

    EXPECT_EQ(manager->GetWidgetsCount(), 33);
    EXPECT_EQ(clipName(manager->GetWidget(1)), "widgetMM");
    EXPECT_EQ(clipName(manager->GetWidget(31)), "widgetMMfirst");
    // Numbers that share a clip show and hide the same one.
    EXPECT_EQ(manager->GetWidget(6)->GetCharacter(), manager->GetWidget(7)->GetCharacter());
    EXPECT_EQ(manager->GetWidget(17)->GetCharacter(), manager->GetWidget(24)->GetCharacter());
    EXPECT_EQ(manager->GetWidget(25)->GetCharacter(), manager->GetWidget(28)->GetCharacter());
    // Showing widget 6 turns on the clip it shares with widget 7, but each widget keeps a
    // visibility flag of its own. Widget 7 therefore still reports itself hidden although its clip
    // can be seen.
    manager->GetWidget(6)->Show();
    EXPECT_TRUE(manager->GetWidget(7)->GetCharacter()->get_visible());
    EXPECT_FALSE(manager->GetWidget(7)->IsVisible());

    EXPECT_EQ(manager->GetMenuFX()->GetRegisteredCount(), 33);
    for (const char* name : kMainMenuStateNames)
    {
        MenuState* state = State(name);
        ASSERT_NE(state, nullptr) << name;
        // For a repeated name this looks at the first twin both times; the second is covered only
        // by the counts.
        EXPECT_STREQ(state->GetClip()->get_name().c_str(), "mc_logo") << name;
    }
    EXPECT_EQ(entries("create "), makerNamesOf(kMainMenuStateNames));
    // Two join-game states and two server lists are made; lookups find the first of each.
    const std::vector<std::string> made = entries("new ");
    // The journal is needed here because GetState cannot reach the second twin. Two "new " lines
    // show that two separate objects were built from the same maker.
    EXPECT_EQ(std::count(made.begin(), made.end(), "JoinGameMenu"), 2);
    EXPECT_EQ(std::count(made.begin(), made.end(), "OnlineServerList"), 2);
    manager->PushMenu("JoinGameMenu");
    ASSERT_EQ(manager->GetDepth(), 1);
    EXPECT_EQ(manager->GetMenuFX()->GetStackEntry(0), manager->GetMenuFX()->GetState("JoinGameMenu"));
    // The HUD pointer belongs to the in-game movie and must be null while the main menu is loaded.
    EXPECT_EQ(manager->GetHud(), nullptr);
}

TEST_F(FlashManagerRegistryTest, AStateWithoutAMakerIsLeftOutWithALogLine)
{
    SaveBothMovies();
    // Has to come before SetInternalState, which calls the makers while it registers the states.
    // The null maker does not leak into other tests, since SetUp registers all the makers again.
    UI_RegisterMenuStateMaker("IgmSummaryScreen", nullptr);
    vitrel::test::LogCapture log;
    manager->SetInternalState(1);
    // One state fewer than the table's 27: a missing maker drops its own state and the rest still
    // load.
    EXPECT_EQ(manager->GetMenuFX()->GetRegisteredCount(), 26);
    EXPECT_EQ(manager->GetMenuFX()->GetState("IgmSummaryScreen"), nullptr);
    bool logged = false;
    for (const auto& entry : log.entries)
        logged |= entry.text.find("IgmSummaryScreen") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(FlashManagerRegistryTest, LeavingAMovieRemovesRoutingThenWidgetsThenStatesThenTheMovie)
{
    SaveBothMovies();
    manager->SetInternalState(1);
    // A local object that the router holds by address. It is dropped from the router when the
    // movie is left below, before this object goes out of scope.
    TestWidget routed(7);
    manager->GetEvManager()->Add(&routed);
    manager->PushMenu("Hud");

    manager->SetInternalState(0);
    // Copied before the next change of state, so it holds deletions of in-game states only.
    const std::vector<std::string> deleted = entries("delete ");
    EXPECT_EQ(deleted, makerNamesOf(kInGameStateNames));
    ASSERT_FALSE(deletions().empty());
    // Each snapshot was taken inside a state's destructor. Zero widgets and zero router objects
    // show that both were cleared earlier, while a loaded movie with the HUD path shows that the
    // movie goes last.
    for (const SDeletionView& view : deletions())
    {
        EXPECT_EQ(view.widgets, 0);
        EXPECT_EQ(view.routerObjects, 0);
        EXPECT_TRUE(view.movieLoaded);
        EXPECT_NE(view.moviePath.find("HUD_1024.swf"), std::string::npos) << view.moviePath;
    }
    EXPECT_NE(std::string(manager->GetMenuFX()->GetPath()).find("MainMenu_1024.swf"), std::string::npos);
    EXPECT_EQ(manager->GetDepth(), 0);

    // Forgets the in-game snapshots so that the size check at the end counts only the main menu's
    // 17 recorded states.
    deletions().clear();
    // State 2 has no movie: leaving the main menu for it must empty the registries and load
    // nothing in their place.
    manager->SetInternalState(2);
    EXPECT_EQ(manager->GetWidgetsCount(), 0);
    EXPECT_EQ(manager->GetMenuFX()->GetRegisteredCount(), 0);
    EXPECT_EQ(manager->GetMenuFX()->GetRoot(), nullptr);
    EXPECT_EQ(manager->GetHud(), nullptr);
    EXPECT_FALSE(manager->CanDraw());
    EXPECT_EQ(deletions().size(), makerNamesOf(kMainMenuStateNames).size());
}

TEST_F(FlashManagerRegistryTest, SwitchingToTheCurrentStateReloadsNothing)
{
    SaveBothMovies();
    manager->SetInternalState(1);
    // Drops the lines of the first load; any rebuild by the second call would then show up as a
    // new entry.
    journal().clear();
    manager->SetInternalState(1);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(manager->GetWidgetsCount(), 33);
}

TEST_F(FlashManagerRegistryTest, StatesOutsideZeroToTwoAreRefusedWithALogLine)
{
    SaveBothMovies();
    manager->SetInternalState(1);
    // -1 and 3 are the nearest values on either side of the accepted range, and 1000 is far
    // outside it. A refusal must leave state 1 and its widgets untouched.
    for (int bad : {-1, 3, 1000})
    {
        // Created inside the loop so that every refused number is checked against its own log
        // output.
        vitrel::test::LogCapture log;
        manager->SetInternalState(bad);
        EXPECT_EQ(manager->GetInternalState(), 1) << bad;
        EXPECT_EQ(manager->GetWidgetsCount(), 33) << bad;
        EXPECT_NE(log.only().find("refused"), std::string::npos) << bad;
    }
}

TEST_F(FlashManagerRegistryTest, TheFiledButtonsGoWithTheInGameStates)
{
    SaveBothMovies();
    manager->SetInternalState(1);
    TestWidget fire(1);
    manager->AddSavedBtnToSetList(&fire, false);
    // Makes sure the list is filled before the movie is left; otherwise the emptiness check below
    // could pass without proving anything.
    ASSERT_EQ(manager->GetSetList().size(), 7u);
    manager->SetInternalState(0);
    EXPECT_TRUE(manager->GetSetList().empty());
}

TEST_F(FlashManagerRegistryTest, TheAndroidMovieStandsInForAMissingScreenMovie)
{
    // Only the "_android" file is written, so a loaded root can come only from the fallback, and
    // the path check confirms it.
    Save("HUD_android.swf", testsupport::buildHudMovie());
    manager->SetInternalState(1);
    ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
    EXPECT_NE(std::string(manager->GetMenuFX()->GetPath()).find("HUD_android.swf"), std::string::npos);
    EXPECT_EQ(manager->GetWidgetsCount(), 33);

    // With neither file nothing loads, and the widgets find no clips.
    vitrel::test::LogCapture log;
    manager->SetInternalState(0);
    EXPECT_EQ(manager->GetMenuFX()->GetRoot(), nullptr);
    // The widget object exists even without a movie, and only its clip is null, so code using a
    // widget must check GetCharacter() separately.
    EXPECT_EQ(manager->GetWidget(0)->GetCharacter(), nullptr);
    bool logged = false;
    for (const auto& entry : log.entries)
        logged |= entry.text.find("MainMenu_android.swf") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(FlashManagerRegistryTest, PushMenuSkipsANameTheTopStateContainsAndEmptiesTheTouchQueues)
{
    SaveBothMovies();
    manager->SetInternalState(1);
    manager->PushMenu("Hud");
    ASSERT_EQ(manager->GetDepth(), 1);
    manager->GetEvManager()->SetHandler(State("Hud"));
    // Queues an event that the pushes below must discard, even though they add nothing to the
    // stack.
    manager->GetEvManager()->AddEvent(442, 2);
    ASSERT_TRUE(manager->GetEvManager()->HasEvent(442));

    manager->PushMenu("Hud");
    // "Hud" contains "Hu", so this is skipped like the exact name. The match is on part of the top
    // state's name, not on equality.
    manager->PushMenu("Hu");
    EXPECT_EQ(manager->GetDepth(), 1);
    EXPECT_FALSE(manager->GetEvManager()->HasEvent(442));

    manager->PushMenu("InGameMenuState");
    manager->PushMenu("IgmOptions");
    EXPECT_EQ(manager->GetDepth(), 3);
    EXPECT_EQ(manager->GetCurrentMenuName(), "IgmOptions");
    // Popping to the menu already on top changes nothing, while popping to "Hud" next removes the
    // two above it, from depth 3 to 1.
    manager->PopToMenu("IgmOptions");
    EXPECT_EQ(manager->GetDepth(), 3);
    manager->PopToMenu("Hud");
    EXPECT_EQ(manager->GetDepth(), 1);
    manager->PushMenu("MpInGameMenu");
    EXPECT_TRUE(manager->UpdateScoreBoard());
    EXPECT_EQ(manager->ConfrimForActionMenu(), nullptr);
    // A name that is not on the stack is never reached, so both remaining entries are popped and
    // the depth falls from 2 to 0.
    manager->PopToMenu("NoSuchMenu");
    EXPECT_EQ(manager->GetDepth(), 0);
    EXPECT_EQ(manager->GetCurrentMenuName(), "");
    EXPECT_FALSE(manager->UpdateScoreBoard());
    // Popping an empty stack must leave the depth at 0 and not go negative.
    manager->PopMenu();
    EXPECT_EQ(manager->GetDepth(), 0);
}

TEST_F(FlashManagerRegistryTest, CurrentStateQueriesAnswerOnlyForTheStateOnTop)
{
    SaveBothMovies();
    manager->SetInternalState(1);
    manager->PushMenu("ConfrimForActionMenuState");
    // The cast to MenuState makes both sides the same base pointer, so that the comparison is
    // about object identity.
    EXPECT_EQ(static_cast<MenuState*>(manager->ConfrimForActionMenu()), State("ConfrimForActionMenuState"));
    EXPECT_EQ(manager->GetCustomizeControls(), nullptr);
    manager->PushMenu("IgmCustomizeControlsMenu");
    EXPECT_EQ(static_cast<MenuState*>(manager->GetCustomizeControls()), State("IgmCustomizeControlsMenu"));
    // The confirm state is still on the stack, one below the top, yet the query answers null.
    EXPECT_EQ(manager->ConfrimForActionMenu(), nullptr);
    manager->SetInternalState(0);
    manager->PushMenu("MainMenuConfirm");
    EXPECT_EQ(static_cast<MenuState*>(manager->ConfirmForActionMainMenu()), State("MainMenuConfirm"));
}

} // namespace
} // namespace manager_test
