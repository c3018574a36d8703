#pragma once

#include "engine/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <map>
#include <string>

namespace vitrel
{
class IDevice;

namespace collada
{

/// The cache of loaded resource files of a device, reached through the process-wide `Inst`. It
/// starts empty; resource files join it as they are loaded. The count starts at 1, held by the
/// device.
class CResFileManager : public IReferenceCounted
{
public:
    /// Registers itself as `Inst`.
    explicit CResFileManager(IDevice* device);
    /// Clears `Inst` when it is this manager.
    ~CResFileManager() override;

    CResFileManager(const CResFileManager&) = delete;
    CResFileManager& operator=(const CResFileManager&) = delete;

    IDevice* getDevice() const { return Device; }
    /// Number of cached resource files.
    std::size_t getResFileCount() const { return ResFiles.size(); }

    /// The live manager; null when none.
    static CResFileManager* Inst;

private:
    IDevice* Device;
    /// Loaded resource files by name.
    std::map<std::string, boost::intrusive_ptr<IReferenceCounted>> ResFiles;
};

/// Fills the device's hooks for the resource-file and animation streaming managers.
void installDeviceHooks();

} // namespace collada
} // namespace vitrel
