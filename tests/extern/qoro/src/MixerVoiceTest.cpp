#include "MixerTestSupport.h"

#include "extern/qoro/src/BusRoutingChange.h"
#include "extern/qoro/src/DriverCallbackSourceInterface.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

using qoro::DriverCallbackSourceInterface;
using qoro_test::Contains;
using qoro_test::MixerTest;
using qoro_test::TestMixerDriver;

constexpr int kBlock = TestMixerDriver::kBlock;

std::vector<int16_t> Constant(int frames, int channels, int16_t value)
{
    return std::vector<int16_t>(static_cast<size_t>(frames) * static_cast<size_t>(channels), value);
}

TEST_F(MixerTest, ResamplingStepFollowsRateRatioAndPitch)
{
    const struct
    {
        int rate;
        int channels;
        float pitch;
        int32_t step;
    } cases[] = {
        {32000, 1, 1.0f, 16384}, // frame for frame
        {44100, 1, 1.0f, 22579}, // 44100 / 32000 × 16384, truncated
        {48000, 2, 1.0f, 24576}, {22050, 1, 1.0f, 11289}, {44100, 2, 0.5f, 11289}, {32000, 2, 2.0f, 32768},
    };
    for (const auto& c : cases)
    {
        DriverCallbackSourceInterface* voice = Voice(c.rate, c.channels);
        ASSERT_NE(voice, nullptr);
        std::vector<int16_t> data = Constant(c.rate, c.channels, 100);
        Upload(voice, data);
        voice->SetPitch(c.pitch);
        voice->Play();
        driver->Mix();
        EXPECT_EQ(voice->GetResamplingStep(), c.step) << c.rate << " Hz, pitch " << c.pitch;
        voice->Stop();
    }
}

TEST_F(MixerTest, MonoSineAt44kMatchesTheIdealCurveWithinTolerance)
{
    const int rate = 44100;
    const double amplitude = 16000.0;
    const double frequency = 1000.0;
    std::vector<int16_t> sine(rate);
    for (int i = 0; i < rate; ++i)
        sine[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * i / rate)));
    DriverCallbackSourceInterface* voice = Voice(rate, 1);
    Upload(voice, sine);
    voice->Play();

    // A centred voice gets 11585 / 16384 on both sides; the read position advances 22579 / 16384
    // source frames per output frame. Linear interpolation of a 1 kHz sine at 44.1 kHz errs by at
    // most amplitude × (2π × 1000 / 44100)² / 8 ≈ 41, plus the truncating shifts.
    const double tolerance = 48.0;
    const double scale = 11585.0 / 16384.0;
    for (int block = 0; block < 4; ++block)
    {
        const std::vector<short> out = driver->Mix();
        for (int i = 0; i < kBlock; ++i)
        {
            const double position = static_cast<double>(block * kBlock + i) * 22579.0 / 16384.0;
            const double expected = scale * amplitude * std::sin(2.0 * M_PI * frequency * position / rate);
            ASSERT_NEAR(out[2 * static_cast<size_t>(i)], expected, tolerance)
                << "block " << block << " frame " << i;
            ASSERT_EQ(out[2 * static_cast<size_t>(i)], out[2 * static_cast<size_t>(i) + 1]);
        }
    }
    EXPECT_EQ(voice->GetState(), 1);
}

TEST_F(MixerTest, StereoAt32kIsCopiedFrameForFrameAndCountsBytes)
{
    std::vector<int16_t> data(2 * 3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<int16_t>(i % 2 ? -static_cast<int>(i) : static_cast<int>(i));
    DriverCallbackSourceInterface* voice = Voice(32000, 2);
    Upload(voice, data);
    voice->Play();
    const std::vector<short> out = driver->Mix();
    for (size_t i = 0; i < 2 * kBlock; ++i)
        ASSERT_EQ(out[i], data[i]) << i;
    EXPECT_EQ(voice->GetByteOffset(), kBlock * 4);
}

TEST_F(MixerTest, BytesPlayedWrapPastTheIntRange)
{
    // A looping track plays on for hours: the count of bytes played wraps like a 32-bit unsigned
    // sum. 2147483000 + 1024 frames × 4 bytes = 2147487096 = 2^32 − 2147480200.
    std::vector<int16_t> data(2 * 3000, 100);
    DriverCallbackSourceInterface* voice = Voice(32000, 2);
    Upload(voice, data);
    voice->SetByteOffset(2147483000);
    voice->Play();
    driver->Mix();
    EXPECT_EQ(voice->GetByteOffset(), -2147480200);
}

TEST_F(MixerTest, GainChangeRampsOverThreeMilliseconds)
{
    DriverCallbackSourceInterface* voice = Voice(32000, 2);
    std::vector<int16_t> data = Constant(8 * kBlock, 2, 16384); // output sample = Q14 gain
    Upload(voice, data);
    voice->Play();
    std::vector<short> out = driver->Mix();
    EXPECT_EQ(out[0], 16384); // the first block starts at full gain
    EXPECT_EQ(out[2 * (kBlock - 1)], 16384);

    // 16384 → 8192 over the 96-frame ramp: −85 a frame (integer division), holding at 8224.
    voice->SetGain(0.5f);
    out = driver->Mix();
    EXPECT_EQ(out[0], 16384 - 85);
    EXPECT_EQ(out[2 * 95], 16384 - 85 * 96);
    EXPECT_EQ(out[2 * 96], 8224);
    EXPECT_EQ(out[2 * 96 + 1], 8224);
    // The 32 units left are smaller than the ramp: one unit a frame, exactly 32 frames.
    out = driver->Mix();
    EXPECT_EQ(out[0], 8223);
    EXPECT_EQ(out[2 * 31], 8192);
    EXPECT_EQ(out[2 * 500], 8192);

    // A change of 50 units moves by one a frame and arrives after 50 frames.
    voice->SetGain(8242.0f / 16384.0f);
    out = driver->Mix();
    EXPECT_EQ(out[0], 8193);
    EXPECT_EQ(out[2 * 48], 8241);
    EXPECT_EQ(out[2 * 49], 8242);
    EXPECT_EQ(out[2 * 900], 8242);
}

TEST_F(MixerTest, PlayAfterPauseRampsUpFromSilence)
{
    DriverCallbackSourceInterface* voice = Voice(32000, 2);
    std::vector<int16_t> data = Constant(8 * kBlock, 2, 16384);
    Upload(voice, data);
    voice->Play();
    driver->Mix();
    voice->Pause();
    EXPECT_EQ(voice->GetState(), 2);
    const std::vector<short> silent = driver->Mix();
    EXPECT_EQ(silent[0], 0);
    EXPECT_EQ(voice->GetByteOffset(), kBlock * 4); // the position was held
    voice->Play();
    const std::vector<short> out = driver->Mix();
    EXPECT_EQ(out[0], 170); // 16384 / 96 a frame
    EXPECT_EQ(out[2 * 95], 170 * 96);
    EXPECT_EQ(out[2 * 600], 170 * 96);
}

TEST_F(MixerTest, DataEndingInABlockFadesOutOverThreeMilliseconds)
{
    // Frame for frame: 1024 + 200 frames; the second block fades its last 96 frames.
    {
        DriverCallbackSourceInterface* voice = Voice(32000, 2);
        std::vector<int16_t> data = Constant(kBlock + 200, 2, 16384);
        Upload(voice, data);
        voice->Play();
        driver->Mix();
        const std::vector<short> out = driver->Mix();
        EXPECT_EQ(out[2 * 103], 16384);
        for (int j = 0; j < 96; ++j)
            ASSERT_EQ(out[2 * (104 + j)], 16384 - 170 * (j + 1)) << j;
        EXPECT_EQ(out[2 * 200], 0);
        EXPECT_EQ(voice->GetState(), 3); // ran out of data
        voice->Stop();
    }
    // Interpolated (48 kHz, ramp 144 source frames): 1000 frames give 666 output frames, 665 are
    // produced and the last 144 of them fade.
    {
        DriverCallbackSourceInterface* voice = Voice(48000, 2);
        std::vector<int16_t> data = Constant(1000, 2, 16384);
        Upload(voice, data);
        voice->Play();
        const std::vector<short> out = driver->Mix();
        EXPECT_EQ(out[2 * 520], 16384);
        for (int j = 0; j < 144; ++j)
            ASSERT_EQ(out[2 * (521 + j)], 16384 - 113 * (j + 1)) << j;
        EXPECT_EQ(out[2 * 665], 0);
        EXPECT_EQ(voice->GetState(), 3);
    }
    // Fewer frames left than the ramp: the fade spans all of them.
    {
        DriverCallbackSourceInterface* voice = Voice(32000, 2);
        std::vector<int16_t> data = Constant(40, 2, 16000);
        Upload(voice, data);
        voice->Play();
        const std::vector<short> out = driver->Mix();
        EXPECT_LT(out[2 * 39], 16000 / 20);
        for (int j = 1; j < 40; ++j)
            ASSERT_LT(out[2 * j], out[2 * (j - 1)]);
    }
}

TEST_F(MixerTest, PlaybackCrossesSlotsSeamlessly)
{
    // Two slots of a ramp signal at 44.1 kHz: the output must stay monotonic across the boundary.
    std::vector<int16_t> first(700);
    std::vector<int16_t> second(2000);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<int16_t>(i * 10);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<int16_t>((first.size() + i) * 10);
    DriverCallbackSourceInterface* voice = Voice(44100, 1);
    Upload(voice, first);
    Upload(voice, second);
    voice->Play();
    driver->Mix(); // the first block starts at full gain
    const std::vector<short> out = driver->Mix(200);
    for (int i = 1; i < 200; ++i)
        ASSERT_GT(out[2 * i], out[2 * (i - 1)]) << i;
    EXPECT_TRUE(voice->NeedData());
}

TEST_F(MixerTest, EightBitSoundsAreSilentButPlayOut)
{
    // Only 16-bit sound is mixed. An 8-bit voice adds nothing, yet moves through its data at its
    // rate and ends, so its emitter finishes.
    DriverCallbackSourceInterface* voice = Voice(32000, 1, 8);
    std::vector<uint8_t> data(1500, 0xC0);
    voice->UploadData(data.data(), static_cast<int>(data.size()));
    voice->Play();
    const std::vector<short> out = driver->Mix();
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(voice->GetByteOffset(), kBlock);
    driver->Mix();
    EXPECT_EQ(voice->GetState(), 3);
    EXPECT_EQ(voice->GetByteOffset(), 1500);
}

TEST_F(MixerTest, UploadNeedsAFreeSlot)
{
    DriverCallbackSourceInterface* voice = Voice(32000, 1, 16, 1);
    std::vector<int16_t> data = Constant(100, 1, 1);
    EXPECT_TRUE(voice->NeedData());
    Upload(voice, data);
    EXPECT_FALSE(voice->NeedData());
    testing::internal::CaptureStdout();
    Upload(voice, data);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W3] Trying to upload to source " + std::to_string(voice->GetVoiceId()) +
                                  ", but no buffer free\n"));
    voice->Stop();
    EXPECT_TRUE(voice->NeedData());
    EXPECT_EQ(voice->GetState(), 3);
    voice->Reset();
    EXPECT_EQ(voice->GetState(), 0);
}

TEST_F(MixerTest, GainAndPitchAreClampedWithWarnings)
{
    DriverCallbackSourceInterface* voice = Voice(32000, 1);
    const struct
    {
        float gain;
        float stored;
    } gains[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}, {NAN, 0.0f}};
    for (const auto& g : gains)
    {
        voice->SetGain(g.gain);
        EXPECT_EQ(voice->GetGain(), g.stored) << g.gain;
    }

    testing::internal::CaptureStdout();
    voice->SetPitch(0.0f);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W4] Limiting a too low user pitch at 0.00\n"));
    EXPECT_EQ(voice->GetPitch(), 1.0f / 16384.0f);

    // Blocks of 1024 / 32000 s: the largest step is 0.25 / (1.02 × 0.0319824) ≈ 7.66 source frames,
    // so the largest pitch of a 32 kHz sound is that over 2.9.
    testing::internal::CaptureStdout();
    voice->SetPitch(1000.0f);
    out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W4] Clamping a too high user pitch at 2.64\n")) << out;
    EXPECT_NEAR(voice->GetPitch(), 2.6426f, 0.001f);
}

TEST_F(MixerTest, PitchGlidesWhilePlaying)
{
    DriverCallbackSourceInterface* voice = Voice(32000, 2);
    std::vector<int16_t> data = Constant(32000, 2, 1000);
    Upload(voice, data);
    voice->Play();
    driver->Mix();
    // The update period (0.1 s) exceeds the block (≈ 0.032 s): the glide covers the difference in
    // about one update period, in steps of difference × 524 / 1638 a block.
    voice->SetPitch(2.0f);
    driver->Mix();
    const int32_t firstStep = voice->GetResamplingStep();
    EXPECT_GT(firstStep, 16384);
    EXPECT_LT(firstStep, 32768);
    for (int i = 0; i < 4; ++i)
        driver->Mix();
    EXPECT_EQ(voice->GetResamplingStep(), 32768);
    // Outside playback the pitch jumps at once.
    voice->Pause();
    voice->SetPitch(1.0f);
    voice->Play();
    driver->Mix();
    EXPECT_EQ(voice->GetResamplingStep(), 16384);
}

TEST_F(MixerTest, BusNameRoutesTheVoiceWithoutRegardToCase)
{
    DriverCallbackSourceInterface* voice = Voice(32000, 2);
    std::vector<int16_t> data = Constant(16 * kBlock, 2, 10000);
    Upload(voice, data);
    voice->Play();
    // Silence "AUX2"'s dry path so that a voice routed there is not heard.
    qoro::BusRoutingChange change = {const_cast<char*>("AUX2"), nullptr, 0, 0.0f, 0.0f, 0.0f};
    manager->SetBusRoutingVolumeChange(&change);
    manager->Update(0.1f);
    EXPECT_EQ(driver->Mix()[0], 10000);
    voice->SetDSPParameter(0, const_cast<char*>("aUx2"));
    EXPECT_EQ(driver->Mix()[2 * 500], 0);
    voice->SetDSPParameter(0, const_cast<char*>("reverb"));
    EXPECT_EQ(driver->Mix()[2 * 500], 10000);

    testing::internal::CaptureStdout();
    voice->SetDSPParameter(3, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W4] DriverCallback source doesn't support property 3\n"));
}

TEST_F(MixerTest, FreeDisposableDataKeepsWhatTheNextBlocksPlay)
{
    DriverCallbackSourceInterface* voice = Voice(32000, 1);
    std::vector<int16_t> a = Constant(8000, 1, 1);
    std::vector<int16_t> b = Constant(8000, 1, 1);
    std::vector<int16_t> c = Constant(8000, 1, 1);
    Upload(voice, a);
    Upload(voice, b);
    Upload(voice, c);
    voice->Play();
    driver->Mix();
    // Dropping 10000 bytes shortens the newest slot, c, from 16000 to 6000 bytes.
    int freedBuffers = -1;
    int freedBytes = -1;
    voice->FreeDisposableData(10000, freedBuffers, freedBytes);
    EXPECT_EQ(freedBuffers, 0);
    EXPECT_EQ(freedBytes, 10000);
    // Blocks of 1026 frames (524 Q14 s at 32 kHz, rounded up): three blocks and a frame each, 6162
    // bytes, are protected. Dropping everything frees c and b and keeps that much of a.
    voice->FreeDisposableData(1 << 20, freedBuffers, freedBytes);
    EXPECT_EQ(freedBuffers, 2);
    EXPECT_GT(voice->GetBufferCount(), 0);
    const int before = voice->GetByteOffset();
    for (int i = 0; i < 8; ++i)
        driver->Mix();
    const int played = voice->GetByteOffset() - before;
    EXPECT_EQ(played, 3 * 2 * (1026 + 1));
    EXPECT_EQ(voice->GetState(), 3);
    voice->FreeDisposableData(0, freedBuffers, freedBytes);
    EXPECT_EQ(freedBuffers, 0);
    EXPECT_EQ(freedBytes, 0);
}

TEST_F(MixerTest, AVoiceIsDrivenAndRoutedFromTheEngineThreadWhileTheOutputMixes)
{
    // The engine thread's calls take the voice lock, or the manager and bus locks to route it, while
    // the output thread holds the driver, bus and voice locks in that order for every block.
    DriverCallbackSourceInterface* voice = Voice(44100, 1);
    ASSERT_NE(voice, nullptr);
    std::vector<int16_t> data = Constant(4410, 1, 1000);
    voice->Play();

    std::atomic<bool> mixed{false};
    std::thread output(
        [&]
        {
            for (int block = 0; block < 200; ++block)
                driver->Mix(64);
            mixed = true;
        });
    const char* const buses[] = {"AUX1", "aux2", "master"};
    const float position[3] = {3.0f, 0.0f, -4.0f};
    int round = 0;
    while (!mixed)
    {
        if (voice->NeedData())
            Upload(voice, data);
        voice->SetGain(round % 2 ? 0.5f : 1.0f);
        voice->SetPitch(round % 2 ? 0.75f : 1.25f);
        voice->Set3DParameter(8, const_cast<float*>(position));
        voice->Update(0.1f);
        voice->SetDSPParameter(0, const_cast<char*>(buses[round % 3]));
        const int state = voice->GetState();
        EXPECT_TRUE(state == 1 || state == 3) << state;
        ++round;
    }
    output.join();
    voice->Stop();
    EXPECT_EQ(voice->GetByteOffset(), 0);
}

} // namespace
