#pragma once

#include <cstdint>

class IComponentEventListener;

/// A fixed list of at most 8 component-event listeners, one per listener kind, in registration
/// order (a removal moves the last listener into the freed place). Does not own the listeners.
class CComponentListenerArray
{
public:
    static constexpr int kCapacity = 8;
    static constexpr int kKindCount = 128;

    /// Registers `listener` unless the array is full, the kind is already registered, or the kind
    /// lies outside 0..127 (a programming error, logged).
    void AddComponent(IComponentEventListener* listener);
    /// Unregisters `listener` when the array holds it: the last listener takes its place, the count
    /// drops by one and its kind is free again. False when the array does not hold it.
    bool RemoveComponent(IComponentEventListener* listener);
    /// Whether `listener` is registered.
    bool Contains(const IComponentEventListener* listener) const;
    /// Calls `OnEvent(eventId, data)` on the listeners registered when the call began, in
    /// registration order. A listener removed by an earlier one during the call is skipped; one
    /// registered during the call gets the next event.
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
