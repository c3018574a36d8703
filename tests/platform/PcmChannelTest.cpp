// The PCM channel layer: the shared channel state machine (on the capture back end), the SDL2 back
// end under the dummy audio driver, and the paced null sink.
#include "tests/support/platform/CapturePcmChannel.h"
#include "platform/NullPcmChannel.h"
#include "platform/PcmChannel.h"
#include "platform/SdlPcmChannel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{

using namespace platform;

PcmChannelParams StereoParams(int rate, int fragment = 4096)
{
    PcmChannelParams p;
    std::memset(&p, 0, sizeof(p));
    p.channel = PCM_CHANNEL_PLAYBACK;
    p.format = PCM_FORMAT_S16_LE;
    p.rate = rate;
    p.voices = 2;
    p.startMode = PCM_START_FULL;
    p.stopMode = PCM_STOP_STOP;
    p.fragmentSize = fragment;
    p.minFragments = 1;
    p.maxFragments = 2;
    return p;
}

int StatusOf(PcmChannel* channel)
{
    PcmChannelStatus status{PCM_CHANNEL_PLAYBACK, -1};
    EXPECT_EQ(PcmPluginStatus(channel, &status), 0);
    return status.status;
}

class PcmChannelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CapturePcmChannel::ResetCounts();
        CapturePcmChannel::NextConfig() = CapturePcmChannel::Config();
        PcmSetChannelOpener(&CapturePcmChannel::Open);
    }
    void TearDown() override
    {
        PcmSetChannelOpener(nullptr);
        CapturePcmChannel::ResetCounts();
    }
};

TEST_F(PcmChannelTest, StartsWhenFullStopsOnUnderrunAndPrepareMakesItReady)
{
    PcmChannel* channel = nullptr;
    int card = -1;
    int device = -1;
    ASSERT_EQ(PcmOpenPreferred(&channel, &card, &device, PCM_OPEN_PLAYBACK), 0);
    EXPECT_EQ(card, 0);
    PcmChannelInfo info;
    std::memset(&info, 0, sizeof(info));
    ASSERT_EQ(PcmPluginInfo(channel, &info), 0);
    EXPECT_EQ(info.rates, unsigned(PCM_RATE_48000 | PCM_RATE_44100));
    EXPECT_EQ(info.maxVoices, 2);

    const std::vector<uint8_t> fragment(4096, 7);
    // Writing before parameters and preparation is refused.
    EXPECT_EQ(PcmPluginWrite(channel, fragment.data(), 4096), -EPIPE);
    const PcmChannelParams wrongRate = StereoParams(44100);
    const PcmChannelParams params = StereoParams(48000);
    EXPECT_EQ(PcmPluginParams(channel, &wrongRate), -EINVAL); // not the channel's rate
    ASSERT_EQ(PcmPluginParams(channel, &params), 0);
    ASSERT_EQ(PcmPluginPrepare(channel, PCM_CHANNEL_PLAYBACK), 0);
    PcmChannelSetup setup{PCM_CHANNEL_PLAYBACK, 0, 0, 0, 0};
    ASSERT_EQ(PcmPluginSetup(channel, &setup), 0);
    EXPECT_EQ(setup.fragmentSize, 4096);
    EXPECT_EQ(setup.fragmentCount, 2);
    EXPECT_EQ(setup.rate, 48000);

    EXPECT_EQ(StatusOf(channel), PCM_STATUS_READY);
    EXPECT_EQ(PcmPluginWrite(channel, fragment.data(), 4096), 4096);
    EXPECT_EQ(StatusOf(channel), PCM_STATUS_READY);
    EXPECT_EQ(PcmPluginWrite(channel, fragment.data(), 4096), 4096);
    EXPECT_EQ(StatusOf(channel), PCM_STATUS_RUNNING);

    EXPECT_EQ(PcmPlaybackPause(channel), 0);
    EXPECT_EQ(StatusOf(channel), PCM_STATUS_PAUSED);
    EXPECT_EQ(PcmPlaybackResume(channel), 0);
    EXPECT_EQ(StatusOf(channel), PCM_STATUS_RUNNING);

    CapturePcmChannel::Current()->Underrun();
    EXPECT_EQ(StatusOf(channel), PCM_STATUS_UNDERRUN);
    EXPECT_EQ(PcmPluginWrite(channel, fragment.data(), 4096), -EPIPE);
    ASSERT_EQ(PcmPluginPrepare(channel, PCM_CHANNEL_PLAYBACK), 0);
    EXPECT_EQ(StatusOf(channel), PCM_STATUS_READY);
    EXPECT_EQ(CapturePcmChannel::Current()->Captured().size(), 8192u);
    EXPECT_EQ(PcmClose(channel), 0);
    EXPECT_EQ(CapturePcmChannel::Current(), nullptr);
}

TEST_F(PcmChannelTest, AChannelThatIsNotPlayingTakesOnlyWhatFits)
{
    PcmChannel* channel = nullptr;
    ASSERT_EQ(PcmOpenPreferred(&channel, nullptr, nullptr, PCM_OPEN_PLAYBACK), 0);
    const PcmChannelParams params = StereoParams(48000);
    ASSERT_EQ(PcmPluginParams(channel, &params), 0);
    ASSERT_EQ(PcmPluginPrepare(channel, PCM_CHANNEL_PLAYBACK), 0);
    const std::vector<uint8_t> big(3 * 4096 + 3, 1);
    // Whole frames only, and no more than the two fragments of buffer.
    EXPECT_EQ(PcmPluginWrite(channel, big.data(), static_cast<int>(big.size())), 8192);
    PcmClose(channel);
}

TEST_F(PcmChannelTest, BadArgumentsAndFailedOpensReportErrors)
{
    EXPECT_EQ(PcmOpenPreferred(nullptr, nullptr, nullptr, PCM_OPEN_PLAYBACK), -EINVAL);
    CapturePcmChannel::FailNext(CapturePcmChannel::CALL_OPEN, -ENODEV);
    PcmChannel* channel = reinterpret_cast<PcmChannel*>(1);
    EXPECT_EQ(PcmOpenPreferred(&channel, nullptr, nullptr, PCM_OPEN_PLAYBACK), -ENODEV);
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(PcmPluginWrite(nullptr, "x", 1), -EINVAL);
    EXPECT_EQ(PcmClose(nullptr), -EINVAL);
    EXPECT_STREQ(PcmStrError(-EIO), "Input/output error");
}

// Under SDL_AUDIODRIVER=dummy a device opens and consumes what is queued at its own pace.
TEST(SdlPcmChannelTest, PlaysThroughTheDummyDevice)
{
    SdlPcmChannel* channel = SdlPcmChannel::Open();
    ASSERT_NE(channel, nullptr);
    PcmChannelInfo info;
    std::memset(&info, 0, sizeof(info));
    ASSERT_EQ(channel->Info(info), 0);
    EXPECT_EQ(info.rates, unsigned(PCM_RATE_48000));
    ASSERT_EQ(channel->Params(StereoParams(48000)), 0);
    ASSERT_EQ(channel->Prepare(), 0);
    const std::vector<uint8_t> silence(4096, 0);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(channel->Write(silence.data(), 4096), 4096) << i; // blocks until the device has room
    EXPECT_EQ(StatusOf(channel), PCM_STATUS_RUNNING);
    EXPECT_EQ(PcmClose(channel), 0);
}

TEST(NullPcmChannelTest, AcceptsAPlaybackStreamWithoutADevice)
{
    testing::internal::CaptureStdout();
    NullPcmChannel* channel = new NullPcmChannel();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "platform: no audio device could be opened; sound goes to a silent sink\n");
    ASSERT_EQ(channel->Params(StereoParams(48000, 512)), 0);
    ASSERT_EQ(channel->Prepare(), 0);
    const std::vector<uint8_t> silence(512, 0);
    // Beyond the two fragments of buffer each write waits for the sink to "play" room (128 frames,
    // under 3 ms each).
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(channel->Write(silence.data(), 512), 512);
    // The sink plays in real time, so a busy machine may drain it between two writes: running or
    // underrun are both sound answers here, an error or a stopped stream is not.
    const int status = StatusOf(channel);
    EXPECT_TRUE(status == PCM_STATUS_RUNNING || status == PCM_STATUS_UNDERRUN) << status;
    EXPECT_EQ(PcmClose(channel), 0);
}

} // namespace
