/*
 * Keeps global shader parameters as definitions in a registry and their values in one growing byte
 * block, tied together by each definition's offset. Adding a parameter reserves bytes behind the
 * used ones, and may move the block, so raw pointers into it do not survive an add or a pack.
 * Removal runs through the registry, whose removal hook comes back here to release the values, and
 * leaves the bytes as a hole. Saving writes definitions before values, and loading follows the
 * same order because values need registered parameters to land in.
 */
#include "engine/video/CGlobalMaterialParameterManager.h"

#include "engine/io/IAttributeExchangingObject.h"
#include "engine/io/IAttributes.h"
#include "engine/os/Printer.h"

#include <cstdio>
#include <cstring>

namespace vitrel
{
namespace video
{

namespace detail
{
namespace globalmaterialparametermanager
{

void SPropeties::onRemove(CGlobalMaterialParameterManager& owner, std::uint16_t id)
{
    owner.dropParameter(id);
}

// A function-local static gives lookups without a result something to return by reference that
// outlives the call.
const SShaderParameterDef& SValueTraits::emptyValue()
{
    static const SShaderParameterDef empty;
    return empty;
}

} // namespace globalmaterialparametermanager
} // namespace detail

namespace
{

// The range check keeps an unlisted value type from indexing past the size table; such a type
// counts as 0 bytes.
std::uint32_t valueSize(std::uint8_t valueType)
{
    return valueType < ESPVT_COUNT ? detail::SShaderParameterTypeInspection::ValueTypeSize[valueType] : 0;
}

} // namespace

// The registry receives this manager so that its removal hook can reach dropParameter. No block is
// allocated until the first parameter is added.
CGlobalMaterialParameterManager::CGlobalMaterialParameterManager(IVideoDriver* driver)
    : Parameters(this), Driver(driver)
{
}

CGlobalMaterialParameterManager::~CGlobalMaterialParameterManager()
{
    delete[] Values;
}

std::uint16_t CGlobalMaterialParameterManager::addParameter(const char* name, E_SHADER_PARAMETER_TYPE type,
                                                            E_SHADER_PARAMETER_VALUE_TYPE valueType,
                                                            std::uint32_t arraySize, std::uint8_t subId)
{
    if (!name || !*name)
    {
        os::Printer::log("addParameter", "invalid parameter name", ELL_ERROR);
        return 0xFFFF;
    }
    // The name is looked up before the other arguments are checked, so a registered name returns
    // its id even when the type or array size passed now differs from the stored one.
    const std::uint16_t existing = Parameters.getId(name);
    if (existing != Registry::InvalidId)
    {
        os::Printer::log("Global parameter exists already", name, ELL_WARNING);
        return existing;
    }
    if (static_cast<std::uint32_t>(type) == ESPT_UNKNOWN)
    {
        os::Printer::log(name, "unknown parameter type", ELL_ERROR);
        return 0xFFFF;
    }
    if (static_cast<std::uint32_t>(valueType) == ESPVT_UNKNOWN || valueType >= ESPVT_COUNT)
    {
        os::Printer::log(name, "unknown parameter value type", ELL_ERROR);
        return 0xFFFF;
    }
    if (arraySize == 0)
    {
        os::Printer::log(name, "null array size", ELL_ERROR);
        return 0xFFFF;
    }

    // Widened before multiplying, because a 32-bit product could wrap for a huge array size and
    // pass the size check below.
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(arraySize) * valueSize(static_cast<std::uint8_t>(valueType));
    // Cells holding a pointer (matrices, textures, lights) start pointer-aligned; plain values lie
    // right behind the used bytes.
    const bool reference =
        valueType == ESPVT_FLOAT4X4 || valueType == ESPVT_LIGHT || isSamplerValueType(valueType);
    // Rounds up to the next multiple of the pointer size: with 8-byte pointers, 5 used bytes give
    // (5 + 7) / 8 * 8 = 8, while 8 used bytes stay at 8.
    const std::uint64_t start = reference ? (Used + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*) : Used;
    const std::uint64_t newUsed = start + bytes;
    // A block past 2^31 bytes is refused before anything is allocated or changed.
    constexpr std::uint64_t LargestBlock = 0x80000000ull;
    std::uint64_t capacity = Capacity;
    if (newUsed > Capacity)
    {
        capacity = Capacity ? Capacity : 1;
        // Doubles until the new end fits: from a capacity of 16, a need of 40 bytes gives 32, then
        // 64. Starting at 1 for an empty block matters, since doubling 0 would never end. The
        // 64-bit type lets the value pass the limit without wrapping, which also stops the loop.
        while (capacity < newUsed && capacity <= LargestBlock)
            capacity *= 2;
    }
    if (newUsed > LargestBlock || capacity > LargestBlock)
    {
        os::Printer::log(name, "parameter too large", ELL_ERROR);
        return 0xFFFF;
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(start);
    const core::SSharedString interned(name);
    const SShaderParameterDef def(interned, static_cast<std::uint16_t>(type),
                                  static_cast<std::uint8_t>(valueType), subId, arraySize, offset);
    // The interned text lives as long as the definition that holds it. The block grows only for a
    // definition the registry took.
    const std::uint16_t id = Parameters.insert(def.Name.c_str(), def, false);
    // Neither the block nor its counters have been touched yet, so a full registry leaves them as
    // they were.
    if (id == Registry::InvalidId)
    {
        os::Printer::log(name, "no parameter id left", ELL_ERROR);
        return 0xFFFF;
    }
    if (newUsed > Capacity)
    {
        // The trailing parentheses zero the new block, which is what makes fresh parameters start
        // with zero values and null pointers.
        std::uint8_t* grown = new std::uint8_t[static_cast<std::size_t>(capacity)]();
        // A bytewise move is enough for held references: each pointer ends up in one live block
        // again, so no reference count changes.
        if (Values)
            std::memcpy(grown, Values, Used);
        delete[] Values;
        Values = grown;
        Capacity = static_cast<std::uint32_t>(capacity);
    }
    Used = static_cast<std::uint32_t>(newUsed);
    // The block counts as packed only when the doubling happened to leave no spare bytes, for
    // example 64 used of 64.
    Packed = Packable && Capacity == Used;
    return id;
}

std::uint16_t CGlobalMaterialParameterManager::getParameterID(const char* name) const
{
    return name ? Parameters.getId(name) : 0xFFFF;
}

// An id without a definition yields the empty one and is ignored.
void CGlobalMaterialParameterManager::grabInternal(std::uint16_t id)
{
    if (!Parameters.get(id).empty())
        ++Parameters.getProperties(id).UseCount;
}

// Stops at 0 instead of wrapping and never removes the parameter itself. Each call must pair with
// a grabInternal: one grab and one drop go from 1 to 2 and back to 1, the count at which a
// parameter is unused and can be removed; at 0 it no longer qualifies.
void CGlobalMaterialParameterManager::dropInternal(std::uint16_t id)
{
    if (!Parameters.get(id).empty() && Parameters.getProperties(id).UseCount > 0)
        --Parameters.getProperties(id).UseCount;
}

std::uint32_t CGlobalMaterialParameterManager::getUseCount(std::uint16_t id) const
{
    return Parameters.get(id).empty() ? 0 : Parameters.getProperties(id).UseCount;
}

bool CGlobalMaterialParameterManager::remove(std::uint16_t id)
{
    const bool removed = Parameters.remove(id, false);
    // Used does not shrink, so the freed bytes remain as a hole between offsets that must not
    // move. Clearing the flag makes pack() do nothing from then on.
    if (removed)
        Packable = false;
    return removed;
}

std::uint16_t CGlobalMaterialParameterManager::removeUnused()
{
    // The same as removeAll, which already spares parameters that are still in use.
    return removeAll();
}

std::uint16_t CGlobalMaterialParameterManager::removeAll()
{
    const std::uint16_t removed = Parameters.removeAll(false);
    if (removed)
        Packable = false;
    return removed;
}

void CGlobalMaterialParameterManager::pack()
{
    if (!Packable || Packed)
        return;
    // With nothing used the block is dropped altogether and the pointer becomes null. Offsets stay
    // valid because the bytes are copied unchanged and only the spare tail goes.
    std::uint8_t* packed = Used ? new std::uint8_t[Used] : nullptr;
    if (packed)
        std::memcpy(packed, Values, Used);
    delete[] Values;
    Values = packed;
    Capacity = Used;
    Packed = true;
}

// Switching it on packs at once; switching it off leaves the block as it is, and repeating the
// current setting does nothing.
void CGlobalMaterialParameterManager::setAutoPacking(bool on)
{
    if (AutoPacking == on)
        return;
    AutoPacking = on;
    if (on)
        pack();
}

namespace
{

/// Registers one parameter of a "Definitions" group; texts not in their list count as unknown.
void readDefinition(CGlobalMaterialParameterManager& manager, io::IAttributes& attributes)
{
    const core::stringc name = attributes.getString("Name");
    // The null pointer is never read; its type only selects the string list of the matching enum.
    const int type =
        attributes.getEnum("Type", getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr)));
    const int valueType = attributes.getEnum(
        "ValueType", getStringsInternal(static_cast<E_SHADER_PARAMETER_VALUE_TYPE*>(nullptr)));
    const int arraySize = attributes.getInt("ArraySize");
    // Negative results become values that addParameter refuses with a log entry: an array size of
    // -3 turns into 0 rather than wrapping to 4294967293. The sub id is not among the saved
    // fields, so loaded parameters get 255.
    manager.addParameter(
        name.c_str(), static_cast<E_SHADER_PARAMETER_TYPE>(type < 0 ? ESPT_UNKNOWN : type),
        static_cast<E_SHADER_PARAMETER_VALUE_TYPE>(valueType < 0 ? ESPVT_UNKNOWN : valueType),
        static_cast<std::uint32_t>(arraySize < 0 ? 0 : arraySize), 255);
}

} // namespace

void CGlobalMaterialParameterManager::serializeAttributes(io::IAttributes* attributes,
                                                          io::SAttributeReadWriteOptions* options) const
{
    if (!attributes)
        return;
    // With this flag only the values are written, so whoever loads them must already have the
    // parameters registered.
    if (options && (options->Flags & 2))
    {
        ParametersBase::serializeAttributes(attributes);
        return;
    }
    attributes->push("Definitions");
    attributes->addInt("ParameterCount", Parameters.size());
    unsigned index = 0;
    visitParameterIDs(
        [&](std::uint16_t id)
        {
            const SShaderParameterDef* def = getParameterDef(id);
            char group[24];
            // Groups are numbered by a running index, not by id, so gaps left by removed
            // parameters do not show: ids 0 and 2 become Param_0 and Param_1, matching the
            // reader's count from 0.
            std::snprintf(group, sizeof(group), "Param_%u", index++);
            attributes->push(group);
            attributes->addString("Name", def->Name.c_str());
            attributes->addEnum("Type", def->Type,
                                getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr)));
            attributes->addEnum("ValueType", def->ValueType,
                                getStringsInternal(static_cast<E_SHADER_PARAMETER_VALUE_TYPE*>(nullptr)));
            attributes->addInt("ArraySize", static_cast<int>(def->ArraySize));
            attributes->pop();
        });
    attributes->pop();
    attributes->push("Content");
    ParametersBase::serializeAttributes(attributes);
    attributes->pop();
}

void CGlobalMaterialParameterManager::deserializeAttributes(io::IAttributes* attributes,
                                                            io::SAttributeReadWriteOptions* options)
{
    if (!attributes)
        return;
    // Must mirror the flag used when saving, since the values then lie directly in the current
    // group instead of under "Content".
    if (options && (options->Flags & 2))
    {
        ParametersBase::deserializeAttributes(attributes);
        return;
    }
    attributes->push("Definitions");
    const int count = attributes->getInt("ParameterCount");
    // The second bound caps a corrupt count at 65536 entries, as many as 16-bit ids can tell
    // apart; a negative count reads none. A refused definition is logged and the loop goes on.
    for (int i = 0; i < count && i < 0x10000; ++i)
    {
        char group[24];
        std::snprintf(group, sizeof(group), "Param_%d", i);
        attributes->push(group);
        readDefinition(*this, *attributes);
        attributes->pop();
    }
    attributes->pop();
    // Read last, once the definitions above have given the values their types and offsets.
    attributes->push("Content");
    ParametersBase::deserializeAttributes(attributes);
    attributes->pop();
}

} // namespace video
} // namespace vitrel
