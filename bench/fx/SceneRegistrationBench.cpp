// The game scene manager's registration walk over 10,000 nodes culled against a zone's list of four
// frustums (three that reject most nodes before the camera's own), beside the engine manager's walk
// over the same nodes culled against the camera frustum alone, in the same run
// ("vs_engine_one_frustum", target at most 2).

#include "../BaselineRatio.h"

#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CNullDriver.h"
#include "game/fx/CVeshSceneManager.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

using namespace vitrel;
using vector3df = core::vector3d<float>;

constexpr int NodeCount = 10000;
constexpr int Groups = 100;

class BenchNode : public scene::ISceneNode
{
public:
    explicit BenchNode(const vector3df& position) : ISceneNode(-1, position)
    {
        setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    }
    void render(void*) override {}
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }

    core::aabbox3d<float> m_box;
};

/// Stands for a zone's node: hands its frustum list to the game scene manager when registered.
class ZoneNode : public scene::CEmptySceneNode
{
public:
    explicit ZoneNode(std::vector<scene::SViewFrustum>* frustums) : m_frustums(frustums) {}
    bool onRegisterSceneNode() override
    {
        static_cast<CVeshSceneManager*>(m_sceneManager)->setCurrentFrustumList(m_frustums);
        return true;
    }

private:
    std::vector<scene::SViewFrustum>* m_frustums;
};

/// Nodes in front of and around a camera at the origin looking along +Z.
std::vector<vector3df> MakePositions()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1500.0f, 1500.0f);
    std::vector<vector3df> positions(NodeCount);
    for (vector3df& p : positions)
        p = vector3df(value(random), value(random), value(random) + 1500.0f);
    return positions;
}

/// An active camera at the origin looking at `target`, registered once so its frustum is current.
scene::CCameraSceneNode* AddCamera(scene::CSceneManager* manager, const vector3df& target)
{
    auto* camera = new scene::CCameraSceneNode(-1, vector3df(0, 0, 0), target);
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    camera->updateAbsolutePosition();
    manager->setActiveCamera(camera);
    manager->setupCamera();
    return camera;
}

/// 100 groups of 100 nodes under `parent`.
void AddNodes(scene::ISceneNode* parent, const std::vector<vector3df>& positions)
{
    for (int g = 0; g < Groups; ++g)
    {
        auto* group = new scene::CEmptySceneNode(g);
        parent->addChild(group);
        group->drop();
        for (int i = 0; i < NodeCount / Groups; ++i)
        {
            auto* node = new BenchNode(positions[g * (NodeCount / Groups) + i]);
            group->addChild(node);
            node->drop();
            node->updateAbsolutePosition();
        }
    }
}

void BM_RegisterAgainstFourFrustums(benchmark::State& state)
{
    boost::intrusive_ptr<video::CNullDriver> driver(new video::CNullDriver(static_cast<IDevice*>(nullptr)));
    const std::vector<vector3df> positions = MakePositions();

    // The zone is seen through four portal views: behind, left, right, then straight ahead.
    auto* game = new CVeshSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    std::vector<scene::SViewFrustum> frustums;
    for (const vector3df& target :
         {vector3df(0, 0, -1), vector3df(-1, 0, 0), vector3df(1, 0, 0), vector3df(0, 0, 1)})
        frustums.push_back(*AddCamera(game, target)->getViewFrustum());
    auto* zone = new ZoneNode(&frustums);
    game->getRootSceneNode()->addChild(zone);
    zone->drop();
    AddNodes(zone, positions);

    auto* engine = new scene::CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    AddCamera(engine, vector3df(0, 0, 1));
    AddNodes(engine->getRootSceneNode(), positions);

    auto gameWalk = [&] { game->registerSceneNodes(); };
    auto engineWalk = [&] { engine->registerSceneNodes(); };
    for (auto _ : state)
        gameWalk();
    state.SetItemsProcessed(state.iterations() * NodeCount);
    bench::setBaselineRatio(state, "vs_engine_one_frustum", gameWalk, engineWalk);
    game->setActiveCamera(nullptr);
    engine->setActiveCamera(nullptr);
    game->drop();
    engine->drop();
}
BENCHMARK(BM_RegisterAgainstFourFrustums);

} // namespace
