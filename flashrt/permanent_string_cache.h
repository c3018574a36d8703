#pragma once

#include "flashrt/string_hash.h"

namespace flashrt
{

/// Interned strings: one permanent copy per distinct text (case-sensitive), looked up by the
/// case-insensitive hash. The copies live until the cache is destroyed.
class permanent_string_cache
{
public:
    permanent_string_cache() {}
    permanent_string_cache(const permanent_string_cache&) = delete;
    permanent_string_cache& operator=(const permanent_string_cache&) = delete;
    /// Deletes every stored string, then clears the table.
    ~permanent_string_cache();

    /// The permanent copy of `s`, made on first use. Computes and caches the hash of `s`.
    const rt_string* get_const_string(const rt_string& s);

    int size() const { return m_table.size(); }

private:
    hash<string_pointer, permanent_string*, string_pointer_hash_functor<string_pointer>> m_table;
};

} // namespace flashrt
