#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_value.h"
#include "flashrt/hash.h"
#include "flashrt/member_layout.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"
#include "flashrt/string_hash.h"

namespace flashrt
{

class as_environment;
class as_function;
class event_id;
class member_cache;
class player;
class root;
struct member_site;

/// Class ids answered by `is`; every class answers its own id and those of its bases.
enum as_type_id
{
    AS_OBJECT = 0,
    AS_CHARACTER = 1,
    AS_SPRITE = 2,
    AS_GENERIC_CHARACTER = 3,
    AS_FUNCTION = 4,
    AS_C_FUNCTION = 5,
    AS_S_FUNCTION = 6,
    AS_3_FUNCTION = 7,
    AS_MOVIE_DEF_IMPL = 8,
    AS_MOVIE_DEFINITION_SUB = 9,
    AS_CHARACTER_DEF = 10,
    AS_SPRITE_DEFINITION = 11,
    AS_BUTTON_DEFINITION = 12,
    AS_SOUND_SAMPLE = 13,
    AS_KEY = 15,
    AS_ARRAY = 16,
    AS_COLOR = 17,
    AS_SOUND = 18,
    AS_FONT = 19,
    AS_CANVAS = 20,
    AS_STAGE = 21,
    AS_SELECTION = 24,
    AS_POINT = 25,
    AS_MATRIX = 26,
    AS_TRANSFORM = 27,
    AS_COLOR_TRANSFORM = 28,
    AS_NETCONNECTION = 29,
    AS_LISTENER = 30,
    AS_DATE = 31,
    AS_EDIT_TEXT = 32,
    AS_BITMAP_CHARACTER = 33,
    AS_TEXTFORMAT = 35,
    AS_MCLOADER = 36,
    AS_TIMER = 37,
    AS_EVENT = 39,
    AS_MOUSE_EVENT = 40
};

/// Base of every scriptable object and every definition.
class as_object_interface : public ref_counted
{
public:
    virtual bool is(int class_id) const = 0;
};

/// The set of objects already visited while cutting references.
typedef hash<as_object*, bool, fixed_size_hash<as_object*>> as_object_set;
/// Objects still to be visited by a marking or cutting walk. The walks keep this list instead of
/// recursing, so that long chains of objects cannot exhaust the native stack.
typedef array<smart_ptr<as_object>> as_object_list;

/// Base of every scriptable object: a case-insensitive member table whose values carry flags, a
/// constructor, a prototype, watch callbacks and a weak link to the owning player.
class as_object : public as_object_interface
{
public:
    /// A watch entry. The callback is held strongly; `m_running` keeps a callback from being called
    /// again for its member while it runs.
    struct as_watch
    {
        as_watch();
        as_watch(const as_watch& other);
        as_watch& operator=(const as_watch& other);
        ~as_watch();
        smart_ptr<as_function> m_func;
        as_value m_user_data;
        bool m_running;
    };

    typedef hash<stringi_pointer, as_value, string_pointer_hash_functor<stringi_pointer>> member_table;
    typedef hash<rt_stringi, as_watch, stringi_hash_functor<rt_stringi>> watch_table;

    /// An empty object; with a player it joins the player's heap.
    explicit as_object(player* owner);
    ~as_object() override;

    bool is(int class_id) const override { return class_id == AS_OBJECT; }
    /// Text of the object; may point into a buffer that the next call overwrites.
    virtual const char* to_string();
    virtual double to_number();
    virtual bool to_bool();
    virtual const char* _typeof();
    virtual bool set_member(const rt_stringi& name, const as_value& value);
    virtual bool get_member(const rt_stringi& name, as_value* out);
    virtual bool set_member(int index, const as_value& value);
    virtual bool get_member(int index, as_value* out);
    virtual bool on_event(const event_id& id);
    /// Pushes the names of the enumerable own members on the environment's stack.
    virtual void enumerate(as_environment* env);
    virtual as_object* get_proto() const { return m_proto.get_ptr(); }
    virtual bool watch(const rt_string& name, as_function* callback, const as_value& user_data);
    virtual bool unwatch(const rt_string& name);
    /// Cuts every reference to `doomed` that can be reached from this object.
    virtual void clear_refs(as_object_set* visited, as_object* doomed);
    /// Stamps this object and everything it reaches with the player's current pass number.
    virtual void this_alive();
    virtual void copy_to(as_object* dest);
    virtual void dump(rt_string& indent);
    void dump();
    virtual root* get_root() const;
    virtual as_environment* get_environment() { return nullptr; }
    virtual void advance(float /*dt*/) {}
    virtual void notify_set_member(const rt_stringi& /*name*/, const as_value& /*value*/) {}
    /// For the member look-up cache: where `get_member(name)` finds `name` on this object right
    /// now, when that depends on nothing but the member layout (`member_layout`); false when the
    /// answer may depend on anything else. A class that looks members up its own way answers false
    /// here unless it describes its own look-up.
    virtual bool describe_member(const permanent_string& name, member_site* site);

    /// Drops every member (each value's references released); a pooled display object starts
    /// again without members.
    void drop_members() { clear_members(); }
    /// Makes room in the member table for at least `count` members before they are added.
    void reserve_members(int count);
    /// Stores a built-in member: the value with `DONT_ENUM` set.
    void builtin_member(const rt_stringi& name, const as_value& value);
    void set_ctor(const as_value& ctor) { m_ctor = ctor; }
    /// Copies the constructor into *out when it is a function.
    bool get_ctor(as_value* out) const;
    as_object* create_proto(const as_value& ctor);
    bool is_instance_of(const as_function* fn) const;
    as_object* find_target(const char* path);
    as_object* find_target(const as_value& target);
    as_object* get_global() const;
    /// The owning player, or null (a dead link is released).
    player* get_player() const;

    void set_this_link(as_object* target) { m_this_link = target; }
    as_object* get_this_link() const { return m_this_link.get_ptr(); }
    bool has_this_link() const;
    void set_proto(as_object* proto)
    {
        m_proto = proto;
        member_layout::changed();
    }
    int get_gc_mark() const { return m_gc_mark; }
    void set_gc_mark(int pass) { m_gc_mark = pass; }
    /// Whether the player's heap holds a reference to the object (kept by the player).
    bool is_in_heap() const { return m_in_heap; }
    void set_in_heap(bool in_heap) { m_in_heap = in_heap; }
    const member_table* get_members() const { return m_members; }

    /// Marks `start` and everything reachable from it with `pass`, walking an explicit list.
    static void mark_reachable(as_object* start, int pass);
    /// Cuts the references to `doomed` reachable from the objects of `pending`. With `components`,
    /// the walk stays among the objects of component `component` (a cycle always does).
    static void cut_references(as_object_list* pending, as_object_set* visited, as_object* doomed,
                               const hash<as_object*, int, fixed_size_hash<as_object*>>* components = nullptr,
                               int component = -1);

    /// Appends to `pending` every object this one refers to that is not yet stamped with `pass`.
    virtual void collect_alive_refs(int pass, array<as_object*>* pending);

protected:
    /// Replaces this object's own references to `doomed` and appends the other objects it refers
    /// to to `pending`.
    virtual void cut_own_refs(as_object* doomed, as_object_list* pending);
    /// The interned form of a member name (the player's permanent copy, or the static copy).
    const rt_string* intern(const rt_stringi& name) const;

    /// Where `as_object::get_member` finds a permanent name, for `describe_member`.
    enum table_answer
    {
        /// In the table of this object or of a prototype: the slot is in *site.
        IN_TABLE,
        /// Nowhere: not a built-in Object method, and no table on the prototype chain holds it.
        ABSENT,
        /// Not known from the layout alone (a built-in method, or a prototype that looks members
        /// up its own way).
        UNKNOWN
    };
    table_answer describe_table_member(const permanent_string& name, member_site* site) const;

private:
    friend class member_cache;

    /// Stores `value` into a member's slot as an assignment does, unless the member is read-only.
    static void store_in_slot(as_value& slot, const as_value& value)
    {
        if ((slot.get_flags() & as_value::READ_ONLY) != 0)
        {
            return;
        }
        if (value.get_type() < as_value::OWNED_STRING)
        {
            slot.assign_unowned(value);
        }
        else if (&slot != &value)
        {
            slot = value;
        }
        else
        {
            // A slot given its own value gets it back through a copy, as any other value.
            const as_value copy(value);
            slot = copy;
        }
    }
    void clear_members();
    /// Adds a member the table lacks.
    void add_member(const stringi_pointer& key, const as_value& value);

    member_table* m_members;
    as_value m_ctor;
    watch_table* m_watches;
    weak_ptr<as_object> m_this_link;
    smart_ptr<as_object> m_proto;
    mutable weak_ptr<player> m_player;
    int m_gc_mark;
    bool m_in_heap = false;
};

/// Destroying an object releases the objects it holds through this queue, after its own
/// destruction, instead of inside it: a long chain of objects is freed one link after the other
/// rather than by nested destructors.
void release_later(as_value* value);
void release_later(smart_ptr<as_object>& object);

/// Appends the object of `value` to `pending` when its mark differs from `pass`.
void push_unmarked(const as_value& value, int pass, array<as_object*>* pending);
/// The script-value side of cutting: undefined when `value` holds `doomed`, else the object is
/// queued; a property bound to `doomed` is unbound.
void cut_value(as_value* value, as_object* doomed, as_object_list* pending);

/// The global "Object" constructor: a new plain object of the calling environment's player.
void as_global_object_ctor(const fn_call& fn);

/// The Object methods every object answers before its own members. Without a this object they
/// answer false.
void as_object_addproperty(const fn_call& fn);
void as_object_registerclass(const fn_call& fn);
void as_object_hasownproperty(const fn_call& fn);
void as_object_watch(const fn_call& fn);
void as_object_unwatch(const fn_call& fn);
void as_object_add_event_listener(const fn_call& fn);

} // namespace flashrt
