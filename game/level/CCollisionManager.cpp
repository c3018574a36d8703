/*
 * Answers sweeps and ray queries against triangles supplied by collision components, which are
 * held in zone records addressed by index. A sweep gathers world triangles near the motion, scales
 * them so that the moving body becomes a unit sphere, finds the nearest contact, and repeats from
 * the resting point while sliding is allowed; the result is then scaled back to world space. Rays
 * stay in world space and shorten their end point at each hit, so a later hit must be at least as
 * near. Candidates, hit list, hit count and sweep vectors are shared members, so each public sweep
 * fills them before it starts stepping.
 */
#include "game/level/CCollisionManager.h"

#include "engine/os/Printer.h"
#include "engine/video/SColor.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CZone.h"
#include "game/objects/DebugRender.h"
#include "game/objects/IBulletTimeServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

using vitrel::os::Printer;
using aabbox3df = CCollisionManager::aabbox3df;
using triangle3df = CCollisionManager::triangle3df;
using vector3df = CCollisionManager::vector3df;

namespace
{

/// Facing normal of a triangle, (C − A) × (B − A), normalised (a zero vector stays zero).
vector3df facingNormal(const triangle3df& t)
{
    // The operand order decides which side is the front. For A (0,0,0), B (1,0,0), C (0,1,0) the
    // result is (0,0,−1), so a triangle wound counter-clockwise as seen from above faces down.
    vector3df n = (t.pointC - t.pointA).crossProduct(t.pointB - t.pointA);
    return n.normalize();
}

/// The length of `v` taken through a double-precision square root.
float doubleLength(const vector3df& v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(v.X * v.X + v.Y * v.Y + v.Z * v.Z)));
}

bool signBit(float v)
{
    return std::signbit(v);
}

/// Whether `p` (in the triangle's plane) lies inside it by the barycentric sign test.
bool insideBySigns(const vector3df& p, const triangle3df& t)
{
    const vector3df e1 = t.pointB - t.pointA;
    const vector3df e2 = t.pointC - t.pointA;
    const vector3df w = p - t.pointA;
    const float a = e1.dotProduct(e1);
    const float b = e1.dotProduct(e2);
    const float c = e2.dotProduct(e2);
    const float d1 = w.dotProduct(e1);
    const float e = w.dotProduct(e2);
    // x and y are the barycentric weights of B and C multiplied by the determinant a·c − b², which
    // avoids a division; z is negative while their sum stays below that determinant. For A
    // (0,0,0), B (1,0,0), C (0,1,0) and p (0.25,0.25,0), x and y are 0.25 and z is −0.5, so p is
    // inside. A point exactly on edge BC gives z = 0 and counts as outside.
    const float x = d1 * c - e * b;
    const float y = e * a - d1 * b;
    const float z = x + y - (a * c - b * b);
    return signBit(z) && !signBit(x) && !signBit(y);
}

/// The root of a·r² + b·r + c = 0 to take below `limit`: the smaller when in (0, limit), else
/// the larger when in (0, limit); false when neither (or no real root).
bool lowestRoot(float a, float b, float c, float limit, float& root)
{
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    const float sq = std::sqrt(disc);
    // A zero `a`, as for a motion parallel to an edge, divides to infinity or NaN, which fails
    // both range tests below and so ends in false.
    float r1 = (-b - sq) / (2.0f * a);
    float r2 = (-b + sq) / (2.0f * a);
    // The edge test passes a negative `a`, which makes the first root the larger one, so the order
    // has to be restored before the smaller is tried.
    if (r1 > r2)
        std::swap(r1, r2);
    // Both bounds are strict. With roots 1 and 2, a limit of 1.5 gives 1, while a limit of 1 gives
    // no root at all.
    if (r1 > 0.0f && r1 < limit)
    {
        root = r1;
        return true;
    }
    if (r2 > 0.0f && r2 < limit)
    {
        root = r2;
        return true;
    }
    return false;
}

/// Whether the segment from `start` to `end` passes through `box`: the parametric slab test over
/// t in [0, 1]; on an axis the segment does not move along, it passes when inside the slab.
bool segmentTouchesBox(const vector3df& start, const vector3df& end, const aabbox3df& box)
{
    float enter = 0.0f;
    float exit = 1.0f;
    const float s[3] = {start.X, start.Y, start.Z};
    const float e[3] = {end.X, end.Y, end.Z};
    const float lo[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
    const float hi[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = e[axis] - s[axis];
        // Handled apart because the divisions below would be by zero.
        if (d == 0.0f)
        {
            if (s[axis] < lo[axis] || s[axis] > hi[axis])
                return false;
            continue;
        }
        // These are the fractions of the segment at which it crosses the two faces. Going from 0
        // to 10 through a slab from 4 to 6 gives 0.4 and 0.6; going the other way they come out
        // reversed, hence the swap.
        float t0 = (lo[axis] - s[axis]) / d;
        float t1 = (hi[axis] - s[axis]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        // The overlap of all the slab intervals is kept; once it is empty, no point of the segment
        // lies within all three slabs.
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit)
            return false;
    }
    return true;
}

aabbox3df boxOf(const vector3df& a, const vector3df& b)
{
    aabbox3df box(a);
    box.addInternalPoint(b);
    return box;
}

/// Whether all three vertices lie strictly below the box's minimum or strictly above its maximum
/// on some axis.
bool triangleOutsideBox(const triangle3df& t, const aabbox3df& box)
{
    const vector3df* v[3] = {&t.pointA, &t.pointB, &t.pointC};
    auto allBelow = [&](float vector3df::*axis, float bound)
    { return v[0]->*axis < bound && v[1]->*axis < bound && v[2]->*axis < bound; };
    auto allAbove = [&](float vector3df::*axis, float bound)
    { return v[0]->*axis > bound && v[1]->*axis > bound && v[2]->*axis > bound; };
    // A quick rejection: a false result does not prove that the triangle meets the box, and a
    // triangle that just touches a face is kept for the exact test.
    return allBelow(&vector3df::X, box.MinEdge.X) || allAbove(&vector3df::X, box.MaxEdge.X) ||
           allBelow(&vector3df::Y, box.MinEdge.Y) || allAbove(&vector3df::Y, box.MaxEdge.Y) ||
           allBelow(&vector3df::Z, box.MinEdge.Z) || allAbove(&vector3df::Z, box.MaxEdge.Z);
}

/// Whether a radius is usable for scaling into ellipsoid space.
bool usableRadius(float r)
{
    return std::isfinite(r) && r > 0.0f;
}

} // namespace

CCollisionManager::CCollisionManager()
{
    m_selectedIndices.reserve(256);
    m_hitTriangles.reserve(10);
    // This has to be the first zone added, because CollideRayWithZones refers to the zone of
    // unzoned objects as index 0.
    AddCollisionZone(nullptr);
}

CCollisionManager::~CCollisionManager()
{
    for (CCollisionZone* zone : m_zones)
        delete zone;
}

// Records are appended and stay until the destructor, so a returned index remains valid for the
// manager's lifetime.
int CCollisionManager::AddCollisionZone(CZone* zone)
{
    auto* record = new CCollisionZone;
    record->zone = zone;
    m_zones.push_back(record);
    return static_cast<int>(m_zones.size()) - 1;
}

CZone* CCollisionManager::GetCollisionZoneZone(int index) const
{
    return isValidIndex(index) ? m_zones[static_cast<std::size_t>(index)]->zone : nullptr;
}

const std::vector<CCollisionComponent*>& CCollisionManager::GetCollisionObjects(int index) const
{
    // Gives the returned reference something to refer to when the index is bad.
    static const std::vector<CCollisionComponent*> none;
    return isValidIndex(index) ? m_zones[static_cast<std::size_t>(index)]->objects : none;
}

void CCollisionManager::AddCollisionObject(int index, CCollisionComponent* component)
{
    if (!isValidIndex(index))
    {
        Printer::logf(vitrel::ELL_ERROR, "collision zone %d does not exist; the component is not registered",
                      index);
        return;
    }
    // The raw pointer is dereferenced by later queries, so the component must be removed before it
    // is destroyed. One registered twice is searched and counted twice, and needs two removals.
    m_zones[static_cast<std::size_t>(index)]->objects.push_back(component);
}

void CCollisionManager::RemoveCollisionObject(int index, CCollisionComponent* component)
{
    if (!isValidIndex(index))
    {
        Printer::logf(vitrel::ELL_ERROR, "collision zone %d does not exist; nothing to unregister", index);
        return;
    }
    std::vector<CCollisionComponent*>& objects = m_zones[static_cast<std::size_t>(index)]->objects;
    auto it = std::find(objects.begin(), objects.end(), component);
    if (it != objects.end())
        objects.erase(it);
}

bool CCollisionManager::isActive(const CCollisionZone& zone, bool withForced) const
{
    // A record without a zone has no active count to consult and is therefore searched in every
    // query that asks; this covers zone 0.
    if (zone.zone == nullptr || zone.zone->GetActiveCount() > 0)
        return true;
    // The forced zone is compared by address and not dereferenced here. The cast brings both
    // pointers to the same base type.
    return withForced && m_forcedZone != nullptr && static_cast<IZone*>(zone.zone) == m_forcedZone;
}

void CCollisionManager::TransformCollisionTriangles(const vector3df& inverseRadii, const aabbox3df& box,
                                                    bool visibleOnly)
{
    m_candidates.clear();
    for (const CCollisionZone* zone : m_zones)
    {
        if (!isActive(*zone, true))
            continue;
        for (CCollisionComponent* component : zone->objects)
        {
            if (!component->IsCollisionEnabled())
                continue;
            // The selection uses the box in world space; scaling comes afterwards and touches just
            // the selected triangles. The component's own triangles stay unscaled.
            component->SelectColTris(box, m_selectedIndices, visibleOnly);
            const std::vector<triangle3df>& triangles = component->GetWorldTriangles();
            for (int i : m_selectedIndices)
            {
                const triangle3df& t = triangles[static_cast<std::size_t>(i)];
                // Multiplies component by component: with radii (2,2,4), the world point (4,0,8)
                // becomes (2,0,2).
                m_candidates.emplace_back(t.pointA * inverseRadii, t.pointB * inverseRadii,
                                          t.pointC * inverseRadii);
            }
        }
    }
}

// Keeps the nearest contact in m_nearestDistance, m_intersectionPoint and m_intersectionTriangle.
// The caller must have cleared m_foundCollision and set the base point, velocity and its
// normalised form beforehand.
void CCollisionManager::CollideWithTriangles()
{
    for (const triangle3df& tri : m_candidates)
    {
        const vector3df n = facingNormal(tri);
        // Drops triangles that face away from the motion or lie almost along it. A zero velocity
        // or a degenerate triangle gives a dot product of 0 and is dropped here too.
        if (n.dotProduct(m_normalizedVelocity) > -0.005f)
            continue;

        // d is the signed distance of the sphere's centre from the triangle's plane, and v is how
        // much it changes over the whole motion.
        const float d = n.dotProduct(m_basePoint) - n.dotProduct(tri.pointA);
        const float v = n.dotProduct(m_velocity);
        bool embedded = false;
        float t0 = 0.0f;
        bool hit = false;
        float t = 1.0f;
        vector3df contact;

        // After the facing test above, a v this small means a velocity shorter than about 0.0002.
        // The distance to the plane is then treated as constant: either the sphere stays clear of
        // the plane, or it cuts it throughout and just vertices and edges are tested.
        if (std::abs(v) <= 1e-6f)
        {
            if (std::abs(d) >= 1.0f)
                continue;
            embedded = true;
        }
        else
        {
            // These are the times at which the centre is one radius from the plane on either side.
            // With d = 3 and v = −4 they are 1 and 0.5, so after the swap the sphere touches the
            // plane at 0.5 and leaves it at 1.
            t0 = (-1.0f - d) / v;
            float t1 = (1.0f - d) / v;
            if (t0 > t1)
                std::swap(t0, t1);
            // The sphere meets the plane after this motion has ended, or has left it before the
            // motion began.
            if (t0 > 1.0f || t1 < 0.0f)
                continue;
            // A negative t0 means the sphere already cuts the plane at the start, so the face test
            // is made at time 0.
            t0 = std::clamp(t0, 0.0f, 1.0f);
        }

        if (!embedded)
        {
            // The point of the sphere that reaches the plane first lies one unit from the centre,
            // against the normal.
            const vector3df p = m_basePoint - n + m_velocity * t0;
            if (insideBySigns(p, tri))
            {
                hit = true;
                t = t0;
                contact = p;
            }
        }

        // The face is the earliest thing the sphere can touch, so vertices and edges matter just
        // when the plane is met outside the triangle or is cut all along.
        if (!hit)
        {
            const float velocitySq = m_velocity.getLengthSQ();
            const vector3df* vertices[3] = {&tri.pointA, &tri.pointB, &tri.pointC};
            for (const vector3df* vertex : vertices)
            {
                // Solves |base + velocity·t − vertex|² = 1 for the time the vertex lies on the
                // sphere. From the origin with velocity (4,0,0) and a vertex at (3,0,0), the
                // coefficients are 16, −24 and 8, the roots 0.5 and 1, and contact is at 0.5 with
                // the centre at x = 2.
                const float b = 2.0f * m_velocity.dotProduct(m_basePoint - *vertex);
                const float c = (*vertex - m_basePoint).getLengthSQ() - 1.0f;
                float root = 0.0f;
                if (lowestRoot(velocitySq, b, c, t, root))
                {
                    t = root;
                    hit = true;
                    contact = *vertex;
                    break;
                }
            }

            const std::pair<const vector3df*, const vector3df*> edges[3] = {
                {&tri.pointA, &tri.pointB}, {&tri.pointB, &tri.pointC}, {&tri.pointC, &tri.pointA}};
            for (const auto& edge : edges)
            {
                // Sweeps the sphere against the endless line through the edge. From the origin
                // with velocity (2,0,0) and an edge from (2,−1,0) to (2,1,0), a, b and c are −16,
                // 32 and −12, and the root taken is 0.5.
                const vector3df e = *edge.second - *edge.first;
                const vector3df s = *edge.first - m_basePoint;
                const float edgeSq = e.getLengthSQ();
                const float edgeVel = e.dotProduct(m_velocity);
                const float edgeS = e.dotProduct(s);
                const float a = edgeSq * -velocitySq + edgeVel * edgeVel;
                const float b = edgeSq * (2.0f * m_velocity.dotProduct(s)) - 2.0f * edgeVel * edgeS;
                const float c = edgeSq * (1.0f - s.getLengthSQ()) + edgeS * edgeS;
                float root = 0.0f;
                // The current t is the limit, so an edge replaces a vertex or an earlier edge when
                // it is touched sooner, and not otherwise.
                if (lowestRoot(a, b, c, t, root))
                {
                    // f is where along the edge the contact falls, 0 at its first end and 1 at its
                    // second. Outside that range the sphere met the line beyond the edge, where
                    // the vertex tests apply.
                    const float f = (edgeVel * root - edgeS) / edgeSq;
                    if (f >= 0.0f && f <= 1.0f)
                    {
                        t = root;
                        hit = true;
                        contact = *edge.first + e * f;
                    }
                }
            }
        }

        if (!hit)
            continue;
        const float distance = t * doubleLength(m_velocity);
        // Triangles are compared by distance travelled in ellipsoid space, and an equal distance
        // keeps the earlier triangle. The hit list receives each triangle that was nearest when
        // tested, so it can hold some that were later beaten.
        if (!m_foundCollision || distance < m_nearestDistance)
        {
            m_nearestDistance = distance;
            m_intersectionPoint = contact;
            m_foundCollision = true;
            m_intersectionTriangle = tri;
            ++m_triangleHits;
            m_hitTriangles.push_back(tri);
        }
    }
}

void CCollisionManager::CollideWithWorld(int depth, bool slide)
{
    // Each step sweeps from the last one's resting point; the candidates are not gathered again.
    for (;; ++depth)
    {
        // Without sliding there is one sweep, and the second pass ends here with the resting point
        // the first one stored. With sliding, sweeps run at depths 0 to 4.
        if (depth >= MAX_SLIDE_STEPS || (depth > 0 && !slide))
        {
            m_finalPosition = m_position;
            return;
        }
        CollideWithTriangles();
        if (!m_foundCollision)
        {
            m_finalPosition = m_position + m_velocity;
            return;
        }

        // A contact closer than the margin leaves the sphere where it is, since backing off from
        // it would move it backwards.
        vector3df newBase = m_position;
        if (m_nearestDistance >= VERY_CLOSE_DISTANCE)
        {
            // A contact 2 units away moves the sphere by 1.95. The contact point is pulled back by
            // the same margin, so their difference is still the direction from the contact to the
            // centre at the moment of touching.
            newBase = m_basePoint + m_normalizedVelocity * (m_nearestDistance - VERY_CLOSE_DISTANCE);
            m_intersectionPoint -= m_normalizedVelocity * VERY_CLOSE_DISTANCE;
        }
        vector3df slidePlaneNormal = newBase - m_intersectionPoint;
        slidePlaneNormal.normalize();

        vector3df newVelocity = m_velocity;
        if (slide)
        {
            const vector3df destination = m_position + m_velocity;
            // Drops the destination onto the plane tangent to the sphere at the contact; the rest
            // of the motion runs from the contact to that point. With the contact at the origin, a
            // normal of (0,0,1) and a destination of (3,0,−2), the new velocity is (3,0,0).
            const vector3df newDestination =
                destination -
                slidePlaneNormal * slidePlaneNormal.dotProduct(destination - m_intersectionPoint);
            newVelocity = newDestination - m_intersectionPoint;
        }
        if (doubleLength(newVelocity) < VERY_CLOSE_DISTANCE)
        {
            m_finalPosition = newBase;
            return;
        }
        m_position = newBase;
        m_velocity = newVelocity;
        m_normalizedVelocity = newVelocity;
        m_normalizedVelocity.normalize();
        m_basePoint = newBase;
        // A stale contact would otherwise make the next sweep report a hit even if it met nothing.
        // The hit list and count are left alone and add up over all steps of a move.
        m_foundCollision = false;
        m_nearestDistance = FLT_MAX;
    }
}

// Runs up to three stages on one set of candidates: the requested move, a correction for a sphere
// that stayed stuck, and a separate drop for gravity. The order matters, since each starts from
// the m_finalPosition the one before left.
bool CCollisionManager::CollideEllipsoidWithWorld(const vector3df& start, const vector3df& target,
                                                  const vector3df& radii, vector3df& outPosition,
                                                  vector3df& outGroundNormal, bool& outFalling, bool gravity,
                                                  bool slide, bool visibleOnly)
{
    // The radii are divided by below, so zero, negative or non-finite values must not get past
    // this point. outGroundNormal is not written on this path.
    if (!usableRadius(radii.X) || !usableRadius(radii.Y) || !usableRadius(radii.Z))
    {
        static bool logged = false;
        if (!logged)
        {
            logged = true;
            Printer::logf(
                vitrel::ELL_ERROR, "ellipsoid radii (%g, %g, %g) cannot collide; the move is refused",
                static_cast<double>(radii.X), static_cast<double>(radii.Y), static_cast<double>(radii.Z));
        }
        outPosition = start;
        outFalling = false;
        return true;
    }

    const bool still = start == target;
    if (still)
    {
        outPosition = target;
        outFalling = false;
        // With gravity a body that stands still must go on, because the ground under it may be
        // gone; both outputs are then written again at the end.
        if (!gravity)
            return true;
    }

    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    const int dt = bulletTime ? bulletTime->GetTimeDelta() : 0;

    const vector3df inv(1.0f / radii.X, 1.0f / radii.Y, 1.0f / radii.Z);
    const vector3df motion = target - start;
    const vector3df centre = start + vector3df(0.0f, 0.0f, radii.Z);
    const vector3df middle = centre + motion * 0.5f;
    // The box is centred halfway along the motion and reaches 1.8 times its length plus the radius
    // each way, leaving room for slides that turn aside. A motion of 10 with radius 1 gives a half
    // size of 19. The gravity drop is tested against these same candidates.
    const float reach = 1.8f * doubleLength(motion);
    const vector3df half(reach + radii.X, reach + radii.Y, reach + radii.Z);
    m_triangleHits = 0;
    TransformCollisionTriangles(inv, aabbox3df(middle - half, middle + half), visibleOnly);

    m_foundCollision = false;
    m_nearestDistance = FLT_MAX;
    m_position = centre * inv;
    m_velocity = motion * inv;
    m_normalizedVelocity = m_velocity;
    m_normalizedVelocity.normalize();
    m_basePoint = m_position;
    m_hitTriangles.clear();
    const vector3df startCentre = m_position;

    if (!still)
        CollideWithWorld(0, slide);
    else
        m_finalPosition = m_position;

    // A sphere that could not move because it starts sunk into a floor is lifted out of it.
    if (!m_hitTriangles.empty() && doubleLength(m_finalPosition - startCentre) < 0.01f)
    {
        const float limit = 20.0f * inv.Z;
        float lifted = 0.0f;
        for (const triangle3df& tri : m_hitTriangles)
        {
            const vector3df p = m_finalPosition;
            const vector3df q = p - vector3df(0.0f, 0.0f, 1.0f);
            const vector3df n = facingNormal(tri);
            // A nearly vertical plane has no usable height above or below the centre, and the next
            // step divides by n.Z.
            if (std::abs(n.Z) <= 1e-6f)
                continue;
            const float planeD = n.dotProduct(tri.pointA);
            // h is where the vertical line through the centre meets the plane. It must lie in the
            // triangle and within one unit of both the centre and the sphere's lowest point, so it
            // falls between the two.
            const vector3df h(p.X, p.Y, (planeD - n.X * p.X - n.Y * p.Y) / n.Z);
            if (!tri.isPointInside(h) || (h - p).getLengthSQ() > 1.0f || (h - q).getLengthSQ() > 1.0f)
                continue;
            const float dp = n.dotProduct(p) - planeD;
            const float dq = n.dotProduct(q) - planeD;
            if (!(dp * dq < 0.0f) || !(lifted < limit))
                continue;
            float push = dq;
            if (limit - push <= push)
                push = limit - push;
            // dq is negative when the lowest point is behind an upward-facing plane, so
            // subtracting it raises the sphere: a dq of −0.3 adds 0.3 to Z.
            m_finalPosition.Z -= push;
            lifted += push;
        }
    }

    if (gravity)
    {
        // The drop depends on the frame's time step: a delta of 16 gives −6.272 world units. A
        // delta of 0, which also stands in for an absent service, skips the drop and leaves
        // outGroundNormal unwritten.
        const float g = static_cast<float>(dt) * -9.8f * 0.04f;
        if (g != 0.0f)
        {
            // Clears what the move itself recorded, so that the ground normal and outFalling below
            // come from the drop alone.
            m_triangleHits = 0;
            m_foundCollision = false;
            m_nearestDistance = FLT_MAX;
            m_position = m_finalPosition;
            m_velocity = vector3df(0.0f * inv.X, 0.0f * inv.Y, g * inv.Z);
            m_normalizedVelocity = m_velocity;
            m_normalizedVelocity.normalize();
            m_basePoint = m_position;
            m_hitTriangles.clear();
            CollideWithWorld(0, true);

            vector3df ground(0.0f, 0.0f, 1.0f);
            bool first = true;
            for (const triangle3df& tri : m_hitTriangles)
            {
                // The triangles are scaled back first because unequal radii tilt a normal, and the
                // caller needs the world one.
                const vector3df n =
                    facingNormal(triangle3df(tri.pointA * radii, tri.pointB * radii, tri.pointC * radii));
                // The first hit replaces the default whatever its slope; otherwise (0,0,1) would
                // beat every incline.
                if (first || n.Z > ground.Z)
                    ground = n;
                first = false;
            }
            // A degenerate triangle has a zero normal, which is replaced by straight up.
            if (ground == vector3df(0.0f, 0.0f, 0.0f))
                ground = vector3df(0.0f, 0.0f, 1.0f);
            outGroundNormal = ground;
        }
    }

    outPosition = m_finalPosition * radii;
    // The sweep moved the centre, while callers deal in standing points, so the offset added at
    // the start is taken off again.
    outPosition.Z -= radii.Z;
    // If no drop ran, the count is that of the move itself.
    outFalling = m_triangleHits == 0;
    return true;
}

bool CCollisionManager::CollideCameraWithWorld(const vector3df& from, const vector3df& to, float radius,
                                               vector3df& outPosition)
{
    if (!usableRadius(radius))
    {
        static bool logged = false;
        if (!logged)
        {
            logged = true;
            Printer::logf(vitrel::ELL_ERROR, "camera sphere radius %g cannot collide; the sweep is refused",
                          static_cast<double>(radius));
        }
        outPosition = from;
        return true;
    }
    aabbox3df box = boxOf(from, to);
    // Growing the segment's box by the radius is enough here, since a sweep without sliding does
    // not leave its line.
    box.MinEdge -= vector3df(radius, radius, radius);
    box.MaxEdge += vector3df(radius, radius, radius);
    const float inverse = 1.0f / radius;
    m_triangleHits = 0;
    TransformCollisionTriangles(vector3df(inverse, inverse, inverse), box, true);
    m_foundCollision = false;
    m_nearestDistance = FLT_MAX;
    m_position = from / radius;
    m_velocity = (to - from) / radius;
    m_normalizedVelocity = m_velocity;
    m_normalizedVelocity.normalize();
    m_basePoint = m_position;
    // The hit list is read only by ellipsoid moves; emptied here so that sweeps every frame
    // without one do not grow it.
    m_hitTriangles.clear();
    CollideWithWorld(0, false);
    outPosition = m_finalPosition * radius;
    return true;
}

// Each accepted hit overwrites the outputs and pulls in currentEnd, so the last one recorded is
// the nearest. Without a hit the outputs and currentEnd are left as they came.
bool CCollisionManager::collideRayWithComponents(const CCollisionZone& zone, const vector3df& start,
                                                 vector3df& currentEnd, vector3df& outPoint,
                                                 triangle3df& outTriangle, ECollisionTypes& outType,
                                                 bool visibleOnly, bool cullBackFaces)
{
    const vector3df end = currentEnd;
    aabbox3df segmentBox = boxOf(start, currentEnd);
    bool recorded = false;
    for (CCollisionComponent* component : zone.objects)
    {
        if (!component->IsCollisionEnabled())
            continue;
        // Tested against the shortened segment, so components beyond a hit already found are
        // skipped before their triangles are selected.
        if (!segmentTouchesBox(start, currentEnd, component->GetWorldBox()))
            continue;
        component->SelectColTris(vitrel::core::line3d<float>(start, currentEnd), m_selectedIndices,
                                 visibleOnly);
        const std::vector<triangle3df>& triangles = component->GetWorldTriangles();
        const auto& infos = component->GetTriangleInfos();
        for (int i : m_selectedIndices)
        {
            const std::size_t index = static_cast<std::size_t>(i);
            const triangle3df& tri = triangles[index];
            if (triangleOutsideBox(tri, segmentBox))
                continue;
            // Uses the normal stored with the triangle, not the one computed below, and drops
            // triangles whose stored normal points along the ray.
            if (cullBackFaces && (end - start).dotProduct(infos[index].normal) > 0.0f)
                continue;
            const vector3df n = facingNormal(tri);
            const vector3df dir = currentEnd - start;
            const float along = n.dotProduct(dir);
            // Skips segments parallel to the plane as well as degenerate triangles, either of
            // which would make the division below useless.
            if (std::abs(along) <= 1e-6f)
                continue;
            // From height 5 to height −5 through a floor at 0 with normal (0,0,1), `along` is −10
            // and the factor 0.5, so h is the midpoint.
            const vector3df h = start + dir * (-(n.dotProduct(start) - n.dotProduct(tri.pointA)) / along);
            if (!tri.isPointInside(h))
                continue;
            const float lengthSq = dir.getLengthSQ();
            // h lies on the ray's line, so it is between the ends when it is no farther from
            // either than the segment is long. On a segment of length 10, a point 12 along fails
            // the first test and one 3 behind the start fails the second.
            if (lengthSq < (h - start).getLengthSQ() || lengthSq < (h - currentEnd).getLengthSQ())
                continue;
            outPoint = h;
            outTriangle = tri;
            // The type passes through a signed byte, so a stored 255 would become −1.
            outType = static_cast<ECollisionTypes>(static_cast<std::int8_t>(infos[index].collisionType));
            recorded = true;
            currentEnd = h;
            segmentBox = boxOf(start, currentEnd);
        }
    }
    return recorded;
}

// The zone is searched whether or not it is active, and zone 0 is not added to it.
bool CCollisionManager::CollideRayWithZone(const vector3df& start, const vector3df& end, vector3df& outPoint,
                                           triangle3df& outTriangle, ECollisionTypes& outType,
                                           bool visibleOnly, int index, bool cullBackFaces)
{
    vector3df currentEnd = end;
    if (!isValidIndex(index))
        Printer::logf(vitrel::ELL_ERROR, "collision zone %d does not exist; the ray finds nothing", index);
    else if (collideRayWithComponents(*m_zones[static_cast<std::size_t>(index)], start, currentEnd, outPoint,
                                      outTriangle, outType, visibleOnly, cullBackFaces))
        return true;
    outPoint = end;
    outType = ECT_NotSet;
    return false;
}

bool CCollisionManager::CollideRayWithWorld(const vector3df& start, const vector3df& end, vector3df& outPoint,
                                            triangle3df& outTriangle, ECollisionTypes& outType,
                                            bool visibleOnly, bool cullBackFaces)
{
    vector3df currentEnd = end;
    bool any = false;
    for (const CCollisionZone* zone : m_zones)
    {
        if (!isActive(*zone, true))
            continue;
        // Each zone gets the segment as already shortened by the zones before it, which makes the
        // final result the nearest over all of them.
        vector3df zoneEnd = currentEnd;
        vector3df point;
        triangle3df triangle;
        ECollisionTypes type = ECT_NotSet;
        if (collideRayWithComponents(*zone, start, zoneEnd, point, triangle, type, visibleOnly,
                                     cullBackFaces))
        {
            outPoint = point;
            outTriangle = triangle;
            outType = type;
            currentEnd = point;
            any = true;
        }
    }
    if (!any)
    {
        outPoint = end;
        outType = ECT_NotSet;
    }
    return any;
}

bool CCollisionManager::CollideRayWithZones(const vector3df& start, const vector3df& end, vector3df& outPoint,
                                            triangle3df& outTriangle, ECollisionTypes& outType,
                                            bool visibleOnly, const std::vector<CZone*>& zones,
                                            const std::vector<vector3df>& points, bool cullBackFaces)
{
    // Surplus entries in the longer list are ignored. The segment is tested right up to `end` just
    // when the last point used is `end` itself.
    const std::size_t pieces = std::min(zones.size(), points.size());
    std::vector<int> indices;
    for (std::size_t k = 0; k < pieces; ++k)
    {
        const vector3df pieceStart = k == 0 ? start : points[k - 1];
        vector3df pieceEnd = points[k];
        // A null zone in the chain leaves its piece tested against zone 0 alone. Activity is not
        // checked for any of these zones.
        indices.assign(1, 0);
        if (const CZone* zone = zones[k])
        {
            indices.push_back(zone->GetCollisionZoneIndex());
            for (const CZone* meta : zone->GetMetaZones())
                if (meta)
                    indices.push_back(meta->GetCollisionZoneIndex());
        }
        bool hit = false;
        for (int index : indices)
        {
            if (!isValidIndex(index))
                continue;
            vector3df point;
            triangle3df triangle;
            ECollisionTypes type = ECT_NotSet;
            // pieceEnd shrinks with each hit, so the zones of one piece compete for the nearest.
            // Later pieces lie further along the chain and are not looked at once one piece has
            // hit.
            if (collideRayWithComponents(*m_zones[static_cast<std::size_t>(index)], pieceStart, pieceEnd,
                                         point, triangle, type, visibleOnly, cullBackFaces))
            {
                outPoint = point;
                outTriangle = triangle;
                outType = type;
                hit = true;
            }
        }
        if (hit)
            return true;
    }
    outPoint = end;
    outType = ECT_NotSet;
    return false;
}

int CCollisionManager::GetActiveZoneTriangleCount() const
{
    std::size_t count = 0;
    for (const CCollisionZone* zone : m_zones)
    {
        // Passing false leaves out a zone that is merely forced, so the total can be smaller than
        // what sweeps search.
        if (!isActive(*zone, false))
            continue;
        for (const CCollisionComponent* component : zone->objects)
            if (component->IsCollisionEnabled())
                count += component->GetWorldTriangles().size();
    }
    return static_cast<int>(count);
}

void CCollisionManager::DrawActiveZoneTriangles() const
{
    const vitrel::video::SColor white(255, 255, 255, 255);
    for (const CCollisionZone* zone : m_zones)
    {
        if (!isActive(*zone, false))
            continue;
        // Applies the same filter as the count above, so the number drawn and the number counted
        // agree while the zones do not change.
        for (const CCollisionComponent* component : zone->objects)
            if (component->IsCollisionEnabled())
                for (const triangle3df& tri : component->GetWorldTriangles())
                    DebugRenderTriangle2(tri, white);
    }
}
