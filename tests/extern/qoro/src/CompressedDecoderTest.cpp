// Ogg Vorbis and Musepack decoding against the formats' own tools, looping, seeking, broken input,
// the standard-I/O shim the Vorbis library reads through, and playback through emitters.
#include "CompressedTestSupport.h"
#include "EmitterFixture.h"

#include "extern/qoro/src/DataObj.h"
#include "extern/qoro/src/DecoderMPC8.h"
#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/DecoderStbVorbis.h"
#include "extern/qoro/src/QoroUtils.h"
#include "extern/qoro/src/StreamCFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{

using qoro_test::DecoderUnderTest;
using qoro_test::EncodedTone;
using qoro_test::MakeTone;
using qoro_test::TempDir;

// Only the exact string "ogg" picks the Vorbis factory; any other value gives the Musepack one.
// MakeTone splits its tools on the same test, so one kind string selects a matching encoder and
// decoder.
qoro::DecoderFactory FactoryOf(const std::string& kind)
{
    return kind == "ogg" ? &qoro::DecoderStbVorbisFactory : &qoro::DecoderMPC8Factory;
}

/// Largest difference between two sample runs over their common length.
int MaxDifference(const std::vector<int16_t>& a, const int16_t* b, std::size_t count)
{
    int worst = 0;
    // Indexes both runs up to `count` without checking sizes, so callers first assert the length
    // or choose an offset that leaves enough samples. The int16_t operands are promoted to int, so
    // even 32767 minus -32768, which is 65535, does not overflow.
    for (std::size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// Encodes a tone with the format's tool, decodes it in pieces through the cursor and compares with
// the tool's own decoding. Sample counts must agree exactly, while each sample may differ by up to
// 2.
TEST(CompressedDecoderTest, DecodesLikeTheFormatsOwnTools)
{
    struct ToolCase
    {
        const char* kind;
        int channels;
        int frames;
        int chunk; // bytes per Decode call; odd sizes check that only whole frames are written
    };
    // A chunk of 1001 bytes holds 500 mono frames and one spare byte; 18434 bytes hold 4608 stereo
    // frames and two spare bytes. The chunk of 4096 bytes divides evenly into 1024 stereo frames.
    const ToolCase cases[] = {
        {"ogg", 2, 22050, 4096}, {"ogg", 1, 7001, 1001},  {"mpc", 2, 22050, 4096},
        {"mpc", 1, 7001, 1001},  {"mpc", 2, 5000, 18434}, // more than one library frame per call
    };
    for (const ToolCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.channels) + "ch " +
                     std::to_string(c.chunk));
        TempDir dir;
        const EncodedTone tone = MakeTone(dir, c.kind, c.channels, c.frames);
        ASSERT_TRUE(tone.ok) << "the encoder or decoder tool failed";
        DecoderUnderTest under(FactoryOf(c.kind), tone.file);
        qoro::DecoderCursorInterface* cursor = under.NewCursor();
        const qoro::TrackParams& p = cursor->GetTrackParams();
        EXPECT_EQ(p.numChannels, c.channels);
        EXPECT_EQ(p.samplingRate, 44100);
        EXPECT_EQ(p.bitsPerSample, 16);
        // `numSamples` counts frames per channel, while the reference holds interleaved values:
        // 22050 stereo frames make 44100 values.
        EXPECT_EQ(static_cast<std::size_t>(p.numSamples) * c.channels, tone.reference.size());
        const std::vector<int16_t> got = qoro_test::AsSamples(qoro_test::DecodeAll(cursor, c.chunk));
        // This must stop the test on a mismatch, because the comparison below indexes the
        // reference by the decoded size.
        ASSERT_EQ(got.size(), tone.reference.size());
        EXPECT_LE(MaxDifference(tone.reference, got.data(), got.size()), 2);
        // Without looping, a cursor that has delivered its whole track reports no more data.
        EXPECT_FALSE(cursor->HasData());
    }
}

// Each call asks for 600 mono frames (1200 bytes) of a 1000-frame track. The first returns frames
// 0 to 599, the second only the remaining 400 (800 bytes), and the third starts again from frame
// 0. A caller that loops Vorbis must therefore accept a short count at the wrap, unlike with
// Musepack in the next test.
TEST(CompressedDecoderTest, VorbisLoopRewindsAfterTheCallThatReachesTheEnd)
{
    TempDir dir;
    const EncodedTone tone = MakeTone(dir, "ogg", 1, 1000);
    ASSERT_TRUE(tone.ok);
    DecoderUnderTest under(&qoro::DecoderStbVorbisFactory, tone.file);
    qoro::DecoderCursorInterface* cursor = under.NewCursor();
    ASSERT_EQ(cursor->GetTrackParams().numSamples, 1000);
    cursor->SetLoop(true);
    // The second buffer is filled with a marker value, so an untouched tail can be told apart from
    // decoded silence.
    std::vector<int16_t> first(600), second(600, 0x5555), third(600);
    EXPECT_EQ(cursor->Decode(first.data(), 1200), 1200);
    EXPECT_EQ(cursor->Decode(second.data(), 1200), 800);
    EXPECT_EQ(second[400], 0x5555) << "nothing written past the end of the track";
    // The short count above does not mean the track is over: with looping on, the cursor still has
    // data.
    EXPECT_TRUE(cursor->HasData());
    EXPECT_EQ(cursor->Decode(third.data(), 1200), 1200);
    // Equality can be exact here, since the same decoder produces the same frames twice; the
    // tolerance is for comparing with the external tool.
    EXPECT_EQ(third, first);
    // The track is mono, so frame 600 is also index 600 of the reference. The second call's 400
    // frames are compared with that tail.
    EXPECT_LE(MaxDifference(std::vector<int16_t>(tone.reference.begin() + 600, tone.reference.end()),
                            second.data(), 400),
              2);
}

// One request of 1500 frames on a 1000-frame track must be filled completely: frames 0 to 999,
// then 0 to 499. The caller sees no short count at the wrap, which is where this cursor differs
// from the Vorbis one.
TEST(CompressedDecoderTest, MusepackLoopWrapsInsideOneCall)
{
    TempDir dir;
    const EncodedTone tone = MakeTone(dir, "mpc", 1, 1000);
    ASSERT_TRUE(tone.ok);
    DecoderUnderTest under(&qoro::DecoderMPC8Factory, tone.file);
    qoro::DecoderCursorInterface* cursor = under.NewCursor();
    ASSERT_EQ(cursor->GetTrackParams().numSamples, 1000);
    cursor->SetLoop(true);
    std::vector<int16_t> out(1500);
    ASSERT_EQ(cursor->Decode(out.data(), 3000), 3000);
    EXPECT_LE(MaxDifference(tone.reference, out.data(), 1000), 2);
    EXPECT_LE(MaxDifference(tone.reference, out.data() + 1000, 500), 2) << "frames 0 to 499 again";
    // The rest of the last library frame is kept for the next call: frames 500 on.
    std::vector<int16_t> next(100);
    // A cursor that threw away its buffered frames at the end of the previous call would go on
    // from a later frame here.
    ASSERT_EQ(cursor->Decode(next.data(), 200), 200);
    EXPECT_LE(MaxDifference(std::vector<int16_t>(tone.reference.begin() + 500, tone.reference.end()),
                            next.data(), 100),
              2);
}

// Runs the same steps on both formats: read a little, seek into the middle, seek past the end,
// then return to the start. After each seek the next samples decoded show where the cursor really
// stands, rather than relying on the return value alone.
TEST(CompressedDecoderTest, VorbisSeeksToAnyFrameAndMusepackOnlyToTheStart)
{
    for (const char* kind : {"ogg", "mpc"})
    {
        SCOPED_TRACE(kind);
        TempDir dir;
        const EncodedTone tone = MakeTone(dir, kind, 1, 3000);
        ASSERT_TRUE(tone.ok);
        DecoderUnderTest under(FactoryOf(kind), tone.file);
        qoro::DecoderCursorInterface* cursor = under.NewCursor();
        const bool vorbis = std::string(kind) == "ogg";
        std::vector<int16_t> head(100), more(100);
        // Moves the position to frame 100, so that a refused seek, which goes on from 100, cannot
        // be confused with one that went back to frame 0.
        ASSERT_EQ(cursor->Decode(head.data(), 200), 200);

        // A sound restarted at a saved position: Vorbis goes on from that frame, quietly.
        testing::internal::CaptureStdout();
        const int32_t sought = cursor->Seek(2000);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "");
        ASSERT_EQ(cursor->Decode(more.data(), 200), 200);
        const std::size_t from = vorbis ? 2000 : 100; // a refused seek keeps the position
        // Seek answers 0 on success and -1 on refusal. Musepack refuses frame 2000 although it
        // lies inside the track, and prints nothing about it.
        EXPECT_EQ(sought, vorbis ? 0 : -1);
        EXPECT_LE(
            MaxDifference(std::vector<int16_t>(tone.reference.begin() + static_cast<std::ptrdiff_t>(from),
                                               tone.reference.end()),
                          more.data(), 100),
            2);

        // Past the end: refused and reported; the position stays.
        testing::internal::CaptureStdout();
        // The track has 3000 frames, so 3001 lies outside it. Vorbis prints a warning; Musepack
        // refuses as silently as it did for a position inside the track.
        EXPECT_EQ(cursor->Seek(3001), -1);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, vorbis ? "[QORO W4] Decoder seek failed : position is outside stream\n" : "");

        // Both formats accept frame 0, even straight after a refused seek, and then repeat the
        // first 100 frames exactly.
        EXPECT_EQ(cursor->Seek(0), 0);
        ASSERT_EQ(cursor->Decode(more.data(), 200), 200);
        EXPECT_EQ(more, head);
    }
}

/// LSB-first bits, as the Vorbis setup header stores them.
class VorbisBits
{
public:
    // Appends the low `count` bits of `value`, lowest first, and returns the object so that fields
    // can be chained. Put(5, 3) followed by Put(1, 1) writes the bits 1, 0, 1, 1 and leaves the
    // byte 13. `count` must not pass 32, as a larger shift of a 32-bit value is undefined.
    VorbisBits& Put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i, ++m_bit)
        {
            // A zero byte is opened only when its first bit is about to be written, so `back()` is
            // valid below and unused high bits of the last byte stay 0.
            if (m_bit % 8 == 0)
                bytes.push_back(0);
            bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << (m_bit % 8));
        }
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    // Total bits written so far. Fields are not aligned to bytes, so the next one starts at bit
    // `m_bit % 8` of the last byte.
    int m_bit = 0;
};

// Puts the common start of a Vorbis header packet before the body: a type byte (1 identification,
// 3 comment, 5 setup) and the word "vorbis".
std::vector<uint8_t> VorbisHeader(uint8_t type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out{type, 'v', 'o', 'r', 'b', 'i', 's'};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Shifting makes the byte order independent of the host: 0x1234 is appended as 34 12 00 00.
void PutLE32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

/// One Ogg page holding whole packets (flags: 2 first page); the checksum is left 0.
std::vector<uint8_t> OggPage(uint8_t flags, uint32_t sequence,
                             const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<uint8_t> table, body;
    for (const std::vector<uint8_t>& packet : packets)
    {
        std::size_t left = packet.size();
        // Ogg gives a packet's length as a run of 255s closed by a value below 255. A 600-byte
        // packet becomes 255, 255, 90, and a 255-byte one becomes 255, 0; without that closing 0
        // the packet would be taken to continue on the next page.
        for (; left >= 255; left -= 255)
            table.push_back(255);
        table.push_back(static_cast<uint8_t>(left));
        body.insert(body.end(), packet.begin(), packet.end());
    }
    // The capture pattern, version 0, the flags, and eight bytes of granule position left at 0,
    // since these pages carry headers and no audio.
    std::vector<uint8_t> page{'O', 'g', 'g', 'S', 0, flags, 0, 0, 0, 0, 0, 0, 0, 0};
    // The stream's serial number. The pages must share it to count as one logical stream.
    PutLE32(page, 0x1234);
    PutLE32(page, sequence);
    PutLE32(page, 0);
    // The table's size is stored in one byte, so the packets given to one page may need at most
    // 255 length entries between them.
    page.push_back(static_cast<uint8_t>(table.size()));
    page.insert(page.end(), table.begin(), table.end());
    page.insert(page.end(), body.begin(), body.end());
    return page;
}

/// A mono 8000 Hz stream's three headers: the comment packet and the setup packet's codebook given.
std::vector<uint8_t> OggHeaders(const std::vector<uint8_t>& comment, const std::vector<uint8_t>& setup)
{
    std::vector<uint8_t> identification;
    PutLE32(identification, 0); // version
    identification.push_back(1);
    PutLE32(identification, 8000);
    // The maximum, nominal and minimum bitrates; 0 leaves them unset.
    for (int i = 0; i < 3; ++i)
        PutLE32(identification, 0);
    // Each half of the byte is a power of two: the low 6 gives 64 and the high 8 gives 256.
    identification.push_back(0x86); // block sizes 64 and 256
    // The framing bit, which has to be set for the identification header to be valid.
    identification.push_back(1);
    // The identification packet has the first page to itself, as Ogg Vorbis requires; the comment
    // and setup packets share the second.
    std::vector<uint8_t> stream = OggPage(2, 0, {VorbisHeader(1, identification)});
    const std::vector<uint8_t> second = OggPage(0, 1, {VorbisHeader(3, comment), VorbisHeader(5, setup)});
    stream.insert(stream.end(), second.begin(), second.end());
    return stream;
}

// The vendor text written is the two bytes "qo" whatever length is declared, and no comments
// follow whatever their count says. Only (2, 0) therefore describes the packet truthfully; other
// arguments make sizes that disagree with the content. The closing 1 is the framing bit.
std::vector<uint8_t> CommentPacket(uint32_t vendorLength, uint32_t comments)
{
    std::vector<uint8_t> out;
    PutLE32(out, vendorLength);
    out.insert(out.end(), {'q', 'o'});
    PutLE32(out, comments);
    out.push_back(1);
    return out;
}

/// One codebook of one dimension, its entries' lengths given (0: an unused entry of a sparse book).
std::vector<uint8_t> SetupPacket(uint32_t entries, bool sparse, const std::vector<uint32_t>& lengths)
{
    // In order: the number of codebooks less one, the three-byte codebook sync pattern, the
    // dimensions, the entry count, then the ordered and sparse flags. `entries` is written as
    // given and need not match the number of lengths, which lets a test declare far more entries
    // than it stores.
    VorbisBits bits;
    bits.Put(0, 8)
        .Put(0x42, 8)
        .Put(0x43, 8)
        .Put(0x56, 8)
        .Put(1, 16)
        .Put(entries, 24)
        .Put(0, 1)
        .Put(sparse, 1);
    for (uint32_t length : lengths)
    {
        // A sparse book has a presence bit before each entry, and an unused entry has no length
        // after it. A dense book has no such bit, so its lengths must be nonzero here.
        if (sparse)
            bits.Put(length != 0, 1);
        // Lengths 1 to 32 are stored less one in five bits, so 32 is written as 31, the largest
        // value the field holds.
        if (length != 0)
            bits.Put(length - 1, 5);
    }
    bits.Put(0, 4); // no lookup table
    return bits.bytes;
}

// Headers whose sizes the Vorbis library would trust: a vendor length past the packet (it writes
// before its buffer), a comment count no packet can hold, a 32-bit code length or a Huffman tree
// with more codes than room in a sparse book (the library gives up holding memory), a book with
// more entries than the packet has bits. Each is refused before the library sees it.
TEST(CompressedDecoderTest, DamagedVorbisHeadersAreRefusedBeforeTheLibraryReadsThem)
{
    // Each case damages one packet and keeps the other one good, so the printed reason can only
    // come from the intended damage. The good book has two codes of length 1, which fill the
    // Huffman tree exactly.
    const std::vector<uint8_t> goodComment = CommentPacket(2, 0);
    const std::vector<uint8_t> goodSetup = SetupPacket(2, false, {1, 1});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> stream;
        const char* reason;
    };
    // In the overfull case three codes of length 1 each claim half of the tree, 3/2 in total. In
    // the last case 16777215 dense entries at five bits each would need over 10 million bytes,
    // while two lengths are stored.
    const Case cases[] = {
        {"vendor length past the end", OggHeaders(CommentPacket(0xFFFFFFFFu, 0), goodSetup),
         "a comment header whose sizes pass its end"},
        {"comment count past the end", OggHeaders(CommentPacket(2, 0x40000000u), goodSetup),
         "a comment header whose sizes pass its end"},
        {"32-bit length in a sparse book", OggHeaders(goodComment, SetupPacket(4, true, {2, 32, 0, 2})),
         "a damaged setup header"},
        // Three codes of 16 entries: the book stays sparse.
        {"overfull tree in a sparse book",
         OggHeaders(goodComment, SetupPacket(16, true, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
         "a damaged setup header"},
        {"more entries than bits", OggHeaders(goodComment, SetupPacket(0xFFFFFF, false, {1, 1})),
         "a damaged setup header"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The capture spans both construction and cursor creation, and the output is compared as a
        // whole, so an extra message at either step would fail the test as well.
        testing::internal::CaptureStdout();
        DecoderUnderTest under(&qoro::DecoderStbVorbisFactory, c.stream);
        qoro::DecoderCursorInterface* cursor = under.NewCursor();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("[QORO W3] Could not open vorbis stream, error 20\n"
                                   "[QORO W3] Vorbis stream refused: ") +
                           c.reason + "\n");
        // A refused stream still gives a cursor object that can be called; it reports no channels
        // and decodes 0 bytes.
        EXPECT_EQ(cursor->GetTrackParams().numChannels, 0);
        char buffer[64];
        EXPECT_EQ(cursor->Decode(buffer, sizeof(buffer)), 0);
    }
}

TEST(CompressedDecoderTest, BrokenStreamsAreRefusedOrEndTheCall)
{
    TempDir dir;
    const EncodedTone ogg = MakeTone(dir, "ogg", 2, 4410);
    ASSERT_TRUE(ogg.ok);
    // A fixed pattern, the same on each run. It starts 0, 37, 74, 111, so it matches neither
    // format's opening bytes.
    std::vector<uint8_t> notOgg(200);
    for (std::size_t i = 0; i < notOgg.size(); ++i)
        notOgg[i] = static_cast<uint8_t>(i * 37);
    const std::vector<std::vector<uint8_t>> refused = {
        std::vector<uint8_t>(ogg.file.begin(), ogg.file.begin() + 40), // cut inside the headers
        std::vector<uint8_t>(ogg.file.begin(), ogg.file.begin() + 4),  // the capture pattern alone
        notOgg,
        std::vector<uint8_t>(),
    };
    for (const std::vector<uint8_t>& bytes : refused)
    {
        SCOPED_TRACE(bytes.size());
        testing::internal::CaptureStdout();
        DecoderUnderTest under(&qoro::DecoderStbVorbisFactory, bytes);
        qoro::DecoderCursorInterface* cursor = under.NewCursor();
        const std::string out = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. The error number is left open because it may differ between the inputs.
        EXPECT_EQ(out.rfind("[QORO W3] Could not open vorbis stream, error ", 0), 0u) << out;
        EXPECT_EQ(cursor->GetTrackParams().numChannels, 0);
        EXPECT_EQ(cursor->GetTrackParams().numSamples, 0);
        char buffer[64];
        EXPECT_EQ(cursor->Decode(buffer, sizeof(buffer)), 0);
        EXPECT_FALSE(cursor->HasData());
    }

    // Musepack: garbage is refused silently; a file cut short ends its calls early, also when
    // looping, with no hang.
    const EncodedTone mpc = MakeTone(dir, "mpc", 2, 44100);
    ASSERT_TRUE(mpc.ok);
    {
        testing::internal::CaptureStdout();
        DecoderUnderTest under(&qoro::DecoderMPC8Factory, notOgg);
        EXPECT_EQ(under.NewCursor()->GetTrackParams().numChannels, 0);
        // The Vorbis cases above demand a message for the same bytes; Musepack must print nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    {
        // Cut in half, the seek-table pointer leads past the end: the library refuses the stream.
        DecoderUnderTest under(
            &qoro::DecoderMPC8Factory,
            std::vector<uint8_t>(mpc.file.begin(), mpc.file.begin() + mpc.file.size() / 2));
        EXPECT_EQ(under.NewCursor()->GetTrackParams().numChannels, 0);
    }
    // Without that pointer (its packet renamed to one the library skips), the cut stream opens and
    // declares more frames than it holds.
    std::vector<uint8_t> cut(mpc.file.begin(), mpc.file.begin() + mpc.file.size() / 2);
    // The search is limited to the first 64 bytes, so the letters "SO" turning up by chance in
    // later audio data cannot be taken for the packet's key.
    const std::string head(cut.begin(), cut.begin() + 64);
    const std::size_t so = head.find("SO");
    ASSERT_NE(so, std::string::npos);
    // Only one letter of the key changes. The packet keeps its size, so the library can step over
    // it to the next one.
    cut[so] = 'X';
    for (bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        DecoderUnderTest under(&qoro::DecoderMPC8Factory, cut);
        qoro::DecoderCursorInterface* cursor = under.NewCursor();
        ASSERT_EQ(cursor->GetTrackParams().numSamples, 44100) << "the header still declares the whole track";
        cursor->SetLoop(loop);
        // Room for the whole declared track: 44100 stereo frames, or 176400 bytes.
        std::vector<int16_t> out(2 * 44100);
        const int bytes = cursor->Decode(out.data(), static_cast<int>(out.size() * 2));
        EXPECT_GT(bytes, 0);
        // The call must end short of the 176400 bytes asked for. With looping on, this also shows
        // that the cursor does not keep wrapping to fill the buffer once the data breaks off.
        EXPECT_LT(bytes, 44100 * 4);
        EXPECT_EQ(bytes % 4, 0);
    }
}

TEST(CompressedDecoderTest, MusepackSamplingRateOverride)
{
    TempDir dir;
    const EncodedTone tone = MakeTone(dir, "mpc", 1, 2000);
    ASSERT_TRUE(tone.ok);
    // The same bytes are opened with and without these parameters, so the difference in the
    // reported rate comes from the override alone.
    qoro::DecoderMPC8Params params{22050};
    DecoderUnderTest overridden(&qoro::DecoderMPC8Factory, tone.file, &params);
    DecoderUnderTest plain(&qoro::DecoderMPC8Factory, tone.file);
    EXPECT_EQ(overridden.NewCursor()->GetTrackParams().samplingRate, 22050);
    EXPECT_EQ(plain.NewCursor()->GetTrackParams().samplingRate, 44100);
    // Null parameters are accepted and leave the override at -1. No cursor was made from this
    // decoder, so deleting it is the only cleanup.
    qoro::DecoderInterface* decoder = qoro::DecoderMPC8Factory(nullptr);
    EXPECT_EQ(static_cast<qoro::DecoderMPC8*>(decoder)->m_sampleRateOverride, -1);
    EXPECT_EQ(decoder->GetType(), 3);
    qoro::QoroDelete(decoder);
}

TEST(CompressedDecoderTest, FloatSamplesConvertTruncatedAndClamped)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float in[] = {1.0f,  -1.0f, 0.99999f, -0.5f,         0.0f,     2.0f,
                        -3.0f, inf,   -inf,     std::nanf(""), 0.00004f, -0.00004f};
    // The scale is 32768: 0.99999 gives 32767.67 and is cut to 32767, and 0.00004 gives 1.31 and
    // becomes 1. Cutting goes towards zero, so -1.31 becomes -1 and not -2. 1.0 would give 32768
    // and is clamped to 32767; NaN becomes 0.
    const int16_t expected[] = {32767, -32768, 32767, -16384, 0, 32767, -32768, 32767, -32768, 0, 1, -1};
    int16_t out[12];
    qoro::ConvertFloatToShort(out, in, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], expected[i]) << "input " << in[i];
}

// The functions take a stream cursor where stdio takes a FILE pointer. The calls build on one
// another: each expected value depends on the position left by the previous one.
TEST(CompressedDecoderTest, VorbisReadsThroughTheCursorAsAStdioFile)
{
    namespace io = qoro::stbvorbis_io;
    const std::vector<uint8_t> bytes = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    qoro::StreamMemoryBufferParams params{const_cast<uint8_t*>(bytes.data()), 10, true, false};
    qoro::StreamInterface* stream = qoro::StreamMemoryBufferFactory(&params);
    qoro::StreamCursorInterface* cursor = stream->CreateNewCursor();

    EXPECT_EQ(io::fgetc(cursor), 10);
    EXPECT_EQ(io::fseek(cursor, 4, 0), 0);
    EXPECT_EQ(io::ftell(cursor), 4);
    unsigned char buffer[40] = {};
    // The result counts whole items, not bytes. The two bytes of the incomplete second item are
    // consumed too, which is why the next fgetc is already at the end.
    EXPECT_EQ(io::fread(buffer, 4, 10, cursor), 1u) << "6 bytes left: one whole item of 4";
    EXPECT_EQ(buffer[0], 50);
    EXPECT_EQ(io::fgetc(cursor), -1) << "at the end";
    EXPECT_EQ(io::fread(buffer, 0, 10, cursor), 0u);
    EXPECT_EQ(io::fseek(cursor, 50, 0), 0) << "0 whatever the cursor answered";
    EXPECT_EQ(io::fseek(cursor, 0, 2), 0);
    EXPECT_EQ(io::ftell(cursor), 9) << "end origin as the stream cursor defines it: the last byte";
    testing::internal::CaptureStdout();
    EXPECT_EQ(io::fclose(cursor), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[QORO W1] Assertion failed (fclose:51): Must not use this method\n");
    // The position was 9, so the tenth byte comes back; fclose neither closed nor moved the
    // cursor.
    EXPECT_EQ(io::fgetc(cursor), 100) << "the cursor stays open";

    // A null cursor gives each function's failure value, except that fclose still answers 0.
    EXPECT_EQ(io::fgetc(nullptr), -1);
    EXPECT_EQ(io::fread(buffer, 1, 4, nullptr), 0u);
    EXPECT_EQ(io::ftell(nullptr), -1);
    EXPECT_EQ(io::fseek(nullptr, 0, 0), -1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(io::fclose(nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Must not use this method"), std::string::npos);
    // The cursor goes back to the stream that made it, before that stream is deleted.
    stream->DestroyCursor(cursor);
    qoro::QoroDelete(stream);
}

TEST(CompressedDecoderTest, InitializeRegistersBothDecoders)
{
    TempDir dir;
    const EncodedTone ogg = MakeTone(dir, "ogg", 1, 2000);
    const EncodedTone mpc = MakeTone(dir, "mpc", 1, 2000);
    ASSERT_TRUE(ogg.ok && mpc.ok);
    qoro_test::Live().Reset();
    // Hides what the engine prints during startup and the refused loads; the text is dropped at
    // the end of the test.
    testing::internal::CaptureStdout();
    qoro::QoroEngine* engine = qoro::QoroEngine::GetQoroEngine();
    qoro::QoroEngine::GetInternal()->SetDriverFactory(&qoro_test::CreateFakeDriver);
    engine->Initialize();
    struct TypeCase
    {
        const std::vector<uint8_t>* bytes;
        int decoderType;
        bool accepted;
    };
    const std::vector<uint8_t> garbage(100, 0x41);
    // Ids 2 and 3 are used without a Register call in this test, so a load that succeeds shows
    // that Initialize registered the decoder under that id. The garbage rows show that each
    // decoder also judges the content.
    const TypeCase cases[] = {
        {&ogg.file, 2, true}, {&mpc.file, 3, true}, {&garbage, 2, false}, {&garbage, 3, false}};
    for (const TypeCase& c : cases)
    {
        qoro::StreamMemoryBufferParams params{const_cast<uint8_t*>(c.bytes->data()),
                                              static_cast<int32_t>(c.bytes->size()), true, false};
        qoro::DataHandle h = engine->LoadDataSource(0, &params, c.decoderType, nullptr, 0);
        EXPECT_EQ(h.GetId() != -1, c.accepted) << c.decoderType;
    }
    qoro::QoroEngine::DestroyQoroEngine();
    testing::internal::GetCapturedStdout();
}

// Adds the file stream and the compressed decoders to the emitter fixture. Ids are handed out in
// order of registration, and the expected values rely on the base SetUp having taken id 0 of both
// kinds; changing the order here would change them.
class CompressedPlaybackTest : public qoro_test::EmitterTest
{
protected:
    void SetUp() override
    {
        EmitterTest::SetUp();
        ASSERT_EQ(engine->RegisterStreamType(&qoro::StreamCFileFactory), 1);
        ASSERT_EQ(engine->RegisterDecoderType(&qoro::DecoderMSWavFactory), 1);
        ASSERT_EQ(engine->RegisterDecoderType(&qoro::DecoderStbVorbisFactory), 2);
        ASSERT_EQ(engine->RegisterDecoderType(&qoro::DecoderMPC8Factory), 3);
    }
};

TEST_F(CompressedPlaybackTest, FilesLoadByExtensionAndPlayThroughEmitters)
{
    struct PlayCase
    {
        const char* kind;
        int flags;
    };
    // Runs both formats with the loading modes 0, 1 and 2. The samples that reach the voice must
    // be the same whichever mode is used.
    const PlayCase cases[] = {{"ogg", 0}, {"ogg", 1}, {"ogg", 2}, {"mpc", 0}, {"mpc", 1}, {"mpc", 2}};
    for (const PlayCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + " flags " + std::to_string(c.flags));
        TempDir dir;
        const EncodedTone tone = MakeTone(dir, c.kind, 2, 4000);
        ASSERT_TRUE(tone.ok);
        const std::string path = dir.File("tone." + std::string(c.kind));
        // The decoder is chosen from the file's extension, so the path must be the one MakeTone
        // gave its encoded file, "tone." and the kind.
        qoro::DataHandle h = qoro::QoroUtils::LoadDataSourceFromFileAutoDetectDecoderEx(
            path.c_str(), 0, static_cast<qoro::QoroSourceLoadingFlags>(c.flags), nullptr);
        ASSERT_TRUE(engine->IsReady(h));
        EXPECT_EQ(static_cast<qoro::DataObj*>(h.GetObjectPointer())->m_trackParams.numSamples, 4000);
        qoro_test::FakeVoice* voice = nullptr;
        qoro::EmitterHandle e = Create(h, voice);
        ASSERT_NE(voice, nullptr);
        engine->Play(e, false, 0.0f);
        // Raw sources upload in pieces; the voice plays out each pass's buffers.
        for (int pass = 0; pass < 8 && voice->uploaded.size() < tone.reference.size() * 2; ++pass)
        {
            // Each round lets the engine upload and then empties the voice's queue to make room
            // for more. The loop ends at 16000 bytes (4000 frames, two channels, two bytes) or
            // after eight rounds, so a stalled upload fails the size check below instead of
            // hanging.
            Pass();
            voice->Drain();
        }
        const std::vector<int16_t> played = qoro_test::AsSamples(voice->uploaded);
        ASSERT_EQ(played.size(), tone.reference.size());
        EXPECT_LE(MaxDifference(tone.reference, played.data(), played.size()), 2);
    }
}

// The first file has another format's opening under an .ogg name; the second has Musepack's own
// opening with nothing valid after it. Both give id -1, but only the Vorbis message is looked for,
// as Musepack refuses silently.
TEST_F(CompressedPlaybackTest, RefusedStreamsGiveNoDataSource)
{
    TempDir dir;
    const std::string notOgg = dir.Write("bad.ogg", std::string("RIFF this is not an ogg stream at all"));
    const std::string notMpc = dir.Write("bad.mpc", std::string("MPCK but nothing that follows is valid"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(qoro::QoroUtils::LoadDataSourceFromFileAutoDetectDecoder(notOgg.c_str(), 0).GetId(), -1);
    EXPECT_EQ(qoro::QoroUtils::LoadDataSourceFromFileAutoDetectDecoder(notMpc.c_str(), 0).GetId(), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Could not open vorbis stream"), std::string::npos);
}

} // namespace
