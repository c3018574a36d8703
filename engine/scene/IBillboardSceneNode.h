#pragma once

#include "engine/scene/IBillboard.h"
#include "engine/scene/ISceneNode.h"

namespace vitrel
{
namespace scene
{

/// A scene node drawn as a camera-facing rectangle.
class IBillboardSceneNode : public IBillboard, public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
};

} // namespace scene
} // namespace vitrel
