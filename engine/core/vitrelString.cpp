/*
 * Converts between the engine's narrow and wide strings one character at a time and makes random
 * names. The public overloads only settle the length, answer a null pointer with an empty string,
 * and hand over to `widen` or `narrow`.
 */
#include "engine/core/vitrelString.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <cwchar>

namespace vitrel
{
namespace core
{

namespace
{

stringw widen(const char* text, std::size_t length)
{
    stringw result;
    result.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        result[i] = static_cast<wchar_t>(static_cast<signed char>(text[i]));
    return result;
}

stringc narrow(const wchar_t* text, std::size_t length)
{
    stringc result;
    result.resize(length);
    // The mask drops the sign bits that widening added: 0xFFFFFFE9 & 0xFF is 0xE9 again.
    for (std::size_t i = 0; i < length; ++i)
        result[i] =
            static_cast<char>(static_cast<unsigned char>(static_cast<std::uint32_t>(text[i]) & 0xFFu));
    return result;
}

} // namespace

stringw stringc2stringw(const char* text)
{
    return text ? widen(text, std::strlen(text)) : stringw();
}

stringw stringc2stringw(const stringc& text)
{
    // The stored size is passed on, so zero characters inside the text survive, unlike in the
    // pointer overload.
    return widen(text.data(), text.size());
}

stringc stringw2stringc(const wchar_t* text)
{
    return text ? narrow(text, std::wcslen(text)) : stringc();
}

stringc stringw2stringc(const stringw& text)
{
    return narrow(text.data(), text.size());
}

stringc string2stringc(const wchar_t* text)
{
    return stringw2stringc(text);
}

stringc randomString(unsigned length)
{
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // These zeros only set the length; the loop overwrites each one.
    std::string text(length, '0');
    for (char& c : text)
        c = alphabet[std::rand() % 62];
    return stringc(text.c_str());
}

} // namespace core
} // namespace vitrel
