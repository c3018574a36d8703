#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{

class as_environment;
class event_id;
class rt_string;
class rt_stringi;
struct fn_call;

/// The receivers registered with a broadcaster, held weakly: registering does not keep an object
/// alive and a dead one drops out the next time an operation walks the list. The entry array never
/// shrinks: removal clears an entry in place and a later `add` reuses the free slot. Delivery works
/// on a snapshot, so receivers may add or remove listeners (themselves included) while called.
class listener
{
public:
    listener() = default;
    listener(const listener&) = delete;
    listener& operator=(const listener&) = delete;
    ~listener();

    /// Registers `obj` once; null is ignored. Reuses the last free slot, else appends.
    void add(as_object* obj);
    /// Clears the entry of `obj` and every dead entry; with null only dead entries are cleared.
    void remove(as_object* obj);
    /// The number of live entries.
    int size() const;
    /// The n-th live entry, or null when there is none.
    as_object* operator[](int n) const;
    /// The same with n the decimal value of `name` (leading digits; 0 when there are none).
    as_object* operator[](const rt_stringi& name) const;
    /// Pushes 0, 1, 2 … (one script number per live entry) onto `env`'s stack.
    void enumerate(as_environment* env) const;
    /// Calls `on_event(ev)` on every live listener of a snapshot.
    void notify(const event_id& ev);
    /// Calls the method `name` of every live listener that has one, with `call`'s argument count
    /// and the arguments on top of `call`'s environment stack. Nothing happens while the player of
    /// that environment is gone or has no root.
    void notify(const rt_string& name, const fn_call& call);
    /// Calls `advance(dt)` on every live listener of a snapshot.
    void advance(float dt);
    /// Collector marking: `this_alive()` on every live listener.
    void alive();

private:
    typedef array<weak_ptr<as_object>> entry_array;

    /// Calls `deliver` on each live object of a copy of the entries, holding it strongly meanwhile.
    template <class F>
    void deliver_to_snapshot(F deliver);

    mutable entry_array m_listeners;
};

} // namespace flashrt
