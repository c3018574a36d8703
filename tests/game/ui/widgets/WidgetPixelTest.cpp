// A button driven by touches through the Flash manager's touch router, drawn by the Flash render
// handler on an OpenGL ES 2 device (Mesa's software renderer, 64 × 64 pixels).

#include "engine/video/IVideoDriver.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashButton.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using testsupport::MenuFrame;
using testsupport::MenuMovieBuilder;

// The getDevice lambda captures nothing and so cannot reach the fixture's m_device; it reads this
// copy, which SetUp fills before installing the services and TearDown clears after replacing them.
vitrel::IDevice* g_device = nullptr;

// Builds on the GL device of the base fixture: services and file system come first, then the
// manager's Init. TearDown releases the manager while the device still exists and leaves the base
// fixture's own cleanup for last.
class WidgetPixelTest : public vitrel::test::GLEffectFixture
{
protected:
    // Used for the movie, the reported screen and the viewport alike, so one movie unit is one
    // pixel and a touch position is also a pixel position.
    static const int Size = 64;

    void SetUp() override
    {
        GLEffectFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the device is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeFlashEffects(m_root));
        g_device = m_device;
        SUiShellServices services;
        services.getDevice = [] { return g_device; };
        services.getScreenWidth = [] { return Size; };
        services.getScreenHeight = [] { return Size; };
        UI_InstallShellServices(services);
        SwfSetFileSystem(m_device->getFileSystem().get());
        m_events = new GlobalEventManager();
        FlashManager::GetInstance()->Init();
        // Set last, because the test framework calls TearDown even when SetUp returned early; only
        // a complete setup is undone there.
        m_started = true;
    }

    void TearDown() override
    {
        if (m_started)
        {
            FlashManager::GetInstance()->SetInternalState(2);
            FlashManager::GetInstance()->Release();
            delete m_events;
            SwfSetFileSystem(nullptr);
            UI_InstallShellServices(SUiShellServices());
            g_device = nullptr;
        }
        GLEffectFixture::TearDown();
    }

    /// A 64 × 64 movie with the button "btn_ok" (40 × 40 at (12, 12)) whose "released" animation
    /// lasts three frames, loaded as the in-game movie.
    void LoadButton()
    {
        MenuMovieBuilder movie(Size, Size);
        const std::uint16_t button = testsupport::defineWidgetClip(movie, 40, 40, false, 3);
        MenuFrame frame;
        // The button covers 12 to 51 on both axes, so its centre is 12 + 40 / 2 = 32, the point
        // that Touch presses and Draw samples.
        frame.places = {testsupport::placeAt(button, 1, "btn_ok", 12, 12)};
        frame.stop = true;
        movie.rootFrame(frame);
        const std::vector<std::uint8_t> bytes = movie.bytes();
        std::FILE* f = std::fopen((m_root + "/HUD_android.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        FlashManager::GetInstance()->SetInternalState(1);
        ASSERT_NE(FlashManager::GetInstance()->GetMenuFX()->GetRoot(), nullptr);
        FlashManager::GetInstance()->GetMenuFX()->Update(0, false);
    }

    /// Draws the movie and answers the colour at the button's centre.
    vitrel::video::SColor Draw()
    {
        MyMenuFX* fx = FlashManager::GetInstance()->GetMenuFX();
        driver()->beginScene();
        // Opaque black background: a button that was not drawn reads as (0, 0, 0), not as what the
        // previous Draw left behind.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fx->SetViewport(0, 0, Size, Size);
        fx->Render();
        driver()->endScene();
        // Counting rows from the other edge would give 63 - 32 = 31, which is still inside the
        // button, so the sample does not depend on the row order.
        return pixel(32, 32);
    }

    /// A finger at (32, 32) goes down or up; the router takes it at its next update.
    void Touch(bool down)
    {
        const EvTouchScreenPress touch(32, 32, 1, down);
        FlashManager::GetInstance()->onEvent(&touch, m_events);
        FlashManager::GetInstance()->GetEvManager()->Update();
    }

    static void ExpectColour(const vitrel::video::SColor& c, int r, int g, int b, const char* what)
    {
        // The tolerance of 3 absorbs rounding in the renderer: an expected 200 accepts 197 to 203.
        // The text in `what` tells which step of the test failed.
        EXPECT_NEAR(static_cast<int>(c.getRed()), r, 3) << what;
        EXPECT_NEAR(static_cast<int>(c.getGreen()), g, 3) << what;
        EXPECT_NEAR(static_cast<int>(c.getBlue()), b, 3) << what;
    }

    GlobalEventManager* m_events = nullptr;
    bool m_started = false;
};

TEST_F(WidgetPixelTest, ATouchShowsPressedAndTheReleaseEndsOnActivated)
{
    LoadButton();
    FlashButton button("btn_ok", 1, nullptr, -1, false, false);
    FlashEventManager* router = FlashManager::GetInstance()->GetEvManager();
    router->Add(&button);
    const testsupport::ButtonColors colours;

    ExpectColour(Draw(), colours.activated.r, colours.activated.g, colours.activated.b, "activated at first");

    Touch(true);
    // State and picture are checked separately: the state comes from the button object, the colour
    // from what the movie draws, so either one can be wrong alone.
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_PRESSED);
    ExpectColour(Draw(), colours.pressed.r, colours.pressed.g, colours.pressed.b, "pressed under the finger");

    Touch(false);
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_RELEASE_ANIM);
    ExpectColour(Draw(), colours.released.r, colours.released.g, colours.released.b, "the release animation");

    // The animation's second frame: still releasing; after its last frame the router's update
    // returns the button to normal.
    FlashManager::GetInstance()->GetMenuFX()->Update(34, false);
    router->Update();
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_RELEASE_ANIM);
    ExpectColour(Draw(), colours.released.r, colours.released.g, colours.released.b, "still releasing");
    // The movie is advanced before the router, since it is the router's update that turns a
    // finished animation into the normal state. Updating in the other order would leave the button
    // releasing for one more round.
    FlashManager::GetInstance()->GetMenuFX()->Update(34, false);
    router->Update();
    EXPECT_EQ(button.GetState(), FlashEventableObject::STATE_NORMAL);
    ExpectColour(Draw(), colours.activated.r, colours.activated.g, colours.activated.b, "activated again");
    // The button is a local registered by address and dies at the end of this body, before
    // TearDown releases the manager, so the router has to forget it here. The checks above are
    // EXPECTs, so a failed one still reaches this line.
    router->RemoveAllObjects();
}

} // namespace
