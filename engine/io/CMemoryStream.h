#pragma once

#include <string>
#include <vector>

namespace vitrel
{
namespace core
{
template <class T>
class vector3d;
} // namespace core
} // namespace vitrel

/// The game's growable byte stream: one contiguous buffer with one position shared by reading and
/// writing, and a stack of open blocks. Every multi-byte value is big-endian, with no tags, alignment
/// or padding, so its byte layout is the file format of saves, levels, templates and archive headers.
///
/// Reads are bounded by the size: a read that would pass the end (or that meets data the format
/// cannot hold, such as a negative element count) yields zero or empty, leaves the position where it
/// was, logs an error and sets the sticky error flag. Writes that the format cannot represent (a
/// block longer than 65535 bytes, a string too long for its length, closing a block that is not
/// open) write nothing, return false and set the flag too. `HasError` tells a caller whether anything
/// went wrong since the stream was built or the flag was last cleared.
///
/// Not copyable: it may own its buffer. Main thread only (no locks).
class CMemoryStream
{
public:
    /// An empty growable stream with a buffer of `capacity` bytes. With 0 the stream cannot be
    /// written to.
    explicit CMemoryStream(int capacity);
    /// A stream over `size` bytes at `data`, taken without a copy; the position is 0. With
    /// `takeOwnership` the stream owns the buffer (it must come from array new), frees it with array
    /// delete and may replace it when growing; without, the data is read-only and never freed.
    CMemoryStream(void const* data, unsigned int size, bool takeOwnership);
    ~CMemoryStream();

    CMemoryStream(const CMemoryStream&) = delete;
    CMemoryStream& operator=(const CMemoryStream&) = delete;

    /// Ensures that `n` more bytes fit at the position, growing the buffer to twice the extent
    /// needed (position plus `n`). False for a stream of capacity 0, a negative `n` or a negative
    /// position, and when the extent does not fit in 32 bits; then nothing changes.
    bool AssureAddSize(int n);

    /// The data; valid until the stream grows.
    unsigned char* GetBuffer() const { return m_buffer; }
    int GetCapacity() const { return m_capacity; }
    /// Bytes of valid data: the highest position any write reached, or what the caller declared.
    int GetSize() const { return m_size; }
    /// Declares the valid length, to empty the stream for reuse or after copying data straight into
    /// the buffer. Values outside 0..capacity (0..size for a read-only stream) are refused.
    bool SetSize(int size);
    int GetPos() const { return m_pos; }
    /// Moves the position for both reading and writing (rewinding, jumping to a recorded offset).
    void SetPos(int pos) { m_pos = pos; }

    /// True once any read or write has failed; stays set until `ClearError`.
    bool HasError() const { return m_error; }
    void ClearError() { m_error = false; }

    bool WriteBool(bool value);
    bool WriteChar(char value);
    bool WriteShort(short value);
    bool WriteInt(int value);
    bool WriteFloat(float value);
    bool Write(bool value) { return WriteBool(value); }
    bool Write(char value) { return WriteChar(value); }
    bool Write(unsigned char value) { return WriteChar(static_cast<char>(value)); }
    bool Write(short value) { return WriteShort(value); }
    bool Write(unsigned short value) { return WriteShort(static_cast<short>(value)); }
    bool Write(int value) { return WriteInt(value); }
    bool Write(float value) { return WriteFloat(value); }
    /// X, Y and Z as three floats (12 bytes).
    bool Write(vitrel::core::vector3d<float> const& v);
    /// The element count as a 32-bit integer, then each element.
    bool Write(std::vector<int> const& values);
    /// The characters and their NUL (no length prefix). The byte count must fit in a signed 16-bit
    /// number; a longer string (or a null pointer) writes nothing and fails.
    bool WriteString(char const* text);
    /// `n` raw bytes.
    bool WriteData(void const* data, int n);

    bool ReadBool();
    /// One byte, sign-extended.
    signed char ReadChar();
    short ReadShort();
    int ReadInt();
    float ReadFloat();
    bool Read(bool& value);
    bool Read(unsigned char& value);
    bool Read(short& value);
    bool Read(unsigned short& value);
    bool Read(int& value);
    bool Read(float& value);
    /// Three floats into X, Y and Z.
    bool Read(vitrel::core::vector3d<float>& v);
    /// A 32-bit count, then that many 32-bit integers; the vector is resized to the count. A negative
    /// count, or one larger than the data left, fails and leaves the vector empty.
    bool Read(std::vector<int>& values);
    /// The NUL-terminated string at the position, inside the buffer (valid while the buffer is not
    /// replaced); the position moves past the NUL. Without a NUL before the end: "" and an error.
    char const* ReadString();
    /// A signed 16-bit length, then that many bytes (no terminator), replacing `out`. A length of 0
    /// or less reads as empty and consumes only the length. Any string type with char elements
    /// (engine strings use their own allocator).
    template <class String>
    bool ReadString(String& out)
    {
        char const* data = nullptr;
        int length = 0;
        out.clear();
        if (!ReadLengthPrefixed(data, length))
            return false;
        if (length > 0)
            out.append(data, static_cast<std::size_t>(length));
        return true;
    }
    /// Copies `n` bytes to `data`; on failure `data` is zero-filled.
    bool ReadData(void* data, int n);

    /// Opens a block: remembers the position and writes the length placeholder FF FF.
    bool WriteBlockStart();
    /// Closes the innermost block: back-patches its content length and writes the end byte 0x55.
    /// Fails with no block open, or when the content is longer than 65535 bytes (then no end byte is
    /// written and the placeholder stays).
    bool WriteBlockEnd();
    /// The block's content length (0 to 65535).
    unsigned short ReadBlockStart();
    /// Consumes the end byte, whatever its value; false only when no byte is left.
    bool ReadBlockEnd();
    /// Skips a whole block: its length, its content and its end byte.
    bool SkipBlock();

private:
    bool ReadLengthPrefixed(char const*& data, int& length);
    /// Makes room and writes `n` bytes at the position.
    bool PutBytes(unsigned char const* bytes, int n);
    /// Reads `n` bytes at the position, or fails without moving it.
    bool GetBytes(unsigned char* bytes, int n, char const* what);
    /// True when `n` bytes are left between the position and the size.
    bool HasBytes(int n) const;
    void Fail(char const* what);

    unsigned char* m_buffer = nullptr;
    int m_capacity = 0;
    int m_size = 0;
    int m_pos = 0;
    std::vector<int> m_blockStarts;
    /// Bytes a read-only stream may read (its data's length); unused when the stream owns a buffer.
    int m_viewLength = 0;
    bool m_error = false;
};
