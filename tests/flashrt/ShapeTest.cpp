/*
 * Checks how shapes are read, hit-tested, turned into triangle strips and drawn. Some tests write
 * a shape tag into a small movie, load it and inspect the resulting styles, paths and edges;
 * others fill a shape definition by hand to isolate point tests, mesh caching or drawing order.
 * Drawing goes to a recording handler, whose strips are compared directly or turned back into
 * covered pixels. That recording grows with each draw, so a test that draws more than once clears
 * it or compares counts. Coordinates are in twips, 20 to a pixel, unless a comment says pixels.
 */
#include "ShapeTestSupport.h"

#include "flashrt/cxform.h"
#include "flashrt/generic_character.h"
#include "flashrt/matrix.h"
#include "flashrt/mesh_set.h"
#include "flashrt/root.h"
#include "flashrt/shape_character_def.h"
#include "flashrt/sprite_instance.h"
#include "flashrt/stream.h"
#include "tests/support/swf/MemoryFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

using flashrt::edge;
using flashrt::movie_def_impl;
using flashrt::path;
using flashrt::shape_character_def;
using flashrt::smart_ptr;
using testsupport::SwfFillStyle;
using testsupport::SwfLineStyle;
using testsupport::SwfShape;
using testsupport::SwfShapeRecord;
using testsupport::SwfWriter;

namespace
{

// Gives each test a player and a recording render handler through its base, and adds the route
// from a described shape to its parsed definition. The definition comes back as a raw pointer, so
// it should be used only until the next read_shape call, which replaces the movie in m_def.
class ShapeTest : public movie_test::movie_fixture
{
protected:
    /// The shape read from a movie holding one DefineShape tag of `tag` with id 1.
    shape_character_def* read_shape(int tag, const SwfShape& shape)
    {
        SwfWriter w;
        testsupport::writeDefineShape(w, tag, 1, shape);
        m_def = load(w);
        flashrt::character_def* def = m_def->get_character_def(1);
        // A non-fatal check is used because gtest's fatal assertions need a function returning
        // void. A missing character therefore comes back as null, and the caller has to stop
        // before using it.
        EXPECT_NE(def, nullptr);
        return static_cast<shape_character_def*>(def);
    }

    /// Pixel centres covered by the recorded triangle strips (shape coordinates).
    std::set<std::pair<int, int>> covered() const
    {
        // A set counts a pixel once even when several strips cover it, so its size can be compared
        // with an area.
        std::set<std::pair<int, int>> result;
        for (const auto& strip : m_handler.handler.strips)
        {
            // Line strips are skipped because they describe a stroke's points, not a filled area.
            if (!strip.line)
            {
                shape_test::cover_strip(strip.coords, &result);
            }
        }
        return result;
    }

    // Holds the movie for as long as a test uses the raw definition pointer taken from it.
    smart_ptr<movie_def_impl> m_def;
};

// Compares control point and anchor exactly, which works because the inputs are whole twips that a
// float holds without rounding. A straight edge is stored with its control equal to its anchor, so
// callers pass the same pair twice for one.
void expect_edge(const edge& e, float cx, float cy, float ax, float ay, const std::string& what)
{
    EXPECT_EQ(e.m_cx, cx) << what;
    EXPECT_EQ(e.m_cy, cy) << what;
    EXPECT_EQ(e.m_ax, ax) << what;
    EXPECT_EQ(e.m_ay, ay) << what;
}

TEST_F(ShapeTest, EveryShapeTagReadsItsStylesAndEdges)
{
    // DefineShape, DefineShape2, DefineShape3 and DefineShape4. The same shape is written for
    // each, so the expectations that depend on the tag show exactly where the formats differ.
    const int tags[] = {2, 22, 32, 83};
    for (int tag : tags)
    {
        SwfShape s;
        // The four entries run x min, x max, y min, y max, which is why index 0 is checked against
        // m_x_min and index 3 against m_y_max.
        s.bounds[0] = -20;
        s.bounds[1] = 500;
        s.bounds[2] = 100;
        s.bounds[3] = 700;
        // Only tag 83 carries edge bounds and stroke flags. For the other tags the reader must
        // leave the edge bounds at zero and the non-scaling flag false.
        s.edgeBounds[1] = 400;
        s.shape4Flags = 0x02;
        s.fills = {shape_test::solid(10, 20, 30, 40)};
        SwfLineStyle line;
        line.width = 40;
        line.color = {1, 2, 3, 4};
        s.lines = {line};
        // The arguments are fill 0, fill 1 and line, counted from 1. A value of -1 leaves that
        // style unchanged, so fill 1 keeps its initial 0 here.
        SwfShapeRecord start = SwfShapeRecord::styles(1, -1, 1);
        start.moveTo = true;
        start.moveX = 100;
        start.moveY = 200;
        // Edge records hold offsets, while parsed edges hold absolute points. From (100, 200) the
        // straight edges reach (400, 200), (400, 600) and (100, 200). The curve's control is then
        // (110, 220), and its anchor is offset from that control, not from the pen: (110 + 30, 220
        // + 40) = (140, 260).
        s.records = {start, SwfShapeRecord::straight(300, 0), SwfShapeRecord::straight(0, 400),
                     SwfShapeRecord::straight(-300, -400), SwfShapeRecord::curve(10, 20, 30, 40)};
        const std::string what = "tag " + std::to_string(tag);
        shape_character_def* shape = read_shape(tag, s);
        ASSERT_NE(shape, nullptr) << what;

        EXPECT_EQ(shape->m_bound.m_x_min, -20.0f) << what;
        EXPECT_EQ(shape->m_bound.m_y_max, 700.0f) << what;
        EXPECT_EQ(shape->m_edge_bounds.m_x_max, tag == 83 ? 400.0f : 0.0f) << what;
        EXPECT_EQ(shape->m_uses_nonscaling_strokes, tag == 83) << what;
        EXPECT_FALSE(shape->m_uses_scaling_strokes) << what;
        ASSERT_EQ(shape->m_fill_styles.size(), 1) << what;
        const flashrt::rgba& fill = shape->m_fill_styles[0].m_color;
        EXPECT_EQ(fill.m_r, 10) << what;
        EXPECT_EQ(fill.m_b, 30) << what;
        // The two older tags store colours without alpha, so the reader supplies 255 and the 40
        // given above is lost. Tags 32 and 83 keep it.
        EXPECT_EQ(fill.m_a, tag <= 22 ? 255 : 40) << what;
        ASSERT_EQ(shape->m_line_styles.size(), 1) << what;
        EXPECT_EQ(shape->m_line_styles[0].m_width, 40) << what;
        EXPECT_EQ(shape->m_line_styles[0].m_color.m_a, tag <= 22 ? 255 : 4) << what;

        ASSERT_EQ(shape->m_paths.size(), 1) << what;
        const path& p = shape->m_paths[0];
        EXPECT_EQ(p.m_fill0, 1) << what;
        EXPECT_EQ(p.m_fill1, 0) << what;
        EXPECT_EQ(p.m_line, 1) << what;
        EXPECT_EQ(p.m_ax, 100.0f) << what;
        EXPECT_EQ(p.m_ay, 200.0f) << what;
        ASSERT_EQ(p.m_edges.size(), 4) << what;
        expect_edge(p.m_edges[0], 400, 200, 400, 200, what + " horizontal");
        EXPECT_TRUE(p.m_edges[0].is_straight());
        expect_edge(p.m_edges[1], 400, 600, 400, 600, what + " vertical");
        expect_edge(p.m_edges[2], 100, 200, 100, 200, what + " general");
        expect_edge(p.m_edges[3], 110, 220, 140, 260, what + " curve");
        EXPECT_FALSE(p.m_edges[3].is_straight());
    }
}

// A wrongly read count shifts everything behind it, so the test also checks the last line style
// and the edges that follow the style arrays.
TEST_F(ShapeTest, StyleCountsTakeTheEscapeByTagType)
{
    struct count_case
    {
        int tag;
        int fills;
        int lines;
    };
    // DefineShape reads a fill count byte of 0xFF as 255 styles; DefineShape2 reads a 16-bit count
    // after it; line counts take the escape in every tag.
    const count_case cases[] = {{2, 255, 1}, {22, 300, 1}, {2, 3, 300}, {32, 255, 255}};
    for (const count_case& c : cases)
    {
        SwfShape s;
        s.fills.assign(c.fills, shape_test::solid(1, 2, 3));
        SwfLineStyle line;
        line.width = 77;
        s.lines.assign(c.lines, line);
        s.records = shape_test::square_records(0, 0, 100, 1, -1, 1);
        shape_character_def* shape = read_shape(c.tag, s);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->m_fill_styles.size(), c.fills) << c.tag;
        ASSERT_EQ(shape->m_line_styles.size(), c.lines) << c.tag;
        EXPECT_EQ(shape->m_line_styles[c.lines - 1].m_width, 77) << c.tag;
        ASSERT_EQ(shape->m_paths.size(), 1) << c.tag;
        EXPECT_EQ(shape->m_paths[0].m_edges.size(), 4) << c.tag;
    }
}

// Each block uses a fresh shape and checks one way in which a style record affects the path list:
// splitting a path, adding a style block, or naming a style when there are none.
TEST_F(ShapeTest, StyleChangesCloseAndStartPathsAsRecorded)
{
    // Three edges with fill 1, then a line style alone: the first path closes with three edges and
    // the next starts at the pen with the old fill.
    {
        SwfShape s;
        s.fills = {shape_test::solid(1, 1, 1)};
        s.lines = {SwfLineStyle()};
        // The pen goes (100, 0), (100, 100), (0, 100) before the line style changes, so the second
        // path must start at (0, 100) and its single edge returns to the origin.
        s.records = {SwfShapeRecord::styles(1, -1, -1), SwfShapeRecord::straight(100, 0),
                     SwfShapeRecord::straight(0, 100),  SwfShapeRecord::straight(-100, 0),
                     SwfShapeRecord::styles(-1, -1, 1), SwfShapeRecord::straight(0, -100)};
        shape_character_def* shape = read_shape(22, s);
        ASSERT_EQ(shape->m_paths.size(), 2);
        EXPECT_EQ(shape->m_paths[0].m_edges.size(), 3);
        EXPECT_EQ(shape->m_paths[0].m_line, 0);
        EXPECT_EQ(shape->m_paths[1].m_fill0, 1);
        EXPECT_EQ(shape->m_paths[1].m_line, 1);
        EXPECT_EQ(shape->m_paths[1].m_ax, 0.0f);
        EXPECT_EQ(shape->m_paths[1].m_ay, 100.0f);
        EXPECT_EQ(shape->m_paths[1].m_edges.size(), 1);
    }
    // New styles: a marker path, and fill 1 of the new block is style 3 overall.
    {
        SwfShape s;
        s.fills = {shape_test::solid(1, 1, 1), shape_test::solid(2, 2, 2)};
        // This square uses fill 2 of the first block. It keeps that index after the second block
        // is appended, while fill 1 of the new block is shifted by the two earlier styles: 2 + 1 =
        // 3.
        std::vector<SwfShapeRecord> records = shape_test::square_records(0, 0, 100, 2, -1, -1);
        SwfShapeRecord fresh;
        fresh.newStyles = true;
        fresh.newFills = {shape_test::solid(3, 3, 3)};
        records.push_back(fresh);
        const std::vector<SwfShapeRecord> second = shape_test::square_records(500, 0, 100, 1, -1, -1);
        records.insert(records.end(), second.begin(), second.end());
        s.records = records;
        shape_character_def* shape = read_shape(22, s);
        ASSERT_EQ(shape->m_fill_styles.size(), 3);
        EXPECT_EQ(shape->m_fill_styles[2].m_color.m_r, 3);
        ASSERT_EQ(shape->m_paths.size(), 3);
        EXPECT_EQ(shape->m_paths[0].m_fill0, 2);
        EXPECT_TRUE(shape->m_paths[1].m_new_shape);
        EXPECT_TRUE(shape->m_paths[1].is_empty());
        EXPECT_EQ(shape->m_paths[2].m_fill0, 3);
        EXPECT_EQ(shape->m_paths[2].m_ax, 500.0f);
    }
    // Fill bits 0: the fill flag reads no field, so the next edge still reads right.
    {
        SwfShape s;
        s.lines = {SwfLineStyle()};
        SwfShapeRecord change = SwfShapeRecord::styles(1, -1, 1);
        // The record asks for fill 1, but without fill styles the index has no bits to hold it, so
        // fill 0 is expected. Reading a bit for it anyway would misalign the edge, which the 64
        // checks.
        s.records = {change, SwfShapeRecord::straight(64, 0)};
        shape_character_def* shape = read_shape(22, s);
        ASSERT_EQ(shape->m_paths.size(), 1);
        EXPECT_EQ(shape->m_paths[0].m_fill0, 0);
        EXPECT_EQ(shape->m_paths[0].m_line, 1);
        ASSERT_EQ(shape->m_paths[0].m_edges.size(), 1);
        EXPECT_EQ(shape->m_paths[0].m_edges[0].m_ax, 64.0f);
    }
}

/// A path through the given corners back to the first (straight edges).
path polygon_path(const std::vector<std::pair<float, float>>& corners, int fill0, int laps = 1)
{
    path p(corners[0].first, corners[0].second, fill0, 0, 0);
    for (int lap = 0; lap < laps; ++lap)
    {
        // Starting at 1 and wrapping with the modulo closes the outline: three corners give edges
        // to corners 1, 2 and 0. The corner list must not be empty. More laps repeat those edges
        // in the same path, which changes how often a ray crosses the outline.
        for (std::size_t i = 1; i <= corners.size(); ++i)
        {
            const auto& c = corners[i % corners.size()];
            p.m_edges.push_back(edge(c.first, c.second, c.first, c.second));
        }
    }
    return p;
}

// Each path is judged by its own crossings and one path that contains the point is enough. That is
// why the ring's hole counts as inside, although drawing leaves it empty, while two laps in one
// path cancel out.
TEST_F(ShapeTest, PointTestsFollowTheBoundAndEachPathAlone)
{
    const std::vector<std::pair<float, float>> outer = {{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}};
    const std::vector<std::pair<float, float>> inner = {
        {1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}};
    // Reaches 100 twips past the bound on each side, so a point at x = 3000 lies well within the
    // outline and the result depends on whether the bound includes its border.
    const std::vector<std::pair<float, float>> wide = {
        {-100, -100}, {3100, -100}, {3100, 3100}, {-100, 3100}};
    struct point_case
    {
        const char* name;
        std::vector<path> paths;
        float x;
        float y;
        bool inside;
    };
    // Halfway along, the curve is at x = 2000/4 - 1000/2 + 2000/4 = 500 and y = 1500. So x = 1000
    // lies between the curve and the closing edge at x = 2000, and x = 100 lies outside. The
    // control at x = -1000 is left of both points, so comparing with it alone could not tell them
    // apart.
    path curved(2000, 0, 1, 0, 0);
    curved.m_edges.push_back(edge(-1000, 1500, 2000, 3000)); // bulges left past x = 500
    curved.m_edges.push_back(edge(2000, 0, 2000, 0));
    const point_case cases[] = {
        {"inside a square", {polygon_path(outer, 1)}, 1500, 1500, true},
        {"on the bound's border", {polygon_path(wide, 1)}, 3000, 1500, true},
        {"outside the bound", {polygon_path(outer, 1)}, 3001, 1500, false},
        {"in the hole of a two-path ring",
         {polygon_path(outer, 1), polygon_path(inner, 1)},
         1500,
         1500,
         true},
        {"twice round the same square", {polygon_path(outer, 1, 2)}, 1500, 1500, false},
        {"fill reset to -1", {polygon_path(outer, -1)}, 1500, 1500, false},
        {"no fill, closed outline", {polygon_path(outer, 0)}, 1500, 1500, true},
        {"curve with its control left of the point", {curved}, 1000, 1500, true},
        {"left of that curve", {curved}, 100, 1500, false},
    };
    for (const point_case& c : cases)
    {
        shape_character_def shape(get_player());
        // A definition built by hand has no bound from a file, and the point test rejects points
        // outside the bound before paths matter, so it has to be set here.
        shape.m_bound = flashrt::rect(0, 3000, 0, 3000);
        for (const path& p : c.paths)
        {
            shape.m_paths.push_back(p);
        }
        EXPECT_EQ(shape.point_test_local(c.x, c.y), c.inside) << c.name;
    }
}

// Glyph outlines are bare shape records without bounds or style arrays. Reading them must still
// produce the path, and the bound must be zero rather than left unset.
TEST_F(ShapeTest, GlyphShapesStartWithAZeroBound)
{
    SwfWriter w;
    testsupport::writeShapeRecords(w, 22, 1, 0, shape_test::square_records(0, 0, 100, 1, -1, -1));
    // An empty movie is enough here: the read call takes a movie argument, but the records come
    // from a separate stream.
    m_def = load(SwfWriter());
    std::vector<std::uint8_t> bytes = w.bytes();
    smart_ptr<shape_character_def> glyph = new (swf::MEMHINT_DEFAULT) shape_character_def(get_player());
    SwfWriter tag;
    // The stream is read through an open and a close tag, so the bare records are wrapped in one.
    // The record format comes from the 22 passed to read, not from this wrapper's code.
    tag.writeTag(2, bytes, true);
    testsupport::MemoryFile file(tag.bytes());
    {
        flashrt::stream in(file.file(), false);
        in.open_tag();
        glyph->read(&in, 22, false, m_def.get_ptr());
        in.close_tag();
    }
    // Starts with nonzero values so that a get_bound that wrote nothing would fail the checks.
    flashrt::rect bound(1, 2, 3, 4);
    glyph->get_bound(&bound);
    EXPECT_EQ(bound.m_x_min, 0.0f);
    EXPECT_EQ(bound.m_x_max, 0.0f);
    EXPECT_EQ(bound.m_y_min, 0.0f);
    EXPECT_EQ(bound.m_y_max, 0.0f);
    ASSERT_EQ(glyph->m_paths.size(), 1);
    EXPECT_EQ(glyph->m_paths[0].m_edges.size(), 4);
}

// Follows one shape through the whole chain: tag, placement, instance on the display list, hit
// test, and finally the strip handed to the renderer.
TEST_F(ShapeTest, APlacedSquareDrawsItsPixelsThroughTheHandler)
{
    // 100 × 100 pixels = 2000 × 2000 twips, placed at (200, 300) twips.
    SwfShape s;
    s.bounds[1] = 2000;
    s.bounds[3] = 2000;
    s.fills = {shape_test::solid(255, 0, 0)};
    s.records = shape_test::square_records(0, 0, 2000, 1, -1, -1);
    SwfWriter w;
    testsupport::writeDefineShape(w, 32, 1, s);
    movie_test::place(w, 1, 1, "square", 200, 300);
    testsupport::writeShowFrame(w);
    m_def = load(w);
    // Keeps the instance tree alive while the raw movie and character pointers below are in use.
    smart_ptr<flashrt::root> r = m_def->create_instance();
    flashrt::sprite_instance* movie = static_cast<flashrt::sprite_instance*>(r->get_root_movie());
    flashrt::character* ch = movie->get_display_list().get_character_at_depth(1);
    ASSERT_NE(ch, nullptr);
    EXPECT_TRUE(ch->is(flashrt::AS_GENERIC_CHARACTER));
    // Less the placement of (200, 300) this is (1000, 1000), the centre of the square.
    EXPECT_TRUE(ch->hit_test(1200, 1300));

    m_handler.handler.strips.clear();
    movie->display();
    ASSERT_EQ(m_handler.handler.strips.size(), 1u);
    const auto& strip = m_handler.handler.strips[0];
    // The placement travels in the matrix and the strip's coordinates stay in the shape's own
    // space. The covered pixels therefore run from 0 to 99 on both axes instead of being shifted
    // by 10 and 15.
    EXPECT_EQ(strip.m.m_[0][2], 200.0f);
    EXPECT_EQ(strip.m.m_[1][2], 300.0f);
    EXPECT_EQ(strip.fill_color, flashrt::rgba(255, 0, 0, 255));
    EXPECT_EQ(strip.fill_bitmap, nullptr);
    const std::set<std::pair<int, int>> pixels = covered();
    EXPECT_EQ(pixels.size(), 10000u);
    EXPECT_EQ(pixels.count({0, 0}), 1u);
    EXPECT_EQ(pixels.count({99, 99}), 1u);
    EXPECT_EQ(pixels.count({100, 50}), 0u);
}

// Compares drawn areas with areas worked out by hand, for straight outlines and for a flattened
// curve.
TEST_F(ShapeTest, ARingLeavesItsHoleAndACurveCoversItsArea)
{
    shape_character_def ring(get_player());
    // Fill indices count from 1, so index 1 needs one style in the array; paths with an index
    // beyond the array are not drawn.
    ring.m_fill_styles.push_back(flashrt::fill_style());
    // Outer 300 px square clockwise, inner 100 px square the other way round.
    ring.m_paths.push_back(polygon_path({{0, 0}, {6000, 0}, {6000, 6000}, {0, 6000}}, 1));
    ring.m_paths.push_back(polygon_path({{2000, 2000}, {2000, 4000}, {4000, 4000}, {4000, 2000}}, 1));
    ring.display(flashrt::matrix(), flashrt::cxform(), 1.0f, ring.m_fill_styles, ring.m_line_styles);
    std::set<std::pair<int, int>> pixels = covered();
    // Straight edges on whole pixels give an exact count. The hole spans pixels 100 to 199 on both
    // axes, so (150, 150) is empty and (50, 150) is filled.
    EXPECT_EQ(pixels.size(), 90000u - 10000u);
    EXPECT_EQ(pixels.count({150, 150}), 0u);
    EXPECT_EQ(pixels.count({50, 150}), 1u);

    // The region between a 200 px chord and a parabola whose peak lies 100 px off it:
    // 2/3 × 200 × 100 px². Flattening at 15 twips loses at most 0.75 px along its 296 px length.
    m_handler.handler.strips.clear();
    shape_character_def dome(get_player());
    dome.m_fill_styles.push_back(flashrt::fill_style());
    path p(0, 0, 1, 0, 0);
    p.m_edges.push_back(edge(4000, 0, 4000, 0));
    // The control lies 4000 twips off the chord and the curve reaches half of that, 2000 twips or
    // 100 px.
    p.m_edges.push_back(edge(2000, 4000, 0, 0));
    dome.m_paths.push_back(p);
    dome.display(flashrt::matrix(), flashrt::cxform(), 1.0f, dome.m_fill_styles, dome.m_line_styles);
    pixels = covered();
    const double analytic = 2.0 / 3.0 * 200.0 * 100.0;
    // The area is about 13333 px². Counting pixel centres only approximates it, so 250 px are
    // allowed either way. The lower limit also allows for flattening, since chords cut inside the
    // curve: 0.75 × 296 = 222 px.
    EXPECT_LE(static_cast<double>(pixels.size()), analytic + 250.0);
    EXPECT_GE(static_cast<double>(pixels.size()), analytic - 0.75 * 296.0 - 250.0);
}

flashrt::matrix scaled(float s)
{
    flashrt::matrix m;
    m.m_[0][0] = s;
    m.m_[1][1] = s;
    return m;
}

// Keeps the cache's own order, so comparing the result checks both which mesh sets exist and that
// the coarsest comes first.
std::vector<float> tolerances(const shape_character_def& shape)
{
    std::vector<float> result;
    for (int i = 0; i < shape.get_cached_meshes().size(); ++i)
    {
        result.push_back(shape.get_cached_meshes()[i]->get_error_tolerance());
    }
    return result;
}

// The wanted tolerance is 20 / (scale × pixel scale). A new set is built at three quarters of it,
// and a set of tolerance t serves wanted values above t and up to 3t. For scale 2 that means 10
// wanted and 7.5 built, because 10 is below the existing 15. The steps share one shape, so each
// row's cache includes what earlier rows built and their order matters.
TEST_F(ShapeTest, MeshSetsAreCachedPerToleranceBand)
{
    shape_character_def shape(get_player());
    shape.m_fill_styles.push_back(flashrt::fill_style());
    shape.m_paths.push_back(polygon_path({{0, 0}, {100, 0}, {100, 100}}, 1));
    const flashrt::cxform cx;
    struct step
    {
        float scale;
        float pixel_scale;
        std::vector<float> cache;
    };
    const step steps[] = {
        {1.0f, 1.0f, {15.0f}},              // wanted 20: built at 15
        {1.0f, 1.0f, {15.0f}},              // 20 lies in (15, 45]: reused
        {2.0f, 1.0f, {15.0f, 7.5f}},        // wanted 10
        {0.4f, 1.0f, {37.5f, 15.0f, 7.5f}}, // wanted 50 > 45: the walk stops at once
        {1.0f, 2.0f, {37.5f, 15.0f, 7.5f}}, // wanted 10 lies in (7.5, 22.5]
        {0.0f, 1.0f, {37.5f, 15.0f, 7.5f}}, // zero scale: nothing drawn or built
        {1.0f, 0.0f, {37.5f, 15.0f, 7.5f}}, // zero pixel scale: infinite tolerance, nothing built
        {1.0f, NAN, {37.5f, 15.0f, 7.5f}},  // not a number: nothing built
    };
    for (const step& s : steps)
    {
        // Strips pile up across steps, so drawing is detected by growth, not by a nonzero count.
        const std::size_t before = m_handler.handler.strips.size();
        shape.display(scaled(s.scale), cx, s.pixel_scale, shape.m_fill_styles, shape.m_line_styles);
        EXPECT_EQ(tolerances(shape), s.cache) << s.scale << " " << s.pixel_scale;
        const bool drawn = m_handler.handler.strips.size() > before;
        // Reusing a cached set must still draw. The comparison is false for NaN as well as for
        // zero, which covers both unusable pixel scales.
        EXPECT_EQ(drawn, s.scale != 0.0f && s.pixel_scale > 0.0f) << s.scale << " " << s.pixel_scale;
    }
    shape.flush_cache();
    EXPECT_TRUE(tolerances(shape).empty());
}

TEST_F(ShapeTest, MeshSetsDrawFillsInStyleOrderThenLines)
{
    shape_character_def shape(get_player());
    flashrt::fill_style red;
    red.m_color = flashrt::rgba(255, 0, 0, 255);
    flashrt::fill_style blue;
    blue.m_color = flashrt::rgba(0, 0, 255, 255);
    shape.m_fill_styles.push_back(red);
    shape.m_fill_styles.push_back(blue);
    flashrt::line_style line;
    line.m_width = 60;
    shape.m_line_styles.push_back(line);
    // The line arrives first, then blue's square, then red's.
    path lined(0, 0, 0, 0, 1);
    lined.m_edges.push_back(edge(50, 50, 50, 50));
    shape.m_paths.push_back(lined);
    // Blue is style 2 and red is style 1. Adding blue's path first makes path order and style
    // order disagree, so the result shows which one decides.
    shape.m_paths.push_back(polygon_path({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 2));
    shape.m_paths.push_back(polygon_path({{200, 0}, {300, 0}, {300, 100}, {200, 100}}, 1));
    // Indices beyond the style arrays (a malformed file) are kept but not drawn.
    shape.m_paths.push_back(polygon_path({{400, 0}, {500, 0}, {500, 100}, {400, 100}}, 9));
    path bad_line(0, 0, 0, 0, 7);
    bad_line.m_edges.push_back(edge(10, 10, 10, 10));
    shape.m_paths.push_back(bad_line);

    shape.display(flashrt::matrix(), flashrt::cxform(), 1.0f, shape.m_fill_styles, shape.m_line_styles);
    const auto& strips = m_handler.handler.strips;
    ASSERT_EQ(strips.size(), 3u);
    EXPECT_FALSE(strips[0].line);
    EXPECT_EQ(strips[0].fill_color, red.m_color);
    // Red's square is the one starting at x = 200, so this confirms that the geometry was
    // reordered along with the colour.
    EXPECT_EQ(strips[0].coords[0], 200.0f);
    EXPECT_FALSE(strips[1].line);
    EXPECT_EQ(strips[1].fill_color, blue.m_color);
    EXPECT_TRUE(strips[2].line);
    EXPECT_EQ(strips[2].line_width, 60.0f);
    EXPECT_EQ(strips[2].coords, (std::vector<float>{0, 0, 50, 50}));
    const std::vector<std::string>& calls = m_handler.handler.calls;
    ASSERT_GE(calls.size(), 2u);
    // The transforms have to reach the handler before the geometry that they apply to.
    EXPECT_EQ(calls[0], "set_matrix");
    EXPECT_EQ(calls[1], "set_cxform");
}

// Feeds trapezoids to a fresh stripper in the given order and flattens the points into x, y pairs,
// so that expected strips can be written as plain numbers.
std::vector<float> joined(const std::vector<std::vector<flashrt::point>>& traps)
{
    flashrt::tri_stripper stripper;
    for (const auto& t : traps)
    {
        stripper.add_trapezoid(t[0], t[1], t[2], t[3]);
    }
    flashrt::array<flashrt::point> out;
    stripper.flush(&out);
    std::vector<float> coords;
    for (int i = 0; i < out.size(); ++i)
    {
        coords.push_back(out[i].m_x);
        coords.push_back(out[i].m_y);
    }
    return coords;
}

// A trapezoid whose top edge equals the strip's last edge adds just its two lower points.
// Otherwise a new strip begins, and flushing links it to an earlier one that ends where it starts.
// In the third case (10, 10) is repeated twice between the strips, giving 4 + 2 + 4 = 10 points;
// in the fourth the shared corner is used once, giving 4 + 3 = 7.
TEST_F(ShapeTest, TrapezoidsJoinIntoOneStripPerStyle)
{
    using flashrt::point;
    struct join_case
    {
        const char* name;
        std::vector<std::vector<point>> traps; // l0, r0, l1, r1
        std::vector<float> strip;
    };
    const join_case cases[] = {
        {"stacked trapezoids extend one strip to six points",
         {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {{0, 10}, {10, 10}, {0, 20}, {10, 20}}},
         {0, 0, 10, 0, 0, 10, 10, 10, 0, 20, 10, 20}},
        {"a triangle on top starts its own strip, the next extends it",
         {{{5, 0}, {5, 0}, {0, 10}, {10, 10}}, {{0, 10}, {10, 10}, {0, 20}, {10, 20}}},
         {5, 0, 5, 0, 0, 10, 10, 10, 0, 20, 10, 20}},
        {"strips meeting at one point join with degenerate triangles",
         {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {{10, 10}, {20, 10}, {10, 20}, {20, 20}}},
         {0, 0, 10, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20, 10, 10, 20, 20, 20}},
        {"a strip starting on the reversed last edge reuses it",
         {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {{10, 10}, {0, 10}, {10, 30}, {0, 30}}},
         {0, 0, 10, 0, 0, 10, 10, 10, 0, 10, 10, 30, 0, 30}},
    };
    for (const join_case& c : cases)
    {
        EXPECT_EQ(joined(c.traps), c.strip) << c.name;
    }
}

// Passes if every round finishes; no result is compared, because a damaged tag has no defined
// picture. The base shape mixes a solid fill, a gradient, a line, curves and extreme coordinates
// to reach many branches.
TEST_F(ShapeTest, MutatedShapeTagsNeitherCrashNorRunAway)
{
    SwfShape s;
    s.bounds[1] = 4000;
    s.bounds[3] = 4000;
    s.fills = {shape_test::solid(1, 2, 3)};
    SwfFillStyle gradient;
    gradient.type = 0x10;
    gradient.gradient = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
    s.fills.push_back(gradient);
    s.lines = {SwfLineStyle()};
    s.records = shape_test::square_records(0, 0, 4000, 1, 2, 1);
    s.records.push_back(SwfShapeRecord::curve(2000, 2000, -2000, 2000));
    // Puts the pen about half a billion twips from the origin, so the curve after it combines a
    // huge position with very large offsets.
    SwfShapeRecord far = SwfShapeRecord::move(1 << 29, -(1 << 29));
    s.records.push_back(far);
    s.records.push_back(SwfShapeRecord::curve(65535, 65535, -65535, 65535));
    SwfWriter base;
    testsupport::writeDefineShape(base, 83, 1, s);
    // A fixed seed makes every run use the same mutations, so a failure can be repeated.
    std::mt19937 rng(5151);
    // The scales ask for tolerances of 20, 2,000,000 and 0.002 twips, then for none at all. The
    // very fine one puts the most strain on curve subdivision.
    const float scales[] = {1.0f, 1e-5f, 1e4f, 0.0f};
    for (int round = 0; round < 200; ++round)
    {
        // Each round starts from the intact bytes, so damage does not build up and a round holds
        // at most four flipped bits.
        std::vector<std::uint8_t> bytes = base.bytes();
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f)
        {
            // The first six bytes, the size of a long SWF tag header, are never flipped, so the
            // changes fall in what follows. The same bit can be picked twice, which restores it.
            bytes[6 + rng() % (bytes.size() - 6)] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        }
        SwfWriter tags;
        tags.writeBytes(bytes.data(), bytes.size());
        m_def = load(tags);
        flashrt::character_def* def = m_def->get_character_def(1);
        // A flip may change the character id or make the tag unreadable, leaving no character 1 to
        // exercise.
        if (def == nullptr)
        {
            continue;
        }
        shape_character_def* shape = static_cast<shape_character_def*>(def);
        for (float scale : scales)
        {
            shape->display(scaled(scale), flashrt::cxform(), 1.0f, shape->m_fill_styles,
                           shape->m_line_styles);
        }
        shape->point_test_local(100, 100);
        // Dropping the recording each round keeps memory from growing over 200 rounds of four
        // draws.
        m_handler.handler.strips.clear();
        m_handler.handler.calls.clear();
    }
}

} // namespace
