#include "extern/qoro/src/DecoderMSWav.h"

#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMSWavSubDecoderIMAADPCM.h"
#include "extern/qoro/src/QoroMSWavSubDecoderMSADPCM.h"
#include "extern/qoro/src/QoroMSWavSubDecoderPCM.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamInterface.h"

#include <cstring>

namespace qoro
{

namespace
{

uint32_t Le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

/// Bytes in the stream: the cursor is moved to the last byte and back.
int64_t StreamLength(StreamCursorInterface* stream)
{
    const int32_t position = stream->Tell();
    int64_t length = 0;
    if (stream->Seek(0, 2) == 0)
        length = static_cast<int64_t>(stream->Tell()) + 1;
    stream->Seek(position, 0);
    return length;
}

/// Moves the cursor `bytes` forward; false when that would leave the stream.
bool Skip(StreamCursorInterface* stream, int64_t bytes, int64_t length)
{
    const int64_t target = static_cast<int64_t>(stream->Tell()) + bytes;
    if (target > length)
        return false;
    return stream->Seek(static_cast<int>(target), 0) == 0;
}

/// A header the chosen sub-decoder can work with: every read divides by a non-empty block, and an
/// ADPCM block holds at least its own header. A PCM frame of 0 bytes (no channels, or fewer than 8
/// bits) gives a track of 0 frames, which no emitter asks to decode.
bool FormatUsable(const WaveChunk& h)
{
    if (h.formatTag == 1)
        return h.blockAlign != 0;
    if (h.blockAlign == 0 || h.channels == 0)
        return false;
    switch (h.formatTag)
    {
    case 0x11:
        return h.blockAlign >= 4u * h.channels;
    case 2:
        return h.blockAlign >= 7u * h.channels;
    default:
        return false;
    }
}

} // namespace

void DataNode::DropNodes()
{
    DataNode* node = next;
    next = nullptr;
    // Iterative, so a file with very many chunks cannot exhaust the stack.
    while (node)
    {
        DataNode* following = node->next;
        QoroFree(node);
        node = following;
    }
}

bool DecoderMSWavCursor::ParseFile(StreamCursorInterface* stream, WaveChunk& header)
{
    if (!stream)
        return false;
    const int32_t remembered = stream->Tell();
    const int64_t length = StreamLength(stream);
    stream->Seek(0, 0);
    bool riffSeen = false;
    bool ok = true;
    DataNode* last = nullptr;
    while (!stream->EndOfStream())
    {
        if (stream->Tell() & 1)
            stream->Seek(1, 1);
        unsigned char head[8];
        if (stream->Read(head, 8) < 8)
            break;
        const uint32_t size = Le32(head + 4);
        const int64_t body = stream->Tell();
        bool fits = body + size <= length;
        if (std::memcmp(head, "RIFF", 4) == 0)
        {
            std::memcpy(header.riffId, head, 4);
            header.riffSize = size;
            unsigned char form[4] = {};
            stream->Read(form, 4);
            std::memcpy(header.waveId, form, 4);
            riffSeen = true;
            fits = true;
        }
        else if (std::memcmp(head, "fmt ", 4) == 0)
        {
            std::memcpy(header.fmtId, head, 4);
            header.fmtSize = size;
            header.fmtOffset = body;
            unsigned char fmt[16] = {};
            stream->Read(fmt, 16);
            header.formatTag = Le16(fmt);
            header.channels = Le16(fmt + 2);
            header.sampleRate = Le32(fmt + 4);
            header.avgBytesPerSec = Le32(fmt + 8);
            header.blockAlign = Le16(fmt + 12);
            header.bitsPerSample = Le16(fmt + 14);
            if (size > 16)
                fits = fits && Skip(stream, size - 16, length);
        }
        else if (std::memcmp(head, "fact", 4) == 0)
        {
            std::memcpy(header.factId, head, 4);
            header.factSize = size;
            unsigned char count[4] = {};
            stream->Read(count, 4);
            header.factSampleCount = Le32(count);
            // A fact chunk longer than its sample count is skipped whole, so the chunks after it
            // are read from their own headers.
            if (size > 4)
                fits = fits && Skip(stream, size - 4, length);
        }
        else if (std::memcmp(head, "data", 4) == 0)
        {
            std::memcpy(header.dataId, head, 4);
            header.dataSize = size;
            DataNode* node = static_cast<DataNode*>(QoroAlloc(sizeof(DataNode), QORO_MEM_DEFAULT));
            if (!node)
            {
                ok = false;
                break;
            }
            node->chunkOffset = body - 8;
            // A chunk that claims more than the stream holds keeps the bytes that are there.
            node->chunkSize = fits ? size : static_cast<uint32_t>(length > body ? length - body : 0);
            node->next = nullptr;
            if (last)
                last->next = node;
            else
                header.dataNodes = node;
            last = node;
            if (fits)
                fits = Skip(stream, size, length);
        }
        else if (fits)
        {
            fits = Skip(stream, size, length);
        }
        // A chunk running past the end of the stream is the last one that can be read.
        if (!fits || !riffSeen)
            break;
    }
    stream->Seek(remembered, 0);
    if (!ok && header.dataNodes)
    {
        // The next cursor parses again from scratch.
        header.dataNodes->DropNodes();
        QoroFree(header.dataNodes);
        header.dataNodes = nullptr;
    }
    return ok;
}

DecoderMSWavCursor::DecoderMSWavCursor(DecoderMSWav* decoder, StreamCursorInterface* streamCursor)
    : DecoderCursorInterface(decoder, streamCursor), m_header(&decoder->m_header)
{
    if (decoder->m_needsParse)
    {
        if (!ParseFile(streamCursor, *m_header))
            return;
        decoder->m_needsParse = false;
    }
    const bool valid =
        std::memcmp(m_header->riffId, "RIFF", 4) == 0 && std::memcmp(m_header->waveId, "WAVE", 4) == 0;
    if (valid && FormatUsable(*m_header))
    {
        switch (m_header->formatTag)
        {
        case 1:
            m_subDecoder = QoroNew<QoroMSWavSubDecoderPCM>(streamCursor, m_header);
            break;
        case 0x11:
            m_subDecoder = QoroNew<QoroMSWavSubDecoderIMAADPCM>(streamCursor, m_header);
            break;
        case 2:
            m_subDecoder = QoroNew<QoroMSWavSubDecoderMSADPCM>(streamCursor, m_header);
            break;
        default:
            break;
        }
    }
    if (!m_subDecoder)
    {
        QORO_ASSERT_FAILED_AT("DecoderMSWavCursor", 77, "Could not initialize MSWav subdecoder\n");
        return;
    }
    m_trackParams = m_subDecoder->GetTrackParams();
}

DecoderMSWavCursor::~DecoderMSWavCursor()
{
    QoroDelete(m_subDecoder);
}

int32_t DecoderMSWavCursor::Decode(void* dst, int size)
{
    if (!m_subDecoder)
    {
        QORO_ASSERT_FAILED_AT("Decode", 98, "Not MSWav subdecoder, cannot decode\n\n");
        return 0;
    }
    return m_subDecoder->Decode(dst, size);
}

int32_t DecoderMSWavCursor::Seek(unsigned int frame)
{
    if (!m_subDecoder)
    {
        QORO_ASSERT_FAILED_AT("Seek", 109, "Not MSWav subdecoder, cannot Seek\n\n");
        return -1;
    }
    return m_subDecoder->Seek(frame);
}

void DecoderMSWavCursor::SetLoop(bool loop)
{
    if (!m_subDecoder)
    {
        QORO_ASSERT_FAILED_AT("SetLoop", 119, "Not MSWav subdecoder, cannot SetLoop\n\n");
        return;
    }
    m_subDecoder->SetLoop(loop);
}

bool DecoderMSWavCursor::HasData()
{
    return m_subDecoder ? m_subDecoder->HasData() : false;
}

DecoderMSWav::DecoderMSWav()
{
    std::memset(&m_header, 0, sizeof(m_header));
}

DecoderMSWav::~DecoderMSWav()
{
    if (m_header.dataNodes)
    {
        m_header.dataNodes->DropNodes();
        QoroFree(m_header.dataNodes);
        m_header.dataNodes = nullptr;
    }
}

DecoderCursorInterface* DecoderMSWav::CreateNewCursor(StreamCursorInterface* streamCursor)
{
    return QoroNew<DecoderMSWavCursor>(this, streamCursor);
}

void DecoderMSWav::DestroyCursor(DecoderCursorInterface* cursor)
{
    QoroDelete(cursor);
}

DecoderInterface* DecoderMSWavFactory(void*)
{
    return QoroNew<DecoderMSWav>();
}

} // namespace qoro
