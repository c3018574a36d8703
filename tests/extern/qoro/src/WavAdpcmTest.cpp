// IMA and Microsoft ADPCM in WAV: hand-worked blocks, block geometry, seeking, and files made by
// sox compared with sox's own decoding.
#include "WavTestSupport.h"

#include "QoroFileFixtures.h"
#include "extern/qoro/src/QoroMSWavSubDecoderIMAADPCM.h"
#include "extern/qoro/src/QoroMSWavSubDecoderMSADPCM.h"
#include "tools/wav/WavWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

using qoro_test::AsSamples;
using qoro_test::DecodeAll;
using qoro_test::WavUnderTest;
using testsupport::WavWriter;

namespace
{

// Microsoft ADPCM fmt extension: cbSize, samples per block, the standard first two pairs.
std::vector<uint8_t> MsExtension(uint16_t samplesPerBlock)
{
    std::vector<uint8_t> e;
    WavWriter::Put16(e, 10);
    WavWriter::Put16(e, samplesPerBlock);
    WavWriter::Put16(e, 2);
    for (int16_t v : {256, 0, 512, -256})
        WavWriter::Put16(e, static_cast<uint16_t>(v));
    return e;
}

} // namespace

// Predictor 100, step index 0, then the nibbles 7 1 0 8 12 4 2 2 (lowest nibble first), worked by
// hand through the step and index tables.
TEST(WavAdpcmTest, ImaBlockDecodesToTheHandWorkedSamples)
{
    const std::vector<uint8_t> block = {100, 0, 0, 0, 0x17, 0x80, 0x4C, 0x22};
    WavUnderTest wav(WavWriter().Fmt(0x11, 1, 8000, 8, 4).Fact(9).Data(block).Bytes());
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    EXPECT_EQ(cursor->GetTrackParams().bitsPerSample, 16);
    EXPECT_EQ(AsSamples(DecodeAll(cursor)),
              (std::vector<int16_t>{100, 111, 117, 118, 117, 104, 119, 129, 139}));
}

// Step index 200 in a block header is clamped to the table's last entry (32767): one nibble 7 from
// predictor 0 then saturates.
TEST(WavAdpcmTest, ImaStepIndexFromTheFileIsClamped)
{
    const std::vector<uint8_t> block = {0, 0, 200, 0, 0x07, 0, 0, 0};
    WavUnderTest wav(WavWriter().Fmt(0x11, 1, 8000, 8, 4).Fact(2).Data(block).Bytes());
    EXPECT_EQ(AsSamples(DecodeAll(wav.NewCursor())), (std::vector<int16_t>{0, 32767}));
}

// Coefficient pair 1 (512, −256), delta 20, sample1 100, sample2 50, codes 1 2 15 0: worked by hand.
// The fmt chunk lies after a LIST chunk, so its extension is not at byte 36.
TEST(WavAdpcmTest, MsBlockDecodesToTheHandWorkedSamples)
{
    const std::vector<uint8_t> block = {1, 20, 0, 100, 0, 50, 0, 0x12, 0xF0};
    WavUnderTest wav(WavWriter()
                         .Chunk("LIST", {1, 2, 3, 4})
                         .Fmt(2, 1, 8000, 9, 4, MsExtension(6))
                         .Fact(6)
                         .Data(block)
                         .Bytes());
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    EXPECT_EQ(AsSamples(DecodeAll(cursor)), (std::vector<int16_t>{50, 100, 170, 274, 362, 450}));
}

TEST(WavAdpcmTest, MsStereoBlockStartsWithBothChannelsHeaderSamples)
{
    // coef 0/0, delta 16/16, sample1 10/20, sample2 -1/-2, one byte of codes 0 0.
    const std::vector<uint8_t> block = {0, 0, 16, 0, 16, 0, 10, 0, 20, 0, 0xFF, 0xFF, 0xFE, 0xFF, 0x00};
    WavUnderTest wav(WavWriter().Fmt(2, 2, 8000, 15, 4, MsExtension(3)).Fact(3).Data(block).Bytes());
    EXPECT_EQ(AsSamples(DecodeAll(wav.NewCursor())), (std::vector<int16_t>{-1, -2, 10, 20, 10, 20}));
}

TEST(WavAdpcmTest, FramesPerBlockFollowTheBlockLayout)
{
    struct GeometryCase
    {
        uint16_t tag;
        uint16_t channels;
        uint16_t blockAlign;
        int framesPerBlock;
        int decodedFrames;
        bool warns;
    };
    // Three IMA channels: 1012 bytes after the header are 84 whole groups of 12 bytes (673 frames);
    // the 4 bytes left over are not a group, so nothing is read past them.
    const GeometryCase cases[] = {
        {0x11, 2, 2048, 2041, 2041, false}, {0x11, 1, 512, 1017, 1017, false},
        {0x11, 3, 1024, 675, 673, true},    {2, 1, 512, 1012, 1012, false},
        {2, 2, 1024, 1012, 1012, false},
    };
    for (const GeometryCase& c : cases)
    {
        SCOPED_TRACE(c.blockAlign);
        const std::vector<uint8_t> ext = c.tag == 2 ? MsExtension(1012) : std::vector<uint8_t>{2, 0, 0, 0};
        WavUnderTest wav(WavWriter()
                             .Fmt(c.tag, c.channels, 8000, c.blockAlign, 4, ext)
                             .Fact(5000)
                             .Data(std::vector<uint8_t>(c.blockAlign * 3u))
                             .Bytes());
        testing::internal::CaptureStdout();
        qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
        const std::string out = testing::internal::GetCapturedStdout();
        auto* sub = static_cast<qoro::QoroMSWavSubDecoderADPCMBase*>(cursor->GetSubDecoder());
        ASSERT_NE(sub, nullptr);
        // A full block decodes to exactly the frames the layout gives.
        EXPECT_EQ(sub->DecodeBlock(sub->m_decoded), c.decodedFrames);
        if (c.tag == 0x11)
        {
            EXPECT_EQ(sub->FramesPerBlock(), c.framesPerBlock);
        }
        EXPECT_EQ(out.find("Block size of adpcm is not compatible with 3 channels") != std::string::npos,
                  c.warns)
            << out;
    }
}

TEST(WavAdpcmTest, MsWithThreeChannelsIsRefused)
{
    WavUnderTest wav(WavWriter().Fmt(2, 3, 8000, 64, 4, MsExtension(10)).Fact(10).Data({0}).Bytes());
    testing::internal::CaptureStdout();
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "[QORO W3] Only mono and stereo files are presently supported for MS-ADPCM format\n"),
              std::string::npos);
    EXPECT_EQ(cursor->GetTrackParams().numChannels, 0);
}

// IMA mono, 512-byte blocks of 1,017 frames, fact 3,000: the third block yields 966 frames, and a
// seek lands where straight decoding puts the same frame.
TEST(WavAdpcmTest, ImaSeekDecodesTheBlockHoldingTheFrame)
{
    std::vector<uint8_t> data;
    for (int b = 0; b < 3; ++b)
    {
        std::vector<uint8_t> block(512);
        block[0] = static_cast<uint8_t>(b * 10);
        for (std::size_t i = 4; i < block.size(); ++i)
            block[i] = static_cast<uint8_t>((i * 37 + b) & 0x77); // small positive and negative codes
        data.insert(data.end(), block.begin(), block.end());
    }
    WavUnderTest wav(
        WavWriter().Fmt(0x11, 1, 8000, 512, 4, {2, 0, 0xF9, 0x03}).Fact(3000).Data(data).Bytes());
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    const std::vector<int16_t> all = AsSamples(DecodeAll(cursor, 1000));
    ASSERT_EQ(all.size(), 3000u);
    auto* sub = static_cast<qoro::QoroMSWavSubDecoderIMAADPCM*>(cursor->GetSubDecoder());
    for (unsigned frame : {0u, 1u, 1016u, 1017u, 2500u, 2999u})
    {
        SCOPED_TRACE(frame);
        ASSERT_EQ(cursor->Seek(frame), 0);
        EXPECT_EQ(sub->m_framesDone, frame);
        EXPECT_EQ(sub->m_bytesConsumed, (frame / 1017u + 1) * 512u);
        int16_t sample = 0;
        ASSERT_EQ(cursor->Decode(&sample, 2), 2);
        EXPECT_EQ(sample, all[frame]);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(cursor->Seek(3000), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cursor->Seek(3001), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[QORO W4] Decoder seek failed : position is outside stream\n");
}

TEST(WavAdpcmTest, MsWithoutFramesPerBlockCannotSeekButPlays)
{
    const std::vector<uint8_t> block = {1, 20, 0, 100, 0, 50, 0, 0x12, 0xF0};
    WavUnderTest wav(WavWriter().Fmt(2, 1, 8000, 9, 4).Fact(6).Data(block).Bytes());
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    EXPECT_EQ(cursor->Seek(2), -1);
    // Without the extension pair 1 reads zero: the predictions are 0.
    EXPECT_EQ(AsSamples(DecodeAll(cursor)).size(), 6u);
}

TEST(WavAdpcmTest, MsSeekPastAShortBlockCopiesNothingNegative)
{
    // The format promises 1000 frames a block but the only block holds 6.
    const std::vector<uint8_t> block = {1, 20, 0, 100, 0, 50, 0, 0x12, 0xF0};
    WavUnderTest wav(WavWriter().Fmt(2, 1, 8000, 9, 4, MsExtension(1000)).Fact(900).Data(block).Bytes());
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    ASSERT_EQ(cursor->Seek(500), 0);
    std::vector<int16_t> out(64, 7);
    testing::internal::CaptureStdout();
    EXPECT_EQ(cursor->Decode(out.data(), 128), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(out[0], 7);
}

TEST(WavAdpcmTest, LoopingPastAShortDataChunkPrintsOncePerPassAndRestarts)
{
    const std::vector<uint8_t> block = {100, 0, 0, 0, 0x17, 0x80, 0x4C, 0x22};
    WavUnderTest wav(WavWriter().Fmt(0x11, 1, 8000, 8, 4).Fact(20).Data(block).Bytes());
    qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
    cursor->SetLoop(true);
    std::vector<int16_t> out(20);
    testing::internal::CaptureStdout();
    ASSERT_EQ(cursor->Decode(out.data(), 40), 40);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out[9], 100);
    EXPECT_EQ(out[18], 100);
    const std::string line = "[QORO W4] Reached end of file but still waiting for samples, missing : 11\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
}

// Files written by sox; the decoder must match sox's own decoding of them.
class WavSoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qoro_test::Sox("-n -r 32000 -c 2 -b 16 " + dir.File("src.wav") +
                                   " synth 0.3 sine 440 sine 1250 gain -3"))
            << "sox is needed (scripts/setup-deps installs it)";
    }

    /// Makes `name` from the source with `options`, decodes it with sox to raw 16-bit, and returns
    /// (our decoding, sox's decoding).
    std::pair<std::vector<int16_t>, std::vector<int16_t>>
    Both(const std::string& name, const std::string& options,
         const std::string& rawOptions = "-e signed -b 16")
    {
        const std::string file = dir.File(name);
        EXPECT_TRUE(qoro_test::Sox(dir.File("src.wav") + " " + options + " " + file));
        EXPECT_TRUE(qoro_test::Sox(file + " -t raw " + rawOptions + " " + dir.File(name + ".raw")));
        WavUnderTest wav(qoro_test::ReadFile(file));
        qoro::DecoderMSWavCursor* cursor = wav.NewCursor();
        EXPECT_NE(cursor->GetSubDecoder(), nullptr);
        return {AsSamples(DecodeAll(cursor, 3000)), AsSamples(qoro_test::ReadFile(dir.File(name + ".raw")))};
    }

    qoro_test::TempDir dir;
};

TEST_F(WavSoxTest, PcmIsByteExact)
{
    struct PcmCase
    {
        const char* name;
        const char* options;
        const char* raw;
    };
    const PcmCase cases[] = {
        {"stereo16.wav", "", "-e signed -b 16"},
        {"mono16.wav", "-c 1", "-e signed -b 16"},
        {"wavpcm.wav", "-t wavpcm", "-e signed -b 16"},
        {"u8.wav", "-c 1 -b 8", "-e unsigned -b 8"},
    };
    for (const PcmCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        ASSERT_TRUE(qoro_test::Sox(dir.File("src.wav") + " " + c.options + " " + file));
        ASSERT_TRUE(qoro_test::Sox(file + " -t raw " + c.raw + " " + dir.File("out.raw")));
        WavUnderTest wav(qoro_test::ReadFile(file));
        const std::vector<uint8_t> ours = DecodeAll(wav.NewCursor(), 1001);
        const std::vector<uint8_t> theirs = qoro_test::ReadFile(dir.File("out.raw"));
        ASSERT_FALSE(theirs.empty());
        EXPECT_TRUE(ours == theirs) << ours.size() << " vs " << theirs.size();
    }
}

// Both decoders implement the same published algorithms, so the only room for a difference is the
// rounding of the Microsoft predictor; one step of 1 LSB is allowed. sox decodes the last block
// whole, where the track ends at the fact chunk's count (9,600 frames).
TEST_F(WavSoxTest, AdpcmMatchesSoxDecoding)
{
    for (const char* encoding : {"ima-adpcm", "ms-adpcm"})
    {
        for (const char* channels : {"-c 1", "-c 2"})
        {
            SCOPED_TRACE(std::string(encoding) + " " + channels);
            const auto both = Both("adpcm.wav", std::string(channels) + " -e " + encoding);
            const std::size_t samples = 9600u * (channels[3] - '0');
            ASSERT_EQ(both.first.size(), samples);
            ASSERT_GE(both.second.size(), samples);
            int worst = 0;
            for (std::size_t i = 0; i < both.first.size(); ++i)
                worst = std::max(worst, std::abs(both.first[i] - both.second[i]));
            EXPECT_LE(worst, 1);
        }
    }
}
