#pragma once

#include <string>
#include <vector>

/// The fields of a reply text split at one separator byte. A text of n separators has n + 1
/// fields (an empty text has none); a field that the text lacks reads as the empty text and as 0.
/// Copies are cut to the limit their caller names, so no field is read past its end.
class ZentraReplyFields
{
public:
    ZentraReplyFields(const char* text, char separator);

    int Count() const { return static_cast<int>(m_fields.size()); }
    /// Field i cut to at most `limit` bytes; empty when absent.
    std::string Text(int i, std::size_t limit = std::string::npos) const;
    /// Field i as a decimal integer (its first `limit` bytes); 0 when absent or not a number.
    int Int(int i, std::size_t limit = 15) const;
    /// Field i as a floating-point number (its first `limit` bytes); 0 when absent.
    double Double(int i, std::size_t limit = 255) const;
    bool Is(int i, const char* text) const;

private:
    std::vector<std::string> m_fields;
};

/// A decimal integer read from the first `limit` bytes of the text, like atoi but saturating at the
/// ends of the int range instead of overflowing.
int ZentraParseInt(const std::string& text, std::size_t limit = 15);
