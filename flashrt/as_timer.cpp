/*
 * Runs a script function at intervals. The constructor copies the extra call arguments and joins
 * the root's advance listeners, `advance` adds up time until a call is due, and `clear` leaves the
 * list. The values held for the call are handed to the collector by the two protected overrides.
 */
#include "flashrt/as_timer.h"

#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/root.h"

namespace flashrt
{

namespace
{

player* player_of(const fn_call& fn)
{
    return fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
}

} // namespace

as_timer::as_timer(const as_value& this_value, const as_value& func, double interval_ms, const fn_call& fn,
                   int first_extra_arg)
    : as_object(player_of(fn)), m_interval(static_cast<float>(interval_ms * 0.001)), m_this(this_value),
      m_func(func), m_elapsed(0.0f)
{
    for (int i = first_extra_arg; i < fn.m_nargs; ++i)
    {
        m_args.push_back(fn.arg(i));
    }
    player* owner = get_player();
    root* r = owner != nullptr ? owner->get_root() : nullptr;
    if (r == nullptr)
    {
        log_error("as_timer: no movie is playing; the timer is not started\n");
        return;
    }
    r->get_advance_listeners().add(this);
}

void as_timer::advance(float dt)
{
    m_elapsed += dt;
    // Written as a negation so that a NaN interval never fires. Surplus time is dropped: an
    // interval of 0.1 and a step of 0.25 give one call, not two.
    if (!(m_elapsed >= m_interval))
    {
        return;
    }
    m_elapsed = 0.0f;
    // The called function may clear the timer and drop its last reference; this one keeps it alive
    // through the call.
    smart_ptr<as_timer> hold(this);
    as_environment env(get_player());
    // Pushed last to first, so the first argument lies on top, at the index passed to
    // `call_method`.
    for (int i = m_args.size() - 1; i >= 0; --i)
    {
        env.push(m_args[i]);
    }
    call_method(m_func, &env, m_this, m_args.size(), env.get_top_index(), "timer");
}

void as_timer::clear()
{
    player* owner = get_player();
    root* r = owner != nullptr ? owner->get_root() : nullptr;
    if (r == nullptr)
    {
        log_error("as_timer: no movie is playing; nothing to clear\n");
        return;
    }
    r->get_advance_listeners().remove(this);
}

void as_timer::collect_alive_refs(int pass, array<as_object*>* pending)
{
    as_object::collect_alive_refs(pass, pending);
    push_unmarked(m_this, pass, pending);
    push_unmarked(m_func, pass, pending);
    for (int i = 0; i < m_args.size(); ++i)
    {
        push_unmarked(m_args[i], pass, pending);
    }
}

void as_timer::cut_own_refs(as_object* doomed, as_object_list* pending)
{
    as_object::cut_own_refs(doomed, pending);
    cut_value(&m_this, doomed, pending);
    cut_value(&m_func, doomed, pending);
    for (int i = 0; i < m_args.size(); ++i)
    {
        cut_value(&m_args[i], doomed, pending);
    }
}

} // namespace flashrt
