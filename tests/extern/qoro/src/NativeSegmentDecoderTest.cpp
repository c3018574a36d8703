// Native music segments in IMA and Microsoft ADPCM made by sox, checked against sox's own decode;
// block arithmetic, formats refused at construction, and damaged blocks.
#include "NativeMusicSupport.h"
#include "NativeAdpcmSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using qoro_test::AdpcmWav;
using qoro_test::FromWav;
using qoro_test::MakeAdpcm;
using qoro_test::NativeMusic;
using qoro_test::NativeUnderTest;

class NativeSegmentDecoderTest : public testing::TestWithParam<const char*>
{
protected:
    qoro_test::TempDir dir;
};

TEST_P(NativeSegmentDecoderTest, SegmentsDecodeAsSoxDoes)
{
    AdpcmWav wav;
    if (!MakeAdpcm(dir, GetParam(), 2, wav))
        GTEST_SKIP() << "sox is not installed";
    // Segments of three blocks played in order give the whole track.
    NativeMusic m = FromWav(wav, 3);
    std::vector<NativeMusic::Element> elements;
    for (std::size_t s = 0; s < m.data.size(); ++s)
        elements.push_back({static_cast<int>(s)});
    m.State("all", elements, 1);
    NativeUnderTest music(m.Bytes());
    ASSERT_EQ(music.Cursor().GetTrackParams().numChannels, 2) << music.log;
    const std::vector<int16_t> out = music.DecodeAll(700);
    ASSERT_EQ(out.size(), wav.reference.size());
    int worst = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, std::abs(out[i] - wav.reference[i]));
    // The published decoding rules leave no room: within 1 of sox's own decode.
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, NativeSegmentDecoderTest, testing::Values("ima-adpcm", "ms-adpcm"));

TEST(NativeSegmentBlocks, BlockFrameCountsFollowTheBlockSize)
{
    // IMA: a block of 4 × channels header bytes and k groups yields 1 + 8k frames; MS: a block of
    // n bytes yields (n − 7 × channels) × 2 ÷ channels + 2 frames, header samples first.
    struct Case
    {
        int16_t tag;
        int16_t channels;
        int16_t blockAlign;
        std::vector<uint8_t> block;
        std::vector<int16_t> frames;
    } cases[] = {
        // IMA mono: predictor 100 at step 7; nibble 0 adds 7/8 = 0.
        {17, 1, 8, {100, 0, 0, 0, 0, 0, 0, 0}, std::vector<int16_t>(9, 100)},
        // IMA mono: nibble 7 at step 7 adds 0 + 7 + 3 + 1 and moves the index to 8 (step 16);
        // each later 0 adds step/8 and moves the index down by one.
        {17, 1, 8, {0, 0, 0, 0, 0x07, 0, 0, 0}, {0, 11, 13, 14, 15, 16, 17, 18, 19}},
        // MS mono, coefficients (256, 0), delta 16: sample2 then sample1 first, then each nibble
        // predicts sample1 and adds nibble × delta (the delta stays at its floor of 16).
        {2, 1, 9, {0, 16, 0, 10, 0, 20, 0, 0x00, 0x10}, {20, 10, 10, 10, 26, 26}},
    };
    for (const Case& c : cases)
    {
        NativeMusic m;
        m.tag = c.tag;
        m.channels = c.channels;
        m.blockAlign = c.blockAlign;
        if (c.tag == 2)
        {
            m.msae = true;
            m.samplesPerBlock = static_cast<uint16_t>(c.frames.size());
            m.coefficients = {{256, 0}};
        }
        const int s = m.Raw(c.block, static_cast<uint32_t>(c.frames.size()));
        m.State("one", {{s}}, 1);
        NativeUnderTest music(m.Bytes());
        EXPECT_EQ(music.DecodeAll(64), c.frames) << c.tag;
    }
}

TEST(NativeSegmentBlocks, ACutOverToAFirstFrameDecodesTheNewSegmentsOwnBlock)
{
    // IMA mono blocks of 8 bytes hold 9 frames; a header predictor with zero nibbles at step index
    // 0 decodes to 9 equal samples. A (two blocks of 100) is cut over, 4 frames into its first
    // block, to B (one block of 200) at B's frame 0 by a rule without sync or fade: the slot keeps
    // its decoding buffer, which still holds 5 frames of A that must not be heard as B.
    NativeMusic m;
    m.tag = 17;
    m.blockAlign = 8;
    const std::vector<uint8_t> block100 = {100, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> a = block100;
    a.insert(a.end(), block100.begin(), block100.end());
    const int segmentA = m.Raw(a, 18);
    const int segmentB = m.Raw({200, 0, 0, 0, 0, 0, 0, 0}, 9);
    m.State("calm", {{segmentA}});
    m.State("fight", {{segmentB}}, 1);
    m.matrix[0][1] = m.Rule({0, 0, 1, 0, 0.f, 0.f, 0.f, 0.f});
    NativeUnderTest music(m.Bytes());
    ASSERT_EQ(music.Cursor().GetTrackParams().numChannels, 1) << music.log;
    EXPECT_EQ(music.Decode(4), std::vector<int16_t>(4, 100));
    music.Cursor().SetInteractiveMusicState("fight");
    EXPECT_EQ(music.DecodeAll(64), std::vector<int16_t>(9, 200));
}

TEST(NativeSegmentBlocks, UnusableFormatsAreRefusedAtConstruction)
{
    struct Case
    {
        const char* what;
        int16_t tag, channels, blockAlign;
        bool msae;
        uint16_t samplesPerBlock;
    } cases[] = {
        {"no channels", 1, 0, 2, false, 0},
        {"nine channels", 1, 9, 18, false, 0},
        {"PCM block align 0", 1, 1, 0, false, 0},
        {"PCM block align not 2 per channel", 1, 2, 6, false, 0},
        {"IMA block below its header", 17, 2, 7, false, 0},
        {"MS block below its header", 2, 2, 13, true, 10},
        {"MS without Msae", 2, 1, 64, false, 0},
        {"MS 0 samples per block", 2, 1, 64, true, 0},
        {"MS more samples than a block holds", 2, 1, 64, true, 117},
        {"MS three channels", 2, 3, 96, true, 10},
        {"unknown format tag", 5, 1, 2, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NativeMusic m;
        m.tag = c.tag;
        m.channels = c.channels;
        m.blockAlign = c.blockAlign;
        m.msae = c.msae;
        m.samplesPerBlock = c.samplesPerBlock;
        m.coefficients = {{256, 0}};
        const int s = m.Raw(std::vector<uint8_t>(64, 0), 16);
        m.State("one", {{s}}, 1);
        NativeUnderTest music(m.Bytes());
        const qoro::TrackParams& p = music.Cursor().GetTrackParams();
        EXPECT_EQ(p.numChannels, 0);
        EXPECT_EQ(p.samplingRate, 0);
        EXPECT_EQ(p.bitsPerSample, 0);
        EXPECT_FALSE(music.Cursor().HasData());
        std::vector<int16_t> buffer(64);
        testing::internal::CaptureStdout();
        EXPECT_EQ(music.Cursor().Decode(buffer.data(), 128), 0);
        testing::internal::GetCapturedStdout();
    }
    // 116 samples per block is exactly what a 64-byte mono block holds: accepted.
    NativeMusic m;
    m.tag = 2, m.blockAlign = 64, m.msae = true, m.samplesPerBlock = 116, m.coefficients = {{256, 0}};
    m.State("one", {{m.Raw(std::vector<uint8_t>(64, 0), 116)}}, 1);
    NativeUnderTest music(m.Bytes());
    EXPECT_EQ(music.Cursor().GetTrackParams().numChannels, 1);
}

TEST(NativeSegmentBlocks, DamagedBlocksStayInsideTheirBuffers)
{
    // An MS coefficient index beyond the pairs silences its block, logged once; an IMA step index
    // above 88 is taken as 88; a short last IMA group holds its channel's value.
    NativeMusic ms;
    ms.tag = 2, ms.blockAlign = 9, ms.msae = true, ms.samplesPerBlock = 6, ms.coefficients = {{256, 0}};
    const std::vector<uint8_t> bad = {5, 16, 0, 10, 0, 20, 0, 0x77, 0x77};
    ms.State("one", {{ms.Raw(bad, 6)}, {ms.Raw(bad, 6)}}, 1);
    NativeUnderTest msMusic(ms.Bytes());
    testing::internal::CaptureStdout();
    EXPECT_EQ(msMusic.DecodeAll(64), std::vector<int16_t>(12, 0));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("coefficient index"), log.rfind("coefficient index"));
    EXPECT_NE(log.find("coefficient index"), std::string::npos);

    NativeMusic ima;
    ima.tag = 17, ima.channels = 2, ima.blockAlign = 11;
    // Header: predictors 0 and 1000, step index 200 (taken as 88) and 0; then 3 of the 8 group bytes.
    const std::vector<uint8_t> block = {0, 0, 200, 0, 0xE8, 0x03, 0, 0, 0x01, 0, 0};
    ima.State("one", {{ima.Raw(block, 9)}}, 1);
    NativeUnderTest imaMusic(ima.Bytes());
    const std::vector<int16_t> out = imaMusic.DecodeAll(64);
    ASSERT_EQ(out.size(), 18u);
    // Channel 0 at step 32767: nibble 1 adds 32767/8 + 32767/4 = 4095 + 8191; the index drops to
    // 87 (step 29794) and nibble 0 adds 29794/8 = 3724.
    EXPECT_EQ(out[2], 12286);
    EXPECT_EQ(out[4], 16010);
    // Channel 1's bytes are missing: it holds its predictor.
    for (int f = 0; f < 9; ++f)
        EXPECT_EQ(out[2 * f + 1], 1000) << f;
}

} // namespace
