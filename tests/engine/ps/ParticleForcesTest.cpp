// Gravity, wind and deflector forces over particles, with values worked by hand; the force nodes'
// attributes; and the lifetime links between force nodes and the systems they act on.

#include "engine/collada/CColladaDatabase.h"
#include "engine/io/CAttributes.h"
#include "engine/ps/CDeflectorForceSceneNode.h"
#include "engine/ps/CGravityForceSceneNode.h"
#include "engine/ps/CWindForceSceneNode.h"
#include "engine/ps/IParticleSystem.h"
#include "engine/ps/PForceProxy.h"
#include "engine/ps/PForcesModel.h"
#include "engine/ps/PSParticleSystems.h"
#include "engine/ps/SParticle.h"
#include "engine/ps/VNPSParticle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vitrel
{
namespace ps
{
namespace
{

using vec3 = core::vector3d<float>;
using Particles = std::vector<SParticle>;
using collada::particle_system::CDeflectorForceSceneNode;
using collada::particle_system::CGravityForceSceneNode;
using collada::particle_system::CWindForceSceneNode;

// An absolute tolerance for one component, wide enough for the rounding in the exponentials and
// normalised directions that the expected values contain.
constexpr float Tol = 1e-5f;

// Position and velocity are the two fields the expectations look at. The braces value-initialise
// the particle before those two are set.
SParticle particle(vec3 position, vec3 velocity)
{
    SParticle p{};
    p.Position = position;
    p.Velocity = velocity;
    return p;
}

// Elements 8 to 10 hold the Z axis and 12 to 14 the position, as row-vector matrices store them. X
// and Y stay as constructed, so an oblique or scaled `z` gives a matrix that is no pure rotation.
// That suits the planar forces here, whose expected values depend on Z and the position alone.
core::CMatrix4<float> placed(vec3 t, vec3 z = vec3(0, 0, 1))
{
    core::CMatrix4<float> m;
    m[8] = z.X;
    m[9] = z.Y;
    m[10] = z.Z;
    m[12] = t.X;
    m[13] = t.Y;
    m[14] = t.Z;
    // Marks the matrix as general whatever was written, so a force placed at the origin with the
    // default axis takes the same route as a moved one.
    m.setIdentityFlag(false);
    return m;
}

// These are non-fatal checks, so a wrong vector reports each component that is off, labelled with
// the row it came from.
void expectNear(const vec3& got, const vec3& want, const std::string& what)
{
    EXPECT_NEAR(got.X, want.X, Tol) << what;
    EXPECT_NEAR(got.Y, want.Y, Tol) << what;
    EXPECT_NEAR(got.Z, want.Z, Tol) << what;
}

// --- Gravity -----------------------------------------------------------------------------------

TEST(ParticleForcesTest, GravityChangesVelocityByTheTable)
{
    // One row is one particle under one force. `want` is the velocity after a step of `dt`; the
    // position is expected to stay at `p`.
    struct Case
    {
        const char* name;
        // Strength counts in thousandths: the force is 1000 × strength × exp(−decay × r), so 0.001
        // gives 1 at decay 0 and the expected values stay easy to work out.
        float strength, decay;
        std::int32_t type;
        core::CMatrix4<float> m;
        vec3 p, v;
        float dt;
        vec3 want;
    };
    // Type 0 selects the planar force and the other values used here, 1, 7 and −3, the spherical
    // one. A planar force pushes along +Z on both sides of its plane: the particle at z = 4, above
    // the plane z = 1, gains +Z speed, 2 × exp(−1.5) × 0.25 = 0.1116.
    const Case cases[] = {
        // r = 5, direction (−0.6, −0.8, 0), F = 1000 × 0.001, dv = direction × 1 × 0.5.
        {"spherical, decay 0", 0.001f, 0, 1, placed({0, 0, 0}), {3, 4, 0}, {1, 0, 0}, 0.5f, {0.7f, -0.4f, 0}},
        // Negative decay pulls like decay 0.
        {"spherical, decay < 0",
         0.001f,
         -1,
         7,
         placed({0, 0, 0}),
         {3, 4, 0},
         {0, 0, 0},
         1,
         {-0.6f, -0.8f, 0}},
        // F = exp(−0.2 × 5) = 0.36787944.
        {"spherical, decay 0.2",
         0.001f,
         0.2f,
         1,
         placed({0, 0, 0}),
         {3, 4, 0},
         {0, 0, 0},
         1,
         {-0.22072766f, -0.29430355f, 0}},
        // The force's position moved: D = (1, 1, 1) − (1, 1, 3) = (0, 0, −2), r = 2.
        {"spherical, off the origin", 0.002f, 0, -3, placed({1, 1, 1}), {1, 1, 3}, {0, 0, 0}, 1, {0, 0, -2}},
        // Planar along Z scaled by 2 (normalised), r = |3| to the plane z = 1, F = 2 × exp(−1.5).
        {"planar, decay 0.5",
         0.002f,
         0.5f,
         0,
         placed({0, 0, 1}, {0, 0, 2}),
         {10, -7, 4},
         {0, 0, 0},
         0.25f,
         {0, 0, 0.11156508f}},
        // Decay 0: the same pull wherever the particle is.
        {"planar, decay 0, near",
         0.002f,
         0,
         0,
         placed({0, 0, 1}, {0, 0, 2}),
         {0, 0, 1},
         {0, 0, 0},
         0.25f,
         {0, 0, 0.5f}},
        {"planar, decay 0, far",
         0.002f,
         0,
         0,
         placed({0, 0, 1}, {0, 0, 2}),
         {99, -40, -300},
         {0, 0, 0},
         0.25f,
         {0, 0, 0.5f}},
        // A planar force along an oblique axis: Z = (0, 3, 4) / 5.
        {"planar, oblique",
         0.001f,
         0,
         0,
         placed({0, 0, 0}, {0, 3, 4}),
         {5, 5, 5},
         {0, 0, 0},
         2,
         {0, 1.2f, 1.6f}},
        // At the force's position: no direction, velocity unchanged.
        {"at the force's position", 0.001f, 0.5f, 1, placed({2, 3, 4}), {2, 3, 4}, {1, 2, 3}, 1, {1, 2, 3}},
    };
    // Iterates by reference because the block below stores the address of `c.m`, which then points
    // into the table and not at a copy.
    for (const Case& c : cases)
    {
        SGravityParameters block;
        block.Transformation = &c.m;
        block.Strength = c.strength;
        block.Decay = c.decay;
        block.Type = c.type;
        Particles ps{particle(c.p, c.v)};
        // The proxy works on the block it is given by address, so the block and the matrix behind
        // it must live until this call returns.
        PGravity(&block).applyGravity(ps.begin(), ps.end(), c.dt);
        expectNear(ps[0].Velocity, c.want, c.name);
        // Gravity changes velocities and leaves the moving of particles to another step, so the
        // position must come out as it went in.
        expectNear(ps[0].Position, c.p, c.name);
    }
}

// --- Wind --------------------------------------------------------------------------------------

TEST(ParticleForcesTest, WindMovesPositionsOnlyAndGrowsWithTheSquareOfTheStep)
{
    core::CMatrix4<float> m = placed({0, 0, 0});
    // Turbulence is not set here. The check on the generator's state below relies on its default
    // meaning no noise.
    SWindParameters block;
    block.Transformation = &m;
    block.Strength = 0.001f;
    block.Type = 1;
    // Spherical: a = (−0.6, −0.8, 0) × 1 × 0.5; p += a × 0.5.
    Particles ps{particle({3, 4, 0}, {1, 1, 1}), particle({0, 0, 0}, {0, 0, 0})};
    // The shared generator may have been used by other tests in the same process, so its state is
    // compared with the one found here and not with a fixed number.
    const std::uint32_t before = PSRandom15::shared().State;
    PWind(&block).applyWind(ps.begin(), ps.end(), 0.5f, PSRandom15::shared());
    expectNear(ps[0].Position, {2.85f, 3.8f, 0}, "spherical");
    expectNear(ps[0].Velocity, {1, 1, 1}, "velocity kept");
    expectNear(ps[1].Position, {0, 0, 0}, "at the force's position");
    EXPECT_EQ(PSRandom15::shared().State, before) << "no turbulence, no draws";

    // Planar, F = 4: a full step moves 4 along Z, half a step 1.
    block.Type = 0;
    // The force is now 1000 × 0.004 = 4, and the block is read when the force is applied, so the
    // same one serves both parts of the test.
    block.Strength = 0.004f;
    for (const float dt : {1.0f, 0.5f})
    {
        Particles one{particle({7, 7, 7}, {0, 0, 0})};
        PWind(&block).applyWind(one.begin(), one.end(), dt, PSRandom15::shared());
        // The step counts twice, once turning force into speed and once speed into distance: 4 × 1
        // × 1 = 4 and 4 × 0.5 × 0.5 = 1. The speed is not kept in the particle.
        EXPECT_NEAR(one[0].Position.Z - 7, 4 * dt * dt, Tol) << dt;
    }
}

// The draws run from 0 to 32767 and are not centred on zero, so noise pushes particles toward +X,
// +Y and +Z. With these values the largest push is 32767 / 32767 × 2 × 3 × 0.5 × 0.5 = 1.5 per
// axis.
TEST(ParticleForcesTest, WindTurbulenceIsNeverNegativeAndDrawsThreeValuesPerParticle)
{
    core::CMatrix4<float> m = placed({0, 0, 0});
    SWindParameters block;
    block.Transformation = &m;
    block.Turbulence = 2;
    block.Frequency = 3;
    PSRandom15 random(12345);
    // Starts from the same seed as `random`, so it yields the same draws and lets the test rebuild
    // the noise of each particle.
    PSRandom15 replay(12345);
    // The particles sit at the force's own position, where the direction is zero, so whatever
    // movement shows up comes from the noise.
    Particles ps(200, particle({0, 0, 0}, {0, 0, 0}));
    PWind(&block).applyWind(ps.begin(), ps.end(), 0.5f, random);
    // Each axis moves by draw × 2 × 3 / 32767 × 0.5 × 0.5.
    const float perDraw = 2 * 3 * 3.0518509e-5f * 0.5f * 0.5f;
    for (const SParticle& p : ps)
    {
        EXPECT_GE(p.Position.X, 0);
        EXPECT_GE(p.Position.Y, 0);
        EXPECT_GE(p.Position.Z, 0);
        // The three draws are separate statements because C++ does not fix the order in which
        // constructor arguments are evaluated. X, Y, Z is the order the wind uses.
        const float x = static_cast<float>(replay.next());
        const float y = static_cast<float>(replay.next());
        const float z = static_cast<float>(replay.next());
        expectNear(p.Position, vec3(x, y, z) * perDraw, "noise");
    }
    // Equal states after 600 replayed draws show that the wind took three per particle and none
    // besides.
    EXPECT_EQ(random.State, replay.State);
}

// --- Deflector ---------------------------------------------------------------------------------

struct DeflectorCase
{
    const char* name;
    // `bounce` scales the speed kept along the plane's normal, and `friction` decides how much of
    // the speed along the plane is lost.
    float bounce, friction;
    vec3 p, v;
    float dt;
    bool hits;
    // On a miss these equal `p` and `v`. On a hit the position is the crossing point moved 0.3
    // along the normal, not the end of the step.
    vec3 wantP, wantV;
};

// A particle travels from p to p + v × dt and crosses at a fraction t of that path. It is hit when
// t lies above 0 and up to 1 and the crossing point is within the half extents, bounds included.
// Starting on the plane therefore counts as a miss, which keeps a particle from being caught again
// where it stands. For the edge rows the path is 2 long and t = 1 / 2.
TEST(ParticleForcesTest, DeflectorBouncesWhatCrossesItDuringTheStep)
{
    // The plane z = 0, 2 × 2 about the origin (half extents 1).
    const DeflectorCase cases[] = {
        // t = 1: the step ends on the plane; n = −2, s = 2.
        {"ends on the plane", 1, 0, {0, 0, 1}, {0, 0, -2}, 0.5f, true, {0, 0, 0.3f}, {0, 0, 2}},
        // t = 0: starts on it.
        {"starts on the plane", 1, 0, {0, 0, 0}, {0, 0, -2}, 0.5f, false, {0, 0, 0}, {0, 0, -2}},
        {"stops short", 1, 0, {0, 0, 2}, {0, 0, -2}, 0.5f, false, {0, 0, 2}, {0, 0, -2}},
        {"parallel", 1, 0, {0, 0, 1}, {5, 0, 0}, 0.5f, false, {0, 0, 1}, {5, 0, 0}},
        // Crossing point (1, −1, 0): both ratios at the bounds.
        {"edge ratios +1 and −1", 1, 0, {1, -1, 1}, {0, 0, -4}, 0.5f, true, {1, -1, 0.3f}, {0, 0, 4}},
        {"edge ratios −1 and +1", 1, 0, {-1, 1, 1}, {0, 0, -4}, 0.5f, true, {-1, 1, 0.3f}, {0, 0, 4}},
        {"just past the edge", 1, 0, {1.001f, 0, 1}, {0, 0, -4}, 0.5f, false, {1.001f, 0, 1}, {0, 0, -4}},
        // t = 0.5, crossing at (0.75, 0, 0); u = (3, 0, 0) kept whole or removed.
        {"friction 0", 1, 0, {0, 0, 0.5f}, {3, 0, -2}, 0.5f, true, {0.75f, 0, 0.3f}, {3, 0, 2}},
        {"friction 1", 1, 1, {0, 0, 0.5f}, {3, 0, -2}, 0.5f, true, {0.75f, 0, 0.3f}, {0, 0, 2}},
        // s = 0.5 × 2.
        {"half bounce", 0.5f, 0, {0, 0, 1}, {0, 0, -2}, 0.5f, true, {0, 0, 0.3f}, {0, 0, 1}},
        // From behind: n = 2, s = −2, still set in front of the plane.
        {"from behind", 1, 0, {0, 0, -0.5f}, {0, 0, 2}, 0.5f, true, {0, 0, 0.3f}, {0, 0, -2}},
    };
    core::CMatrix4<float> m = placed({0, 0, 0});
    SDeflectorParameters block;
    block.Transformation = &m;
    block.Width = 2;
    block.Length = 2;
    for (const DeflectorCase& c : cases)
    {
        block.Bounce = c.bounce;
        block.Friction = c.friction;
        // Built anew for each row, after bounce and friction are set. A deflector remembers the
        // transformation it last saw, and here nothing of that carries over from an earlier row.
        PDeflector deflector(&block);
        PSRandom random;
        const std::uint32_t state = random.State;
        Particles ps{particle(c.p, c.v)};
        deflector.applyDeflector(ps.begin(), ps.end(), c.dt, random);
        expectNear(ps[0].Position, c.wantP, c.name);
        expectNear(ps[0].Velocity, c.wantV, c.name);
        EXPECT_EQ(random.State, state) << c.name << ": no variation or chaos, no draws";
    }
}

// The scale of an axis appears on both sides of the comparison and cancels: 2 × 0.6 = 1.2 against
// 1 is the same test as 0.6 against half the width, 0.5. The offset of 0.3 follows the normalised
// Z axis, so the particle lands at y = 5.3 although that axis is 3 long.
TEST(ParticleForcesTest, DeflectorScaledAndMovedPlaneUsesItsAxesAndPosition)
{
    // Plane through (0, 5, 0) facing +Y (Z axis (0, 3, 0), normalised); X = (2, 0, 0) and
    // Y = (0, 0, 1): half width 0.5 × 1 × 2 = 1, half length 0.5 × 3 × 1 = 1.5.
    core::CMatrix4<float> m;
    // Elements 0 to 2 are the X axis, 4 to 6 Y and 8 to 10 Z; 13 is the height of the plane.
    // Elements not written keep their identity values.
    m[0] = 2;
    m[4] = 0;
    m[5] = 0;
    m[6] = 1;
    m[8] = 0;
    m[9] = 3;
    m[10] = 0;
    m[13] = 5;
    m.setIdentityFlag(false);
    SDeflectorParameters block;
    block.Transformation = &m;
    block.Bounce = 1;
    block.Width = 1;
    block.Length = 3;
    // H · X = 2 × 0.5 = 1 ≤ 1 (hit); H · Y = 1.4 ≤ 1.5.
    Particles ps{particle({0.5f, 6, 1.4f}, {0, -4, 0}), particle({0.6f, 6, 0}, {0, -4, 0})};
    PSRandom random;
    // Both particles fall 2 units from y = 6 and reach the plane at t = 0.5, so the extents alone
    // decide between hit and miss.
    PDeflector(&block).applyDeflector(ps.begin(), ps.end(), 0.5f, random);
    expectNear(ps[0].Position, {0.5f, 5.3f, 1.4f}, "inside");
    expectNear(ps[0].Velocity, {0, 4, 0}, "inside");
    expectNear(ps[1].Position, {0.6f, 6, 0}, "outside: H · X = 1.2");
}

// The ratio of normal to tangential speed picks the case. From 0.07 up the result is 1 − friction,
// and up to 0.035 it is (1 − friction) raised to the remaining time. Between the two a linear
// weight, ratio × 28.571428 − 1, blends them. It is 0 at 0.035 and 1 at 0.07, so there is no jump
// at either end.
TEST(ParticleForcesTest, FrictionCoefficientRegimes)
{
    struct Case
    {
        // `remaining` is the part of the step left after the crossing, and serves as the exponent
        // when a particle grazes the plane.
        float friction, normal, tangential, remaining, want;
    };
    const Case cases[] = {
        {0, 0.1f, 10, 2, 1},
        {1, 5, 1, 2, 0},
        // 10 × 0.07 = 0.7 ≤ 1: 1 − friction.
        {0.5f, 1, 10, 2, 0.5f},
        {0.5f, 0.7f, 10, 2, 0.5f},
        // 0.3 < 10 × 0.035: 0.5 ^ 2.
        {0.5f, 0.3f, 10, 2, 0.25f},
        // Between: w = 0.05 × 28.571428 − 1 = 0.4285714; 0.4285714 × 0.5 + 0.5714286 × 0.25.
        {0.5f, 0.5f, 10, 2, 0.35714284f},
        // At 0.35: w = 0, the grazing value.
        {0.5f, 0.35f, 10, 2, 0.25f},
        // Friction above 1: 1 − friction as written when the normal speed dominates; the power of
        // a negative base (no real value) counts as 0, so grazing keeps nothing and the blend is
        // 0.4285714 × −0.5.
        {1.5f, 1, 10, 2, -0.5f},
        {1.5f, 0.3f, 10, 0.5f, 0},
        {1.5f, 0.5f, 10, 2, -0.2142857f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PDeflector::GetFrictionCoefficient(c.friction, c.normal, c.tangential, c.remaining),
                    c.want, Tol)
            << c.friction << " " << c.normal << " " << c.tangential;
}

// Particles share one generator, so a draw spent on a miss would change what later particles get.
// The first particle crosses at (5, 5), outside the plane, and the third stops at z = 1, so four
// draws must account for the whole run.
TEST(ParticleForcesTest, DeflectorVariationAndChaosDrawOnlyForHits)
{
    core::CMatrix4<float> m = placed({0, 0, 0});
    SDeflectorParameters block;
    block.Transformation = &m;
    block.Width = 2;
    block.Length = 2;
    block.Bounce = 0.8f;
    block.Variation = 0.5f;
    block.Chaos = 1;
    PDeflector deflector(&block);
    PSRandom random;
    PSRandom replay;
    // Two misses around one hit.
    Particles ps{particle({5, 5, 1}, {0, 0, -4}), particle({0.2f, 0.1f, 1}, {1, 0.5f, -4}),
                 particle({0, 0, 3}, {0, 0, -4})};
    deflector.applyDeflector(ps.begin(), ps.end(), 0.5f, random);
    // One variation draw and three angles for the one hit.
    for (int i = 0; i < 4; ++i)
        replay.Randf();
    EXPECT_EQ(random.State, replay.State);
    // t = 0.5, n = −4, u = (1, 0.5, 0); the rotations keep the length of f u + s Z and the
    // result leaves the plane's front.
    PSRandom draws;
    // The factor 0.4 equals bounce 0.8 × variation 0.5, so the bounce varies between 0.6 and 1.
    // The first draw from the default seed is about 0.0538, which gives r = −0.1785 and s = 0.6215
    // × 4 = 2.486.
    const float r = (draws.Randf() - 0.5f) * 0.4f;
    const float s = (0.8f + r) * 4;
    const float lengthU = std::sqrt(1.25f);
    // Here 0.25 is the time left, (1 − 0.5) × 0.5. With friction 0 the coefficient is 1, so the
    // expected length is √(1.25 + 2.486²), about 2.726.
    const float f = PDeflector::GetFrictionCoefficient(0, s, lengthU, 0.25f);
    // Chaos turns the velocity by random angles, so its length is checked and not its direction.
    // The tolerance is wider than elsewhere because the rotations add rounding.
    EXPECT_NEAR(ps[1].Velocity.getLength(), std::sqrt(f * f * 1.25f + s * s), 1e-4f);
    EXPECT_GE(ps[1].Velocity.Z, 0);
    expectNear(ps[1].Position, {0.45f, 0.225f, 0.3f}, "crossing point plus 0.3 Z");
    expectNear(ps[0].Position, {5, 5, 1}, "miss");
}

// --- Nodes and systems ---------------------------------------------------------------------------

/// Force nodes bound straight to systems (the particle-system nodes do this through `bind`).
template <class Node, class F>
class BindableForce : public Node
{
public:
    // A node without a parent scene, built over an empty database, is enough: the tests reach
    // forces through the binding and not through a document.
    BindableForce() : Node(collada::CColladaDatabase(), nullptr) {}
    template <class P>
    void bindSystem(IParticleSystem<P>* system, int priority)
    {
        // The system's force gets the address of this node's own parameters, so later changes to
        // them take effect without binding again. It also means the force must not outlive the
        // node. The `template` keyword is needed because the base class depends on a template
        // parameter.
        this->template bindTo<P, F>(system, &this->getParameters(), priority);
    }
};
using Gravity = BindableForce<CGravityForceSceneNode, PGravity>;
using Deflector = BindableForce<CDeflectorForceSceneNode, PDeflector>;

// Counts the forces of a system whatever node they came from. The cast goes sideways to the model
// that owns the list, so the system must derive from `PForcesModel<P>`.
template <class P>
std::size_t forceCount(IParticleSystem<P>* system)
{
    return dynamic_cast<PForcesModel<P>*>(system)->Forces.size();
}

// Runs the forces alone, without births, ageing or movement, so a change in a particle after this
// call is the work of a force.
template <class P>
void step(IParticleSystem<P>* system, float dt)
{
    system->TimeStep = dt;
    system->applyPForces(system->Particles.begin(), system->Particles.end());
}

// The remembered transformation belongs to the binding and not to the node. If both systems shared
// one, the first to step would use up the movement and the second would see a plane at rest.
TEST(ParticleForcesTest, ADeflectorBoundToTwoSystemsRemembersItsTransformationForEach)
{
    std::unique_ptr<IParticleSystem<SParticle>> a(createSParticleSystem(false));
    std::unique_ptr<IParticleSystem<SParticle>> b(createSParticleSystem(false));
    auto* node = new Deflector();
    node->getParameters().Bounce = 1;
    node->getParameters().Width = 10;
    node->getParameters().Length = 10;
    node->getParameters().InheritVelocity = 1;
    // At this point the plane is at x = 0, and that is the position the first system starts from.
    node->bindSystem(a.get(), 1);
    node->setPosition(0.5f, 0, 0);
    // The forces read the absolute transformation, which follows `setPosition` only once this has
    // been called.
    node->updateAbsolutePosition();
    node->bindSystem(b.get(), 1);
    node->setPosition(1, 0, 0);
    node->updateAbsolutePosition();
    // Each crosses at the plane's centre (1, 0, 0); the plane moved by 1 since a's binding and by
    // 0.5 since b's.
    for (auto* system : {a.get(), b.get()})
        system->Particles = {particle({1, 0, 0.5f}, {0, 0, -2})};
    step(a.get(), 0.5f);
    step(b.get(), 0.5f);
    // The plane's displacement is handed on as it is, times InheritVelocity and not divided by the
    // step: 1 × 1 = 1, although the step is 0.5.
    expectNear(a->Particles[0].Velocity, {1, 0, 2}, "a");
    expectNear(b->Particles[0].Velocity, {0.5f, 0, 2}, "b");
    expectNear(a->Particles[0].Position, {1, 0, 0.3f}, "a");
    // Both now remember (1, 0, 0): a still plane hands nothing on.
    for (auto* system : {a.get(), b.get()})
    {
        // The first step left the particles bounced and in front of the plane, so they are set
        // back to cross it again.
        system->Particles = {particle({1, 0, 0.5f}, {0, 0, -2})};
        step(system, 0.5f);
        expectNear(system->Particles[0].Velocity, {0, 0, 2}, "second step");
    }
    EXPECT_EQ(node->getBoundCount(), 2u);
    node->drop();
}

// A force refers to the parameter block inside its node, so a node that is destroyed must first
// withdraw its forces from the systems still running.
TEST(ParticleForcesTest, AForceNodeThatGoesFirstTakesItsForcesOutOfItsSystems)
{
    std::unique_ptr<IParticleSystem<VNPSParticle>> vnps(createVNPSParticleSystem(false));
    std::unique_ptr<IParticleSystem<SParticle>> older(createSParticleSystem(false));
    auto* gravity = new Gravity();
    gravity->getParameters().Strength = 0.001f;
    gravity->getParameters().Type = 1;
    auto* deflector = new Deflector();
    auto* other = new Gravity();
    // Bound twice, as the newer kind's node does.
    gravity->bindSystem(vnps.get(), 0);
    // A second binding to the same system adds a second force, so the total is two for `gravity`
    // and one each for the other two nodes. Both must go when the node does.
    gravity->bindSystem(vnps.get(), 0);
    gravity->bindSystem(older.get(), 0);
    deflector->bindSystem(vnps.get(), 1);
    other->bindSystem(vnps.get(), 0);
    EXPECT_EQ(forceCount(vnps.get()), 4u);
    gravity->drop();
    // Only the gravity's own proxies left (by identity); stepping reads no freed block.
    EXPECT_EQ(forceCount(vnps.get()), 2u);
    EXPECT_EQ(forceCount(older.get()), 0u);
    VNPSParticle p{};
    p.Position = vec3(3, 4, 0);
    vnps->Particles = {p};
    step(vnps.get(), 1);
    // Had a force of the dropped node stayed, the particle at (3, 4, 0) would have gained (−0.6,
    // −0.8, 0).
    expectNear(vnps->Particles[0].Velocity, {0, 0, 0}, "the other gravity has strength 0");
    deflector->drop();
    other->drop();
    EXPECT_EQ(forceCount(vnps.get()), 0u);
}

// The opposite order: a system that ends takes its links out of the nodes, which would otherwise
// refer to a destroyed system when their own turn comes.
TEST(ParticleForcesTest, ASystemThatGoesFirstIsForgottenByItsForceNodes)
{
    auto* gravity = new Gravity();
    auto* deflector = new Deflector();
    std::unique_ptr<IParticleSystem<SParticle>> kept(createSParticleSystem(false));
    {
        std::unique_ptr<IParticleSystem<SParticle>> gone(createSParticleSystem(false));
        gravity->bindSystem(gone.get(), 0);
        deflector->bindSystem(gone.get(), 1);
        gravity->bindSystem(kept.get(), 0);
        EXPECT_EQ(gravity->getBoundCount(), 2u);
    }
    EXPECT_EQ(gravity->getBoundCount(), 1u);
    EXPECT_EQ(deflector->getBoundCount(), 0u);
    // Removing by index also tells the node.
    kept->removePForce(0);
    // `kept` still exists here, so the count reaching 0 comes from the removal of its force.
    EXPECT_EQ(gravity->getBoundCount(), 0u);
    gravity->drop();
    deflector->drop();
}

// Attributes are compared by name and order at the end of the list, because the base node may
// write its own before them.
TEST(ParticleForcesTest, AttributesAreWrittenAndReadByName)
{
    auto* gravity = new Gravity();
    gravity->getParameters().Strength = 2;
    gravity->getParameters().Decay = 3;
    gravity->getParameters().Type = 1;
    auto* out = new io::CAttributes();
    gravity->serializeAttributes(out);
    std::vector<std::string> names;
    for (unsigned i = 0; i < out->getAttributeCount(); ++i)
        names.push_back(out->getAttributeName(static_cast<int>(i)));
    // Fatal on purpose: with fewer names, `names.end() - 3` below would point before the start of
    // the vector.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"decay", "strength", "type"}));
    EXPECT_EQ(out->getInt("type"), 1);
    out->drop();

    // Reading keeps the type, whatever the attributes hold.
    auto* in = new io::CAttributes();
    in->addFloat("decay", 0.25f);
    in->addFloat("strength", 4);
    // Differs from the type 1 the node already has, so the check below can tell a kept type from
    // one that was read.
    in->addInt("type", 0);
    gravity->deserializeAttributes(in);
    EXPECT_EQ(gravity->getParameters().Type, 1);
    EXPECT_EQ(gravity->getParameters().Decay, 0.25f);
    EXPECT_EQ(gravity->getParameters().Strength, 4);
    // Reading attributes must leave the pointer to the node's own matrix in place, since the
    // forces find their position through it.
    EXPECT_EQ(gravity->getParameters().Transformation, &gravity->getAbsoluteTransformation());
    in->drop();
    gravity->drop();

    // The wind does not write its type; absent attributes read as 0.
    auto* wind = new CWindForceSceneNode(collada::CColladaDatabase(), nullptr);
    // The values fill the block in declaration order, so the type, its last field, becomes 6.
    wind->getParameters() = {&wind->getAbsoluteTransformation(), 1, 2, 3, 4, 5, 6};
    out = new io::CAttributes();
    wind->serializeAttributes(out);
    names.clear();
    for (unsigned i = 0; i < out->getAttributeCount(); ++i)
        names.push_back(out->getAttributeName(static_cast<int>(i)));
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()),
              (std::vector<std::string>{"strength", "decay", "turbulence", "frequency", "scale"}));
    out->drop();
    in = new io::CAttributes();
    in->addFloat("turbulence", 9);
    wind->deserializeAttributes(in);
    EXPECT_EQ(wind->getParameters().Turbulence, 9);
    // The strength was 1 before reading, so 0 shows that a missing attribute overwrites the old
    // value and does not keep it.
    EXPECT_EQ(wind->getParameters().Strength, 0);
    EXPECT_EQ(wind->getParameters().Type, 6);
    in->drop();
    wind->drop();

    auto* deflector = new Deflector();
    deflector->getParameters() = {&deflector->getAbsoluteTransformation(), 1, 2, 3, 4, 5, 6, 7};
    out = new io::CAttributes();
    deflector->serializeAttributes(out);
    names.clear();
    for (unsigned i = 0; i < out->getAttributeCount(); ++i)
        names.push_back(out->getAttributeName(static_cast<int>(i)));
    ASSERT_GE(names.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 7, names.end()),
              (std::vector<std::string>{"bounce", "variation", "chaos", "friction", "inheritVelocity",
                                        "width", "length"}));
    // The last of the seven numbers went into the last field, so the value as well as the name
    // reached the attributes.
    EXPECT_EQ(out->getFloat("length"), 7);
    out->drop();
    deflector->drop();
}

} // namespace
} // namespace ps
} // namespace vitrel
