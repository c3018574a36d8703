#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/vitrelString.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace vitrel
{
class IDevice;

namespace io
{
class IReadFile;
}

namespace collada
{

class CResFactory;
class CResFile;
struct SCollada;

/// The cache of loaded resource files of a device, reached through the process-wide `Inst`. Each
/// file is loaded once, post-processed once when it is a main file, and cached under its
/// absolute path until it is unloaded; the cache holds one reference on each file. The count
/// starts at 1, held by the device. Main thread only.
class CResFileManager : public IReferenceCounted
{
public:
    /// Called when an asynchronous load completes; never called here (loads are synchronous).
    using LoadCallback = void (*)(const char* path, SCollada* root);

    /// Results of `unload`.
    enum E_UNLOAD_RESULT
    {
        EUR_UNLOADED = 0,
        EUR_FORCED = 1,
        EUR_STILL_HELD = 2,
        EUR_NOT_CACHED = 3
    };

    /// Registers itself as `Inst` and as the loader of the external files that images name.
    explicit CResFileManager(IDevice* device);
    /// Drops every cached file; clears `Inst` when it is this manager.
    ~CResFileManager() override;

    CResFileManager(const CResFileManager&) = delete;
    CResFileManager& operator=(const CResFileManager&) = delete;

    /// The cached file for `path`; on a miss with `create`, opens, loads and (main files)
    /// post-processes it. Null when it cannot be opened or loaded (logged), or on a miss without
    /// `create`. No reference is added for the caller.
    CResFile* get(const char* path, bool create);
    /// Null when `async`; otherwise `get(path, true)`. The callback is not called.
    CResFile* load(const char* path, bool async, LoadCallback callback);
    /// Null when `async`; otherwise the cached file for the read file's name, or a new one read
    /// from `file` (in place when `inPlace` and it lies in memory). The caller keeps its file.
    CResFile* load(io::IReadFile* file, bool async, LoadCallback callback, bool inPlace);
    /// As `load`, but a miss without `create` gives null.
    CResFile* get(io::IReadFile* file, bool create, bool inPlace);
    /// The file `name` relative to the folder of `parent` (mounted while it is opened), cached
    /// under the absolute path of the file actually opened.
    CResFile* get(CResFile* parent, const char* name, bool create);

    /// The file to read an image from: the member "little_endian_not_quantized.vdae" of a zip
    /// archive (null when it lacks one, logged), else the file itself; with a reference for the
    /// caller.
    io::IReadFile* getReadFile(io::IReadFile* file);

    /// Post-load processing of a main file (version, tracks, textures, links); returns 0.
    int postLoadProcess(CResFile* file, io::IReadFile* readFile);
    /// Recreates the textures of every image of `file`.
    void updateExternalResources(CResFile* file, io::IReadFile* readFile);

    /// `E_UNLOAD_RESULT` for the file cached under `path`.
    int unload(const char* path, bool force);
    /// Unloads the cached file whose root record is `root`; 3 when none.
    int unload(const SCollada* root, bool force);
    /// Unloads, not forced, every cached file in key order; how many were unloaded.
    int unloadAll();
    /// Whether `file` is the one cached under its path.
    bool isCached(const CResFile* file) const;
    /// The cached file whose image or on-demand blocks hold `size` bytes from `record`; null when
    /// none does.
    CResFile* findFileHolding(const void* record, std::uint64_t size) const;
    /// The path of the first cached file, in key order, whose effects library has an effect named
    /// `effect`; null when none has. Nothing is unloaded by the search.
    const char* findEffectFile(const char* effect);

    int checkVersion(const char* path);
    int checkVersion(io::IReadFile* file);

    IDevice* getDevice() const { return Device; }
    /// Number of cached resource files.
    std::size_t getResFileCount() const { return ResFiles.size(); }

    /// Never null: null installs the built-in factory.
    void setFactory(CResFactory* factory);
    CResFactory* getFactory() const { return Factory; }
    void setAutoUnload(bool on) { AutoUnload = on; }
    bool getAutoUnload() const { return AutoUnload != 0; }
    void setUseImageIdAsTextureName(bool on) { UseImageIdAsTextureName = on; }
    bool getUseImageIdAsTextureName() const { return UseImageIdAsTextureName != 0; }
    void setDetectZippedFiles(bool on) { DetectZippedFiles = on; }
    bool getDetectZippedFiles() const { return DetectZippedFiles != 0; }
    void setStopZipDetectionAfterPlainFile(bool on) { StopZipDetectionAfterPlainFile = on; }
    bool getStopZipDetectionAfterPlainFile() const { return StopZipDetectionAfterPlainFile != 0; }

    /// The live manager; null when none.
    static CResFileManager* Inst;

private:
    core::stringc getKey(const char* path) const;
    CResFile* handOut(CResFile* file);
    CResFile* find(const core::stringc& key) const;
    /// Loads `file` under `key`, caches and post-processes it; null when it does not load.
    CResFile* create(const core::stringc& key, io::IReadFile* file, bool inPlace);
    static bool loadExternalFile(const char* name, void* user);

    /// Loaded resource files by absolute path, one reference each.
    std::map<core::stringc, CResFile*> ResFiles;
    IDevice* Device;
    CResFactory* Factory;
    std::uint8_t AutoUnload = 1;
    std::uint8_t UseImageIdAsTextureName = 0;
    std::uint8_t DetectZippedFiles = 1;
    std::uint8_t StopZipDetectionAfterPlainFile = 1;
    /// External files loaded for the image being loaded now.
    std::vector<CResFile*> ExternalFiles;
};

/// Switches the manager's auto-unload off for a scope and restores it on every way out, so that
/// the handles opened meanwhile never unload a file.
class SScopedAutoUnloadOff
{
public:
    explicit SScopedAutoUnloadOff(CResFileManager& manager)
        : m_manager(manager), m_saved(manager.getAutoUnload())
    {
        manager.setAutoUnload(false);
    }
    ~SScopedAutoUnloadOff() { m_manager.setAutoUnload(m_saved); }
    SScopedAutoUnloadOff(const SScopedAutoUnloadOff&) = delete;
    SScopedAutoUnloadOff& operator=(const SScopedAutoUnloadOff&) = delete;

private:
    CResFileManager& m_manager;
    bool m_saved;
};

/// Fills the device's hooks for the resource-file and animation streaming managers.
void installDeviceHooks();

} // namespace collada
} // namespace vitrel
