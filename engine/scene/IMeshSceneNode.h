#pragma once

#include "engine/scene/IMesh.h"
#include "engine/scene/ISceneNode.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace scene
{

/// A scene node that draws a mesh.
class IMeshSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// Sets or clears `ESNF_SHADOW_CASTER` on this node, then passes the call to each child.
    void setNodeHierarchyAsShadowCaster(bool value) override;

    virtual void setMesh(const boost::intrusive_ptr<IMesh>& mesh) = 0;
    virtual boost::intrusive_ptr<IMesh> getMesh() const = 0;
};

} // namespace scene
} // namespace vitrel
