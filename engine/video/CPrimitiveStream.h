#pragma once

#include "engine/video/EnumNames.h"
#include "engine/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

enum E_INDEX_TYPE : std::uint16_t
{
    EIT_8BIT = 0,
    EIT_16BIT,
    EIT_32BIT,
    EIT_COUNT,
    /// No index buffer.
    EIT_NONE = 255
};

enum E_PRIMITIVE_TYPE : std::uint16_t
{
    EPT_POINTS = 0,
    EPT_LINE_STRIP,
    EPT_LINE_LOOP,
    EPT_LINES,
    EPT_TRIANGLE_STRIP,
    EPT_TRIANGLE_FAN,
    EPT_TRIANGLES,
    EPT_QUAD_STRIP,
    EPT_QUADS,
    EPT_COUNT
};

/// Null-ended name tables; the argument only selects the overload.
const char* const* getStringsInternal(E_INDEX_TYPE*);
const char* const* getStringsInternal(E_PRIMITIVE_TYPE*);

/// How the vertices of one draw are assembled. A plain value, copied freely.
class CPrimitiveStream
{
public:
    CPrimitiveStream() = default;
    CPrimitiveStream(const boost::intrusive_ptr<IBuffer>& indexBuffer, std::uint32_t offset,
                     std::uint32_t indexCount, std::uint32_t vertexStart, std::uint32_t vertexEnd,
                     E_INDEX_TYPE indexType, E_PRIMITIVE_TYPE primitiveType)
        : IndexBuffer(indexBuffer), Offset(offset), IndexCount(indexCount), VertexStart(vertexStart),
          VertexEnd(vertexEnd), IndexType(indexType), PrimitiveType(primitiveType)
    {
    }

    /// The number of primitives the index (or vertex) count makes for the primitive type.
    std::uint32_t getPrimitiveCount() const;

    /// Writes the stream through an attribute container (anything with `addEnum` and `addInt`).
    template <class TAttributes, class TOptions>
    void serializeAttributes(TAttributes* out, TOptions* options) const;

    /// Reads the stream back; a primitive or index type whose name is unknown is stored as the
    /// attribute system answers it (-1, so 0xFFFF).
    template <class TAttributes, class TOptions>
    void deserializeAttributes(TAttributes* in, TOptions* options);

    /// Null for a non-indexed draw.
    boost::intrusive_ptr<IBuffer> IndexBuffer;
    /// Bytes from the index buffer's start to the first index.
    std::uint32_t Offset = 0;
    /// Indices, or vertices drawn for a non-indexed draw.
    std::uint32_t IndexCount = 0;
    std::uint32_t VertexStart = 0;
    /// One past the last vertex referenced.
    std::uint32_t VertexEnd = 0;
    std::uint16_t IndexType = EIT_NONE;
    std::uint16_t PrimitiveType = EPT_TRIANGLES;
};

template <class TAttributes, class TOptions>
void CPrimitiveStream::serializeAttributes(TAttributes* out, TOptions*) const
{
    const char* const* primitiveNames = getStringsInternal(static_cast<E_PRIMITIVE_TYPE*>(nullptr));
    const char* const* indexNames = getStringsInternal(static_cast<E_INDEX_TYPE*>(nullptr));
    out->addEnum("PrimitiveType", PrimitiveType, primitiveNames, false);
    const int primitives = static_cast<int>(getPrimitiveCount());
    if (IndexBuffer)
    {
        out->addEnum("IndexType", IndexType, indexNames, false);
        out->addInt("Offset", static_cast<int>(Offset), false);
        out->addInt("IndexCount", static_cast<int>(IndexCount), false);
        out->addInt("PrimitiveCount", primitives, true);
        out->addInt("VertexStart", static_cast<int>(VertexStart), false);
        out->addInt("VertexEnd", static_cast<int>(VertexEnd), false);
    }
    else
    {
        out->addInt("VertexStart", static_cast<int>(VertexStart), false);
        out->addInt("IndexCount", static_cast<int>(IndexCount), false);
        out->addInt("PrimitiveCount", primitives, true);
    }
}

template <class TAttributes, class TOptions>
void CPrimitiveStream::deserializeAttributes(TAttributes* in, TOptions*)
{
    const char* const* primitiveNames = getStringsInternal(static_cast<E_PRIMITIVE_TYPE*>(nullptr));
    const char* const* indexNames = getStringsInternal(static_cast<E_INDEX_TYPE*>(nullptr));
    // An unknown name reads as -1, kept in 16 bits; the draw path refuses such a type.
    PrimitiveType = static_cast<std::uint16_t>(in->getEnum("PrimitiveType", primitiveNames));
    IndexCount = static_cast<std::uint32_t>(in->getInt("IndexCount"));
    VertexStart = static_cast<std::uint32_t>(in->getInt("VertexStart"));
    if (!IndexBuffer)
        return;
    if (in->findAttribute("IndexType") >= 0)
        IndexType = static_cast<std::uint16_t>(in->getEnum("IndexType", indexNames));
    if (in->findAttribute("Offset") >= 0)
        Offset = static_cast<std::uint32_t>(in->getInt("Offset"));
    if (in->findAttribute("VertexEnd") >= 0)
        VertexEnd = static_cast<std::uint32_t>(in->getInt("VertexEnd"));
}

} // namespace video
} // namespace vitrel
