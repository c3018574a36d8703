/*
 * Checks which calls a CLevel makes into the sound, player, HUD and script services when a
 * cinematic starts, ends or is skipped, and how its letterbox moves meanwhile. Two recorders
 * install themselves as the global services and append to one list of strings, so the order of
 * calls across services can be compared as a whole. They must be alive while the level is driven,
 * since their destructors clear the service pointers. The letterbox cases use no recorder: they
 * advance the level's timer by hand and read back factor, line height and alpha.
 */
#include "tests/support/services/CNullPlayerServices.h"
#include "tests/support/services/CNullScriptServices.h"
#include "game/level/CLevel.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/ISoundServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullSoundServices.h"

using vector3df = vitrel::core::vector3d<float>;

namespace
{

/// The script host's part, written to a shared call list.
class ScriptRecorder : public CNullScriptServices
{
public:
    // Keeps a reference to the list, not a copy, so the script entries land in order between those
    // of the list's owner. The list has to outlive this object.
    explicit ScriptRecorder(std::vector<std::string>& calls) : m_calls(calls) { IScriptServices::Set(this); }
    ~ScriptRecorder() override { IScriptServices::Set(nullptr); }

    int LoadFromBuffer(const char*, int, const char*, bool) override { return 0; }
    int GetFuncRef(const char*) override { return -1; }
    void SetGlobal(const char*, int) override {}
    int StartFunction(int, int, ScriptParam*) override { return 1; }
    void SetCurrentObject(void*, int) override {}
    void StartCinematic() override { m_calls.push_back("script start"); }
    void EndCinematic() override { m_calls.push_back("script end"); }
    void SkipCinematic() override { m_calls.push_back("script skip"); }

    std::vector<std::string>& m_calls;
};

/// Records every call of the level's cinematic mode into the services, in order.
class Recorder : public CNullSoundServices, public CNullHudServices, public CNullPlayerServices
{
public:
    // The members are built before this body runs, so the script service is already installed when
    // the other three follow.
    Recorder()
    {
        ISoundServices::Set(this);
        IHudServices::Set(this);
        IPlayerServices::Set(this);
    }
    // The body clears three services; the script service is cleared after it, when m_scripts is
    // destroyed.
    ~Recorder() override
    {
        ISoundServices::Set(nullptr);
        IHudServices::Set(nullptr);
        IPlayerServices::Set(nullptr);
    }

    void SetListenerPos(const vector3df&, const vector3df&, const vector3df&) override {}
    void OnStartCinematic() override { m_calls.push_back("sound start"); }
    void OnStopCinematic() override { m_calls.push_back("sound stop"); }
    void OnSkipCinematic() override { m_calls.push_back("sound skip"); }

    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    void HudShowAll() override { m_calls.push_back("controls shown"); }
    void HudHideAll() override { m_calls.push_back("controls hidden"); }
    void HudShowCrosshair(bool show) override
    {
        m_calls.push_back(show ? "crosshair shown" : "crosshair hidden");
    }
    void HudShowKillerInfo() override { m_calls.push_back("killer info"); }
    void HudEnableSniperMode(bool enable) override
    {
        m_calls.push_back(enable ? "sniper view" : "no sniper view");
    }
    void HudSniperZoomOut() override { m_calls.push_back("zoom out"); }
    void HudHideTextHint() override { m_calls.push_back("hint hidden"); }
    void SetButtonVisible(int id, bool visible) override
    {
        m_calls.push_back("button " + std::to_string(id) + (visible ? " shown" : " hidden"));
    }
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}

    bool ReadPlayer(CGameObject*, SPlayerView&) override { return false; }
    bool IsWatchingCinematic(CGameObject*) override { return false; }
    // Keeps just X of the direction and cuts both floats to whole numbers: a start with (5, 0, 0)
    // and 1.0 reads "player start 5 1". Y and Z leave no trace in the list.
    void StartCinematic(CGameObject* player, const vector3df& direction, float parameter) override
    {
        m_calls.push_back(std::string(player == m_player ? "player" : "other") + " start " +
                          std::to_string(static_cast<int>(direction.X)) + " " +
                          std::to_string(static_cast<int>(parameter)));
    }
    void EndCinematic(CGameObject* player) override
    {
        m_calls.push_back(std::string(player == m_player ? "player" : "other") + " end");
    }
    // Read at each call, so a test can change the weapon between two cinematics through m_sniper.
    bool IsCurrentWeaponSniper(CGameObject*) override { return m_sniper; }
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

    std::vector<std::string> m_calls;
    // Declared after m_calls and therefore destroyed before it, which keeps the reference inside
    // valid for as long as this member exists.
    ScriptRecorder m_scripts{m_calls};
    bool m_sniper = false;
    /// Stands for the level's player object; only its address is compared.
    CGameObject* m_player = reinterpret_cast<CGameObject*>(&m_sniper);
};

} // namespace

TEST(LevelCinematicTest, StartEndAndSkipCallTheServicesInOrder)
{
    CLevel level;
    // Created after the level, so it is destroyed first and the level's destructor runs with these
    // services taken out.
    Recorder recorder;
    level.SetPlayer(recorder.m_player);
    // The third argument decides about button 10: with true "button 10 shown" is expected, with
    // false in the next start it must be missing.
    level.StartCinematic(vector3df(5, 0, 0), 1.0f, true);
    EXPECT_EQ(recorder.m_calls, (std::vector<std::string>{"sound start", "player start 5 1",
                                                          "controls hidden", "crosshair hidden",
                                                          "button 10 shown", "script start", "hint hidden"}));
    recorder.m_calls.clear();
    // A zoomed sniper view has to be left before anything else happens, hence the check on the
    // first entry.
    level.SetSniperZoom(true);
    level.StartCinematic(vector3df(0, 0, 0), 0.0f, false);
    EXPECT_EQ(recorder.m_calls.front(), "zoom out");
    EXPECT_EQ(std::count(recorder.m_calls.begin(), recorder.m_calls.end(), "button 10 shown"), 0);

    recorder.m_calls.clear();
    level.EndCinematic(true);
    EXPECT_EQ(recorder.m_calls,
              (std::vector<std::string>{"sound stop", "player end", "controls shown", "crosshair shown",
                                        "button 10 hidden", "script end", "hint hidden"}));
    recorder.m_calls.clear();
    // Two inputs differ from the end above: the weapon now counts as a sniper weapon and the flag
    // is false. "sniper view" stands where the crosshair came back, and "controls shown" is gone.
    recorder.m_sniper = true;
    level.EndCinematic(false);
    EXPECT_EQ(recorder.m_calls, (std::vector<std::string>{"sound stop", "player end", "sniper view",
                                                          "button 10 hidden", "script end", "hint hidden"}));

    recorder.m_calls.clear();
    // A skip tells the script host first and the sound second, while start and end begin with the
    // sound.
    level.SkipCinematic();
    EXPECT_EQ(recorder.m_calls, (std::vector<std::string>{"script skip", "sound skip"}));
    // The level deletes the player it holds; this one is the test's.
    level.SetPlayer(nullptr);
}

TEST(LevelCinematicTest, LetterboxMovesInAndOutOverItsTransitionTime)
{
    CLevel level;
    level.StartCinematic(vector3df(0, 0, 0), 0.0f, false);
    EXPECT_EQ(level.GetCinematicFactor(), 0.0f);
    EXPECT_EQ(level.GetCinematicAlpha(), 255);
    // 50 of 200 ms: a quarter of the bars, int(20 × 0.25) = 5 px, int(0.75 × 255) = 191.
    level.UpdateCinematcTimer(50);
    EXPECT_FLOAT_EQ(level.GetCinematicFactor(), 0.25f);
    EXPECT_EQ(level.GetCinematicLineHeight(), 5);
    EXPECT_EQ(level.GetCinematicAlpha(), 191);
    // Never past the target.
    level.UpdateCinematcTimer(1000);
    // 1050 ms in total would be 5.25 times the transition, so the factor has to be held at 1: the
    // full 20 px and int(0 × 255) = 0.
    EXPECT_EQ(level.GetCinematicFactor(), 1.0f);
    EXPECT_EQ(level.GetCinematicLineHeight(), 20);
    EXPECT_EQ(level.GetCinematicAlpha(), 0);

    level.EndCinematic(true);
    // The way out takes the same 200 ms: after 100 ms half of the bars is left, int(20 × 0.5) = 10
    // px. The next 150 ms make 250 in total and must stop at 0, not at -0.25.
    level.UpdateCinematcTimer(100);
    EXPECT_FLOAT_EQ(level.GetCinematicFactor(), 0.5f);
    EXPECT_EQ(level.GetCinematicLineHeight(), 10);
    level.UpdateCinematcTimer(150);
    EXPECT_EQ(level.GetCinematicFactor(), 0.0f);

    // A transition time of 0 jumps.
    level.StartCinematicEffect(0);
    // Even 0 elapsed ms has to reach the target here. A plain elapsed / transition would be 0 / 0,
    // so this time can't go through the ordinary division.
    level.UpdateCinematcTimer(0);
    EXPECT_EQ(level.GetCinematicFactor(), 1.0f);
}

// With no service installed the level still runs its own part of the cinematic: the letterbox
// comes in over its 200 ms and goes out again.
TEST(LevelCinematicTest, WithoutServicesTheLetterboxStillMovesInAndOut)
{
    // The program's own services may be installed by the libraries this executable links: take
    // them out for this case and put them back after.
    struct Uninstalled
    {
        // Member initialisers run before the constructor body, so the four pointers are read
        // before that body sets them to null.
        IHudServices* hud = IHudServices::Get();
        ISoundServices* sound = ISoundServices::Get();
        IPlayerServices* player = IPlayerServices::Get();
        IScriptServices* script = IScriptServices::Get();
        Uninstalled()
        {
            IHudServices::Set(nullptr);
            ISoundServices::Set(nullptr);
            IPlayerServices::Set(nullptr);
            IScriptServices::Set(nullptr);
        }
        ~Uninstalled()
        {
            IHudServices::Set(hud);
            ISoundServices::Set(sound);
            IPlayerServices::Set(player);
            IScriptServices::Set(script);
        }
    } uninstalled;
    // Declared after uninstalled, so the level is destroyed while the services are still out.
    CLevel level;
    level.StartCinematic(vector3df(0, 0, 0), 0.0f, true);
    level.UpdateCinematcTimer(200);
    EXPECT_EQ(level.GetCinematicFactor(), 1.0f);
    EXPECT_EQ(level.GetCinematicLineHeight(), 20);
    level.EndCinematic(true);
    // A skip after the end must not disturb the closing: 200 ms later the factor is 0 and alpha is
    // back at 255.
    level.SkipCinematic();
    level.UpdateCinematcTimer(200);
    EXPECT_EQ(level.GetCinematicFactor(), 0.0f);
    EXPECT_EQ(level.GetCinematicAlpha(), 255);
}
