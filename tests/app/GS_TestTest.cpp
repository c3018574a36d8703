#include "app/GS_Test.h"
#include "app/GS_InGameConnectionLost.h"

#include "app/Application.h"
#include "engine/os/Timer.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/CGameObject.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/MPNotifier.h"
#include "game/ui/menus/FlashManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::uint32_t g_wallMs = 100000;
int g_levelsFailed = 0;

/// A match manager that records the per-frame match operations in their order.
class RecordingMpManager : public MpManager
{
public:
    std::vector<std::string> calls;
    bool endGame = false;

    void MP_Update321GoTimer(int step) override { calls.push_back("321go " + std::to_string(step)); }
    void MP_UpdateMusic(int step) override { calls.push_back("music " + std::to_string(step)); }
    void MP_HandleIncomingMessages() override { calls.push_back("incoming"); }
    void MP_InitPositionsMessage() override { calls.push_back("init positions"); }
    void MP_ServerSyncPlayers() override { calls.push_back("sync players"); }
    void MP_SendCommandsMessage() override { calls.push_back("send commands"); }
    void MP_InitCommandsMessage() override { calls.push_back("init commands"); }
    void MP_UpdateHealthRegeneration() override { calls.push_back("regeneration"); }
    bool MP_CheckEndGame() override
    {
        calls.push_back("check end");
        return endGame;
    }
    void MP_ServerSendPositionsMessage() override { calls.push_back("server positions"); }
    void MP_ClientSendPositionsMessage() override { calls.push_back("client positions"); }
    void MP_UpdatePlayerVisibility() override { calls.push_back("visibility"); }
    void UpdateConnectivity() override { calls.push_back("connectivity"); }

    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

/// A level whose player component a test hands in.
class PlayerComponentLevel : public CLevel
{
public:
    void SetPlayerComponentForTest(PlayerComponent* player) { m_playerComponent = player; }
};

/// A gameplay state on the application's stack over a bare level, with a driven wall clock and
/// the level's failure counted.
class GameplayStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        vitrel::os::Timer::setWallClock([]() { return g_wallMs; });
        m_savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell = m_savedShell;
        shell.onLevelFailed = []() { ++g_levelsFailed; };
        shell.pushMissionFailed = nullptr;
        LEVEL_InstallShellServices(shell);
        g_levelsFailed = 0;
        m_app = Application::GetInstance();
        m_app->ClearStateStack();
    }
    void TearDown() override
    {
        m_app->ClearStateStack();
        m_mp.reset();
        LEVEL_InstallShellServices(m_savedShell);
        vitrel::os::Timer::setWallClock(nullptr);
    }

    /// Pushes a gameplay state that owns a new bare level.
    GS_Test* PushGameplay(CLevel* level = nullptr)
    {
        GS_Test* state = new GS_Test();
        state->m_level = level ? level : new CLevel();
        m_app->PushState(state);
        return state;
    }

    /// A match over a Bluetooth transport (no network check), hosted here or joined.
    void StartMatch(bool server)
    {
        m_mp = std::make_unique<RecordingMpManager>();
        Comms* comms = new Comms();
        if (server)
            comms->StartServer_BT();
        else
            comms->StartClient_BT();
        m_mp->SetComms(comms);
        m_mp->m_transportKind = 3;
        // The engine time of the last positions: now.
        m_mp->m_lastPositionSyncTime = Application::S_GetTime();
        ASSERT_TRUE(m_mp->IsMultiplayerGame());
        ASSERT_EQ(m_mp->IsServer(), server);
    }

    SLevelShellServices m_savedShell;
    Application* m_app = nullptr;
    std::unique_ptr<RecordingMpManager> m_mp;
};

TEST_F(GameplayStateTest, IsOfKindOneOnly)
{
    GS_Test state;
    for (int kind : {0, 2, 3, 7, 9, 14, 49})
        EXPECT_FALSE(state.isKindOf(kind)) << kind;
    EXPECT_TRUE(state.isKindOf(Application::KIND_GAMEPLAY));
}

// The state owns its level: deleting a state that was never released (one never pushed) deletes
// the level with it, and a level that a newer one has already replaced is left alone.
TEST_F(GameplayStateTest, DeletingTheStateDeletesTheLevelItStillOwns)
{
    GS_Test* unpushed = new GS_Test();
    unpushed->m_level = new CLevel();
    ASSERT_EQ(CLevel::GetLevel(), unpushed->m_level);
    delete unpushed;
    EXPECT_EQ(CLevel::GetLevel(), nullptr);

    GS_Test* replaced = new GS_Test();
    replaced->m_level = new CLevel();
    CLevel* newer = new CLevel(); // deletes the state's level
    delete replaced;              // must not delete it again (ASan reports a double free)
    EXPECT_EQ(CLevel::GetLevel(), newer);
    delete newer;

    // Released states have given their level up already.
    GS_Test* pushed = PushGameplay();
    m_app->PopState();
    EXPECT_EQ(CLevel::GetLevel(), nullptr);
    (void)pushed;
}

TEST_F(GameplayStateTest, ASinglePlayerDeathFailsTheLevelOnceUntilResumed)
{
    PlayerComponentLevel* level = new PlayerComponentLevel();
    GS_Test* state = PushGameplay(level);
    CGameObject owner(0);
    PlayerComponent player(&owner);
    level->SetPlayerComponentForTest(&player);

    state->Update();
    EXPECT_EQ(g_levelsFailed, 0) << "alive";
    player.state = PlayerComponent::PLAYER_STATE_DEATH;
    for (int frame = 0; frame < 3; ++frame)
        state->Update();
    EXPECT_EQ(g_levelsFailed, 1);
    EXPECT_TRUE(state->m_bDeathHandled);

    // Covered and uncovered: the death is handled anew.
    state->Resume();
    state->Update();
    EXPECT_EQ(g_levelsFailed, 2);
    level->SetPlayerComponentForTest(nullptr);
}

TEST_F(GameplayStateTest, TheServerDrivesTheMatchInOrder)
{
    StartMatch(true);
    m_app->m_frameMs = 33;
    GS_Test* state = PushGameplay();
    EXPECT_EQ(m_mp->calls, (std::vector<std::string>{"init commands", "init positions"}));

    m_mp->calls.clear();
    g_wallMs += 67;
    state->Update();
    const std::vector<std::string> frame = {
        "321go 33",      "music 33",     "incoming",  "init positions",   "sync players", "send commands",
        "init commands", "regeneration", "check end", "server positions", "visibility"};
    EXPECT_EQ(m_mp->calls, frame);
    EXPECT_EQ(state->m_mpFrameCounter, 1);

    // Positions go only when more than 66 ms have passed since the last ones.
    m_mp->calls.clear();
    g_wallMs += 66;
    state->Update();
    EXPECT_EQ(m_mp->Count("server positions"), 0);
    g_wallMs += 1;
    state->Update();
    EXPECT_EQ(m_mp->Count("server positions"), 1);
}

TEST_F(GameplayStateTest, ADeadClientSendsNoPositions)
{
    StartMatch(false);
    MpPlayer local(0, 0);
    m_mp->m_players.push_back(&local);
    m_mp->m_localPlayerIndex = 0;
    ASSERT_EQ(m_mp->GetLocalMpPlayer(), &local);
    GS_Test* state = PushGameplay();
    EXPECT_EQ(m_mp->Count("init positions"), 0) << "a client starts no positions message";

    struct SCase
    {
        bool dead;
        int sent;
    };
    for (const SCase c : {SCase{false, 1}, SCase{true, 0}})
    {
        SCOPED_TRACE(c.dead);
        local.m_dead = c.dead;
        m_mp->calls.clear();
        g_wallMs += 100;
        state->Update();
        EXPECT_EQ(m_mp->Count("client positions"), c.sent);
        EXPECT_EQ(m_mp->Count("check end"), 0) << "only the server checks the end";
    }
    m_mp->m_players.clear();
}

TEST_F(GameplayStateTest, ConnectivityIsUpdatedEvery72Frames)
{
    StartMatch(true);
    GS_Test* state = PushGameplay();
    std::vector<int> connectivityFrames;
    for (int frame = 1; frame <= 150; ++frame)
    {
        m_mp->calls.clear();
        state->Update();
        if (m_mp->Count("connectivity") == 1)
            connectivityFrames.push_back(frame);
    }
    EXPECT_EQ(connectivityFrames, (std::vector<int>{72, 144}));
}

TEST_F(GameplayStateTest, TheEndOfTheMatchIsShownOnce)
{
    StartMatch(true);
    GS_Test* state = PushGameplay();
    m_mp->endGame = true;
    state->Update();
    ASSERT_NE(m_app->CurrentState(), nullptr);
    EXPECT_TRUE(m_app->CurrentState()->isKindOf(Application::KIND_END_MULTIPLAYER));
    EXPECT_FALSE(m_mp->m_bEndOfGame);
    EXPECT_EQ(m_mp->Count("visibility"), 0) << "the end frame stops before visibility";
    EXPECT_EQ(m_app->GetStateCount(), 2);

    // With the end-of-match state on top, a further end only clears the flag.
    m_mp->calls.clear();
    state->Update();
    EXPECT_EQ(m_app->GetStateCount(), 2);
    EXPECT_FALSE(m_mp->m_bEndOfGame);
}

// A lobby connection that dropped while an online match was loading is shown as soon as the match
// starts; a match without the drop, or a local one, starts normally.
TEST_F(GameplayStateTest, ADroppedLobbyConnectionEndsAnOnlineMatchAtItsStart)
{
    struct SCase
    {
        int transport; // 1 online, 3 local
        bool dropped;
        bool notice;
    };
    const SCase cases[] = {{1, true, true}, {1, false, false}, {3, true, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.transport << " " << c.dropped);
        StartMatch(false);
        m_mp->m_transportKind = c.transport;
        ZentraManager online;
        online.m_lobby = new CLobbySkin(_FRIEND_LIST(), "", "", 0, 0, "1.0.0o");
        online.m_lobby->m_bConnectionDropped = c.dropped;
        GS_Test* state = PushGameplay();
        gxGameState* top = m_app->CurrentState();
        ASSERT_NE(top, nullptr);
        if (c.notice)
        {
            EXPECT_TRUE(top->isKindOf(Application::KIND_CONNECTION_LOST));
            EXPECT_EQ(static_cast<GS_InGameConnectionLost*>(top)->m_modalType, 24);
            EXPECT_FALSE(online.m_lobby->m_bConnectionDropped) << "the mark is lowered once shown";
        }
        else
        {
            EXPECT_EQ(top, state);
            EXPECT_EQ(online.m_lobby->m_bConnectionDropped, c.dropped);
        }
        m_app->ClearStateStack();
        m_mp.reset();
    }
}

// A client is told on its HUD that it joined the match, unless it plays online and its lobby is
// still in the room; the host is never told.
TEST_F(GameplayStateTest, AJoiningClientIsToldItJoinedUnlessItsLobbyIsInTheRoom)
{
    struct SCase
    {
        bool server;
        int transport;  // 1 online, 3 local
        int lobbyState; // -1: no lobby
        bool notice;
    };
    const SCase cases[] = {
        {true, 3, -1, false},
        {false, 3, -1, true},
        {false, 3, LOBBY_IN_ROOM, true},
        {false, 1, LOBBY_IN_ROOM, false},
        {false, 1, LOBBY_GAME_SERVER_READY, true},
        {false, 1, LOBBY_OFFLINE, true},
        {false, 1, -1, true},
        {true, 1, LOBBY_GAME_SERVER_READY, false},
    };
    FlashManager* manager = FlashManager::GetInstance();
    manager->Init();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.server << " " << c.transport << " " << c.lobbyState);
        // The in-game mode with its HUD; leaving the gameplay state ends it again.
        manager->SetInternalState(1);
        Menus::HudState* hud = manager->GetHud();
        ASSERT_NE(hud, nullptr);
        const std::size_t before = hud->GetMPNotifier().GetNotifications().size();
        StartMatch(c.server);
        m_mp->m_transportKind = c.transport;
        ZentraManager online;
        if (c.lobbyState >= 0)
        {
            online.m_lobby = new CLobbySkin(_FRIEND_LIST(), "", "", 0, 0, "1.0.0o");
            online.m_lobby->SetOnlineState(c.lobbyState, LOBBY_IDLE);
        }
        PushGameplay();
        EXPECT_EQ(hud->GetMPNotifier().GetNotifications().size(), before + (c.notice ? 1 : 0));
        m_app->ClearStateStack();
        m_mp.reset();
    }
    manager->SetInternalState(2);
    manager->Release();
}

TEST_F(GameplayStateTest, LobbyStatusesPushTheConnectionLostNotice)
{
    struct SCase
    {
        int status;
        int modalType; // 0: no notice
    };
    const SCase cases[] = {{0, 0}, {16464, 25}, {40, 24}, {41, 24}, {50, 24}, {7, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.status);
        StartMatch(false);
        m_mp->m_transportKind = 1;
        ZentraManager online;
        online.m_lobby = new CLobbySkin(_FRIEND_LIST(), "", "", 0, 0, "1.0.0o");
        online.m_lobby->m_errorID = c.status;
        GS_Test* state = PushGameplay();
        // Not the network-check frame.
        state->m_mpFrameCounter = 1;
        m_mp->calls.clear();
        state->Update();
        gxGameState* top = m_app->CurrentState();
        ASSERT_NE(top, nullptr);
        if (c.modalType == 0)
        {
            EXPECT_EQ(top, state);
            EXPECT_EQ(m_mp->Count("incoming"), 1);
        }
        else
        {
            EXPECT_TRUE(top->isKindOf(Application::KIND_CONNECTION_LOST));
            EXPECT_EQ(static_cast<GS_InGameConnectionLost*>(top)->m_modalType, c.modalType);
            EXPECT_TRUE(m_mp->calls.empty()) << "the frame ends with the push";
        }
        m_app->ClearStateStack();
        m_mp.reset();
    }
}

} // namespace
