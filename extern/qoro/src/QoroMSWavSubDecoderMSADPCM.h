#pragma once

#include "extern/qoro/src/QoroMSWavSubDecoderIMAADPCM.h"

namespace qoro
{

/// The Microsoft ADPCM adaptation table.
extern const int32_t adaptive[16];

/// Microsoft ADPCM state of one channel within one block.
struct MsAdpcmState
{
    uint8_t coefIndex;
    uint16_t delta;
    int16_t sample1;
    int16_t sample2;
};

/// Microsoft ADPCM (format tag 2), mono or stereo.
class QoroMSWavSubDecoderMSADPCM : public QoroMSWavSubDecoderADPCMBase
{
public:
    static constexpr int kMaxCoefficients = 256;

    QoroMSWavSubDecoderMSADPCM(StreamCursorInterface* streamCursor, WaveChunk* header);

    int32_t DecodeBlock(int16_t* out) override;
    int32_t FramesPerBlock() const override { return samplesPerBlock; }
    /// One sample from a 4-bit code; updates `state`.
    static int16_t DecodeSample(MsAdpcmState& state, int code, const int16_t* pair);

    uint16_t extraSize = 0;
    int16_t samplesPerBlock = 0;
    uint16_t numCoef = 0;
    /// Pairs (first, second); pairs the file does not give are zero.
    int16_t coefficients[kMaxCoefficients][2] = {};
};

} // namespace qoro
