#pragma once

#include "extern/qoro/src/DecoderInterface.h"

namespace qoro
{

/// A cursor of the raw decoder: passes the stream's bytes through unchanged. The stream must hold
/// `numSamples` frames in the layout of the track parameters, from byte 0.
class DecoderRawCursor : public DecoderCursorInterface
{
public:
    DecoderRawCursor(DecoderInterface* decoder, StreamCursorInterface* streamCursor,
                     const TrackParams& params);

    /// Copies up to `size` bytes; a looping cursor starts over at the end and fills the request.
    int32_t Decode(void* dst, int size) override;
    /// Over a memory stream: points `ref` into the stream's bytes, never past its end in one call.
    int32_t DecodeRef(void*& ref, int size) override;
    /// A looping cursor at the end rewinds first.
    bool HasData() override;
    /// Frame 0..numSamples; beyond the end: a level-4 line and −1.
    int32_t Seek(unsigned int frame) override;
    bool AllowBufferReference() override;
};

/// The raw PCM decoder (type 0); its parameter is the track description.
class DecoderRaw : public DecoderInterface
{
public:
    /// Copies `*params`, or zeros without it.
    explicit DecoderRaw(const TrackParams* params);

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* streamCursor) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int32_t GetType() override { return 0; }
    /// The decoder's `TrackParams`.
    void* GetParam() override { return &m_trackParams; }

    TrackParams m_trackParams;
};

/// Builds a raw decoder from a `TrackParams*`, or null.
DecoderInterface* DecoderRawFactory(void* params);

} // namespace qoro
