#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/SEmitter.h"
#include "engine/collada/SNode.h"
#include "engine/os/Printer.h"

namespace vitrel
{
namespace collada
{

scene::ISceneNode* CColladaDatabase::constructForce(SForce* force, CRootSceneNode*) const
{
    if (!force || !Factory)
        return nullptr;
    switch (force->Kind)
    {
    case SForce::EK_GRAVITY:
        return Factory->createParticleSystemGravityForce(*this, force);
    case SForce::EK_WIND:
        return Factory->createParticleSystemWindForce(*this, force);
    case SForce::EK_DEFLECTOR:
        return Factory->createParticleSystemDeflectorForce(*this, force);
    default:
        os::Printer::logf(ELL_ERROR, "Force [%s] of unknown kind %u not built",
                          force->Id.c_str() ? force->Id.c_str() : "", force->Kind);
        return nullptr;
    }
}

scene::ISceneNode* CColladaDatabase::constructForce(int index, CRootSceneNode* root) const
{
    return constructForce(getForce(index), root);
}

scene::ISceneNode* CColladaDatabase::constructForce(const char* id, CRootSceneNode* root) const
{
    return constructForce(getForce(id), root);
}

scene::ISceneNode* CColladaDatabase::constructForce(SInstance* instance, CRootSceneNode* root) const
{
    if (!instance)
        return nullptr;
    const char* url = instance->URL.c_str();
    return constructForce(url && *url ? getForce(url + 1) : nullptr, root);
}

} // namespace collada
} // namespace vitrel
