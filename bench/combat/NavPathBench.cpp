// Planning a walk across a 5,000-triangle floor with the mesh's routing table and string pulling,
// beside a plain A* search over the same triangle adjacency between the same two triangles.

#include "bench/BaselineRatio.h"
#include "engine/io/CMemoryStream.h"
#include "game/combat/CNavMesh.h"
#include "tools/navmesh/NavMeshWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace
{

using Vec = vitrel::core::vector3d<float>;

/// 50 × 50 cells of 10 units: 5,000 triangles; the walk runs from one corner to the opposite one.
struct Floor
{
    Floor()
    {
        const navmesh::GolBytes body = navmesh::RecordBody(navmesh::Grid(50, 50, 10.0f));
        CMemoryStream stream(body.Data().data(), static_cast<unsigned int>(body.Size()), false);
        valid = mesh.Create(&stream) && mesh.GetTriangleCount() == 5000;
        std::vector<Vec> vertices;
        mesh.GetVertices(vertices);
        std::vector<unsigned short> indices;
        mesh.GetIndices(indices);
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            centres.push_back((vertices[indices[i]] + vertices[indices[i + 1]] + vertices[indices[i + 2]]) /
                              3.0f);
        cost.resize(centres.size());
        parent.resize(centres.size());
        closed.resize(centres.size());
        Vec out;
        startTriangle = mesh.GetCell(from, out, true);
        endTriangle = mesh.GetCell(to, out, true);
    }

    std::size_t Plan()
    {
        points.clear();
        mesh.GetMovePath(from, to, points, true);
        return points.size();
    }

    /// A* from the start triangle to the end triangle over the neighbours across the edges, with
    /// the distances between triangle centres as costs and the straight distance as heuristic.
    /// Returns the number of triangles on the route found.
    std::size_t AStar()
    {
        std::fill(cost.begin(), cost.end(), 3.4e38f);
        std::fill(closed.begin(), closed.end(), false);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        const Vec& goal = centres[endTriangle];
        cost[startTriangle] = 0.0f;
        parent[startTriangle] = -1;
        open.push({centres[startTriangle].getDistanceFrom(goal), startTriangle});
        while (!open.empty())
        {
            const int at = open.top().second;
            open.pop();
            if (closed[at])
                continue;
            if (at == endTriangle)
                break;
            closed[at] = true;
            for (int k = 0; k < 3; ++k)
            {
                const int next = mesh.GetNeighbour(at, k);
                if (next < 0 || closed[next])
                    continue;
                const float g = cost[at] + centres[at].getDistanceFrom(centres[next]);
                if (g < cost[next])
                {
                    cost[next] = g;
                    parent[next] = at;
                    open.push({g + centres[next].getDistanceFrom(goal), next});
                }
            }
        }
        std::size_t length = 0;
        for (int at = endTriangle; at >= 0 && length <= centres.size(); at = parent[at])
            ++length;
        return length;
    }

    CNavMesh mesh;
    bool valid = false;
    const Vec from{1.0f, 1.0f, 0.0f};
    const Vec to{499.0f, 499.0f, 0.0f};
    int startTriangle = -1;
    int endTriangle = -1;
    std::vector<Vec> points;
    std::vector<Vec> centres;
    std::vector<float> cost;
    std::vector<int> parent;
    std::vector<bool> closed;
};

void BM_MovePathCornerToCorner(benchmark::State& state)
{
    Floor floor;
    if (!floor.valid || floor.startTriangle != 0 || floor.endTriangle != 4999 || floor.Plan() < 2 ||
        floor.AStar() < 2)
    {
        state.SkipWithError("the floor or its corner triangles are not as built");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.Plan());
    bench::setBaselineRatio(
        state, "vs_plain_astar", [&] { benchmark::DoNotOptimize(floor.Plan()); },
        [&] { benchmark::DoNotOptimize(floor.AStar()); });
}
BENCHMARK(BM_MovePathCornerToCorner)->Unit(benchmark::kMicrosecond);

void BM_PlainAStarCornerToCorner(benchmark::State& state)
{
    Floor floor;
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.AStar());
}
BENCHMARK(BM_PlainAStarCornerToCorner)->Unit(benchmark::kMicrosecond);

} // namespace
