/*
 * Creates the main-menu state under many starting conditions and compares the names on the Flash
 * menu stack, bottom first, with the screens expected. What Create opens depends on static flags
 * for intro and credits, the front-end step and return target in the settings, the saved level,
 * and the match manager's connection, room and disconnect fields. Several of these are requests
 * that Create uses up, so the tests also check the value left behind. The online fixture adds a
 * service client that can sign in and a lobby, with a scripted loopback server answering in the
 * same thread.
 */
#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/CQVLive.h"
#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"
#include "game/mp/ZentraManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "tests/extern/Zentra/src/Online/Common/LoopbackServer.h"
#include "tests/extern/Zentra/src/Online/Common/ServiceTestSupport.h"
#include "tests/game/ui/menus/FlashManagerTestSupport.h"
#include "tools/TempFolder.h"

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

namespace
{

/// The front end over the real main-menu movie, with the multiplayer screens stood in for by
/// recording states; the settings, progress and match manager are fresh for each test.
class FlashMainMenuTest : public manager_test::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // The movie has to be saved before the manager enters state 0, which loads it; the root
        // check below stops the test if that did not work.
        Save("MainMenu_1024.swf", testsupport::buildMainMenuMovie());
        manager->SetInternalState(0);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        m_settings = std::make_unique<CGameSettings>();
        m_progress = std::make_unique<CGameProgress>();
        // -1 means no saved level and normally leads to the first-time menu; 0 already counts as
        // progress.
        m_progress->m_iCurrentLevel = -1;
        m_mp = std::make_unique<MpManager>();
        Application::GetInstance()->m_language = 0;
        GS_FlashMainMenu::s_showIntro = false;
        GS_FlashMainMenu::s_showCredits = false;
        GS_FlashMainMenu::s_levelUnreadable = false;
    }

    void TearDown() override
    {
        // These flags and the application's language are shared by the whole process, so they are
        // put back or a later test could open other screens.
        GS_FlashMainMenu::s_showIntro = false;
        GS_FlashMainMenu::s_showCredits = false;
        GS_FlashMainMenu::s_levelUnreadable = false;
        Application::GetInstance()->m_language = -1;
        m_mp.reset();
        m_progress.reset();
        m_settings.reset();
        ManagerFixture::TearDown();
    }

    /// The names on the Flash menu stack, bottom first.
    std::vector<std::string> Screens() const
    {
        std::vector<std::string> names;
        const MyMenuFX* fx = manager->GetMenuFX();
        for (int i = 0; i < fx->GetStackDepth(); ++i)
            names.push_back(fx->GetStackEntry(i)->GetName());
        return names;
    }

    /// Creates a front end that loads no level and answers the screens it opened.
    std::vector<std::string> CreateMenu()
    {
        GS_FlashMainMenu state(false);
        EXPECT_EQ(state.Create(), 0);
        // Releasing would leave the menu movie, which the next case of a table still needs.
        return Screens();
    }

    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<MpManager> m_mp;
};

using Names = std::vector<std::string>;

TEST_F(FlashMainMenuTest, TheFirstMenuAfterStartUpOpensTheTitleScreenAndTheLanguageChoiceOnlyWithoutALanguage)
{
    struct Case
    {
        int language;
        Names screens;
    };
    const Case cases[] = {
        {-1, {"MainMenuFlashScreen", "LanguageSelectMenu"}},
        {3, {"MainMenuFlashScreen"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        manager->PopAll();
        m_settings->m_iFrontEndStep = 0;
        Application::GetInstance()->m_language = c.language;
        // Create takes the request once: it clears the flag and moves the step from 0 to 1, which
        // later means that the title screen has been shown.
        GS_FlashMainMenu::s_showIntro = true;
        EXPECT_EQ(CreateMenu(), c.screens);
        EXPECT_FALSE(GS_FlashMainMenu::s_showIntro);
        EXPECT_EQ(m_settings->m_iFrontEndStep, 1);
    }
}

TEST_F(FlashMainMenuTest, TheUsageLogIsSentOnlyWhenTheMenuOpensOnEntryZero)
{
    // Nobody listens at the tracking server: an upload is tried (its form is kept) and fails, so
    // the events stay.
    TrackingLog::SetTrackingServer(("127.0.0.1:" + std::to_string(UnusedLoopbackPort())).c_str());
    for (int entry : {0, 1, 2})
    {
        SCOPED_TRACE(entry);
        manager->PopAll();
        TrackingLog log;
        // A full batch is logged for every entry, so the entry alone decides whether an upload is
        // tried.
        for (int i = 0; i < TrackingLog::BATCH_COUNT; ++i)
            log.AddEntry(2678, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        m_settings->m_iFrontEndStep = entry;
        CreateMenu();
        // Post data exists only after an attempt, so it tells entry 0 from the others; the count
        // stays at a full batch because the failed upload removes nothing.
        EXPECT_EQ(entry == 0, !log.GetPostData().empty());
        EXPECT_EQ(log.GetCount(), TrackingLog::BATCH_COUNT);
    }
    TrackingLog::SetTrackingServer(TrackingLog::DEFAULT_TRACKING_SERVER);
}

TEST_F(FlashMainMenuTest, TheCreditsOpenOverTheMainMenuOnceAndTakePrecedenceOverTheEntry)
{
    GS_FlashMainMenu::s_showCredits = true;
    // Step 2 would by itself add the options screen and fall back to 0. Here it stays 2, and the
    // plain main menu opens although no level is saved.
    m_settings->m_iFrontEndStep = 2;
    EXPECT_EQ(CreateMenu(), (Names{"MainMenu", "MainMenuCredits"}));
    EXPECT_FALSE(GS_FlashMainMenu::s_showCredits);
    EXPECT_EQ(m_settings->m_iFrontEndStep, 2);
}

TEST_F(FlashMainMenuTest, TheEntryAndTheSavedProgressChooseTheScreens)
{
    struct Case
    {
        int entry;
        int currentLevel;
        Names screens;
        int entryAfter;
    };
    // Entry 2 asks for the options and is used up, going back to 0. For entries 0 and 2 the level
    // chooses the bottom screen: -1 gives the first-time menu, 0 and 4 the main menu.
    const Case cases[] = {
        {0, -1, {"MainMenuFirstTime"}, 0},
        {0, 4, {"MainMenu"}, 0},
        {2, -1, {"MainMenuFirstTime", "OptionsMenu"}, 0},
        {2, 0, {"MainMenu", "OptionsMenu"}, 0},
        // The title screen has been shown and nothing else is asked: no screen here.
        {1, 4, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << ", level " << c.currentLevel);
        manager->PopAll();
        m_settings->m_iFrontEndStep = c.entry;
        m_progress->m_iCurrentLevel = c.currentLevel;
        EXPECT_EQ(CreateMenu(), c.screens);
        EXPECT_EQ(m_settings->m_iFrontEndStep, c.entryAfter);
    }
}

TEST_F(FlashMainMenuTest, ReturnCodesReopenTheMultiplayerScreensOfTheirConnection)
{
    struct Case
    {
        int code;
        int connection;
        Names screens;
        bool detailsReset;
    };
    // Codes 1 and 2 lead to connection 1, 3 and 4 to 2, 5 and 6 to 3. The two that end in the
    // create screen, 3 and 5, also reset the match details; the others keep them.
    const Case cases[] = {
        {1, 1, {"MainMenu", "OnlineLogin", "OnlineGameMenu", "OnlineAdvancedMenu"}, false},
        {2,
         1,
         {"MainMenu", "OnlineLogin", "OnlineGameMenu", "OnlineAdvancedMenu", "OnlineServerList"},
         false},
        {3, 2, {"MainMenu", "MultiplayerMenu", "LocalGameMenu", "CreateGameMenu"}, true},
        {4, 2, {"MainMenu", "MultiplayerMenu", "LocalGameMenu", "JoinGameMenu"}, false},
        {5, 3, {"MainMenu", "MultiplayerMenu", "LocalGameMenu", "CreateGameMenu"}, true},
        {6, 3, {"MainMenu", "MultiplayerMenu", "LocalGameMenu", "JoinGameMenuBT"}, false},
        // Code 0 on a local connection keeps the connection and opens nothing more.
        {0, 2, {"MainMenu"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        manager->PopAll();
        m_settings->m_iFrontEndStep = 0;
        m_settings->m_iMenuReturnTarget = c.code;
        m_progress->m_iCurrentLevel = 1;
        // Starting from 0 shows that the connection is set from the code; for code 0 it starts at
        // 2 and has to stay there.
        m_mp->m_transportKind = c.code == 0 ? 2 : 0;
        // A detail of the last match that a reset puts back.
        m_mp->m_timeLimit = 7;
        EXPECT_EQ(CreateMenu(), c.screens);
        EXPECT_EQ(m_mp->m_transportKind, c.connection);
        EXPECT_EQ(m_mp->m_timeLimit, c.detailsReset ? 0 : 7);
    }
}

/// The front end after an online match: the online manager in a temporary folder (its profile is
/// saved there), its social-service client signed in against a scripted web service on loopback,
/// and a lobby client.
class FlashMainMenuOnlineTest : public FlashMainMenuTest
{
protected:
    void SetUp() override
    {
        FlashMainMenuTest::SetUp();
        testsupport::TempPattern pattern{"front-end-online-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_appPath = m_root + "/a/b/c/";
        ASSERT_EQ(0, std::system(("mkdir -p '" + m_appPath + "' '" + m_root + "/data'").c_str()));
        ZT_API_SET_APP_PATH(m_appPath.c_str());
        CAndroidSocket::Startup();
        FakeClock::Now() = 1000;
        ZT_API_SET_TIME_SOURCE(&FakeClock::Read);
        ZentraSereverConfig::ClearUrlMap();
        // The addresses point at the loopback server and are set before the manager and its
        // clients are created.
        ZentraSereverConfig::AddUrlValue("ZentraURL", m_server.Url("/ws/service.php").c_str());
        ZentraSereverConfig::AddUrlValue("ZTPHPVerNo", "3");
        ZentraSereverConfig::AddUrlValue("type", "1");
        ZentraSereverConfig::SetPxi(777);
        m_online = std::make_unique<ZentraManager>();
        m_online->m_live = new CQVLive();
        m_online->m_lobby = new CLobbySkin(_FRIEND_LIST(), "", "", 0, 0, "1.0.0o");
        m_settings->m_iMenuReturnTarget = 0;
        m_progress->m_iCurrentLevel = 1;
        // Connection 1 with return target 0 is the state after an online match: no code names the
        // screens, so Create works them out from the login and the room.
        m_mp->m_transportKind = 1;
    }
    void TearDown() override
    {
        // The manager goes first, while the sockets, the clock and the application path it was set
        // up with are still in place.
        m_online.reset();
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::SetPxi(0);
        CAndroidSocket::Clearup();
        ZT_API_SET_TIME_SOURCE(nullptr);
        ZT_API_SET_APP_PATH(nullptr);
        EXPECT_EQ(0, std::system(("rm -rf '" + m_root + "'").c_str()));
        FlashMainMenuTest::TearDown();
    }

    /// Signs the social-service client in.
    void SignIn()
    {
        CQVLive* live = m_online->m_live;
        live->SetUserName("player");
        live->SetPassword("secret");
        live->SetOnlineState(CQVLive::LIVE_LOGIN, CQVLive::LIVE_NONE);
        // The scripted reply has to be in place before the login starts. Its f field is 15, the
        // function id the loop below waits for.
        m_server.ExpectNewConnection({HttpReply("f|15|r|s|u|UID42|t|5|un|31337|")},
                                     LoopbackServer::CloseConnection);
        live->IsHandleEventLogin();
        // Client and server take turns in one thread. The step limit turns a login that never
        // completes into a failed check and not an endless loop.
        for (int step = 0; step < 200000 && live->m_funcID != 15; ++step)
        {
            live->Update();
            m_server.Pump();
        }
        ASSERT_EQ(live->m_funcID, 15);
    }

    std::string m_root;
    std::string m_appPath;
    LoopbackServer m_server;
    std::unique_ptr<ZentraManager> m_online;
};

TEST_F(FlashMainMenuOnlineTest, AfterAnOnlineMatchTheFrontEndHeadsBackTowardsTheRoom)
{
    // Not signed in: only the login.
    EXPECT_EQ(CreateMenu(), (Names{"MainMenu", "OnlineLogin"}));
    // Without a login the flag stays down; in the cases below it is lowered by hand and Create has
    // to raise it.
    EXPECT_FALSE(m_mp->m_bWasLoggedInOnline);

    SignIn();
    struct Case
    {
        const char* what;
        bool stillInRoom;
        bool hosted;
        LobbyState lobbyState;
        Names screens;
    };
    // A player who left the room gets only the game menu. Still in the room, a joined player goes
    // on to the advanced menu, and the connect screen comes on top while the room is not back; a
    // host skips the advanced menu.
    const Case cases[] = {
        {"left the room", false, false, LOBBY_IN_ROOM, {"MainMenu", "OnlineLogin", "OnlineGameMenu"}},
        {"joined, in the room",
         true,
         false,
         LOBBY_IN_ROOM,
         {"MainMenu", "OnlineLogin", "OnlineGameMenu", "OnlineAdvancedMenu"}},
        {"joined, room not back",
         true,
         false,
         LOBBY_REJOIN_ROOM,
         {"MainMenu", "OnlineLogin", "OnlineGameMenu", "OnlineAdvancedMenu", "OnlineConnectToServer"}},
        {"hosted, room not back",
         true,
         true,
         LOBBY_REJOIN_ROOM,
         {"MainMenu", "OnlineLogin", "OnlineGameMenu", "OnlineConnectToServer"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        manager->PopAll();
        m_mp->m_bWasLoggedInOnline = false;
        m_mp->m_stillInRoom = c.stillInRoom;
        m_mp->m_bHostedRoom = c.hosted;
        m_online->m_lobby->SetOnlineState(c.lobbyState, LOBBY_IDLE);
        EXPECT_EQ(CreateMenu(), c.screens);
        EXPECT_TRUE(m_mp->m_bWasLoggedInOnline);
    }
}

TEST_F(FlashMainMenuOnlineTest, TheHostSetsTheRoomUpAgainOnAnotherMap)
{
    SignIn();
    CLobbySkin* lobby = m_online->m_lobby;
    lobby->ClearAllRoomAndPlayer(true);
    // Fields as checked below: game type 2, map 1, time limit 10 and, sixth, at most 6 players.
    char roomText[] = "2|1|10|15|1|6|0|0";
    lobby->m_currentRoom->gameParam = ZT_API_STRNEW(roomText);
    lobby->m_currentRoom->option1 = 0;
    lobby->SetOnlineState(LOBBY_IN_ROOM, LOBBY_IDLE);
    m_mp->m_stillInRoom = true;
    m_mp->m_bHostedRoom = true;
    EXPECT_EQ(CreateMenu(), (Names{"MainMenu", "OnlineLogin", "OnlineGameMenu", "OnlineConnectToServer"}));
    // The room's details are the match's again, on a map other than 1; the room is marked for the
    // new match with its six players, and the new text is sent (here without a lobby connection,
    // so the request fails at once).
    EXPECT_EQ(m_mp->m_gameType, 2);
    EXPECT_NE(m_mp->m_map, 1);
    EXPECT_EQ(m_mp->m_timeLimit, 10);
    EXPECT_EQ(m_mp->m_maxPlayers, 6);
    EXPECT_EQ(lobby->m_currentRoom->option1, 1);
    EXPECT_EQ(lobby->m_currentRoom->playerLimit, 6);
    EXPECT_EQ(lobby->GetOnlineState(), LOBBY_SET_GAME_PARAM);
    EXPECT_EQ(lobby->m_BackState, LOBBY_IDLE);
    // The new map is not fixed, only that it differs, so the expected text is built from the one
    // chosen; the other seven fields go through unchanged.
    const std::string expected = "2|" + std::to_string(m_mp->m_map) + "|10|15|1|6|0|0";
    ASSERT_NE(lobby->m_gameParam, nullptr);
    EXPECT_EQ(std::string(lobby->m_gameParam), expected);
}

TEST_F(FlashMainMenuTest, AReopenRequestOpensTheOnlineLoginInsteadOfTheReturnScreens)
{
    // Target 4 alone would open the local join screens and set connection 2. The reopen request
    // wins, so the connection stays 0.
    m_settings->m_iMenuReturnTarget = 4;
    m_mp->m_bReopenOnlineLogin = true;
    EXPECT_EQ(CreateMenu(), (Names{"MainMenuFirstTime", "OnlineLogin"}));
    EXPECT_FALSE(m_mp->m_bReopenOnlineLogin);
    EXPECT_EQ(m_mp->m_transportKind, 0);
}

TEST_F(FlashMainMenuTest, ADisconnectReasonOpensTheConfirmationOnTopWithItsKindAndIsCleared)
{
    struct Case
    {
        int reason;
        bool intro;
        Names screens;
        int kind;
    };
    // Reason 16464 gives confirmation kind 23, the other two give 24. With the intro asked for,
    // return target 4 opens nothing and the confirmation lies directly on the title screen.
    const Case cases[] = {
        {16464,
         false,
         {"MainMenu", "MultiplayerMenu", "LocalGameMenu", "JoinGameMenu", "MainMenuConfirm"},
         23},
        {-2, false, {"MainMenu", "MultiplayerMenu", "LocalGameMenu", "JoinGameMenu", "MainMenuConfirm"}, 24},
        {41, true, {"MainMenuFlashScreen", "MainMenuConfirm"}, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        manager->PopAll();
        m_settings->m_iFrontEndStep = 0;
        m_settings->m_iMenuReturnTarget = 4;
        m_progress->m_iCurrentLevel = 1;
        m_mp->m_disconnectReason = c.reason;
        GS_FlashMainMenu::s_showIntro = c.intro;

        GS_FlashMainMenu state(false);
        EXPECT_EQ(state.Create(), 0);
        EXPECT_EQ(Screens(), c.screens);
        Menus::MainMenuConfirm* confirm = manager->ConfirmForActionMainMenu();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->GetConfirmActionType(), c.kind);
        // Cleared, or the next front end would show the same confirmation again.
        EXPECT_EQ(m_mp->m_disconnectReason, 0);
    }
}

TEST_F(FlashMainMenuTest, TheFrontEndIsKindThreeStopsAnimationsAndLeavesFlashOnRelease)
{
    GS_FlashMainMenu state(false);
    EXPECT_TRUE(state.isKindOf(Application::KIND_MAIN_MENU));
    for (int other : {0, 1, 2, 8, 9})
        EXPECT_FALSE(state.isKindOf(other));
    EXPECT_FALSE(GS_FlashMainMenu::s_isResumeFlashMenu);

    // Updates are stopped first, so the check after Create shows that Create turns them on again.
    state.StopUpdateAndRender();
    EXPECT_EQ(state.Create(), 0);
    EXPECT_FALSE(manager->AreAnimsEnabled());
    EXPECT_TRUE(state.IsUpdateAndRender());
    state.Resume();
    EXPECT_TRUE(GS_FlashMainMenu::s_isResumeFlashMenu);
    // Unlike the other tests this one releases the state, which takes the manager out of the menu
    // mode, from 0 to 2.
    state.Release();
    EXPECT_EQ(manager->GetInternalState(), 2);
}

} // namespace
