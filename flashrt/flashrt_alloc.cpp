/*
 * Routes the runtime's allocations and its hinted new and delete to the host's SwfAlloc and
 * SwfFree. The hint passed in is ignored, since each request uses MEMHINT_DEFAULT.
 */
#include "flashrt/flashrt_alloc.h"

#include <cstring>

namespace flashrt
{

void* malloc_internal(std::size_t size, swf::MemHint)
{
    return SwfAlloc(size, swf::MEMHINT_DEFAULT);
}

void* realloc_internal(void* old, std::size_t new_size, std::size_t old_size, swf::MemHint)
{
    // The block is never resized in place: old and new exist together until the copy is done.
    void* block = SwfAlloc(new_size, swf::MEMHINT_DEFAULT);
    std::memcpy(block, old, old_size < new_size ? old_size : new_size);
    SwfFree(old);
    return block;
}

void free_internal(void* pointer, std::size_t)
{
    SwfFree(pointer);
}

} // namespace flashrt

void* operator new(std::size_t size, swf::MemHint)
{
    return SwfAlloc(size, swf::MEMHINT_DEFAULT);
}

void* operator new[](std::size_t size, swf::MemHint)
{
    return SwfAlloc(size, swf::MEMHINT_DEFAULT);
}

void operator delete(void* pointer, swf::MemHint) noexcept
{
    SwfFree(pointer);
}

void operator delete[](void* pointer, swf::MemHint) noexcept
{
    SwfFree(pointer);
}
