#pragma once

#include "engine/scene/ISceneNode.h"

namespace vitrel
{
namespace scene
{

/// A node whose relative transformation is given as a whole matrix.
class IDummyTransformationSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// The stored matrix; changing it in place does not move the node.
    virtual core::CMatrix4<float>& getRelativeTransformationMatrix() = 0;
    /// Stores `m` and takes it apart into the node's position, rotation and scale.
    virtual void setRelativeTransformationMatrix(const core::CMatrix4<float>& m) = 0;
};

} // namespace scene
} // namespace vitrel
