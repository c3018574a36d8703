// The scene manager's per-frame work on 10,000 nodes, each beside a baseline measured in the same
// run: the registration walk with frustum culling beside the same box and plane tests over a flat
// array of boxes ("vs_flat_array", target at most 3), and the heap sort of the solid list beside
// std::sort with the same order ("vs_std_sort", target at most 2).

#include "../BaselineRatio.h"

#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/core/heapsort.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShaderManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using vector3df = core::vector3d<float>;

// The node count has to be a multiple of the group count. The tree is built from 100 groups of
// NodeCount / Groups nodes, and a remainder would be left out of it while the item count still
// included it.
constexpr int NodeCount = 10000;
constexpr int Groups = 100;

// A node that costs next to nothing itself: rendering is empty and the box is a plain member
// returned by reference, so the timings show the manager's work. Frustum-box culling is switched
// on in the constructor because the walk is compared with that same test.
class BenchNode : public scene::ISceneNode
{
public:
    explicit BenchNode(const vector3df& position) : ISceneNode(-1, position)
    {
        setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    }
    void render(void*) override {}
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    int getRenderVertexCount(void*) const override { return 12; }

    core::aabbox3d<float> m_box;
};

// Both benchmarks get the same positions from the fixed seed. x and y spread 1500 to either side,
// while z is shifted to run from 0 to 3000, in front of a camera that sits at the origin and looks
// along +z.
std::vector<vector3df> MakePositions()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1500.0f, 1500.0f);
    std::vector<vector3df> positions(NodeCount);
    for (vector3df& p : positions)
        p = vector3df(value(random), value(random), value(random) + 1500.0f);
    return positions;
}

/// The type-2 test: the frustum's box, then the six planes.
bool Culled(const scene::SViewFrustum& frustum, const core::aabbox3d<float>& box)
{
    // The single box test comes first, so boxes far from the view are rejected without going
    // through the planes. One plane with the box wholly outside is enough to cull it; a box that
    // straddles planes is kept.
    if (frustum.missesBoundingBox(box))
        return true;
    for (int plane = 0; plane < scene::SViewFrustum::VF_PLANE_COUNT; ++plane)
        if (frustum.isOutside(box, plane))
            return true;
    return false;
}

void BM_RegisterWithCulling(benchmark::State& state)
{
    boost::intrusive_ptr<video::CNullDriver> driver(new video::CNullDriver(static_cast<IDevice*>(nullptr)));
    auto* manager = new scene::CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    auto* camera = new scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    manager->setActiveCamera(camera);
    // The flat loop reads the camera's frustum without ever drawing a frame, so the camera has to
    // be set up before either side is measured.
    manager->setupCamera();
    const std::vector<vector3df> positions = MakePositions();
    std::vector<core::aabbox3d<float>> boxes;
    boxes.reserve(NodeCount);
    for (int g = 0; g < Groups; ++g)
    {
        auto* group = new scene::CEmptySceneNode(g);
        manager->getRootSceneNode()->addChild(group);
        group->drop();
        for (int i = 0; i < NodeCount / Groups; ++i)
        {
            // Positions are handed out in tree order: node 7 of group 3 takes entry 307.
            auto* node = new BenchNode(positions[g * (NodeCount / Groups) + i]);
            group->addChild(node);
            node->drop();
            // Boxes are copied in the same order as the nodes are attached, so the flat loop tests
            // the same boxes in the same sequence without touching the tree.
            boxes.push_back(node->getTransformedBoundingBox());
        }
    }
    const scene::SViewFrustum& frustum = *camera->getViewFrustum();

    auto walk = [&] { manager->registerSceneNodes(); };
    auto flat = [&]
    {
        int culled = 0;
        for (const core::aabbox3d<float>& box : boxes)
            culled += Culled(frustum, box) ? 1 : 0;
        // Handing over the count keeps the compiler from removing a loop whose result nothing else
        // uses.
        benchmark::DoNotOptimize(culled);
    };
    for (auto _ : state)
        walk();
    state.SetItemsProcessed(state.iterations() * NodeCount);
    bench::setBaselineRatio(state, "vs_flat_array", walk, flat);
    manager->drop();
}
BENCHMARK(BM_RegisterWithCulling);

void BM_HeapSortSolidList(benchmark::State& state)
{
    boost::intrusive_ptr<video::CNullDriver> driver(new video::CNullDriver(static_cast<IDevice*>(nullptr)));
    auto* shaders = static_cast<video::CNullShaderManager*>(driver->getShaderManager());
    std::vector<boost::intrusive_ptr<video::CMaterial>> materials;
    // Each material gets a shader and a renderer of its own, so the entries sorted below differ in
    // more than their nodes.
    for (int m = 0; m < 16; ++m)
    {
        auto shader = shaders->createShader(("shader" + std::to_string(m)).c_str());
        auto renderer = video::CMaterialRenderer::allocate(
            driver.get(), static_cast<std::uint16_t>(m), "effect",
            {{"main", {{video::detail::renderpass::SRenderState(), shader}}}});
        materials.push_back(video::CMaterial::allocate(renderer, "material", 0));
    }
    const std::vector<vector3df> positions = MakePositions();
    std::vector<BenchNode*> nodes;
    std::vector<scene::CSceneManager::SSolidNodeEntry> entries;
    std::mt19937 random(3);
    for (int i = 0; i < NodeCount; ++i)
    {
        // These nodes are not attached to any tree, so the reference from new is the one that
        // keeps each alive until the loop at the end drops it.
        auto* node = new BenchNode(positions[i]);
        nodes.push_back(node);
        // The value 16 stands for an entry without a material, so about one in 17, some 590 of the
        // 10,000, exercises the comparison with a null material. The last argument takes only
        // three values, which produces many ties.
        const int material = static_cast<int>(random() % 17);
        entries.emplace_back(node, vector3df(0, 0, 0), material == 16 ? nullptr : materials[material],
                             nullptr, nullptr, static_cast<int>(random() % 3));
    }
    std::vector<scene::CSceneManager::SSolidNodeEntry> work;
    // Each run starts from a fresh copy of the unsorted entries; otherwise every run after the
    // first would sort a list already in order. The copy is timed on both sides, which draws the
    // ratio slightly towards 1. The vector keeps its capacity between runs, so later copies need
    // no new allocation.
    auto heap = [&]
    {
        work = entries;
        core::heapsort(work.data(), static_cast<int>(work.size()));
        benchmark::DoNotOptimize(work.data());
    };
    auto standard = [&]
    {
        work = entries;
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    };
    for (auto _ : state)
        heap();
    state.SetItemsProcessed(state.iterations() * NodeCount);
    bench::setBaselineRatio(state, "vs_std_sort", heap, standard);
    // The entries were built from these nodes, so both lists are emptied before the nodes are
    // dropped and no entry outlives its node.
    work.clear();
    entries.clear();
    for (BenchNode* node : nodes)
        node->drop();
}
BENCHMARK(BM_HeapSortSolidList);

} // namespace
