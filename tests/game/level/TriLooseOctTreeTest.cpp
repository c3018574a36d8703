#include "game/level/CTriLooseOctTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using vitrel::core::aabbox3d;
using vitrel::core::line3d;
using vitrel::core::triangle3d;
using vector3df = vitrel::core::vector3d<float>;
using Node = CTriLooseOctTreeNode;

aabbox3d<float> box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return aabbox3d<float>(vector3df(x0, y0, z0), vector3df(x1, y1, z1));
}

/// A triangle whose bounding box is exactly the given box (one corner at the minimum, one at
/// the maximum).
triangle3d<float> spanning(const aabbox3d<float>& b)
{
    return triangle3d<float>(b.MinEdge, vector3df(b.MaxEdge.X, b.MinEdge.Y, b.MaxEdge.Z), b.MaxEdge);
}

aabbox3d<float> boundsOf(const triangle3d<float>& t)
{
    aabbox3d<float> b(t.pointA);
    b.addInternalPoint(t.pointB);
    b.addInternalPoint(t.pointC);
    return b;
}

// The region [0, 128]³ has its core box at [32, 96]³ and children of size 96.
TEST(TriLooseOctTreeTest, InsertMasksFollowTheCoreBoxWithStrictComparisons)
{
    const Node node(box(0, 0, 0, 128, 128, 128), 2);
    struct Case
    {
        const char* name;
        aabbox3d<float> query;
        std::uint8_t mask;
    };
    const Case cases[] = {
        {"inside the core box on every axis: all positive sides win", box(40, 40, 40, 50, 50, 50), 0x01},
        {"below the core's minimum in X only", box(10, 40, 40, 20, 50, 50), 0x02},
        {"min exactly on the core's minimum is not positive", box(32, 40, 40, 50, 50, 50), 0x02},
        {"below in Y and Z", box(40, 10, 10, 50, 20, 20), 0x40},
        {"straddling the core in X: two octants", box(10, 40, 40, 100, 50, 50), 0x03},
        {"straddling on every axis", box(10, 10, 10, 100, 100, 100), 0xFF},
        {"above the core's maximum counts as positive", box(100, 100, 100, 120, 120, 120), 0x01},
    };
    for (const Case& c : cases)
        EXPECT_EQ(node.GetBoxInsertFlags(c.query), c.mask) << c.name;
}

TEST(TriLooseOctTreeTest, QueryMasksKeepOnlyTheSidesTheBoxCanReach)
{
    const Node node(box(0, 0, 0, 128, 128, 128), 2);
    struct Case
    {
        const char* name;
        aabbox3d<float> query;
        std::uint8_t mask;
    };
    const Case cases[] = {
        {"wholly above the core in X", box(100, 0, 0, 110, 128, 128), 0x55},
        {"wholly below the core in X", box(0, 0, 0, 20, 128, 128), 0xAA},
        {"touching the core's maximum still reaches both sides", box(96, 0, 0, 110, 128, 128), 0xFF},
        {"above in X, below in Y, above in Z", box(100, 0, 100, 110, 20, 110), 0x04},
        {"inside the core", box(40, 40, 40, 50, 50, 50), 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(node.GetBoxIntersFlags(c.query), c.mask) << c.name;
}

TEST(TriLooseOctTreeTest, SegmentMasksSelectTheColumnsAndSlabsTheLineCrosses)
{
    const Node node(box(0, 0, 0, 128, 128, 128), 2);
    struct Case
    {
        const char* name;
        line3d<float> segment;
        std::uint8_t mask;
    };
    const Case cases[] = {
        // X = 20 is only in the negative-X column, Y = 100 only in the positive-Y one: octants 1, 5.
        {"vertical segment", line3d<float>(20, 100, 0, 20, 100, 128), 0x22},
        // Inside the core on X and Y the column is all four; the segment's Z range [0, 20] lies
        // below the core, so only the negative-Z half.
        {"short vertical segment below the core", line3d<float>(50, 50, 0, 50, 50, 20), 0xF0},
        {"a segment that does not move selects nothing", line3d<float>(50, 50, 50, 50, 50, 50), 0x00},
        // Along X at Y = Z = 110 (positive side of both, past the core): octants 0 and 1.
        {"along X above the core in Y and Z", line3d<float>(0, 110, 110, 128, 110, 110), 0x03},
        // Inside the core box, which every octant's region holds, on a line through the core's
        // edge at X = Y = 32 (and X = Y = 96): all eight.
        {"diagonal through the core's edges", line3d<float>(40, 40, 50, 50, 50, 50), 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(node.GetLineIntersFlags(c.segment), c.mask) << c.name;
}

TEST(TriLooseOctTreeTest, TrianglesGoDownToTheOneOctantTheyFitOrStayWithTheirMask)
{
    // A cube of side 128 from its minimum: depth ln(4)/ln(2) = 2.
    std::vector<triangle3d<float>> triangles = {
        spanning(box(40, 40, 40, 50, 50, 50)),    // octant 0 → child 0
        spanning(box(10, 40, 40, 100, 50, 50)),   // straddles X: stays, mask 0x03
        spanning(box(10, 10, 10, 100, 100, 100)), // straddles all: stays, 0xFF
        spanning(box(0, 0, 0, 128, 128, 128)),    // the bounds themselves
    };
    CTriLooseOctTree tree;
    tree.SetTriangles(triangles);
    const Node* root = tree.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetDepth(), 2);
    EXPECT_EQ(root->GetCoreBox(), box(32, 32, 32, 96, 96, 96));
    // Inserted from the last index down: own entries in descending index.
    ASSERT_EQ(root->GetEntries().size(), 3u);
    EXPECT_EQ(root->GetEntries()[0].index, 3);
    EXPECT_EQ(root->GetEntries()[0].mask, 0xFF);
    EXPECT_EQ(root->GetEntries()[1].index, 2);
    EXPECT_EQ(root->GetEntries()[1].mask, 0xFF);
    EXPECT_EQ(root->GetEntries()[2].index, 1);
    EXPECT_EQ(root->GetEntries()[2].mask, 0x03);
    // Child 0 covers [32, 128]³ (core min to core min + 96); its own core is [56, 104]³, which the
    // triangle [40, 50]³ lies below on every axis: it goes on to the child's octant 7.
    const Node* child = root->GetChild(0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetDepth(), 1);
    EXPECT_EQ(child->GetCoreBox(), box(56, 56, 56, 104, 104, 104));
    for (int octant = 1; octant < 8; ++octant)
        EXPECT_EQ(root->GetChild(octant), nullptr) << octant;
    const Node* grandChild = child->GetChild(7);
    ASSERT_NE(grandChild, nullptr);
    // Octant 7 of [32, 128]³: core max − 72 to the core max, [32, 104]³.
    EXPECT_EQ(grandChild->GetCoreBox(), box(50, 50, 50, 86, 86, 86));
    EXPECT_EQ(grandChild->GetDepth(), 0);
}

TEST(TriLooseOctTreeTest, ARootWithoutDepthKeepsEveryTriangleWithOneBitForThoseThatFit)
{
    // Side 40: ln(40/32)/ln 2 = 0.32, truncated to 0. Core box [10, 30]³.
    const std::vector<triangle3d<float>> triangles = {
        spanning(box(0, 0, 0, 40, 40, 40)), spanning(box(12, 12, 12, 14, 14, 14)), // fits octant 0
        spanning(box(1, 12, 1, 2, 14, 2)), // fits octant 5 (negative X and Z)
    };
    CTriLooseOctTree tree;
    tree.SetTriangles(triangles);
    const Node* root = tree.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetDepth(), 0);
    for (int octant = 0; octant < 8; ++octant)
        EXPECT_EQ(root->GetChild(octant), nullptr);
    ASSERT_EQ(root->GetEntries().size(), 3u);
    EXPECT_EQ(root->GetEntries()[0].index, 2);
    EXPECT_EQ(root->GetEntries()[0].mask, 0x20);
    EXPECT_EQ(root->GetEntries()[1].index, 1);
    EXPECT_EQ(root->GetEntries()[1].mask, 0x01);
    EXPECT_EQ(root->GetEntries()[2].index, 0);
    EXPECT_EQ(root->GetEntries()[2].mask, 0xFF);

    // A box in the negative-X, negative-Z corner selects the straddler and triangle 2 only.
    std::vector<int> out;
    tree.GetIntersTriangles(box(0, 0, 0, 5, 40, 5), out);
    EXPECT_EQ(out, (std::vector<int>{2, 0}));
}

TEST(TriLooseOctTreeTest, QueriesListChildrenFromOctantSevenDownThenOwnEntries)
{
    // Side 128 from the origin; one triangle per octant (indices 0…7 in octants 0…7), then a
    // straddler (8) that stays in the root.
    std::vector<triangle3d<float>> triangles;
    for (int octant = 0; octant < 8; ++octant)
    {
        const float x = (octant & 1) ? 10.0f : 100.0f;
        const float y = (octant & 2) ? 10.0f : 100.0f;
        const float z = (octant & 4) ? 10.0f : 100.0f;
        triangles.push_back(spanning(box(x, y, z, x + 2, y + 2, z + 2)));
    }
    triangles.push_back(spanning(box(10, 10, 10, 100, 100, 100)));
    triangles.push_back(spanning(box(0, 0, 0, 128, 128, 128)));
    CTriLooseOctTree tree;
    tree.SetTriangles(triangles);

    std::vector<int> out = {42};
    tree.GetIntersTriangles(box(0, 0, 0, 128, 128, 128), out);
    EXPECT_EQ(out, (std::vector<int>{42, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8}));

    // Wholly above the core in X: positive-X children (6, 4, 2, 0) and the root's entries.
    out.clear();
    tree.GetIntersTriangles(box(97, 0, 0, 128, 128, 128), out);
    EXPECT_EQ(out, (std::vector<int>{6, 4, 2, 0, 9, 8}));

    // The vertical segment at X = Y = 11 crosses the negative-X, negative-Y column: 7 and 3.
    out.clear();
    tree.GetIntersTriangles(line3d<float>(11, 11, 0, 11, 11, 128), out);
    EXPECT_EQ(out, (std::vector<int>{7, 3, 9, 8}));
}

TEST(TriLooseOctTreeTest, ASegmentOnALineThroughCoreEdgesFindsTheTriangleItCrosses)
{
    // Side 128 from the origin, depth 2. The wall in the plane X = 46 lies above the root's core
    // minimum (32) on every axis, so it goes down into child 0 and on into that child's octant 7.
    const triangle3d<float> wall(vector3df(46, 40, 40), vector3df(46, 40, 60), vector3df(46, 60, 50));
    const std::vector<triangle3d<float>> triangles = {spanning(box(0, 0, 0, 128, 128, 128)), wall};
    CTriLooseOctTree tree;
    tree.SetTriangles(triangles);
    ASSERT_NE(tree.GetRoot()->GetChild(0), nullptr);

    // The segment crosses the wall at (46, 46, 50); its line runs through (32, 32, 50) on the
    // root's core edge and through the core edges of the nodes below.
    std::vector<int> out;
    tree.GetIntersTriangles(line3d<float>(40, 40, 50, 50, 50, 50), out);
    EXPECT_EQ(out, (std::vector<int>{1, 0}));
}

TEST(TriLooseOctTreeTest, EmptyAndUnusableListsSelectNothing)
{
    CTriLooseOctTree tree;
    std::vector<int> out;
    tree.GetIntersTriangles(box(-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f), out);
    EXPECT_TRUE(out.empty());

    tree.SetTriangles({});
    tree.GetIntersTriangles(box(-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f), out);
    tree.GetIntersTriangles(line3d<float>(-100, -100, -100, 100, 100, 100), out);
    EXPECT_TRUE(out.empty());

    // A triangle with a NaN corner is left out; the others keep their indices and the tree its
    // defined depth.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<triangle3d<float>> triangles = {
        spanning(box(0, 0, 0, 10, 10, 10)),
        triangle3d<float>(vector3df(nan, 0, 0), vector3df(1, 1, 1), vector3df(2, 2, 2)),
        spanning(box(0, 0, 0, 128, 128, 128)),
    };
    tree.SetTriangles(triangles);
    ASSERT_NE(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetRoot()->GetDepth(), 2);
    tree.GetIntersTriangles(box(-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f), out);
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<int>{0, 2}));
}

/// Whether the closed boxes overlap.
bool overlaps(const aabbox3d<float>& a, const aabbox3d<float>& b)
{
    return a.MinEdge.X <= b.MaxEdge.X && b.MinEdge.X <= a.MaxEdge.X && a.MinEdge.Y <= b.MaxEdge.Y &&
           b.MinEdge.Y <= a.MaxEdge.Y && a.MinEdge.Z <= b.MaxEdge.Z && b.MinEdge.Z <= a.MaxEdge.Z;
}

/// Whether the segment crosses the triangle (Möller–Trumbore, in double precision).
bool segmentHits(const line3d<float>& s, const triangle3d<float>& t)
{
    auto d3 = [](const vector3df& v) { return std::array<double, 3>{v.X, v.Y, v.Z}; };
    auto sub = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    };
    auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b)
    {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                     a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b)
    { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const auto o = d3(s.start);
    const auto dir = sub(d3(s.end), o);
    const auto e1 = sub(d3(t.pointB), d3(t.pointA));
    const auto e2 = sub(d3(t.pointC), d3(t.pointA));
    const auto p = cross(dir, e2);
    const double det = dot(e1, p);
    if (std::abs(det) < 1e-12)
        return false;
    const auto tv = sub(o, d3(t.pointA));
    const double u = dot(tv, p) / det;
    if (u < 0.0 || u > 1.0)
        return false;
    const auto q = cross(tv, e1);
    const double v = dot(dir, q) / det;
    if (v < 0.0 || u + v > 1.0)
        return false;
    const double along = dot(e2, q) / det;
    return along >= 0.0 && along <= 1.0;
}

TEST(TriLooseOctTreeTest, NoTriangleAnExactTestFindsIsMissingFromTheCandidates)
{
    std::mt19937 random(7203);
    std::uniform_real_distribution<float> place(0.0f, 600.0f);
    std::uniform_real_distribution<float> size(-30.0f, 30.0f);
    std::uniform_real_distribution<float> span(0.0f, 150.0f);
    auto near = [&](const vector3df& p) { return p + vector3df(size(random), size(random), size(random)); };

    for (int round = 0; round < 4; ++round)
    {
        std::vector<triangle3d<float>> triangles;
        for (int i = 0; i < 400; ++i)
        {
            const vector3df a(place(random), place(random), place(random));
            triangles.emplace_back(a, near(a), near(a));
        }
        CTriLooseOctTree tree;
        tree.SetTriangles(triangles);

        for (int q = 0; q < 150; ++q)
        {
            const vector3df corner(place(random) - 50.0f, place(random) - 50.0f, place(random) - 50.0f);
            const aabbox3d<float> query(corner, corner + vector3df(span(random), span(random), span(random)));
            std::vector<int> out;
            tree.GetIntersTriangles(query, out);
            for (std::size_t i = 0; i < triangles.size(); ++i)
                if (overlaps(boundsOf(triangles[i]), query))
                {
                    ASSERT_NE(std::find(out.begin(), out.end(), static_cast<int>(i)), out.end())
                        << "box query " << q << " of round " << round << " lacks triangle " << i;
                }

            const line3d<float> segment(vector3df(place(random), place(random), place(random)),
                                        vector3df(place(random), place(random), place(random)));
            out.clear();
            tree.GetIntersTriangles(segment, out);
            for (std::size_t i = 0; i < triangles.size(); ++i)
                if (segmentHits(segment, triangles[i]))
                {
                    ASSERT_NE(std::find(out.begin(), out.end(), static_cast<int>(i)), out.end())
                        << "segment query " << q << " of round " << round << " lacks triangle " << i;
                }
        }
    }
}

} // namespace
