// Stepping and filling the quads of 300 game particles (the whole shared pool) through the
// particle-system node, beside a plain loop over flat arrays doing the same arithmetic: copy the
// last position, move, grow the box, then span four camera-facing corners per particle and write
// position and colour into an interleaved vertex block.

#include "bench/BaselineRatio.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CNullDriver.h"
#include "game/fx/CFpsParticleSystemSceneNode.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{

using namespace vitrel;
using vector3df = core::vector3d<float>;

// Sizes both the node's particles and the flat arrays. `addNew` is dereferenced without a check,
// so the count must not exceed what the pool can supply.
constexpr int Count = 300;

/// A scene with a camera and one node holding the whole pool, particles in node space.
struct Scene
{
    Scene()
    {
        // The cast gives the null pointer a definite type for the constructor call.
        driver.reset(new video::CNullDriver(static_cast<IDevice*>(nullptr)));
        manager = new scene::CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        camera = new scene::CCameraSceneNode(-1, vector3df(0, 0, -50), vector3df(0, 0, 0));
        manager->getRootSceneNode()->addChild(camera);
        // Gives up the creating reference and leaves the scene graph holding the camera, so the
        // raw member pointer is good until the manager is dropped. The same holds for `node`.
        camera->drop();
        manager->setActiveCamera(camera);
        camera->render(nullptr);
        node = new CFpsParticleSystemSceneNode(false, -1, vector3df(0, 0, 0), vector3df(0, 0, 0),
                                               vector3df(1, 1, 1));
        manager->getRootSceneNode()->addChild(node);
        node->drop();
        node->Init();
        node->setParticlesAreGlobal(false);
        node->setDirectionalRotation(false);
        // The fixed seed repeats the same particles from run to run, which keeps results
        // comparable.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int i = 0; i < Count; ++i)
        {
            SFpsParticle& p = *node->getParticles().addNew();
            p.position = p.lastPosition =
                vector3df(value(random) * 10, value(random) * 10, value(random) * 10);
            p.velocity = vector3df(value(random), value(random), value(random)) * 0.001f;
            // `PlainParticles::step` hard-codes half of this size, 1.0 across and 1.5 up, so the
            // two must change together.
            p.size = core::dimension2d<float>(2, 3);
            p.color = video::SColor(255, 128, 64, 255);
            p.startTime = 0;
            // At 16 time units per step the clock needs about 268 million steps to get here, so
            // the particle count holds steady during the run.
            p.endTime = 0xFFFFFFF0u;
            p.initialRotation = 0;
        }
        node->render(nullptr); // grows the buffers once
    }
    // Members are destroyed after this body, so the driver reference held here outlasts the
    // manager that was built on it.
    ~Scene() { manager->drop(); }

    boost::intrusive_ptr<video::CNullDriver> driver;
    scene::CSceneManager* manager = nullptr;
    scene::CCameraSceneNode* camera = nullptr;
    CFpsParticleSystemSceneNode* node = nullptr;
};

/// The same particles as flat arrays and the same arithmetic without the node.
struct PlainParticles
{
    // Copies the particles' starting state, so it must be built before the node is stepped. The
    // block takes 300 * 4 * 24 = 28,800 bytes.
    explicit PlainParticles(Scene& scene) : vertices(Count * 4 * 24)
    {
        for (int i = 0; i < Count; ++i)
        {
            const SFpsParticle& p = scene.node->getParticles()[static_cast<u32>(i)];
            position.push_back(p.position);
            last.push_back(p.lastPosition);
            velocity.push_back(p.velocity);
            colour.push_back(p.color.color);
        }
        const float* V = scene.camera->getViewMatrix().M;
        // The camera's right and up axes lie in the first two columns of the view matrix, hence
        // the stride of 4. They are read once, so the camera must stay still afterwards.
        right = vector3df(V[0], V[4], V[8]);
        up = vector3df(V[1], V[5], V[9]);
    }
    void step(float dt)
    {
        // The box starts as the single point at the origin, so it contains the origin wherever the
        // particles are.
        core::aabbox3d<float> box(0, 0, 0, 0, 0, 0);
        for (int i = 0; i < Count; ++i)
            last[i] = position[i];
        for (int i = 0; i < Count; ++i)
        {
            position[i] += velocity[i] * dt;
            box.addInternalPoint(position[i]);
        }
        benchmark::DoNotOptimize(box);
        for (int n = 0; n < Count; ++n)
        {
            // Fills the block from the last particle to the first: quad 0 holds particle 299.
            const int i = Count - 1 - n;
            const vector3df R = right * 1.0f;
            const vector3df U = up * 1.5f;
            const vector3df corners[4] = {position[i] - R - U, position[i] - R + U, position[i] + R + U,
                                          position[i] + R - U};
            for (int k = 0; k < 4; ++k)
            {
                // Vertices are 24 bytes apart, so corner 2 of quad 1 starts at (4 + 2) * 24 = 144.
                // Position takes bytes 0 to 11 and colour 12 to 15; the remaining 8 are not
                // written.
                unsigned char* v = vertices.data() + (4 * n + k) * 24;
                const float xyz[3] = {corners[k].X, corners[k].Y, corners[k].Z};
                std::memcpy(v, xyz, sizeof(xyz));
                std::memcpy(v + 12, &colour[i], 4);
            }
        }
        // Acts as a compiler barrier, against dropping vertex writes that no later code reads.
        benchmark::ClobberMemory();
    }
    std::vector<vector3df> position, last, velocity;
    std::vector<std::uint32_t> colour;
    std::vector<unsigned char> vertices;
    vector3df right, up;
};

void BM_GameParticleStepAndFill(benchmark::State& state)
{
    Scene scene;
    PlainParticles plain(scene);
    u32 now = 1000;
    float plainTime = 0;
    // Captures the clock by reference, so time keeps moving forward from the timed loop into the
    // ratio runs and each call simulates a new step of 16.
    auto measured = [&]()
    {
        now += 16;
        scene.node->doParticleSystem(now);
        scene.node->render(nullptr);
    };
    auto baseline = [&]()
    {
        plainTime += 16;
        plain.step(16.0f);
    };
    for (auto _ : state)
        measured();
    bench::setBaselineRatio(state, "ratio_to_plain_loop", measured, baseline);
}
BENCHMARK(BM_GameParticleStepAndFill);

} // namespace
