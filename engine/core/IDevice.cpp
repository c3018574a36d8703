#include "engine/core/IDevice.h"

#include "engine/io/IFileSystem.h"

namespace vitrel
{

IDevice::IDevice() : IReferenceCounted(1) {}

IDevice::~IDevice() = default;

} // namespace vitrel
