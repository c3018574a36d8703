#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/rt_string.h"

namespace flashrt
{

/// The ActionScript Array: an object that also holds a dense sequence of values by index.
class as_array : public as_object
{
public:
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

/// The "Array" constructor.
void as_global_array_ctor(const fn_call& fn);

} // namespace flashrt
