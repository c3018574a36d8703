#include "extern/qoro/src/QoroMSWavSubDecoderPCM.h"

#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/StreamInterface.h"

#include <algorithm>

namespace qoro
{

QoroMSWavSubDecoderPCM::QoroMSWavSubDecoderPCM(StreamCursorInterface* streamCursor, WaveChunk* header)
    : QoroMSWavSubDecoder(streamCursor, header)
{
    const uint32_t frameBytes = header->channels * (header->bitsPerSample / 8u);
    m_trackParams.numChannels = header->channels;
    m_trackParams.samplingRate = static_cast<int32_t>(header->sampleRate);
    m_trackParams.bitsPerSample = header->bitsPerSample;
    m_trackParams.numSamples =
        frameBytes ? static_cast<int32_t>(std::min<uint32_t>(GetDataSize() / frameBytes, INT32_MAX)) : 0;
    GoToNextDataChunk();
}

uint32_t QoroMSWavSubDecoderPCM::GetDataSize() const
{
    uint64_t total = 0;
    for (const DataNode* node = m_header ? m_header->dataNodes : nullptr; node; node = node->next)
        total += node->chunkSize;
    // Many chunks could add up past 32 bits: the sum stops at the largest count rather than wrap.
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

int32_t QoroMSWavSubDecoderPCM::Decode(void* dst, int size)
{
    if (!m_streamCursor || !dst || size <= 0 || !m_header || m_header->blockAlign == 0)
        return 0;
    const uint32_t frameBytes = m_header->channels * (m_header->bitsPerSample / 8u);
    const uint32_t numSamples = static_cast<uint32_t>(m_trackParams.numSamples);
    if (frameBytes == 0)
        return 0;
    // Only whole frames are delivered: the bytes of a frame that a chunk or the file cuts short
    // would shift every later sample into the wrong channel.
    auto wholeFrames = [this, frameBytes]() { return CurrentDataSize() - CurrentDataSize() % frameBytes; };
    if (m_chunkBytesRead >= wholeFrames())
        GoToNextDataChunk();
    size -= size % m_header->blockAlign;
    unsigned char* out = static_cast<unsigned char*>(dst);
    int delivered = 0;
    while (delivered < size)
    {
        if (m_position >= numSamples)
        {
            if (!RestartLoop())
                break;
            continue;
        }
        while (m_currentNode && m_chunkBytesRead >= wholeFrames())
            GoToNextDataChunk();
        if (!m_currentNode)
        {
            // Every chunk is used up: the track ends here even when rounding left frames uncounted.
            m_position = numSamples;
            continue;
        }
        const uint32_t want =
            std::min<uint32_t>(static_cast<uint32_t>(size - delivered), wholeFrames() - m_chunkBytesRead);
        int32_t count = m_streamCursor->Read(out + delivered, static_cast<int>(want));
        if (count < 0)
            count = 0;
        const int32_t part = count % static_cast<int32_t>(frameBytes);
        if (part != 0)
        {
            // A frame read in part is left in the stream for the next read.
            m_streamCursor->Seek(-part, 1);
            count -= part;
        }
        NoteDelivery(count);
        if (count == 0)
        {
            // The stream holds less than its chunk claims: the track ends here.
            m_position = numSamples;
            continue;
        }
        m_chunkBytesRead += static_cast<uint32_t>(count);
        delivered += count;
        m_position += static_cast<uint32_t>(count) / frameBytes;
    }
    return delivered;
}

int32_t QoroMSWavSubDecoderPCM::Seek(unsigned int frame)
{
    const uint32_t numSamples = static_cast<uint32_t>(m_trackParams.numSamples);
    if (frame > numSamples)
    {
        QORO_PRINT(4, "%s\n", "Decoder seek failed : position is outside stream");
        return -1;
    }
    NoteSeek(frame);
    m_position = 0;
    m_currentNode = nullptr;
    GoToNextDataChunk();
    if (frame == 0 || !m_currentNode || !m_header || m_header->blockAlign == 0)
        return 0;
    const uint32_t blockAlign = m_header->blockAlign;
    for (;;)
    {
        const uint32_t frames = CurrentDataSize() / blockAlign;
        if (frame < frames)
        {
            m_position += frame;
            m_streamCursor->Seek(static_cast<int>(frame * blockAlign), 1);
            m_chunkBytesRead = frame * blockAlign;
            return 0;
        }
        m_position += frames;
        frame -= frames;
        GoToNextDataChunk();
        if (frame == 0 || !m_currentNode)
            return 0;
    }
}

bool QoroMSWavSubDecoderPCM::HasData()
{
    if (!m_streamCursor)
        return false;
    const uint32_t numSamples = static_cast<uint32_t>(m_trackParams.numSamples);
    if (m_position < numSamples)
        return true;
    if (!m_loop)
        return false;
    RestartLoop();
    return m_position < numSamples;
}

} // namespace qoro
