#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/triangle3d.h"
#include "engine/core/vector3d.h"
#include "game/objects/ECollisionTypes.h"

#include <vector>

class CCollisionComponent;
class CZone;
class IZone;

/// The level's collision world. It keeps the collision components of the level grouped into
/// collision zones that mirror the level's zones (index 0 holds the components of objects without
/// a zone) and answers ellipsoid moves with sliding and gravity, camera sphere sweeps, and segment
/// queries against the world, one collision zone or a chain of zones crossed through portals.
///
/// World space is Z-up. A triangle's facing normal is (C − A) × (B − A). Sweeps run in ellipsoid
/// space (world divided by the radii) where the moving ellipsoid is a unit sphere. The sweep state
/// and scratch lists are members reused by every query, so queries may not nest. The level owns
/// one manager; game thread only.
///
/// Of a component it reads `GetWorldBox()`, `GetWorldTriangles()`, `GetTriangleInfos()` (per
/// triangle `normal` and `collisionType`), `IsCollisionEnabled()` and both `SelectColTris` forms.
class CCollisionManager
{
public:
    using vector3df = vitrel::core::vector3d<float>;
    using triangle3df = vitrel::core::triangle3d<float>;
    using aabbox3df = vitrel::core::aabbox3d<float>;

    /// Distance a sweep stops short of a contact, and the shortest slide worth another step.
    static constexpr float VERY_CLOSE_DISTANCE = 0.05f;
    /// Sliding steps of one move at most.
    static constexpr int MAX_SLIDE_STEPS = 5;

    /// Makes collision zone 0, the zone of objects without a zone.
    CCollisionManager();
    /// Frees the collision zones; the components are not touched.
    virtual ~CCollisionManager();

    CCollisionManager(const CCollisionManager&) = delete;
    CCollisionManager& operator=(const CCollisionManager&) = delete;

    /// Appends an empty collision zone mirroring `zone` (null for none) and returns its index.
    int AddCollisionZone(CZone* zone = nullptr);
    /// How many collision zones exist, zone 0 included.
    int GetCollisionZoneCount() const { return static_cast<int>(m_zones.size()); }
    /// The zone collision zone `index` mirrors; null for zone 0 or an index never returned.
    CZone* GetCollisionZoneZone(int index) const;
    /// The components of collision zone `index` in registration order (empty for a bad index).
    const std::vector<CCollisionComponent*>& GetCollisionObjects(int index) const;

    /// Appends `component` to collision zone `index` (no duplicate check). An index that
    /// `AddCollisionZone` never returned is refused (logged).
    void AddCollisionObject(int index, CCollisionComponent* component);
    /// Removes the first occurrence of `component` from collision zone `index`; a stranger or an
    /// index never returned changes nothing.
    void RemoveCollisionObject(int index, CCollisionComponent* component);

    /// Makes `zone` searched even while it is inactive (null ends that).
    void ForceCheckZone(IZone* zone) { m_forcedZone = zone; }
    IZone* GetForcedZone() const { return m_forcedZone; }

    /// Moves an ellipsoid of `radii` standing on `start` towards `target` (its centre is radii.z
    /// above the points). Writes the standing point it reaches to `outPosition`; with `gravity` it
    /// then falls by the frame's gravity step and writes the steepest-up ground normal it rests on
    /// (else leaves `outGroundNormal` untouched) and whether nothing held it (`outFalling`).
    /// `slide` lets the motion continue along what it meets; `visibleOnly` ignores triangles
    /// without a surface type. Radii not finite or not above 0 leave the start unchanged (logged
    /// once). Always true.
    bool CollideEllipsoidWithWorld(const vector3df& start, const vector3df& target, const vector3df& radii,
                                   vector3df& outPosition, vector3df& outGroundNormal, bool& outFalling,
                                   bool gravity, bool slide, bool visibleOnly);
    /// Sweeps a sphere of `radius` centred on `from` towards `to` without sliding, against visible
    /// triangles, and writes where it stops. Always true.
    bool CollideCameraWithWorld(const vector3df& from, const vector3df& to, float radius,
                                vector3df& outPosition);

    /// Nearest hit of the segment over all active collision zones. On a miss: false, `outPoint` =
    /// `end`, `outType` = NotSet, `outTriangle` untouched.
    bool CollideRayWithWorld(const vector3df& start, const vector3df& end, vector3df& outPoint,
                             triangle3df& outTriangle, ECollisionTypes& outType, bool visibleOnly,
                             bool cullBackFaces);
    /// The segment split along a chain of zones: piece k runs from (k = 0 ? start : points[k−1])
    /// to points[k] through zones[k], tested against collision zone 0, the zone's own and those of
    /// its meta zones; the first piece with a hit wins. A miss as for `CollideRayWithWorld`.
    bool CollideRayWithZones(const vector3df& start, const vector3df& end, vector3df& outPoint,
                             triangle3df& outTriangle, ECollisionTypes& outType, bool visibleOnly,
                             const std::vector<CZone*>& zones, const std::vector<vector3df>& points,
                             bool cullBackFaces);
    /// Nearest hit of the segment in collision zone `index` (refused, logged, as a miss for an
    /// index never returned). A miss as for `CollideRayWithWorld`.
    bool CollideRayWithZone(const vector3df& start, const vector3df& end, vector3df& outPoint,
                            triangle3df& outTriangle, ECollisionTypes& outType, bool visibleOnly, int index,
                            bool cullBackFaces);

    /// Triangles of enabled components in active collision zones (the forced zone not counted).
    int GetActiveZoneTriangleCount() const;
    /// Draws those triangles in opaque white through the debug renderer.
    void DrawActiveZoneTriangles() const;

    /// Scratch state of the last sweep, for inspection.
    int GetTriangleHits() const { return m_triangleHits; }
    const std::vector<triangle3df>& GetHitTriangles() const { return m_hitTriangles; }
    const std::vector<triangle3df>& GetCandidateTriangles() const { return m_candidates; }

private:
    /// One collision zone: the components registered in it and the zone it mirrors.
    struct CCollisionZone
    {
        std::vector<CCollisionComponent*> objects;
        CZone* zone = nullptr;
    };

    bool isValidIndex(int index) const { return index >= 0 && index < static_cast<int>(m_zones.size()); }
    /// Whether collision zone `index` is searched by sweeps and world rays (`withForced` adds the
    /// forced-zone clause).
    bool isActive(const CCollisionZone& zone, bool withForced) const;

    /// Gathers the candidates for a sweep inside `box`, scaled by `inverseRadii`.
    void TransformCollisionTriangles(const vector3df& inverseRadii, const aabbox3df& box, bool visibleOnly);
    /// One sliding step and, when it hits and `slide` allows, the ones after it.
    void CollideWithWorld(int depth, bool slide);
    /// Sweeps the unit sphere along the velocity against every candidate.
    void CollideWithTriangles();
    /// Step 6 of the ray queries over one zone's components; shortens `currentEnd` to each hit.
    bool collideRayWithComponents(const CCollisionZone& zone, const vector3df& start, vector3df& currentEnd,
                                  vector3df& outPoint, triangle3df& outTriangle, ECollisionTypes& outType,
                                  bool visibleOnly, bool cullBackFaces);

    std::vector<CCollisionZone*> m_zones;
    IZone* m_forcedZone = nullptr;

    // The sweep, in ellipsoid space.
    vector3df m_position;
    vector3df m_velocity;
    vector3df m_normalizedVelocity;
    vector3df m_finalPosition;
    vector3df m_intersectionPoint;
    vector3df m_basePoint;
    triangle3df m_intersectionTriangle;
    float m_nearestDistance = 0.0f;
    bool m_foundCollision = false;
    int m_triangleHits = 0;

    std::vector<int> m_selectedIndices;
    std::vector<triangle3df> m_candidates;
    std::vector<triangle3df> m_hitTriangles;
};
