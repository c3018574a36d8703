#pragma once

#include "extern/qoro/src/QoroNativeSubDecoder.h"

namespace qoro
{

/// The snapshot of an ADPCM sub-decoder: the common state and the decoding buffers' in-use flags.
class NativeSubDecoderADPCMState : public NativeSubDecoderState
{
public:
    using NativeSubDecoderState::NativeSubDecoderState;
    int32_t m_inUse[3] = {0, 0, 0};
};

/// What the IMA and Microsoft ADPCM segment readers share: blocks are decoded one at a time into
/// the reading slot's own buffer (three buffers, one per sounding slot) and frames are copied
/// from it, so each overlapping segment keeps its place in its own block.
class QoroNativeSubDecoderADPCM : public QoroNativeSubDecoder
{
public:
    QoroNativeSubDecoderADPCM(StreamCursorInterface* stream, const NativeChunks* chunks,
                              DecoderNative* tables, NativePlaylistsManager* playlists);
    ~QoroNativeSubDecoderADPCM() override;

    int32_t Seek(int) override { return 0; }
    int32_t Seek(int frame, int slot) override { return SeekSlot(frame, slot, false); }
    void Reset() override;
    void GetState(NativeSubDecoderState& snapshot) override;
    void SetState(NativeSubDecoderState& snapshot) override;
    using QoroNativeSubDecoder::SetState;

    int32_t GetSamplesPerBlock() const { return m_samplesPerBlock; }

protected:
    int32_t GetBytePositionFromSampleOffset(int frame) override;
    int32_t GetDecodingBuffer() override;
    void ReleaseDecodingBuffer(int id) override;
    void SetDecodingBufferToSegmentPosition(int slot) override { Refill(slot, false); }
    /// The refill without decoding.
    virtual void EmulateSetDecodingBufferToSegmentPosition(int slot) { Refill(slot, true); }
    int32_t ReadFrames(int slot, unsigned char* out, int maxFrames, bool emulate) override;
    int32_t SeekSlot(int frame, int slot, bool emulate) override;
    bool UsesDecodingBuffers() const override { return true; }

    /// Decodes `count` bytes of one block into `out` (room for a whole block); frames written.
    virtual int32_t DecodeBlock(const unsigned char* block, int count, int16_t* out) = 0;
    /// Frames in a block of `count` bytes, without decoding.
    virtual int32_t FramesInBlock(int count) const = 0;
    /// Allocates the buffers once the subclass has checked the format and set the samples per block.
    void AllocateBuffers();

    int32_t m_samplesPerBlock = 0;

private:
    /// Decodes (or, emulating, counts) the block at the slot's byte position into its buffer.
    int32_t LoadBlock(int slot, bool emulate);
    /// The slot's buffer refilled at its frame position; the frame position stays.
    void Refill(int slot, bool emulate);
    /// The slot's buffer, taking a free one when it has none; −1 when all are taken.
    int32_t SlotBuffer(int slot);

    int16_t* m_decodedBlocks[3] = {nullptr, nullptr, nullptr};
    int32_t m_decodedFrames[3] = {0, 0, 0};
    int32_t m_consumedFrames[3] = {0, 0, 0};
    int32_t m_inUse[3] = {0, 0, 0};
    unsigned char* m_blockBuffer = nullptr;
};

} // namespace qoro
