/*
 * Makes a grouping node with culling off; clones take the id through the constructor and the rest
 * afterwards.
 */
#include "engine/scene/CEmptySceneNode.h"

namespace vitrel
{
namespace scene
{

CEmptySceneNode::CEmptySceneNode(int id) : ISceneNode(id)
{
    setAutomaticCulling(EAC_OFF);
}

ISceneNode* CEmptySceneNode::clone()
{
    auto* copy = new CEmptySceneNode(getID());
    copy->cloneMembers(this);
    copy->m_box = m_box;
    return copy;
}

} // namespace scene
} // namespace vitrel
