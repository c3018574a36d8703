#pragma once

#include "engine/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace io
{
class IFileSystem;
}

/// The engine device: the root through which the engine's services are reached. The count starts
/// at 1, held by the creator. Main thread only.
class IDevice : public IReferenceCounted
{
public:
    IDevice();
    ~IDevice() override;

    IDevice(const IDevice&) = delete;
    IDevice& operator=(const IDevice&) = delete;

    /// The file system every engine part reads and writes through; null until the device made one.
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return FileSystem; }

protected:
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
};

} // namespace vitrel
