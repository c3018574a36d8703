#pragma once

#include "extern/qoro/src/QoroMSWavSubDecoderIMAADPCM.h"
#include "extern/qoro/src/QoroNativeSubDecoderADPCM.h"

namespace qoro
{

/// The snapshot of an IMA ADPCM sub-decoder.
class NativeSubDecoderIMAADPCMState : public NativeSubDecoderADPCMState
{
public:
    using NativeSubDecoderADPCMState::NativeSubDecoderADPCMState;
};

/// Native music segments of IMA ADPCM (format tag 17), decoded as published for WAVE files.
class QoroNativeSubDecoderIMAADPCM : public QoroNativeSubDecoderADPCM
{
public:
    /// Refuses (zero track parameters) a block align below 4 bytes per channel.
    QoroNativeSubDecoderIMAADPCM(StreamCursorInterface* stream, const NativeChunks* chunks,
                                 DecoderNative* tables, NativePlaylistsManager* playlists);

protected:
    int32_t DecodeBlock(const unsigned char* block, int count, int16_t* out) override;
    /// 1 + 8 × the groups of 4 × channels bytes after the header, a partial group counting as one.
    int32_t FramesInBlock(int count) const override;

private:
    AdpcmState m_states[8];
};

} // namespace qoro
