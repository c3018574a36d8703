/*
 * Feeds WAV bytes from memory to the decoder and collects what it plays. WavUnderTest owns a
 * stream, a decoder and the cursors made from them; a test builds it from file bytes, asks for a
 * cursor and drains it with DecodeAll, which stops at a byte limit so that a looping cursor cannot
 * hold it forever. HeaderThenSilenceStream serves tracks too large to keep in memory, and its
 * users create and destroy the cursors themselves. The other helpers turn bytes into samples, read
 * a file and run sox.
 */
#pragma once

// A WAV decoder and cursor over bytes held in memory, and sox-made fixtures.
#include "extern/qoro/src/DataObj.h"
#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace qoro_test
{

/// One WAV data source's decoder with cursors over a private copy of `bytes`.
class WavUnderTest
{
public:
    // Tests pass temporaries such as the writer's Bytes(), which are soon gone, so the stream must
    // not go on pointing at them. The const_cast is needed because the parameter takes a non-const
    // pointer.
    explicit WavUnderTest(const std::vector<uint8_t>& bytes)
    {
        qoro::StreamMemoryBufferParams params{const_cast<uint8_t*>(bytes.data()),
                                              static_cast<int32_t>(bytes.size()), true, false};
        m_stream = new qoro::StreamMemoryBuffer(&params);
        m_decoder = new qoro::DecoderMSWav();
    }
    ~WavUnderTest()
    {
        // A decoder cursor reads through its stream cursor, so in each pair it is destroyed first.
        // The decoder and the stream come last, as the cursors are handed back to them.
        for (auto& c : m_cursors)
        {
            m_decoder->DestroyCursor(c.first);
            m_stream->DestroyCursor(c.second);
        }
        delete m_decoder;
        delete m_stream;
    }
    // A copy would delete the same stream, decoder and cursors twice.
    WavUnderTest(const WavUnderTest&) = delete;
    WavUnderTest& operator=(const WavUnderTest&) = delete;

    qoro::DecoderMSWavCursor* NewCursor()
    {
        // A stream cursor of its own for each decoder cursor keeps their read positions apart. The
        // result stays owned by this object; callers must not destroy it.
        qoro::StreamCursorInterface* s = m_stream->CreateNewCursor();
        auto* c = static_cast<qoro::DecoderMSWavCursor*>(m_decoder->CreateNewCursor(s));
        m_cursors.push_back({c, s});
        return c;
    }

    qoro::DecoderMSWav& Decoder() { return *m_decoder; }

private:
    qoro::StreamMemoryBuffer* m_stream;
    qoro::DecoderMSWav* m_decoder;
    std::vector<std::pair<qoro::DecoderCursorInterface*, qoro::StreamCursorInterface*>> m_cursors;
};

/// A stream of `header` followed by zero bytes up to `size` in all, held without the zeros: a
/// track of hundreds of megabytes for the price of its header.
class HeaderThenSilenceStream : public qoro::StreamInterface
{
public:
    HeaderThenSilenceStream(std::vector<uint8_t> header, int32_t size) : m_header(std::move(header))
    {
        m_size = size;
    }
    qoro::StreamCursorInterface* CreateNewCursor() override { return new Cursor(*this); }
    void DestroyCursor(qoro::StreamCursorInterface* cursor) override { delete cursor; }
    int32_t GetType() override { return 0; }

private:
    class Cursor : public qoro::StreamCursorInterface
    {
    public:
        explicit Cursor(HeaderThenSilenceStream& stream) : m_stream(stream) {}
        // Origin 0 counts from the start, 1 from the current position, and any other back from the
        // last byte, so offset 0 there lands on size - 1. A target equal to the size is allowed;
        // one outside gives -1 and leaves the position alone.
        int32_t Seek(int offset, int origin) override
        {
            const int64_t size = m_stream.m_size;
            const int64_t target = origin == 0   ? offset
                                   : origin == 1 ? m_position + offset
                                                 : size - 1 - offset;
            if (target < 0 || target > size)
                return -1;
            m_position = target;
            return 0;
        }
        bool IsSeekable() override { return true; }
        int32_t Tell() override { return static_cast<int32_t>(m_position); }
        int32_t Read(unsigned char* dst, int size) override
        {
            // Clipped to what is left: at size - 4 a read of 8 yields 4. A count of 0 or less
            // skips the loop and returns 0.
            const int64_t count = std::min<int64_t>(size, m_stream.m_size - m_position);
            for (int64_t i = 0; i < count; ++i, ++m_position)
                dst[i] = m_position < static_cast<int64_t>(m_stream.m_header.size())
                             ? m_stream.m_header[static_cast<std::size_t>(m_position)]
                             : 0;
            return static_cast<int32_t>(count > 0 ? count : 0);
        }
        bool EndOfStream() override { return m_position >= m_stream.m_size; }

    private:
        HeaderThenSilenceStream& m_stream;
        int64_t m_position = 0;
    };

    std::vector<uint8_t> m_header;
};

/// Decodes everything a cursor gives, `chunk` bytes per call, stopping after `limit` bytes.
inline std::vector<uint8_t> DecodeAll(qoro::DecoderCursorInterface* cursor, int chunk = 4096,
                                      std::size_t limit = 1u << 24)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(static_cast<std::size_t>(chunk));
    // The limit is tested between calls, so the result can pass it by up to chunk - 1 bytes.
    while (out.size() < limit && cursor->HasData())
    {
        const int n = cursor->Decode(buffer.data(), chunk);
        // Also ends the loop when the cursor claims data but gives none, as with a chunk smaller
        // than one block.
        if (n <= 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
    return out;
}

inline std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes)
{
    // Low byte first, so 0x00 0x80 becomes -32768. An odd last byte is dropped.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        // An int, so that the byte 0xFF stays distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

/// Runs sox with `arguments`; true on success.
inline bool Sox(const std::string& arguments)
{
    // The arguments reach the shell as they are, so quoting is up to the caller. A missing sox
    // counts as failure, since the shell then returns non-zero.
    const std::string command = "sox " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

} // namespace qoro_test
