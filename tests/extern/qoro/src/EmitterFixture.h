#pragma once

// An engine with the memory stream and raw decoder (type ids 0) and the recording fake driver,
// whose passes the test runs itself.
#include "QoroTestFakes.h"

#include "extern/qoro/src/DecoderRaw.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qoro_test
{

class EmitterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Live().Reset();
        engine = qoro::QoroEngine::GetQoroEngine();
        ASSERT_NE(engine, nullptr);
        internal = qoro::QoroEngine::GetInternal();
        internal->SetDriverFactory(&CreateFakeDriver);
        internal->Initialize();
        driver = static_cast<FakeDriver*>(internal->GetDriver());
        ASSERT_EQ(engine->RegisterStreamType(&qoro::StreamMemoryBufferFactory), 0);
        ASSERT_EQ(engine->RegisterDecoderType(&qoro::DecoderRawFactory), 0);
    }

    void TearDown() override
    {
        qoro::QoroEngine::DestroyQoroEngine();
        EXPECT_EQ(Live().voices, 0);
    }

    /// A ready raw source of `frames` 16-bit frames whose samples count up from 0.
    qoro::DataHandle Load(int channels = 1, int frames = 8000, int group = 0)
    {
        std::vector<int16_t> samples(static_cast<size_t>(frames * channels));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(i);
        qoro::StreamMemoryBufferParams memory{samples.data(), static_cast<int32_t>(samples.size() * 2), true,
                                              false};
        qoro::TrackParams params;
        params.numChannels = channels;
        params.samplingRate = 8000;
        params.bitsPerSample = 16;
        params.numSamples = frames;
        qoro::DataHandle handle = engine->LoadDataSource(0, &memory, 0, &params, group);
        internal->UpdateSources();
        return handle;
    }

    /// Creates an emitter and returns it with its voice.
    qoro::EmitterHandle Create(qoro::DataHandle& data, FakeVoice*& voice, int priority = 0)
    {
        qoro::EmitterHandle handle = engine->CreateEmitter(data, priority, nullptr);
        voice = driver->lastVoice;
        return handle;
    }

    void Pass(float dt = 0.1f) { internal->UpdateEmitters(dt); }

    qoro::QoroEngine* engine = nullptr;
    qoro::QoroEngineInternal* internal = nullptr;
    FakeDriver* driver = nullptr;
};

} // namespace qoro_test
