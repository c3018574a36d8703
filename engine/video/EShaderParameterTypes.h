#pragma once

#include "engine/core/SSharedString.h"

#include <cstdint>

namespace vitrel
{
namespace video
{

struct SShaderParameterDef;

/// What a shader parameter means. Stored in 16 bits; `ESPT_UNKNOWN` is no type.
enum E_SHADER_PARAMETER_TYPE
{
    // Values a material supplies.
    ESPT_CONSTANT = 0,
    ESPT_COLOR,
    ESPT_TEXTURE,
    ESPT_TEXTURE_MATRIX,
    ESPT_TEXTURE_ENV_COLOR,
    ESPT_AMBIENT_COLOR,
    ESPT_DIFFUSE_COLOR,
    ESPT_SPECULAR_COLOR,
    ESPT_EMISSION_COLOR,
    ESPT_SHININESS,
    ESPT_ALPHA_REF,
    ESPT_BONE_MATRICES,
    ESPT_BONE_TEXTURE,
    ESPT_BONE_TEXTURE_PARAMS,
    ESPT_BONE_QUATERNIONS,
    ESPT_WEIGHT_MASK,
    ESPT_COLORGEN_CONSTANT_COLOR,
    // A whole light, then the fields of one light (the sub id holds the light's number).
    ESPT_LIGHT,
    ESPT_LIGHT_POSITION,
    ESPT_LIGHT_DIRECTION,
    ESPT_LIGHT_ATTENUATION,
    ESPT_LIGHT_AMBIENT_COLOR,
    ESPT_LIGHT_DIFFUSE_COLOR,
    ESPT_LIGHT_SPECULAR_COLOR,
    ESPT_LIGHT_SPOT_EXPONENT,
    ESPT_LIGHT_SPOT_CUTOFF,
    ESPT_LIGHT_CONE_ANGLES,
    // Scene-wide values.
    ESPT_SCENE_AMBIENT_LIGHT,
    ESPT_FOG_DENSITY,
    ESPT_FOG_START_END,
    ESPT_FOG_COLOR,
    ESPT_CLIP_PLANE,
    ESPT_TEXTURE_BIAS,
    // Automatic parameters: the driver computes them at draw time.
    ESPT_POINT_SIZE,
    ESPT_MODEL_MATRIX,
    ESPT_VIEW_MATRIX,
    ESPT_PROJECTION_MATRIX,
    ESPT_MODEL_VIEW_MATRIX,
    ESPT_MODEL_VIEW_PROJECTION_MATRIX,
    ESPT_MODEL_MATRIX_INVERSE,
    ESPT_VIEW_MATRIX_INVERSE,
    ESPT_VIEW_PROJECTION_MATRIX_INVERSE,
    ESPT_MODEL_VIEW_INVERSE,
    ESPT_MODEL_VIEW_PROJECTION_INVERSE,
    ESPT_MODEL_MATRIX_INVERSE_TRANSPOSE,
    ESPT_VIEW_MATRIX_INVERSE_TRANSPOSE,
    ESPT_VIEW_PROJECTION_MATRIX_INVERSE_TRANSPOSE,
    ESPT_MODEL_VIEW_MATRIX_INVERSE_TRANSPOSE,
    ESPT_MODEL_VIEW_PROJECTION_INVERSE_TRANSPOSE,
    ESPT_MODEL_MATRIX_TRANSPOSE,
    ESPT_VIEW_MATRIX_TRANSPOSE,
    ESPT_MODEL_VIEW_MATRIX_TRANSPOSE,
    ESPT_MODEL_VIEW_PROJECTION_MATRIX_TRANSPOSE,
    ESPT_PROJECTION_MATRIX_INVERSE,
    ESPT_PROJECTION_MATRIX_TRANSPOSE,
    ESPT_PROJECTION_MATRIX_INVERSE_TRANSPOSE,
    ESPT_CAMERA_NEAR_FAR,
    ESPT_EYE_POSITION,
    ESPT_VIEWPORT,
    ESPT_VIEWPORT_DIMENSIONS,
    ESPT_VIEWPORT_DIMENSIONS_INVERSE,
    ESPT_TIME,
    ESPT_COUNT,
    ESPT_UNKNOWN = 255
};

/// The first and last automatic type, and the light-field range.
constexpr std::uint32_t ESPT_FIRST_AUTOMATIC = ESPT_POINT_SIZE;
constexpr std::uint32_t ESPT_LAST_AUTOMATIC = ESPT_TIME;
constexpr std::uint32_t ESPT_FIRST_LIGHT_FIELD = ESPT_LIGHT_POSITION;
constexpr std::uint32_t ESPT_LAST_LIGHT_FIELD = ESPT_LIGHT_CONE_ANGLES;

inline bool isAutomaticParameterType(std::uint32_t type)
{
    return type >= ESPT_FIRST_AUTOMATIC && type <= ESPT_LAST_AUTOMATIC;
}
inline bool isLightFieldParameterType(std::uint32_t type)
{
    return type >= ESPT_FIRST_LIGHT_FIELD && type <= ESPT_LAST_LIGHT_FIELD;
}

/// How a shader parameter's value is stored. Stored in 8 bits; `ESPVT_UNKNOWN` is none.
enum E_SHADER_PARAMETER_VALUE_TYPE
{
    ESPVT_UBYTE = 0,
    ESPVT_INT,
    ESPVT_INT2,
    ESPVT_INT3,
    ESPVT_INT4,
    ESPVT_FLOAT,
    ESPVT_FLOAT2,
    ESPVT_FLOAT3,
    ESPVT_FLOAT4,
    ESPVT_FLOAT2X2,
    ESPVT_FLOAT3X3,
    ESPVT_FLOAT4X4,
    ESPVT_SAMPLER2D,
    ESPVT_SAMPLER3D,
    ESPVT_SAMPLERCUBE,
    ESPVT_SAMPLERRECT,
    ESPVT_COLOR,
    ESPVT_COLORF,
    ESPVT_LIGHT,
    ESPVT_COUNT,
    ESPVT_UNKNOWN = 255
};

inline bool isSamplerValueType(std::uint32_t valueType)
{
    return valueType >= ESPVT_SAMPLER2D && valueType <= ESPVT_SAMPLERRECT;
}

/// The stages of a shader program.
enum E_SHADER_STAGE
{
    ESS_VERTEX = 0,
    ESS_FRAGMENT,
    ESS_COUNT
};

/// The display names of the 62 types in value order, then a null entry. The argument only selects
/// the table.
const char* const* getStringsInternal(E_SHADER_PARAMETER_TYPE*);
/// The 19 value-type names in value order, then a null entry.
const char* const* getStringsInternal(E_SHADER_PARAMETER_VALUE_TYPE*);

/// The type a shader variable name stands for: brackets and what they enclose, and digits, are
/// dropped, the rest lower-cased and looked up among the known synonyms and lower-cased display
/// names. `ESPT_UNKNOWN` when the name is not known. The dictionary is built on the first call.
E_SHADER_PARAMETER_TYPE guessShaderParameterType(const char* name);

/// The number that follows the first occurrence of `key` (lower case) in the lower-cased `name`,
/// modulo 256; 255 when the key is missing or no digit follows it.
std::uint8_t guessSubIdFromName(const char* name, const char* key);

/// The sub id of a parameter of `type` named `name`: the light, clip-plane, bone-quaternion set,
/// fog or texture-unit number, with the type's fallback when the name holds none.
std::uint8_t guessSubIdFromName(const char* name, E_SHADER_PARAMETER_TYPE type);

/// The light a light-field parameter belongs to: "light" followed by the first run of digits after
/// the first "light" in the lower-cased name, or "light" when no digit follows; an empty handle when
/// the name holds no "light".
core::SSharedString getLightParameterName(const char* name);

/// Reorders the first `count` definitions so that the automatic ones come first, both groups in
/// their previous order; returns the number of automatic definitions.
std::uint16_t sortParameters(SShaderParameterDef* defs, std::uint16_t count);

namespace detail
{

/// Per value type: bytes of one element in a value block (references to matrices, textures and
/// lights take a pointer), scalar component count, the value type of one component, and the set of
/// value types (bit n = type n) between which the converting accessors convert.
struct SShaderParameterTypeInspection
{
    static const std::uint8_t ValueTypeSize[ESPVT_COUNT];
    static const std::uint8_t ValueTypeArraySize[ESPVT_COUNT];
    static const std::uint32_t ValueTypeBaseType[ESPVT_COUNT];
    static const std::uint32_t Convertions[ESPVT_COUNT];
};

/// The module's initialisation step: with false it releases the interned display names.
void shaderParameterTypesInitStep(bool initialise);

} // namespace detail

} // namespace video
} // namespace vitrel
