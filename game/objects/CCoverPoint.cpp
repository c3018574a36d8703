#include "game/objects/CCoverPoint.h"

#include "game/objects/CContainerCoverPoint.h"

#include <cmath>

void CCoverPoint::InitFrom(const CContainerCoverPoint* record, const vitrel::core::CMatrix4<float>& placement,
                           const vitrel::core::CMatrix4<float>& rotation)
{
    if (record == nullptr)
        return;
    placement.transformVect(m_position, record->m_position);
    vitrel::core::vector3d<float> facing(0.0f, 1.0f, 0.0f);
    facing.rotateXYBy(record->m_facing);
    rotation.rotateVect(m_facing, facing);
    m_flags = (record->m_flag1 ? 1 : 0) | (record->m_flag2 ? 2 : 0) | (record->m_flag3 ? 4 : 0);
    m_cosAngle =
        static_cast<float>(std::cos(static_cast<double>(record->m_angle) * 3.14159265358979323846 / 180.0));
}
