#pragma once

#include "flashrt/as_event.h"

namespace flashrt
{

/// The MouseEvent constants object; its one member "CLICK" holds "click".
class as_mouse_event : public as_event
{
public:
    explicit as_mouse_event(player* owner) : as_event(owner) {}

    bool is(int class_id) const override { return class_id == AS_MOUSE_EVENT || as_event::is(class_id); }
};

/// A new MouseEvent object of `owner` with the built-in member "CLICK" = the player's interned
/// "click" (the process-wide copy without a player).
as_mouse_event* mouse_event_init(player* owner);

} // namespace flashrt
