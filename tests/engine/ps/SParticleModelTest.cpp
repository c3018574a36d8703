/*
 * Checks the first particle model by stepping real systems through a simulated clock and reading
 * their particle arrays directly. A helper creates a system and sets rate, maximum and life; a
 * test adds further parameters, calls init() and then update() with absolute, rising times. The
 * maximum has to be set before init(), which reserves the array from it. The cases cover birth
 * counts, the cap, size over life, velocity and spin, and how many random numbers a birth
 * consumes.
 */
#include "engine/ps/PSParticleSystems.h"

#include "tests/engine/ps/PsTestSystems.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vitrel
{
namespace ps
{
namespace
{

using v3 = core::vector3d<float>;
using System = IParticleSystem<SParticle>;

// The caller owns the system and still has to call init(). A maxParticles of 0 means no limit, and
// the default life of 100 outlasts every clock used here, so no particle dies unless a test passes
// a shorter life.
std::unique_ptr<System> makeSystem(float birthRate, std::uint32_t maxParticles, float life = 100.0f)
{
    std::unique_ptr<System> system(createSParticleSystem(true));
    system->setParameter<float>("BirthRate", birthRate);
    system->setParameter<std::uint32_t>("MaxParticles", maxParticles);
    system->setParameter<float>("Life", life);
    return system;
}

TEST(SParticleModelTest, BirthsEverySecondStepAndTheCap)
{
    std::unique_ptr<System> system = makeSystem(4.0f, 0);
    system->init();
    std::vector<std::size_t> births;
    std::size_t count = 0;
    for (int step = 1; step <= 6; ++step)
    {
        // Each step lasts 0.125 s at 4 births a second, so half a birth is due. The fraction has
        // to carry over: 0.5 gives none, 1.0 gives one, and so on in turn.
        system->update(0.125f * static_cast<float>(step));
        births.push_back(system->Particles.size() - count);
        count = system->Particles.size();
    }
    EXPECT_EQ(births, (std::vector<std::size_t>{0, 1, 0, 1, 0, 1}));

    std::unique_ptr<System> capped = makeSystem(20.0f, 5);
    capped->init();
    capped->update(1.0f);
    EXPECT_EQ(capped->Particles.size(), 5u);
    // The type is spelled out because a plain 2 would deduce int, while the helper stores this
    // parameter as std::uint32_t.
    capped->setParameter<std::uint32_t>("MaxParticles", 2);
    capped->update(2.0f);
    EXPECT_EQ(capped->Particles.size(), 2u) << "a lowered maximum cuts the array at the next birth";
    for (const SParticle& p : capped->Particles)
        EXPECT_EQ(p.Age, 2.0f) << "no newborns that step";
}

// A maximum beyond the most one system holds (2^20 particles, far below the array's 42949672
// records) fails the start: no births, and no reservation is tried.
TEST(SParticleModelTest, AMaximumBeyondTheCapAllowsNoBirths)
{
    const std::uint32_t maxima[] = {1048577u, 42949672u, 42949673u, 0xFFFFFFFFu};
    for (std::uint32_t maximum : maxima)
    {
        // At this rate the 0.001 s step would be due about a million births, so an empty array can
        // only come from the rejected maximum.
        std::unique_ptr<System> system = makeSystem(1e9f, maximum);
        system->init();
        EXPECT_EQ(system->Particles.capacity(), 0u) << "maximum " << maximum;
        system->update(0.001f);
        EXPECT_TRUE(system->Particles.empty()) << "maximum " << maximum;
    }
}

// The start reserves room for the whole maximum, so births append in place; a maximum past 65536
// is as valid as any, and no limit (0) keeps every birth.
TEST(SParticleModelTest, TheMaximumIsReservedAndEveryBirthUpToItStays)
{
    struct Case
    {
        std::uint32_t maximum;
        float birthRate;
        std::size_t capacity;
        std::size_t born;
    };
    const Case cases[] = {{0, 100000.0f, 0, 100000},
                          {10, 1000.0f, 10, 10},
                          {100000, 1e6f, 100000, 100000},
                          {70000, 50000.0f, 70000, 50000},
                          {1048576, 10.0f, 1048576, 10},
                          // A hostile birth rate with no limit stops at the cap, 2^20 particles.
                          {0, 1e9f, 0, 1048576}};
    for (const Case& c : cases)
    {
        std::unique_ptr<System> system = makeSystem(c.birthRate, c.maximum);
        system->init();
        EXPECT_EQ(system->Particles.capacity(), c.capacity) << "maximum " << c.maximum;
        // Taken after init() and before the first birth, so a later reallocation would show as a
        // changed address.
        const SParticle* first = system->Particles.data();
        system->update(1.0f);
        EXPECT_EQ(system->Particles.size(), c.born) << "maximum " << c.maximum;
        // With no limit nothing is reserved, so the array has to grow and its address may change.
        if (c.maximum != 0)
        {
            EXPECT_EQ(system->Particles.data(), first) << "births within the reserve do not move the array";
        }
    }
}

TEST(SParticleModelTest, SizeGrowsAndFades)
{
    std::unique_ptr<System> system = makeSystem(4.0f, 1, 4.0f);
    system->setParameter<float>("TargetSize", 2.0f);
    system->setParameter<float>("SizeGrowthTime", 1.0f);
    system->setParameter<float>("SizeFadeTime", 1.0f);
    system->init();
    system->update(0.25f);
    ASSERT_EQ(system->Particles.size(), 1u);
    EXPECT_EQ(system->Particles[0].BaseSize, 2.0f);
    EXPECT_EQ(system->Particles[0].Size, 0.5f) << "born and grown a quarter in its first step";
    // No further births, so index 0 stays the same particle for the rest of the test.
    system->setParameter<float>("BirthRate", 0.0f);
    // Size ramps up over the first second of life and down over the last. With life 4 and target
    // 2, age 0.5 gives 2 x 0.5 = 1, and age 3.5 gives 2 x (4 - 3.5) = 1.
    struct SCase
    {
        float time;
        float size;
    };
    // Aged by the whole step it is born in: its age is the time.
    for (const SCase& k :
         {SCase{0.5f, 1.0f}, SCase{1.0f, 2.0f}, SCase{2.0f, 2.0f}, SCase{3.0f, 2.0f}, SCase{3.5f, 1.0f}})
    {
        system->update(k.time);
        ASSERT_EQ(system->Particles.size(), 1u);
        EXPECT_FLOAT_EQ(system->Particles[0].Size, k.size) << k.time;
    }
}

TEST(SParticleModelTest, DirectionTurnedByTheEmitterAndSpin)
{
    std::unique_ptr<System> system = makeSystem(1.0f, 0);
    system->setParameter("Direction", v3(0, 1, 0));
    system->setParameter<float>("Speed", 3.0f);
    system->setParameter<std::int32_t>("SpinAxisType", 2);
    system->setParameter<float>("SpinPhase", 0.5f);
    // The matrix turns Y onto X, so direction (0, 1, 0) at speed 3 becomes velocity (3, 0, 0). The
    // system receives its address, so it must stay alive through the updates.
    const core::CMatrix4<float> world = test::yOntoX();
    system->setWorldMatrixPtr(&world);
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    EXPECT_EQ(system->Particles[0].Velocity, v3(3, 0, 0));
    EXPECT_EQ(system->Particles[0].SpinAxis, v3(1, 0, 0)) << "axis type 2 follows the velocity";
    EXPECT_EQ(system->Particles[0].Angle, 0.5f) << "SpinTime 0: the angle stays at the phase";
    const v3 before = system->Particles[0].Position;
    system->update(2.0f);
    EXPECT_EQ(system->Particles[0].Angle, 0.5f);
    EXPECT_NEAR(system->Particles[0].Position.X - before.X, 3.0f, 1e-5f);

    std::unique_ptr<System> still = makeSystem(1.0f, 0);
    still->setParameter<std::int32_t>("SpinAxisType", 2);
    still->setParameter<float>("SpinTime", 2.0f);
    still->init();
    still->update(1.0f);
    ASSERT_EQ(still->Particles.size(), 1u);
    EXPECT_EQ(still->Particles[0].SpinAxis, v3(0, 0, 0)) << "zero velocity, zero axis";
    // Read after the birth step, so the difference below covers only the next 0.5 s: a quarter of
    // the 2 s period, or about 1.571 radians.
    const float angle = still->Particles[0].Angle;
    still->update(1.5f);
    EXPECT_FLOAT_EQ(still->Particles[0].Angle - angle, 6.2831855f / 2.0f * 0.5f) << "a turn every period";
}

TEST(SParticleModelTest, WithoutTracksColourTakesNoDraws)
{
    // Start and birth draw nothing; the newborn takes life (1), size (1), position (3 box draws)
    // and a random direction (3): 8 draws, the eighth state from 123456789 (python3).
    std::unique_ptr<System> system = makeSystem(1.0f, 0);
    system->setParameter<float>("AnimOffset", 1.0f);
    system->setParameter<float>("AnimOffsetVariation", 1.0f);
    system->setParameter<std::int32_t>("SpinAxisType", 1);
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    // One draw more or fewer would leave another state, so this pins the count even though the
    // animation offsets are set.
    EXPECT_EQ(system->Random.State, 1289797906);
    EXPECT_EQ(system->Particles[0].Color, video::SColor(0xFFFFFFFFu));
}

} // namespace
} // namespace ps
} // namespace vitrel
