/*
 * Keeps a mesh node's own shadow-caster flag in step with the value passed down its hierarchy.
 */
#include "engine/scene/IMeshSceneNode.h"

namespace vitrel
{
namespace scene
{

void IMeshSceneNode::setNodeHierarchyAsShadowCaster(bool value)
{
    if (value)
        m_flags |= ESNF_SHADOW_CASTER;
    else
        m_flags &= ~ESNF_SHADOW_CASTER;
    ISceneNode::setNodeHierarchyAsShadowCaster(value);
}

} // namespace scene
} // namespace vitrel
