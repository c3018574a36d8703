#pragma once

#include "engine/collada/RelPtr.h"

namespace vitrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{
class ISceneNode;
}
namespace collada
{

class CColladaDatabase;
class CRootSceneNode;
class IParticleSystemSceneNode;
struct SEmitter;
struct SForce;
struct SVNPSEmitter;

/// How the factory's particle operations reach the particle library, which lives above this one:
/// the particle library fills these at start-up (`vitrel::ps::installParticleFactoryHooks`). Each
/// builds and prepares the node of one emitter record (new node, the creator's reference); an empty
/// entry means particle systems are not available, and the factory builds none.
struct SParticleFactoryHooks
{
    IParticleSystemSceneNode* (*createParticleSystem)(const CColladaDatabase& database,
                                                      video::IVideoDriver* driver, SEmitter* emitter,
                                                      res::vector<res::String>* forceUIDs,
                                                      CRootSceneNode* root) = nullptr;
    IParticleSystemSceneNode* (*createVitrelNewParticleSystem)(const CColladaDatabase& database,
                                                               video::IVideoDriver* driver,
                                                               SVNPSEmitter* emitter,
                                                               res::vector<res::String>* forceUIDs,
                                                               CRootSceneNode* root) = nullptr;
    /// The gravity, wind and deflector force nodes of a force record (new node, the creator's
    /// reference).
    scene::ISceneNode* (*createParticleSystemGravityForce)(const CColladaDatabase& database,
                                                           SForce* force) = nullptr;
    scene::ISceneNode* (*createParticleSystemWindForce)(const CColladaDatabase& database,
                                                        SForce* force) = nullptr;
    scene::ISceneNode* (*createParticleSystemDeflectorForce)(const CColladaDatabase& database,
                                                             SForce* force) = nullptr;
};

/// The process-wide hooks; empty until the particle library installs its own. Main thread only.
SParticleFactoryHooks& getParticleFactoryHooks();

} // namespace collada
} // namespace vitrel
