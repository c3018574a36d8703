/*
 * Pushes mouse and finger events into SDL's queue, lets the event handler pump them to the game's
 * listener, and checks what a recorder receives. The pump only queues the touches: the touch
 * screen's update raises them as game events and the event manager's update then delivers them, so
 * the calls must run in that order.
 */
#include "TouchTestSupport.h"

#include "app/EventHandler.h"
#include "app/QVGame.h"
#include "app/TouchScreenIPhone.h"

#include <SDL2/SDL.h>

namespace
{

// `held` is the button mask of a motion event; for button events it is ignored and the left button
// is set.
void pushMouse(Uint32 type, int x, int y, Uint32 held)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION)
    {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = held;
    }
    else
    {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Finger coordinates are fractions of the screen, not pixels as for the mouse.
void pushFinger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

/// The real pump with the game's listener, over the touch fixture's screen and event manager.
class TouchPumpTest : public TouchFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EventHandler::instance()->init(1024, 600));
        EventHandler::instance()->setListener(QVGame::instance());
    }
    void TearDown() override
    {
        EventHandler::instance()->setListener(nullptr);
        EventHandler::instance()->destroy();
    }

    TouchScreenIPhone m_screen{vitrel::core::rect<short>(0, 0, 1024, 600)};
};

TEST_F(TouchPumpTest, MouseAndFingerEventsReachReceiversTheNextFrameInOrder)
{
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 200, 0);
    pushMouse(SDL_MOUSEMOTION, 110, 210, SDL_BUTTON_LMASK);
    pushMouse(SDL_MOUSEBUTTONUP, 120, 220, 0);
    pushFinger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 5, 0.25f, 0.75f);
    pushFinger(SDL_FINGERUP, 5, 0.25f, 0.75f);
    EventHandler::instance()->handleEvents();

    // Queued by the pump; the touch screen raises them during the next frame's updates and the
    // manager delivers them after it.
    EXPECT_TRUE(m_recorder.seen.empty());
    m_screen.update(33.f);
    m_events.update(33.f);

    // Mouse touches arrive with id 0, fingers with their own. Fractions scale by the 1024 x 600
    // given to `init`: (0.25, 0.75) becomes (256, 450).
    const std::vector<SeenTouch> expected = {{'P', 100, 200, 0}, {'M', 110, 210, 0}, {'R', 120, 220, 0},
                                             {'P', 512, 300, 5}, {'M', 256, 450, 5}, {'R', 256, 450, 5}};
    EXPECT_EQ(m_recorder.seen, expected);
}

} // namespace
