/*
 * Replaces the program's global allocation operators so that heap blocks arrive zero-filled and
 * exhaustion ends the process instead of reaching the caller. Plain, nothrow and hinted forms of
 * new pass through VitrelAlloc to allocZeroed, while the align_val_t forms call allocZeroedAligned
 * directly. Each form of delete ends in VitrelFree and so in std::free, which works because both
 * helpers obtain their blocks from the C allocator. Keep that pairing if either side changes.
 */
#include "engine/core/VitrelMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Being noreturn, it lets the helpers use the block after their null check without a further
// branch.
[[noreturn]] void outOfMemory(std::size_t size)
{
    std::fprintf(stderr, "VitrelAlloc: out of memory allocating %zu bytes\n", size);
    std::abort();
}

inline void* allocZeroed(std::size_t size)
{
    void* block = std::malloc(size);
    if (!block)
    {
        // malloc(0) may legitimately answer null; anything else is exhaustion.
        if (size == 0)
            return nullptr;
        outOfMemory(size);
    }
    // malloc leaves the contents indeterminate, so the zero guarantee rests on this call.
    std::memset(block, 0, size);
    return block;
}

// Rounds the size up to a multiple of the alignment: 20 bytes at alignment 16 gives 35 / 16 = 2
// units, so 32 bytes. The alignment must not be zero, since it is the divisor.
inline void* allocZeroedAligned(std::size_t size, std::size_t alignment)
{
    // aligned_alloc wants a size that is a multiple of the alignment.
    std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    // A zero size rounds to zero; asking for one alignment unit instead means a null result can be
    // treated as exhaustion.
    if (rounded == 0)
        rounded = alignment;
    void* block = std::aligned_alloc(alignment, rounded);
    if (!block)
        outOfMemory(size);
    // Clears the rounded length, so the padding after the requested bytes is zero too.
    std::memset(block, 0, rounded);
    return block;
}

} // namespace

// Referenced from the link line of every program that uses the engine (see engine/core's
// CMakeLists.txt), so that this file, and with it the replaced operators below, is always linked.
extern "C" const int vitrel_memory_hooks_anchor = 1;

void* VitrelAlloc(std::size_t size, vitrel::memory::E_MEMORY_HINT)
{
    return allocZeroed(size);
}

void* VitrelAlloc(std::size_t size, vitrel::memory::E_MEMORY_HINT, int, const char*, int)
{
    return allocZeroed(size);
}

void VitrelFree(void* pointer)
{
    std::free(pointer);
}

// The whole program's operator new and delete families end in the hooks, so that plain `new`
// and the standard containers get zero-filled memory too.
void* operator new(std::size_t size)
{
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
}
void* operator new[](std::size_t size)
{
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
}
// Exhaustion aborts inside the hook here as well, so a caller of the nothrow form doesn't get null
// back for a failed non-zero request.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocZeroedAligned(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocZeroedAligned(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, vitrel::memory::E_MEMORY_HINT hint)
{
    return VitrelAlloc(size, hint);
}
void* operator new[](std::size_t size, vitrel::memory::E_MEMORY_HINT hint)
{
    return VitrelAlloc(size, hint);
}
void* operator new(std::size_t size, vitrel::memory::E_MEMORY_HINT hint, int blockType, const char* file,
                   int line)
{
    return VitrelAlloc(size, hint, blockType, file, line);
}
void* operator new[](std::size_t size, vitrel::memory::E_MEMORY_HINT hint, int blockType, const char* file,
                     int line)
{
    return VitrelAlloc(size, hint, blockType, file, line);
}

void operator delete(void* pointer) noexcept
{
    VitrelFree(pointer);
}
void operator delete[](void* pointer) noexcept
{
    VitrelFree(pointer);
}
// The size is ignored because free finds the block's extent by itself.
void operator delete(void* pointer, std::size_t) noexcept
{
    VitrelFree(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    VitrelFree(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    VitrelFree(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    VitrelFree(pointer);
}
// Blocks from aligned_alloc are released with plain free, so the aligned forms need no separate
// path.
void operator delete(void* pointer, std::align_val_t) noexcept
{
    VitrelFree(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept
{
    VitrelFree(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept
{
    VitrelFree(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept
{
    VitrelFree(pointer);
}
// The compiler calls this form when a constructor throws during `new (hint) T`; an ordinary delete
// expression uses the unhinted forms.
void operator delete(void* pointer, vitrel::memory::E_MEMORY_HINT) noexcept
{
    VitrelFree(pointer);
}
void operator delete[](void* pointer, vitrel::memory::E_MEMORY_HINT) noexcept
{
    VitrelFree(pointer);
}
void operator delete(void* pointer, vitrel::memory::E_MEMORY_HINT, int, const char*, int) noexcept
{
    VitrelFree(pointer);
}
void operator delete[](void* pointer, vitrel::memory::E_MEMORY_HINT, int, const char*, int) noexcept
{
    VitrelFree(pointer);
}
