#pragma once

// The Flash render handler on an OpenGL ES 2 device on Mesa's software renderer (64 × 64 pixels),
// standing in a temporary folder that holds "flashrt_effects.vdae". A frame maps one pixel to 20
// twips; pixels are read back with the top row as y = 0.

#include "engine/video/IVideoDriver.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/render_handler.h"
#include "game/ui/flash/render_handler_vitrel.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flashtest
{

/// Lines the Flash runtime logs while it lives.
class FlashLog
{
public:
    FlashLog()
    {
        lines().clear();
        flashrt::register_log_callback(&FlashLog::receive);
    }
    ~FlashLog() { flashrt::register_log_callback(&flashrt::standard_logger); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> s_lines;
        return s_lines;
    }
    /// Lines that contain `text`.
    static int count(const std::string& text)
    {
        int n = 0;
        for (const std::string& line : lines())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    static void receive(bool, const char* message) { lines().push_back(message); }
};

struct Pixel
{
    int r, g, b, a;
};

class FlashRenderFixture : public vitrel::test::GLEffectFixture
{
protected:
    static const int Size = 64;

    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeFlashEffects(m_root, m_solid_techniques));
        handler =
            static_cast<flashrt::render_handler_vitrel*>(flashrt::create_render_handler_vitrel(driver()));
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(handler->get_renderer().getRawEntry(0).m_material) << "the effect file did not load";
    }

    void TearDown() override
    {
        flashrt::destruct(static_cast<flashrt::render_handler*>(handler));
        handler = nullptr;
        GLEffectFixture::TearDown();
    }

    /// Clears colour and depth, then starts a frame of the whole target (1 px = 20 twips).
    void beginFrame(unsigned char r = 0, unsigned char g = 0, unsigned char b = 0)
    {
        driver()->beginScene();
        clear(r, g, b);
        handler->set_blend_mode(flashrt::blend_mode::BLEND_NORMAL);
        handler->begin_display(flashrt::rgba(), 0, 0, Size, Size, 0.0f, Size * 20.0f, 0.0f, Size * 20.0f);
    }
    void endFrame()
    {
        handler->end_display();
        driver()->endScene();
    }

    static void clear(unsigned char r, unsigned char g, unsigned char b)
    {
        glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    /// The pixel in column x, row y (top row 0).
    static Pixel at(int x, int y)
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, Size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static void expectPixel(int x, int y, int r, int g, int b, const char* what, int tolerance = 2)
    {
        const Pixel p = at(x, y);
        EXPECT_NEAR(p.r, r, tolerance) << what << " at " << x << ", " << y;
        EXPECT_NEAR(p.g, g, tolerance) << what << " at " << x << ", " << y;
        EXPECT_NEAR(p.b, b, tolerance) << what << " at " << x << ", " << y;
    }

    /// A rectangle in pixels as a strip of four points in twips.
    static std::vector<float> rectStrip(float x0, float y0, float x1, float y1)
    {
        return {x0 * 20, y0 * 20, x1 * 20, y0 * 20, x0 * 20, y1 * 20, x1 * 20, y1 * 20};
    }

    /// Fills the rectangle (pixels) with a solid colour through fill style 0.
    void fillRect(float x0, float y0, float x1, float y1, flashrt::rgba colour)
    {
        handler->fill_style_color(0, colour);
        const std::vector<float> strip = rectStrip(x0, y0, x1, y1);
        handler->draw_mesh_strip(strip.data(), 4);
    }

    flashrt::render_handler_vitrel* handler = nullptr;
    /// Whether the effect written at set-up has the texture-free solid techniques.
    bool m_solid_techniques = true;
};

} // namespace flashtest
