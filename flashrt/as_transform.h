#pragma once

#include "flashrt/flashrt_object.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{

class character;

/// A script Transform of one character: its local and world matrix and colour transform as
/// Matrix and ColorTransform members. Writing "matrix" or "colorTransform" changes the character
/// at once; the character is held weakly, so the Transform may outlive it (it then changes nothing).
class as_transform : public as_object
{
public:
    /// A Transform of `owner` bound to `target`, with its members built (`init`).
    as_transform(player* owner, character* target);

    bool is(int class_id) const override { return class_id == AS_TRANSFORM || as_object::is(class_id); }
    bool get_member(const rt_stringi& name, as_value* out) override;
    bool set_member(const rt_stringi& name, const as_value& value) override;
    using as_object::get_member;
    using as_object::set_member;

    /// Rebuilds the four members from the character; without a living character they stay.
    void init();
    /// Binds the Transform to another character (null unbinds it).
    void set_target(character* target);
    /// The bound character while it lives.
    character* get_target() const;

private:
    /// Stores a member as a built-in one, past this class's own rules.
    void store(const rt_stringi& name, as_object* value);

    mutable weak_ptr<character> m_target;
};

/// The script constructor "Transform": with one character argument a new Transform bound to it;
/// with one argument of any other kind null; with another argument count the result stays.
void as_global_transform_ctor(const fn_call& fn);

} // namespace flashrt
