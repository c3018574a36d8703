#pragma once

#include <cstdint>

namespace vitrel
{
namespace video
{

/// The meaning of a vertex stream; an attribute mask has bit n set for attribute n.
enum E_VERTEX_ATTRIBUTE : std::uint8_t
{
    EVA_POSITION = 0,
    EVA_TEXCOORD0,
    EVA_TEXCOORD1,
    EVA_TEXCOORD2,
    EVA_TEXCOORD3,
    EVA_TEXCOORD4,
    EVA_TEXCOORD5,
    EVA_TEXCOORD6,
    EVA_TEXCOORD7,
    EVA_TEXCOORD8,
    EVA_TEXCOORD9,
    EVA_TEXCOORD10,
    EVA_TEXCOORD11,
    EVA_TEXCOORD12,
    EVA_TEXCOORD13,
    EVA_TEXCOORD14,
    EVA_TEXCOORD15,
    EVA_NORMAL,
    EVA_COLOR0,
    EVA_COLOR1,
    EVA_TANGENT0,
    EVA_TANGENT1,
    EVA_TANGENT2,
    EVA_TANGENT3,
    EVA_BINORMAL0,
    EVA_BINORMAL1,
    EVA_BINORMAL2,
    EVA_BINORMAL3,
    EVA_SKIN_WEIGHTS,
    EVA_SKIN_INDICES,
    EVA_COUNT,
    /// Returned when a shader input name is not known.
    EVA_UNKNOWN = 255
};

/// The bits of every valid attribute.
constexpr std::uint32_t EVA_VALID_MASK = (1u << EVA_COUNT) - 1u;

/// The value type of a vertex stream; `EVAVT_NONE` marks a stream without values.
enum E_VERTEX_ATTRIBUTE_VALUE_TYPE : std::uint8_t
{
    EVAVT_BYTE = 0,
    EVAVT_UBYTE,
    EVAVT_SHORT,
    EVAVT_USHORT,
    EVAVT_INT,
    EVAVT_UINT,
    EVAVT_FLOAT,
    EVAVT_COUNT,
    EVAVT_NONE = 255
};

/// Name tables (null-ended; entry n names value n). The argument only selects the overload.
const char* const* getStringsInternal(E_VERTEX_ATTRIBUTE*);
const char* const* getStringsInternal(E_VERTEX_ATTRIBUTE_VALUE_TYPE*);

/// The engine attribute a shader input name stands for (only the part after the first '.' counts,
/// compared in lower case against a fixed list of synonyms), or `EVA_UNKNOWN`.
E_VERTEX_ATTRIBUTE guessShaderVertexAttribute(const char* name);

namespace detail
{
struct SVertexAttributeTypeInspection
{
    struct SDefault
    {
        std::uint16_t ValueType;
        std::uint8_t ComponentCount;
    };
    /// Bytes of one value of each value type.
    static const std::uint8_t ValueTypeSize[EVAVT_COUNT];
    /// The value type and component count each attribute gets when laid out by default.
    static const SDefault Defaults[EVA_COUNT];

    /// Size of one value, 0 for an invalid type.
    static std::uint32_t valueSize(std::uint32_t valueType)
    {
        return valueType < EVAVT_COUNT ? ValueTypeSize[valueType] : 0;
    }
};
} // namespace detail

} // namespace video
} // namespace vitrel
