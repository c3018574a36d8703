/*
 * Runs application frames and checks what they call, log, turn or draw. The state-stack,
 * debug-line and orientation tests share a fixture with a null-driver device, and scripted states
 * write their calls to a log whose order is then compared. The frame-limiter and OpenGL ES 2 tests
 * have no fixture, so they put their own device in place and undo it by hand. Hooks, flags, window
 * size and debug figures are global and outlive a test, which is why they are put back.
 */
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/gxGameState.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/CAndroidOSDevice.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/os/Timer.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CLevel.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/menus/FlashManager.h"
#include "platform/GLWindow.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Log = std::vector<std::string>;

// A state that logs its calls under its name and can run a callback from inside `Update`, which
// lets a test change the state stack in the middle of a frame.
class ScriptedState : public gxGameState
{
public:
    // The default kind of -1 keeps a state from passing as gameplay; tests that need that pass
    // KIND_GAMEPLAY.
    ScriptedState(Log& log, std::string name, int kind = -1)
        : m_log(log), m_name(std::move(name)), m_kind(kind)
    {
    }

    bool isKindOf(int kind) const override { return kind == m_kind; }
    void Update() override
    {
        // Logged before the callback runs, so the state's own entry precedes whatever the callback
        // causes.
        m_log.push_back(m_name + ".Update");
        if (onUpdate)
            onUpdate();
    }
    void Render() override { m_log.push_back(m_name + ".Render"); }

    std::function<void()> onUpdate;

private:
    // Held by reference: no frame may run this state once the test's log is gone.
    Log& m_log;
    std::string m_name;
    int m_kind;
};

/// An application over a device with the null driver, destroyed after each test.
class ApplicationFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the installs below change the global hooks, so that TearDown can restore
        // them.
        m_savedHooks = vitrel::getDeviceHooks();
        vitrel::video::installDeviceHooks();
        vitrel::collada::installDeviceHooks();
        m_device =
            vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
        ASSERT_NE(m_device, nullptr);
        m_app = Application::GetInstance();
        m_app->Init(m_device);
    }
    void TearDown() override
    {
        Application::SelfDestroy();
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
        // Frames set these globals; left set, they would change the first frame of a later test.
        g_reGetState = false;
        g_reLoadControl = false;
    }

    vitrel::SDeviceHooks m_savedHooks;
    vitrel::IDevice* m_device = nullptr;
    Application* m_app = nullptr;
};

TEST_F(ApplicationFrameTest, AStateThatChangesTheStackIsNotDrawnUnlessAskedTo)
{
    Log log;
    auto* first = new ScriptedState(log, "A");
    auto* second = new ScriptedState(log, "B", Application::KIND_GAMEPLAY);
    first->onUpdate = [&]() { m_app->PushState(second); };
    m_app->PushState(first);

    m_app->Update();
    // A pushed B during its own update, so the frame ends without drawing either of them.
    EXPECT_EQ(log, (Log{"A.Update"}));
    EXPECT_TRUE(g_reLoadControl) << "gameplay came on top";

    log.clear();
    m_app->Update();
    // Only the top state runs; A, still underneath, logs nothing.
    EXPECT_EQ(log, (Log{"B.Update", "B.Render"}));

    // With g_reGetState the new top state is drawn in the same frame, and the flag is cleared.
    auto* third = new ScriptedState(log, "C");
    // Replaces B while B's own `Update` is still running, so the state on top at drawing time is
    // not the one that was updated.
    second->onUpdate = [&]() { m_app->ChangeState(third, true); };
    g_reGetState = true;
    log.clear();
    m_app->Update();
    EXPECT_EQ(log, (Log{"B.Update", "C.Render"}));
    EXPECT_FALSE(g_reGetState);
}

TEST_F(ApplicationFrameTest, AnEmptyStackRunsOnlyTheUpdates)
{
    EXPECT_EQ(m_app->CurrentState(), nullptr);
    m_app->Update();
    m_app->Update();
    EXPECT_EQ(m_app->CurrentState(), nullptr);
    EXPECT_EQ(m_app->GetTargetFPS(), 30);
}

// The frame's second debug line lists the active enemies, zones and meta-zones; without a level the
// camera figures of the first read 0 and no collision figures follow them.
TEST_F(ApplicationFrameTest, TheDebugLinesListTheActiveEnemiesZonesAndMetaZones)
{
    struct SCase
    {
        int enemies;
        std::vector<int> zones, metaZones;
        const char* line;
    };
    // Each number is followed by a space and two more spaces precede "MZ:", which is why an empty
    // list still leaves three spaces between "Z:" and "MZ:".
    const SCase cases[] = {{0, {}, {}, " E:0 Z:   MZ: "}, {2, {3, 5}, {-13}, " E:2 Z: 3 5   MZ: -13 "}};
    ASSERT_EQ(CLevel::GetLevel(), nullptr);
    for (const SCase& c : cases)
    {
        CLevel::s_iDebugInfoActiveEnemies = c.enemies;
        CLevel::s_iDebugInfoActiveZones = c.zones;
        CLevel::s_iDebugInfoActiveMetaZones = c.metaZones;
        m_app->Update();
        const FlashManager* ui = FlashManager::GetInstance();
        EXPECT_EQ(ui->m_debugLine[1], c.line);
        const std::string tail = " FOV:0 ZN:0 ZF:0K";
        const std::string& first = ui->m_debugLine[0];
        // Stops the test if the line is shorter than the tail, since the subtraction below would
        // wrap and `substr` would throw.
        ASSERT_GE(first.size(), tail.size()) << first;
        EXPECT_EQ(first.substr(first.size() - tail.size()), tail);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(first.rfind(" FPS:", 0), 0u) << first;
    }
    CLevel::s_iDebugInfoActiveEnemies = 0;
    CLevel::s_iDebugInfoActiveZones.clear();
    CLevel::s_iDebugInfoActiveMetaZones.clear();
}

// Turning the device turns the screen outside gameplay when the settings follow the turning: on a
// 1280-wide screen by the y reading, elsewhere by z, each past 30 either way.
TEST_F(ApplicationFrameTest, AnOrientationReadingTurnsTheScreenOutsideGameplay)
{
    // Creates settings only when none exist yet; the pointer destroys them at the end of the test
    // and stays empty when the singleton was already there.
    std::unique_ptr<CGameSettings> ownSettings;
    if (!CGameSettings::Singleton)
        ownSettings = std::make_unique<CGameSettings>();
    CGameSettings* settings = CGameSettings::Singleton;
    const int savedW = s_windowWidth, savedH = s_windowHeight;
    struct SCase
    {
        const char* name;
        int width, height;
        bool autoRotate, gameplay;
        float y, z;
        int start, expected;
    };
    // Where a turn is expected, `start` is the opposite orientation, so that doing nothing fails.
    // The limit itself does not turn: z = 30 stays at 2. The two axes work in opposite senses: z =
    // 31 gives 0, while y = 31 gives 2 on the 1280-wide screen, even with z = 40 asking for 0.
    const SCase cases[] = {
        {"z below -30", 1024, 600, true, false, 0.f, -31.f, 0, 2},
        {"z above 30", 1024, 600, true, false, 0.f, 31.f, 2, 0},
        {"z within 30", 1024, 600, true, false, 0.f, 30.f, 2, 2},
        {"y is not read", 1024, 600, true, false, -40.f, 0.f, 2, 2},
        {"1280: y below -30", 1280, 752, true, false, -31.f, 0.f, 2, 0},
        {"1280: y above 30, z not read", 1280, 752, true, false, 31.f, 40.f, 0, 2},
        {"turning off", 1024, 600, false, false, 0.f, 31.f, 2, 2},
        {"gameplay on top", 1024, 600, true, true, 0.f, 31.f, 2, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_windowWidth = c.width;
        s_windowHeight = c.height;
        settings->m_bAutoRotate = c.autoRotate;
        m_app->ClearStateStack();
        Log log;
        if (c.gameplay)
            m_app->PushState(new ScriptedState(log, "G", Application::KIND_GAMEPLAY));
        m_app->SetOrientation(static_cast<vitrel::video::E_ORIENTATION>(c.start));
        m_app->ReadOrientation(0.f, c.y, c.z);
        EXPECT_EQ(settings->m_iOrientation, c.expected);
        // The setting and the driver are checked separately, as the turn has to reach both.
        EXPECT_EQ(static_cast<int>(m_device->getVideoDriver()->getOrientation()), c.expected);
    }
    // The last case leaves its gameplay state on the stack, and the log it refers to ended with
    // the loop pass.
    m_app->ClearStateStack();
    s_windowWidth = savedW;
    s_windowHeight = savedH;
    settings->m_bAutoRotate = true;
    m_app->SetOrientation(static_cast<vitrel::video::E_ORIENTATION>(0));
}

/// Records the limiter's sleeps and lets the clock run by them.
std::uint32_t s_fakeNow = 100000;
std::uint32_t fakeClock()
{
    return s_fakeNow;
}

// Stands in for the real device so that `LimitFPS` can be measured without waiting. Sleeping moves
// the fake clock on by the same amount, as real sleeping would.
class SleepRecordingDevice : public vitrel::CAndroidOSDevice
{
public:
    explicit SleepRecordingDevice(const vitrel::SCreationParameters& p) : CAndroidOSDevice(p) {}
    void sleep(std::uint32_t milliseconds, bool) override
    {
        sleeps.push_back(milliseconds);
        s_fakeNow += milliseconds;
    }
    std::vector<std::uint32_t> sleeps;
};

TEST(LimitFPS, SleepsTheRestOfTheBudgetAndNothingAfterASlowFrame)
{
    vitrel::os::Timer::setWallClock(&fakeClock);
    vitrel::SCreationParameters parameters;
    parameters.WindowSize = vitrel::core::dimension2d<std::int32_t>(16, 16);
    auto* device = new SleepRecordingDevice(parameters);
    vitrel::IDevice* saved = g_device;
    // `LimitFPS` takes no device argument, so the recording device is put in the global for the
    // length of the test.
    g_device = device;

    LimitFPS(30); // the first call only starts the measure
    device->sleeps.clear();
    s_fakeNow += 10;
    LimitFPS(30);
    // At 30 frames a second the budget is 1000 / 30 = 33 ms in whole milliseconds; 10 are spent,
    // which leaves 23.
    EXPECT_EQ(device->sleeps, (std::vector<std::uint32_t>{23}));

    device->sleeps.clear();
    // 33 ms uses up the budget exactly and the 250 below overruns it. Even a sleep of 0 would be
    // recorded and fail the check.
    s_fakeNow += 33;
    LimitFPS(30);
    s_fakeNow += 250;
    LimitFPS(30);
    EXPECT_TRUE(device->sleeps.empty());

    g_device = saved;
    device->drop();
    vitrel::os::Timer::setWallClock(nullptr);
}

TEST(GLES2Frame, ClearsToOpaqueBlackOverWhatWasThere)
{
    // The window stays open until the process ends, so that the graphics library stays loaded and
    // what its shader compiler keeps is still known to the leak checker at exit.
    static platform::GLWindow* window = nullptr;
    if (!window)
    {
        window = new platform::GLWindow();
        ASSERT_TRUE(window->create(64, 64)) << window->lastError();
    }
    const vitrel::SDeviceHooks savedHooks = vitrel::getDeviceHooks();
    vitrel::video::installDeviceHooks();
    vitrel::collada::installDeviceHooks();
    vitrel::IDevice* device =
        vitrel::createDevice(vitrel::video::EDT_OGLES2, vitrel::core::dimension2d<std::int32_t>(64, 64));
    if (!device)
    {
        // There is no fixture here, so the hooks have to be restored before the skip leaves the
        // test.
        vitrel::getDeviceHooks() = savedHooks;
        GTEST_SKIP() << "the device cannot create the OpenGL ES 2 driver (driver type 1) in this build";
    }
    Application* app = Application::GetInstance();
    app->Init(device);
    Log log;
    app->PushState(new ScriptedState(log, "T"));

    // Red through the driver, so that its record of the GL state stays true.
    vitrel::video::IVideoDriver* driver = device->getVideoDriver();
    driver->setClearColor(vitrel::video::SColor(255, 0, 0, 255));
    driver->clearBuffers(1);
    unsigned char before[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, before);
    // Proves that the pixel really was red, so that the black read later can only come from the
    // frame.
    ASSERT_EQ(before[0], 255);
    app->Update();
    unsigned char pixel[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_EQ(log, (Log{"T.Update", "T.Render"}));

    // Same order as the fixture's TearDown: the application goes before its device, and the hooks
    // are restored last.
    Application::SelfDestroy();
    device->drop();
    vitrel::getDeviceHooks() = savedHooks;
}

} // namespace
