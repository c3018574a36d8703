#pragma once

#include "engine/video/SIDedCollection.h"
#include "engine/core/vector2d.h"
#include "engine/video/SColor.h"
#include "engine/video/SShaderParameterDef.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

class CGlobalMaterialParameterManager;
class CLight;
class IVideoDriver;

namespace detail
{
namespace globalmaterialparametermanager
{

/// What the registry keeps beside each parameter: its use count, 1 for the registry's own.
struct SPropeties
{
    std::uint32_t UseCount = 1;
    /// Releases the removed parameter's values.
    void onRemove(CGlobalMaterialParameterManager& owner, std::uint16_t id);
};

/// A slot is empty without a name; a parameter is unused when only the registry uses it.
struct SValueTraits
{
    static bool isEmpty(const SShaderParameterDef& value) { return value.empty(); }
    static bool isUnused(const SShaderParameterDef&, const SPropeties& properties)
    {
        return properties.UseCount == 1;
    }
    static const SShaderParameterDef& emptyValue();
};

} // namespace globalmaterialparametermanager
} // namespace detail

/// The shader parameters whose values are the same for every material (the driver's dynamic lights,
/// ambient light and fog, and globals that effects declare), by 16-bit id and name, with their
/// values in one block at the definitions' offsets. Values that reference something (lights,
/// textures, matrices) hold one reference each. Main thread only.
class CGlobalMaterialParameterManager
{
public:
    using Registry = core::detail::SIDedCollection<
        SShaderParameterDef, std::uint16_t, detail::globalmaterialparametermanager::SPropeties,
        detail::globalmaterialparametermanager::SValueTraits, CGlobalMaterialParameterManager>;

    explicit CGlobalMaterialParameterManager(IVideoDriver* driver);
    /// Frees the block and the registry; the values it still holds must be cleared first.
    ~CGlobalMaterialParameterManager();

    CGlobalMaterialParameterManager(const CGlobalMaterialParameterManager&) = delete;
    CGlobalMaterialParameterManager& operator=(const CGlobalMaterialParameterManager&) = delete;

    /// Registers a parameter with zero values behind the used bytes (the block doubles as needed);
    /// 0xFFFF after a logged refusal, the existing id (with a warning) for a registered name.
    std::uint16_t addParameter(const char* name, E_SHADER_PARAMETER_TYPE type,
                               E_SHADER_PARAMETER_VALUE_TYPE valueType, std::uint32_t arraySize,
                               std::uint8_t subId);
    /// The id of `name`; 0xFFFF when none.
    std::uint16_t getParameterID(const char* name) const;
    /// The definition of `id`; the empty definition for an id without one.
    const SShaderParameterDef& getParameterDef(std::uint16_t id) const { return Parameters.get(id); }
    std::uint16_t getParameterCount() const { return Parameters.size(); }

    /// Use counts of a registered id.
    void grabInternal(std::uint16_t id);
    void dropInternal(std::uint16_t id);
    std::uint32_t getUseCount(std::uint16_t id) const;

    /// Remove only unused parameters; their values are released, others' never move.
    bool remove(std::uint16_t id);
    std::uint16_t removeUnused();
    std::uint16_t removeAll();

    /// Shrinks the block to its used size while no parameter was ever removed.
    void pack();
    void setAutoPacking(bool on);

    /// Releases every value held (lights, textures lose a reference; matrices go back to the pool)
    /// and empties those slots.
    void clearParameters();
    /// Releases the values of one parameter.
    void dropParameter(std::uint16_t id);

    /// Typed values of element `index`: false when the id is unknown, the value type differs or
    /// the index is beyond the array.
    bool setParameter(std::uint16_t id, std::uint32_t index, SColor value);
    bool setParameter(std::uint16_t id, std::uint32_t index, const SColorf& value);
    bool setParameter(std::uint16_t id, std::uint32_t index, float value);
    bool setParameter(std::uint16_t id, std::uint32_t index, const core::vector2d<float>& value);
    bool setParameter(std::uint16_t id, std::uint32_t index, const boost::intrusive_ptr<CLight>& value);
    bool getParameter(std::uint16_t id, std::uint32_t index, SColor& value) const;
    bool getParameter(std::uint16_t id, std::uint32_t index, SColorf& value) const;
    bool getParameter(std::uint16_t id, std::uint32_t index, float& value) const;
    bool getParameter(std::uint16_t id, std::uint32_t index, core::vector2d<float>& value) const;
    bool getParameter(std::uint16_t id, std::uint32_t index, boost::intrusive_ptr<CLight>& value) const;

    std::uint32_t getValueBlockSize() const { return Used; }
    std::uint32_t getValueBlockCapacity() const { return Capacity; }
    IVideoDriver* getDriver() const { return Driver; }

private:
    /// The bytes of element `index` of `id` when it has value type `valueType`; null otherwise.
    std::uint8_t* slot(std::uint16_t id, std::uint32_t index, std::uint8_t valueType) const;

    Registry Parameters;
    IVideoDriver* Driver;
    std::uint8_t* Values = nullptr;
    std::uint32_t Used = 0;
    std::uint32_t Capacity = 0;
    bool Packable = true;
    bool Packed = true;
    bool AutoPacking = true;
};

} // namespace video
} // namespace vitrel
