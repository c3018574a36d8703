/*
 * Equips script objects with a listener list and three methods, then delivers broadcast events to
 * the listeners. Initialising stores a fresh as_listener under "_listeners"; each of the three
 * methods looks that member up again on its this object and does nothing when no such list is
 * found. A broadcast pushes its arguments on the environment's stack, notifies the list and
 * restores the stack height. One started during delivery joins a linked queue, which the outer
 * broadcast drains before it returns.
 */
#include "flashrt/as_broadcaster.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/rt_string.h"

namespace flashrt
{

namespace
{

player* player_of(const fn_call& fn)
{
    return fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
}

/// The listener list in the member "_listeners" of the call's this object, or null.
as_listener* listeners_of(const fn_call& fn)
{
    if (fn.m_this_ptr == nullptr)
    {
        return nullptr;
    }
    as_value list;
    if (!fn.m_this_ptr->get_member(rt_stringi("_listeners"), &list))
    {
        return nullptr;
    }
    as_object* object = list.to_object();
    // Script can store anything under "_listeners", so the kind is checked before the cast.
    return object != nullptr && object->is(AS_LISTENER) ? static_cast<as_listener*>(object) : nullptr;
}

as_value native(player* owner, as_c_function_ptr entry)
{
    return as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, entry));
}

} // namespace

as_listener::as_listener(player* owner) : as_object(owner) {}

as_listener::~as_listener()
{
    // Events still waiting are freed undelivered, since the nodes are raw pointers owned by this
    // list.
    while (m_first_suspended != nullptr)
    {
        pop_suspended();
    }
}

bool as_listener::get_member(const rt_stringi& name, as_value* out)
{
    if (out == nullptr)
    {
        return true;
    }
    if (rt_string::stricmp(name.c_str(), "length") == 0)
    {
        out->set_double(m_listeners.size());
    }
    else
    {
        out->set_as_object(m_listeners[name]);
    }
    return true;
}

void as_listener::enumerate(as_environment* env)
{
    m_listeners.enumerate(env);
}

void as_listener::broadcast(const fn_call& fn)
{
    as_environment* env = fn.m_env;
    if (env == nullptr || fn.m_nargs < 1)
    {
        return;
    }
    // Taken while an outer broadcast of this list is still running. The arguments are copied, name
    // first, because the caller's stack will have changed by the time the event is delivered.
    if (m_broadcasting)
    {
        suspended_event* queued = new (swf::MEMHINT_DEFAULT) suspended_event();
        for (int i = 0; i < fn.m_nargs; ++i)
        {
            queued->m_args.push_back(fn.arg(i));
        }
        if (m_last_suspended != nullptr)
        {
            m_last_suspended->m_next = queued;
        }
        else
        {
            m_first_suspended = queued;
        }
        m_last_suspended = queued;
        ++m_suspended_count;
        return;
    }

    // A handler may drop the last reference to this list (re-initialising the broadcaster, say).
    const smart_ptr<as_listener> hold(this);
    // Stays set until the queue is empty as well, so an event started by a queued delivery is
    // appended rather than nested.
    m_broadcasting = true;
    const int stack_size = env->stack_size();
    {
        // The name is copied: pushing the arguments may move the stack that holds it.
        const as_value name_value(fn.arg(0));
        // Pushed last to first so that the first argument ends on top, where deliver takes its
        // index: for ("onMove", 3, 4) the loop pushes 4, then 3, and passes a count of 2.
        for (int i = fn.m_nargs - 1; i >= 1; --i)
        {
            env->push(fn.arg(i));
        }
        deliver(env, name_value, fn.m_nargs - 1);
        env->set_stack_size(stack_size);
    }

    int delivered = 0;
    // Handlers may append while this runs, so the head is tested afresh each round; `delivered`
    // counts only queued events, not the first one.
    while (m_first_suspended != nullptr)
    {
        if (delivered == MAX_QUEUED_DELIVERIES)
        {
            log_error("broadcastMessage: %d queued events delivered; dropping the %d still queued\n",
                      MAX_QUEUED_DELIVERIES, m_suspended_count);
            while (m_first_suspended != nullptr)
            {
                pop_suspended();
            }
            break;
        }
        // The node stays queued while it is delivered; only this loop unlinks nodes.
        const array<as_value>& args = m_first_suspended->m_args;
        // At least 1, because calls without arguments are turned away before queueing, so args[0]
        // exists.
        const int count = args.size();
        for (int i = count - 1; i >= 1; --i)
        {
            env->push(args[i]);
        }
        deliver(env, args[0], count - 1);
        env->set_stack_size(stack_size);
        pop_suspended();
        ++delivered;
    }
    m_broadcasting = false;
}

void as_listener::deliver(as_environment* env, const as_value& name_value, int nargs)
{
    // A name that is not a string is not converted but becomes the empty name. The local copy
    // keeps the text behind c_str() alive during the call.
    const rt_string name = name_value.is_string() ? name_value.to_rt_string() : rt_string();
    const as_value no_this(static_cast<as_object*>(nullptr));
    const fn_call call(nullptr, nullptr, &no_this, env, nargs, env->get_top_index(), name.c_str());
    m_listeners.notify(name, call);
}

void as_listener::pop_suspended()
{
    suspended_event* first = m_first_suspended;
    m_first_suspended = first->m_next;
    if (m_first_suspended == nullptr)
    {
        // Without this reset the next queued event would be linked through a freed node.
        m_last_suspended = nullptr;
    }
    --m_suspended_count;
    destruct(first);
}

// Queued arguments are held by value until delivery, so they are reported along with the object's
// own references.
void as_listener::collect_alive_refs(int pass, array<as_object*>* pending)
{
    as_object::collect_alive_refs(pass, pending);
    for (suspended_event* e = m_first_suspended; e != nullptr; e = e->m_next)
    {
        for (int i = 0; i < e->m_args.size(); ++i)
        {
            push_unmarked(e->m_args[i], pass, pending);
        }
    }
}

void as_listener::cut_own_refs(as_object* doomed, as_object_list* pending)
{
    as_object::cut_own_refs(doomed, pending);
    for (suspended_event* e = m_first_suspended; e != nullptr; e = e->m_next)
    {
        for (int i = 0; i < e->m_args.size(); ++i)
        {
            cut_value(&e->m_args[i], doomed, pending);
        }
    }
}

as_object* broadcaster_init(player* owner)
{
    as_object* broadcaster = new (swf::MEMHINT_DEFAULT) as_object(owner);
    broadcaster->builtin_member("initialize", native(owner, &as_broadcaster_initialize));
    return broadcaster;
}

void as_broadcaster_initialize(const fn_call& fn)
{
    as_object* target = fn.m_nargs == 1 ? fn.arg(0).to_object() : nullptr;
    if (target == nullptr)
    {
        return;
    }
    // The setters below may run script (watches, properties) that drops the target.
    const smart_ptr<as_object> hold(target);
    player* owner = player_of(fn);
    // A repeated call replaces the list, so earlier listeners are no longer reached through the
    // target.
    target->set_member("_listeners", as_value(new (swf::MEMHINT_DEFAULT) as_listener(owner)));
    target->set_member("addListener", native(owner, &as_broadcast_addlistener));
    target->set_member("removeListener", native(owner, &as_broadcast_removelistener));
    target->set_member("broadcastMessage", native(owner, &as_broadcast_sendmessage));
}

void as_broadcast_addlistener(const fn_call& fn)
{
    as_listener* list = listeners_of(fn);
    if (list != nullptr)
    {
        // A non-object (or a missing argument) reads as null, which the list ignores.
        list->add(fn.arg(0).to_object());
    }
}

void as_broadcast_removelistener(const fn_call& fn)
{
    as_listener* list = listeners_of(fn);
    if (list != nullptr)
    {
        list->remove(fn.arg(0).to_object());
    }
}

void as_broadcast_sendmessage(const fn_call& fn)
{
    as_listener* list = listeners_of(fn);
    if (list != nullptr)
    {
        list->broadcast(fn);
    }
}

} // namespace flashrt
