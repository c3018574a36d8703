#pragma once

#include "engine/core/ProcessBuffer.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace vitrel
{
namespace core
{

/// A reference-counted array in one process-buffer block: a 32-bit count in the 8-byte word before
/// the elements. Copies share the array; the last holder releases the block. Elements are not
/// cleared or constructed, so they must be trivial.
template <typename T>
class SSharedProcessArray
{
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "process arrays hold trivial elements");
    static_assert(alignof(T) <= 8, "process-buffer payloads are aligned to 8 bytes");

public:
    /// No array.
    SSharedProcessArray() = default;

    /// A new array of `count` elements with one holder; no array when the heap cannot serve it.
    explicit SSharedProcessArray(std::size_t count)
    {
        if (count > (static_cast<std::size_t>(INT_MAX) - kCountWord) / sizeof(T))
            return;
        char* block = allocProcessBuffer(static_cast<int>(kCountWord + count * sizeof(T)));
        if (!block)
            return;
        *reinterpret_cast<std::int32_t*>(block) = 1;
        m_elements = reinterpret_cast<T*>(block + kCountWord);
    }

    SSharedProcessArray(const SSharedProcessArray& other) : m_elements(other.m_elements)
    {
        if (m_elements)
            ++counter();
    }

    SSharedProcessArray& operator=(const SSharedProcessArray& other)
    {
        SSharedProcessArray copy(other);
        std::swap(m_elements, copy.m_elements);
        return *this;
    }

    ~SSharedProcessArray()
    {
        if (m_elements && --counter() == 0)
            releaseProcessBuffer(reinterpret_cast<char*>(m_elements) - kCountWord);
    }

    T* get() const { return m_elements; }
    T& operator[](std::size_t index) const { return m_elements[index]; }
    explicit operator bool() const { return m_elements != nullptr; }
    /// Number of holders; 0 without an array.
    std::int32_t getReferenceCount() const { return m_elements ? counter() : 0; }

private:
    static constexpr std::size_t kCountWord = 8;

    std::int32_t& counter() const
    {
        return *reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(m_elements) - kCountWord);
    }

    T* m_elements = nullptr;
};

} // namespace core
} // namespace vitrel
