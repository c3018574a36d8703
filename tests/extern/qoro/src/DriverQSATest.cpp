// The output driver on the capture channel: rate choice, conversion, prefill, repair, ramp-in,
// failures, voices and shutdown. The feeding thread is left off; the tests run the passes.
#include "extern/qoro/src/DriverCallbackSourceInterface.h"
#include "extern/qoro/src/DriverQSA.h"
#include "extern/qoro/src/MiniBusManager.h"
#include "extern/qoro/src/QoroMemory.h"
#include "tests/support/platform/CapturePcmChannel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <string>

namespace
{

using platform::CapturePcmChannel;

/// A master-bus generator: left = `slope` × n + `offset`, right = −left, n counting mixer frames.
class RampGenerator : public qoro::MinibusDataGeneratorInterface
{
public:
    // Takes the next id from the shared counter, so generators made here do not share one.
    RampGenerator(int slope, int offset) : m_slope(slope), m_offset(offset)
    {
        m_generatorId = s_nextGeneratorId++;
    }
    // Adds to the accumulator instead of assigning, so whatever is already mixed into the block is
    // kept. m_n carries on between calls, which makes the ramp continuous across blocks: with
    // slope 4 and offset 0, frame 3 adds 12 on the left and -12 on the right.
    void GetData(int* accumulator, int frames, int) override
    {
        for (int i = 0; i < frames; ++i, ++m_n)
        {
            accumulator[2 * i] += m_slope * m_n + m_offset;
            accumulator[2 * i + 1] -= m_slope * m_n + m_offset;
        }
    }

private:
    int m_slope;
    int m_offset;
    int m_n = 0;
};

// Drivers are made with QoroNew, so they have to be released with QoroDelete and not with the
// plain delete a unique_ptr would use.
struct DriverDeleter
{
    void operator()(qoro::DriverQSA* d) const { qoro::QoroDelete(d); }
};
using DriverPtr = std::unique_ptr<qoro::DriverQSA, DriverDeleter>;

class DriverQSATest : public testing::Test
{
protected:
    // The driver opens its channel while it is being constructed, so the capture opener must be in
    // place before any driver is made. The channel configuration is static and would otherwise
    // carry over from the previous test.
    void SetUp() override
    {
        CapturePcmChannel::ResetCounts();
        CapturePcmChannel::NextConfig() = CapturePcmChannel::Config();
        platform::PcmSetChannelOpener(&CapturePcmChannel::Open);
    }
    // The driver is destroyed first, while the bus manager still exists and the capture opener is
    // still installed.
    void TearDown() override
    {
        driver.reset();
        qoro::QoroDelete(qoro::MiniBusManager::GetInstance());
        platform::PcmSetChannelOpener(nullptr);
        CapturePcmChannel::ResetCounts();
    }

    /// Opens a driver on a capture channel offering `rateBits` (and `rate` as its only rate).
    std::string Open(uint32_t rateBits, int rate)
    {
        // Must be set before the driver is constructed, because the channel is opened with it
        // there.
        CapturePcmChannel::NextConfig().rateBits = rateBits;
        CapturePcmChannel::NextConfig().rate = rate;
        testing::internal::CaptureStdout();
        // reset constructs the new driver before it deletes the old one, so a test that opens
        // several has to release the previous driver itself. False leaves the feeding thread off.
        driver.reset(qoro::QoroNew<qoro::DriverQSA>(false));
        channel = CapturePcmChannel::Current();
        // The text logged during set-up; empty when all went well.
        return testing::internal::GetCapturedStdout();
    }

    // Rebuilds 16-bit samples from the captured little-endian bytes, starting at a byte offset:
    // 0x34, 0x12 gives 0x1234. An odd byte at the end is ignored.
    std::vector<int16_t> Samples(size_t fromByte)
    {
        const std::vector<uint8_t> bytes = channel->Captured();
        std::vector<int16_t> out;
        for (size_t i = fromByte; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        return out;
    }

    DriverPtr driver;
    // Borrowed from the capture class; the fixture never deletes it.
    CapturePcmChannel* channel = nullptr;
};

TEST_F(DriverQSATest, ChoosesTheRateAndConfiguresTheChannel)
{
    struct RateCase
    {
        uint32_t bits;
        int rate;
        int deviceRate;
        bool resampling;
        int step;
    };
    // The step is 32000 × 16384 / device rate, rounded down: 10922.67 becomes 10922 at 48000 Hz,
    // 11888.6 becomes 11888 at 44100 Hz and 23777.2 becomes 23777 at 22050 Hz. At 32000 Hz it is
    // exactly 16384, one mixer frame per device frame, so no conversion is needed. Where several
    // rates are offered, 48000 wins over 32000, and 32000 over 44100.
    const RateCase cases[] = {
        {platform::PCM_RATE_48000 | platform::PCM_RATE_44100, 48000, 48000, true, 10922},
        {platform::PCM_RATE_32000 | platform::PCM_RATE_44100 | platform::PCM_RATE_48000, 48000, 48000, true,
         10922},
        {platform::PCM_RATE_32000 | platform::PCM_RATE_44100, 32000, 32000, false, 16384},
        {platform::PCM_RATE_44100, 44100, 44100, true, 11888},
        {0, 22050, 22050, true, 23777}, // the channel's minimum rate
    };
    for (const RateCase& c : cases)
    {
        SCOPED_TRACE(c.deviceRate);
        EXPECT_EQ(Open(c.bits, c.rate), "");
        ASSERT_TRUE(driver->IsActive());
        EXPECT_EQ(driver->GetDeviceRate(), c.deviceRate);
        EXPECT_EQ(driver->IsResampling(), c.resampling);
        EXPECT_EQ(driver->GetResampleStep(), c.step);
        const platform::PcmChannelParams p = channel->LastParams();
        EXPECT_EQ(p.voices, 2);
        EXPECT_EQ(p.format, platform::PCM_FORMAT_S16_LE);
        EXPECT_EQ(p.startMode, platform::PCM_START_FULL);
        EXPECT_EQ(p.stopMode, platform::PCM_STOP_STOP);
        EXPECT_EQ(p.maxFragments, 2);
        EXPECT_EQ(p.fragmentSize, 4096);
        EXPECT_STREQ(p.subchannelName, "Wave playback channel");
        // A 4096-byte fragment is 1024 device frames; the mixer makes 1024 / 32000 s of them.
        EXPECT_NEAR(qoro::MinibusDataGeneratorInterface::s_driverCallbackPeriod / 16384.0, 0.032,
                    1.0 / 16384);
        EXPECT_EQ(qoro::MinibusDataGeneratorInterface::s_driverSampleRate, 32000);
        // Prefilled with two silent fragments, after which the channel plays.
        EXPECT_EQ(channel->Captured(), std::vector<uint8_t>(8192, 0));
        platform::PcmChannelStatus status{platform::PCM_CHANNEL_PLAYBACK, 0};
        channel->Status(status);
        EXPECT_EQ(status.status, platform::PCM_STATUS_RUNNING);
        // Closes this channel before the next case opens its own.
        driver.reset();
    }
}

// A ramp of 4 per mixer frame (never saturating here) converted to 48000 Hz: device frame i lies at
// mixer position i × 10922 / 16384 (about 2/3), so neighbouring device frames differ by
// 4 × 10922 / 16384, within the rounding of the shifts, and the right channel mirrors the left
// (the arithmetic shift rounds both toward minus infinity, so within 1).
TEST_F(DriverQSATest, ConvertsTheMixTo48kHzByLinearInterpolation)
{
    Open(platform::PCM_RATE_48000, 48000);
    // Six passes use up about 6 × 683 mixer frames, so the ramp climbs to about 16400, well below
    // 32767.
    RampGenerator ramp(4, 0);
    qoro::MiniBusManager::GetInstance()->AttachDataGeneratorToBus(0, &ramp);
    // The resample buffer still holds silence mixed before the ramp was attached.
    for (int i = 0; i < 3; ++i)
        driver->DoCallback();
    // The first three passes flush the old silence; only what is captured from here on is checked.
    const size_t before = channel->Captured().size();
    for (int i = 0; i < 3; ++i)
        driver->DoCallback();
    qoro::MiniBusManager::GetInstance()->DetachDataGeneratorFromBus(&ramp);
    const std::vector<int16_t> out = Samples(before);
    // Each pass writes one fragment of 4096 bytes, that is 2048 samples or 1024 stereo frames.
    ASSERT_EQ(out.size(), 3u * 2048u);
    // Shows that the ramp has reached the output; leftover silence would make the first sample 0.
    ASSERT_GT(out[0], 0);
    // The comparison runs across the borders between passes too. The expected step is about 2.67,
    // so a repeated frame (0) or a skipped one (about 5.3) at a border would fall outside the
    // tolerance.
    for (size_t j = 1; j < out.size() / 2; ++j)
    {
        const int d = out[2 * j] - out[2 * (j - 1)];
        ASSERT_NEAR(d, 4.0 * 10922.0 / 16384.0, 1.0) << j;
        ASSERT_NEAR(out[2 * j + 1], -out[2 * j], 1) << j;
    }
}

TEST_F(DriverQSATest, AnUnderrunIsRepairedOnceAndRefilled)
{
    Open(platform::PCM_RATE_48000, 48000);
    // Set-up has already prepared the channel, so the repair is counted relative to this number.
    const int prepares = CapturePcmChannel::Calls(CapturePcmChannel::CALL_PREPARE);
    channel->Underrun();
    testing::internal::CaptureStdout();
    driver->DoCallback();
    // The second pass finds a working channel and must neither log nor prepare again.
    driver->DoCallback();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[QORO W1] Trying to repair QSA channel\n");
    EXPECT_EQ(CapturePcmChannel::Calls(CapturePcmChannel::CALL_PREPARE), prepares + 1);
    // Prefill, the refill of two fragments, then one normal pass.
    EXPECT_EQ(channel->Captured().size(), 8192u + 8192u + 4096u);
}

TEST_F(DriverQSATest, AShortWriteRefillsWithoutPreparing)
{
    Open(platform::PCM_RATE_48000, 48000);
    // The channel takes only 100 bytes of the next fragment.
    channel->ShortWriteNext(100);
    testing::internal::CaptureStdout();
    driver->DoCallback();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Prefill, the 100 bytes accepted, then a refill of two whole fragments: 16484 bytes in all.
    EXPECT_EQ(channel->Captured().size(), 8192u + 100u + 8192u);
}

TEST_F(DriverQSATest, ResumeRampsInOnlyWhenConverting)
{
    struct RampCase
    {
        uint32_t bits;
        int rate;
        bool ramps;
    };
    for (const RampCase& c :
         {RampCase{platform::PCM_RATE_48000, 48000, true}, RampCase{platform::PCM_RATE_32000, 32000, false}})
    {
        SCOPED_TRACE(c.rate);
        Open(c.bits, c.rate);
        // With slope 0 the left channel stays at 1000 and the right at -1000, so any change in
        // level comes from the ramp-in.
        RampGenerator constant(0, 1000);
        qoro::MiniBusManager::GetInstance()->AttachDataGeneratorToBus(0, &constant);
        driver->DoCallback(); // the converter's previous sample settles at 1000
        driver->DoCallback();
        driver->Suspend();
        // Taken after Suspend, so the samples read later begin with the first fragment after
        // Resume.
        const size_t before = channel->Captured().size();
        driver->DoCallback(); // suspended: nothing
        EXPECT_EQ(channel->Captured().size(), before);
        driver->Resume();
        driver->DoCallback();
        qoro::MiniBusManager::GetInstance()->DetachDataGeneratorFromBus(&constant);
        const std::vector<int16_t> out = Samples(before);
        ASSERT_EQ(out.size(), 2048u);
        // Ten points spread over the fragment, from frame 0 to frame 999.
        for (int k = 0; k < 1024; k += 111)
        {
            // The gain rises linearly over the 1024 frames of one fragment: at k = 111 it is
            // 111000 / 1024 = 108.39, cut to 108. Cutting toward zero makes the right channel the
            // exact negative.
            const int expected = c.ramps ? 1000 * k / 1024 : 1000;
            EXPECT_EQ(out[2 * k], expected) << k;
            EXPECT_EQ(out[2 * k + 1], -expected) << k;
        }
        driver.reset();
        // The second case then starts with a fresh bus manager; the driver has to be gone before
        // this one is deleted.
        qoro::QoroDelete(qoro::MiniBusManager::GetInstance());
    }
}

TEST_F(DriverQSATest, FailedSetUpLeavesTheDriverInactive)
{
    struct FailCase
    {
        CapturePcmChannel::Call call;
        const char* line;
        bool active;
    };
    // One case for each channel call that set-up depends on, with the log line its failure must
    // produce.
    const FailCase cases[] = {
        {CapturePcmChannel::CALL_OPEN, "[QORO W1] Init:73 : Error in driver : -19 : No such device\n", false},
        {CapturePcmChannel::CALL_SETUP, "[QORO W1] Init:113 : Error in driver : -5 : Input/output error\n",
         false},
        {CapturePcmChannel::CALL_INFO, "[QORO W1] Init:80 : Error in driver : -5 : Input/output error\n",
         false},
        {CapturePcmChannel::CALL_PREPARE, "[QORO W1] Init:106 : Error in driver : -5 : Input/output error\n",
         false},
        {CapturePcmChannel::CALL_WRITE, "[QORO W1] Init:160 : Error in driver : -5 : Input/output error\n",
         false},
    };
    for (const FailCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        CapturePcmChannel::ResetCounts();
        // Armed before Open because the whole set-up runs in the driver's constructor. A failing
        // open reports -ENODEV (-19), the other calls -EIO (-5), matching the lines in the table.
        CapturePcmChannel::FailNext(c.call, c.call == CapturePcmChannel::CALL_OPEN ? -ENODEV : -EIO);
        const std::string out = Open(platform::PCM_RATE_48000, 48000);
        // Looks for the line anywhere in the log, so other messages around it are allowed.
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(driver->IsActive(), c.active);
        qoro::TrackParams params{1, 32000, 16, 100};
        // An inactive driver must answer a request for a voice with null, and the pass below must
        // cope without a working channel.
        EXPECT_EQ(driver->CreateDriverSource(&params, nullptr, 0), nullptr);
        driver->DoCallback();
        driver.reset();
    }
}

TEST_F(DriverQSATest, VoicesCountFromOneAndShutdownClosesOnce)
{
    Open(platform::PCM_RATE_48000, 48000);
    qoro::TrackParams params{1, 32000, 16, 100};
    std::vector<qoro::DriverSourceInterface*> voices;
    for (unsigned expected = 1; expected <= 3; ++expected)
    {
        qoro::DriverSourceInterface* voice = driver->CreateDriverSource(&params, nullptr, 0);
        ASSERT_NE(voice, nullptr);
        // Ids follow the order of creation and start at 1, not 0.
        EXPECT_EQ(static_cast<qoro::DriverCallbackSourceInterface*>(voice)->GetVoiceId(), expected);
        voices.push_back(voice);
    }
    // Voices go back to the driver that made them before it is shut down.
    for (qoro::DriverSourceInterface* voice : voices)
        driver->DestroyDriverSource(voice);
    driver->Shutdown();
    // The second call must find the channel already closed. The destructor below gets the same
    // check, so the close count stays at 1 throughout.
    driver->Shutdown();
    EXPECT_EQ(CapturePcmChannel::Calls(CapturePcmChannel::CALL_CLOSE), 1);
    EXPECT_FALSE(driver->IsActive());
    driver.reset();
    EXPECT_EQ(CapturePcmChannel::Calls(CapturePcmChannel::CALL_CLOSE), 1);
}

TEST_F(DriverQSATest, FeedingThreadRunsUntilShutdownJoinsIt)
{
    CapturePcmChannel::NextConfig().rateBits = platform::PCM_RATE_48000;
    // Bypasses Open, which always leaves the thread off; true makes the driver feed the channel by
    // itself.
    driver.reset(qoro::QoroNew<qoro::DriverQSA>(true));
    channel = CapturePcmChannel::Current();
    ASSERT_TRUE(driver->HasFeedingThread());
    // Calls are counted from SetUp on, so writes made by the prefill are included in the five.
    while (CapturePcmChannel::Calls(CapturePcmChannel::CALL_WRITE) < 5)
        usleep(1000);
    driver->Shutdown();
    EXPECT_FALSE(driver->HasFeedingThread());
    EXPECT_FALSE(qoro::DriverQSA::s_isThreadRunning.load());
    // Read after Shutdown has returned. A thread still running would write again during the sleep
    // below and raise the count.
    const int writes = CapturePcmChannel::Calls(CapturePcmChannel::CALL_WRITE);
    usleep(5000);
    EXPECT_EQ(CapturePcmChannel::Calls(CapturePcmChannel::CALL_WRITE), writes);
}

} // namespace
