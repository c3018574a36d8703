/*
 * Gathers Flash geometry in shared vertex and index arrays and turns each batch into one driver
 * draw. Queued vertices go behind those the current batch already holds; a flush points the
 * streams and the index buffer at the batch's part of the arrays, picks the material, draws and
 * moves on. The buffers refer to the arrays' memory, so code that moves the vertex array must
 * reset the vertex buffer. Blend mode and mask state take effect when a batch is drawn, not when
 * it is queued, and their setters do not flush, so callers must flush pending geometry before
 * changing either.
 */
#include "game/ui/flash/BufferedRenderer.h"

#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/SColor.h"
#include "engine/video/SRenderPass.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/texture_cache.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace flashrt
{

using namespace vitrel::video;

namespace
{

// Counted in vertices; the index array gets twice as many entries.
const int InitialCapacity = 1024;

/// Pass 0 of the material's current technique; null when it has none.
SRenderPass* firstPass(CMaterial* material)
{
    if (!material)
        return nullptr;
    CMaterialRenderer::STechnique* technique =
        material->getMaterialRenderer()->getTechnique(material->getTechnique());
    return technique && technique->PassCount > 0 ? &technique->Passes[0] : nullptr;
}

/// Writes a render-state field of pass 0, marking the pass changed only when the value differs.
void setPassBits(CMaterial* material, unsigned word, unsigned shift, unsigned width, std::uint32_t value)
{
    SRenderPass* pass = firstPass(material);
    if (!pass || pass->RenderState.getBits(word, shift, width) == value)
        return;
    pass->RenderState.setBits(word, shift, width, value);
    pass->RenderStateChanged = 1;
}

} // namespace

void setPassDepthFunc(CMaterial* material, E_COMPARE_FUNC function)
{
    setPassBits(material, 0, 27, 3, function);
}

void setPassPolygonMode(CMaterial* material, E_POLYGON_MODE mode)
{
    // Two neighbouring two-bit fields of word 1, at bits 12 and 14, one for each side of a face.
    setPassBits(material, 1, 12, 2, mode);
    setPassBits(material, 1, 14, 2, mode);
}

void setPassLineWidth(CMaterial* material, float width)
{
    SRenderPass* pass = firstPass(material);
    if (!pass || pass->RenderState.LineWidth == width)
        return;
    pass->RenderState.LineWidth = width;
    pass->RenderStateChanged = 1;
}

void setFlashVertexStreams(CVertexStreams& streams, const boost::intrusive_ptr<IBuffer>& buffer)
{
    struct SLayout
    {
        E_VERTEX_ATTRIBUTE attribute;
        std::uint32_t offset;
        E_VERTEX_ATTRIBUTE_VALUE_TYPE type;
        std::uint16_t components;
    };
    // The offsets mirror `Vertex`: u and v fill bytes 0 to 7, the colour bytes 8 to 11 and the
    // position 12 to 23. A change to the struct must be repeated here.
    const SLayout layout[] = {{EVA_POSITION, 12, EVAVT_FLOAT, 3},
                              {EVA_TEXCOORD0, 0, EVAVT_FLOAT, 2},
                              {EVA_COLOR0, 8, EVAVT_UBYTE, 4}};
    for (const SLayout& l : layout)
    {
        SVertexStream* s = streams.getStream(l.attribute);
        // All three attributes share one buffer, which is why the rest of the class can reach it
        // through the position stream alone.
        s->Buffer = buffer;
        s->Offset = l.offset;
        s->ValueType = l.type;
        s->ComponentCount = l.components;
        s->Stride = sizeof(Vertex);
    }
    streams.updateHomogeneityInternal(false);
}

BufferedRenderer::BufferedRenderer(IVideoDriver* driver) : m_driver(driver)
{
    m_streams = CVertexStreams::allocate(static_cast<std::uint8_t>(1), 1u << EVA_COLOR0);
    // Both buffers start without memory: the vertex array is attached below, the index array anew
    // at each flush.
    setFlashVertexStreams(*m_streams,
                          m_driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, false));
    m_primitives.IndexBuffer = m_driver->createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, 0, nullptr, false);
    m_primitives.IndexType = EIT_16BIT;
    m_primitives.PrimitiveType = EPT_TRIANGLE_STRIP;
    m_batches.resize(1);
    m_vertices.reserve(InitialCapacity + InitialCapacity / 2);
    m_vertices.resize(InitialCapacity);
    m_indices.reserve(3 * InitialCapacity);
    m_indices.resize(2 * InitialCapacity);
    m_streams->getStream(EVA_POSITION)
        ->Buffer->reset(InitialCapacity * sizeof(Vertex), m_vertices.data(), false);
    m_capacity = InitialCapacity;
}

BufferedRenderer::~BufferedRenderer()
{
    m_texture = nullptr;
    m_solid_texture = nullptr;
    for (MaterialData& entry : m_materials)
    {
        entry.m_solid_material = nullptr;
        entry.m_material = nullptr;
        entry.m_renderer = nullptr;
    }
    // The buffers point at the arrays: let go of the pointers before the arrays go.
    if (m_primitives.IndexBuffer)
        m_primitives.IndexBuffer->reset(0, nullptr, false);
    if (m_streams && m_streams->getStream(EVA_POSITION)->Buffer)
        m_streams->getStream(EVA_POSITION)->Buffer->reset(0, nullptr, false);
}

void BufferedRenderer::createBlendModeMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                               int id, const char* technique)
{
    if (!renderer || id < 0 || id >= BlendModeCount)
        return;
    MaterialData& entry = m_materials[id];
    entry.m_material = CMaterial::allocate(renderer, nullptr, 0);
    entry.m_renderer = renderer;
    entry.m_texture_param = renderer->getParameterID(ESPT_TEXTURE, 0);
    entry.m_color_param = renderer->getParameterID(ESPT_DIFFUSE_COLOR, 0);
    const std::uint8_t t = renderer->getTechniqueID(technique);
    if (t == 255)
        log_msg("unsupported blend mode technique: %s\n", technique);
    else if (entry.m_material)
        entry.m_material->getState().BaseTechnique = t;
    // Cleared first, so that refilling an entry from an effect without a solid technique does not
    // leave the earlier twin behind.
    entry.m_solid_material = nullptr;
    // When the technique itself is missing no twin is looked for: the material then draws with its
    // default technique, which a twin would not match.
    const std::uint8_t solid =
        t == 255 ? 255 : renderer->getTechniqueID((std::string(technique) + "_solid").c_str());
    if (solid != 255)
        entry.m_solid_material = CMaterial::allocate(renderer, nullptr, solid);
}

// Entry 0 is returned even if it has no material itself, so callers still check the material for
// null.
BufferedRenderer::MaterialData& BufferedRenderer::getEntry(int id)
{
    // Ids outside the table (a hostile movie's blend byte) draw as normal.
    if (id < 0 || id >= BlendModeCount || !m_materials[id].m_material)
        return m_materials[0];
    return m_materials[id];
}

void BufferedRenderer::setTexture(const boost::intrusive_ptr<ITexture>& texture)
{
    // The flush binds whatever `m_texture` holds, so it must run before the assignment or the
    // pending batch would be drawn with the new texture.
    if (texture != m_texture)
        flush();
    m_texture = texture;
}

void BufferedRenderer::grow(int needed)
{
    // The arrays never shrink. Asking for 2000 vertices on the initial arrays exceeds the 1536
    // reserved, so room for 3000 is made and 2000 are put in use.
    if (m_capacity >= needed)
        return;
    // The arrays reserve half as much again whenever they move.
    if (m_vertices.capacity() < needed)
        m_vertices.reserve(needed + needed / 2);
    m_vertices.resize(needed);
    if (m_indices.capacity() < 2 * needed)
        m_indices.reserve(3 * needed);
    m_indices.resize(2 * needed);
    // Needed even when the array stayed where it was, since the buffer's size has to follow the
    // new count. The index buffer can wait, as each flush resets it.
    m_streams->getStream(EVA_POSITION)
        ->Buffer->reset(static_cast<std::uint32_t>(needed) * sizeof(Vertex), m_vertices.data(), false);
    m_capacity = needed;
}

void BufferedRenderer::queueBuffer(const boost::intrusive_ptr<CVertexStreams>& streams,
                                   E_PRIMITIVE_TYPE primitive)
{
    const SVertexStream* texcoords = streams->getStream(EVA_TEXCOORD0);
    if (!texcoords || !texcoords->Buffer || !texcoords->Buffer->getData())
        return;
    // Texture coordinates lie at offset 0 of a `Vertex`, so the start of their stream is also the
    // start of the first whole vertex. This relies on the layout that `setFlashVertexStreams`
    // describes.
    const Vertex* vertices = reinterpret_cast<const Vertex*>(
        static_cast<const std::uint8_t*>(texcoords->Buffer->getData()) + texcoords->Offset);
    int n = static_cast<int>(streams->getVertexCount());
    // A strip longer than 16-bit indices reach goes in pieces that overlap by two vertices and start
    // at even positions, so every triangle is drawn once; a triangle list goes in whole triangles.
    const int piece = primitive == EPT_TRIANGLE_STRIP ? MaxBatchVertices - 4 : (MaxBatchVertices - 2) / 3 * 3;
    // Both piece sizes come to 65532: 65536 − 4 for strips, and 65534 rounded down to a multiple
    // of 3 for lists. A strip of 70000 goes as 65532 vertices and then, after a step of 65530, as
    // the remaining 4470.
    while (n > piece)
    {
        queueStrip(vertices, piece, primitive);
        const int step = primitive == EPT_TRIANGLE_STRIP ? piece - 2 : piece;
        vertices += step;
        n -= step;
    }
    queueStrip(vertices, n, primitive);
}

void BufferedRenderer::queueStrip(const Vertex* vertices, int n, E_PRIMITIVE_TYPE primitive)
{
    if (n <= 0)
        return;
    {
        // This reference ends with the block because the flush may enlarge the batch array and
        // move its elements.
        const Batch& b = current();
        // The 2 leaves room for the joining vertices before and after the strip. At a capacity of
        // 1024, a strip of 100 still fits behind 921 vertices (1023 in all) but causes a flush
        // behind 922.
        if (n + b.m_vertex_count + b.m_first_vertex + 2 >= m_capacity || primitive != b.m_primitive ||
            n + b.m_vertex_count + 2 > MaxBatchVertices)
        {
            flush();
            // Set after the flush, which draws the old batch with its own type. If the batch was
            // empty, the flush did nothing and just the type changes.
            current().m_primitive = primitive;
        }
    }
    Batch& b = current();
    // The flush alone may not make enough room: the strip can be longer than the arrays, or buffer
    // mode 1 has placed the new batch behind the earlier ones.
    grow(n + b.m_vertex_count + b.m_first_vertex + 2);
    // Both pointers are taken after `grow`, which may move the arrays.
    Vertex* out = m_vertices.data() + b.m_first_vertex;
    std::uint16_t* indices = m_indices.data() + b.m_first_index;
    int a = b.m_vertex_count;
    int i = b.m_index_count;
    const bool strip = primitive == EPT_TRIANGLE_STRIP;
    // The repeated first vertex and the repeated last vertex of the strip before it join the two
    // through triangles without area. Two strips of 4 take 4 + 1 and then 1 + 4 + 1 entries, 11 in
    // all.
    if (a > 0 && strip)
    {
        out[a] = vertices[0];
        indices[i++] = static_cast<std::uint16_t>(a++);
    }
    for (int k = 0; k < n; ++k)
        indices[i++] = static_cast<std::uint16_t>(a + k);
    std::memcpy(out + a, vertices, static_cast<std::size_t>(n) * sizeof(Vertex));
    a += n;
    if (strip)
    {
        // Repeated even when no strip follows; alone it adds one triangle without area.
        out[a] = vertices[n - 1];
        indices[i++] = static_cast<std::uint16_t>(a++);
    }
    b.m_vertex_count = a;
    b.m_index_count = i;
}

void BufferedRenderer::queueIndexedTriangles(const Vertex* vertices, int n, const std::uint16_t* indices,
                                             int m)
{
    if (n <= 0 || m <= 0)
        return;
    {
        const Batch& b = current();
        // The index end is held to the vertex capacity, half of what the index array holds. The
        // 16-bit limit matters once the batch has vertices; in an empty batch the indices are
        // stored unshifted and fit as given.
        if (b.m_first_vertex + b.m_vertex_count + n >= m_capacity ||
            m_capacity < b.m_first_index + b.m_index_count + m || b.m_primitive != EPT_TRIANGLES ||
            (b.m_vertex_count > 0 && b.m_vertex_count + n > MaxBatchVertices))
        {
            flush();
            current().m_primitive = EPT_TRIANGLES;
        }
    }
    Batch& b = current();
    // `grow` takes one number for both arrays, so the larger end counts: 100 vertices with 1500
    // indices on an empty first batch ask for 1500.
    grow(std::max(b.m_first_index + b.m_index_count + m, b.m_first_vertex + b.m_vertex_count + n));
    std::uint16_t* out = m_indices.data() + b.m_first_index + b.m_index_count;
    // Shifted by the vertices already in the batch: behind 4 vertices, indices 0, 1, 2 become 4,
    // 5, 6.
    for (int k = 0; k < m; ++k)
        out[k] = static_cast<std::uint16_t>(indices[k] + b.m_vertex_count);
    std::memcpy(m_vertices.data() + b.m_first_vertex + b.m_vertex_count, vertices,
                static_cast<std::size_t>(n) * sizeof(Vertex));
    b.m_vertex_count += n;
    b.m_index_count += m;
}

void BufferedRenderer::flush()
{
    Batch& b = current();
    if (b.m_vertex_count == 0)
        return;
    texture_cache::unlock_all(m_context);

    const int offset = b.m_first_vertex * static_cast<int>(sizeof(Vertex));
    m_streams->setVertexCount(static_cast<std::uint32_t>(b.m_vertex_count));
    // Moves the streams to the batch's first vertex, from which its indices count; a batch
    // starting at vertex 100 adds 2400 bytes. Each way out below takes the offset back, or the
    // next flush would start displaced.
    m_streams->addOffset(offset);
    m_primitives.IndexBuffer->reset(static_cast<std::uint32_t>(b.m_index_count) * 2u,
                                    m_indices.data() + b.m_first_index, false);
    // Zero, because the index buffer was just reset to begin at the batch's first index.
    m_primitives.Offset = 0;
    m_primitives.IndexCount = static_cast<std::uint32_t>(b.m_index_count);
    m_primitives.VertexStart = 0;
    m_primitives.VertexEnd = static_cast<std::uint32_t>(b.m_vertex_count);
    m_primitives.PrimitiveType = b.m_primitive;

    MaterialData* entry = &getCurrentEntry();
    if (m_wire_frame)
    {
        // Read straight from the table, so there is no fallback to entry 0 and the material may be
        // null. The pass setters accept null; the other setters stay behind the check.
        entry = &m_materials[WireFrameBlendMode];
        CMaterial* material = entry->m_material.get();
        setPassLineWidth(material, 1.0f);
        if (material)
        {
            setBlendEnable(*material, false);
            setDepthTestEnable(*material, false);
            setColorMask(*material, true, true, true, true);
        }
        setPassPolygonMode(material, EPM_LINE);
    }
    CMaterial* material = entry->m_material.get();
    if (material)
    {
        material->setParameter(entry->m_texture_param, 0u, m_texture);
        // An A8 texture has no colour channels and gets 1, 1, 1, 0; other formats get zeros. With
        // no texture bound, the parameter keeps its earlier value.
        if (entry->m_color_param != 0xFFFF && m_texture)
        {
            const SColorf colour =
                m_texture->getPixelFormat() == A8 ? SColorf(1, 1, 1, 0) : SColorf(0, 0, 0, 0);
            material->setParameterCvt(entry->m_color_param, 0u, colour);
        }
    }
    // A solid fill draws with the texture-free twin of the technique, under the same render state
    // (blending, mask depth test and writes), which the mask operations keep on the textured pass.
    CMaterial* solid = entry->m_solid_material.get();
    if (solid && material && !m_wire_frame && m_texture && m_texture == m_solid_texture)
    {
        SRenderPass* from = firstPass(material);
        SRenderPass* to = firstPass(solid);
        // If either material lacks a pass, the batch falls through to the textured draw below.
        if (from && to)
        {
            if (to->RenderState != from->RenderState)
            {
                to->RenderState = from->RenderState;
                to->RenderStateChanged = 1;
            }
            m_driver->setMaterial(entry->m_solid_material, solid->getTechnique(), nullptr);
            m_driver->draw(m_streams, m_primitives);
            m_streams->addOffset(-offset);
            advance();
            return;
        }
    }
    m_driver->setMaterial(entry->m_material, material ? material->getTechnique() : 255, nullptr);
    m_driver->draw(m_streams, m_primitives);
    m_streams->addOffset(-offset);
    advance();
}

void BufferedRenderer::advance()
{
    Batch& b = current();
    if (m_buffer_mode == 1)
    {
        // Copied by value, because the resize may move the array that `b` refers to.
        const Batch done = b;
        ++m_current_batch;
        if (m_batches.size() <= m_current_batch)
            m_batches.resize(m_current_batch + 1);
        Batch& next = current();
        // Clears what an earlier frame left in this slot, as `rewind` resets only batch 0. The
        // type falls back to triangle strip, while the other buffer mode keeps it.
        next = Batch();
        // The next batch starts where this one ended: after 11 vertices and 11 indices from the
        // start, both firsts are 11.
        next.m_first_vertex = done.m_first_vertex + done.m_vertex_count;
        next.m_first_index = done.m_first_index + done.m_index_count;
    }
    else
    {
        m_current_batch = 0;
        Batch& first = current();
        const std::uint16_t primitive = first.m_primitive;
        first = Batch();
        first.m_primitive = primitive;
    }
}

void BufferedRenderer::applyMaskState(int state)
{
    CMaterial* material = getCurrentEntry().m_material.get();
    if (!material)
        return;
    switch (state)
    {
    case 0:
        // Blending is left as it was here, unlike in the other two states.
        setDepthTestEnable(*material, false);
        setDepthMask(*material, false);
        setColorMask(*material, true, true, true, true);
        break;
    case 1:
        // Mask shapes write their depth, while three of the four colour channels stay untouched.
        setDepthTestEnable(*material, true);
        setPassDepthFunc(material, ECF_LEQUAL);
        setDepthMask(*material, true);
        setBlendEnable(*material, false);
        setColorMask(*material, false, false, false, true);
        break;
    default:
        // The equal test passes only where the depth buffer holds exactly the drawn z, so masked
        // content needs the same z as its mask shape. Depth writes are off to keep the mask intact
        // for further draws.
        setDepthTestEnable(*material, true);
        setPassDepthFunc(material, ECF_EQUAL);
        setDepthMask(*material, false);
        setBlendEnable(*material, true);
        setColorMask(*material, true, true, true, true);
        break;
    }
}

// Discards queued geometry without drawing it; flush first if it should appear. The arrays keep
// their size.
void BufferedRenderer::rewind()
{
    if (m_batches.size() == 0)
        m_batches.resize(1);
    m_current_batch = 0;
    m_batches[0] = Batch();
    m_streams->setVertexCount(0);
    m_primitives.IndexCount = 0;
    m_primitives.VertexEnd = 0;
}

void BufferedRenderer::setBufferCapacity(int mode, int n)
{
    // Takes effect at the next flush that draws, when `advance` reads it.
    m_buffer_mode = mode;
    grow(n);
}

} // namespace flashrt
