#pragma once

#include "flashrt/flashrt_object.h"

namespace flashrt
{

/// The "Events" object of the flash package: its one member "MouseEvent" holds the MouseEvent
/// constants. There are no event instances and no dispatch.
class as_event : public as_object
{
public:
    explicit as_event(player* owner) : as_object(owner) {}

    bool is(int class_id) const override { return class_id == AS_EVENT || as_object::is(class_id); }
};

/// A new Events object of `owner` whose built-in member "MouseEvent" is a new MouseEvent object.
as_event* event_init(player* owner);

} // namespace flashrt
