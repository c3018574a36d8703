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

/// How many arguments the TextFormat constructor names.
constexpr int TEXTFORMAT_PARAM_COUNT = 13;

/// The member names of the TextFormat constructor's arguments, in argument order: "font", "size",
/// "color", "bold", "italic", "underline", "url", "target", "align", "leftMargin", "rightMargin",
/// "indent", "leading". One process-wide table, built on first use and released at exit.
const rt_stringi* as_global_textformat_ctor_paramnames();

/// The script global "TextFormat": a new TextFormat whose members named by the table above take
/// the call's arguments as they stand (undefined and null too); arguments past the table's end
/// are ignored. A text field's getTextFormat calls it with its own call record.
void as_global_textformat_ctor(const fn_call& fn);

} // namespace flashrt
