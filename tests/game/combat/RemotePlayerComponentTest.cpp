// The avatar of a match participant driven through its entry points and its participant's record,
// holding real weapon objects made from a written object library (its weapon lives in this
// library, so its tests do too).
#include "engine/core/vector2d.h"
#include "engine/io/CMemoryStream.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/RemotePlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CombatComponents.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/ISoundServices.h"
#include "tools/gol/WeaponRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullSoundServices.h"

namespace
{

using vitrel::core::vector2d;
using vitrel::core::vector3df;

// A NaN fails every ordered comparison, so a plain range check can let it through. The tests feed
// it in as a position, a pitch and a drag.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// Sound services recording every label played and every talk line asked for.
class RecordingSound : public CNullSoundServices
{
public:
    // Registers itself as the current sound services, so sounds asked for anywhere in the game
    // code land in the lists below without being passed a recorder.
    RecordingSound() { Set(this); }
    // Each test builds its own fixture, so the registration is cleared here. Otherwise the next
    // test would start with a pointer to a destroyed recorder.
    ~RecordingSound() override { Set(nullptr); }
    void SetListenerPos(const vector3df&, const vector3df&, const vector3df&) override {}
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vector3df&, int, bool) override
    {
        played.push_back(label);
        return 1;
    }
    // Shares one list with Play, so Count cannot tell a plain sound from a sound event.
    long long PlayEvent(const char* label, const vector3df&, int) override
    {
        played.push_back(label);
        return 1;
    }
    void PlayTalkSound(int group, const vector3df&, int speaker) override
    {
        // Group and speaker are kept in the text: group 0 from speaker 2 becomes "talk 0 2", the
        // form the voice line test compares with.
        talks.push_back("talk " + std::to_string(group) + " " + std::to_string(speaker));
    }
    void PlaySupportSound(int group, const vector3df&) override
    {
        talks.push_back("support " + std::to_string(group));
    }

    // Matches the whole label, not a prefix, and counts since the list was last cleared.
    int Count(const std::string& label) const
    {
        int n = 0;
        for (const std::string& p : played)
            n += p == label;
        return n;
    }

    std::vector<std::string> played;
    std::vector<std::string> talks;
};

enum : int
{
    // The avatar holds this weapon after Init with no swap, so the library must contain it for
    // every test of the fixture.
    kPistol = 9053,
    kPumpShotgun = 9100,
    // Same weapon type and animation group as the pump shotgun in the library below. Only the id
    // and the empty pump sound set it apart.
    kBenelli = 9105,
    kSniper = 9120,
};

/// A level whose library holds a pistol, a pump shotgun, the Benelli and a sniper rifle; a match
/// record for participant 2; and the avatar object with body animation and the remote component.
class RemotePlayerTest : public ::testing::Test
{
protected:
    // Builds from the bottom up: weapon component makers, object library, participant, then
    // avatar. Init creates the first weapon, so the library and the makers must be in place before
    // it runs.
    void SetUp() override
    {
        COMBAT_RegisterComponents();
        struct Entry
        {
            int id;
            int type;
            int group;
            const char* pump;
        };
        testsupport::GolLibraryWriter writer;
        for (const Entry& e : {Entry{kPistol, 1, 1, ""}, Entry{kPumpShotgun, 2, 2, "sfx_pump_st"},
                               Entry{kBenelli, 2, 2, ""}, Entry{kSniper, 5, 5, ""}})
        {
            testsupport::WeaponRecord record;
            record.weaponType = e.type;
            record.animationGroup = e.group;
            record.pumpSound = e.pump;
            record.reloadSound = "sfx_reload_st";
            record.shootSounds = {{"sfx_shot_st", "sfx_shot_in"}};
            testsupport::GolTemplate weapon;
            weapon.id = e.id;
            weapon.name = "weapon" + std::to_string(e.id);
            weapon.components = {testsupport::GolComponent{30, true, record.Write()}};
            writer.Add(weapon);
        }
        m_bytes = writer.Write();
        CMemoryStream stream(m_bytes.data(), static_cast<unsigned>(m_bytes.size()), false);
        // A failed fatal assertion here keeps the test body from running, but TearDown still runs.
        // It copes, because resetting a null avatar does nothing.
        ASSERT_TRUE(m_level.GetGameObjectManager()->Load(&stream));

        // Three slots make index 2 valid; slots 0 and 1 stay null. The slot, the participant's own
        // number and the avatar's playerIndex must agree.
        m_mp.m_players.assign(3, nullptr);
        m_participant = std::make_unique<MpPlayer>(2, 0);
        m_mp.m_players[2] = m_participant.get();

        m_avatar = std::make_unique<CGameObject>(static_cast<short>(1002));
        m_animation = new PlayerAnimationComponent(m_avatar.get());
        m_avatar->AddComponent(m_animation);
        m_remote = new RemotePlayerComponent(m_avatar.get());
        // Set before Init and the first Update, as this index ties the avatar to the participant
        // record in slot 2.
        m_remote->playerIndex = 2;
        m_avatar->AddComponent(m_remote);
        m_remote->Init();
    }

    void TearDown() override
    {
        // The avatar goes first, while the level, the match manager and the sound recorder still
        // exist.
        m_avatar.reset();
        // Members are destroyed in reverse order, so the participant dies before the manager.
        // Emptying the list leaves the manager no pointer to a destroyed participant.
        m_mp.m_players.clear();
    }

    // The cast is unchecked and relies on library weapons carrying this component type. Ask again
    // after a swap instead of keeping the pointer, since the held weapon may have been replaced.
    CWeaponComponent* Weapon() const
    {
        return static_cast<CWeaponComponent*>(m_remote->GetWeaponComponent());
    }

    /// One frame with the participant reported at `position`: samples at that place before, at
    /// and well after the render time, so that the match manager draws it there.
    void FrameAt(const vector3df& position, int status = 0)
    {
        m_participant->m_actionBits = status;
        // Three samples at the position, the newest now on the match clock: the render time is at
        // most a few ms past it, so the avatar is drawn at the newest sample (nothing to move by).
        m_mp.m_matchClockZero = MP_GetTime() - 1000;
        // Read after the clock zero is moved, so the sample times below lie on the clock that the
        // update will use.
        const int now = m_mp.MP_GetMatchTime();
        // Samples from the previous call are dropped. If they stayed, the drawn position could be
        // blended between the old place and the new one.
        m_participant->m_receivedPositions.clear();
        for (int t : {now - 2, now - 1, now})
            m_participant->m_receivedPositions.push_back(
                MpPlayer::PlayerPosition{position.X, position.Y, position.Z, t});
        m_remote->Update(16);
    }

    // Declared first, so it is registered before the other members are built and outlives them
    // all.
    RecordingSound m_sound;
    CLevel m_level;
    MpManager m_mp;
    std::vector<std::uint8_t> m_bytes;
    std::unique_ptr<MpPlayer> m_participant;
    std::unique_ptr<CGameObject> m_avatar;
    // Both component pointers are borrowed: the avatar takes the components over in AddComponent,
    // and the pointers dangle once TearDown resets it.
    PlayerAnimationComponent* m_animation = nullptr;
    RemotePlayerComponent* m_remote = nullptr;
};

// The first pistol is shown and then initialised, which hides it: it stays hidden until a swap;
// a swapped-in weapon is initialised first and shown last.
TEST_F(RemotePlayerTest, StartsWithThePistolAndSwapsOnlyToIdsThatMakeAWeapon)
{
    ASSERT_NE(Weapon(), nullptr);
    EXPECT_EQ(m_remote->GetCurrentWeaponId(), kPistol);
    EXPECT_EQ(Weapon()->wielder, m_avatar.get());
    EXPECT_FALSE(m_remote->weaponObject->IsVisible());

    m_remote->SwapWeapon(kSniper);
    ASSERT_EQ(m_remote->GetCurrentWeaponId(), kSniper);
    EXPECT_EQ(Weapon()->wielder, m_avatar.get());
    EXPECT_TRUE(m_remote->weaponObject->IsVisible());
    EXPECT_EQ(m_remote->weaponObject->GetRotation(), vector3df(0.0f, 0.0f, 0.0f));

    // None of these ids is in the library. Shooting, reloading and changing afterwards show that
    // the weapon left in hand is still usable, not merely still reported.
    for (int hostile : {0, 1, 99999, -5})
    {
        SCOPED_TRACE(hostile);
        m_remote->SwapWeapon(hostile);
        EXPECT_EQ(m_remote->GetCurrentWeaponId(), kSniper) << "the weapon held stays";
        ASSERT_NE(Weapon(), nullptr);
        m_remote->Shoot();
        m_remote->ReloadWeapon();
        m_remote->ChangeWeapon();
    }
}

TEST_F(RemotePlayerTest, ShotsAlternateHandsAndPlayTheRemoteFireSound)
{
    // The starting hand is read rather than assumed; only the change after one shot matters.
    const bool first = Weapon()->IsRightHandNext();
    m_remote->Shoot();
    EXPECT_NE(Weapon()->IsRightHandNext(), first);
    EXPECT_EQ(m_sound.Count("sfx_shot_m"), 1) << "a remote wielder's \"_st\" becomes \"_m\"";

    m_participant->m_dead = true;
    m_remote->Shoot();
    EXPECT_EQ(m_sound.Count("sfx_shot_m"), 1) << "a dead avatar fires nothing";
}

TEST_F(RemotePlayerTest, DeathVariantsOutsideTheTablePlayTheFirstAndADeathSound)
{
    // 0 and 12 are the ends of the table's valid range, -1 and 13 lie just outside it, and the
    // last value is far beyond.
    for (int variant : {-1, 13, 0, 12, 1000000})
    {
        SCOPED_TRACE(variant);
        // Cleared for each variant, so a size of 1 means one sound from this single death.
        m_sound.played.clear();
        m_remote->Die(variant);
        ASSERT_EQ(m_sound.played.size(), 1u);
        // Either label passes, because the test does not fix which of the two sounds a death
        // picks.
        EXPECT_TRUE(m_sound.played[0] == "sfx_mc_death_1_mp" || m_sound.played[0] == "sfx_mc_death_2_mp")
            << m_sound.played[0];
    }
    EXPECT_STREQ(MP_DEATH_ANIMS[0], "mc_death_front");
    EXPECT_STREQ(MP_DEATH_ANIMS[12], "mc_pistol_instant_death2");
}

TEST_F(RemotePlayerTest, SprintHidesTheWeaponAndCrouchedWalkingShowsItWithOneCrouchSound)
{
    // Flags combine by OR: moving and sprinting is 3, moving and crouching is 5.
    constexpr int kMoving = 1, kSprinting = 2, kCrouching = 4;
    FrameAt(vector3df(0, 0, 0), kMoving | kSprinting);
    EXPECT_TRUE(m_remote->sprinting);
    EXPECT_FALSE(m_remote->weaponObject->IsVisible());

    FrameAt(vector3df(0, 0, 0), kMoving | kCrouching);
    // The same state a second time: the crouch sound belongs to the change of state, so its count
    // must stay at 1.
    FrameAt(vector3df(0, 0, 0), kMoving | kCrouching);
    EXPECT_TRUE(m_remote->weaponObject->IsVisible());
    EXPECT_TRUE(m_remote->crouching);
    EXPECT_FLOAT_EQ(m_remote->GetHeight(), 110.0f);
    EXPECT_EQ(m_sound.Count("sfx_mc_crouch_down_mp"), 1);
    EXPECT_EQ(m_sound.Count("sfx_mc_crouch_up_mp"), 0);

    FrameAt(vector3df(0, 0, 0), 0);
    EXPECT_EQ(m_sound.Count("sfx_mc_crouch_up_mp"), 1);
    EXPECT_FLOAT_EQ(m_remote->GetHeight(), 180.0f);
}

TEST_F(RemotePlayerTest, PositionsFollowTheParticipantAndTheHistoryKeepsSixtyThree)
{
    FrameAt(vector3df(100, 0, 0));
    EXPECT_EQ(m_avatar->GetPosition(), vector3df(100, 0, 0));

    // 1.5 units is standing: no step is taken.
    FrameAt(vector3df(101.5f, 0, 0));
    // The object stays at 100 rather than creeping to 101.5.
    EXPECT_EQ(m_avatar->GetPosition(), vector3df(100, 0, 0));
    EXPECT_FLOAT_EQ(m_remote->sideSign, 1.0f);

    for (int i = 0; i < 70; ++i)
        FrameAt(vector3df(200.0f + i * 10, 0, 0));
    // The two frames above and the 70 of the loop make 72 entries. The oldest nine are dropped,
    // leaving X from 270 to 890 with the newest at the back.
    EXPECT_EQ(m_participant->m_renderedPositions.size(), 63u);
    EXPECT_FLOAT_EQ(m_participant->m_renderedPositions.back().x, 890.0f);

    // A dead avatar still records where it is drawn but moves no more.
    m_participant->m_dead = true;
    FrameAt(vector3df(0, 500, 0));
    EXPECT_EQ(m_avatar->GetPosition(), vector3df(890, 0, 0));
    EXPECT_FLOAT_EQ(m_participant->m_renderedPositions.back().y, 500.0f);
}

TEST_F(RemotePlayerTest, ValuesThatAreNotFiniteAreDropped)
{
    FrameAt(vector3df(50, 60, 0));
    FrameAt(vector3df(kNaN, 0, 0));
    EXPECT_EQ(m_avatar->GetPosition(), vector3df(50, 60, 0));
    FrameAt(vector3df(std::numeric_limits<float>::infinity(), 0, 0));
    EXPECT_EQ(m_avatar->GetPosition(), vector3df(50, 60, 0));
    // The drawn history is checked as well as the object: neither bad position was appended, so
    // the last entry is still the finite one.
    EXPECT_EQ(m_participant->m_renderedPositions.back().x, 50.0f);

    m_participant->m_aimPitch = 30.0f;
    FrameAt(vector3df(50, 60, 0));
    m_participant->m_aimPitch = kNaN;
    FrameAt(vector3df(50, 60, 0));
    EXPECT_FLOAT_EQ(m_remote->lastPitch, 30.0f);
    // Once a NaN enters a running average, every later value is NaN too, so it has to be stopped
    // before the smoother.
    EXPECT_TRUE(std::isfinite(m_remote->pitchSmoother.getValue()));

    // Only X is bad; one component that is not finite is enough to refuse the dive.
    vector2d<float> drag(kNaN, 1.0f);
    m_remote->StartJumpShoot(drag);
    EXPECT_FALSE(m_remote->diving);
}

TEST(RemotePlayerAim, PitchGivesTheThreeAimWeights)
{
    struct Case
    {
        float pitch, up, mid, down;
    };
    // Weights run linearly over 45 degrees and add up to 1: 22.5 / 45 gives 0.5 up and leaves 0.5
    // for the middle. Beyond 45 either way the outer weight stays at 1, as 80 and -80 show.
    for (const Case& c : {Case{45, 1, 0, 0}, Case{0, 0, 1, 0}, Case{-45, 0, 0, 1}, Case{22.5f, 0.5f, 0.5f, 0},
                          Case{-22.5f, 0, 0.5f, 0.5f}, Case{80, 1, 0, 0}, Case{-80, 0, 0, 1}})
    {
        SCOPED_TRACE(c.pitch);
        // Starts at a value no weight takes, so an output left unwritten fails the comparison.
        float up = -1, mid = -1, down = -1;
        RemotePlayerComponent::AimWeights(c.pitch, up, mid, down);
        EXPECT_NEAR(up, c.up, 1e-6f);
        EXPECT_NEAR(mid, c.mid, 1e-6f);
        EXPECT_NEAR(down, c.down, 1e-6f);
    }
}

TEST(RemotePlayerMove, WeightsSplitTheDirectionAndSidewaysStepsKeepTheirSign)
{
    // Made without an object, as splitting a direction into weights needs none.
    RemotePlayerComponent remote(nullptr);
    struct Case
    {
        float x, y;
        float w[6]; // LF, RF, LB, RB, F, B
    };
    // Each axis gets its share of |x| + |y|, and the signs choose the slot: (-1, -3) gives 1/4 to
    // left-backward and 3/4 to backward. The zero direction must give all zeros, not a division by
    // zero.
    for (const Case& c : {Case{0, 0, {0, 0, 0, 0, 0, 0}}, Case{1, 1, {0, 0.5f, 0, 0, 0.5f, 0}},
                          Case{-1, -3, {0, 0, 0.25f, 0, 0, 0.75f}}, Case{-2, 0, {1, 0, 0, 0, 0, 0}}})
    {
        remote.UpdateMoveIntensity(vector2d<float>(c.x, c.y));
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(remote.moveIntensities[i], c.w[i]) << c.x << "," << c.y << " weight " << i;
    }

    CGameObject body(static_cast<short>(1002));
    RemotePlayerComponent walker(&body);
    // Backwards along −y (facing +y), then a step mostly along +x with a small forward part: the
    // small part keeps the backward sign.
    walker.MoveTo(vector3df(0, -50, 0));
    EXPECT_FLOAT_EQ(walker.sideSign, -1.0f);
    // Clears what the backward step left in the smoother, so the weights below come from the
    // second step (100, 5) and the kept sign alone.
    walker.moveSmoother.reset(vector3df());
    walker.MoveTo(vector3df(100, -45, 0));
    EXPECT_GT(walker.moveIntensities[3], 0.0f) << "right-backward";
    EXPECT_GT(walker.moveIntensities[5], 0.0f) << "backward";
    EXPECT_FLOAT_EQ(walker.moveIntensities[4], 0.0f);
    EXPECT_EQ(body.GetPosition(), vector3df(100, -45, 0));
}

TEST_F(RemotePlayerTest, ShotgunFireEndPumpsOnlyWithRoundsAndNeverForTheBenelli)
{
    // The handler takes the address of the name pointer, not the name itself, hence &event below.
    const char* event = "SHOTGUN_FIRE_END";
    struct Case
    {
        int weapon;
        bool noAmmo;
        bool pump;
        int pumpSounds;
    };
    for (const Case& c : {Case{kPumpShotgun, true, false, 0}, Case{kPumpShotgun, false, true, 1},
                          Case{kBenelli, false, false, 0}})
    {
        SCOPED_TRACE(c.weapon);
        m_remote->SwapWeapon(c.weapon);
        // The pumping case leaves this flag set, so it is reset to keep each case independent of
        // the one before.
        m_remote->pumpInProgress = false;
        m_remote->noAmmo = c.noAmmo;
        m_sound.played.clear();
        m_remote->OnEvent(5, &event);
        EXPECT_EQ(m_remote->pumpInProgress, c.pump);
        EXPECT_EQ(m_sound.Count("sfx_pump_m"), c.pumpSounds);
    }
}

TEST_F(RemotePlayerTest, HurtAndDeathEventsPlayHurtSoundsExceptForADeadAvatar)
{
    m_remote->OnEvent(7, nullptr);
    m_remote->OnEvent(10, nullptr);
    int hurts = 0;
    // The digit in the label varies, so the prefix and the total length are compared instead of
    // one full name.
    for (const std::string& p : m_sound.played)
        hurts += p.rfind("sfx_mc_hurt_", 0) == 0 && p.size() == std::strlen("sfx_mc_hurt_1_mp");
    EXPECT_EQ(hurts, 2);
    m_participant->m_dead = true;
    m_sound.played.clear();
    m_remote->OnEvent(7, nullptr);
    EXPECT_TRUE(m_sound.played.empty());
}

TEST_F(RemotePlayerTest, RespawnClearsTheDeadFlagAndBothHistories)
{
    // One frame fills both histories first; otherwise the checks for empty lists would pass
    // without Respawn doing anything.
    FrameAt(vector3df(10, 20, 0));
    m_participant->m_dead = true;
    m_remote->Respawn();
    EXPECT_FALSE(m_participant->m_dead);
    EXPECT_TRUE(m_participant->m_receivedPositions.empty());
    EXPECT_TRUE(m_participant->m_renderedPositions.empty());
    EXPECT_EQ(m_participant->m_lastKnownPosition, m_avatar->GetPosition());
    EXPECT_EQ(m_remote->GetCurrentWeaponId(), kPistol) << "the weapon held is kept";
}

TEST_F(RemotePlayerTest, VoiceLinesComeAfterTheCountdownOnlyFromEnabledAvatars)
{
    m_remote->talkCountdown = 100;
    // 100 - 60 leaves 40, so nothing is said yet. The second 60 ms uses up the rest, and one line
    // of group 0 is spoken with the participant's index 2 as speaker.
    m_remote->Update(60);
    EXPECT_TRUE(m_sound.talks.empty());
    m_remote->Update(60);
    ASSERT_EQ(m_sound.talks.size(), 1u);
    EXPECT_EQ(m_sound.talks[0], "talk 0 2");
    // The restart value varies within 20000 to 29999, so only its range is checked.
    EXPECT_GE(m_remote->talkCountdown, 20000);
    EXPECT_LT(m_remote->talkCountdown, 30000);

    m_avatar->Enable(false);
    m_remote->talkCountdown = 0;
    m_remote->Update(16);
    EXPECT_EQ(m_sound.talks.size(), 1u);
    EXPECT_EQ(m_remote->talkCountdown, 0) << "not restarted: the test repeats every frame";
}

TEST(RemotePlayerSounds, NamesAreCutToSixtyFourBytes)
{
    char out[64];
    RemotePlayerComponent::FormatRemoteSoundName(out, "sfx_step_concrete");
    EXPECT_STREQ(out, "sfx_step_concrete_mp");
    const std::string longName(100, 'a');
    RemotePlayerComponent::FormatRemoteSoundName(out, longName.c_str());
    // 63 characters and the terminator fill the buffer, so for a name this long the "_mp" suffix
    // is lost entirely.
    EXPECT_EQ(std::string(out), std::string(63, 'a'));
}

} // namespace

// The avatar's steps, rolls and jump starts play the local player's surface sounds with "_mp":
// over no ground (no collision below) the surface is unset, whose rows are the concrete ones; a
// sprinting avatar steps with the run sound.
TEST_F(RemotePlayerTest, SurfaceSoundsAreTheLocalPlayersWithTheRemoteSuffix)
{
    const char* step = "MC_SND_STEP";
    const char* roll = "MC_BODY_ROLL";
    m_remote->sprinting = false;
    m_sound.played.clear();
    m_remote->OnEvent(5, &step);
    m_remote->sprinting = true;
    m_remote->OnEvent(5, &step);
    m_remote->OnEvent(5, &roll);
    // A finite drag, so the jump starts and plays its surface sound.
    vitrel::core::vector2d<float> drag(0.0f, -10.0f);
    m_remote->StartJumpShoot(drag);
    const std::vector<std::string> expected = {"env_fs_walk_concrete_mp", "env_fs_run_concrete_mp",
                                               "sfx_body_roll_concrete_mp", "sfx_fs_jump_concrete_mp"};
    // Other sounds may be played by the same calls, so only the three surface families are kept.
    // Their order is still that of the calls above.
    std::vector<std::string> surface;
    for (const std::string& p : m_sound.played)
        if (p.rfind("env_fs_", 0) == 0 || p.rfind("sfx_body_roll", 0) == 0 || p.rfind("sfx_fs_jump", 0) == 0)
            surface.push_back(p);
    EXPECT_EQ(surface, expected);
}
