/*
 * Decodes Microsoft ADPCM blocks to 16-bit interleaved samples. The constructor reads the
 * coefficient pairs from the fmt extension, then moves the stream to the first data chunk, where
 * block reading starts. Each DecodeBlock call takes one block from ReadBlock, seeds new channel
 * states from the block's header and runs the remaining codes through DecodeSample, so no
 * predictor state carries over between blocks.
 */
#include "extern/qoro/src/QoroMSWavSubDecoderMSADPCM.h"

#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/StreamInterface.h"

#include <algorithm>

namespace qoro
{

const int32_t adaptive[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

QoroMSWavSubDecoderMSADPCM::QoroMSWavSubDecoderMSADPCM(StreamCursorInterface* streamCursor, WaveChunk* header)
    : QoroMSWavSubDecoderADPCMBase(streamCursor, header)
{
    if (!streamCursor)
        return;
    // The extension follows the fmt chunk's first 16 bytes, wherever that chunk lies; only the room
    // for 256 coefficient pairs is read.
    if (header->fmtSize > 16)
    {
        unsigned char extension[6 + 4 * kMaxCoefficients] = {};
        const uint32_t want = std::min<uint32_t>(header->fmtSize - 16, sizeof(extension));
        streamCursor->Seek(static_cast<int>(header->fmtOffset + 16), 0);
        const int32_t got = streamCursor->Read(extension, static_cast<int>(want));
        const int count = got > 0 ? got : 0;
        auto at = [&](int i) { return static_cast<int16_t>(extension[i] | (extension[i + 1] << 8)); };
        if (count >= 2)
            extraSize = static_cast<uint16_t>(at(0));
        if (count >= 4)
            samplesPerBlock = at(2);
        if (count >= 6)
            numCoef = static_cast<uint16_t>(at(4));
        // Only pairs read in full are stored. With 14 bytes read, pairs 0 and 1 are filled and the
        // rest stay zero.
        for (int i = 0; i < kMaxCoefficients && 6 + 4 * i + 4 <= count; ++i)
        {
            coefficients[i][0] = at(6 + 4 * i);
            coefficients[i][1] = at(8 + 4 * i);
        }
    }
    // Comes after the extension read, whose seek took the stream away from the data.
    GoToNextDataChunk();
    m_dataStart = streamCursor->Tell();
    SetTrackParams();
    if (!AllocateBuffers())
    {
        m_trackParams = TrackParams();
        return;
    }
    const int channels = header->channels;
    if (channels != 1 && channels != 2)
    {
        QORO_PRINT(3, "%s\n", "Only mono and stereo files are presently supported for MS-ADPCM format");
        m_trackParams = TrackParams();
        return;
    }
    if (((header->blockAlign - 7 * channels) * 2) % channels != 0)
        QORO_PRINT(3, "Block size of adpcm is not compatible with %d channels, may cause seek issues\n",
                   channels);
}

int16_t QoroMSWavSubDecoderMSADPCM::DecodeSample(MsAdpcmState& state, int code, const int16_t* pair)
{
    const int32_t predictor = (state.sample1 * pair[0] + state.sample2 * pair[1]) >> 8;
    // Codes 8..15 mean -8..-1, so code 15 lowers the prediction by one step.
    const int signedCode = code >= 8 ? code - 16 : code;
    int32_t sample = predictor + signedCode * static_cast<int32_t>(state.delta);
    sample = std::max(-32768, std::min(32767, sample));
    // The floor of 16 keeps the step from shrinking to nothing: code 0 at step 16 gives 230 * 16
    // >> 8 = 14, raised back to 16.
    const int32_t delta = (adaptive[code & 15] * static_cast<int32_t>(state.delta)) >> 8;
    state.delta = static_cast<uint16_t>(std::max(16, delta));
    state.sample2 = state.sample1;
    state.sample1 = static_cast<int16_t>(sample);
    return static_cast<int16_t>(sample);
}

int32_t QoroMSWavSubDecoderMSADPCM::DecodeBlock(int16_t* out)
{
    const int channels = m_trackParams.numChannels;
    const int32_t count = ReadBlock();
    if (count <= 0 || (channels != 1 && channels != 2))
        return 0;
    m_bytesConsumed += static_cast<uint32_t>(count);
    // A block shorter than its own header holds no frames.
    if (count < 7 * channels)
        return 0;
    MsAdpcmState states[2] = {};
    auto le16 = [&](int i) { return static_cast<int16_t>(m_block[i] | (m_block[i + 1] << 8)); };
    for (int c = 0; c < channels; ++c)
    {
        // A one-byte index cannot leave the table of 256 pairs.
        states[c].coefIndex = m_block[c];
        states[c].delta = static_cast<uint16_t>(le16(channels + 2 * c));
        states[c].sample1 = le16(3 * channels + 2 * c);
        states[c].sample2 = le16(5 * channels + 2 * c);
        // sample2 is the older of the two header samples, so it is output first.
        out[c] = states[c].sample2;
        out[channels + c] = states[c].sample1;
    }
    int sample = 2 * channels;
    for (int i = 7 * channels; i < count; ++i)
    {
        // The high nibble comes first; in stereo it belongs to channel 0 and the low one to
        // channel 1.
        const int codes[2] = {m_block[i] >> 4, m_block[i] & 15};
        for (int k = 0; k < 2; ++k)
        {
            const int c = channels == 2 ? k : 0;
            out[sample++] = DecodeSample(states[c], codes[k], coefficients[states[c].coefIndex]);
        }
    }
    // The 2 counts the header's samples: a 1024-byte stereo block gives (1024 - 14) * 2 / 2 + 2 =
    // 1012 frames.
    return CutToTrack((static_cast<int64_t>(count) - 7 * channels) * 2 / channels + 2);
}

} // namespace qoro
