/*
 * Maps ids to objects and destroys whatever is still stored when the container goes away. Objects
 * move to another container by a `Merge` there followed by `DetachAll` here: after the merge both
 * maps hold the same pointers, and clearing both would destroy each object twice.
 */
#include "extern/qoro/src/HandlableContainer.h"

#include "extern/qoro/src/Handlable.h"

namespace qoro
{

HandlableContainer::~HandlableContainer()
{
    Clear();
}

int64_t HandlableContainer::GetFreeHandleId()
{
    return m_nextId++;
}

Handlable* HandlableContainer::Find(int64_t id) const
{
    const auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second;
}

void HandlableContainer::Add(Handlable* object)
{
    if (!object)
        return;
    m_objects[object->m_id] = object;
}

void HandlableContainer::Merge(HandlableContainer* other)
{
    if (!other || other == this)
        return;
    for (const auto& entry : other->m_objects)
        Add(entry.second);
}

Handlable* HandlableContainer::Detach(int64_t id)
{
    const auto it = m_objects.find(id);
    if (it == m_objects.end())
        return nullptr;
    Handlable* object = it->second;
    m_objects.erase(it);
    return object;
}

void HandlableContainer::Erase(int64_t id)
{
    // The entry leaves the map before its object is destroyed, so the map does not hold a dangling
    // pointer.
    QoroDelete(Detach(id));
}

void HandlableContainer::Clear()
{
    for (auto& entry : m_objects)
    {
        QoroDelete(entry.second);
        entry.second = nullptr;
    }
    m_objects.clear();
}

void HandlableContainer::DetachAll()
{
    m_objects.clear();
}

} // namespace qoro
