/*
 * Checks how the renderer behind the handler gathers shapes into batches and when it has to start
 * a new one. Shapes go in through the handler's fill, bitmap, mesh and blend calls; a test then
 * looks into the open batch before the frame ends, or counts the driver's draw calls and reads
 * pixels after it. Other tests feed in broken geometry and expect it to be dropped with a log line
 * while the rest of the frame still draws. The last one looks at the table that gives each blend
 * mode its material and at the entry used when a mode has none.
 */
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "flashrt/character.h"
#include "flashrt/cxform.h"
#include "flashrt/matrix.h"
#include "flashrt/rect.h"
#include "flashrt/render_cache.h"
#include "flashrt/smart_ptr.h"
#include "tests/game/ui/flash/FlashRenderFixture.h"

#include <algorithm>

namespace
{

using flashrt::rgba;
using flashtest::FlashLog;
using flashtest::FlashRenderFixture;

class BufferedRendererTest : public FlashRenderFixture
{
protected:
    // Handed out as const, so tests that use it can look at the batches but change them only
    // through the handler.
    const flashrt::BufferedRenderer& batcher() { return handler->get_renderer(); }

    /// The vertices of the current batch.
    std::vector<flashrt::Vertex> batchVertices()
    {
        const flashrt::BufferedRenderer::Batch& b = batcher().getCurrentBatch();
        // A batch is a window into an array shared by the batches: it starts at m_first_vertex and
        // runs for m_vertex_count. The copy stays good when later draws change the array.
        const flashrt::Vertex* first = batcher().getVertices().data() + b.m_first_vertex;
        return std::vector<flashrt::Vertex>(first, first + b.m_vertex_count);
    }
    // The indices of the current batch, cut out of the shared index array in the same way.
    std::vector<std::uint16_t> batchIndices()
    {
        const flashrt::BufferedRenderer::Batch& b = batcher().getCurrentBatch();
        const std::uint16_t* first = batcher().getIndices().data() + b.m_first_index;
        return std::vector<std::uint16_t>(first, first + b.m_index_count);
    }

    /// A zigzag strip of `n` points across the whole target (top row, bottom row, left to right).
    static std::vector<float> zigzag(int n)
    {
        std::vector<float> points;
        for (int i = 0; i < n; ++i)
        {
            // i / 2 * 2 rounds down to an even number, so points 2k and 2k + 1 share a column. For
            // n = 40000 the last pair gets 39998 · 1280 / 39998 = 1280 twips, the right edge. `n`
            // has to be even and above 2: n = 2 divides by zero, and an odd `n` runs past the
            // edge.
            points.push_back(static_cast<float>(i / 2 * 2) * Size * 20.0f / static_cast<float>(n - 2));
            points.push_back(i % 2 == 0 ? 0.0f : Size * 20.0f);
        }
        return points;
    }
};

TEST_F(BufferedRendererTest, ConsecutiveStripsAreJoinedByRepeatedVertices)
{
    beginFrame();
    handler->fill_style_color(0, rgba(255, 255, 255, 255));
    const float first[] = {0, 0, 20, 0, 0, 20};
    const float second[] = {100, 100, 120, 100, 100, 120, 120, 120};
    handler->draw_mesh_strip(first, 3);
    handler->draw_mesh_strip(second, 4);
    const std::vector<flashrt::Vertex> v = batchVertices();
    // Strip 1, its last vertex again, strip 2's first vertex again, strip 2, its last again.
    const float expectedX[] = {0, 20, 0, 0, 100, 100, 120, 100, 120, 120};
    // The repeated points make triangles without area, which cover no pixels, so one strip can
    // hold both shapes with nothing drawn between them.
    const float expectedY[] = {0, 0, 20, 20, 100, 100, 100, 120, 120, 120};
    // 3 + 1 vertices for the first strip and 1 + 4 + 1 for the second. A first strip of n points
    // therefore takes n + 1 vertices, a count that other tests here rely on.
    ASSERT_EQ(v.size(), 10u);
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        EXPECT_EQ(v[i].x, expectedX[i]) << i;
        EXPECT_EQ(v[i].y, expectedY[i]) << i;
    }
    // Read before endFrame(), while the batch is still open. The indices simply count up, one for
    // each vertex.
    const std::vector<std::uint16_t> indices = batchIndices();
    ASSERT_EQ(indices.size(), v.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(indices[i], i);
    EXPECT_EQ(batcher().getCurrentBatch().m_primitive, vitrel::video::EPT_TRIANGLE_STRIP);
    endFrame();
}

TEST_F(BufferedRendererTest, EachRunOfTextureAndBlendModeIsOneDrawCall)
{
    std::vector<unsigned char> alpha(4, 255);
    flashrt::smart_ptr<flashrt::bitmap_info> glyph = handler->create_bitmap_info_alpha(2, 2, alpha.data());
    beginFrame();
    for (int i = 0; i < 3; ++i)
        fillRect(static_cast<float>(i), 0, static_cast<float>(i + 1), 10, rgba(255, 0, 0, 255));
    for (int i = 0; i < 2; ++i)
        handler->draw_bitmap(flashrt::matrix(), glyph.get_ptr(),
                             flashrt::rect(0, 200, 200.0f * i, 200.0f * i + 200), flashrt::rect(0, 1, 0, 1),
                             rgba(255, 255, 255, 255));
    // SWF blend mode 4, screen.
    handler->set_blend_mode(static_cast<flashrt::blend_mode::id>(4));
    fillRect(20, 20, 30, 30, rgba(0, 0, 255, 255));
    fillRect(30, 30, 40, 40, rgba(0, 0, 255, 255));
    handler->set_blend_mode(flashrt::blend_mode::BLEND_NORMAL);
    // The last run is still waiting in its batch until the frame ends, so draw calls are counted
    // after this.
    endFrame();
    // Three red rectangles, two glyphs and two screen-blended rectangles: seven shapes in three
    // runs.
    EXPECT_EQ(driver()->getDrawCallCount(), 3u);
}

TEST_F(BufferedRendererTest, InAccumulatingModeEveryBatchStartsWhereTheLastEnded)
{
    handler->set_buffer_capacity(static_cast<flashrt::render_handler::buffer_mode>(1), 4096);
    EXPECT_EQ(batcher().getCapacity(), 4096);
    beginFrame();
    fillRect(0, 0, 10, 10, rgba(255, 0, 0, 255));
    handler->flush();
    // The rectangle's four corners and one repeated vertex fill places 0 to 4 of batch 0, so batch
    // 1 starts at 5 in both arrays.
    EXPECT_EQ(batcher().getCurrentBatchIndex(), 1);
    EXPECT_EQ(batcher().getCurrentBatch().m_first_vertex, 5);
    EXPECT_EQ(batcher().getCurrentBatch().m_first_index, 5);
    fillRect(10, 0, 20, 10, rgba(0, 255, 0, 255));
    endFrame();
    // Both colours have to show: a second batch that read from the start of the arrays would draw
    // the red rectangle again.
    expectPixel(5, 5, 255, 0, 0, "first batch");
    expectPixel(15, 5, 0, 255, 0, "second batch");
}

TEST_F(BufferedRendererTest, ABatchNeverOutgrowsItsSixteenBitIndices)
{
    beginFrame();
    handler->fill_style_color(0, rgba(255, 255, 255, 255));
    const std::vector<float> strip = zigzag(40000);
    handler->draw_mesh_strip(strip.data(), 40000);
    // 40000 points and the closing repeat. A second strip in the same batch would add 1 + 40000 +
    // 1 more, 80003 in all, while a 16-bit index reaches no further than 65535.
    EXPECT_EQ(batcher().getCurrentBatch().m_vertex_count, 40001);
    handler->draw_mesh_strip(strip.data(), 40000);
    // The second strip did not fit beside the first: a new batch.
    EXPECT_EQ(batcher().getCurrentBatch().m_vertex_count, 40001);
    endFrame();
    EXPECT_EQ(driver()->getDrawCallCount(), 2u);

    // One strip too long for 16-bit indices goes in pieces and still covers the whole target.
    beginFrame();
    handler->fill_style_color(0, rgba(0, 255, 0, 255));
    // 70000 points cannot be numbered with 16 bits even in an empty batch, so this strip has to be
    // split.
    const std::vector<float> longStrip = zigzag(70000);
    handler->draw_mesh_strip(longStrip.data(), 70000);
    // What is left open after the split is the last piece, which must again have one index for
    // each vertex.
    const std::vector<std::uint16_t> indices = batchIndices();
    EXPECT_EQ(static_cast<int>(indices.size()), batcher().getCurrentBatch().m_vertex_count);
    endFrame();
    EXPECT_EQ(driver()->getDrawCallCount(), 2u);
    // Looks at each column of one row, so a gap where two pieces meet would be seen.
    for (int x = 0; x < Size; ++x)
        EXPECT_EQ(at(x, 32).g, 255) << x;
}

TEST_F(BufferedRendererTest, HostileDrawsAreDroppedWithALogLine)
{
    // Made before the draws: its constructor empties the stored lines and takes over the runtime's
    // log, and its destructor gives the log back.
    FlashLog log;
    beginFrame();
    handler->fill_style_color(0, rgba(255, 255, 255, 255));
    const float square[] = {0, 0, 1280, 0, 0, 1280, 1280, 1280};
    // The square has vertices 0 to 3, so the final 4 is out of range. The first triangle is valid,
    // yet the whole list is dropped: no vertex reaches the batch.
    const std::uint16_t outside[] = {0, 1, 2, 1, 2, 4};
    handler->draw_triangle_list(square, 4, outside, 6);
    EXPECT_EQ(batcher().getCurrentBatch().m_vertex_count, 0);
    EXPECT_EQ(FlashLog::count("lies outside it"), 1);

    // Leaving a mask that was never made changes nothing.
    handler->disable_mask();
    EXPECT_EQ(handler->get_mask_level(), 0);
    EXPECT_EQ(FlashLog::count("disable_mask without an active mask"), 1);
    // A movie cannot select the handler's own mask-submission mode.
    handler->set_blend_mode(static_cast<flashrt::blend_mode::id>(15));
    // Still normal blending: the request was ignored, and without a log line, as the total at the
    // end shows.
    EXPECT_EQ(batcher().getBlendMode(), 0);
    const std::uint16_t inside[] = {0, 1, 2, 1, 2, 3};
    handler->fill_style_color(0, rgba(0, 0, 255, 255));
    // A valid list after the refused calls shows that they left the handler able to draw, and with
    // no mask in the way.
    handler->draw_triangle_list(square, 4, inside, 6);
    endFrame();
    expectPixel(32, 32, 0, 0, 255, "the valid list, unmasked");
    // One line from the triangle list and one from disable_mask().
    EXPECT_EQ(FlashLog::lines().size(), 2u);
}

TEST_F(BufferedRendererTest, CachedTextDrawsOnlyTheRecordsInsideItsGeometry)
{
    std::vector<unsigned char> alpha(4, 255);
    flashrt::smart_ptr<flashrt::bitmap_info> glyph = handler->create_bitmap_info_alpha(2, 2, alpha.data());
    glyph->layout();
    flashrt::render_cache cache;
    // Two quads: the left half and the right half of the target.
    const float xs[] = {0, 640, 0, 640, 640, 1280, 640, 1280};
    const float ys[] = {0, 0, 1280, 1280, 0, 0, 1280, 1280};
    for (int i = 0; i < 8; ++i)
    {
        cache.m_positions.push_back({xs[i], ys[i], 0.0f});
        // The middle of a bitmap that is opaque throughout, so a record shows its plain colour.
        cache.m_texcoords.push_back({0.5f, 0.5f});
    }
    // The second six do not go on from 4: a record's indices count from its own first vertex.
    for (std::uint16_t i : {0, 1, 2, 1, 2, 3, 0, 1, 2, 1, 2, 3})
        cache.m_indices.push_back(i);
    flashrt::render_cache::record left;
    left.m_bitmap = glyph.get_ptr();
    left.m_color = rgba(255, 0, 0, 255);
    left.m_vertex_count = 4;
    left.m_index_count = 6;
    flashrt::render_cache::record right = left;
    right.m_color = rgba(0, 255, 0, 255);
    right.m_first_vertex = 4;
    right.m_first_index = 6;
    flashrt::render_cache::record pastVertices = right;
    // Vertices 4 to 8 are asked for, but the cache ends at 7.
    pastVertices.m_vertex_count = 5;
    flashrt::render_cache::record pastIndices = left;
    // 8 + 6 = 14 indices are needed and there are 12.
    pastIndices.m_first_index = 8;
    flashrt::render_cache::record indexPastRecord = left;
    // Its ranges fit the cache, but index 3 lies outside the record's three vertices, 0 to 2.
    indexPastRecord.m_vertex_count = 3;
    // The broken records stand between the good ones, so the right half is drawn only if drawing
    // goes on after a dropped record.
    for (const auto& r : {left, pastVertices, pastIndices, indexPastRecord, right})
        cache.m_records.push_back(r);

    flashrt::smart_ptr<flashrt::character> text =
        new (swf::MEMHINT_DEFAULT) flashrt::character(nullptr, nullptr, -1, flashrt::character::KIND_GENERIC);
    FlashLog log;
    beginFrame();
    handler->draw(&cache, text.get_ptr());
    endFrame();
    EXPECT_EQ(FlashLog::count("reaches outside its cached geometry"), 3);
    // Drawing brings the cached positions and colours up to date and clears both flags.
    EXPECT_FALSE(cache.m_positions_dirty);
    EXPECT_FALSE(cache.m_colors_dirty);
    // Record 4 is the right one. Nothing here sets a colour transform, so its colour comes out as
    // it went in.
    EXPECT_EQ(cache.m_records[4].m_transformed_color, rgba(0, 255, 0, 255));
    expectPixel(16, 32, 255, 0, 0, "the left record");
    expectPixel(48, 32, 0, 255, 0, "the right record");
}

} // namespace

namespace
{

TEST_F(BufferedRendererTest, TheEffectGivesEveryBlendModeEntryItsTechnique)
{
    flashrt::BufferedRenderer& renderer = handler->get_renderer();
    const struct
    {
        int id;
        const char* technique;
    } entries[] = {{0, "default"},  {1, "default"},  {3, "multiply"}, {4, "screen"},
                   {13, "overlay"}, {15, "default"}, {16, "default"}};
    for (const auto& e : entries)
    {
        const flashrt::BufferedRenderer::MaterialData& entry = renderer.getRawEntry(e.id);
        ASSERT_TRUE(entry.m_material) << e.id;
        // The expected number is looked up by name in the same renderer, so the order of
        // techniques in the effect does not matter.
        EXPECT_EQ(entry.m_material->getState().BaseTechnique, entry.m_renderer->getTechniqueID(e.technique))
            << e.id;
        EXPECT_NE(entry.m_texture_param, 0xFFFF);
        EXPECT_NE(entry.m_color_param, 0xFFFF);
    }
    // Entries without a material draw with entry 0, as do ids beyond the table.
    EXPECT_FALSE(renderer.getRawEntry(7).m_material);
    // Compares addresses: getEntry() hands out entry 0 itself, while getRawEntry() shows a slot as
    // it is stored, even without a material.
    EXPECT_EQ(&renderer.getEntry(7), &renderer.getRawEntry(0));
    EXPECT_EQ(&renderer.getEntry(99), &renderer.getRawEntry(0));
    EXPECT_EQ(&renderer.getEntry(-1), &renderer.getRawEntry(0));

    FlashLog log;
    // Changes the table, so it comes after the checks of the entries. The effect has no such
    // technique: the call logs a line and still makes a material, which keeps technique 0.
    renderer.createBlendModeMaterial(renderer.getRawEntry(0).m_renderer, 5, "lighten");
    // Has to stop the test on failure, because the next line reads element 0.
    ASSERT_EQ(FlashLog::lines().size(), 1u);
    EXPECT_EQ(FlashLog::lines()[0], "unsupported blend mode technique: lighten\n");
    EXPECT_EQ(renderer.getRawEntry(5).m_material->getState().BaseTechnique, 0);
}

} // namespace
