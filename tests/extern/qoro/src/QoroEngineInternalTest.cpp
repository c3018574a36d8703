/*
 * Drives the engine by hand on fake streams, decoders and a fake driver, with no update thread, so
 * loads, merges and releases happen at the passes a test chooses. Loading and emitter creation
 * return handles at once, while the objects wait in pending containers. A pass merges them,
 * finishes asynchronous loads and removes what was released or is no longer held. Results are read
 * from handle validity, DebugInfo, captured console text and the Live() counts. Live() is shared
 * between tests, so it is reset before each one and most of its counts must be back at zero after
 * the engine is destroyed.
 */
#include "QoroEngineFixture.h"

#include <string>
#include <vector>

namespace
{

using qoro::DataHandle;
using qoro::EmitterHandle;
using qoro_test::Live;
using qoro_test::QoroEngineTest;

bool Contains(const std::string& text, const char* fragment)
{
    return text.find(fragment) != std::string::npos;
}

TEST_F(QoroEngineTest, NewDataSourcesWaitInThePendingContainerUntilAPass)
{
    DataHandle handle = Load();
    // The debug count covers the main container only, whereas IsValid and GetAllDataSources also
    // look at pending sources. A handle is therefore usable before any pass has run.
    EXPECT_EQ(Info().m_dataSourceCount, 0);
    EXPECT_TRUE(engine->IsValid(handle));
    DataHandle listed[4];
    EXPECT_EQ(engine->GetAllDataSources(listed, 4), 1);
    EXPECT_EQ(listed[0].GetId(), handle.GetId());
    Pass();
    EXPECT_EQ(Info().m_dataSourceCount, 1);
    EXPECT_TRUE(engine->IsValid(handle));
}

TEST_F(QoroEngineTest, GetAllDataSourcesFillsInIdOrderMainContainerFirst)
{
    DataHandle a = Load();
    DataHandle b = Load();
    Pass();
    DataHandle c = Load(); // still pending
    DataHandle out[3];
    // The limit bounds both the writes and the result: with three sources alive, limits 0, 2 and 3
    // return 0, 2 and 3. The pending source comes last, so a limit of 2 leaves it out.
    EXPECT_EQ(engine->GetAllDataSources(out, 0), 0);
    EXPECT_EQ(engine->GetAllDataSources(out, 2), 2);
    EXPECT_EQ(out[0].GetId(), 1);
    EXPECT_EQ(out[1].GetId(), 2);
    EXPECT_EQ(engine->GetAllDataSources(out, 3), 3);
    EXPECT_EQ(out[2].GetId(), 3);
    // One reference is c and the other is out[2]: a listing hands out counted handles, and the
    // pending container adds no reference of its own.
    EXPECT_EQ(RefCount(c), 2);
}

TEST_F(QoroEngineTest, IdleEngineDebugInfo)
{
    const qoro::DebugInfo info = Info();
    EXPECT_EQ(info.m_dataSourceCount, 0);
    EXPECT_EQ(info.m_emitterCount, 0);
    EXPECT_EQ(info.m_playingEmitterCount, 0);
    // Info() zeroes the structure before the call, so -1 proves that the engine writes this field,
    // which the zeros above cannot prove for theirs.
    EXPECT_EQ(info.m_extra, -1);
}

TEST_F(QoroEngineTest, SuspensionIsCountedAndStopsThePasses)
{
    testing::internal::CaptureStdout();
    engine->SuspendEngine();
    // The count goes to 2, but the driver is told only on the step from 0 to 1.
    engine->SuspendEngine();
    EXPECT_EQ(Live().driverSuspends, 1);
    DataHandle handle = Load();
    Pass();
    EXPECT_EQ(Info().m_dataSourceCount, 0); // the pass did nothing
    EXPECT_TRUE(engine->IsValid(handle));
    // This takes the count from 2 to 1, so the engine stays suspended and the driver hears nothing
    // until the second call brings it to 0.
    engine->ResumeEngine();
    EXPECT_TRUE(engine->IsEngineSuspended());
    EXPECT_EQ(Live().driverResumes, 0);
    engine->ResumeEngine();
    EXPECT_FALSE(engine->IsEngineSuspended());
    EXPECT_EQ(Live().driverResumes, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W2] Suspend\n"));
    EXPECT_TRUE(Contains(out, "[QORO W2] Resume\n"));
    EXPECT_FALSE(Contains(out, "non-suspended"));
    // The source loaded during the suspension was kept pending, not lost, and the first pass after
    // it merges it.
    Pass();
    EXPECT_EQ(Info().m_dataSourceCount, 1);
}

TEST_F(QoroEngineTest, ResumeWithoutSuspensionWarnsAndChangesNothing)
{
    testing::internal::CaptureStdout();
    engine->ResumeEngine();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W2] Resume\n[QORO W1] Trying to resume a non-suspended engine\n"));
    EXPECT_EQ(Live().driverResumes, 0);
    EXPECT_FALSE(engine->IsEngineSuspended());
    // Checks that the unmatched resume left the count at 0. Had it gone to -1, this call would
    // only bring it back to 0 and the engine would not be suspended.
    engine->SuspendEngine();
    EXPECT_TRUE(engine->IsEngineSuspended());
    engine->ResumeEngine();
    EXPECT_FALSE(engine->IsEngineSuspended());
}

// A plain TEST, because the fixture would install the fake driver. It must therefore reset Live()
// and destroy the engine itself, or the singleton would carry over into the next test.
TEST(QoroEngineWithoutDriver, SuspendDoesNothingAndOutputModeIsMinusOne)
{
    qoro_test::Live().Reset();
    qoro::QoroEngine* engine = qoro::QoroEngine::GetQoroEngine();
    // A build whose output device cannot be made at all.
    qoro::QoroEngine::GetInternal()->SetDriverFactory(nullptr);
    testing::internal::CaptureStdout();
    qoro::QoroEngine::GetInternal()->Initialize();
    // With no driver the request is dropped before it is counted, so IsEngineSuspended stays false
    // and no matching resume is owed.
    engine->SuspendEngine();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "Assertion failed (Initialize:"));
    EXPECT_TRUE(Contains(out, "Hardware driver could not be created\n"));
    EXPECT_FALSE(engine->IsEngineSuspended());
    EXPECT_EQ(engine->GetOutputMode(), -1);
    qoro::QoroEngine::DestroyQoroEngine();
}

TEST_F(QoroEngineTest, OutputModeComesFromTheDriver)
{
    // The counterpart of the engine without a driver, which answers -1.
    EXPECT_EQ(engine->GetOutputMode(), 1);
}

TEST_F(QoroEngineTest, RegistriesHoldAtMost31Types)
{
    // The fixture registered one type of each kind already.
    for (int expected = 1; expected <= 30; ++expected)
    {
        // A null factory is accepted and still uses up an id. Id 0 is the fixture's, so ids 1 to
        // 30 fill the table of 31.
        EXPECT_EQ(engine->RegisterDecoderType(nullptr), expected);
        EXPECT_EQ(engine->RegisterStreamType(nullptr), expected);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->RegisterDecoderType(&qoro_test::FakeDecoderFactory), -1);
    EXPECT_EQ(engine->RegisterStreamType(&qoro_test::FakeStreamFactory), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W2] Maximum decoder type reached, cannot add new decoder type\n"));
    EXPECT_TRUE(Contains(out, "[QORO W2] Maximum stream type reached, cannot add new stream type\n"));
    // A type registered without a factory cannot load.
    qoro::TrackParams params{2, 8000, 16, 8000};
    // Type 5 has a null factory. It is used first as the stream type and then as the decoder type,
    // each time with a working partner of type 0.
    EXPECT_EQ(engine->LoadDataSource(5, nullptr, 0, &params, 0).GetId(), -1);
    EXPECT_EQ(engine->LoadDataSource(0, nullptr, 5, &params, 0).GetId(), -1);
    EXPECT_EQ(Live().streams, 0);
}

TEST_F(QoroEngineTest, FailedLoadsFreeWhatTheyMade)
{
    struct Case
    {
        const char* what;
        int streamType;
        int decoderType;
        int channels;
        // True where the types are known but the source itself cannot be built, the one case here
        // that prints the creation message.
        bool message;
    };
    const Case cases[] = {
        {"unknown stream type", 3, 0, 2, false},
        {"negative stream type", -1, 0, 2, false},
        {"unknown decoder type", 0, 4, 2, false},
        {"no channels", 0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        qoro::TrackParams params{c.channels, 8000, 16, 8000};
        testing::internal::CaptureStdout();
        DataHandle handle = engine->LoadDataSource(c.streamType, nullptr, c.decoderType, &params, 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(handle.GetId(), -1) << c.what;
        EXPECT_EQ(Contains(out, "[QORO W2] Could not create DataSource\n"), c.message) << c.what;
        // The counts are checked after each case, so a leak is reported under the name of the load
        // that caused it.
        EXPECT_EQ(Live().streams, 0) << c.what;
        EXPECT_EQ(Live().decoders, 0) << c.what;
        EXPECT_EQ(Live().streamCursors, 0) << c.what;
        EXPECT_EQ(Live().decoderCursors, 0) << c.what;
    }
}

TEST_F(QoroEngineTest, AsynchronousLoadBecomesReadyOnThePass)
{
    struct Case
    {
        const char* what;
        int channels;
        // The low 16 bits hold the loading value: 0x10000 gives 0, the streamed way, and 0x10003
        // gives 3, which the engine does not know.
        unsigned flags;
        bool ready;
    };
    const Case cases[] = {
        {"streamed", 2, 0x10000, true},
        {"streamed without channels", 0, 0x10000, false},
        {"unknown loading value", 0, 0x10003, true},
    };
    for (const Case& c : cases)
    {
        qoro::TrackParams params{c.channels, 22050, 16, 44100};
        testing::internal::CaptureStdout();
        DataHandle handle = engine->LoadDataSourceAsync(0, nullptr, 0, &params, 0,
                                                        static_cast<qoro::QoroSourceLoadingFlags>(c.flags));
        // Even the load that is going to fail gets a real id, since the parameters are not acted
        // on until the pass.
        ASSERT_GE(handle.GetId(), 1) << c.what;
        EXPECT_FALSE(engine->IsReady(handle)) << c.what;
        EXPECT_TRUE(engine->IsValid(handle)) << c.what;
        Pass();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(engine->IsReady(handle), c.ready) << c.what;
        // Two cases have no channels, but only the streamed one reports an error. The unknown
        // loading value attempts no load, so its source turns ready without track parameters.
        EXPECT_EQ(Contains(out, "Unable to load data source"), c.channels == 0 && (c.flags & 0xFFFF) == 0)
            << c.what;
        if (c.ready && c.channels == 0)
        {
            // Ready without track parameters: no duration, and emitters are refused.
            EXPECT_EQ(engine->GetDuration(handle), 0.0f) << c.what;
            EXPECT_EQ(engine->CreateEmitterAsync(handle, 0, nullptr).GetId(), -1) << c.what;
        }
        if (!c.ready)
        {
            // A failed load does not remove the source by itself. It stays valid until a dropped
            // reference queues it for another look, and the next pass then removes it although
            // handle still refers to it.
            EXPECT_TRUE(engine->IsValid(handle)) << c.what;
            {
                DataHandle dropped(handle); // dropping a reference queues it again
            }
            Pass();
            EXPECT_FALSE(engine->IsValid(handle)) << c.what;
        }
        engine->ReleaseDatasource(handle);
        Pass();
    }
    EXPECT_EQ(Live().streams, 0);
}

TEST_F(QoroEngineTest, GroupReleaseMatchesTheLowEightBits)
{
    DataHandle g3 = Load(3);
    // 259 is 256 + 3, so its low eight bits are 3 and it falls under the same mask bit as group 3.
    DataHandle g259 = Load(259);
    DataHandle g4 = Load(4);
    DataHandle g35 = Load(35);
    Pass();
    DataHandle pending3 = Load(3);
    // An unsigned argument is a mask of groups, not a handle: bit 3 stands for group 3. It reaches
    // the pending source as well as the merged ones.
    engine->ReleaseDatasource(1u << 3);
    Pass();
    EXPECT_FALSE(engine->IsValid(g3));
    EXPECT_FALSE(engine->IsValid(g259));
    EXPECT_FALSE(engine->IsValid(pending3));
    EXPECT_TRUE(engine->IsValid(g4));
    // All 32 bits are set, which covers groups 0 to 31. Group 35 keeps its value in eight bits and
    // has no bit in the mask.
    engine->ReleaseDatasource(0xFFFFFFFFu);
    Pass();
    EXPECT_FALSE(engine->IsValid(g4));
    EXPECT_TRUE(engine->IsValid(g35)); // groups of 32 and above never match
}

TEST_F(QoroEngineTest, EmitterLivesWhileAHandleHoldsIt)
{
    DataHandle data = Load();
    EmitterHandle emitter = engine->CreateEmitterAsync(data, 5, nullptr);
    ASSERT_EQ(emitter.GetId(), 1);
    // The voice is made together with the emitter, before any pass has merged it.
    EXPECT_EQ(Live().voices, 1);
    EXPECT_EQ(engine->GetPriority(emitter), 5);
    Pass();
    EXPECT_EQ(Info().m_emitterCount, 1);
    {
        EmitterHandle listed[2];
        EXPECT_EQ(engine->GetAllEmitters(listed, 2), 1);
        // Assigning an empty handle drops the first reference, leaving the one in listed[0].
        emitter = EmitterHandle();
        Pass();
        EXPECT_TRUE(engine->IsValid(listed[0])); // the listed copy keeps it alive
    }
    // The listed handles ended with the block above, so nothing holds the emitter and this pass
    // removes it with its voice.
    Pass();
    EXPECT_EQ(Info().m_emitterCount, 0);
    EXPECT_EQ(Live().voices, 0);
    // A handle without an emitter yields this fallback priority and counts as done, so code that
    // waits for IsDone also ends for an emitter that has gone.
    EXPECT_EQ(engine->GetPriority(emitter), -1073741824);
    EXPECT_TRUE(engine->IsDone(emitter));
}

TEST_F(QoroEngineTest, KilledEmitterIsGoneAtOnceAndItsDataSourceIsQueued)
{
    EmitterHandle emitter;
    {
        DataHandle data = Load();
        emitter = engine->CreateEmitterAsync(data, 0, nullptr);
    }
    Pass(); // the emitter keeps the data source alive without a handle
    EXPECT_EQ(Info().m_dataSourceCount, 1);
    // A second reference, which shows that a kill does not wait for the other handles to be
    // dropped.
    EmitterHandle copy(emitter);
    engine->KillEmitter(emitter);
    EXPECT_FALSE(engine->IsValid(copy));
    // No pass has run since the kill, so the voice was freed within the call. The data source,
    // which lost its last holder, goes only at the next pass.
    EXPECT_EQ(Live().voices, 0);
    engine->KillEmitter(copy); // already gone: nothing
    Pass();
    EXPECT_EQ(Info().m_dataSourceCount, 0);
    EXPECT_EQ(Live().streams, 0);
}

TEST_F(QoroEngineTest, ReleasingADataSourceKillsItsEmitters)
{
    DataHandle data = Load();
    EmitterHandle pending = engine->CreateEmitterAsync(data, 0, nullptr);
    Pass();
    // Created after the pass, so this emitter is still waiting while the first one is already
    // merged. The release has to reach both containers.
    EmitterHandle merged = engine->CreateEmitterAsync(data, 0, nullptr);
    EXPECT_EQ(Live().voices, 2);
    engine->ReleaseDatasource(data);
    // The pass ends the source and both emitters although all three handles are still held.
    Pass();
    EXPECT_FALSE(engine->IsValid(pending));
    EXPECT_FALSE(engine->IsValid(merged));
    EXPECT_FALSE(engine->IsValid(data));
    EXPECT_EQ(Live().voices, 0);
}

TEST_F(QoroEngineTest, EmitterCreationRefusals)
{
    DataHandle none;
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->CreateEmitterAsync(none, 0, nullptr).GetId(), -1);
    qoro::TrackParams params{2, 22050, 16, 44100};
    DataHandle loading = engine->LoadDataSourceAsync(0, nullptr, 0, &params, 0, qoro::QORO_SOURCE_ASYNC);
    // No pass has run since the asynchronous load, so its source cannot be ready yet.
    EmitterHandle refused = engine->CreateEmitterAsync(loading, 0, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W3] Could not get a data source, cannot create emitter\n"));
    EXPECT_TRUE(Contains(out, "[QORO W3] Data source not ready yet, cannot create emitter\n"));
    EXPECT_EQ(refused.GetId(), -1);
    EXPECT_FALSE(engine->IsValid(refused));
    // A refused handle is invalid but done, so waiting on it does not hang.
    EXPECT_TRUE(engine->IsDone(refused));
    EXPECT_EQ(Live().voices, 0);
}

TEST_F(QoroEngineTest, EmittersStepIsClamped)
{
    struct Case
    {
        float step;
        float used;
    };
    // The step is kept within 0 to 0.1: -1 becomes 0, 0.05 passes unchanged and 0.25 becomes 0.1.
    for (const Case c : {Case{-1.0f, 0.0f}, Case{0.05f, 0.05f}, Case{0.25f, 0.1f}})
    {
        internal->UpdateEmitters(c.step);
        EXPECT_FLOAT_EQ(internal->GetLastEmittersStep(), c.used) << c.step;
    }
}

TEST_F(QoroEngineTest, PrintDebugListsDataSourcesWithTheirEmitters)
{
    DataHandle data = Load(7);
    EmitterHandle emitter = engine->CreateEmitterAsync(data, 0, nullptr);
    Pass();
    testing::internal::CaptureStdout();
    engine->PrintDebug();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W1] ############################      Data Source      "));
    EXPECT_TRUE(Contains(out, "[QORO W1] #    Data source Id : 1\n"));
    EXPECT_TRUE(Contains(out, "[QORO W1] #    Sampling Rate : 22050\n"));
    // 44100 frames at 22050 Hz last 2 seconds.
    EXPECT_TRUE(Contains(out, "[QORO W1] #    Duration : 2.000 s\n"));
    EXPECT_TRUE(Contains(out, "[QORO W1] #    GroupId : 7\n"));
    EXPECT_TRUE(Contains(out, "[QORO W1] #    Active Emitter : 1\n"));
    EXPECT_TRUE(Contains(out, "[QORO W1]   #    Emitter Id : 1\n"));
    // Emitter lines are indented by two more spaces, which tells this group line from the
    // source's. The emitter was given no group of its own and shows the 7 of its source.
    EXPECT_TRUE(Contains(out, "[QORO W1]   #    GroupId : 7\n"));
}

} // namespace
