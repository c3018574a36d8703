/*
 * Turns a cover record into a world-space cover point and then fits it to a zone. `InitFrom` must
 * run before `Init`, because `Init` snaps the position that `InitFrom` wrote.
 */
#include "game/objects/CCoverPoint.h"

#include "game/objects/CContainerCoverPoint.h"
#include "game/objects/INavigationServices.h"

#include <cmath>

void CCoverPoint::InitFrom(const CContainerCoverPoint* entry,
                           const vitrel::core::CMatrix4<float>& objectTransform,
                           const vitrel::core::CMatrix4<float>& objectRotation)
{
    if (entry == nullptr)
        return;
    objectTransform.transformVect(position, entry->m_position);
    const double t = static_cast<double>(entry->m_facing) * 3.14159265358979323846 / 180.0;
    // Yaw 0 faces +Y; yaw 90 gives (−1, 0, 0).
    const vitrel::core::vector3d<float> facing(static_cast<float>(-std::sin(t)),
                                               static_cast<float>(std::cos(t)), 0.0f);
    objectRotation.rotateVect(direction, facing);
    cosAngle = std::cos(entry->m_angle);
    flags = (entry->m_flag1 ? 0x1 : 0) | (entry->m_flag2 ? 0x2 : 0) | (entry->m_flag3 ? 0x4 : 0);
}

bool CCoverPoint::Init(IZone* zone)
{
    reservedBy = nullptr;
    // Starting from the position itself makes the offset zero when no mesh is consulted, so the
    // point is accepted.
    vitrel::core::vector3d<float> snapped = position;
    if (INavigationServices* navigation = INavigationServices::Get())
        if (zone != nullptr && navigation->HasNavMesh(zone))
            navigation->GetClosestPointOnMesh(zone, position, snapped);
    const float dx = snapped.X - position.X;
    const float dy = snapped.Y - position.Y;
    // Height is ignored: offsets of 48 and 64 give 2304 + 4096 = 6400, which still passes.
    if (dx * dx + dy * dy > kMaxSnapDistanceSq)
    {
        valid = false;
        return false;
    }
    position = snapped;
    return true;
}
