#pragma once

#include <cstdint>

namespace qoro
{

/// One independent reading position over a stream.
class StreamCursorInterface
{
public:
    virtual ~StreamCursorInterface() = default;
    virtual void Init() {}
    virtual void Shutdown() {}
    /// Origins: 0 start, 1 current, 2 end (target Size() − 1 − offset); 0 on success, −1 on failure.
    virtual int32_t Seek(int offset, int origin) = 0;
    virtual bool IsSeekable() = 0;
    virtual int32_t Tell() = 0;
    /// Copies at most `size` bytes into `dst`; returns the count copied.
    virtual int32_t Read(unsigned char* dst, int size) = 0;
    virtual int32_t ReadRef(unsigned char*& ref, int size) { return Read(ref, size); }
    virtual bool EndOfStream() = 0;
    virtual bool AllowBufferReference() { return false; }
};

/// The encoded bytes behind one data source, owned by that data source. Created by type id
/// through the factories that the engine registers.
class StreamInterface
{
public:
    virtual ~StreamInterface() = default;
    virtual void Init() {}
    virtual void Shutdown() {}
    /// Length of the data in bytes, 0 when unknown or empty.
    virtual int32_t Size() { return m_size; }
    virtual StreamCursorInterface* CreateNewCursor() = 0;
    virtual void DestroyCursor(StreamCursorInterface* cursor) = 0;
    virtual int32_t GetType() = 0;

protected:
    int32_t m_size = 0;
};

/// Factory of a stream type: builds a stream from its type's parameter; null on failure.
typedef StreamInterface* (*StreamFactory)(void* params);

} // namespace qoro
