#pragma once

#include "flashrt/member_layout.h"

#include <cstdint>
#include <cstring>

namespace flashrt
{

class as_value;

/// UTF-8 text with up to 14 characters inline, a heap buffer beyond that, and a cached 24-bit
/// case-insensitive hash. Always zero-terminated. Safe to move bytewise (no pointer into itself).
class rt_string
{
public:
    rt_string();
    /// A copy of a C string; null gives the empty string.
    rt_string(const char* text);
    /// Copies text and hash (computing the source's hash first); the permanent flag is clear.
    rt_string(const rt_string& other);
    ~rt_string();

    /// Copies text and hash; keeps this string's own permanent flag.
    rt_string& operator=(const rt_string& other);
    /// Copies the text; null leaves the string unchanged.
    rt_string& operator=(const char* text);

    bool operator==(const rt_string& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const rt_string& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }

    rt_string& operator+=(const char* text);
    rt_string& operator+=(const rt_string& other);

    const char* c_str() const
    {
        return is_heap() ? heap_buffer() : reinterpret_cast<const char*>(m_area + 1);
    }
    /// Length in bytes, without the terminating zero.
    int length() const { return is_heap() ? heap_size() - 1 : m_area[0] - 1; }
    char operator[](int index) const { return c_str()[index]; }
    /// Writable text, `length()` bytes plus the zero; callers fill it after `resize`.
    char* get_buffer();

    /// Sets the length to `n` bytes keeping the leading text and writing the zero after it; does not
    /// touch the cached hash.
    void resize(int n);

    /// The case-insensitive hash (computed once and cached), sign-extended from 24 bits.
    int get_hashi() const
    {
        const std::uint32_t cached = m_flags & HASH_MASK;
        return cached != HASH_MASK ? static_cast<int>(cached << 8) >> 8 : compute_hashi();
    }
    /// Forgets the cached hash (after writing through `get_buffer`).
    void invalidate_hashi() const;

    bool is_permanent() const { return (m_flags & PERMANENT_BIT) != 0; }
    void set_permanent(bool permanent);

    /// The C library's case-insensitive comparison.
    static int stricmp(const char* a, const char* b);

    /// Number of UTF-8 characters in the first `byte_length` bytes of `text`; 0 for a length <= 0.
    static int utf8_char_count(const char* text, int byte_length);
    /// Code point of the character with index `n`; 0 when the text ends first.
    unsigned int utf8_char_at(int n) const;
    /// Characters from index `start` up to, not including, `end`. A start past the text gives the
    /// empty string.
    rt_string utf8_substring(int start, int end) const;
    rt_string utf8_to_lower() const;
    rt_string utf8_to_upper() const;
    /// Replaces `out` with the UTF-8 form of zero-terminated 16-bit units, each unit encoded alone.
    static void encode_utf8_from_wchar(rt_string* out, const unsigned short* wide);
    /// Appends the UTF-8 form of one code point; 0 appends nothing.
    void append_wide_char(unsigned int code_point);

protected:
    static const std::uint32_t HASH_MASK = 0xFFFFFFu;
    static const std::uint32_t PERMANENT_BIT = 1u << 24;
    // Inline form: m_area[0] = length + 1 (1..15), text from m_area[1]. Heap form: m_area[0] = -1,
    // then size (length + 1) at 4, capacity at 8 and the buffer pointer at 16. The area is wider
    // than 16 bytes so that a 64-bit pointer fits beside the two counts.
    static const int AREA_SIZE = 24;
    static const int MAX_INLINE = 14;

    bool is_heap() const { return m_area[0] == -1; }
    /// Computes and caches the case-insensitive hash; `get_hashi` answers a cached one itself.
    int compute_hashi() const;
    int heap_size() const
    {
        int size;
        std::memcpy(&size, m_area + 4, sizeof(size));
        return size;
    }
    int heap_capacity() const
    {
        int capacity;
        std::memcpy(&capacity, m_area + 8, sizeof(capacity));
        return capacity;
    }
    char* heap_buffer() const
    {
        char* buffer;
        std::memcpy(&buffer, m_area + 16, sizeof(buffer));
        return buffer;
    }
    void set_heap(int size, int capacity, char* buffer);
    /// Replaces the text with `length` bytes of `text`, which may point into this string.
    void set_text(const char* text, int length);
    void append_text(const char* text, int length);

    alignas(8) signed char m_area[AREA_SIZE];
    mutable std::uint32_t m_flags;
};

/// The same string compared and hashed without regard to case.
class rt_stringi : public rt_string
{
public:
    rt_stringi() {}
    rt_stringi(const char* text) : rt_string(text) {}
    rt_stringi(const rt_string& other) : rt_string(other) {}
    rt_stringi(const rt_stringi& other) : rt_string(other) {}

    rt_stringi& operator=(const rt_stringi& other)
    {
        rt_string::operator=(other);
        return *this;
    }
    rt_stringi& operator=(const rt_string& other)
    {
        rt_string::operator=(other);
        return *this;
    }
    rt_stringi& operator=(const char* text)
    {
        rt_string::operator=(text);
        return *this;
    }

    bool operator==(const rt_stringi& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const rt_stringi& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }
};

/// A string owned by a permanent-string table (or a static), flagged so that holders keep a pointer
/// to it instead of a copy. Only this class sets the permanent flag, so a string that has it is a
/// permanent string and may be used as a case-insensitive name (`as_name`) without a copy.
///
/// A permanent string also remembers what the process-wide name tables answered for its text (the
/// standard member number, which built-in method maps hold it), so that scripts naming the same
/// member again and again look it up once.
class permanent_string : public rt_stringi
{
public:
    permanent_string() { set_permanent(true); }
    explicit permanent_string(const char* text) : rt_stringi(text) { set_permanent(true); }
    explicit permanent_string(const rt_string& other) : rt_stringi(other) { set_permanent(true); }
    /// Look-up caches key on a name's address, which a later name may take.
    ~permanent_string() { member_layout::changed(); }
    using rt_string::operator=;
    using rt_string::operator==;
    using rt_string::operator!=;

    /// `name` itself when it is permanent (no copy), else null.
    static const permanent_string* of(const rt_string& name)
    {
        return name.is_permanent() ? static_cast<const permanent_string*>(&name) : nullptr;
    }

    /// The standard member number of the text, once looked up; `UNKNOWN_MEMBER` before.
    static const int UNKNOWN_MEMBER = -2;
    mutable int m_standard_member = UNKNOWN_MEMBER;
    /// Per built-in method map (bit = map kind): whether the text was looked up in it, and whether it
    /// was found; valid while the maps' generation equals `m_builtin_generation`.
    mutable std::uint8_t m_builtin_known = 0;
    mutable std::uint8_t m_builtin_present = 0;
    /// The map kind whose entry `m_builtin_value` is (-1: none), valid in the same generation: a
    /// method that scripts call again and again is copied from its entry without a lookup.
    mutable std::int8_t m_builtin_value_kind = -1;
    mutable std::uint32_t m_builtin_generation = 0;
    mutable const as_value* m_builtin_value = nullptr;

    /// Generation of the built-in method maps: changes whenever they are filled or freed, so that
    /// the answers names remember about them hold only while the maps stay as they were. Starts
    /// above 0, the generation of a fresh name.
    static std::uint32_t s_builtin_generation;

    /// Whether the built-in method map `kind` is known to lack this name (without a lookup).
    bool builtin_known_absent(int kind) const
    {
        const unsigned bit = 1u << kind;
        return m_builtin_generation == s_builtin_generation && (m_builtin_known & bit) != 0 &&
               (m_builtin_present & bit) == 0;
    }
};

/// Decodes one UTF-8 character at *cursor and advances past it; 0 at the terminating zero (cursor
/// unchanged). Malformed sequences give 0xFFFD.
unsigned int decode_next_unicode_character(const char** cursor);

/// Writes the UTF-8 form of `code_point` (1 to 6 bytes) at buffer[*index] and advances *index; no
/// terminator. Code points of 0x80000000 or more write nothing.
void encode_unicode_character(char* buffer, int* index, unsigned int code_point);

} // namespace flashrt
