// Stepping and baking 10,000 particles of the newer kind through the composed system, each beside
// a plain struct-of-arrays loop doing the same arithmetic, the same generator draws and the same
// vertex writes, timed in the same run.

#include "bench/BaselineRatio.h"
#include "engine/core/VitrelMemory.h"
#include "engine/ps/PSBillboardGeometry.h"
#include "engine/ps/PSParticleSystems.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CNullDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace
{

using namespace vitrel;
using v3 = core::vector3d<float>;
using System = ps::IParticleSystem<ps::VNPSParticle>;

constexpr int Count = 10000;
constexpr float Step = 1.0f / 30.0f;

/// A system holding 10,000 moving, spinning, jittering particles that live for ever, no births.
std::unique_ptr<System> makeFullSystem()
{
    std::unique_ptr<System> system(ps::createVNPSParticleSystem(true));
    // One step at this rate asks for about 33 million births, far above MaxParticles, so the
    // single update below fills the system.
    system->setParameter<float>("BirthRate", 1e9f);
    system->setParameter<std::int32_t>("MaxParticles", Count);
    system->setParameter<float>("Life", 1e9f);
    system->setParameter<float>("Speed", 2.0f);
    system->setParameter<float>("SpeedScale", 1.0f);
    system->setParameter<float>("MotionRandom", 0.5f);
    system->setParameter<float>("MotionRandomScale", 1.0f);
    system->setParameter<float>("SizeScale", 1.0f);
    system->setParameter<float>("SpinTime", 45.0f);
    system->setParameter<float>("SpinScale", 1.0f);
    // plainStep repeats this pivot, and the scales of 1 above, as literals. A change here needs
    // the same change there.
    system->setParameter("SpinPivotPoint", v3(0.1f, 0.2f, 0));
    system->setParameter("Direction", v3(0, 1, 0));
    system->setParameter("DirectionVariation", v3(1, 0, 1));
    system->init();
    system->update(Step);
    // Births stop once the system is full, which keeps the count fixed while the benchmark runs.
    system->setParameter<float>("BirthRate", 0.0f);
    return system;
}

/// The same particles as separate arrays.
struct SoA
{
    explicit SoA(const System& system)
    {
        for (const ps::VNPSParticle& p : system.Particles)
        {
            px.push_back(p.Position.X);
            py.push_back(p.Position.Y);
            pz.push_back(p.Position.Z);
            vx.push_back(p.Velocity.X);
            vy.push_back(p.Velocity.Y);
            vz.push_back(p.Velocity.Z);
            age.push_back(p.Age);
            life.push_back(p.Life);
            size.push_back(p.Size);
            base.push_back(p.BaseSize);
            jitter.push_back(p.MotionJitter);
            angle.push_back(p.Angle);
            rate.push_back(p.SpinRate);
            speed.push_back(p.SpinSpeed);
            // Pivots start at zero and plainStep fills them in. plainBake, used without a step,
            // adds these zeros.
            pivx.push_back(0);
            pivy.push_back(0);
            pivz.push_back(0);
            key.push_back(0);
            colour.push_back(p.Color.color);
            // The size is read before the push, so the indices run 0, 1, 2 and so on.
            order.push_back(static_cast<int>(order.size()));
        }
    }
    std::vector<float> px, py, pz, vx, vy, vz, age, life, size, base, jitter, angle, rate, speed, pivx, pivy,
        pivz, key;
    std::vector<std::uint32_t> colour;
    // Sorting rearranges these indices and leaves the particle arrays in place.
    std::vector<int> order;
};

/// One step of the same models over the arrays: ageing and the dead, size, motion with three
/// draws each, spin and pivot, distance, box and back-to-front order.
void plainStep(SoA& s, ps::PSRandom& g, float dt, float& accumulator, core::aabbox3d<float>& box)
{
    const std::size_t n = s.px.size();
    // The generation step's draw and carry.
    const float u = g.Randf();
    // The zero factors stand for a birth rate of 0, so the carry never changes. The arithmetic
    // stays so that the loop does the same work as the system.
    const float base = accumulator + dt * 0.0f;
    accumulator = (2 * u - 1) * 0.0f + base;
    std::size_t live = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        s.age[i] += dt;
        // The dead are counted but not removed, since the lives of 1e9 set above are not reached.
        live += s.age[i] < s.life[i] ? 1 : 0;
    }
    benchmark::DoNotOptimize(live);
    // Sizes must be set before the spin loop, which divides them by the base size to scale the
    // pivot.
    for (std::size_t i = 0; i < n; ++i)
        s.size[i] = 1.0f * s.base[i];
    for (std::size_t i = 0; i < n; ++i)
    {
        const float k = 1.0f * dt;
        s.px[i] += s.vx[i] * k;
        s.py[i] += s.vy[i] * k;
        s.pz[i] += s.vz[i] * k;
        // Three separate statements fix the order of the draws as x, y, z, which function
        // arguments would not.
        const float rx = g.Randf();
        const float ry = g.Randf();
        const float rz = g.Randf();
        // Subtracting 0.5 centres the jitter on zero. A jitter of 0.6 over 1/30 s gives j = 0.02,
        // so draws from 0 to 1 move the particle by at most 0.01 either way.
        const float j = s.jitter[i] * 1.0f * dt;
        s.px[i] += (rx - 0.5f) * j;
        s.py[i] += (ry - 0.5f) * j;
        s.pz[i] += (rz - 0.5f) * j;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        // A base size of zero gives a ratio of zero, and so no pivot offset, rather than a
        // division by zero.
        const float ratio = s.base[i] != 0 ? s.size[i] / s.base[i] : 0.0f;
        s.pivx[i] = 0.1f * ratio;
        s.pivy[i] = 0.2f * ratio;
        s.pivz[i] = 0.0f * ratio;
        s.speed[i] = 1.0f * s.rate[i];
        // A speed of 45 adds 45 / 30 × 0.017453294, about 0.026, to the angle in one step.
        if (s.speed[i] != 0)
            s.angle[i] += s.speed[i] * dt * 0.017453294f;
    }
    // The box starts inside out so that the first particle sets both edges. With no particles it
    // would stay that way.
    box.MinEdge = v3(FLT_MAX, FLT_MAX, FLT_MAX);
    box.MaxEdge = v3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (std::size_t i = 0; i < n; ++i)
    {
        // The squared distance from the origin sorts the same way as the distance and saves a
        // square root.
        s.key[i] = s.px[i] * s.px[i] + s.py[i] * s.py[i] + s.pz[i] * s.pz[i];
        // Each particle widens the box by half its size on each axis, so a size of 1 at x = 3
        // covers 2.5 to 3.5.
        const float h = s.size[i] * 0.5f;
        box.MinEdge = v3(std::min(box.MinEdge.X, s.px[i] - h), std::min(box.MinEdge.Y, s.py[i] - h),
                         std::min(box.MinEdge.Z, s.pz[i] - h));
        box.MaxEdge = v3(std::max(box.MaxEdge.X, s.px[i] + h), std::max(box.MaxEdge.Y, s.py[i] + h),
                         std::max(box.MaxEdge.Z, s.pz[i] + h));
    }
    // The larger key comes first, so the farthest particle leads. The order is kept between
    // passes, so each sort starts from the previous result.
    std::sort(s.order.begin(), s.order.end(), [&](int a, int b) { return s.key[a] > s.key[b]; });
}

void BM_VNPSUpdate10000(benchmark::State& state)
{
    std::unique_ptr<System> system = makeFullSystem();
    // The clock carries on from the time makeFullSystem passed to its own update, and update takes
    // the absolute time rather than the step.
    float time = Step;
    auto measured = [&]
    {
        time += Step;
        system->update(time);
        benchmark::ClobberMemory();
    };
    // The arrays are copied before any timed step, so both sides start from the same particles.
    // Neither is put back between passes, and both drift onwards.
    SoA soa(*system);
    ps::PSRandom g;
    float accumulator = 0;
    core::aabbox3d<float> box;
    auto baseline = [&]
    {
        plainStep(soa, g, Step, accumulator, box);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        measured();
    state.counters["particles"] = static_cast<double>(system->Particles.size());
    bench::setBaselineRatio(state, "vs_plain_soa_loop", measured, baseline);
}
BENCHMARK(BM_VNPSUpdate10000)->Unit(benchmark::kMicrosecond);

/// Writes the four vertices of each particle as the billboard bakers do: the same interleaved
/// layout, camera-derived axes, corners, normal, texture rectangle and colour.
void plainBake(const SoA& s, const std::vector<ps::VNPSParticle>& rects, std::uint8_t* out,
               std::uint32_t stride, const std::uint32_t offsets[4])
{
    const v3 a(-0.5f, 0, 0), b(0, 0.5f, 0), normal(0, 0, -1);
    // The corners come out as (0.5, 0.5), (0.5, -0.5), (-0.5, -0.5) and (-0.5, 0.5), a unit square
    // that the particle's size then scales.
    const v3 corner[4] = {b - a, -a - b, a - b, a + b};
    const std::size_t n = s.px.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        // SoA keeps no texture rectangles, so they come from a copy of the particles, which must
        // have the same count and order.
        const float* r = rects[i].TextureRect;
        // The pairs follow the corner order above: r[0] goes with x = 0.5 and r[1] with y = 0.5.
        const float uv[4][2] = {{r[0], r[1]}, {r[0], r[3]}, {r[2], r[3]}, {r[2], r[1]}};
        const v3 p(s.px[i] + s.pivx[i], s.py[i] + s.pivy[i], s.pz[i] + s.pivz[i]);
        for (int k = 0; k < 4; ++k)
        {
            // Four vertices per particle lie in a row, so corner 1 of particle 2 is vertex 9. The
            // output needs room for 4 × n × stride bytes.
            std::uint8_t* v = out + (i * 4 + k) * stride;
            const v3 position = p + corner[k] * s.size[i];
            // Copying bytes puts no alignment demand on the output address, whatever the stride
            // and offsets are.
            std::memcpy(v + offsets[0], &position, 12);
            std::memcpy(v + offsets[1], uv[k], 8);
            std::memcpy(v + offsets[2], &normal, 12);
            std::memcpy(v + offsets[3], &s.colour[i], 4);
        }
    }
}

void BM_VNPSBake10000(benchmark::State& state)
{
    using Shared = ps::PSBillboardGeometry<ps::VNPSParticle>;
    boost::intrusive_ptr<video::IVideoDriver> driver(new video::CNullDriver(static_cast<IDevice*>(nullptr)));
    video::CMaterialRenderer::SPassDesc pass{video::detail::renderpass::SRenderState(), nullptr};
    boost::intrusive_ptr<video::CMaterial> material = video::CMaterial::allocate(
        video::CMaterialRenderer::allocate(driver.get(), 0, "particles", {{"one", {pass}}}), "particles", 0);
    // The shared buffers must be prepared before the lines below hand them to the system.
    Shared::prepare(driver.get(), Count);
    std::unique_ptr<System> system(ps::createVNPSParticleSystem(true));
    system->setParameter<std::int32_t>("MaxParticles", Count);
    system->setParameter<scene::CMeshBuffer*>("RenderMesh", Shared::BillboardMeshBuffer.get());
    system->setParameter("RenderMaterial", material);
    system->setParameter("OutIndexBuffer", Shared::OutBillboardIndexBuffer);
    {
        // The filled system lives only inside this block. Its particles are copied across, so the
        // system being baked never runs an update itself.
        std::unique_ptr<System> full = makeFullSystem();
        system->init();
        system->Particles = full->Particles;
    }
    // No spin, so that the plain loop needs no rotation: both write the same vertices.
    for (ps::VNPSParticle& p : system->Particles)
        p.Angle = 0;
    // The size is asked for once the particles are in place, and plain below gets the same size.
    std::vector<std::uint8_t> memory(system->getRenderBufferSizeNeeded());
    system->setRenderBuffer(memory.data(), static_cast<unsigned>(memory.size()));
    auto measured = [&]
    {
        benchmark::DoNotOptimize(system->getRenderData(0));
        benchmark::ClobberMemory();
    };
    SoA soa(*system);
    const std::vector<ps::VNPSParticle> rects(system->Particles.begin(), system->Particles.end());
    const boost::intrusive_ptr<video::CVertexStreams> streams = system->getRenderVertexStreams();
    const std::uint32_t stride = streams->getStreams()[0].Stride;
    // This order must match the indices plainBake uses: position, texture coordinate, normal,
    // colour. One stride serves all four, so they must share stream 0.
    const std::uint32_t offsets[4] = {
        streams->getStream(video::EVA_POSITION)->Offset, streams->getStream(video::EVA_TEXCOORD0)->Offset,
        streams->getStream(video::EVA_NORMAL)->Offset, streams->getStream(video::EVA_COLOR0)->Offset};
    std::vector<std::uint8_t> plain(memory.size());
    auto baseline = [&]
    {
        plainBake(soa, rects, plain.data(), stride, offsets);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        measured();
    state.counters["vertices"] = system->getRenderData(0)->DrawRange.VertexEnd;
    bench::setBaselineRatio(state, "vs_plain_vertex_loop", measured, baseline);
    // The system goes first because it was given both the shared buffers and memory. Left to the
    // end of the scope, it would outlive memory, which was declared after it.
    system.reset();
    Shared::deleteSharedBuffer();
}
BENCHMARK(BM_VNPSBake10000)->Unit(benchmark::kMicrosecond);

} // namespace
