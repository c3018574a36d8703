#pragma once

#include "engine/collada/RelPtr.h"

#include <cstdint>
#include <utility>

namespace vitrel
{
namespace res
{

class onDemandReader;

/// The cells of a record that describe data loaded on demand from a file (16 bytes): how many
/// holders the loaded data has, where it lies in the file, its size, and the arena offset of the
/// loaded copy (0 while not loaded).
template <class T>
struct onDemandData
{
    std::uint32_t RefCount;
    std::uint32_t Offset;
    std::uint32_t Size;
    RelPtr<T> Data;
};

namespace detail
{
/// Loads `size` bytes at `offset` through `reader` into a new arena range and returns its offset;
/// 0 (logged, nothing kept) when the size is 0 or not a multiple of 4, the arena is full, the read
/// comes back short or `prepare` refuses the bytes. `name` names the data in the log.
std::uint32_t loadOnDemand(onDemandReader* reader, std::uint32_t offset, std::uint32_t size, const char* name,
                           bool (*prepare)(void*, std::uint32_t, const char*));
/// Returns a loaded range to the arena.
void freeOnDemand(std::uint32_t offset);
} // namespace detail

/// A counted reference to data loaded on demand. The first reference loads the data (through the
/// reader given to `acquire`) and prepares it with `T::prepare`; every further one adds to the
/// count; the last release frees the data and clears the cell. A pointer whose load failed holds
/// nothing. Main thread only.
template <class T>
class onDemandPointer
{
public:
    onDemandPointer() = default;
    onDemandPointer(const onDemandPointer& other) : m_cells(other.m_cells)
    {
        if (m_cells)
            ++m_cells->RefCount;
    }
    onDemandPointer& operator=(const onDemandPointer& other)
    {
        onDemandPointer copy(other);
        std::swap(m_cells, copy.m_cells);
        return *this;
    }
    ~onDemandPointer() { release(); }

    /// Releases what this pointer held, then takes a reference on `cells`, loading the data first
    /// when nothing holds it yet (a null reader cannot load). False, holding nothing, when the data
    /// is not loaded and cannot be.
    bool acquire(onDemandData<T>* cells, onDemandReader* reader, const char* name)
    {
        release();
        if (!cells)
            return false;
        if (!cells->Data)
        {
            if (cells->RefCount != 0 || !reader)
                return false;
            const std::uint32_t offset =
                detail::loadOnDemand(reader, cells->Offset, cells->Size, name, &T::prepare);
            if (offset == 0)
                return false;
            cells->Data.setRaw(offset);
        }
        ++cells->RefCount;
        m_cells = cells;
        return true;
    }
    /// Drops the reference; the last one frees the data.
    void release()
    {
        onDemandData<T>* cells = m_cells;
        m_cells = nullptr;
        if (!cells || cells->RefCount == 0)
            return;
        if (--cells->RefCount == 0)
        {
            detail::freeOnDemand(cells->Data.raw());
            cells->Data.setRaw(0);
        }
    }

    T* get() const { return m_cells ? m_cells->Data.get() : nullptr; }
    onDemandData<T>* cells() const { return m_cells; }
    explicit operator bool() const { return m_cells != nullptr; }

private:
    onDemandData<T>* m_cells = nullptr;
};

} // namespace res
} // namespace vitrel
