/*
 * Builds, in a single memory block, the shared description that materials draw from: techniques,
 * their passes, parameter definitions, default values and shader bindings. `allocate` first counts
 * what the techniques need, then lays out the block and fills it; the destructor undoes the same
 * steps by hand, since the parts are placement-constructed. While filling, each pass's binding
 * table is also turned into a list sorted by kind of parameter, and the global parameters it binds
 * are counted in the driver's manager. The lookups, render-state setter, light count and attribute
 * functions then work on those arrays, whose sizes stay fixed for the renderer's lifetime.
 */
#include "engine/video/CMaterialRenderer.h"

#include "engine/core/SProcessBufferAllocator.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/io/IAttributes.h"
#include "engine/os/Printer.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>

namespace vitrel
{
namespace video
{

namespace
{

// Set in a table entry, this bit marks a global parameter whose id is the remaining 15 bits. In
// the stage word of a binding pair the same bit means the fragment stage instead.
constexpr std::uint16_t GlobalBit = 0x8000;
/// A binding entry that binds nothing.
constexpr std::uint16_t UnboundEntry = 0xFFFF;

// Rounds up by division, so the alignment must not be zero but need not be a power of two. With
// value 13 and alignment 8: 20 / 8 = 2, times 8 gives 16.
std::size_t alignUp(std::size_t value, std::size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Techniques past the eighth are dropped, because a material keeps its dirty flags in one byte
// with one bit per technique.
std::uint8_t takenTechniques(const std::vector<CMaterialRenderer::STechniqueDesc>& techniques)
{
    return static_cast<std::uint8_t>(std::min<std::size_t>(techniques.size(), 8));
}

// The cap lets the count fit its byte, and lets loops with an 8-bit pass index end.
std::uint8_t takenPasses(const CMaterialRenderer::STechniqueDesc& technique)
{
    return static_cast<std::uint8_t>(std::min<std::size_t>(technique.Passes.size(), 255));
}

/// Binding entries a pass takes: one per parameter of its shader over both stages.
std::uint32_t bindingEntries(const CMaterialRenderer::SPassDesc& pass)
{
    // Such a pass takes no entries from the caller's `bindings`, so the entries of the next pass
    // follow directly. Counting and filling both rely on this function and must agree.
    if (!pass.HasBindingTable || !pass.Shader)
        return 0;
    return static_cast<std::uint32_t>(pass.Shader->getParameterCount(ESS_VERTEX)) +
           pass.Shader->getParameterCount(ESS_FRAGMENT);
}

// Null without a driver; the callers then leave out the counting of global uses, both when taking
// and when dropping them.
CGlobalMaterialParameterManager* globalsOf(IVideoDriver* driver)
{
    return driver ? driver->getGlobalMaterialParameterManager() : nullptr;
}

// These types form the middle group of a pass's binding list, counted by `PerDrawBindingCount`.
bool isPerDrawType(std::uint16_t type)
{
    return type == ESPT_TEXTURE || type == ESPT_LIGHT || type == ESPT_TEXTURE_BIAS;
}

/// Where each part lies behind the renderer in its block.
struct SLayout
{
    // Byte offsets from the start of the block, except `Size`, which is the length of the whole
    // block including the name's terminator.
    std::size_t Techniques, Definitions, Defaults, Passes, Bindings, Name, Size;
};

SLayout layoutOf(std::uint8_t techniqueCount, std::uint16_t parameterCount, std::uint32_t valueBlockSize,
                 std::uint32_t passCount, std::uint32_t entryCount, std::size_t nameLength)
{
    SLayout layout;
    std::size_t at = alignUp(sizeof(CMaterialRenderer), alignof(std::max_align_t));
    layout.Techniques = at;
    at = alignUp(at + techniqueCount * sizeof(CMaterialRenderer::STechnique), alignof(SShaderParameterDef));
    layout.Definitions = at;
    // The defaults start pointer-aligned, so that the reference cells inside them can be.
    at = alignUp(at + parameterCount * sizeof(SShaderParameterDef), alignof(std::max_align_t));
    layout.Defaults = at;
    at = alignUp(at + valueBlockSize, alignof(SRenderPass));
    layout.Passes = at;
    at += passCount * sizeof(SRenderPass);
    layout.Bindings = at;
    // Six bytes per entry: two for the table as given and four for its pair in the sorted list.
    // Three entries take 18 bytes, rounded up to 20.
    at += alignUp(6u * static_cast<std::size_t>(entryCount), 4);
    layout.Name = at;
    layout.Size = at + nameLength + 1;
    return layout;
}

} // namespace

// Returns null when definitions or bindings are missing or memory runs out. Both are settled
// before anything is constructed or any global use is taken, so those exits have nothing to undo.
boost::intrusive_ptr<CMaterialRenderer>
CMaterialRenderer::allocate(IVideoDriver* driver, std::uint16_t id, const char* name,
                            const std::vector<STechniqueDesc>& techniques, std::uint16_t parameterCount,
                            const SShaderParameterDef* const* parameterDefs, std::uint32_t valueBlockSize,
                            std::uint32_t bindingCount, const std::uint16_t* bindings)
{
    const std::uint8_t techniqueCount = takenTechniques(techniques);
    std::uint32_t passCount = 0;
    std::uint32_t entryCount = 0;
    for (std::uint8_t t = 0; t < techniqueCount; ++t)
    {
        passCount += takenPasses(techniques[t]);
        for (std::uint8_t p = 0; p < takenPasses(techniques[t]); ++p)
            entryCount += bindingEntries(techniques[t].Passes[p]);
    }
    // More bindings than needed are accepted and the surplus is ignored; fewer would make the copy
    // below read past the caller's array.
    if (entryCount > bindingCount || (entryCount && !bindings) || (parameterCount && !parameterDefs))
    {
        os::Printer::log(name ? name : "", "material renderer: bindings or definitions missing", ELL_ERROR);
        return nullptr;
    }
    if (!name)
        name = "";
    const std::size_t nameLength = std::strlen(name);
    const SLayout layout =
        layoutOf(techniqueCount, parameterCount, valueBlockSize, passCount, entryCount, nameLength);
    std::uint8_t* block = new (std::nothrow) std::uint8_t[layout.Size];
    if (!block)
        return nullptr;

    CMaterialRenderer* renderer = new (block) CMaterialRenderer();
    renderer->Driver = driver;
    renderer->ID = id;
    renderer->ParameterCount = parameterCount;
    renderer->TechniqueCount = techniqueCount;
    renderer->ValueBlockSize = valueBlockSize;
    renderer->PassCount = passCount;
    // These pointers lead to raw memory until the loops below construct the elements.
    renderer->Techniques = reinterpret_cast<STechnique*>(block + layout.Techniques);
    renderer->ParameterDefs = reinterpret_cast<SShaderParameterDef*>(block + layout.Definitions);
    renderer->Defaults = block + layout.Defaults;
    renderer->Passes = reinterpret_cast<SRenderPass*>(block + layout.Passes);

    CGlobalMaterialParameterManager* globals = globalsOf(driver);
    std::uint16_t* storage = reinterpret_cast<std::uint16_t*>(block + layout.Bindings);
    const std::uint16_t* nextBinding = bindings;
    // Runs on across techniques without restarting, so each technique owns a contiguous slice and
    // the destructor can walk all passes as one flat array.
    SRenderPass* pass = renderer->Passes;
    for (std::uint8_t t = 0; t < techniqueCount; ++t)
    {
        const STechniqueDesc& source = techniques[t];
        STechnique* technique = new (&renderer->Techniques[t]) STechnique();
        technique->Name = core::SSharedString(source.Name ? source.Name : "");
        technique->PassCount = takenPasses(source);
        technique->Passes = pass;
        for (std::uint8_t p = 0; p < technique->PassCount; ++p, ++pass)
        {
            const SPassDesc& from = source.Passes[p];
            new (pass) SRenderPass();
            pass->RenderState = from.RenderState;
            pass->Shader = from.Shader;
            // A new pass starts out as changed, since `setRenderState` raises the flag only when
            // the state differs.
            pass->RenderStateChanged = 1;
            const std::uint32_t n = bindingEntries(from);
            if (!from.HasBindingTable || !from.Shader)
                continue;
            // Each pass takes 3n words: n for the table, then 2n for the list. With n = 4 the
            // table is words 0-3, the list words 4-11, and the next pass starts at word 12.
            std::uint16_t* table = storage;
            std::uint16_t* list = storage + n;
            storage += 3 * static_cast<std::size_t>(n);
            std::memcpy(table, nextBinding, n * sizeof(std::uint16_t));
            nextBinding += n;
            pass->BindingTable = table;
            pass->BindingList = list;

            // Plain values first, then textures, lights and texture biases, then globals; each group
            // in table order.
            const std::uint16_t vertexCount = from.Shader->getParameterCount(ESS_VERTEX);
            // An entry that binds nothing goes with the globals, keeps its value and takes no use.
            auto groupOf = [&](std::uint16_t entry) -> int
            {
                // The unbound value 0xFFFF has this bit set too, which is how it lands in the last
                // group.
                if (entry & GlobalBit)
                    return 2;
                // Reads the caller's definitions because the renderer's own copies are not
                // constructed yet. The range test comes first so that a large entry never indexes
                // past them.
                return entry < parameterCount && isPerDrawType(parameterDefs[entry]->Type) ? 1 : 0;
            };
            std::uint32_t sizes[3] = {0, 0, 0};
            for (std::uint32_t i = 0; i < n; ++i)
                ++sizes[groupOf(table[i])];
            // A stable counting sort: each cursor starts where its group begins. If 5 is a texture
            // and 1 and 3 are plain values, the table 5, 0x8002, 1, 0xFFFF, 3 gives sizes 2, 1, 2
            // and cursors 0, 2, 3, so the list holds 1, 3, 5, global 2, unbound.
            std::uint32_t cursor[3] = {0, sizes[0], sizes[0] + sizes[1]};
            for (std::uint32_t i = 0; i < n; ++i)
            {
                const std::uint16_t entry = table[i];
                const int group = groupOf(entry);
                // The table holds the vertex parameters first, then the fragment ones, each
                // numbered from zero in its own stage. With two vertex parameters, i = 1 gives 1
                // and i = 3 gives 0x8001.
                const std::uint16_t stage = i < vertexCount
                                                ? static_cast<std::uint16_t>(i)
                                                : static_cast<std::uint16_t>(GlobalBit | (i - vertexCount));
                std::uint16_t* pair = list + 2 * cursor[group]++;
                pair[0] = stage;
                pair[1] = group == 2 && entry != UnboundEntry ? static_cast<std::uint16_t>(entry & ~GlobalBit)
                                                              : entry;
                // One use is taken per entry, so a global bound in both stages counts twice. The
                // destructor drops uses by the same rule.
                if (group == 2 && entry != UnboundEntry && globals)
                    globals->grabInternal(static_cast<std::uint16_t>(entry & ~GlobalBit));
            }
            // The globals need no count of their own: they are what remains of the n pairs after
            // these two groups.
            pass->MaterialBindingCount = static_cast<std::uint16_t>(sizes[0]);
            pass->PerDrawBindingCount = static_cast<std::uint16_t>(sizes[1]);
        }
    }
    for (std::uint16_t i = 0; i < parameterCount; ++i)
        new (&renderer->ParameterDefs[i]) SShaderParameterDef(*parameterDefs[i]);
    // Zeroed so that the reference cells among the defaults hold no stray pointers when
    // `dropParameters` later releases them.
    std::memset(renderer->Defaults, 0, valueBlockSize);
    char* text = reinterpret_cast<char*>(block + layout.Name);
    // The text lies in the renderer's own block and lives exactly as long as it does.
    std::memcpy(text, name, nameLength + 1);
    renderer->Name = text;
    return boost::intrusive_ptr<CMaterialRenderer>(renderer);
}

CMaterialRenderer::~CMaterialRenderer()
{
    // Must come first, while the definitions and the default values it works on still exist.
    dropParameters();
    CGlobalMaterialParameterManager* globals = globalsOf(Driver);
    for (std::uint32_t i = 0; i < PassCount; ++i)
    {
        SRenderPass& pass = Passes[i];
        if (globals && pass.BindingTable && pass.Shader)
        {
            // The table's length is not stored but asked of the shader again, so the shader's
            // parameter counts must not change during the renderer's life. This also has to happen
            // before the pass, which holds the shader, is destroyed.
            const std::uint32_t n = static_cast<std::uint32_t>(pass.Shader->getParameterCount(ESS_VERTEX)) +
                                    pass.Shader->getParameterCount(ESS_FRAGMENT);
            for (std::uint32_t e = 0; e < n; ++e)
                if ((pass.BindingTable[e] & GlobalBit) && pass.BindingTable[e] != UnboundEntry)
                    globals->dropInternal(static_cast<std::uint16_t>(pass.BindingTable[e] & ~GlobalBit));
        }
        pass.~SRenderPass();
    }
    for (std::uint8_t t = 0; t < TechniqueCount; ++t)
        Techniques[t].~STechnique();
    for (std::uint16_t i = 0; i < ParameterCount; ++i)
        ParameterDefs[i].~SShaderParameterDef();
}

// Names are compared by their interned data, not by their characters. A string that was never
// interned cannot belong to a technique, so the search ends early. 255 is free as the "none" value
// because there are at most eight techniques; with duplicate names the first wins.
std::uint8_t CMaterialRenderer::getTechniqueID(const char* name) const
{
    const core::SSharedString::SData* interned = core::SSharedString::SData::get(name, false);
    if (!interned)
        return 255;
    for (std::uint8_t t = 0; t < TechniqueCount; ++t)
        if (Techniques[t].Name.getData() == interned)
            return t;
    return 255;
}

// Calling again with the last id plus one walks through all parameters of a type. With lights at 2
// and 5, start 0 gives 2, start 3 gives 5 and start 6 gives 0xFFFF.
std::uint16_t CMaterialRenderer::getParameterID(E_SHADER_PARAMETER_TYPE type, std::uint16_t start) const
{
    for (std::uint16_t id = start; id < ParameterCount; ++id)
        if (ParameterDefs[id].Type == static_cast<std::uint16_t>(type))
            return id;
    return 0xFFFF;
}

// Matches by interned pointer like `getTechniqueID`, and `start` allows the same walk over
// repeated names.
std::uint16_t CMaterialRenderer::getParameterID(const char* name, std::uint16_t start) const
{
    const core::SSharedString::SData* interned = core::SSharedString::SData::get(name, false);
    if (!interned)
        return 0xFFFF;
    for (std::uint16_t id = start; id < ParameterCount; ++id)
        if (ParameterDefs[id].Name.getData() == interned)
            return id;
    return 0xFFFF;
}

// Changes the pass for all materials sharing this renderer. An index out of range is ignored.
void CMaterialRenderer::setRenderState(std::uint8_t technique, std::uint8_t pass,
                                       const detail::renderpass::SRenderState& state)
{
    STechnique* found = getTechnique(technique);
    if (!found || pass >= found->PassCount)
        return;
    SRenderPass& target = found->Passes[pass];
    // Setting an equal state leaves the flag as it is, so a repeated call does not mark the pass
    // changed.
    if (target.RenderState == state)
        return;
    target.RenderState = state;
    target.RenderStateChanged = 1;
}

// Counts distinct light parameters over both stages: if entries 4, 4 and 7 are lights, the result
// is 2.
std::uint16_t CMaterialRenderer::getBindedLightCount(std::uint8_t technique, std::uint8_t pass) const
{
    const STechnique* found = getTechnique(technique);
    if (!found || pass >= found->PassCount)
        return 0;
    const SRenderPass& target = found->Passes[pass];
    if (!target.BindingTable || !target.Shader)
        return 0;
    const std::uint32_t n = static_cast<std::uint32_t>(target.Shader->getParameterCount(ESS_VERTEX)) +
                            target.Shader->getParameterCount(ESS_FRAGMENT);
    // The distinct light parameters are collected in scratch memory, which may spill into the
    // general heap for the call.
    core::SScopedEnableProcessBufferHeapExcess excess;
    // Declared after `excess`, so the set is destroyed first and gives its nodes back while that
    // scope is still in force.
    std::set<std::uint16_t, std::less<std::uint16_t>, core::SProcessBufferAllocator<std::uint16_t>> lights;
    for (std::uint32_t e = 0; e < n; ++e)
    {
        const std::uint16_t entry = target.BindingTable[e];
        // The range test also keeps out unbound entries and, with at most 0x8000 parameters, the
        // globals, whose top bit makes them too large.
        if (entry < ParameterCount && ParameterDefs[entry].Type == ESPT_LIGHT)
            lights.insert(entry);
    }
    return static_cast<std::uint16_t>(lights.size());
}

// Each `push` is matched by a `pop`, which leaves the caller's current group unchanged. The group
// names here must stay the same as those in `deserializeAttributes`.
void CMaterialRenderer::serializeAttributes(io::IAttributes* attributes,
                                            io::SAttributeReadWriteOptions* options) const
{
    if (!attributes)
        return;
    attributes->addString("Name", Name);
    attributes->push("Parameter Defaults");
    ParametersBase::serializeAttributes(attributes);
    attributes->pop();
    attributes->push("Techniques");
    for (std::uint8_t t = 0; t < TechniqueCount; ++t)
    {
        attributes->push(Techniques[t].Name.c_str());
        for (std::uint8_t p = 0; p < Techniques[t].PassCount; ++p)
        {
            char group[16];
            std::snprintf(group, sizeof(group), "Pass %u", static_cast<unsigned>(p));
            attributes->push(group);
            Techniques[t].Passes[p].serializeAttributes(attributes, options);
            attributes->pop();
        }
        attributes->pop();
    }
    attributes->pop();
}

// Walks the renderer's own techniques and passes, so reading updates existing passes but cannot
// add, remove or rename any; the written "Name" is not read back.
void CMaterialRenderer::deserializeAttributes(io::IAttributes* attributes,
                                              io::SAttributeReadWriteOptions* options)
{
    if (!attributes)
        return;
    attributes->push("Parameter Defaults");
    ParametersBase::deserializeAttributes(attributes);
    attributes->pop();
    attributes->push("Techniques");
    for (std::uint8_t t = 0; t < TechniqueCount; ++t)
    {
        attributes->push(Techniques[t].Name.c_str());
        for (std::uint8_t p = 0; p < Techniques[t].PassCount; ++p)
        {
            // Sixteen characters are enough: the longest possible name, with a three-digit pass
            // index, takes eight plus the terminator.
            char group[16];
            std::snprintf(group, sizeof(group), "Pass %u", static_cast<unsigned>(p));
            attributes->push(group);
            Techniques[t].Passes[p].deserializeAttributes(attributes, options);
            attributes->pop();
        }
        attributes->pop();
    }
    attributes->pop();
}

} // namespace video
} // namespace vitrel
