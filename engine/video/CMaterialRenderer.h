#pragma once

#include "engine/core/ISharedMemoryBlockHeader.h"
#include "engine/core/SSharedString.h"
#include "engine/video/IMaterialParameters.h"
#include "engine/video/SRenderPass.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace video
{

class CMaterialRenderer;
class IVideoDriver;

/// An effect: up to 8 named techniques, each a list of passes, the definitions of its own shader
/// parameters with a block of default values, and each pass's bindings of shader parameters to
/// renderer parameters or to global parameters (bit 15). Shared by every material made from it and
/// immutable but for its defaults and its passes' render states. One memory block: the renderer,
/// then its techniques, definitions, default values, passes, binding storage and name. Counted
/// through `boost::intrusive_ptr` (count 0 after construction). Main thread only.
class CMaterialRenderer
    : public detail::IMaterialParameters<CMaterialRenderer, ISharedMemoryBlockHeader<CMaterialRenderer>>
{
    using ParametersBase =
        detail::IMaterialParameters<CMaterialRenderer, ISharedMemoryBlockHeader<CMaterialRenderer>>;

public:
    /// One pass of the technique list a renderer is built from; a pass with a binding table takes
    /// the next (vertex plus fragment parameter count) entries of the bindings.
    struct SPassDesc
    {
        detail::renderpass::SRenderState RenderState;
        boost::intrusive_ptr<IShader> Shader;
        bool HasBindingTable = false;
    };
    struct STechniqueDesc
    {
        const char* Name;
        std::vector<SPassDesc> Passes;
    };
    struct STechnique
    {
        core::SSharedString Name;
        std::uint8_t PassCount;
        SRenderPass* Passes;
    };

    /// A renderer of `driver` with registry id `id`. At most 8 techniques and 255 passes each are
    /// taken. `parameterDefs` holds `parameterCount` definitions whose offsets lie in a default
    /// block of `valueBlockSize` bytes (zeroed); `bindings` holds every bound pass's binding table,
    /// concatenated in technique and pass order. Each global binding adds a use to that global
    /// parameter of the driver. Null (logged) when the bindings are too few for the bound passes.
    static boost::intrusive_ptr<CMaterialRenderer>
    allocate(IVideoDriver* driver, std::uint16_t id, const char* name,
             const std::vector<STechniqueDesc>& techniques, std::uint16_t parameterCount = 0,
             const SShaderParameterDef* const* parameterDefs = nullptr, std::uint32_t valueBlockSize = 0,
             std::uint32_t bindingCount = 0, const std::uint16_t* bindings = nullptr);

    /// Releases the defaults' references, gives back the global uses (while it has a driver), the
    /// shaders and the names. Run by the last release, which then frees the block.
    ~CMaterialRenderer();

    CMaterialRenderer(const CMaterialRenderer&) = delete;
    CMaterialRenderer& operator=(const CMaterialRenderer&) = delete;

    IVideoDriver* getDriver() const { return Driver; }
    /// Cuts the renderer off its driver (when the driver goes before the renderer); its global
    /// uses are then no longer given back.
    void setDriver(IVideoDriver* driver) { Driver = driver; }
    std::uint16_t getID() const { return ID; }
    const char* getName() const { return Name; }
    std::uint8_t getTechniqueCount() const { return TechniqueCount; }
    /// Null beyond the last technique.
    const STechnique* getTechnique(std::uint8_t technique) const
    {
        return technique < TechniqueCount ? &Techniques[technique] : nullptr;
    }
    STechnique* getTechnique(std::uint8_t technique)
    {
        return technique < TechniqueCount ? &Techniques[technique] : nullptr;
    }
    /// The index of the technique named `name`, compared as interned strings; 255 when none.
    std::uint8_t getTechniqueID(const char* name) const;
    /// The lowest parameter id at or after `start` of that type or name; 0xFFFF when none. A name
    /// never interned interns nothing and finds nothing.
    std::uint16_t getParameterID(E_SHADER_PARAMETER_TYPE type, std::uint16_t start = 0) const;
    std::uint16_t getParameterID(const char* name, std::uint16_t start = 0) const;
    std::uint16_t getParameterCount() const { return ParameterCount; }
    std::uint32_t getValueBlockSize() const { return ValueBlockSize; }
    /// Copies `state` into the pass and marks it changed, when it differs.
    void setRenderState(std::uint8_t technique, std::uint8_t pass,
                        const detail::renderpass::SRenderState& state);
    /// The number of distinct renderer parameters of type Light that the pass binds.
    std::uint16_t getBindedLightCount(std::uint8_t technique, std::uint8_t pass) const;

    /// "Name", group "Parameter Defaults", group "Techniques" with a group per technique and per
    /// pass ("Pass %u").
    void serializeAttributes(io::IAttributes* attributes,
                             io::SAttributeReadWriteOptions* options = nullptr) const;
    /// Reads the defaults and the existing passes' render states; creates nothing, reads no name.
    void deserializeAttributes(io::IAttributes* attributes,
                               io::SAttributeReadWriteOptions* options = nullptr);

    /// Owner hooks of the parameter access.
    const SShaderParameterDef* getParameterDef(std::uint16_t id) const
    {
        return id < ParameterCount ? &ParameterDefs[id] : nullptr;
    }
    std::uint8_t* getParameterBlock() { return Defaults; }
    const std::uint8_t* getParameterBlock() const { return Defaults; }
    void setDirty() {}
    template <class F>
    void visitParameterIDs(F visit) const
    {
        for (std::uint16_t id = 0; id < ParameterCount; ++id)
            visit(id);
    }

private:
    CMaterialRenderer() = default;

    IVideoDriver* Driver = nullptr;
    const char* Name = "";
    std::uint16_t ID = 0;
    std::uint16_t ParameterCount = 0;
    std::uint8_t TechniqueCount = 0;
    std::uint32_t ValueBlockSize = 0;
    STechnique* Techniques = nullptr;
    SRenderPass* Passes = nullptr;
    SShaderParameterDef* ParameterDefs = nullptr;
    std::uint8_t* Defaults = nullptr;
    std::uint32_t PassCount = 0;
};

} // namespace video
} // namespace vitrel
