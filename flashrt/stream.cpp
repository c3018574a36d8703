/*
 * Reads bit fields, little-endian numbers, strings and nested length-prefixed tags from a byte
 * input. Reads first try take_direct() or the input's read window and otherwise go through
 * read_bytes_through_input(), which stops at the end of the innermost tag and fills the rest with
 * zeros. Bit reads keep the unread part of a byte in m_current_byte and m_unused_bits, so the
 * byte-sized readers call align() first. open_tag() and close_tag() must pair up: the tag stack
 * bounds the reads between them, and closing moves the input to the tag's end however much was
 * read.
 */
#include "flashrt/stream.h"

#include "flashrt/flashrt_log.h"
#include "flashrt/rt_file.h"
#include "flashrt/rt_string.h"

#include <climits>
#include <cstring>

namespace flashrt
{

// INT_MAX in both end fields means no limit. m_buffer is scratch space shared by the string
// readers.
stream::stream(rt_file* input, bool compressed)
    : m_compressed(compressed), m_input(input), m_current_byte(0), m_unused_bits(0), m_tag_end(INT_MAX),
      m_data_end(INT_MAX), m_at_end(false)
{
    m_buffer.reserve(256);
}

stream::~stream()
{
    m_tag_stack.release_buffer();
    m_buffer.release_buffer();
}

// m_tag_end mirrors the top of the stack, so this must follow each push or pop.
void stream::update_tag_end()
{
    m_tag_end = m_tag_stack.size() > 0 ? m_tag_stack.back().m_end : INT_MAX;
}

// Does not align: the caller does that when it needs a byte boundary. The result can be less than
// count, yet dst is filled to count either way.
int stream::read_bytes(void* dst, int count)
{
    if (count > 0)
    {
        if (const unsigned char* bytes = take_direct(count))
        {
            std::memcpy(dst, bytes, static_cast<std::size_t>(count));
            return count;
        }
    }
    return read_bytes_through_input(dst, count);
}

// Clips the request to the innermost open tag, then zero-fills what could not be delivered. With 3
// bytes left in the tag, a request for 4 reads 3, clears the fourth, marks the tag malformed and
// returns 3.
int stream::read_bytes_through_input(void* dst, int count)
{
    unsigned char* out = static_cast<unsigned char*>(dst);
    int allowed = count;
    if (m_tag_stack.size() > 0)
    {
        open_tag_record& tag = m_tag_stack.back();
        const int left = tag.m_end - m_input->get_position();
        if (left < count)
        {
            // left is negative when the input already stands beyond the tag end; nothing is read
            // then.
            allowed = left > 0 ? left : 0;
            tag.m_malformed = true;
        }
    }
    int delivered = allowed > 0 ? m_input->read_bytes(out, allowed) : 0;
    if (delivered < 0)
    {
        delivered = 0;
    }
    if (delivered < allowed)
    {
        // m_at_end limits the message to the first short read.
        if (!m_at_end)
        {
            log_error("flashrt::stream -- read past the end of the data at %d\n", m_input->get_position());
        }
        m_at_end = true;
    }
    if (delivered < count)
    {
        std::memset(out + delivered, 0, count - delivered);
    }
    return delivered;
}

// Takes bits from the highest down. Fields follow each other without gaps, across byte borders,
// until something aligns.
unsigned int stream::read_uint(int bits)
{
    if (bits < 1)
    {
        return 0;
    }
    if (bits > 32)
    {
        // Only the low 32 bits of a wider field fit the result.
        read_uint(bits - 32);
        bits = 32;
    }
    if (bits <= m_unused_bits)
    {
        const int keep = m_unused_bits - bits;
        // No mask is needed: bits already consumed were cleared from m_current_byte by the read
        // before.
        const unsigned int value = static_cast<unsigned int>(m_current_byte >> keep);
        m_unused_bits = static_cast<std::uint8_t>(keep);
        m_current_byte = static_cast<std::uint8_t>(m_current_byte & ((1u << keep) - 1));
        return value;
    }
    // The whole bytes the field still needs come in one read. The unread bits of the current byte
    // lead; the bits of the last fresh byte that the field leaves stay for the next read.
    const int count = (bits - m_unused_bits + 7) / 8;
    // Four bytes are enough: a field has at most 32 bits here.
    unsigned char fresh[4];
    const unsigned char* bytes = take_direct(count);
    if (bytes == nullptr)
    {
        read_bytes_through_input(fresh, count);
        bytes = fresh;
    }
    // Up to 7 leftover bits plus 32 fresh ones need more than 32 bits of room.
    std::uint64_t value = m_current_byte;
    for (int i = 0; i < count; ++i)
    {
        value = (value << 8) | bytes[i];
    }
    // With 3 unread bits and a 10-bit field, count is 1 and keep is 3 + 8 - 10 = 1, so one bit
    // waits for the next read.
    const int keep = m_unused_bits + 8 * count - bits;
    m_unused_bits = static_cast<std::uint8_t>(keep);
    m_current_byte = static_cast<std::uint8_t>(value & ((1u << keep) - 1));
    return static_cast<unsigned int>(value >> keep);
}

int stream::read_sint(int bits)
{
    if (bits < 1)
    {
        return 0;
    }
    std::uint32_t value = read_uint(bits);
    // Copies the sign bit upwards: the 5-bit field 11110 has bit 4 set and becomes -2. A full
    // 32-bit value needs no extension, and shifting by 32 would be undefined.
    if (bits < 32 && (value & (1u << (bits - 1))) != 0)
    {
        value |= ~0u << bits;
    }
    return static_cast<int>(value);
}

std::uint8_t stream::read_u8()
{
    align();
    if (const unsigned char* direct = take_direct(1))
    {
        return direct[0];
    }
    std::uint8_t byte;
    read_bytes(&byte, 1);
    return byte;
}

std::int8_t stream::read_s8()
{
    return static_cast<std::int8_t>(read_u8());
}

std::uint16_t stream::read_u16()
{
    align();
    if (const unsigned char* direct = take_direct(2))
    {
        return static_cast<std::uint16_t>(direct[0] | (direct[1] << 8));
    }
    unsigned char bytes[2];
    read_bytes_through_input(bytes, 2);
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::int16_t stream::read_s16()
{
    return static_cast<std::int16_t>(read_u16());
}

std::uint32_t stream::read_u32()
{
    align();
    unsigned char local[4];
    const unsigned char* bytes = take_direct(4);
    if (bytes == nullptr)
    {
        read_bytes_through_input(local, 4);
        bytes = local;
    }
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Signed 16.16 fixed point: 0x00018000 gives 1.5.
float stream::read_fixed()
{
    return static_cast<float>(static_cast<std::int32_t>(read_u32())) / 65536.0f;
}

float stream::read_float16()
{
    const std::uint32_t half = read_u16();
    const std::uint32_t sign = (half >> 15) & 1;
    const std::uint32_t exponent = (half >> 10) & 0x1F;
    const std::uint32_t mantissa = half & 0x3FF;
    std::uint32_t bits = (sign << 31) | (mantissa << 13);
    if (exponent != 0)
    {
        // Rebiases the exponent from 16 to the 127 of a float: 0x4000 has exponent 16, which
        // becomes 127, so the result is 1.0. A zero exponent stays zero, which keeps 0 and -0
        // exact.
        bits |= (exponent + 111) << 23;
    }
    float result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

double stream::read_double()
{
    align();
    unsigned char bytes[8];
    read_bytes(bytes, 8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
    {
        bits = (bits << 8) | bytes[i];
    }
    double result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

// Seven bits per byte, lowest group first, while the high bit is set: 0xAC 0x02 gives 44 + (2 <<
// 7) = 300. It stops after five bytes even if the fifth has its high bit set.
std::uint32_t stream::read_vu32()
{
    align();
    std::uint32_t result = 0;
    for (int i = 0; i < 5; ++i)
    {
        std::uint8_t byte;
        read_bytes(&byte, 1);
        result |= static_cast<std::uint32_t>(byte & (i < 4 ? 0x7F : 0xFF)) << (7 * i);
        if ((byte & 0x80) == 0)
        {
            break;
        }
    }
    return result;
}

void stream::read_string(rt_string* out)
{
    align();
    if (rt_file::read_window* window = m_input->get_read_window())
    {
        // A string whose end lies in the window (and in the open tag) is taken from there.
        std::int64_t room = window->m_end - window->m_next;
        // The window records the input position of its end, so the position of the next byte is
        // counted back from there.
        const int position = window->m_end_position - static_cast<int>(room);
        if (m_tag_end - position < room)
        {
            room = m_tag_end - position;
        }
        const void* end = room > 0 ? std::memchr(window->m_next, 0, static_cast<std::size_t>(room)) : nullptr;
        if (end != nullptr)
        {
            *out = reinterpret_cast<const char*>(window->m_next);
            window->m_next = static_cast<const unsigned char*>(end) + 1;
            return;
        }
    }
    m_buffer.resize(0);
    // This ends even without a terminator, because a read past the tag or the data delivers zero.
    for (;;)
    {
        char c;
        read_bytes(&c, 1);
        if (c == 0)
        {
            break;
        }
        m_buffer.push_back(c);
    }
    m_buffer.push_back(0);
    *out = m_buffer.data();
}

void stream::read_string_with_length(rt_string* out)
{
    align();
    read_string_with_length(read_u8(), out);
}

void stream::read_string_with_length(int length, rt_string* out)
{
    align();
    m_buffer.resize(0);
    for (int i = 0; i < length; ++i)
    {
        char c;
        if (read_bytes(&c, 1) < 1)
        {
            // The declared length runs past the data: nothing more will arrive.
            break;
        }
        m_buffer.push_back(c);
    }
    m_buffer.push_back(0);
    *out = m_buffer.data();
}

int stream::set_position(int position)
{
    align();
    // The tag end itself is a valid target.
    if (position < 0 || (m_tag_stack.size() > 0 && position > m_tag_stack.back().m_end))
    {
        log_error("flashrt::stream::set_position() -- position %d is outside the open tag\n", position);
        return rt_file::SEEK_FAILED;
    }
    return m_input->set_position(position);
}

// The header holds the type in its upper 10 bits and the length in the lower 6: 0x0243 is type 9
// with 3 bytes. A length of 0x3F means that a 32-bit length follows.
int stream::open_tag()
{
    align();
    const int header_start = get_position();
    const std::uint16_t code = read_u16();
    const int type = code >> 6;
    std::uint32_t length = code & 0x3F;
    if (length == 0x3F)
    {
        length = read_u32();
    }
    const int header_end = get_position();
    const std::int64_t limit = m_tag_stack.size() > 0 ? m_tag_stack.back().m_end : m_data_end;
    // Added in 64 bits, since a 32-bit length could overflow an int. The clamp below keeps an
    // inner tag from ending after the one around it.
    std::int64_t end = static_cast<std::int64_t>(header_end) + length;
    open_tag_record record = {0, false};
    if (end > limit)
    {
        log_error("flashrt::stream::open_tag() -- tag type %d at %d has length %u, which runs past %lld\n",
                  type, header_start, length, static_cast<long long>(limit));
        end = limit;
        record.m_malformed = true;
    }
    record.m_end = static_cast<int>(end);
    m_tag_stack.push_back(record);
    update_tag_end();
    return type;
}

// Returns false when the tag's length was cut, a read ran over its end, or the end could not be
// reached. The malformed mark is not passed on to the enclosing tag.
bool stream::close_tag()
{
    if (m_tag_stack.size() == 0)
    {
        log_error("flashrt::stream::close_tag() -- no open tag\n");
        return false;
    }
    // Copied, because the pop removes the entry while its end is still needed.
    const open_tag_record record = m_tag_stack.back();
    m_tag_stack.pop_back();
    update_tag_end();
    align();
    bool ok = !record.m_malformed;
    const int position = get_position();
    rt_file::read_window* window = m_input->get_read_window();
    if (window != nullptr && record.m_end > position &&
        record.m_end - position <= window->m_end - window->m_next)
    {
        // The rest of the tag is in the window: step over it there.
        window->m_next += record.m_end - position;
    }
    else if (position != record.m_end)
    {
        m_input->set_position(record.m_end);
        const int reached = get_position();
        if (reached != record.m_end)
        {
            log_error("flashrt::stream::close_tag() -- can't reach the tag end %d (stopped at %d)\n",
                      record.m_end, reached);
            m_at_end = true;
            ok = false;
        }
    }
    return ok;
}

// Without an open tag this answers the current position, not the INT_MAX held in m_tag_end.
int stream::get_tag_end_position() const
{
    if (m_tag_stack.size() == 0)
    {
        return get_position();
    }
    return m_tag_stack.back().m_end;
}

} // namespace flashrt
