#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"

class CContainerCoverPoint;
class CGameObject;
class IZone;

/// A place an actor can take cover at, built by its object from a cover record element. This holds
/// what the object gives it (place, facing, flags, angle); the AI that chooses cover reads it.
class CCoverPoint
{
public:
    explicit CCoverPoint(CGameObject* owner) : m_owner(owner) {}

    /// Takes the position through `placement` (the object's placement matrix), the facing (+y
    /// turned by the record's facing degrees about the vertical axis, then by `rotation`), flag
    /// bits 1, 2 and 4 from the record's three flags and the cosine of its angle (degrees).
    void InitFrom(const CContainerCoverPoint* record, const vitrel::core::CMatrix4<float>& placement,
                  const vitrel::core::CMatrix4<float>& rotation);

    /// Snaps the cover point onto a navigation mesh of `zone`; false when it lies too far from it to
    /// be used there. The navigation library, which knows the meshes, installs the snapping at
    /// start-up; without it every cover point is kept where it is.
    bool Init(IZone* zone) { return s_snap != nullptr ? s_snap(*this, zone) : true; }
    using SnapFn = bool (*)(CCoverPoint& coverPoint, IZone* zone);
    static void SetSnap(SnapFn snap) { s_snap = snap; }
    void SetPosition(const vitrel::core::vector3d<float>& position) { m_position = position; }

    /// The actor that holds the cover point, or null when it is free (set by the AI).
    CGameObject* GetOccupant() const { return m_occupant; }
    void SetOccupant(CGameObject* occupant) { m_occupant = occupant; }

    CGameObject* GetOwner() const { return m_owner; }
    const vitrel::core::vector3d<float>& GetPosition() const { return m_position; }
    /// Unit facing direction in world space.
    const vitrel::core::vector3d<float>& GetFacing() const { return m_facing; }
    int GetFlags() const { return m_flags; }
    float GetCosAngle() const { return m_cosAngle; }

private:
    CGameObject* m_owner;
    vitrel::core::vector3d<float> m_position;
    vitrel::core::vector3d<float> m_facing{0.0f, 1.0f, 0.0f};
    int m_flags = 0;
    float m_cosAngle = 1.0f;
    CGameObject* m_occupant = nullptr;

    inline static SnapFn s_snap = nullptr;
};
