/*
 * Checks the two states that are laid over a match when it stops: the lost-connection notice and
 * the end-of-match screen. Each test prepares the shared managers, pushes one of the states on the
 * application's stack, steps it by hand with a chosen m_frameMs and reads the effects back from
 * those managers. One fixture puts a counting state underneath, one adds a profile, lobby and
 * usage log, and one loads the HUD movie for the dialog itself. The states work on process-wide
 * singletons when they enter and leave, so the fixtures clear the stack before they destroy any
 * manager.
 */
#include "app/Application.h"
#include "app/GS_EndMultiplayer.h"
#include "app/GS_InGameConnectionLost.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/COnline.h"
#include "game/mp/TrackingLog.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/MpProfile.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "tests/game/shop/SaveFolderFixture.h"
#include "tests/game/ui/menus/FlashManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// A state that counts its updates and renders.
class CountingState : public gxGameState
{
public:
    void Update() override { ++updates; }
    void Render() override { ++renders; }
    int updates = 0;
    int renders = 0;
};

// The counting state lies below whatever a test pushes, which shows how many calls an overlay
// passes down. The stack takes charge of it after the push; m_below is kept only to read the
// counters.
class MatchOverlayStatesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_app = Application::GetInstance();
        m_app->ClearStateStack();
        if (!CGameSettings::Singleton)
            m_settings = std::make_unique<CGameSettings>();
        if (!MpManager::Singleton)
            m_mp = std::make_unique<MpManager>();
        m_below = new CountingState();
        m_app->PushState(m_below);
    }
    void TearDown() override
    {
        // Must come before the managers go: a state still on the stack acts on them when it
        // leaves, as the end-of-match state does when it lowers its flag in the settings.
        m_app->ClearStateStack();
        m_mp.reset();
        m_settings.reset();
    }

    Application* m_app = nullptr;
    CountingState* m_below = nullptr;
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<MpManager> m_mp;
};

TEST_F(MatchOverlayStatesTest, ConnectionLostKeepsDialogKindsOneTo27)
{
    GS_InGameConnectionLost state;
    EXPECT_EQ(state.m_modalType, 24);
    // Pairs of the kind asked for and the kind kept, with both ends of the range and their outer
    // neighbours 0 and 28. The 28 follows an accepted 27 and still gives 24, so a bad kind falls
    // back to the default and does not leave the previous one standing.
    const int cases[][2] = {{0, 24}, {1, 1}, {25, 25}, {27, 27}, {28, 24}, {-5, 24}};
    for (const auto& c : cases)
    {
        state.SetModalType(c[0]);
        EXPECT_EQ(state.m_modalType, c[1]) << c[0];
    }
}

TEST_F(MatchOverlayStatesTest, ConnectionLostRunsTheMatchBelowOnceAndSwitchesMultiplayerOff)
{
    // Both values start away from 0, so the zeros expected after the push can only have been
    // written by it.
    MpManager::Singleton->m_transportKind = 2;
    CGameSettings::Singleton->m_iMenuReturnTarget = 4;
    GS_InGameConnectionLost* state = new GS_InGameConnectionLost();
    m_app->PushState(state);
    EXPECT_EQ(MpManager::Singleton->m_transportKind, 0);
    EXPECT_EQ(CGameSettings::Singleton->m_iMenuReturnTarget, 0);
    for (int frame = 0; frame < 3; ++frame)
        m_app->CurrentState()->Update();
    // Of the three updates only one reaches the match below; a notice that passed every update on
    // would give 3. Rendering is passed down when the notice renders, so the match stays visible
    // behind it.
    EXPECT_EQ(m_below->updates, 1);
    state->Render();
    EXPECT_EQ(m_below->renders, 1);
}

TEST_F(MatchOverlayStatesTest, EndOfMatchCountsDownAndHoldsTheMatchOverFlag)
{
    struct SCase
    {
        int transport;
        // Milliseconds on the countdown right after the push: the online transport 1 gets 10000,
        // the local transport 2 gets 3000.
        int timer;
    };
    for (const SCase c : {SCase{2, 3000}, SCase{1, 10000}})
    {
        SCOPED_TRACE(c.transport);
        MpManager::Singleton->m_transportKind = c.transport;
        GS_EndMultiplayer* state = new GS_EndMultiplayer();
        m_app->PushState(state);
        EXPECT_EQ(state->GetTimer(), c.timer);
        EXPECT_EQ(state->m_inputLockMs, 350);
        EXPECT_TRUE(CGameSettings::Singleton->m_bEndOfMatchShown);

        // Five frames of 100 ms take 500 off the countdown, 3000 to 2500 or 10000 to 9500. The
        // input lock runs 350, 250, 150, 50, -50 in four frames and the fifth leaves it there,
        // where an unchecked count would reach -150.
        m_app->m_frameMs = 100;
        for (int frame = 0; frame < 5; ++frame)
            state->Update();
        EXPECT_EQ(state->GetTimer(), c.timer - 500);
        // The lock stops counting once it is below 0.
        EXPECT_EQ(state->m_inputLockMs, -50);

        // Popping inside the loop gives the next case a fresh state and shows that the flag is
        // held only while the state is on the stack.
        m_app->PopState();
        EXPECT_FALSE(CGameSettings::Singleton->m_bEndOfMatchShown);
    }
}

/// An online match of one local player, with the profile saved in a temporary save folder and a
/// usage log, lobby and achievements to look at.
class ConnectionLostProfileTest : public SaveFolderFixture
{
protected:
    void SetUp() override
    {
        SaveFolderFixture::SetUp();
        m_app = Application::GetInstance();
        m_app->ClearStateStack();
        m_settings = std::make_unique<CGameSettings>();
        m_progress = std::make_unique<CGameProgress>();
        m_profile = std::make_unique<MpProfile>();
        m_mp = std::make_unique<MpManager>();
        m_zentra = std::make_unique<ZentraManager>();
        m_zentra->m_lobby = new CLobbySkin(_FRIEND_LIST(), "", "", 0, 0, "1.0.0o");
        m_player = std::make_unique<MpPlayer>(0, 0);
        // The manager gets a plain pointer while m_player keeps the ownership, so the player has
        // to outlive m_mp.
        m_mp->m_players.push_back(m_player.get());
        m_mp->m_localPlayerIndex = 0;
    }
    void TearDown() override
    {
        m_app->ClearStateStack();
        m_log.reset();
        // The manager goes before the player it points to.
        m_mp.reset();
        m_player.reset();
        m_zentra.reset();
        m_profile.reset();
        m_progress.reset();
        m_settings.reset();
        SaveFolderFixture::TearDown();
    }

    Application* m_app = nullptr;
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<MpProfile> m_profile;
    std::unique_ptr<MpManager> m_mp;
    std::unique_ptr<ZentraManager> m_zentra;
    std::unique_ptr<MpPlayer> m_player;
    std::unique_ptr<TrackingLog> m_log;
};

TEST_F(ConnectionLostProfileTest, TheMatchGoesIntoTheSavedProfileAndTheUsageLogAndTheRoomIsLeft)
{
    m_mp->m_transportKind = 1;
    m_mp->m_map = 1;
    m_mp->m_stillInRoom = true;
    m_settings->m_iMenuReturnTarget = 2;
    m_player->m_experience = 1234;
    m_player->m_kills = 5;
    m_player->m_deaths = 3;
    // The old totals tell adding from replacing. Kills become 10 + 5 = 15 and deaths 20 + 3 = 23,
    // while experience becomes the player's 1234 and not 1334, and headshots become the trophy
    // manager's 6 + 2 = 8 and not 9.
    m_profile->m_iExperience = 100;
    m_profile->m_iKills = 10;
    m_profile->m_iDeaths = 20;
    m_profile->m_iHeadshots = 1;
    CTrophyManager* trophies = m_progress->GetTrophyManager();
    trophies->LoadMp(0, 6, 0, 0, 0);
    trophies->OnMpKill(true); // two kills of the match, both headshots: 8 in all
    trophies->OnMpKill(true);
    trophies->OnMoneyReceived(150);
    m_log = std::make_unique<TrackingLog>();

    m_zentra->m_lobby->ClearAllRoomAndPlayer(true);
    GS_InGameConnectionLost* state = new GS_InGameConnectionLost();
    state->SetModalType(24);
    m_app->PushState(state);

    // The room is left (with no lobby connection the request itself fails).
    EXPECT_EQ(m_zentra->m_lobby->GetOnlineState(), 18);
    EXPECT_EQ(m_zentra->m_lobby->m_BackState, 3);
    EXPECT_EQ(m_zentra->m_lobby->m_currentRoom, nullptr);
    EXPECT_FALSE(m_mp->m_stillInRoom);
    // The log entry checked below still names transport 1, so the notice has to record the match
    // before it switches the transport off.
    EXPECT_EQ(m_mp->m_transportKind, 0);
    EXPECT_EQ(m_settings->m_iMenuReturnTarget, 0);

    // What the profile holds now, and what its file holds.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "in memory" : "read back");
        EXPECT_EQ(m_profile->m_iExperience, 1234);
        EXPECT_EQ(m_profile->m_iKills, 15);
        EXPECT_EQ(m_profile->m_iDeaths, 23);
        EXPECT_EQ(m_profile->m_iHeadshots, 8);
        // Wiping the fields before the load makes the second pass prove the file: values that were
        // not read back would show up as 0.
        m_profile->m_iExperience = m_profile->m_iKills = m_profile->m_iDeaths = m_profile->m_iHeadshots = 0;
        ASSERT_TRUE(m_profile->LoadProfile());
    }

    // Event 2613: map 1 and transport 1 through the log's name tables (1973, 2149), the two kills,
    // level 7 for 1234 experience (+ 2015), the 150 earned and the notice's code.
    ASSERT_EQ(m_log->GetCount(), 1);
    const int* entry = m_log->GetEntry(0);
    // The 2 is the trophy manager's count of kills in this match, not the 5 in the player's
    // record.
    const int expected[] = {2613, -1, 1973, 2149, 2, 2022, -1, -1, -1, -1, -1, 150, 2618};
    EXPECT_EQ(entry[0], expected[0]);
    // The details sit one place further on in the entry: expected[1] is compared with entry[2] and
    // expected[12], the notice's code, with entry[13]. entry[1] is not compared.
    for (int i = 1; i < 13; ++i)
        EXPECT_EQ(entry[i + 1], expected[i]) << "detail " << i;
}

TEST_F(ConnectionLostProfileTest, ALocalMatchKeepsTheLobbyAndTheProfileTotalsStayInRange)
{
    m_mp->m_transportKind = 2;
    m_mp->m_stillInRoom = true;
    // A state other than 18, the one the online test sees after leaving the room, so an unwanted
    // leave would be noticed.
    m_zentra->m_lobby->SetOnlineState(13, 3);
    m_player->m_kills = 5;
    // Two below the largest int: adding the 5 kills would overflow, and the total is expected to
    // stop at 2147483647.
    m_profile->m_iKills = 2147483647 - 2;
    m_app->PushState(new GS_InGameConnectionLost());
    EXPECT_EQ(m_zentra->m_lobby->GetOnlineState(), 13);
    EXPECT_TRUE(m_mp->m_stillInRoom);
    EXPECT_EQ(m_profile->m_iKills, 2147483647);
}

TEST_F(ConnectionLostProfileTest, AnOnlineMatchEndAsksToRejoinTheRoomAndLeavesItWhenTheRoomIsNotBack)
{
    m_mp->m_transportKind = 1;
    CLobbySkin* lobby = m_zentra->m_lobby;
    lobby->ClearAllRoomAndPlayer(true);
    lobby->SetOnlineState(LOBBY_GAME_SERVER_READY, LOBBY_IDLE);
    // The server's address and port are filled in so that the checks after the push can see them
    // being cleared.
    std::snprintf(lobby->m_gameServerIp, sizeof lobby->m_gameServerIp, "10.0.0.9");
    lobby->m_gameServerPort2 = 4000;

    GS_EndMultiplayer* state = new GS_EndMultiplayer();
    m_app->PushState(state);
    EXPECT_EQ(lobby->GetOnlineState(), LOBBY_REJOIN_ROOM);
    EXPECT_EQ(lobby->m_returningFromGame, 1);
    EXPECT_STREQ(lobby->m_gameServerIp, "");
    EXPECT_EQ(lobby->m_gameServerPort2, 0);
    ASSERT_NE(lobby->m_currentRoom, nullptr);

    // The ten seconds run out without the room being rejoined: the room is left.
    m_app->m_frameMs = 1000;
    // Ten updates of 1000 ms use up exactly the 10000 ms of an online countdown, so the room is
    // given up on the last one.
    for (int frame = 0; frame < 10; ++frame)
        state->Update();
    EXPECT_EQ(lobby->GetOnlineState(), LOBBY_LEAVE_ROOM);
    EXPECT_EQ(lobby->m_BackState, LOBBY_IDLE);
    EXPECT_EQ(lobby->m_currentRoom, nullptr);
    EXPECT_FALSE(m_mp->m_stillInRoom);
    m_app->PopState();
}

TEST_F(ConnectionLostProfileTest, AnOnlineMatchEndStaysInTheRoomOnlyOnceTheLeaderboardUploadHasFinished)
{
    m_mp->m_transportKind = 1;
    m_zentra->m_online = new COnline("uid", 0);
    ZentraLeaderBoard* board = m_zentra->GetLeaderBoard();
    ASSERT_NE(board, nullptr);
    CLobbySkin* lobby = m_zentra->m_lobby;

    // Leaderboard request states: 1 and 3 are finished requests; the others are not.
    const struct
    {
        int boardState;
        // Expected both for the state's readiness and for m_stillInRoom once the countdown is
        // over.
        bool staysInRoom;
    } cases[] = {{ZentraLeaderBoard::STATE_SCORE_SENT, false},
                 {ZentraLeaderBoard::STATE_SCORE_DONE, true},
                 {ZentraLeaderBoard::STATE_PROGRESS_SENT, false},
                 {ZentraLeaderBoard::STATE_PROGRESS_DONE, true},
                 {ZentraLeaderBoard::STATE_FAILED, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.boardState);
        // A case that stays in the room leaves this true, so it is lowered before each one.
        m_mp->m_stillInRoom = false;
        // Every case begins with a request still running, whatever the previous case left in the
        // shared board.
        board->m_state = ZentraLeaderBoard::STATE_SCORE_SENT;
        GS_EndMultiplayer* state = new GS_EndMultiplayer();
        m_app->PushState(state);
        // The room is back at once; the upload finishes a second later.
        lobby->SetOnlineState(LOBBY_IN_ROOM, LOBBY_IDLE);
        m_app->m_frameMs = 1000;
        state->Update();
        EXPECT_FALSE(state->m_bReadyToLeave) << "the upload is still running";
        board->m_state = c.boardState;
        // Starts at 1 because one second has already been played above; the nine here complete the
        // ten. The room is back throughout, so the board's state alone decides the result.
        for (int frame = 1; frame < 10; ++frame)
            state->Update();
        EXPECT_EQ(state->m_bReadyToLeave, c.staysInRoom);
        EXPECT_EQ(m_mp->m_stillInRoom, c.staysInRoom);
        m_app->PopState();
    }
}

/// The in-game movie with the HUD and the in-game dialogs.
class ConnectionLostDialogTest : public manager_test::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        Save("HUD_1024.swf", testsupport::buildHudMovie());
        manager->SetInternalState(1);
        m_app = Application::GetInstance();
        m_app->ClearStateStack();
        m_mp = std::make_unique<MpManager>();
    }
    void TearDown() override
    {
        // Leaving the notice closes its dialog, which needs the Flash manager that the base
        // fixture takes down afterwards.
        m_app->ClearStateStack();
        m_mp.reset();
        ManagerFixture::TearDown();
    }

    Application* m_app = nullptr;
    std::unique_ptr<MpManager> m_mp;
};

TEST_F(ConnectionLostDialogTest, TheNoticeIsShownOnTopAndReplacesADialogAlreadyShowing)
{
    struct SCase
    {
        const char* open; // the menu showing before, or none
        int kind;
    };
    for (const SCase c : {SCase{nullptr, 27}, SCase{"Hud", 25}, SCase{"ConfrimForActionMenuState", 24}})
    {
        SCOPED_TRACE(c.open ? c.open : "none");
        manager->PopAll();
        if (c.open)
        {
            manager->PushMenu(c.open);
            // There is no such dialog in the HUD case, so the pointer may be null. Where there is
            // one, it gets kind 3, which the notice must overwrite with its own.
            if (Menus::ConfrimForActionMenuState* question = manager->ConfrimForActionMenu())
                question->SetConfirmActionType(3);
        }
        const int depthBefore = manager->GetDepth();
        // The null check comes first because a std::string must not be built from a null pointer.
        const bool replaces = c.open && std::string(c.open) == "ConfrimForActionMenuState";

        GS_InGameConnectionLost* state = new GS_InGameConnectionLost();
        // The kind is set before the push, since entering the state is what opens the dialog and
        // hands it the kind.
        state->SetModalType(c.kind);
        m_app->PushState(state);
        EXPECT_EQ(manager->GetDepth(), replaces ? depthBefore : depthBefore + 1);
        Menus::ConfrimForActionMenuState* dialog = manager->ConfrimForActionMenu();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetConfirmActionType(), c.kind);

        // Leaving the notice closes its dialog.
        m_app->PopState();
        // A dialog that was taken over is closed with the notice and does not come back. From a
        // depth d the menus go d, d + 1, d in the first two cases and d, d, d - 1 in the last.
        EXPECT_EQ(manager->GetDepth(), replaces ? depthBefore - 1 : depthBefore);
    }
}

} // namespace
