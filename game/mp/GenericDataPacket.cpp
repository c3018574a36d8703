/*
 * Writes integers, floats and half floats in big-endian order into a byte buffer and reads them
 * back, all through one cursor. An access that does not fit sets the error flag and leaves the
 * cursor where it was; a failed numeric read returns zero. Nothing here clears the flag before
 * destruction, so a caller can run a whole series of reads or writes and test once at the end. The
 * add methods that return bool return this flag, so true means failure.
 */
#include "game/mp/GenericDataPacket.h"

#include <cmath>
#include <cstring>

namespace
{

// Owned buffers larger than this are not allocated: such a packet is in error from the start anyway.
const int kLargestOwnedBuffer = 1 << 20;

unsigned int floatBits(float value)
{
    unsigned int bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(unsigned int bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// The limit may not exceed what the buffer really holds. A null buffer with size 10 gets capacity
// 0 and limit 0 and is in error, and so is a negative size.
GenericDataPacket::GenericDataPacket(unsigned char* buffer, int size, bool owned, int cursor, int maxSize)
    : m_buffer(buffer), m_cursor(cursor), m_limit(size), m_ownsBuffer(owned), m_error(size > maxSize),
      m_capacity(buffer && size > 0 ? size : 0)
{
    if (m_limit > m_capacity || m_limit < 0)
    {
        m_limit = m_capacity;
        m_error = true;
    }
}

GenericDataPacket::GenericDataPacket(int size, int cursor, int maxSize)
    : GenericDataPacket(size > 0 && size <= kLargestOwnedBuffer ? new unsigned char[size]() : nullptr, size,
                        true, cursor, maxSize)
{
}

GenericDataPacket::~GenericDataPacket()
{
    if (m_ownsBuffer)
        delete[] m_buffer;
    m_buffer = nullptr;
    m_cursor = 0;
    m_limit = 0;
    m_ownsBuffer = false;
    m_error = false;
}

void GenericDataPacket::addByte(unsigned char value)
{
    if (!fits(1))
    {
        m_error = true;
        return;
    }
    m_buffer[m_cursor++] = value;
}

bool GenericDataPacket::addShort(unsigned short value)
{
    if (!fits(2))
    {
        m_error = true;
        return m_error;
    }
    m_buffer[m_cursor++] = static_cast<unsigned char>(value >> 8);
    m_buffer[m_cursor++] = static_cast<unsigned char>(value);
    return m_error;
}

bool GenericDataPacket::addInt(int value)
{
    if (!fits(4))
    {
        m_error = true;
        return m_error;
    }
    unsigned int bits = static_cast<unsigned int>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        m_buffer[m_cursor++] = static_cast<unsigned char>(bits >> shift);
    return m_error;
}

bool GenericDataPacket::addFloat(float value)
{
    return addInt(static_cast<int>(floatBits(value)));
}

bool GenericDataPacket::addFloat16(float value)
{
    return addShort(FloatToHalf(value));
}

// One call moves at most 255 bytes, as count is an unsigned char, and a count of zero is an error.
bool GenericDataPacket::addBytes(const unsigned char* data, unsigned char count)
{
    if (!data || count == 0 || !fits(count))
    {
        m_error = true;
        return m_error;
    }
    std::memcpy(m_buffer + m_cursor, data, count);
    m_cursor += count;
    return m_error;
}

unsigned char GenericDataPacket::getByte()
{
    if (!fits(1))
    {
        m_error = true;
        return 0;
    }
    return m_buffer[m_cursor++];
}

unsigned short GenericDataPacket::getShort()
{
    if (!fits(2))
    {
        m_error = true;
        return 0;
    }
    unsigned short value = static_cast<unsigned short>((m_buffer[m_cursor] << 8) | m_buffer[m_cursor + 1]);
    m_cursor += 2;
    return value;
}

int GenericDataPacket::getInt()
{
    if (!fits(4))
    {
        m_error = true;
        return 0;
    }
    unsigned int bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = (bits << 8) | m_buffer[m_cursor++];
    return static_cast<int>(bits);
}

float GenericDataPacket::getFloat()
{
    if (!fits(4))
    {
        m_error = true;
        return 0.0f;
    }
    return bitsFloat(static_cast<unsigned int>(getInt()));
}

float GenericDataPacket::getFloat16()
{
    if (!fits(2))
    {
        m_error = true;
        return 0.0f;
    }
    return HalfToFloat(getShort());
}

void GenericDataPacket::getBytes(unsigned char* out, unsigned char count)
{
    // On failure out is left as it was, so the caller has to test the error before using it.
    if (!out || !fits(count))
    {
        m_error = true;
        return;
    }
    std::memcpy(out, m_buffer + m_cursor, count);
    m_cursor += count;
}

void GenericDataPacket::setByteAtIndex(int index, unsigned char value)
{
    // An index equal to the limit is accepted while writing, but never one past the buffer.
    if (index < 0 || index > m_limit || index >= m_capacity)
    {
        m_error = true;
        return;
    }
    m_buffer[index] = value;
}

// The limit becomes the message length, so reads stop at the end of the message and not of the
// buffer. An error set earlier stays.
void GenericDataPacket::setMessageBody(const unsigned char* data, int length)
{
    if (!data || length < 0 || length > MAX_DATAGRAM_SIZE || length > m_capacity)
    {
        m_error = true;
        return;
    }
    std::memcpy(m_buffer, data, length);
    m_limit = length;
    m_cursor = 0;
}

// Surplus mantissa bits are cut off, not rounded. 1.5f is 0x3FC00000: its exponent 127 becomes 15
// and its top ten mantissa bits are 0x200, which gives 0x3E00.
unsigned short GenericDataPacket::FloatToHalf(float value)
{
    const unsigned int bits = floatBits(value);
    const unsigned short sign = static_cast<unsigned short>((bits >> 16) & 0x8000u);
    const unsigned int magnitude = bits & 0x7FFFFFFFu;
    if (magnitude > 0x7F800000u)
    {
        // NaN keeps the top ten bits of its payload; a payload that would vanish marks it with bit 0.
        unsigned int payload = (magnitude >> 13) & 0x3FFu;
        return static_cast<unsigned short>(sign | 0x7C00u | (payload ? payload : 1u));
    }
    const float absolute = bitsFloat(magnitude);
    // 65504 is the largest finite half; anything above it, infinity included, becomes infinity.
    if (absolute > 65504.0f)
        return static_cast<unsigned short>(sign | 0x7C00u);
    // Halves this small count in steps of 2^-24, and 16777216 is 2^24: 2^-15 gives 512, and
    // anything below 2^-24 becomes zero with its sign kept.
    if (absolute < 6.103515625e-05f) // 2^-14, the smallest normal half
    {
        // Exact scaling by a power of two; the cast truncates toward zero.
        return static_cast<unsigned short>(sign | static_cast<unsigned int>(absolute * 16777216.0f));
    }
    // Only values in the normal range arrive here, so the result lies between 1 and 30 even where
    // the unsigned subtraction wraps on the way.
    const unsigned int exponent = (magnitude >> 23) - 127u + 15u;
    return static_cast<unsigned short>(sign | (exponent << 10) | ((magnitude >> 13) & 0x3FFu));
}

float GenericDataPacket::HalfToFloat(unsigned short half)
{
    const bool negative = (half & 0x8000u) != 0;
    const unsigned int exponent = (half >> 10) & 0x1Fu;
    const unsigned int mantissa = half & 0x3FFu;
    float value;
    // An exponent of 0 has no implicit leading one: mantissa 512 gives 512 * 2^-24 = 2^-15, and
    // mantissa 0 gives zero.
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        return bitsFloat((negative ? 0x80000000u : 0u) | 0x7F800000u | (mantissa << 13));
    else
        value = bitsFloat(((exponent - 15u + 127u) << 23) | (mantissa << 13));
    // Negating also turns zero into -0.0, so the sign bit is not lost.
    return negative ? -value : value;
}
