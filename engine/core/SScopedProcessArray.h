#pragma once

#include "engine/core/ProcessBuffer.h"

#include <cstddef>

namespace vitrel
{
namespace core
{

/// Owns one process-buffer block (or none) and releases it when destroyed or replaced.
template <typename T>
class SScopedProcessArray
{
public:
    /// Takes ownership of `block`, a payload from `allocProcessBuffer` or null.
    explicit SScopedProcessArray(T* block = nullptr) : m_block(block) {}
    ~SScopedProcessArray() { releaseProcessBuffer(m_block); }

    SScopedProcessArray(const SScopedProcessArray&) = delete;
    SScopedProcessArray& operator=(const SScopedProcessArray&) = delete;

    /// Releases the block held so far and takes ownership of `block`.
    void reset(T* block = nullptr)
    {
        if (block != m_block)
            releaseProcessBuffer(m_block);
        m_block = block;
    }

    /// Gives up ownership without releasing.
    T* release()
    {
        T* block = m_block;
        m_block = nullptr;
        return block;
    }

    T* get() const { return m_block; }
    T& operator[](std::size_t index) const { return m_block[index]; }
    explicit operator bool() const { return m_block != nullptr; }

private:
    T* m_block;
};

} // namespace core
} // namespace vitrel
