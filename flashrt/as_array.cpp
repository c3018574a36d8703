#include "flashrt/as_array.h"

#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"

#include <cmath>
#include <cstring>

namespace flashrt
{

using action_run::MAX_STRING_LENGTH;
using action_run::s32;

namespace
{

int index_of(const rt_stringi& name)
{
    double value = 0;
    for (const char* c = name.c_str(); *c != 0; ++c)
    {
        value = value * 10 + (*c - '0');
    }
    return s32(value);
}

/// The texts of the elements with `separator` between neighbours. The text stops before an element
/// that would take it beyond the longest string, with a log line.
rt_string join_elements(const array<as_value>& values, const rt_string& separator, const char* method)
{
    // Measured first, so that the text is allocated once.
    long long total = 0;
    int count = 0;
    for (; count < values.size(); ++count)
    {
        const long long more = (count > 0 ? separator.length() : 0) + values[count].to_rt_string().length();
        if (total + more > MAX_STRING_LENGTH)
        {
            log_error("error: %s -- the text would grow beyond %d bytes; it stops at %lld\n", method,
                      MAX_STRING_LENGTH, total);
            break;
        }
        total += more;
    }
    rt_string text;
    text.resize(static_cast<int>(total));
    char* out = text.get_buffer();
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            std::memcpy(out, separator.c_str(), static_cast<std::size_t>(separator.length()));
            out += separator.length();
        }
        const rt_string& element = values[i].to_rt_string();
        std::memcpy(out, element.c_str(), static_cast<std::size_t>(element.length()));
        out += element.length();
    }
    text.invalidate_hashi();
    return text;
}

/// Appends `value` unless the array is full; false (logged) when it is.
bool push_capped(as_array* a, const as_value& value, const char* method)
{
    if (a->size() >= as_array::MAX_SIZE)
    {
        log_error("error: %s -- an array holds at most %d elements; the rest is left out\n", method,
                  as_array::MAX_SIZE);
        return false;
    }
    a->push(value);
    return true;
}

} // namespace

as_array::as_array(player* owner) : as_object(owner)
{
    as_value ctor;
    ctor.set_as_c_function(&as_global_array_ctor);
    set_ctor(ctor);
}

as_array::~as_array()
{
    for (int i = 0; i < m_values.size(); ++i)
    {
        release_later(&m_values[i]);
    }
    m_values.release_buffer();
}

bool as_array::is_index(const rt_stringi& name)
{
    for (const char* c = name.c_str(); *c != 0; ++c)
    {
        if (*c < '0' || *c > '9')
        {
            return false;
        }
    }
    return true;
}

const char* as_array::to_string()
{
    m_string_value = join_elements(m_values, rt_string(","), "Array.toString");
    return m_string_value.c_str();
}

bool as_array::get_member(const rt_stringi& name, as_value* out)
{
    if (get_builtin(BUILTIN_ARRAY_METHOD, name, out))
    {
        if (out != nullptr && out->is_property())
        {
            out->set_property_target(this);
        }
        return true;
    }
    if (as_object::get_member(name, out))
    {
        return true;
    }
    if (is_index(name))
    {
        as_value element;
        if (get_member(index_of(name), &element))
        {
            if (out != nullptr)
            {
                *out = element;
            }
            return true;
        }
    }
    return false;
}

bool as_array::set_member(const rt_stringi& name, const as_value& value)
{
    if (is_index(name) && set_member(index_of(name), value))
    {
        return true;
    }
    return as_object::set_member(name, value);
}

bool as_array::get_member(int index, as_value* out)
{
    if (index < 0 || index >= m_values.size())
    {
        return false;
    }
    if (out != nullptr)
    {
        *out = m_values[index];
    }
    return true;
}

bool as_array::set_member(int index, const as_value& value)
{
    if (index < 0)
    {
        return false;
    }
    if (index >= MAX_SIZE)
    {
        log_error("error: array index %d is beyond the largest array of %d elements\n", index, MAX_SIZE);
        return false;
    }
    as_value stored;
    stored = value;
    if (index >= m_values.size())
    {
        m_values.resize(index + 1);
    }
    m_values[index] = stored;
    return true;
}

void as_array::pop(as_value* out)
{
    if (m_values.size() == 0)
    {
        return;
    }
    *out = m_values.back();
    m_values.pop_back();
}

void as_array::enumerate(as_environment* env)
{
    as_object::enumerate(env);
    for (int i = 0; i < m_values.size(); ++i)
    {
        env->push(as_value(i));
    }
}

void as_array::collect_alive_refs(int pass, array<as_object*>* pending)
{
    as_object::collect_alive_refs(pass, pending);
    for (int i = 0; i < m_values.size(); ++i)
    {
        push_unmarked(m_values[i], pass, pending);
    }
}

void as_array::cut_own_refs(as_object* doomed, as_object_list* pending)
{
    as_object::cut_own_refs(doomed, pending);
    // Elements that are the doomed object are cut as members are, so that an array holding
    // itself does not keep itself alive.
    for (int i = 0; i < m_values.size(); ++i)
    {
        cut_value(&m_values[i], doomed, pending);
    }
}

void as_global_array_ctor(const fn_call& fn)
{
    as_environment* env = fn.m_env;
    const smart_ptr<as_array> result =
        new (swf::MEMHINT_DEFAULT) as_array(env != nullptr ? env->get_player() : nullptr);
    if (env != nullptr && fn.m_nargs == -1 && fn.m_first_arg_bottom_index == -1)
    {
        // Array literal: the count, then the elements, are popped off the stack.
        int count = s32(env->pop().to_number());
        if (count > env->stack_size())
        {
            count = env->stack_size();
        }
        for (int i = 0; i < count; ++i)
        {
            result->push(env->pop());
        }
    }
    else if (env != nullptr && fn.m_nargs == 1)
    {
        int length = s32(fn.arg(0).to_number());
        if (length > as_array::MAX_SIZE)
        {
            log_error("error: Array(%d) -- length too large\n", length);
            length = 0;
        }
        for (int i = 0; i < length; ++i)
        {
            result->push(as_value());
        }
    }
    else if (env != nullptr && fn.m_nargs >= 2)
    {
        for (int i = 0; i < fn.m_nargs; ++i)
        {
            result->push(fn.arg(i));
        }
    }
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(result.get_ptr());
    }
}

bool standard_array_sorter::before(const rt_string& a, const rt_string& b) const
{
    const bool descending = (m_options & SORT_DESCENDING) != 0;
    if (&a == &b)
    {
        return false;
    }
    if ((m_options & SORT_CASEINSENSITIVE) != 0)
    {
        const int c = rt_string::stricmp(a.c_str(), b.c_str());
        if (c != 0)
        {
            return descending ? c > 0 : c < 0;
        }
    }
    const int c = std::strcmp(a.c_str(), b.c_str());
    if (c != 0)
    {
        return descending ? c > 0 : c < 0;
    }
    return false;
}

bool custom_array_sorter::operator()(const as_value& a, const as_value& b) const
{
    // Whatever the function does to the stack, it is put back as it was.
    const int depth = m_env->stack_size();
    m_env->push(a);
    m_env->push(b);
    const as_value result = call_method(m_compare, m_env, m_compare, 2, m_env->get_top_index(), "???");
    m_env->set_stack_size(depth);
    return s32(result.to_number()) == 1;
}

namespace
{

/// Merges the ordered runs `left` and `right` into `out`; an element of `right` goes first only
/// when it comes before the element of `left`, so ties keep their order.
template <class T, class Before>
void merge_runs(const T* left, int left_size, const T* right, int right_size, T* out, Before& before)
{
    int i = 0;
    int j = 0;
    int k = 0;
    if (left_size > 0 && right_size > 0 && before(right[0], left[left_size - 1]))
    {
        while (i < left_size && j < right_size)
        {
            out[k++] = before(right[j], left[i]) ? right[j++] : left[i++];
        }
    }
    while (i < left_size)
    {
        out[k++] = left[i++];
    }
    while (j < right_size)
    {
        out[k++] = right[j++];
    }
}

/// Stable merge sort of `n` items with `before` (whether one item comes before another). Every
/// position it touches lies inside `items` and `scratch`, whatever `before` answers, so an
/// inconsistent order gives some permutation of the items and nothing worse.
template <class T, class Before>
void merge_sort(T* items, T* scratch, int n, Before before)
{
    // Short runs first, by binary insertion: few comparisons, which is what counts when each one
    // calls a script.
    const int RUN = 8;
    for (int lo = 0; lo < n; lo += RUN)
    {
        const int hi = lo + RUN < n ? lo + RUN : n;
        for (int i = lo + 1; i < hi; ++i)
        {
            const T item = items[i];
            int first = lo;
            int last = i;
            while (first < last)
            {
                const int middle = first + (last - first) / 2;
                if (before(item, items[middle]))
                {
                    last = middle;
                }
                else
                {
                    first = middle + 1;
                }
            }
            for (int k = i; k > first; --k)
            {
                items[k] = items[k - 1];
            }
            items[first] = item;
        }
    }
    T* from = items;
    T* to = scratch;
    for (int width = RUN; width < n; width *= 2)
    {
        for (int lo = 0; lo < n; lo += 2 * width)
        {
            const int middle = lo + width < n ? lo + width : n;
            const int hi = middle + width < n ? middle + width : n;
            merge_runs(from + lo, middle - lo, from + middle, hi - middle, to + lo, before);
        }
        T* swap = from;
        from = to;
        to = swap;
    }
    if (from != items)
    {
        for (int i = 0; i < n; ++i)
        {
            items[i] = from[i];
        }
    }
}

/// What the standard order compares of one element: its number or its text, and its position.
struct sort_key
{
    union
    {
        double m_number;
        const rt_string* m_text;
    };
    int m_index;
};

/// Keys and scratch space of standard sorts up to this many elements are kept from one sort to
/// the next, so that sorting does not take fresh memory from the allocator every time.
const int KEPT_SORT_KEYS = 1 << 16;

/// The kept keys and scratch space; `m_in_use` while a sort holds them.
struct kept_sort_keys
{
    array<sort_key> m_keys;
    array<sort_key> m_scratch;
    bool m_in_use = false;
};

kept_sort_keys& kept_keys()
{
    static kept_sort_keys s_kept;
    return s_kept;
}

/// Reorders `values` so that element i becomes the old element `items[i].m_index`; `items` is a
/// permutation of the positions, which this uses up (marking each with -1). The elements move as
/// bytes, as the container itself moves them, so nothing is copied or released.
template <class T>
void apply_order(array<as_value>& values, T* items, int n)
{
    alignas(as_value) unsigned char held[sizeof(as_value)];
    for (int start = 0; start < n; ++start)
    {
        if (items[start].m_index < 0 || items[start].m_index == start)
        {
            continue;
        }
        std::memcpy(held, static_cast<const void*>(&values[start]), sizeof(as_value));
        int to = start;
        for (;;)
        {
            const int from = items[to].m_index;
            items[to].m_index = -1;
            if (from == start)
            {
                std::memcpy(static_cast<void*>(&values[to]), held, sizeof(as_value));
                break;
            }
            std::memcpy(static_cast<void*>(&values[to]), static_cast<const void*>(&values[from]),
                        sizeof(as_value));
            to = from;
        }
    }
}

/// Sorts `values` by `sorter`. Each element is converted once: the keys are what the comparisons
/// look at. Reading the texts runs nothing, so the elements stay where they are until they move.
void standard_sort(array<as_value>& values, const standard_array_sorter& sorter)
{
    const int n = values.size();
    // The kept buffers, unless a sort already holds them (one started by a getter read below) or
    // the array is larger than what is kept.
    kept_sort_keys& kept = kept_keys();
    const bool use_kept = !kept.m_in_use && n <= KEPT_SORT_KEYS;
    array<sort_key> own_keys;
    array<sort_key> own_scratch;
    array<sort_key>& key_buffer = use_kept ? kept.m_keys : own_keys;
    array<sort_key>& scratch_buffer = use_kept ? kept.m_scratch : own_scratch;
    if (key_buffer.size() < n)
    {
        key_buffer.resize(n);
        scratch_buffer.resize(n);
    }
    sort_key* const keys = key_buffer.data();
    sort_key* const scratch = scratch_buffer.data();
    bool unused = false;
    bool* const in_use = use_kept ? &kept.m_in_use : &unused;
    *in_use = true;

    if ((sorter.m_options & SORT_NUMERIC) != 0)
    {
        // Only a getter stored as an element could run a script here and change the array; the
        // size is checked after each read so that no read goes past a shrunken array.
        for (int i = 0; i < n && values.size() == n; ++i)
        {
            keys[i].m_number = values[i].to_number();
            keys[i].m_index = i;
        }
        if (values.size() != n)
        {
            log_error(
                "error: Array.sort -- the array changed while its numbers were read; it is left as it is\n");
            *in_use = false;
            return;
        }
        if ((sorter.m_options & SORT_DESCENDING) != 0)
        {
            merge_sort(keys, scratch, n,
                       [](const sort_key& a, const sort_key& b) { return b.m_number < a.m_number; });
        }
        else
        {
            merge_sort(keys, scratch, n,
                       [](const sort_key& a, const sort_key& b) { return a.m_number < b.m_number; });
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            keys[i].m_text = &values[i].to_rt_string();
            keys[i].m_index = i;
        }
        merge_sort(keys, scratch, n,
                   [&sorter](const sort_key& a, const sort_key& b)
                   { return sorter.before(*a.m_text, *b.m_text); });
    }
    apply_order(values, keys, n);
    *in_use = false;
}

struct index_key
{
    int m_index;
};

/// `values` sorted by a script compare function, in place. The function may change anything, the
/// array being sorted included, so callers pass a copy of the elements.
void custom_sort(array<as_value>& values, const custom_array_sorter& sorter)
{
    const int n = values.size();
    array<index_key> order;
    array<index_key> scratch;
    order.resize(n);
    scratch.resize(n);
    for (int i = 0; i < n; ++i)
    {
        order[i].m_index = i;
    }
    merge_sort(order.data(), scratch.data(), n,
               [&values, &sorter](const index_key& a, const index_key& b)
               { return sorter(values[a.m_index], values[b.m_index]); });
    apply_order(values, order.data(), n);
}

/// The call's this object as an array, or null.
as_array* this_array(const fn_call& fn)
{
    as_object* self = fn.m_this_ptr;
    return self != nullptr && self->is(AS_ARRAY) ? static_cast<as_array*>(self) : nullptr;
}

/// A new empty array of the calling environment's player (or of `self`'s when there is no
/// environment).
smart_ptr<as_array> new_array(const fn_call& fn, as_object* self)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : self->get_player();
    return new (swf::MEMHINT_DEFAULT) as_array(owner);
}

void set_result(const fn_call& fn, const as_value& value)
{
    if (fn.m_result != nullptr)
    {
        *fn.m_result = value;
    }
}

} // namespace

as_c_function* array_init(player* owner)
{
    as_c_function* ctor = new (swf::MEMHINT_DEFAULT) as_c_function(owner, &as_global_array_ctor);
    ctor->builtin_member(rt_stringi("CASEINSENSITIVE"), as_value(SORT_CASEINSENSITIVE));
    ctor->builtin_member(rt_stringi("DESCENDING"), as_value(SORT_DESCENDING));
    ctor->builtin_member(rt_stringi("UNIQUESORT"), as_value(SORT_UNIQUESORT));
    ctor->builtin_member(rt_stringi("RETURNINDEXEDARRAY"), as_value(SORT_RETURNINDEXEDARRAY));
    ctor->builtin_member(rt_stringi("NUMERIC"), as_value(SORT_NUMERIC));
    return ctor;
}

void as_array_tostring(const fn_call& fn)
{
    as_array* self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    set_result(fn, as_value(self->to_string()));
}

void as_array_push(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        if (!push_capped(self.get_ptr(), fn.arg(i), "Array.push"))
        {
            break;
        }
    }
    set_result(fn, as_value(self->size()));
}

void as_array_pop(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr || self->size() == 0)
    {
        return;
    }
    as_value last;
    self->pop(&last);
    set_result(fn, last);
}

void as_array_shift(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr || self->size() == 0)
    {
        return;
    }
    const as_value first = self->m_values[0];
    self->m_values.remove(0);
    set_result(fn, first);
}

void as_array_unshift(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    const smart_ptr<as_array> contents = new_array(fn, self.get_ptr());
    contents->m_values.reserve(self->size() + (fn.m_nargs > 0 ? fn.m_nargs : 0));
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        if (contents->size() + self->size() >= as_array::MAX_SIZE)
        {
            log_error("error: Array.unshift -- an array holds at most %d elements; the rest is left out\n",
                      as_array::MAX_SIZE);
            break;
        }
        contents->push(fn.arg(i));
    }
    for (int i = 0; i < self->size(); ++i)
    {
        contents->push(self->m_values[i]);
    }
    self->m_values.swap(contents->m_values);
    set_result(fn, as_value(self->size()));
}

void as_array_reverse(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    array<as_value> reversed;
    reversed.reserve(self->size());
    for (int i = self->size() - 1; i >= 0; --i)
    {
        reversed.push_back(self->m_values[i]);
    }
    self->m_values.swap(reversed);
}

void as_array_concat(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    const smart_ptr<as_array> result = new_array(fn, self.get_ptr());
    long long total = self->size();
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        as_object* other = fn.arg(i).to_object();
        total += other != nullptr && other->is(AS_ARRAY) ? static_cast<as_array*>(other)->size() : 0;
    }
    result->m_values.reserve(static_cast<int>(total < as_array::MAX_SIZE ? total : as_array::MAX_SIZE));
    result->m_values = self->m_values;
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        as_object* other = fn.arg(i).to_object();
        if (other == nullptr || !other->is(AS_ARRAY))
        {
            continue;
        }
        // Copied first: the argument may be the receiver or the result itself.
        const array<as_value> elements = static_cast<as_array*>(other)->m_values;
        bool full = false;
        for (int k = 0; k < elements.size() && !full; ++k)
        {
            full = !push_capped(result.get_ptr(), elements[k], "Array.concat");
        }
        if (full)
        {
            break;
        }
    }
    set_result(fn, as_value(result.get_ptr()));
}

void as_array_join(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    const rt_string separator = fn.m_nargs == 0 ? rt_string(",") : fn.arg(0).to_rt_string();
    set_result(fn, as_value(join_elements(self->m_values, separator, "Array.join")));
}

void as_array_sort(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    const as_value compare = fn.arg(0).is_function() ? fn.arg(0) : as_value();
    if (self->size() > 0)
    {
        if (compare.is_function())
        {
            // The order is found on a copy and written back at the end, over whatever the compare
            // function did to the array meanwhile.
            as_environment own_env(self->get_player());
            array<as_value> sorted = self->m_values;
            custom_sort(sorted, custom_array_sorter(compare, fn.m_env != nullptr ? fn.m_env : &own_env));
            self->m_values.swap(sorted);
        }
        else
        {
            standard_sort(self->m_values,
                          standard_array_sorter(fn.m_nargs >= 1 ? s32(fn.arg(0).to_number()) : 0));
        }
    }
    set_result(fn, as_value(self.get_ptr()));
}

void as_array_slice(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    // The arguments are converted before the length is read: converting one can run a getter
    // that changes the array.
    const int start_arg = fn.m_nargs >= 1 ? s32(fn.arg(0).to_number()) : 0;
    const int end_arg = fn.m_nargs >= 2 ? s32(fn.arg(1).to_number()) : 0;
    const int n = self->size();
    int start = start_arg;
    int end = fn.m_nargs >= 2 ? end_arg : n;
    start = start < 0 ? start + n : start;
    end = end < 0 ? end + n : end;
    start = start < 0 ? 0 : start > n ? n : start;
    end = end < 0 ? 0 : end > n ? n : end;
    const smart_ptr<as_array> result = new_array(fn, self.get_ptr());
    result->m_values.reserve(end > start ? end - start : 0);
    for (int i = start; i < end; ++i)
    {
        result->push(self->m_values[i]);
    }
    set_result(fn, as_value(result.get_ptr()));
}

void as_array_splice(const fn_call& fn)
{
    const smart_ptr<as_array> self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    // The arguments are converted before the length is read: converting one can run a getter
    // that changes the array.
    long long start = fn.m_nargs >= 1 ? s32(fn.arg(0).to_number()) : 0;
    const long long count_arg = fn.m_nargs >= 2 ? s32(fn.arg(1).to_number()) : 0;
    const as_value item = fn.m_nargs >= 3 ? fn.arg(2) : as_value();
    const long long n = self->size();
    if (start < 0)
    {
        start += n;
    }
    const long long count = fn.m_nargs >= 2 ? count_arg : n - start;
    const long long first = start < 0 ? 0 : start > n ? n : start;
    long long last = start + count;
    last = last < 0 ? 0 : last > n ? n : last;
    const long long removed = last > first ? last - first : 0;
    bool insert = !item.is_undefined() && first < n;
    if (insert && n - removed + 1 > as_array::MAX_SIZE)
    {
        log_error("error: Array.splice -- an array holds at most %d elements; the item is left out\n",
                  as_array::MAX_SIZE);
        insert = false;
    }
    const smart_ptr<as_array> result = new_array(fn, self.get_ptr());
    result->m_values.reserve(static_cast<int>(removed));
    array<as_value> kept;
    kept.reserve(static_cast<int>(n - removed + 1));
    for (int i = 0; i < static_cast<int>(n); ++i)
    {
        if (i == first && insert)
        {
            kept.push_back(item);
        }
        if (i >= first && i < last)
        {
            result->push(self->m_values[i]);
        }
        else
        {
            kept.push_back(self->m_values[i]);
        }
    }
    self->m_values.swap(kept);
    set_result(fn, as_value(result.get_ptr()));
}

void as_array_length(const fn_call& fn)
{
    as_array* self = this_array(fn);
    if (self == nullptr)
    {
        return;
    }
    set_result(fn, as_value(self->size()));
}

} // namespace flashrt
