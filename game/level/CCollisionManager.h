#pragma once

#include "engine/core/triangle3d.h"
#include "engine/core/vector3d.h"

#include <vector>

class IZone;

/// The level's collision world: one collision zone per zone and meta zone, plus collision zone 0
/// for objects without a zone, and the collision triangles the camera sweeps spheres and ellipsoids
/// through. The level owns one for its life. The collision components that fill the zones come
/// later; until then every zone is empty and every zone query finds nothing. Game thread only.
class CCollisionManager
{
public:
    using vector3df = vitrel::core::vector3d<float>;

    /// Makes collision zone 0, the zone of objects without a zone.
    CCollisionManager();
    virtual ~CCollisionManager() = default;

    /// Appends an empty collision zone and returns its index (1 for the first level zone).
    int AddCollisionZone();
    /// How many collision zones exist, zone 0 included.
    int GetCollisionZoneCount() const { return static_cast<int>(m_zones.size()); }
    /// Number of collision components registered in collision zone `index`; 0 for an index out of
    /// range.
    int GetComponentCount(int index) const;

    /// Makes `zone` searched even while it is inactive (null ends that).
    void ForceCheckZone(IZone* zone) { m_forcedZone = zone; }
    IZone* GetForcedZone() const { return m_forcedZone; }

    /// Adds one collision triangle (either side collides).
    void AddTriangle(const vitrel::core::triangle3d<float>& triangle) { m_triangles.push_back(triangle); }
    void Clear() { m_triangles.clear(); }
    const std::vector<vitrel::core::triangle3d<float>>& GetTriangles() const { return m_triangles; }

    /// Sweeps a sphere of `radius` from `from` towards `to` and writes where it first touches a
    /// triangle (`to` when nothing is in the way). Always true.
    bool CollideCameraWithWorld(const vector3df& from, const vector3df& to, float radius,
                                vector3df& out) const;
    /// Moves an ellipsoid of `radii` from `from` towards `to` and writes the reachable position to
    /// `out`; `hit` tells whether something stopped it. `second` and the three flags are taken for
    /// the callers' sake and not used by this form. Always true.
    bool CollideEllipsoidWithWorld(const vector3df& from, const vector3df& to, const vector3df& radii,
                                   vector3df& out, vector3df& second, bool& hit, bool, bool, bool) const;

private:
    /// One collision zone: the collision components standing in it (none yet).
    struct SCollisionZone
    {
        std::vector<void*> components;
    };

    /// The first fraction of the move from `from` by `move` at which a sphere of `radius` touches
    /// one of `triangles` (coordinates already scaled as the caller wants); 1 when none.
    static float firstContact(const std::vector<vitrel::core::triangle3d<float>>& triangles,
                              const vector3df& from, const vector3df& move, float radius);

    std::vector<SCollisionZone> m_zones;
    IZone* m_forcedZone = nullptr;
    std::vector<vitrel::core::triangle3d<float>> m_triangles;
};
