/*
 * Pins the conventions of quaternion: its conversions from and to a matrix, product order,
 * axis-angle and Euler angles, and slerp. Most results go through expectQuat, which compares
 * component by component, so q and -q count as different although they are the same rotation. Sign
 * conventions are therefore part of what is tested.
 */
#include "engine/core/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using vitrel::core::CMatrix4;
using vitrel::core::quaternion;
using vitrel::core::vector3d;
typedef CMatrix4<float> Mat;

namespace
{

void expectQuat(const quaternion& q, float x, float y, float z, float w, float tol = 1e-6f)
{
    EXPECT_NEAR(q.X, x, tol);
    EXPECT_NEAR(q.Y, y, tol);
    EXPECT_NEAR(q.Z, z, tol);
    EXPECT_NEAR(q.W, w, tol);
}

// M is written directly, so IdentityFlag has to be cleared by hand; a matrix still flagged as
// identity could be treated as one whatever its elements say.
Mat diagonal(float a, float b, float c)
{
    Mat m;
    m.M[0] = a;
    m.M[5] = b;
    m.M[10] = c;
    m.IdentityFlag = false;
    return m;
}

const float kHalfSqrt2 = 0.70710678f;

} // namespace

TEST(quaternion, FromMatrixCoversEveryBranch)
{
    // The trace is 1, so w = sqrt(1 + 1) / 2 = 0.7071, and z = (-1 - 1) / (4 * w) = -0.7071.
    Mat quarterZ = diagonal(0, 0, 1);
    quarterZ.M[1] = 1;
    quarterZ.M[4] = -1;
    struct Case
    {
        const char* name;
        Mat m;
        float x, y, z, w;
    };
    // The half turns have trace -1, which makes w 0, so x, y or z has to be found from the largest
    // diagonal element instead of by dividing by w.
    const Case cases[] = {
        {"identity", diagonal(1, 1, 1), 0, 0, 0, 1},
        {"scaled identity is normalised", diagonal(2, 2, 2), 0, 0, 0, 1},
        {"half turn about X", diagonal(1, -1, -1), 1, 0, 0, 0},
        {"half turn about Y", diagonal(-1, 1, -1), 0, 1, 0, 0},
        {"half turn about Z", diagonal(-1, -1, 1), 0, 0, 1, 0},
        // The off-diagonal differences are taken as M[4] - M[1] for z.
        {"quarter turn about Z", quarterZ, 0, 0, -kHalfSqrt2, kHalfSqrt2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectQuat(quaternion(c.m), c.x, c.y, c.z, c.w);
        // Starting from fives shows that assignment replaces all four components.
        quaternion q(5, 5, 5, 5);
        q = c.m;
        expectQuat(q, c.x, c.y, c.z, c.w);
    }
}

TEST(quaternion, ProductFollowsTheEngineFormula)
{
    const quaternion p(1, 2, 3, 4);
    const quaternion q(5, 6, 7, 8);
    // The cross product of the vector parts is subtracted, the reverse of the Hamilton product: x
    // = 4*5 + 1*8 - (2*7 - 3*6) = 32. Small integers are exact in float, hence the zero tolerance.
    expectQuat(p * q, 32, 32, 56, -6, 0);
    expectQuat(quaternion(1, 0, 0, 0) * quaternion(0, 1, 0, 0), 0, 0, -1, 0, 0);
    expectQuat(quaternion() * q, 5, 6, 7, 8, 0);
}

TEST(quaternion, AngleAxisAndVectorRotation)
{
    quaternion q;
    q.fromAngleAxis(float(M_PI / 2), vector3d<float>(1, 0, 0));
    expectQuat(q, kHalfSqrt2, 0, 0, kHalfSqrt2);

    q.fromAngleAxis(float(M_PI / 2), vector3d<float>(0, 0, 1));
    const vector3d<float> v = q * vector3d<float>(1, 0, 0);
    EXPECT_NEAR(v.X, 0, 1e-6f);
    EXPECT_NEAR(v.Y, 1, 1e-6f);
    EXPECT_NEAR(v.Z, 0, 1e-6f);
}

TEST(quaternion, EulerRadiansAndDegreesRoundTrip)
{
    const float d2r = float(M_PI / 180);
    struct Case
    {
        vector3d<float> degrees;
    };
    // Angles must come back as given, so 300 has to return as 300 and not as -60.
    const Case cases[] = {{{0, 0, 30}}, {{10, 20, 30}}, {{300, 45, 170}}, {{90, 0, 0}}};
    for (const Case& c : cases)
    {
        const quaternion q(c.degrees.X * d2r, c.degrees.Y * d2r, c.degrees.Z * d2r);
        EXPECT_NEAR(q.dotProduct(q), 1.0f, 1e-6f);
        vector3d<float> out;
        q.toEulerDegree(out);
        EXPECT_NEAR(out.X, c.degrees.X, 2e-3f);
        EXPECT_NEAR(out.Y, c.degrees.Y, 2e-3f);
        EXPECT_NEAR(out.Z, c.degrees.Z, 2e-3f);

        // The quaternion's matrix turns vectors as the quaternion does.
        Mat m = q.getMatrix();
        vector3d<float> a(0.3f, -1.2f, 2.0f);
        // b is computed first because rotateVect changes a in place.
        const vector3d<float> b = q * a;
        m.rotateVect(a);
        EXPECT_TRUE(a.equals(b, 1e-5f));
    }
}

TEST(quaternion, Slerp)
{
    quaternion q1;
    quaternion q2;
    q2.fromAngleAxis(float(M_PI / 2), vector3d<float>(0, 0, 1));
    quaternion r;

    // Far apart: sine weights give the half-way rotation.
    r.slerp(q1, q2, 0.5f);
    // Half of 90 degrees is 45, and a quaternion stores half the angle, hence pi / 8.
    expectQuat(r, 0, 0, std::sin(float(M_PI / 8)), std::cos(float(M_PI / 8)));
    r.slerp(q1, q2, 0.0f);
    expectQuat(r, 0, 0, 0, 1);
    r.slerp(q1, q2, 1.0f);
    expectQuat(r, q2.X, q2.Y, q2.Z, q2.W);

    // A quaternion and its negation are the same rotation.
    const quaternion q(0, 0.6f, 0, 0.8f);
    r.slerp(q, -q, 0.5f);
    // The absolute value accepts either sign of the result.
    EXPECT_NEAR(std::fabs(r.dotProduct(q)), 1.0f, 1e-6f);

    // A negative dot product negates q1: at t = 0 the result is -q1.
    const quaternion opposite(0, 0, -0.6f, -0.8f);
    r.slerp(q1, opposite, 0.0f);
    expectQuat(r, 0, 0, 0, -1);
    r.slerp(q1, opposite, 1.0f);
    expectQuat(r, 0, 0, -0.6f, -0.8f);

    // Nearly equal: linear blend, normalised.
    quaternion a;
    quaternion b;
    a.fromAngleAxis(0.1f, vector3d<float>(0, 0, 1));
    b.fromAngleAxis(0.2f, vector3d<float>(0, 0, 1));
    r.slerp(a, b, 0.5f);
    EXPECT_NEAR(r.dotProduct(r), 1.0f, 1e-6f);
    // The middle of 0.1 and 0.2 is 0.15, stored as the half angle 0.075.
    expectQuat(r, 0, 0, std::sin(0.075f), std::cos(0.075f), 1e-5f);
}
