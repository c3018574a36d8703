#pragma once

#include "flashrt/character.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/member_layout.h"
#include "flashrt/rt_string.h"

#include <cstdint>

namespace flashrt
{

/// Where a member look-up finds a name on one object, as `as_object::describe_member` tells it.
struct member_site
{
    enum kind : std::uint8_t
    {
        /// The member at slot `m_index` of `m_holder`'s table: the object's own, or a prototype's.
        TABLE_SLOT,
        /// The character's standard property number `m_index` (`_x`, `_name` …).
        STANDARD_PROPERTY,
        /// The built-in method map entry `m_builtin`.
        BUILTIN
    };
    /// What a store of the name on the object does when nothing else is in the way.
    enum store : std::uint8_t
    {
        /// Only the full store knows.
        STORE_LOOKED_UP,
        /// The value goes into the object's own slot `m_index` (a plain object without watches,
        /// for a value that is no property, into a slot that holds none).
        STORE_IN_SLOT,
        /// The character's standard property `m_index` takes it (a number, which converts without
        /// running script).
        STORE_STANDARD
    };
    kind m_kind = TABLE_SLOT;
    store m_store = STORE_LOOKED_UP;
    int m_index = -1;
    as_object* m_holder = nullptr;
    const as_value* m_builtin = nullptr;
};

/// Member look-ups by permanent name (the names scripts push) remembered per object and name, so
/// that a script reading and writing the same members again and again finds them without walking
/// children, tables, prototypes and method maps each time. An entry holds only while the member
/// layout has not changed since it was made; anything that can move a member elsewhere changes
/// the layout (see `member_layout`). Values are always read from where they live: the cache
/// remembers places, never values. The table is small and direct-mapped: a name and object that
/// collide with another pair simply take its place.
class member_cache
{
public:
    /// Answers `object->get_member(name, out)` when the place is remembered: true with *out
    /// assigned as the look-up assigns it; false (nothing done) when the full look-up must run.
    static bool get(as_object* object, const permanent_string& name, as_value* out)
    {
        const entry& e = entry_for(object, &name);
        if (!e.holds(object, &name))
        {
            return false;
        }
        switch (e.m_site.m_kind)
        {
        case member_site::TABLE_SLOT:
        {
            const as_value& value = e.m_site.m_holder->m_members->value_at(e.m_site.m_index);
            if (value.is_property())
            {
                // A property is bound to the object it is read from: the full look-up binds it.
                return false;
            }
            *out = value;
            return true;
        }
        case member_site::STANDARD_PROPERTY:
            return static_cast<character*>(object)->get_standard_value(e.m_site.m_index, out);
        case member_site::BUILTIN:
            *out = *e.m_site.m_builtin;
            return true;
        }
        return false;
    }

    /// Carries out `object->set_member(name, value)` when the store is known to go straight into
    /// the object's own slot or a standard property: true when done; false (nothing done) when the
    /// full store must run.
    static bool set(as_object* object, const permanent_string& name, const as_value& value)
    {
        const entry& e = entry_for(object, &name);
        if (!e.holds(object, &name))
        {
            return false;
        }
        if (e.m_site.m_store == member_site::STORE_STANDARD)
        {
            return value.is_number() &&
                   static_cast<character*>(object)->set_standard_property(e.m_site.m_index, value);
        }
        if (e.m_site.m_store != member_site::STORE_IN_SLOT || object->m_watches != nullptr ||
            value.is_property())
        {
            return false;
        }
        as_value& slot = object->m_members->value_at(e.m_site.m_index);
        if (slot.is_property())
        {
            // A property takes the store through its setter.
            return false;
        }
        as_object::store_in_slot(slot, value);
        return true;
    }

    /// Remembers where `object` finds `name` now, when the object can tell; called after a full
    /// look-up or store.
    static void remember(as_object* object, const permanent_string& name);

private:
    struct entry
    {
        const as_object* m_object = nullptr;
        const permanent_string* m_name = nullptr;
        std::uint64_t m_version = 0;
        member_site m_site;

        bool holds(const as_object* object, const permanent_string* name) const
        {
            return m_object == object && m_name == name && m_version == member_layout::version();
        }
    };

    static const int ENTRY_BITS = 9;

    static entry& entry_for(const as_object* object, const permanent_string* name)
    {
        // Objects and names are heap blocks: the low bits carry little, the product mixes the rest.
        const std::uint64_t key = reinterpret_cast<std::uintptr_t>(object) ^
                                  (reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15ull);
        return s_entries[(key * 0x9E3779B97F4A7C15ull) >> (64 - ENTRY_BITS)];
    }

    static entry s_entries[1 << ENTRY_BITS];
};

} // namespace flashrt
