/*
 * Defines the name tables for particle emitter and affector kinds, each closed by a null pointer
 * so a walk over it needs no separate count.
 */
#include "engine/ps/classic/SParticle.h"

namespace vitrel
{
namespace scene
{

const char* const ParticleEmitterTypeNames[] = {"Point", "AnimatedMesh", "Box",    "Cylinder",
                                                "Mesh",  "Ring",         "Sphere", nullptr};
const char* const ParticleAffectorTypeNames[] = {"None",   "Attract", "FadeOut", "Gravity",
                                                 "Rotate", "Size",    "Spin",    nullptr};

} // namespace scene
} // namespace vitrel
