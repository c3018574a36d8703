#pragma once

#include "engine/core/VitrelMemory.h"

#include <cstddef>
#include <new>

namespace vitrel
{
namespace core
{

/// Standard allocator over the engine's allocation hooks; every block reads as zero when handed out.
/// `Hint` is passed to `VitrelAlloc` (this program always uses 0).
template <typename T, int Hint = 0>
class SAllocator
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;

    template <typename U>
    struct rebind
    {
        using other = SAllocator<U, Hint>;
    };

    SAllocator() noexcept = default;
    template <typename U>
    SAllocator(const SAllocator<U, Hint>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(VitrelAlloc(count * sizeof(T), static_cast<memory::E_MEMORY_HINT>(Hint)));
    }

    void deallocate(T* pointer, std::size_t) noexcept { VitrelFree(pointer); }
};

template <typename T, typename U, int Hint>
bool operator==(const SAllocator<T, Hint>&, const SAllocator<U, Hint>&) noexcept
{
    return true;
}

template <typename T, typename U, int Hint>
bool operator!=(const SAllocator<T, Hint>&, const SAllocator<U, Hint>&) noexcept
{
    return false;
}

} // namespace core
} // namespace vitrel
