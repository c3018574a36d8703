#include "FakeParticleSystemNode.h"
#include "FxTestSupport.h"

#include "engine/os/Randomizer.h"
#include "game/fx/CFpsParticleAttractionAffector.h"
#include "game/fx/CFpsParticleBoxEmitter.h"
#include "game/fx/CFpsParticleRotationAffector.h"

#include <cmath>

using namespace fxtest;
using vitrel::core::aabbox3d;
using vitrel::core::vector3d;
using vitrel::video::SColor;

namespace
{

using MotionAffectorTest = PoolTest;

SFpsParticle& AddParticle(CParticleArray& particles, vector3d<float> position)
{
    SFpsParticle& p = *particles.addNew();
    p = SFpsParticle();
    p.position = position;
    // A window from 0 % to 100 % starts in a step from 50 to 1100 ms and ends in it.
    p.startTime = 100;
    p.endTime = 1100;
    return p;
}

struct AttractionCase
{
    const char* name;
    vector3d<float> point;
    float speed;
    bool attract;
    bool x, y, z;
    vector3d<float> position;
    unsigned stepMs;
    vector3d<float> expected;
};

TEST_F(MotionAffectorTest, AttractionMovesAlongTheUnitVectorOnItsAxes)
{
    const float r26 = 1.0f / std::sqrt(26.0f);
    const AttractionCase cases[] = {
        // Away from the origin by speed 2 × 0.5 s along (−1, −5, 0) / √26, in X only.
        {"repels in X only", {0, 0, 0}, 2, false, true, false, false, {1, 5, 0}, 500, {1 + r26, 5, 0}},
        {"pulls on every axis", {0, 0, 0}, 2, true, true, true, true, {3, 0, 4}, 1000, {1.8f, 0, 2.4f}},
        {"pulls in Y and Z", {0, 10, 0}, 4, true, false, true, true, {0, 0, 0}, 250, {0, 1, 0}},
        {"a particle on the point stays", {2, 2, 2}, 5, true, true, true, true, {2, 2, 2}, 1000, {2, 2, 2}},
    };
    for (const AttractionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParticleArray particles;
        SFpsParticle& p = AddParticle(particles, c.position);
        CFpsParticleAttractionAffector attraction(c.point, c.speed, c.attract, c.x, c.y, c.z);
        attraction.affect(900, 1000, particles, 1);
        EXPECT_EQ(p.position, c.position); // the first call only records the time
        attraction.affect(1000, 1000 + c.stepMs, particles, 1);
        EXPECT_TRUE(p.position.equals(c.expected, 1e-6f))
            << p.position.X << " " << p.position.Y << " " << p.position.Z;
    }
}

TEST_F(MotionAffectorTest, ADisabledAttractionStillCountsItsTime)
{
    CParticleArray particles;
    SFpsParticle& p = AddParticle(particles, {1, 0, 0});
    CFpsParticleAttractionAffector attraction({0, 0, 0}, 10, true, true, true, true);
    attraction.affect(0, 1000, particles, 1);
    attraction.setEnabled(false);
    attraction.affect(1000, 1500, particles, 1);
    EXPECT_EQ(p.position, vector3d<float>(1, 0, 0));
    // The step covers 100 ms, not the 600 ms since the last enabled call.
    attraction.setEnabled(true);
    attraction.affect(1500, 1600, particles, 1);
    EXPECT_TRUE(p.position.equals({0, 0, 0}, 1e-6f)) << p.position.X;
}

TEST_F(MotionAffectorTest, AFirstCallAtTimeZeroIsTheOnlyCallThatJustRecords)
{
    // Attraction: speed 2, repelling, X only, 500 ms after a first call at 0 ms. The particle at
    // (1, 5, 0) moves by (1, 5, 0) / √26 × 0.5 s × 2 in X: + 1/√26.
    {
        CParticleArray particles;
        SFpsParticle& p = AddParticle(particles, {1, 5, 0});
        CFpsParticleAttractionAffector attraction({0, 0, 0}, 2, false, true, false, false);
        attraction.affect(0, 0, particles, 1);
        EXPECT_EQ(p.position, vector3d<float>(1, 5, 0));
        attraction.affect(0, 500, particles, 1);
        EXPECT_NEAR(p.position.X, 1.0f + 1.0f / std::sqrt(26.0f), 1e-6f);
        EXPECT_EQ(p.position.Y, 5.0f);
    }
    // Rotation: 90 degrees per life about Z, window 0 % … 100 % of 100 … 1100 ms. The step from
    // 0 to 600 ms starts the window and reaches f = 0.5: (1, 0, 0) turns by 45 degrees.
    {
        CParticleArray particles;
        SFpsParticle& p = AddParticle(particles, {1, 0, 0});
        CFpsParticleRotationAffector rotation(nullptr, {0, 0, 90}, {0, 0, 90}, {0, 0, 0}, 0.0f, 1.0f);
        rotation.affect(0, 0, particles, 1);
        EXPECT_EQ(p.position, vector3d<float>(1, 0, 0));
        rotation.affect(0, 600, particles, 1);
        const float half = std::sqrt(0.5f);
        EXPECT_TRUE(p.position.equals({half, half, 0}, 1e-5f))
            << p.position.X << " " << p.position.Y << " " << p.position.Z;
    }
}

struct PivotCase
{
    const char* name;
    bool withNode;
    bool withEmitter;
    vector3d<float> expected;
};

TEST_F(MotionAffectorTest, RotationTurnsAboutThePivotPointPlusTheEmitterCentreXThenY)
{
    // The emitter's centre (1, 2, 0) plus the pivot point (0, 0, 1) gives the pivot (1, 2, 1). The
    // particle at (2, 3, 4) is (1, 1, 3) from it; 90 degrees about X makes that (1, −3, 1), then 90
    // about Y (−1, −3, 1): (0, −1, 2). About (0, 0, 1) alone: (2, 3, 3) → (2, −3, 3) → (−3, −3, 2).
    const PivotCase cases[] = {
        {"node with emitter", true, true, {0, -1, 2}},
        {"node without emitter", true, false, {-3, -3, 3}},
        {"no node", false, false, {-3, -3, 3}},
    };
    for (const PivotCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFpsParticleBoxEmitter emitter(aabbox3d<float>(0, 2, 0, 2, 2, 0), {0, 1, 0}, 0, 1, 1, 1, 1, 0,
                                       SColor(), SColor(), 1, 1, 0, 0, 0, 0, 0);
        FakeParticleSystemNode node(c.withEmitter ? &emitter : nullptr);
        CParticleArray particles;
        SFpsParticle& p = AddParticle(particles, {2, 3, 4});
        // Equal bounds: no axis has a range to draw from.
        CFpsParticleRotationAffector rotation(c.withNode ? &node : nullptr, {90, 90, 0}, {90, 90, 0},
                                              {0, 0, 1}, 0.0f, 1.0f);
        rotation.affect(10, 50, particles, 1);
        EXPECT_EQ(p.position, vector3d<float>(2, 3, 4)); // the first call only records the time
        rotation.affect(50, 1100, particles, 1);
        EXPECT_TRUE(p.position.equals(c.expected, 1e-5f))
            << p.position.X << " " << p.position.Y << " " << p.position.Z;
        EXPECT_EQ(p.rotationAngle, vector3d<float>(90, 90, 0));
    }
}

struct SpeedCase
{
    const char* name;
    float minZ;
    float maxZ;
    float low;
    float high;
};

TEST_F(MotionAffectorTest, RotationDrawsWholeDegreesFromItsSpeedRange)
{
    const SpeedCase cases[] = {
        {"rising range", 10, 20, 10, 19},
        {"falling range turns down by the remainder", 20, 10, 11, 20},
        {"a range below one degree draws nothing", 10, 10.5f, 10, 10},
    };
    vitrel::os::Randomizer::reset();
    for (const SpeedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParticleArray particles;
        for (int i = 0; i < 50; ++i)
            AddParticle(particles, {1, 0, 0});
        CFpsParticleRotationAffector rotation(nullptr, {0, 0, c.minZ}, {0, 0, c.maxZ}, {0, 0, 0}, 0.0f, 1.0f);
        rotation.affect(10, 50, particles, 0);
        rotation.affect(50, 1100, particles, particles.size());
        for (unsigned i = 0; i < particles.size(); ++i)
        {
            const float speed = particles[i].rotationSpeed.Z;
            ASSERT_EQ(speed, std::round(speed)) << i;
            ASSERT_GE(speed, c.low) << i;
            ASSERT_LE(speed, c.high) << i;
            ASSERT_EQ(particles[i].rotationSpeed.X, 0.0f) << i;
            // The whole window in one step: turned by the whole drawn angle.
            const double turned = std::atan2(particles[i].position.Y, particles[i].position.X) * 180.0 / M_PI;
            ASSERT_NEAR(turned, speed, 1e-3) << i;
        }
    }
}

} // namespace
