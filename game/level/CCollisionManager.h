#pragma once

#include "engine/core/triangle3d.h"
#include "engine/core/vector3d.h"

#include <vector>

/// The level's collision geometry and the sweeps that the camera uses against it. The level owns
/// one for its life; this form holds the triangles given to it and sweeps spheres and ellipsoids
/// through them. Game thread only.
class CCollisionManager
{
public:
    using vector3df = vitrel::core::vector3d<float>;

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
    /// The first fraction of the move from `from` by `move` at which a sphere of `radius` touches
    /// one of `triangles` (coordinates already scaled as the caller wants); 1 when none.
    static float firstContact(const std::vector<vitrel::core::triangle3d<float>>& triangles,
                              const vector3df& from, const vector3df& move, float radius);

    std::vector<vitrel::core::triangle3d<float>> m_triangles;
};
