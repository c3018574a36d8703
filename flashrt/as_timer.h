#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_object.h"

namespace flashrt
{

struct fn_call;

/// An interval timer: calls a function each time the time of the root's advances adds up to its
/// interval, until it is cleared. It registers itself on the advance list of the player's current
/// root, which holds it weakly; the values it calls with are references of the timer, so the
/// collector reaches them through it.
class as_timer : public as_object
{
public:
    /// `this_value` (undefined for a plain function) and `func` are called every `interval_ms`
    /// milliseconds with the arguments of `fn` from `first_extra_arg` on. Without a current root
    /// the timer is not registered (logged) and never runs.
    as_timer(const as_value& this_value, const as_value& func, double interval_ms, const fn_call& fn,
             int first_extra_arg);

    bool is(int class_id) const override { return class_id == AS_TIMER || as_object::is(class_id); }
    /// Adds the step; once the interval is reached, resets the time and calls the function once.
    void advance(float dt) override;
    /// Leaves the current root's advance list: no further call happens.
    void clear();

    float get_interval() const { return m_interval; }
    float get_elapsed() const { return m_elapsed; }

protected:
    void collect_alive_refs(int pass, array<as_object*>* pending) override;
    void cut_own_refs(as_object* doomed, as_object_list* pending) override;

private:
    float m_interval;
    as_value m_this;
    as_value m_func;
    float m_elapsed;
    array<as_value> m_args;
};

} // namespace flashrt
