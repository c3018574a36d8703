/*
 * Turns the driver's draw requests into OpenGL ES 2 calls. `draw2DRectangle` works out texture
 * coordinates and clipping, then `drawQuads` writes one quad into the shared utility buffer and
 * sends it through the batching dispatch. `drawImpl` issues the OpenGL draws: for each pass it
 * settles state, shader and parameters, has `setupArrays` connect the streams to the program's
 * attributes, and picks a draw call by index use, polygon mode and primitive type. Quads and the
 * point and line polygon modes, which ES 2 lacks, are built from other primitives.
 * `EnabledAttributeMask` carries the set of enabled arrays from one draw to the next.
 */
#include "engine/video/COpenGLES2Driver.h"

#include "engine/os/Printer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/CVertexStreams.h"

#include <cstring>
#include <vector>

namespace vitrel
{
namespace video
{

namespace
{

// Indexed by E_PRIMITIVE_TYPE, so the order must follow the enum. The 0 belongs to EPT_QUADS,
// which has no ES 2 counterpart; the draw paths handle quads before they reach this table.
const GLenum PrimitiveTypeMap[EPT_COUNT] = {GL_POINTS,    GL_LINE_STRIP,     GL_LINE_LOOP,
                                            GL_LINES,     GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
                                            GL_TRIANGLES, GL_TRIANGLE_STRIP, 0};
// A 0 marks an index type that `drawImpl` refuses, here 32-bit indices.
const GLenum IndexTypeMap[EIT_COUNT] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, 0};
const std::uint32_t IndexTypeSize[EIT_COUNT] = {1, 2, 4};
// A 0 marks a component type that cannot be passed on; `setupArrays` then falls back to the
// attribute's default value.
const GLenum VertexAttributeTypeMap[EVAVT_COUNT] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, 0,
                                                    0,       GL_FLOAT};
/// Vertices (or indices) per step of the soft polygon modes, for primitive types 4-8.
const std::uint32_t SoftStrides[5] = {1, 1, 3, 2, 4};

/// The value an attribute without a stream reads.
void defaultAttributeValue(std::uint32_t attribute, float* v)
{
    // Starts from (0, 0, 0, 1), which is also OpenGL's initial value for a generic attribute. The
    // cases below change only what differs: colours become opaque white, and normal, tangent and
    // binormal become the Z, X and Y axes, a valid orthogonal basis.
    v[0] = 0.0f;
    v[1] = 0.0f;
    v[2] = 0.0f;
    v[3] = 1.0f;
    if (attribute == EVA_NORMAL)
        v[2] = 1.0f;
    else if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1)
        v[0] = v[1] = v[2] = 1.0f;
    else if (attribute >= EVA_TANGENT0 && attribute <= EVA_TANGENT3)
        v[0] = 1.0f;
    else if (attribute >= EVA_BINORMAL0 && attribute <= EVA_BINORMAL3)
        v[1] = 1.0f;
}

/// The scratch index list of the unindexed soft quads, kept between draws.
std::vector<std::uint16_t>& quadIndices()
{
    // Static so that the allocation is reused. The contents last only until the next soft quad
    // draw, which is enough because OpenGL reads client indices before glDrawElements returns.
    static std::vector<std::uint16_t> indices;
    return indices;
}

} // namespace

namespace detail
{

// Draws indexed primitives as points or outlines. Any `mode` other than EPM_POINT gives outlines,
// so filled draws must not come here. Both types must already have been checked, as `drawImpl`
// does, because they index the tables directly.
bool drawIndexedSoftPolygonMode(const CProgrammableGLFunctionPointerSet& gl,
                                const CPrimitiveStream& primitives, E_POLYGON_MODE mode,
                                const void* indexBase)
{
    const std::uint32_t type = primitives.PrimitiveType;
    const GLenum indexType = IndexTypeMap[primitives.IndexType];
    const std::uint32_t size = IndexTypeSize[primitives.IndexType];
    const std::uint8_t* base = static_cast<const std::uint8_t*>(indexBase) + primitives.Offset;
    // Point mode draws one point per index, so an index shared by several primitives in the list
    // is drawn again each time it occurs.
    if (mode == EPM_POINT || type == EPT_POINTS)
    {
        gl.glDrawElements(GL_POINTS, static_cast<GLsizei>(primitives.IndexCount), indexType, base);
        return true;
    }
    // Points and lines have no interior, so the polygon mode changes nothing for them.
    if (type <= EPT_LINES)
    {
        gl.glDrawElements(PrimitiveTypeMap[type], static_cast<GLsizei>(primitives.IndexCount), indexType,
                          base);
        return true;
    }
    // One line loop is drawn per primitive, `n` corners long, and `stride` indices lie between the
    // starts. With EPT_TRIANGLES and 7 indices the loops start at 0 and 3; a start at 6 would need
    // 9 indices, so the leftover is dropped.
    const std::uint32_t n = type >= EPT_QUAD_STRIP ? 4 : 3;
    const std::uint32_t stride = SoftStrides[type - EPT_TRIANGLE_STRIP];
    for (std::uint32_t start = 0; start + n <= primitives.IndexCount; start += stride)
        gl.glDrawElements(GL_LINE_LOOP, static_cast<GLsizei>(n), indexType, base + start * size);
    return true;
}

// Draws quads that have no index buffer by generating 16-bit indices for two triangles per quad.
// `IndexCount` is a vertex count here.
bool drawUnindexedSoftQuads(const CProgrammableGLFunctionPointerSet& gl, const CPrimitiveStream& primitives)
{
    const bool strip = primitives.PrimitiveType == EPT_QUAD_STRIP;
    std::uint32_t count = primitives.IndexCount;
    // Drops vertices that do not complete a quad: a list of 10 is cut to 8, giving 2 quads, and a
    // strip of 7 is cut to 6, also giving 2. Fewer than four vertices draw nothing and still count
    // as success.
    count -= count % (strip ? 2u : 4u);
    if (count < 4)
        return true;
    const std::uint32_t quads = strip ? (count - 2) / 2 : count / 4;
    // Computed in 64 bits so that a large `VertexStart` cannot wrap around and pass the check
    // below. A start of 65530 with 8 vertices reaches 65537, which the 16-bit casts would
    // otherwise truncate to a wrong vertex.
    const std::uint64_t last = static_cast<std::uint64_t>(primitives.VertexStart) + count - 1;
    if (last > 0xFFFF)
    {
        os::Printer::logf(ELL_ERROR, "Soft quads reach vertex %llu, beyond 16-bit indices: not drawn",
                          static_cast<unsigned long long>(last));
        return true;
    }
    std::vector<std::uint16_t>& indices = quadIndices();
    indices.resize(static_cast<std::size_t>(quads) * 6);
    for (std::uint32_t k = 0; k < quads; ++k)
    {
        // For a list starting at vertex 0, quad 1 has b = 4 and gets the indices 4, 5, 7 and 7, 5,
        // 6: two triangles sharing the edge between 5 and 7.
        const std::uint32_t b = primitives.VertexStart + (strip ? 2 * k : 4 * k);
        std::uint16_t* q = &indices[static_cast<std::size_t>(k) * 6];
        q[0] = static_cast<std::uint16_t>(b);
        q[1] = static_cast<std::uint16_t>(b + 1);
        q[2] = static_cast<std::uint16_t>(b + 3);
        q[3] = static_cast<std::uint16_t>(b + 3);
        q[4] = static_cast<std::uint16_t>(b + 1);
        q[5] = static_cast<std::uint16_t>(b + 2);
    }
    gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, indices.data());
    return true;
}

} // namespace detail

void COpenGLES2Driver::setupArrays(const CGLSLShader* program, const CVertexStreams* streams,
                                   const std::uint8_t* attributeMap)
{
    // Collects one bit per attribute location that reads from an array. With a null program it
    // stays 0, so the code at the end switches off the arrays that are on.
    std::uint32_t mask = 0;
    if (program)
    {
        const IBuffer* previous = nullptr;
        const std::uint8_t* base = nullptr;
        for (std::uint8_t i = 0; i < program->getVertexAttributeCount(); ++i)
        {
            const SShaderVertexAttributeDef& def = program->getVertexAttributeDef(i);
            const GLuint location = def.Location;
            // The map leads from attribute to stream index, with 0xFF for no stream. The bounds
            // check that follows turns this and any other index past the stream count into a null
            // stream.
            const std::uint8_t index =
                def.Attribute < EVA_COUNT && attributeMap ? attributeMap[def.Attribute] : 0xFF;
            const SVertexStream* stream =
                streams && index < streams->getStreamCount() ? &streams->getStreams()[index] : nullptr;
            IBuffer* buffer = stream ? stream->Buffer.get() : nullptr;
            // An attribute without usable data gets a constant instead of an array. Client memory
            // without data must be caught here, since OpenGL would read from a null address. The
            // constant takes effect only while the location's array is disabled, which the unset
            // mask bit brings about below.
            if (!buffer || (buffer->getUsage() == EBU_CLIENT_MEMORY && buffer->getData() == nullptr) ||
                stream->ValueType >= EVAVT_COUNT || VertexAttributeTypeMap[stream->ValueType] == 0)
            {
                float v[4];
                defaultAttributeValue(def.Attribute, v);
                GL.glVertexAttrib4f(location, v[0], v[1], v[2], v[3]);
                continue;
            }
            // Interleaved attributes usually share a buffer, so it is prepared once per run of
            // equal buffers. This must come before glVertexAttribPointer, which records the buffer
            // bound at that moment.
            if (buffer != previous)
            {
                base = prepareBuffer(buffer);
                previous = buffer;
            }
            // Integer data is scaled to the unit range, so a colour byte of 255 reads as 1.0.
            // Positions and skin indices keep their numeric value: skin index 3 must arrive as
            // 3.0.
            const bool normalise = stream->ValueType != EVAVT_FLOAT && def.Attribute != EVA_POSITION &&
                                   def.Attribute != EVA_SKIN_INDICES;
            GL.glVertexAttribPointer(
                location, stream->ComponentCount, VertexAttributeTypeMap[stream->ValueType],
                normalise ? GL_TRUE : GL_FALSE, stream->Stride,
                reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(base) + stream->Offset));
            // The mask has 32 bits, and shifting by 32 or more is undefined.
            if (location < 32)
                mask |= 1u << location;
        }
    }
    // With this flag `drawImpl` disables the arrays after each pass without clearing their bits,
    // so the difference below would miss them. All needed arrays are therefore enabled again here.
    if (AttribEnableShadowOff)
        for (std::uint32_t bit = 0; bit < 32; ++bit)
            if (mask & (1u << bit))
                GL.glEnableVertexAttribArray(bit);
    // Only differences cost an OpenGL call. With 0111 enabled and 1011 wanted, `changed` is 1100:
    // bit 3 is switched on and bit 2 off.
    const std::uint32_t changed = mask ^ EnabledAttributeMask;
    for (std::uint32_t bit = 0; bit < 32; ++bit)
    {
        if ((changed & (1u << bit)) == 0)
            continue;
        if (mask & (1u << bit))
            GL.glEnableVertexAttribArray(bit);
        else
            GL.glDisableVertexAttribArray(bit);
    }
    EnabledAttributeMask = mask;
}

bool COpenGLES2Driver::drawImpl(const boost::intrusive_ptr<const CVertexStreams>& streams,
                                const CPrimitiveStream& primitives, CDriverBinding**)
{
    // Set for the length of the draw; each return path below has to clear it again.
    InternalFlags |= EIF_DRAWING;
    if (RenderMode == 1)
        ++DrawCalls2D;
    else
    {
        RenderMode = 2;
        ++DrawCalls;
    }
    // Counted once per call, whatever the number of passes, and before the checks below, so a draw
    // that is refused or has no pass is included.
    PrimitivesDrawn += primitives.getPrimitiveCount();

    const std::uint8_t* indexBase = nullptr;
    IBuffer* indexBuffer = primitives.IndexBuffer.get();
    if (indexBuffer)
        indexBase = prepareBuffer(indexBuffer);

    CMaterial* material = CurrentMaterial;
    CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    CMaterialRenderer::STechnique* technique = renderer ? renderer->getTechnique(CurrentTechnique) : nullptr;
    const std::uint32_t passCount = technique ? technique->PassCount : 0;
    // Without a material, renderer or technique there is nothing to draw, which counts as success.
    if (passCount == 0)
    {
        InternalFlags &= ~EIF_DRAWING;
        return true;
    }

    const std::uint32_t type = primitives.PrimitiveType;
    // A draw with an index buffer but type EIT_NONE is treated as non-indexed.
    const bool indexed = indexBuffer != nullptr && primitives.IndexType != EIT_NONE;
    // Must come before the type tables are used. Deserialized streams can hold 0xFFFF for an
    // unknown name, which would read far outside them.
    if (type >= EPT_COUNT ||
        (indexed && (primitives.IndexType >= EIT_COUNT || IndexTypeMap[primitives.IndexType] == 0)))
    {
        os::Printer::logf(ELL_ERROR, "Draw with primitive type %u and index type %u not supported: not drawn",
                          type, static_cast<unsigned>(primitives.IndexType));
        InternalFlags &= ~EIF_DRAWING;
        return false;
    }

    bool result = true;
    for (std::uint32_t i = 0; i < passCount; ++i)
    {
        SRenderPass& pass = technique->Passes[i];
        const std::uint8_t* map = nullptr;
        // The prepared map for this pass is preferred. Otherwise one is built from the streams'
        // own attributes; if two streams carry the same attribute, the later one wins.
        if (CurrentAttributeMap && CurrentAttributeMap[i])
            map = CurrentAttributeMap[i]->getEntries();
        else
        {
            std::memset(DefaultAttribMap, 0xFF, sizeof(DefaultAttribMap));
            if (streams)
                for (std::uint8_t k = 0; k < streams->getStreamCount(); ++k)
                {
                    const std::uint16_t attribute = streams->getStreams()[k].Attribute;
                    if (attribute < EVA_COUNT)
                        DefaultAttribMap[attribute] = k;
                }
            map = DefaultAttribMap;
        }
        // Pass 0 uses the state and shader that are already current on entry. Later passes have to
        // bring in their own.
        if (i >= 1)
        {
            const bool applied = LastCommittedMaterial &&
                                 LastCommittedMaterial->getMaterialRenderer().get() == renderer &&
                                 passCount <= 1 && technique->Passes[0].RenderStateChanged == 0 &&
                                 detail::applyRenderStates::lastPass == i &&
                                 detail::applyRenderStates::lastTechnique == CurrentTechnique;
            if (!applied)
            {
                detail::apply(pass.RenderState, *this);
                technique->Passes[0].RenderStateChanged = 0;
            }
            detail::applyRenderStates::lastPass = static_cast<std::uint8_t>(i);
            detail::applyRenderStates::lastTechnique = CurrentTechnique;
            if (pass.Shader.get() != CurrentShader)
                commitShader(pass.Shader.get());
            commitCurrentMaterialDirectParameters(static_cast<std::uint8_t>(i));
        }
        commitCurrentMaterialIndirectParameters(static_cast<std::uint8_t>(i), streams.get(), map);
        // Has to follow the shader commit, because the attribute locations come from
        // `CurrentShader`.
        setupArrays(CurrentShader, streams.get(), map);

        // The front face's mode decides for the whole draw; no separate mode is looked up for back
        // faces.
        const E_POLYGON_MODE mode = Shadow.PolygonModeFront;
        const GLsizei count = static_cast<GLsizei>(primitives.IndexCount);
        if (indexed)
        {
            const GLenum indexType = IndexTypeMap[primitives.IndexType];
            if (mode == EPM_FILL)
            {
                // Offsets count from the same base as every other indexed draw: the client data,
                // or 0 for an OpenGL buffer.
                const std::uint8_t* start = indexBase + primitives.Offset;
                if (type == EPT_QUADS)
                {
                    // Each group of four indices becomes its own strip. With 16-bit indices `step`
                    // is 8 bytes, so the third quad, q = 8, starts 16 bytes in. An incomplete last
                    // group is skipped.
                    const std::uint32_t step = 4 * IndexTypeSize[primitives.IndexType];
                    for (std::uint32_t q = 0; q + 4 <= primitives.IndexCount; q += 4)
                        GL.glDrawElements(GL_TRIANGLE_STRIP, 4, indexType, start + (q / 4) * step);
                }
                else
                    GL.glDrawElements(PrimitiveTypeMap[type], count, indexType, start);
            }
            else
                result &= detail::drawIndexedSoftPolygonMode(GL, primitives, mode, indexBase);
        }
        else if (mode == EPM_FILL)
        {
            if (type == EPT_QUADS || type == EPT_QUAD_STRIP)
                result &= detail::drawUnindexedSoftQuads(GL, primitives);
            else
                GL.glDrawArrays(PrimitiveTypeMap[type], static_cast<GLint>(primitives.VertexStart), count);
        }
        else if (mode == EPM_POINT || type == EPT_POINTS)
            GL.glDrawArrays(GL_POINTS, static_cast<GLint>(primitives.VertexStart), count);
        else if (type <= EPT_LINES)
            GL.glDrawArrays(PrimitiveTypeMap[type], static_cast<GLint>(primitives.VertexStart), count);
        else
        {
            // Same outlines as in the indexed case, but counted in vertices and bounded by
            // `VertexEnd`. Triangles from vertex 10 to end 17 give loops at 10 and 13; one at 16
            // would need an end of 19.
            const std::uint32_t n = type >= EPT_QUAD_STRIP ? 4 : 3;
            const std::uint32_t stride = SoftStrides[type - EPT_TRIANGLE_STRIP];
            for (std::uint32_t start = primitives.VertexStart; start + n <= primitives.VertexEnd;
                 start += stride)
                GL.glDrawArrays(GL_LINE_LOOP, static_cast<GLint>(start), static_cast<GLsizei>(n));
        }

        if (g_isBindAttribLocation)
        {
            GL.glDisableVertexAttribArray(2);
            GL.glDisableVertexAttribArray(3);
            // They are off now: the next setup must enable them again.
            EnabledAttributeMask &= ~0xCu;
        }
        // The bits stay set although the arrays are now off; `setupArrays` makes up for this under
        // the same flag.
        if (AttribEnableShadowOff)
            for (std::uint32_t bit = 0; bit < 32; ++bit)
                if (EnabledAttributeMask & (1u << bit))
                    GL.glDisableVertexAttribArray(bit);
    }
    InternalFlags &= ~EIF_DRAWING;
    return result;
}

void COpenGLES2Driver::draw2DRectangle(const core::rect<int>& destination, const core::rect<int>& source,
                                       const SColor* colours, const core::rect<int>* clip)
{
    ITexture* texture = nullptr;
    if (CurrentMaterial)
    {
        // Finds the material's texture parameter and copies its pointer out of the raw parameter
        // block. An id of 0xFFFF means the renderer has no such parameter, and the quad is then
        // drawn with `texture` null.
        const std::uint16_t id = CurrentMaterial->getMaterialRenderer()->getParameterID(ESPT_TEXTURE);
        const SShaderParameterDef* def = id != 0xFFFF ? CurrentMaterial->getParameterDef(id) : nullptr;
        if (def && isSamplerValueType(def->ValueType))
            std::memcpy(&texture, CurrentMaterial->getParameterBlock() + def->Offset, sizeof(texture));
    }
    SColor corners[4];
    if (colours)
        std::memcpy(corners, colours, sizeof(corners));
    else
        for (SColor& c : corners)
            c = SColor(0xFFFFFFFFu);
    core::rect<int> target = destination;
    core::rect<float> uv(0.0f, 0.0f, 0.0f, 0.0f);
    if (texture)
    {
        const float width = static_cast<float>(texture->getWidth());
        const float height = static_cast<float>(texture->getHeight());
        // Converts texels to texture coordinates: a source from 32 to 64 in a texture 128 wide
        // gives 0.25 to 0.5.
        uv = core::rect<float>(source.UpperLeftCorner.X / width, source.UpperLeftCorner.Y / height,
                               source.LowerRightCorner.X / width, source.LowerRightCorner.Y / height);
        if (clip && !IVideoDriver::clip(target, uv, *clip, corners))
            return;
    }
    else if (clip)
    {
        // Without a texture there are no coordinates to adjust, so intersecting the rectangles is
        // enough.
        target.UpperLeftCorner.X = std::max(target.UpperLeftCorner.X, clip->UpperLeftCorner.X);
        target.UpperLeftCorner.Y = std::max(target.UpperLeftCorner.Y, clip->UpperLeftCorner.Y);
        target.LowerRightCorner.X = std::min(target.LowerRightCorner.X, clip->LowerRightCorner.X);
        target.LowerRightCorner.Y = std::min(target.LowerRightCorner.Y, clip->LowerRightCorner.Y);
        // A target outside the clip area would come out inverted and is collapsed to zero size
        // instead. X from 10 to 50 against a clip from 60 to 100 gives left 60 and right 50, so
        // right becomes 60.
        if (target.LowerRightCorner.X < target.UpperLeftCorner.X)
            target.LowerRightCorner.X = target.UpperLeftCorner.X;
        if (target.LowerRightCorner.Y < target.UpperLeftCorner.Y)
            target.LowerRightCorner.Y = target.UpperLeftCorner.Y;
    }
    drawQuads(target, uv, corners);
}

bool COpenGLES2Driver::drawQuads(const core::rect<int>& destination, const core::rect<float>& uv,
                                 const SColor* colours)
{
    if (!UtilityVertexBuffer || !TexturedColouredStreams)
        return false;
    const SColor white(0xFFFFFFFFu);
    const SColor c[4] = {colours ? colours[0] : white, colours ? colours[1] : white,
                         colours ? colours[2] : white, colours ? colours[3] : white};
    // The 24 bytes are 8 for the coordinates, 4 for the colour and 12 for the position. Four
    // vertices take 96 bytes, exactly the size of `QuadVertices`.
    struct SQuadVertex
    {
        float U, V;
        SColor Colour;
        float X, Y, Z;
    };
    static_assert(sizeof(SQuadVertex) == 24, "a quad vertex is 24 bytes");
    const float x0 = static_cast<float>(destination.UpperLeftCorner.X);
    const float y0 = static_cast<float>(destination.UpperLeftCorner.Y);
    const float x1 = static_cast<float>(destination.LowerRightCorner.X);
    const float y1 = static_cast<float>(destination.LowerRightCorner.Y);
    // Strip order is lower right, upper right, lower left, upper left, while the colours come in
    // as upper left, lower left, lower right, upper right; hence the indices 2, 3, 1, 0.
    const SQuadVertex vertices[4] = {
        {uv.LowerRightCorner.X, uv.LowerRightCorner.Y, c[2], x1, y1, 0.0f},
        {uv.LowerRightCorner.X, uv.UpperLeftCorner.Y, c[3], x1, y0, 0.0f},
        {uv.UpperLeftCorner.X, uv.LowerRightCorner.Y, c[1], x0, y1, 0.0f},
        {uv.UpperLeftCorner.X, uv.UpperLeftCorner.Y, c[0], x0, y0, 0.0f},
    };
    // The buffer is handed the member array because the local one ends with this call. Each quad
    // overwrites the one before.
    std::memcpy(QuadVertices, vertices, sizeof(vertices));
    UtilityVertexBuffer->reset(sizeof(vertices), QuadVertices, false);
    TexturedColouredStreams->setVertexCount(4);
    const CPrimitiveStream primitives(nullptr, 0, 4, 0, 4, EIT_NONE, EPT_TRIANGLE_STRIP);
    // Through the batching dispatch: in 2D mode batching is on, and runs of quads with compatible
    // materials are baked into one draw (the vertices are copied out before the next quad).
    draw(TexturedColouredStreams, primitives, nullptr, nullptr);
    return true;
}

} // namespace video
} // namespace vitrel
