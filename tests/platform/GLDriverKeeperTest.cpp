#include "platform/GLDriverKeeper.h"
#include "platform/GLWindow.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

TEST(GLDriverKeeper, TellsDriverModulesFromOtherLibraries)
{
    struct Case
    {
        const char* path;
        bool driver;
    };
    const Case cases[] = {
        {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", true},
        {"/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so", true},
        {"iris_dri.so", true},
        {"/usr/lib/x86_64-linux-gnu/libgallium-24.2.8-1.so", true},
        {"/usr/lib/x86_64-linux-gnu/dri/libgallium_dri.so", true},
        {"/usr/lib/x86_64-linux-gnu/libEGL_mesa.so.0", false},
        {"/usr/lib/x86_64-linux-gnu/libGLESv2.so.2", false},
        {"/usr/lib/x86_64-linux-gnu/libglapi.so.0", false},
        {"/usr/lib/x86_64-linux-gnu/libdrm.so.2", false},
        {"/usr/lib/x86_64-linux-gnu/libxcb-dri3.so.0", false},
        // The suffix alone, a driver's name in a folder's name, a gallium name that is no library.
        {"/usr/lib/dri/_dri.so", false},
        {"/opt/swrast_dri.so/libz.so.1", false},
        {"/usr/share/libgallium.txt", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.driver, platform::isGLDriverModule(c.path)) << c.path;
}

// The driver loaded for the first window stays loaded once every window and the video subsystem
// are gone, so its static data is still there for the leak checker at exit.
TEST(GLDriverKeeper, TheDriverOutlivesTheLastWindow)
{
    std::vector<std::string> loaded;
    {
        platform::GLWindow window;
        ASSERT_TRUE(window.create(64, 48)) << window.lastError();
        loaded = platform::loadedGLDriverModules();
        ASSERT_FALSE(loaded.empty()) << "the tests draw with Mesa, whose driver is a loaded module";
    }
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO));
    const std::vector<std::string> after = platform::loadedGLDriverModules();
    for (const std::string& module : loaded)
        EXPECT_NE(after.end(), std::find(after.begin(), after.end(), module)) << module << " was unloaded";

    // Keeping them again finds the same modules and changes nothing.
    EXPECT_EQ(static_cast<int>(loaded.size()), platform::keepGLDriverLoaded());
    EXPECT_EQ(after, platform::loadedGLDriverModules());
}

} // namespace
