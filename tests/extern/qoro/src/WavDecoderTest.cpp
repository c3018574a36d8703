// The WAV decoder: header parsing over chunk layouts, PCM play, seek and loop across data chunks,
// and hostile headers.
#include "WavTestSupport.h"

#include "extern/qoro/src/QoroMSWavSubDecoderPCM.h"
#include "tools/wav/WavWriter.h"

#include <gtest/gtest.h>

using qoro_test::AsSamples;
using qoro_test::DecodeAll;
using qoro_test::WavUnderTest;
using testsupport::WavWriter;

namespace
{

// Builds the expected output of a file with several data chunks: the payloads joined, with nothing
// of the chunk heads or of the chunks between them.
std::vector<uint8_t> Concat(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<uint8_t> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// 16-bit mono chunks of 400 and 600 bytes: samples 0..199, then 1000..1299.
std::vector<uint8_t> TwoChunkFile()
{
    // The value jumps from 199 to 1000 at the chunk border, so a sample tells which chunk it came
    // from: frame f below 200 holds f, a later one holds f + 800, as in frame 250 giving 1050. The
    // odd-sized LIST also puts a pad byte in front of the second data chunk.
    return WavWriter()
        .Pcm(1, 8000, 16)
        .Data(WavWriter::Ramp16(0, 200))
        .Chunk("LIST", {1, 2, 3})
        .Data(WavWriter::Ramp16(1000, 300))
        .Bytes();
}

struct LayoutCase
{
    const char* name;
    std::vector<uint8_t> file;
    int channels;
    // Counts frames, one sample per channel: 600 values are 300 for stereo and 200 for three
    // channels.
    int numSamples;
    std::vector<uint8_t> expected;
};

} // namespace

TEST(WavDecoderTest, ParsesChunkLayoutsAndPlaysEveryDataChunkInOrder)
{
    const std::vector<uint8_t> a = WavWriter::Ramp16(0, 500);
    const std::vector<uint8_t> b = WavWriter::Ramp16(-300, 200);
    const std::vector<uint8_t> stereo = WavWriter::Ramp16(7, 600);
    // The counts follow from payload bytes over frame bytes. The ramp a is 1000 bytes, 500 frames
    // of 2; b is 400 bytes, which read as 8-bit mono makes 400 frames; the stereo ramp is 1200
    // bytes, 300 frames of 4. The empty data chunk adds nothing but must not end the play: 500 +
    // 200 = 700.
    const LayoutCase cases[] = {
        {"one chunk", WavWriter().Pcm(1, 8000, 16).Data(a).Bytes(), 1, 500, a},
        {"fmt of 18 bytes", WavWriter().Fmt(1, 1, 8000, 2, 16, {0, 0}).Data(a).Bytes(), 1, 500, a},
        {"LIST before data, odd pad",
         WavWriter().Pcm(1, 8000, 16).Chunk("LIST", {9, 9, 9, 9, 9}).Data(a).Bytes(), 1, 500, a},
        {"two chunks with LIST between", TwoChunkFile(), 1, 500,
         Concat(WavWriter::Ramp16(0, 200), WavWriter::Ramp16(1000, 300))},
        {"fact of 8 bytes is skipped whole", WavWriter().Pcm(2, 8000, 16).Fact(300, 4).Data(stereo).Bytes(),
         2, 300, stereo},
        {"no fact", WavWriter().Pcm(2, 8000, 16).Data(stereo).Bytes(), 2, 300, stereo},
        {"three channels", WavWriter().Pcm(3, 8000, 16).Data(stereo).Bytes(), 3, 200, stereo},
        {"8-bit", WavWriter().Pcm(1, 8000, 8).Data(b).Bytes(), 1, 400, b},
        {"empty chunk between", WavWriter().Pcm(1, 8000, 16).Data(a).Data({}).Data(b).Bytes(), 1, 700,
         Concat(a, b)},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WavUnderTest wav(c.file);
        qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
        ASSERT_NE(cursor->GetSubDecoder(), nullptr);
        EXPECT_EQ(cursor->GetTrackParams().numChannels, c.channels);
        EXPECT_EQ(cursor->GetTrackParams().numSamples, c.numSamples);
        EXPECT_EQ(cursor->GetTrackParams().samplingRate, 8000);
        // An odd request size shows the cut to whole blocks.
        const int request = 301 * c.channels * 2 / 2 + 1;
        // For stereo the request is 603 bytes, of which a call may return 600 at most. The result
        // still has to match byte for byte, so the cut must not lose data between calls.
        EXPECT_EQ(DecodeAll(cursor, request), c.expected);
        EXPECT_FALSE(cursor->HasData());
    }
}

TEST(WavDecoderTest, AFileLaidOutByHandParsesFieldByField)
{
    // Every byte written out, not made by the writer: an 18-byte fmt chunk, a LIST chunk of odd
    // size followed by its pad byte, a 4-byte fact chunk and a data chunk of three mono frames.
    const std::vector<uint8_t> file = {
        'R', 'I', 'F',  'F',  68,   0,    0, 0, 'W',  'A',  'V',  'E', // 0: RIFF, size 68
        'f', 'm', 't',  ' ',  18,   0,    0, 0,                        // 12: fmt, size 18
        1,   0,   1,    0,    0x40, 0x1F, 0, 0, 0x80, 0x3E, 0,    0,    2,    0,
        16,  0,   0xAA, 0xBB,                                                       // PCM, 1 ch, 8000 Hz
        'L', 'I', 'S',  'T',  3,    0,    0, 0, 'a',  'b',  'c',  0,                // 38: LIST, pad at 49
        'f', 'a', 'c',  't',  4,    0,    0, 0, 3,    0,    0,    0,                // 50: fact, 3 frames
        'd', 'a', 't',  'a',  6,    0,    0, 0, 0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80, // 62: data, 6 bytes
    };
    // 76 bytes in the file make the RIFF size 68, since that field leaves out its own tag and
    // size, 8 bytes.
    ASSERT_EQ(file.size(), 76u);
    WavUnderTest wav(file);
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    ASSERT_NE(cursor->GetSubDecoder(), nullptr);
    // The decoder is constructed without a stream, so its header has content only after NewCursor
    // has handed it one.
    const qoro::WaveChunk& h = wav.Decoder().m_header;
    EXPECT_EQ(h.riffSize, 68u);
    EXPECT_EQ(h.fmtSize, 18u);
    EXPECT_EQ(h.formatTag, 1);
    EXPECT_EQ(h.channels, 1);
    // Little-endian 0x40 0x1F is 0x1F40 = 8000; the byte rate below, 0x3E80 = 16000, is that times
    // the 2-byte block.
    EXPECT_EQ(h.sampleRate, 8000u);
    EXPECT_EQ(h.avgBytesPerSec, 16000u);
    EXPECT_EQ(h.blockAlign, 2);
    EXPECT_EQ(h.bitsPerSample, 16);
    EXPECT_EQ(h.factSize, 4u);
    EXPECT_EQ(h.factSampleCount, 3u);
    EXPECT_EQ(h.dataSize, 6u);
    // Data chunks form a linked list; this file has one, so next is null at once. The assertion
    // must stop the test here, as the lines below dereference the node.
    ASSERT_NE(h.dataNodes, nullptr);
    EXPECT_EQ(h.dataNodes->chunkOffset, 62); // the chunk's "data" tag
    EXPECT_EQ(h.dataNodes->chunkSize, 6u);
    EXPECT_EQ(h.dataNodes->next, nullptr);
    const qoro::TrackParams& t = cursor->GetTrackParams();
    EXPECT_EQ(t.numChannels, 1);
    EXPECT_EQ(t.samplingRate, 8000);
    EXPECT_EQ(t.bitsPerSample, 16);
    // 6 data bytes over 2 per frame, the same 3 that the fact chunk gives.
    EXPECT_EQ(t.numSamples, 3);
    // As int16 these are 1, 32767 and -32768, so swapped bytes or a change of scale would show.
    EXPECT_EQ(DecodeAll(cursor), (std::vector<uint8_t>{0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80}));
}

TEST(WavDecoderTest, DecodeDeliversWholeBlocksOnly)
{
    WavUnderTest wav(WavWriter().Pcm(1, 8000, 16).Data(WavWriter::Ramp16(0, 500)).Bytes());
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    std::vector<uint8_t> buffer(400);
    // 301 bytes hold 150 blocks of 2, so 300 come back.
    EXPECT_EQ(cursor->Decode(buffer.data(), 301), 300);
    // A request below one block returns 0 although 700 bytes are left, so 0 from Decode does not
    // by itself mean the end of the track.
    EXPECT_EQ(cursor->Decode(buffer.data(), 1), 0);
}

TEST(WavDecoderTest, AChunkCutInsideAFrameDeliversItsWholeFramesOnly)
{
    // 16-bit stereo: 4 bytes a frame. A chunk of 10 bytes holds two frames and half of a third.
    const std::vector<uint8_t> first = WavWriter::Ramp16(7, 5);
    // Two whole frames, so with the two usable ones of the first chunk the track has 4. The 2
    // bytes left over in the first chunk must not be joined with these, or the later frames would
    // swap their channels.
    const std::vector<uint8_t> second = WavWriter::Ramp16(100, 4);
    const std::vector<uint8_t> frames = WavWriter::Ramp16(0, 50);
    auto cut = WavWriter().Pcm(2, 8000, 16).Data(frames).Bytes();
    // Of the 100 payload bytes 97 remain while the header still says 100: 24 whole frames, 96
    // bytes, are playable.
    cut.resize(cut.size() - 3); // the file ends inside the last frame
    const LayoutCase cases[] = {
        {"two chunks, the first cut", WavWriter().Pcm(2, 8000, 16).Data(first).Data(second).Bytes(), 2, 4,
         Concat(std::vector<uint8_t>(first.begin(), first.begin() + 8), second)},
        {"file cut", cut, 2, 24, std::vector<uint8_t>(frames.begin(), frames.begin() + 96)},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WavUnderTest wav(c.file);
        qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
        ASSERT_NE(cursor->GetSubDecoder(), nullptr);
        EXPECT_EQ(cursor->GetTrackParams().numSamples, c.numSamples);
        // One frame a call, three, and more than the track. With 12 bytes the first call wants two
        // frames from the first chunk and one from the second, so it meets the cut midway.
        for (const int request : {4, 12, 400})
        {
            SCOPED_TRACE(request);
            // One cursor serves the three sizes, so it has to be rewound from the end that the
            // pass before left it at.
            ASSERT_EQ(cursor->Seek(0), 0);
            EXPECT_EQ(DecodeAll(cursor, request), c.expected);
        }
    }
}

TEST(WavDecoderTest, SeeksLandOnTheRightFrameAcrossChunks)
{
    struct SeekCase
    {
        unsigned frame;
        int result;
        int firstSample; // -1: nothing left
    };
    // 199 and 200 sit on either side of the chunk border. 500 is the frame count itself: a valid
    // target that leaves nothing to play, while 501 lies outside.
    const SeekCase cases[] = {
        {0, 0, 0},      {150, 0, 150},  {199, 0, 199}, {200, 0, 1000},
        {250, 0, 1050}, {499, 0, 1299}, {500, 0, -1},  {501, -1, 0}, // refused: the position is kept
    };
    WavUnderTest wav(TwoChunkFile());
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    // The cast is valid only because the file is PCM. It opens m_position, which counts frames
    // over the whole track, not within a chunk.
    auto* pcm = static_cast<qoro::QoroMSWavSubDecoderPCM*>(cursor->GetSubDecoder());
    for (const SeekCase& c : cases)
    {
        SCOPED_TRACE(c.frame);
        // Puts the cursor at a known place: the refused seek to 501 must leave it there, so the
        // Decode below then reads frame 0, value 0. It runs before the capture starts, so its own
        // output cannot mix with the checked text.
        cursor->Seek(0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(cursor->Seek(c.frame), c.result);
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.result == 0)
        {
            EXPECT_EQ(pcm->m_position, c.frame);
        }
        else
        {
            EXPECT_EQ(out, "[QORO W4] Decoder seek failed : position is outside stream\n");
        }
        int16_t sample = 0;
        const int n = cursor->Decode(&sample, 2);
        if (c.firstSample < 0)
        {
            EXPECT_EQ(n, 0);
        }
        else
        {
            EXPECT_EQ(sample, c.firstSample);
        }
    }
}

TEST(WavDecoderTest, LoopContinuesFromTheFirstFrameWithinOneCall)
{
    WavUnderTest wav(TwoChunkFile());
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    cursor->SetLoop(true);
    // 450 of 500 leaves 50 frames, 100 bytes, so the 240 bytes asked for below cannot be met
    // without wrapping around.
    ASSERT_EQ(cursor->Seek(450), 0);
    std::vector<int16_t> samples(120);
    ASSERT_EQ(cursor->Decode(samples.data(), 240), 240);
    // Frames 450 to 499 lie in the second chunk: 450 + 800 = 1250, up to 1299.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(samples[i], 1250 + i) << i;
    // The other 70 come from the start again, 0 to 69, with no gap and no short return at the loop
    // point.
    for (int i = 50; i < 120; ++i)
        EXPECT_EQ(samples[i], i - 50) << i;
    EXPECT_TRUE(cursor->HasData());
}

TEST(WavDecoderTest, TwoCursorsOfOneDecoderPlayIndependently)
{
    WavUnderTest wav(TwoChunkFile());
    qoro::DecoderMSWavCursor* first = wav.NewCursor();
    qoro::DecoderMSWavCursor* second = wav.NewCursor();
    // Moves one cursor only. Frame 300 lies 100 frames into the second chunk, value 1100, while
    // the other cursor must still read frame 0.
    ASSERT_EQ(first->Seek(300), 0);
    int16_t a = 0;
    int16_t b = 0;
    first->Decode(&a, 2);
    second->Decode(&b, 2);
    EXPECT_EQ(a, 1100);
    EXPECT_EQ(b, 0);
    // Both cursors rely on one parsed header kept in the decoder; the flag is down once that has
    // been read.
    EXPECT_FALSE(wav.Decoder().m_needsParse);
}

TEST(WavDecoderTest, UnusableHeadersAreRefusedAtConstruction)
{
    const std::vector<uint8_t> data = WavWriter::Ramp16(0, 64);
    struct RefusedCase
    {
        const char* name;
        std::vector<uint8_t> file;
    };
    // The first two fail on the RIFF tags, the others on fmt fields. The ADPCM limits grow with
    // the channels: for 2 the IMA block needs 8 bytes and gets 7, the MS block needs 14 and gets
    // 13.
    const RefusedCase cases[] = {
        {"not RIFF",
         [&]
         {
             auto f = WavWriter().Pcm(1, 8000, 16).Data(data).Bytes();
             f[0] = 'X';
             return f;
         }()},
        {"not WAVE", WavWriter().Pcm(1, 8000, 16).Data(data).Bytes("AVI ")},
        {"unknown format tag", WavWriter().Fmt(0x55, 1, 8000, 1, 0).Data(data).Bytes()},
        {"block align 0", WavWriter().Fmt(1, 1, 8000, 0, 16).Data(data).Bytes()},
        {"IMA block below 4 per channel", WavWriter().Fmt(0x11, 2, 8000, 7, 4).Fact(10).Data(data).Bytes()},
        {"MS block below 7 per channel", WavWriter().Fmt(2, 2, 8000, 13, 4).Fact(10).Data(data).Bytes()},
    };
    for (const RefusedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WavUnderTest wav(c.file);
        testing::internal::CaptureStdout();
        // The refusal is printed while the cursor is being made, so the capture has to surround
        // this call. A cursor comes back all the same, one that cannot decode.
        qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
        const std::string out = testing::internal::GetCapturedStdout();
        // The lines name the operations and the line numbers these messages are known by.
        EXPECT_EQ(out, "[QORO W1] Assertion failed (DecoderMSWavCursor:77): Could not initialize MSWav "
                       "subdecoder\n");
        EXPECT_EQ(cursor->GetTrackParams().numChannels, 0);
        EXPECT_EQ(cursor->GetTrackParams().numSamples, 0);
        testing::internal::CaptureStdout();
        // The null buffer does no harm only because the call turns back before it writes.
        EXPECT_EQ(cursor->Decode(nullptr, 4), 0);
        EXPECT_EQ(cursor->Seek(0), -1);
        cursor->SetLoop(true);
        EXPECT_FALSE(cursor->HasData());
        // One line per call, in call order; HasData answers false without printing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[QORO W1] Assertion failed (Decode:98): Not MSWav subdecoder, cannot decode\n\n"
                  "[QORO W1] Assertion failed (Seek:109): Not MSWav subdecoder, cannot Seek\n\n"
                  "[QORO W1] Assertion failed (SetLoop:119): Not MSWav subdecoder, cannot SetLoop\n\n");
    }
}

TEST(WavDecoderTest, PcmFramesOfNoBytesGiveATrackOfNoFrames)
{
    // No channels, or samples below 8 bits: the frame-byte divisor is 0, so the track has 0 frames.
    // The sub-decoder is still made: the data source decides (it refuses 0 channels).
    const std::vector<uint8_t> data = WavWriter::Ramp16(0, 64);
    struct EmptyFrameCase
    {
        const char* name;
        std::vector<uint8_t> file;
        int channels;
    };
    // Integer division gives 4 / 8 = 0 bytes a sample, and 0 channels times 2 bytes is 0 as well,
    // so the 128 data bytes must not be divided by the frame size here.
    const EmptyFrameCase cases[] = {
        {"mono 4-bit", WavWriter().Fmt(1, 1, 8000, 1, 4).Data(data).Bytes(), 1},
        {"stereo 4-bit", WavWriter().Fmt(1, 2, 8000, 1, 4).Data(data).Bytes(), 2},
        {"no channels", WavWriter().Fmt(1, 0, 8000, 2, 16).Data(data).Bytes(), 0},
    };
    for (const EmptyFrameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WavUnderTest wav(c.file);
        testing::internal::CaptureStdout();
        qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
        // Channel count and rate still come from the header, unlike for a refused header, whose
        // channel count reads 0.
        EXPECT_EQ(cursor->GetTrackParams().numChannels, c.channels);
        EXPECT_EQ(cursor->GetTrackParams().samplingRate, 8000);
        EXPECT_EQ(cursor->GetTrackParams().numSamples, 0);
        EXPECT_FALSE(cursor->HasData());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST(WavDecoderTest, LongTracksKeepEveryFrame)
{
    // 400 000 000 data bytes of 16-bit stereo (about 38 minutes at 44 100 Hz): 100 000 000 frames.
    const std::vector<uint8_t> header = WavWriter().Pcm(2, 44100, 16).Chunk("data", {}, 400000000).Bytes();
    // 12 bytes of RIFF head, 24 of fmt chunk and 8 of data chunk head. The stream size below adds
    // the payload to this 44.
    ASSERT_EQ(header.size(), 44u);
    qoro_test::HeaderThenSilenceStream stream(header, 44 + 400000000);
    qoro::DecoderMSWav decoder;
    qoro::StreamCursorInterface* streamCursor = stream.CreateNewCursor();
    qoro::DecoderCursorInterface* cursor = decoder.CreateNewCursor(streamCursor);
    // 400 000 000 / 4. The same length in bits, 3 200 000 000, is past INT32_MAX, so the count
    // must not go through a signed 32-bit number of bits.
    EXPECT_EQ(cursor->GetTrackParams().numSamples, 100000000);
    // This frame starts at payload byte 399 999 996, so of the 8 bytes asked for below only 4 are
    // left.
    EXPECT_EQ(cursor->Seek(99999999), 0);
    uint8_t frame[8];
    EXPECT_EQ(cursor->Decode(frame, 8), 4); // the last frame
    EXPECT_FALSE(cursor->HasData());
    // The decoder's cursor reads through the stream's cursor, so it goes first.
    decoder.DestroyCursor(cursor);
    stream.DestroyCursor(streamCursor);

    // An ADPCM track is as long as its fact count says.
    WavUnderTest ima(
        WavWriter().Fmt(0x11, 2, 44100, 2048, 4).Fact(100000000).Data(std::vector<uint8_t>(2048)).Bytes());
    EXPECT_EQ(ima.NewCursor()->GetTrackParams().numSamples, 100000000);
}

TEST(WavDecoderTest, HostileSizesNeitherHangNorReadOutside)
{
    const std::vector<uint8_t> data = WavWriter::Ramp16(0, 100);
    struct HostileCase
    {
        const char* name;
        std::vector<uint8_t> file;
        int numSamples;
    };
    auto truncated = WavWriter().Pcm(1, 8000, 16).Data(data).Bytes();
    // Drops 50 of the 200 payload bytes and leaves the size field at 200.
    truncated.resize(truncated.size() - 50);
    // The junk size 0xFFFFFFF8 read as int32 is -8, which would step back over the chunk's own
    // 8-byte head and meet it again. The parse stops there, so the data chunk behind it is not
    // found and the count is 0. In the fmt case the data chunk comes first, so its 100 frames
    // stay.
    const HostileCase cases[] = {
        // The data chunk keeps the 150 bytes the file really holds.
        {"truncated", truncated, 75},
        {"data size far past the end", WavWriter().Pcm(1, 8000, 16).Chunk("data", data, 0xFFFFFFF0u).Bytes(),
         100},
        // A size that would wrap to a backwards skip ends the parse instead of re-reading forever.
        {"chunk size wraps", WavWriter().Pcm(1, 8000, 16).Chunk("junk", {}, 0xFFFFFFF8u).Data(data).Bytes(),
         0},
        {"fmt size wraps",
         WavWriter()
             .Pcm(1, 8000, 16)
             .Data(data)
             .Chunk("fmt ", {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0}, 0xFFFFFFFFu)
             .Bytes(),
         100},
        // The uint32 count does not fit the int32 frame count: it stops at the largest one.
        {"huge fact count", WavWriter().Fmt(0x11, 1, 8000, 36, 4).Fact(0xFFFFFFFFu).Data(data).Bytes(),
         INT32_MAX},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WavUnderTest wav(c.file);
        // Takes in whatever these files make the decoder print; the text is dropped at the end, as
        // the test compares only counts and the end of play.
        testing::internal::CaptureStdout();
        qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
        EXPECT_EQ(cursor->GetTrackParams().numSamples, c.numSamples);
        // A track with real data would loop for good, so for it the 1 MiB limit ends the pass.
        cursor->SetLoop(true);
        // Looping over a track whose stream gives out must still end: every pass has to deliver.
        DecodeAll(cursor, 4096, 1u << 20);
        // Without looping the rest plays out. Then no data may be left, even for the track whose
        // fact count claims INT32_MAX frames over 200 bytes.
        cursor->SetLoop(false);
        DecodeAll(cursor, 4096, 1u << 20);
        EXPECT_FALSE(cursor->HasData());
        testing::internal::GetCapturedStdout();
    }
}
