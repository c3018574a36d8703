#pragma once

#include "engine/core/SSharedString.h"
#include "engine/video/EShaderParameterTypes.h"

#include <cstdint>

namespace vitrel
{
namespace video
{

/// One shader parameter: its interned name, meaning, storage type, the number found in its name,
/// element count and either the byte offset of its value in its owner's value block or, in a
/// shader's own table, the driver's location of the uniform. A default definition is the empty one
/// (no name, 255 types and sub id, all-ones size and offset), which stands for no parameter.
struct SShaderParameterDef
{
    core::SSharedString Name;
    std::uint16_t Type = ESPT_UNKNOWN;
    std::uint8_t ValueType = ESPVT_UNKNOWN;
    std::uint8_t SubID = 0xFF;
    std::uint32_t ArraySize = 0xFFFFFFFFu;
    std::uint32_t Offset = 0xFFFFFFFFu;

    SShaderParameterDef() = default;
    SShaderParameterDef(const core::SSharedString& name, std::uint16_t type, std::uint8_t valueType,
                        std::uint8_t subId, std::uint32_t arraySize, std::uint32_t offset)
        : Name(name), Type(type), ValueType(valueType), SubID(subId), ArraySize(arraySize), Offset(offset)
    {
    }

    /// True for the empty definition's defining mark: no name.
    bool empty() const { return Name.getData() == nullptr; }
};

} // namespace video
} // namespace vitrel
