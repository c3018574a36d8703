/*
 * Runs the auxiliary buses, their effects and their volume fades on a mixer without a sound
 * device, so that each block can be worked out by hand. A generator on an auxiliary bus is heard
 * through two paths: its samples times the dry volume, plus the effect's output times the wet
 * volume. Volume setters only record a request that Update applies, while a requested effect
 * removal is carried out by Mix. The first tests call the manager directly; the last ones go
 * through the engine, whose emitter passes do the updating.
 */
#include "MixerTestSupport.h"

#include "extern/qoro/src/BusRoutingChange.h"
#include "extern/qoro/src/CustomDSP.h"
#include "extern/qoro/src/MiniAuxBus.h"
#include "extern/qoro/src/QoroDSPGeneralParameters.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"

#include <atomic>
#include <thread>

namespace
{

using qoro::BusRoutingChange;
using qoro::MiniAuxBus;
using qoro::MiniBusManager;
using qoro_test::ConstantGenerator;
using qoro_test::Contains;
using qoro_test::MixerTest;
namespace routing = qoro::QoroDSPGeneralParameter;

/// An effect that outputs its input times `m_factor` and counts what the bus asks of it.
class ScaleEffect : public qoro::CustomDSP
{
public:
    // The two flags choose the answers given to the bus: accept decides whether Initialize
    // succeeds, process whether the effect wants to run for a block.
    explicit ScaleEffect(int factor, bool accept = true, bool process = true)
        : m_factor(factor), m_accept(accept), m_process(process)
    {
    }
    void Process(int* in, int* out, int frames) override
    {
        // The buffers hold interleaved stereo, so a block has two ints per frame.
        for (int i = 0; i < frames * 2; ++i)
            out[i] = in[i] * m_factor;
        ++processed;
    }
    bool Initialize(float sampleRate, int channels, int reserved) override
    {
        initializedRate = sampleRate;
        initializedChannels = channels;
        initializedReserved = reserved;
        return m_accept;
    }
    // Counting instead of freeing lets a test tell a missing release from a double one; the
    // effects are locals of the tests.
    void Release() override { ++released; }
    bool NeedsProcessing(bool hasInput) override
    {
        // Kept so that a test can check whether the bus reported a generator as present.
        lastHasInput = hasInput;
        return m_process;
    }

    int processed = 0;
    int released = 0;
    float initializedRate = 0.0f;
    int initializedChannels = 0;
    // Starts at -1 so that the 0 passed by the bus can be told from a call that never came.
    int initializedReserved = -1;
    bool lastHasInput = false;

private:
    int m_factor;
    bool m_accept;
    bool m_process;
};

// Parameter 0 is the dry volume. The getter leaves its output alone when it refuses a name or an
// id, so a result of -1 means that the lookup failed.
float DryOf(MiniBusManager* manager, const char* bus)
{
    float value = -1.0f;
    manager->GetDSPGeneralParameterf(bus, 0, value);
    return value;
}

// Parameter 1 is the wet volume, with the same -1 for a failed lookup.
float WetOf(MiniBusManager* manager, const char* bus)
{
    float value = -1.0f;
    manager->GetDSPGeneralParameterf(bus, 1, value);
    return value;
}

TEST_F(MixerTest, FadesReachTheMixOnlyAtUpdates)
{
    MiniAuxBus* bus = manager->GetAuxBus(1);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->GetVolume(routing::BUS_ROUTING_DRY), 1.0f);
    EXPECT_EQ(bus->GetVolume(routing::BUS_ROUTING_WET), 0.0f);

    // A fade from 1.0 to 0.5 over 2 s in steps of 0.5 s; it arrives on the fourth update.
    bus->SetVolume(routing::BUS_ROUTING_DRY, 0.5f, 2.0f);
    EXPECT_EQ(bus->GetVolume(routing::BUS_ROUTING_DRY), 1.0f);
    // Each step moves by 0.5 * 0.5 / 2 = 0.125. These values are exact in binary, so they can be
    // compared for equality, and the repeated 0.5 shows that a finished fade stays at its target.
    const float expected[] = {0.875f, 0.75f, 0.625f, 0.5f, 0.5f};
    for (float value : expected)
    {
        bus->Update(0.5f);
        EXPECT_EQ(bus->GetVolume(routing::BUS_ROUTING_DRY), value);
    }

    // The wet fade of a fresh bus starts from its initial target 1.0, not from the applied 0.
    bus->SetVolume(routing::BUS_ROUTING_WET, 0.8f, 2.0f);
    bus->Update(0.5f);
    // A quarter of the way from 1.0 to 0.8 is 0.95. That has no exact binary form, hence a
    // tolerance of one part in 16384.
    EXPECT_NEAR(bus->GetVolume(routing::BUS_ROUTING_WET), 0.95f, 1.0f / 16384.0f);

    // Without fade time the value waits for the next update too.
    bus->SetVolume(routing::BUS_ROUTING_DRY, 0.25f, 0.0f);
    EXPECT_EQ(bus->GetVolume(routing::BUS_ROUTING_DRY), 0.5f);
    bus->Update(0.0f);
    EXPECT_EQ(bus->GetVolume(routing::BUS_ROUTING_DRY), 0.25f);

    // A new fade starts where the running one has got to.
    bus->SetVolume(routing::BUS_ROUTING_DRY, 1.0f, 1.0f);
    // Halfway from 0.25 to 1.0 is 0.625, which becomes the start of the next fade.
    bus->Update(0.5f);
    bus->SetVolume(routing::BUS_ROUTING_DRY, 0.0f, 1.0f);
    bus->Update(0.5f);
    EXPECT_EQ(bus->GetVolume(routing::BUS_ROUTING_DRY), 0.3125f); // from 0.625 halfway to 0
}

TEST_F(MixerTest, AuxiliaryBusMixesDryAndWetPaths)
{
    ConstantGenerator generator(1000, -1000);
    manager->AttachDataGeneratorToBus(1, &generator);
    ScaleEffect effect(3);
    MiniAuxBus* aux1 = manager->GetAuxBus(1);
    aux1->SetDSP(&effect);
    EXPECT_EQ(effect.initializedRate, 32000.0f);
    EXPECT_EQ(effect.initializedChannels, 2);
    EXPECT_EQ(effect.initializedReserved, 0);

    // Dry path only: the wet volume starts at 0, so the installed effect is inaudible.
    std::vector<short> out = driver->Mix(8);
    // The output is interleaved, so index 0 is the left and index 1 the right sample of the first
    // frame. The opposite signs would reveal swapped channels.
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -1000);
    // The effect is consulted even while its wet volume is 0, and it learns that a generator is
    // attached.
    EXPECT_TRUE(effect.lastHasInput);

    // Dry 0.5 and wet 1.0 (× 3): 500 + 3000.
    BusRoutingChange change = {
        const_cast<char*>("AUX1"), nullptr, routing::BUS_ROUTING_DRY_AND_WET, 0.5f, 1.0f, 0};
    manager->SetBusRoutingVolumeChange(&change);
    manager->Update(0.1f);
    out = driver->Mix(8);
    EXPECT_EQ(out[0], 3500);
    EXPECT_EQ(out[1], -3500);

    // Removal is requested now and carried out at the next block, which still uses the effect.
    manager->SetDSPGeneralParameteri("aux1", 0, 0);
    int present = -1;
    manager->GetDSPGeneralParameteri("AUX1", 0, present);
    EXPECT_EQ(present, 1);
    out = driver->Mix(8);
    // This block is still 500 dry plus 3000 wet, because the release comes after the effect has
    // run.
    EXPECT_EQ(out[0], 3500);
    EXPECT_EQ(effect.released, 1);
    manager->GetDSPGeneralParameteri("AUX1", 0, present);
    EXPECT_EQ(present, 0);
    out = driver->Mix(8);
    // Only the dry path is left: 1000 * 0.5.
    EXPECT_EQ(out[0], 500);
    // The bus holds a pointer to a generator on this stack frame, so it must be detached before
    // the test returns.
    manager->DetachDataGeneratorFromBus(&generator);
}

TEST_F(MixerTest, EffectsThatRefuseOrSkipAddNothing)
{
    ConstantGenerator generator(1000, 1000);
    manager->AttachDataGeneratorToBus(2, &generator);
    MiniAuxBus* aux2 = manager->GetAuxBus(2);
    // With the wet-only type the dry field is ignored: its 0 does not silence the dry path, which
    // still gives 1000 below.
    BusRoutingChange change = {const_cast<char*>("AUX2"), nullptr, routing::BUS_ROUTING_WET, 0, 1.0f, 0};
    manager->SetBusRoutingVolumeChange(&change);
    manager->Update(0.1f);

    ScaleEffect idle(5, true, false);
    aux2->SetDSP(&idle);
    // The effect declines to process, so the wet path adds nothing although its volume is 1.0.
    EXPECT_EQ(driver->Mix(4)[0], 1000);
    EXPECT_EQ(idle.processed, 0);

    // A refused effect is not installed; the previous one stays.
    ScaleEffect refusing(7, false);
    aux2->SetDSP(&refusing);
    EXPECT_EQ(aux2->GetDSP(), &idle);
    EXPECT_EQ(idle.released, 0);

    // Installing another releases the previous one at once.
    ScaleEffect active(2);
    aux2->SetDSP(&active);
    EXPECT_EQ(idle.released, 1);
    // Dry 1000 plus wet 1000 * 2.
    EXPECT_EQ(driver->Mix(4)[0], 3000);

    // Only id 0 with value 0 removes the effect.
    testing::internal::CaptureStdout();
    // The warning names the parameter id and not the value, so a valid id with a wrong value is
    // also reported as an id that doesn't exist.
    manager->SetDSPGeneralParameteri("AUX2", 0, 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W4] Bus parameter 0 doesn't exist\n"));
    EXPECT_EQ(driver->Mix(4)[0], 3000);
    EXPECT_EQ(active.released, 0);
    manager->DetachDataGeneratorFromBus(&generator);
    // The removal has to wait for a block even with no generator attached, so the Mix below is
    // what triggers the release.
    aux2->RemoveDSP();
    driver->Mix(4);
    EXPECT_EQ(active.released, 1);
    EXPECT_FALSE(active.lastHasInput);
}

TEST_F(MixerTest, ARemovalStillPendingTakesTheNextEffectAfterOneBlock)
{
    ConstantGenerator generator(1000, 1000);
    manager->AttachDataGeneratorToBus(1, &generator);
    BusRoutingChange wet = {const_cast<char*>("AUX1"), nullptr, routing::BUS_ROUTING_WET, 0, 1.0f, 0};
    manager->SetBusRoutingVolumeChange(&wet);
    manager->Update(0.1f);
    // No effect is installed yet, but the request is remembered, and the SetDSP that follows does
    // not cancel it.
    manager->SetDSPGeneralParameteri("AUX1", 0, 0);
    ScaleEffect effect(2);
    manager->GetAuxBus(1)->SetDSP(&effect);
    EXPECT_TRUE(manager->GetAuxBus(1)->GetDSPPresence());
    driver->Mix(4); // the effect runs for this block, then the pending removal releases it
    EXPECT_EQ(effect.processed, 1);
    EXPECT_EQ(effect.released, 1);
    EXPECT_FALSE(manager->GetAuxBus(1)->GetDSPPresence());
    EXPECT_EQ(manager->GetAuxBus(1)->GetDSP(), nullptr);
    // With the effect gone, a wet volume of 1.0 contributes nothing.
    EXPECT_EQ(driver->Mix(4)[0], 1000); // dry only
    manager->DetachDataGeneratorFromBus(&generator);
}

TEST_F(MixerTest, BusParameterErrorsWarnAndChangeNothing)
{
    const struct
    {
        const char* bus;
        int type;
        const char* line;
    } cases[] = {
        {"AUX1", 3, "[QORO W4] Minibus system doesn't support property 3\n"},
        {"AUX3", 0, "[QORO W4] Trying to set routing volume to invalid or unused bus\n"},
        {nullptr, 0, "[QORO W4] Trying to set routing volume to invalid or unused bus\n"},
    };
    for (const auto& c : cases)
    {
        BusRoutingChange change = {const_cast<char*>(c.bus), nullptr, c.type, 0.1f, 0.1f, 0};
        // The capture spans both calls, so the test holds whether a warning is printed when the
        // change is made or at the update.
        testing::internal::CaptureStdout();
        manager->SetBusRoutingVolumeChange(&change);
        manager->Update(0.1f);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Contains(out, c.line)) << out;
        // Each change carries a dry volume of 0.1 and no fade time, so one wrongly applied to this
        // bus would be visible at once.
        EXPECT_EQ(DryOf(manager, "AUX1"), 1.0f);
    }

    testing::internal::CaptureStdout();
    // A value no bus has, used to prove that both failing getters leave the caller's variable
    // untouched.
    float value = 9.0f;
    manager->GetDSPGeneralParameterf("master", 0, value);
    manager->GetDSPGeneralParameterf("AUX1", 2, value);
    manager->SetDSPGeneralParameteri("AUX9", 0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Contains(out, "[QORO W4] Trying to get parameter from invalid or unused bus.\n"));
    EXPECT_TRUE(Contains(out, "[QORO W4] Bus parameter 2 doesn't exist\n"));
    EXPECT_TRUE(Contains(out, "[QORO W4] Trying to set parameter to invalid or unused bus\n"));
    EXPECT_EQ(value, 9.0f);
}

TEST_F(MixerTest, GeneralParametersSetEffectsAndVolumesOfBothBuses)
{
    ScaleEffect effect1(2);
    ScaleEffect effect2(3);
    // After the two effects come the dry and wet volumes of the first auxiliary bus, then those of
    // the second. All four differ, so a mix-up between buses or paths would fail.
    const qoro::QoroDSPGeneralParameters set = {&effect1, &effect2, 0.25f, 0.5f, 0.75f, 1.0f};
    manager->SetDSPGeneralParameter(set);
    // Volumes set this way also wait for an update; without it the getter would still report the
    // old ones.
    manager->Update(0.1f);
    qoro::QoroDSPGeneralParameters got = {};
    manager->GetDSPGeneralParameter(got);
    EXPECT_EQ(got.m_aux1Effect, &effect1);
    EXPECT_EQ(got.m_aux2Effect, &effect2);
    EXPECT_EQ(got.m_aux1DryVolume, 0.25f);
    EXPECT_EQ(got.m_aux1WetVolume, 0.5f);
    EXPECT_EQ(got.m_aux2DryVolume, 0.75f);
    EXPECT_EQ(got.m_aux2WetVolume, 1.0f);

    // A null effect keeps the installed one.
    const qoro::QoroDSPGeneralParameters keep = {nullptr, nullptr, 1.0f, 1.0f, 1.0f, 1.0f};
    // There is deliberately no update before the next read, since only the effect pointers are
    // checked, and those don't depend on one.
    manager->SetDSPGeneralParameter(keep);
    manager->GetDSPGeneralParameter(got);
    EXPECT_EQ(got.m_aux1Effect, &effect1);
    EXPECT_EQ(effect1.released, 0);
}

TEST_F(MixerTest, AGeneratorIsOnOneBusAtATime)
{
    ConstantGenerator generator(100, 100);
    ScaleEffect effect(10);
    BusRoutingChange wet = {const_cast<char*>("AUX1"), nullptr, routing::BUS_ROUTING_WET, 0, 1.0f, 0};
    manager->SetBusRoutingVolumeChange(&wet);
    manager->Update(0.1f);
    manager->GetAuxBus(1)->SetDSP(&effect);
    manager->AttachDataGeneratorToBus(0, &generator);
    // On the master bus the generator is heard once and passes through no effect.
    EXPECT_EQ(driver->Mix(4)[0], 100);
    manager->AttachDataGeneratorToBus(1, &generator); // moved, not doubled
    // Dry 100 plus wet 100 * 10. Had the generator also stayed on the master bus, the sum would be
    // 1200.
    EXPECT_EQ(driver->Mix(4)[0], 100 + 1000);
    manager->AttachDataGeneratorToBus(7, &generator); // any other value: the master bus
    EXPECT_EQ(driver->Mix(4)[0], 100);
    manager->DetachDataGeneratorFromBus(&generator);
    EXPECT_EQ(driver->Mix(4)[0], 0);
    // Four blocks were mixed but only three with the generator attached; being asked once per
    // block also shows that it was never on two buses.
    EXPECT_EQ(generator.calls, 3);
}

TEST_F(MixerTest, TheEngineThreadReadsAndFadesBusesWhileTheOutputMixes)
{
    // The output thread releases a removed effect and reads the applied volumes under the bus lock
    // while the engine thread reads the effect and moves the volumes under the manager lock.
    ConstantGenerator generator(100, 100);
    ScaleEffect effect(2);
    manager->AttachDataGeneratorToBus(1, &generator);
    const qoro::QoroDSPGeneralParameters install = {&effect, nullptr, 1.0f, 0.5f, 1.0f, 0.0f};
    manager->SetDSPGeneralParameter(install);
    manager->Update(0.1f);
    // Requested before the output thread starts, so the first of its blocks performs the release
    // while this thread may be reading the effect pointer.
    manager->SetDSPGeneralParameteri("AUX1", 0, 0);

    // Read by one thread and written by the other without a lock, so it has to be atomic.
    std::atomic<bool> mixed{false};
    std::thread output(
        [&]
        {
            for (int block = 0; block < 200; ++block)
                driver->Mix(64);
            mixed = true;
        });
    qoro::QoroDSPGeneralParameters seen = {};
    float volume = 0.0f;
    while (!mixed)
    {
        manager->GetDSPGeneralParameter(seen);
        // Climbs in steps of 0.1 and falls back to 0 once above 0.9, so that the applied volumes
        // keep changing under the mixing thread.
        volume = volume > 0.9f ? 0.0f : volume + 0.1f;
        BusRoutingChange change = {
            const_cast<char*>("AUX1"), nullptr, routing::BUS_ROUTING_DRY_AND_WET, volume, volume, 0.0f};
        manager->SetBusRoutingVolumeChange(&change);
        manager->Update(0.01f);
    }
    // The counters of the effect and the generator are plain ints written by the output thread;
    // they may be read only after the join.
    output.join();

    manager->GetDSPGeneralParameter(seen);
    EXPECT_EQ(seen.m_aux1Effect, nullptr);
    EXPECT_EQ(effect.released, 1);
    // One call for each of the 200 blocks: none was skipped or doubled while the volumes moved.
    EXPECT_EQ(generator.calls, 200);
    manager->DetachDataGeneratorFromBus(&generator);
}

TEST(MiniBusManagerLifecycle, DestroyingTheManagerAllowsANewOne)
{
    // The second round shows that GetInstance builds a working manager again after the first one
    // was deleted.
    for (int round = 0; round < 2; ++round)
    {
        MiniBusManager* manager = MiniBusManager::GetInstance();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(MiniBusManager::GetInstance(), manager);
        EXPECT_TRUE(MiniBusManager::s_isActive);
        ASSERT_NE(manager->GetMasterBus(), nullptr);
        ASSERT_NE(manager->GetAuxBus(1), nullptr);
        ASSERT_NE(manager->GetAuxBus(2), nullptr);
        ConstantGenerator generator(1, 1);
        manager->AttachDataGeneratorToBus(2, &generator);
        manager->DetachDataGeneratorFromBus(&generator);
        // Deleting the instance must also reset the singleton state, or the next GetInstance would
        // hand out a dead pointer.
        qoro::QoroDelete(manager);
        EXPECT_FALSE(MiniBusManager::s_isActive);
    }
}

/// An engine whose driver is the device-less mixer; the test runs the passes itself.
class MixerEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        engine = qoro::QoroEngine::GetQoroEngine();
        ASSERT_NE(engine, nullptr);
        internal = qoro::QoroEngine::GetInternal();
        // The factory has to be set before Initialize, which creates the driver. The cast below
        // relies on it too, as it is unchecked and correct only for a driver made by this factory.
        internal->SetDriverFactory(&qoro_test::CreateTestMixerDriver);
        internal->Initialize();
        driver = static_cast<qoro_test::TestMixerDriver*>(internal->GetDriver());
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override { qoro::QoroEngine::DestroyQoroEngine(); }

    qoro::QoroEngine* engine = nullptr;
    qoro::QoroEngineInternal* internal = nullptr;
    qoro_test::TestMixerDriver* driver = nullptr;
};

TEST_F(MixerEngineTest, RoutingChangesApplyAtTheNextPassAndFadeWithLaterOnes)
{
    MiniBusManager* manager = MiniBusManager::GetInstance();
    engine->SetRoutingVolume(const_cast<char*>("aux1"), const_cast<char*>(""),
                             routing::BUS_ROUTING_DRY_AND_WET, 0.5f, 0.8f, 2.0f);
    // The change is only queued so far, so the bus still reports its initial volumes.
    EXPECT_EQ(DryOf(manager, "AUX1"), 1.0f);
    EXPECT_EQ(WetOf(manager, "AUX1"), 0.0f);

    // Passes clamp their step to 0.1 s: 1.0 → 0.5 over 2 s moves 0.025 a pass.
    internal->UpdateEmitters(0.1f);
    EXPECT_NEAR(DryOf(manager, "AUX1"), 0.975f, 1.0f / 16384.0f);
    EXPECT_NEAR(WetOf(manager, "AUX1"), 0.99f, 1.0f / 16384.0f); // from 1.0, not from 0
    // The fade needs 2 / 0.1 = 20 passes. One has run and 25 follow, which also checks that the
    // volume doesn't go past its target.
    for (int i = 0; i < 25; ++i)
        internal->UpdateEmitters(0.5f);
    EXPECT_EQ(DryOf(manager, "AUX1"), 0.5f);
    EXPECT_NEAR(WetOf(manager, "AUX1"), 0.8f, 1.0f / 16384.0f);

    // A null name queues nothing.
    engine->SetRoutingVolume(nullptr, const_cast<char*>(""), routing::BUS_ROUTING_DRY, 0.0f, 0.0f, 0.0f);
    internal->UpdateEmitters(0.1f);
    EXPECT_EQ(DryOf(manager, "AUX1"), 0.5f);
}

TEST_F(MixerEngineTest, ExternalGeneratorsAndTheMixThroughTheEngine)
{
    ConstantGenerator generator(1200, -1200);
    EXPECT_EQ(engine->RegisterExternalDataGenerator(nullptr, "AUX1"), 0);
    EXPECT_EQ(engine->RegisterExternalDataGenerator(&generator, "reverb"), 1); // the master bus
    // With both auxiliary buses silent, a generator is audible only if it ended up on the master
    // bus.
    const qoro::QoroDSPGeneralParameters silenceAux = {nullptr, nullptr, 0.0f, 0.0f, 0.0f, 0.0f};
    engine->SetDSPGeneralParameter(silenceAux);
    internal->UpdateEmitters(0.1f);
    EXPECT_EQ(driver->Mix(4)[0], 1200);
    EXPECT_EQ(engine->RegisterExternalDataGenerator(&generator, "AUX2"), 1);
    // Registering again moved the generator to a silent bus. A zero here means that it is no
    // longer on the master bus.
    EXPECT_EQ(driver->Mix(4)[0], 0);
    engine->UnregisterExternalDataGenerator(&generator);
    engine->UnregisterExternalDataGenerator(nullptr);
    EXPECT_EQ(driver->Mix(4)[0], 0);
    // The generator was asked for samples in the silent block too, but not after it was
    // unregistered.
    EXPECT_EQ(generator.calls, 2);

    int present = -1;
    engine->GetDSPGeneralParameteri("AUX2", 0, present);
    EXPECT_EQ(present, 0);
}

TEST_F(MixerEngineTest, UnappliedRoutingChangesAreFreedWithTheEngine)
{
    // Checked by the leak sanitizer: the queue still holds the change when the engine goes.
    engine->SetRoutingVolume(const_cast<char*>("AUX2"), const_cast<char*>("second"), routing::BUS_ROUTING_WET,
                             0.0f, 1.0f, 0.0f);
}

} // namespace
