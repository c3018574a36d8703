// 1,000 nodes moved by one scene-node animator (timeline, streamed block, hinted key searches and
// the position track) beside the same key frames evaluated in a flat loop onto the same nodes.
#include "../BaselineRatio.h"

#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSceneNodeAnimator.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "tools/TempFolder.h"
#include "tools/vdae/VdaeAnimations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace vitrel;

const int Nodes = 1000;
// With 33 ms between them, the 60 keys span 59 steps, from 0 to 1947 ms.
const int Keys = 60;

/// Key k of node n: time 33 × k ms, position (n + k, 2k, 3k).
float keyValue(int n, int k, int c)
{
    // Node 5 at key 10 gives (15, 20, 30): only X depends on the node, Y and Z are 2 and 3 times
    // the key number.
    return c == 0 ? static_cast<float>(n + k) : static_cast<float>((c + 1) * k);
}

// Writes the key frames to a file, loads them back as a scene with one animator, and keeps the
// same numbers in m_values for flat(). An early return from the constructor leaves m_animator
// null, which is what the benchmark tests.
struct Scene
{
    Scene()
    {
        testsupport::TempPattern folder{"animator-bench-"};
        if (!mkdtemp(folder))
            return;
        m_folder = folder;
        video::installDeviceHooks();
        m_device = createDevice(video::EDT_NULL, {64, 64});
        if (!m_device || !m_device->getFileSystem()->changeWorkingDirectoryTo(folder))
            return;
        m_manager = new collada::CResFileManager(m_device);
        if (!collada::CAnimationStreamingManager::Instance)
            m_streaming.reset(new collada::CAnimationStreamingManager());

        std::vector<testsupport::VdaeNode> nodes(Nodes);
        testsupport::VdaeAnimationLibrary library;
        library.defaultClip = {"", 0, 33 * (Keys - 1)};
        // Every channel keys the same times: the library says so, and the searches share one cache.
        library.sharedKeys = true;
        std::vector<std::int32_t> times(Keys);
        for (int k = 0; k < Keys; ++k)
            times[static_cast<std::size_t>(k)] = 33 * k;
        for (int n = 0; n < Nodes; ++n)
        {
            nodes[static_cast<std::size_t>(n)].id = "N" + std::to_string(n);
            std::vector<float> values;
            for (int k = 0; k < Keys; ++k)
                for (int c = 0; c < 3; ++c)
                    values.push_back(keyValue(n, k, c));
            // Appended node after node, so key k of node n starts at (n * 60 + k) * 3, the index
            // flat() computes: node 2, key 5 is at 375.
            m_values.insert(m_values.end(), values.begin(), values.end());
            testsupport::VdaeAnimation a;
            a.id = "a" + std::to_string(n);
            a.target = nodes[static_cast<std::size_t>(n)].id;
            a.type = 1;
            a.components = 3;
            a.msKeys(times).values(values);
            library.animations.push_back(a);
        }
        testsupport::VdaeWriter w;
        testsupport::writeScene(w, nodes);
        const std::vector<std::uint8_t> bytes =
            testsupport::buildWithStream(w, testsupport::writeAnimations(w, library));
        FILE* f = std::fopen((m_folder + "/bench.vdae").c_str(), "wb");
        if (!f)
            return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        m_root = collada::CColladaDatabase::constructScene(m_device->getVideoDriver(), "bench.vdae", nullptr);
        if (!m_root || m_root->getAnimators().empty())
            return;
        // The cast gives null when the first animator is of another type, and the benchmark then
        // reports the scene as not built.
        m_animator = dynamic_cast<collada::CSceneNodeAnimator*>(m_root->getAnimators().front());
        // Looked up by name in the order of writing, so that index n means the same node here and
        // in m_values.
        for (int n = 0; n < Nodes; ++n)
            m_nodes.push_back(m_root->getSceneNodeFromUID(("N" + std::to_string(n)).c_str()));
        m_times = times;
    }
    // The scene goes first, then the managers, then the device they were made with. Each step is
    // guarded, as the constructor may have stopped anywhere.
    ~Scene()
    {
        if (m_root)
            m_root->drop();
        m_streaming.reset();
        if (m_manager)
            m_manager->drop();
        if (m_device)
            m_device->drop();
        if (!m_folder.empty())
            std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    /// The same key frames, held in one plain table (node by node, key by key), searched and
    /// interpolated in a plain loop.
    void flat(int time)
    {
        // upper_bound finds the first key later than the time, so the one before it starts the
        // interval. The clamp to Keys - 2 keeps k + 1 inside the table. Time 100 gives k = 3 (99
        // ms) and t = 1/33; time 1947 would give 59, is clamped to 58, and t becomes 1.
        const auto it = std::upper_bound(m_times.begin(), m_times.end(), time);
        const int k = std::max(0, std::min(static_cast<int>(it - m_times.begin()) - 1, Keys - 2));
        const float t = static_cast<float>(time - m_times[static_cast<std::size_t>(k)]) /
                        static_cast<float>(m_times[static_cast<std::size_t>(k + 1)] -
                                           m_times[static_cast<std::size_t>(k)]);
        for (int n = 0; n < Nodes; ++n)
        {
            const float* a =
                &m_values[(static_cast<std::size_t>(n) * Keys + static_cast<std::size_t>(k)) * 3];
            // The next key of the same node, three floats further on.
            const float* b = a + 3;
            core::vector3d<float> p;
            p.X = (1.0f - t) * a[0] + t * b[0];
            p.Y = (1.0f - t) * a[1] + t * b[1];
            p.Z = (1.0f - t) * a[2] + t * b[2];
            m_nodes[static_cast<std::size_t>(n)]->setPosition(p);
        }
    }

    std::string m_folder;
    IDevice* m_device = nullptr;
    collada::CResFileManager* m_manager = nullptr;
    std::unique_ptr<collada::CAnimationStreamingManager> m_streaming;
    collada::CRootSceneNode* m_root = nullptr;
    collada::CSceneNodeAnimator* m_animator = nullptr;
    std::vector<scene::ISceneNode*> m_nodes;
    std::vector<std::int32_t> m_times;
    std::vector<float> m_values;
};

void BM_SceneNodeAnimator(benchmark::State& state)
{
    Scene scene;
    if (!scene.m_animator)
    {
        state.SkipWithError("scene not built");
        return;
    }
    // One clock runs through the timed loop and both sides of the ratio, so each call, whichever
    // side makes it, sees a time 16 ms later than the last.
    unsigned int clock = 0;
    for (auto _ : state)
    {
        clock += 16;
        scene.m_animator->animateNode(nullptr, clock);
    }
    bench::setBaselineRatio(
        state, "vs_flat_loop",
        [&]
        {
            clock += 16;
            scene.m_animator->animateNode(nullptr, clock);
        },
        [&]
        {
            clock += 16;
            // flat() has no looping of its own, so the clock is wrapped here. 1914 is 58 × 33: the
            // times stay between 0 and 1913, k reaches at most 57, and the clamp is never needed.
            scene.flat(static_cast<int>(clock % 1914u));
        });
}
BENCHMARK(BM_SceneNodeAnimator)->Unit(benchmark::kMicrosecond);

} // namespace
