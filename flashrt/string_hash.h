#pragma once

#include "flashrt/hash.h"
#include "flashrt/rt_string.h"

#include <cstdint>
#include <cstring>

namespace flashrt
{

/// Case-sensitive string key: h = h * 33 XOR byte from the last character to the first, not cached.
template <class T>
struct string_hash_functor
{
    std::uint32_t operator()(const T& key) const
    {
        const unsigned char* text = reinterpret_cast<const unsigned char*>(key.c_str());
        std::uint32_t h = 5381;
        for (int i = key.length() - 1; i >= 0; --i)
        {
            h = (h * 33) ^ text[i];
        }
        return h;
    }
    static bool equal(const T& a, const T& b) { return std::strcmp(a.c_str(), b.c_str()) == 0; }
};

/// Case-insensitive string key through the string's cached hash.
template <class T>
struct stringi_hash_functor
{
    std::uint32_t operator()(const T& key) const { return static_cast<std::uint32_t>(key.get_hashi()); }
    static bool equal(const T& a, const T& b) { return rt_string::stricmp(a.c_str(), b.c_str()) == 0; }
};

/// A key that points at a string owned elsewhere, compared case-sensitively.
struct string_pointer
{
    string_pointer() : m_string(nullptr) {}
    string_pointer(const rt_string* s) : m_string(s) {}
    const rt_string* m_string;
};

/// A key that points at a string owned elsewhere, compared without regard to case.
struct stringi_pointer
{
    stringi_pointer() : m_string(nullptr) {}
    stringi_pointer(const rt_string* s) : m_string(s) {}
    const rt_string* m_string;
};

/// Hash of a string pointer key: the pointed string's cached case-insensitive hash.
template <class T>
struct string_pointer_hash_functor;

template <>
struct string_pointer_hash_functor<string_pointer>
{
    std::uint32_t operator()(const string_pointer& key) const
    {
        return static_cast<std::uint32_t>(key.m_string->get_hashi());
    }
    static bool equal(const string_pointer& a, const string_pointer& b)
    {
        return a.m_string == b.m_string || std::strcmp(a.m_string->c_str(), b.m_string->c_str()) == 0;
    }
};

template <>
struct string_pointer_hash_functor<stringi_pointer>
{
    std::uint32_t operator()(const stringi_pointer& key) const
    {
        return static_cast<std::uint32_t>(key.m_string->get_hashi());
    }
    static bool equal(const stringi_pointer& a, const stringi_pointer& b)
    {
        return a.m_string == b.m_string || rt_string::stricmp(a.m_string->c_str(), b.m_string->c_str()) == 0;
    }
};

/// A table keyed by strings compared without regard to case.
template <class V>
class stringi_hash : public hash<rt_stringi, V, stringi_hash_functor<rt_stringi>>
{
};

} // namespace flashrt
