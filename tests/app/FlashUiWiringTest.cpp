/*
 * Drives the device keys, state changes and application pauses, and looks at what arrives in the
 * Flash manager's event queue. A key goes from the SDL queue through the event handler to its
 * listener and the application, and ends as an event with id 442 for back or 443 for menu. The
 * fixture enters the in-game mode for each test and leaves it afterwards, because the manager is
 * one shared instance.
 */
#include "app/AndroidInputFiled.h"
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/EventHandler.h"
#include "app/QVGame.h"
#include "app/gxGameState.h"
#include "app/gxStateStack.h"
#include "game/ui/flash/MenuFX.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MyMenuFX.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class PlainState : public gxGameState
{
public:
    bool isKindOf(int) const override { return false; }
    int Create() override { return 0; }
    void Update() override {}
    void Render() override {}
};

/// The Flash manager in its in-game mode (no movie file: the screens exist without clips), with the
/// HUD screen handling the queued key events.
class FlashUiWiringTest : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = FlashManager::GetInstance();
        manager->Init();
        manager->SetInternalState(1);
        // The handler comes from the screens of the in-game mode, so the mode has to be entered
        // first.
        manager->GetEvManager()->SetHandler(static_cast<MenuState*>(manager->GetMenuFX()->GetState("Hud")));
    }
    void TearDown() override
    {
        manager->SetInternalState(2);
        manager->Release();
    }

    int Count(int id) const
    {
        const auto& events = manager->GetEvManager()->GetEvents();
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [id](const SEventInfo& e) { return e.m_eventId == id; }));
    }

    FlashManager* manager = nullptr;
};

// The window's Escape and menu keys reach the HUD as the device keys, through the event pump, the
// platform application and the adapter.
TEST_F(FlashUiWiringTest, TheWindowsKeysQueueTheDeviceKeyEvents)
{
    ASSERT_TRUE(EventHandler::instance()->init(1024, 600));
    EventHandler::instance()->setListener(QVGame::instance());
    // g_app is global, so the value found here is put back at the end for the tests that follow.
    Application* const savedApp = g_app;
    g_app = Application::GetInstance();
    // Escape is pressed twice and must still leave one 442 in the queue; the menu key gives one
    // 443.
    for (const SDL_Keycode key : {SDLK_ESCAPE, SDLK_ESCAPE, SDLK_APPLICATION})
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        e.type = SDL_KEYUP;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    EventHandler::instance()->handleEvents();
    EXPECT_EQ(Count(442), 1);
    EXPECT_EQ(Count(443), 1);
    g_app = savedApp;
    EventHandler::instance()->setListener(nullptr);
    EventHandler::instance()->destroy();
}

TEST_F(FlashUiWiringTest, TheDeviceKeysQueueOneReleaseEachUntilItIsHandled)
{
    Application* app = Application::GetInstance();
    app->DeviceBtnPressed_Back();
    app->DeviceBtnPressed_Back();
    app->DeviceBtnPressed_Menu();
    app->DeviceBtnPressed_Menu();
    EXPECT_EQ(Count(442), 1);
    EXPECT_EQ(Count(443), 1);
    for (const SEventInfo& e : manager->GetEvManager()->GetEvents())
    {
        // Both events carry phase 2 and no widget, as they come from a key and not from a clip.
        EXPECT_EQ(e.m_phase, 2);
        EXPECT_EQ(e.m_pWidget, nullptr);
    }
}

TEST_F(FlashUiWiringTest, PoppingAGameStateDropsTheQueuedUiEvents)
{
    gxStateStack stack;
    // Two states, so that the pop uncovers one and does not empty the stack.
    stack.PushState(new PlainState());
    stack.PushState(new PlainState());
    manager->GetEvManager()->AddEvent(442, 2);
    ASSERT_EQ(Count(442), 1);
    stack.PopState();
    EXPECT_EQ(Count(442), 0);
}

TEST_F(FlashUiWiringTest, SuspendAndResumeMarkTheUiInterrupted)
{
    Application* app = Application::GetInstance();
    manager->GetEvManager()->AddEvent(442, 2);
    app->Suspend();
    // Interrupted: the queues are emptied.
    EXPECT_EQ(Count(442), 0);
    // After the resume a key is queued again, so the interruption does not outlast the pause.
    app->Resume();
    app->DeviceBtnPressed_Back();
    EXPECT_EQ(Count(442), 1);
}

} // namespace
