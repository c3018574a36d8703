/*
 * Copies ranges of vertices and primitives from source meshes into shared destination streams, so
 * that they can be drawn with one batch material. configureAppendBuffer derives the packed vertex
 * layout from the shader's attributes. getBatchMaterial builds the batch renderer from the first
 * source material it can use, and isCompatible compares other materials with the result, so it
 * answers false until that has happened. bake goes over the shader's attributes twice: first it
 * checks the ranges, then it maps the buffers and converts each attribute, applying the driver's
 * world transform to positions and directions.
 */
#include "engine/video/CGenericBaker.h"

#include "engine/os/Printer.h"
#include "engine/video/BatchUtils.h"
#include "engine/video/CAppendMeshBuffer.h"
#include "engine/core/vitrelString.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IShader.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>
#include <vector>

namespace vitrel
{
namespace video
{
namespace
{
// Starts with each entry unmapped, because a zeroed table would point every attribute at stream
// slot 0.
struct SUnmappedEntries
{
    std::uint8_t Entries[CVertexAttributeMap::EntryCount];
    SUnmappedEntries()
    {
        for (std::uint8_t& entry : Entries)
            entry = CVertexAttributeMap::Unmapped;
    }
};

// Normals, tangents and binormals are treated alike: three components that the world matrix turns
// and scales but does not move.
bool isDirection(std::uint32_t attribute)
{
    return attribute == EVA_NORMAL || (attribute >= EVA_TANGENT0 && attribute <= EVA_BINORMAL3);
}

// Copied with memcpy because a stream's offset and stride need not leave the value aligned for a
// float; reading through a cast pointer would be undefined then.
float readFloat(const std::uint8_t* at)
{
    float v;
    std::memcpy(&v, at, 4);
    return v;
}

std::int16_t readShort(const std::uint8_t* at)
{
    std::int16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

void writeFloats(std::uint8_t* at, const float* values, std::uint32_t count)
{
    std::memcpy(at, values, 4 * count);
}

/// Buffers mapped for one bake, each once, unmapped together. Each attribute reads one buffer and
/// writes one, so a fixed table holds them all (no allocation per bake).
class CMappings
{
public:
    // Runs on each way out of the scope that owns the table, so no exit from bake has to unmap by
    // hand.
    ~CMappings()
    {
        for (std::uint32_t i = 0; i < Count; ++i)
            Entries[i].Buffer->unmap();
    }
    // Looks the buffer up first, so interleaved attributes that share one buffer map it once and
    // it is unmapped once.
    std::uint8_t* write(IBuffer* buffer)
    {
        if (std::uint8_t* found = find(buffer))
            return found;
        return add(buffer, buffer->map(EBMA_CLIENT_WRITE));
    }
    const std::uint8_t* read(const IBuffer* buffer)
    {
        if (std::uint8_t* found = find(buffer))
            return found;
        return add(buffer, const_cast<void*>(buffer->map(EBRMA_CLIENT)));
    }

private:
    struct SEntry
    {
        const IBuffer* Buffer;
        std::uint8_t* Data;
    };
    std::uint8_t* find(const IBuffer* buffer) const
    {
        for (std::uint32_t i = 0; i < Count; ++i)
            if (Entries[i].Buffer == buffer)
                return Entries[i].Data;
        return nullptr;
    }
    // Only successful mappings are recorded; a null result must stay out of the table, or the
    // destructor would unmap a buffer that was never mapped.
    std::uint8_t* add(const IBuffer* buffer, void* data)
    {
        if (!data)
            return nullptr;
        if (Count == sizeof(Entries) / sizeof(Entries[0]))
        {
            // The destructor knows only the recorded entries, so a mapping that finds no room is
            // undone at once.
            buffer->unmap();
            return nullptr;
        }
        Entries[Count++] = {buffer, static_cast<std::uint8_t*>(data)};
        return Entries[Count - 1].Data;
    }
    SEntry Entries[2 * CVertexAttributeMap::EntryCount];
    std::uint32_t Count = 0;
};

/// The stream an attribute map entry names, or null when it names none or the stream is empty.
const SVertexStream* mappedStream(const CVertexStreams& streams, const std::uint8_t* map,
                                  std::uint32_t attribute)
{
    // Without a map the attribute itself picks the stream. With one, the entry is a slot index and
    // is checked against the stream count before use.
    if (!map)
    {
        const SVertexStream* s = streams.getStream(static_cast<E_VERTEX_ATTRIBUTE>(attribute));
        return s && s->Buffer ? s : nullptr;
    }
    const std::uint8_t slot = map[attribute];
    if (slot == CVertexAttributeMap::Unmapped || slot >= streams.getStreamCount())
        return nullptr;
    const SVertexStream* s = streams.getStreams() + slot;
    return s->Buffer ? s : nullptr;
}

// True when the buffer holds `count` values starting at vertex `first`. The last vertex needs only
// its value, not a full stride: offset 12, stride 24, first 2, count 3 and 8 value bytes need 12 +
// 4 * 24 + 8 = 116 bytes.
bool covers(const SVertexStream& s, std::uint32_t first, std::uint32_t count)
{
    // Must come before the sum below: with first 0 and count 0, first + count - 1 would wrap to
    // the largest 32-bit number.
    if (count == 0)
        return true;
    return s.Offset + std::uint64_t(first + count - 1) * s.getEffectiveStride() + s.getValueBytes() <=
           s.Buffer->getSize();
}

// Compares the whole state block byte by byte, so a field added to it takes part without a change
// here.
bool sameRenderState(const SRenderPass& a, const SRenderPass& b)
{
    return std::memcmp(&a.RenderState, &b.RenderState, sizeof(a.RenderState)) == 0;
}

} // namespace

// The map names no stream until configureAppendBuffer has filled it in.
CGenericBaker::CGenericBaker(const IShader* shader)
    : Shader(shader), AttributeMap(new CVertexAttributeMap(SUnmappedEntries().Entries))
{
}

// Value type, component count and size in bytes of an attribute in the append buffer. These are
// the forms bake writes (12 bytes for positions and directions, 8 for texture coordinates, 4 for
// colours), so the two must be changed together.
CGenericBaker::SLayoutEntry CGenericBaker::getLayoutEntry(std::uint32_t attribute)
{
    if (attribute == EVA_POSITION || isDirection(attribute))
        return {EVAVT_FLOAT, 3, 12};
    if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD15)
        return {EVAVT_FLOAT, 2, 8};
    if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1)
        return {EVAVT_UBYTE, 4, 4};
    return {EVAVT_NONE, 0, 0};
}

// Packs the shader's attributes one behind the other, in the order in which the shader lists them,
// and notes each one's stream slot in the map. Position, first texture coordinate and first
// colour, in that order, get offsets 0, 12 and 20 and a stride of 24.
void CGenericBaker::configureAppendBuffer(scene::CAppendMeshBuffer* appendBuffer)
{
    if (!appendBuffer)
        return;
    appendBuffer->reset();
    SUnmappedEntries entries;
    std::uint32_t offset = 0;
    const CVertexStreams& streams = *appendBuffer->getVertexStreams();
    for (std::uint8_t i = 0; i < Shader->getVertexAttributeCount(); ++i)
    {
        const std::uint16_t attribute = Shader->getVertexAttributeDef(i).Attribute;
        if (attribute >= CVertexAttributeMap::EntryCount)
            continue;
        const SVertexStream* slot = streams.getStream(static_cast<E_VERTEX_ATTRIBUTE>(attribute));
        if (!slot)
            continue;
        // The streams lie in one array, so the pointer difference is the slot index.
        const std::uint8_t slotIndex = static_cast<std::uint8_t>(slot - streams.getStreams());
        // Attributes past this limit get a map entry but no place in the packed layout.
        if (attribute <= EVA_BINORMAL3)
        {
            const SLayoutEntry entry = getLayoutEntry(attribute);
            appendBuffer->configureStream(slotIndex, static_cast<int>(offset),
                                          static_cast<E_VERTEX_ATTRIBUTE_VALUE_TYPE>(entry.ValueType),
                                          entry.ComponentCount);
            offset += entry.Bytes;
        }
        entries.Entries[attribute] = slotIndex;
    }
    *AttributeMap = CVertexAttributeMap(entries.Entries);
    appendBuffer->adjustStride(static_cast<std::uint16_t>(offset));
}

// The batch renderer is built on the first call; every call then makes its pass state follow the
// source's and copies the source's parameter values into the batch material.
boost::intrusive_ptr<CMaterial> CGenericBaker::getBatchMaterial(const CMaterial* material,
                                                                std::uint8_t technique)
{
    // With no source there is nothing to follow: the batch material is returned as it stands, null
    // if none was built yet.
    if (!material)
        return BatchMaterial;
    if (!BatchMaterial && !createBatchMaterial(*material, technique))
        return BatchMaterial;
    // The batch pass's render state follows the latest source.
    const CMaterialRenderer::STechnique* source = material->getMaterialRenderer()->getTechnique(technique);
    CMaterialRenderer* renderer = BatchMaterial->getMaterialRenderer().get();
    const CMaterialRenderer::STechnique* batch = renderer->getTechnique(0);
    // Sets the state only when it differs. Both pass counts are tested first, since pass 0 is read
    // on both sides.
    if (source && source->PassCount && batch && batch->PassCount &&
        !sameRenderState(source->Passes[0], batch->Passes[0]))
        renderer->setRenderState(0, 0, source->Passes[0].RenderState);
    initParameters(material, technique);
    return BatchMaterial;
}

// Gathers all it needs before starting the build, so a missing technique, pass, manager or shader
// returns false with nothing begun. The manager is then driven through nested begin and end calls:
// renderer, technique, pass.
bool CGenericBaker::createBatchMaterial(const CMaterial& material, std::uint8_t technique)
{
    // A renderer of one technique with one pass: this baker's shader, the source's pass-0 state.
    CMaterialRenderer* source = material.getMaterialRenderer().get();
    const CMaterialRenderer::STechnique* sourceTechnique = source ? source->getTechnique(technique) : nullptr;
    IVideoDriver* driver = source ? source->getDriver() : nullptr;
    CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
    if (!sourceTechnique || !sourceTechnique->PassCount || !manager || !Shader)
        return false;
    // A random name, since the renderer is built here and then found again in the manager by that
    // name.
    const core::stringc name = core::randomString(20);
    const detail::renderpass::SRenderState& state = sourceTechnique->Passes[0].RenderState;
    if (!manager->beginMaterialRenderer(name.c_str(), true))
        return false;
    manager->beginTechnique("ZeTechnique", true);
    manager->addRenderPass(boost::intrusive_ptr<IShader>(const_cast<IShader*>(Shader)), state, &state);
    manager->endTechnique(true, source->getBindedLightCount(technique, 0));
    manager->endMaterialRenderer();
    // The id is looked up only after endMaterialRenderer; 0xFFFF means that no renderer is known
    // under the name.
    BatchRendererId = manager->getId(name.c_str());
    if (BatchRendererId == 0xFFFF)
    {
        os::Printer::log("batching: the batch material renderer could not be built", ELL_WARNING);
        return false;
    }
    // Done before the instance is requested, so the renderer's parameters have their identity
    // values by then.
    manager->get(BatchRendererId)->initParametersToIdentity();
    BatchMaterial = manager->getMaterialInstance(BatchRendererId, false);
    return BatchMaterial != nullptr;
}

// Copies from the source's `technique` into technique 0, the only one the batch renderer has.
void CGenericBaker::initParameters(const CMaterial* material, std::uint8_t technique)
{
    if (BatchMaterial && material)
        core::copyMaterialParameters(*BatchMaterial, 0, *material, technique);
}

// Tells whether a source can be drawn with the batch material as it is now. The cheap hash
// comparison comes first; equal hashes prove nothing by themselves, so shaders, render states and
// parameter values are compared as well.
bool CGenericBaker::isCompatible(const CMaterial* material, std::uint8_t technique)
{
    if (!material || !BatchMaterial)
        return false;
    // The mask has one bit per technique, so technique 2 is bit value 4. A stale hash is refreshed
    // before it is compared, or it could reject a material that matches.
    if (BatchMaterial->getState().HashDirtyMask & 1u)
        BatchMaterial->updateHashCode(0);
    if (material->getState().HashDirtyMask & (1u << technique))
        material->updateHashCode(technique);
    if (BatchMaterial->getHashCode(0) != material->getHashCode(technique))
        return false;
    const CMaterialRenderer::STechnique* batch = BatchMaterial->getMaterialRenderer()->getTechnique(0);
    const CMaterialRenderer::STechnique* source = material->getMaterialRenderer()->getTechnique(technique);
    // Equal pass counts let the loop below index both techniques with one counter.
    if (!batch || !source || batch->PassCount != source->PassCount)
        return false;
    for (std::uint8_t p = 0; p < batch->PassCount; ++p)
        if (batch->Passes[p].Shader != source->Passes[p].Shader ||
            !sameRenderState(batch->Passes[p], source->Passes[p]))
            return false;
    return BatchMaterial->areParametersEqual(0, batch->PassCount, *material, technique);
}

// Bakes vertices firstVertex up to, but not including, vertexEnd to dstVertex onwards, and the
// primitives to dstTriangle onwards. Writes use the forms given by getLayoutEntry without looking
// at the destination's value type, so the destination streams must be laid out that way.
void CGenericBaker::bake(const boost::intrusive_ptr<const CVertexStreams>& srcStreams,
                         const CPrimitiveStream& srcPrimitives, const CMaterial* srcMaterial,
                         std::uint8_t srcTechnique, const std::uint8_t* srcMap,
                         const boost::intrusive_ptr<CVertexStreams>& dstStreams,
                         CPrimitiveStream& dstPrimitives, const CMaterial*, const std::uint8_t* dstMap,
                         IVideoDriver* driver, std::uint32_t firstVertex, std::uint32_t vertexEnd,
                         std::uint32_t firstPrimitive, std::uint32_t endPrimitive, std::uint32_t dstVertex,
                         std::uint32_t dstTriangle, std::uint32_t attributeMask)
{
    if (!srcStreams || !dstStreams)
        return;
    // Vertex numbers are kept to 16 bits: firstVertex 100 and vertexEnd 160 give n = 60.
    const std::uint32_t n = (vertexEnd - firstVertex) & 0xFFFFu;
    dstVertex &= 0xFFFFu;

    // The source's pass-0 shader decides which attributes are baked; the baker's own shader stands
    // in when the source has none.
    const IShader* shader = Shader;
    if (srcMaterial)
    {
        const CMaterialRenderer::STechnique* t =
            srcMaterial->getMaterialRenderer()->getTechnique(srcTechnique);
        if (t && t->PassCount && t->Passes[0].Shader)
            shader = t->Passes[0].Shader.get();
    }
    // An attribute must be used by the shader, present in the destination and requested by the
    // caller.
    const std::uint32_t attributes =
        shader->getVertexAttributeMask() & dstStreams->getAttributeMask() & attributeMask;

    // Every stream read or written must hold the whole range; otherwise nothing is baked.
    for (std::uint8_t i = 0; i < shader->getVertexAttributeCount(); ++i)
    {
        const std::uint16_t attribute = shader->getVertexAttributeDef(i).Attribute;
        if (attribute >= CVertexAttributeMap::EntryCount || !(attributes & (1u << attribute)))
            continue;
        const SVertexStream* src = mappedStream(*srcStreams, srcMap, attribute);
        const SVertexStream* dst = mappedStream(*dstStreams, dstMap, attribute);
        // Missing streams pass this test: an absent source is filled with defaults later, and an
        // absent destination is skipped.
        if ((src && !covers(*src, firstVertex, n)) || (dst && !covers(*dst, dstVertex, n)))
        {
            os::Printer::log("bake: a vertex range lies outside its stream's buffer; draw not baked",
                             ELL_ERROR);
            return;
        }
    }

    // A non-indexed source numbers its vertices from 0, the first of them landing on dstVertex.
    const bool indexed = srcPrimitives.IndexBuffer && srcPrimitives.IndexType != EIT_NONE;
    // With firstVertex 4 and dstVertex 10 an indexed source gets offset 6, so index 4 becomes 10.
    // A non-indexed one gets 10, so its vertex 0 becomes 10.
    const int vertexOffset =
        indexed ? static_cast<int>(dstVertex) - static_cast<int>(firstVertex) : static_cast<int>(dstVertex);
    core::overridePrimitiveStream(srcPrimitives, firstPrimitive, endPrimitive, dstPrimitives, dstTriangle,
                                  vertexOffset);

    // Without a driver the vertices keep their source coordinates.
    const core::CMatrix4<float>& world = driver ? driver->getTransform(ETS_WORLD) : core::IdentityMatrix;
    const float* m = world.pointer();
    const bool identity = world.getIdentityFlag();
    const CVertexStreams::SDequantisation* table = srcStreams->getDequantisationTable();
    const std::uint16_t flags = srcStreams->getFlags();

    // The diffuse colour is looked up at most once, and only if a colour has to be filled in. It
    // stays opaque white when the material has no such parameter or holds it as another type.
    bool diffuseKnown = false;
    SColor diffuse(0xFFFFFFFFu);
    CMappings mappings;
    for (std::uint8_t i = 0; i < shader->getVertexAttributeCount(); ++i)
    {
        const std::uint16_t attribute = shader->getVertexAttributeDef(i).Attribute;
        if (attribute >= CVertexAttributeMap::EntryCount || !(attributes & (1u << attribute)))
            continue;
        const SVertexStream* dst = mappedStream(*dstStreams, dstMap, attribute);
        if (!dst)
            continue;
        // A buffer that cannot be mapped costs only the attributes stored in it; the loop goes on
        // with the others.
        std::uint8_t* out = mappings.write(dst->Buffer.get());
        if (!out)
            continue;
        // `out` now points at the first destination vertex, so the loops below count from 0.
        out += dst->Offset + std::uint64_t(dst->getEffectiveStride()) * dstVertex;
        const std::uint32_t outStride = dst->getEffectiveStride();
        const SVertexStream* src = mappedStream(*srcStreams, srcMap, attribute);

        if (!src)
        {
            // Absent attributes get their defaults.
            if (isDirection(attribute))
            {
                const float up[3] = {0, 1, 0};
                for (std::uint32_t v = 0; v < n; ++v)
                    writeFloats(out + std::uint64_t(v) * outStride, up, 3);
            }
            else if (attribute == EVA_COLOR0)
            {
                if (!diffuseKnown && srcMaterial)
                {
                    const std::uint16_t id =
                        srcMaterial->getMaterialRenderer()->getParameterID(ESPT_DIFFUSE_COLOR);
                    const SShaderParameterDef* def = srcMaterial->getParameterDef(id);
                    if (def && def->ValueType == ESPVT_COLOR)
                        srcMaterial->getParameter(id, 0, diffuse);
                }
                diffuseKnown = true;
                for (std::uint32_t v = 0; v < n; ++v)
                    std::memcpy(out + std::uint64_t(v) * outStride, &diffuse.color, 4);
            }
            else if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD7)
            {
                const float zero[2] = {0, 0};
                for (std::uint32_t v = 0; v < n; ++v)
                    writeFloats(out + std::uint64_t(v) * outStride, zero, 2);
            }
            // Reached with nothing written for an attribute that has no default above, such as a
            // position.
            continue;
        }

        const std::uint8_t* in = mappings.read(src->Buffer.get());
        if (!in)
            continue;
        in += src->Offset + std::uint64_t(src->getEffectiveStride()) * firstVertex;
        const std::uint32_t inStride = src->getEffectiveStride();
        const std::uint32_t components = src->ComponentCount;
        // A source value type with no conversion below breaks out of this loop, which leaves the
        // attribute unwritten while later attributes are still baked.
        for (std::uint32_t v = 0; v < n; ++v)
        {
            const std::uint8_t* a = in + std::uint64_t(v) * inStride;
            std::uint8_t* b = out + std::uint64_t(v) * outStride;
            float value[3] = {0, 0, 0};
            // At most three components are used; those the source lacks keep the 0 set above, so a
            // two-component position gets z = 0.
            const std::uint32_t c = components < 3 ? components : 3;
            if (attribute == EVA_POSITION)
            {
                // A four-component float source takes this path too, since c is capped at 3; its
                // fourth component is dropped.
                if (src->ValueType == EVAVT_FLOAT && identity && c == 3)
                {
                    // Copied as they stand: the bytes are the value.
                    std::memcpy(b, a, 12);
                    continue;
                }
                if (src->ValueType == EVAVT_FLOAT)
                    for (std::uint32_t k = 0; k < c; ++k)
                        value[k] = readFloat(a + 4 * k);
                else if (src->ValueType == EVAVT_SHORT)
                {
                    // Entry 0 of the table belongs to positions. With offset 5 and scale 0.01 a
                    // stored 200 becomes 5 + 200 * 0.01 = 7; without the flag it is simply 200.
                    const bool quantised = (flags & CVertexStreams::EVSF_QUANTIZED_POSITION) != 0;
                    const float scale[3] = {table[0].Scale.X, table[0].Scale.Y, table[0].Scale.Z};
                    const float centre[3] = {table[0].Offset.X, table[0].Offset.Y, table[0].Offset.Z};
                    for (std::uint32_t k = 0; k < c; ++k)
                        value[k] =
                            quantised ? centre[k] + readShort(a + 2 * k) * scale[k] : readShort(a + 2 * k);
                }
                else
                    break;
                if (identity)
                    writeFloats(b, value, 3);
                else
                {
                    // The matrix is stored by columns, with the translation in elements 12 to 14.
                    // A matrix that only moves by (10, 0, 0) turns (1, 2, 3) into (11, 2, 3).
                    const float p[3] = {m[0] * value[0] + m[4] * value[1] + m[8] * value[2] + m[12],
                                        m[1] * value[0] + m[5] * value[1] + m[9] * value[2] + m[13],
                                        m[2] * value[0] + m[6] * value[1] + m[10] * value[2] + m[14]};
                    writeFloats(b, p, 3);
                }
            }
            else if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD7)
            {
                const std::uint32_t channel = attribute - EVA_TEXCOORD0;
                const std::uint32_t uv = c < 2 ? c : 2;
                // Two floats are already in the destination's form; a one-component source goes on
                // below and gets 0 as its second value.
                if (src->ValueType == EVAVT_FLOAT && uv == 2)
                {
                    std::memcpy(b, a, 8);
                    continue;
                }
                if (src->ValueType == EVAVT_FLOAT)
                    for (std::uint32_t k = 0; k < uv; ++k)
                        value[k] = readFloat(a + 4 * k);
                else if (src->ValueType == EVAVT_SHORT)
                {
                    // Texture channel k has its flag at bit 3 + k and its table entry at 1 + k, as
                    // entry 0 is the position's: channel 2 uses bit 5 and entry 3. Coordinates
                    // without the flag are taken as plain numbers.
                    const bool quantised =
                        (flags & (1u << (3 + channel))) != 0 && channel < srcStreams->getTexCoordCount();
                    const CVertexStreams::SDequantisation& q = table[quantised ? 1 + channel : 0];
                    const float scale[2] = {q.Scale.X, q.Scale.Y};
                    const float centre[2] = {q.Offset.X, q.Offset.Y};
                    for (std::uint32_t k = 0; k < uv; ++k)
                        value[k] =
                            quantised ? centre[k] + readShort(a + 2 * k) * scale[k] : readShort(a + 2 * k);
                }
                else
                    break;
                writeFloats(b, value, 2);
            }
            else if (isDirection(attribute))
            {
                // Integer directions are scaled so that the largest positive value becomes 1: 127
                // for bytes, 32767 for shorts.
                if (src->ValueType == EVAVT_BYTE)
                    for (std::uint32_t k = 0; k < c; ++k)
                        value[k] = static_cast<std::int8_t>(a[k]) * (1.0f / 127.0f);
                else if (src->ValueType == EVAVT_SHORT)
                    for (std::uint32_t k = 0; k < c; ++k)
                        value[k] = readShort(a + 2 * k) * (1.0f / 32767.0f);
                else if (src->ValueType == EVAVT_FLOAT)
                    for (std::uint32_t k = 0; k < c; ++k)
                        value[k] = readFloat(a + 4 * k);
                else
                    break;
                // Leaves out elements 12 to 14, because a direction has no place: under a matrix
                // that only moves, (0, 1, 0) stays (0, 1, 0).
                const float d[3] = {m[0] * value[0] + m[4] * value[1] + m[8] * value[2],
                                    m[1] * value[0] + m[5] * value[1] + m[9] * value[2],
                                    m[2] * value[0] + m[6] * value[1] + m[10] * value[2]};
                writeFloats(b, d, 3);
            }
            else if (attribute == EVA_COLOR0)
            {
                // Four bytes are copied unconverted, so a narrower source value would be read past
                // its end.
                if (src->getValueBytes() < 4)
                    break;
                std::memcpy(b, a, 4);
            }
            else
                break;
        }
    }
}

} // namespace video
} // namespace vitrel
