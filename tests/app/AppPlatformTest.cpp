#include "app/AppPlatform.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

// With no OpenGL ES 2 context there is no OpenGL ES 2 driver: the start fails with its line
// instead of running a game that draws nothing.
TEST(AppPlatform, WithoutAnOpenGLES2DriverTheStartFails)
{
    if (SDL_GL_GetCurrentContext() != nullptr)
        GTEST_SKIP() << "another test of this process left a rendering context current";
    testing::internal::CaptureStdout();
    const bool started = appInit(1024, 600, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(started);
    EXPECT_NE(out.find("appInit: the OpenGL ES 2 video driver could not be created; the game cannot start\n"),
              std::string::npos)
        << out;
    if (started)
        appDeinit();
}

} // namespace
