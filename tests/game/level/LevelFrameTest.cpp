/*
 * Drives levels through construction, frame updates, drawing, respawn, player creation and
 * destruction, and compares the calls they make with expected lists of text lines. The recorders
 * override service interfaces and write to one log, which the fixture publishes through a global
 * pointer so that recorders and shell callbacks can reach it. A typical test declares its
 * recorder, then its level, clears the log, performs one action and compares. A level also calls
 * services while it is being destroyed, so the recorder must outlive it. The last tests write
 * small object libraries and level files to a temporary folder and build multiplayer matches from
 * them.
 */
#include "tests/support/services/CNullLevelPresentation.h"
#include "tests/support/services/CNullScriptServices.h"
#include "tests/support/services/CNullBulletTimeServices.h"
#include "engine/scene/ISceneNode.h"
#include "game/level/CLevel.h"
#include "tools/TempFolder.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/gol/GolWriter.h"
#include "engine/io/IFileSystem.h"
#include "game/objects/IShopServices.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpManager.h"
#include "game/mp/Comms.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/ILevelPresentation.h"
#include "game/objects/CComponentBase.h"
#include "game/level/ILevelSystems.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/ISoundServices.h"
#include "tests/support/services/CNullSoundServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>
#include "tests/support/services/CNullShopServices.h"
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullLevelSystems.h"
#include "tests/support/services/NullHealthAndMatch.h"

namespace
{

// Points at the running fixture's `log` between its `SetUp` and `TearDown`. The two numbers below
// are what the shell services report as frame time and top state; `SetUp` resets both, so a value
// left by one test does not reach the next.
std::vector<std::string>* g_log = nullptr;
int g_frameTime = 0;
int g_topState = 1;

void record(const std::string& entry)
{
    // Calls made while no fixture has published its log are dropped, so an object that outlives
    // the test body can still call a recorder function.
    if (g_log)
        g_log->push_back(entry);
}

// Builds entries such as "scripts 10". The expected lists compare whole strings, so the single
// space and the plain decimal number are part of the contract.
std::string withInt(const char* name, int value)
{
    return std::string(name) + " " + std::to_string(value);
}

/// The script host's frame, recorded.
class ScriptsRecorder : public CNullScriptServices
{
public:
    int LoadFromBuffer(const char*, int, const char*, bool) override { return 0; }
    int GetFuncRef(const char*) override { return -1; }
    void SetGlobal(const char*, int) override {}
    int StartFunction(int, int, ScriptParam*) override { return 1; }
    void SetCurrentObject(void*, int) override {}
    void StartCinematic() override {}
    void EndCinematic() override {}
    void SkipCinematic() override {}
    void Init() override { record("init scripts"); }
    void Update(int bt) override { record(withInt("scripts", bt)); }
};

/// The sounds' frame, recorded.
class SoundsRecorder : public CNullSoundServices
{
public:
    void Update(int bt) override { record(withInt("sounds", bt)); }
    void ResumeAllSounds() override { record("resume sounds"); }
};

/// Records every call the level makes upwards, in order: its systems and the bullet time, script,
/// sound and HUD services. The scaled step is the real one divided by `divisor`, as bullet time
/// would make it.
class SystemsRecorder : public CNullLevelSystems,
                        public CNullLevelPresentation,
                        public CNullBulletTimeServices,
                        public CNullHudServices
{
public:
    // The current services are read in the initialiser list, before the body replaces them, so the
    // destructor can put them back. `ILevelSystems` has no saved value: it is simply set to null
    // at the end. The scripts and sounds recorders are members, so their addresses stay valid as
    // long as this object is installed.
    SystemsRecorder()
        : m_previousPresentation(ILevelPresentation::Get()), m_previousBulletTime(IBulletTimeServices::Get()),
          m_previousScripts(IScriptServices::Get()), m_previousSound(ISoundServices::Get()),
          m_previousHud(IHudServices::Get())
    {
        ILevelSystems::Set(this);
        ILevelPresentation::Set(this);
        IBulletTimeServices::Set(this);
        IScriptServices::Set(&scripts);
        ISoundServices::Set(&sounds);
        IHudServices::Set(this);
    }
    // Declare a recorder before the level that uses it. Locals are destroyed in reverse order, so
    // the level then makes its last calls while these services are still installed.
    ~SystemsRecorder() override
    {
        ILevelSystems::Set(nullptr);
        ILevelPresentation::Set(m_previousPresentation);
        IBulletTimeServices::Set(m_previousBulletTime);
        IScriptServices::Set(m_previousScripts);
        ISoundServices::Set(m_previousSound);
        IHudServices::Set(m_previousHud);
    }
    ILevelPresentation* m_previousPresentation;
    IBulletTimeServices* m_previousBulletTime;
    IScriptServices* m_previousScripts;
    ISoundServices* m_previousSound;
    IHudServices* m_previousHud;

    // Bullet time.
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return 0; }
    bool IsActive() override { return false; }
    void Activate(bool) override {}
    void Deactivate() override {}
    // Records the real step and returns the scaled one by integer division: with a divisor of 4, a
    // step of 40 is logged as "bullet time 40" and handed back as 10. Fractions are dropped, so
    // test steps should divide evenly when an exact scaled value is expected.
    int Update(int dt) override
    {
        record(withInt("bullet time", dt));
        return dt / divisor;
    }
    void Destroy() override { record("destroy bullet time"); }

    ScriptsRecorder scripts;
    SoundsRecorder sounds;

    // HUD.
    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return hud; }
    void HudShowAll() override { record("show all"); }
    void HudHideAll() override { record("hide all"); }
    void HudShowCrosshair(bool show) override { record(show ? "crosshair shown" : "crosshair hidden"); }
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool enable) override { record(enable ? "sniper view" : "no sniper view"); }
    void HudSniperZoomOut() override { record("zoom out"); }
    void HudHideTextHint() override { record("hide text hint"); }
    void HudHideDialog() override { record("hide dialog"); }
    void SetButtonVisible(int id, bool visible) override
    {
        record("button " + std::to_string(id) + (visible ? " shown" : " hidden"));
    }
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}

    PostEffects* CreatePostEffects() override
    {
        record("create post effects");
        // The address of a plain int serves as an opaque, non-null handle, because the level needs
        // something to keep and hand back. The other creating functions here return the same
        // address, so handles of different kinds compare equal and must not be followed.
        return reinterpret_cast<PostEffects*>(&weaponToken);
    }
    void DestroyPostEffects(PostEffects*) override { record("destroy post effects"); }

    CWeaponManager* CreateWeaponManager() override
    {
        record("create weapons");
        return reinterpret_cast<CWeaponManager*>(&weaponToken);
    }
    void DestroyWeaponManager(CWeaponManager*) override { record("destroy weapons"); }
    PickupManager* CreatePickupManager() override
    {
        record("create pickups");
        return reinterpret_cast<PickupManager*>(&weaponToken);
    }
    void DestroyPickupManager(PickupManager*) override { record("destroy pickups"); }
    void EnsureEnemySounds() override { record("enemy sounds"); }
    void CreateAIController() override { record("create ai"); }
    void DestroyAIController() override
    {
        // The level is no longer the current one by then.
        record(CLevel::GetLevel() ? "destroy ai (level current)" : "destroy ai");
    }
    void CreateScriptHost() override { record("create scripts"); }
    void DestroyScriptHost() override
    {
        record(CLevel::GetLevel() ? "destroy scripts (level current)" : "destroy scripts");
    }

    vitrel::io::IFileSystem* GetFileSystem() override { return fileSystem; }
    vitrel::scene::ISceneNode* GetGlobalRoot() override { return nullptr; }
    void UpdateScene(float time) override
    {
        // The time is cut to a whole number, which keeps the entry free of a decimal tail in the
        // expected lists.
        record("scene update " + std::to_string(static_cast<int>(time)));
    }
    void DrawScene() override { record("draw scene"); }
    void ClearScene() override { record("clear scene"); }
    void ClearActiveCamera() override { record("no active camera"); }
    void SwitchToNormalCamera() override { record("normal camera"); }
    void ReleaseRenderResources() override { record("release render resources"); }

    void ClearScriptAnimatedObject() override { record("no animated object"); }
    void ResetAI() override { record("reset ai"); }
    void UpdateAI(int dt) override { record(withInt("ai", dt)); }
    void WeaponsOnLevelStart() override { record("weapons level start"); }
    void AddLevelWeapons() override { record("level weapons"); }
    void UpdateWeapons(int bt) override { record(withInt("weapons", bt)); }
    void SetWeaponsPlayer(CGameObject*) override { record("weapons player"); }
    void DrawCrosshair(int alpha) override { record(withInt("crosshair", alpha)); }
    void InitPickups() override { record("init pickups"); }
    void UpdatePickups(int bt) override { record(withInt("pickups", bt)); }
    void ResetPickups() override { record("reset pickups"); }
    void UpdateQuickTap(int bt) override { record(withInt("quick tap", bt)); }
    void ResetQuickTap() override { record("reset quick tap"); }
    void UpdateShaker(int bt) override { record(withInt("shaker", bt)); }
    void ResetShaker() override { record("reset shaker"); }
    void UpdateEnemySounds(int bt) override { record(withInt("enemy sounds", bt)); }

    CGameCamera* AsGameCamera(CGameObject*) override { return nullptr; }
    CPlayerBaseComponent* GetPlayerBaseComponent(CGameObject*) override { return nullptr; }
    /// With `playerToken` set, every player has a component (a token the recorder never follows).
    PlayerComponent* GetPlayerComponent(CGameObject*) override
    {
        // A non-null result is what lets the match tests see calls that take a player's component.
        // Left off, the level is told that its players have none.
        return playerToken ? reinterpret_cast<PlayerComponent*>(&weaponToken) : nullptr;
    }
    void SetMatchPlayer(PlayerComponent*, int index, int spawnPoint) override
    {
        record("match player " + std::to_string(index) + " at " + std::to_string(spawnPoint));
    }
    void SetRemotePlayer(CGameObject*, int index, int spawnPoint) override
    {
        record("remote player " + std::to_string(index) + " at " + std::to_string(spawnPoint));
    }
    void SetPlayerIndex(PlayerComponent*, int) override {}
    void SetPlayerCamera(PlayerComponent*, CGameCamera*) override {}
    void SetCameraTarget(CGameCamera*, CGameObject*, float, const vitrel::core::vector3d<float>&) override {}

    // Must not be zero, since `Update` divides by it. The default of 1 leaves the scaled step
    // equal to the real one.
    int divisor = 1;
    bool hud = true;
    int weaponToken = 0;
    bool playerToken = false;
    /// Where the object library ("gol.bin") is read; none by default.
    vitrel::io::IFileSystem* fileSystem = nullptr;
};

// Writes colour as red, green, blue, alpha and then the corners as left, top, right, bottom, so a
// full-screen half-black rectangle reads "rect 0,0,0,127 (0,0,1024,600)". The colour order here
// differs from the order of the `SColor` constructor's arguments, which puts alpha first.
std::string describeRectangle(vitrel::video::SColor colour, const vitrel::core::rect<int>& r)
{
    return "rect " + std::to_string(colour.getRed()) + "," + std::to_string(colour.getGreen()) + "," +
           std::to_string(colour.getBlue()) + "," + std::to_string(colour.getAlpha()) + " (" +
           std::to_string(r.UpperLeftCorner.X) + "," + std::to_string(r.UpperLeftCorner.Y) + "," +
           std::to_string(r.LowerRightCorner.X) + "," + std::to_string(r.LowerRightCorner.Y) + ")";
}

// Supplies the shell side of a level: frame time, top state, rectangle drawing and string
// unloading. Service recorders are left to the individual tests, so those without one see only
// what the shell callbacks and their own objects record.
class LevelFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log = &log;
        g_frameTime = 0;
        g_topState = 1;
        SLevelShellServices shell;
        // The callbacks read the globals at the moment of each call, so a test can change the time
        // or the state after the services have been installed.
        shell.getFrameTime = []() { return g_frameTime; };
        shell.getTopStateKind = []() { return g_topState; };
        shell.drawRectangle = [](vitrel::video::SColor colour, const vitrel::core::rect<int>& r)
        { record(describeRectangle(colour, r)); };
        shell.unloadLevelStrings = []() { record("unload strings"); };
        LEVEL_InstallShellServices(shell);
    }
    void TearDown() override
    {
        // Default services replace the callbacks before the log pointer is cleared, and the log
        // itself dies with the fixture afterwards.
        LEVEL_InstallShellServices(SLevelShellServices());
        g_log = nullptr;
    }

    /// Runs one level frame of `ms` real milliseconds.
    static void frame(CLevel& level, int ms)
    {
        // The level asks the shell for its step during `Update`, so the time has to be in place
        // first. It stays set until the next frame or test.
        g_frameTime = ms;
        level.Update();
    }

    /// The rectangles drawn by one `Render2D`.
    std::vector<std::string> draw2D(CLevel& level)
    {
        // Clearing first means that the result holds this call's entries alone. It is a copy, but
        // the fixture's log is overwritten, so earlier entries have to be compared before this is
        // called.
        log.clear();
        level.Render2D();
        return log;
    }

    std::vector<std::string> log;
};

TEST_F(LevelFrameTest, ConstructionAndDestructionRunInTheirOrder)
{
    // The inner block ends the level while the recorder is still alive, which is what makes the
    // destruction calls visible.
    SystemsRecorder systems;
    {
        CLevel level(false);
        EXPECT_EQ(log, (std::vector<std::string>{"create weapons", "create pickups", "enemy sounds",
                                                 "create ai", "create scripts", "create post effects"}));
        // The constructor itself makes the level current and installs it as the level services; no
        // separate call is needed.
        EXPECT_EQ(CLevel::GetLevel(), &level);
        EXPECT_EQ(ILevelServices::Get(), &level);
        log.clear();
    }
    // The script host goes while the level is still current; the AI controller after it stopped
    // being current; the pickup manager last, with the level's other members.
    EXPECT_EQ(log, (std::vector<std::string>{"destroy weapons", "destroy post effects", "clear scene",
                                             "destroy scripts (level current)", "unload strings",
                                             "destroy ai", "no active camera", "release render resources",
                                             "destroy bullet time", "destroy pickups"}));
    EXPECT_EQ(CLevel::GetLevel(), nullptr);
    EXPECT_EQ(ILevelServices::Get(), nullptr);
}

TEST_F(LevelFrameTest, ANewLevelDeletesTheCurrentOneBeforeMakingItsManagers)
{
    SystemsRecorder systems;
    // This level is never deleted by the test: the second constructor does it. `first` dangles
    // from then on and must not be used.
    CLevel* first = new CLevel(false);
    log.clear();
    CLevel* second = new CLevel(false);
    const std::vector<std::string> expected{
        // The new level's weapon manager comes first, with its members.
        "create weapons", "create pickups",
        // Then the old level goes completely.
        "destroy weapons", "destroy post effects", "clear scene", "destroy scripts (level current)",
        "unload strings", "destroy ai", "no active camera", "release render resources", "destroy bullet time",
        "destroy pickups",
        // Then the new one makes the rest.
        "enemy sounds", "create ai", "create scripts", "create post effects"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(CLevel::GetLevel(), second);
    (void)first;
    // Just the second level is left to delete, and afterwards no level is current, which shows
    // that the first one's end did not leave a stale pointer behind.
    delete second;
    EXPECT_EQ(CLevel::GetLevel(), nullptr);
}

TEST_F(LevelFrameTest, UpdateUsesTheRealStepForTimeAiFadesAndTheScaledStepForTheRest)
{
    SystemsRecorder systems;
    // With a divisor of 4, a frame of 40 ms has a real step of 40 and a scaled step of 10. The
    // difference shows which of the two each system receives.
    systems.divisor = 4;
    CLevel level(false);
    level.StartCinematicEffect(200);
    level.StartAlphaFadeing(vitrel::video::SColorf(1.0f, 0.0f, 0.0f, 1.0f), 100);
    level.StartFade(1, 400);
    // The dialog timer equals the coming frame and the hint timer exceeds it. After 40 ms the
    // first stands at 0 and logs "hide dialog", while the second has 60 left and logs nothing.
    level.SetDialogTimer(40);
    level.SetTextHintTimer(100);
    // Drops the entries of construction and set-up, so the list below describes one frame from its
    // first call to its last.
    log.clear();

    frame(level, 40);

    const std::vector<std::string> expected{"bullet time 40", "scripts 10",   "ai 40",     "weapons 10",
                                            "pickups 10",     "quick tap 10", "shaker 10", "enemy sounds 10",
                                            "sounds 10",      "hide dialog"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(level.GetLevelTime(), 40);
    // Letterbox: 40 of 200 real ms; colour fade: 10 of 100 scaled ms.
    EXPECT_FLOAT_EQ(level.GetCinematicFactor(), 0.2f);
    EXPECT_FLOAT_EQ(level.GetFadeAlpha(), 0.1f);
    // The screen fade runs on real time: 400 minus 40 leaves 360. With the scaled step it would be
    // 390.
    EXPECT_EQ(level.GetFadeRemaining(), 360);
    EXPECT_EQ(level.GetDialogTimer(), 0);
    EXPECT_EQ(level.GetTextHintTimer(), 60);
}

TEST_F(LevelFrameTest, TheMainMenuLevelSkipsGameplayUpdates)
{
    SystemsRecorder systems;
    // True makes this the main menu's level. Compared with a gameplay frame, the weapons, quick
    // tap, enemy sounds and sounds entries are absent. Neither message timer was set, yet both
    // hide calls come at this first frame, because an unset timer counts as run out.
    CLevel level(true);
    log.clear();
    frame(level, 33);
    EXPECT_EQ(log, (std::vector<std::string>{"bullet time 33", "scripts 33", "ai 33", "pickups 33",
                                             "shaker 33", "hide dialog", "hide text hint"}));
}

// The message timers count down whatever their value: a line shown for 0 ms or less is hidden at
// the next frame.
TEST_F(LevelFrameTest, MessagesOfNoDurationAreHiddenAtTheNextFrame)
{
    SystemsRecorder systems;
    CLevel level(false);
    // Zero and a negative value both have to end at exactly 0 rather than keep falling. A frame of
    // 16 ms would otherwise leave -16 and -21.
    level.SetDialogTimer(0);
    level.SetTextHintTimer(-5);
    log.clear();
    frame(level, 16);
    EXPECT_NE(std::find(log.begin(), log.end(), "hide dialog"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "hide text hint"), log.end());
    EXPECT_EQ(level.GetDialogTimer(), 0);
    EXPECT_EQ(level.GetTextHintTimer(), 0);
}

TEST_F(LevelFrameTest, LetterboxMovesByRealTimeAndNeverOvershoots)
{
    // One frame of the given length, followed by the bar height in pixels and the interface alpha
    // expected after it.
    struct Step
    {
        int ms;
        int lineHeight;
        int alpha;
    };
    struct Case
    {
        int time;
        std::vector<Step> in;
        std::vector<Step> out;
    };
    // Height is 20 times the share of the letterbox reached, and alpha is 255 times the rest, both
    // cut to whole numbers. At 100 of 200 ms that gives 10 and 127. On the way out, 50 of 200 ms
    // leaves a share of 0.75, hence 15 and 63. The last step of each 200 ms list runs past the end
    // to show that the values stop at their limits.
    const Case cases[] = {
        // Time 0 jumps in one update.
        {0, {{1, 20, 0}}, {{1, 0, 255}}},
        // 200 ms: halfway after 100, full after 200, no further after 250.
        {200, {{100, 10, 127}, {100, 20, 0}, {50, 20, 0}}, {{50, 15, 63}, {150, 0, 255}, {100, 0, 255}}},
    };
    for (const Case& c : cases)
    {
        // A new level for each case starts from a closed letterbox, so no case depends on where
        // the previous one ended.
        CLevel level(false);
        level.StartCinematicEffect(c.time);
        for (const Step& s : c.in)
        {
            frame(level, s.ms);
            EXPECT_EQ(level.GetCinematicLineHeight(), s.lineHeight) << c.time;
            EXPECT_EQ(level.GetCinematicAlpha(), s.alpha) << c.time;
        }
        // The way out starts from the fully closed bars reached above. The same duration is used
        // for both directions.
        level.EndCinematicEffect(c.time);
        for (const Step& s : c.out)
        {
            frame(level, s.ms);
            EXPECT_EQ(level.GetCinematicLineHeight(), s.lineHeight) << c.time;
            EXPECT_EQ(level.GetCinematicAlpha(), s.alpha) << c.time;
        }
    }
}

TEST_F(LevelFrameTest, ScreenFadesDrawByKindAndTime)
{
    const std::string black255 = "rect 0,0,0,255 (0,0,1024,600)";
    struct Case
    {
        const char* name;
        int kind;
        int time;
        /// Frames of real time and the screen-fade rectangle drawn after each ("" for none).
        std::vector<std::pair<int, std::string>> frames;
    };
    // Kind 1 falls from 255 to nothing, while kinds 2 and 3 rise from 0. At 25 of 100 ms kind 2
    // has an alpha of 63.75, cut to 63, and at 60 ms kind 3 has 153. Once the time is up, kind 2
    // keeps drawing full black and the others draw nothing. With a duration of 0 they are in that
    // end state at once, before a frame has run.
    const Case cases[] = {
        {"kind 1 from black",
         1,
         100,
         {{0, black255}, {50, "rect 0,0,0,127 (0,0,1024,600)"}, {50, ""}, {50, ""}}},
        {"kind 2 to black and stays",
         2,
         100,
         {{0, "rect 0,0,0,0 (0,0,1024,600)"},
          {25, "rect 0,0,0,63 (0,0,1024,600)"},
          {75, black255},
          {500, black255}}},
        {"kind 3 to black then stops", 3, 100, {{60, "rect 0,0,0,153 (0,0,1024,600)"}, {40, ""}}},
        {"kind 1 of time 0 draws nothing", 1, 0, {{0, ""}, {10, ""}}},
        {"kind 2 of time 0 is black", 2, 0, {{0, black255}, {10, black255}}},
        {"kind 3 of time 0 draws nothing", 3, 0, {{0, ""}}},
    };
    for (const Case& c : cases)
    {
        CLevel level(false);
        level.StartFade(c.kind, c.time);
        for (const auto& [ms, rectangle] : c.frames)
        {
            // An entry of 0 ms draws without updating, which tests the state `StartFade` leaves by
            // itself.
            if (ms > 0)
                frame(level, ms);
            const std::vector<std::string> drawn = draw2D(level);
            // An empty name stands for no drawing at all, so it becomes an empty list and not a
            // list with one empty string.
            const std::vector<std::string> expected =
                rectangle.empty() ? std::vector<std::string>{} : std::vector<std::string>{rectangle};
            EXPECT_EQ(drawn, expected) << c.name << " after " << level.GetLevelTime();
        }
    }
}

TEST_F(LevelFrameTest, Render2DDrawsFadeLetterboxScreenFadeCrosshairInOrder)
{
    SystemsRecorder systems;
    CLevel level(false);
    // The durations of 0 complete the colour fade and the letterbox in the one frame below, while
    // the screen fade of 100 ms is caught halfway, at alpha 127. All the layers are therefore
    // visible in a single drawing, each with its own recognisable values.
    level.StartAlphaFadeing(vitrel::video::SColorf(1.0f, 0.5f, 0.0f, 0.5f), 0);
    level.StartCinematicEffect(0);
    level.StartFade(2, 100);
    frame(level, 50);
    // Colour fade at alpha 0.5 (×255 per component), full letterbox (20 px bars, interface alpha
    // 0), screen fade halfway to black.
    const std::vector<std::string> expected{"rect 255,127,0,127 (0,0,1024,600)",
                                            "rect 0,0,0,255 (0,0,1024,20)", "rect 0,0,0,127 (0,0,1024,600)",
                                            "crosshair 0", "rect 0,0,0,255 (0,580,1024,600)"};
    EXPECT_EQ(draw2D(level), expected);

    // Without a HUD no crosshair.
    systems.hud = false;
    std::vector<std::string> noHud = expected;
    noHud.erase(std::find(noHud.begin(), noHud.end(), "crosshair 0"));
    EXPECT_EQ(draw2D(level), noHud);

    // Over a state other than gameplay (or kind 19) only the colour fade is drawn.
    for (int state : {0, 2, 18})
    {
        g_topState = state;
        EXPECT_EQ(draw2D(level), (std::vector<std::string>{"rect 255,127,0,127 (0,0,1024,600)"})) << state;
    }
    g_topState = 19;
    // The HUD is still off at this point, so state 19 is compared with the drawing that lacks a
    // crosshair.
    EXPECT_EQ(draw2D(level).size(), noHud.size());
}

TEST_F(LevelFrameTest, RespawnResetsTheLevelInItsOrder)
{
    SystemsRecorder systems;
    CLevel level(false);
    // Everything set from here to the clearing of the log differs from the state a respawn should
    // leave, so each later check can fail. The two frames are needed because a duration of 0 takes
    // effect at an update: the first fills the letterbox, the second brings the colour fade to
    // full alpha.
    level.StartCinematicEffect(0);
    frame(level, 10);
    level.SetDialogTimer(500);
    level.SetSpawnedEnemies(4);
    level.SetMaxSpawnedEnemies(2);
    level.EnableDeathCam(false);
    level.StartAlphaFadeing(vitrel::video::SColorf(1.0f, 1.0f, 1.0f, 1.0f), 0);
    frame(level, 10);
    log.clear();

    // The two calls form one sequence and are checked as one list, so the boundary between them is
    // not visible in the expectations.
    level.InitRespawnStep();
    level.RespawnInit();

    EXPECT_EQ(log, (std::vector<std::string>{"init scripts", "reset pickups", "reset shaker",
                                             "no sniper view", "zoom out", "reset ai", "normal camera",
                                             "show all", "crosshair shown", "button 11 hidden",
                                             "button 10 hidden", "resume sounds", "reset quick tap"}));
    EXPECT_EQ(level.GetDialogTimer(), 0);
    EXPECT_EQ(level.GetSpawnedEnemies(), 0);
    // The maximum was set to 2 above, below the 4 enemies counted as spawned. Respawning brings
    // back the shared default instead of keeping the level's own value.
    EXPECT_EQ(level.GetMaxSpawnedEnemies(), CLevel::s_defaultMaxSpawnedEnemies);
    EXPECT_TRUE(level.GetDeathCam());
    EXPECT_EQ(level.GetFadeAlpha(), 0.0f);
    // The letterbox target went to 0 at once.
    frame(level, 1);
    // Drawing values follow at an update, so one frame of 1 ms is run before the height is read. A
    // letterbox closing over time would still show a bar after so short a step.
    EXPECT_EQ(level.GetCinematicLineHeight(), 0);
}

TEST_F(LevelFrameTest, InitSetsTheLevelUpInItsOrder)
{
    SystemsRecorder systems;
    CLevel level(false);
    // A value other than the default shows that `Init` really writes the maximum again, instead of
    // finding 15 there already.
    level.SetMaxSpawnedEnemies(3);
    log.clear();
    level.Init();
    EXPECT_EQ(log,
              (std::vector<std::string>{"init pickups", "weapons level start", "level weapons",
                                        "weapons player", "scene update -123456", "reset ai", "init scripts",
                                        "hide text hint", "no animated object", "reset shaker"}));
    EXPECT_EQ(CLevel::s_defaultMaxSpawnedEnemies, 15);
    EXPECT_EQ(level.GetMaxSpawnedEnemies(), 15);
    EXPECT_EQ(level.GetObjectiveMessageId(), -1);
    // Single player: one player, the local one for any index.
    EXPECT_EQ(CLevel::GetNoPlayers(), 1);
    // The index is not checked against the number of players here: 5 returns the same pointer as
    // the local player.
    EXPECT_EQ(level.GetPlayerWithIndex(5), level.GetPlayer());
}

/// The camera object as the camera library would make it: it records whether the level already
/// held it when its `Init` ran (its `Init` makes the level's camera the active one and asks the
/// level for it).
class ProbeCamera : public CGameObject
{
public:
    ProbeCamera() : CGameObject(13535) {}
    void Init(IZone* zone) override
    {
        CLevel* level = CLevel::GetLevel();
        // Read before the base class's `Init` runs, so it reports what the level held on entry. A
        // level that stored the camera only after initialising it would leave this false.
        heldAtInit = level && level->GetCameraObject() == this;
        record("camera init");
        CGameObject::Init(zone);
    }
    void Update(int ms) override
    {
        record(withInt("camera update", ms));
        CGameObject::Update(ms);
    }
    void onEvent(const IEvent* event, const EventManager* manager) override
    {
        record(withInt("camera event", static_cast<int>(event->m_id)));
        CGameObject::onEvent(event, manager);
    }
    // Static because the maker creates the camera inside the level, and the test has no pointer to
    // it beforehand. It also keeps the result apart from the camera's lifetime.
    static inline bool heldAtInit = false;
};

TEST_F(LevelFrameTest, CreatePlayersKeepsTheCameraBeforeItsInitAndSetsTheLevelFlags)
{
    // The maker is shared by all object managers in the process, so it is set back to null at the
    // end. A probe camera left installed would add its entries to later tests.
    CGameObjectManager::SetCameraMaker([]() -> CGameObject* { return new ProbeCamera(); });
    struct Case
    {
        const char* file;
        bool meleeDisabled;
        bool finalBattle;
        short playerTemplate;
    };
    // Each file name selects its flags and the player's template. The first row is the plain case
    // with neither flag; the second and third turn on one flag each with the same template 13580;
    // the last two change the template to 403 and 404 with both flags off.
    const Case cases[] = {
        {"us_level_004.lvc", false, false, 13580}, {"ps_02_mission.lvc", true, false, 13580},
        {"final_battle.lvc", false, true, 13580},  {"mexico_jungle.lvc", false, false, 403},
        {"nc_mission_01.lvc", false, false, 404},
    };
    for (const Case& c : cases)
    {
        // Reset for each file, otherwise a true from an earlier row would hide a failure in a
        // later one.
        ProbeCamera::heldAtInit = false;
        CLevel level(false);
        level.SetFileName(c.file);
        log.clear();
        level.CreatePlayers(12);
        EXPECT_TRUE(ProbeCamera::heldAtInit) << c.file;
        // The camera is initialised first and then updated once with a step of 0, still inside
        // `CreatePlayers`, before the first real frame.
        EXPECT_EQ(log, (std::vector<std::string>{"camera init", "camera update 0"})) << c.file;
        ASSERT_NE(level.GetPlayer(), nullptr) << c.file;
        EXPECT_NE(level.GetCameraObject(), nullptr);
        EXPECT_EQ(level.GetPlayer()->GetTemplateId(), c.playerTemplate) << c.file;
        EXPECT_EQ(level.FindObject(0), level.GetPlayer());
        // Without a match there is one player whatever index is asked for, and id 0 finds it too,
        // even though these levels were given no zones.
        EXPECT_EQ(level.GetPlayerWithIndex(7), level.GetPlayer());
        EXPECT_EQ(level.IsMeleeDisabled(), c.meleeDisabled) << c.file;
        EXPECT_EQ(level.IsFinalBattle(), c.finalBattle) << c.file;

        // The camera and the player update by the scaled step of each frame.
        log.clear();
        // No systems recorder is installed here, so nothing divides the step: 30 ms of real time
        // reach the camera as 30.
        frame(level, 30);
        EXPECT_EQ(log, (std::vector<std::string>{"camera update 30"}));
    }
    CGameObjectManager::SetCameraMaker(nullptr);
}

/// A level whose zones manager the test fills.
class ZonedLevel : public CLevel
{
public:
    // Gives the level an empty zones manager without loading a file. It is assigned in this
    // constructor's body, after the base class has been built.
    ZonedLevel() { m_zonesManager = new CZonesManager(); }
    CZonesManager& zones() { return *m_zonesManager; }
};

TEST_F(LevelFrameTest, FindObjectSearchesTheActiveZonesFirst)
{
    // No probe camera is wanted here, so the maker is cleared whatever an earlier test may have
    // left.
    CGameObjectManager::SetCameraMaker(nullptr);
    ZonedLevel level;
    level.CreatePlayers(1);
    // With no zone at all, 0 is still the player and nothing else is found.
    EXPECT_EQ(level.FindObject(0), level.GetPlayer());
    EXPECT_EQ(level.FindObject(7), nullptr);

    auto* inactive = new CZone();
    auto* active = new CZone();
    // The inactive zone is added first on purpose. A plain search in list order would find its
    // object 7, so finding the other one proves that active zones take precedence.
    level.zones().AddZone(inactive);
    level.zones().AddZone(active);
    active->RegisterActive();

    auto makeObject = [](int id)
    {
        // The id that the lookup compares comes from `m_id` in this record, not from the
        // constructor's argument, which is 1 for all three objects. Inside the lambda, `record`
        // names this local and hides the logging function.
        CComponentBase record;
        record.m_id = id;
        auto* object = new CGameObject(1);
        object->InitComponentBase(&record, false);
        return object;
    };
    CGameObject* inInactive = makeObject(7);
    CGameObject* inActive = makeObject(7);
    CGameObject* onlyInactive = makeObject(8);
    inactive->AddObject(inInactive);
    inactive->AddObject(onlyInactive);
    active->AddObject(inActive);
    // The zones take in added objects through their add and remove lists, so both are brought up
    // to date before the first lookup.
    inactive->UpdateAddRemoveLists();
    active->UpdateAddRemoveLists();

    // Same id in both: the active zone's, although the inactive zone comes first in the list.
    EXPECT_EQ(level.FindObject(7), inActive);
    // Object 8 exists in the inactive zone alone and is still found, so active zones are searched
    // first but not exclusively.
    EXPECT_EQ(level.FindObject(8), onlyInactive);
    EXPECT_EQ(level.FindObject(9), nullptr);
    EXPECT_EQ(level.FindObject(0), level.GetPlayer());
    // Once the zone is no longer active, list order decides.
    active->UnregisterActive();
    // With neither zone active, the same id 7 gives the object of the first zone in the list,
    // where it gave the second zone's object before.
    EXPECT_EQ(level.FindObject(7), inInactive);
}

TEST_F(LevelFrameTest, TheMainMenuCameraHearsGlobalEventsFourAndFiveUntilTheLevelGoes)
{
    // Declared outside the blocks of the levels, so it is still there when a level's camera goes,
    // and can raise events again afterwards.
    GlobalEventManager events;
    CGameObjectManager::SetCameraMaker([]() -> CGameObject* { return new ProbeCamera(); });
    auto raiseAll = [&events]()
    {
        // Ids 3 and 6 are the neighbours just outside the expected pair. They show that the camera
        // listens to exactly 4 and 5 within this range.
        for (unsigned id : {3u, 4u, 5u, 6u})
            events.raiseSync(EvGeneric(id));
        // The queue is processed once with a step of 0 as well, so an event that was not delivered
        // straight away would still appear in the log before it is compared.
        events.UpdateEvents(0);
    };
    struct Case
    {
        bool mainMenu;
        std::vector<std::string> heard;
    };
    const Case cases[] = {{true, {"camera event 4", "camera event 5"}}, {false, {}}};
    for (const Case& c : cases)
    {
        {
            CLevel level(c.mainMenu);
            // `Init` makes the camera through the maker and also logs camera entries, so the log
            // is cleared after it and before the events are raised.
            level.Init();
            log.clear();
            raiseAll();
            EXPECT_EQ(log, c.heard) << c.mainMenu;
        }
        // The level's camera is gone and no longer listens.
        log.clear();
        raiseAll();
        EXPECT_TRUE(log.empty()) << c.mainMenu;
    }
    CGameObjectManager::SetCameraMaker(nullptr);
}

} // namespace

namespace
{

/// An object that counts its debug drawings.
class DrawCounter : public CGameObject
{
public:
    // Counts calls and draws nothing, so the number tells how many times the zones manager reached
    // this object.
    DrawCounter() : CGameObject(1) {}
    void Draw() override { ++draws; }
    int draws = 0;
};

} // namespace

TEST_F(LevelFrameTest, InitShowsEveryZoneOnceAndDebugDrawingFollowsItsSwitch)
{
    SystemsRecorder systems;
    CGameObjectManager::SetCameraMaker(nullptr);
    ZonedLevel level;
    auto* hidden = new CZone();
    auto* shown = new CZone();
    level.zones().AddZone(hidden);
    level.zones().AddZone(shown);
    // A zone already visible keeps its single registration.
    shown->ForceVisible();
    // Placed by the level file: the zone is its start zone too.
    auto* inZone = new DrawCounter();
    inZone->SetZone(hidden);
    inZone->SetHomeZone(hidden);
    hidden->UpdateAddRemoveLists();
    DrawCounter global;
    // A global object belongs to no zone. This one is a local declared after the level, so it is
    // destroyed first, and the test takes it out of the manager before that happens.
    level.zones().AddGlobalObject(&global);

    level.Init();
    for (const CZone* zone : level.zones().GetZones())
    {
        EXPECT_TRUE(zone->IsVisible());
        EXPECT_TRUE(zone->GetSceneNode()->isVisible());
        // One registration is expected for both zones: the hidden one gains it from `Init`, and
        // the shown one keeps the one from `ForceVisible`. A second registration would make the
        // count 2, and a single release would then no longer switch the zone off.
        EXPECT_EQ(zone->GetActiveCount(), 1);
    }

    // The switch is static and shared by all levels, so its old value is kept and put back after
    // the loop.
    const bool saved = CLevel::s_bDebugEntities;
    struct Case
    {
        bool debug;
        int draws;
    };
    // Drawn by the zones manager only while the switch is on: the object of the (now active) zone
    // and the global object.
    for (const Case c : {Case{false, 0}, Case{true, 1}})
    {
        CLevel::s_bDebugEntities = c.debug;
        // Both counters start from 0 for each case, so the result is the drawings of one call:
        // none while off, exactly one for each object while on.
        inZone->draws = 0;
        global.draws = 0;
        level.RenderDebug();
        EXPECT_EQ(inZone->draws, c.draws) << c.debug;
        EXPECT_EQ(global.draws, c.draws) << c.debug;
    }
    CLevel::s_bDebugEntities = saved;
    level.zones().RemoveGlobalObject(&global);
}

namespace
{

/// The multiplayer profile's nickname, as the shop's services give it.
class ProfileShop : public CNullShopServices
{
public:
    // The previous shop is read before this one is installed, and the destructor restores it. The
    // match tests create it before the level, since creating players asks for the nickname and the
    // experience.
    ProfileShop() : m_previous(IShopServices::Get()) { IShopServices::Set(this); }
    ~ProfileShop() override { IShopServices::Set(m_previous); }
    const char* GetMpNickname() override { return "Ann"; }
    int GetMpProfileExperience() override { return 4321; }

private:
    IShopServices* m_previous;
};

/// A library with the two match player templates (1004 the local player, 1002 another player's
/// avatar), each with only a mesh record, and one zone with two spawn points per team: 11 and 12
/// for team 1 (the cops' points), 21 and 22 for team 2.
class MatchPlayersTest : public LevelFrameTest
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        // The base fixture installs the log and the shell services first; `TearDown` undoes the
        // steps in the opposite order, removing this fixture's files before calling the base.
        LevelFrameTest::SetUp();
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
        testsupport::GolLibraryWriter library;
        for (int id : {1004, 1002})
        {
            testsupport::GolTemplate entry;
            entry.id = id;
            entry.name = "player" + std::to_string(id);
            testsupport::GolComponent mesh;
            mesh.type = 1;
            // The mesh name matches none of the four names in `kModels`. The later comparison of
            // each player's mesh therefore shows that the level replaced the template's model by
            // the one for the player's index.
            mesh.record.Str("template.vdae")
                .Flag(false)
                .Flag(false)
                .Flag(false)
                .Flag(false)
                .Flag(false)
                .Str("");
            entry.components.push_back(mesh);
            library.Add(entry);
        }
        Write("gol.bin", library.Write());
        lvc::LvcWriter level;
        level.Zone(lvc::HeadWithId(1));
        // Points created with the cops flag go to team 1 and the others to team 2. Their ids start
        // with the team's number, so a wrong team is easy to read from a failure message.
        level.SpawnPoint(lvc::HeadWithId(11), false, /*forCops=*/true);
        level.SpawnPoint(lvc::HeadWithId(12), false, /*forCops=*/true);
        level.SpawnPoint(lvc::HeadWithId(21), false);
        level.SpawnPoint(lvc::HeadWithId(22), false);
        Write("mp_level.lvc", level.Write());
    }
    void TearDown() override
    {
        for (const char* name : {"gol.bin", "mp_level.lvc"})
            std::remove((std::string(m_folder) + "/" + name).c_str());
        rmdir(m_folder);
        LevelFrameTest::TearDown();
    }
    void Write(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        // Opened for writing from scratch, so calling this again with the same name replaces the
        // earlier file. If the file can't be opened, the assertion leaves this helper alone, not
        // the calling test.
        std::FILE* f = std::fopen((std::string(m_folder) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    /// Loads the level's records (its spawn points) into `level`.
    void Load(CLevel& level)
    {
        // The sources have to be set before loading begins, because the file name is looked up
        // through them.
        level.SetLoadingSources(m_fileSystem.get(), nullptr);
        ASSERT_GE(level.InitLoading("mp_level.lvc"), 0);
        // A result of 0 means that loading is finished. The limit of 100 steps stops the test from
        // hanging should that result never come.
        for (int steps = 0; steps < 100 && level.LoadStep() != 0; ++steps)
        {
        }
    }

    testsupport::TempPattern m_folder{"mpplayers-"};
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
};

// The per-index models and team numbers of a match, worked from the level's player table.
const char* const kModels[4] = {"MC.vdae", "el_diablo.vdae", "mex_gang_05.vdae", "zavizuv.vdae"};
const int kTeams[4] = {1, 2, 2, 1};

int SpawnPointOf(const std::string& entry)
{
    // Takes the number after the last space: "remote player 2 at 21" gives 21. It expects an entry
    // in that form, since text without a number at the end makes `stoi` throw.
    return std::stoi(entry.substr(entry.rfind(' ') + 1));
}

TEST_F(MatchPlayersTest, AFourPlayerMatchBuildsEachPlayerWithItsModelIndexAndTeamSpawnPoint)
{
    struct Case
    {
        const char* what;
        bool server;
        int localIndex; // what the server told a client; the server is always 0
        bool teamGame;
    };
    // The hosts start with a local index of 5, which lies outside the four players, so a 0 found
    // afterwards must have been written by `CreatePlayers`. The client's index 2 is already valid
    // and has to survive unchanged.
    const Case cases[] = {
        {"team game host", true, 5, true},
        {"death match host", true, 5, false},
        {"team game client", false, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SystemsRecorder systems;
        // With components available, the level makes the "match player" call for its local player,
        // which the counting of set-up calls below relies on.
        systems.playerToken = true;
        systems.fileSystem = m_fileSystem.get();
        ProfileShop shop;
        MpManager match;
        // Handed to the match and not deleted by this test. The role is chosen before that, by
        // starting it as server or as client.
        auto* comms = new Comms();
        if (c.server)
            comms->StartServer_BT();
        else
            comms->StartClient_BT();
        match.SetComms(comms);
        match.m_transportKind = 3;
        // Game type 2 is the team game and 1 the death match; the teams expected below follow from
        // this choice.
        match.m_gameType = c.teamGame ? 2 : 1;
        match.m_localPlayerIndex = c.localIndex;
        {
            CLevel level(false);
            // The spawn points have to be in the level before the players are created, because
            // each player is placed at one of them.
            Load(level);
            log.clear();
            level.CreatePlayers(4);
            const int local = c.server ? 0 : c.localIndex;
            EXPECT_EQ(match.m_localPlayerIndex, local);
            ASSERT_EQ(match.m_players.size(), 4u);

            // One set-up call per index, in index order: the local player's component, every other
            // index's avatar; each with a spawn point of its team (its index's in a team game).
            std::vector<std::string> setUps;
            // Searching backwards from position 0 can match at the start alone, so this is a test
            // for the prefix. Other entries in the log, such as those of the managers, are
            // skipped.
            for (const std::string& entry : log)
                if (entry.rfind("match player", 0) == 0 || entry.rfind("remote player", 0) == 0)
                    setUps.push_back(entry);
            ASSERT_EQ(setUps.size(), 4u);
            for (int i = 0; i < 4; ++i)
            {
                SCOPED_TRACE(i);
                const MpPlayer* player = match.m_players[static_cast<std::size_t>(i)];
                ASSERT_NE(player, nullptr);
                EXPECT_EQ(player->m_index, i);
                ASSERT_NE(player->m_object, nullptr);
                // For the client with index 2, player 2 is built from template 1004 and players 0,
                // 1 and 3 from 1002. On a host player 0 is the one from 1004.
                EXPECT_EQ(player->m_object->GetTemplateId(), i == local ? 1004 : 1002);
                EXPECT_EQ(std::string(player->m_object->GetMeshFile().c_str()), kModels[i]);
                EXPECT_EQ(player->m_object->IsEnabled(), i == local) << "avatars start disabled";
                EXPECT_EQ(player->m_team, c.teamGame ? kTeams[i] : 0);
                const std::string prefix =
                    (i == local ? "match player " : "remote player ") + std::to_string(i);
                // Including " at " after the index makes the whole number count: without it, an
                // entry for player 10 would also pass as player 1.
                EXPECT_EQ(setUps[static_cast<std::size_t>(i)].rfind(prefix + " at ", 0), 0u)
                    << setUps[static_cast<std::size_t>(i)];
                const int spawnPoint = SpawnPointOf(setUps[static_cast<std::size_t>(i)]);
                // Outside a team game everyone is of team 0, which takes any point.
                if (!c.teamGame)
                {
                    // Which of the permitted points is picked is left open; the checks accept any
                    // that suits the team.
                    EXPECT_TRUE(spawnPoint == 11 || spawnPoint == 12 || spawnPoint == 21 || spawnPoint == 22)
                        << spawnPoint;
                }
                else if (kTeams[i] == 1)
                {
                    EXPECT_TRUE(spawnPoint == 11 || spawnPoint == 12) << spawnPoint;
                }
                else
                {
                    EXPECT_TRUE(spawnPoint == 21 || spawnPoint == 22) << spawnPoint;
                }
            }
            EXPECT_EQ(level.GetPlayer(), match.m_players[static_cast<std::size_t>(local)]->m_object);
            // The local player's experience comes from the shop's profile.
            EXPECT_EQ(match.m_players[static_cast<std::size_t>(local)]->m_experience, 4321);

            // The host registers every index: its own under the profile's nickname on device 0,
            // the others with no name and no device yet; clients register nobody.
            for (int i = 0; i < 4; ++i)
            {
                SCOPED_TRACE(i);
                // Taken from a separate table of registrations, not from the player list above. A
                // client fills the player list as well but leaves these entries in state 0.
                const MpManager::PlayerDetails& details = match.m_playerDetails[i];
                if (!c.server)
                {
                    EXPECT_EQ(details.state, 0);
                    continue;
                }
                EXPECT_EQ(details.state, 1);
                EXPECT_EQ(details.playerId, i);
                EXPECT_EQ(details.team, c.teamGame ? kTeams[i] : 0);
                EXPECT_EQ(details.reserved, -1);
                EXPECT_EQ(details.device, i == 0 ? 0 : -1);
                // The length is limited to the size of the array, so a nickname that fills it
                // without a closing zero is still read within bounds.
                EXPECT_EQ(std::string(details.nickname, strnlen(details.nickname, sizeof details.nickname)),
                          i == 0 ? "Ann" : "");
            }
            // The match lives longer than the level, so its players are deleted explicitly while
            // the level that built them still exists.
            level.DeleteMatchPlayers();
        }
    }
}

TEST_F(MatchPlayersTest, ADeathMatchStartsEveryoneAsTeamZeroAndTheLevelEndsTheMatchsCommunication)
{
    // Only the cops' spawn points: team 2 would find none, team 0 takes every point.
    lvc::LvcWriter copsOnly;
    copsOnly.Zone(lvc::HeadWithId(1));
    copsOnly.SpawnPoint(lvc::HeadWithId(11), false, /*forCops=*/true);
    copsOnly.SpawnPoint(lvc::HeadWithId(12), false, /*forCops=*/true);
    // Replaces the level file written by `SetUp` before `Load` reads it. With just points 11 and
    // 12 left, a player wrongly put in team 2 could not be given a valid point.
    Write("mp_level.lvc", copsOnly.Write());

    SystemsRecorder systems;
    systems.playerToken = true;
    systems.fileSystem = m_fileSystem.get();
    ProfileShop shop;
    MpManager match;
    auto* comms = new Comms();
    comms->StartServer_BT();
    match.SetComms(comms);
    match.m_transportKind = 3;
    match.m_gameType = 1; // death match
    {
        CLevel level(false);
        Load(level);
        log.clear();
        level.CreatePlayers(4);
        std::vector<int> spawnPoints;
        for (const std::string& entry : log)
            if (entry.rfind("match player", 0) == 0 || entry.rfind("remote player", 0) == 0)
                spawnPoints.push_back(SpawnPointOf(entry));
        ASSERT_EQ(spawnPoints.size(), 4u);
        // Four players share two points, so at least two of them get the same one; a point is not
        // used up when it is taken.
        for (int spawnPoint : spawnPoints)
            EXPECT_TRUE(spawnPoint == 11 || spawnPoint == 12) << spawnPoint;
        level.DeleteMatchPlayers();
        // Deleting the players leaves the communication in place. This check separates that step
        // from the level's destruction, after which the pointer has to be null.
        EXPECT_EQ(match.GetComms(), comms);
    }
    EXPECT_EQ(match.GetComms(), nullptr) << "the game level's end ends the communication";
}

} // namespace
