#pragma once

#include "engine/core/SAllocator.h"
#include "engine/core/aabbox3d.h"
#include "engine/core/rect.h"
#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "engine/core/vitrelTypes.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/SColor.h"

#include <list>

class CMemoryStream;
class IFpsParticleAffector;
class IFpsParticleAttractionAffector;
class IFpsParticleEmitter;
class IFpsParticleFadeOutAffector;
class IFpsParticleGravityAffector;
class IFpsParticleRotationAffector;
class IFpsParticleSizeAffector;
class IFpsParticleSpinAffector;

namespace boost
{
template <class T>
class intrusive_ptr;
} // namespace boost

namespace vitrel
{
namespace video
{
class CMaterial;
} // namespace video
} // namespace vitrel

/// How a game particle system would orient its quads. Only the default kind exists; the value is
/// stored and not consulted by the drawing.
enum E_FPS_PARTICLE_BILLBOARD_TYPE
{
    EFPBT_DEFAULT = 0
};

/// A game particle system as a scene node: one emitter, an ordered list of affectors and the live
/// particles, whose records come from the shared pool of game particles. Times are in ms. Every
/// create operation returns a new object holding one reference that belongs to the caller and
/// leaves the node unchanged. Main thread only.
class IFpsParticleSystemSceneNode : public vitrel::scene::ISceneNode
{
public:
    /// The affectors in application order; the node holds one reference on each entry.
    using AffectorList = std::list<IFpsParticleAffector*, vitrel::core::SAllocator<IFpsParticleAffector*, 0>>;

    /// True when particles live in world space, false for the node's space.
    virtual bool getParticlesAreGlobal() const = 0;
    /// Particles already alive keep their coordinates.
    virtual void setParticlesAreGlobal(bool global) = 0;
    /// Quads turn with the particle's motion.
    virtual bool getDirectionalRotation() const = 0;
    virtual void setDirectionalRotation(bool enabled) = 0;
    /// The motion is measured on screen.
    virtual bool getProjectDirection() const = 0;
    virtual void setProjectDirection(bool enabled) = 0;
    /// Emitting life and restart wait bounds (−1: unlimited, no restart) and the start delay, ms.
    /// Stored only: new values are drawn at the next restart.
    virtual void setSysMinLifeTime(vitrel::s32 ms) = 0;
    virtual void setSysMaxLifeTime(vitrel::s32 ms) = 0;
    virtual void setRestartTimeMin(vitrel::s32 ms) = 0;
    virtual void setRestartTimeMax(vitrel::s32 ms) = 0;
    virtual void setStartDelay(vitrel::s32 ms) = 0;
    virtual vitrel::s32 getSysMinLifeTime() const = 0;
    virtual vitrel::s32 getSysMaxLifeTime() const = 0;
    virtual vitrel::s32 getRestartTimeMin() const = 0;
    virtual vitrel::s32 getRestartTimeMax() const = 0;
    virtual vitrel::s32 getStartDelay() const = 0;
    /// The texture rectangle of every quad.
    virtual vitrel::core::rect<vitrel::f32> GetUVMapping() const = 0;
    virtual void SetUVMapping(const vitrel::core::rect<vitrel::f32>& mapping) = 0;
    /// The node's emitter, or null.
    virtual IFpsParticleEmitter* getEmitter() = 0;
    /// Takes a reference on the new emitter (none for null) and releases the previous one.
    virtual void setEmitter(IFpsParticleEmitter* emitter) = 0;
    /// Appends the affector and takes a reference on it; the same affector may be added twice.
    virtual void addAffector(IFpsParticleAffector* affector) = 0;
    /// Removes and releases the first entry holding the affector; absent affectors are ignored.
    virtual void removeAffector(IFpsParticleAffector* affector) = 0;
    virtual const AffectorList& getAffectors() const = 0;
    virtual void removeAllAffectors() = 0;
    /// Removes and releases every size affector, keeping the order of the others.
    virtual void removeAllSizeAffectors() = 0;
    virtual IFpsParticleEmitter*
    createBoxEmitter(const vitrel::core::aabbox3d<vitrel::f32>& box,
                     const vitrel::core::vector3d<vitrel::f32>& direction, vitrel::u32 speedVariation,
                     vitrel::u32 minParticlesPerSecond, vitrel::u32 maxParticlesPerSecond, vitrel::f32 width,
                     vitrel::f32 height, vitrel::s32 sizeVariation,
                     const vitrel::video::SColor& minStartColor, const vitrel::video::SColor& maxStartColor,
                     vitrel::u32 minLifeTime, vitrel::u32 maxLifeTime, vitrel::s32 maxAngleDegreesXY,
                     vitrel::s32 maxAngleDegreesYZ, vitrel::s32 maxAngleDegreesXZ, vitrel::s32 initialRotMin,
                     vitrel::s32 initialRotMax) = 0;
    virtual IFpsParticleAttractionAffector*
    createAttractionAffector(const vitrel::core::vector3d<vitrel::f32>& point, vitrel::f32 speed,
                             bool attract, bool affectX, bool affectY, bool affectZ) = 0;
    virtual IFpsParticleFadeOutAffector*
    createFadeOutParticleAffector(const vitrel::video::SColor& targetColor, vitrel::f32 startTimePercent,
                                  vitrel::f32 endTimePercent) = 0;
    virtual IFpsParticleGravityAffector*
    createGravityAffector(const vitrel::core::vector3d<vitrel::f32>& gravity, vitrel::f32 startTimePercent,
                          vitrel::f32 endTimePercent) = 0;
    /// The new affector is bound to this node: it turns particles about its pivot point plus this
    /// node's emitter centre.
    virtual IFpsParticleRotationAffector*
    createRotationAffector(const vitrel::core::vector3d<vitrel::f32>& minSpeed,
                           const vitrel::core::vector3d<vitrel::f32>& maxSpeed,
                           const vitrel::core::vector3d<vitrel::f32>& pivotPoint,
                           vitrel::f32 startTimePercent, vitrel::f32 endTimePercent) = 0;
    virtual IFpsParticleSizeAffector* createSizeAffector(vitrel::f32 targetWidth, vitrel::f32 targetHeight,
                                                         vitrel::u32 variation, vitrel::f32 startTimePercent,
                                                         vitrel::f32 endTimePercent) = 0;
    virtual IFpsParticleSpinAffector* createSpinAffector(vitrel::s32 minSpin, vitrel::s32 maxSpin,
                                                         vitrel::f32 startTimePercent,
                                                         vitrel::f32 endTimePercent) = 0;
    /// The number of live particles of the node.
    virtual vitrel::u32 getNumberOfParticles() const = 0;
    virtual void setBillboardType(E_FPS_PARTICLE_BILLBOARD_TYPE type) = 0;
    /// Below 1 the colours are pulled toward the fade-out colour when drawn.
    virtual void setTransparency(vitrel::f32 transparency) = 0;
    /// True once the system emits no more, has no particle left and no restart is due.
    virtual bool IsEnded() = 0;
    /// Starts the system's cycle again with new draws; `clearParticles` frees the live particles.
    virtual void Restart(bool clearParticles) = 0;
    virtual void Pause(bool paused) = 0;
    /// Takes a reference on the new material and releases the old one.
    virtual void setMaterial(const boost::intrusive_ptr<vitrel::video::CMaterial>& material) = 0;
    /// The .vdae file the material was taken from, or empty.
    virtual const vitrel::core::stringc& GetMaterialVDAEPath() const = 0;
    virtual void SetMaterialVDAEPath(const vitrel::core::stringc& path) = 0;
    /// Reads a particle-system record. A record cut short leaves the stream's error flag set.
    virtual void Deserialize(CMemoryStream& stream) = 0;
};
