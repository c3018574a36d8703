/*
 * Pushes made-up SDL events onto SDL's queue and checks what the event pump turns them into:
 * listener calls, text in the game's keyboard, a pause or resume of the game, a screen rotation.
 * The push helpers only queue an event; its effects show after handleEvents has drained the queue,
 * so the tests push, drain and then check. Pump, keyboard, application and screen are shared
 * across tests, so the fixture and the tests put back the state they change. The touch position
 * test at the end calls its function directly and needs no pump.
 */
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/EventHandler.h"
#include "app/IEventsListener.h"
#include "app/Keyboard.h"
#include "app/QVGame.h"
#include "app/Screen.h"
#include "platform/PlatformEvents.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IEvent.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Writes each callback as one string in the order of arrival, so a single vector comparison checks
// kind, arguments and order, and also that nothing extra was reported.
class RecordingListener : public IEventsListener
{
public:
    std::vector<std::string> log;

    void onFullScreen() override { log.push_back("full"); }
    void onMinimizedOrInvisible() override { log.push_back("hidden"); }
    void onScreenRotationChanged(int angle) override { log.push_back("rotate " + std::to_string(angle)); }
    void onExit() override { log.push_back("exit"); }
    void onTouchPress(int id, int x, int y) override { add("press", id, x, y); }
    void onTouchRelease(int id, int x, int y) override { add("release", id, x, y); }
    void onTouchMove(int id, int x, int y) override { add("move", id, x, y); }
    void onBackKey() override { log.push_back("back"); }
    void onMenuKey() override { log.push_back("menu"); }

private:
    void add(const char* what, int id, int x, int y)
    {
        log.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    }
};

// SDL_PushEvent returns 1 only when the event was queued, not when a filter dropped it or it
// failed. A failed ASSERT leaves just this helper: the calling test is marked failed but runs on.
void pushWindowEvent(Uint8 windowEvent)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void pushMouseButton(bool down, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void pushMouseMotion(int x, int y, bool held)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // The held-button mask is what tells a drag from a hover; the pump reports a touch move only
    // for the former.
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Typed characters travel as text input events, apart from key events, so this queues no key
// press. The copy is cut to leave room for the terminator.
void pushText(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

// Queues a whole stroke, down then up, from the same event. A key acted on in both halves would
// therefore show up twice in a test's results.
void pushKey(SDL_Keycode key)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void pushQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

class EventPumpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(EventHandler::instance()->init(1024, 600));
        Keyboard::GetInstance().SetKeyboardText("");
        called_by_code = false;
    }
    void TearDown() override
    {
        // A RecordingListener is a local of the test body and is already gone by now, so the pump
        // must let go of its pointer before anything else happens.
        EventHandler::instance()->setListener(nullptr);
        EventHandler::instance()->destroy();
        called_by_code = false;
        Keyboard::GetInstance().SetKeyboardText("");
    }
};

TEST_F(EventPumpTest, SdlEventsReachTheListenerAsPlatformDomainsAndCodes)
{
    RecordingListener listener;
    EventHandler* pump = EventHandler::instance();

    // Events are dropped, not kept, while no listener is set.
    pushQuit();
    // Had this quit been kept, the log compared below would begin with an extra "exit".
    pump->handleEvents();

    pump->setListener(&listener);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    pushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    pushWindowEvent(SDL_WINDOWEVENT_MOVED);
    pushMouseMotion(1, 1, false); // no button held: no touch
    pushMouseButton(true, 10, 20);
    pushMouseMotion(30, 40, true);
    pushMouseButton(false, 50, 60);
    pushQuit();
    pump->handleEvents();

    // Ten events were pushed with the listener set, but eight entries are expected: the window
    // move and the motion without a button leave none. Minimized and hidden both read "hidden",
    // restored and shown both read "full".
    const std::vector<std::string> expected = {"hidden",        "full",         "hidden",          "full",
                                               "press 0 10,20", "move 0 30,40", "release 0 50,60", "exit"};
    EXPECT_EQ(listener.log, expected);
    // The quit is only passed on to the listener; the pump itself stays active.
    EXPECT_TRUE(pump->isActive());
}

TEST_F(EventPumpTest, TwoPausesSuspendOnceAndAResumeResumes)
{
    // Carries nothing; it only gives the event queue something to count.
    struct Ping : IEvent
    {
        Ping() : IEvent(77) {}
        std::uint32_t GetSize() const override { return sizeof(Ping); }
    };

    g_app = Application::GetInstance();
    g_app->Init(nullptr);
    ASSERT_NE(GlobalEventManager::Singleton, nullptr);
    QVGame* game = QVGame::instance();
    EventHandler::instance()->setListener(game);

    // A suspension drops the queued game events; a second pause does not suspend again.
    GlobalEventManager::Singleton->raiseSync(Ping());
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EventHandler::instance()->handleEvents();
    EXPECT_FALSE(game->isActive());
    EXPECT_TRUE(g_isAppPaused);
    EXPECT_EQ(m_timerForResume, 0);
    EXPECT_EQ(GlobalEventManager::Singleton->GetQueuedEventCount(), 0u);

    // Raised while paused, this event shows whether the second pause suspends again: another
    // suspension would empty the queue and leave 0 instead of 1.
    GlobalEventManager::Singleton->raiseSync(Ping());
    pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    EventHandler::instance()->handleEvents();
    EXPECT_EQ(GlobalEventManager::Singleton->GetQueuedEventCount(), 1u);

    // One restore is enough after two pauses, as pauses are not counted.
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EventHandler::instance()->handleEvents();
    EXPECT_TRUE(game->isActive());
    EXPECT_FALSE(g_isAppPaused);
    EXPECT_EQ(m_timerForResume, 1);

    // The application and these globals outlive the test body, so they are reset here; g_app is
    // nulled so that no later test reaches the ended application through it.
    Application::SelfDestroy();
    g_app = nullptr;
    g_shouldOpenIGMenu = false;
    m_timerForResume = 0;
}

void pushOrientation(SDL_DisplayOrientation orientation)
{
    SDL_Event e{};
    e.type = SDL_DISPLAYEVENT;
    e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    e.display.data1 = orientation;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST_F(EventPumpTest, EveryOrientationReportTurnsTheWindowTo90)
{
    RecordingListener listener;
    EventHandler* pump = EventHandler::instance();
    pump->setListener(&listener);
    // Whatever the display reports, the game stays in its one landscape orientation: the
    // navigator is asked for 90 degrees and the listener told 90.
    platform::setNavigatorOrientation(0);
    // The navigator starts at 0, so the 90 found below must come from these reports. Each of the
    // three gives its own call, even though the angle repeats.
    pushOrientation(SDL_ORIENTATION_PORTRAIT);
    pushOrientation(SDL_ORIENTATION_LANDSCAPE);
    pushOrientation(SDL_ORIENTATION_PORTRAIT_FLIPPED);
    pump->handleEvents();
    EXPECT_EQ(listener.log, (std::vector<std::string>{"rotate 90", "rotate 90", "rotate 90"}));
    EXPECT_EQ(platform::navigatorOrientation(), 90);

    // The application sets its window's rotation property to the reported angle.
    Screen* screen = Screen::instance();
    // The screen is shared with other tests: its rotation is saved, set to 0 so that the change to
    // 90 is visible, and put back at the end.
    const int saved = screen->rotation();
    screen->setRotation(0);
    pump->setListener(QVGame::instance());
    pushOrientation(SDL_ORIENTATION_LANDSCAPE_FLIPPED);
    pump->handleEvents();
    EXPECT_EQ(screen->rotation(), 90);
    screen->setRotation(saved);
}

TEST_F(EventPumpTest, KeysReachTheKeyboardOnlyWhileTheGameShowedItAndAreNeverPrinted)
{
    RecordingListener listener;
    EventHandler* pump = EventHandler::instance();
    pump->setListener(&listener);
    Keyboard& keyboard = Keyboard::GetInstance();

    // With the keyboard not shown, both the text and the backspace must be ignored: the result is
    // neither "qab" nor an empty string.
    keyboard.SetKeyboardText("q");
    pushText("ab");
    pushKey(SDLK_BACKSPACE);
    pump->handleEvents();
    EXPECT_STREQ(keyboard.GetText(), "q");

    testing::internal::CaptureStdout();
    // Showing the keyboard keeps the text already there and sets called_by_code at once, before
    // any event is drained.
    keyboard.ShowKeyboard(nullptr);
    EXPECT_TRUE(called_by_code);
    pushText("Hunter");
    pushText("27x");
    // Removes one character: "q" + "Hunter" + "27x" gives "qHunter27x", which becomes "qHunter27".
    // The return key after it adds nothing to the text.
    pushKey(SDLK_BACKSPACE);
    pushKey(SDLK_RETURN); // hides the keyboard, whose hidden event ends the game's typing
    pump->handleEvents();
    EXPECT_FALSE(platform::isVirtualKeyboardShown());
    pump->handleEvents(); // the hidden report, posted during the last drain, comes with the next
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_STREQ(keyboard.GetText(), "qHunter27");
    EXPECT_FALSE(called_by_code);
    EXPECT_EQ(printed.find("Hunter"), std::string::npos) << printed;
    // A lone digit is also found when text is printed one character at a time, which the search
    // for the whole word would miss.
    EXPECT_EQ(printed.find('2'), std::string::npos) << printed;
    EXPECT_TRUE(listener.log.empty()) << "the game's own keyboard neither pauses nor resumes";

    // The return key ended the typing, so this letter must be ignored again.
    pushText("z");
    pump->handleEvents();
    EXPECT_STREQ(keyboard.GetText(), "qHunter27");
}

// Escape and the menu key are the device's back and menu keys: reported when they go down, whether
// or not the game's keyboard is up, and never typed into it.
TEST_F(EventPumpTest, TheWindowsEscapeAndMenuKeysAreTheDeviceKeys)
{
    RecordingListener listener;
    EventHandler* pump = EventHandler::instance();
    pump->setListener(&listener);
    Keyboard& keyboard = Keyboard::GetInstance();
    for (const bool typing : {false, true})
    {
        SCOPED_TRACE(typing);
        // The listener serves both passes, so the log is emptied for each to be compared on its
        // own.
        listener.log.clear();
        if (typing)
            keyboard.ShowKeyboard(nullptr);
        pushKey(SDLK_ESCAPE);
        pushKey(SDLK_APPLICATION);
        pushKey(SDLK_MENU);
        pushKey(SDLK_AC_BACK);
        pushKey(SDLK_F1); // no key of the device
        pump->handleEvents();
        // Escape and AC_BACK give "back", the application and menu keys give "menu", in the order
        // pushed. Each stroke has a down and an up, yet is reported once.
        EXPECT_EQ(listener.log, (std::vector<std::string>{"back", "menu", "menu", "back"}));
        EXPECT_STREQ(keyboard.GetText(), "");
    }
    // The second pass left the keyboard requested; hiding it and draining once more handles its
    // hidden report here instead of leaving it queued.
    platform::hideVirtualKeyboard();
    pump->handleEvents();
}

TEST(TouchPosition, IsTurnedByTheOrientation)
{
    struct Case
    {
        int orientation;
        // The expected return value. When it is false the position is not compared, so x and y of
        // that case do not matter.
        bool kept;
        int x, y;
    };
    // Every case starts from (10, 20) on a 1024 x 600 screen. Orientation 0 leaves it alone; 2 is
    // a half turn, giving 1024 - 10 = 1014 and 600 - 20 = 580; 1 and 3 are refused.
    const Case cases[] = {{0, true, 10, 20}, {2, true, 1014, 580}, {1, false, 0, 0}, {3, false, 0, 0}};
    // The half turn depends on these global sizes, so the test fixes them and restores them
    // afterwards for the other tests.
    const int savedW = g_ScreenW, savedH = g_ScreenH;
    g_ScreenW = 1024;
    g_ScreenH = 600;
    for (const Case& c : cases)
    {
        int x = 10, y = 20;
        EXPECT_EQ(TurnTouchPosition(x, y, c.orientation), c.kept) << c.orientation;
        if (c.kept)
        {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
    g_ScreenW = savedW;
    g_ScreenH = savedH;
}

} // namespace
