/*
 * Checks the geometry classes as scripts see them, by assembling small programs, playing them and
 * comparing the traced lines with the expected texts in order. Script cannot read a matrix's
 * elements, so matrices are judged by where transformPoint sends chosen points, or are read
 * directly from the native object once the program has played. Transform and ColorTransform are
 * checked only for being registered under flash.geom.
 */
#include "ClassScriptSupport.h"

#include "flashrt/as_color_transform.h"
#include "flashrt/as_matrix.h"
#include "flashrt/as_point.h"
#include "flashrt/as_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using flashrt::as_value;
using testsupport::ActionAssembler;

namespace
{

using namespace class_script;

// The static helpers only build expressions or emit code into the assembler; nothing is evaluated
// until play() runs the program.
class GeomClassesTest : public script_fixture
{
protected:
    /// `trace(value.x); trace(value.y);`
    static void trace_xy(ActionAssembler& a, const expr& point)
    {
        // The expression is emitted twice, once for each coordinate, so one that calls a method or
        // makes an object does so twice. Pass a variable where that matters.
        trace(a, get(point, "x"));
        trace(a, get(point, "y"));
    }

    static expr point(double x, double y) { return make_geom("Point", {num(x), num(y)}); }

    /// `trace(m.transformPoint(new Point(x, y)).x)` and its y.
    static void trace_mapped(ActionAssembler& a, const expr& m, double x, double y)
    {
        // The name is pushed before the call so that it lies under the result when the opcode
        // stores one in the other. Going through a variable also makes transformPoint run once
        // instead of once per coordinate.
        a.push({PushItem::str("mapped")});
        call(m, "transformPoint", {point(x, y)})(a);
        a.op(0x1D);
        trace_xy(a, var("mapped"));
    }

    // Returns null if the variable holds no object or one of another type, so callers assert
    // before use. The type test must come before the cast, which checks nothing. Useful only after
    // play() has run the script that sets the variable.
    flashrt::as_matrix* matrix_variable(const char* name) const
    {
        flashrt::as_object* o = variable(name).to_object();
        return o != nullptr && o->is(flashrt::AS_MATRIX) ? static_cast<flashrt::as_matrix*>(o) : nullptr;
    }
};

TEST_F(GeomClassesTest, TheGeomPackageHoldsTheFourConstructors)
{
    flashrt::as_object* flash = script_test::member(get_player()->get_global(), "flash").to_object();
    // Each level is asserted because the next lookup goes through this pointer.
    ASSERT_NE(flash, nullptr);
    flashrt::as_object* geom = script_test::member(flash, "geom").to_object();
    ASSERT_NE(geom, nullptr);
    expect_native(geom, "Point", &flashrt::as_global_point_ctor);
    expect_native(geom, "Matrix", &flashrt::as_global_matrix_ctor);
    expect_native(geom, "Transform", &flashrt::as_global_transform_ctor);
    expect_native(geom, "ColorTransform", &flashrt::as_global_color_transform_ctor);
}

TEST_F(GeomClassesTest, PointsConstructReadWriteAndCombine)
{
    ActionAssembler a;
    // Only exactly two arguments set the coordinates.
    trace_xy(a, make_geom("Point", {num(3)}));
    // Three arguments are treated like one: both coordinates stay 0.
    trace_xy(a, make_geom("Point", {num(3), num(4), num(5)}));
    set(a, "p", point(3, 4));
    trace(a, get(var("p"), "length"));
    // Member names ignore case, so "X" reads the same coordinate as "x".
    trace(a, get(var("p"), "X"));
    // "length" can be stored as an ordinary member but always reads as the computed length.
    set(a, var("p"), "length", num(9));
    trace(a, get(var("p"), "LENGTH"));
    set(a, "q", point(1, 2));
    set(a, var("q"), "y", str("7"));
    trace(a, get(var("q"), "y"));
    // The string "7" is converted when it is stored, so the type read back is number.
    trace(a, type_of(get(var("q"), "y")));
    set(a, var("q"), "X", num(0.5));
    trace(a, get(var("q"), "x"));
    // add and subtract make new points.
    trace_xy(a, call(var("p"), "add", {point(1, 2)}));
    // With p = (3, 4) the sum with (1, 2) is (4, 6) and the difference is (2, 2).
    trace_xy(a, call(var("p"), "subtract", {point(1, 2)}));
    // Still 3 and 4, since neither operation writes to its receiver.
    trace_xy(a, var("p"));
    // Only a point is an operand, and only a point is `this`.
    set(a, "plain", make("Object"));
    set(a, var("plain"), "x", num(1));
    set(a, var("plain"), "y", num(2));
    // Having members x and y is not enough: the operand must be a real point object, otherwise the
    // result is undefined.
    trace(a, call(var("p"), "add", {var("plain")}));
    trace(a, call(var("p"), "add"));
    trace(a, call(var("p"), "subtract", {null_value()}));
    set(a, var("plain"), "f", get(var("p"), "add"));
    // The method is borrowed from p and called on a plain object, so its argument is fine but its
    // this is not.
    trace(a, call(var("plain"), "f", {var("p")}));
    trace(a, text(var("p")));

    const std::vector<std::string> got = play(a);
    EXPECT_EQ(got,
              lines({"0", "0",      "0",         "0",         "5",         "3",         "5",
                     "7", "number", "0.5",       "4",         "6",         "2",         "2",
                     "3", "4",      "undefined", "undefined", "undefined", "undefined", "[object Object]"}));
}

TEST_F(GeomClassesTest, NormalizeScalesInPlace)
{
    ActionAssembler a;
    set(a, "n", point(3, 4));
    // (3, 4) has length 5, so a length of 10 doubles it to (6, 8). The call itself returns
    // undefined.
    trace(a, call(var("n"), "normalize", {num(10)}));
    trace_xy(a, var("n"));
    // A requested length of 0 leaves the point as it is and does not collapse it to the origin; a
    // missing argument does the same below.
    run(a, call(var("n"), "normalize", {num(0)}));
    trace_xy(a, var("n"));
    run(a, call(var("n"), "normalize"));
    trace_xy(a, var("n"));
    set(a, "z", point(0, 0));
    // A zero point has no direction to scale along, and both coordinates become NaN.
    run(a, call(var("z"), "normalize", {num(1)}));
    trace_xy(a, var("z"));
    const std::vector<std::string> got = play(a);
    EXPECT_EQ(got, lines({"undefined", "6", "8", "6", "8", "6", "8", "NaN", "NaN"}));
}

TEST_F(GeomClassesTest, MatrixConstructorArgumentOrderAndTransformPoint)
{
    ActionAssembler a;
    // Scale 2 with translation (10, 20) takes (1, 1) to (2 + 10, 2 + 20) = (12, 22).
    trace_mapped(a, make_geom("Matrix", {num(2), num(0), num(0), num(2), num(10), num(20)}), 1, 1);
    // The second argument feeds x from y.
    set(a, "skew", make_geom("Matrix", {num(1), num(0.5), num(0), num(1), num(0), num(0)}));
    trace_mapped(a, var("skew"), 1, 0);
    // x = 1·0 + 0.5·1 = 0.5 while y stays 1, which shows that the 0.5 sits in the row for x.
    trace_mapped(a, var("skew"), 0, 1);
    // Fewer arguments keep the identity's values; a value beyond the float range is stored as 0.
    trace_mapped(a, make_geom("Matrix", {num(3), num(0.5), num(0.25)}), 1, 1);
    trace_mapped(a, make_geom("Matrix", {num(1e39)}), 1, 0);
    // The seventh argument is ignored, so the origin goes to the translation (5, 6).
    trace_mapped(a, make_geom("Matrix", {num(1), num(0), num(0), num(1), num(5), num(6), num(7)}), 0, 0);
    // No element is a member; the text is the plain object's.
    set(a, "m", make_geom("Matrix"));
    trace(a, get(var("m"), "a"));
    trace(a, get(var("m"), "tx"));
    trace(a, text(var("m")));
    // transformPoint needs a point.
    trace(a, call(var("m"), "transformPoint", {var("m")}));
    trace(a, call(var("m"), "transformPoint"));
    const std::vector<std::string> got = play(a);
    // 3.5 and 1.25 come from the matrix with three arguments: x = 3 + 0.5, and y = 0.25 + 1, where
    // the 1 is kept from the identity.
    EXPECT_EQ(got, lines({"12", "22", "1", "0", "0.5", "1", "3.5", "1.25", "0", "0", "5", "6", "undefined",
                          "undefined", "[object Object]", "undefined", "undefined"}));
}

TEST_F(GeomClassesTest, InPlaceOperationsApplyAfterTheCurrentTransform)
{
    ActionAssembler a;
    // Translation first, then scaling: (1, 0) → (6, 0) → (12, 0).
    set(a, "ts", make_geom("Matrix"));
    trace(a, call(var("ts"), "translate", {num(5), num(0)}));
    run(a, call(var("ts"), "scale", {num(2), num(2)}));
    trace_mapped(a, var("ts"), 1, 0);
    // Too few arguments change nothing.
    run(a, call(var("ts"), "translate", {num(100)}));
    run(a, call(var("ts"), "scale", {num(100)}));
    run(a, call(var("ts"), "rotate"));
    // A point is no matrix, so concat ignores it just as the calls above ignore missing arguments.
    run(a, call(var("ts"), "concat", {point(1, 1)}));
    trace_mapped(a, var("ts"), 1, 0);
    // A singular 2×2 part inverts to the identity with the negated translation.
    set(a, "flat", make_geom("Matrix", {num(0), num(0), num(0), num(0), num(3), num(4)}));
    run(a, call(var("flat"), "invert"));
    // The inverse only moves by (-3, -4), so (1, 1) goes to (-2, -3).
    trace_mapped(a, var("flat"), 1, 1);
    // invert of scale 2 with translation (10, 20): x' = x / 2 - 5, y' = y / 2 - 10.
    set(a, "inv", make_geom("Matrix", {num(2), num(0), num(0), num(2), num(10), num(20)}));
    run(a, call(var("inv"), "invert"));
    // x = 12 / 2 - 5 = 1 and y = 22 / 2 - 10 = 1.
    trace_mapped(a, var("inv"), 12, 22);
    // A clone is independent of its source.
    set(a, "copy", call(var("inv"), "clone"));
    run(a, call(var("inv"), "translate", {num(100), num(100)}));
    // Still (1, 1): the translation by 100 reached the source but not the clone.
    trace_mapped(a, var("copy"), 12, 22);
    // A method whose `this` is no matrix does nothing.
    set(a, "plain", make("Object"));
    set(a, var("plain"), "c", get(var("copy"), "clone"));
    trace(a, call(var("plain"), "c"));
    set(a, var("plain"), "t", get(var("copy"), "translate"));
    // The method was taken from copy, but this is the plain object, so copy must not move.
    run(a, call(var("plain"), "t", {num(1), num(1)}));
    trace_mapped(a, var("copy"), 12, 22);
    const std::vector<std::string> got = play(a);
    EXPECT_EQ(got, lines({"undefined", "12", "0", "12", "0", "-2", "-3", "1", "1", "1", "1", "undefined", "1",
                          "1"}));
}

TEST_F(GeomClassesTest, ConcatWithItselfSquaresTheMatrix)
{
    // m: row 0 = (1, 2, 5), row 1 = (3, 4, 6). m × m worked by hand:
    //   row 0 = (1·1 + 2·3, 1·2 + 2·4, 2·6 + 1·5 + 5) = (7, 10, 22)
    //   row 1 = (3·1 + 4·3, 3·2 + 4·4, 4·6 + 3·5 + 6) = (15, 22, 45)
    ActionAssembler a;
    set(a, "m", make_geom("Matrix", {num(1), num(2), num(3), num(4), num(5), num(6)}));
    // Receiver and argument are the same object. All elements must be read before one is written,
    // or later sums would mix old and new values.
    run(a, call(var("m"), "concat", {var("m")}));
    // The origin shows the translation (22, 45) alone; the unit points then add one column each:
    // (7 + 22, 15 + 45) = (29, 60) and (10 + 22, 22 + 45) = (32, 67).
    trace_mapped(a, var("m"), 0, 0);
    trace_mapped(a, var("m"), 1, 0);
    trace_mapped(a, var("m"), 0, 1);
    // concat with another matrix appends it: scale 2 after m2 = translation (1, 1).
    set(a, "m2", make_geom("Matrix", {num(1), num(0), num(0), num(1), num(1), num(1)}));
    run(a, call(var("m2"), "concat", {make_geom("Matrix", {num(2), num(0), num(0), num(2)})}));
    // (1, 0) moves to (2, 1) and is then doubled to (4, 2).
    trace_mapped(a, var("m2"), 1, 0);
    const std::vector<std::string> got = play(a);
    EXPECT_EQ(got, lines({"22", "45", "29", "60", "32", "67", "4", "2"}));

    flashrt::as_matrix* m = matrix_variable("m");
    ASSERT_NE(m, nullptr);
    const float expected[2][3] = {{7, 10, 22}, {15, 22, 45}};
    for (int r = 0; r < 2; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Exact comparison works because these small whole numbers have exact float values.
            EXPECT_EQ(m->m_matrix.m_[r][c], expected[r][c]) << r << "," << c;
        }
    }
}

TEST_F(GeomClassesTest, RotateTurnsAfterTheCurrentTransformAndOverflowBecomesZero)
{
    ActionAssembler a;
    // Translate by (10, 0), then turn a quarter: the origin goes to (0, 10).
    set(a, "r", make_geom("Matrix"));
    run(a, call(var("r"), "translate", {num(10), num(0)}));
    run(a, call(var("r"), "rotate", {num(M_PI / 2)}));
    // Products beyond the float range are stored as 0.
    set(a, "big", make_geom("Matrix", {num(3e38), num(0), num(0), num(1)}));
    // 3e38 times 10 does not fit a float, so that element becomes 0, while the other scale stays
    // 1.
    run(a, call(var("big"), "scale", {num(10), num(1)}));
    // Nothing is traced; the program is played only to create the two variables.
    play(a);

    flashrt::as_matrix* r = matrix_variable("r");
    ASSERT_NE(r, nullptr);
    // The cosine of a float quarter turn is tiny but not 0. EXPECT_FLOAT_EQ has almost no
    // tolerance that close to 0, so the expected value is computed in float too.
    const float c = std::cos(static_cast<float>(M_PI / 2));
    EXPECT_FLOAT_EQ(r->m_matrix.m_[0][0], c);
    EXPECT_FLOAT_EQ(r->m_matrix.m_[0][1], -1.0f);
    EXPECT_FLOAT_EQ(r->m_matrix.m_[1][0], 1.0f);
    EXPECT_FLOAT_EQ(r->m_matrix.m_[1][1], c);
    // The earlier translation is turned as well: (10, 0) becomes (c·10, 10).
    EXPECT_FLOAT_EQ(r->m_matrix.m_[0][2], c * 10.0f);
    EXPECT_FLOAT_EQ(r->m_matrix.m_[1][2], 10.0f);
    flashrt::as_matrix* big = matrix_variable("big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->m_matrix.m_[0][0], 0.0f);
    EXPECT_EQ(big->m_matrix.m_[1][1], 1.0f);
}

} // namespace
