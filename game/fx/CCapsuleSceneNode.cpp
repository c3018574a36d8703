/*
 * Builds a capsule from three loaded child nodes, then shapes it only by moving, turning and
 * scaling them. Init loads and attaches them, then calls both setters, which can be called again
 * later. Each setter changes only its own axes of the body's scale, so their order doesn't matter.
 */
#include "game/fx/CCapsuleSceneNode.h"

#include "engine/collada/CRootSceneNode.h"
#include "engine/core/quaternion.h"
#include "game/fx/CCustomColladaFactory.h"

#include <cmath>

using namespace vitrel;

CCapsuleSceneNode::CCapsuleSceneNode(int id) : ISceneNode(id), m_boundingBox(-1, -1, -1, 1, 1, 1) {}

CCapsuleSceneNode::~CCapsuleSceneNode()
{
    // Detaches each child first, while this node's own reference still keeps it alive, then gives
    // that reference up.
    for (scene::ISceneNode* child : {m_topCap, m_bottomCap, m_body})
    {
        if (child)
        {
            child->remove();
            child->drop();
        }
    }
}

void CCapsuleSceneNode::Init()
{
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    m_topCap = ConstructColladaScene("SemiSphere.vdae");
    m_bottomCap = ConstructColladaScene("SemiSphere.vdae");
    m_body = ConstructColladaScene("Cylinder.vdae");
    for (scene::ISceneNode* child : {m_topCap, m_bottomCap, m_body})
        addChild(child);
    if (m_bottomCap)
    {
        // A half turn about X, from half angles: the cap's flat side faces up.
        const float half = static_cast<float>(3.14159265358979 / 2.0);
        core::quaternion turn(static_cast<float>(std::sin(static_cast<double>(half))), 0.0f, 0.0f,
                              static_cast<float>(std::cos(static_cast<double>(half))));
        turn.normalize();
        m_bottomCap->setRotation(turn);
    }
    SetHeight(10.0f);
    SetRadius(10.0f);
}

void CCapsuleSceneNode::SetHeight(float height)
{
    m_height = height;
    if (m_body)
    {
        const core::vector3d<float>& scale = m_body->getScale();
        // Keeps the X and Y set by SetRadius; a height of 25 gives a Z scale of 2.5 and caps at
        // ±12.5.
        m_body->setScale(core::vector3d<float>(scale.X, scale.Y, height / 10.0f));
    }
    if (m_topCap)
        m_topCap->setPosition(core::vector3d<float>(0, 0, height / 2.0f));
    if (m_bottomCap)
        m_bottomCap->setPosition(core::vector3d<float>(0, 0, -height / 2.0f));
}

void CCapsuleSceneNode::SetRadius(float radius)
{
    m_radius = radius;
    const float k = radius / 10.0f;
    if (m_body)
    {
        const core::vector3d<float>& scale = m_body->getScale();
        m_body->setScale(core::vector3d<float>(k, k, scale.Z));
    }
    // The caps scale on all three axes to stay round; at radius 5, k is 0.5.
    for (scene::ISceneNode* cap : {m_topCap, m_bottomCap})
    {
        if (cap)
            cap->setScale(core::vector3d<float>(k, k, k));
    }
}
