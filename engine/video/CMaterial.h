#pragma once

#include "engine/core/ISharedMemoryBlockHeader.h"
#include "engine/core/SSharedString.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/IMaterialParameters.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>

namespace vitrel
{
namespace video
{

class CMaterial;

namespace detail
{
namespace material
{
/// A material's own render-state block: empty, render state belongs to the renderer's passes.
struct SRenderState
{
};
} // namespace material
} // namespace detail

/// One drawable use of a renderer: the renderer, the chosen technique, the dirty masks the driver
/// reads, its own copy of every renderer parameter value and a sort hash per technique. One memory
/// block: the material, its hashes, then its values (laid out like the renderer's defaults).
/// Counted through `boost::intrusive_ptr` (count 0 after construction); copies built in the
/// process-buffer heap keep count 0 and are destroyed with `destroyHeap`. Main thread only.
class CMaterial : public detail::IMaterialParameters<CMaterial, ISharedMemoryBlockHeader<CMaterial>>
{
    using ParametersBase = detail::IMaterialParameters<CMaterial, ISharedMemoryBlockHeader<CMaterial>>;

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
    using SRenderState = detail::material::SRenderState;

    /// The name of the loaded resource file whose database has an effect named `effect`; null or
    /// "" when none. Installed by the asset library; without it the file is "".
    using EffectFileFinder = const char* (*)(const char* effect);
    static void setEffectFileFinder(EffectFileFinder finder);
    static EffectFileFinder getEffectFileFinder();

    /// A material of `renderer` with state `state` and a copy of `values` (the renderer's defaults
    /// when null), laid out like the renderer's default block. Null when memory runs out.
    static boost::intrusive_ptr<CMaterial> allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name, const SStateWithoutRenderState& state,
                                                    const std::uint8_t* values = nullptr,
                                                    const SRenderState* renderStates = nullptr);
    /// A material with base technique `technique`, all masks dirty and the renderer's defaults.
    static boost::intrusive_ptr<CMaterial> allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name, std::uint8_t technique);
    /// The same in the process-buffer heap (count 0); destroy it with `destroyHeap`.
    static CMaterial* allocateProcessBufferHeap(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                const char* name, const SStateWithoutRenderState& state,
                                                const std::uint8_t* values = nullptr,
                                                const SRenderState* renderStates = nullptr);
    /// A copy with the same renderer, state, values and hash words; `name` null keeps the name.
    boost::intrusive_ptr<CMaterial> clone(const char* name = nullptr) const;
    /// The same copy in the process-buffer heap (count 0); null when no scratch memory is left.
    CMaterial* cloneHeap(const char* name = nullptr) const;
    /// Destroys a material built in the process-buffer heap and gives its memory back.
    static void destroyHeap(CMaterial* material);

    /// Releases the values held, tells the renderer's driver, releases the name and renderer.
    ~CMaterial();

    CMaterial(const CMaterial&) = delete;
    CMaterial& operator=(const CMaterial&) = delete;

    /// Base technique 0, all masks dirty, group 0, and the renderer's default values.
    void reset(const SRenderState* renderStates = nullptr);
    /// Replaces the values by a copy of `values` (releasing the held ones first when `dropFirst`);
    /// the state and hashes stay.
    void init(const std::uint8_t* values, const SRenderState* renderStates = nullptr, bool dropFirst = true);
    static std::uint32_t getRenderStateBlockSize() { return 0; }
    void setRenderStateInternal(const SRenderState*) {}

    const boost::intrusive_ptr<CMaterialRenderer>& getMaterialRenderer() const { return Renderer; }
    /// The technique to draw with: the base technique, or, when the driver has a current
    /// technique map with a table for this material's group, that table's choice for it.
    std::uint8_t getTechnique() const;
    SStateWithoutRenderState& getState() { return State; }
    const SStateWithoutRenderState& getState() const { return State; }
    const char* getName() const { return Name.c_str(); }

    /// Hash of technique `t` as stored (0xFFFFFFFF beyond the renderer's techniques).
    std::uint32_t getHashCode(std::uint8_t t) const
    {
        return t < Renderer->getTechniqueCount() ? Hashes[t] : 0xFFFFFFFFu;
    }
    /// Brings hash `t` up to date: all ones when the effective technique has several passes, else
    /// the values (when they are dirty) and the render-state key (when pass 0 changed).
    void updateHashCode(std::uint8_t t) const;
    /// Bits 0-7 and 12-23 of hash `t` from the values and textures its pass 0 binds.
    void updateParametersHashCode(std::uint8_t t) const;
    /// Bits 8-11 of hash `t` from pass 0's source blend factor.
    void updateRenderStateHashCode(std::uint8_t t) const;

    /// True when this material comes before `other` over `passCount` passes of techniques `t` and
    /// `otherT`: shaders by id, then textures by address, render states, then the other values.
    bool compare(std::uint8_t t, std::uint8_t passCount, const CMaterial& other, std::uint8_t otherT) const;
    /// True when the values the passes bind are equal (null matrices as the identity).
    bool areParametersEqual(std::uint8_t t, std::uint8_t passCount, const CMaterial& other,
                            std::uint8_t otherT) const;
    bool operator==(const CMaterial& other) const;
    bool operator!=(const CMaterial& other) const { return !(*this == other); }
    /// Hash, then pass count, then `compare`; the hashes are brought up to date first.
    bool operator<(const CMaterial& other) const
    {
        const std::uint32_t hash = getSortHash();
        const std::uint32_t otherHash = other.getSortHash();
        if (hash != otherHash)
            return hash < otherHash;
        return isBeforeWithEqualHashes(other);
    }
    /// The hash of the effective technique, brought up to date (all ones for no technique).
    std::uint32_t getSortHash() const
    {
        const std::uint8_t t = getTechnique();
        if (t >= TechniqueCount)
            return 0xFFFFFFFFu;
        if (State.HashDirtyMask & (1u << t))
            updateHashCode(t);
        return Hashes[t];
    }

    /// "Name", "Material Renderer", "VDAE File", "BaseTechnique" and group "Parameters".
    void serializeAttributes(io::IAttributes* attributes,
                             io::SAttributeReadWriteOptions* options = nullptr) const;
    /// Reads "BaseTechnique" (a name no technique has gives 255, no technique) and the
    /// values of group "Parameters".
    void deserializeAttributes(io::IAttributes* attributes,
                               io::SAttributeReadWriteOptions* options = nullptr);

    /// Owner hooks of the parameter access.
    const SShaderParameterDef* getParameterDef(std::uint16_t id) const
    {
        return Renderer->getParameterDef(id);
    }
    std::uint8_t* getParameterBlock()
    {
        return reinterpret_cast<std::uint8_t*>(this) + valuesOffset(*Renderer);
    }
    const std::uint8_t* getParameterBlock() const
    {
        return reinterpret_cast<const std::uint8_t*>(this) + valuesOffset(*Renderer);
    }
    void setDirty()
    {
        State.ParameterDirtyMask = 0xFF;
        State.HashDirtyMask = 0xFF;
    }
    template <class F>
    void visitParameterIDs(F visit) const
    {
        for (std::uint16_t id = 0; id < Renderer->getParameterCount(); ++id)
            visit(id);
    }

    /// Bytes of the block of a material of `renderer`.
    static std::size_t getBlockSize(const CMaterialRenderer& renderer);

private:
    /// The hashes lie right behind the material, so that sorting reads one place; the values follow
    /// them, aligned for any value they hold.
    static const std::size_t HashesOffset;
    static std::size_t valuesOffset(const CMaterialRenderer& renderer)
    {
        const std::size_t end = HashesOffset + 4u * renderer.getTechniqueCount();
        return (end + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    }

    CMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer, const char* name,
              const SStateWithoutRenderState& state, const std::uint8_t* values);
    static CMaterial* construct(void* block, const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                const char* name, const SStateWithoutRenderState& state,
                                const std::uint8_t* values);
    /// The hash of the effective technique, brought up to date, and its pass count.
    std::uint32_t currentHash(std::uint8_t& technique, std::uint8_t& passCount) const;
    /// The order of two materials whose hashes are equal: pass count, then `compare`.
    bool isBeforeWithEqualHashes(const CMaterial& other) const;

    boost::intrusive_ptr<CMaterialRenderer> Renderer;
    mutable SStateWithoutRenderState State;
    /// The renderer's technique count, kept beside the state so that sorting stays in this block.
    std::uint8_t TechniqueCount;
    std::uint32_t* Hashes;
    core::SSharedString Name;
};

inline const std::size_t CMaterial::HashesOffset = (sizeof(CMaterial) + 3) / 4 * 4;

/// Set or clear blending, depth testing or depth writes in pass 0 of the material's technique;
/// the pass is marked changed only when the bit flips. Every material of the renderer sees it.
void setBlendEnable(CMaterial& material, bool on);
void setDepthTestEnable(CMaterial& material, bool on);
void setDepthMask(CMaterial& material, bool on);
/// The render state has no colour mask: the driver's own is set.
void setColorMask(CMaterial& material, bool red, bool green, bool blue, bool alpha);

} // namespace video
} // namespace vitrel
