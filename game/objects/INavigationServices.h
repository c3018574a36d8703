#pragma once

#include "engine/core/vector3d.h"

class CNavPath;
class IZone;

/// What the characters' motion asks of navigation, which lives above it with the AI: a path object
/// to plan and follow, and where a point lies on a zone's walkable mesh. The navigation library
/// installs its implementation at start-up (the object is not owned). A path is opaque here; it is
/// only ever handled through these calls.
class INavigationServices
{
public:
    virtual ~INavigationServices() = default;

    // Paths: a list of points in walking order with a cursor.

    /// A new empty path (cursor at 0), owned by the caller, who gives it back to `DeletePath`.
    virtual CNavPath* CreatePath() = 0;
    virtual void DeletePath(CNavPath* path) = 0;
    /// Drops every point and sets the cursor back to 0.
    virtual void ClearPath(CNavPath* path) = 0;
    virtual void AddPoint(CNavPath* path, const vitrel::core::vector3d<float>& point) = 0;
    /// Advances the cursor and gives the next point; false when the path is exhausted.
    virtual bool GetNextPoint(CNavPath* path, vitrel::core::vector3d<float>& out) = 0;
    /// The number of points and the index the next `GetNextPoint` moves away from (what a
    /// follower reads to tell how many points remain).
    virtual int GetPointCount(const CNavPath* path) const = 0;
    virtual int GetNextIndex(const CNavPath* path) const = 0;
    /// Plans the whole walk from `from` in `fromZone` to `to` in `toZone` into the path (across
    /// zone portals and over each zone's mesh). `closestEnd` false refuses an end off the mesh.
    /// False, with the path left empty, when there is no way.
    virtual bool SetPath(CNavPath* path, IZone* fromZone, const vitrel::core::vector3d<float>& from,
                         IZone* toZone, const vitrel::core::vector3d<float>& to, bool closestEnd) = 0;

    // Point queries on the mesh the zone uses now (its default or alternate one).

    /// Whether the zone has a navigation mesh in use.
    virtual bool HasNavMesh(IZone* zone) const = 0;
    /// The point of the zone's mesh nearest to `point`; false (and `out` unchanged) when the zone
    /// has no mesh or the mesh has no triangles.
    virtual bool GetClosestPointOnMesh(IZone* zone, const vitrel::core::vector3d<float>& point,
                                       vitrel::core::vector3d<float>& out) const = 0;

    static INavigationServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(INavigationServices* services) { s_instance = services; }

private:
    inline static INavigationServices* s_instance = nullptr;
};
