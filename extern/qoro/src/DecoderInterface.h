#pragma once

#include "extern/qoro/src/TrackParams.h"

#include <cstdint>

namespace qoro
{

class DecoderInterface;
class StreamCursorInterface;

/// One independent decoding position over its own stream cursor (which it does not own).
class DecoderCursorInterface
{
public:
    DecoderCursorInterface(DecoderInterface* decoder, StreamCursorInterface* streamCursor)
        : m_decoder(decoder), m_streamCursor(streamCursor)
    {
    }
    virtual ~DecoderCursorInterface() = default;
    virtual void Init() {}
    virtual void Shutdown() {}
    /// Writes at most `size` bytes of interleaved frames into `dst`; returns the count written.
    virtual int32_t Decode(void* dst, int size) = 0;
    virtual int32_t DecodeRef(void*& ref, int size) { return Decode(ref, size); }
    virtual bool HasData() = 0;
    virtual int32_t Reset() { return Seek(0); }
    virtual int32_t GetRewindLimit() { return 0; }
    virtual void Rewind(int) {}
    /// Interactive music only: queues a change to the named state.
    virtual void SetInteractiveMusicState(const char*) {}
    virtual int32_t Seek(unsigned int frame) = 0;
    virtual void SetLoop(bool loop) { m_loop = loop; }
    virtual StreamCursorInterface* GetStreamCursor() { return m_streamCursor; }
    virtual bool AllowBufferReference() { return false; }

    const TrackParams& GetTrackParams() const { return m_trackParams; }

protected:
    /// For cursors that count decoded frames in `position` and can rewind to frame 0 only: whether
    /// frames remain, rewinding a looping cursor that reached the track's end.
    bool HasFramesFrom(const uint32_t& position)
    {
        if (!m_streamCursor)
            return false;
        if (position < static_cast<uint32_t>(m_trackParams.numSamples))
            return true;
        if (!m_loop)
            return false;
        Seek(0);
        return position < static_cast<uint32_t>(m_trackParams.numSamples);
    }

    TrackParams m_trackParams;
    DecoderInterface* m_decoder;
    StreamCursorInterface* m_streamCursor;
    bool m_loop = false;
};

/// The decoder of one data source: what every playback of that source shares.
class DecoderInterface
{
public:
    virtual ~DecoderInterface() = default;
    virtual void Init() {}
    virtual void Shutdown() {}
    /// A new cursor over `streamCursor`; null when allocation fails.
    virtual DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* streamCursor) = 0;
    /// Destroys and frees a cursor made by this decoder; null is ignored.
    virtual void DestroyCursor(DecoderCursorInterface* cursor) = 0;
    virtual int32_t GetType() = 0;
    virtual void* GetParam() = 0;
};

/// Factory of a decoder type; null on failure.
typedef DecoderInterface* (*DecoderFactory)(void* params);

} // namespace qoro
