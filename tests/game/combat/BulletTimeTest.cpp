/*
 * Runs CBulletTime frame by frame against fake services and checks its clock, charge, sounds,
 * glow, trophies, pitches, desaturation and saved block. The fixture installs one FakePlayer as
 * level and player services and one Recorder as sound, HUD and trophy services, then restores the
 * previous ones. A test changes the player or calls Activate or Deactivate, calls Update with a
 * real frame length, and compares the clock's fields with what the fakes recorded. The step tables
 * run in order on one clock, so each row starts from the state the row before it left.
 */
#include "tests/support/services/CNullLevelPresentation.h"
#include "tests/support/services/CNullPlayerServices.h"
#include "tests/support/services/CNullTrophyServices.h"
#include "engine/io/CMemoryStream.h"
#include "game/combat/CBulletTime.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelPresentation.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ILevelServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/ITrophyServices.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullSoundServices.h"

namespace
{

using vitrel::core::vector3d;

/// The level's player as bullet time sees it: its state and whether it watches a cinematic.
class FakePlayer : public ILevelServices, public CNullPlayerServices
{
public:
    IZone* FindZone(int) override { return nullptr; }
    // Only id 0 yields the player's object. ReadPlayer and IsWatchingCinematic then recognise that
    // object by its address.
    CGameObject* FindObject(int id) override { return id == 0 ? &object : nullptr; }
    bool CollisionCheck(const vector3d<float>&, IZone*, const vector3d<float>&, vector3d<float>&) override
    {
        return false;
    }
    void StartFlash(int) override {}
    int getLightsCount() override { return 0; }
    bool getLight(int, SLight&) override { return false; }
    vector3d<float> GenDirectionToSun() override { return DefaultDirectionToSun(); }
    float GetFadeNear() override { return kDefaultFadeNear; }
    float GetFadeFar() override { return kDefaultFadeFar; }
    bool GetPostEffectsScreen(vitrel::video::ITexture*&, vitrel::core::vector2d<float>&) override
    {
        return false;
    }

    // Fills in just the two fields set here and leaves the rest of the view as the caller had it.
    // For another object it returns false and writes nothing.
    bool ReadPlayer(CGameObject* o, SPlayerView& out) override
    {
        if (o != &object)
            return false;
        out.State = state;
        out.WatchingCinematic = cinematic;
        return true;
    }
    bool IsWatchingCinematic(CGameObject* o) override { return o == &object && cinematic; }
    void StartCinematic(CGameObject*, const vector3d<float>&, float) override {}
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

    CGameObject object{1};
    // The tests use 0 for a player who is not diving and EPS_JUMP_SHOOT_DIVE for one who is.
    int state = 0;
    bool cinematic = false;
};

/// Records what bullet time asks of the sound, the HUD and the trophies.
class Recorder : public CNullSoundServices, public CNullHudServices, public CNullTrophyServices
{
public:
    void SetListenerPos(const vector3d<float>&, const vector3d<float>&, const vector3d<float>&) override {}
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    // Slow motion sounds have to be played at the origin. The label goes into the call list, but
    // not into the playing set, which only the tests fill.
    long long Play(const char* label, const vector3d<float>& position, int, bool) override
    {
        EXPECT_EQ(position, vector3d<float>(0, 0, 0)) << label;
        calls.push_back(std::string("play ") + label);
        return 1;
    }
    void Stop(const char* label, int fadeOutMs) override
    {
        calls.push_back(std::string("stop ") + label + " " + std::to_string(fadeOutMs));
    }
    bool IsPlaying(const char* label) override { return playing.count(label) != 0; }
    // Keeps the latest pitch for each group and stays out of the call list, since pitches are sent
    // frame after frame and would bury the switch events.
    void SetGroupPitch(float pitch, const char* mask) override { groupPitch[mask] = pitch; }
    // The clock addresses the listed sounds by label, so the handle passed along has to be −1.
    void SetPitchByHandleId(const char* label, long long id, float pitch) override
    {
        EXPECT_EQ(id, -1);
        soundPitch[label] = pitch;
    }

    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    void HudShowAll() override {}
    void HudHideAll() override {}
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    // Visibility is kept as a flag, not as a call, because Update sets it again in later frames.
    // Only glow_slow may be touched.
    void HudSetClipVisible(const char* clip, bool visible) override
    {
        EXPECT_STREQ(clip, "glow_slow");
        glowVisible = visible;
    }
    void HudGotoClipFrame(const char* clip, int frame, bool play) override
    {
        calls.push_back(std::string("glow ") + clip + " " + std::to_string(frame) +
                        (play ? " play" : " stop"));
    }

    void OnBulletTimeStart() override { calls.push_back("trophy start"); }
    void OnBulletTimeEnd() override { calls.push_back("trophy end"); }

    // Sound, HUD and trophy calls share one list, which lets a test check their order across the
    // three services.
    std::vector<std::string> calls;
    std::set<std::string> playing;
    std::map<std::string, float> groupPitch;
    std::map<std::string, float> soundPitch;
    bool glowVisible = false;
};

/// Installs the fakes for one test and puts the previous services back.
class BulletTimeTest : public ::testing::Test
{
protected:
    // The previous pointers are read before any Set call, otherwise TearDown would put the fakes
    // back. GoogleTest builds a new fixture for each test, so player and recorder start fresh.
    void SetUp() override
    {
        m_level = ILevelServices::Get();
        m_players = IPlayerServices::Get();
        m_sound = ISoundServices::Get();
        m_hud = IHudServices::Get();
        m_trophies = ITrophyServices::Get();
        ILevelServices::Set(&player);
        IPlayerServices::Set(&player);
        ISoundServices::Set(&recorder);
        IHudServices::Set(&recorder);
        ITrophyServices::Set(&recorder);
    }
    void TearDown() override
    {
        // The fakes are members of the fixture and die with it, so the global pointers must be
        // moved off them first.
        ILevelServices::Set(m_level);
        IPlayerServices::Set(m_players);
        ISoundServices::Set(m_sound);
        IHudServices::Set(m_hud);
        ITrophyServices::Set(m_trophies);
        // The flag is static and would otherwise carry a hidden interface into the next test.
        CLevel::s_bHideInterface = false;
    }

    FakePlayer player;
    Recorder recorder;

private:
    ILevelServices* m_level = nullptr;
    IPlayerServices* m_players = nullptr;
    ISoundServices* m_sound = nullptr;
    IHudServices* m_hud = nullptr;
    ITrophyServices* m_trophies = nullptr;
};

/// One frame: what happens before it, its real length, and what it gives.
struct Frame
{
    enum Action
    {
        NONE,
        ON,      // Activate(true)
        ON_FREE, // Activate(false)
        OFF,     // Deactivate()
        DIVE,    // the player starts a jump-shoot dive
        LAND     // the dive ends
    };
    // Carried out before the frame's Update, so its effect already shows in the same row.
    Action action;
    float ms;
    // Expected play-clock step: the real length times the time factor, cut to a whole millisecond
    // and at least 1. For example 33 × 0.5 = 16.5 gives 16, and 0.2 gives 1.
    int delta;
    // State after the frame: 0 inactive, 1 entering, 2 full slow motion, 3 leaving.
    int state;
    // Charge after the frame, in real milliseconds of slow motion: a draining frame of 100 ms
    // takes 100, however slowly the play clock runs.
    int charge;
    int displayed;
};

struct Scenario
{
    const char* name;
    // Starting values written straight into the clock, in place of the default 9500 for both.
    int charge;
    int displayed;
    std::vector<Frame> frames;
};

// The factor comes from the time spent in the state before the frame. Entering gives 1 − 0.5 t /
// 400 and leaving gives 0.5 + 0.5 t / 400. The first frame of a ramp therefore runs at the ramp's
// starting factor for its whole length, even when it lasts 400 ms and uses up the ramp.
TEST_F(BulletTimeTest, FramesFollowTheRampsTheChargeAndTheDisplayedCharge)
{
    using F = Frame;
    // Re-entering from the exit ramp starts at 400 − t, no lower than 0. After 100 ms of leaving,
    // entry begins at 300, so 100 ms count as 62. After 100 + 390 = 490 ms it begins at 0 and
    // counts 100. That 390 ms frame itself runs at 0.625, giving 243. Recharging happens only in
    // frames that begin inactive: 100 ms adds 47.5, cut to 47, so 9400 becomes 9447.
    const Scenario scenarios[] = {
        {"a free run through both ramps keeps the charge; 33 ms at half speed is 16, 1 ms is 1",
         9500,
         9500,
         {{F::ON_FREE, 100, 100, 1, 9500, 9500},
          {F::NONE, 100, 87, 1, 9500, 9500},
          {F::NONE, 100, 75, 1, 9500, 9500},
          {F::NONE, 100, 62, 1, 9500, 9500},
          {F::NONE, 100, 50, 2, 9500, 9500},
          {F::NONE, 33, 16, 2, 9500, 9500},
          {F::NONE, 1, 1, 2, 9500, 9500},
          {F::OFF, 100, 50, 3, 9500, 9500},
          {F::NONE, 100, 62, 3, 9500, 9500},
          {F::NONE, 100, 75, 3, 9500, 9500},
          {F::NONE, 100, 87, 3, 9500, 9500},
          {F::NONE, 100, 100, 0, 9500, 9500},
          {F::NONE, 0.2f, 1, 0, 9500, 9500}}},
        {"leaving 100 ms into the entry ramp starts the exit ramp from its beginning",
         9500,
         9500,
         {{F::ON, 100, 100, 1, 9400, 9400},
          {F::OFF, 100, 50, 3, 9400, 9400},
          {F::NONE, 100, 62, 3, 9400, 9400},
          {F::NONE, 100, 75, 3, 9400, 9400},
          {F::NONE, 100, 87, 3, 9400, 9400},
          {F::NONE, 100, 100, 0, 9400, 9400},
          {F::NONE, 100, 100, 0, 9447, 9447}}},
        {"entering 100 ms into the exit ramp starts the entry ramp at 300 ms",
         9500,
         9500,
         {{F::ON_FREE, 400, 400, 1, 9500, 9500},
          {F::NONE, 100, 50, 2, 9500, 9500},
          {F::OFF, 100, 50, 3, 9500, 9500},
          {F::ON_FREE, 100, 62, 1, 9500, 9500},
          {F::NONE, 100, 50, 2, 9500, 9500}}},
        {"an exit ramp run past its end mirrors to the start of the entry ramp, never before it",
         9500,
         9500,
         {{F::ON_FREE, 400, 400, 1, 9500, 9500},
          {F::OFF, 100, 50, 3, 9500, 9500},
          {F::NONE, 390, 243, 3, 9500, 9500},
          {F::ON_FREE, 100, 100, 1, 9500, 9500},
          {F::NONE, 100, 87, 1, 9500, 9500}}},
        {"an empty charge during a dive holds slow motion until the dive ends",
         600,
         600,
         {{F::ON, 400, 400, 1, 200, 200},
          {F::DIVE, 100, 50, 2, 100, 100},
          {F::NONE, 100, 50, 2, 0, 0},
          {F::NONE, 100, 50, 2, 0, 0},
          {F::LAND, 100, 50, 3, 0, 0},
          {F::NONE, 100, 62, 3, 0, 0}}},
        {"without a dive the first frame of full slow motion that finds the charge empty leaves it",
         500,
         500,
         {{F::ON, 400, 400, 1, 100, 100}, {F::NONE, 100, 50, 2, 0, 0}, {F::NONE, 100, 50, 3, 0, 0}}},
        {"the displayed charge rises 475 per second toward the charge and drops to it at once",
         0,
         0,
         {{F::NONE, 1000, 1000, 0, 475, 475},
          {F::NONE, 33, 33, 0, 490, 490},
          {F::ON, 100, 100, 1, 390, 390},
          {F::OFF, 100, 50, 3, 390, 390}}},
        {"a displayed charge behind the charge catches up at 475 per second",
         9500,
         0,
         {{F::NONE, 1000, 1000, 0, 9500, 475}, {F::NONE, 2000, 2000, 0, 9500, 1425}}},
    };
    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        CBulletTime bulletTime;
        bulletTime.charge = scenario.charge;
        bulletTime.displayedCharge = scenario.displayed;
        // The player is shared by all scenarios while the clock is new for each, so a dive must
        // not carry over.
        player.state = 0;
        // Sums the expected steps, which ties the play clock to the scaled, already truncated
        // deltas and not to real time.
        int playTime = 0;
        for (size_t i = 0; i < scenario.frames.size(); ++i)
        {
            const Frame& f = scenario.frames[i];
            SCOPED_TRACE("frame " + std::to_string(i));
            switch (f.action)
            {
            case Frame::ON:
                bulletTime.Activate(true);
                break;
            case Frame::ON_FREE:
                bulletTime.Activate(false);
                break;
            case Frame::OFF:
                bulletTime.Deactivate();
                break;
            case Frame::DIVE:
                // Only the fake player changes here. The clock learns of the dive by asking the
                // player services during Update.
                player.state = IPlayerServices::EPS_JUMP_SHOOT_DIVE;
                break;
            case Frame::LAND:
                player.state = 0;
                break;
            case Frame::NONE:
                break;
            }
            bulletTime.Update(f.ms);
            playTime += f.delta;
            EXPECT_EQ(bulletTime.GetTimeDelta(), f.delta);
            EXPECT_EQ(bulletTime.state, f.state);
            EXPECT_EQ(bulletTime.charge, f.charge);
            // GetCurrentCharge returns the displayed charge, which can trail the real one, as in
            // the last scenario.
            EXPECT_EQ(bulletTime.GetCurrentCharge(), f.displayed);
            EXPECT_EQ(bulletTime.GetPlayTime(), playTime);
        }
    }
}

TEST_F(BulletTimeTest, SoundsGlowAndTrophiesFollowTheSwitches)
{
    CBulletTime bulletTime;
    // No Update is needed for these calls: the sound, the glow animation and the trophy event come
    // from the switch itself, in this order.
    bulletTime.Activate(true);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"play sfx_slow_motion_in", "glow glow_slow 0 play", "trophy start"}));
    // Entering and running show the glow, unless the interface is hidden.
    bulletTime.Update(100);
    EXPECT_TRUE(recorder.glowVisible);
    CLevel::s_bHideInterface = true;
    // Hiding the interface takes effect at the next Update, since that is where the glow's
    // visibility is decided.
    bulletTime.Update(100);
    EXPECT_FALSE(recorder.glowVisible);
    CLevel::s_bHideInterface = false;
    // A second activation while entering does nothing.
    recorder.calls.clear();
    bulletTime.Activate(true);
    EXPECT_TRUE(recorder.calls.empty());

    // The entry sound fades out over 500 ms while the exit sound starts. The glow is not touched
    // here; the Update that follows hides it.
    bulletTime.Deactivate();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"stop sfx_slow_motion_in 500",
                                                        "play sfx_slow_motion_out", "trophy end"}));
    bulletTime.Update(100);
    EXPECT_FALSE(recorder.glowVisible);
    recorder.calls.clear();
    // The clock is still leaving at this point, and a second Deactivate must not repeat the sound
    // or the trophy event.
    bulletTime.Deactivate();
    EXPECT_TRUE(recorder.calls.empty());

    // Disabled, nothing starts.
    bulletTime.SetEnabled(false);
    // An activation during the exit ramp would normally start the entry ramp again, so it is the
    // disabled flag that keeps the call list empty.
    bulletTime.Activate(true);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(bulletTime.IsActive());

    // A reset (here as the player asks for it) stops the glow at its first frame and hides it.
    recorder.glowVisible = true;
    // The glow and the charge are set by hand to values a reset has to change, so the checks below
    // cannot pass by chance.
    bulletTime.charge = 100;
    IBulletTimeServices::Get()->Reset();
    // A reset is silent: it plays and stops no sound and reports no end to the trophies.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"glow glow_slow 0 stop"}));
    EXPECT_FALSE(recorder.glowVisible);
    EXPECT_EQ(bulletTime.charge, 9500);
}

TEST_F(BulletTimeTest, StorySoundsForbidTheSlowMotionSoundsAndACinematicStopsTheDrain)
{
    struct Case
    {
        // Label reported as playing; an empty string means that nothing is. It must not be null,
        // as its first character is read.
        const char* playing;
        bool cinematic;
        bool forbidden;
    };
    // The first two named sounds forbid the slow motion sounds on their own. m_mexico does so only
    // while the player watches a cinematic, and the radio sound not even then.
    const Case cases[] = {
        {"", false, false},
        {"m_urban_cutscene_boss_gets_arrested", false, true},
        {"m_family_reunion_metal_bridge_QTE", false, true},
        {"m_mexico", false, false},
        {"m_mexico", true, true},
        {"m_police_station_radio1", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.playing) + (c.cinematic ? " in a cinematic" : ""));
        recorder.playing.clear();
        if (*c.playing)
            recorder.playing.insert(c.playing);
        // Has to be set before Activate(true), which decides there whether the charge will drain.
        player.cinematic = c.cinematic;
        recorder.calls.clear();
        CBulletTime bulletTime;
        EXPECT_EQ(bulletTime.SFXThatForbidsBulletTimeSFXIsPlaying(), c.forbidden);
        bulletTime.Activate(true);
        bulletTime.Deactivate();
        std::vector<std::string> expected;
        if (!c.forbidden)
            expected.push_back("play sfx_slow_motion_in");
        // These calls do not depend on the story sounds. The entry sound is told to stop even when
        // it was never started.
        expected.insert(expected.end(),
                        {"glow glow_slow 0 play", "trophy start", "stop sfx_slow_motion_in 500"});
        if (!c.forbidden)
            expected.push_back("play sfx_slow_motion_out");
        expected.push_back("trophy end");
        EXPECT_EQ(recorder.calls, expected);
        // A player watching a cinematic never drains the charge.
        EXPECT_EQ(bulletTime.drainCharge, !c.cinematic);
    }
}

// The group pitches are the time factor held above a floor. At a factor of 0.75 the effects get
// 0.75 and the music 0.8; at 0.875 both get 0.875.
TEST_F(BulletTimeTest, PitchesFollowTheTimeFactorAboveTheirFloorsWhileTheListedSoundsStayAtOne)
{
    struct Step
    {
        Frame::Action action;
        float ms;
        float effects;
        float music;
    };
    // Factor 1 - t/400 * 0.5 at the frame's start; effects no lower than 0.5, music no lower than 0.8.
    const Step steps[] = {
        {Frame::ON_FREE, 200, 1.0f, 1.0f}, {Frame::NONE, 200, 0.75f, 0.8f},    {Frame::NONE, 100, 0.5f, 0.8f},
        {Frame::OFF, 300, 0.5f, 0.8f},     {Frame::NONE, 100, 0.875f, 0.875f}, {Frame::NONE, 100, 1.0f, 1.0f},
    };
    CBulletTime bulletTime;
    // An inactive clock sends no pitch at all. The frame that ends the exit ramp still sends 1.0,
    // so that the groups return to normal.
    bulletTime.Update(100);
    EXPECT_TRUE(recorder.groupPitch.empty()) << "nothing is bent while inactive";
    for (const Step& s : steps)
    {
        // This loop carries out only ON_FREE and OFF; a row with another action would run as a
        // plain frame.
        if (s.action == Frame::ON_FREE)
            bulletTime.Activate(false);
        if (s.action == Frame::OFF)
            bulletTime.Deactivate();
        // Cleared before each frame, so the count of 43 shows that every listed sound was set
        // again in this very frame.
        recorder.soundPitch.clear();
        bulletTime.Update(s.ms);
        EXPECT_FLOAT_EQ(recorder.groupPitch["SFX"], s.effects);
        EXPECT_FLOAT_EQ(recorder.groupPitch["VFX"], s.effects);
        EXPECT_FLOAT_EQ(recorder.groupPitch["MUSIC"], s.music);
        ASSERT_EQ(recorder.soundPitch.size(), 43u);
        // Looking up a missing name in the map creates it with 0, which fails the comparison with
        // 1.
        for (const char* name : CBulletTime::s_soundsAtNormalPitch)
            EXPECT_EQ(recorder.soundPitch[name], 1.0f) << name;
    }
    EXPECT_EQ(bulletTime.state, CBulletTime::BT_INACTIVE);
}

/// Records the desaturation values the level passes to its post effects.
class DesaturationRecorder : public CNullLevelPresentation
{
public:
    // Installs itself for its own lifetime. The previous presentation is stored in the
    // initialiser, before the body replaces it.
    DesaturationRecorder() : m_previous(ILevelPresentation::Get()) { ILevelPresentation::Set(this); }
    ~DesaturationRecorder() override { ILevelPresentation::Set(m_previous); }
    // No post effects object exists in this test. The level still passes its values on, and
    // SetPostEffectValue ignores the null it receives.
    PostEffects* CreatePostEffects() override { return nullptr; }
    void DestroyPostEffects(PostEffects*) override {}
    bool SetPostEffectValue(PostEffects*, int, const char* name, float value) override
    {
        // Values under other names are accepted but not kept, so the list holds desaturation
        // strengths only.
        if (std::strcmp(name, "desaturate") == 0)
            values.push_back(value);
        return true;
    }

    std::vector<float> values;

private:
    ILevelPresentation* m_previous;
};

// The strength too comes from the time at the frame's start. Entry at 0 gives 0 and starts
// nothing, at 100 gives 0.5, at 200 gives 1 and at 300 gives 1 − 0.6 × 0.5 = 0.7. On the way out,
// 100 ms gives 0.4 + 0.3 = 0.7.
TEST_F(BulletTimeTest, DevicesWithHighGraphicsDesaturateTheRampsAndOthersLeaveThePostEffectsAlone)
{
    // Marks a frame in which no value may be passed. Real strengths lie between 0 and 1, so −1
    // cannot be mistaken for one.
    const float kNone = -1.0f;
    struct Step
    {
        Frame::Action action;
        float ms;
        // Effect running after the frame: 2 is the one the test started, 6 the desaturation, and
        // −1 is what remains once the desaturation has stopped.
        int postEffect;
        float desaturation;
    };
    // Entry: t / 200 up to 199, then 1 - 0.6 (t - 200) / 200; full slow motion 0.4; exit: 0.4 + 0.6 t /
    // 200 up to 199, then 1 - (t - 200) / 200; a strength of 0 stops the desaturation only.
    const Step steps[] = {
        {Frame::ON_FREE, 100, 2, kNone}, {Frame::NONE, 100, 6, 0.5f}, {Frame::NONE, 100, 6, 1.0f},
        {Frame::NONE, 100, 6, 0.7f},     {Frame::NONE, 100, 6, 0.4f}, {Frame::OFF, 100, 6, 0.4f},
        {Frame::NONE, 200, 6, 0.7f},     {Frame::NONE, 100, 6, 0.5f}, {Frame::NONE, 100, -1, kNone},
        {Frame::NONE, 100, -1, kNone},
    };
    for (bool highGraphics : {true, false})
    {
        SCOPED_TRACE(highGraphics ? "high graphics" : "other devices");
        // The plus turns each captureless lambda into a function pointer, giving both branches of
        // the conditional the same type.
        CBulletTime::s_isHighGraphicsDevice = highGraphics ? +[] { return true; } : +[] { return false; };
        // Declared before the level and the clock, so it is in place when they are built and is
        // destroyed after them.
        DesaturationRecorder presentation;
        CLevel level(false);
        CBulletTime bulletTime;
        // Another effect running gives way to the desaturation.
        level.StartPostEffect(2);
        for (const Step& s : steps)
        {
            if (s.action == Frame::ON_FREE)
                bulletTime.Activate(false);
            if (s.action == Frame::OFF)
                bulletTime.Deactivate();
            presentation.values.clear();
            bulletTime.Update(s.ms);
            // On other devices effect 2 runs through the whole slow motion and the level receives
            // no strength.
            if (!highGraphics)
            {
                EXPECT_EQ(level.GetCurrentPostEffect(), 2);
                EXPECT_TRUE(presentation.values.empty());
                continue;
            }
            EXPECT_EQ(level.GetCurrentPostEffect(), s.postEffect);
            if (s.desaturation == kNone)
            {
                EXPECT_TRUE(presentation.values.empty());
                continue;
            }
            // One value per frame. The assertion also guards the index below, as it leaves the
            // test when the list is empty.
            ASSERT_EQ(presentation.values.size(), 1u);
            EXPECT_FLOAT_EQ(presentation.values[0], s.desaturation);
        }
    }
    // The hook is static, so it is cleared to keep this test's answer from reaching later tests.
    CBulletTime::s_isHighGraphicsDevice = nullptr;
}

TEST_F(BulletTimeTest, TheMainMenusBackgroundLevelShowsNoGlow)
{
    // The argument true makes this the main menu's background level; the desaturation test passes
    // false.
    CLevel level(true);
    CBulletTime bulletTime;
    recorder.glowVisible = false;
    bulletTime.Activate(true);
    bulletTime.Update(100);
    // Only the glow is left out, both its animation and its visibility. The sound and the trophy
    // event still come.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"play sfx_slow_motion_in", "trophy start"}));
    EXPECT_FALSE(recorder.glowVisible);
}

// Copies from the start of the buffer, so the stream's current position does not matter.
std::vector<unsigned char> bytesOf(const CMemoryStream& s)
{
    return std::vector<unsigned char>(s.GetBuffer(), s.GetBuffer() + s.GetSize());
}

TEST_F(BulletTimeTest, SavedBlocksWithHostileValuesLoadAsSafeOnesAndCutBlocksAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        // The first three fields are written to the block, the next three are what the clock must
        // hold after loading.
        float slowFactor;
        int displayed;
        int charge;
        float loadedFactor;
        int loadedDisplayed;
        int loadedCharge;
        bool logged;
    };
    // A factor is kept when it is above 0 and at most 1; anything else, including infinities and
    // NaN, becomes 0.5. Both charges are clamped to 0 to 9500, so −7 loads as 0 and 20000 as 9500.
    // The smallest int is written as a subtraction because its positive counterpart does not fit
    // an int.
    const Case cases[] = {
        {0.25f, 100, 200, 0.25f, 100, 200, false}, {1.0f, 0, 9500, 1.0f, 0, 9500, false},
        {nan, 100, 200, 0.5f, 100, 200, true},     {inf, 100, 200, 0.5f, 100, 200, true},
        {-inf, 100, 200, 0.5f, 100, 200, true},    {0.0f, 100, 200, 0.5f, 100, 200, true},
        {-0.5f, 100, 200, 0.5f, 100, 200, true},   {1.5f, 100, 200, 0.5f, 100, 200, true},
        {0.5f, -7, 20000, 0.5f, 0, 9500, true},    {0.5f, 0x7FFFFFFF, -0x7FFFFFFF - 1, 0.5f, 9500, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.slowFactor) + " " + std::to_string(c.displayed) + " " +
                     std::to_string(c.charge));
        CMemoryStream stream(16);
        // The order is fixed by the block: slow factor, play clock, displayed charge, charge, at 4
        // bytes each, 16 in all.
        stream.WriteFloat(c.slowFactor);
        stream.WriteInt(1234);
        stream.WriteInt(c.displayed);
        stream.WriteInt(c.charge);
        // Writing leaves the position at the end, so the stream is rewound before it is read.
        stream.SetPos(0);
        CBulletTime bulletTime;
        // Puts the clock into slow motion by hand, so that the return to inactive and factor 1 is
        // the work of the load.
        bulletTime.state = CBulletTime::BT_ACTIVE;
        bulletTime.timeFactor = 0.5f;
        vitrel::test::LogCapture log;
        ASSERT_TRUE(bulletTime.SaveLoad(stream));
        EXPECT_EQ(bulletTime.slowFactor, c.loadedFactor);
        EXPECT_EQ(bulletTime.GetPlayTime(), 1234);
        EXPECT_EQ(bulletTime.GetCurrentCharge(), c.loadedDisplayed);
        EXPECT_EQ(bulletTime.charge, c.loadedCharge);
        EXPECT_EQ(bulletTime.state, CBulletTime::BT_INACTIVE);
        EXPECT_EQ(bulletTime.GetTimeFactor(), 1.0f);
        // Something is logged exactly when a value had to be replaced; the first two rows load
        // silently.
        EXPECT_EQ(!log.entries.empty(), c.logged);
        // Full slow motion afterwards runs at the loaded factor, never stopping the clock.
        bulletTime.Activate(false);
        // 400 ms use up the entry ramp, so the next frame runs at the loaded factor: 100 ms count
        // as 25 for 0.25 and as 100 for 1.0.
        bulletTime.Update(400);
        bulletTime.Update(100);
        EXPECT_EQ(bulletTime.GetTimeDelta(), static_cast<int>(100 * c.loadedFactor));
    }

    // The saved block, then every cut of it refused with nothing changed.
    CBulletTime saved;
    // Four different values, and a play time with four different bytes, make a swapped field or a
    // reversed byte order visible.
    saved.slowFactor = 0.25f;
    saved.playTime = 0x01020304;
    saved.displayedCharge = 300;
    saved.charge = 400;
    CMemoryStream stream(16);
    saved.SaveSave(stream);
    const std::vector<unsigned char> expected{0x3E, 0x80, 0,    0,    1, 2, 3,    4,
                                              0,    0,    0x01, 0x2C, 0, 0, 0x01, 0x90};
    ASSERT_EQ(bytesOf(stream), expected);
    // Stops at 15 bytes, one short of the whole block.
    for (unsigned cut = 0; cut < expected.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        CMemoryStream shortStream(expected.data(), cut, false);
        CBulletTime bulletTime;
        bulletTime.state = CBulletTime::BT_ACTIVE;
        EXPECT_FALSE(bulletTime.SaveLoad(shortStream));
        // These are a new clock's defaults. A cut of 12 bytes already holds three complete fields,
        // yet none of them may reach the clock, so a block takes effect only as a whole.
        EXPECT_EQ(bulletTime.slowFactor, 0.5f);
        EXPECT_EQ(bulletTime.GetPlayTime(), 0);
        EXPECT_EQ(bulletTime.charge, 9500);
        EXPECT_EQ(bulletTime.state, CBulletTime::BT_ACTIVE);
    }
}

} // namespace
