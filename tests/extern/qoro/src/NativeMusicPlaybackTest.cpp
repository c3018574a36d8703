// Native music loaded by name plays through an emitter and the output driver onto a capture
// channel at 32 kHz, and a state change requested while a second of music is queued is heard from
// the rule's switch point.
#include "NativeMusicSupport.h"
#include "QoroFileFixtures.h"
#include "WavTestSupport.h"

#include "extern/qoro/src/DecoderMPC8.h"
#include "extern/qoro/src/DecoderMSWav.h"
#include "extern/qoro/src/DecoderRaw.h"
#include "extern/qoro/src/DecoderStbVorbis.h"
#include "extern/qoro/src/DriverQSA.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"
#include "extern/qoro/src/QoroUtils.h"
#include "extern/qoro/src/StreamCFile.h"
#include "tests/support/platform/CapturePcmChannel.h"

#include <gtest/gtest.h>

namespace
{

using platform::CapturePcmChannel;

qoro::DriverInterface* ManualDriver()
{
    return qoro::QoroNew<qoro::DriverQSA>(false);
}

class NativeMusicPlaybackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CapturePcmChannel::ResetCounts();
        CapturePcmChannel::NextConfig() = CapturePcmChannel::Config();
        CapturePcmChannel::NextConfig().rate = 32000;
        CapturePcmChannel::NextConfig().rateBits = platform::PCM_RATE_32000;
        platform::PcmSetChannelOpener(&CapturePcmChannel::Open);
    }
    void TearDown() override
    {
        qoro::QoroEngine::DestroyQoroEngine();
        platform::PcmSetChannelOpener(nullptr);
        CapturePcmChannel::ResetCounts();
    }
    qoro_test::TempDir dir;
};

TEST_F(NativeMusicPlaybackTest, AStateChangeIsHeardFromTheSwitchPoint)
{
    // Stereo, constant segments: A (1000) with its exit cue at 1.5 s, looping in "calm"; B (2000)
    // in "fight". The change waits for A's exit cue, where B's frame 0 starts.
    qoro_test::NativeMusic m;
    m.channels = 2;
    m.blockAlign = 4;
    const int a = m.Pcm(qoro_test::Constant(96000, 1000, 2));
    const int b = m.Pcm(qoro_test::Constant(96000, 2000, 2));
    m.Cue(a, 100);
    m.Cue(a, 48000);
    m.State("calm", {{a, 1}});
    m.State("fight", {{b, 1}});
    m.matrix[0][1] = m.Rule({0, 6, 1, 0, 0.f, 0.f, 0.f, 0.f});
    const std::string path = dir.Write("music.qrn", m.Bytes());

    qoro::QoroEngine* engine = qoro::QoroEngine::GetQoroEngine();
    qoro::QoroEngineInternal* internal = qoro::QoroEngine::GetInternal();
    internal->SetDriverFactory(&ManualDriver);
    internal->Initialize();
    auto* driver = static_cast<qoro::DriverQSA*>(internal->GetDriver());
    ASSERT_FALSE(driver->IsResampling());
    engine->RegisterStreamType(&qoro::StreamMemoryBufferFactory);
    engine->RegisterStreamType(&qoro::StreamCFileFactory);
    for (qoro::DecoderFactory f :
         {&qoro::DecoderRawFactory, &qoro::DecoderMSWavFactory, &qoro::DecoderStbVorbisFactory,
          &qoro::DecoderMPC8Factory, &qoro::DecoderNativeFactory})
        engine->RegisterDecoderType(f);

    qoro::DataHandle data = qoro::QoroUtils::LoadDataSourceFromFileAutoDetectDecoder(path.c_str(), 0);
    ASSERT_TRUE(engine->IsValid(data));
    internal->UpdateSources();
    qoro::EmitterHandle emitter = engine->CreateEmitter(data, 0, nullptr);
    ASSERT_TRUE(engine->IsValid(emitter));
    engine->Play(emitter, false, 0.0f);

    auto capturedFrames = []()
    { return CapturePcmChannel::Current() ? CapturePcmChannel::Current()->Captured().size() / 4 : 0u; };
    const std::size_t prefill = 2 * 2048;
    bool requested = false;
    for (int pass = 0; pass < 60 && capturedFrames() < prefill + 80000; ++pass)
    {
        internal->UpdateEmitters(0.1f);
        // At about 1 s heard, with more than the switch point already decoded.
        if (!requested && capturedFrames() >= prefill + 32000)
        {
            engine->SetInteractiveMusicState(emitter, "fight");
            requested = true;
            internal->UpdateEmitters(0.1f);
        }
        driver->DoCallback();
    }
    ASSERT_TRUE(requested);
    engine->KillEmitter(emitter);
    internal->UpdateEmitters(0.1f);

    const std::vector<int16_t> out = qoro_test::AsSamples(CapturePcmChannel::Current()->Captured());
    std::size_t start = 0;
    while (start < out.size() / 2 && out[2 * start] == 0)
        ++start;
    ASSERT_GT(out.size() / 2, start + 48100);
    // A's frame 0 is the first sound (after the voice's 3 ms ramp, 96 frames, it is whole).
    EXPECT_EQ(out[2 * (start + 200)], 1000);
    EXPECT_EQ(out[2 * (start + 47999)], 1000);
    EXPECT_EQ(out[2 * (start + 48000)], 3000); // A's exit cue over B's first frame
    EXPECT_EQ(out[2 * (start + 48001)], 2000);
    EXPECT_EQ(out[2 * (start + 48001) + 1], 2000);
    EXPECT_EQ(out[2 * (start + 48100)], 2000);
}

} // namespace
