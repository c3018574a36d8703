// The collision manager's two triangle queries beside plain loops over the same triangles, timed in
// the same run: the nearest hit of a segment among 20,000 triangles against a ray-triangle test of
// every triangle, and one collide-and-slide call in a 5,000-triangle room against the plane
// distance of every triangle to the swept sphere.

#include "bench/BaselineRatio.h"
#include "engine/core/aabbox3d.h"
#include "engine/core/line3d.h"
#include "engine/core/matrix4.h"
#include "engine/core/triangle3d.h"
#include "engine/scene/CSceneCollisionManager.h"
#include "engine/scene/ITriangleSelector.h"

#include <benchmark/benchmark.h>

#include <boost/intrusive_ptr.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace
{

using vitrel::core::line3d;
using vitrel::core::triangle3d;
using vitrel::scene::CSceneCollisionManager;
using vector3df = vitrel::core::vector3d<float>;

/// A selector over a plain list of world triangles: a box or segment query keeps the triangles whose
/// own bounding box touches the query's, as far as the caller's buffer reaches.
class CTriangleListSelector : public vitrel::scene::ITriangleSelector
{
public:
    // Taking the list by value and moving it lets a freshly built vector pass into the selector
    // without copying its triangles.
    explicit CTriangleListSelector(std::vector<triangle3d<float>> triangles)
        : m_triangles(std::move(triangles))
    {
    }

    // The baselines loop over this same list by reference, so both sides of a ratio work on
    // identical triangles and no copy is timed.
    const std::vector<triangle3d<float>>& triangles() const { return m_triangles; }

    std::int32_t getTriangleCount() const override { return static_cast<std::int32_t>(m_triangles.size()); }

    // This overload applies no filter. Triangles beyond the capacity are dropped without notice,
    // and outCount receives the number written, not the number available, so a caller that gets
    // back exactly its capacity cannot tell whether the list was cut short.
    void getTriangles(triangle3d<float>* out, std::int32_t capacity, std::int32_t& outCount,
                      const vitrel::core::CMatrix4<float>* transform = nullptr) const override
    {
        std::int32_t written = 0;
        for (const triangle3d<float>& t : m_triangles)
            if (written < capacity)
                out[written++] = transformed(t, transform);
        outCount = written;
    }

    // The query box is compared with the stored coordinates; the transform is applied afterwards
    // and only to the triangles copied out. The caller therefore has to give the box in the space
    // of the list. Comparing boxes is conservative: a triangle can be returned although only a
    // corner of its bounding box reaches the query.
    void getTriangles(triangle3d<float>* out, std::int32_t capacity, std::int32_t& outCount,
                      const vitrel::core::aabbox3d<float>& box,
                      const vitrel::core::CMatrix4<float>* transform = nullptr) const override
    {
        std::int32_t written = 0;
        for (const triangle3d<float>& t : m_triangles)
        {
            vitrel::core::aabbox3d<float> bounds(t.pointA);
            bounds.addInternalPoint(t.pointB);
            bounds.addInternalPoint(t.pointC);
            // The capacity is checked first, so once the buffer is full the intersection tests are
            // skipped, although the loop still builds the bounds of the remaining triangles.
            if (written < capacity && bounds.intersectsWithBox(box))
                out[written++] = transformed(t, transform);
        }
        outCount = written;
    }

    // The segment is widened to its bounding box and passed to the box overload. This is tight for
    // a segment nearly parallel to an axis, but a long diagonal one would select much of the
    // volume around it.
    void getTriangles(triangle3d<float>* out, std::int32_t capacity, std::int32_t& outCount,
                      const line3d<float>& line,
                      const vitrel::core::CMatrix4<float>* transform = nullptr) const override
    {
        vitrel::core::aabbox3d<float> box(line.start);
        box.addInternalPoint(line.end);
        getTriangles(out, capacity, outCount, box, transform);
    }

private:
    // The triangle arrives by value, so moving its corners leaves the stored list untouched. A
    // null transform returns the copy as it is.
    static triangle3d<float> transformed(triangle3d<float> t, const vitrel::core::CMatrix4<float>* transform)
    {
        if (transform)
        {
            transform->transformVect(t.pointA);
            transform->transformVect(t.pointB);
            transform->transformVect(t.pointC);
        }
        return t;
    }

    std::vector<triangle3d<float>> m_triangles;
};

/// 20,000 small triangles scattered through a cube of side 1200.
std::vector<triangle3d<float>> scatteredTriangles()
{
    // The fixed seed gives the same triangles on every run of a build, which keeps results
    // comparable between runs.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-600.0f, 600.0f);
    std::uniform_real_distribution<float> corner(-15.0f, 15.0f);
    std::vector<triangle3d<float>> triangles(20000);
    for (triangle3d<float>& t : triangles)
    {
        // Centres lie within 600 of the origin on each axis and corners within 15 of their centre,
        // so a triangle fits in a box of side 30 and may reach out to 615.
        const vector3df centre(place(random), place(random), place(random));
        t.set(centre + vector3df(corner(random), corner(random), corner(random)),
              centre + vector3df(corner(random), corner(random), corner(random)),
              centre + vector3df(corner(random), corner(random), corner(random)));
    }
    return triangles;
}

/// The nearest hit parameter of the segment among all triangles (Möller–Trumbore), or FLT_MAX.
float nearestByPlainLoop(const std::vector<triangle3d<float>>& triangles, const line3d<float>& ray)
{
    // The direction is the whole segment and is not normalised, so a hit parameter is a fraction
    // of its length. For the ray of the benchmark below, 0.25 means the point (-300, 1, 8).
    const vector3df direction = ray.getVector();
    float nearest = FLT_MAX;
    for (const triangle3d<float>& t : triangles)
    {
        const vector3df e1 = t.pointB - t.pointA;
        const vector3df e2 = t.pointC - t.pointA;
        const vector3df p = direction.crossProduct(e2);
        const float det = e1.dotProduct(p);
        // A determinant near zero means that the segment runs parallel to the triangle's plane or
        // that the triangle has no area, and the division below would blow up. Taking the absolute
        // value keeps both orientations, so triangles are hit from either side.
        if (std::fabs(det) < 1e-9f)
            continue;
        const float inverse = 1.0f / det;
        const vector3df s = ray.start - t.pointA;
        const float u = s.dotProduct(p) * inverse;
        if (u < 0.0f || u > 1.0f)
            continue;
        const vector3df q = s.crossProduct(e1);
        const float v = direction.dotProduct(q) * inverse;
        // Testing the sum also covers v above 1, since u is already known not to be negative. With
        // u = 0.7 and v = 0.5 each value is in range, but their sum of 1.2 puts the point beyond
        // the edge opposite A.
        if (v < 0.0f || u + v > 1.0f)
            continue;
        const float along = e2.dotProduct(q) * inverse;
        // The strict comparisons leave out hits exactly at either end of the segment.
        if (along > 0.0f && along < 1.0f && along < nearest)
            nearest = along;
    }
    return nearest;
}

void BM_CollisionPointAmong20000Triangles(benchmark::State& state)
{
    // The false makes the pointer adopt the reference that new already gave the selector. Adding
    // another would leave the count at one when the pointer goes, and the selector would leak.
    boost::intrusive_ptr<CTriangleListSelector> selector(new CTriangleListSelector(scatteredTriangles()),
                                                         false);
    CSceneCollisionManager* collisions = new CSceneCollisionManager(nullptr, nullptr);
    // The segment crosses the whole cube almost along x. Its bounding box measures 1200 by 8 by 4,
    // so the selector's box filter passes on few of the 20,000 triangles.
    const line3d<float> ray(-600.0f, 3.0f, 7.0f, 600.0f, -5.0f, 11.0f);
    vector3df point;
    triangle3d<float> hit;
    auto measured = [&]
    {
        // The query also fills in the point and the triangle, which nothing reads afterwards. The
        // clobber makes the compiler treat memory as observed, so those writes stay part of the
        // measured work.
        benchmark::DoNotOptimize(collisions->getCollisionPoint(ray, selector.get(), point, hit));
        benchmark::ClobberMemory();
    };
    auto baseline = [&] { benchmark::DoNotOptimize(nearestByPlainLoop(selector->triangles(), ray)); };
    for (auto _ : state)
        measured();
    bench::setBaselineRatio(state, "vs_plain_loop", measured, baseline);
    collisions->drop();
}
BENCHMARK(BM_CollisionPointAmong20000Triangles);

/// The six faces of a room of side 1000, each a 20 × 20 grid facing inwards (4,800 triangles), and a
/// 10 × 10 platform (200) in a corner of the floor.
std::vector<triangle3d<float>> room()
{
    std::vector<triangle3d<float>> triangles;
    auto grid =
        [&](const vector3df& origin, const vector3df& u, const vector3df& v, int n, const vector3df& facing)
    {
        // Each cell gives two triangles. A face has 20 × 20 cells of 50 units and so 800
        // triangles, six faces make 4,800, and the platform's 10 × 10 cells of 15 units add 200.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                const vector3df a = origin + u * (float(i) / n) + v * (float(j) / n);
                const vector3df b = a + u * (1.0f / n);
                const vector3df c = b + v * (1.0f / n);
                const vector3df d = a + v * (1.0f / n);
                // The loop variable is a copy because the elements of the braced list are const
                // and two corners may have to be swapped. Floor and ceiling share u and v: for the
                // first floor triangle the cross product is (0, 2500, 0), which agrees with facing
                // up and is kept, while on the ceiling the same product opposes facing down and B
                // and C change places.
                for (triangle3d<float> t : {triangle3d<float>(a, b, c), triangle3d<float>(a, c, d)})
                {
                    // The collision normal (C − A) × (B − A) faces into the room.
                    if ((t.pointC - t.pointA).crossProduct(t.pointB - t.pointA).dotProduct(facing) < 0)
                        std::swap(t.pointB, t.pointC);
                    triangles.push_back(t);
                }
            }
    };
    const float h = 500.0f;
    grid(vector3df(-h, -h, -h), vector3df(1000, 0, 0), vector3df(0, 0, 1000), 20, vector3df(0, 1, 0));
    grid(vector3df(-h, h, -h), vector3df(1000, 0, 0), vector3df(0, 0, 1000), 20, vector3df(0, -1, 0));
    grid(vector3df(-h, -h, -h), vector3df(0, 1000, 0), vector3df(0, 0, 1000), 20, vector3df(1, 0, 0));
    grid(vector3df(h, -h, -h), vector3df(0, 1000, 0), vector3df(0, 0, 1000), 20, vector3df(-1, 0, 0));
    grid(vector3df(-h, -h, -h), vector3df(1000, 0, 0), vector3df(0, 1000, 0), 20, vector3df(0, 0, 1));
    grid(vector3df(-h, -h, h), vector3df(1000, 0, 0), vector3df(0, 1000, 0), 20, vector3df(0, 0, -1));
    // The platform lies at y = -400, 100 above the floor, and covers 300 to 450 in both x and z.
    grid(vector3df(300, -400, 300), vector3df(150, 0, 0), vector3df(0, 0, 150), 10, vector3df(0, 1, 0));
    return triangles;
}

/// Each triangle's plane distance to the sphere's centre at the start and the end of the sweep.
float planeDistancesByPlainLoop(const std::vector<triangle3d<float>>& triangles, const vector3df& from,
                                const vector3df& to)
{
    float closest = FLT_MAX;
    // Planes are treated as endless, so the result is a fixed amount of work per triangle and not
    // a collision answer. For the move below, the floor is 60.03 away at both ends and the wall at
    // x = -500 goes from 60 to 20, so the loop returns about 20.
    for (const triangle3d<float>& t : triangles)
    {
        vector3df normal = (t.pointC - t.pointA).crossProduct(t.pointB - t.pointA);
        normal.normalize();
        const float d = normal.dotProduct(t.pointA);
        closest = std::min(
            closest, std::min(std::fabs(normal.dotProduct(from) - d), std::fabs(normal.dotProduct(to) - d)));
    }
    return closest;
}

void BM_CollideAndSlideIn5000TriangleRoom(benchmark::State& state)
{
    boost::intrusive_ptr<CTriangleListSelector> selector(new CTriangleListSelector(room()), false);
    CSceneCollisionManager* collisions = new CSceneCollisionManager(nullptr, nullptr);
    // Standing on the floor next to a wall, walking into it.
    const vector3df radius(30, 60, 30);
    // With a radius of 60 in y, the body's lowest point is 0.03 above the floor at -500. In x its
    // side is at -470, so the step of -40 would carry it 10 past the wall at -500, and the call
    // has a real collision to resolve. The downward gravity of 1 likewise exceeds the gap to the
    // floor.
    const vector3df position(-440.0f, -500.0f + 60.03f, 0.0f);
    const vector3df velocity(-40, 0, 25);
    const vector3df gravity(0, -1, 0);
    triangle3d<float> hit;
    bool falling = false;
    // The position is constant and the returned one is not fed back, so each iteration solves the
    // same move from the same start.
    auto measured = [&]
    {
        benchmark::DoNotOptimize(collisions->getCollisionResultPosition(
            selector.get(), position, radius, velocity, hit, falling, 0.0005f, gravity));
        benchmark::ClobberMemory();
    };
    auto baseline = [&]
    {
        // The end of the sweep is the position plus the velocity alone; gravity has no part in the
        // baseline.
        benchmark::DoNotOptimize(
            planeDistancesByPlainLoop(selector->triangles(), position, position + velocity));
    };
    for (auto _ : state)
        measured();
    bench::setBaselineRatio(state, "vs_plane_distance_loop", measured, baseline);
    collisions->drop();
}
BENCHMARK(BM_CollideAndSlideIn5000TriangleRoom);

} // namespace
