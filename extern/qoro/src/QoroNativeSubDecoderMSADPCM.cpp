/*
 * Decodes blocks of Microsoft ADPCM into interleaved 16-bit samples. The constructor checks the
 * track parameters and the extended format data and allocates buffers only once they all pass,
 * which lets DecodeBlock index two channel states without checking the channel count again.
 * FramesInBlock turns bytes into frames for both the check and the decoder, so the two agree on
 * how much output a block gives.
 */
#include "extern/qoro/src/QoroNativeSubDecoderMSADPCM.h"

#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMSWavSubDecoderMSADPCM.h"

#include <cstring>

namespace qoro
{

QoroNativeSubDecoderMSADPCM::QoroNativeSubDecoderMSADPCM(StreamCursorInterface* stream,
                                                         const NativeChunks* chunks, DecoderNative* tables,
                                                         NativePlaylistsManager* playlists,
                                                         const FmtExtendedInfos* extended)
    : QoroNativeSubDecoderADPCM(stream, chunks, tables, playlists), m_extended(extended)
{
    if (!IsUsable())
        return;
    if (m_channels != 1 && m_channels != 2)
        Refuse("Microsoft ADPCM with other than 1 or 2 channels");
    else if (m_blockAlign < 7 * m_channels)
        Refuse("Microsoft ADPCM block align below 7 bytes per channel");
    else if (!m_extended)
        Refuse("Microsoft ADPCM without its \"Msae\" chunk");
    else if (m_extended->samplesPerBlock == 0 || m_extended->samplesPerBlock > FramesInBlock(m_blockAlign))
        Refuse("Microsoft ADPCM samples per block");
    // A refusal leaves zero track parameters, so the remainder by the channel count below must not
    // be reached.
    if (!IsUsable())
        return;
    if ((m_blockAlign - 7 * m_channels) * 2 % m_channels != 0)
        QORO_PRINT(3, "Block size of adpcm is not compatible with %d channels, may cause seek issues\n",
                   m_channels);
    m_samplesPerBlock = m_extended->samplesPerBlock;
    AllocateBuffers();
}

int32_t QoroNativeSubDecoderMSADPCM::FramesInBlock(int count) const
{
    if (count < 7 * m_channels)
        return 0;
    // Two frames come straight from the header and each 4-bit code adds one sample: 1024 stereo
    // bytes give (1024 - 14) * 2 / 2 + 2 = 1012 frames.
    return (count - 7 * m_channels) * 2 / m_channels + 2;
}

int32_t QoroNativeSubDecoderMSADPCM::DecodeBlock(const unsigned char* block, int count, int16_t* out)
{
    const int channels = m_channels;
    const int frames = FramesInBlock(count);
    if (frames == 0)
        return 0;
    // Header fields are grouped by kind, not by channel: in stereo the indexes lie at 0 and 1, the
    // deltas at 2 and 4, sample1 at 6 and 8, sample2 at 10 and 12.
    MsAdpcmState states[2];
    for (int c = 0; c < channels; ++c)
    {
        states[c].coefIndex = block[c];
        states[c].delta = static_cast<uint16_t>(block[channels + 2 * c] | (block[channels + 2 * c + 1] << 8));
        states[c].sample1 =
            static_cast<int16_t>(block[3 * channels + 2 * c] | (block[3 * channels + 2 * c + 1] << 8));
        states[c].sample2 =
            static_cast<int16_t>(block[5 * channels + 2 * c] | (block[5 * channels + 2 * c + 1] << 8));
        if (states[c].coefIndex >= m_extended->coefficientCount)
        {
            if (!m_reportedCoefficient)
                QORO_PRINT(2, "Native music block with coefficient index %d beyond the %d pairs: silenced\n",
                           states[c].coefIndex, m_extended->coefficientCount);
            m_reportedCoefficient = true;
            // One bad index silences both channels but the full frame count is still returned, so
            // the block keeps its length in time.
            std::memset(out, 0, static_cast<std::size_t>(frames) * channels * 2);
            return frames;
        }
    }
    // sample2 is the older of the two, so it is written first.
    int sample = 0;
    for (int c = 0; c < channels; ++c)
        out[sample++] = states[c].sample2;
    for (int c = 0; c < channels; ++c)
        out[sample++] = states[c].sample1;
    for (int i = 7 * channels; i < count; ++i)
    {
        const int codes[2] = {block[i] >> 4, block[i] & 15};
        for (int k = 0; k < 2; ++k)
        {
            // The high nibble comes first: in stereo it belongs to channel 0 and the low one to
            // channel 1, in mono both are successive samples of channel 0.
            const int c = channels == 2 ? k : 0;
            out[sample++] = QoroMSWavSubDecoderMSADPCM::DecodeSample(
                states[c], codes[k], m_extended->coefficients[states[c].coefIndex]);
        }
    }
    return frames;
}

} // namespace qoro
