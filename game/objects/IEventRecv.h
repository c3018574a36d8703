#pragma once

class IEvent;
class EventManager;

/// Receives the events of the ids it is subscribed to at an `EventManager`.
class IEventRecv
{
public:
    virtual ~IEventRecv() = default;

    /// Called for each delivered event; `manager` is the manager that delivers it. The event is
    /// valid for the duration of the call only.
    virtual void onEvent(const IEvent* event, const EventManager* manager) = 0;
};
