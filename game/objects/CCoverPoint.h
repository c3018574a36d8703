#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"

class CContainerCoverPoint;
class CGameObject;
class IZone;

/// A place a soldier can take cover at, built by its level object from one entry of the object's
/// cover record: a world position snapped onto the zone's navigation mesh, a facing direction, a
/// protected cone and three flags. The carrying object owns it; the zone lists it when the snap
/// accepts it; the soldier AI reserves and leaves it. Main thread only.
class CCoverPoint
{
public:
    /// Farthest horizontal distance (80 units, squared) between a point and its place on the
    /// navigation mesh for the zone to accept it.
    static constexpr float kMaxSnapDistanceSq = 6400.0f;

    /// `reservedBy` null, `valid` true, every vector and number 0.
    explicit CCoverPoint(CGameObject* object) : object(object) {}

    /// Fills the point from one record entry: the position through `objectTransform` (the object's
    /// rotation, scale and position), the direction (−sin t, cos t, 0) for the record's yaw t
    /// (degrees, converted in double) turned by `objectRotation`, the cosine of the record's angle
    /// (radians) and the flag bits 0x1, 0x2, 0x4 from its three bytes. A null entry changes nothing.
    void InitFrom(const CContainerCoverPoint* entry, const vitrel::core::CMatrix4<float>& objectTransform,
                  const vitrel::core::CMatrix4<float>& objectRotation);

    /// Frees the point and snaps it onto the navigation mesh `zone` uses now (through the
    /// navigation services). True when the zone may list it: without a mesh (or without the
    /// navigation services) always, the position unchanged; with one when the mesh's closest point
    /// lies within 80 units horizontally, which becomes the position. Otherwise `valid` turns false.
    bool Init(IZone* zone);

    /// The soldier holding the point, or null.
    CGameObject* reservedBy = nullptr;
    /// The level object that carries the point.
    CGameObject* object;
    /// False once the point lay too far from its zone's navigation mesh.
    bool valid = true;
    /// World position (snapped onto the mesh).
    vitrel::core::vector3d<float> position{0.0f, 0.0f, 0.0f};
    /// World facing direction, unit length.
    vitrel::core::vector3d<float> direction{0.0f, 0.0f, 0.0f};
    /// Bits 0x1, 0x2, 0x4 from the record's three flag bytes.
    int flags = 0;
    /// Cosine of the half-width of the protected cone.
    float cosAngle = 0.0f;
};
