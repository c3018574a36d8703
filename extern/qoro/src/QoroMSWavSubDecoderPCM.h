#pragma once

#include "extern/qoro/src/QoroMSWavSubDecoder.h"

namespace qoro
{

/// Uncompressed PCM (format tag 1): delivers the file's frames unchanged, playing every data chunk
/// in file order as one track.
class QoroMSWavSubDecoderPCM : public QoroMSWavSubDecoder
{
public:
    /// Leaves the stream at the first byte of the first data chunk.
    QoroMSWavSubDecoderPCM(StreamCursorInterface* streamCursor, WaveChunk* header);

    /// Whole blocks only (`size` is cut to a multiple of the block alignment). A looping track
    /// continues from its first frame within the same call.
    int32_t Decode(void* dst, int size) override;
    /// Frame 0..numSamples; beyond: a level-4 line and −1.
    int32_t Seek(unsigned int frame) override;
    bool HasData() override;

    /// Sum of the data chunks' sizes (at most UINT32_MAX).
    uint32_t GetDataSize() const;
};

} // namespace qoro
