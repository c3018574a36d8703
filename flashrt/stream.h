#pragma once

#include "flashrt/array.h"
#include "flashrt/rt_file.h"

#include <climits>
#include <cstdint>

namespace flashrt
{

class rt_string;

/// Reads SWF data from a file: bit fields (most significant bit first), little-endian numbers,
/// strings and nested tags. The stream does not own its input.
///
/// Reads never go beyond the data: bytes the input does not deliver read as zero and set the
/// at-end flag, which tag loops test so that they stop instead of walking through zeros. While a
/// tag is open, reads stop at its end as well (the missing bytes read as zero and `close_tag`
/// reports the overrun), so closing a tag only ever moves forward.
///
/// When the input keeps a read window (the inflater, the buffered file), fields are taken from it
/// directly; reads it cannot serve whole go through the input's callbacks.
class stream
{
public:
    stream(rt_file* input, bool compressed);
    stream(const stream&) = delete;
    stream& operator=(const stream&) = delete;
    ~stream();

    /// Unsigned bit field of `bits` bits; 0 for a width below 1.
    unsigned int read_uint(int bits);
    /// The same field sign-extended from its top bit.
    int read_sint(int bits);
    bool read_bool() { return read_uint(1) != 0; }
    /// Drops the unread bits of the current byte.
    void align()
    {
        m_unused_bits = 0;
        m_current_byte = 0;
    }

    std::uint8_t read_u8();
    std::int8_t read_s8();
    std::uint16_t read_u16();
    std::int16_t read_s16();
    std::uint32_t read_u32();
    /// 16.16 fixed point.
    float read_fixed();
    /// Sign, 5-bit exponent biased by 16, 10-bit mantissa.
    float read_float16();
    double read_double();
    /// `count` whole bytes after dropping the unread bits, through the tag limit; missing bytes are
    /// zero. Answers the bytes that really arrived.
    int read_aligned_bytes(void* dst, int count)
    {
        align();
        return read_bytes(dst, count);
    }
    /// Variable-length unsigned 32-bit value (1 to 5 bytes, 7 bits each, low group first).
    std::uint32_t read_vu32();

    /// Bytes up to a zero byte.
    void read_string(rt_string* out);
    /// A length byte, then that many bytes (a zero byte inside ends the text early).
    void read_string_with_length(rt_string* out);
    void read_string_with_length(int length, rt_string* out);

    bool get_compressed() const { return m_compressed; }
    rt_file* get_underlying_stream() const { return m_input; }

    /// The input's position.
    int get_position() const { return m_input->get_position(); }
    /// Drops the unread bits and seeks the input; answers the seek callback's result. A position
    /// outside the innermost open tag is refused (logged, 4 answered, nothing moves).
    int set_position(int position);

    /// Reads a tag header, pushes the tag's end and returns its type. A length that runs past the
    /// enclosing tag (or, for a tag at the top, past the end of the data) is logged and cut there;
    /// `close_tag` then answers false.
    int open_tag();
    /// The position after the last byte the input can hold, so that no tag claims more bytes than
    /// exist and no loader sizes a buffer by such a claim. INT_MAX (no limit) until set.
    void set_data_end(int end) { m_data_end = end; }
    /// Moves the input forward to the innermost tag's end and pops it. False when the tag was
    /// malformed: its length was cut, a read ran past its end, or the input could not reach its
    /// end (which also sets the at-end flag).
    bool close_tag();
    /// End of the innermost open tag (the current position when none is open).
    int get_tag_end_position() const;
    /// Number of open tags.
    int get_tag_depth() const { return m_tag_stack.size(); }

    /// True once a read asked for bytes that the input did not have.
    bool is_at_end() const { return m_at_end; }

private:
    struct open_tag_record
    {
        int m_end;
        bool m_malformed;
    };

    /// Reads `count` bytes through the tag limit; missing bytes are zero. Answers the bytes that
    /// really arrived.
    int read_bytes(void* dst, int count);
    /// The same through the input's callbacks.
    int read_bytes_through_input(void* dst, int count);
    /// The next `count` bytes taken straight from the input's window, when it holds them all and
    /// the open tag has room for them; null otherwise (nothing is taken).
    const unsigned char* take_direct(int count)
    {
        rt_file::read_window* window = m_input->get_read_window();
        if (window == nullptr || window->m_end - window->m_next < count)
        {
            return nullptr;
        }
        const int position = window->m_end_position - static_cast<int>(window->m_end - window->m_next);
        if (m_tag_end - position < count)
        {
            return nullptr;
        }
        const unsigned char* bytes = window->m_next;
        window->m_next += count;
        return bytes;
    }
    /// Keeps m_tag_end in step with the innermost open tag.
    void update_tag_end();

    bool m_compressed;
    rt_file* m_input;
    std::uint8_t m_current_byte;
    std::uint8_t m_unused_bits;
    array<open_tag_record> m_tag_stack;
    /// End of the innermost open tag; INT_MAX when none is open.
    int m_tag_end;
    /// Limit of the tags at the top (`set_data_end`).
    int m_data_end;
    array<char> m_buffer;
    bool m_at_end;
};

} // namespace flashrt
