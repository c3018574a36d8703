/*
 * Turns a portal record into a rectangle between two zones and answers what can be seen or walked
 * through it. Create reads the record and publishes the ids; Init later builds the corners, centre
 * and plane from it and joins both zones, which the zones manager must be able to find by then.
 * After that the frustum tests carry a view through the opening and the movement test finds where
 * a segment crosses it. Both kinds share the corners and refuse while the portal is disabled or
 * not joined.
 */
#include "game/level/CZonePortal.h"

#include "engine/core/triangle3d.h"
#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/SViewFrustum.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/DebugRender.h"
#include "engine/core/vitrelMath.h"

#include <cmath>

using vitrel::core::plane3d;
using vitrel::core::vector3d;
using vitrel::scene::SViewFrustum;

namespace
{

/// Where a point lies against a plane, with the portal's tolerance.
enum class ESide
{
    // The side the normal points to; for the frustum planes tested here that is outside the view.
    Front,
    Behind,
    On
};

ESide classify(const plane3d<float>& plane, const vector3d<float>& point)
{
    // A true distance only for a unit normal. A zero normal with zero D puts every point On.
    const float d = plane.Normal.dotProduct(point) + plane.D;
    if (d > CZonePortal::kPlaneEpsilon)
        return ESide::Front;
    if (d < -CZonePortal::kPlaneEpsilon)
        return ESide::Behind;
    return ESide::On;
}

/// The planes the frustum tests use, in test order (the near plane is never tested).
constexpr SViewFrustum::E_PLANE kTestedPlanes[] = {SViewFrustum::VF_TOP_PLANE, SViewFrustum::VF_BOTTOM_PLANE,
                                                   SViewFrustum::VF_RIGHT_PLANE, SViewFrustum::VF_LEFT_PLANE,
                                                   SViewFrustum::VF_FAR_PLANE};

/// The corner where the far plane meets planes `g` and `h`, worked in double precision; false when
/// the far plane and `g` are (nearly) parallel or their common line runs parallel to `h`.
bool farCorner(const SViewFrustum& frustum, SViewFrustum::E_PLANE g, SViewFrustum::E_PLANE h,
               vector3d<float>& corner)
{
    const plane3d<float>& far = frustum.Planes[SViewFrustum::VF_FAR_PLANE];
    const plane3d<float>& pg = frustum.Planes[g];
    const plane3d<float>& ph = frustum.Planes[h];
    const double n1x = far.Normal.X, n1y = far.Normal.Y, n1z = far.Normal.Z;
    const double n2x = pg.Normal.X, n2y = pg.Normal.Y, n2z = pg.Normal.Z;
    const double len1 = std::sqrt(n1x * n1x + n1y * n1y + n1z * n1z);
    const double len2 = std::sqrt(n2x * n2x + n2y * n2y + n2z * n2z);
    const double dot = n1x * n2x + n1y * n2y + n1z * n2z;
    // For unit normals this is the squared sine of the angle between the two planes, so a value
    // near zero means they are almost parallel and the divisions below would blow up.
    const double det = len1 * len2 - dot * dot;
    if (std::fabs(det) < 1e-8)
        return false;
    // f0 and f1 weight the two normals so that their sum is a point lying on both planes.
    const double f0 = (len2 * -static_cast<double>(far.D) + dot * pg.D) / det;
    const double f1 = (len1 * -static_cast<double>(pg.D) + dot * far.D) / det;
    const double px = n1x * f0 + n2x * f1;
    const double py = n1y * f0 + n2y * f1;
    const double pz = n1z * f0 + n2z * f1;
    // The cross product of the normals is the direction of the line the two planes share.
    const double vx = n1y * n2z - n1z * n2y;
    const double vy = n1z * n2x - n1x * n2z;
    const double vz = n1x * n2y - n1y * n2x;
    const double along = ph.Normal.X * vx + ph.Normal.Y * vy + ph.Normal.Z * vz;
    if (along == 0.0)
        return false;
    // Slides along the shared line from that point until plane `h` is reached.
    const double t = -(ph.Normal.X * px + ph.Normal.Y * py + ph.Normal.Z * pz + ph.D) / along;
    corner.set(static_cast<float>(px + vx * t), static_cast<float>(py + vy * t),
               static_cast<float>(pz + vz * t));
    return true;
}

} // namespace

bool CTemplatePortal::Load(CMemoryStream* stream)
{
    // The order of the calls is the record's layout, and the first failing part stops the reading.
    return CComponentBase::Load(stream) && CComponentZonesLink::Load(stream) &&
           CComponentBuiltinPlane::Load(stream);
}

CZonePortal::CZonePortal()
{
    for (vector3d<float>& vertex : m_vertices)
        vertex.set(0.0f, 0.0f, 0.0f);
    m_center.set(0.0f, 0.0f, 0.0f);
}

CZonePortal::~CZonePortal()
{
    delete m_template;
}

bool CZonePortal::Create(CMemoryStream* stream)
{
    // Dropping the old template first lets Create run again on the same portal; on failure the ids
    // keep their earlier values.
    delete m_template;
    m_template = new CTemplatePortal;
    if (!m_template->Load(stream))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "zone portal: record cut off");
        return false;
    }
    // The id and zone ids are known at once so that the loader can file the portal; the geometry
    // waits for Init.
    m_id = m_template->m_id;
    m_zoneId1 = m_template->m_zone1;
    m_zoneId2 = m_template->m_zone2;
    return true;
}

// Does nothing without a template. The template is kept, so Init can run again, but each run
// appends the portal to its zones anew; their portal lists must be emptied before a repeat.
void CZonePortal::Init()
{
    if (m_template == nullptr)
        return;
    const CTemplatePortal& t = *m_template;
    m_id = t.m_id;

    const float ax = t.m_rotation.X * vitrel::core::DEGTORAD;
    const float ay = t.m_rotation.Y * vitrel::core::DEGTORAD;
    const float az = t.m_rotation.Z * vitrel::core::DEGTORAD;
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    const vector3d<float> rowX(cy * cz, cy * sz, -sy);
    const vector3d<float> rowY(sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy);
    const vector3d<float> axisX = rowX * t.m_scale.X;
    const vector3d<float> axisY = rowY * t.m_scale.Y;
    const float hw = t.m_width * 0.5f;
    const float hh = t.m_height * 0.5f;
    // Local corners lie at z = 0, so the placement's third row never moves them.
    const float corners[4][2] = {{hw, hh}, {-hw, hh}, {-hw, -hh}, {hw, -hh}};
    // With width 4, height 2, unit scale, no rotation and position 0 the corners are (2,1,0),
    // (-2,1,0), (-2,-1,0), (2,-1,0). The edge loops in the tests rely on this order round the
    // rectangle.
    for (int i = 0; i < 4; ++i)
        m_vertices[i] = t.m_position + axisX * corners[i][0] + axisY * corners[i][1];

    m_center = (m_vertices[0] + m_vertices[1] + m_vertices[2] + m_vertices[3]) * 0.25f;
    // For the corners of that example the cross product is (0,0,-8), giving the normal (0,0,-1). A
    // portal without area keeps a zero normal, so no movement ever crosses it.
    vector3d<float> normal = (m_vertices[2] - m_vertices[0]).crossProduct(m_vertices[1] - m_vertices[0]);
    if (normal.getLengthSQ() != 0.0f)
        normal.normalize();
    m_plane.Normal = normal;
    m_plane.D = -normal.dotProduct(m_vertices[0]);

    m_zoneId1 = t.m_zone1;
    m_zoneId2 = t.m_zone2;
    // Overwrites whatever state the flag had with the one from the record.
    m_enabled = t.m_visible;
    m_link = t.m_option;

    CZonesManager* manager = CZonesManager::Singleton;
    CZone* zone1 = manager != nullptr ? manager->FindZone(m_zoneId1) : nullptr;
    CZone* zone2 = manager != nullptr ? manager->FindZone(m_zoneId2) : nullptr;
    // A portal to a zone the level does not have would lead traversals and zone walks into
    // nothing: it joins neither zone and stays closed.
    m_joined = zone1 != nullptr && zone2 != nullptr;
    if (m_joined)
    {
        m_zone1 = zone1;
        m_zone2 = zone2;
        m_zone1->AddPortal(this);
        m_zone2->AddPortal(this);
    }
    else
    {
        m_zone1 = nullptr;
        m_zone2 = nullptr;
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "zone portal %d: zone %d or %d does not exist; closed",
                                  m_id, m_zoneId1, m_zoneId2);
    }
    m_occluding.clear();
}

bool CZonePortal::IntersectsWithFrustum(const SViewFrustum& frustum) const
{
    if (!m_enabled || !m_joined)
        return false;
    for (SViewFrustum::E_PLANE index : kTestedPlanes)
    {
        // One plane with all four corners in front proves the portal out of view. A corner On the
        // plane counts as inside, and a portal outside only near a frustum corner may still pass.
        const plane3d<float>& plane = frustum.Planes[index];
        bool allFront = true;
        for (const vector3d<float>& vertex : m_vertices)
            if (classify(plane, vertex) != ESide::Front)
            {
                allFront = false;
                break;
            }
        if (allFront)
            return false;
    }
    return true;
}

// Narrows `frustum` to the part of the view that passes through the portal. It is left unchanged
// whenever the result is false.
bool CZonePortal::IntersectsFrustum(SViewFrustum& frustum) const
{
    if (!m_enabled || !m_joined)
        return false;

    SViewFrustum::E_PLANE noted[4];
    int notedCount = 0;
    for (SViewFrustum::E_PLANE index : kTestedPlanes)
    {
        int behind = 0;
        for (const vector3d<float>& vertex : m_vertices)
            if (classify(frustum.Planes[index], vertex) == ESide::Behind)
                ++behind;
        // Stricter than the test above: corners On the plane do not count as inside here.
        if (behind == 0)
            return false;
        // The whole portal lies inside this plane, so the plane can move in to a portal edge. A
        // plane that cuts the portal is already the tighter limit and stays. Leaving out the far
        // plane keeps the count within the four slots.
        if (behind == 4 && index != SViewFrustum::VF_FAR_PLANE)
            noted[notedCount++] = index;
    }
    if (notedCount == 0)
        return true;

    const vector3d<float>& eye = frustum.CameraPosition;
    plane3d<float> edges[4];
    bool used[4] = {false, false, false, false};
    for (int k = 0; k < 4; ++k)
    {
        // Each edge plane runs through the eye and two neighbouring corners.
        vector3d<float> normal = (m_vertices[(k + 1) % 4] - eye).crossProduct(m_vertices[k] - eye);
        if (normal.getLengthSQ() != 0.0f)
            normal.normalize();
        edges[k].Normal = normal;
        edges[k].D = -normal.dotProduct(eye);
        // The portal's centre must lie behind each edge plane, as the inside of the view does; a
        // plane facing the wrong way is turned round.
        if (edges[k].Normal.dotProduct(m_center) + edges[k].D > kPlaneEpsilon)
        {
            edges[k].Normal = -normal;
            edges[k].D = -edges[k].Normal.dotProduct(eye);
        }
    }

    for (int n = 0; n < notedCount; ++n)
    {
        plane3d<float>& target = frustum.Planes[noted[n]];
        int best = -1;
        float bestDot = -1.0f;
        for (int k = 0; k < 4; ++k)
        {
            if (used[k])
                continue;
            // The unused edge facing most nearly the same way replaces the plane: with dots 0.98,
            // 0.1, -0.97 and 0.1 the first is taken. Each edge serves once, so two planes cannot
            // collapse onto the same edge.
            const float dot = edges[k].Normal.dotProduct(target.Normal);
            if (dot > bestDot)
            {
                bestDot = dot;
                best = k;
            }
        }
        if (best >= 0)
        {
            target = edges[best];
            used[best] = true;
        }
    }

    // Must follow the replacement, since the far corners are worked out from the new planes. A
    // corner that cannot be computed is left out of the box.
    frustum.BoundingBox.reset(eye);
    const SViewFrustum::E_PLANE cornerPlanes[4][2] = {
        {SViewFrustum::VF_TOP_PLANE, SViewFrustum::VF_LEFT_PLANE},
        {SViewFrustum::VF_TOP_PLANE, SViewFrustum::VF_RIGHT_PLANE},
        {SViewFrustum::VF_BOTTOM_PLANE, SViewFrustum::VF_LEFT_PLANE},
        {SViewFrustum::VF_BOTTOM_PLANE, SViewFrustum::VF_RIGHT_PLANE}};
    for (const auto& pair : cornerPlanes)
    {
        vector3d<float> corner;
        if (farCorner(frustum, pair[0], pair[1], corner))
            frustum.BoundingBox.addInternalPoint(corner);
    }
    return true;
}

bool CZonePortal::isOnSameSide(const vector3d<float>& p1, const vector3d<float>& p2, const vector3d<float>& a,
                               const vector3d<float>& b)
{
    const vector3d<float> edge = b - a;
    // Both cross products point the same way when the points share a side of the line through `a`
    // and `b`. Zero counts as the same side, so a point on the edge is accepted.
    return edge.crossProduct(p1 - a).dotProduct(edge.crossProduct(p2 - a)) >= 0.0f;
}

bool CZonePortal::PassedTroughPortal(const vector3d<float>& from, const vector3d<float>& to,
                                     vector3d<float>* hit) const
{
    if (!m_enabled || !m_joined)
        return false;
    const ESide sideFrom = classify(m_plane, from);
    const ESide sideTo = classify(m_plane, to);
    // Both ends must lie clearly on opposite sides; a movement that starts or stops within the
    // tolerance of the plane is no crossing.
    if (sideFrom == ESide::On || sideTo == ESide::On || sideFrom == sideTo)
        return false;
    const vector3d<float> direction = to - from;
    const float denominator = m_plane.Normal.dotProduct(direction);
    if (denominator == 0.0f)
        return false;
    // With plane z = 0, normal (0,0,1), and a movement from z = 3 to z = -1, the denominator is -4
    // and t is 0.75.
    const float t = -(m_plane.Normal.dotProduct(from) + m_plane.D) / denominator;
    const vector3d<float> point = from + direction * t;
    // Written before the edge tests, so `hit` may be set even when the result is false.
    if (hit != nullptr)
        *hit = point;
    const vector3d<float>* v = m_vertices;
    // Each test compares the point with a corner off the edge in question; passing all four puts
    // it inside the rectangle or on its border.
    return isOnSameSide(point, v[2], v[1], v[0]) && isOnSameSide(point, v[3], v[2], v[1]) &&
           isOnSameSide(point, v[0], v[3], v[2]) && isOnSameSide(point, v[1], v[0], v[3]);
}

void CZonePortal::SaveSave(CMemoryStream* stream) const
{
    stream->WriteBool(m_enabled);
}

void CZonePortal::SaveLoad(CMemoryStream* stream)
{
    // A failed read leaves the current state in place.
    bool enabled = m_enabled;
    if (stream->Read(enabled))
        m_enabled = enabled;
}

void CZonePortal::Draw() const
{
    const vitrel::video::SColor green(0, 255, 0, 255);
    // The two triangles share the diagonal from corner 0 to corner 2. Closed portals are drawn
    // too.
    DebugRenderTriangle2(vitrel::core::triangle3d<float>(m_vertices[0], m_vertices[1], m_vertices[2]), green);
    DebugRenderTriangle2(vitrel::core::triangle3d<float>(m_vertices[0], m_vertices[2], m_vertices[3]), green);
}
