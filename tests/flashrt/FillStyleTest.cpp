/*
 * Checks how fill and line styles are read from shape tags, turned into gradient bitmaps, blended,
 * and passed to the render handler. Most tests describe a SwfShape, which read_shape writes as a
 * tag, loads as a movie and hands back as the parsed shape; others fill in fill_style objects
 * directly. The fixture's recording handler stands where a renderer would be: it keeps the pixels
 * of gradient bitmaps and the most recent wrap mode, bitmap, matrix and colours. Because that
 * state carries over from one apply to the next, the order of the apply calls matters.
 */
#include "ShapeTestSupport.h"

#include "flashrt/bitmap_character.h"
#include "flashrt/shape_character_def.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using flashrt::fill_style;
using flashrt::gradient_record;
using flashrt::movie_def_impl;
using flashrt::rgba;
using flashrt::shape_character_def;
using flashrt::smart_ptr;
using render_test::recorded_bitmap;
using testsupport::SwfFillStyle;
using testsupport::SwfLineStyle;
using testsupport::SwfShape;
using testsupport::SwfWriter;

namespace
{

class FillStyleTest : public movie_test::movie_fixture
{
protected:
    // Loads a movie whose shape has id 1 and returns that shape. With create_bitmaps at 0
    // gradients are rendered to pixels; with 1 they get a small empty bitmap instead. Each call
    // replaces m_def, so a shape from an earlier call should not be used afterwards.
    shape_character_def* read_shape(int tag, const SwfShape& shape, int create_bitmaps = 0,
                                    bool with_bitmap = false)
    {
        SwfWriter w;
        if (with_bitmap)
        {
            // Written ahead of the shape, so that bitmap id 5 is already defined when the fills
            // that name it are read.
            movie_test::write_bitmap(w, 5, 2, 2);
        }
        testsupport::writeDefineShape(w, tag, 1, shape);
        m_def = load(w, false, 1, create_bitmaps);
        // The cast is unchecked and relies on id 1 being the shape written above. A null result
        // stays null, which the callers' ASSERT_NE can catch.
        return static_cast<shape_character_def*>(m_def->get_character_def(1));
    }

    static SwfFillStyle gradient(std::uint8_t type, std::vector<testsupport::SwfGradientStop> stops)
    {
        SwfFillStyle f;
        f.type = type;
        f.gradient = std::move(stops);
        return f;
    }

    /// The colour at pixel (x, y) of a gradient bitmap the recording handler made.
    static rgba pixel(const fill_style& style, int x, int y)
    {
        // Valid only for bitmaps created by the recording handler, and only once the style has
        // one: neither the type nor null is checked.
        const recorded_bitmap* bi =
            static_cast<const recorded_bitmap*>(style.m_gradient_bitmap_info.get_ptr());
        // Rows are stored one after another at four bytes a pixel: in a 256-pixel row, pixel 128
        // starts at byte 512.
        const std::size_t at = (static_cast<std::size_t>(y) * bi->m_width + x) * 4;
        return rgba(bi->m_pixels[at], bi->m_pixels[at + 1], bi->m_pixels[at + 2], bi->m_pixels[at + 3]);
    }

    // Holds the loaded movie for as long as the test uses the raw shape pointer from read_shape.
    smart_ptr<movie_def_impl> m_def;
};

// `what` names the colour under test, since a failure here reports the helper's own line and not
// the caller's.
void expect_color(const rgba& c, int r, int g, int b, int a, const std::string& what)
{
    EXPECT_EQ(c.m_r, r) << what;
    EXPECT_EQ(c.m_g, g) << what;
    EXPECT_EQ(c.m_b, b) << what;
    EXPECT_EQ(c.m_a, a) << what;
}

TEST_F(FillStyleTest, ALinearGradientRendersItsRecordsIntoA256PixelRow)
{
    SwfShape s;
    SwfFillStyle f = gradient(0x10, {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}});
    f.gradientHighBits = 0x5; // 0x52: spread and interpolation bits, not part of the count
    s.fills = {f};
    shape_character_def* shape = read_shape(32, s);
    ASSERT_NE(shape, nullptr);
    const fill_style& style = shape->m_fill_styles[0];
    EXPECT_EQ(style.m_type, 0x10);
    ASSERT_EQ(style.m_gradients.size(), 2);
    expect_color(style.m_color, 255, 0, 0, 255, "first record's colour");
    ASSERT_NE(style.m_gradient_bitmap_info, nullptr);
    EXPECT_EQ(style.m_gradient_bitmap_info->get_width(), 256);
    EXPECT_EQ(style.m_gradient_bitmap_info->get_height(), 1);
    expect_color(pixel(style, 0, 0), 255, 0, 0, 255, "pixel 0");
    expect_color(pixel(style, 255, 0), 0, 0, 255, 255, "pixel 255");
    // t = 128/255: red 255 + 0.5 − 128.0 = 127.5 → 127, blue 0.5 + 128.0 → 128.
    expect_color(pixel(style, 128, 0), 127, 0, 128, 255, "pixel 128");
    // The movie keeps the gradient bitmap with its other bitmaps.
    ASSERT_EQ(m_def->get_bitmap_info_count(), 1);
    EXPECT_EQ(m_def->get_bitmap_info(0), style.m_gradient_bitmap_info.get_ptr());

    // The SWF gradient square −16384..16384 maps onto pixels 0..256.
    flashrt::point out;
    // The scale is 256 / 32768 = 1/128 and the offset 128, so -16384 gives -128 + 128 = 0.
    style.m_gradient_matrix.transform(&out, flashrt::point(-16384, 0));
    EXPECT_FLOAT_EQ(out.m_x, 0.0f);
    style.m_gradient_matrix.transform(&out, flashrt::point(16384, 0));
    EXPECT_FLOAT_EQ(out.m_x, 256.0f);
}

TEST_F(FillStyleTest, ARadialGradientIsDarkAtItsCentreAndFullAtItsCorners)
{
    SwfShape s;
    s.fills = {gradient(0x12, {{0, {0, 0, 0, 255}}, {255, {255, 255, 255, 255}}})};
    shape_character_def* shape = read_shape(22, s);
    const fill_style& style = shape->m_fill_styles[0];
    ASSERT_EQ(style.m_gradient_bitmap_info->get_width(), 64);
    ASSERT_EQ(style.m_gradient_bitmap_info->get_height(), 64);
    // A corner has x and y of ±31.5/31.5 = ±1, a distance of about 1.41. That lies past the last
    // record's ratio, so the last colour applies unblended.
    const int corners[4][2] = {{0, 0}, {63, 0}, {0, 63}, {63, 63}};
    for (const auto& c : corners)
    {
        expect_color(pixel(style, c[0], c[1]), 255, 255, 255, 255, "corner");
    }
    // Pixel 31: x = y = −0.5/31.5, r = floor(255.5 × 0.02245) = 5, grey 5.
    expect_color(pixel(style, 31, 31), 5, 5, 5, 255, "centre");
    flashrt::point out;
    // Unlike the one-row linear bitmap, this one needs both axes: scale 64 / 32768 = 1/512, offset
    // 32, hence x = 32 + 32 = 64 and y = -32 + 32 = 0.
    style.m_gradient_matrix.transform(&out, flashrt::point(16384, -16384));
    EXPECT_FLOAT_EQ(out.m_x, 64.0f);
    EXPECT_FLOAT_EQ(out.m_y, 0.0f);
}

TEST_F(FillStyleTest, SamplingFollowsTheRecordsAndNeverReadsAMissingOne)
{
    fill_style style;
    style.m_type = 0x10;
    // No records (a malformed file): transparent black everywhere.
    expect_color(style.sample_gradient(0), 0, 0, 0, 0, "empty at 0");
    expect_color(style.sample_gradient(255), 0, 0, 0, 0, "empty at 255");

    style.m_gradients.resize(2);
    // Both records sit at ratio 100, so there is no span between them and a blend at 100 would
    // divide by zero. Sampling has to pick one record there.
    style.m_gradients[0].m_ratio = 100;
    style.m_gradients[0].m_color = rgba(255, 0, 0, 255);
    style.m_gradients[1].m_ratio = 100;
    style.m_gradients[1].m_color = rgba(0, 0, 255, 255);
    expect_color(style.sample_gradient(50), 255, 0, 0, 255, "below the first record");
    expect_color(style.sample_gradient(100), 255, 0, 0, 255, "equal ratios take the earlier record");
    expect_color(style.sample_gradient(200), 0, 0, 255, 255, "beyond the last record");
}

TEST_F(FillStyleTest, FillsReachTheHandlerWithTheirWrapModes)
{
    // The order of the pushes below fixes the indices used later: 0 to 3 are the bitmap types, 4
    // the unknown bitmap id, 5 a gradient, 6 the focal gradient and 7 a solid.
    SwfShape s;
    const std::uint8_t types[] = {0x40, 0x41, 0x42, 0x43};
    for (std::uint8_t type : types)
    {
        SwfFillStyle f;
        f.type = type;
        f.bitmapId = 5;
        // A translation tells a matrix from its inverse: 100 has to arrive as -100, while an
        // identity matrix would look the same either way.
        f.matrix.translateX = 100;
        s.fills.push_back(f);
    }
    SwfFillStyle missing;
    missing.type = 0x41;
    // Only bitmap 5 is written to the movie, so this id finds nothing.
    missing.bitmapId = 9;
    s.fills.push_back(missing);
    s.fills.push_back(gradient(0x10, {{0, {1, 2, 3, 255}}}));
    SwfFillStyle focal = gradient(0x13, {{0, {1, 1, 1, 255}}, {255, {2, 2, 2, 255}}});
    focal.focalPoint = 0x100;
    s.fills.push_back(focal);
    s.fills.push_back(shape_test::solid(9, 8, 7));
    shape_character_def* shape = read_shape(83, s, 0, true);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->m_fill_styles.size(), 8);
    flashrt::bitmap_info* bitmap = m_def->get_bitmap_character(5)->get_bitmap_info();
    render_test::recording_render_handler& h = m_handler.handler;

    struct wrap_case
    {
        int index;
        int wrap;
    };
    const wrap_case cases[] = {{0, flashrt::render_handler::WRAP_CLAMP},
                               {1, flashrt::render_handler::WRAP_CLAMP},
                               {2, flashrt::render_handler::WRAP_REPEAT},
                               {3, flashrt::render_handler::WRAP_CLAMP}};
    for (const wrap_case& c : cases)
    {
        // Clears the mode left by the previous case. Without this, case 1 would pass on the clamp
        // set by case 0 even if its own apply set nothing.
        h.current_wrap = -1;
        shape->m_fill_styles[c.index].apply(0, 1.0f);
        EXPECT_EQ(h.current_wrap, c.wrap) << c.index;
        EXPECT_EQ(h.current_fill_bitmap, bitmap) << c.index;
        EXPECT_EQ(h.current_fill_matrix.m_[0][2], -100.0f) << "bitmap matrix is the inverse";
    }
    // A bitmap id that names nothing, and the focal gradient, set no fill: the last one stays.
    shape->m_fill_styles[4].apply(0, 1.0f);
    shape->m_fill_styles[6].apply(0, 1.0f);
    EXPECT_EQ(h.current_fill_bitmap, bitmap);
    EXPECT_EQ(shape->m_fill_styles[6].m_type, 0x13);
    // The file holds two records for this fill, but none are kept on the style.
    EXPECT_EQ(shape->m_fill_styles[6].m_gradients.size(), 0);
    // Gradients clamp; the solid after the focal record was read in place.
    shape->m_fill_styles[5].apply(0, 1.0f);
    EXPECT_EQ(h.current_wrap, flashrt::render_handler::WRAP_CLAMP);
    EXPECT_EQ(h.current_fill_bitmap, shape->m_fill_styles[5].m_gradient_bitmap_info.get_ptr());
    shape->m_fill_styles[7].apply(0, 1.0f);
    // A solid fill has to clear the bitmap set by the gradient just before it.
    EXPECT_EQ(h.current_fill_bitmap, nullptr);
    expect_color(h.current_fill_color, 9, 8, 7, 255, "solid after the focal gradient");
}

TEST_F(FillStyleTest, MoviesWithoutBitmapsDrawGradientsWithTheEmptyBitmap)
{
    SwfShape s;
    s.fills = {gradient(0x10, {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}})};
    // Drops whatever the handler recorded before the load, so the comparison below covers the load
    // alone.
    m_handler.handler.calls.clear();
    shape_character_def* shape = read_shape(32, s, 1);
    // This is the complete list of calls, so it also shows that no 256-pixel gradient row was
    // created.
    EXPECT_EQ(m_handler.handler.calls, std::vector<std::string>{"create alpha 2x2"});
    ASSERT_EQ(m_def->get_bitmap_info_count(), 1);
    EXPECT_EQ(m_def->get_bitmap_info(0), shape->m_fill_styles[0].m_gradient_bitmap_info.get_ptr());
    EXPECT_EQ(shape->m_fill_styles[0].m_gradient_bitmap_info->get_width(), 2);
}

TEST_F(FillStyleTest, LineStyle2ReadsMiterAndFillBeforeTheColour)
{
    SwfShape s;
    SwfLineStyle miter;
    miter.width = 30;
    miter.join = 2;
    miter.miterLimit = 0x0300;
    miter.color = {1, 2, 3, 4};
    SwfLineStyle round;
    round.width = 40;
    round.startCap = 1;
    round.endCap = 2;
    round.noClose = true;
    round.color = {5, 6, 7, 8};
    SwfLineStyle filled;
    filled.width = 50;
    filled.hasFill = true;
    filled.fill = shape_test::solid(9, 9, 9);
    SwfLineStyle after;
    after.width = 60;
    after.color = {10, 11, 12, 13};
    // The length of a line record depends on its join and fill settings, so a field wrongly read
    // or left out would shift the colours of the records that follow.
    s.lines = {miter, round, filled, after};
    shape_character_def* shape = read_shape(83, s);
    ASSERT_EQ(shape->m_line_styles.size(), 4);
    const flashrt::line_style& l0 = shape->m_line_styles[0];
    EXPECT_EQ(l0.m_joinstyle, 2);
    EXPECT_EQ(l0.m_miter_limit_factor, 0x0300);
    expect_color(l0.m_color, 1, 2, 3, 4, "after the miter limit");
    const flashrt::line_style& l1 = shape->m_line_styles[1];
    // This style has no miter join, so no limit is read; taking one anyway would swallow the first
    // two bytes of the colour.
    EXPECT_EQ(l1.m_miter_limit_factor, 0);
    EXPECT_EQ(l1.m_start_capstyle, 1);
    EXPECT_EQ(l1.m_end_capstyle, 2);
    EXPECT_TRUE(l1.m_noclose);
    expect_color(l1.m_color, 5, 6, 7, 8, "no miter limit");
    const flashrt::line_style& l2 = shape->m_line_styles[2];
    EXPECT_TRUE(l2.m_has_fill);
    expect_color(l2.m_fill.m_color, 9, 9, 9, 255, "the line's fill");
    EXPECT_EQ(shape->m_line_styles[3].m_width, 60);
    expect_color(shape->m_line_styles[3].m_color, 10, 11, 12, 13, "the style after the filled one");

    // A line with a fill draws in its colour, the default white.
    l2.apply(1.0f);
    expect_color(m_handler.handler.current_line_color, 255, 255, 255, 255, "filled line");
    EXPECT_EQ(m_handler.handler.current_line_width, 50.0f);
}

TEST_F(FillStyleTest, SetLerpBlendsColoursRatiosAndMatricesAndDropsTheBitmap)
{
    fill_style a;
    a.m_type = 0x10;
    a.m_color = rgba(0, 0, 0, 0);
    a.m_gradients.resize(2);
    a.m_gradients[0].m_ratio = 0;
    a.m_gradients[0].m_color = rgba(0, 100, 0, 255);
    a.m_gradients[1].m_ratio = 10;
    a.m_gradients[1].m_color = rgba(0, 0, 0, 255);
    // Starting from a copy means that only the fields changed below differ between the two ends of
    // the blend.
    fill_style b = a;
    b.m_type = 0x12;
    b.m_color = rgba(200, 100, 50, 255);
    b.m_gradients[0].m_ratio = 255;
    b.m_gradients[1].m_ratio = 11;
    b.m_gradient_matrix.m_[0][2] = 100.0f;
    fill_style out;
    out.m_gradients.resize(2);
    // Gives the target a bitmap to lose; otherwise the null check after set_lerp would hold even
    // if nothing were dropped.
    out.m_gradient_bitmap_info = a.create_gradient_bitmap();
    out.set_lerp(a, b, 0.5f);
    // The type is not blended: it comes from a, not from b with its 0x12.
    EXPECT_EQ(out.m_type, 0x10);
    // Channels are rounded to the nearest value: alpha is 255 × 0.5 = 127.5, which becomes 128.
    expect_color(out.m_color, 100, 50, 25, 128, "colour");
    EXPECT_EQ(out.m_gradients[0].m_ratio, 128); // (int)(0 + 0.5 + 127.5)
    EXPECT_EQ(out.m_gradients[1].m_ratio, 11);  // (int)(10 + 0.5 + 0.5)
    EXPECT_EQ(out.m_gradient_matrix.m_[0][2], 50.0f);
    // A bitmap kept here would go on showing the colours from before the blend.
    EXPECT_EQ(out.m_gradient_bitmap_info, nullptr);
    // The next apply renders the blended gradient afresh.
    out.apply(0, 1.0f);
    EXPECT_NE(out.m_gradient_bitmap_info, nullptr);
    EXPECT_EQ(m_handler.handler.current_fill_bitmap, out.m_gradient_bitmap_info.get_ptr());
}

} // namespace
