#pragma once

#include "engine/core/SSharedString.h"
#include "engine/video/CMaterialRenderer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

/// One drawable use of a renderer: the renderer, the chosen technique, the dirty masks the driver
/// reads and a sort hash per technique. Counted through `boost::intrusive_ptr`; the count starts
/// at 0. Copies in scratch memory (`cloneHeap`) are destroyed with `destroyHeap`. This form holds
/// no parameter values yet.
class CMaterial
{
public:
    /// The 4 state bytes.
    struct SStateWithoutRenderState
    {
        std::uint8_t BaseTechnique = 0;
        /// Bit t: a value changed since the driver last committed technique t.
        std::uint8_t ParameterDirtyMask = 0xFF;
        /// Bit t: the hash of technique t must be recomputed.
        std::uint8_t HashDirtyMask = 0xFF;
        std::uint8_t TechniqueMapGroup = 0;
    };

    /// A material of `renderer` with base technique `technique` (all masks dirty).
    static boost::intrusive_ptr<CMaterial> allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name, std::uint8_t technique);
    /// A copy (state and hashes) in scratch memory, count 0; null when no scratch memory is left.
    CMaterial* cloneHeap(const char* name) const;
    /// Destroys a copy made by `cloneHeap` and gives its memory back.
    static void destroyHeap(CMaterial* material);

    /// Tells the renderer's driver that the material is gone.
    ~CMaterial();

    CMaterial(const CMaterial&) = delete;
    CMaterial& operator=(const CMaterial&) = delete;

    /// Back to base technique 0, all masks dirty, group 0.
    void reset() { State = SStateWithoutRenderState(); }

    const boost::intrusive_ptr<CMaterialRenderer>& getMaterialRenderer() const { return Renderer; }
    /// The technique to draw with.
    std::uint8_t getTechnique() const { return State.BaseTechnique; }
    SStateWithoutRenderState& getState() { return State; }
    const SStateWithoutRenderState& getState() const { return State; }
    /// Recomputes the parameter part of hash `technique` (bits 0-7 values, 12-23 textures) from
    /// the values its pass 0 binds; the render-state and shader keys stay.
    void updateParametersHashCode(std::uint8_t technique);
    std::uint32_t getHashCode(std::uint8_t technique) const
    {
        return technique < Renderer->getTechniqueCount() ? Hashes[technique] : 0xFFFFFFFFu;
    }
    const char* getName() const { return Name.c_str(); }
    std::int32_t getReferenceCount() const { return ReferenceCount; }

private:
    CMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer, const char* name,
              const SStateWithoutRenderState& state);
    friend void intrusive_ptr_add_ref(const CMaterial* material);
    friend void intrusive_ptr_release(const CMaterial* material);

    mutable std::int32_t ReferenceCount = 0;
    boost::intrusive_ptr<CMaterialRenderer> Renderer;
    SStateWithoutRenderState State;
    std::uint32_t* Hashes;
    core::SSharedString Name;
    std::uint32_t HashStorage[8] = {};
};

void intrusive_ptr_add_ref(const CMaterial* material);
void intrusive_ptr_release(const CMaterial* material);

/// Set or clear blending, depth testing or depth writes in pass 0 of the material's technique;
/// the pass is marked changed only when the bit flips. Every material of the renderer sees it.
void setBlendEnable(CMaterial& material, bool on);
void setDepthTestEnable(CMaterial& material, bool on);
void setDepthMask(CMaterial& material, bool on);
/// The render state has no colour mask: the driver's own is set.
void setColorMask(CMaterial& material, bool red, bool green, bool blue, bool alpha);

} // namespace video
} // namespace vitrel
