#include "game/level/CCollisionManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using triangle = vitrel::core::triangle3d<float>;

/// A floor triangle at height 0 covering x, y in −100 … 100 (and more).
CCollisionManager floorManager()
{
    CCollisionManager manager;
    manager.AddTriangle(triangle(vector3df(-100, -100, 0), vector3df(300, -100, 0), vector3df(-100, 300, 0)));
    return manager;
}

TEST(CollisionManagerTest, SphereSweepStopsWhereTheSphereFirstTouches)
{
    const CCollisionManager manager = floorManager();
    struct Case
    {
        const char* name;
        vector3df from;
        vector3df to;
        vector3df expected;
    };
    const Case cases[] = {
        // Straight down on the face: the centre stops one radius above it.
        {"face", {0, 0, 100}, {0, 0, -100}, {0, 0, 15}},
        // Sideways past the triangle's corner at (−100, −100, 0), level with it: the sphere
        // touches the corner when its centre is 15 from it.
        {"corner", {-200, -100, 0}, {0, -100, 0}, {-115, -100, 0}},
        // Along beside the edge from (−100, −100) to (300, −100), 10 below it: the sphere meets
        // the edge when its centre is 15 from the edge line, at z = −√(15² − 10²) = −11.18.
        {"edge", {0, -110, -100}, {0, -110, 100}, {0, -110, -11.18034f}},
        {"clear", {500, 500, 100}, {500, 500, -100}, {500, 500, -100}},
        {"already touching", {0, 0, 5}, {0, 0, 50}, {0, 0, 5}},
    };
    for (const Case& c : cases)
    {
        vector3df out;
        EXPECT_TRUE(manager.CollideCameraWithWorld(c.from, c.to, 15.0f, out));
        EXPECT_NEAR(out.X, c.expected.X, 1e-3f) << c.name;
        EXPECT_NEAR(out.Y, c.expected.Y, 1e-3f) << c.name;
        EXPECT_NEAR(out.Z, c.expected.Z, 1e-3f) << c.name;
    }
}

TEST(CollisionManagerTest, EllipsoidStopsByItsRadiusAlongTheMove)
{
    const CCollisionManager manager = floorManager();
    vector3df out;
    vector3df second(0, 0, 1);
    bool hit = false;
    manager.CollideEllipsoidWithWorld(vector3df(0, 0, 100), vector3df(0, 0, -100), vector3df(5, 5, 20), out,
                                      second, hit, false, false, true);
    EXPECT_TRUE(hit);
    EXPECT_NEAR(out.Z, 20.0f, 1e-3f);

    manager.CollideEllipsoidWithWorld(vector3df(0, 0, 100), vector3df(0, 0, 50), vector3df(10, 10, 10), out,
                                      second, hit, false, false, true);
    EXPECT_FALSE(hit);
    EXPECT_EQ(out, vector3df(0, 0, 50));
}

} // namespace
