#pragma once

// Native music files whose segments are the blocks of sox-made IMA and Microsoft ADPCM WAVs.
#include "NativeMusicSupport.h"
#include "QoroFileFixtures.h"
#include "WavTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qoro_test
{

/// The parts of a sox-made ADPCM WAV that a native file takes over.
struct AdpcmWav
{
    int16_t tag = 0;
    int16_t channels = 0;
    uint32_t rate = 0;
    int16_t blockAlign = 0;
    uint16_t samplesPerBlock = 0;
    std::vector<std::pair<int16_t, int16_t>> coefficients;
    std::vector<uint8_t> data;
    /// sox's decode of the same file.
    std::vector<int16_t> reference;
};

inline uint16_t U16(const std::vector<uint8_t>& b, std::size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

inline uint32_t U32(const std::vector<uint8_t>& b, std::size_t at)
{
    return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}

/// A two-tone ADPCM WAV of `encoding` ("ima-adpcm" or "ms-adpcm") made by sox; false without sox.
inline bool MakeAdpcm(const TempDir& dir, const std::string& encoding, int channels, AdpcmWav& wav,
                      int rate = 32000, const std::string& seconds = "0.3")
{
    const std::string path = dir.File(encoding + ".wav");
    const std::string raw = dir.File(encoding + ".raw");
    if (!Sox("-n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -e " + encoding + " " +
             path + " synth " + seconds + " sine 440 sine 660 gain -3") ||
        !Sox(path + " -t raw -e signed -b 16 " + raw))
        return false;
    const std::vector<uint8_t> b = ReadFile(path);
    wav.reference = AsSamples(ReadFile(raw));
    for (std::size_t at = 12; at + 8 <= b.size();)
    {
        const uint32_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        if (!std::memcmp(&b[at], "fmt ", 4))
        {
            wav.tag = static_cast<int16_t>(U16(b, body));
            wav.channels = static_cast<int16_t>(U16(b, body + 2));
            wav.rate = U32(b, body + 4);
            wav.blockAlign = static_cast<int16_t>(U16(b, body + 12));
            if (wav.tag == 2)
            {
                wav.samplesPerBlock = U16(b, body + 18);
                for (int i = 0; i < U16(b, body + 20); ++i)
                    wav.coefficients.push_back({static_cast<int16_t>(U16(b, body + 22 + 4 * i)),
                                                static_cast<int16_t>(U16(b, body + 24 + 4 * i))});
            }
        }
        else if (!std::memcmp(&b[at], "data", 4))
            wav.data.assign(b.begin() + static_cast<long>(body), b.begin() + static_cast<long>(body + size));
        at = body + size + (size & 1);
    }
    return !wav.data.empty() && wav.blockAlign > 0;
}

/// A native file with the WAV's format and one segment per `blocksPerSegment` blocks (the last
/// takes the rest); every segment's frames are its blocks' frames, the last cut to the track.
inline NativeMusic FromWav(const AdpcmWav& wav, int blocksPerSegment)
{
    NativeMusic m;
    m.tag = wav.tag;
    m.channels = wav.channels;
    m.rate = wav.rate;
    m.blockAlign = wav.blockAlign;
    m.msae = wav.tag == 2;
    m.samplesPerBlock = wav.samplesPerBlock;
    m.coefficients = wav.coefficients;
    const int perBlock =
        wav.tag == 2 ? wav.samplesPerBlock : (wav.blockAlign - 4 * wav.channels) * 2 / wav.channels + 1;
    const std::size_t total = wav.reference.size() / static_cast<std::size_t>(wav.channels);
    const std::size_t step = static_cast<std::size_t>(blocksPerSegment) * wav.blockAlign;
    std::size_t framesSoFar = 0;
    for (std::size_t at = 0; at < wav.data.size(); at += step)
    {
        const std::size_t end = std::min(wav.data.size(), at + step);
        const std::size_t blocks = (end - at + wav.blockAlign - 1) / wav.blockAlign;
        const std::size_t frames = std::min(total - framesSoFar, blocks * perBlock);
        m.Raw(std::vector<uint8_t>(wav.data.begin() + static_cast<long>(at),
                                   wav.data.begin() + static_cast<long>(end)),
              static_cast<uint32_t>(frames));
        framesSoFar += frames;
    }
    return m;
}

} // namespace qoro_test
