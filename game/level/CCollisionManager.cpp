#include "game/level/CCollisionManager.h"

#include <algorithm>
#include <cmath>

using vitrel::core::triangle3d;
using vector3df = CCollisionManager::vector3df;

namespace
{

/// The smallest root in [0, best) of a·t² + b·t + c = 0, written to `best`; false when none.
bool smallestRoot(float a, float b, float c, float& best)
{
    if (std::abs(a) < 1e-12f)
        return false;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    float t0 = (-b - root) / (2.0f * a);
    float t1 = (-b + root) / (2.0f * a);
    if (t0 > t1)
        std::swap(t0, t1);
    if (t0 >= 0.0f && t0 < best)
    {
        best = t0;
        return true;
    }
    if (t0 < 0.0f && t1 >= 0.0f && t0 < best)
    {
        // Already overlapping at the start: stopped at once.
        best = 0.0f;
        return true;
    }
    return false;
}

} // namespace

float CCollisionManager::firstContact(const std::vector<triangle3d<float>>& triangles, const vector3df& from,
                                      const vector3df& move, float radius)
{
    float best = 1.0f;
    const float moveSq = move.getLengthSQ();
    for (const triangle3d<float>& tri : triangles)
    {
        vector3df n = tri.getNormal();
        if (n.getLengthSQ() == 0.0f)
            continue;
        n.normalize();
        float d0 = n.dotProduct(from - tri.pointA);
        if (d0 < 0.0f)
        {
            n = -n;
            d0 = -d0;
        }
        const float approach = n.dotProduct(move);
        // The face: the sphere's nearest point reaches the plane inside the triangle.
        if (d0 <= radius)
        {
            if (tri.isPointInside(from - n * d0))
                best = 0.0f;
        }
        else if (approach < 0.0f)
        {
            const float t = (d0 - radius) / -approach;
            if (t < best && tri.isPointInside(from + move * t - n * radius))
                best = t;
        }
        if (moveSq == 0.0f)
            continue;
        // The corners: the centre's path against a sphere of the radius about each.
        for (const vector3df& v : {tri.pointA, tri.pointB, tri.pointC})
        {
            const vector3df rel = from - v;
            smallestRoot(moveSq, 2.0f * move.dotProduct(rel), rel.getLengthSQ() - radius * radius, best);
        }
        // The edges: the centre's path against a cylinder of the radius about each, within its
        // length.
        const vector3df edges[3][2] = {
            {tri.pointA, tri.pointB}, {tri.pointB, tri.pointC}, {tri.pointC, tri.pointA}};
        for (const auto& edge : edges)
        {
            const vector3df e = edge[1] - edge[0];
            const float eSq = e.getLengthSQ();
            if (eSq == 0.0f)
                continue;
            const vector3df rel = from - edge[0];
            const float eMove = e.dotProduct(move);
            const float eRel = e.dotProduct(rel);
            const float a = eSq * moveSq - eMove * eMove;
            const float b = 2.0f * (eSq * move.dotProduct(rel) - eMove * eRel);
            const float c = eSq * (rel.getLengthSQ() - radius * radius) - eRel * eRel;
            float t = best;
            if (smallestRoot(a, b, c, t))
            {
                const float along = (eMove * t + eRel) / eSq;
                if (along >= 0.0f && along <= 1.0f)
                    best = t;
            }
        }
    }
    return best;
}

bool CCollisionManager::CollideCameraWithWorld(const vector3df& from, const vector3df& to, float radius,
                                               vector3df& out) const
{
    const vector3df move = to - from;
    const float t = firstContact(m_triangles, from, move, radius);
    out = t >= 1.0f ? to : from + move * t;
    return true;
}

bool CCollisionManager::CollideEllipsoidWithWorld(const vector3df& from, const vector3df& to,
                                                  const vector3df& radii, vector3df& out, vector3df&,
                                                  bool& hit, bool, bool, bool) const
{
    // In the space scaled by the radii the ellipsoid is a unit sphere.
    if (radii.X <= 0.0f || radii.Y <= 0.0f || radii.Z <= 0.0f)
    {
        out = to;
        hit = false;
        return true;
    }
    auto scaled = [&radii](const vector3df& v)
    { return vector3df(v.X / radii.X, v.Y / radii.Y, v.Z / radii.Z); };
    std::vector<triangle3d<float>> triangles;
    triangles.reserve(m_triangles.size());
    for (const triangle3d<float>& tri : m_triangles)
        triangles.emplace_back(scaled(tri.pointA), scaled(tri.pointB), scaled(tri.pointC));
    const vector3df move = to - from;
    const float t = firstContact(triangles, scaled(from), scaled(move), 1.0f);
    hit = t < 1.0f;
    out = hit ? from + move * t : to;
    return true;
}

CCollisionManager::CCollisionManager()
{
    m_zones.emplace_back();
}

int CCollisionManager::AddCollisionZone()
{
    m_zones.emplace_back();
    return static_cast<int>(m_zones.size()) - 1;
}

int CCollisionManager::GetComponentCount(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_zones.size()))
        return 0;
    return static_cast<int>(m_zones[static_cast<std::size_t>(index)].components.size());
}
