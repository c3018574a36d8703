/*
 * Builds material renderers from effect records and converts render states between the file's
 * packed block and the engine's pass state. The factory method returns a fallback, a renderer
 * already registered under the effect's name, or a new build from the primary effect and its
 * additions. A build picks its profile by driver type, opens a renderer in the manager, adds
 * techniques and passes, declares parameters, binds shader variables, closes the renderer and then
 * writes defaults. Temporary ids tie these steps together while the renderer is open, so their
 * order matters. Effect records are checked against the loaded data before their arrays are read.
 */
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/MaterialLibraryWriter.h"

#include "engine/collada/RecordCheck.h"
#include "engine/collada/SMaterial.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/os/Printer.h"
#include "engine/video/CGLSLShaderManager.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vitrel
{
namespace collada
{

using video::CMaterialRendererManager;
using TemporaryID = CMaterialRendererManager::STemporaryID;

namespace
{

const char* const PinkWireFrameName = "Material PinkWireFrame";

// Takes at most three arguments, all text, so callers turn numbers into strings first. Text beyond
// 511 characters is cut off, and the line still ends in a null.
void logf(ELOG_LEVEL level, const char* format, const char* a, const char* b = "", const char* c = "")
{
    char line[512];
    std::snprintf(line, sizeof(line), format, a, b, c);
    os::Printer::log(line, level);
}

/// One field of the packed render-state block and where it lands in the engine's pass state.
struct SStateField
{
    std::uint8_t Offset; ///< byte offset of the 32-bit word (or byte) in the block
    // Lowest bit of the field within the 32-bit word read at `Offset`.
    std::uint8_t Shift;
    // Size in bits; the mask `(1u << Width) - 1u` needs it to stay below 32.
    std::uint8_t Width;
    std::uint8_t Word; ///< engine word (0 or 1)
    // Lowest bit of the field within the engine word. No two table entries overlap, in the block
    // or in the engine words.
    std::uint8_t EngineShift;
};

// Offsets 0 to 3 are bytes of the first word; 8, 12 and 16 are words.
const SStateField StateFields[] = {
    {0, 0, 4, 0, 0},    // BlendFactorSrc
    {0, 4, 4, 0, 4},    // BlendFactorDest
    {0, 16, 8, 0, 8},   // StencilFuncRef (byte 2)
    {0, 24, 8, 0, 16},  // StencilFuncMask (byte 3)
    {8, 12, 3, 0, 24},  // BlendEquation
    {8, 18, 3, 1, 0},   // StencilFunc
    {8, 21, 3, 1, 3},   // StencilOpFail
    {8, 24, 3, 1, 6},   // StencilOpZFail
    {8, 27, 3, 1, 9},   // StencilOpZPass
    {8, 30, 2, 0, 30},  // CullFace
    {12, 12, 3, 0, 27}, // DepthFunc
    {12, 15, 2, 1, 12}, // PolygonModeFront
    {12, 17, 2, 1, 14}, // PolygonModeBack
    {12, 19, 1, 1, 16}, // BlendEnable
    {12, 20, 1, 1, 17}, // CullFaceEnable
    {12, 21, 1, 1, 18}, // FrontFace
    {12, 22, 1, 1, 19}, // DepthTestEnable
    {12, 23, 1, 1, 20}, // DepthMask
    {12, 25, 1, 1, 21}, // PolygonOffsetFillEnable
    {12, 26, 1, 1, 22}, // PolygonOffsetLineEnable
    {12, 27, 1, 1, 23}, // PolygonOffsetPointEnable
    {12, 28, 1, 1, 24}, // SampleAlphaToCoverageEnable
    {12, 29, 1, 1, 25}, // SampleCoverageEnable
    {12, 30, 1, 1, 26}, // SampleCoverageInvert
    {16, 0, 1, 1, 27},  // StencilTestEnable
};

// Copying the bytes avoids alignment and aliasing trouble. The table's shifts rest on
// little-endian order: byte 2 of the block has to land at bit 16 of the word.
std::uint32_t word(const SRenderStatesGLES& block, std::uint32_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, block.Bytes + offset, 4);
    return value;
}

float real(const SRenderStatesGLES& block, std::uint32_t offset)
{
    float value;
    std::memcpy(&value, block.Bytes + offset, 4);
    return value;
}

/// The render-state bits that differ between every pair of profiles are ignored by the pass.
video::detail::renderpass::SRenderState convertRenderStates(const SRenderStatesGLES& block)
{
    video::detail::renderpass::SRenderState state;
    for (const SStateField& field : StateFields)
    {
        // Example with DepthFunc, {12, 12, 3, 0, 27}: the mask is 7, a word of 0x5000 at byte 12
        // shifted right by 12 gives 5, and that 5 goes to bits 27 to 29 of engine word 0.
        const std::uint32_t mask = (1u << field.Width) - 1u;
        state.setBits(field.Word, field.EngineShift, field.Width,
                      (word(block, field.Offset) >> field.Shift) & mask);
    }
    // These values fill whole words, so they need no table entry. The blend colour is copied as
    // raw bits, the other five as floats.
    state.BlendColor = word(block, 20);
    state.LineWidth = real(block, 40);
    state.PointSize = real(block, 44);
    state.PolygonOffsetFactor = real(block, 48);
    state.PolygonOffsetUnits = real(block, 52);
    state.SampleCoverageValue = real(block, 56);
    return state;
}

} // namespace

// The inverse of `convertRenderStates`, driven by the same table, so a bit field added there is
// carried both ways. The whole-word values are listed by hand in both functions and must be kept
// in step. Block bits that no field covers come out as zero.
SRenderStatesGLES packRenderStates(const video::detail::renderpass::SRenderState& state)
{
    // Must start zeroed, because the fields are ORed in and stale bits would mix with them.
    SRenderStatesGLES block{};
    for (const SStateField& field : StateFields)
    {
        std::uint32_t value;
        std::memcpy(&value, block.Bytes + field.Offset, 4);
        // Several fields share one word, so the word is read back and extended, not overwritten. A
        // StencilFuncRef of 0x80 adds 0x00800000 to the first word and leaves the blend factors
        // beside it intact.
        value |= state.getBits(field.Word, field.EngineShift, field.Width) << field.Shift;
        std::memcpy(block.Bytes + field.Offset, &value, 4);
    }
    std::memcpy(block.Bytes + 20, &state.BlendColor, 4);
    std::memcpy(block.Bytes + 40, &state.LineWidth, 4);
    std::memcpy(block.Bytes + 44, &state.PointSize, 4);
    std::memcpy(block.Bytes + 48, &state.PolygonOffsetFactor, 4);
    std::memcpy(block.Bytes + 52, &state.PolygonOffsetUnits, 4);
    std::memcpy(block.Bytes + 56, &state.SampleCoverageValue, 4);
    return block;
}

namespace
{

/// Null shaders are named by a process-wide number, one per pass built.
int NullShaderCounter = 0;

// Works from the outside in: an array is checked before its elements are visited, because the
// headers of the nested arrays lie inside those elements. One array outside the image rejects the
// whole list.
template <class Pass>
bool techniquesHold(const res::vector<STechnique<Pass>>& techniques)
{
    if (!res::holds(techniques))
        return false;
    for (const STechnique<Pass>& technique : techniques)
    {
        if (!res::holds(technique.Passes))
            return false;
        for (const Pass& pass : technique.Passes)
            if (!res::holds(pass.Binds))
                return false;
    }
    return true;
}

} // namespace

// Pairs `NullTechniques` with `Params0`. A binding finds its shader variable by meaning and stage,
// not by name.
struct SProfileNullTraits
{
    using Pass = SPassNull;
    using Bind = SBindNull;
    static const res::vector<STechnique<SPassNull>>& techniques(const SEffect& e) { return e.NullTechniques; }
    static const res::vector<SNewParam>& params(const SEffect& e) { return e.Params0; }

    static boost::intrusive_ptr<video::IShader> createShader(video::IVideoDriver* driver, const SPassNull&)
    {
        // A 32-bit int prints as at most 11 characters, so 16 bytes hold any counter value with
        // its terminator.
        char name[16];
        std::snprintf(name, sizeof(name), "%d", NullShaderCounter++);
        // With a shader manager of another kind the pass gets a null shader, and its bindings are
        // skipped later.
        auto* manager = dynamic_cast<video::CNullShaderManager*>(driver->getShaderManager());
        return manager ? manager->createShader(name) : nullptr;
    }
    static std::uint16_t findVariable(const video::IShader& shader, const SBindNull& bind)
    {
        return shader.getParameterID(static_cast<video::E_SHADER_PARAMETER_TYPE>(bind.Meaning),
                                     static_cast<video::E_SHADER_STAGE>(bind.Stage), 0);
    }
    static std::string symbol(const SBindNull& bind)
    {
        // The null pointer serves only for its type, which selects the name table of this
        // enumeration.
        const char* const* names =
            video::getStringsInternal(static_cast<video::E_SHADER_PARAMETER_TYPE*>(nullptr));
        // The meaning comes from the file, so it is checked before it indexes the table.
        return bind.Meaning < video::ESPT_COUNT ? names[bind.Meaning] : "unknown";
    }
};

// Pairs `GLES2Techniques` with `Params1`. A binding finds its shader variable by its symbol name
// and stage.
struct SProfileGLES2Traits
{
    using Pass = SPassGLES2;
    using Bind = SBindGLES2;
    static const res::vector<STechnique<SPassGLES2>>& techniques(const SEffect& e)
    {
        return e.GLES2Techniques;
    }
    static const res::vector<SNewParam>& params(const SEffect& e) { return e.Params1; }

    static boost::intrusive_ptr<video::IShader> createShader(video::IVideoDriver* driver,
                                                             const SPassGLES2& pass)
    {
        auto* manager = dynamic_cast<video::CGLSLShaderManager*>(driver->getShaderManager());
        if (!manager)
            return nullptr;
        const char* vertex = res::text(pass.VertexShader);
        const char* vertexDefines = res::text(pass.VertexDefines);
        const char* fragment = res::text(pass.FragmentShader);
        const char* fragmentDefines = res::text(pass.FragmentDefines);
        // The four texts joined form the program's name, so passes with the same four texts ask
        // the manager for the same name.
        const std::string program = std::string(vertex) + vertexDefines + fragment + fragmentDefines;
        return manager->createShader(program.c_str(), vertex, vertexDefines, fragment, fragmentDefines,
                                     nullptr, nullptr);
    }
    static std::uint16_t findVariable(const video::IShader& shader, const SBindGLES2& bind)
    {
        return shader.getParameterID(res::text(bind.Symbol), static_cast<video::E_SHADER_STAGE>(bind.Stage),
                                     0);
    }
    static std::string symbol(const SBindGLES2& bind) { return res::text(bind.Symbol); }
};

namespace
{

/// Whether every array an effect's profile reaches lies in a loaded image.
bool effectHolds(const SEffect& effect)
{
    // Both profiles are checked whatever the driver, so a bad array in the profile not being built
    // also makes the effect unusable.
    return techniquesHold(effect.NullTechniques) && techniquesHold(effect.GLES2Techniques) &&
           res::holds(effect.Params0) && res::holds(effect.Params1);
}

// The order of the tests matters: null and a missing arena are ruled out before the offset is
// taken, and the record's own bytes are checked before `effectHolds` reads the arrays inside it.
bool effectRecordHolds(const SEffect* effect)
{
    return effect && res::Arena::Base &&
           res::Arena::Instance().holds(res::Arena::Instance().offsetOf(effect), sizeof(SEffect)) &&
           effectHolds(*effect);
}

/// Declares the global a shader variable is bound to when the driver has none of that name: a
/// light or light field becomes a whole light.
std::uint16_t declareGlobal(video::IVideoDriver* driver, const char* name,
                            const video::SShaderParameterDef& def)
{
    video::CGlobalMaterialParameterManager* globals = driver->getGlobalMaterialParameterManager();
    if (!globals)
        return 0xFFFF;
    // An existing global is reused as it stands, even when this shader variable has another type
    // or array size; the first declaration decides.
    const std::uint16_t existing = globals->getParameterID(name);
    if (existing != 0xFFFF)
        return existing;
    std::uint32_t type = def.Type;
    std::uint32_t valueType = def.ValueType;
    // Variables that read different fields of one light can then share one global name, since that
    // global holds the whole light.
    if (type == video::ESPT_LIGHT || video::isLightFieldParameterType(type))
    {
        type = video::ESPT_LIGHT;
        valueType = video::ESPVT_LIGHT;
    }
    return globals->addParameter(name, static_cast<video::E_SHADER_PARAMETER_TYPE>(type),
                                 static_cast<video::E_SHADER_PARAMETER_VALUE_TYPE>(valueType), def.ArraySize,
                                 def.SubID);
}

} // namespace

// Runs one build in the driver's manager. The id vectors run parallel to the current effect's
// techniques and new-params and are refilled for each usable effect, so index i or k means the
// same entry in the file and in the vector. A damaged effect, binding or value is logged and left
// out while the rest of the build goes on.
template <class Traits>
boost::intrusive_ptr<video::CMaterialRenderer>
createMaterialRendererForProfile(const CColladaDatabase& database, video::IVideoDriver* driver,
                                 const char* name, const SEffectList& list, CRootSceneNode* root)
{
    if (list.empty() || !driver || !driver->getMaterialRendererManager())
        return nullptr;
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    // Declared ahead of the id vectors, which use the process-buffer allocator, so it outlives
    // them.
    core::SScopedEnableProcessBufferHeapExcess excess;

    // The vectors are sized once for the largest usable effect: effects with 2 and 5 techniques
    // need 5 slots. Unusable effects are passed over because their arrays must not be read, and
    // the build loop skips them by the same test.
    std::size_t maxTechniques = 0;
    std::size_t maxParams = 0;
    for (const SEffectListEntry& entry : list)
        if (effectRecordHolds(entry.Effect))
        {
            maxTechniques = std::max<std::size_t>(maxTechniques, Traits::techniques(*entry.Effect).size());
            maxParams = std::max<std::size_t>(maxParams, Traits::params(*entry.Effect).size());
        }
    std::vector<TemporaryID, core::SProcessBufferAllocator<TemporaryID>> techniqueIds(maxTechniques);
    std::vector<TemporaryID, core::SProcessBufferAllocator<TemporaryID>> paramIds(maxParams);

    const bool began = manager.beginMaterialRenderer(name, true);
    if (began)
    {
        bool first = true;
        for (const SEffectListEntry& entry : list)
        {
            // Taken before the record is checked, so when the first effect is skipped the next one
            // still counts as additional.
            const bool primary = first;
            first = false;
            if (!effectRecordHolds(entry.Effect))
            {
                logf(ELL_ERROR, "%s: an additional effect lies outside its file and is skipped", name);
                continue;
            }
            const SEffect& effect = *entry.Effect;
            const auto& techniques = Traits::techniques(effect);
            const auto& params = Traits::params(effect);

            // Techniques and their passes.
            bool anyBinds = false;
            for (std::uint32_t i = 0; i < techniques.size(); ++i)
            {
                const STechnique<typename Traits::Pass>& technique = techniques[i];
                const char* techniqueName = res::text(technique.Name);
                // The primary effect opens all its techniques anew. An additional effect first
                // looks for a technique of the same name; when there is one, its own passes are
                // not added and only its bindings join.
                techniqueIds[i] = primary ? TemporaryID() : manager.getTechniqueID(techniqueName);
                // Counted for joined techniques too, since their bindings still have to be made
                // below.
                for (const typename Traits::Pass& pass : technique.Passes)
                    if (pass.Binds.size() >= 1)
                        anyBinds = true;
                if (techniqueIds[i] || !manager.beginTechnique(techniqueName, true))
                    continue;
                for (const typename Traits::Pass& pass : technique.Passes)
                {
                    boost::intrusive_ptr<video::IShader> shader = Traits::createShader(driver, pass);
                    // The pass is added even when its shader is null, which keeps pass j of the
                    // technique matched to pass j in the file for the bindings.
                    manager.addRenderPass(shader, convertRenderStates(pass.RenderStates), nullptr);
                }
                techniqueIds[i] = manager.endTechnique(params.empty(), 0);
            }
            // An effect with parameters but no bindings goes on, because its parameters still have
            // to be declared.
            if (params.empty() && !anyBinds)
                continue;

            // Declared parameters.
            for (std::uint32_t k = 0; k < params.size(); ++k)
            {
                const SNewParam& param = params[k];
                const char* paramName = res::text(param.Name);
                if (param.Dimensions > 1)
                    logf(ELL_WARNING, "%s/%s: multidimensional parameters not supported yet", name,
                         paramName);
                // The declared array size is the file's element count; where the values it counts
                // do not lie in the file the shader's size is taken. Kinds without values in the
                // record ("surface", "technique") always declare their count.
                const std::uint32_t elements = res::countAt(param.ElementCount);
                const std::uint32_t elementBytes = valueElementBytes(param.Type);
                std::int32_t arraySize = static_cast<std::int32_t>(elements);
                // An element count of 4 with 16-byte elements needs 64 bytes at `Value` inside the
                // file. If they are not there, the count is dropped and -1 asks for the shader's
                // size.
                if (elementBytes && !res::holds(param.Value, elements, elementBytes))
                {
                    logf(ELL_WARNING, "%s/%s: element count %s does not match the values in the file", name,
                         paramName, std::to_string(elements).c_str());
                    arraySize = -1;
                }
                // An additional effect that names a parameter the renderer already has shares it,
                // so bindings from both effects reach one value. A new name is declared.
                TemporaryID id;
                if (!primary)
                    id = manager.getParameterIDInternal(paramName);
                if (!id)
                    id = manager.addParameterInternal(paramName, static_cast<std::uint16_t>(param.Meaning),
                                                      0xFF, arraySize, true);
                // Stored by position because a binding's `Target` is an index into this effect's
                // new-params.
                paramIds[k] = id;
            }

            // Bindings.
            for (std::uint32_t i = 0; i < techniques.size(); ++i)
            {
                // Bindings come last: they need the passes with their shaders in place and this
                // effect's parameter ids filled in. A technique that could not be opened has no
                // record here and is skipped.
                CMaterialRendererManager::STechniqueRecord* record = manager.getTechnique(techniqueIds[i]);
                if (!record)
                    continue;
                const STechnique<typename Traits::Pass>& technique = techniques[i];
                const char* techniqueName = res::text(technique.Name);
                for (std::uint32_t j = 0; j < technique.Passes.size(); ++j)
                {
                    const typename Traits::Pass& pass = technique.Passes[j];
                    if (pass.Binds.empty())
                        continue;
                    // An additional effect may bind more passes than the technique it joins has.
                    if (j >= record->PassCount || !record->Passes[j].Pass.Shader)
                    {
                        logf(ELL_WARNING,
                             "%s/%s: bindings of a pass the technique lacks or without shader are skipped",
                             name, techniqueName);
                        continue;
                    }
                    const video::IShader& shader = *record->Passes[j].Pass.Shader;
                    for (const typename Traits::Bind& bind : pass.Binds)
                    {
                        // The stage is a raw number from the file and must be in range before it
                        // is cast and used to query the shader.
                        if (bind.Stage >= video::ESS_COUNT)
                        {
                            logf(ELL_WARNING, "%s/%s: a binding names shader stage %s and is skipped", name,
                                 techniqueName, std::to_string(bind.Stage).c_str());
                            continue;
                        }
                        // 0xFFFF means the shader has no such variable. This can happen with a
                        // valid effect, as GLSL compilers drop uniforms a shader does not use, so
                        // only this binding is skipped.
                        const std::uint16_t variable = Traits::findVariable(shader, bind);
                        if (variable == 0xFFFF)
                        {
                            logf(ELL_WARNING, "%s/%s: invalid bind symbol: %s", name, techniqueName,
                                 Traits::symbol(bind).c_str());
                            continue;
                        }
                        const auto stage = static_cast<video::E_SHADER_STAGE>(bind.Stage);
                        const video::SShaderParameterDef& def = shader.getParameter(stage, variable);
                        // Kind 1 binds to a driver-wide global by name; any other kind is read as
                        // an index into this effect's new-params.
                        if (bind.Kind == 1)
                        {
                            // A name the globals refuse (the empty one) declares nothing, and the
                            // binding of no global is refused in turn.
                            const char* globalName = res::text(bind.getGlobalName());
                            // The global belongs to the driver, not to this renderer, so renderers
                            // that bind the same name share its value.
                            const std::uint16_t globalId = declareGlobal(driver, globalName, def);
                            manager.bindGlobalParameter(globalId, techniqueIds[i],
                                                        static_cast<std::uint8_t>(j), variable, bind.Stage);
                            continue;
                        }
                        if (bind.Target >= params.size())
                        {
                            logf(ELL_WARNING, "%s/%s: a binding names no declared parameter and is skipped",
                                 name, techniqueName);
                            continue;
                        }
                        const TemporaryID parameter = paramIds[bind.Target];
                        // Value type 17 binds with the type the shader variable reports. Other
                        // types bind with the type in the manager's parameter definition, and
                        // without a definition nothing is bound.
                        if (params[bind.Target].Type == 17)
                        {
                            manager.bindParameter(parameter, def.Type, techniqueIds[i],
                                                  static_cast<std::uint8_t>(j), variable, bind.Stage);
                        }
                        else if (const CMaterialRendererManager::SParameterDef* pdef =
                                     manager.getParameterDef(parameter))
                        {
                            manager.bindParameter(parameter, pdef->Type, techniqueIds[i],
                                                  static_cast<std::uint8_t>(j), variable, bind.Stage);
                        }
                    }
                }
            }
        }
    }

    // A start refused because the name is taken ends with that renderer; one refused while another
    // build is open leaves that build alone.
    const std::uint16_t id = began || !manager.isCreatingMaterialRenderer() ? manager.endMaterialRenderer()
                                                                            : std::uint16_t(0xFFFF);
    boost::intrusive_ptr<video::CMaterialRenderer> renderer = manager.get(id);

    // Only a renderer built by this call gets defaults; one found under a taken name keeps its
    // values.
    if (began && renderer)
    {
        // Defaults: renderer parameters and each effect's new-params are walked in step by name.
        const std::uint16_t count = renderer->getParameterCount();
        // Runs on across the effects and moves only on a match. With renderer parameters A, B, C,
        // a primary declaring A and B sets 0 and 1 and stops at C; an additional effect declaring
        // A and C then skips its A and sets C, so the primary's default for A stands. This relies
        // on the renderer keeping its parameters in declaration order.
        std::uint16_t p = 0;
        for (const SEffectListEntry& entry : list)
        {
            if (p >= count)
                break;
            if (!effectRecordHolds(entry.Effect))
                continue;
            const res::vector<SNewParam>& params = Traits::params(*entry.Effect);
            std::uint32_t q = 0;
            while (p < count)
            {
                const video::SShaderParameterDef* def = renderer->getParameterDef(p);
                // A missing definition or a null name becomes an empty string, because `strcmp`
                // must not be given null.
                const char* wanted = def && def->Name.c_str() ? def->Name.c_str() : "";
                while (q < params.size() && std::strcmp(res::text(params[q].Name), wanted) != 0)
                    ++q;
                // This effect lacks the wanted name, so the next effect tries the same parameter
                // from the start of its own list.
                if (q >= params.size())
                    break;
                // The effect's own database is passed because an additional effect may come from
                // another file, where its images are found. The result is not used: a refused
                // value is reported and the walk moves on.
                setMaterialParameterFrom(renderer, p, params[q], root, &entry.Database);
                ++p;
            }
        }
    }
    if (!renderer)
        logf(ELL_ERROR, "failed to create material renderer %s", name);
    return renderer;
}

// The template's body is in this source file and the header only declares it, so other files link
// against these two instantiations.
template boost::intrusive_ptr<video::CMaterialRenderer>
createMaterialRendererForProfile<SProfileNullTraits>(const CColladaDatabase&, video::IVideoDriver*,
                                                     const char*, const SEffectList&, CRootSceneNode*);
template boost::intrusive_ptr<video::CMaterialRenderer>
createMaterialRendererForProfile<SProfileGLES2Traits>(const CColladaDatabase&, video::IVideoDriver*,
                                                      const char*, const SEffectList&, CRootSceneNode*);

boost::intrusive_ptr<video::CMaterialRenderer>
createMaterialRenderer(const CColladaDatabase& database, video::IVideoDriver* driver, const char* name,
                       const SEffectList& list, CRootSceneNode* root)
{
    if (!driver)
        return nullptr;
    const std::uint32_t type = driver->getDriverType();
    // The low bits are tested first, so a type that mixes both groups, such as 0x9, gets no
    // renderer. 0x8 and 0x10 take the GLES2 profile, 0 the null profile, and 0x20 falls through to
    // null.
    if (type & 0x7u)
        return nullptr;
    if (type & 0x18u)
        return createMaterialRendererForProfile<SProfileGLES2Traits>(database, driver, name, list, root);
    if (type == 0)
        return createMaterialRendererForProfile<SProfileNullTraits>(database, driver, name, list, root);
    return nullptr;
}

// The list already holds the primary effect when this is called. An override should append,
// because the build treats the first entry as the primary.
void CColladaFactory::getAdditionalEffects(const CColladaDatabase&, SEffect*, SEffectList&) {}

// The file name is ignored by default, so effects with the same id in two files share the renderer
// built first. An override can add the file name to keep them apart.
core::stringc CColladaFactory::getEffectName(const CColladaDatabase&, const char* effectId, const char*)
{
    return effectId ? effectId : "";
}

boost::intrusive_ptr<video::CMaterialRenderer>
CColladaFactory::createMaterialRenderer(const CColladaDatabase&, video::IVideoDriver*, SEffect*,
                                        CRootSceneNode*)
{
    return nullptr;
}

boost::intrusive_ptr<video::CMaterialRenderer>
CColladaFactory::createMaterialRenderer(const CColladaDatabase& database, video::IVideoDriver* driver,
                                        SEffect* effect, const char* effectId, const char* fileName,
                                        CRootSceneNode* root)
{
    if (!driver || !driver->getMaterialRendererManager())
        return nullptr;
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    if (!effect)
    {
        os::Printer::log("Effect could not be loaded, using pink wireframe.", ELL_ERROR);
        return manager.createPinkWireFrameMaterialRenderer(PinkWireFrameName);
    }
    // Checked before the record is handed to `getAdditionalEffects`, whose override may read it.
    if (!effectRecordHolds(effect))
    {
        logf(ELL_ERROR, "Effect %s reaches outside its file, using pink wireframe.",
             effectId ? effectId : "");
        return manager.createPinkWireFrameMaterialRenderer(PinkWireFrameName);
    }
    const core::stringc name = getEffectName(database, effectId, fileName);
    // A renderer found by name is returned as it is: the effect, the additional effects and `root`
    // of this call have no influence on it.
    const std::uint16_t existing = manager.getId(name.c_str());
    if (existing != 0xFFFF)
        return manager.get(existing);
    SEffectList list;
    // Has to go in first, since the build opens the first entry's techniques without looking for
    // existing ones.
    list.push_back({database, effect});
    getAdditionalEffects(database, effect, list);
    // The qualifier is needed: inside the class the plain name finds the member overloads and
    // hides the free function.
    return collada::createMaterialRenderer(database, driver, name.c_str(), list, root);
}

} // namespace collada
} // namespace vitrel
