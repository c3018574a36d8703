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
    const std::uint32_t bit = 1u << (kind % 32);
    if ((m_kinds[kind / 32] & bit) != 0)
        return;
    m_listeners[m_count++] = listener;
    m_kinds[kind / 32] |= bit;
}

void CComponentListenerArray::SendEvent(int eventId, const void* data)
{
    // A listener may register another during the call: walk by index up to the current count.
    for (std::uint32_t i = 0; i < m_count; ++i)
        m_listeners[i]->OnEvent(eventId, data);
}

void CComponentListenerArray::Clear()
{
    for (auto& word : m_kinds)
        word = 0;
    for (auto& listener : m_listeners)
        listener = nullptr;
    m_count = 0;
}
