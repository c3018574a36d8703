/*
 * Extends the base emitter interface with a scene node to emit from and options for using its
 * normals and vertices.
 */
#pragma once

#include "engine/ps/classic/IParticleEmitter.h"

namespace vitrel
{
namespace scene
{

// A forward declaration is enough, since the interface handles only pointers to the node.
class IAnimatedMeshSceneNode;

/// An emitter bound to an animated-mesh scene node.
class IParticleAnimatedMeshSceneNodeEmitter : public IParticleEmitter
{
public:
    virtual void setAnimatedMeshSceneNode(IAnimatedMeshSceneNode* node) = 0;
    virtual void setUseNormalDirection(bool use) = 0;
    virtual void setNormalDirectionModifier(float modifier) = 0;
    virtual void setEveryMeshVertex(bool every) = 0;
    virtual IAnimatedMeshSceneNode* getAnimatedMeshSceneNode() const = 0;
    virtual bool isUsingNormalDirection() const = 0;
    virtual float getNormalDirectionModifier() const = 0;
    virtual bool getEveryMeshVertex() const = 0;
    // Affector kinds also use 1, but index a separate name table.
    int getType() const override { return 1; }
};

} // namespace scene
} // namespace vitrel
