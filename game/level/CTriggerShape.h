#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"

class CComponentBuiltinBox;
class CComponentBuiltinCylinder;
class CGameObject;
struct Capsule;

/// A trigger volume, fixed in world space when it is built from its object's transform (it does
/// not follow the object afterwards).
class CTriggerShape
{
public:
    virtual ~CTriggerShape() = default;
    /// True when the capsule touches the volume.
    virtual bool IntersectWith(const Capsule& capsule) const = 0;
};

/// A vertical cylinder standing on the object's position; radius and height are the record's
/// times the object's z scale. The test takes the capsule's radius into account.
class CTriggerShapeCylinder : public CTriggerShape
{
public:
    CTriggerShapeCylinder(CGameObject* owner, const CComponentBuiltinCylinder* cylinder);
    bool IntersectWith(const Capsule& capsule) const override;

    const vitrel::core::vector3d<float>& GetBottom() const { return m_bottom; }
    float GetTopZ() const { return m_top.Z; }
    float GetRadius() const { return m_radius; }

private:
    vitrel::core::vector3d<float> m_bottom;
    /// Only its z is used.
    vitrel::core::vector3d<float> m_top;
    float m_radius = 0.0f;
};

/// The builtin box scaled per axis and moved to the object's position, its rotation ignored. The
/// capsule's axis is tested against it; the capsule's radius is not.
class CTriggerShapeAABB : public CTriggerShape
{
public:
    CTriggerShapeAABB(CGameObject* owner, const CComponentBuiltinBox* box);
    bool IntersectWith(const Capsule& capsule) const override;

    const vitrel::core::aabbox3d<float>& GetBox() const { return m_box; }

private:
    vitrel::core::aabbox3d<float> m_box;
};

/// The builtin box in the object's local space, with the inverse of the object's world matrix:
/// the capsule's axis is moved into local space and tested against the box; the radius is not.
class CTriggerShapeBox : public CTriggerShape
{
public:
    CTriggerShapeBox(CGameObject* owner, const CComponentBuiltinBox* box);
    bool IntersectWith(const Capsule& capsule) const override;

private:
    vitrel::core::aabbox3d<float> m_box;
    vitrel::core::CMatrix4<float> m_inverse;
};

/// The local box of a builtin box of sizes (sx, sy, sz): (−sx/2, −sy/2, 0) to (sx/2, sy/2, sz).
vitrel::core::aabbox3d<float> TriggerLocalBox(const CComponentBuiltinBox* box);
/// Whether the segment from `start` to `end` meets the box (slab clipping, faces included).
bool TriggerSegmentHitsBox(const vitrel::core::vector3d<float>& start,
                           const vitrel::core::vector3d<float>& end,
                           const vitrel::core::aabbox3d<float>& box);
