#include "engine/ps/PSParticleSystems.h"

#include "tests/engine/ps/PsTestSystems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vitrel
{
namespace ps
{
namespace
{

using v3 = core::vector3d<float>;
using System = IParticleSystem<VNPSParticle>;

/// A billboard system of the newer kind with long-lived particles and the given rate and maximum.
std::unique_ptr<System> makeSystem(float birthRate, std::int32_t maxParticles, float life = 100.0f)
{
    std::unique_ptr<System> system(createVNPSParticleSystem(true));
    system->setParameter<float>("BirthRate", birthRate);
    system->setParameter<std::int32_t>("MaxParticles", maxParticles);
    system->setParameter<float>("Life", life);
    return system;
}

TEST(VNPSModelTest, Defaults)
{
    std::unique_ptr<System> system(createVNPSParticleSystem(true));
    EXPECT_EQ(*system->getParameter<float>("BirthRate"), 1.0f);
    EXPECT_EQ(*system->getParameter<std::int32_t>("MaxParticles"), 1);
    EXPECT_EQ(*system->getParameter<float>("TargetSize"), 1.0f);
    EXPECT_EQ(*system->getParameter<std::int32_t>("AnimKeyMappingType"), 1);
    EXPECT_EQ(*system->getParameter<float>("AnimScaleMultiplier"), 1.0f);
    EXPECT_EQ(*system->getParameter<std::int32_t>("TextureSubDiviseH"), 1);
    EXPECT_EQ(*system->getParameter<std::int32_t>("TextureSubDiviseV"), 1);
    EXPECT_EQ(*system->getParameter<float>("RadiusLength"), 2.0f);
    EXPECT_TRUE(system->getParameter<core::CMatrix4<float>>("ViewRotMatrix")->isIdentity());
    EXPECT_EQ(*system->getParameter<float>("SizeScale"), 0.0f);
    EXPECT_EQ(system->Axis[0], v3(0.5f, 0, 0));
    EXPECT_EQ(system->Axis[1], v3(0, 0.5f, 0));
}

TEST(VNPSModelTest, BirthsCarryTheirFractionAndStopAtTheMaximum)
{
    std::unique_ptr<System> system = makeSystem(2.0f, 0);
    system->init();
    std::vector<std::size_t> births;
    std::size_t count = 0;
    for (int step = 1; step <= 6; ++step)
    {
        system->update(0.25f * static_cast<float>(step));
        births.push_back(system->Particles.size() - count);
        count = system->Particles.size();
    }
    EXPECT_EQ(births, (std::vector<std::size_t>{0, 1, 0, 1, 0, 1}));

    std::unique_ptr<System> capped = makeSystem(100.0f, 5);
    capped->init();
    capped->update(1.0f);
    EXPECT_EQ(capped->Particles.size(), 5u);
    capped->update(2.0f);
    EXPECT_EQ(capped->Particles.size(), 5u) << "the excess is dropped, not carried";
}

// Every start, a restart by a clock going back included, moves the stored maximum by a fresh
// offset trunc((2u - 1) x variation). The generator restarts from the seed, so with the default
// seed 123456789 the first draw is 48271 x 123456789 mod (2^31 - 1) / (2^31 - 1) = 0.0538 and the
// offset trunc(-3.569) = -3 each time: 10, 7, 4, 1, then -2, which allows no births.
TEST(VNPSModelTest, EachStartMovesTheMaximumByAFreshOffset)
{
    std::unique_ptr<System> system = makeSystem(1000.0f, 10);
    system->setParameter<std::int32_t>("MaxParticlesVariation", 4);
    system->init();
    EXPECT_EQ(*system->getParameter<std::int32_t>("MaxParticles"), 7);
    system->update(1.0f);
    EXPECT_EQ(system->Particles.size(), 7u);
    system->init();
    EXPECT_EQ(*system->getParameter<std::int32_t>("MaxParticles"), 4);
    system->update(1.0f);
    EXPECT_EQ(system->Particles.size(), 4u);
    system->update(0.5f);
    EXPECT_EQ(*system->getParameter<std::int32_t>("MaxParticles"), 1) << "the clock went back";
    EXPECT_EQ(system->Particles.size(), 1u);
    system->init();
    EXPECT_EQ(*system->getParameter<std::int32_t>("MaxParticles"), -2);
    system->update(1.0f);
    EXPECT_TRUE(system->Particles.empty());
}

// A negative maximum, or one beyond the most one system holds (2^20 particles, far below the
// array's 27531841 records), fails the start: no births, and no reservation is tried.
TEST(VNPSModelTest, MaximaBeyondTheCapAllowNoBirths)
{
    const std::int32_t maxima[] = {-5, 1048577, 27531841, 27531842, 2147483647};
    for (std::int32_t maximum : maxima)
    {
        std::unique_ptr<System> system = makeSystem(1e9f, maximum);
        system->init();
        EXPECT_EQ(system->Particles.capacity(), 0u) << "maximum " << maximum;
        system->update(0.001f);
        EXPECT_TRUE(system->Particles.empty()) << "maximum " << maximum;
    }
}

// The start reserves room for the whole maximum, so births up to it never reallocate; a maximum
// past 65536 is as valid as any, and no limit (0) keeps every birth.
TEST(VNPSModelTest, TheMaximumIsReservedAndEveryBirthUpToItStays)
{
    struct Case
    {
        std::int32_t maximum;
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
        const VNPSParticle* first = system->Particles.data();
        system->update(1.0f);
        EXPECT_EQ(system->Particles.size(), c.born) << "maximum " << c.maximum;
        if (c.maximum != 0)
        {
            EXPECT_EQ(system->Particles.data(), first) << "births within the reserve do not move the array";
        }
    }
}

// The maximum is read at every step: changed after the start, it holds from the next births on.
TEST(VNPSModelTest, AMaximumWrittenAfterTheStartCountsAtTheNextStep)
{
    std::unique_ptr<System> system = makeSystem(10.0f, 100);
    system->init();
    system->update(0.5f);
    ASSERT_EQ(system->Particles.size(), 5u);
    system->setParameter<std::int32_t>("MaxParticles", 7);
    system->update(1.0f);
    EXPECT_EQ(system->Particles.size(), 7u);
    // Lowered below the count, the next step with births cuts the array to it.
    system->setParameter<std::int32_t>("MaxParticles", 3);
    system->update(1.5f);
    EXPECT_EQ(system->Particles.size(), 3u);
}

TEST(VNPSModelTest, LifetimesSpanTheVariation)
{
    std::unique_ptr<System> system = makeSystem(1000.0f, 0);
    system->setParameter<float>("Life", 2.0f);
    system->setParameter<float>("LifeVariation", 1.0f);
    system->init();
    system->update(0.5f);
    ASSERT_EQ(system->Particles.size(), 500u);
    float low = 10, high = 0;
    for (const VNPSParticle& p : system->Particles)
    {
        low = std::fmin(low, p.Life);
        high = std::fmax(high, p.Life);
    }
    EXPECT_GE(low, 1.5f);
    EXPECT_LE(high, 2.5f);
    EXPECT_LT(low, 1.52f);
    EXPECT_GT(high, 2.48f);
    system->setParameter<float>("BirthRate", 0.0f);
    system->update(1.6f);
    for (const VNPSParticle& p : system->Particles)
        EXPECT_LT(p.Age, p.Life) << "the dead are gone";
    EXPECT_LT(system->Particles.size(), 500u);
}

TEST(VNPSModelTest, SubImagesInTurnAndFlips)
{
    std::unique_ptr<System> system = makeSystem(1.0f, 0);
    system->setParameter<std::int32_t>("TextureSubDiviseH", 2);
    system->setParameter<std::int32_t>("TextureSubDiviseV", 2);
    system->init();
    const float expected[5][4] = {
        {0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}, {0, 0, 0.5f, 0.5f}};
    for (int birth = 0; birth < 5; ++birth)
    {
        system->update(static_cast<float>(birth + 1));
        // Sorted back to front, all at the same distance or not: find the newborn by its age.
        const VNPSParticle* newborn = nullptr;
        for (const VNPSParticle& p : system->Particles)
            if (p.Age == 1.0f)
                newborn = &p;
        ASSERT_NE(newborn, nullptr);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(newborn->TextureRect[k], expected[birth][k]) << birth << " " << k;
    }

    std::unique_ptr<System> flipped = makeSystem(1.0f, 0);
    flipped->setParameter<std::int32_t>("FlipU", 1);
    flipped->init();
    flipped->update(1.0f);
    ASSERT_EQ(flipped->Particles.size(), 1u);
    EXPECT_EQ(flipped->Particles[0].TextureRect[0], 1.0f);
    EXPECT_EQ(flipped->Particles[0].TextureRect[2], 0.0f);
    EXPECT_EQ(flipped->Particles[0].TextureRect[1], 0.0f) << "V is left alone";
}

// The counter of sub-images given in turn is never reset: past 2^31 − 1 births it goes on in turn
// (2147483647 mod 4 = 3, 2147483648 mod 4 = 0) instead of overflowing.
TEST(VNPSModelTest, SubImagesInTurnGoOnPastTheCountersRange)
{
    std::unique_ptr<System> system = makeSystem(1.0f, 0);
    system->setParameter<std::int32_t>("TextureSubDiviseH", 2);
    system->setParameter<std::int32_t>("TextureSubDiviseV", 2);
    dynamic_cast<VNPSColorModel<VNPSParticle>&>(*system).SubImageCounter = 2147483647;
    system->init();
    const float expected[2][4] = {{0.5f, 0.5f, 1, 1}, {0, 0, 0.5f, 0.5f}};
    for (int birth = 0; birth < 2; ++birth)
    {
        system->update(static_cast<float>(birth + 1));
        const VNPSParticle* newborn = nullptr;
        for (const VNPSParticle& p : system->Particles)
            if (p.Age == 1.0f)
                newborn = &p;
        ASSERT_NE(newborn, nullptr);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(newborn->TextureRect[k], expected[birth][k]) << birth << " " << k;
    }
}

// From seed 2103111291 the fourth draw (start, births, life, then the pick) comes from the state
// 2^31 − 2 and is exactly 1.0 (python3): the pick stays on the last cell, not one past it.
TEST(VNPSModelTest, ARandomPickOfOneIsTheLastSubImage)
{
    std::unique_ptr<System> system = makeSystem(1.0f, 0);
    system->setParameter<std::int32_t>("TextureSubDiviseH", 2);
    system->setParameter<std::int32_t>("TextureSubDiviseV", 2);
    system->setParameter<std::int32_t>("TextureSubDiviseRandomPick", 1);
    system->Seed = 2103111291;
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    const float expected[4] = {0.5f, 0.5f, 1, 1};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(system->Particles[0].TextureRect[k], expected[k]);
}

// The start takes draw 1 (the maximum's variation); the one newborn of the first step takes draw
// 2 (births) and 3 (life); its colour takes draws 4, 5 and 6 from 123456789: 0.30390626,
// 0.8594008, 0.13580959 (python3), × 255 truncated.
TEST(VNPSModelTest, RandomColourDrawsBlueGreenRed)
{
    std::unique_ptr<System> system = makeSystem(1.0f, 0);
    system->setParameter<std::int32_t>("RandomColor", 1);
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    const video::SColor colour = system->Particles[0].Color;
    EXPECT_EQ(colour.getBlue(), 77u);
    EXPECT_EQ(colour.getGreen(), 219u);
    EXPECT_EQ(colour.getRed(), 34u);
    EXPECT_EQ(colour.getAlpha(), 255u);
}

TEST(VNPSModelTest, SizesAndTheirScale)
{
    std::unique_ptr<System> system = makeSystem(1.0f, 0);
    system->setParameter<float>("TargetSize", 2.0f);
    system->setParameter<float>("SizeScale", 0.5f);
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    EXPECT_EQ(system->Particles[0].BaseSize, 2.0f);
    EXPECT_EQ(system->Particles[0].Size, 1.0f);

    // Over life without an animation: the constant (0 here) stays.
    std::unique_ptr<System> overLife = makeSystem(1.0f, 0);
    overLife->setParameter<float>("TargetSize", 2.0f);
    overLife->setParameter<std::int32_t>("SizeScaleOverLife", 1);
    overLife->init();
    overLife->update(1.0f);
    EXPECT_EQ(overLife->Particles[0].Size, 0.0f);
}

TEST(VNPSModelTest, AuthoredDirectionTurnsWithTheEmitter)
{
    std::unique_ptr<System> system = makeSystem(1.0f, 0);
    system->setParameter("Direction", v3(0, 1, 0));
    system->setParameter<float>("Speed", 3.0f);
    system->setParameter<float>("SpeedScale", 1.0f);
    system->setParameter<float>("MotionRandom", 2.0f);
    const core::CMatrix4<float> world = test::yOntoX();
    system->setWorldMatrixPtr(&world);
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    const VNPSParticle& p = system->Particles[0];
    EXPECT_EQ(p.Velocity, v3(3, 0, 0));
    EXPECT_EQ(p.EmissionDirection, v3(1, 0, 0));
    EXPECT_EQ(p.MotionJitter, 2.0f);

    // No authored direction: random directions of length |Speed|, no jitter, no emission direction.
    std::unique_ptr<System> random = makeSystem(50.0f, 0);
    random->setParameter<float>("Speed", 3.0f);
    random->setParameter<float>("MotionRandom", 2.0f);
    random->init();
    random->update(1.0f);
    for (const VNPSParticle& q : random->Particles)
    {
        EXPECT_NEAR(q.Velocity.getLength(), 3.0f, 1e-5f);
        EXPECT_EQ(q.MotionJitter, 0.0f);
        EXPECT_EQ(q.EmissionDirection, v3(0, 0, 0));
    }
}

TEST(VNPSModelTest, SpinStartAnglesAndAlignment)
{
    const float degToRad = 0.017453294f;
    // Aligned to motion: a particle flying up the screen starts at its phase.
    std::unique_ptr<System> aligned = makeSystem(1.0f, 0);
    aligned->setParameter("Direction", v3(0, 1, 0));
    aligned->setParameter<float>("Speed", 1.0f);
    aligned->setParameter<std::int32_t>("StartAngleType", 2);
    aligned->setParameter<float>("SpinPhase", 30.0f);
    aligned->init();
    aligned->update(1.0f);
    ASSERT_EQ(aligned->Particles.size(), 1u);
    EXPECT_FLOAT_EQ(aligned->Particles[0].Angle, 30.0f * degToRad);
    EXPECT_FLOAT_EQ(aligned->Particles[0].AngleOffsetToMotion, 30.0f * degToRad);

    // Kept aligned: however fast it spins, the angle follows the screen direction of motion.
    std::unique_ptr<System> kept = makeSystem(1.0f, 0);
    kept->setParameter("Direction", v3(1, 0, 0));
    kept->setParameter<float>("Speed", 1.0f);
    kept->setParameter<std::int32_t>("StartAngleType", 1);
    kept->setParameter<std::int32_t>("SpinKeepAlignedToMotion", 1);
    kept->setParameter<float>("SpinTime", 5000.0f);
    kept->setParameter<float>("SpinScale", 1.0f);
    kept->init();
    kept->update(1.0f);
    kept->setParameter<float>("BirthRate", 0.0f);
    kept->update(1.5f);
    ASSERT_EQ(kept->Particles.size(), 1u);
    EXPECT_NEAR(kept->Particles[0].Angle, 0.0f, 1e-6f);
    kept->Particles[0].Velocity = v3(-1, 0, 0); // now flying left: θ turns by π
    kept->update(2.0f);
    EXPECT_NEAR(kept->Particles[0].Angle, 3.1415927f, 1e-5f);

    // Spinning: SpinTime degrees per second × scale.
    std::unique_ptr<System> spinning = makeSystem(1.0f, 0);
    spinning->setParameter<std::int32_t>("StartAngleType", 1);
    spinning->setParameter<float>("SpinTime", 90.0f);
    spinning->setParameter<float>("SpinScale", 2.0f);
    spinning->init();
    spinning->update(1.0f);
    const float start = spinning->Particles[0].Angle;
    spinning->update(1.5f);
    EXPECT_NEAR(spinning->Particles[0].Angle - start, 90.0f * degToRad, 1e-5f);
}

TEST(VNPSModelTest, ZeroBaseSizeGivesNoPivot)
{
    std::unique_ptr<System> system = makeSystem(1.0f, 0);
    system->setParameter<float>("TargetSize", 0.0f);
    system->setParameter("SpinPivotPoint", v3(1, 1, 0));
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    EXPECT_EQ(system->Particles[0].PivotOffset, v3(0, 0, 0));

    std::unique_ptr<System> sized = makeSystem(1.0f, 0);
    sized->setParameter<float>("TargetSize", 2.0f);
    sized->setParameter<float>("SizeScale", 0.5f);
    sized->setParameter("SpinPivotPoint", v3(1, 2, 0));
    sized->init();
    sized->update(1.0f);
    EXPECT_EQ(sized->Particles[0].PivotOffset, v3(0.5f, 1, 0));
}

} // namespace
} // namespace ps
} // namespace vitrel
