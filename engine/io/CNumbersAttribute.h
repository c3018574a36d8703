/*
 * Defines numeric attributes: a base class that holds a run of ints and a run of floats behind
 * typed getters and setters for many shapes, and thin subclasses that fix the element count, the
 * element kind and the reported type. Callers go through the virtual interface, so one stored run
 * can be asked for as a vector, a rectangle or a matrix. Two colour classes are written out by
 * hand because they swap the single-number accessors for a packed form. The other classes come
 * from a macro, which can add a conversion of their own.
 */
#pragma once

#include "engine/io/IAttribute.h"

#include <vector>

namespace vitrel
{
namespace io
{

/// A fixed number of integer or float elements, the base of every geometric and colour attribute.
/// Missing elements read as 0; setters clear every element before writing theirs.
class CNumbersAttribute : public IAttribute
{
public:
    // The count is a constant in each subclass below, such as 2 for a position, 4 for a colour and
    // 16 for a matrix.
    CNumbersAttribute(const char* name, unsigned int count, bool isFloat, bool flag);

    int getInt() override;
    float getFloat() override;
    bool getBool() override;
    video::SColorf getColorf() override;
    video::SColor getColor() override;
    core::stringc getString() override;
    core::stringw getStringW() override;
    core::vector3d<float> getVector3d() override;
    core::vector4d<float> getVector4d() override;
    core::position2d<int> getPosition() override;
    core::rect<int> getRect() override;
    core::quaternion getQuaternion() override;
    core::CMatrix4<float> getMatrix() override;
    core::triangle3d<float> getTriangle() override;
    core::vector2d<float> getVector2d() override;
    core::vector2d<int> getVector2di() override;
    core::vector3d<int> getVector3di() override;
    core::vector4d<int> getVector4di() override;
    core::line2d<float> getLine2d() override;
    core::line3d<float> getLine3d() override;
    core::aabbox3d<float> getBBox() override;
    core::plane3d<float> getPlane() override;

    void setInt(int value) override;
    void setFloat(float value) override;
    // Goes through the virtual setInt, so a subclass that redefines setInt changes this too: on
    // the colour classes, true is stored as the packed colour 1.
    void setBool(bool value) override { setInt(value ? 1 : 0); }
    using IAttribute::setString;
    // Declaring setString here hides the base overloads of that name. The using-declaration above
    // brings them back for callers that hold this class.
    void setString(const char* text) override;
    void setColor(video::SColorf color) override;
    void setColor(video::SColor color) override;
    void setVector2d(const core::vector2d<float>& v) override;
    void setVector3d(const core::vector3d<float>& v) override;
    void setVector4d(const core::vector4d<float>& v) override;
    void setPosition(const core::position2d<int>& v) override;
    void setRect(const core::rect<int>& v) override;
    void setQuaternion(const core::quaternion& v) override;
    void setMatrix(const core::CMatrix4<float>& v) override;
    void setTriangle(const core::triangle3d<float>& v) override;
    void setVector2di(const core::vector2d<int>& v) override;
    void setVector3di(const core::vector3d<int>& v) override;
    void setVector4di(const core::vector4d<int>& v) override;
    void setLine2d(const core::line2d<float>& v) override;
    void setLine3d(const core::line3d<float>& v) override;
    void setBBox(const core::aabbox3d<float>& v) override;
    void setPlane(const core::plane3d<float>& v) override;

    // Rests on m_isFloat alone; the count plays no part. A subclass that overrides this must
    // override getTypeString as well, or the enum and the text would name different types.
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return m_isFloat ? EAVT_FLOATLIST : EAVT_INTLIST; }
    const wchar_t* getTypeString() const override { return m_isFloat ? L"floatlist" : L"intlist"; }

protected:
    /// Element i as a float (0 beyond the count).
    float floatAt(unsigned int i) const;
    /// Element i as an integer, floats truncated toward zero (0 beyond the count).
    int intAt(unsigned int i) const;
    // A setter with fewer values than m_count relies on this to leave no old ones: two floats
    // written into nine elements would otherwise keep seven from the previous value.
    void clearElements();
    // Here n is the length of the source array, which can differ from m_count because the shape
    // setters exist on every subclass: a matrix brings 16 values even to a two-element vector.
    void setFloats(const float* values, unsigned int n);
    void setInts(const int* values, unsigned int n);
    // The packed-colour helpers sit in the base because the two colour classes that call them
    // below have no closer parent in common.
    int getPackedColor();
    float packedColorAsFloat();
    void setPackedColor(int value);

    // Every object has both vectors, and m_isFloat tells which kind of element it holds. Reading
    // through floatAt and intAt spares the caller that choice.
    std::vector<int, core::SAllocator<int, 0>> m_valueI;
    std::vector<float, core::SAllocator<float, 0>> m_valueF;
    unsigned int m_count;
    bool m_isFloat;
};

/// A colour of four floats. Its integer form packs the colour bytes: alpha in bits 0-7, red 8-15,
/// green 16-23, blue 24-31.
class CColorfAttribute : public CNumbersAttribute
{
public:
    // The elements are floats even though getInt and setInt deal in a packed integer, which is a
    // second form of the same colour.
    CColorfAttribute(const char* name, bool flag) : CNumbersAttribute(name, 4, true, flag) {}

    int getInt() override { return getPackedColor(); }
    float getFloat() override { return packedColorAsFloat(); }
    void setInt(int value) override { setPackedColor(value); }
    void setFloat(float value) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_COLORF; }
    const wchar_t* getTypeString() const override { return L"colorf"; }
};

/// A colour with the packed integer form of the float colour and a wide text of eight hex digits,
/// alpha, red, green, blue.
class CColorAttribute : public CNumbersAttribute
{
public:
    CColorAttribute(const char* name, bool flag) : CNumbersAttribute(name, 4, true, flag) {}

    int getInt() override { return getPackedColor(); }
    float getFloat() override { return packedColorAsFloat(); }
    void setInt(int value) override { setPackedColor(value); }
    void setFloat(float value) override;
    // Only the wide getter is replaced; getString stays the inherited one, so do not count on both
    // giving the same text.
    core::stringw getStringW() override;
    using IAttribute::setString;
    // This override hides the other setString overloads again, so the using-declaration has to be
    // repeated in this class.
    void setString(const char* text) override;
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_COLOR; }
    const wchar_t* getTypeString() const override { return L"color"; }
};

// Extra is pasted into the public section and may be empty. It must not hold a comma outside
// parentheses, since the preprocessor would split it into a further argument, and angle brackets
// do not prevent that. The expansion ends in its own semicolon, so uses carry none.
#define VITREL_NUMBERS_ATTRIBUTE(ClassName, Count, IsFloat, Kind, TypeString, Extra)                         \
    class ClassName : public CNumbersAttribute                                                               \
    {                                                                                                        \
    public:                                                                                                  \
        ClassName(const char* name, bool flag) : CNumbersAttribute(name, Count, IsFloat, flag) {}            \
        E_ATTRIBUTE_VALUE_TYPE getType() const override { return Kind; }                                     \
        const wchar_t* getTypeString() const override { return TypeString; }                                 \
        Extra                                                                                                \
    };

// Counts follow from the shape: a triangle is 3 points of 3 floats, so 9, and a 3D line is 2 such
// points, so 6. Where Extra has a body, as here, getMatrix ignores the elements and returns a
// default-constructed matrix; where it is only a declaration, the definition must stand outside
// the class.
VITREL_NUMBERS_ATTRIBUTE(
    CVector2DAttribute, 2, true, EAVT_VECTOR2D, L"vector2d",
    core::CMatrix4<float> getMatrix() override { return core::CMatrix4<float>(); })
VITREL_NUMBERS_ATTRIBUTE(CVector3DAttribute, 3, true, EAVT_VECTOR3D, L"vector3d",
                         core::CMatrix4<float> getMatrix() override;)
VITREL_NUMBERS_ATTRIBUTE(
    CVector4DAttribute, 4, true, EAVT_VECTOR4D, L"vector4d",
    core::CMatrix4<float> getMatrix() override { return core::CMatrix4<float>(); })
VITREL_NUMBERS_ATTRIBUTE(
    CVector2DIAttribute, 2, false, EAVT_VECTOR2DI, L"vector2di",
    core::CMatrix4<float> getMatrix() override { return core::CMatrix4<float>(); })
VITREL_NUMBERS_ATTRIBUTE(
    CVector3DIAttribute, 3, false, EAVT_VECTOR3DI, L"vector3di",
    core::CMatrix4<float> getMatrix() override { return core::CMatrix4<float>(); })
VITREL_NUMBERS_ATTRIBUTE(
    CVector4DIAttribute, 4, false, EAVT_VECTOR4DI, L"vector4di",
    core::CMatrix4<float> getMatrix() override { return core::CMatrix4<float>(); })
VITREL_NUMBERS_ATTRIBUTE(CPosition2DAttribute, 2, false, EAVT_POSITION, L"position", )
VITREL_NUMBERS_ATTRIBUTE(CRectAttribute, 4, false, EAVT_RECT, L"rect", )
VITREL_NUMBERS_ATTRIBUTE(CMatrixAttribute, 16, true, EAVT_MATRIX, L"matrix",
                         core::quaternion getQuaternion() override;)
VITREL_NUMBERS_ATTRIBUTE(CQuaternionAttribute, 4, true, EAVT_QUATERNION, L"quaternion",
                         core::CMatrix4<float> getMatrix() override;)
VITREL_NUMBERS_ATTRIBUTE(CBBoxAttribute, 6, true, EAVT_BOX3D, L"box3d", )
VITREL_NUMBERS_ATTRIBUTE(CPlaneAttribute, 4, true, EAVT_PLANE, L"plane", )
VITREL_NUMBERS_ATTRIBUTE(CTriangleAttribute, 9, true, EAVT_TRIANGLE, L"triangle",
                         core::plane3d<float> getPlane() override;)
VITREL_NUMBERS_ATTRIBUTE(CLine2dAttribute, 4, true, EAVT_LINE2D, L"line2d", )
VITREL_NUMBERS_ATTRIBUTE(CLine3dAttribute, 6, true, EAVT_LINE3D, L"line3d", )

#undef VITREL_NUMBERS_ATTRIBUTE

} // namespace io
} // namespace vitrel
