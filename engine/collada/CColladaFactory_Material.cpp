/*
 * Turns parameter values stored in a loaded file's records into live shader parameters, and builds
 * a material from its record. Renderer defaults (SNewParam) and material values (SParam) meet in
 * applyValue, which checks element count, file bounds and type match before it writes anything.
 * Samplers are then resolved to textures through the file that holds the image, and light URLs are
 * queued on the root scene node. The factory method first looks for an existing material on the
 * root, then gets a renderer, then fills a new material from the record.
 */
#include "engine/collada/CColladaFactory.h"

#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/MeshRecordCheck.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SMaterial.h"
#include "engine/core/matrix4.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/ITexture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vitrel
{
namespace collada
{

namespace
{

// Indexed by kind, so the order must match the enum below entry for entry: 4 gives "float" and 20
// gives "technique".
const char* const ParameterStrings[] = {
    "int",         "int2",     "int3",     "int4",     "float",     "float2",    "float3",
    "float4",      "float2x2", "float3x3", "float4x4", "sampler2D", "sampler3D", "samplerCube",
    "samplerRect", "color",    "colorf",   "light",    "surface",   "url",       "technique"};
const std::uint32_t KindCount = sizeof(ParameterStrings) / sizeof(ParameterStrings[0]);

// Functions below do arithmetic on these numbers. The int and float vectors must stay in runs of
// rising width, and the kinds up to KIND_LIGHT must keep the order of the value types.
enum : std::uint32_t
{
    KIND_INT = 0,
    KIND_INT2,
    KIND_INT3,
    KIND_INT4,
    KIND_FLOAT,
    KIND_FLOAT2,
    KIND_FLOAT3,
    KIND_FLOAT4,
    KIND_FLOAT2X2,
    KIND_FLOAT3X3,
    KIND_FLOAT4X4,
    KIND_SAMPLER2D,
    KIND_SAMPLER3D,
    KIND_SAMPLERCUBE,
    KIND_SAMPLERRECT,
    KIND_COLOR,
    KIND_COLORF,
    KIND_LIGHT,
    KIND_SURFACE,
    KIND_URL,
    KIND_TECHNIQUE
};

/// Bytes one element of a kind occupies in the values; references (samplers, light and URL
/// strings) are 4-byte cells. 0 for kinds without values.
std::uint32_t elementBytes(std::uint32_t kind)
{
    return valueElementBytes(kind);
}

/// The value type a kind writes; 255 for none.
std::uint32_t writtenValueType(std::uint32_t kind)
{
    // Value types run one ahead of the kinds up to KIND_LIGHT, so float (4) becomes 5 and light
    // (17) becomes 18.
    return kind <= KIND_LIGHT ? kind + 1 : static_cast<std::uint32_t>(video::ESPVT_UNKNOWN);
}

/// Which kinds a target value type takes.
bool accepts(std::uint32_t valueType, std::uint32_t kind)
{
    // Each kind is one bit, so a set of allowed kinds fits in one 32-bit mask; the highest kind,
    // technique, is bit 20.
    auto bit = [](std::uint32_t k) { return 1u << k; };
    std::uint32_t mask = 0;
    switch (valueType)
    {
    case video::ESPVT_INT:
        // A scalar target takes a vector of its own base type, or a lone scalar of the other. An
        // int3 can feed an int, but an int2 cannot feed a float.
        mask = bit(KIND_INT) | bit(KIND_INT2) | bit(KIND_INT3) | bit(KIND_INT4) | bit(KIND_FLOAT);
        break;
    case video::ESPVT_INT2:
        // A vector target needs its own width or more, since applyValue can drop components but
        // has none to fill in.
        mask = bit(KIND_INT2) | bit(KIND_INT3) | bit(KIND_INT4);
        break;
    case video::ESPVT_INT3:
        mask = bit(KIND_INT3) | bit(KIND_INT4);
        break;
    case video::ESPVT_INT4:
        mask = bit(KIND_INT4);
        break;
    case video::ESPVT_FLOAT:
        mask = bit(KIND_INT) | bit(KIND_FLOAT) | bit(KIND_FLOAT2) | bit(KIND_FLOAT3) | bit(KIND_FLOAT4);
        break;
    case video::ESPVT_FLOAT2:
        mask = bit(KIND_FLOAT2) | bit(KIND_FLOAT3) | bit(KIND_FLOAT4);
        break;
    case video::ESPVT_FLOAT3:
        mask = bit(KIND_FLOAT3) | bit(KIND_FLOAT4);
        break;
    case video::ESPVT_FLOAT4:
        mask = bit(KIND_FLOAT4) | bit(KIND_COLOR) | bit(KIND_COLORF);
        break;
    case video::ESPVT_FLOAT2X2:
        mask = bit(KIND_FLOAT2X2);
        break;
    case video::ESPVT_FLOAT3X3:
        mask = bit(KIND_FLOAT3X3);
        break;
    case video::ESPVT_FLOAT4X4:
        mask = bit(KIND_FLOAT4X4);
        break;
    case video::ESPVT_SAMPLER2D:
        mask = bit(KIND_SAMPLER2D);
        break;
    case video::ESPVT_SAMPLER3D:
        mask = bit(KIND_SAMPLER3D);
        break;
    case video::ESPVT_SAMPLERCUBE:
        mask = bit(KIND_SAMPLERCUBE);
        break;
    case video::ESPVT_SAMPLERRECT:
        mask = bit(KIND_SAMPLERRECT);
        break;
    case video::ESPVT_COLOR:
    case video::ESPVT_COLORF:
        // Colours need at least three components, so int2 and float2 are left out.
        mask = bit(KIND_INT3) | bit(KIND_INT4) | bit(KIND_FLOAT3) | bit(KIND_FLOAT4) | bit(KIND_COLOR) |
               bit(KIND_COLORF);
        break;
    case video::ESPVT_LIGHT:
        mask = bit(KIND_LIGHT) | bit(KIND_URL);
        break;
    default:
        break;
    }
    // The range test has to come first: kind is read from a record, and shifting a 32-bit value by
    // 32 or more is undefined.
    return kind < 32 && (mask & bit(kind)) != 0;
}

/// Components of the int and float vector kinds; 0 for the others.
std::uint32_t componentsOfKind(std::uint32_t kind)
{
    if (kind <= KIND_INT4)
        return kind - KIND_INT + 1;
    // float2 is kind 5, and 5 - 4 + 1 gives 2.
    if (kind >= KIND_FLOAT && kind <= KIND_FLOAT4)
        return kind - KIND_FLOAT + 1;
    return 0;
}

/// Components of the int and float vector value types; 0 for the others.
std::uint32_t componentsOfValueType(std::uint32_t valueType)
{
    if (valueType >= video::ESPVT_INT && valueType <= video::ESPVT_INT4)
        return valueType - video::ESPVT_INT + 1;
    if (valueType >= video::ESPVT_FLOAT && valueType <= video::ESPVT_FLOAT4)
        return valueType - video::ESPVT_FLOAT + 1;
    // Colours end up here, and applyValue takes the 0 to mean that the target must not be
    // narrowed.
    return 0;
}

// Compares a 4x4 matrix with identity to within about one millionth per cell. Swapping rows and
// columns does not change the answer, so the storage order does not matter here.
bool isIdentity(const float* m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const float v = m[row * 4 + column];
            if (row == column ? (v < 0.999999f || v > 1.000001f) : std::fabs(v) > 1e-6f)
                return false;
        }
    return true;
}

// A format may use fewer strings than are passed, because snprintf ignores surplus arguments, but
// it takes them strictly in the order a, b, c, d.
void logValueError(const char* format, const char* a, const char* b, const char* c = "", const char* d = "")
{
    char line[512];
    // Text beyond 511 characters is cut and the line still ends with a null.
    std::snprintf(line, sizeof(line), format, a, b, c, d);
    os::Printer::log(line, ELL_ERROR);
}

/// A parameter source: kind, element count and values of an `SParam` or `SNewParam`.
struct SSource
{
    std::uint32_t Kind;
    // Refers into the record, so an SSource must not outlive it; callers build one as a temporary
    // for a single applyValue call.
    const res::RelPtr<std::uint32_t>& ElementCount;
    const res::RelPtr<void>& Value;
};

/// The texture an image record carries, through the file that holds the record: the database's
/// own, or, for a material taken from another file, the cached file it lies in.
video::ITexture* imageTexture(const CColladaDatabase* database, const SImage& image)
{
    CResFile* file = database ? database->getResFile() : nullptr;
    // Ownership is decided by address: the whole record must lie inside the database's file, or
    // the manager is asked instead. A null database goes straight to the manager.
    if (!file || !liesInFile(file->getFile(), &image, sizeof(SImage)))
        file =
            CResFileManager::Inst ? CResFileManager::Inst->findFileHolding(&image, sizeof(SImage)) : nullptr;
    return file ? file->getFile().getObject(image.Texture) : nullptr;
}

template <class Target>
void addLink(CRootSceneNode* root, Target* target, std::uint16_t p, std::uint32_t e, const res::String& url)
{
    // Wrapping the raw target works because intrusive_ptr keeps its count in the object, so this
    // pointer joins the existing owners.
    root->addURLToResolve(boost::intrusive_ptr<Target>(target), p, e, url);
}

/// Applies the value rules: writes the source into parameter `p` of `target` (a renderer's
/// defaults or a material); false after a reported error.
template <class Target>
bool applyValue(Target& target, const char* rendererName, std::uint16_t p, const SSource& source,
                CRootSceneNode* root, const CColladaDatabase* database)
{
    const video::SShaderParameterDef* def = target.getParameterDef(p);
    if (!def)
        return false;
    const char* paramName = def->Name.c_str() ? def->Name.c_str() : "";
    const std::uint32_t count = res::countAt(source.ElementCount);
    const std::uint32_t bytes = elementBytes(source.Kind);
    // Values are read only where the count says they lie inside the file.
    const bool valuesHold = res::holds(source.Value, count, bytes);
    // The source may be longer than the parameter's array but not shorter. With an array size of
    // 4, a count of 3 writes nothing at all.
    if (count < def->ArraySize || !valuesHold)
    {
        logValueError("Not enough elements in parameter array \"%s/%s\"", rendererName, paramName);
        return false;
    }
    // The code after this picks its casts by the target type alone, so a kind that got past
    // unmatched would be read with the wrong layout.
    if (!accepts(def->ValueType, source.Kind))
    {
        const char* const* names =
            video::getStringsInternal(static_cast<video::E_SHADER_PARAMETER_VALUE_TYPE*>(nullptr));
        const char* want = def->ValueType < video::ESPVT_COUNT ? names[def->ValueType] : "unknown";
        logValueError("parameter type mismatch when setting \"%s/%s\": want %s, got %s", rendererName,
                      paramName, want, getParameterString(source.Kind));
        return false;
    }
    const std::uint8_t* values = static_cast<const std::uint8_t*>(source.Value.get());
    switch (def->ValueType)
    {
    case video::ESPVT_FLOAT2X2:
    case video::ESPVT_FLOAT3X3:
        return true;
    case video::ESPVT_FLOAT4X4:
        for (std::uint32_t e = 0; e < def->ArraySize; ++e)
        {
            float m[16];
            // Elements are 64 bytes apart, 16 floats of 4 bytes, so element 2 starts at byte 128.
            std::memcpy(m, values + 64u * e, sizeof(m));
            // An identity element is not written, so the target keeps the value it already has
            // there.
            if (isIdentity(m))
                continue;
            core::CMatrix4<float> matrix;
            std::memcpy(matrix.pointer(), m, sizeof(m));
            target.setParameter(p, e, matrix);
        }
        return true;
    case video::ESPVT_SAMPLER2D:
    case video::ESPVT_SAMPLER3D:
    case video::ESPVT_SAMPLERCUBE:
    case video::ESPVT_SAMPLERRECT:
    {
        // Only the first element's slot is resolved to its image when the file is loaded; the
        // cells of later elements still hold file indices and are not followed.
        if (def->ArraySize == 0 || count == 0)
            return true;
        const auto& slot = *reinterpret_cast<const res::RelPtr<SImageSlot>*>(values);
        // Two links are followed, cell to slot and slot to image, each checked before it is read.
        // A missing image counts as success and leaves the sampler unchanged.
        if (!res::holds(slot, 1) || !res::holds(slot->Image, 1))
            return true;
        if (video::ITexture* texture = imageTexture(database, *slot->Image.get()))
        {
            // The setter is given the address of an intrusive_ptr, not the texture itself, so one
            // has to exist for the length of the call.
            const boost::intrusive_ptr<video::ITexture> held(texture);
            target.setParameter(p, 0, static_cast<video::E_SHADER_PARAMETER_VALUE_TYPE>(def->ValueType),
                                &held);
        }
        return true;
    }
    case video::ESPVT_LIGHT:
        // Without a root there is nowhere to queue the URLs, so the parameter is accepted and left
        // unlinked.
        if (!root)
            return true;
        for (std::uint32_t e = 0; e < def->ArraySize; ++e)
        {
            const res::String& url = reinterpret_cast<const res::String*>(values)[e];
            const char* text = res::text(url);
            // The first empty or bare "#" URL ends the list: with "#a", "#", "#b" only element 0
            // is linked.
            if (!*text || std::strcmp(text, "#") == 0)
                break;
            addLink(root, &target, p, e, url);
        }
        return true;
    default:
        break;
    }
    // A wider vector feeding a narrower one gives its first components; the engine's conversion
    // then turns ints and floats into each other and colours into their forms.
    const std::uint32_t sourceComponents = componentsOfKind(source.Kind);
    const std::uint32_t targetComponents = componentsOfValueType(def->ValueType);
    // The second test keeps colours out: a float4 feeding a colour compares 4 with 0 and goes to
    // the conversion whole.
    if (sourceComponents > targetComponents && targetComponents != 0)
    {
        // Components move as raw 32-bit words, so floats keep their bits. For float4 into float2,
        // element 1 is read from byte 16 and written at word 2.
        std::vector<std::uint32_t> narrowed(std::size_t(def->ArraySize) * targetComponents);
        for (std::uint32_t e = 0; e < def->ArraySize; ++e)
            std::memcpy(&narrowed[std::size_t(e) * targetComponents], values + std::size_t(e) * bytes,
                        4u * targetComponents);
        // Describes the narrowed data: base type of the source, width of the target. For float4
        // into float2 it is ESPVT_FLOAT + 2 - 1, which is ESPVT_FLOAT2, at 8 bytes an element.
        const std::uint32_t type =
            (source.Kind <= KIND_INT4 ? video::ESPVT_INT : video::ESPVT_FLOAT) + targetComponents - 1;
        target.setParameterCvt(p, static_cast<video::E_SHADER_PARAMETER_VALUE_TYPE>(type), narrowed.data(),
                               static_cast<int>(4 * targetComponents));
        return true;
    }
    // Matrices, samplers and lights have returned by now, and a url matches only a light, so the
    // kind is at most KIND_COLORF and has a real value type.
    target.setParameterCvt(p,
                           static_cast<video::E_SHADER_PARAMETER_VALUE_TYPE>(writtenValueType(source.Kind)),
                           values, static_cast<int>(bytes));
    return true;
}

} // namespace

const char* getParameterString(std::uint32_t kind)
{
    return kind < KindCount ? ParameterStrings[kind] : "unknown";
}

// The database is passed apart from the root, so images can still be looked up in it when root is
// null.
bool setMaterialParameterFrom(const boost::intrusive_ptr<video::CMaterialRenderer>& renderer,
                              std::uint16_t index, SNewParam& param, CRootSceneNode* root,
                              const CColladaDatabase* database)
{
    if (!renderer)
        return false;
    return applyValue(*renderer, renderer->getName(), index, {param.Type, param.ElementCount, param.Value},
                      root, database);
}

bool setMaterialParameter(const boost::intrusive_ptr<video::CMaterialRenderer>& renderer, std::uint16_t index,
                          SNewParam& param, CRootSceneNode* root)
{
    // With no root there is no database either, and imageTexture then relies on the file manager.
    return setMaterialParameterFrom(renderer, index, param, root, root ? &root->getDatabase() : nullptr);
}

boost::intrusive_ptr<video::CMaterial>
createMaterial(const CColladaDatabase& database, video::IVideoDriver*,
               const boost::intrusive_ptr<video::CMaterialRenderer>& renderer, SMaterial& record,
               CRootSceneNode* root)
{
    if (!renderer)
        return nullptr;
    boost::intrusive_ptr<video::CMaterial> material =
        video::CMaterial::allocate(renderer, res::text(record.Id), 0);
    if (!material)
        return nullptr;
    if (!res::holds(record.Params))
    {
        logValueError("Material %s: its parameters lie outside the file and are skipped%s",
                      res::text(record.Id), "");
        // The caller still gets a usable material, with the values it was allocated with.
        return material;
    }
    for (SParam& param : record.Params)
    {
        const std::uint16_t p = renderer->getParameterID(res::text(param.Name), 0);
        // The renderer has no parameter of this name. Unless the entry selects a technique, it is
        // passed over without a log line.
        if (p == 0xFFFF)
        {
            if (param.Type != KIND_TECHNIQUE)
                continue;
            // The technique's name is the second word of the values.
            if (!res::holds(param.Value, 2, 4))
                continue;
            const res::String& name = reinterpret_cast<const res::String*>(param.Value.get())[1];
            const std::uint8_t technique = renderer->getTechniqueID(res::text(name));
            // 255 marks a technique the renderer does not know; the material then keeps its
            // current base technique.
            if (technique != 255)
                material->getState().BaseTechnique = technique;
            continue;
        }
        // The result is not used, so one refused parameter does not stop the rest of the record
        // from being applied.
        applyValue(*material, renderer->getName(), p, {param.Type, param.ElementCount, param.Value}, root,
                   &database);
    }
    return material;
}

boost::intrusive_ptr<video::CMaterial> CColladaFactory::createMaterial(const CColladaDatabase& database,
                                                                       video::IVideoDriver* driver,
                                                                       SMaterial* material,
                                                                       CRootSceneNode* root)
{
    if (!material)
        return nullptr;
    // An id the root already knows ends the call here, before a renderer is made or the record is
    // applied again.
    if (root)
        if (boost::intrusive_ptr<video::CMaterial> existing = root->hasMaterial(res::text(material->Id)))
            return existing;
    const char* url = res::text(material->EffectURL);
    // Drops the first character, so "#metal" becomes "metal". An empty URL is left alone, since
    // stepping on would pass its terminator.
    const char* effectId = *url ? url + 1 : url;
    boost::intrusive_ptr<video::CMaterialRenderer> renderer = createMaterialRenderer(
        database, driver, material->Effect.get(), effectId, res::text(material->ExternalFile), root);
    if (!renderer)
        return nullptr;
    // The qualifier is needed: inside this member, a plain createMaterial would find the class's
    // own methods and not the free function.
    return collada::createMaterial(database, driver, renderer, *material, root);
}

} // namespace collada
} // namespace vitrel
