/*
 * Calls the native MovieClip methods on the clips of one small movie and checks their results, the
 * state they leave and the messages they log. The fixture plays the movie's start and clears the
 * log; its call helper then finds a method, lays out the arguments on a stack and runs it. Many
 * tests are tables with one row per call, and in some of them a row starts from the state the
 * previous one left. Two conversions recur: a script depth is the stored depth minus 16384, and a
 * script pixel is 20 twips.
 */
#include "MovieTestSupport.h"

#include "flashrt/canvas.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_as_sprite.h"
#include "flashrt/sprite_definition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using flashrt::as_value;
using flashrt::character;
using flashrt::fn_call;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::sprite_instance;
using movie_test::place;
using testsupport::SwfWriter;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

/// One movie for every case: sprite 5 (three frames, the second labelled "middle", exported as
/// "sym") placed as "a" (depth 1) and "b" (depth 2), bitmap 1 (10 × 10 pixels, not a clip) as
/// "pic" (depth 3), and sprite 6 showing the bitmap twice, at 0 and 20 pixels right (a 30 × 10
/// box with a gap from 10 to 20), placed as "h" at (95, 45) pixels (depth 4).
class MovieClipNativeTest : public movie_test::movie_fixture
{
protected:
    MovieClipNativeTest()
    {
        SwfWriter sprite;
        testsupport::writeShowFrame(sprite);
        // The label comes after the first show-frame, so it belongs to the second frame, which has
        // index 1.
        testsupport::writeFrameLabel(sprite, "middle");
        testsupport::writeShowFrame(sprite);
        testsupport::writeShowFrame(sprite);
        testsupport::writeEnd(sprite);
        SwfWriter shown;
        place(shown, 1, 1);
        // Positions are in twips, 20 to the pixel, so 20 * 20 is 20 pixels. With a bitmap 10
        // pixels wide that leaves the gap from 10 to 20.
        place(shown, 1, 2, "", 20 * 20, 0);
        testsupport::writeShowFrame(shown);
        testsupport::writeEnd(shown);
        SwfWriter w;
        // A character has to be defined before anything places it: the bitmap before sprite 6,
        // which shows it, and both sprites before the main timeline uses them.
        movie_test::write_bitmap(w, 1, 10, 10);
        testsupport::writeDefineSprite(w, 5, 3, sprite.bytes());
        testsupport::writeDefineSprite(w, 6, 1, shown.bytes());
        testsupport::writeExportAssets(w, {{5, "sym"}});
        place(w, 5, 1, "a");
        place(w, 5, 2, "b");
        place(w, 1, 3, "pic");
        place(w, 6, 4, "h", 95 * 20, 45 * 20);
        testsupport::writeShowFrame(w);
        m_def = load(w);
        m_root = m_def->create_instance();
        m_movie = static_cast<sprite_instance*>(m_root->get_root_movie());
        // The start is played here so that the placed clips can be found by name. The messages it
        // logged are then dropped, because some tests count lines and expect exactly one or none.
        m_movie->advance(1.0f);
        script_test::log_capture::lines().clear();
    }

    // Gives null when the name leads to nothing or to something that is no clip. The removal test
    // relies on this.
    sprite_instance* clip(const char* name)
    {
        return flashrt::cast_to<sprite_instance>(script_test::member(m_movie, name).to_object());
    }

    /// Calls the MovieClip method `name` on `self` (found through the clip's members, so through
    /// the method map) with `args`, from `self`'s own environment.
    as_value call(flashrt::as_object* self, const char* name, const std::vector<as_value>& args = {},
                  flashrt::as_environment* env = nullptr)
    {
        as_value method;
        EXPECT_TRUE(flashrt::get_builtin(flashrt::BUILTIN_SPRITE_METHOD, rt_stringi(name), &method)) << name;
        if (env == nullptr)
        {
            // Without an environment from the caller, the root movie's is used, whichever object
            // `self` is. A test that must not have a clip as target has to pass its own.
            env = m_movie->get_environment();
        }
        // Arguments are pushed from last to first, so the first one ends up on top, at the index
        // given to fn_call. For ("e", 5) the 5 is pushed first and "e" lies above it.
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i)
        {
            env->push(args[i]);
        }
        as_value result;
        const as_value this_value(self);
        fn_call fn(&result, self, &this_value, env, static_cast<int>(args.size()), env->get_top_index(),
                   name);
        (*method.to_function())(fn);
        // The arguments are still on the stack after the call and are removed here. The
        // environment is shared by many calls, so without this the stack would grow with each of
        // them.
        env->drop(static_cast<int>(args.size()));
        return result;
    }

    double number(const as_value& v) const { return v.to_number(); }

    smart_ptr<flashrt::movie_def_impl> m_def;
    smart_ptr<flashrt::root> m_root;
    // A plain pointer to the root's movie, valid only while m_root keeps that movie.
    sprite_instance* m_movie = nullptr;
};

// Checks the conversion between stored and script depths in both directions, and how the next free
// depth is derived from the children.
TEST_F(MovieClipNativeTest, DepthsCountFromZeroAtTheDisplayListsMiddle)
{
    sprite_instance* a = clip("a");
    ASSERT_NE(a, nullptr);
    // Clip "a" is stored at depth 1, which a script sees as -16383.
    EXPECT_EQ(number(call(a, "getDepth")), 1 - 16384);
    EXPECT_EQ(number(call(a, "getNextHighestDepth")), 0) << "no children";
    const as_value made = call(a, "createEmptyMovieClip", {as_value("e"), as_value(5)});
    sprite_instance* e = flashrt::cast_to<sprite_instance>(made.to_object());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->get_parent(), a);
    // The highest child lies at script depth 5, so the next one is 6.
    EXPECT_EQ(number(call(a, "getNextHighestDepth")), 6);
    EXPECT_EQ(number(call(e, "getDepth")), 5);
    EXPECT_EQ(call(a, "getInstanceAtDepth", {as_value(5)}).to_object(), e);
    // An empty depth and a missing argument both give null, not undefined.
    EXPECT_TRUE(call(a, "getInstanceAtDepth", {as_value(6)}).is_null());
    EXPECT_TRUE(call(a, "getInstanceAtDepth").is_null());

    sprite_instance* b = clip("b");
    // One above this child would be -15999, but the answer starts at 0.
    call(b, "createEmptyMovieClip", {as_value("low"), as_value(-16000)});
    EXPECT_EQ(number(call(b, "getNextHighestDepth")), 0) << "never below 0";
}

// Script depths from -16384 to 49151 map to stored depths 0 to 65535. Each row asks for a depth
// outside that range and must change nothing.
TEST_F(MovieClipNativeTest, DepthsOutsideTheDisplayListAreRefused)
{
    sprite_instance* a = clip("a");
    sprite_instance* b = clip("b");
    // Counted before the rows run, so that a child added by any refused call would show up.
    const int children = m_movie->get_display_list().size();

    struct depth_case
    {
        const char* what;
        flashrt::as_object* self;
        const char* method;
        std::vector<as_value> args;
        // True where the refused method returns null, false where it returns undefined.
        bool null_result;
    };
    // 60000 is stored as 76384, which cut to 16 bits is 10848; the loop looks at that depth for a
    // stray clip. 49152 would be stored as 65536, the first value too large, and -16385 as -1, the
    // first too small. The getInstanceAtDepth row gives -65535, which cut to 16 bits is 1, so it
    // would find "a" if it wrapped.
    const depth_case cases[] = {
        {"createEmptyMovieClip above (60000 would wrap to 10848)",
         m_movie,
         "createEmptyMovieClip",
         {as_value("x"), as_value(60000)},
         false},
        {"createEmptyMovieClip below",
         m_movie,
         "createEmptyMovieClip",
         {as_value("x"), as_value(-16385)},
         false},
        {"duplicateMovieClip", a, "duplicateMovieClip", {as_value("d"), as_value(-20000)}, true},
        {"attachMovie", m_movie, "attachMovie", {as_value("sym"), as_value("m"), as_value(49152)}, true},
        {"createTextField",
         m_movie,
         "createTextField",
         {as_value("t"), as_value(70000), as_value(0), as_value(0), as_value(10), as_value(10)},
         true},
        {"getInstanceAtDepth", m_movie, "getInstanceAtDepth", {as_value(1 - 16384 - 65536)}, true},
        {"swapDepths", a, "swapDepths", {as_value(50000)}, false},
    };
    for (const depth_case& c : cases)
    {
        script_test::log_capture::lines().clear();
        const as_value result = call(c.self, c.method, c.args);
        EXPECT_EQ(result.is_null(), c.null_result) << c.what;
        if (!c.null_result)
        {
            EXPECT_TRUE(result.is_undefined()) << c.what;
        }
        // Each refusal is reported once; the log is cleared before every row so that the count
        // covers one call.
        EXPECT_EQ(script_test::log_capture::lines().size(), 1u) << c.what;
        EXPECT_EQ(m_movie->get_display_list().size(), children) << c.what;
        EXPECT_EQ(a->get_depth(), 1) << c.what;
        EXPECT_EQ(b->get_depth(), 2) << c.what;
        EXPECT_EQ(m_movie->get_display_list().get_character_at_depth(10848), nullptr) << c.what;
    }

    // The last depths that fit are taken.
    const as_value top = call(m_movie, "createEmptyMovieClip", {as_value("top"), as_value(49151)});
    ASSERT_NE(top.to_object(), nullptr);
    EXPECT_EQ(static_cast<character*>(top.to_object())->get_depth(), 65535);
    EXPECT_EQ(call(m_movie, "getInstanceAtDepth", {as_value(49151)}).to_object(), top.to_object());
    const as_value bottom = call(m_movie, "createEmptyMovieClip", {as_value("bottom"), as_value(-16384)});
    ASSERT_NE(bottom.to_object(), nullptr);
    EXPECT_EQ(static_cast<character*>(bottom.to_object())->get_depth(), 0);
}

TEST_F(MovieClipNativeTest, PlaybackFollowsFramesLabelsAndArgumentTypes)
{
    // A row gives the frame and play state before the call and those expected after it, with
    // frames counted from 0. The message is null where logged has to answer false.
    struct goto_case
    {
        const char* what;
        int start_frame;
        flashrt::character::play_state start_state;
        const char* method;
        std::vector<as_value> args;
        int frame;
        flashrt::character::play_state state;
        const char* message;
    };
    using cs = flashrt::character;
    // Scripts count frames from 1, so the text "3" leads to index 2 and the number 2 to index 1.
    // Labels match without regard to case. An argument of another type, or NaN, leaves both frame
    // and state alone, while a label that does not exist keeps the frame but stops the clip, even
    // for gotoAndPlay. At either end nextFrame and prevFrame stay where they are and still stop.
    const goto_case cases[] = {
        {"stop on the text 3", 0, cs::PLAY, "gotoAndStop", {as_value("3")}, 2, cs::STOP, nullptr},
        {"stop on a number", 0, cs::PLAY, "gotoAndStop", {as_value(2)}, 1, cs::STOP, nullptr},
        {"stop on a label", 0, cs::PLAY, "gotoAndStop", {as_value("MIDDLE")}, 1, cs::STOP, nullptr},
        {"stop with true does nothing", 0, cs::PLAY, "gotoAndStop", {as_value(true)}, 0, cs::PLAY, nullptr},
        {"stop with NaN does nothing", 0, cs::PLAY, "gotoAndStop", {as_value(NaN)}, 0, cs::PLAY, nullptr},
        {"stop on a missing label stops",
         0,
         cs::PLAY,
         "gotoAndStop",
         {as_value("none")},
         0,
         cs::STOP,
         nullptr},
        {"stop without argument",
         0,
         cs::PLAY,
         "gotoAndStop",
         {},
         0,
         cs::PLAY,
         "error: sprite_goto_and_stop needs one arg\n"},
        {"play from a label", 0, cs::STOP, "gotoAndPlay", {as_value("middle")}, 1, cs::PLAY, nullptr},
        {"play on a missing label stops",
         1,
         cs::PLAY,
         "gotoAndPlay",
         {as_value("none")},
         1,
         cs::STOP,
         nullptr},
        {"play without argument",
         0,
         cs::STOP,
         "gotoAndPlay",
         {},
         0,
         cs::STOP,
         "error: sprite_goto_and_play needs one arg\n"},
        {"next frame", 0, cs::PLAY, "nextFrame", {}, 1, cs::STOP, nullptr},
        {"next frame on the last", 2, cs::PLAY, "nextFrame", {}, 2, cs::STOP, nullptr},
        {"previous frame", 2, cs::PLAY, "prevFrame", {}, 1, cs::STOP, nullptr},
        {"previous frame on the first", 0, cs::PLAY, "prevFrame", {}, 0, cs::STOP, nullptr},
        {"stop", 1, cs::PLAY, "stop", {}, 1, cs::STOP, nullptr},
        {"play", 1, cs::STOP, "play", {}, 1, cs::PLAY, nullptr},
    };
    sprite_instance* a = clip("a");
    for (const goto_case& c : cases)
    {
        // Every row sets its own start, so the order of the rows does not matter. The state is set
        // after the jump, so that it holds whatever the jump does to it.
        a->goto_frame(c.start_frame);
        a->set_play_state(c.start_state);
        script_test::log_capture::lines().clear();
        call(a, c.method, c.args);
        EXPECT_EQ(a->get_current_frame(), c.frame) << c.what;
        EXPECT_EQ(a->get_play_state(), c.state) << c.what;
        EXPECT_EQ(logged(c.message != nullptr ? c.message : ""), c.message != nullptr) << c.what;
    }
}

TEST_F(MovieClipNativeTest, TheGotoFrameExpressionActionTakesAFrameNumberAsItStands)
{
    // The expression form of "go to frame" (0x9F, one flag byte: 0 stops, anything else plays)
    // after one push record. A number, in text or not, is the frame counted from 0, unlike the
    // text given to gotoAndStop.
    struct goto_case
    {
        const char* what;
        std::vector<std::uint8_t> actions;
        int frame;
        flashrt::character::play_state state;
    };
    using cs = flashrt::character;
    // The text "2" selects index 2 here, the frame gotoAndStop reaches with the text "3". A label
    // still leads to its own frame, index 1. Text that names no frame leaves the clip playing,
    // although the flag asks for a stop.
    const goto_case cases[] = {
        {"the text 2, stopping",
         {0x96, 0x03, 0x00, 0x00, '2', 0x00, 0x9F, 0x01, 0x00, 0x00, 0x00},
         2,
         cs::STOP},
        {"the text 1, playing",
         {0x96, 0x03, 0x00, 0x00, '1', 0x00, 0x9F, 0x01, 0x00, 0x01, 0x00},
         1,
         cs::PLAY},
        {"a label",
         {0x96, 0x08, 0x00, 0x00, 'm', 'i', 'd', 'd', 'l', 'e', 0x00, 0x9F, 0x01, 0x00, 0x00, 0x00},
         1,
         cs::STOP},
        {"the integer 2",
         {0x96, 0x05, 0x00, 0x07, 0x02, 0x00, 0x00, 0x00, 0x9F, 0x01, 0x00, 0x00, 0x00},
         2,
         cs::STOP},
        {"text that is neither label nor number does nothing",
         {0x96, 0x03, 0x00, 0x00, 'x', 0x00, 0x9F, 0x01, 0x00, 0x00, 0x00},
         0,
         cs::PLAY},
    };
    sprite_instance* a = clip("a");
    for (const goto_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        a->goto_frame(0);
        a->set_play_state(cs::PLAY);
        // Each row gets a fresh environment, so a value left on the stack by one row cannot reach
        // the next. The target is set to `a` because the action takes its clip from the
        // environment, not from a this object.
        flashrt::as_environment env(get_player());
        env.set_target(a);
        flashrt::action_buffer buffer;
        buffer.get_buffer().append(c.actions.data(), static_cast<int>(c.actions.size()));
        buffer.execute(&env);
        EXPECT_EQ(a->get_current_frame(), c.frame);
        EXPECT_EQ(a->get_play_state(), c.state);
    }
}

TEST_F(MovieClipNativeTest, SwapDepthsMovesExchangesOrReports)
{
    sprite_instance* a = clip("a");
    sprite_instance* b = clip("b");
    // The depths are stored depths, those expected after the row. Nothing is reset between rows,
    // so each starts where the one before ended and their order must be kept.
    struct swap_case
    {
        const char* what;
        flashrt::as_object* self;
        std::vector<as_value> args;
        int a_depth;
        int b_depth;
        const char* message;
    };
    // `a` begins at 1 and `b` at 2. The first row moves `a` to the free depth 7; the second asks
    // for 2, where `b` lies, so the two change places; the third names `b` itself and changes them
    // back. From then on every row must leave 7 and 2 as they are. Stored depth 3 holds the
    // bitmap, which is no clip to exchange with.
    const swap_case cases[] = {
        {"to a free depth", a, {as_value(7 - 16384)}, 7, 2, nullptr},
        {"to a sibling clip's depth", a, {as_value(2 - 16384)}, 2, 7, nullptr},
        {"with the sibling clip itself", a, {as_value(b)}, 7, 2, nullptr},
        {"to its own depth", a, {as_value(7 - 16384)}, 7, 2, nullptr},
        {"to a shape's depth", a, {as_value(3 - 16384)}, 7, 2, "It is impossible to swap NULL character\n"},
        {"with a string", a, {as_value("2")}, 7, 2, "swapDepths has received invalid arg\n"},
        {"with a plain object",
         a,
         {as_value(m_movie->get_global())},
         7,
         2,
         "It is impossible to swap NULL character\n"},
        {"on the root movie", m_movie, {as_value(3)}, 7, 2, "can't do _root.swapDepths\n"},
        {"without argument", a, {}, 7, 2, "swapDepths needs one arg\n"},
        {"with a clip of another parent",
         a,
         {as_value(m_movie)},
         7,
         2,
         "MovieClips should have the same parent\n"},
    };
    for (const swap_case& c : cases)
    {
        script_test::log_capture::lines().clear();
        call(c.self, "swapDepths", c.args);
        EXPECT_EQ(a->get_depth(), c.a_depth) << c.what;
        EXPECT_EQ(b->get_depth(), c.b_depth) << c.what;
        // The depth kept by a character and its place in the display list have to agree, so the
        // lookup by depth is checked beside get_depth.
        EXPECT_EQ(m_movie->get_display_list().get_character_at_depth(c.a_depth), a) << c.what;
        EXPECT_EQ(m_movie->get_display_list().get_character_at_depth(c.b_depth), b) << c.what;
        EXPECT_EQ(logged(c.message != nullptr ? c.message : ""), c.message != nullptr) << c.what;
    }
}

TEST_F(MovieClipNativeTest, CreatesDuplicatesAttachesAndRemoves)
{
    sprite_instance* a = clip("a");
    // The members of this object are copied to the new clip, both by duplicateMovieClip and by
    // attachMovie, so "score" must read 42 on each.
    smart_ptr<flashrt::as_object> init = make_object();
    init->set_member(rt_stringi("score"), as_value(42));
    const as_value dup =
        call(a, "duplicateMovieClip", {as_value("copy"), as_value(10), as_value(init.get_ptr())});
    ASSERT_NE(dup.to_object(), nullptr);
    EXPECT_EQ(script_test::text_of(script_test::member(dup.to_object(), "score")), "42");
    // The copy is found among the root's members: a duplicate becomes a sibling of its source, not
    // a child. Script depth 10 is stored as 16394.
    EXPECT_EQ(clip("copy"), dup.to_object());
    EXPECT_EQ(static_cast<character*>(dup.to_object())->get_depth(), 16394);

    const as_value attached = call(
        m_movie, "attachMovie", {as_value("sym"), as_value("att"), as_value(11), as_value(init.get_ptr())});
    ASSERT_NE(attached.to_object(), nullptr);
    EXPECT_EQ(script_test::text_of(script_test::member(attached.to_object(), "score")), "42");
    // A name that was not exported gives null, and this is no argument error.
    EXPECT_TRUE(call(m_movie, "attachMovie", {as_value("nothing"), as_value("n"), as_value(12)}).is_null());

    // Calls with too few arguments. Here createTextField returns null and the other three return
    // undefined, which null_result tells apart.
    struct count_case
    {
        const char* method;
        std::vector<as_value> args;
        const char* message;
        bool null_result;
    };
    const count_case refused[] = {
        {"duplicateMovieClip", {as_value("x")}, "duplicateMovieClip needs 2 or 3 args\n", false},
        {"createEmptyMovieClip", {as_value("x")}, "createEmptyMovieClip needs 2 args\n", false},
        {"attachMovie", {as_value("sym"), as_value("x")}, "attachMovie needs 3 or 4 args\n", false},
        {"createTextField",
         {as_value("t"), as_value(1), as_value(0), as_value(0), as_value(10)},
         "createTextField: the number of arguments must be 6\n",
         true},
    };
    for (const count_case& c : refused)
    {
        script_test::log_capture::lines().clear();
        const as_value result = call(m_movie, c.method, c.args);
        EXPECT_EQ(result.is_null(), c.null_result) << c.method;
        EXPECT_EQ(result.is_undefined(), !c.null_result) << c.method;
        EXPECT_TRUE(logged(c.message)) << c.method;
    }

    // Name and depth come first, then position and size.
    const as_value field =
        call(m_movie, "createTextField",
             {as_value("t"), as_value(20), as_value(1), as_value(2), as_value(30), as_value(40)});
    ASSERT_NE(field.to_object(), nullptr);
    EXPECT_TRUE(field.to_object()->is(flashrt::AS_EDIT_TEXT));

    // The pointer `a` is not used after this call; the check goes through the name instead.
    call(a, "removeMovieClip");
    EXPECT_EQ(clip("a"), nullptr);
    call(m_movie, "removeMovieClip");
    EXPECT_EQ(m_root->get_root_movie(), m_movie) << "a clip without parent stays";
}

// Clip "h" covers x from 95 to 125 and y from 45 to 55 in the root's pixels, and its gap lies
// between x = 105 and 115. The points of the rows are chosen against these limits.
TEST_F(MovieClipNativeTest, HitTestsReadOnlyNumberCoordinates)
{
    sprite_instance* h = clip("h");
    struct hit_case
    {
        const char* what;
        std::vector<as_value> args;
        bool hit;
        const char* message;
    };
    // (100, 50) lies on the first bitmap and (110, 50) in the gap, where the box is hit but the
    // shapes are not. A coordinate that is text or NaN is read as 0, which lies outside the clip,
    // so those rows miss although the number meant would hit. The shape flag counts only with
    // exactly three arguments; a fourth brings back the box test.
    const hit_case cases[] = {
        {"inside", {as_value(100), as_value(50)}, true, nullptr},
        {"x as text counts as 0", {as_value("100"), as_value(50)}, false, nullptr},
        {"y NaN counts as 0", {as_value(100), as_value(NaN)}, false, nullptr},
        {"outside", {as_value(90), as_value(50)}, false, nullptr},
        {"with the shape flag", {as_value(100), as_value(50), as_value(true)}, true, nullptr},
        {"in the gap: the box", {as_value(110), as_value(50)}, true, nullptr},
        {"in the gap: the shapes", {as_value(110), as_value(50), as_value(true)}, false, nullptr},
        {"a fourth argument tests the box",
         {as_value(110), as_value(50), as_value(true), as_value(1)},
         true,
         nullptr},
        {"a clip", {as_value(m_movie)}, true, nullptr},
        {"a target path", {as_value("_root.h")}, true, nullptr},
        {"a missing target", {as_value("nothing")}, false, "hitTest: can't find target\n"},
        {"no argument", {}, false, "hitTest() wrong parameters\n"},
    };
    for (const hit_case& c : cases)
    {
        script_test::log_capture::lines().clear();
        const as_value result = call(h, "hitTest", c.args);
        // The result is a bool in every row, including the two that log a message.
        EXPECT_TRUE(result.is_bool()) << c.what;
        EXPECT_EQ(result.to_bool(), c.hit) << c.what;
        EXPECT_EQ(logged(c.message != nullptr ? c.message : ""), c.message != nullptr) << c.what;
    }
}

// Converts points through a clip's matrix and back. The methods write the result into the object
// they were given, so the same object serves as input of the reverse call.
TEST_F(MovieClipNativeTest, PointsRoundTripThroughARotatedScaledNestedClip)
{
    sprite_instance* a = clip("a");
    // A quarter turn with scale 2 at (100, 50) pixels: x' = -2y + 2000, y' = 2x + 1000 (twips).
    flashrt::matrix turned;
    // The third column holds the shift in twips; the other two hold rotation and scale.
    turned.m_[0][0] = 0.0f;
    turned.m_[0][1] = -2.0f;
    turned.m_[0][2] = 2000.0f;
    turned.m_[1][0] = 2.0f;
    turned.m_[1][1] = 0.0f;
    turned.m_[1][2] = 1000.0f;
    a->set_matrix(turned);
    smart_ptr<flashrt::as_object> p = make_object();
    p->set_member(rt_stringi("x"), as_value(1));
    p->set_member(rt_stringi("y"), as_value(2));
    call(a, "localToGlobal", {as_value(p.get_ptr())});
    // (20, 40) twips: x = 2000 - 80 = 1920 → 96, y = 1000 + 40 = 1040 → 52.
    EXPECT_FLOAT_EQ(number(script_test::member(p.get_ptr(), "x")), 96.0f);
    EXPECT_FLOAT_EQ(number(script_test::member(p.get_ptr(), "y")), 52.0f);
    // The point now holds (96, 52), and the inverse has to bring back the starting values (1, 2).
    call(a, "globalToLocal", {as_value(p.get_ptr())});
    EXPECT_FLOAT_EQ(number(script_test::member(p.get_ptr(), "x")), 1.0f);
    EXPECT_FLOAT_EQ(number(script_test::member(p.get_ptr(), "y")), 2.0f);

    // A child 10 pixels right of the turned clip's origin: its origin lies 20 pixels below it.
    sprite_instance* e = flashrt::cast_to<sprite_instance>(
        call(a, "createEmptyMovieClip", {as_value("e"), as_value(1)}).to_object());
    ASSERT_NE(e, nullptr);
    flashrt::matrix shifted;
    // Only the shift is set, so the child adds no turn or scale of its own. Its origin is (200, 0)
    // twips inside `a`, which gives x = 2000 and y = 2 * 200 + 1000 = 1400, or (100, 70) pixels.
    shifted.m_[0][2] = 200.0f;
    e->set_matrix(shifted);
    // The object has neither x nor y at first; both are read as 0, and the call then adds them.
    smart_ptr<flashrt::as_object> origin = make_object();
    call(e, "localToGlobal", {as_value(origin.get_ptr())});
    EXPECT_FLOAT_EQ(number(script_test::member(origin.get_ptr(), "x")), 100.0f);
    EXPECT_FLOAT_EQ(number(script_test::member(origin.get_ptr(), "y")), 70.0f) << "a missing y counts as 0";
    call(e, "globalToLocal", {as_value(origin.get_ptr())});
    // The expected value is 0, where the relative comparison of EXPECT_FLOAT_EQ leaves almost no
    // room for rounding, so a fixed tolerance is used.
    EXPECT_NEAR(number(script_test::member(origin.get_ptr(), "x")), 0.0, 1e-5);
    EXPECT_NEAR(number(script_test::member(origin.get_ptr(), "y")), 0.0, 1e-5);

    // Without rotation or scale: (1, 2) on a clip at (100, 50) is (101, 52); two arguments do nothing.
    flashrt::matrix moved;
    moved.m_[0][2] = 2000.0f;
    moved.m_[1][2] = 1000.0f;
    a->set_matrix(moved);
    smart_ptr<flashrt::as_object> q = make_object();
    q->set_member(rt_stringi("x"), as_value(1));
    // With a second argument the call must write nothing. A y that is still undefined shows this,
    // and the later result of 101 confirms that x was still 1.
    call(a, "localToGlobal", {as_value(q.get_ptr()), as_value(1)});
    EXPECT_TRUE(script_test::member(q.get_ptr(), "y").is_undefined());
    q->set_member(rt_stringi("y"), as_value(2));
    call(a, "localToGlobal", {as_value(q.get_ptr())});
    EXPECT_FLOAT_EQ(number(script_test::member(q.get_ptr(), "x")), 101.0f);
    EXPECT_FLOAT_EQ(number(script_test::member(q.get_ptr(), "y")), 52.0f);
}

TEST_F(MovieClipNativeTest, BoundsInTheClipsTheRootsOrAnotherSpace)
{
    sprite_instance* h = clip("h");
    // Expected limits in pixels of the space that the arguments choose.
    struct bounds_case
    {
        const char* what;
        std::vector<as_value> args;
        double x_min, y_min, x_max, y_max;
    };
    // Only a single argument that is a clip selects another space. For the root, the position of
    // "h" is added to its own box: 95 + 30 = 125 and 45 + 10 = 55. A number, a plain object or a
    // second argument falls back to the clip's own space.
    const bounds_case cases[] = {
        {"own space", {}, 0, 0, 30, 10},
        {"this", {as_value(h)}, 0, 0, 30, 10},
        {"the root's space", {as_value(m_movie)}, 95, 45, 125, 55},
        {"a number names no space: the clip's", {as_value(5)}, 0, 0, 30, 10},
        {"a plain object names no space", {as_value(m_movie->get_global())}, 0, 0, 30, 10},
        {"two arguments: the clip's", {as_value(m_movie), as_value(1)}, 0, 0, 30, 10},
    };
    for (const bounds_case& c : cases)
    {
        const as_value result = call(h, "getBounds", c.args);
        flashrt::as_object* b = result.to_object();
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_FLOAT_EQ(number(script_test::member(b, "xMin")), c.x_min) << c.what;
        EXPECT_FLOAT_EQ(number(script_test::member(b, "yMin")), c.y_min) << c.what;
        EXPECT_FLOAT_EQ(number(script_test::member(b, "xMax")), c.x_max) << c.what;
        EXPECT_FLOAT_EQ(number(script_test::member(b, "yMax")), c.y_max) << c.what;
    }
}

// Each style call adds an entry to the clip's canvas, so the last entry is the one a row has just
// made.
TEST_F(MovieClipNativeTest, DrawingStylesClampAndClear)
{
    sprite_instance* a = clip("a");
    struct style_case
    {
        const char* what;
        const char* method;
        std::vector<as_value> args;
        flashrt::rgba color;
        // In twips; -1 marks a row that sets a fill instead of a line.
        int width; // line styles only
    };
    // Alpha is a percentage: 50 gives 127.5, cut to 127, and 150 is limited to 100, which gives
    // 255. Line width is limited to 255 pixels, so 300 becomes 255 * 20 = 5100 twips. NaN ends at
    // the upper limit for both width and alpha.
    const style_case cases[] = {
        {"fill with alpha 50",
         "beginFill",
         {as_value(0xFF8000), as_value(50)},
         flashrt::rgba(255, 128, 0, 127),
         -1},
        {"fill with alpha 150",
         "beginFill",
         {as_value(0xFF8000), as_value(150)},
         flashrt::rgba(255, 128, 0, 255),
         -1},
        {"fill without arguments", "beginFill", {}, flashrt::rgba(0, 0, 0, 255), -1},
        {"line 300 wide",
         "lineStyle",
         {as_value(300), as_value(255), as_value(50)},
         flashrt::rgba(0, 0, 255, 127),
         5100},
        {"line of NaN width and alpha",
         "lineStyle",
         {as_value(NaN), as_value(0x00FF00), as_value(NaN)},
         flashrt::rgba(0, 255, 0, 255),
         5100},
        {"line 2 wide, black", "lineStyle", {as_value(2)}, flashrt::rgba(0, 0, 0, 255), 40},
    };
    for (const style_case& c : cases)
    {
        call(a, c.method, c.args);
        flashrt::canvas* drawing = a->get_canvas();
        ASSERT_NE(drawing, nullptr) << c.what;
        if (c.width < 0)
        {
            ASSERT_GT(drawing->get_fill_styles().size(), 0) << c.what;
            EXPECT_TRUE(drawing->get_fill_styles().back().m_color == c.color) << c.what;
        }
        else
        {
            ASSERT_GT(drawing->get_line_styles().size(), 0) << c.what;
            EXPECT_TRUE(drawing->get_line_styles().back().m_color == c.color) << c.what;
            EXPECT_EQ(drawing->get_line_styles().back().m_width, c.width) << c.what;
            // The current line counts from 1, so the newest style equals the size of the array.
            // That leaves 0 free to mean that no line is drawn, as the call without arguments
            // below shows.
            EXPECT_EQ(drawing->m_current_line, drawing->get_line_styles().size()) << c.what;
        }
    }
    call(a, "lineStyle");
    EXPECT_EQ(a->get_canvas()->m_current_line, 0) << "no line";
    call(a, "moveTo", {as_value(1), as_value(2)});
    // The pen position is kept in twips: 1 pixel is 20 and 2 pixels are 40.
    EXPECT_FLOAT_EQ(a->get_canvas()->m_current_x, 20.0f);
    EXPECT_FLOAT_EQ(a->get_canvas()->m_current_y, 40.0f);

    flashrt::canvas* before = a->get_canvas();
    // Counted while the canvas exists, since the canvas is itself a child in the clip's display
    // list. Clearing therefore takes one off, a second clear takes nothing, and the next drawing
    // call puts one back.
    const int children = a->get_display_list().size();
    call(a, "clear");
    EXPECT_EQ(a->get_display_list().size(), children - 1);
    call(a, "clear");
    EXPECT_EQ(a->get_display_list().size(), children - 1) << "nothing left to clear";
    call(a, "lineTo", {as_value(5), as_value(5)});
    EXPECT_NE(a->get_canvas(), before) << "a fresh canvas";
    EXPECT_EQ(a->get_display_list().size(), children);
}

// The root holds one drag state, so starting a drag concerns the whole movie while stopping it is
// up to the clip being dragged.
TEST_F(MovieClipNativeTest, DragsWithAndWithoutBounds)
{
    sprite_instance* a = clip("a");
    sprite_instance* b = clip("b");
    // Locks the centre and gives only the left limit. One limit is enough to switch bounding on,
    // and the three missing sides take the wide defaults checked below.
    call(a, "startDrag", {as_value(true), as_value(10)});
    const character::drag_state& drag = m_root->get_drag_state();
    EXPECT_EQ(drag.m_character, a);
    EXPECT_TRUE(drag.m_lock_center);
    EXPECT_TRUE(drag.m_bound);
    EXPECT_EQ(drag.m_bound_x0, 10.0f);
    EXPECT_EQ(drag.m_bound_y0, -199980.0f);
    EXPECT_EQ(drag.m_bound_x1, 199980.0f);
    EXPECT_EQ(drag.m_bound_y1, 199980.0f);
    call(b, "stopDrag");
    EXPECT_EQ(m_root->get_drag_state().m_character, a) << "another clip leaves the drag alone";
    call(a, "stopDrag");
    EXPECT_EQ(m_root->get_drag_state().m_character, nullptr);
    // A start without arguments has to clear both flags, which the earlier drag of `a` had set.
    call(b, "startDrag");
    EXPECT_EQ(m_root->get_drag_state().m_character, b);
    EXPECT_FALSE(m_root->get_drag_state().m_lock_center);
    EXPECT_FALSE(m_root->get_drag_state().m_bound);
}

// Calls the methods with neither a clip as this object nor a clip as target in the environment.
// They must do nothing and report nothing.
TEST_F(MovieClipNativeTest, WithoutAClipNothingChanges)
{
    // A plain this object and an environment whose target is no clip.
    smart_ptr<flashrt::as_object> plain = make_object();
    // Passed to every call below, because the helper would otherwise use the root movie's
    // environment.
    flashrt::as_environment env(get_player());
    const int children = m_movie->get_display_list().size();
    const char* const methods[] = {"play",
                                   "stop",
                                   "gotoAndStop",
                                   "nextFrame",
                                   "swapDepths",
                                   "duplicateMovieClip",
                                   "createEmptyMovieClip",
                                   "removeMovieClip",
                                   "hitTest",
                                   "getBounds",
                                   "startDrag",
                                   "loadMovie",
                                   "unloadMovie",
                                   "createTextField",
                                   "attachMovie",
                                   "beginFill",
                                   "lineTo",
                                   "clear",
                                   "lineStyle",
                                   "setFPS",
                                   "addFrameScript",
                                   "getDepth"};
    for (const char* method : methods)
    {
        // All methods get the same three arguments, whatever number they take. The result is
        // undefined each time, and the empty log at the end shows that no count was complained
        // about.
        const as_value result =
            call(plain.get_ptr(), method, {as_value("sym"), as_value("n"), as_value(3)}, &env);
        EXPECT_TRUE(result.is_undefined()) << method;
    }
    // This method answers null instead of undefined, so it stands outside the loop. The depth is
    // that of `a`, so a lookup that fell back to the root movie would find a clip and fail the
    // check.
    EXPECT_TRUE(call(plain.get_ptr(), "getInstanceAtDepth", {as_value(1 - 16384)}, &env).is_null());
    EXPECT_EQ(m_movie->get_display_list().size(), children);
    EXPECT_EQ(m_root->get_drag_state().m_character, nullptr);
    EXPECT_TRUE(script_test::log_capture::lines().empty());
}

// The constructor is called without a this object and takes the current root from the player.
TEST_F(MovieClipNativeTest, ConstructorMakesAnUnplacedClipOfTheRoot)
{
    flashrt::as_environment env(get_player());
    as_value result;
    fn_call fn(&result, nullptr, nullptr, &env, 0, env.get_top_index(), "MovieClip");
    flashrt::as_global_movieclip_ctor(fn);
    sprite_instance* made = flashrt::cast_to<sprite_instance>(result.to_object());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_parent(), m_movie);
    EXPECT_EQ(made->get_id(), 0);
    EXPECT_EQ(made->get_root(), m_root.get_ptr());
    EXPECT_EQ(made->get_frame_count(), 1);
    // The new clip names the root movie as its parent, yet it must not appear among that movie's
    // children.
    for (int i = 0; i < m_movie->get_display_list().size(); ++i)
    {
        EXPECT_NE(m_movie->get_display_list().get_character(i), made);
    }

    // Without a current root the result stays as it was.
    get_player()->set_root(nullptr);
    // Starting from 7 shows that the constructor does not write to the result at all, not even
    // undefined.
    as_value untouched(7);
    fn_call again(&untouched, nullptr, nullptr, &env, 0, env.get_top_index(), "MovieClip");
    flashrt::as_global_movieclip_ctor(again);
    EXPECT_EQ(untouched.to_number(), 7);
}

} // namespace
