/*
 * Turns the text of a markup tag into a table of strings, and turns attribute strings into colours
 * and sizes. The tag parser stores values as raw text; the colour and size readers take such text
 * separately and share one lenient integer reader. Size arithmetic runs in 64 bits with saturating
 * helpers and is narrowed to int only at the end, so huge numbers clamp instead of wrapping.
 */
#include "flashrt/html_reader.h"

#include <climits>
#include <cstdint>

namespace flashrt
{
namespace html
{

// Skips leading whitespace, takes one optional sign and stops at the first non-digit, so "12px"
// gives 12 and text without digits gives 0.
long long read_integer(const char* text)
{
    const char* c = text;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r'))
    {
        ++c;
    }
    bool negative = false;
    if (*c == '+' || *c == '-')
    {
        negative = *c == '-';
        ++c;
    }
    // Accumulated as a negative number so that the smallest value fits, then saturated.
    long long value = 0;
    for (; *c >= '0' && *c <= '9'; ++c)
    {
        const int digit = *c - '0';
        // Division truncates toward zero, so this tests exactly whether value * 10 - digit would
        // drop below LLONG_MIN, before the overflow can happen.
        if (value < (LLONG_MIN + digit) / 10)
        {
            value = LLONG_MIN;
            while (c[1] >= '0' && c[1] <= '9')
            {
                ++c;
            }
            break;
        }
        value = value * 10 - digit;
    }
    if (negative)
    {
        return value;
    }
    // LLONG_MIN has no positive counterpart, so negating it would overflow.
    return value == LLONG_MIN ? LLONG_MAX : -value;
}

int saturate_int(long long value)
{
    if (value > INT_MAX)
    {
        return INT_MAX;
    }
    if (value < INT_MIN)
    {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

namespace
{

long long saturating_mul(long long a, long long b)
{
    long long out;
    if (__builtin_mul_overflow(a, b, &out))
    {
        // An overflowing product has two non-zero factors, so their signs alone decide which limit
        // applies.
        return (a < 0) != (b < 0) ? LLONG_MIN : LLONG_MAX;
    }
    return out;
}

long long saturating_add(long long a, long long b)
{
    long long out;
    if (__builtin_add_overflow(a, b, &out))
    {
        // A sum overflows only when both operands share a sign, so checking b is enough.
        return b < 0 ? LLONG_MIN : LLONG_MAX;
    }
    return out;
}

// Accepts both cases; a character that is not a hex digit counts as 0.
int hex_digit(char c)
{
    if (c >= 'A' && c <= 'Z')
    {
        c = static_cast<char>(c - 'A' + 'a');
    }
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return 0;
}

} // namespace

// Returns false for a closing tag, leaving the table untouched, and for an attribute without a
// complete quoted value, in which case entries stored earlier remain.
bool parse_tag(stringi_hash<rt_string>& table, const char* text)
{
    if (text[0] == '/')
    {
        return false;
    }
    // A space takes precedence over a slash as the end of the name: "br/" and "br /" both give
    // "br".
    const char* name_end = std::strchr(text, ' ');
    if (name_end == nullptr)
    {
        name_end = std::strchr(text, '/');
    }
    if (name_end == nullptr)
    {
        name_end = text + std::strlen(text);
    }
    rt_string name;
    name.resize(static_cast<int>(name_end - text));
    std::memcpy(name.get_buffer(), text, static_cast<std::size_t>(name_end - text));
    name.invalidate_hashi();
    table.set(rt_stringi("name"), name);

    const char* equals = std::strchr(text, '=');
    while (equals != nullptr)
    {
        const char* name_start = equals;
        while (name_start > text && name_start[-1] != ' ')
        {
            --name_start;
        }
        rt_stringi attribute;
        attribute.resize(static_cast<int>(equals - name_start));
        std::memcpy(attribute.get_buffer(), name_start, static_cast<std::size_t>(equals - name_start));
        attribute.invalidate_hashi();

        const char* double_quote = std::strchr(equals, '"');
        const char* single_quote = std::strchr(equals, '\'');
        const char* open = double_quote;
        if (open == nullptr || (single_quote != nullptr && single_quote < open))
        {
            open = single_quote;
        }
        if (open == nullptr)
        {
            return false;
        }
        const char* close = std::strchr(open + 1, *open);
        if (close == nullptr)
        {
            return false;
        }
        rt_string value;
        value.resize(static_cast<int>(close - open - 1));
        std::memcpy(value.get_buffer(), open + 1, static_cast<std::size_t>(close - open - 1));
        value.invalidate_hashi();
        table.set(attribute, value);
        // Resuming after the closing quote keeps an '=' inside a value, as in "x?a=1", from
        // starting another attribute.
        equals = std::strchr(close + 1, '=');
    }
    return true;
}

rgba parse_color(const char* value)
{
    std::uint32_t bits = 0;
    if (value[0] == '#')
    {
        // Every character takes four bits from the last one backwards; only the last eight can
        // reach the 32 bits kept (and only the last six reach a colour channel).
        const int count = static_cast<int>(std::strlen(value + 1));
        // "#FF8000" gives 255, 128, 0; a short "#F80" is not expanded but read as 0x000F80, giving
        // 0, 15, 128.
        for (int i = 0; i < count && i < 8; ++i)
        {
            bits |= static_cast<std::uint32_t>(hex_digit(value[count - i])) << (4 * i);
        }
    }
    else
    {
        bits = static_cast<std::uint32_t>(static_cast<unsigned long long>(read_integer(value)));
    }
    return rgba(static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                static_cast<std::uint8_t>(bits), 255);
}

int apply_size(int top, const char* value)
{
    // Tested before the signs, so "+50%" means half of top, not an increase. With top 240, "150%"
    // gives 240 * 150 / 100 = 360.
    if (std::strchr(value, '%') != nullptr)
    {
        // The last character is dropped and the rest read as the percentage.
        const std::size_t length = std::strlen(value);
        rt_string number;
        number.resize(static_cast<int>(length - 1));
        std::memcpy(number.get_buffer(), value, length - 1);
        return saturate_int(saturating_mul(top, read_integer(number.c_str())) / 100);
    }
    if (value[0] == '+')
    {
        // Signed values are relative steps of 20 units each: "+2" turns 240 into 280.
        return saturate_int(saturating_add(top, saturating_mul(read_integer(value + 1), 20)));
    }
    if (value[0] == '-')
    {
        return saturate_int(saturating_add(top, saturating_mul(read_integer(value + 1), -20)));
    }
    const long long pixels = read_integer(value);
    // Zero or unreadable text keeps the current size; "12" gives 240.
    if (pixels > 0)
    {
        return saturate_int(saturating_mul(pixels, 20));
    }
    return top;
}

} // namespace html
} // namespace flashrt
