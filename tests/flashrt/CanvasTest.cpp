/*
 * Checks that drawing calls on a canvas build the right list of paths, edges and styles, and that
 * this list reaches the render handler as the right strips. The first tests call the canvas
 * directly and read its members; the later ones display it and count the pixels its fill strips
 * cover. Coordinates are in twips, 20 to a pixel, so a square with sides of 2000 covers 100 x 100
 * = 10000 pixels. The recorded strips are cleared before each display that is measured.
 */
#include "ShapeTestSupport.h"

#include "flashrt/canvas.h"
#include "flashrt/root.h"
#include "flashrt/sprite_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using flashrt::canvas;
using flashrt::rgba;
using flashrt::smart_ptr;

namespace
{

class CanvasTest : public movie_test::movie_fixture
{
};

/// What a path should hold: styles, start, new-shape flag and its anchors (straight edges).
struct expected_path
{
    // Style numbers count from 1, with 0 for no style: fill 1 is entry 0 of the canvas's fill
    // list, and line numbers work the same way.
    int fill0;
    int line;
    float x;
    float y;
    // In the cases below the flag is true for a path opened by begin_fill, or by line_to on a
    // canvas with nothing set, and false for one opened by move_to or after set_line_style.
    bool new_shape;
    std::vector<std::pair<float, float>> anchors;
};

TEST_F(CanvasTest, DrawingCallsBuildTheEdgeList)
{
    const rgba red(255, 0, 0, 255);
    const rgba black(0, 0, 0, 255);
    struct canvas_case
    {
        const char* name;
        std::function<void(canvas&)> draw;
        std::vector<expected_path> paths;
        int fill_styles;
        int line_styles;
    };
    const canvas_case cases[] = {
        {"a line on a new canvas starts at the origin without styles",
         [](canvas& c) { c.line_to(100, 0); },
         {{0, 0, 0, 0, true, {{100, 0}}}},
         0,
         0},
        {"moving to the pen does nothing; moving elsewhere starts a path",
         [](canvas& c)
         {
             c.move_to(0, 0);
             // Leaves one path with no edges, starting at the new pen position; the first move_to
             // adds nothing because a new pen is already at (0, 0).
             c.move_to(10, 10);
         },
         {{0, 0, 10, 10, false, {}}},
         0,
         0},
        {"end_fill closes a filled path back to its start",
         [red](canvas& c)
         {
             c.begin_fill(red);
             c.line_to(100, 0);
             c.line_to(100, 100);
             c.end_fill();
         },
         {{1, 0, 0, 0, true, {{100, 0}, {100, 100}, {0, 0}}}},
         1,
         0},
        {"a path already back at its start gets no closing edge",
         [red](canvas& c)
         {
             c.begin_fill(red);
             c.line_to(100, 0);
             c.line_to(100, 100);
             // This edge returns to the start itself, so end_fill must not add a fourth one of
             // zero length.
             c.line_to(0, 0);
             c.end_fill();
         },
         {{1, 0, 0, 0, true, {{100, 0}, {100, 100}, {0, 0}}}},
         1,
         0},
        {"begin_fill closes the line path in progress first",
         [red, black](canvas& c)
         {
             c.set_line_style(40, black);
             c.line_to(100, 0);
             // The closing edge goes back to (0, 0), yet the new path starts at (100, 0): closing
             // adds an edge without moving the pen. Line style 1 stays in force for the filled
             // path.
             c.begin_fill(red);
         },
         {{0, 1, 0, 0, false, {{100, 0}, {0, 0}}}, {1, 1, 100, 0, true, {}}},
         1,
         1},
        {"each begin_fill adds a style, even of the same colour",
         [red](canvas& c)
         {
             c.begin_fill(red);
             c.begin_fill(red);
         },
         {{1, 0, 0, 0, true, {}}, {2, 0, 0, 0, true, {}}},
         2,
         0},
    };
    for (const canvas_case& c : cases)
    {
        canvas drawing(get_player());
        c.draw(drawing);
        EXPECT_EQ(drawing.m_fill_styles.size(), c.fill_styles) << c.name;
        EXPECT_EQ(drawing.m_line_styles.size(), c.line_styles) << c.name;
        // Stops the test on a wrong count, since the loop below indexes the canvas's paths by the
        // expected ones.
        ASSERT_EQ(drawing.m_paths.size(), static_cast<int>(c.paths.size())) << c.name;
        for (std::size_t i = 0; i < c.paths.size(); ++i)
        {
            const flashrt::path& p = drawing.m_paths[static_cast<int>(i)];
            const expected_path& e = c.paths[i];
            EXPECT_EQ(p.m_fill0, e.fill0) << c.name << " path " << i;
            EXPECT_EQ(p.m_fill1, 0) << c.name;
            EXPECT_EQ(p.m_line, e.line) << c.name << " path " << i;
            EXPECT_EQ(p.m_ax, e.x) << c.name << " path " << i;
            EXPECT_EQ(p.m_ay, e.y) << c.name << " path " << i;
            EXPECT_EQ(p.m_new_shape, e.new_shape) << c.name << " path " << i;
            ASSERT_EQ(p.m_edges.size(), static_cast<int>(e.anchors.size())) << c.name << " path " << i;
            for (std::size_t k = 0; k < e.anchors.size(); ++k)
            {
                EXPECT_EQ(p.m_edges[static_cast<int>(k)].m_ax, e.anchors[k].first) << c.name;
                EXPECT_EQ(p.m_edges[static_cast<int>(k)].m_ay, e.anchors[k].second) << c.name;
                EXPECT_TRUE(p.m_edges[static_cast<int>(k)].is_straight()) << c.name;
            }
        }
    }
}

TEST_F(CanvasTest, PenStylesAndTypeFollowTheCalls)
{
    canvas drawing(get_player());
    EXPECT_TRUE(drawing.is(flashrt::AS_CANVAS));
    EXPECT_TRUE(drawing.is(flashrt::AS_CHARACTER_DEF));
    EXPECT_FALSE(drawing.is(flashrt::AS_CHARACTER));
    // Starts with non-zero values so that the zeros read back show that get_bound wrote them.
    flashrt::rect bound(1, 2, 3, 4);
    drawing.get_bound(&bound);
    EXPECT_EQ(bound.m_x_max, 0.0f);
    EXPECT_EQ(bound.m_y_max, 0.0f);

    drawing.curve_to(50, 50, 100, 0);
    EXPECT_EQ(drawing.m_current_x, 100.0f);
    EXPECT_EQ(drawing.m_current_y, 0.0f);
    EXPECT_EQ(drawing.m_paths[0].m_edges[0].m_cx, 50.0f);
    EXPECT_FALSE(drawing.m_paths[0].m_edges[0].is_straight());

    const float inf = std::numeric_limits<float>::infinity();
    // The pen takes infinity as given, while the stored edge gets 0 for that coordinate and keeps
    // the finite 7.
    drawing.line_to(inf, 7);
    EXPECT_EQ(drawing.m_current_x, inf);
    EXPECT_EQ(drawing.m_paths[0].m_edges[1].m_ax, 0.0f);
    EXPECT_EQ(drawing.m_paths[0].m_edges[1].m_ay, 7.0f);

    drawing.begin_fill(rgba(1, 2, 3, 4));
    EXPECT_EQ(drawing.m_current_fill, 1);
    EXPECT_EQ(drawing.m_fill_styles[0].m_type, 0x00);
    EXPECT_EQ(drawing.m_fill_styles[0].m_color, rgba(1, 2, 3, 4));
    drawing.set_line_style(40, rgba(5, 6, 7, 8));
    EXPECT_EQ(drawing.m_current_line, 1);
    EXPECT_EQ(drawing.m_line_styles[0].m_width, 40);
    // Ending the fill also ends the path: -1 means no path is open, so m_current_path is no index
    // after this.
    drawing.end_fill();
    EXPECT_EQ(drawing.m_current_fill, 0);
    EXPECT_EQ(drawing.m_current_path, -1);
}

// The cached meshes are built from the edges, so a change to those must empty the cache, or
// display would go on drawing the old shape.
TEST_F(CanvasTest, ChangesDropTheCachedMeshesAndEndFillShowsTheClosingEdgeAtOnce)
{
    canvas drawing(get_player());
    drawing.begin_fill(rgba(255, 0, 0, 255));
    drawing.line_to(2000, 0);
    drawing.line_to(2000, 2000);
    // Three edges leave the square open; the fourth, from (0, 2000) to (0, 0), is left for
    // end_fill.
    drawing.line_to(0, 2000);
    const flashrt::matrix identity;
    drawing.display(identity, flashrt::cxform(), 1.0f, drawing.m_fill_styles, drawing.m_line_styles);
    EXPECT_EQ(drawing.get_cached_meshes().size(), 1);
    drawing.end_fill();
    EXPECT_EQ(drawing.get_cached_meshes().size(), 0);
    m_handler.handler.strips.clear();
    drawing.display(identity, flashrt::cxform(), 1.0f, drawing.m_fill_styles, drawing.m_line_styles);
    std::set<std::pair<int, int>> pixels;
    for (const auto& strip : m_handler.handler.strips)
    {
        shape_test::cover_strip(strip.coords, &pixels);
    }
    EXPECT_EQ(pixels.size(), 10000u);
    // A move draws nothing but still drops the meshes built by the second display.
    drawing.move_to(5, 5);
    EXPECT_EQ(drawing.get_cached_meshes().size(), 0);
}

TEST_F(CanvasTest, APathStartedAtANonFinitePenStartsWhereItsEdgesReturn)
{
    // The pen keeps a non-finite position, but the path's edges store it as 0: the filled path
    // below is the 100 x 100 pixel square from (0, 0) that its closing edge returns to.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> pens[] = {{inf, inf}, {nan, nan}, {-inf, 0.0f}, {0.0f, -inf}};
    for (const auto& pen : pens)
    {
        const std::string what = std::to_string(pen.first) + ", " + std::to_string(pen.second);
        canvas drawing(get_player());
        drawing.move_to(pen.first, pen.second);
        // The path opens here at the non-finite pen. Its start must be stored the same way as its
        // edges, with 0, or the closing edge would not meet it.
        drawing.begin_fill(rgba(255, 0, 0, 255));
        drawing.line_to(2000, 0);
        drawing.line_to(2000, 2000);
        drawing.line_to(0, 2000);
        drawing.end_fill();
        m_handler.handler.strips.clear();
        drawing.display(flashrt::matrix(), flashrt::cxform(), 1.0f, drawing.m_fill_styles,
                        drawing.m_line_styles);
        std::set<std::pair<int, int>> pixels;
        for (const auto& strip : m_handler.handler.strips)
        {
            for (float c : strip.coords)
            {
                EXPECT_TRUE(std::isfinite(c)) << what;
            }
            shape_test::cover_strip(strip.coords, &pixels);
        }
        EXPECT_EQ(pixels.size(), 10000u) << what;
    }
}

TEST_F(CanvasTest, AClipDrawsThroughItsCanvasAndItsDuplicateDrawsTheSame)
{
    testsupport::SwfWriter sprite;
    testsupport::writeShowFrame(sprite);
    testsupport::SwfWriter w;
    // Defines character 5 with one frame whose only content is a ShowFrame tag, so the strips
    // recorded later come from a canvas.
    testsupport::writeDefineSprite(w, 5, 1, sprite.bytes());
    movie_test::place(w, 5, 1, "clip");
    testsupport::writeShowFrame(w);
    smart_ptr<flashrt::movie_def_impl> def = load(w);
    smart_ptr<flashrt::root> r = def->create_instance();
    flashrt::sprite_instance* movie = static_cast<flashrt::sprite_instance*>(r->get_root_movie());
    flashrt::character* child = movie->get_display_list().get_character_at_depth(1);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->is(flashrt::AS_SPRITE));
    flashrt::sprite_instance* clip = static_cast<flashrt::sprite_instance*>(child);

    // The canvas is shown by a character in the clip's own display list, at depth 16384 with id
    // -1, whose definition is the canvas itself. Asking again must give the same canvas, or
    // earlier drawing would be lost.
    canvas* drawing = clip->get_canvas();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(clip->get_canvas(), drawing) << "made once";
    flashrt::character* shown = clip->get_display_list().get_character_at_depth(16384);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->get_character_def(), drawing);
    EXPECT_EQ(shown->get_id(), -1);

    drawing->begin_fill(rgba(0, 255, 0, 255));
    drawing->line_to(2000, 0);
    drawing->line_to(2000, 2000);
    drawing->line_to(0, 2000);
    drawing->end_fill();
    drawing->set_line_style(20, rgba(0, 0, 0, 255));
    // The closing edge did not move the pen, so this line runs from (0, 2000), the last point
    // drawn to, to (4000, 4000).
    drawing->line_to(4000, 4000);

    m_handler.handler.strips.clear();
    movie->display();
    const std::vector<render_test::recording_render_handler::drawn_strip> original = m_handler.handler.strips;
    ASSERT_EQ(original.size(), 2u);
    EXPECT_FALSE(original[0].line);
    EXPECT_EQ(original[0].fill_color, rgba(0, 255, 0, 255));
    std::set<std::pair<int, int>> pixels;
    shape_test::cover_strip(original[0].coords, &pixels);
    EXPECT_EQ(pixels.size(), 10000u);
    EXPECT_TRUE(original[1].line);
    EXPECT_EQ(original[1].coords, (std::vector<float>{0, 2000, 4000, 4000}));

    // Clones at depth 2, above the original's depth 1, so the copy's strips come after the
    // original's.
    flashrt::character* dup = clip->clone_display_object(flashrt::rt_string("copy"), 2);
    ASSERT_NE(dup, nullptr);
    canvas* copied = static_cast<flashrt::sprite_instance*>(dup)->get_canvas();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, drawing);
    // The copy takes over the pen, the current line style and the current path as well as the
    // shapes, so drawing can go on from where the original stands.
    EXPECT_EQ(copied->m_current_x, 4000.0f);
    EXPECT_EQ(copied->m_current_line, 1);
    EXPECT_EQ(copied->m_current_path, drawing->m_current_path);
    EXPECT_EQ(copied->m_paths.size(), drawing->m_paths.size());

    m_handler.handler.strips.clear();
    movie->display();
    ASSERT_EQ(m_handler.handler.strips.size(), 4u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(m_handler.handler.strips[2 + i].coords, original[i].coords) << i;
        EXPECT_EQ(m_handler.handler.strips[2 + i].line, original[i].line) << i;
    }
    // Drawing on the duplicate leaves the original alone.
    copied->line_to(0, 0);
    // The line path had one edge; a second here would mean that the two canvases share their edge
    // arrays.
    EXPECT_EQ(drawing->m_paths.back().m_edges.size(), 1);
}

} // namespace
