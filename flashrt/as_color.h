#pragma once

#include "flashrt/cxform.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{

class character;
struct fn_call;

/// A script's tint of one display object: reads and writes the colour multipliers of the
/// character's colour transform. The character is held weakly; the transform it had when the
/// object was made is the base that `setTransform` scales.
class as_color : public as_object
{
public:
    as_color(player* owner, character* target);

    bool is(int class_id) const override { return class_id == AS_COLOR || as_object::is(class_id); }

    /// The target while it lives; a dead link is cleared.
    character* get_target() const { return m_target.get_ptr(); }
    const cxform& get_initial_cxform() const { return m_initial; }

private:
    mutable weak_ptr<character> m_target;
    cxform m_initial;
};

/// new Color(clip).
void as_global_color_ctor(const fn_call& fn);
void as_color_setRGB(const fn_call& fn);
void as_color_getRGB(const fn_call& fn);
void as_color_settransform(const fn_call& fn);
void as_color_gettransform(const fn_call& fn);

} // namespace flashrt
