/*
 * Builds scene nodes for particle forces from the force records of a loaded file. The overloads
 * taking an index, an id or an instance first check that the force library lies in the file, then
 * look the record up and pass it to the overload taking a record. That one chooses the factory
 * call by the record's kind. A missing record gives null without a log line, while a bad library
 * or an unknown kind is logged.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SEmitter.h"
#include "engine/collada/SNode.h"
#include "engine/os/Printer.h"

namespace vitrel
{
namespace collada
{

namespace
{

/// Whether the force library of `database` lies in its file, so that a look-up may walk its
/// records; else logs that its forces are not built.
bool forcesInFile(const CColladaDatabase& database)
{
    SCollada* root = database.getRoot();
    // A database without a root passes, since the look-ups then return null without touching a
    // library.
    if (!root || res::holds(root->Forces))
        return true;
    os::Printer::logf(ELL_ERROR,
                      "The force library of file [%s] lies outside the file: its forces are not built",
                      database.getFileName() ? database.getFileName() : "");
    return false;
}

} // namespace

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
    return forcesInFile(*this) ? constructForce(getForce(index), root) : nullptr;
}

scene::ISceneNode* CColladaDatabase::constructForce(const char* id, CRootSceneNode* root) const
{
    return forcesInFile(*this) ? constructForce(getForce(id), root) : nullptr;
}

scene::ISceneNode* CColladaDatabase::constructForce(SInstance* instance, CRootSceneNode* root) const
{
    // The library check has to come before getForce, which compares the id with record after
    // record.
    if (!instance || !forcesInFile(*this))
        return nullptr;
    // The first character of the URL is skipped, so "#wind1" looks up "wind1". The test for an
    // empty URL keeps url + 1 from pointing past the terminator.
    const char* url = instance->URL.c_str();
    return constructForce(url && *url ? getForce(url + 1) : nullptr, root);
}

} // namespace collada
} // namespace vitrel
