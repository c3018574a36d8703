/*
 * Decodes IMA ADPCM WAV data to interleaved 16-bit samples, one block at a time. Decode drains
 * m_decoded and calls DecodeBlock for more, which reads raw bytes through ReadBlock and expands
 * each nibble with its channel's AdpcmState. m_bytesConsumed counts input, m_framesDone counts
 * output, and m_blockPosition and m_blockLength mark what is left of the current block, so Seek
 * has to reset all four together. The constructor must find the data chunk and allocate the
 * buffers before any of this works.
 */
#include "extern/qoro/src/QoroMSWavSubDecoderIMAADPCM.h"

#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"

#include <algorithm>
#include <cstring>

namespace qoro
{

// Adds a signed fraction of the current step to the last sample and adapts the step. From
// predictor 0 and stepIndex 0 (step 7), nibble 7 gives 0 + 7 + 3 + 1 = 11, and the index moves to
// 8.
int16_t AdpcmState::DecodeNibble(int nibble)
{
    const int step = AdpcmDecoder::cAdpcmStepSizeTable[stepIndex];
    int diff = step >> 3;
    if (nibble & 4)
        diff += step;
    if (nibble & 2)
        diff += step >> 1;
    if (nibble & 1)
        diff += step >> 2;
    // The sum is made in int and clamped before narrowing, so a loud passage saturates instead of
    // wrapping round.
    const int value = predictor + ((nibble & 8) ? -diff : diff);
    predictor = static_cast<int16_t>(std::max(-32768, std::min(32767, value)));
    // The limits match the 89 entries of the step table, which the next call indexes without a
    // check.
    stepIndex =
        static_cast<int8_t>(std::max(0, std::min(88, stepIndex + AdpcmDecoder::cAdpcmIndexTable[nibble])));
    return predictor;
}

const int16_t AdpcmDecoder::cAdpcmStepSizeTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t AdpcmDecoder::cAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

QoroMSWavSubDecoderADPCMBase::QoroMSWavSubDecoderADPCMBase(StreamCursorInterface* streamCursor,
                                                           WaveChunk* header)
    : QoroMSWavSubDecoder(streamCursor, header)
{
}

QoroMSWavSubDecoderADPCMBase::~QoroMSWavSubDecoderADPCMBase()
{
    QoroFree(m_decoded);
    QoroFree(m_block);
}

bool QoroMSWavSubDecoderADPCMBase::AllocateBuffers()
{
    const unsigned blockAlign = m_header->blockAlign;
    // Each input byte holds two nibbles, and each nibble becomes a 2-byte sample, hence 4 output
    // bytes per input byte. A channel's 4 header bytes yield just one sample, so this is slightly
    // more than a block needs.
    m_decoded = static_cast<int16_t*>(QoroAlloc(blockAlign * 4u, QORO_MEM_DEFAULT));
    m_block = static_cast<uint8_t*>(QoroAlloc(blockAlign, QORO_MEM_DEFAULT));
    if (m_decoded && m_block)
        return true;
    // One buffer without the other is useless. Nulling both makes the checks in Decode and
    // ReadBlock refuse to work.
    QoroFree(m_decoded);
    QoroFree(m_block);
    m_decoded = nullptr;
    m_block = nullptr;
    return false;
}

void QoroMSWavSubDecoderADPCMBase::SetTrackParams()
{
    m_trackParams.numChannels = m_header->channels;
    m_trackParams.samplingRate = static_cast<int32_t>(m_header->sampleRate);
    m_trackParams.bitsPerSample = 16;
    // The fact count is a uint32 from the file; the frame count is an int32.
    m_trackParams.numSamples = static_cast<int32_t>(std::min<uint32_t>(m_header->factSampleCount, INT32_MAX));
}

// Returns the bytes read, at most one block, and leaves m_bytesConsumed for DecodeBlock to
// advance. With a 2500-byte chunk, blocks of 1024 and 2048 consumed, it asks for the remaining
// 452.
int32_t QoroMSWavSubDecoderADPCMBase::ReadBlock()
{
    const uint64_t size = CurrentDataSize();
    if (!m_streamCursor || !m_block || m_bytesConsumed >= size)
        return 0;
    const uint64_t want = std::min<uint64_t>(size - m_bytesConsumed, m_header->blockAlign);
    const int32_t count = m_streamCursor->Read(m_block, static_cast<int>(want));
    return count > 0 ? count : 0;
}

// Limits a block to the frames the track still owes: with 1500 in the track and 1017 done, a block
// of 1017 is cut to 483.
int32_t QoroMSWavSubDecoderADPCMBase::CutToTrack(int64_t frames) const
{
    const int64_t left = static_cast<int64_t>(static_cast<uint32_t>(m_trackParams.numSamples)) - m_framesDone;
    return static_cast<int32_t>(std::max<int64_t>(0, std::min(frames, left)));
}

// Fills whole frames only and returns bytes: for stereo, a size of 10 gives at most 2 frames, or 8
// bytes.
int32_t QoroMSWavSubDecoderADPCMBase::Decode(void* dst, int size)
{
    const int channels = m_trackParams.numChannels;
    if (!dst || channels <= 0 || !m_decoded)
        return 0;
    const int wanted = size / (channels * 2);
    if (wanted <= 0)
        return 0;
    const uint32_t numSamples = static_cast<uint32_t>(m_trackParams.numSamples);
    int16_t* out = static_cast<int16_t*>(dst);
    int done = 0;
    while (done < wanted)
    {
        if (m_blockPosition >= m_blockLength && m_framesDone < numSamples &&
            m_bytesConsumed < CurrentDataSize())
        {
            m_blockLength = DecodeBlock(m_decoded);
            m_blockPosition = 0;
            // A stream shorter than its chunk claims ends the data here.
            if (m_blockLength <= 0)
                m_bytesConsumed = CurrentDataSize();
        }
        // Becomes 0 when no block could be decoded; the pass then copies nothing and goes on to
        // the end-of-track tests.
        const int n = std::max(0, std::min(m_blockLength - m_blockPosition, wanted - done));
        std::memcpy(out + static_cast<size_t>(done) * channels,
                    m_decoded + static_cast<size_t>(m_blockPosition) * channels,
                    static_cast<size_t>(n) * channels * sizeof(int16_t));
        m_framesDone += static_cast<uint32_t>(n);
        m_blockPosition += n;
        done += n;
        NoteDelivery(n);
        if (m_framesDone < numSamples)
        {
            if (m_bytesConsumed < CurrentDataSize() || m_blockPosition < m_blockLength)
                continue;
            QORO_PRINT(4, "Reached end of file but still waiting for samples, missing : %d\n",
                       static_cast<int>(numSamples - m_framesDone));
        }
        // Reached when the track is complete or its data ran out. RestartLoop refuses if the pass
        // delivered nothing, which keeps an empty looping track from spinning here.
        if (done >= wanted || !RestartLoop())
            break;
    }
    return done * channels * 2;
}

// Decodes the whole block that holds the frame, then skips into it. With 1017 frames and 1024
// bytes per block, frame 2500 lies in block 2 at byte 2048, position 466.
int32_t QoroMSWavSubDecoderADPCMBase::Seek(unsigned int frame)
{
    const uint32_t numSamples = static_cast<uint32_t>(m_trackParams.numSamples);
    if (frame > numSamples)
    {
        QORO_PRINT(4, "%s\n", "Decoder seek failed : position is outside stream");
        return -1;
    }
    const int32_t perBlock = FramesPerBlock();
    // The end of the track is not a place to seek to. This also makes Seek(0) fail on an empty
    // track, so it cannot loop.
    if (frame == numSamples || perBlock <= 0 || !m_streamCursor)
        return -1;
    NoteSeek(frame);
    const uint64_t block = frame / static_cast<uint32_t>(perBlock);
    const uint64_t offset = block * m_header->blockAlign;
    m_blockPosition = static_cast<int32_t>(frame - block * perBlock);
    // Set to the block's first frame before decoding, because DecodeBlock cuts the block by the
    // frames left from here. The position inside the block is added afterwards.
    m_framesDone = static_cast<uint32_t>(block * perBlock);
    m_blockLength = 0;
    const int64_t target = m_dataStart + static_cast<int64_t>(offset);
    // The stream takes an int offset. A target past that range is handled like the end of the
    // data, and the seek still returns 0.
    if (offset < CurrentDataSize() && target <= 0x7FFFFFFF)
    {
        m_bytesConsumed = offset;
        m_streamCursor->Seek(static_cast<int>(target), 0);
        m_blockLength = DecodeBlock(m_decoded);
    }
    else
    {
        m_bytesConsumed = CurrentDataSize();
    }
    // A block that holds fewer frames than the format promises ends where its frames end.
    m_blockPosition = std::min(m_blockPosition, m_blockLength);
    m_framesDone += static_cast<uint32_t>(m_blockPosition);
    return 0;
}

// Not a plain query: for a looping decoder at its end it restarts the track, which moves the
// stream and decodes a block.
bool QoroMSWavSubDecoderADPCMBase::HasData()
{
    if (!m_streamCursor)
        return false;
    const uint32_t numSamples = static_cast<uint32_t>(m_trackParams.numSamples);
    const bool blockLeft = m_blockPosition < m_blockLength;
    if (m_loop && (m_framesDone >= numSamples || (m_bytesConsumed >= CurrentDataSize() && !blockLeft)))
        RestartLoop();
    return m_framesDone < numSamples &&
           (m_bytesConsumed < CurrentDataSize() || m_blockPosition < m_blockLength);
}

QoroMSWavSubDecoderIMAADPCM::QoroMSWavSubDecoderIMAADPCM(StreamCursorInterface* streamCursor,
                                                         WaveChunk* header)
    : QoroMSWavSubDecoderADPCMBase(streamCursor, header)
{
    GoToNextDataChunk();
    // Read after GoToNextDataChunk has positioned the stream; Seek measures every block from this
    // offset.
    m_dataStart = streamCursor ? streamCursor->Tell() : 0;
    const int channels = header->channels;
    if (!AllocateBuffers() || channels == 0)
        return;
    // Counts the nibbles after the headers: a 1024-byte stereo block has (1024 - 8) * 2 = 2032, or
    // 1016 per channel. The sample in the header makes that 1017 frames.
    const int payload = (header->blockAlign - 4 * channels) * 2;
    if (payload % channels != 0)
        QORO_PRINT(3, "Block size of adpcm is not compatible with %d channels, may cause seek issues\n",
                   channels);
    m_samplesPerBlock = payload / channels + 1;
    if (channels > 8)
        return;
    SetTrackParams();
}

// Expands one block into out and returns its frames, or 0 when nothing usable was read, which
// Decode takes as the end of the data.
int32_t QoroMSWavSubDecoderIMAADPCM::DecodeBlock(int16_t* out)
{
    const int channels = m_trackParams.numChannels;
    const int32_t count = ReadBlock();
    if (count <= 0 || channels <= 0 || channels > 8)
        return 0;
    const int headerBytes = 4 * channels;
    if (count < headerBytes)
    {
        // The fragment is counted as consumed although it gives no frames, so it is not asked for
        // again.
        m_bytesConsumed += static_cast<uint32_t>(count);
        return 0;
    }
    for (int c = 0; c < channels; ++c)
    {
        const uint8_t* h = m_block + 4 * c;
        AdpcmState& state = m_channelStates[c];
        // The predictor is stored low byte first and doubles as the block's first output sample.
        state.predictor = static_cast<int16_t>(h[0] | (h[1] << 8));
        // A corrupt header could name a step past the table.
        state.stepIndex = static_cast<int8_t>(std::min<int>(h[2], 88));
        state.reserved = h[3];
        out[c] = state.predictor;
    }
    // Only whole groups (4 bytes per channel) are decoded: a short last block never reads past the
    // bytes read nor writes past the block's frames.
    const int groupBytes = 4 * channels;
    // A stereo block cut to 452 bytes has (452 - 8) / 8 = 55 whole groups, so 441 frames; the last
    // 4 bytes are ignored.
    const int groups = (count - headerBytes) / groupBytes;
    for (int g = 0; g < groups; ++g)
    {
        for (int c = 0; c < channels; ++c)
        {
            const uint8_t* p = m_block + headerBytes + g * groupBytes + 4 * c;
            // The top byte is made unsigned before the shift, since a value of 128 or more would
            // not fit a signed int.
            const uint32_t word = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
            AdpcmState& state = m_channelStates[c];
            for (int k = 0; k < 8; ++k)
            {
                // Nibbles come low first, and frame 0 is the header sample. In stereo, group 1,
                // nibble 2, channel 1 lands at (1 + 8 + 2) * 2 + 1 = 23.
                out[(1 + 8 * g + k) * channels + c] = state.DecodeNibble((word >> (4 * k)) & 0xF);
            }
        }
    }
    m_bytesConsumed += static_cast<uint32_t>(count);
    return CutToTrack(1 + 8 * static_cast<int64_t>(groups));
}

} // namespace qoro
