// The crane minigame on the script test level with the in-game movie loaded: a crane of three
// nodes with its "c02_pick" clip, a tank and the drop target; level scripts that run the crane and
// the interrogation.
#include "ScriptLevelFixture.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "tools/TempFolder.h"
#include "tests/support/services/CNullSoundServices.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/hud/MinigameArea.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashJoystick.h"
#include "tests/engine/collada/AnimationPlaybackFixture.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tools/movies/HudMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using scripttest::ScriptLevelFixture;
using vector3df = vitrel::core::vector3d<float>;

constexpr int kCrane = 5000;
constexpr int kTank = 5001;
constexpr int kDrop = CMinigameControls::kCraneDropTargetId;
/// A crane without its hook node.
constexpr int kBrokenCrane = 5002;
constexpr float kHookTop = 500.0f;
constexpr float kHookDrop = 400.0f;
/// The lowest the hook goes, where the tank stands.
constexpr float kTankZ = kHookTop - kHookDrop;
/// Where the tank is put down. The hook is sampled every 16.5 ms of the clip (33 ms frames at half
/// speed), so it is grabbed and later lowered to within 6.6 of kTankZ: the tank comes below
/// kDropZ + 10 (the set-down height) on the way down and is set on the drop target's height.
constexpr float kDropZ = kTankZ - 2.0f;

/// Records the labels played and stopped.
class CraneSounds : public CNullSoundServices
{
public:
    long long Play(const char* label, const vector3df&, int, bool) override
    {
        played.push_back(label);
        return 1;
    }
    void Stop(const char* label, int fade) override
    {
        stopped.push_back(std::string(label) + "/" + std::to_string(fade));
    }
    int Count(const std::string& label) const
    {
        return static_cast<int>(std::count(played.begin(), played.end(), label));
    }
    std::vector<std::string> played;
    std::vector<std::string> stopped;
};

class MinigameCraneTest : public ScriptLevelFixture
{
protected:
    void SetUp() override
    {
        ScriptLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (Level()->GetPlayerComponent() == nullptr)
            Level()->SetPlayerComponent(Component());
        m_savedSound = ISoundServices::Get();
        ISoundServices::Set(&m_sounds);
        MakeCrane(kCrane, true);
        MakeCrane(kBrokenCrane, false);
        MakePlain(kTank, vector3df(-300.0f, 100.0f, kTankZ));
        MakePlain(kDrop, vector3df(-300.0f, -140.0f, kDropZ));
        LoadHud();
        Frame();
    }

    void TearDown() override
    {
        if (m_flash != nullptr)
        {
            m_flash->SetInternalState(2);
            m_flash->Release();
        }
        if (!m_movieFolder.empty())
            std::system(("rm -rf '" + m_movieFolder + "'").c_str());
        ISoundServices::Set(m_savedSound);
        ScriptLevelFixture::TearDown();
    }

    /// The crane at the origin: "ROOT-node" 500 up and turned so that its children's x axis runs
    /// along the world's −y, under it "horizontal-node" (whose position's x is therefore along −y),
    /// under that the hook "crane_head-node". "c02_pick" (0–1000
    /// ms) lowers the hook by 400 until 500 ms, where "CRANE_GRAB_BOTTLE" fires, and raises it.
    void MakeCrane(int id, bool withHook)
    {
        testsupport::VdaeNode head;
        head.id = "crane_head-node";
        testsupport::VdaeNode horizontal;
        horizontal.id = "horizontal-node";
        if (withHook)
            horizontal.children.push_back(head);
        testsupport::VdaeNode root;
        root.id = "ROOT-node";
        root.position[2] = kHookTop;
        // A quarter turn about z taking x to −y in the engine's rotation convention. A node's
        // position is in its parent's frame, so the turn sits on the rail node for the horizontal
        // node's x to run along the world's −y.
        root.rotation[2] = 0.70710678f;
        root.rotation[3] = 0.70710678f;
        root.children.push_back(horizontal);

        testsupport::VdaeAnimationLibrary lib;
        lib.defaultClip = {"", 0, 1000};
        lib.clips = {{"c02_pick", 0, 1000}};
        if (withHook)
            lib.animations.push_back(vitrel::test::positionKeys("crane_head-node", {0, 500, 1000},
                                                                {0, 0, 0, 0, 0, -kHookDrop, 0, 0, 0}));
        lib.hasEvents = true;
        lib.events.encoding = 4;
        lib.events.keys.push_back({500, {"CRANE_GRAB_BOTTLE"}});
        const std::string file = "crane" + std::to_string(id) + ".vdae";
        writeFile(file, {root}, lib);
        CGameObject* crane = MakeAnimated(id, vector3df(0.0f, 0.0f, 0.0f), file);
        testsupport::AnimatedRecord animated;
        animated.animationFile = file;
        const testsupport::GolBytes bytes = animated.Write();
        auto* animation = new CAnimationComponent(crane);
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        animation->Load(&stream);
        crane->AddComponent(animation);
        crane->SetHomeZone(Zone());
        crane->Init(Zone());
        Zone()->UpdateAddRemoveLists();
    }

    void MakePlain(int id, const vector3df& position)
    {
        auto* object = new CGameObject(static_cast<short>(id));
        auto* base = new CComponentBase();
        base->m_id = id;
        base->m_position = position;
        base->m_scale = vector3df(1.0f, 1.0f, 1.0f);
        base->m_visible = true;
        object->InitComponentBase(base, true);
        object->SetHomeZone(Zone());
        object->Init(Zone());
        Zone()->UpdateAddRemoveLists();
    }

    void LoadHud()
    {
        testsupport::TempPattern pattern{"cranehud-"};
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_movieFolder = pattern;
        const std::vector<std::uint8_t> movie = testsupport::BuildHudMovie();
        std::FILE* file = std::fopen((m_movieFolder + "/HUD_1024.swf").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), file);
        std::fclose(file);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(m_movieFolder.c_str()), 0);
        SwfSetFileSystem(nullptr);
        UI_InstallShellServices(SUiShellServices());
        m_flash = FlashManager::GetInstance();
        m_flash->Init();
        m_flash->SetInternalState(1);
        // The HUD registers its widgets with the touch router when it gets focus.
        m_flash->PushMenu("Hud");
        ASSERT_EQ(chdir(cwd), 0);
        ASSERT_NE(Area(), nullptr);
    }

    MinigameArea* Area() const
    {
        FlashEventManager* events = m_flash ? m_flash->GetEvManager() : nullptr;
        FlashEventableObject* widget = events ? events->GetObject(MinigameArea::kEventId) : nullptr;
        return widget && widget->GetKind() == FlashEventableObject::KIND_MINIGAME_AREA
                   ? static_cast<MinigameArea*>(widget)
                   : nullptr;
    }

    /// A frame of the level, then of the minigame, as the player component runs it.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame();
            controls.updateTime(scripttest::ScriptLevel::kFrameMs);
        }
    }

    vector3df Head() const
    {
        vitrel::scene::ISceneNode* node =
            Object(kCrane)->GetSceneNode()->getSceneNodeFromUID("crane_head-node");
        return node->getAbsolutePosition();
    }

    /// Presses the hook button.
    void PressUse()
    {
        const vitrel::core::rect<int> r = Area()->GetCraneButtonRect("use");
        const vitrel::core::position2d<int> centre((r.UpperLeftCorner.X + r.LowerRightCorner.X) / 2,
                                                   (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2);
        controls.updateTouch(true, centre, true);
        controls.updateTouch(false, vitrel::core::position2d<int>(-1, -1), false);
    }

    /// Holds the stick at (x, y) until `done` or `limit` frames.
    template <class Done>
    int Drive(float x, float y, Done done, int limit = 2000)
    {
        int frames = 0;
        while (!done() && frames < limit)
        {
            controls.moveCrane(x, y);
            Step();
            ++frames;
        }
        controls.moveCrane(0.0f, 0.0f);
        return frames;
    }

    /// A touch raised as the touch screen raises it, then a frame of the queue and of the HUD.
    void Touch(int phase, int x, int y)
    {
        const auto px = static_cast<std::int16_t>(x);
        const auto py = static_cast<std::int16_t>(y);
        if (phase == 1)
            m_events.raiseSync(EvTouchScreenMove(px, py, 1));
        else
            m_events.raiseSync(EvTouchScreenPress(px, py, 1, phase == 0));
        m_events.UpdateEvents(scripttest::ScriptLevel::kFrameMs);
        m_flash->update(static_cast<float>(scripttest::ScriptLevel::kFrameMs));
    }

    vitrel::core::position2d<int> ClipPosition(const char* clip) const
    {
        int x = -1;
        int y = -1;
        m_flash->GetPosition(clip, x, y);
        return vitrel::core::position2d<int>(x, y);
    }

    CraneSounds m_sounds;
    ISoundServices* m_savedSound = nullptr;
    CMinigameControls controls;
    FlashManager* m_flash = nullptr;
    std::string m_movieFolder;
};

TEST_F(MinigameCraneTest, StartsWithTheHookOverTheRailsStartAndTheSelectedButtons)
{
    controls.startCrane(kCrane, kTank, "t0", "use", "");
    EXPECT_TRUE(controls.started());
    EXPECT_TRUE(controls.IsCraneControl());
    EXPECT_EQ(controls.GetKind(), CMinigameControls::kKindCrane);
    EXPECT_EQ(m_sounds.Count("sfx_activate_crane_idle_loop"), 1);
    EXPECT_EQ(m_sounds.Count("sfx_qte_arrow_popup"), 0);
    Step();
    // Offsets (100, −100): x + 100, and the horizontal node's −100 along its x axis is +100 in y.
    EXPECT_NEAR(Head().X, 100.0f, 0.01f);
    EXPECT_NEAR(Head().Y, 100.0f, 0.01f);
    EXPECT_NEAR(Head().Z, kHookTop, 0.01f);
    // Out of the tank's reach the hook button is off.
    EXPECT_FALSE(controls.IsCraneUseAllowed());
}

TEST_F(MinigameCraneTest, TheStickMovesOutsideTheDeadZoneAndStopsAtTheRailsEnd)
{
    controls.startCrane(kCrane, kTank, "", "use", "");
    Step();
    // 0.19 is inside the dead zone on both axes.
    controls.moveCrane(0.19f, -0.19f);
    Step(5);
    EXPECT_FLOAT_EQ(controls.GetCraneOffsetX(), 100.0f);
    EXPECT_FLOAT_EQ(controls.GetCraneOffsetY(), -100.0f);
    EXPECT_EQ(m_sounds.Count("sfx_crane_rail_move_start_loop"), 0);

    // Right: 0.2 per ms from 100 reaches 150 in the eighth 33 ms frame and stays there.
    m_sounds.played.clear();
    for (int frame = 0; frame < 30; ++frame)
    {
        controls.moveCrane(1.0f, 0.0f);
        Step();
    }
    EXPECT_FLOAT_EQ(controls.GetCraneOffsetX(), 150.0f);
    EXPECT_NEAR(Head().X, 150.0f, 0.01f);
    EXPECT_EQ(m_sounds.Count("sfx_crane_rail_move_end"), 1);
    EXPECT_GE(m_sounds.Count("sfx_crane_rail_move_start_loop"), 1);

    // Letting the stick go while it moves stops the rail sound.
    controls.moveCrane(-1.0f, 0.0f);
    Step();
    m_sounds.played.clear();
    controls.moveCrane(0.0f, 0.0f);
    EXPECT_EQ(m_sounds.Count("sfx_crane_rail_move_end"), 1);
    EXPECT_EQ(controls.GetCraneSpeedX(), 0.0f);
}

TEST_F(MinigameCraneTest, ACrateStackUndoesTheFramesMove)
{
    controls.startCrane(kCrane, kTank, "", "use", "");
    Step();
    // Up along the offsets' y: from −100 the second stack (x −192…151, y 120…281) is entered at
    // y > 120 while x stays 100; the crane stays at its last free place.
    const int frames = Drive(
        0.0f, 1.0f, [&] { return controls.GetCraneSpeedY() == 0.0f && controls.GetCraneOffsetY() > 0.0f; },
        100);
    EXPECT_LT(frames, 100);
    const float y = controls.GetCraneOffsetY();
    EXPECT_LE(y, 120.0f);
    EXPECT_GT(y, 120.0f - 0.2f * 33.0f);
    EXPECT_FLOAT_EQ(controls.GetCraneOffsetX(), 100.0f);
    // Pushing on leaves it there.
    controls.moveCrane(0.0f, 1.0f);
    Step();
    EXPECT_FLOAT_EQ(controls.GetCraneOffsetY(), y);
}

TEST_F(MinigameCraneTest, TheHookButtonWorksOnlyInReachAndInTheFreePhases)
{
    controls.startCrane(kCrane, kTank, "", "use", "");
    Step();
    // Out of reach: nothing.
    PressUse();
    EXPECT_EQ(controls.GetCranePhase(), 0);
    // Left until the tank (x −300) is in reach: the button lights and works.
    Drive(-1.0f, 0.0f, [&] { return controls.IsCraneUseAllowed(); });
    ASSERT_TRUE(controls.IsCraneUseAllowed());
    PressUse();
    EXPECT_EQ(controls.GetCranePhase(), 1);
    // While moving on its own a second press does nothing.
    PressUse();
    EXPECT_EQ(controls.GetCranePhase(), 1);
    controls.moveCrane(1.0f, 1.0f);
    EXPECT_EQ(controls.GetCraneSpeedX(), -0.04f);
}

TEST_F(MinigameCraneTest, AFullRunGrabsCarriesAndPutsTheTankDown)
{
    controls.startCrane(kCrane, kTank, "", "use", "");
    Step();
    Drive(-1.0f, 0.0f, [&] { return controls.IsCraneUseAllowed(); });
    PressUse();
    // Phase 1 ends over the tank, phase 2 lowers, grabs and lifts.
    int frames = 0;
    while (controls.GetCranePhase() < 3 && frames++ < 500)
        Step();
    ASSERT_EQ(controls.GetCranePhase(), 3);
    EXPECT_TRUE(controls.IsCraneGrabbed());
    EXPECT_EQ(m_sounds.Count("sfx_crane_grab_butane_tank"), 1);
    EXPECT_EQ(m_sounds.Count("sfx_crane_arm_move_end"), 1);
    // The tank hangs under the hook, lifted with it.
    EXPECT_GT(Object(kTank)->GetPosition().Z, kTankZ + 300.0f);

    // Carry toward the drop target (y −140): along the offsets' +y.
    Drive(0.0f, 1.0f, [&] { return controls.IsCraneUseAllowed(); });
    ASSERT_TRUE(controls.IsCraneUseAllowed());
    PressUse();
    EXPECT_EQ(controls.GetCranePhase(), 4);
    m_events.ClearEventsFromQueue();
    frames = 0;
    while (controls.GetCranePhase() != 6 && frames++ < 500)
        Step();
    EXPECT_FALSE(controls.IsCraneGrabbed());
    EXPECT_EQ(m_sounds.Count("sfx_crane_drop_butane_tank"), 1);
    EXPECT_FLOAT_EQ(Object(kTank)->GetPosition().Z, kDropZ);
    EXPECT_NE(std::find(m_sounds.stopped.begin(), m_sounds.stopped.end(), "sfx_activate_crane_idle_loop/100"),
              m_sounds.stopped.end());
    // The end event is queued once; the game runs on until it is reset, with no success.
    EXPECT_EQ(m_events.GetQueuedEventCount(), 1u);
    Step(3);
    EXPECT_TRUE(controls.started());
    controls.reset();
    EXPECT_FALSE(controls.success());
    EXPECT_FALSE(controls.IsCraneControl());
}

// The move stick's base jumps under the finger and the stick follows it. Let go, the stick goes
// back onto its base and the HUD fades it out, except during the crane game, where the HUD leaves
// it shown where the finger put it.
TEST_F(MinigameCraneTest, ReleasingTheMoveStickFadesItOutExceptDuringTheCraneGame)
{
    FlashJoystick* stick = m_flash->GetHud() ? m_flash->GetHud()->GetMoveJoystick() : nullptr;
    ASSERT_NE(stick, nullptr);
    for (const bool crane : {false, true})
    {
        if (crane)
            controls.startCrane(kCrane, kTank, "", "use", "");
        ASSERT_EQ(controls.started(), crane);
        Touch(0, 200, 450);
        EXPECT_EQ(ClipPosition("btn_joystick_bg"), vitrel::core::position2d<int>(200, 450)) << crane;
        EXPECT_EQ(stick->GetFadeTime(), 0) << crane;
        Touch(1, 230, 450);
        EXPECT_EQ(ClipPosition("btn_joystick_stick"), vitrel::core::position2d<int>(230, 450)) << crane;
        Touch(2, 230, 450);
        EXPECT_EQ(ClipPosition("btn_joystick_stick"), vitrel::core::position2d<int>(200, 450)) << crane;
        EXPECT_EQ(ClipPosition("btn_joystick_bg"), vitrel::core::position2d<int>(200, 450)) << crane;
        // A fade-out counts 2000 ms down from the release; at most one frame has passed.
        if (crane)
        {
            EXPECT_EQ(stick->GetFadeTime(), 0);
        }
        else
        {
            EXPECT_GE(stick->GetFadeTime(), FlashJoystick::FADE_TIME - scripttest::ScriptLevel::kFrameMs);
        }
    }
}

TEST_F(MinigameCraneTest, ACraneThatCannotRunEndsAtOnce)
{
    struct Case
    {
        int crane;
        int target;
    };
    for (const Case& c :
         {Case{scripttest::ScriptLevel::kMissing, kTank}, Case{kCrane, scripttest::ScriptLevel::kMissing},
          Case{kBrokenCrane, kTank}, Case{scripttest::ScriptLevel::kProp, kTank}})
    {
        m_events.ClearEventsFromQueue();
        controls.startCrane(c.crane, c.target, "", "use", "");
        EXPECT_FALSE(controls.started()) << c.crane << " " << c.target;
        EXPECT_FALSE(controls.success());
        EXPECT_FALSE(controls.IsCraneControl());
        EXPECT_EQ(m_events.GetQueuedEventCount(), 1u);
        // Frames and touches reach nothing.
        controls.updateTime(33);
        controls.updateTouch(true, vitrel::core::position2d<int>(900, 400), true);
    }
}

TEST_F(MinigameCraneTest, LevelScriptsRunTheCraneAndTheInterrogation)
{
    // A crane that cannot run: the script goes on at once with no success.
    ASSERT_EQ(RunScript("StartCrane(9999, 5001, 'a', 'use', '')\n"
                        "crane_done = true\n"
                        "crane_success = IsMinigameSuccess()"),
              1);
    EXPECT_TRUE(ScriptBusy());
    Frames(2);
    EXPECT_TRUE(Boolean("crane_done"));
    EXPECT_FALSE(Boolean("crane_success"));

    // A real crane: the script waits for the end of the game.
    ASSERT_EQ(RunScript("StartCrane(5000, 5001, 'a', 'use', '')\ncrane2_done = true"), 1);
    Frames(3);
    EXPECT_TRUE(controls.started());
    EXPECT_TRUE(IsNil("crane2_done"));
    controls.reset();

    // The interrogation: the script polls and stops it.
    ASSERT_EQ(RunScript("StartInterrogation(1, 0, 3, 2, 50, 3000, 2000)\n"
                        "timeout = IsMinigameTimeout()\n"
                        "SetInterrogationProgress(1, 2)\n"
                        "useful = GetUsefulWordsCount()\n"
                        "StopInterrogation()\n"
                        "success = IsMinigameSuccess()"),
              1);
    EXPECT_TRUE(Boolean("timeout"));
    EXPECT_EQ(Number("useful"), 0.0);
    EXPECT_FALSE(Boolean("success"));
    EXPECT_FALSE(controls.started());
    EXPECT_EQ(controls.GetKindString(), "words");
}

} // namespace
