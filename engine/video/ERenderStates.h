/*
 * Byte-sized enumerations of render settings, with one overload per enumeration that returns its
 * name table. Values run from 0 without gaps, so the closing count equals the number of values
 * before it. Names are matched by position, so a value inserted in the middle renumbers those
 * after it and needs its name at the same place in the table.
 */
#pragma once

#include <cstdint>

namespace vitrel
{
namespace video
{

enum E_LIGHT_TYPE : std::uint8_t
{
    ELT_POINT = 0,
    ELT_SPOT,
    ELT_DIRECTIONAL,
    ELT_AMBIENT,
    ELT_COUNT
};

/// Blend factors; `EBF_SEPARATE` is the value after the last real factor.
enum E_BLEND_FACTOR : std::uint8_t
{
    EBF_ZERO = 0,
    EBF_ONE,
    EBF_SRC_COLOR,
    EBF_ONE_MINUS_SRC_COLOR,
    EBF_SRC_ALPHA,
    EBF_ONE_MINUS_SRC_ALPHA,
    EBF_DST_COLOR,
    EBF_ONE_MINUS_DST_COLOR,
    EBF_DST_ALPHA,
    EBF_ONE_MINUS_DST_ALPHA,
    EBF_CONSTANT_COLOR,
    EBF_ONE_MINUS_CONSTANT_COLOR,
    EBF_CONSTANT_ALPHA,
    EBF_ONE_MINUS_CONSTANT_ALPHA,
    EBF_SRC_ALPHA_SATURATE,
    EBF_SEPARATE,
    EBF_COUNT
};

enum E_BLEND_EQUATION : std::uint8_t
{
    EBE_ADD = 0,
    EBE_SUBTRACT,
    EBE_REVERSE_SUBTRACT,
    EBE_MIN,
    EBE_MAX,
    // Comes after the five equations proper, so it is 5 and `EBE_COUNT` is 6.
    EBE_SEPARATE,
    EBE_COUNT
};

enum E_FACE_SIDE : std::uint8_t
{
    EFS_BACK = 0,
    EFS_FRONT,
    EFS_FRONT_AND_BACK,
    EFS_COUNT
};

enum E_FACE_WINDING : std::uint8_t
{
    EFW_COUNTERCLOCKWISE = 0,
    EFW_CLOCKWISE,
    EFW_COUNT
};

enum E_COMPARE_FUNC : std::uint8_t
{
    ECF_NEVER = 0,
    ECF_LESS,
    ECF_EQUAL,
    ECF_LEQUAL,
    ECF_GREATER,
    ECF_NOTEQUAL,
    ECF_GEQUAL,
    ECF_ALWAYS,
    // Comes after the last real comparison: a loop over the real functions must stop here, at 8,
    // not at `ECF_COUNT`, which is 9.
    ECF_SEPARATE,
    ECF_COUNT
};

enum E_POLYGON_MODE : std::uint8_t
{
    EPM_FILL = 0,
    EPM_LINE,
    EPM_POINT,
    EPM_COUNT
};

enum E_STENCIL_OP : std::uint8_t
{
    ESO_KEEP = 0,
    ESO_ZERO,
    ESO_REPLACE,
    ESO_INCR,
    ESO_INCR_WRAP,
    ESO_DECR,
    ESO_DECR_WRAP,
    ESO_INVERT,
    ESO_SEPARATE,
    ESO_COUNT
};

/// Null-ended name tables; entry n names value n. The argument only selects the overload.
const char* const* getStringsInternal(E_LIGHT_TYPE*);
const char* const* getStringsInternal(E_BLEND_FACTOR*);
const char* const* getStringsInternal(E_BLEND_EQUATION*);
const char* const* getStringsInternal(E_FACE_SIDE*);
const char* const* getStringsInternal(E_FACE_WINDING*);
const char* const* getStringsInternal(E_COMPARE_FUNC*);
const char* const* getStringsInternal(E_POLYGON_MODE*);
const char* const* getStringsInternal(E_STENCIL_OP*);

} // namespace video
} // namespace vitrel
