#pragma once

#include "flashrt/rt_file.h"

#include <cstdint>
#include <vector>

namespace testsupport
{

/// A new `flashrt::rt_file` over bytes in memory, allocated like the runtime's own files, for code
/// that takes a file over and destroys it. Closing it frees the bytes and counts one in
/// `*closeCount` when given.
flashrt::rt_file* makeOwnedMemoryFile(std::vector<std::uint8_t> data, int* closeCount = nullptr);

} // namespace testsupport
