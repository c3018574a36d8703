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
    /// `get_const_string` of `text`, which holds at most one byte before its terminator, remembered
    /// per byte so that scripts pushing one-letter names make no string to look them up.
    const rt_string* get_one_byte_string(const char* text)
    {
        const rt_string* known = m_one_byte[static_cast<unsigned char>(text[0])];
        return known != nullptr ? known : make_one_byte_string(text);
    }

    int size() const { return m_table.size(); }

private:
    const rt_string* make_one_byte_string(const char* text);

    hash<string_pointer, permanent_string*, string_pointer_hash_functor<string_pointer>> m_table;
    /// The copies of "" (entry 0) and of every one-byte text (entry of its byte), once made.
    const rt_string* m_one_byte[256] = {};
};

} // namespace flashrt
