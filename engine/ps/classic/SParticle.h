#pragma once

#include "engine/core/vector3d.h"
#include "engine/video/SColor.h"

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// One particle of the classic particle-system node: a plain record its emitter creates, its
/// affectors change and the node moves, ages and removes. Times are engine milliseconds,
/// velocities distances per millisecond, angles radians.
struct SParticle
{
    /// Node-local, or world space when the node's particles are global.
    core::vector3d<float> position;
    core::vector3d<float> velocity;
    std::uint32_t startTime = 0;
    std::uint32_t endTime = 0;
    video::SColor color;
    video::SColor startColor;
    /// Turned by the node's rotation when the node adopts the particle.
    core::vector3d<float> startVelocity;
    float size = 0;
    float sizeVariation = 0;
    float spinAngle = 0;
    float spinVariation = 0;
};

/// Emitter kinds by `IParticleEmitter::getType`: "Point", "AnimatedMesh", "Box", "Cylinder",
/// "Mesh", "Ring", "Sphere", then null.
extern const char* const ParticleEmitterTypeNames[];
/// Affector kinds by `IParticleAffector::getType`: "None", "Attract", "FadeOut", "Gravity",
/// "Rotate", "Size", "Spin", then null.
extern const char* const ParticleAffectorTypeNames[];

} // namespace scene
} // namespace vitrel
