#include "game/level/CLevel.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/TEMP_c69b_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

/// The script host's part, written to a shared call list.
class ScriptRecorder : public IScriptServices
{
public:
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
class Recorder : public TEMP_c69b_ICinematicSound,
                 public TEMP_c69b_ICinematicHud,
                 public TEMP_c69b_ICinematicPlayer
{
public:
    Recorder()
    {
        TEMP_c69b_ICinematicSound::Set(this);
        TEMP_c69b_ICinematicHud::Set(this);
        TEMP_c69b_ICinematicPlayer::Set(this);
    }
    ~Recorder() override
    {
        TEMP_c69b_ICinematicSound::Set(nullptr);
        TEMP_c69b_ICinematicHud::Set(nullptr);
        TEMP_c69b_ICinematicPlayer::Set(nullptr);
    }

    void OnStartCinematic() override { m_calls.push_back("sound start"); }
    void OnStopCinematic() override { m_calls.push_back("sound stop"); }
    void OnSkipCinematic() override { m_calls.push_back("sound skip"); }

    void ShowAllControls(bool show) override
    {
        m_calls.push_back(show ? "controls shown" : "controls hidden");
    }
    void ShowCrosshair(bool show) override
    {
        m_calls.push_back(show ? "crosshair shown" : "crosshair hidden");
    }
    void EnterSniperMode() override { m_calls.push_back("sniper view"); }
    void ShowSkipButton(bool show) override { m_calls.push_back(show ? "skip shown" : "skip hidden"); }
    void HideTextHint() override { m_calls.push_back("hint hidden"); }
    void StartCinematicEffect(int ms) override { m_calls.push_back("letterbox in " + std::to_string(ms)); }
    void EndCinematicEffect(int ms) override { m_calls.push_back("letterbox out " + std::to_string(ms)); }

    void StartCinematic(const vitrel::core::vector3d<float>& direction, float parameter) override
    {
        m_calls.push_back("player start " + std::to_string(static_cast<int>(direction.X)) + " " +
                          std::to_string(static_cast<int>(parameter)));
    }
    void EndCinematic() override { m_calls.push_back("player end"); }
    bool IsCurrentWeaponSniper() const override { return m_sniper; }

    std::vector<std::string> m_calls;
    ScriptRecorder m_scripts{m_calls};
    bool m_sniper = false;
};

} // namespace

TEST(LevelCinematicTest, StartEndAndSkipCallTheServicesInOrder)
{
    CLevel level;
    Recorder recorder;
    level.StartCinematic(vitrel::core::vector3d<float>(5, 0, 0), 1.0f, true);
    EXPECT_EQ(recorder.m_calls, (std::vector<std::string>{
                                    "sound start", "player start 5 1", "controls hidden", "letterbox in 200",
                                    "crosshair hidden", "skip shown", "script start", "hint hidden"}));
    recorder.m_calls.clear();
    level.StartCinematic(vitrel::core::vector3d<float>(0, 0, 0), 0.0f, false);
    EXPECT_EQ(std::count(recorder.m_calls.begin(), recorder.m_calls.end(), "skip shown"), 0);

    recorder.m_calls.clear();
    level.EndCinematic(true);
    EXPECT_EQ(recorder.m_calls,
              (std::vector<std::string>{"sound stop", "player end", "controls shown", "letterbox out 200",
                                        "crosshair shown", "skip hidden", "script end", "hint hidden"}));
    recorder.m_calls.clear();
    recorder.m_sniper = true;
    level.EndCinematic(false);
    EXPECT_EQ(recorder.m_calls,
              (std::vector<std::string>{"sound stop", "player end", "letterbox out 200", "sniper view",
                                        "skip hidden", "script end", "hint hidden"}));

    recorder.m_calls.clear();
    level.SkipCinematic();
    EXPECT_EQ(recorder.m_calls, (std::vector<std::string>{"script skip", "sound skip"}));
}

TEST(LevelCinematicTest, WithoutServicesNothingIsCalled)
{
    CLevel level;
    level.StartCinematic(vitrel::core::vector3d<float>(0, 0, 0), 0.0f, true);
    level.EndCinematic(true);
    level.SkipCinematic();
}
