/*
 * Checks the script objects for colour transforms and clip transforms, from their native
 * constructors through to what the renderer receives. The fixture builds a movie with one clip
 * nested in another, so that a clip's own transform and the one combined with its parent can be
 * told apart. Tests read and write members by name, as a script would, and then look at the clip,
 * the object or the recorded drawing calls. The last test runs assembled actions to reach the
 * flash package by its dotted names. Matrix translations are in twips, 20 to the pixel.
 */
#include "MovieTestSupport.h"

#include "flashrt/as_color_transform.h"
#include "flashrt/as_event.h"
#include "flashrt/as_flash.h"
#include "flashrt/as_matrix.h"
#include "flashrt/as_mouse_event.h"
#include "flashrt/as_transform.h"
#include "flashrt/flashrt_as_sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using flashrt::as_color_transform;
using flashrt::as_object;
using flashrt::as_transform;
using flashrt::as_value;
using flashrt::fn_call;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::sprite_instance;
using movie_test::place;
using script_test::member;
using testsupport::ActionAssembler;
using testsupport::PushItem;
using testsupport::SwfWriter;

namespace
{

/// A movie whose clip "outer" (sprite 7) holds the clip "h" (sprite 6, showing a 10 × 10 white
/// bitmap) at (95, 45) pixels.
class TransformTest : public movie_test::movie_fixture
{
protected:
    // Assembles the movie from the inside out, because a sprite's tags must be complete before
    // they can be wrapped into its definition. The clips are then looked up by name through script
    // members.
    TransformTest()
    {
        SwfWriter shown;
        place(shown, 1, 1);
        testsupport::writeShowFrame(shown);
        testsupport::writeEnd(shown);
        SwfWriter holder;
        // The position is given in twips: 95 × 20 = 1900 and 45 × 20 = 900. The value 1900 returns
        // in the matrix checks below.
        place(holder, 6, 1, "h", 95 * 20, 45 * 20);
        testsupport::writeShowFrame(holder);
        testsupport::writeEnd(holder);
        SwfWriter w;
        movie_test::write_bitmap(w, 1, 10, 10);
        testsupport::writeDefineSprite(w, 6, 1, shown.bytes());
        testsupport::writeDefineSprite(w, 7, 1, holder.bytes());
        place(w, 7, 1, "outer");
        testsupport::writeShowFrame(w);
        m_def = load(w);
        m_root = m_def->create_instance();
        m_movie = static_cast<sprite_instance*>(m_root->get_root_movie());
        m_movie->advance(1.0f);
        m_outer = flashrt::cast_to<sprite_instance>(member(m_movie, "outer").to_object());
        // If "outer" is not found, m_h stays null instead of being looked up through a null
        // pointer. Tests assert on m_h before they use it.
        m_h = m_outer != nullptr ? flashrt::cast_to<sprite_instance>(member(m_outer, "h").to_object())
                                 : nullptr;
    }

    /// Calls a native constructor with `args` and returns its result (`start` when it sets none).
    as_value construct(flashrt::as_c_function_ptr ctor, const std::vector<as_value>& args,
                       const as_value& start = as_value())
    {
        // Arguments are pushed last to first, so the first one ends up on top of the stack, where
        // the call record begins. A constructor that sets no result leaves `start` in place, which
        // lets a test tell "no result" from "null".
        flashrt::as_environment env(get_player());
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i)
        {
            env.push(args[i]);
        }
        as_value result = start;
        fn_call fn(&result, nullptr, nullptr, &env, static_cast<int>(args.size()), env.get_top_index(),
                   "new");
        ctor(fn);
        return result;
    }

    // Reads the eight numbers through the script members, multipliers before offsets and red,
    // green, blue, alpha within each group. This is also the order of the constructor's arguments.
    static std::vector<double> values(as_object* ct)
    {
        std::vector<double> v;
        for (const char* name : {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                 "redOffset", "greenOffset", "blueOffset", "alphaOffset"})
        {
            v.push_back(member(ct, name).to_number());
        }
        return v;
    }

    smart_ptr<flashrt::movie_def_impl> m_def;
    smart_ptr<flashrt::root> m_root;
    // These three are plain pointers into the display tree and do not keep the clips alive. A test
    // that removes a clip has to reset them.
    sprite_instance* m_movie = nullptr;
    sprite_instance* m_outer = nullptr;
    sprite_instance* m_h = nullptr;
};

// Covers the argument rules of the constructor and then the members. Given arguments fill the
// values from the front and the rest keep their defaults, but more than eight arguments are
// ignored as a whole. Values that are not numbers, or that do not fit a float such as 1e39, become
// 0.
TEST_F(TransformTest, ColorTransformsConstructReadAndWrite)
{
    struct ctor_case
    {
        const char* what;
        std::vector<as_value> args;
        std::vector<double> values;
    };
    const ctor_case cases[] = {
        {"no argument", {}, {1, 1, 1, 1, 0, 0, 0, 0}},
        {"one argument: red multiplier", {as_value(0.5)}, {0.5, 1, 1, 1, 0, 0, 0, 0}},
        {"eight: multipliers, then offsets",
         {as_value(0.5), as_value(0.25), as_value(2), as_value(0.75), as_value(10), as_value(-20),
          as_value(30), as_value(40)},
         {0.5, 0.25, 2, 0.75, 10, -20, 30, 40}},
        {"nine keep every default",
         {as_value(2), as_value(2), as_value(2), as_value(2), as_value(2), as_value(2), as_value(2),
          as_value(2), as_value(2)},
         {1, 1, 1, 1, 0, 0, 0, 0}},
        {"a non-number is stored as 0", {as_value("red")}, {0, 1, 1, 1, 0, 0, 0, 0}},
        {"beyond the float range is stored as 0", {as_value(1e39)}, {0, 1, 1, 1, 0, 0, 0, 0}},
    };
    for (const ctor_case& c : cases)
    {
        const as_value made = construct(&flashrt::as_global_color_transform_ctor, c.args);
        ASSERT_NE(made.to_object(), nullptr) << c.what;
        EXPECT_TRUE(made.to_object()->is(flashrt::AS_COLOR_TRANSFORM)) << c.what;
        EXPECT_EQ(values(made.to_object()), c.values) << c.what;
    }

    smart_ptr<as_object> ct = construct(&flashrt::as_global_color_transform_ctor, {}).to_object();
    // Writing rgb replaces the colour entirely. 0xFF8000 sets the offsets to 255, 128 and 0 with
    // alpha 255, and all four multipliers to 0, so nothing of the original colour shows through.
    // The name itself is not stored, hence the undefined read.
    ct->set_member(rt_stringi("rgb"), as_value(0xFF8000));
    EXPECT_EQ(values(ct.get_ptr()), (std::vector<double>{0, 0, 0, 0, 255, 128, 0, 255}));
    EXPECT_TRUE(member(ct.get_ptr(), "rgb").is_undefined());
    ct->set_member(rt_stringi("redMultiplier"), as_value("not a number"));
    // The eight value names are matched without regard to case, for writes as well as reads.
    EXPECT_EQ(member(ct.get_ptr(), "REDMULTIPLIER").to_number(), 0.0);
    ct->set_member(rt_stringi("BlueOffset"), as_value(7));
    EXPECT_EQ(member(ct.get_ptr(), "blueoffset").to_number(), 7.0);
    // A name outside the known set is kept as an ordinary member.
    ct->set_member(rt_stringi("label"), as_value("mine"));
    EXPECT_EQ(script_test::text_of(member(ct.get_ptr(), "label")), "mine");
    EXPECT_EQ(flashrt::get_color_transform_member(rt_stringi("ALPHAOFFSET")), flashrt::CT_ALPHA_OFFSET);
    EXPECT_EQ(flashrt::get_color_transform_member(rt_stringi("alpha")), flashrt::CT_OTHER);
}

// Follows one Transform object through reads and writes. It separates the clip's own values from
// those combined with the parent, and members that are fresh at each read from those refreshed
// when the clip's transform is asked for.
TEST_F(TransformTest, AClipsTransformShowsAndWritesItsTransforms)
{
    ASSERT_NE(m_h, nullptr);
    flashrt::cxform tint;
    // Rows are the colour channels and column 0 is the multiplier, so this halves red on the
    // parent.
    tint.m_[0][0] = 0.5f;
    m_outer->set_cxform(tint);
    const as_value got = member(m_h, "transform");
    as_object* t = got.to_object();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->is(flashrt::AS_TRANSFORM));
    EXPECT_EQ(member(m_h, "TRANSFORM").to_object(), t) << "the clip keeps its own";

    as_object* local = member(t, "colorTransform").to_object();
    ASSERT_NE(local, nullptr);
    // The tint sits on the parent, so the clip's own transform is still neutral, while the
    // concatenated one shows the 0.5.
    EXPECT_EQ(values(local), (std::vector<double>{1, 1, 1, 1, 0, 0, 0, 0}));
    as_object* world = member(t, "concatenatedColorTransform").to_object();
    EXPECT_EQ(values(world), (std::vector<double>{0.5, 1, 1, 1, 0, 0, 0, 0}));
    as_object* m = member(t, "matrix").to_object();
    ASSERT_TRUE(m != nullptr && m->is(flashrt::AS_MATRIX));
    // The clip's own x translation of 95 pixels, in twips.
    EXPECT_EQ(static_cast<flashrt::as_matrix*>(m)->m_matrix.m_[0][2], 1900.0f);

    // The world colour transform is read again at every read; the world matrix only at init.
    tint.m_[1][0] = 0.25f;
    m_outer->set_cxform(tint);
    EXPECT_EQ(values(member(t, "concatenatedColorTransform").to_object()),
              (std::vector<double>{0.5, 0.25, 1, 1, 0, 0, 0, 0}));
    // Moves the parent to x = 100. The concatenated matrix held by the Transform still shows the
    // earlier 1900.
    flashrt::matrix moved;
    moved.m_[0][2] = 100.0f;
    m_outer->set_matrix(moved);
    as_object* concatenated = member(t, "concatenatedMatrix").to_object();
    EXPECT_EQ(static_cast<flashrt::as_matrix*>(concatenated)->m_matrix.m_[0][2], 1900.0f);
    t->set_member(rt_stringi("concatenatedMatrix"), as_value(local));
    EXPECT_EQ(member(t, "concatenatedMatrix").to_object(), concatenated) << "not writable";
    // Read for its side effect: asking the clip for its transform refreshes the existing object.
    // The parent's 100 and the clip's 1900 now add up to 2000.
    member(m_h, "transform");
    EXPECT_EQ(
        static_cast<flashrt::as_matrix*>(member(t, "concatenatedMatrix").to_object())->m_matrix.m_[0][2],
        2000.0f);

    // Wrong kinds change nothing; a Matrix and a ColorTransform change the clip at once.
    local = member(t, "colorTransform").to_object();
    // A value of the wrong kind must leave the stored object as well as the clip alone; a colour
    // transform written to "matrix" is refused in the same way.
    t->set_member(rt_stringi("colorTransform"), as_value(3));
    EXPECT_EQ(member(t, "colorTransform").to_object(), local);
    t->set_member(rt_stringi("matrix"), as_value(local));
    EXPECT_EQ(m_h->get_matrix().m_[0][2], 1900.0f);
    smart_ptr<flashrt::as_matrix> shift =
        new (swf::MEMHINT_DEFAULT) flashrt::as_matrix(get_player(), nullptr);
    // The written matrix replaces the clip's matrix instead of being combined with it, so x drops
    // from 1900 to 0 while y becomes 60.
    shift->m_matrix.m_[1][2] = 60.0f;
    t->set_member(rt_stringi("matrix"), as_value(shift.get_ptr()));
    EXPECT_EQ(m_h->get_matrix().m_[0][2], 0.0f);
    EXPECT_EQ(m_h->get_matrix().m_[1][2], 60.0f);
    // Writing must also mark the cached world matrix as out of date, or positions derived from it
    // would still use the old place.
    EXPECT_TRUE(m_h->is_world_matrix_dirty());
}

// Draws once with no tint, then writes a colour transform and draws again. White goes to 16, 32,
// 48 because the multipliers are 0 and just the offsets of 0x102030 remain. Alpha stays at 255.
TEST_F(TransformTest, AWrittenColourTransformReachesTheRendererAtTheNextDisplay)
{
    ASSERT_NE(m_h, nullptr);
    m_movie->display();
    ASSERT_EQ(m_handler.handler.bitmaps.size(), 1u);
    EXPECT_TRUE(m_handler.handler.bitmaps[0].color == flashrt::rgba(255, 255, 255, 255));

    smart_ptr<as_object> ct = construct(&flashrt::as_global_color_transform_ctor, {}).to_object();
    ct->set_member(rt_stringi("rgb"), as_value(0x102030));
    member(m_h, "transform").to_object()->set_member(rt_stringi("colorTransform"), as_value(ct.get_ptr()));
    // Forgets the first drawing, so that index 0 below is the bitmap of the second one.
    m_handler.handler.bitmaps.clear();
    m_movie->display();
    ASSERT_EQ(m_handler.handler.bitmaps.size(), 1u);
    EXPECT_TRUE(m_handler.handler.bitmaps[0].color == flashrt::rgba(16, 32, 48, 255));
}

// The constructor wants exactly one argument. With none or two it sets no result, so the starting
// 7 survives; with one that is not a character, be it a number or the global object, it answers
// null. The second half checks that a Transform does not keep its clip alive and outlives it.
TEST_F(TransformTest, TheTransformConstructorAndADeadCharacter)
{
    EXPECT_TRUE(construct(&flashrt::as_global_transform_ctor, {}, as_value(7)).to_number() == 7);
    EXPECT_TRUE(construct(&flashrt::as_global_transform_ctor, {as_value(5)}).is_null());
    EXPECT_TRUE(construct(&flashrt::as_global_transform_ctor, {as_value(m_movie->get_global())}).is_null());
    EXPECT_EQ(
        construct(&flashrt::as_global_transform_ctor, {as_value(m_h), as_value(1)}, as_value(7)).to_number(),
        7);

    smart_ptr<as_object> t = construct(&flashrt::as_global_transform_ctor, {as_value(m_h)}).to_object();
    ASSERT_TRUE(t != nullptr && t->is(flashrt::AS_TRANSFORM));
    // The member objects are remembered by address, so the checks after the removal show that they
    // are the same objects and not new ones with equal values.
    as_object* matrix_before = member(t.get_ptr(), "matrix").to_object();
    as_object* world_before = member(t.get_ptr(), "concatenatedColorTransform").to_object();
    ASSERT_NE(matrix_before, nullptr);

    // The clip dies: the Transform keeps its members and changes nothing.
    m_outer->remove_display_object(m_h);
    // Both pointers are dropped because the removals may destroy the clips they refer to.
    m_h = nullptr;
    m_outer = nullptr;
    m_movie->clear_display_objects();
    EXPECT_EQ(static_cast<as_transform*>(t.get_ptr())->get_target(), nullptr);
    // Run again without a target, init must return without touching the members. A write to
    // "matrix" is then ignored too, since there is no clip to apply it to.
    static_cast<as_transform*>(t.get_ptr())->init();
    EXPECT_EQ(member(t.get_ptr(), "matrix").to_object(), matrix_before);
    EXPECT_EQ(member(t.get_ptr(), "concatenatedColorTransform").to_object(), world_before);
    smart_ptr<flashrt::as_matrix> other =
        new (swf::MEMHINT_DEFAULT) flashrt::as_matrix(get_player(), nullptr);
    t->set_member(rt_stringi("matrix"), as_value(other.get_ptr()));
    EXPECT_EQ(member(t.get_ptr(), "matrix").to_object(), matrix_before);
}

// Assigning a Transform copies values to the clip and does not share the object. The source stays
// tied to the outer clip, while the inner one gets the matrix and keeps a Transform of its own.
TEST_F(TransformTest, AssigningATransformToAClipTakesItsMatrixAndColours)
{
    ASSERT_NE(m_h, nullptr);
    smart_ptr<as_object> t = construct(&flashrt::as_global_transform_ctor, {as_value(m_outer)}).to_object();
    // A quarter turn: the diagonal is 0 and the other two entries are -1 and 1. Checking both of
    // those entries would reveal a transposed copy.
    flashrt::matrix turned;
    turned.m_[0][1] = -1.0f;
    turned.m_[1][0] = 1.0f;
    turned.m_[0][0] = 0.0f;
    turned.m_[1][1] = 0.0f;
    smart_ptr<flashrt::as_matrix> m = new (swf::MEMHINT_DEFAULT) flashrt::as_matrix(get_player(), &turned);
    t->set_member(rt_stringi("matrix"), as_value(m.get_ptr()));
    // Writing to the Transform has already turned the outer clip, before anything is assigned to
    // the inner one.
    ASSERT_EQ(m_outer->get_matrix().m_[0][1], -1.0f);

    m_h->set_member(rt_stringi("transform"), as_value(t.get_ptr()));
    EXPECT_EQ(m_h->get_matrix().m_[0][1], -1.0f);
    EXPECT_EQ(m_h->get_matrix().m_[1][0], 1.0f);
    as_object* own = member(m_h, "transform").to_object();
    EXPECT_NE(own, t.get_ptr());
    EXPECT_EQ(static_cast<as_transform*>(own)->get_target(), m_h);

    m_h->set_member(rt_stringi("transform"), as_value(5));
    EXPECT_EQ(m_h->get_matrix().m_[0][1], -1.0f) << "not a Transform: ignored";
}

// Checks the package first through native member access and then from a running script. CLICK
// belongs to MouseEvent and must not be found on Events, although the mouse event object also
// counts as an event.
TEST_F(TransformTest, FlashPackageCarriesGeomAndTheClickConstant)
{
    // The global "flash" comes with the player's global table; registered here for the script.
    get_player()->get_global()->builtin_member(rt_stringi("flash"),
                                               as_value(flashrt::flash_init(get_player())));
    as_object* flash = member(get_player()->get_global(), "flash").to_object();
    ASSERT_NE(flash, nullptr);
    as_object* events = member(flash, "Events").to_object();
    ASSERT_TRUE(events != nullptr && events->is(flashrt::AS_EVENT));
    EXPECT_FALSE(events->get_member(rt_stringi("CLICK"), nullptr));
    as_object* mouse = member(events, "mouseevent").to_object();
    ASSERT_TRUE(mouse != nullptr && mouse->is(flashrt::AS_MOUSE_EVENT) && mouse->is(flashrt::AS_EVENT));
    as_object* geom = member(flash, "geom").to_object();
    ASSERT_NE(geom, nullptr);
    EXPECT_TRUE(member(geom, "Transform").is_function());
    EXPECT_TRUE(member(geom, "ColorTransform").is_function());

    // trace(flash.Events.MouseEvent.CLICK); trace(flash.events.mouseevent.click);
    // trace(flash.Events.CLICK)
    ActionAssembler a;
    const std::vector<std::vector<std::string>> paths = {{"flash", "Events", "MouseEvent", "CLICK"},
                                                         {"flash", "events", "mouseevent", "click"},
                                                         {"flash", "Events", "CLICK"}};
    // For each path the first name is looked up as a variable and every further name as a member
    // of the value left on the stack. The final action traces the result, giving one log line per
    // path.
    for (const auto& path : paths)
    {
        a.push({PushItem::str(path[0])}).op(0x1C);
        for (std::size_t i = 1; i < path.size(); ++i)
        {
            a.push({PushItem::str(path[i])}).op(0x4E);
        }
        a.op(0x26);
    }
    a.end();
    SwfWriter w;
    testsupport::writeDoAction(w, a.bytes());
    testsupport::writeShowFrame(w);
    smart_ptr<flashrt::movie_def_impl> def = load(w);
    smart_ptr<flashrt::root> r = def->create_instance();
    // Loading may log as well, so the lines are cleared just before the frame whose actions
    // produce the traces.
    script_test::log_capture::lines().clear();
    r->get_root_movie()->advance(1.0f);
    // The constant's value is "click" whichever way the names are capitalised, and the missing
    // member is traced as undefined.
    EXPECT_EQ(script_test::log_capture::lines(),
              (std::vector<std::string>{"click\n", "click\n", "undefined\n"}));
}

} // namespace
