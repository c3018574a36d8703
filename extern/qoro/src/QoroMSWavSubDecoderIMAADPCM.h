#pragma once

#include "extern/qoro/src/QoroMSWavSubDecoder.h"

#include <cstdint>

namespace qoro
{

/// The standard IMA ADPCM tables.
struct AdpcmDecoder
{
    static const int16_t cAdpcmStepSizeTable[89];
    static const int8_t cAdpcmIndexTable[16];
};

/// IMA ADPCM state of one channel.
struct AdpcmState
{
    /// Decodes one 4-bit code: steps the predictor (kept in 16 bits) and the step index (kept in
    /// 0..88) and answers the new predictor.
    int16_t DecodeNibble(int nibble);

    int16_t predictor = -1;
    int8_t stepIndex = 0;
    uint8_t reserved = 0;
};

/// Frames and block bookkeeping shared by the two ADPCM sub-decoders: both decode one block at a
/// time of the first data chunk into a frame buffer and copy frames out of it; the track length is
/// the fact chunk's sample count.
class QoroMSWavSubDecoderADPCMBase : public QoroMSWavSubDecoder
{
public:
    ~QoroMSWavSubDecoderADPCMBase() override;

    /// 16-bit interleaved frames; a looping track continues from frame 0 within the same call.
    int32_t Decode(void* dst, int size) override;
    /// Decodes the block holding `frame`. −1 for `frame` ≥ numSamples (with a level-4 line past it)
    /// or when the format gives no frames per block.
    int32_t Seek(unsigned int frame) override;
    bool HasData() override;

    /// Decodes the next block into `out`; the frames it holds, cut to the track's end. 0 when the
    /// stream gives no bytes.
    virtual int32_t DecodeBlock(int16_t* out) = 0;
    /// Frames a full block holds; 0 when unknown.
    virtual int32_t FramesPerBlock() const = 0;

    int16_t* m_decoded = nullptr;
    uint64_t m_bytesConsumed = 0;
    int64_t m_dataStart = 0;
    int32_t m_blockLength = 0;
    int32_t m_blockPosition = 0;
    uint32_t m_framesDone = 0;
    uint8_t* m_block = nullptr;

protected:
    QoroMSWavSubDecoderADPCMBase(StreamCursorInterface* streamCursor, WaveChunk* header);
    /// Allocates the block and frame buffers; false (both freed) when either fails.
    bool AllocateBuffers();
    /// Reads the next block of the data chunk into `m_block`; the bytes read (0 at the end).
    int32_t ReadBlock();
    /// Frames cut so the track never runs past `numSamples`.
    int32_t CutToTrack(int64_t frames) const;
    void SetTrackParams();
};

/// IMA ADPCM (format tag 0x11) in the Microsoft WAV block layout.
class QoroMSWavSubDecoderIMAADPCM : public QoroMSWavSubDecoderADPCMBase
{
public:
    QoroMSWavSubDecoderIMAADPCM(StreamCursorInterface* streamCursor, WaveChunk* header);

    int32_t DecodeBlock(int16_t* out) override;
    int32_t FramesPerBlock() const override { return m_samplesPerBlock; }

    AdpcmState m_channelStates[8];
    int32_t m_samplesPerBlock = 0;
};

} // namespace qoro
