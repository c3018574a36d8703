/*
 * Checks the emitter shapes one by one: points drawn from a shape must lie inside it, and
 * transform() must always start from the original shape rather than the last result. Random points
 * come from generators with fixed seeds, so the runs repeat exactly. Some tests also compare the
 * generator state, because the number of draws a shape takes affects whatever is drawn after it.
 */
#include "engine/ps/PDBlob.h"
#include "engine/ps/PDBox.h"
#include "engine/ps/PDCone.h"
#include "engine/ps/PDCylinder.h"
#include "engine/ps/PDLine.h"
#include "engine/ps/PDPoint.h"
#include "engine/ps/PDSphere.h"
#include "engine/ps/PSRandom.h"

#include "tests/engine/ps/PsTestSystems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vitrel
{
namespace ps
{
namespace
{

using v3 = core::vector3d<float>;

core::CMatrix4<float> translation(float x, float y, float z)
{
    core::CMatrix4<float> m;
    m.setTranslation(v3(x, y, z));
    return m;
}

// Sets only the diagonal scale entries, giving a uniform scale about the origin.
core::CMatrix4<float> scale(float s)
{
    core::CMatrix4<float> m;
    m[0] = m[5] = m[10] = s;
    return m;
}

TEST(PDomainTest, BoxOfExtentsStaysInsideAndFollowsTheMatrix)
{
    // Full extents centred on the origin, so the limits are half of them: 2, 1 and 3.
    PDBox box(4, 2, 6);
    box.transform(core::CMatrix4<float>());
    PSRandom random;
    // Inverted start values, so the first point replaces both bounds.
    v3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (int i = 0; i < 500; ++i)
    {
        const v3 p = box.generate(random);
        EXPECT_TRUE(box.within(p));
        low = v3(std::fmin(low.X, p.X), std::fmin(low.Y, p.Y), std::fmin(low.Z, p.Z));
        high = v3(std::fmax(high.X, p.X), std::fmax(high.Y, p.Y), std::fmax(high.Z, p.Z));
    }
    EXPECT_GE(low.X, -2.0f);
    EXPECT_LE(high.X, 2.0f);
    EXPECT_GE(low.Y, -1.0f);
    EXPECT_LE(high.Y, 1.0f);
    EXPECT_GE(low.Z, -3.0f);
    EXPECT_LE(high.Z, 3.0f);
    EXPECT_LT(low.Z, -2.5f) << "the points fill the box";
    EXPECT_GT(high.Z, 2.5f);

    // Turned a quarter about Y twice from its own shape: the x extent lies along z, no build-up.
    box.transform(test::quarterTurnY());
    // If turns added up, two quarters would make a half turn and z would reach 3 again, breaking
    // the limit of 2 below.
    box.transform(test::quarterTurnY());
    for (int i = 0; i < 200; ++i)
    {
        const v3 p = box.generate(random);
        EXPECT_LE(std::fabs(p.X), 3.0f + 1e-5f);
        EXPECT_LE(std::fabs(p.Y), 1.0f + 1e-5f);
        EXPECT_LE(std::fabs(p.Z), 2.0f + 1e-5f);
    }
    // The translation replaces the earlier turn: x from -2 to 2 becomes 8 to 12, while z is back
    // at -3 to 3.
    box.transform(translation(10, 0, 0));
    EXPECT_EQ(box.P0, v3(8, -1, -3));
    EXPECT_EQ(box.P1, v3(12, 1, 3));
}

TEST(PDomainTest, BoxCornersAreOrderedPerComponent)
{
    // The x and z values are given in descending order, so the constructor has to sort them
    // separately from y.
    const PDBox box(v3(1, -1, 5), v3(-1, 2, 3));
    EXPECT_EQ(box.P0, v3(-1, -1, 3));
    EXPECT_EQ(box.P1, v3(1, 2, 5));
    // A point exactly on the corner counts as inside.
    EXPECT_TRUE(box.within(v3(1, 2, 5)));
    EXPECT_FALSE(box.within(v3(1.01f, 0, 4)));
    EXPECT_EQ(box.getType(), 0);
}

TEST(PDomainTest, SphereShellBallAndTransform)
{
    PSRandom random;
    // Equal radii leave no thickness, so the points lie on the surface at distance 2.
    const PDSphere shell(v3(1, 2, 3), 2, 2);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(shell.generate(random).getDistanceFrom(v3(1, 2, 3)), 2.0f, 1e-5f);

    // The radii are given smaller first, and the larger must still end up as the outer one.
    PDSphere ball(v3(0, 0, 0), 0, 3);
    EXPECT_EQ(ball.RadiusOut, 3.0f);
    EXPECT_EQ(ball.RadiusIn, 0.0f);
    ball.transform(scale(2));
    for (int i = 0; i < 100; ++i)
        EXPECT_LE(ball.generate(random).getLength(), 3.0f + 1e-5f) << "scale leaves the radius";
    // The centre is exactly the translation, so the earlier scale has left no trace.
    ball.transform(translation(0, 10, 0));
    EXPECT_EQ(ball.Centre, v3(0, 10, 0));
    EXPECT_TRUE(ball.within(v3(0, 12, 0)));
    EXPECT_FALSE(ball.within(v3(0, 13.5f, 0)));
}

// Draw counts from a python3 run of the same steps: from 123456789 the fifth attempt is the first
// inside the ball (15 draws); a solid ball takes one more for the radius.
TEST(PDomainTest, SphereTakesThreeDrawsPerAttemptAndOneForTheRadius)
{
    PSRandom solid;
    PDSphere(v3(0, 0, 0), 1, 0).generate(solid);
    EXPECT_EQ(solid.State, 1403984435);
    // With equal radii there is no radius to choose, so the state stops after 15 draws, one before
    // that of the solid ball.
    PSRandom thin;
    PDSphere(v3(0, 0, 0), 1, 1).generate(thin);
    EXPECT_EQ(thin.State, 1399801733);
}

TEST(PDomainTest, CylinderStandsOnYAndMovesWithTheMatrix)
{
    // Height 2 and radius 1, centred on the origin, so y runs from -1 to 1.
    PDCylinder cylinder(2, 1);
    cylinder.transform(core::CMatrix4<float>());
    PSRandom random;
    for (int i = 0; i < 300; ++i)
    {
        const v3 p = cylinder.generate(random);
        EXPECT_GE(p.Y, -1.0f);
        EXPECT_LE(p.Y, 1.0f);
        EXPECT_LE(p.X * p.X + p.Z * p.Z, 1.0f + 1e-5f);
        EXPECT_TRUE(cylinder.within(p));
    }
    cylinder.transform(translation(10, 0, 0));
    // Repeating the same translation would move the axis to x = 20 if it were applied to the
    // previous result.
    cylinder.transform(translation(10, 0, 0));
    for (int i = 0; i < 100; ++i)
    {
        const v3 p = cylinder.generate(random);
        EXPECT_LE((p.X - 10) * (p.X - 10) + p.Z * p.Z, 1.0f + 1e-4f) << "transforms do not accumulate";
    }
    EXPECT_EQ(cylinder.V, v3(0, 0, 1));
}

TEST(PDomainTest, TheOtherKinds)
{
    PSRandom random;
    PDPoint point(v3(1, 2, 3));
    EXPECT_EQ(point.generate(random), v3(1, 2, 3));
    EXPECT_EQ(random.State, PSRandom::DefaultSeed) << "a point takes no draws";
    point.transform(translation(1, 0, 0));
    EXPECT_TRUE(point.within(v3(2, 2, 3)));

    const PDLine line(v3(0, 0, 0), v3(4, 0, 0));
    for (int i = 0; i < 20; ++i)
    {
        const v3 p = line.generate(random);
        EXPECT_EQ(p.Y, 0.0f);
        EXPECT_GE(p.X, 0.0f);
        EXPECT_LE(p.X, 4.0f);
    }
    EXPECT_TRUE(line.within(v3(2, 0, 0)));
    EXPECT_FALSE(line.within(v3(2, 1, 0)));

    // The tip is at the origin and the base of radius 2 at y = 4, so the radius at height y is y /
    // 2.
    const PDCone cone(v3(0, 0, 0), v3(0, 4, 0), 2, 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(cone.within(cone.generate(random)));
    EXPECT_FALSE(cone.within(v3(1.5f, 1, 0))) << "at a quarter of the height the radius is 0.5";

    PSRandom15 blobRandom(7);
    PDBlob blob(v3(5, 0, 0), 0.1f);
    // within() takes no generator argument, so the blob needs this one set before the call; it
    // must outlive the blob's use of it.
    blob.Random = &blobRandom;
    EXPECT_TRUE(blob.within(v3(5, 0, 0))) << "the peak density 3.99 beats every uniform value";
    // Three units away is 30 deviations of 0.1, where the density is practically zero.
    EXPECT_FALSE(blob.within(v3(8, 0, 0)));
    v3 sum(0, 0, 0);
    for (int i = 0; i < 400; ++i)
        sum += blob.generate(random);
    // The mean of 400 points with deviation 0.1 has an error of about 0.1 / 20 = 0.005, well
    // within the tolerance of 0.05.
    sum = sum * (1.0f / 400);
    EXPECT_NEAR(sum.X, 5.0f, 0.05f);
    EXPECT_NEAR(sum.Y, 0.0f, 0.05f);
    EXPECT_NEAR(sum.Z, 0.0f, 0.05f);

    // The caller owns the copy, and its type must still be that of a cone when seen through the
    // base class.
    std::unique_ptr<PDomain> copy(cone.copy());
    EXPECT_EQ(copy->getType(), 5);
}

} // namespace
} // namespace ps
} // namespace vitrel
