#pragma once

#include "flashrt/flashrt_object.h"

namespace flashrt
{

struct fn_call;
class player;

/// The global `Selection` object: `setFocus` sends the set-focus event to a display object. No
/// focus state is kept.
class as_selection : public as_object
{
public:
    explicit as_selection(player* owner);

    bool is(int class_id) const override { return class_id == AS_SELECTION || as_object::is(class_id); }
};

/// Builds the `Selection` object of a player.
as_object* selection_init(player* owner);

/// Selection.setFocus(target): true when the path or object names a display object, which then
/// receives onSetFocus.
void as_selection_setfocus(const fn_call& fn);

} // namespace flashrt
