/*
 * Makes the root of a scene tree stand in for its manager when attributes are saved or loaded.
 * Both directions go straight to the owner, so the base class's attribute code is not run for this
 * node.
 */
#include "engine/scene/CSceneManagerRootNode.h"

#include "engine/scene/CSceneManager.h"

namespace vitrel
{
namespace scene
{

CSceneManagerRootNode::CSceneManagerRootNode(CSceneManager* owner) : CEmptySceneNode(-1), m_owner(owner)
{
    m_sceneManager = owner;
}

void CSceneManagerRootNode::serializeAttributes(io::IAttributes* out,
                                                io::SAttributeReadWriteOptions* options) const
{
    m_owner->serializeAttributes(out, options);
}

void CSceneManagerRootNode::deserializeAttributes(io::IAttributes* in,
                                                  io::SAttributeReadWriteOptions* options)
{
    m_owner->deserializeAttributes(in, options);
}

} // namespace scene
} // namespace vitrel
