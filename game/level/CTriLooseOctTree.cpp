/*
 * Sorts the triangles of a mesh into overlapping cells so that a box or segment query has to look
 * at few of them. SetTriangles builds the tree: each triangle sinks from the root through
 * AddTriangle and AddTriToChild until no single octant holds it or the depth runs out, and it is
 * stored once, at that node. A query turns into an octant mask at each node, and collect uses that
 * mask both to choose the children to visit and to filter the node's own entries. Insertion and
 * query must agree on the same octant numbering and core box, otherwise triangles are missed.
 */
#include "game/level/CTriLooseOctTree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using vitrel::core::aabbox3d;
using vitrel::core::line3d;
using vitrel::core::triangle3d;
using vitrel::core::vector3d;

namespace
{

bool isFinite(const vector3d<float>& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

float axisOf(const vector3d<float>& v, int axis)
{
    return axis == 0 ? v.X : (axis == 1 ? v.Y : v.Z);
}

/// The positive-side octants of each axis (the complement gives the negative side).
constexpr std::uint8_t kPositive[3] = {CTriLooseOctTreeNode::FLAGS_X_POZ, CTriLooseOctTreeNode::FLAGS_Y_POZ,
                                       CTriLooseOctTreeNode::FLAGS_Z_POZ};

} // namespace

CTriLooseOctTreeNode::CTriLooseOctTreeNode(const aabbox3d<float>& region, int depth) : m_depth(depth)
{
    // For a region from 0 to 64 on an axis, the centre is 32, the core box runs from 16 to 48 and
    // the child size is 48. The positive child then covers 16 to 64 and the negative one 0 to 48,
    // sharing exactly the core.
    const vector3d<float> centre = (region.MinEdge + region.MaxEdge) * 0.5f;
    const vector3d<float> size = region.MaxEdge - region.MinEdge;
    m_coreBox = aabbox3d<float>(centre - size * 0.25f, centre + size * 0.25f);
    m_childSize = size * 0.75f;
}

CTriLooseOctTreeNode::~CTriLooseOctTreeNode()
{
    for (int octant = 7; octant >= 0; --octant)
        delete m_children[octant];
}

std::uint8_t CTriLooseOctTreeNode::GetBoxInsertFlags(const aabbox3d<float>& box) const
{
    // Starts with all octants and lets each axis strike out one half. An axis never removes both
    // halves, so the mask is never empty.
    std::uint8_t mask = 0xFF;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A box that starts above the core's minimum fits the positive half, since the region
        // bounds its other end. With a core of 16 to 48, a box of 20 to 40 fits both halves and
        // goes positive, 10 to 40 goes negative, and 10 to 50 keeps both.
        if (axisOf(m_coreBox.MinEdge, axis) < axisOf(box.MinEdge, axis))
            mask &= kPositive[axis];
        else if (axisOf(box.MaxEdge, axis) < axisOf(m_coreBox.MaxEdge, axis))
            mask &= static_cast<std::uint8_t>(~kPositive[axis]);
    }
    return mask;
}

std::uint8_t CTriLooseOctTreeNode::GetBoxIntersFlags(const aabbox3d<float>& box) const
{
    std::uint8_t mask = 0xFF;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The comparisons use the opposite core edges from GetBoxInsertFlags, because a query must
        // reach every octant it overlaps, not just one that contains it. With a core of 16 to 48,
        // a query of 50 to 60 drops the negative half, while 20 to 40 keeps both.
        if (axisOf(m_coreBox.MaxEdge, axis) < axisOf(box.MinEdge, axis))
            mask &= kPositive[axis];
        else if (axisOf(box.MaxEdge, axis) < axisOf(m_coreBox.MinEdge, axis))
            mask &= static_cast<std::uint8_t>(~kPositive[axis]);
    }
    return mask;
}

// Treats each octant as a corner that is open outwards from the core box. A straight line cannot
// stay inside such a corner at both ends, so if it enters the octant at all it crosses one of the
// octant's three inner faces, and testing those faces is enough.
std::uint8_t CTriLooseOctTreeNode::GetLineIntersFlags(const line3d<float>& line) const
{
    std::uint8_t mask = 0;
    const vector3d<float> dir = line.end - line.start;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float from = axisOf(line.start, axis);
        const float delta = axisOf(line.end, axis) - from;
        // A line parallel to the plane never crosses it, and the division by delta below would be
        // by zero.
        if (axisOf(line.start, axis) == axisOf(line.end, axis))
            continue;
        const int b = (axis + 1) % 3;
        const int c = (axis + 2) % 3;
        // The plane at core min bounds the positive side of the axis, the one at core max the
        // negative side; each adds the octants of that side whose cross-section holds the point.
        // A point on a cross-section's border counts for that side too: a line through an edge
        // of the core box meets the two planes there at once and enters the octant beyond the
        // edge without crossing either plane inside it.
        for (int negative = 0; negative < 2; ++negative)
        {
            const float plane = negative ? axisOf(m_coreBox.MaxEdge, axis) : axisOf(m_coreBox.MinEdge, axis);
            // The crossing belongs to the infinite line and may lie before the start or beyond the
            // end; the box mask at the end of the method removes octants the segment itself cannot
            // reach.
            const vector3d<float> point = line.start + dir * ((plane - from) / delta);
            const bool side[2][2] = {{axisOf(m_coreBox.MinEdge, b) <= axisOf(point, b),
                                      axisOf(point, b) <= axisOf(m_coreBox.MaxEdge, b)},
                                     {axisOf(m_coreBox.MinEdge, c) <= axisOf(point, c),
                                      axisOf(point, c) <= axisOf(m_coreBox.MaxEdge, c)}};
            // A value of 0 in sb or sc stands for the positive side and 1 for the negative, as in
            // the octant bits. For axis 0 with negative = 1, sb = 0 and sc = 1, the index is 1 | 0
            // | 4 = 5.
            for (int sb = 0; sb < 2; ++sb)
                for (int sc = 0; sc < 2; ++sc)
                    if (side[0][sb] && side[1][sc])
                        mask |= static_cast<std::uint8_t>(1u << ((negative << axis) | (sb << b) | (sc << c)));
        }
    }
    aabbox3d<float> box(line.start);
    box.addInternalPoint(line.end);
    return mask & GetBoxIntersFlags(box);
}

void CTriLooseOctTreeNode::AddTriangle(const triangle3d<float>& triangle, const aabbox3d<float>& box,
                                       int index)
{
    const std::uint8_t mask = GetBoxInsertFlags(box);
    for (unsigned char octant = 0; octant < 8; ++octant)
    {
        // Only a mask with a single bit matches. Positive on all three axes leaves 0x55 & 0x33 &
        // 0x0F = 0x01, which is octant 0.
        if (mask == (1u << octant))
        {
            AddTriToChild(octant, triangle, box, index);
            return;
        }
    }
    m_triangles.push_back({index, mask});
}

void CTriLooseOctTreeNode::AddTriToChild(unsigned char octant, const triangle3d<float>& triangle,
                                         const aabbox3d<float>& box, int index)
{
    if (m_depth < 1)
    {
        m_triangles.push_back({index, static_cast<std::uint8_t>(1u << octant)});
        return;
    }
    CTriLooseOctTreeNode*& child = m_children[octant];
    if (child == nullptr)
    {
        // The child's region is the core box stretched to its outer corner. With a core of 16 to
        // 48 and a child size of 48, a clear bit puts the corner at 16 + 48 = 64 and a set bit at
        // 48 - 48 = 0.
        const vector3d<float> corner(
            (octant & 1) ? m_coreBox.MaxEdge.X - m_childSize.X : m_coreBox.MinEdge.X + m_childSize.X,
            (octant & 2) ? m_coreBox.MaxEdge.Y - m_childSize.Y : m_coreBox.MinEdge.Y + m_childSize.Y,
            (octant & 4) ? m_coreBox.MaxEdge.Z - m_childSize.Z : m_coreBox.MinEdge.Z + m_childSize.Z);
        aabbox3d<float> region = m_coreBox;
        region.addInternalPoint(corner);
        // One level less for each generation is what ends the recursion.
        child = new CTriLooseOctTreeNode(region, m_depth - 1);
    }
    child->AddTriangle(triangle, box, index);
}

template <class Query>
void CTriLooseOctTreeNode::collect(const Query& query, std::uint8_t mask, std::vector<int>& out) const
{
    // Each child works out its own mask from the query, since its core box differs. As a triangle
    // is stored at one node only, a query adds its index at most once; out is appended to, not
    // cleared.
    for (int octant = 7; octant >= 0; --octant)
        if (m_children[octant] != nullptr && (mask & (1u << octant)) != 0)
            m_children[octant]->GetIntersTriangles(query, out);
    for (const SEntry& entry : m_triangles)
        if ((entry.mask & mask) != 0)
            out.push_back(entry.index);
}

void CTriLooseOctTreeNode::GetIntersTriangles(const aabbox3d<float>& box, std::vector<int>& out) const
{
    collect(box, GetBoxIntersFlags(box), out);
}

void CTriLooseOctTreeNode::GetIntersTriangles(const line3d<float>& line, std::vector<int>& out) const
{
    collect(line, GetLineIntersFlags(line), out);
}

CTriLooseOctTree::~CTriLooseOctTree()
{
    delete m_root;
}

void CTriLooseOctTree::SetTriangles(const std::vector<triangle3d<float>>& triangles)
{
    // A triangle with a non-finite coordinate cannot be placed (and would make the cube's size
    // undefined): it is left out.
    auto usable = [](const triangle3d<float>& t)
    { return isFinite(t.pointA) && isFinite(t.pointB) && isFinite(t.pointC); };

    // Inverted bounds, so that the first point added sets both corners.
    aabbox3d<float> bounds(vector3d<float>(FLT_MAX, FLT_MAX, FLT_MAX),
                           vector3d<float>(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    for (const triangle3d<float>& t : triangles)
    {
        if (!usable(t))
            continue;
        bounds.addInternalPoint(t.pointA);
        bounds.addInternalPoint(t.pointB);
        bounds.addInternalPoint(t.pointC);
    }
    const vector3d<float> extent = bounds.MaxEdge - bounds.MinEdge;
    const float d = std::max(extent.X, std::max(extent.Y, extent.Z));
    // Stretches the bounds to a cube along the longest side, so that cells keep equal sides at
    // every level.
    bounds.MaxEdge = bounds.MinEdge + vector3d<float>(d, d, d);

    // Cells stop splitting at about 32 units. Without triangles (inverted bounds) or for a single
    // point the logarithm is not finite: the root then gets no depth.
    const float levels = std::log(d / 32.0f) / std::log(2.0f);
    // An extent of 1000 gives log2(31.25), about 4.97, cut to 4 levels. An extent of 16 gives -1,
    // and any depth below 1 keeps all triangles at the root.
    const int depth = std::isfinite(levels) ? static_cast<int>(levels) : 0;

    delete m_root;
    m_root = new CTriLooseOctTreeNode(bounds, depth);
    // Goes from last to first, so entries within a node stand in falling index order. The index is
    // the position in the caller's list, with skipped triangles still counted.
    for (std::size_t i = triangles.size(); i-- > 0;)
    {
        const triangle3d<float>& t = triangles[i];
        if (!usable(t))
            continue;
        aabbox3d<float> box(t.pointA);
        box.addInternalPoint(t.pointB);
        box.addInternalPoint(t.pointC);
        m_root->AddTriangle(t, box, static_cast<int>(i));
    }
}

void CTriLooseOctTree::GetIntersTriangles(const aabbox3d<float>& box, std::vector<int>& out) const
{
    if (m_root)
        m_root->GetIntersTriangles(box, out);
}

void CTriLooseOctTree::GetIntersTriangles(const line3d<float>& line, std::vector<int>& out) const
{
    if (m_root)
        m_root->GetIntersTriangles(line, out);
}
