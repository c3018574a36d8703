/*
 * Pins down the conventions of the vector, box, triangle, plane and rectangle types with small
 * hand-computed cases, many of them in tables. The cases concentrate on what callers could easily
 * get backwards: the turning direction of angles, whether borders count as inside, and what
 * happens to output values on a miss. Degenerate input such as zero vectors, parallel lines and
 * disjoint rectangles is included.
 */
#include "engine/core/aabbox3d.h"
#include "engine/core/plane3d.h"
#include "engine/core/rect.h"
#include "engine/core/triangle3d.h"
#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace vitrel::core;

TEST(vector2d, GetAngleMeasuresClockwiseFromPlusX)
{
    struct Case
    {
        float x, y;
        double degrees;
    };
    // The angle grows from +X towards -Y, so (0, -1) is 90 degrees and (0, 1) is 270. The last
    // case has a side ratio of the square root of 3, hence 60; the zero vector yields 0.
    const Case cases[] = {
        {1, 0, 0},   {0, -1, 90},   {-1, 0, 180}, {0, 1, 270}, {0, 5, 270},  {1, 1, 315},
        {1, -1, 45}, {-1, -1, 135}, {-1, 1, 225}, {0, 0, 0},   {-3, 0, 180}, {2, -2 * 1.7320508f, 60},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(vector2d<float>(c.x, c.y).getAngle(), c.degrees, 1e-5) << c.x << ", " << c.y;
}

TEST(vector2d, RotateAndScale)
{
    vector2d<float> v(2, 1);
    // The offset from the centre is (1, 0) and turns to (0, 1), giving (1, 2). Rotation thus goes
    // from +X to +Y, opposite to the direction in which getAngle counts.
    v.rotateBy(90, vector2d<float>(1, 1));
    EXPECT_NEAR(v.X, 1, 1e-6f);
    EXPECT_NEAR(v.Y, 2, 1e-6f);

    EXPECT_EQ(2 * vector2d<float>(1.5f, -2), vector2d<float>(3, -4));
    EXPECT_EQ(0.5f * vector2d<float>(1.5f, -2), vector2d<float>(0.75f, -1));
}

TEST(vector3d, NormalizeAndLength)
{
    vector3d<float> v(3, 0, 4);
    EXPECT_EQ(v.getLength(), 5.0f);
    v.normalize();
    EXPECT_NEAR(v.X, 0.6f, 1e-7f);
    EXPECT_NEAR(v.Z, 0.8f, 1e-7f);
    vector3d<float> zero;
    // A zero vector has no direction; it must stay zero and not become NaN through a division by
    // its length.
    EXPECT_EQ(zero.normalize(), vector3d<float>(0, 0, 0));
    EXPECT_EQ(vector3d<float>(1, 2, 3).getDistanceFromSQ(vector3d<float>(2, 4, 6)), 14.0f);
}

TEST(vector3d, RotationsInEachPlane)
{
    struct Case
    {
        int plane; // 0 XY, 1 XZ, 2 YZ
        vector3d<float> in, centre, out;
    };
    // The coordinate outside the plane is neither turned nor affected by the centre: in the second
    // case Z stays 5 although the centre has Z 9.
    const Case cases[] = {
        {0, {1, 0, 5}, {0, 0, 0}, {0, 1, 5}}, {0, {2, 1, 5}, {1, 1, 9}, {1, 2, 5}},
        {1, {1, 7, 0}, {0, 0, 0}, {0, 7, 1}}, // +X turns towards +Z
        {2, {7, 1, 0}, {0, 0, 0}, {7, 0, 1}}, // +Y turns towards +Z
        {2, {7, 3, 2}, {0, 2, 2}, {7, 2, 3}},
    };
    for (const Case& c : cases)
    {
        vector3d<float> v = c.in;
        if (c.plane == 0)
            v.rotateXYBy(90, c.centre);
        else if (c.plane == 1)
            v.rotateXZBy(90, c.centre);
        else
            v.rotateYZBy(90, c.centre);
        EXPECT_TRUE(v.equals(c.out, 1e-6f)) << c.plane << ": " << v.X << ", " << v.Y << ", " << v.Z;
    }
}

TEST(aabbox3d, AddInternalPoint)
{
    aabbox3d<float> box(0, 0, 0, 2, 2, 2);
    box.addInternalPoint(vector3d<float>(1, 1, 1));
    EXPECT_EQ(box, aabbox3d<float>(0, 0, 0, 2, 2, 2));
    // Only the edges the point lies beyond move: the minimum X and the maximum Y.
    box.addInternalPoint(vector3d<float>(-1, 3, 1));
    EXPECT_EQ(box, aabbox3d<float>(-1, 0, 0, 2, 3, 2));

    // An inverted (empty) box takes the first point on both edges.
    aabbox3d<float> empty(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
    empty.addInternalPoint(vector3d<float>(4, 5, 6));
    EXPECT_EQ(empty, aabbox3d<float>(4, 5, 6, 4, 5, 6));
    // The default box is not empty but spans -1 to 1 on each axis, so points inside it would not
    // enlarge it.
    EXPECT_EQ(aabbox3d<float>(), aabbox3d<float>(-1, -1, -1, 1, 1, 1));
}

TEST(aabbox3d, SlabTestOnOneAxis)
{
    // nearIn and farIn are the range of line parameters left over by earlier axes; nearOut and
    // farOut are that range after this slab. From -10 to 20 the line enters at 10/30 and leaves at
    // 20/30. Starting at 0.7 makes near exceed far, which is a miss.
    struct Case
    {
        const char* name;
        float start, end, nearIn, farIn;
        bool hit;
        float nearOut, farOut;
    };
    // Slab [0, 10].
    const Case cases[] = {
        {"through forwards", -10, 20, 0, 1, true, 1.0f / 3, 2.0f / 3},
        {"starts inside", 5, 20, 0, 1, true, 0, 1.0f / 3},
        {"wholly inside", 1, 9, 0, 1, true, 0, 1},
        {"ends before", -10, -5, 0, 1, false, 0, 1},
        {"starts after", 11, 20, 0, 1, false, 0, 1},
        {"through backwards", 20, -10, 0, 1, true, 1.0f / 3, 2.0f / 3},
        {"backwards before", -5, -10, 0, 1, false, 0, 1},
        {"parallel inside", 5, 5, 0, 1, true, 0, 1},
        {"parallel outside", 11, 11, 0, 1, false, 0, 1},
        {"narrows an earlier range", -10, 20, 0.5f, 1, true, 0.5f, 2.0f / 3},
        {"empties an earlier range", -10, 20, 0.7f, 1, false, 0.7f, 2.0f / 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both are passed by reference and narrowed in place, so each case needs its own copies.
        float tNear = c.nearIn;
        float tFar = c.farIn;
        EXPECT_EQ(aabbox3d<float>::intersectsWithLine_impl_1d(0, 10, c.start, c.end, tNear, tFar), c.hit);
        // A miss with outputs listed as 0 and 1 is not compared. The case that empties an earlier
        // range is, because its far value has already been narrowed.
        if (c.hit || c.nearOut != 0 || c.farOut != 1)
        {
            EXPECT_NEAR(tNear, c.nearOut, 1e-6f);
            EXPECT_NEAR(tFar, c.farOut, 1e-6f);
        }
    }
}

TEST(aabbox3d, SegmentAgainstBox)
{
    // For the first line X is inside for 0.4 to 0.8 and Y for 0.2 to 0.6, which overlap. For the
    // second they are about 0.57 to 0.86 and 0.14 to 0.43, which do not.
    const aabbox3d<float> box(0, 0, 0, 1, 1, 1);
    // Each axis alone overlaps, so only the combined range tells these two apart.
    EXPECT_TRUE(box.intersectsWithLine(line3d<float>(2, -0.5f, 0.5f, -0.5f, 2, 0.5f)));
    EXPECT_FALSE(box.intersectsWithLine(line3d<float>(3, -0.5f, 0.5f, -0.5f, 3, 0.5f)));
    // The segment stops at Z 1.5, short of the box; continuing the line would hit it, as the next
    // case does.
    EXPECT_FALSE(box.intersectsWithLine(line3d<float>(0.5f, 0.5f, 2, 0.5f, 0.5f, 1.5f)));
    EXPECT_TRUE(box.intersectsWithLine(line3d<float>(0.5f, 0.5f, 2, 0.5f, 0.5f, 0.5f)));
}

TEST(triangle3d, SameSideOfAnEdge)
{
    const vector3d<float> a(0, 0, 0), b(1, 0, 0), p1(0, 1, 0);
    // The test concerns the infinite line through a and b, so a point far outside the triangle can
    // still be on the same side.
    EXPECT_TRUE(triangle3d<float>::isOnSameSide(p1, vector3d<float>(5, 2, 0), a, b));
    EXPECT_FALSE(triangle3d<float>::isOnSameSide(p1, vector3d<float>(0, -1, 0), a, b));
    EXPECT_TRUE(triangle3d<float>::isOnSameSide(p1, vector3d<float>(3, 0, 0), a, b)); // on the line

    const triangle3d<float> t(a, b, p1);
    EXPECT_TRUE(t.isPointInside(vector3d<float>(0.25f, 0.25f, 0)));
    // Follows from counting the line itself as the same side: points on an edge are inside.
    EXPECT_TRUE(t.isPointInside(vector3d<float>(0.5f, 0, 0)));
    EXPECT_FALSE(t.isPointInside(vector3d<float>(0.75f, 0.75f, 0)));
}

TEST(plane3d, IntersectionOfThreePlanes)
{
    struct Case
    {
        const char* name;
        plane3d<float> a, b, c;
    };
    // A point p lies on a plane when normal · p + D = 0, and each triple meets at (1, 2, 3). For
    // the longer normals 3 * 2 - 6 = 0, so normals need not have unit length.
    const Case cases[] = {
        {"unit normals", {{1, 0, 0}, -1}, {{0, 1, 0}, -2}, {{0, 0, 1}, -3}},
        {"longer normals", {{2, 0, 0}, -2}, {{0, 3, 0}, -6}, {{0, 0, 1}, -3}},
        {"oblique", {{1, 1, 0}, -3}, {{0, 1, 0}, -2}, {{0, 0, 2}, -6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vector3d<float> p;
        ASSERT_TRUE(c.a.getIntersectionWithPlanes(c.b, c.c, p));
        EXPECT_TRUE(p.equals(vector3d<float>(1, 2, 3), 1e-5f)) << p.X << ", " << p.Y << ", " << p.Z;
    }
    vector3d<float> p, d;
    // The normals differ in length but are parallel, so there is no line of intersection.
    EXPECT_FALSE(plane3d<float>({0, 1, 0}, 0).getIntersectionWithPlane(plane3d<float>({0, 2, 0}, 1), p, d));
    // The line starts at (0, 1, 0) and runs along X, parallel to the plane.
    EXPECT_FALSE(plane3d<float>({0, 1, 0}, 0).getIntersectionWithLine({0, 1, 0}, {1, 0, 0}, p));
}

TEST(rect, PointInsideIncludesBorderAndClipping)
{
    rect<int> r(0, 0, 10, 5);
    // The lower right corner counts as inside although the width is 10, so points 0 to 10 are
    // accepted.
    EXPECT_TRUE(r.isPointInside(position2d<int>(10, 5)));
    EXPECT_TRUE(r.isPointInside(position2d<int>(0, 0)));
    EXPECT_FALSE(r.isPointInside(position2d<int>(11, 5)));
    EXPECT_EQ(r.getWidth(), 10);
    EXPECT_EQ(r.getHeight(), 5);

    r.clipAgainst(rect<int>(5, -5, 20, 3));
    EXPECT_EQ(r, rect<int>(5, 0, 10, 3));
    // With no overlap the rectangle must collapse to zero size and not end up with negative
    // extents.
    r.clipAgainst(rect<int>(50, 50, 60, 60));
    EXPECT_EQ(r.getWidth(), 0);
    EXPECT_EQ(r.getHeight(), 0);
}
