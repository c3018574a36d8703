/*
 * Extends the base emitter interface with a shared, read-only mesh and options for using its
 * normals and vertices.
 */
#pragma once

#include "engine/ps/classic/IParticleEmitter.h"
#include "engine/scene/IMesh.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace scene
{

/// An emitter bound to a mesh.
class IParticleMeshEmitter : public IParticleEmitter
{
public:
    virtual void setMesh(const boost::intrusive_ptr<const IMesh>& mesh) = 0;
    virtual void setUseNormalDirection(bool use) = 0;
    virtual void setNormalDirectionModifier(float modifier) = 0;
    virtual void setEveryMeshVertex(bool every) = 0;
    // Answers a reference to a smart pointer; copy it to keep the mesh alive independently of the
    // emitter.
    virtual const boost::intrusive_ptr<const IMesh>& getMesh() const = 0;
    virtual bool isUsingNormalDirection() const = 0;
    virtual float getNormalDirectionModifier() const = 0;
    virtual bool getEveryMeshVertex() const = 0;
    // Must match `ParticleEmitterTypeNames`.
    int getType() const override { return 4; }
};

} // namespace scene
} // namespace vitrel
