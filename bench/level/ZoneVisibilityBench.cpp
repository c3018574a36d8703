// A writer-made level of 64 rooms (8 x 8) joined by doorway portals, 16 boxes standing in every
// room, the camera in a corner room looking across the level. Measured: one frame of the game's
// scene manager, whose camera step runs the zones' visibility update and whose registration draws
// only the zones seen through doorways, culled by their portal frustums. Baseline in the same run:
// the same boxes under one group per room, every group shown, culled by the camera's view alone
// ("vs_all_zones_camera_culled", target at most 0.5).

#include "../BaselineRatio.h"

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CNullDriver.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/lvc/RoomLevel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace vitrel;
using vec = core::vector3d<float>;

constexpr int kSide = 8;
constexpr int kBoxesPerSide = 4;

class BoxNode : public scene::ISceneNode
{
public:
    explicit BoxNode(const vec& position) : ISceneNode(-1, position), m_box(-20, -20, -20, 20, 20, 20)
    {
        setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    }
    bool onRegisterSceneNode() override
    {
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, scene::ESNRP_SOLID);
        return true;
    }
    void render(void*) override {}
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }

private:
    core::aabbox3d<float> m_box;
};

/// Fills `parent` with the boxes of room (column, row).
void AddBoxes(scene::ISceneNode* parent, const lvc::RoomGrid& grid, int column, int row)
{
    const float cell = grid.size / kBoxesPerSide;
    for (int i = 0; i < kBoxesPerSide; ++i)
        for (int j = 0; j < kBoxesPerSide; ++j)
        {
            auto* node =
                new BoxNode(vec(column * grid.size + (i + 0.5f) * cell, row * grid.size + (j + 0.5f) * cell,
                                50.0f + 100.0f * ((i + j) % 3)));
            parent->addChild(node);
            node->drop();
            node->updateAbsolutePosition();
        }
}

scene::CCameraSceneNode* AddCamera(scene::CSceneManager* manager)
{
    auto* camera = new scene::CCameraSceneNode(-1, vec(150, 150, 150), vec(8000, 7000, 150));
    camera->setUpVector(vec(0, 0, 1));
    camera->setFarValue(20000.0f);
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    manager->setActiveCamera(camera);
    camera->updateAbsolutePosition();
    return camera;
}

template <class Record>
void Read(Record* record, const testsupport::GolBytes& body)
{
    CMemoryStream stream(body.Data().data(), static_cast<unsigned>(body.Data().size()), false);
    record->Create(&stream);
}

void BM_ZoneVisibilityFrame(benchmark::State& state)
{
    lvc::RoomGrid grid;
    grid.columns = kSide;
    grid.rows = kSide;
    boost::intrusive_ptr<video::CNullDriver> driver(new video::CNullDriver(static_cast<IDevice*>(nullptr)));

    // The zoned scene: zones and doorway portals read from the writer's records.
    auto* zoned = new CVeshSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    auto* zones = new CZonesManager;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
        {
            auto* zone = new CZone;
            Read(zone, lvc::LvcWriter::ZoneBody(lvc::HeadWithId(lvc::RoomZoneId(grid, column, row))));
            zones->AddZone(zone);
            zoned->getRootSceneNode()->addChild(zone->GetSceneNode());
            AddBoxes(zone->GetSceneNode(), grid, column, row);
        }
    int portalId = grid.firstPortalId;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
        {
            const int zone = lvc::RoomZoneId(grid, column, row);
            if (column + 1 < kSide)
            {
                auto* portal = new CZonePortal;
                Read(portal, lvc::LvcWriter::PortalBody(lvc::EastDoorway(grid, column, row, portalId++), zone,
                                                        lvc::RoomZoneId(grid, column + 1, row),
                                                        grid.doorHeight, grid.doorWidth));
                zones->AddPortal(portal);
            }
            if (row + 1 < kSide)
            {
                auto* portal = new CZonePortal;
                Read(portal, lvc::LvcWriter::PortalBody(lvc::NorthDoorway(grid, column, row, portalId++),
                                                        zone, lvc::RoomZoneId(grid, column, row + 1),
                                                        grid.doorWidth, grid.doorHeight));
                zones->AddPortal(portal);
            }
        }
    zones->Init();
    AddCamera(zoned);
    zones->TeleportInZone(zones->FindZone(lvc::RoomZoneId(grid, 0, 0)));

    // The baseline: every room's boxes under a shown group, culled by the camera's view.
    auto* plain = new scene::CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
        {
            auto* group = new scene::CEmptySceneNode(-1);
            plain->getRootSceneNode()->addChild(group);
            group->drop();
            AddBoxes(group, grid, column, row);
        }
    AddCamera(plain);

    auto seen = [&] { zoned->drawAll(); };
    auto all = [&] { plain->drawAll(); };
    for (auto _ : state)
        seen();
    int visible = 0;
    for (const CZone* zone : zones->GetZones())
        visible += zone->IsVisible() ? 1 : 0;
    state.counters["visible_zones"] = visible;
    bench::setBaselineRatio(state, "vs_all_zones_camera_culled", seen, all);
    plain->drop();
    // The zones' nodes go before the scene manager they belong to.
    delete zones;
    zoned->drop();
}
BENCHMARK(BM_ZoneVisibilityFrame);

} // namespace
