/*
 * Tests the free functions that create bitmaps and the defaults of the render handler base class.
 * One table of factory calls is run twice: without a handler each must give an empty placeholder,
 * and with a recording handler each must reach it exactly once. The remaining tests cover the
 * pixels of the empty bitmap, base operations without effect, and rounding of twips.
 */
#include "RecordingRenderHandler.h"

#include "flashrt/smart_ptr.h"

#include <gtest/gtest.h>

#include <functional>

using flashrt::bitmap_info;
using flashrt::smart_ptr;
using render_test::installed_handler;
using render_test::recorded_bitmap;

namespace
{

struct facade_case
{
    const char* name;
    // A callable rather than a finished bitmap, so that creation happens after the test has chosen
    // whether a handler is installed.
    std::function<bitmap_info*()> make;
    const char* recorded;
};

std::vector<facade_case> facade_cases()
{
    // Static because the lambdas use it without capturing it, after this function has returned.
    // Its 6 bytes match the 3 by 2 alpha case. The empty case expects an alpha line because the
    // facade builds that bitmap through the alpha factory.
    static unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
    return {
        {"alpha", [] { return flashrt::render::create_bitmap_info_alpha(3, 2, pixels); }, "create alpha 3x2"},
        {"rgb", [] { return flashrt::render::create_bitmap_info_rgb(nullptr); }, "create rgb 1x1"},
        {"rgba", [] { return flashrt::render::create_bitmap_info_rgba(nullptr); }, "create rgba 1x1"},
        {"texture", [] { return flashrt::render::create_bitmap_info_texture(nullptr); },
         "create texture 1x1"},
        {"native", [] { return flashrt::render::create_bitmap_info_native(7, 5, nullptr); },
         "create native 7x5"},
        {"empty", [] { return flashrt::render::create_bitmap_info_empty(); }, "create alpha 2x2"},
    };
}

} // namespace

TEST(RenderFacade, WithoutHandlerEveryFactoryGivesAnEmptyPlaceholder)
{
    // This relies on earlier tests having removed their handler, as installed_handler does on
    // destruction.
    ASSERT_EQ(flashrt::s_render_handler, nullptr);
    for (const facade_case& c : facade_cases())
    {
        SCOPED_TRACE(c.name);
        smart_ptr<bitmap_info> bi = c.make();
        ASSERT_NE(bi.get_ptr(), nullptr);
        EXPECT_EQ(bi->get_ref_count(), 1); // the caller's reference is the only one
        EXPECT_NE(dynamic_cast<flashrt::render::bogus_bi*>(bi.get_ptr()), nullptr);
        EXPECT_EQ(bi->get_width(), 0);
        EXPECT_EQ(bi->get_height(), 0);
        EXPECT_EQ(bi->get_internal_width(), 0);
        EXPECT_EQ(bi->get_internal_height(), 0);
        // Code that locks a bitmap must cope with null when no handler is present.
        EXPECT_EQ(bi->lock(), nullptr);
        EXPECT_FALSE(bi->is_layout());
        EXPECT_STREQ(bi->get_name().c_str(), "");
    }
}

TEST(RenderFacade, WithHandlerEveryFactoryForwardsToTheSameOperation)
{
    for (const facade_case& c : facade_cases())
    {
        SCOPED_TRACE(c.name);
        // A fresh handler per case keeps the call count at 1. It is declared before the bitmap, so
        // the bitmap is released while the handler is still installed.
        installed_handler installed;
        smart_ptr<bitmap_info> bi = c.make();
        ASSERT_NE(dynamic_cast<recorded_bitmap*>(bi.get_ptr()), nullptr);
        ASSERT_EQ(installed.handler.calls.size(), 1u);
        EXPECT_EQ(installed.handler.calls[0], c.recorded);
    }
}

TEST(RenderFacade, EmptyBitmapIsTwoByTwoAlphaWithOneOpaquePixel)
{
    installed_handler installed;
    smart_ptr<bitmap_info> bi = flashrt::render::create_bitmap_info_empty();
    const recorded_bitmap* rb = dynamic_cast<recorded_bitmap*>(bi.get_ptr());
    ASSERT_NE(rb, nullptr);
    // Four pixels of one byte each; only the first is opaque.
    EXPECT_EQ(rb->m_pixels, (std::vector<unsigned char>{255, 0, 0, 0}));
}

TEST(RenderHandler, BaseDefaults)
{
    render_test::recording_render_handler handler;
    EXPECT_TRUE(handler.snap_to_pixels);
    EXPECT_EQ(handler.get_orientation(), flashrt::render_handler::ORIENTATION_0);
    // The operations with a base body do nothing and record nothing.
    handler.flush();
    handler.set_cursor(flashrt::render_handler::ACTIVE_CURSOR);
    handler.reset();
    handler.set_orientation(flashrt::render_handler::ORIENTATION_90);
    handler.recreate_no_bitmap();
    // The recorder answers from its own field, which the base setter does not touch, so asking for
    // 90 degrees changes nothing.
    EXPECT_EQ(handler.get_orientation(), flashrt::render_handler::ORIENTATION_0);
    EXPECT_TRUE(handler.calls.empty());
}

TEST(RenderHandler, SnapRoundsTwipsToWholePixels)
{
    struct snap_case
    {
        float twips;
        int snapped;
    };
    // Truncate, add 10, integer-divide by 20, multiply by 20.
    const snap_case cases[] = {{0.0f, 0},  {9.9f, 0},   {10.0f, 20},   {29.0f, 20},    {30.0f, 40},
                               {-5.0f, 0}, {-15.0f, 0}, {-30.0f, -20}, {1234.7f, 1240}};
    for (const snap_case& c : cases)
    {
        // For 29.0 the sum 39 divides to 1 and gives 20. Division cuts toward zero, so -15 becomes
        // -5, then 0, while -30 becomes -20, then -1, and gives -20. Thus negative halves do not
        // mirror positive ones: 10 snaps to 20 but -10 would snap to 0.
        EXPECT_EQ(flashrt::render_handler::snap_twips(c.twips), c.snapped) << c.twips;
    }
}
