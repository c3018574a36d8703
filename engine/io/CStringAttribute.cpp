/*
 * Keeps an attribute's value as text and converts it on each call, so numbers, booleans and bytes
 * all share stored strings. The number getters read through getString and the number setters write
 * through setString, which pick the narrow or wide member by m_isWide. The binary pair skips that
 * choice and works on m_value through toHex and fromHex. A binary attribute is a narrow string
 * attribute filled through setBinary.
 */
#include "engine/io/CStringAttribute.h"

#include "engine/io/fast_atof.h"

#include <cstdlib>
#include <strings.h>

namespace vitrel
{
namespace io
{

namespace
{

// Characters other than 0-9 and a-f, which toHex does not write, count as 0 and do not stop the
// decoding.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Two digits per byte, high half first: the byte 0x3A becomes "3a". Null data or a size of zero or
// less gives empty text.
core::stringc toHex(const void* data, int size)
{
    static const char kDigits[] = "0123456789abcdef";
    core::stringc text;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; bytes && i < size; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

void fromHex(const core::stringc& text, void* out, int maxSize)
{
    if (maxSize <= 0 || !out)
        return;
    unsigned char* bytes = static_cast<unsigned char*>(out);
    // Cleared first, so the bytes that a short text does not reach come out as zero.
    for (int i = 0; i < maxSize; ++i)
        bytes[i] = 0;
    for (std::size_t p = 0; p < static_cast<std::size_t>(maxSize) && 2 * p < text.size(); ++p)
    {
        const int high = hexValue(text[2 * p]);
        // A lone last digit is the high half of its byte: "7" gives 0x70.
        const int low = 2 * p + 1 < text.size() ? hexValue(text[2 * p + 1]) : 0;
        bytes[p] = static_cast<unsigned char>(high * 16 + low);
    }
}

} // namespace

// Strings and binary data.

CStringAttribute::CStringAttribute(const char* name, const char* text, bool flag)
    : IAttribute(name, flag), m_isWide(false), m_value(text ? text : "")
{
}

CStringAttribute::CStringAttribute(const char* name, const wchar_t* text, bool flag)
    : IAttribute(name, flag), m_isWide(true), m_valueW(text ? text : L"")
{
}

int CStringAttribute::getInt()
{
    return std::atoi(getString().c_str());
}

float CStringAttribute::getFloat()
{
    return core::fast_atof(getString().c_str());
}

bool CStringAttribute::getBool()
{
    return strcasecmp(getString().c_str(), "true") == 0;
}

core::stringc CStringAttribute::getString()
{
    return m_isWide ? core::stringw2stringc(m_valueW) : m_value;
}

core::stringw CStringAttribute::getStringW()
{
    return m_isWide ? m_valueW : core::stringc2stringw(m_value);
}

void CStringAttribute::getBinary(void* out, int maxSize)
{
    fromHex(m_value, out, maxSize);
}

void CStringAttribute::setInt(int value)
{
    setString(core::int2stringc(value).c_str());
}

void CStringAttribute::setFloat(float value)
{
    setString(core::float2stringc(value).c_str());
}

void CStringAttribute::setString(const char* text)
{
    if (m_isWide)
        m_valueW = core::stringc2stringw(text);
    else
        m_value = text ? text : "";
}

void CStringAttribute::setString(const wchar_t* text)
{
    if (m_isWide)
        m_valueW = text ? text : L"";
    else
        m_value = core::stringw2stringc(text);
}

void CStringAttribute::setBinary(const void* data, int size)
{
    m_value = toHex(data, size);
}

CBinaryAttribute::CBinaryAttribute(const char* name, const void* data, int size, bool flag)
    : CStringAttribute(name, "", flag)
{
    // The base was built with narrow text, so the digits stored here are also what getString
    // returns.
    setBinary(data, size);
}

} // namespace io
} // namespace vitrel
