/*
 * Interns strings: a lookup returns the stored copy of a text or makes one on first use. Each
 * table key points at the stored copy, not at the caller's string, so it stays valid after the
 * caller's string is gone.
 */
#include "flashrt/permanent_string_cache.h"

namespace flashrt
{

permanent_string_cache::~permanent_string_cache()
{
    for (auto it = m_table.begin(); it != m_table.end(); ++it)
    {
        destruct(it->second);
    }
    m_table.clear();
}

const rt_string* permanent_string_cache::get_const_string(const rt_string& s)
{
    permanent_string* found = nullptr;
    if (m_table.size() > 0 && m_table.get(string_pointer(&s), &found))
    {
        return found;
    }
    // The copy carries the text and the hash of s.
    permanent_string* copy = new (swf::MEMHINT_DEFAULT) permanent_string(s);
    m_table[string_pointer(copy)] = copy;
    return copy;
}

const rt_string* permanent_string_cache::make_one_byte_string(const char* text)
{
    // The cast keeps bytes from 0x80 up from giving a negative index where char is signed.
    const unsigned char slot = static_cast<unsigned char>(text[0]);
    const char one[2] = {text[0], 0};
    m_one_byte[slot] = get_const_string(rt_string(one));
    return m_one_byte[slot];
}

} // namespace flashrt
