/*
 * Checks how a root turns elapsed time into frames, fits a movie into screen bounds, maps screen
 * points to movie points, and carries flash variables, load events, cycle collection and mouse
 * drags. Movies are built in memory: a tag stream is wrapped in a header and read into a
 * definition, from which a root is made. The fixture keeps that definition in m_def while the
 * test's root plays from it. Tests that need a real timeline call create_instance, while the
 * timing tests plug in a character that only records its steps. The render handler belongs to the
 * fixture, so orientation is set before a root is made and put back afterwards.
 */
#include "MovieTestSupport.h"

#include "flashrt/point.h"
#include "flashrt/rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using flashrt::as_value;
using flashrt::character;
using flashrt::movie_def_impl;
using flashrt::point;
using flashrt::root;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using movie_test::notes;
using testsupport::SwfWriter;

namespace
{

/// A main-timeline stand-in that records the time step of each advance.
class timing_movie : public character
{
public:
    explicit timing_movie(flashrt::player* owner) : character(owner, nullptr, -1, KIND_BUTTON) {}
    // Nothing is played here, so the vector shows exactly how many steps the root made and how
    // long each was.
    void advance(float dt) override { steps.push_back(dt); }
    std::vector<float> steps;
};

class RootTest : public movie_test::movie_fixture
{
protected:
    // Builds a one-frame movie. The rate is 8.8 fixed point, so 0x1E00 is 30 frames a second.
    // Width and height are in pixels, and the header takes twips, 20 to a pixel, so 480 becomes
    // 9600.
    smart_ptr<movie_def_impl> movie(std::uint16_t rate = 0x1E00, int width = 480, int height = 320)
    {
        SwfWriter w;
        testsupport::writeShowFrame(w);
        testsupport::writeEnd(w);
        testsupport::SwfHeader header;
        header.frameRate = rate;
        header.frameXMax = width * 20;
        header.frameYMax = height * 20;
        smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
        def->read(testsupport::makeOwnedMemoryFile(SwfWriter::makeMovie(header, w.bytes(), false)));
        return def;
    }
    /// A root of a 30 fps movie whose main timeline records its steps.
    smart_ptr<root> timed_root(timing_movie** out)
    {
        // The definition goes into the fixture first because the root is handed a plain pointer to
        // it.
        m_def = movie();
        smart_ptr<root> r = new (swf::MEMHINT_DEFAULT) root(get_player(), m_def.get_ptr());
        timing_movie* t = new (swf::MEMHINT_DEFAULT) timing_movie(get_player());
        // The caller gets a plain pointer to the recorder as well, so it must hold the returned
        // root for as long as it reads the steps.
        r->set_root_movie(t);
        *out = t;
        return r;
    }

    smart_ptr<movie_def_impl> m_def;
};

TEST_F(RootTest, TimingWithAndWithoutCatchUp)
{
    timing_movie* t = nullptr;
    smart_ptr<root> r = timed_root(&t);
    const float ft = 1.0f / 30.0f;
    EXPECT_EQ(r->get_frame_time(), ft);
    // The remainder starts at a whole second: the first call runs one frame.
    r->advance(0.01f, false);
    ASSERT_EQ(t->steps.size(), 1u);
    // One frame is paid for and whole frames left over are dropped: 1.01 - 0.0333 = 0.9767 s holds
    // 29 more frames, and about 0.01 s remains.
    EXPECT_FLOAT_EQ(r->get_time_remainder(), std::fmod(1.01f - ft, ft));
    t->steps.clear();

    const float before = r->get_time_remainder();
    // Without catching up, the single step gets the whole 0.1 s instead of one frame time. The
    // remainder goes from 0.01 to 0.11, loses one frame, and the two whole frames still in it are
    // discarded, which leaves 0.01 again.
    r->advance(0.1f, false);
    EXPECT_EQ(t->steps, (std::vector<float>{0.1f}));
    EXPECT_FLOAT_EQ(r->get_time_remainder(), std::fmod(before + 0.1f - ft, ft));
    t->steps.clear();

    // Catching up pays the debt in steps of one frame time: 0.01 + 0.1 = 0.11 s gives three steps
    // and leaves about 0.01 s.
    r->advance(0.1f, true);
    EXPECT_EQ(t->steps, (std::vector<float>{ft, ft, ft}));
    t->steps.clear();

    // Below a frame time nothing runs.
    r->advance(0.001f, true);
    EXPECT_TRUE(t->steps.empty());
}

TEST_F(RootTest, InfiniteOrVastStepsRunOneFrameAndDropTheRest)
{
    timing_movie* t = nullptr;
    smart_ptr<root> r = timed_root(&t);
    const float ft = 1.0f / 30.0f;
    // Uses up the whole second a new root starts with, so the cases below see only the time they
    // add.
    r->advance(0.0f, false);
    t->steps.clear();
    struct step_case
    {
        const char* name;
        float dt;
        bool catch_up;
    };
    // 1e9 s less a thirtieth of a second is still 1e9 in single precision.
    const std::vector<step_case> cases = {
        {"infinite", INFINITY, false},
        {"infinite, catching up", INFINITY, true},
        {"vast, catching up", 1.0e9f, true},
    };
    for (const step_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taking one frame time at a time from such a sum would never make it smaller, so a
        // catch-up loop could not end. The root has to notice this, run one frame and forget the
        // debt.
        r->advance(c.dt, c.catch_up);
        EXPECT_EQ(t->steps.size(), 1u);
        EXPECT_EQ(r->get_time_remainder(), 0.0f);
        EXPECT_TRUE(logged(std::string("root::advance: ") + (c.dt == INFINITY ? "inf" : "1e+09") +
                           " s owed cannot be counted in frames; dropped\n"));
        // Playing goes on at the usual pace.
        t->steps.clear();
        // Starting from a remainder of exactly zero, 0.05 s pays for one frame and leaves about
        // 0.0167 s.
        r->advance(0.05f, true);
        EXPECT_EQ(t->steps, (std::vector<float>{ft}));
        t->steps.clear();
        // A negative step of the same size brings the remainder back to zero without running a
        // frame, so the next case starts level.
        r->advance(-r->get_time_remainder(), false);
    }
}

TEST_F(RootTest, HeaderRateZeroPlaysAtOneFrameASecond)
{
    // A rate of zero has no frame time of its own, as 1 / 0 is not finite, so the root falls back
    // to one second.
    m_def = movie(0);
    smart_ptr<root> r = new (swf::MEMHINT_DEFAULT) root(get_player(), m_def.get_ptr());
    EXPECT_EQ(r->get_frame_time(), 1.0f);
    // Rates of 0.5 and 121 are both refused, and a refused rate leaves the earlier frame time in
    // place.
    r->set_frame_rate(0.5f);
    EXPECT_EQ(r->get_frame_time(), 1.0f);
    r->set_frame_rate(121.0f);
    EXPECT_EQ(r->get_frame_time(), 1.0f);
    r->set_frame_rate(40.0f);
    EXPECT_EQ(r->get_frame_time(), 1.0f / 40.0f);
    // An accepted rate also reaches the definition, not just the root that was asked.
    EXPECT_EQ(m_def->get_frame_rate(), 40.0f);
}

TEST_F(RootTest, ScaleModesInBothOrientations)
{
    struct Case
    {
        const char* name;
        int orientation;
        int mode;
        // Order is x, y, width, height, as get_display_bounds hands them out.
        int bounds[4];
        float pixel_scale;
    };
    // The 480 × 320 frame is fitted into 1024 × 600, so the axis ratios are 1024 / 480 = 2.1333
    // and 600 / 320 = 1.875. Fill takes the larger for both axes: the height becomes 682 and y is
    // (600 - 682.67) / 2 = -41. Show all takes the smaller, and x is (1024 - 900) / 2 = 62.
    // Turned, the ratios are 1024 / 320 = 3.2 and 600 / 480 = 1.25, so show all is 320 × 1.25 =
    // 400 wide and starts at 312. The stretch rows report the larger ratio as pixel scale.
    const std::vector<Case> cases = {
        {"stretch", 0, 0, {0, 0, 1024, 600}, 2.1333334f},
        {"fill", 0, 1, {0, -41, 1024, 682}, 2.1333334f},
        {"show all", 0, 2, {62, 0, 899, 600}, 1.875f},
        // Turned: the frame's width runs along the bounds' height.
        {"turned stretch", 1, 0, {0, 0, 1024, 600}, 3.2f},
        {"turned show all", 1, 2, {312, 0, 400, 600}, 1.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_handler.handler.orientation = static_cast<flashrt::render_handler::orientation_mode>(c.orientation);
        m_def = movie();
        smart_ptr<root> r = new (swf::MEMHINT_DEFAULT) root(get_player(), m_def.get_ptr());
        r->set_display_bounds(0, 0, 1024, 600, c.mode);
        int b[4];
        r->get_display_bounds(&b[0], &b[1], &b[2], &b[3]);
        EXPECT_EQ(std::vector<int>(b, b + 4), std::vector<int>(c.bounds, c.bounds + 4));
        EXPECT_FLOAT_EQ(r->get_pixel_scale(), c.pixel_scale);
    }
    m_handler.handler.orientation = flashrt::render_handler::ORIENTATION_0;
}

TEST_F(RootTest, ViewportScreenMappingAndThePublishedViewport)
{
    m_def = movie();
    smart_ptr<root> r = new (swf::MEMHINT_DEFAULT) root(get_player(), m_def.get_ptr());
    int v[4];
    r->get_viewport(&v[0], &v[1], &v[2], &v[3]);
    // Until told otherwise, the viewport is the movie's own size in pixels.
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{0, 0, 480, 320}));
    r->set_display_bounds(0, 0, 960, 640, 0);
    EXPECT_EQ(r->get_pixel_scale(), 2.0f);
    // The same viewport again changes nothing; a new one resets to stretch.
    r->set_display_viewport(0, 0, 480, 320);
    EXPECT_EQ(r->get_pixel_scale(), 2.0f);
    r->set_display_viewport(100, 50, 240, 160);
    EXPECT_EQ(r->get_pixel_scale(), 0.5f);
    point p(220.0f, 130.0f);
    // The point is rewritten in place: (220 - 100) / 0.5 = 240 and (130 - 50) / 0.5 = 160.
    r->screen_to_logical(p);
    EXPECT_EQ(p.m_x, 240.0f);
    EXPECT_EQ(p.m_y, 160.0f);

    as_value viewport;
    // Scripts see the viewport in movie pixels through a global object. Its far corner is screen
    // (340, 210), which maps to (240 / 0.5, 160 / 0.5) = (480, 320).
    ASSERT_TRUE(get_player()->get_global()->get_member(rt_stringi("Viewport"), &viewport));
    // xMin and yMin come from screen (0, 0), before the viewport's start.
    EXPECT_EQ(script_test::text_of(script_test::member(viewport.to_object(), "xMin")), "-200");
    EXPECT_EQ(script_test::text_of(script_test::member(viewport.to_object(), "yMin")), "-100");
    EXPECT_EQ(script_test::text_of(script_test::member(viewport.to_object(), "xMax")), "480");
    EXPECT_EQ(script_test::text_of(script_test::member(viewport.to_object(), "yMax")), "320");

    // Bounds larger than the viewport shrink the frame corners handed to the handler.
    r->set_display_viewport(0, 0, 480, 320);
    // Bounds twice as wide as the viewport and starting 240 pixels to its left leave only the
    // middle half of the frame in view.
    r->set_display_bounds(-240, 0, 960, 320, 0);
    r->begin_display();
    // The factor 0.5 is 480 / 960 and 0.25 is 240 / 960. The corners are in twips: 2400 and 7200,
    // which are movie pixels 120 and 360.
    EXPECT_EQ(m_handler.handler.corners[0], 0.5f * 0.0f + 0.25f * 9600.0f);
    EXPECT_EQ(m_handler.handler.corners[1], 0.5f * 9600.0f + 0.25f * 9600.0f);
}

TEST_F(RootTest, TurnedScreenMappingTakesEachAxisFromTheBoundsAcrossIt)
{
    // A 480 × 320 movie, turned, with bounds (10, 20, 640, 480): x = (p.x - 20) / (480 / 480) and
    // y = (p.y - 10) / (640 / 320).
    for (auto orientation :
         {flashrt::render_handler::ORIENTATION_90, flashrt::render_handler::ORIENTATION_270})
    {
        SCOPED_TRACE(static_cast<int>(orientation));
        m_handler.handler.orientation = orientation;
        m_def = movie();
        smart_ptr<root> r = new (swf::MEMHINT_DEFAULT) root(get_player(), m_def.get_ptr());
        r->set_display_viewport(10, 20, 640, 480);
        point p(270.0f, 310.0f);
        r->screen_to_logical(p);
        // The movie's x still comes from the screen's x, but with the other axis's offset: 270 -
        // 20 = 250 and (310 - 10) / 2 = 150. Both turns must give the same result.
        EXPECT_EQ(p.m_x, 250.0f);
        EXPECT_EQ(p.m_y, 150.0f);

        // Published from screen (0, 0) and (10 + 640, 20 + 480).
        as_value viewport;
        ASSERT_TRUE(get_player()->get_global()->get_member(rt_stringi("Viewport"), &viewport));
        EXPECT_EQ(script_test::text_of(script_test::member(viewport.to_object(), "xMin")), "-20");
        EXPECT_EQ(script_test::text_of(script_test::member(viewport.to_object(), "yMin")), "-5");
        EXPECT_EQ(script_test::text_of(script_test::member(viewport.to_object(), "xMax")), "630");
        EXPECT_EQ(script_test::text_of(script_test::member(viewport.to_object(), "yMax")), "245");
    }
    m_handler.handler.orientation = flashrt::render_handler::ORIENTATION_0;
}

TEST_F(RootTest, EmptyFrameLeavesBoundsAndScale)
{
    m_def = movie(0x1E00, 0, 0);
    smart_ptr<root> r = new (swf::MEMHINT_DEFAULT) root(get_player(), m_def.get_ptr());
    // Fitting would divide by the frame's width and height, both zero here, so the request is
    // dropped with one message.
    r->set_display_bounds(0, 0, 1024, 600, 1);
    int b[4];
    r->get_display_bounds(&b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(r->get_pixel_scale(), 1.0f);
    EXPECT_EQ(
        count_logged("root: the movie's frame is empty; display bounds and pixel scale stay as they are\n"),
        1);
    // With the scale still 1 and the bounds at the origin, the mapping leaves the point where it
    // is.
    point p(5.0f, 5.0f);
    r->screen_to_logical(p);
    EXPECT_EQ(p.m_x, 5.0f);
}

TEST_F(RootTest, FlashVariables)
{
    struct Case
    {
        const char* vars;
        std::vector<std::pair<const char*, const char*>> members;
        std::vector<const char*> absent;
    };
    // Pairs are separated by commas, and a name without an equals sign makes no member. Values
    // stay text, so a=1 gives a string and not a number.
    const std::vector<Case> cases = {
        {"a=1,b=two", {{"a", "1"}, {"b", "two"}}, {}},
        {"a=1,b", {{"a", "1"}}, {"b"}},
        {"x=", {{"x", ""}}, {}},
        {"=v", {{"", "v"}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vars);
        m_def = movie();
        smart_ptr<root> r = m_def->create_instance();
        get_player()->set_flash_vars(rt_string(c.vars));
        // The members are looked up after an advance of zero length; the variables were given to
        // the player after the instance was made.
        r->advance(0.0f, false);
        for (const auto& m : c.members)
        {
            as_value v;
            ASSERT_TRUE(r->get_root_movie()->get_member(rt_stringi(m.first), &v)) << m.first;
            EXPECT_TRUE(v.is_string());
            EXPECT_EQ(script_test::text_of(v), m.second);
        }
        for (const char* name : c.absent)
        {
            // With no place for a value, the call only asks whether the member exists.
            EXPECT_FALSE(r->get_root_movie()->get_member(rt_stringi(name), nullptr));
        }
    }
    // Clears the variables so that they do not reach another movie of this player.
    get_player()->set_flash_vars(rt_string());
}

TEST_F(RootTest, FirstDisplayRunsTheLoadingFrameFirst)
{
    SwfWriter w;
    testsupport::writeDoAction(w, movie_test::note_actions("frame 0"));
    testsupport::writeShowFrame(w);
    m_def = load(w);
    smart_ptr<root> r = m_def->create_instance();
    // The handler must be in place before the first display, since the load event fires inside it.
    r->get_root_movie()->set_member(rt_stringi("onLoad"), as_value(m_note.get_ptr()));
    // Drops what loading may have recorded, so the list starts with the display's own calls.
    m_handler.handler.calls.clear();
    r->display();
    EXPECT_TRUE(r->is_loaded());
    // The clip's own load, its frame's actions, then the root's load event.
    EXPECT_EQ(notes(), (std::vector<std::string>{"<call>", "frame 0", "<call>"}));
    ASSERT_FALSE(m_handler.handler.calls.empty());
    EXPECT_EQ(m_handler.handler.calls[0], "set_blend_mode 0");
    EXPECT_EQ(m_handler.handler.calls[1], "begin_display");
    EXPECT_EQ(m_handler.handler.calls.back(), "end_display");
    EXPECT_EQ(r->get_movie_width(), 480);
    EXPECT_EQ(r->get_movie_height(), 320);
    EXPECT_EQ(r->get_movie_fps(), 30.0f);
    // Running the first frame's actions does not move the timeline on.
    EXPECT_EQ(r->get_current_frame(), 0);
}

TEST_F(RootTest, ScriptCyclesAreCollectedEveryTwoSeconds)
{
    m_def = movie();
    smart_ptr<root> r = m_def->create_instance();
    // The first advance leaves the countdown at its full two seconds, the starting point for the
    // two one-second steps below.
    r->advance(0.0f, false);
    EXPECT_EQ(r->get_collection_countdown(), 2.0f);
    flashrt::weak_ptr<flashrt::as_object> watch;
    {
        smart_ptr<flashrt::as_object> a = make_object();
        smart_ptr<flashrt::as_object> b = make_object();
        // The two objects hold each other, so their reference counts stay above zero once the
        // local pointers go. Only the collector can free them, and the weak pointer watches
        // without keeping them alive.
        a->set_member(rt_stringi("b"), as_value(b.get_ptr()));
        b->set_member(rt_stringi("a"), as_value(a.get_ptr()));
        watch = a.get_ptr();
    }
    r->advance(1.0f, false);
    EXPECT_NE(watch.get_ptr(), nullptr);
    r->advance(1.0f, false);
    EXPECT_EQ(watch.get_ptr(), nullptr);
    // The root movie survives every collection.
    EXPECT_NE(r->get_root_movie(), nullptr);
    // Reading a member shows that the root movie was not merely kept but still has its contents.
    EXPECT_EQ(script_test::text_of(script_test::member(r->get_root_movie(), "$version")), "LINUX");
}

TEST_F(RootTest, MouseStateAndDragging)
{
    m_def = movie();
    smart_ptr<root> r = m_def->create_instance();
    int x = -1;
    int y = -1;
    int buttons = -1;
    r->get_mouse_state(&x, &y, &buttons);
    EXPECT_EQ(std::vector<int>({x, y, buttons}), (std::vector<int>{0, 0, 0}));
    r->notify_mouse_state(30, 40, 0);
    r->get_root_movie()->get_mouse_state(&x, &y, &buttons);
    EXPECT_EQ(std::vector<int>({x, y, buttons}), (std::vector<int>{30, 40, 0}));

    character* movie = r->get_root_movie();
    // The cast holds because create_instance makes the root movie a sprite.
    character* clip = static_cast<flashrt::sprite_instance*>(movie)->add_empty_movieclip("c", 16384);
    // Both flags are cleared so that the checks below prove start_drag sets them again, on the
    // clip and on its parent.
    clip->set_needs_advance(false);
    movie->set_needs_advance(false);
    // The rectangle takes both x values before both y values, while the drag state lists the first
    // corner and then the second.
    r->start_drag(clip, false, true, flashrt::rect(10.0f, 110.0f, 20.0f, 70.0f));
    const character::drag_state& st = r->get_drag_state();
    EXPECT_EQ(st.m_character, clip);
    EXPECT_EQ(std::vector<float>({st.m_bound_x0, st.m_bound_y0, st.m_bound_x1, st.m_bound_y1}),
              (std::vector<float>{10.0f, 20.0f, 110.0f, 70.0f}));
    EXPECT_FALSE(st.m_origin_set);
    EXPECT_TRUE(clip->get_needs_advance());
    EXPECT_TRUE(movie->get_needs_advance());

    // The first step records the grab offset, so the clip stays where it was, clamped to the
    // bounds (10 × 20 twips).
    clip->do_mouse_drag();
    EXPECT_EQ(clip->get_matrix().m_[0][2], 200.0f);
    EXPECT_EQ(clip->get_matrix().m_[1][2], 400.0f);
    // The pointer moves 170 pixels right of where the drag began, beyond the bound, and 110 × 20 =
    // 2200 twips is as far as the clip goes.
    r->notify_mouse_state(200, 45, 0);
    clip->do_mouse_drag();
    // Bounded to x1 = 110 pixels.
    EXPECT_EQ(clip->get_matrix().m_[0][2], 2200.0f);
    character* other = static_cast<flashrt::sprite_instance*>(movie)->add_empty_movieclip("o", 16385);
    // Only one drag exists at a time: starting another replaces the first, so the old clip ignores
    // further mouse moves.
    r->start_drag(other, true, false, flashrt::rect());
    r->notify_mouse_state(10, 10, 0);
    clip->do_mouse_drag();
    EXPECT_EQ(clip->get_matrix().m_[0][2], 2200.0f);
    r->stop_drag();
    // With the drag stopped before its first step, the second clip never leaves its place.
    other->do_mouse_drag();
    EXPECT_EQ(other->get_matrix().m_[0][2], 0.0f);
    EXPECT_EQ(r->get_drag_state().m_character, nullptr);

    r->set_active_entity(clip);
    EXPECT_EQ(r->get_active_entity(), clip);
    r->set_active_entity(nullptr);
    EXPECT_EQ(r->get_active_entity(), nullptr);
}

} // namespace
