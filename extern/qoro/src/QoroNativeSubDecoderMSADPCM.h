#pragma once

#include "extern/qoro/src/QoroNativeSubDecoderADPCM.h"

namespace qoro
{

/// The snapshot of a Microsoft ADPCM sub-decoder.
class NativeSubDecoderMSADPCMState : public NativeSubDecoderADPCMState
{
public:
    using NativeSubDecoderADPCMState::NativeSubDecoderADPCMState;
};

/// Native music segments of Microsoft ADPCM (format tag 2), mono or stereo, with the coefficient
/// pairs and samples per block of the file's "Msae" chunk.
class QoroNativeSubDecoderMSADPCM : public QoroNativeSubDecoderADPCM
{
public:
    /// Refuses (zero track parameters) other than 1–2 channels, a block align below 7 bytes per
    /// channel, a missing "Msae" chunk and samples per block of 0 or more than a block holds.
    QoroNativeSubDecoderMSADPCM(StreamCursorInterface* stream, const NativeChunks* chunks,
                                DecoderNative* tables, NativePlaylistsManager* playlists,
                                const FmtExtendedInfos* extended);

protected:
    /// A block whose coefficient index lies beyond the "Msae" pairs decodes as silence (logged once).
    int32_t DecodeBlock(const unsigned char* block, int count, int16_t* out) override;
    /// (bytes − 7 × channels) × 2 ÷ channels + 2.
    int32_t FramesInBlock(int count) const override;

private:
    const FmtExtendedInfos* m_extended;
    bool m_reportedCoefficient = false;
};

} // namespace qoro
