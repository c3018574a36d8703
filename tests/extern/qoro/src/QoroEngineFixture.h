#pragma once

#include "QoroTestFakes.h"

#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"

#include <gtest/gtest.h>

namespace qoro_test
{

/// A facade with internals but no update thread; the test runs the passes itself. The fake stream
/// and decoder types take ids 0 and 0, and a fake driver is installed.
class QoroEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Live().Reset();
        engine = qoro::QoroEngine::GetQoroEngine();
        ASSERT_NE(engine, nullptr);
        internal = qoro::QoroEngine::GetInternal();
        ASSERT_NE(internal, nullptr);
        internal->SetDriverFactory(&CreateFakeDriver);
        internal->Initialize();
        ASSERT_EQ(engine->RegisterStreamType(&FakeStreamFactory), 0);
        ASSERT_EQ(engine->RegisterDecoderType(&FakeDecoderFactory), 0);
    }

    void TearDown() override
    {
        qoro::QoroEngine::DestroyQoroEngine();
        EXPECT_EQ(qoro::QoroEngine::GetInternal(), nullptr);
        EXPECT_EQ(*qoro::QoroEngineInternal::GetEngineReference(), nullptr);
        EXPECT_EQ(Live().streams, 0);
        EXPECT_EQ(Live().decoders, 0);
        EXPECT_EQ(Live().streamCursors, 0);
        EXPECT_EQ(Live().decoderCursors, 0);
        EXPECT_EQ(Live().voices, 0);
        EXPECT_EQ(Live().drivers, 0);
    }

    /// A ready data source: 44100 frames of 16-bit stereo at 22050 Hz.
    qoro::DataHandle Load(int group = 0)
    {
        qoro::TrackParams params;
        params.numChannels = 2;
        params.samplingRate = 22050;
        params.bitsPerSample = 16;
        params.numSamples = 44100;
        return engine->LoadDataSource(0, nullptr, 0, &params, group);
    }

    void Pass() { engine->UpdateThreaded(); }

    int RefCount(const qoro::Handle& handle) { return handle.GetObjectPointer()->GetRefCount(); }

    qoro::DebugInfo Info()
    {
        qoro::DebugInfo info{};
        engine->GetDebugInfo(info);
        return info;
    }

    qoro::QoroEngine* engine = nullptr;
    qoro::QoroEngineInternal* internal = nullptr;
};

} // namespace qoro_test
