#include "SceneManagerTestSupport.h"

#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneCollisionManager.h"
#include "tests/support/scene/TriangleListSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;
using core::line3d;
using core::position2d;
using core::triangle3d;
using test::CTriangleListSelector;

const float HalfPi = 1.5707964f;

/// A scene on a 1024 × 600 target with a camera at the origin looking along +Z, a 90° field of
/// view and the target's aspect. The camera is kept out of the tree so that its own box is never
/// picked. This engine's camera shows world −X on the right of the screen: a point (x, y, z) in
/// front of it lands at pixel (512 − 300·x/z, 300 − 300·y/z).
class SceneCollisionManagerTest : public ::testing::Test, public SceneManagerFixture
{
protected:
    void SetUp() override
    {
        target = new video::CNullDriver::CFramebuffer(driver.get(), {1024, 600});
        driver->pushRenderTarget(target);
        camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
        camera->setFOV(HalfPi);
        camera->setAspectRatio(1024.0f / 600.0f);
        camera->onRegisterSceneNode();
        manager->setActiveCamera(camera);
        collisions = static_cast<CSceneCollisionManager*>(manager->getSceneCollisionManager());
    }
    void TearDown() override { camera->drop(); }

public:
    /// A named box node of size 2 around `position` under `parent` (the root when null).
    TestNode* box(const std::string& name, const vector3df& position, ISceneNode* parent = nullptr,
                  int id = -1)
    {
        auto* node = new TestNode(name, nullptr, id, position);
        (parent ? parent : manager->getRootSceneNode())->addChild(node);
        node->drop();
        return node;
    }
    void placeAll() { manager->getRootSceneNode()->updateAbsolutePosition(true); }

    boost::intrusive_ptr<video::IRenderTarget> target;
    CCameraSceneNode* camera = nullptr;
    CSceneCollisionManager* collisions = nullptr;
};

TEST_F(SceneCollisionManagerTest, ProjectsPointsToPixelsWorkedByHand)
{
    const struct
    {
        vector3df Point;
        position2d<int> Pixel;
    } cases[] = {
        {{0, 0, 10}, {512, 300}},     {{-10, 5, 20}, {662, 225}},
        {{30, -20, 40}, {287, 450}},  {{0, 0, -10}, {-10000, -10000}}, // behind the camera
        {{-10, 5, 0}, {3512, -1200}},                                  // W = 0: divisor 1
    };
    for (const auto& row : cases)
    {
        const position2d<int> pixel = collisions->getScreenCoordinatesFrom3DPosition(row.Point);
        EXPECT_EQ(pixel, row.Pixel) << row.Point.X << ", " << row.Point.Y << ", " << row.Point.Z;
    }

    // The viewport's offset is not added: only its size counts.
    target->setViewport(core::rect<int>(24, 0, 1024, 600));
    EXPECT_EQ(collisions->getScreenCoordinatesFrom3DPosition(vector3df(0, 0, 10)), position2d<int>(500, 300));

    manager->setActiveCamera(nullptr);
    EXPECT_EQ(collisions->getScreenCoordinatesFrom3DPosition(vector3df(0, 0, 10)),
              position2d<int>(-1000, -1000));
    EXPECT_EQ(collisions->getScreenCoordinatesFrom3DPosition(vector3df(0, 0, 10), camera),
              position2d<int>(500, 300));
}

TEST_F(SceneCollisionManagerTest, PickingRaysRunFromTheCameraToTheFarPlane)
{
    // The far plane lies at z = 3000, half 3000 high and 3000 · 1024 / 600 = 5120 wide; screen left
    // is world +X.
    const struct
    {
        position2d<int> Pixel;
        vector3df End;
    } cases[] = {
        {{0, 0}, {5120, 3000, 3000}}, {{512, 300}, {0, 0, 3000}}, {{1024, 600}, {-5120, -3000, 3000}}};
    for (const auto& row : cases)
    {
        const line3d<float> ray = collisions->getRayFromScreenCoordinates(row.Pixel);
        EXPECT_EQ(ray.start, vector3df(0, 0, 0));
        EXPECT_NEAR(ray.end.X, row.End.X, 0.5f) << row.Pixel.X;
        EXPECT_NEAR(ray.end.Y, row.End.Y, 0.5f) << row.Pixel.X;
        EXPECT_NEAR(ray.end.Z, row.End.Z, 0.5f) << row.Pixel.X;
    }

    const line3d<float> zero(0, 0, 0, 0, 0, 0);
    target->setViewport(core::rect<int>(10, 0, 10, 600));
    EXPECT_EQ(collisions->getRayFromScreenCoordinates({0, 0}), zero) << "a viewport of no width";
    target->setViewport(core::rect<int>(0, 0, 1024, 0));
    EXPECT_EQ(collisions->getRayFromScreenCoordinates({0, 0}), zero) << "a viewport of no height";
    box("ahead", vector3df(0, 0, 50));
    placeAll();
    EXPECT_EQ(collisions->getSceneNodeFromScreenCoordinatesBB({512, 300}), nullptr) << "no ray, no node";

    target->setViewport(core::rect<int>(0, 0, 1024, 600));
    manager->setActiveCamera(nullptr);
    EXPECT_EQ(collisions->getRayFromScreenCoordinates({0, 0}), zero) << "no camera";
}

TEST_F(SceneCollisionManagerTest, PicksByScreenPositionAndLineOfSight)
{
    TestNode* ahead = box("ahead", vector3df(0, 0, 50));
    placeAll();
    EXPECT_EQ(collisions->getSceneNodeFromScreenCoordinatesBB({512, 300}), ahead);
    EXPECT_EQ(collisions->getSceneNodeFromScreenCoordinatesBB({0, 0}), nullptr);
    EXPECT_EQ(collisions->getSceneNodeFromCameraBB(camera), ahead);
    EXPECT_EQ(collisions->getSceneNodeFromCameraBB(nullptr), nullptr) << "no fallback to the active camera";
}

TEST_F(SceneCollisionManagerTest, PickingByBoxes)
{
    // Each case builds a small scene and casts the ray along the Z axis from z = -100 to z = 100.
    const line3d<float> ray(0, 0, -100, 0, 0, 100);
    const struct
    {
        const char* Name;
        std::function<void(SceneCollisionManagerTest&)> Build;
        int Mask;
        bool NoDebug;
        const char* Expected; // "" for no node
    } cases[] = {
        {"an invisible node hides its subtree",
         [](SceneCollisionManagerTest& t)
         {
             TestNode* a = t.box("a", vector3df(0, 0, 0));
             a->setVisible(false);
             t.box("b", vector3df(0, 0, 0), a);
         },
         0, false, ""},
        {"a node outside the mask leaves its children pickable",
         [](SceneCollisionManagerTest& t)
         { t.box("b", vector3df(0, 0, 0), t.box("a", vector3df(0, 0, -50), nullptr, 1), 2); },
         2, false, "b"},
        {"a debug node leaves its children pickable",
         [](SceneCollisionManagerTest& t)
         {
             TestNode* a = t.box("a", vector3df(0, 0, -50));
             a->setIsDebugObject(true);
             t.box("b", vector3df(0, 0, 50), a);
         },
         0, true, "b"},
        {"a debug node counts unless skipped",
         [](SceneCollisionManagerTest& t)
         {
             TestNode* a = t.box("a", vector3df(0, 0, -50));
             a->setIsDebugObject(true);
             t.box("b", vector3df(0, 0, 50), a);
         },
         0, false, "a"},
        {"a node scaled to zero hides its subtree",
         [](SceneCollisionManagerTest& t)
         {
             TestNode* a = t.box("a", vector3df(0, 0, 0));
             a->setScale(vector3df(0, 0, 0));
             t.box("b", vector3df(0, 0, 0), a);
         },
         0, false, ""},
        {"of equal distances the first in the walk wins",
         [](SceneCollisionManagerTest& t)
         {
             t.box("a", vector3df(0, 0, 0));
             t.box("b", vector3df(0, 0, 0));
         },
         0, false, "a"},
        {"the nearer box wins",
         [](SceneCollisionManagerTest& t)
         {
             t.box("a", vector3df(0, 0, 50));
             t.box("b", vector3df(0, 0, -50));
         },
         0, false, "b"},
        {"a box touched at a face is picked",
         [](SceneCollisionManagerTest& t) { t.box("a", vector3df(1, 0, 0)); }, 0, false, "a"},
        {"a box beside the ray is not",
         [](SceneCollisionManagerTest& t) { t.box("a", vector3df(1.001f, 0, 0)); }, 0, false, ""},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.Name);
        manager->clear();
        row.Build(*this);
        placeAll();
        ISceneNode* picked = collisions->getSceneNodeFromRayBB(ray, row.Mask, row.NoDebug);
        EXPECT_EQ(picked ? picked->getName() : std::string(), row.Expected);
    }
}

TEST_F(SceneCollisionManagerTest, TheRootSearchedBelowIsNeverPicked)
{
    const line3d<float> ray(0, 0, -100, 0, 0, 100);
    TestNode* a = box("a", vector3df(0, 0, 0));
    a->setBox(core::aabbox3d<float>(-500, -500, -500, 500, 500, 500));
    placeAll();
    EXPECT_EQ(collisions->getSceneNodeFromRayBB(ray, 0, false, a), nullptr);
    TestNode* b = box("b", vector3df(0, 0, 20), a);
    placeAll();
    EXPECT_EQ(collisions->getSceneNodeFromRayBB(ray, 0, false, a), b);
    EXPECT_EQ(collisions->getSceneNodeFromRayBB(ray), b) << "b's box lies nearer than a's far corners";
}

/// A triangle of the plane z = `z` around the Z axis.
triangle3d<float> acrossZ(float z)
{
    return triangle3d<float>(vector3df(-5, -5, z), vector3df(5, -5, z), vector3df(0, 5, z));
}

TEST_F(SceneCollisionManagerTest, SegmentAgainstTriangles)
{
    const line3d<float> ray(0, 0, -10, 0, 0, 10);
    vector3df point(7, 7, 7);
    triangle3d<float> hit(vector3df(7, 7, 7), vector3df(7, 7, 7), vector3df(7, 7, 7));
    const vector3df untouchedPoint = point;
    const triangle3d<float> untouchedTriangle = hit;
    EXPECT_FALSE(collisions->getCollisionPoint(ray, nullptr, point, hit));

    {
        boost::intrusive_ptr<CTriangleListSelector> several(
            new CTriangleListSelector({acrossZ(5), acrossZ(-3), acrossZ(8)}), false);
        ASSERT_TRUE(collisions->getCollisionPoint(ray, several.get(), point, hit));
        EXPECT_EQ(point, vector3df(0, 0, -3));
        EXPECT_EQ(hit, acrossZ(-3));
    }

    // Hits exactly at either end do not count, nor does a plane within 1e-6 of parallel.
    const float k = 5e-7f;
    const triangle3d<float> nearlyParallel(vector3df(-5 * k, -5, -5), vector3df(-5 * k, 5, -5),
                                           vector3df(5 * k, 0, 5));
    for (const triangle3d<float>& t : {acrossZ(-10), acrossZ(10), nearlyParallel})
    {
        boost::intrusive_ptr<CTriangleListSelector> one(new CTriangleListSelector({t}), false);
        point = untouchedPoint;
        hit = untouchedTriangle;
        EXPECT_FALSE(collisions->getCollisionPoint(ray, one.get(), point, hit)) << t.pointA.Z;
        EXPECT_EQ(point, untouchedPoint);
        EXPECT_EQ(hit, untouchedTriangle);
    }
    // The same tilt twenty times larger is hit where it crosses the axis.
    const float steeper = 1e-5f;
    boost::intrusive_ptr<CTriangleListSelector> tilted(
        new CTriangleListSelector({triangle3d<float>(
            vector3df(-5 * steeper, -5, -5), vector3df(-5 * steeper, 5, -5), vector3df(5 * steeper, 0, 5))}),
        false);
    ASSERT_TRUE(collisions->getCollisionPoint(ray, tilted.get(), point, hit));
    EXPECT_NEAR(point.Z, 0.0f, 1e-3f);
}

TEST_F(SceneCollisionManagerTest, ASelectorOverstatingItsCountIsReadOnlyAsFarAsItsRoom)
{
    // Reading the claimed 1000 entries would run past the buffer sized for the one triangle.
    boost::intrusive_ptr<CTriangleListSelector> liar(new CTriangleListSelector({acrossZ(2)}), false);
    liar->overstateCountBy(1000);
    vector3df point;
    triangle3d<float> hit;
    ASSERT_TRUE(collisions->getCollisionPoint(line3d<float>(0, 0, -10, 0, 0, 10), liar.get(), point, hit));
    EXPECT_EQ(point, vector3df(0, 0, 2));

    bool falling = true;
    const vector3df rest = collisions->getCollisionResultPosition(
        liar.get(), vector3df(0, 0, -10), vector3df(1, 1, 1), vector3df(0, 0, 20), hit, falling);
    EXPECT_NEAR(rest.Z, 1.0f - 0.0005f, 1e-4f) << "stopped one radius before the triangle";
    EXPECT_FALSE(falling);
}

/// Two triangles of the quad p0 p1 p2 p3, wound so that the collision normal (C − A) × (B − A)
/// points along `facing`.
void addQuad(CTriangleListSelector& selector, const vector3df& p0, const vector3df& p1, const vector3df& p2,
             const vector3df& p3, const vector3df& facing)
{
    auto add = [&](const vector3df& a, const vector3df& b, const vector3df& c)
    {
        if ((c - a).crossProduct(b - a).dotProduct(facing) > 0)
            selector.add(triangle3d<float>(a, b, c));
        else
            selector.add(triangle3d<float>(a, c, b));
    };
    add(p0, p1, p2);
    add(p0, p2, p3);
}

/// The floor y = 0 facing up.
void addFloor(CTriangleListSelector& selector)
{
    addQuad(selector, vector3df(-1000, 0, -1000), vector3df(1000, 0, -1000), vector3df(1000, 0, 1000),
            vector3df(-1000, 0, 1000), vector3df(0, 1, 0));
}

/// The wall x = 100 facing `facing` (−X to stop what comes from the origin).
void addWall(CTriangleListSelector& selector, const vector3df& facing)
{
    addQuad(selector, vector3df(100, -500, -500), vector3df(100, 500, -500), vector3df(100, 500, 500),
            vector3df(100, -500, 500), facing);
}

class CollideAndSlideTest : public SceneCollisionManagerTest
{
protected:
    vector3df slide(const vector3df& from, const vector3df& velocity,
                    const vector3df& gravity = vector3df(0, 0, 0))
    {
        return collisions->getCollisionResultPosition(world.get(), from, Radius, velocity, triangle, falling,
                                                      0.0005f, gravity);
    }

    const vector3df Radius{30, 60, 30};
    boost::intrusive_ptr<CTriangleListSelector> world{new CTriangleListSelector(), false};
    const triangle3d<float> Untouched{vector3df(1, 2, 3), vector3df(4, 5, 6), vector3df(7, 8, 9)};
    triangle3d<float> triangle = Untouched;
    bool falling = true;
};

TEST_F(CollideAndSlideTest, LandsOnTheFloorOneRadiusUpLessTheSlidingDistance)
{
    addFloor(*world);
    // In ellipsoid space the centre stops at y = 1 + 0.0005: 60.03 in world units.
    const vector3df rest = slide(vector3df(0, 100, 0), vector3df(0, -100, 0));
    EXPECT_NEAR(rest.X, 0.0f, 1e-4f);
    EXPECT_NEAR(rest.Y, 60.03f, 1e-3f);
    EXPECT_NEAR(rest.Z, 0.0f, 1e-4f);
    EXPECT_FALSE(falling) << "no gravity, no fall";
    EXPECT_NEAR(triangle.pointA.Y, 0.0f, 1e-3f) << "the floor, back in world units";
    EXPECT_NEAR(std::fabs(triangle.pointA.X), 1000.0f, 1e-2f);

    // Standing there, gravity finds the floor at once.
    triangle = Untouched;
    const vector3df stays = slide(rest, vector3df(0, 0, 0), vector3df(0, -1, 0));
    EXPECT_NEAR(stays.Y, 60.03f, 1e-2f);
    EXPECT_FALSE(falling);
    EXPECT_NE(triangle, Untouched);
}

TEST_F(CollideAndSlideTest, SlidesAlongAWallKeepingTheMovementAlongIt)
{
    addWall(*world, vector3df(-1, 0, 0));
    // Contact at x = 100 − 30; the slide keeps the whole z movement. The stop short of the wall is
    // 0.0005 along the diagonal, 30 · 0.0005 / √2 in world x.
    const vector3df rest = slide(vector3df(0, 0, 0), vector3df(100, 0, 100));
    EXPECT_NEAR(rest.X, 70.0f - 30.0f * 0.0005f / std::sqrt(2.0f), 2e-3f);
    EXPECT_NEAR(rest.Y, 0.0f, 1e-4f);
    EXPECT_NEAR(rest.Z, 100.0f, 2e-3f);
    EXPECT_NEAR(triangle.pointA.X, 100.0f, 1e-3f);
}

TEST_F(CollideAndSlideTest, ABackFacingTriangleNeverStopsTheEllipsoid)
{
    addWall(*world, vector3df(1, 0, 0));
    const vector3df rest = slide(vector3df(0, 0, 0), vector3df(100, 0, 100));
    EXPECT_NEAR(rest.X, 100.0f, 1e-3f);
    EXPECT_NEAR(rest.Z, 100.0f, 1e-3f);
    EXPECT_EQ(triangle, Untouched);
}

TEST_F(CollideAndSlideTest, GravityWithNothingBelowSetsFallingAndLeavesTheTriangle)
{
    addWall(*world, vector3df(-1, 0, 0));
    const vector3df rest = slide(vector3df(0, 0, 0), vector3df(100, 0, 100), vector3df(0, -1, 0));
    EXPECT_TRUE(falling);
    EXPECT_EQ(triangle, Untouched) << "the wall hit by the movement pass is not reported";
    EXPECT_NEAR(rest.Y, -1.0f, 1e-4f);
    EXPECT_NEAR(rest.Z, 100.0f, 2e-3f);

    // Without gravity the flag is cleared and the wall reported.
    slide(vector3df(0, 0, 0), vector3df(100, 0, 100));
    EXPECT_FALSE(falling);
    EXPECT_NEAR(triangle.pointA.X, 100.0f, 1e-3f);
}

TEST_F(CollideAndSlideTest, NoSelectorOrAFlatRadiusReturnsTheStart)
{
    addFloor(*world);
    const vector3df start(1, 100, 2);
    EXPECT_EQ(collisions->getCollisionResultPosition(nullptr, start, Radius, vector3df(0, -100, 0), triangle,
                                                     falling),
              start);
    EXPECT_EQ(collisions->getCollisionResultPosition(world.get(), start, vector3df(30, 0, 30),
                                                     vector3df(0, -100, 0), triangle, falling, 0.0005f,
                                                     vector3df(0, -1, 0)),
              start);
    EXPECT_TRUE(falling);
    EXPECT_EQ(triangle, Untouched);
}

TEST_F(CollideAndSlideTest, OnePassTakesAtMostSixSteps)
{
    // A wedge of 20° opening towards +X: the sphere driven into it bounces from wall to wall,
    // losing little speed each time, far more often than six times.
    const float a = 10.0f * 3.14159265f / 180.0f;
    const vector3df along1(std::cos(a), 0, std::sin(a));
    const vector3df along2(std::cos(a), 0, -std::sin(a));
    const vector3df inside1(std::sin(a), 0, -std::cos(a));
    const vector3df inside2(std::sin(a), 0, std::cos(a));
    for (const auto& wall : {std::make_pair(along1, inside1), std::make_pair(along2, inside2)})
        addQuad(*world, vector3df(0, -50, 0), vector3df(0, 50, 0), wall.first * 100 + vector3df(0, 50, 0),
                wall.first * 100 + vector3df(0, -50, 0), wall.second);

    const vector3df rest = collisions->getCollisionResultPosition(
        world.get(), vector3df(40, 0, 0), vector3df(1, 1, 1), vector3df(-60, 0, 2), triangle, falling);
    EXPECT_EQ(world->queries(), 6) << "one selector query per step";
    for (const vector3df& inside : {inside1, inside2})
        EXPECT_GE(inside.dotProduct(rest), 1.0f - 1e-3f) << "still a radius off each wall";
    EXPECT_TRUE(std::isfinite(rest.X) && std::isfinite(rest.Z));
}

TEST(SceneCollisionRootsTest, LowestRootBetweenZeroAndTheLimit)
{
    const struct
    {
        float A, B, C, Limit;
        bool Found;
        float Root;
    } cases[] = {
        {1, -4, 4, 5, true, 2},                             // double root inside
        {1, -4, 4, 2, false, 0},                            // double root at the limit
        {1, 4, 4, 5, false, 0},                             // double root below 0
        {1, 0, 0, 5, false, 0},                             // double root at 0
        {1, -3, 2, 5, true, 1},                             // the smaller of two
        {1, -3, 2, 1.5f, true, 1}, {1, -3, 2, 1, false, 0}, // both at or beyond the limit
        {1, 1, -2, 5, true, 1},                             // the smaller one negative: the larger
        {-1, 3, -2, 5, true, 1}, // negative leading coefficient: roots still ordered
        {1, 0, 1, 5, false, 0},  // no real root
    };
    for (const auto& row : cases)
    {
        float root = 42.0f;
        EXPECT_EQ(CSceneCollisionManager::getLowestRoot(row.A, row.B, row.C, row.Limit, &root), row.Found)
            << row.A << " " << row.B << " " << row.C << " " << row.Limit;
        EXPECT_FLOAT_EQ(root, row.Found ? row.Root : 42.0f);
    }
}

} // namespace
