#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/line3d.h"
#include "engine/core/triangle3d.h"
#include "engine/core/vector3d.h"

#include <cstdint>
#include <vector>

/// One node of the loose octree: a region of size S around a centre m, split into eight octants
/// whose regions (3S/4 each) overlap over the core box m ± S/4. Octant i lies on the positive side
/// in X when bit 0 of i is clear, in Y when bit 1 is clear and in Z when bit 2 is clear; bit i of
/// an octant mask stands for octant i. A triangle that fits one octant goes down into that child;
/// one that straddles the core box stays here with the mask of every octant it may touch.
class CTriLooseOctTreeNode
{
public:
    /// Octants on the positive side of each axis (the complements are the negative sides).
    static constexpr std::uint8_t FLAGS_X_POZ = 0x55;
    static constexpr std::uint8_t FLAGS_Y_POZ = 0x33;
    static constexpr std::uint8_t FLAGS_Z_POZ = 0x0F;

    /// A triangle kept at a node: its index in the tree's list and the octants it may touch.
    struct SEntry
    {
        int index;
        std::uint8_t mask;
    };

    /// A node over `region` allowed `depth` further levels below it (none below 1).
    CTriLooseOctTreeNode(const vitrel::core::aabbox3d<float>& region, int depth);
    /// Deletes the children, octant 7 first down to 0.
    ~CTriLooseOctTreeNode();

    CTriLooseOctTreeNode(const CTriLooseOctTreeNode&) = delete;
    CTriLooseOctTreeNode& operator=(const CTriLooseOctTreeNode&) = delete;

    /// Keeps triangle `index` (with bounding box `box`) here or hands it down to the one octant
    /// it fits.
    void AddTriangle(const vitrel::core::triangle3d<float>& triangle,
                     const vitrel::core::aabbox3d<float>& box, int index);
    /// Hands the triangle to child `octant`, made on demand; a node without depth left keeps it
    /// itself with that octant's single bit.
    void AddTriToChild(unsigned char octant, const vitrel::core::triangle3d<float>& triangle,
                       const vitrel::core::aabbox3d<float>& box, int index);

    /// The octants a box of that extent must go to: one bit when it fits one octant.
    std::uint8_t GetBoxInsertFlags(const vitrel::core::aabbox3d<float>& box) const;
    /// The octants a query box may touch.
    std::uint8_t GetBoxIntersFlags(const vitrel::core::aabbox3d<float>& box) const;
    /// The octants a segment may cross; empty for a segment that does not move.
    std::uint8_t GetLineIntersFlags(const vitrel::core::line3d<float>& line) const;

    /// Appends candidate indices for the box: children (octant 7 down to 0), then own entries.
    void GetIntersTriangles(const vitrel::core::aabbox3d<float>& box, std::vector<int>& out) const;
    /// Appends candidate indices for the segment, in the same order.
    void GetIntersTriangles(const vitrel::core::line3d<float>& line, std::vector<int>& out) const;

    int GetDepth() const { return m_depth; }
    const vitrel::core::aabbox3d<float>& GetCoreBox() const { return m_coreBox; }
    const vitrel::core::vector3d<float>& GetChildSize() const { return m_childSize; }
    /// Child `octant`, or null when none was made.
    const CTriLooseOctTreeNode* GetChild(int octant) const { return m_children[octant]; }
    const std::vector<SEntry>& GetEntries() const { return m_triangles; }

private:
    /// Appends the indices of the children in `mask` (7 down to 0) and of own entries sharing a
    /// bit with `mask`.
    template <class Query>
    void collect(const Query& query, std::uint8_t mask, std::vector<int>& out) const;

    int m_depth;
    vitrel::core::aabbox3d<float> m_coreBox;
    vitrel::core::vector3d<float> m_childSize;
    CTriLooseOctTreeNode* m_children[8] = {};
    std::vector<SEntry> m_triangles;
};

/// A loose octree of the world triangles of one static collision mesh. It keeps triangle indices
/// only (positions in the list given to `SetTriangles`) and answers box and segment selections
/// conservatively: a candidate list may hold triangles that miss the query, never lacks one that
/// touches it within the tree's region. Cells stop splitting at about 32 units.
class CTriLooseOctTree
{
public:
    CTriLooseOctTree() = default;
    ~CTriLooseOctTree();

    CTriLooseOctTree(const CTriLooseOctTree&) = delete;
    CTriLooseOctTree& operator=(const CTriLooseOctTree&) = delete;

    /// Rebuilds the tree over `triangles` (a cube from the bounds' minimum corner). Triangles with
    /// a non-finite coordinate are left out and never selected.
    void SetTriangles(const std::vector<vitrel::core::triangle3d<float>>& triangles);

    /// Appends the indices of candidate triangles for the box.
    void GetIntersTriangles(const vitrel::core::aabbox3d<float>& box, std::vector<int>& out) const;
    /// Appends the indices of candidate triangles for the segment.
    void GetIntersTriangles(const vitrel::core::line3d<float>& line, std::vector<int>& out) const;

    /// The root, or null before `SetTriangles`.
    const CTriLooseOctTreeNode* GetRoot() const { return m_root; }

private:
    CTriLooseOctTreeNode* m_root = nullptr;
};
