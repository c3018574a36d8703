#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/vector3d.h"

#include <cmath>

namespace vitrel
{
namespace core
{

/// A rotation quaternion: x, y, z, then the scalar part w. The identity is (0, 0, 0, 1).
class quaternion
{
public:
    constexpr quaternion() : X(0), Y(0), Z(0), W(1) {}
    constexpr quaternion(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}
    /// From Euler angles in radians about X, Y and Z (the rotation Z · Y · X of column vectors).
    quaternion(float x, float y, float z) { set(x, y, z); }
    explicit quaternion(const vector3d<float>& eulerRadians)
    {
        set(eulerRadians.X, eulerRadians.Y, eulerRadians.Z);
    }
    /// The rotation of a matrix, normalised.
    explicit quaternion(const CMatrix4<float>& m) { *this = m; }

    bool operator==(const quaternion& o) const { return X == o.X && Y == o.Y && Z == o.Z && W == o.W; }
    bool operator!=(const quaternion& o) const { return !(*this == o); }

    /// Takes the rotation of the matrix by the trace method, then normalises.
    quaternion& operator=(const CMatrix4<float>& m)
    {
        const float* M = m.M;
        const float trace = M[0] + M[5] + M[10];
        if (trace > 0.0f)
        {
            const float s = std::sqrt(trace + 1.0f);
            W = s / 2.0f;
            const float k = 0.5f / s;
            X = k * (M[9] - M[6]);
            Y = k * (M[2] - M[8]);
            Z = k * (M[4] - M[1]);
        }
        else if (M[0] > M[5] && M[0] > M[10])
        {
            const float s = std::sqrt(1.0f + M[0] - M[5] - M[10]);
            X = s / 2.0f;
            const float k = 0.5f / s;
            Y = k * (M[1] + M[4]);
            Z = k * (M[8] + M[2]);
            W = k * (M[9] - M[6]);
        }
        else if (M[5] > M[10])
        {
            const float s = std::sqrt(1.0f + M[5] - M[0] - M[10]);
            Y = s / 2.0f;
            const float k = 0.5f / s;
            X = k * (M[1] + M[4]);
            Z = k * (M[6] + M[9]);
            W = k * (M[2] - M[8]);
        }
        else
        {
            const float s = std::sqrt(1.0f + M[10] - M[0] - M[5]);
            Z = s / 2.0f;
            const float k = 0.5f / s;
            X = k * (M[2] + M[8]);
            Y = k * (M[6] + M[9]);
            W = k * (M[4] - M[1]);
        }
        return normalize();
    }

    /// The engine's product: w = w·o.w − x·o.x − y·o.y − z·o.z,
    /// x = w·o.x + x·o.w + z·o.y − y·o.z, and so on (the cross term taken as o × this).
    quaternion operator*(const quaternion& o) const
    {
        quaternion r;
        r.W = (W * o.W) - (X * o.X) - (Y * o.Y) - (Z * o.Z);
        r.X = (W * o.X) + (X * o.W) + (Z * o.Y) - (Y * o.Z);
        r.Y = (W * o.Y) + (Y * o.W) + (X * o.Z) - (Z * o.X);
        r.Z = (W * o.Z) + (Z * o.W) + (Y * o.X) - (X * o.Y);
        return r;
    }
    quaternion& operator*=(const quaternion& o) { return *this = *this * o; }
    quaternion operator*(float s) const { return quaternion(s * X, s * Y, s * Z, s * W); }
    quaternion& operator*=(float s)
    {
        X *= s;
        Y *= s;
        Z *= s;
        W *= s;
        return *this;
    }
    quaternion operator+(const quaternion& o) const { return quaternion(X + o.X, Y + o.Y, Z + o.Z, W + o.W); }
    quaternion operator-() const { return quaternion(-X, -Y, -Z, -W); }

    /// Rotates v: v + 2w(q × v) + 2q × (q × v), q being the vector part.
    vector3d<float> operator*(const vector3d<float>& v) const
    {
        const vector3d<float> q(X, Y, Z);
        vector3d<float> uv = q.crossProduct(v);
        vector3d<float> uuv = q.crossProduct(uv);
        uv *= 2.0f * W;
        uuv *= 2.0f;
        return v + uv + uuv;
    }

    float dotProduct(const quaternion& o) const { return X * o.X + Y * o.Y + Z * o.Z + W * o.W; }

    /// Scales to unit length unless the squared length is exactly 1.
    quaternion& normalize()
    {
        const float n = X * X + Y * Y + Z * Z + W * W;
        if (n == 1.0f)
            return *this;
        return *this *= 1.0f / std::sqrt(n);
    }

    quaternion& makeIdentity()
    {
        X = Y = Z = 0.0f;
        W = 1.0f;
        return *this;
    }

    /// The inverse rotation of a unit quaternion (the conjugate).
    quaternion& makeInverse()
    {
        X = -X;
        Y = -Y;
        Z = -Z;
        return *this;
    }

    /// From Euler angles in radians: half-angle sines and cosines in double precision,
    /// composed as the rotation about X, then Y, then Z, then normalised.
    quaternion& set(float x, float y, float z)
    {
        const double sr = std::sin(x * 0.5);
        const double cr = std::cos(x * 0.5);
        const double sp = std::sin(y * 0.5);
        const double cp = std::cos(y * 0.5);
        const double sy = std::sin(z * 0.5);
        const double cy = std::cos(z * 0.5);
        const double cpcy = cp * cy;
        const double spcy = sp * cy;
        const double cpsy = cp * sy;
        const double spsy = sp * sy;
        X = static_cast<float>(sr * cpcy - cr * spsy);
        Y = static_cast<float>(cr * spcy + sr * cpsy);
        Z = static_cast<float>(cr * cpsy - sr * spcy);
        W = static_cast<float>(cr * cpcy + sr * spsy);
        return normalize();
    }

    /// w = cos(angle / 2), (x, y, z) = axis · sin(angle / 2); angle in radians, the axis is
    /// expected to have unit length and is not normalised.
    quaternion& fromAngleAxis(float angle, const vector3d<float>& axis)
    {
        const float h = 0.5f * angle;
        const float s = std::sin(h);
        W = std::cos(h);
        X = s * axis.X;
        Y = s * axis.Y;
        Z = s * axis.Z;
        return *this;
    }

    /// The rotation matrix of the quaternion (translation 0, element 15 = 1, flag false).
    void getMatrix(CMatrix4<float>& m) const
    {
        float* M = m.M;
        M[0] = 1.0f - 2.0f * Y * Y - 2.0f * Z * Z;
        M[1] = 2.0f * X * Y + 2.0f * Z * W;
        M[2] = 2.0f * X * Z - 2.0f * Y * W;
        M[3] = 0.0f;
        M[4] = 2.0f * X * Y - 2.0f * Z * W;
        M[5] = 1.0f - 2.0f * X * X - 2.0f * Z * Z;
        M[6] = 2.0f * X * W + 2.0f * Y * Z;
        M[7] = 0.0f;
        M[8] = 2.0f * X * Z + 2.0f * Y * W;
        M[9] = 2.0f * Y * Z - 2.0f * X * W;
        M[10] = 1.0f - 2.0f * X * X - 2.0f * Y * Y;
        M[11] = 0.0f;
        M[12] = M[13] = M[14] = 0.0f;
        M[15] = 1.0f;
        m.IdentityFlag = false;
    }
    CMatrix4<float> getMatrix() const
    {
        CMatrix4<float> m(CMatrix4<float>::EM4CONST_NOTHING);
        getMatrix(m);
        return m;
    }

    /// Euler angles in degrees of the rotation, as the matrix decomposition gives them.
    void toEulerDegree(vector3d<float>& out) const { out = getMatrix().getRotationDegrees(); }

    /// Sets this to the interpolation from q1 (t = 0) to q2 (t = 1) the shorter way round:
    /// by sine weights, or, when the two are nearly equal, linearly and then normalised.
    quaternion& slerp(quaternion q1, quaternion q2, float t)
    {
        float c = q1.dotProduct(q2);
        if (c < 0.0f)
        {
            q1 = -q1;
            c = -c;
        }
        if (1.0f - c >= 0.05f)
        {
            const float theta = std::acos(c);
            const float st = std::sin(theta);
            const float a = std::sin(theta * (1.0f - t));
            const float b = std::sin(theta * t);
            // Scaled by its sine first and divided by sin θ after, which fixes the rounding.
            X = q1.X * a / st + q2.X * b / st;
            Y = q1.Y * a / st + q2.Y * b / st;
            Z = q1.Z * a / st + q2.Z * b / st;
            W = q1.W * a / st + q2.W * b / st;
            return *this;
        }
        *this = q1 * (1.0f - t) + q2 * t;
        return normalize();
    }

    float X;
    float Y;
    float Z;
    float W;
};

} // namespace core
} // namespace vitrel
