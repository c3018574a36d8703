/*
 * Sorts boxed elements into a tree by the centre of their box and answers farthest and k-nearest
 * queries over those centres. Insertion goes down exactly Depth levels, halving the bounds along
 * x, y and z in turn and making missing nodes on the way. Removal and the nearest search repeat
 * insertion's comparison with the node's split, so all three must send a tie to the same side, the
 * right. Distances are squared throughout and only compared with each other.
 */
#pragma once

#include "engine/core/aabbox3d.h"

#include <boost/pool/object_pool.hpp>

#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

namespace vitrel
{
namespace core
{

/// An element of spatial clustering: an id and its box. Two elements are equal when their ids are.
using SKdElement = std::pair<std::uint32_t, aabbox3d<float>>;

// The extents of a box play no part in the tree: a small and a large box around one centre reach
// the same node and have distance 0.
inline vector3d<float> centreOf(const aabbox3d<float>& box)
{
    return (box.MinEdge + box.MaxEdge) * 0.5f;
}
inline float axisOf(const vector3d<float>& v, int axis)
{
    return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z;
}
// Squared distance between the centres: (0, 0, 0) and (3, 4, 0) give 25, not 5.
inline float distanceKdTree(const SKdElement& a, const SKdElement& b)
{
    return centreOf(a.second).getDistanceFromSQ(centreOf(b.second));
}
inline float distanceKdTree(const SKdElement& a, const aabbox3d<float>& box)
{
    return centreOf(a.second).getDistanceFromSQ(centreOf(box));
}
inline float distanceKdTree(const SKdElement& a, float value, int axis)
{
    const float d = axisOf(centreOf(a.second), axis) - value;
    return d * d;
}
inline bool lessThanPlane(const SKdElement& a, float value, int axis)
{
    return axisOf(centreOf(a.second), axis) < value;
}

/// A kd-tree of boxed elements of a fixed depth over fixed bounds: elements live in the nodes at
/// the full depth. Nodes come from a pool and are freed together with the tree.
template <class E>
class CKdTree
{
public:
    struct SKdNode
    {
        std::vector<E> Elements;
        float Split = 0.0f;
        SKdNode* Left = nullptr;
        SKdNode* Right = nullptr;
        std::int8_t Axis = 0;
    };
    // Ordering by distance alone puts the farthest candidate on top of a std::priority_queue,
    // which is the one to give up first. Element points into a node's vector, so it holds only
    // while the tree is unchanged.
    struct SKdDistance
    {
        float Distance;
        const E* Element;
        bool operator<(const SKdDistance& other) const { return Distance < other.Distance; }
    };

    CKdTree(std::uint32_t depth, const aabbox3d<float>& bounds) : Nodes(32), Depth(depth), Bounds(bounds)
    {
        Root.Axis = 0;
        Root.Split = axisOf(centreOf(bounds), 0);
    }
    // Root's child pointers lead into this tree's pool, so a member-wise copy would refer to nodes
    // that another tree frees.
    CKdTree(const CKdTree&) = delete;
    CKdTree& operator=(const CKdTree&) = delete;

    void addElement(const E& element)
    {
        addElemInternal(element, &Root, Depth, Bounds);
        ++Count;
    }
    /// Removes every element with the id of `element`.
    void removeElement(const E& element) { Count -= removeElemInternal(element, &Root); }

    /// The element whose centre is farthest from the centre of the bounds; the first such in
    /// depth-first order, left before right. False when the tree is empty.
    bool findFarthest(E& out) const
    {
        // Lower than every squared distance, so an element exactly at the centre of the bounds is
        // still found.
        float best = -1.0f;
        const E* found = nullptr;
        findFarthestElemInternal(&Root, best, found);
        if (found)
            out = *found;
        return found != nullptr;
    }

    /// The `k` elements nearest to `query`, from the farthest to the nearest.
    void findKNearest(std::uint32_t k, const E& query, std::vector<E>& out) const
    {
        std::priority_queue<SKdDistance> queue;
        // Free places left in the queue. With fewer than k elements in the tree all of them are
        // returned, and k = 0 gives an empty result.
        std::uint32_t slots = k;
        float bound = 0.0f;
        findKNearestElemsInternal(slots, query, queue, &Root, bound);
        out.clear();
        while (!queue.empty())
        {
            out.push_back(*queue.top().Element);
            queue.pop();
        }
    }

    std::uint32_t getElementCount() const { return Count; }
    std::uint32_t getDepth() const { return Depth; }

private:
    SKdNode* newNode(int axis, const aabbox3d<float>& box)
    {
        SKdNode* node = Nodes.construct();
        node->Axis = static_cast<std::int8_t>(axis);
        node->Split = axisOf(centreOf(box), axis);
        return node;
    }

    // The box is a copy, narrowed at each level so that a new node splits the middle of its own
    // region. With bounds 0 to 8 on x the root splits at 4; a centre at x = 5 goes right into 4 to
    // 8, and three levels further down x is split again at 6.
    void addElemInternal(const E& element, SKdNode* node, std::uint32_t depth, aabbox3d<float> box)
    {
        const vector3d<float> m = centreOf(element.second);
        while (depth > 0)
        {
            const int axis = node->Axis;
            const int next = (axis + 1) % 3;
            if (node->Split > axisOf(m, axis))
            {
                setAxis(box.MaxEdge, axis, node->Split);
                if (!node->Left)
                    node->Left = newNode(next, box);
                node = node->Left;
            }
            else
            {
                setAxis(box.MinEdge, axis, node->Split);
                if (!node->Right)
                    node->Right = newNode(next, box);
                node = node->Right;
            }
            --depth;
        }
        node->Elements.push_back(element);
    }

    // Walks by the element's centre and searches only the node where the walk ends. The box passed
    // in must therefore have the centre it was added with; the id alone does not lead there.
    std::uint32_t removeElemInternal(const E& element, SKdNode* node)
    {
        const vector3d<float> m = centreOf(element.second);
        for (;;)
        {
            SKdNode* next = node->Split > axisOf(m, node->Axis) ? node->Left : node->Right;
            if (!next)
                break;
            node = next;
        }
        std::uint32_t removed = 0;
        for (std::size_t i = 0; i < node->Elements.size();)
        {
            if (node->Elements[i].first == element.first)
            {
                // The next element moves into slot i, so the index stays where it is.
                node->Elements.erase(node->Elements.begin() + static_cast<std::ptrdiff_t>(i));
                ++removed;
            }
            else
            {
                ++i;
            }
        }
        return removed;
    }

    void findFarthestElemInternal(const SKdNode* node, float& best, const E*& found) const
    {
        if (!node)
            return;
        for (const E& e : node->Elements)
        {
            const float d = distanceKdTree(e, Bounds);
            if (d > best)
            {
                best = d;
                found = &e;
            }
        }
        findFarthestElemInternal(node->Left, best, found);
        findFarthestElemInternal(node->Right, best, found);
    }

    // The slots, queue and bound are shared by the whole recursion, so what the near side finds
    // limits the search of the far side.
    void findKNearestElemsInternal(std::uint32_t& slots, const E& query,
                                   std::priority_queue<SKdDistance>& queue, const SKdNode* node,
                                   float& bound) const
    {
        if (!node)
            return;
        if (!node->Left && !node->Right)
        {
            for (const E& e : node->Elements)
            {
                const float d = distanceKdTree(query, e);
                if (slots > 0)
                {
                    queue.push({d, &e});
                    if (d > bound)
                        bound = d;
                    --slots;
                }
                else if (!queue.empty() && d < queue.top().Distance)
                {
                    queue.pop();
                    queue.push({d, &e});
                    // The new top may be the element just added or the former second farthest, so
                    // the bound is read again.
                    bound = queue.top().Distance;
                }
            }
            return;
        }
        const float m = axisOf(centreOf(query.second), node->Axis);
        const SKdNode* nearChild = node->Split > m ? node->Left : node->Right;
        const SKdNode* farChild = node->Split > m ? node->Right : node->Left;
        findKNearestElemsInternal(slots, query, queue, nearChild, bound);
        const float plane = (m - node->Split) * (m - node->Split);
        // While places are free everything must be visited. After that the far side matters only
        // if the plane is nearer than the worst candidate: a query at 5 and a split at 4 give 1,
        // so a bound of 0.5 skips it.
        if (slots > 0 || plane < bound)
            findKNearestElemsInternal(slots, query, queue, farChild, bound);
    }

    static void setAxis(vector3d<float>& v, int axis, float value)
    {
        (axis == 0 ? v.X : axis == 1 ? v.Y : v.Z) = value;
    }

    SKdNode Root;
    boost::object_pool<SKdNode> Nodes;
    std::uint32_t Depth;
    aabbox3d<float> Bounds;
    std::uint32_t Count = 0;
};

} // namespace core
} // namespace vitrel
