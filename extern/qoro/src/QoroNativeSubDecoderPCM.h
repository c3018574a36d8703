#pragma once

#include "extern/qoro/src/QoroNativeSubDecoder.h"

namespace qoro
{

/// The snapshot of a PCM sub-decoder: nothing besides the common state.
class NativeSubDecoderPCMState : public NativeSubDecoderState
{
public:
    using NativeSubDecoderState::NativeSubDecoderState;
};

/// Native music segments of 16-bit PCM (format tag 1), read straight from the stream into the
/// output, one read per stretch up to a play boundary.
class QoroNativeSubDecoderPCM : public QoroNativeSubDecoder
{
public:
    /// Refuses (zero track parameters) a block align other than 2 bytes per channel.
    QoroNativeSubDecoderPCM(StreamCursorInterface* stream, const NativeChunks* chunks, DecoderNative* tables,
                            NativePlaylistsManager* playlists);

    int32_t Seek(int) override { return 0; }
    int32_t Seek(int frame, int slot) override { return SeekSlot(frame, slot, false); }

protected:
    int32_t GetBytePositionFromSampleOffset(int frame) override;
    int32_t ReadFrames(int slot, unsigned char* out, int maxFrames, bool emulate) override;
    int32_t SeekSlot(int frame, int slot, bool emulate) override;
};

} // namespace qoro
