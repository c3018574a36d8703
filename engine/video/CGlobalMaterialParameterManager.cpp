#include "engine/video/CGlobalMaterialParameterManager.h"

#include "engine/core/matrix4.h"
#include "engine/os/Printer.h"
#include "engine/video/CLight.h"
#include "engine/video/ITexture.h"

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

const SShaderParameterDef& SValueTraits::emptyValue()
{
    static const SShaderParameterDef empty;
    return empty;
}

} // namespace globalmaterialparametermanager
} // namespace detail

namespace
{

std::uint32_t valueSize(std::uint8_t valueType)
{
    return valueType < ESPVT_COUNT ? detail::SShaderParameterTypeInspection::ValueTypeSize[valueType] : 0;
}

} // namespace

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

    const std::uint64_t bytes =
        static_cast<std::uint64_t>(arraySize) * valueSize(static_cast<std::uint8_t>(valueType));
    const std::uint64_t newUsed = Used + bytes;
    // A block past 2^31 bytes is refused before anything is allocated or changed.
    constexpr std::uint64_t LargestBlock = 0x80000000ull;
    std::uint64_t capacity = Capacity;
    if (newUsed > Capacity)
    {
        capacity = Capacity ? Capacity : 1;
        while (capacity < newUsed && capacity <= LargestBlock)
            capacity *= 2;
    }
    if (newUsed > LargestBlock || capacity > LargestBlock)
    {
        os::Printer::log(name, "parameter too large", ELL_ERROR);
        return 0xFFFF;
    }
    if (newUsed > Capacity)
    {
        std::uint8_t* grown = new std::uint8_t[static_cast<std::size_t>(capacity)]();
        if (Values)
            std::memcpy(grown, Values, Used);
        delete[] Values;
        Values = grown;
        Capacity = static_cast<std::uint32_t>(capacity);
    }
    const std::uint32_t offset = Used;
    Used = static_cast<std::uint32_t>(newUsed);
    Packed = Packable && Capacity == Used;

    const core::SSharedString interned(name);
    const SShaderParameterDef def(interned, static_cast<std::uint16_t>(type),
                                  static_cast<std::uint8_t>(valueType), subId, arraySize, offset);
    // The interned text lives as long as the definition that holds it.
    return Parameters.insert(def.Name.c_str(), def, false);
}

std::uint16_t CGlobalMaterialParameterManager::getParameterID(const char* name) const
{
    return name ? Parameters.getId(name) : 0xFFFF;
}

void CGlobalMaterialParameterManager::grabInternal(std::uint16_t id)
{
    if (!Parameters.get(id).empty())
        ++Parameters.getProperties(id).UseCount;
}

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
    if (removed)
        Packable = false;
    return removed;
}

std::uint16_t CGlobalMaterialParameterManager::removeUnused()
{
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
    std::uint8_t* packed = Used ? new std::uint8_t[Used] : nullptr;
    if (packed)
        std::memcpy(packed, Values, Used);
    delete[] Values;
    Values = packed;
    Capacity = Used;
    Packed = true;
}

void CGlobalMaterialParameterManager::setAutoPacking(bool on)
{
    if (AutoPacking == on)
        return;
    AutoPacking = on;
    if (on)
        pack();
}

void CGlobalMaterialParameterManager::dropParameter(std::uint16_t id)
{
    const SShaderParameterDef& def = Parameters.get(id);
    if (def.empty() || !Values)
        return;
    const bool reference =
        def.ValueType == ESPVT_LIGHT || def.ValueType == ESPVT_FLOAT4X4 || isSamplerValueType(def.ValueType);
    if (!reference)
        return;
    for (std::uint32_t i = 0; i < def.ArraySize; ++i)
    {
        void** cell = reinterpret_cast<void**>(Values + def.Offset + i * sizeof(void*));
        if (!*cell)
            continue;
        if (def.ValueType == ESPVT_FLOAT4X4)
            delete static_cast<core::CMatrix4<float>*>(*cell);
        else if (def.ValueType == ESPVT_LIGHT)
            static_cast<CLight*>(*cell)->drop();
        else
            static_cast<ITexture*>(*cell)->drop();
        *cell = nullptr;
    }
}

void CGlobalMaterialParameterManager::clearParameters()
{
    for (auto it = Parameters.idBegin(); it != Parameters.idEnd(); ++it)
        dropParameter(it->second.ID);
}

std::uint8_t* CGlobalMaterialParameterManager::slot(std::uint16_t id, std::uint32_t index,
                                                    std::uint8_t valueType) const
{
    const SShaderParameterDef& def = Parameters.get(id);
    if (def.empty() || def.ValueType != valueType || index >= def.ArraySize || !Values)
        return nullptr;
    return Values + def.Offset + index * valueSize(valueType);
}

bool CGlobalMaterialParameterManager::setParameter(std::uint16_t id, std::uint32_t index, SColor value)
{
    std::uint8_t* cell = slot(id, index, ESPVT_COLOR);
    if (cell)
        std::memcpy(cell, &value, sizeof(value));
    return cell != nullptr;
}

bool CGlobalMaterialParameterManager::setParameter(std::uint16_t id, std::uint32_t index,
                                                   const SColorf& value)
{
    std::uint8_t* cell = slot(id, index, ESPVT_COLORF);
    if (cell)
    {
        const float rgba[4] = {value.r, value.g, value.b, value.a};
        std::memcpy(cell, rgba, sizeof(rgba));
    }
    return cell != nullptr;
}

bool CGlobalMaterialParameterManager::getParameter(std::uint16_t id, std::uint32_t index,
                                                   SColorf& value) const
{
    const std::uint8_t* cell = slot(id, index, ESPVT_COLORF);
    if (cell)
    {
        float rgba[4];
        std::memcpy(rgba, cell, sizeof(rgba));
        value = SColorf(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    return cell != nullptr;
}

bool CGlobalMaterialParameterManager::setParameter(std::uint16_t id, std::uint32_t index, float value)
{
    std::uint8_t* cell = slot(id, index, ESPVT_FLOAT);
    if (cell)
        std::memcpy(cell, &value, sizeof(value));
    return cell != nullptr;
}

bool CGlobalMaterialParameterManager::setParameter(std::uint16_t id, std::uint32_t index,
                                                   const core::vector2d<float>& value)
{
    std::uint8_t* cell = slot(id, index, ESPVT_FLOAT2);
    if (cell)
    {
        const float xy[2] = {value.X, value.Y};
        std::memcpy(cell, xy, sizeof(xy));
    }
    return cell != nullptr;
}

bool CGlobalMaterialParameterManager::setParameter(std::uint16_t id, std::uint32_t index,
                                                   const boost::intrusive_ptr<CLight>& value)
{
    std::uint8_t* cell = slot(id, index, ESPVT_LIGHT);
    if (!cell)
        return false;
    CLight* previous = nullptr;
    std::memcpy(&previous, cell, sizeof(previous));
    CLight* next = value.get();
    if (next)
        next->grab();
    std::memcpy(cell, &next, sizeof(next));
    if (previous)
        previous->drop();
    return true;
}

bool CGlobalMaterialParameterManager::getParameter(std::uint16_t id, std::uint32_t index, SColor& value) const
{
    const std::uint8_t* cell = slot(id, index, ESPVT_COLOR);
    if (cell)
        std::memcpy(&value, cell, sizeof(value));
    return cell != nullptr;
}

bool CGlobalMaterialParameterManager::getParameter(std::uint16_t id, std::uint32_t index, float& value) const
{
    const std::uint8_t* cell = slot(id, index, ESPVT_FLOAT);
    if (cell)
        std::memcpy(&value, cell, sizeof(value));
    return cell != nullptr;
}

bool CGlobalMaterialParameterManager::getParameter(std::uint16_t id, std::uint32_t index,
                                                   core::vector2d<float>& value) const
{
    const std::uint8_t* cell = slot(id, index, ESPVT_FLOAT2);
    if (!cell)
        return false;
    float xy[2];
    std::memcpy(xy, cell, sizeof(xy));
    value = core::vector2d<float>(xy[0], xy[1]);
    return true;
}

bool CGlobalMaterialParameterManager::getParameter(std::uint16_t id, std::uint32_t index,
                                                   boost::intrusive_ptr<CLight>& value) const
{
    const std::uint8_t* cell = slot(id, index, ESPVT_LIGHT);
    if (!cell)
        return false;
    CLight* light = nullptr;
    std::memcpy(&light, cell, sizeof(light));
    value = light;
    return true;
}

} // namespace video
} // namespace vitrel
