#include "engine/io/CAttributes.h"
#include "engine/os/Randomizer.h"
#include "engine/ps/classic/CParticleAttractionAffector.h"
#include "engine/ps/classic/CParticleFadeOutAffector.h"
#include "engine/ps/classic/CParticleGravityAffector.h"
#include "engine/ps/classic/CParticleRotationAffector.h"
#include "engine/ps/classic/CParticleSizeAffector.h"
#include "engine/ps/classic/CParticleSpinAffector.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace vitrel;
using namespace vitrel::scene;
using core::vector3d;

SParticle born(std::uint32_t start, std::uint32_t end)
{
    SParticle p;
    p.startTime = start;
    p.endTime = end;
    return p;
}

TEST(ClassicAffectorTest, FadeOutBlendsOverTheLastWindow)
{
    CParticleFadeOutAffector fade(video::SColor(200, 0, 100, 55), 1000);
    struct SCase
    {
        std::uint32_t Left;
        video::SColor Expected;
    };
    const video::SColor start(0, 100, 200, 255);
    const video::SColor untouched(1, 2, 3, 4);
    // Halfway: each channel start + 0.5 × (target − start).
    const SCase cases[] = {{1500, untouched},
                           {1000, untouched},
                           {500, video::SColor(100, 50, 150, 155)},
                           {0, video::SColor(200, 0, 100, 55)}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Left);
        SParticle p = born(0, 10000 + c.Left);
        p.startColor = start;
        p.color = untouched;
        fade.affect(10000, &p, 1);
        EXPECT_EQ(p.color.color, c.Expected.color);
    }
    EXPECT_EQ(CParticleFadeOutAffector(video::SColor(0), 0).getFadeOutTime(), 1.0f) << "0 kept as 1";
}

TEST(ClassicAffectorTest, GravityBlendsFromTheForceToTheStartVelocity)
{
    struct SCase
    {
        float TimeForceLost;
        std::uint32_t Age;
        vector3d<float> Expected;
    };
    // A negative time makes age / time at most 0, which clamps to 0: the gravity vector holds.
    const SCase cases[] = {{1000, 0, vector3d<float>(0, -1, 0)},    {1000, 500, vector3d<float>(1, -0.5f, 0)},
                           {1000, 1000, vector3d<float>(2, 0, 0)},  {1000, 3000, vector3d<float>(2, 0, 0)},
                           {0, 0, vector3d<float>(2, 0, 0)},        {0, 10, vector3d<float>(2, 0, 0)},
                           {-1000, 0, vector3d<float>(0, -1, 0)},   {-1000, 500, vector3d<float>(0, -1, 0)},
                           {-1000, 3000, vector3d<float>(0, -1, 0)}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.TimeForceLost << " ms, age " << c.Age);
        CParticleGravityAffector gravity(vector3d<float>(0, -1, 0), 1);
        gravity.setTimeForceLost(c.TimeForceLost);
        SParticle p = born(4000, 90000);
        p.startVelocity = vector3d<float>(2, 0, 0);
        gravity.affect(4000 + c.Age, &p, 1);
        EXPECT_EQ(p.velocity, c.Expected);
    }
}

TEST(ClassicAffectorTest, SizeGrowsAndFadesWithTheFadeWindowWinning)
{
    CParticleSizeAffector size(2.0f, 0, 1000, 1000);
    struct SCase
    {
        std::uint32_t Now;
        float Expected;
    };
    // A 1500 ms particle: at 400 ms grown to 0.4; at 800 ms (700 ms left) faded to 0.7.
    const SCase cases[] = {{400, 0.8f}, {800, 1.4f}, {1500, 0.0f}};
    for (const SCase& c : cases)
    {
        SParticle p = born(0, 1500);
        size.affect(c.Now, &p, 1);
        EXPECT_FLOAT_EQ(p.size, c.Expected) << c.Now;
    }
}

TEST(ClassicAffectorTest, SpinTurnsOncePerPeriod)
{
    CParticleSpinAffector spin(1000, 0);
    struct SCase
    {
        std::uint32_t Age;
        float Expected;
    };
    const SCase cases[] = {{250, 1.5707964f}, {1000, 0.0f}, {1500, 3.1415927f}};
    for (const SCase& c : cases)
    {
        SParticle p = born(100, 90000);
        spin.affect(100 + c.Age, &p, 1);
        EXPECT_FLOAT_EQ(p.spinAngle, c.Expected) << c.Age;
    }
    EXPECT_EQ(CParticleSpinAffector(0, 0).getSpinTime(), 1000.0f) << "0 kept as 1000";
}

TEST(ClassicAffectorTest, VariationsAreDrawnAtBirthAndTinyOnesTakeNone)
{
    os::Randomizer::reset();
    // Variation 10: the first draw 632802407 mod 1000 = 407, so 4.07 percent.
    CParticleSizeAffector size(100.0f, 10.0f, 0, 0);
    SParticle p = born(50, 900);
    size.affect(50, &p, 1);
    EXPECT_FLOAT_EQ(p.sizeVariation, 4.07f);
    EXPECT_FLOAT_EQ(p.size, 100.0f * (1 - 0.0407f));
    size.affect(60, &p, 1);
    EXPECT_FLOAT_EQ(p.sizeVariation, 4.07f) << "kept after birth";

    // Below 0.01 the modulus would be 0: no variation, no crash, finite values.
    CParticleSizeAffector tinySize(1.0f, 0.005f, 0, 0);
    CParticleSpinAffector tinySpin(1000, 0.005f);
    SParticle q = born(50, 900);
    tinySize.affect(50, &q, 1);
    tinySpin.affect(50, &q, 1);
    EXPECT_EQ(q.sizeVariation, 0.0f);
    EXPECT_EQ(q.spinVariation, 0.0f);
    EXPECT_EQ(q.size, 1.0f);
    EXPECT_EQ(q.spinAngle, 0.0f);
}

TEST(ClassicAffectorTest, AttractionMovesAtItsSpeedOnTheChosenAxes)
{
    struct SCase
    {
        const char* What;
        bool Attract;
        bool AffectY;
        vector3d<float> Start;
        vector3d<float> Expected;
    };
    // Point (10, 0, 0), 2 units per second, half a second: one unit along the unit direction.
    const SCase cases[] = {
        {"attract", true, true, vector3d<float>(0, 0, 0), vector3d<float>(1, 0, 0)},
        {"repel", false, true, vector3d<float>(0, 0, 0), vector3d<float>(-1, 0, 0)},
        {"Y not affected", true, false, vector3d<float>(10, 10, 0), vector3d<float>(10, 10, 0)},
        {"at the point", true, true, vector3d<float>(10, 0, 0), vector3d<float>(10, 0, 0)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        CParticleAttractionAffector attraction(vector3d<float>(10, 0, 0), 2.0f, c.Attract, true, c.AffectY,
                                               true);
        SParticle p = born(0, 90000);
        p.position = c.Start;
        attraction.affect(1000, &p, 1);
        EXPECT_EQ(p.position, c.Start) << "the first call starts the clock";
        attraction.affect(1500, &p, 1);
        EXPECT_EQ(p.position, c.Expected);
    }
}

TEST(ClassicAffectorTest, RotationTurnsAboutThePivot)
{
    CParticleRotationAffector rotation(vector3d<float>(0, 90, 0), vector3d<float>(1, 0, 0));
    SParticle p = born(0, 90000);
    p.position = vector3d<float>(2, 5, 0);
    rotation.affect(1000, &p, 1);
    EXPECT_EQ(p.position, vector3d<float>(2, 5, 0));
    // One second at 90°/s about Y: (1, 0) relative to the pivot in XZ turns to (0, 1).
    rotation.affect(2000, &p, 1);
    EXPECT_NEAR(p.position.X, 1.0f, 1e-6f);
    EXPECT_EQ(p.position.Y, 5.0f);
    EXPECT_NEAR(p.position.Z, 1.0f, 1e-6f);
}

TEST(ClassicAffectorTest, DisabledAffectorsChangeNothingButKeepTheirLastTime)
{
    CParticleAttractionAffector attraction(vector3d<float>(10, 0, 0), 2.0f, true, true, true, true);
    CParticleRotationAffector rotation(vector3d<float>(0, 0, 90), vector3d<float>());
    CParticleGravityAffector gravity(vector3d<float>(0, -1, 0), 1000);
    SParticle a = born(0, 90000);
    SParticle r = born(0, 90000);
    r.position = vector3d<float>(1, 0, 0);
    SParticle g = born(0, 90000);
    attraction.affect(1000, &a, 1);
    rotation.affect(1000, &r, 1);
    attraction.setEnabled(false);
    rotation.setEnabled(false);
    gravity.setEnabled(false);
    attraction.affect(5000, &a, 1);
    rotation.affect(5000, &r, 1);
    gravity.affect(5000, &g, 1);
    EXPECT_EQ(a.position, vector3d<float>(0, 0, 0));
    EXPECT_EQ(r.position, vector3d<float>(1, 0, 0));
    EXPECT_EQ(g.velocity, vector3d<float>(0, 0, 0));
    attraction.setEnabled(true);
    rotation.setEnabled(true);
    attraction.affect(5100, &a, 1);
    rotation.affect(6000, &r, 1);
    EXPECT_FLOAT_EQ(a.position.X, 0.2f) << "0.1 s since the disabled call, not 4.1 s";
    EXPECT_NEAR(r.position.X, 0.0f, 1e-6f) << "90° since the disabled call";
    EXPECT_NEAR(r.position.Y, 1.0f, 1e-6f);
}

TEST(ClassicAffectorTest, AttributesAreReadByPosition)
{
    io::CAttributes in;
    in.addInt("Other", 1);
    in.addColor("TargetColor", video::SColor(1, 2, 3, 4));
    in.addFloat("Something", 5);
    CParticleFadeOutAffector fade(video::SColor(0), 700);
    EXPECT_EQ(fade.deserializeAttributes(1, &in), 2);
    EXPECT_EQ(fade.getTargetColor().color, video::SColor(1, 2, 3, 4).color);
    EXPECT_EQ(fade.getFadeOutTime(), 700.0f) << "kept";
    EXPECT_EQ(fade.deserializeAttributes(0, &in), 0) << "first name does not match";

    io::CAttributes written;
    CParticleSpinAffector(1234, 2.5f).serializeAttributes(&written);
    CParticleSizeAffector(3, 4, 5, 6).serializeAttributes(&written);
    CParticleSpinAffector spin(1, 0);
    EXPECT_EQ(spin.deserializeAttributes(0, &written), 2);
    EXPECT_EQ(spin.getSpinTime(), 1234.0f);
    EXPECT_EQ(spin.getVariation(), 2.5f);
    CParticleSizeAffector size(0, 0, 0, 0);
    EXPECT_EQ(size.deserializeAttributes(2, &written), 6);
    EXPECT_EQ(size.getTargetSize(), 3.0f);
    EXPECT_EQ(size.getFadeForTime(), 6.0f);

    io::CAttributes hostile;
    hostile.addVector3d("Gravity", vector3d<float>(0, -1, 0));
    hostile.addFloat("TimeForceLost", 0);
    hostile.addFloat("TargetSize", 1);
    hostile.addFloat("Variation", 0.005f);
    test::LogCapture log;
    CParticleGravityAffector gravity(vector3d<float>(), 1000);
    EXPECT_EQ(gravity.deserializeAttributes(0, &hostile), 2);
    EXPECT_EQ(size.deserializeAttributes(2, &hostile), 4);
    EXPECT_EQ(log.entries.size(), 2u) << "each mended value is logged";
}

} // namespace
