#pragma once

#include "flashrt/flashrt_alloc.h"
#include "flashrt/ref_counted.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

class as_c_function;
class as_function;
class as_object;
class as_property;
struct fn_call;

/// Native entry point of a built-in method or constructor.
typedef void (*as_c_function_ptr)(const fn_call& fn);

/// Parses the whole text with `strtod`, always with '.' as the decimal mark. The parsed value goes
/// to *out; true only when at least one character was read and parsing stopped at the terminator.
bool string_to_number(double* out, const char* text);
/// The integer form: the whole text with `strtol` in base 10 (no exponent, no fraction), saturated
/// to 32 bits. Same contract as the double form.
bool string_to_number(int* out, const char* text);

/// The one ActionScript 1/2 value: member flags, a type code and its payload.
///
/// The copy constructor makes an exact copy (flags, and a bound property stays a bound property),
/// so containers may copy values freely; assignment follows the script rules (a bound property
/// assigns the getter's result, undefined clears the flags).
class as_value
{
public:
    enum type
    {
        UNDEFINED = 0,
        BOOLEAN = 1,
        NUMBER = 2,
        SHARED_STRING = 3,
        OWNED_STRING = 4,
        OBJECT = 5,
        PROPERTY = 6
    };

    enum flag
    {
        DONT_ENUM = 1,
        DONT_DELETE = 2,
        READ_ONLY = 4
    };

    as_value() : m_flags(0), m_type(UNDEFINED) { m_prop.m_target = nullptr, m_prop.m_property = nullptr; }
    explicit as_value(bool value) : as_value()
    {
        m_type = BOOLEAN;
        m_bool = value;
    }
    as_value(double value) : as_value()
    {
        m_type = NUMBER;
        m_number = value;
    }
    as_value(int value) : as_value(static_cast<double>(value)) {}
    /// An owned copy of the text; null gives the empty string.
    as_value(const char* text);
    /// Shares a permanent string, copies any other.
    as_value(const rt_string& text) : as_value()
    {
        if (text.is_permanent())
        {
            m_type = SHARED_STRING;
            m_shared = &text;
        }
        else
        {
            set_rt_string(text);
        }
    }
    /// An owned string holding the UTF-8 form of the wide text, one code point per wide character.
    as_value(const wchar_t* text);
    /// An object value (a reference is added); null is the script value null.
    as_value(as_object* object);
    /// A property value bound to `target` (null: unbound).
    as_value(as_property* property, as_object* target);
    as_value(const as_value& other) : m_flags(other.m_flags), m_type(other.m_type), m_prop(other.m_prop)
    {
        // Values without a reference of their own are copied as they stand; an object gains a
        // reference here, owned strings and properties on the cold path.
        if (m_type == OBJECT)
        {
            if (m_ref.m_counted != nullptr)
            {
                m_ref.m_counted->add_ref();
            }
        }
        else if (m_type >= OWNED_STRING)
        {
            m_prop.m_target = nullptr, m_prop.m_property = nullptr;
            m_type = UNDEFINED;
            copy_from(other);
        }
    }
    ~as_value()
    {
        if (m_type >= OWNED_STRING)
        {
            drop_refs();
        }
    }

    as_value& operator=(const as_value& other)
    {
        if (other.m_type < OWNED_STRING)
        {
            assign_unowned(other);
            return *this;
        }
        if (other.m_type == OBJECT)
        {
            m_flags = other.m_flags;
            set_object_ref(other.m_ref.m_object, other.m_ref.m_counted);
            return *this;
        }
        return assign(other);
    }

    /// The assignment of a value that holds no reference (undefined, a boolean, a number or a
    /// shared string), always in line.
    [[gnu::always_inline]] void assign_unowned(const as_value& other)
    {
        // Read before releasing: `other` may belong to what this value releases.
        const std::uint8_t flags = other.m_type == UNDEFINED ? 0 : other.m_flags;
        const std::int8_t type = other.m_type;
        const decltype(m_prop) payload = other.m_prop;
        if (m_type >= OWNED_STRING)
        {
            drop_refs();
        }
        m_flags = flags;
        m_type = type;
        m_prop = payload;
    }

    type get_type() const { return static_cast<type>(m_type); }
    std::uint8_t get_flags() const { return m_flags; }
    void set_flags(std::uint8_t flags) { m_flags = flags; }

    bool is_undefined() const { return m_type == UNDEFINED; }
    bool is_bool() const { return m_type == BOOLEAN; }
    bool is_number() const { return m_type == NUMBER; }
    bool is_string() const { return m_type == SHARED_STRING || m_type == OWNED_STRING; }
    bool is_object() const { return m_type == OBJECT; }
    bool is_null() const { return m_type == OBJECT && m_ref.m_object == nullptr; }
    bool is_property() const { return m_type == PROPERTY; }

    void set_bool(bool value)
    {
        if (m_type >= OWNED_STRING)
        {
            drop_refs();
        }
        m_type = BOOLEAN;
        m_bool = value;
    }
    void set_double(double value)
    {
        if (m_type >= OWNED_STRING)
        {
            drop_refs();
        }
        m_type = NUMBER;
        m_number = value;
    }
    /// Reuses an owned string's storage; null stores the empty string.
    void set_string(const char* text);
    void set_rt_string(const rt_string& text);
    /// As `set_rt_string` for a text already known to be permanent: it is shared, never copied.
    void set_shared_string(const rt_string& permanent)
    {
        if (m_type >= OWNED_STRING)
        {
            drop_refs();
        }
        m_type = SHARED_STRING;
        m_shared = &permanent;
    }
    void set_as_object(as_object* object);
    /// Stores a new playerless native function wrapping `entry`.
    void set_as_c_function(as_c_function_ptr entry);
    void set_undefined()
    {
        if (m_type >= OWNED_STRING)
        {
            drop_refs();
        }
        m_type = UNDEFINED;
    }
    /// Releases the payload and clears the pointers; the type code stays.
    void drop_refs()
    {
        if (m_type == OBJECT)
        {
            // Cleared before the release: dropping the last reference runs destructors that may
            // reach this value.
            ref_counted* counted = m_ref.m_counted;
            m_ref.m_object = nullptr;
            m_ref.m_counted = nullptr;
            if (counted != nullptr)
            {
                counted->drop_ref();
            }
            return;
        }
        if (m_type == OWNED_STRING)
        {
            rt_string* owned = m_owned;
            m_owned = nullptr;
            destruct(owned);
            return;
        }
        drop_other_refs();
    }
    /// Hands the object of an `OBJECT` value, with the value's reference, to the caller and leaves
    /// the value undefined; null for other values.
    as_object* release_object();

    /// Text of the value: a string value's own string, otherwise `buffer` filled by conversion.
    const rt_string& to_string(rt_string& buffer) const;
    /// The characters of a string value; "" for every other type. Converts nothing.
    const char* to_string() const;
    /// The string of a string value; a static empty string otherwise. Converts nothing.
    const rt_string& to_rt_string() const
    {
        if (m_type == SHARED_STRING && m_shared != nullptr)
        {
            return *m_shared;
        }
        if (m_type == OWNED_STRING && m_owned != nullptr)
        {
            return *m_owned;
        }
        return empty_string();
    }
    double to_number() const { return m_type == NUMBER ? m_number : convert_to_number(); }
    /// A number is true unless it is 0 (NaN is true).
    bool to_bool() const
    {
        return m_type == BOOLEAN ? m_bool : m_type == NUMBER ? m_number != 0 : convert_to_bool();
    }
    /// Type name; null for an unknown type code.
    const char* _typeof() const;

    /// The object of an `OBJECT` value, else null.
    as_object* to_object() const { return m_type == OBJECT ? m_ref.m_object : nullptr; }
    bool is_function() const;
    as_function* to_function() const;
    bool is_instance_of(const as_function* ctor) const;

    /// Member access on any value: objects ask the object, primitives their class's method map.
    bool get_member(const rt_stringi& name, as_value* out) const;

    bool operator==(const as_value& other) const;
    bool operator!=(const as_value& other) const { return !(*this == other); }

    as_property* to_property() const { return m_type == PROPERTY ? m_prop.m_property : nullptr; }
    as_object* get_property_target() const { return m_type == PROPERTY ? m_prop.m_target : nullptr; }
    void set_property_target(as_object* target);
    /// Calls the getter with this = `primitive`'s object and this value = `primitive`.
    void get_property(const as_value& primitive, as_value* out) const;
    /// Calls the setter of the bound target with `value`.
    void set_property(const as_value& value) const;

private:
    /// The copy of an owned string or a property (and of an unknown type code).
    void copy_from(const as_value& other);
    /// The assignment of an owned string or a property.
    as_value& assign(const as_value& other);
    /// `drop_refs` of a property: releases its target and its property.
    void drop_other_refs();
    /// Stores an object given with its counted base, adding a reference to it before releasing
    /// what the value held (the same object is kept as it is).
    void set_object_ref(as_object* object, ref_counted* counted)
    {
        if (m_type == OBJECT && m_ref.m_object == object)
        {
            return;
        }
        if (counted != nullptr)
        {
            counted->add_ref();
        }
        if (m_type >= OWNED_STRING)
        {
            drop_refs();
        }
        m_type = OBJECT;
        m_ref.m_object = object;
        m_ref.m_counted = counted;
    }
    /// The string that `to_rt_string` gives for values that hold none.
    static const rt_string& empty_string();
    double convert_to_number() const;
    bool convert_to_bool() const;
    /// The getter's result of a property value (undefined without a getter).
    as_value property_result() const;

    std::uint8_t m_flags;
    std::int8_t m_type;
    union
    {
        bool m_bool;
        double m_number;
        const rt_string* m_shared;
        rt_string* m_owned;
        /// An object, also kept as its counted base so that copies and releases need not see the
        /// complete object type.
        struct
        {
            as_object* m_object;
            ref_counted* m_counted;
        } m_ref;
        struct
        {
            as_object* m_target;
            as_property* m_property;
        } m_prop;
    };
};

/// A getter/setter pair stored in a member by addProperty.
class as_property : public ref_counted
{
public:
    /// Each side is kept only when it is a function object.
    as_property(const as_value& getter, const as_value& setter);
    ~as_property() override;

    /// Runs the getter with this = `target`; `out` is untouched without a getter.
    void get(as_object* target, as_value* out) const;
    /// Runs the setter with this = `target` and one argument.
    void set(as_object* target, const as_value& value);

    smart_ptr<as_function> m_getter;
    smart_ptr<as_function> m_setter;
};

} // namespace flashrt
