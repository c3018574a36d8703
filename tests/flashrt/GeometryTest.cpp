/*
 * Checks the basic value types for rectangles, matrices, colour transforms, colours and points.
 * The RecordFixture tests write records in memory with SwfWriter and read them back through a
 * stream; each record begins in mid-byte, and a trailing 0x99 after rectangles, matrices and
 * colour transforms shows that the reader consumed exactly its own bits. The other tests work on
 * the arithmetic alone, with weight on the order of concatenation and on singular, overflowing and
 * NaN input.
 */
#include "flashrt/cxform.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_math.h"
#include "flashrt/matrix.h"
#include "flashrt/point.h"
#include "flashrt/rect.h"
#include "flashrt/rgba.h"
#include "flashrt/stream.h"
#include "tests/support/swf/MemoryFile.h"
#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace flashrt;
using testsupport::MemoryFile;
using testsupport::SwfCxformRecord;
using testsupport::SwfMatrixRecord;
using testsupport::SwfWriter;

namespace
{

/// Reads records back from what a writer produced; a leading odd bit proves each reader aligns.
struct RecordFixture : ::testing::Test
{
    // Takes only writers made by writer(), because it consumes the one leading bit that those
    // contain. The reference is valid until the next call, which replaces the stream.
    stream& reader(const SwfWriter& w)
    {
        m_file.reset(new MemoryFile(w.bytes()));
        m_stream.reset(new stream(m_file->file(), false));
        // Leaves the stream one bit into its first byte, so a record reader that failed to align
        // would return shifted values.
        m_stream->read_uint(1);
        return *m_stream;
    }
    static SwfWriter writer()
    {
        SwfWriter w;
        w.writeUBits(1, 1);
        return w;
    }
    // Declared before m_stream and so destroyed after it, since the stream reads from this file.
    std::unique_ptr<MemoryFile> m_file;
    std::unique_ptr<stream> m_stream;
};

} // namespace

TEST_F(RecordFixture, RectRoundTrips)
{
    // The last case holds -2^30 and the largest float below 2^30, which both survive the casts to
    // integer exactly. Its minimum y is above its maximum y, and the reader must keep that order
    // instead of swapping the two.
    const rect cases[] = {rect(0, 11000, 0, 8000), rect(-20, 20, -1, 1), rect(0, 0, 0, 0),
                          rect(-1073741824.0f, 1073741760.0f, 5, -5)};
    for (const rect& r : cases)
    {
        SwfWriter w = writer();
        w.writeRect(static_cast<std::int32_t>(r.m_x_min), static_cast<std::int32_t>(r.m_x_max),
                    static_cast<std::int32_t>(r.m_y_min), static_cast<std::int32_t>(r.m_y_max));
        w.writeU8(0x99);
        stream& in = reader(w);
        rect got;
        got.read(&in);
        EXPECT_EQ(got.m_x_min, r.m_x_min);
        EXPECT_EQ(got.m_x_max, r.m_x_max);
        EXPECT_EQ(got.m_y_min, r.m_y_min);
        EXPECT_EQ(got.m_y_max, r.m_y_max);
        EXPECT_EQ(in.read_u8(), 0x99);
    }
}

TEST_F(RecordFixture, MatrixRoundTrips)
{
    struct Case
    {
        SwfMatrixRecord record;
        float expected[2][3];
    };
    Case cases[4];
    cases[0].record.translateX = 200;
    cases[0].record.translateY = -40;
    cases[0].expected[0][0] = 1, cases[0].expected[0][1] = 0, cases[0].expected[0][2] = 200;
    cases[0].expected[1][0] = 0, cases[0].expected[1][1] = 1, cases[0].expected[1][2] = -40;

    cases[1].record.hasScale = true;
    // Scales and skews are 16.16 fixed point, so 0x20000 reads as 2 and -0x8000 as -0.5, while
    // translations are taken over as whole numbers.
    cases[1].record.scaleX = 0x20000;
    cases[1].record.scaleY = -0x8000;
    cases[1].record.hasRotate = true;
    // The first skew feeds y from x and lands in m_[1][0] as 0.25; the second feeds x from y and
    // lands in m_[0][1] as -1. Swapping them would mirror the rotation.
    cases[1].record.rotateSkew0 = 0x4000;
    cases[1].record.rotateSkew1 = -0x10000;
    cases[1].record.translateX = 1;
    cases[1].record.translateY = 2;
    cases[1].expected[0][0] = 2, cases[1].expected[0][1] = -1, cases[1].expected[0][2] = 1;
    cases[1].expected[1][0] = 0.25f, cases[1].expected[1][1] = -0.5f, cases[1].expected[1][2] = 2;

    // Translation width 0: no translation fields follow.
    cases[2].record.hasScale = true;
    cases[2].record.scaleX = 0x18000;
    cases[2].record.scaleY = 0x18000;
    cases[2].expected[0][0] = 1.5f, cases[2].expected[0][1] = 0, cases[2].expected[0][2] = 0;
    cases[2].expected[1][0] = 0, cases[2].expected[1][1] = 1.5f, cases[2].expected[1][2] = 0;

    // Neither scale nor rotate nor translation: the identity.
    cases[3].expected[0][0] = 1, cases[3].expected[0][1] = 0, cases[3].expected[0][2] = 0;
    cases[3].expected[1][0] = 0, cases[3].expected[1][1] = 1, cases[3].expected[1][2] = 0;

    for (const Case& c : cases)
    {
        SwfWriter w = writer();
        w.writeMatrix(c.record);
        w.writeU8(0x99);
        stream& in = reader(w);
        matrix m;
        m.m_[0][2] = 77; // the reader starts from the identity
        m.read(&in);
        for (int r = 0; r < 2; ++r)
        {
            for (int k = 0; k < 3; ++k)
            {
                // Every expected value is a small binary fraction, so the comparison can be exact.
                EXPECT_EQ(m.m_[r][k], c.expected[r][k]) << r << "," << k;
            }
        }
        EXPECT_EQ(in.read_u8(), 0x99);
    }
}

TEST_F(RecordFixture, CxformRoundTrips)
{
    SwfCxformRecord both;
    both.hasMultipliers = true;
    // Multipliers are 8.8 fixed point: 256 is 1, 128 is 0.5, -256 is -1 and 64 is 0.25. Addends
    // are used unscaled.
    both.multipliers[0] = 256;
    both.multipliers[1] = 128;
    both.multipliers[2] = -256;
    both.multipliers[3] = 64;
    both.hasAddends = true;
    both.addends[0] = 10;
    both.addends[1] = -255;
    both.addends[2] = 0;
    both.addends[3] = 100;
    SwfCxformRecord addends_only;
    addends_only.hasAddends = true;
    addends_only.addends[0] = 5;
    addends_only.addends[3] = 7;
    SwfCxformRecord none;

    struct Case
    {
        SwfCxformRecord record;
        bool with_alpha;
        float expected[4][2];
    };
    const Case cases[] = {
        {both, true, {{1, 10}, {0.5f, -255}, {-1, 0}, {0.25f, 100}}},
        {both, false, {{1, 10}, {0.5f, -255}, {-1, 0}, {1, 0}}}, // alpha never changes without alpha
        {addends_only, false, {{1, 5}, {1, 0}, {1, 0}, {1, 0}}},
        {addends_only, true, {{1, 5}, {1, 0}, {1, 0}, {1, 7}}},
        {none, true, {{1, 0}, {1, 0}, {1, 0}, {1, 0}}},
    };
    for (const Case& c : cases)
    {
        SwfWriter w = writer();
        w.writeCxform(c.record, c.with_alpha);
        w.writeU8(0x99);
        stream& in = reader(w);
        cxform cx;
        // Stale content that the reader must clear: the case without multipliers and addends
        // expects 0 here.
        cx.m_[0][1] = 33;
        if (c.with_alpha)
        {
            cx.read_rgba(&in);
        }
        else
        {
            cx.read_rgb(&in);
        }
        for (int ch = 0; ch < 4; ++ch)
        {
            EXPECT_EQ(cx.m_[ch][0], c.expected[ch][0]) << "channel " << ch;
            EXPECT_EQ(cx.m_[ch][1], c.expected[ch][1]) << "channel " << ch;
        }
        EXPECT_EQ(in.read_u8(), 0x99);
    }
}

TEST_F(RecordFixture, ColoursByTagType)
{
    SwfWriter w = writer();
    w.writeRgb(1, 2, 3);
    w.writeRgba(4, 5, 6, 7);
    w.writeRgb(8, 9, 10);
    w.writeRgba(11, 12, 13, 14);
    stream& in = reader(w);
    // One variable serves all reads, so the third must put alpha back from 7 to 255. Types 2 and
    // 22 take three bytes and type 32 takes four; a wrong size would shift all the colours after
    // it.
    rgba c;
    c.read(&in, 2);
    EXPECT_TRUE(c == rgba(1, 2, 3, 255));
    c.read(&in, 32);
    EXPECT_TRUE(c == rgba(4, 5, 6, 7));
    c.read(&in, 22);
    EXPECT_TRUE(c == rgba(8, 9, 10, 255));
    c.read_rgba(&in);
    EXPECT_TRUE(c == rgba(11, 12, 13, 14));
}

TEST(Matrix, ConcatenateAppliesTheArgumentFirst)
{
    matrix scale;
    scale.m_[0][0] = 2;
    scale.m_[1][1] = 3;
    matrix move;
    move.m_[0][2] = 10;
    move.m_[1][2] = 20;
    matrix m = move;
    // The point (1, 1) is scaled to (2, 3) first and then moved to (12, 23). In the opposite order
    // it would end at (22, 63).
    m.concatenate(scale);
    point p;
    m.transform(&p, point(1, 1));
    EXPECT_EQ(p.m_x, 12);
    EXPECT_EQ(p.m_y, 23);

    matrix huge;
    huge.m_[0][0] = 3e38f;
    huge.concatenate(scale); // 6e38 is beyond the float range
    EXPECT_EQ(huge.m_[0][0], 0.0f);
}

TEST(Matrix, InverseUndoesTheTransform)
{
    matrix m;
    m.set_scale_rotation(2.0f, 0.5f, 0.7f);
    m.m_[0][2] = 100;
    m.m_[1][2] = -50;
    matrix inverse;
    inverse.set_inverse(m);
    point p;
    m.transform(&p, point(3, 4));
    point back;
    // Solves for the original point directly from m, without the inverse matrix built above.
    m.transform_by_inverse(&back, p);
    EXPECT_NEAR(back.m_x, 3.0f, 1e-4f);
    EXPECT_NEAR(back.m_y, 4.0f, 1e-4f);

    matrix singular;
    singular.m_[0][0] = 0;
    singular.m_[1][1] = 0;
    singular.m_[0][2] = 7;
    singular.m_[1][2] = -9;
    // The target still holds the previous inverse, so the 0 and the 1s checked below show that it
    // is overwritten and not merely adjusted.
    inverse.set_inverse(singular);
    EXPECT_EQ(inverse.m_[0][0], 1.0f);
    EXPECT_EQ(inverse.m_[1][1], 1.0f);
    EXPECT_EQ(inverse.m_[0][1], 0.0f);
    EXPECT_EQ(inverse.m_[0][2], -7.0f);
    EXPECT_EQ(inverse.m_[1][2], 9.0f);
    // With a determinant of 0 a plain division would give NaN or infinity.
    singular.transform_by_inverse(&p, point(1, 1));
    EXPECT_FALSE(std::isnan(p.m_x) || std::isnan(p.m_y));

    matrix tiny;
    // The determinant is 1e-20 · 1e-20 = 1e-40, and its reciprocal 1e40 is too large for a float.
    tiny.m_[0][0] = 1e-20f;
    tiny.m_[1][1] = 1e-20f;
    inverse.set_inverse(tiny); // 1/det overflows: stored as 0, never inf
    EXPECT_EQ(inverse.m_[0][0], 0.0f);
}

TEST(Matrix, ScaleRotationAndMirroring)
{
    matrix m;
    m.set_scale_rotation(2.0f, 2.0f, 0.5f);
    EXPECT_NEAR(m.get_x_scale(), 2.0f, 1e-5f);
    EXPECT_NEAR(m.get_rotation(), 0.5f, 1e-5f);

    matrix mirrored;
    mirrored.m_[0][0] = -1;
    EXPECT_LT(mirrored.get_determinant(), 0.0f);
    // The mirroring is carried by the sign of the x scale, so the rotation is 0 and not half a
    // turn.
    EXPECT_EQ(mirrored.get_x_scale(), -1.0f);
    EXPECT_EQ(mirrored.get_rotation(), 0.0f);
}

TEST(Matrix, TransformsRectanglesAndInterpolates)
{
    matrix m;
    m.set_scale_rotation(1.0f, 1.0f, static_cast<float>(M_PI / 2));
    rect r(0, 10, 0, 20);
    // A quarter turn maps (x, y) to (-y, x), so y from 0 to 20 becomes x from -20 to 0, and x from
    // 0 to 10 becomes y. Minimum and maximum have to be found anew after the turn.
    m.transform(&r);
    EXPECT_NEAR(r.m_x_min, -20.0f, 1e-4f);
    EXPECT_NEAR(r.m_x_max, 0.0f, 1e-4f);
    EXPECT_NEAR(r.m_y_min, 0.0f, 1e-4f);
    EXPECT_NEAR(r.m_y_max, 10.0f, 1e-4f);

    matrix a, b, half;
    b.m_[0][2] = 100;
    b.m_[1][1] = 3;
    // Each element is blended on its own, starting from identity matrices: (0 + 100) / 2 = 50 and
    // (1 + 3) / 2 = 2.
    half.set_lerp(a, b, 0.5f);
    EXPECT_EQ(half.m_[0][2], 50.0f);
    EXPECT_EQ(half.m_[1][1], 2.0f);
    // The blended translation would be infinite, and such a result is stored as 0.
    half.set_lerp(a, b, std::numeric_limits<float>::infinity());
    EXPECT_EQ(half.m_[0][2], 0.0f);

    rect lerped;
    lerped.set_lerp(rect(0, 10, 0, 10), rect(10, 30, -10, 10), 0.5f);
    EXPECT_EQ(lerped.m_x_min, 5.0f);
    EXPECT_EQ(lerped.m_x_max, 20.0f);
    EXPECT_EQ(lerped.m_y_min, -5.0f);
}

TEST(Cxform, TransformClampsAndConcatenates)
{
    cxform cx;
    cx.m_[0][0] = 2;
    cx.m_[0][1] = 100;
    cx.m_[1][0] = -1;
    // Red is 200·2 + 100 = 500 and is cut to 255, green is -50 and is raised to 0; blue and alpha
    // have identity entries and pass unchanged.
    rgba out = cx.transform(rgba(200, 50, 7, 128));
    EXPECT_EQ(out.m_r, 255);
    EXPECT_EQ(out.m_g, 0);
    EXPECT_EQ(out.m_b, 7);
    EXPECT_EQ(out.m_a, 128);

    cxform parent;
    parent.m_[0][0] = 0.5f;
    parent.m_[0][1] = 10;
    cxform child;
    child.m_[0][0] = 2;
    child.m_[0][1] = 4;
    cxform world = parent;
    // The multiplier is 0.5·2 = 1 and the addend 0.5·4 + 10 = 12, because the parent also scales
    // what the child adds.
    world.concatenate(child); // child first, then parent
    EXPECT_EQ(world.m_[0][0], 1.0f);
    EXPECT_EQ(world.m_[0][1], 12.0f);
    // Both ways give 112: 100·1 + 12 in one step, or 204 after the child and 204·0.5 + 10 after
    // the parent.
    EXPECT_EQ(world.transform(rgba(100, 0, 0, 0)).m_r,
              parent.transform(child.transform(rgba(100, 0, 0, 0))).m_r);

    cxform wild;
    wild.m_[0][0] = 5;
    wild.m_[0][1] = -300;
    wild.m_[1][0] = std::numeric_limits<float>::quiet_NaN();
    wild.m_[1][1] = 400;
    // Limits multipliers to at most 1 and addends to the range from -255 to 255; a NaN multiplier
    // becomes 0.
    wild.clamp();
    EXPECT_EQ(wild.m_[0][0], 1.0f);
    EXPECT_EQ(wild.m_[0][1], -255.0f);
    EXPECT_EQ(wild.m_[1][0], 0.0f);
    EXPECT_EQ(wild.m_[1][1], 255.0f);
}

TEST(Rgba, LerpRoundsHalvesUp)
{
    rgba c;
    // Red and alpha both fall on 127.5 and round up to 128, whichever direction the blend runs.
    c.set_lerp(rgba(0, 0, 10, 255), rgba(255, 100, 20, 0), 0.5f);
    EXPECT_EQ(c.m_r, 128);
    EXPECT_EQ(c.m_g, 50);
    EXPECT_EQ(c.m_b, 15);
    EXPECT_EQ(c.m_a, 128);
    // The factors 0 and 1 must give back the end colours exactly.
    c.set_lerp(rgba(1, 2, 3, 4), rgba(5, 6, 7, 8), 0.0f);
    EXPECT_TRUE(c == rgba(1, 2, 3, 4));
    c.set_lerp(rgba(1, 2, 3, 4), rgba(5, 6, 7, 8), 1.0f);
    EXPECT_TRUE(c == rgba(5, 6, 7, 8));
}

TEST(Point, LengthAndBitwiseEquality)
{
    EXPECT_EQ(point(3, 4).get_length(), 5.0f);
    EXPECT_TRUE(point(1, 2).bitwise_equal(point(1, 2)));
    // 0 and -0 compare equal with ==, but their sign bits differ.
    EXPECT_FALSE(point(0.0f, 0).bitwise_equal(point(-0.0f, 0)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN never equals itself with ==, yet identical bits count as equal here.
    EXPECT_TRUE(point(nan, 0).bitwise_equal(point(nan, 0)));
    // NaN fails every ordinary comparison, so the clamp must choose a bound for it, and that is
    // the lower one.
    EXPECT_EQ(fclamp(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 0.0f);
}

TEST(IdentityConstants, AreSetBeforeUse)
{
    EXPECT_EQ(matrix::identity.m_[0][0], 1.0f);
    EXPECT_EQ(matrix::identity.m_[1][1], 1.0f);
    EXPECT_EQ(matrix::identity.m_[0][2], 0.0f);
    // Row 3 is alpha: multiplier 1 and addend 0 leave it unchanged.
    EXPECT_EQ(cxform::identity.m_[3][0], 1.0f);
    EXPECT_EQ(cxform::identity.m_[3][1], 0.0f);
}
