/*
 * Holds a fixed number of values, all floats or all ints, and presents them as vectors, colours,
 * matrices and other shapes. Getters pick elements through floatAt and intAt, which convert
 * between the two kinds and give 0 beyond the list; most setters flatten their argument into an
 * array and pass it to setFloats or setInts, which clear the list first. A shape may therefore
 * have more or fewer components than the list has elements. The classes at the end replace single
 * conversions, such as hexadecimal text for colours, or a rotation read as a matrix and back.
 */
#include "engine/io/CNumbersAttribute.h"

#include "engine/io/fast_atof.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vitrel
{
namespace io
{

namespace
{

// Turns a channel from 0 to 255 into 0 to 1 by multiplication.
const float kInv255 = 1.0f / 255.0f;

// A colour channel from a float: times 255, truncated toward zero, negative values 0, and the low 8
// bits of the result kept (no clamping).
std::uint32_t channelByte(float value)
{
    const float scaled = value * 255.0f;
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // gives 0.
    if (!(scaled > 0.0f))
        return 0;
    // From 2^64 on, the conversion to a 64-bit integer is undefined. Floats that large are
    // multiples of 256, so their low 8 bits would be 0 anyway.
    if (scaled >= 18446744073709551616.0f)
        return 0;
    // 1.0 gives 255 and 0.5 gives 127 (from 127.5). 2.0 gives 510, whose low 8 bits are 254.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(scaled) & 0xFFu);
}

} // namespace

// Number lists.

CNumbersAttribute::CNumbersAttribute(const char* name, unsigned int count, bool isFloat, bool flag)
    : IAttribute(name, flag), m_count(count), m_isFloat(isFloat)
{
    // Only the list that matches m_isFloat is sized to m_count. Code that indexes a list must test
    // the flag first, since the other one is not filled here.
    if (isFloat)
        m_valueF.assign(count, 0.0f);
    else
        m_valueI.assign(count, 0);
}

// The bound check is what allows the shape getters to ask for fixed indices: a fourth component
// asked of a three-element list is 0.
float CNumbersAttribute::floatAt(unsigned int i) const
{
    if (i >= m_count)
        return 0.0f;
    return m_isFloat ? m_valueF[i] : static_cast<float>(m_valueI[i]);
}

int CNumbersAttribute::intAt(unsigned int i) const
{
    if (i >= m_count)
        return 0;
    return m_isFloat ? core::truncateToInt(m_valueF[i]) : m_valueI[i];
}

void CNumbersAttribute::clearElements()
{
    for (unsigned int i = 0; i < m_count; ++i)
    {
        if (m_isFloat)
            m_valueF[i] = 0.0f;
        else
            m_valueI[i] = 0;
    }
}

// Clearing first means that elements without a new value become 0 instead of keeping the old one.
// Three values set on a four-element list leave the last at 0; values beyond m_count are dropped.
void CNumbersAttribute::setFloats(const float* values, unsigned int n)
{
    clearElements();
    for (unsigned int i = 0; i < n && i < m_count; ++i)
    {
        if (m_isFloat)
            m_valueF[i] = values[i];
        else
            m_valueI[i] = core::truncateToInt(values[i]);
    }
}

// Same rules as setFloats: cleared first, surplus ignored, missing elements 0.
void CNumbersAttribute::setInts(const int* values, unsigned int n)
{
    clearElements();
    for (unsigned int i = 0; i < n && i < m_count; ++i)
    {
        if (m_isFloat)
            m_valueF[i] = static_cast<float>(values[i]);
        else
            m_valueI[i] = values[i];
    }
}

int CNumbersAttribute::getInt()
{
    return intAt(0);
}

float CNumbersAttribute::getFloat()
{
    return floatAt(0);
}

// True as soon as one element differs from zero, unlike getInt and getFloat, which look at the
// first element alone. An empty list is false.
bool CNumbersAttribute::getBool()
{
    for (unsigned int i = 0; i < m_count; ++i)
    {
        if (m_isFloat ? m_valueF[i] != 0.0f : m_valueI[i] != 0)
            return true;
    }
    return false;
}

video::SColorf CNumbersAttribute::getColorf()
{
    // Elements are in the order red, green, blue, alpha. Float lists hold channels as 0 to 1 and
    // are passed on unscaled; int lists hold 0 to 255. A three-element list yields alpha 0.
    if (m_isFloat)
        return video::SColorf(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
    return video::SColorf(static_cast<float>(intAt(0)) * kInv255, static_cast<float>(intAt(1)) * kInv255,
                          static_cast<float>(intAt(2)) * kInv255, static_cast<float>(intAt(3)) * kInv255);
}

video::SColor CNumbersAttribute::getColor()
{
    // Both kinds of list take the route through floats, so channelByte's truncation and wrapping
    // apply to int lists too.
    const video::SColorf c = getColorf();
    return video::SColor(channelByte(c.r), channelByte(c.g), channelByte(c.b), channelByte(c.a));
}

core::stringc CNumbersAttribute::getString()
{
    core::stringc text;
    for (unsigned int i = 0; i < m_count; ++i)
    {
        // setString skips these separators, so the text can be read back into a list.
        if (i > 0)
            text += ", ";
        text += m_isFloat ? core::float2stringc(m_valueF[i]) : core::int2stringc(m_valueI[i]);
    }
    return text;
}

core::stringw CNumbersAttribute::getStringW()
{
    return core::stringc2stringw(getString());
}

core::vector3d<float> CNumbersAttribute::getVector3d()
{
    return core::vector3d<float>(floatAt(0), floatAt(1), floatAt(2));
}

core::vector4d<float> CNumbersAttribute::getVector4d()
{
    return core::vector4d<float>(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
}

core::position2d<int> CNumbersAttribute::getPosition()
{
    return core::position2d<int>(intAt(0), intAt(1));
}

core::rect<int> CNumbersAttribute::getRect()
{
    const int x = intAt(0);
    const int y = intAt(1);
    // Missing corner values fall back to the first corner, not to 0: a list of 5, 7 gives an empty
    // rectangle at (5, 7) instead of one stretching to the origin.
    return core::rect<int>(x, y, m_count > 2 ? intAt(2) : x, m_count > 3 ? intAt(3) : y);
}

core::quaternion CNumbersAttribute::getQuaternion()
{
    return core::quaternion(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
}

core::CMatrix4<float> CNumbersAttribute::getMatrix()
{
    core::CMatrix4<float> m;
    // At most 16 elements are copied, in storage order. With a shorter list the remaining entries
    // keep what the matrix's default constructor gave them.
    for (unsigned int i = 0; i < m_count && i < 16; ++i)
        m[i] = floatAt(i);
    return m;
}

core::triangle3d<float> CNumbersAttribute::getTriangle()
{
    core::triangle3d<float> t;
    // Nine values, corner by corner; setTriangle writes them in the same order.
    t.pointA = core::vector3d<float>(floatAt(0), floatAt(1), floatAt(2));
    t.pointB = core::vector3d<float>(floatAt(3), floatAt(4), floatAt(5));
    t.pointC = core::vector3d<float>(floatAt(6), floatAt(7), floatAt(8));
    return t;
}

core::vector2d<float> CNumbersAttribute::getVector2d()
{
    return core::vector2d<float>(floatAt(0), floatAt(1));
}

core::vector2d<int> CNumbersAttribute::getVector2di()
{
    return core::vector2d<int>(intAt(0), intAt(1));
}

core::vector3d<int> CNumbersAttribute::getVector3di()
{
    return core::vector3d<int>(intAt(0), intAt(1), intAt(2));
}

core::vector4d<int> CNumbersAttribute::getVector4di()
{
    return core::vector4d<int>(intAt(0), intAt(1), intAt(2), intAt(3));
}

core::line2d<float> CNumbersAttribute::getLine2d()
{
    return core::line2d<float>(floatAt(0), floatAt(1), floatAt(2), floatAt(3));
}

core::line3d<float> CNumbersAttribute::getLine3d()
{
    return core::line3d<float>(floatAt(0), floatAt(1), floatAt(2), floatAt(3), floatAt(4), floatAt(5));
}

core::aabbox3d<float> CNumbersAttribute::getBBox()
{
    // Minimum edge first, then maximum edge, as setBBox stores them.
    return core::aabbox3d<float>(core::vector3d<float>(floatAt(0), floatAt(1), floatAt(2)),
                                 core::vector3d<float>(floatAt(3), floatAt(4), floatAt(5)));
}

core::plane3d<float> CNumbersAttribute::getPlane()
{
    // The first three elements are the normal and the fourth is the plane's D, matching setPlane.
    return core::plane3d<float>(core::vector3d<float>(floatAt(0), floatAt(1), floatAt(2)), floatAt(3));
}

// Puts the same value in all elements, whereas setInts would leave those after the first at 0.
void CNumbersAttribute::setInt(int value)
{
    for (unsigned int i = 0; i < m_count; ++i)
    {
        if (m_isFloat)
            m_valueF[i] = static_cast<float>(value);
        else
            m_valueI[i] = value;
    }
}

void CNumbersAttribute::setFloat(float value)
{
    for (unsigned int i = 0; i < m_count; ++i)
    {
        if (m_isFloat)
            m_valueF[i] = value;
        else
            m_valueI[i] = core::truncateToInt(value);
    }
}

void CNumbersAttribute::setString(const char* text)
{
    // Clears before looking at the text, so a null or empty string sets the whole list to 0, as do
    // elements the text does not reach.
    clearElements();
    if (m_count == 0 || !text || !*text)
        return;
    // The pointer moves along the text, one number per element. With three elements, "(1; +2)"
    // gives 1, 2 and 0: the bracket, semicolon, space and plus are skipped, and the text ends
    // before a third number.
    const char* p = text;
    for (unsigned int i = 0; i < m_count; ++i)
    {
        // Everything up to a digit or '-' separates numbers, '.' and '+' included.
        while (*p && !(*p >= '0' && *p <= '9') && *p != '-')
            ++p;
        if (!*p)
            return;
        float value = 0.0f;
        // Returns where the number stopped, which is where the search for the next one starts.
        p = core::fast_atof_move(p, value);
        if (m_isFloat)
            m_valueF[i] = value;
        else
            m_valueI[i] = core::truncateToInt(value);
        if (!*p)
            return;
    }
}

void CNumbersAttribute::setColor(video::SColorf color)
{
    if (m_isFloat)
    {
        const float values[4] = {color.r, color.g, color.b, color.a};
        setFloats(values, 4);
    }
    else
    {
        // Scales to the 0 to 255 form that getColorf expects of int lists. Nothing is masked or
        // clamped at this point: a channel of 2.0 is stored as 510.
        const int values[4] = {core::truncateToInt(color.r * 255.0f), core::truncateToInt(color.g * 255.0f),
                               core::truncateToInt(color.b * 255.0f), core::truncateToInt(color.a * 255.0f)};
        setInts(values, 4);
    }
}

void CNumbersAttribute::setColor(video::SColor color)
{
    if (m_isFloat)
    {
        // Scaled down because float lists hold channels as 0 to 1. The int branch below stores the
        // channels as they are.
        const float values[4] = {
            static_cast<float>(color.getRed()) * kInv255, static_cast<float>(color.getGreen()) * kInv255,
            static_cast<float>(color.getBlue()) * kInv255, static_cast<float>(color.getAlpha()) * kInv255};
        setFloats(values, 4);
    }
    else
    {
        const int values[4] = {static_cast<int>(color.getRed()), static_cast<int>(color.getGreen()),
                               static_cast<int>(color.getBlue()), static_cast<int>(color.getAlpha())};
        setInts(values, 4);
    }
}

void CNumbersAttribute::setVector2d(const core::vector2d<float>& v)
{
    const float values[2] = {v.X, v.Y};
    setFloats(values, 2);
}

void CNumbersAttribute::setVector3d(const core::vector3d<float>& v)
{
    const float values[3] = {v.X, v.Y, v.Z};
    setFloats(values, 3);
}

void CNumbersAttribute::setVector4d(const core::vector4d<float>& v)
{
    const float values[4] = {v.X, v.Y, v.Z, v.W};
    setFloats(values, 4);
}

void CNumbersAttribute::setPosition(const core::position2d<int>& v)
{
    const int values[2] = {v.X, v.Y};
    setInts(values, 2);
}

void CNumbersAttribute::setRect(const core::rect<int>& v)
{
    // The corners are stored as absolute coordinates, not as position and size, in the order
    // getRect reads.
    const int values[4] = {v.UpperLeftCorner.X, v.UpperLeftCorner.Y, v.LowerRightCorner.X,
                           v.LowerRightCorner.Y};
    setInts(values, 4);
}

void CNumbersAttribute::setQuaternion(const core::quaternion& v)
{
    const float values[4] = {v.X, v.Y, v.Z, v.W};
    setFloats(values, 4);
}

void CNumbersAttribute::setMatrix(const core::CMatrix4<float>& v)
{
    // The matrix's own storage is passed directly, so pointer() must lead to 16 consecutive
    // floats. A list with fewer elements keeps only the leading ones.
    setFloats(v.pointer(), 16);
}

void CNumbersAttribute::setTriangle(const core::triangle3d<float>& v)
{
    const float values[9] = {v.pointA.X, v.pointA.Y, v.pointA.Z, v.pointB.X, v.pointB.Y,
                             v.pointB.Z, v.pointC.X, v.pointC.Y, v.pointC.Z};
    setFloats(values, 9);
}

void CNumbersAttribute::setVector2di(const core::vector2d<int>& v)
{
    const int values[2] = {v.X, v.Y};
    setInts(values, 2);
}

void CNumbersAttribute::setVector3di(const core::vector3d<int>& v)
{
    const int values[3] = {v.X, v.Y, v.Z};
    setInts(values, 3);
}

void CNumbersAttribute::setVector4di(const core::vector4d<int>& v)
{
    const int values[4] = {v.X, v.Y, v.Z, v.W};
    setInts(values, 4);
}

void CNumbersAttribute::setLine2d(const core::line2d<float>& v)
{
    // Start point, then end point, the order getLine2d expects; setLine3d does the same with three
    // coordinates each.
    const float values[4] = {v.start.X, v.start.Y, v.end.X, v.end.Y};
    setFloats(values, 4);
}

void CNumbersAttribute::setLine3d(const core::line3d<float>& v)
{
    const float values[6] = {v.start.X, v.start.Y, v.start.Z, v.end.X, v.end.Y, v.end.Z};
    setFloats(values, 6);
}

void CNumbersAttribute::setBBox(const core::aabbox3d<float>& v)
{
    const float values[6] = {v.MinEdge.X, v.MinEdge.Y, v.MinEdge.Z, v.MaxEdge.X, v.MaxEdge.Y, v.MaxEdge.Z};
    setFloats(values, 6);
}

void CNumbersAttribute::setPlane(const core::plane3d<float>& v)
{
    const float values[4] = {v.Normal.X, v.Normal.Y, v.Normal.Z, v.D};
    setFloats(values, 4);
}

int CNumbersAttribute::getPackedColor()
{
    const video::SColor c = getColor();
    // Alpha takes the lowest byte, then red, green and blue upwards: red 1, green 2, blue 3 and
    // alpha 4 pack to 0x03020104. setPackedColor uses the same layout, so the two must change
    // together.
    const std::uint32_t packed =
        c.getAlpha() | (c.getRed() << 8) | (c.getGreen() << 16) | (c.getBlue() << 24);
    return static_cast<int>(packed);
}

float CNumbersAttribute::packedColorAsFloat()
{
    // Converted through unsigned: with a blue of 128 or more the packed int is negative, and the
    // float would be too.
    return static_cast<float>(static_cast<std::uint32_t>(getPackedColor()));
}

void CNumbersAttribute::setPackedColor(int value)
{
    // Unsigned, so that shifting down the blue byte does not bring in copies of the sign bit.
    // 0x03020104 gives red 1/255, green 2/255, blue 3/255 and alpha 4/255.
    const std::uint32_t packed = static_cast<std::uint32_t>(value);
    const float values[4] = {static_cast<float>((packed >> 8) & 0xFFu) * kInv255,
                             static_cast<float>((packed >> 16) & 0xFFu) * kInv255,
                             static_cast<float>((packed >> 24) & 0xFFu) * kInv255,
                             static_cast<float>(packed & 0xFFu) * kInv255};
    setFloats(values, 4);
}

// Colours.

void CColorfAttribute::setFloat(float value)
{
    // Hands the number to setInt as a whole, where the base class would store the float in each
    // element.
    setInt(core::truncateToInt(value));
}

void CColorAttribute::setFloat(float value)
{
    setInt(core::truncateToInt(value));
}

core::stringw CColorAttribute::getStringW()
{
    const video::SColor c = getColor();
    // Room for eight digits and the NUL. Alpha comes first here, unlike in the list: alpha 255,
    // red 16, green 0 and blue 1 give "ff100001".
    char text[16];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", c.getAlpha(), c.getRed(), c.getGreen(),
                  c.getBlue());
    return core::stringc2stringw(text);
}

void CColorAttribute::setString(const char* text)
{
    // Channels that the text does not give are 0.
    unsigned int a = 0;
    unsigned int r = 0;
    unsigned int g = 0;
    unsigned int b = 0;
    if (text)
        std::sscanf(text, "%02x%02x%02x%02x", &a, &r, &g, &b);
    setColor(video::SColor(r, g, b, a));
}

// Geometric overrides.

core::CMatrix4<float> CVector3DAttribute::getMatrix()
{
    core::CMatrix4<float> m;
    // Elements 12 to 14 are the translation, so the vector is read as an offset; the other entries
    // stay as the default constructor made them.
    m[12] = floatAt(0);
    m[13] = floatAt(1);
    m[14] = floatAt(2);
    return m;
}

core::CMatrix4<float> CQuaternionAttribute::getMatrix()
{
    // The formulas give a pure rotation only for a quaternion of length 1, and nothing is
    // normalised here. A quarter turn about Z (Z and W about 0.707) gives m[1] = -1 and m[4] = 1,
    // with m[0] and m[5] at 0. An all-zero quaternion gives the identity.
    const core::quaternion q = getQuaternion();
    const float X = q.X;
    const float Y = q.Y;
    const float Z = q.Z;
    const float W = q.W;
    core::CMatrix4<float> m;
    m[0] = 1.0f - 2.0f * Y * Y - 2.0f * Z * Z;
    m[1] = 2.0f * X * Y - 2.0f * W * Z;
    m[2] = 2.0f * X * Z + 2.0f * W * Y;
    m[3] = 0.0f;
    m[4] = 2.0f * X * Y + 2.0f * W * Z;
    m[5] = 1.0f - 2.0f * X * X - 2.0f * Z * Z;
    m[6] = 2.0f * Y * Z - 2.0f * W * X;
    m[7] = 0.0f;
    m[8] = 2.0f * X * Z - 2.0f * W * Y;
    m[9] = 2.0f * Y * Z + 2.0f * W * X;
    m[10] = 1.0f - 2.0f * X * X - 2.0f * Y * Y;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
    return m;
}

// Inverse of CQuaternionAttribute::getMatrix, and tied to its signs: M[4] - M[1] there is 4WZ, and
// so on. For a rotation the diagonal yields one component's size, and the off-diagonal pairs yield
// the other three after division by it. The four branches choose a component that is not close to
// 0, which keeps that division accurate.
core::quaternion CMatrixAttribute::getQuaternion()
{
    const core::CMatrix4<float> matrix = getMatrix();
    const float* M = matrix.pointer();
    float X;
    float Y;
    float Z;
    float W;
    // For a rotation this trace is 4W² - 1, so a positive value means that W is large enough to
    // divide by. A quarter turn about Z has T = 1: s is about 1.414, W 0.707, f 0.354, and Z = (1
    // - -1) * f = 0.707.
    const float T = M[0] + M[5] + M[10];
    if (T > 0.0f)
    {
        const float s = std::sqrt(T + 1.0f);
        W = s / 2.0f;
        const float f = 0.5f / s;
        X = (M[9] - M[6]) * f;
        Y = (M[2] - M[8]) * f;
        Z = (M[4] - M[1]) * f;
    }
    else if (M[0] > M[5] && M[0] > M[10])
    {
        // X is the largest of the three axis components here. A half turn about X has diagonal 1,
        // -1, -1, so s = 2, X = 1 and the rest is 0.
        const float s = std::sqrt(M[0] - M[5] - M[10] + 1.0f);
        X = s / 2.0f;
        const float f = 0.5f / s;
        W = (M[9] - M[6]) * f;
        Y = (M[4] + M[1]) * f;
        Z = (M[2] + M[8]) * f;
    }
    else if (M[5] > M[10])
    {
        // The same with Y as the divisor: sums of mirrored entries give the other axes, the
        // difference gives W.
        const float s = std::sqrt(M[5] - M[0] - M[10] + 1.0f);
        Y = s / 2.0f;
        const float f = 0.5f / s;
        W = (M[2] - M[8]) * f;
        X = (M[4] + M[1]) * f;
        Z = (M[9] + M[6]) * f;
    }
    else
    {
        // Z is what remains, also when diagonal entries are equal.
        const float s = std::sqrt(M[10] - M[0] - M[5] + 1.0f);
        Z = s / 2.0f;
        const float f = 0.5f / s;
        W = (M[4] - M[1]) * f;
        X = (M[2] + M[8]) * f;
        Y = (M[9] + M[6]) * f;
    }
    const float lengthSq = X * X + Y * Y + Z * Z + W * W;
    // Rounding, or a matrix that is not a pure rotation, can leave a length other than 1; the
    // division corrects that, and is skipped when the length is already exact.
    if (lengthSq != 1.0f)
    {
        const float length = std::sqrt(lengthSq);
        X /= length;
        Y /= length;
        Z /= length;
        W /= length;
    }
    return core::quaternion(X, Y, Z, W);
}

core::plane3d<float> CTriangleAttribute::getPlane()
{
    const core::triangle3d<float> t = getTriangle();
    const core::vector3d<float> u = t.pointB - t.pointA;
    const core::vector3d<float> v = t.pointC - t.pointA;
    // This is the cross product v × u, so the corner order decides which side the normal faces.
    // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,-1); swapping the last two turns it round.
    core::vector3d<float> normal(v.Y * u.Z - u.Y * v.Z, v.Z * u.X - u.Z * v.X, v.X * u.Y - u.X * v.Y);
    const float lengthSq = normal.X * normal.X + normal.Y * normal.Y + normal.Z * normal.Z;
    // Corners on one line, or coinciding, give a zero normal, which is kept as it is to avoid
    // dividing by 0.
    if (lengthSq != 0.0f)
    {
        const float length = std::sqrt(lengthSq);
        normal = core::vector3d<float>(normal.X / length, normal.Y / length, normal.Z / length);
    }
    // Chosen so that normal · point + D is 0 at pointA, and so across the triangle's plane. With
    // normal (0,0,-1) and pointA at height Z = 2, D is 2.
    const float d = -(normal.X * t.pointA.X + normal.Y * t.pointA.Y + normal.Z * t.pointA.Z);
    return core::plane3d<float>(normal, d);
}

} // namespace io
} // namespace vitrel
