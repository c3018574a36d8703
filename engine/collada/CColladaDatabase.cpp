/*
 * Ties the lifetime of a cached resource file to the handles that read it. The constructors obtain
 * a file from the cache, or accept one already loaded, and pass it to attach, which takes the
 * reference that the destructor later gives back. Without a cache instance, or when loading fails,
 * the handle stays empty and its getters return null.
 */
#include "engine/collada/CColladaDatabase.h"

#include "engine/collada/AnimationTrackChoice.h"
#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/SCollada.h"

namespace vitrel
{
namespace collada
{

CColladaDatabase::CColladaDatabase(const char* path, CColladaFactory* factory) : Factory(factory)
{
    if (CResFileManager::Inst)
        attach(CResFileManager::Inst->load(path, false, nullptr));
}

CColladaDatabase::CColladaDatabase(io::IReadFile* file, bool inPlace, CColladaFactory* factory)
    : Factory(factory)
{
    if (CResFileManager::Inst)
        attach(CResFileManager::Inst->load(file, false, nullptr, inPlace));
}

CColladaDatabase::CColladaDatabase(io::IReadFile* file, CColladaFactory* factory)
    : CColladaDatabase(file, false, factory)
{
}

CColladaDatabase::CColladaDatabase(const CColladaDatabase* other, const char* name, CColladaFactory* factory)
    : Factory(factory)
{
    if (CResFileManager::Inst && other && other->File)
        attach(CResFileManager::Inst->get(other->File, name, true));
}

CColladaDatabase::CColladaDatabase(CResFile* file, CColladaFactory* factory) : Factory(factory)
{
    attach(file);
}

CColladaDatabase::CColladaDatabase(const CColladaDatabase& other) : Factory(other.Factory)
{
    attach(other.File);
}

CColladaDatabase& CColladaDatabase::operator=(const CColladaDatabase& other)
{
    if (this != &other)
    {
        // The copy grabs the new file before its destructor, holding the swapped-out one, releases
        // the old. Assigning between two handles on the same file therefore never lets the count
        // fall far enough to unload it.
        CColladaDatabase copy(other);
        std::swap(File, copy.File);
        std::swap(Factory, copy.Factory);
    }
    return *this;
}

// Overwrites File without releasing it, so it may only be called on a handle that is still empty.
void CColladaDatabase::attach(CResFile* file)
{
    File = file;
    if (File && File->getReferenceCount() > 0)
        File->grab();
}

CColladaDatabase::~CColladaDatabase()
{
    CResFile* file = File;
    File = nullptr;
    if (!file || file->getReferenceCount() == 0)
        return;
    // A true result means the object has been destroyed, so file must not be touched after it.
    if (file->drop())
        return;
    CResFileManager* manager = CResFileManager::Inst;
    // Only the cache's own reference left: the last handle went. A file dropped from the cache
    // by force is left to its other holders.
    if (manager && manager->getAutoUnload() && file->getReferenceCount() == 1 && manager->isCached(file))
    {
        // Cached segments of this file go first: their data lies in the file's stream.
        if (CAnimationStreamingManager::Instance)
            CAnimationStreamingManager::Instance->release(file->getPath().c_str());
        // Copied because the path belongs to the file, which unload may destroy while still using
        // the name.
        const core::stringc path = file->getPath();
        manager->unload(path.c_str(), false);
    }
}

SCollada* CColladaDatabase::getRoot() const
{
    return File ? File->getRoot() : nullptr;
}

const char* CColladaDatabase::getFileName() const
{
    // The pointer refers to the file's own string and is valid only while the file stays loaded.
    return File ? File->getPath().c_str() : nullptr;
}

IAnimationTrackEx* CColladaDatabase::getAnimationTrackEx(const SAnimation* animation)
{
    return collada::getAnimationTrackEx(animation);
}

} // namespace collada
} // namespace vitrel
