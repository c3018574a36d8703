#pragma once

#include <cstdint>

namespace vitrel
{
namespace res
{

/// A record cell that holds a run-time object of the loaded file (a texture, an animation track,
/// a vertex-attribute map, a buffer). The cell keeps index + 1 into the file's side table, 0 for
/// none; the object is read and stored through `vitrel::res::File::getObject` and `setObject`.
/// A file's cell may hold anything: it means nothing until the file's own code stores an object.
template <class T>
class ObjectSlot
{
public:
    std::uint32_t raw() const { return m_entry; }
    void setRaw(std::uint32_t value) { m_entry = value; }

private:
    std::uint32_t m_entry;
};

static_assert(sizeof(ObjectSlot<int>) == 4, "object slots are 4-byte cells");

} // namespace res
} // namespace vitrel
