/*
 * Checks how flashrt::stream turns bytes into bit fields, numbers, strings and nested tags, and
 * what it does at the limits of a tag or of the data. Input comes from SwfWriter or literal bytes,
 * sits in a MemoryFile and is read back in the order it was written. Plain input goes through the
 * fixture's open(), while the compressed and window tests put an inflater or a buffered file in
 * between and end their stream before destroying it. Two results recur: close_tag() reports
 * whether the tag kept within its limits, and is_at_end() turns true when data is missing, not
 * when the last byte is consumed.
 */
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/rt_file.h"
#include "flashrt/rt_string.h"
#include "flashrt/stream.h"
#include "flashrt/zlib_adapter.h"
#include "tests/support/swf/MemoryFile.h"
#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using flashrt::stream;
using testsupport::MemoryFile;
using testsupport::SwfWriter;

namespace
{

void silent(bool, const char*) {}

/// A stream over bytes in memory, with the log kept quiet for malformed data.
struct StreamFixture : ::testing::Test
{
    void SetUp() override { flashrt::register_log_callback(silent); }
    // The callback is registered through a free function and would outlast the fixture, so the
    // standard logger is put back for whatever runs next.
    void TearDown() override { flashrt::register_log_callback(flashrt::standard_logger); }

    // Replaces the file and the stream of any earlier call, so a reference returned before is dead
    // once this runs again. Loops that call it once per case have to finish with one stream before
    // opening the next.
    stream& open(const std::vector<std::uint8_t>& bytes)
    {
        m_file.reset(new MemoryFile(bytes));
        m_stream.reset(new stream(m_file->file(), false));
        return *m_stream;
    }

    // Declared before the stream because members are destroyed in reverse order: the stream goes
    // first, while the file it reads from still exists.
    std::unique_ptr<MemoryFile> m_file;
    std::unique_ptr<stream> m_stream;
};

} // namespace

// Writes one long run of fields of width 0 to 32 without aligning between them, then reads the
// same list back. Writer and reader must agree on each width, because one wrong bit count shifts
// all the fields that follow.
TEST_F(StreamFixture, BitFieldsRoundTripAtEveryWidthAndOffset)
{
    struct Field
    {
        bool is_signed;
        int bits;
        // Sixty-four bits hold both the largest unsigned field, 0xFFFFFFFF, and the smallest
        // signed one, -2147483648, without a change of sign.
        std::int64_t value;
    };
    std::vector<Field> fields;
    for (int bits = 0; bits <= 32; ++bits)
    {
        const std::uint64_t max_unsigned = bits == 0 ? 0 : (bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1);
        fields.push_back({false, bits, static_cast<std::int64_t>(max_unsigned)});
        // A third of the maximum mixes ones and zeros: for width 8 it is 255 / 3 = 85, binary
        // 01010101. A reader that drops or repeats a bit could still pass with all ones, but not
        // with this.
        fields.push_back({false, bits, static_cast<std::int64_t>(max_unsigned / 3)});
        if (bits > 0)
        {
            // The two's complement range of the width: 5 bits give -16 to 15, and 1 bit gives -1
            // to 0. Width 0 is left out because the shift by bits - 1 would be negative.
            const std::int64_t min_signed = -(1ll << (bits - 1));
            const std::int64_t max_signed = (1ll << (bits - 1)) - 1;
            fields.push_back({true, bits, min_signed});
            fields.push_back({true, bits, max_signed});
            fields.push_back({true, bits, -1 < min_signed ? 0 : -1});
        }
        // A 3-bit filler between fields keeps every later field unaligned.
        fields.push_back({false, 3, 5});
    }
    SwfWriter writer;
    for (const Field& f : fields)
    {
        if (f.is_signed)
        {
            writer.writeSBits(static_cast<std::int32_t>(f.value), f.bits);
        }
        else
        {
            writer.writeUBits(static_cast<std::uint32_t>(f.value), f.bits);
        }
    }
    // The fields add up to 2739 bits, which is 342 bytes and 3 bits, so the last byte is padded
    // with 5 bits and the output has 343 bytes.
    writer.align();
    stream& in = open(writer.bytes());
    for (const Field& f : fields)
    {
        if (f.is_signed)
        {
            EXPECT_EQ(in.read_sint(f.bits), f.value) << "signed width " << f.bits;
        }
        else
        {
            EXPECT_EQ(in.read_uint(f.bits), static_cast<std::uint32_t>(f.value))
                << "unsigned width " << f.bits;
        }
    }
    // The last field ends inside the final byte. That byte counts as consumed in the position, yet
    // the end flag stays clear because no read asked for more than there was.
    EXPECT_FALSE(in.is_at_end());
    EXPECT_EQ(in.get_position(), static_cast<int>(writer.size()));
}

TEST_F(StreamFixture, ReadsKnownBitPatterns)
{
    // Bits are taken from the high end of each byte: 0xB4 is 10110100, which gives 101 = 5 and
    // then 10100 = 20.
    stream& in = open({0xB4, 0x00, 0xE0, 0x80});
    EXPECT_EQ(in.read_uint(0), 0u);
    // A field of zero bits must not fetch a byte, so the position is still 0.
    EXPECT_EQ(in.get_position(), 0);
    EXPECT_EQ(in.read_uint(3), 5u);
    EXPECT_EQ(in.read_uint(5), 20u);
    // The two fields used exactly 8 bits, so aligning here must not skip a byte: the next read
    // still gets the 0x00.
    in.align();
    EXPECT_EQ(in.read_uint(8), 0u);
    // 0xE0 starts with 111, which is -1 as a signed 3-bit field. The bool takes the 0 after it and
    // leaves four bits for the aligned read to drop.
    EXPECT_EQ(in.read_sint(3), -1);
    EXPECT_TRUE(in.read_bool() == false);
    EXPECT_EQ(in.read_u8(), 0x80); // aligned reads drop the unread bits
}

TEST_F(StreamFixture, ReadsLittleEndianNumbers)
{
    SwfWriter w;
    w.writeU8(0xFE);
    w.writeU16(0xFFFE);
    w.writeU32(0x89ABCDEF);
    // Fixed numbers carry 16 fraction bits: 0x00018000 is 98304, and 98304 / 65536 = 1.5. Likewise
    // 0xFFFF0000 is -65536 as a signed value and reads as -1.
    w.writeFixed(0x00018000);
    w.writeFixed(static_cast<std::int32_t>(0xFFFF0000));
    w.writeU16(0x3C00);
    w.writeU16(0xBC00);
    w.writeU16(0x0001);
    w.writeDouble(-2.75);
    stream& in = open(w.bytes());
    EXPECT_EQ(in.read_s8(), -2);
    EXPECT_EQ(in.read_s16(), -2);
    EXPECT_EQ(in.read_u32(), 0x89ABCDEFu);
    EXPECT_EQ(in.read_fixed(), 1.5f);
    EXPECT_EQ(in.read_fixed(), -1.0f);
    // The exponent bias is 16, not the 15 of an IEEE half float. 0x3C00 has exponent field 15 and
    // an empty mantissa, so it reads as 2^(15 - 16) = 0.5 where IEEE would give 1.
    EXPECT_EQ(in.read_float16(), 0.5f);
    EXPECT_EQ(in.read_float16(), -0.5f);
    // Exponent field 0: only the shifted mantissa (a tiny denormal) remains.
    EXPECT_GT(in.read_float16(), 0.0f);
    EXPECT_EQ(in.read_double(), -2.75);
    EXPECT_FALSE(in.is_at_end());
}

TEST_F(StreamFixture, ReadsVariableLengthUnsigned)
{
    // Each byte adds seven bits, lowest group first, and a set top bit means another byte follows.
    // So 0x80 0x01 is 0 + (1 << 7) = 128, and in the last case the fifth byte lands at bit 28,
    // giving 0x10000000.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::uint32_t>> cases = {
        {{0x7F}, 127u},
        {{0x80, 0x01}, 128u},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFFu},
        {{0x80, 0x80, 0x80, 0x80, 0x01}, 0x10000000u},
    };
    for (const auto& c : cases)
    {
        stream& in = open(c.first);
        EXPECT_EQ(in.read_vu32(), c.second);
        EXPECT_EQ(in.get_position(), static_cast<int>(c.first.size()));
    }
    // 0x1FFFFF is the largest value that fits three groups of seven bits, and 0x12345678 needs 29
    // bits and so a fifth group.
    for (std::uint32_t value : {0u, 1u, 300u, 0x1FFFFFu, 0x12345678u})
    {
        SwfWriter w;
        w.writeVU32(value);
        EXPECT_EQ(open(w.bytes()).read_vu32(), value);
    }
}

TEST_F(StreamFixture, ReadsStrings)
{
    SwfWriter w;
    w.writeString("hello");
    w.writeStringWithLength("");
    w.writeStringWithLength("a much longer name than fourteen");
    w.writeU8(5);
    w.writeBytes("ab\0cd", 5);
    w.writeU8(0x77);
    stream& in = open(w.bytes());
    // Starts with a text so that the reads are seen to replace the old content and not to append
    // to it.
    flashrt::rt_string s("old");
    in.read_string(&s);
    EXPECT_STREQ(s.c_str(), "hello");
    in.read_string_with_length(&s);
    EXPECT_STREQ(s.c_str(), "");
    in.read_string_with_length(&s);
    EXPECT_STREQ(s.c_str(), "a much longer name than fourteen");
    in.read_string_with_length(&s);
    EXPECT_STREQ(s.c_str(), "ab");
    EXPECT_EQ(in.read_u8(), 0x77); // the rest of the declared bytes was consumed
}

// A container tag with four tags inside, followed by two tags at the top level. A loader may leave
// part of a body unread: close_tag() moves to the end of the tag, so the next open_tag() finds a
// header.
TEST_F(StreamFixture, TagsNestWithShortAndLongHeaders)
{
    SwfWriter w;
    w.beginTag(39, true); // a sprite-like container with a long header
    w.writeU16(1);
    w.writeTag(1, {});
    w.writeTag(26, std::vector<std::uint8_t>(3, 0xAA));
    w.writeTag(12, std::vector<std::uint8_t>(100, 0xBB));
    w.writeTag(0, {});
    w.endTag();
    w.writeTag(2, std::vector<std::uint8_t>(70000, 0xCC), true);
    w.writeTag(0, {});
    stream& in = open(w.bytes());

    EXPECT_EQ(in.open_tag(), 39);
    const int sprite_end = in.get_tag_end_position();
    // Container header 2 + 4, the u16 2, tag 1 with a bare header 2, tag 26 with 2 + 3, tag 12
    // with 6 + 100, end tag 2: 123 bytes in all. A body of 100 bytes does not fit the six-bit
    // length of a short header, hence the 6.
    EXPECT_EQ(sprite_end, static_cast<int>(2 + 4 + 2 + 2 + 5 + 106 + 2));
    EXPECT_EQ(in.read_u16(), 1);
    std::vector<int> inner;
    while (in.get_position() < sprite_end)
    {
        const int type = in.open_tag();
        inner.push_back(type);
        if (type == 26)
        {
            in.read_u8(); // a loader that stops early
        }
        EXPECT_TRUE(in.close_tag());
    }
    EXPECT_EQ(inner, (std::vector<int>{1, 26, 12, 0}));
    // The end tag closed the loop exactly at the container's end, so this close has nothing left
    // to skip.
    EXPECT_TRUE(in.close_tag());
    EXPECT_EQ(in.get_position(), sprite_end);

    EXPECT_EQ(in.open_tag(), 2);
    EXPECT_EQ(in.get_tag_end_position(), sprite_end + 6 + 70000);
    EXPECT_TRUE(in.close_tag());
    EXPECT_EQ(in.get_position(), sprite_end + 6 + 70000);
    EXPECT_EQ(in.open_tag(), 0);
    EXPECT_TRUE(in.close_tag());
    EXPECT_FALSE(in.is_at_end());
}

TEST_F(StreamFixture, KnownTagCodes)
{
    // The first two bytes are 0x0043, which is (1 << 6) | 3: type 1 with 3 bytes, ending at 2 + 3
    // = 5. In 0x003F the length field is 63, which announces a 32-bit length; 0x00011170 is 70000,
    // counted from position 11.
    stream& in = open({0x43, 0x00, 1, 2, 3, 0x3F, 0x00, 0x70, 0x11, 0x01, 0x00});
    EXPECT_EQ(in.open_tag(), 1);
    EXPECT_EQ(in.get_tag_end_position(), 5);
    EXPECT_TRUE(in.close_tag());
    EXPECT_EQ(in.get_position(), 5);
    EXPECT_EQ(in.open_tag(), 0);
    EXPECT_EQ(in.get_tag_end_position(), 11 + 70000);
    // Only the header is there: the tag end cannot be reached.
    EXPECT_FALSE(in.close_tag());
    EXPECT_TRUE(in.is_at_end());
}

TEST_F(StreamFixture, ReadsPastTheDataGiveZerosAndStayInside)
{
    stream& in = open({0x12, 0x34});
    // The two bytes that exist fill the low half and the missing ones read as zero, so a short
    // read keeps what did arrive.
    EXPECT_EQ(in.read_u32(), 0x3412u);
    EXPECT_TRUE(in.is_at_end());
    EXPECT_EQ(in.read_u32(), 0u);
    EXPECT_EQ(in.read_uint(13), 0u);
    EXPECT_EQ(in.read_vu32(), 0u);
    flashrt::rt_string s("x");
    in.read_string(&s);
    EXPECT_STREQ(s.c_str(), "");
    // The largest possible length must neither overflow the position nor move the file, which
    // stays at 2 below.
    in.read_string_with_length(INT_MAX, &s);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(m_file->position(), 2);
}

TEST_F(StreamFixture, LoaderCannotReadOrSeekPastItsTag)
{
    SwfWriter w;
    w.writeTag(10, {1, 2, 3});
    w.writeTag(11, {9});
    stream& in = open(w.bytes());
    EXPECT_EQ(in.open_tag(), 10);
    EXPECT_EQ(in.read_u16(), 0x0201);
    EXPECT_EQ(in.read_u32(), 3u); // one byte of the tag, then zeros
    // Position 7 exists in the data but lies past this tag, whose 2 header and 3 body bytes end at
    // 5. The limit for a seek is the open tag and not the file.
    EXPECT_EQ(in.set_position(7), flashrt::rt_file::SEEK_FAILED);
    EXPECT_EQ(in.set_position(-1), flashrt::rt_file::SEEK_FAILED);
    EXPECT_FALSE(in.close_tag()); // the overrun is reported
    EXPECT_FALSE(in.is_at_end()); // but the data did not end: the next tag reads normally
    EXPECT_EQ(in.open_tag(), 11);
    EXPECT_EQ(in.read_u8(), 9);
    EXPECT_TRUE(in.close_tag());
}

TEST_F(StreamFixture, InnerTagLongerThanItsContainerIsCut)
{
    SwfWriter w;
    w.beginTag(39);
    // The header claims far more than the single byte written after it, so the stream has to cut
    // the inner tag at its container's end.
    w.writeRawTagHeader(26, 0x7FFFFFF0u, true);
    w.writeU8(0x55);
    w.endTag();
    w.writeTag(9, {1, 2, 3});
    stream& in = open(w.bytes());
    EXPECT_EQ(in.open_tag(), 39);
    const int outer_end = in.get_tag_end_position();
    EXPECT_EQ(in.open_tag(), 26);
    EXPECT_EQ(in.get_tag_end_position(), outer_end);
    EXPECT_EQ(in.read_u8(), 0x55);
    // The loader read no byte too many, but the declared length did not fit, so the inner close
    // fails. The container itself is intact and closes normally.
    EXPECT_FALSE(in.close_tag());
    EXPECT_TRUE(in.close_tag());
    EXPECT_EQ(in.open_tag(), 9);
    EXPECT_TRUE(in.close_tag());
    EXPECT_FALSE(in.is_at_end());
}

TEST_F(StreamFixture, HugeTagLengthsAreErrorsAtTheTopLevel)
{
    // As signed 32-bit numbers the first two are -1 and the smallest int, and the third overflows
    // once the 6 header bytes are added. The last is an ordinary length that the 4 bytes of body
    // cannot satisfy.
    for (std::uint32_t length : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 1000u})
    {
        SwfWriter w;
        w.writeRawTagHeader(6, length, true);
        w.writeU32(0x01020304);
        stream& in = open(w.bytes());
        EXPECT_EQ(in.open_tag(), 6);
        EXPECT_GE(in.get_tag_end_position(), in.get_position());
        EXPECT_EQ(in.read_u32(), 0x01020304u);
        EXPECT_EQ(in.read_u32(), 0u);
        EXPECT_FALSE(in.close_tag()) << length;
        EXPECT_TRUE(in.is_at_end());
        // Never moved backwards and never outside the data.
        EXPECT_GE(in.get_position(), 10);
        EXPECT_LE(m_file->position(), 10);
    }
}

TEST_F(StreamFixture, TruncatedShortTagHeader)
{
    // The missing second header byte reads as zero, which leaves 0x0043: type 1 with 3 bytes that
    // are not there.
    stream& in = open({0x43});
    EXPECT_EQ(in.open_tag(), 1);
    EXPECT_TRUE(in.is_at_end());
    EXPECT_FALSE(in.close_tag());
}

TEST_F(StreamFixture, CompressedBodyReadsThroughTheInflater)
{
    SwfWriter tags;
    for (int i = 0; i < 300; ++i)
    {
        // Body lengths run from 0 to 199, on both sides of the short header's limit, and each
        // fifth tag asks for the long form even when its body is small.
        std::vector<std::uint8_t> body(static_cast<std::size_t>(i * 7 % 200));
        for (std::size_t j = 0; j < body.size(); ++j)
        {
            body[j] = static_cast<std::uint8_t>(i + j);
        }
        tags.writeTag(i % 60 + 1, body, i % 5 == 0);
    }
    tags.writeTag(0, {});
    testsupport::SwfHeader header;
    const std::vector<std::uint8_t> movie = SwfWriter::makeMovie(header, tags.bytes(), true);
    MemoryFile file(movie);
    std::uint8_t head[8];
    ASSERT_EQ(file.file()->read_bytes(head, 8), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 3), "CWS");
    // Little-endian, like the numbers in the body. The top byte is widened before its shift
    // because 24 places could reach the sign bit of an int.
    const std::uint32_t length =
        head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<std::uint32_t>(head[7]) << 24);

    flashrt::rt_file* body = flashrt::zlib_adapter::make_inflater(file.file());
    {
        stream in(body, true);
        EXPECT_TRUE(in.get_compressed());
        // These 65 bits take 8 bytes and 1 bit, so the align that follows drops 7 bits before the
        // frame rate. The value itself is not needed.
        in.read_uint(5 + 4 * 15); // the frame rectangle of the default header
        in.align();
        EXPECT_EQ(in.read_u16(), header.frameRate);
        EXPECT_EQ(in.read_u16(), header.frameCount);
        int count = 0;
        int last_type = -1;
        // The length in the header counts the 8 bytes read above, while the inflater's positions
        // start at 0 with the body, hence the subtraction.
        while (static_cast<std::uint32_t>(in.get_position()) < length - 8 && !in.is_at_end())
        {
            last_type = in.open_tag();
            // Tag 150 has a body of 150 * 7 % 200 = 50 bytes, so the four-byte read and the seek
            // back both stay inside it.
            if (count == 150)
            {
                // A loader that seeks back inside its tag forces a rewind of the inflater.
                const int start = in.get_position();
                in.read_u32();
                EXPECT_EQ(in.set_position(start), start);
            }
            EXPECT_TRUE(in.close_tag());
            ++count;
        }
        EXPECT_EQ(count, 301);
        EXPECT_EQ(last_type, 0);
        EXPECT_FALSE(in.is_at_end());
    }
    // Destroyed by hand, after the inner block has ended the stream that reads from it and while
    // the memory file below it still exists.
    flashrt::destruct(body);
}

TEST_F(StreamFixture, TruncatedCompressedBodySetsTheAtEndFlag)
{
    SwfWriter tags;
    std::vector<std::uint8_t> payload(5000);
    std::uint32_t state = 99;
    for (auto& byte : payload)
    {
        // Pseudo-random bytes hardly compress, so half of the packed data still carries the tag
        // header but not the whole body. The byte comes from the middle of the state because the
        // low bits of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    tags.writeTag(9, payload, true);
    std::vector<std::uint8_t> packed = SwfWriter::compress(tags.bytes());
    packed.resize(packed.size() / 2);
    MemoryFile file(packed);
    flashrt::rt_file* body = flashrt::zlib_adapter::make_inflater(file.file());
    {
        stream in(body, true);
        EXPECT_EQ(in.open_tag(), 9);
        EXPECT_FALSE(in.close_tag());
        EXPECT_TRUE(in.is_at_end());
    }
    flashrt::destruct(body);
}

namespace
{

/// The input a stream reads in the window tests: plain bytes through the buffered file, or their
/// zlib form through the inflater.
struct WindowedInput
{
    WindowedInput(const std::vector<std::uint8_t>& plain, bool compressed)
        : source(compressed ? SwfWriter::compress(plain) : plain),
          file(compressed ? flashrt::zlib_adapter::make_inflater(source.file())
                          : flashrt::get_buffered_file(source.file()))
    {
    }
    ~WindowedInput() { flashrt::destruct(file); }

    // Must stay declared before the file, which is built from it in the initializer list. The
    // destructor body ends the file first, while this source is still alive.
    MemoryFile source;
    flashrt::rt_file* file;
};

} // namespace

TEST_F(StreamFixture, FieldsAcrossTheInputWindowEdgeReadWhole)
{
    // The buffered file holds 4096 bytes at a time and the inflater 65536: fields that start a few
    // bytes before those edges are served partly from one fill and partly from the next.
    struct Input
    {
        bool compressed;
        int edge;
    };
    for (const Input input : {Input{false, 4096}, Input{true, 65536}})
    {
        // The distance picks the field that is split. At 1 the u16 has one byte on each side, at 2
        // the u32 starts exactly on the edge, and at 3 and 4 the u32 is split 1 + 3 and 2 + 2.
        for (int before = 1; before <= 4; ++before)
        {
            SCOPED_TRACE("compressed " + std::to_string(input.compressed) + ", field at edge - " +
                         std::to_string(before));
            const int start = input.edge - before;
            std::vector<std::uint8_t> plain(static_cast<std::size_t>(start), 0x11);
            const std::vector<std::uint8_t> fields = {
                0x34,         0x12,                // u16 0x1234
                0x78,         0x56, 0x34, 0x12,    // u32 0x12345678
                0xAB,         0xCD, 0xEF,          // bit fields 12 (0xABC) and 11 (0x6F7), 1 bit left over
                'e',          'd',  'g',  'e',  0, // string "edge"
                (3 << 6) | 4, 0,    9,    8,    7, 6}; // tag 3 of 4 bytes
            std::vector<std::uint8_t> full = plain;
            // The first copy crosses the edge. The second starts 20 bytes later, wholly behind it,
            // and shows that reading goes on correctly after the refill.
            for (int copy = 0; copy < 2; ++copy)
            {
                full.insert(full.end(), fields.begin(), fields.end());
            }
            WindowedInput in_file(full, input.compressed);
            stream in(in_file.file, input.compressed);
            std::vector<std::uint8_t> skipped(static_cast<std::size_t>(start));
            ASSERT_EQ(in.read_aligned_bytes(skipped.data(), start), start);
            for (int copy = 0; copy < 2; ++copy)
            {
                EXPECT_EQ(in.read_u16(), 0x1234);
                EXPECT_EQ(in.read_u32(), 0x12345678u);
                EXPECT_EQ(in.read_uint(12), 0xABCu);
                EXPECT_EQ(in.read_uint(11), 0x6F7u);
                flashrt::rt_string text;
                in.read_string(&text);
                EXPECT_STREQ(text.c_str(), "edge");
                EXPECT_EQ(in.open_tag(), 3);
                EXPECT_EQ(in.read_u8(), 9);
                EXPECT_TRUE(in.close_tag());
            }
            EXPECT_EQ(in.get_position(), static_cast<int>(full.size()));
            EXPECT_FALSE(in.is_at_end());
        }
    }
}

// Runs the same tag limits through both kinds of input. The bytes after each overrun tag are a
// header with bits set, so anything taken from beyond the end would change the expected zeros or
// lengthen the text.
TEST_F(StreamFixture, TagAndDataEndsHoldForFieldsTakenFromTheInputWindow)
{
    SwfWriter w;
    w.writeTag(10, {1, 2, 3});
    w.writeTag(11, {'a', 'b'}); // a string without its zero byte
    w.writeTag(12, {0xF0});
    w.writeTag(13, {9});
    w.writeBytes("\x12\x34", 2); // the data ends inside the next field
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "inflater" : "buffered file");
        WindowedInput in_file(w.bytes(), compressed);
        stream in(in_file.file, compressed);
        EXPECT_EQ(in.open_tag(), 10);
        EXPECT_EQ(in.read_u16(), 0x0201);
        EXPECT_EQ(in.read_u32(), 3u); // one byte of the tag, then zeros
        EXPECT_FALSE(in.close_tag());
        EXPECT_FALSE(in.is_at_end());

        EXPECT_EQ(in.open_tag(), 11);
        flashrt::rt_string text;
        in.read_string(&text);
        EXPECT_STREQ(text.c_str(), "ab"); // cut at the tag's end
        EXPECT_FALSE(in.close_tag());

        EXPECT_EQ(in.open_tag(), 12);
        EXPECT_EQ(in.read_uint(4), 0xFu);
        EXPECT_EQ(in.read_uint(12), 0u); // 4 bits of the tag, then zeros
        EXPECT_FALSE(in.close_tag());

        EXPECT_EQ(in.open_tag(), 13);
        EXPECT_TRUE(in.close_tag()); // the unread byte is stepped over
        EXPECT_EQ(in.read_u32(), 0x3412u);
        EXPECT_TRUE(in.is_at_end());
    }
}

TEST_F(StreamFixture, TruncatedCompressedBodyDeliversItsPrefixThenZeros)
{
    // With values below 32 the data packs to roughly five eighths. Two thirds of that should give
    // back about 133000 bytes, which is past the first 65536 and short of the full 200000.
    std::vector<std::uint8_t> plain(200000);
    std::uint32_t state = 7;
    for (auto& byte : plain)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>((state >> 16) % 32);
    }
    std::vector<std::uint8_t> packed = SwfWriter::compress(plain);
    packed.resize(packed.size() * 2 / 3);
    MemoryFile file(packed);
    flashrt::rt_file* body = flashrt::zlib_adapter::make_inflater(file.file());
    {
        stream in(body, true);
        // Whole u32 fields until the body runs out: every byte that arrives is the plain byte, and
        // the field that the end cuts reads the missing bytes as zero.
        int position = 0;
        while (!in.is_at_end() && position + 4 <= static_cast<int>(plain.size()))
        {
            const std::uint32_t value = in.read_u32();
            // The zeros that fill up a cut field do not advance the position, so the difference
            // counts real bytes. It is 0 when the body ended exactly between two fields, since the
            // flag is set by the read after that.
            const int arrived = in.get_position() - position;
            ASSERT_GE(arrived, 0);
            ASSERT_LE(arrived, 4);
            std::uint32_t expected = 0;
            for (int i = 0; i < arrived; ++i)
            {
                // Rebuilds the field lowest byte first from the bytes that arrived. With 2 of 4
                // bytes just the low 16 bits are compared and the upper half must be zero.
                expected |= static_cast<std::uint32_t>(plain[static_cast<std::size_t>(position + i)])
                            << (8 * i);
            }
            ASSERT_EQ(value, expected) << "at " << position;
            position += arrived;
        }
        EXPECT_TRUE(in.is_at_end());
        EXPECT_GT(position, 65536); // more than one window arrived
        EXPECT_LT(position, static_cast<int>(plain.size()));
        EXPECT_EQ(in.read_u16(), 0);
    }
    flashrt::destruct(body);
}
