#include "engine/scene/CSceneNodeAnimatorRotation.h"

#include "engine/io/IAttributes.h"
#include "engine/scene/ISceneNode.h"

#include <algorithm>
#include <cmath>

namespace vitrel
{
namespace scene
{

CSceneNodeAnimatorRotation::CSceneNodeAnimatorRotation(unsigned int startTime,
                                                       const core::quaternion& rotation)
    : m_rotation(rotation), m_lastTime(startTime)
{
}

void CSceneNodeAnimatorRotation::animateNode(ISceneNode* node, unsigned int timeMs)
{
    if (!node || timeMs == m_lastTime)
        return;
    const float factor = static_cast<float>(timeMs - m_lastTime) * 0.1f;
    m_lastTime = timeMs;

    // The stored rotation as an angle about a unit axis (a rotation by 2·acos(w)); a rotation of
    // no angle, or a quaternion of no length, turns nothing.
    const float length = std::sqrt(m_rotation.X * m_rotation.X + m_rotation.Y * m_rotation.Y +
                                   m_rotation.Z * m_rotation.Z + m_rotation.W * m_rotation.W);
    if (!(length > 0.0f))
        return;
    const float w = std::clamp(m_rotation.W / length, -1.0f, 1.0f);
    const float angle = 2.0f * std::acos(w);
    core::vector3d<float> axis(m_rotation.X, m_rotation.Y, m_rotation.Z);
    if (axis.getLengthSQ() == 0.0f || !std::isfinite(angle))
        return;
    axis.normalize();
    core::quaternion step;
    step.fromAngleAxis(angle * factor, axis);

    // Applied after the node's own rotation (a × b applies a first).
    core::quaternion turned = node->getRotation() * step;
    turned.normalize();
    node->setRotation(turned);
}

void CSceneNodeAnimatorRotation::serializeAttributes(io::IAttributes* out,
                                                     io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addQuaternion("Rotation", m_rotation, false);
}

void CSceneNodeAnimatorRotation::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    m_rotation = in->getQuaternion("Rotation");
}

ISceneNodeAnimator* CSceneNodeAnimatorRotation::createClone()
{
    return new CSceneNodeAnimatorRotation(m_lastTime, m_rotation);
}

} // namespace scene
} // namespace vitrel
