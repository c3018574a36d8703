/*
 * Places hit bodies in the world and tests them against a ray or a view frustum. `Update` turns
 * the local placement into a world volume, following the parent node when there is one and the
 * owner otherwise. The tests read only that volume, so they answer for the last `Update`.
 */
#include "game/combat/CCollisionBody.h"

#include "engine/scene/ISceneNode.h"
#include "engine/scene/SViewFrustum.h"
#include "game/objects/CGameObject.h"
#include "engine/core/vitrelMath.h"

using vitrel::core::quaternion;
using vitrel::core::vector3d;

namespace
{

/// The owner's rotation as a quaternion.
quaternion OwnerRotation(const CGameObject* owner)
{
    quaternion rotation;
    owner->GetQuaternionRotation(rotation);
    return rotation;
}

/// True when the sphere reaches the inner side of every plane of the frustum.
bool SphereInFrustum(const vitrel::scene::SViewFrustum& frustum, const vector3d<float>& centre, float radius)
{
    // Distances grow outwards, so a single plane with the centre farther out than the radius
    // rejects the ball; a centre 5 outside with radius 5 still passes.
    for (const auto& plane : frustum.Planes)
    {
        if (plane.getDistanceTo(centre) > radius)
            return false;
    }
    return true;
}

} // namespace

vector3d<float> ApplyBodyRotation(const quaternion& q, const vector3d<float>& v)
{
    // Needs a unit quaternion. It turns the opposite way from the usual q·v·q⁻¹: for 90 degrees
    // about Z (z = w = 0.7071) the vector (1, 0, 0) becomes (0, -1, 0), not (0, 1, 0). Swapping in
    // the usual rotation would displace the bodies.
    const float x = q.X;
    const float y = q.Y;
    const float z = q.Z;
    const float w = q.W;
    return vector3d<float>((1.0f - 2.0f * y * y - 2.0f * z * z) * v.X + (2.0f * x * y + 2.0f * z * w) * v.Y +
                               (2.0f * x * z - 2.0f * y * w) * v.Z,
                           (2.0f * x * y - 2.0f * z * w) * v.X + (1.0f - 2.0f * x * x - 2.0f * z * z) * v.Y +
                               (2.0f * y * z + 2.0f * x * w) * v.Z,
                           (2.0f * x * z + 2.0f * y * w) * v.X + (2.0f * y * z - 2.0f * x * w) * v.Y +
                               (1.0f - 2.0f * x * x - 2.0f * y * y) * v.Z);
}

void CCollisionBodySphere::Update(CGameObject* owner)
{
    // A followed node overrides `localPosition` entirely: the centre is the node's own position.
    if (parentNode)
    {
        sphere.m_center = parentNode->getAbsolutePosition();
        return;
    }
    // With neither node nor owner the last volume stays.
    if (!owner)
        return;
    sphere.m_center = owner->GetPosition() + ApplyBodyRotation(OwnerRotation(owner), localPosition);
}

bool CCollisionBodySphere::CheckCollisionWithRay(const Capsule& ray, vector3df& rayPoint,
                                                 vector3df& bodyPoint) const
{
    return ray.TestSphereIntersection(sphere, rayPoint, bodyPoint);
}

bool CCollisionBodySphere::CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum,
                                                     vector3df& point) const
{
    point = sphere.m_center;
    return SphereInFrustum(frustum, sphere.m_center, sphere.m_radius);
}

void CCollisionBodyCapsule::Update(CGameObject* owner)
{
    if (parentNode)
    {
        const auto& transform = parentNode->getAbsoluteTransformation();
        transform.transformVect(capsule.m_a, localA);
        transform.transformVect(capsule.m_b, localB);
        return;
    }
    if (!owner)
        return;
    // Hides the member of the same name, whose turn `SetTransform` has already worked into
    // `localA` and `localB`; applying that one here would turn the points twice.
    const quaternion rotation = OwnerRotation(owner);
    capsule.m_a = owner->GetPosition() + ApplyBodyRotation(rotation, localA);
    capsule.m_b = owner->GetPosition() + ApplyBodyRotation(rotation, localB);
}

bool CCollisionBodyCapsule::CheckCollisionWithRay(const Capsule& ray, vector3df& rayPoint,
                                                  vector3df& bodyPoint) const
{
    return ray.TestCapsuleIntersection(capsule, rayPoint, bodyPoint);
}

bool CCollisionBodyCapsule::CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum,
                                                      vector3df& point) const
{
    // Radius 10 and end points 60 apart give a ball of 10 + 30 = 40 around the midpoint.
    point = GetCenter();
    // The ball around the whole capsule.
    return SphereInFrustum(frustum, point,
                           capsule.m_radius + 0.5f * capsule.m_a.getDistanceFrom(capsule.m_b));
}

void CCollisionBodyCapsule::SetTransform(const vector3df& position, const vector3df& rotationDegrees)
{
    // A quaternion takes half angles: (0, 0, 90) ends as z = w = 0.7071 with x = y = 0.
    const float ax = rotationDegrees.X * vitrel::core::DEGTORAD * 0.5f;
    const float ay = rotationDegrees.Y * vitrel::core::DEGTORAD * 0.5f;
    const float az = rotationDegrees.Z * vitrel::core::DEGTORAD * 0.5f;
    const float sx = std::sin(ax);
    const float cx = std::cos(ax);
    const float sy = std::sin(ay);
    const float cy = std::cos(ay);
    const float sz = std::sin(az);
    const float cz = std::cos(az);
    rotation = quaternion(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz,
                          cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz);
    rotation.normalize();
    // Overwrites the local points with the result, so a second call turns and moves them again
    // unless `SetLocalPoints` sets them anew. The world end points change only at the next
    // `Update`.
    localA = position + ApplyBodyRotation(rotation, localA);
    localB = position + ApplyBodyRotation(rotation, localB);
}
