/*
 * Reads and writes big-endian values in one memory buffer through a single position. Writers turn
 * a value into bytes and hand them to PutBytes, which makes room, copies and raises the size if
 * needed; fixed-size readers go through GetBytes, which checks the bounds and zeroes the output on
 * failure. Failures end in Fail, which sets a flag that stays set, so a caller may do many reads
 * and check once. A capacity of 0 marks a buffer that is not owned and cannot be written. Blocks
 * are length-prefixed stretches whose length is filled in on closing, so starts and ends must pair
 * up.
 */
#include "engine/io/CMemoryStream.h"

#include "engine/core/vector3d.h"
#include "engine/os/Printer.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{

// Static storage for failed string reads, so that callers get a valid pointer instead of null.
char const s_emptyString[1] = {0};

const unsigned char kBlockEndByte = 0x55;

// The copy through memcpy takes the bit pattern without breaking the aliasing rules, as a pointer
// cast would.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Shifting the value, not copying its memory, gives the same order on any host: 0x01020304 becomes
// 01 02 03 04.
void PutU32(unsigned char* out, std::uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

// Each byte is widened to unsigned first. As a plain int, a byte of 0x80 or more shifted by 24
// would run into the sign bit.
std::uint32_t GetU32(unsigned char const* in)
{
    return (std::uint32_t(in[0]) << 24) | (std::uint32_t(in[1]) << 16) | (std::uint32_t(in[2]) << 8) |
           std::uint32_t(in[3]);
}

} // namespace

// A capacity of 0 or less leaves the buffer null and m_capacity at 0, which AssureAddSize refuses
// to grow.
CMemoryStream::CMemoryStream(int capacity)
{
    if (capacity > 0)
    {
        m_buffer = new unsigned char[static_cast<std::size_t>(capacity)];
        m_capacity = capacity;
    }
}

// The const_cast does not open a borrowed buffer to this class's write methods: m_capacity stays 0
// without ownership, and AssureAddSize then turns them down.
CMemoryStream::CMemoryStream(void const* data, unsigned int size, bool takeOwnership)
    : m_buffer(static_cast<unsigned char*>(const_cast<void*>(data)))
{
    // Lengths beyond the 32-bit signed range cannot be addressed by the stream's positions.
    int length = size > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    if (data == nullptr)
        length = 0;
    m_size = length;
    m_viewLength = length;
    if (takeOwnership && data != nullptr)
    {
        m_capacity = length;
        // An owned buffer of length 0 still has to be freed; it is released through the same path as
        // a grown one, so the capacity may be 0 only for a view.
        if (m_capacity == 0)
        {
            delete[] m_buffer;
            m_buffer = nullptr;
        }
    }
}

// A non-zero capacity is the ownership mark, so borrowed data is left alone.
CMemoryStream::~CMemoryStream()
{
    if (m_capacity != 0)
        delete[] m_buffer;
}

bool CMemoryStream::AssureAddSize(int n)
{
    if (m_capacity == 0 || n < 0 || m_pos < 0)
        return false;
    // The sum is taken in 64 bits because position plus n can pass the int range. Position 10 and
    // n 4 need 14 bytes; a buffer of 8 is then replaced by one of 28.
    long long needed = static_cast<long long>(m_pos) + n;
    if (needed <= m_capacity)
        return true;
    if (needed > INT_MAX)
        return false;
    // Close to the int limit doubling no longer fits, so the buffer gets just the extent needed.
    long long grown = needed * 2;
    if (grown > INT_MAX)
        grown = needed;
    unsigned char* buffer = new unsigned char[static_cast<std::size_t>(grown)];
    // Copies the whole old capacity, not only m_size bytes: a caller may have filled the buffer
    // through GetBuffer and not yet declared the length. Pointers handed out earlier by GetBuffer
    // or ReadString end with the delete below.
    std::memcpy(buffer, m_buffer, static_cast<std::size_t>(m_capacity));
    delete[] m_buffer;
    m_buffer = buffer;
    m_capacity = static_cast<int>(grown);
    return true;
}

bool CMemoryStream::SetSize(int size)
{
    int limit = m_capacity != 0 ? m_capacity : m_viewLength;
    if (size < 0 || size > limit)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "CMemoryStream: size %d refused (buffer holds %d bytes)",
                                  size, limit);
        return false;
    }
    m_size = size;
    return true;
}

void CMemoryStream::Fail(char const* what)
{
    // Only the first failure since the flag was last cleared is logged; later ones are often just
    // its consequences.
    if (!m_error)
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "CMemoryStream: %s at position %d of %d", what, m_pos,
                                  m_size);
    m_error = true;
}

bool CMemoryStream::HasBytes(int n) const
{
    // SetPos stores its argument unchecked, so the position is tested here. The subtraction comes
    // after those tests and cannot overflow, unlike m_pos + n.
    return n >= 0 && m_pos >= 0 && m_pos <= m_size && n <= m_size - m_pos;
}

bool CMemoryStream::PutBytes(unsigned char const* bytes, int n)
{
    if (!AssureAddSize(n))
    {
        Fail("write refused (read-only stream or no room)");
        return false;
    }
    if (n > 0)
        std::memcpy(m_buffer + m_pos, bytes, static_cast<std::size_t>(n));
    m_pos += n;
    // The size only grows here. Overwriting earlier bytes leaves it alone, which WriteBlockEnd
    // relies on when it goes back to fill in a length.
    if (m_pos > m_size)
        m_size = m_pos;
    return true;
}

bool CMemoryStream::GetBytes(unsigned char* bytes, int n, char const* what)
{
    if (!HasBytes(n))
    {
        // Zeroing the output is what lets the value readers decode it without checking: a failed
        // read comes out as 0, false or 0.0.
        if (n > 0)
            std::memset(bytes, 0, static_cast<std::size_t>(n));
        Fail(what);
        return false;
    }
    // An empty stream may have no buffer at all: copying nothing must not touch the pointers.
    if (n > 0)
    {
        std::memcpy(bytes, m_buffer + m_pos, static_cast<std::size_t>(n));
        m_pos += n;
    }
    return true;
}

bool CMemoryStream::WriteBool(bool value)
{
    unsigned char byte = value ? 1 : 0;
    return PutBytes(&byte, 1);
}

bool CMemoryStream::WriteChar(char value)
{
    unsigned char byte = static_cast<unsigned char>(value);
    return PutBytes(&byte, 1);
}

bool CMemoryStream::WriteShort(short value)
{
    // Goes through unsigned so that the shift works on the bit pattern: -2 is written as FF FE.
    unsigned short bits = static_cast<unsigned short>(value);
    unsigned char bytes[2] = {static_cast<unsigned char>(bits >> 8), static_cast<unsigned char>(bits)};
    return PutBytes(bytes, 2);
}

bool CMemoryStream::WriteInt(int value)
{
    unsigned char bytes[4];
    PutU32(bytes, static_cast<std::uint32_t>(value));
    return PutBytes(bytes, 4);
}

bool CMemoryStream::WriteFloat(float value)
{
    unsigned char bytes[4];
    PutU32(bytes, FloatBits(value));
    return PutBytes(bytes, 4);
}

bool CMemoryStream::Write(vitrel::core::vector3d<float> const& v)
{
    unsigned char bytes[12];
    PutU32(bytes, FloatBits(v.X));
    PutU32(bytes + 4, FloatBits(v.Y));
    PutU32(bytes + 8, FloatBits(v.Z));
    return PutBytes(bytes, 12);
}

bool CMemoryStream::Write(std::vector<int> const& values)
{
    // The limit keeps 4 + 4 * count inside an int: the largest count let through, 536870910, needs
    // 2147483644 bytes.
    if (values.size() > static_cast<std::size_t>((INT_MAX - 4) / 4))
    {
        Fail("vector too long to write");
        return false;
    }
    int count = static_cast<int>(values.size());
    // Room for the whole record first, so that a failure leaves no partial record behind.
    if (!AssureAddSize(4 + 4 * count))
    {
        Fail("write refused (read-only stream or no room)");
        return false;
    }
    // Room for the whole record is already there, so these writes cannot fail and their results
    // are not checked.
    WriteInt(count);
    for (int value : values)
        WriteInt(value);
    return true;
}

bool CMemoryStream::WriteString(char const* text)
{
    if (text == nullptr)
    {
        Fail("null string not written");
        return false;
    }
    // The limit counts the NUL, so the longest text accepted has 32766 characters.
    std::size_t bytes = std::strlen(text) + 1;
    if (bytes > static_cast<std::size_t>(SHRT_MAX))
    {
        Fail("string too long to write");
        return false;
    }
    return PutBytes(reinterpret_cast<unsigned char const*>(text), static_cast<int>(bytes));
}

bool CMemoryStream::WriteData(void const* data, int n)
{
    if (n < 0 || (data == nullptr && n > 0))
    {
        Fail("invalid raw write");
        return false;
    }
    return PutBytes(static_cast<unsigned char const*>(data), n);
}

// A failed read returns false just like a stored 0; only HasError tells them apart. The other
// readers that return a value work the same way.
bool CMemoryStream::ReadBool()
{
    unsigned char byte;
    GetBytes(&byte, 1, "bool past the end");
    return byte != 0;
}

signed char CMemoryStream::ReadChar()
{
    unsigned char byte;
    GetBytes(&byte, 1, "char past the end");
    return static_cast<signed char>(byte);
}

short CMemoryStream::ReadShort()
{
    unsigned char bytes[2];
    GetBytes(bytes, 2, "short past the end");
    return static_cast<short>((bytes[0] << 8) | bytes[1]);
}

int CMemoryStream::ReadInt()
{
    unsigned char bytes[4];
    GetBytes(bytes, 4, "int past the end");
    return static_cast<int>(GetU32(bytes));
}

float CMemoryStream::ReadFloat()
{
    unsigned char bytes[4];
    GetBytes(bytes, 4, "float past the end");
    return BitsFloat(GetU32(bytes));
}

// The argument is assigned on failure too, and then becomes false, so a caller's earlier default
// does not survive. The numeric overloads behave alike.
bool CMemoryStream::Read(bool& value)
{
    unsigned char byte;
    bool ok = GetBytes(&byte, 1, "bool past the end");
    value = byte != 0;
    return ok;
}

bool CMemoryStream::Read(unsigned char& value)
{
    return GetBytes(&value, 1, "byte past the end");
}

bool CMemoryStream::Read(short& value)
{
    unsigned char bytes[2];
    bool ok = GetBytes(bytes, 2, "short past the end");
    value = static_cast<short>((bytes[0] << 8) | bytes[1]);
    return ok;
}

bool CMemoryStream::Read(unsigned short& value)
{
    unsigned char bytes[2];
    bool ok = GetBytes(bytes, 2, "short past the end");
    value = static_cast<unsigned short>((bytes[0] << 8) | bytes[1]);
    return ok;
}

bool CMemoryStream::Read(int& value)
{
    unsigned char bytes[4];
    bool ok = GetBytes(bytes, 4, "int past the end");
    value = static_cast<int>(GetU32(bytes));
    return ok;
}

bool CMemoryStream::Read(float& value)
{
    unsigned char bytes[4];
    bool ok = GetBytes(bytes, 4, "float past the end");
    value = BitsFloat(GetU32(bytes));
    return ok;
}

bool CMemoryStream::Read(vitrel::core::vector3d<float>& v)
{
    unsigned char bytes[12];
    bool ok = GetBytes(bytes, 12, "vector past the end");
    v.X = BitsFloat(GetU32(bytes));
    v.Y = BitsFloat(GetU32(bytes + 4));
    v.Z = BitsFloat(GetU32(bytes + 8));
    return ok;
}

bool CMemoryStream::Read(std::vector<int>& values)
{
    // Kept so that a bad count can be undone: the position returns to the start of the record, as
    // if nothing had been read.
    int start = m_pos;
    int count = 0;
    if (!Read(count))
    {
        values.clear();
        return false;
    }
    // The count comes from the data: check it against what is left before allocating.
    if (count < 0 || count > (m_size - m_pos) / 4)
    {
        m_pos = start;
        values.clear();
        Fail(count < 0 ? "negative vector count" : "vector count larger than the data");
        return false;
    }
    // The check above guarantees that the elements are there, so the reads in the loop cannot
    // fail. With 8 bytes left after the count, at most 2 elements pass.
    values.resize(static_cast<std::size_t>(count));
    for (int& value : values)
        Read(value);
    return true;
}

char const* CMemoryStream::ReadString()
{
    if (!HasBytes(1))
    {
        Fail("string past the end");
        return s_emptyString;
    }
    char const* start = reinterpret_cast<char const*>(m_buffer + m_pos);
    // The search stops at m_size, not at the capacity, so stale bytes behind the valid data cannot
    // serve as a terminator.
    void const* nul = std::memchr(start, 0, static_cast<std::size_t>(m_size - m_pos));
    if (nul == nullptr)
    {
        Fail("string without a terminator");
        return s_emptyString;
    }
    // Moves past the text and its NUL: "abc" advances the position by 4. The returned pointer
    // refers to the buffer itself, with no copy made.
    m_pos += static_cast<int>(static_cast<char const*>(nul) - start) + 1;
    return start;
}

bool CMemoryStream::ReadLengthPrefixed(char const*& data, int& length)
{
    // The length is read before it is known whether the content fits, so a failure has to step
    // back over those two bytes as well.
    int start = m_pos;
    short prefix = 0;
    if (!Read(prefix))
        return false;
    length = prefix;
    if (length <= 0)
    {
        length = 0;
        return true;
    }
    if (!HasBytes(length))
    {
        m_pos = start;
        length = 0;
        Fail("string longer than the data");
        return false;
    }
    // Hands out a pointer into the buffer; the ReadString template copies from it at once. For an
    // empty string data is left as the caller set it.
    data = reinterpret_cast<char const*>(m_buffer + m_pos);
    m_pos += length;
    return true;
}

bool CMemoryStream::ReadData(void* data, int n)
{
    if (n < 0 || (data == nullptr && n > 0))
    {
        Fail("invalid raw read");
        return false;
    }
    return GetBytes(static_cast<unsigned char*>(data), n, "raw data past the end");
}

bool CMemoryStream::WriteBlockStart()
{
    int start = m_pos;
    if (!WriteShort(static_cast<short>(0xFFFF)))
        return false;
    // Pushed only after the placeholder was written, so a failed start leaves no open block for
    // WriteBlockEnd to close.
    m_blockStarts.push_back(start);
    return true;
}

bool CMemoryStream::WriteBlockEnd()
{
    if (m_blockStarts.empty())
    {
        Fail("block end without an open block");
        return false;
    }
    int start = m_blockStarts.back();
    // The entry is removed before the length is checked, so a block that fails here counts as
    // closed and the next call works on the enclosing one.
    m_blockStarts.pop_back();
    int end = m_pos;
    // The 2 is the placeholder's own size. A start at 10 and five content bytes put the end at 17,
    // giving 5: bytes 10 and 11 become 00 05 and the end byte goes to 17. In an enclosing block
    // this one counts as 8 bytes.
    long long length = static_cast<long long>(end) - start - 2;
    if (start < 0 || length < 0 || length > 0xFFFF)
    {
        Fail("block content does not fit a 16-bit length");
        return false;
    }
    // The placeholder lies inside the written data, so this never grows the buffer or the size.
    m_pos = start;
    WriteShort(static_cast<short>(static_cast<unsigned short>(length)));
    // Back behind the content, so that the end byte follows it instead of overwriting its first
    // byte.
    m_pos = end;
    unsigned char endByte = kBlockEndByte;
    return PutBytes(&endByte, 1);
}

// Reads as unsigned so that lengths above 32767 stay positive. A result of 0 means an empty block
// or a failed read; the length is not compared with the data left.
unsigned short CMemoryStream::ReadBlockStart()
{
    unsigned short length = 0;
    Read(length);
    return length;
}

bool CMemoryStream::ReadBlockEnd()
{
    // Any end byte is accepted: the byte only marks the end, and its value is not part of the format's
    // checks.
    unsigned char endByte = 0;
    return Read(endByte);
}

bool CMemoryStream::SkipBlock()
{
    int start = m_pos;
    unsigned short length = 0;
    if (!Read(length))
        return false;
    // The extra 1 is the end byte. Length and end byte are checked together before moving, so a
    // truncated block leaves the position at its start. Nested blocks are jumped over as plain
    // content.
    if (!HasBytes(static_cast<int>(length) + 1))
    {
        m_pos = start;
        Fail("block longer than the data");
        return false;
    }
    m_pos += length;
    return ReadBlockEnd();
}
