#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/listener.h"

namespace flashrt
{

struct fn_call;
class player;

/// The listener list that `AsBroadcaster.initialize` puts into an object's "_listeners" member:
/// the weakly held listeners, read by scripts as "length" and positions, and the delivery of
/// `broadcastMessage`. A broadcast started by a handler while the list is delivering is queued and
/// delivered by the outer broadcast, in call order, once the current event has reached everyone.
class as_listener : public as_object
{
public:
    /// One outer broadcast delivers at most this many queued events; the rest are dropped (logged),
    /// so that handlers that re-broadcast at every delivery cannot keep it busy for ever.
    static constexpr int MAX_QUEUED_DELIVERIES = 65536;

    explicit as_listener(player* owner);
    ~as_listener() override;

    bool is(int class_id) const override { return class_id == AS_LISTENER || as_object::is(class_id); }
    /// "length" is the number of live listeners; any other name is read as a position among them
    /// (null when there is none there). Always answers true.
    bool get_member(const rt_stringi& name, as_value* out) override;
    using as_object::get_member;
    /// Pushes the positions of the live listeners.
    void enumerate(as_environment* env) override;

    void add(as_object* obj) { m_listeners.add(obj); }
    void remove(as_object* obj) { m_listeners.remove(obj); }
    int size() const { return m_listeners.size(); }
    /// Calls the method named by the call's first argument on every listener, with the remaining
    /// arguments; queued when a broadcast of this list is already delivering. The call's stack is
    /// left as it was found.
    void broadcast(const fn_call& fn);
    int get_suspended_count() const { return m_suspended_count; }

protected:
    void collect_alive_refs(int pass, array<as_object*>* pending) override;
    void cut_own_refs(as_object* doomed, as_object_list* pending) override;

private:
    /// A deferred broadcast: the event name, then its arguments.
    struct suspended_event
    {
        array<as_value> m_args;
        suspended_event* m_next = nullptr;
    };

    /// Delivers the event named by `name_value` with the `nargs` arguments on top of the stack.
    void deliver(as_environment* env, const as_value& name_value, int nargs);
    /// Unlinks and frees the first queued event.
    void pop_suspended();

    listener m_listeners;
    bool m_broadcasting = false;
    suspended_event* m_last_suspended = nullptr;
    suspended_event* m_first_suspended = nullptr;
    int m_suspended_count = 0;
};

/// The global "AsBroadcaster" object: a plain object whose one member is "initialize".
as_object* broadcaster_init(player* owner);

/// AsBroadcaster.initialize(object): gives the object a new listener list and the three methods.
void as_broadcaster_initialize(const fn_call& fn);
/// The methods given to an equipped object; they act on the list in its "_listeners" member.
void as_broadcast_addlistener(const fn_call& fn);
void as_broadcast_removelistener(const fn_call& fn);
void as_broadcast_sendmessage(const fn_call& fn);

} // namespace flashrt
