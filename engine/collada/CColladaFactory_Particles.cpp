/*
 * Routes the building of emitters and forces to function hooks, so nothing here builds a particle
 * system itself. Each factory method takes its hook from the one table that
 * getParticleFactoryHooks() shares, refuses a null emitter or force silently, logs an error when
 * the hook is not set, and otherwise returns whatever the hook returns. A hook has to be set in
 * that table before the first call that needs it; until then callers get null.
 */
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/SEmitter.h"
#include "engine/collada/SParticleFactoryHooks.h"
#include "engine/os/Printer.h"

namespace vitrel
{
namespace collada
{

namespace
{

// Keeps a null c_str() away from the %s of the log calls, where a null pointer is undefined
// behaviour.
const char* idOf(const res::String& id)
{
    return id.c_str() ? id.c_str() : "";
}

void logUnavailable(const char* id)
{
    os::Printer::logf(ELL_ERROR, "Emitter [%s] not built: particle systems are not available", id);
}

} // namespace

SParticleFactoryHooks& getParticleFactoryHooks()
{
    // Built on the first call and then kept, so it can be reached even during static
    // initialisation elsewhere; returning a reference lets a caller's assignment to a hook reach
    // the later lookups.
    static SParticleFactoryHooks hooks;
    return hooks;
}

IParticleSystemSceneNode* CColladaFactory::createVitrelNewParticleSystem(const CColladaDatabase& database,
                                                                         video::IVideoDriver* driver,
                                                                         SVNPSEmitter* emitter,
                                                                         res::vector<res::String>* forceUIDs,
                                                                         CRootSceneNode* root)
{
    // Tested before the hook, since the unavailable path reads emitter->Id.
    if (!emitter)
        return nullptr;
    if (!getParticleFactoryHooks().createVitrelNewParticleSystem)
    {
        logUnavailable(idOf(emitter->Id));
        return nullptr;
    }
    return getParticleFactoryHooks().createVitrelNewParticleSystem(database, driver, emitter, forceUIDs,
                                                                   root);
}

IParticleSystemSceneNode* CColladaFactory::createParticleSystem(const CColladaDatabase& database,
                                                                video::IVideoDriver* driver,
                                                                SEmitter* emitter,
                                                                res::vector<res::String>* forceUIDs,
                                                                CRootSceneNode* root)
{
    if (!emitter)
        return nullptr;
    if (!getParticleFactoryHooks().createParticleSystem)
    {
        logUnavailable(idOf(emitter->Id));
        return nullptr;
    }
    return getParticleFactoryHooks().createParticleSystem(database, driver, emitter, forceUIDs, root);
}

namespace
{

using ForceHook = scene::ISceneNode* (*)(const CColladaDatabase&, SForce*);

// Shared by the three force methods, which differ only in the hook they pass; the hook arrives as
// a copy, read from the table at the time of the call.
scene::ISceneNode* createForce(ForceHook hook, const CColladaDatabase& database, SForce* force)
{
    if (!force)
        return nullptr;
    if (!hook)
    {
        os::Printer::logf(ELL_ERROR, "Force [%s] not built: particle systems are not available",
                          idOf(force->Id));
        return nullptr;
    }
    return hook(database, force);
}

} // namespace

scene::ISceneNode* CColladaFactory::createParticleSystemGravityForce(const CColladaDatabase& database,
                                                                     SForce* force)
{
    return createForce(getParticleFactoryHooks().createParticleSystemGravityForce, database, force);
}

scene::ISceneNode* CColladaFactory::createParticleSystemWindForce(const CColladaDatabase& database,
                                                                  SForce* force)
{
    return createForce(getParticleFactoryHooks().createParticleSystemWindForce, database, force);
}

scene::ISceneNode* CColladaFactory::createParticleSystemDeflectorForce(const CColladaDatabase& database,
                                                                       SForce* force)
{
    return createForce(getParticleFactoryHooks().createParticleSystemDeflectorForce, database, force);
}

} // namespace collada
} // namespace vitrel
