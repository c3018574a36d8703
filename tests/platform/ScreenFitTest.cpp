#include "platform/GLWindow.h"
#include "platform/PlatformEvents.h"
#include "platform/ScreenFit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{

using platform::ScreenFit;

TEST(ScreenFit, TheScreenFillsTheLimitingSideAndIsCentredBetweenBars)
{
    struct Case
    {
        int windowWidth, windowHeight;
        int x, y, width, height;
    };
    // Worked by hand for the 1024 x 600 screen: 512 x 400 halves it (300 rows, 50-row bars);
    // 800 x 300 halves it by height (512 columns, 144-column bars); 800 x 480 scales by 800/1024,
    // 468.75 rows rounded to 469, the 11 rows left split 5 above and 6 below; 2048 x 1200 doubles it.
    const Case cases[] = {{1024, 600, 0, 0, 1024, 600},   {512, 400, 0, 50, 512, 300},
                          {800, 300, 144, 0, 512, 300},   {800, 480, 0, 5, 800, 469},
                          {2048, 1200, 0, 0, 2048, 1200}, {1, 1000, 0, 499, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight);
        const ScreenFit fit = platform::fitScreen(1024, 600, c.windowWidth, c.windowHeight);
        EXPECT_EQ(fit.x, c.x);
        EXPECT_EQ(fit.y, c.y);
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
        EXPECT_EQ(fit.isIdentity(), c.windowWidth == 1024 && c.windowHeight == 600);
    }
    // A window with no pixels (minimised) leaves the screen as it is.
    EXPECT_TRUE(platform::fitScreen(1024, 600, 0, 0).isIdentity());
}

TEST(ScreenFit, WindowPixelsMapToTheScreenPixelUnderTheirCentreAndBarsAreOutside)
{
    struct Case
    {
        int windowWidth, windowHeight, windowX, windowY;
        bool onPicture;
        int screenX, screenY;
    };
    // 512 x 400: window pixel (256, 200) has its centre at screen (513, 301) and (0, 50) at (1, 1), a
    // centre on a pixel boundary taking the pixel after it; 800 x 480: the last
    // picture pixel (799, 473) is screen (1599 * 1024 / 1600, 937 * 600 / 938) = (1023, 599).
    const Case cases[] = {{512, 400, 0, 50, true, 1, 1},          {512, 400, 511, 349, true, 1023, 599},
                          {512, 400, 256, 200, true, 513, 301},   {512, 400, 256, 49, false, 513, 0},
                          {512, 400, 256, 350, false, 513, 599},  {800, 300, 143, 150, false, 0, 301},
                          {800, 300, 656, 150, false, 1023, 301}, {800, 300, 144, 0, true, 1, 1},
                          {800, 480, 799, 473, true, 1023, 599},  {800, 480, 0, 4, false, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight << " at (" << c.windowX
                                        << ", " << c.windowY << ")");
        const ScreenFit fit = platform::fitScreen(1024, 600, c.windowWidth, c.windowHeight);
        int x = -1, y = -1;
        EXPECT_EQ(platform::windowToScreen(fit, c.windowX, c.windowY, x, y), c.onPicture);
        EXPECT_EQ(x, c.screenX);
        EXPECT_EQ(y, c.screenY);
    }
}

/// The game's window with the platform's event queue, as the shell opens them.
class ScreenFitPump : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.create(1024, 600)) << m_window.lastError();
        ASSERT_TRUE(platform::initEvents(1024, 600));
        drain();
    }
    void TearDown() override
    {
        platform::shutdownEvents();
        m_window.destroy();
    }

    /// The platform events queued now.
    static std::vector<platform::SPlatformEvent> drain()
    {
        std::vector<platform::SPlatformEvent> events;
        platform::SPlatformEvent event;
        while (platform::getEvent(event))
            events.push_back(event);
        return events;
    }
    /// The touch reports among `events`, as (type, x, y).
    static std::vector<std::vector<int>> touches(const std::vector<platform::SPlatformEvent>& events)
    {
        std::vector<std::vector<int>> found;
        for (const platform::SPlatformEvent& e : events)
            if (e.domain == platform::EED_SCREEN && e.screenType != platform::SCREEN_EVENT_KEYBOARD)
                found.push_back({e.screenType, e.x, e.y});
        return found;
    }
    static void mouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        }
        else
        {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }

    platform::GLWindow m_window;
};

TEST_F(ScreenFitPump, AResizedWindowMapsTouchesThroughItsBarsAndDropsThoseThatStartOnThem)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 512, 400);
    drain();
    const ScreenFit fit = platform::currentScreenFit();
    EXPECT_EQ(std::vector<int>({fit.x, fit.y, fit.width, fit.height}), std::vector<int>({0, 50, 512, 300}));

    const int press = platform::SCREEN_EVENT_MTOUCH_TOUCH;
    const int move = platform::SCREEN_EVENT_MTOUCH_MOVE;
    const int release = platform::SCREEN_EVENT_MTOUCH_RELEASE;
    // A click on the picture lands on the screen pixel under it.
    mouse(SDL_MOUSEBUTTONDOWN, 350, 165);
    mouse(SDL_MOUSEBUTTONUP, 350, 165);
    EXPECT_EQ(touches(drain()), (std::vector<std::vector<int>>{{press, 701, 231}, {release, 701, 231}}));
    // A press on the top bar is no touch, nor are its moves and release, even onto the picture.
    mouse(SDL_MOUSEBUTTONDOWN, 350, 20);
    mouse(SDL_MOUSEMOTION, 350, 100);
    mouse(SDL_MOUSEBUTTONUP, 350, 100);
    EXPECT_TRUE(touches(drain()).empty());
    // A press on the picture dragged onto the bottom bar stays on the picture's bottom edge.
    mouse(SDL_MOUSEBUTTONDOWN, 100, 300);
    mouse(SDL_MOUSEMOTION, 100, 395);
    mouse(SDL_MOUSEBUTTONUP, 100, 395);
    EXPECT_EQ(touches(drain()),
              (std::vector<std::vector<int>>{{press, 201, 501}, {move, 201, 599}, {release, 201, 599}}));
    // A finger's normalised position is a window position: (0.5, 0.5) is window pixel (256, 200).
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    EXPECT_EQ(touches(drain()), (std::vector<std::vector<int>>{{press, 513, 301}, {release, 513, 301}}));

    // Back at the screen's own size, window pixels are screen pixels again.
    SDL_SetWindowSize(window, 1024, 600);
    drain();
    EXPECT_TRUE(platform::currentScreenFit().isIdentity());
    mouse(SDL_MOUSEBUTTONDOWN, 350, 20);
    mouse(SDL_MOUSEBUTTONUP, 350, 20);
    EXPECT_EQ(touches(drain()), (std::vector<std::vector<int>>{{press, 350, 20}, {release, 350, 20}}));
}

} // namespace
