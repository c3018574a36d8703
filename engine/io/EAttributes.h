#pragma once

namespace vitrel
{
namespace io
{

/// The kind of value an attribute holds, as `getAttributeType` reports it.
enum E_ATTRIBUTE_VALUE_TYPE
{
    EAVT_INT = 0,
    EAVT_FLOAT,
    EAVT_STRING,
    EAVT_BOOL,
    EAVT_ENUM,
    EAVT_COLOR,
    EAVT_COLORF,
    EAVT_VECTOR2D,
    EAVT_VECTOR3D,
    EAVT_VECTOR4D,
    EAVT_VECTOR2DI,
    EAVT_VECTOR3DI,
    EAVT_VECTOR4DI,
    EAVT_POSITION,
    EAVT_RECT,
    EAVT_MATRIX,
    EAVT_QUATERNION,
    EAVT_BOX3D,
    EAVT_PLANE,
    EAVT_TRIANGLE,
    EAVT_LINE2D,
    EAVT_LINE3D,
    EAVT_STRINGWARRAY,
    EAVT_FLOATLIST,
    EAVT_INTLIST,
    EAVT_BINARY,
    EAVT_TEXTURE,
    EAVT_LIGHT,
    EAVT_USERPOINTER,
    // The container's answer for a missing attribute.
    EAVT_UNKNOWN = 30
};

/// The wide type string of a kind ("int", "float", …, "userPointer"); "unknown" for any other value.
const wchar_t* getAttributeTypeName(E_ATTRIBUTE_VALUE_TYPE type);

} // namespace io
} // namespace vitrel
