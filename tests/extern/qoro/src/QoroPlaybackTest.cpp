// The whole road of a sound: a WAV file loaded by name plays through the output driver onto a
// capture channel; and a stress run of creation, play and kill against both engine threads.
#include "QoroFileFixtures.h"
#include "WavTestSupport.h"

#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/DecoderRaw.h"
#include "extern/qoro/src/DriverQSA.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"
#include "extern/qoro/src/QoroUtils.h"
#include "extern/qoro/src/StreamCFile.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"
#include "tests/support/platform/CapturePcmChannel.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

using platform::CapturePcmChannel;

// Makes a driver that the test feeds through DoCallback(), so the captured sound does not depend
// on the timing of a thread.
qoro::DriverInterface* ManualDriver()
{
    return qoro::QoroNew<qoro::DriverQSA>(false);
}

class QoroPlaybackTest : public testing::Test
{
protected:
    // The opener must be in place before a test initialises the engine, because the driver opens
    // its channel then. The configuration is set afresh since a test may have changed it.
    void SetUp() override
    {
        CapturePcmChannel::ResetCounts();
        CapturePcmChannel::NextConfig() = CapturePcmChannel::Config();
        platform::PcmSetChannelOpener(&CapturePcmChannel::Open);
    }
    void TearDown() override
    {
        // The engine goes first, while the capture channel its driver writes to is still set up.
        qoro::QoroEngine::DestroyQoroEngine();
        platform::PcmSetChannelOpener(nullptr);
        CapturePcmChannel::ResetCounts();
    }
    qoro_test::TempDir dir;
};

TEST_F(QoroPlaybackTest, AWavFilePlaysThroughTheDriverFrameForFrame)
{
    const std::string path = dir.File("tone.wav");
    ASSERT_TRUE(qoro_test::Sox("-n -r 32000 -c 2 -b 16 " + path + " synth 0.5 sine 300 sine 700 gain -6"));
    ASSERT_TRUE(qoro_test::Sox(path + " -t raw -e signed -b 16 " + dir.File("tone.raw")));
    const std::vector<int16_t> expected = qoro_test::AsSamples(qoro_test::ReadFile(dir.File("tone.raw")));
    // Half a second at 32000 Hz is 16000 frames, or 32000 samples in stereo.
    ASSERT_EQ(expected.size(), 2u * 16000u);

    // The channel runs at the file's own rate, so the driver does not resample and the output can
    // be compared sample by sample.
    CapturePcmChannel::NextConfig().rate = 32000;
    CapturePcmChannel::NextConfig().rateBits = platform::PCM_RATE_32000;
    qoro::QoroEngine* engine = qoro::QoroEngine::GetQoroEngine();
    qoro::QoroEngineInternal* internal = qoro::QoroEngine::GetInternal();
    internal->SetDriverFactory(&ManualDriver);
    internal->Initialize();
    auto* driver = static_cast<qoro::DriverQSA*>(internal->GetDriver());
    ASSERT_TRUE(driver->IsActive());
    ASSERT_FALSE(driver->IsResampling());
    // The stream and decoder types of a running engine.
    engine->RegisterStreamType(&qoro::StreamMemoryBufferFactory);
    engine->RegisterStreamType(&qoro::StreamCFileFactory);
    engine->RegisterDecoderType(&qoro::DecoderRawFactory);
    engine->RegisterDecoderType(&qoro::DecoderMSWavFactory);

    qoro::DataHandle data = qoro::QoroUtils::LoadDataSourceFromFileAutoDetectDecoder(path.c_str(), 0);
    ASSERT_TRUE(engine->IsValid(data));
    internal->UpdateSources();
    {
        qoro::EmitterHandle emitter = engine->CreateEmitter(data, 0, nullptr);
        ASSERT_TRUE(engine->IsValid(emitter));
        engine->Play(emitter, false, 0.0f);
        // Runs at least three passes and at most twelve, so a voice that never ends fails the
        // check below instead of hanging the test.
        for (int pass = 0; pass < 12 && !(pass > 2 && engine->IsDone(emitter)); ++pass)
        {
            internal->UpdateEmitters(0.1f);
            for (int i = 0; i < 4; ++i)
                driver->DoCallback();
        }
        EXPECT_TRUE(engine->IsDone(emitter));
    }
    // The emitter's handle ended with the block above, and this pass removes the emitter.
    internal->UpdateEmitters(0.1f);
    EXPECT_EQ(qoro::QoroEngine::GetInternal()->GetDriver() != nullptr, true);
    qoro::DebugInfo info{};
    engine->GetDebugInfo(info);
    EXPECT_EQ(info.m_emitterCount, 0); // died after its last handle

    // After the two silent prefill fragments the track follows. The voice ramps its gain in over
    // its first 3 ms (96 frames at 32000 Hz) and fades its last 3 ms out when its data ends; every
    // frame between is the file's.
    const std::vector<int16_t> captured = qoro_test::AsSamples(CapturePcmChannel::Current()->Captured());
    // Counted in samples, not frames: 4096 samples are 2048 stereo frames, 1024 for each prefill
    // fragment.
    const size_t start = 2 * 2048;
    ASSERT_GE(captured.size(), start + expected.size());
    const size_t ramp = 2 * 96;
    size_t mismatches = 0;
    // Skips 192 samples at the start and 194 at the end, the length of the gain ramps plus one
    // spare frame. Mismatches are summed so that a shift gives one failure, not thousands.
    for (size_t i = ramp; i + ramp + 2 < expected.size(); ++i)
        mismatches += captured[start + i] != expected[i];
    EXPECT_EQ(mismatches, 0u);
    // The gain starts its ramp here, so the first sample may not be louder than the file's.
    EXPECT_LT(std::abs(captured[start]), std::abs(expected[0]) + 1);
    for (size_t i = start + expected.size(); i < captured.size(); ++i)
        ASSERT_EQ(captured[i], 0) << i;
}

TEST_F(QoroPlaybackTest, CreatePlayAndKillWhileBothEngineThreadsRun)
{
    qoro::QoroEngine* engine = qoro::QoroEngine::GetQoroEngine();
    // No driver factory is set, so the engine makes its default driver, which opens the capture
    // channel through the fixture's opener.
    engine->Initialize(); // the real driver on the capture channel, its thread and the update thread
    auto* driver = static_cast<qoro::DriverQSA*>(qoro::QoroEngine::GetInternal()->GetDriver());
    ASSERT_TRUE(driver->HasFeedingThread());
    std::vector<int16_t> samples(32000);
    // The mask keeps values within 0 to 16383, which fits a signed 16-bit sample.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i * 97) & 0x3FFF);
    qoro::StreamMemoryBufferParams memory{samples.data(), static_cast<int32_t>(samples.size() * 2), true,
                                          false};
    qoro::TrackParams params{1, 32000, 16, 32000};
    qoro::DataHandle data = engine->LoadDataSource(0, &memory, 0, &params, 0);
    std::vector<qoro::EmitterHandle> live;
    for (int i = 0; i < 300; ++i)
    {
        // Every third emitter is created the asynchronous way, so both ways are mixed under load.
        qoro::EmitterHandle e =
            (i % 3) ? engine->CreateEmitter(data, i, nullptr) : engine->CreateEmitterAsync(data, i, nullptr);
        engine->Play(e, i % 2 == 0, 0.01f);
        engine->SetGain(e, 0.5f, 0.05f);
        engine->Set3DEmitterPosition(e, static_cast<float>(i), 0.0f, 1.0f);
        live.push_back(e);
        // The oldest emitter is killed once a ninth is added, often while it is still playing,
        // since every second one loops.
        if (live.size() > 8)
        {
            engine->KillEmitter(live.front());
            live.erase(live.begin());
        }
        if (i % 50 == 0)
        {
            engine->SuspendEngine();
            engine->ResumeEngine();
        }
        // Adds up to at least 0.15 s over 300 rounds, giving both engine threads time to run in
        // between.
        usleep(500);
    }
    for (qoro::EmitterHandle& e : live)
        engine->Stop(e, 0.0f);
    live.clear();
    // Two writes could be the prefill alone; a third shows that feeding went on.
    EXPECT_GT(CapturePcmChannel::Calls(CapturePcmChannel::CALL_WRITE), 2);
}

} // namespace
