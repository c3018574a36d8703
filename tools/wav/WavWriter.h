#pragma once

// Builds RIFF WAVE files chunk by chunk, in the order the chunks are added, for decoder tests:
// several data chunks, chunks of other kinds between them, odd sizes with their pad byte, fmt
// extensions and fact chunks of any length, or deliberately wrong sizes.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

class WavWriter
{
public:
    /// A "fmt " chunk: the 16 standard bytes followed by `extension` (a cbSize field and what
    /// follows, as the caller wants it).
    WavWriter& Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                   const std::vector<uint8_t>& extension = {})
    {
        std::vector<uint8_t> body;
        Put16(body, tag);
        Put16(body, channels);
        Put32(body, rate);
        Put32(body, rate * blockAlign);
        Put16(body, blockAlign);
        Put16(body, bits);
        body.insert(body.end(), extension.begin(), extension.end());
        return Chunk("fmt ", body);
    }

    /// Uncompressed PCM with the block alignment of one frame.
    WavWriter& Pcm(uint16_t channels, uint32_t rate, uint16_t bits)
    {
        return Fmt(1, channels, rate, static_cast<uint16_t>(channels * (bits / 8)), bits);
    }

    /// A "fact" chunk: the sample count, then `extra` bytes.
    WavWriter& Fact(uint32_t samples, std::size_t extra = 0)
    {
        std::vector<uint8_t> body;
        Put32(body, samples);
        body.resize(body.size() + extra, 0xEE);
        return Chunk("fact", body);
    }

    WavWriter& Data(const std::vector<uint8_t>& bytes) { return Chunk("data", bytes); }

    /// Any chunk; an odd size gets its pad byte. `sizeField`, when given, is written instead of the
    /// real size (a lie the parser must survive).
    WavWriter& Chunk(const std::string& id, const std::vector<uint8_t>& body, int64_t sizeField = -1)
    {
        m_body.insert(m_body.end(), id.begin(), id.begin() + 4);
        Put32(m_body, sizeField >= 0 ? static_cast<uint32_t>(sizeField) : static_cast<uint32_t>(body.size()));
        m_body.insert(m_body.end(), body.begin(), body.end());
        if (body.size() & 1)
            m_body.push_back(0);
        return *this;
    }

    /// "RIFF", size, `form`, then the chunks.
    std::vector<uint8_t> Bytes(const std::string& form = "WAVE") const
    {
        std::vector<uint8_t> out;
        out.insert(out.end(), {'R', 'I', 'F', 'F'});
        Put32(out, static_cast<uint32_t>(m_body.size() + 4));
        out.insert(out.end(), form.begin(), form.begin() + 4);
        out.insert(out.end(), m_body.begin(), m_body.end());
        return out;
    }

    static void Put16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void Put32(std::vector<uint8_t>& out, uint32_t v)
    {
        Put16(out, static_cast<uint16_t>(v));
        Put16(out, static_cast<uint16_t>(v >> 16));
    }

    /// 16-bit little-endian samples.
    static std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> out;
        for (int16_t s : samples)
            Put16(out, static_cast<uint16_t>(s));
        return out;
    }

    /// `count` 16-bit samples numbered from `first`, so every frame is recognisable.
    static std::vector<uint8_t> Ramp16(int first, int count)
    {
        std::vector<int16_t> samples;
        for (int i = 0; i < count; ++i)
            samples.push_back(static_cast<int16_t>(first + i));
        return Samples16(samples);
    }

private:
    std::vector<uint8_t> m_body;
};

} // namespace testsupport
