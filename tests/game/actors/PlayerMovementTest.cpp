// The local player's movement on a writer-made level: move weights, root motion as velocity,
// walking with collision, falls and landing with fall damage, ceilings, slopes, pushing other
// characters and auto-levelling.

#include "tests/support/services/CNullPlayerControlServices.h"
#include "LivingHealth.h"
#include "PlayerLevelFixture.h"

#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentPlayerComponent.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IComponentEventListener.h"
#include "game/objects/IPlayerControlServices.h"
#include "game/objects/IWeaponServices.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>
#include "tests/support/services/CNullWeaponServices.h"

namespace
{

using playertest::Layout;
using playertest::vector3df;
using vector2df = vitrel::core::vector2d<float>;

constexpr float kPi = 3.14159265358979f;
/// The collision's own gravity pass at a 16 ms step: 16 × −9.8 × 0.04.
constexpr float kGravityPass16 = -6.272f;
/// Easy difficulty takes 0.9 of every hit on the player.
constexpr float kEasyPlayerDamage = 0.9f;

void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
    EXPECT_NEAR(actual.Z, expected.Z, tolerance) << what;
}

/// Stores the root motion the body animation reports, as the player does with event 2.
struct MotionToPlayer : IComponentEventListener
{
    explicit MotionToPlayer(PlayerComponent* p) : player(p) {}
    void OnEvent(int id, const void* data) override
    {
        if (id == PlayerAnimationComponent::kEventMotion)
            player->animMotionDelta = *static_cast<const vector3df*>(data);
    }
    int GetType() const override { return 19; }
    PlayerComponent* player;
};

/// Records the hits the health component reports (event 7) and the pushes a character is told
/// of (event 20).
struct Recorder : IComponentEventListener
{
    void OnEvent(int id, const void* data) override
    {
        if (id == CHealthComponent::kEventHurt)
            hits.push_back(*static_cast<const CDamage*>(data));
        if (id == 20)
            ++pushes;
    }
    int GetType() const override { return 19; }
    std::vector<CDamage> hits;
    int pushes = 0;
};

class RunFactor : public CNullWeaponServices
{
public:
    float GetPlayerRunSpeedFactor() override { return factor; }
    bool IsAimAssistHoldingTarget() override { return holding; }
    float factor = 1.0f;
    bool holding = false;
};

class Settings : public CNullPlayerControlServices
{
public:
    bool IsAutoLevelOn() override { return autoLevel; }
    bool autoLevel = true;
};

class PlayerMovementTest : public playertest::PlayerLevelFixture
{
protected:
    void SetUp() override
    {
        PlayerLevelFixture::SetUp();
        m_savedWeapons = IWeaponServices::Get();
        m_savedSettings = IPlayerControlServices::Get();
        IWeaponServices::Set(&m_weapons);
        IPlayerControlServices::Set(&m_settings);
        // 10 × 0.0001 units per ms², as the component takes it from its record.
        Component()->gravityAcceleration = vector3df(0.0f, 0.0f, -0.001f);
    }

    /// A character at full health: only the living are pushed aside.
    CGameObject* AddLivingCharacter(const vector3df& position, float radius)
    {
        CGameObject* character = AddCharacter(position, radius);
        testsupport::AddLivingHealth(character);
        return character;
    }

    void TearDown() override
    {
        IWeaponServices::Set(m_savedWeapons);
        IPlayerControlServices::Set(m_savedSettings);
        PlayerLevelFixture::TearDown();
    }

    /// The player in the air state at `position` with `velocity`, no fall tracked yet.
    void StartAirborne(const vector3df& position, const vector3df& velocity)
    {
        Place(position);
        Component()->SetState(PlayerComponent::PLAYER_STATE_AIRBORNE);
        Component()->airVelocity = velocity;
        Component()->fallStartHeight = -FLT_MAX;
    }

    /// Airborne frames of `dt` until the player lands; the number of frames, or −1 after `limit`.
    int FallUntilLanded(int dt, int limit = 200)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            Component()->UpdateAirborne(dt);
            if (Component()->state != PlayerComponent::PLAYER_STATE_AIRBORNE)
                return frame;
        }
        return -1;
    }

    RunFactor m_weapons;
    Settings m_settings;
    IWeaponServices* m_savedWeapons = nullptr;
    IPlayerControlServices* m_savedSettings = nullptr;
};

// ---- Move weights and control velocity ----

TEST_F(PlayerMovementTest, MoveVectorsBecomeSixWeightsThatSumToOne)
{
    struct Case
    {
        vector2df move;
        // Left-forward, right-forward, left-backward, right-backward, forward, backward.
        float weights[6];
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {0, 0, 0, 0, 0, 0}},        {{3.0f, -1.0f}, {0, 0, 0, 0.75f, 0, 0.25f}},
        {{-2.0f, 2.0f}, {0.5f, 0, 0, 0, 0.5f, 0}}, {{-1.0f, -3.0f}, {0, 0, 0.25f, 0, 0, 0.75f}},
        {{4.0f, 0.0f}, {0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Component()->moveDirectionIndex = 0;
        for (float& w : Component()->moveIntensities)
            w = 9.0f;
        Component()->UpdateMoveIntensity(c.move);
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(Component()->moveIntensities[i], c.weights[i])
                << c.move.X << "," << c.move.Y << " #" << i;
        EXPECT_EQ(Component()->moveDirectionIndex, 1);
    }
}

TEST_F(PlayerMovementTest, TheInputChoosesTheMoveVectorBySprintStickAutoRunAndState)
{
    struct Case
    {
        const char* what;
        int state;
        bool sprinting;
        bool autoRun;
        vector2df stick;
        float weights[6];
    };
    const Case cases[] = {
        {"untouched", 0, false, false, {0, 0}, {0, 0, 0, 0, 0, 0}},
        {"stick", 0, false, false, {3, -1}, {0, 0, 0, 0.75f, 0, 0.25f}},
        {"auto-run untouched: (0, 50)", 0, false, true, {0, 0}, {0, 0, 0, 0, 1, 0}},
        {"the stick wins over auto-run", 0, false, true, {-2, 2}, {0.5f, 0, 0, 0, 0.5f, 0}},
        {"sprinting: (x, 25)", 0, true, false, {-5, -40}, {5.0f / 30.0f, 0, 0, 0, 25.0f / 30.0f, 0}},
        {"a common animation stands", 7, false, true, {3, 3}, {0, 0, 0, 0, 0, 0}},
        {"airborne as on foot", 5, false, false, {0, 7}, {0, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        Component()->state = c.state;
        Component()->sprinting = c.sprinting;
        Component()->autoRun = c.autoRun;
        Component()->moveX = c.stick.X;
        Component()->moveY = c.stick.Y;
        Component()->UpdateFromInput(16);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(Component()->moveIntensities[i], c.weights[i], 1e-6f) << c.what << " #" << i;
    }
}

TEST_F(PlayerMovementTest, RootMotionTurnedByTheBodyYawOverTheStepIsTheVelocity)
{
    struct Case
    {
        float yaw;
        vector3df motion;
        int dt;
        vector3df velocity;
    };
    const Case cases[] = {
        {0.0f, {3, 4, 2}, 2, {1.5f, 2, 1}},     {90.0f, {0, 10, 0}, 20, {-0.5f, 0, 0}},
        {-90.0f, {0, 10, 0}, 20, {0.5f, 0, 0}}, {180.0f, {6, 0, -3}, 3, {-2, 0, -1}},
        {90.0f, {5, 7, 1}, 0, {0, 0, 0}}, // no step: no velocity, no division
    };
    for (const Case& c : cases)
    {
        Place(vector3df(0, 0, 0), c.yaw);
        Component()->animMotionDelta = c.motion;
        Component()->controlVelocity = vector3df(9, 9, 9);
        Component()->ComputeControlVelocity(c.dt);
        ExpectNear(Component()->controlVelocity, c.velocity, 1e-5f, "velocity");
    }
}

TEST_F(PlayerMovementTest, ARunCyclesRootTravelIsTheDistanceWalkedAtTheRunLayersSpeed)
{
    // The run clip's root goes 200 units ahead per 1000 ms; facing +90 degrees (−x) the player
    // walks that far along −x over one cycle at speed 1, half as far at a run factor of 0.5, and
    // 0.7 of it when the run layers play at 0.7.
    struct Case
    {
        float weaponFactor;
        float f;
        float travel;
    };
    const Case cases[] = {{1.0f, 1.0f, 200.0f}, {0.5f, 1.0f, 100.0f}, {1.0f, 0.7f, 140.0f}};
    const int dt = 50;
    SetStep(dt);
    MotionToPlayer motion(Component());
    Animation()->GetMotionListeners().AddComponent(&motion);
    float* w = Component()->moveIntensities;
    Animation()->SetMoveIntensities(&w[0], &w[1], &w[2], &w[3], &w[4], &w[5]);
    Animation()->StateAnimStop(0);
    Animation()->StateAnimStart(4, 1.0f, 0);
    Component()->SetAutoRun(true);
    for (const Case& c : cases)
    {
        m_weapons.factor = c.weaponFactor;
        Component()->UpdateRunAnim(c.f);
        Place(vector3df(0, 0, 0), 90.0f);
        Component()->state = PlayerComponent::PLAYER_STATE_NORMAL;
        auto frame = [&]()
        {
            Animation()->Update(dt);
            Component()->UpdateFromInput(dt);
            Component()->UpdateVelocity(dt);
        };
        // The run's inputs fade in; measure a whole cycle after that.
        for (int t = 0; t < 400; t += dt)
            frame();
        const vector3df start = Player()->GetPosition();
        vector3df integrated;
        for (int t = 0; t < 1000; t += dt)
        {
            frame();
            integrated += Component()->controlVelocity * static_cast<float>(dt);
        }
        ExpectNear(integrated, vector3df(-c.travel, 0, 0), 0.5f, "velocity × step over the cycle");
        ExpectNear(Player()->GetPosition() - start, vector3df(-c.travel, 0, 0), 0.5f, "walked on the floor");
        EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
        EXPECT_FLOAT_EQ(Component()->moveIntensities[4], 1.0f) << "auto-run, stick untouched: (0, 50)";
    }
    Animation()->GetMotionListeners().RemoveComponent(&motion);
}

// ---- Walking with collision ----

TEST_F(PlayerMovementTest, MovesStopAtWallsAndReportNothingUnderfoot)
{
    struct Case
    {
        const char* what;
        vector3df start;
        vector3df target;
        vector3df reached;
        float tolerance;
        bool falling;
    };
    // Against the wall the sphere stops 0.05 radii short: x = −600 + 30 + 1.5.
    const Case cases[] = {
        {"open floor", {0, 0, 0}, {0, 50, 0}, {0, 50, 0}, 1e-3f, false},
        {"into the wall", {-540, 0, 0}, {-640, 0, 0}, {-568.5f, 0, 0}, 1e-2f, false},
        {"off the ledge",
         {0, 1010, Layout::kLedgeTop},
         {0, 960, Layout::kLedgeTop},
         {0, 960, Layout::kLedgeTop + kGravityPass16},
         1e-2f,
         true},
    };
    for (const Case& c : cases)
    {
        Place(c.start);
        EXPECT_EQ(Component()->MoveTo(c.target), c.falling) << c.what;
        ExpectNear(Player()->GetPosition(), c.reached, c.tolerance, c.what);
    }
}

TEST_F(PlayerMovementTest, WalkingOffTheLedgeFallsWithTheWalkingVelocity)
{
    Place(vector3df(0, 1010, Layout::kLedgeTop), 180.0f);
    Component()->controlVelocity = vector3df(0, -0.5f, 0);
    Component()->UpdateVelocity(100);
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_AIRBORNE);
    ExpectNear(Component()->airVelocity, vector3df(0, -0.5f, 0), 0.0f, "air velocity");
}

// ---- Falling and landing ----

TEST_F(PlayerMovementTest, OnTheGroundThePlayerLandsOnTheFirstFrameAndInTheAirFalls)
{
    struct Case
    {
        const char* what;
        float z;
        int state;
        float zAfter;
        float vz;
    };
    const Case cases[] = {
        {"on the floor", 0.0f, PlayerComponent::PLAYER_STATE_NORMAL, 0.0f, 0.0f},
        // The collision's gravity pass takes it 6.272 down; the air speed gains 16 × −0.001.
        {"100 above it", 100.0f, PlayerComponent::PLAYER_STATE_AIRBORNE, 100.0f + kGravityPass16, -0.016f},
    };
    for (const Case& c : cases)
    {
        StartAirborne(vector3df(0, 0, c.z), vector3df(0, 0, 0));
        Component()->UpdateAirborne(16);
        EXPECT_EQ(Component()->state, c.state) << c.what;
        EXPECT_NEAR(Player()->GetPosition().Z, c.zAfter, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(Component()->airVelocity.Z, c.vz) << c.what;
    }
    EXPECT_EQ(Component()->fallStartHeight, 100.0f) << "the highest point of the fall so far";
    EXPECT_FLOAT_EQ(Health()->GetHealth(), Layout::kHealth);
}

TEST_F(PlayerMovementTest, FallDamageIsTheSquareOfTheDropInHundredsTimesTheFactorAboveFive)
{
    // The player lands on the floor (z = 0) in one frame from a fall that started at `from`.
    struct Case
    {
        float minimum;
        float factor;
        float from;
        float damage; // 0: none given
    };
    const Case cases[] = {
        {200.0f, 2.0f, 200.0f, 0.0f},                 // exactly the minimum: none (it would be 8)
        {200.0f, 2.0f, 201.0f, 2.01f * 2.01f * 2.0f}, // just above it
        {100.0f, 1.25f, 200.0f, 0.0f},                // exactly 5: none
        {100.0f, 1.5f, 200.0f, 6.0f},
        {200.0f, 1.0f, 300.0f, 9.0f}, // the ledge's height
    };
    Recorder recorder;
    Health()->GetHurtListeners().AddComponent(&recorder);
    for (const Case& c : cases)
    {
        Template()->m_values2[1] = c.minimum;
        Template()->m_values2[3] = c.factor;
        Health()->SetHealth(Layout::kHealth);
        recorder.hits.clear();
        StartAirborne(vector3df(0, 0, 0), vector3df(0, 0, 0));
        Component()->fallStartHeight = c.from;
        ASSERT_EQ(FallUntilLanded(16), 1);
        EXPECT_EQ(Component()->fallStartHeight, -FLT_MAX);
        if (c.damage == 0.0f)
        {
            EXPECT_TRUE(recorder.hits.empty()) << c.from;
            EXPECT_FLOAT_EQ(Health()->GetHealth(), Layout::kHealth) << c.from;
            continue;
        }
        ASSERT_EQ(recorder.hits.size(), 1u) << c.from;
        const CDamage& hit = recorder.hits[0];
        EXPECT_FLOAT_EQ(hit.m_amount, c.damage * kEasyPlayerDamage) << c.from;
        EXPECT_EQ(hit.m_damageType, 0);
        EXPECT_EQ(hit.m_weaponId, -1);
        EXPECT_EQ(hit.m_hitPart, 0);
        EXPECT_EQ(hit.m_value1, -1);
        EXPECT_EQ(hit.m_value2, 1);
        EXPECT_EQ(hit.m_attacker, nullptr);
        EXPECT_FALSE(hit.m_flags[0] || hit.m_flags[1] || hit.m_flags[2]);
        EXPECT_FLOAT_EQ(Health()->GetHealth(), Layout::kHealth - c.damage * kEasyPlayerDamage) << c.from;
    }
    Health()->GetHurtListeners().RemoveComponent(&recorder);
}

TEST_F(PlayerMovementTest, FallingFromTheLedgeCountsFromItsTopAndHurtsOnLanding)
{
    // Stepped just off the ledge's edge (the body clear of it by 10 units), falling from rest.
    Recorder recorder;
    Health()->GetHurtListeners().AddComponent(&recorder);
    StartAirborne(vector3df(0, 960, Layout::kLedgeTop), vector3df(0, 0, 0));
    const int frames = FallUntilLanded(16);
    ASSERT_GT(frames, 1);
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
    // It lands within the sweep's stopping distance above the floor (0.05 × 90).
    const float z = Player()->GetPosition().Z;
    EXPECT_GE(z, 0.0f);
    EXPECT_LE(z, 4.5f + 1e-3f);
    ASSERT_EQ(recorder.hits.size(), 1u);
    const float d = (Layout::kLedgeTop - z) / 100.0f;
    EXPECT_NEAR(recorder.hits[0].m_amount, d * d * Layout::kFallDamageFactor * kEasyPlayerDamage, 1e-3f);
    EXPECT_GT(recorder.hits[0].m_amount, 8.7f * kEasyPlayerDamage);
    Health()->GetHurtListeners().RemoveComponent(&recorder);
}

TEST_F(PlayerMovementTest, AJumpIntoTheCeilingLosesItsUpwardSpeedWhereTheHeadStops)
{
    // Jumping at 1 unit per ms under the ceiling at z = 250. Each frame the sweep rises by
    // 16 × the speed and the collision's gravity pass takes 6.272 off: z = 9.728, 19.2, 28.416,
    // 37.376, 46.08, 54.528 after six frames. In frame 7 the head (180 up) meets the ceiling: the
    // sweep stops 4.5 short at z = 65.5 and the gravity pass leaves z = 59.228, still 4.7 higher. In
    // frame 8 (speed 1 − 7 × 0.016 = 0.888) the player rises no more: the speed drops to 0.
    StartAirborne(vector3df(800, 0, 0), vector3df(0, 0, 1.0f));
    int stopped = -1;
    float before = 0.0f;
    for (int frame = 1; frame <= 20 && stopped < 0; ++frame)
    {
        before = Component()->airVelocity.Z;
        Component()->UpdateAirborne(16);
        if (Component()->airVelocity.Z <= 0.0f)
            stopped = frame;
    }
    EXPECT_EQ(stopped, 8);
    EXPECT_NEAR(before, 0.888f, 1e-5f);
    EXPECT_NEAR(Player()->GetPosition().Z, 59.228f, 0.01f);
    EXPECT_FLOAT_EQ(Component()->airVelocity.Z, -0.016f) << "0, then one frame of gravity";
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_AIRBORNE);
    EXPECT_GT(FallUntilLanded(16), 0);
    EXPECT_NEAR(Player()->GetPosition().Z, 0.0f, 4.5f + 1e-3f);

    // The same jump in the open rises on.
    StartAirborne(vector3df(0, 0, 0), vector3df(0, 0, 1.0f));
    for (int frame = 1; frame <= stopped; ++frame)
        Component()->UpdateAirborne(16);
    EXPECT_FLOAT_EQ(Component()->airVelocity.Z, 1.0f - 0.016f * static_cast<float>(stopped));
}

// ---- Slopes ----

TEST_F(PlayerMovementTest, StandingStillSlidesDownGroundSteeperThanFortyFiveDegrees)
{
    struct Case
    {
        float degrees;
        float x;
        bool slides;
    };
    const Case cases[] = {{30.0f, Layout::kSlope30X, false}, {50.0f, Layout::kSlope50X, true}};
    for (const Case& c : cases)
    {
        const float a = c.degrees * kPi / 180.0f;
        const float y = Layout::kSlopeY0 + 100.0f;
        // Standing 5 units above the slope's surface under its feet.
        const vector3df start(c.x, y, 100.0f * std::tan(a) + 5.0f);
        Place(start, 0.0f);
        Component()->state = PlayerComponent::PLAYER_STATE_NORMAL;
        Component()->controlVelocity = vector3df(0, 0, 0);
        Component()->UpdateVelocity(16);
        EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL) << c.degrees;
        ExpectNear(Component()->groundNormal, vector3df(0, -std::sin(a), std::cos(a)), 1e-4f,
                   "the slope's normal");
        const vector3df moved = Player()->GetPosition() - start;
        if (!c.slides)
        {
            ExpectNear(moved, vector3df(0, 0, 0), 0.0f, "stands");
            continue;
        }
        // Down the probe and the gravity pass, sliding downhill (−y).
        EXPECT_LT(moved.Z, -1.0f);
        EXPECT_LT(moved.Y, -1.0f);
        EXPECT_LE(moved.getLength(), 20.0f - kGravityPass16);
        const vector3df second = Player()->GetPosition();
        Component()->UpdateVelocity(16);
        EXPECT_LT(Player()->GetPosition().Z, second.Z) << "and on, frame by frame";
    }
}

TEST_F(PlayerMovementTest, WalkingOnSteepGroundTakesTheFortyFiveDegreeNormalInItsDirection)
{
    const float a = 50.0f * kPi / 180.0f;
    const float y = Layout::kSlopeY0 + 100.0f;
    Place(vector3df(Layout::kSlope50X, y, 100.0f * std::tan(a) + 1.0f));
    Component()->MoveTo(vector3df(Layout::kSlope50X + 10.0f, y, 100.0f * std::tan(a) + 1.0f));
    const float h = std::sqrt(0.5f);
    ExpectNear(Component()->groundNormal, vector3df(0, -h, h), 1e-4f, "clamped normal");
}

// ---- Other characters ----

TEST_F(PlayerMovementTest, WalkingIntoACrowdPushesAtMostSixTimes)
{
    // Characters of radius 20 ahead of the player at the origin, who steps toward (0, 300). Each
    // push puts him 30 + 20 + 1 from the character hit, toward his path; in this crowd every such
    // place lies within reach of another character, so the pushes go on: A, B, C, B, C, D, then
    // (were there no limit) C, D, C, D... The sixth push, beside D, is where he stops:
    // (28.996, 77.032), worked by hand from the closest points of each path.
    const vector3df places[] = {{-42, 187, 0}, {53, 144, 0}, {-5, 97, 0}, {79, 67, 0}};
    const int expectedPushes[] = {1, 2, 2, 1};
    Recorder recorders[4];
    for (int i = 0; i < 4; ++i)
        AddLivingCharacter(places[i], 20.0f)->GetListeners().AddComponent(&recorders[i]);
    Place(vector3df(0, 0, 0));
    EXPECT_FALSE(Component()->MoveTo(vector3df(0, 300, 0)));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(recorders[i].pushes, expectedPushes[i]) << "character " << i;
    ExpectNear(Player()->GetPosition(), vector3df(28.996f, 77.032f, 0), 0.02f, "beside D");
}

TEST_F(PlayerMovementTest, ACharacterRightOnThePathIsPushedSixTimesAndTheWallsStillHold)
{
    // The contact point lies on the character's centre: no direction to push in, so the player is
    // put on its centre, meets it again, and so on until the sixth push; the level sweep follows.
    Recorder ahead;
    Recorder behind;
    Recorder hidden;
    AddLivingCharacter(vector3df(0, 100, 0), 20.0f)->GetListeners().AddComponent(&ahead);
    AddLivingCharacter(vector3df(0, -60, 0), 20.0f)->GetListeners().AddComponent(&behind);
    CGameObject* invisible = AddLivingCharacter(vector3df(10, 40, 0), 20.0f);
    invisible->SetVisible(false);
    invisible->GetListeners().AddComponent(&hidden);
    Place(vector3df(0, 0, 0));
    Component()->MoveTo(vector3df(0, 300, 0));
    EXPECT_EQ(ahead.pushes, 6);
    EXPECT_EQ(behind.pushes, 0) << "behind the movement";
    EXPECT_EQ(hidden.pushes, 0) << "not visible";
    ExpectNear(Player()->GetPosition(), vector3df(0, 100, 0), 1e-3f, "on its centre");
}

// ---- Auto-levelling ----

TEST_F(PlayerMovementTest, AutoLevellingAimsAtTheSlopeAheadAfterTwoSecondsWithoutLookInput)
{
    // On the 20° slope rising along +y: facing along ±y the pitch is ±20, facing along ±x it is 0.
    const float a = 20.0f * kPi / 180.0f;
    const vector3df onSlope(Layout::kSlope20X, Layout::kSlopeY0 + 100.0f, 100.0f * std::tan(a) + 1.0f);
    struct Case
    {
        float yaw;
        float pitch;
        float target;
        bool idleRestarts;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 20.0f, false}, {180.0f, 0.0f, -20.0f, false}, {90.0f, 0.0f, 0.0f, true},
        {-90.0f, 0.0f, 0.0f, true}, {0.0f, 15.0f, 20.0f, true},    {45.0f, 0.0f, 10.3143f, false},
    };
    for (const Case& c : cases)
    {
        Place(onSlope, c.yaw);
        Component()->controlVelocity = vector3df(0, 0, 0);
        Component()->UpdateVelocity(16); // the ground probe gives the slope's normal
        Component()->aimPitch = c.pitch;
        Component()->autoLevelPitch = 99.0f;
        Component()->lookIdleTime = 0;
        Component()->UpdateAutoLeveling(2000);
        EXPECT_EQ(Component()->lookIdleTime, 2000);
        EXPECT_EQ(Component()->autoLevelPitch, 99.0f) << "not before 2000 ms have passed";
        Component()->UpdateAutoLeveling(1);
        EXPECT_NEAR(Component()->autoLevelPitch, c.target, 1e-3f) << c.yaw;
        EXPECT_NEAR(Component()->timedPitchAngle, c.target - c.pitch, 1e-3f) << c.yaw;
        EXPECT_EQ(Component()->lookIdleTime, c.idleRestarts ? 0 : 2001) << c.yaw;
    }
}

TEST_F(PlayerMovementTest, AutoLevellingWaitsForTheSettingTheSniperZoomAndTheAimAssist)
{
    struct Case
    {
        const char* what;
        bool setting;
        bool zoomed;
        bool holding;
        int idle;
    };
    const Case cases[] = {
        {"all clear", true, false, false, 3000},
        {"setting off", false, false, false, 0},
        {"sniper zoom", true, true, false, 0},
        {"aim assist holding", true, false, true, 0},
    };
    for (const Case& c : cases)
    {
        m_settings.autoLevel = c.setting;
        Level()->SetSniperZoom(c.zoomed);
        m_weapons.holding = c.holding;
        Component()->lookIdleTime = 0;
        Component()->autoLevelPitch = 99.0f;
        Component()->groundNormal = vector3df(0, 0, 1);
        Component()->aimPitch = 30.0f;
        Component()->UpdateAutoLeveling(3000);
        EXPECT_EQ(Component()->lookIdleTime, c.idle) << c.what;
        EXPECT_EQ(Component()->autoLevelPitch, c.idle ? 0.0f : 99.0f) << c.what;
    }
    Level()->SetSniperZoom(false);
}

// ---- Look and pitch ----

TEST_F(PlayerMovementTest, LookInputTurnsTheViewAndTheBodyTakesAQuarterOfItWhileMoving)
{
    struct Case
    {
        const char* what;
        int state;
        bool diveRolling;
        float moveY;
        float yaw;
        float offset;
    };
    // A look target 40 degrees left of the body, which faces yaw 10.
    const Case cases[] = {
        {"standing: the view turns", 0, false, 0.0f, 10.0f, 40.0f},
        {"moving: the body takes a quarter", 0, false, 10.0f, 20.0f, 30.0f},
        {"the stick barely off its rest", 0, false, 2.0f, 10.0f, 40.0f},
        {"diving before the roll: the body turns", 4, false, 10.0f, 50.0f, 0.0f},
        {"rolling: the body turns, no recentring", 4, true, 10.0f, 50.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Place(vector3df(0, 0, 0), 10.0f);
        Component()->state = c.state;
        Component()->diveRolling = c.diveRolling;
        Component()->aimYawOffset = 0.0f;
        Component()->moveX = 0.0f;
        Component()->moveY = c.moveY;
        Component()->lookTargetYaw = 50.0f;
        Component()->lookTargetPending = 1.0f;
        Component()->UpdateFromInput(16);
        EXPECT_NEAR(Player()->GetRotation().Z, c.yaw, 1e-4f) << c.what;
        EXPECT_NEAR(Component()->aimYawOffset, c.offset, 1e-4f) << c.what;
        EXPECT_EQ(Component()->lookTargetPending, 0.0f) << c.what;
    }
}

TEST_F(PlayerMovementTest, ThePitchTakesItsLookStepOnceAndStopsAtItsTarget)
{
    struct Case
    {
        const char* what;
        float pitch;
        float target;
        float step;
        float after;
        float stepAfter;
    };
    const Case cases[] = {
        {"up in one step", 0.0f, 10.0f, 10.0f, 10.0f, 0.0f},
        {"moved meanwhile: clamped at the target", 5.0f, 10.0f, 10.0f, 10.0f, 0.0f},
        {"down", 0.0f, -8.0f, -8.0f, -8.0f, 0.0f},
        {"already past the target upward", 12.0f, 10.0f, 10.0f, 12.0f, 10.0f},
        {"a part of the way down", 0.0f, -8.0f, -3.0f, -3.0f, -3.0f},
    };
    for (const Case& c : cases)
    {
        Place(vector3df(0, 0, 0));
        Component()->state = PlayerComponent::PLAYER_STATE_NORMAL;
        Component()->aimPitch = c.pitch;
        Component()->lookTargetPitch = c.target;
        Component()->lookPitchStep = c.step;
        Component()->UpdateFromInput(16);
        EXPECT_FLOAT_EQ(Component()->aimPitch, c.after) << c.what;
        EXPECT_FLOAT_EQ(Component()->lookPitchStep, c.stepAfter) << c.what;
    }

    // A timed pitch turn adds this frame's share: 20 degrees at 1000 per second take 20 ms.
    Component()->aimPitch = 0.0f;
    Component()->lookPitchStep = 0.0f;
    Component()->PitchTo(20.0f, 1000);
    Component()->UpdateFromInput(16);
    EXPECT_FLOAT_EQ(Component()->aimPitch, 16.0f);
}

} // namespace
