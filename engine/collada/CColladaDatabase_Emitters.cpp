/*
 * Builds particle system nodes from two separate emitter libraries, each with its own factory call
 * but with the same set of overloads. Look-ups by index, id or instance first check that the
 * library lies inside the file, because searching it reads its records. An instance additionally
 * supplies force names and bound materials, both range-checked before use. A bad force name or
 * material list is logged and left out, while a bad library means no emitter at all.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/IParticleSystemSceneNode.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SEmitter.h"
#include "engine/collada/SMaterial.h"
#include "engine/collada/SNode.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"

namespace vitrel
{
namespace collada
{

namespace
{

// Skips the leading character of a local reference, so "#smoke" becomes "smoke"; a null or empty
// URL becomes "".
const char* urlId(const res::String& url)
{
    const char* text = url.c_str();
    return text && *text ? text + 1 : "";
}

/// Whether the emitter library `library` of `database` lies in its file, so that a look-up may walk
/// its records; else logs that its emitters are not built.
template <class T>
bool libraryInFile(const CColladaDatabase& database, res::vector<T> SCollada::*library, const char* kind)
{
    SCollada* root = database.getRoot();
    // A database without a root passes, because there is no library to walk; the look-up that
    // follows then has to deal with the missing root.
    if (!root || res::holds(root->*library))
        return true;
    os::Printer::logf(ELL_ERROR,
                      "The %s library of file [%s] lies outside the file: its emitters are not built", kind,
                      database.getFileName() ? database.getFileName() : "");
    return false;
}

// Pairs the library member with the name used in the log. It must guard each getEmitter call, as
// vnpsEmittersInFile does for getVNPSEmitter; swapping them would check the wrong list.
bool emittersInFile(const CColladaDatabase& database)
{
    return libraryInFile(database, &SCollada::Emitters, "emitters");
}

bool vnpsEmittersInFile(const CColladaDatabase& database)
{
    return libraryInFile(database, &SCollada::VNPSEmitters, "newer emitters");
}

} // namespace

// Returns the instance's own list, not a copy, so the pointer is good only as long as the instance
// record. Null means the list was rejected, and the emitter is then built without force names.
res::vector<res::String>* CColladaDatabase::forceNamesOf(SInstanceEmitter& instance) const
{
    res::vector<res::String>& names = instance.Strings;
    // An empty list is accepted before its address is looked at, even without a file. Otherwise
    // the size is computed in 64 bits so that a large count cannot wrap.
    if (names.empty() || (File && liesInFile(File->getFile(), names.data(),
                                             std::uint64_t(names.size()) * sizeof(res::String))))
        return &names;
    os::Printer::logf(ELL_ERROR,
                      "Force names of emitter instance [%s] in file [%s] skipped: list outside the file",
                      instance.URL.c_str() ? instance.URL.c_str() : "", getFileName() ? getFileName() : "");
    return nullptr;
}

// Adds the instance's materials to a node just built and hands the same node back, so it can wrap
// a construct call directly. A null node passes straight through as null.
IParticleSystemSceneNode* CColladaDatabase::withEmitterMaterials(IParticleSystemSceneNode* node,
                                                                 video::IVideoDriver* driver,
                                                                 SInstanceEmitter& instance) const
{
    // The bound-material list has the common instance head's place and form.
    if (!node || !holdsBoundMaterials(reinterpret_cast<const SInstance&>(instance)))
        return node;
    CRootSceneNode* root = node->getRoot();
    for (const SInstanceMaterial& bound : instance.BoundMaterials)
    {
        SMaterial* record = getMaterial(static_cast<int>(bound.MaterialIndex));
        // Unresolved bindings leave no gap: if the second of three has no record, the node gains
        // two materials, and the third binding's material directly follows the first's. A position
        // in the node's list is therefore not a binding index.
        if (!root || !record)
            continue;
        if (boost::intrusive_ptr<video::CMaterial> material = root->addMaterial(record, driver))
            node->getMaterials().push_back(std::move(material));
    }
    return node;
}

// The other overloads for this library end here. The record is given directly, so the library is
// not checked; a null record or a missing factory gives null.
IParticleSystemSceneNode* CColladaDatabase::constructEmitter(SEmitter* emitter, video::IVideoDriver* driver,
                                                             res::vector<res::String>* forceUIDs,
                                                             CRootSceneNode* root) const
{
    return emitter && Factory ? Factory->createParticleSystem(*this, driver, emitter, forceUIDs, root)
                              : nullptr;
}

IParticleSystemSceneNode* CColladaDatabase::constructEmitter(int index, video::IVideoDriver* driver,
                                                             res::vector<res::String>* forceUIDs,
                                                             CRootSceneNode* root) const
{
    // The condition is evaluated first, so getEmitter never walks a library that failed the check.
    return emittersInFile(*this) ? constructEmitter(getEmitter(index), driver, forceUIDs, root) : nullptr;
}

IParticleSystemSceneNode* CColladaDatabase::constructEmitter(const char* id, video::IVideoDriver* driver,
                                                             res::vector<res::String>* forceUIDs,
                                                             CRootSceneNode* root) const
{
    return emittersInFile(*this) ? constructEmitter(getEmitter(id), driver, forceUIDs, root) : nullptr;
}

IParticleSystemSceneNode* CColladaDatabase::constructEmitter(SInstanceEmitter* instance,
                                                             video::IVideoDriver* driver,
                                                             CRootSceneNode* root) const
{
    if (!instance || !emittersInFile(*this))
        return nullptr;
    // The inner call finishes before the materials are added, since they are resolved through the
    // new node's root. An unknown id that yields a null record ends as a null node.
    return withEmitterMaterials(
        constructEmitter(getEmitter(urlId(instance->URL)), driver, forceNamesOf(*instance), root), driver,
        *instance);
}

// Counterpart of constructEmitter for the other library: it differs in the record type and the
// factory method, and force names and root are passed on the same way.
IParticleSystemSceneNode* CColladaDatabase::constructVNPSEmitter(SVNPSEmitter* emitter,
                                                                 video::IVideoDriver* driver,
                                                                 res::vector<res::String>* forceUIDs,
                                                                 CRootSceneNode* root) const
{
    return emitter && Factory
               ? Factory->createVitrelNewParticleSystem(*this, driver, emitter, forceUIDs, root)
               : nullptr;
}

IParticleSystemSceneNode* CColladaDatabase::constructVNPSEmitter(int index, video::IVideoDriver* driver,
                                                                 res::vector<res::String>* forceUIDs,
                                                                 CRootSceneNode* root) const
{
    return vnpsEmittersInFile(*this) ? constructVNPSEmitter(getVNPSEmitter(index), driver, forceUIDs, root)
                                     : nullptr;
}

IParticleSystemSceneNode* CColladaDatabase::constructVNPSEmitter(const char* id, video::IVideoDriver* driver,
                                                                 res::vector<res::String>* forceUIDs,
                                                                 CRootSceneNode* root) const
{
    // The library check comes before the search by id, which would otherwise read records outside
    // the file.
    return vnpsEmittersInFile(*this) ? constructVNPSEmitter(getVNPSEmitter(id), driver, forceUIDs, root)
                                     : nullptr;
}

IParticleSystemSceneNode* CColladaDatabase::constructVNPSEmitter(SInstanceEmitter* instance,
                                                                 video::IVideoDriver* driver,
                                                                 CRootSceneNode* root) const
{
    if (!instance || !vnpsEmittersInFile(*this))
        return nullptr;
    // Force names and materials go through the same helpers as for the first library, because both
    // kinds of emitter share the SInstanceEmitter record. Only the look-up and the construct call
    // differ.
    return withEmitterMaterials(
        constructVNPSEmitter(getVNPSEmitter(urlId(instance->URL)), driver, forceNamesOf(*instance), root),
        driver, *instance);
}

} // namespace collada
} // namespace vitrel
