/*
 * Builds the Android device on top of recording hooks, so its driver choice, creation and teardown
 * order, event routing and logging can be checked without a real driver or scene manager. The
 * hooks are process-wide: the fixture saves them, replaces them with makers that append to its
 * call list, and puts them back afterwards. Tests then compare that list with the expected
 * sequence. The cursor control is tested on its own at the end, without the fixture.
 */
#include "engine/core/CAndroidOSDevice.h"
#include "engine/core/CDudFactory.h"
#include "engine/core/IEventReceiver.h"
#include "engine/core/InitializationSteps.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/os/Printer.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace vitrel;

// The device only hands these pointers to its hooks, so distinct addresses stand for the parts.
char g_nullDriver, g_glDriver, g_driver2D, g_sceneManager, g_resFiles, g_animations;

// Points at the running fixture's list and is null between tests. The hooks are lambdas without
// captures, so they reach the list through this global.
std::vector<std::string>* g_calls = nullptr;

void record(const char* call)
{
    if (g_calls)
        g_calls->push_back(call);
}

// The result is only good for comparing addresses; there is no object of type T behind it, so it
// must not be dereferenced.
template <class T>
T* fake(char& storage)
{
    return reinterpret_cast<T*>(&storage);
}

/// Installs recording makers of the upper libraries' parts for its lifetime.
class HookFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything is changed, because the reference taken below refers to the live
        // hooks.
        m_saved = getDeviceHooks();
        g_calls = &calls;
        SDeviceHooks& hooks = getDeviceHooks();
        // Starts from default hooks, so nothing installed earlier can run during the test.
        hooks = SDeviceHooks();
        hooks.createNullDriver = [](IDevice*)
        {
            record("null driver");
            return fake<video::IVideoDriver>(g_nullDriver);
        };
        hooks.createOpenGLES2Driver = [](IDevice*)
        {
            record("gl driver");
            return fake<video::IVideoDriver>(g_glDriver);
        };
        hooks.dropVideoDriver = [](video::IVideoDriver*) { record("drop driver"); };
        hooks.create2DDriver = [](video::IVideoDriver*)
        {
            record("2d driver");
            return fake<video::C2DDriver>(g_driver2D);
        };
        hooks.drop2DDriver = [](video::C2DDriver*) { record("drop 2d"); };
        hooks.dropSceneManager = [](scene::CSceneManager*) { record("drop scene"); };
        hooks.postEventToSceneManager = [](scene::CSceneManager*, const SEvent& event)
        {
            // The key goes into the entry, which lets a test tell which event arrived and not just
            // that one did.
            record(("scene " + std::to_string(event.KeyInput.Key)).c_str());
            return true;
        };
        hooks.createResFileManager = [](IDevice*)
        {
            record("res files");
            return fake<collada::CResFileManager>(g_resFiles);
        };
        hooks.dropResFileManager = [](collada::CResFileManager*) { record("drop res files"); };
        hooks.createAnimationStreamingManager = []
        {
            record("animations");
            return fake<collada::CAnimationStreamingManager>(g_animations);
        };
        hooks.deleteAnimationStreamingManager = [](collada::CAnimationStreamingManager*)
        { record("delete animations"); };
        hooks.flushVideoDriver = [](video::IVideoDriver*) { record("flush"); };
    }

    void TearDown() override
    {
        getDeviceHooks() = m_saved;
        g_calls = nullptr;
    }

    std::vector<std::string> calls;

private:
    SDeviceHooks m_saved;
};

/// A factory that gives the device a scene manager, so the whole receiver chain runs.
class SceneFactory : public CDudFactory
{
public:
    scene::CSceneManager* createSceneManager(video::IVideoDriver*,
                                             const boost::intrusive_ptr<io::IFileSystem>&,
                                             gui::ICursorControl*, gui::IGUIEnvironment*) override
    {
        record("scene manager");
        return fake<scene::CSceneManager>(g_sceneManager);
    }
};

using DeviceTest = HookFixture;

// Types 0 and 1 yield a device with the matching driver; the others log one error, and the caller
// gets null.
TEST_F(DeviceTest, DriverTypeDecidesTheDriverAndWhetherTheDeviceIsReturned)
{
    struct Case
    {
        std::int32_t type;
        const char* error;
        video::IVideoDriver* driver;
    };
    const Case cases[] = {
        {0, nullptr, fake<video::IVideoDriver>(g_nullDriver)},
        {1, nullptr, fake<video::IVideoDriver>(g_glDriver)},
        {128, "This driver is not available in OSX. Try OpenGL or Software renderer.", nullptr},
        {256, "This driver is not available in OSX. Try OpenGL or Software renderer.", nullptr},
        {7, "Unable to create video driver of unknown type.", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Made before the device, which then takes it as its logger, and renewed for each case so
        // that messages do not carry over.
        test::LogCapture log;
        calls.clear();
        IDevice* device = createDevice(static_cast<video::E_DRIVER_TYPE>(c.type), {1024, 600});
        std::vector<std::string> errors;
        std::vector<std::string> information;
        for (const auto& entry : log.entries)
        {
            // No case may warn; whatever is not an error is counted as information.
            EXPECT_NE(entry.level, ELL_WARNING) << entry.text;
            (entry.level == ELL_ERROR ? errors : information).push_back(entry.text);
        }
        // Two information lines appear even for a refused type, the version first. Stopping here
        // on a mismatch protects the index below.
        ASSERT_EQ(information.size(), 2u);
        EXPECT_EQ(information[0], "Vitrel Engine version 0.1.0.2");
        if (c.error)
        {
            EXPECT_EQ(device, nullptr);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.error);
            // The refused device was built and torn down again.
            EXPECT_EQ(calls.front(), "res files");
            // No driver was made, so no driver drop follows the deletion of the animations.
            EXPECT_EQ(calls.back(), "delete animations");
            continue;
        }
        ASSERT_NE(device, nullptr);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(device->getVideoDriver(), c.driver);
        EXPECT_EQ(device->get2DDriver(), fake<video::C2DDriver>(g_driver2D));
        EXPECT_NE(device->getTimer(), nullptr);
        EXPECT_NE(device->getCursorControl(), nullptr);
        EXPECT_NE(device->getOSOperator(), nullptr);
        EXPECT_EQ(device->getLogger(), &log);
        // Dropped inside the loop, while the log it uses still exists.
        device->drop();
    }
}

TEST_F(DeviceTest, NullDriverTypeKeepsTheDeviceEvenWithoutADriver)
{
    // Takes away only the maker; the fixture's teardown restores the hooks.
    getDeviceHooks().createNullDriver = nullptr;
    test::LogCapture log;
    // For the null type a missing driver is acceptable, whereas an unknown type without a driver
    // gives no device at all.
    IDevice* device = createDevice(video::EDT_NULL, {320, 200});
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getVideoDriver(), nullptr);
    // The 2D maker is still installed, but without a video driver there is no 2D driver either.
    EXPECT_EQ(device->get2DDriver(), nullptr);
    device->drop();
}

TEST_F(DeviceTest, CreationAndDestructionOrder)
{
    // Constructing the factory is enough for the device to use it; it is not passed to
    // createDevice.
    SceneFactory factory;
    {
        test::LogCapture log;
        IDevice* device = createDevice(video::EDT_NULL, {1024, 600});
        ASSERT_NE(device, nullptr);
        device->drop();
    }
    // Teardown is not a plain reversal. The scene manager goes first, then the resource files and
    // animations in the order they were made, and the drivers last, with the 2D driver before the
    // video driver it was built from.
    const std::vector<std::string> expected = {
        "res files",  "animations",     "null driver",       "2d driver", "scene manager",
        "drop scene", "drop res files", "delete animations", "drop 2d",   "drop driver"};
    EXPECT_EQ(calls, expected);
}

TEST_F(DeviceTest, SecondDeviceRunsNoInitStepAndSharesTheLogger)
{
    // The test needs a printer without a logger, so that the first device has to supply one. That
    // is also why no log capture is set up here.
    ASSERT_EQ(os::Printer::Logger, nullptr);
    // Counts are compared with this starting value, since something else may already have
    // initialised the engine.
    const int before = InitializationCount;
    IDevice* first = createDevice(video::EDT_NULL, {1024, 600});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(InitializationCount, before + 1);
    ASSERT_NE(first->getLogger(), nullptr);
    EXPECT_EQ(os::Printer::Logger, first->getLogger());

    IDevice* second = createDevice(video::EDT_NULL, {1024, 600});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getLogger(), first->getLogger());
    EXPECT_EQ(InitializationCount, before + 2);
    // While a device lives the engine is initialised: another start does nothing.
    EXPECT_FALSE(vitrel::init());
    // Takes back the count added by the init call just above. It returns false because the two
    // devices still hold the engine, and without it the final count would be one too high.
    EXPECT_FALSE(vitrel::exit());

    first->drop();
    // The logger stays with the printer while the second device holds it.
    EXPECT_EQ(os::Printer::Logger, second->getLogger());
    // The last holder is gone, so the printer loses its logger and the count is back at its
    // starting value.
    second->drop();
    EXPECT_EQ(os::Printer::Logger, nullptr);
    EXPECT_EQ(InitializationCount, before);
}

TEST_F(DeviceTest, InitAndExitRunTheStepsOnceInOrderAndInReverse)
{
    // Static, because a lambda that has to convert to a plain function pointer cannot capture a
    // local variable.
    static std::vector<int>* order;
    std::vector<int> seen;
    order = &seen;
    // The real steps are copied and cleared, so the init and exit calls below run only the two
    // test steps and leave the engine's heaps alone.
    InitializationSteps saved = getInitializationSteps();
    getInitializationSteps().clear();
    registerInitStep([](bool on) { order->push_back(on ? 1 : -1); });
    registerInitStep([](bool on) { order->push_back(on ? 2 : -2); });
    const int before = InitializationCount;
    // Only the step from zero to one runs the steps, so the count has to start at zero whatever
    // ran before.
    InitializationCount = 0;
    EXPECT_TRUE(vitrel::init());
    EXPECT_FALSE(vitrel::init());
    EXPECT_FALSE(vitrel::exit());
    // The second exit matches the first init, so this is the one that undoes the steps, last
    // registered first.
    EXPECT_TRUE(vitrel::exit());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, -2, -1}));
    // The checks above are all EXPECT, which carry on after a failure, so this restoration is
    // always reached.
    getInitializationSteps() = saved;
    InitializationCount = before;
}

class Recorder : public IEventReceiver
{
public:
    // Returning true absorbs the event and keeps it from the scene manager: key 3 stops here, keys
    // 2 and 4 go on.
    bool onEvent(const SEvent& event) override
    {
        record(("user " + std::to_string(event.KeyInput.Key)).c_str());
        // Absorbs odd keys.
        return event.KeyInput.Key % 2 != 0;
    }
};

SEvent keyEvent(std::int32_t key)
{
    // Zeroes the event first, so fields not set below have a known value.
    SEvent event{};
    event.EventType = EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = true;
    return event;
}

TEST_F(DeviceTest, QueuedEventsWaitForRunImmediateOnesGoAtOnceAbsorbedOnesStopAtTheUser)
{
    SceneFactory factory;
    test::LogCapture log;
    // Declared before the device, which keeps a pointer to it until setEventReceiver replaces it.
    Recorder receiver;
    IDevice* device = createDevice(video::EDT_NULL, {1024, 600}, 32, false, false, false, &receiver);
    ASSERT_NE(device, nullptr);
    calls.clear();

    // The true argument queues the event; no receiver sees it until run is called.
    device->postEventFromUser(keyEvent(2), true);
    device->postEventFromUser(keyEvent(3), true);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(device->getQueuedEventCount(), 2u);

    // An immediate event overtakes the two still waiting in the queue.
    device->postEventFromUser(keyEvent(4), false);
    EXPECT_EQ(calls, (std::vector<std::string>{"user 4", "scene 4"}));

    calls.clear();
    // Empties the queue in posting order. Key 2 reaches both receivers, while odd key 3 is
    // absorbed by the first.
    EXPECT_TRUE(device->run());
    EXPECT_EQ(calls, (std::vector<std::string>{"user 2", "scene 2", "user 3"}));
    EXPECT_EQ(device->getQueuedEventCount(), 0u);

    // Without a user receiver the scene manager gets everything.
    device->setEventReceiver(nullptr);
    calls.clear();
    // Without the second argument the event goes at once. Key 5 is odd, so the recorder would have
    // absorbed it had it still been attached.
    device->postEventFromUser(keyEvent(5));
    EXPECT_EQ(calls, (std::vector<std::string>{"scene 5"}));

    // Closing only makes run return false; the device must still be dropped.
    device->closeDevice();
    EXPECT_FALSE(device->run());
    device->drop();
}

TEST_F(DeviceTest, FlushGoesToTheDriverAndFixedAnswers)
{
    test::LogCapture log;
    IDevice* device = createDevice(video::EDT_NULL, {1024, 600}, 32, true);
    ASSERT_NE(device, nullptr);
    calls.clear();
    // flush is called on the concrete class. The cast is unchecked and relies on createDevice
    // building a CAndroidOSDevice.
    static_cast<CAndroidOSDevice*>(device)->flush();
    EXPECT_EQ(calls, (std::vector<std::string>{"flush"}));
    EXPECT_TRUE(device->isFullscreen());
    EXPECT_EQ(device->getColorFormat(), 5);
    EXPECT_TRUE(device->isWindowActive());
    EXPECT_FALSE(device->isWindowMinimized());
    EXPECT_EQ(device->getVideoModeList(), nullptr);
    // This createDevice call names no append sizes, so these are the defaults.
    EXPECT_EQ(device->getCreationParameters().AppendVertexSize, 131072u);
    EXPECT_EQ(device->getCreationParameters().AppendIndexSize, 16384u);
    device->drop();
}

TEST_F(DeviceTest, VersionMismatchOnlyWarns)
{
    test::LogCapture log;
    SCreationParameters parameters;
    parameters.DriverType = video::EDT_NULL;
    // One step behind the library's own version, to provoke the mismatch. The device is still
    // created.
    parameters.SDK_version_do_not_use = "0.1.0.1";
    IDevice* device = createDeviceEx(parameters);
    ASSERT_NE(device, nullptr);
    std::vector<std::string> warnings;
    for (const auto& entry : log.entries)
        if (entry.level == ELL_WARNING)
            warnings.push_back(entry.text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Warning: The library version of the Vitrel Engine (0.1.0.2) does not "
                           "match the version the application was compiled with (0.1.0.1). This "
                           "may cause problems.");
    EXPECT_TRUE(device->checkVersion("0.1.0.2"));
    device->drop();
}

TEST(CursorControl, ReferenceRectGrowsZeroAndOddSidesAndScalesRelativePositions)
{
    struct Case
    {
        core::rect<std::int32_t> given;
        core::rect<std::int32_t> stored;
        core::position2d<std::int32_t> position;
        core::position2d<float> relative;
    };
    // Zero sides become 1 and odd sides grow by one: 5 by 7 is stored as 6 by 8, so position (3,
    // 4) gives 3/6 and 4/8.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 1, 1}, {3, 4}, {3.0f, 4.0f}},
        {{0, 0, 5, 7}, {0, 0, 6, 8}, {3, 4}, {0.5f, 0.5f}},
        // The origin is not subtracted: only the size matters.
        {{10, 20, 14, 22}, {10, 20, 14, 22}, {2, 1}, {0.5f, 0.5f}},
    };
    CAndroidOSDevice::CCursorControl cursor({200, 100}, nullptr);
    for (const Case& c : cases)
    {
        // The setter takes a pointer to a rectangle that is not const, so it gets a copy of the
        // table entry.
        core::rect<std::int32_t> given = c.given;
        cursor.setReferenceRect(&given);
        EXPECT_TRUE(cursor.isReferenceRectUsed());
        EXPECT_EQ(cursor.getReferenceRect(), c.stored);
        // Positions are not clipped to the rectangle: (3, 4) in a 1 by 1 rectangle reads back as 3
        // and 4.
        cursor.setPosition(c.position);
        EXPECT_FLOAT_EQ(cursor.getRelativePosition().X, c.relative.X);
        EXPECT_FLOAT_EQ(cursor.getRelativePosition().Y, c.relative.Y);
    }
    // Null goes back to the window size, giving 50/200 and 25/100.
    cursor.setReferenceRect(nullptr);
    cursor.setPosition(50, 25);
    EXPECT_FLOAT_EQ(cursor.getRelativePosition().X, 0.25f);
    EXPECT_FLOAT_EQ(cursor.getRelativePosition().Y, 0.25f);
    // Relative positions scale by the window and truncate.
    cursor.setPosition(0.999f, 0.5f);
    EXPECT_EQ(cursor.getPosition(), (core::position2d<std::int32_t>(199, 50)));
    EXPECT_TRUE(cursor.isVisible());
}

TEST(CursorControl, ZeroWindowHasZeroReciprocals)
{
    // A reciprocal of a zero side would be infinite; it is held as 0 instead, so any position
    // reads back as 0.
    CAndroidOSDevice::CCursorControl cursor({0, 0}, nullptr);
    cursor.setPosition(7, 9);
    EXPECT_EQ(cursor.getRelativePosition().X, 0.0f);
    EXPECT_EQ(cursor.getRelativePosition().Y, 0.0f);
}

} // namespace
