/*
 * Keeps a list of weakly held script objects and passes events, named method calls and time steps
 * on to them. Dead entries stay in the array as gaps until `add` fills them, so counting and
 * indexing go by live entries and not by array position. Delivery goes through one helper that
 * copies the entries first and then calls the receivers from the copy.
 */
#include "flashrt/listener.h"

#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/rt_string.h"

#include <cstdlib>

namespace flashrt
{

listener::~listener()
{
    // Releases every entry's weak proxy with the array.
    m_listeners.resize(0);
    m_listeners.release_buffer();
}

void listener::add(as_object* obj)
{
    if (obj == nullptr)
    {
        return;
    }
    int free_slot = -1;
    for (int i = 0; i < m_listeners.size(); ++i)
    {
        // A dead entry reads null and releases its proxy on the way, becoming a free slot.
        as_object* entry = m_listeners[i].get_ptr();
        if (entry == nullptr)
        {
            // The scan goes on after a gap is found, since `obj` may still be registered further
            // along. With A, dead, B, dead, adding B changes nothing and adding C fills index 3.
            free_slot = i;
        }
        else if (entry == obj)
        {
            return;
        }
    }
    if (free_slot >= 0)
    {
        m_listeners[free_slot] = obj;
    }
    else
    {
        m_listeners.push_back(weak_ptr<as_object>(obj));
    }
}

void listener::remove(as_object* obj)
{
    for (int i = 0; i < m_listeners.size(); ++i)
    {
        as_object* entry = m_listeners[i].get_ptr();
        if (entry != nullptr && entry == obj)
        {
            m_listeners[i] = nullptr;
        }
    }
}

int listener::size() const
{
    int live = 0;
    for (int i = 0; i < m_listeners.size(); ++i)
    {
        if (m_listeners[i].get_ptr() != nullptr)
        {
            ++live;
        }
    }
    return live;
}

as_object* listener::operator[](int n) const
{
    if (n < 0 || n >= m_listeners.size())
    {
        return nullptr;
    }
    int live = 0;
    for (int i = 0; i < m_listeners.size(); ++i)
    {
        as_object* entry = m_listeners[i].get_ptr();
        if (entry != nullptr)
        {
            // Gaps are not counted: with A, dead, B, an `n` of 1 gives B, which sits at index 2. A
            // position can therefore shift when an earlier listener dies.
            if (live == n)
            {
                return entry;
            }
            ++live;
        }
    }
    return nullptr;
}

as_object* listener::operator[](const rt_stringi& name) const
{
    // A name without leading digits converts to 0 and so selects the first live listener.
    return (*this)[std::atoi(name.c_str())];
}

void listener::enumerate(as_environment* env) const
{
    const int live = size();
    for (int i = 0; i < live; ++i)
    {
        env->push(as_value(static_cast<double>(i)));
    }
}

template <class F>
void listener::deliver_to_snapshot(F deliver)
{
    // Copying before the first call keeps the loop independent of changes to `m_listeners`: a
    // listener added by a receiver is first called at the next delivery.
    entry_array snapshot;
    snapshot.resize(m_listeners.size());
    for (int i = 0; i < m_listeners.size(); ++i)
    {
        snapshot[i] = m_listeners[i];
    }
    for (int i = 0; i < snapshot.size(); ++i)
    {
        // A receiver removed or killed by an earlier call reads null here and is skipped.
        smart_ptr<as_object> receiver = snapshot[i].get_ptr();
        if (receiver != nullptr)
        {
            deliver(receiver.get_ptr());
        }
    }
}

void listener::notify(const event_id& ev)
{
    deliver_to_snapshot([&ev](as_object* receiver) { receiver->on_event(ev); });
}

void listener::notify(const rt_string& name, const fn_call& call)
{
    as_environment* env = call.m_env;
    player* owner = env != nullptr ? env->get_player() : nullptr;
    if (owner == nullptr || owner->get_root() == nullptr)
    {
        return;
    }
    // The case-insensitive copy carries the name's hash, computed once on `name`.
    const rt_stringi method_name(name);
    deliver_to_snapshot(
        [&](as_object* receiver)
        {
            // The method is looked up on each receiver in turn, so listeners may implement it
            // differently; one without it is skipped.
            as_value method;
            if (receiver->get_member(method_name, &method))
            {
                call_method(method, env, as_value(receiver), call.m_nargs, env->get_top_index(),
                            name.c_str());
            }
        });
}

void listener::advance(float dt)
{
    deliver_to_snapshot([dt](as_object* receiver) { receiver->advance(dt); });
}

void listener::alive()
{
    for (int i = 0; i < m_listeners.size(); ++i)
    {
        as_object* entry = m_listeners[i].get_ptr();
        if (entry != nullptr)
        {
            entry->this_alive();
        }
    }
}

} // namespace flashrt
