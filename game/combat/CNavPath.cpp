/*
 * Plans a walk in two stages and then hands it out point by point. A depth-first search over the
 * zone portals picks the cheapest chain, then the mesh of each zone on that chain is asked for the
 * stretch up to the next portal, all stretches going into the one shared point list. A failed
 * stretch throws the whole list away, so a follower never sees half a walk. Following only moves a
 * cursor over the finished list.
 */
#include "game/combat/CNavPath.h"

#include "game/combat/CNavMesh.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"

#include <algorithm>

using vitrel::core::vector3d;

namespace
{

using Vec = vector3d<float>;

/// The largest float: the cost of no chain.
constexpr float kNoChain = 3.4028235e38f;

/// One level of the portal search: the best chain from `zone` at `from` to `toZone`, never using a
/// portal already on `explored`.
float SearchChain(CZone* zone, const Vec& from, CZone* toZone, const Vec& to,
                  std::vector<CZonePortal*>& explored, std::vector<CZonePortal*>& chain)
{
    chain.clear();
    if (zone == toZone)
        return from.getDistanceFromSQ(to);
    float best = kNoChain;
    std::vector<CZonePortal*> subChain;
    for (CZonePortal* portal : zone->GetPortals())
    {
        if (portal == nullptr || !portal->IsEnabled() || !portal->IsJoined())
            continue;
        CZone* other = portal->GetOtherZone(zone);
        if (other == nullptr || other->GetNavMesh() == nullptr)
            continue;
        if (std::find(explored.begin(), explored.end(), portal) != explored.end())
            continue;
        explored.push_back(portal);
        // Squared legs favour several short hops: legs of 3 and 4 cost 9 + 16 = 25, one leg of 7
        // costs 49. A dead end returns the largest float, and adding a leg cannot bring it below
        // `best`.
        const float total = SearchChain(other, portal->GetCenter(), toZone, to, explored, subChain) +
                            from.getDistanceFromSQ(portal->GetCenter());
        if (total < best)
        {
            best = total;
            chain.assign(1, portal);
            chain.insert(chain.end(), subChain.begin(), subChain.end());
        }
        // Frees the portal for sibling branches; `explored` holds just the chain being tried,
        // which also stops the recursion from circling.
        explored.pop_back();
    }
    return best;
}

} // namespace

void CNavPath::ClearPath()
{
    std::vector<Vec>().swap(points);
    nextIndex = 0;
    currentIndex = 0;
}

void CNavPath::AddPoint(const Vec& point)
{
    points.push_back(point);
}

bool CNavPath::GetNextPoint(Vec& out)
{
    currentIndex = nextIndex;
    ++nextIndex;
    // With three points the calls give points 1 and 2, then false when `nextIndex` reaches 3.
    if (points.empty() || nextIndex >= static_cast<std::int32_t>(points.size()))
        return false;
    out = points[static_cast<std::size_t>(nextIndex)];
    return true;
}

float CNavPath::GetZonesPath(CZone* fromZone, const Vec& from, CZone* toZone, const Vec& to,
                             std::vector<CZonePortal*>& chain)
{
    chain.clear();
    if (fromZone == nullptr || toZone == nullptr)
        return kNoChain;
    std::vector<CZonePortal*> explored;
    return SearchChain(fromZone, from, toZone, to, explored, chain);
}

bool CNavPath::Set(CZone* fromZone, const Vec& from, CZone* toZone, const Vec& to, bool closestEnd)
{
    ClearPath();
    std::vector<CZonePortal*> chain;
    // An empty chain is also the result for a single zone, so only the cost tells failure apart.
    if (GetZonesPath(fromZone, from, toZone, to, chain) == kNoChain)
        return false;
    Vec current = from;
    CZone* zone = fromZone;
    for (CZonePortal* portal : chain)
    {
        const Vec& c3 = portal->GetVertex(2);
        const Vec& c4 = portal->GetVertex(3);
        const Vec target((c3.X + c4.X) * 0.5f, (c3.Y + c4.Y) * 0.5f, (c3.Z + c4.Z) * 0.5f);
        CNavMesh* mesh = zone->GetNavMesh();
        if (mesh == nullptr || !mesh->GetMovePath(current, target, points, true))
        {
            ClearPath();
            return false;
        }
        // Changed only after the leg is planned, because the leg up to the portal lies on the mesh
        // of the zone being left.
        zone = portal->GetOtherZone(zone);
        current = target;
    }
    CNavMesh* mesh = zone->GetNavMesh();
    if (mesh == nullptr || !mesh->GetMovePath(current, to, points, closestEnd))
    {
        ClearPath();
        return false;
    }
    return true;
}
