#pragma once

#include "engine/video/IMaterialParameters.h"
#include "engine/video/SIDedCollection.h"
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

} // namespace video
namespace io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace io
namespace video
{

namespace detail
{
namespace globalmaterialparametermanager
{

/// The parameter access of the global parameters derives from nothing else.
struct SEmptyBase
{
};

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
/// textures, matrices) hold one reference each and lie pointer-aligned. Main thread only.
class CGlobalMaterialParameterManager
    : public detail::IMaterialParameters<CGlobalMaterialParameterManager,
                                         detail::globalmaterialparametermanager::SEmptyBase>
{
    using ParametersBase = detail::IMaterialParameters<CGlobalMaterialParameterManager,
                                                       detail::globalmaterialparametermanager::SEmptyBase>;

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
    void clearParameters() { dropParameters(); }

    /// With option flag 2 only the values; else group "Definitions" ("ParameterCount", one group
    /// "Param_<i>" per parameter in name order) and group "Content" with the values.
    void serializeAttributes(io::IAttributes* attributes,
                             io::SAttributeReadWriteOptions* options = nullptr) const;
    /// Registers the parameters of "Definitions" (sub id 255; refusals logged and skipped), then
    /// reads the values.
    void deserializeAttributes(io::IAttributes* attributes,
                               io::SAttributeReadWriteOptions* options = nullptr);

    std::uint32_t getValueBlockSize() const { return Used; }
    std::uint32_t getValueBlockCapacity() const { return Capacity; }
    IVideoDriver* getDriver() const { return Driver; }

    /// Owner hooks of the parameter access: the definition registered under `id` (null for none),
    /// the value block, no dirty marks, and the ids in name order.
    const SShaderParameterDef* getParameterDef(std::uint16_t id) const
    {
        const SShaderParameterDef& def = Parameters.get(id);
        return def.empty() ? nullptr : &def;
    }
    std::uint8_t* getParameterBlock() { return Values; }
    const std::uint8_t* getParameterBlock() const { return Values; }
    void setDirty() {}
    template <class F>
    void visitParameterIDs(F visit) const
    {
        for (auto it = Parameters.idBegin(); it != Parameters.idEnd(); ++it)
            visit(it->second.ID);
    }

private:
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
