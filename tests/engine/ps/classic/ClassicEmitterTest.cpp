#include "engine/io/CAttributes.h"
#include "engine/os/Randomizer.h"
#include "engine/ps/classic/CParticleAnimatedMeshSceneNodeEmitter.h"
#include "engine/ps/classic/CParticleBoxEmitter.h"
#include "engine/ps/classic/CParticleCylinderEmitter.h"
#include "engine/ps/classic/CParticleMeshEmitter.h"
#include "engine/ps/classic/CParticlePointEmitter.h"
#include "engine/ps/classic/CParticleRingEmitter.h"
#include "engine/ps/classic/CParticleSphereEmitter.h"
#include "engine/scene/CMesh.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{

using namespace vitrel;
using namespace vitrel::scene;
using core::vector3d;
using vitrel::os::Randomizer;

const video::SColor Black(0, 0, 0, 255);
const video::SColor White(255, 255, 255, 255);
const vector3d<float> Up(0, 1, 0);

struct SDrop
{
    void operator()(IParticleEmitter* e) const { e->drop(); }
};
using EmitterPtr = std::unique_ptr<IParticleEmitter, SDrop>;

/// One emitter of each kind at rates `minRate`/`maxRate`, equal lives of 1000 ms, angle `angle`.
EmitterPtr makeShape(const std::string& kind, std::uint32_t minRate, std::uint32_t maxRate, int angle = 0)
{
    if (kind == "point")
        return EmitterPtr(new CParticlePointEmitter(Up, minRate, maxRate, Black, White, 1000, 1000, angle));
    if (kind == "box")
        return EmitterPtr(new CParticleBoxEmitter(core::aabbox3d<float>(0, 0, 0, 10, 20, 30), Up, minRate,
                                                  maxRate, Black, White, 1000, 1000, angle));
    if (kind == "cylinder")
        return EmitterPtr(new CParticleCylinderEmitter(vector3d<float>(), 1, Up, 2, false, Up, minRate,
                                                       maxRate, Black, White, 1000, 1000, angle));
    if (kind == "ring")
        return EmitterPtr(new CParticleRingEmitter(vector3d<float>(), 3, 1, Up, minRate, maxRate, Black,
                                                   White, 1000, 1000, angle));
    return EmitterPtr(new CParticleSphereEmitter(vector3d<float>(), 2, Up, minRate, maxRate, Black, White,
                                                 1000, 1000, angle));
}

class ClassicEmitterTest : public ::testing::Test
{
protected:
    void SetUp() override { Randomizer::reset(); }
    void TearDown() override { Randomizer::reset(); }
};

TEST_F(ClassicEmitterTest, CountsFollowTheIntervalAndTheCap)
{
    struct SCase
    {
        const char* What;
        std::uint32_t Elapsed;
        std::uint32_t Shapes;
        std::uint32_t Point;
    };
    // Rates 10 and 10: an interval of 100 ms, strictly exceeded to emit.
    const SCase cases[] = {{"exactly one interval emits nothing", 100, 0, 0},
                           {"just past one interval", 101, 1, 1},
                           {"two and a half intervals round up", 250, 3, 1},
                           {"a stall is held to twice the maximum rate", 10000, 20, 1}};
    for (const char* kind : {"point", "box", "cylinder", "ring", "sphere"})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(kind) + ": " + c.What);
            EmitterPtr e = makeShape(kind, 10, 10);
            SParticle* out = nullptr;
            const std::uint32_t n = e->emitt(7000, c.Elapsed, out);
            EXPECT_EQ(n, std::string(kind) == "point" ? c.Point : c.Shapes);
            if (n == 0)
            {
                EXPECT_EQ(out, nullptr) << "a call that does not emit leaves the array alone";
            }
            else
            {
                ASSERT_NE(out, nullptr);
            }
            // An emitting call resets the elapsed time, so 50 ms more stays below the interval;
            // otherwise the 50 ms add to what was kept.
            SParticle* again = nullptr;
            EXPECT_EQ(e->emitt(7050, 50, again) != 0, n == 0);
        }
}

TEST_F(ClassicEmitterTest, ElapsedTimeAccumulatesAcrossCallsThatDoNotEmit)
{
    EmitterPtr e = makeShape("box", 10, 10);
    SParticle* out = nullptr;
    EXPECT_EQ(e->emitt(0, 60, out), 0u);
    EXPECT_EQ(e->emitt(0, 60, out), 1u) << "120 ms accumulated";
}

TEST_F(ClassicEmitterTest, BoxParticleWorkedByHand)
{
    // Draws from the reset generator: 632802407, 1669591634, 1237959964, 1548764745. As floats the
    // first three are 632802432, 1669591680 and 1237959936: remainders 2 (by 10), 0 (by 20), 6 (by 30).
    // The colour draw mod 100 is 45: d = 0.45, each channel 0 + 0.55 × 255 = 140.25 → 140.
    EmitterPtr e = makeShape("box", 10, 10);
    SParticle* out = nullptr;
    ASSERT_EQ(e->emitt(5000, 101, out), 1u);
    EXPECT_EQ(out->position, vector3d<float>(2, 0, 6));
    EXPECT_EQ(out->velocity, Up);
    EXPECT_EQ(out->startVelocity, Up);
    EXPECT_EQ(out->startTime, 5000u);
    EXPECT_EQ(out->endTime, 6000u);
    EXPECT_EQ(out->color.color, video::SColor(140, 140, 140, 255).color);
    EXPECT_EQ(out->startColor.color, out->color.color);
    EXPECT_EQ(out->size, 0.0f);
    EXPECT_EQ(out->sizeVariation, 0.0f);
    EXPECT_EQ(out->spinAngle, 0.0f);
    EXPECT_EQ(out->spinVariation, 0.0f);
}

TEST_F(ClassicEmitterTest, UnequalLivesAndRatesDrawInOrder)
{
    // Point emitter, rates 5..15: the rate draw 632802407 mod 10 = 7 gives 12/s (83.3 ms); life
    // 1000 + 1669591634 mod 500 = 1000 + 134; colour draw 1237959964 mod 100 = 64.
    CParticlePointEmitter e(Up, 5, 15, Black, White, 1000, 1500, 0);
    SParticle* out = nullptr;
    ASSERT_EQ(e.emitt(100, 84, out), 1u);
    EXPECT_EQ(out->endTime, 100u + 1000u + 134u);
    // 0.64 as a float times 0.01 leaves 0.36 of the range: 91.8 → 91.
    EXPECT_EQ(out->color.getRed(), 91u);
    EXPECT_EQ(out->color.getAlpha(), 255u);
    EXPECT_EQ(Randomizer::Seed, 1237959964);
}

TEST_F(ClassicEmitterTest, AngleZeroTakesNoAngleDraws)
{
    // With equal rates and lives the point emitter takes the colour draw only.
    CParticlePointEmitter e(vector3d<float>(0.25f, -0.5f, 2), 10, 10, White, White, 500, 500, 0);
    SParticle* out = nullptr;
    ASSERT_EQ(e.emitt(0, 200, out), 1u);
    EXPECT_EQ(Randomizer::Seed, 632802407) << "one draw";
    EXPECT_EQ(out->velocity, vector3d<float>(0.25f, -0.5f, 2));
    EXPECT_EQ(out->startVelocity, out->velocity);
    EXPECT_EQ(out->color.color, White.color) << "equal colours give that colour";
}

TEST_F(ClassicEmitterTest, SpreadTurnsTheDirectionWithoutChangingItsLength)
{
    for (int angle : {1, 45, 360, 1 << 30, -(1 << 30), 2147483647})
    {
        SCOPED_TRACE(angle);
        EmitterPtr e = makeShape("sphere", 10, 10, angle);
        SParticle* out = nullptr;
        const std::uint32_t n = e->emitt(0, 10000, out);
        ASSERT_EQ(n, 20u);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            ASSERT_TRUE(std::isfinite(out[i].velocity.X) && std::isfinite(out[i].velocity.Y) &&
                        std::isfinite(out[i].velocity.Z));
            EXPECT_NEAR(out[i].velocity.getLength(), 1.0f, 1e-5f);
        }
    }
}

TEST_F(ClassicEmitterTest, OutlineCylinderLiesAtRootTwoFromItsAxis)
{
    CParticleCylinderEmitter e(vector3d<float>(), 1, Up, 2, true, Up, 10, 10, Black, White, 1000, 1000, 0);
    SParticle* out = nullptr;
    const std::uint32_t n = e.emitt(0, 10000, out);
    ASSERT_EQ(n, 20u);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const vector3d<float>& p = out[i].position;
        EXPECT_NEAR(std::sqrt(p.X * p.X + p.Z * p.Z), std::sqrt(2.0f), 1e-5f);
        EXPECT_GE(p.Y, 0.0f);
        EXPECT_LT(p.Y, 2.0f);
    }
}

TEST_F(ClassicEmitterTest, RingLiesAboutItsCentreAndSpreadsAboutIt)
{
    const vector3d<float> centre(10, 4, -3);
    CParticleRingEmitter e(centre, 3, 1, Up, 10, 10, Black, White, 1000, 1000, 0);
    SParticle* out = nullptr;
    const std::uint32_t n = e.emitt(0, 10000, out);
    ASSERT_EQ(n, 20u);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const vector3d<float> d = out[i].position - centre;
        EXPECT_EQ(out[i].position.Y, centre.Y);
        // d = radius ± up to half the thickness, at d·√2 from the vertical line.
        const float r = std::sqrt(d.X * d.X + d.Z * d.Z) / std::sqrt(2.0f);
        EXPECT_GE(r, 2.5f - 1e-4f);
        EXPECT_LE(r, 3.5f + 1e-4f);
    }

    // Ring and cylinder take three position draws each: at the origin their spreads match; away
    // from it the ring's velocities are turned about its centre and differ.
    auto velocities = [](IParticleEmitter& emitter)
    {
        Randomizer::reset();
        SParticle* p = nullptr;
        EXPECT_EQ(emitter.emitt(0, 101, p), 1u);
        return p->velocity;
    };
    CParticleCylinderEmitter cylinder(vector3d<float>(), 1, Up, 2, false, Up, 10, 10, Black, White, 1000,
                                      1000, 30);
    CParticleRingEmitter atOrigin(vector3d<float>(), 3, 1, Up, 10, 10, Black, White, 1000, 1000, 30);
    CParticleRingEmitter away(centre, 3, 1, Up, 10, 10, Black, White, 1000, 1000, 30);
    const vector3d<float> reference = velocities(cylinder);
    EXPECT_EQ(velocities(atOrigin), reference);
    EXPECT_FALSE(velocities(away) == reference);
}

TEST_F(ClassicEmitterTest, ZeroExtentsEmitAtTheShapeWithoutBreakingTheSequence)
{
    struct SCase
    {
        const char* What;
        std::function<IParticleEmitter*()> Make;
        /// Emitted position; NaN for X and Z where the draws decide them (a ring: at its radius).
        vector3d<float> Expected;
        /// The same shape with room on that draw, for the number of draws taken.
        std::function<IParticleEmitter*()> Roomy;
        bool Ring = false;
    };
    const float any = NAN;
    const SCase cases[] = {
        {"box of extent 0 on Y",
         []
         {
             return new CParticleBoxEmitter(core::aabbox3d<float>(0, 7, 0, 10, 7, 30), Up, 10, 10, Black,
                                            White, 1000, 1000, 0);
         },
         vector3d<float>(any, 7, any),
         []
         {
             return new CParticleBoxEmitter(core::aabbox3d<float>(0, 7, 0, 10, 9, 30), Up, 10, 10, Black,
                                            White, 1000, 1000, 0);
         }},
        {"flat box",
         []
         {
             return new CParticleBoxEmitter(core::aabbox3d<float>(1, 2, 3, 1, 2, 3), Up, 10, 10, Black, White,
                                            1000, 1000, 0);
         },
         vector3d<float>(1, 2, 3),
         []
         {
             return new CParticleBoxEmitter(core::aabbox3d<float>(1, 2, 3, 2, 3, 4), Up, 10, 10, Black, White,
                                            1000, 1000, 0);
         }},
        {"cylinder of radius 0 and length 0",
         []
         {
             return new CParticleCylinderEmitter(vector3d<float>(1, 2, 3), 0, Up, 0, false, Up, 10, 10, Black,
                                                 White, 1000, 1000, 0);
         },
         vector3d<float>(1, 2, 3),
         []
         {
             return new CParticleCylinderEmitter(vector3d<float>(1, 2, 3), 1, Up, 1, false, Up, 10, 10, Black,
                                                 White, 1000, 1000, 0);
         }},
        {"ring of thickness 0 lies at its radius",
         [] {
             return new CParticleRingEmitter(vector3d<float>(), 2, 0, Up, 10, 10, Black, White, 1000, 1000,
                                             0);
         },
         vector3d<float>(any, 0, any),
         [] {
             return new CParticleRingEmitter(vector3d<float>(), 2, 1, Up, 10, 10, Black, White, 1000, 1000,
                                             0);
         },
         true},
        {"sphere of radius 0",
         [] {
             return new CParticleSphereEmitter(vector3d<float>(4, 5, 6), 0, Up, 10, 10, Black, White, 1000,
                                               1000, 0);
         },
         vector3d<float>(4, 5, 6),
         [] {
             return new CParticleSphereEmitter(vector3d<float>(4, 5, 6), 1, Up, 10, 10, Black, White, 1000,
                                               1000, 0);
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        Randomizer::reset();
        EmitterPtr roomy(c.Roomy());
        SParticle* out = nullptr;
        ASSERT_EQ(roomy->emitt(0, 10000, out), 20u);
        const std::int32_t seedAfter = Randomizer::Seed;

        Randomizer::reset();
        EmitterPtr e(c.Make());
        ASSERT_EQ(e->emitt(0, 10000, out), 20u);
        EXPECT_EQ(Randomizer::Seed, seedAfter) << "the same draws were taken";
        if (std::string(c.What) == "box of extent 0 on Y")
        {
            EXPECT_EQ(out[0].position, vector3d<float>(2, 7, 6)) << "the first draws as in the worked box";
        }
        for (int i = 0; i < 20; ++i)
        {
            const vector3d<float>& p = out[i].position;
            ASSERT_FALSE(std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z));
            EXPECT_EQ(p.Y, c.Expected.Y);
            if (std::isnan(c.Expected.X) && !c.Ring)
            {
                EXPECT_GE(p.X, 0.0f);
                EXPECT_LT(p.Z, 30.0f);
            }
            else if (std::isnan(c.Expected.X))
            {
                EXPECT_NEAR(std::sqrt(p.X * p.X + p.Z * p.Z), 2 * std::sqrt(2.0f), 1e-5f);
            }
            else
            {
                EXPECT_EQ(p.X, c.Expected.X);
                EXPECT_EQ(p.Z, c.Expected.Z);
            }
        }
    }
}

TEST_F(ClassicEmitterTest, ReadingAttributesMendsRatesDirectionAndBox)
{
    struct SCase
    {
        const char* What;
        int MinRate;
        int MaxRate;
        std::uint32_t ExpectedMin;
        std::uint32_t ExpectedMax;
    };
    const SCase cases[] = {{"above 199 becomes 200", 300, 500, 200, 200},
                           {"zero becomes one", 0, 0, 1, 1},
                           {"minimum above maximum takes the maximum", 50, 20, 20, 20},
                           {"kept", 3, 40, 3, 40}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        io::CAttributes in;
        in.addVector3d("Box", vector3d<float>(0, 5, -2));
        in.addInt("MinParticlesPerSecond", c.MinRate);
        in.addInt("MaxParticlesPerSecond", c.MaxRate);
        in.addInt("MinLifeTime", 800);
        in.addInt("MaxLifeTime", 300);
        in.addInt("MaxAngleDegrees", 15);
        CParticleBoxEmitter box(core::aabbox3d<float>(), Up, 1, 1, Black, White, 1, 1, 0);
        EXPECT_EQ(box.deserializeAttributes(0, &in), 5);
        EXPECT_EQ(box.getMinParticlesPerSecond(), c.ExpectedMin);
        EXPECT_EQ(box.getMaxParticlesPerSecond(), c.ExpectedMax);
        EXPECT_EQ(box.getBox().MinEdge, vector3d<float>(-1, -5, -1));
        EXPECT_EQ(box.getBox().MaxEdge, vector3d<float>(1, 5, 1));
        EXPECT_EQ(box.getDirection(), vector3d<float>(0, 0.01f, 0)) << "absent direction";
        EXPECT_EQ(box.getMinLifeTime(), 800u);
        EXPECT_EQ(box.getMaxLifeTime(), 800u) << "a maximum below the minimum takes it";
        EXPECT_EQ(box.getMaxAngleDegrees(), 15);

        io::CAttributes out;
        box.serializeAttributes(&out);
        EXPECT_EQ(out.getVector3d("Box"), vector3d<float>(1, 5, 1));
        EXPECT_STREQ(out.getAttributeName(0), "Box");
        EXPECT_STREQ(out.getAttributeName(8), "MaxAngleDegrees");
    }

    io::CAttributes empty;
    CParticlePointEmitter point(Up, 1, 1, Black, White, 1, 1, 0);
    EXPECT_EQ(point.deserializeAttributes(0, &empty), -1) << "no MaxAngleDegrees";
    EXPECT_EQ(point.getMinStartColor().color, 0u);
    EXPECT_EQ(point.getType(), 0);
}

TEST_F(ClassicEmitterTest, TypeNamesAndKinds)
{
    const char* const emitters[] = {"Point", "AnimatedMesh", "Box", "Cylinder", "Mesh", "Ring", "Sphere"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(ParticleEmitterTypeNames[i], emitters[i]);
    EXPECT_EQ(ParticleEmitterTypeNames[7], nullptr);
    const char* const affectors[] = {"None", "Attract", "FadeOut", "Gravity", "Rotate", "Size", "Spin"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(ParticleAffectorTypeNames[i], affectors[i]);
    EXPECT_EQ(ParticleAffectorTypeNames[7], nullptr);
    EXPECT_EQ(makeShape("box", 1, 1)->getType(), 2);
    EXPECT_EQ(makeShape("cylinder", 1, 1)->getType(), 3);
    EXPECT_EQ(makeShape("ring", 1, 1)->getType(), 5);
    EXPECT_EQ(makeShape("sphere", 1, 1)->getType(), 6);
}

TEST_F(ClassicEmitterTest, MeshEmittersHoldSettingsAndEmitNothing)
{
    test::LogCapture log;
    CParticleMeshEmitter mesh(nullptr, true, Up, 2.5f, 3, true, 10, 10, Black, White, 100, 200, 5);
    CParticleAnimatedMeshSceneNodeEmitter animated(nullptr, false, Up, 1.5f, -1, false, 10, 10, Black, White,
                                                   100, 200, 5);
    ASSERT_EQ(log.entries.size(), 2u) << "null mesh and null node are logged";
    EXPECT_EQ(mesh.getMesh(), nullptr);
    EXPECT_EQ(animated.getAnimatedMeshSceneNode(), nullptr);
    EXPECT_EQ(mesh.getType(), 4);
    EXPECT_EQ(animated.getType(), 1);
    EXPECT_EQ(mesh.getMBNumber(), 3);
    EXPECT_EQ(mesh.getNormalDirectionModifier(), 2.5f);
    mesh.setUseNormalDirection(false);
    animated.setUseNormalDirection(true);
    EXPECT_EQ(mesh.isUsingNormalDirection(), mesh.getUseNormalDirection());
    EXPECT_EQ(animated.isUsingNormalDirection(), animated.getUseNormalDirection());
    EXPECT_TRUE(animated.getUseNormalDirection());
    SParticle marker;
    SParticle* out = &marker;
    EXPECT_EQ(mesh.emitt(0, 100000, out), 0u);
    EXPECT_EQ(animated.emitt(0, 100000, out), 0u);
    EXPECT_EQ(out, &marker);

    const boost::intrusive_ptr<CMesh> first(new CMesh());
    const boost::intrusive_ptr<CMesh> second(new CMesh());
    const int held = first->getReferenceCount();
    mesh.setMesh(first);
    EXPECT_EQ(first->getReferenceCount(), held + 1);
    mesh.setMesh(second);
    EXPECT_EQ(first->getReferenceCount(), held);
    EXPECT_EQ(second->getReferenceCount(), held + 1);
    EXPECT_EQ(mesh.getMesh(), second);
}

} // namespace
