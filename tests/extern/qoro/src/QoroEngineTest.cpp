/*
 * Exercises the engine through its public facade, with the update thread or another thread running
 * the passes. Initialize() starts that thread and Shutdown() ends it; destruction also stops it
 * and then releases what is left. The fixture initialises only the internals, so a test that needs
 * the thread calls Initialize() itself, and one that needs exact steps shuts it down again. The
 * stress tests make few checks of their own and rely on the fixture's final counts and on the
 * sanitizers.
 */
#include "QoroEngineFixture.h"

#include "extern/qoro/src/QoroTime.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

using qoro::DataHandle;
using qoro::EmitterHandle;
using qoro::QoroEngine;
using qoro_test::Live;
using qoro_test::QoroEngineTest;

bool Contains(const std::string& text, const char* fragment)
{
    return text.find(fragment) != std::string::npos;
}

// A plain global, as the clock is passed as a bare function. It is not atomic, so the test changes
// it only before the thread starts or after Shutdown().
double g_now = 0.0;
double FakeClock()
{
    return g_now;
}

TEST(QoroEngineLifecycle, CreateDestroyCreateStartsAfresh)
{
    Live().Reset();
    // The second round expects the same type ids and the same source id 1, so registries and id
    // counters must not outlive the engine.
    for (int round = 0; round < 2; ++round)
    {
        testing::internal::CaptureStdout();
        QoroEngine* engine = QoroEngine::GetQoroEngine();
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(Contains(out, "QORO: Internal init.\n"));
        EXPECT_EQ(QoroEngine::GetQoroEngine(), engine);
        // Has to come before Initialize(), which creates the driver through this factory.
        QoroEngine::GetInternal()->SetDriverFactory(&qoro_test::CreateFakeDriver);
        engine->Initialize();
        EXPECT_TRUE(engine->HasUpdateThread());
        EXPECT_EQ(engine->RegisterStreamType(&qoro_test::FakeStreamFactory), 2) << "after memory and file";
        EXPECT_EQ(engine->RegisterDecoderType(&qoro_test::FakeDecoderFactory), 6) << "after the six built-in";
        qoro::TrackParams params{1, 8000, 16, 8000};
        DataHandle handle = engine->LoadDataSource(2, nullptr, 6, &params, 0);
        EXPECT_EQ(handle.GetId(), 1) << "round " << round;
        // The built-in types are not available in this build and refuse loads.
        EXPECT_EQ(engine->LoadDataSource(0, nullptr, 6, &params, 0).GetId(), -1);
        EXPECT_EQ(engine->LoadDataSource(2, nullptr, 5, &params, 0).GetId(), -1);
        // The handle is still in scope, so destruction must free its source regardless of the
        // reference, and the handle itself then ends with no engine present.
        QoroEngine::DestroyQoroEngine();
        EXPECT_EQ(QoroEngine::GetInternal(), nullptr);
        EXPECT_EQ(*qoro::QoroEngineInternal::GetEngineReference(), nullptr);
        EXPECT_EQ(Live().drivers, 0);
        EXPECT_EQ(Live().streams, 0);
    }
}

TEST_F(QoroEngineTest, InitializeIsAcceptedOnce)
{
    // Accepted although the fixture has initialised the internals: only the facade's own call
    // counts as the first one.
    engine->Initialize();
    ASSERT_TRUE(engine->HasUpdateThread());
    testing::internal::CaptureStdout();
    engine->Initialize();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W1] Assertion failed (Initialize:"));
    EXPECT_TRUE(Contains(out, "): Qoro already initialized\n\n"));
    EXPECT_EQ(Live().drivers, 1); // the fixture's driver is kept
    engine->Shutdown();
    EXPECT_FALSE(engine->HasUpdateThread());
    engine->Shutdown();
}

TEST_F(QoroEngineTest, PublicUpdateCallsAreRefused)
{
    DataHandle handle = Load();
    testing::internal::CaptureStdout();
    // No update thread is running in this test, yet the calls are refused all the same. The source
    // therefore stays pending and the count below is 0.
    engine->Update(0.1f);
    engine->UpdateEmitters(0.1f);
    engine->UpdateSources();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[QORO W1] Update cannot be call when threading is enabled\n"
                   "[QORO W1] UpdateEmitters cannot be call when threading is enabled\n"
                   "[QORO W1] UpdateSources cannot be call when threading is enabled\n");
    EXPECT_EQ(Info().m_dataSourceCount, 0);
}

TEST_F(QoroEngineTest, EmittersStepIsTheTimeSinceThePreviousPass)
{
    engine->SetClock(&FakeClock);
    g_now = 100.0;
    engine->Initialize();
    engine->Shutdown(); // the passes below run here, not on the thread
    EXPECT_DOUBLE_EQ(engine->GetLastUpdateTime(), 100.0);
    struct Step
    {
        double now;
        float used;
    };
    // Each step is measured from the time before it: 100.04 - 100 gives 0.04 and 100.09 - 100.04
    // gives 0.05. Going back to 99.0 gives a negative step, raised to 0, and the next 0.3 is cut
    // to 0.1.
    for (const Step s : {Step{100.04, 0.04f}, Step{100.09, 0.05f}, Step{99.0, 0.0f}, Step{99.3, 0.1f}})
    {
        g_now = s.now;
        engine->UpdateEmittersThreaded();
        EXPECT_NEAR(internal->GetLastEmittersStep(), s.used, 1e-5) << s.now;
        // The time is stored even when the clock went backwards. Otherwise 99.3 would be measured
        // from 100.09 and give 0 instead of 0.1.
        EXPECT_DOUBLE_EQ(engine->GetLastUpdateTime(), s.now);
    }
}

TEST_F(QoroEngineTest, UpdateThreadRunsThePasses)
{
    DataHandle handle = Load();
    engine->Initialize();
    // The thread's first pass follows at once; wait for the merge with a bound, not a fixed sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Info().m_dataSourceCount == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(Info().m_dataSourceCount, 1);
}

// Handles are created, copied, released and killed on this thread while another thread runs the
// passes back to back; the sanitizers report any race on the containers or the objects.
TEST_F(QoroEngineTest, HandlesSurviveConcurrentPasses)
{
    std::atomic<bool> stop{false};
    std::thread passes(
        [&]
        {
            while (!stop.load())
                engine->UpdateThreaded();
        });
    std::vector<DataHandle> kept;
    for (int i = 0; i < 3000; ++i)
    {
        // Groups run from 0 to 39. Those from 32 up match no release mask, so such sources end
        // only through their handles or a direct release.
        DataHandle data = Load(i % 40);
        EmitterHandle emitter = engine->CreateEmitterAsync(data, i, nullptr);
        EmitterHandle copy(emitter);
        engine->IsValid(copy);
        engine->GetPriority(copy);
        engine->GetDuration(data);
        switch (i % 5)
        {
        case 0:
            engine->KillEmitter(emitter);
            break;
        case 1:
            engine->ReleaseDatasource(data);
            break;
        case 2:
            // Keeps some sources alive over many rounds. At 51 handles the oldest 25 are dropped
            // together, while passes are running.
            kept.push_back(data);
            break;
        case 3:
            engine->ReleaseDatasource(1u << (i % 32));
            break;
        default:
        {
            DataHandle listed[8];
            engine->GetAllDataSources(listed, 8);
            EmitterHandle emitters[8];
            engine->GetAllEmitters(emitters, 8);
            engine->GetData(emitters[0]);
            break;
        }
        }
        if (i % 100 == 0)
        {
            // The passes read the suspend count while this thread changes it.
            engine->SuspendEngine();
            engine->IsEngineSuspended();
            engine->ResumeEngine();
        }
        if (kept.size() > 50)
            kept.erase(kept.begin(), kept.begin() + 25);
    }
    stop = true;
    passes.join();
    kept.clear();
    // An emitter keeps its data source alive, so a source may become free only while the first
    // pass removes its emitter. The second pass collects such sources.
    engine->UpdateThreaded();
    engine->UpdateThreaded();
    EXPECT_EQ(Info().m_emitterCount, 0);
    EXPECT_EQ(Info().m_dataSourceCount, 0);
}

TEST_F(QoroEngineTest, HandlesSurviveTheRealUpdateThread)
{
    engine->Initialize();
    for (int i = 0; i < 500; ++i)
    {
        DataHandle data = Load();
        EmitterHandle emitter = engine->CreateEmitterAsync(data, 0, nullptr);
        // Odd rounds release the source under a live emitter and even rounds kill the emitter
        // first, so both orders of ending meet the thread.
        if (i % 2)
            engine->ReleaseDatasource(data);
        else
            engine->KillEmitter(emitter);
    }
    // Destruction stops the thread first, then releases whatever is left.
}

} // namespace
