#pragma once

#include "extern/qoro/src/TrackParams.h"

#include <cstdint>

namespace qoro
{

struct DataNode;
struct WaveChunk;
class StreamCursorInterface;

/// Base of the WAV sample decoders: walks the header's data chunks over the cursor's stream.
/// Used by one thread at a time.
class QoroMSWavSubDecoder
{
public:
    QoroMSWavSubDecoder(StreamCursorInterface* streamCursor, WaveChunk* header);
    virtual ~QoroMSWavSubDecoder() = default;
    QoroMSWavSubDecoder(const QoroMSWavSubDecoder&) = delete;
    QoroMSWavSubDecoder& operator=(const QoroMSWavSubDecoder&) = delete;

    /// Writes at most `size` bytes of frames into `dst`; returns the bytes written.
    virtual int32_t Decode(void* dst, int size) = 0;
    /// 0 on success, −1 when the frame lies outside the track.
    virtual int32_t Seek(unsigned int frame) = 0;
    virtual bool HasData() = 0;

    /// Moves to the next data chunk (the first after the last) and seeks the stream to its bytes;
    /// past the last chunk `m_currentNode` becomes null and the stream stays.
    void GoToNextDataChunk();
    /// Bytes of the current data chunk; 0 without one.
    uint32_t CurrentDataSize() const;

    const TrackParams& GetTrackParams() const { return m_trackParams; }
    void SetLoop(bool loop) { m_loop = loop; }

    StreamCursorInterface* m_streamCursor;
    WaveChunk* m_header;
    DataNode* m_currentNode = nullptr;
    TrackParams m_trackParams;
    uint32_t m_chunkBytesRead = 0;
    uint32_t m_position = 0;
    bool m_loop = false;

protected:
    /// Starts the track again for a looping decoder, unless nothing was delivered since the last
    /// start (an empty track, or a stream shorter than its header claims, would otherwise loop on
    /// silence for ever).
    bool RestartLoop();
    /// Call after every read or block decode with what it produced.
    void NoteDelivery(int64_t delivered)
    {
        if (delivered > 0)
            m_passDelivered = true;
    }
    /// Every successful seek starts a new pass; a seek past frame 0 counts the frames it skipped.
    void NoteSeek(unsigned int frame) { m_passDelivered = frame > 0; }

    /// Something was delivered (or skipped by a seek) since the last start.
    bool m_passDelivered = false;
};

} // namespace qoro
