#pragma once

#include "extern/qoro/src/SAllocator.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace qoro
{

class Handlable;

/// Orders ids by ascending signed value.
struct HandleIdCompStruct
{
    bool operator()(int64_t a, int64_t b) const { return a < b; }
};

/// Id-ordered map of handlable objects with the id counter of their kind. Not locked: the owner
/// guards it with an `AccessController`. Objects stored here are owned: `Erase`, `Clear` and the
/// destructor destroy them (destructor, then `QoroFree`); `Detach` hands one back without.
class HandlableContainer
{
public:
    using Map =
        std::map<int64_t, Handlable*, HandleIdCompStruct, SAllocator<std::pair<const int64_t, Handlable*>>>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    HandlableContainer() = default;
    ~HandlableContainer();
    HandlableContainer(const HandlableContainer&) = delete;
    HandlableContainer& operator=(const HandlableContainer&) = delete;

    /// The id for the next object of this kind (1 first); ids are never reused.
    int64_t GetFreeHandleId();
    Handlable* Find(int64_t id) const;
    /// Stores `object` under its id, replacing (not destroying) any object there; null is ignored.
    void Add(Handlable* object);
    /// Adds every non-null entry of `other` in id order; `other` is left unchanged.
    void Merge(HandlableContainer* other);
    /// Removes the entry and returns its object, not destroyed; null when absent.
    Handlable* Detach(int64_t id);
    /// Removes the entry and destroys its object; nothing when absent.
    void Erase(int64_t id);
    /// Destroys every object in id order, then empties the map.
    void Clear();
    /// Empties the map without destroying the objects (they have moved to another container).
    void DetachAll();

    iterator begin() { return m_objects.begin(); }
    iterator end() { return m_objects.end(); }
    const_iterator begin() const { return m_objects.begin(); }
    const_iterator end() const { return m_objects.end(); }
    std::size_t Size() const { return m_objects.size(); }
    bool Empty() const { return m_objects.empty(); }

private:
    Map m_objects;
    int64_t m_nextId = 1;
};

} // namespace qoro
