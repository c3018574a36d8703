/*
 * Defines the abstract node through which callers build and configure a classic particle system;
 * `CParticleSystemSceneNode` implements it. A caller asks the node to create an emitter or
 * affector, attaches it with `setEmitter` or `addAffector`, and then releases the reference the
 * creator handed out, because the node takes its own. Creating an object does not attach it, so
 * the second step is required before it can act on this node's particles. A node has one emitter
 * at a time but a whole list of affectors.
 */
#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/dimension2d.h"
#include "engine/ps/classic/IParticleAffector.h"
#include "engine/ps/classic/IParticleAnimatedMeshSceneNodeEmitter.h"
#include "engine/ps/classic/IParticleAttractionAffector.h"
#include "engine/ps/classic/IParticleBoxEmitter.h"
#include "engine/ps/classic/IParticleCylinderEmitter.h"
#include "engine/ps/classic/IParticleEmitter.h"
#include "engine/ps/classic/IParticleFadeOutAffector.h"
#include "engine/ps/classic/IParticleGravityAffector.h"
#include "engine/ps/classic/IParticleMeshEmitter.h"
#include "engine/ps/classic/IParticleRingEmitter.h"
#include "engine/ps/classic/IParticleRotationAffector.h"
#include "engine/ps/classic/IParticleSizeAffector.h"
#include "engine/ps/classic/IParticleSphereEmitter.h"
#include "engine/ps/classic/IParticleSpinAffector.h"
#include "engine/scene/ISceneNode.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// How billboards of classic particles would face the viewer; stored by the node only.
enum E_PARTICLE_BILLBOARD_TYPE : std::int32_t
{
};

/// A scene node with one particle emitter and a list of affectors.
class IParticleSystemSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
    ~IParticleSystemSceneNode() override = default;

    // The implementing node starts at 5 by 5 and serializes the two sides as "ParticleWidth" and
    // "ParticleHeight".
    virtual void setParticleSize(const core::dimension2d<float>& size) = 0;
    // Starts true in the implementing node, whose bounding box stays node-local in either mode.
    virtual void setParticlesAreGlobal(bool global) = 0;
    // Adds no reference for the caller, and is null on a new node. Take a reference before
    // replacing the emitter if the old one is still needed.
    virtual IParticleEmitter* getEmitter() = 0;
    // Release the creator's reference after this call, not before, or the emitter could be
    // destroyed before the node holds it.
    virtual void setEmitter(IParticleEmitter* emitter) = 0;
    virtual void addAffector(IParticleAffector* affector) = 0;
    virtual void removeAllAffectors() = 0;

    // Each creator answers a new object with one reference for the caller; the node keeps none.
    virtual IParticleAnimatedMeshSceneNodeEmitter* createAnimatedMeshSceneNodeEmitter(
        IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3d<float>& direction,
        float normalDirectionModifier, std::int32_t mbNumber, bool everyMeshVertex,
        std::uint32_t minParticlesPerSecond, std::uint32_t maxParticlesPerSecond,
        const video::SColor& minStartColor, const video::SColor& maxStartColor, std::uint32_t minLifeTime,
        std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) = 0;
    // Rates, colours and lifetimes come as pairs with the minimum first. Both halves of a pair
    // share a type, so swapped arguments still compile.
    virtual IParticleBoxEmitter*
    createBoxEmitter(const core::aabbox3d<float>& box, const core::vector3d<float>& direction,
                     std::uint32_t minParticlesPerSecond, std::uint32_t maxParticlesPerSecond,
                     const video::SColor& minStartColor, const video::SColor& maxStartColor,
                     std::uint32_t minLifeTime, std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) = 0;
    // `center`, `normal` and `direction` share one type: the first two place the ring, while the
    // third is the base emitter setting.
    virtual IParticleCylinderEmitter*
    createCylinderEmitter(const core::vector3d<float>& center, float radius,
                          const core::vector3d<float>& normal, float length, bool outlineOnly,
                          const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                          std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                          const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                          std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) = 0;
    // `mbNumber` has no setter in `IParticleMeshEmitter`, so it is chosen here.
    virtual IParticleMeshEmitter*
    createMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection,
                      const core::vector3d<float>& direction, float normalDirectionModifier,
                      std::int32_t mbNumber, bool everyMeshVertex, std::uint32_t minParticlesPerSecond,
                      std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                      const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                      std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) = 0;
    // A point emitter needs no settings beyond the base interface, so the plain type is returned;
    // its default `getType` answers 0.
    virtual IParticleEmitter*
    createPointEmitter(const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                       std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                       const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                       std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) = 0;
    // `radius` and `ringThickness` are adjacent floats, so their order matters.
    virtual IParticleRingEmitter*
    createRingEmitter(const core::vector3d<float>& center, float radius, float ringThickness,
                      const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                      std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                      const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                      std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) = 0;
    virtual IParticleSphereEmitter*
    createSphereEmitter(const core::vector3d<float>& center, float radius,
                        const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                        std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                        const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                        std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees) = 0;
    virtual IParticleAttractionAffector* createAttractionAffector(const core::vector3d<float>& point,
                                                                  float speed, bool attract, bool affectX,
                                                                  bool affectY, bool affectZ) = 0;
    // Takes the time as an unsigned integer, whereas `setFadeOutTime` accepts a float.
    virtual IParticleFadeOutAffector* createFadeOutParticleAffector(const video::SColor& targetColor,
                                                                    std::uint32_t fadeOutTime) = 0;
    virtual IParticleGravityAffector* createGravityAffector(const core::vector3d<float>& gravity,
                                                            std::uint32_t timeForceLost) = 0;
    // Speed comes before the pivot; both are vectors, so a swap compiles but changes the motion.
    virtual IParticleRotationAffector* createRotationAffector(const core::vector3d<float>& speed,
                                                              const core::vector3d<float>& pivotPoint) = 0;
    virtual IParticleSizeAffector* createSizeAffector(float targetSize, float variation,
                                                      std::uint32_t growForTime,
                                                      std::uint32_t fadeForTime) = 0;
    virtual IParticleSpinAffector* createSpinAffector(std::uint32_t spinTime, float variation) = 0;

    // Counts live particles, not all those ever emitted.
    virtual std::uint32_t getNumberOfParticles() const = 0;
    virtual void setBillboardType(E_PARTICLE_BILLBOARD_TYPE type) = 0;
    // Starts at 1.0 in the implementing node, which stores the value but draws nothing itself.
    virtual void setTransparency(float transparency) = 0;
};

} // namespace scene
} // namespace vitrel
