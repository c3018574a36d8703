/*
 * Walks the linked data chunks of a WAV header and restarts looping tracks for the decoders built
 * on it.
 */
#include "extern/qoro/src/QoroMSWavSubDecoder.h"

#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/StreamInterface.h"

namespace qoro
{

QoroMSWavSubDecoder::QoroMSWavSubDecoder(StreamCursorInterface* streamCursor, WaveChunk* header)
    : m_streamCursor(streamCursor), m_header(header)
{
}

void QoroMSWavSubDecoder::GoToNextDataChunk()
{
    if (!m_header || !m_streamCursor)
        return;
    DataNode* next = m_currentNode ? m_currentNode->next : m_header->dataNodes;
    m_currentNode = next;
    if (!next)
        return;
    // The 8 bytes skipped are the chunk's id and size fields: a chunk at 36 has its data at 44.
    m_streamCursor->Seek(static_cast<int>(next->chunkOffset + 8), 0);
    m_chunkBytesRead = 0;
}

uint32_t QoroMSWavSubDecoder::CurrentDataSize() const
{
    return m_currentNode ? m_currentNode->chunkSize : 0;
}

bool QoroMSWavSubDecoder::RestartLoop()
{
    if (!m_loop || !m_passDelivered)
        return false;
    // Seek is virtual, so the format's own decoder performs the restart.
    return Seek(0) == 0;
}

} // namespace qoro
