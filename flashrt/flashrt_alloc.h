#pragma once

#include "flashrt/flashrt_host.h"

#include <cstddef>
#include <new>

namespace flashrt
{

/// `size` bytes from the host (`SwfAlloc` with hint 0).
void* malloc_internal(std::size_t size, swf::MemHint hint);

/// A new block of `new_size` bytes holding the first min(old_size, new_size) bytes of `old`, which
/// is freed. `old` must not be null.
void* realloc_internal(void* old, std::size_t new_size, std::size_t old_size, swf::MemHint hint);

/// Returns a block to the host (`SwfFree`); the size is ignored.
void free_internal(void* pointer, std::size_t size);

/// Destroys an object made with `new (swf::MEMHINT_DEFAULT) T` that is not reference counted.
template <class T>
void destruct(const T* pointer)
{
    if (pointer != nullptr)
    {
        pointer->~T();
        free_internal(const_cast<T*>(pointer), sizeof(T));
    }
}

} // namespace flashrt

/// Every runtime object is created with these; they take memory from `SwfAlloc`.
void* operator new(std::size_t size, swf::MemHint hint);
void* operator new[](std::size_t size, swf::MemHint hint);
void operator delete(void* pointer, swf::MemHint hint) noexcept;
void operator delete[](void* pointer, swf::MemHint hint) noexcept;
