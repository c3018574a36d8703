/*
 * Loads each resource file once and keeps it in a map keyed by absolute path, where an entry owns
 * one reference. The `get` overloads turn their argument into a key, answer from the map when they
 * can, and otherwise pass an opened file to `create`, which builds the `CResFile`, caches it and
 * post-processes it if its base is 0. An image being loaded may name external files; these come
 * back through a static callback into the same cache and reach `create` by the shared
 * `ExternalFiles` list. `installDeviceHooks` connects all this to the device.
 */
#include "engine/collada/CResFileManager.h"
#include "engine/collada/MaterialLibraryWriter.h"

#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CResFactory.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/core/IDevice.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/io/CZipReader.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/collada/CColladaBinaryFileLoader.h"
#include "engine/os/Printer.h"

#include <vector>

namespace vitrel
{
namespace collada
{

namespace
{

/// The member a zipped resource file keeps its image in.
const char* const ZipMemberName = "little_endian_not_quantized.vdae";

CResFactory BuiltInFactory;

void logNotFound(const char* path)
{
    os::Printer::log("- Error - File not found   -", ELL_ERROR);
    os::Printer::log(path ? path : "", ELL_ERROR);
    os::Printer::log("----------------------------", ELL_ERROR);
}

} // namespace

CResFileManager* CResFileManager::Inst = nullptr;

CResFileManager::CResFileManager(IDevice* device) : Device(device), Factory(&BuiltInFactory)
{
    // The manager built last takes over both the global pointer and the external-file loader.
    Inst = this;
    res::File::setExternalFileLoader(&CResFileManager::loadExternalFile, this);
}

CResFileManager::~CResFileManager()
{
    // Files drop one by one: a file that keeps another releases it in its own destructor.
    while (!ResFiles.empty())
    {
        // The entry leaves the map before the drop, so a lookup made while the file is being
        // destroyed cannot find it. `begin()` is read afresh each round because the erase
        // invalidates it.
        CResFile* file = ResFiles.begin()->second;
        ResFiles.erase(ResFiles.begin());
        file->drop();
    }
    // A manager built later has already replaced both registrations, and clearing them here would
    // cut that one off.
    if (Inst == this)
    {
        Inst = nullptr;
        res::File::setExternalFileLoader(nullptr, nullptr);
    }
}

// The factory is not owned: nothing here deletes it, so it must outlive its use by this manager.
void CResFileManager::setFactory(CResFactory* factory)
{
    Factory = factory ? factory : &BuiltInFactory;
}

// Relative and absolute spellings of one path share an entry this way. Without a device or file
// system the path serves unchanged, and null becomes the empty string.
core::stringc CResFileManager::getKey(const char* path) const
{
    const core::stringc name(path ? path : "");
    if (Device && Device->getFileSystem())
        return Device->getFileSystem()->getAbsolutePath(name);
    return name;
}

CResFile* CResFileManager::find(const core::stringc& key) const
{
    auto it = ResFiles.find(key);
    return it == ResFiles.end() ? nullptr : it->second;
}

// Compares the object, not just the path: a file forced out of the cache and then loaded again
// under the same path gives false for the old object. `file` must still be alive, since its path
// is read.
bool CResFileManager::isCached(const CResFile* file) const
{
    return file && find(file->getPath()) == file;
}

CResFile* CResFileManager::findFileHolding(const void* record, std::uint64_t size) const
{
    for (const auto& entry : ResFiles)
        if (entry.second && entry.second->getFile().isLoaded() &&
            liesInFile(entry.second->getFile(), record, size))
            return entry.second;
    return nullptr;
}

// Cache hits of the `get` overloads pass through here, so `registerAgain` runs for them but not
// for a fresh load. No reference is added.
CResFile* CResFileManager::handOut(CResFile* file)
{
    file->getFile().registerAgain();
    return file;
}

CResFile* CResFileManager::create(const core::stringc& key, io::IReadFile* file, bool inPlace)
{
    // The list must hold only what the constructor below loads; leftovers would make this file
    // keep unrelated ones.
    ExternalFiles.clear();
    CResFile* resFile = new CResFile(key.c_str(), file, inPlace);
    // The image refers into the external file it named: keep that file while this one lives.
    for (CResFile* external : ExternalFiles)
        resFile->keepFile(external);
    ExternalFiles.clear();
    if (!resFile->isLoaded())
    {
        os::Printer::logf(ELL_ERROR, "Resource file [%s] could not be loaded", key.c_str());
        // Nothing was cached under this key, so the next request tries the load again. External
        // files that did load stay in the cache.
        resFile->drop();
        return nullptr;
    }
    // The creator's reference passes to the map, so there is no grab. Caching comes before
    // post-processing so that a lookup of this key made from there finds this file instead of
    // loading it a second time.
    ResFiles[key] = resFile;
    if (resFile->getFile().getBase() == 0)
    {
        // Null for a zip archive without the expected member, so `postLoadProcess` can receive a
        // null read file.
        io::IReadFile* readFile = getReadFile(file);
        postLoadProcess(resFile, readFile);
        if (readFile)
            readFile->drop();
    }
    return resFile;
}

CResFile* CResFileManager::get(const char* path, bool create)
{
    SScopedAutoUnloadOff off(*this);
    const core::stringc key = getKey(path);
    if (CResFile* cached = find(key))
        return handOut(cached);
    if (!create)
        return nullptr;
    io::IReadFile* file =
        Device && Device->getFileSystem() ? Device->getFileSystem()->createAndOpenFile(path) : nullptr;
    if (!file)
    {
        logNotFound(path);
        return nullptr;
    }
    CResFile* resFile = this->create(key, file, false);
    file->drop();
    return resFile;
}

CResFile* CResFileManager::load(const char* path, bool async, LoadCallback)
{
    if (async)
        return nullptr;
    return get(path, true);
}

CResFile* CResFileManager::load(io::IReadFile* file, bool async, LoadCallback, bool inPlace)
{
    if (async)
        return nullptr;
    return get(file, true, inPlace);
}

CResFile* CResFileManager::get(io::IReadFile* file, bool create, bool inPlace)
{
    if (!file)
        return nullptr;
    SScopedAutoUnloadOff off(*this);
    const core::stringc key = getKey(file->getFileName());
    if (CResFile* cached = find(key))
        return handOut(cached);
    if (!create)
        return nullptr;
    return this->create(key, file, inPlace);
}

CResFile* CResFileManager::get(CResFile* parent, const char* name, bool create)
{
    if (!parent || !name || !Device || !Device->getFileSystem())
        return nullptr;
    io::IFileSystem* fileSystem = Device->getFileSystem().get();
    SScopedAutoUnloadOff off(*this);
    core::stringc folder = fileSystem->getFileDir(parent->getPath());
    bool mounted = false;
    if (!folder.empty())
    {
        if (folder.back() != '\\' && folder.back() != '/')
            folder += '/';
        mounted = fileSystem->addFolderFileArchive(folder.c_str(), true, true);
    }
    // The key is the path of the file actually opened: the same name in two folders names two
    // files.
    CResFile* result = nullptr;
    // The file is opened even when `create` is false, because its full path is needed to form the
    // key.
    io::IReadFile* file = fileSystem->createAndOpenFile(name);
    if (!file)
    {
        if (create)
            logNotFound(name);
    }
    else
    {
        const core::stringc key = getKey(file->getFullPath());
        if (CResFile* cached = find(key))
            result = handOut(cached);
        else if (create)
            result = this->create(key, file, false);
        file->drop();
    }
    // Unmounting waits until `create` has returned, so the folder is still mounted while the image
    // loads, and happens only if the mount above reported success.
    if (mounted)
        fileSystem->removeFileArchive(folder.c_str());
    return result;
}

io::IReadFile* CResFileManager::getReadFile(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    if (DetectZippedFiles && io::CZipReader::isValid(file))
    {
        file->seek(0);
        io::CZipReader* archive = new io::CZipReader(file, true, true, 1);
        io::IReadFile* member = archive->openFile(ZipMemberName);
        archive->drop();
        if (!member)
            os::Printer::logf(ELL_ERROR, "Zip archive [%s] holds no %s", file->getFileName(), ZipMemberName);
        return member;
    }
    // With both switches on, the first plain file ends detection for good: after a plain file, a
    // zip archive is returned as it is, until `setDetectZippedFiles(true)` is called.
    if (StopZipDetectionAfterPlainFile)
        DetectZippedFiles = 0;
    file->grab();
    return file;
}

// A count of 1 is the cache's own reference. With a count of 2, an unforced call returns
// `EUR_STILL_HELD` and changes nothing, while a forced one returns `EUR_FORCED`: the file leaves
// the cache but lives on until its other holder drops it.
int CResFileManager::unload(const char* path, bool force)
{
    auto it = ResFiles.find(getKey(path));
    if (it == ResFiles.end())
        return EUR_NOT_CACHED;
    CResFile* file = it->second;
    int result = EUR_UNLOADED;
    if (file->getReferenceCount() >= 2)
    {
        if (!force)
            return EUR_STILL_HELD;
        result = EUR_FORCED;
    }
    ResFiles.erase(it);
    file->drop();
    return result;
}

int CResFileManager::unload(const SCollada* root, bool force)
{
    for (const auto& entry : ResFiles)
        if (root && entry.second->getRoot() == root)
        {
            // Copied because the call erases the entry that owns the key. The erase also
            // invalidates the loop's iterator, hence the immediate return.
            const core::stringc path = entry.first;
            return unload(path.c_str(), force);
        }
    return EUR_NOT_CACHED;
}

int CResFileManager::unloadAll()
{
    // Keys are collected first because `unload` erases from the map. There is one pass only: a
    // file kept by another that comes later in key order is still held when its turn comes, and
    // stays cached.
    std::vector<core::stringc> keys;
    for (const auto& entry : ResFiles)
        keys.push_back(entry.first);
    int unloaded = 0;
    for (const core::stringc& key : keys)
        if (unload(key.c_str(), false) == EUR_UNLOADED)
            ++unloaded;
    return unloaded;
}

int CResFileManager::checkVersion(const char* path)
{
    if (Device && Device->getFileSystem())
        if (io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(path))
            file->drop();
    return 0;
}

int CResFileManager::checkVersion(io::IReadFile*)
{
    return 0;
}

// Loads can nest. If A names B and B names C, A's list is set aside while B loads, since `create`
// clears the shared list; B keeps C, then A's list is restored and B appended, so A keeps B.
bool CResFileManager::loadExternalFile(const char* name, void* user)
{
    CResFileManager* self = static_cast<CResFileManager*>(user);
    std::vector<CResFile*> outer;
    outer.swap(self->ExternalFiles);
    CResFile* file = self->get(name, true);
    outer.swap(self->ExternalFiles);
    if (file)
        self->ExternalFiles.push_back(file);
    return file != nullptr;
}

// The returned text belongs to the cached file, so it is valid only as long as that file lives.
const char* CResFileManager::findEffectFile(const char* effect)
{
    if (!effect || !*effect)
        return nullptr;
    // A database handle is opened and closed for each file; with auto-unload on, that could erase
    // entries from the map being walked.
    SScopedAutoUnloadOff keep(*this);
    for (const auto& entry : ResFiles)
    {
        CColladaDatabase database(entry.second, nullptr);
        if (database.getResFile() && database.getEffect(effect))
            return entry.second->getPath().c_str();
    }
    return nullptr;
}

void installDeviceHooks()
{
    SDeviceHooks& hooks = getDeviceHooks();
    hooks.createColladaMeshLoader =
        [](scene::CSceneManager* manager,
           const boost::intrusive_ptr<io::IFileSystem>& fileSystem) -> scene::IMeshLoader*
    { return new scene::CColladaBinaryFileLoader(manager, fileSystem); };
    hooks.constructEffects = [](video::IVideoDriver* driver, const char* path, const char* const* names,
                                unsigned count, boost::intrusive_ptr<video::CMaterialRenderer>* renderers,
                                CColladaFactory* factory)
    {
        CColladaDatabase database(path, factory ? factory : &CColladaDatabase::DefaultFactory);
        // A handle without file must not construct effects.
        if (!database.getResFile())
            return false;
        // A null name leaves its renderer slot untouched. The result true says that the file was
        // there, not that each effect was built.
        for (unsigned i = 0; i < count; ++i)
            if (names[i])
                renderers[i] = database.constructEffect(driver, names[i], nullptr);
        return true;
    };
    hooks.constructBatchMaterials =
        [](video::IVideoDriver* driver, io::IReadFile* file, const unsigned short* indices, unsigned count,
           boost::intrusive_ptr<video::CMaterial>* materials, CRootSceneNode* root, CColladaFactory* factory)
    {
        CColladaDatabase database(file, factory ? factory : &CColladaDatabase::DefaultFactory);
        if (!database.getResFile())
            return 1;
        // All indices are checked before anything is built, so a bad one leaves `materials`
        // untouched: of three indices with the second unknown, the result is 2 and no material is
        // constructed.
        for (unsigned i = 0; i < count; ++i)
            if (!database.getMaterial(static_cast<int>(indices[i])))
                return 2;
        for (unsigned i = 0; i < count; ++i)
            materials[i] = database.constructMaterial(driver, static_cast<int>(indices[i]), root);
        return 0;
    };
    hooks.writeBatchMaterials = &writeMaterialLibrary;
    // A material's "VDAE File" attribute names the loaded file that holds its renderer's effect.
    video::CMaterial::setEffectFileFinder(
        [](const char* effect) -> const char*
        { return CResFileManager::Inst ? CResFileManager::Inst->findEffectFile(effect) : nullptr; });
    hooks.createResFileManager = [](IDevice* device) { return new CResFileManager(device); };
    hooks.dropResFileManager = [](CResFileManager* manager) { manager->drop(); };
    hooks.createAnimationStreamingManager = [] { return new CAnimationStreamingManager(); };
    hooks.deleteAnimationStreamingManager = [](CAnimationStreamingManager* manager) { delete manager; };
}

} // namespace collada
} // namespace vitrel
