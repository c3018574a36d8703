// The material library written beside a batch-mesh file set: a resource image whose materials
// name their effects in the resource files the renderers were built from.
#include "engine/collada/MaterialLibraryWriter.h"

#include "engine/collada/CResFileManager.h"
#include "engine/collada/SMaterial.h"
#include "engine/core/matrix4.h"
#include "engine/io/IWriteFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/ITexture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vitrel
{
namespace collada
{

namespace
{

// Root record offsets of the libraries written here, and record sizes.
constexpr std::uint32_t RootSize = 188;
constexpr std::uint32_t RootUpAxis = 12;
constexpr std::uint32_t RootImages = 76;
constexpr std::uint32_t RootEffects = 84;
constexpr std::uint32_t EffectRecordSize = 116;
constexpr std::uint32_t TechniqueRecordSize = 12;
constexpr std::uint32_t NullPassSize = 224;
constexpr std::uint32_t NullPassStates = 140;
constexpr std::uint32_t GLES2PassSize = 116;
constexpr std::uint32_t GLES2PassStates = 28;
constexpr std::uint32_t RootMaterials = 92;
constexpr std::uint32_t ImageRecordSize = 20;
constexpr std::uint32_t MaterialRecordSize = 36;
constexpr std::uint32_t ParamRecordSize = 24;
constexpr std::uint32_t HeaderSize = 60;
constexpr std::uint32_t KindTechnique = 20;

/// A resource image under construction: the data (beginning with the root record), the string
/// table and the references between them, laid out and relocated by `build`.
class CImageBuilder
{
public:
    CImageBuilder() : Data(RootSize, 0) {}

    /// `size` zeroed bytes (rounded up to 4) at the end of the data; their offset.
    std::uint32_t alloc(std::uint32_t size)
    {
        const std::uint32_t at = static_cast<std::uint32_t>(Data.size());
        Data.resize(Data.size() + (size + 3) / 4 * 4, 0);
        return at;
    }
    void put(std::uint32_t at, std::uint32_t value) { std::memcpy(&Data[at], &value, 4); }
    void putBytes(std::uint32_t at, const void* bytes, std::uint32_t size)
    {
        std::memcpy(&Data[at], bytes, size);
    }
    /// The data word at `at` refers to data offset `target`.
    void ref(std::uint32_t at, std::uint32_t target) { Refs.push_back({at, false, target}); }
    /// The data word at `at` refers to `text` in the string table (stored once).
    void refString(std::uint32_t at, const std::string& text)
    {
        auto known = StringAt.find(text);
        std::uint32_t place;
        if (known != StringAt.end())
            place = known->second;
        else
        {
            // A length word (not read by the loader), then the text, its terminator and padding.
            const std::uint32_t start = static_cast<std::uint32_t>(Strings.size());
            const std::uint32_t length = static_cast<std::uint32_t>(text.size() + 1);
            Strings.resize(start + 4 + (length + 3) / 4 * 4, 0);
            std::memcpy(&Strings[start], &length, 4);
            std::memcpy(&Strings[start + 4], text.data(), text.size());
            place = start + 4;
            StringAt.emplace(text, place);
        }
        Refs.push_back({at, true, place});
    }
    /// A counted array of `count` zeroed records at the data word pair `countAt`; its offset.
    std::uint32_t array(std::uint32_t countAt, std::uint32_t count, std::uint32_t recordSize)
    {
        put(countAt, count);
        if (count == 0)
            return 0;
        const std::uint32_t records = alloc(count * recordSize);
        ref(countAt + 4, records);
        return records;
    }

    /// The image's bytes: header, relocation table (the header's table and root fields, then every
    /// reference), strings, data and an empty external-name record. File base 0.
    std::vector<std::uint8_t> build() const
    {
        const std::uint32_t n = static_cast<std::uint32_t>(2 + Refs.size());
        const std::uint32_t tableEnd = HeaderSize + 4 * n;
        const std::uint32_t root = tableEnd + static_cast<std::uint32_t>(Strings.size());
        const std::uint32_t external = root + static_cast<std::uint32_t>(Data.size());
        const std::uint32_t size = external + 4;
        std::vector<std::uint8_t> image(size, 0);
        auto put32 = [&](std::uint32_t at, std::uint32_t value) { std::memcpy(&image[at], &value, 4); };
        std::memcpy(image.data(), "BRES", 4);
        put32(8, HeaderSize);
        put32(12, size);
        put32(16, n);
        put32(24, HeaderSize);
        put32(28, tableEnd);
        put32(32, root);
        put32(36, external);
        put32(HeaderSize, 24);
        put32(HeaderSize + 4, 32);
        std::memcpy(&image[tableEnd], Strings.data(), Strings.size());
        std::memcpy(&image[root], Data.data(), Data.size());
        for (std::size_t i = 0; i < Refs.size(); ++i)
        {
            const SRef& r = Refs[i];
            put32(HeaderSize + 8 + 4 * static_cast<std::uint32_t>(i), root + r.At);
            put32(root + r.At, r.ToString ? tableEnd + r.Target : root + r.Target);
        }
        return image;
    }

private:
    struct SRef
    {
        std::uint32_t At;
        bool ToString;
        std::uint32_t Target;
    };
    std::vector<std::uint8_t> Data;
    std::vector<std::uint8_t> Strings;
    std::map<std::string, std::uint32_t> StringAt;
    std::vector<SRef> Refs;
};

/// The record value kind that writes value type `type` back unchanged; −1 for value types a
/// material record does not carry (bytes, the 2×2 and 3×3 matrices that loading ignores, lights).
int kindOf(std::uint8_t type)
{
    switch (type)
    {
    case video::ESPVT_UBYTE:
    case video::ESPVT_FLOAT2X2:
    case video::ESPVT_FLOAT3X3:
    case video::ESPVT_LIGHT:
        return -1;
    default:
        // int … colorf are kinds 0 … 16 in the same order, one below the value types.
        return type >= video::ESPVT_INT && type <= video::ESPVT_COLORF ? type - 1 : -1;
    }
}

/// The parameters of `material` as records of the material at data offset `record`.
void writeParameters(CImageBuilder& out, std::uint32_t record, const video::CMaterial& material,
                     std::map<std::string, std::uint32_t>& images, std::vector<std::string>& imageNames)
{
    const video::CMaterialRenderer& renderer = *material.getMaterialRenderer();
    struct SEntry
    {
        std::uint16_t Id;
        int Kind;
    };
    std::vector<SEntry> entries;
    for (std::uint16_t p = 0; p < renderer.getParameterCount(); ++p)
    {
        const video::SShaderParameterDef* def = renderer.getParameterDef(p);
        const int kind = def && !def->empty() && def->ArraySize != 0 ? kindOf(def->ValueType) : -1;
        if (kind >= 0)
            entries.push_back({p, kind});
    }
    const std::uint8_t technique = material.getState().BaseTechnique;
    const bool writeTechnique = technique != 0 && renderer.getTechnique(technique);
    const std::uint32_t params = out.array(
        record + 16, static_cast<std::uint32_t>(entries.size() + (writeTechnique ? 1 : 0)), ParamRecordSize);
    std::uint32_t at = params;
    for (const SEntry& entry : entries)
    {
        const video::SShaderParameterDef& def = *renderer.getParameterDef(entry.Id);
        const std::uint32_t count = def.ArraySize;
        out.refString(at + 4, def.Name.c_str());
        out.put(at + 8, static_cast<std::uint32_t>(entry.Kind));
        const std::uint32_t countAt = out.alloc(4);
        out.put(countAt, count);
        out.ref(at + 16, countAt);
        const std::uint32_t bytes = valueElementBytes(static_cast<std::uint32_t>(entry.Kind));
        const std::uint32_t values = out.alloc(bytes * count);
        out.ref(at + 20, values);
        if (def.ValueType == video::ESPVT_FLOAT4X4)
        {
            for (std::uint32_t e = 0; e < count; ++e)
            {
                core::CMatrix4<float> matrix;
                material.getParameter(entry.Id, e, matrix);
                out.putBytes(values + 64 * e, matrix.pointer(), 64);
            }
        }
        else if (video::isSamplerValueType(def.ValueType))
        {
            // Loading follows the image slot of the first element only.
            boost::intrusive_ptr<video::ITexture> texture;
            material.getParameter(entry.Id, 0u, texture);
            std::int32_t image = -1;
            if (texture && !texture->getName().empty())
            {
                const std::string name = texture->getName().c_str();
                auto known = images.find(name);
                if (known == images.end())
                {
                    known = images.emplace(name, static_cast<std::uint32_t>(imageNames.size())).first;
                    imageNames.push_back(name);
                }
                image = static_cast<std::int32_t>(known->second);
            }
            const std::uint32_t slot = out.alloc(4);
            out.put(slot, static_cast<std::uint32_t>(image));
            out.ref(values, slot);
        }
        else
        {
            for (std::uint32_t e = 0; e < count; ++e)
            {
                alignas(16) std::uint8_t value[64] = {};
                material.getParameter(
                    entry.Id, e, static_cast<video::E_SHADER_PARAMETER_VALUE_TYPE>(def.ValueType), value);
                out.putBytes(values + bytes * e, value, bytes);
            }
        }
        at += ParamRecordSize;
    }
    if (writeTechnique)
    {
        // A parameter of kind "technique" under a name no renderer parameter has: its values'
        // second word names the base technique.
        out.refString(at + 4, "technique");
        out.put(at + 8, KindTechnique);
        const std::uint32_t values = out.alloc(8);
        out.refString(values + 4, renderer.getTechnique(technique)->Name.c_str());
        out.ref(at + 20, values);
    }
}

/// The program files of every pass of `renderer`, in technique and pass order, or false when a
/// pass's shader is not an OpenGL ES 2 program made from files.
bool programFiles(const video::CMaterialRenderer& renderer, std::vector<const video::CGLSLShader*>& out)
{
    for (std::uint8_t t = 0; t < renderer.getTechniqueCount(); ++t)
    {
        const video::CMaterialRenderer::STechnique* technique = renderer.getTechnique(t);
        for (std::uint8_t p = 0; p < technique->PassCount; ++p)
        {
            const auto* program = dynamic_cast<const video::CGLSLShader*>(technique->Passes[p].Shader.get());
            if (!program || !program->getVertexCode() || !program->getFragmentCode() ||
                program->getVertexCode()->getPath().empty() || program->getFragmentCode()->getPath().empty())
                return false;
            out.push_back(program);
        }
    }
    return true;
}

/// `renderer` as the effect record at data offset `record`: its techniques in both profiles with
/// their passes' render states and shaders, no bindings and no declared parameters.
void writeEffect(CImageBuilder& out, std::uint32_t record, const video::CMaterialRenderer& renderer)
{
    out.refString(record, renderer.getName());
    const std::uint32_t techniqueCount = renderer.getTechniqueCount();
    const std::uint32_t nullTechniques = out.array(record + 8, techniqueCount, TechniqueRecordSize);
    std::vector<const video::CGLSLShader*> programs;
    const bool gles2 = programFiles(renderer, programs);
    const std::uint32_t gles2Techniques =
        gles2 ? out.array(record + 32, techniqueCount, TechniqueRecordSize) : 0;
    std::size_t program = 0;
    for (std::uint8_t t = 0; t < techniqueCount; ++t)
    {
        const video::CMaterialRenderer::STechnique& technique = *renderer.getTechnique(t);
        const std::uint32_t nullAt = nullTechniques + TechniqueRecordSize * t;
        out.refString(nullAt, technique.Name.c_str());
        const std::uint32_t nullPasses = out.array(nullAt + 4, technique.PassCount, NullPassSize);
        std::uint32_t gles2Passes = 0;
        if (gles2)
        {
            const std::uint32_t at = gles2Techniques + TechniqueRecordSize * t;
            out.refString(at, technique.Name.c_str());
            gles2Passes = out.array(at + 4, technique.PassCount, GLES2PassSize);
        }
        for (std::uint8_t p = 0; p < technique.PassCount; ++p)
        {
            const SRenderStatesGLES states = packRenderStates(technique.Passes[p].RenderState);
            out.putBytes(nullPasses + NullPassSize * p + NullPassStates, states.Bytes, sizeof(states.Bytes));
            if (!gles2)
                continue;
            const std::uint32_t at = gles2Passes + GLES2PassSize * p;
            const video::CGLSLShaderCode& vertex = *programs[program]->getVertexCode();
            const video::CGLSLShaderCode& fragment = *programs[program]->getFragmentCode();
            ++program;
            out.refString(at + 4, vertex.getPath().c_str());
            if (!vertex.getText().empty())
                out.refString(at + 12, vertex.getText().c_str());
            out.refString(at + 16, fragment.getPath().c_str());
            if (!fragment.getText().empty())
                out.refString(at + 24, fragment.getText().c_str());
            out.putBytes(at + GLES2PassStates, states.Bytes, sizeof(states.Bytes));
        }
    }
}

} // namespace

bool writeMaterialLibrary(const boost::intrusive_ptr<video::CMaterial>* materials, unsigned count,
                          io::IWriteFile* file)
{
    if (!file)
        return false;
    std::vector<std::string> effectFiles(count);
    std::vector<const video::CMaterialRenderer*> embedded;
    for (unsigned i = 0; i < count; ++i)
    {
        const video::CMaterial* material = materials[i].get();
        if (!material || !material->getMaterialRenderer())
        {
            os::Printer::logf(ELL_ERROR, "writing a material library: material %u has no renderer", i);
            return false;
        }
        const char* name = material->getMaterialRenderer()->getName();
        const char* found = CResFileManager::Inst ? CResFileManager::Inst->findEffectFile(name) : nullptr;
        if (found)
            effectFiles[i] = found;
        else if (std::find(embedded.begin(), embedded.end(), material->getMaterialRenderer().get()) ==
                 embedded.end())
            embedded.push_back(material->getMaterialRenderer().get());
    }

    CImageBuilder out;
    out.refString(0, "0,0,0,777");
    out.put(RootUpAxis, 1);
    std::map<std::string, std::uint32_t> images;
    std::vector<std::string> imageNames;
    const std::uint32_t records = out.array(RootMaterials, count, MaterialRecordSize);
    for (unsigned i = 0; i < count; ++i)
    {
        const video::CMaterial& material = *materials[i];
        const std::uint32_t record = records + MaterialRecordSize * i;
        out.refString(record, material.getName());
        out.refString(record + 12, std::string("#") + material.getMaterialRenderer()->getName());
        if (!effectFiles[i].empty())
        {
            // The effect of the external file.
            out.refString(record + 8, effectFiles[i]);
            out.put(record + 24, 0xFFFFFFFFu);
        }
        else
            out.put(record + 24, static_cast<std::uint32_t>(std::find(embedded.begin(), embedded.end(),
                                                                      material.getMaterialRenderer().get()) -
                                                            embedded.begin()));
        writeParameters(out, record, material, images, imageNames);
    }
    const std::uint32_t effects =
        out.array(RootEffects, static_cast<std::uint32_t>(embedded.size()), EffectRecordSize);
    for (std::size_t k = 0; k < embedded.size(); ++k)
        writeEffect(out, effects + EffectRecordSize * static_cast<std::uint32_t>(k), *embedded[k]);
    const std::uint32_t imageRecords =
        out.array(RootImages, static_cast<std::uint32_t>(imageNames.size()), ImageRecordSize);
    for (std::size_t k = 0; k < imageNames.size(); ++k)
    {
        const std::uint32_t record = imageRecords + ImageRecordSize * static_cast<std::uint32_t>(k);
        out.refString(record, imageNames[k]);
        out.refString(record + 8, imageNames[k]);
        // Kind 0: the texture is made when the library loads.
    }

    const std::vector<std::uint8_t> image = out.build();
    if (file->write(image.data(), static_cast<unsigned int>(image.size())) != static_cast<int>(image.size()))
    {
        os::Printer::log("writing a material library: the file could not be written whole", ELL_ERROR);
        return false;
    }
    return true;
}

} // namespace collada
} // namespace vitrel
