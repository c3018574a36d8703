#include "FxTestSupport.h"

#include "engine/os/Randomizer.h"
#include "game/fx/CFpsParticleFadeOutAffector.h"
#include "game/fx/CFpsParticleGravityAffector.h"
#include "game/fx/CFpsParticleRotationAffector.h"
#include "game/fx/CFpsParticleSizeAffector.h"
#include "game/fx/CFpsParticleSpinAffector.h"

#include <cmath>
#include <functional>
#include <map>

using namespace fxtest;
using vitrel::core::dimension2d;
using vitrel::core::vector3d;
using vitrel::video::SColor;

namespace
{

/// What a step does to a particle's window.
enum class Outcome
{
    Unchanged,    ///< not begun, or over before the step
    StartZero,    ///< start action, then fraction 0
    StartHalf,    ///< start action, then fraction 0.5
    StartFull,    ///< start action, then fraction 1
    StartEnd,     ///< start action, then the end value of an empty window
    StartOnly,    ///< start action of an inverted window, nothing more
    ContinueHalf, ///< fraction 0.5 from the values the window started with
    ContinueFull, ///< fraction 1 from the values the window started with
};

struct WindowCase
{
    const char* name;
    float startPercent;
    float endPercent;
    unsigned startTime;
    unsigned endTime;
    unsigned lastTime;
    unsigned now;
    Outcome outcome;
};

// Lives of 1000 ms from 0 unless stated.
const WindowCase kWindowCases[] = {
    {"not begun", 0.5f, 1.0f, 0, 1000, 100, 200, Outcome::Unchanged},
    {"begins inside the step", 0.5f, 1.0f, 0, 1000, 400, 750, Outcome::StartHalf},
    {"begins exactly now", 0.5f, 1.0f, 0, 1000, 500, 500, Outcome::StartZero},
    {"runs on", 0.5f, 1.0f, 0, 1000, 600, 750, Outcome::ContinueHalf},
    {"ends inside the step", 0.0f, 0.5f, 0, 1000, 400, 700, Outcome::ContinueFull},
    {"ended exactly at the last step, now is its end", 0.0f, 0.5f, 0, 1000, 500, 500, Outcome::ContinueFull},
    {"over before the step", 0.0f, 0.5f, 0, 1000, 500, 700, Outcome::Unchanged},
    {"inside one step", 0.2f, 0.3f, 1000, 1100, 1000, 1050, Outcome::StartFull},
    {"equal percents reached", 0.3f, 0.3f, 0, 1000, 200, 300, Outcome::StartEnd},
    {"equal percents passed", 0.3f, 0.3f, 0, 1000, 300, 400, Outcome::Unchanged},
    {"inverted window", 0.8f, 0.2f, 0, 1000, 100, 900, Outcome::StartOnly},
    {"inverted window, later step", 0.8f, 0.2f, 0, 1000, 850, 900, Outcome::Unchanged},
};

/// One windowed kind: builds the affector with its window, primes a particle so that the start
/// action and each fraction leave distinct marks, and checks the particle after one step.
struct KindProbe
{
    const char* name;
    std::function<IFpsParticleAffector*(float startPercent, float endPercent)> make;
    std::function<void(SFpsParticle&)> prime;
    std::map<Outcome, std::function<void(const SFpsParticle&)>> expect;
};

void ExpectColor(const SFpsParticle& p, SColor color, SColor start)
{
    EXPECT_EQ(p.color, color);
    EXPECT_EQ(p.startColor, start);
}

void ExpectVelocity(const SFpsParticle& p, vector3d<float> velocity, vector3d<float> start)
{
    EXPECT_TRUE(p.velocity.equals(velocity, 1e-6f))
        << p.velocity.X << " " << p.velocity.Y << " " << p.velocity.Z;
    EXPECT_EQ(p.startVelocity, start);
}

void ExpectSize(const SFpsParticle& p, dimension2d<float> size, dimension2d<float> start)
{
    EXPECT_FLOAT_EQ(p.size.Width, size.Width);
    EXPECT_FLOAT_EQ(p.size.Height, size.Height);
    EXPECT_EQ(p.startSize, start);
}

void ExpectSpin(const SFpsParticle& p, float angle, float range)
{
    EXPECT_NEAR(p.spinAngle, angle, 1e-6);
    EXPECT_NEAR(p.spinRange, range, 1e-6);
}

void ExpectTurn(const SFpsParticle& p, vector3d<float> position, float angleZ, float speedZ)
{
    EXPECT_TRUE(p.position.equals(position, 1e-6f))
        << p.position.X << " " << p.position.Y << " " << p.position.Z;
    EXPECT_EQ(p.rotationAngle, vector3d<float>(0, 0, angleZ));
    EXPECT_EQ(p.rotationSpeed, vector3d<float>(0, 0, speedZ));
}

const float kPi = 3.14159265f;
const float kS45 = std::sqrt(0.5f);
const float kC30 = std::sqrt(3.0f) / 2;

std::vector<KindProbe> Probes()
{
    // Fade-out: the colour C (200, 100, 0, 255) toward T (0, 200, 50, 0); a start colour S (100,
    // 100, 100, 100) left from before marks a window that did not start in this step.
    const SColor C(200, 100, 0, 255), T(0, 200, 50, 0), S(100, 100, 100, 100);
    // Gravity: velocity (0, 1, 0) toward (0, −0.01, 0); an older start velocity (1, 0, 0).
    const vector3d<float> V(0, 1, 0), G(0, -0.01f, 0), SV(1, 0, 0);
    // Size: (10, 20) toward (20, 40); an older start size (4, 4) with range (2, 2).
    const dimension2d<float> Z(10, 20), SZ(4, 4);
    std::vector<KindProbe> probes;
    probes.push_back({"fade-out",
                      [T](float s, float e) { return new CFpsParticleFadeOutAffector(T, s, e); },
                      [C, S](SFpsParticle& p) { p.color = C, p.startColor = S; },
                      {
                          {Outcome::Unchanged, [=](const SFpsParticle& p) { ExpectColor(p, C, S); }},
                          {Outcome::StartZero, [=](const SFpsParticle& p) { ExpectColor(p, C, C); }},
                          // Alpha 255 halfway to 0 is 127.5, truncated.
                          {Outcome::StartHalf,
                           [=](const SFpsParticle& p) { ExpectColor(p, SColor(100, 150, 25, 127), C); }},
                          {Outcome::StartFull, [=](const SFpsParticle& p) { ExpectColor(p, T, C); }},
                          {Outcome::StartEnd, [=](const SFpsParticle& p) { ExpectColor(p, T, C); }},
                          {Outcome::StartOnly, [=](const SFpsParticle& p) { ExpectColor(p, C, C); }},
                          {Outcome::ContinueHalf,
                           [=](const SFpsParticle& p) { ExpectColor(p, SColor(50, 150, 75, 50), S); }},
                          {Outcome::ContinueFull, [=](const SFpsParticle& p) { ExpectColor(p, T, S); }},
                      }});
    probes.push_back({"gravity",
                      [G](float s, float e) { return new CFpsParticleGravityAffector(G, s, e); },
                      [V, SV](SFpsParticle& p) { p.velocity = V, p.startVelocity = SV; },
                      {
                          {Outcome::Unchanged, [=](const SFpsParticle& p) { ExpectVelocity(p, V, SV); }},
                          {Outcome::StartZero, [=](const SFpsParticle& p) { ExpectVelocity(p, V, V); }},
                          {Outcome::StartHalf,
                           [=](const SFpsParticle& p) {
                               ExpectVelocity(p, {0, 0.495f, 0}, V);
                           }},
                          {Outcome::StartFull, [=](const SFpsParticle& p) { ExpectVelocity(p, G, V); }},
                          {Outcome::StartEnd, [=](const SFpsParticle& p) { ExpectVelocity(p, G, V); }},
                          {Outcome::StartOnly, [=](const SFpsParticle& p) { ExpectVelocity(p, V, V); }},
                          {Outcome::ContinueHalf,
                           [=](const SFpsParticle& p) {
                               ExpectVelocity(p, {0.5f, -0.005f, 0}, SV);
                           }},
                          {Outcome::ContinueFull, [=](const SFpsParticle& p) { ExpectVelocity(p, G, SV); }},
                      }});
    probes.push_back({"size",
                      [](float s, float e) { return new CFpsParticleSizeAffector(20, 40, 0, s, e); },
                      [Z, SZ](SFpsParticle& p) {
                          p.size = Z, p.startSize = SZ, p.sizeRange = {2, 2};
                      },
                      {
                          {Outcome::Unchanged, [=](const SFpsParticle& p) { ExpectSize(p, Z, SZ); }},
                          {Outcome::StartZero, [=](const SFpsParticle& p) { ExpectSize(p, Z, Z); }},
                          {Outcome::StartHalf,
                           [=](const SFpsParticle& p) {
                               ExpectSize(p, {15, 30}, Z);
                           }},
                          {Outcome::StartFull,
                           [=](const SFpsParticle& p) {
                               ExpectSize(p, {20, 40}, Z);
                           }},
                          {Outcome::StartEnd,
                           [=](const SFpsParticle& p) {
                               ExpectSize(p, {20, 40}, Z);
                           }},
                          {Outcome::StartOnly, [=](const SFpsParticle& p) { ExpectSize(p, Z, Z); }},
                          {Outcome::ContinueHalf,
                           [=](const SFpsParticle& p) {
                               ExpectSize(p, {5, 5}, SZ);
                           }},
                          {Outcome::ContinueFull,
                           [=](const SFpsParticle& p) {
                               ExpectSize(p, {6, 6}, SZ);
                           }},
                      }});
    // Spin: 90 degrees exactly; the particle spins at 0.5 rad with an older window (0.1, range 0.2).
    // The end value of an empty window is the range itself, not added to the start angle.
    probes.push_back(
        {"spin",
         [](float s, float e) { return new CFpsParticleSpinAffector(90, 90, s, e); },
         [](SFpsParticle& p) { p.spinAngle = 0.5f, p.spinStartAngle = 0.1f, p.spinRange = 0.2f; },
         {
             {Outcome::Unchanged, [](const SFpsParticle& p) { ExpectSpin(p, 0.5f, 0.2f); }},
             {Outcome::StartZero, [](const SFpsParticle& p) { ExpectSpin(p, 0.5f, kPi / 2); }},
             {Outcome::StartHalf, [](const SFpsParticle& p) { ExpectSpin(p, 0.5f + kPi / 4, kPi / 2); }},
             {Outcome::StartFull, [](const SFpsParticle& p) { ExpectSpin(p, 0.5f + kPi / 2, kPi / 2); }},
             {Outcome::StartEnd, [](const SFpsParticle& p) { ExpectSpin(p, kPi / 2, kPi / 2); }},
             {Outcome::StartOnly, [](const SFpsParticle& p) { ExpectSpin(p, 0.5f, kPi / 2); }},
             {Outcome::ContinueHalf, [](const SFpsParticle& p) { ExpectSpin(p, 0.2f, 0.2f); }},
             {Outcome::ContinueFull, [](const SFpsParticle& p) { ExpectSpin(p, 0.3f, 0.2f); }},
         }});
    // Rotation about the origin by 90 degrees in Z; the particle at (1, 0, 0) has an older window
    // that turned it 30 of 120 degrees (its position is not turned to match: only increments
    // count). An inverted window changes nothing after its start action.
    probes.push_back(
        {"rotation",
         [](float s, float e) {
             return new CFpsParticleRotationAffector(nullptr, {0, 0, 90}, {0, 0, 90}, {0, 0, 0}, s, e);
         },
         [](SFpsParticle& p) {
             p.position = {1, 0, 0}, p.rotationAngle = {0, 0, 30}, p.rotationSpeed = {0, 0, 120};
         },
         {
             {Outcome::Unchanged,
              [](const SFpsParticle& p) {
                  ExpectTurn(p, {1, 0, 0}, 30, 120);
              }},
             {Outcome::StartZero,
              [](const SFpsParticle& p) {
                  ExpectTurn(p, {1, 0, 0}, 0, 90);
              }},
             {Outcome::StartHalf,
              [](const SFpsParticle& p) {
                  ExpectTurn(p, {kS45, kS45, 0}, 45, 90);
              }},
             {Outcome::StartFull,
              [](const SFpsParticle& p) {
                  ExpectTurn(p, {0, 1, 0}, 90, 90);
              }},
             {Outcome::StartEnd,
              [](const SFpsParticle& p) {
                  ExpectTurn(p, {0, 1, 0}, 90, 90);
              }},
             {Outcome::StartOnly,
              [](const SFpsParticle& p) {
                  ExpectTurn(p, {1, 0, 0}, 0, 90);
              }},
             {Outcome::ContinueHalf,
              [](const SFpsParticle& p) {
                  ExpectTurn(p, {kC30, 0.5f, 0}, 60, 120);
              }},
             {Outcome::ContinueFull,
              [](const SFpsParticle& p) {
                  ExpectTurn(p, {0, 1, 0}, 120, 120);
              }},
         }});
    return probes;
}

using AffectorWindowTest = PoolTest;

TEST_F(AffectorWindowTest, EachKindStartsEndsAndInterpolatesItsWindow)
{
    for (const KindProbe& probe : Probes())
    {
        for (const WindowCase& c : kWindowCases)
        {
            SCOPED_TRACE(std::string(probe.name) + ": " + c.name);
            CParticleArray particles;
            SFpsParticle& p = *particles.addNew();
            p = SFpsParticle();
            p.startTime = c.startTime;
            p.endTime = c.endTime;
            probe.prime(p);
            IFpsParticleAffector* affector = probe.make(c.startPercent, c.endPercent);
            // The rotation affector's first call only records the time.
            affector->affect(1, 1, particles, 0);
            affector->affect(c.lastTime, c.now, particles, 1);
            probe.expect.at(c.outcome)(p);
            affector->drop();
        }
    }
}

TEST_F(AffectorWindowTest, AnEmptyWindowSetsItsEndValueOnce)
{
    // Equal percents at 30 % of a 1000 ms life: the fade-out sets the target colour in the first
    // step that reaches 300 ms and leaves a later colour alone.
    CParticleArray particles;
    SFpsParticle& p = *particles.addNew();
    p = SFpsParticle();
    p.endTime = 1000;
    CFpsParticleFadeOutAffector fade(SColor(9, 9, 9, 9), 0.3f, 0.3f);
    unsigned last = 0;
    for (unsigned now : {100u, 200u, 300u, 400u, 500u})
    {
        p.color = SColor(5, 5, 5, 5);
        fade.affect(last, now, particles, 1);
        EXPECT_EQ(p.color, now == 300 ? SColor(9, 9, 9, 9) : SColor(5, 5, 5, 5)) << now;
        last = now;
    }
}

TEST_F(AffectorWindowTest, DisabledAffectorsAndParticlesPastTheCountAreLeftAlone)
{
    CParticleArray particles;
    for (int i = 0; i < 3; ++i)
    {
        SFpsParticle& p = *particles.addNew();
        p = SFpsParticle();
        p.endTime = 1000;
        p.velocity = {0, 1, 0};
    }
    // From 0 % to 50 % of the life: a step from 0 to 500 ms ends the window at the gravity value.
    CFpsParticleGravityAffector gravity({0, -1, 0}, 0.0f, 0.5f);
    gravity.setEnabled(false);
    gravity.affect(0, 500, particles, 3);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(particles[i].velocity, vector3d<float>(0, 1, 0)) << i;

    gravity.setEnabled(true);
    gravity.affect(0, 500, particles, 2);
    EXPECT_EQ(particles[0].velocity, vector3d<float>(0, -1, 0));
    EXPECT_EQ(particles[1].velocity, vector3d<float>(0, -1, 0));
    EXPECT_EQ(particles[2].velocity, vector3d<float>(0, 1, 0));

    // A count above the list's size visits only what the list holds.
    particles.erase(2);
    gravity.affect(0, 500, particles, 50);
}

TEST_F(AffectorWindowTest, SizeVariationDrawsOneFactorPerParticle)
{
    vitrel::os::Randomizer::reset();
    CParticleArray particles;
    for (int i = 0; i < 200; ++i)
    {
        SFpsParticle& p = *particles.addNew();
        p = SFpsParticle();
        p.startTime = 100;
        p.endTime = 1100;
        p.size = {5, 5};
    }
    CFpsParticleSizeAffector size(20, 20, 10, 0.0f, 1.0f);
    size.affect(50, 1100, particles, particles.size());
    for (unsigned i = 0; i < particles.size(); ++i)
    {
        const dimension2d<float> s = particles[i].size;
        // −10 % to +9 % of 20: 18 to 21.8 in steps of 0.2, width and height alike.
        ASSERT_GE(s.Width, 18.0f - 1e-5f) << i;
        ASSERT_LE(s.Width, 21.8f + 1e-5f) << i;
        ASSERT_NEAR(s.Width * 5, std::round(s.Width * 5), 1e-3) << i;
        ASSERT_EQ(s.Height, s.Width) << i;
    }
}

struct SpinRangeCase
{
    int minSpin;
    int maxSpin;
    int low;
    int high;
};

TEST_F(AffectorWindowTest, SpinLandsOnWholeDegreesBetweenItsBounds)
{
    // A falling range turns down from the minimum by the (non-negative) remainder.
    const SpinRangeCase cases[] = {{0, 360, 0, 359}, {360, 0, 1, 360}, {-45, -45, -45, -45}};
    vitrel::os::Randomizer::reset();
    for (const SpinRangeCase& c : cases)
    {
        SCOPED_TRACE(c.minSpin);
        CParticleArray particles;
        for (int i = 0; i < 100; ++i)
        {
            SFpsParticle& p = *particles.addNew();
            p = SFpsParticle();
            p.startTime = 100;
            p.endTime = 1100;
            p.spinAngle = kPi; // the window adds to the angle it starts from
        }
        CFpsParticleSpinAffector spin(c.minSpin, c.maxSpin, 0.0f, 1.0f);
        spin.affect(50, 1100, particles, particles.size());
        for (unsigned i = 0; i < particles.size(); ++i)
        {
            const double degrees = (particles[i].spinAngle - kPi) * 180.0 / M_PI;
            ASSERT_NEAR(degrees, std::round(degrees), 1e-3) << i;
            ASSERT_GE(std::round(degrees), c.low) << i;
            ASSERT_LE(std::round(degrees), c.high) << i;
        }
    }
}

} // namespace
