#pragma once

#include "extern/qoro/src/DecoderInterface.h"

#include <cstdint>

namespace qoro
{

class QoroMSWavSubDecoder;

/// One "data" chunk of a WAV file, in file order.
struct DataNode
{
    /// Stream offset of the chunk's 8-byte header; its bytes start 8 bytes later.
    int64_t chunkOffset;
    /// Bytes of the chunk, clipped to what the stream really holds.
    uint32_t chunkSize;
    DataNode* next;

    /// Frees every node after this one, the last first.
    void DropNodes();
};

/// The parsed header of a WAV file. Starts zero-filled: fields of chunks the file lacks read 0.
struct WaveChunk
{
    char riffId[4];
    uint32_t riffSize;
    char waveId[4];
    char fmtId[4];
    uint32_t fmtSize;
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    char dataId[4];
    uint32_t dataSize;
    char factId[4];
    uint32_t factSize;
    uint32_t factSampleCount;
    DataNode* dataNodes;
    /// Stream offset of the fmt chunk's first byte (after its 8-byte header); where its extension
    /// lies, 16 bytes later.
    int64_t fmtOffset;
};

/// A cursor of the WAV decoder: forwards to the sub-decoder chosen by the format tag (1 PCM, 0x11
/// IMA ADPCM, 2 Microsoft ADPCM).
class DecoderMSWavCursor : public DecoderCursorInterface
{
public:
    /// Parses the stream's header when the decoder has none yet, then picks the sub-decoder. An
    /// unusable header ("Could not initialize MSWav subdecoder") leaves zero track parameters.
    DecoderMSWavCursor(class DecoderMSWav* decoder, StreamCursorInterface* streamCursor);
    ~DecoderMSWavCursor() override;

    int32_t Decode(void* dst, int size) override;
    int32_t Seek(unsigned int frame) override;
    /// Sets the sub-decoder's loop flag.
    void SetLoop(bool loop) override;
    bool HasData() override;

    /// Reads the chunk list of the stream into `header`; false when the stream is missing or a node
    /// cannot be allocated. Bounded by the stream's length: a chunk that claims more bytes than the
    /// stream holds ends the parse (a data chunk is kept, clipped).
    static bool ParseFile(StreamCursorInterface* stream, WaveChunk& header);

    QoroMSWavSubDecoder* GetSubDecoder() const { return m_subDecoder; }

private:
    WaveChunk* m_header;
    QoroMSWavSubDecoder* m_subDecoder = nullptr;
};

/// The WAV decoder (type 1): holds the header that the first cursor parses and later cursors share.
class DecoderMSWav : public DecoderInterface
{
public:
    DecoderMSWav();
    ~DecoderMSWav() override;

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* streamCursor) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int32_t GetType() override { return 1; }
    void* GetParam() override { return nullptr; }

    WaveChunk m_header;
    bool m_needsParse = true;
};

/// Builds a WAV decoder; the parameter is ignored.
DecoderInterface* DecoderMSWavFactory(void* params);

} // namespace qoro
