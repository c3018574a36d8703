#pragma once

#include "engine/scene/ISceneNode.h"
#include "engine/scene/IText.h"

namespace vitrel
{
namespace scene
{

/// A scene node showing text.
class ITextSceneNode : public IText, public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
};

} // namespace scene
} // namespace vitrel
