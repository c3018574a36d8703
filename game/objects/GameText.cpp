#include "game/objects/GameText.h"

#include "engine/os/Printer.h"

#include <cstdio>
#include <cstring>

namespace
{

int (*s_getLanguage)() = nullptr;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

/// Rewrites each character of `text` in place through `rule`. A byte that starts no known
/// sequence, or a sequence cut short by a continuation byte missing or by the terminator, is kept
/// as it is; the walk always advances.
void rewriteUTF8(char* text, void (*rule)(unsigned short*))
{
    auto* s = reinterpret_cast<unsigned char*>(text);
    std::size_t read = 0;
    std::size_t write = 0;
    while (s[read] != 0)
    {
        const unsigned char lead = s[read];
        std::size_t length = 0;
        unsigned short codePoint = 0;
        if (lead < 0x80)
        {
            length = 1;
            codePoint = lead;
        }
        else if (lead >= 0xE0 && lead <= 0xEF && isContinuation(s[read + 1]) && isContinuation(s[read + 2]))
        {
            length = 3;
            codePoint = static_cast<unsigned short>((lead & 0x0F) << 12 | (s[read + 1] & 0x3F) << 6 |
                                                    (s[read + 2] & 0x3F));
        }
        else if (lead >= 0xC0 && lead <= 0xDF && isContinuation(s[read + 1]))
        {
            length = 2;
            codePoint = static_cast<unsigned short>((lead & 0x1F) << 6 | (s[read + 1] & 0x3F));
        }
        // (`isContinuation` of a terminator is false, so no test reads past it.)

        if (length == 0 || codePoint == 0)
        {
            // No rule: the byte (or an over-long form of the terminator) passes unchanged.
            s[write++] = s[read++];
            continue;
        }
        read += length;
        rule(&codePoint);
        // Every rule keeps or shortens the encoded length, so writing never overtakes reading.
        if (codePoint < 0x80)
            s[write++] = static_cast<unsigned char>(codePoint);
        else if (codePoint <= 0x7FF)
        {
            s[write++] = static_cast<unsigned char>(0xC0 | codePoint >> 6);
            s[write++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        }
        else
        {
            s[write++] = static_cast<unsigned char>(0xE0 | codePoint >> 12);
            s[write++] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
            s[write++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        }
    }
    s[write] = 0;
}

} // namespace

void SetGameLanguageSource(int (*getLanguage)())
{
    s_getLanguage = getLanguage;
}

int GetGameLanguage()
{
    return s_getLanguage ? s_getLanguage() : -1;
}

int itoa(int value, char* out)
{
    // The magnitude in unsigned arithmetic, so that INT_MIN has one too.
    unsigned int magnitude =
        value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    char digits[10];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);

    int written = 0;
    if (value < 0)
        out[written++] = '-';
    while (count > 0)
        out[written++] = digits[--count];
    out[written] = 0;
    return written;
}

void GXCharToUpper(unsigned short* codePoint)
{
    const unsigned short c = *codePoint;
    if ((c >= 97 && c <= 122) || (c >= 224 && c <= 253))
        *codePoint = static_cast<unsigned short>(c - 32);
}

void GXCharRemoveUppercaseAccents(unsigned short* codePoint)
{
    switch (*codePoint)
    {
    case 192:
    case 194:
        *codePoint = 'A';
        break;
    case 199:
        *codePoint = 'C';
        break;
    case 200:
    case 201:
    case 202:
    case 203:
        *codePoint = 'E';
        break;
    case 206:
    case 207:
        *codePoint = 'I';
        break;
    case 212:
        *codePoint = 'O';
        break;
    case 216:
    case 217:
        *codePoint = 'U';
        break;
    default:
        break;
    }
}

void ToUpperUTF8(char* text)
{
    rewriteUTF8(text, GXCharToUpper);
}

void RemoveUppercaseAccentsUTF8(char* text)
{
    rewriteUTF8(text, GXCharRemoveUppercaseAccents);
}

void GXCharToChar(char* dst, std::size_t dstSize, const char* src, bool upper)
{
    if (dstSize == 0)
        return;
    std::size_t length = std::strlen(src);
    if (length >= dstSize)
    {
        vitrel::os::Printer::log("Text cut to fit its buffer", src, vitrel::ELL_WARNING);
        length = dstSize - 1;
        // Do not leave half a character at the end.
        while (length > 0 && isContinuation(static_cast<unsigned char>(src[length])))
            --length;
    }
    std::memcpy(dst, src, length);
    dst[length] = 0;

    const int language = GetGameLanguage();
    if (upper && (language < ELANG_JP || language > ELANG_TW))
        ToUpperUTF8(dst);
    if (language == ELANG_FR)
        RemoveUppercaseAccentsUTF8(dst);
}

void FormatNumber(char* buf, int value, int bufLen, bool group)
{
    if (bufLen < 0)
    {
        vitrel::os::Printer::log("Number buffer of negative length", vitrel::ELL_WARNING);
        return;
    }
    std::memset(buf, 0, static_cast<std::size_t>(bufLen));

    // A language not chosen yet (-1) reads as English.
    const int chosen = GetGameLanguage();
    const int language = chosen < 0 ? ELANG_EN : chosen;
    bool grouped = false;
    if (group)
    {
        if (language == ELANG_DE || language == ELANG_EN || language == ELANG_IT)
            grouped = value >= 1000;
        else if (language == ELANG_FR || language == ELANG_SP || language == ELANG_JP)
            grouped = value >= 10000;
    }

    // The longest text: ten digits, three separators, a sign.
    char text[16];
    int length;
    if (!grouped)
        length = std::snprintf(text, sizeof text, "%d", value);
    else
    {
        const char separator = language == ELANG_DE                             ? '.'
                               : (language == ELANG_EN || language == ELANG_JP) ? ','
                                                                                : ' ';
        // Written backwards from the end; grouping only applies to positive values.
        char* start = text + sizeof text - 1;
        *start = 0;
        int digits = 0;
        for (int rest = value; rest != 0; rest /= 10)
        {
            if (digits != 0 && digits % 3 == 0)
                *--start = separator;
            *--start = static_cast<char>('0' + rest % 10);
            ++digits;
        }
        length = static_cast<int>(text + sizeof text - 1 - start);
        std::memmove(text, start, static_cast<std::size_t>(length) + 1);
    }

    if (length > bufLen)
    {
        vitrel::os::Printer::log("Number does not fit its buffer", text, vitrel::ELL_WARNING);
        buf[0] = 0;
        return;
    }
    std::memcpy(buf, text, static_cast<std::size_t>(length) + 1);
}
