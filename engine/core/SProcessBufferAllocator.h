#pragma once

#include "engine/core/ProcessBuffer.h"

#include <climits>
#include <cstddef>
#include <new>

namespace vitrel
{
namespace core
{

/// Standard allocator over the process-buffer heap, for the short-lived working containers of the
/// engine. Storage is not cleared. Throws std::bad_alloc when the heap cannot serve a request
/// (heap full while excess is disabled), as a standard allocator must.
template <typename T>
class SProcessBufferAllocator
{
    static_assert(alignof(T) <= 8, "process-buffer payloads are aligned to 8 bytes");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;

    template <typename U>
    struct rebind
    {
        using other = SProcessBufferAllocator<U>;
    };

    SProcessBufferAllocator() noexcept = default;
    template <typename U>
    SProcessBufferAllocator(const SProcessBufferAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(INT_MAX) / sizeof(T))
            throw std::bad_alloc();
        char* block = allocProcessBuffer(static_cast<int>(count * sizeof(T)));
        if (!block)
            throw std::bad_alloc();
        return reinterpret_cast<T*>(block);
    }

    void deallocate(T* pointer, std::size_t) noexcept { releaseProcessBuffer(pointer); }
};

template <typename T, typename U>
bool operator==(const SProcessBufferAllocator<T>&, const SProcessBufferAllocator<U>&) noexcept
{
    return true;
}

template <typename T, typename U>
bool operator!=(const SProcessBufferAllocator<T>&, const SProcessBufferAllocator<U>&) noexcept
{
    return false;
}

} // namespace core
} // namespace vitrel
