#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/vector3d.h"
#include "engine/core/vitrelMath.h"

#include <cmath>
#include <cstddef>
#include <new>

namespace vitrel
{
namespace core
{

/// A 4×4 transformation: sixteen elements M[0..15] followed by an identity flag (one byte).
/// Element M[4c + r] is row r, column c of a matrix that multiplies column vectors: the
/// translation lies in M[12..14] and A × B applies B first. The flag is true only on matrices
/// made as the identity or copied from one; every operation that writes elements clears it
/// (or copies it from its source), and products and inverses take a shortcut when it is set.
/// Copies take all sixteen elements and the flag. Matrices created on their own with `new`
/// come from the process-wide matrix pool (float only).
template <class T>
class CMatrix4
{
public:
    /// Construction modes.
    enum eConstructor
    {
        EM4CONST_NOTHING = 0,
        EM4CONST_COPY,
        EM4CONST_IDENTITY,
        EM4CONST_TRANSPOSED,
        EM4CONST_INVERSE,
        EM4CONST_INVERSE_TRANSPOSED
    };

    /// Selects the constant-initialisable identity constructor.
    struct SIdentityTag
    {
    };

    /// The identity with the flag set.
    CMatrix4() { makeIdentity(); }

    /// Modes 0 and 1 leave the elements unset with the flag false; any higher mode makes the
    /// identity with the flag set.
    explicit CMatrix4(eConstructor mode)
    {
        IdentityFlag = false;
        if (mode > EM4CONST_COPY)
            makeIdentity();
    }

    /// The identity with the flag set, usable in constant initialisation.
    constexpr explicit CMatrix4(SIdentityTag)
        : M{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, IdentityFlag(true)
    {
    }

    /// Builds from `other` by mode: 0 elements unset (flag false), 1 copy, 2 identity,
    /// 3 transposed (flag copied), 4 inverse, 5 transposed inverse. When the inverse does not
    /// exist (modes 4 and 5) the result is the all-zero matrix with the flag false.
    CMatrix4(const CMatrix4& other, eConstructor mode)
    {
        IdentityFlag = false;
        switch (mode)
        {
        case EM4CONST_NOTHING:
            break;
        case EM4CONST_COPY:
            *this = other;
            break;
        case EM4CONST_IDENTITY:
            makeIdentity();
            break;
        case EM4CONST_TRANSPOSED:
            other.getTransposed(*this);
            break;
        case EM4CONST_INVERSE:
            if (!other.getInverse(*this))
                makeZero();
            break;
        case EM4CONST_INVERSE_TRANSPOSED:
            if (!other.getInverse(*this))
                makeZero();
            else
                *this = getTransposed();
            break;
        }
    }

    /// Takes a chunk of the matrix pool (float) or of the general heap (other types); the
    /// size argument is ignored for the pool, whose chunks hold exactly one matrix.
    static void* operator new(std::size_t size);
    /// Gives the block back where it came from; the pool reuses the most recently freed first.
    static void operator delete(void* block);
    /// Placement forms stay available for in-place construction.
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    /// Element access; the writable form clears the identity flag.
    T& operator[](unsigned index)
    {
        IdentityFlag = false;
        return M[index];
    }
    const T& operator[](unsigned index) const { return M[index]; }
    /// The sixteen elements; the writable form clears the identity flag.
    T* pointer()
    {
        IdentityFlag = false;
        return M;
    }
    const T* pointer() const { return M; }

    bool getIdentityFlag() const { return IdentityFlag; }
    /// For code that writes the elements directly and knows whether the result is the identity.
    void setIdentityFlag(bool flag) { IdentityFlag = flag; }

    /// Exact element-wise comparison (two flagged matrices are equal without looking).
    bool operator==(const CMatrix4& o) const
    {
        if (IdentityFlag && o.IdentityFlag)
            return true;
        for (int i = 0; i < 16; ++i)
            if (M[i] != o.M[i])
                return false;
        return true;
    }
    bool operator!=(const CMatrix4& o) const { return !(*this == o); }

    /// The product this × B (B applied first). A flagged factor makes the result a copy of the
    /// other factor, flag included.
    CMatrix4 operator*(const CMatrix4& b) const
    {
        if (IdentityFlag)
            return b;
        if (b.IdentityFlag)
            return *this;
        CMatrix4 r(EM4CONST_NOTHING);
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                r.M[4 * c + row] = M[row] * b.M[4 * c] + M[4 + row] * b.M[4 * c + 1] +
                                   M[8 + row] * b.M[4 * c + 2] + M[12 + row] * b.M[4 * c + 3];
        r.IdentityFlag = false;
        return r;
    }
    CMatrix4& operator*=(const CMatrix4& b)
    {
        *this = *this * b;
        return *this;
    }

    /// Writes the identity and sets the flag.
    CMatrix4& makeIdentity()
    {
        for (int i = 0; i < 16; ++i)
            M[i] = T(0);
        M[0] = M[5] = M[10] = M[15] = T(1);
        IdentityFlag = true;
        return *this;
    }

    /// True when flagged or when the elements are exactly those of the identity.
    bool isIdentity() const
    {
        if (IdentityFlag)
            return true;
        for (int i = 0; i < 16; ++i)
            if (M[i] != ((i % 5) == 0 ? T(1) : T(0)))
                return false;
        return true;
    }

    CMatrix4& setTranslation(const vector3d<T>& t)
    {
        M[12] = t.X;
        M[13] = t.Y;
        M[14] = t.Z;
        IdentityFlag = false;
        return *this;
    }
    vector3d<T> getTranslation() const { return vector3d<T>(M[12], M[13], M[14]); }

    /// Writes the diagonal scale elements 0, 5 and 10.
    CMatrix4& setScale(const vector3d<T>& s)
    {
        M[0] = s.X;
        M[5] = s.Y;
        M[10] = s.Z;
        IdentityFlag = false;
        return *this;
    }
    /// The lengths of the three axis columns.
    vector3d<T> getScale() const
    {
        return vector3d<T>(static_cast<T>(std::sqrt(M[0] * M[0] + M[1] * M[1] + M[2] * M[2])),
                           static_cast<T>(std::sqrt(M[4] * M[4] + M[5] * M[5] + M[6] * M[6])),
                           static_cast<T>(std::sqrt(M[8] * M[8] + M[9] * M[9] + M[10] * M[10])));
    }

    /// Writes the rotation part (elements 0–2, 4–6, 8–10) from Euler angles in degrees about
    /// X, Y and Z (each turned into radians with the single-precision factor); the other
    /// elements stay and the flag is cleared.
    CMatrix4& setRotationDegrees(const vector3d<T>& degrees)
    {
        return setRotationRadians(degrees * static_cast<T>(DEGTORAD));
    }

    /// The same from radians. Sines, cosines and their products are taken in double precision.
    CMatrix4& setRotationRadians(const vector3d<T>& r)
    {
        const double cr = std::cos(static_cast<double>(r.X));
        const double sr = std::sin(static_cast<double>(r.X));
        const double cp = std::cos(static_cast<double>(r.Y));
        const double sp = std::sin(static_cast<double>(r.Y));
        const double cy = std::cos(static_cast<double>(r.Z));
        const double sy = std::sin(static_cast<double>(r.Z));
        M[0] = static_cast<T>(cp * cy);
        M[1] = static_cast<T>(cp * sy);
        M[2] = static_cast<T>(-sp);
        const double srsp = sr * sp;
        const double crsp = cr * sp;
        M[4] = static_cast<T>(srsp * cy - cr * sy);
        M[5] = static_cast<T>(srsp * sy + cr * cy);
        M[6] = static_cast<T>(sr * cp);
        M[8] = static_cast<T>(crsp * cy + sr * sy);
        M[9] = static_cast<T>(crsp * sy - sr * cy);
        M[10] = static_cast<T>(cr * cp);
        IdentityFlag = false;
        return *this;
    }

    /// Euler angles in degrees, each in [0, 360), of the rotation part, computed in double
    /// precision; the scale is not divided out. At gimbal lock X is 0.
    vector3d<T> getRotationDegrees() const
    {
        // Rounding can push the sine a hair past ±1 in a product of rotations; asin would then
        // answer NaN for every angle.
        double m2 = static_cast<double>(M[2]);
        if (m2 > 1.0)
            m2 = 1.0;
        else if (m2 < -1.0)
            m2 = -1.0;
        double y = -std::asin(m2);
        const double c = std::cos(y);
        y *= RADTODEG64;
        double x;
        double z;
        if (std::fabs(c) > ROUNDING_ERROR_f64)
        {
            x = std::atan2(static_cast<double>(M[6]) / c, static_cast<double>(M[10]) / c) * RADTODEG64;
            z = std::atan2(static_cast<double>(M[1]) / c, static_cast<double>(M[0]) / c) * RADTODEG64;
            if (x < 0)
                x += 360.0;
        }
        else
        {
            x = 0.0;
            z = std::atan2(-static_cast<double>(M[4]), static_cast<double>(M[5])) * RADTODEG64;
        }
        if (y < 0)
            y += 360.0;
        if (z < 0)
            z += 360.0;
        return vector3d<T>(static_cast<T>(x), static_cast<T>(y), static_cast<T>(z));
    }

    /// v = the transformed point, translation included.
    void transformVect(vector3d<T>& v) const
    {
        const vector3d<T> in = v;
        transformVect(v, in);
    }
    void transformVect(vector3d<T>& out, const vector3d<T>& in) const
    {
        out.X = in.X * M[0] + in.Y * M[4] + in.Z * M[8] + M[12];
        out.Y = in.X * M[1] + in.Y * M[5] + in.Z * M[9] + M[13];
        out.Z = in.X * M[2] + in.Y * M[6] + in.Z * M[10] + M[14];
    }
    /// v = the transformed direction (no translation).
    void rotateVect(vector3d<T>& v) const
    {
        const vector3d<T> in = v;
        rotateVect(v, in);
    }
    void rotateVect(vector3d<T>& out, const vector3d<T>& in) const
    {
        out.X = in.X * M[0] + in.Y * M[4] + in.Z * M[8];
        out.Y = in.X * M[1] + in.Y * M[5] + in.Z * M[9];
        out.Z = in.X * M[2] + in.Y * M[6] + in.Z * M[10];
    }
    void translateVect(vector3d<T>& v) const
    {
        v.X += M[12];
        v.Y += M[13];
        v.Z += M[14];
    }

    /// Replaces the box by the axis-aligned box enclosing its eight transformed corners.
    void transformBox(aabbox3d<T>& box) const
    {
        if (IdentityFlag)
            return;
        vector3d<T> corners[8];
        box.getEdges(corners);
        vector3d<T> p;
        transformVect(p, corners[0]);
        box.reset(p);
        for (int i = 1; i < 8; ++i)
        {
            transformVect(p, corners[i]);
            box.addInternalPoint(p);
        }
    }

    /// Writes the inverse into `out` and answers true. A flagged matrix copies itself. When
    /// |determinant| ≤ 1e-6 the matrix counts as singular: false, and `out` is left untouched.
    bool getInverse(CMatrix4& out) const
    {
        if (IdentityFlag)
        {
            out = *this;
            return true;
        }
        // Laplace expansion by complementary 2×2 minors of the upper and lower row pairs.
        const T* a = M;
        const T s0 = a[0] * a[5] - a[4] * a[1];
        const T s1 = a[0] * a[6] - a[4] * a[2];
        const T s2 = a[0] * a[7] - a[4] * a[3];
        const T s3 = a[1] * a[6] - a[5] * a[2];
        const T s4 = a[1] * a[7] - a[5] * a[3];
        const T s5 = a[2] * a[7] - a[6] * a[3];
        const T c5 = a[10] * a[15] - a[14] * a[11];
        const T c4 = a[9] * a[15] - a[13] * a[11];
        const T c3 = a[9] * a[14] - a[13] * a[10];
        const T c2 = a[8] * a[15] - a[12] * a[11];
        const T c1 = a[8] * a[14] - a[12] * a[10];
        const T c0 = a[8] * a[13] - a[12] * a[9];
        const T det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
        if (std::fabs(det) <= static_cast<T>(0.000001f))
            return false;
        T b[16];
        b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) / det;
        b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) / det;
        b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) / det;
        b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) / det;
        b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) / det;
        b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) / det;
        b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) / det;
        b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) / det;
        b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) / det;
        b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) / det;
        b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) / det;
        b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) / det;
        b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) / det;
        b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) / det;
        b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) / det;
        b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) / det;
        for (int i = 0; i < 16; ++i)
            out.M[i] = b[i];
        out.IdentityFlag = IdentityFlag;
        return true;
    }

    /// Inverts in place; false (and unchanged) when singular.
    bool makeInverse()
    {
        CMatrix4 tmp(EM4CONST_NOTHING);
        if (!getInverse(tmp))
            return false;
        *this = tmp;
        return true;
    }

    /// Writes the transpose into `out`; the flag is copied.
    void getTransposed(CMatrix4& out) const
    {
        CMatrix4 tmp(EM4CONST_NOTHING);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                tmp.M[4 * c + r] = M[4 * r + c];
        tmp.IdentityFlag = IdentityFlag;
        out = tmp;
    }
    CMatrix4 getTransposed() const
    {
        CMatrix4 t(EM4CONST_NOTHING);
        getTransposed(t);
        return t;
    }

    T M[16];
    bool IdentityFlag;

private:
    void makeZero()
    {
        for (int i = 0; i < 16; ++i)
            M[i] = T(0);
        IdentityFlag = false;
    }
};

template <class T>
void* CMatrix4<T>::operator new(std::size_t size)
{
    return ::operator new(size);
}

template <class T>
void CMatrix4<T>::operator delete(void* block)
{
    ::operator delete(block);
}

template <>
void* CMatrix4<float>::operator new(std::size_t size);
template <>
void CMatrix4<float>::operator delete(void* block);

typedef CMatrix4<float> matrix4;

/// The process-wide identity matrix with its flag set; constant-initialised, so it is valid
/// even inside other static initialisers.
extern const CMatrix4<float> IdentityMatrix;

/// Left-handed orthographic projection centred on the origin, depths zNear..zFar to 0..1.
template <class T>
inline CMatrix4<T> buildProjectionMatrixOrtho(T width, T height, T zNear, T zFar)
{
    CMatrix4<T> m(CMatrix4<T>::EM4CONST_NOTHING);
    for (int i = 0; i < 16; ++i)
        m.M[i] = T(0);
    m.M[0] = T(2) / width;
    m.M[5] = T(2) / height;
    m.M[10] = T(1) / (zFar - zNear);
    m.M[14] = zNear / (zNear - zFar);
    m.M[15] = T(1);
    m.IdentityFlag = false;
    return m;
}

/// Left-handed perspective projection from the vertical field of view in radians, depths
/// zNear..zFar to 0..1. Every step, the focal factor 1 / tan(fov / 2) included, is taken in T.
template <class T>
inline CMatrix4<T> buildProjectionMatrixPerspectiveFov(T fieldOfView, T aspectRatio, T zNear, T zFar)
{
    const T h = T(1) / static_cast<T>(std::tan(fieldOfView * T(0.5)));
    CMatrix4<T> m(CMatrix4<T>::EM4CONST_NOTHING);
    for (int i = 0; i < 16; ++i)
        m.M[i] = T(0);
    m.M[0] = h / aspectRatio;
    m.M[5] = h;
    m.M[10] = zFar / (zFar - zNear);
    m.M[11] = T(1);
    m.M[14] = -(zNear * zFar) / (zFar - zNear);
    m.M[15] = T(0);
    m.IdentityFlag = false;
    return m;
}

/// Left-handed look-at view matrix: f = target − position and s = f × up, each normalised unless
/// zero, u = s × f; rows 0–2 hold (s, u, f) by column, row 3 (−s·position, −u·position,
/// −f·position, 1).
template <class T>
inline CMatrix4<T> buildCameraLookAtMatrix(const vector3d<T>& position, const vector3d<T>& target,
                                           const vector3d<T>& up)
{
    auto normalised = [](vector3d<T> v)
    {
        const T squared = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
        if (squared != T(0))
            v = v * (T(1) / static_cast<T>(std::sqrt(squared)));
        return v;
    };
    const vector3d<T> f = normalised(target - position);
    const vector3d<T> s = normalised(f.crossProduct(up));
    const vector3d<T> u = s.crossProduct(f);
    CMatrix4<T> m(CMatrix4<T>::EM4CONST_NOTHING);
    m.M[0] = s.X;
    m.M[1] = u.X;
    m.M[2] = f.X;
    m.M[3] = T(0);
    m.M[4] = s.Y;
    m.M[5] = u.Y;
    m.M[6] = f.Y;
    m.M[7] = T(0);
    m.M[8] = s.Z;
    m.M[9] = u.Z;
    m.M[10] = f.Z;
    m.M[11] = T(0);
    m.M[12] = -s.dotProduct(position);
    m.M[13] = -u.dotProduct(position);
    m.M[14] = -f.dotProduct(position);
    m.M[15] = T(1);
    m.IdentityFlag = false;
    return m;
}

} // namespace core
} // namespace vitrel
