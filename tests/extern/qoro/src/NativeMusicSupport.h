/*
 * Builds small music files from known samples and decodes them, so that tests can compare output
 * sample by sample. A test fills a NativeMusic through Pcm() or Raw(), Cue(), Rule() and State(),
 * whose returned indices link the tables, and Bytes() turns the result into a file.
 * NativeUnderTest then parses those bytes and hands out decoded samples. Set the format fields
 * before adding PCM segments, and add the states before filling in the matrix cells between them.
 */
#pragma once

// Native music files built in code (segments of known samples, cues, rules, states, playlists)
// and a decoder with one cursor over them.
#include "extern/qoro/src/DecoderNative.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/QoroNativeSubDecoder.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"
#include "tools/qrn/QrnWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qoro_test
{

/// Samples base, base + 1, ... (one channel).
inline std::vector<int16_t> Ramp(int frames, int base)
{
    // Neighbouring frames differ, so a decoded value tells which frame it came from, as long as
    // base + frames − 1 stays within 32767; beyond that the cast wraps.
    std::vector<int16_t> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<int16_t>(base + i);
    return v;
}

inline std::vector<int16_t> Constant(int frames, int value, int channels = 1)
{
    return std::vector<int16_t>(static_cast<std::size_t>(frames * channels), static_cast<int16_t>(value));
}

/// The tables of one native music file. Each state plays its own playlist; each playlist is one
/// sequential group of the listed elements.
struct NativeMusic
{
    using Q = testsupport::QrnWriter;
    struct Element
    {
        int segment;
        int startAtSegmentStart = 0;
        int playsToEnd = 0;
        int playCount = 1;
    };

    int16_t tag = 1;
    int16_t channels = 1;
    uint32_t rate = 32000;
    // Bytes per frame for PCM. It does not follow `channels`: a stereo file needs both set, to 4
    // and 2.
    int16_t blockAlign = 2;
    bool msae = false;
    uint16_t samplesPerBlock = 0;
    std::vector<std::pair<int16_t, int16_t>> coefficients;
    // `data` and `frames` run in step: entry i of each describes segment i.
    std::vector<std::vector<uint8_t>> data;
    std::vector<uint32_t> frames;
    std::vector<Q::Cue> cues;
    std::vector<Q::Rule> rules;
    std::vector<std::string> stateNames;
    /// rule index of the cell [from][to], −1 for none; `resets` alike (0 when absent).
    std::vector<std::vector<int>> matrix;
    // Not grown by State(); it may stay empty or have short rows.
    std::vector<std::vector<int>> resets;
    std::vector<std::vector<Element>> playlists;
    /// Play count of each playlist; −1 runs for ever.
    std::vector<int> playlistPlays;

    /// A PCM segment of 16-bit samples (interleaved by `channels`).
    int Pcm(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> bytes;
        for (int16_t s : samples)
            Q::Put16(bytes, s);
        // Divides by `channels` as it is now: 192000 samples are 96000 stereo frames, but would
        // count as 192000 if `channels` were still 1.
        return Raw(bytes, static_cast<uint32_t>(samples.size() / static_cast<std::size_t>(channels)));
    }
    int Raw(const std::vector<uint8_t>& bytes, uint32_t frameCount)
    {
        data.push_back(bytes);
        frames.push_back(frameCount);
        return static_cast<int>(data.size()) - 1;
    }
    void Cue(int segment, int position) { cues.push_back({segment, position}); }
    int Rule(const Q::Rule& rule)
    {
        rules.push_back(rule);
        return static_cast<int>(rules.size()) - 1;
    }
    /// A state with its own playlist of `elements`, played `plays` times (−1: for ever).
    int State(const std::string& name, const std::vector<Element>& elements, int plays = -1)
    {
        stateNames.push_back(name);
        playlists.push_back(elements);
        playlistPlays.push_back(plays);
        // Adds a column to the existing rows and then a full new row, so rules already set are
        // kept. After a second state the matrix is 2 × 2, with −1 in the new cells.
        for (auto& row : matrix)
            row.push_back(-1);
        matrix.push_back(std::vector<int>(stateNames.size(), -1));
        return static_cast<int>(stateNames.size()) - 1;
    }

    std::vector<uint8_t> Bytes() const
    {
        Q w;
        w.Afmt(tag, channels, rate, blockAlign, 4);
        if (msae)
            w.Msae(samplesPerBlock, coefficients);
        std::vector<Q::Segment> segm;
        std::vector<uint8_t> all;
        for (std::size_t i = 0; i < data.size(); ++i)
        {
            // The offset is the number of bytes gathered so far: segments of 8 and 4 bytes get
            // offsets 0 and 8.
            segm.push_back(
                {static_cast<uint32_t>(all.size()), static_cast<uint32_t>(data[i].size()), frames[i]});
            all.insert(all.end(), data[i].begin(), data[i].end());
        }
        w.Segm(segm);
        // The loader refuses a record chunk whose count is 0, so a file without cues or rules
        // leaves the chunk out.
        if (!cues.empty())
            w.Cues(cues);
        if (!rules.empty())
            w.Rules(rules);
        std::vector<Q::State> stat;
        for (std::size_t i = 0; i < stateNames.size(); ++i)
            stat.push_back({static_cast<int32_t>(i), stateNames[i]});
        w.Stat(stat);
        std::vector<Q::Transition> trsn;
        // Row by row with ascending targets: the loader takes the target from a record's place in
        // its row, not from the field.
        for (std::size_t s = 0; s < matrix.size(); ++s)
            for (std::size_t t = 0; t < matrix.size(); ++t)
            {
                const int reset = s < resets.size() && t < resets[s].size() ? resets[s][t] : 0;
                trsn.push_back({static_cast<int32_t>(s), static_cast<int32_t>(t), matrix[s][t], reset});
            }
        w.Trsn(trsn);
        std::vector<Q::Playlist> plst;
        std::vector<Q::Group> grps;
        std::vector<Q::Element> grpe;
        for (std::size_t p = 0; p < playlists.size(); ++p)
        {
            // A play count of −1 is stored as 0xFFFFFFFF.
            plst.push_back({0, static_cast<uint32_t>(playlistPlays[p])});
            // Select mode 0 and a single pass, so repeating comes from the playlist's play count
            // and not from the group.
            grps.push_back({static_cast<int32_t>(p), 0, 0, 0, 1, -1});
            for (std::size_t e = 0; e < playlists[p].size(); ++e)
            {
                const Element& el = playlists[p][e];
                grpe.push_back({static_cast<int32_t>(p), static_cast<int32_t>(e), 0, el.segment,
                                el.startAtSegmentStart, el.playsToEnd, el.playCount, 1});
            }
        }
        w.Plst(plst).Grps(grps).Grpe(grpe);
        return w.Data(all).Bytes();
    }
};

/// A native decoder with one cursor over a private copy of the bytes.
class NativeUnderTest
{
public:
    // The copy in m_bytes is made before the stream is set up on it and outlives the stream, so a
    // caller may pass a temporary.
    explicit NativeUnderTest(const std::vector<uint8_t>& bytes) : m_bytes(bytes)
    {
        qoro::StreamMemoryBufferParams params{m_bytes.data(), static_cast<int32_t>(m_bytes.size()), true,
                                              false};
        m_stream = qoro::StreamMemoryBufferFactory(&params);
        m_decoder = static_cast<qoro::DecoderNative*>(qoro::DecoderNativeFactory(nullptr));
        m_streamCursor = m_stream->CreateNewCursor();
        testing::internal::CaptureStdout();
        m_cursor = static_cast<qoro::DecoderNativeCursor*>(m_decoder->CreateNewCursor(m_streamCursor));
        log = testing::internal::GetCapturedStdout();
    }
    ~NativeUnderTest()
    {
        m_decoder->DestroyCursor(m_cursor);
        m_stream->DestroyCursor(m_streamCursor);
        qoro::QoroDelete(m_decoder);
        qoro::QoroDelete(m_stream);
    }
    // The raw pointers are owned; a copied object would destroy them a second time.
    NativeUnderTest(const NativeUnderTest&) = delete;
    NativeUnderTest& operator=(const NativeUnderTest&) = delete;

    qoro::DecoderNativeCursor& Cursor() { return *m_cursor; }
    // Dereferences without a check, so use it only after a load that has set up a sub-decoder.
    qoro::QoroNativeSubDecoder& Sub() { return *m_cursor->GetSubDecoder(); }

    /// `frames` frames in one call; fewer when the music ends.
    std::vector<int16_t> Decode(int frames)
    {
        const int channels = m_cursor->GetTrackParams().numChannels;
        std::vector<int16_t> out(static_cast<std::size_t>(frames * channels));
        // Decode() counts in bytes: 100 stereo frames are 200 samples and 400 bytes. A result of 0
        // or below yields an empty vector.
        const int n = m_cursor->Decode(out.data(), static_cast<int>(out.size() * 2));
        out.resize(static_cast<std::size_t>(n > 0 ? n / 2 : 0));
        return out;
    }
    /// Everything until the music ends, `frames` per call (at most `limit` frames).
    std::vector<int16_t> DecodeAll(int frames, int limit = 1 << 20)
    {
        std::vector<int16_t> all;
        while (m_cursor->HasData() && static_cast<int>(all.size()) < limit)
        {
            const std::vector<int16_t> part = Decode(frames);
            // Ends the loop when a call yields nothing although HasData() still holds; otherwise
            // it would spin without progress.
            if (part.empty())
                break;
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    std::string log;

private:
    std::vector<uint8_t> m_bytes;
    qoro::StreamInterface* m_stream;
    qoro::DecoderNative* m_decoder;
    qoro::StreamCursorInterface* m_streamCursor;
    qoro::DecoderNativeCursor* m_cursor;
};

inline std::vector<int16_t> Concat(std::initializer_list<std::vector<int16_t>> parts)
{
    std::vector<int16_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace qoro_test
