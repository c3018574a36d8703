/*
 * Assembles the file in memory from separately described tables. The chunk methods append to one
 * buffer in call order, most of them through Records, which puts a record count first, and then
 * Chunk, which adds the tag and size. Data and HeaderLength set values that Bytes uses when it
 * joins the parts; Bytes changes nothing, so it can be called again after more chunks. Numbers are
 * written low byte first whatever the host's byte order. Indices, offsets and counts inside
 * records are not compared with one another, so consistency is up to the caller.
 */
#pragma once

// Writes native interactive-music files (".qrn"): magic, 16-byte header, chunks, sample data.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{

// Setters return the writer so calls can be chained. Calling a chunk method twice writes two
// chunks, while a second call of Data or HeaderLength replaces the first value.
class QrnWriter
{
public:
    // Stored as a 24-byte record: these three fields, then 12 filler bytes.
    struct Segment
    {
        uint32_t dataOffset, byteLength, frameCount;
    };
    struct Cue
    {
        int32_t segment, position;
    };
    // Stored as 36 bytes: four integers, four floats and a closing zero word.
    struct Rule
    {
        uint32_t switchMode, syncKind, startAtSegmentStart, playsToEnd;
        float fadeInTime, fadeInEndTime, fadeOutTime, fadeOutDelay;
    };
    struct Transition
    {
        int32_t source, target, rule, reset;
    };
    // The name shares the record with the 4-byte playlist, so 28 bytes of it fit in the default
    // 32.
    struct State
    {
        int32_t playlist;
        std::string name;
    };
    struct Playlist
    {
        uint32_t selectionMode, playCount;
    };
    struct Group
    {
        int32_t playlist, index, kind, window, passes, elements;
    };
    struct Element
    {
        int32_t playlist, position, group, segment, startAtSegmentStart, playsToEnd, playCount, weight;
    };

    /// Any chunk, written as given.
    QrnWriter& Chunk(const char* id, const std::vector<uint8_t>& body)
    {
        // `id` must have at least four characters; exactly four are copied, without the
        // terminator. The size that follows counts the body alone, and no padding is added after
        // an odd one.
        m_area.insert(m_area.end(), id, id + 4);
        Put32(m_area, static_cast<uint32_t>(body.size()));
        m_area.insert(m_area.end(), body.begin(), body.end());
        return *this;
    }
    QrnWriter& Afmt(int16_t tag, int16_t channels, uint32_t rate, int16_t blockAlign, int16_t bits)
    {
        std::vector<uint8_t> b;
        // The comma operator evaluates left to right, which fixes the field order; the body is 12
        // bytes.
        Put16(b, tag), Put16(b, channels), Put32(b, rate), Put16(b, blockAlign), Put16(b, bits);
        return Chunk("Afmt", b);
    }
    QrnWriter& Msae(uint16_t samplesPerBlock, const std::vector<std::pair<int16_t, int16_t>>& pairs)
    {
        std::vector<uint8_t> b;
        // The pair count has 16 bits, so at most 65535 pairs can be described. Seven pairs make a
        // body of 4 + 7 × 4 = 32 bytes.
        Put16(b, samplesPerBlock), Put16(b, static_cast<uint16_t>(pairs.size()));
        for (const auto& p : pairs)
            Put16(b, p.first), Put16(b, p.second);
        return Chunk("Msae", b);
    }
    QrnWriter& Segm(const std::vector<Segment>& v)
    {
        return Records("Segm", v,
                       [](std::vector<uint8_t>& b, const Segment& s)
                       {
                           Put32(b, s.dataOffset), Put32(b, s.byteLength), Put32(b, s.frameCount);
                           // Filler that is not zero, so a reader taking a field from here gets a
                           // conspicuous value.
                           b.insert(b.end(), 12, 0xEE);
                       });
    }
    QrnWriter& Cues(const std::vector<Cue>& v)
    {
        return Records("Cues", v,
                       [](std::vector<uint8_t>& b, const Cue& c)
                       {
                           // A filler word comes first, so the segment stands at byte 4 of the
                           // 12-byte record and the position at byte 8.
                           Put32(b, 0xDDDDDDDD), Put32(b, static_cast<uint32_t>(c.segment)),
                               Put32(b, static_cast<uint32_t>(c.position));
                       });
    }
    QrnWriter& Rules(const std::vector<Rule>& v)
    {
        return Records("Rule", v,
                       [](std::vector<uint8_t>& b, const Rule& r)
                       {
                           Put32(b, r.switchMode), Put32(b, r.syncKind), Put32(b, r.startAtSegmentStart),
                               Put32(b, r.playsToEnd);
                           PutF(b, r.fadeInTime), PutF(b, r.fadeInEndTime), PutF(b, r.fadeOutTime),
                               PutF(b, r.fadeOutDelay);
                           Put32(b, 0);
                       });
    }
    QrnWriter& Trsn(const std::vector<Transition>& v)
    {
        return Records("Trsn", v,
                       [](std::vector<uint8_t>& b, const Transition& t)
                       {
                           Put32(b, static_cast<uint32_t>(t.source)),
                               Put32(b, static_cast<uint32_t>(t.target));
                           Put32(b, static_cast<uint32_t>(t.rule)), Put32(b, static_cast<uint32_t>(t.reset));
                       });
    }
    /// State records of `recordSize` bytes (at most 32): playlist, then the name and zero padding.
    QrnWriter& Stat(const std::vector<State>& v, std::size_t recordSize = 32)
    {
        return Records("Stat", v,
                       [recordSize](std::vector<uint8_t>& b, const State& s)
                       {
                           // The buffer already holds the count and earlier records, so the
                           // record's end has to be measured from here.
                           const std::size_t start = b.size();
                           Put32(b, static_cast<uint32_t>(s.playlist));
                           b.insert(b.end(), s.name.begin(), s.name.end());
                           // Pads or cuts to the record size. "calm" gives 4 + 4 bytes and 24
                           // zeros; a name of 28 bytes or more fills a 32-byte record with no zero
                           // after it.
                           b.resize(start + recordSize, 0);
                       });
    }
    QrnWriter& Plst(const std::vector<Playlist>& v)
    {
        return Records("Plst", v,
                       [](std::vector<uint8_t>& b, const Playlist& p)
                       { Put32(b, p.selectionMode), Put32(b, p.playCount); });
    }
    QrnWriter& Grps(const std::vector<Group>& v)
    {
        return Records("Grps", v,
                       [](std::vector<uint8_t>& b, const Group& g)
                       {
                           // The list order is the file order. The cast keeps the bit pattern, so
                           // −1 is written as four 0xFF bytes.
                           for (int32_t x : {g.playlist, g.index, g.kind, g.window, g.passes, g.elements})
                               Put32(b, static_cast<uint32_t>(x));
                       });
    }
    QrnWriter& Grpe(const std::vector<Element>& v)
    {
        return Records("Grpe", v,
                       [](std::vector<uint8_t>& b, const Element& e)
                       {
                           for (int32_t x : {e.playlist, e.position, e.group, e.segment,
                                             e.startAtSegmentStart, e.playsToEnd, e.playCount, e.weight})
                               Put32(b, static_cast<uint32_t>(x));
                       });
    }
    QrnWriter& Data(const std::vector<uint8_t>& samples)
    {
        // The samples land behind the chunks wherever in the chain this is called.
        m_data = samples;
        return *this;
    }
    /// Overrides the header length field (16 by default).
    QrnWriter& HeaderLength(uint32_t length)
    {
        // Changes the written number alone: Bytes still emits 16 header bytes and computes the
        // data offset from 16.
        m_headerLength = length;
        return *this;
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out = {'Q', 'o', 'r', 'N'};
        Put32(out, m_headerLength);
        // Header: 12 bytes the engine does not read, then dataOffset.
        out.insert(out.end(), 12, 0xAB);
        // Counted from the start of the file: 8 bytes of magic and length, 16 of header, the
        // chunks and the 8 filler bytes below. Without chunks the samples start at 32.
        Put32(out, static_cast<uint32_t>(8 + 16 + m_area.size() + 8));
        out.insert(out.end(), m_area.begin(), m_area.end());
        // Separates the last chunk from the samples; its length is part of the offset above, so
        // the two must change together.
        out.insert(out.end(), 8, 0xCD);
        out.insert(out.end(), m_data.begin(), m_data.end());
        return out;
    }

    static void Put16(std::vector<uint8_t>& b, uint16_t v)
    {
        b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void Put16(std::vector<uint8_t>& b, int16_t v) { Put16(b, static_cast<uint16_t>(v)); }
    static void Put32(std::vector<uint8_t>& b, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    static void PutF(std::vector<uint8_t>& b, float f)
    {
        uint32_t v;
        // Copies the float's bits, where a cast would convert its value: 1.0f is written as 00 00
        // 80 3F.
        std::memcpy(&v, &f, 4);
        Put32(b, v);
    }

private:
    // Builds the whole body first because Chunk writes its size ahead of it. `write` must append
    // one record to the buffer it is given. Two cues make 4 + 2 × 12 = 28 bytes; an empty list
    // still gives a chunk holding a count of 0.
    template <class T, class F>
    QrnWriter& Records(const char* id, const std::vector<T>& v, F write)
    {
        std::vector<uint8_t> b;
        Put32(b, static_cast<uint32_t>(v.size()));
        for (const T& r : v)
            write(b, r);
        return Chunk(id, b);
    }

    // Finished chunks back to back; its size decides where the samples start.
    std::vector<uint8_t> m_area;
    std::vector<uint8_t> m_data;
    uint32_t m_headerLength = 16;
};

} // namespace testsupport
