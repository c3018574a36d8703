// Collision queries on a generated town of about 50,000 triangles (25 × 25 cells of floors,
// buildings, ramps and steps) in one static mesh, whose loose octree picks the candidates, beside
// the same town as a moving mesh, which hands every triangle to the same exact tests: a one-frame
// ellipsoid move with sliding and gravity, and a 2,000-unit nearest-hit segment.

#include "bench/BaselineRatio.h"
#include "engine/io/CMemoryStream.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CCollisionManager.h"
#include "game/objects/IBulletTimeServices.h"
#include "tools/lvc/CollisionRecords.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// A 33 ms frame for gravity, never in bullet time.
class FrameStep : public IBulletTimeServices
{
public:
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return 33; }
    bool IsActive() override { return false; }
    void Activate(bool) override {}
    void Deactivate() override {}
    void Reset() override {}
    float GetTimeFactor() override { return 1.0f; }
    float GetSlowMotionFactor() override { return 0.5f; }
    void SetSlowMotionFactor(float) override {}
    void Prepare(bool) override {}
    int Update(int realMs) override { return realMs; }
    void Destroy() override {}
    void SaveSave(CMemoryStream&) override {}
    bool SaveLoad(CMemoryStream&) override { return true; }
};

/// A collision world holding the town as one mesh, static (octree) or not (every triangle).
struct World
{
    explicit World(bool isStatic)
    {
        lvc::CollisionMesh town = lvc::TestTownMesh(25);
        town.isStatic = isStatic;
        const auto bytes = lvc::CollisionRecordBytes(town).Data();
        CMemoryStream stream(bytes.data(), static_cast<unsigned int>(bytes.size()), false);
        mesh = std::make_unique<CCollisionComponent>(nullptr);
        mesh->Load(&stream);
        mesh->SetCollisionEnabledFlag(true);
        manager.AddCollisionObject(0, mesh.get());
    }
    ~World() { manager.RemoveCollisionObject(0, mesh.get()); }

    /// One frame of a walker between a building and the steps of a middle cell.
    void Slide()
    {
        vector3df position;
        vector3df normal(0, 0, 1);
        bool falling = false;
        manager.CollideEllipsoidWithWorld(vector3df(798, 808, 0), vector3df(803, 818, 0),
                                          vector3df(12, 12, 36), position, normal, falling, true, true,
                                          false);
        benchmark::DoNotOptimize(position);
    }

    /// A shot from `start` to `end`.
    void Shoot(const vector3df& start, const vector3df& end)
    {
        vector3df hit;
        vitrel::core::triangle3d<float> triangle;
        ECollisionTypes type = ECT_NotSet;
        const bool any = manager.CollideRayWithWorld(start, end, hit, triangle, type, true, true);
        benchmark::DoNotOptimize(any);
        benchmark::DoNotOptimize(hit);
    }

    CCollisionManager manager;
    std::unique_ptr<CCollisionComponent> mesh;
};

void BM_TownEllipsoidSlide(benchmark::State& state)
{
    FrameStep step;
    IBulletTimeServices::Set(&step);
    World octree(true);
    World everything(false);
    for (auto _ : state)
        octree.Slide();
    bench::setBaselineRatio(
        state, "ratio_to_every_triangle", [&] { octree.Slide(); }, [&] { everything.Slide(); });
    IBulletTimeServices::Set(nullptr);
}
BENCHMARK(BM_TownEllipsoidSlide);

/// Shots of 2,000 units: along a street at head height, sinking to meet the road 1,500 units
/// on; and diagonally across the blocks into the first building.
const vector3df kShots[2][2] = {{vector3df(0, 800, 20), vector3df(2000, 800, -6.6666667f)},
                                {vector3df(30, 33, 20), vector3df(1630, 1233, 20)}};

void BM_TownNearestHitSegment(benchmark::State& state)
{
    const vector3df& start = kShots[state.range(0)][0];
    const vector3df& end = kShots[state.range(0)][1];
    World octree(true);
    World everything(false);
    for (auto _ : state)
        octree.Shoot(start, end);
    bench::setBaselineRatio(
        state, "ratio_to_every_triangle", [&] { octree.Shoot(start, end); },
        [&] { everything.Shoot(start, end); });
    std::vector<int> candidates;
    octree.mesh->SelectColTris(vitrel::core::line3d<float>(start, end), candidates, true);
    state.counters["candidate_share"] =
        static_cast<double>(candidates.size()) / static_cast<double>(octree.mesh->GetWorldTriangles().size());
}
BENCHMARK(BM_TownNearestHitSegment)->Arg(0)->Arg(1);

} // namespace
