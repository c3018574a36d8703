#include "game/combat/CNavMesh.h"

#include <cmath>
#include <cstdint>

using vitrel::core::line3d;
using vitrel::core::vector3d;

namespace
{

using Vec = vector3d<float>;
using Line = line3d<float>;

/// One piece of the string pulling: a span of lines to pull between two points, or a bend point
/// to append once the span before it is done.
struct SPullTask
{
    Vec start;
    Vec end;
    unsigned first = 0;
    unsigned last = 0;
    bool bend = false;
};

} // namespace

bool CNavMesh::GetPathRestrictions(short from, short to, std::vector<Line>& lines) const
{
    if (from < 0 || to < 0 || from >= triangleCount || to >= triangleCount)
        return false;
    std::vector<bool> visited(static_cast<std::size_t>(triangleCount), false);
    visited[from] = true;
    int current = from;
    while (current != to)
    {
        const int edge = GetNextEdge(current, to);
        if (edge == kUnreachable)
            return false;
        const Vec& q0 = Corner(current, 0);
        const Vec& q1 = Corner(current, 1);
        const Vec& q2 = Corner(current, 2);
        if (edge == 0)
            lines.emplace_back(q1, q2);
        else if (edge == 1)
            lines.emplace_back(q0, q2);
        else
            lines.emplace_back(q0, q1);
        // A table that leads across a border edge is broken: the walk ends there.
        const int next = GetNeighbour(current, edge);
        if (next < 0 || visited[next])
            return false;
        visited[next] = true;
        current = next;
    }
    return true;
}

void CNavMesh::ConstructPath(const Vec& start, const Vec& end, const std::vector<Line>& lines, unsigned first,
                             unsigned last, std::vector<Vec>& out) const
{
    if (last > lines.size())
        last = static_cast<unsigned>(lines.size());
    // Each span splits at its bend into the span before, the bend and the span after; a stack of
    // its own (last in, first out) keeps that order without recursing once per bend, which a
    // corridor of thousands of edges could otherwise make too deep for the thread's stack.
    std::vector<SPullTask> tasks;
    tasks.push_back({start, end, first, last, false});
    while (!tasks.empty())
    {
        const SPullTask task = tasks.back();
        tasks.pop_back();
        if (task.bend)
        {
            out.push_back(task.start);
            continue;
        }
        if (task.first >= task.last)
            continue;

        Vec n = up.crossProduct(task.end - task.start);
        n.normalize();
        const float offset = n.dotProduct(task.start);
        const auto side = [&n, offset](const Vec& x) { return n.dotProduct(x) - offset; };

        float bestWeight = 0.0f;
        bool found = false;
        unsigned bestLine = 0;
        Vec bend;
        for (unsigned i = task.first; i < task.last; ++i)
        {
            const Vec& a = lines[i].start;
            const Vec& b = lines[i].end;
            const float across = n.dotProduct(a - b);
            Vec candidate;
            float weight = 0.0f;
            if (across == 0.0f)
            {
                candidate = (a + b) * 0.5f;
                weight = std::fabs(side(candidate));
            }
            else
            {
                const float t = -side(a) / across;
                const Vec x = a + (a - b) * t;
                const float o = (x - a).getLengthSQ();
                const float r = (x - b).getLengthSQ();
                const float l = (a - b).getLengthSQ();
                if (o > r && o > l)
                {
                    candidate = b;
                    weight = std::fabs(side(b));
                }
                else if (o < r && r > l)
                {
                    candidate = a;
                    weight = std::fabs(side(a));
                }
                else
                    continue;
            }
            if (weight > bestWeight)
            {
                bestWeight = weight;
                bestLine = i;
                bend = candidate;
                found = true;
            }
        }

        if (found)
        {
            tasks.push_back({bend, task.end, bestLine + 1, task.last, false});
            tasks.push_back({bend, bend, 0, 0, true});
            tasks.push_back({task.start, bend, task.first, bestLine, false});
            continue;
        }
        // The straight segment passes through every line: keep to the surface where it crosses.
        for (unsigned i = task.first; i < task.last; ++i)
        {
            const Vec& a = lines[i].start;
            const Vec& b = lines[i].end;
            const float across = n.dotProduct(a - b);
            if (across == 0.0f)
                continue;
            const float t = -side(a) / across;
            out.push_back(a + (a - b) * t);
        }
    }
}

bool CNavMesh::GetMovePath(const Vec& from, const Vec& to, std::vector<Vec>& out, bool closestEnd) const
{
    Vec startPoint = from;
    Vec endPoint = to;
    const std::int16_t s = GetCell(from, startPoint, true);
    const std::int16_t e = GetCell(to, endPoint, closestEnd);
    if (s < 0 || e < 0)
        return false;
    std::vector<Line> lines;
    if (!GetPathRestrictions(s, e, lines))
        return false;
    out.push_back(startPoint);
    ConstructPath(startPoint, endPoint, lines, 0, static_cast<unsigned>(lines.size()), out);
    out.push_back(endPoint);
    return true;
}
