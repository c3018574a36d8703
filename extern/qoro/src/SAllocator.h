/*
 * Routes container storage through QoroAlloc and QoroFree and holds no state of its own.
 */
#pragma once

#include "extern/qoro/src/QoroMemory.h"

#include <cstddef>
#include <new>

namespace qoro
{

/// Standard-library allocator over the engine's hooks, for the engine's lists, vectors and maps.
template <class T>
class SAllocator
{
public:
    using value_type = T;

    SAllocator() noexcept = default;
    // Lets a container such as std::list convert the allocator to its node type.
    template <class U>
    SAllocator(const SAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        void* block = QoroAlloc(static_cast<unsigned>(count * sizeof(T)), QORO_MEM_DEFAULT);
        // Containers expect an exception rather than null; the groups catch it when adding
        // elements.
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { QoroFree(block); }

    // Any instance can free another's blocks, so all compare equal.
    template <class U>
    bool operator==(const SAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const SAllocator<U>&) const noexcept
    {
        return false;
    }
};

} // namespace qoro
