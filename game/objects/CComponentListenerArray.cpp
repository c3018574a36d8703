/*
 * Keeps a fixed-size array of listeners, at most one per kind, and passes events to them. A bit
 * set of the kinds present mirrors the array, so adding and removing must update both. The array
 * holds plain pointers and deletes none of them.
 */
#include "game/objects/CComponentListenerArray.h"

#include "engine/os/Printer.h"
#include "game/objects/IComponentEventListener.h"

void CComponentListenerArray::AddComponent(IComponentEventListener* listener)
{
    if (listener == nullptr || m_count >= kCapacity)
        return;
    const int kind = listener->GetType();
    if (kind < 0 || kind >= kKindCount)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "CComponentListenerArray: listener kind %d out of range",
                                  kind);
        return;
    }
    // One bit per kind, in words of 32: kind 37 would be bit 5 of word 1. A second listener of a
    // kind already present is ignored.
    const std::uint32_t bit = 1u << (kind % 32);
    if ((m_kinds[kind / 32] & bit) != 0)
        return;
    m_listeners[m_count++] = listener;
    m_kinds[kind / 32] |= bit;
}

bool CComponentListenerArray::RemoveComponent(IComponentEventListener* listener)
{
    for (std::uint32_t i = 0; i < m_count; ++i)
    {
        if (m_listeners[i] != listener)
            continue;
        // GetType must give the same kind as when the listener was added, or another kind's bit is
        // cleared.
        const int kind = listener->GetType();
        // The last listener fills the gap, so removal does not keep the order.
        m_listeners[i] = m_listeners[m_count - 1];
        m_listeners[--m_count] = nullptr;
        if (kind >= 0 && kind < kKindCount)
            m_kinds[kind / 32] &= ~(1u << (kind % 32));
        return true;
    }
    return false;
}

bool CComponentListenerArray::Contains(const IComponentEventListener* listener) const
{
    for (std::uint32_t i = 0; i < m_count; ++i)
    {
        if (m_listeners[i] == listener)
            return true;
    }
    return false;
}

void CComponentListenerArray::SendEvent(int eventId, const void* data)
{
    // Listeners may remove themselves (a removal moves the last one into the gap) or register
    // during the call: walk a copy of the list as it was, skipping whoever has left since.
    IComponentEventListener* listeners[kCapacity];
    // Fixed before the first call, so a listener added during the event does not receive it.
    const std::uint32_t count = m_count;
    for (std::uint32_t i = 0; i < count; ++i)
        listeners[i] = m_listeners[i];
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Compares addresses without touching the listener, so one that has left is not called
        // through its old pointer.
        if (Contains(listeners[i]))
            listeners[i]->OnEvent(eventId, data);
    }
}

void CComponentListenerArray::Clear()
{
    for (auto& word : m_kinds)
        word = 0;
    for (auto& listener : m_listeners)
        listener = nullptr;
    m_count = 0;
}
