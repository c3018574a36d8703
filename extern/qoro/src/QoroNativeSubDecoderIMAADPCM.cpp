/*
 * Decodes IMA ADPCM blocks into interleaved 16-bit samples. Construction checks the block align,
 * derives the samples per block and then allocates the buffers. Each block opens with a predictor
 * and a step index per channel, so DecodeBlock needs nothing from the block before and reading can
 * start at any block.
 */
#include "extern/qoro/src/QoroNativeSubDecoderIMAADPCM.h"

#include "extern/qoro/src/QoroLog.h"

#include <algorithm>

namespace qoro
{

QoroNativeSubDecoderIMAADPCM::QoroNativeSubDecoderIMAADPCM(StreamCursorInterface* stream,
                                                           const NativeChunks* chunks, DecoderNative* tables,
                                                           NativePlaylistsManager* playlists)
    : QoroNativeSubDecoderADPCM(stream, chunks, tables, playlists)
{
    if (!IsUsable())
        return;
    if (m_blockAlign < 4 * m_channels)
    {
        Refuse("IMA ADPCM block align below 4 bytes per channel");
        return;
    }
    if ((m_blockAlign - 4 * m_channels) * 2 % m_channels != 0)
        QORO_PRINT(3, "Block size of adpcm is not compatible with %d channels, may cause seek issues\n",
                   m_channels);
    // One sample from the header plus two per data byte, shared among the channels: 72 bytes in
    // stereo give 128 / 2 + 1 = 65.
    m_samplesPerBlock = (m_blockAlign - 4 * m_channels) * 2 / m_channels + 1;
    AllocateBuffers();
}

int32_t QoroNativeSubDecoderIMAADPCM::FramesInBlock(int count) const
{
    const int header = 4 * m_channels;
    if (count < header)
        return 0;
    // A partial group counts as whole: 22 bytes in mono leave 18 after the header, hence 5 groups
    // and 41 frames.
    return 1 + 8 * ((count - header + header - 1) / header);
}

int32_t QoroNativeSubDecoderIMAADPCM::DecodeBlock(const unsigned char* block, int count, int16_t* out)
{
    const int channels = m_channels;
    const int header = 4 * channels;
    if (count < header)
        return 0;
    for (int c = 0; c < channels; ++c)
    {
        const unsigned char* h = block + 4 * c;
        m_states[c].predictor = static_cast<int16_t>(h[0] | (h[1] << 8));
        // The IMA step table has 89 entries, so a larger index is capped at the last one.
        m_states[c].stepIndex = static_cast<int8_t>(std::min<int>(h[2], 88));
        out[c] = m_states[c].predictor;
    }
    const int frames = FramesInBlock(count);
    const int groups = (frames - 1) / 8;
    for (int g = 0; g < groups; ++g)
    {
        for (int c = 0; c < channels; ++c)
        {
            AdpcmState& state = m_states[c];
            for (int k = 0; k < 8; ++k)
            {
                // A short last group: samples whose byte is missing hold the last value.
                const int byteIndex = header + g * header + 4 * c + k / 2;
                int16_t sample = state.predictor;
                if (byteIndex < count)
                {
                    // The low four bits come first. In stereo, g = 1, c = 1, k = 3 takes the high
                    // half of byte 21 and fills out[25].
                    sample = state.DecodeNibble((block[byteIndex] >> (4 * (k & 1))) & 15);
                }
                out[(1 + g * 8 + k) * channels + c] = sample;
            }
        }
    }
    return frames;
}

} // namespace qoro
