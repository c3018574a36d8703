#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/flashrt_value.h"
#include "flashrt/rt_string.h"

namespace flashrt
{

class as_c_function;
class as_environment;

/// The ActionScript Array: an object that also holds a dense sequence of values by index.
class as_array : public as_object
{
public:
    /// Arrays never grow beyond this many elements: a script can ask for 2^31, which would take
    /// gigabytes at once. Methods that add elements stop here with a log line.
    static constexpr int MAX_SIZE = 1 << 20;

    explicit as_array(player* owner);
    ~as_array() override;

    bool is(int class_id) const override { return class_id == AS_ARRAY || as_object::is(class_id); }
    /// The non-converting texts of the elements joined with ","; valid until the next call.
    const char* to_string() override;
    bool set_member(const rt_stringi& name, const as_value& value) override;
    bool get_member(const rt_stringi& name, as_value* out) override;
    bool set_member(int index, const as_value& value) override;
    bool get_member(int index, as_value* out) override;
    /// Member names first, then the indices 0 .. size - 1 as numbers.
    void enumerate(as_environment* env) override;

    void push(const as_value& value) { m_values.push_back(value); }
    /// Removes the last element into *out; an empty array leaves *out unchanged.
    void pop(as_value* out);
    int size() const { return m_values.size(); }
    /// True when the name has only the digits 0-9 (the empty name included).
    static bool is_index(const rt_stringi& name);

    rt_string m_string_value;
    array<as_value> m_values;

protected:
    void collect_alive_refs(int pass, array<as_object*>* pending) override;
    void cut_own_refs(as_object* doomed, as_object_list* pending) override;
};

/// The options of `sort` (flags of its options argument).
enum array_sort_option
{
    SORT_CASEINSENSITIVE = 1,
    SORT_DESCENDING = 2,
    SORT_UNIQUESORT = 4,
    SORT_RETURNINDEXEDARRAY = 8,
    SORT_NUMERIC = 16
};

/// The order of `sort` without a compare function: numbers (NUMERIC) or the elements' own texts
/// (non-string elements are the empty text), optionally ignoring case, optionally descending.
class standard_array_sorter
{
public:
    explicit standard_array_sorter(int options) : m_options(options) {}

    /// Whether `a` comes before `b`.
    bool operator()(const as_value& a, const as_value& b) const
    {
        return (m_options & SORT_NUMERIC) != 0 ? before(a.to_number(), b.to_number())
                                               : before(a.to_rt_string(), b.to_rt_string());
    }
    /// The NUMERIC order; NaN is before nothing and nothing is before it.
    bool before(double a, double b) const { return (m_options & SORT_DESCENDING) != 0 ? b < a : a < b; }
    /// The text order: case-insensitive first when asked, then byte order.
    bool before(const rt_string& a, const rt_string& b) const;

    int m_options;
};

/// The order of `sort` with a script compare function: `a` comes before `b` exactly when the
/// function, given (b, a), answers a number whose integer is 1.
class custom_array_sorter
{
public:
    custom_array_sorter(const as_value& compare, as_environment* env) : m_compare(compare), m_env(env) {}

    bool operator()(const as_value& a, const as_value& b) const;

    as_value m_compare;
    as_environment* m_env;
};

/// The "Array" constructor function of a player, with the five sort constants as built-in members.
as_c_function* array_init(player* owner);

/// The "Array" constructor.
void as_global_array_ctor(const fn_call& fn);

// The methods of arrays (method map of kind 7).
void as_array_tostring(const fn_call& fn);
void as_array_push(const fn_call& fn);
void as_array_pop(const fn_call& fn);
void as_array_concat(const fn_call& fn);
void as_array_join(const fn_call& fn);
void as_array_reverse(const fn_call& fn);
void as_array_sort(const fn_call& fn);
void as_array_shift(const fn_call& fn);
void as_array_unshift(const fn_call& fn);
void as_array_slice(const fn_call& fn);
void as_array_splice(const fn_call& fn);
/// Getter of the `length` property.
void as_array_length(const fn_call& fn);

} // namespace flashrt
