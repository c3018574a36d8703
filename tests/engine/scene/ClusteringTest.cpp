#include "engine/scene/CBatchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace vitrel
{
namespace
{

using core::aabbox3d;
using core::SKdElement;
using core::vector3d;
using video::SClusters;

/// Element i: a unit box centred at (x(i), 0, 0).
std::vector<SKdElement> line(std::uint32_t count)
{
    std::vector<SKdElement> out;
    for (std::uint32_t i = 0; i < count; ++i)
        out.emplace_back(i, aabbox3d<float>(i - 0.5f, -0.5f, -0.5f, i + 0.5f, 0.5f, 0.5f));
    return out;
}

SKdElement at(std::uint32_t id, float x, float y, float z)
{
    return SKdElement(id, aabbox3d<float>(x - 1, y - 1, z - 1, x + 1, y + 1, z + 1));
}

TEST(Clustering, KdTreeClustersGrowAroundTheFarthestSeeds)
{
    const struct
    {
        std::uint32_t Elements;
        std::uint32_t ClusterSize;
        std::vector<std::uint32_t> First;
        std::vector<std::uint32_t> Second;
        std::size_t Clusters;
        std::size_t LastSize;
    } cases[] = {
        // 100 / 9 = 11: depth 4, three neighbours a seed. Seeds 0 and 99 tie for the farthest from
        // 49.5; the first in visiting order (the left subtree) wins; neighbours come farthest first.
        {100, 9, {0, 3, 2, 1}, {99, 96, 97, 98}, 25, 4},
        {102, 9, {0, 3, 2, 1}, {101, 98, 99, 100}, 26, 2},
        // A cluster size above the element count: one leaf.
        {5, 9, {0, 3, 2, 1}, {4}, 2, 1},
        // No neighbours: one element a cluster.
        {4, 2, {0}, {3}, 4, 1},
    };
    for (const auto& c : cases)
    {
        const std::vector<SKdElement> elements = line(c.Elements);
        const aabbox3d<float> bounds(-0.5f, -0.5f, -0.5f, c.Elements - 0.5f, 0.5f, 0.5f);
        SClusters clusters;
        video::kdTreeClustering(clusters, elements, c.ClusterSize, bounds);
        ASSERT_EQ(clusters.size(), c.Clusters) << c.Elements;
        EXPECT_EQ(clusters[0], c.First) << c.Elements;
        EXPECT_EQ(clusters[1], c.Second) << c.Elements;
        EXPECT_EQ(clusters.rbegin()->second.size(), c.LastSize) << c.Elements;
        std::set<std::uint32_t> all;
        for (const auto& cluster : clusters)
            all.insert(cluster.second.begin(), cluster.second.end());
        EXPECT_EQ(all.size(), c.Elements);
    }
}

TEST(Clustering, KdTreeDepthAndRemovalBySharedId)
{
    core::CKdTree<SKdElement> tree(4, aabbox3d<float>(0, 0, 0, 16, 16, 16));
    tree.addElement(at(7, 2, 2, 2));
    tree.addElement(at(7, 2, 2, 2));
    tree.addElement(at(8, 12, 2, 2));
    EXPECT_EQ(tree.getElementCount(), 3u);
    tree.removeElement(at(7, 2, 2, 2));
    EXPECT_EQ(tree.getElementCount(), 1u);
    SKdElement left;
    ASSERT_TRUE(tree.findFarthest(left));
    EXPECT_EQ(left.first, 8u);
    std::vector<SKdElement> found;
    tree.findKNearest(3, at(0, 0, 0, 0), found);
    ASSERT_EQ(found.size(), 1u);
}

TEST(Clustering, GridCellsTruncateTowardZero)
{
    const struct
    {
        vector3d<float> Cell;
        std::vector<SKdElement> Elements;
        std::vector<std::vector<std::uint32_t>> Expected; // by ascending key
        std::vector<std::uint32_t> Keys;
    } cases[] = {
        // (5,5,5) and (−5,−5,−5) are both in cell (0,0,0), text "000"; (15,5,5) is "100".
        {{10, 10, 10},
         {at(0, 5, 5, 5), at(1, -5, -5, -5), at(2, 15, 5, 5)},
         {{2}, {0, 1}},
         {4216573410u, 4216577137u}},
        // (15, −25, 5): cells 1, −2, 0 give the text "1-20".
        {{10, 10, 10}, {at(0, 15, -25, 5)}, {{0}}, {1252833941u}},
        // A zero Y size puts every element in cell 0 on Y.
        {{10, 0, 10}, {at(0, 5, 123, 5), at(1, 5, -999, 5)}, {{0, 1}}, {4216577137u}},
        // Single-precision quotients: 1.0f / 0.1f rounds to 10.0f and 1.05f / 0.1f is 10.499999,
        // so both centres are in cell 10 on X, text "1000".
        {{0.1f, 10, 10}, {at(0, 1.0f, 5, 5), at(1, 1.05f, 5, 5)}, {{0, 1}}, {1252796419u}},
    };
    for (const auto& c : cases)
    {
        SClusters clusters;
        video::spatialGridClustering(clusters, c.Elements, c.Cell);
        ASSERT_EQ(clusters.size(), c.Expected.size());
        std::size_t i = 0;
        for (const auto& cluster : clusters)
        {
            EXPECT_EQ(cluster.first, c.Keys[i]);
            EXPECT_EQ(cluster.second, c.Expected[i]);
            ++i;
        }
    }
}

TEST(Clustering, DistributeMeansFillsQuartersInOrder)
{
    std::srand(7);
    std::vector<vector3d<float>> means;
    std::uint32_t remaining = 3;
    video::distributeMeans(2, aabbox3d<float>(0, 0, 0, 8, 8, 8), means, 0, remaining);
    ASSERT_EQ(means.size(), 3u);
    EXPECT_EQ(remaining, 0u);
    const struct
    {
        float MinX, MaxX, MinY, MaxY;
    } quarters[] = {{0, 4, 0, 4}, {0, 4, 4, 8}, {4, 8, 0, 4}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(means[i].X, quarters[i].MinX);
        EXPECT_LE(means[i].X, quarters[i].MaxX);
        EXPECT_GE(means[i].Y, quarters[i].MinY);
        EXPECT_LE(means[i].Y, quarters[i].MaxY);
        EXPECT_GE(means[i].Z, 0.0f);
        EXPECT_LE(means[i].Z, 8.0f);
    }
}

TEST(Clustering, KMeansSeparatesGroupsAndCopesWithFewElements)
{
    std::srand(11);
    // Four tight groups in the four XY quarters: a cluster count of 3 uses four means.
    std::vector<SKdElement> elements;
    const float corners[4][2] = {{10, 10}, {10, 90}, {90, 10}, {90, 90}};
    for (std::uint32_t g = 0; g < 4; ++g)
        for (std::uint32_t i = 0; i < 5; ++i)
            elements.push_back(at(g * 5 + i, corners[g][0] + i * 0.1f, corners[g][1], 50));
    SClusters clusters;
    video::kMeansClustering(clusters, elements, 3, aabbox3d<float>(0, 0, 0, 100, 100, 100));
    ASSERT_EQ(clusters.size(), 4u);
    for (const auto& cluster : clusters)
    {
        EXPECT_LT(cluster.first, 4u);
        ASSERT_EQ(cluster.second.size(), 5u);
        for (std::uint32_t index : cluster.second)
            EXPECT_EQ(index / 5, cluster.second[0] / 5);
    }

    // More clusters than elements, and empty clusters: every element still lands once.
    SClusters few;
    video::kMeansClustering(few, {at(0, 1, 1, 1), at(1, 2, 2, 2), at(2, 90, 90, 90)}, 8,
                            aabbox3d<float>(0, 0, 0, 100, 100, 100));
    std::size_t total = 0;
    for (const auto& cluster : few)
    {
        EXPECT_LT(cluster.first, 8u);
        total += cluster.second.size();
    }
    EXPECT_EQ(total, 3u);
}

// Each of the five rounds ends with a reseed, the last one included. With one cluster every
// round's reseed adds one mean (members / target = 1): with the initial seed, 6 points of three
// draws each, 18 draws of the platform generator in all.
TEST(Clustering, KMeansReseedsAfterEveryRound)
{
    std::srand(5);
    SClusters clusters;
    video::kMeansClustering(clusters, line(4), 1, aabbox3d<float>(-1, -1, -1, 4, 1, 1));
    const int next = std::rand();
    std::srand(5);
    for (int i = 0; i < 18; ++i)
        std::rand();
    EXPECT_EQ(next, std::rand());
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0], (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

} // namespace
} // namespace vitrel
