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
        resetContextState();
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

    /// Puts the shared context back to OpenGL ES 2's initial state. Every test's driver starts from
    /// what it takes to be a new context and keeps its own record of the state it set; the last
    /// test's driver may have left vertex arrays enabled (pointing at memory it freed), blending,
    /// depth or culling on, or another texture unit active, which the next driver would not undo
    /// before its first draw.
    static void resetContextState()
    {
        GLint units = 0;
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
        for (GLint unit = units - 1; unit >= 0; --unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        }
        GLint attributes = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
        for (GLint index = 0; index < attributes; ++index)
        {
            glDisableVertexAttribArray(index);
            glVertexAttrib4f(index, 0.0f, 0.0f, 0.0f, 1.0f);
        }
        glUseProgram(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
        glBlendColor(0.0f, 0.0f, 0.0f, 0.0f);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDepthRangef(0.0f, 1.0f);
        glClearDepthf(1.0f);
        glDisable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilMask(~0u);
        glClearStencil(0);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0.0f, 0.0f);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_SAMPLE_COVERAGE);
        glEnable(GL_DITHER);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glLineWidth(1.0f);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glViewport(0, 0, 64, 64);
        glScissor(0, 0, 64, 64);
        while (glGetError() != GL_NO_ERROR)
        {
        }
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
