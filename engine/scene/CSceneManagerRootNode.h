#pragma once

#include "engine/scene/CEmptySceneNode.h"

namespace vitrel
{
namespace scene
{

/// The root of a scene manager's tree: an empty node with id −1 and type "smgr" whose attributes
/// are the manager's own.
class CSceneManagerRootNode : public CEmptySceneNode
{
public:
    /// The owner is not grabbed; the manager owns this node.
    explicit CSceneManagerRootNode(CSceneManager* owner);

    E_SCENE_NODE_TYPE getType() const override { return ESNT_SCENE_MANAGER; }
    /// Forwarded to the owning manager.
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    CSceneManager* m_owner;
};

} // namespace scene
} // namespace vitrel
