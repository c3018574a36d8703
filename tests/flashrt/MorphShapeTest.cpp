/*
 * Tests morph shapes from the tag bytes to the drawn strips. Each test describes a start and an
 * end shape, writes them as a morph tag, loads the tag as a small movie and looks at the resulting
 * definition. Drawing an instance at a ratio fills the definition's own paths, styles and bound
 * with values between the two shapes, and these are what most checks read afterwards. The mesh
 * made from them stays with the definition between draws. The last test feeds damaged tags through
 * the same path and only requires that it finishes.
 */
#include "ShapeTestSupport.h"

#include "flashrt/character.h"
#include "flashrt/mesh_set.h"
#include "flashrt/morph2_character_def.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using flashrt::morph2_character_def;
using flashrt::movie_def_impl;
using flashrt::smart_ptr;
using testsupport::SwfFillStyle;
using testsupport::SwfMorphFillStyle;
using testsupport::SwfMorphLineStyle;
using testsupport::SwfMorphShape;
using testsupport::SwfShapeRecord;
using testsupport::SwfWriter;

namespace
{

// Holds the loaded movie and one instance for a test. A definition must be read before it can be
// drawn.
class MorphShapeTest : public movie_test::movie_fixture
{
protected:
    // Writes `morph` as character 1 under the given tag code and loads it. The returned pointer
    // owns nothing; m_def keeps the movie, and the next call replaces it.
    morph2_character_def* read_morph(int tag, const SwfMorphShape& morph)
    {
        SwfWriter w;
        testsupport::writeDefineMorphShape(w, tag, 1, morph);
        m_def = load(w);
        return static_cast<morph2_character_def*>(m_def->get_character_def(1));
    }

    /// An instance of `morph` at `ratio`, drawn with a uniform scale.
    void draw(morph2_character_def* morph, float ratio, float scale = 1.0f)
    {
        // The instance is made on the first draw and reused by later ones, whatever `morph` is
        // passed. A test that loads another definition must set m_instance to null first, or the
        // old instance would be drawn with the new definition.
        if (m_instance == nullptr)
        {
            m_instance = morph->create_character_instance(nullptr, 1);
        }
        m_instance->set_ratio(ratio);
        flashrt::matrix m;
        m.m_[0][0] = scale;
        m.m_[1][1] = scale;
        m_instance->set_matrix(m);
        morph->display(m_instance.get_ptr());
    }

    smart_ptr<movie_def_impl> m_def;
    smart_ptr<flashrt::character> m_instance;
};

SwfMorphFillStyle solid_pair(testsupport::SwfColor a, testsupport::SwfColor b)
{
    SwfMorphFillStyle f;
    f.start.color = a;
    f.end.color = b;
    return f;
}

// Builds one path for each pair of start x and edge count, beginning at y = 0. Edge lengths grow
// by 100, so each edge ends at a y of its own: a pair {0, 3} gives anchors at 100, 300 and 600.
// That lets a test tell from the y value which edge was used. With `styled` each move also selects
// a style, as start shapes need; end shapes pass false because they carry edges only.
std::vector<SwfShapeRecord> runs(const std::vector<std::pair<int, int>>& starts_and_edges, bool styled)
{
    std::vector<SwfShapeRecord> records;
    for (const auto& run : starts_and_edges)
    {
        SwfShapeRecord move = styled ? SwfShapeRecord::styles(1, -1, -1) : SwfShapeRecord();
        move.moveTo = true;
        // The move is absolute, while the edges that follow are offsets from the current point.
        move.moveX = run.first;
        move.moveY = 0;
        records.push_back(move);
        for (int e = 0; e < run.second; ++e)
        {
            records.push_back(SwfShapeRecord::straight(0, 100 * (e + 1)));
        }
    }
    return records;
}

TEST_F(MorphShapeTest, ReadsPairedStylesOfBothTags)
{
    for (int tag : {46, 84})
    {
        SwfMorphShape m;
        m.startBounds[1] = 100;
        m.endBounds[1] = 300;
        // Set for both tags, but only tag 84 has a place for this flag, so a shape read from tag
        // 46 must report false.
        m.usesScalingStrokes = true;
        m.fills.push_back(solid_pair({1, 2, 3, 4}, {5, 6, 7, 8}));
        SwfMorphFillStyle g;
        g.start.type = 0x12;
        g.end.type = 0x12;
        // 18 stops are more than four bits can count, so a reader that masks the count to its low
        // bits would return too few. The largest ratio, 17 * 12 = 204, still fits a byte.
        for (int i = 0; i < 18; ++i)
        {
            g.start.gradient.push_back(
                {static_cast<std::uint8_t>(i * 10), {static_cast<std::uint8_t>(i), 0, 0, 255}});
            g.end.gradient.push_back(
                {static_cast<std::uint8_t>(i * 12), {0, static_cast<std::uint8_t>(i), 0, 255}});
        }
        m.fills.push_back(g);
        SwfMorphLineStyle line;
        line.start.width = 20;
        line.end.width = 40;
        line.start.color = {9, 9, 9, 9};
        line.end.color = {1, 1, 1, 1};
        m.lines.push_back(line);
        SwfMorphLineStyle filled;
        filled.start.width = 10;
        filled.end.width = 10;
        // Only tag 84 can give a line a fill. Under tag 46 the same line is written with its plain
        // colour, hence the two expected colours below.
        filled.start.hasFill = tag == 84;
        filled.start.join = 2;
        filled.start.miterLimit = 7;
        filled.fill = solid_pair({3, 3, 3, 3}, {4, 4, 4, 4});
        filled.start.color = {0, 0, 0, 0};
        m.lines.push_back(filled);
        // The end run starts at x = 500 and the start run at 0, so a mix-up of the two shapes
        // shows in m_ax.
        m.startRecords = runs({{0, 2}}, true);
        m.endRecords = runs({{500, 2}}, false);
        const std::string what = "tag " + std::to_string(tag);
        morph2_character_def* morph = read_morph(tag, m);
        ASSERT_NE(morph, nullptr) << what;
        const auto* start = morph->get_start_shape();
        const auto* end = morph->get_end_shape();
        EXPECT_EQ(start->m_bound.m_x_max, 100.0f);
        EXPECT_EQ(end->m_bound.m_x_max, 300.0f);
        EXPECT_EQ(morph->m_uses_scaling_strokes, tag == 84) << what;
        ASSERT_EQ(start->m_fill_styles.size(), 2) << what;
        EXPECT_EQ(start->m_fill_styles[0].m_color, flashrt::rgba(1, 2, 3, 4)) << what;
        EXPECT_EQ(end->m_fill_styles[0].m_color, flashrt::rgba(5, 6, 7, 8)) << what;
        // 0x12 records: all eight bits count.
        ASSERT_EQ(start->m_fill_styles[1].m_gradients.size(), 18) << what;
        ASSERT_EQ(end->m_fill_styles[1].m_gradients.size(), 18) << what;
        EXPECT_EQ(end->m_fill_styles[1].m_gradients[17].m_ratio, 204) << what;
        EXPECT_EQ(start->m_fill_styles[1].m_gradients[17].m_color.m_r, 17) << what;
        EXPECT_EQ(start->m_fill_styles[1].m_gradient_bitmap_info, nullptr) << what;
        ASSERT_EQ(start->m_line_styles.size(), 2) << what;
        EXPECT_EQ(end->m_line_styles[0].m_width, 40) << what;
        EXPECT_EQ(start->m_line_styles[0].m_color, flashrt::rgba(9, 9, 9, 9)) << what;
        // A DefineMorphShape2 line with a fill keeps white.
        const flashrt::rgba expected = tag == 84 ? flashrt::rgba() : flashrt::rgba(0, 0, 0, 0);
        EXPECT_EQ(start->m_line_styles[1].m_color, expected) << what;
        ASSERT_EQ(start->m_paths.size(), 1) << what;
        ASSERT_EQ(end->m_paths.size(), 1) << what;
        EXPECT_EQ(end->m_paths[0].m_ax, 500.0f) << what;
        EXPECT_EQ(end->m_paths[0].m_edges.size(), 2) << what;
        // The interpolated arrays have the start shape's sizes.
        ASSERT_EQ(morph->m_paths.size(), 1) << what;
        EXPECT_EQ(morph->m_paths[0].m_edges.size(), 2) << what;
        EXPECT_EQ(morph->m_fill_styles[1].m_gradients.size(), 18) << what;
    }
}

TEST_F(MorphShapeTest, EndEdgesAreWalkedAcrossTheirOwnPaths)
{
    SwfMorphShape m;
    m.fills.push_back(solid_pair({255, 0, 0, 255}, {0, 0, 255, 255}));
    SwfMorphLineStyle line;
    line.start.width = 20;
    line.end.width = 21;
    m.lines.push_back(line);
    // Start paths of 3 and 2 edges against end paths of 2, 1 and 2 edges.
    m.startRecords = runs({{0, 3}, {1000, 2}}, true);
    // Both sides have five edges in total but are split differently, so pairing path with path
    // would leave the third edge of the first start path without a partner.
    m.endRecords = runs({{10000, 2}, {20000, 1}, {30000, 2}}, false);
    morph2_character_def* morph = read_morph(46, m);
    ASSERT_NE(morph, nullptr);

    draw(morph, 0.0f);
    ASSERT_EQ(morph->m_paths.size(), 2);
    // Ratio 0: the start shape with its fill sides swapped.
    EXPECT_EQ(morph->m_paths[0].m_fill0, 0);
    EXPECT_EQ(morph->m_paths[0].m_fill1, 1);
    EXPECT_EQ(morph->m_paths[0].m_ax, 0.0f);
    EXPECT_EQ(morph->m_paths[0].m_edges[2].m_ay, 600.0f);

    draw(morph, 1.0f);
    // These refer to the morph's interpolated arrays, which the next draw writes over, so they
    // have to be checked before it.
    const auto& p0 = morph->m_paths[0];
    const auto& p1 = morph->m_paths[1];
    EXPECT_EQ(p0.m_ax, 10000.0f); // end path 0's start
    struct edge_case
    {
        const flashrt::edge& e;
        float x;
        float y;
    };
    // End edges (0,0), (0,1), (1,0) for the first start path; end path 2 for the second.
    const edge_case cases[] = {{p0.m_edges[0], 10000, 100},
                               {p0.m_edges[1], 10000, 300},
                               {p0.m_edges[2], 20000, 100},
                               {p1.m_edges[0], 30000, 100},
                               {p1.m_edges[1], 30000, 300}};
    for (const edge_case& c : cases)
    {
        EXPECT_EQ(c.e.m_ax, c.x);
        EXPECT_EQ(c.e.m_ay, c.y);
    }
    // The second start path begins where end path 2 does, since the first one has used up end
    // paths 0 and 1.
    EXPECT_EQ(p1.m_ax, 30000.0f);

    draw(morph, 0.5f);
    EXPECT_EQ(morph->m_line_styles[0].m_width, 21); // 20.5 + 0.5 truncated
    // Red falls from 255 and blue rises to 255; both are 127.5 halfway and round up to 128.
    EXPECT_EQ(morph->m_fill_styles[0].m_color, flashrt::rgba(128, 0, 128, 255));
    EXPECT_EQ(morph->m_paths[0].m_ax, 5000.0f);
    // The bound comes from the bounds in the tag, which this test leaves unset, and not from the
    // edges, which reach x = 5000 and beyond.
    EXPECT_EQ(morph->m_bound.m_x_max, 0.0f);
}

TEST_F(MorphShapeTest, TheMeshIsRebuiltOnlyWhenTheRatioChanges)
{
    SwfMorphShape m;
    m.fills.push_back(solid_pair({255, 0, 0, 255}, {0, 0, 255, 255}));
    SwfMorphLineStyle line;
    line.start.width = 20;
    line.end.width = 40;
    m.lines.push_back(line);
    std::vector<SwfShapeRecord> square = shape_test::square_records(0, 0, 2000, 1, -1, -1);
    m.startRecords = square;
    // The end shape is the same square, but its first record becomes a plain move because end
    // records select no styles.
    square[0] = SwfShapeRecord::move(0, 0);
    m.endRecords = square;
    morph2_character_def* morph = read_morph(46, m);
    ASSERT_NE(morph, nullptr);

    draw(morph, 0.5f, 0.0f);
    EXPECT_EQ(morph->get_mesh(), nullptr) << "a zero scale builds nothing";
    EXPECT_TRUE(m_handler.handler.strips.empty());

    // The ratio is the same as in the draw before, yet a mesh is built now: the draw at scale zero
    // must not count as having handled this ratio.
    draw(morph, 0.5f, 1.0f);
    ASSERT_NE(morph->get_mesh(), nullptr);
    EXPECT_EQ(morph->get_mesh()->get_error_tolerance(), 15.0f);
    EXPECT_EQ(m_handler.handler.strips.size(), 1u);
    EXPECT_EQ(m_handler.handler.strips[0].fill_color, flashrt::rgba(128, 0, 128, 255));
    // The strip is drawn a second time from the mesh made at scale 1, so its tolerance stays at
    // 15.
    draw(morph, 0.5f, 2.0f);
    EXPECT_EQ(morph->get_mesh()->get_error_tolerance(), 15.0f) << "scale alone reuses the mesh";
    EXPECT_EQ(m_handler.handler.strips.size(), 2u);
    // Building at scale 2 halves the tolerance, 15 / 2 = 7.5, which shows that the current scale
    // is used once a rebuild happens.
    draw(morph, 0.75f, 2.0f);
    EXPECT_EQ(morph->get_mesh()->get_error_tolerance(), 7.5f) << "a new ratio builds anew";
}

// The start shape has 3 + 2 edges and the end shape only 2. At ratio 1 the first two edges reach
// the end shape, while the third edge and the whole second path keep their start positions.
TEST_F(MorphShapeTest, AnEndShapeThatRunsOutLeavesTheStartValues)
{
    SwfMorphShape m;
    m.fills.push_back(solid_pair({255, 0, 0, 255}, {0, 0, 255, 255}));
    m.startRecords = runs({{0, 3}, {1000, 2}}, true);
    m.endRecords = runs({{10000, 2}}, false);
    morph2_character_def* morph = read_morph(46, m);
    ASSERT_NE(morph, nullptr);
    draw(morph, 1.0f);
    const auto& p0 = morph->m_paths[0];
    EXPECT_EQ(p0.m_edges[0].m_ax, 10000.0f);
    EXPECT_EQ(p0.m_edges[1].m_ay, 300.0f);
    EXPECT_EQ(p0.m_edges[2].m_ax, 0.0f) << "no end edge left: the start edge";
    EXPECT_EQ(p0.m_edges[2].m_ay, 600.0f);
    EXPECT_EQ(morph->m_paths[1].m_ax, 1000.0f);
    EXPECT_EQ(morph->m_paths[1].m_edges[1].m_ay, 300.0f);
}

TEST_F(MorphShapeTest, MutatedMorphTagsNeitherCrashNorRunAway)
{
    SwfMorphShape m;
    m.fills.push_back(solid_pair({255, 0, 0, 255}, {0, 0, 255, 255}));
    SwfMorphFillStyle g;
    g.start.type = 0x10;
    g.end.type = 0x10;
    g.start.gradient = {{0, {1, 2, 3, 4}}, {255, {5, 6, 7, 8}}};
    g.end.gradient = g.start.gradient;
    m.fills.push_back(g);
    SwfMorphLineStyle line;
    m.lines.push_back(line);
    m.startRecords = runs({{0, 3}, {1000, 2}}, true);
    // A curve on each side takes curved edges through the same interpolation as the straight ones.
    m.startRecords.push_back(SwfShapeRecord::curve(300, 300, -300, 300));
    m.endRecords = runs({{10000, 2}, {20000, 1}, {30000, 2}}, false);
    m.endRecords.push_back(SwfShapeRecord::curve(3000, 3000, -3000, 3000));
    SwfWriter base;
    testsupport::writeDefineMorphShape(base, 84, 1, m);
    // The seed is fixed so that a failing round can be repeated.
    std::mt19937 rng(84);
    for (int round = 0; round < 200; ++round)
    {
        std::vector<std::uint8_t> bytes = base.bytes();
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f)
        {
            // Flips one random bit. A SWF tag header takes 2 or 6 bytes, so leaving the first 6
            // alone keeps the tag code and length, and the damage falls on the contents.
            bytes[6 + rng() % (bytes.size() - 6)] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        }
        SwfWriter tags;
        tags.writeBytes(bytes.data(), bytes.size());
        m_def = load(tags);
        // Drops the instance of the previous round's definition, so that draw makes one from the
        // definition just loaded.
        m_instance = nullptr;
        flashrt::character_def* def = m_def->get_character_def(1);
        // The character id lies in the contents too, so a flip there can leave no character 1.
        // Such a round has nothing to draw.
        if (def == nullptr)
        {
            continue;
        }
        morph2_character_def* morph = static_cast<morph2_character_def*>(def);
        // The ratio changes with each draw so that a mesh from the draw before is not reused, and
        // the scales range from 0.00001 to 10000 to stretch the tolerance both ways.
        draw(morph, 0.3f, 1.0f);
        draw(morph, 0.7f, 1e-5f);
        draw(morph, 1.0f, 1e4f);
        // Empties the recorded output so that it does not pile up over 200 rounds.
        m_handler.handler.strips.clear();
        m_handler.handler.calls.clear();
    }
}

} // namespace
