/*
 * Holds the fallbacks an attribute class inherits when it does not override them, and the table
 * that names each value kind. Text falls back from one width to the other, so a class can
 * implement one form and serve both.
 */
#include "engine/io/IAttribute.h"

#include "engine/video/CLight.h"
#include "engine/video/ITexture.h"

namespace vitrel
{
namespace io
{

IAttribute::~IAttribute() = default;

core::stringc IAttribute::getString()
{
    return core::stringw2stringc(getStringW());
}

void IAttribute::setString(const wchar_t* text)
{
    const core::stringc narrow = core::stringw2stringc(text);
    setString(narrow.c_str());
}

// Defined here, where the texture type is complete, as the smart pointer needs it to release its
// object.
boost::intrusive_ptr<video::ITexture> IAttribute::getTexture()
{
    return nullptr;
}

boost::intrusive_ptr<video::CLight> IAttribute::getLight()
{
    return nullptr;
}

const wchar_t* getAttributeTypeName(E_ATTRIBUTE_VALUE_TYPE type)
{
    // Indexed by enum value, so the order must match the enum; 29 and `EAVT_UNKNOWN` (30) fall
    // past the end.
    static const wchar_t* const kNames[] = {
        L"int",       L"float",    L"string",   L"bool",     L"enum",         L"color",
        L"colorf",    L"vector2d", L"vector3d", L"vector4d", L"vector2di",    L"vector3di",
        L"vector4di", L"position", L"rect",     L"matrix",   L"quaternion",   L"box3d",
        L"plane",     L"triangle", L"line2d",   L"line3d",   L"stringwarray", L"floatlist",
        L"intlist",   L"binary",   L"texture",  L"light",    L"userPointer"};
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return L"unknown";
    return kNames[index];
}

} // namespace io
} // namespace vitrel
