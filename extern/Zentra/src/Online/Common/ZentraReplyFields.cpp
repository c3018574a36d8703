/*
 * Splits a reply once, in the constructor, into owned strings, then reads fields by index with
 * bounds checks, so the reply text may be freed afterwards.
 */
#include "extern/Zentra/src/Online/Common/ZentraReplyFields.h"

#include <climits>
#include <cstdlib>

ZentraReplyFields::ZentraReplyFields(const char* text, char separator)
{
    if (!text || !*text)
        return;
    const char* start = text;
    for (const char* p = text;; ++p)
    {
        // The terminator closes the last field, and neighbouring separators give empty ones:
        // "a,,b" yields "a", "" and "b".
        if (*p == separator || *p == '\0')
        {
            m_fields.emplace_back(start, static_cast<std::size_t>(p - start));
            if (*p == '\0')
                break;
            start = p + 1;
        }
    }
}

std::string ZentraReplyFields::Text(int i, std::size_t limit) const
{
    if (i < 0 || i >= Count())
        return std::string();
    return m_fields[static_cast<std::size_t>(i)].substr(0, limit);
}

int ZentraReplyFields::Int(int i, std::size_t limit) const
{
    // Passed on uncut, since ZentraParseInt applies the limit itself.
    return ZentraParseInt(Text(i), limit);
}

double ZentraReplyFields::Double(int i, std::size_t limit) const
{
    return std::atof(Text(i, limit).c_str());
}

bool ZentraReplyFields::Is(int i, const char* text) const
{
    return i >= 0 && i < Count() && text && m_fields[static_cast<std::size_t>(i)] == text;
}

int ZentraParseInt(const std::string& text, std::size_t limit)
{
    std::string cut = text.substr(0, limit);
    // Parsed in a wider type so that the clamp sees the real value: "3000000000" gives 2147483647.
    // Text without a leading number gives 0.
    long long value = std::strtoll(cut.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
