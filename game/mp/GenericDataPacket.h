#pragma once

/// A cursor over a byte buffer that appends and reads the fields of multiplayer messages: bytes,
/// big-endian shorts, ints and floats, and half-precision floats. Any operation that would pass the
/// limit sets the error flag, which is never cleared, and touches no byte outside the buffer.
class GenericDataPacket
{
public:
    /// Largest datagram a sender builds, header included.
    static constexpr int MAX_DATAGRAM_SIZE = 2048;

    virtual ~GenericDataPacket();

    GenericDataPacket(const GenericDataPacket&) = delete;
    GenericDataPacket& operator=(const GenericDataPacket&) = delete;

    void addByte(unsigned char value);
    bool addShort(unsigned short value);
    bool addInt(int value);
    bool addFloat(float value);
    /// Appends the IEEE binary16 pattern of the value, rounding toward zero (see the .cpp).
    bool addFloat16(float value);
    /// Appends count raw bytes; a count of 0 or null data is an error.
    bool addBytes(const unsigned char* data, unsigned char count);

    /// Reads return 0 (and the output stays untouched) when they would pass the limit.
    unsigned char getByte();
    unsigned short getShort();
    int getInt();
    float getFloat();
    float getFloat16();
    void getBytes(unsigned char* out, unsigned char count);

    /// Overwrites one byte without moving the cursor.
    void setByteAtIndex(int index, unsigned char value);
    /// Ends writing: the message length becomes the cursor.
    void packMessage() { m_limit = m_cursor; }
    int getMessageLen() const { return m_limit; }
    unsigned char* getMessageBody() { return m_buffer; }
    bool isPacketError() const { return m_error; }
    /// Copies length bytes into the buffer to be read from its start.
    void setMessageBody(const unsigned char* data, int length);

    int getCursor() const { return m_cursor; }

    /// The binary16 pattern of a float, as addFloat16 writes it.
    static unsigned short FloatToHalf(float value);
    /// The exact float of a binary16 pattern.
    static float HalfToFloat(unsigned short half);

protected:
    /// Borrows the buffer (owned false) or takes an array allocated with new[] (owned true).
    /// The packet is in error from the start when size exceeds maxSize.
    GenericDataPacket(unsigned char* buffer, int size, bool owned, int cursor, int maxSize);
    /// Allocates a zero-filled owned buffer of size bytes.
    GenericDataPacket(int size, int cursor, int maxSize);

private:
    bool fits(int count) const { return count >= 0 && m_cursor >= 0 && count <= m_limit - m_cursor; }

    unsigned char* m_buffer = nullptr;
    int m_cursor = 0;
    int m_limit = 0;
    bool m_ownsBuffer = false;
    bool m_error = false;
    int m_capacity = 0; // bytes of the buffer; the limit never exceeds it
};
