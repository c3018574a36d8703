#pragma once

/// Receives component events sent through a `CComponentListenerArray`.
class IComponentEventListener
{
public:
    virtual ~IComponentEventListener() = default;

    /// A component event; what `data` points to depends on `eventId`.
    virtual void OnEvent(int eventId, const void* data) {}
    /// The listener's kind, below 128; for components the component id. −1 by default.
    virtual int GetType() const { return -1; }
};
