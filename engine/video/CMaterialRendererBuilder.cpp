// The material renderer builder of CMaterialRendererManager: creation state, techniques, passes,
// parameters, bindings, automatic binding, finalisation and the pink wire-frame fallbacks.

#include "engine/core/ProcessBuffer.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CGLSLShaderManager.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/IShaderManager.h"
#include "engine/video/IVideoDriver.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace vitrel
{
namespace video
{

namespace
{

/// A binding-table entry that binds nothing: an automatic parameter, an unbound slot (clip planes,
/// missing dynamic lights, fog sets beyond 3) or a texture bias without its texture.
constexpr std::uint16_t UnboundEntry = 0xFFFF;
// Marks a binding entry as a global parameter, with the global id in the low 15 bits, so global id
// 5 is stored as 0x8005. Global ids must therefore stay below 0x8000. The unbound entry 0xFFFF has
// this bit set as well, so code that reads a table has to test for unbound before it tests for
// global.
constexpr std::uint16_t GlobalBit = 0x8000;
constexpr std::size_t NameBufferSize = 1016;
// The highest index a suffix letter may be written to. Byte 1015 of the zeroed buffer is then left
// untouched and ends the string.
constexpr std::size_t LastNamePosition = 1014;
constexpr std::uint8_t MaxTechniques = 8;
// Passes are counted in 8 bits and walked with 8-bit loop variables. With at most 255 passes a
// loop such as p < PassCount still ends, because p can reach 255; a limit of 256 would not fit the
// counter.
constexpr std::uint8_t MaxPasses = 255;

/// Where a texture unit is bound: technique index, pass index, the texture's sub id and a zero
/// byte, ordered bytewise.
struct SPassIdentifier
{
    // The comparison reads all four bytes, so the last one must have a fixed value, or two equal
    // keys could compare as different.
    std::uint8_t Bytes[4];
    SPassIdentifier(std::uint8_t technique, std::uint8_t pass, std::uint8_t subId)
        : Bytes{technique, pass, subId, 0}
    {
    }
    // Comparing as raw bytes orders by technique first, then pass, then sub id. The shader stage
    // is not part of the key, so a vertex and a fragment parameter with the same sub id in one
    // pass share an entry.
    bool operator<(const SPassIdentifier& other) const { return std::memcmp(Bytes, other.Bytes, 4) < 0; }
};

const char* const PinkShaderName = "Pink Bad Shader";
// Used in two places that must agree: the pink pass adds its diffuse colour parameter under this
// name, and finalisation looks the name up in the finished renderer to set the pink default.
const char* const PinkParameterName = "invalid pink stuff";
const char PinkVertexCode[] = "attribute highp   vec4 Vertex;\n"
                              "uniform   mediump mat4 WorldViewProjectionMatrix;\n"
                              "void main(void)\n"
                              "{\n"
                              "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
                              "}\n";
const char PinkFragmentCode[] = "void main(void)\n"
                                "{\n"
                                "    gl_FragColor = vec4(0.8, 0.3, 0.5, 1.0);\n"
                                "}\n";

/// Set while an invalid renderer is being replaced by the pink one (main thread only).
bool PinkFallbackRunning = false;

const ELOG_LEVEL LevelTechniqueCount = static_cast<ELOG_LEVEL>(5);

// True for a whole light as well as for a single field of one. Both can be fed from a parameter of
// type Light.
bool isLightType(std::uint32_t type)
{
    return type == ESPT_LIGHT || isLightFieldParameterType(type);
}

// Types that get no binding of their own: a texture bias copies the entry of its texture during
// finalisation, and automatic parameters are computed by the driver.
bool isUnbindableType(std::uint32_t type)
{
    return type == ESPT_TEXTURE_BIAS || isAutomaticParameterType(type);
}

// The number of slots a stage needs. Automatic parameters come first in a stage's table and take
// no slot, so a stage with 5 parameters of which 2 are automatic needs 3. The comparison keeps the
// unsigned result from wrapping.
std::uint32_t bindableCount(const IShader& shader, std::uint8_t stage)
{
    const IShader::SStage& s = shader.getStage(static_cast<E_SHADER_STAGE>(stage));
    return s.Count > s.AutomaticCount ? static_cast<std::uint32_t>(s.Count - s.AutomaticCount) : 0;
}

// Maps a shader parameter to its place in the pass's slot array, where the slots of the vertex
// stage come before those of the fragment stage. With 3 bindable vertex parameters and 1 automatic
// fragment parameter, fragment index 2 gives 3 + 2 - 1 = slot 4. The index must not be that of an
// automatic parameter, or the result points at a wrong slot.
std::uint32_t slotOf(const IShader& shader, std::uint16_t index, std::uint8_t stage)
{
    std::uint32_t slot = 0;
    for (std::uint8_t s = 0; s < stage; ++s)
        slot += bindableCount(shader, s);
    return slot + index - shader.getAutomaticParameterCount(static_cast<E_SHADER_STAGE>(stage));
}

/// Makes a free name from `base` into `out`: the base, then the base with a growing upper-case
/// suffix (A .. Z, AA .. AZ, BAA ..). False when the suffix cannot grow any more or the base does not
/// fit the working buffer.
template <class IsFree>
bool makeFreeName(const char* base, IsFree isFree, core::stringc& out)
{
    if (!base)
        return false;
    const std::size_t length = std::strlen(base);
    // A base of up to 1014 characters still leaves room for one suffix letter at index 1014 and
    // the terminator after it.
    if (length >= LastNamePosition + 1)
        return false;
    char* buffer = core::allocProcessBuffer(static_cast<int>(NameBufferSize));
    if (!buffer)
        return false;
    // Zeroing the whole buffer means each letter appended later is already followed by a
    // terminator, so the candidate is a valid string at every step.
    std::memset(buffer, 0, NameBufferSize);
    std::memcpy(buffer, base, length);
    bool found = isFree(buffer);
    if (!found)
    {
        std::size_t last = length;
        buffer[last] = 'A';
        found = isFree(buffer);
        while (!found)
        {
            if (buffer[last] != 'Z')
                ++buffer[last];
            else
            {
                // The suffix would need a letter beyond the last usable position, so the search
                // ends with no name found and the output is left as it was.
                if (last + 1 > LastNamePosition)
                    break;
                // When the last letter is Z the suffix grows by one letter as well as carrying. Z
                // becomes AA as there is nothing to carry into, AZ becomes BAA, and BAZ becomes
                // BBAA. Names made this way do not repeat, since each wrap gives a longer suffix.
                buffer[last + 1] = 'A';
                buffer[last] = 'A';
                // Carries into the letters before the last, stopping at the end of the base so
                // that the caller's own name is not changed.
                for (std::size_t j = last; j-- > length;)
                {
                    if (buffer[j] != 'Z')
                    {
                        ++buffer[j];
                        break;
                    }
                    buffer[j] = 'A';
                }
                ++last;
            }
            found = isFree(buffer);
        }
    }
    if (found)
        out = buffer;
    // The result has been copied into the output string by now, so the working buffer can go on
    // success and failure alike.
    core::releaseProcessBuffer(buffer);
    return found;
}

/// The pass state of the pink wire-frame pass: the default state with both polygon modes "Line".
detail::renderpass::SRenderState pinkRenderState()
{
    detail::renderpass::SRenderState state;
    state.Word1 = 0x00185007u;
    return state;
}

// Value types whose cells finalisation places at a pointer-aligned offset. A type that the value
// block stores as a reference has to be listed here, or its cell could land at an unaligned
// offset.
bool isReferenceValueType(std::uint8_t valueType)
{
    return valueType == ESPVT_FLOAT4X4 || valueType == ESPVT_LIGHT || isSamplerValueType(valueType);
}

} // namespace

// Everything gathered between beginMaterialRenderer and finalisation. Temporary ids handed to
// callers are plain addresses of technique and parameter records in here, so the containers
// holding those records must not move their elements while they grow, and the ids lose their
// meaning once the state is cleared.
struct CMaterialRendererManager::SCreationState
{
    // A binding of the pink parameter that has to wait: a pass is added while its technique is
    // still open, and the technique record that a binding needs is created in endTechnique.
    struct SPinkBind
    {
        SParameterDef* Parameter;
        std::uint8_t Pass;
        std::uint16_t Index;
    };
    // Orders the map by the text of the names. The default order for pointers would compare
    // addresses instead.
    struct SNameLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };

    core::stringc Name;
    core::SSharedString TechniqueName;
    // True between beginTechnique and endTechnique. Techniques do not nest, and passes are
    // accepted only while this is set.
    bool TechniqueOpen = false;
    // A list, because the address of a record serves as the technique's temporary id and must
    // survive later insertions.
    std::list<STechniqueRecord> Techniques;
    // Passes of the open technique, indexed by PassCount. The pool keeps its size from one
    // technique to the next, so its entries may hold a former pass until addPass resets them.
    std::vector<SPassRecord> PassPool;
    // One array per finished technique, sized once. The technique record points into its array,
    // and the list keeps the arrays in place as more are added.
    std::list<std::vector<SPassRecord>> PassArrays;
    std::uint8_t PassCount = 0;
    std::uint8_t TechniqueCount = 0;
    std::vector<SPinkBind> PinkBinds;
    // Keys are the name pointers held by the records in Parameters, so a record must stay in
    // place, with its name unchanged, as long as it is mapped.
    std::map<const char*, SParameterDef*, SNameLess> ParameterMap;
    /// The parameters in insertion order (addresses stay put).
    std::deque<SParameterDef> Parameters;
    std::uint32_t SlotTotal = 0;

    // Slot arrays are raw process buffers that the records do not free themselves. A pool record
    // gives up its array when endTechnique moves it to a technique, and finalisation nulls those
    // it has released, so each array has one owner at any time.
    ~SCreationState()
    {
        for (SPassRecord& record : PassPool)
            core::releaseProcessBuffer(record.Slots);
        for (std::vector<SPassRecord>& passes : PassArrays)
            for (SPassRecord& record : passes)
                core::releaseProcessBuffer(record.Slots);
    }
};

// Opening and closing.

bool CMaterialRendererManager::beginMaterialRenderer(const char* name, bool uniqueName)
{
    // Forgets an existing renderer found by an earlier call, so that endMaterialRenderer cannot
    // return it for this one.
    PendingID = 0xFFFF;
    if (Creation)
    {
        os::Printer::log("Trying to create a newly material renderer while already creating one", ELL_ERROR);
        return false;
    }
    core::stringc chosen;
    {
        core::SScopedEnableProcessBufferHeapExcess excess;
        // With uniqueName set, a name already registered is not an error: the call returns false
        // but keeps the id found, and a following endMaterialRenderer returns that id. Without
        // uniqueName a suffix is added until the name is free. A null name falls back to
        // "MaterialRenderer", except with uniqueName, where it is refused.
        if (uniqueName && name)
        {
            PendingID = getId(name);
            if (PendingID != 0xFFFF)
            {
                os::Printer::log("Material renderer name exists already", name, ELL_INFORMATION);
                return false;
            }
            chosen = name;
        }
        else if (uniqueName ||
                 !makeFreeName(
                     name ? name : "MaterialRenderer",
                     [this](const char* candidate) { return getId(candidate) == 0xFFFF; }, chosen))
        {
            os::Printer::log("Could not generate a unique material name", ELL_ERROR);
            return false;
        }
    }
    void* memory = core::allocProcessBuffer(static_cast<int>(sizeof(SCreationState)));
    if (!memory)
    {
        os::Printer::log("Could not allocate the material renderer creation state", ELL_ERROR);
        return false;
    }
    // The state is constructed in a process buffer, so it cannot be deleted in the usual way:
    // clearCreationState calls the destructor itself and then releases the buffer.
    Creation = new (memory) SCreationState();
    Creation->Name = chosen;
    return true;
}

void CMaterialRendererManager::clearCreationState()
{
    if (!Creation)
        return;
    // The destructor must run first, as it releases the slot arrays through pointers stored in the
    // buffer freed next.
    Creation->~SCreationState();
    core::releaseProcessBuffer(Creation);
    Creation = nullptr;
}

// The message is logged when a renderer is under construction but no technique is open. With no
// renderer under construction the answer is false without a log line.
bool CMaterialRendererManager::isCreatingTechnique(const char* message) const
{
    if (!Creation)
        return false;
    if (Creation->TechniqueOpen)
        return true;
    if (message)
        os::Printer::log(message, ELL_ERROR);
    return false;
}

// Techniques and passes.

CMaterialRendererManager::STemporaryID CMaterialRendererManager::getTechniqueID(const char* name) const
{
    STemporaryID id;
    if (!Creation || !name)
        return id;
    // Interning the name lets the loop compare it with the interned technique names. Only finished
    // techniques are in the list, so the one still open is not found here.
    const core::SSharedString interned(name);
    for (STechniqueRecord& technique : Creation->Techniques)
        if (technique.Name == interned)
            id.Pointer = &technique;
    return id;
}

// The id is cast back to the record without a lookup. It must come from the renderer now under
// construction; this check covers the case of no construction at all, not an id kept from an
// earlier one.
CMaterialRendererManager::STechniqueRecord* CMaterialRendererManager::getTechnique(STemporaryID id) const
{
    return Creation ? static_cast<STechniqueRecord*>(id.Pointer) : nullptr;
}

CMaterialRendererManager::SParameterDef* CMaterialRendererManager::getParameterDef(STemporaryID id) const
{
    return Creation ? static_cast<SParameterDef*>(id.Pointer) : nullptr;
}

bool CMaterialRendererManager::beginTechnique(const char* name, bool uniqueName)
{
    if (!Creation)
    {
        os::Printer::log("Trying to create a technique with no renderer in construction", ELL_ERROR);
        return false;
    }
    if (Creation->TechniqueOpen)
    {
        os::Printer::log("Trying to create a technique while already creating one", ELL_ERROR);
        return false;
    }
    // Counts finished techniques. Ones that ended without a pass were dropped by endTechnique and
    // do not use up the limit.
    if (Creation->TechniqueCount >= MaxTechniques)
    {
        os::Printer::logf(LevelTechniqueCount,
                          "creating material renderer %s: can not add technique %s, maximum number of "
                          "techniques reached (%d)",
                          Creation->Name.c_str(), name ? name : "(null)", static_cast<int>(MaxTechniques));
        return false;
    }
    if (name && !*name)
    {
        os::Printer::log("Empty technique name", ELL_ERROR);
        return false;
    }
    core::stringc chosen;
    // With uniqueName a name already in use is an error here, unlike for renderers, where the
    // existing one is handed back. Without it a free name is made from the given one or from
    // "Technique". A null name together with uniqueName is refused below.
    if (uniqueName && name)
    {
        if (getTechniqueID(name))
        {
            os::Printer::log("Technique name exists already in material renderer under construction",
                             ELL_ERROR);
            return false;
        }
        chosen = name;
    }
    else
    {
        core::SScopedEnableProcessBufferHeapExcess excess;
        if (uniqueName || !makeFreeName(
                              name ? name : "Technique",
                              [this](const char* candidate) { return !getTechniqueID(candidate); }, chosen))
        {
            os::Printer::log("Could not generate a unique technique name within material renderer under "
                             "construction",
                             ELL_ERROR);
            return false;
        }
    }
    // The name is kept aside until endTechnique, which creates the record. The pass count starts
    // from zero because the pool is shared between techniques.
    Creation->TechniqueName = chosen.c_str();
    Creation->TechniqueOpen = true;
    Creation->PassCount = 0;
    return true;
}

// Appends a pass to the open technique. The callers have checked that a renderer is under
// construction and a technique is open. The shader may be null, which gives a pass without slots
// that later binding steps skip.
bool CMaterialRendererManager::addPass(const boost::intrusive_ptr<IShader>& shader,
                                       const detail::renderpass::SRenderState& state)
{
    SCreationState& creation = *Creation;
    if (creation.PassCount >= MaxPasses)
    {
        os::Printer::logf(ELL_ERROR,
                          "creating material renderer %s: can not add render pass, maximum number of passes "
                          "reached (%d)",
                          creation.Name.c_str(), static_cast<int>(MaxPasses));
        return false;
    }
    core::SScopedEnableProcessBufferHeapExcess excess;
    // One slot for each parameter that can be bound, both stages together, in the order slotOf
    // expects.
    const std::uint32_t n =
        shader ? bindableCount(*shader, ESS_VERTEX) + bindableCount(*shader, ESS_FRAGMENT) : 0;
    SSlot* slots = nullptr;
    if (n)
    {
        slots = reinterpret_cast<SSlot*>(core::allocProcessBuffer(static_cast<int>(n * sizeof(SSlot))));
        if (!slots)
            return false;
        // A zeroed slot is an unbound one: not global and with no parameter. Binding and
        // finalisation read slots on that assumption.
        std::memset(slots, 0, n * sizeof(SSlot));
    }
    creation.SlotTotal += n;
    if (creation.PassPool.size() <= creation.PassCount)
        creation.PassPool.resize(creation.PassCount + 1u);
    SPassRecord& record = creation.PassPool[creation.PassCount];
    core::releaseProcessBuffer(record.Slots);
    // The pool entry may still hold the shader and state of a pass from an earlier technique, so
    // it is reset before it is filled.
    record.Pass = SRenderPass();
    record.Pass.RenderState = state;
    record.Pass.Shader = shader;
    record.Slots = slots;
    ++creation.PassCount;
    return true;
}

bool CMaterialRendererManager::addRenderPass(const boost::intrusive_ptr<IShader>& shader,
                                             const detail::renderpass::SRenderState& passState, const void*)
{
    if (!Creation)
        return false;
    if (!Creation->TechniqueOpen)
    {
        os::Printer::log("Adding a renderpass outside of technique definition", ELL_ERROR);
        return false;
    }
    // A missing shader gives the technique a pink pass in place of the requested one, which keeps
    // later pass indices as the caller expects. The result is still false, so false does not mean
    // that no pass was added.
    if (!shader)
    {
        createPinkWireFrameRenderPass();
        return false;
    }
    return addPass(shader, passState);
}

bool CMaterialRendererManager::addRenderPass(std::uint16_t shaderId,
                                             const detail::renderpass::SRenderState& passState,
                                             const void* materialState)
{
    boost::intrusive_ptr<IShader> shader;
    if (Driver && Driver->getShaderManager())
        shader = Driver->getShaderManager()->get(shaderId);
    // The miss is logged here, then the null shader goes on to the overload above, which puts in
    // the pink pass when a technique is open.
    if (!shader)
        os::Printer::log("could not find shader", ELL_ERROR);
    return addRenderPass(shader, passState, materialState);
}

bool CMaterialRendererManager::addRenderPass(const char* shaderName,
                                             const detail::renderpass::SRenderState& passState,
                                             const void* materialState)
{
    IShaderManager* shaders = Driver ? Driver->getShaderManager() : nullptr;
    // Without a shader manager or a name the id is 0xFFFF, and the overload by id deals with it
    // like any other shader that is not found.
    const std::uint16_t id = shaders && shaderName ? shaders->getId(shaderName) : 0xFFFF;
    return addRenderPass(id, passState, materialState);
}

CMaterialRendererManager::STemporaryID
CMaterialRendererManager::endTechnique(bool autoBind, std::uint16_t materialLightCount)
{
    STemporaryID id;
    if (!Creation)
        return id;
    SCreationState& creation = *Creation;
    if (!creation.TechniqueOpen)
    {
        os::Printer::log("Ending a technique when none is begun", ELL_ERROR);
        return id;
    }
    core::SScopedEnableProcessBufferHeapExcess excess;
    creation.TechniqueOpen = false;
    // A technique without passes is dropped and the caller gets a null id. The technique count
    // stays as it was, so a renderer with nothing but such techniques gets a pink one in
    // endMaterialRenderer.
    if (creation.PassCount == 0)
    {
        creation.TechniqueName = core::SSharedString();
        creation.PinkBinds.clear();
        return id;
    }
    creation.PassArrays.emplace_back(creation.PassCount);
    std::vector<SPassRecord>& passes = creation.PassArrays.back();
    for (std::uint8_t p = 0; p < creation.PassCount; ++p)
    {
        passes[p] = creation.PassPool[p];
        // The slots now belong to the technique's pass.
        creation.PassPool[p].Slots = nullptr;
    }
    // The record must be in the list before anything is bound, because the binding calls below
    // take its address as the technique id.
    creation.Techniques.push_back(STechniqueRecord());
    STechniqueRecord& technique = creation.Techniques.back();
    technique.Name = creation.TechniqueName;
    technique.PassCount = creation.PassCount;
    technique.Passes = passes.data();
    creation.PassCount = 0;
    ++creation.TechniqueCount;
    creation.TechniqueName = core::SSharedString();
    id.Pointer = &technique;

    if (autoBind)
    {
        // Carries the number of material lights added so far from one parameter to the next,
        // through both stages and all passes of this technique. It starts at zero for each
        // technique.
        std::uint16_t counter = 0;
        for (std::uint8_t p = 0; p < technique.PassCount; ++p)
        {
            const IShader* shader = technique.Passes[p].Pass.Shader.get();
            if (!shader)
                continue;
            for (std::uint8_t stage = 0; stage < ESS_COUNT; ++stage)
                for (std::uint16_t i = 0; i < shader->getParameterCount(static_cast<E_SHADER_STAGE>(stage));
                     ++i)
                {
                    const std::uint16_t type =
                        shader->getParameter(static_cast<E_SHADER_STAGE>(stage), i).Type;
                    // Automatic parameters have no slot and a bias takes over its texture's
                    // binding, so neither may reach the binding code.
                    if (isUnbindableType(type) ||
                        i < shader->getAutomaticParameterCount(static_cast<E_SHADER_STAGE>(stage)))
                        continue;
                    counter = autoAddAndBindParameter(&technique, p, i, stage, counter, materialLightCount);
                }
        }
    }

    // Runs after automatic binding so that the pink parameter has the last word. Where automatic
    // binding has filled the same slot, bindInternal takes that use back, and a parameter left
    // without uses is dropped in finalisation.
    for (const SCreationState::SPinkBind& bind : creation.PinkBinds)
    {
        if (bind.Pass >= technique.PassCount)
        {
            os::Printer::log("invalid pass", ELL_ERROR);
            continue;
        }
        STemporaryID parameter;
        parameter.Pointer = bind.Parameter;
        bindParameter(parameter, bind.Parameter->Type, id, bind.Pass, bind.Index, ESS_VERTEX);
    }
    creation.PinkBinds.clear();
    return id;
}

// Parameters and bindings.

CMaterialRendererManager::STemporaryID
CMaterialRendererManager::addParameterInternal(const core::SSharedString& name, std::uint16_t type,
                                               std::uint8_t valueType, std::int32_t arraySize,
                                               bool reportDuplicate)
{
    STemporaryID id;
    if (!Creation || !name.get())
        return id;
    // A sampler value type and the type Texture must go together. A sampler value with an unknown
    // type is refused too, so a texture whose details are to be deduced has to leave its value
    // type open as well.
    if (valueType != ESPVT_UNKNOWN && (isSamplerValueType(valueType) != (type == ESPT_TEXTURE)))
    {
        os::Printer::log("texture parameter type and value type mismatch", ELL_ERROR);
        return id;
    }
    if (isLightFieldParameterType(type))
    {
        os::Printer::log("Light parameter subtypes not allowed in materials, only in shaders.", ELL_ERROR);
        return id;
    }
    if (isAutomaticParameterType(type))
    {
        os::Printer::log("Can not add automatic parameters to materials.", ELL_ERROR);
        return id;
    }
    if (type == ESPT_TEXTURE_BIAS)
    {
        os::Printer::log("Can not add automatically bound parameters to materials.", ELL_ERROR);
        return id;
    }
    core::SScopedEnableProcessBufferHeapExcess excess;
    auto found = Creation->ParameterMap.find(name.get());
    if (found != Creation->ParameterMap.end())
    {
        // For automatic binding a known name is the normal case: parameters of the same name in
        // several passes or stages then share one definition. The existing definition is returned
        // as it is, without comparing its type, value type or array size with those passed in.
        if (reportDuplicate)
        {
            os::Printer::log((core::stringc("Duplicate parameter name : ") + name.c_str()).c_str(),
                             ELL_ERROR);
            return id;
        }
        id.Pointer = found->second;
        return id;
    }
    Creation->Parameters.emplace_back();
    SParameterDef& def = Creation->Parameters.back();
    def.Name = name;
    def.Type = type;
    def.ValueType = valueType;
    // 0xFF stands for no sub id. Binding copies the sub id of the shader parameter, and losing the
    // last use sets 0xFF again.
    def.SubID = 0xFF;
    // An array size of -1 becomes 0xFFFFFFFF, the value that the binding checks and finalisation
    // read as not yet known.
    def.ArraySize = static_cast<std::uint32_t>(arraySize);
    // The open fields are remembered separately because finalisation fills them from the first
    // binding it meets. Later bindings that differ can then still be told from a mismatch with a
    // value the caller has set.
    def.DeduceType = type == ESPT_UNKNOWN;
    def.DeduceValueType = valueType == ESPVT_UNKNOWN;
    def.DeduceArraySize = arraySize == -1;
    // The key is taken from the stored definition, not from the argument, so that the name lives
    // as long as the map entry.
    Creation->ParameterMap.emplace(def.Name.get(), &def);
    id.Pointer = &def;
    return id;
}

CMaterialRendererManager::STemporaryID
CMaterialRendererManager::getParameterIDInternal(const core::SSharedString& name) const
{
    STemporaryID id;
    if (!Creation || !name.get())
        return id;
    auto found = Creation->ParameterMap.find(name.get());
    if (found != Creation->ParameterMap.end())
        id.Pointer = found->second;
    return id;
}

// Checks and stores a single binding for both kinds of source. A globalId of 0xFFFF means that the
// definition is one of this renderer's own; otherwise it belongs to the global parameter manager.
// The caller must have checked that the pass exists and has a shader. The slot and use counts
// change only after all checks have passed.
bool CMaterialRendererManager::bindInternal(const SShaderParameterDef& def, std::uint16_t globalId,
                                            std::uint16_t subtype, STechniqueRecord* technique,
                                            std::uint8_t pass, std::uint16_t index, std::uint8_t stage)
{
    SPassRecord& record = technique->Passes[pass];
    const IShader& shader = *record.Pass.Shader;
    const E_SHADER_STAGE s = static_cast<E_SHADER_STAGE>(stage);
    // An automatic parameter has no slot: the driver computes it.
    if (stage >= ESS_COUNT || index >= shader.getParameterCount(s) ||
        index < shader.getAutomaticParameterCount(s))
    {
        os::Printer::log("invalid shader parameter id", ELL_ERROR);
        return false;
    }
    const SShaderParameterDef& target = shader.getParameter(s, index);
    // A texture in the shader accepts a texture or a parameter whose type is still open, and
    // nothing else.
    if (target.Type == ESPT_TEXTURE && def.Type != ESPT_TEXTURE && def.Type != ESPT_UNKNOWN)
    {
        os::Printer::log("texture parameter type mismatch", ELL_ERROR);
        return false;
    }
    // The subtype has to repeat the parameter's own type. The exception is a Light parameter,
    // which may also be bound to a single field of a light in the shader.
    if (subtype != def.Type && !(def.Type == ESPT_LIGHT && isLightFieldParameterType(subtype)))
    {
        os::Printer::log("invalid subtype", ELL_ERROR);
        return false;
    }
    // The second half covers a parameter of unknown type, whose subtype tells nothing: there the
    // type of the shader parameter decides.
    if ((subtype >= ESPT_TEXTURE_BIAS && subtype <= ESPT_LAST_AUTOMATIC) ||
        (def.Type == ESPT_UNKNOWN && target.Type >= ESPT_TEXTURE_BIAS && target.Type <= ESPT_LAST_AUTOMATIC))
    {
        os::Printer::log("parameter type is not bindable", ELL_ERROR);
        return false;
    }
    // A differing type is accepted only if the shader parameter still has the type guessed from
    // its name. If its type differs from that guess, the binding is refused. An unknown subtype
    // skips this step and leaves the shader's type alone.
    if (subtype != ESPT_UNKNOWN && subtype != target.Type)
    {
        if (guessShaderParameterType(target.Name.c_str()) != target.Type)
        {
            os::Printer::log("subtype mismatch with shader parameter type", ELL_ERROR);
            return false;
        }
        // Binding re-types the shader's own parameter, for every user of the shader, before the
        // value type and array size are checked: a binding refused below keeps the new type, and
        // the light test below reads it.
        IShaderManager* shaders = Driver ? Driver->getShaderManager() : nullptr;
        const IShader* registered = shaders ? shaders->get(shader.getID()).get() : nullptr;
        const IShader& owner = registered ? *registered : shader;
        if (index < owner.getParameterCount(s))
            const_cast<SShaderParameterDef&>(owner.getParameter(s, index)).Type = subtype;
    }
    if (def.ValueType != ESPVT_UNKNOWN)
    {
        // A light value fits any light parameter of the shader, including one that needs a single
        // field, where the value types themselves would not match.
        const bool lightValue = isLightType(target.Type) && def.ValueType == ESPVT_LIGHT;
        const bool convertible =
            target.ValueType < ESPVT_COUNT && def.ValueType < ESPVT_COUNT &&
            (detail::SShaderParameterTypeInspection::Convertions[target.ValueType] >> def.ValueType) & 1u;
        if (!lightValue && !convertible)
        {
            os::Printer::log("parameter value type mismatch", ELL_ERROR);
            return false;
        }
    }
    if (def.ArraySize != 0xFFFFFFFFu && def.ArraySize != target.ArraySize)
    {
        os::Printer::log("parameter array size mismatch", ELL_ERROR);
        return false;
    }

    SSlot& slot = record.Slots[slotOf(shader, index, stage)];
    // Binding a slot again takes back the use of the parameter bound before, so that finalisation
    // sees true counts. Binding the same parameter once more also works: its count goes down here
    // and up again below, where its sub id is set again.
    if (!slot.Global && slot.Parameter && --slot.Parameter->UseCount == 0)
        slot.Parameter->SubID = 0xFF;
    if (globalId != 0xFFFF)
    {
        slot.Global = 1;
        slot.GlobalID = globalId;
        slot.Parameter = nullptr;
    }
    else
    {
        // The cast is valid because without a global id the definition came in through
        // bindParameter, which passes a record of this creation. A global definition is no such
        // record and must not get here.
        SParameterDef& parameter = static_cast<SParameterDef&>(const_cast<SShaderParameterDef&>(def));
        slot.Global = 0;
        slot.GlobalID = 0;
        slot.Parameter = &parameter;
        ++parameter.UseCount;
        parameter.SubID = target.SubID;
    }
    return true;
}

bool CMaterialRendererManager::bindParameter(STemporaryID parameter, std::uint16_t subtype,
                                             STemporaryID technique, std::uint8_t pass, std::uint16_t index,
                                             std::uint8_t stage)
{
    SParameterDef* def = getParameterDef(parameter);
    STechniqueRecord* record = getTechnique(technique);
    if (!def || !record)
        return false;
    if (pass >= record->PassCount)
    {
        os::Printer::log("invalid pass", ELL_ERROR);
        return false;
    }
    if (!record->Passes[pass].Pass.Shader)
    {
        os::Printer::log("no shader in render pass", ELL_ERROR);
        return false;
    }
    // 0xFFFF tells bindInternal that the parameter is one of the renderer's own.
    return bindInternal(*def, 0xFFFF, subtype, record, pass, index, stage);
}

bool CMaterialRendererManager::bindGlobalParameter(std::uint16_t globalId, std::uint16_t subtype,
                                                   STemporaryID technique, std::uint8_t pass,
                                                   std::uint16_t index, std::uint8_t stage)
{
    if (!Creation)
        return false;
    // Ids from 0x8000 up are refused because bit 15 is the global marker in a binding entry. This
    // also rejects 0xFFFF, the value for no parameter.
    CGlobalMaterialParameterManager* globals = Driver ? Driver->getGlobalMaterialParameterManager() : nullptr;
    const SShaderParameterDef* def =
        globals && globalId < GlobalBit ? globals->getParameterDef(globalId) : nullptr;
    if (!def)
    {
        os::Printer::log("invalid global parameter", ELL_ERROR);
        return false;
    }
    STechniqueRecord* record = getTechnique(technique);
    if (!record)
    {
        os::Printer::log("invalid technique", ELL_ERROR);
        return false;
    }
    if (pass >= record->PassCount)
    {
        os::Printer::log("invalid pass", ELL_ERROR);
        return false;
    }
    if (!record->Passes[pass].Pass.Shader)
    {
        os::Printer::log("no shader in render pass", ELL_ERROR);
        return false;
    }
    return bindInternal(*def, globalId, subtype, record, pass, index, stage);
}

bool CMaterialRendererManager::bindGlobalParameter(std::uint16_t globalId, STemporaryID technique,
                                                   std::uint8_t pass, std::uint16_t index, std::uint8_t stage)
{
    if (!Creation)
        return false;
    CGlobalMaterialParameterManager* globals = Driver ? Driver->getGlobalMaterialParameterManager() : nullptr;
    const SShaderParameterDef* def =
        globals && globalId < GlobalBit ? globals->getParameterDef(globalId) : nullptr;
    if (!def)
    {
        os::Printer::log("invalid global parameter", ELL_ERROR);
        return false;
    }
    // Works out the subtype for the caller. For anything but a light it is the parameter's own
    // type; for a light it is the type of the shader parameter, so one global light can feed its
    // separate fields.
    if (def->Type != ESPT_LIGHT)
        return bindGlobalParameter(globalId, def->Type, technique, pass, index, stage);
    STechniqueRecord* record = getTechnique(technique);
    if (!record)
    {
        os::Printer::log("invalid technique", ELL_ERROR);
        return false;
    }
    // The shader parameter is read below to find the subtype, so pass, shader, stage and index
    // have to be checked here already, before the other overload makes its own checks.
    const IShader* shader = pass < record->PassCount ? record->Passes[pass].Pass.Shader.get() : nullptr;
    if (!shader || stage >= ESS_COUNT ||
        index >= shader->getParameterCount(static_cast<E_SHADER_STAGE>(stage)))
    {
        os::Printer::log("invalib global bind parameters", ELL_ERROR);
        return false;
    }
    return bindGlobalParameter(globalId, shader->getParameter(static_cast<E_SHADER_STAGE>(stage), index).Type,
                               technique, pass, index, stage);
}

// Automatic binding.

std::uint16_t CMaterialRendererManager::autoAddAndBindParameter(STechniqueRecord* technique,
                                                                std::uint8_t pass, std::uint16_t index,
                                                                std::uint8_t stage,
                                                                std::uint16_t materialLightCounter,
                                                                std::uint16_t materialLightCount)
{
    return autoBind(technique, pass, index, stage, materialLightCounter, materialLightCount, true);
}

// Chooses a source for one shader parameter by its type. Lights, ambient light and fog go to
// global parameters of the driver, clip planes stay unbound, and the rest get a renderer parameter
// of the same name. With materialLights set, lights may also become parameters of the material.
// The return value is the updated light counter for the next call. The pass must have a shader.
std::uint16_t CMaterialRendererManager::autoBind(STechniqueRecord* technique, std::uint8_t pass,
                                                 std::uint16_t index, std::uint8_t stage,
                                                 std::uint16_t counter, std::uint16_t materialLightCount,
                                                 bool materialLights)
{
    STemporaryID techniqueId;
    techniqueId.Pointer = technique;
    const IShader& shader = *technique->Passes[pass].Pass.Shader;
    const SShaderParameterDef& target = shader.getParameter(static_cast<E_SHADER_STAGE>(stage), index);
    const std::uint16_t type = target.Type;
    if (isLightType(type))
    {
        if (materialLights && counter < materialLightCount)
        {
            core::SSharedString name = getLightParameterName(target.Name.c_str());
            // When no light name can be derived from the shader parameter, its full name is used.
            if (name.empty())
                name = target.Name;
            STemporaryID parameter = getParameterIDInternal(name);
            if (!parameter)
            {
                ++counter;
                parameter = addParameterInternal(name, ESPT_LIGHT, ESPVT_LIGHT, -1, false);
            }
            bindParameter(parameter, type, techniqueId, pass, index, stage);
            return counter;
        }
        // Counts lights from the lowest index the shader uses. With a lowest index of 2, a sub id
        // of 4 and 1 material light, the light index is 2 and the dynamic light is number 1.
        // Finalisation reserves no material lights, so the same parameter would give number 2
        // there.
        const std::uint8_t lightIndex =
            static_cast<std::uint8_t>(target.SubID - shader.getLowestLightIndex());
        const std::uint16_t firstDynamic = materialLights ? materialLightCount : 0;
        std::uint32_t number = 0;
        if (lightIndex < firstDynamic)
            os::Printer::log(
                target.Name.c_str(),
                "binding dynamic light with ID value less than IDs of lights in material instance",
                ELL_WARNING);
        else
            number = lightIndex - firstDynamic;
        const std::uint32_t maximum = Driver ? Driver->getDynamicLightCapacity() : 0;
        // A number that is too high is replaced by the last dynamic light: with a capacity of 4,
        // number 6 becomes 3. With no capacity the parameter stays unbound. A missing driver
        // counts as capacity 0, so the return here also guards the use of Driver below.
        if (number >= maximum)
        {
            os::Printer::log(target.Name.c_str(), "light ID exceeds max dynamic light count", ELL_WARNING);
            if (maximum == 0)
                return counter;
            number = maximum - 1;
        }
        char name[64];
        std::snprintf(name, sizeof(name), "%s%u", IVideoDriver::DynamicLightParameterNamePrefix, number);
        CGlobalMaterialParameterManager* globals = Driver->getGlobalMaterialParameterManager();
        // Dynamic lights are found by name, the driver's prefix followed by the number. If no such
        // global parameter is registered, the slot stays empty.
        const std::uint16_t global = globals ? globals->getParameterID(name) : 0xFFFF;
        if (global != 0xFFFF)
            bindGlobalParameter(global, type, techniqueId, pass, index, stage);
        return counter;
    }
    if (type == ESPT_SCENE_AMBIENT_LIGHT)
    {
        if (Driver && Driver->getSceneAmbientLightID() != 0xFFFF)
            bindGlobalParameter(Driver->getSceneAmbientLightID(), techniqueId, pass, index, stage);
        return counter;
    }
    if (type == ESPT_FOG_DENSITY || type == ESPT_FOG_START_END || type == ESPT_FOG_COLOR)
    {
        // A fog number beyond the driver's four names no fog: the parameter stays unbound.
        const std::uint16_t colour =
            Driver && target.SubID < 4 ? Driver->getFogColorID(target.SubID) : 0xFFFF;
        if (colour == 0xFFFF)
            return counter;
        // Relies on the three global parameters of a fog having consecutive ids: colour, then
        // density, then start and end. If the colour has id 12, density is 13 and start and end
        // 14.
        const std::uint16_t offset = type == ESPT_FOG_DENSITY ? 1 : type == ESPT_FOG_START_END ? 2 : 0;
        bindGlobalParameter(static_cast<std::uint16_t>(colour + offset), techniqueId, pass, index, stage);
        return counter;
    }
    // No parameter is created for these, so the binding table shows a clip plane as unbound.
    if (type == ESPT_CLIP_PLANE || isUnbindableType(type))
        return counter;
    // Type, value type and array size are left open for finalisation to deduce. A parameter that
    // the caller has already added under this name is reused with its own type, and the binding
    // fails if that does not suit the shader.
    STemporaryID parameter = addParameterInternal(target.Name, ESPT_UNKNOWN, ESPVT_UNKNOWN, -1, false);
    if (SParameterDef* def = getParameterDef(parameter))
        bindParameter(parameter, def->Type, techniqueId, pass, index, stage);
    return counter;
}

// Finalisation.

std::uint16_t CMaterialRendererManager::endMaterialRenderer()
{
    // Handles the case where beginMaterialRenderer found the name registered: the existing
    // renderer's id is returned and nothing is built. If that renderer has gone in the meantime,
    // the code goes on as for a normal end.
    if (PendingID != 0xFFFF && get(PendingID))
    {
        const std::uint16_t id = PendingID;
        PendingID = 0xFFFF;
        return id;
    }
    PendingID = 0xFFFF;
    if (!Creation)
        return 0xFFFF;
    // A renderer needs at least one technique, so an empty one gets a technique with a pink pass.
    // Without automatic binding here, what the pass leaves open is bound in finalisation.
    if (Creation->TechniqueCount == 0)
    {
        beginTechnique("**invalid**", true);
        createPinkWireFrameRenderPass();
        endTechnique(false);
    }
    return finalize();
}

// Turns the creation state into a registered renderer: it binds what is left, deduces open
// parameter fields, assigns ids and offsets, flattens the bindings and allocates. The order
// matters, since offsets need the deduced types and binding entries need the ids. It ends by
// clearing the state, and falls back to a pink renderer if the result is not usable.
std::uint16_t CMaterialRendererManager::finalize()
{
    core::SScopedEnableProcessBufferHeapExcess excess;
    SCreationState& creation = *Creation;

    // Completion: bind what is left, then deduce what the parameters left open.
    for (STechniqueRecord& technique : creation.Techniques)
        for (std::uint8_t p = 0; p < technique.PassCount; ++p)
        {
            SPassRecord& record = technique.Passes[p];
            const IShader* shader = record.Pass.Shader.get();
            if (!shader)
                continue;
            for (std::uint8_t stage = 0; stage < ESS_COUNT; ++stage)
            {
                const E_SHADER_STAGE s = static_cast<E_SHADER_STAGE>(stage);
                // Starts behind the automatic parameters, which have no slots.
                for (std::uint16_t i = shader->getAutomaticParameterCount(s);
                     i < shader->getParameterCount(s); ++i)
                {
                    const SShaderParameterDef& target = shader->getParameter(s, i);
                    if (target.Type == ESPT_TEXTURE_BIAS)
                        continue;
                    // The reference stays valid across the automatic binding below, which writes
                    // into this slot but does not reallocate the array.
                    SSlot& slot = record.Slots[slotOf(*shader, i, stage)];
                    if (slot.Global)
                        continue;
                    if (!slot.Parameter)
                    {
                        // Types in this range are lights, fog and the like, which are commonly
                        // left for the driver to supply. For others a missing binding is worth a
                        // warning, as a new parameter appears in the renderer under the shader's
                        // name.
                        if (target.Type < ESPT_LIGHT || target.Type > ESPT_CLIP_PLANE)
                            os::Printer::log((core::stringc("unbound parameter ") + target.Name.c_str() +
                                              " for shader " + shader->getName().c_str())
                                                 .c_str(),
                                             ELL_WARNING);
                        // No material lights are offered at this point, so lights left unbound go
                        // to the driver's dynamic lights.
                        autoBind(&technique, p, i, stage, 0, 0, false);
                        // Automatic binding may have chosen a global parameter or nothing at all.
                        // In both cases there is no definition of this renderer to complete.
                        if (slot.Global || !slot.Parameter)
                            continue;
                    }
                    SParameterDef& def = *slot.Parameter;
                    // The first binding met, in technique, pass and stage order, sets an open
                    // field. Later bindings that disagree are logged and change nothing. The type
                    // comes before the value type, because the test for a light below reads it.
                    if (def.DeduceType)
                    {
                        if (def.Type == ESPT_UNKNOWN)
                            def.Type = target.Type;
                        else if (def.Type != target.Type)
                            os::Printer::log("parameter type deduction ambiguous", ELL_WARNING);
                    }
                    if (def.DeduceValueType)
                    {
                        if (def.Type == ESPT_LIGHT)
                            def.ValueType = ESPVT_LIGHT;
                        else if (def.ValueType == ESPVT_UNKNOWN)
                            def.ValueType = target.ValueType;
                        else if (def.ValueType != target.ValueType)
                            os::Printer::log("parameter value type deduction ambiguous", ELL_WARNING);
                    }
                    if (def.DeduceArraySize)
                    {
                        if (def.ArraySize == 0xFFFFFFFFu)
                            def.ArraySize = target.ArraySize;
                        else if (def.ArraySize != target.ArraySize)
                            os::Printer::logf(ELL_WARNING,
                                              "finalizing renderer %s: parameter %s array size deduction "
                                              "ambiguous",
                                              creation.Name.c_str(), def.Name.c_str());
                    }
                }
            }
        }

    // Ids of the used parameters, and their packed offsets; cells holding a reference start
    // pointer-aligned as the renderer's value block requires.
    std::vector<const SShaderParameterDef*> used;
    std::uint32_t blockSize = 0;
    for (SParameterDef& def : creation.Parameters)
    {
        // Unused parameters get no id and no space in the value block. No slot points at them, as
        // each binding raises the count, so leaving their index unset does no harm.
        if (def.UseCount == 0)
        {
            os::Printer::logf(ELL_WARNING, "finalizing renderer %s: unused parameter: %s",
                              creation.Name.c_str(), def.Name.c_str());
            continue;
        }
        // Ids follow the order in which the parameters were added, with no gaps for those skipped.
        def.Index = static_cast<std::uint32_t>(used.size());
        used.push_back(&def);
        // Rounds the offset up to the next multiple of the pointer size. After a first parameter
        // of 4 bytes, a texture on a platform with 8-byte pointers starts at (4 + 7) / 8 * 8 = 8
        // and not at 4.
        if (isReferenceValueType(def.ValueType))
            blockSize = (blockSize + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
        def.Offset = blockSize;
        const std::uint32_t element =
            def.ValueType < ESPVT_COUNT ? detail::SShaderParameterTypeInspection::ValueTypeSize[def.ValueType]
                                        : 0;
        const std::uint32_t count = def.ArraySize == 0xFFFFFFFFu ? 0 : def.ArraySize;
        blockSize += count * element;
    }

    // Binding tables: one entry per shader parameter of a pass, automatic ones included, so that
    // an entry's position is its parameter's position in the shader's tables.
    std::vector<std::uint16_t> bindings;
    // The descriptions borrow their name pointers from the creation records, so they must be used
    // before that state is cleared.
    std::vector<CMaterialRenderer::STechniqueDesc> techniques;
    std::map<SPassIdentifier, std::uint16_t> textureEntries;
    // Remembers positions rather than pointers into the bindings, which may move as they grow. The
    // entries are filled in after the loops because the texture of a bias may come later in the
    // pass, for instance in the other stage.
    std::vector<std::pair<std::size_t, SPassIdentifier>> biasEntries;
    std::uint8_t t = 0;
    for (STechniqueRecord& technique : creation.Techniques)
    {
        techniques.push_back({technique.Name.c_str(), {}});
        CMaterialRenderer::STechniqueDesc& desc = techniques.back();
        for (std::uint8_t p = 0; p < technique.PassCount; ++p)
        {
            SPassRecord& record = technique.Passes[p];
            const IShader* shader = record.Pass.Shader.get();
            CMaterialRenderer::SPassDesc pass;
            pass.RenderState = record.Pass.RenderState;
            pass.Shader = record.Pass.Shader;
            // Counts automatic parameters too. A pass with nothing but automatic parameters
            // therefore has a table of unbound entries, although it has no slots.
            pass.HasBindingTable = shader && (shader->getParameterCount(ESS_VERTEX) +
                                              shader->getParameterCount(ESS_FRAGMENT)) > 0;
            desc.Passes.push_back(pass);
            if (!pass.HasBindingTable)
                continue;
            for (std::uint8_t stage = 0; stage < ESS_COUNT; ++stage)
            {
                const E_SHADER_STAGE s = static_cast<E_SHADER_STAGE>(stage);
                for (std::uint16_t i = 0; i < shader->getParameterCount(s); ++i)
                {
                    std::uint16_t entry = UnboundEntry;
                    const SShaderParameterDef& target = shader->getParameter(s, i);
                    // Automatic parameters keep the unbound entry and skip the slot lookup, which
                    // would be out of place for them. A stage with 1 automatic and 2 bound
                    // parameters thus adds three entries, the first being 0xFFFF.
                    if (i >= shader->getAutomaticParameterCount(s))
                    {
                        const SSlot& slot = record.Slots[slotOf(*shader, i, stage)];
                        if (slot.Global)
                            entry = static_cast<std::uint16_t>(GlobalBit | slot.GlobalID);
                        else if (slot.Parameter)
                            entry = static_cast<std::uint16_t>(slot.Parameter->Index);
                    }
                    const SPassIdentifier key(t, p, target.SubID);
                    if (target.Type == ESPT_TEXTURE)
                        textureEntries[key] = entry;
                    else if (target.Type == ESPT_TEXTURE_BIAS)
                        biasEntries.emplace_back(bindings.size(), key);
                    bindings.push_back(entry);
                }
            }
            core::releaseProcessBuffer(record.Slots);
            // Prevents a second release by the destructor of the creation state.
            record.Slots = nullptr;
        }
        ++t;
    }
    // A texture bias follows the binding of the texture of the same unit in the same pass.
    for (const auto& bias : biasEntries)
    {
        auto texture = textureEntries.find(bias.second);
        // A bias whose texture is not in the same pass stays unbound.
        bindings[bias.first] = texture != textureEntries.end() ? texture->second : UnboundEntry;
    }

    // A copy, because the fallback below needs the name after the creation state has been freed.
    const core::stringc name = creation.Name;
    boost::intrusive_ptr<CMaterialRenderer> renderer = CMaterialRenderer::allocate(
        Driver, Renderers.getNextId(), name.c_str(), techniques, static_cast<std::uint16_t>(used.size()),
        used.empty() ? nullptr : used.data(), blockSize, static_cast<std::uint32_t>(bindings.size()),
        bindings.empty() ? nullptr : bindings.data());
    std::uint16_t id = insert(renderer);
    // Has to come after allocate, which reads names and definitions from the state, and before the
    // fallback, since beginMaterialRenderer refuses to start while a state exists.
    clearCreationState();

    if (renderer)
    {
        const std::uint16_t pink = renderer->getParameterID(PinkParameterName);
        // Present only if a pink pass had a shader with a diffuse colour. The components are 0.8,
        // 0.3 and 0.5 of 255 rounded down, the colour that the pink fragment code writes.
        if (pink != 0xFFFF)
            renderer->setParameterCvt(pink, 0u, SColor(204, 76, 127, 255));
    }
    if (!renderer || renderer->getTechniqueCount() == 0 || id == 0xFFFF)
    {
        os::Printer::logf(ELL_ERROR, "MaterialRenderer is not valid, using pink wireframe.");
        // Gives up this function's own reference first, so that it does not keep the unusable
        // renderer in use while the manager removes it.
        renderer.reset();
        if (id != 0xFFFF)
        {
            clearUnusedInstance(id);
            // The fallback begins under the same name and asks for a unique one. If the entry were
            // still registered, that call would find it and hand back the unusable renderer.
            remove(id);
        }
        id = 0xFFFF;
        // The pink renderer is never replaced by another pink renderer.
        if (!PinkFallbackRunning)
        {
            // Building the pink renderer comes back through this function. The flag ends the
            // recursion: if the pink renderer is unusable as well, the inner call returns 0xFFFF.
            PinkFallbackRunning = true;
            boost::intrusive_ptr<CMaterialRenderer> pink = createPinkWireFrameMaterialRenderer(name.c_str());
            PinkFallbackRunning = false;
            id = pink ? pink->getID() : 0xFFFF;
        }
    }
    return id;
}

// The pink wire-frame fallback.

boost::intrusive_ptr<IShader> CMaterialRendererManager::createPinkWireFrameShader()
{
    // Returns null where no pink program can be provided; the calling pass then goes in without a
    // shader. A driver type of 0 gets its shader from the null shader manager.
    if (!Driver)
        return nullptr;
    const std::uint32_t type = Driver->getDriverType();
    if (type & 0x7u)
        return nullptr;
    if (type & 0x18u)
    {
        CGLSLShaderManager* shaders = dynamic_cast<CGLSLShaderManager*>(Driver->getShaderManager());
        if (!shaders)
            return nullptr;
        // The size leaves out the terminating zero of the literal, so the file holds just the
        // source text. The false given to the smart pointer makes it take over the reference
        // returned by the factory without adding another.
        boost::intrusive_ptr<io::IReadFile> vertex(io::createMemoryReadFile(const_cast<char*>(PinkVertexCode),
                                                                            sizeof(PinkVertexCode) - 1,
                                                                            "PinkBadShaderVS.glsl", false),
                                                   false);
        boost::intrusive_ptr<io::IReadFile> fragment(
            io::createMemoryReadFile(const_cast<char*>(PinkFragmentCode), sizeof(PinkFragmentCode) - 1,
                                     "PinkBadShaderFS.glsl", false),
            false);
        return shaders->createShader(PinkShaderName, "PinkBadShaderVS.glsl", "", "PinkBadShaderFS.glsl", "",
                                     vertex.get(), fragment.get());
    }
    if (type == 0)
    {
        CNullShaderManager* shaders = dynamic_cast<CNullShaderManager*>(Driver->getShaderManager());
        return shaders ? shaders->createShader(PinkShaderName) : nullptr;
    }
    return nullptr;
}

void CMaterialRendererManager::createPinkWireFrameRenderPass()
{
    if (!Creation || !Creation->TechniqueOpen)
        return;
    boost::intrusive_ptr<IShader> shader = createPinkWireFrameShader();
    if (!shader)
        // Without a pink program the pass draws nothing, but the technique stays complete.
        os::Printer::log("no pink wire-frame shader for this driver: adding a pass without shader",
                         ELL_ERROR);
    // Read before addPass raises the count, so that it is the index of the new pass.
    const std::uint8_t pass = Creation->PassCount;
    // Without a shader there is no parameter to bind, and after a failed addPass there is no pass
    // to bind it to.
    if (!addPass(shader, pinkRenderState()) || !shader)
        return;
    const std::uint16_t diffuse = shader->getParameterID(ESPT_DIFFUSE_COLOR, ESS_VERTEX);
    if (diffuse == 0xFFFF)
        return;
    STemporaryID parameter =
        addParameterInternal(core::SSharedString(PinkParameterName), ESPT_UNKNOWN, ESPVT_UNKNOWN, -1, true);
    // Kept for endTechnique, because the technique has no record to bind to yet.
    if (SParameterDef* def = getParameterDef(parameter))
        Creation->PinkBinds.push_back({def, pass, diffuse});
}

CMaterialRendererManager::STemporaryID
CMaterialRendererManager::createPinkWireFrameTechnique(const char* name)
{
    // Fails with a null id when the name is taken by another technique, when the limit is reached,
    // or when no renderer is under construction.
    if (!beginTechnique(name, true))
        return STemporaryID();
    createPinkWireFrameRenderPass();
    return endTechnique(false);
}

boost::intrusive_ptr<CMaterialRenderer>
CMaterialRendererManager::createPinkWireFrameMaterialRenderer(const char* name)
{
    // If a renderer of this name is registered already, nothing is built: begin keeps its id, and
    // the call to endMaterialRenderer below returns it. The result is then the existing renderer,
    // which need not be a pink one.
    if (beginMaterialRenderer(name, true))
    {
        beginTechnique("invalid", true);
        createPinkWireFrameRenderPass();
        endTechnique(false);
    }
    return get(endMaterialRenderer());
}

} // namespace video
} // namespace vitrel
