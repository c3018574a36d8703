/*
 * Implements the base object of the script runtime: a table of named members, a prototype, a
 * constructor and optional watches. Reads go from built-in methods to the own table and on along
 * the prototypes, while stores stay on the object and may run setters, watch callbacks and
 * notifications that change the table meanwhile. Changes to a table's layout are announced through
 * member_layout, because described look-ups remember slot indexes. Destruction passes held
 * references through one process-wide queue, and both marking and reference cutting walk the
 * object graph with explicit lists instead of recursion. The script-callable Object methods come
 * last.
 */
#include "flashrt/flashrt_object.h"

#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/member_cache.h"
#include "flashrt/root.h"
#include "flashrt/character.h"
#include "flashrt/character_def.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace flashrt
{

namespace
{

/// A name and a value taken out of a member table, so that the table may change meanwhile.
struct member_copy
{
    member_copy() {}
    member_copy(const rt_string& name, const as_value& value) : m_name(name), m_value(value) {}
    rt_stringi m_name;
    as_value m_value;
};

void snapshot_members(const as_object::member_table* members, array<member_copy>* out)
{
    if (members == nullptr)
    {
        return;
    }
    for (auto it = members->begin(); it != members->end(); ++it)
    {
        out->push_back(member_copy(*it->first.m_string, it->second));
    }
}

array<as_object*> s_release_queue;
bool s_releasing = false;

/// Drops the queued references one after the other; objects freed meanwhile queue theirs.
void drain_release_queue()
{
    // A destructor that runs inside the loop below returns here and leaves its references to the
    // outermost drain, so freeing a long chain does not deepen the call stack.
    if (s_releasing)
    {
        return;
    }
    s_releasing = true;
    while (s_release_queue.size() > 0)
    {
        // Taken off the queue first, since dropping the reference may free the object and push
        // more entries.
        as_object* object = s_release_queue.back();
        s_release_queue.pop_back();
        object->drop_ref();
    }
    s_releasing = false;
}

} // namespace

void release_later(as_value* value)
{
    as_object* object = value->release_object();
    if (object != nullptr)
    {
        s_release_queue.push_back(object);
    }
}

void release_later(smart_ptr<as_object>& object)
{
    as_object* held = object.get_ptr();
    if (held != nullptr)
    {
        // The queue needs a reference of its own before the smart pointer lets go; otherwise the
        // object could be freed right here.
        held->add_ref();
        s_release_queue.push_back(held);
        object = nullptr;
    }
}

as_object::as_watch::as_watch() : m_running(false) {}
as_object::as_watch::as_watch(const as_watch& other) = default;
as_object::as_watch& as_object::as_watch::operator=(const as_watch& other) = default;
as_object::as_watch::~as_watch() = default;

as_object::as_object(player* owner) : m_members(nullptr), m_watches(nullptr), m_player(owner), m_gc_mark(0)
{
    if (owner != nullptr)
    {
        owner->add_to_heap(this);
    }
}

// Queues what the object holds, destroys the table and only then drains, so that other destructors
// start when this object's tables are already gone. References queued earlier by a derived
// destructor, such as a function's prototype, are dropped here as well.
as_object::~as_object()
{
    destruct(m_watches);
    m_watches = nullptr;
    m_player = nullptr;
    release_later(m_proto);
    m_this_link = nullptr;
    release_later(&m_ctor);
    if (m_members != nullptr)
    {
        for (auto it = m_members->begin(); it != m_members->end(); ++it)
        {
            release_later(&it->second);
        }
    }
    clear_members();
    drain_release_queue();
}

void as_object::clear_members()
{
    // Detached before it is destroyed, so that code reached from the destruction of the entries
    // finds no half-destroyed table.
    member_table* members = m_members;
    m_members = nullptr;
    destruct(members);
    member_layout::changed();
}

void as_object::reserve_members(int count)
{
    if (m_members == nullptr)
    {
        m_members = new (swf::MEMHINT_DEFAULT) member_table();
    }
    m_members->reserve(count);
    // Reserving may move the entries, so the layout counts as changed although no member was
    // added.
    member_layout::changed();
}

player* as_object::get_player() const
{
    return m_player.get_ptr();
}

const char* as_object::to_string()
{
    return "[object Object]";
}

double as_object::to_number()
{
    // The text comes from the virtual to_string: the plain "[object Object]" is no number and
    // gives NaN, while a subclass with numeric text gives that number.
    double value = 0;
    return string_to_number(&value, to_string()) ? value : std::numeric_limits<double>::quiet_NaN();
}

bool as_object::to_bool()
{
    return true;
}

const char* as_object::_typeof()
{
    return "object";
}

// The member table keeps pointers to names, so a key must outlive the caller's string. A permanent
// name serves as its own key; another name is swapped for the player's constant string, or for a
// static one when there is no player.
const rt_string* as_object::intern(const rt_stringi& name) const
{
    if (name.is_permanent())
    {
        return &name;
    }
    player* owner = get_player();
    return owner != nullptr ? owner->get_const_string(name) : get_static_string(name);
}

// Takes one of three paths: a property member receives the value through its setter, a plain value
// on an object without watches goes straight to its slot, and other stores pass the watch step
// first. The last two look the member up again before storing, because an index found earlier may
// be stale once a callback or notification has run.
bool as_object::set_member(const rt_stringi& name, const as_value& value)
{
    const stringi_pointer key(intern(name));

    const int found = m_members != nullptr ? m_members->find_index(key) : -1;
    const bool exists = found >= 0;
    if (exists && m_members->value_at(found).is_property())
    {
        // Properties take the store through their setter, bound to this object.
        as_value existing(m_members->value_at(found));
        // This is a copy, so it stays valid if the setter changes the table.
        existing.set_property_target(this);
        existing.set_property(value);
        return true;
    }

    if (m_watches == nullptr && !value.is_property())
    {
        // Without watches nothing replaces the value, and assigning a value that is not a
        // property copies it as it stands: `value` is stored as the copies below would store it.
        notify_set_member(name, value);
        // The notification may have changed the table: a member found before is looked up again
        // only when its slot no longer holds its name (member names are unique in the table).
        int index = -1;
        if (m_members != nullptr)
        {
            index = found >= 0 && m_members->holds_key_at(found, key) ? found : m_members->find_index(key);
        }
        if (index < 0)
        {
            add_member(key, value);
            return true;
        }
        store_in_slot(m_members->value_at(index), value);
        return true;
    }

    as_value to_store(value);
    if (m_watches != nullptr)
    {
        as_watch watch_entry;
        // The entry is copied because the callback may replace or remove its own watch. While
        // m_running is set, a store to the same name from inside the callback skips the callback
        // and cannot recurse.
        if (m_watches->get(name, &watch_entry) && watch_entry.m_func != nullptr && !watch_entry.m_running)
        {
            as_value existing;
            if (exists)
            {
                existing = m_members->value_at(found);
            }
            const rt_stringi watch_key(name);
            (*m_watches)[watch_key].m_running = true;
            as_environment env(get_player());
            // Pushed last to first: the callback sees the name as argument 0, the old value as 1,
            // the new value as 2 and the user data as 3.
            env.push(watch_entry.m_user_data);
            env.push(value);
            env.push(existing);
            env.push(as_value(name.c_str()));
            as_value result;
            const as_value this_value(this);
            fn_call fn(&result, this, &this_value, &env, 4, env.get_top_index(), "watch");
            (*watch_entry.m_func)(fn);
            // The callback decides what is stored; one that returns nothing stores undefined.
            to_store = result;
            // The callback may have called unwatch, so the flag is reset only if the entry still
            // exists.
            if (m_watches != nullptr && m_watches->get(watch_key, nullptr))
            {
                (*m_watches)[watch_key].m_running = false;
            }
        }
    }

    // Assignment rules first (a bound property stores its current value), so that the table is
    // not touched while a getter runs.
    as_value stored;
    stored = to_store;
    notify_set_member(name, stored);

    // Looked up again: a watch, a getter or the notification may have changed the table.
    const int index = m_members != nullptr ? m_members->find_index(key) : -1;
    if (index >= 0)
    {
        as_value& slot = m_members->value_at(index);
        // A read-only member keeps its value, yet the store is reported as done.
        if ((slot.get_flags() & as_value::READ_ONLY) == 0)
        {
            slot = stored;
        }
        return true;
    }
    add_member(key, stored);
    return true;
}

// The key must be interned and not yet in the table: the table keeps the pointer itself, and its
// names are unique.
void as_object::add_member(const stringi_pointer& key, const as_value& value)
{
    // A new entry holds the value as an assignment leaves it (an undefined value loses its flags).
    as_value stored;
    stored = value;
    if (m_members == nullptr)
    {
        m_members = new (swf::MEMHINT_DEFAULT) member_table();
    }
    m_members->add(key, stored);
    member_layout::changed();
}

// Asks the built-in Object methods, then the own table, then the prototype, so a built-in method
// hides a member of the same name. A null `out` only tests for existence.
bool as_object::get_member(const rt_stringi& name, as_value* out)
{
    // A permanent name that the Object methods are known to lack skips their map.
    const permanent_string* permanent = permanent_string::of(name);
    if ((permanent == nullptr || !permanent->builtin_known_absent(BUILTIN_OBJECT_METHOD)) &&
        get_builtin(BUILTIN_OBJECT_METHOD, name, out))
    {
        return true;
    }
    // Points at the caller's string without interning it, which is enough for a search because the
    // key is not kept.
    const stringi_pointer key(&name);
    if (m_members != nullptr)
    {
        const int index = m_members->find_index(key);
        if (index >= 0)
        {
            if (out != nullptr)
            {
                *out = m_members->value_at(index);
                if (out->is_property())
                {
                    out->set_property_target(this);
                }
            }
            return true;
        }
    }
    as_object* proto = m_proto.get_ptr();
    if (proto != nullptr && proto->get_member(name, out))
    {
        // Each level of the recursion binds the property again and the outermost does so last. A
        // getter found two prototypes up therefore runs on the object that was asked, not on the
        // one that holds it.
        if (out != nullptr && out->is_property())
        {
            out->set_property_target(this);
        }
        return true;
    }
    return false;
}

namespace
{

/// Prototype links that a description follows before it leaves the name to the full look-up.
const int MAX_DESCRIBED_PROTOTYPES = 16;

} // namespace

// Finds the slot that get_member would read, without fetching the value. ABSENT is answered only
// after the whole chain was walked; UNKNOWN means that only the full look-up can tell.
as_object::table_answer as_object::describe_table_member(const permanent_string& name,
                                                         member_site* site) const
{
    // The order of `get_member`: the built-in Object methods, then the tables along the prototype
    // chain. The name must be known to be no built-in method (a look-up has asked the map).
    if (!name.builtin_known_absent(BUILTIN_OBJECT_METHOD))
    {
        return UNKNOWN;
    }
    const stringi_pointer key(&name);
    const as_object* holder = this;
    // Depth 0 is the object itself, whose class is not checked here. Prototypes at depths 1 to 16
    // are searched, and reaching one at depth 17 gives UNKNOWN.
    for (int depth = 0; holder != nullptr; ++depth)
    {
        // A prototype of another class may answer the name its own way; a chain this long is
        // left to the full look-up (it may loop).
        if (depth > 0 && (typeid(*holder) != typeid(as_object) || depth > MAX_DESCRIBED_PROTOTYPES))
        {
            return UNKNOWN;
        }
        const int index = holder->m_members != nullptr ? holder->m_members->find_index(key) : -1;
        if (index >= 0)
        {
            site->m_kind = member_site::TABLE_SLOT;
            site->m_holder = const_cast<as_object*>(holder);
            site->m_index = index;
            return IN_TABLE;
        }
        holder = holder->m_proto.get_ptr();
    }
    return ABSENT;
}

// An inherited member can be read from its slot, but a store to it has to be looked up: it creates
// a member on this object and must leave the prototype's slot alone.
bool as_object::describe_member(const permanent_string& name, member_site* site)
{
    // A subclass that does not describe its own look-up is not described by this one.
    if (typeid(*this) != typeid(as_object) || describe_table_member(name, site) != IN_TABLE)
    {
        return false;
    }
    // Stores into a plain object's own member go to its slot (watches are checked at the store).
    site->m_store = site->m_holder == this ? member_site::STORE_IN_SLOT : member_site::STORE_LOOKED_UP;
    return true;
}

// A plain object has no members by index, so this overload and the next refuse each one.
bool as_object::set_member(int /*index*/, const as_value& /*value*/)
{
    return false;
}

bool as_object::get_member(int /*index*/, as_value* /*out*/)
{
    return false;
}

// DONT_ENUM is added to the flags the value already has, so enumerate passes over the member.
void as_object::builtin_member(const rt_stringi& name, const as_value& value)
{
    as_value flagged(value);
    flagged.set_flags(static_cast<std::uint8_t>(flagged.get_flags() | as_value::DONT_ENUM));
    set_member(name, flagged);
}

bool as_object::get_ctor(as_value* out) const
{
    // A constructor value that is not a function counts as no constructor, and `out` is left as it
    // was.
    if (!m_ctor.is_function())
    {
        return false;
    }
    *out = m_ctor;
    return true;
}

bool as_object::has_this_link() const
{
    return m_this_link.get_ptr() != nullptr;
}

// Calls the member named after the event as a method of this object. True means that such a member
// was found, whatever the call itself did.
bool as_object::on_event(const event_id& id)
{
    const rt_stringi& name = id.get_function_name();
    if (name.length() == 0)
    {
        return false;
    }
    as_value method;
    if (!get_member(name, &method))
    {
        return false;
    }
    as_environment env(get_player());
    int nargs = 0;
    if (id.m_args != nullptr)
    {
        nargs = id.m_args->size();
        // With two arguments, number 1 goes to index 0 and number 0 to index 1, the top; the call
        // then reads argument i at the top index minus i.
        for (int i = nargs - 1; i >= 0; --i)
        {
            env.push((*id.m_args)[i]);
        }
    }
    const as_value this_value(this);
    call_method(method, &env, this_value, nargs, env.get_top_index(), "???");
    return true;
}

// Pushes the names of the object's own members only; the prototypes are not walked.
void as_object::enumerate(as_environment* env)
{
    if (m_members == nullptr)
    {
        return;
    }
    for (auto it = m_members->begin(); it != m_members->end(); ++it)
    {
        if ((it->second.get_flags() & as_value::DONT_ENUM) == 0)
        {
            env->push(as_value(*it->first.m_string));
        }
    }
}

bool as_object::watch(const rt_string& name, as_function* callback, const as_value& user_data)
{
    if (callback == nullptr)
    {
        return false;
    }
    if (m_watches == nullptr)
    {
        m_watches = new (swf::MEMHINT_DEFAULT) watch_table();
    }
    const rt_stringi key(name);
    // An existing entry is changed in place, which keeps m_running: a callback that sets its own
    // watch again is still not entered a second time.
    if (m_watches->get(key, nullptr))
    {
        as_watch& entry = (*m_watches)[key];
        entry.m_func = callback;
        entry.m_user_data = user_data;
        return true;
    }
    as_watch entry;
    entry.m_func = callback;
    entry.m_user_data = user_data;
    m_watches->add(key, entry);
    return true;
}

bool as_object::unwatch(const rt_string& name)
{
    const rt_stringi key(name);
    if (m_watches == nullptr || !m_watches->get(key, nullptr))
    {
        return false;
    }
    // The table stays allocated even when it becomes empty, so later stores keep taking the longer
    // path in set_member.
    m_watches->remove(key);
    return true;
}

void as_object::copy_to(as_object* dest)
{
    if (dest == nullptr)
    {
        return;
    }
    // A copy is walked because storing into the destination may run setters and callbacks that
    // change this table, and the destination may be this very object.
    array<member_copy> members;
    snapshot_members(m_members, &members);
    for (int i = 0; i < members.size(); ++i)
    {
        dest->set_member(members[i].m_name, members[i].m_value);
    }
}

// Gives the object a new prototype and copies the members of the constructor's "prototype" object
// into this object itself, not into the new one. With an own x of 1 and class members x = 5 and y
// = 2, the copy leaves x = 5 and y = 2, and the loop then puts x back to 1. The returned object
// stays alive through this object's m_proto.
as_object* as_object::create_proto(const as_value& ctor)
{
    smart_ptr<as_object> proto = new (swf::MEMHINT_DEFAULT) as_object(get_player());
    proto->set_this_link(get_this_link());
    set_proto(proto.get_ptr());

    as_object* ctor_object = ctor.to_object();
    if (ctor_object != nullptr)
    {
        as_value prototype;
        ctor_object->get_member(rt_stringi("prototype"), &prototype);
        smart_ptr<as_object> class_proto = prototype.to_object();
        if (class_proto != nullptr)
        {
            array<member_copy> own;
            snapshot_members(m_members, &own);
            class_proto->copy_to(this);
            // Own members win over the copied class members.
            for (int i = 0; i < own.size(); ++i)
            {
                as_value current;
                get_member(own[i].m_name, &current);
                // When the class supplied a property under this name, the own value goes through
                // its setter, which get_member has already bound to this object. Otherwise the
                // value is stored again only if the copy changed it.
                if (current.is_property() && !own[i].m_value.is_property())
                {
                    current.set_property(own[i].m_value);
                }
                else if (current != own[i].m_value)
                {
                    set_member(own[i].m_name, own[i].m_value);
                }
            }
            as_value class_ctor;
            if (class_proto->get_ctor(&class_ctor))
            {
                // Lets is_instance_of, which walks the prototypes, also match the constructor
                // recorded on the class prototype.
                proto->set_ctor(class_ctor);
            }
        }
    }
    set_ctor(ctor);
    return proto.get_ptr();
}

// Compares the constructor of the object and then of each prototype with `fn`. Script functions
// match by identity, native ones by their entry point, so two function objects around the same
// native code count as one constructor.
bool as_object::is_instance_of(const as_function* fn) const
{
    if (fn == nullptr)
    {
        return false;
    }
    for (const as_object* o = this; o != nullptr; o = o->get_proto())
    {
        as_value maker_value;
        const as_function* maker = o->get_ctor(&maker_value) ? maker_value.to_function() : nullptr;
        if (fn->is(AS_S_FUNCTION) && maker == fn)
        {
            return true;
        }
        if (fn->is(AS_C_FUNCTION))
        {
            // Without a constructor the object counts as made by Object.
            const as_c_function_ptr entry = maker == nullptr ? &as_global_object_ctor
                                            : maker->is(AS_C_FUNCTION)
                                                ? static_cast<const as_c_function*>(maker)->m_func
                                                : nullptr;
            if (entry != nullptr && entry == static_cast<const as_c_function*>(fn)->m_func)
            {
                return true;
            }
        }
    }
    return false;
}

// Walks the path piece by piece. For "/a/b" the slash moves to the root movie, "a" is looked up
// there, and "b" is the last piece, whose object is the answer. A null or empty path gives this
// object, and a piece that leads to no object gives null.
as_object* as_object::find_target(const char* path)
{
    if (path == nullptr)
    {
        return this;
    }
    as_object* current = this;
    as_value holder; // keeps the object reached so far alive
    const char* rest = path;
    for (;;)
    {
        if (*rest == 0)
        {
            return current;
        }
        if (*rest == '/')
        {
            root* r = current->get_root();
            character* movie = r != nullptr ? r->get_root_movie() : nullptr;
            if (movie == nullptr)
            {
                return nullptr;
            }
            holder.set_as_object(movie);
            current = movie;
            ++rest;
            continue;
        }
        const char* separator = std::strchr(rest, '/');
        if (separator == nullptr)
        {
            // Dots separate only when no slash is left, and a double dot is not split: "a.b" is
            // cut at the dot, "../b" at the slash into ".." and "b", and a lone ".." is looked up
            // as a name.
            separator = std::strchr(rest, '.');
            if (separator != nullptr && separator[1] == '.')
            {
                separator = nullptr;
            }
        }
        as_value member;
        if (separator == nullptr)
        {
            current->get_member(rt_stringi(rest), &member);
            // The answer stays alive through whatever holds it as a member.
            return member.to_object();
        }
        rt_stringi name;
        name.resize(static_cast<int>(separator - rest));
        std::memcpy(name.get_buffer(), rest, static_cast<std::size_t>(separator - rest));
        // The text was written straight into the buffer, so a hash computed earlier would not fit
        // it.
        name.invalidate_hashi();
        if (!current->get_member(name, &member) || member.to_object() == nullptr)
        {
            return nullptr;
        }
        // The holder takes the new object before `current` moves on, because a member's value may
        // be an object that nothing else keeps alive.
        holder = member;
        current = member.to_object();
        rest = separator + 1;
    }
}

as_object* as_object::find_target(const as_value& target)
{
    if (target.is_string())
    {
        return find_target(target.to_string());
    }
    if (target.is_object())
    {
        return target.to_object();
    }
    return nullptr;
}

as_object* as_object::get_global() const
{
    player* owner = get_player();
    return owner != nullptr ? owner->get_global() : nullptr;
}

root* as_object::get_root() const
{
    player* owner = get_player();
    return owner != nullptr ? owner->get_root() : nullptr;
}

// Marks this object and what it reaches with the player's current pass; an object without a player
// marks nothing.
void as_object::this_alive()
{
    player* owner = get_player();
    if (owner != nullptr)
    {
        mark_reachable(this, owner->get_gc_pass());
    }
}

void as_object::mark_reachable(as_object* start, int pass)
{
    // The explicit stack keeps deep object graphs from using up the call stack. An object may be
    // queued twice or be part of a cycle; the mark check when it is taken off makes sure that it
    // is expanded once per pass.
    array<as_object*> pending;
    pending.push_back(start);
    while (pending.size() > 0)
    {
        as_object* object = pending.back();
        pending.pop_back();
        if (object->m_gc_mark == pass)
        {
            continue;
        }
        object->m_gc_mark = pass;
        object->collect_alive_refs(pass, &pending);
    }
}

void push_unmarked(const as_value& value, int pass, array<as_object*>* pending)
{
    as_object* object = value.to_object();
    if (object != nullptr && object->get_gc_mark() != pass)
    {
        pending->push_back(object);
    }
}

// Only pushes candidates and leaves the marking to mark_reachable. An override has to call its
// base version and add its own references, or objects held only through them stay unmarked.
void as_object::collect_alive_refs(int pass, array<as_object*>* pending)
{
    if (m_members != nullptr)
    {
        for (auto it = m_members->begin(); it != m_members->end(); ++it)
        {
            push_unmarked(it->second, pass, pending);
        }
    }
    as_object* proto = m_proto.get_ptr();
    if (proto != nullptr && proto->m_gc_mark != pass)
    {
        pending->push_back(proto);
    }
    push_unmarked(m_ctor, pass, pending);
}

// Starts a walk at this object that removes references to the doomed one. `visited` belongs to the
// caller, and objects already in it are skipped.
void as_object::clear_refs(as_object_set* visited, as_object* doomed)
{
    as_object_list pending;
    pending.push_back(this);
    cut_references(&pending, visited, doomed);
}

void as_object::cut_references(as_object_list* pending, as_object_set* visited, as_object* doomed,
                               const hash<as_object*, int, fixed_size_hash<as_object*>>* components,
                               int component)
{
    while (pending->size() > 0)
    {
        // Held by a smart pointer, because cutting references may release the last other one while
        // the object is still being worked on.
        const smart_ptr<as_object> object = pending->back();
        pending->pop_back();
        if (visited->get(object.get_ptr(), nullptr))
        {
            continue;
        }
        int object_component = -1;
        // With a component map the walk stays inside one component: an object that is not in the
        // map or belongs to another component is left alone. The doomed object passes whatever its
        // component, so its own references are walked too.
        if (components != nullptr && object.get_ptr() != doomed &&
            (!components->get(object.get_ptr(), &object_component) || object_component != component))
        {
            continue;
        }
        visited->add(object.get_ptr(), true);
        object->cut_own_refs(doomed, pending);
    }
}

// A reference to the doomed object becomes undefined and loses its flags, while another object is
// queued for the walk. A property bound to the doomed object is unbound but stays a property.
void cut_value(as_value* value, as_object* doomed, as_object_list* pending)
{
    if (value->is_object())
    {
        as_object* object = value->to_object();
        if (object == doomed)
        {
            value->set_undefined();
            value->set_flags(0);
        }
        else if (object != nullptr)
        {
            pending->push_back(object);
        }
    }
    else if (value->is_property() && value->get_property_target() == doomed)
    {
        value->set_property_target(nullptr);
    }
}

void as_object::cut_own_refs(as_object* doomed, as_object_list* pending)
{
    if (m_members != nullptr)
    {
        for (auto it = m_members->begin(); it != m_members->end(); ++it)
        {
            cut_value(&it->second, doomed, pending);
        }
    }
    if (m_proto.get_ptr() == doomed)
    {
        m_proto = nullptr;
        // Look-ups along the chain now end earlier, so described ones are stale. A cut member
        // needs no such call, since its slot stays where it is.
        member_layout::changed();
    }
    else if (m_proto != nullptr)
    {
        pending->push_back(m_proto);
    }
    cut_value(&m_ctor, doomed, pending);
}

// The indent grows by two spaces per object along the prototype chain and is cut back at the end,
// so the caller's string comes back unchanged. Properties are left out of the listing.
void as_object::dump(rt_string& indent)
{
    indent += "  ";
    std::printf("%s*** object 0x%p ***\n", indent.c_str(), static_cast<void*>(this));
    if (m_members != nullptr)
    {
        for (auto it = m_members->begin(); it != m_members->end(); ++it)
        {
            const as_value& value = it->second;
            const char* name = it->first.m_string->c_str();
            as_object* object = value.to_object();
            if (value.is_property())
            {
                continue;
            }
            if (object != nullptr && object->is(AS_S_FUNCTION))
            {
                std::printf("%s%s: <as_s_function 0x%p>\n", indent.c_str(), name, static_cast<void*>(object));
            }
            else if (object != nullptr && object->is(AS_3_FUNCTION))
            {
                std::printf("%s%s: <as_3_function 0x%p>\n", indent.c_str(), name, static_cast<void*>(object));
            }
            else if (object != nullptr && object->is(AS_C_FUNCTION))
            {
                std::printf("%s%s: <as_c_function 0x%p>\n", indent.c_str(), name, static_cast<void*>(object));
            }
            else if (object != nullptr)
            {
                std::printf("%s%s: <as_object 0x%p>\n", indent.c_str(), name, static_cast<void*>(object));
            }
            else
            {
                std::printf("%s%s: %s\n", indent.c_str(), name, value.to_string());
            }
        }
    }
    if (m_proto != nullptr)
    {
        m_proto->dump(indent);
    }
    indent.resize(indent.length() - 2);
}

void as_object::dump()
{
    rt_string indent;
    dump(indent);
}

// The address of this function also stands for Object in is_instance_of, where an object without a
// constructor counts as made by it. Without a place for the result no object is created.
void as_global_object_ctor(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    fn.m_result->set_as_object(new (swf::MEMHINT_DEFAULT) as_object(owner));
}

namespace
{

/// The member name an Object method takes: the text of a string argument, else the empty name.
rt_stringi name_argument(const as_value& arg)
{
    return arg.is_string() ? rt_stringi(arg.to_rt_string()) : rt_stringi();
}

} // namespace

void as_object_addproperty(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    // Set before the checks, so that a call with a wrong argument count answers false.
    fn.m_result->set_bool(false);
    if (fn.m_this_ptr == nullptr || fn.m_nargs != 3)
    {
        return;
    }
    const rt_stringi name = name_argument(fn.arg(0));
    as_value property(new (swf::MEMHINT_DEFAULT) as_property(fn.arg(1), fn.arg(2)), nullptr);
    // The flag keeps the new property out of enumerate.
    property.set_flags(as_value::DONT_ENUM);
    fn.m_this_ptr->set_member(name, property);
    fn.m_result->set_bool(true);
}

// Ties a script constructor to an exported resource, which is searched from the target of the
// calling environment. A missing resource is logged; a second argument that is no function just
// answers false.
void as_object_registerclass(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    fn.m_result->set_bool(false);
    character* target = fn.m_env != nullptr ? fn.m_env->get_target() : nullptr;
    if (fn.m_this_ptr == nullptr || fn.m_nargs != 2 || target == nullptr)
    {
        return;
    }
    rt_string buffer;
    const rt_string& name = fn.arg(0).to_string(buffer);
    character_def* def = target->find_exported_resource(name);
    if (def == nullptr)
    {
        log_error("can't find exported resource '%s'\n", name.c_str());
        return;
    }
    if (fn.arg(1).to_function() != nullptr)
    {
        def->set_registered_class_constructor(fn.arg(1));
        fn.m_result->set_bool(true);
    }
}

void as_object_hasownproperty(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    fn.m_result->set_bool(false);
    if (fn.m_this_ptr == nullptr || fn.m_nargs != 1)
    {
        return;
    }
    const rt_stringi name = name_argument(fn.arg(0));
    const as_object::member_table* members = fn.m_this_ptr->get_members();
    // Searches the object's own table only: unlike in get_member, built-in methods and prototypes
    // do not count.
    fn.m_result->set_bool(members != nullptr && members->find_index(stringi_pointer(&name)) >= 0);
}

void as_object_watch(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    fn.m_result->set_bool(false);
    if (fn.m_this_ptr == nullptr || fn.m_nargs < 2)
    {
        return;
    }
    const rt_stringi name = name_argument(fn.arg(0));
    const as_value user_data = fn.m_nargs > 2 ? fn.arg(2) : as_value();
    // A null callback is refused by watch, which then answers false. The user data is optional and
    // stays undefined when only two arguments are passed.
    fn.m_result->set_bool(fn.m_this_ptr->watch(name, fn.arg(1).to_function(), user_data));
}

void as_object_unwatch(const fn_call& fn)
{
    if (fn.m_result == nullptr)
    {
        return;
    }
    fn.m_result->set_bool(false);
    if (fn.m_this_ptr == nullptr || fn.m_nargs != 1)
    {
        return;
    }
    fn.m_result->set_bool(fn.m_this_ptr->unwatch(name_argument(fn.arg(0))));
}

// Accepts the call and does nothing; the result stays as the caller set it.
void as_object_add_event_listener(const fn_call& /*fn*/) {}

} // namespace flashrt
