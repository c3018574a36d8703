/*
 * Keeps a moving node from passing through the world and makes it fall. Other code moves the node
 * freely; each animation call then treats the change since the last position as a wish, has the
 * collision manager work out how far it can go, and overwrites the node's position with the
 * result. That result becomes the start of the next step, and whether the node fell decides how
 * strong the next gravity step is. Gravity is held per millisecond, so the constructor and the
 * clone convert it.
 */
#include "engine/scene/CSceneNodeAnimatorCollisionResponse.h"

#include "engine/io/IAttributes.h"
#include "engine/os/Timer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/ISceneCollisionManager.h"
#include "engine/scene/ITriangleSelector.h"

namespace vitrel
{
namespace scene
{

CSceneNodeAnimatorCollisionResponse::CSceneNodeAnimatorCollisionResponse(
    CSceneManager* manager, ITriangleSelector* world, ISceneNode* node,
    const core::vector3d<float>& ellipsoidRadius, const core::vector3d<float>& gravityPerSecond,
    const core::vector3d<float>& ellipsoidTranslation, float slidingSpeed)
    : m_radius(ellipsoidRadius), m_gravity(gravityPerSecond * 0.001f), m_translation(ellipsoidTranslation),
      m_world(world), m_sceneManager(manager), m_slidingSpeed(slidingSpeed)
{
    if (m_world)
        m_world->grab();
    setNode(node);
}

CSceneNodeAnimatorCollisionResponse::~CSceneNodeAnimatorCollisionResponse()
{
    if (m_world)
        m_world->drop();
}

void CSceneNodeAnimatorCollisionResponse::setNode(ISceneNode* node)
{
    m_node = node;
    if (m_node)
    {
        m_lastPosition = m_node->getPosition();
        m_isCamera = m_node->getType() == ESNT_CAMERA;
    }
    // Restarting both clocks keeps time spent before the binding out of the first step.
    m_lastTime = os::Timer::getTime();
    m_fallStartTime = m_lastTime;
}

void CSceneNodeAnimatorCollisionResponse::setWorld(ITriangleSelector* world)
{
    // A fall belongs to the old world, so the new one starts with the node at rest.
    m_falling = false;
    m_lastTime = os::Timer::getTime();
    m_fallStartTime = m_lastTime;
    // Grabbed first, so that setting the world it already has keeps it alive.
    if (world)
        world->grab();
    if (m_world)
        m_world->drop();
    m_world = world;
}

void CSceneNodeAnimatorCollisionResponse::animateNode(ISceneNode* node, unsigned int timeMs)
{
    // The first call for another node only records where it is, as there is no earlier position to
    // measure a move from.
    if (node != m_node)
    {
        setNode(node);
        return;
    }
    if (!m_world || !m_node)
        return;

    const unsigned int elapsed = timeMs - m_lastTime;
    m_lastTime = timeMs;
    const core::vector3d<float> position = m_node->getPosition();
    const core::vector3d<float> movement = position - m_lastPosition;
    // While falling the step grows with the time already fallen (unsigned 32-bit product).
    core::vector3d<float> gravityStep = m_gravity;
    // At rest the plain gravity is a small push that lets the collision test find out whether
    // there is ground. In a fall, gravity −0.01 with 16 ms elapsed and 100 ms fallen gives −0.01 ×
    // 1600 = −16.
    if (m_falling)
        gravityStep *= static_cast<float>(elapsed * (timeMs - m_fallStartTime));

    // At rest with no gravity the query is skipped. The same holds for a second call at the same
    // time during a fall, which leaves the falling flag as it was.
    if (movement + gravityStep != core::vector3d<float>(0.0f, 0.0f, 0.0f))
    {
        core::triangle3d<float> triangle;
        bool fell = false;
        // Stays the result when there is no collision manager, so the node keeps its own move.
        // Otherwise the sweep runs from the last position, with the translation taken off to reach
        // the ellipsoid and put back afterwards.
        core::vector3d<float> newPosition = position;
        if (ISceneCollisionManager* collisions =
                m_sceneManager ? m_sceneManager->getSceneCollisionManager() : nullptr)
            newPosition = collisions->getCollisionResultPosition(m_world, m_lastPosition - m_translation,
                                                                 m_radius, movement, triangle, fell,
                                                                 m_slidingSpeed, gravityStep) +
                          m_translation;
        if (fell)
        {
            // The start time is set only when a fall begins; setting it on each step would stop
            // the fall from gathering speed.
            if (!m_falling)
                m_fallStartTime = timeMs;
            m_falling = true;
        }
        else
            m_falling = false;
        m_node->setPosition(newPosition);
    }

    if (m_isCamera && m_animateCameraTarget)
    {
        // Only what the collision added to the node's own move.
        const core::vector3d<float> correction = m_node->getPosition() - m_lastPosition - movement;
        // If the node moved 10 and was stopped at 7, the correction is 7 − 10 = −3. The node's own
        // 10 is left out, so the target follows only the part the collision changed.
        auto* camera = static_cast<ICameraSceneNode*>(m_node);
        camera->setTarget(camera->getTarget() + correction);
    }
    // Comes last because the correction above still needs the old position.
    m_lastPosition = m_node->getPosition();
}

void CSceneNodeAnimatorCollisionResponse::serializeAttributes(io::IAttributes* out,
                                                              io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("Radius", m_radius, false);
    // Written per millisecond as held, and read back the same way, so a round trip needs no
    // scaling. The sliding speed, the world and the node are not among the attributes.
    out->addVector3d("Gravity", m_gravity, false);
    out->addVector3d("Translation", m_translation, false);
    out->addBool("AnimateCameraTarget", m_animateCameraTarget, false);
}

void CSceneNodeAnimatorCollisionResponse::deserializeAttributes(io::IAttributes* in,
                                                                io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    m_radius = in->getVector3d("Radius");
    m_gravity = in->getVector3d("Gravity");
    m_translation = in->getVector3d("Translation");
    m_animateCameraTarget = in->getBool("AnimateCameraTarget");
}

CSceneNodeAnimatorCollisionResponse* CSceneNodeAnimatorCollisionResponse::createClone()
{
    // Gravity goes back to per second because the constructor scales it down again. The clone is
    // bound to the same node, takes its own reference on the world and starts out not falling.
    return new CSceneNodeAnimatorCollisionResponse(m_sceneManager, m_world, m_node, m_radius,
                                                   m_gravity * 1000.0f, m_translation, m_slidingSpeed);
}

} // namespace scene
} // namespace vitrel
