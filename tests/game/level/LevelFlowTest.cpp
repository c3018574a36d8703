/*
 * Drives a CLevel through ending, restarting, going on to the next level, pausing, cinematics and
 * respawning, and compares what it asks of its surroundings with expected results, mostly lists of
 * strings. The calls arrive by two routes: through FlowRecorder, which stands in for the service
 * interfaces, and through the shell callbacks that the fixture installs. Both write to the running
 * test's list by way of g_calls, so their order relative to each other counts. The recorder is
 * created before the level, so it is still installed while the level is destroyed.
 */
#include "tests/support/services/CNullPlayerServices.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/ILevelCheckpoint.h"
#include "game/level/ILevelSystems.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/ISoundServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tests/support/services/CNullLevelSystems.h"

using vector3df = vitrel::core::vector3d<float>;

namespace
{

// Points to the fixture's list between SetUp and TearDown and is null otherwise. The shell
// callbacks capture nothing, so the state they use has to be reachable from here.
std::vector<std::string>* g_calls = nullptr;
// The answer of the shell's getLevelIndexSP. It is read when the level asks, so a test may set it
// after the callbacks are installed.
int g_levelIndex = -1;
// Written by FlowRecorder::StoreZoneGroup and read by the shell's getProgressZoneGroup, so a group
// that the level saves is the one it reads back.
int g_progressZoneGroup = 0;

// Drops the entry while no list is installed, so a service call outside a running test is ignored.
void call(const std::string& entry)
{
    if (g_calls)
        g_calls->push_back(entry);
}

/// The level's systems, HUD, sounds, player and checkpoint as the level flow reaches them,
/// recording what it asks.
class FlowRecorder : public CNullLevelSystems,
                     public CNullHudServices,
                     public CNullSoundServices,
                     public CNullPlayerServices,
                     public ILevelCheckpoint
{
public:
    // The installed services are remembered in the initialiser list, before the body replaces
    // them. ILevelSystems has no saved pointer and goes back to null in the destructor.
    FlowRecorder()
        : m_savedHud(IHudServices::Get()), m_savedSound(ISoundServices::Get()),
          m_savedPlayers(IPlayerServices::Get()), m_savedCheckpoint(ILevelCheckpoint::Get())
    {
        ILevelSystems::Set(this);
        IHudServices::Set(this);
        ISoundServices::Set(this);
        IPlayerServices::Set(this);
        ILevelCheckpoint::Set(this);
    }
    ~FlowRecorder() override
    {
        ILevelSystems::Set(nullptr);
        IHudServices::Set(m_savedHud);
        ISoundServices::Set(m_savedSound);
        IPlayerServices::Set(m_savedPlayers);
        ILevelCheckpoint::Set(m_savedCheckpoint);
    }

    // What the flow asks.
    void EnableAutomat(CGameObject* object, bool enable) override
    {
        // Names the object by its id, which lets a test tell which zone it came from. The object
        // is read here, so it has to be a real one.
        call("automat " + std::to_string(object->GetId()) + (enable ? " on" : " off"));
    }
    void RestoreCameraFov(CGameCamera*) override { call("fov restored"); }
    void SetPickupBillboardsVisible(bool visible) override
    {
        call(visible ? "billboards shown" : "billboards hidden");
    }
    void StopShooting() override { call("stop shooting"); }
    void StopShootSound(CGameObject* object) override
    {
        call("shoot sound " + std::to_string(object->GetId()));
    }
    void StopAllSounds(int fadeOutMs) override { call("sounds stop " + std::to_string(fadeOutMs)); }
    void HudShowCrosshair(bool show) override { call(show ? "crosshair shown" : "crosshair hidden"); }
    void SetButtonVisible(int id, bool visible) override
    {
        call("button " + std::to_string(id) + (visible ? " shown" : " hidden"));
    }
    void HudSetButtonState(int id, int state) override
    {
        call("button " + std::to_string(id) + " state " + std::to_string(state));
    }
    bool HudIsCrouching() override { return crouching; }
    void HudToggleCrouching() override { call("toggle crouching"); }
    std::string GetCurrentMenuName() override { return menu; }
    // Fills in State alone and leaves the other fields as the caller set them. Without an object
    // it returns false, so playerState has an effect only in a test that has created a player.
    bool ReadPlayer(CGameObject* object, SPlayerView& out) override
    {
        if (!object)
            return false;
        out.State = playerState;
        return true;
    }
    void ForceReleaseButtons(CGameObject*) override { call("buttons released"); }
    void StoreZoneGroup(int zoneGroup) override
    {
        g_progressZoneGroup = zoneGroup;
        call("zone group " + std::to_string(zoneGroup) + " saved");
    }

    // The answers a test chooses before it drives the level; the methods read them at each call,
    // so a later change takes effect at once.
    bool crouching = false;
    bool watching = false;
    std::string menu;
    int playerState = 0;

    // Everything else does nothing.
    CWeaponManager* CreateWeaponManager() override { return nullptr; }
    void DestroyWeaponManager(CWeaponManager*) override {}
    void EnsureEnemySounds() override {}
    void CreateAIController() override {}
    void DestroyAIController() override {}
    void CreateScriptHost() override {}
    void DestroyScriptHost() override {}
    vitrel::io::IFileSystem* GetFileSystem() override { return nullptr; }
    vitrel::scene::ISceneNode* GetGlobalRoot() override { return nullptr; }
    void UpdateScene(float) override {}
    void DrawScene() override {}
    void ClearScene() override {}
    void ClearActiveCamera() override {}
    void SwitchToNormalCamera() override {}
    void ReleaseRenderResources() override {}
    void ClearScriptAnimatedObject() override {}
    void ResetAI() override {}
    void UpdateAI(int) override {}
    void WeaponsOnLevelStart() override {}
    void AddLevelWeapons() override {}
    void UpdateWeapons(int) override {}
    void SetWeaponsPlayer(CGameObject*) override {}
    void DrawCrosshair(int) override {}
    void InitPickups() override {}
    void UpdatePickups(int) override {}
    void ResetPickups() override {}
    void UpdateQuickTap(int) override {}
    void ResetQuickTap() override {}
    void UpdateShaker(int) override {}
    void ResetShaker() override {}
    void UpdateEnemySounds(int) override {}
    CGameCamera* AsGameCamera(CGameObject*) override { return nullptr; }
    CPlayerBaseComponent* GetPlayerBaseComponent(CGameObject*) override { return nullptr; }
    PlayerComponent* GetPlayerComponent(CGameObject*) override { return nullptr; }
    void SetPlayerIndex(PlayerComponent*, int) override {}
    void SetPlayerCamera(PlayerComponent*, CGameCamera*) override {}
    void SetCameraTarget(CGameCamera*, CGameObject*, float, const vector3df&) override {}

    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    // Showing and hiding the whole HUD isn't recorded, so the expected cinematic lists in these
    // tests begin with the crosshair.
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}

    void SetListenerPos(const vector3df&, const vector3df&, const vector3df&) override {}
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}

    // Needs an object as well as the flag: a level without a player is not reported as watching.
    bool IsWatchingCinematic(CGameObject* object) override { return object && watching; }
    void StartCinematic(CGameObject*, const vector3df&, float) override {}
    void EndCinematic(CGameObject*) override {}
    bool IsCurrentWeaponSniper(CGameObject*) override { return false; }
    bool HasAnimationComponent(CGameObject*) override { return false; }
    bool HasAnimator(CGameObject*) override { return false; }
    CComponentListenerArray* GetAnimationEventListeners(CGameObject*) override { return nullptr; }
    CComponentListenerArray* GetAnimationSecondEventListeners(CGameObject*) override { return nullptr; }
    int GetAnimationIdFromName(CGameObject*, const char*) override { return -1; }
    void PlayAnimation(CGameObject*, int) override {}
    bool GetCurrentAnimation(CGameObject*, SAnimationState&) override { return false; }
    void SetCurrentAnimationLoop(CGameObject*, bool) override {}
    void SetCurrentAnimationSpeed(CGameObject*, float) override {}
    void SetCurrentAnimationPosition(CGameObject*, int) override {}

    void SaveBulletTime(CMemoryStream*) override {}
    // The load methods report success without touching the stream, so its read position stays
    // where it was.
    bool LoadBulletTime(CMemoryStream*) override { return true; }
    void SaveWeapons(CWeaponManager*, CMemoryStream*) override {}
    bool LoadWeapons(CWeaponManager*, CMemoryStream*) override { return true; }
    void SaveSounds(CMemoryStream*) override {}
    bool LoadSounds(CMemoryStream*) override { return true; }
    void SaveTrophies(CMemoryStream*) override {}
    bool LoadTrophies(CMemoryStream*) override { return true; }
    void ShowCheckpointNotice() override {}

private:
    IHudServices* m_savedHud;
    ISoundServices* m_savedSound;
    IPlayerServices* m_savedPlayers;
    ILevelCheckpoint* m_savedCheckpoint;
};

/// A level whose zones the test fills.
class FlowLevel : public CLevel
{
public:
    // Gives the level an empty zones manager, so zones() can hand out a reference from the start.
    FlowLevel() { m_zonesManager = new CZonesManager(); }
    CZonesManager& zones() { return *m_zonesManager; }
    void SetStartIds(int playerStart, int levelStart) { SetStartSpawnPointIds(playerStart, levelStart); }
};

// The object gets its id from a component record through InitComponentBase, and the recorder later
// writes that id into its entries. The caller hands the new object to a zone and doesn't delete
// it.
CGameObject* makeObject(int id)
{
    CComponentBase record;
    record.m_id = id;
    auto* object = new CGameObject(1);
    object->InitComponentBase(&record, false);
    return object;
}

// Gives each test its own call list and shell callbacks, and puts the callbacks found at the start
// back afterwards, so that other tests find theirs again.
class LevelFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls = &calls;
        g_levelIndex = -1;
        g_progressZoneGroup = 3;
        // Has to come before the install below, or TearDown would put this test's own callbacks
        // back.
        m_savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell;
        shell.getLevelIndexSP = [](const char*) { return g_levelIndex; };
        shell.deleteSaveGame = []()
        {
            call("save deleted");
            return true;
        };
        shell.getProgressZoneGroup = []() { return g_progressZoneGroup; };
        shell.onLevelFailed = []() { call("level failed"); };
        shell.onLevelWon = [](bool finalBattle) { call(finalBattle ? "final level won" : "level won"); };
        shell.pushMissionFailed = []() { call("mission failed state"); };
        shell.pushIngameLoading = [](int kind, int spawnPoint)
        { call("in-game loading " + std::to_string(kind) + " at " + std::to_string(spawnPoint)); };
        shell.startSinglePlayerLevel = [](int index, const char* file)
        { call("start level " + std::to_string(index) + " " + file); };
        shell.showCredits = []() { call("credits"); };
        shell.quitToMainMenu = [](bool reset) { call(reset ? "main menu (front end reset)" : "main menu"); };
        shell.pushIngameMenu = []() { call("in-game menu state"); };
        LEVEL_InstallShellServices(shell);
    }
    void TearDown() override
    {
        LEVEL_InstallShellServices(m_savedShell);
        // The list is a member of the fixture and dies with it, so the global pointer must not
        // stay set.
        g_calls = nullptr;
    }

    std::vector<std::string> calls;
    SLevelShellServices m_savedShell;
};

// Each case ends a level with two zones and three objects. Neither zone is registered as active,
// and still the automats of all three objects have to be switched off. The file name picks the
// variant: with final_battle.lvc the win is reported with the final flag set.
TEST_F(LevelFlowTest, AnEndedLevelStopsEverythingThenFailsOrWins)
{
    struct Case
    {
        const char* file;
        bool success;
        std::vector<std::string> expected;
    };
    // The held controls are let go before the screen that follows takes the touches.
    const std::vector<std::string> stopped{"crosshair hidden", "buttons released", "automat 5 off",
                                           "automat 6 off", "automat 7 off"};
    // Takes head by value, so stopped stays unchanged for the next case. The first case nests two
    // calls: 1 sound entry, the 5 of stopped and 3 for the failure make 9.
    auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail)
    {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Case cases[] = {
        {"us_level_001.lvc", false,
         with(with({"sounds stop 100"}, stopped),
              {"level failed", "button 2 state 4", "mission failed state"})},
        // This level's sounds play on over its end.
        {"us_level_004.lvc", true, with(stopped, {"level won"})},
        {"final_battle.lvc", true, with(with({"sounds stop 100"}, stopped), {"final level won"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        FlowRecorder recorder;
        FlowLevel level;
        level.SetFileName(c.file);
        auto* first = new CZone();
        auto* second = new CZone();
        level.zones().AddZone(first);
        level.zones().AddZone(second);
        first->AddObject(makeObject(5));
        first->AddObject(makeObject(6));
        second->AddObject(makeObject(7));
        // Run after the adds and before the level goes through the zones. The expected order is
        // zone by zone: 5 and 6, then 7.
        first->UpdateAddRemoveLists();
        second->UpdateAddRemoveLists();

        // Without a request nothing happens.
        level.ProecessEndLevelRequest();
        // The list isn't emptied between the cases, so from the second case on this also shows
        // that destroying the previous level recorded nothing.
        EXPECT_TRUE(calls.empty());

        // The outcome is given with the request and shows when it is processed: false leads to the
        // mission failed state, true to a win.
        level.RequestEndLevel(c.success);
        level.ProecessEndLevelRequest();
        EXPECT_EQ(calls, c.expected);
        EXPECT_FALSE(level.IsEndLevelRequested());

        // The request is handled once.
        calls.clear();
        level.ProecessEndLevelRequest();
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(LevelFlowTest, RestartFromTheCheckpointOrFromTheStart)
{
    struct Case
    {
        bool fromCheckpoint;
        bool crouching;
        std::vector<std::string> expected;
        // The objective message id expected after the restart: 4, as the lookup below gives it, or
        // -1 once a restart from the start has dropped it.
        int objective;
    };
    const Case cases[] = {
        {true, false, {"in-game loading 1 at 21"}, 4},
        // From the start: no checkpoint, zone group 0, the level's own start; standing up again.
        {false,
         true,
         {"save deleted", "zone group 0 saved", "in-game loading 1 at 12", "toggle crouching"},
         -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fromCheckpoint);
        calls.clear();
        // Replaces the 3 from SetUp, so both cases run with the progress at zone group 0.
        g_progressZoneGroup = 0;
        FlowRecorder recorder;
        // The second case reports a crouching player and expects one toggle as the last call. A
        // toggle flips the stance, so for a standing player it would do the opposite.
        recorder.crouching = c.crouching;
        FlowLevel level;
        // Two different ids make the expected list tell which one was used: 21 for the checkpoint,
        // 12 for the level's start.
        level.SetStartIds(21, 12);
        // An objective is kept over a restart from the checkpoint.
        CLevel::SetLevelStringLookup(
            [](const char*, CLevel::SLevelString& out)
            {
                out = {4, "Reach the roof", "-"};
                return true;
            });
        level.ShowMessageEx("objective", 100, false, true);
        // The lookup is set on the class, not on this level, so it would otherwise stay in force
        // for later levels.
        CLevel::SetLevelStringLookup(nullptr);
        // Drops whatever showing the message recorded, so that the comparison covers the restart
        // alone.
        calls.clear();

        level.RestartLevel(c.fromCheckpoint);
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(level.GetObjectiveMessageId(), c.objective);
    }
}

// A step goes from one index to the next, counted from 0: 3 leads to 4, 10 to 11, and 11 is the
// last. The save is deleted before the next level starts, while saving zone group 0 is expected
// just after the last level.
TEST_F(LevelFlowTest, NextLevelGoesOnThroughTheCampaignAndEndsWithTheCredits)
{
    struct Case
    {
        int index;
        std::vector<std::string> expected;
    };
    const SLevelInfo* fifth = GetLevelInfoSP(4);
    // Ends the test at a missing entry, since the cases below read fifth->fileName. The names come
    // from the level table, so the expected entries follow it when a file is renamed.
    ASSERT_NE(fifth, nullptr);
    const Case cases[] = {
        // Not a campaign level: straight to the main menu, the checkpoint kept.
        {-1, {"main menu"}},
        {3, {"save deleted", std::string("start level 4 ") + fifth->fileName}},
        {10, {"save deleted", std::string("start level 11 ") + GetLevelInfoSP(11)->fileName}},
        // After the last level the credits.
        {11, {"save deleted", "zone group 0 saved", "credits", "main menu (front end reset)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        calls.clear();
        // Reaches the level through getLevelIndexSP, which ignores the file name it is given; the
        // level therefore needs none here.
        g_levelIndex = c.index;
        FlowRecorder recorder;
        FlowLevel level;
        level.StartNextLevel();
        EXPECT_EQ(calls, c.expected);
    }
}

// The held buttons are released in each case, even where no menu opens, so the release can't
// depend on the name of the current menu. An empty name and "hud" let the menu open; the two other
// names hold it back.
TEST_F(LevelFlowTest, ThePauseMenuOpensExceptOverTheSummaryAndTheConfirmation)
{
    struct Case
    {
        const char* menu;
        int playerState;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", 0, {"buttons released", "in-game menu state"}},
        // During the dive the camera's view and the stance and sprint buttons come back.
        {"hud",
         4,
         {"buttons released", "fov restored", "button 13 shown", "button 15 shown", "in-game menu state"}},
        {"IgmSummaryScreen", 0, {"buttons released"}},
        {"ConfrimForActionMenuState", 0, {"buttons released"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.menu);
        calls.clear();
        FlowRecorder recorder;
        recorder.menu = c.menu;
        recorder.playerState = c.playerState;
        FlowLevel level;
        // ReadPlayer gives a state only for an existing object, so the dive case needs a player.
        // The clear that follows drops what the creation recorded.
        level.CreatePlayers(1);
        calls.clear();
        level.OpenIngameMenu();
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(LevelFlowTest, InAMatchThePauseMenuStopsTheMatchMusic)
{
    for (const bool inMatch : {false, true})
    {
        SCOPED_TRACE(inMatch ? "in a match" : "in the campaign");
        // Declared outside the inner block, so it outlives the level and its music state can be
        // read afterwards. The two passes differ in the comms object alone: without it the music
        // has to play on.
        MpManager match;
        if (inMatch)
            match.SetComms(new Comms(&match));
        match.m_musicState = MpManager::MUSIC_PLAYING;
        {
            FlowRecorder recorder;
            FlowLevel level;
            level.OpenIngameMenu();
        }
        EXPECT_EQ(match.m_musicState, inMatch ? MpManager::MUSIC_STOPPED : MpManager::MUSIC_PLAYING);
    }
}

// Here it counts whether a zone is active, unlike at the end of a level: the shoot sound is
// stopped for object 5 in the registered zone and not for object 6. The start passes false, so no
// "button 10 shown" is expected, but the end hides button 10 all the same.
TEST_F(LevelFlowTest, ACinematicStopsTheFightInTheActiveZonesAndGivesTheBillboardsBack)
{
    FlowRecorder recorder;
    FlowLevel level;
    auto* active = new CZone();
    auto* inactive = new CZone();
    level.zones().AddZone(active);
    level.zones().AddZone(inactive);
    active->RegisterActive();
    active->AddObject(makeObject(5));
    inactive->AddObject(makeObject(6));
    active->UpdateAddRemoveLists();
    inactive->UpdateAddRemoveLists();

    level.StartCinematic(vector3df(0.0f, 1.0f, 0.0f), 1.0f, false);
    const std::vector<std::string> started{"crosshair hidden", "billboards hidden", "stop shooting",
                                           "shoot sound 5"};
    EXPECT_EQ(calls, started);

    calls.clear();
    level.EndCinematic(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"crosshair shown", "button 10 hidden", "billboards shown"}));
}

// A respawn brings the crosshair back, hides buttons 11 and 10 and takes the letterbox away. While
// the player is reported as watching a cinematic it has to leave these alone: the HUD list is
// empty and the bars keep their 20 px.
TEST_F(LevelFlowTest, ARespawnDuringTheLocalPlayersCinematicLeavesTheHudAndLetterboxAlone)
{
    struct Case
    {
        bool watching;
        std::vector<std::string> hud;
        int lineHeight;
    };
    const Case cases[] = {
        {false, {"crosshair shown", "button 11 hidden", "button 10 hidden"}, 0},
        {true, {}, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.watching);
        FlowRecorder recorder;
        recorder.watching = c.watching;
        FlowLevel level;
        // IsWatchingCinematic says true only for an existing object, so without a player the
        // second case would behave like the first.
        level.CreatePlayers(1);
        // With a transition time of 0 the next update brings the bars fully in, so they stand at
        // 20 px before the respawn.
        level.StartCinematicEffect(0);
        level.UpdateCinematcTimer(1);
        calls.clear();
        level.RespawnInit();
        // Other calls of the respawn aren't compared. rfind with position 0 can match just at the
        // start of an entry, which makes it a prefix test. The prefix "button" also lets "buttons
        // released" through, so such a call would show up as a difference.
        std::vector<std::string> hud;
        for (const std::string& entry : calls)
            if (entry.rfind("crosshair", 0) == 0 || entry.rfind("button", 0) == 0)
                hud.push_back(entry);
        EXPECT_EQ(hud, c.hud);
        // One millisecond is enough to tell: over the usual 200 ms the bars would still be int(20
        // × 0.995) = 19 px high, so a height of 0 means that they went at once.
        level.UpdateCinematcTimer(1);
        EXPECT_EQ(level.GetCinematicLineHeight(), c.lineHeight);
    }
}

} // namespace
