#pragma once

#include "engine/core/SSharedString.h"
#include "engine/video/SRenderPass.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace video
{

class IVideoDriver;

/// An effect: up to 8 named techniques, each a list of passes, shared by every material made from
/// it. Counted through `boost::intrusive_ptr`; the count starts at 0. This form holds techniques
/// and passes; parameters and their bindings join it later.
class CMaterialRenderer
{
public:
    struct SPassDesc
    {
        detail::renderpass::SRenderState RenderState;
        boost::intrusive_ptr<IShader> Shader;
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

    /// A renderer of `driver` with registry id `id`; at most 8 techniques are taken.
    static boost::intrusive_ptr<CMaterialRenderer> allocate(IVideoDriver* driver, std::uint16_t id,
                                                            const char* name,
                                                            const std::vector<STechniqueDesc>& techniques);
    ~CMaterialRenderer();

    CMaterialRenderer(const CMaterialRenderer&) = delete;
    CMaterialRenderer& operator=(const CMaterialRenderer&) = delete;

    IVideoDriver* getDriver() const { return Driver; }
    /// Cuts the renderer off its driver (when the driver goes before the renderer).
    void setDriver(IVideoDriver* driver) { Driver = driver; }
    std::uint16_t getID() const { return ID; }
    const char* getName() const { return Name.c_str(); }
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
    /// The index of the technique named `name`; 255 when none.
    std::uint8_t getTechniqueID(const char* name) const;
    /// Copies `state` into the pass and marks it changed, when it differs.
    void setRenderState(std::uint8_t technique, std::uint8_t pass,
                        const detail::renderpass::SRenderState& state);
    std::int32_t getReferenceCount() const { return ReferenceCount; }

private:
    CMaterialRenderer(IVideoDriver* driver, std::uint16_t id, const char* name,
                      const std::vector<STechniqueDesc>& techniques);
    friend void intrusive_ptr_add_ref(const CMaterialRenderer* renderer);
    friend void intrusive_ptr_release(const CMaterialRenderer* renderer);

    mutable std::int32_t ReferenceCount = 0;
    IVideoDriver* Driver;
    core::SSharedString Name;
    std::uint16_t ID;
    std::uint8_t TechniqueCount = 0;
    STechnique Techniques[8];
    std::vector<SRenderPass> Passes;
};

void intrusive_ptr_add_ref(const CMaterialRenderer* renderer);
void intrusive_ptr_release(const CMaterialRenderer* renderer);

} // namespace video
} // namespace vitrel
