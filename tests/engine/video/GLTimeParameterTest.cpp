// The time automatic parameter on the OpenGL ES 2 driver: the device timer's milliseconds, as
// seconds for a float and whole for an int, read back through the picture a program paints.
#include "GLDriverTestUtil.h"
#include "GLTestMaterials.h"

#include "engine/os/ITimer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace vitrel;
using namespace vitrel::video;

TEST(GLTimeParameter, TheDeviceTimeReachesFloatAndIntUniforms)
{
    setenv("LP_NUM_THREADS", "0", 1);
    platform::GLWindow window;
    ASSERT_TRUE(window.create(64, 64)) << window.lastError();
    const SDeviceHooks saved = getDeviceHooks();
    installDeviceHooks();
    IDevice* device = createDevice(EDT_OGLES2, {64, 64});
    ASSERT_NE(device, nullptr);
    IVideoDriver* driver = device->getVideoDriver();
    device->getTimer()->stop();
    device->getTimer()->setTime(12345);

    struct SCase
    {
        const char* name;
        const char* fragment;
    };
    // 12.345 s / 20 = 0.61725 of full red: 157.4.
    const SCase cases[] = {
        {"float seconds", "precision mediump float;\nuniform float Time;\n"
                          "void main() { gl_FragColor = vec4(Time / 20.0, 0.0, 0.0, 1.0); }\n"},
        {"int milliseconds", "precision mediump float;\nuniform int Time;\n"
                             "void main() { gl_FragColor = vec4(float(Time) / 20000.0, 0.0, 0.0, 1.0); }\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<CMaterial> material = test::makeMaterial(driver, c.fragment, false);
        test::clearTo(driver, SColor(0, 0, 0, 255));
        test::drawTriangles(driver, material, test::wholePicture());
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_NEAR(rgba[0], 157, 1);
    }
    glFinish();
    device->drop();
    getDeviceHooks() = saved;
}

} // namespace
