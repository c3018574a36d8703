/*
 * Turns numbers, strings, blobs and nested packets into one growable byte buffer and reads them
 * back. Writers ask Reserve for room, then store at m_iPos; readers check Remaining and advance
 * the same m_iPos. A message is built with add calls and closed by packMessage, which sets the
 * valid length. Bytes to be read enter through setMessageBody or String2Packet, which put the
 * position back to 0. Integers travel big-endian, floats little-endian.
 */
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacketLobby.h"

#include "extern/Zentra/src/Online/Common/Porting.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{

// The bytes 0x01 0x2C give 300, and 0xFF 0xFE give -2. The caller must have checked that two bytes
// are there.
int readShortAt(const unsigned char* p)
{
    // Unsigned bytes combined, then taken as a signed 16-bit value.
    return static_cast<short>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}

} // namespace

DataPacketLobby::DataPacketLobby()
    : m_iBufferSize(kInitialBufferSize), m_pBuffer(new unsigned char[kInitialBufferSize]()), m_iPos(2),
      m_iMessageLen(0), m_pNextPacket(nullptr), m_iDataType(1), m_iPort(0), m_pIP(nullptr)
{
}

// The packet linked by setNextPacket is not deleted here; the link does not own it.
DataPacketLobby::~DataPacketLobby()
{
    delete[] m_pBuffer;
    delete[] m_pIP;
}

bool DataPacketLobby::GrowTo(int size)
{
    int newSize = m_iBufferSize;
    while (size > newSize)
    {
        // Doubling stops at 1073741824 bytes, since one more step would overflow int. Asking a
        // fresh buffer for 5000 bytes gives 8192.
        if (newSize > INT_MAX / 2)
            return false;
        newSize *= 2;
    }
    if (newSize == m_iBufferSize)
        return true;
    unsigned char* grown = new (std::nothrow) unsigned char[newSize]();
    if (!grown)
        return false;
    // While a packet is built, m_iPos marks the end of the used bytes and m_iMessageLen is still
    // 0; after loading, m_iMessageLen marks it. Taking the larger keeps the content in both cases.
    int keep = m_iPos > m_iMessageLen ? m_iPos : m_iMessageLen;
    if (keep > m_iBufferSize)
        keep = m_iBufferSize;
    if (keep > 0)
        std::memcpy(grown, m_pBuffer, static_cast<std::size_t>(keep));
    delete[] m_pBuffer;
    m_pBuffer = grown;
    m_iBufferSize = newSize;
    return true;
}

bool DataPacketLobby::Reserve(int needed)
{
    // Compared by subtraction so that m_iPos + needed cannot overflow in the call below.
    if (needed < 0 || m_iPos < 0 || m_iPos > INT_MAX - needed)
        return false;
    return GrowTo(m_iPos + needed);
}

// Does no bounds check: callers reserve the two bytes first.
void DataPacketLobby::PutShort(short value)
{
    std::uint16_t bits = static_cast<std::uint16_t>(value);
    m_pBuffer[m_iPos++] = static_cast<unsigned char>(bits >> 8);
    m_pBuffer[m_iPos++] = static_cast<unsigned char>(bits);
}

bool DataPacketLobby::addByte(unsigned char value)
{
    if (!Reserve(1))
        return false;
    m_pBuffer[m_iPos++] = value;
    return true;
}

bool DataPacketLobby::getByte(unsigned char& value)
{
    // On a fresh packet m_iMessageLen is 0 and m_iPos is 2, so Remaining is -2 and the read fails.
    // A failed read zeroes the value and leaves the position where it was.
    if (m_iPos < 0 || Remaining() < 1)
    {
        value = 0;
        return false;
    }
    value = m_pBuffer[m_iPos++];
    return true;
}

bool DataPacketLobby::addInt(int value)
{
    if (!Reserve(4))
        return false;
    // Shifting the unsigned pattern keeps negative values well defined; 0x01020304 is stored as 01
    // 02 03 04.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        m_pBuffer[m_iPos++] = static_cast<unsigned char>(bits >> shift);
    return true;
}

bool DataPacketLobby::getInt(int& value)
{
    if (m_iPos < 0 || Remaining() < 4)
    {
        value = 0;
        return false;
    }
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = (bits << 8) | m_pBuffer[m_iPos++];
    value = static_cast<int>(bits);
    return true;
}

bool DataPacketLobby::addFloat(float value)
{
    if (!Reserve(4))
        return false;
    // The one little-endian number of the protocol.
    std::uint32_t bits = 0;
    // The bit pattern is copied, not converted: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        m_pBuffer[m_iPos++] = static_cast<unsigned char>(bits >> (8 * i));
    return true;
}

bool DataPacketLobby::getFloat(float& value)
{
    if (m_iPos < 0 || Remaining() < 4)
    {
        value = 0.0f;
        return false;
    }
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(m_pBuffer[m_iPos++]) << (8 * i);
    std::memcpy(&value, &bits, 4);
    return true;
}

bool DataPacketLobby::addShort(short value)
{
    if (!Reserve(2))
        return false;
    PutShort(value);
    return true;
}

bool DataPacketLobby::getShort(short& value)
{
    if (m_iPos < 0 || Remaining() < 2)
    {
        value = 0;
        return false;
    }
    value = static_cast<short>(readShortAt(m_pBuffer + m_iPos));
    m_iPos += 2;
    return true;
}

bool DataPacketLobby::addByteLenString(char const*, unsigned char)
{
    return false;
}

// The outputs stay untouched, so a caller must not use them after the false answer.
bool DataPacketLobby::getByteLenString(char*&, unsigned char&)
{
    return false;
}

bool DataPacketLobby::addByteLenWideString(wchar_t const*, unsigned char)
{
    return false;
}

bool DataPacketLobby::getByteLenWideString(wchar_t*&, unsigned char&)
{
    return false;
}

bool DataPacketLobby::addShortLenWideString(wchar_t const*, unsigned char)
{
    return false;
}

bool DataPacketLobby::getShortLenWideString(wchar_t*&, unsigned char&)
{
    return false;
}

// Writes the bytes with no length in front, so a reader has to know their extent by other means.
// Empty input is refused.
bool DataPacketLobby::addQueryString(char const* bytes, short length)
{
    if (!bytes || length <= 0 || !Reserve(length))
        return false;
    std::memcpy(m_pBuffer + m_iPos, bytes, static_cast<std::size_t>(length));
    m_iPos += length;
    return true;
}

bool DataPacketLobby::addShortLenString(char const* text, short length)
{
    // Room for the length and the text is reserved together, so a failure leaves no lone length in
    // the buffer. A text of 5 bytes takes 7.
    if (!text || length <= 0 || !Reserve(length + 2))
        return false;
    PutShort(length);
    std::memcpy(m_pBuffer + m_iPos, text, static_cast<std::size_t>(length));
    m_iPos += length;
    return true;
}

// On an empty string the two length bytes are consumed and text becomes null, yet the answer is
// false. After a refused length, the length output keeps the value read and the position stays
// behind the prefix. On success the caller owns the new, terminated array.
bool DataPacketLobby::getShortLenString(char*& text, short& length)
{
    if (m_iPos < 0 || Remaining() < 2)
    {
        length = 0;
        return false;
    }
    length = static_cast<short>(readShortAt(m_pBuffer + m_iPos));
    m_iPos += 2;
    // A length from the wire is never taken as negative or beyond the valid bytes.
    if (length < 0 || length > Remaining())
        return false;
    if (length == 0)
    {
        text = nullptr;
        return false;
    }
    text = new char[length + 1];
    std::memcpy(text, m_pBuffer + m_iPos, static_cast<std::size_t>(length));
    text[length] = '\0';
    m_iPos += length;
    return true;
}

bool DataPacketLobby::addBlob(char* data, short length)
{
    if (!data || length < 0)
        return addShort(0);
    if (!Reserve(length + 2))
        return false;
    PutShort(length);
    if (length > 0)
        std::memcpy(m_pBuffer + m_iPos, data, static_cast<std::size_t>(length));
    m_iPos += length;
    return true;
}

bool DataPacketLobby::getBlob(char*& data, short& length)
{
    // Once getShort has succeeded the position is past the length, even if that length is then
    // refused. Unlike in getShortLenString, a length of 0 succeeds and yields a one-byte array
    // holding the terminator.
    if (!getShort(length) || length < 0 || length > Remaining())
    {
        data = nullptr;
        length = 0;
        return false;
    }
    data = new char[length + 1];
    if (length > 0)
        std::memcpy(data, m_pBuffer + m_iPos, static_cast<std::size_t>(length));
    data[length] = '\0';
    m_iPos += length;
    return true;
}

// The nested packet must be packed or loaded beforehand, because its getMessageLen decides how
// much is copied. For a packed DataPacketLobby the copy includes its own two-byte prefix. A
// refused packet adds nothing here, and only the log tells.
void DataPacketLobby::addPacket(DataPacket* packet)
{
    int length = packet ? packet->getMessageLen() : 0;
    if (!packet || length < 0 || length > SHRT_MAX || (length > 0 && !packet->getMessageBody()) ||
        !Reserve(length + 2))
    {
        ZT_DEBUG_OUT("DataPacketLobby::addPacket: nested packet dropped");
        return;
    }
    PutShort(static_cast<short>(length));
    if (length > 0)
        std::memcpy(m_pBuffer + m_iPos, packet->getMessageBody(), static_cast<std::size_t>(length));
    m_iPos += length;
}

void DataPacketLobby::getPacket(DataPacket*& packet)
{
    packet = nullptr;
    if (m_iPos < 0 || Remaining() < 2)
        return;
    int length = readShortAt(m_pBuffer + m_iPos);
    // The two length bytes have not been consumed yet, so they are subtracted. On refusal the
    // position does not move and the packet stays null.
    if (length < 0 || length > Remaining() - 2)
        return;
    // The nested packet copies the bytes into its own buffer, so it does not depend on this one;
    // the caller has to delete it.
    DataPacketLobby* nested = new DataPacketLobby();
    nested->setMessageBody(m_pBuffer + m_iPos + 2, length);
    m_iPos += 2 + length;
    packet = nested;
}

// The prefix does not count its own two bytes: after InitMessage on a fresh packet m_iPos is 8, so
// the prefix says 6 while getMessageLen gives 8.
void DataPacketLobby::packMessage()
{
    m_iMessageLen = m_iPos;
    int length = m_iPos - 2;
    if (length > 0xFFFF)
        ZT_DEBUG_OUT("DataPacketLobby::packMessage: %d bytes do not fit the length prefix", length);
    m_pBuffer[0] = static_cast<unsigned char>(length >> 8);
    m_pBuffer[1] = static_cast<unsigned char>(length);
}

void DataPacketLobby::setMessageBody(unsigned char* bytes, int length)
{
    // Bad arguments or a failed growth are not reported; the packet ends up empty and the getters
    // then fail.
    if (length < 0 || (length > 0 && !bytes) || !GrowTo(length))
        length = 0;
    if (length > 0)
        std::memmove(m_pBuffer, bytes, static_cast<std::size_t>(length));
    m_iMessageLen = length;
    m_iPos = 0;
}

void DataPacketLobby::setIP(char* address)
{
    delete[] m_pIP;
    m_pIP = ZT_API_STRNEW(address);
}

// The out array needs m_iMessageLen + 2 bytes. A packed message of 8 bytes becomes 10, with its
// own prefix inside the copied part.
void DataPacketLobby::Packet2String(char* out, int& length)
{
    length = 0;
    if (!out)
        return;
    out[0] = static_cast<char>((m_iMessageLen >> 8) & 0xFF);
    out[1] = static_cast<char>(m_iMessageLen & 0xFF);
    if (m_iMessageLen > 0)
        std::memcpy(out + 2, m_pBuffer, static_cast<std::size_t>(m_iMessageLen));
    length = m_iMessageLen + 2;
}

int DataPacketLobby::String2Packet(char* text, int length)
{
    if (!text || length < 2)
        return -1;
    int body = readShortAt(reinterpret_cast<unsigned char*>(text));
    // The body and its two length bytes must both fit: a body of 8 passes with a length of 10 and
    // is refused with 9. The return value counts both, so it is also the offset just past this
    // record.
    if (body < 0 || body + 1 >= length)
        return -1;
    setMessageBody(reinterpret_cast<unsigned char*>(text) + 2, body);
    return body + 2;
}

void DataPacketLobby::InitMessage(int type)
{
    addByte(1);
    addByte(2);
    addInt(type);
}

// Consumes the four bytes, so a second call reads whatever follows. Bytes stored ahead of the type
// must have been read first.
int DataPacketLobby::GetMessageType()
{
    int type = 0;
    getInt(type);
    return type;
}

void DataPacketLobby::InitMMOMessage(short type)
{
    addShort(type);
}

// Consumes two bytes. With fewer left it gives 0, which cannot be told from a real type 0.
int DataPacketLobby::GetMMOMessageType()
{
    short type = 0;
    getShort(type);
    return type;
}
