#pragma once

#include "engine/core/VitrelMemory.h"

#include <cstddef>

namespace vitrel
{
namespace core
{

/// Block source for the engine's pools (the user-allocator interface of boost::pool): blocks
/// come from VitrelAlloc with hint 0, so they start zeroed. The C heap's alignment already
/// covers `Alignment`.
template <std::size_t Alignment>
struct SAlignedMalloc
{
    static_assert(Alignment != 0 && (Alignment & (Alignment - 1)) == 0 &&
                      Alignment <= alignof(std::max_align_t),
                  "the C heap guarantees at most max_align_t alignment");

    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;

    static char* malloc(size_type bytes)
    {
        return static_cast<char*>(VitrelAlloc(bytes, memory::EMH_DEFAULT));
    }
    static void free(char* block) { VitrelFree(block); }
};

} // namespace core
} // namespace vitrel
