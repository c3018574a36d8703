#pragma once

#include "engine/collada/Arena.h"

#include <cstdint>
#include <type_traits>

namespace vitrel
{
namespace res
{

/// A 32-bit reference cell of a loaded resource image. In the file it holds a file address; once
/// the image is relocated it holds the target's offset in the resource arena (0 for null), so
/// every image, block and foreign image is reached through the one arena base. Some cells hold an
/// index in the file that post-load processing replaces by a reference; `index` reads that form.
template <class T>
class RelPtr
{
public:
    /// The target, or null when the cell is 0. Only meaningful on a relocated image.
    T* get() const { return m_offset ? reinterpret_cast<T*>(Arena::Base + m_offset) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return m_offset != 0; }
    /// The target seen as another record type (cells whose record kind depends on a type word).
    template <class U>
    U* as() const
    {
        return m_offset ? reinterpret_cast<U*>(Arena::Base + m_offset) : nullptr;
    }

    /// The cell as stored.
    std::uint32_t raw() const { return m_offset; }
    /// The cell read as a signed index (the file form of cells that name a record by index; −1 none).
    std::int32_t index() const { return static_cast<std::int32_t>(m_offset); }
    void setRaw(std::uint32_t value) { m_offset = value; }
    /// Points the cell at `target`, which must lie in the resource arena (null clears it).
    void set(const T* target)
    {
        m_offset =
            target ? static_cast<std::uint32_t>(reinterpret_cast<const char*>(target) - Arena::Base) : 0;
    }

private:
    std::uint32_t m_offset;
};

/// A relocated string cell: the text it points at (zero-terminated, inside the image's string
/// table; a u32 length the loader does not read precedes it), or null.
class String : public RelPtr<const char>
{
public:
    const char* c_str() const { return get(); }
};

/// A relocated array: an element count followed by a reference to the first element. The
/// libraries of the root record, node children and instance lists all have this form.
template <class T>
class vector
{
public:
    std::uint32_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    T* data() const { return Data.get(); }
    /// Element `i`; `i` must be below `size()`.
    T& operator[](std::uint32_t i) const { return Data.get()[i]; }
    T* begin() const { return Data.get(); }
    T* end() const { return Data.get() + Count; }

    std::uint32_t Count;
    RelPtr<T> Data;
};

static_assert(sizeof(RelPtr<int>) == 4 && sizeof(String) == 4, "reference cells are 4 bytes");
static_assert(sizeof(vector<int>) == 8, "relocated arrays are a count and a reference");
static_assert(std::is_trivially_copyable<String>::value && std::is_standard_layout<vector<int>>::value,
              "records are read in place");

} // namespace res
} // namespace vitrel
