/*
 * Rebuilds the first three packets of an Ogg stream in memory and tests whether their contents are
 * consistent, without decoding audio. ReadPackets has to succeed first, because the later checks
 * index its result as packets 0, 1 and 2. The identification and comment packets are checked by
 * byte offset; the setup packet is read bit by bit through one BitReader that passes from codebook
 * to codebook. The first check that fails decides the result and the reason.
 */
#include "extern/qoro/src/OggVorbisHeaderCheck.h"

#include "extern/qoro/src/StreamInterface.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qoro
{

namespace
{

typedef std::vector<unsigned char> Packet;

// The caller must make sure that 4 bytes are there. The top byte is widened to unsigned first, as
// shifting it by 24 could overflow an int.
uint32_t ReadLE32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Joins the segments of the Ogg pages into the first `count` packets.
OggVorbisHeaderCheck ReadPackets(StreamCursorInterface* cursor, std::vector<Packet>& packets, int count,
                                 const char*& reason)
{
    // Lives outside the page loop, because a packet may continue on the next page.
    Packet current;
    while (static_cast<int>(packets.size()) < count)
    {
        unsigned char header[27];
        const int32_t got = cursor->Read(header, sizeof header);
        if (got != static_cast<int32_t>(sizeof header))
        {
            reason = "the stream ends before its header packets";
            // Not Ogg is reported only when nothing at all could be read; a partial page header,
            // such as 10 of 27 bytes, counts as cut.
            return got > 0 || !packets.empty() || !current.empty() ? OGG_VORBIS_CUT : OGG_VORBIS_NOT_OGG;
        }
        if (std::memcmp(header, "OggS", 4) != 0)
        {
            reason = "no Ogg page where one must begin";
            return OGG_VORBIS_NOT_OGG;
        }
        if (header[4] != 0)
        {
            reason = "an Ogg page of an unknown version";
            return OGG_VORBIS_BAD_HEADER;
        }
        unsigned char table[255];
        const int segments = header[26];
        if (cursor->Read(table, segments) != segments)
        {
            reason = "the stream ends inside a page's segment table";
            return OGG_VORBIS_CUT;
        }
        for (int i = 0; i < segments && static_cast<int>(packets.size()) < count; ++i)
        {
            const std::size_t at = current.size();
            current.resize(at + table[i]);
            if (table[i] > 0 && cursor->Read(current.data() + at, table[i]) != table[i])
            {
                reason = "the stream ends inside a header packet";
                return OGG_VORBIS_CUT;
            }
            // A segment shorter than 255 bytes ends the packet. 600 bytes arrive as 255, 255, 90,
            // and 510 bytes as 255, 255, 0, so an empty segment matters too.
            if (table[i] < 255)
            {
                packets.push_back(std::move(current));
                current.clear();
            }
        }
    }
    return OGG_VORBIS_HEADERS_OK;
}

bool IsHeader(const Packet& packet, unsigned char type)
{
    return packet.size() >= 7 && packet[0] == type && std::memcmp(packet.data() + 1, "vorbis", 6) == 0;
}

bool IdentificationHolds(const Packet& p)
{
    if (!IsHeader(p, 1) || p.size() < 30 || ReadLE32(&p[7]) != 0 || p[11] == 0 || ReadLE32(&p[12]) == 0)
        return false;
    // The byte holds two block sizes as powers of two: 0xB8 gives 8 and 11, so 256 and 2048
    // samples. The smaller must come first.
    const int log0 = p[28] & 15;
    const int log1 = p[28] >> 4;
    return log0 >= 6 && log1 <= 13 && log0 <= log1 && (p[29] & 1) != 0;
}

// Every length and count inside the comment packet stays within it.
bool CommentsHold(const Packet& p)
{
    if (!IsHeader(p, 3))
        return false;
    std::size_t at = 7;
    // Keeps the offset at or below the packet size, so the subtraction cannot wrap. After a
    // successful take(4), the field just passed starts at offset - 4.
    auto take = [&](uint64_t bytes)
    {
        if (bytes > p.size() - at)
            return false;
        at += static_cast<std::size_t>(bytes);
        return true;
    };
    if (!take(4))
        return false;
    if (!take(ReadLE32(&p[at - 4])) || !take(4))
        return false;
    const uint32_t comments = ReadLE32(&p[at - 4]);
    // A comment needs at least its 4-byte length: with 40 bytes left, a count above 10 is refused
    // before the loop.
    if (comments > (p.size() - at) / 4)
        return false;
    for (uint32_t i = 0; i < comments; ++i)
        if (!take(4) || !take(ReadLE32(&p[at - 4])))
            return false;
    return at < p.size() && (p[at] & 1) != 0;
}

// The packet's bits, least significant first, as the setup header stores them.
class BitReader
{
public:
    // The packet is held by reference and must outlive the reader; the start offset must not
    // exceed its size, or Left would wrap.
    BitReader(const Packet& packet, std::size_t from) : m_packet(packet), m_bit(from * 8) {}

    uint64_t Left() const { return m_packet.size() * 8 - m_bit; }
    /// False when fewer than `count` (at most 32) bits are left.
    bool Get(int count, uint32_t& value)
    {
        if (static_cast<uint64_t>(count) > Left())
            return false;
        value = 0;
        for (int i = 0; i < count; ++i, ++m_bit)
            value |= static_cast<uint32_t>((m_packet[m_bit / 8] >> (m_bit % 8)) & 1) << i;
        return true;
    }
    bool Skip(uint64_t count)
    {
        if (count > Left())
            return false;
        m_bit += static_cast<std::size_t>(count);
        return true;
    }

private:
    const Packet& m_packet;
    std::size_t m_bit;
};

// The number of bits needed to write n: 0 gives 0, 1 gives 1, 5 gives 3, 8 gives 4.
int BitsFor(uint32_t n)
{
    int bits = 0;
    while (n)
    {
        ++bits;
        n >>= 1;
    }
    return bits;
}

// The codewords are handed out in entry order, each at the lowest free leaf of its length; a
// length with no free leaf left means a tree with more codes than room (the decoder's rule).
bool CodewordsFit(const std::vector<unsigned char>& lengths)
{
    // Slot i holds the free leaf at depth i as a left-aligned codeword, and 0 means none, which
    // works because the first code takes leaf 0. For lengths 1, 2, 2 the first frees 0x80000000 at
    // depth 1; the second takes it and frees 0xC0000000 at depth 2; the third takes that. A fourth
    // code would find nothing and fail.
    uint32_t available[32] = {};
    bool first = true;
    for (unsigned char length : lengths)
    {
        if (length == 0)
            continue;
        if (first)
        {
            for (int i = 1; i <= length; ++i)
                available[i] = 1u << (32 - i);
            first = false;
            continue;
        }
        int z = length;
        while (z > 0 && !available[z])
            --z;
        if (z == 0)
            return false;
        const uint32_t leaf = available[z];
        available[z] = 0;
        for (int y = length; y > z; --y)
            available[y] = leaf + (1u << (32 - y));
    }
    return true;
}

// The number of lookup values of a type-1 table: the largest r with r^dimensions <= entries.
int64_t Lookup1Values(uint32_t entries, uint32_t dimensions)
{
    // Floating point may land just below a whole root, so the guess is corrected by one and then
    // verified. For 81 entries and 4 dimensions, a guess of 2 becomes 3, since 3^4 is 81 and 4^4
    // is 256.
    int64_t r =
        static_cast<int64_t>(std::floor(std::exp(std::log(static_cast<double>(entries)) / dimensions)));
    if (std::floor(std::pow(static_cast<double>(r + 1), dimensions)) <= entries)
        ++r;
    if (std::pow(static_cast<double>(r + 1), dimensions) <= entries ||
        std::floor(std::pow(static_cast<double>(r), dimensions)) > entries)
        return -1;
    return r;
}

bool CodebookHolds(BitReader& bits)
{
    uint32_t sync, dimensions, entries, ordered, sparse = 0;
    if (!bits.Get(24, sync) || sync != 0x564342 || !bits.Get(16, dimensions) || !bits.Get(24, entries) ||
        !bits.Get(1, ordered) || (!ordered && !bits.Get(1, sparse)))
        return false;
    if (dimensions == 0 && entries != 0)
        return false;
    // Each entry takes at least one bit (five unless sparse or ordered): a count the packet cannot
    // hold is refused before anything of its size is made.
    if (!ordered && entries > bits.Left() / (sparse ? 1 : 5))
        return false;
    std::vector<unsigned char> lengths(entries, 0);
    if (ordered)
    {
        uint32_t length;
        if (!bits.Get(5, length))
            return false;
        ++length;
        // Each round reads how many entries share the current length, in just enough bits for the
        // entries left. With 5 left that is 3 bits; if it reads 1, the next length covers some of
        // the other 4. A zero count still raises the length, so the loop ends by 32.
        for (uint32_t entry = 0; entry < entries; ++length)
        {
            uint32_t n;
            if (length >= 32 || !bits.Get(BitsFor(entries - entry), n) || n > entries - entry)
                return false;
            std::memset(lengths.data() + entry, static_cast<int>(length), n);
            entry += n;
        }
    }
    else
    {
        for (uint32_t entry = 0; entry < entries; ++entry)
        {
            uint32_t present = 1, length;
            if (sparse && !bits.Get(1, present))
                return false;
            if (!present)
                continue;
            // Refusing 31 keeps the stored length at 31 or less, within the 32 slots CodewordsFit
            // uses.
            if (!bits.Get(5, length) || length == 31)
                return false;
            lengths[entry] = static_cast<unsigned char>(length + 1);
        }
    }
    if (!CodewordsFit(lengths))
        return false;
    uint32_t lookupType;
    if (!bits.Get(4, lookupType) || lookupType > 2)
        return false;
    if (lookupType == 0)
        return true;
    uint32_t ignored, valueBits, sequence;
    if (!bits.Get(32, ignored) || !bits.Get(32, ignored) || !bits.Get(4, valueBits) || !bits.Get(1, sequence))
        return false;
    ++valueBits;
    // For 81 entries of 4 dimensions, type 1 stores 3 values and type 2 stores 324. A table
    // without entries yields no positive count and is refused.
    const int64_t values = lookupType == 1
                               ? Lookup1Values(entries, dimensions)
                               : static_cast<int64_t>(static_cast<uint32_t>(entries * dimensions));
    return values > 0 && bits.Skip(static_cast<uint64_t>(values) * valueBits);
}

bool SetupHolds(const Packet& p)
{
    if (!IsHeader(p, 5))
        return false;
    BitReader bits(p, 7);
    uint32_t codebooks;
    if (!bits.Get(8, codebooks))
        return false;
    // The count is stored less one, so 0 still means one codebook. Codebooks follow each other
    // without padding, hence the shared reader.
    for (uint32_t i = 0; i <= codebooks; ++i)
        if (!CodebookHolds(bits))
            return false;
    return true;
}

} // namespace

OggVorbisHeaderCheck CheckOggVorbisHeaders(StreamCursorInterface* cursor, const char*& reason)
{
    reason = "";
    if (!cursor)
        return OGG_VORBIS_NOT_OGG;
    const int32_t start = cursor->Tell();
    std::vector<Packet> packets;
    OggVorbisHeaderCheck result = ReadPackets(cursor, packets, 3, reason);
    // Done before the result is looked at, so that failures also leave the cursor where it began.
    cursor->Seek(start, 0);
    if (result != OGG_VORBIS_HEADERS_OK)
        return result;
    if (!IdentificationHolds(packets[0]))
        reason = "a damaged identification header";
    else if (!CommentsHold(packets[1]))
        reason = "a comment header whose sizes pass its end";
    else if (!SetupHolds(packets[2]))
        reason = "a damaged setup header";
    else
        return OGG_VORBIS_HEADERS_OK;
    return OGG_VORBIS_BAD_HEADER;
}

} // namespace qoro
