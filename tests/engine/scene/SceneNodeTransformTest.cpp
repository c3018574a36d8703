/*
 * Checks the matrices, decomposed parts, change marks and bounding boxes that a node derives from
 * its position, rotation and scale. Setting a part only marks it: the relative matrix is rebuilt
 * when it is read, the absolute one when updateAbsolutePosition or a pass runs, and the box when
 * it is read while marked stale. Expected values are worked out by hand or built by Compose
 * without the node. Matrices store rows one after another, with the scaled axes in rows 0 to 2 and
 * the translation in elements 12 to 14.
 */
#include "SceneTestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace scenetest;
using namespace vitrel::scene;

namespace
{

// Sine and cosine of 45 degrees, about 0.7071. A quaternion holds half the angle, so using this
// for both Z and W gives a quarter turn about Z.
const float Half = std::sqrt(0.5f);

// A tolerance of 0 asks for equal values, though 0 and -0 still count as equal.
void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

/// The same rotation as q, either sign.
void ExpectSameRotation(const quaternion& actual, const quaternion& expected, float tolerance = 1e-5f)
{
    // q and -q describe the same rotation, so the expected value is flipped when the two point
    // apart. For (0, 0, 0.6, 0.8) against (0, 0, -0.6, -0.8) the dot product is -1, the sign
    // becomes -1 and all components match.
    const float sign = actual.dotProduct(expected) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.X, sign * expected.X, tolerance);
    EXPECT_NEAR(actual.Y, sign * expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, sign * expected.Z, tolerance);
    EXPECT_NEAR(actual.W, sign * expected.W, tolerance);
}

/// A relative transformation built independently of the node: the rotation rows of q (the
/// transpose of the core quaternion's matrix), row i scaled by scale[i], then the translation.
CMatrix4<float> Compose(const quaternion& q, const vector3df& scale, const vector3df& translation)
{
    CMatrix4<float> m = q.getMatrix().getTransposed();
    // With scale (2, 3, 4), elements 0 to 2 are multiplied by 2, 4 to 6 by 3 and 8 to 10 by 4. The
    // last column and the translation row are left alone.
    const float s[3] = {scale.X, scale.Y, scale.Z};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.M[4 * row + column] *= s[row];
    m.setTranslation(translation);
    return m;
}

// Normalizing makes the four random components a valid rotation; they are not spread evenly over
// all rotations, which these tests do not need. The order in which the arguments are drawn is up
// to the compiler, so one seed can give different rotations on different builds.
quaternion RandomRotation(std::mt19937& random)
{
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    quaternion q(component(random), component(random), component(random), component(random));
    return q.normalize();
}

} // namespace

TEST(SceneNodeTransformTest, NewNodeHasItsTransformationsAndFlags)
{
    TestNode node("n", nullptr, 5, vector3df(1, 2, 3));
    EXPECT_EQ(node.flags(), 0x721u);
    EXPECT_EQ(node.getReferenceCount(), 1);
    EXPECT_EQ(node.getID(), 5);
    EXPECT_EQ(node.getAutomaticCulling(), EAC_OFF);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(node.getAbsoluteTransformation().M[i], expected[i]) << i;
        EXPECT_EQ(node.getRelativeTransformation().M[i], expected[i]) << i;
    }
    EXPECT_FALSE(node.getAbsoluteTransformation().getIdentityFlag());
    ExpectNear(node.getAbsolutePosition(), vector3df(1, 2, 3), 0.0f);
    // The test node's local box runs from -1 to 1 on each axis. Moved by (1, 2, 3) it spans 0 to
    // 2, 1 to 3 and 2 to 4.
    EXPECT_EQ(node.getTransformedBoundingBox(), aabbox3d<float>(0, 1, 2, 2, 3, 4));
}

TEST(SceneNodeTransformTest, RelativeTransformationFromRotationScaleAndPosition)
{
    // A quarter-and-a-bit turn about Z: (0, 0, 0.6, 0.8); rows scaled by 2, 3 and 4.
    TestNode node("n", nullptr, -1, vector3df(5, 6, 7), quaternion(0, 0, 0.6f, 0.8f), vector3df(2, 3, 4));
    const float* m = node.getRelativeTransformation().M;
    // The cosine is 0.8 * 0.8 - 0.6 * 0.6 = 0.28 and the sine 2 * 0.6 * 0.8 = 0.96. Row 0 is
    // (0.28, -0.96) times 2, row 1 is (0.96, 0.28) times 3, and row 2 is the Z axis times 4.
    const float expected[16] = {0.56f, -1.92f, 0, 0, 2.88f, 0.84f, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;

    // Only the position changed: the other thirteen elements keep their exact values.
    float before[16];
    // A copy is needed because m points into the node's own matrix, which is rewritten when it is
    // next read after a change.
    std::memcpy(before, m, sizeof(before));
    node.setPosition(vector3df(-1, -2, -3));
    EXPECT_EQ(node.flags() & ESNF_POSITION_CHANGED, ESNF_POSITION_CHANGED);
    m = node.getRelativeTransformation().M;
    for (int i = 0; i < 16; ++i)
    {
        if (i >= 12 && i <= 14)
        {
            // Gives -1, -2 and -3 for elements 12, 13 and 14.
            EXPECT_EQ(m[i], -1.0f - (i - 12)) << i;
        }
        else
        {
            // Compares bits, so even a last-digit difference or a changed sign of zero from a full
            // rebuild would fail.
            EXPECT_EQ(std::memcmp(&m[i], &before[i], sizeof(float)), 0) << i;
        }
    }
    // Reading the matrix used up the position mark. The relative mark stays, because the absolute
    // matrix has not been brought up to date yet.
    EXPECT_EQ(node.flags() & (ESNF_POSITION_CHANGED | ESNF_RELATIVE_CHANGED), ESNF_RELATIVE_CHANGED);
}

TEST(SceneNodeTransformTest, ScalingXDoublesRowZeroOnly)
{
    TestNode node("n", nullptr, -1, vector3df(0, 0, 0), quaternion(0, 0, 0.6f, 0.8f));
    float before[16];
    std::memcpy(before, node.getRelativeTransformation().M, sizeof(before));
    node.setScale(vector3df(2, 1, 1));
    const float* m = node.getRelativeTransformation().M;
    // Elements 0 to 2 are the X axis. Doubling a float is exact, so no tolerance is needed.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], i < 3 ? 2 * before[i] : before[i]) << i;
}

TEST(SceneNodeTransformTest, ChildTransformationIsItsRelativeThenTheParents)
{
    // Parent: a quarter turn about Z, then a move by (10, 0, 0). The child's point (1, 0, 0)
    // lands at row 0 of the parent's block plus its translation: (0, -1, 0) + (10, 0, 0).
    auto* parent = new TestNode("parent", nullptr, -1, vector3df(10, 0, 0), quaternion(0, 0, Half, Half));
    auto* child = new TestNode("child", nullptr, -1, vector3df(1, 0, 0));
    parent->addChild(child);
    child->drop();
    EXPECT_EQ(child->flags() & ESNF_PARENT_CHANGED, ESNF_PARENT_CHANGED);
    child->updateAbsolutePosition();
    ExpectNear(child->getAbsolutePosition(), vector3df(10, -1, 0));
    // The update uses up the parent and relative marks and sets the absolute and box marks in
    // their place, which tells later steps that the matrix moved and the box is stale.
    EXPECT_EQ(child->flags() &
                  (ESNF_PARENT_CHANGED | ESNF_RELATIVE_CHANGED | ESNF_ABSOLUTE_CHANGED | ESNF_BOX_CHANGED),
              ESNF_ABSOLUTE_CHANGED | ESNF_BOX_CHANGED);
    EXPECT_EQ(child->getAbsoluteTransformation().M[15], 1.0f);
    EXPECT_EQ(child->getAbsoluteTransformation().M[3], 0.0f);

    // After a pass nothing is stale: moving the parent without updating it leaves the child alone.
    parent->onAnimate(0);
    parent->setPosition(vector3df(50, 0, 0));
    // The parent's new position is still only a pending mark. Its absolute matrix holds the old x
    // of 10, so the child finds nothing to follow.
    child->updateAbsolutePosition();
    EXPECT_EQ(child->flags() & ESNF_ABSOLUTE_CHANGED, 0u);
    ExpectNear(child->getAbsolutePosition(), vector3df(10, -1, 0));
    // The recursive form brings the parent up to date, and the child follows.
    parent->updateAbsolutePosition(true);
    ExpectNear(child->getAbsolutePosition(), vector3df(50, -1, 0));
    parent->drop();
}

TEST(SceneNodeTransformTest, SetAbsoluteUnderATranslatedParentKeepsTheDifference)
{
    auto* parent = new TestNode("parent", nullptr, -1, vector3df(10, 0, 0));
    auto* child = new TestNode("child");
    parent->addChild(child);
    child->drop();
    // Reading the box clears its stale mark, so the mark checked below can only come from
    // setAbsoluteTransformation.
    child->getTransformedBoundingBox();

    CMatrix4<float> m;
    m.setTranslation(vector3df(12, 0, 0));
    child->setAbsoluteTransformation(m);
    // The parent adds 10 on X, so an absolute 12 leaves 2 for the child.
    ExpectNear(child->getPosition(), vector3df(2, 0, 0), 0.0f);
    ExpectNear(child->getScale(), vector3df(1, 1, 1), 0.0f);
    ExpectSameRotation(child->getRotation(), quaternion(), 0.0f);
    EXPECT_EQ(child->getAbsoluteTransformation(), m);
    EXPECT_EQ(child->flags() & (ESNF_ABSOLUTE_CHANGED | ESNF_BOX_CHANGED),
              ESNF_ABSOLUTE_CHANGED | ESNF_BOX_CHANGED);
    EXPECT_EQ(child->getTransformedBoundingBox(), aabbox3d<float>(11, -1, -1, 13, 1, 1));
    parent->drop();
}

TEST(SceneNodeTransformTest, SetAbsoluteDecomposesAgainstTheParent)
{
    std::mt19937 random(21);
    std::uniform_real_distribution<float> scale(0.25f, 4.0f);
    std::uniform_real_distribution<float> offset(-20.0f, 20.0f);
    for (int round = 0; round < 50; ++round)
    {
        // A uniformly scaled parent keeps the child's axes orthogonal, so the child's world
        // matrix has an exact position, rotation and scale relative to it.
        const float s = scale(random);
        auto* parent =
            new TestNode("parent", nullptr, -1, vector3df(offset(random), offset(random), offset(random)),
                         RandomRotation(random), vector3df(s, s, s));
        auto* child = new TestNode("child");
        parent->addChild(child);
        child->drop();

        const quaternion q = RandomRotation(random);
        // Scales stay well above zero, since a row of no length has no direction to recover a
        // rotation from. They are positive because two flipped axes equal a half turn, which would
        // allow more than one answer.
        const vector3df childScale(scale(random), scale(random), scale(random));
        const vector3df position(offset(random), offset(random), offset(random));
        // The right factor acts on a point first, so this is the child's own transformation
        // followed by the parent's.
        const CMatrix4<float> world = parent->getAbsoluteTransformation() * Compose(q, childScale, position);
        child->setAbsoluteTransformation(world);
        // Position gets ten times the tolerance of the other parts: offsets reach 20, and undoing
        // a parent scale of 0.25 makes rounding errors four times larger.
        ExpectNear(child->getPosition(), position, 2e-4f);
        ExpectNear(child->getScale(), childScale, 2e-5f);
        ExpectSameRotation(child->getRotation(), q, 2e-5f);
        parent->drop();
    }
}

TEST(SceneNodeTransformTest, SetAbsoluteUnderASingularParentKeepsTheMatrix)
{
    // Zero scale gives the parent a matrix without an inverse, so no relative transformation could
    // reproduce the requested absolute one.
    auto* parent = new TestNode("parent", nullptr, -1, vector3df(1, 1, 1), quaternion(), vector3df(0, 0, 0));
    auto* child = new TestNode("child");
    parent->addChild(child);
    child->drop();
    const CMatrix4<float> m = Compose(quaternion(0, 0, 0.6f, 0.8f), vector3df(2, 2, 2), vector3df(3, 4, 5));
    child->setAbsoluteTransformation(m);
    EXPECT_EQ(child->getAbsoluteTransformation(), m);
    // The parts are taken from the given matrix itself here, so the position is its translation,
    // without the parent's (1, 1, 1) subtracted.
    ExpectNear(child->getPosition(), vector3df(3, 4, 5), 0.0f);
    ExpectNear(child->getScale(), vector3df(2, 2, 2), 1e-6f);
    ExpectSameRotation(child->getRotation(), quaternion(0, 0, 0.6f, 0.8f), 1e-6f);

    // A collapsed axis in the matrix itself still gives finite values.
    const CMatrix4<float> flat =
        Compose(quaternion(0, 0, 0.6f, 0.8f), vector3df(1, 0, 1), vector3df(0, 0, 0));
    // A Y scale of 0 turns row 1 into zeros. Dividing that row by its length to get a rotation
    // would give NaN, which the check below would catch.
    child->setAbsoluteTransformation(flat);
    const quaternion r = child->getRotation();
    EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z) && std::isfinite(r.W));
    EXPECT_EQ(child->getScale().Y, 0.0f);
    parent->drop();
}

TEST(SceneNodeTransformTest, SetRelativeKeepsTheMatrixAndItsParts)
{
    TestNode node("n");
    const CMatrix4<float> m = Compose(quaternion(0, 0.6f, 0, 0.8f), vector3df(2, 3, 4), vector3df(5, 6, 7));
    node.setRelativeTransformation(m);
    ExpectNear(node.getPosition(), vector3df(5, 6, 7), 0.0f);
    ExpectNear(node.getScale(), vector3df(2, 3, 4), 1e-6f);
    ExpectSameRotation(node.getRotation(), quaternion(0, 0.6f, 0, 0.8f), 1e-6f);
    // The marks of the single parts must stay clear. If one were set, the next read would rebuild
    // the matrix from parts that carry rounding errors.
    EXPECT_EQ(node.flags() & (ESNF_SCALE_CHANGED | ESNF_ROTATION_CHANGED | ESNF_POSITION_CHANGED |
                              ESNF_RELATIVE_CHANGED),
              ESNF_RELATIVE_CHANGED);
    // Not rebuilt from the parts: the very matrix comes back, and the absolute one follows.
    EXPECT_EQ(std::memcmp(node.getRelativeTransformation().M, m.M, sizeof(m.M)), 0);
    node.updateAbsolutePosition();
    // Without a parent the absolute matrix is a bit-for-bit copy of the relative one.
    EXPECT_EQ(std::memcmp(node.getAbsoluteTransformation().M, m.M, sizeof(m.M)), 0);
}

TEST(SceneNodeTransformTest, TransformedBoxEnclosesTheEightTransformedCorners)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> element(-3.0f, 3.0f);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    for (int round = 0; round < 200; ++round)
    {
        CMatrix4<float> m;
        // Fills the 3x3 block with arbitrary values, so shears and mirror images occur too. The
        // skipped indices 3, 7, 11 and 15 keep the 0, 0, 0, 1 of the default matrix.
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            m[i] = element(random);
        m.setTranslation(vector3df(coordinate(random), coordinate(random), coordinate(random)));
        aabbox3d<float> local(vector3df(coordinate(random), coordinate(random), coordinate(random)));
        // The box starts as a single point and grows to take in a second one, so its minimum never
        // exceeds its maximum whatever numbers are drawn.
        local.addInternalPoint(vector3df(coordinate(random), coordinate(random), coordinate(random)));

        TestNode node("n");
        node.setBox(local);
        node.setAbsoluteTransformation(m);
        // transformBox changes its argument in place, so it works on a copy and serves as the
        // reference result.
        aabbox3d<float> corners = local;
        m.transformBox(corners);
        const aabbox3d<float>& box = node.getTransformedBoundingBox();
        ExpectNear(box.MinEdge, corners.MinEdge, 1e-4f);
        ExpectNear(box.MaxEdge, corners.MaxEdge, 1e-4f);
    }
}

TEST(SceneNodeTransformTest, TransformedBoxIsRecomputedOnlyWhenMarkedStale)
{
    TestNode node("n", nullptr, -1, vector3df(10, 0, 0));
    EXPECT_EQ(node.getTransformedBoundingBox(), aabbox3d<float>(9, -1, -1, 11, 1, 1));
    EXPECT_EQ(node.flags() & ESNF_BOX_CHANGED, 0u);

    node.m_box = aabbox3d<float>(0, 0, 0, 1, 1, 1); // changed without telling the node
    EXPECT_EQ(node.getTransformedBoundingBox(), aabbox3d<float>(9, -1, -1, 11, 1, 1));
    // Unlike the direct write to m_box, setBox marks the result as stale, so the next read gives 0
    // to 1 shifted by 10 on X.
    node.setBox(aabbox3d<float>(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(node.getTransformedBoundingBox(), aabbox3d<float>(10, 0, 0, 11, 1, 1));

    // A new position reaches the box through the absolute transformation, not before.
    node.setPosition(vector3df(0, 5, 0));
    EXPECT_EQ(node.getTransformedBoundingBox(), aabbox3d<float>(10, 0, 0, 11, 1, 1));
    node.updateAbsolutePosition();
    // The new position replaces the old one: X falls back to 0 to 1, and Y becomes 5 to 6.
    EXPECT_EQ(node.getTransformedBoundingBox(), aabbox3d<float>(0, 5, 0, 1, 6, 1));
}
