/*
 * Moves a node round a circle whose plane is given by a direction vector. The direction is turned
 * into two perpendicular unit axes when the animator is built and again after loading; each frame
 * then only mixes them by cosine and sine. Changing the direction without running init() again
 * would leave the axes in the old plane.
 */
#include "engine/scene/CSceneNodeAnimatorFlyCircle.h"

#include "engine/io/IAttributes.h"
#include "engine/scene/ISceneNode.h"

#include <cmath>

namespace vitrel
{
namespace scene
{

CSceneNodeAnimatorFlyCircle::CSceneNodeAnimatorFlyCircle(unsigned int startTime,
                                                         const core::vector3d<float>& center, float radius,
                                                         float speed, const core::vector3d<float>& direction)
    : m_center(center), m_direction(direction), m_radius(radius), m_speed(speed), m_startTime(startTime)
{
    init();
}

void CSceneNodeAnimatorFlyCircle::init()
{
    m_direction.normalize();
    // The helper axis must not be parallel to the direction, or the cross product is zero: with Y
    // not 0 the direction cannot lie along X, and with Y at 0 it cannot lie along Y. Direction (0,
    // 1, 0) gives V = (0, 0, −1) and U = (−1, 0, 0), so that circle begins at −X from the center.
    if (m_direction.Y != 0.0f)
        m_vecV = m_direction.crossProduct(core::vector3d<float>(50.0f, 0.0f, 0.0f));
    else
        m_vecV = m_direction.crossProduct(core::vector3d<float>(0.0f, 50.0f, 0.0f));
    m_vecV.normalize();
    m_vecU = m_direction.crossProduct(m_vecV);
    m_vecU.normalize();
}

void CSceneNodeAnimatorFlyCircle::animateNode(ISceneNode* node, unsigned int timeMs)
{
    if (!node)
        return;
    // The unsigned difference stays right when the millisecond clock wraps past its maximum. At
    // speed 0.001, 1571 ms give t ≈ π/2, a quarter turn, which puts the node at center + V ·
    // radius.
    const float t = static_cast<float>(timeMs - m_startTime) * m_speed;
    node->setPosition(m_center + (m_vecU * std::cos(t) + m_vecV * std::sin(t)) * m_radius);
}

void CSceneNodeAnimatorFlyCircle::serializeAttributes(io::IAttributes* out,
                                                      io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("Center", m_center, false);
    out->addFloat("Radius", m_radius, false);
    out->addFloat("Speed", m_speed, false);
    out->addVector3d("Direction", m_direction, false);
}

void CSceneNodeAnimatorFlyCircle::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    m_center = in->getVector3d("Center");
    m_radius = in->getFloat("Radius");
    m_speed = in->getFloat("Speed");
    m_direction = in->getVector3d("Direction");
    m_startTime = 0;
    // Has to come before init(): a zero direction defines no plane, and both cross products would
    // be zero.
    if (m_direction.equals(core::vector3d<float>(0.0f, 0.0f, 0.0f), 0.000001f))
        m_direction.set(0.0f, 1.0f, 0.0f);
    init();
}

ISceneNodeAnimator* CSceneNodeAnimatorFlyCircle::createClone()
{
    return new CSceneNodeAnimatorFlyCircle(m_startTime, m_center, m_radius, m_speed, m_direction);
}

} // namespace scene
} // namespace vitrel
