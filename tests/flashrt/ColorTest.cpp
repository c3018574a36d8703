/*
 * Checks the native Color functions against a clip's colour transform, first by calling them
 * directly and at the end through a script in a movie. SetUp plays a movie, so each test starts
 * with its clip in m_h. There color_of builds a Color for a target, invoke runs a native on it
 * with a fresh environment, and multipliers reads the outcome from the clip rather than from the
 * Color. The last test follows a tint on to the renderer.
 */
#include "LibraryScriptSupport.h"

#include "flashrt/as_color.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

using flashrt::as_object;
using flashrt::as_value;
using flashrt::cxform;
using flashrt::fn_call;
using flashrt::smart_ptr;
using flashrt::sprite_instance;
using script_test::member;
using namespace library_test;

namespace
{

/// A movie whose clip "h" (sprite 6) shows a 10 × 10 white bitmap.
class ColorTest : public library_fixture
{
protected:
    /// The movie's tags: the bitmap, the sprite and its placement, then `script`.
    static SwfWriter movie(const std::vector<std::uint8_t>& script = {})
    {
        // The order matters, as an SWF id must be defined before it is used: bitmap 1, then sprite
        // 6, whose own one-frame timeline in `shown` places the bitmap, then the placement named
        // "h".
        SwfWriter shown;
        movie_test::place(shown, 1, 1);
        testsupport::writeShowFrame(shown);
        testsupport::writeEnd(shown);
        SwfWriter w;
        movie_test::write_bitmap(w, 1, 10, 10);
        testsupport::writeDefineSprite(w, 6, 1, shown.bytes());
        movie_test::place(w, 6, 1, "h");
        if (!script.empty())
        {
            testsupport::writeDoAction(w, script);
        }
        return w;
    }

    // Both checks are fatal, so gtest skips the test body when one fails and the tests can use m_h
    // without a null check.
    void SetUp() override
    {
        ASSERT_NE(play(movie()), nullptr);
        m_h = flashrt::cast_to<sprite_instance>(member(m_root->get_root_movie(), "h").to_object());
        ASSERT_NE(m_h, nullptr);
    }

    /// Calls a native on `self` with `args`; the result stays undefined unless it sets one.
    as_value invoke(as_object* self, flashrt::as_c_function_ptr entry, const std::vector<as_value>& args)
    {
        // Arguments are pushed last to first, so the first one ends on top, at the index handed to
        // fn_call: {a, b} is pushed as b, a. `result` and `env` are passed by address and must
        // outlive the call of `entry`.
        flashrt::as_environment env(get_player());
        env.set_target(m_root->get_root_movie());
        for (auto it = args.rbegin(); it != args.rend(); ++it)
        {
            env.push(*it);
        }
        as_value result;
        fn_call fn(&result, self, nullptr, &env, static_cast<int>(args.size()), env.get_top_index(), "test");
        entry(fn);
        return result;
    }

    // Calls the constructor as a plain function, with a null `self`. It answers a smart pointer
    // because the value from invoke dies with the statement, and the Color then needs another
    // owner.
    smart_ptr<as_object> color_of(as_object* target)
    {
        return invoke(nullptr, &flashrt::as_global_color_ctor, {as_value(target)}).to_object();
    }

    // Takes column 0 of the rows red, green, blue and alpha. Column 1 holds the addends, which the
    // tests check separately.
    static std::vector<float> multipliers(const cxform& cx)
    {
        return {cx.m_[0][0], cx.m_[1][0], cx.m_[2][0], cx.m_[3][0]};
    }

    // Borrowed from the movie that SetUp plays; the test that plays a second movie does not touch
    // it.
    sprite_instance* m_h = nullptr;
};

TEST_F(ColorTest, SetRgbWritesTheMultipliersAndGetRgbReadsThemBackRoundedUp)
{
    struct rgb_case
    {
        const char* what;
        double set;
        double got;
    };
    // The low 24 bits count, eight to a channel, so -1 acts as 0xFFFFFF. Reading back does not
    // restore every number: 3 gives 4, yet 1 stays 1 in the fraction case.
    const rgb_case cases[] = {
        {"pure red", 0xFF0000, 0xFF0000},
        {"3 reads back as 4", 0x030303, 0x040404},
        {"127 reads back as 128", 0x7F7F7F, 0x808080},
        {"0, 128 and 255 unchanged", 0x0080FF, 0x0080FF},
        {"-1 sets every multiplier to 1", -1, 0xFFFFFF},
        {"a fraction truncates", 0x010101 + 0.9, 0x010101},
        {"NaN is 0", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const rgb_case& c : cases)
    {
        // The cases share one clip and need no reset, because setRGB writes all three colour
        // multipliers.
        smart_ptr<as_object> color = color_of(m_h);
        ASSERT_NE(color, nullptr) << c.what;
        EXPECT_TRUE(invoke(color.get_ptr(), &flashrt::as_color_setRGB, {as_value(c.set)}).is_undefined());
        EXPECT_EQ(invoke(color.get_ptr(), &flashrt::as_color_getRGB, {}).to_number(), c.got) << c.what;
    }

    // Alpha and the addends stay as they were.
    cxform start;
    start.m_[0][1] = 10.0f;
    start.m_[3][0] = 0.5f;
    start.m_[3][1] = -20.0f;
    m_h->set_cxform(start);
    invoke(color_of(m_h).get_ptr(), &flashrt::as_color_setRGB, {as_value(0xFF0000)});
    EXPECT_EQ(multipliers(m_h->get_cxform()), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.5f}));
    EXPECT_EQ(m_h->get_cxform().m_[0][1], 10.0f);
    EXPECT_EQ(m_h->get_cxform().m_[3][1], -20.0f);
    EXPECT_TRUE(m_h->is_world_cxform_dirty());

    // A multiplier above 1 reads back cut to 8 bits: 2 × 255 = 510 gives 254.
    cxform doubled;
    doubled.m_[0][0] = 2.0f;
    m_h->set_cxform(doubled);
    EXPECT_EQ(invoke(color_of(m_h).get_ptr(), &flashrt::as_color_getRGB, {}).to_number(), 0xFEFFFF);
}

TEST_F(ColorTest, TransformsArePercentagesAndUnitsOfTheMultipliers)
{
    smart_ptr<as_object> color = color_of(m_h);
    as_object* t = invoke(color.get_ptr(), &flashrt::as_color_gettransform, {}).to_object();
    ASSERT_NE(t, nullptr);
    for (const char* name : {"ra", "ga", "ba", "aa"})
    {
        // This is the next float above 100, since floats there lie 2^-17, about 0.0000076, apart.
        // The exact comparison pins the arithmetic, not just a rounded percentage.
        EXPECT_EQ(member(t, name).to_number(), 100.00000762939453) << name;
    }
    for (const char* name : {"rb", "gb", "bb", "ab"})
    {
        EXPECT_EQ(member(t, name).to_number(), 255.0) << name;
    }

    // The initial transform is the base of every setTransform.
    cxform start;
    start.m_[1][0] = 0.5f;
    start.m_[2][1] = 30.0f;
    m_h->set_cxform(start);
    // The Color has to be made after `start` is in place: the initial green of 0.5 expected below
    // comes from that transform.
    color = color_of(m_h);
    struct transform_case
    {
        const char* what;
        std::vector<std::pair<const char*, double>> members;
        std::vector<float> multipliers;
    };
    // A percentage scales the initial value, so ga 50 gives 0.5 × 0.5 = 0.25. Units count in
    // 255ths and also go to the multiplier. 1e40 is beyond the largest float, about 3.4e38.
    const transform_case cases[] = {
        {"ra 50 halves red", {{"ra", 50}}, {0.5f, 0.5f, 1.0f, 1.0f}},
        {"again: still half", {{"ra", 50}}, {0.5f, 0.5f, 1.0f, 1.0f}},
        {"ga 50 halves the initial green", {{"ga", 50}}, {1.0f, 0.25f, 1.0f, 1.0f}},
        {"rb 128 without ra", {{"rb", 128}}, {128.0f / 255.0f, 0.5f, 1.0f, 1.0f}},
        {"the percentage wins over the units", {{"ba", 10}, {"bb", 255}}, {1.0f, 0.5f, 0.1f, 1.0f}},
        {"a huge percentage is stored as 0", {{"aa", 1e40}}, {1.0f, 0.5f, 1.0f, 0.0f}},
        {"nothing keeps the initial transform", {}, {1.0f, 0.5f, 1.0f, 1.0f}},
    };
    for (const transform_case& c : cases)
    {
        // Tints the clip before each case. If setTransform started from the current multipliers,
        // 0x12, 0x34 and 0x56 would show in the result; instead, channels that a case leaves out
        // return to their initial values.
        invoke(color.get_ptr(), &flashrt::as_color_setRGB, {as_value(0x123456)});
        smart_ptr<as_object> values = make_object();
        for (const auto& m : c.members)
        {
            values->set_member(m.first, as_value(m.second));
        }
        invoke(color.get_ptr(), &flashrt::as_color_settransform, {as_value(values.get_ptr())});
        const std::vector<float> got = multipliers(m_h->get_cxform());
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(got[i], c.multipliers[i]) << c.what << " channel " << i;
        }
        EXPECT_EQ(m_h->get_cxform().m_[2][1], 30.0f) << c.what;
    }
}

TEST_F(ColorTest, MisuseChangesNothing)
{
    smart_ptr<as_object> plain = make_object();
    // The two-argument list starts with a valid clip, so its length alone gets it refused. The
    // plain object shows that being an object is not enough for a target.
    const std::vector<std::vector<as_value>> refused = {{},
                                                        {as_value(5)},
                                                        {as_value(m_h), as_value(1)},
                                                        {as_value(plain.get_ptr())},
                                                        {as_value(static_cast<as_object*>(nullptr))}};
    for (const auto& args : refused)
    {
        EXPECT_TRUE(invoke(nullptr, &flashrt::as_global_color_ctor, args).is_undefined()) << args.size();
    }

    // Not a Color, no argument, a non-object transform: nothing happens.
    smart_ptr<as_object> color = color_of(m_h);
    EXPECT_TRUE(invoke(plain.get_ptr(), &flashrt::as_color_getRGB, {}).is_undefined());
    invoke(plain.get_ptr(), &flashrt::as_color_setRGB, {as_value(0)});
    invoke(color.get_ptr(), &flashrt::as_color_setRGB, {});
    invoke(color.get_ptr(), &flashrt::as_color_settransform, {as_value(3)});
    invoke(color.get_ptr(), &flashrt::as_color_settransform, {as_value(static_cast<as_object*>(nullptr))});
    EXPECT_EQ(m_h->get_custom(), nullptr) << "the clip still uses the shared identity transform";

    // A Color outlives its target without keeping it: then every method does nothing.
    smart_ptr<script_test::test_clip> gone =
        new (swf::MEMHINT_DEFAULT) script_test::test_clip(nullptr, nullptr, "gone");
    color = color_of(gone.get_ptr());
    ASSERT_NE(color, nullptr);
    // Drops the test's own reference. If the Color held a counted one, the clip would live on and
    // getRGB would still answer a number.
    gone = nullptr;
    EXPECT_TRUE(invoke(color.get_ptr(), &flashrt::as_color_getRGB, {}).is_undefined());
    EXPECT_TRUE(invoke(color.get_ptr(), &flashrt::as_color_gettransform, {}).is_undefined());
    invoke(color.get_ptr(), &flashrt::as_color_setRGB, {as_value(0)});
}

TEST_F(ColorTest, AScriptTintReachesTheRendererAtTheNextDisplay)
{
    ActionAssembler a;
    set(a, "c", make("Color", {var("h")}));
    run(a, call(var("c"), "setRGB", {num(0xFF8000)}));
    trace(a, call(var("c"), "getRGB"));
    trace(a, get(call(var("c"), "getTransform"), "gb"));
    a.end();
    ASSERT_NE(play(movie(a.bytes()), "tint.swf"), nullptr);
    EXPECT_EQ(traced(), (std::vector<std::string>{"16744448\n", "128\n"}));
    // Forgets bitmaps drawn while the movie was loaded and played, so the count of one below
    // belongs to this display call.
    m_handler.handler.bitmaps.clear();
    m_root->display();
    ASSERT_EQ(m_handler.handler.bitmaps.size(), 1u);
    EXPECT_TRUE(m_handler.handler.bitmaps[0].color == flashrt::rgba(255, 128, 0, 255));
}

} // namespace
