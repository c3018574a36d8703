#pragma once

#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"
#include "game/level/Capsule.h"
#include "game/level/Sphere.h"

class CGameObject;

namespace vitrel
{
namespace scene
{
class ISceneNode;
struct SViewFrustum;
} // namespace scene
} // namespace vitrel

/// One hit volume of a targetable actor, optionally following a node of the actor's skeleton, with
/// its two damage factors. The multiplayer factor is also the body's priority in the ray test.
class CCollisionBody
{
public:
    using vector3df = vitrel::core::vector3d<float>;

    enum E_BODY_TYPE
    {
        EBT_SPHERE = 0,
        EBT_CAPSULE = 1
    };

    virtual ~CCollisionBody() = default;

    /// Recomputes the world-space volume from the parent node, or else from the owner's placement.
    virtual void Update(CGameObject* owner) = 0;
    virtual int GetType() const = 0;
    /// World-space centre.
    virtual vector3df GetCenter() const = 0;
    virtual float GetRadius() const = 0;
    virtual float GetHeight() const = 0;
    /// Tests the capsule `ray` against the body. `rayPoint` receives the point of the ray's segment
    /// nearest the body's axis or centre, `bodyPoint` that axis or centre point moved towards the
    /// ray point by half the body radius (the ray point itself when nearer). Both are written even
    /// on a miss.
    virtual bool CheckCollisionWithRay(const Capsule& ray, vector3df& rayPoint,
                                       vector3df& bodyPoint) const = 0;
    /// True when the body lies at least partly inside the frustum; `point` receives its centre.
    virtual bool CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum,
                                           vector3df& point) const = 0;
    /// The node the body follows; null: placed by the owner. Not owned.
    virtual void SetParentNode(vitrel::scene::ISceneNode* node) { parentNode = node; }
    virtual vitrel::scene::ISceneNode* GetParentSceneNode() const { return parentNode; }

    void SetVisible() {}

    float mpDamageFactor = 1.0f;
    float spDamageFactor = 1.0f;

protected:
    vitrel::scene::ISceneNode* parentNode = nullptr;
};

/// A ball-shaped hit body.
class CCollisionBodySphere : public CCollisionBody
{
public:
    explicit CCollisionBodySphere(float radius) { sphere.m_radius = radius; }

    void Update(CGameObject* owner) override;
    int GetType() const override { return EBT_SPHERE; }
    vector3df GetCenter() const override { return sphere.m_center; }
    float GetRadius() const override { return sphere.m_radius; }
    float GetHeight() const override { return sphere.m_radius; }
    bool CheckCollisionWithRay(const Capsule& ray, vector3df& rayPoint, vector3df& bodyPoint) const override;
    bool CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum,
                                   vector3df& point) const override;

    /// Position relative to the owner, used while the body follows no node.
    void SetPosition(const vector3df& position) { localPosition = position; }
    void SetRadius(float radius) { sphere.m_radius = radius; }
    const Sphere& GetSphere() const { return sphere; }
    const vector3df& GetLocalPosition() const { return localPosition; }

private:
    Sphere sphere;
    vector3df localPosition{0.0f, 0.0f, 0.0f};
};

/// A pill-shaped hit body along its local Z axis.
class CCollisionBodyCapsule : public CCollisionBody
{
public:
    explicit CCollisionBodyCapsule(float radius) { capsule.m_radius = radius; }

    void Update(CGameObject* owner) override;
    int GetType() const override { return EBT_CAPSULE; }
    /// The midpoint of the world end points.
    vector3df GetCenter() const override { return (capsule.m_a + capsule.m_b) * 0.5f; }
    float GetRadius() const override { return capsule.m_radius; }
    /// Distance between the local end points.
    float GetHeight() const override { return localA.getDistanceFrom(localB); }
    bool CheckCollisionWithRay(const Capsule& ray, vector3df& rayPoint, vector3df& bodyPoint) const override;
    bool CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum,
                                   vector3df& point) const override;

    void SetRadius(float radius) { capsule.m_radius = radius; }
    /// Sets the local end points (before `SetTransform`).
    void SetLocalPoints(const vector3df& a, const vector3df& b)
    {
        localA = a;
        localB = b;
    }
    /// Turns the local end points by the Euler angles (degrees) and moves them by `position`.
    void SetTransform(const vector3df& position, const vector3df& rotationDegrees);
    /// Stores the angle; nothing reads it.
    void RotateBy(float angle) { rotateAngle = angle; }

    const Capsule& GetCapsule() const { return capsule; }
    const vector3df& GetLocalA() const { return localA; }
    const vector3df& GetLocalB() const { return localB; }
    const vitrel::core::quaternion& GetRotation() const { return rotation; }

private:
    Capsule capsule;
    vector3df localA{0.0f, 0.0f, 0.0f};
    vector3df localB{0.0f, 0.0f, 0.0f};
    vitrel::core::quaternion rotation;
    float rotateAngle = 361.0f;
};

/// Applies the rotation `q` to `v` as hit bodies are placed: x′, y′ and z′ are the dot products of
/// v with the rows (1 − 2y² − 2z², 2xy + 2zw, 2xz − 2yw), (2xy − 2zw, 1 − 2x² − 2z², 2yz + 2xw) and
/// (2xz + 2yw, 2yz − 2xw, 1 − 2x² − 2y²).
vitrel::core::vector3d<float> ApplyBodyRotation(const vitrel::core::quaternion& q,
                                                const vitrel::core::vector3d<float>& v);
