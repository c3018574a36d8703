#pragma once

#include "engine/core/vector3d.h"

#include <cstdint>
#include <vector>

class CZone;
class CZonePortal;

/// A planned walk: points in walking order (the first is where the walker stands) and a cursor.
/// Filled by `Set` (planned across zone portals and over each zone's navigation mesh) or by hand
/// with `ClearPath` and `AddPoint`; followed with `GetNextPoint`. Main thread only.
class CNavPath final
{
public:
    /// An empty path with the cursor at 0.
    CNavPath() = default;
    ~CNavPath() = default;

    /// Frees the points and sets both indices to 0.
    void ClearPath();
    void AddPoint(const vitrel::core::vector3d<float>& point);
    /// Moves the cursor one point on (also when nothing is left) and gives the point it reached;
    /// false once the path is exhausted. After `Set` the first call gives the second point.
    virtual bool GetNextPoint(vitrel::core::vector3d<float>& out);

    /// The cheapest chain of open portals from `fromZone` to `toZone` through zones that have a
    /// navigation mesh, by the sum of squared straight lengths from `from` over the portal centres
    /// to `to`; the first of equal chains wins. Same zone: an empty chain and |from − to|². No
    /// chain: the largest float.
    static float GetZonesPath(CZone* fromZone, const vitrel::core::vector3d<float>& from, CZone* toZone,
                              const vitrel::core::vector3d<float>& to, std::vector<CZonePortal*>& chain);
    /// Plans the whole walk into the points: portal by portal through the midpoints of their lower
    /// edges, then to `to` on the last zone's mesh (`closestEnd` false refuses an end off the
    /// mesh). False, with the path empty, when there is no way.
    bool Set(CZone* fromZone, const vitrel::core::vector3d<float>& from, CZone* toZone,
             const vitrel::core::vector3d<float>& to, bool closestEnd);

    /// The planned points; their count and `nextIndex` tell a follower how many remain.
    std::vector<vitrel::core::vector3d<float>> points;
    /// The index of the point the next `GetNextPoint` moves away from; 0 after clearing.
    std::int32_t nextIndex = 0;
    /// The index of the point left by the last `GetNextPoint`.
    std::int32_t currentIndex = 0;
};
