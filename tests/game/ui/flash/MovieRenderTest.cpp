// Movies made with the SWF writers, played by the Flash runtime and drawn through the render
// handler on Mesa.
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/root.h"
#include "flashrt/smart_ptr.h"
#include "flashrt/tag_loaders.h"
#include "tests/game/ui/flash/FlashRenderFixture.h"
#include "tests/support/swf/OwnedMemoryFile.h"
#include "tools/swf/SwfDefineWriter.h"
#include "tools/swf/SwfPlaceWriter.h"
#include "tools/swf/SwfShapeWriter.h"
#include "tools/swf/SwfWriter.h"

namespace
{

using testsupport::SwfWriter;

/// DefineShape3 `id`: a solid rectangle (pixels) of one colour.
void writeRect(SwfWriter& w, std::uint16_t id, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g,
               std::uint8_t b)
{
    testsupport::SwfShape s;
    // Bounds are stored as x min, x max, y min, y max, in twips.
    s.bounds[0] = x0 * 20;
    s.bounds[1] = x1 * 20;
    s.bounds[2] = y0 * 20;
    s.bounds[3] = y1 * 20;
    testsupport::SwfFillStyle fill;
    fill.color = {r, g, b, 255};
    s.fills = {fill};
    testsupport::SwfShapeRecord start = testsupport::SwfShapeRecord::styles(1, -1, -1);
    start.moveTo = true;
    start.moveX = x0 * 20;
    start.moveY = y0 * 20;
    const int w20 = (x1 - x0) * 20;
    const int h20 = (y1 - y0) * 20;
    // Runs round the rectangle from its top left corner: right, down, left, up. The steps add up
    // to zero, so the outline closes where it began.
    s.records = {
        start, testsupport::SwfShapeRecord::straight(w20, 0), testsupport::SwfShapeRecord::straight(0, h20),
        testsupport::SwfShapeRecord::straight(-w20, 0), testsupport::SwfShapeRecord::straight(0, -h20)};
    // 32 is the tag code of DefineShape3, whose colours carry alpha.
    testsupport::writeDefineShape(w, 32, id, s);
}

// Puts character `id` on the display list at `depth`. A `clipDepth` other than 0 turns it into a
// mask for the layers above it up to and including that depth. A `blend` of 0 or more switches to
// tag 70, PlaceObject3, because PlaceObject2 has no field for a blend mode.
void place(SwfWriter& w, std::uint16_t id, std::uint16_t depth, std::uint16_t clipDepth = 0, int blend = -1)
{
    testsupport::SwfPlaceRecord r;
    r.depth = depth;
    r.hasCharacter = true;
    r.characterId = id;
    r.hasClipDepth = clipDepth != 0;
    r.clipDepth = clipDepth;
    if (blend >= 0)
    {
        r.tagType = 70;
        r.hasBlendMode = true;
        r.blendMode = static_cast<std::uint8_t>(blend);
    }
    testsupport::writePlaceObject2(w, r);
}

class MovieRenderTest : public flashtest::FlashRenderFixture
{
protected:
    void SetUp() override
    {
        FlashRenderFixture::SetUp();
        // After a skip or a fatal failure there may be no handler to hand to the runtime.
        if (IsSkipped() || HasFatalFailure())
            return;
        flashrt::ensure_loaders_registered();
        flashrt::standard_method_map_init();
        m_player = new (swf::MEMHINT_DEFAULT) flashrt::player(&m_context);
        // The runtime draws through this global pointer, so it has to be set before a movie is
        // displayed.
        flashrt::s_render_handler = handler;
    }

    // Lets go in reverse order of creation: the root, then its definition, then the player, and
    // after them the runtime's tables. The global handler pointer is cleared before the base class
    // destroys the handler, so it never points at a dead one.
    void TearDown() override
    {
        m_root = nullptr;
        m_def = nullptr;
        m_player = nullptr;
        flashrt::clear_standard_method_map();
        flashrt::clear_standard_property_map();
        flashrt::clear_standard_fnames();
        flashrt::s_render_handler = nullptr;
        FlashRenderFixture::TearDown();
    }

    /// Loads a 64 × 64 pixel movie of `tags` (End appended) and makes its root.
    void load(SwfWriter tags)
    {
        // `tags` is a copy, so the End tag does not show up in the caller's writer.
        testsupport::writeEnd(tags);
        testsupport::SwfHeader header;
        header.frameXMax = Size * 20;
        header.frameYMax = Size * 20;
        m_def = new (swf::MEMHINT_DEFAULT) flashrt::movie_def_impl(m_player.get_ptr(), 0, 1);
        m_def->read(testsupport::makeOwnedMemoryFile(SwfWriter::makeMovie(header, tags.bytes(), false)));
        m_root = m_def->create_instance();
        ASSERT_NE(m_root, nullptr);
    }

    // Clears the target and brackets the scene; beginFrame() is not used, as the drawing starts
    // from the root's display().
    void displayFrame()
    {
        driver()->beginScene();
        clear(0, 0, 0);
        m_root->display();
        driver()->endScene();
    }

    // The player gets this object's address. Declared first, it is destroyed last and outlives the
    // player.
    flashrt::player_context m_context;
    flashrt::smart_ptr<flashrt::player> m_player;
    flashrt::smart_ptr<flashrt::movie_def_impl> m_def;
    flashrt::smart_ptr<flashrt::root> m_root;
};

TEST_F(MovieRenderTest, AClipLayerMasksTheLayersAboveIt)
{
    SwfWriter w;
    writeRect(w, 1, 10, 10, 30, 30, 255, 255, 255);
    writeRect(w, 2, 0, 0, 64, 64, 255, 0, 0);
    writeRect(w, 3, 0, 40, 64, 64, 0, 0, 255);
    // Depth 1 with clip depth 2: the shape masks depth 2 and is not drawn itself, while depth 3
    // lies beyond its reach and draws unmasked.
    place(w, 1, 1, 2);
    place(w, 2, 2);
    place(w, 3, 3);
    testsupport::writeShowFrame(w);
    load(w);
    displayFrame();
    expectPixel(20, 20, 255, 0, 0, "inside the mask");
    expectPixel(5, 5, 0, 0, 0, "outside the mask");
    expectPixel(35, 20, 0, 0, 0, "outside the mask");
    expectPixel(50, 50, 0, 0, 255, "above the masked layers");
    // The mask was left again by the end of the frame, so nothing carries over into the next.
    EXPECT_EQ(handler->get_mask_level(), 0);
}

TEST_F(MovieRenderTest, ASpriteDrawsInItsBlendMode)
{
    // A sprite holding a green-yellow square, placed with the multiply blend mode over grey.
    SwfWriter sprite;
    // Names character 2 by number; the main movie defines it before it defines the sprite.
    place(sprite, 2, 1);
    testsupport::writeShowFrame(sprite);
    // A sprite's tag list needs an End of its own, apart from the one load() adds to the movie.
    testsupport::writeEnd(sprite);
    SwfWriter w;
    writeRect(w, 1, 0, 0, 64, 64, 128, 128, 128);
    writeRect(w, 2, 0, 0, 32, 64, 128, 255, 0);
    testsupport::writeDefineSprite(w, 3, 1, sprite.bytes());
    place(w, 1, 1);
    // Depth 2, no clip depth, blend mode 3, which is multiply.
    place(w, 3, 2, 0, 3);
    testsupport::writeShowFrame(w);
    load(w);
    displayFrame();
    // 128 · 128 / 255 = 64 for red, 255 · 128 / 255 = 128 for green and 0 for blue.
    expectPixel(16, 32, 64, 128, 0, "multiplied", 3);
    expectPixel(48, 32, 128, 128, 128, "the grey beside it", 3);
    EXPECT_EQ(handler->get_renderer().getBlendMode(), 0);
}

} // namespace
