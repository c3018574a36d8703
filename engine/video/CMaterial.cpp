/*
 * Implements materials: a parameter block laid out by a shared renderer, plus one 32-bit hash per
 * technique that makes comparing and sorting cheap. Object, hashes and parameter values share one
 * memory block, which the allocate methods size and construct fills. Changes are noted in dirty
 * masks, and currentHash recomputes a hash only when it is asked for. operator== rejects on
 * different hashes before it looks at details, while isBeforeWithEqualHashes orders materials
 * whose hashes tie. All of these work on the technique getTechnique returns, which the driver's
 * current technique map can change.
 */
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"

#include "engine/core/ProcessBuffer.h"
#include "engine/core/SProcessBufferAllocator.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/io/IAttributes.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace vitrel
{
namespace video
{

namespace
{

// Marks a binding table entry that hashing and comparing pass over. Entries without it index the
// material's own parameter definitions.
constexpr std::uint16_t GlobalBit = 0x8000;

// Shared by all materials and null until set; serializeAttributes then writes an empty file name.
CMaterial::EffectFileFinder g_effectFileFinder = nullptr;

// Folds the 16-bit shader id into 8 bits: 0x1234 gives 0x34 ^ 0x12 = 0x26. A pass without a shader
// counts as id 0.
std::uint32_t shaderKey(const SRenderPass& pass)
{
    const std::uint16_t id = pass.Shader ? pass.Shader->getID() : 0;
    return ((id & 0xFFu) ^ (id >> 8)) & 0xFFu;
}

// The table holds the entries of both shader stages, so its length is the sum of their parameter
// counts. Without a table or a shader there is nothing to walk and the count is 0.
std::uint16_t bindingCount(const SRenderPass& pass)
{
    if (!pass.BindingTable || !pass.Shader)
        return 0;
    return static_cast<std::uint16_t>(pass.Shader->getParameterCount(ESS_VERTEX) +
                                      pass.Shader->getParameterCount(ESS_FRAGMENT));
}

/// The 68 bytes a matrix element stands for in hashes and orderings: the 16 floats, the identity
/// flag and three zero bytes, built explicitly (a pooled block's padding is never read). A null
/// element stands for the identity.
struct SMatrixRecord
{
    std::uint8_t Bytes[68];

    explicit SMatrixRecord(const core::CMatrix4<float>* matrix)
    {
        const core::CMatrix4<float>& source = matrix ? *matrix : core::IdentityMatrix;
        std::memcpy(Bytes, source.pointer(), 64);
        Bytes[64] = source.getIdentityFlag() ? 1 : 0;
        Bytes[65] = Bytes[66] = Bytes[67] = 0;
    }
};

// A matrix cell holds a pointer, not the floats. It is copied out bytewise because the block is
// plain bytes, which must not be read through a pointer of another type.
const core::CMatrix4<float>* matrixAt(const std::uint8_t* cell)
{
    const core::CMatrix4<float>* matrix = nullptr;
    std::memcpy(&matrix, cell, sizeof(matrix));
    return matrix;
}

// Textures are hashed and ordered by address, so the resulting order can differ from one run to
// the next.
std::uintptr_t addressAt(const std::uint8_t* cell)
{
    const void* pointer = nullptr;
    std::memcpy(&pointer, cell, sizeof(pointer));
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// Passing the previous result back in chains several pieces into one hash. Starting from 0, the
// bytes 1 and 2 give 1, then 1 x 13 + 2 = 15; overflow wraps harmlessly in unsigned arithmetic.
std::uint32_t byteHash(std::uint32_t hash, const void* bytes, std::size_t count)
{
    const std::uint8_t* at = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i)
        hash = hash * 13u + at[i];
    return hash;
}

std::size_t elementSize(const SShaderParameterDef& def)
{
    return detail::SShaderParameterTypeInspection::ValueTypeSize[def.ValueType];
}

// The flag is a shortcut only: without it the floats decide, so an identity that was written
// element by element is still recognised. A NaN makes the matrix unequal.
bool isMatrixEqualToIdentity(const core::CMatrix4<float>& matrix)
{
    if (matrix.getIdentityFlag())
        return true;
    for (unsigned i = 0; i < 16; ++i)
        if (!(matrix[i] == core::IdentityMatrix[i]))
            return false;
    return true;
}

// A null pointer stands for the identity, so null equals both null and any matrix with identity
// values.
bool matricesEqual(const core::CMatrix4<float>* a, const core::CMatrix4<float>* b)
{
    if (!a && !b)
        return true;
    if (!a || !b)
        return isMatrixEqualToIdentity(a ? *a : *b);
    if (a->getIdentityFlag() && b->getIdentityFlag())
        return true;
    for (unsigned i = 0; i < 16; ++i)
        if (!((*a)[i] == (*b)[i]))
            return false;
    return true;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

void CMaterial::setEffectFileFinder(EffectFileFinder finder)
{
    g_effectFileFinder = finder;
}

CMaterial::EffectFileFinder CMaterial::getEffectFileFinder()
{
    return g_effectFileFinder;
}

// The values come last in the block, so their offset plus their size is the whole. Both allocation
// routes must use this size, since construct clears that many bytes.
std::size_t CMaterial::getBlockSize(const CMaterialRenderer& renderer)
{
    return valuesOffset(renderer) + renderer.getValueBlockSize();
}

// Must run inside a block of getBlockSize bytes, because `Hashes` and the parameter block point
// behind the object itself. Null `values` selects the renderer's defaults.
CMaterial::CMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer, const char* name,
                     const SStateWithoutRenderState& state, const std::uint8_t* values)
    : Renderer(renderer), State(state), TechniqueCount(renderer->getTechniqueCount()),
      Hashes(reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(this) + HashesOffset)),
      Name(name ? name : "")
{
    if (Renderer->getParameterCount())
    {
        // The block holds pointers to matrices and textures, and a raw copy does no bookkeeping
        // for them. Throughout this class grabParameters follows such a copy, and dropParameters
        // comes before held values are overwritten.
        std::memcpy(getParameterBlock(), values ? values : Renderer->getParameterBlock(),
                    Renderer->getValueBlockSize());
        grabParameters();
    }
    // The shader key of each technique's pass 0 sits in the top byte of its hash.
    for (std::uint8_t t = 0; t < Renderer->getTechniqueCount(); ++t)
    {
        const CMaterialRenderer::STechnique* technique = Renderer->getTechnique(t);
        // A key of 0x26 gives 0x26000000. The lower 24 bits are filled in by the update methods
        // below, which keep this byte.
        Hashes[t] = technique->PassCount ? shaderKey(technique->Passes[0]) << 24 : 0;
    }
}

CMaterial::~CMaterial()
{
    // The parameters go first, while the renderer that describes their layout is still held; the
    // member is released only after this body.
    dropParameters();
    if (Renderer->getDriver())
        Renderer->getDriver()->onMaterialDestroyed(this);
}

CMaterial* CMaterial::construct(void* block, const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                const char* name, const SStateWithoutRenderState& state,
                                const std::uint8_t* values)
{
    // Clearing has to precede construction, as it would otherwise wipe the finished members.
    std::memset(block, 0, getBlockSize(*renderer));
    return new (block) CMaterial(renderer, name, state, values);
}

boost::intrusive_ptr<CMaterial> CMaterial::allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name, const SStateWithoutRenderState& state,
                                                    const std::uint8_t* values, const SRenderState*)
{
    if (!renderer)
        return nullptr;
    std::uint8_t* block = new (std::nothrow) std::uint8_t[getBlockSize(*renderer)];
    if (!block)
        return nullptr;
    return boost::intrusive_ptr<CMaterial>(construct(block, renderer, name, state, values));
}

boost::intrusive_ptr<CMaterial> CMaterial::allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name, std::uint8_t technique)
{
    SStateWithoutRenderState state;
    state.BaseTechnique = technique;
    return allocate(renderer, name, state);
}

// Like allocate, but in process buffer memory and without a counted pointer. The caller owns the
// result and must end it with destroyHeap.
CMaterial* CMaterial::allocateProcessBufferHeap(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                const char* name, const SStateWithoutRenderState& state,
                                                const std::uint8_t* values, const SRenderState*)
{
    if (!renderer)
        return nullptr;
    core::SScopedEnableProcessBufferHeapExcess excess;
    void* block = core::allocProcessBuffer(static_cast<int>(getBlockSize(*renderer)));
    if (!block)
        return nullptr;
    return construct(block, renderer, name, state, values);
}

boost::intrusive_ptr<CMaterial> CMaterial::clone(const char* name) const
{
    boost::intrusive_ptr<CMaterial> copy =
        allocate(Renderer, name ? name : Name.c_str(), State, getParameterBlock());
    // The constructor has set only the shader keys, so the remaining hash bits are copied here.
    // The dirty masks came along with `State`, so a hash that was stale in the original is marked
    // stale in the copy too.
    if (copy)
        std::memcpy(copy->Hashes, Hashes, 4u * Renderer->getTechniqueCount());
    return copy;
}

// The process buffer counterpart of clone, with the same treatment of name and hashes; the copy
// must go to destroyHeap.
CMaterial* CMaterial::cloneHeap(const char* name) const
{
    CMaterial* copy =
        allocateProcessBufferHeap(Renderer, name ? name : Name.c_str(), State, getParameterBlock());
    if (copy)
        std::memcpy(copy->Hashes, Hashes, 4u * Renderer->getTechniqueCount());
    return copy;
}

void CMaterial::destroyHeap(CMaterial* material)
{
    if (!material)
        return;
    // Placement new built the object, so its destructor is called by hand, and before the memory
    // is given back.
    material->~CMaterial();
    core::releaseProcessBuffer(material);
}

// Returns to the default state and the renderer's default values; name and renderer stay. The old
// values are dropped before the copy, since afterwards their pointers would be gone.
void CMaterial::reset(const SRenderState*)
{
    State = SStateWithoutRenderState();
    if (!Renderer->getParameterCount())
        return;
    dropParameters();
    std::memcpy(getParameterBlock(), Renderer->getParameterBlock(), Renderer->getValueBlockSize());
    grabParameters();
}

void CMaterial::init(const std::uint8_t* values, const SRenderState*, bool dropFirst)
{
    if (!Renderer->getParameterCount() || !values)
        return;
    // Pass false only when the block holds nothing that has to be released, because the copy below
    // overwrites its pointers.
    if (dropFirst)
        dropParameters();
    std::memcpy(getParameterBlock(), values, Renderer->getValueBlockSize());
    grabParameters();
}

// Rebuilds the texture and value parts of the hash from the bindings of pass 0 alone. Textures and
// other values are gathered separately since they go into different bits.
void CMaterial::updateParametersHashCode(std::uint8_t t) const
{
    const CMaterialRenderer::STechnique* technique = Renderer->getTechnique(t);
    if (!technique || technique->PassCount == 0)
        return;
    const SRenderPass& pass = technique->Passes[0];
    const std::uint8_t* block = getParameterBlock();
    std::uint32_t valueHash = 0;
    std::uint32_t textureHash = 0;
    const std::uint16_t count = bindingCount(pass);
    for (std::uint16_t e = 0; e < count; ++e)
    {
        const std::uint16_t entry = pass.BindingTable[e];
        if (entry & GlobalBit)
            continue;
        const SShaderParameterDef* def = getParameterDef(entry);
        if (!def || def->ValueType >= ESPVT_COUNT)
            continue;
        // Materials that differ only in these parameters get the same hash.
        if (def->Type == ESPT_BONE_MATRICES || def->Type == ESPT_WEIGHT_MASK)
            continue;
        const std::uint8_t* first = detail::materialparameters::cell(*def, block, 0);
        if (def->Type == ESPT_TEXTURE && isSamplerValueType(def->ValueType))
        {
            for (std::uint32_t i = 0; i < def->ArraySize; ++i)
            {
                const std::uintptr_t address = addressAt(first + i * elementSize(*def));
                textureHash = byteHash(textureHash, &address, sizeof(address));
            }
        }
        else if (def->ValueType == ESPVT_FLOAT4X4)
        {
            for (std::uint32_t i = 0; i < def->ArraySize; ++i)
            {
                // Hashed by content and not by pointer, so equal matrices stored in different
                // places give equal hashes.
                const SMatrixRecord record(matrixAt(first + i * elementSize(*def)));
                valueHash = byteHash(valueHash, record.Bytes, sizeof(record.Bytes));
            }
        }
        else
        {
            valueHash = byteHash(valueHash, first, def->ArraySize * elementSize(*def));
        }
    }
    // The layout from the top is 8 bits shader key, 12 bits textures, 4 bits source blend factor,
    // 8 bits values. With 0x26000500 in place, a texture hash of 0x12345 adds 0x345000 and a value
    // hash of 0x1AB adds 0xAB, which makes 0x263455AB.
    Hashes[t] = (Hashes[t] & 0xFF000F00u) | ((textureHash & 0xFFFu) << 12) | (valueHash & 0xFFu);
}

void CMaterial::updateRenderStateHashCode(std::uint8_t t) const
{
    const CMaterialRenderer::STechnique* technique = Renderer->getTechnique(t);
    if (!technique || technique->PassCount == 0)
        return;
    // Replaces bits 8 to 11 only; a blend factor of 5 becomes 0x500. The old bits are cleared
    // first because OR alone would mix the two factors.
    Hashes[t] = (Hashes[t] & ~0xF00u) | (technique->Passes[0].RenderState.getBlendFactorSrc() << 8);
}

void CMaterial::updateHashCode(std::uint8_t t) const
{
    const CMaterialRenderer::STechnique* technique = Renderer->getTechnique(t);
    if (!technique)
        return;
    const CMaterialRenderer::STechnique* effective = Renderer->getTechnique(getTechnique());
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << t);
    // With several passes the hash takes one fixed value, as the fields describe pass 0 only. Such
    // materials all tie on the hash and are told apart by the full comparison.
    if (effective && effective->PassCount > 1)
    {
        Hashes[t] = 0xFFFFFFFFu;
    }
    else
    {
        if (State.ParameterDirtyMask & bit)
            updateParametersHashCode(t);
        if (technique->PassCount && technique->Passes[0].RenderStateChanged)
            updateRenderStateHashCode(t);
    }
    // Technique 2, for example, has bit 0x04; clearing it makes currentHash return the stored
    // value until the bit is set again.
    State.HashDirtyMask = static_cast<std::uint8_t>(State.HashDirtyMask & ~bit);
}

// Returns the hash of the technique in effect, recomputed first if it is marked stale, together
// with that technique and its pass count. A technique the renderer does not have yields 0 passes
// and 0xFFFFFFFF.
std::uint32_t CMaterial::currentHash(std::uint8_t& technique, std::uint8_t& passCount) const
{
    technique = getTechnique();
    const CMaterialRenderer::STechnique* found = Renderer->getTechnique(technique);
    if (!found)
    {
        passCount = 0;
        return 0xFFFFFFFFu;
    }
    passCount = found->PassCount;
    if (State.HashDirtyMask & (1u << technique))
        updateHashCode(technique);
    return Hashes[technique];
}

bool CMaterial::areParametersEqual(std::uint8_t t, std::uint8_t passCount, const CMaterial& other,
                                   std::uint8_t otherT) const
{
    const CMaterialRenderer::STechnique* mine = Renderer->getTechnique(t);
    const CMaterialRenderer::STechnique* theirs = other.Renderer->getTechnique(otherT);
    // With no passes to compare there is no difference, so a missing technique counts as equal
    // exactly when `passCount` is 0.
    if (!mine || !theirs || passCount > mine->PassCount || passCount > theirs->PassCount)
        return passCount == 0;
    const std::uint8_t* block = getParameterBlock();
    const std::uint8_t* otherBlock = other.getParameterBlock();
    for (std::uint8_t p = 0; p < passCount; ++p)
    {
        const SRenderPass& a = mine->Passes[p];
        const SRenderPass& b = theirs->Passes[p];
        // Only the bindings both passes have are compared; entries beyond the shorter table are
        // not looked at.
        const std::uint16_t count = std::min(bindingCount(a), bindingCount(b));
        for (std::uint16_t e = 0; e < count; ++e)
        {
            if ((a.BindingTable[e] & GlobalBit) || (b.BindingTable[e] & GlobalBit))
                continue;
            const SShaderParameterDef* da = getParameterDef(a.BindingTable[e]);
            const SShaderParameterDef* db = other.getParameterDef(b.BindingTable[e]);
            if (!da || !db)
            {
                // Two entries that both lack a definition match; if just one lacks it, the
                // materials differ.
                if (da != db)
                    return false;
                continue;
            }
            if (da->ValueType != db->ValueType || da->ArraySize != db->ArraySize ||
                da->ValueType >= ESPVT_COUNT)
                return false;
            const std::uint8_t* ca = detail::materialparameters::cell(*da, block, 0);
            const std::uint8_t* cb = detail::materialparameters::cell(*db, otherBlock, 0);
            if (da->ValueType == ESPVT_FLOAT4X4)
            {
                // Matrix cells hold pointers, so the contents are compared; a bytewise test would
                // call equal matrices in different storage different.
                for (std::uint32_t i = 0; i < da->ArraySize; ++i)
                    if (!matricesEqual(matrixAt(ca + i * elementSize(*da)),
                                       matrixAt(cb + i * elementSize(*db))))
                        return false;
            }
            else if (std::memcmp(ca, cb, da->ArraySize * elementSize(*da)) != 0)
            {
                return false;
            }
        }
    }
    return true;
}

// A "comes before" test for sorting: true when this material goes first, false when it goes second
// or ties. Within each pass the shader id decides first, then textures, then the low byte of the
// render state's first word, and last the first difference in other values. A later pass counts
// only if the earlier ones tie.
bool CMaterial::compare(std::uint8_t t, std::uint8_t passCount, const CMaterial& other,
                        std::uint8_t otherT) const
{
    if (passCount == 0)
        return false;
    const CMaterialRenderer::STechnique* mine = Renderer->getTechnique(t);
    const CMaterialRenderer::STechnique* theirs = other.Renderer->getTechnique(otherT);
    if (!mine || !theirs || passCount > mine->PassCount || passCount > theirs->PassCount)
        return false;
    const std::uint8_t* block = getParameterBlock();
    const std::uint8_t* otherBlock = other.getParameterBlock();
    for (std::uint8_t p = 0; p < passCount; ++p)
    {
        const SRenderPass& a = mine->Passes[p];
        const SRenderPass& b = theirs->Passes[p];
        const std::uint16_t ida = a.Shader ? a.Shader->getID() : 0;
        const std::uint16_t idb = b.Shader ? b.Shader->getID() : 0;
        if (ida != idb)
            return ida < idb;
        // Holds the first value difference, negative when this material goes first, until textures
        // and render state have had their say. If a float differs at entry 0 and a texture at
        // entry 3, the texture decides.
        int pending = 0;
        const std::uint16_t count = std::min(bindingCount(a), bindingCount(b));
        for (std::uint16_t e = 0; e < count; ++e)
        {
            if ((a.BindingTable[e] & GlobalBit) || (b.BindingTable[e] & GlobalBit))
                continue;
            const SShaderParameterDef* da = getParameterDef(a.BindingTable[e]);
            const SShaderParameterDef* db = other.getParameterDef(b.BindingTable[e]);
            if (!da || !db || da->ValueType >= ESPVT_COUNT || db->ValueType >= ESPVT_COUNT)
                continue;
            const std::uint8_t* ca = detail::materialparameters::cell(*da, block, 0);
            const std::uint8_t* cb = detail::materialparameters::cell(*db, otherBlock, 0);
            const std::uint32_t elements = std::min(da->ArraySize, db->ArraySize);
            if (da->Type == ESPT_TEXTURE && isSamplerValueType(da->ValueType) &&
                isSamplerValueType(db->ValueType))
            {
                // A texture difference decides at once, before any pending value difference.
                for (std::uint32_t i = 0; i < elements; ++i)
                {
                    const std::uintptr_t ta = addressAt(ca + i * elementSize(*da));
                    const std::uintptr_t tb = addressAt(cb + i * elementSize(*db));
                    if (ta != tb)
                        return ta < tb;
                }
                continue;
            }
            // Further value differences no longer matter, but the loop goes on because a later
            // texture still can decide.
            if (pending != 0)
                continue;
            if (da->ValueType != db->ValueType)
            {
                pending = da->ValueType < db->ValueType ? -1 : 1;
                continue;
            }
            if (da->ValueType == ESPVT_FLOAT4X4)
            {
                for (std::uint32_t i = 0; i < elements && pending == 0; ++i)
                {
                    const SMatrixRecord ra(matrixAt(ca + i * elementSize(*da)));
                    const SMatrixRecord rb(matrixAt(cb + i * elementSize(*db)));
                    // Byte order is not numeric order for floats; grouping needs only an order
                    // that is the same each time.
                    pending = sign(std::memcmp(ra.Bytes, rb.Bytes, sizeof(ra.Bytes)));
                }
            }
            else
            {
                pending = sign(std::memcmp(ca, cb, elements * elementSize(*da)));
            }
        }
        const std::uint32_t blendA = a.RenderState.Word0 & 0xFFu;
        const std::uint32_t blendB = b.RenderState.Word0 & 0xFFu;
        if (blendA != blendB)
            return blendA < blendB;
        if (pending != 0)
            return pending < 0;
    }
    return false;
}

bool CMaterial::operator==(const CMaterial& other) const
{
    std::uint8_t a, b, passes, otherPasses;
    const std::uint32_t hash = currentHash(a, passes);
    const std::uint32_t otherHash = other.currentHash(b, otherPasses);
    // Cheap rejection first. Equal hashes prove nothing, since many bits were folded away, so the
    // passes and parameters are still compared below.
    if (hash != otherHash || passes != otherPasses)
        return false;
    const CMaterialRenderer::STechnique* mine = Renderer->getTechnique(a);
    const CMaterialRenderer::STechnique* theirs = other.Renderer->getTechnique(b);
    // Two materials without a valid technique have 0 passes: the loop does not run, so the null
    // techniques are not touched, and the materials count as equal.
    for (std::uint8_t p = 0; p < passes; ++p)
    {
        if (mine->Passes[p].Shader != theirs->Passes[p].Shader ||
            mine->Passes[p].RenderState != theirs->Passes[p].RenderState)
            return false;
    }
    return areParametersEqual(a, passes, other, b);
}

// Breaks ties between materials whose hashes match; fewer passes go first. The hashes themselves
// are ignored, and currentHash is called for the technique and pass count.
bool CMaterial::isBeforeWithEqualHashes(const CMaterial& other) const
{
    std::uint8_t a, b, passes, otherPasses;
    currentHash(a, passes);
    other.currentHash(b, otherPasses);
    if (passes != otherPasses)
        return passes < otherPasses;
    return compare(a, passes, other, b);
}

void CMaterial::serializeAttributes(io::IAttributes* attributes, io::SAttributeReadWriteOptions*) const
{
    if (!attributes)
        return;
    attributes->addString("Name", Name.c_str());
    attributes->addString("Material Renderer", Renderer->getName());
    const char* file = g_effectFileFinder ? g_effectFileFinder(Renderer->getName()) : nullptr;
    attributes->addString("VDAE File", file ? file : "");
    // The literals are the renderer's technique names, listed in scratch memory.
    core::SScopedEnableProcessBufferHeapExcess excess;
    // Declared after `excess` so that it is destroyed before it, which keeps the setting in force
    // for the vector's whole life.
    std::vector<const char*, core::SProcessBufferAllocator<const char*>> literals;
    literals.reserve(Renderer->getTechniqueCount() + 1u);
    for (std::uint8_t t = 0; t < Renderer->getTechniqueCount(); ++t)
        literals.push_back(Renderer->getTechnique(t)->Name.c_str());
    // The null entry ends the list, hence the extra place reserved above.
    literals.push_back(nullptr);
    attributes->addEnum("BaseTechnique", State.BaseTechnique, literals.data());
    attributes->push("Parameters");
    ParametersBase::serializeAttributes(attributes);
    attributes->pop();
}

// Reads back only the base technique and the parameters. The name, renderer and effect file that
// serializeAttributes writes are left alone, so the material must already have its renderer.
void CMaterial::deserializeAttributes(io::IAttributes* attributes, io::SAttributeReadWriteOptions*)
{
    if (!attributes)
        return;
    // A name that no technique of the renderer has reads as no technique (255).
    State.BaseTechnique = Renderer->getTechniqueID(attributes->getEnum("BaseTechnique"));
    attributes->push("Parameters");
    ParametersBase::deserializeAttributes(attributes);
    attributes->pop();
}

namespace
{

// Changes the render state of pass 0 in the renderer's technique, which is shared: other materials
// using that renderer and technique see the change too.
void setPassZeroBit(CMaterial& material, unsigned bit, bool on)
{
    CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    CMaterialRenderer::STechnique* technique =
        renderer ? renderer->getTechnique(material.getTechnique()) : nullptr;
    if (!technique || technique->PassCount == 0)
        return;
    SRenderPass& pass = technique->Passes[0];
    // An unchanged bit returns early so that the changed mark, which makes updateHashCode refresh
    // the blend bits, is not set for nothing.
    if (pass.RenderState.getBits(1, bit, 1) == (on ? 1u : 0u))
        return;
    pass.RenderState.setBits(1, bit, 1, on ? 1u : 0u);
    pass.RenderStateChanged = 1;
}

} // namespace

void setBlendEnable(CMaterial& material, bool on)
{
    setPassZeroBit(material, 16, on);
}

void setDepthTestEnable(CMaterial& material, bool on)
{
    setPassZeroBit(material, 19, on);
}

void setDepthMask(CMaterial& material, bool on)
{
    setPassZeroBit(material, 20, on);
}

// Unlike the setters above, this goes straight to the driver and stores nothing in the pass. The
// material serves only to find the driver, and without one the call does nothing.
void setColorMask(CMaterial& material, bool red, bool green, bool blue, bool alpha)
{
    CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    if (renderer && renderer->getDriver())
        renderer->getDriver()->setColorMask(red, green, blue, alpha);
}

// Gives the technique in effect, which can change between calls with the driver's current map.
// Without a driver, manager or current map it is the base technique; otherwise the manager maps it
// by renderer id and the material's group. This is why hashes and dirty bits are kept per
// technique.
std::uint8_t CMaterial::getTechnique() const
{
    const IVideoDriver* driver = Renderer ? Renderer->getDriver() : nullptr;
    const CMaterialRendererManager* manager = driver ? driver->getTechniqueMapManager() : nullptr;
    if (!manager || !driver->getCurrentTechniqueMap())
        return State.BaseTechnique;
    return manager->mapTechnique(Renderer->getID(), State.TechniqueMapGroup, State.BaseTechnique);
}

} // namespace video
} // namespace vitrel
