/*
 * Fills hooks with captureless lambdas, so that the layers calling them can release or create
 * particle objects without naming particle types. installDeviceHooks has to run before those hooks
 * are used.
 */
#include "engine/ps/PSManager.h"

#include "engine/core/SDeviceHooks.h"
#include "engine/ps/PSBillboardGeometry.h"
#include "engine/ps/ParticleFactoryHooks.h"
#include "engine/ps/SParticle.h"
#include "engine/ps/VNPSParticle.h"
#include "engine/ps/classic/CParticleSystemSceneNode.h"

namespace vitrel
{
namespace ps
{

PSManager& PSManager::getInstance()
{
    // Constructed on the first call; C++ makes this initialisation thread-safe.
    static PSManager instance;
    return instance;
}

void installDeviceHooks()
{
    installParticleFactoryHooks();
    getDeviceHooks().deleteParticleSharedBuffers = []()
    {
        // Each particle kind has its own static buffers, so both instantiations must be cleared.
        PSBillboardGeometry<SParticle>::deleteSharedBuffer();
        PSBillboardGeometry<VNPSParticle>::deleteSharedBuffer();
    };
    getDeviceHooks().createParticleSystemSceneNode = []() -> scene::ISceneNode*
    {
        return new scene::CParticleSystemSceneNode(true, -1, core::vector3d<float>(0, 0, 0),
                                                   core::vector3d<float>(0, 0, 0),
                                                   core::vector3d<float>(1, 1, 1));
    };
}

} // namespace ps
} // namespace vitrel
