/*
 * Implements a script value that is a small tagged union: a type code says whether the payload is
 * a boolean, a number, a string, an object or a getter/setter pair. Type codes from OWNED_STRING
 * upward hold something that must be released, so code that overwrites a value drops the old
 * payload first, and takes its hold on the new one before that. Conversions, comparison and type
 * names switch on the code; for a property they first run the getter through property_result and
 * then work on what it returned. Getter and setter calls can run arbitrary script, so the objects
 * involved are held by smart pointers for as long as the call lasts.
 */
#include "flashrt/flashrt_value.h"

#include "flashrt/as_boolean.h"
#include "flashrt/as_number.h"
#include "flashrt/as_string.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/rt_string.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace flashrt
{

// Stacks, registers and frames are arrays of values: a 64-bit payload, or a property's two
// pointers, after the flags and the type code.
static_assert(sizeof(as_value) <= 24, "as_value grew");

namespace
{

// Script numbers always use '.' as the decimal mark, whatever locale the process runs in.
locale_t c_locale()
{
    // Created on the first call and kept for the rest of the process, so a conversion does not pay
    // for building a locale.
    static locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

// Writes at most 14 significant digits, so 0.1 + 0.2 gives "0.3". The %g format drops trailing
// zeros and turns to an exponent once the decimal exponent reaches 14: 1e13 gives
// "10000000000000", 1e14 gives "1e+14".
void number_to_string(double value, rt_string* out)
{
    // Handled apart because the C library's own spelling of NaN varies in case and sign.
    if (std::isnan(value))
    {
        *out = "NaN";
        return;
    }
    char buffer[50];
    // snprintf takes its decimal mark from the current locale. uselocale changes that for the
    // calling thread only, so other threads are not disturbed, and the previous locale has to be
    // put back before returning.
    const locale_t previous = uselocale(c_locale());
    std::snprintf(buffer, sizeof(buffer), "%.14g", value);
    uselocale(previous);
    *out = buffer;
}

} // namespace

// Being static, the string outlives every value, which lets to_rt_string return a reference even
// when the value holds no string.
const rt_string& as_value::empty_string()
{
    static const rt_string s_empty;
    return s_empty;
}

bool string_to_number(double* out, const char* text)
{
    if (text == nullptr)
    {
        text = "";
    }
    char* end = nullptr;
    *out = strtod_l(text, &end, c_locale());
    // Both tests are needed: "abc" stops at its first character and fails the first, "12px" stops
    // at 'p' and fails the second. *out is written even on failure (12 for "12px"), so callers
    // must look at the result before using it.
    return end != text && *end == 0;
}

as_value::as_value(const char* text) : as_value()
{
    m_type = OWNED_STRING;
    m_owned = new (swf::MEMHINT_DEFAULT) rt_string(text != nullptr ? text : "");
}

as_value::as_value(const wchar_t* text) : as_value()
{
    m_type = OWNED_STRING;
    m_owned = new (swf::MEMHINT_DEFAULT) rt_string();
    // A null text fails the loop condition at once and leaves the new string empty.
    for (const wchar_t* c = text; c != nullptr && *c != 0; ++c)
    {
        m_owned->append_wide_char(static_cast<unsigned int>(*c));
    }
}

as_value::as_value(as_object* object) : as_value()
{
    m_type = OBJECT;
    m_ref.m_object = object;
    // The same object seen as its counted base. Inline code in the header counts references
    // through this pointer, since as_object is only forward declared there.
    m_ref.m_counted = object;
    if (object != nullptr)
    {
        object->add_ref();
    }
}

as_value::as_value(as_property* property, as_object* target) : as_value()
{
    m_type = PROPERTY;
    m_prop.m_property = property;
    m_prop.m_target = target;
    if (property != nullptr)
    {
        property->add_ref();
    }
    if (target != nullptr)
    {
        target->add_ref();
    }
}

// Expects a destination that owns nothing: the payload is overwritten without a release. The copy
// constructor therefore resets itself to undefined before calling this.
void as_value::copy_from(const as_value& other)
{
    m_flags = other.m_flags;
    m_type = other.m_type;
    switch (other.m_type)
    {
    case OWNED_STRING:
        m_owned =
            new (swf::MEMHINT_DEFAULT) rt_string(other.m_owned != nullptr ? *other.m_owned : empty_string());
        break;
    case PROPERTY:
        // Target and property are copied as they stand and each gains a reference. The getter is
        // not run, unlike in assign.
        m_prop = other.m_prop;
        if (m_prop.m_target != nullptr)
        {
            m_prop.m_target->add_ref();
        }
        if (m_prop.m_property != nullptr)
        {
            m_prop.m_property->add_ref();
        }
        break;
    default:
        break;
    }
}

as_value& as_value::assign(const as_value& other)
{
    // Assigning a bound property to itself leaves it a property; without this test it would be
    // replaced by its getter's result.
    if (&other == this)
    {
        return *this;
    }
    m_flags = other.m_flags;
    switch (other.m_type)
    {
    case OWNED_STRING:
        // The flags were stored above and set_rt_string does not touch them. It also copes with a
        // text owned by what this value releases.
        set_rt_string(other.to_rt_string());
        break;
    case PROPERTY:
        if (other.m_prop.m_target != nullptr)
        {
            // The destination receives the property's current value, evaluated into a value that
            // already holds the source's flags (a getter that sets a string or number keeps them).
            // A temporary, not the destination itself: the getter may move or free the slot this
            // value lives in (a member of an object it changes).
            as_value result;
            result.m_flags = other.m_flags;
            smart_ptr<as_property> property = other.m_prop.m_property;
            smart_ptr<as_object> target = other.m_prop.m_target;
            if (property != nullptr)
            {
                property->get(target.get_ptr(), &result);
            }
            *this = result;
        }
        else
        {
            // With no target there is nothing to run the getter on, so the property itself is
            // stored, still unbound. Its reference is added before drop_refs because this value
            // may hold the last one to the same property.
            as_property* property = other.m_prop.m_property;
            if (property != nullptr)
            {
                property->add_ref();
            }
            drop_refs();
            m_type = PROPERTY;
            m_prop.m_target = nullptr;
            m_prop.m_property = property;
        }
        break;
    default:
        drop_refs();
        m_type = other.m_type;
        break;
    }
    return *this;
}

void as_value::drop_other_refs()
{
    switch (m_type)
    {
    case SHARED_STRING:
        // A shared string is not owned, so the pointer is only forgotten.
        m_shared = nullptr;
        break;
    case PROPERTY:
    {
        // Both pointers are moved to locals and cleared before either release, since a destructor
        // run by drop_ref may reach this value and must not find pointers that are being released.
        as_object* target = m_prop.m_target;
        as_property* property = m_prop.m_property;
        m_prop.m_target = nullptr;
        m_prop.m_property = nullptr;
        if (target != nullptr)
        {
            target->drop_ref();
        }
        if (property != nullptr)
        {
            property->drop_ref();
        }
        break;
    }
    default:
        break;
    }
}

as_object* as_value::release_object()
{
    if (m_type != OBJECT)
    {
        return nullptr;
    }
    as_object* object = m_ref.m_object;
    // No drop_ref here: the reference this value held now belongs to the caller, who must release
    // it. The type becomes undefined so that the destructor does not release it again.
    m_ref.m_object = nullptr;
    m_ref.m_counted = nullptr;
    m_type = UNDEFINED;
    return object;
}

void as_value::set_string(const char* text)
{
    if (text == nullptr)
    {
        text = "";
    }
    // An owned string is overwritten in place, which saves an allocation and leaves type and flags
    // alone.
    if (m_type == OWNED_STRING && m_owned != nullptr)
    {
        *m_owned = text;
        return;
    }
    // Built before the release because the text may point into something this value keeps alive.
    rt_string* copy = new (swf::MEMHINT_DEFAULT) rt_string(text);
    drop_refs();
    m_type = OWNED_STRING;
    m_owned = copy;
}

void as_value::set_rt_string(const rt_string& text)
{
    // A permanent string is shared by address, so setting it allocates nothing.
    if (text.is_permanent())
    {
        if (m_type >= OWNED_STRING)
        {
            drop_refs();
        }
        m_type = SHARED_STRING;
        m_shared = &text;
        return;
    }
    if (m_type == OWNED_STRING && m_owned != nullptr)
    {
        // Setting a value to its own string needs no work.
        if (m_owned != &text)
        {
            *m_owned = text;
        }
        return;
    }
    // Copied before releasing: the text may belong to what this value releases.
    rt_string* copy = new (swf::MEMHINT_DEFAULT) rt_string(text);
    drop_refs();
    m_type = OWNED_STRING;
    m_owned = copy;
}

void as_value::set_as_object(as_object* object)
{
    set_object_ref(object, object);
}

void as_value::set_as_c_function(as_c_function_ptr entry)
{
    set_as_object(new (swf::MEMHINT_DEFAULT) as_c_function(nullptr, entry));
}

// The result starts undefined and stays so when there is no property or no getter. Property and
// target are held in locals because the getter may change or destroy this value while it runs.
as_value as_value::property_result() const
{
    as_value result;
    smart_ptr<as_property> property = m_prop.m_property;
    smart_ptr<as_object> target = m_prop.m_target;
    if (property != nullptr)
    {
        property->get(target.get_ptr(), &result);
    }
    return result;
}

// The returned reference is either this value's own string or the buffer, so it is valid only
// while both are alive and unchanged. Callers should use the reference and not assume the buffer
// was filled.
const rt_string& as_value::to_string(rt_string& buffer) const
{
    switch (m_type)
    {
    case UNDEFINED:
        buffer = "undefined";
        return buffer;
    case BOOLEAN:
        buffer = m_bool ? "true" : "false";
        return buffer;
    case NUMBER:
        number_to_string(m_number, &buffer);
        return buffer;
    case SHARED_STRING:
    case OWNED_STRING:
        return to_rt_string();
    case OBJECT:
        if (m_ref.m_object == nullptr)
        {
            buffer = "null";
        }
        else
        {
            // Copied at once: the object's text may live in a buffer that the next conversion reuses.
            const char* text = m_ref.m_object->to_string();
            if (text != nullptr)
            {
                buffer = text;
            }
        }
        return buffer;
    case PROPERTY:
    {
        const as_value result = property_result();
        const rt_string& text = result.to_string(buffer);
        // The text may belong to the local result, which dies on return, so it is copied to the
        // buffer unless the conversion already wrote it there.
        if (&text != &buffer)
        {
            buffer = text;
        }
        return buffer;
    }
    default:
        buffer = "";
        return buffer;
    }
}

const char* as_value::to_string() const
{
    return to_rt_string().c_str();
}

// Reached through to_number for values that are not numbers. Undefined, null and text that is not
// entirely a number give NaN: "12" gives 12, "12px" gives NaN.
double as_value::convert_to_number() const
{
    switch (m_type)
    {
    case UNDEFINED:
        return std::numeric_limits<double>::quiet_NaN();
    case BOOLEAN:
        return m_bool ? 1.0 : 0.0;
    case NUMBER:
        return m_number;
    case SHARED_STRING:
    case OWNED_STRING:
    {
        double value = 0;
        return string_to_number(&value, to_string()) ? value : std::numeric_limits<double>::quiet_NaN();
    }
    case OBJECT:
        return m_ref.m_object != nullptr ? m_ref.m_object->to_number()
                                         : std::numeric_limits<double>::quiet_NaN();
    case PROPERTY:
        return property_result().to_number();
    default:
        return 0;
    }
}

bool as_value::convert_to_bool() const
{
    switch (m_type)
    {
    case BOOLEAN:
        return m_bool;
    case NUMBER:
        return m_number != 0; // NaN compares unequal, so it is true
    case SHARED_STRING:
    case OWNED_STRING:
        // Only the length counts, so "0" and "false" are both true.
        return to_rt_string().length() > 0;
    case OBJECT:
        return m_ref.m_object != nullptr && m_ref.m_object->to_bool();
    case PROPERTY:
        return property_result().to_bool();
    // Undefined ends up here and is false.
    default:
        return false;
    }
}

const char* as_value::_typeof() const
{
    switch (m_type)
    {
    case UNDEFINED:
        return "undefined";
    case BOOLEAN:
        return "boolean";
    case NUMBER:
        return "number";
    case SHARED_STRING:
    case OWNED_STRING:
        return "string";
    case OBJECT:
        return m_ref.m_object != nullptr ? m_ref.m_object->_typeof() : "null";
    case PROPERTY:
        return property_result()._typeof();
    default:
        return nullptr;
    }
}

bool as_value::is_function() const
{
    return m_type == OBJECT && m_ref.m_object != nullptr && m_ref.m_object->is(AS_FUNCTION);
}

as_function* as_value::to_function() const
{
    // The cast relies on is_function having checked the object's kind first; a null object or one
    // that is not a function gives null.
    return is_function() ? static_cast<as_function*>(m_ref.m_object) : nullptr;
}

namespace
{

/// Whether `ctor` is a native function with the entry point `entry`.
bool is_native(const as_function* ctor, as_c_function_ptr entry)
{
    // Entry points are compared, not function objects, so two separate wrappers of the same native
    // function both match.
    return ctor->is(AS_C_FUNCTION) && static_cast<const as_c_function*>(ctor)->m_func == entry;
}

} // namespace

bool as_value::is_instance_of(const as_function* ctor) const
{
    if (ctor == nullptr)
    {
        return false;
    }
    // Primitives have no object to ask, so each type is matched against its own constructor and
    // the Object constructor. With the Number constructor, 5 gives true and "5" gives false.
    switch (m_type)
    {
    case BOOLEAN:
        return is_native(ctor, &as_global_boolean_ctor) || is_native(ctor, &as_global_object_ctor);
    case NUMBER:
        return is_native(ctor, &as_global_number_ctor) || is_native(ctor, &as_global_object_ctor);
    case SHARED_STRING:
    case OWNED_STRING:
        return is_native(ctor, &as_global_string_ctor) || is_native(ctor, &as_global_object_ctor);
    case OBJECT:
        return m_ref.m_object != nullptr && m_ref.m_object->is_instance_of(ctor);
    default:
        return false;
    }
}

bool as_value::get_member(const rt_stringi& name, as_value* out) const
{
    switch (m_type)
    {
    case OBJECT:
        return m_ref.m_object != nullptr && m_ref.m_object->get_member(name, out);
    case BOOLEAN:
        return get_builtin(BUILTIN_BOOLEAN_METHOD, name, out);
    case NUMBER:
        return get_builtin(BUILTIN_NUMBER_METHOD, name, out);
    case SHARED_STRING:
    case OWNED_STRING:
        return get_builtin(BUILTIN_STRING_METHOD, name, out);
    default:
        return false;
    }
}

bool as_value::operator==(const as_value& b) const
{
    const bool b_string = b.is_string();
    switch (m_type)
    {
    case UNDEFINED:
        // Undefined and null are equal to each other; the OBJECT case below keeps the same rule
        // for a null on the left.
        return b.m_type == UNDEFINED || b.is_null();
    case BOOLEAN:
        if (b.m_type == BOOLEAN)
        {
            return m_bool == b.m_bool;
        }
        if (b.m_type == NUMBER)
        {
            return m_bool == b.to_bool();
        }
        // Both sides become numbers: true equals "1", but not "true", which converts to NaN and
        // equals nothing.
        return b_string && to_number() == b.to_number();
    case NUMBER:
        if (b.m_type == BOOLEAN || b.m_type == NUMBER || b_string)
        {
            return m_number == b.to_number();
        }
        return false;
    case SHARED_STRING:
    case OWNED_STRING:
        if (b_string)
        {
            return std::strcmp(to_string(), b.to_string()) == 0;
        }
        if (b.m_type == BOOLEAN || b.m_type == NUMBER)
        {
            // The string is converted, not the number: "1.0" equals 1 although the texts differ.
            return to_number() == b.to_number();
        }
        return false;
    case OBJECT:
        if (b.m_type == OBJECT)
        {
            // Objects are equal by identity, never by content; two nulls are equal as well.
            return m_ref.m_object == b.m_ref.m_object;
        }
        return b.m_type == UNDEFINED && m_ref.m_object == nullptr;
    case PROPERTY:
        return property_result() == b;
    default:
        return false;
    }
}

void as_value::set_property_target(as_object* target)
{
    if (m_type != PROPERTY || target == m_prop.m_target)
    {
        return;
    }
    // The new target gains its reference before the old one loses its own, and the field is
    // updated in between, so destructors run by the release see the new target.
    if (target != nullptr)
    {
        target->add_ref();
    }
    as_object* old = m_prop.m_target;
    m_prop.m_target = target;
    if (old != nullptr)
    {
        old->drop_ref();
    }
}

void as_value::get_property(const as_value& primitive, as_value* out) const
{
    as_property* property = to_property();
    if (property == nullptr || property->m_getter == nullptr)
    {
        return;
    }
    // Held for the call, because the getter may remove the property that owns it.
    smart_ptr<as_function> getter = property->m_getter;
    // A primitive that is not an object gives a null object here, and the getter reaches it
    // through the value pointer. The call has no environment and no arguments.
    fn_call fn(out, primitive.to_object(), &primitive, nullptr, 0, -1, "get");
    (*getter)(fn);
}

void as_value::set_property(const as_value& value) const
{
    as_property* property = to_property();
    if (property != nullptr)
    {
        smart_ptr<as_property> hold = property;
        property->set(m_prop.m_target, value);
    }
}

// to_function gives null for anything but a function, so a side passed as null or undefined is
// simply absent, and get or set then returns without calling.
as_property::as_property(const as_value& getter, const as_value& setter)
    : m_getter(getter.to_function()), m_setter(setter.to_function())
{
}

// Defined here rather than in the header because releasing the two smart pointers needs the
// complete as_function type.
as_property::~as_property() {}

void as_property::get(as_object* target, as_value* out) const
{
    if (m_getter == nullptr)
    {
        return;
    }
    smart_ptr<as_function> getter = m_getter;
    // Keeps the target alive even if the getter drops the last outside reference to it.
    smart_ptr<as_object> hold = target;
    // A fresh environment for each call; an unbound property gives one without a player.
    as_environment env(target != nullptr ? target->get_player() : nullptr);
    const as_value this_value(target);
    fn_call fn(out, target, &this_value, &env, 0, env.get_top_index(), "get");
    (*getter)(fn);
}

void as_property::set(as_object* target, const as_value& value)
{
    as_environment env(target != nullptr ? target->get_player() : nullptr);
    // The argument travels on the environment's stack: the call below passes a count of 1 and the
    // top index, which is where this push left the value.
    env.push(value);
    if (m_setter == nullptr)
    {
        return;
    }
    smart_ptr<as_function> setter = m_setter;
    smart_ptr<as_object> hold = target;
    const as_value this_value(target);
    // The result pointer is null, as an assignment has no use for what a setter returns.
    fn_call fn(nullptr, target, &this_value, &env, 1, env.get_top_index(), "set");
    (*setter)(fn);
}

} // namespace flashrt
