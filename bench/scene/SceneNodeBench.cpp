// The animation pass over a large tree whose root moves every frame, so that every node recomputes
// its absolute transformation, beside the same number of matrix products over a flat array.

#include "engine/core/matrix4.h"
#include "engine/core/quaternion.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/ISceneNodeAnimator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

using vitrel::core::CMatrix4;
using vitrel::core::quaternion;
using vector3df = vitrel::core::vector3d<float>;

constexpr int NodeCount = 10000;
// The counts have to divide evenly: 10,000 less the root and 99 branches leaves 9,900, exactly 100
// for each branch. With a remainder the tree would hold fewer nodes than the flat array and the
// two times would no longer compare.
constexpr int Branches = 99; // the root, 99 branches, 99 × 100 leaves

class BenchNode : public vitrel::scene::ISceneNode
{
public:
    BenchNode(const vector3df& position, const quaternion& rotation) : ISceneNode(-1, position, rotation) {}
    void render(void*) override {}
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_box; }

    vitrel::core::aabbox3d<float> m_box;
};

class MoveAnimator : public vitrel::scene::ISceneNodeAnimator
{
public:
    void animateNode(vitrel::scene::ISceneNode* node, unsigned int timeMs) override
    {
        // The mask keeps x between 0 and 255, and 256 wraps to 0. Successive times always give
        // different positions, so the root really moves on every frame and the nodes beneath it
        // cannot keep their old transformations.
        node->setPosition(vector3df(static_cast<float>(timeMs & 255), 0, 0));
    }
    // The animator has no state, so a new one is as good as a copy. The caller receives the
    // reference that new created.
    ISceneNodeAnimator* createClone() override { return new MoveAnimator(); }
};

struct Placement
{
    vector3df position;
    quaternion rotation;
};

/// The placements of every node but the root, the same sequence for both benchmarks.
std::vector<Placement> MakePlacements()
{
    // The seed is fixed, so both benchmarks draw identical placements. The root has none, which is
    // why node i uses entry i - 1 in the flat version.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<Placement> placements(NodeCount - 1);
    for (Placement& p : placements)
    {
        p.position = vector3df(value(random) * 10, value(random) * 10, value(random) * 10);
        p.rotation = quaternion(value(random), value(random), value(random), value(random)).normalize();
    }
    return placements;
}

void BM_AnimateTreeUnderMovingRoot(benchmark::State& state)
{
    const std::vector<Placement> placements = MakePlacements();
    auto* root = new BenchNode(vector3df(0, 0, 0), quaternion());
    auto* mover = new MoveAnimator();
    root->addAnimator(mover);
    mover->drop();
    std::size_t next = 0;
    std::vector<BenchNode*> branches;
    // All branches are created before the first leaf, so placements are used up level by level:
    // entries 0 to 98 for the branches, then 100 in a row for each branch's leaves. The parent
    // formula of the flat benchmark relies on this order.
    for (int b = 0; b < Branches; ++b)
    {
        auto* branch = new BenchNode(placements[next].position, placements[next].rotation);
        ++next;
        root->addChild(branch);
        branch->drop();
        branches.push_back(branch);
    }
    for (BenchNode* branch : branches)
    {
        for (int leaf = 0; leaf < (NodeCount - 1 - Branches) / Branches; ++leaf)
        {
            auto* node = new BenchNode(placements[next].position, placements[next].rotation);
            ++next;
            branch->addChild(node);
            node->drop();
        }
    }
    unsigned int time = 0;
    for (auto _ : state)
    {
        // The time starts at 1, so even the first frame moves the root away from x = 0.
        root->onAnimate(++time);
        benchmark::DoNotOptimize(root);
    }
    benchmark::DoNotOptimize(branches.back()->getAbsoluteTransformation().M[12]);
    state.SetItemsProcessed(state.iterations() * NodeCount);
    // Every other node gave up its creator's reference when it was attached, so dropping the root
    // releases the whole tree, and the pointers in branches must not be used after this.
    root->drop();
}
BENCHMARK(BM_AnimateTreeUnderMovingRoot);

void BM_FlatArrayMatrixProducts(benchmark::State& state)
{
    const std::vector<Placement> placements = MakePlacements();
    // The same relative matrices, each multiplied by its parent's absolute one in tree order.
    std::vector<CMatrix4<float>> relative(NodeCount);
    std::vector<int> parent(NodeCount, 0);
    relative[0].makeIdentity();
    for (int i = 1; i < NodeCount; ++i)
    {
        // The rotation is transposed before the translation is set; the other way round, the
        // transpose would move the translation out of its place in the matrix.
        relative[i] = placements[i - 1].rotation.getMatrix().getTransposed();
        relative[i].setTranslation(placements[i - 1].position);
        // Nodes 1 to 99 hang from the root. After them, 100 to 199 have parent 1, 200 to 299 have
        // parent 2, and 9,999 gives 1 + 9,899 / 100 = 99.
        parent[i] = i <= Branches ? 0 : 1 + (i - 1 - Branches) / ((NodeCount - 1 - Branches) / Branches);
    }
    std::vector<CMatrix4<float>> absolute(NodeCount);
    unsigned int time = 0;
    for (auto _ : state)
    {
        // The root follows the same path as under MoveAnimator, so both versions multiply the same
        // kind of values.
        relative[0].setTranslation(vector3df(static_cast<float>(++time & 255), 0, 0));
        absolute[0] = relative[0];
        // A parent's index is always lower than its child's, so one pass in ascending order finds
        // each parent's absolute matrix already renewed for this frame.
        for (int i = 1; i < NodeCount; ++i)
            absolute[i] = absolute[parent[i]] * relative[i];
        benchmark::DoNotOptimize(absolute.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
}
BENCHMARK(BM_FlatArrayMatrixProducts);

} // namespace
