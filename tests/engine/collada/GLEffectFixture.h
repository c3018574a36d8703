#pragma once

#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/COpenGLES2Driver.h"
#include "engine/video/SColor.h"
#include "platform/GLWindow.h"
#include "tests/engine/io/DiskFixture.h"
#include "tests/engine/video/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vitrel
{
namespace test
{

/// An OpenGL ES 2 device on Mesa's software renderer (one headless window for the process),
/// standing in a fresh temporary folder with an empty "glsl.config" and a resource-file cache.
class GLEffectFixture : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        WriteFile("glsl.config", "");
        m_saved = getDeviceHooks();
        setenv("LP_NUM_THREADS", "0", 1);
        static platform::GLWindow* window = nullptr;
        if (!window)
        {
            window = new platform::GLWindow();
            if (!window->create(64, 64))
                GTEST_SKIP() << "no OpenGL ES context";
        }
        video::installDeviceHooks();
        collada::installDeviceHooks();
        m_device = createDevice(video::EDT_OGLES2, {64, 64});
        if (!m_device || !m_device->getVideoDriver())
            GTEST_SKIP() << "the device cannot create the OpenGL ES 2 driver";
        ASSERT_TRUE(m_device->getFileSystem()->changeWorkingDirectoryTo(m_root.c_str()));
        m_manager = new collada::CResFileManager(m_device);
    }

    void TearDown() override
    {
        if (m_manager)
            m_manager->drop();
        if (m_device)
            m_device->drop();
        getDeviceHooks() = m_saved;
        DiskFixture::TearDown();
    }

    video::IVideoDriver* driver() const { return m_device->getVideoDriver(); }
    video::CMaterialRendererManager& renderers() const { return *driver()->getMaterialRendererManager(); }

    /// The colour at pixel (x, y) of the 64 x 64 target.
    static video::SColor pixel(int x = 32, int y = 32)
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return video::SColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    static void expectNear(video::SColor actual, unsigned r, unsigned g, unsigned b, double tolerance = 2.0)
    {
        EXPECT_NEAR(actual.getRed(), r, tolerance);
        EXPECT_NEAR(actual.getGreen(), g, tolerance);
        EXPECT_NEAR(actual.getBlue(), b, tolerance);
    }

    IDevice* m_device = nullptr;
    collada::CResFileManager* m_manager = nullptr;
    SDeviceHooks m_saved;
};

} // namespace test
} // namespace vitrel
