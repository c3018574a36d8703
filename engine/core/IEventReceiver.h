#pragma once

namespace vitrel
{

struct SEvent;

/// Something that is offered engine events.
class IEventReceiver
{
public:
    virtual ~IEventReceiver() = default;

    /// Returns true when the receiver absorbed the event, so that nobody after it gets it.
    virtual bool onEvent(const SEvent& event) = 0;
};

} // namespace vitrel
