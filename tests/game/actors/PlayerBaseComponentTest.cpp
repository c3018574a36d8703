// The player base component on the headless player level: surface sounds by the ground under the
// player, the hurt screen over a sequence of hits, the blood screen, regeneration and the hit
// marker's bearings.

#include "tests/support/services/CNullBulletTimeServices.h"
#include "PlayerLevelFixture.h"
#include "PlayerTestServices.h"

#include "engine/io/CMemoryStream.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/actors/PlayerSounds.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHealthServices.h"
#include "tools/gol/GolWriter.h"
#include "tools/lvc/CollisionRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>
#include "tests/support/services/CNullHealthServices.h"

namespace
{

using playertest::vector3df;

/// Floor patches 5 units above the level's rock floor, 100 × 100, one per surface.
struct Patch
{
    // The surface id given to the collision mesh; x and y are the centre of the square, which
    // reaches 50 units to each side.
    int surface;
    float x;
    float y;
};
constexpr float kPatchZ = 5.0f;
// Centres 150 apart leave gaps of 50 between the squares, so a point over one patch cannot touch
// another. By the sounds expected below, 8 is metal, 11 plastic and 12 grass.
const Patch kPatches[] = {{8, -1750.0f, -1750.0f}, {11, -1600.0f, -1750.0f}, {12, -1450.0f, -1750.0f}};

/// The HUD clips as the hurt screen uses them.
class ClipHud : public playertest::RecordingHud
{
public:
    // Each call becomes one line of text in the base class's list, so a test can compare both the
    // content and the order of calls.
    void HudGotoClipFrame(const char* clip, int frame, bool) override
    {
        calls.push_back(std::string("frame ") + clip + " " + std::to_string(frame));
    }
    void HudGotoClipLabel(const char* clip, const char* label, bool) override
    {
        calls.push_back(std::string("label ") + clip + " " + label);
    }
    // Only the latest alpha of a clip is kept, and outside the call list, so fading does not
    // disturb comparisons of that list.
    void HudSetClipAlpha(const char* clip, float alpha) override { alphas[clip] = alpha; }
    bool HudIsHiddenByHideAll() override { return hiddenByHideAll; }

    // Counts exact matches of the whole text; each comparison adds 0 or 1.
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }

    std::map<std::string, float> alphas;
    bool hiddenByHideAll = false;
};

/// Sound that records what plays, with the loops that run.
class PlayingSound : public playertest::RecordingSound
{
public:
    // The event flag tells which of the two entry points was used: true for PlayEvent, false for
    // Play.
    struct Played
    {
        std::string label;
        vector3df position;
        int fade;
        bool event;
    };
    // A sound started here counts as running until Stop removes its label, whereas PlayEvent
    // leaves the running set alone.
    long long Play(const char* label, const vector3df& position, int fade, bool) override
    {
        played.push_back({label, position, fade, false});
        running.insert(label);
        return 1;
    }
    long long PlayEvent(const char* label, const vector3df& position, int fade) override
    {
        played.push_back({label, position, fade, true});
        return 1;
    }
    // Recorded even when the label is not running, so a superfluous stop shows up in the list.
    void Stop(const char* label, int fade) override
    {
        stopped.push_back(std::string(label) + " " + std::to_string(fade));
        running.erase(label);
    }
    bool IsPlaying(const char* label) override { return running.count(label) != 0; }

    std::vector<Played> played;
    std::vector<std::string> stopped;
    std::set<std::string> running;
};

/// A play clock and a frame step set by the test.
class Clock : public CNullBulletTimeServices
{
public:
    // Time stands still unless a test changes it; the spacing between hits is set by assigning now
    // before each one.
    int GetPlayTime() override { return now; }
    int GetTimeDelta() override { return step; }
    bool IsActive() override { return false; }
    void Activate(bool) override {}
    void Deactivate() override {}
    int now = 0;
    int step = 16;
};

class Settings : public CNullHealthServices
{
public:
    int GetDifficulty() override { return difficulty; }
    bool IsMultiplayer() override { return multiplayer; }
    int difficulty = 0;
    bool multiplayer = false;
};

// Health per second; the delay below it is in milliseconds.
constexpr float kRegenRate = 10.0f;
constexpr float kRegenDelay = 3000.0f;

class PlayerBaseComponentTest : public playertest::PlayerLevelFixture
{
protected:
    void AddGeometry(lvc::CollisionMesh& mesh) const override
    {
        for (const Patch& patch : kPatches)
            mesh.Floor(patch.x - 50.0f, patch.y - 50.0f, patch.x + 50.0f, patch.y + 50.0f, kPatchZ,
                       static_cast<std::uint8_t>(patch.surface));
    }

    void SetUp() override
    {
        PlayerLevelFixture::SetUp();
        // A failed assertion in the base SetUp only returns from that function, so this one has to
        // stop by itself before it uses the player.
        if (HasFatalFailure())
            return;
        // The clock and the settings are members of this fixture, so the services found here are
        // kept and put back in TearDown before those members are gone.
        m_savedClock = IBulletTimeServices::Get();
        IBulletTimeServices::Set(&clock);
        m_savedSettings = IHealthServices::Get();
        IHealthServices::Set(&settings);
        // Made, loaded with its own record and initialised as the object library does.
        IComponent* made = CComponentFactory::CreateComponent(CPlayerBaseComponent::kType, Player(), nullptr);
        base = dynamic_cast<CPlayerBaseComponent*>(made);
        ASSERT_NE(base, nullptr);
        testsupport::GolBytes record;
        // The rate goes first and the delay second, in the order Load reads them.
        record.Float(kRegenRate).Float(kRegenDelay);
        CMemoryStream stream(record.Data().data(), static_cast<unsigned int>(record.Size()), false);
        base->Load(&stream);
        // The component has to be on the player before Component()->Init() runs, since that call
        // looks it up there; the assertion below checks that it found this very object.
        Player()->AddComponent(base);
        base->Init();
        Component()->Init(); // finds the base component
        ASSERT_EQ(Component()->baseComponent, base);
    }

    void TearDown() override
    {
        // The marker test's camera is a local variable, so the level must not keep a pointer to
        // it. The base TearDown comes last because the level is still needed here.
        Level()->SetGameCamera(nullptr);
        IHealthServices::Set(m_savedSettings);
        IBulletTimeServices::Set(m_savedClock);
        PlayerLevelFixture::TearDown();
    }

    // The fixture owns the object until the test ends. Each one is allocated separately, so
    // pointers handed out earlier stay valid when the vector grows.
    CGameObject* Attacker(const vector3df& position)
    {
        attackers.push_back(std::make_unique<CGameObject>(1));
        attackers.back()->SetPosition(position);
        return attackers.back().get();
    }

    // The attacker may be null, which stands for damage without a source.
    CDamage HitBy(CGameObject* attacker)
    {
        CDamage damage;
        damage.m_amount = 5.0f;
        damage.m_attacker = attacker;
        return damage;
    }

    int VisibleOverlays() const
    {
        int n = 0;
        // An overlay is visible while its timer is not zero, so a timer that ran below zero
        // without being reset would still be counted.
        for (const CPlayerBaseComponent::HurtOverlay& overlay : base->hurtOverlays)
            n += overlay.timer != 0;
        return n;
    }

    ClipHud hud;
    PlayingSound sound;
    Clock clock;
    Settings settings;
    CPlayerBaseComponent* base = nullptr;
    std::vector<std::unique_ptr<CGameObject>> attackers;

private:
    IBulletTimeServices* m_savedClock = nullptr;
    IHealthServices* m_savedSettings = nullptr;
};

TEST(PlayerSoundsTest, FootstepSoundsBySurfaceWithConcreteForSurfacesWithoutARow)
{
    struct Case
    {
        int surface;
        bool run;
        const char* sound;
    };
    // Ids without a row, such as 11, 20, −1 and 255, fall back to concrete, and the run flag still
    // chooses between the walk and run sounds.
    const Case cases[] = {
        {0, false, "env_fs_walk_concrete"},    {8, true, "env_fs_run_metal"},
        {4, false, "env_fs_walk_wet_floor"},   {12, false, "env_fs_walk_grass"},
        {13, true, "env_fs_run_concrete_int"}, {15, true, "env_fs_run_gravel"},
        {19, false, "env_fs_walk_concrete"},   {11, true, "env_fs_run_concrete"}, // "Plastic"
        {11, false, "env_fs_walk_concrete"},   {20, false, "env_fs_walk_concrete"},
        {-1, true, "env_fs_run_concrete"},     {255, false, "env_fs_walk_concrete"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetFootstepSoundEvent(c.surface, c.run), c.sound) << c.surface << " " << c.run;

    for (const SMaterialSoundEvents& row : MATERIAL_JUMP_EVENTS)
        EXPECT_NE(row.surface, 11) << "no jump or roll sound on plastic";
}

TEST(PlayerSoundsTest, FormattedNamesStayWithinSixtyFourBytes)
{
    char out[64];
    EXPECT_TRUE(FormatSoundName(out, "%s_mp", "env_fs_walk_metal"));
    EXPECT_STREQ(out, "env_fs_walk_metal_mp");
    // The buffer holds 63 characters and the terminating zero: 60 + 3 for "_mp" just fits, and one
    // more does not.
    const std::string fits(60, 'a');
    EXPECT_TRUE(FormatSoundName(out, "%s_mp", fits.c_str()));
    EXPECT_EQ(std::string(out), fits + "_mp");
    const std::string tooLong(61, 'a'); // 64 with "_mp": no room for the end
    EXPECT_FALSE(FormatSoundName(out, "%s_mp", tooLong.c_str()));
    // A name that does not fit leaves an empty string, not a shortened one that might name another
    // sound.
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(FormatSoundName(out, "%s_mp", nullptr));
}

TEST_F(PlayerBaseComponentTest, SurfaceSoundsFollowTheGroundUnderThePlayer)
{
    struct Case
    {
        vector3df position;
        int surface;
        const char* step;
        const char* jump; // null: nothing plays
        const char* roll;
    };
    // At height 25 the player is 20 above the patches, within reach of both the step and the roll.
    // The last row lies away from them and finds the level's own floor. On plastic the step falls
    // back to concrete, but the jump and the roll stay silent.
    const Case cases[] = {
        {{-1750.0f, -1750.0f, 25.0f}, 8, "env_fs_walk_metal", "sfx_fs_jump_metal", "sfx_body_roll_metal"},
        {{-1450.0f, -1750.0f, 25.0f}, 12, "env_fs_walk_grass", "sfx_fs_jump_grass", "sfx_body_roll_grass"},
        {{-1600.0f, -1750.0f, 25.0f}, 11, "env_fs_walk_concrete", nullptr, nullptr},
        {{-1000.0f, -1000.0f, 25.0f},
         1,
         "env_fs_walk_concrete",
         "sfx_fs_jump_concrete",
         "sfx_body_roll_concrete"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.surface);
        Place(c.position);
        // Cleared for each case, so that indices 0, 1 and 2 are this case's step, jump and roll.
        sound.played.clear();
        base->PlayFootstepSound();
        EXPECT_EQ(Player()->GetGroundSurface(), c.surface);
        base->PlayJumpStartSound();
        base->PlayBodyRollSound();
        ASSERT_GE(sound.played.size(), 1u);
        EXPECT_EQ(sound.played[0].label, c.step);
        EXPECT_TRUE(sound.played[0].event);
        EXPECT_EQ(sound.played[0].position, c.position);
        if (c.jump)
        {
            ASSERT_EQ(sound.played.size(), 3u);
            EXPECT_EQ(sound.played[1].label, c.jump);
            EXPECT_EQ(sound.played[2].label, c.roll);
            EXPECT_FALSE(sound.played[2].event);
            // The roll is played as an ordinary sound with a zero position, unlike the step, which
            // is an event at the player's position.
            EXPECT_EQ(sound.played[2].position, vector3df(0.0f, 0.0f, 0.0f));
        }
        else
            EXPECT_EQ(sound.played.size(), 1u);
    }
}

TEST_F(PlayerBaseComponentTest, TheStepLooksFiftyUnitsDownAndTheRollForty)
{
    // 45 above the metal patch: the step's segment reaches it, the roll's ends 5 units short.
    Place({-1750.0f, -1750.0f, kPatchZ + 45.0f});
    // The player stands at height 50, so the step reaches down to 0 and meets the patch at 5,
    // while the roll reaches only to 10.
    base->PlayFootstepSound();
    EXPECT_EQ(Player()->GetGroundSurface(), 8);
    base->PlayBodyRollSound();
    // Finding no ground is stored as surface 0, replacing the 8 from the step, and surface 0
    // sounds like concrete.
    EXPECT_EQ(Player()->GetGroundSurface(), 0);
    ASSERT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(sound.played[0].label, "env_fs_walk_metal");
    EXPECT_EQ(sound.played[1].label, "sfx_body_roll_concrete");
}

TEST_F(PlayerBaseComponentTest, StepAndRollEventsOfTheBodyAnimationPlayTheSurfaceSounds)
{
    Place({-1750.0f, -1750.0f, 25.0f});
    // The event data is the address of the name pointer, not the text itself.
    for (const char* name : {"MC_SND_STEP", "MC_BODY_ROLL"})
        Component()->OnEvent(5, &name);
    ASSERT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(sound.played[0].label, "env_fs_walk_metal");
    EXPECT_EQ(sound.played[1].label, "sfx_body_roll_metal");
}

TEST_F(PlayerBaseComponentTest, ScriptedFootstepsStepEveryIntervalForTheirDuration)
{
    Place({-1000.0f, -1000.0f, 0.0f});
    // Duration, interval and surface. The surface given here decides the sound, not the ground:
    // the player stands on the level's floor, yet metal run steps are heard. The 30 frames cover
    // 3000 ms, so steps after the end would be caught.
    base->StartFootsteps(1000, 250, 8);
    for (int frame = 0; frame < 30; ++frame)
        base->UpdateBase(100);
    // Steps when the clock passes 250: at 300, 600 and 900 ms; none after 1000 ms.
    ASSERT_EQ(sound.played.size(), 3u);
    for (const PlayingSound::Played& p : sound.played)
    {
        EXPECT_EQ(p.label, "env_fs_run_metal");
        EXPECT_TRUE(p.event);
    }
    sound.played.clear();
    base->StartFootsteps(1000, 250, 11); // plastic: no row, no step
    for (int frame = 0; frame < 10; ++frame)
        base->UpdateBase(100);
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(PlayerBaseComponentTest, HitsCloseTogetherRaiseTheHurtScreenAndTheBloodLoop)
{
    CGameObject* attacker = Attacker({0.0f, 500.0f, 0.0f});
    clock.now = 10000;
    base->ReceiveDamage(HitBy(attacker));
    EXPECT_TRUE(hud.Called("label hurt_direction 270deg"));
    // A first hit has none shortly before it, so it shows the marker but leaves the hurt level at
    // 0.
    EXPECT_EQ(base->hurtLevel, 0);
    EXPECT_EQ(VisibleOverlays(), 0);

    clock.now = 11500; // 1.5 s later
    base->ReceiveDamage(HitBy(attacker));
    EXPECT_EQ(base->hurtLevel, 1);
    EXPECT_EQ(VisibleOverlays(), 1);

    // Only 1 s after the previous hit, so the level rises again and a second overlay joins the
    // first.
    clock.now = 12500;
    base->ReceiveDamage(HitBy(attacker));
    EXPECT_EQ(base->hurtLevel, 2);
    EXPECT_EQ(VisibleOverlays(), 2);
    // Which two of the three clips are used is left open. A clip counts only if it was shown
    // exactly once and sent to frame 0 exactly once.
    int shown = 0;
    for (const char* clip : {"hurtanim1", "hurtanim2", "hurtanim3"})
        shown += hud.Count(std::string("show ") + clip) == 1 &&
                 hud.Count(std::string("frame ") + clip + " 0") == 1;
    EXPECT_EQ(shown, 2);

    clock.step = 16;
    // The loop starts in the update and not in the hits: after two updates the list still holds a
    // single sound.
    base->UpdateBase(16);
    ASSERT_FALSE(sound.played.empty());
    EXPECT_EQ(sound.played.back().label, CPlayerBaseComponent::kBloodLoopSound);
    EXPECT_EQ(sound.played.back().fade, 1000);
    base->UpdateBase(16);
    EXPECT_EQ(sound.played.size(), 1u) << "the running loop is not started again";

    // 2000 ms is 125 frames of 16 ms: the overlays run out exactly at zero and still go.
    for (int frame = 2; frame < 125; ++frame)
        base->UpdateBase(16);
    // Two updates above and 123 here make 125. The overlays count down by updates and not by the
    // play clock; none ran between the hits, so both began this stretch with their full time.
    EXPECT_EQ(base->hurtLevel, 0);
    EXPECT_EQ(VisibleOverlays(), 0);
    // Comparing the whole list also proves that the loop is stopped only once.
    EXPECT_EQ(sound.stopped,
              std::vector<std::string>{std::string(CPlayerBaseComponent::kBloodLoopSound) + " 1000"});
}

TEST_F(PlayerBaseComponentTest, AHitAfterAQuietSpellOnlyShowsTheMarker)
{
    CGameObject* attacker = Attacker({0.0f, 500.0f, 0.0f});
    clock.now = 10000;
    base->ReceiveDamage(HitBy(attacker));
    // The window is strictly shorter than 2000 ms, so a hit at exactly that distance counts as a
    // new first hit.
    clock.now = 12000; // exactly 2 s later
    base->ReceiveDamage(HitBy(attacker));
    EXPECT_EQ(base->hurtLevel, 0);
    hud.hiddenByHideAll = true; // a hidden HUD starts nothing either
    // Only 100 ms after the last hit, which would raise the level if the HUD were not hidden.
    clock.now = 12100;
    base->ReceiveDamage(HitBy(attacker));
    EXPECT_EQ(base->hurtLevel, 0);
}

TEST_F(PlayerBaseComponentTest, BloodScreenAlphaFollowsHealthBelowSeventyPercent)
{
    // At 35 of 100 health, 0.35 × 364.2857 = 127.5 gives 127; at 60, 36.4 gives 36. At zero health
    // the formula would reach about 255, but a dead player gets no blood screen.
    struct Case
    {
        float health;
        int alpha;
    };
    // (0.7 − ratio) × 364.2857, truncated.
    const Case cases[] = {{100.0f, 0}, {70.0f, 0}, {35.0f, 127}, {60.0f, 36}, {0.0f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.health);
        Player()->SetHealth(c.health);
        base->UpdateHurtEffects();
        EXPECT_EQ(base->bloodScreenAlpha, c.alpha);
        if (c.alpha > 0)
        {
            // The HUD takes the alpha as a fraction, so 127 arrives as about 0.498.
            EXPECT_FLOAT_EQ(hud.alphas["bloodscreen"], c.alpha / 255.0f);
        }
    }
    Player()->SetHealth(35.0f);
    hud.hiddenByHideAll = true;
    // Health 35 gave 127 above; hiding the HUD alone brings it to 0.
    base->UpdateHurtEffects();
    EXPECT_EQ(base->bloodScreenAlpha, 0);
}

TEST_F(PlayerBaseComponentTest, RegenerationAfterTheDelayScaledByDifficulty)
{
    // Ten of the 40 frames heal, 1 point each at full rate: 30 becomes 40. Difficulty 2 heals at
    // 0.9 of that and reaches 39, difficulty 3 at half and reaches 35; multiplayer does not heal
    // at all.
    struct Case
    {
        int difficulty;
        bool multiplayer;
        float start;
        float after30;
        float after40;
    };
    // 10 per s; the 3000 ms wait is over only once below zero (the 31st frame of 100 ms).
    const Case cases[] = {
        {0, false, 30.0f, 30.0f, 40.0f},  {2, false, 30.0f, 30.0f, 39.0f}, {3, false, 30.0f, 30.0f, 35.0f},
        {3, true, 30.0f, 30.0f, 30.0f},   {0, false, 0.0f, 0.0f, 0.0f}, // dead
        {0, false, 95.0f, 95.0f, 100.0f},                               // capped at the maximum
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.difficulty << " " << c.multiplayer << " " << c.start);
        settings.difficulty = c.difficulty;
        settings.multiplayer = c.multiplayer;
        Player()->SetHealth(c.start);
        // Starts the wait over. Without it a case would begin with the wait already used up by the
        // case before it and heal from its first frame.
        base->Init();
        for (int frame = 0; frame < 30; ++frame)
            base->RegenerateHealth(100);
        EXPECT_FLOAT_EQ(Player()->GetHealth(), c.after30);
        for (int frame = 0; frame < 10; ++frame)
            base->RegenerateHealth(100);
        // Ten small float additions may round, hence the tolerance.
        EXPECT_NEAR(Player()->GetHealth(), c.after40, 1e-3f);
    }
}

TEST_F(PlayerBaseComponentTest, AHitRestartsTheRegenerationWait)
{
    Player()->SetHealth(30.0f);
    for (int frame = 0; frame < 25; ++frame)
        base->RegenerateHealth(100);
    // 2500 ms of the wait have passed. Without a restart, healing would begin six frames later;
    // instead 30 more frames change nothing and the 31st adds 1. The hit itself takes no health
    // here, and it needs no attacker to restart the wait.
    base->ReceiveDamage(HitBy(nullptr));
    for (int frame = 0; frame < 30; ++frame)
        base->RegenerateHealth(100);
    EXPECT_FLOAT_EQ(Player()->GetHealth(), 30.0f);
    base->RegenerateHealth(100);
    EXPECT_FLOAT_EQ(Player()->GetHealth(), 31.0f);
}

TEST_F(PlayerBaseComponentTest, TheMarkerPointsTowardTheAttackerAsTheCameraSeesIt)
{
    CGameCamera camera;
    Level()->SetGameCamera(&camera);
    // The label is the camera yaw minus the attacker's bearing from the X axis, taken modulo 360.
    // At yaw 0, an attacker on +Y gives 0 − 90 = 270; at yaw 90, one on −X gives 90 − 180, again
    // 270. So 270 is straight ahead, 0 right, 90 behind and 180 left.
    struct Case
    {
        float yaw;
        vector3df offset;
        const char* label;
    };
    const Case cases[] = {
        {0.0f, {0.0f, 300.0f, 0.0f}, "270deg"},   {0.0f, {300.0f, 0.0f, 0.0f}, "0deg"},
        {0.0f, {0.0f, -300.0f, 0.0f}, "90deg"},   {0.0f, {-300.0f, 0.0f, 0.0f}, "180deg"},
        {90.0f, {-300.0f, 0.0f, 0.0f}, "270deg"}, {90.0f, {0.0f, 300.0f, 0.0f}, "0deg"},
        {0.0f, {300.0f, 300.0f, 0.0f}, "315deg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Place({0.0f, 0.0f, 0.0f}, c.yaw);
        camera.SetRotation(vector3df(0.0f, 0.0f, c.yaw));
        // The entire list is compared, so it has to start empty; the clip must be shown first and
        // then sent to its label.
        hud.calls.clear();
        base->ShowHurtDirection(Attacker(c.offset));
        EXPECT_EQ(hud.calls, (std::vector<std::string>{"show hurt_direction",
                                                       std::string("label hurt_direction ") + c.label}));
    }
    hud.calls.clear();
    // With no attacker there is no direction, so the clip is not even shown.
    base->ShowHurtDirection(nullptr);
    EXPECT_TRUE(hud.calls.empty());
    // The camera goes out of scope at the end of this test, so the level has to let go of it
    // first.
    Level()->SetGameCamera(nullptr);
}

} // namespace
