#include "FxTestSupport.h"

#include "engine/os/Randomizer.h"
#include "game/fx/CFpsParticleBoxEmitter.h"

#include <climits>
#include <cmath>
#include <string>

using namespace fxtest;
using vitrel::core::aabbox3d;
using vitrel::core::vector3d;
using vitrel::video::SColor;

namespace
{

const SColor kWhite(255, 255, 255, 255);
const SColor kBlack(0, 0, 0, 255);

/// The emitter's constructor arguments, with quiet defaults: 10 particles a second of width and
/// height 10 and life 1000 ms, moving along +Y, with no variation or spread.
struct EmitterSetup
{
    aabbox3d<float> box{0, 0, 0, 10, 10, 10};
    vector3d<float> direction{0, 1, 0};
    unsigned speedVariation = 0;
    unsigned minPerSecond = 10;
    unsigned maxPerSecond = 10;
    float width = 10;
    float height = 10;
    int sizeVariation = 0;
    SColor minColor = kWhite;
    SColor maxColor = kWhite;
    unsigned minLife = 1000;
    unsigned maxLife = 1000;
    int angleXY = 0;
    int angleYZ = 0;
    int angleXZ = 0;
    int rotMin = 0;
    int rotMax = 0;

    CFpsParticleBoxEmitter Make() const
    {
        return CFpsParticleBoxEmitter(box, direction, speedVariation, minPerSecond, maxPerSecond, width,
                                      height, sizeVariation, minColor, maxColor, minLife, maxLife, angleXY,
                                      angleYZ, angleXZ, rotMin, rotMax);
    }
};

class BoxEmitterTest : public PoolTest
{
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        vitrel::os::Randomizer::reset();
    }
    void TearDown() override
    {
        particles.clear();
        vitrel::os::Randomizer::reset();
        PoolTest::TearDown();
    }

    /// Emits one burst of `count` particles (a rate of `count` a second for one second).
    void EmitBurst(EmitterSetup setup, unsigned count)
    {
        setup.minPerSecond = setup.maxPerSecond = count;
        CFpsParticleBoxEmitter emitter = setup.Make();
        ASSERT_EQ(emitter.emitt(1000, 1000, particles, 0), count);
    }

    CParticleArray particles;
};

struct RateCase
{
    const char* name;
    unsigned minPerSecond;
    unsigned maxPerSecond;
    unsigned slotsInUse;
    std::vector<unsigned> steps;
    std::vector<unsigned> expected;
};

TEST_F(BoxEmitterTest, EmitsTheWholeIntervalsDueWithinItsCaps)
{
    const RateCase cases[] = {
        // The 100 ms interval is passed at 132 ms; the time then starts again from 0.
        {"10 a second in 33 ms steps",
         10,
         10,
         0,
         std::vector<unsigned>(12, 33),
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
        // 25 to 45 are due (the rate drawn from 5 to 9), capped at twice the maximum.
        {"5 to 10 a second for 5000 ms", 5, 10, 0, {5000}, {20}},
        {"a long wait bursts at twice the maximum", 10, 10, 0, {10000}, {20}},
        {"30 due with 290 slots in use", 30, 30, 290, {1000}, {10}},
        // Exactly one interval is not more than the interval.
        {"one interval exactly", 10, 10, 0, {100, 0, 1}, {0, 0, 1}},
        {"2.49 intervals round down", 10, 10, 0, {249}, {2}},
        {"3.5 intervals round up", 10, 10, 0, {350}, {4}},
        {"no rate, no particles", 0, 0, 0, {100000}, {0}},
        // Twice 2^31 does not fit in 32 bits; the cap is the whole pool, not 0.
        {"the cap of a huge rate", 0x80000000u, 0x80000000u, 0, {1}, {300}},
    };
    for (const RateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        vitrel::os::Randomizer::reset();
        CParticleArray used;
        Fill(used, c.slotsInUse);
        EmitterSetup setup;
        setup.minPerSecond = c.minPerSecond;
        setup.maxPerSecond = c.maxPerSecond;
        CFpsParticleBoxEmitter emitter = setup.Make();
        CParticleArray list;
        unsigned now = 1000;
        std::vector<unsigned> counts;
        for (unsigned step : c.steps)
        {
            now += step;
            const unsigned before = list.size();
            counts.push_back(emitter.emitt(now, step, list, 0));
            EXPECT_EQ(list.size() - before, counts.back());
        }
        EXPECT_EQ(counts, c.expected);
    }
}

TEST_F(BoxEmitterTest, TimeAccumulatesWhileNothingIsDueAndResetForgetsIt)
{
    EmitterSetup setup;
    setup.minPerSecond = setup.maxPerSecond = 0;
    CFpsParticleBoxEmitter emitter = setup.Make();
    EXPECT_EQ(emitter.emitt(1300, 300, particles, 0), 0u);

    // The 300 ms kept at rate 0 are 3.5 intervals at 10 a second, rounded to 3.
    emitter.setMinParticlesPerSecond(10);
    emitter.setMaxParticlesPerSecond(10);
    EXPECT_EQ(emitter.emitt(1300, 0, particles, 0), 3u);

    EXPECT_EQ(emitter.emitt(1399, 99, particles, 0), 0u);
    emitter.Reset();
    EXPECT_EQ(emitter.emitt(1498, 99, particles, 0), 0u);
    EXPECT_EQ(particles.size(), 3u);
}

TEST_F(BoxEmitterTest, FillsEachParticleFromItsDrawsInOrder)
{
    // Draws after the engine randomizer's reset: the rate (10 + r mod 10 = 17), then per
    // particle position X, Y, Z, initial rotation, size variation, the XY, YZ and XZ spreads, life,
    // colour and speed; the expected values are worked from those draws by hand.
    EmitterSetup setup;
    setup.box = aabbox3d<float>(0, 0, 0, 100, 50, 20);
    setup.speedVariation = 10;
    setup.minPerSecond = 10;
    setup.maxPerSecond = 20;
    setup.width = 10;
    setup.height = 20;
    setup.sizeVariation = 20;
    setup.minColor = kBlack;
    setup.maxColor = kWhite;
    setup.minLife = 1000;
    setup.maxLife = 2000;
    setup.angleXY = 30;
    setup.angleYZ = 40;
    setup.angleXZ = 50;
    setup.rotMin = 0;
    setup.rotMax = 360;
    CFpsParticleBoxEmitter emitter = setup.Make();
    ASSERT_EQ(emitter.emitt(5000, 1000, particles, 0), 17u);

    const SFpsParticle& p = particles[0];
    EXPECT_EQ(p.position, vector3d<float>(80, 36, 0));
    EXPECT_EQ(p.startTime, 5000u);
    EXPECT_EQ(p.initialRotation, 127.0f);
    EXPECT_FLOAT_EQ(p.size.Width, 9.1f); // variation −9 %
    EXPECT_FLOAT_EQ(p.size.Height, 18.2f);
    EXPECT_EQ(p.spinAngle, 0.0f);
    // (0, 1, 0) turned by −30 degrees in XY, −15 in YZ and 4 in XZ, then 4 % faster.
    EXPECT_NEAR(p.velocity.X, 0.534994f, 1e-6);
    EXPECT_NEAR(p.velocity.Y, 0.869977f, 1e-6);
    EXPECT_NEAR(p.velocity.Z, -0.196268f, 1e-6);
    EXPECT_EQ(p.startVelocity, p.velocity);
    EXPECT_EQ(p.endTime, 6073u);
    EXPECT_EQ(p.color, SColor(79, 79, 79, 255)); // t = 0.31
    EXPECT_EQ(p.startColor, p.color);
}

struct SpreadCase
{
    const char* plane;
    vector3d<float> direction;
    int EmitterSetup::*angle;
    /// The spread angle in degrees recovered from a new velocity, and the velocity it implies.
    double (*angleOf)(const vector3d<float>&);
    vector3d<float> (*turned)(double radians);
};

TEST_F(BoxEmitterTest, SpreadsTheDirectionByWholeDegreesInEachPlane)
{
    const SpreadCase cases[] = {
        {"XY",
         {0, 1, 0},
         &EmitterSetup::angleXY,
         [](const vector3d<float>& v) -> double { return std::atan2(-v.X, v.Y); },
         [](double a) { return vector3d<float>(-std::sin(a), std::cos(a), 0); }},
        {"YZ",
         {0, 1, 0},
         &EmitterSetup::angleYZ,
         [](const vector3d<float>& v) -> double { return std::atan2(v.Z, v.Y); },
         [](double a) { return vector3d<float>(0, std::cos(a), std::sin(a)); }},
        {"XZ",
         {1, 0, 0},
         &EmitterSetup::angleXZ,
         [](const vector3d<float>& v) -> double { return std::atan2(v.Z, v.X); },
         [](double a) { return vector3d<float>(std::cos(a), 0, std::sin(a)); }},
    };
    for (const SpreadCase& c : cases)
    {
        SCOPED_TRACE(c.plane);
        EmitterSetup setup;
        setup.direction = c.direction;
        setup.*c.angle = 30;
        EmitBurst(setup, 200);
        for (unsigned i = 0; i < particles.size(); ++i)
        {
            const vector3d<float>& v = particles[i].velocity;
            const double degrees = c.angleOf(v) * 180.0 / M_PI;
            const double whole = std::round(degrees);
            ASSERT_NEAR(degrees, whole, 1e-4) << i;
            ASSERT_GE(whole, -30.0) << i;
            ASSERT_LE(whole, 29.0) << i;
            ASSERT_TRUE(v.equals(c.turned(whole * M_PI / 180.0), 1e-6f)) << i;
        }
        particles.clear();
    }
}

TEST_F(BoxEmitterTest, SizeVariationScalesWidthAndHeightByOneWholePercent)
{
    EmitterSetup setup;
    setup.width = 10;
    setup.height = 30;
    setup.sizeVariation = 20;
    EmitBurst(setup, 200);
    for (unsigned i = 0; i < particles.size(); ++i)
    {
        const float w = particles[i].size.Width;
        // −20 % to +19 %: 8 to 11.9 in steps of 0.1, and the height by the same percent.
        ASSERT_GE(w, 8.0f - 1e-5f) << i;
        ASSERT_LE(w, 11.9f + 1e-5f) << i;
        ASSERT_NEAR(w * 10, std::round(w * 10), 1e-3) << i;
        ASSERT_NEAR(particles[i].size.Height, 3 * w, 1e-4) << i;
    }
}

TEST_F(BoxEmitterTest, StartColoursLieOnTheLineAndNeverAtItsMinimum)
{
    EmitterSetup setup;
    setup.minColor = kBlack;
    setup.maxColor = kWhite;
    EmitBurst(setup, 250);
    for (unsigned i = 0; i < particles.size(); ++i)
    {
        const SColor c = particles[i].color;
        ASSERT_EQ(c.getAlpha(), 255u) << i;
        ASSERT_EQ(c.getGreen(), c.getRed()) << i;
        ASSERT_EQ(c.getBlue(), c.getRed()) << i;
        // t runs from 0.01 to 1: 2.55 truncates to 2.
        ASSERT_GE(c.getRed(), 2u) << i;
        ASSERT_EQ(particles[i].startColor, c) << i;
    }
}

TEST_F(BoxEmitterTest, PlacesParticlesInsideTheBoxAndOnAFlatAxisAtItsMinimum)
{
    EmitterSetup setup;
    setup.box = aabbox3d<float>(-10, 2, -10, 5, 2, 10);
    EmitBurst(setup, 100);
    for (unsigned i = 0; i < particles.size(); ++i)
    {
        const vector3d<float>& p = particles[i].position;
        ASSERT_GE(p.X, -10.0f) << i;
        ASSERT_LT(p.X, 5.0f) << i;
        ASSERT_EQ(p.Y, 2.0f) << i;
        ASSERT_GE(p.Z, -10.0f) << i;
        ASSERT_LT(p.Z, 10.0f) << i;
    }
}

struct DrawRangeCase
{
    const char* name;
    void (*configure)(EmitterSetup&);
    /// The drawn quantity of a new particle.
    double (*value)(const SFpsParticle&);
    double low;
    double high;
    /// The quantity is a whole number times this step.
    double step;
};

TEST_F(BoxEmitterTest, DrawsLifeRotationAndSpeedWithinTheirBounds)
{
    const DrawRangeCase cases[] = {
        {"life 1000 to 1500", [](EmitterSetup& s) { s.minLife = 1000, s.maxLife = 1500; },
         [](const SFpsParticle& p) { return double(p.endTime) - p.startTime; }, 1000, 1499, 1},
        {"equal lives", [](EmitterSetup& s) { s.minLife = s.maxLife = 700; },
         [](const SFpsParticle& p) { return double(p.endTime) - p.startTime; }, 700, 700, 1},
        {"rotation 10 to 20", [](EmitterSetup& s) { s.rotMin = 10, s.rotMax = 20; },
         [](const SFpsParticle& p) { return double(p.initialRotation); }, 10, 19, 1},
        // The remainder takes the sign of the (positive) draw, so a falling range still adds.
        {"rotation 20 to 10", [](EmitterSetup& s) { s.rotMin = 20, s.rotMax = 10; },
         [](const SFpsParticle& p) { return double(p.initialRotation); }, 20, 29, 1},
        {"full 32-bit rotation range", [](EmitterSetup& s) { s.rotMin = INT_MIN, s.rotMax = INT_MAX; },
         [](const SFpsParticle& p) { return double(p.initialRotation); }, double(INT_MIN), -double(INT_MIN),
         0},
        {"speed variation 50 %", [](EmitterSetup& s) { s.speedVariation = 50; },
         [](const SFpsParticle& p) { return double(p.velocity.getLength()); }, 1, 1.49, 0.01},
    };
    for (const DrawRangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EmitterSetup setup;
        c.configure(setup);
        EmitBurst(setup, 100);
        for (unsigned i = 0; i < particles.size(); ++i)
        {
            const double v = c.value(particles[i]);
            ASSERT_GE(v, c.low - 1e-5) << i;
            ASSERT_LE(v, c.high + 1e-5) << i;
            if (c.step > 0)
            {
                ASSERT_NEAR(v / c.step, std::round(v / c.step), 1e-3) << i;
            }
            ASSERT_EQ(particles[i].startVelocity, particles[i].velocity) << i;
        }
        particles.clear();
    }
}

TEST_F(BoxEmitterTest, ExtremeVariationsAndSpreadsStayDefined)
{
    // Doubled, these bounds leave 32 bits; the draws must still work (and not trap).
    EmitterSetup setup;
    setup.sizeVariation = INT_MIN;
    setup.angleXY = INT_MIN;
    setup.angleYZ = INT_MAX;
    setup.angleXZ = INT_MIN;
    EmitBurst(setup, 50);
    for (unsigned i = 0; i < particles.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(particles[i].size.Width)) << i;
        ASSERT_NEAR(particles[i].velocity.getLength(), 1.0f, 1e-4) << i;
    }
}

} // namespace
