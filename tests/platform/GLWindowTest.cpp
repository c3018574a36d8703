/*
 * Opens a GL window, clears it to known colours and reads a pixel back after each clear, then
 * closes it twice.
 */
#include "platform/GLWindow.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

namespace
{

struct ClearCase
{
    float r, g, b, a;
    unsigned char expected[4];
};

// Rendering works with no display: clear to a colour and read the pixel back.
TEST(GLWindow, ClearsAndReadsBackHeadless)
{
    platform::GLWindow window;
    ASSERT_TRUE(window.create(1024, 600)) << window.lastError();
    EXPECT_EQ(1024, window.width());
    EXPECT_EQ(600, window.height());

    const ClearCase cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f, {255, 0, 0, 255}},
        {0.0f, 0.5f, 1.0f, 1.0f, {0, 128, 255, 255}},
        {0.0f, 0.0f, 0.0f, 1.0f, {0, 0, 0, 255}},
    };
    for (const ClearCase& c : cases)
    {
        glViewport(0, 0, 1024, 600);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
        // These starting bytes match none of the expected colours, so a read that writes nothing
        // fails.
        unsigned char pixel[4] = {1, 2, 3, 4};
        glReadPixels(512, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(GL_NO_ERROR, glGetError());
        // 0.5 × 255 is 127.5, which may become 127 or 128; the tolerance of 1 accepts both.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.expected[i], pixel[i], 1) << "channel " << i;
    }
    window.swapBuffers();
    window.destroy();
    EXPECT_FALSE(window.isOpen());
    window.destroy(); // a second destroy is harmless
}

} // namespace
