/*
 * Steps back over bytes of the form 10xxxxxx, stopping at 0 at the latest.
 */
#include "flashrt/utf8.h"

namespace flashrt
{

int utf8_char_start(const char* text, int length, int at)
{
    while (at > 0 && at < length && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
    {
        --at;
    }
    return at;
}

} // namespace flashrt
