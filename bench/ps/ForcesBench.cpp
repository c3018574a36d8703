// A gravity, a wind and a deflector applied to 10,000 particles through the forces of a composed
// system, beside a plain loop doing the same arithmetic and the same generator draws, timed in the
// same run. Both restore their particles before each pass so every pass does the same work.

#include "bench/BaselineRatio.h"
#include "engine/ps/PForceProxy.h"
#include "engine/ps/PSParticleSystems.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace vitrel;
using v3 = core::vector3d<float>;
using P = ps::VNPSParticle;
using System = ps::IParticleSystem<P>;

// Both the composed system and the plain loop work on this many particles, from the one set that
// makeParticles builds.
constexpr int Count = 10000;
constexpr float Step = 1.0f / 30.0f;

/// The forces' settings: a fading spherical gravity, a planar turbulent wind and a 2 × 2 bouncy,
/// rough deflector in the plane z = 0.
struct SScene
{
    SScene()
    {
        // plainForces reads the centre of the pull from element 12 onwards, so these two lines put
        // it at x = 3, y = 1.
        gravityAt[12] = 3;
        gravityAt[13] = 1;
        gravity = {&gravityAt, 0.002f, 0.3f, 1};
        wind = {&windAt, 0.001f, 0, 0.5f, 2, 1, 0};
        deflector = {&deflectorAt, 0.8f, 0, 0, 0.3f, 0, 2, 2};
    }
    // The settings below hold pointers to these matrices inside the same object. A copied SScene
    // would still point at the matrices of the one it was copied from, so pass it by reference.
    core::CMatrix4<float> gravityAt;
    core::CMatrix4<float> windAt;
    core::CMatrix4<float> deflectorAt;
    ps::SGravityParameters gravity;
    ps::SWindParameters wind;
    ps::SDeflectorParameters deflector;
};

std::vector<P> makeParticles()
{
    ps::PSRandom g;
    std::vector<P> particles(Count);
    for (P& p : particles)
    {
        p = P{};
        // C++ leaves the order of these three draws to the compiler, so the axes may differ
        // between builds. The comparison holds regardless, since both sides copy the same finished
        // vector.
        p.Position = v3(g.Randf() * 2 - 1, g.Randf() * 2 - 1, g.Randf() * 2 - 1);
        p.Velocity = v3(g.Randf() * 6 - 3, g.Randf() * 6 - 3, g.Randf() * 6 - 3);
    }
    return particles;
}

/// A particle's position and velocity as plain float arrays.
struct Floats
{
    // Indexing p and v from 0 to 2 relies on X, Y and Z lying next to each other. Writes go
    // straight into the particle, so the pointers last only as long as its vector is not resized.
    explicit Floats(P& particle) : p(&particle.Position.X), v(&particle.Velocity.X) {}
    float* p;
    float* v;
};

inline float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/// Gravity, wind and deflector as one hand-written loop over the same settings.
void plainForces(std::vector<P>& particles, const SScene& s, float dt, ps::PSRandom15& noise, ps::PSRandom& g)
{
    const float* gt = &s.gravityAt[12];
    // A strength of 0.002 becomes a pull of 2.
    const float pull = 1000.0f * s.gravity.Strength;
    for (P& particle : particles)
    {
        Floats q(particle);
        float d[3] = {gt[0] - q.p[0], gt[1] - q.p[1], gt[2] - q.p[2]};
        const float r = static_cast<float>(std::sqrt(static_cast<double>(dot(d, d))));
        // At the centre itself the direction stays zero instead of being divided by zero, so that
        // particle gets no push.
        if (r != 0)
            for (float& c : d)
                c /= r;
        // The pull fades exponentially with distance. With a pull of 2, a decay of 0.3 and r = 2,
        // the gain in speed over 1/30 s is 2 × exp(-0.6) / 30, about 0.037.
        const float f = pull * std::exp(-s.gravity.Decay * r) * dt;
        for (int k = 0; k < 3; ++k)
            q.v[k] += d[k] * f;
    }
    const float windPull = 1000.0f * s.wind.Strength;
    const float scale = s.wind.Turbulence * s.wind.Frequency * 3.0518509e-5f * dt;
    for (P& particle : particles)
    {
        Floats q(particle);
        float a[3] = {0, 0, windPull * dt};
        for (int k = 0; k < 3; ++k)
            a[k] += static_cast<float>(noise.next()) * scale;
        // Wind moves the position and leaves the velocity alone. The deflector loop therefore
        // tests the shifted position against a velocity that gravity alone has changed.
        for (int k = 0; k < 3; ++k)
            q.p[k] += a[k] * dt;
    }
    const ps::SDeflectorParameters& dp = s.deflector;
    const float half = 0.5f * dp.Length;
    for (P& particle : particles)
    {
        Floats q(particle);
        const float along = q.v[2] * dt;
        // A particle with no movement along z cannot cross the plane, and skipping it avoids a
        // division by zero below.
        if (along == 0)
            continue;
        // This is the fraction of the step at which z reaches 0. With z = 0.05 and a z velocity of
        // -3, a step of 1/30 covers -0.1, so t = 0.5.
        const float t = -q.p[2] / along;
        // The negated test also skips a NaN.
        if (!(t > 0 && t <= 1))
            continue;
        const float hx = q.p[0] + q.v[0] * t * dt;
        const float hy = q.p[1] + q.v[1] * t * dt;
        // One half-length bounds both x and y, so this matches a square deflector.
        if (!(hx / half >= -1 && hx / half <= 1 && hy / half >= -1 && hy / half <= 1))
            continue;
        const float n = q.v[2];
        // The normal speed is reversed and damped: -3 with a bounce of 0.8 becomes 2.4.
        const float s2 = dp.Bounce * -n;
        const float tangential = std::sqrt(q.v[0] * q.v[0] + q.v[1] * q.v[1]);
        // Friction comes from the engine's own function, given the time left in the step after the
        // hit.
        const float f = ps::PDeflector::GetFrictionCoefficient(dp.Friction, s2, tangential, (1 - t) * dt);
        q.v[0] *= f;
        q.v[1] *= f;
        q.v[2] = s2;
        q.p[0] = hx;
        q.p[1] = hy;
        q.p[2] = 0.3f;
    }
    benchmark::DoNotOptimize(g);
}

void BM_ForcesOn10000(benchmark::State& state)
{
    SScene scene;
    std::unique_ptr<System> system(ps::createVNPSParticleSystem(false));
    system->addPForce(new ps::PForceProxy<P, ps::PGravity>(&scene.gravity, 0, system.get()));
    system->addPForce(new ps::PForceProxy<P, ps::PWind>(&scene.wind, 0, system.get()));
    system->addPForce(new ps::PForceProxy<P, ps::PDeflector>(&scene.deflector, 1, system.get()));
    system->TimeStep = Step;
    const std::vector<P> start = makeParticles();
    // The measured pass copies over existing elements, so the vector must already hold Count of
    // them.
    system->Particles.assign(start.begin(), start.end());

    std::vector<P> plain = start;
    // The noise generator lives outside the passes and is not reset, so its draws continue from
    // one pass to the next.
    ps::PSRandom15 noise;
    ps::PSRandom g;

    auto measured = [&]
    {
        std::copy(start.begin(), start.end(), system->Particles.begin());
        system->applyPForces(system->Particles.begin(), system->Particles.end());
        benchmark::DoNotOptimize(system->Particles.data());
    };
    auto baseline = [&]
    {
        std::copy(start.begin(), start.end(), plain.begin());
        plainForces(plain, scene, Step, noise, g);
        benchmark::DoNotOptimize(plain.data());
    };
    for (auto _ : state)
        measured();
    bench::setBaselineRatio(state, "vs_plain_loop", measured, baseline);
}

} // namespace

BENCHMARK(BM_ForcesOn10000)->Unit(benchmark::kMicrosecond);
