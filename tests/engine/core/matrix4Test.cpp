/*
 * Checks the 4×4 matrix in its storage order, where elements 12 to 14 hold the translation and
 * vectors multiply as columns. Much of it concerns IdentityFlag, which lets products skip the
 * arithmetic and must therefore be cleared whenever elements are written. The helpers build
 * matrices with the flag off so that the real computation runs. Inversion, construction modes,
 * Euler angles, box transformation and projection are compared with hand-computed values, exactly
 * where the floating-point arithmetic permits it.
 */
#include "engine/core/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using vitrel::core::aabbox3d;
using vitrel::core::CMatrix4;
using vitrel::core::IdentityMatrix;
using vitrel::core::vector3d;
typedef CMatrix4<float> Mat;

namespace
{

// Takes the elements in storage order, four per column. All 16 should be given, since missing ones
// stay as the constructor left them. The flag is cleared by hand because writing to M directly
// bypasses it.
Mat fromElements(std::initializer_list<float> e)
{
    Mat m(Mat::EM4CONST_NOTHING);
    int i = 0;
    for (float v : e)
        m.M[i++] = v;
    m.IdentityFlag = false;
    return m;
}

// Identity elements without the flag, so that no shortcut applies.
Mat unflaggedIdentity()
{
    Mat m;
    m.IdentityFlag = false;
    return m;
}

Mat translation(float x, float y, float z)
{
    Mat m = unflaggedIdentity();
    m.setTranslation(vector3d<float>(x, y, z));
    return m;
}

// Exact quarter turn about Z (counter-clockwise seen from +Z).
Mat quarterTurnZ()
{
    Mat m = unflaggedIdentity();
    m.M[0] = 0;
    // The first column is the image of +X, here +Y; the second column sends +Y to -X.
    m.M[1] = 1;
    m.M[4] = -1;
    m.M[5] = 0;
    return m;
}

void expectNear(const vector3d<float>& got, const vector3d<float>& want, float tol)
{
    EXPECT_NEAR(got.X, want.X, tol);
    EXPECT_NEAR(got.Y, want.Y, tol);
    EXPECT_NEAR(got.Z, want.Z, tol);
}

} // namespace

TEST(CMatrix4, ProductTakesColumnVectorOrder)
{
    Mat a(Mat::EM4CONST_NOTHING);
    for (int i = 0; i < 16; ++i)
        a.M[i] = float(i + 1);
    a.IdentityFlag = false;
    // For element 0 this is 1 * 1 + 5 * 2 + 9 * 3 + 13 * 4 = 90. Both factors are the same matrix,
    // so these numbers cannot tell the order of operands; the products below do.
    const Mat r = a * a;
    // R[4c + r] = sum over k of A[4k + r] * B[4c + k].
    EXPECT_EQ(r.M[0], 90.0f);
    EXPECT_EQ(r.M[1], 100.0f);
    EXPECT_EQ(r.M[4], 202.0f);
    EXPECT_EQ(r.M[15], 600.0f);
    EXPECT_FALSE(r.IdentityFlag);

    // T × R applies R first.
    vector3d<float> p(1, 0, 0);
    (translation(1, 2, 3) * quarterTurnZ()).transformVect(p);
    EXPECT_EQ(p, vector3d<float>(1, 3, 3));
    // Here the translation comes first: (1, 0, 0) moves to (2, 2, 3), and the quarter turn makes
    // that (-2, 2, 3).
    p.set(1, 0, 0);
    (quarterTurnZ() * translation(1, 2, 3)).transformVect(p);
    EXPECT_EQ(p, vector3d<float>(-2, 2, 3));
}

TEST(CMatrix4, IdentityFlagShortcutsProducts)
{
    // An infinite element would turn into NaN through a real product with the identity; the
    // shortcut must hand the other factor back bit for bit, flag included.
    Mat a = translation(1, 2, 3);
    a.M[0] = INFINITY;
    for (const Mat& r : {IdentityMatrix * a, a * IdentityMatrix})
    {
        EXPECT_TRUE(std::isinf(r.M[0]));
        for (int i = 1; i < 16; ++i)
            EXPECT_EQ(r.M[i], a.M[i]) << i;
        EXPECT_FALSE(r.IdentityFlag);
    }
    const Mat both = IdentityMatrix * IdentityMatrix;
    EXPECT_TRUE(both.IdentityFlag);

    // Without the flag the product is computed, and the result is not flagged.
    const Mat computed = unflaggedIdentity() * a;
    // The real product includes 0 * infinity here, which is NaN, and proves that the shortcut was
    // not taken.
    EXPECT_TRUE(std::isnan(computed.M[1]));
    // The result equals the identity, but products do not inspect their elements to set the flag.
    EXPECT_FALSE((unflaggedIdentity() * unflaggedIdentity()).IdentityFlag);
}

TEST(CMatrix4, ElementWritesClearTheFlag)
{
    Mat m;
    EXPECT_TRUE(m.IdentityFlag);
    // Writing zeros leaves the elements an identity, yet the flag must go: setters do not examine
    // the values.
    m.setTranslation(vector3d<float>(0, 0, 0));
    EXPECT_FALSE(m.IdentityFlag);
    m.makeIdentity();
    m[5] = 1.0f;
    EXPECT_FALSE(m.IdentityFlag);
    m.makeIdentity();
    m.setRotationDegrees(vector3d<float>(0, 0, 0));
    EXPECT_FALSE(m.IdentityFlag);
    // Returns true with the flag cleared, so the elements themselves are examined.
    EXPECT_TRUE(m.isIdentity());
    EXPECT_TRUE(IdentityMatrix.IdentityFlag);
}

TEST(CMatrix4, InverseOfScaleAndTranslationIsExact)
{
    // The inverse scales by 1/2, 1/4 and 1/8 and moves by -1/2, -2/4 and -3/8. These fractions are
    // exact in binary, so the comparison needs no tolerance.
    Mat m = translation(1, 2, 3);
    m.M[0] = 2;
    m.M[5] = 4;
    m.M[10] = 8;
    Mat inv(Mat::EM4CONST_NOTHING);
    ASSERT_TRUE(m.getInverse(inv));
    const Mat want = fromElements({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inv.M[i], want.M[i]) << i;
    EXPECT_FALSE(inv.IdentityFlag);

    // A shear with an integer inverse: row 0, column 1 holds 2.
    Mat shear = unflaggedIdentity();
    shear.M[4] = 2;
    ASSERT_TRUE(shear.getInverse(inv));
    EXPECT_EQ(inv.M[4], -2.0f);
    EXPECT_EQ(inv.M[1], 0.0f);
}

TEST(CMatrix4, InverseTimesMatrixIsIdentity)
{
    Mat m = unflaggedIdentity();
    m.setRotationDegrees(vector3d<float>(25, -40, 130));
    m.setTranslation(vector3d<float>(3, -7, 11));
    m.M[3] = 0.25f; // a projective row too
    m.M[7] = -0.5f;
    Mat inv(Mat::EM4CONST_NOTHING);
    ASSERT_TRUE(m.getInverse(inv));
    // Both orders are multiplied out; indices divisible by 5 are the diagonal.
    for (const Mat& p : {m * inv, inv * m})
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(p.M[i], (i % 5) == 0 ? 1.0f : 0.0f, 1e-5f) << i;
}

TEST(CMatrix4, SingularMatrixLeavesOutputUntouched)
{
    struct Case
    {
        float scale; // diagonal elements 0 and 5; the determinant is their product
        bool invertible;
    };
    // The determinant is the square of scale: 1/1024 gives about 9.5e-7 and is rejected, 1/724
    // gives about 1.9e-6 and is accepted.
    const Case cases[] = {
        {0.0f, false},
        {1.0f / 1024.0f, false}, // determinant 2^-20, below 1e-6
        {1.0f / 724.0f, true},   // determinant just above 1e-6
    };
    for (const Case& c : cases)
    {
        Mat m = unflaggedIdentity();
        m.M[0] = c.scale;
        m.M[5] = c.scale;
        // Sevens with the identity flag set contradict each other on purpose, so a write to either
        // the elements or the flag would be noticed.
        Mat out = fromElements({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
        out.IdentityFlag = true;
        EXPECT_EQ(m.getInverse(out), c.invertible) << c.scale;
        if (!c.invertible)
        {
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(out.M[i], 7.0f);
            EXPECT_TRUE(out.IdentityFlag);
        }
    }

    // A zero row.
    Mat zeroRow = translation(1, 2, 3);
    zeroRow.M[1] = zeroRow.M[5] = zeroRow.M[9] = zeroRow.M[13] = 0;
    Mat out = translation(9, 9, 9);
    EXPECT_FALSE(zeroRow.getInverse(out));
    EXPECT_EQ(out.getTranslation(), vector3d<float>(9, 9, 9));
    // A failed in-place inversion must likewise leave the matrix as it was, which the translation
    // element confirms.
    EXPECT_FALSE(zeroRow.makeInverse());
    EXPECT_EQ(zeroRow.M[12], 1.0f);
}

TEST(CMatrix4, ConstructionModes)
{
    Mat shear = unflaggedIdentity();
    shear.M[4] = 2;
    Mat singular = unflaggedIdentity();
    // Wipes out the Z axis, so the determinant is 0 and the matrix has no inverse.
    singular.M[10] = 0;

    const Mat copy(shear, Mat::EM4CONST_COPY);
    EXPECT_EQ(copy.M[4], 2.0f);
    EXPECT_FALSE(copy.IdentityFlag);
    EXPECT_TRUE(Mat(shear, Mat::EM4CONST_IDENTITY).IdentityFlag);
    // With no source matrix there is nothing to invert, so this mode yields an identity, while the
    // copy mode leaves the flag off.
    EXPECT_TRUE(Mat(Mat::EM4CONST_INVERSE).IdentityFlag);
    EXPECT_FALSE(Mat(Mat::EM4CONST_COPY).IdentityFlag);

    const Mat transposed(shear, Mat::EM4CONST_TRANSPOSED);
    EXPECT_EQ(transposed.M[1], 2.0f);
    EXPECT_EQ(transposed.M[4], 0.0f);
    EXPECT_TRUE(Mat(IdentityMatrix, Mat::EM4CONST_TRANSPOSED).IdentityFlag);

    EXPECT_EQ(Mat(shear, Mat::EM4CONST_INVERSE).M[4], -2.0f);
    const Mat invT(shear, Mat::EM4CONST_INVERSE_TRANSPOSED);
    // Inverting turns the 2 in element 4 into -2, and transposing then moves it to element 1.
    EXPECT_EQ(invT.M[1], -2.0f);
    EXPECT_EQ(invT.M[4], 0.0f);
    EXPECT_TRUE(Mat(IdentityMatrix, Mat::EM4CONST_INVERSE).IdentityFlag);

    for (Mat::eConstructor mode : {Mat::EM4CONST_INVERSE, Mat::EM4CONST_INVERSE_TRANSPOSED})
    {
        // Unlike getInverse, a constructor has no earlier contents to keep and no result to
        // return, so a singular source gives all zeros.
        const Mat z(singular, mode);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(z.M[i], 0.0f);
        EXPECT_FALSE(z.IdentityFlag);
    }
}

TEST(CMatrix4, RotationDegreesTurnAxesCounterClockwiseXFirst)
{
    struct Case
    {
        vector3d<float> degrees;
        vector3d<float> in;
        vector3d<float> out;
    };
    // The combined cases fix the order X, Y, Z. With 90 about Y and Z, +X first goes to -Z, which
    // the Z turn leaves alone; turning about Z first would have ended at +Y.
    const Case cases[] = {
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},  // +X to +Y about Z
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // +Y to +Z about X
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}}, // +X to -Z about Y
        {{0, 90, 90}, {1, 0, 0}, {0, 0, -1}},
        {{90, 0, 90}, {0, 0, 1}, {1, 0, 0}}, // X is applied first, then Z
    };
    for (const Case& c : cases)
    {
        // The non-zero translation shows that setting a rotation preserves it and that rotateVect
        // ignores it.
        Mat m = translation(5, 6, 7);
        m.setRotationDegrees(c.degrees);
        vector3d<float> v = c.in;
        m.rotateVect(v);
        expectNear(v, c.out, 1e-6f);
        EXPECT_EQ(m.getTranslation(), vector3d<float>(5, 6, 7)); // translation stays
    }
}

TEST(CMatrix4, RotationDegreesRoundTrip)
{
    struct Case
    {
        vector3d<float> in;
        vector3d<float> out;
    };
    // Results are wrapped to non-negative angles, so -30 comes back as 330. An orientation has two
    // sets of angles: (20, 170, 280) equals (200, 10, 460), and 460 wraps to 100.
    const Case cases[] = {
        {{0, 90, 0}, {0, 90, 0}}, // gimbal lock: X 0, Z from elements 4 and 5
        {{0, 0, -30}, {0, 0, 330}},   {{-30, 0, 0}, {330, 0, 0}},       {{0, -45, 0}, {0, 315, 0}},
        {{10, 20, 30}, {10, 20, 30}}, {{20, 170, 280}, {200, 10, 100}}, // the same rotation, Y kept within
                                                                        // ±90 before wrapping
    };
    for (const Case& c : cases)
    {
        Mat m;
        m.setRotationDegrees(c.in);
        expectNear(m.getRotationDegrees(), c.out, 2e-4f);
    }
}

TEST(CMatrix4, RotationDegreesSurviveSineJustPastOne)
{
    Mat m = unflaggedIdentity();
    m.M[0] = 0;
    // Element 2 holds the negative sine of the Y angle. Rounding can push it just past 1, where an
    // arcsine gives NaN unless the value is limited first; -90 then wraps to 270.
    m.M[2] = std::nextafter(1.0f, 2.0f);
    m.M[8] = -1;
    m.M[10] = 0;
    const vector3d<float> r = m.getRotationDegrees();
    EXPECT_FALSE(std::isnan(r.X) || std::isnan(r.Y) || std::isnan(r.Z));
    EXPECT_NEAR(r.Y, 270.0f, 1e-4f);
}

TEST(CMatrix4, TransformBoxEnclosesTransformedCorners)
{
    Mat m = quarterTurnZ();
    m.setTranslation(vector3d<float>(10, 0, 0));
    aabbox3d<float> box(0, 0, 0, 2, 1, 1);
    m.transformBox(box);
    // The turn maps X to -Y and Y to X, so X spans -1 to 0 and, shifted by 10, 9 to 10, while Y
    // spans 0 to 2. Minimum and maximum have to be sorted again, since the turn swaps the ends of
    // X.
    EXPECT_EQ(box.MinEdge, vector3d<float>(9, 0, 0));
    EXPECT_EQ(box.MaxEdge, vector3d<float>(10, 2, 1));

    aabbox3d<float> same(0, 0, 0, 2, 1, 1);
    IdentityMatrix.transformBox(same);
    EXPECT_EQ(same, aabbox3d<float>(0, 0, 0, 2, 1, 1));
}

TEST(CMatrix4, ProjectionBuilders)
{
    // Width 4 and height 2 give scales 2/4 and 2/2. Depth is scaled by 1 / (11 - 1) and shifted by
    // 1 / (1 - 11), so near maps to 0 and far to 1.
    const Mat o = vitrel::core::buildProjectionMatrixOrtho(4.0f, 2.0f, 1.0f, 11.0f);
    const Mat wantOrtho =
        fromElements({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.0f / 10.0f, 0, 0, 0, 1.0f / -10.0f, 1});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(o.M[i], wantOrtho.M[i]) << i;
    EXPECT_FALSE(o.IdentityFlag);

    const Mat p = vitrel::core::buildProjectionMatrixPerspectiveFov(float(M_PI / 2), 2.0f, 1.0f, 11.0f);
    // Half the field of view is 45 degrees, whose cotangent is 1; that is the Y scale, and the
    // aspect ratio of 2 halves it for X.
    EXPECT_NEAR(p.M[0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.M[5], 1.0f, 1e-6f);
    EXPECT_EQ(p.M[11], 1.0f);
    EXPECT_EQ(p.M[15], 0.0f);
    // The near plane maps to depth 0 and the far plane to 1.
    for (float z : {1.0f, 11.0f})
    {
        // Element 11 is 1 and element 15 is 0, so W equals the view depth z and the division by W
        // produces the perspective.
        const float clipZ = p.M[10] * z + p.M[14];
        const float clipW = p.M[11] * z + p.M[15];
        EXPECT_NEAR(clipZ / clipW, z == 1.0f ? 0.0f : 1.0f, 1e-6f);
    }
}
