#pragma once

#include <cstdint>

class IComponentEventListener;

/// A fixed list of at most 8 component-event listeners, one per listener kind, in registration
/// order. Does not own the listeners; there is no removal.
class CComponentListenerArray
{
public:
    static constexpr int kCapacity = 8;
    static constexpr int kKindCount = 128;

    /// Registers `listener` unless the array is full, the kind is already registered, or the kind
    /// lies outside 0..127 (a programming error, logged).
    void AddComponent(IComponentEventListener* listener);
    /// Calls `OnEvent(eventId, data)` on every listener in registration order.
    void SendEvent(int eventId, const void* data);
    /// Forgets every listener.
    void Clear();

    int GetCount() const { return static_cast<int>(m_count); }
    IComponentEventListener* GetListener(int index) const { return m_listeners[index]; }

private:
    IComponentEventListener* m_listeners[kCapacity] = {};
    std::uint32_t m_kinds[kKindCount / 32] = {};
    std::uint32_t m_count = 0;
};
