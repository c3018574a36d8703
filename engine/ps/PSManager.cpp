#include "engine/ps/PSManager.h"

#include "engine/core/SDeviceHooks.h"
#include "engine/ps/PSBillboardGeometry.h"
#include "engine/ps/ParticleFactoryHooks.h"
#include "engine/ps/SParticle.h"
#include "engine/ps/VNPSParticle.h"

namespace vitrel
{
namespace ps
{

PSManager& PSManager::getInstance()
{
    static PSManager instance;
    return instance;
}

void installDeviceHooks()
{
    installParticleFactoryHooks();
    getDeviceHooks().deleteParticleSharedBuffers = []()
    {
        PSBillboardGeometry<SParticle>::deleteSharedBuffer();
        PSBillboardGeometry<VNPSParticle>::deleteSharedBuffer();
    };
}

} // namespace ps
} // namespace vitrel
