/*
 * Stores text either inside the object or in a heap buffer, and converts between bytes, code
 * points and 16-bit units. Changes of length go through `resize`, which is where a string moves
 * from one form to the other; `set_text` and `append_text` call it and then fill the buffer. The
 * low 24 bits of `m_flags` cache a case-insensitive hash, with all ones meaning that none is
 * known, so code that changes the text must also replace or forget the hash. The UTF-8 methods
 * walk the text with the decoder and build results with the encoder, both at the end.
 */
#include "flashrt/rt_string.h"

#include "flashrt/flashrt_alloc.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace flashrt
{

namespace
{

// Heap buffers are sized to n + 1 bytes rounded up to a multiple of 16.
int heap_capacity_for(int length)
{
    // Leaves room for the terminator: length 15 gives 31 & ~15 = 16, and length 16 gives 32.
    return (length + 16) & ~15;
}

} // namespace

std::uint32_t permanent_string::s_builtin_generation = 1;

rt_string::rt_string() : m_flags(HASH_MASK)
{
    std::memset(m_area, 0, sizeof(m_area));
    // The first byte holds length + 1, so 1 is the empty inline string.
    m_area[0] = 1;
}

rt_string::rt_string(const char* text) : rt_string()
{
    if (text != nullptr)
    {
        set_text(text, static_cast<int>(std::strlen(text)));
    }
}

rt_string::rt_string(const rt_string& other)
{
    // Computed on the source so that both strings have it cached and neither works it out again.
    other.get_hashi();
    if (!other.is_heap())
    {
        // Inline text (with its length byte and terminator) is copied as it lies.
        std::memcpy(m_area, other.m_area, sizeof(m_area));
    }
    else
    {
        // `set_text` reads the current length and storage form, so the area must already be a
        // valid empty string before the call.
        std::memset(m_area, 0, sizeof(m_area));
        m_area[0] = 1;
        set_text(other.c_str(), other.length());
    }
    m_flags = other.m_flags & HASH_MASK;
}

rt_string::~rt_string()
{
    if (is_heap())
    {
        free_internal(heap_buffer(), heap_capacity());
    }
}

rt_string& rt_string::operator=(const rt_string& other)
{
    if (&other != this)
    {
        other.get_hashi();
        // `set_text` leaves `m_flags` alone, which lets the next line install the source's hash
        // without recomputing it.
        set_text(other.c_str(), other.length());
        m_flags = (m_flags & PERMANENT_BIT) | (other.m_flags & HASH_MASK);
    }
    return *this;
}

rt_string& rt_string::operator=(const char* text)
{
    if (text != nullptr)
    {
        set_text(text, static_cast<int>(std::strlen(text)));
        invalidate_hashi();
    }
    return *this;
}

bool rt_string::operator==(const rt_string& other) const
{
    // The cached hash can't decide this comparison, since it ignores case and this one does not.
    return &other == this || std::strcmp(c_str(), other.c_str()) == 0;
}

bool rt_string::operator==(const char* text) const
{
    return text != nullptr && std::strcmp(c_str(), text) == 0;
}

rt_string& rt_string::operator+=(const char* text)
{
    if (text != nullptr)
    {
        append_text(text, static_cast<int>(std::strlen(text)));
    }
    return *this;
}

rt_string& rt_string::operator+=(const rt_string& other)
{
    append_text(other.c_str(), other.length());
    return *this;
}

// Writes the heap form over whatever the area held. Inline text overlaps these fields, so a caller
// must have copied it out first. The buffer belongs to this string from here on and is freed by
// the destructor or by a shrinking `resize`.
void rt_string::set_heap(int size, int capacity, char* buffer)
{
    m_area[0] = -1;
    std::memcpy(m_area + 4, &size, sizeof(size));
    std::memcpy(m_area + 8, &capacity, sizeof(capacity));
    std::memcpy(m_area + 16, &buffer, sizeof(buffer));
}

char* rt_string::get_buffer()
{
    return is_heap() ? heap_buffer() : reinterpret_cast<char*>(m_area + 1);
}

// Handles four moves: heap to inline, heap to heap, inline to heap and inline to inline. Bytes
// gained by growing are not text yet, and the caller must write them. A negative length counts as
// 0.
void rt_string::resize(int n)
{
    if (n < 0)
    {
        n = 0;
    }
    const int old_length = length();
    if (n == old_length)
    {
        return;
    }
    if (is_heap())
    {
        char* buffer = heap_buffer();
        if (n <= MAX_INLINE)
        {
            // Read before the copy below, which overwrites the size and capacity fields at offsets
            // 4 and 8.
            const int capacity = heap_capacity();
            // Copies 15 bytes whatever `n` is. A heap buffer has at least 16, and the copy ends at
            // `m_area[15]`, just short of the pointer at 16.
            std::memcpy(m_area + 1, buffer, MAX_INLINE + 1);
            m_area[1 + n] = 0;
            m_area[0] = static_cast<signed char>(n + 1);
            free_internal(buffer, capacity);
            return;
        }
        const int capacity = heap_capacity_for(n);
        // Lengths that round to the same capacity reuse the buffer: 20 and 30 both need 32 bytes,
        // so growing from one to the other only moves the terminator.
        if (capacity != heap_capacity())
        {
            buffer =
                static_cast<char*>(realloc_internal(buffer, capacity, heap_capacity(), swf::MEMHINT_DEFAULT));
        }
        buffer[n] = 0;
        set_heap(n + 1, capacity, buffer);
        return;
    }
    if (n > MAX_INLINE)
    {
        const int capacity = heap_capacity_for(n);
        char* buffer = static_cast<char*>(malloc_internal(capacity, swf::MEMHINT_DEFAULT));
        std::memset(buffer, 0, capacity);
        // The old text and its zero must be out of the inline area before `set_heap` writes its
        // fields there.
        std::memcpy(buffer, m_area + 1, old_length + 1);
        set_heap(n + 1, capacity, buffer);
        return;
    }
    // With `n` at most 14 the terminator lands no further than `m_area[15]`, and the first byte
    // never exceeds 15, so it can't be mistaken for the heap mark -1.
    m_area[0] = static_cast<signed char>(n + 1);
    m_area[1 + n] = 0;
}

// Does not touch the cached hash: callers that replace existing text set or forget it themselves.
void rt_string::set_text(const char* text, int length)
{
    const char* own = c_str();
    // The range includes the terminator, so an empty source at the very end of this text also
    // takes the copying path. The copy has its own storage, so the second call does not come back
    // here.
    if (text >= own && text <= own + this->length())
    {
        // The source lies inside this string's storage, which resize may move: copy it first.
        rt_string copy;
        copy.set_text(text, length);
        set_text(copy.c_str(), length);
        return;
    }
    resize(length);
    char* buffer = get_buffer();
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

void rt_string::append_text(const char* text, int length)
{
    // Covers appending a string to itself: growing could free the buffer `text` points into, or
    // turn inline text into heap fields, before the bytes are read.
    const char* own = c_str();
    const int old_length = this->length();
    if (text >= own && text <= own + old_length)
    {
        rt_string copy;
        copy.set_text(text, length);
        append_text(copy.c_str(), length);
        return;
    }
    resize(old_length + length);
    std::memcpy(get_buffer() + old_length, text, length);
    invalidate_hashi();
}

// Walks the bytes from last to first, folding only ASCII capitals, so that texts differing just in
// ASCII case share a hash. For "A" the byte becomes 97 and h = (5381 * 33) ^ 97 = 177604, the same
// as for "a". A text whose 24 bits all come out as ones looks uncached and is computed again at
// each request.
int rt_string::compute_hashi() const
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(c_str());
    std::uint32_t h = 5381;
    for (int i = length() - 1; i >= 0; --i)
    {
        unsigned int c = text[i];
        if (c >= 'A' && c <= 'Z')
        {
            c += 32;
        }
        h = (h * 33) ^ c;
    }
    const std::uint32_t cached = h & HASH_MASK;
    m_flags = (m_flags & ~HASH_MASK) | cached;
    // Sign-extend from 24 bits.
    return static_cast<int>(cached << 8) >> 8;
}

void rt_string::invalidate_hashi() const
{
    m_flags |= HASH_MASK;
}

void rt_string::set_permanent(bool permanent)
{
    if (permanent)
    {
        m_flags |= PERMANENT_BIT;
    }
    else
    {
        m_flags &= ~PERMANENT_BIT;
    }
}

int rt_string::stricmp(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

// Stops at the terminating zero or once the cursor reaches `byte_length`, whichever comes first.
// The limit is tested after a character is decoded, so one that starts inside the limit counts
// even if it ends beyond it: a two-byte character with a length of 1 gives 1.
int rt_string::utf8_char_count(const char* text, int byte_length)
{
    if (byte_length <= 0)
    {
        return 0;
    }
    const char* cursor = text;
    int count = 0;
    while (decode_next_unicode_character(&cursor) != 0)
    {
        ++count;
        if (cursor - text >= byte_length)
        {
            break;
        }
    }
    return count;
}

unsigned int rt_string::utf8_char_at(int n) const
{
    const char* cursor = c_str();
    unsigned int code = decode_next_unicode_character(&cursor);
    // The loop stops at the first 0, so an index past the end returns 0 without reading beyond the
    // terminator.
    for (int i = 0; i < n && code != 0; ++i)
    {
        code = decode_next_unicode_character(&cursor);
    }
    return code;
}

// Turns character indexes into byte positions by decoding from the front, then copies the bytes
// between them unchanged. For a text of a one-byte, a two-byte and a one-byte character, start 1
// and end 2 put `first` at byte 1 and `cursor` at byte 3, which copies two bytes. An end at or
// before the start gives the empty string.
rt_string rt_string::utf8_substring(int start, int end) const
{
    const char* text = c_str();
    const char* cursor = text;
    for (int i = 0; i < start; ++i)
    {
        if (decode_next_unicode_character(&cursor) == 0)
        {
            return rt_string();
        }
    }
    const char* first = cursor;
    for (int i = start; i < end; ++i)
    {
        if (decode_next_unicode_character(&cursor) == 0)
        {
            break;
        }
    }
    rt_string result;
    result.set_text(first, static_cast<int>(cursor - first));
    return result;
}

namespace
{

// Decodes and re-encodes the whole text, so a malformed sequence comes out as the encoding of
// 0xFFFD instead of its original bytes.
rt_string map_case(const char* text, int (*mapping)(int))
{
    rt_string result;
    const char* cursor = text;
    for (unsigned int code = decode_next_unicode_character(&cursor); code != 0;
         code = decode_next_unicode_character(&cursor))
    {
        // The C library's table covers single bytes only; other code points stay as they are.
        if (code < 256)
        {
            code = static_cast<unsigned int>(mapping(static_cast<int>(code)));
        }
        result.append_wide_char(code);
    }
    return result;
}

} // namespace

rt_string rt_string::utf8_to_lower() const
{
    return map_case(c_str(), std::tolower);
}

rt_string rt_string::utf8_to_upper() const
{
    return map_case(c_str(), std::toupper);
}

// Makes two passes over the units: the first adds up the encoded sizes so that the buffer can be
// sized once, the second writes into it. A null source is treated as an empty one.
void rt_string::encode_utf8_from_wchar(rt_string* out, const unsigned short* wide)
{
    static const unsigned short empty = 0;
    if (wide == nullptr)
    {
        wide = &empty;
    }
    char scratch[8];
    int bytes = 0;
    for (const unsigned short* unit = wide;; ++unit)
    {
        int index = 0;
        encode_unicode_character(scratch, &index, *unit);
        // The zero unit is counted too, as one byte, which is why `resize` is given `bytes - 1`.
        bytes += index;
        if (*unit == 0)
        {
            break;
        }
    }
    out->resize(bytes - 1);
    char* buffer = out->get_buffer();
    int index = 0;
    for (const unsigned short* unit = wide;; ++unit)
    {
        // The zero unit is written as well and lands on the terminator.
        encode_unicode_character(buffer, &index, *unit);
        if (*unit == 0)
        {
            break;
        }
    }
    out->invalidate_hashi();
}

void rt_string::append_wide_char(unsigned int code_point)
{
    // The encoder would write a zero byte for 0, which would end the text early for anything that
    // stops at a terminator.
    if (code_point == 0)
    {
        return;
    }
    char bytes[8];
    int count = 0;
    encode_unicode_character(bytes, &count, code_point);
    append_text(bytes, count);
    invalidate_hashi();
}

bool rt_stringi::operator==(const rt_stringi& other) const
{
    return &other == this || stricmp(c_str(), other.c_str()) == 0;
}

bool rt_stringi::operator==(const char* text) const
{
    return text != nullptr && stricmp(c_str(), text) == 0;
}

// The lead byte fixes the number of continuation bytes and the smallest code point allowed for
// that length; each continuation then adds six bits. For 0xC3 0xA9, code starts as 3 and becomes
// (3 << 6) | 0x29 = 0xE9. The cursor moves past each accepted byte, so after a malformed sequence
// decoding goes on from the first byte not consumed.
unsigned int decode_next_unicode_character(const char** cursor)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned int lead = *p;
    if (lead == 0)
    {
        return 0;
    }
    ++p;
    *cursor = reinterpret_cast<const char*>(p);
    if (lead < 0x80)
    {
        return lead;
    }
    int continuations;
    unsigned int code;
    unsigned int minimum;
    if ((lead & 0xE0) == 0xC0)
    {
        continuations = 1;
        code = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        continuations = 2;
        code = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        continuations = 3;
        code = lead & 0x07;
        minimum = 0x10000;
    }
    else if ((lead & 0xFC) == 0xF8)
    {
        continuations = 4;
        code = lead & 0x03;
        minimum = 0x200000;
    }
    else if ((lead & 0xFE) == 0xFC)
    {
        continuations = 5;
        code = lead & 0x01;
        minimum = 0x4000000;
    }
    else
    {
        // A stray continuation byte, 0xFE or 0xFF can't start a character; that single byte has
        // been consumed.
        return 0xFFFD;
    }
    for (int i = 0; i < continuations; ++i)
    {
        const unsigned int byte = *p;
        // A sequence cut short by the terminator reports the end of the text, and the cursor rests
        // on the zero.
        if (byte == 0)
        {
            return 0;
        }
        if ((byte & 0xC0) != 0x80)
        {
            // Left under the cursor: it starts the next character.
            return 0xFFFD;
        }
        ++p;
        *cursor = reinterpret_cast<const char*>(p);
        code = (code << 6) | (byte & 0x3F);
    }
    // Rejects forms longer than needed. 0xC0 0x80 would decode to 0, which callers take for the
    // end of the text.
    if (code < minimum)
    {
        return 0xFFFD;
    }
    // Surrogates and these two values need three bytes; in a longer form they have already failed
    // the minimum check.
    if (continuations == 2 && ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF))
    {
        return 0xFFFD;
    }
    return code;
}

// Picks the shortest form that fits, then emits the lead byte and six bits per following byte,
// highest first. 0x20AC takes the three-byte branch and gives 0xE2 0x82 0xAC. The caller provides
// the room.
void encode_unicode_character(char* buffer, int* index, unsigned int code_point)
{
    int i = *index;
    if (code_point < 0x80)
    {
        buffer[i++] = static_cast<char>(code_point);
    }
    else if (code_point < 0x800)
    {
        buffer[i++] = static_cast<char>(0xC0 | (code_point >> 6));
        buffer[i++] = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    else if (code_point < 0x10000)
    {
        buffer[i++] = static_cast<char>(0xE0 | (code_point >> 12));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    else if (code_point < 0x200000)
    {
        buffer[i++] = static_cast<char>(0xF0 | (code_point >> 18));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    else if (code_point < 0x4000000)
    {
        buffer[i++] = static_cast<char>(0xF8 | (code_point >> 24));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 18) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    else if (code_point < 0x80000000u)
    {
        buffer[i++] = static_cast<char>(0xFC | (code_point >> 30));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 24) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 18) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        buffer[i++] = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    *index = i;
}

} // namespace flashrt
