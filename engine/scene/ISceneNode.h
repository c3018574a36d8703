#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/matrix4.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// A node of the scene graph, as the game objects use it: transform, visibility, identity,
/// parenting and search. Reference-counted; a parent holds one reference to each child.
class ISceneNode : public IReferenceCounted
{
public:
    /// The node kind as a four-character code.
    virtual std::uint32_t getType() const = 0;
    virtual void setVisible(bool visible) = 0;
    /// Position relative to the parent.
    virtual void setPosition(const core::vector3d<float>& position) = 0;
    /// Rotation relative to the parent.
    virtual void setRotation(const core::quaternion& rotation) = 0;
    virtual core::quaternion getRotation() const = 0;
    virtual void setScale(const core::vector3d<float>& scale) = 0;
    virtual void setID(std::int32_t id) = 0;
    /// The transformation to world space as of the last `updateAbsolutePosition`.
    virtual const core::CMatrix4<float>& getAbsoluteTransformation() const = 0;
    virtual core::vector3d<float> getAbsolutePosition() const = 0;
    /// Recomputes the absolute transformation from the parent's current one; with `recursive`
    /// the whole subtree below the node follows.
    virtual void updateAbsolutePosition(bool recursive = false) = 0;
    /// Makes `child` a child of this node, taking it out of its previous parent.
    virtual void addChild(ISceneNode* child) = 0;
    /// Takes the node out of its parent.
    virtual void remove() = 0;
    /// Advances the node's animation to `timeMs`.
    virtual void onAnimate(std::uint32_t timeMs) = 0;
    /// The first node of this subtree (this node included) with that name, or null.
    virtual ISceneNode* getSceneNodeFromName(const char* name) = 0;
};

} // namespace scene
} // namespace vitrel
