/*
 * Draws through the handler and checks the pixels that reach the target: colour transforms, bitmap
 * snapping, masks, blend modes, lines and outlines. Most tests open a frame with beginFrame();
 * those that need another depth buffer or a frame without area call begin_display() themselves.
 * Pixels are read after the frame has ended, because shapes wait in a batch until then. A mask
 * goes through a fixed order: begin_submit_mask(), its shapes, end_submit_mask(), the masked
 * content, and one disable_mask() for each mask entered.
 */
#include "flashrt/cxform.h"
#include "flashrt/image.h"
#include "flashrt/matrix.h"
#include "flashrt/rect.h"
#include "flashrt/smart_ptr.h"
#include "tests/game/ui/flash/FlashRenderFixture.h"

namespace
{

using flashrt::rgba;
using flashtest::FlashLog;
using flashtest::FlashRenderFixture;

/// A bitmap of `w` × `h` opaque pixels of one colour, made through the handler.
flashrt::bitmap_info* solidBitmap(flashrt::render_handler& handler, int w, int h, rgba c)
{
    flashrt::image_rgba image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.set_pixel(x, y, c.m_r, c.m_g, c.m_b, c.m_a);
    // Returned as a raw pointer; the callers take it straight into a smart_ptr, which then keeps
    // it alive.
    flashrt::bitmap_info* bi = handler.create_bitmap_info_rgba(&image);
    return bi;
}

class RenderHandlerPixelTest : public FlashRenderFixture
{
protected:
    /// Draws a red square over the whole target at window depth 0.75 with a less-than depth test,
    /// straight through GL: it shows only where the depth buffer holds something farther away.
    void drawDepthProbe()
    {
        // With w = 1 and the usual depth range, z = 0.5 becomes window depth (0.5 + 1) / 2 = 0.75.
        const char* vertexSource = "attribute vec2 p;\nvoid main() { gl_Position = vec4(p, 0.5, 1.0); }\n";
        const char* fragmentSource =
            "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
        const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
        glShaderSource(vs, 1, &vertexSource, nullptr);
        glCompileShader(vs);
        const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(fs, 1, &fragmentSource, nullptr);
        glCompileShader(fs);
        const GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Has to come before linking, since a binding takes effect at the next link. It fixes `p`
        // at 0, the one attribute left enabled below.
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE) << "the depth probe's program";
        glUseProgram(program);
        // With no buffer bound, the pointer given to glVertexAttribPointer is read as an address
        // in memory, which `quad` needs.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GLint attributes = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
        // Arrays the driver left enabled would be read by this draw too, though the probe has no
        // use for them.
        for (GLint i = 1; i < attributes; ++i)
            glDisableVertexAttribArray(static_cast<GLuint>(i));
        // The corners of clip space in strip order, so the square covers the whole viewport.
        const float quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glViewport(0, 0, Size, Size);
        // Blending, culling, scissoring or a colour mask left over from the handler could each
        // hide the probe for a reason that has nothing to do with depth.
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The probe tests depth without writing it, so it leaves the depth buffer as it found it.
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
        glDisable(GL_DEPTH_TEST);
        glUseProgram(0);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        // The probe changed GL state behind the driver's back.
        driver()->restoreShadowState();
    }
};

TEST_F(RenderHandlerPixelTest, SolidFillsTakeTheWholeColourTransformAndBitmapFillsOnlyItsMultipliers)
{
    flashrt::smart_ptr<flashrt::bitmap_info> white = solidBitmap(*handler, 2, 2, rgba(255, 255, 255, 255));
    // Row 0 is red; column 0 holds the multiplier and column 1 the amount added.
    flashrt::cxform cx;
    cx.m_[0][0] = 0.5f;
    cx.m_[0][1] = 100.0f;
    beginFrame();
    // Set before the fill styles, because a style stores its colour already transformed, as the
    // checks of get_fill_style() show.
    handler->set_cxform(cx);
    fillRect(0, 0, 32, 64, rgba(100, 0, 0, 255));
    // 100 · 0.5 + 100 = 150 red for the solid fill.
    EXPECT_EQ(handler->get_fill_style(0).m_color, rgba(150, 0, 0, 255));
    flashrt::matrix toBitmap;
    // Takes shape coordinates in twips to bitmap pixels. Most of the right half falls outside the
    // 2 × 2 bitmap, where clamping repeats its white edge.
    toBitmap.m_[0][0] = toBitmap.m_[1][1] = 1.0f / 20.0f;
    handler->fill_style_bitmap(0, white.get_ptr(), toBitmap, flashrt::render_handler::WRAP_CLAMP);
    // 255 · 0.5 = 127.5, truncated; no added red.
    EXPECT_EQ(handler->get_fill_style(0).m_color, rgba(127, 255, 255, 255));
    const std::vector<float> right = rectStrip(32, 0, 64, 64);
    handler->draw_mesh_strip(right.data(), 4);
    endFrame();
    expectPixel(10, 30, 150, 0, 0, "solid fill");
    expectPixel(50, 30, 127, 255, 255, "white bitmap fill");
}

TEST_F(RenderHandlerPixelTest, BitmapCornersSnapToWholePixels)
{
    flashrt::smart_ptr<flashrt::bitmap_info> white = solidBitmap(*handler, 1, 1, rgba(255, 255, 255, 255));
    beginFrame();
    // (10.4, 29.9) px snaps to (10, 30) px.
    handler->draw_bitmap(flashrt::matrix(), white.get_ptr(), flashrt::rect(208, 408, 598, 798),
                         flashrt::rect(0, 1, 0, 1), rgba(255, 255, 255, 255));
    // Nothing else has been drawn, so vertex 0 is the bitmap's first corner: (208 + 10) div 20 =
    // 10 and (598 + 10) div 20 = 30, which are 200 and 600 twips.
    const flashrt::Vertex& first = handler->get_renderer().getVertices()[0];
    EXPECT_EQ(first.x, 200.0f);
    EXPECT_EQ(first.y, 600.0f);
    // 9.4 px snaps down to 9: the pixel whose centre is 9.5 is covered only after snapping.
    handler->draw_bitmap(flashrt::matrix(), white.get_ptr(), flashrt::rect(188, 388, 188, 388),
                         flashrt::rect(0, 1, 0, 1), rgba(255, 255, 255, 255));
    endFrame();
    expectPixel(10, 30, 255, 255, 255, "inside the first bitmap");
    expectPixel(9, 9, 255, 255, 255, "the snapped corner pixel");
    // The far corner snaps as well: 388 + 10 = 398, div 20 = 19, so the second bitmap covers
    // pixels 9 to 18 and leaves 19 black.
    expectPixel(19, 19, 0, 0, 0, "past the snapped far corner");
}

TEST_F(RenderHandlerPixelTest, SnappingAddsHalfAPixelAndTruncatesTowardZero)
{
    flashrt::smart_ptr<flashrt::bitmap_info> white = solidBitmap(*handler, 1, 1, rgba(255, 255, 255, 255));
    struct SCase
    {
        float twips;
        float snapped;
    };
    // 20 x ((trunc(x) + 10) div 20), both truncating toward zero: worked by hand.
    const SCase cases[] = {{208, 200},   {598, 600}, {200, 200}, {-200, -180}, {-208, -180},
                           {-598, -580}, {-10, 0},   {-9, 0},    {10, 20},     {9, 0},
                           {-20, 0},     {-15, 0},   {-30, -20}};
    beginFrame();
    for (const SCase& c : cases)
    {
        // The near corner alone varies, with the same value for x and y; the far one stays at
        // 1000.
        handler->draw_bitmap(flashrt::matrix(), white.get_ptr(), flashrt::rect(c.twips, 1000, c.twips, 1000),
                             flashrt::rect(0, 1, 0, 1), rgba(255, 255, 255, 255));
        const flashrt::BufferedRenderer& batcher = handler->get_renderer();
        // A bitmap's four corners go to the end of the batch, so four back from the end is the
        // first corner of the one just drawn, however many came before.
        const flashrt::Vertex& first = batcher.getVertices()[batcher.getCurrentBatch().m_first_vertex +
                                                             batcher.getCurrentBatch().m_vertex_count - 4];
        EXPECT_EQ(first.x, c.snapped) << c.twips;
        EXPECT_EQ(first.y, c.snapped) << c.twips;
    }
    endFrame();
}

TEST_F(RenderHandlerPixelTest, AMaskShowsContentOnlyInsideItsShapes)
{
    beginFrame();
    // Until end_submit_mask(), fills shape the mask and leave no colour: the white of this square
    // appears nowhere in the result.
    handler->begin_submit_mask();
    fillRect(10, 10, 30, 30, rgba(255, 255, 255, 255));
    handler->end_submit_mask();
    // Submission uses a blend mode of its own, and ending it has to bring normal blending back.
    EXPECT_EQ(handler->get_renderer().getBlendMode(), 0);
    fillRect(0, 0, 64, 64, rgba(255, 0, 0, 255));
    handler->disable_mask();
    // Lies mostly outside the old mask, so it would be cut away if the mask were still in force.
    fillRect(0, 40, 64, 64, rgba(0, 255, 0, 255));
    endFrame();
    expectPixel(20, 20, 255, 0, 0, "inside the mask");
    expectPixel(5, 20, 0, 0, 0, "outside the mask");
    expectPixel(35, 35, 0, 0, 0, "outside the mask");
    expectPixel(50, 50, 0, 255, 0, "after the mask is gone");
}

TEST_F(RenderHandlerPixelTest, MasksStartFromAClearedDepthBufferWhateverTheFrameFound)
{
    // The depth buffer holds the nearest depth before the frame: a mask drawn over it without
    // the frame's clear would write nothing. A mask in a render target first must not take the
    // clear, and a frame without masks before it must not use it up.
    flashrt::smart_ptr<flashrt::bitmap_info> target = handler->create_bitmap_info_target(16, 16);
    enum class Before
    {
        Nothing,
        RenderTarget,
        FrameWithoutMasks
    };
    for (const Before before : {Before::Nothing, Before::RenderTarget, Before::FrameWithoutMasks})
    {
        SCOPED_TRACE(before == Before::RenderTarget        ? "after a render target"
                     : before == Before::FrameWithoutMasks ? "after a frame without masks"
                                                           : "mask first");
        // Done by hand instead of with beginFrame(), because the depth buffer has to be filled
        // between the clear and begin_display().
        driver()->beginScene();
        clear(0, 0, 0);
        // glClear obeys the depth mask, so without this the clear to 0 could do nothing and the
        // test would pass for the wrong reason.
        glDepthMask(GL_TRUE);
        glClearDepthf(0.0f);
        glClear(GL_DEPTH_BUFFER_BIT);
        // The clear value is GL state that outlasts the call; 1.0, the farthest depth, is put back
        // for the clears that follow.
        glClearDepthf(1.0f);
        handler->set_blend_mode(flashrt::blend_mode::BLEND_NORMAL);
        if (before == Before::FrameWithoutMasks)
        {
            // A whole frame of plain fills first: it reads no depth and leaves the nearest one.
            handler->begin_display(rgba(), 0, 0, Size, Size, 0.0f, Size * 20.0f, 0.0f, Size * 20.0f);
            fillRect(40, 0, 64, 8, rgba(0, 0, 255, 255));
            handler->end_display();
        }
        // In the third case this is the second begin_display() in the same scene, and its masks
        // need a cleared depth buffer just the same.
        handler->begin_display(rgba(), 0, 0, Size, Size, 0.0f, Size * 20.0f, 0.0f, Size * 20.0f);
        if (before == Before::RenderTarget)
        {
            // A mask drawn into the target first.
            handler->set_target(target.get_ptr());
            handler->begin_submit_mask();
            fillRect(0, 0, 8, 8, rgba(255, 255, 255, 255));
            handler->end_submit_mask();
            handler->disable_mask();
            // Back to the frame's own target, whose depth buffer still holds the nearest depth
            // unless the handler clears it for the mask below.
            handler->set_target(nullptr);
        }
        handler->begin_submit_mask();
        fillRect(10, 10, 30, 30, rgba(255, 255, 255, 255));
        handler->end_submit_mask();
        fillRect(0, 0, 64, 64, rgba(255, 0, 0, 255));
        handler->disable_mask();
        endFrame();
        // Without the clear the mask's shape would fail against depth 0 and the red fill would be
        // missing here.
        expectPixel(20, 20, 255, 0, 0, "inside the mask");
        expectPixel(40, 40, 0, 0, 0, "outside the mask");
    }
}

TEST_F(RenderHandlerPixelTest, ADisplayCallbackFindsTheFrameDepthBufferCleared)
{
    // The depth buffer holds the nearest depth before the frame; a display callback that draws
    // with a depth test, with or without a fill before it, sees the farthest depth everywhere.
    for (const bool fill : {false, true})
    {
        SCOPED_TRACE(fill ? "after a solid fill" : "first thing in the frame");
        driver()->beginScene();
        clear(0, 0, 0);
        glDepthMask(GL_TRUE);
        glClearDepthf(0.0f);
        // Leaves depth 0 everywhere, against which the probe's 0.75 cannot pass a less-than test.
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepthf(1.0f);
        handler->set_blend_mode(flashrt::blend_mode::BLEND_NORMAL);
        handler->begin_display(rgba(), 0, 0, Size, Size, 0.0f, Size * 20.0f, 0.0f, Size * 20.0f);
        if (fill)
            fillRect(0, 0, 8, 8, rgba(0, 255, 0, 255));
        // The callback's own drawing goes between this call and end_display_callback(), with the
        // handler's frame still open around it.
        handler->begin_display_callback();
        drawDepthProbe();
        handler->end_display_callback();
        endFrame();
        // Red means the probe passed, so the depth here was farther than 0.75. The point lies
        // outside the small green fill, which therefore has no part in the result.
        expectPixel(32, 32, 255, 0, 0, "the callback's probe");
    }
}

TEST_F(RenderHandlerPixelTest, NestedMasksShowOnlyTheirIntersection)
{
    struct SCase
    {
        const char* what;
        // Left, top, right and bottom in pixels, as fillRect() takes them.
        float inner[4];
        bool overlaps;
    };
    // The outer mask spans 10 to 40. The first inner one shares 25 to 40 with it, which holds the
    // point (32, 32); the second starts at 45 and shares nothing.
    const SCase cases[] = {{"overlapping", {25, 25, 55, 55}, true}, {"disjoint", {45, 45, 60, 60}, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        beginFrame();
        handler->begin_submit_mask();
        fillRect(10, 10, 40, 40, rgba(255, 255, 255, 255));
        handler->end_submit_mask();
        handler->begin_submit_mask();
        fillRect(c.inner[0], c.inner[1], c.inner[2], c.inner[3], rgba(255, 255, 255, 255));
        // Level 2 is the nested mask. A shape that misses the outer mask altogether is not kept in
        // its list, so the list is empty in the disjoint case. It is read before the submission
        // ends.
        EXPECT_EQ(handler->get_clip_list(2).empty(), !c.overlaps);
        handler->end_submit_mask();
        fillRect(0, 0, 64, 64, rgba(0, 0, 255, 255));
        // One call for each level, the inner mask first.
        handler->disable_mask();
        handler->disable_mask();
        endFrame();
        expectPixel(32, 32, 0, 0, c.overlaps ? 255 : 0, "inside both masks");
        expectPixel(15, 15, 0, 0, 0, "inside the outer mask only");
        // (50, 50) lies in both cases' inner masks but outside the outer one.
        expectPixel(50, 50, 0, 0, 0, "inside the inner mask only");
    }
}

TEST_F(RenderHandlerPixelTest, LeavingAnInnerMaskDrawsThroughTheOuterOneAgain)
{
    beginFrame();
    handler->begin_submit_mask();
    fillRect(10, 10, 40, 40, rgba(255, 255, 255, 255));
    handler->end_submit_mask();
    handler->begin_submit_mask();
    fillRect(25, 25, 55, 55, rgba(255, 255, 255, 255));
    handler->end_submit_mask();
    // Leaves the nested mask alone: its list is emptied, and the outer mask, 10 to 40, applies
    // again.
    handler->disable_mask();
    EXPECT_TRUE(handler->get_clip_list(2).empty());
    fillRect(0, 0, 64, 64, rgba(0, 255, 0, 255));
    handler->disable_mask();
    endFrame();
    expectPixel(15, 15, 0, 255, 0, "inside the outer mask");
    // This point was inside both masks, so it has to survive the removal of the inner one.
    expectPixel(32, 32, 0, 255, 0, "where the inner mask was");
    expectPixel(50, 50, 0, 0, 0, "outside the outer mask");
}

TEST_F(RenderHandlerPixelTest, BlendModesCombineWithAKnownBackground)
{
    struct SCase
    {
        int mode;
        rgba colour;
        int expected[3];
    };
    // Over grey 128: multiply d·s, screen s + d − s·d, difference (no entry) and an id beyond
    // the table draw as normal.
    const SCase cases[] = {{3, rgba(128, 255, 0, 255), {64, 128, 0}},
                           {4, rgba(128, 0, 255, 255), {191, 128, 255}},
                           {7, rgba(10, 20, 30, 255), {10, 20, 30}},
                           {200, rgba(40, 50, 60, 255), {40, 50, 60}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        beginFrame(128, 128, 128);
        handler->set_blend_mode(static_cast<flashrt::blend_mode::id>(c.mode));
        fillRect(0, 0, 32, 64, c.colour);
        handler->set_blend_mode(flashrt::blend_mode::BLEND_NORMAL);
        endFrame();
        expectPixel(16, 32, c.expected[0], c.expected[1], c.expected[2], "blended", 3);
        // The fill ends at column 32, so the grey here shows that the blend mode touched nothing
        // beyond its shape.
        expectPixel(48, 32, 128, 128, 128, "untouched background", 3);
    }
}

TEST_F(RenderHandlerPixelTest, AlphaBitmapsDrawAsCoverageOfTheVertexColour)
{
    // 128 of 255 is about half coverage: over black, a full channel comes out as 255 · 128 / 255 =
    // 128.
    std::vector<unsigned char> alpha(4, 128);
    flashrt::smart_ptr<flashrt::bitmap_info> glyph = handler->create_bitmap_info_alpha(2, 2, alpha.data());
    beginFrame();
    handler->draw_bitmap(flashrt::matrix(), glyph.get_ptr(), flashrt::rect(0, 640, 0, 1280),
                         flashrt::rect(0, 1, 0, 1), rgba(255, 255, 255, 255));
    handler->draw_bitmap(flashrt::matrix(), glyph.get_ptr(), flashrt::rect(640, 1280, 0, 1280),
                         flashrt::rect(0, 1, 0, 1), rgba(255, 0, 0, 255));
    endFrame();
    expectPixel(16, 32, 128, 128, 128, "white at half coverage");
    expectPixel(48, 32, 128, 0, 0, "red at half coverage");
}

TEST_F(RenderHandlerPixelTest, LineWidthFollowsTheStyleAndTheMatrixScale)
{
    struct SCase
    {
        float width;
        float scale;
        int pixels;
    };
    // 10 twips at scale 1 is half a pixel and still draws one pixel wide. 100 twips at scale 2 is
    // 200 twips, ten pixels.
    const SCase cases[] = {{10, 1, 1}, {100, 2, 10}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pixels);
        beginFrame();
        flashrt::matrix m;
        m.m_[0][0] = m.m_[1][1] = c.scale;
        handler->set_matrix(m);
        handler->line_style_color(rgba(255, 255, 255, 255));
        handler->line_style_width(c.width);
        // A horizontal line through the middle of row 32.
        const float y = 32.5f * 20.0f / c.scale;
        // Coordinates are divided by the scale so that the matrix brings them back to the same
        // place: at scale 2, y is 325 twips and ends up at 650, which is 32.5 pixels. Only the
        // width is left to vary.
        const float line[] = {0.0f, y, 64.0f * 20.0f / c.scale, y};
        handler->draw_line_strip(line, 2);
        endFrame();
        // Counts the lit rows of one column, which is the thickness of a horizontal line.
        int lit = 0;
        for (int row = 0; row < Size; ++row)
            lit += at(32, row).r > 128 ? 1 : 0;
        EXPECT_EQ(lit, c.pixels);
    }
}

TEST_F(RenderHandlerPixelTest, LinesDrawInTheirOwnColourWhateverWasDrawnBefore)
{
    flashrt::smart_ptr<flashrt::bitmap_info> picture = solidBitmap(*handler, 2, 2, rgba(0, 0, 255, 255));
    // First in a fresh handler (the white bitmap not laid out yet), then after a solid fill and a
    // colour bitmap, the last texture flushed before the line.
    for (const bool bitmapFirst : {false, true})
    {
        SCOPED_TRACE(bitmapFirst ? "after a bitmap" : "first draw");
        beginFrame();
        if (bitmapFirst)
        {
            fillRect(0, 0, 8, 8, rgba(255, 0, 0, 255));
            // Covers rows 0 to 15, well away from the line in row 40.
            handler->draw_bitmap(flashrt::matrix(), picture.get_ptr(), flashrt::rect(0, 1280, 0, 320),
                                 flashrt::rect(0, 1, 0, 1), rgba(255, 255, 255, 255));
        }
        handler->line_style_color(rgba(0, 255, 0, 255));
        // 20 twips, one pixel, centred on row 40 by the y below.
        handler->line_style_width(20);
        const float y = 40.5f * 20.0f;
        const float line[] = {0.0f, y, 64.0f * 20.0f, y};
        handler->draw_line_strip(line, 2);
        endFrame();
        // Had the line been drawn with the blue bitmap's texture, green times blue would have left
        // it black.
        expectPixel(32, 40, 0, 255, 0, "the green line");
        if (bitmapFirst)
            expectPixel(8, 8, 0, 0, 255, "the bitmap");
    }
}

TEST_F(RenderHandlerPixelTest, ABlendModeLeftForANestedMaskDrawsUnmaskedLater)
{
    // Multiply is current under a mask when a nested mask starts; once both masks are gone,
    // multiply draws without any depth test, in this frame and the next.
    beginFrame(128, 128, 128);
    handler->begin_submit_mask();
    fillRect(0, 0, 32, 64, rgba(255, 255, 255, 255));
    handler->end_submit_mask();
    // Chosen while the first mask is in force, so multiply is set up to draw through a mask.
    handler->set_blend_mode(static_cast<flashrt::blend_mode::id>(3));
    fillRect(0, 0, 8, 8, rgba(128, 255, 0, 255));
    // The nested submission takes over the blend mode while multiply is still current; this is the
    // switch the test is about.
    handler->begin_submit_mask();
    fillRect(0, 0, 16, 16, rgba(255, 255, 255, 255));
    handler->end_submit_mask();
    handler->disable_mask();
    handler->disable_mask();
    // Set anew after both masks are gone: it must not bring back the depth test it had under the
    // mask.
    handler->set_blend_mode(static_cast<flashrt::blend_mode::id>(3));
    // Columns 32 to 63 lie outside both masks, so a depth test left on would drop this fill and
    // leave the grey.
    fillRect(32, 0, 64, 64, rgba(128, 255, 0, 255));
    handler->set_blend_mode(flashrt::blend_mode::BLEND_NORMAL);
    endFrame();
    expectPixel(48, 32, 64, 128, 0, "multiplied later in the frame", 3);

    // No mask is used in this frame, so a state left over from the last one has nothing to cover
    // it up.
    beginFrame(128, 128, 128);
    handler->set_blend_mode(static_cast<flashrt::blend_mode::id>(3));
    fillRect(0, 0, 32, 64, rgba(128, 255, 0, 255));
    handler->set_blend_mode(flashrt::blend_mode::BLEND_NORMAL);
    endFrame();
    expectPixel(16, 32, 64, 128, 0, "multiplied in the next frame", 3);
}

TEST_F(RenderHandlerPixelTest, WireFrameDrawsOutlinesOnly)
{
    beginFrame();
    handler->set_wire_frame(true);
    fillRect(10, 10, 50, 50, rgba(255, 255, 255, 255));
    // The fill waits in its batch until here, so wire frame is switched off only after the frame
    // has ended.
    endFrame();
    handler->set_wire_frame(false);
    expectPixel(30, 30, 0, 0, 0, "the inside of a triangle");
    int lit = 0;
    for (int x = 0; x < Size; ++x)
        lit += at(x, 10).r > 128 ? 1 : 0;
    // The edge is 40 pixels long, from 10 to 50; asking for more than 30 leaves room for how the
    // lines are rasterised.
    EXPECT_GT(lit, 30) << "the top edge";
}

TEST_F(RenderHandlerPixelTest, AFrameWithoutAreaDrawsNothing)
{
    FlashLog log;
    driver()->beginScene();
    clear(0, 0, 0);
    // Kept to compare at the end: a refused frame has to leave the driver's view transform as it
    // was.
    const vitrel::core::CMatrix4<float> view = driver()->getTransform(vitrel::video::ETS_VIEW);
    // Left and right are both 0, so the frame has no width. beginFrame() cannot do this, as it
    // passes the full size.
    handler->begin_display(rgba(), 0, 0, Size, Size, 0.0f, 0.0f, 0.0f, Size * 20.0f);
    fillRect(0, 0, 64, 64, rgba(255, 255, 255, 255));
    // The mask calls must stay in step too: in such a frame they do nothing, yet the sequence is
    // the usual one.
    handler->begin_submit_mask();
    handler->end_submit_mask();
    handler->disable_mask();
    handler->end_display();
    driver()->endScene();
    EXPECT_EQ(FlashLog::count("has no area"), 1);
    // One line for the whole frame: neither the fill nor disable_mask() adds another, though
    // disable_mask() without a mask logs in an ordinary frame.
    EXPECT_EQ(FlashLog::lines().size(), 1u);
    EXPECT_TRUE(driver()->getTransform(vitrel::video::ETS_VIEW) == view);
    expectPixel(32, 32, 0, 0, 0, "nothing drawn");
}

} // namespace
