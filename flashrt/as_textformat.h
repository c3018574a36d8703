#pragma once

#include "flashrt/flashrt_object.h"

namespace flashrt
{

struct fn_call;

/// The script TextFormat object: a plain object of class kind 35 whose members ("size", "color",
/// "font", "align" …) text fields read and write with `get_member` and `set_member`.
class as_textformat : public as_object
{
public:
    explicit as_textformat(player* owner) : as_object(owner) {}

    bool is(int class_id) const override { return class_id == AS_TEXTFORMAT || as_object::is(class_id); }
};

/// The script global "TextFormat": a new empty TextFormat as the call's result.
void as_global_textformat_ctor(const fn_call& fn);

} // namespace flashrt
