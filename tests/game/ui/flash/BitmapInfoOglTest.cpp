/*
 * Checks where the handler's bitmaps get their textures and what becomes of those textures on
 * release. Bitmaps come from the handler's create calls, and the tests compare what a bitmap
 * reports before and after layout(), unlayout(), set_texture() or the loss of its last pointer.
 * The driver's texture registry and its count of render targets serve as outside witnesses, so a
 * texture left registered or a target left pushed shows up. Two tests also draw and read pixels
 * back, once for a decoded image and once after the handler's resources were reset.
 */
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "flashrt/image.h"
#include "flashrt/matrix.h"
#include "flashrt/membuf.h"
#include "flashrt/rect.h"
#include "flashrt/smart_ptr.h"
#include "tests/game/ui/flash/FlashRenderFixture.h"
#include "tests/support/video/PngWriter.h"

#include <cstring>
#include <string>

namespace
{

using flashrt::bitmap_info_ogl;
using flashrt::rgba;
using flashtest::FlashRenderFixture;
using namespace vitrel::video;

class BitmapInfoOglTest : public FlashRenderFixture
{
protected:
    // Looks the name up instead of asking a bitmap, so it still gives an answer once the bitmap
    // has let its texture go.
    bool registered(const std::string& name)
    {
        return driver()->getTextureManager()->getRegistry().getId(name.c_str()) !=
               CTextureManager::CRegistry::InvalidId;
    }
};

TEST_F(BitmapInfoOglTest, LayoutMakesANamedTextureThatReleaseUnregisters)
{
    std::vector<unsigned char> alpha = {1, 2, 3, 4, 5, 6};
    flashrt::smart_ptr<flashrt::bitmap_info> bi = handler->create_bitmap_info_alpha(3, 2, alpha.data());
    auto* ogl = static_cast<bitmap_info_ogl*>(bi.get_ptr());
    // The size is known from creation, while the texture does not exist until layout().
    EXPECT_FALSE(bi->is_layout());
    EXPECT_EQ(bi->get_internal_width(), 3);
    // Both filters are set before there is a texture, so layout() has to carry them over to the
    // one it makes.
    bi->set_min_filter(flashrt::bitmap_info::FILTER_5);
    bi->set_mag_filter(flashrt::bitmap_info::FILTER_0);
    bi->layout();
    ASSERT_TRUE(bi->is_layout());
    // The name is copied because unlayout() below may drop the texture that holds it, and the last
    // check still needs it.
    const std::string name = ogl->get_texture()->getName().c_str();
    // rfind with start position 0 can match only at the beginning: it gives 0 when the name starts
    // with this prefix and npos otherwise. The part after the prefix is left open.
    EXPECT_EQ(name.rfind("bitmap_info_ogl_0x", 0), 0u) << name;
    EXPECT_TRUE(registered(name));
    EXPECT_EQ(ogl->get_texture()->getPixelFormat(), A8);
    // A mipmap filter is not put on a texture without mip levels; the magnification filter is.
    EXPECT_EQ(ogl->get_texture()->getMinFilter(), ETFT_LINEAR);
    EXPECT_EQ(ogl->get_texture()->getMagFilter(), ETFT_NEAREST);

    // The runtime writes glyph pixels through the lock.
    unsigned char* pixels = bi->lock();
    ASSERT_NE(pixels, nullptr);
    pixels[0] = 200;
    bi->unlock();

    // The smart pointer still holds the bitmap here, so it is unlayout() that takes the name out
    // of the registry, not destruction.
    bi->unlayout();
    EXPECT_FALSE(bi->is_layout());
    EXPECT_FALSE(registered(name));
}

TEST_F(BitmapInfoOglTest, BitmapsTakeTheirSizesAndTexturesFromTheirSources)
{
    // Without pixel data the size still comes from the arguments.
    flashrt::smart_ptr<flashrt::bitmap_info> blank = handler->create_bitmap_info_alpha(5, 7, nullptr);
    EXPECT_EQ(blank->get_width(), 5);
    EXPECT_EQ(blank->get_height(), 7);
    flashrt::smart_ptr<flashrt::bitmap_info> empty = handler->create_bitmap_info_empty();
    // With no source there is nothing to make a texture from: layout() leaves the bitmap as it was
    // and lock() gives null, so a caller has to check the pointer before writing.
    empty->layout();
    EXPECT_FALSE(empty->is_layout());
    EXPECT_EQ(empty->lock(), nullptr);

    // A wrapped texture is held, not owned: releasing leaves it registered.
    boost::intrusive_ptr<ITexture> game =
        driver()->getTextureManager()->addTexture({8, 4}, "game_texture", A8R8G8B8, false);
    ASSERT_TRUE(game);
    flashrt::smart_ptr<flashrt::bitmap_info> wrapped = handler->create_bitmap_info_texture(game.get());
    EXPECT_EQ(wrapped->get_width(), 8);
    EXPECT_EQ(wrapped->get_height(), 4);
    EXPECT_TRUE(wrapped->is_layout());
    wrapped->unlayout();
    EXPECT_TRUE(registered("game_texture"));

    // A loader's texture replaces a bitmap's pixels and size.
    blank->set_texture(game.get(), 16, 16);
    EXPECT_EQ(blank->get_width(), 16);
    EXPECT_EQ(blank->get_internal_width(), 8);

    // Render-target bitmaps are made at once; the handler pushes and pops their targets.
    flashrt::smart_ptr<flashrt::bitmap_info> target = handler->create_bitmap_info_target(32, 16);
    auto* ogl = static_cast<bitmap_info_ogl*>(target.get_ptr());
    ASSERT_TRUE(ogl->get_texture());
    EXPECT_STREQ(ogl->get_texture()->getName().c_str(), "flashrt_target");
    EXPECT_EQ(ogl->get_texture()->getPixelFormat(), R8G8B8A8);
    ASSERT_TRUE(ogl->get_render_target());
    // Later counts are compared with this one, so the test does not depend on how many targets the
    // driver starts with.
    const std::size_t targets = driver()->getRenderTargetCount();
    handler->set_target(target.get_ptr());
    EXPECT_EQ(driver()->getRenderTargetCount(), targets + 1);
    // Null ends the drawing begun by the earlier set_target() call and pops what that call pushed.
    handler->set_target(nullptr);
    EXPECT_EQ(driver()->getRenderTargetCount(), targets);
}

TEST_F(BitmapInfoOglTest, ATargetWithoutARenderTargetLeavesTheOuterTargetCurrent)
{
    // A render-target bitmap whose texture could not be made (here of no size) has no render
    // target: drawing into it inside a real target must neither push nor pop, so that the real
    // target stays current until its own reset.
    flashrt::smart_ptr<flashrt::bitmap_info> outer = handler->create_bitmap_info_target(32, 16);
    flashrt::smart_ptr<flashrt::bitmap_info> failed = handler->create_bitmap_info_target(0, 0);
    // These two conditions carry the test: if the second bitmap had a render target after all, the
    // counts below would prove nothing about the failed case.
    ASSERT_TRUE(static_cast<bitmap_info_ogl*>(outer.get_ptr())->get_render_target());
    ASSERT_FALSE(static_cast<bitmap_info_ogl*>(failed.get_ptr())->get_render_target());
    const std::size_t targets = driver()->getRenderTargetCount();
    handler->set_target(outer.get_ptr());
    ASSERT_EQ(driver()->getRenderTargetCount(), targets + 1);
    handler->set_target(failed.get_ptr());
    EXPECT_EQ(driver()->getRenderTargetCount(), targets + 1);
    // This null answers the failed bitmap's call, not the outer one's. The count goes +1 for the
    // outer, stays there for the failed bitmap and for its reset, and drops back at the second
    // null.
    handler->set_target(nullptr);
    EXPECT_EQ(driver()->getRenderTargetCount(), targets + 1) << "the failed target's reset popped the outer";
    handler->set_target(nullptr);
    EXPECT_EQ(driver()->getRenderTargetCount(), targets);
}

TEST_F(BitmapInfoOglTest, EveryRenderTargetBitmapDrawsIntoATextureOfItsOwn)
{
    // Glyph and filter caches each make one: sharing a texture would mix their pixels.
    flashrt::smart_ptr<flashrt::bitmap_info> first = handler->create_bitmap_info_target(16, 16);
    flashrt::smart_ptr<flashrt::bitmap_info> second = handler->create_bitmap_info_target(32, 8);
    auto* a = static_cast<bitmap_info_ogl*>(first.get_ptr());
    auto* b = static_cast<bitmap_info_ogl*>(second.get_ptr());
    ASSERT_TRUE(a->get_texture());
    ASSERT_TRUE(b->get_texture());
    // Compares the texture objects themselves, as equal names or sizes would not show whether
    // pixels are shared.
    EXPECT_NE(a->get_texture().get(), b->get_texture().get());
    EXPECT_EQ(b->get_texture()->getWidth(), 32u);
    EXPECT_EQ(b->get_texture()->getHeight(), 8u);
    const std::string second_name = b->get_texture()->getName().c_str();
    // Gives up this test's hold on the first bitmap; the raw pointer `a` must not be used from
    // here on.
    first = nullptr;
    EXPECT_TRUE(registered(second_name)) << "releasing one target leaves the other registered";
}

TEST_F(BitmapInfoOglTest, ALoadersTextureIsNeverUnregisteredByTheBitmap)
{
    // The bitmap made (and registered) its own texture, then a loader's texture replaces it.
    std::vector<unsigned char> alpha(4, 255);
    flashrt::smart_ptr<flashrt::bitmap_info> bi = handler->create_bitmap_info_alpha(2, 2, alpha.data());
    bi->layout();
    ASSERT_TRUE(bi->is_layout());
    boost::intrusive_ptr<ITexture> game =
        driver()->getTextureManager()->addTexture({8, 4}, "loaded_texture", A8R8G8B8, false);
    ASSERT_TRUE(game);
    bi->set_texture(game.get(), 8, 4);
    // First way of letting go: the bitmap stays alive and gives up its texture.
    bi->unlayout();
    EXPECT_TRUE(registered("loaded_texture"));
    // Puts the loader's texture back so that the second way, destruction of the bitmap, is also
    // tried with it in place.
    bi->set_texture(game.get(), 8, 4);
    bi = nullptr;
    EXPECT_TRUE(registered("loaded_texture"));
}

TEST_F(BitmapInfoOglTest, EncodedImagesAreDecodedAtLayout)
{
    // A 2 × 1 RGB PNG (recognised by its signature): one blue and one red pixel.
    vitrel::test::SPngPicture picture;
    picture.width = 2;
    // One row of six bytes, three to a pixel: 0, 0, 255 is blue and 255, 0, 0 is red.
    picture.rows = {{0, 0, 255, 255, 0, 0}};
    const std::vector<std::uint8_t> png = vitrel::test::writePng(picture);
    // Handed to the bitmap below and not deleted here.
    auto* data = new (swf::MEMHINT_DEFAULT) flashrt::membuf();
    data->append(png.data(), static_cast<int>(png.size()));
    flashrt::smart_ptr<flashrt::bitmap_info> bi = handler->create_bitmap_info_native(2, 1, data);
    EXPECT_FALSE(bi->is_layout());
    bi->layout();
    ASSERT_TRUE(bi->is_layout());
    EXPECT_EQ(bi->get_internal_width(), 2);
    EXPECT_EQ(bi->get_internal_height(), 1);
    // FILTER_0 samples the nearest texel. Pixel 16 reads the texture at 16.5 / 64 = 0.258, a
    // little past the first texel's centre at 0.25, so linear filtering would mix in about 4 of
    // 255 red, more than the tolerance of 2.
    bi->set_mag_filter(flashrt::bitmap_info::FILTER_0);
    beginFrame();
    handler->draw_bitmap(flashrt::matrix(), bi.get_ptr(), flashrt::rect(0, 1280, 0, 1280),
                         flashrt::rect(0, 1, 0, 1), rgba(255, 255, 255, 255));
    endFrame();
    expectPixel(16, 32, 0, 0, 255, "the first texel");
    expectPixel(48, 32, 255, 0, 0, "the second texel");
}

TEST_F(BitmapInfoOglTest, TheWhiteBitmapComesBackAfterALostContext)
{
    beginFrame();
    fillRect(0, 0, 64, 64, rgba(255, 0, 0, 255));
    endFrame();
    // The fill above has to come first: the white bitmap needs a texture before its name can be
    // read.
    const std::string name = handler->get_white_bitmap().get_texture()->getName().c_str();
    handler->reset();
    EXPECT_FALSE(handler->get_renderer().getTexture());
    // Releases the white bitmap's old texture without making a new one, which the next two checks
    // confirm.
    handler->recreate_no_bitmap();
    EXPECT_FALSE(handler->get_white_bitmap().is_layout());
    EXPECT_FALSE(registered(name));
    beginFrame();
    // Green, so that neither the earlier red fill nor the black clear can pass for this one.
    fillRect(0, 0, 64, 64, rgba(0, 255, 0, 255));
    endFrame();
    expectPixel(32, 32, 0, 255, 0, "a solid fill after the rebuild");
}

TEST_F(BitmapInfoOglTest, VisibilityAndFrameReadsFollowTheFrame)
{
    beginFrame();
    struct SCase
    {
        flashrt::rect bound;
        bool visible;
    };
    const float w = Size * 20.0f;
    // With w = 64 · 20 = 1280 twips, a bound that starts exactly at 1280 still counts as visible
    // and one that starts at 1281 does not. Bounds that end at -10 or -1 lie before the frame's
    // near edges.
    const SCase cases[] = {
        {flashrt::rect(-200, -10, 0, 100), false},      {flashrt::rect(w, w + 100, 0, 100), true},
        {flashrt::rect(w + 1, w + 100, 0, 100), false}, {flashrt::rect(0, 100, -300, -1), false},
        {flashrt::rect(0, 100, w + 1, w + 5), false},   {flashrt::rect(10, 20, 10, 20), true}};
    for (const SCase& c : cases)
        EXPECT_EQ(handler->is_visible(c.bound), c.visible) << c.bound.m_x_min << ", " << c.bound.m_y_min;
    unsigned char buffer[16];
    // A filler that a real read would overwrite, since the cleared frame holds zeros and full
    // alpha. The loop below expects it untouched: read_frame_buffer() writes nothing.
    std::memset(buffer, 0x5A, sizeof buffer);
    handler->read_frame_buffer(0, 0, 2, 2, buffer);
    for (unsigned char b : buffer)
        EXPECT_EQ(b, 0x5A);
    endFrame();
}

} // namespace
