#pragma once

#include "extern/qoro/src/DecoderInterface.h"

#include <mpc/reader.h>

#include <cstdint>

struct mpc_demux_t;

namespace qoro
{

/// The Musepack decoder's factory parameter.
struct DecoderMPC8Params
{
    /// Reported as the cursors' sampling rate when positive (the samples are not resampled).
    int32_t samplingRate;
};

/// Float samples to 16-bit: × 32,768, truncated toward zero, clamped to −32,768 … 32,767; NaN gives 0.
void ConvertFloatToShort(int16_t* dst, const float* src, int count);

/// A cursor of the Musepack decoder: decodes one library frame at a time into its own buffer and
/// converts from there; frames left over at the end of a call serve the next call.
class DecoderMPC8Cursor : public DecoderCursorInterface
{
public:
    /// Library frame buffer length in floats.
    static constexpr int kSampleBufferLength = 4608;

    /// Opens the library's demultiplexer over `streamCursor`; a stream it refuses leaves zero track
    /// parameters, without a message.
    DecoderMPC8Cursor(class DecoderMPC8* decoder, StreamCursorInterface* streamCursor);
    ~DecoderMPC8Cursor() override;

    /// Whole frames only. A looping cursor rewinds inside the call and keeps filling it; the call
    /// ends early when the library yields no frames or an error before the track's end.
    int32_t Decode(void* dst, int size) override;
    /// Only frame 0 can be reached; any other frame returns −1.
    int32_t Seek(unsigned int frame) override;
    bool HasData() override;

private:
    /// At the track's end: rewinds a looping cursor (false) or says the call must stop (true).
    bool AtTrackEndStops();
    /// Frames to convert now: what is wanted and available, cut at the declared end of the track.
    int TakeCount(int remaining, int available) const;

    uint32_t m_position = 0;
    int32_t m_frameLength = 0;
    int32_t m_frameUsed = 0;
    mpc_demux_t* m_demux = nullptr;
    mpc_reader m_reader;
    float* m_samples = nullptr;
};

/// The Musepack (SV8) decoder (type 3).
class DecoderMPC8 : public DecoderInterface
{
public:
    explicit DecoderMPC8(int32_t sampleRateOverride) : m_sampleRateOverride(sampleRateOverride) {}

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* streamCursor) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int32_t GetType() override { return 3; }
    void* GetParam() override { return nullptr; }

    /// The parameter's sampling rate, −1 when the factory had none.
    int32_t m_sampleRateOverride;
};

/// Builds a Musepack decoder; `params` is a `DecoderMPC8Params` or null.
DecoderInterface* DecoderMPC8Factory(void* params);

} // namespace qoro
